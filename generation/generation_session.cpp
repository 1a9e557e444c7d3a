/*
 * Frees the generation objects a session still holds and assembles the context that generators
 * work with from the session's parts.
 */
#include "generation/generation_session.h"

#include "data/session/data_session.h"
#include "editing/editing_session.h"
#include "generation/search_index.h"
#include "generation/templates.h"
#include "platform/rtl/exception.h"

namespace vlx::generation {

TVlxGenerationSession::~TVlxGenerationSession() {
  delete VlxJsSearchEngine;
  delete VlxTemplatesEx;
  delete VlxTemplates;
}


TVlxGenerationSession& GenerationPartOf(data::TVlxDataSession& aSession) {
  // A cast between sibling bases, which succeeds only if the session's actual class also derives
  // from TVlxGenerationSession.
  auto* part = dynamic_cast<TVlxGenerationSession*>(&aSession);
  if (!part) throw rtl::Exception(QStringLiteral("The run's session has no generation part"));
  return *part;
}

TVlxGenerationContext GenerationContextOf(data::TVlxDataSession& aSession) {
  // Fetched first, so a missing project is reported before a missing part.
  data::TVlxProjectScope& project = aSession.ProjectScope();
  return {project, editing::EditingPartOf(aSession), GenerationPartOf(aSession)};
}

}  // namespace vlx::generation
