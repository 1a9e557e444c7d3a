// The import part of the run's session: the spelling dictionaries (VlxDictionaries), which the
// start-up loader makes and frees (the destructor frees them when they are left), and the wait
// window the importers report to (ImportWaitWindow, not owned: the window layer installs it).
// The run's session class derives from this part.
#pragma once

#include "generation/generation_session.h"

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

// What the importers and the analyser work with: the opened project and the editing, generation
// and import parts of its session. Made once where a command starts (ImportContextOf) and handed in.
struct TVlxImportContext {
  data::TVlxProjectScope& Project;
  editing::TVlxEditingSession& Editing;
  generation::TVlxGenerationSession& Generation;
  TVlxImportSession& Imports;

  editing::TVlxEditingContext EditingContext() const { return {Project, Editing}; }
};

// The import part of a session; raises rtl::Exception when the session has none.
TVlxImportSession& ImportPartOf(data::TVlxDataSession& aSession);
// A session's import context; raises data::EVlxNoProjectError when no project is open and
// rtl::Exception when the session has no editing, generation or import part.
TVlxImportContext ImportContextOf(data::TVlxDataSession& aSession);

}  // namespace vlx::import
