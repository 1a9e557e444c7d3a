// The general module on the project controller: the close question, the refusals of an open row
// by row with the migration reopened once, save as (onto the open file, through a link, over an
// existing file), the actions' rules and the server-connection message. The window and the
// dialogs are scripted; the user's answers come from the recording notification.
#include "app/project_controller.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <functional>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/new_project_editor.h"
#include "app/dialogs/options_editor.h"
#include "app/dialogs/server_connection.h"
#include "app/menus/run_time_menus.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "import/importers/help_toc.h"
#include "services/messages.h"
#include "shared/stringres/vlx_stringres.h"
#include "tests/server/server_test_support.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"
#include "tests/support/tcp_host/tcp_host.h"

namespace {

using vlx::app::TVlxFileDialogRequest;
using vlx::app::TVlxProjectController;
using vlx::test::TRecordingNotification;

// Built before the first test runs and destroyed after the last, so it is in place for every
// session and controller the fixtures make.
vlx::test::TIsolatedHome IsolatedHome;

// Answers a scripted user can give. mrNone stands for a message that got no answer: the fixture
// returns it when its queue of answers has run out, and the close question then lets the project
// close just as mrNo does.
constexpr int mrNone = -1, mrCancel = 2, mrYes = 6, mrNo = 7;

// Stands in for the main window by counting or storing what the controller asks of it. Nothing is
// carried out, so a test that needs the effect of a call, such as the posted reopening, has to
// bring it about itself.
class TScriptedWindow : public vlx::app::IVlxMainWindowOps {
 public:
  bool IsShown() const override { return true; }
  void FocusFirstTopic(bool doExpandAll) override { Focused.append(doExpandAll); }
  void SaveCurrentFrameToDB() override { ++FramesSaved; }
  // Only queues the name. The file must not be reopened from inside the open that asked for it, so
  // the test takes the name out and calls OpenProjectWithMigrations once that first open has
  // returned.
  void PostOpenWithMigration(const QString& aFileName) override { Posted.push_back(aFileName); }
  void CloseWindow() override { ++Closed; }
  QList<bool> Focused;
  int FramesSaved = 0;
  std::deque<QString> Posted;  // 0x8036 messages not delivered yet
  int Closed = 0;
};

// Answers the dialogs from what the test put in its fields. Open and save requests draw on the
// same Files queue, so the names must be queued in the order the controller will ask for them.
class TScriptedDialogs : public vlx::app::IVlxGeneralDialogs {
 public:
  QString ChooseOpenFile(const TVlxFileDialogRequest& aRequest) override { return Next(aRequest); }
  QString ChooseSaveFile(const TVlxFileDialogRequest& aRequest) override { return Next(aRequest); }
  // Reset comes before the test's edits, as the dialog starts from its default values and the user
  // types over them. The other way round the edits would be wiped. With no EditNewProject set, the
  // controller gets the defaults unchanged.
  int ShowNewProject(vlx::app::TVlxNewProjectEditor& anEditor) override {
    anEditor.Reset();
    if (EditNewProject) EditNewProject(anEditor);
    return NewProjectResult;
  }
  void ShowServerConnection(vlx::app::TVlxServerConnection&) override { ++ServerDialogs; }
  void ShowWebServer() override { ++WebServerDialogs; }
  void ShowHighlighterStyles() override { ++HighlighterDialogs; }
  void ShowOptions(vlx::app::TVlxOptionsEditor& anEditor) override {
    ++OptionsDialogs;
    if (EditOptions) EditOptions(anEditor);
  }
  // Adds to the list it is given instead of replacing it. A second call therefore ends with two
  // entries only if the controller stored the first list and passed it in again.
  std::optional<quint32> ChooseColor(quint32, QStringList& aCustomColors) override {
    aCustomColors.append(QStringLiteral("ColorA=FF8000"));
    return 0x0080FF;
  }
  // The request is logged before the queue is looked at, so a cancelled dialog leaves its request
  // behind too. An empty name means cancelled, whether the queue is empty or an empty string was
  // queued on purpose.
  QString Next(const TVlxFileDialogRequest& aRequest) {
    Requests.append(aRequest);
    if (Files.empty()) return QString();
    const QString file = Files.front();
    Files.pop_front();
    return file;
  }
  std::deque<QString> Files;  // the files the user picks; empty: cancelled
  QList<TVlxFileDialogRequest> Requests;
  int ServerDialogs = 0;
  int WebServerDialogs = 0;
  int HighlighterDialogs = 0;
  int OptionsDialogs = 0;
  int NewProjectResult = 5;  // "Create empty project"
  std::function<void(vlx::app::TVlxNewProjectEditor&)> EditNewProject;
  std::function<void(vlx::app::TVlxOptionsEditor&)> EditOptions;
};

// Receives the posted broadcasts, as a form of the window would.
class TMessageLog : public vlx::services::IVlxMessageReceiver {
 public:
  // Registration is tied to the object's lifetime: the constructor enters it and the destructor
  // takes it out with the second argument true. A log that is local to a test is therefore gone
  // before TearDown ends the session.
  TMessageLog() { vlx::services::RegisterForm(this); }
  ~TMessageLog() override { vlx::services::RegisterForm(this, true); }
  void HandleVlxMessage(vlx::services::TVlxMessage& aMessage) override {
    // The message number is written in hexadecimal and WParam in decimal, so message 0x8037 with
    // WParam 1 is kept as "0x8037 1".
    Received.append(QStringLiteral("0x%1 %2").arg(aMessage.Msg, 0, 16).arg(aMessage.WParam));
  }
  QStringList Received;
};

// Gives each test a fresh session, a controller on it and an empty folder. Tests set FAnswers and
// FDialogs.Files before they act, then read what the window, the dialogs and the recording
// notification have kept.
class GeneralModule : public ::testing::Test {
 protected:
  // The session comes first because the controller is built on it. The window and the dialogs are
  // passed as pointers to members of the fixture, which outlive the controller. Messages is
  // emptied here but Shown is not, so tests that count Shown empty it themselves.
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    FController = std::make_unique<TVlxProjectController>(Session());
    FController->SetMainWindow(&FWindow);
    FController->SetDialogs(&FDialogs);
    TRecordingNotification::Messages.clear();
    // Each call uses up one queued answer. A message after the last one gets mrNone, so a test
    // queues answers only for the questions it cares about and a later error message needs none.
    TRecordingNotification::Answer = [this](const QString&) {
      if (FAnswers.empty()) return mrNone;
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    };
  }
  void TearDown() override {
    // The answer function holds this fixture's pointer in a static member, so it is dropped before
    // the fixture goes. The controller then goes before the session it works on.
    TRecordingNotification::Answer = nullptr;
    FController.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  vlx::data::TVlxProjects& Projects() const { return *Session().VlxProjects; }
  QString File(const QString& aName) const { return FDir.filePath(aName); }
  // A saved project file, closed again.
  QString MakeProject(const QString& aName) {
    vlx::server::test::MakeNewProject(File(aName));
    return File(aName);
  }
  bool Enabled(const char* anAction) {
    vlx::app::TVlxAction* action = FController->Actions().Find(QString::fromLatin1(anAction));
    // Update works out the action's state from the present project and connection. Without it
    // Enabled could still give the state of an earlier step. The name must belong to a registered
    // action, as the result of Find is used directly.
    action->Update();
    return action->Enabled();
  }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<TVlxProjectController> FController;
  TScriptedWindow FWindow;
  TScriptedDialogs FDialogs;
  std::deque<int> FAnswers;
};

// Two outcomes are checked apart: whether closing may go on, and whether the project still counts
// as modified. No allows the close and leaves the flag set. Yes allows it only if the save
// succeeds, so a cancelled or failed save as keeps the project open with its changes.
TEST_F(GeneralModule, CanCloseAnswersTheSavesResult) {
  struct TCase {
    const char* Name;
    bool NeverSaved;
    int Answer;
    const char* SaveAsFile;  // what the save-as dialog gives; nullptr: cancelled
    bool Expected;
    bool ModifiedAfter;
  };
  const TCase cases[] = {
      {"Cancel", false, mrCancel, nullptr, false, true},
      {"No", false, mrNo, nullptr, true, true},
      {"nothing shown", false, mrNone, nullptr, true, true},
      {"Yes, saved", false, mrYes, nullptr, true, false},
      {"Yes, save as cancelled", true, mrYes, nullptr, false, true},
      {"Yes, save as fails", true, mrYes, "no-such-folder/x.vlx", false, true},
      {"Yes, saved as", true, mrYes, "saved-as.vlx", true, false},
  };
  const QString saved = MakeProject(QStringLiteral("close.vlx"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A project that was never saved sends Yes through the save-as dialog, while one opened from a
    // file is saved in place. That is why only the NeverSaved rows with Yes give a file or a
    // cancelled dialog.
    if (c.NeverSaved) {
      ASSERT_TRUE(FController->NewProject(QString(), -1, {}, QString(), false));
    } else {
      ASSERT_TRUE(FController->OpenProject(saved, true, false));
    }
    Projects().SetProjectTitle(QStringLiteral("changed"));
    Projects().SetProjectModified(true);
    FAnswers = {c.Answer};
    if (c.SaveAsFile) FDialogs.Files = {File(QString::fromLatin1(c.SaveAsFile))};
    TRecordingNotification::Messages.clear();
    EXPECT_EQ(FController->CanCloseCurrentProject(), c.Expected);
    EXPECT_EQ(Projects().GetProjectModified(), c.ModifiedAfter);
    // value(0) gives an empty string when nothing was shown, so a missing question fails the
    // comparison instead of reading past the list. Only the first message is compared, because a
    // failed save may add its own after it.
    EXPECT_EQ(TRecordingNotification::Messages.value(0),
              "The current project has been modified. Do you want to save it first ?");
    // Each row starts with no project and no queued file. A name left unused by one row would
    // otherwise be picked by the next row's dialog.
    Projects().CloseProject();
    FDialogs.Files.clear();
  }
  ASSERT_TRUE(FController->OpenProject(MakeProject(QStringLiteral("same.vlx")), true, false));
  TRecordingNotification::Messages.clear();
  EXPECT_TRUE(FController->CanCloseCurrentProject()) << "not modified";
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
}

// The style templates: none until the loader finished, then the defaults when first asked for;
// a project opened before that first request keeps its own.
TEST_F(GeneralModule, StyleTemplatesAreTheDefaultsAfterTheLoaderAndAnOpenedProjectsOwn) {
  auto names = [](const vlx::model::TZVStyle& aStyle) {
    QStringList result;
    for (int i = 0; i < aStyle.StyleTemplates().Count(); ++i) result << aStyle.StyleTemplates()[i].Name();
    return result;
  };
  // The expected names come from the model's own standard set, filled into a separate style, so
  // the test holds when that set changes. The check that it isn't empty keeps two empty lists from
  // passing as equal.
  vlx::model::TZVStyle defaults;
  vlx::model::AddStandardStyleTemplates(defaults.StyleTemplates(), &defaults);
  ASSERT_FALSE(names(defaults).isEmpty());
  EXPECT_EQ(FController->ZVStyleTemplates()->StyleTemplates().Count(), 0) << "before the loader finished";
  FController->_DoFinishLoading();
  EXPECT_EQ(names(*FController->ZVStyleTemplates()), names(defaults));

  // A project stored with a template of its own.
  const QString file = MakeProject(QStringLiteral("styles.vlx"));
  ASSERT_TRUE(FController->OpenProject(file, true, false));
  // Add returns a reference into the controller's live collection, so naming the template changes
  // what the save will write. The modified flag is set by hand to make the project count as
  // changed.
  vlx::model::TZVStyleTemplate& own = FController->ZVStyleTemplates()->StyleTemplates().Add();
  own.SetName(QStringLiteral("Own style"));
  Projects().SetProjectModified(true);
  ASSERT_TRUE(FController->SaveCurrentProject());
  Projects().CloseProject();

  // Opened, and made new, before the first request after the loader.
  FController->_DoFinishLoading();
  // The loader has just finished again and nobody has asked for the templates, so the defaults are
  // still to be filled in. The file's own must win: if the first request after the open still
  // filled in the defaults, "Own style" would be missing.
  ASSERT_TRUE(FController->OpenProject(file, true, false));
  EXPECT_TRUE(names(*FController->ZVStyleTemplates()).contains(QStringLiteral("Own style")));
}

TEST_F(GeneralModule, EveryRefusalOfAnOpenIsShownByItsRow) {
  using vlx::server::test::Exec;
  using vlx::server::test::OpenDb;
  const QString outer = QStringLiteral("Vellarix hasn't been able to open \"%1\". Error message: %2");
  const QString good = MakeProject(QStringLiteral("good.vlx"));
  const QString locked = File(QStringLiteral("locked.vlx"));
  // A copy of a good project, so its contents give no reason to refuse it and only the lock stands
  // in the way.
  QFile::copy(good, locked);
  QFile lockedFile(locked);
  ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
  // A flock lock belongs to the open file description, so a second open of the file conflicts with
  // it even within one process. LOCK_NB makes a failure show at once instead of blocking.
  // lockedFile has to stay open until the loop is done.
  ASSERT_EQ(::flock(lockedFile.handle(), LOCK_EX | LOCK_NB), 0);  // as another process holding it
  const QString tooOld = File(QStringLiteral("old.vlx"));
  {
    // The inner block closes the file, which writes the buffered text to disk before the
    // controller tries to open it.
    QFile file(tooOld);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>");
  }
  const QString tooNew = MakeProject(QStringLiteral("new.vlx"));
  // Only the stored schema version is raised. The rest is a project as MakeProject leaves it, so
  // the refusal comes from the version and not from damaged contents.
  Exec(*OpenDb(tooNew), QStringLiteral("UPDATE vlxmeta SET value = '6001' WHERE key = 'SchemaVersion'"));
  const QString missing = File(QStringLiteral("missing.vlx"));
  struct TCase {
    QString File;
    QString Text;
    vlx::services::TMsgDlgType Type;
    vlx::services::TMsgDlgButtons Buttons;
    int HelpCtx;
  };
  using vlx::services::TMsgDlgType;
  // Two of the refusals carry a help topic, and just those have the Help button beside OK. The
  // others pass -1 as the help context and show OK alone.
  const TCase cases[] = {
      {tooNew, outer.arg(tooNew, "This project can't be opened as it has been edited with a newer version of Vellarix. "
                                 "Please use a newer version of Vellarix to open this project."),
       TMsgDlgType::mtError, vlx::services::mbOK, -1},
      {tooOld, outer.arg(tooOld, "This project is too old to be opened with this version of Vellarix. Please open it "
                                 "and save it using Vellarix version 2.9 to convert it first."),
       TMsgDlgType::mtError, vlx::services::mbOK | vlx::services::mbHelp, 159},
      {locked, outer.arg(locked, "This project is already opened by another software or instance of Vellarix. Please "
                                 "close the project first."),
       TMsgDlgType::mtError, vlx::services::mbOK | vlx::services::mbHelp, 158},
      {missing, outer.arg(missing, "The specified file doesn't exist"), TMsgDlgType::mtError, vlx::services::mbOK, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    TRecordingNotification::Shown.clear();
    EXPECT_FALSE(FController->OpenProject(c.File, false, false));
    // Stops the test here when the count is wrong, because front() on an empty list would be
    // undefined.
    ASSERT_EQ(TRecordingNotification::Shown.size(), 1);
    const auto& shown = TRecordingNotification::Shown.front();
    EXPECT_EQ(shown.Msg, c.Text);
    EXPECT_EQ(shown.DlgType, c.Type);
    EXPECT_EQ(shown.Buttons, c.Buttons);
    EXPECT_EQ(shown.HelpCtx, c.HelpCtx);
    EXPECT_FALSE(Projects().GetProjectIsOpen());
  }
  EXPECT_TRUE(FWindow.Posted.empty());
  // The same controller opens a good file after four refusals, which shows that none of them left
  // it in a state that blocks the next open. The lock is on the copy and doesn't touch this file.
  EXPECT_TRUE(FController->OpenProject(good, false, false));
  EXPECT_EQ(FWindow.Focused, QList<bool>({false})) << "the first topic, not expanded";
}

TEST_F(GeneralModule, MigrationYesReopensTheFileOnceWithMigrations) {
  using vlx::server::test::Exec;
  using vlx::server::test::OpenDb;
  // Each answer gets a file of its own, v5-7.vlx for No and then v5-6.vlx for Yes, so the second
  // round doesn't depend on what the first did to its file.
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    const QString v5 = File(QStringLiteral("v5-%1.vlx").arg(answer));
    {
      auto db = OpenDb(v5);
      Exec(*db, QString::fromUtf8(vlx::server::test::V5Tables));
      Exec(*db, QString::fromUtf8(vlx::server::test::V5Fixture));
    }
    TRecordingNotification::Shown.clear();
    FAnswers = {answer};
    // The open reports failure for Yes as well. The answer only decides whether a reopening is
    // posted, and the project is open after that second call, not after this one.
    EXPECT_FALSE(FController->OpenProject(v5, false, false));
    ASSERT_EQ(TRecordingNotification::Shown.size(), 1);
    EXPECT_EQ(TRecordingNotification::Shown.front().Msg,
              "This project can't be opened because it needs a migration first. Migrate this project to the newer "
              "Vellarix file format ? This action can't be undone.");
    EXPECT_EQ(TRecordingNotification::Shown.front().Buttons, vlx::services::mbYes | vlx::services::mbNo);
    if (answer == mrNo) {
      EXPECT_TRUE(FWindow.Posted.empty());
      EXPECT_FALSE(Projects().GetProjectIsOpen());
      continue;
    }
    ASSERT_EQ(FWindow.Posted.size(), 1u);
    EXPECT_EQ(FWindow.Posted.front(), v5);
    // The window's handler of the message, after the first open returned.
    EXPECT_TRUE(FController->OpenProjectWithMigrations(FWindow.Posted.front()));
    // The delivered message is taken out first, so the queue being empty at the end shows that the
    // second open didn't post another and the file isn't reopened in a loop.
    FWindow.Posted.pop_front();
    EXPECT_TRUE(Projects().GetProjectIsOpen());
    EXPECT_EQ(Projects().GetProjectName(), v5);
    EXPECT_TRUE(FWindow.Posted.empty()) << "reopened once";
  }
}

TEST_F(GeneralModule, SaveAsRefusesTheOpenFileAndKeepsTheProjectOpen) {
  const QString open = MakeProject(QStringLiteral("Open.vlx"));
  const QString link = File(QStringLiteral("link.vlx"));
  // The link has another name but leads to the open file, so comparing names can't tell that they
  // are the same. It gets as far as the overwrite question, unlike OPEN.vlx.
  ASSERT_TRUE(QFile::link(open, link));
  const QString existing = MakeProject(QStringLiteral("existing.vlx"));
  ASSERT_TRUE(FController->OpenProject(open, true, false));
  struct TCase {
    QString Chosen;
    int Answer;
    const char* Shown;  // the start of the message shown; nullptr: none
    bool Expected;
  };
  // OPEN.vlx differs from the open Open.vlx only in case and is refused at once, without the
  // overwrite question. The link and the existing file both lead to that question. The empty name
  // is a cancelled dialog, which shows nothing.
  const TCase cases[] = {
      {File(QStringLiteral("OPEN.vlx")), mrNone, "It is not possible to save as the same opened file.", false},
      {link, mrYes, "The file you are trying to save to already exists.", false},
      {existing, mrCancel, "The file you are trying to save to already exists.", false},
      {QString(), mrNone, nullptr, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Chosen.toStdString());
    FDialogs.Files = {c.Chosen};
    FAnswers = {c.Answer};
    TRecordingNotification::Messages.clear();
    EXPECT_EQ(FController->SaveCurrentProjectAs(), c.Expected);
    // Only the start of the first message is compared, since the overwrite question may go on
    // after it. The link's row shows a second message, which is looked at after the loop.
    if (c.Shown) EXPECT_TRUE(TRecordingNotification::Messages.value(0).startsWith(QString::fromLatin1(c.Shown)));
    else EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
    EXPECT_TRUE(Projects().GetProjectIsOpen());
    EXPECT_EQ(Projects().GetProjectName(), open);
  }
  // The link: Yes to the overwrite question, then the server's refusal of the same file.
  EXPECT_EQ(TRecordingNotification::Messages.size(), 0);
  FDialogs.Files = {link};
  FAnswers = {mrYes};
  EXPECT_FALSE(FController->SaveCurrentProjectAs());
  // The first message is the overwrite question, which takes the queued Yes. The second is the
  // failed save, which finds no answer left.
  ASSERT_EQ(TRecordingNotification::Messages.size(), 2);
  EXPECT_TRUE(TRecordingNotification::Messages[1].startsWith(
      "Vellarix hasn't been able to save the project. Error message: "))
      << TRecordingNotification::Messages[1].toStdString();
  EXPECT_TRUE(Projects().GetProjectIsOpen());
  Projects().SetProjectModified(true);
  // A save that doesn't throw shows that the refused save as left the project's connection to its
  // file working, not just its name and open state.
  EXPECT_NO_THROW(Projects().SaveProject()) << "still open and usable";

  // Over an existing file after Yes: the copy is the project now.
  FDialogs.Files = {existing};
  FAnswers = {mrYes};
  // The refused attempts above may have stored the page too, so the count is taken here and only
  // the difference is checked.
  const int framesSaved = FWindow.FramesSaved;
  EXPECT_TRUE(FController->SaveCurrentProjectAs());
  EXPECT_EQ(Projects().GetProjectName(), existing);
  EXPECT_FALSE(Projects().GetProjectModified());
  EXPECT_EQ(FWindow.FramesSaved, framesSaved + 1);
  const TVlxFileDialogRequest request = FDialogs.Requests.back();
  EXPECT_EQ(request.DefaultExt, "vlx");
  EXPECT_EQ(request.Filter, "Vellarix project  (*.vlx)|*.vlx|All Files  (*.*)|*.*");
  EXPECT_EQ(request.FilterIndex, 1);

  // Saving a saved project stores the shown page's content first.
  Projects().SetProjectModified(true);
  EXPECT_TRUE(FController->SaveCurrentProject());
  // Two more than the starting count: one from the save as above and one from this save.
  EXPECT_EQ(FWindow.FramesSaved, framesSaved + 2);
  EXPECT_FALSE(Projects().GetProjectModified());
}

TEST_F(GeneralModule, ActionsFollowTheProjectAndTheServerConnection) {
  TMessageLog log;
  auto& actions = FController->Actions();
  QStringList captions;
  for (const auto& action : actions.Actions()) captions.append(action->Caption());
  // Depends on the order of registration: the general module's nine actions must come first in the
  // list. An action added among them changes this number and the expected captions.
  captions = captions.mid(0, 9);  // the general module's; the project commands' follow
  EXPECT_EQ(captions, QStringList({"New project", "Open project", "Save", "Save as", "Close", "Vacuum Project", "Exit",
                                   "Connect to Server", "Disconnect"}));
  EXPECT_EQ(actions.Find("actnOpen")->ShortCut().ShortCutText(), "Ctrl+O");
  EXPECT_FALSE(actions.Find("actnServerDisconnect")->Visible());
  EXPECT_TRUE(Enabled("actnNewProject"));
  EXPECT_FALSE(Enabled("actnSaveAs"));
  EXPECT_FALSE(Enabled("actnClose"));
  EXPECT_TRUE(Enabled("actnServerConnect"));
  EXPECT_FALSE(Enabled("actnServerDisconnect"));
  ASSERT_TRUE(actions.Find("actnNewProject")->Execute());
  EXPECT_TRUE(Projects().GetProjectIsOpen());
  EXPECT_TRUE(Projects().GetProjectNeverSaved());
  EXPECT_EQ(FWindow.Focused, QList<bool>({true})) << "the first topic, all expanded";
  EXPECT_TRUE(Enabled("actnSaveAs"));
  EXPECT_TRUE(Enabled("actnVacuumProject"));
  Projects().SetProjectModified(false);
  // Save follows the modified flag alone here. The project has never been written to a file, yet
  // with the flag cleared the action is disabled.
  EXPECT_FALSE(Enabled("actnSave"));
  Projects().SetProjectModified(true);
  EXPECT_TRUE(Enabled("actnSave"));

  // Connect sends 0x8037 when its dialog closes, connected or cancelled; disconnect sends it too.
  Projects().SetProjectModified(false);
  // The modified flag was cleared just before, so the project is closed without a question. No
  // answer is queued for one.
  ASSERT_TRUE(actions.Find("actnServerConnect")->Execute());
  EXPECT_EQ(FDialogs.ServerDialogs, 1);
  EXPECT_FALSE(Projects().GetProjectIsOpen()) << "closed before the dialog";
  // Broadcasts are posted, not sent directly. The log receives them only when the queue is
  // processed, so each check comes after such a call.
  vlx::services::ProcessPostedMessages();
  EXPECT_EQ(log.Received, QStringList({"0x8037 0"}));
  FController->DisconnectFromServer();
  vlx::services::ProcessPostedMessages();
  EXPECT_EQ(log.Received, QStringList({"0x8037 0", "0x8037 0"}));
  // Sets the connected state by hand, with no server behind it, to check how the actions react.
  // Making, opening and saving under another name are hidden on a server, while Save stays
  // visible.
  FController->ApplyServerConnectionState(true);
  EXPECT_TRUE(actions.Find("actnServerDisconnect")->Visible());
  for (const char* hidden : {"actnServerConnect", "actnNewProject", "actnOpen", "actnSaveAs"})
    EXPECT_FALSE(actions.Find(hidden)->Visible()) << hidden;
  EXPECT_TRUE(actions.Find("actnSave")->Visible());

  ASSERT_TRUE(actions.Find("actnExit")->Execute());
  EXPECT_EQ(FWindow.Closed, 1);
}

TEST_F(GeneralModule, CustomColoursAreKeptInTheSettings) {
  EXPECT_EQ(FController->ChooseColor(0), std::optional<quint32>(0x0080FF));
  // The second call reads the list the first one stored and gets one more entry from the dialog,
  // giving the two lines joined by a line feed below.
  EXPECT_EQ(FController->ChooseColor(0), std::optional<quint32>(0x0080FF));
  auto settings = vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>();
  EXPECT_EQ(settings->GetCustomColors(), "ColorA=FF8000\nColorA=FF8000") << "the dialog's list, read and stored back";
  // Puts the setting back to empty, so the colours don't reach tests that run later.
  settings->SetCustomColors(QString());
}

}  // namespace

namespace {

// The project's contents as the new-project dialog writes them: a tab per level below the first.
QStringList ContentsLines(vlx::data::TVlxTopics& aTopics) {
  QStringList lines;
  // Walks the topics in the order GetTopicNext gives and stops at the empty id. Level 0 is left
  // out, and a topic at level 2 gets one tab, so the lines can be compared with text typed into
  // the dialog.
  for (QString id = aTopics.GetTopicFirst(); !id.isEmpty(); id = aTopics.GetTopicNext(id)) {
    const int level = aTopics.GetTopicLevel(id);
    if (level > 0) lines << QString(level - 1, u'\t') + aTopics.GetTopicCaption(id);
  }
  return lines;
}

TEST_F(GeneralModule, OptionsEndsTheProgramAfterAResetThatNeedsTheProjectClosed) {
  vlx::app::TVlxAction* action = FController->Actions().Find(QStringLiteral("actnOptions"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->Caption(), QStringLiteral("Options"));
  EXPECT_TRUE(Enabled("actnOptions"));
  // The reset runs while the options dialog is shown, as if the user had pressed its button. The
  // controller learns of it only after ShowOptions returns and then decides whether to close the
  // window.
  FDialogs.EditOptions = [](vlx::app::TVlxOptionsEditor& anEditor) {
    anEditor.RunReset(vlx::app::TVlxOptionsReset::FormsPanelsToolbars);
  };
  ASSERT_FALSE(Projects().NewProject(File(QStringLiteral("options.vlx"))).isEmpty());
  FAnswers = {mrYes};
  ASSERT_TRUE(action->Execute());
  EXPECT_EQ(FDialogs.OptionsDialogs, 1);
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("This action can only be performed when projects are closed. Please close any "
                                       "open projects and try again.")});
  EXPECT_EQ(FWindow.Closed, 0);

