#include "platform/remoting/tcp.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>
#include <QtEndian>
#include <mutex>

#include "platform/remoting/dispatcher.h"
#include "platform/rtl/format.h"

namespace vlx::remoting {

using vlx::rtl::Format;

namespace {

constexpr int FrameHeader = 4;

QByteArray Frame(const QByteArray& aMessage) {
  QByteArray frame(FrameHeader, Qt::Uninitialized);
  qToLittleEndian<quint32>(static_cast<quint32>(aMessage.size()), frame.data());
  return frame + aMessage;
}

// Takes one whole frame off the front of aBuffer into aMessage; false when it is not all there.
// A frame longer than the message limit raises EMessageFormatError.
bool TakeFrame(QByteArray& aBuffer, QByteArray& aMessage) {
  if (aBuffer.size() < FrameHeader) return false;
  quint32 size = qFromLittleEndian<quint32>(aBuffer.constData());
  if (static_cast<std::int64_t>(size) > RoLimits().MaxMessageBytes)
    throw EMessageFormatError(Format(QStringLiteral("A frame of %u bytes is larger than %d bytes"),
                                     {static_cast<unsigned>(size), RoLimits().MaxMessageBytes}));
  if (aBuffer.size() - FrameHeader < static_cast<qsizetype>(size)) return false;
  aMessage = aBuffer.mid(FrameHeader, size);
  aBuffer.remove(0, FrameHeader + static_cast<qsizetype>(size));
  return true;
}

int WindowsSocketError(QAbstractSocket::SocketError aError) {
  switch (aError) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::AddressInUseError: return 10048;
    default: return 0;
  }
}

[[noreturn]] void RaiseSocketError(int aCode, const QString& aText) {
  throw ESocketError(Format(QStringLiteral("Socket error %d: %s"), {aCode, aText}), aCode);
}

void EnsureTls() {
  if (!QSslSocket::supportsSsl())
    throw EChannelError(Format(QStringLiteral("TLS is not available: %s"), {QSslSocket::sslLibraryVersionString()}));
}

QSslConfiguration TlsConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setProtocol(QSsl::TlsV1_2OrLater);
  return config;
}

// Whether the private key is the one of the certificate (both PEM, already known readable).
bool KeyFitsCertificate(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem) {
  auto noPassword = [](char*, int, int, void*) { return 0; };
  BIO* certificateBio = BIO_new_mem_buf(aCertificatePem.constData(), static_cast<int>(aCertificatePem.size()));
  BIO* keyBio = BIO_new_mem_buf(aPrivateKeyPem.constData(), static_cast<int>(aPrivateKeyPem.size()));
  X509* certificate = certificateBio ? PEM_read_bio_X509(certificateBio, nullptr, noPassword, nullptr) : nullptr;
  EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, noPassword, nullptr) : nullptr;
  const bool fits = certificate && key && X509_check_private_key(certificate, key) == 1;
  EVP_PKEY_free(key);
  X509_free(certificate);
  BIO_free(keyBio);
  BIO_free(certificateBio);
  ERR_clear_error();
  return fits;
}

QString JoinErrors(const QList<QSslError>& aErrors) {
  QStringList texts;
  for (const QSslError& error : aErrors) texts << error.errorString();
  texts.removeDuplicates();
  return texts.join(QStringLiteral("; "));
}

}  // namespace

// ---- client ----

struct TTcpChannel::TImpl {
  std::unique_ptr<QTcpSocket> Socket;  // set while connected (it may have broken since)
  QByteArray Buffer;
  QList<QSslCertificate> Anchors;
};

TTcpChannel::TTcpChannel(const QString& aHost, quint16 aPort)
    : FHost(aHost), FPort(aPort), FImpl(std::make_unique<TImpl>()) {}

TTcpChannel::~TTcpChannel() {
  FOnDisconnected = nullptr;
  Drop();
}

bool TTcpChannel::Active() const { return FImpl->Socket && FImpl->Socket->state() == QAbstractSocket::ConnectedState; }

void TTcpChannel::SetActive(bool aActive) {
  if (aActive) Connect();
  else Drop();
}

void TTcpChannel::SetTrustedCertificates(const QByteArray& aPem) {
  if (aPem.trimmed().isEmpty()) {
    FImpl->Anchors.clear();
    return;
  }
  EnsureTls();
  QList<QSslCertificate> anchors = QSslCertificate::fromData(aPem, QSsl::Pem);
  if (anchors.isEmpty())
    throw EChannelError(QStringLiteral("No certificate could be read from the trusted certificates"));
  FImpl->Anchors = anchors;
  FSecurity = TTcpSecurity::Tls;
}

