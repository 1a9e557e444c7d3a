// The project controller: the project life cycle, as every run mode needs it: opening a project by file
// name with every refusal of the project server turned into one user notification, the question
// whether the current project may be closed, and saving with its messages. It works on the
// business objects of its data session. The run's session (app_session.h) holds one between the
// application run's creation and freeing of it; it subscribes to the project events it reacts to.
// In window runs it is also the general module: it holds the window's project actions (Actions())
// and reaches the window through IVlxMainWindowOps and the user through IVlxGeneralDialogs and the
// user-notification service; both are null in command runs. It holds the project commands too
// (Commands(), their actions in Actions()). Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/actions/action.h"
#include "app/commands/project_trees.h"

namespace vlx::services {
class IVlxCliServiceDebugLogging;
class IVlxCliServiceEvents;
class IVlxCliServiceUserNotification;
class IVlxCliOptionsSettings;
class TVlxEventSubscription;
}  // namespace vlx::services

namespace vlx::model {
class TZVStyle;
}
namespace vlx::formats {
class TZVOfficeConverter;
}
namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

class TVlxGenerationController;

class TVlxProjectCommands;
class TVlxNewProjectEditor;
class TVlxOptionsEditor;
class TVlxImportEditor;
class TVlxDictionaryInstaller;
class TVlxSpellOptions;
class TVlxServerConnection;

// What the general module asks of the main window.
class IVlxMainWindowOps {
 public:
  virtual ~IVlxMainWindowOps() = default;
  virtual bool IsShown() const = 0;
  // Focuses the first topic of the topic tree, expanding every node when asked.
  virtual void FocusFirstTopic(bool doExpandAll) = 0;
  // The current page frame's pending content into the project.
  virtual void SaveCurrentFrameToDB() = 0;
  // Message 0x8036: posts the reopening of aFileName; once the current call has returned, the
  // window shows its wait window and calls OpenProjectWithMigrations(aFileName).
  virtual void PostOpenWithMigration(const QString& aFileName) = 0;
  // Closes the window, which asks its close question first.
  virtual void CloseWindow() = 0;
};

// A file dialog's set-up: default extension, filter ("Title|*.ext|..."), filter index (from 1),
// initial folder.
struct TVlxFileDialogRequest {
  QString DefaultExt;
  QString Filter;
  int FilterIndex = 1;
  QString InitialDir;
};

// The general module's dialogs, which ui/ implements (tests script the answers).
class IVlxGeneralDialogs {
 public:
  virtual ~IVlxGeneralDialogs() = default;
  // The chosen file; empty when the user cancels.
  virtual QString ChooseOpenFile(const TVlxFileDialogRequest& aRequest) = 0;
  virtual QString ChooseSaveFile(const TVlxFileDialogRequest& aRequest) = 0;
  // The modal new-project dialog over anEditor, reset when shown; mrOk, mrIgnore ("Create empty
  // project") or mrCancel.
  virtual int ShowNewProject(TVlxNewProjectEditor& anEditor) = 0;
  // The modal server connection dialog over aConnection: it connects and opens or creates a
  // project; it returns when the dialog has closed, connected or cancelled.
  virtual void ShowServerConnection(TVlxServerConnection& aConnection) = 0;
  // The modal built-in web server dialog over its own server, on its options page.
  virtual void ShowWebServer() = 0;
  // The modal syntax highlighter style editor.
  virtual void ShowHighlighterStyles() = 0;
  // The generation window over aController, made at the first call and kept: it becomes the
  // controller's view. Nothing without a window.
  virtual void AttachGenerationWindow(TVlxGenerationController& aController) {}
  // The modal options dialog over anEditor, which it loads when shown.
  virtual void ShowOptions(TVlxOptionsEditor& anEditor) = 0;
  // The colour dialog: aCustomColors are its custom colours, one per line as the settings keep
  // them, read and updated by the dialog; the chosen colour (0x00BBGGRR) or none when cancelled.
  virtual std::optional<quint32> ChooseColor(quint32 anInitial, QStringList& aCustomColors) = 0;
  // The modal import window over its editor; mrOk when it closed after a run, else mrCancel (2,
  // also without a window).
  virtual int ShowImport(TVlxImportEditor&) { return 2; }
  // The modal dictionary installation window over its installer; mrOk after an installation.
  virtual int ShowInstallDictionaries(TVlxDictionaryInstaller&) { return 2; }
  // The modal spelling options over their model; mrOk when applied.
  virtual int ShowSpellOptions(TVlxSpellOptions&) { return 2; }
  // The modeless project analyser window, one for the run: shown and focused.
  virtual void ShowAnalyzer() {}
};

class TVlxProjectController {
 public:
  explicit TVlxProjectController(data::TVlxDataSession& aSession);
  ~TVlxProjectController();
  TVlxProjectController(const TVlxProjectController&) = delete;
  TVlxProjectController& operator=(const TVlxProjectController&) = delete;

  static QString ClassName() { return QStringLiteral("TVlxProjectController"); }

  // The end of the start-up loader: the style templates are to be the defaults.
  void _DoFinishLoading();
  // The languages caption after a change of the active dictionaries.
  void UpdateActiveDictionaryList();

