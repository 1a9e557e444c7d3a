/*
 * Tests both sides of the server library boundary. The channel tests load a real library built for
 * the purpose and call its services, sessions and events through TDllChannel, or check why a path
 * is refused. The server test calls the bodies of the exports directly with a dispatcher of its
 * own. There a message travels as a block, a four-byte little-endian size followed by the message
 * bytes, and an answer block has to be given back through DllFreeMessage.
 */
#include "platform/remoting/dll_channel.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>

#include "platform/remoting/dll_server.h"
#include "tests/platform/remoting/echo_service.h"

namespace vlx::remoting {
namespace {

// The build defines both macros as string literals. The echo library's path has to be absolute,
// since the channel refuses others.
const QString EchoLibrary = QStringLiteral(VLX_TEST_ECHO_LIBRARY);
const QString NoExportsLibrary = QStringLiteral(VLX_TEST_NOEXPORTS_LIBRARY);

// Returns the text of the load error. "<loaded>" contains none of the expected texts, so a load
// that succeeds unexpectedly fails the caller's check.
QString LoadError(const QString& aPath) {
  TDllChannel channel(aPath);
  try {
    channel.Load();
  } catch (const EChannelError& e) {
    // A failed load must not leave the channel half open.
    EXPECT_FALSE(channel.IsLoaded());
    return e.Message();
  }
  return QStringLiteral("<loaded>");
}

TEST(RemotingDllChannel, CallsReachTheLibraryByItsAbsolutePath) {
  // Registered here so that raising the error on the client side does not depend on what the
  // library registers for itself.
  RegisterRemoteException<test::ETestError>();
  auto channel = std::make_shared<TDllChannel>(EchoLibrary);
  QStringList log;
  channel->SetOnLoaded([&] { log << QStringLiteral("loaded"); });
  channel->SetOnUnloaded([&] { log << QStringLiteral("unloaded"); });
  TRemoteService open(QStringLiteral("TestLib"), QStringLiteral("Open"), channel);
  // Takes over the first service's client id, so a login through one opens the other.
  TRemoteService guarded(QStringLiteral("TestLib"), QStringLiteral("Guarded"), channel, open.ClientId());

  TRoParams in;
  // Echo returns what it gets, so these 100000 bytes cross the library boundary in both
  // directions.
  in.Add(QStringLiteral("aBlob"), TRoValue::Binary(QByteArray(100000, '\x7f')));
  TRoParams expected = in;
  EXPECT_EQ(
      open.Call(QStringLiteral("Echo"), std::move(in)).Get(QStringLiteral("Result"), TRoType::Record).AsRecord().Fields,
      expected);
  // Nothing called Load(); the first call did it.
  EXPECT_TRUE(channel->IsLoaded());

  TRoParams fail;
  fail.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("from the library")));
  fail.Add(QStringLiteral("aCode"), TRoValue::Integer(-3));
  try {
    open.Call(QStringLiteral("Fail"), std::move(fail));
    FAIL();
  } catch (const test::ETestError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("from the library"));
    EXPECT_EQ(e.Code(), -3);
  }

  // Refusal, login and success have to come in this order: the session is kept on the library's
  // side under the shared client id.
  EXPECT_THROW(guarded.Call(QStringLiteral("WhoAmI"), {}), ESessionNotFoundError);
  TRoParams login;
  login.Add(QStringLiteral("aUser"), TRoValue::Utf8String(QStringLiteral("dll user")));
  open.Call(QStringLiteral("Login"), std::move(login));
  EXPECT_EQ(
      guarded.Call(QStringLiteral("WhoAmI"), {}).Get(QStringLiteral("Result"), TRoType::WideString).AsWideString(),
      QStringLiteral("dll user"));

  channel->Unload();
  // One entry of each kind shows that the calls above shared a single load.
  EXPECT_EQ(log, (QStringList{QStringLiteral("loaded"), QStringLiteral("unloaded")}));
  EXPECT_FALSE(channel->IsLoaded());
  EXPECT_EQ(open.Call(QStringLiteral("Echo"), {}).Count(), 1);  // loads again when needed
}

