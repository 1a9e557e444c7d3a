// The ZVF writer and reader: the records of stored content, text runs and checkpoints, the reader's
// line modes and failures, the repairs it records as warnings, and round trips of every item kind.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvdump.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/readlimits.h"
#include "tests/document/formats/sample_sheet.h"
#include "tests/document/formats/zvf/zvfsupport.h"

using namespace vlx::formats;
using namespace vlx::model;
using vlx::testing::TZvfDocument;

namespace {

// Saves documents and compares the exact bytes, or feeds saved and handwritten bytes to Load and
// Insert and compares what comes out. TZvfDocument bundles a style sheet, the data, the options
// and the warnings of a read, and Dump turns sheet and items into one text so that two documents
// can be compared as strings. A round trip is usually checked twice: the dumps must match, and
// saving the copy must give the same bytes. For that the copy needs the same options as the
// source, and its event handlers must be set before it loads.
std::unique_ptr<TZVGraphic> SmallPng(QRgb aColor = qRgb(200, 10, 10)) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(aColor);
  auto png = std::make_unique<TZVPngImage>();
  png->SetImage(image);
  return png;
}

// Two bytes for each UTF-16 unit, without a byte order mark or terminator. They come in the
// machine's own order, so "H" is 48 00 on little-endian hardware.
QByteArray Utf16(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

QString Dump(TZvfDocument& aDoc) { return ModelDumpText(aDoc.Style, &aDoc.Data); }

// The items' texts in order.
QStringList Texts(TCustomZVData& aData) {
  QStringList texts;
  for (int i = 0; i < aData.ItemCount(); ++i) texts << aData.GetItemTextW(i);
  return texts;
}

// The record lines after the style records: everything from the first line that starts with aStart.
QByteArray From(const QByteArray& aBytes, const QByteArray& aStart) {
  // Searching with the line break in front makes aStart match at the start of a line only, and the
  // 2 skips that break again. A missing record gives an empty array, which fails the comparison in
  // the caller.
  const qsizetype at = aBytes.indexOf("\r\n" + aStart);
  return at < 0 ? QByteArray() : aBytes.mid(at + 2);
}

}  // namespace

TEST(ZvfWriter, StoredContentHasTheRecordsInOrder) {
  TZvfDocument doc;
  // Paragraph style 0 starts a new paragraph, while the picture below is added with -1 and so
  // stays in the same one. The same numbers can be seen in the records checked at the end.
  doc.Data.AddNLW(QStringLiteral("Hello"), 0, 0, {}, false);
  doc.Data.AddPicture(QStringLiteral("logo"), SmallPng(), -1, TZVVAlign::zvvaBaseline);
  const QByteArray bytes = doc.Save();
  ASSERT_TRUE(doc.ok);
  EXPECT_TRUE(bytes.startsWith("-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n-9 2 0 0 2 0 10\r\n"));
  // Then the text, paragraph and list styles, each a sized block after the sheet's name.
  qsizetype at = bytes.indexOf("-9 2 0 0 2 0 10\r\n");
  QList<int> kinds;
  // Steps from one sized block to the next: a header line, a name line, a four-byte size, then
  // that many bytes. The next record follows the data directly, with no line break, so the loop
  // lands on it exactly or stops there.
  while (at >= 0 && bytes.mid(at, 4) == "-9 2") {
    const qsizetype lineEnd = bytes.indexOf("\r\n", at);
    // The last number of the header line tells what kind of block it is.
    kinds << bytes.mid(at, lineEnd - at).split(' ').last().toInt();
    const qsizetype nameEnd = bytes.indexOf("\r\n", lineEnd + 2);
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData() + nameEnd + 2);
    // The size is stored low byte first and does not count its own four bytes, hence the extra 4
    // in the step below.
    const qsizetype size = u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24;
    at = nameEnd + 2 + 4 + size;
  }
  EXPECT_EQ(kinds, (QList<int>{10, 1, 2, 4}));
  // After the blocks come the items. The bytes 29 20 are U+2029, the paragraph separator, in
  // little-endian order; they end the binary text, and the picture's record follows without a line
  // break.
  EXPECT_EQ(bytes.mid(at),
            "0 1 0 8 0 0\r\n" + Utf16(QStringLiteral("Hello")) + "\x29\x20" + "-3 1 -1 1 1 0 0\r\nlogo\r\n");
}

TEST(ZvfWriter, TextFormRunsCheckpointsAndHints) {
  TZvfDocument doc;
  // Without this option text is written as lines of hexadecimal UTF-16, so "a" becomes 6100. The
  // two exclusions below turn off storing the text and paragraph styles.
  doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveBinary);
  doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveTextStyles);
  doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveParaStyles);
  doc.Data.AddNLW(QStringLiteral("Hello"), 0, 0, {}, false);
  doc.Data.AddNLW(QStringLiteral("a"), 0, 0, {}, false);
  doc.Data.AddNLW(QStringLiteral("b"), 0, 0, {}, false);
  // Neighbouring items with the same styles share one record; its second number, 3, counts the
  // text lines that follow.
  EXPECT_EQ(From(doc.Save(), "0 "), "0 3 0 8 3 0\r\n480065006C006C006F00\r\n6100\r\n6200\r\n");

  // A checkpoint is written in front of its item and so splits the run into records of one line
  // each. Quotes in the tag are doubled, and the line break in the name becomes the bytes 01 02,
  // since a real one would end the line early.
  doc.Data.SetCheckpointInfo(1, QStringLiteral("t\"g"), QStringLiteral("cp\r\n1"), true);
  // The hint goes at the end of the item's own record, quoted in the same way as the tag. Such an
  // item cannot share a record with others.
  doc.Data.GetItem(2)->Hint = QStringLiteral("say \"hi\"");
  EXPECT_EQ(From(doc.Save(), "0 "),
            "0 1 0 8 3 0\r\n480065006C006C006F00\r\n"
            "-2 1 0 0 0 \"t\"\"g\" 1 0\r\ncp\x01\x02"
            "1\r\n"
            "0 1 0 8 3 0\r\n6100\r\n"
            "0 1 0 8 3 0 \"say \"\"hi\"\"\"\r\n6200\r\n");
}

