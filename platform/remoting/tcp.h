// The TCP channel and server: the same messages as over the in-process channel, each sent as one
// frame (a 32-bit little-endian byte count and the message) over one connection.
//
// TTcpChannel is used from one thread and blocks that thread for the length of a call; events the
// server pushes are delivered on that thread, while a call waits or by ProcessEvents. A failure
// raises ESocketError with the Windows socket error number (remoting.h), after the exception
// callback has had the chance to ask for a retry.
//
// TTcpServer serves a dispatcher on a thread of its own. Each connection's requests are answered
// in order; the client id of a connection's requests is registered with the dispatcher's event
// repository, so events for that session go out over that connection until it closes.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/remoting/channel.h"

namespace vlx::remoting {

class TDispatcher;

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
  int FConnectTimeout = 10000;
  int FCallTimeout = 600000;
  std::unique_ptr<TImpl> FImpl;
  std::function<void()> FOnConnected;
  std::function<void()> FOnDisconnected;
  TExceptionHandler FOnException;
};

class TTcpServer {
 public:
  // The dispatcher must outlive the server.
  explicit TTcpServer(TDispatcher& aDispatcher);
  ~TTcpServer();  // Close
  TTcpServer(const TTcpServer&) = delete;
  TTcpServer& operator=(const TTcpServer&) = delete;

  // Starts serving on aAddress (a numeric address) and aPort (0: any free port); raises
  // EChannelError when it cannot listen or already listens.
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
