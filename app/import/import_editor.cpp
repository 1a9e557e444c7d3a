/*
 * Holds the state behind the import window's two pages and turns it into a file list and options
 * for one import job. The setters keep dependent fields in step: the path decides whether
 * splitting is possible, the split mode rewrites the level values, and a typed folder empties the
 * list until Refresh scans it. Import takes the files of the current page, runs the job with a
 * view that collects its messages, and reports them together at the end.
 */
#include "app/import/import_editor.h"

#include <QFileInfo>

#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "import/import_files.h"
#include "import/import_session.h"
#include "services/user_notification.h"
#include "shared/stringres/vlx_stringres.h"

namespace vlx::app {

namespace {

using import::TVlxImporterDocumentSplitMode;

// The window's view of the run: the count of files done in the wait window, the messages kept
// for one report after the run.
class TImportEditorView : public IVlxImportJobView {
 public:
  // The wait window is borrowed and may be null; progress is then dropped while messages are still
  // collected.
  explicit TImportEditorView(import::IVlxImportWaitWindow* aWait) : FWait(aWait) {}
  void Progress(const QString& aPhase, int aDone, int aTotal) override {
    // A run over a single file shows no counter.
    if (FWait && aTotal > 1)
      FWait->SetLog(QStringLiteral("%1 (%2 of %3)").arg(aPhase).arg(aDone).arg(aTotal), aDone, aTotal);
  }
  void ShowMessage(const QString& aText, bool aWarning) override {
    Lines << aText;
    // One message that is not a warning is enough to make the whole report an error.
    if (!aWarning) Failed = true;
  }
  QStringList Lines;
  bool Failed = false;

