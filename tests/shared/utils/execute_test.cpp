/*
 * These tests run small system programs through ExecuteAndCaptureOutput and compare the returned
 * success flag and the decoded output text. Success depends on the program starting, ending by
 * itself within its limit, and passing the exit-code check. Several tests also look into the
 * volatile folder afterwards, because a run must leave nothing there whether it succeeded, failed
 * or was killed. They need a Unix-like system with the usual programs in /bin.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"

namespace vlx {
namespace {

// Hidden entries count too, so an empty list means that nothing at all was left behind.
QStringList VolatileEntries() {
  return QDir(GetVolatileFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(ExecuteTest, CapturesOutputAndExitCodeAndLeavesNoCaptureFile) {
  QString output;
  // Both channels, line breaks cleaned; exit code 1 fails.
  EXPECT_FALSE(ExecuteAndCaptureOutput(
      QDir::tempPath(), QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("printf 'out\\r\\n\\r\\n\\r\\n'; echo err >&2; exit 1")}, output));
  // The three line breaks after "out" shrink to one, and the one that echo adds after "err" is
  // dropped at the end.
  EXPECT_EQ(output, QStringLiteral("out\r\nerr"));
  EXPECT_TRUE(VolatileEntries().isEmpty());

  // Arguments reach the program as they are: no shell in between.
  EXPECT_TRUE(ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/echo"),
                                      {QStringLiteral("a b;"), QStringLiteral("$(x)")}, output));
  // A shell would have ended the command at the semicolon and tried to run x.
  EXPECT_EQ(output, QStringLiteral("a b; $(x)"));

  // The exit-code check decides.
  EXPECT_TRUE(ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("exit 3")}, output, false,
                                      [](int aCode) { return aCode == 3; }));

  // The working folder is the program's current folder.
  QTemporaryDir work;
  EXPECT_TRUE(ExecuteAndCaptureOutput(work.path(), QStringLiteral("/bin/pwd"), {}, output));
  EXPECT_EQ(output, work.path());
  EXPECT_TRUE(VolatileEntries().isEmpty());
}

TEST(ExecuteTest, DecodesOutputWithoutLosingCharacters) {
  QString output;
  // Valid UTF-8 is UTF-8; other bytes are Windows-1252.
  ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/printf"), {QStringLiteral(u"Größe")}, output);
  // Seven bytes come back as five characters, since ö and ß take two bytes each in UTF-8.
  EXPECT_EQ(output, QStringLiteral(u"Größe"));
  ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/printf"), {QStringLiteral("\\x80\\xe9")}, output);
  // printf turns the escapes into the bytes 80 and E9. A lone 80 cannot begin a UTF-8 character,
  // so the fallback applies, where 80 is € and E9 is é.
  EXPECT_EQ(output, QStringLiteral(u"€é"));
  // A decoder passed by the caller replaces the built-in decoding; the upper case proves that its
  // result is used.
  ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/printf"), {QStringLiteral("abc")}, output, false, {},
                          [](const QByteArray& aBytes) { return QString::fromLatin1(aBytes).toUpper(); });
  EXPECT_EQ(output, QStringLiteral("ABC"));
}

TEST(ExecuteTest, AProgramThatCannotStartFailsWithASystemError) {
  // The old text shows that a failed start overwrites the output rather than leaving it alone.
  QString output = QStringLiteral("stale");
  EXPECT_FALSE(ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/no/such/program"), {}, output));
  EXPECT_TRUE(output.startsWith(QStringLiteral("System Error: "))) << output.toStdString();
  EXPECT_TRUE(VolatileEntries().isEmpty());

  // A program that crashes has failed, whatever the check says.
  EXPECT_FALSE(ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, output, false,
                                       [](int) { return true; }));
  EXPECT_TRUE(output.startsWith(QStringLiteral("System Error: ")));
}

TEST(ExecuteTest, AProgramPastItsTimeLimitIsKilledWithWhatItStarted) {
  QTemporaryDir work;
  const QString marker = work.filePath(QStringLiteral("late"));
  QString output;
  // The background child would leave the marker if the process group survived the limit.
  EXPECT_FALSE(ExecuteAndCaptureOutput(
      work.path(), QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("(sleep 1; touch '%1') & echo started; sleep 30").arg(marker)}, output,
      false, [](int) { return true; }, {}, 300));
  // What the program wrote before the limit is kept, after the error line.
  EXPECT_EQ(output, QStringLiteral("System Error: The program did not end within 300 ms\nstarted"))
      << output.toStdString();
  ::sleep(2);
  // The two-second wait outlasts the child's one-second sleep, so a missing marker means the child
  // was killed, not that it is still waiting.
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_TRUE(VolatileEntries().isEmpty());
}

TEST(ExecuteTest, CapturedOutputIsCutAtItsLimit) {
  QString output;
  EXPECT_TRUE(ExecuteAndCaptureOutput(QDir::tempPath(), QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x")},
                                      output));
  // Of 3000000 bytes only the first 1048576 stay, one character each, followed by the notice. The
  // run still counts as a success.
  EXPECT_EQ(output.size(), kVlxCapturedOutputLimit + QStringLiteral("\n(output cut after 1048576 bytes)").size());
  EXPECT_TRUE(output.endsWith(QStringLiteral("x\n(output cut after 1048576 bytes)")));
}

}  // namespace
}  // namespace vlx
