/*
 * Drives a script editing window through the FView interface and a script engine, with the results
 * of a build or run going to the view's message list. Shown puts the first text in place, a build
 * hands the view's text to the engine and turns its messages into lines, and a run starts with a
 * build. Replacing the text by loading and closing the window both pass ConfirmDiscardChanges,
 * which may save first. FTemplateEditMode switches the whole object: while it is set, file
 * loading, saving and running refuse, and CloseRequest copies the edits back. SetView comes before
 * Shown, since without a view the actions do nothing.
 */
#include "app/scripts/script_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "app/dialogs/dialog_messages.h"
#include "app/scripts/script_texts.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "generation/generator_info.h"
#include "generation/generator_scripter.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::app {

using generation::TVlxGeneratorScriptMessage;
using generation::TVlxGeneratorScriptMessageKind;
using services::TMsgDlgType;

// Verbose and info messages share the format without a prefix. The cases are listed one by one
// instead of under a default, so a compiler can warn when a new kind is added.
QString ScriptMessageFormat(TVlxGeneratorScriptMessageKind aKind) {
  switch (aKind) {
    case TVlxGeneratorScriptMessageKind::smWarning: return QStringLiteral("[Warning] %s(%d, %d): %s");
    case TVlxGeneratorScriptMessageKind::smError: return QStringLiteral("[Error] %s(%d, %d): %s");
    case TVlxGeneratorScriptMessageKind::smVerbose:
    case TVlxGeneratorScriptMessageKind::smInfo: break;
  }
  return QStringLiteral("%s(%d, %d): %s");
}

QString ScriptMessageLine(const TVlxGeneratorScriptMessage& aMessage) {
  return rtl::Format(ScriptMessageFormat(aMessage.kind), {aMessage.module, aMessage.line, aMessage.col, aMessage.msg});
}

namespace {

// Builds and runs keep the data-aware controls of every table group suspended, also on failure.
data::TmodDataConnection* ConnectionOf(data::TVlxDataSession* aSession) {
  return aSession ? aSession->modDataConnection : nullptr;
}

void ShowScriptError(const QString& aText) { NotifyDialogUser(aText, TMsgDlgType::mtError, services::mbOK); }

}  // namespace

TVlxScriptEditor::TVlxScriptEditor(data::TVlxDataSession* aSession,
                                   std::shared_ptr<generation::IVlxGeneratorScripter> anEngine)
    : FSession(aSession), FEngine(std::move(anEngine)) {
  if (!FEngine) FEngine = data::TryService<generation::IVlxGeneratorScripter>();
  FEngine->SetUseHtmlFilter(false);
  FEngine->RegisterAll();
  FDummyGeneratorInfo = std::make_unique<generation::TVlxGeneratorInfo>(FSession);
  FGeneratorInfoRef = FDummyGeneratorInfo.get();
  // The engine gets the address of the member FGeneratorInfoRef, not of the object it points to,
  // so this editor must stay at one place in memory while the engine is set up; copying is deleted
  // in the class.
  FEngine->SetVariableAddress_GeneratorInfo(&FGeneratorInfoRef);
  FEngine->SetOnPrint([this](const QString& aText) {
    if (!FView) return;
    // A printed text is a line of its own: a line break that ends it is not shown, one inside
    // it starts another line.
    QString text = aText;
    // Only one closing line break is dropped. "a\r\nb\n" becomes "a\r\nb" and gives the two lines
    // "a" and "b", while "\n" alone gives one empty line. The pattern tries "\r\n" first so that
    // the pair does not count as two breaks.
    if (text.endsWith(u'\n')) text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) FView->AddMessage(line);
  });
  // A public member, so an owner can put another folder source in its place. It is called anew for
  // each file dialog and gives an empty folder when there is no settings service.
  ScriptsFolder = [] {
    const auto settings = data::FindService<services::IVlxCliOptionsSettings>();
    return settings ? settings->GetScriptsUserPath() : QString();
  };
}

TVlxScriptEditor::~TVlxScriptEditor() {
  // The engine goes with the window; it must not print into a view that is gone.
  FEngine->SetOnPrint({});
  // FEngine is shared: a caller that passed it in may keep it alive, so both the print handler,
  // which captures this, and the address of the member have to be taken back here.
  FEngine->SetVariableAddress_GeneratorInfo(nullptr);
}

QString TVlxScriptEditor::NewScriptText() { return QStringLiteral("begin\n  \nend."); }

// Must run before Shown, which picks the mode by the flag set here. The stored name is also what
// IsChanged compares the view's name with, so it stays the old one until CloseRequest accepts the
// edits.
void TVlxScriptEditor::BeginTemplateEdit(const QString& aName, const QString& aContent,
                                         TScriptEditorCheckUniqueName aCheck) {
  FTemplateEditMode = true;
  FTemplateScriptName = aName;
  FTemplateScriptContent = aContent;
  FTemplateCheckUniqueNameMethod = std::move(aCheck);
}

