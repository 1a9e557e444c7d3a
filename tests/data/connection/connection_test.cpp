// The data connection module and the projects object against the real server library.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "platform/di/container.h"
#include "platform/remoting/remoting.h"
#include "platform/remoting/tcp.h"
#include "platform/rtl/exception.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_types.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"
#include "tests/support/tcp_host/tcp_host.h"

using namespace vlx;
using namespace vlx::data;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

// Built at namespace scope, so it is in place before any fixture is set up and stays until the
// program ends.
vlx::test::TIsolatedHome IsolatedHome;

// Reads the first column of the first row directly through SQLite, past the data client, so a test
// sees what really reached the disk. A failed open, a bad statement, no row or a null column all
// give an empty string, so only an expected non-empty text proves that the file was read.
QString QueryText(const QString& aFile, const char* aSql) {
  sqlite3* db = nullptr;
  QString result;
  // Without SQLITE_OPEN_CREATE a missing file fails to open instead of being created empty, which
  // would disturb later checks that a file does not exist.
  if (sqlite3_open_v2(QFile::encodeName(aFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, aSql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The statement has to be finalized before the close, since sqlite3_close refuses a connection
    // with live statements. After a failed prepare st is null and this does nothing.
    sqlite3_finalize(st);
  }
  // Also needed after a failed open: SQLite usually hands out a handle even then, and it must be
  // released.
  sqlite3_close(db);
  return result;
}

// The lock file beside a project: its name with ".lck" in place of the extension.
QString LockOf(const QString& aFile) { return aFile.left(aFile.lastIndexOf(u'.')) + QStringLiteral(".lck"); }

// Gives each test its own directory, client session and event log. FDir is declared first and so
// destroyed last, and TearDown has ended the session by then, so the directory is removed only
// after the client is done with the files in it.
class DataConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The message list is static and outlives a test, so it is emptied here; otherwise the login
    // tests could match a message from an earlier test.
    vlx::test::TRecordingNotification::Messages.clear();
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    FEvents = di::ServiceLocator<services::IVlxCliServiceEvents>();
    // Makes one handler per event. The inner lambda keeps only the name's pointer, which stays
    // valid because #Name is a string literal. It also captures this, so no subscription may
    // outlive the fixture.
    auto record = [this](const char* aName) { return [this, aName] { FSeen << QString::fromLatin1(aName); }; };
// The same token picks the event and becomes the recorded text, so the two cannot drift apart.
// FSeen grows in firing order, which lets the tests compare whole sequences.
#define VLX_RECORD(Name) FSubs.push_back(FEvents->Name().Subscribe(record(#Name)));
    VLX_RECORD(OnBeforeProjectNew)
    VLX_RECORD(OnAfterProjectNew)
    VLX_RECORD(OnBeforeProjectOpen)
    VLX_RECORD(OnAfterProjectOpen) VLX_RECORD(OnBeforeProjectSave) VLX_RECORD(OnAfterProjectSave)
        VLX_RECORD(OnBeforeProjectClose) VLX_RECORD(OnAfterProjectClose) VLX_RECORD(OnProjectNameChanged)
#undef VLX_RECORD
  }
  void TearDown() override {
    // The subscriptions go before the session, so events raised while the session shuts down no
    // longer reach the recorders.
    FSubs.clear();
    FSession.reset();
  }
  // Only builds the path; nothing is created.
  QString File(const char* aName) const { return FDir.filePath(QString::fromLatin1(aName)); }
  // Returns the clone, not the designed table: Api("tags") looks up tbl_tags and yields
  // tbl_tags_clone. The pointer is dereferenced unchecked, so the name must be a known one.
  TMemDataTable& Api(const char* aName) {
    return *Session().modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  }

  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
  std::shared_ptr<services::IVlxCliServiceEvents> FEvents;
  std::vector<services::TVlxEventSubscription> FSubs;
  QStringList FSeen;
};

