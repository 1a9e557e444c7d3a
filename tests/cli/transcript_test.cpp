// Runs the transcripts of cases/: one behaviour per file.
//
// Format of a case file:
//   # what the case shows (first line)
//   touch {tmp}/name        creates an empty file before the run (optional, repeatable)
//   write {tmp}/name TEXT   creates a file holding TEXT (optional, repeatable)
//   $ ARGUMENTS             the arguments of vlx6, split as a shell would ("..." groups)
//   ...                     the expected standard output, line by line
//   exit N                  the expected exit code (last line)
// {tmp} is a fresh folder, also the working folder and HOME; {version} the program's version.
// The standard error must be empty, or the text of a file of the same name ending in ".stderr"
// beside the case (with {tmp} and {version} expanded the same way).
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "vlx6_process.h"

namespace {

struct TTranscript {
  QString Name;
  QString Title;
  QStringList Setup;
  QString Arguments;
  QString ExpectedOutput;
  QString ExpectedError;
  int ExpectedExit = 0;
};

QStringList SplitArguments(const QString& aText) {
  QStringList result;
  QString current;
  bool inQuotes = false, any = false;
  for (QChar c : aText) {
    if (c == u'"') {
      inQuotes = !inQuotes;
      any = true;
    } else if (c == u' ' && !inQuotes) {
      if (any) result.append(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) result.append(current);
  return result;
}

std::vector<TTranscript> LoadTranscripts() {
  std::vector<TTranscript> result;
  QDir dir(QStringLiteral(VLX_CASES_DIR));
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    TTranscript t;
    t.Name = QFileInfo(name).completeBaseName();
    t.Name.replace(u'-', u'_');
    qsizetype i = 0;
    if (i < lines.size() && lines[i].startsWith(u'#')) t.Title = lines[i++].mid(1).trimmed();
    while (i < lines.size() && !lines[i].startsWith(QStringLiteral("$ "))) t.Setup.append(lines[i++]);
    if (i < lines.size()) t.Arguments = lines[i++].mid(2);
    QStringList output;
    while (i < lines.size() && !lines[i].startsWith(QStringLiteral("exit "))) output.append(lines[i++]);
    if (i < lines.size()) t.ExpectedExit = lines[i].mid(5).toInt();
    t.ExpectedOutput = output.isEmpty() ? QString() : output.join(u'\n') + u'\n';
    QFile error(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".stderr")));
    if (error.open(QIODevice::ReadOnly)) t.ExpectedError = QString::fromUtf8(error.readAll());
    result.push_back(t);
  }
  return result;
}

class Transcript : public ::testing::TestWithParam<TTranscript> {};

TEST_P(Transcript, OutputAndExitCode) {
  const TTranscript& t = GetParam();
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  auto expand = [&](QString s) {
    return s.replace(QStringLiteral("{tmp}"), tmp.path())
        .replace(QStringLiteral("{version}"), QStringLiteral(VLX_VERSION_TEXT));
  };
  for (const QString& line : t.Setup) {
    if (line.startsWith(QStringLiteral("touch ")) || line.startsWith(QStringLiteral("write "))) {
      QString rest = expand(line.mid(6));
      qsizetype space = line.startsWith(QStringLiteral("write ")) ? rest.indexOf(u' ') : -1;
      QFile f(space < 0 ? rest : rest.left(space));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      if (space >= 0) f.write(rest.mid(space + 1).toUtf8());
    }
  }
  QProcess p;
  StartVlx6(p, tmp.path(), SplitArguments(expand(t.Arguments)));
  ASSERT_TRUE(p.waitForFinished(60000)) << "vlx6 did not finish";
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(out, expand(t.ExpectedOutput)) << t.Title.toStdString();
  EXPECT_EQ(err, expand(t.ExpectedError)) << t.Title.toStdString();
  EXPECT_EQ(p.exitCode(), t.ExpectedExit) << t.Title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, ::testing::ValuesIn(LoadTranscripts()),
                         [](const ::testing::TestParamInfo<TTranscript>& info) {
                           return info.param.Name.toStdString();
                         });

// The log file of two runs: appended, UTF-8 without a byte-order mark, CR LF line ends, and the
// very silent option keeps the console empty while the file gets every line.
TEST(LogFile, TwoRunsAppendCrLfLinesWithoutAByteOrderMark) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString log = tmp.filePath(QStringLiteral("run.log"));
  for (int run = 0; run < 2; ++run) {
    QProcess p;
    StartVlx6(p, tmp.path(),
              {QStringLiteral("--verysilent"), QStringLiteral("--log=") + log, QStringLiteral("script")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
  }
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QByteArray oneRun = QByteArray("Vellarix v" VLX_VERSION_TEXT "\r\n\r\n") +
                            "Vellarix v" VLX_VERSION_TEXT
                            "\r\n\r\n"
                            "[X] [APPLICATION] - Invalid command line\r\n"
                            "[X] [APPLICATION] - Both the \"execute\" and \"file\" command line options are empty. "
                            "Make sure you specify one of them.\r\n\r\n";
  EXPECT_TRUE(bytes.startsWith(oneRun)) << bytes.toStdString();
  EXPECT_EQ(bytes.count(oneRun), 2);
  EXPECT_FALSE(bytes.contains("\n\n")) << "every line break is CR LF";
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

// A run leaves no process temp folder behind, also when the command fails, and a first run
// writes the settings file with its defaults.
TEST(Run, LeavesNoTempFolderAndWritesTheSettings) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QDir(tmp.path()).mkpath(QStringLiteral("t"));
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--silent"), QStringLiteral("--help")},
        QStringList{QStringLiteral("--silent"), QStringLiteral("script"), QStringLiteral("--execute=begin end.")}}) {
    QProcess p;
    StartVlx6(p, tmp.path(), arguments, tmp.filePath(QStringLiteral("t")));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("t"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << arguments.join(u' ').toStdString();
  }
  QFile settings(tmp.filePath(QStringLiteral(".config/vellarix/settings.ini")));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_TRUE(settings.readAll().contains("ZoomLevel=100"));
}

}  // namespace
