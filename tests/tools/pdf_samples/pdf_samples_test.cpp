// The writer's samples checked by the tools readers use: qpdf, poppler and xmllint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <random>

#include "pdf/pwpdfengine.h"
#include "tests/pdf/test_signer.h"
#include "tests/support/run_program.h"

namespace {

// The names must match the sample table in main. One added only there is not covered by the loops
// over this list.
const char* const kSamples[] = {"empty",   "text",   "shapes",      "images", "links",  "rc4-40", "rc4-128",
                                "aes-128", "pdfa1b", "attachments", "forms",  "signed", "ccitt3", "ccitt4"};
// Passed for every sample, encrypted or not, so that one loop can check them all.
const QString kPassword = QStringLiteral("--password=u1");

// The value of a "Name: value" line of pdfinfo.
QString InfoField(const QString& aOutput, const QString& aName) {
  // The colon is part of the comparison, so a name does not match a longer one that begins alike.
  // "Pages:   3" gives "3", the first match wins, and a missing field gives an empty string.
  for (const QString& line : aOutput.split(QLatin1Char('\n')))
    if (line.startsWith(aName + QLatin1Char(':'))) return line.mid(aName.size() + 1).trimmed();
  return {};
}

// Runs a reader's tool in the given folder with the environment unchanged. Only the sample program
// itself needs the set clock.
TProgramRun Tool(const QString& aProgram, const QStringList& aArguments, const QString& aFolder) {
  return RunProgramIn(aProgram, aArguments, aFolder, QProcessEnvironment::systemEnvironment(), 120);
}

// Writing the samples takes one run per folder for the whole suite, and the tests share the
// results. Files that a test makes for itself go into the same temporary folder under other names.
class PdfSamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The reproducibility test runs the program again with the same value, so the two must stay
    // equal.
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The certificate has to exist before the first run, because both runs sign a document with
    // it.
    ASSERT_TRUE(vlx::testing::MakeSelfSignedPfx(FDir->filePath(QStringLiteral("signer.pfx")), QStringLiteral("s1")));
    for (const char* folder : {"on", "off"}) {
      QStringList arguments{FDir->filePath(QLatin1String(folder)), PfxArgument(), QStringLiteral("--pfx-password=s1")};
      // The folders differ in this one argument, so a difference between them comes from
      // compression.
      if (QLatin1String(folder) == QLatin1String("off")) arguments << QStringLiteral("--compression=off");
      const TProgramRun run = RunProgramIn(QStringLiteral(VLX_PDF_SAMPLES), arguments, FDir->path(), environment, 120);
      ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
  }
  static void TearDownTestSuite() { delete FDir; }
  static QString PfxArgument() { return QStringLiteral("--pfx=") + FDir->filePath(QStringLiteral("signer.pfx")); }
  // An unreadable file gives an empty array, which then fails the checks on its content.
  static QByteArray Bytes(const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QString Sample(const char* aName, const char* aFolder = "on") {
    return FDir->filePath(QStringLiteral("%1/%2.pdf").arg(QLatin1String(aFolder), QLatin1String(aName)));
  }
  static QTemporaryDir* FDir;
};
QTemporaryDir* PdfSamplesTest::FDir = nullptr;

// Fourteen samples in two folders make 28 checks. The text is tested beside the exit code to be
// sure that the streams were read as well.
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
  // Each level is tied to the revision of the security handler that qpdf must report: 2 for 40-bit
  // RC4, 3 for 128-bit RC4 and 4 for AES.
  struct {
    const char* Name;
    const char* Revision;
  } cases[] = {{"rc4-40", "R = 2"}, {"rc4-128", "R = 3"}, {"aes-128", "R = 4"}};
  for (const auto& c : cases) {
    // The owner password is used here and the user password below, so both are shown to open the
    // file.
    const TProgramRun shown =
        Tool(QStringLiteral("qpdf"),
             {QStringLiteral("--password=o1"), QStringLiteral("--show-encryption"), Sample(c.Name)}, FDir->path());
    EXPECT_TRUE(shown.output.contains(QLatin1String(c.Revision))) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains(QStringLiteral("Supplied password is owner password")));
    // The two permission lines belong together: one shows that printing was taken away, the other
    // that the rest was left alone.
    EXPECT_TRUE(shown.output.contains(QStringLiteral("print low resolution: not allowed")));
    EXPECT_TRUE(shown.output.contains(QStringLiteral("modify other: allowed")));
    // Revision 4 alone does not say which cipher is used, so AES is checked by name.
    if (QLatin1String(c.Name) == QLatin1String("aes-128"))
      EXPECT_TRUE(shown.output.contains(QStringLiteral("stream encryption method: AESv2")));

