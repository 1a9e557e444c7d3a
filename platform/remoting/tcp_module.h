// The seam between the TCP channel and server (tcp.h) and their sockets, which live with Qt
// Network and OpenSSL in the module "vlx6tcp.so", loaded at the first connection, certificate or
// listen, so that a run on a project on disk loads neither. Both sides are built together; only Qt
// Core and standard types cross, and the module raises nothing of its own: a failure comes back as
// a TTcpFault, which tcp.cpp raises.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <memory>

namespace vlx::remoting {

class ITcpServerTarget;

struct TTcpFault {
  enum TKind { None, Socket, Channel };  // ESocketError with Code, EChannelError
  TKind Kind = None;
  int Code = 0;
  QString Text;
};

// The state of a socket after a wait that failed: the Windows socket error number of its error
// (0 when it has none), whether it timed out, whether its error is unknown, and its text.
struct TTcpSocketError {
  int Code = 0;
  bool Timeout = false;
  bool Unknown = false;
  QString Text;
};

inline constexpr int TcpFrameHeader = 4;

// A message as one frame: its 32-bit little-endian byte count and its bytes.
inline QByteArray TcpFrame(const QByteArray& aMessage) {
  QByteArray frame(TcpFrameHeader, Qt::Uninitialized);
  qToLittleEndian<quint32>(static_cast<quint32>(aMessage.size()), frame.data());
  return frame + aMessage;
}

// Takes one whole frame off the front of aBuffer; may raise (a frame beyond the limit).
using TTcpTakeFrame = bool (*)(QByteArray& aBuffer, QByteArray& aMessage);

// One client connection.
class ITcpClientSocket {
 public:
  virtual ~ITcpClientSocket() = default;
  // Connects (TLS: verifies the server against aAnchorsPem, else the system's anchors, and
  // aPeerName, else aHost); false with aFault when it cannot within aTimeout ms (-1: no limit).
  virtual bool Connect(const QString& aHost, quint16 aPort, bool aTls, const QString& aPeerName,
                       const QByteArray& aAnchorsPem, int aTimeout, TTcpFault& aFault) = 0;
  virtual bool Connected() const = 0;
  virtual void Abort() = 0;
  // Writes aBytes and waits until they are sent.
  virtual bool Send(const QByteArray& aBytes, int aTimeout, TTcpSocketError& aError) = 0;
  // Waits up to aTimeout ms for bytes; false with aError when none came.
  virtual bool WaitForBytes(int aTimeout, TTcpSocketError& aError) = 0;
  virtual qint64 BytesAvailable() const = 0;
  virtual QByteArray ReadAll() = 0;
};

// The socket side of TTcpServer (see tcp.h for what each call does).
class ITcpServerSocket {
 public:
  virtual ~ITcpServerSocket() = default;
  virtual bool SetIdentity(const QByteArray& aCertificatePem, const QByteArray& aPrivateKeyPem, TTcpFault& aFault) = 0;
  virtual bool IsSecure() const = 0;
  virtual bool Listen(const QString& aAddress, quint16 aPort, TTcpFault& aFault) = 0;
  virtual void Close() = 0;
  virtual bool IsListening() const = 0;
  virtual quint16 Port() const = 0;
};

class ITcpModule {
 public:
  virtual ~ITcpModule() = default;
  virtual std::unique_ptr<ITcpClientSocket> NewClientSocket() = 0;
  // The certificates of aPem as PEM again; false with aFault when it holds none or TLS is missing.
  virtual bool ReadCertificates(const QByteArray& aPem, QByteArray& aCertificatesPem, TTcpFault& aFault) = 0;
  // A server for aTarget, which must outlive it; aTakeFrame cuts the requests.
  virtual std::unique_ptr<ITcpServerSocket> NewServer(ITcpServerTarget& aTarget, TTcpTakeFrame aTakeFrame) = 0;
};

// The module's one export: its process-wide instance.
using TVlxTcpModuleEntry = ITcpModule* (*)();
inline constexpr const char* VlxTcpModuleFile = "vlx6tcp.so";
inline constexpr const char* VlxTcpModuleEntryName = "VlxTcpModule";

}  // namespace vlx::remoting
