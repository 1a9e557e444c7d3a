// The PDF file writer: file structure, outlines, link annotations, preferences, PDF/A metadata and
// the security handler, on documents written into memory with a fixed clock.
#include <gtest/gtest.h>

#include <zlib.h>
#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>

#include "pdf/pwpdfencrypt.h"
#include "pdf/pwpdfengine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"
#include "tests/document/golden/golden.h"
#include "tests/pdf/fixed_clock_test.h"

using namespace vlx::pdf;
using vlx::pdf::pdftest::ObjectText;

namespace {

// An engine for tests: output into memory, pixels at 96 dpi from the page's top left, and the
// protected writer operations reachable.
template <class TBase>
class TMemoryEngine : public TBase {
 public:
  // Everything is set before a test calls BeginDoc. The buffer is opened first, because the engine
  // writes to it but is not asked to open it.
  TMemoryEngine() {
    Buffer.open(QIODevice::WriteOnly);
    this->SetUserStream(&Buffer);
    TpwPreferences& p = this->Preferences();
    p.SetOutputToUserStream(true);
    p.SetShowSetupDialog(false);
    p.SetProcessAfterEachPage(true);
    p.SetCalculateVariables(false);
    this->SetMeasurementUnit(TpwUnitType::muPixels);
    this->SetReferencePoint(TpwReferencePoint::rpPage);
    this->SetFileName(QStringLiteral("memory"));
  }
  QByteArray Bytes() const { return Buffer.data(); }
  // Runs at the start of each page's output, if set, and lets a test add content from within the
  // page.
  std::function<void(TMemoryEngine&)> OnPageStart;
  using TBase::AppendContent;
  using TBase::PushClipState;
  using TBase::RegisterResource;

 protected:
  void StartPageOutput() override {
    TBase::StartPageOutput();
    // Comes after the base has opened the page, so what the hook appends follows the page's own
    // opening.
    if (OnPageStart) OnPageStart(*this);
  }

 private:
  QBuffer Buffer;
};
using TEngine = TMemoryEngine<TpwPDFEngine>;

// The clock stands still because files carry their creation date and are compared byte for byte.
class PdfWriterTest : public vlx::pdf::pdftest::TPdfFixedClockTest {};

// Every object's body whose text matches aPattern.
QList<QByteArray> ObjectsMatching(const QByteArray& aFile, const QByteArray& aPattern) {
  QList<QByteArray> found;
  // Tries object numbers 1 to 199, and a number without an object gives an empty text. The result
  // is in number order, which need not be the order in the file.
  for (int n = 1; n < 200; ++n) {
    const QByteArray text = ObjectText(aFile, n);
    if (!text.isEmpty() && text.contains(aPattern)) found << text;
  }
  return found;
}

QByteArray Inflate(const QByteArray& aData) {
  // Room for one megabyte of output. Data that is larger or damaged fails to unpack and gives an
  // empty array.
  QByteArray out(1 << 20, Qt::Uninitialized);
  uLongf size = uLongf(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(aData.constData()),
                 uLong(aData.size())) != Z_OK)
    return {};
  out.resize(qsizetype(size));
  return out;
}

// The stream data of an object.
QByteArray StreamOf(const QByteArray& aObject) {
  // The 8 is the length of the word "stream" with its line break. The end is searched from the
  // back, so data that happens to contain the end mark is not cut short.
  const qsizetype start = aObject.indexOf("stream\r\n") + 8;
  const qsizetype end = aObject.lastIndexOf("\r\nendstream");
  return aObject.mid(start, end - start);
}

// The drawing runs between BeginDoc and EndDoc, and the bytes are taken after EndDoc, when the
// cross-reference table and trailer are written.
QByteArray WriteDocument(TEngine& aEngine, const std::function<void(TEngine&)>& aDraw = {}) {
  aEngine.BeginDoc();
  if (aDraw) aDraw(aEngine);
  aEngine.EndDoc();
  return aEngine.Bytes();
}

