/*
 * Serves a server library loaded into this process to TLS clients on the loopback address. A
 * request passes from the TCP server to the target, which dispatches it into the library and
 * returns the reply. Events go the other way: the library calls a plain C callback with a slot
 * pointer, and the slot's sink hands the bytes to the server. One lock guards the table of slots
 * and another each slot's sink; neither is held while library code or a sink runs.
 */
#include "tests/support/tcp_host/tcp_host.h"

#include <dlfcn.h>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <mutex>

#include "platform/remoting/dll_abi.h"
#include "platform/remoting/dll_channel.h"
#include "platform/remoting/exceptions.h"
#include "platform/remoting/tcp.h"
#include "platform/rtl/format.h"

namespace vlx::test {

using namespace vlx::remoting;

namespace {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  // QCoreApplication keeps references to argc and argv, so they must last as long as the
  // application does.
  static int argc = 1;
  static char name[] = "vlx_test_tcp_host";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // lives for the process
}

// The sink of one session's events. The library may still call a slot it was just told to drop
// (an event stored on another thread), so slots live as long as the library is loaded.
struct TSinkSlot {
  std::mutex Lock;
  TEventRepository::TEventSink Sink;
};

// The sink is copied under the lock and called after its release, so a sink may itself add or
// remove sinks without deadlock. An empty sink means the session was removed, and the event is
// dropped.
void DeliverToSlot(void* aContext, const void* aMessage, std::uint32_t aByteCount) {
  auto* slot = static_cast<TSinkSlot*>(aContext);
  TEventRepository::TEventSink sink;
  {
    std::lock_guard lock(slot->Lock);
    sink = slot->Sink;
  }
  if (sink) sink(QByteArray(static_cast<const char*>(aMessage), static_cast<qsizetype>(aByteCount)));
}

// The library as a server target: messages through the library channel, events through the
// library's registration exports with one slot per session.
class TLibraryTarget : public ITcpServerTarget {
 public:
  explicit TLibraryTarget(const QString& aLibraryPath) : FLibrary(aLibraryPath) {
    FLibrary.Load();  // checks the path and the four exports
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, so this must follow
    // Load. It takes a reference of its own, which the destructor gives back with dlclose.
    FHandle = dlopen(QFile::encodeName(aLibraryPath).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!FHandle)
      throw EChannelError(rtl::Format(QStringLiteral("The server library \"%s\" could not be loaded"), {aLibraryPath}));
    FRegister = reinterpret_cast<TVlxDllRegisterEventHandler>(dlsym(FHandle, DllRegisterEventHandlerName));
    FUnRegister = reinterpret_cast<TVlxDllUnRegisterEventHandler>(dlsym(FHandle, DllUnRegisterEventHandlerName));
  }

  ~TLibraryTarget() override {
    // The ids are gathered first because RemoveEventSink takes FLock too, and the mutex is not
    // recursive. The library is released only after its registrations are withdrawn; FSlots, a
    // member, is freed later still.
    QList<QUuid> ids;
    {
      std::lock_guard lock(FLock);
      for (auto it = FSlots.cbegin(); it != FSlots.cend(); ++it)
        if (it.value()->Sink) ids << it.key();
    }
    for (const QUuid& id : ids) RemoveEventSink(id);
    dlclose(FHandle);
    FLibrary.Unload();
  }

  QByteArray ProcessMessage(const QByteArray& aRequest) noexcept override {
    try {
      return FLibrary.Dispatch(aRequest);
    } catch (...) {
      // Encoding the error can throw as well, and an exception leaving this noexcept method would
      // end the process.
      try {
        TRoMessage error;
        ExceptionToMessage(std::current_exception(), error);
        return EncodeMessage(error);
      } catch (...) {
        return {};  // the connection then gets an empty frame, which the client reports
      }
    }
  }

  void AddEventSink(const QUuid& aSessionId, TEventRepository::TEventSink aSink) override {
    std::shared_ptr<TSinkSlot> slot;
    {
      std::lock_guard lock(FLock);
      // A session added again gets its old slot back, so a pointer the library still holds from an
      // earlier registration stays valid.
      slot = FSlots.value(aSessionId);
      if (!slot) {
        slot = std::make_shared<TSinkSlot>();
        FSlots.insert(aSessionId, slot);
      }
    }
    {
      std::lock_guard lock(slot->Lock);
      slot->Sink = std::move(aSink);
    }
    const QByteArray raw = aSessionId.toRfc4122();
    // The sink is in place before registration, since an event may arrive at once. The library
    // gets a bare pointer; FSlots keeps the slot alive.
    FRegister(reinterpret_cast<const unsigned char*>(raw.constData()), &DeliverToSlot, slot.get());
  }

  void RemoveEventSink(const QUuid& aSessionId) override {
    std::shared_ptr<TSinkSlot> slot;
    {
      std::lock_guard lock(FLock);
      slot = FSlots.value(aSessionId);
    }
    if (!slot) return;
    const QByteArray raw = aSessionId.toRfc4122();
    // Unregistering comes first, then the sink is emptied. The slot stays in FSlots, so a late
    // event finds an empty sink instead of freed memory.
    FUnRegister(reinterpret_cast<const unsigned char*>(raw.constData()));
    std::lock_guard lock(slot->Lock);
    slot->Sink = nullptr;
  }

 private:
  TDllChannel FLibrary;
  void* FHandle = nullptr;
  TVlxDllRegisterEventHandler FRegister = nullptr;
  TVlxDllUnRegisterEventHandler FUnRegister = nullptr;
  std::mutex FLock;
  QHash<QUuid, std::shared_ptr<TSinkSlot>> FSlots;
};

}  // namespace

QString DefaultServerLibraryPath() { return QStringLiteral(VLX_TEST_TCP_HOST_SERVER_LIBRARY); }

// Server refers to Target and must stay declared after it, so that it is destroyed first.
struct TVlxTestTcpHost::TImpl {
  explicit TImpl(const QString& aLibraryPath) : Target(aLibraryPath), Server(Target) {}
  TVlxTestCertificate Certificate = MakeSelfSignedCertificate();
  TLibraryTarget Target;
  TTcpServer Server;
};

TVlxTestTcpHost::TVlxTestTcpHost(const QString& aLibraryPath) {
  EnsureApplication();
  FImpl = std::make_unique<TImpl>(aLibraryPath);
  FImpl->Server.SetIdentity(FImpl->Certificate.CertificatePem, FImpl->Certificate.PrivateKeyPem);
  // Port 0 lets the system pick a free port, which Port() then reports. The identity is set before
  // listening, so the first connection can already be given the certificate.
  FImpl->Server.Listen(Host(), 0);
}

// Connections are closed while the target still exists; FImpl is destroyed only after this body.
TVlxTestTcpHost::~TVlxTestTcpHost() { FImpl->Server.Close(); }

quint16 TVlxTestTcpHost::Port() const { return FImpl->Server.Port(); }

QByteArray TVlxTestTcpHost::CaCertificatePem() const { return FImpl->Certificate.CertificatePem; }

// Each call makes a separate channel, with the host's certificate trusted before the caller
// receives it.
std::shared_ptr<TTcpChannel> TVlxTestTcpHost::MakeChannel() const {
  auto channel = std::make_shared<TTcpChannel>(Host(), Port());
  channel->SetTrustedCertificates(CaCertificatePem());
  return channel;
}

}  // namespace vlx::test