TEST(ZvfWriter, StyleNamesAndEmptyDocuments) {
  TZvfDocument doc;
  // A document without items saves as no bytes at all, not even the header records, and that
  // counts as success.
  EXPECT_EQ(doc.Save(), QByteArray());
  EXPECT_TRUE(doc.ok);
  // The assignment replaces the whole set, so the options for binary text and for storing styles
  // are off as well.
  doc.Props().ZVFOptions = {TZVFOption::zvfoUseStyleNames};
  doc.Style.TextStyles().Items(0).SetStyleName(QStringLiteral("Nor\"mal"));
  doc.Style.ParaStyles().Items(0).SetStyleName(QStringLiteral("Para"));
  doc.Data.AddNLW(QStringLiteral("x"), 0, 0, {}, false);
  // This constant stands for no particular style of the sheet, so there is no name to write and
  // the record carries its number, 2147483647.
  doc.Data.AddNLW(QStringLiteral("y"), ZVStyleNoParaDefault, 0, {}, false);
  const QByteArray bytes = doc.Save();
  EXPECT_TRUE(bytes.contains("\r\n\"Nor\"\"mal\" 1 \"Para\" 8 3 0\r\n7800\r\n")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("\r\n2147483647 1 \"Para\" 8 3 0\r\n7900\r\n")) << bytes.constData();
  // The records refer to styles by name, so the reading sheet needs styles with the same names
  // before it loads.
  TZvfDocument back(false);
  back.Style.TextStyles().Items(0).SetStyleName(QStringLiteral("Nor\"mal"));
  back.Style.ParaStyles().Items(0).SetStyleName(QStringLiteral("Para"));
  ASSERT_TRUE(back.Load(bytes));
  EXPECT_EQ(Texts(back.Data), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(ZvfReader, EdgeCasesOfTheStream) {
  struct TCase {
    const char* Name;
    QByteArray Input;
    bool Ok;
    QStringList Texts;
  };
  // Ends right after the name line, without its line break, so that a row can add a break of its
  // own choice and then a size.
  const QByteArray styles = "-8 1 3 2\r\n-9 2 0 0 2 0 1\r\nZVStyle1";
  // A failing row may still list texts: those read before the damage stay. The five lines after
  // the unknown kind -77 are skipped by its line count. The huge size is 0xFFFFFFF0, far beyond
  // the end of the stream. The count 4294967297 is 2^32 + 1, which cut to 32 bits would be 1 and
  // would wrongly read "A". The digits 410 are too few for a UTF-16 unit, which takes four.
  const TCase cases[] = {
      {"version 1.0 text", "0 1 0 0 0\r\nHello\r\n", true, {QStringLiteral("Hello")}},
      {"empty stream", "", true, {}},
      {"two lines announced at the end", "0 1 0 0 0\r\nA\r\n0 2 0 0 0\r\n", false, {QStringLiteral("A")}},
      {"unknown kind skipped",
       "-77 5 0 0 0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0 1 0 0 0\r\nB\r\n",
       true,
       {QStringLiteral("B")}},
      {"LF before a sized block", styles + "\n" + QByteArray("\x00\x00\x00\x00", 4), false, {}},
      {"huge sized block", styles + "\r\n" + QByteArray("\xF0\xFF\xFF\xFF", 4), false, {}},
      {"negative line count", "0 -1 0 0 0\r\n", false, {}},
      {"line count beyond 32 bits", "0 4294967297 0 0 0\r\nA\r\n", false, {}},
      {"odd UTF-16 hex", "-8 1 3 2\r\n0 1 0 8 3 0\r\n410\r\n", false, {}},
      {"unclosed quoted tag", "-8 1 3 2\r\n0 1 0 8 3 \"x\r\n4100\r\n", true, {QStringLiteral("A")}},
      {"binary text up to the end",
       "-8 1 3 2\r\n0 1 0 8 0 0\r\n" + Utf16(QStringLiteral("Hi")),
       true,
       {QStringLiteral("Hi")}},
  };
  for (const TCase& c : cases) {
    TZvfDocument doc;
    EXPECT_EQ(doc.Load(c.Input), c.Ok) << c.Name;
    EXPECT_EQ(Texts(doc.Data), c.Texts) << c.Name;
  }
}

TEST(ZvfReader, ABodyCutAnywhereKeepsTheParagraphsBeforeTheCut) {
  // A stored body as the editor saves it: styles, paragraphs, a paragraph of two runs.
  TZvfDocument source;
  source.Data.AddNL(QStringLiteral("First paragraph."), 0, 0);
  source.Data.AddNL(QStringLiteral(u"Second paragraph, caf\u00e9."), 0, 0);
  source.Data.AddNL(QStringLiteral("Third paragraph,"), 0, 0);
  // Paragraph style -1 continues the paragraph before, so the source has five items in four
  // paragraphs.
  source.Data.AddNL(QStringLiteral(" its second run."), 0, -1);
  source.Data.AddNL(QStringLiteral("Fourth paragraph."), 0, 0);
  const QByteArray whole = source.Save();
  ASSERT_TRUE(source.ok);
  TZvfDocument full;
  // The full body is read through Insert as well, so that the cut bodies are compared with a
  // result of the same call.
  ASSERT_TRUE(full.Insert(whole, 0));
  const QStringList all = Texts(full.Data);
  ASSERT_EQ(all.size(), 5);
  // Tries every length from nothing to the whole body, both ends included, each with a new
  // document so that no items are left from the cut before.
  for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
    TZvfDocument doc;
    const bool ok = doc.Insert(whole.left(cut), 0);
    const QStringList texts = Texts(doc.Data);
    // What was read is the start of the body; the item being read when the bytes ran out may be
    // shorter, never other.
    ASSERT_LE(texts.size(), all.size()) << cut;
    for (qsizetype i = 0; i < texts.size(); ++i) {
      // Every item but the last was complete and must be equal. The last one may be a beginning of
      // its text, even an empty one.
      if (i + 1 < texts.size()) ASSERT_EQ(texts[i], all[i]) << cut;
      else ASSERT_TRUE(all[i].startsWith(texts[i])) << cut << " " << texts.join(u'|').toStdString();
    }
    // Success is required only for the full length. A shorter body may end between two records, so
    // its result is left open.
    if (cut == whole.size()) EXPECT_TRUE(ok);
  }
  // Cut in the middle of the third paragraph's record: the first two are kept.
  const qsizetype third = whole.indexOf(Utf16(QStringLiteral("Third")));
  ASSERT_GT(third, 0);
  TZvfDocument half;
  // Four bytes are two UTF-16 units, so the cut falls after "Th".
  half.Insert(whole.left(third + 4), 0);
  EXPECT_EQ(Texts(half.Data).mid(0, 2), all.mid(0, 2));
}

TEST(ZvfReader, APictureThatSavedNoBytesIsADamagedPictureAndTheReadingGoesOn) {
  // A placeholder without its picture writes an empty block: the document must read back whole.
  const QByteArray hex = "0 1 0 8 3 0\r\n" + Utf16(QStringLiteral("Before")).toHex().toUpper() + "\r\n";
  // The record announces five lines: four lines of text and, as the fifth, the data block. Its
  // four zero bytes are a size of 0, and the next record begins right behind them.
  const QByteArray input = "-8 1 3 2\r\n" + hex + "-3 5 -1 1 2 0 1\r\nlogo\r\nTPngImage\r\nwidth=48\r\nalt=x\r\n" +
                           QByteArray(4, '\0') + "0 1 0 8 3 0\r\n" + Utf16(QStringLiteral("After")).toHex().toUpper() +
                           "\r\n";
  TZvfDocument doc;
  EXPECT_TRUE(doc.Load(input));
  // One warning, at the picture's (empty) data block.
  ASSERT_EQ(doc.Warnings.Items().size(), 1u);
  const vlx::rtl::TReadWarning& warning = doc.Warnings.Items()[0];
  EXPECT_EQ(warning.Kind, vlx::rtl::TReadWarningKind::Skipped);
  // The warning points at the block's size field; the 7 skips "alt=x" and its line break.
  EXPECT_EQ(warning.Position, vlx::rtl::TReadPosition::AtOffset(input.indexOf("alt=x\r\n") + 7));
  EXPECT_EQ(warning.Text, QStringLiteral("A picture whose data cannot be read is left out"));
  ASSERT_EQ(doc.Data.ItemCount(), 3);
  EXPECT_EQ(doc.Data.GetItemTextW(0), QStringLiteral("Before"));
  // The damaged picture still takes its place as an item, so the text after it is item 2 and not
  // item 1.
  EXPECT_NE(dynamic_cast<TZVGraphicItemInfo*>(doc.Data.GetItem(1)), nullptr);
  EXPECT_EQ(doc.Data.GetItemTextW(2), QStringLiteral("After"));
}

TEST(ZvfReader, StylesOutOfRangeAndMarkersWithoutList) {
  TZvfDocument strict;
  // With no options set, a style number beyond the sheet fails the read.
  strict.Props().ZVFOptions = {};
  EXPECT_FALSE(strict.Load("-8 1 3 2\r\n40 1 0 8 3 0\r\n4100\r\n"));
  EXPECT_EQ(strict.WarningTexts(), QStringList{QStringLiteral("A reference to a style the document lacks")});
  // With the options TZvfDocument starts with, the same input loads, and the item falls back to
  // text style 0. The warning is the same in both cases.
  TZvfDocument lenient;
  ASSERT_TRUE(lenient.Load("-8 1 3 2\r\n40 1 0 8 3 0\r\n4100\r\n"));
  EXPECT_EQ(lenient.Data.GetItem(0)->StyleNo, 0);
  EXPECT_EQ(lenient.WarningTexts(), QStringList{QStringLiteral("A reference to a style the document lacks")});

  // A marker naming a list that does not exist still opens: without a list, or in list 0.
  for (const bool withList : {false, true}) {
    TZvfDocument doc;
    // One list with one level, so that list 0 exists for the marker to fall back to.
    if (withList) doc.Style.ListStyles().Add().Levels().AddItem();
    ASSERT_TRUE(doc.Load("-8 1 3 2\r\n-11 0 0 0 0 0 7 0 1 0\r\n")) << withList;
    ASSERT_EQ(doc.Data.ItemCount(), 2) << withList;
    const auto* marker = dynamic_cast<TZVMarkerItemInfo*>(doc.Data.GetItem(0));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Marker.ListNo, withList ? 0 : -1);
    EXPECT_EQ(doc.WarningTexts(), QStringList{QStringLiteral("A reference to a style the document lacks")});
    // The marker ending its paragraph gets an empty text item in it.
    EXPECT_TRUE(doc.Data.GetItem(1)->IsTextItem());
    EXPECT_TRUE(doc.Data.GetItem(1)->SameAsPrev());
  }
}