TEST_F(PdfWriterTest, EmptyDocumentIsTheFixedFile) {
  TEngine engine;
  // Without compression the page content can be compared as plain text, and the golden file does
  // not depend on zlib's output.
  engine.Compression.Enabled = false;
  const QByteArray file = WriteDocument(engine);
  // The second line is a comment with bytes above 127, which tells other programs that the file is
  // binary.
  EXPECT_TRUE(file.startsWith(QByteArray("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n")));
  // The number after startxref has to be the offset of the cross-reference table, where a reader
  // begins.
  EXPECT_TRUE(file.endsWith("startxref\r\n" + QByteArray::number(file.indexOf("xref\r\n0 9\r\n")) + "\r\n%%EOF"));
  EXPECT_TRUE(file.contains("/Size 9\r\n>>"));
  // Nine 20-byte lines, each offset at its object's first byte.
  const qsizetype xref = file.indexOf("xref\r\n0 9\r\n") + 11;
  // Entry 0 stands for no object: it heads the list of free entries and has generation 65535.
  EXPECT_EQ(file.mid(xref, 20), QByteArray("0000000000 65535 f\r\n"));
  for (int n = 1; n <= 8; ++n) {
    // The first ten digits are the object's offset. Line n belongs to object n, counted after the
    // line for entry 0.
    const QByteArray line = file.mid(xref + 20 * n, 20);
    ASSERT_TRUE(line.endsWith(" 00000 n\r\n")) << line.constData();
    EXPECT_TRUE(file.mid(line.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
  }
  // Nine lines of 20 bytes make 180, so the trailer follows the table directly.
  EXPECT_EQ(file.mid(xref + 180, 7), QByteArray("trailer"));
  // Uncompressed, the content is the scaling line, the closed page state, and its raw length.
  EXPECT_TRUE(ObjectText(file, 7).contains("<<\r\n/Length 8 0 R\r\n>>\r\nstream\r\nq 1.0000 0 0 1.0000 0 0 cm\r\n"));
  EXPECT_FALSE(file.contains("/Filter"));
  // The checks above explain the structure; this one fixes each byte of the file.
  EXPECT_TRUE(vlx::testing::MatchesGolden(QStringLiteral(VLX_PDF_WRITER_DIR "/empty.pdf"), file));
}

TEST_F(PdfWriterTest, DocumentWithoutExtrasIsThePlainWritersFile) {
  TEngine extended;
  // The base writer gets the same calls under the same fixed clock, so any difference comes from
  // what the extended engine adds.
  TMemoryEngine<TpwCustomPDFEngine> plain;
  plain.BeginDoc();
  plain.AddTOCItem(QStringLiteral("A"), -1, 1, 10);
  plain.EndDoc();
  const QByteArray ex = WriteDocument(extended, [](TEngine& e) { e.AddTOCItem(QStringLiteral("A"), -1, 1, 10); });
  EXPECT_EQ(ex, plain.Bytes());
}

TEST_F(PdfWriterTest, CreationDateCarriesTheOffsetOfThatMoment) {
  // The sign stands for hours and minutes together: an offset of -12600 seconds must read -03'30',
  // not -04'30'.
  struct {
    QDateTime When;
    const char* Text;
  } cases[] = {
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()), "D:20260102030405+00'00'"},
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(-(3 * 3600 + 1800))), "D:20260102030405-03'30'"},
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(5 * 3600 + 1800)), "D:20260102030405+05'30'"},
      // Daylight saving counts: Berlin is two hours ahead in July, one in January.
      {QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin")), "D:20260701120000+02'00'"},
      {QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone("Europe/Berlin")), "D:20260101120000+01'00'"},
  };
  for (const auto& c : cases) EXPECT_EQ(TpwCustomPDFEngine::FormatCreationTime(c.When), QByteArray(c.Text));
  // The XMP dates' form.
  const QDate day(2026, 1, 2);
  // The separator is a parameter, and false leaves out the one at the end that the PDF form has
  // after the minutes.
  EXPECT_EQ(TpwCustomPDFEngine::FormatUtcOffset(QDateTime(day, QTime(0, 0), QTimeZone(-5 * 3600)), ':', false),
            QByteArray("-05:00"));
  EXPECT_EQ(TpwCustomPDFEngine::FormatUtcOffset(QDateTime(day, QTime(0, 0), QTimeZone(5 * 3600 + 1800)), ':', false),
            QByteArray("+05:30"));
}

TEST_F(PdfWriterTest, InformationDictionaryAndCompression) {
  TEngine engine;
  // An author of spaces alone counts as empty and is left out.
  engine.DocInfo().SetAuthor(QStringLiteral("   "));
  // The title keeps its outer spaces. It is written as UTF-16 in hexadecimal after the mark FEFF,
  // so each space shows as 0020.
  engine.DocInfo().SetTitle(QStringLiteral(" T "));
  const QByteArray file = WriteDocument(engine);
  const QByteArray info = ObjectText(file, 3);
  EXPECT_FALSE(info.contains("/Author"));
  EXPECT_TRUE(info.contains("/Title <FEFF002000540020>"));
  EXPECT_TRUE(info.contains("/Producer <FEFF00560065006C006C0061007200690078"));
  const QByteArray content = ObjectText(file, 7);
  EXPECT_TRUE(content.contains("/Filter /FlateDecode"));
  // The scaling line, the page's white background and the closed page state.
  EXPECT_EQ(Inflate(StreamOf(content)),
            QByteArray("q 1.0000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n1.0000 1.0000 1.0000 rg n 0.0000 0.0000 595.2744 "
                       "841.8888 re f \r\n\r\nQ \r\nQ\r\n"));
  // The length object holds the stream's size.
  EXPECT_EQ(ObjectText(file, 8), "8 0 obj\r\n" + QByteArray::number(StreamOf(content).size()) + "\r\n");

  // The fastest level stores: the deflated stream is larger than its input.
  const QByteArray text(200, 'x');
  EXPECT_GT(TpwCustomPDFEngine::CompressStream(text, TpwCompressionLevel::clFastest, true).size(), text.size());
  // Two hundred equal bytes shrink to less than 40.
  EXPECT_LT(TpwCustomPDFEngine::CompressStream(text, TpwCompressionLevel::clMaxCompress, true).size(), 40);
  EXPECT_EQ(Inflate(TpwCustomPDFEngine::CompressStream(text, TpwCompressionLevel::clNormal, true)), text);
  // With compression off the data comes back as it was.
  EXPECT_EQ(TpwCustomPDFEngine::CompressStream(text, TpwCompressionLevel::clNormal, false), text);
}

