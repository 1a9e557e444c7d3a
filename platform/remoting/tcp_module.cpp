// The module "vlx6tcp.so": the sockets of the TCP channel and server over Qt Network and OpenSSL
// (see tcp_module.h).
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
#include <mutex>

#include "platform/remoting/tcp.h"
#include "platform/remoting/tcp_module.h"

namespace vlx::remoting {

namespace {

// Translates Qt's error into the Windows number the channel reports. 0 means there is no
// counterpart, and callers that need a number put their own default in its place.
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

// Returns false so that a failing step can fill in the fault and leave in one statement; Raise on
// the other side of the module turns the fault into an exception.
bool Fail(TTcpFault& aFault, TTcpFault::TKind aKind, int aCode, const QString& aText) {
  aFault = TTcpFault{aKind, aCode, aText};
  return false;
}

bool FailChannel(TTcpFault& aFault, const QString& aText) { return Fail(aFault, TTcpFault::Channel, 0, aText); }

bool SocketFailed(const QAbstractSocket& aSocket, TTcpSocketError& aError) {
  const QAbstractSocket::SocketError error = aSocket.error();
  // Timeout and unknown errors get flags of their own because DoDispatch picks its number by them:
  // an unknown error maps to 0 here and becomes 10054 there.
  aError = TTcpSocketError{WindowsSocketError(error), error == QAbstractSocket::SocketTimeoutError,
                           error == QAbstractSocket::UnknownSocketError, aSocket.errorString()};
  return false;
}

bool EnsureTls(TTcpFault& aFault) {
  if (QSslSocket::supportsSsl()) return true;
  return FailChannel(aFault, QStringLiteral("TLS is not available: ") + QSslSocket::sslLibraryVersionString());
}

QSslConfiguration TlsConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  // Both the client and the server start from this configuration, so the lower bound of TLS 1.2
  // holds on either side.
  config.setProtocol(QSsl::TlsV1_2OrLater);
  return config;
}

// Whether the private key is the one of the certificate (both PEM, already known readable).
bool KeyFitsCertificate(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem) {
  // Answers with an empty password. Without a callback OpenSSL would ask for one on the terminal
  // when the key is encrypted, and the process would wait there.
  auto noPassword = [](char*, int, int, void*) { return 0; };
  BIO* certificateBio = BIO_new_mem_buf(aCertificatePem.constData(), static_cast<int>(aCertificatePem.size()));
  BIO* keyBio = BIO_new_mem_buf(aPrivateKeyPem.constData(), static_cast<int>(aPrivateKeyPem.size()));
  // Reads just the first certificate of the PEM, so the server's own must come before the rest of
  // its chain.
  X509* certificate = certificateBio ? PEM_read_bio_X509(certificateBio, nullptr, noPassword, nullptr) : nullptr;
  EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, noPassword, nullptr) : nullptr;
  const bool fits = certificate && key && X509_check_private_key(certificate, key) == 1;
  // These calls accept null, so one path frees everything whichever of the steps above failed.
  EVP_PKEY_free(key);
  X509_free(certificate);
  BIO_free(keyBio);
  BIO_free(certificateBio);
  // A failed read leaves entries in this thread's OpenSSL error queue, where a later TLS call
  // could take them for its own.
  ERR_clear_error();
  return fits;
}

QString JoinErrors(const QList<QSslError>& aErrors) {
  QStringList texts;
  for (const QSslError& error : aErrors) texts << error.errorString();
  // Several certificates of a chain can fail for the same reason; errors A, A and B are reported
  // as "A; B".
  texts.removeDuplicates();
  return texts.join(QStringLiteral("; "));
}

// Gives -1 for a deadline that never ends, which Qt's wait functions take as no limit, and 0 once
// the time is up.
int Remaining(const QDeadlineTimer& aDeadline) { return static_cast<int>(aDeadline.remainingTime()); }

// ---- client ----