TEST_F(DataConnectionTest, TablesAndApiClones) {
  ASSERT_EQ(TmodDataConnection::TableNames().size(), 18);
  for (const QString& name : TmodDataConnection::TableNames()) {
    ASSERT_NE(Session().modDataConnection->GetTable(name), nullptr) << name.toStdString();
    EXPECT_EQ(Session().modDataConnection->GetAPITable(name)->Name(), name + QStringLiteral("_clone"));
  }
  // Lookup wants the full tbl_ name; one it does not know gives null rather than an exception.
  EXPECT_EQ(Session().modDataConnection->GetAPITable(QStringLiteral("topics")),
            nullptr);  // a logical name
  EXPECT_EQ(Session().modDataConnection->GetTable(QStringLiteral("tbl_topics"))->BusinessRulesID(),
            QStringLiteral("ClientRules.Topics"));
}

TEST_F(DataConnectionTest, BulkChangeBracketNestsAndOnlyTheOuterPairTouchesControls) {
  TmodDataConnection& m = *Session().modDataConnection;
  const QString topics = QStringLiteral("tbl_topics");
  QStringList notices;  // the topics table's, and whether any other table was told
  // The callback hears about every table whose controls change, so it filters for topics. The
  // returned number is the handle that RemoveControlsNotice needs.
  const int notice = m.AddControlsNotice([&](const QString& aTable, bool aDisabled) {
    if (aTable == topics) notices << (aDisabled ? "off" : "on");
  });
  m.BeginUpdateDataControls(DataCtrlGroups({dcgTopics}));
  m.BeginUpdateDataControls(DataCtrlGroups({dcgTopics}));
  // Two Begins still count as one disable: the inner one only deepens the bracket. The inner End
  // therefore leaves the count at 1, and the outer one brings it to 0.
  EXPECT_EQ(m.ControlsDisabledCount(topics), 1);
  m.EndUpdateDataControls(DataCtrlGroups({dcgTopics}));
  EXPECT_EQ(m.ControlsDisabledCount(topics), 1);
  m.EndUpdateDataControls(DataCtrlGroups({dcgTopics}));
  EXPECT_EQ(m.ControlsDisabledCount(topics), 0);
  EXPECT_EQ(m.ControlsDisabledCount(QStringLiteral("tbl_topicsmeta")), 0);
  EXPECT_EQ(notices, (QStringList{"off", "on"}));  // once for the outer pair

  // Ending an unopened bracket re-enables the group (vlxmeta brings status along) and keeps 0.
  m.ForceDataControlsDeactivation(dcgAll);
  // Forcing disables the tables without opening a bracket, so the End that follows has no Begin to
  // match.
  EXPECT_EQ(m.ControlsDisabledCount(QStringLiteral("tbl_status")), 1);
  m.EndUpdateDataControls(DataCtrlGroups({dcgVlx}));
  // The unmatched End must not push the counter to -1, or the next Begin would bring it to 0 and
  // no longer count as the outer one.
  EXPECT_EQ(m.DataControlsUpdateCount(), 0);
  EXPECT_EQ(m.ControlsDisabledCount(QStringLiteral("tbl_vlxmeta")), 0);
  EXPECT_EQ(m.ControlsDisabledCount(QStringLiteral("tbl_status")), 0);
  // Topics is not in the group that was just ended, so it stays disabled until the forced
  // activation below.
  EXPECT_EQ(m.ControlsDisabledCount(topics), 1);
  m.ForceDataControlsActivation(dcgAll);
  // The second pair comes from the forced calls: "off" from the deactivation and "on" from the
  // activation. The End for dcgVlx added nothing for topics.
  EXPECT_EQ(notices, (QStringList{"off", "on", "off", "on"}));
  m.RemoveControlsNotice(notice);
  m.ForceDataControlsDeactivation(dcgAll);
  m.ForceDataControlsActivation(dcgAll);
  // The last forced pair would have made this 6 if the notice were still registered.
  EXPECT_EQ(notices.size(), 4);
}