void TVlxScriptEditor::Shown() {
  if (!FView) return;
  if (FTemplateEditMode) {
    FView->SetScriptNameText(FTemplateScriptName);
    FView->SetScriptText(FTemplateScriptContent, 1, 1);
  } else {
    NewScript();
  }
  const QString path = FScriptPathToLoadAndRunWhenShown;
  // Cleared before anything can return or run, so the script runs for one showing only; a later
  // Shown does not start it again. In template mode the path is dropped without being loaded.
  FScriptPathToLoadAndRunWhenShown.clear();
  if (path.isEmpty() || FTemplateEditMode) return;
  if (!QFileInfo(path).isFile()) {
    ShowScriptError(ScriptFileMissingText(path));
    return;
  }
  if (LoadFile(path)) BuildAndRunScript();
}

void TVlxScriptEditor::NewScript() {
  if (!FView) return;
  FView->SetScriptText(NewScriptText(), 2, 1);
  FCurrentFileName.clear();
}

// Needs a view; the callers check that. The text and FCurrentFileName change only after the file
// could be opened, so a failure leaves the current script and its save target as they were.
bool TVlxScriptEditor::LoadFile(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowScriptError(QStringLiteral("Cannot open file \"%1\". %2").arg(aPath, file.errorString()));
    return false;
  }
  FView->SetScriptText(rtl::DecodeTextBytes(file.readAll()), 1, 1);
  FCurrentFileName = aPath;
  return true;
}

TVlxFileDialogRequest TVlxScriptEditor::ScriptFileDialog() const {
  TVlxFileDialogRequest request;
  request.DefaultExt = QStringLiteral("pas");
  request.Filter =
      QStringLiteral("Vellarix Script file  (*.pas)|*.pas") + u'|' + QStringLiteral("All Files  (*.*)|*.*");
  request.FilterIndex = 1;
  if (ScriptsFolder) request.InitialDir = ScriptsFolder();
  return request;
}

bool TVlxScriptEditor::LoadScript() {
  // The question about unsaved changes comes before the file dialog, so a Cancel there, or a save
  // that fails, means no file is asked for.
  if (!FView || FTemplateEditMode || !ConfirmDiscardChanges(false)) return false;
  const QString path = FView->ChooseOpenFile(ScriptFileDialog());
  return !path.isEmpty() && LoadFile(path);
}

bool TVlxScriptEditor::LoadScriptFile(const QString& aPath) {
  if (!FView || FTemplateEditMode || !ConfirmDiscardChanges(false)) return false;
  if (!QFileInfo(aPath).isFile()) {
    ShowScriptError(ScriptFileMissingText(aPath));
    return false;
  }
  return LoadFile(aPath);
}

bool TVlxScriptEditor::SaveScript() {
  if (!FView || FTemplateEditMode) return false;
  // An unmodified text counts as saved without writing, even when it has no file name yet.
  if (!FView->IsModified()) return true;
  QString path = FCurrentFileName;
  if (path.isEmpty()) path = FView->ChooseSaveFile(ScriptFileDialog());
  if (path.isEmpty()) return false;
  QSaveFile file(path);
  QString failure;
  // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
  // leaves the old file's content in place. The name and the modified flag are updated only after
  // that.
  if (!file.open(QIODevice::WriteOnly)) failure = file.errorString();
  else if (file.write(FView->ScriptText().toUtf8()) < 0 || !file.commit()) failure = file.errorString();
  if (!failure.isEmpty()) {
    ShowScriptError(rtl::Format(QStringLiteral("An error occurred while saving the file: \"%s\""), {failure}));
    return false;
  }
  FCurrentFileName = path;
  FView->SetModified(false);
  return true;
}

void TVlxScriptEditor::AddInfo(const QString& aText) {
  if (FView) FView->AddMessage(ScriptInfoPrefix() + aText);
}

void TVlxScriptEditor::AddError(const QString& aText) {
  if (FView) FView->AddMessage(ScriptErrorPrefix() + aText);
}

bool TVlxScriptEditor::BuildScript() {
  if (!FView) return false;
  FView->ClearMessages();
  AddInfo(ScriptBuildingText());
  data::TVlxDataControlsUpdate suspended(ConnectionOf(FSession));
  // Writes the closing line on each way out, after any error lines. It is declared after the
  // suspension guard and so destroyed before it: the line is added while the controls are still
  // suspended.
  struct TDone {
    TVlxScriptEditor& Editor;
    ~TDone() { Editor.AddInfo(ScriptDoneText()); }
  } done{*this};
  FEngine->LoadFromString(FView->ScriptText(), QString());
  if (FEngine->CompileScript(true)) return true;
  const generation::TVlxGeneratorScriptMessageList messages = FEngine->GetMessagesCompile();
  AddError(rtl::Format(ScriptBuildErrorsFormat(), {int(messages.size())}));
  for (const TVlxGeneratorScriptMessage& m : messages) FView->AddMessage(ScriptMessageLine(m));
  return false;
}

