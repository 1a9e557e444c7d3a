// The built-in importers, one registration function each.
#include "import/importers/importer_base.h"
#include "import/importers/importer_chm.h"
#include "import/importers/importer_document.h"
#include "import/importers/importer_epub.h"
#include "import/importers/importer_file.h"
#include "import/importers/importer_winhelp.h"

namespace vlx::import {

// Adds the five built-in importers to the registry the caller passes in, one call for each and in
// the order written; nothing is stored here, so the registry holds the whole result.
void RegisterBuiltInImporters(TVlxImporterRegistry& aRegistry) {
  RegisterChmImporter(aRegistry);
  RegisterEPubImporter(aRegistry);
  RegisterDocumentImporter(aRegistry);
  RegisterWinhelpImporter(aRegistry);
  RegisterFileImporter(aRegistry);
}

}  // namespace vlx::import
