// The generation part of the run's session: the template catalogue (VlxTemplates), its helper
// (VlxTemplatesEx) and the search index of the HTML templates (VlxJsSearchEngine). The start-up
// loader makes and frees them; the destructor frees what is left. The run's session class
// derives from this part.
#pragma once

#include "editing/editing_session.h"

namespace vlx::generation {

class TVlxTemplates;
class TVlxTemplatesEx;
class TVlxJsSearchEngine;

class TVlxGenerationSession {
 public:
  TVlxGenerationSession() = default;
  virtual ~TVlxGenerationSession();
  TVlxGenerationSession(const TVlxGenerationSession&) = delete;
  TVlxGenerationSession& operator=(const TVlxGenerationSession&) = delete;

  TVlxTemplates* VlxTemplates = nullptr;
  TVlxTemplatesEx* VlxTemplatesEx = nullptr;
  TVlxJsSearchEngine* VlxJsSearchEngine = nullptr;
};

// The generation part of a session; raises rtl::Exception when the session has none.
TVlxGenerationSession& GenerationPartOf(data::TVlxDataSession& aSession);

// What a generator works with: the opened project and the editing and generation parts of its
// session. Made once where a command starts (GenerationContextOf) and handed to the generators.
struct TVlxGenerationContext {
  data::TVlxProjectScope& Project;
  editing::TVlxEditingSession& Editing;
  TVlxGenerationSession& Generation;

  editing::TVlxEditingContext EditingContext() const { return {Project, Editing}; }
};

// A session's generation context; raises data::EVlxNoProjectError when no project is open and
// rtl::Exception when the session has no editing or generation part.
TVlxGenerationContext GenerationContextOf(data::TVlxDataSession& aSession);

}  // namespace vlx::generation
