/*
 * Opens the general module's dialogs over one parent window and turns their outcome into the plain
 * values the application works with. Several are built on the stack around an editor object of the
 * caller, which carries the result, and get a file chooser that leads back to ChooseOpenFile and
 * from there to RunFileDialog. The analyser and the generation window are different: they are made
 * once and kept in members. The free functions at the top convert filters and custom colours
 * between the application's text form and what Qt takes.
 */
#include "ui/general/general_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QRegularExpression>
#include <map>

#include "app/dialogs/dialog_messages.h"
#include "app/actions/action.h"
#include "app/app_session.h"
#include "app/dialogs/highlighter_styles.h"
#include "app/dialogs/new_project_editor.h"
#include "app/dialogs/options_editor.h"
#include "app/dialogs/server_connection.h"
#include "app/dialogs/web_server.h"
#include "app/vlx_ui.h"
#include "ui/analyzer/analyzer_window.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/dialogs/highlighter_styles_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/server_dialogs.h"
#include "ui/dialogs/web_server_dialogs.h"
#include "ui/import/import_window.h"
#include "ui/import/install_dictionaries_window.h"
#include "ui/import/spell_options_window.h"
#include "ui/frames/base_frame.h"
#include "ui/generation/generation_window.h"
#include "platform/di/container.h"
#include "services/events.h"

namespace vlx::ui {

// Titles and patterns alternate, so the loop steps by two and a last title without a partner is
// ignored. "Vellarix project  (*.vlx)|*.vlx" first loses its own parenthesis and becomes "Vellarix
// project (*.vlx)"; without that step the pattern would be shown twice.
QStringList QtFileFilters(const QString& aFilter) {
  const QStringList parts = aFilter.split(u'|');
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString title = parts[i].trimmed();
    const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    if (patterns.isEmpty()) continue;
    // "Vellarix project  (*.vlx)" already names its pattern; Qt reads the last parenthesis.
    QString shown = title;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    shown.remove(trailingPatterns);
    result.append(shown + QStringLiteral(" (") + patterns.join(u' ').trimmed() + u')');
  }
  return result;
}

