// The site built on several threads is byte for byte the site built on one: the real vlx6 makes
// each project (the site fixture, the bundled sample, links of every kind, the benchmark's two
// corpora) and builds its HTML site with VLX_THREADS=1 and, more than once, with several threads;
// every file and the build's log are compared.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>

#include "tests/support/run_program.h"

namespace vlx::generation {
namespace {

TProgramRun RunIn(const QString& aProgram, const QStringList& anArguments, const QString& aFolder,
                  const QString& aThreads = QString()) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), aFolder + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), aFolder + QStringLiteral("/home/.config"));
  env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
  if (aThreads.isEmpty()) env.remove(QStringLiteral("VLX_THREADS"));
  else env.insert(QStringLiteral("VLX_THREADS"), aThreads);
  return RunProgramIn(aProgram, anArguments, aFolder, env, 600);
}

// Every file of a folder by its path inside it.
std::map<QString, QByteArray> FilesOf(const QString& aFolder) {
  std::map<QString, QByteArray> files;
  const QDir root(aFolder);
  for (QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) files[root.relativeFilePath(path)] = file.readAll();
  }
  return files;
}

void ExpectSameFiles(const std::map<QString, QByteArray>& aSingle, const std::map<QString, QByteArray>& aParallel,
                     const QString& aWhat) {
  EXPECT_EQ(aSingle.size(), aParallel.size()) << aWhat.toStdString();
  for (const auto& [path, bytes] : aSingle) {
    const auto other = aParallel.find(path);
    if (other == aParallel.end()) {
      ADD_FAILURE() << aWhat.toStdString() << ": no " << path.toStdString();
      continue;
    }
    if (other->second == bytes) continue;
    qsizetype at = 0;
    while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
    ADD_FAILURE() << aWhat.toStdString() << ": " << path.toStdString() << " differs at byte " << at << ": "
                  << bytes.mid(std::max<qsizetype>(0, at - 80), 160).toStdString() << "\n--- against ---\n"
                  << other->second.mid(std::max<qsizetype>(0, at - 80), 160).toStdString();
  }
}

struct TProject {
  const char* name;
  // Makes the project in the folder; empty when the tools it needs are missing.
  std::function<QString(const QString& aFolder)> make;
};

QString MakeByScript(const QString& aFolder, const QString& aScript, const QString& aProject) {
  const TProgramRun made = RunIn(QStringLiteral(VLX6_PATH),
                                 {QStringLiteral("--silent"), QStringLiteral("script"), QStringLiteral("--file=") + aScript},
                                 aFolder);
  EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
  return aFolder + u'/' + aProject;
}

TEST(ParallelSiteTest, SeveralThreadsWriteTheBytesOfOne) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  const TProject projects[] = {
      {"site fixture",
       [](const QString& f) {
         return MakeByScript(f, QStringLiteral(VLX_SITE_DIR "/fixture.pas"), QStringLiteral("fixture.vlx"));
       }},
      {"sample guide",
       [](const QString& f) {
         return MakeByScript(f, QStringLiteral(VLX_SOURCE_DIR "/samples/guide.pas"), QStringLiteral("guide.vlx"));
       }},
      // Links the workers resolve from facts read beforehand and links they leave to the single flow.
      {"links",
       [](const QString& f) {
         return MakeByScript(f, QStringLiteral(VLX_SITE_DIR "/links_fixture.pas"), QStringLiteral("links.vlx"));
       }},
      // Topics that link to the next one, in chapters, through the benchmark's own script.
      {"benchmark corpus",
       [&python](const QString& f) {
         if (python.isEmpty()) return QString();
         const TProgramRun corpus = RunIn(
             python, {QStringLiteral(VLX_SOURCE_DIR "/bench/site/corpus.py"), QStringLiteral("300"), f}, f);
         EXPECT_EQ(corpus.exitCode, 0) << corpus.output.toStdString();
         return MakeByScript(f, f + QStringLiteral("/make.pas"), QStringLiteral("bench.vlx"));
       }},
      // Bodies inserted from HTML files, each bringing styles of its own: the sheet grows again and
      // again, so the topics handed out go again and fewer are handed out.
      {"benchmark corpus of HTML bodies",
       [&python](const QString& f) {
         if (python.isEmpty()) return QString();
         const TProgramRun corpus = RunIn(python,
                                          {QStringLiteral(VLX_SOURCE_DIR "/bench/site/corpus.py"),
                                           QStringLiteral("--html"), QStringLiteral("60"), f},
                                          f);
         EXPECT_EQ(corpus.exitCode, 0) << corpus.output.toStdString();
         return MakeByScript(f, f + QStringLiteral("/make.pas"), QStringLiteral("bench.vlx"));
       }},
  };
  for (const TProject& project : projects) {
    SCOPED_TRACE(project.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + QStringLiteral("/home"));
    const QString file = project.make(dir.path());
    if (file.isEmpty()) {
      std::printf("skipped %s: python3 is missing\n", project.name);
      continue;
    }
    ASSERT_TRUE(QFile::exists(file));
    // Always into the same folder, so that no page could differ by its path.
    const QString out = dir.path() + QStringLiteral("/site");
    QString log;
    const auto build = [&](const QString& aThreads) {
      QDir(out).removeRecursively();
      const TProgramRun run =
          RunIn(QStringLiteral(VLX6_PATH),
                {file, QStringLiteral("--silent"), QStringLiteral("build"),
                 QStringLiteral("--only=Build html documentation"),
                 QStringLiteral("--output=Build html documentation:") + out + QStringLiteral("/index.html")},
                dir.path(), aThreads);
      EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
      log = run.output;
      return FilesOf(out);
    };
    const std::map<QString, QByteArray> single = build(QStringLiteral("1"));
    ASSERT_FALSE(single.empty());
    const QString singleLog = log;
    // Several rounds: a race shows as a difference in one of them.
    for (const char* threads : {"4", "8", "3"}) {
      const QString what = QStringLiteral("%1 on %2 threads").arg(QLatin1String(project.name), QLatin1String(threads));
      ExpectSameFiles(single, build(QLatin1String(threads)), what);
      EXPECT_EQ(singleLog.toStdString(), log.toStdString()) << what.toStdString();
    }
  }
}

}  // namespace
}  // namespace vlx::generation