  Projects().CloseProject();
  FAnswers = {mrYes};
  // The same steps with the project closed. The reset goes through this time, and the window is
  // asked to close once.
  ASSERT_TRUE(action->Execute());
  EXPECT_EQ(FWindow.Closed, 1);
}

TEST_F(GeneralModule, NewProjectMakesWhatTheDialogAnswers) {
  // The dialog's languages come from a list shared by the whole program, which is built here
  // unless an earlier step has done so. IndexOfLocale below needs it filled.
  if (vlx::VlxLanguageList().isEmpty()) vlx::BuildLanguageList();
  QStringList dictionaries;
  // Records each set of dictionary ids in the order the controller enables them, so the test can
  // see the language shown first and the one picked later. The ids are the language numbers as
  // text.
  FController->EnableProjectDictionaries = [&dictionaries](const QStringList& anIds) { dictionaries << anIds; };
  vlx::app::TVlxAction* action = FController->Actions().Find(QStringLiteral("actnNewProject"));

  // "Create project" with what the dialog shows when it opens.
  FDialogs.NewProjectResult = vlx::app::mrOk;
  ASSERT_TRUE(action->Execute());
  ASSERT_TRUE(Projects().GetProjectIsOpen());
  EXPECT_EQ(Projects().GetProjectTitle(), "Title of this help project");
  EXPECT_EQ(Projects().GetProjectLanguage(), 1033);
  EXPECT_EQ(ContentsLines(*Session().VlxTopics),
            QStringList({"Introduction", "\tWelcome", "\tWhat's new", "Getting Started", "\tSystem requirements",
                         "\tGetting help"}));
  EXPECT_TRUE(Projects().GetProjectNeverSaved());
  EXPECT_FALSE(dictionaries.isEmpty());
  EXPECT_EQ(dictionaries.front(), "1033") << "the language shown first has its dictionary";

  // Another language and contents typed; picking a language switches its dictionary at once.
  Projects().SetProjectModified(false);
  dictionaries.clear();
  FDialogs.EditNewProject = [](vlx::app::TVlxNewProjectEditor& anEditor) {
    anEditor.Title = QStringLiteral("Handbuch");
    // The dialog works with positions in its language list, so the number 1031 is first turned
    // into an index.
    anEditor.SetLanguageIndex(anEditor.IndexOfLocale(1031));
    // One tab puts "Erste Schritte" a level below "Start". The blank line makes no topic, so these
    // four lines become three topics.
    anEditor.TocText = QStringLiteral("Start\n\tErste Schritte\n\nEnde");
  };
  ASSERT_TRUE(action->Execute());
  EXPECT_EQ(Projects().GetProjectTitle(), "Handbuch");
  EXPECT_EQ(Projects().GetProjectLanguage(), 1031);
  EXPECT_EQ(ContentsLines(*Session().VlxTopics), QStringList({"Start", "\tErste Schritte", "Ende"}));
  // Looks for the id anywhere in the list, because the language the dialog opens with may have
  // been recorded before the one picked here.
  EXPECT_TRUE(dictionaries.contains("1031"));

  // "Create empty project" ignores the title, the language and the contents; Cancel makes nothing.
  Projects().SetProjectModified(false);
  // EditNewProject is still set, so the dialog is again filled with the title "Handbuch", language
  // 1031 and contents. The checks below therefore show that these values are ignored, not that
  // they were missing.
  FDialogs.NewProjectResult = vlx::app::mrIgnore;
  ASSERT_TRUE(action->Execute());
  EXPECT_NE(Projects().GetProjectTitle(), "Handbuch");
  EXPECT_EQ(Projects().GetProjectLanguage(), 1033);
  EXPECT_EQ(ContentsLines(*Session().VlxTopics), QStringList());
  Projects().SetProjectTitle(QStringLiteral("Kept"));
  Projects().SetProjectModified(false);
  FDialogs.NewProjectResult = vlx::app::mrCancel;
  // The action counts as executed even when the dialog is cancelled. That the title is still
  // "Kept" shows the open project was neither closed nor replaced.
  ASSERT_TRUE(action->Execute());
  EXPECT_EQ(Projects().GetProjectTitle(), "Kept");
}

// Both functions change the text and the caret in place. In "one\ntwo" with the caret at 5, the
// line starts at 4, so the tab goes in there and the caret moves to 6 to stay before the same
// letter. Removing a tab moves it back by one.
TEST(NewProjectEditor, TabAndShiftTabWorkOnTheCaretsLine) {
  struct TCase {
    const char* Text;
    int Caret;
    bool IsTab;
    const char* Expected;
    int ExpectedCaret;
    bool Changed;
  };
  const TCase cases[] = {
      {"one\ntwo", 5, true, "one\n\ttwo", 6, true},      // inside the second line
      {"one\ntwo", 0, true, "\tone\ntwo", 1, true},      // at the very start
      {"one\n", 4, true, "one\n\t", 5, true},            // on an empty last line
      {"one\n\t\ttwo", 7, false, "one\n\ttwo", 6, true}, // one of two tabs removed
      {"one\ntwo", 6, false, "one\ntwo", 6, false},      // no leading tab: nothing changes
      {"\tone", 1, false, "one", 0, true},               // caret right after the tab
  };
  for (const TCase& c : cases) {
    QString text = QString::fromUtf8(c.Text);
    int caret = c.Caret;
    // Starts as true because only the outdent reports whether it did something. An indent always
    // adds its tab, so its rows expect true.
    bool changed = true;
    if (c.IsTab) vlx::app::IndentTocLine(text, caret);
    else changed = vlx::app::OutdentTocLine(text, caret);
    EXPECT_EQ(text, QString::fromUtf8(c.Expected)) << c.Text << " at " << c.Caret;
    EXPECT_EQ(caret, c.ExpectedCaret) << c.Text << " at " << c.Caret;
    EXPECT_EQ(changed, c.Changed) << c.Text << " at " << c.Caret;
  }
}

TEST(NewProjectEditor, HelpFileContentsBecomeIndentedLinesInPreOrder) {
  vlx::import::THelpTocTree tree;
  const int intro = tree.AddChild(-1);
  tree.Item(intro).sName = QStringLiteral("Intro");
  // The inner call makes the middle entry and the outer one its child. The middle index isn't
  // kept, so the entry is reached through Parent when it gets its name.
  const int deep = tree.AddChild(tree.AddChild(intro));
  tree.Item(tree.Parent(deep)).sName = QStringLiteral("Basics");
  tree.Item(deep).sName = QStringLiteral("Details");
  tree.Item(tree.AddChild(-1)).sName = QStringLiteral("Index");
  // The number of tabs is the depth: none for the two entries under -1, one for "Basics" and two
  // for "Details".
  EXPECT_EQ(vlx::app::TocLinesOf(tree), QStringList({"Intro", "\tBasics", "\t\tDetails", "Index"}));
}

TEST(ServerConnection, NamesAndPortsOfTheDialog) {
  struct TNameCase {
    const char* Typed;
    const char* Kept;
    bool Accepted;
  };
  const TNameCase names[] = {
      {"  Handbook  ", "Handbook", true}, {"New project", "New project", true}, {"   ", "", false},
      {"..", "..", false},                 {".", ".", false},                     {"a/b", "a/b", false},
      {"a\\b", "a\\b", false},             {"what?", "what?", false},             {"star*", "star*", false},
  };
  for (const TNameCase& c : names) {
    QString name = QString::fromUtf8(c.Typed);
    // The name is passed by reference and comes back without its outer spaces, so "  Handbook  "
    // becomes "Handbook" and a name of only spaces becomes empty and is refused. An empty result
    // means accepted. Refused names are otherwise kept as typed.
    const QString error = vlx::app::CheckServerProjectName(name);
    EXPECT_EQ(name, QString::fromUtf8(c.Kept)) << c.Typed;
    EXPECT_EQ(error.isEmpty(), c.Accepted) << c.Typed;
    if (!c.Accepted)
      EXPECT_EQ(error, "The specified file name is invalid. Please make sure you specify a valid file name.");
  }
  // Put together from parts because the table's plain C strings end at the first null character
  // and couldn't hold one in the middle.
  QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  EXPECT_FALSE(vlx::app::CheckServerProjectName(withNul).isEmpty());

  vlx::test::TTestDataSession data;
  TVlxProjectController controller(data.Session());
  vlx::app::TVlxServerConnection connection(controller, data.Session());
  EXPECT_EQ(connection.Address, "127.0.0.1");
  // Spaces around the number are ignored. Text that isn't a number, an empty field and numbers
  // outside 1 to 65535 all fall back to 8095, so PortNumber gives a usable port for each of these
  // inputs.
  for (const auto& [typed, port] : std::vector<std::pair<const char*, int>>{
           {"8095", 8095}, {" 9000 ", 9000}, {"abc", 8095}, {"", 8095}, {"0", 8095}, {"70000", 8095}, {"-1", 8095}}) {
    connection.Port = QString::fromUtf8(typed);
    EXPECT_EQ(connection.PortNumber(), port) << typed;
  }
}

// Adds a server reached over TCP to the general fixture, with a login that needs no user. Tests
// set the connection's Port from the host and then connect; until then the session's services stay
// in process.
class ServerConnectionOverTcp : public GeneralModule {
 protected:
  // The base set-up makes the controller and session the connection is built on. The host must be
  // there before its certificate can be handed to the connection, and the login prompt before a
  // test connects.
  void SetUp() override {
    GeneralModule::SetUp();
    vlx::app::SetLoginPrompt(&Prompt);
    FHost = std::make_unique<vlx::test::TVlxTestTcpHost>(QStringLiteral(VLX_SERVER_LIBRARY));
    FConnection = std::make_unique<vlx::app::TVlxServerConnection>(*FController, Session());
    FConnection->TrustedCertificatesPem = FHost->CaCertificatePem();
    // The server makes a new project's file under its working folder.
    FOldCurrent = QDir::currentPath();
    QDir::setCurrent(FDir.path());
  }
  // The project is closed while the server still runs, then the session goes back to its
  // in-process channel, and only then does the host stop. The base comes last because it ends the
  // session used here. The working folder is restored first, before the temporary one is deleted
  // with the fixture.
  void TearDown() override {
    QDir::setCurrent(FOldCurrent);
    FConnection.reset();
    if (Session().VlxProjects) Session().VlxProjects->CloseProject();
    if (Session().modDataConnection) Session().modDataConnection->UseInProcessChannel();
    vlx::app::SetLoginPrompt(nullptr);
    FHost.reset();
    GeneralModule::TearDown();
  }
  // Static so that it can be installed as a plain function. Returning true confirms the login, and
  // the password isn't to be stored, so a test leaves none behind for the next.
  static bool Prompt(QString& aUserName, QString& aPassword, bool& doStorePassword) {
    aUserName = aPassword = QStringLiteral("HomeSession");  // what the test host's server accepts
    doStorePassword = false;
    return true;
  }
  std::unique_ptr<vlx::test::TVlxTestTcpHost> FHost;
  std::unique_ptr<vlx::app::TVlxServerConnection> FConnection;
  QString FOldCurrent;
};

TEST_F(ServerConnectionOverTcp, ConnectsListsCreatesAndStaysOnTheServer) {
  TMessageLog log;
  EXPECT_TRUE(FConnection->CanConnect());
  EXPECT_FALSE(FConnection->CanRefresh());
  EXPECT_FALSE(FConnection->CanDelete());
  FConnection->Port = QString::number(FHost->Port());
  ASSERT_TRUE(FConnection->Connect());
  EXPECT_FALSE(FConnection->CanConnect());
  EXPECT_TRUE(FConnection->CanRefresh());
  // An index of -1 means no project is selected, so there is nothing to open even though the
  // connection stands.
  EXPECT_FALSE(FConnection->CanOpen(-1));
  vlx::services::ProcessPostedMessages();
  // WParam carries the state: 1 here after a real connection, where the general tests get 0 from a
  // dialog that closed without one.
  EXPECT_EQ(log.Received, QStringList({"0x8037 1"}));

  // The test passes on the change itself, as the log only records the broadcast. The list is
  // enabled and filled by this call.
  FConnection->ServerConnectionChanged(true);
  EXPECT_TRUE(FConnection->ListEnabled());
  const QStringList listed = FConnection->Projects();
  FConnection->Refresh();
  EXPECT_EQ(FConnection->Projects(), listed) << "a second refresh lists nothing twice";

  ASSERT_TRUE(FConnection->Create(QStringLiteral("Handbook")));
  EXPECT_TRUE(Projects().GetProjectIsOpen());
  EXPECT_EQ(Projects().GetProjectTitle(), "Handbook");
  EXPECT_FALSE(Projects().GetProjectModified()) << "marked as saved";
  EXPECT_TRUE(Session().modDataConnection->ServicesOnTcp()) << "the services stay on the server";

  // Tells the connection about a lost server without ending the channel, to check that the list is
  // emptied and disabled. TearDown puts the services back in process.
  FConnection->ServerConnectionChanged(false);
  EXPECT_FALSE(FConnection->ListEnabled());
  EXPECT_TRUE(FConnection->Projects().isEmpty());
}

TEST_F(ServerConnectionOverTcp, AFailedConnectionIsShownOnceAndCancelGoesBackInProcess) {
  // A port nobody listens on: the one just freed by a second host.
  quint16 closedPort = 0;
  {
    vlx::test::TVlxTestTcpHost other(QStringLiteral(VLX_SERVER_LIBRARY));
    // The port is read while the second host holds it. The host stops at the end of the block,
    // which leaves a number that was valid a moment ago and now refuses connections.
    closedPort = other.Port();
  }
  FConnection->Port = QString::number(closedPort);
  EXPECT_FALSE(FConnection->Connect());
  EXPECT_TRUE(FConnection->CanConnect()) << "the channel is left inactive";
  // Counts only the connection error, so an unrelated message wouldn't fail the test, but the same
  // error shown by two layers would.
  int shown = 0;
  for (const QString& message : TRecordingNotification::Messages)
    if (message.contains("An error occurred while connecting to the server")) ++shown;
  EXPECT_EQ(shown, 1) << TRecordingNotification::Messages.join(" | ").toStdString();

  FConnection->Port = QString::number(FHost->Port());
  // The same connection object is used after the failure, so the failed attempt mustn't leave
  // anything that blocks a new one.
  ASSERT_TRUE(FConnection->Connect());
  EXPECT_TRUE(Session().modDataConnection->ServicesOnTcp());
  // Cancelling after a successful connection gives it up again: the services return in process and
  // connecting is possible once more.
  FConnection->Cancel();
  EXPECT_FALSE(Session().modDataConnection->ServicesOnTcp());
  EXPECT_TRUE(FConnection->CanConnect());
}

}  // namespace

