/*
 * Carries one project through its life on a shared data session: opening, creating, saving,
 * copying, vacuuming and closing it, with open and save failures turned into notifications. The
 * actions made in the constructor lead into these methods, which work through the session's
 * projects object; project events then bring style templates, dictionaries and library caches into
 * line. Commands that replace the current project go through CanCloseCurrentProject first and tell
 * the next step so, which keeps the question from being asked twice. Window and dialogs may be
 * null and are tested before use. Local guard objects finish channel changes and window messages
 * even when a step throws.
 */
#include "app/project_controller.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "app/actions/action_images.h"
#include "app/actions/project_command_actions.h"
#include "app/commands/project_commands.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/new_project_editor.h"
#include "app/dialogs/options_editor.h"
#include "app/dialogs/server_connection.h"
#include "app/import/dictionary_installer.h"
#include "app/import/import_editor.h"
#include "app/import/spell_options.h"
#include "app/generation/generation_window.h"
#include "app/options/new_topic_defaults.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/styles/func_styles.h"
#include "data/topics/func_topics.h"
#include "document/formats/converters/officeconverter.h"
#include "document/model/zvstyle.h"
#include "import/import_session.h"
#include "generation/generation_session.h"
#include "platform/remoting/tcp.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/messages.h"
#include "services/options/settings.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_types.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::app {

using services::TMsgDlgType;
using namespace vlx::libvlx5;

namespace {
// Spells the flags of a failed open as words, because the log line is built with %s places only.
QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

constexpr quint32 msgOpenWithMigration = 0x8036;
constexpr quint32 msgServerConnectionChanged = 0x8037;
// One test per end of the range is enough while the first number is the smaller: 0x8036 is held
// above the lower bound and 0x8037 below the upper one, so both lie inside.
static_assert(msgOpenWithMigration >= services::VlxFirstMessage && msgServerConnectionChanged <= services::VlxLastMessage);


}  // namespace

// The order of the body matters: the services are fetched before CreateActions, which may already
// log through them, and FCommands exists by then because its actions join the same list. The
// handlers subscribed here capture this. FSubscriptions is declared after the style templates and
// the services, so its subscription objects are destroyed before what the handlers use.
TVlxProjectController::TVlxProjectController(data::TVlxDataSession& aSession)
    : FSession(aSession),
      FZVStyleTemplates(std::make_unique<model::TZVStyle>()),
      FCommands(std::make_unique<TVlxProjectCommands>(aSession)) {
  FSvcDebugLogging = data::FindService<services::IVlxCliServiceDebugLogging>();
  // The three services fetched with TryService may be null, so their uses here are guarded;
  // without events no subscription is made at all.
  FSvcEvents = data::TryService<services::IVlxCliServiceEvents>();
  FSvcUserNotification = data::TryService<services::IVlxCliServiceUserNotification>();
  FOptionsSettings = data::TryService<services::IVlxCliOptionsSettings>();
  CreateActions();
  // "Add topic" gives every new topic the project's defaults, with or without a selected node.
  FCommands->ApplyNewTopicDefaults = [this](const QString& aTopicId) {
    // This calls the free function of new_topic_defaults.h, not the callback of the same name
    // being assigned. The project scope is read when a topic is added, so it belongs to the
    // project open at that moment.
    ApplyNewTopicDefaults(FSession.ProjectScope(), aTopicId);
  };
  if (FSvcEvents) {
    // After a project opened or was made: every library cache entry and the status list refresh.
    auto refresh = [this] {
      FSvcEvents->OnLibraryItemCacheInvalidationNeeded().Invoke(QStringList());
      FSvcEvents->OnStatusListChanged().Invoke();
    };
    auto subscribe = [this](services::TVlxEventSubscription aSubscription) {
      FSubscriptions.push_back(std::make_unique<services::TVlxEventSubscription>(std::move(aSubscription)));
    };
    // refresh is captured by value because it is a local of the constructor, while the handler
    // runs long after the constructor has returned.
    subscribe(FSvcEvents->OnAfterProjectOpen().Subscribe([this, refresh] {
      refresh();
      // Drops a start-up reset that is still pending. Left set, the flag would make the next
      // ZVStyleTemplates call put the defaults over the styles just loaded from the project.
      FStyleTemplatesToReset = false;
      if (FSession.VlxStyles) FSession.VlxStyles->_LoadFromProject(FZVStyleTemplates.get());
      // Exactly the project's spelling dictionaries.
      if (EnableProjectDictionaries && FSession.VlxProjectsMeta && FSession.VlxProjects) {
        // The list is handed on as it was read, even when it is empty, so dictionaries enabled for
        // an earlier project do not carry over to this one.
        const QStringList ids = FSession.VlxProjectsMeta->GetItemMetaListValue(
            FSession.VlxProjects->GetProjectId(), QStringLiteral("ActiveDictionaryList"), nullptr);
        EnableProjectDictionaries(ids);
      }
    }));
    subscribe(FSvcEvents->OnBeforeProjectSave().Subscribe([this] {
      // Goes through ZVStyleTemplates() and not the raw pointer, so defaults still pending from
      // start-up are made before they are written to the project.
      if (FSession.VlxStyles) FSession.VlxStyles->_SaveToProject(ZVStyleTemplates());
    }));
    subscribe(FSvcEvents->OnBeforeProjectNew().Subscribe([this] {
      // The reset is done here at once, so the pending one is cancelled; otherwise the first later
      // request would reset the templates a second time.
      FStyleTemplatesToReset = false;
      if (FSession.VlxStyles) FSession.VlxStyles->_ResetStyleTemplates(FZVStyleTemplates.get(), true);
    }));
    // A new project needs no style loading here, since the handler before it has already reset the
    // templates; only the caches and the status list are refreshed.
    FSubscriptions.push_back(
        std::make_unique<services::TVlxEventSubscription>(FSvcEvents->OnAfterProjectNew().Subscribe(refresh)));
    subscribe(FSvcEvents->OnActiveDictionariesChange().Subscribe([this] { UpdateActiveDictionaryList(); }));
  }
}

