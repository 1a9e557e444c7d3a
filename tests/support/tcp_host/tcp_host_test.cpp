// The test host: the real server library served over TLS TCP, in this process and as a child.
#include "tests/support/tcp_host/tcp_host.h"
#include "tests/support/isolated_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/remoting/tcp.h"
#include "shared/remoting/libvlx5_intf.h"

namespace vlx::test {
namespace {

using namespace vlx::libvlx5;
using remoting::TTcpChannel;

// At namespace scope, so it is constructed before the first test runs and outlives every host and
// channel the tests create.
vlx::test::TIsolatedHome IsolatedHome;

// Logs in, makes a project in aFolder and closes it, all through aChannel.
void LoginNewAndClose(const std::shared_ptr<TTcpChannel>& aChannel, const QString& aFolder) {
  // Both proxies carry the same client id, which ties the login made through one to the project
  // calls made through the other.
  const QUuid client = QUuid::createUuid();
  Tu_Svr_SvcLogin_Proxy login(aChannel, client);
  Tu_Svr_SvcVlx5_Proxy project(aChannel, client);
  // Nobody has logged in yet, so there is no session for this call. The same call works after the
  // login below and throws again after Logout.
  EXPECT_THROW(project.CloseProject(), remoting::ESessionNotFoundError);
  UserInfo info;
  EXPECT_FALSE(login.Login(QStringLiteral("intruder"), QStringLiteral("guess"), info));
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
  // remaining steps.
  ASSERT_TRUE(login.Login(QStringLiteral("HomeSession"), QStringLiteral("HomeSession"), info));
  const QString file = QDir(aFolder).filePath(QStringLiteral("remote.vlx"));
  const QString id = project.NewProject(file);
  EXPECT_EQ(id.size(), 32);
  // The host runs on this machine, so the file the server made can be checked directly on the
  // local disk.
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_TRUE(project.CloseProject());
  login.Logout();
  EXPECT_THROW(project.CloseProject(), remoting::ESessionNotFoundError);
}

TEST(TcpHost, TheServerLibraryAnswersOverTlsInThisProcess) {
  TVlxTestTcpHost host;
  auto channel = host.MakeChannel();
  EXPECT_EQ(channel->Security(), remoting::TTcpSecurity::Tls);
  QTemporaryDir folder;
  LoginNewAndClose(channel, folder.path());
}

TEST(TcpHost, EventsTheLibraryStoresGoOutOverTheConnection) {
  TVlxTestTcpHost host(QStringLiteral(VLX_TEST_ECHO_LIBRARY));
  auto channel = host.MakeChannel();
  QStringList texts;
  channel->SetOnEvent([&](const remoting::TRoMessage& aEvent) {
    texts << aEvent.Params.Get(QStringLiteral("aText"), remoting::TRoType::WideString).AsWideString();
  });
  remoting::TRemoteService open(QStringLiteral("TestLib"), QStringLiteral("Open"), channel);
  remoting::TRoParams in;
  in.Add(QStringLiteral("aText"), remoting::TRoValue::WideString(QStringLiteral("from the library")));
  EXPECT_EQ(open.Call(QStringLiteral("Notify"), std::move(in))
                .Get(QStringLiteral("Result"), remoting::TRoType::Integer)
                .AsInteger(),
            1);
  // At most 20 rounds, ended early by the first event, so a lost event fails the comparison below
  // instead of hanging the test.
  for (int i = 0; i < 20 && texts.isEmpty(); ++i) channel->ProcessEvents(100);
  EXPECT_EQ(texts, QStringList{QStringLiteral("from the library")});
}

TEST(TcpHost, ALibraryThatCannotBeServedIsReported) {
  EXPECT_THROW(TVlxTestTcpHost(QStringLiteral("/nonexistent/vlx6lsvr.so")), remoting::EChannelError);
  EXPECT_THROW(TVlxTestTcpHost(QStringLiteral("vlx6lsvr.so")), remoting::EChannelError);  // not absolute
}

TEST(TcpHost, TheProgramServesUntilItsInputEnds) {
  QTemporaryDir folder;
  const QString caFile = folder.filePath(QStringLiteral("ca.pem"));
  QProcess program;
  program.start(QStringLiteral(VLX_TEST_TCP_HOST_PROGRAM), {QStringLiteral("--ca-file"), caFile});
  ASSERT_TRUE(program.waitForStarted(5000));
  QByteArray output;
  // The output may arrive in pieces. The end marker closes the certificate, which is printed after
  // the port, so once it is seen the port line is in too.
  while (!output.contains("-----END CERTIFICATE-----") && program.waitForReadyRead(10000))
    output += program.readAllStandardOutput();
  const qsizetype firstLine = output.indexOf('\n');
  // indexOf gives -1 without a line break and 0 for an empty first line; both are refused before
  // the port is parsed.
  ASSERT_GT(firstLine, 0) << output.constData();
  bool ok = false;
  const quint16 port = output.left(firstLine).toUShort(&ok);
  ASSERT_TRUE(ok) << output.constData();
  QFile ca(caFile);
  ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
  const QByteArray pem = ca.readAll();
  // The program writes and closes the file before it prints, so the file is complete by the time
  // the output is seen.
  EXPECT_EQ(output.mid(firstLine + 1), pem);

  // This host lives in another process, so the channel is built by hand from the printed port and
  // trusts the certificate read from the file.
  auto channel = std::make_shared<TTcpChannel>(QStringLiteral("127.0.0.1"), port);
  channel->SetTrustedCertificates(pem);
  LoginNewAndClose(channel, folder.path());

  // The program blocks reading its standard input; closing our end gives it end of file, and it
  // leaves its loop and returns 0.
  program.closeWriteChannel();
  EXPECT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  QProcess wrong;
  // The option has no value after it, so the program prints its usage and returns 1 before it
  // creates a host.
  wrong.start(QStringLiteral(VLX_TEST_TCP_HOST_PROGRAM), {QStringLiteral("--library")});
  ASSERT_TRUE(wrong.waitForFinished(10000));
  EXPECT_EQ(wrong.exitCode(), 1);
}

}  // namespace
}  // namespace vlx::test
