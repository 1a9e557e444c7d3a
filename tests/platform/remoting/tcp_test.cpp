#include "platform/remoting/tcp.h"

#include <gtest/gtest.h>

#include <QSslConfiguration>
#include <QSslSocket>
#include <QtEndian>
#include <thread>

#include "platform/remoting/tcp_module.h"
#include "platform/rtl/modules.h"
#include "tests/platform/remoting/echo_service.h"
#include "tests/platform/remoting/qt_application.h"
#include "tests/support/tcp_host/certificate.h"

namespace vlx::remoting {
namespace {

// Every case runs in the clear and over TLS.
struct TcpFixture : ::testing::TestWithParam<TTcpSecurity> {
  static void SetUpTestSuite() {
    test::EnsureApplication();
    Identity = vlx::test::MakeSelfSignedCertificate();
  }
  static inline vlx::test::TVlxTestCertificate Identity;

  TDispatcher Dispatcher;
  TTcpServer Server{Dispatcher};
  std::shared_ptr<TTcpChannel> Channel;
  std::unique_ptr<TRemoteService> Open;
  std::unique_ptr<TRemoteService> Guarded;

  void SetUp() override {
    RegisterRemoteException<test::ETestError>();
    test::RegisterEchoServices(Dispatcher);
    if (Tls()) Server.SetIdentity(Identity.CertificatePem, Identity.PrivateKeyPem);
    Server.Listen(QStringLiteral("127.0.0.1"), 0);
    Channel = MakeChannel();
    Open = std::make_unique<TRemoteService>(QStringLiteral("TestLib"), QStringLiteral("Open"), Channel);
    Guarded = std::make_unique<TRemoteService>(QStringLiteral("TestLib"), QStringLiteral("Guarded"), Channel,
                                               Open->ClientId());
  }

  bool Tls() const { return GetParam() == TTcpSecurity::Tls; }

  std::shared_ptr<TTcpChannel> MakeChannel() {
    auto channel = std::make_shared<TTcpChannel>(QStringLiteral("127.0.0.1"), Server.Port());
    channel->SetConnectTimeout(2000);
    if (Tls()) channel->SetTrustedCertificates(Identity.CertificatePem);
    EXPECT_EQ(channel->Security(), GetParam());
    return channel;
  }

  int SocketErrorOf(const std::function<void()>& aCall) {
    try {
      aCall();
    } catch (const ESocketError& e) {
      return e.ErrorCode();
    }
    return -1;
  }
};

TEST_P(TcpFixture, ResultsExceptionsAndSessionsTravelOverTcp) {
  int connected = 0;
  Channel->SetOnConnected([&] { ++connected; });
  TRoParams in;
  in.Add(QStringLiteral("aBlob"), TRoValue::Binary(QByteArray(1 << 20, 'x')));  // many TCP segments
  in.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("ü")));
  TRoParams expected = in;
  EXPECT_EQ(Open->Call(QStringLiteral("Echo"), std::move(in))
                .Get(QStringLiteral("Result"), TRoType::Record)
                .AsRecord()
                .Fields,
            expected);

  TRoParams fail;
  fail.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("over tcp")));
  fail.Add(QStringLiteral("aCode"), TRoValue::Integer(9));
  try {
    Open->Call(QStringLiteral("Fail"), std::move(fail));
    FAIL();
  } catch (const test::ETestError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("over tcp"));
    EXPECT_EQ(e.Code(), 9);
  }

  EXPECT_THROW(Guarded->Call(QStringLiteral("WhoAmI"), {}), ESessionNotFoundError);
  TRoParams login;
  login.Add(QStringLiteral("aUser"), TRoValue::Utf8String(QStringLiteral("remote")));
  Open->Call(QStringLiteral("Login"), std::move(login));
  EXPECT_EQ(
      Guarded->Call(QStringLiteral("WhoAmI"), {}).Get(QStringLiteral("Result"), TRoType::WideString).AsWideString(),
      QStringLiteral("remote"));
  EXPECT_EQ(connected, 1);  // one connection for all calls
  EXPECT_TRUE(Channel->Active());
}

TEST_P(TcpFixture, TheServerPushesEventsOverTheConnection) {
  QStringList texts;
  Channel->SetOnEvent([&](const TRoMessage& aEvent) {
    texts << aEvent.Params.Get(QStringLiteral("aText"), TRoType::WideString).AsWideString();
  });
  TRoParams in;
  in.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("table changed")));
  EXPECT_EQ(
      Open->Call(QStringLiteral("Notify"), std::move(in)).Get(QStringLiteral("Result"), TRoType::Integer).AsInteger(),
      1);
  int delivered = 0;
  for (int i = 0; i < 20 && delivered == 0; ++i) delivered += Channel->ProcessEvents(100);
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(texts, QStringList{QStringLiteral("table changed")});

  Channel->SetActive(false);  // the connection's session takes no more events
  for (int i = 0; i < 50 && Dispatcher.Events().HasSession(Open->ClientId()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Dispatcher.Events().HasSession(Open->ClientId()));
}

