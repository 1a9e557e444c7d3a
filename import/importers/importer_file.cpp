/*
 * Registers ".txt" files with an importer that inherits all its work from the document importer
 * and ignores the options, so FSplit stays false.
 */
#include "import/importers/importer_file.h"

namespace vlx::import {

void RegisterFileImporter(TVlxImporterRegistry& aRegistry) {
  aRegistry.Register(
      {QStringLiteral("file"),
       {QStringLiteral(".txt")},
       [](const TVlxImportContext& aContext, const QString& aFileName, const TVlxImportOptions&) {
         return std::make_unique<TVlxImporterFile>(aContext, aFileName);
       },
       {}});
}

}  // namespace vlx::import
