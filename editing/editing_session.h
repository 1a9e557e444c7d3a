// The editing part of the run's session: the hidden editor the program and scripts work through
// (VlxEditor) and the editor helper (VlxEditorHelper). The start-up loader makes and frees them;
// the destructor frees what is left. The run's session class derives from this part.
#pragma once

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::editing {

class TVlxEditor;
class TVlxEditorHelper;

class TVlxEditingSession {
 public:
  TVlxEditingSession() = default;
  virtual ~TVlxEditingSession();
  TVlxEditingSession(const TVlxEditingSession&) = delete;
  TVlxEditingSession& operator=(const TVlxEditingSession&) = delete;

  TVlxEditor* VlxEditor = nullptr;
  TVlxEditorHelper* VlxEditorHelper = nullptr;
};

// The editing part of the run's session (data::RunDataSession()); raises rtl::Exception when the
// run's session has none.
TVlxEditingSession& RunEditingSession();
// The editing part of a session; raises rtl::Exception when the session has none.
TVlxEditingSession& EditingPartOf(data::TVlxDataSession& aSession);

}  // namespace vlx::editing