class TClientSocket : public ITcpClientSocket {
 public:
  bool Connect(const QString& aHost, quint16 aPort, bool aTls, const QString& aPeerName, const QByteArray& aAnchorsPem,
               int aTimeout, TTcpFault& aFault) override {
    if (aTls && !EnsureTls(aFault)) return false;
    const QString target = aHost + u':' + QString::number(aPort);
    // Shared by the TCP connection and the handshake: of 10000 ms, a connection made after 3000
    // leaves 7000 for TLS.
    QDeadlineTimer deadline(aTimeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(aTimeout));
    std::unique_ptr<QTcpSocket> socket;
    if (aTls) {
      auto ssl = std::make_unique<QSslSocket>();
      QSslConfiguration config = TlsConfiguration();
      config.setPeerVerifyMode(QSslSocket::VerifyPeer);
      // Replaces the system's anchors instead of adding to them; with no anchors given, the
      // default configuration's stay in force.
      if (!aAnchorsPem.isEmpty()) config.setCaCertificates(QSslCertificate::fromData(aAnchorsPem, QSsl::Pem));
      ssl->setSslConfiguration(config);
      // The last argument is the name the certificate is checked against, which lets it differ
      // from the host that is dialled.
      ssl->connectToHostEncrypted(aHost, aPort, aPeerName.isEmpty() ? aHost : aPeerName);
      socket = std::move(ssl);
    } else {
      socket = std::make_unique<QTcpSocket>();
      socket->connectToHost(aHost, aPort);
    }
    if (!socket->waitForConnected(Remaining(deadline))) {
      QAbstractSocket::SocketError error = socket->error();
      int code = error == QAbstractSocket::UnknownSocketError ? 10060 : WindowsSocketError(error);
      QString text = socket->errorString();
      socket->abort();
      return Fail(aFault, TTcpFault::Socket, code,
                  QStringLiteral("Cannot connect to ") + target + QStringLiteral(": ") + text);
    }
    if (aTls) {
      auto& ssl = static_cast<QSslSocket&>(*socket);
      if (!ssl.waitForEncrypted(Remaining(deadline))) {
        // The reasons are copied before abort tears the connection down.
        const QList<QSslError> refused = ssl.sslHandshakeErrors();
        const QAbstractSocket::SocketError error = ssl.error();
        const QString text = ssl.errorString();
        ssl.abort();
        // Tested first because a refused certificate also shows up as a failed handshake, and the
        // later branches would lose the reasons.
        if (!refused.isEmpty())
          return Fail(
              aFault, TTcpFault::Socket, 10053,
              QStringLiteral("The certificate of ") + target + QStringLiteral(" was refused: ") + JoinErrors(refused));
        if (deadline.hasExpired() || error == QAbstractSocket::SocketTimeoutError)
          return Fail(aFault, TTcpFault::Socket, 10060,
                      QStringLiteral("The TLS handshake with ") + target + QStringLiteral(" did not finish in time"));
        // An error with a counterpart keeps its number, so a server that closes during the
        // handshake gives 10054; one that maps to 0 is reported as 10053.
        int code = WindowsSocketError(error);
        return Fail(aFault, TTcpFault::Socket, code ? code : 10053,
                    QStringLiteral("The TLS handshake with ") + target + QStringLiteral(" failed: ") + text);
      }
    }
    // Set only now, so after any failure above the object holds no new socket.
    FSocket = std::move(socket);
    return true;
  }

  bool Connected() const override { return FSocket && FSocket->state() == QAbstractSocket::ConnectedState; }

  void Abort() override {
    if (FSocket) FSocket->abort();
    FSocket.reset();
  }

  bool Send(const QByteArray& aBytes, int aTimeout, TTcpSocketError& aError) override {
    QDeadlineTimer deadline(aTimeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(aTimeout));
    FSocket->write(aBytes);
    // write only queues the bytes, and a single wait may send just part of them, so this goes on
    // until the queue is empty or a wait fails. Needs a socket from a successful Connect.
    while (FSocket->bytesToWrite() > 0)
      if (!FSocket->waitForBytesWritten(Remaining(deadline))) return SocketFailed(*FSocket, aError);
    return true;
  }

  bool WaitForBytes(int aTimeout, TTcpSocketError& aError) override {
    return FSocket->waitForReadyRead(aTimeout) || SocketFailed(*FSocket, aError);
  }

