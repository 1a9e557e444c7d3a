/*
 * Runs a batch import into the session's project: it makes sure a project is open, holds back the
 * data controls, takes the files in order and reports to the view. Each file that gets through
 * leaves a result entry, while a missing file or one without an importer also leaves a line in the
 * error list. That list reaches the view only after the controls are released. The results, the
 * errors and the cancel flag start afresh with each run.
 */
#include "app/import_job.h"

#include <QFileInfo>

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "import/import_files.h"
#include "import/import_session.h"
#include "services/user_notification.h"

namespace vlx::app {

namespace {
constexpr data::TVlxDataCtrlGroups AllDataControlGroups = 255;
}  // namespace

TVlxImportNotificationView::TVlxImportNotificationView()
    : FSvcUserNotification(data::FindService<services::IVlxCliServiceUserNotification>()) {}

void TVlxImportNotificationView::ShowMessage(const QString& aText, bool aWarning) {
  // Without the notification service the text is dropped silently.
  if (FSvcUserNotification)
    FSvcUserNotification->NotifyUser(
        aText, aWarning ? services::TMsgDlgType::mtWarning : services::TMsgDlgType::mtError, services::mbOK, -1);
}

TVlxImportJob::TVlxImportJob(data::TVlxDataSession& aSession, import::TVlxImportSession& anImportSession)
    : FSession(aSession), FImportSession(anImportSession) {}

const import::TVlxImporterKind* TVlxImportJob::ImporterFor(const QString& aFileName) {
  return import::TVlxImporterRegistry::Global().FindForFile(aFileName);
}

TVlxImportResult TVlxImportJob::ImportFile(const import::TVlxImportContext& aContext, const QString& aFileName) {
  // Starts as Skipped, so the early return for a file without an importer already carries the
  // right outcome and an empty importer name.
  TVlxImportResult result{aFileName, QString(), TVlxImportFileResult::Skipped};
  const import::TVlxImporterKind* kind = ImporterFor(aFileName);
  if (!kind) return result;
  result.Importer = kind->Name;
  std::unique_ptr<import::TVlxImporterBase> importer = kind->Create(aContext, aFileName, Options);
  if (FImportSession.ImportWaitWindow)
    FImportSession.ImportWaitWindow->ShowMessage(
        QStringLiteral("Importing a file"),
        QStringLiteral("Vellarix is currently importing a file. This can take some time."));
  const bool done = importer->Import();
  // The kind's follow-up step needs the live importer and runs only after a successful import.
  if (done && kind->AfterImport) kind->AfterImport(*importer);
  result.Result = done ? TVlxImportFileResult::Imported : TVlxImportFileResult::Failed;
  return result;
}

bool TVlxImportJob::Run(IVlxImportJobView& aView) {
  FResults.clear();
  FErrorList.clear();
  FCancelled = false;
  if (!FSession.VlxProjects) return false;
  // An empty answer from NewProject means failure. Nothing has been opened yet, so a plain return
  // is enough here.
  if (!FSession.VlxProjects->GetProjectIsOpen() && FSession.VlxProjects->NewProject(QString()).isEmpty()) {
    aView.ShowMessage(QString::fromUtf8(ImportNewProjectFailedMessage), false);
    return false;
  }
  const import::TVlxImportContext context = import::ImportContextOf(FSession);
  data::TmodDataConnection& connection = context.Project.Connection();
  connection.BeginUpdateDataControls(AllDataControlGroups);
  // Shared by the normal and the raising way out, so the single BeginUpdateDataControls above gets
  // its matching end on both.
  const auto endRun = [this, &connection] {
    import::ClearOfficeConversions();
    connection.EndUpdateDataControls(AllDataControlGroups);
    if (FImportSession.ImportWaitWindow) FImportSession.ImportWaitWindow->ForceClose();
  };
  const QString phase = QString::fromUtf8(ImportProgressPhase);
  const int total = static_cast<int>(Files.size());
  int imported = 0;
  bool failed = false;
  // Preparing the office conversions is inside the try as well, because a raise there must also
  // end the update.
  try {
    import::PrepareOfficeConversions(Files);
    aView.Progress(phase, 0, total);
    for (const QString& file : Files) {
      // Asked only between files, so a running import is finished first. With five files and a
      // stop requested during the third, there are three results and Run returns false.
      if (aView.CancelRequested()) {
        FCancelled = true;
        break;
      }
      aView.FileStarting(file);
      if (!QFileInfo(file).isFile()) {
        failed = true;
        FResults.push_back({file, QString(), TVlxImportFileResult::Failed});
        FErrorList.append({file, QString::fromUtf8(ImportNoFileMessage), false});
      } else {
        FResults.push_back(ImportFile(context, file));
        // A skipped file does not set the failure flag: two imported and one skipped give true,
        // but skipped files alone give false because nothing was imported.
        switch (FResults.back().Result) {
          case TVlxImportFileResult::Imported: ++imported; break;
          case TVlxImportFileResult::Failed: failed = true; break;
          case TVlxImportFileResult::Skipped:
            FErrorList.append({file, QString::fromUtf8(ImportNoImporterMessage), true});
            break;
        }
      }
      aView.Progress(phase, static_cast<int>(FResults.size()), total);
    }
  } catch (...) {
    // The results gathered so far stay readable after a raise, but the error list is not shown.
    endRun();
    throw;
  }
  endRun();
  for (const TVlxImporterError& error : FErrorList)
    aView.ShowMessage(QStringLiteral("%1: %2").arg(error.ErrorFile, error.ErrorMessage), error.Skipped);
  return imported > 0 && !failed && !FCancelled;
}

}  // namespace vlx::app