TEST_F(DataConnectionTest, NewSaveCloseAndReopen) {
  const QString file = File("guide.vlx");
  const QString id = Session().VlxProjects->NewProject(file);
  ASSERT_EQ(id.size(), 32);
  // NewProject runs the close step first, so the close pair is raised inside the new pair even
  // though no project was open.
  EXPECT_EQ(FSeen, (QStringList{"OnBeforeProjectNew", "OnBeforeProjectClose", "OnAfterProjectClose",
                                "OnProjectNameChanged", "OnAfterProjectNew"}));
  EXPECT_TRUE(Session().VlxProjects->GetProjectIsOpen());
  // A new project counts as modified and never saved from the start, yet its lock file is already
  // there.
  EXPECT_TRUE(Session().VlxProjects->GetProjectModified());
  EXPECT_TRUE(Session().VlxProjects->GetProjectNeverSaved());
  EXPECT_TRUE(QFileInfo::exists(LockOf(file)));

  Session().VlxProjects->SetProjectAuthor(QStringLiteral("Ann Writer"));
  Session().VlxProjects->SetProjectTitle(QStringLiteral("The Guide"));
  EXPECT_EQ(Session().VlxProjects->GetProjectAuthor(), QStringLiteral("Ann Writer"));
  EXPECT_EQ(Session().VlxProjects->GetProjectTitle(), QStringLiteral("The Guide"));
  EXPECT_EQ(Session().VlxProjects->GetProjectLanguage(), 1033);
  // Drops the events of NewProject so that the next comparison covers the save alone.
  FSeen.clear();
  Session().VlxProjects->SaveProject();
  EXPECT_EQ(FSeen, (QStringList{"OnBeforeProjectSave", "OnAfterProjectSave"}));
  EXPECT_FALSE(Session().VlxProjects->GetProjectModified());
  EXPECT_FALSE(Session().VlxProjects->GetProjectNeverSaved());
  Session().VlxProjects->CloseProject();
  EXPECT_FALSE(Session().VlxProjects->GetProjectIsOpen());
  EXPECT_FALSE(Session().VlxProjects->GetProjectBusy());
  EXPECT_FALSE(QFileInfo::exists(LockOf(file)));
  // Read after the close and past the client, so the value must come from the file and not from
  // rows still in memory.
  EXPECT_EQ(QueryText(file, "SELECT author FROM projects"), QStringLiteral("Ann Writer"));

  // The id belongs to the stored project: opening the file again gives the same one that
  // NewProject returned.
  EXPECT_EQ(Session().VlxProjects->OpenProject(file, false), id);
  EXPECT_TRUE(QFileInfo::exists(LockOf(file)));
  EXPECT_EQ(Session().VlxProjects->GetProjectAuthor(), QStringLiteral("Ann Writer"));
  EXPECT_EQ(Session().VlxProjects->GetProjectName(), file);
  // Loading the rows must not count as a change. This also proves that the flag checked at the end
  // comes from the posted tag.
  EXPECT_FALSE(Session().VlxProjects->GetProjectModified());
  // Posting a row of any table marks the project modified.
  TMemDataTable& tags = Api("tags");
  tags.Append();
  tags.SetValue(tags.FieldIndex(QStringLiteral("name")), TValue(QStringLiteral("Beta")));
  tags.Post();
  EXPECT_TRUE(Session().VlxProjects->GetProjectModified());
}