// Defined here because the header only forward-declares the types held by the unique pointers, and
// deleting them needs the complete types.
TVlxProjectController::~TVlxProjectController() = default;

// The commands keep their own pointer to the window, so both must change together; a null window
// is passed on too.
void TVlxProjectController::SetMainWindow(IVlxMainWindowOps* aWindow) {
  FMainWindow = aWindow;
  FCommands->SetMainWindow(aWindow);
}

void TVlxProjectController::SetProjectTrees(IVlxProjectTrees* aTrees) { FCommands->SetTrees(aTrees); }

IVlxProjectTrees* TVlxProjectController::ProjectTrees() const { return FCommands->Trees(); }

formats::TZVOfficeConverter& TVlxProjectController::ZVOfficeConverter() const { return formats::ProgramOfficeConverter(); }

// Only marks the work as due. The defaults are made by the first ZVStyleTemplates call, unless
// opening or creating a project clears the mark first.
void TVlxProjectController::_DoFinishLoading() { FStyleTemplatesToReset = true; }

// Const for its callers although it may fill the templates: the flag is mutable and the templates
// sit behind a pointer. The pointer returned stays owned by the controller.
model::TZVStyle* TVlxProjectController::ZVStyleTemplates() const {
  if (FStyleTemplatesToReset) {
    // Cleared before the work, so a reset that throws is logged and passed on once and is not
    // tried again by the next call.
    FStyleTemplatesToReset = false;
    try {
      if (FSession.VlxStyles) FSession.VlxStyles->_ResetStyleTemplates(FZVStyleTemplates.get(), false);
    } catch (...) {
      if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxProjectController._DoFinishLoading"));
      throw;
    }
  }
  return FZVStyleTemplates.get();
}

// Returns true at once without a projects object or without changes. Otherwise Cancel gives false,
// Yes gives the result of the save, and every other answer, including the -1 used when there is no
// notification service, lets the project go unsaved.
bool TVlxProjectController::CanCloseCurrentProject() {
  if (!FSession.VlxProjects || !FSession.VlxProjects->GetProjectModified()) return true;
  const int answer = FSvcUserNotification
                         ? FSvcUserNotification->NotifyUser(
                               QStringLiteral("The current project has been modified. Do you want to save it first ?"),
                               TMsgDlgType::mtInformation, services::mbYes | services::mbNo | services::mbCancel, -1)
                         : -1;
  if (answer == mrCancel) return false;
  // A save that failed or was cancelled keeps the project: closing it now would lose the edits.
  if (answer == mrYes) return SaveCurrentProject();
  return true;
}

