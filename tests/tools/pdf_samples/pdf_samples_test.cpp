// The writer's samples checked by the tools readers use: qpdf, poppler and xmllint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "tests/support/run_program.h"

namespace {

const char* const kSamples[] = {"empty", "text", "shapes", "images", "links", "rc4-40", "rc4-128", "aes-128", "pdfa1b"};
const QString kPassword = QStringLiteral("--password=u1");

// The value of a "Name: value" line of pdfinfo.
QString InfoField(const QString& aOutput, const QString& aName) {
  for (const QString& line : aOutput.split(QLatin1Char('\n')))
    if (line.startsWith(aName + QLatin1Char(':'))) return line.mid(aName.size() + 1).trimmed();
  return {};
}

TProgramRun Tool(const QString& aProgram, const QStringList& aArguments, const QString& aFolder) {
  return RunProgramIn(aProgram, aArguments, aFolder, QProcessEnvironment::systemEnvironment(), 120);
}

class PdfSamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* folder : {"on", "off"}) {
      QStringList arguments{FDir->filePath(QLatin1String(folder))};
      if (QLatin1String(folder) == QLatin1String("off")) arguments << QStringLiteral("--compression=off");
      const TProgramRun run = RunProgramIn(QStringLiteral(VLX_PDF_SAMPLES), arguments, FDir->path(), environment, 120);
      ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
  }
  static void TearDownTestSuite() { delete FDir; }
  static QString Sample(const char* aName, const char* aFolder = "on") {
    return FDir->filePath(QStringLiteral("%1/%2.pdf").arg(QLatin1String(aFolder), QLatin1String(aName)));
  }
  static QTemporaryDir* FDir;
};
QTemporaryDir* PdfSamplesTest::FDir = nullptr;

TEST_F(PdfSamplesTest, QpdfAcceptsEverySampleWithAndWithoutCompression) {
  for (const char* folder : {"on", "off"})
    for (const char* name : kSamples) {
      const TProgramRun run =
          Tool(QStringLiteral("qpdf"), {kPassword, QStringLiteral("--check"), Sample(name, folder)}, FDir->path());
      EXPECT_EQ(run.exitCode, 0) << folder << "/" << name << "\n" << run.output.toStdString();
      EXPECT_TRUE(run.output.contains(QStringLiteral("No syntax or stream encoding errors"))) << name;
    }
}

TEST_F(PdfSamplesTest, EncryptionLevelsPermissionsAndPasswords) {
  struct {
    const char* Name;
    const char* Revision;
  } cases[] = {{"rc4-40", "R = 2"}, {"rc4-128", "R = 3"}, {"aes-128", "R = 4"}};
  for (const auto& c : cases) {
    const TProgramRun shown =
        Tool(QStringLiteral("qpdf"),
             {QStringLiteral("--password=o1"), QStringLiteral("--show-encryption"), Sample(c.Name)}, FDir->path());
    EXPECT_TRUE(shown.output.contains(QLatin1String(c.Revision))) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains(QStringLiteral("Supplied password is owner password")));
    EXPECT_TRUE(shown.output.contains(QStringLiteral("print low resolution: not allowed")));
    EXPECT_TRUE(shown.output.contains(QStringLiteral("modify other: allowed")));
    if (QLatin1String(c.Name) == QLatin1String("aes-128"))
      EXPECT_TRUE(shown.output.contains(QStringLiteral("stream encryption method: AESv2")));

    const QString plain = FDir->filePath(QStringLiteral("%1-plain.pdf").arg(QLatin1String(c.Name)));
    EXPECT_EQ(
        Tool(QStringLiteral("qpdf"), {kPassword, QStringLiteral("--decrypt"), Sample(c.Name), plain}, FDir->path())
            .exitCode,
        0);
    EXPECT_EQ(Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), plain}, FDir->path()).exitCode, 0);

    EXPECT_NE(Tool(QStringLiteral("pdftotext"), {Sample(c.Name), QStringLiteral("-")}, FDir->path()).exitCode, 0);
    const TProgramRun text =
        Tool(QStringLiteral("pdftotext"),
             {QStringLiteral("-upw"), QStringLiteral("u1"), Sample(c.Name), QStringLiteral("-")}, FDir->path());
    EXPECT_EQ(text.exitCode, 0) << text.output.toStdString();
    EXPECT_TRUE(text.output.contains(QStringLiteral("Encrypted sample"))) << text.output.toStdString();
    const TProgramRun info =
        Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-upw"), QStringLiteral("u1"), Sample(c.Name)}, FDir->path());
    EXPECT_TRUE(InfoField(info.output, QStringLiteral("Producer")).startsWith(QStringLiteral("Vellarix 6.")))
        << info.output.toStdString();
    EXPECT_TRUE(InfoField(info.output, QStringLiteral("Encrypted")).startsWith(QStringLiteral("yes")));
  }
}

