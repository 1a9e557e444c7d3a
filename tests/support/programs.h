// Tests that run an outside program (a validator or a benchmark peer) skip, saying so, when the
// program is not installed; .ci/packages.txt and bench/packages.txt name the packages.
#pragma once

#include <gtest/gtest.h>
#include <QStandardPaths>
#include <QString>

// Sets `path` to the program's path, or skips the test naming the program and its package.
#define VLX_REQUIRE_PROGRAM(path, program, package)                             \
  const QString path = QStandardPaths::findExecutable(QStringLiteral(program)); \
  if (path.isEmpty()) GTEST_SKIP() << program " is not installed (Debian package " package ")"
