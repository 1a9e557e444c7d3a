// Builds killed with SIGKILL at moments spread over their run, each over a previous good output:
// a PDF, a compiled help file, a Qt help collection and its help file are then the old file or the
// new one, whole; a site either still has the last finished run's manifest with every file it lists
// whole, or a manifest marked incomplete, which the next build cleans, ending with the same site as
// a build never interrupted.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>

#include "tests/support/run_program.h"

namespace vlx::generation {
namespace {

constexpr int kKills = 8;
const QString kManifest = QStringLiteral(".vellarix-generated.lst");

using TTree = std::map<QString, QByteArray>;  // relative path -> bytes

QByteArray Bytes(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below aFolder but the manifest.
TTree TreeOf(const QString& aFolder) {
  TTree tree;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(aFolder).relativeFilePath(path);
    if (relative != kManifest) tree[relative] = Bytes(path);
  }
  return tree;
}

class KillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir();
    QDir().mkpath(Home());
    FSetUp = Run({QStringLiteral("--silent"), QStringLiteral("script"), QStringLiteral("--file=" VLX_FIXTURE_SCRIPT)});
  }
  static void TearDownTestSuite() { delete FDir; }

  static QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
  }
  static TProgramRun Run(const QStringList& anArguments) {
    return RunProgramIn(QStringLiteral(VLX6_PATH), anArguments, FDir->path(), Environment(), 600);
  }
  static QStringList BuildArguments(const QString& aKind, const QString& anOutput) {
    const QString build = QStringLiteral("Build %1 documentation").arg(aKind);
    return {Project(), QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + build,
            QStringLiteral("--output=") + build + u':' + anOutput};
  }
  // A build; its run time in milliseconds.
  static qint64 TimedBuild(const QString& aKind, const QString& anOutput) {
    QElapsedTimer timer;
    timer.start();
    const TProgramRun run = Run(BuildArguments(aKind, anOutput));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    return timer.elapsed();
  }
  // Starts a build and kills it after aMilliseconds (or lets it end first).
  static void KilledBuild(const QString& aKind, const QString& anOutput, int aMilliseconds) {
    QProcess process;
    process.setWorkingDirectory(FDir->path());
    process.setProcessEnvironment(Environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(VLX6_PATH), BuildArguments(aKind, anOutput));
    ASSERT_TRUE(process.waitForStarted(10000));
    if (!process.waitForFinished(aMilliseconds)) {
      process.kill();  // SIGKILL
      process.waitForFinished(10000);
    }
  }
  // A first build, then one killed at each of the moments over its run time; aCheck sees what each
  // kill left ("killed after ... ms" for its messages).
  static void KillAtMoments(const QString& aKind, const QString& anOutput,
                            const std::function<void(const QString& aWhen)>& aCheck) {
    const qint64 duration = TimedBuild(aKind, anOutput);
    for (const int moment : Moments(duration)) {
      KilledBuild(aKind, anOutput, moment);
      aCheck(QStringLiteral("killed after %1 of %2 ms").arg(moment).arg(duration));
    }
  }
  // Moments spread over the run: kKills slices of 1.1 x aDuration, a seeded point in each.
  static std::vector<int> Moments(qint64 aDuration) {
    QRandomGenerator random(53);
    std::vector<int> moments;
    const double slice = 1.1 * double(aDuration) / kKills;
    for (int i = 0; i < kKills; ++i) moments.push_back(int(slice * (i + random.generateDouble())));
    return moments;
  }

  static QString Home() { return FDir->path() + QStringLiteral("/home"); }
  static QString Project() { return FDir->path() + QStringLiteral("/fixture.vlx"); }

  static QTemporaryDir* FDir;
  static TProgramRun FSetUp;
};

QTemporaryDir* KillTest::FDir = nullptr;
TProgramRun KillTest::FSetUp;