namespace {

TEST_F(GeneralModule, TheBackstageOpensARecentProjectOrTheOpenDialogInARecentPlace) {
  const QString first = MakeProject(QStringLiteral("first.vlx"));
  const QString second = MakeProject(QStringLiteral("second.vlx"));
  vlx::app::TVlxBackstageModel backstage(FController.get());
  EXPECT_TRUE(backstage.OpenRecentProject({QStringLiteral("first.vlx"), first, first, 24, false}));
  EXPECT_EQ(Projects().GetProjectName(), first);
  EXPECT_TRUE(FDialogs.Requests.isEmpty()) << "no dialog for a recent project";

  // A place: the dialog starts in its folder once; cancelled, nothing changes.
  const QString folder = File(QStringLiteral("places"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const vlx::app::TVlxMenuItem place{QStringLiteral("places"), folder, folder, 1, false};
  // No file is queued, so the dialog is cancelled and the call reports false. Its request is still
  // recorded and shows the folder it started in.
  EXPECT_FALSE(backstage.OpenFromRecentPlace(place));
  ASSERT_EQ(FDialogs.Requests.size(), 1);
  EXPECT_EQ(FDialogs.Requests.back().InitialDir, folder);
  EXPECT_EQ(Projects().GetProjectName(), first);
  FDialogs.Files = {second};
  EXPECT_TRUE(backstage.OpenFromRecentPlace(place));
  EXPECT_EQ(Projects().GetProjectName(), second);
  // The queue is empty again, so this open is cancelled as well. It is made only for its request,
  // which must no longer carry the folder of the recent place.
  FController->OpenProject();
  EXPECT_NE(FDialogs.Requests.back().InitialDir, folder) << "the next open starts where opens start";

  // A recent project that is gone is refused with its message, the current one stays open.
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(backstage.OpenRecentProject({QString(), File(QStringLiteral("gone.vlx")), QString(), 24, false}));
  EXPECT_EQ(TRecordingNotification::Messages.size(), 1);
  // Without a controller the model answers false at once, so a menu can exist before there is a
  // project controller to act on.
  EXPECT_FALSE(vlx::app::TVlxBackstageModel(nullptr).OpenRecentProject(place));
}

}  // namespace