  qint64 BytesAvailable() const override { return FSocket->bytesAvailable(); }
  QByteArray ReadAll() override { return FSocket->readAll(); }

 private:
  std::unique_ptr<QTcpSocket> FSocket;
};

// ---- server ----

struct TConnection {
  // Set to null when the connection ends. The connection object can outlive that moment, because
  // the readyRead handler holds a reference to it, so Read tests this pointer.
  QTcpSocket* Socket = nullptr;  // owned by the server object; touched only on the server's thread
  QByteArray Buffer;
  // The ids seen on this connection, whose sinks have to be moved or removed when it closes.
  QSet<QUuid> Clients;
};

// What event sinks (on any thread) may reach: the server object while it serves.
struct TShared {
  std::mutex Lock;
  // Null before Listen has succeeded and again from the start of Close; sinks then drop their
  // events.
  QObject* Context = nullptr;
};

// Runs a listening server on a thread of its own. Listen and Close are called from outside and do
// their socket work through blocking calls to Worker; accepting, reading, answering and forgetting
// connections happen on Thread, so Connections needs no lock. Shared is the only part that event
// sinks on other threads touch directly.
class TServerSocket : public ITcpServerSocket {
 public:
  TServerSocket(ITcpServerTarget& aTarget, TTcpTakeFrame aTakeFrame) : Target(aTarget), TakeFrame(aTakeFrame) {}
  ~TServerSocket() override { Close(); }

  bool SetIdentity(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem, TTcpFault& aFault) override {
    const bool noCertificate = aCertificatePem.trimmed().isEmpty();
    const bool noKey = aPrivateKeyPem.trimmed().isEmpty();
    if (noCertificate && noKey) {
      // Two blank PEMs remove the identity, and the next Listen serves in the clear.
      Chain.clear();
      Key = QSslKey();
      return true;
    }
    if (noCertificate)
      return FailChannel(aFault, QStringLiteral("The server's identity has a private key but no certificate"));
    if (noKey) return FailChannel(aFault, QStringLiteral("The server's identity has a certificate but no private key"));
    if (!EnsureTls(aFault)) return false;
    QList<QSslCertificate> chain = QSslCertificate::fromData(aCertificatePem, QSsl::Pem);
    if (chain.isEmpty()) return FailChannel(aFault, QStringLiteral("The server's certificate cannot be read"));
    // The constructor has to be told the algorithm and gives a null key when it does not match, so
    // RSA is tried first and then EC.
    QSslKey key(aPrivateKeyPem, QSsl::Rsa);
    if (key.isNull()) key = QSslKey(aPrivateKeyPem, QSsl::Ec);
    if (key.isNull()) return FailChannel(aFault, QStringLiteral("The server's private key cannot be read"));
    if (!KeyFitsCertificate(aCertificatePem, aPrivateKeyPem))
      return FailChannel(aFault, QStringLiteral("The server's private key does not belong to its certificate"));
    // Stored only after every check has passed, so a refused identity leaves the one set before.
    Chain = chain;
    Key = key;
    return true;
  }

  bool IsSecure() const override { return !Chain.isEmpty(); }

