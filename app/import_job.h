// One import run, as the import window and the command line start it: the files in order, each
// through the importer its extension selects with the run's options, a new project first when none
// is open, the run's progress and a request to stop between files, and its errors shown through a
// view once the files are done. Works on the project of its data session. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/progress.h"
#include "import/importers/importer_base.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::import {
class TVlxImportSession;
}
namespace vlx::services {
class IVlxCliServiceUserNotification;
}

namespace vlx::app {

struct TVlxImporterError {
  QString ErrorFile;
  QString ErrorMessage;
  // A file no importer takes (shown as a warning, not as a failure).
  bool Skipped = false;
};

// What a file's run ends with.
enum class TVlxImportFileResult { Imported, Failed, Skipped };

struct TVlxImportResult {
  QString FileName;
  // The name of the importer that ran ("document", "chm"); empty when none ran.
  QString Importer;
  TVlxImportFileResult Result = TVlxImportFileResult::Failed;
};

// A view of an import job: its progress (files done of the run's files), the start of each file,
// and the messages of the run.
class IVlxImportJobView : public IVlxProgress {
 public:
  virtual void FileStarting(const QString& aFileName) {}
  // An error, or a warning (aWarning) for a file no importer takes.
  virtual void ShowMessage(const QString& aText, bool aWarning) = 0;
};

// The view of a run without a window: messages through the user-notification service, progress
// nowhere.
class TVlxImportNotificationView : public IVlxImportJobView {
 public:
  TVlxImportNotificationView();
  void Progress(const QString&, int, int) override {}
  void ShowMessage(const QString& aText, bool aWarning) override;

 private:
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
};

class TVlxImportJob {
 public:
  // The importers write their own progress to anImportSession's wait window, when one is installed.
  TVlxImportJob(data::TVlxDataSession& aSession, import::TVlxImportSession& anImportSession);
  TVlxImportJob(const TVlxImportJob&) = delete;
  TVlxImportJob& operator=(const TVlxImportJob&) = delete;

  QStringList Files;
  // The document importer's split settings.
  import::TVlxImportOptions Options;

  // Imports the files in order, first making a new project when none is open. True when at least
  // one file was imported, none failed and the view did not stop the run; files no importer takes
  // are skipped and recorded. The recorded errors are shown after the run. A failure an importer
  // raises passes on after the run's bracket is closed.
  bool Run(IVlxImportJobView& aView);

  // The importer of a file, by its extension (letter case ignored); null when none takes it.
  static const import::TVlxImporterKind* ImporterFor(const QString& aFileName);

  // The files the run handled, in order.
  const std::vector<TVlxImportResult>& Results() const { return FResults; }
  const QList<TVlxImporterError>& Errors() const { return FErrorList; }
  // True when the view asked to stop before every file ran.
  bool Cancelled() const { return FCancelled; }

 private:
  TVlxImportResult ImportFile(const import::TVlxImportContext& aContext, const QString& aFileName);

  data::TVlxDataSession& FSession;
  import::TVlxImportSession& FImportSession;
  std::vector<TVlxImportResult> FResults;
  QList<TVlxImporterError> FErrorList;
  bool FCancelled = false;
};

inline constexpr const char* ImportNoFileMessage =
    "Error importing file. No file specified or file doesn't exist. Please specify a valid file to import.";
inline constexpr const char* ImportNoImporterMessage = "No importer is available for this type of file.";
inline constexpr const char* ImportNewProjectFailedMessage = "An error occurred while trying to create a new project";
// The phase of the run's progress.
inline constexpr const char* ImportProgressPhase = "Importing files";

}  // namespace vlx::app
