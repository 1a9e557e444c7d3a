// The exported entry points of vlx6lsvr as the program calls them: message blocks in and out,
// event-handler registration, and the shape of the responses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QtEndian>
#include <cstring>

#include "platform/remoting/channel.h"
#include "platform/remoting/dll_abi.h"
#include "platform/remoting/exceptions.h"
#include "platform/remoting/message.h"
#include "shared/remoting/libvlx5_types.h"
#include "tests/server/library_support.h"

namespace vlx::server::test {
namespace {

using namespace vlx::remoting;

// The library as loaded by the test's channel (dlopen gives the same instance again).
class LibraryEntryTest : public ::testing::Test {
 protected:
  // The library must be loaded before dlopen: RTLD_NOLOAD loads nothing and gives null if the
  // library is not yet in the process.
  void SetUp() override {
    ServerLibrary()->Load();
    FHandle = dlopen(VLX_SERVER_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(FHandle, nullptr);
  }
  // Gives back only the reference taken in SetUp.
  void TearDown() override {
    if (FHandle) dlclose(FHandle);
  }
  // T must be the exact function pointer type of the export, since the cast checks nothing.
  template <class T>
  T Export(const char* aName) {
    return reinterpret_cast<T>(dlsym(FHandle, aName));
  }
  // Sends raw bytes as a request block; returns the response message.
  QByteArray Send(const QByteArray& aMessage) {
    // A block is a 4-byte little-endian size followed by the message; the 13 characters of "not a
    // message" get the prefix 0D 00 00 00.
    QByteArray block(4, '\0');
    qToLittleEndian<quint32>(quint32(aMessage.size()), block.data());
    block += aMessage;
    void* response = Export<TVlxDllProcessMessage>(DllProcessMessageName)(block.constData());
    EXPECT_NE(response, nullptr);
    // The response has the same layout. It is copied out before it goes back to the library's own
    // free function, because the memory belongs to the library.
    const quint32 size = qFromLittleEndian<quint32>(response);
    QByteArray result(static_cast<const char*>(response) + 4, qsizetype(size));
    Export<TVlxDllFreeMessage>(DllFreeMessageName)(response);
    return result;
  }
  void* FHandle = nullptr;
};

TEST_F(LibraryEntryTest, EveryRequestGetsAResponseBlockOfItsOwn) {
  const TRoMessage damaged = DecodeMessage(Send("not a message"));
  EXPECT_EQ(damaged.Kind, TRoMessageKind::Exception);
  EXPECT_EQ(damaged.ExceptionClass, QStringLiteral("EMessageFormatError"));

  TRoMessage request;
  // A fresh random id belongs to no session, so a well-formed request is still refused, with
  // another class than a damaged one.
  request.ClientId = QUuid::createUuid();
  request.LibraryName = libvlx5::LibraryName;
  request.InterfaceName = libvlx5::SvcVlx5Name;
  request.MessageName = QStringLiteral("CloseProject");
  const TRoMessage refused = DecodeMessage(Send(EncodeMessage(request)));
  EXPECT_EQ(refused.ExceptionClass, QStringLiteral("ESessionNotFoundError"));
}

TEST_F(LibraryEntryTest, ResponsesCarryOneResultExceptForGenerateException) {
  TServerClient client;
  client.LogIn();
  // Uses the logged-in client's id and so its session, but returns the raw parameters that the
  // typed proxy would hide.
  TRemoteService service(libvlx5::LibraryName, libvlx5::SvcVlx5Name, ServerLibrary(), client.Id);
  EXPECT_EQ(service.Call(QStringLiteral("_GenerateException"), {}).Count(), 0);
  const TRoParams closed = service.Call(QStringLiteral("CloseProject"), {});
  ASSERT_EQ(closed.Count(), 1);
  EXPECT_EQ(closed.Name(0), QStringLiteral("Result"));
  TRoParams in;
  // The failure must arrive as the specific C++ class, not just as a general remote exception.
  in.Add(QStringLiteral("aProjectName"), TRoValue::WideString(QStringLiteral("/nonexistent/x.vlx")));
  in.Add(QStringLiteral("doApplyMigration"), TRoValue::Boolean(false));
  EXPECT_THROW(service.Call(QStringLiteral("OpenProject"), std::move(in)),
               libvlx5::EVlxProjectFileDoesntExistException);
}

TEST_F(LibraryEntryTest, EventHandlersRegister) {
  const QUuid session = QUuid::createUuid();
  const QByteArray id = session.toRfc4122();
  auto registerHandler = Export<TVlxDllRegisterEventHandler>(DllRegisterEventHandlerName);
  // The raw export takes the session id as its 16 RFC 4122 bytes and reports success as 1, here
  // even with null for the other two arguments.
  EXPECT_EQ(registerHandler(reinterpret_cast<const unsigned char*>(id.constData()), nullptr, nullptr), 1);
  EXPECT_TRUE(ServerLibrary()->RegisterEventHandler(session));
  ServerLibrary()->UnregisterEventHandler(session);
}

}  // namespace
}  // namespace vlx::server::test
