// The TCP channel and server: the same messages as over the in-process channel, each sent as one
// frame (a 32-bit little-endian byte count and the message) over one connection, in the clear or
// inside TLS.
//
// TTcpChannel is used from one thread and blocks that thread for the length of a call; events the
// server pushes are delivered on that thread, while a call waits or by ProcessEvents. A failure
// raises ESocketError with the Windows socket error number (remoting.h), after the exception
// callback has had the chance to ask for a retry.
//
// TLS: a server given an identity (SetIdentity: certificate and private key in PEM) speaks only
// TLS 1.2 or later; a server without one speaks in the clear. A channel speaks TLS while its
// security is TTcpSecurity::Tls, which setting trust anchors (SetTrustedCertificates) selects; with
// no anchors the system's are used. A new channel is Plain. Over TLS the server's certificate is
// always verified: it must chain to an anchor and name the host (or the peer name set), by DNS
// name or IP address. A certificate that does not verify fails the connection with ESocketError
// 10053 ("... The certificate of <host>:<port> was refused: <reasons>"); a handshake that does not
// finish within the connect timeout fails with 10060, one the server breaks off with 10054.
//
// TTcpServer serves a dispatcher, or any ITcpServerTarget, on a thread of its own. Each
// connection's requests are answered in order; the client id of a connection's requests is
// registered with the target's events, so events for that session go out over that connection
// until it closes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

#include "platform/remoting/channel.h"
#include "platform/remoting/events.h"

namespace vlx::remoting {

class TDispatcher;

enum class TTcpSecurity { Plain, Tls };

class TTcpChannel : public TClientChannel {
 public:
  // An exception of the channel (socket, timeout, damaged frame); set aRetry to send again.
  using TExceptionHandler = std::function<void(const vlx::rtl::Exception& aError, bool& aRetry)>;

  explicit TTcpChannel(const QString& aHost = QStringLiteral("127.0.0.1"), quint16 aPort = 8095);
  ~TTcpChannel() override;

  const QString& Host() const { return FHost; }
  quint16 Port() const { return FPort; }
  // Take effect at the next connection.
  void SetHost(const QString& aHost) { FHost = aHost; }
  void SetPort(quint16 aPort) { FPort = aPort; }
  void SetConnectTimeout(int aMilliseconds) { FConnectTimeout = aMilliseconds; }
  // How long a call waits for its response; -1 waits as long as it takes.
  void SetCallTimeout(int aMilliseconds) { FCallTimeout = aMilliseconds; }

  // TLS settings; they take effect at the next connection.
  TTcpSecurity Security() const { return FSecurity; }
  void SetSecurity(TTcpSecurity aSecurity) { FSecurity = aSecurity; }
  // The certificates (PEM, one or more) the server's certificate must chain to, in place of the
  // system's; a self-signed server certificate may be its own anchor. Switches the channel to TLS;
  // empty PEM drops the anchors (and TLS stays as set). Raises EChannelError when the PEM holds no
  // certificate.
  void SetTrustedCertificates(const QByteArray& aPem);
  QByteArray TrustedCertificates() const;
  // The name the server's certificate must carry; empty (the default) checks the host.
  void SetPeerName(const QString& aPeerName) { FPeerName = aPeerName; }
  const QString& PeerName() const { return FPeerName; }

  // Connects (raising ESocketError when it cannot) or disconnects; a call connects when needed.
  void SetActive(bool aActive);
  bool Active() const;

  void SetOnConnected(std::function<void()> aCallback) { FOnConnected = std::move(aCallback); }
  void SetOnDisconnected(std::function<void()> aCallback) { FOnDisconnected = std::move(aCallback); }
  void SetOnException(TExceptionHandler aHandler) { FOnException = std::move(aHandler); }

  QByteArray Dispatch(const QByteArray& aRequest) override;
  // Delivers the events that have arrived, waiting up to aTimeout ms for the first; answers how
  // many were delivered.
  int ProcessEvents(int aTimeout = 0);

 private:
  struct TImpl;
  QByteArray DoDispatch(const QByteArray& aRequest);
  void Connect();
  void Drop();

  QString FHost;
  quint16 FPort;
  TTcpSecurity FSecurity = TTcpSecurity::Plain;
  QString FPeerName;
  int FConnectTimeout = 10000;
  int FCallTimeout = 600000;
  std::unique_ptr<TImpl> FImpl;
  std::function<void()> FOnConnected;
  std::function<void()> FOnDisconnected;
  TExceptionHandler FOnException;
};

// What a TTcpServer serves. ProcessMessage runs on the server's thread and must not raise; the
// event calls run there too. A sink may be called on any thread, also after RemoveEventSink.
class ITcpServerTarget {
 public:
  virtual ~ITcpServerTarget() = default;
  virtual QByteArray ProcessMessage(const QByteArray& aRequest) noexcept = 0;
  // Adds or replaces the sink of a session's events.
  virtual void AddEventSink(const QUuid& aSessionId, TEventRepository::TEventSink aSink) = 0;
  virtual void RemoveEventSink(const QUuid& aSessionId) = 0;
};

class TTcpServer {
 public:
  // The dispatcher (or target) must outlive the server.
  explicit TTcpServer(TDispatcher& aDispatcher);
  explicit TTcpServer(ITcpServerTarget& aTarget);
  ~TTcpServer();  // Close
  TTcpServer(const TTcpServer&) = delete;
  TTcpServer& operator=(const TTcpServer&) = delete;

  // The certificate (PEM, followed by its chain if any) and unencrypted private key (PEM, RSA or
  // EC) the server shows; both empty serve in the clear (the default). Takes effect at the next
  // Listen. Raises EChannelError when either cannot be read, one is missing, or the key does not
  // belong to the (first) certificate; the identity set before stays.
  void SetIdentity(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem);
  bool IsSecure() const;

  // Starts serving on aAddress (a numeric address) and aPort (0: any free port); raises
  // EChannelError when it cannot listen, already listens, or has an identity but no TLS support.
  void Listen(const QString& aAddress = QStringLiteral("127.0.0.1"), quint16 aPort = 0);
  // Closes every connection and stops serving.
  void Close();
  bool IsListening() const;
  quint16 Port() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::remoting
