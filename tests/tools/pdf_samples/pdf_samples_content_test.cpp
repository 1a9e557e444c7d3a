// The content writer's samples read back by poppler and qpdf: the text of four scripts verbatim,
// the composite fonts embedded as subsets with distinct tags, an excluded font not embedded, and
// shapes and images accepted with and without compression.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "tests/support/run_program.h"
#include "tests/tools/pdf_samples/pdf_samples_content.h"

namespace {

// The samples are written once for the whole suite, into "on" with compression and "off" without.
// The tests only read those files and put their own results beside them.
class PdfContentSamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A set clock keeps the dates in the files the same from run to run.
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& folder : {QStringLiteral("on"), QStringLiteral("off")}) {
      QStringList arguments{FDir->filePath(folder)};
      if (folder == QLatin1String("off")) arguments << QStringLiteral("--compression=off");
      const TProgramRun run = RunProgramIn(QStringLiteral(VLX_PDF_SAMPLES), arguments, FDir->path(), environment, 120);
      // A failed run ends the set-up at once, with the program's output as the message.
      ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
  }
  static void TearDownTestSuite() { delete FDir; }
  // Without a folder argument the compressed sample is meant.
  static QString Sample(const char* aName, const QString& aFolder = QStringLiteral("on")) {
    return FDir->filePath(QStringLiteral("%1/%2.pdf").arg(aFolder, QLatin1String(aName)));
  }
  static TProgramRun Run(const QString& aProgram, const QStringList& aArguments) {
    return RunProgramIn(aProgram, aArguments, FDir->path(), QProcessEnvironment::systemEnvironment(), 120);
  }
  static QTemporaryDir* FDir;
};
QTemporaryDir* PdfContentSamplesTest::FDir = nullptr;

TEST_F(PdfContentSamplesTest, TextOfFourScriptsComesBackVerbatim) {
  // The hyphen makes pdftotext write to its standard output, where the test can read it.
  const TProgramRun text = Run(QStringLiteral("pdftotext"), {Sample("text"), QStringLiteral("-")});
  ASSERT_EQ(text.exitCode, 0) << text.output.toStdString();
  // Comparing whole lines is stricter than searching the text: a line broken in two or with an
  // extra space would not be found.
  const QStringList lines = text.output.split(QLatin1Char('\n'));
  for (const char* line : vlx::pdf::samples::kTextLines)
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << text.output.toStdString();
}

TEST_F(PdfContentSamplesTest, CompositeFontsAreSubsetWithDistinctTagsAndTheExcludedOneIsNot) {
  const TProgramRun fonts = Run(QStringLiteral("pdffonts"), {Sample("text")});
  ASSERT_EQ(fonts.exitCode, 0) << fonts.output.toStdString();
  int composite = 0;
  QSet<QString> tags;
  bool excluded = false;
  for (const QString& line : fonts.output.split(QLatin1Char('\n'))) {
    // The font's name is the first column of the pdffonts table.
    const QString name = line.section(QLatin1Char(' '), 0, 0);
    if (line.contains(QLatin1String("CID TrueType"))) {
      ++composite;
      EXPECT_TRUE(line.contains(QLatin1String("Identity-H"))) << line.toStdString();
      // The three columns say whether the font is embedded, is a subset and has a map to Unicode.
      // That map is what lets the text be extracted again.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("yes\\s+yes\\s+yes")).match(line).hasMatch()) << line.toStdString();
    }
    // A subset's name starts with six capitals and a plus sign. The set keeps equal tags once, so
    // two fonts sharing a tag would lower the count.
    if (QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(name).hasMatch()) tags.insert(name.left(6));
    if (name == QLatin1String("CourierNew")) {
      excluded = true;
      EXPECT_TRUE(QRegularExpression(QStringLiteral("no\\s+no\\s+no")).match(line).hasMatch()) << line.toStdString();
    }
  }
  // These are lower bounds, so further fonts picked for the four scripts do not break the test.
  EXPECT_GE(composite, 2) << fonts.output.toStdString();
  EXPECT_GE(tags.size(), 4) << fonts.output.toStdString();
  EXPECT_TRUE(excluded) << fonts.output.toStdString();
}

TEST_F(PdfContentSamplesTest, QpdfAcceptsTheContentSamples) {
  // Three samples in two folders make six checks, which cover the streams both packed and plain.
  for (const QString& folder : {QStringLiteral("on"), QStringLiteral("off")})
    for (const char* name : {"text", "shapes", "images"}) {
      const TProgramRun run = Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), Sample(name, folder)});
      EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.output.toStdString();
      EXPECT_TRUE(run.output.contains(QStringLiteral("No syntax or stream encoding errors"))) << name;
    }
}

TEST_F(PdfContentSamplesTest, PagesRenderWithTheirColours) {
  // The shapes page's background colour fills the corner; the images page is tiled with its picture.
  const QString prefix = FDir->filePath(QStringLiteral("shapes"));
  // With -singlefile the picture is named after the prefix alone, without a page number, so the
  // name read below is known. A resolution of 20 dpi is enough to see a colour.
  ASSERT_EQ(Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-singlefile"),
                                             QStringLiteral("-png"), Sample("shapes"), prefix})
                .exitCode,
            0);
  const QImage page(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  // The pixel is taken slightly inside the corner, where the page's edge cannot blend into it. The
  // sample sets 0xF0E0D0 with blue in the high byte, which reads as red D0, green E0, blue F0
  // here.
  EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(0xD0, 0xE0, 0xF0));
}

}  // namespace
