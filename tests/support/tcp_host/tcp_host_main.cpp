// vlx_test_tcp_host [--library PATH] [--ca-file FILE]
// Serves the server library (this build's vlx6lsvr by default) over TLS TCP on 127.0.0.1 for
// black-box tests. Prints the port on the first line of its output, then the certificate a client
// must trust (PEM), which --ca-file also writes to FILE; serves until its standard input ends.
// A bad argument or a failure to start prints the reason to the error output and exits with 1.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <iostream>

#include "platform/rtl/exception.h"
#include "tests/support/tcp_host/tcp_host.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  QString library = vlx::test::DefaultServerLibraryPath();
  QString caFile;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& option = arguments[i];
    if ((option == QStringLiteral("--library") || option == QStringLiteral("--ca-file")) && i + 1 < arguments.size()) {
      (option == QStringLiteral("--library") ? library : caFile) = arguments[++i];
    } else {
      std::fprintf(stderr, "usage: vlx_test_tcp_host [--library PATH] [--ca-file FILE]\n");
      return 1;
    }
  }
  try {
    vlx::test::TVlxTestTcpHost host(library);
    if (!caFile.isEmpty()) {
      QFile file(caFile);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(host.CaCertificatePem()) < 0)
        throw vlx::rtl::Exception(QStringLiteral("Cannot write ") + caFile);
    }
    std::printf("%u\n%s", static_cast<unsigned>(host.Port()), host.CaCertificatePem().constData());
    std::fflush(stdout);
    while (std::cin.get() != std::char_traits<char>::eof()) {}
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", vlx::rtl::ExceptionMessage(e).toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
