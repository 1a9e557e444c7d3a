#include "import/importers/importer_file.h"

namespace vlx::import {

void RegisterFileImporter(TVlxImporterRegistry& aRegistry) {
  aRegistry.Register(
      {QStringLiteral("file"),
       {QStringLiteral(".txt")},
       [](const QString& aFileName, const TVlxImportOptions&) { return std::make_unique<TVlxImporterFile>(aFileName); },
       {}});
}

}  // namespace vlx::import
