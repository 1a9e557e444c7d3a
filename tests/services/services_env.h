// Every test of the services runs as a user of its own: HOME, XDG_CONFIG_HOME and the settings
// store point into a temporary folder, and a QCoreApplication exists for the event-based parts.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "platform/settings/settings_store.h"

namespace vlx::services::testing {

class TServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    FHome = std::make_unique<QTemporaryDir>();
    qputenv("HOME", FHome->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (FHome->path() + QStringLiteral("/.config")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "test_services";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override {
    FApp.reset();
    FHome.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> FHome;
  std::unique_ptr<QCoreApplication> FApp;
};

// A fixture with a fresh settings file of its own.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    settings::TVlxSettingsStore::User().SetFileName(SettingsFile());
  }
  QString SettingsFile() const { return FDir.path() + QStringLiteral("/settings.ini"); }
  // Makes an empty file (and its folders) below the test's folder; answers its path.
  QString Touch(const QString& aName) {
    const QString path = FDir.path() + u'/' + aName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
  }

  QTemporaryDir FDir;
};

}  // namespace vlx::services::testing
