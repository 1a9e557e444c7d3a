#include "import/import_session.h"

#include "data/session/data_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/rtl/exception.h"

namespace vlx::import {

TVlxImportSession::~TVlxImportSession() { delete VlxDictionaries; }

TVlxImportSession& RunImportSession() {
  auto* part = dynamic_cast<TVlxImportSession*>(&data::RunDataSession());
  if (!part) throw rtl::Exception(QStringLiteral("The run's session has no import part"));
  return *part;
}

}  // namespace vlx::import
