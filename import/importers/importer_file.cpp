#include "import/importers/importer_file.h"

#include <QFileInfo>

#include "data/cli_globals.h"
#include "data/topics/func_topics.h"
#include "editing/vlx_editor.h"
#include "import/importers/importer_topics_p.h"

namespace vlx::import {

bool TVlxImporterFile::DoImport() {
  if (!QFileInfo(FileName()).isFile()) {
    ReportError(QString::fromUtf8(ImportInputMissingMessage));
    return false;
  }
  TTemporaryEditor editor;
  if (!ReadIntoEditor(*editor.Control, FileName())) {
    ReportError(QString::fromUtf8(ImportUnreadableMessage));
    return false;
  }
  const QString topicId = CreateTopicNamedAfter(FileName());
  editing::VlxEditor->SetAsTopicContent(editor.Control, topicId);
  return true;
}

void RegisterFileImporter(TVlxImporterRegistry& aRegistry) {
  aRegistry.Register(
      {QStringLiteral("file"),
       {QStringLiteral(".txt")},
       [](const QString& aFileName, const TVlxImportOptions&) { return std::make_unique<TVlxImporterFile>(aFileName); },
       {}});
}

}  // namespace vlx::import