TEST_F(PdfWriterTest, EveryGraphicsStateOfAPageIsClosed) {
  TEngine engine;
  engine.Compression.Enabled = false;
  engine.OnPageStart = [](TEngine& e) {
    // Appending a "q" alone does not make the engine close it. PushClipState after it records that
    // one more state is open.
    e.AppendContent(" q 0 0 10 10 re W* n ");
    e.PushClipState();
    e.AppendContent(" q 0 0 5 5 re W* n ");
    e.PushClipState();
  };
  const QByteArray file = WriteDocument(engine);
  const QByteArray content = StreamOf(ObjectText(file, 7));
  // Every "q" has its "Q": the page's end item or the page end closes the two clips.
  const QString text = QString::fromLatin1(content);
  // Counts the operators only: a letter or slash before, or a letter after, makes the "q" part of
  // a name or word.
  const QRegularExpression q(QStringLiteral("(?<![A-Za-z/])q(?![A-Za-z])")),
      Q(QStringLiteral("(?<![A-Za-z/])Q(?![A-Za-z])"));
  // The scaling line and the page background open one state each, and the hook adds two.
  EXPECT_EQ(text.count(q), 4) << content.constData();
  EXPECT_EQ(text.count(Q), 4) << content.constData();
  // The state opened first, by the scaling line, is closed last.
  EXPECT_TRUE(content.endsWith("\r\nQ\r\n")) << content.constData();
}

TEST_F(PdfWriterTest, ViewerPreferencesAndTransitions) {
  TpwViewerPreferences defaults;
  // The dictionary of viewer preferences is written even when it is empty.
  EXPECT_EQ(defaults.GetViewerPreferences(),
            QByteArray("/PageMode/UseNone/PageLayout/OneColumn/ViewerPreferences << >>"));
  TpwViewerPreferences full;
  full.PageMode = TpwPageMode::pmFullScreen;
  full.NonFullScreenPageMode = TpwNonFullScreenPageMode::nfspmUseOutlines;
  full.PageLayout = TpwPageLayout::plTwoColumnRight;
  full.CenterWindow = full.HideToolBar = true;
  EXPECT_EQ(full.GetViewerPreferences(), QByteArray("/PageMode/FullScreen/PageLayout/TwoColumnRight/ViewerPreferences "
                                                    "<</CenterWindow true/HideToolbar true/NonFullScreenPageMode"
                                                    "/UseOutlines >>"));
  full.PageMode = TpwPageMode::pmUseThumbs;
  // The mode for leaving full screen has a meaning only in full-screen mode, so it disappears with
  // it even though the field is still set.
  EXPECT_FALSE(full.GetViewerPreferences().contains("NonFullScreen"));
  // The one duration is used twice: for how long the page is shown and for how long the effect
  // takes.
  EXPECT_EQ(TpwViewerPreferences::GetTransitionEffectAndDuration(5, TpwTransitionEffect::teDissolve),
            QByteArray("/Dur 5/Trans <</Type/Trans/D 5/S/Dissolve >>"));
  // Without an effect nothing is written, whatever the duration.
  EXPECT_EQ(TpwViewerPreferences::GetTransitionEffectAndDuration(1, TpwTransitionEffect::teNone), QByteArray());

  // No effect, no auto-advance: the page object has neither /Dur nor /Trans.
  TEngine plain;
  EXPECT_FALSE(WriteDocument(plain).contains("/Dur"));
  TEngine presentation;
  presentation.ViewerPreferences.PresentationMode = {3, TpwTransitionEffect::teWipeTopToBottom};
  // Di is the direction in degrees counted anticlockwise, so 270 moves from top to bottom.
  EXPECT_TRUE(ObjectText(WriteDocument(presentation), 6).contains("/Dur 3/Trans <</Type/Trans/D 3/S/Wipe/Di 270 >>"));

  TpwPDFPreferences preferences;
  // These are the values a caller gets without setting anything, so changing a default changes the
  // output of such callers.
  EXPECT_FALSE(preferences.ActiveHyperLinks);
  EXPECT_TRUE(preferences.ApplyEmfCharSpacing);
  EXPECT_EQ(preferences.EmbedTrueTypeFonts, TpwTTFontEmbedding::etfNone);
  EXPECT_EQ(TpwCompression{}.Level, TpwCompressionLevel::clMaxCompress);
}