  bool Listen(const QString& aAddress, quint16 aPort, TTcpFault& aFault) override {
    if (Listening) return FailChannel(aFault, QStringLiteral("The server is already listening"));
    const bool tls = IsSecure();
    QSslConfiguration config;
    if (tls) {
      if (!EnsureTls(aFault)) return false;
      config = TlsConfiguration();
      config.setLocalCertificateChain(Chain);
      config.setPrivateKey(Key);
      config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients show no certificate
    }
    // The thread must be running before the blocking call below, which waits until that thread's
    // event loop has carried it out.
    Thread.start();
    Worker = new QObject;
    Worker->moveToThread(&Thread);
    bool ok = false;
    QString error;
    QMetaObject::invokeMethod(
        Worker,
        [this, &ok, &error, aAddress, aPort, tls, config] {
          if (tls) {
            // Made inside the call so that the server, and the sockets it creates, belong to
            // Thread.
            auto* server = new QSslServer;
            server->setSslConfiguration(config);
            Server = server;
          } else {
            Server = new QTcpServer;
          }
          ok = Server->listen(QHostAddress(aAddress), aPort);
          if (!ok) {
            error = Server->errorString();
            delete Server;
            Server = nullptr;
            return;
          }
          // Asked of the server because a requested port of 0 lets the system choose one.
          ServerPort = Server->serverPort();
          // Emitted once a connection is ready, after its handshake for TLS.
          QObject::connect(Server, &QTcpServer::pendingConnectionAvailable, Server, [this] { Accept(); });
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
      // Undoes the start, so that a later Listen can begin again with a stopped thread and no
      // worker.
      Thread.quit();
      Thread.wait();
      delete Worker;
      Worker = nullptr;
      return FailChannel(aFault, QStringLiteral("Cannot listen on ") + aAddress + u':' + QString::number(aPort) +
                                     QStringLiteral(": ") + error);
    }
    {
      std::lock_guard lock(Shared->Lock);
      Shared->Context = Worker;
    }
    // Remembered apart from Chain, which SetIdentity may change while the server runs; Close has
    // to know what this run used.
    Tls = tls;
    Listening = true;
    return true;
  }

  void Close() override {
    if (!Listening) return;
    {
      std::lock_guard lock(Shared->Lock);
      // Cleared first: once the lock is released no sink can post to Worker any more. Writes
      // posted earlier are ahead of the call below in the queue and still run.
      Shared->Context = nullptr;
    }
    QMetaObject::invokeMethod(
        Worker,
        [this] {
          for (auto it = Connections.begin(); it != Connections.end(); ++it) {
            for (const QUuid& id : it.value()->Clients) Target.RemoveEventSink(id);
            it.value()->Socket = nullptr;
          }
          // Emptied before the sockets are deleted, so a disconnected signal from their
          // destruction finds no entry and Forget returns without doing anything.
          Connections.clear();
          Server->close();
          delete Server;  // and the connections' sockets, its children
          Server = nullptr;
          // The thread's TLS state goes now: the thread itself may end only after Close has returned.
          if (Tls) OPENSSL_thread_stop();
        },
        Qt::BlockingQueuedConnection);
    Thread.quit();
    Thread.wait();
    // Deleted after the thread has ended, since a QObject must not be deleted from outside while
    // its thread may still be using it.
    delete Worker;
    Worker = nullptr;
    Listening = false;
    ServerPort = 0;
  }

  bool IsListening() const override { return Listening; }
  quint16 Port() const override { return ServerPort; }

 private:
  void Accept() {
    // Takes every waiting connection, as one signal may stand for several.
    while (QTcpSocket* socket = Server->nextPendingConnection()) {
      auto connection = std::make_shared<TConnection>();
      connection->Socket = socket;
      Connections.insert(socket, connection);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { Read(*connection); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] { Forget(socket); });
      // Bytes that came in before the handler was connected may bring no further signal, so they
      // are read at once.
      if (socket->bytesAvailable() > 0) Read(*connection);
    }
  }

  void Forget(QTcpSocket* aSocket) {
    // Taken out before the search below, which therefore cannot pick the closing connection
    // itself.
    auto connection = Connections.take(aSocket);
    if (!connection) return;
    for (const QUuid& id : connection->Clients) {
      // A client that has connected again keeps its events on its newer connection.
      QTcpSocket* other = nullptr;
      for (auto it = Connections.cbegin(); it != Connections.cend() && !other; ++it)
        if (it.value()->Clients.contains(id)) other = it.key();
      // For a client with connections 1 and 2, closing 1 points its sink at 2; only when the last
      // one closes is the sink removed.
      if (other) AddSink(id, other);
      else Target.RemoveEventSink(id);
    }
    connection->Socket = nullptr;
    // Not deleted directly, because this runs inside a signal of that same socket.
    aSocket->deleteLater();
  }

