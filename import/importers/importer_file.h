// The plain-file importer: a text file (".txt", UTF-8) as one topic named after the file, the last
// child of the root topic.
#pragma once

#include "import/importers/importer_base.h"

namespace vlx::import {

class TVlxImporterFile : public TVlxImporterBase {
 public:
  using TVlxImporterBase::TVlxImporterBase;

 protected:
  bool DoImport() override;
};

inline constexpr const char* ImportInputMissingMessage = "Error importing file - Input file doesn't exist";

inline constexpr const char* ImportUnreadableMessage =
    "Error importing file - The file couldn't be read: its format isn't supported here or the file is damaged";

void RegisterFileImporter(TVlxImporterRegistry& aRegistry);

}  // namespace vlx::import