// A refusal reaches this method in two ways: an empty result from the projects object, or an
// exception whose type selects the text. Both go through notify and end in false. isAlreadyClosed
// skips the close question for callers that have already asked it.
bool TVlxProjectController::OpenProject(const QString& aFileName, bool isAlreadyClosed, bool doApplyMigrations) {
  // Cleared before the close question, so stopping there leaves no reason behind from an earlier
  // open.
  FLastOpenRefusal.clear();
  if (!isAlreadyClosed && !CanCloseCurrentProject()) return false;
  const QString outer = QStringLiteral("Vellarix hasn't been able to open \"%s\". Error message: %s");
  // The text is recorded before the service is tried, so LastOpenRefusal is filled even when
  // nothing can be shown; the answer is then -1, which matches no button.
  auto notify = [this](const QString& aText, TMsgDlgType aType, services::TMsgDlgButtons aButtons, int aHelpCtx) {
    FLastOpenRefusal = aText;
    return FSvcUserNotification ? FSvcUserNotification->NotifyUser(aText, aType, aButtons, aHelpCtx) : -1;
  };
  try {
    // Thrown inside the try on purpose of the flow: it is logged and shown by the last branch
    // below like any other failure.
    if (!FSession.VlxProjects) throw rtl::Exception(QStringLiteral("The projects object does not exist"));
    if (!FSession.VlxProjects->OpenProject(aFileName, doApplyMigrations).isEmpty()) {
      if (FMainWindow && FMainWindow->IsShown()) FMainWindow->FocusFirstTopic(false);
      return true;
    }
    notify(rtl::Format(QStringLiteral(
                           "Vellarix hasn't been able to open \"%s\". This may be due to a non-existant or corrupted "
                           "file, an invalid file or a file produced by a newer version of Vellarix."),
                       {aFileName}),
           TMsgDlgType::mtError, services::mbOK, -1);
    return false;
  } catch (const std::exception& e) {
    // Logged before the type is examined, so expected refusals such as a locked file are in the
    // log too, with the three arguments of the call.
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(e,
                                     rtl::Format(QStringLiteral("TVlxProjectController.OpenProject(\"%s\", %s, %s)"),
                                                 {aFileName, BoolText(isAlreadyClosed), BoolText(doApplyMigrations)}));
    const QString message = rtl::ExceptionMessage(e);
    if (dynamic_cast<const EVlxProjectNeedsMigrationException*>(&e)) {
      // Only a window can reopen the file with migrations; elsewhere the answer changes nothing.
      const int answer = notify(
          rtl::Format(QStringLiteral("%s %s"),
                      {QStringLiteral("This project can't be opened because it needs a migration first."),
                       QStringLiteral(
                           "Migrate this project to the newer Vellarix file format ? This action can't be undone.")}),
          TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo, -1);
      // notify has just recorded the whole question. This replaces it with the reason alone, so a
      // caller reading LastOpenRefusal does not get a question nobody can answer there.
      FLastOpenRefusal = QStringLiteral("This project can't be opened because it needs a migration first.");
      // Even after Yes this call returns false: the reopening is posted and runs later through
      // OpenProjectWithMigrations, once this call and its exception handler have been left.
      if (answer == mrYes && FMainWindow) FMainWindow->PostOpenWithMigration(aFileName);
    } else if (dynamic_cast<const EVlxProjectIsTooNewException*>(&e)) {
      notify(rtl::Format(outer,
                         {aFileName,
                          QStringLiteral("This project can't be opened as it has been edited with a newer version "
                                         "of Vellarix. Please use a newer version of Vellarix to open this project.")}),
             TMsgDlgType::mtError, services::mbOK, -1);
    } else if (const auto* old = dynamic_cast<const EVlxProjectIsTooOldException*>(&e)) {
      // The inner text is formatted first and then becomes the second %s of the outer one. With
      // VersionToUseToMigrate() returning 4, the user is told to use version 4.9. The Help button
      // opens with context 159.
      notify(
          rtl::Format(outer, {aFileName,
                              rtl::Format(QStringLiteral("This project is too old to be opened with this version of "
                                                         "Vellarix. Please open it and save it using Vellarix version "
                                                         "%d.9 to convert it first."),
                                          {old->VersionToUseToMigrate()})}),
          TMsgDlgType::mtError, services::mbOK | services::mbHelp, 159);
    } else if (dynamic_cast<const EVlxProjectIsLockedException*>(&e)) {
      notify(rtl::Format(outer, {aFileName, SProjectIsLocked()}), TMsgDlgType::mtError,
             services::mbOK | services::mbHelp, 158);
    } else if (dynamic_cast<const EVlxProjectFileDoesntExistException*>(&e) && QFileInfo(aFileName).isDir()) {
      // A folder is reported as a file that does not exist, although the user can see it on disk,
      // hence the separate text. A path that is no folder falls to the last branch with the
      // exception's own message.
      notify(rtl::Format(outer, {aFileName, QStringLiteral("This is a folder, not a Vellarix project file.")}),
             TMsgDlgType::mtError, services::mbOK, -1);
    } else {
      notify(rtl::Format(outer, {aFileName, message}), TMsgDlgType::mtError, services::mbOK, -1);
    }
    return false;
  }
}