    const QString plain = FDir->filePath(QStringLiteral("%1-plain.pdf").arg(QLatin1String(c.Name)));
    // The decrypted copy is checked without a password next, which works only if the encryption is
    // really gone.
    EXPECT_EQ(
        Tool(QStringLiteral("qpdf"), {kPassword, QStringLiteral("--decrypt"), Sample(c.Name), plain}, FDir->path())
            .exitCode,
        0);
    EXPECT_EQ(Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), plain}, FDir->path()).exitCode, 0);

    // Without a password poppler must refuse the file. Otherwise the successful reading below
    // would prove nothing.
    EXPECT_NE(Tool(QStringLiteral("pdftotext"), {Sample(c.Name), QStringLiteral("-")}, FDir->path()).exitCode, 0);
    const TProgramRun text =
        Tool(QStringLiteral("pdftotext"),
             {QStringLiteral("-upw"), QStringLiteral("u1"), Sample(c.Name), QStringLiteral("-")}, FDir->path());
    EXPECT_EQ(text.exitCode, 0) << text.output.toStdString();
    EXPECT_TRUE(text.output.contains(QStringLiteral("Encrypted sample"))) << text.output.toStdString();
    // The producer is a string in the document information, so this covers the decryption of
    // strings, while the page text above covers a stream.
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
  // Latin-1 turns each byte into one character, so binary parts of the file do not disturb the
  // search. The group catches the object number that qpdf is asked for next.
  const QRegularExpressionMatch metadata =
      QRegularExpression(QStringLiteral("/Metadata (\\d+) 0 R")).match(QString::fromLatin1(pdf.readAll()));
  ASSERT_TRUE(metadata.hasMatch());
  // The filtered form gives the stream's content after decoding, so the check does not depend on
  // how it is stored.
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
  // Closing writes out what is still buffered before xmllint opens the file.
  out.close();
  const TProgramRun lint = Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, FDir->path());
  EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
}

TEST_F(PdfSamplesTest, OutlineAndLinksAsReadersSeeThem) {
  const TProgramRun json = Tool(QStringLiteral("qpdf"), {QStringLiteral("--json"), Sample("links")}, FDir->path());
  ASSERT_EQ(json.exitCode, 0);
  // JSON may write the umlaut as it is or as an escape, and either counts.
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"title\": \"B.1 \\u00dcber\"")) ||
              json.output.contains(QStringLiteral("\"title\": \"B.1 Über\"")));
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"/PageMode\": \"/UseOutlines\"")));
  // The umlaut becomes its two UTF-8 bytes, C3 and BC, and the space becomes 20. The "u:" in front
  // is qpdf's mark for a text string.
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"/URI\": \"u:https://example.org/%C3%BCbersicht?q=a%20b\"")))
      << "URI";
  const TProgramRun info = Tool(QStringLiteral("pdfinfo"), {Sample("links")}, FDir->path());
  EXPECT_EQ(InfoField(info.output, QStringLiteral("Pages")), QStringLiteral("3"));
  // The links sample sets no paper size, so this also pins down the engine's default page.
  EXPECT_EQ(InfoField(info.output, QStringLiteral("Page size")), QStringLiteral("595.274 x 841.889 pts (A4)"));
}

