#include "import/import_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "document/formats/converters/officeconverter.h"
#include "import/import_session.h"
#include "platform/rtl/exception.h"
#include "services/user_notification.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::import {

namespace {

constexpr data::TVlxDataCtrlGroups AllDataControlGroups = 255;

void ScanInto(const QString& aBase, const QString& aFolder, bool aIncludeSubFolders, QStringList& aResult) {
  const TVlxImporterRegistry& registry = TVlxImporterRegistry::Global();
  const QFileInfoList entries =
      QDir(aFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.fileName().isEmpty()) continue;
    if (entry.isDir()) {
      // Folder links could lead out of the tree or round in a circle.
      if (aIncludeSubFolders && !entry.isSymLink()) ScanInto(aBase, entry.filePath(), true, aResult);
      continue;
    }
    if (!registry.FindForFile(entry.fileName())) continue;
    aResult << entry.filePath().mid(aBase.size() - 1);
  }
}

}  // namespace

TVlxImportFiles::TVlxImportFiles() : FSvcUserNotification(data::FindService<shell::IVlxCliServiceUserNotification>()) {}

QStringList TVlxImportFiles::BuildFileList(const QString& aFilePath) {
  const QString file = aFilePath.trimmed();
  return file.isEmpty() ? QStringList() : QStringList{file};
}

QStringList TVlxImportFiles::BuildFileList(const QString& aFolder, const QStringList& aCheckedEntries) {
  QStringList result;
  for (const QString& entry : aCheckedEntries) {
    const QString file = (aFolder + entry).trimmed();
    if (!file.isEmpty()) result << file;
  }
  return result;
}

QStringList TVlxImportFiles::ScanFolder(const QString& aBaseFolder, const QString& aFolder, bool aIncludeSubFolders) {
  QStringList result;
  const QString base = AddTrailingBackslash(aBaseFolder);
  const QString folder = AddTrailingBackslash(aFolder);
  if (base.size() < 2 || !folder.startsWith(base) || !QFileInfo(folder).isDir()) return result;
  ScanInto(base, folder, aIncludeSubFolders, result);
  std::sort(result.begin(), result.end());
  return result;
}

TVlxImportFileResult TVlxImportFiles::ImportFile(const QString& aFileName) {
  const TVlxImporterKind* kind = TVlxImporterRegistry::Global().FindForFile(aFileName);
  if (!kind) return TVlxImportFileResult::Skipped;
  std::unique_ptr<TVlxImporterBase> importer = kind->Create(aFileName, Options);
  if (import::RunImportSession().ImportWaitWindow)
    import::RunImportSession().ImportWaitWindow->ShowMessage(
        QStringLiteral("Importing a file"),
        QStringLiteral("Vellarix is currently importing a file. This can take some time."));
  const bool done = importer->Import();
  if (done && kind->AfterImport) kind->AfterImport(*importer);
  return done ? TVlxImportFileResult::Imported : TVlxImportFileResult::Failed;
}

namespace {

// The Word documents of a run, each format converted with one start of the converter program; the
// importers then take the kept results. A single file keeps its own run.
void PrepareOfficeConversions(const QStringList& aFiles) {
  std::map<int, QStringList> byConverter;
  formats::TZVOfficeConverter& converter = formats::ProgramOfficeConverter();
  formats::TZVOfficeCnvList& converters = converter.ImportConverters();
  for (const QString& file : aFiles) {
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != u"doc" && ext != u"docx") continue;
    for (int i = 0; i < converters.Count(); ++i) {
      if (!converters[i].Filter.toLower().contains(u'.' + ext)) continue;
      bool recognised = false;
      try {
        recognised = converter.IsValidImporter(file, i);
      } catch (const rtl::EAbort&) {}
      if (!recognised) continue;
      byConverter[i] << file;
      break;
    }
  }
  for (const auto& [index, files] : byConverter)
    if (files.size() > 1) converters.PrepareImports(files, index);
}

}  // namespace

bool TVlxImportFiles::ImportFiles(const QStringList& aFiles) {
  data::TVlxDataSession& session = data::RunDataSession();
  FErrorList.clear();
  if (!session.VlxProjects) return false;
  if (!session.VlxProjects->GetProjectIsOpen() && session.VlxProjects->NewProject(QString()).isEmpty()) {
    if (FSvcUserNotification)
      FSvcUserNotification->NotifyUser(QString::fromUtf8(ImportNewProjectFailedMessage), shell::TMsgDlgType::mtError,
                                       shell::mbOK, -1);
    return false;
  }
  data::TmodDataConnection* connection = session.modDataConnection;
  if (connection) connection->BeginUpdateDataControls(AllDataControlGroups);
  const auto endRun = [connection] {
    formats::ProgramOfficeConverter().ImportConverters().ClearPreparedImports();
    if (connection) connection->EndUpdateDataControls(AllDataControlGroups);
    if (import::RunImportSession().ImportWaitWindow) import::RunImportSession().ImportWaitWindow->ForceClose();
  };
  int imported = 0;
  bool failed = false;
  try {
    PrepareOfficeConversions(aFiles);
    for (const QString& file : aFiles) {
      if (!QFileInfo(file).isFile()) {
        failed = true;
        FErrorList.append({file, QString::fromUtf8(ImportNoFileMessage), false});
        continue;
      }
      switch (ImportFile(file)) {
        case TVlxImportFileResult::Imported: ++imported; break;
        case TVlxImportFileResult::Failed: failed = true; break;
        case TVlxImportFileResult::Skipped:
          FErrorList.append({file, QString::fromUtf8(ImportNoImporterMessage), true});
          break;
      }
    }
  } catch (...) {
    endRun();
    throw;
  }
  endRun();
  ReportErrors();
  return imported > 0 && !failed;
}

void TVlxImportFiles::ReportErrors() {
  if (!FSvcUserNotification) return;
  for (const TVlxImporterError& error : FErrorList)
    FSvcUserNotification->NotifyUser(QStringLiteral("%1: %2").arg(error.ErrorFile, error.ErrorMessage),
                                     error.Skipped ? shell::TMsgDlgType::mtWarning : shell::TMsgDlgType::mtError,
                                     shell::mbOK, -1);
}

}  // namespace vlx::import