  void Register(TConnection& aConnection, const QByteArray& aMessage) {
    // The client id occupies bytes 7 to 22, so a message needs 7 + 16 = 23 bytes to carry one.
    // Shorter messages are not registered but are still passed on for processing.
    if (aMessage.size() < 23) return;
    QUuid id = QUuid::fromRfc4122(QByteArrayView(aMessage.constData() + 7, 16));
    // The sink is set only at the first request of an id on this connection. The same id on a
    // newer connection has its sink set there, which replaces this one.
    if (id.isNull() || aConnection.Clients.contains(id)) return;
    aConnection.Clients.insert(id);
    AddSink(id, aConnection.Socket);
  }

  // Events for the session go out over the socket, written on the server's thread.
  void AddSink(const QUuid& aSessionId, QTcpSocket* aSocket) {
    // The target may keep the sink longer than this server lives. A weak pointer lets the sink
    // notice that without keeping Shared alive.
    std::weak_ptr<TShared> shared = Shared;
    Target.AddEventSink(aSessionId, [this, shared, aSocket](const QByteArray& aEvent) {
      auto alive = shared.lock();
      if (!alive) return;
      // Held while posting, so Close cannot delete Worker between the test and the call.
      std::lock_guard lock(alive->Lock);
      if (!alive->Context) return;
      QMetaObject::invokeMethod(
          alive->Context,
          [this, aSocket, aEvent] {
            // The connection may have closed since the event was posted, so the pointer is only
            // looked up as a key until it is found.
            if (Connections.contains(aSocket)) aSocket->write(TcpFrame(aEvent));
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
        // One read can bring parts of frames: with two and a half requests buffered, two are
        // answered in order and the half stays for the next readyRead.
        if (!TakeFrame(aConnection.Buffer, request)) return;
      } catch (...) {
        aConnection.Socket->abort();  // a frame beyond the limit: the connection cannot go on
        return;
      }
      // Comes before the processing, so that events raised by this very request already find the
      // client's sink.
      Register(aConnection, request);
      aConnection.Socket->write(TcpFrame(Target.ProcessMessage(request)));
      // Writing can end the connection, in which case Forget has cleared the pointer and requests
      // left in the buffer are not processed.
      if (!aConnection.Socket) return;
    }
  }

  ITcpServerTarget& Target;
  // Supplied by the host program, so the frame format and size limit stay the same as on the
  // client side.
  TTcpTakeFrame TakeFrame;
  QList<QSslCertificate> Chain;  // empty: in the clear
  QSslKey Key;
  QThread Thread;
  QObject* Worker = nullptr;                                     // lives on Thread; context of the calls made there
  QTcpServer* Server = nullptr;                                  // made, used and deleted on Thread
  QHash<QTcpSocket*, std::shared_ptr<TConnection>> Connections;  // on Thread only
  std::shared_ptr<TShared> Shared = std::make_shared<TShared>();
  quint16 ServerPort = 0;
  bool Listening = false;
  bool Tls = false;  // while listening
};

class TTcpModule : public ITcpModule {
 public:
  std::unique_ptr<ITcpClientSocket> NewClientSocket() override { return std::make_unique<TClientSocket>(); }

  bool ReadCertificates(const QByteArray& aPem, QByteArray& aCertificatesPem, TTcpFault& aFault) override {
    if (!EnsureTls(aFault)) return false;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(aPem, QSsl::Pem);
    if (certificates.isEmpty())
      return FailChannel(aFault, QStringLiteral("No certificate could be read from the trusted certificates"));
    aCertificatesPem.clear();
    // Written out again from the parsed certificates, so any other text or PEM blocks in the input
    // are left behind.
    for (const QSslCertificate& certificate : certificates) aCertificatesPem += certificate.toPem();
    return true;
  }

  std::unique_ptr<ITcpServerSocket> NewServer(ITcpServerTarget& aTarget, TTcpTakeFrame aTakeFrame) override {
    return std::make_unique<TServerSocket>(aTarget, aTakeFrame);
  }
};

}  // namespace

}  // namespace vlx::remoting

// C linkage keeps the name unmangled and the default visibility exports it, as the loader finds
// the entry by name. The object is static and belongs to the module, so callers must not delete
// it.
extern "C" __attribute__((visibility("default"))) vlx::remoting::ITcpModule* VlxTcpModule() {
  static vlx::remoting::TTcpModule module;
  return &module;
}