TEST(ZvfReader, CheckpointsRunsAndParagraphs) {
  TZvfDocument doc;
  // Two checkpoints stand before the first text. The first one is kept and the second dropped, as
  // an item holds a single checkpoint. The next record gives three items from its three lines, and
  // the last text has paragraph style -1, so it joins the paragraph of "c".
  ASSERT_TRUE(
      doc.Load("-8 1 3 2\r\n-2 1 0 0 0 \"a\" 1 1\r\nfirst\r\n-2 1 0 0 0 0 0 0\r\nsecond\r\n"
               "0 3 0 8 3 0\r\n6100\r\n6200\r\n6300\r\n0 1 -1 9 3 0\r\n6400\r\n-2 1 0 0 0 0 0 0\r\nend\r\n"));
  ASSERT_EQ(doc.Data.ItemCount(), 4);
  // The two are "first" on item 0 and "end" behind the last item.
  EXPECT_EQ(doc.Data.CPCount(), 2);
  const TZVCPInfo* cp = doc.Data.GetItem(0)->Checkpoint;
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->Name, QStringLiteral("first"));
  EXPECT_EQ(cp->Tag, QStringLiteral("a"));
  EXPECT_TRUE(cp->RaiseEvent && cp->Persistent);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(doc.Data.GetItem(i)->SameAsPrev()) << i;
  EXPECT_TRUE(doc.Data.GetItem(3)->SameAsPrev());
  // No item follows the last checkpoint, so the data keeps it apart from the items.
  ASSERT_NE(doc.Data.NotAddedCP(), nullptr);
  EXPECT_EQ(doc.Data.NotAddedCP()->Name, QStringLiteral("end"));
  // Written back, the trailing checkpoint stays after the last item.
  TZvfDocument again;
  ASSERT_TRUE(again.Load(doc.Save()));
  EXPECT_EQ(Dump(again), Dump(doc));
}

