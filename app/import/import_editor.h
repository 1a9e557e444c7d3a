// The import window's work without a window: the File page (one file, the splitting options the
// document importer takes, enabled by the file's extension), the Folder page (the scanned list of
// importable files with their checks, the "Refresh" mark after a typed folder), and the run over
// the import job when "Import" is pressed: a new project first when none is open, the errors of
// the run shown in one message, and whether the window may close. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app/import_job.h"
#include "import/importers/importer_base.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::services {
class IVlxCliServiceUserNotification;
}

namespace vlx::app {

enum class TVlxImportPage { File, Folder };

// A row of the split levels: "Level 1" to "Level 9".
struct TVlxImportSplitLevel {
  QString Caption;
  bool Checked = true;
  int Value = 0;
};

// An entry of the folder list: the file's path below the folder, beginning with "/".
struct TVlxImportFolderEntry {
  QString Text;
  bool Checked = true;
};

class TVlxImportEditor {
 public:
  static constexpr int LevelCount = 9;

  explicit TVlxImportEditor(data::TVlxDataSession& aSession);

  TVlxImportPage Page = TVlxImportPage::File;

  // The File page.
  const QString& FilePath() const { return FFilePath; }
  // Splitting is offered only for documents the document importer reads (".htm", ".html", ".doc",
  // ".docx", ".rtf", ".zvf"); for any other file it is disabled and unchecked.
  void SetFilePath(const QString& aFilePath);
  bool CanSplit() const { return FCanSplit; }
  bool Split() const { return FSplit; }
  // Ignored while splitting is disabled.
  void SetSplit(bool aSplit);
  import::TVlxImporterDocumentSplitMode SplitMode() const { return FSplitMode; }
  // Rewrites every level's value: outline levels 1 to 9, or font sizes 20 down to 12.
  void SetSplitMode(import::TVlxImporterDocumentSplitMode aMode);
  // The caption of the levels' value column: "Outline level" or "Font size".
  QString LevelValueCaption() const;
  const QList<TVlxImportSplitLevel>& Levels() const { return FLevels; }
  // Checking a level checks every level above it; unchecking one unchecks every level below it.
  void SetLevelChecked(int aRow, bool aChecked);
  void SetLevelValue(int aRow, int aValue);
  // What the document importer is given: the split switch, the mode, and one level per row from the
  // first down to the first unchecked row (exclusive).
  import::TVlxImportOptions Options() const;

  // The Folder page.
  const QString& FolderPath() const { return FFolderPath; }
  // A folder typed by hand: the list is emptied and "Refresh" is marked until the next refresh.
  void SetFolderPath(const QString& aFolderPath);
  // A folder chosen in the folder browser: taken, then the list refreshed.
  void ChooseFolder(const QString& aFolderPath);
  bool IncludeSubFolders = false;
  // The importable files of the folder (and its sub-folders when asked), each checked.
  void Refresh();
  bool RefreshMarked() const { return FRefreshMarked; }
  const QList<TVlxImportFolderEntry>& Entries() const { return FEntries; }
  void SetEntryChecked(int anIndex, bool aChecked);
  void CheckAll() { SetAllChecked(true); }
  void CheckNone() { SetAllChecked(false); }

  // The files of the page shown: the trimmed file path, or the folder followed by each checked
  // entry.
  QStringList BuildFileList() const;

  // "Import" pressed: with no file, the error "Error importing file. No file specified or file
  // doesn't exist. Please specify a valid file to import." and false; otherwise the run, whose
  // errors are shown in one message (a line per file) once the files are done. True when the
  // window may close: something was imported and nothing failed. A failure an importer raises
  // passes on.
  bool Import();
  // The errors of the last run.
  const QList<TVlxImporterError>& Errors() const { return FErrors; }
  // The files of the last run.
  const QStringList& Files() const { return FFiles; }

  // "Pick file": the open dialog's filter, filter index 1.
  static QString FileFilter();

 private:
  void SetAllChecked(bool aChecked);

  data::TVlxDataSession& FSession;
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  QString FFilePath;
  bool FCanSplit = false;
  bool FSplit = false;
  import::TVlxImporterDocumentSplitMode FSplitMode = import::TVlxImporterDocumentSplitMode::smOutlineLevel;
  QList<TVlxImportSplitLevel> FLevels;
  QString FFolderPath;
  bool FRefreshMarked = false;
  QList<TVlxImportFolderEntry> FEntries;
  QList<TVlxImporterError> FErrors;
  QStringList FFiles;
};

// The folder browser's caption of "Pick Folder".
inline constexpr const char* ImportFolderBrowserCaption = "Select a folder to import";

}  // namespace vlx::app