TEST_F(PdfSamplesTest, SamplesAreReproducible) {
  const auto read = [](const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  std::vector<QByteArray> first;
  // The files are read into memory first, because the second run writes over the same folder.
  for (const char* name : kSamples) first.push_back(read(Sample(name)));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
  ASSERT_EQ(RunProgramIn(QStringLiteral(VLX_PDF_SAMPLES),
                         {FDir->filePath(QStringLiteral("on")), PfxArgument(), QStringLiteral("--pfx-password=s1")},
                         FDir->path(), environment, 120)
                .exitCode,
            0);
  for (std::size_t i = 0; i < std::size(kSamples); ++i) {
    // Two missing files would both read as empty and compare equal, so an empty first reading is
    // an error in itself.
    EXPECT_FALSE(first[i].isEmpty());
    EXPECT_EQ(read(Sample(kSamples[i])), first[i]) << kSamples[i];
  }
}

TEST_F(PdfSamplesTest, TextOfFourScriptsComesBackVerbatim) {
  const TProgramRun text = Tool(QStringLiteral("pdftotext"), {Sample("text"), QStringLiteral("-")}, FDir->path());
  ASSERT_EQ(text.exitCode, 0) << text.output.toStdString();
  const QStringList lines = text.output.split(QLatin1Char('\n'));
  // The lines are repeated here from the sample's source, and both places must be changed
  // together.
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
    // pdffonts puts the name first, and no blank occurs before its end.
    const QString name = line.section(QLatin1Char(' '), 0, 0);
    if (line.contains(QLatin1String("CID TrueType"))) {
      ++composite;
      EXPECT_TRUE(line.contains(QLatin1String("Identity-H"))) << line.toStdString();
      // Embedded, subset and with a Unicode map, in the order of the table's columns.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("yes\\s+yes\\s+yes")).match(line).hasMatch()) << line.toStdString();
    }
    // Collecting the tags in a set makes a repeated tag count once, so the minimum of 4 below asks
    // for four different ones.
    if (QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(name).hasMatch()) tags.insert(name.left(6));
    // An excluded face left out; the stand-in of an excluded name (Courier New) goes in.
    EXPECT_NE(name, QLatin1String("CourierNew")) << line.toStdString();
    if (name == QLatin1String("DejaVuSansMono")) {
      // Remembers that the font was listed at all. Without this the check below would pass
      // silently if the sample stopped using the font.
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
  // The program writes prefix.png because -singlefile leaves out the page number.
  ASSERT_EQ(Tool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                  Sample("shapes"), prefix},
                 FDir->path())
                .exitCode,
            0);
  const QImage page(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  // Close to the lower right corner there is nothing but background. The sample's 0xF0E0D0 has
  // blue in the high byte, so red is D0 here.
  EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(0xD0, 0xE0, 0xF0));
}