TEST(ZvfReader, InsertingMergesEqualStylesAndAddsOthers) {
  TZvfDocument source;
  source.Props().UseStyleTemplates = false;
  // The new style gets number 2, which the item below uses. Its indent of 40 is what tells it from
  // the styles a new sheet has.
  source.Style.ParaStyles().Add().SetLeftIndent(40);
  source.Data.AddNLW(QStringLiteral("x"), 0, 2, {}, false);
  const QByteArray bytes = source.Save();

  TZvfDocument target;
  target.Props().UseStyleTemplates = false;
  target.Style.ParaStyles().Add().SetLeftIndent(40);
  const int paraCount = target.Style.ParaStyles().Count();
  target.Data.AddNLW(QStringLiteral("before"), 0, 0, {}, false);
  // The target already has an equal style, so nothing is added and the inserted item uses the
  // target's style 2.
  ASSERT_TRUE(target.Insert(bytes, 1));
  EXPECT_EQ(target.Style.ParaStyles().Count(), paraCount);
  EXPECT_EQ(target.Data.GetItem(1)->ParaNo, 2);

  TZvfDocument other;
  other.Props().UseStyleTemplates = false;
  // An indent of 12 differs from the 40 in the stream, so the stream's style is new to this sheet.
  // It is appended, and its number equals the count before the insertion.
  other.Style.ParaStyles().Add().SetLeftIndent(12);
  const int otherCount = other.Style.ParaStyles().Count();
  ASSERT_TRUE(other.Insert(bytes, 0));
  EXPECT_EQ(other.Style.ParaStyles().Count(), otherCount + 1);
  EXPECT_EQ(other.Data.GetItem(0)->ParaNo, otherCount);
}

namespace {

// A component stream of a control: the class and its size.
QByteArray ButtonBytes() {
  vlx::rtl::TBytesStream out;
  vlx::componentstream::TBinaryWriter w(out);
  w.WriteSignature();
  w.WriteShortString(QStringLiteral("TButton"));
  w.WriteShortString(QStringLiteral("Button1"));
  w.WriteShortString(QStringLiteral("Caption"));
  w.WriteString(QStringLiteral("OK"));
  w.WriteShortString(QStringLiteral("Width"));
  w.WriteInteger(75);
  w.WriteShortString(QStringLiteral("Height"));
  w.WriteInteger(25);
  w.WriteListEnd();
  // Two list ends are needed: the first closes the properties, the second the component's empty
  // list of children.
  w.WriteListEnd();
  return out.Bytes();
}

// The tag is what links saved items to their list again: the reader asks for a list by tag and
// gets this object back. A count of 3 covers the image numbers 1 and 2 used below.
class TImages : public IZVImageList {
 public:
  int Tag() const override { return 7; }
  int Count() const override { return 3; }
};

// A document with one item of every kind the model has.
void FillAllKinds(TZvfDocument& aDoc, TImages& aImages) {
  TCustomZVData& d = aDoc.Data;
  // Made first, because the marker set at the end refers to level 0 of list 0.
  aDoc.Style.ListStyles().Add().Levels().AddItem();
  d.AddNLW(QStringLiteral("one"), 0, 0, QStringLiteral("tag \"1\""), false);
  // The line break in the hint and the quotes in the tag above must survive being written inside a
  // one-line record.
  d.GetItem(0)->Hint = QStringLiteral("hint\r\nline");
  d.AddNLW(QStringLiteral("two"), 0, 0, {}, false);
  d.AddBreakEx(2, TZVBreakStyle::zvbsDotted, 0x0000FF);
  d.AddPicture(QStringLiteral("pic"), SmallPng(), 0, TZVVAlign::zvvaMiddle);
  // The cast holds because the picture was added just before and is the last item.
  auto* pic = static_cast<TZVGraphicItemInfo*>(d.GetItem(d.ItemCount() - 1));
  pic->Alt = QStringLiteral("alt text");
  pic->ImageWidth = 30;
  pic->Spacing = 3;
  d.AddTab(0, -1);
  d.AddHotPicture(QStringLiteral("hot"), SmallPng(qRgb(1, 2, 3)), -1, TZVVAlign::zvvaBaseline);
  d.AddBullet(QStringLiteral("bullet"), 2, &aImages, 0, TZVVAlign::zvvaMiddle);
  d.AddHotspot(QStringLiteral("spot"), 1, 2, &aImages, -1);
  auto control = std::make_unique<TZVControlData>();
  control->ClassName = QStringLiteral("TButton");
  // The stream describes the same class and size as the fields around it. The reader takes the
  // size from these bytes, so differing numbers would break the round trip.
  control->ComponentBytes = ButtonBytes();
  control->Width = 75;
  control->Height = 25;
  d.AddControl(QStringLiteral("button"), std::move(control), 0, TZVVAlign::zvvaBaseline);
  // Gives the paragraph of the last item, the control, a marker in list 0 at level 0.
  d.SetListMarkerInfo(d.ItemCount() - 1, 0, 0, 3, 0, true);
}

}  // namespace

