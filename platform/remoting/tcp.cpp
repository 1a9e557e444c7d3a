/*
 * Sends requests as length-prefixed frames and returns the reply, and puts a frame server in front
 * of a dispatcher. The sockets come from a module loaded at first need; this code adds the
 * framing, the call deadline, the retries and the turning of reported faults into exceptions. A
 * call runs through Dispatch, DoDispatch and Connect, then reads until a frame that is not an
 * event arrives. Socket and framing errors drop the connection, so the next call opens a new one.
 * The module's server is handed TakeFrame, so both ends cut the stream by the same rule.
 */
#include "platform/remoting/tcp.h"

#include <QDeadlineTimer>

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/tcp_module.h"
#include "platform/rtl/format.h"
#include "platform/rtl/modules.h"

namespace vlx::remoting {

using vlx::rtl::Format;

namespace {

// Takes one whole frame off the front of aBuffer into aMessage; false when it is not all there.
// A frame longer than the message limit raises EMessageFormatError.
bool TakeFrame(QByteArray& aBuffer, QByteArray& aMessage) {
  if (aBuffer.size() < TcpFrameHeader) return false;
  quint32 size = qFromLittleEndian<quint32>(aBuffer.constData());
  // Checked as soon as the count is there, before the body is buffered. The widening to 64 bits
  // keeps counts above 2147483647 from turning negative in the comparison.
  if (static_cast<std::int64_t>(size) > RoLimits().MaxMessageBytes)
    throw EMessageFormatError(Format(QStringLiteral("A frame of %u bytes is larger than %d bytes"),
                                     {static_cast<unsigned>(size), RoLimits().MaxMessageBytes}));
  // With a 4-byte header, a 10-byte message and 12 bytes buffered, 12 - 4 = 8 is less than 10, so
  // the buffer stays untouched until more bytes arrive.
  if (aBuffer.size() - TcpFrameHeader < static_cast<qsizetype>(size)) return false;
  aMessage = aBuffer.mid(TcpFrameHeader, size);
  aBuffer.remove(0, TcpFrameHeader + static_cast<qsizetype>(size));
  return true;
}

[[noreturn]] void RaiseSocketError(int aCode, const QString& aText) {
  throw ESocketError(Format(QStringLiteral("Socket error %d: %s"), {aCode, aText}), aCode);
}

[[noreturn]] void Raise(const TTcpFault& aFault) {
  if (aFault.Kind == TTcpFault::Socket) RaiseSocketError(aFault.Code, aFault.Text);
  throw EChannelError(aFault.Text);
}

// The sockets' module, loaded at the first call.
ITcpModule& TcpModule() {
  try {
    // If loading throws, the static stays uninitialized and the next call tries again; once it
    // succeeds, later calls reuse the pointer.
    static ITcpModule* module = reinterpret_cast<TVlxTcpModuleEntry>(
        rtl::OwnModuleEntry(QString::fromLatin1(VlxTcpModuleFile), VlxTcpModuleEntryName))();
    return *module;
  } catch (const rtl::EModuleError& e) {
    throw EChannelError(e.Message());
  }
}

}  // namespace

// ---- client ----

struct TTcpChannel::TImpl {
  std::unique_ptr<ITcpClientSocket> Socket;  // set while connected (it may have broken since)
  QByteArray Buffer;
  QByteArray Anchors;  // PEM
};

TTcpChannel::TTcpChannel(const QString& aHost, quint16 aPort)
    : FHost(aHost), FPort(aPort), FImpl(std::make_unique<TImpl>()) {}

TTcpChannel::~TTcpChannel() {
  // Cleared first so that Drop does not call back while the channel is being destroyed.
  FOnDisconnected = nullptr;
  Drop();
}

bool TTcpChannel::Active() const { return FImpl->Socket && FImpl->Socket->Connected(); }

void TTcpChannel::SetActive(bool aActive) {
  if (aActive) Connect();
  else Drop();
}

void TTcpChannel::SetTrustedCertificates(const QByteArray& aPem) {
  if (aPem.trimmed().isEmpty()) {
    FImpl->Anchors.clear();
    return;
  }
  QByteArray anchors;
  TTcpFault fault;
  // Read into a local, so a failure leaves the anchors and the security setting as they were.
  if (!TcpModule().ReadCertificates(aPem, anchors, fault)) Raise(fault);
  FImpl->Anchors = anchors;
  FSecurity = TTcpSecurity::Tls;
}

QByteArray TTcpChannel::TrustedCertificates() const { return FImpl->Anchors; }

void TTcpChannel::Connect() {
  if (Active()) return;
  // A socket that broke is still held here, so its disconnected callback runs before the new
  // connection is tried.
  Drop();
  std::unique_ptr<ITcpClientSocket> socket = TcpModule().NewClientSocket();
  TTcpFault fault;
  if (!socket->Connect(FHost, FPort, FSecurity == TTcpSecurity::Tls, FPeerName, FImpl->Anchors, FConnectTimeout, fault))
    Raise(fault);
  // Kept only after the connection succeeded; a failed attempt leaves the channel without a socket
  // and runs neither callback.
  FImpl->Socket = std::move(socket);
  FImpl->Buffer.clear();
  if (FOnConnected) FOnConnected();
}

void TTcpChannel::Drop() {
  if (!FImpl->Socket) return;
  FImpl->Socket->Abort();
  FImpl->Socket.reset();
  FImpl->Buffer.clear();
  // Runs last, when the socket is gone: the callback sees Active() as false, and a further Drop
  // from it returns at once.
  if (FOnDisconnected) FOnDisconnected();
}

QByteArray TTcpChannel::Dispatch(const QByteArray& aRequest) {
  for (;;) {
    try {
      return DoDispatch(aRequest);
    } catch (const vlx::rtl::Exception& e) {
      bool retry = false;
      if (FOnException) FOnException(e, retry);
      // The bare throw keeps the exception's own type for the caller.
      if (!retry) throw;
    }
  }
}

QByteArray TTcpChannel::DoDispatch(const QByteArray& aRequest) {
  Connect();
  ITcpClientSocket& socket = *FImpl->Socket;
  // One deadline covers the sending and every wait for bytes, but not the connecting before it.
  // With 600000 ms, a send that takes 2000 leaves at most 598000 for the reply, and events that
  // arrive meanwhile do not extend it.
  QDeadlineTimer deadline(FCallTimeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(FCallTimeout));
  TTcpSocketError error;
  if (!socket.Send(TcpFrame(aRequest), static_cast<int>(deadline.remainingTime()), error)) {
    int code = error.Timeout ? 10060 : error.Code;
    Drop();
    RaiseSocketError(code, error.Text);
  }
  for (;;) {
    QByteArray message;
    bool complete = false;
    try {
      // The buffer is tried before waiting, since one read may have brought several frames, such
      // as an event followed by the reply.
      complete = TakeFrame(FImpl->Buffer, message);
    } catch (...) {
      Drop();
      throw;
    }
    if (complete) {
      if (PeekMessageKind(message) == static_cast<std::uint8_t>(TRoMessageKind::Event)) {
        DeliverEvent(message);
        continue;
      }
      return message;
    }
    if (!socket.WaitForBytes(static_cast<int>(deadline.remainingTime()), error)) {
      if (deadline.hasExpired() || error.Timeout) {
        Drop();
        RaiseSocketError(10060, QStringLiteral("The server did not answer in time"));
      }
      int code = error.Unknown ? 10054 : error.Code;
      Drop();
      RaiseSocketError(code ? code : 10054, error.Text);
    }
    FImpl->Buffer.append(socket.ReadAll());
  }
}

int TTcpChannel::ProcessEvents(int aTimeout) {
  if (!Active()) return 0;
  ITcpClientSocket& socket = *FImpl->Socket;
  TTcpSocketError ignored;
  // Waits only when nothing is readable and the buffer holds no complete header. A wait that fails
  // is ignored: the read then adds nothing and the frames already buffered are still handled.
  if (socket.BytesAvailable() == 0 && FImpl->Buffer.size() < TcpFrameHeader) socket.WaitForBytes(aTimeout, ignored);
  FImpl->Buffer.append(socket.ReadAll());
  int delivered = 0;
  QByteArray message;
  try {
    while (TakeFrame(FImpl->Buffer, message)) {
      // A frame of another kind is taken off and discarded, as no call is waiting for it here, and
      // is not counted.
      if (PeekMessageKind(message) == static_cast<std::uint8_t>(TRoMessageKind::Event)) {
        DeliverEvent(message);
        ++delivered;
      }
    }
  } catch (...) {
    // Also reached when delivering an event throws, so that closes the connection too.
    Drop();
    throw;
  }
  return delivered;
}

// ---- server ----

namespace {

// Serves a dispatcher: its messages and its event repository.
class TDispatcherTarget : public ITcpServerTarget {
 public:
  explicit TDispatcherTarget(TDispatcher& aDispatcher) : FDispatcher(aDispatcher) {}
  QByteArray ProcessMessage(const QByteArray& aRequest) noexcept override {
    return FDispatcher.ProcessMessage(aRequest);
  }
  void AddEventSink(const QUuid& aSessionId, TEventRepository::TEventSink aSink) override {
    FDispatcher.Events().AddSession(aSessionId, std::move(aSink));
  }
  void RemoveEventSink(const QUuid& aSessionId) override { FDispatcher.Events().RemoveSession(aSessionId); }

