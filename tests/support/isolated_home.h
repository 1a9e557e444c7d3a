// Tests that read or write user settings run with a home and configuration folder of their own,
// so that no setting of the machine (the login credential, the debug log configuration) reaches
// them. One static instance per test program, made before main.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace vlx::test {

struct TIsolatedHome {
  QTemporaryDir Dir;
  TIsolatedHome() {
    QDir().mkpath(Dir.filePath(QStringLiteral("config")));
    QDir().mkpath(Dir.filePath(QStringLiteral("Documents")));
    setenv("HOME", QFile::encodeName(Dir.path()).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(Dir.filePath(QStringLiteral("config"))).constData(), 1);
  }
};

}  // namespace vlx::test