TEST_F(PdfWriterTest, OutlineCountsAndLinks) {
  TEngine engine;
  engine.Compression.Enabled = false;
  // Before BeginDoc there is no page to point to, so the item is refused with -1.
  EXPECT_EQ(engine.AddTOCItem(QStringLiteral("early"), -1, 1, 0), -1);
  const QByteArray file = WriteDocument(engine, [](TEngine& e) {
    // Gives the document two pages: page 2 is then a valid target and page 3 is not.
    e.NewPage();
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("no page"), -1, 0, 0), -1);
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("beyond"), -1, 3, 0), -1);
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("A"), -1, 1, 96), 0);
    // Parent 1 does not exist yet, as only item 0 has been added. A refused item uses up no index,
    // so B becomes 1.
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("orphan"), 1, 1, 0), -1);
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("B"), -1, 2, 0), 1);
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("B1"), 1, 2, 48), 2);
    // This form takes an address instead of a page and a height, so the item opens a link.
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("B2"), 1, QStringLiteral("https://example.org/ä")), 3);
    EXPECT_EQ(e.AddTOCItem(QStringLiteral("B1a"), 2, 2, 0), 4);
    EXPECT_EQ(e.AddTOCItem(QString(), -1, 2, 0), 5);
  });
  const auto title = [&file](const QString& aTitle) {
    QByteArray hex = "FEFF";
    // Builds the title as the writer does, four capital hexadecimal digits for each UTF-16 unit.
    // The closing bracket in the pattern keeps "B" from matching "B1".
    for (QChar c : aTitle) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    const auto found = ObjectsMatching(file, "/Title <" + hex + ">");
    return found.value(0);
  };
  EXPECT_TRUE(ObjectText(file, 1).contains("/Outlines "));
  const QByteArray a = title(QStringLiteral("A")), b = title(QStringLiteral("B")), b1 = title(QStringLiteral("B1")),
                   b2 = title(QStringLiteral("B2"));
  EXPECT_TRUE(ObjectsMatching(file, "/Count 3\r\n").value(0).contains("/Last "));  // the root: A, B and ""
  // Counts B1 and B2. B1a is not included, because its parent B1 is closed.
  EXPECT_TRUE(b.contains("/Count 2"));
  // A negative count marks an item as closed; its size is the number of children hidden below it.
  EXPECT_TRUE(b1.contains("/Count -1"));
  EXPECT_FALSE(a.contains("/Count"));
  // 96 pixels are 72 points, and PDF measures from the bottom edge: 841.8888 - 72 = 769.8888.
  EXPECT_TRUE(a.contains("/Dest [6 0 R /XYZ 0.0000 769.8888 null]"));
  EXPECT_TRUE(b1.contains("/Next ") && b2.contains("/Prev "));
  // The address is first made UTF-8 and percent-encoded, then written as a hexadecimal string.
  EXPECT_TRUE(b2.contains("/A <</S /URI /URI<" + QByteArray("https://example.org/%C3%A4").toHex().toUpper() + "> >>"));
  EXPECT_FALSE(b2.contains("/Dest"));
  // An empty title is still an item, written as the mark FEFF alone.
  EXPECT_FALSE(title(QString()).isEmpty());
}

TEST_F(PdfWriterTest, UriAnnotationObjectIsTheFixedText) {
  TEngine engine;
  engine.Page().SetPaperSize(TpwPaperSize::Custom);
  engine.Page().SetHeight(1056);  // 792 points
  const QByteArray file = WriteDocument(engine, [](TEngine& e) {
    // The eight fillers take object numbers 6 to 13, which gives the link the number 14 that the
    // fixed text expects.
    for (int i = 0; i < 8; ++i) {
      auto dummy = std::make_unique<TpwPDFLinkAnnot>();
      dummy->Action = std::make_unique<TpwAnnotGoToAction>();  // page 0: written without /A
      e.AddAnnotItem(std::move(dummy));
    }
    auto link = std::make_unique<TpwPDFLinkAnnot>();
    // In points the rectangle is 72, 92, 144, 104. Measured from the bottom of a 792 point page,
    // the heights become 700 and 688.
    link->Rect = TpwRect{96, 92.0 / 0.75, 192, 104.0 / 0.75};
    link->HighlightMode = TpwAnnotHighlightMode::hmInvertBorder;
    link->Action = std::make_unique<TpwAnnotLinkAction>(QStringLiteral("x"));
    e.AddAnnotItem(std::move(link));
  });
  EXPECT_EQ(ObjectText(file, 14), QByteArray("14 0 obj\r\n<<\r\n/Type /Annot/Rect [72.0000 700.0000 144.0000 688.0000]"
                                             "/Subtype /Link/H /O/Border [0 0 0]/C [0.0000 0.0000 0.0000]"
                                             "/A << /Type /Action/S /URI /URI <78> >> /F 0\r\n>>\r\n"));
  // A filler's rectangle is all zero, which puts it at the top left corner of the page, at height
  // 792.
  EXPECT_EQ(ObjectText(file, 6),
            QByteArray("6 0 obj\r\n<<\r\n/Type /Annot/Rect [0.0000 792.0000 0.0000 792.0000]"
                       "/Subtype /Link/H /N/Border [0 0 0]/C [0.0000 0.0000 0.0000]/F 0\r\n>>\r\n"));
  // The page lists the annotations in the order they were added.
  EXPECT_TRUE(ObjectText(file, 15).contains("/Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R]"));
  // The annotations come after the pages and before the catalog.
  EXPECT_LT(file.indexOf("\n15 0 obj"), file.indexOf("\n6 0 obj"));
  EXPECT_LT(file.indexOf("\n14 0 obj"), file.indexOf("\n1 0 obj"));
}