// The picture rendered at 384 dpi, where poppler does not smooth pictures: each pixel of a
// picture shown at one pixel per pixel (at 96 dpi, 96 pixels from the page's top left) is a
// 4 x 4 block. The result has one pixel per block: its value when the block is uniform, 128
// otherwise. Null when poppler failed.
QImage RenderedPicture(const QString& aPdf, const QString& aPrefix, const QSize& aSize) {
  if (RunProgramIn(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("384"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                    QStringLiteral("-png"), aPdf, aPrefix},
                   QFileInfo(aPdf).path(), QProcessEnvironment::systemEnvironment(), 120)
          .exitCode != 0)
    return {};
  // A picture that could not be loaded stays null with a width of 0, and the size check below then
  // returns the null result.
  const QImage page = QImage(aPrefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
  // Keeps the reads below inside the page. For the fax picture of 400 x 240 the page must be at
  // least 4 * 496 = 1984 wide and 4 * 336 = 1344 high.
  if (page.width() < 4 * (96 + aSize.width()) || page.height() < 4 * (96 + aSize.height())) return {};
  QImage picture(aSize, QImage::Format_Grayscale8);
  for (int y = 0; y < aSize.height(); ++y)
    for (int x = 0; x < aSize.width(); ++x) {
      // The block's top left pixel is the reference for the other fifteen. Pixel (0, 0) of the
      // picture starts at (384, 384) on the page, and pixel (1, 0) at (388, 384).
      const int first = page.constScanLine(4 * (96 + y))[4 * (96 + x)];
      int value = first;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          if (page.constScanLine(4 * (96 + y) + dy)[4 * (96 + x) + dx] != first) value = 128;
      picture.scanLine(y)[x] = uchar(value);
    }
  // Removing the file makes sure that a later call with the same prefix cannot read an old
  // rendering.
  QFile::remove(aPrefix + QStringLiteral(".png"));
  return picture;
}

// Pixels whose black-or-white differs, and pixels of the rendering that are neither.
std::pair<int, int> Differences(const QImage& aRendered, const QImage& aSource) {
  // Expects both pictures to have the same size. A mixed block arrives as 128 and counts as grey.
  // It also counts as white, so over a black source pixel it is in both sums. Only 0 and 0 means
  // an exact copy.
  int differ = 0, grey = 0;
  for (int y = 0; y < aSource.height(); ++y)
    for (int x = 0; x < aSource.width(); ++x) {
      const int r = aRendered.constScanLine(y)[x];
      if (r != 0 && r != 255) ++grey;
      if ((r < 128) != (qGray(aSource.pixel(x, y)) < 128)) ++differ;
    }
  return {differ, grey};
}

TEST_F(PdfSamplesTest, AttachmentsAsReadersSeeThem) {
  const TProgramRun list =
      Tool(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), Sample("attachments")}, FDir->path());
  ASSERT_EQ(list.exitCode, 0) << list.output.toStdString();
  EXPECT_TRUE(list.output.contains(QStringLiteral("2 embedded files"))) << list.output.toStdString();
  EXPECT_TRUE(list.output.contains(QStringLiteral("1: notes.txt")));
  EXPECT_TRUE(list.output.contains(QStringLiteral("2: data.csv")));
  const QString saved = FDir->filePath(QStringLiteral("detached.csv"));
  // The number is the position in the list above, so 2 stands for data.csv.
  ASSERT_EQ(Tool(QStringLiteral("pdfdetach"),
                 {QStringLiteral("-save"), QStringLiteral("2"), QStringLiteral("-o"), saved, Sample("attachments")},
                 FDir->path())
                .exitCode,
            0);
  // The original is the file that the sample program left in its output folder, so the comparison
  // does not repeat the content here.
  const QByteArray csv = Bytes(FDir->filePath(QStringLiteral("on/attached-files/data.csv")));
  EXPECT_EQ(Bytes(saved), csv);
  // Stored as they are, compression or not; keys in name order; a description only where given.
  const QByteArray pdf = Bytes(Sample("attachments"));
  EXPECT_TRUE(pdf.contains("<</Names[(Untitled Object1) ")) << "names array";
  EXPECT_TRUE(pdf.contains(" (Untitled Object2) "));
  // The size is taken from the file on disk, 29 bytes at present, and is expected both as the
  // stream's length and as the file's size.
  const QByteArray size = QByteArray::number(csv.size());
  EXPECT_TRUE(pdf.contains("/Type /EmbeddedFile/Length " + size + "/Params <<")) << size.constData();
  // The content follows the stream keyword in plain text although this sample comes from the
  // folder with compression on.
  EXPECT_TRUE(pdf.contains("/Size " + size + ">>\r\n>>\r\nstream\r\nname,value"));
  EXPECT_EQ(pdf.count("/Desc("), 1);
  EXPECT_TRUE(pdf.contains("/UF(notes.txt) /Desc(Notes \\(plain text\\))"));
  EXPECT_TRUE(pdf.contains("/UF(data.csv)\r\n"));
}

