// TLS on the TCP channel: who is trusted, which names are checked, and what a failure reports.
#include <gtest/gtest.h>

#include <QTcpServer>

#include "platform/remoting/tcp.h"
#include "tests/platform/remoting/echo_service.h"
#include "tests/platform/remoting/qt_application.h"
#include "tests/support/tcp_host/certificate.h"

namespace vlx::remoting {
namespace {

using vlx::test::MakeSelfSignedCertificate;
using vlx::test::TVlxTestCertificate;

struct TlsTest : ::testing::Test {
  static void SetUpTestSuite() {
    test::EnsureApplication();
    Identity = MakeSelfSignedCertificate();
    Stranger = MakeSelfSignedCertificate();
  }
  static inline TVlxTestCertificate Identity;
  static inline TVlxTestCertificate Stranger;  // the same names, another key

  TDispatcher Dispatcher;
  TTcpServer Server{Dispatcher};

  void SetUp() override {
    test::RegisterEchoServices(Dispatcher);
    Server.SetIdentity(Identity.CertificatePem, Identity.PrivateKeyPem);
    Server.Listen();
  }

  std::shared_ptr<TTcpChannel> Channel(const QString& aHost = QStringLiteral("127.0.0.1"), quint16 aPort = 0) {
    auto channel = std::make_shared<TTcpChannel>(aHost, aPort ? aPort : Server.Port());
    channel->SetConnectTimeout(2000);
    channel->SetCallTimeout(2000);
    return channel;
  }

  static TRoParams Echo(const std::shared_ptr<TTcpChannel>& aChannel) {
    TRemoteService service(QStringLiteral("TestLib"), QStringLiteral("Open"), aChannel);
    TRoParams in;
    in.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("sealed")));
    return service.Call(QStringLiteral("Echo"), std::move(in))
        .Get(QStringLiteral("Result"), TRoType::Record)
        .AsRecord()
        .Fields;
  }

  // The error number and message of the socket error an echo call fails with.
  static std::pair<int, QString> Failure(const std::shared_ptr<TTcpChannel>& aChannel) {
    try {
      Echo(aChannel);
    } catch (const ESocketError& e) {
      EXPECT_FALSE(aChannel->Active());
      return {e.ErrorCode(), e.Message()};
    }
    return {-1, QStringLiteral("<no failure>")};
  }
};

