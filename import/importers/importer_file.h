// The plain-file importer: a text file (".txt", UTF-8) as one topic named after the file, the last
// child of the root topic: the document importer's unsplit road.
#pragma once

#include "import/importers/importer_document.h"

namespace vlx::import {

class TVlxImporterFile : public TVlxImporterDocument {
 public:
  using TVlxImporterDocument::TVlxImporterDocument;
};

void RegisterFileImporter(TVlxImporterRegistry& aRegistry);

}  // namespace vlx::import
