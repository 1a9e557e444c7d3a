/*
 * Drives the two service proxies against fake services over three roads (in-process, TCP and
 * shared library) and checks that results, errors and sessions come out alike on each. The fixture
 * builds the channel for the road named by the test parameter and puts a recording channel between
 * it and the proxies, so a test can decode the last response. Project calls need a login under the
 * same client id first, which is why most tests open with one. Events are tested on two of the
 * roads, and the closing tests look at invokers, the project list and typed errors without a road.
 */
#include <gtest/gtest.h>

#include "platform/remoting/channel.h"
#include "platform/remoting/dll_channel.h"
#include "platform/remoting/tcp.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/remoting/libvlx5_invk.h"
#include "shared/remoting/libvlx5_wire.h"
#include "tests/platform/remoting/qt_application.h"
#include "tests/shared/remoting/fake_services.h"

namespace vlx::libvlx5 {
namespace {

using namespace vlx::remoting;

// Serves as user id and as password: a login with this text in both places is accepted.
const QString Credential = QString::fromLatin1(test::Credential);

// Passes calls on and keeps the last response, to look at what travelled.
struct TRecordingChannel : TClientChannel {
  // Shares ownership of the road with the fixture, which keeps its own pointer for the road's
  // event functions.
  explicit TRecordingChannel(std::shared_ptr<TClientChannel> aInner) : Inner(std::move(aInner)) {}
  // The assignment stores the encoded bytes and hands the same bytes on. If Inner throws, Last
  // still holds the response of the call before.
  QByteArray Dispatch(const QByteArray& aRequest) override { return Last = Inner->Dispatch(aRequest); }
  // Decodes the stored bytes anew each time, so it needs a call made beforehand and reflects only
  // the latest one.
  TRoMessage LastResponse() const { return DecodeMessage(Last); }
  std::shared_ptr<TClientChannel> Inner;
  QByteArray Last;
};

// Selects the channel that SetUp builds. A new value needs a case there, a name in RoadName and a
// place in the Values lists further down.
enum class TRoad { InProcess, Tcp, Library };

// GoogleTest appends this text to the test names, so each road needs its own, made of letters,
// digits or underscores.
std::string RoadName(const ::testing::TestParamInfo<TRoad>& aInfo) {
  switch (aInfo.param) {
    case TRoad::InProcess: return "InProcess";
    case TRoad::Tcp: return "Tcp";
    case TRoad::Library: return "Library";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

// A client of the fake services over one road: proxy -> message -> channel -> invoker -> fake.
class LibVlx5Road : public ::testing::TestWithParam<TRoad> {
 protected:
  // Runs once, ahead of the first SetUp, so it precedes every server and channel the suite builds.
  static void SetUpTestSuite() { vlx::remoting::test::EnsureApplication(); }

  void SetUp() override {
    // The local channel and the TCP server answer from this dispatcher. On the library road
    // nothing reads it, because that channel is given only the path of the library.
    test::RegisterFakeServices(Dispatcher);
    switch (GetParam()) {
      case TRoad::InProcess: Inner = std::make_shared<TLocalChannel>(Dispatcher); break;
      case TRoad::Tcp: {
        Server = std::make_unique<TTcpServer>(Dispatcher);
        // Listening comes before the port is asked for: no port is passed in, so the client has to
        // take it from the server.
        Server->Listen();
        Inner = std::make_shared<TTcpChannel>(QStringLiteral("127.0.0.1"), Server->Port());
        break;
      }
      case TRoad::Library: Inner = std::make_shared<TDllChannel>(QStringLiteral(VLX_TEST_FAKE_SERVER_LIBRARY)); break;
    }
    Channel = std::make_shared<TRecordingChannel>(Inner);
    // Both proxies share one channel and one client id, so a login through Login opens the session
    // that Project needs.
    Project = std::make_unique<Tu_Svr_SvcVlx5_Proxy>(Channel, Client);
    Login = std::make_unique<Tu_Svr_SvcLogin_Proxy>(Channel, Client);
  }

  // Logs in with the credential as user id and drops the returned user info. The result is false
  // when the password is refused, so callers wrap it in ASSERT_TRUE.
  bool LogIn(Tu_Svr_SvcLogin_Proxy& aLogin, const QString& aPassword = Credential) {
    UserInfo info;
    return aLogin.Login(Credential, aPassword, info);
  }

  // Members are destroyed in reverse order: proxies, channels, server, and last this dispatcher,
  // on which the server and the local channel were built. Keep it declared first.
  TDispatcher Dispatcher;
  // Set on the TCP road only and null on the others.
  std::unique_ptr<TTcpServer> Server;
  // The road without the recorder, kept for what the recorder does not pass on: events and the
  // functions of one channel class.
  std::shared_ptr<TClientChannel> Inner;
  std::shared_ptr<TRecordingChannel> Channel;
  // GoogleTest makes a new fixture for each test, so each test has a new id and cannot find a
  // session left by an earlier one.
  QUuid Client = QUuid::createUuid();
  std::unique_ptr<Tu_Svr_SvcVlx5_Proxy> Project;
  std::unique_ptr<Tu_Svr_SvcLogin_Proxy> Login;
};

// Takes one client through refusal, login, a second login and logout with another client beside
// it, so a session shared by mistake would show in the version text.
TEST_P(LibVlx5Road, ProjectCallsNeedALoginAndSessionsKeepEachClientsState) {
  EXPECT_THROW(Project->CloseProject(), ESessionNotFoundError);
  UserInfo refused;
  // The stale value shows that a refused login resets the out parameter instead of leaving it as
  // it was.
  refused.UserID = QStringLiteral("stale");
  EXPECT_FALSE(Login->Login(Credential, QStringLiteral("wrong"), refused));
  EXPECT_EQ(refused, UserInfo());
  EXPECT_THROW(Project->CloseProject(), ESessionNotFoundError);  // no session was made

  UserInfo info;
  ASSERT_TRUE(Login->Login(Credential, Credential, info));
  EXPECT_EQ(info.SessionID, GuidToString(Client));
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(info.SessionID.size(), 38);
  EXPECT_EQ(info.UserID, Credential);
  // The blanks around the path are gone in the next answer, while the ü has to survive the way
  // there and back.
  EXPECT_EQ(Project->OpenProject(QStringLiteral("  /docs/Guide ü.vlx "), false),
            QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_EQ(Project->GetDbVersion(), QStringLiteral("SQLite: /docs/Guide ü.vlx"));

  QUuid other = QUuid::createUuid();
  // Both clients use the same channel object, so only the id tells their sessions apart.
  Tu_Svr_SvcVlx5_Proxy otherProject(Channel, other);
  Tu_Svr_SvcLogin_Proxy otherLogin(Channel, other);
  ASSERT_TRUE(LogIn(otherLogin));
  EXPECT_EQ(otherProject.GetDbVersion(), QStringLiteral("SQLite: "));  // its own session, no project

  ASSERT_TRUE(LogIn(*Login));  // a second login keeps the session and its project
  EXPECT_EQ(Project->GetDbVersion(), QStringLiteral("SQLite: /docs/Guide ü.vlx"));
  Login->Logout();
  // Logging out ends the session of this client id alone; the next line still finds the other one.
  EXPECT_THROW(Project->GetDbVersion(), ESessionNotFoundError);
  EXPECT_EQ(otherProject.GetDbVersion(), QStringLiteral("SQLite: "));
}

// The calls build on each other: a project must be open before it is vacuumed or copied, and
// content must be stored before it is read, compared or deleted.
TEST_P(LibVlx5Road, EveryOperationOfTheLibraryAnswersItsResult) {
  ASSERT_TRUE(LogIn(*Login));
  // True when the latest response carries Result and nothing else, so the input parameters were
  // not sent back. It sees one call only and must be asked before the next.
  auto resultOnly = [&] {
    TRoMessage r = Channel->LastResponse();
    return r.Params.Count() == 1 && r.Params.Name(0) == QStringLiteral("Result");
  };
  QString item = QUuid::createUuid().toString();  // the library's service object outlives a test
  QString twin = item + QStringLiteral("-twin");
  QString third = item + QStringLiteral("-third");

  Project->NoOperation();
  EXPECT_EQ(Channel->LastResponse().Params.Count(), 0);
  // This call answers under a name that is not built from its own, unlike MigrateDirectoryResponse
  // at the end of the test.
  EXPECT_EQ(Channel->LastResponse().MessageName, QStringLiteral("_GenerateExceptionResponse"));

  EXPECT_EQ(Project->NewProject(QStringLiteral("/tmp/n.vlx")), QStringLiteral("00000000000000000000000000000001"));
  EXPECT_TRUE(resultOnly());
  EXPECT_TRUE(Project->VacuumProject());
  EXPECT_TRUE(Project->CopyProject(QStringLiteral("/tmp/copy.vlx"), true));
  // The version text names the copy, so after this CopyProject the session works on the new file.
  EXPECT_EQ(Project->GetDbVersion(), QStringLiteral("SQLite: /tmp/copy.vlx"));
  EXPECT_TRUE(Project->MoveProject(QStringLiteral("/tmp/moved.vlx")));
  EXPECT_TRUE(Project->CloseProject());
  // With the project closed the answer is false rather than an error.
  EXPECT_FALSE(Project->VacuumProject());
  EXPECT_TRUE(Project->DeleteProject(QStringLiteral("/tmp/moved.vlx")));
  EXPECT_TRUE(resultOnly());

  // The length has to be given: the first byte is zero, and without the 8 the array would end
  // there and be empty. The bytes 0x01 and 0xff show that content is not treated as text.
  QByteArray content("\0\x01 zvf \xff", 8);
  EXPECT_TRUE(Project->SetTopicContent(item, content));
  EXPECT_EQ(Project->GetTopicContent(item), content);
  EXPECT_TRUE(Project->GetTopicContent(twin).isEmpty());
  EXPECT_TRUE(Project->SetLibraryItemContent(item, content));
  EXPECT_TRUE(Project->SetLibraryItemContent(twin, content));
  EXPECT_TRUE(Project->SetLibraryItemContent(third, content));
  EXPECT_EQ(Project->GetLibraryItemContent(item), content);
  // The checksum travels as decimal text, which lets an unknown item answer with an empty string.
  EXPECT_EQ(Project->GetLibraryItemContentChecksum(item), QString::number(qChecksum(content)));
  EXPECT_EQ(Project->GetLibraryItemContentChecksum(QStringLiteral("none")), QString());
  // Three items hold the same bytes. The item asked about is left out, third is excluded by the
  // list, and twin remains.
  EXPECT_EQ(Project->GetLibraryItemsWithSameContent(item, {third}), QStringList{twin});
  EXPECT_TRUE(resultOnly());
  EXPECT_TRUE(Project->DeleteLibraryItemContent(twin));
  EXPECT_TRUE(Project->DeleteLibraryItemContent(third));
  // With twin and third deleted nothing matches any more, as the item does not count as its own
  // match.
  EXPECT_TRUE(Project->GetLibraryItemsWithSameContent(item, {}).isEmpty());
  EXPECT_TRUE(Project->DeleteLibraryItemContent(item));

  // The half is exact in binary, so comparing the doubles for equality holds.
  EXPECT_EQ(Project->GetDateTime(), 45292.5);
  // Larger than 4294967295, so a cut to 32 bits anywhere on the way would show.
  EXPECT_EQ(Project->GetMemoryUsed_FastMM(), 5000000000LL);
  EXPECT_EQ(Project->GetMemoryUsed_PageFile(), -1);
  AVlxProjectInfo projects = Project->ListProjects();
  ASSERT_EQ(projects.Count(), 2);
  EXPECT_EQ(projects.Items(1).FileName, QStringLiteral("/home/writer/Guide ü.vlx"));
  EXPECT_TRUE(resultOnly());
  // The file that fails is an entry in the list beside the one that succeeds; it neither raises an
  // error nor ends the call.
  EXPECT_EQ(Project->MigrateDirectory(QStringLiteral("/p/")),
            (QStringList{QStringLiteral("/p/a.vlx: \"OK\""), QStringLiteral("/p/b.vlx: \"broken\"")}));
  EXPECT_EQ(Channel->LastResponse().MessageName, QStringLiteral("MigrateDirectoryResponse"));
  EXPECT_EQ(Channel->LastResponse().InterfaceName, QStringLiteral("u_Svr_SvcVlx5"));
  EXPECT_EQ(Channel->LastResponse().LibraryName, QStringLiteral("u_Svr_LibVlx5"));
}

TEST_P(LibVlx5Road, DataServiceOperationsCarryTheirRecordsAndArrays) {
  ASSERT_TRUE(LogIn(*Login));
  // Four parameters of different kinds, one of them without a value, to see that an empty value
  // keeps its place in the array.
  DataParameterArray params{{QStringLiteral("a"), TRoValue::Integer(1)},
                            {QStringLiteral("b"), TRoValue()},
                            {QStringLiteral("c"), TRoValue::DateTime(45000.25)},
                            {QStringLiteral("d"), TRoValue::WideString(QStringLiteral("ü"))}};
  TableRequestInfoArray infos{{true, -1, params, {}},
                              {false, 10, {}, {QStringLiteral("idtopics"), QStringLiteral("caption")}}};
  // The answer spells out what arrived: the table names, then for each request its flag, its
  // number, its count of parameters and its fields. The first gives 1,-1,4 and no fields, the
  // second 0,10,0 and two fields joined by a plus.
  EXPECT_EQ(Project->GetData({QStringLiteral("topics"), QStringLiteral("keywords")}, infos),
            QByteArray("topics,keywords|1,-1,4,|0,10,0,idtopics+caption"));
  EXPECT_EQ(Project->GetSchema(QStringLiteral("f")), QStringLiteral("schema:f"));
  // The zero byte is part of the data, hence the explicit lengths: 5 + 1 = 6 bytes go out, and
  // with the 8 of "/applied" 14 come back.
  EXPECT_EQ(Project->UpdateData(QByteArray("delta\0", 6)), QByteArray("delta\0/applied", 14));
  EXPECT_EQ(Project->ExecuteCommand(QStringLiteral("cmd"), params), 7);
  DataParameterArray output;
  EXPECT_EQ(Project->ExecuteCommandEx(QStringLiteral("cmdex"), params, output), 5);
  // The output is the input reversed, so handing back the input array unchanged would not pass.
  EXPECT_EQ(output, DataParameterArray(params.rbegin(), params.rend()));
  TRoMessage last = Channel->LastResponse();
  ASSERT_EQ(last.Params.Count(), 2);  // "Result", then the out parameter
  EXPECT_EQ(last.Params.Name(1), QStringLiteral("aOutputParameters"));
  EXPECT_EQ(Project->GetTableSchema({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a;b"));
  EXPECT_EQ(Project->GetCommandSchema({QStringLiteral("c")}), QStringLiteral("c"));
  EXPECT_EQ(Project->SQLGetData(QStringLiteral("select 1"), true, 5), QByteArray("select 1/1/5"));
  EXPECT_EQ(Project->SQLGetDataEx(QStringLiteral("s"), false, -1, QStringLiteral("<w/>")), QByteArray("s/0/-1/<w/>"));
  // The answers equal the lengths of the texts: 4 for abcd, and 2 + 1 = 3 for the pair, which
  // shows that both arguments arrive.
  EXPECT_EQ(Project->SQLExecuteCommand(QStringLiteral("abcd")), 4);
  EXPECT_EQ(Project->SQLExecuteCommandEx(QStringLiteral("ab"), QStringLiteral("c")), 3);
  EXPECT_EQ(Project->GetDatasetScripts(QStringLiteral("topics")), QStringLiteral("TOPICS"));
  Project->UnregisterForDataChangeNotification(QStringLiteral("topics"));
  EXPECT_EQ(Channel->LastResponse().Params.Count(), 0);
}

// Each file name makes the fake raise one particular error. The same call on a local fake supplies
// the text, so the message is compared with what was raised and not with a copy kept here.
TEST_P(LibVlx5Road, TypedErrorsArriveAsTheirClassWithMessageAndVersion) {
  ASSERT_TRUE(LogIn(*Login));
  struct {
    const char* File;
    const char* ClassName;
    // Zero marks the cases of other classes, for which the cast below must give null.
    int Version;  // of EVlxProjectIsTooOldException
  } cases[] = {
      {"missing.vlx", "EVlxProjectFileDoesntExistException", 0},
      {"readonly.vlx", "EVlxProjectFileIsReadOnlyException", 0},
      {"locked.vlx", "EVlxProjectIsLockedException", 0},
      {"unknown.vlx", "EVlxProjectFormatIsUnknownException", 0},
      {"old.vlx", "EVlxProjectIsTooOldException", 3},
      {"v4.vlx", "EVlxProjectIsTooOldException", 4},
      {"v5.vlx", "EVlxProjectNeedsMigrationException", 0},
      {"new.vlx", "EVlxProjectIsTooNewException", 0},
  };
  test::TFakeProjectService local;  // what the server raises, for comparison
  for (const auto& c : cases) {
    QString expected;
    try {
      // Raised and caught in this process without proxy or message, so the text is the one from
      // before the trip.
      local.OpenProject(QString::fromLatin1(c.File), false);
    } catch (const vlx::rtl::Exception& e) {
      expected = e.Message();
    } catch (...) {}
    try {
      Project->OpenProject(QString::fromLatin1(c.File), false);
      ADD_FAILURE() << c.File;
    } catch (const EVlxServerException& e) {
      EXPECT_EQ(e.ClassName(), QString::fromLatin1(c.ClassName)) << c.File;
      EXPECT_EQ(e.Message(), expected) << c.File;
      // The pointer form of the cast gives null for another class instead of throwing.
      auto* old = dynamic_cast<const EVlxProjectIsTooOldException*>(&e);
      EXPECT_EQ(old != nullptr, c.Version != 0) << c.File;
      if (old) {
        EXPECT_EQ(old->VersionToUseToMigrate(), c.Version) << c.File;
      }
    }
  }
  // With migration allowed, v5.vlx opens although the loop saw it refused, while v4.vlx is still
  // turned away.
  EXPECT_THROW(Project->OpenProject(QStringLiteral("v4.vlx"), true), EVlxProjectIsTooOldException);
  EXPECT_NO_THROW(Project->OpenProject(QStringLiteral("v5.vlx"), true));

  // A wrapped error is a plain error that keeps its text.
  try {
    // The handler for typed errors comes first, so only an error outside that family gets to the
    // second one, where class name and text are checked.
    Project->OpenProject(QStringLiteral("broken.vlx"), false);
    FAIL();
  } catch (const EVlxServerException&) {
    FAIL() << "a plain error arrived as a typed one";
  } catch (const vlx::rtl::Exception& e) {
    EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
    EXPECT_EQ(e.Message(),
              QStringLiteral("An error occurred while trying to copy the project file: \"disk - EInOutError\""));
  }
  // v5.vlx was the last project to open; the failed attempt on broken.vlx did not take its place.
  EXPECT_EQ(Project->GetDbVersion(), QStringLiteral("SQLite: v5.vlx"));  // the session went on
}

TEST_P(LibVlx5Road, TheLoginNeededHandlerLogsInOnceAndTheCallGoesThrough) {
  int asked = 0;
  // Set on the recorder because that is the channel the proxies call. The login inside uses the
  // same channel, but its service needs no session, so it does not end up here again.
  Channel->SetOnLoginNeeded([&](const ESessionNotFoundError&, bool& aRetry) {
    ++asked;
    aRetry = LogIn(*Login);
  });
  // Finds no session, so the handler logs in and the call is repeated. The next call finds the
  // session, and asked stays at 1.
  EXPECT_EQ(Project->GetDateTime(), 45292.5);
  EXPECT_EQ(Project->GetDbVersion(), QStringLiteral("SQLite: "));
  EXPECT_EQ(asked, 1);
}

// The roads that carry events (the in-process channel has none).
class LibVlx5EventRoad : public LibVlx5Road {};

TEST_P(LibVlx5EventRoad, TheDataUpdateEventReachesTheReceiver) {
  struct THandler : IDataUpdateEvent {
    QStringList Tables;
    void OnDataUpdate(const QString& TableName) override { Tables << TableName; }
  } handler;
  TDataUpdateEvent_Receiver receiver(handler);
  // Set on the road itself, as the recorder forwards nothing but Dispatch. It is in place before
  // the registration below, so an event sent during that call is not missed.
  Inner->SetOnEvent([&](const TRoMessage& aEvent) { EXPECT_TRUE(receiver.Receive(aEvent)); });
  ASSERT_TRUE(LogIn(*Login));
  // This road also needs the client announced to the library. The cast holds because SetUp builds
  // a TDllChannel for this parameter.
  if (GetParam() == TRoad::Library) {
    ASSERT_TRUE(static_cast<TDllChannel&>(*Inner).RegisterEventHandler(Client));
  }
  Project->RegisterForDataChangeNotification(QStringLiteral("topics"));
  if (GetParam() == TRoad::Tcp) {
    // Over TCP the event is picked up by processing. The loop ends as soon as a table has arrived
    // and gives up after 20 rounds, so a lost event fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 20 && handler.Tables.isEmpty(); ++i) static_cast<TTcpChannel&>(*Inner).ProcessEvents(100);
  }
  EXPECT_EQ(handler.Tables, QStringList{QStringLiteral("topics")});
}

INSTANTIATE_TEST_SUITE_P(Roads, LibVlx5Road, ::testing::Values(TRoad::InProcess, TRoad::Tcp, TRoad::Library), RoadName);
// Runs the event test only: tests written for the base fixture belong to its own suite and are not
// repeated here.
INSTANTIATE_TEST_SUITE_P(Roads, LibVlx5EventRoad, ::testing::Values(TRoad::Tcp, TRoad::Library), RoadName);

// ---- pieces on their own ----

TEST(LibVlx5Invoker, AMissingServiceObjectIsAnInterfaceCastError) {
  TDispatcher dispatcher;
  // Two ways to have no service object: a factory that returns null here, and no factory at all on
  // the next line. Both must end in the same kind of error.
  dispatcher.RegisterService(Tu_Svr_SvcVlx5_Invoker::Registration([] { return std::shared_ptr<Iu_Svr_SvcVlx5>(); }));
  dispatcher.RegisterService(Tu_Svr_SvcLogin_Invoker::Registration(nullptr));
  auto channel = std::make_shared<TLocalChannel>(dispatcher);
  QUuid client = QUuid::createUuid();
  // The project service requires a session, and without one the call would end in
  // ESessionNotFoundError instead of the error wanted here.
  dispatcher.Sessions().CreateSession(client);
  Tu_Svr_SvcVlx5_Proxy project(channel, client);
  Tu_Svr_SvcLogin_Proxy login(channel, client);
  try {
    project.OpenProject(QStringLiteral("a.vlx"), false);
    FAIL();
  } catch (const EIntfCastError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Critical error in Tu_Svr_SvcVlx5_Invoker.Invoke_OpenProject: __Instance "
                                          "does not support u_Svr_SvcVlx5 interface"));
  }
  try {
    login.Logout();
    FAIL();
  } catch (const EIntfCastError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Critical error in Tu_Svr_SvcLogin_Invoker.Invoke_Logout: __Instance "
                                          "does not support u_Svr_SvcLogin interface"));
  }
}

TEST(LibVlx5Invoker, RegistrationsFollowTheServicesContractsAndReadParametersStrictly) {
  // No factory is needed, since only the description is read and no operation is called.
  auto project = Tu_Svr_SvcVlx5_Invoker::Registration(nullptr);
  auto login = Tu_Svr_SvcLogin_Invoker::Registration(nullptr);
  EXPECT_EQ(project.InterfaceName, QStringLiteral("u_Svr_SvcVlx5"));
  EXPECT_TRUE(project.RequiresSession);
  EXPECT_TRUE(project.OneCallAtATime);
  EXPECT_EQ(project.Operations.size(), 21 + 2 + 14);  // with BeginSave and EndSave
  EXPECT_EQ(login.InterfaceName, QStringLiteral("u_Svr_SvcLogin"));
  EXPECT_FALSE(login.RequiresSession);
  EXPECT_FALSE(login.OneCallAtATime);
  EXPECT_EQ(login.Operations.size(), 3);

  TDispatcher dispatcher;
  test::RegisterFakeServices(dispatcher);
  // Built by hand because the proxy chooses the parameter types itself. The text is fine and only
  // its type differs from the one expected.
  TRoMessage request;
  request.ClientId = QUuid::createUuid();
  dispatcher.Sessions().CreateSession(request.ClientId);
  request.InterfaceName = QStringLiteral("u_Svr_SvcVlx5");
  request.MessageName = QStringLiteral("OpenProject");
  request.Params.Add(QStringLiteral("aProjectName"), TRoValue::Utf8String(QStringLiteral("a.vlx")));
  request.Params.Add(QStringLiteral("doApplyMigration"), TRoValue::Boolean(false));
  // The dispatcher puts the error into the answer instead of throwing it, so class and message are
  // read from there.
  TRoMessage answer = dispatcher.Dispatch(request);
  EXPECT_EQ(answer.ExceptionClass, QStringLiteral("EMessageFormatError"));
  EXPECT_EQ(answer.ExceptionMessage,
            QStringLiteral("Parameter \"aProjectName\" should be WideString but is Utf8String"));
}

TEST(LibVlx5Types, TheProjectInfoArrayChecksItsIndexes) {
  AVlxProjectInfo list;
  EXPECT_EQ(list.Add({QStringLiteral("a.vlx")}), 0);
  EXPECT_EQ(list.Add({QStringLiteral("b.vlx")}), 1);
  list.SetItems(0, {QStringLiteral("c.vlx")});
  AVlxProjectInfo copy = list;  // a copy owns its own elements
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).FileName, QStringLiteral("b.vlx"));
  EXPECT_EQ(copy.Items(0).FileName, QStringLiteral("c.vlx"));
  // One element is left, so 0 is the only valid index and 1 is the first beyond the end. Delete
  // words its message differently from the accessors.
  struct {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[&] { list.Items(1); }, "Array index out of bounds (1)."},
      {[&] { list.Items(-1); }, "Array index out of bounds (-1)."},
      {[&] { list.SetItems(5, {}); }, "Array index out of bounds (5)."},
      {[&] { list.Delete(1); }, "Invalid index 1"},
  };
  for (const auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << c.Message;
    } catch (const vlx::rtl::EListError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Uses the copy, which still has its elements after the original list was cleared.
  EXPECT_EQ(wire::ProjectInfoArrayFrom(wire::ToValue(copy)), copy);
  EXPECT_TRUE(wire::ProjectInfoArrayFrom(TRoValue()).Count() == 0);  // nil reads as empty
  // An element of another struct type is refused, not read as a blank project entry.
  EXPECT_THROW(wire::ProjectInfoArrayFrom(TRoValue::Array({wire::ToValue(UserInfo())})), EMessageFormatError);
}

TEST(LibVlx5Types, TheTooOldErrorKeepsItsVersionInCopiesAndOnTheWire) {
  RegisterLibVlx5();
  EVlxProjectIsTooOldException original(QStringLiteral("too old"), 4);
  // make_exception_ptr copies the error too, so a version lost in copying would not get as far as
  // the message.
  EVlxProjectIsTooOldException copy = original;
  EXPECT_EQ(copy.VersionToUseToMigrate(), 4);

  TRoMessage m;
  ExceptionToMessage(std::make_exception_ptr(original), m);
  EXPECT_EQ(m.ExceptionClass, QStringLiteral("EVlxProjectIsTooOldException"));
  EXPECT_EQ(m.Params.Get(QStringLiteral("VersionToUseToMigrate"), TRoType::Integer).AsInteger(), 4);

  // Emptied first, so the field is present once and with the wrong type. Class name and text stay
  // as the conversion left them.
  m.Params = TRoParams();
  m.Params.Add(QStringLiteral("VersionToUseToMigrate"), TRoValue::WideString(QStringLiteral("4")));
  try {
    RaiseRemoteException(m);
    FAIL();
  } catch (const EMessageFormatError& e) {
    // Only the beginning is compared; the reason for the failure may follow it.
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Cannot read field \"VersionToUseToMigrate\" of EVlxProjectIsTooOldException \"too old\"")))
        << e.Message().toStdString();
  }
}

}  // namespace
}  // namespace vlx::libvlx5