TEST_F(PdfSamplesTest, SignedDocumentIsValidWithAnUntrustedCertificate) {
  const TProgramRun sig = Tool(QStringLiteral("pdfsig"), {Sample("signed")}, FDir->path());
  // The checks go by the tool's text and not by its exit code.
  EXPECT_TRUE(sig.output.contains(QStringLiteral("Signature is Valid."))) << sig.output.toStdString();
  // Self-signed: valid, but not trusted.
  EXPECT_TRUE(sig.output.contains(QStringLiteral("Certificate Validation: Certificate issuer")))
      << sig.output.toStdString();
  EXPECT_FALSE(sig.output.contains(QStringLiteral("Certificate is Trusted")));
  EXPECT_TRUE(sig.output.contains(QStringLiteral("adbe.pkcs7.detached")));
  EXPECT_TRUE(sig.output.contains(QStringLiteral("Total document signed")));
  for (const char* folder : {"on", "off"}) {
    const QByteArray pdf = Bytes(Sample("signed", folder));
    // The four numbers are two ranges, each a start and a length, and the first starts at 0. The
    // gap between them holds the signature, which cannot cover itself.
    const QRegularExpressionMatch range =
        QRegularExpression(QStringLiteral("/ByteRange \\[0 (\\d+) (\\d+) (\\d+)\\]")).match(QString::fromLatin1(pdf));
    ASSERT_TRUE(range.hasMatch()) << folder;
    const qint64 first = range.captured(1).toLongLong(), second = range.captured(2).toLongLong();
    // With a first range of 1000 bytes, for example, the gap runs from 1000 to 4001 and the second
    // range starts at 4002.
    EXPECT_EQ(second, first + 3002) << "3,000 digits and the angle brackets";
    // The second range must reach the last byte, or the end of the file would be left unsigned.
    EXPECT_EQ(second + range.captured(3).toLongLong(), pdf.size());
    // The brackets belong to the gap, so they are its first and last byte. A shift by one in
    // either range would show here.
    EXPECT_EQ(pdf.at(first), '<');
    EXPECT_EQ(pdf.at(second - 1), '>');
  }
}

TEST_F(PdfSamplesTest, WrongPfxPasswordGivesAnErrorAndNoFile) {
  // A folder of its own keeps this run away from the samples the other tests read.
  const QString folder = FDir->filePath(QStringLiteral("wrong"));
  const TProgramRun run = RunProgramIn(QStringLiteral(VLX_PDF_SAMPLES),
                                       {folder, PfxArgument(), QStringLiteral("--pfx-password=not-the-password")},
                                       FDir->path(), QProcessEnvironment::systemEnvironment(), 120);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.output.contains(QStringLiteral("signed: The certificate file"))) << run.output.toStdString();
  // The message may name the certificate file but must not repeat the password.
  EXPECT_FALSE(run.output.contains(QStringLiteral("not-the-password")));
  // The failed sample must leave no partial file, while the samples before it in the table are
  // there as usual.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/signed.pdf")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/forms.pdf")));
}