TEST_F(PdfWriterTest, GoToDestinationsAndBandRule) {
  TEngine engine;
  const QByteArray file = WriteDocument(engine, [](TEngine& e) {
    // The links are added on page 2 and lead back to page 1, except the last, whose page 5 does
    // not exist.
    e.NewPage();
    struct {
      TpwGoToOptions Options;
      int Page;
    } cases[] = {{TpwGoToOptions::goDefault, 1},
                 {TpwGoToOptions::goFit, 1},
                 {TpwGoToOptions::goFitWidth, 1},
                 {TpwGoToOptions::goFitRect, 1},
                 {TpwGoToOptions::goDefault, 5}};
    for (const auto& c : cases) {
      auto link = std::make_unique<TpwPDFLinkAnnot>();
      link->Preferences = apPrint | apNoZoom;
      auto go = std::make_unique<TpwAnnotGoToAction>();
      go->SetPage(c.Page);
      go->Options = c.Options;
      // In points: left 72, right 144, top 841.8888 - 72 = 769.8888 and bottom 841.8888 - 144 =
      // 697.8888. Each kind of destination uses only the numbers it needs.
      go->Rect = TpwRect{96, 96, 192, 192};
      link->Action = std::move(go);
      e.AddAnnotItem(std::move(link));
    }
    // The page's right edge is inside; a hair to the left of it is not.
    auto edge = std::make_unique<TpwPDFLinkAnnot>();
    // Starts exactly on the right edge of the page, the last position that is still accepted.
    edge->Rect = TpwRect{e.Page().NativeWidth(), 10, e.Page().NativeWidth() + 20, 20};
    e.AddAnnotItem(std::move(edge));
    auto outside = std::make_unique<TpwPDFLinkAnnot>();
    outside->Rect = TpwRect{-0.01, 10, 20, 20};
    e.AddAnnotItem(std::move(outside));
  });
  const QList<QByteArray> annotations = ObjectsMatching(file, "/Type /Annot");
  // Five links and the one on the edge; the one that starts left of the page is left out.
  ASSERT_EQ(annotations.size(), 6);
  EXPECT_TRUE(annotations[0].contains("/D [6 0 R /XYZ 72.0000 769.8888 1 ]"));
  EXPECT_TRUE(annotations[1].contains("/D [6 0 R /Fit  ]"));
  EXPECT_TRUE(annotations[2].contains("/D [6 0 R /FitH 769.8888  ]"));
  EXPECT_TRUE(annotations[3].contains("/D [6 0 R /FitR 72.0000 697.8888 144.0000 769.8888  ]"));
  // The link to the page that does not exist stays as an annotation but gets no action.
  EXPECT_FALSE(annotations[4].contains("/A "));
  // Printing has the value 4 and no zoom the value 8, together 12.
  EXPECT_TRUE(annotations[0].contains("/F 12"));
  EXPECT_TRUE(annotations[5].contains("/F 0"));
}

TEST_F(PdfWriterTest, LinksAndOutlineLandWhereTheDrawingIsAtAnyInputResolution) {
  TEngine engine;
  // Two input pixels now make one screen pixel, and links and outline items have to follow the
  // same scale as the drawing.
  engine.SetInputXRes(192);
  engine.SetInputYRes(192);
  const QByteArray file = WriteDocument(engine, [](TEngine& e) {
    // One inch from the top left in input pixels.
    auto link = std::make_unique<TpwPDFLinkAnnot>();
    link->Rect = TpwRect{192, 192, 384, 384};
    auto go = std::make_unique<TpwAnnotGoToAction>();
    go->SetPage(1);
    go->Rect = TpwRect{192, 192, 192, 192};
    link->Action = std::move(go);
    e.AddAnnotItem(std::move(link));
    e.AddTOCItem(QStringLiteral("inch"), -1, 1, 192);
  });
  // 192 pixels at 192 to the inch are one inch, 72 points, and 384 are 144. The heights are again
  // taken from the page's 841.8888.
  EXPECT_TRUE(ObjectText(file, 6).contains("/Rect [72.0000 769.8888 144.0000 697.8888]"));
  // The link took object number 6, so the page it leads to is object 7 and its content object 8.
  EXPECT_TRUE(ObjectText(file, 6).contains("/D [7 0 R /XYZ 72.0000 769.8888 1 ]"));
  EXPECT_TRUE(ObjectsMatching(file, "/Title <FEFF0069006E00630068>").value(0).contains("/XYZ 0.0000 769.8888 null]"));
  // The content's opening transform takes input pixels to screen pixels.
  EXPECT_TRUE(Inflate(StreamOf(ObjectText(file, 8))).startsWith("q 0.5000 0 0 0.5000 0 0 cm\r\n"));
}