// What a failed check saw: the file's size and the folder with its manifest.
std::string Seen(const QString& aFile, const QString& aWhen) {
  const QFileInfo info(aFile);
  const QDir folder = info.absoluteDir();
  return (aWhen + QStringLiteral(": %1 %2 bytes; folder: %3; manifest:\n%4")
                      .arg(info.fileName(), info.exists() ? QString::number(info.size()) : QStringLiteral("no"),
                           folder.entryList(QDir::Files | QDir::Hidden).join(u' '),
                           QString::fromUtf8(Bytes(folder.filePath(kManifest)))))
      .toStdString();
}

// A whole PDF: its header, its end-of-file mark, and qpdf's check when qpdf is present.
void ExpectWholePdf(const QString& aFile, const QString& aWhen) {
  const QByteArray bytes = Bytes(aFile);
  ASSERT_TRUE(bytes.startsWith("%PDF-")) << Seen(aFile, aWhen);
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << Seen(aFile, aWhen);
  const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
  if (qpdf.isEmpty()) return;
  const TProgramRun check =
      RunProgramIn(qpdf, {QStringLiteral("--check"), aFile}, QString(), QProcessEnvironment::systemEnvironment(), 60);
  EXPECT_EQ(check.exitCode, 0) << aWhen.toStdString() << "\n" << check.output.toStdString();
}

TEST_F(KillTest, AKilledPdfBuildLeavesTheOldOrTheNewFileWhole) {
  ASSERT_EQ(FSetUp.exitCode, 0) << FSetUp.output.toStdString();
  const QString output = FDir->path() + QStringLiteral("/pdf/guide.pdf");
  const qint64 duration = TimedBuild(QStringLiteral("pdf"), output);
  ExpectWholePdf(output, QStringLiteral("the first build"));
  for (const int moment : Moments(duration)) {
    const QByteArray before = Bytes(output);
    KilledBuild(QStringLiteral("pdf"), output, moment);
    const QString when = QStringLiteral("killed after %1 of %2 ms").arg(moment).arg(duration);
    ExpectWholePdf(output, when);
    if (Bytes(output) == before) continue;  // the old file
    // Else the new one, complete: its size differs from the old at most by the dates' digits.
    EXPECT_LT(std::abs(Bytes(output).size() - before.size()), 64) << Seen(output, when);
  }
  // Nothing but the output and the manifest stays in the folder, leftovers of the kills included
  // once a build finished.
  TimedBuild(QStringLiteral("pdf"), output);
  EXPECT_EQ(QDir(FDir->path() + QStringLiteral("/pdf")).entryList(QDir::Files | QDir::Hidden),
            QStringList({kManifest, QStringLiteral("guide.pdf")}));
}

// A whole SQLite file: sqlite3's check says "ok" and aQuery gives aRows.
void ExpectWholeDatabase(const QString& aSqlite3, const QString& aFile, const QString& aQuery, const QString& aRows,
                         const QString& aWhen) {
  const TProgramRun check = RunProgramIn(aSqlite3, {aFile, QStringLiteral("PRAGMA integrity_check;") + aQuery},
                                         QString(), QProcessEnvironment::systemEnvironment(), 60);
  EXPECT_EQ(check.exitCode, 0) << Seen(aFile, aWhen) << "\n" << check.output.toStdString();
  EXPECT_EQ(check.output, QStringLiteral("ok\n") + aRows) << Seen(aFile, aWhen);
}

TEST_F(KillTest, AKilledQtHelpBuildLeavesTheOldOrTheNewFilesWhole) {
  ASSERT_EQ(FSetUp.exitCode, 0) << FSetUp.output.toStdString();
  const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite3.isEmpty()) GTEST_SKIP() << "sqlite3 is not installed";
  if (QStandardPaths::findExecutable(QStringLiteral("qhelpgenerator"),
                                     {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)})
          .isEmpty())
    GTEST_SKIP() << "qhelpgenerator is not installed (Debian package qt6-documentation-tools)";
  const QString folder = FDir->path() + QStringLiteral("/qthelp");
  const QString collection = folder + QStringLiteral("/guide.qhc");
  const QString help = folder + QStringLiteral("/guide.qch");
  const QString registered = QStringLiteral("SELECT FilePath FROM NamespaceTable;");
  KillAtMoments(QStringLiteral("qthelp"), collection, [&](const QString& aWhen) {
    ExpectWholeDatabase(sqlite3, help, QString(), QString(), aWhen);
    ExpectWholeDatabase(sqlite3, collection, registered, QStringLiteral("guide.qch\n"), aWhen);
  });
  // A finished build leaves the two files and its manifest, which names them.
  TimedBuild(QStringLiteral("qthelp"), collection);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({kManifest, QStringLiteral("guide.qch"), QStringLiteral("guide.qhc")}));
  const QStringList listed = QString::fromUtf8(Bytes(folder + u'/' + kManifest)).split(u'\n');
  EXPECT_TRUE(listed.contains(QStringLiteral("guide.qch")) && listed.contains(QStringLiteral("guide.qhc")))
      << listed.join(u' ').toStdString();
}