QByteArray TTcpChannel::TrustedCertificates() const {
  QByteArray pem;
  for (const QSslCertificate& anchor : FImpl->Anchors) pem += anchor.toPem();
  return pem;
}

void TTcpChannel::Connect() {
  if (Active()) return;
  Drop();
  const bool tls = FSecurity == TTcpSecurity::Tls;
  if (tls) EnsureTls();
  const QString target = Format(QStringLiteral("%s:%d"), {FHost, static_cast<int>(FPort)});
  QDeadlineTimer deadline(FConnectTimeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(FConnectTimeout));
  std::unique_ptr<QTcpSocket> socket;
  if (tls) {
    auto ssl = std::make_unique<QSslSocket>();
    QSslConfiguration config = TlsConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FImpl->Anchors.isEmpty()) config.setCaCertificates(FImpl->Anchors);
    ssl->setSslConfiguration(config);
    ssl->connectToHostEncrypted(FHost, FPort, FPeerName.isEmpty() ? FHost : FPeerName);
    socket = std::move(ssl);
  } else {
    socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(FHost, FPort);
  }
  if (!socket->waitForConnected(static_cast<int>(deadline.remainingTime()))) {
    QAbstractSocket::SocketError error = socket->error();
    int code = error == QAbstractSocket::UnknownSocketError ? 10060 : WindowsSocketError(error);
    QString text = socket->errorString();
    socket->abort();
    RaiseSocketError(code, Format(QStringLiteral("Cannot connect to %s: %s"), {target, text}));
  }
  if (tls) {
    auto& ssl = static_cast<QSslSocket&>(*socket);
    if (!ssl.waitForEncrypted(static_cast<int>(deadline.remainingTime()))) {
      const QList<QSslError> refused = ssl.sslHandshakeErrors();
      const QAbstractSocket::SocketError error = ssl.error();
      const QString text = ssl.errorString();
      ssl.abort();
      if (!refused.isEmpty())
        RaiseSocketError(
            10053, Format(QStringLiteral("The certificate of %s was refused: %s"), {target, JoinErrors(refused)}));
      if (deadline.hasExpired() || error == QAbstractSocket::SocketTimeoutError)
        RaiseSocketError(10060, Format(QStringLiteral("The TLS handshake with %s did not finish in time"), {target}));
      int code = WindowsSocketError(error);
      RaiseSocketError(code ? code : 10053,
                       Format(QStringLiteral("The TLS handshake with %s failed: %s"), {target, text}));
    }
  }
  FImpl->Socket = std::move(socket);
  FImpl->Buffer.clear();
  if (FOnConnected) FOnConnected();
}

void TTcpChannel::Drop() {
  if (!FImpl->Socket) return;
  FImpl->Socket->abort();
  FImpl->Socket.reset();
  FImpl->Buffer.clear();
  if (FOnDisconnected) FOnDisconnected();
}

QByteArray TTcpChannel::Dispatch(const QByteArray& aRequest) {
  for (;;) {
    try {
      return DoDispatch(aRequest);
    } catch (const vlx::rtl::Exception& e) {
      bool retry = false;
      if (FOnException) FOnException(e, retry);
      if (!retry) throw;
    }
  }
}

QByteArray TTcpChannel::DoDispatch(const QByteArray& aRequest) {
  Connect();
  QTcpSocket& socket = *FImpl->Socket;
  QDeadlineTimer deadline(FCallTimeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(FCallTimeout));
  socket.write(Frame(aRequest));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
      int code = socket.error() == QAbstractSocket::SocketTimeoutError ? 10060 : WindowsSocketError(socket.error());
      QString text = socket.errorString();
      Drop();
      RaiseSocketError(code, text);
    }
  }
  for (;;) {
    QByteArray message;
    bool complete = false;
    try {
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
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      QAbstractSocket::SocketError error = socket.error();
      if (deadline.hasExpired() || error == QAbstractSocket::SocketTimeoutError) {
        Drop();
        RaiseSocketError(10060, QStringLiteral("The server did not answer in time"));
      }
      int code = error == QAbstractSocket::UnknownSocketError ? 10054 : WindowsSocketError(error);
      QString text = socket.errorString();
      Drop();
      RaiseSocketError(code ? code : 10054, text);
    }
    FImpl->Buffer.append(socket.readAll());
  }
}