TEST(ZvfRoundTrip, EveryItemKindInBothForms) {
  for (const bool binary : {true, false}) {
    TImages images;
    TZvfDocument doc;
    // Answers for tag 7 alone, the one TImages reports. The list is declared before the document,
    // so it outlives the items that were given its address.
    doc.Data.RootEvents()->OnZVFImageListNeeded = [&images](int aTag) -> IZVImageList* {
      return aTag == 7 ? &images : nullptr;
    };
    // Pictures and controls are stored with their contents here. Without a body, a picture comes
    // back only if a handler supplies it.
    doc.Props().ZVFOptions.Include(TZVFOption::zvfoSavePicturesBody);
    doc.Props().ZVFOptions.Include(TZVFOption::zvfoSaveControlsBody);
    if (!binary) doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveBinary);
    FillAllKinds(doc, images);
    const QByteArray first = doc.Save();
    ASSERT_TRUE(doc.ok);

    TZvfDocument back;
    back.Data.RootEvents()->OnZVFImageListNeeded = doc.Data.RootEvents()->OnZVFImageListNeeded;
    // The same options make the copy save in the same form, which the byte comparison at the end
    // depends on.
    back.Props().ZVFOptions = doc.Props().ZVFOptions;
    ASSERT_TRUE(back.Load(first)) << binary;
    EXPECT_EQ(Dump(back), Dump(doc)) << binary;
    // The control is kept opaque: its class and bytes, the size found in them, the warning.
    EXPECT_TRUE(back.WarningTexts().contains(QStringLiteral("A control of an unknown class is kept unread")));
    const TZVControlItemInfo* control = nullptr;
    // Looks for the control by type, so the check does not depend on its position among the items.
    for (int i = 0; i < back.Data.ItemCount(); ++i)
      if (auto* c = dynamic_cast<TZVControlItemInfo*>(back.Data.GetItem(i))) control = c;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Control()->ClassName, QStringLiteral("TButton"));
    EXPECT_EQ(control->Control()->ComponentBytes, ButtonBytes());
    EXPECT_EQ(control->Control()->Width, 75);
    // The dump covers what the model shows; equal bytes also prove that the opaque control is
    // written back unchanged.
    EXPECT_EQ(back.Save(), first) << binary;
  }
}

TEST(ZvfReader, PicturesWithoutBodiesAskForTheirGraphic) {
  TZvfDocument doc;
  doc.Data.AddPicture(QStringLiteral("lib-id"), SmallPng(), 0, TZVVAlign::zvvaBaseline);
  const QByteArray bytes = doc.Save();
  // By default just the picture's name is stored, as the one line its record announces.
  EXPECT_TRUE(bytes.endsWith("-3 1 0 0 1 0 0\r\nlib-id\r\n"));

  TZvfDocument none;
  ASSERT_TRUE(none.Load(bytes));
  EXPECT_EQ(none.Data.ItemCount(), 0);  // nobody answers: the picture is not valid and is dropped

  TZvfDocument asked;
  QStringList names;
  // The stored name is what a handler gets to find the picture by. It returns a new graphic, and
  // ownership passes to the caller.
  asked.Data.RootEvents()->OnZVFPictureNeeded = [&names](const QString& aName, TCustomZVItemInfo*, int, int, bool) {
    names << aName;
    return SmallPng();
  };
  ASSERT_TRUE(asked.Load(bytes));
  EXPECT_EQ(names, QStringList{QStringLiteral("lib-id")});
  ASSERT_EQ(asked.Data.ItemCount(), 1);
  EXPECT_EQ(asked.Save(), bytes);
}

TEST(ZvfReader, SubDocumentBlocksAreChecked) {
  TZvfDocument doc;
  // A size of 0xFFFFFFF0 with nothing behind it. This function reports damage by an exception,
  // where Load returns false.
  vlx::rtl::TBytesStream huge(QByteArray("\xF0\xFF\xFF\xFF", 4));
  EXPECT_THROW(vlx::model::LoadZVFWithSizeFromStream(doc.Data, huge), vlx::rtl::EReadError);

  TZvfDocument source;
  source.Data.AddNLW(QStringLiteral("cell"), 0, 0, {}, false);
  vlx::rtl::TBytesStream sized;
  vlx::model::SaveZVFWithSizeToStream(source.Data, sized);
  // Writing leaves the position at the end, so the stream must be rewound before it is read.
  sized.SetPosition(0);
  vlx::model::LoadZVFWithSizeFromStream(doc.Data, sized);
  EXPECT_EQ(Texts(doc.Data), QStringList{QStringLiteral("cell")});
  // The same data has been through a failed read and a good one. The flag that marks a nested load
  // must be down afterwards, or later loads would be taken for nested ones.
  EXPECT_FALSE(doc.Data.State.Contains(TZVState::zvstLoadingAsSubDoc));
}

