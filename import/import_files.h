// The file runs of the import window without the window (the headless half of TwinImport): the
// list of files of a run (one file, or the checked entries of a scanned folder), the folder scan,
// and ImportFiles, which runs the importer of each file's extension with its follow-up. The
// window adds its form, the level-row rule and its dialogs on top. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "import/importers/importer_base.h"

namespace vlx::import {

struct TVlxImporterError {
  QString ErrorFile;
  QString ErrorMessage;
  // A file no importer takes (reported as a warning, not as a failure).
  bool Skipped = false;
};

// What a file's run ends with.
enum class TVlxImportFileResult { Imported, Failed, Skipped };

class TVlxImportFiles {
 public:
  TVlxImportFiles();

  // The files of a run: aFilePath trimmed (the File tab), or for the Folder tab aFolder followed
  // by each checked entry, trimmed; empty texts are left out.
  static QStringList BuildFileList(const QString& aFilePath);
  static QStringList BuildFileList(const QString& aFolder, const QStringList& aCheckedEntries);
  // The importable files of aFolder (and of its sub-folders when asked; folder links are never
  // followed), each as its path relative to aBaseFolder beginning with "/", sorted. A file is
  // importable when an importer takes its extension (letter case ignored).
  static QStringList ScanFolder(const QString& aBaseFolder, const QString& aFolder, bool aIncludeSubFolders);

  // Imports the files in order, first making a new project when none is open. True when at least
  // one file was imported and none failed; files no importer takes are skipped and recorded. The
  // recorded errors are shown after the run.
  bool ImportFiles(const QStringList& aFiles);
  // One file through the importer its extension selects (with the follow-up on success).
  TVlxImportFileResult ImportFile(const QString& aFileName);

  // The document importer's split settings.
  TVlxImportOptions Options;
  const QList<TVlxImporterError>& Errors() const { return FErrorList; }

 private:
  void ReportErrors();

  std::shared_ptr<shell::IVlxCliServiceUserNotification> FSvcUserNotification;
  QList<TVlxImporterError> FErrorList;
};

inline constexpr const char* ImportNoFileMessage =
    "Error importing file. No file specified or file doesn't exist. Please specify a valid file to import.";
inline constexpr const char* ImportNoImporterMessage = "No importer is available for this type of file.";
inline constexpr const char* ImportNewProjectFailedMessage = "An error occurred while trying to create a new project";

}  // namespace vlx::import
