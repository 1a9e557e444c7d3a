/*
 * Finds the import part of a session by a cast across its base classes and binds it, the project
 * and two other parts into a context of references, which must not outlive the session.
 */
#include "import/import_session.h"

#include "data/session/data_session.h"
#include "editing/editing_session.h"
#include "generation/generation_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/rtl/exception.h"

namespace vlx::import {

// Defined here because the header only forward-declares the dictionaries' class.
TVlxImportSession::~TVlxImportSession() { delete VlxDictionaries; }

TVlxImportSession& ImportPartOf(data::TVlxDataSession& aSession) {
  auto* part = dynamic_cast<TVlxImportSession*>(&aSession);
  if (!part) throw rtl::Exception(QStringLiteral("The run's session has no import part"));
  return *part;
}

TVlxImportContext ImportContextOf(data::TVlxDataSession& aSession) {
  data::TVlxProjectScope& project = aSession.ProjectScope();
  return {project, editing::EditingPartOf(aSession), generation::GenerationPartOf(aSession), ImportPartOf(aSession)};
}

}  // namespace vlx::import