namespace {

// Dumps the sheet without any items, so that a difference in the styles is reported apart from one
// in the text.
QString SheetDump(const TZVStyle& aStyle) {
  TZVDumpWriter w;
  DumpStyleSheet(w, aStyle);
  return w.Text();
}

}  // namespace

TEST(ZvfStyles, TheSheetComesBackThroughTheStoredForm) {
  for (const bool templates : {false, true})
    for (const bool binary : {true, false}) {
      SCOPED_TRACE(testing::Message() << "templates " << templates << " binary " << binary);
      TZvfDocument doc;
      doc.Props().UseStyleTemplates = templates;
      if (!binary) doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveBinary);
      vlx::testing::FillSampleSheet(doc.Style);
      // Text style 6 and paragraph style 2 come from the sample sheet, which must therefore be
      // filled before this line.
      doc.Data.AddNLW(QStringLiteral("code"), 6, 2, {}, false);
      doc.Data.SetListMarkerInfo(0, 0, 1, 1, 2, false);
      const QByteArray bytes = doc.Save();
      ASSERT_TRUE(doc.ok);

      TZvfDocument back;
      back.Props().UseStyleTemplates = templates;
      ASSERT_TRUE(back.Load(bytes));
      // The sheet's settings are not part of the stored form.
      back.Style.SpacesInTab = doc.Style.SpacesInTab;
      back.Style.UseSound = doc.Style.UseSound;
      // Without templates in use the stream carries none.
      if (!templates) doc.Style.StyleTemplates().Clear();
      EXPECT_EQ(SheetDump(back.Style), SheetDump(doc.Style));
      EXPECT_EQ(Dump(back), Dump(doc));
      // The options are copied after loading, so the copy reads either form with its starting
      // options. They matter only for saving it again.
      back.Props().ZVFOptions = doc.Props().ZVFOptions;
      EXPECT_EQ(back.Save(), bytes);
    }
}

// A sheet that follows a main sheet stores no templates of its own, unless it is told to.
TEST(ZvfStyles, TheTemplatesOfASubordinateSheetOnlyWhenAsked) {
  // Declared outside the loop because the documents' sheets point to it as their main sheet.
  vlx::model::TZVStyle main;
  vlx::testing::FillSampleSheet(main);
  ASSERT_GT(main.StyleTemplates().Count(), 0);
  struct TCase {
    bool subordinate;
    bool saveForNonMain;
    bool templatesStored;
  };
  // A sheet without a main sheet stores its templates unasked. One that has a main sheet leaves
  // them out, and the third case shows the option bringing them back.
  for (const TCase& c : {TCase{false, false, true}, TCase{true, false, false}, TCase{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "subordinate " << c.subordinate << " asked " << c.saveForNonMain);
    TZvfDocument doc;
    vlx::testing::FillSampleSheet(doc.Style);
    if (c.subordinate) doc.Style.SetMainZVStyle(&main);
    doc.Style.SaveStyleTemplatesForNonMain = c.saveForNonMain;
    doc.Data.AddNLW(QStringLiteral("text"), 0, 0, {}, false);
    const QByteArray bytes = doc.Save();
    ASSERT_TRUE(doc.ok);
    TZvfDocument back;
    ASSERT_TRUE(back.Load(bytes));
    EXPECT_EQ(back.Style.StyleTemplates().Count() > 0, c.templatesStored);
  }
}

// The sheet of a body read again on the same thread (the topics of one project, one after the
// other) comes out as its first reading gave it, with its warnings, alone and merged into another
// sheet; merging the first reading changes nothing of the second.
TEST(ZvfStyles, ASheetReadAgainOnTheSameThreadReadsAsTheFirstTime) {
  TZvfDocument source;
  vlx::testing::FillSampleSheet(source.Style);
  // Adds a list on top of the sample sheet's own, so the reading has one more list style to
  // repeat.
  source.Style.ListStyles().Add().Levels().AddItem();
  source.Data.AddNLW(QStringLiteral("code"), 6, 2, {}, false);
  source.Data.SetListMarkerInfo(0, 0, 1, 1, 2, false);
  const QByteArray bytes = source.Save();
  ASSERT_TRUE(source.ok);
  // The same length, so the blocks' sizes still hold: every style's name is a property unknown.
  QByteArray unknown = bytes;
  unknown.replace("StyleName", "StyleNamX");
  // Guards the test itself: if the name were not found in the stream, the cases expecting a
  // warning would prove nothing.
  ASSERT_NE(unknown, bytes);
  struct TCase {
    const char* name;
    QByteArray bytes;
    bool insert;
    bool warns;
  };
  for (const TCase& c : {TCase{"load", bytes, false, false}, TCase{"insert", bytes, true, false},
                         TCase{"unknown property, load", unknown, false, true},
                         TCase{"unknown property, insert", unknown, true, true}}) {
    SCOPED_TRACE(c.name);
    // Reads into a new document every time, so nothing but state kept outside the document can
    // make two readings differ.
    const auto read = [&c](QString& aDump, QStringList& aWarnings) {
      TZvfDocument doc;
      bool ok = false;
      if (c.insert) {
        doc.Props().UseStyleTemplates = false;
        // The insertion needs a target that already has a style and text of its own, so that the
        // read sheet is merged and not simply taken over.
        doc.Style.ParaStyles().Add().SetLeftIndent(12);
        doc.Data.AddNLW(QStringLiteral("before"), 0, 0, {}, false);
        ok = doc.Insert(c.bytes, 1);
      } else ok = doc.Load(c.bytes);
      // A failed read gives an empty dump, which the check on the first reading rejects.
      aDump = ok ? Dump(doc) : QString();
      aWarnings = doc.WarningTexts();
    };
    // First on a thread of its own, which read no sheet before.
    QString first;
    QStringList firstWarnings;
    // The lambda writes to locals of this test by reference, so the thread must be joined before
    // they are looked at.
    std::thread([&] { read(first, firstWarnings); }).join();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(firstWarnings.contains(QStringLiteral("Unknown style properties are ignored")), c.warns);
    // Two rounds on the test's own thread, so the second at least meets a sheet this thread has
    // read before.
    for (int round = 0; round < 2; ++round) {
      QString again;
      QStringList warnings;
      read(again, warnings);
      EXPECT_EQ(again, first) << "round " << round;
      EXPECT_EQ(warnings, firstWarnings) << "round " << round;
    }
  }
}

TEST(ZvfRoundTrip, TablesWithMergedAndNestedCells) {
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    TZvfDocument doc;
    if (!binary) doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveBinary);
    doc.Style.ParaStyles().Add();
    // The second style differs visibly, so a cell paragraph that came back with the wrong style
    // would change the dump.
    doc.Style.ParaStyles().Items(1).SetAlignment(TZVAlignment::zvaRight);
    doc.Data.AddNLW(QStringLiteral("before"), 0, 0, {}, false);
    auto table = std::make_unique<TZVTableItemInfo>(3, 3, &doc.Data);
    // Cells' paragraphs keep their own styles, the first paragraph's too.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        TZVTableCellData* cell = table->Cells(r, c);
        // Emptying the cell first makes the text added next its only content.
        cell->Clear();
        // Paragraph styles alternate like a chessboard: cell (0,0) uses 0, cell (0,1) uses 1.
        cell->AddNLW(QStringLiteral("r%1c%2").arg(r).arg(c), 0, (r + c) % 2, {}, false);
      }
    // Merges the top left two by two cells. The nested table goes into cell (2,2), which lies
    // outside the merged area.
    table->MergeCells(0, 0, 2, 2, false);
    // The inner table is created with the cell's data as its parent, and it must then be added to
    // that same cell.
    auto inner = std::make_unique<TZVTableItemInfo>(1, 2, table->Cells(2, 2));
    inner->Cells(0, 1)->Clear();
    inner->Cells(0, 1)->AddNLW(QStringLiteral("inner"), 0, 0, {}, false);
    table->Cells(2, 2)->AddItem(QStringLiteral("nested"), std::move(inner));
    doc.Data.AddItem(QStringLiteral("grid"), std::move(table));
    doc.Data.AddNLW(QStringLiteral("after"), 0, 0, {}, false);
    const QByteArray bytes = doc.Save();
    ASSERT_TRUE(doc.ok);
    // In binary form the text before the table ends with U+2029 and not with a line break, so the
    // record follows it directly. In text form it starts on a line of its own.
    EXPECT_TRUE(bytes.contains(binary ? "-60 3 0 0 2 0 \r\ngrid\r\n2\r\n" : "\r\n-60 3 0 0 0 0 \r\ngrid\r\n2\r\n"));

    TZvfDocument back;
    back.Props().ZVFOptions = doc.Props().ZVFOptions;
    ASSERT_TRUE(back.Load(bytes));
    EXPECT_EQ(Dump(back), Dump(doc));
    EXPECT_EQ(back.Save(), bytes);
  }
}