TEST_F(PdfWriterTest, UrisAreUtf8PercentEncodedAndPathsBecomeFileUris) {
  struct {
    const char* Given;
    const char* Written;
  } cases[] = {{"https://example.org/ü?q=a b", "https://example.org/%C3%BC?q=a%20b"},
               {"C:\\docs\\a b.pdf", "file:///C:/docs/a%20b.pdf"},
               {"/home/u/a.pdf", "file:///home/u/a.pdf"},
               {"mailto:a@b.c", "mailto:a@b.c"},
               {"  https://x/  ", "https://x/"}};
  // Characters with a meaning in an address, such as "?" and "=", stay as they are. Backslashes
  // turn into slashes, and outer spaces are removed.
  for (const auto& c : cases)
    EXPECT_EQ(TpwCustomPDFEngine::NormalizeUri(QString::fromUtf8(c.Given)), QByteArray(c.Written)) << c.Given;
}

TEST_F(PdfWriterTest, PdfAHasMetadataProfileAndColourSpace) {
  TEngine engine;
  engine.PDFVersion = TpwPDFVersion::PDFA_VER1B;
  // The ampersand and angle brackets have a meaning in XML, so the metadata must escape them.
  engine.DocInfo().SetAuthor(QStringLiteral("A & <B>"));
  engine.DocInfo().SetCreator(QStringLiteral("Crème"));
  const QByteArray file = WriteDocument(engine);
  EXPECT_TRUE(file.startsWith("%PDF-1.7\r\n"));
  const QByteArray catalog = ObjectText(file, 1);
  EXPECT_TRUE(
      catalog.contains("/Metadata 10 0 R/OutputIntents[<</OutputCondition()/DestOutputProfile 11 0 R/Type/"
                       "OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(Custom)/Info(sRGB IEC61966-2.1)/"
                       "RegistryName(http://www.color.org)>>]"));
  const QByteArray profile = ObjectText(file, 11);
  // The length has to match the bytes actually written, and N is the number of colour components.
  EXPECT_TRUE(profile.contains("/Length " + QByteArray::number(StreamOf(profile).size()) + "/N 3>>"));
  // An ICC profile carries this signature at byte 36, which shows that a real profile was written
  // and came through unchanged.
  EXPECT_EQ(StreamOf(profile).mid(36, 4), QByteArray("acsp"));
  EXPECT_TRUE(ObjectText(file, 5).contains("/ColorSpace <</CS0 12 0 R>>"));
  EXPECT_TRUE(ObjectText(file, 12).contains("[/ICCBased 11 0 R]"));
  // In this mode the dates are looked for in the metadata below, not in the information
  // dictionary.
  EXPECT_FALSE(ObjectText(file, 3).contains("/CreationDate"));
  const QByteArray xmp = StreamOf(ObjectText(file, 10));
  EXPECT_EQ(ObjectText(file, 9), "9 0 obj\r\n" + QByteArray::number(xmp.size()) + "\r\n");
  // Reading the metadata with an XML parser proves it well formed and gives the values back
  // without their escapes.
  QXmlStreamReader reader(xmp);
  QStringList values;
  while (!reader.atEnd())
    if (reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace()) values << reader.text().toString();
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_TRUE(values.contains(QStringLiteral("A & <B>")));
  EXPECT_TRUE(values.contains(QStringLiteral("Crème")));
  // The hour and the offset depend on the time zone of the machine, so any zone's form is accepted
  // as long as three dates have it.
  EXPECT_TRUE(values.contains(QStringLiteral("2026-03-01T10:20:30+00:00")) ||
              values.filter(QRegularExpression(QStringLiteral("^2026-03-01T\\d\\d:20:30[+-]\\d\\d:\\d\\d$"))).size() ==
                  3);
  EXPECT_TRUE(xmp.contains("<rdf:Seq><rdf:li>A &amp; &lt;B&gt;</rdf:li></rdf:Seq>"));
  EXPECT_TRUE(xmp.contains("<pdfaid:part>1</pdfaid:part>"));

  // Colours go through the profile's colour space here, while a plain document uses the short RGB
  // operators.
  EXPECT_EQ(engine.GetCSForStroke("1 0 0"), QByteArray("/CS0 CS 1 0 0 SCN"));
  EXPECT_EQ(engine.GetCSForFill("1 0 0"), QByteArray("/CS0 cs 1 0 0 scn"));
  TEngine plain;
  EXPECT_EQ(plain.GetCSForStroke("1 0 0"), QByteArray("1 0 0 RG"));
  EXPECT_EQ(plain.GetCSForFill("1 0 0"), QByteArray("1 0 0 rg"));
}