 private:
  import::IVlxImportWaitWindow* FWait;
};

// Rows count from 0: row 3 is outline level 4 or font size 17.
int LevelValue(TVlxImporterDocumentSplitMode aMode, int aRow) {
  return aMode == TVlxImporterDocumentSplitMode::smFontSize ? 20 - aRow : aRow + 1;
}

}  // namespace

TVlxImportEditor::TVlxImportEditor(data::TVlxDataSession& aSession)
    : FSession(aSession), FSvcUserNotification(data::FindService<services::IVlxCliServiceUserNotification>()) {
  // The rows are created once here and never added or removed later, so a row number stays valid
  // for the editor's life.
  for (int row = 0; row < LevelCount; ++row)
    FLevels.append({QStringLiteral("Level %1").arg(row + 1), true, LevelValue(FSplitMode, row)});
}

void TVlxImportEditor::SetFilePath(const QString& aFilePath) {
  FFilePath = aFilePath;
  static const QStringList splittable = {QStringLiteral(".htm"), QStringLiteral(".html"), QStringLiteral(".doc"),
                                         QStringLiteral(".docx"), QStringLiteral(".rtf"), QStringLiteral(".zvf")};
  // The suffix is what follows the last dot, in lower case: "guide.v2.DOCX" gives "docx", which is
  // then looked up as ".docx".
  const QString suffix = QFileInfo(aFilePath.trimmed()).suffix().toLower();
  FCanSplit = !suffix.isEmpty() && splittable.contains(u'.' + suffix);
  // The switch is really cleared, not just hidden: going from a ".docx" to a ".txt" and back
  // leaves splitting off.
  if (!FCanSplit) FSplit = false;
}

void TVlxImportEditor::SetSplit(bool aSplit) { FSplit = FCanSplit && aSplit; }

void TVlxImportEditor::SetSplitMode(TVlxImporterDocumentSplitMode aMode) {
  FSplitMode = aMode;
  // Values entered through SetLevelValue are overwritten, even when the mode stays the same; the
  // checks are kept.
  for (int row = 0; row < FLevels.size(); ++row) FLevels[row].Value = LevelValue(aMode, row);
}

QString TVlxImportEditor::LevelValueCaption() const {
  return FSplitMode == TVlxImporterDocumentSplitMode::smFontSize ? QStringLiteral("Font size")
                                                                 : QStringLiteral("Outline level");
}

void TVlxImportEditor::SetLevelChecked(int aRow, bool aChecked) {
  if (aRow < 0 || aRow >= FLevels.size()) return;
  // Keeps the checked rows one unbroken run from the top. With all nine checked, unchecking row 3
  // leaves rows 0 to 2, and checking row 5 then gives rows 0 to 5.
  if (aChecked)
    for (int row = 0; row <= aRow; ++row) FLevels[row].Checked = true;
  else
    for (int row = aRow; row < FLevels.size(); ++row) FLevels[row].Checked = false;
}

void TVlxImportEditor::SetLevelValue(int aRow, int aValue) {
  if (aRow >= 0 && aRow < FLevels.size()) FLevels[aRow].Value = aValue;
}

import::TVlxImportOptions TVlxImportEditor::Options() const {
  import::TVlxImportOptions options;
  // The levels below are filled in even when splitting is off, so a reader of the options has to
  // look at Split first.
  options.Split = FSplit;
  options.SplitMode = FSplitMode;
  for (const TVlxImportSplitLevel& level : FLevels) {
    if (!level.Checked) break;
    import::TVlxImporterDocumentSplitLevel split;
    // Just the field that belongs to the mode is set; the other keeps its default.
    if (FSplitMode == TVlxImporterDocumentSplitMode::smFontSize) split.FontSize = level.Value;
    else split.OutlineLevel = level.Value;
    options.SplitLevels.append(split);
  }
  return options;
}

void TVlxImportEditor::SetFolderPath(const QString& aFolderPath) {
  // Setting the same text again keeps the list and its checks. The comparison is exact, so an
  // added blank counts as a new folder.
  if (aFolderPath == FFolderPath) return;
  FFolderPath = aFolderPath;
  FEntries.clear();
  FRefreshMarked = true;
}

void TVlxImportEditor::ChooseFolder(const QString& aFolderPath) {
  // There is no comparison with the old path here, so choosing the same folder again rescans it.
  FFolderPath = aFolderPath;
  Refresh();
}

void TVlxImportEditor::Refresh() {
  FEntries.clear();
  // Cleared before the blank test, so refreshing an empty path also removes the mark.
  FRefreshMarked = false;
  const QString folder = FFolderPath.trimmed();
  if (folder.isEmpty()) return;
  // Each entry starts out checked; checks removed before the refresh are not carried over.
  for (const QString& entry : import::ScanFolder(folder, folder, IncludeSubFolders)) FEntries.append({entry, true});
}

void TVlxImportEditor::SetEntryChecked(int anIndex, bool aChecked) {
  if (anIndex >= 0 && anIndex < FEntries.size()) FEntries[anIndex].Checked = aChecked;
}

void TVlxImportEditor::SetAllChecked(bool aChecked) {
  for (TVlxImportFolderEntry& entry : FEntries) entry.Checked = aChecked;
}

QStringList TVlxImportEditor::BuildFileList() const {
  if (Page == TVlxImportPage::File) return import::BuildFileList(FFilePath);
  QStringList checked;
  for (const TVlxImportFolderEntry& entry : FEntries)
    if (entry.Checked) checked << entry.Text;
  // The entries begin with a slash, so trailing separators are cut off: "/home/docs//" becomes
  // "/home/docs". The size test keeps a lone "/" from becoming empty.
  QString folder = FFolderPath.trimmed();
  while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
  return import::BuildFileList(folder, checked);
}

bool TVlxImportEditor::Import() {
  // Cleared before the early return, so a press without files does not leave the errors of the
  // previous run behind.
  FErrors.clear();
  FFiles = BuildFileList();
  if (FFiles.isEmpty()) {
    if (FSvcUserNotification)
      FSvcUserNotification->NotifyUser(QString::fromUtf8(ImportNoFileMessage), services::TMsgDlgType::mtError,
                                       services::mbOK, -1);
    return false;
  }
  import::TVlxImportSession& imports = import::ImportPartOf(FSession);
  TVlxImportJob job(FSession, imports);
  job.Files = FFiles;
  job.Options = Options();
  TImportEditorView view(imports.ImportWaitWindow);
  const bool imported = job.Run(view);
  // Reached when Run returns; if it raises, FErrors stays empty and the collected messages are not
  // shown.
  FErrors = job.Errors();
  if (!view.Lines.isEmpty() && FSvcUserNotification)
    FSvcUserNotification->NotifyUser(view.Lines.join(QStringLiteral("\r\n")),
                                     view.Failed ? services::TMsgDlgType::mtError : services::TMsgDlgType::mtWarning,
                                     services::mbOK, -1);
  return imported;
}

QString TVlxImportEditor::FileFilter() {
  // The first entry is the one that filter index 1 selects, so the order matters.
  return JoinDialogFilters({QStringLiteral("All documents|*.chm;*.doc;*.docx;*.epub;*.hlp;*.htm;*.html;*.rtf;*.txt"),
                            QStringLiteral("CHM help file  (*.chm; *.hhp)|*.chm;*.hhp"),
                            QStringLiteral("ePub eBook  (*.epub)|*.epub"),
                            QStringLiteral("WinHelp file  (*.hlp)|*.hlp"),
                            QStringLiteral("HTML file  (*.html;*.htm)|*.html;*.htm"),
                            QStringLiteral("Text file  (*.txt)|*.txt"),
                            QStringLiteral("Word document  (*.doc;*.docx;*.rtf)|*.doc;*.docx;*.rtf"),
                            QStringLiteral("All Files  (*.*)|*.*")});
}

}  // namespace vlx::app