TEST(ZvfReader, DamageInsideCellsIsOneWarningOfTheOuterReadAtTheTable) {
  // Every cell names a text style the sheet lacks: the cells are reads nested in the document's.
  TZvfDocument doc;
  // The text form lets the last check find "after" in the bytes by its hexadecimal digits.
  doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveBinary);
  doc.Data.AddNLW(QStringLiteral("before"), 0, 0, {}, false);
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &doc.Data);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      table->Cells(r, c)->Clear();
      // The sheet has no text style 40, so each of the four cells is damaged in the same way.
      table->Cells(r, c)->AddNLW(QStringLiteral("cell"), 40, 0, {}, false);
    }
  doc.Data.AddItem(QStringLiteral("grid"), std::move(table));
  doc.Data.AddNLW(QStringLiteral("after"), 0, 0, {}, false);
  const QByteArray bytes = doc.Save();
  ASSERT_TRUE(doc.ok);

  TZvfDocument back;
  back.Props().ZVFOptions = doc.Props().ZVFOptions;
  ASSERT_TRUE(back.Load(bytes));
  // Four damaged cells count as one warning of the outer read, in the total as well.
  ASSERT_EQ(back.Warnings.Total(), 1);
  const vlx::rtl::TReadWarning& warning = back.Warnings.Items()[0];
  EXPECT_EQ(warning.Text, QStringLiteral("A reference to a style the document lacks"));
  // The position must lie inside the table's record: behind its name and before the text that
  // follows the table.
  EXPECT_GT(warning.Position.Offset, bytes.indexOf("\r\ngrid\r\n"));
  EXPECT_LT(warning.Position.Offset, bytes.indexOf(Utf16(QStringLiteral("after")).toHex().toUpper()));
  // Each read reports its damage again.
  ASSERT_TRUE(back.Load(bytes));
  EXPECT_EQ(back.Warnings.Total(), 1);
}