  // True when the project is open. Never raises for a refused file: the refusal is shown (in a
  // command-line run as a console line; the migration question counts as not answered).
  bool OpenProject(const QString& aFileName, bool isAlreadyClosed, bool doApplyMigrations);
  // Why the last OpenProject refused the file (the text it showed, shown or not); empty after an
  // open that succeeded or stopped at the close question.
  const QString& LastOpenRefusal() const { return FLastOpenRefusal; }
  // The dialog form: the close question, then the open dialog (filter "Vellarix project"); false
  // when refused, cancelled or the open failed. False without dialogs.
  bool OpenProject();
  // The same with the open dialog starting in aFolder (a recent place).
  bool OpenProjectFrom(const QString& aFolder);
  // Message 0x8036's work: OpenProject(aFileName, true, true).
  bool OpenProjectWithMigrations(const QString& aFileName);
  // True when the project is not modified, the user answers No (or nothing is shown: command
  // runs), or answers Yes and the save succeeds; a cancelled or failed save keeps the project.
  bool CanCloseCurrentProject();
  // Saves through the projects object; a failure is shown and answers false. A project never
  // saved goes to SaveCurrentProjectAs (false without dialogs).
  bool SaveCurrentProject();
  // The save dialog; onto the open file (in any letter case) refused with a message; an existing
  // file only after Yes; then the copy (the server refuses the open file by identity: shown, and
  // the project stays open) and its save. False when refused, cancelled or failed.
  bool SaveCurrentProjectAs();
  // NewProject of the projects object with the title (when not empty), the language (1033 below
  // 0, else that one with its dictionary the only active one), one topic per line of
  // anInitialTopics, the first topic of the contents as the default topic; with doMarkAsSaved
  // saved and not modified. False when no project was made.
  bool NewProject(const QString& aProjectTitle, int aProjectLanguageId, const QStringList& anInitialTopics,
                  const QString& aProjectFileName, bool doMarkAsSaved);
  // The commands of the actions.
  // "New project": the close question, then the new-project dialog; OK creates the dialog's
  // project, "Create empty project" an empty one (also without dialogs).
  void NewProjectFromDialog();
  void CloseCurrentProject();
  void VacuumProject();
  void Exit();
  void ConnectToServer();
  void DisconnectFromServer();
  // The server connection dialog's connection (ConnectTcp of the data connection).
  void ConnectTcp(const QString& aHost, quint16 aPort, const QByteArray& aTrustedCertificatesPem = {});
  // Message 0x8037's effect on the actions: connected shows Disconnect and hides Connect, New,
  // Open and Save as; disconnected the reverse.
  void ApplyServerConnectionState(bool isConnected);
  // The colour dialog over the custom colours of the settings, which it stores back.
  std::optional<quint32> ChooseColor(quint32 anInitial);

  // The window and the dialogs (not owned; null in command runs).
  void SetMainWindow(IVlxMainWindowOps* aWindow);
  void SetDialogs(IVlxGeneralDialogs* aDialogs) { FDialogs = aDialogs; }
  // The window's project trees for the project commands (not owned; null in command runs).
  void SetProjectTrees(IVlxProjectTrees* aTrees);
  IVlxProjectTrees* ProjectTrees() const;
  // The project commands (app/commands/project_commands.h), whose actions are in Actions().
  TVlxProjectCommands& Commands() const { return *FCommands; }
  // The general module's actions: actnNewProject, actnOpen, actnSave, actnSaveAs, actnClose,
  // actnVacuumProject, actnExit, actnServerConnect, actnServerDisconnect, actnImport,
  // actnManageDictionaries.
  TVlxActionList& Actions() { return FActions; }
  // Actions' handlers outside a window: the exit of a command run (none by default).
  std::function<void()> ExitApplication;

  // The project's style templates: loaded after a project opened, stored before it is saved,
  // reset to the defaults before a new one is made; before any project, the defaults, made when
  // they are first asked for after the start-up loader finished (a command run may never ask).
  model::TZVStyle* ZVStyleTemplates() const;
  // The Office text converters of the program (HTML converters excluded, extensions in filters).
  formats::TZVOfficeConverter& ZVOfficeConverter() const;

  // The insert-hyperlink action's mode: the editor's standard hyperlink dialog (true) or the
  // program's own (false, the default). The content editor switches it while it is open.
  bool HyperlinkUseStandardAction() const { return FHyperlinkUseStandardAction; }
  void SetHyperlinkUseStandardAction(bool aValue) { FHyperlinkUseStandardAction = aValue; }

  // Enables exactly the listed spelling dictionaries (decimal locale ids) after a project opened;
  // the start-up loader sets it when the dictionaries exist.
  std::function<void(const QStringList&)> EnableProjectDictionaries;

 private:
  void ShowSaveFailure(const std::exception& aError);
  void CreateActions();
  bool IsProjectOpen() const;
  TVlxFileDialogRequest ProjectFileDialog();

  data::TVlxDataSession& FSession;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::unique_ptr<model::TZVStyle> FZVStyleTemplates;
  mutable bool FStyleTemplatesToReset = false;  // the start-up defaults are still to be made
  std::vector<std::unique_ptr<services::TVlxEventSubscription>> FSubscriptions;
  QString FLastOpenRefusal;
  QString FNextOpenFolder;
  IVlxMainWindowOps* FMainWindow = nullptr;
  IVlxGeneralDialogs* FDialogs = nullptr;
  bool FFirstOpenSaveInSession = true;
  bool FHyperlinkUseStandardAction = false;
  std::unique_ptr<TVlxProjectCommands> FCommands;
  // The generation window's controller, made at its first showing and kept.
  std::unique_ptr<TVlxGenerationController> FGeneration;
  TVlxGenerationController& Generation();
  TVlxActionList FActions;
};

}  // namespace vlx::app