TEST_F(DataConnectionTest, LanguageCharsetAndStyleSheetTexts) {
  EXPECT_EQ(Session().VlxProjects->GetProjectLanguage(), 1033);  // no project: the defaults
  EXPECT_EQ(Session().VlxProjects->GetProjectCharset(), 0);
  ASSERT_FALSE(Session().VlxProjects->NewProject(File("texts.vlx")).isEmpty());
  struct TCase {
    int Language;
    QString Short, Long;
  };
  // Language 2057 gives "en" in the short form and "en-gb" in the long one. For 0x7FFF both forms
  // read "en", so the long form can come without a region.
  for (const TCase& c :
       std::vector<TCase>{{1036, "fr", "fr-fr"}, {1033, "en", "en-us"}, {2057, "en", "en-gb"}, {0x7FFF, "en", "en"}}) {
    Session().VlxProjects->SetProjectLanguage(c.Language);
    EXPECT_EQ(Session().VlxProjects->GetProjectLanguageCodeAsHtml(true), c.Short) << c.Language;
    EXPECT_EQ(Session().VlxProjects->GetProjectLanguageCodeAsHtml(false), c.Long) << c.Language;
  }
  // Charset 77 gives the same text as charset 0, which shows the fallback for a value without a
  // name of its own.
  for (const auto& [charset, html] : std::vector<std::pair<int, QString>>{
           {0, "windows-1252"}, {204, "windows-1251"}, {128, "shift-jis"}, {77, "windows-1252"}}) {
    Session().VlxProjects->SetProjectCharset(charset);
    EXPECT_EQ(Session().VlxProjects->GetProjectCharsetAsHtml(), html) << charset;
  }
  // The answer is itself a CSS comment, so it can stand where style sheet text is expected.
  EXPECT_EQ(
      Session().VlxProjects->GetProjectCssContent(),
      QStringLiteral("/* This HTML content is not available yet: it is only available when generating an HTML related "
                     "documentation. */"));
}

TEST_F(DataConnectionTest, RefusedChangesKeepTheProjectModifiedAndPending) {
  ASSERT_FALSE(Session().VlxProjects->NewProject(File("refused.vlx")).isEmpty());
  // This first save leaves nothing pending, so the duplicate row below is the only change the next
  // save sends.
  Session().VlxProjects->SaveProject();
  TMemDataTable& keywords = Api("keywords");
  keywords.Append();  // the root keyword's key again: the file refuses it
  keywords.SetValue(keywords.FieldIndex(QStringLiteral("idkeywords")), TValue(QString::fromUtf16(RootKeywordId)));
  // The post succeeds: the client table takes the duplicate key, and the conflict only shows when
  // the save reaches the file.
  keywords.Post();
  FSeen.clear();
  EXPECT_THROW(Session().VlxProjects->SaveProject(), EVlxSaveFailedError);
  // The after event stands for a completed save, so a refused one stops at the before event.
  EXPECT_EQ(FSeen, QStringList{"OnBeforeProjectSave"});
  EXPECT_TRUE(Session().VlxProjects->GetProjectModified());
  EXPECT_FALSE(Session().VlxProjects->GetProjectBusy());
  // The one appended row is still waiting. Dropping it on failure would lose the user's edit, and
  // clearing the modified flag would hide that it was never stored.
  EXPECT_EQ(keywords.ChangeCount(), 1);
}

TEST_F(DataConnectionTest, WithNoProjectOpenEditsFailAndDeleteAnswersFalse) {
  // Each call is paired with its name, so SCOPED_TRACE can tell which one a failure belongs to.
  for (const auto& [name, call] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"SaveProject", [this] { Session().VlxProjects->SaveProject(); }},
           {"SetProjectTitle", [this] { Session().VlxProjects->SetProjectTitle(QStringLiteral("Title")); }}}) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no failure";
    } catch (const rtl::Exception& e) {
      // rtl::Exception is a general type, so the text is compared to make sure that the call
      // failed for this reason.
      EXPECT_EQ(e.Message(), QStringLiteral("No project is open"));
    }
  }
  // Deleting differs from the edits above: having nothing to delete is an ordinary answer and not
  // an exception.
  EXPECT_FALSE(Session().VlxProjects->DeleteProject());
}