 private:
  TDispatcher& FDispatcher;
};

}  // namespace

struct TTcpServer::TImpl {
  explicit TImpl(TDispatcher& aDispatcher) : Own(std::make_unique<TDispatcherTarget>(aDispatcher)), Target(*Own) {}
  explicit TImpl(ITcpServerTarget& aTarget) : Target(aTarget) {}

  // The module's server, made at the first call that needs it.
  ITcpServerSocket& Socket() {
    // The queries do not come through here: before a server is made, IsSecure and IsListening
    // answer false and Port answers 0.
    if (!Server) Server = TcpModule().NewServer(Target, &TakeFrame);
    return *Server;
  }

  // Null when the caller supplied the target. Must stay declared before Target, which the
  // dispatcher constructor binds to the object it owns.
  std::unique_ptr<ITcpServerTarget> Own;
  ITcpServerTarget& Target;
  std::unique_ptr<ITcpServerSocket> Server;  // after the target it serves, so it goes first
};

TTcpServer::TTcpServer(TDispatcher& aDispatcher) : FImpl(std::make_unique<TImpl>(aDispatcher)) {}

TTcpServer::TTcpServer(ITcpServerTarget& aTarget) : FImpl(std::make_unique<TImpl>(aTarget)) {}

void TTcpServer::SetIdentity(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem) {
  TTcpFault fault;
  if (!FImpl->Socket().SetIdentity(aCertificatePem, aPrivateKeyPem, fault)) Raise(fault);
}

bool TTcpServer::IsSecure() const { return FImpl->Server && FImpl->Server->IsSecure(); }

TTcpServer::~TTcpServer() { Close(); }

void TTcpServer::Listen(const QString& aAddress, quint16 aPort) {
  TTcpFault fault;
  if (!FImpl->Socket().Listen(aAddress, aPort, fault)) Raise(fault);
}

void TTcpServer::Close() {
  if (FImpl->Server) FImpl->Server->Close();
}

bool TTcpServer::IsListening() const { return FImpl->Server && FImpl->Server->IsListening(); }

quint16 TTcpServer::Port() const { return FImpl->Server ? FImpl->Server->Port() : 0; }

}  // namespace vlx::remoting
