// A project received from someone else: hostile.py plants help ids that close a script string or
// climb out of the site, markup in captions, keywords and a variable, and characters XML cannot
// carry, and a damaged body naming a style the project lacks, straight into the file. Every build kind then runs through the real vlx6; the values are
// mended or encoded, each mend named in a warning, and hostile.py finds no planted value acting
// as code in any output.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "tests/support/run_program.h"

namespace vlx::generation {
namespace {

struct TKind {
  const char* kind;
  const char* build;
  const char* file;
};

const TKind kKinds[] = {
    {"html", "Build html documentation", "index.html"},
    {"chm", "Build chm documentation", "out.chm"},
    {"epub", "Build epub documentation", "out.epub"},
    {"qthelp", "Build qthelp documentation", "out.qhc"},
    {"word", "Build word documentation", "out.docx"},
    {"pdf", "Build pdf documentation", "out.pdf"},
    {"code", "Build code", "helpids.h"},
};

class HostileValuesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir();
    QDir().mkpath(Home());
    FRuns = new std::map<std::string, TProgramRun>();
    FSetUp = Run(QStringLiteral(VLX6_PATH), {QStringLiteral("--silent"), QStringLiteral("script"),
                                             QStringLiteral("--file=" VLX_FIXTURE_SCRIPT)});
    if (FSetUp.exitCode != 0) return;
    FSetUp = Run(QStringLiteral("python3"), {QStringLiteral(VLX_HOSTILE_DIR "/hostile.py"), QStringLiteral("plant"),
                                             Project()});
    if (FSetUp.exitCode != 0) return;
    FProjectHash = Hash(Project());
    for (const TKind& k : kKinds) {
      const QString build = QString::fromLatin1(k.build);
      (*FRuns)[k.kind] = Run(QStringLiteral(VLX6_PATH),
                             {Project(), QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + build,
                              QStringLiteral("--output=") + build + u':' + Outputs() + u'/' + QLatin1String(k.kind) +
                                  u'/' + QLatin1String(k.file)});
    }
  }
  static void TearDownTestSuite() {
    delete FRuns;
    delete FDir;
  }

  static TProgramRun Run(const QString& aProgram, const QStringList& anArguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return RunProgramIn(aProgram, anArguments, FDir->path(), env, 600);
  }
  static QByteArray Hash(const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
  }
  static QString Home() { return FDir->path() + QStringLiteral("/home"); }
  static QString Project() { return FDir->path() + QStringLiteral("/fixture.vlx"); }
  static QString Outputs() { return FDir->path() + QStringLiteral("/out"); }

  static QTemporaryDir* FDir;
  static TProgramRun FSetUp;
  static std::map<std::string, TProgramRun>* FRuns;
  static QByteArray FProjectHash;
};

QTemporaryDir* HostileValuesTest::FDir = nullptr;
TProgramRun HostileValuesTest::FSetUp;
std::map<std::string, TProgramRun>* HostileValuesTest::FRuns = nullptr;
QByteArray HostileValuesTest::FProjectHash;

TEST_F(HostileValuesTest, EveryKindBuildsAndNamesTheTopicsWhoseValuesWereMended) {
  ASSERT_EQ(FSetUp.exitCode, 0) << FSetUp.output.toStdString();
  for (const auto& [kind, run] : *FRuns) {
    // A kind whose outside compiler this machine lacks says so and is not judged.
    if (run.output.contains(QStringLiteral("hasn't been found on this system"))) continue;
    EXPECT_EQ(run.exitCode, 0) << kind << "\n" << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral(
        "The help id \"a',globalThis.INJ=(console.log(\"INJECTED\")),'\" of the topic \"Welcome\" is not valid: "
        "\"aglobalThisINJconsolelogINJECTED\" is used instead.")))
        << kind << "\n" << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral(
        "The help id \"../../escape-raw\" of the topic \"Linux notes\" is not valid: \"escape-raw\" is used instead.")))
        << kind;
    EXPECT_TRUE(run.output.contains(QStringLiteral(
        "The caption of the topic \"Cap'\"</script><img src=x onerror=globalThis.INJ=1>\\ end\" (help id \"reference\") "
        "holds control characters: they are left out.")))
        << kind;
    EXPECT_TRUE(run.output.contains(QStringLiteral(
        "The keyword \"k'\"<img src=x onerror=globalThis.INJ=1>\" holds control characters: they are left out.")))
        << kind;
    if (kind != "code") {
      EXPECT_TRUE(run.output.contains(QStringLiteral("The body of the topic \"Hidden notes\" (help id \"hidden-notes\") "
                                                     "is damaged: what could be read before the damage is kept.")))
          << kind << "\n" << run.output.toStdString();
      // What the read repaired, where.
      const QRegularExpression repaired(QStringLiteral(
          "The body of the topic \"Hidden notes\" \\(help id \"hidden-notes\"\\): Repaired at offset \\d+: A reference "
          "to a style the document lacks"));
      EXPECT_TRUE(run.output.contains(repaired)) << kind << "\n" << run.output.toStdString();
    }
  }
  // The mends hold for the run only: building does not change the project.
  EXPECT_EQ(Hash(Project()), FProjectHash);
}

TEST_F(HostileValuesTest, NoOutputCarriesAPlantedValueAsCodeOrMarkup) {
  ASSERT_EQ(FSetUp.exitCode, 0) << FSetUp.output.toStdString();
  const TProgramRun check =
      Run(QStringLiteral("python3"), {QStringLiteral(VLX_HOSTILE_DIR "/hostile.py"), QStringLiteral("check"), Outputs()});
  EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
  EXPECT_FALSE(QFile::exists(FDir->path() + QStringLiteral("/escape-raw.html")));
}

}  // namespace
}  // namespace vlx::generation