bool TVlxScriptEditor::BuildAndRunScript() {
  if (!FView || FTemplateEditMode) return false;
  // This guard spans both the build and the run; BuildScript takes another of its own inside it. A
  // good run lists building, done, running, the printed lines and done, in that order.
  data::TVlxDataControlsUpdate suspended(ConnectionOf(FSession));
  if (!BuildScript()) return false;
  AddInfo(ScriptRunningText());
  struct TDone {
    TVlxScriptEditor& Editor;
    ~TDone() { Editor.AddInfo(ScriptDoneText()); }
  } done{*this};
  if (FEngine->RunScript(true)) return true;
  for (const TVlxGeneratorScriptMessage& m : FEngine->GetMessagesRuntime()) FView->AddMessage(ScriptMessageLine(m));
  return false;
}

bool TVlxScriptEditor::IsChanged() const {
  if (!FView) return false;
  if (FView->IsModified()) return true;
  // A renamed template script counts as a change: its name is returned and must be checked.
  return FTemplateEditMode && FView->ScriptNameText().trimmed() != FTemplateScriptName.trimmed();
}

bool TVlxScriptEditor::ConfirmDiscardChanges(bool isClosingWithOk, bool* doTurnIntoOk) {
  if (doTurnIntoOk) *doTurnIntoOk = false;
  if (!FView) return true;
  // Closing a template with OK asks nothing, since the edits are to be returned; only the name can
  // hold the window open. Outside template mode isClosingWithOk has no effect.
  if (FTemplateEditMode && isClosingWithOk) return ValidateTemplateScriptName();
  if (!IsChanged()) return true;
  const int answer =
      NotifyDialogUser(QStringLiteral("The current project has been modified. Do you want to save it first ?"),
                       TMsgDlgType::mtInformation, services::mbYes | services::mbNo | services::mbCancel);
  if (answer == mrCancel) return false;
  // An answer other than Yes or Cancel gives up the changes and lets the caller go on.
  if (answer != mrYes) return true;
  if (FTemplateEditMode) {
    if (!ValidateTemplateScriptName()) return false;
    if (doTurnIntoOk) *doTurnIntoOk = true;
    return true;
  }
  // A script that could not be saved (the dialog cancelled, the write failed) is not left.
  return SaveScript();
}

int TVlxScriptEditor::CloseRequest(int aResult) {
  bool turnIntoOk = false;
  if (!ConfirmDiscardChanges(aResult == mrOk, &turnIntoOk)) return mrNone;
  const int result = turnIntoOk ? mrOk : aResult;
  // Copied while the mode flag is still set and only after the name passed its check. On any other
  // result the stored name and text stay as BeginTemplateEdit set them.
  if (FTemplateEditMode && result == mrOk && FView) {
    FTemplateScriptName = FView->ScriptNameText().trimmed();
    FTemplateScriptContent = FView->ScriptText();
  }
  FTemplateEditMode = false;
  return result;
}

// The rules run in this order and the first failure is reported. "script.PAS.html" passes the last
// one, as case is ignored; "script.html.pas" fails because no dot follows "pas". A missing
// uniqueness check counts as passed.
QString TVlxScriptEditor::TemplateNameError(const QString& aName) const {
  if (aName.isEmpty())
    return QStringLiteral("The script's name is empty. Please specify a valid unique name for that script.");
  if (FTemplateCheckUniqueNameMethod && !FTemplateCheckUniqueNameMethod(aName))
    return QStringLiteral(
        "The script's name is already used by another script. Please specify a valid unique name for that script.");
  if (!aName.contains(QStringLiteral(".pas."), Qt::CaseInsensitive))
    return QStringLiteral(
        "The script's name must include \".pas.\" before the extension. For example \"script.pas.html\" is a valid "
        "script name while \"script.html.pas\" isn't.");
  return QString();
}

bool TVlxScriptEditor::ValidateTemplateScriptName() {
  // An untouched script passes even if its name breaks the rules. Once the text alone is changed,
  // the old name is checked too, so the uniqueness check must not count the script itself as
  // another user of the name.
  if (!IsChanged()) return true;
  const QString error = TemplateNameError(FView->ScriptNameText().trimmed());
  if (error.isEmpty()) return true;
  ShowScriptError(error);
  return false;
}

}  // namespace vlx::app
