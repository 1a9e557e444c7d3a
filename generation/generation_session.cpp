#include "generation/generation_session.h"

#include "data/session/data_session.h"
#include "generation/search_index.h"
#include "generation/templates.h"
#include "platform/rtl/exception.h"

namespace vlx::generation {

TVlxGenerationSession::~TVlxGenerationSession() {
  delete VlxJsSearchEngine;
  delete VlxTemplatesEx;
  delete VlxTemplates;
}

TVlxGenerationSession& RunGenerationSession() {
  auto* part = dynamic_cast<TVlxGenerationSession*>(&data::RunDataSession());
  if (!part) throw rtl::Exception(QStringLiteral("The run's session has no generation part"));
  return *part;
}

}  // namespace vlx::generation
