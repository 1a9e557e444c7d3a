/*
 * These tests put a configuration file below a temporary home folder, create the debug logging
 * service and read back the log file it writes. The service takes its settings when it is
 * constructed, so WriteConfig has to run first. Without a usable configuration it stays disabled,
 * and its log calls do nothing and do not throw.
 */
#include "shell/debug_logging.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/rtl/exception.h"

namespace vlx::shell {
namespace {

class DebugLoggingTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the configuration path, which lies below HOME, points into this
  // test's own folder.
  void SetUp() override { qputenv("HOME", FHome.path().toUtf8()); }
  void WriteConfig(const QByteArray& aText) {
    // The configuration sits several folders deep, and opening a file for writing does not make
    // them.
    QDir().mkpath(QFileInfo(TVlxCliServiceDebugLogging::ConfigurationFileName()).absolutePath());
    QFile f(TVlxCliServiceDebugLogging::ConfigurationFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aText);
  }
  // A missing log file reads as empty text, the same as a log without entries.
  QString LogText() {
    QFile f(FHome.filePath(QStringLiteral("debug.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir FHome;
};

TEST_F(DebugLoggingTest, WithoutAConfigurationNothingIsLogged) {
  EXPECT_TRUE(TVlxCliServiceDebugLogging::ConfigurationFileName().startsWith(FHome.path()));
  EXPECT_TRUE(
      TVlxCliServiceDebugLogging::ConfigurationFileName().endsWith(QStringLiteral("/Vellarix/Log/ConfigClient.sic")));
  TVlxCliServiceDebugLogging log;
  EXPECT_FALSE(log.IsEnabled());
  log.LogError(QStringLiteral("nothing"));
  { auto t = log.TrackMethod(QStringLiteral("M")); }
  EXPECT_EQ(LogText(), QString());
}

TEST_F(DebugLoggingTest, AnEnablingConfigurationSendsReportsToItsFile) {
  WriteConfig("# debug\nenabled=1\nfile=" + FHome.filePath(QStringLiteral("debug.txt")).toUtf8() + "\nlevel=debug\n");
  TVlxCliServiceDebugLogging log;
  ASSERT_TRUE(log.IsEnabled());
  try {
    // Thrown and caught for real, because LogException is not handed the exception and must pick
    // up the current one inside the handler.
    throw rtl::EConvertError(QStringLiteral("bad number"));
  } catch (...) {
    log.LogException(QStringLiteral("TVlxGeneratorBase.SetFileName(\"%s\")"), {QStringLiteral("out.html")});
  }
  log.LogWarning(QStringLiteral("%d left"), {3});
  { auto t = log.TrackMethod(QStringLiteral("TmodGeneral.OpenProject")); }
  QString text = LogText();
  EXPECT_TRUE(text.contains(QStringLiteral("[SiClient] Error")));
  // The arguments fill the %s of the title, and the exception's class and message follow on an
  // indented line.
  EXPECT_TRUE(
      text.contains(QStringLiteral("TVlxGeneratorBase.SetFileName(\"out.html\")\n    EConvertError: bad number")));
  EXPECT_TRUE(text.contains(QStringLiteral("Warning (thread")));
  EXPECT_TRUE(text.contains(QStringLiteral("Enter: TmodGeneral.OpenProject")));
  // Written when the tracker object is destroyed at the end of its block; it has to be held in a
  // variable for the span to cover anything.
  EXPECT_TRUE(text.contains(QStringLiteral("Leave: TmodGeneral.OpenProject")));
}

TEST_F(DebugLoggingTest, AConfigurationThatDoesNotEnableOrCannotOpenItsFileLogsNothing) {
  WriteConfig("enabled=0\n");
  EXPECT_FALSE(TVlxCliServiceDebugLogging().IsEnabled());
  // Enabled in the settings, but the folder does not exist. The service then reports itself as
  // disabled, and the later LogError passes without effect.
  WriteConfig("enabled=1\nfile=/nonexistent/folder/debug.txt\n");
  TVlxCliServiceDebugLogging log;
  EXPECT_FALSE(log.IsEnabled());
  log.LogError(QStringLiteral("swallowed"));
}

}  // namespace
}  // namespace vlx::shell
