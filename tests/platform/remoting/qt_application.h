// A process-wide Qt application for tests that use sockets and threads with event loops.
#pragma once

#include <QCoreApplication>

namespace vlx::remoting::test {

inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_remoting";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // lives for the process
}

}  // namespace vlx::remoting::test