// Shared by both save methods, which return false after it. A locked project gets the same text
// and help context, 158, as when opening; without the service the failure stays silent.
void TVlxProjectController::ShowSaveFailure(const std::exception& aError) {
  if (!FSvcUserNotification) return;
  const QString outer = QStringLiteral("Vellarix hasn't been able to save the project. Error message: %s");
  if (dynamic_cast<const EVlxProjectIsLockedException*>(&aError))
    FSvcUserNotification->NotifyUser(rtl::Format(outer, {SProjectIsLocked()}), TMsgDlgType::mtError,
                                     services::mbOK | services::mbHelp, 158);
  else
    FSvcUserNotification->NotifyUser(rtl::Format(outer, {rtl::ExceptionMessage(aError)}), TMsgDlgType::mtError,
                                     services::mbOK, -1);
}

bool TVlxProjectController::SaveCurrentProject() {
  if (!FSession.VlxProjects || !FSession.modDataConnection) return false;
  // Held until the method returns, so it also spans the whole of SaveCurrentProjectAs, which takes
  // a second one of its own.
  data::TVlxDataControlsUpdate update(FSession.modDataConnection);
  // A project never saved has no file chosen by the user yet, so the save dialog decides. Without
  // dialogs that path answers false and nothing is written.
  if (FSession.VlxProjects->GetProjectNeverSaved()) return SaveCurrentProjectAs();
  try {
    // The shown page's pending content goes with the project.
    if (FMainWindow) FMainWindow->SaveCurrentFrameToDB();
    FSession.VlxProjects->SaveProject();
    return true;
  } catch (const std::exception& e) {
    ShowSaveFailure(e);
    return false;
  }
}

bool TVlxProjectController::IsProjectOpen() const {
  return FSession.VlxProjects && FSession.VlxProjects->GetProjectIsOpen();
}

// Serves both the open and the save dialog. The parts are joined to title|pattern|title|pattern,
// and index 1 selects the first pair, the *.vlx files.
TVlxFileDialogRequest TVlxProjectController::ProjectFileDialog() {
  TVlxFileDialogRequest request;
  request.DefaultExt = QStringLiteral("vlx");
  request.Filter = QStringList{QStringLiteral("Vellarix project  (*.vlx)|*.vlx"), QStringLiteral("All Files  (*.*)|*.*")}.join(u'|');
  request.FilterIndex = 1;
  // The projects folder the first time in the run, then the folder last opened or saved in.
  if (FOptionsSettings)
    request.InitialDir = FFirstOpenSaveInSession ? FOptionsSettings->GetProjectsUserPath()
                                                 : FOptionsSettings->GetLastProjectOpenSavePath();
  // Open and save share this flag, and asking for the request is enough to clear it: even after a
  // cancelled first dialog, the next one starts in the last used folder.
  FFirstOpenSaveInSession = false;
  // A folder set by OpenProjectFrom wins over the settings, for one request: the exchange empties
  // it while reading it.
  if (!FNextOpenFolder.isEmpty()) request.InitialDir = std::exchange(FNextOpenFolder, QString());
  return request;
}

// The question is asked before the dialog, so the user does not choose a file in vain. The true
// passed on keeps the other overload from asking again, and the false means that a file needing
// migration is refused first and offered for it.
bool TVlxProjectController::OpenProject() {
  if (!FDialogs || !CanCloseCurrentProject()) return false;
  const QString fileName = FDialogs->ChooseOpenFile(ProjectFileDialog());
  return !fileName.isEmpty() && OpenProject(fileName, true, false);
}

bool TVlxProjectController::OpenProjectFrom(const QString& aFolder) {
  FNextOpenFolder = aFolder;
  const bool opened = OpenProject();
  // Needed when OpenProject stops before it builds a dialog request, for example on Cancel at the
  // close question. Otherwise the folder would stay and turn up in the next dialog, even a save
  // dialog.
  FNextOpenFolder.clear();
  return opened;
}