// The top byte is masked off and the rest padded to six digits: 0x0000FF as the first colour gives
// "ColorA=0000FF". Colours after the sixteenth are dropped, as the letters end at P.
QStringList CustomColorLines(const QList<quint32>& aColors) {
  QStringList lines;
  for (qsizetype i = 0; i < aColors.size() && i < 16; ++i)
    lines.append(QStringLiteral("Color%1=%2")
                     .arg(QChar(char16_t(u'A' + i)))
                     .arg(QStringLiteral("%1").arg(aColors[i] & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper()));
  return lines;
}

QList<quint32> CustomColorsFromLines(const QStringList& aLines) {
  // The map sorts by letter whatever the order of the lines, and a repeated letter keeps its last
  // colour. Missing letters leave no gap: lines for A and C give a list of two.
  std::map<int, quint32> byLetter;
  static const QRegularExpression line(QStringLiteral("^Color([A-P])=([0-9A-Fa-f]{1,6})$"));
  for (const QString& text : aLines) {
    const auto match = line.match(text.trimmed());
    if (match.hasMatch()) byLetter[match.captured(1).front().unicode() - u'A'] = match.captured(2).toUInt(nullptr, 16);
  }
  QList<quint32> colors;
  for (const auto& [letter, color] : byLetter) colors.append(color);
  return colors;
}

// FParent is a QPointer, so it turns null when the window is destroyed, and later dialogs open
// without a parent.
TVlxGeneralDialogs::TVlxGeneralDialogs(QWidget* aParent) : FParent(aParent) {}

// Defaulted here and not in the header, where TwinAnalyzer and TwinGenerator are only declared:
// unique_ptr needs the complete types to delete them.
TVlxGeneralDialogs::~TVlxGeneralDialogs() = default;

void TVlxGeneralDialogs::ShowAnalyzer() {
  if (!FAnalyzer) {
    // The callbacks below keep a reference to the session, so it must outlive the analyser. They
    // look up the controller and the user interface at each call, since either may be null.
    app::TVlxAppSession& session = app::RunAppSession();
    // No owner: a window of its own with a taskbar button.
    FAnalyzer = std::make_unique<TwinAnalyzer>(session, session.VlxUI, nullptr);
    FAnalyzer->Model().SaveProject = [&session] {
      if (session.ProjectController) session.ProjectController->SaveCurrentProject();
    };
    FAnalyzer->RunCommand = [&session](const QString& anAction) {
      app::TVlxAction* action =
          session.ProjectController ? session.ProjectController->Actions().Find(anAction) : nullptr;
      // A missing controller and an unknown action both count as not executed and return false.
      return action && action->Execute();
    };
    FAnalyzer->CurrentFrame = [&session]() -> QObject* {
      return session.VlxUI ? session.VlxUI->GetCurrentFrame() : nullptr;
    };
  }
  FAnalyzer->ShowAndFocus();
}

namespace {
QString RunFileDialog(QWidget* aParent, const app::TVlxFileDialogRequest& aRequest, QFileDialog::AcceptMode aMode) {
  QFileDialog dialog(aParent);
  dialog.setAcceptMode(aMode);
  dialog.setFileMode(aMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList filters = QtFileFilters(aRequest.Filter);
  dialog.setNameFilters(filters);
  // FilterIndex counts from 1, so 2 selects filters[1]. An index outside the list, such as 0,
  // leaves Qt's own preselection.
  if (aRequest.FilterIndex >= 1 && aRequest.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[aRequest.FilterIndex - 1]);
  dialog.setDefaultSuffix(aRequest.DefaultExt);
  if (!aRequest.InitialDir.isEmpty()) dialog.setDirectory(aRequest.InitialDir);
  // Cancelling gives an empty string, which is how callers tell that no file was chosen.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

// 0x00BBGGRR and QColor.
QColor ToQColor(quint32 aColor) { return QColor(int(aColor & 0xFF), int((aColor >> 8) & 0xFF), int((aColor >> 16) & 0xFF)); }
// Red goes into the lowest byte: red 255, green 128, blue 0 becomes 0x0080FF. The alpha value is
// not kept.
quint32 FromQColor(const QColor& aColor) {
  return quint32(aColor.red()) | (quint32(aColor.green()) << 8) | (quint32(aColor.blue()) << 16);
}
}  // namespace

QString TVlxGeneralDialogs::ChooseOpenFile(const app::TVlxFileDialogRequest& aRequest) {
  return RunFileDialog(FParent, aRequest, QFileDialog::AcceptOpen);
}

int TVlxGeneralDialogs::ShowNewProject(app::TVlxNewProjectEditor& anEditor) {
  TwinNewProject dialog(anEditor, FParent);
  dialog.ChooseHelpFile = [this] {
    app::TVlxFileDialogRequest request;
    request.Filter = app::HelpFileTocFilter();
    return ChooseOpenFile(request);
  };
  return dialog.Execute();
}

void TVlxGeneralDialogs::ShowServerConnection(app::TVlxServerConnection& aConnection) {
  TwinServerConnection dialog(aConnection, FParent);
  dialog.exec();
}

void TVlxGeneralDialogs::ShowWebServer() {
  // Declared before the dialog that refers to it, so it is destroyed after it.
  app::TVlxWebServer server;
  TwinHttpServer dialog(server, FParent);
  dialog.LaunchServer();
}

void TVlxGeneralDialogs::AttachGenerationWindow(app::TVlxGenerationController& aController) {
  // The first controller stays attached; a later call changes nothing, even with another
  // controller.
  if (FGeneration) return;
  FGeneration = std::make_unique<TwinGenerator>(aController, FParent);
  // The page shown in the main window stores its pending edits before anything is generated.
  aController.SaveCurrentFrame = [] {
    auto events = di::FindService<services::IVlxCliServiceEvents>();
    if (!events) return;
    // The frame stays null if no handler of the event supplies one. dynamic_cast then gives null,
    // as it does for an object that is not a TfrmBase, and nothing is saved.
    QObject* frame = nullptr;
    events->OnCurrentFrameNeeded().Invoke(frame);
    if (auto* page = dynamic_cast<TfrmBase*>(frame)) page->SaveContentToDb();
  };
}

void TVlxGeneralDialogs::ShowHighlighterStyles() {
  app::TVlxHighlighterStyles styles;
  TwinSyntaxHighlighterEdit dialog(styles, FParent);
  dialog.Execute();
}

void TVlxGeneralDialogs::ShowOptions(app::TVlxOptionsEditor& anEditor) {
  TwinConfiguration dialog(anEditor, FParent);
  dialog.ChooseCompilerFile = [this](const QString&) {
    app::TVlxFileDialogRequest request;
    request.Filter = app::TVlxOptionsEditor::CompilerFilter();
    request.FilterIndex = 1;
    return ChooseOpenFile(request);
  };
  dialog.Execute();
}

int TVlxGeneralDialogs::ShowImport(app::TVlxImportEditor& anEditor) {
  TwinImport window(anEditor, FParent);
  window.ChooseFile = [this](const QString& aFilter) {
    app::TVlxFileDialogRequest request;
    request.Filter = aFilter;
    request.FilterIndex = 1;
    return ChooseOpenFile(request);
  };
  // Every result but Accepted, closing the window included, is reported as mrCancel.
  return window.exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
}

int TVlxGeneralDialogs::ShowInstallDictionaries(app::TVlxDictionaryInstaller& anInstaller) {
  TwinInstallDictionaries window(anInstaller, FParent);
  window.ChooseFile = [this](const app::TVlxFileDialogRequest& aRequest) { return ChooseOpenFile(aRequest); };
  return window.exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
}

int TVlxGeneralDialogs::ShowSpellOptions(app::TVlxSpellOptions& anOptions) {
  TwinSpellOptions window(anOptions, FParent);
  return window.exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
}

QString TVlxGeneralDialogs::ChooseSaveFile(const app::TVlxFileDialogRequest& aRequest) {
  return RunFileDialog(FParent, aRequest, QFileDialog::AcceptSave);
}

std::optional<quint32> TVlxGeneralDialogs::ChooseColor(quint32 anInitial, QStringList& aCustomColors) {
  const QList<quint32> custom = CustomColorsFromLines(aCustomColors);
  // Qt keeps the custom colours for the whole application, not per dialog. Slots beyond the stored
  // list are therefore reset to white, or colours of an earlier call would remain in them.
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, i < custom.size() ? ToQColor(custom[i]) : QColor(Qt::white));
  const QColor chosen = QColorDialog::getColor(ToQColor(anInitial), FParent);
  // The custom colours are read back before the result is checked, so aCustomColors is rewritten
  // even when the user cancels. The cancel itself shows as an invalid colour, which keeps it apart
  // from a chosen black.
  QList<quint32> after;
  for (int i = 0; i < QColorDialog::customCount(); ++i) after.append(FromQColor(QColorDialog::customColor(i)));
  aCustomColors = CustomColorLines(after);
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

}  // namespace vlx::ui