TEST_F(KillTest, AKilledChmBuildLeavesTheOldOrTheNewFileAndListsWhatItCompiles) {
  ASSERT_EQ(FSetUp.exitCode, 0) << FSetUp.output.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("chmcmd")).isEmpty()) GTEST_SKIP() << "chmcmd is not installed";
  const QString folder = FDir->path() + QStringLiteral("/chm");
  const QString output = folder + QStringLiteral("/guide.chm");
  const QString partial = QStringLiteral(".guide.partial.chm");
  KillAtMoments(QStringLiteral("chm"), output, [&](const QString& aWhen) {
    EXPECT_TRUE(Bytes(output).startsWith("ITSF")) << Seen(output, aWhen);
    // A file the compiler was writing is listed, so that the next build deletes it.
    if (QFileInfo::exists(folder + u'/' + partial))
      EXPECT_TRUE(QString::fromUtf8(Bytes(folder + u'/' + kManifest)).split(u'\n').contains(partial))
          << Seen(output, aWhen);
  });
  // A finished build names the compiled file in its manifest and leaves no temporary one.
  TimedBuild(QStringLiteral("chm"), output);
  EXPECT_TRUE(QString::fromUtf8(Bytes(folder + u'/' + kManifest)).split(u'\n').contains(QStringLiteral("guide.chm")))
      << Seen(output, QStringLiteral("the last build"));
  EXPECT_FALSE(QFileInfo::exists(folder + u'/' + partial));
}

TEST_F(KillTest, AKilledHtmlBuildLeavesAFinishedSiteOrAListTheNextBuildCleans) {
  ASSERT_EQ(FSetUp.exitCode, 0) << FSetUp.output.toStdString();
  const QString site = FDir->path() + QStringLiteral("/site");
  const QString output = site + QStringLiteral("/index.html");
  const qint64 duration = TimedBuild(QStringLiteral("html"), output);
  const TTree reference = TreeOf(site);
  ASSERT_FALSE(reference.empty());
  int incomplete = 0;
  for (const int moment : Moments(duration)) {
    KilledBuild(QStringLiteral("html"), output, moment);
    const QString when = QStringLiteral("killed after %1 of %2 ms").arg(moment).arg(duration);
    const QByteArray manifest = Bytes(site + u'/' + kManifest);
    ASSERT_FALSE(manifest.isEmpty()) << Seen(output, when);
    TTree tree = TreeOf(site);
    // A kill as a run replaced the list may leave the new list under its staging name, which the
    // next build removes.
    const bool staged = tree.erase(kManifest + QStringLiteral(".partial")) > 0;
    if (manifest.startsWith("# incomplete\n")) {
      // The next build cleans what the list names and finishes the site.
      ++incomplete;
      TimedBuild(QStringLiteral("html"), output);
      EXPECT_FALSE(Bytes(site + u'/' + kManifest).startsWith("# incomplete")) << Seen(output, when);
      tree = TreeOf(site);
    } else if (staged) {
      EXPECT_EQ(tree, reference) << Seen(output, when);
      TimedBuild(QStringLiteral("html"), output);
      tree = TreeOf(site);
    }
    // Every file the finished list names is whole: the site is the one an uninterrupted run makes.
    EXPECT_EQ(tree, reference) << Seen(output, when);
  }
  RecordProperty("incomplete", incomplete);
}

}  // namespace
}  // namespace vlx::generation