TEST(RemotingDllChannel, EventsOfARegisteredSessionReachTheChannel) {
  auto channel = std::make_shared<TDllChannel>(EchoLibrary);
  QStringList texts;
  // Joins the event name and its text, so the final comparison checks both.
  channel->SetOnEvent([&](const TRoMessage& aEvent) {
    texts << aEvent.MessageName + QLatin1Char(':') +
                 aEvent.Params.Get(QStringLiteral("aText"), TRoType::WideString).AsWideString();
  });
  TRemoteService open(QStringLiteral("TestLib"), QStringLiteral("Open"), channel);
  // Returns the number that StoreEvent reported for the caller's session: 1 with a registered
  // handler, 0 without.
  auto notify = [&](const QString& aText) {
    TRoParams in;
    in.Add(QStringLiteral("aText"), TRoValue::WideString(aText));
    return open.Call(QStringLiteral("Notify"), std::move(in))
        .Get(QStringLiteral("Result"), TRoType::Integer)
        .AsInteger();
  };
  EXPECT_EQ(notify(QStringLiteral("unheard")), 0);
  EXPECT_TRUE(channel->RegisterEventHandler(open.ClientId()));
  EXPECT_EQ(notify(QStringLiteral("one")), 1);
  channel->UnregisterEventHandler(open.ClientId());
  EXPECT_EQ(notify(QStringLiteral("two")), 0);
  // The list is read without waiting, so the event must have arrived by the time Notify returned.
  // The texts sent before and after the registration are not delivered later.
  EXPECT_EQ(texts, QStringList{QStringLiteral("Ping:one")});
}

TEST(RemotingDllChannel, RefusesBareNamesMissingFilesAndMissingExports) {
  // A bare file name would leave the choice of file to the system loader's search path.
  QString bare = QFileInfo(EchoLibrary).fileName();
  // The cases follow the checks in turn: no path, a path that is not absolute, a missing file, and
  // a library that loads but lacks an export. Expected is a part of the error text.
  struct {
    QString Path;
    QString Expected;
  } cases[] = {
      {QString(), QStringLiteral("No server library is set")},
      {bare, QStringLiteral("The server library \"%1\" is not given by an absolute path").arg(bare)},
      {QStringLiteral("./") + bare, QStringLiteral("is not given by an absolute path")},
      {QStringLiteral("/nonexistent/vlx6lsvr.so"),
       QStringLiteral("The server library \"/nonexistent/vlx6lsvr.so\" does not exist")},
      {NoExportsLibrary,
       QStringLiteral("The server library \"%1\" has no export \"DLLFreeMessage\"").arg(NoExportsLibrary)},
  };
  // The second LoadError runs just when the check fails, to print the text that came instead.
  for (const auto& c : cases) EXPECT_TRUE(LoadError(c.Path).contains(c.Expected)) << LoadError(c.Path).toStdString();

  QTemporaryDir dir;
  QString notALibrary = dir.filePath(QStringLiteral("text.so"));
  QFile f(notALibrary);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a library");
  // Closed first so that the bytes are in the file before the loader reads it. The file exists, so
  // the error comes from the loading itself.
  f.close();
  EXPECT_TRUE(LoadError(notALibrary).contains(QStringLiteral("could not be loaded")));

  // A call through a channel that cannot load fails with the same error.
  auto channel = std::make_shared<TDllChannel>(bare);
  // Building the service does not load the library, so the error appears at the call.
  TRemoteService open(QStringLiteral("TestLib"), QStringLiteral("Open"), channel);
  EXPECT_THROW(open.Call(QStringLiteral("Echo"), {}), EChannelError);
}

