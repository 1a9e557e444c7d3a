// The built-in importers, one registration function each.
#include "import/importers/importer_base.h"
#include "import/importers/importer_document.h"
#include "import/importers/importer_file.h"

namespace vlx::import {

void RegisterBuiltInImporters(TVlxImporterRegistry& aRegistry) {
  RegisterDocumentImporter(aRegistry);
  RegisterFileImporter(aRegistry);
}

}  // namespace vlx::import