TEST(ZvfReader, TablesWithoutPicturesAskForEachBackground) {
  TZvfDocument doc;
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &doc.Data);
  // Merges two columns of the first row, so cell (0,1) disappears under (0,0).
  table->MergeCells(0, 0, 2, 1, false);
  doc.Data.AddItem(QStringLiteral("grid"), std::move(table));
  const QByteArray bytes = doc.Save();
  ASSERT_TRUE(bytes.contains("grid\r\n2\r\n"));

  TZvfDocument back;
  QStringList asked;
  back.Data.RootEvents()->OnZVFPictureNeeded = [&asked](const QString& aName, TCustomZVItemInfo* aItem, int aRow,
                                                        int aCol, bool aInside) {
    EXPECT_TRUE(dynamic_cast<TZVTableItemInfo*>(aItem));
    EXPECT_FALSE(aInside);
    asked << QStringLiteral("%1 %2 %3").arg(aName).arg(aRow).arg(aCol);
    // Answers for cell (1,1) alone. A null answer leaves the table or cell without a background
    // and does not fail the read.
    return aRow == 1 && aCol == 1 ? SmallPng() : nullptr;
  };
  ASSERT_TRUE(back.Load(bytes));
  // The table's own background first, then each cell that exists (0,1 is covered by the merge).
  EXPECT_EQ(asked, (QStringList{"grid -1 -1", " 0 0", " 1 0", " 1 1"}));
  auto* read = dynamic_cast<TZVTableItemInfo*>(back.Data.GetItem(0));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->HasBackgroundImage());
  EXPECT_FALSE(read->Cells(1, 0)->HasBackgroundImage());
  EXPECT_TRUE(read->Cells(1, 1)->HasBackgroundImage());
}

TEST(ZvfRoundTrip, DocumentObjectsByClassName) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    TZvfDocument doc(false);
    if (!binary) doc.Props().ZVFOptions.Exclude(TZVFOption::zvfoSaveBinary);
    doc.Data.AddNLW(QStringLiteral("x"), 0, 0, {}, false);
    // The object belongs to the document; the pointer is used just to set values that differ from
    // a new object's.
    TZVMathDocObject* math = doc.Data.GetDocObjects()->GetFirstObject<TZVMathDocObject>(true);
    math->FontName = QStringLiteral("Latin Modern Math");
    math->FontSizeDouble = 24;
    math->TextColor = clRed;
    const QByteArray bytes = doc.Save();
    ASSERT_TRUE(doc.ok);
    // The block's name line is empty, which gives the two line breaks in a row. The fifth number
    // tells the binary form, 2, from the text form, 0.
    EXPECT_TRUE(bytes.contains(binary ? "-9 2 0 0 2 0 12\r\n\r\n" : "-9 2 0 0 0 0 12\r\n\r\n"));

    TZvfDocument back(false);
    back.Props().ZVFOptions = doc.Props().ZVFOptions;
    ASSERT_TRUE(back.Load(bytes));
    ASSERT_EQ(back.Data.GetDocObjects()->Count(), 1);
    // The cast checks that the class was found again by its stored name.
    auto* read = dynamic_cast<TZVMathDocObject*>(back.Data.GetDocObjects()->Items(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FontName, QStringLiteral("Latin Modern Math"));
    EXPECT_EQ(read->FontSizeDouble, 24);
    EXPECT_EQ(read->TextColor, clRed);
    EXPECT_EQ(back.Save(), bytes);

    // Without the load option, or when inserting, the objects are not taken.
    TZvfDocument ignoring(false);
    ignoring.Props().ZVFOptions.Exclude(TZVFOption::zvfoLoadDocObjects);
    ASSERT_TRUE(ignoring.Load(bytes));
    EXPECT_EQ(ignoring.Data.GetDocObjects()->Count(), 0);
    TZvfDocument inserting(false);
    inserting.Data.AddNLW(QStringLiteral("y"), 0, 0, {}, false);
    ASSERT_TRUE(inserting.Insert(bytes, 1));
    EXPECT_EQ(inserting.Data.GetDocObjects()->Count(), 0);

    // A class nobody registered fails the read and creates nothing.
    QByteArray other = bytes;
    // Both names have 16 characters, so the lengths in the stream stay right and the class name is
    // the one thing wrong.
    const QByteArray name = "TZVMathDocObject", evil = "TZVEvilDocObject";
    // In text form the block is written as hexadecimal digits, so the name has to be replaced in
    // that form.
    if (binary) other.replace(name, evil);
    else other.replace(name.toHex().toUpper(), evil.toHex().toUpper());
    ASSERT_NE(other, bytes);
    TZvfDocument refused(false);
    EXPECT_FALSE(refused.Load(other));
    EXPECT_EQ(refused.Data.GetDocObjects()->Count(), 0);
  }
}

TEST(ZvfReader, NotesNestOnlyAsDeepAsTheReadLimits) {
  // The limits are shared by the whole program, so they are saved here and put back at the end for
  // the tests that follow.
  const vlx::rtl::TReadLimits saved = vlx::rtl::ReadLimits();
  vlx::rtl::TReadLimits limits = saved;
  limits.MaxDocumentNesting = 4;
  vlx::rtl::SetReadLimits(limits);
  // One depth within the limit of 4 and one beyond it.
  for (const int depth : {2, 6}) {
    TZvfDocument doc;
    TCustomZVData* inner = &doc.Data;
    for (int i = 0; i < depth; ++i) {
      auto note = std::make_unique<TZVFootnoteItemInfo>(inner, 0, 1, false);
      // The inner document's address is taken before the note is moved, as the pointer is empty
      // afterwards. It stays valid because the move passes on ownership and not the object.
      TCustomZVData* next = &note->Document();
      inner->AddItem(QString(), std::move(note));
      inner = next;
    }
    inner->AddNLW(QStringLiteral("deep"), 0, 0, {}, false);
    const QByteArray bytes = doc.Save();
    // Saving is not bound by the nesting limit: both depths are written, and the deeper one is
    // refused when it is read.
    ASSERT_TRUE(doc.ok);
    TZvfDocument back;
    EXPECT_EQ(back.Load(bytes), depth == 2) << depth;
  }
  vlx::rtl::SetReadLimits(saved);
}