int TTcpChannel::ProcessEvents(int aTimeout) {
  if (!Active()) return 0;
  QTcpSocket& socket = *FImpl->Socket;
  if (socket.bytesAvailable() == 0 && FImpl->Buffer.size() < FrameHeader) socket.waitForReadyRead(aTimeout);
  FImpl->Buffer.append(socket.readAll());
  int delivered = 0;
  QByteArray message;
  try {
    while (TakeFrame(FImpl->Buffer, message)) {
      if (PeekMessageKind(message) == static_cast<std::uint8_t>(TRoMessageKind::Event)) {
        DeliverEvent(message);
        ++delivered;
      }
    }
  } catch (...) {
    Drop();
    throw;
  }
  return delivered;
}

// ---- server ----

namespace {

struct TConnection {
  QTcpSocket* Socket = nullptr;  // owned by the server object; touched only on the server's thread
  QByteArray Buffer;
  QSet<QUuid> Clients;
};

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

// What event sinks (on any thread) may reach: the server object while it serves.
struct TShared {
  std::mutex Lock;
  QObject* Context = nullptr;
};

}  // namespace

struct TTcpServer::TImpl {
  explicit TImpl(TDispatcher& aDispatcher) : Own(std::make_unique<TDispatcherTarget>(aDispatcher)), Target(*Own) {}
  explicit TImpl(ITcpServerTarget& aTarget) : Target(aTarget) {}

  std::unique_ptr<ITcpServerTarget> Own;
  ITcpServerTarget& Target;
  QList<QSslCertificate> Chain;  // empty: in the clear
  QSslKey Key;
  QThread Thread;
  QObject* Worker = nullptr;                                     // lives on Thread; context of the calls made there
  QTcpServer* Server = nullptr;                                  // made, used and deleted on Thread
  QHash<QTcpSocket*, std::shared_ptr<TConnection>> Connections;  // on Thread only
  std::shared_ptr<TShared> Shared = std::make_shared<TShared>();
  quint16 Port = 0;
  bool Listening = false;
  bool Tls = false;  // while listening

  void Accept() {
    while (QTcpSocket* socket = Server->nextPendingConnection()) {
      auto connection = std::make_shared<TConnection>();
      connection->Socket = socket;
      Connections.insert(socket, connection);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { Read(*connection); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] { Forget(socket); });
      if (socket->bytesAvailable() > 0) Read(*connection);
    }
  }

  void Forget(QTcpSocket* aSocket) {
    auto connection = Connections.take(aSocket);
    if (!connection) return;
    for (const QUuid& id : connection->Clients) {
      // A client that has connected again keeps its events on its newer connection.
      QTcpSocket* other = nullptr;
      for (auto it = Connections.cbegin(); it != Connections.cend() && !other; ++it)
        if (it.value()->Clients.contains(id)) other = it.key();
      if (other) AddSink(id, other);
      else Target.RemoveEventSink(id);
    }
    connection->Socket = nullptr;
    aSocket->deleteLater();
  }

  void Register(TConnection& aConnection, const QByteArray& aMessage) {
    if (aMessage.size() < 23) return;
    QUuid id = QUuid::fromRfc4122(QByteArrayView(aMessage.constData() + 7, 16));
    if (id.isNull() || aConnection.Clients.contains(id)) return;
    aConnection.Clients.insert(id);
    AddSink(id, aConnection.Socket);
  }

  // Events for the session go out over the socket, written on the server's thread.
  void AddSink(const QUuid& aSessionId, QTcpSocket* aSocket) {
    std::weak_ptr<TShared> shared = Shared;
    Target.AddEventSink(aSessionId, [this, shared, aSocket](const QByteArray& aEvent) {
      auto alive = shared.lock();
      if (!alive) return;
      std::lock_guard lock(alive->Lock);
      if (!alive->Context) return;
      QMetaObject::invokeMethod(
          alive->Context,
          [this, aSocket, aEvent] {
            if (Connections.contains(aSocket)) aSocket->write(Frame(aEvent));
          },
          Qt::QueuedConnection);
    });
  }

  void Read(TConnection& aConnection) {
    if (!aConnection.Socket) return;
    aConnection.Buffer.append(aConnection.Socket->readAll());
    QByteArray request;
    for (;;) {
      try {
        if (!TakeFrame(aConnection.Buffer, request)) return;
      } catch (...) {
        aConnection.Socket->abort();  // a frame beyond the limit: the connection cannot go on
        return;
      }
      Register(aConnection, request);
      aConnection.Socket->write(Frame(Target.ProcessMessage(request)));
      if (!aConnection.Socket) return;
    }
  }
};

TTcpServer::TTcpServer(TDispatcher& aDispatcher) : FImpl(std::make_unique<TImpl>(aDispatcher)) {}

TTcpServer::TTcpServer(ITcpServerTarget& aTarget) : FImpl(std::make_unique<TImpl>(aTarget)) {}