TEST_F(TlsTest, ATrustedCertificateCarriesCallsByAddressAndByName) {
  EXPECT_TRUE(Server.IsSecure());
  // By address, and by the certificate's DNS name as the peer name (a machine need not resolve
  // "localhost" for the name check to be shown).
  for (const QString& peerName : {QString(), QStringLiteral("localhost")}) {
    auto channel = Channel(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(channel->Security(), TTcpSecurity::Plain);
    channel->SetTrustedCertificates(Identity.CertificatePem);
    channel->SetPeerName(peerName);
    EXPECT_EQ(channel->Security(), TTcpSecurity::Tls);
    EXPECT_EQ(Echo(channel).Get(QStringLiteral("aText"), TRoType::WideString).AsWideString(), QStringLiteral("sealed"))
        << peerName.toStdString();
    EXPECT_TRUE(channel->Active());
  }
}

TEST_F(TlsTest, ACertificateThatDoesNotVerifyRefusesTheConnection) {
  const QString target = QStringLiteral("127.0.0.1:") + QString::number(Server.Port());
  struct TCase {
    const char* Name;
    QByteArray Anchors;  // empty: the system's
    QString PeerName;
    QString Reason;  // part of Qt's text for the verification error
  };
  const TCase cases[] = {
      {"another certificate is trusted", Stranger.CertificatePem, {}, QStringLiteral("certificate")},
      {"only the system's anchors", {}, {}, QStringLiteral("certificate")},
      {"the certificate names another host", Identity.CertificatePem, QStringLiteral("files.example"),
       QStringLiteral("host name did not match")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto channel = Channel();
    channel->SetSecurity(TTcpSecurity::Tls);
    channel->SetTrustedCertificates(c.Anchors);
    channel->SetPeerName(c.PeerName);
    int disconnected = 0;
    channel->SetOnDisconnected([&] { ++disconnected; });
    auto [code, message] = Failure(channel);
    EXPECT_EQ(code, 10053);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Socket error 10053: The certificate of ") + target +
                                   QStringLiteral(" was refused: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(c.Reason, Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_EQ(disconnected, 0);  // it never connected
  }
  // The server goes on serving a client that trusts it.
  auto trusting = Channel();
  trusting->SetTrustedCertificates(Identity.CertificatePem);
  EXPECT_EQ(Echo(trusting).Count(), 1);
}

TEST_F(TlsTest, MismatchedSecurityAndAMissingServerFailWithTheirErrorNumbers) {
  // A TLS client and a server that speaks in the clear: the handshake never finishes.
  TDispatcher plainDispatcher;
  TTcpServer plain(plainDispatcher);
  plain.Listen();
  auto tlsToPlain = Channel(QStringLiteral("127.0.0.1"), plain.Port());
  tlsToPlain->SetTrustedCertificates(Identity.CertificatePem);
  tlsToPlain->SetConnectTimeout(300);
  auto [timedOut, timedOutText] = Failure(tlsToPlain);
  EXPECT_EQ(timedOut, 10060);
  EXPECT_TRUE(timedOutText.contains(QStringLiteral("did not finish in time"))) << timedOutText.toStdString();

  // A client in the clear and a TLS server: the server drops what is no handshake.
  EXPECT_EQ(Failure(Channel()).first, 10054);

  // Nobody listens.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 closedPort = probe.serverPort();
  probe.close();
  auto refused = Channel(QStringLiteral("127.0.0.1"), closedPort);
  refused->SetTrustedCertificates(Identity.CertificatePem);
  auto [code, text] = Failure(refused);
  EXPECT_EQ(code, 10061);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Socket error 10061: Cannot connect to 127.0.0.1:")))
      << text.toStdString();
}

TEST_F(TlsTest, UnreadableSettingsAreRefusedAndKeepThePreviousOnes) {
  TTcpChannel channel;
  EXPECT_THROW(channel.SetTrustedCertificates("no certificate here"), EChannelError);
  EXPECT_EQ(channel.Security(), TTcpSecurity::Plain);
  channel.SetTrustedCertificates(Identity.CertificatePem + Stranger.CertificatePem);
  EXPECT_EQ(channel.TrustedCertificates(), Identity.CertificatePem + Stranger.CertificatePem);
  channel.SetTrustedCertificates({});
  EXPECT_TRUE(channel.TrustedCertificates().isEmpty());
  EXPECT_EQ(channel.Security(), TTcpSecurity::Tls);  // dropping the anchors does not drop TLS

  struct TCase {
    const char* Name;
    QByteArray Certificate;
    QByteArray Key;
  };
  const TCase cases[] = {
      {"unreadable certificate", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
       Identity.PrivateKeyPem},
      {"unreadable key", Identity.CertificatePem, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"},
      {"no key", Identity.CertificatePem, {}},
      {"no certificate", {}, Identity.PrivateKeyPem},
      {"the key of another certificate", Identity.CertificatePem, Stranger.PrivateKeyPem},
  };
  TDispatcher dispatcher;
  TTcpServer server(dispatcher);
  server.SetIdentity(Identity.CertificatePem, Identity.PrivateKeyPem);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(server.SetIdentity(c.Certificate, c.Key), EChannelError);
  }
  server.Listen();  // still with the identity set first
  EXPECT_TRUE(server.IsSecure());
  auto client = std::make_shared<TTcpChannel>(QStringLiteral("127.0.0.1"), server.Port());
  client->SetTrustedCertificates(Identity.CertificatePem);
  test::RegisterEchoServices(dispatcher);
  EXPECT_EQ(Echo(client).Count(), 1);
  server.SetIdentity({}, {});
  EXPECT_FALSE(server.IsSecure());
}

}  // namespace
}  // namespace vlx::remoting