TEST_F(PdfSamplesTest, FormsScriptsPageActionsAndMetadataAsReadersSeeThem) {
  const TProgramRun json = Tool(QStringLiteral("qpdf"), {QStringLiteral("--json"), Sample("forms")}, FDir->path());
  ASSERT_EQ(json.exitCode, 0) << json.output.toStdString();
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"/AcroForm\"")));
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"hasacroform\": true")));
  // One field per page, the named one and the two without a name.
  EXPECT_EQ(json.output.count(QStringLiteral("\"fieldtype\": \"/Sig\"")), 3) << json.output.toStdString();
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"fullname\": \"Approval\"")));
  EXPECT_TRUE(json.output.contains(QStringLiteral("\"fullname\": \"Signature1\"")));
  // The dictionaries are counted in the file without compression. Their object numbers are used
  // below on the compressed sample, so both files must number their objects alike.
  const QByteArray pdf = Bytes(Sample("forms", "off"));
  EXPECT_EQ(pdf.count("/F 4\r\n"), 3) << "empty preferences";
  EXPECT_EQ(pdf.count("/Ff 0 "), 3);
  // Scripts set before BeginDoc are lost; those set after it are written.
  const QRegularExpressionMatch aa =
      QRegularExpression(QStringLiteral("/AA (\\d+) 0 R")).match(QString::fromLatin1(pdf));
  ASSERT_TRUE(aa.hasMatch());
  const TProgramRun scripts =
      Tool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + aa.captured(1), Sample("forms")}, FDir->path());
  // DP is the script after printing, WC the one before closing and WP the one before printing. The
  // last was set too early and must be missing.
  EXPECT_TRUE(scripts.output.contains(QStringLiteral("/DP"))) << scripts.output.toStdString();
  EXPECT_TRUE(scripts.output.contains(QStringLiteral("/WC")));
  EXPECT_FALSE(scripts.output.contains(QStringLiteral("/WP")));
  EXPECT_TRUE(scripts.output.contains(QStringLiteral("/JS (app.alert\\('Printed'\\);)")))
      << scripts.output.toStdString();
  // Page 1 opens on itself; page 2's target is a later page: no /O; page 3 closes with an address.
  EXPECT_EQ(pdf.count("/AA << /O <</S /GoTo /D ["), 1);
  EXPECT_EQ(pdf.count("/AA <<  >>"), 1);
  EXPECT_EQ(pdf.count("/AA << /C <</S /URI /URI <"), 1);
  // The custom metadata: escaped, UTF-8, /Length in bytes, well-formed.
  const QRegularExpressionMatch metadata =
      QRegularExpression(QStringLiteral("/Metadata (\\d+) 0 R")).match(QString::fromLatin1(pdf));
  ASSERT_TRUE(metadata.hasMatch());
  // The raw form shows the bytes as stored. The search for readable text therefore also shows that
  // the metadata is not compressed, even in the compressed sample.
  const TProgramRun xmp = Tool(
      QStringLiteral("qpdf"),
      {QStringLiteral("--show-object=") + metadata.captured(1), QStringLiteral("--raw-stream-data"), Sample("forms")},
      FDir->path());
  // The markup characters must come back as entities, while the dash and the umlaut stay as they
  // are in UTF-8.
  EXPECT_TRUE(
      xmp.output.contains(QStringLiteral("<dc:source>Forms &lt;sample&gt; &amp; &quot;extras&quot; – ü</dc:source>")))
      << xmp.output.toStdString();
  const QString file = FDir->filePath(QStringLiteral("forms.xmp"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(xmp.output.toUtf8());
  out.close();
  // A well-formed result also depends on the stream's length: if it were too short, the closing
  // tags would be cut off.
  EXPECT_EQ(Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, FDir->path()).exitCode, 0);
}

TEST_F(PdfSamplesTest, FaxSamplesRenderAsTheirSourcePicture) {
  // The program saved this picture from the same function that supplies the two samples.
  const QImage source(FDir->filePath(QStringLiteral("on/ccitt-source.png")));
  ASSERT_FALSE(source.isNull());
  for (const char* name : {"ccitt3", "ccitt4"}) {
    const TProgramRun list = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Sample(name)}, FDir->path());
    // Width, height, colour, components, bits and coding as pdfimages lists them. This rules out a
    // correct rendering from a picture stored in another format.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("400\\s+240\\s+gray\\s+1\\s+1\\s+ccitt")).match(list.output).hasMatch())
        << list.output.toStdString();
    const QImage rendered = RenderedPicture(Sample(name), FDir->filePath(QLatin1String(name)), source.size());
    ASSERT_FALSE(rendered.isNull()) << name;
    // The first number counts wrong pixels, the second those that are neither black nor white, so
    // the match has to be exact.
    EXPECT_EQ(Differences(rendered, source), std::make_pair(0, 0)) << name;
  }
}

