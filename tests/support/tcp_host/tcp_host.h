// A test fixture, not a part of the product: a host that serves a server library over TLS TCP on
// the loopback address, as a remote project server would.
//
// TVlxTestTcpHost loads the library by absolute path (in this process; a library already loaded
// here, e.g. through a TDllChannel, is the same instance) and serves it with a TTcpServer on
// 127.0.0.1 at a free port, on the server's own thread. Each request frame goes to the library's
// DLLProcessMessage and its response back; the client ids of a connection's requests are
// registered with DLLRegisterEventHandler, so the library's events for them go out over that
// connection until it closes. The certificate is a new self-signed one for "localhost" and
// 127.0.0.1; clients trust it through CaCertificatePem (or take MakeChannel).
//
// A QCoreApplication must exist before the host is made; the host makes one for the process when
// there is none. The executable vlx_test_tcp_host serves the same way from a child process.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "tests/support/tcp_host/certificate.h"

namespace vlx::remoting {
class TTcpChannel;
}

namespace vlx::test {

// The absolute path of the vlx6lsvr of this build.
QString DefaultServerLibraryPath();

class TVlxTestTcpHost {
 public:
  // Loads the library and starts serving; raises EChannelError when the library does not load or
  // lacks an export, or when the server cannot listen.
  explicit TVlxTestTcpHost(const QString& aLibraryPath = DefaultServerLibraryPath());
  // Closes every connection, withdraws the event registrations and releases the library.
  ~TVlxTestTcpHost();
  TVlxTestTcpHost(const TVlxTestTcpHost&) = delete;
  TVlxTestTcpHost& operator=(const TVlxTestTcpHost&) = delete;

  QString Host() const { return QStringLiteral("127.0.0.1"); }
  quint16 Port() const;
  // The host's certificate, the one anchor a client needs.
  QByteArray CaCertificatePem() const;
  // A new TLS channel to the host that trusts its certificate.
  std::shared_ptr<remoting::TTcpChannel> MakeChannel() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::test