bool TVlxProjectController::OpenProjectWithMigrations(const QString& aFileName) {
  return OpenProject(aFileName, true, true);
}

bool TVlxProjectController::SaveCurrentProjectAs() {
  if (!FDialogs || !FSession.VlxProjects) return false;
  const QString fileName = FDialogs->ChooseSaveFile(ProjectFileDialog());
  if (fileName.isEmpty()) return false;
  auto notify = [this](const QString& aText, TMsgDlgType aType, services::TMsgDlgButtons aButtons) {
    return FSvcUserNotification ? FSvcUserNotification->NotifyUser(aText, aType, aButtons, -1) : -1;
  };
  const QString current = FSession.VlxProjects->GetProjectName();
  // Both names are made absolute and compared without regard to case, so with C:/Docs/a.vlx open,
  // choosing c:/docs/A.VLX is refused here. A project without a name skips the test.
  if (!current.isEmpty() &&
      QFileInfo(fileName).absoluteFilePath().compare(QFileInfo(current).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
    notify(QStringLiteral("It is not possible to save as the same opened file. Please specify another file name to "
                          "save to."),
           TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  // Without a notification service the answer is -1, not mrYes, so an existing file is never
  // overwritten unasked.
  if (QFileInfo::exists(fileName) &&
      notify(QStringLiteral("The file you are trying to save to already exists. Do you want to overwrite this file ? "
                            "All information contained in it will be lost."),
             TMsgDlgType::mtConfirmation, services::mbYes | services::mbCancel) != mrYes)
    return false;
  // Taken after the dialog and both messages, so the data controls are held only for the work
  // itself.
  data::TVlxDataControlsUpdate update(FSession.modDataConnection);
  try {
    // The page's pending edits must reach the project before the copy is made, or the new file
    // would lack them.
    if (FMainWindow) FMainWindow->SaveCurrentFrameToDB();
    // The server refuses a copy onto the open file by identity (a link, another spelling of the
    // path); the refusal is shown and the project stays open as it was.
    if (!FSession.VlxProjects->CopyProject(fileName, true)) return false;
    FSession.VlxProjects->SaveProject();
    return true;
  } catch (const std::exception& e) {
    ShowSaveFailure(e);
    return false;
  }
}

// Does not ask about the current project; NewProjectFromDialog does that beforehand. An empty id
// from the projects object means nothing was made, and the steps below are skipped.
bool TVlxProjectController::NewProject(const QString& aProjectTitle, int aProjectLanguageId,
                                       const QStringList& anInitialTopics, const QString& aProjectFileName,
                                       bool doMarkAsSaved) {
  if (!FSession.VlxProjects || FSession.VlxProjects->NewProject(aProjectFileName).isEmpty()) return false;
  {
    data::TVlxDataControlsUpdate update(FSession.modDataConnection);
    // Clears the marks last, after title, language and topics have been written, and on an
    // exception as well. Being declared after update, it is destroyed before it, so the marks
    // change while the data controls are still held.
    struct TFinish {
      TVlxProjectController& Controller;
      bool MarkAsSaved;
      ~TFinish() {
        if (MarkAsSaved) {
          Controller.FSession.VlxProjects->SetProjectNeverSaved(false);
          Controller.FSession.VlxProjects->SetProjectModified(false);
        }
      }
    } finish{*this, doMarkAsSaved};
    if (!aProjectTitle.isEmpty()) FSession.VlxProjects->SetProjectTitle(aProjectTitle);
    // A negative id takes 1033 and leaves the dictionaries alone. An id such as 1031 is stored as
    // the language and also passed on as the list "1031", which makes its dictionary the sole
    // active one.
    if (aProjectLanguageId < 0) {
      FSession.VlxProjects->SetProjectLanguage(1033);
    } else {
      FSession.VlxProjects->SetProjectLanguage(aProjectLanguageId);
      if (EnableProjectDictionaries) EnableProjectDictionaries({QString::number(aProjectLanguageId)});
    }
    // Receives the ids of the topics created. It stays empty when there are no initial topics, and
    // the project then keeps the default topic it was made with.
    QStringList ids;
    if (!anInitialTopics.isEmpty() && FSession.VlxTopics)
      FSession.VlxTopics->CreateMultipleTopics(anInitialTopics, QString(), &ids);
    // The first topic of the contents, when it is not the root.
    if (!ids.isEmpty()) FSession.VlxProjects->SetProjectDefaultTopic(ids.front());
  }
  // Done after the block, when the update has ended. The whole tree is expanded here, unlike after
  // opening a file.
  if (FMainWindow) FMainWindow->FocusFirstTopic(true);
  return true;
}

void TVlxProjectController::CloseCurrentProject() {
  if (!CanCloseCurrentProject()) return;
  // Must be read before closing: the guard below switches back to the in-process channel, after
  // which it could no longer be told whether a server had been in use.
  const bool wasOnTcp = FSession.modDataConnection && FSession.modDataConnection->ServicesOnTcp();
  struct TBackToInProcess {
    TVlxProjectController& Controller;
    bool WasOnTcp;
    // Runs after CloseProject even if that throws, so a failed close does not leave the services
    // on the server channel.
    ~TBackToInProcess() {
      if (!Controller.FSession.modDataConnection) return;
      Controller.FSession.modDataConnection->UseInProcessChannel();
      // The window's server buttons follow the channel.
      if (WasOnTcp) services::PostMessageToAllForms(msgServerConnectionChanged, 0, 0);
    }
  } back{*this, wasOnTcp};
  if (FSession.VlxProjects) FSession.VlxProjects->CloseProject();
}

void TVlxProjectController::VacuumProject() {
  // Without the service nobody can confirm, so the file is not rebuilt at all.
  if (!FSvcUserNotification || !FSession.VlxProjects) return;
  if (FSvcUserNotification->NotifyUser(
          QStringLiteral("This will rebuild and repack the currently opened project to minimize its file size. This "
                         "can take some time based on the project size. Do you want to continue?"),
          TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo, -1) != mrYes)
    return;
  // A failure goes to the caller's handler of failures, with no success message.
  if (!FSession.VlxProjects->VacuumProject()) return;
  FSvcUserNotification->NotifyUser(QStringLiteral("The project has been successfully vacuumed."),
                                   TMsgDlgType::mtInformation, services::mbOK, -1);
}

void TVlxProjectController::Exit() {
  // The window asks about unsaved changes itself, so no question is put here. Without a window the
  // run's own exit callback is used, if one is set.
  if (FMainWindow) FMainWindow->CloseWindow();
  else if (ExitApplication) ExitApplication();
}

void TVlxProjectController::ConnectToServer() {
  if (!FDialogs || !CanCloseCurrentProject()) return;
  // The old project is closed before the dialog appears, because the dialog connects and then
  // opens or creates another one. Cancelling the dialog does not bring the old project back.
  if (FSession.VlxProjects) FSession.VlxProjects->CloseProject();
  struct TTellWindows {
    TVlxProjectController& Controller;
    ~TTellWindows() {
      // The state is read on leaving, not when connecting. The guard is declared before connection
      // and so is destroyed after it; the message then carries 1 if the services ended up on TCP
      // and 0 after a cancel.
      const bool connected = Controller.FSession.modDataConnection && Controller.FSession.modDataConnection->ServicesOnTcp();
      services::PostMessageToAllForms(msgServerConnectionChanged, connected ? 1 : 0, 0);
    }
  } tell{*this};
  TVlxServerConnection connection(*this, FSession);
  FDialogs->ShowServerConnection(connection);
}

void TVlxProjectController::NewProjectFromDialog() {
  if (!CanCloseCurrentProject()) return;
  TVlxNewProjectEditor editor(&FSession);
  // Choosing a language takes effect on the dictionaries while the dialog is still open, before
  // any project is made.
  editor.OnLanguageChanged = [this](int aLocaleId) {
    if (EnableProjectDictionaries) EnableProjectDictionaries({QString::number(aLocaleId)});
  };
  // Without dialogs the result is mrIgnore, so the command goes on to make an empty project. After
  // mrCancel neither branch below applies and nothing is made.
  const int result = FDialogs ? FDialogs->ShowNewProject(editor) : mrIgnore;
  if (result == mrOk)
    NewProject(editor.Title, editor.LocaleId(), editor.TocLines(), QString(), false);
  else if (result == mrIgnore)
    // An empty project: no title, the default language.
    NewProject(QString(), -1, QStringList(), QString(), false);
}

void TVlxProjectController::ConnectTcp(const QString& aHost, quint16 aPort, const QByteArray& aTrustedCertificatesPem) {
  // Changes the channel only. The windows hear of it from ConnectToServer, once its dialog has
  // closed.
  if (FSession.modDataConnection) FSession.modDataConnection->ConnectTcp(aHost, aPort, aTrustedCertificatesPem);
}

// Saves an open project without asking. It calls SaveProject directly because SaveCurrentProject
// would turn a failure into false, and the exception is what stops the channel change here.
void TVlxProjectController::DisconnectFromServer() {
  // A failed save ends the command before the channels change.
  if (FSession.VlxProjects && IsProjectOpen()) FSession.VlxProjects->SaveProject();
  if (FSession.modDataConnection) FSession.modDataConnection->UseInProcessChannel();
  services::PostMessageToAllForms(msgServerConnectionChanged, 0, 0);
}

// Needs the five actions named here to be registered already, since the results of Find are used
// without a test; CreateActions therefore calls it after adding them.
void TVlxProjectController::ApplyServerConnectionState(bool isConnected) {
  FActions.Find(QStringLiteral("actnServerDisconnect"))->SetVisible(isConnected);
  for (const char* name : {"actnServerConnect", "actnNewProject", "actnOpen", "actnSaveAs"})
    FActions.Find(QString::fromLatin1(name))->SetVisible(!isConnected);
}

std::optional<quint32> TVlxProjectController::ChooseColor(quint32 anInitial) {
  if (!FDialogs) return std::nullopt;
  QStringList custom;
  // The settings keep one colour per line; empty lines are dropped, so an empty setting gives an
  // empty list and not one blank colour.
  if (FOptionsSettings) custom = FOptionsSettings->GetCustomColors().split(u'\n', Qt::SkipEmptyParts);
  const std::optional<quint32> chosen = FDialogs->ChooseColor(anInitial, custom);
  // Whenever the dialog closes, its custom colours are kept for the next run.
  if (FOptionsSettings) FOptionsSettings->SetCustomColors(custom.join(u'\n'));
  return chosen;
}

// Reaches the dictionaries by a cast, since only an import session has them. With another kind of
// session, or before the action exists, it returns and the caption stays as it was.
void TVlxProjectController::UpdateActiveDictionaryList() {
  TVlxAction* action = FActions.Find(QStringLiteral("actnSpellLanguage"));
  auto* import = dynamic_cast<import::TVlxImportSession*>(&FSession);
  import::TVlxDictionaries* dictionaries = import ? import->VlxDictionaries : nullptr;
  if (!action || !dictionaries) return;
  try {
    action->SetCaption(SpellLanguageCaption(*dictionaries));
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TmodGeneral.UpdateActiveDictionaryList"));
    throw;
  }
}

// Controller and window are made separately: a controller created while there were no dialogs gets
// its window at a later call. Attaching may also do nothing, so callers test View before showing
// it.
TVlxGenerationController& TVlxProjectController::Generation() {
  if (!FGeneration)
    FGeneration = std::make_unique<TVlxGenerationController>(FSession, generation::GenerationPartOf(FSession).VlxTemplates);
  if (FDialogs && !FGeneration->View) FDialogs->AttachGenerationWindow(*FGeneration);
  return *FGeneration;
}

// Fills the action list once, from the constructor. Rules and handlers capture this and read the
// session, the dialogs and the window when they run, so those may be set after construction.
void TVlxProjectController::CreateActions() {
  auto tcpActive = [this] { return FSession.modDataConnection && FSession.modDataConnection->ChannelTCP().Active(); };
  auto add = [this](const char* aName, const char* aCaption, std::uint16_t aShortCut, std::function<bool()> aRule,
                    std::function<void()> aHandler) {
    TVlxAction& action = FActions.Add(QString::fromLatin1(aName), QString::fromLatin1(aCaption));
    // 0 stands for no shortcut; the key is then left untouched.
    if (aShortCut) action.SetShortCut(aShortCut);
    action.SetImageIndex(ActionImageIndex(action.Name()));
    action.SetRule(std::move(aRule));
    action.SetHandler(std::move(aHandler));
  };
  const auto always = [] { return true; };
  const auto open = [this] { return IsProjectOpen(); };
  add("actnNewProject", "New project", services::scCtrl | 'N', always, [this] { NewProjectFromDialog(); });
  add("actnOpen", "Open project", services::scCtrl | 'O', always, [this] { OpenProject(); });
  // The open test comes first because it also covers a null projects object, which the second call
  // would dereference.
  add("actnSave", "Save", services::scCtrl | 'S',
      [this] { return IsProjectOpen() && FSession.VlxProjects->GetProjectModified(); }, [this] { SaveCurrentProject(); });
  add("actnSaveAs", "Save as", 0, open, [this] { SaveCurrentProjectAs(); });
  add("actnClose", "Close", 0, open, [this] { CloseCurrentProject(); });
  add("actnVacuumProject", "Vacuum Project", 0, open, [this] { VacuumProject(); });
  add("actnExit", "Exit", 0, always, [this] { Exit(); });
  add("actnServerConnect", "Connect to Server", 0, [tcpActive] { return !tcpActive(); },
      [this] { ConnectToServer(); });
  add("actnServerDisconnect", "Disconnect", 0, tcpActive, [this] { DisconnectFromServer(); });
  // Starts in the disconnected state: Disconnect is hidden, the other four are shown. It has to
  // follow the entries above, which it looks up by name.
  ApplyServerConnectionState(false);
  RegisterProjectCommandActions(FActions, *FCommands);
  add("actnLaunchWebServer", "Launch web server", 0, always, [this] {
    if (FDialogs) FDialogs->ShowWebServer();
  });
  add("actnAnalyze", "Analyze project", 0, open, [this] {
    if (FDialogs) FDialogs->ShowAnalyzer();
  });
  add("actnGenerate", "Generate help", 0, open, [this] {
    TVlxGenerationController& generation = Generation();
    // Set at each use because the controller is kept between showings and may still carry the mode
    // of an earlier one.
    generation.SetLogMode(false);
    if (generation.View) generation.View->ShowModal();
  });
  struct TQuick {
    const char* Action;
    const char* Caption;
    const char* Kind;
  };
  // Each row becomes one action whose handler holds its own copy of the kind; the Word row, for
  // instance, calls QuickGenerate with "word".
  static const TQuick quick[] = {{"actnGenerateChmDoc", "Chm Documentation", "chm"},
                                 {"actnGenerateHtmlDoc", "HTML Documentation", "html"},
                                 {"actnGenerateWordDoc", "Word Documentation", "word"},
                                 {"actnGeneratePdfDoc", "Pdf Documentation", "pdf"},
                                 {"actnGenerateEpubDoc", "EPub EBook", "epub"},
                                 {"actnGenerateMobiDoc", "Mobipocket/Kindle EBook", "mobi"},
                                 {"actnGenerateQtHelp", "Qt Help", "qthelp"}};
  for (const TQuick& q : quick)
    add(q.Action, q.Caption, 0, open, [this, kind = QString::fromLatin1(q.Kind)] {
      // Works without a window too: View is not needed here, unlike for the dialog above. The data
      // controls are held until the run has returned.
      TVlxGenerationController& generation = Generation();
      data::TVlxDataControlsUpdate update(FSession.modDataConnection);
      generation.QuickGenerate(kind, QString());
    });
  add("actnTextSyntaxHighlightCustomize", "Customize syntax highlighters...", 0, open, [this] {
    if (FDialogs) FDialogs->ShowHighlighterStyles();
  });
  add("actnImport", "Import", 0, always, [this] {
    if (!FDialogs) return;
    // The editor lives on the stack, which is enough because the import window is modal and has
    // closed when ShowImport returns.
    TVlxImportEditor editor(FSession);
    FDialogs->ShowImport(editor);
  });
  add("actnManageDictionaries", "Install more dictionaries...", 0, always, [this] {
    if (!FDialogs) return;
    TVlxDictionaryInstaller installer(FSession);
    FDialogs->ShowInstallDictionaries(installer);
  });
  add("actnSpellOptions", "Spelling options", 0, always, [this] {
    if (!FDialogs) return;
    TVlxSpellOptions options(FSession);
    // Everything but mrOk undoes the choices, including the 2 returned by the default
    // implementation when there is no window.
    if (FDialogs->ShowSpellOptions(options) == mrOk) options.Apply();
    else options.Cancel();
  });
  // No effect of its own: its caption names the active dictionaries.
  add("actnSpellLanguage", "No dictionaries enabled", 0, always, {});
  // Called right after its action is added, so the caption matches the dictionaries from the start
  // and not only after the first change event.
  UpdateActiveDictionaryList();
  add("actnOptions", "Options", 0, always, [this] {
    if (!FDialogs) return;
    TVlxOptionsEditor editor;
    editor.IsProjectOpen = [this] { return IsProjectOpen(); };
    FDialogs->ShowOptions(editor);
    // Read after the dialog has closed, so the exit starts from the main window and not from
    // inside the modal dialog.
    if (editor.EndRequested()) Exit();
  });
}
}  // namespace vlx::app
