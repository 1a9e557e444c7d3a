// The script command of the real program runs one script file saved in each encoding alike.
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(ScriptCommand, FileEncodingsRunIdentically) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString script = QStringLiteral("begin\r\n  printfln('%s-%d', [UpperCase('ok'), 7]);\r\nend.\r\n");
  // Writes UTF-16 little-endian by hand: the mark FF FE, then the low byte of each unit before its
  // high byte. The script is plain ASCII, so the Latin-1 file is also valid UTF-8 without a mark.
  QByteArray le("\xFF\xFE", 2);
  for (QChar c : script) le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  const QByteArray files[] = {script.toLatin1(), QByteArray("\xEF\xBB\xBF") + script.toUtf8(), le};
  QByteArray first;
  int n = 0;
  for (const QByteArray& bytes : files) {
    SCOPED_TRACE(n);
    const QString path = tmp.filePath(QStringLiteral("s%1.pas").arg(n++));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes before the child process reads the file.
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and configuration folders point into the temporary folder, so the user's own settings
    // cannot change the result.
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    p.setProcessEnvironment(env);
    // A read from standard input meets end of file at once instead of waiting for a key.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(VLX6_PATH),
            {QStringLiteral("--silent"), QStringLiteral("script"), QStringLiteral("--file=") + path});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("\nOK-7\n")) << out.toStdString();
    // The first run's output becomes the reference for the later encodings; the check above has
    // already required it to hold the printed line.
    if (first.isEmpty()) first = out;
    EXPECT_EQ(out, first);
  }
}

}  // namespace

namespace {

// Printed text goes to the log file as raw lines, after the log lines of the run.
TEST(ScriptCommand, PrintedTextReachesTheLogFile) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString log = tmp.filePath(QStringLiteral("run.log"));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), tmp.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
  p.setProcessEnvironment(env);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral(VLX6_PATH),
          {QStringLiteral("--verysilent"), QStringLiteral("--log=") + log, QStringLiteral("script"),
           QStringLiteral("--execute=begin printfln('Hello %d', [42]); printf('tail', []); end.")});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The printf leaves "tail" without a line end; the program must close that line before it logs
  // "Done.", or the two would run together.
  EXPECT_TRUE(bytes.contains("(i) [GLOBAL] - Running...\r\nHello 42\r\ntail\r\n(i) [GLOBAL] - Done.\r\n"))
      << bytes.toStdString();
}

}  // namespace
