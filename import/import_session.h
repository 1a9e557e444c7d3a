// The import part of the run's session: the spelling dictionaries (VlxDictionaries), which the
// start-up loader makes and frees (the destructor frees them when they are left), and the wait
// window the importers report to (ImportWaitWindow, not owned: the window layer installs it).
// The run's session class derives from this part.
#pragma once

namespace vlx::import {

class TVlxDictionaries;
class IVlxImportWaitWindow;

class TVlxImportSession {
 public:
  TVlxImportSession() = default;
  virtual ~TVlxImportSession();
  TVlxImportSession(const TVlxImportSession&) = delete;
  TVlxImportSession& operator=(const TVlxImportSession&) = delete;

  TVlxDictionaries* VlxDictionaries = nullptr;
  IVlxImportWaitWindow* ImportWaitWindow = nullptr;
};

// The import part of the run's session (data::RunDataSession()); raises rtl::Exception when the
// run's session has none.
TVlxImportSession& RunImportSession();

}  // namespace vlx::import