TEST_F(PdfWriterTest, PdfAWithPatternsHasOneColourSpaceEntry) {
  TEngine engine;
  engine.PDFVersion = TpwPDFVersion::PDFA_VER2B;
  // Registered while the page is put out, early enough to be listed in the resources.
  engine.OnPageStart = [](TEngine& e) { e.RegisterResource(TpwResourceKind::rkPattern, "PH", 5); };
  const QByteArray resources = ObjectText(WriteDocument(engine), 5);
  // Patterns and the profile both need a colour space. A dictionary may hold a key only once, so
  // the two have to share one entry.
  EXPECT_EQ(resources.count("/ColorSpace"), 1);
  EXPECT_TRUE(resources.contains("/ColorSpace <</CSP [/Pattern /DeviceRGB] /CS0 12 0 R>>\r\n/Pattern <</PH 5 0 R>>"));
}

TEST_F(PdfWriterTest, FailedOutputLeavesNoDocument) {
  QTemporaryDir dir;
  // Writes to a real file instead of memory, because the test checks whether a file is left
  // behind.
  TpwPDFEngine engine;
  engine.Preferences().SetShowSetupDialog(false);
  engine.SetFileName(dir.filePath(QStringLiteral("refused")));
  engine.Encryption.SetEnabled(true);
  // Cyrillic letters do not exist in the encoding used for PDF passwords, so BeginDoc fails.
  engine.Encryption.SetUserPassword(QStringLiteral("ключ"));
  EXPECT_THROW(engine.BeginDoc(), EPDFEncryptionError);
  // After the failure the engine must not believe a document is open, or the second BeginDoc below
  // could not work.
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esError);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("refused.pdf"))));

  // A stream that takes no bytes fails the header.
  QBuffer closed;
  // Open for reading only, so each write is refused.
  closed.open(QIODevice::ReadOnly);
  TpwPDFEngine stream;
  stream.Preferences().SetShowSetupDialog(false);
  stream.Preferences().SetOutputToUserStream(true);
  stream.SetUserStream(&closed);
  EXPECT_THROW(stream.BeginDoc(), EFileCreateError);
  EXPECT_FALSE(stream.IsDocumentStarted());
  // The engine is usable again.
  engine.Encryption.SetUserPassword(QStringLiteral("key"));
  // The same engine starts again after its failure, with just the password changed.
  engine.BeginDoc();
  engine.EndDoc();
  EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esFinished);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("refused.pdf"))));
}

TEST(PdfSecurityTest, PermissionValues) {
  using L = TpwPDFEncryptionLevel;
  struct {
    L Level;
    unsigned Permissions;
    std::int32_t Value;
  } cases[] = {{L::elRC4_40Bit, AllowAll, -4},
               {L::elRC4_128Bit, AllowAll, -4},
               {L::elRC4_128Bit, 0, -3904},
               {L::elRC4_40Bit, 0, -64},
               {L::elRC4_128Bit, AllowPrint, -3900},
               {L::elRC4_128Bit, AllowPrint | AllowHighResPrint, -1852},
               {L::elRC4_128Bit, AllowHighResPrint, -3904}};
  // Each permission adds its bit to the base of -3904: printing adds 4 and gives -3900, and high
  // resolution adds 2048 more and gives -1852. High resolution without printing adds nothing.
  for (const auto& c : cases)
    EXPECT_EQ(TpwPDFEncryption::PermissionValue(c.Level, c.Permissions), c.Value) << c.Permissions;
}

TEST(PdfSecurityTest, Rc4AndKeys) {
  // The published test vector.
  EXPECT_EQ(TpwRC4("Key").Crypt("Plaintext").toHex().toUpper(), QByteArray("BBF316E8D940AF0AD3"));
  // RC4 takes a key of 1 to 256 bytes; one length just outside each end is refused.
  EXPECT_THROW(TpwRC4{QByteArray()}, EPDFEncryptionError);
  EXPECT_THROW(TpwRC4{QByteArray(257, 'k')}, EPDFEncryptionError);

  TpwPDFEncryptionSettings settings;
  settings.SetEnabled(true);
  settings.SetUserPassword(QStringLiteral("u1"));
  settings.SetOwnerPassword(QStringLiteral("o1"));
  for (const auto level : {TpwPDFEncryptionLevel::elRC4_40Bit, TpwPDFEncryptionLevel::elRC4_128Bit}) {
    settings.SetLevel(level);
    const TpwPDFEncryption handler("f.pdf", "D:20260101000000+00'00'", settings);
    // The object key is five bytes longer than the file key but at most 16: 5 + 5 = 10 for 40
    // bits, and 16 + 5 is cut to 16.
    EXPECT_EQ(handler.ObjectKey(7, 0).size(), level == TpwPDFEncryptionLevel::elRC4_40Bit ? 10 : 16);
    EXPECT_EQ(handler.OwnerKey().size(), 32);
    EXPECT_EQ(handler.UserKey().size(), 32);
    const QByteArray data = "stream data";
    const QByteArray once = handler.EncryptData(data, 7, 0);
    EXPECT_NE(once, data);
    // RC4 combines the data with a key stream, so applying it a second time gives the data back.
    EXPECT_EQ(handler.EncryptData(once, 7, 0), data);
    // The object number goes into the key, so equal data in two objects does not look equal.
    EXPECT_NE(handler.EncryptData(data, 8, 0), once);
  }
  // Passwords are brought to exactly 32 bytes: longer ones are cut and shorter ones are filled up
  // with the standard's fixed padding.
  EXPECT_EQ(TpwPDFEncryption::PadPassword(QByteArray(40, 'p')), QByteArray(32, 'p'));
  EXPECT_EQ(TpwPDFEncryption::PadPassword("").toHex().left(8), QByteArray("28bf4e5e"));

  settings.SetLevel(TpwPDFEncryptionLevel::elAES_128Bit);
  const TpwPDFEncryption aes("f.pdf", "D:20260101000000+00'00'", settings);
  // Eleven bytes are padded to one block of 16, and the random start block adds another 16.
  const QByteArray encrypted = aes.EncryptData("hello world", 9, 0);
  EXPECT_EQ(encrypted.size(), 32);  // IV and one padded block
  EXPECT_EQ(TpwPDFEncryption::DecryptAES(encrypted, aes.ObjectKey(9, 0)), QByteArray("hello world"));
}

