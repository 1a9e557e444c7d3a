// The extended engine's extras on documents written into memory with a fixed clock: the CCITT
// fax codings, attachments, form fields, document scripts, page actions, custom metadata, and
// signing with a certificate the test makes (the signature checked with the crypto library).
#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <sys/resource.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <csignal>

#include "pdf/pwpdfccitt.h"
#include "pdf/pwpdfengine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"
#include "tests/pdf/fixed_clock_test.h"
#include "tests/pdf/test_signer.h"

using namespace vlx::pdf;
using vlx::pdf::pdftest::ObjectText;

namespace {

// Output into memory that the signing pass can read back; pixels at 96 dpi from the page's top
// left; protected members reachable.
class TEngine : public TpwPDFEngine {
 public:
  // Buffer is opened and the engine configured here, so a test need only set what it is about
  // before calling Write. The engine holds the stream by address, which is why Buffer is a member
  // and not a local.
  TEngine() {
    Buffer.open(QIODevice::ReadWrite);
    SetUserStream(&Buffer);
    TpwPreferences& p = Preferences();
    p.SetOutputToUserStream(true);
    p.SetShowSetupDialog(false);
    p.SetProcessAfterEachPage(true);
    SetMeasurementUnit(TpwUnitType::muPixels);
    SetReferencePoint(TpwReferencePoint::rpPage);
    SetFileName(QStringLiteral("memory"));
    // With compression off, the tests can search the file for the plain text of pages, fonts and
    // appearances. A test that turns it on can no longer match content streams as text.
    Compression.Enabled = false;
  }
  QByteArray Bytes() const { return Buffer.data(); }
  using TpwCustomPDFEngine::FontTable;

