/*
 * Drives the logging, console and notification services that the fixture's container supplies, and
 * compares what reaches two places: FOutput, which collects the console text, and run.log in the
 * temporary home, read back as raw bytes. A test that needs the log file sets the options first,
 * then calls InitLogging to open the file and AllocConsole to start a command-line run, and only
 * then logs. The same call can end differently in the two places, so several tests check both:
 * line ends, verbosity, silence and progress each follow their own rule there.
 */
#include "shell/logging.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/rtl/exception.h"
#include "tests/shell/shell_fixture.h"

namespace vlx::shell::testing {
namespace {

class LoggingTest : public ShellFixture {
 protected:
  QString LogPath() const { return FHome.filePath(QStringLiteral("run.log")); }
  // Opened without the text flag, so CR LF stays visible to the comparisons. A file that cannot be
  // opened reads as empty, which makes a missing log and an empty one look the same here.
  QByteArray LogBytes() const {
    QFile f(LogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Resolves anew on each call, yet the tests below count notifications across calls, so the
  // resolved services must share one record.
  std::shared_ptr<services::IVlxCliServiceUserNotification> Notification() {
    return FContainer.Resolve<services::IVlxCliServiceUserNotification>();
  }
};

TEST_F(LoggingTest, LinesCarryLevelTagAndUpperCaseServiceTag) {
  Console()->AllocConsole();
  Logging()->LogInfo(QStringLiteral("one"), QStringLiteral("Global"));
  // The argument list fills the format before the line is written: %d becomes 2, and the tag
  // "builder" comes out as BUILDER.
  Logging()->LogWarning(QStringLiteral("%d left"), {2}, QStringLiteral("builder"));
  Logging()->LogError(QStringLiteral("bad"), QStringLiteral("Application"));
  EXPECT_EQ(FOutput, QStringLiteral("(i) [GLOBAL] - one\n/!\\ [BUILDER] - 2 left\n[X] [APPLICATION] - bad\n"));
}

TEST_F(LoggingTest, VerboseLinesAndTheLogFile) {
  // The blanks around the path must be trimmed, because LogBytes later reads the file under the
  // bare path.
  Global()->SetLogFilePath(QStringLiteral("  ") + LogPath() + QStringLiteral(" "));
  Logging()->InitLogging();
  Console()->AllocConsole();
  // With verbose off, LogVerbose writes to neither place, while Log at level llVerbose skips the
  // console but still reaches the file. That is why the file expectation holds "file only" and not
  // "dropped".
  Logging()->LogVerbose(QStringLiteral("dropped"), QStringLiteral("Global"));
  Logging()->Log(QStringLiteral("file only"), services::TVlxCliServiceLoggingLevel::llVerbose,
                 QStringLiteral("Global"));
  // Raw text gets no level or tag. Its inner line feed stays LF on the console and becomes CR LF
  // in the file.
  Logging()->LogRaw(QString::fromUtf8("d\xC3\xA9j\xC3\xA0\nvu"));
  EXPECT_EQ(FOutput, QString::fromUtf8("d\xC3\xA9j\xC3\xA0\nvu\n"));
  // UTF-8 without a byte-order mark, every line ended by CR LF.
  EXPECT_EQ(LogBytes(), QByteArray("... [GLOBAL] - file only\r\nd\xC3\xA9j\xC3\xA0\r\nvu\r\n"));
  // Takes effect for the next line without another InitLogging.
  Global()->SetIsVerbose(true);
  Logging()->LogVerbose(QStringLiteral("shown"), QStringLiteral("Global"));
  EXPECT_TRUE(FOutput.endsWith(QStringLiteral("... [GLOBAL] - shown\n")));
}

TEST_F(LoggingTest, PrintedTextKeepsItsLineOpenUntilALineEnd) {
  Global()->SetLogFilePath(LogPath());
  Logging()->InitLogging();
  Console()->AllocConsole();
  // "a" opens a line, "b\r\nc" completes "ab" and opens "c", and "d\r\n" completes "cd". The
  // console shows each piece at once, but the file receives a line only when it is complete, so
  // "open" is still absent from it.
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
    // The block closes the file, which flushes it, before InitLogging opens the same path for
    // appending.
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
  // Must return without waiting for a key and without showing a prompt, since FOutput is still
  // empty afterwards.
  Logging()->WaitForUserInput();
  EXPECT_EQ(FOutput, QString());
  EXPECT_EQ(LogBytes(), QByteArray("earlier\r\n[X] [GLOBAL] - kept\r\n"));
}

TEST_F(LoggingTest, AnUnopenableLogFileRaisesAndABlankPathOpensNone) {
  Global()->SetLogFilePath(QStringLiteral(" \t "));
  EXPECT_NO_THROW(Logging()->InitLogging());
  // The parent folders are not created on demand, so opening fails and the failure surfaces as an
  // exception instead of a run without a log.
  Global()->SetLogFilePath(FHome.filePath(QStringLiteral("missing/folder/x.log")));
  EXPECT_THROW(Logging()->InitLogging(), rtl::Exception);
}

TEST_F(LoggingTest, NotificationsPrintInACommandLineRunAndAreAlwaysRecorded) {
  Console()->AllocConsole();  // marks the run as a command-line run
  // In a command-line run nobody answers a dialog, so the result is -1 whatever buttons were
  // offered.
  EXPECT_EQ(Notification()->NotifyUser(QStringLiteral("Continue?"), services::TMsgDlgType::mtConfirmation,
                                       services::mbYes | services::mbNo, 0),
            -1);
  EXPECT_EQ(FOutput, QStringLiteral("(?) Continue?\n"));
  // Silence suppresses the printed line only; the second notification is still recorded, hence the
  // size of 2 below.
  Global()->SetIsSilent(true);
  EXPECT_EQ(Notification()->NotifyUser(QStringLiteral("quiet"), services::TMsgDlgType::mtError, services::mbOK, -1),
            -1);
  EXPECT_EQ(FOutput, QStringLiteral("(?) Continue?\n"));
  ASSERT_EQ(Notification()->GetPastNotifications().size(), 2);
  EXPECT_EQ(Notification()->GetPastNotifications().last().Msg, QStringLiteral("quiet"));
}

TEST_F(LoggingTest, AWindowRunShowsTheDialogWithAHelpButtonForAHelpContext) {
  services::TMsgDlgButtons seen = 0;
  // AllocConsole is not called here, so NotifyUser asks the presenter instead of printing. The
  // presenter is set on the class and captures a local by reference, so it has to be reset before
  // the test ends.
  TVlxCliServiceUserNotification::SetMessageDialogPresenter(
      [&](const QString&, services::TMsgDlgType, services::TMsgDlgButtons aButtons, int) {
        seen = aButtons;
        return 6;
      });
  EXPECT_EQ(Notification()->NotifyUser(QStringLiteral("Save?"), services::TMsgDlgType::mtConfirmation,
                                       services::mbYes | services::mbNo, 0),
            6);
  // Help context 0 adds mbHelp to the requested buttons; the second call passes -1 and gets its
  // buttons unchanged.
  EXPECT_EQ(seen, services::mbYes | services::mbNo | services::mbHelp);
  Notification()->NotifyUser(QStringLiteral("Info"), services::TMsgDlgType::mtInformation, services::mbOK, -1);
  EXPECT_EQ(seen, services::mbOK);
  TVlxCliServiceUserNotification::SetMessageDialogPresenter(nullptr);
  EXPECT_EQ(FOutput, QString());
}

// The counts of the progress lines of a text, in order.
QStringList Counts(const QString& aText, const QString& aPhase) {
  QStringList counts;
  // The phase may hold only letters and spaces; a phase name with a digit or hyphen would not
  // match and its lines would go uncounted.
  static const QRegularExpression line(QStringLiteral("\\(i\\) \\[GLOBAL\\] - ([A-Za-z ]+) (\\d+/\\d+)"));
  for (auto it = line.globalMatch(aText); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(1) == aPhase) counts << m.captured(2);
  }
  return counts;
}

TEST_F(LoggingTest, ProgressOutsideATerminalIsALinePerTenth) {
  Global()->SetLogFilePath(LogPath());
  Logging()->InitLogging();
  Console()->AllocConsole();
  struct TCase {
    int Total;
    QStringList Lines;
  };
  // A line is due when the whole number of tenths, i * 10 / Total, grows. For 25, count 3 gives 30
  // / 25 = 1 and prints, 4 still gives 1 and does not, and 5 gives 2 and prints. For 3, each count
  // passes at least one new tenth.
  const std::vector<TCase> cases = {
      {500,
       {"50/500", "100/500", "150/500", "200/500", "250/500", "300/500", "350/500", "400/500", "450/500", "500/500"}},
      {3, {"1/3", "2/3", "3/3"}},
      {25, {"3/25", "5/25", "8/25", "10/25", "13/25", "15/25", "18/25", "20/25", "23/25", "25/25"}},
      {1, {"1/1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Total);
    FOutput.clear();
    QFile::remove(LogPath());
    // The previous case's file has been removed, so logging is initialised again to start a new
    // one at the same path.
    Logging()->InitLogging();
    // Starts at 0 to show that an empty count prints nothing; the line total checked below would
    // otherwise be one too high.
    for (int i = 0; i <= c.Total; ++i)
      Logging()->LogProgress(QStringLiteral("Preparing topics"), i, c.Total, QStringLiteral("Global"));
    EXPECT_EQ(Counts(FOutput, QStringLiteral("Preparing topics")), c.Lines) << FOutput.toStdString();
    EXPECT_EQ(FOutput.count(u'\n'), c.Lines.size());
    EXPECT_EQ(Counts(QString::fromUtf8(LogBytes()), QStringLiteral("Preparing topics")), c.Lines);
  }
  // The same phase counted again from the start, and another phase, start their tenths anew.
  FOutput.clear();
  for (int i = 1; i <= 2; ++i) Logging()->LogProgress(QStringLiteral("Extracting"), i, 2, QStringLiteral("Global"));
  for (int i = 1; i <= 2; ++i) Logging()->LogProgress(QStringLiteral("Extracting"), i, 2, QStringLiteral("Global"));
  Logging()->LogProgress(QStringLiteral("Writing"), 1, 1, QStringLiteral("Global"));
  EXPECT_EQ(Counts(FOutput, QStringLiteral("Extracting")), (QStringList{"1/2", "2/2", "1/2", "2/2"}));
  EXPECT_EQ(Counts(FOutput, QStringLiteral("Writing")), QStringList{"1/1"});
}

TEST_F(LoggingTest, ProgressOnATerminalRewritesOneLineThatOtherLinesClear) {
  Global()->SetLogFilePath(LogPath());
  Logging()->InitLogging();
  // The second argument makes the output count as a terminal, which switches progress from
  // separate lines to one rewritten line.
  std::dynamic_pointer_cast<TVlxCliServiceConsole>(Console())->Terminal().SetOutput(
      [this](const QString& s) { FOutput += s; }, true);
  Console()->AllocConsole();
  for (int i = 1; i <= 20; ++i) {
    Logging()->LogProgress(QStringLiteral("Preparing topics"), i, 20, QStringLiteral("Global"));
    if (i == 7) Logging()->LogWarning(QStringLiteral("between"), QStringLiteral("Global"));
  }
  Logging()->LogInfo(QStringLiteral("after"), QStringLiteral("Global"));
  // Strips colour sequences, which end in "m", but keeps the "\x1b[K" that erases the rest of the
  // line, as the checks below depend on it.
  static const QRegularExpression colours(QStringLiteral("\x1b\\[[0-9;]*m"));
  const QString shown = QString(FOutput).remove(colours);
  // Every count, each over the one before on the same line; no line break until the total.
  QStringList all;
  for (int i = 1; i <= 20; ++i) all << QStringLiteral("%1/20").arg(i);
  EXPECT_EQ(Counts(shown, QStringLiteral("Preparing topics")), all);
  EXPECT_TRUE(shown.startsWith(
      QStringLiteral("\r(i) [GLOBAL] - Preparing topics 1/20\x1b[K\r(i) [GLOBAL] - Preparing topics 2/20")))
      << shown.toStdString();
  // A line in the middle clears the progress line first; the next count draws it again.
  EXPECT_TRUE(shown.contains(QStringLiteral(
      "Preparing topics 7/20\x1b[K\r\x1b[K/!\\ [GLOBAL] - between\n\r(i) [GLOBAL] - Preparing topics 8/20")))
      << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Preparing topics 20/20\x1b[K\n(i) [GLOBAL] - after\n")))
      << shown.toStdString();
  // One break each after the warning, the final count and the closing line.
  EXPECT_EQ(shown.count(u'\n'), 3);
  // The log file has a line per tenth only.
  QStringList tenths;
  for (int i = 2; i <= 20; i += 2) tenths << QStringLiteral("%1/20").arg(i);
  EXPECT_EQ(Counts(QString::fromUtf8(LogBytes()), QStringLiteral("Preparing topics")), tenths);
}

TEST_F(LoggingTest, ProgressUnderVerySilentReachesTheLogFileOnly) {
  Global()->SetIsVerySilent(true);
  Global()->SetIsSilent(true);
  Global()->SetLogFilePath(LogPath());
  Logging()->InitLogging();
  Console()->AllocConsole();
  // With a total of 4 the counts reach tenths 2, 5, 7 and 10, so each call writes a line.
  for (int i = 1; i <= 4; ++i)
    Logging()->LogProgress(QStringLiteral("Preparing topics"), i, 4, QStringLiteral("Global"));
  EXPECT_EQ(FOutput, QString());
  EXPECT_EQ(LogBytes(), QByteArray("(i) [GLOBAL] - Preparing topics 1/4\r\n(i) [GLOBAL] - Preparing topics 2/4\r\n"
                                   "(i) [GLOBAL] - Preparing topics 3/4\r\n(i) [GLOBAL] - Preparing topics 4/4\r\n"));
}

}  // namespace
}  // namespace vlx::shell::testing
