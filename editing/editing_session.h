// The editing part of the run's session: the hidden editor the program and scripts work through
// (VlxEditor) and the editor helper (VlxEditorHelper). The start-up loader makes and frees them;
// the destructor frees what is left. The run's session class derives from this part.
#pragma once

#include <optional>

namespace vlx::data {
class TVlxDataSession;
class TVlxProjectScope;
}  // namespace vlx::data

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

// The editing part of a session; raises rtl::Exception when the session has none.
TVlxEditingSession& EditingPartOf(data::TVlxDataSession& aSession);

// What the editing code works with: the opened project and the editing part of its session. Made
// where a command starts (EditingContextOf, or from a generation or import context) and handed in.
struct TVlxEditingContext {
  data::TVlxProjectScope& Project;
  TVlxEditingSession& Editing;
};

// A session's editing context; raises data::EVlxNoProjectError when no project is open and
// rtl::Exception when the session has no editing part.
TVlxEditingContext EditingContextOf(data::TVlxDataSession& aSession);
// The editing context of a session with a project open; none without one.
std::optional<TVlxEditingContext> FindEditingContext(data::TVlxDataSession& aSession);

}  // namespace vlx::editing
