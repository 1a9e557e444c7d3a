#include "shell/logging.h"

#include <QFile>

#include "platform/rtl/exception.h"
#include "tests/shell/shell_fixture.h"

namespace vlx::shell::testing {
namespace {

class LoggingTest : public ShellFixture {
 protected:
  QString LogPath() const { return FHome.filePath(QStringLiteral("run.log")); }
  QByteArray LogBytes() const {
    QFile f(LogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  std::shared_ptr<IVlxCliServiceUserNotification> Notification() {
    return FContainer.Resolve<IVlxCliServiceUserNotification>();
  }
};

TEST_F(LoggingTest, LinesCarryLevelTagAndUpperCaseServiceTag) {
  Console()->AllocConsole();
  Logging()->LogInfo(QStringLiteral("one"), QStringLiteral("Global"));
  Logging()->LogWarning(QStringLiteral("%d left"), {2}, QStringLiteral("builder"));
  Logging()->LogError(QStringLiteral("bad"), QStringLiteral("Application"));
  EXPECT_EQ(FOutput, QStringLiteral("(i) [GLOBAL] - one\n/!\\ [BUILDER] - 2 left\n[X] [APPLICATION] - bad\n"));
}

TEST_F(LoggingTest, VerboseLinesAndTheLogFile) {
  Global()->SetLogFilePath(QStringLiteral("  ") + LogPath() + QStringLiteral(" "));
  Logging()->InitLogging();
  Console()->AllocConsole();
  Logging()->LogVerbose(QStringLiteral("dropped"), QStringLiteral("Global"));
  Logging()->Log(QStringLiteral("file only"), TVlxCliServiceLoggingLevel::llVerbose, QStringLiteral("Global"));
  Logging()->LogRaw(QString::fromUtf8("d\xC3\xA9j\xC3\xA0\nvu"));
  EXPECT_EQ(FOutput, QString::fromUtf8("d\xC3\xA9j\xC3\xA0\nvu\n"));
  // UTF-8 without a byte-order mark, every line ended by CR LF.
  EXPECT_EQ(LogBytes(), QByteArray("... [GLOBAL] - file only\r\nd\xC3\xA9j\xC3\xA0\r\nvu\r\n"));
  Global()->SetIsVerbose(true);
  Logging()->LogVerbose(QStringLiteral("shown"), QStringLiteral("Global"));
  EXPECT_TRUE(FOutput.endsWith(QStringLiteral("... [GLOBAL] - shown\n")));
}

TEST_F(LoggingTest, PrintedTextKeepsItsLineOpenUntilALineEnd) {
  Global()->SetLogFilePath(LogPath());
  Logging()->InitLogging();
  Console()->AllocConsole();
  Logging()->LogRawText(QStringLiteral("a"));
  Logging()->LogRawText(QStringLiteral("b\r\nc"));
  Logging()->LogRawText(QStringLiteral("d\r\n"));
  Logging()->LogRawText(QStringLiteral("open"));
  EXPECT_EQ(FOutput, QStringLiteral("ab\ncd\nopen"));
  EXPECT_EQ(LogBytes(), QByteArray("ab\r\ncd\r\n"));
  // a logged line first ends the open one; ending twice adds nothing
  Logging()->LogInfo(QStringLiteral("next"), QStringLiteral("Global"));
  Logging()->LogRawText(QStringLiteral("tail"));
  Logging()->EndRawText();
  Logging()->EndRawText();
  EXPECT_EQ(FOutput, QStringLiteral("ab\ncd\nopen\n(i) [GLOBAL] - next\ntail\n"));
  EXPECT_EQ(LogBytes(), QByteArray("ab\r\ncd\r\nopen\r\n(i) [GLOBAL] - next\r\ntail\r\n"));
}

TEST_F(LoggingTest, VerySilentWritesTheLogFileOnlyAndAppends) {
  {
    QFile f(LogPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier\r\n");
  }
  Global()->SetIsVerySilent(true);
  Global()->SetIsSilent(true);
  Global()->SetLogFilePath(LogPath());
  Logging()->InitLogging();
  Console()->AllocConsole();
  Logging()->LogError(QStringLiteral("kept"), QStringLiteral("Global"));
  Logging()->WaitForUserInput();
  EXPECT_EQ(FOutput, QString());
  EXPECT_EQ(LogBytes(), QByteArray("earlier\r\n[X] [GLOBAL] - kept\r\n"));
}

TEST_F(LoggingTest, AnUnopenableLogFileRaisesAndABlankPathOpensNone) {
  Global()->SetLogFilePath(QStringLiteral(" \t "));
  EXPECT_NO_THROW(Logging()->InitLogging());
  Global()->SetLogFilePath(FHome.filePath(QStringLiteral("missing/folder/x.log")));
  EXPECT_THROW(Logging()->InitLogging(), rtl::Exception);
}

TEST_F(LoggingTest, NotificationsPrintInACommandLineRunAndAreAlwaysRecorded) {
  Console()->AllocConsole();  // marks the run as a command-line run
  EXPECT_EQ(Notification()->NotifyUser(QStringLiteral("Continue?"), TMsgDlgType::mtConfirmation, mbYes | mbNo, 0), -1);
  EXPECT_EQ(FOutput, QStringLiteral("(?) Continue?\n"));
  Global()->SetIsSilent(true);
  EXPECT_EQ(Notification()->NotifyUser(QStringLiteral("quiet"), TMsgDlgType::mtError, mbOK, -1), -1);
  EXPECT_EQ(FOutput, QStringLiteral("(?) Continue?\n"));
  ASSERT_EQ(Notification()->GetPastNotifications().size(), 2);
  EXPECT_EQ(Notification()->GetPastNotifications().last().Msg, QStringLiteral("quiet"));
}

TEST_F(LoggingTest, AWindowRunShowsTheDialogWithAHelpButtonForAHelpContext) {
  TMsgDlgButtons seen = 0;
  TVlxCliServiceUserNotification::SetMessageDialogPresenter(
      [&](const QString&, TMsgDlgType, TMsgDlgButtons aButtons, int) {
        seen = aButtons;
        return 6;
      });
  EXPECT_EQ(Notification()->NotifyUser(QStringLiteral("Save?"), TMsgDlgType::mtConfirmation, mbYes | mbNo, 0), 6);
  EXPECT_EQ(seen, mbYes | mbNo | mbHelp);
  Notification()->NotifyUser(QStringLiteral("Info"), TMsgDlgType::mtInformation, mbOK, -1);
  EXPECT_EQ(seen, mbOK);
  TVlxCliServiceUserNotification::SetMessageDialogPresenter(nullptr);
  EXPECT_EQ(FOutput, QString());
}

}  // namespace
}  // namespace vlx::shell::testing