 private:
  QBuffer Buffer;
};

class PdfExtrasTest : public vlx::pdf::pdftest::TPdfFixedClockTest {
 protected:
  // Only joins the name to the temporary folder and does not look whether the file exists, so it
  // also serves for files that a test expects to be absent.
  QString Path(const QString& aName) const { return FDir.filePath(aName); }
  // Returns the full path for handing to the engine. The bytes reach the disk when the local QFile
  // is destroyed on return. The file's folder must exist already, so a test with a subfolder
  // creates that first.
  QString WriteFile(const QString& aName, const QByteArray& aBytes) const {
    QFile file(Path(aName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    return file.fileName();
  }
  // A PFX of a new RSA certificate, made once per size.
  QString Pfx(int aBits = 2048) {
    // The key size is part of the file name, so a 2048-bit and a 4096-bit signer can stand side by
    // side. The file lives in FDir and is thus reused within one test, not across tests.
    const QString path = Path(QStringLiteral("signer%1.pfx").arg(aBits));
    if (!QFile::exists(path)) EXPECT_TRUE(vlx::testing::MakeSelfSignedPfx(path, QStringLiteral("pfx-pw"), aBits));
    return path;
  }
  // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
  // which is deleted with its contents afterwards. Checks that a file does not exist rely on this.
  QTemporaryDir FDir;
};

// Gives the number of the object that holds the first occurrence of aText. It steps back to the
// nearest " 0 obj" line and reads the digits between the preceding line feed and that mark: for
// "\n12 0 obj\r\n<</EmbeddedFiles " the result is 12. Text that is not found gives 0, which is no
// valid number for an object in use, so callers assert a result above 0 before calculating with
// it.
int ObjNoBefore(const QByteArray& aFile, const QByteArray& aText) {
  const qsizetype at = aFile.indexOf(aText);
  if (at < 0) return 0;
  const qsizetype head = aFile.lastIndexOf(" 0 obj\r\n", at);
  const qsizetype line = aFile.lastIndexOf('\n', head);
  return aFile.mid(line + 1, head - line - 1).toInt();
}

// Runs one whole document. Settings that BeginDoc reads, such as signing, encryption and the PDF
// version, have to be made by the caller beforehand; attachments, form fields, scripts and other
// extras belong in aDraw, because those given before BeginDoc are dropped. The bytes are taken
// after EndDoc, when the file is complete.
QByteArray Write(TEngine& aEngine, const std::function<void(TEngine&)>& aDraw = {}) {
  aEngine.BeginDoc();
  if (aDraw) aDraw(aEngine);
  aEngine.EndDoc();
  return aEngine.Bytes();
}

// Draws a picture from text: '#' is a black pixel, any other character a white one. The width
// comes from the first row, so the list must not be empty and no row may be shorter than the
// first.
QImage Bitmap(const QStringList& aRows) {
  QImage image(int(aRows.first().size()), int(aRows.size()), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, aRows[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return image;
}

// ---------------------------------------------------------------------------------------------
// CCITT

TEST(PdfCcittTest, CodeWordsOfRuns) {
  // Used twice: as the code of a white run of 40 and as the tail of 2600, which is 2560 + 40.
  const char* white40 = "00101001";
  struct {
    int Run;
    bool Black;
    // The code's bits written out as the characters 0 and 1, not packed into bytes.
    QByteArray Code;
  } cases[] = {
      {0, false, "00110101"},
      {8, false, "10011"},
      {40, false, white40},
      {0, true, "0000110111"},
      {63, true, "000001100111"},
      {64, false,
       "11011"
       "00110101"},
      {1728, true,
       "0000001100101"
       "0000110111"},
      // From 1792 on both colours share the extended makeup codes.
      {1792, true,
       "00000001000"
       "0000110111"},
      {2559, false,
       "000000011110"
       "00110100"},
      {2560, false,
       "000000011111"
       "00110101"},
      {2600, false, QByteArray("000000011111") + white40},
      {5200, true,
       "000000011111"
       "000000011111"
       "0000001111"
       "0000010111"},
  };
  // A run is coded as makeup codes for multiples of 64 followed by one terminating code for the
  // remainder, which is written even when it is 0: white 64 is the makeup 11011 plus 00110101 for
  // 0. Runs above 2560 repeat the largest makeup code, so 5200 is 2560 + 2560 + 64 + 16, four
  // codes in a row.
  for (const auto& c : cases) EXPECT_EQ(CcittRunCode(c.Run, c.Black), c.Code) << c.Run << (c.Black ? " black" : "");
}

// The expected bytes are worked out by hand, with bits packed from the high end of each byte. For
// "#..." the bits 00110101 010 1000 and one padding bit give 35 50. For three white rows, 111 and
// twice 000000000001 make 27 bits, and five padding bits complete E0 02 00 20.
TEST(PdfCcittTest, OneAndTwoDimensionalCodings) {
  // One white row of width 8: the white code for 8 and three padding bits.
  EXPECT_EQ(EncodeCcittT4(Bitmap({"........"})), QByteArray("\x98"));
  // 2,600 white pixels: 000000011111 00101001 and four padding bits.
  QImage white(2600, 1, QImage::Format_RGB32);
  // A QImage made from a size has undefined pixels, so it must be filled before it is coded.
  white.fill(Qt::white);
  EXPECT_EQ(EncodeCcittT4(white), QByteArray("\x01\xF2\x90", 3));
  // A row starting black starts with the white run of 0: 00110101 010 (black 1) 1000 (white 3).
  EXPECT_EQ(EncodeCcittT4(Bitmap({"#..."})), QByteArray("\x35\x50", 2));
  // Rows equal to the row above are one V0 each; then the end-of-block code.
  EXPECT_EQ(EncodeCcittT6(Bitmap({"........", "........", "........"})), QByteArray("\xE0\x02\x00\x20", 4));
  // The first pixel black under a white row: horizontal mode, white 0, black 2, then V0 for the
  // changing element at 4 and the row's end: 001 00110101 11 1 | 1 and the end-of-block code.
  EXPECT_EQ(EncodeCcittT6(Bitmap({"##..", "##.."})).left(2), QByteArray("\x26\xBF", 2));
  // A null image yields no bytes at all, not even the end-of-block code that a T.6 coding
  // otherwise ends with.
  EXPECT_TRUE(EncodeCcittT4(QImage()).isEmpty());
  EXPECT_TRUE(EncodeCcittT6(QImage()).isEmpty());
}

TEST(PdfCcittTest, BlackIsToldFromWhiteByLuminance) {
  // A palette with white at index 0 is not inverted.
  QImage palette(4, 1, QImage::Format_Indexed8);
  // White sits at index 0 here, so code that took the palette index for the colour would return 1
  // 1 1 0 or otherwise depend on the table's order. The colour behind the index has to decide.
  palette.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  palette.fill(0);
  palette.setPixel(3, 0, 1);
  // The result has one entry per pixel, 1 for black and 0 for white. Only the last pixel was set
  // to index 1, the black entry.
  EXPECT_EQ(MonochromeRows(palette), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  // This format has an alpha channel, which the third pixel needs: its colour is black, but with
  // alpha 0 it has to come out as white.
  QImage shades(4, 1, QImage::Format_ARGB32);
  shades.setPixel(0, 0, qRgb(200, 200, 200));  // light: white
  shades.setPixel(1, 0, qRgb(60, 60, 60));     // dark: black
  shades.setPixel(2, 0, qRgba(0, 0, 0, 0));    // transparent: over white
  shades.setPixel(3, 0, qRgb(0, 0, 255));      // pure blue is dark
  EXPECT_EQ(MonochromeRows(shades), (std::vector<std::uint8_t>{0, 1, 0, 1}));
}

// Draws the same picture once per fax format and compares the complete image object, from its
// dictionary to the end of its stream.
TEST_F(PdfExtrasTest, FaxImagesAreOneBitGreyWithTheirDecodeParameters) {
  const QImage picture = Bitmap({"#.#.#.#.", "........", "########"});
  for (const auto format : {TpwOutputImageFormat::ifCCITT3, TpwOutputImageFormat::ifCCITT4}) {
    TEngine engine;
    const QByteArray file = Write(engine, [&](TEngine& e) {
      e.ImageSettings().SetOutputImageFormat(format);
      e.ImageSettings().Stretch = true;
      // The rectangle is 8 by 3 pixels, the picture's own size, so /Width 8 and /Height 3 and the
      // coded rows can be compared exactly.
      e.DrawImage(MakePwRect(96, 96, 104, 99), TpwGraphic{picture, {}, {}});
    });
    const bool t4 = format == TpwOutputImageFormat::ifCCITT3;
    // The test codes the picture itself and expects just these bytes in the stream, with /Length
    // equal to their number. In the dictionary /K 0 stands for one-dimensional coding and /K -1
    // for T.6.
    const QByteArray data = t4 ? EncodeCcittT4(picture) : EncodeCcittT6(picture);
    EXPECT_TRUE(
        file.contains("/Width 8/Height 3/BitsPerComponent 1/Filter[/CCITTFaxDecode]/ColorSpace/DeviceGray "
                      "/DecodeParms [<</K " +
                      QByteArray(t4 ? "0" : "-1") + " /Columns 8 /Rows 3 >>]/Length " +
                      QByteArray::number(data.size()) + ">>\r\nstream\r\n" + data + "\r\nendstream"))
        << t4;
  }
}

// ---------------------------------------------------------------------------------------------
// Attachments

TEST_F(PdfExtrasTest, AttachmentsAreEmbeddedFilesInTheNameTree) {
  const QString a = WriteFile(QStringLiteral("a.txt"), "alpha (1)\n");
  // The explicit length of 8 is needed because the data begins with a zero byte, at which a plain
  // C string would end.
  WriteFile(QStringLiteral("b.bin"), QByteArray("\x00\x01\x02\x03zzzz", 8));
  TEngine engine;
  // Compression is on so that the plain bytes found in the streams below prove that attachments
  // bypass it.
  engine.Compression.Enabled = true;
  engine.AttachFile(a, QStringLiteral("a.txt"));  // before BeginDoc: not written
  const QByteArray file = Write(engine, [&](TEngine& e) {
    e.AttachFile(a, QStringLiteral("a.txt"), QStringLiteral("About (a)"));
    e.AttachFile(FDir.path(), QStringLiteral("b.bin"));
  });
  // Numbers: names dictionary, names array, then per file its specification and the file.
  const int names = ObjNoBefore(file, "<</EmbeddedFiles ");
  // All object numbers below are counted from this one: +1 is the names array, +2 and +3 are the
  // specification and file of a.txt, +4 and +5 those of b.bin. A result of 0 would make every
  // later comparison meaningless, so the test stops here.
  ASSERT_GT(names, 0);
  EXPECT_TRUE(ObjectText(file, 1).contains("/Type/Catalog/Pages 2 0 R /Names " + QByteArray::number(names) + " 0 R"));
  // The tree's keys are generated from a running number and not taken from the file names. With
  // two attachments the number has one digit; with ten it is padded.
  EXPECT_EQ(ObjectText(file, names + 1), QByteArray::number(names + 1) + " 0 obj\r\n<</Names[(Untitled Object1) " +
                                             QByteArray::number(names + 2) + " 0 R (Untitled Object2) " +
                                             QByteArray::number(names + 4) + " 0 R]>>\r\n");
  // Both /F and /UF of the embedded file point to the same stream object. Parentheses in the
  // description are escaped because it is written as a literal string.
  EXPECT_EQ(ObjectText(file, names + 2),
            QByteArray::number(names + 2) + " 0 obj\r\n<<\r\n/F(a.txt)/Type/Filespec/EF<</F " +
                QByteArray::number(names + 3) + " 0 R/UF " + QByteArray::number(names + 3) +
                " 0 R>>\r\n/AFRelationship/Alternative/UF(a.txt) /Desc(About \\(a\\))\r\n>>\r\n");
  EXPECT_FALSE(ObjectText(file, names + 4).contains("/Desc")) << "two-argument overload";
  // Stored as they are although compression is on; /Length and /Size give the file's size.
  EXPECT_TRUE(ObjectText(file, names + 5)
                  .contains("/Type /EmbeddedFile/Length 8/Params <</ModDate (D:20260301" +
                            QByteArray() /* local hour varies */));
  EXPECT_TRUE(
      ObjectText(file, names + 5).contains("/Size 8>>\r\n>>\r\nstream\r\n" + QByteArray("\x00\x01\x02\x03zzzz", 8)));
  // Written in the order file, specification, ..., names array, names dictionary; then the catalog.
  EXPECT_LT(file.indexOf("alpha (1)"), file.indexOf("/F(a.txt)"));
  // Numbers and positions in the file differ: the names dictionary has the lowest number of the
  // group but is written after the objects it leads to.
  EXPECT_LT(file.indexOf("/UF(b.bin)"), file.indexOf("<</Names["));
  EXPECT_LT(file.indexOf("<</EmbeddedFiles"), file.indexOf("/Type/Catalog"));
  EXPECT_TRUE(engine.Warnings().isEmpty());
}

// Ten files are the smallest number at which the generated keys need two digits, so this covers
// padding together with attachments that drop out.
TEST_F(PdfExtrasTest, MissingAttachmentsAreLeftOutAndReportedAndKeysSortAsNames) {
  for (int i = 1; i <= 10; ++i) WriteFile(QStringLiteral("f%1.txt").arg(i), "x");
  TEngine engine;
  const QByteArray file = Write(engine, [&](TEngine& e) {
    // The missing file comes first, so the keys show that it uses up no number: f1.txt still
    // becomes Untitled Object01.
    e.AttachFile(FDir.path(), QStringLiteral("gone.txt"));
    for (int i = 1; i <= 10; ++i) e.AttachFile(FDir.path(), QStringLiteral("f%1.txt").arg(i));
    e.AttachFile(QString(), QStringLiteral("f1.txt"));  // an empty argument: not recorded
  });
  // Two of the twelve calls attach nothing, but only the missing file is reported; the call with
  // an empty folder is ignored silently.
  ASSERT_EQ(engine.Warnings().size(), 1);
  EXPECT_EQ(engine.Warnings().first(), QStringLiteral("The attached file \"%1\" was not found and is left out")
                                           .arg(QDir(FDir.path()).filePath(QStringLiteral("gone.txt"))));
  EXPECT_FALSE(file.contains("gone.txt"));
  EXPECT_FALSE(file.contains(" 0 R/UF 0 0 R")) << "no specification refers to object 0";
  QStringList keys;
  for (const auto& m :
       QRegularExpression(QStringLiteral("\\((Untitled Object\\d+)\\)")).globalMatch(QString::fromLatin1(file)))
    keys << m.captured(1);
  ASSERT_EQ(keys.size(), 10);
  EXPECT_EQ(keys.first(), QStringLiteral("Untitled Object01"));
  EXPECT_EQ(keys.last(), QStringLiteral("Untitled Object10"));
  QStringList sorted = keys;
  sorted.sort();
  // A name tree must have its keys in string order, because readers search it that way. Without
  // the padding "Untitled Object10" would sort before "Untitled Object2".
  EXPECT_EQ(keys, sorted);

  // Nothing found: no name tree at all, and the next document starts without warnings.
  TEngine none;
  EXPECT_FALSE(
      Write(none, [&](TEngine& e) { e.AttachFile(FDir.path(), QStringLiteral("gone.txt")); }).contains("/Names"));
  EXPECT_EQ(none.Warnings().size(), 1);
  // Warnings stay readable after EndDoc and are cleared by the next BeginDoc, so they have to be
  // read before the engine starts another document.
  none.BeginDoc();
  EXPECT_TRUE(none.Warnings().isEmpty());
  none.EndDoc();
}

TEST_F(PdfExtrasTest, AttachingByPathTakesTheFolderWithPathFunctions) {
  // The name also occurs in the folder's name: only the last part is the file.
  QDir().mkpath(Path(QStringLiteral("a.txt-files")));
  const QString file = WriteFile(QStringLiteral("a.txt-files/a.txt"), "inside");
  // Cutting the file name out by its first occurrence would hit "a.txt-files" and give a wrong
  // folder. The next line shows that the name is compared without regard to case.
  EXPECT_EQ(TpwExPDFEngine::AttachmentFolder(file, QStringLiteral("a.txt")), Path(QStringLiteral("a.txt-files")));
  EXPECT_EQ(TpwExPDFEngine::AttachmentFolder(file, QStringLiteral("A.TXT")), Path(QStringLiteral("a.txt-files")));
  // A folder is taken as it is.
  EXPECT_EQ(TpwExPDFEngine::AttachmentFolder(FDir.path(), QStringLiteral("a.txt")), FDir.path());
  // A bare file name has no folder part, and the result is the current folder instead of an empty
  // string, which AttachFile would ignore.
  EXPECT_EQ(TpwExPDFEngine::AttachmentFolder(QStringLiteral("a.txt"), QStringLiteral("a.txt")), QStringLiteral("."));
  TEngine engine;
  const QByteArray pdf = Write(engine, [&](TEngine& e) { e.AttachFile(file, QStringLiteral("a.txt")); });
  EXPECT_TRUE(pdf.contains("stream\r\ninside\r\nendstream"));
  EXPECT_TRUE(engine.Warnings().isEmpty());
}

TEST_F(PdfExtrasTest, EncryptedAttachmentStringsAreHexadecimal) {
  WriteFile(QStringLiteral("a.txt"), "secret text");
  TEngine engine;
  engine.Encryption.SetEnabled(true);
  engine.Encryption.SetUserPassword(QStringLiteral("u"));
  const QByteArray file = Write(engine, [&](TEngine& e) { e.AttachFile(FDir.path(), QStringLiteral("a.txt")); });
  // The tree's keys are strings of the document and so are encrypted too. Encrypted strings are
  // written as hexadecimal digits in angle brackets, hence the "<" after /Names[ below.
  EXPECT_FALSE(file.contains("Untitled"));
  EXPECT_FALSE(file.contains("secret text"));
  EXPECT_TRUE(file.contains("<</Names[<"));
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("/F<[0-9A-F]+>/Type/Filespec")).match(QString::fromLatin1(file)).hasMatch());
}

TEST_F(PdfExtrasTest, ZugferdInvoiceIsNamedInThePdfA3Metadata) {
  WriteFile(QStringLiteral("ZUGFeRD-invoice.xml"), "<invoice/>");
  for (const auto version : {TpwPDFVersion::PDFA_VER3B, TpwPDFVersion::PDFA_VER2B}) {
    TEngine engine;
    engine.PDFVersion = version;
    const QByteArray file =
        Write(engine, [&](TEngine& e) { e.AttachFile(FDir.path(), QStringLiteral("ZUGFeRD-invoice.xml")); });
    // One comparison covers both rounds: the invoice's element must be present for PDF/A-3B and
    // absent for PDF/A-2B, although the attachment is the same.
    EXPECT_EQ(file.contains("<zf:DocumentFileName>ZUGFeRD-invoice.xml</zf:DocumentFileName>"),
              version == TpwPDFVersion::PDFA_VER3B);
  }
}

// ---------------------------------------------------------------------------------------------
// Form fields, scripts, page actions, custom metadata

std::unique_ptr<TpwPDFFormSignatureField> Field(const QString& aName, const TpwRect& aRect) {
  // The field is returned as a unique_ptr because AddFormItem takes ownership, including of fields
  // that it then leaves out.
  auto field = std::make_unique<TpwPDFFormSignatureField>();
  field->SetFieldName(aName);
  field->SetRect(aRect);
  return field;
}

TEST(PdfFormFieldTest, PreferencesGiveFieldAndWidgetFlags) {
  struct {
    TpwAcroFieldPreferences Preferences;
    // Ff holds the field's flags and F those of its widget. The print bit, 4, is set in every
    // case, even with afpNoPrint. afpReadOnly acts on both: 1 in Ff, and 64 in F, which with the
    // print bit makes 68.
    unsigned Ff, F;
  } cases[] = {
      {0, 0, 4},
      {afpReadOnly, 1, 68},
      {afpRequired | afpNoExport, 6, 4},
      {afpInvisible | afpHidden | afpPrint, 0, 7},
      {afpNoPrint | afpReadOnlyAnnots, 0, 4},
      {afpNoZoom | afpNoRotate | afpNoView | afpLocked | afpToggleNoView, 0, 4 + 8 + 16 + 32 + 128 + 256},
  };
  for (const auto& c : cases) {
    TpwPDFFormField field;
    field.FPreferences = c.Preferences;
    EXPECT_EQ(field.FieldFlags(), c.Ff) << c.Preferences;
    EXPECT_EQ(field.WidgetFlags(), c.F) << c.Preferences;
  }
}

TEST_F(PdfExtrasTest, FormFieldsAndTheInteractiveFormDictionary) {
  TEngine engine;
  engine.AddFormItem(Field(QStringLiteral("early"), MakePwRect(10, 10, 50, 30)));  // no document: freed
  const QByteArray file = Write(engine, [&](TEngine& e) {
    e.AddFormItem(Field(QStringLiteral("First (1)"), MakePwRect(96, 96, 296, 146)));
    // An empty name is replaced by a generated one, checked below as Signature1.
    e.AddFormItem(Field(QString(), MakePwRect(96, 200, 296, 250)));
    e.AddFormItem(Field(QStringLiteral("outside"), MakePwRect(-20, 96, 100, 120)));  // left of the band
    auto plain = std::make_unique<TpwPDFFormField>();
    plain->SetFieldName(QStringLiteral("plain"));
    e.AddFormItem(std::move(plain));  // no field type
  });
  // The exact list shows that the field outside the page is dropped without a warning, while the
  // one without a type is reported.
  ASSERT_EQ(engine.Warnings(),
            QStringList{QStringLiteral("The form field \"plain\" has no field type and is left out")});
  EXPECT_FALSE(file.contains("early"));
  EXPECT_FALSE(file.contains("outside"));
  // Two fields: numbers taken when added (6, its font 7, then 8), before the page's own (9).
  EXPECT_TRUE(file.contains("/Annots [6 0 R 8 0 R]"));
  // Pixels at 96 dpi become points by a factor of 0.75, and y is turned to count from the page's
  // bottom: x 96 to 296 gives 72 to 222, and y 96 gives 841.8888 - 72 = 769.8888, y 146 gives
  // 841.8888 - 109.5 = 732.3888.
  EXPECT_EQ(ObjectText(file, 6), QByteArray("6 0 obj\r\n<<\r\n/Type /Annot /Subtype /Widget /Rect [ 72.0000 769.8888 "
                                            "222.0000 732.3888 ] /P 9 0 R/FT /Sig /Ff 0 /MK <<>> /T (First \\(1\\)) "
                                            "/F 4\r\n>>\r\n"));
  EXPECT_TRUE(ObjectText(file, 8).contains("/T (Signature1) /F 4"));
  // One font for both, named once.
  const int acroForm = ObjNoBefore(file, "/Fields [");
  EXPECT_TRUE(ObjectText(file, 1).contains(" /AcroForm " + QByteArray::number(acroForm) + " 0 R"));
  const QByteArray form = ObjectText(file, acroForm);
  // The default appearance string is written as hexadecimal digits of its text. The font name in
  // it, /F0, must be the one that the /DR resources list, or the field would refer to an unknown
  // font.
  EXPECT_TRUE(form.contains("/Fields [6 0 R 8 0 R ]/NeedAppearances false/DA <" +
                            QByteArray("/F0 12 Tf 0 g").toHex().toUpper() + ">/DR << /Font << /F0 7 0 R>> >>"))
      << form.constData();
  EXPECT_EQ(engine.FontTable().size(), std::size_t(0)) << "freed with the document";
  EXPECT_TRUE(file.contains("7 0 obj\r\n<<\r\n/Type /Font/Subtype /TrueType/Name /F0"));
}

// With subset embedding a field's font is composite: its whole program goes in.
TEST_F(PdfExtrasTest, AFieldsCompositeFontIsEmbeddedWhole) {
  TEngine engine;
  engine.PDFPreferences().EmbedTrueTypeFonts = TpwTTFontEmbedding::etfSubset;
  const QByteArray file =
      Write(engine, [&](TEngine& e) { e.AddFormItem(Field(QStringLiteral("sign"), MakePwRect(96, 96, 296, 146))); });
  EXPECT_TRUE(file.contains("/Subtype/Type0/Name/F0/BaseFont/LiberationSans/Encoding/Identity-H"))
      << file.left(3000).data();
  const QRegularExpression program(QStringLiteral("/Length1 (\\d+)"));
  const QRegularExpressionMatch m = program.match(QString::fromLatin1(file));
  ASSERT_TRUE(m.hasMatch());
  // /Length1 is the uncompressed size of the font program. A subset of a few glyphs would be far
  // below this bound, so the value tells a whole face from a subset without depending on the exact
  // font version.
  EXPECT_GT(m.captured(1).toInt(), 100000) << "the whole face";
}

TEST_F(PdfExtrasTest, DocumentScriptsAreThoseSetAfterBeginDoc) {
  TEngine engine;
  // Set before BeginDoc, so it must leave no trace: neither an /AA entry nor the script's text.
  engine.DocEventJSAction().BeforePrint = QStringLiteral("early();");
  const QByteArray none = Write(engine);
  EXPECT_FALSE(none.contains("/AA"));
  EXPECT_FALSE(none.contains("early"));
  TEngine later;
  const QByteArray file = Write(later, [](TEngine& e) {
    e.DocEventJSAction().BeforePrint = QStringLiteral("a(1);");
    // The umlauts do not fit a plain literal string, so this script is written as UTF-16 in
    // hexadecimal, starting with the mark FEFF. The ASCII script above stays a literal with its
    // parentheses escaped.
    e.DocEventJSAction().BeforeClose = QStringLiteral("bye(\"Grüße\");");
  });
  const int scripts = ObjNoBefore(file, "/WP << /S /JavaScript");
  ASSERT_GT(scripts, 0);
  EXPECT_TRUE(ObjectText(file, 1).contains(" /AA " + QByteArray::number(scripts) + " 0 R"));
  const QByteArray text = ObjectText(file, scripts);
  EXPECT_TRUE(text.contains("/WP << /S /JavaScript/JS (a\\(1\\);) >>\r\n/WC << /S /JavaScript/JS <FEFF"));
  // Events without a script get no entry.
  EXPECT_FALSE(text.contains("/DP"));
}

TEST_F(PdfExtrasTest, PageActionsGoToThisOrEarlierPagesOnly) {
  // Builds an action for page aPage that jumps to page aTarget, either when the page opens or,
  // with aClose, when it closes. The other of the two actions stays empty.
  auto action = [](int aPage, int aTarget, bool aClose = false) {
    auto a = std::make_unique<TpwPageEventAction>();
    a->PageNo = aPage;
    auto go = std::make_unique<TpwAnnotGoToAction>();
    go->SetPage(aTarget);
    go->Options = TpwGoToOptions::goFit;
    (aClose ? a->CloseAction : a->OpenAction) = std::move(go);
    return a;
  };
  TEngine engine;
  const QByteArray file = Write(engine, [&](TEngine& e) {
    // A second action for the same page replaces the first one as a whole and is not merged with
    // it: page 1 ends up with the close action alone and without /O.
    e.AddPageEventAction(action(1, 2));        // replaced below
    e.AddPageEventAction(action(1, 1, true));  // page 1 closes on itself
    e.AddPageEventAction(action(2, 3));        // a later page: no /O
    e.AddPageEventAction(action(9, 1));        // a page that never comes
    auto uri = std::make_unique<TpwPageEventAction>();
    uri->PageNo = 3;
    uri->OpenAction = std::make_unique<TpwAnnotGoToAction>();  // page 0 does not exist
    uri->CloseAction = std::make_unique<TpwAnnotLinkAction>(QStringLiteral("https://example.org/ä"));
    e.AddPageEventAction(std::move(uri));
    // The actions are all added while page 1 is current, and these two calls bring the document to
    // three pages. Page 9 is never reached, so its action is not written.
    e.NewPage();
    e.NewPage();
  });
  // The page objects are 6, 9 and 12. The target is given as the object number of its page, which
  // explains why it must exist by the time the actions are written.
  EXPECT_TRUE(ObjectText(file, 6).contains("/AA << /C <</S /GoTo /D [6 0 R /Fit  ]>> >>"));
  EXPECT_FALSE(ObjectText(file, 6).contains("/O <<"));
  // Page 3 does come later, but it has no object yet when page 2's actions are written. The
  // dictionary is still written, only empty.
  EXPECT_TRUE(ObjectText(file, 9).contains("/AA <<  >>"));
  // The address is first percent-encoded as UTF-8, so ä becomes %C3%A4, and the resulting ASCII
  // text is then written in hexadecimal. The open action to page 0 has been dropped.
  EXPECT_TRUE(ObjectText(file, 12).contains("/AA << /C <</S /URI /URI <" +
                                            QByteArray("https://example.org/%C3%A4").toHex().toUpper() + ">>> >>"));
  EXPECT_EQ(file.count("/AA <<"), 3);
}

TEST_F(PdfExtrasTest, CustomMetadataIsEscapedUtf8WithItsByteLength) {
  auto info = [](TpwCustomDocInfoSchema aSchema, const QString& aName, const QString& aValue) {
    auto i = std::make_unique<TpwPDFCustomDocInfo>();
    i->Schema = aSchema;
    i->Name = aName;
    i->Value = aValue;
    return i;
  };
  TEngine engine;
  const QByteArray file = Write(engine, [&](TEngine& e) {
    e.AddCustomDocInfo(
        info(TpwCustomDocInfoSchema::schDublinCore, QStringLiteral("source"), QStringLiteral("a < b & \"c\" – ü\x01")));
    e.AddCustomDocInfo(info(TpwCustomDocInfoSchema::schPagedText, QStringLiteral("NPages"), QStringLiteral("1")));
    // A blank and ">" cannot be part of an XML element name, so this entry is left out with the
    // one warning expected below instead of damaging the packet.
    e.AddCustomDocInfo(info(TpwCustomDocInfoSchema::schBasic, QStringLiteral("bad name>"), QStringLiteral("x")));
  });
  EXPECT_EQ(engine.Warnings().size(), 1);
  const int metadata = ObjNoBefore(file, "/Type /Metadata\r\n/Subtype /XML");
  ASSERT_GT(metadata, 0);
  EXPECT_TRUE(ObjectText(file, 1).contains(" /Metadata " + QByteArray::number(metadata) + " 0 R"));
  const QByteArray object = ObjectText(file, metadata);
  // The 8 skips "stream\r\n" itself, so the packet starts at its first byte.
  const qsizetype start = object.indexOf("stream\r\n") + 8;
  const QByteArray packet = object.mid(start, object.lastIndexOf("\r\nendstream") - start);
  // The length must count bytes: in UTF-8 the dash takes three and ü two, so a count of characters
  // would be 3 too small and a reader would look for the stream's end too early.
  EXPECT_TRUE(object.contains("/Length " + QByteArray::number(packet.size()) + "\r\n"));
  // The control character at the value's end is gone from the output, since XML 1.0 does not allow
  // it even in escaped form.
  EXPECT_TRUE(packet.contains("<dc:source>a &lt; b &amp; &quot;c&quot; – ü</dc:source>"));
  EXPECT_TRUE(packet.contains("xmlns:xmpTPg='http://ns.adobe.com/xap/1.0/t/pg/'>\r\n<xmpTPg:NPages>1</xmpTPg:NPages>"));
  EXPECT_FALSE(packet.contains("bad name"));
  // Reads the packet to its end with a real parser, which catches faults in nesting, escaping or
  // namespace declarations that the text searches above would miss.
  QXmlStreamReader xml(packet);
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

TEST_F(PdfExtrasTest, PdfAWithCustomMetadataHasOneMergedStream) {
  TEngine engine;
  engine.PDFVersion = TpwPDFVersion::PDFA_VER1B;
  const QByteArray file = Write(engine, [&](TEngine& e) {
    auto i = std::make_unique<TpwPDFCustomDocInfo>();
    // No schema is set here; the default puts the entry into the pdf namespace, as the search for
    // pdf:Trapped below shows.
    i->Name = QStringLiteral("Trapped");
    i->Value = QStringLiteral("False");
    e.AddCustomDocInfo(std::move(i));
  });
  EXPECT_EQ(ObjectText(file, 1).count("/Metadata"), 1);
  // The two spellings of the type are added up, so a second stream is noticed whichever way it is
  // written.
  EXPECT_EQ(file.count("/Type/Metadata") + file.count("/Type /Metadata"), 1);
  const qsizetype at = file.indexOf("<pdf:Trapped>False</pdf:Trapped>");
  ASSERT_GT(at, 0);
  EXPECT_LT(file.indexOf("<pdfaid:part>1</pdfaid:part>"), at);
}

TEST_F(PdfExtrasTest, DocumentWithoutExtrasIsThePlainWritersFile) {
  TEngine extended;
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  // The reference is the base class without the extras. Its output settings follow those of
  // TEngine, because a difference that shows in the file would fail the byte comparison for an
  // unrelated reason. The fixed clock keeps the dates in both files equal.
  TpwCustomPDFEngine plain;
  plain.SetUserStream(&buffer);
  plain.Preferences().SetOutputToUserStream(true);
  plain.Preferences().SetShowSetupDialog(false);
  plain.SetMeasurementUnit(TpwUnitType::muPixels);
  plain.SetFileName(QStringLiteral("memory"));
  plain.Compression.Enabled = false;
  plain.BeginDoc();
  plain.EndDoc();
  // Extras given before BeginDoc are dropped.
  extended.DocEventJSAction().AfterSave = QStringLiteral("x();");
  extended.AddFormItem(Field(QStringLiteral("f"), MakePwRect(96, 96, 196, 146)));
  EXPECT_EQ(Write(extended), buffer.data());
}

// ---------------------------------------------------------------------------------------------
// Signing

struct TSignedParts {
  // Two pairs of offset and length: the part of the file before /Contents' value and the part
  // after it.
  qint64 Range[4] = {0, 0, 0, 0};
  QByteArray Contents;  // the hexadecimal digits
  QByteArray Dictionary;
};

// Reads the signature's parts from the finished file through its /ByteRange. An unsigned file
// gives zeros and empty arrays, for which SignatureVerifies returns false.
TSignedParts SignedParts(const QByteArray& aFile) {
  TSignedParts parts;
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/ByteRange \\[(\\d+) (\\d+) (\\d+) (\\d+)\\]"))
                                        .match(QString::fromLatin1(aFile));
  if (!m.hasMatch()) return parts;
  for (int i = 0; i < 4; ++i) parts.Range[i] = m.captured(i + 1).toLongLong();
  // The first range starts at 0, so its length is also the position of the opening "<". One is
  // added to step over it, and 2 is taken off for both brackets: a gap of 3002 bytes holds 3000
  // digits.
  parts.Contents = aFile.mid(parts.Range[1] + 1, parts.Range[2] - parts.Range[1] - 2);
  // Searches back from the contents to the nearest "<<", which opens the dictionary, and then
  // forward for the ">>" that closes it; the 2 includes that ">>" in the result.
  const qsizetype open = aFile.lastIndexOf("<<", parts.Range[1]);
  parts.Dictionary = aFile.mid(open, aFile.indexOf(">>\r\nendobj", parts.Range[2]) + 2 - open);
  return parts;
}

// Whether the contents are a detached CMS signature of the byte ranges.
bool SignatureVerifies(const QByteArray& aFile, const TSignedParts& aParts) {
  const QByteArray der = QByteArray::fromHex(aParts.Contents);
  const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
  // The digits are padded with zeros to the reserved size. The decoder takes the length from the
  // DER structure itself and leaves the padding unread.
  CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
  if (!cms) return false;
  // What was signed is the file without the /Contents value, brackets included, so both ranges are
  // joined before checking.
  const QByteArray data = aFile.mid(aParts.Range[0], aParts.Range[1]) + aFile.mid(aParts.Range[2], aParts.Range[3]);
  BIO* in = BIO_new_mem_buf(data.constData(), int(data.size()));
  // The certificate is self-signed, so its chain is not checked; the signature and the digest of
  // the data still are. CMS_BINARY prevents any conversion of line ends, which would change the
  // digest.
  const int ok = CMS_verify(cms, nullptr, nullptr, in, nullptr, CMS_BINARY | CMS_DETACHED | CMS_NO_SIGNER_CERT_VERIFY);
  BIO_free(in);
  CMS_ContentInfo_free(cms);
  // A failed check leaves entries in the thread's error queue, where they could be taken for
  // errors of a later call.
  ERR_clear_error();
  return ok == 1;
}

// Has to be called before BeginDoc, which already opens the certificate. The bounds are 200 by 60
// pixels, which the appearance shows as 150 by 45 points.
void Sign(TpwPDFEngine& aEngine, const QString& aPfx, const QString& aPassword = QStringLiteral("pfx-pw")) {
  TpwDigitalSignature& s = aEngine.DigitalSignature;
  s.Enabled = true;
  s.FieldProperties.FieldBounds = {96, 96, 296, 156};
  s.SignatureProperties.CertFileName = aPfx;
  s.SignatureProperties.CertPassword = aPassword;
}

TEST_F(PdfExtrasTest, SignedDocumentHasAByteRangeAroundAVerifyingSignature) {
  TEngine engine;
  Sign(engine, Pfx());
  engine.DigitalSignature.SignatureProperties.Author = QStringLiteral("A (x)");
  engine.DigitalSignature.SignatureProperties.Reason = QStringLiteral("R");
  engine.DigitalSignature.SignatureProperties.DateTime = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
  const QByteArray file = Write(engine, [](TEngine& e) { e.TextOut(96, 300, QStringLiteral("signed text")); });
  const TSignedParts parts = SignedParts(file);
  EXPECT_EQ(parts.Range[0], 0);
  EXPECT_EQ(parts.Range[2], parts.Range[1] + 3002);
  // The two ranges must reach the file's last byte, so that nothing outside the contents is left
  // unsigned.
  EXPECT_EQ(parts.Range[2] + parts.Range[3], file.size());
  EXPECT_EQ(parts.Contents.size(), 3000);
  EXPECT_TRUE(parts.Contents.endsWith("000")) << "padded with zero digits";
  EXPECT_TRUE(SignatureVerifies(file, parts));
  EXPECT_TRUE(
      parts.Dictionary.startsWith("<</Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                                  "/Name (A \\(x\\)) /Reason (R) /M (D:20260203040506) /Contents<"))
      << parts.Dictionary.left(200).constData();
  // The dictionary keeps the placeholder's size: 3,501 characters between "<<" and ">>".
  EXPECT_EQ(parts.Dictionary.size(), 3501 + 4);
  EXPECT_EQ(engine.DigitalSignature.SignatureProperties.CertPassword, QStringLiteral("pfx-pw")) << "the caller's own";
  // At page 1's start: the dictionary 9, its appearance 10, the appearance's font 11, the widget
  // 12, listed in the page and the form; the form says signatures exist.
  EXPECT_TRUE(file.contains("/AP <</N 10 0 R >>  /FT /Sig /P 6 0 R /V 9 0 R /T (Signature) /Ff 0 /F 4"));
  EXPECT_TRUE(file.contains("/Annots [12 0 R]"));
  // SigFlags 3 is 1, signatures exist, plus 2, changes may only be appended, since rewriting the
  // file would break the signature.
  EXPECT_TRUE(file.contains("/Fields [12 0 R ]/NeedAppearances false /DR 5 0 R/SigFlags 3"));
  // The appearance: balanced states, numbers formatted, the text header, the box as w x h.
  const QByteArray appearance = ObjectText(file, 10);
  EXPECT_TRUE(appearance.contains("/BBox [0 0 150.0000 45.0000]")) << appearance.constData();
  EXPECT_TRUE(appearance.contains("stream\r\nq 1.0000 1.0000 1.0000 rg 0 0 150.0000 45.0000 re f 0 0 0 RG\r\nBT /F"));
  EXPECT_TRUE(appearance.contains("(Digitally signed by: A \\(x\\)) Tj\r\nT*\r\n(Reason: R) Tj\r\n"));
  EXPECT_TRUE(appearance.contains("(Date: D:2026/02/03 T:04:05:06) Tj\r\nET Q\r\nendstream"));
  // Each saved graphics state must be restored, or the appearance would be invalid as a form.
  EXPECT_EQ(appearance.count("q "), appearance.count(" Q"));
}

TEST_F(PdfExtrasTest, EncryptedSignedDocumentKeepsItsContentsInTheClear) {
  TEngine engine;
  Sign(engine, Pfx());
  engine.DigitalSignature.SignatureProperties.Reason = QStringLiteral("Reason text");
  engine.Encryption.SetEnabled(true);
  engine.Encryption.SetLevel(TpwPDFEncryptionLevel::elAES_128Bit);
  engine.Encryption.SetUserPassword(QStringLiteral("u"));
  const QByteArray file = Write(engine);
  const TSignedParts parts = SignedParts(file);
  EXPECT_FALSE(file.contains("Reason text"));
  EXPECT_TRUE(parts.Dictionary.contains(" /Reason <")) << "encrypted for its object, in hexadecimal";
  // The contents decode as they stand in the file, without decryption, and the signature covers
  // the encrypted bytes. Encryption therefore has to be done before the ranges are signed.
  EXPECT_TRUE(SignatureVerifies(file, parts));
}

TEST_F(PdfExtrasTest, SignatureWithoutTextsWritesTypeFiltersDateContentsAndRange) {
  TEngine engine;
  Sign(engine, Pfx());
  engine.DigitalSignature.FieldProperties.Visible = false;
  engine.DigitalSignature.FieldProperties.FieldBounds = {};
  // A time of exactly midnight counts as not given, while the date is kept.
  engine.DigitalSignature.SignatureProperties.DateTime = QDateTime(QDate(2026, 2, 3), QTime(0, 0));
  const QByteArray file = Write(engine);
  const TSignedParts parts = SignedParts(file);
  // Midnight takes the time of signing (10:20:30 UTC on the fixed clock, in local time).
  const QByteArray time = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30), QTimeZone::utc())
                              .toLocalTime()
                              .toString(QStringLiteral("HHmmss"))
                              .toLatin1();
  EXPECT_TRUE(
      parts.Dictionary.startsWith("<</Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /M "
                                  "(D:20260203" +
                                  time + ") /Contents<"))
      << parts.Dictionary.left(150).constData();
  EXPECT_TRUE(SignatureVerifies(file, parts));
  EXPECT_FALSE(file.contains("/AP <<")) << "invisible";
  // An invisible signature still has a widget, of no size: y 0 at the top of the page is 841.8888
  // in points from the bottom.
  EXPECT_TRUE(file.contains("/Rect [ 0.0000 841.8888 0.0000 841.8888 ]"));
}

TEST_F(PdfExtrasTest, LongAppearanceLinesAreFilledWordByWord) {
  TEngine engine;
  Sign(engine, Pfx());
  engine.DigitalSignature.FieldProperties.FieldBounds = {96, 96, 196, 196};  // 75 points wide
  engine.DigitalSignature.FieldProperties.FieldAppearenceOptions = sfaoShowReason;
  engine.DigitalSignature.SignatureProperties.Reason = QStringLiteral("alpha beta,gamma delta epsilon zeta eta theta");
  const QByteArray file = Write(engine);
  const QByteArray appearance = ObjectText(file, 10);
  QStringList lines;
  for (const auto& m :
       QRegularExpression(QStringLiteral("\\(([^)]*)\\) Tj")).globalMatch(QString::fromLatin1(appearance)))
    lines << m.captured(1);
  ASSERT_GE(lines.size(), 3) << appearance.constData();
  // No label without sfaoShowLabels; the words in order, split after blanks and commas.
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("alpha")));
  // Joining the lines and removing the blanks proves that no word is lost, repeated or moved,
  // without fixing where the lines break, which depends on the font's widths.
  EXPECT_EQ(lines.join(QString()).remove(u' '), QStringLiteral("alphabeta,gammadeltaepsilonzetaetatheta"));
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith(u' ') || line.endsWith(u' ')) << line.toStdString();
  // The line advance stands between lines and not after the last, so there is one fewer than there
  // are lines.
  EXPECT_EQ(appearance.count("T*"), lines.size() - 1);
}

TEST_F(PdfExtrasTest, LargerSignaturesGrowThePlaceholder) {
  TEngine engine;
  // The 4096-bit key makes both the signature and the certificate's key longer, so that the result
  // no longer fits into 3000 digits, or 1500 bytes.
  Sign(engine, Pfx(4096));
  const QByteArray file = Write(engine);
  const TSignedParts parts = SignedParts(file);
  EXPECT_GT(parts.Contents.size(), 3000);
  EXPECT_EQ(parts.Range[2], parts.Range[1] + parts.Contents.size() + 2);
  // The dictionary grows by just the additional digits; the room for the texts stays as it was.
  // With 4000 digits it would be 3501 + 1000 + 4 = 4505 bytes.
  EXPECT_EQ(parts.Dictionary.size(), 3501 + (parts.Contents.size() - 3000) + 4);
  EXPECT_TRUE(SignatureVerifies(file, parts));
}

TEST_F(PdfExtrasTest, SigningFailuresLeaveNoFile) {
  const QString pfx = Pfx();
  struct {
    // Also serves as the output's file name, so each case looks for a file of its own.
    const char* Name;
    std::function<void(TpwPDFEngine&)> Set;
    const char* Message;
  } cases[] = {
      {"wrong-password", [&](TpwPDFEngine& e) { Sign(e, pfx, QStringLiteral("nope")); },
       "could not be opened: it is missing, it is not a PFX file, the password is wrong"},
      {"missing-pfx", [&](TpwPDFEngine& e) { Sign(e, Path(QStringLiteral("none.pfx"))); }, "could not be opened"},
      {"texts-too-long",
       [&](TpwPDFEngine& e) {
         Sign(e, pfx);
         e.DigitalSignature.SignatureProperties.Reason = QString(400, u'r');
       },
       "too long for the signature dictionary by"},
      {"sub-filter",
       [&](TpwPDFEngine& e) {
         Sign(e, pfx);
         e.DigitalSignature.SignatureProperties.SubFilter = QStringLiteral("adbe.pkcs7.sha1");
       },
       "sub-filter \"adbe.pkcs7.sha1\" is not supported"},
  };
  for (const auto& c : cases) {
    // The plain engine writes to disk here, unlike TEngine, because the test has to see whether a
    // file is left behind.
    TpwPDFEngine engine;
    engine.Preferences().SetShowSetupDialog(false);
    engine.SetFileName(Path(QLatin1String(c.Name)));
    c.Set(engine);
    try {
      engine.BeginDoc();
      // Reached only if BeginDoc returns normally; each of these settings has to be refused before
      // any page is drawn.
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EPDFSignatureError& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << c.Name << ": " << e.what();
      // The password tried in the first case must not show up in an error text, which may end up
      // in a log or on screen.
      EXPECT_FALSE(e.Message().contains(QStringLiteral("nope")));
    }
    EXPECT_FALSE(engine.IsDocumentStarted()) << c.Name;
    EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esError) << c.Name;
    EXPECT_FALSE(QFile::exists(Path(QLatin1String(c.Name) + QStringLiteral(".pdf")))) << c.Name;
  }
  // Signing reads the finished output back: a stream that cannot be read is refused at once.
  QBuffer writeOnly;
  writeOnly.open(QIODevice::WriteOnly);
  TpwPDFEngine stream;
  stream.Preferences().SetShowSetupDialog(false);
  stream.Preferences().SetOutputToUserStream(true);
  stream.SetUserStream(&writeOnly);
  Sign(stream, pfx);
  EXPECT_THROW(stream.BeginDoc(), EPDFSignatureError);
  EXPECT_FALSE(stream.IsDocumentStarted());
  // A signature page the document never reaches fails EndDoc and leaves no file.
  TpwPDFEngine engine;
  engine.Preferences().SetShowSetupDialog(false);
  engine.SetFileName(Path(QStringLiteral("short")));
  Sign(engine, pfx);
  // The document will have two pages. That the third is missing cannot be known before EndDoc, so
  // BeginDoc and NewPage succeed and the error comes at the end.
  engine.DigitalSignature.FieldProperties.PageNumber = 3;
  engine.BeginDoc();
  engine.NewPage();
  EXPECT_THROW(engine.EndDoc(), EPDFSignatureError);
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("short.pdf"))));
  EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esError);
  // The same engine signs page 2 of a file on disk.
  engine.DigitalSignature.FieldProperties.PageNumber = 2;
  engine.BeginDoc();
  engine.NewPage();
  engine.EndDoc();
  QFile file(Path(QStringLiteral("short.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(SignatureVerifies(bytes, SignedParts(bytes)));
}

TEST_F(PdfExtrasTest, FormFieldsAndSignatureShareOneInteractiveForm) {
  TEngine engine;
  Sign(engine, Pfx());
  engine.DigitalSignature.FieldProperties.FieldBounds = {10, 10, 10, 10};  // grows to 1 x 1
  const QByteArray file =
      Write(engine, [](TEngine& e) { e.AddFormItem(Field(QStringLiteral("f"), MakePwRect(96, 300, 196, 350))); });
  EXPECT_EQ(ObjectText(file, 1).count("/AcroForm"), 1);
  // Worked out: 10 x 0.75 = 7.5 and 11 x 0.75 = 8.25 across; 841.8888 - 7.5 = 834.3888 and
  // 841.8888 - 8.25 = 833.6388 from the bottom.
  EXPECT_TRUE(file.contains("/Rect [ 7.5000 834.3888 8.2500 833.6388 ]")) << "10,10 to 11,11 pixels";
  const QRegularExpressionMatch fields =
      QRegularExpression(QStringLiteral("/Fields \\[(\\d+) 0 R (\\d+) 0 R \\]")).match(QString::fromLatin1(file));
  ASSERT_TRUE(fields.hasMatch()) << "the field and the signature";
  EXPECT_TRUE(SignatureVerifies(file, SignedParts(file)));
}

TEST(PdfPkcs7Test, CertificateWithItsKeyAndHash) {
  QTemporaryDir dir;
  const QString pfx = dir.filePath(QStringLiteral("two.pfx"));
  ASSERT_TRUE(vlx::testing::MakeSelfSignedPfx(pfx, QStringLiteral("pw"), 1024, QStringLiteral("Key Holder"), true));
  TpwDigitalIntf intf;
  TpwPKCS7& pkcs7 = intf.PKCS7();
  std::unique_ptr<TpwCertStore> store = pkcs7.GetPFXCertStore(pfx, QStringLiteral("pw"));
  ASSERT_TRUE(store);
  intf.SetCertContext(pkcs7.GetCertWithPvtKey(*store));
  ASSERT_TRUE(intf.CertContext());
  EXPECT_EQ(pkcs7.GetCertificateName(*intf.CertContext()), QStringLiteral("Key Holder"));
  // The store is closed while the certificate is still in use: SignMessage below needs it and its
  // key, so the context must not depend on the store's lifetime.
  pkcs7.CloseCertificateStorage(std::move(store));
  // A wrong password and a missing file both give a null store and no exception, so callers have
  // to test the result.
  EXPECT_FALSE(pkcs7.GetPFXCertStore(pfx, QStringLiteral("wrong")));
  EXPECT_FALSE(pkcs7.GetPFXCertStore(dir.filePath(QStringLiteral("none.pfx")), QStringLiteral("pw")));
  // This is the SHA-256 of empty input: no data still gives a full digest of 32 bytes.
  EXPECT_EQ(pkcs7.ComputeHash(QByteArray()).toHex(),
            QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  const QByteArray signature = pkcs7.SignMessage(*intf.CertContext(), "data", true, QDateTime::currentDateTimeUtc());
  // The bare signature of a 1024-bit key has 128 bytes, so a result above 500 must carry more than
  // that.
  EXPECT_GT(signature.size(), 500) << "the certificates are included";
}

// ---------------------------------------------------------------------------------------------
// A page that cannot be written

TEST_F(PdfExtrasTest, WriteFailureAtAPageEndLeavesNoFile) {
  const QString name = Path(QStringLiteral("full"));
  TpwPDFEngine engine;
  engine.Preferences().SetShowSetupDialog(false);
  // Makes the page go out when NewPage ends it, which is where the write error is expected.
  engine.Preferences().SetProcessAfterEachPage(true);
  engine.SetMeasurementUnit(TpwUnitType::muPixels);
  engine.Compression.Enabled = false;
  engine.SetFileName(name);
  engine.BeginDoc();
  // The image is stored without compression, 800 x 800 x 3 = 1,920,000 bytes, well above the limit
  // set below. A compressed red square could fit and nothing would fail.
  engine.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifBMP);
  QImage big(800, 800, QImage::Format_RGB32);
  big.fill(Qt::red);
  engine.DrawImage(MakePwRect(0, 0, 800, 800), TpwGraphic{big, {}, {}});
  // The file may not grow beyond 64 KB: the page's 1.9 MB image cannot be written.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that the engine can handle.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered; the hard limit is kept, so the process may raise the value
  // again afterwards.
  limited.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &limited);
  EXPECT_THROW(engine.NewPage(), EFileCreateError);
  // The limit and the signal handler apply to the whole process and are restored at once, before
  // the second document and any later test write their files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esError);
  // The part already written is removed too, so a truncated file cannot be mistaken for a finished
  // one.
  EXPECT_FALSE(QFile::exists(name + QStringLiteral(".pdf")));
  // The engine writes the next document.
  engine.BeginDoc();
  engine.EndDoc();
  EXPECT_TRUE(QFile::exists(name + QStringLiteral(".pdf")));
}

}  // namespace
