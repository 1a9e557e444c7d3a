// The docconv tool over the registry: a style file to its model dump, and a failed step.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/document/golden/golden.h"

namespace {

struct TRun {
  int ExitCode;
  QString Error;
};

TRun Docconv(const QStringList& aArgs) {
  QProcess process;
  process.setProgram(QStringLiteral(VLX_DOCCONV));
  process.setArguments(aArgs);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

TEST(Docconv, WritesTheModelDumpOfAStyleFile) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("sample.model.txt"));
  const TRun run = Docconv({vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini")), out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), vlx::testing::ReadGoldenFile(
                                vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.model.txt"))));
}

TEST(Docconv, ReportsTheFailedStepAndExitsOne) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("none.ini"));
  const TRun run = Docconv({missing, dir.filePath(QStringLiteral("x.model.txt"))});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(
      run.Error.startsWith(QStringLiteral("docconv: reading ") + missing + QStringLiteral(": Cannot open file")))
      << run.Error.toStdString();
  const TRun back = Docconv({vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini")),
                             dir.filePath(QStringLiteral("x.unknown"))});
  EXPECT_EQ(back.ExitCode, 1);
  EXPECT_TRUE(back.Error.contains(QStringLiteral("docconv: writing ")));
  EXPECT_TRUE(back.Error.contains(QStringLiteral("Unknown document format of file")));
  EXPECT_EQ(Docconv({QStringLiteral("only-one")}).ExitCode, 2);
}

TEST(Docconv, WritesHtmlWithAndWithoutCss) {
  QTemporaryDir dir;
  const QString in = vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini"));
  const auto written = [&](const QStringList& aSwitches) {
    const QString out = dir.filePath(QStringLiteral("sample.html"));
    const TRun run = Docconv(aSwitches + QStringList{in, out});
    EXPECT_EQ(run.ExitCode, 0) << run.Error.toStdString();
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray xhtml = written({"-o", "zvsoXHTML=1", "-o", "zvsoUTF8=1"});
  EXPECT_TRUE(xhtml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xhtml.constData();
  EXPECT_TRUE(xhtml.contains("/* ========== Para Styles ========== */"));
  EXPECT_TRUE(written({"-o", "css=0"}).startsWith("<html><head><title>"));
}