TEST_P(TcpFixture, AClientThatConnectsAgainKeepsItsEventsOnTheNewConnection) {
  Open->Call(QStringLiteral("Echo"), {});  // the first connection of the client id
  auto second = MakeChannel();
  QStringList texts;
  second->SetOnEvent([&](const TRoMessage& aEvent) {
    texts << aEvent.Params.Get(QStringLiteral("aText"), TRoType::WideString).AsWideString();
  });
  TRemoteService again(QStringLiteral("TestLib"), QStringLiteral("Open"), second, Open->ClientId());
  again.Call(QStringLiteral("Echo"), {});
  Channel->SetActive(false);  // the old connection closes after the new one has spoken
  for (int i = 0; i < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  TRoParams in;
  in.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("still heard")));
  EXPECT_EQ(
      again.Call(QStringLiteral("Notify"), std::move(in)).Get(QStringLiteral("Result"), TRoType::Integer).AsInteger(),
      1);
  for (int i = 0; i < 20 && texts.isEmpty(); ++i) second->ProcessEvents(100);
  EXPECT_EQ(texts, QStringList{QStringLiteral("still heard")});
}

TEST_P(TcpFixture, SocketFailuresCarryTheirErrorNumbersAndMayBeRetried) {
  quint16 port = Server.Port();
  Open->Call(QStringLiteral("Echo"), {});
  int disconnected = 0;
  Channel->SetOnDisconnected([&] { ++disconnected; });
  Server.Close();
  EXPECT_EQ(SocketErrorOf([&] { Open->Call(QStringLiteral("Echo"), {}); }), 10054);  // reset under the call
  EXPECT_EQ(disconnected, 1);
  EXPECT_FALSE(Channel->Active());

  int reported = 0;
  Channel->SetOnException([&](const vlx::rtl::Exception&, bool& aRetry) {
    ++reported;
    aRetry = false;
  });
  EXPECT_EQ(SocketErrorOf([&] { Open->Call(QStringLiteral("Echo"), {}); }), 10061);  // refused
  EXPECT_EQ(reported, 1);

  // The handler may bring the server back and ask for the call again.
  Channel->SetOnException([&](const vlx::rtl::Exception&, bool& aRetry) {
    Server.Listen(QStringLiteral("127.0.0.1"), port);
    aRetry = true;
  });
  EXPECT_EQ(Open->Call(QStringLiteral("Echo"), {}).Count(), 1);
}

TEST_P(TcpFixture, ACallThatGetsNoAnswerInTimeFails) {
  TServiceRegistration slow;
  slow.InterfaceName = QStringLiteral("Slow");
  slow.Operations.insert(QStringLiteral("Wait"),
                         [](TCallContext&) { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
  Dispatcher.RegisterService(std::move(slow));
  TRemoteService service(QStringLiteral("TestLib"), QStringLiteral("Slow"), Channel);
  Channel->SetCallTimeout(100);
  EXPECT_EQ(SocketErrorOf([&] { service.Call(QStringLiteral("Wait"), {}); }), 10060);
  EXPECT_FALSE(Channel->Active());
}

TEST_P(TcpFixture, TheServerDropsAConnectionThatAnnouncesAnOversizedFrame) {
  QSslSocket raw;
  if (Tls()) {
    QSslConfiguration config = raw.sslConfiguration();
    config.setCaCertificates(QSslCertificate::fromData(Identity.CertificatePem));
    raw.setSslConfiguration(config);
    raw.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Server.Port());
    ASSERT_TRUE(raw.waitForEncrypted(2000)) << raw.errorString().toStdString();
  } else {
    raw.connectToHost(QStringLiteral("127.0.0.1"), Server.Port());
    ASSERT_TRUE(raw.waitForConnected(2000));
  }
  QByteArray header(4, Qt::Uninitialized);
  qToLittleEndian<quint32>(0xFFFFFFF0u, header.data());
  raw.write(header);
  raw.waitForBytesWritten(1000);
  EXPECT_TRUE(raw.state() == QAbstractSocket::UnconnectedState || raw.waitForDisconnected(2000));

  // Others are still served.
  EXPECT_EQ(Open->Call(QStringLiteral("Echo"), {}).Count(), 1);
  EXPECT_THROW(Server.Listen(), EChannelError);  // already listening
}

// The sockets live in a module beside the program; a module or entry that is not there is named.
TEST(TcpModule, IsLoadedFromTheProgramsFolderAndAMissingOneIsNamed) {
  test::EnsureApplication();
  const QString module = QString::fromLatin1(VlxTcpModuleFile);
  EXPECT_EQ(rtl::OwnModulePath(module), QCoreApplication::applicationDirPath() + u'/' + module);
  void* entry = rtl::OwnModuleEntry(module, VlxTcpModuleEntryName);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(rtl::OwnModuleEntry(module, VlxTcpModuleEntryName), entry);
  struct TCase {
    QString File;
    const char* Entry;
  };
  for (const TCase& c : {TCase{QStringLiteral("vlx6nosuchmodule.so"), VlxTcpModuleEntryName},
                         TCase{module, "NoSuchEntry"}}) {
    try {
      rtl::OwnModuleEntry(c.File, c.Entry);
      ADD_FAILURE() << c.Entry;
    } catch (const rtl::EModuleError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The module \"") + rtl::OwnModulePath(c.File) + QStringLiteral("\" could not be loaded: ")))
          << e.Message().toStdString();
    }
  }
}

std::string SecurityName(const ::testing::TestParamInfo<TTcpSecurity>& aInfo) {
  return aInfo.param == TTcpSecurity::Tls ? "Tls" : "Plain";
}

INSTANTIATE_TEST_SUITE_P(Security, TcpFixture, ::testing::Values(TTcpSecurity::Plain, TTcpSecurity::Tls), SecurityName);

}  // namespace
}  // namespace vlx::remoting