TEST_F(DataConnectionTest, RefusedOpenClearsTheIdAndTheFlag) {
  ASSERT_FALSE(Session().VlxProjects->NewProject(File("first.vlx")).isEmpty());
  // A missing file reaches the caller as a typed exception, unlike the failing subscriber in the
  // next test, where OpenProject answers with an empty id.
  EXPECT_THROW(Session().VlxProjects->OpenProject(File("missing.vlx"), false),
               libvlx5::EVlxProjectFileDoesntExistException);
  EXPECT_TRUE(Session().VlxProjects->GetProjectId().isEmpty());
  EXPECT_FALSE(Session().VlxProjects->GetProjectBusy());
  EXPECT_FALSE(Session().VlxProjects->GetProjectIsOpen());  // the previous project was closed first
  // Closing the first project also gave up its lock, so the refused open leaves neither file held.
  EXPECT_FALSE(QFileInfo::exists(LockOf(File("first.vlx"))));
}

TEST_F(DataConnectionTest, AFailureAfterTheServerOpenedTheFileGivesItBack) {
  const QString file = File("damaged.vlx");
  ASSERT_FALSE(Session().VlxProjects->NewProject(file).isEmpty());
  Session().VlxProjects->SaveProject();
  Session().VlxProjects->CloseProject();
  {
    // A subscriber that fails while the project opens.
    auto failing =
        FEvents->OnAfterProjectOpen().Subscribe([] { throw rtl::Exception(QStringLiteral("subscriber failed")); });
    // The subscriber throws once the server already holds the file. OpenProject does not pass the
    // exception on but returns an empty id. The subscription ends with this block, so the last
    // open of the test runs without it.
    EXPECT_TRUE(Session().VlxProjects->OpenProject(file, false).isEmpty());
  }
  EXPECT_FALSE(Session().VlxProjects->GetProjectIsOpen());
  EXPECT_FALSE(Session().VlxProjects->GetProjectBusy());
  EXPECT_FALSE(QFileInfo::exists(LockOf(file)));
  // The file is free again.
  EXPECT_FALSE(Session().VlxProjects->OpenProject(file, false).isEmpty());
}

TEST_F(DataConnectionTest, TopicFieldEventsNameTheEditedRowAndStayQuietInABracket) {
  ASSERT_FALSE(Session().VlxProjects->NewProject(File("events.vlx")).isEmpty());
  std::vector<std::tuple<QString, int, int>> seen;
  auto sub = FEvents->OnTopicHelpContextChanged().Subscribe(
      [&](const QString& aId, int aOld, int aNew) { seen.emplace_back(aId, aOld, aNew); });
  // Two cursors over the same topics: the designed table keeps the user's position while the clone
  // does the editing.
  TMemDataTable& designed = *Session().modDataConnection->GetTable(QStringLiteral("tbl_topics"));
  TMemDataTable& clone = Api("topics");
  designed.First();  // the user's current row stays on the first topic
  clone.Append();
  clone.SetValue(clone.FieldIndex(QStringLiteral("idtopics")), TValue(QStringLiteral("T2")));
  clone.Post();
  // Makes the new row current by its key instead of relying on where the cursor stands after the
  // post.
  ASSERT_TRUE(clone.Locate(QStringLiteral("idtopics"), {TValue(QStringLiteral("T2"))}));
  clone.Edit();
  clone.SetValue(clone.FieldIndex(QStringLiteral("helpcontext")), TValue(7));
  clone.Post();
  // One event in all: appending the topic raised none, only the change of its help context did.
  ASSERT_EQ(seen.size(), 1u);
  // The id must be that of the clone's row, T2, and not that of the designed table's current row.
  // A help context that was never set reports 0 as the old value.
  EXPECT_EQ(seen[0], std::make_tuple(QStringLiteral("T2"), 0, 7));
  // Inside the bracket the change from 7 to 8 raises no event, and closing the bracket does not
  // deliver it late, so the list stays at one entry.
  Session().modDataConnection->BeginUpdateDataControls(dcgAll);
  clone.Edit();
  clone.SetValue(clone.FieldIndex(QStringLiteral("helpcontext")), TValue(8));
  clone.Post();
  Session().modDataConnection->EndUpdateDataControls(dcgAll);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DataConnectionTest, UnnamedProjectStaysUnnamedAndDeleteRemovesTheFile) {
  // An empty file name is accepted here; the refusal comes only with the save.
  ASSERT_FALSE(Session().VlxProjects->NewProject(QString()).isEmpty());
  EXPECT_TRUE(Session().VlxProjects->GetProjectName().isEmpty());
  EXPECT_TRUE(Session().VlxProjects->GetProjectModified());
  // Saving it would store nothing lasting: refused, and it stays modified.
  try {
    Session().VlxProjects->SaveProject();
    ADD_FAILURE() << "saved";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The project has no file name yet: it can only be saved once it has one"));
  }
  EXPECT_TRUE(Session().VlxProjects->GetProjectName().isEmpty());
  EXPECT_TRUE(Session().VlxProjects->GetProjectModified());

  const QString file = File("doomed.vlx");
  // The unnamed project is still open and modified at this point, and neither keeps a new one from
  // being created.
  ASSERT_FALSE(Session().VlxProjects->NewProject(file).isEmpty());
  Session().VlxProjects->SaveProject();
  EXPECT_TRUE(Session().VlxProjects->DeleteProject());
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(Session().VlxProjects->GetProjectIsOpen());
}