TEST(PdfSecurityTest, EmptyOwnerPasswordIsRandomAndPasswordsArePdfDocEncoded) {
  // Random numbers come from a seeded source while this scope lives, so each run of the test sees
  // the same ones.
  vlx::rtl::TEnvironmentScope scope(std::make_shared<vlx::rtl::TSeededEnvironment>(3));
  TpwPDFEncryptionSettings settings;
  settings.SetUserPassword(QStringLiteral("u1"));
  const TpwPDFEncryption empty("f.pdf", "D:1", settings);
  // Name, date and user password stay the same, so the owner password is the only setting that
  // differs.
  settings.SetOwnerPassword(QStringLiteral("u1"));
  const TpwPDFEncryption same("f.pdf", "D:1", settings);
  // An owner key made from the user password would let the user password lift the permissions.
  EXPECT_NE(empty.OwnerKey(), same.OwnerKey());
  EXPECT_EQ(empty.UserKey().size(), 32);

  EXPECT_EQ(TpwPDFEncryption::ToPDFDocEncoding(QStringLiteral("é€•")), QByteArray("\xE9\xA0\x80"));
  try {
    // The message names the first character that cannot be encoded by its code.
    TpwPDFEncryption::ToPDFDocEncoding(QStringLiteral("пароль"));
    FAIL() << "no error";
  } catch (const EPDFEncryptionError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("The PDF password contains a character that PDF passwords cannot hold: U+043F"));
  }
  // Built with false, the settings refuse to be changed, and the failed call leaves them as they
  // were.
  TpwPDFEncryptionSettings foreign(false);
  try {
    foreign.SetEnabled(true);
    FAIL() << "no error";
  } catch (const EPDFEncryptionError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("User cannot change encryption settings"));
  }
  EXPECT_FALSE(foreign.Enabled());
}

TEST_F(PdfWriterTest, EncryptedDocumentHasOneIdAndEncryptedStrings) {
  TEngine engine;
  engine.Encryption.SetEnabled(true);
  engine.Encryption.SetUserPassword(QStringLiteral("u1"));
  engine.Encryption.SetOwnerPassword(QStringLiteral("o1"));
  engine.DocInfo().SetTitle(QStringLiteral("T"));
  const QByteArray file = WriteDocument(engine);
  // The encryption key depends on the file's identifier, so a second one could leave readers
  // unable to open the file.
  EXPECT_EQ(file.count("/ID ["), 1);
  EXPECT_TRUE(file.contains("/Encrypt 9 0 R"));
  EXPECT_TRUE(ObjectText(file, 9).contains("/V 2/R 3/P -4/Length 128/Filter/Standard/O <"));
  // This is the title as an unencrypted file would hold it.
  EXPECT_FALSE(ObjectText(file, 3).contains("/Title <FEFF0054>"));
  engine.Encryption.SetLevel(TpwPDFEncryptionLevel::elAES_128Bit);
  TEngine aes;
  // Copies the settings, passwords included, into a fresh engine whose buffer is still empty.
  aes.Encryption = engine.Encryption;
  const QByteArray aesFile = WriteDocument(aes);
  // AES needs a higher PDF version than RC4, so the level alone changes the header.
  EXPECT_TRUE(aesFile.startsWith("%PDF-1.6\r\n"));
  EXPECT_TRUE(ObjectText(aesFile, 9).contains("/V 4/R 4/P -4/Length 128/CF <</StdCF <</AuthEvent/DocOpen/CFM/AESV2"));
  // The content's length object holds the encrypted size (IV and padding included).
  EXPECT_EQ(ObjectText(aesFile, 8),
            "8 0 obj\r\n" + QByteArray::number(StreamOf(ObjectText(aesFile, 7)).size()) + "\r\n");
}

}  // namespace