void TTcpServer::SetIdentity(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem) {
  const bool noCertificate = aCertificatePem.trimmed().isEmpty();
  const bool noKey = aPrivateKeyPem.trimmed().isEmpty();
  if (noCertificate && noKey) {
    FImpl->Chain.clear();
    FImpl->Key = QSslKey();
    return;
  }
  if (noCertificate) throw EChannelError(QStringLiteral("The server's identity has a private key but no certificate"));
  if (noKey) throw EChannelError(QStringLiteral("The server's identity has a certificate but no private key"));
  EnsureTls();
  QList<QSslCertificate> chain = QSslCertificate::fromData(aCertificatePem, QSsl::Pem);
  if (chain.isEmpty()) throw EChannelError(QStringLiteral("The server's certificate cannot be read"));
  QSslKey key(aPrivateKeyPem, QSsl::Rsa);
  if (key.isNull()) key = QSslKey(aPrivateKeyPem, QSsl::Ec);
  if (key.isNull()) throw EChannelError(QStringLiteral("The server's private key cannot be read"));
  if (!KeyFitsCertificate(aCertificatePem, aPrivateKeyPem))
    throw EChannelError(QStringLiteral("The server's private key does not belong to its certificate"));
  FImpl->Chain = chain;
  FImpl->Key = key;
}

bool TTcpServer::IsSecure() const { return !FImpl->Chain.isEmpty(); }

TTcpServer::~TTcpServer() { Close(); }

void TTcpServer::Listen(const QString& aAddress, quint16 aPort) {
  if (FImpl->Listening) throw EChannelError(QStringLiteral("The server is already listening"));
  const bool tls = IsSecure();
  QSslConfiguration config;
  if (tls) {
    EnsureTls();
    config = TlsConfiguration();
    config.setLocalCertificateChain(FImpl->Chain);
    config.setPrivateKey(FImpl->Key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients show no certificate
  }
  FImpl->Thread.start();
  FImpl->Worker = new QObject;
  FImpl->Worker->moveToThread(&FImpl->Thread);
  bool ok = false;
  QString error;
  TImpl* impl = FImpl.get();
  QMetaObject::invokeMethod(
      impl->Worker,
      [impl, &ok, &error, aAddress, aPort, tls, config] {
        if (tls) {
          auto* server = new QSslServer;
          server->setSslConfiguration(config);
          impl->Server = server;
        } else {
          impl->Server = new QTcpServer;
        }
        ok = impl->Server->listen(QHostAddress(aAddress), aPort);
        if (!ok) {
          error = impl->Server->errorString();
          delete impl->Server;
          impl->Server = nullptr;
          return;
        }
        impl->Port = impl->Server->serverPort();
        // Emitted once a connection is ready, after its handshake for TLS.
        QObject::connect(impl->Server, &QTcpServer::pendingConnectionAvailable, impl->Server,
                         [impl] { impl->Accept(); });
      },
      Qt::BlockingQueuedConnection);
  if (!ok) {
    FImpl->Thread.quit();
    FImpl->Thread.wait();
    delete FImpl->Worker;
    FImpl->Worker = nullptr;
    throw EChannelError(
        Format(QStringLiteral("Cannot listen on %s:%d: %s"), {aAddress, static_cast<int>(aPort), error}));
  }
  {
    std::lock_guard lock(FImpl->Shared->Lock);
    FImpl->Shared->Context = FImpl->Worker;
  }
  FImpl->Tls = tls;
  FImpl->Listening = true;
}

void TTcpServer::Close() {
  if (!FImpl->Listening) return;
  {
    std::lock_guard lock(FImpl->Shared->Lock);
    FImpl->Shared->Context = nullptr;
  }
  TImpl* impl = FImpl.get();
  QMetaObject::invokeMethod(
      impl->Worker,
      [impl] {
        for (auto it = impl->Connections.begin(); it != impl->Connections.end(); ++it) {
          for (const QUuid& id : it.value()->Clients) impl->Target.RemoveEventSink(id);
          it.value()->Socket = nullptr;
        }
        impl->Connections.clear();
        impl->Server->close();
        delete impl->Server;  // and the connections' sockets, its children
        impl->Server = nullptr;
        // The thread's TLS state goes now: the thread itself may end only after Close has returned.
        if (impl->Tls) OPENSSL_thread_stop();
      },
      Qt::BlockingQueuedConnection);
  FImpl->Thread.quit();
  FImpl->Thread.wait();
  delete FImpl->Worker;
  FImpl->Worker = nullptr;
  FImpl->Listening = false;
  FImpl->Port = 0;
}

bool TTcpServer::IsListening() const { return FImpl->Listening; }

quint16 TTcpServer::Port() const { return FImpl->Port; }

}  // namespace vlx::remoting