// Drives the engine directly, without the sample program, to reach widths and run lengths that the
// fax samples do not have.
TEST_F(PdfSamplesTest, RandomBitmapsRoundTripThroughPopplerInBothCodings) {
  using namespace vlx::pdf;
  TpwCustomDocumentEngine::SetScreenPPIForTests(96);
  // A constant seed gives the same pictures each time, so a failing round can be repeated.
  std::mt19937 random(20261216);
  struct TCase {
    int Width, Height, MaxRun;
  } cases[] = {{1, 1, 1}, {7, 3, 2}, {33, 17, 4}, {200, 40, 40}, {2700, 6, 2700}, {640, 30, 900}};
  int round = 0;
  for (const TCase& c : cases)
    for (const TpwOutputImageFormat format : {TpwOutputImageFormat::ifCCITT3, TpwOutputImageFormat::ifCCITT4}) {
      QImage image(c.Width, c.Height, QImage::Format_RGB32);
      for (int y = 0; y < c.Height; ++y) {
        // Rows of random runs; every other row a copy of the one above, which the
        // two-dimensional coding codes by reference.
        if (y > 0 && random() % 3 == 0) {
          // About one row in three comes here. The first row never does, since it has no row above
          // to copy.
          for (int x = 0; x < c.Width; ++x) image.setPixel(x, y, image.pixel(x, y - 1));
          continue;
        }
        // A row may start with either colour. Fax rows begin with a white run, so a black start
        // needs one of length 0.
        bool black = random() % 2;
        for (int x = 0; x < c.Width;) {
          // Lengths go from 1 to MaxRun. The minimum of 1 keeps the loop moving, and the inner
          // loop stops at the row's end.
          const int run = int(random() % unsigned(c.MaxRun)) + 1;
          for (int k = 0; k < run && x < c.Width; ++k, ++x) image.setPixel(x, y, black ? 0xFF000000 : 0xFFFFFFFF);
          black = !black;
        }
      }
      // Every round has its own name, which serves for the PDF and, as prefix, for the rendered
      // picture.
      const QString name = FDir->filePath(QStringLiteral("random%1").arg(++round));
      TpwPDFEngine engine;
      engine.Preferences().SetShowSetupDialog(false);
      engine.SetMeasurementUnit(TpwUnitType::muPixels);
      engine.SetReferencePoint(TpwReferencePoint::rpPage);
      engine.Page().SetPaperSize(TpwPaperSize::Custom);
      // The picture starts at 96, so 104 pixels remain to its right and below. RenderedPicture
      // needs the page to hold the offset and the whole picture.
      engine.Page().SetWidth(c.Width + 200);
      engine.Page().SetHeight(c.Height + 200);
      engine.SetFileName(name);
      engine.BeginDoc();
      // The picture settings are made after BeginDoc and before the picture they apply to.
      engine.ImageSettings().SetOutputImageFormat(format);
      engine.ImageSettings().Stretch = true;
      // The rectangle equals the picture's size, so each pixel covers one pixel at 96 dpi, as
      // RenderedPicture requires.
      engine.DrawImage(MakePwRect(96, 96, 96 + c.Width, 96 + c.Height), TpwGraphic{image, {}, {}});
      engine.EndDoc();
      // EndDoc has finished the file by now, so poppler can read it while the engine still exists.
      const QImage rendered = RenderedPicture(name + QStringLiteral(".pdf"), name, image.size());
      ASSERT_FALSE(rendered.isNull()) << round;
      EXPECT_EQ(Differences(rendered, image), std::make_pair(0, 0))
          << "case " << round << ": " << c.Width << "x" << c.Height;
    }
  // The resolution is shared by all engines in this process, so the value set at the start is
  // taken back.
  TpwCustomDocumentEngine::SetScreenPPIForTests(0);
}

}  // namespace
