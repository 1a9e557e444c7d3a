// The outside-program runner: arguments without a shell, captured output, the exit-code rule,
// standard input from /dev/null, the time limit, and programs that end with the process running them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/process/process.h"

using namespace vlx::process;

namespace {

TProcessRequest Shell(const QString& aScript) {
  TProcessRequest r;
  r.Program = QStringLiteral("/bin/sh");
  r.Arguments = {QStringLiteral("-c"), aScript};
  return r;
}

TEST(RunProcess, ArgumentsReachTheProgramAsTheyAreAndOutputIsCaptured) {
  TProcessRequest r;
  r.Program = QStringLiteral("/bin/echo");
  r.Arguments = {QStringLiteral("a b;"), QStringLiteral("$(x)"), QStringLiteral("*")};
  const TProcessResult run = RunProcess(r);
  EXPECT_TRUE(run.Started);
  EXPECT_TRUE(run.Succeeded);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, QByteArray("a b; $(x) *\n"));

  // Merged channels keep their order; separate ones are kept apart.
  TProcessRequest both = Shell(QStringLiteral("echo one; echo two >&2; echo three"));
  EXPECT_EQ(RunProcess(both).Output, QByteArray("one\ntwo\nthree\n"));
  both.MergeChannels = false;
  const TProcessResult apart = RunProcess(both);
  EXPECT_EQ(apart.Output, QByteArray("one\nthree\n"));
  EXPECT_EQ(apart.ErrorOutput, QByteArray("two\n"));

  // The working folder, and output to a file.
  QTemporaryDir work;
  TProcessRequest pwd;
  pwd.Program = QStringLiteral("/bin/pwd");
  pwd.WorkingFolder = work.path();
  pwd.OutputFile = work.filePath(QStringLiteral("out.txt"));
  EXPECT_TRUE(RunProcess(pwd).Output.isEmpty());
  QFile out(pwd.OutputFile);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), QDir(work.path()).canonicalPath().toUtf8() + '\n');
}

TEST(RunProcess, StandardInputIsEmpty) {
  // cat would wait for ever on an inherited terminal or pipe.
  TProcessRequest r;
  r.Program = QStringLiteral("/bin/cat");
  r.TimeLimitMs = 20000;
  const TProcessResult run = RunProcess(r);
  EXPECT_TRUE(run.Succeeded);
  EXPECT_FALSE(run.TimedOut);
  EXPECT_TRUE(run.Output.isEmpty());
}

TEST(RunProcess, TheExitCodeRuleDecidesSuccess) {
  const struct {
    const char* Script;
    TExitCodeCheck Check;
    bool Succeeded;
    int ExitCode;
  } cases[] = {
      {"exit 0", {}, true, 0},
      {"exit 1", {}, false, 1},
      {"exit 1", [](int c) { return c == 0 || c == 1; }, true, 1},
      {"exit 0", [](int c) { return c == 1; }, false, 0},
      {"kill -9 $$", [](int) { return true; }, false, -1},  // a crash fails whatever the check says
  };
  for (const auto& c : cases) {
    TProcessRequest r = Shell(QString::fromLatin1(c.Script));
    r.ExitCodeCheck = c.Check;
    const TProcessResult run = RunProcess(r);
    EXPECT_EQ(run.Succeeded, c.Succeeded) << c.Script;
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Script;
    EXPECT_EQ(run.ErrorText.isEmpty(), c.Succeeded) << c.Script;
  }
  EXPECT_EQ(RunProcess(Shell(QStringLiteral("exit 3"))).ErrorText,
            QStringLiteral("The program ended with exit code 3"));
}

TEST(RunProcess, AMissingProgramDoesNotStart) {
  TProcessRequest r;
  r.Program = QStringLiteral("/no/such/program");
  const TProcessResult run = RunProcess(r);
  EXPECT_FALSE(run.Started);
  EXPECT_FALSE(run.Succeeded);
  EXPECT_FALSE(run.ErrorText.isEmpty());
}

TEST(RunProcess, TheTimeLimitEndsTheProgramAndWhatItStarted) {
  QTemporaryDir work;
  const QString marker = work.filePath(QStringLiteral("late"));
  // The grandchild would write the marker after the limit if it survived.
  TProcessRequest r = Shell(QStringLiteral("(sleep 1; touch '%1') & echo started; sleep 30").arg(marker));
  r.TimeLimitMs = 300;
  const TProcessResult run = RunProcess(r);
  EXPECT_TRUE(run.Started);
  EXPECT_TRUE(run.TimedOut);
  EXPECT_FALSE(run.Succeeded);
  EXPECT_EQ(run.Output, QByteArray("started\n"));
  EXPECT_EQ(run.ErrorText, QStringLiteral("The program did not end within 300 ms"));
  ::sleep(2);
  EXPECT_FALSE(QFile::exists(marker));
}

// Run by the next test in a process of its own: a program that marks that it started, then, a
// second later, that it is still running.
TEST(RunProcess, DISABLED_RunsAProgramForTheTestBelow) {
  const QString folder = qEnvironmentVariable("VLX_PROCESS_TEST_FOLDER");
  if (folder.isEmpty()) GTEST_SKIP();
  RunProcess(Shell(QStringLiteral("cd '%1' && touch started && sleep 1 && touch late").arg(folder)));
}

TEST(RunProcess, AProgramEndsWhenTheProcessThatRunsItIsKilled) {
  QTemporaryDir work;
  QProcess runner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VLX_PROCESS_TEST_FOLDER"), work.path());
  runner.setProcessEnvironment(env);
  runner.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
               {QStringLiteral("--gtest_filter=RunProcess.DISABLED_RunsAProgramForTheTestBelow"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(runner.waitForStarted());
  for (int i = 0; i < 600 && !QFile::exists(work.filePath(QStringLiteral("started"))); ++i) QThread::msleep(50);
  ASSERT_TRUE(QFile::exists(work.filePath(QStringLiteral("started"))));
  runner.kill();
  runner.waitForFinished();
  ::sleep(2);
  EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("late"))));
}

}  // namespace