TEST_F(PdfSamplesTest, PdfAMetadataIsWellFormedXml) {
  // The catalog names the metadata stream's object.
  QFile pdf(Sample("pdfa1b"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QRegularExpressionMatch metadata =
      QRegularExpression(QStringLiteral("/Metadata (\\d+) 0 R")).match(QString::fromLatin1(pdf.readAll()));
  ASSERT_TRUE(metadata.hasMatch());
  const TProgramRun xmp = Tool(QStringLiteral("qpdf"),
                               {QStringLiteral("--show-object=") + metadata.captured(1),
                                QStringLiteral("--filtered-stream-data"), Sample("pdfa1b")},
                               FDir->path());
  ASSERT_EQ(xmp.exitCode, 0) << xmp.output.toStdString();
  ASSERT_TRUE(xmp.output.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")));
  const QString file = FDir->filePath(QStringLiteral("pdfa1b.xmp"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(xmp.output.toUtf8());
  out.close();
  const TProgramRun lint = Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, FDir->path());
  EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
}

TEST_F(PdfSamplesTest, OutlineAndLinksAsReadersSeeThem) {
  const TProgramRun json = Tool(QStringLiteral("qpdf"), {QStringLiteral("--json"), Sample("links")}, FDir->path());
  ASSERT_EQ(json.exitCode, 0);
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"title\": \"B.1 \\u00dcber\"")) ||
              json.output.contains(QStringLiteral("\"title\": \"B.1 Über\"")));
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"/PageMode\": \"/UseOutlines\"")));
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"/URI\": \"u:https://example.org/%C3%BCbersicht?q=a%20b\"")))
      << "URI";
  const TProgramRun info = Tool(QStringLiteral("pdfinfo"), {Sample("links")}, FDir->path());
  EXPECT_EQ(InfoField(info.output, QStringLiteral("Pages")), QStringLiteral("3"));
  EXPECT_EQ(InfoField(info.output, QStringLiteral("Page size")), QStringLiteral("595.274 x 841.889 pts (A4)"));
}

TEST_F(PdfSamplesTest, SamplesAreReproducible) {
  const auto read = [](const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  std::vector<QByteArray> first;
  for (const char* name : kSamples) first.push_back(read(Sample(name)));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
  ASSERT_EQ(RunProgramIn(QStringLiteral(VLX_PDF_SAMPLES), {FDir->filePath(QStringLiteral("on"))}, FDir->path(),
                         environment, 120)
                .exitCode,
            0);
  for (std::size_t i = 0; i < std::size(kSamples); ++i) {
    EXPECT_FALSE(first[i].isEmpty());
    EXPECT_EQ(read(Sample(kSamples[i])), first[i]) << kSamples[i];
  }
}

TEST_F(PdfSamplesTest, TextOfFourScriptsComesBackVerbatim) {
  const TProgramRun text = Tool(QStringLiteral("pdftotext"), {Sample("text"), QStringLiteral("-")}, FDir->path());
  ASSERT_EQ(text.exitCode, 0) << text.output.toStdString();
  const QStringList lines = text.output.split(QLatin1Char('\n'));
  for (const char* line :
       {"The quick brown fox jumps over the lazy dog (1 + 2 = 3)", "Съешь же ещё этих мягких французских булок",
        "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία", "我能吞下玻璃而不伤身体"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << text.output.toStdString();
}

TEST_F(PdfSamplesTest, CompositeFontsAreSubsetWithDistinctTagsAndTheExcludedOneIsNot) {
  const TProgramRun fonts = Tool(QStringLiteral("pdffonts"), {Sample("text")}, FDir->path());
  ASSERT_EQ(fonts.exitCode, 0) << fonts.output.toStdString();
  int composite = 0;
  QSet<QString> tags;
  bool excluded = false;
  for (const QString& line : fonts.output.split(QLatin1Char('\n'))) {
    const QString name = line.section(QLatin1Char(' '), 0, 0);
    if (line.contains(QLatin1String("CID TrueType"))) {
      ++composite;
      EXPECT_TRUE(line.contains(QLatin1String("Identity-H"))) << line.toStdString();
      EXPECT_TRUE(QRegularExpression(QStringLiteral("yes\\s+yes\\s+yes")).match(line).hasMatch()) << line.toStdString();
    }
    if (QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(name).hasMatch()) tags.insert(name.left(6));
    if (name == QLatin1String("CourierNew")) {
      excluded = true;
      EXPECT_TRUE(QRegularExpression(QStringLiteral("no\\s+no\\s+no")).match(line).hasMatch()) << line.toStdString();
    }
  }
  EXPECT_GE(composite, 2) << fonts.output.toStdString();
  EXPECT_GE(tags.size(), 4) << "one tag per subset font" << fonts.output.toStdString();
  EXPECT_TRUE(excluded) << fonts.output.toStdString();
}

TEST_F(PdfSamplesTest, ShapesPageRendersWithItsBackgroundColour) {
  const QString prefix = FDir->filePath(QStringLiteral("shapes"));
  ASSERT_EQ(Tool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                  Sample("shapes"), prefix},
                 FDir->path())
                .exitCode,
            0);
  const QImage page(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(0xD0, 0xE0, 0xF0));
}

}  // namespace