TEST_F(DataConnectionTest, MoveKeepsTheProjectOpenUnderItsNewName) {
  const QString from = File("old.vlx"), to = File("new.vlx");
  ASSERT_FALSE(Session().VlxProjects->NewProject(from).isEmpty());
  Session().VlxProjects->SetProjectAuthor(QStringLiteral("Moved"));
  Session().VlxProjects->SaveProject();
  // The author is saved before the move, so the same text can be checked twice: through the client
  // while the project is open, and in the moved file after the close.
  EXPECT_TRUE(Session().VlxProjects->MoveProject(to));
  EXPECT_EQ(Session().VlxProjects->GetProjectName(), to);
  // The old file is gone, so this is a real move and not a copy.
  EXPECT_FALSE(QFileInfo::exists(from));
  EXPECT_EQ(Session().VlxProjects->GetProjectAuthor(), QStringLiteral("Moved"));
  Session().VlxProjects->CloseProject();
  EXPECT_EQ(QueryText(to, "SELECT author FROM projects"), QStringLiteral("Moved"));
}

}  // namespace

namespace {

// ---- the TCP road: a remote project server over TLS (the loopback test host) ----

int GPromptCalls = 0;
// False plays a user who cancels the dialog.
bool GPromptAnswers = true;
// A plain function handed over by pointer has no fixture to store its state in, hence the globals
// above. It counts the call before it looks at the answer, so a cancelled prompt counts too.
bool TestPrompt(QString& aUserName, QString& aPassword, bool& doStorePassword) {
  ++GPromptCalls;
  if (!GPromptAnswers) return false;
  aUserName = aPassword = QStringLiteral("HomeSession");  // what the test host's server accepts
  doStorePassword = false;
  return true;
}

// Adds a TLS server host and a scripted login prompt to the base fixture.
class TcpRoadTest : public DataConnectionTest {
 protected:
  void SetUp() override {
    DataConnectionTest::SetUp();
    GPromptCalls = 0;
    GPromptAnswers = true;
    // The prompt is set on the class and not on a session, so it would stay installed for later
    // tests if TearDown did not clear it.
    TmodDataConnection::SetLoginPrompt(&TestPrompt);
    FHost = std::make_unique<test::TVlxTestTcpHost>(QStringLiteral(VLX_SERVER_LIBRARY));
  }
  // The base teardown ends the client session first, while the host still runs and can answer it.
  // Only then do the prompt and the host go.
  void TearDown() override {
    DataConnectionTest::TearDown();
    TmodDataConnection::SetLoginPrompt(nullptr);
    FHost.reset();
  }
  std::unique_ptr<test::TVlxTestTcpHost> FHost;
};

TEST_F(TcpRoadTest, LogsInWithTheUsersCredentialsThenCreatesAndSavesAProject) {
  // The host's certificate is self-signed, so the client must be given it as a trust anchor.
  // Without it the connection is refused, as the last test shows.
  Session().modDataConnection->ConnectTcp(FHost->Host(), FHost->Port(), FHost->CaCertificatePem());
  EXPECT_TRUE(Session().modDataConnection->ServicesOnTcp());
  EXPECT_TRUE(Session().modDataConnection->IsServerMode());
  EXPECT_TRUE(Session().modDataConnection->RefreshTimerEnabled());
  const QString file = File("remote.vlx");
  ASSERT_FALSE(Session().VlxProjects->NewProject(file).isEmpty());
  // One prompt covers both connecting and creating the project; a second would mean that the login
  // was asked for again.
  EXPECT_EQ(GPromptCalls, 1);
  Session().VlxProjects->SetProjectAuthor(QStringLiteral("Remote Writer"));
  Session().VlxProjects->SaveProject();
  Session().modDataConnection->tmrRefreshTimer();  // a refresh with nothing pending keeps the rows
  EXPECT_EQ(Session().VlxProjects->GetProjectAuthor(), QStringLiteral("Remote Writer"));
  Session().VlxProjects->CloseProject();
  // The host runs on the loopback of this machine, so the file it wrote can be read here directly.
  EXPECT_EQ(QueryText(file, "SELECT author FROM projects"), QStringLiteral("Remote Writer"));
  Session().modDataConnection->UseInProcessChannel();
  EXPECT_FALSE(Session().modDataConnection->IsServerMode());
}

TEST_F(TcpRoadTest, ACancelledPromptNeverFallsBackToTheLocalCredential) {
  GPromptAnswers = false;
  Session().modDataConnection->ConnectTcp(FHost->Host(), FHost->Port(), FHost->CaCertificatePem());
  // Cancelling gives an empty id and not an exception; the user learns the reason from the
  // notifications checked below.
  EXPECT_TRUE(Session().VlxProjects->NewProject(File("never.vlx")).isEmpty());
  EXPECT_FALSE(Session().modDataConnection->IsLoggedIn());
  EXPECT_TRUE(vlx::test::TRecordingNotification::Messages.contains(
      QStringLiteral("Login has been cancelled. Please try again to access the server.")));
  // Both messages are expected: the cancelled prompt is reported first by itself and also as a
  // failed login.
  EXPECT_TRUE(vlx::test::TRecordingNotification::Messages.contains(
      QStringLiteral("Incorrect login information. Please check the provided user name and password and try again.")));
  EXPECT_FALSE(QFileInfo::exists(File("never.vlx")));
}

TEST_F(TcpRoadTest, AnUntrustedServerIsRefusedAndTheChannelEndsInactive) {
  // No trust anchor given: the system's anchors do not know the host's self-signed certificate.
  EXPECT_THROW(Session().modDataConnection->ConnectTcp(FHost->Host(), FHost->Port()), remoting::ESocketError);
  // A failed handshake must not leave the channel marked active, or later calls would take it for
  // a usable connection.
  EXPECT_FALSE(Session().modDataConnection->ChannelTCP().Active());
  // An ASSERT because last() below may not be called on an empty list.
  ASSERT_FALSE(vlx::test::TRecordingNotification::Messages.isEmpty());
  // Only the start is compared, as the rest of the message carries the details of the error.
  EXPECT_TRUE(vlx::test::TRecordingNotification::Messages.last().startsWith(
      QStringLiteral("An error occurred while connecting to the server: ")))
      << vlx::test::TRecordingNotification::Messages.last().toStdString();
}

}  // namespace