// Puts the size prefix before a message. The stated size is separate from the real length so that
// a test can make them disagree; a size of 10 gives the bytes 0A 00 00 00.
QByteArray Block(const QByteArray& aMessage, quint32 aStatedSize) {
  QByteArray block(4, Qt::Uninitialized);
  qToLittleEndian<quint32>(aStatedSize, block.data());
  return block + aMessage;
}

// Sends one block through the export body and decodes the answer. The message bytes are copied out
// of the answer block, so it can be given back before the result is used.
TRoMessage Answer(TDispatcher* aDispatcher, const QByteArray& aBlock) {
  // constData() of a null QByteArray is not a null pointer, so the null block has to be passed
  // explicitly.
  void* answer = DllProcessMessage(aDispatcher, aBlock.isNull() ? nullptr : aBlock.constData());
  EXPECT_NE(answer, nullptr);
  quint32 size = qFromLittleEndian<quint32>(answer);
  TRoMessage m = DecodeMessage(QByteArray(static_cast<const char*>(answer) + 4, size));
  DllFreeMessage(answer);
  return m;
}

TEST(RemotingDllServer, TheExportBodiesAlwaysAnswerABlock) {
  TDispatcher dispatcher;
  test::RegisterEchoServices(dispatcher);
  TRoMessage request;
  request.InterfaceName = QStringLiteral("Open");
  request.MessageName = QStringLiteral("Echo");
  QByteArray encoded = EncodeMessage(request);

  // A missing dispatcher, a null block and damaged bytes all have to produce an answer block,
  // since no exception may cross the boundary.
  EXPECT_EQ(Answer(&dispatcher, Block(encoded, encoded.size())).MessageName, QStringLiteral("EchoResponse"));
  EXPECT_EQ(Answer(nullptr, Block(encoded, encoded.size())).ExceptionMessage,
            QStringLiteral("The server is not running"));
  EXPECT_EQ(Answer(&dispatcher, QByteArray()).ExceptionClass, QStringLiteral("EMessageFormatError"));
  // Nothing follows the prefix, so the size must be refused by its value alone, before the message
  // is read.
  EXPECT_EQ(Answer(&dispatcher, Block(QByteArray(), 0xFFFFFFF0u)).ExceptionClass,
            QStringLiteral("EMessageFormatError"));
  // Here the size is honest, but ten bytes do not even fill the 23-byte message header.
  EXPECT_EQ(Answer(&dispatcher, Block(encoded.left(10), 10)).ExceptionClass, QStringLiteral("EMessageFormatError"));

  // Blocks held at once are distinct and stay whole until each is given back, in any order.
  std::vector<void*> held;
  // The temporary block lives until the end of this statement, which covers the call that reads
  // it.
  for (int i = 0; i < 3; ++i) held.push_back(DllProcessMessage(&dispatcher, Block(encoded, encoded.size()).constData()));
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    EXPECT_EQ(std::count(held.begin(), held.end(), *it), 1);
    quint32 size = qFromLittleEndian<quint32>(*it);
    EXPECT_EQ(DecodeMessage(QByteArray(static_cast<const char*>(*it) + 4, size)).MessageName,
              QStringLiteral("EchoResponse"));
    DllFreeMessage(*it);
  }

  // The handler functions take the client id as its 16 raw bytes; raw points into this array.
  QByteArray id = QUuid::createUuid().toRfc4122();
  auto raw = reinterpret_cast<const unsigned char*>(id.constData());
  EXPECT_EQ(DllRegisterEventHandler(nullptr, raw, nullptr, nullptr), 0);      // no event repository
  EXPECT_EQ(DllRegisterEventHandler(&dispatcher, raw, nullptr, nullptr), 1);  // nothing to register
  // Success without a callback must not leave a session in the event repository.
  EXPECT_FALSE(dispatcher.Events().HasSession(QUuid::fromRfc4122(id)));
  // Giving back a null block has to be tolerated.
  DllFreeMessage(nullptr);
}

}  // namespace
}  // namespace vlx::remoting
