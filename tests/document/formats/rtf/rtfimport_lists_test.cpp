// The RTF import's lists: the list table and its overrides, old-style paragraph numbering, the
// markers and their completion from the paragraphs they start, and lists read back from our writer.
#include <gtest/gtest.h>

#include <QFile>

#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;

// Each paragraph as its marker ("ListNo/Level/StartFrom", "R" when it restarts, "-" without list)
// and its text, joined by ";".
QString ListParagraphs(TCustomZVData& aData) {
  QStringList out;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // Index 0 always starts a paragraph, so out.last() below has a string to add to.
    const bool start = i == 0 || (!item->SameAsPrev() && !item->BR());
    if (start) out.append(QString());
    if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(item)) {
      const TZVMarker& k = m->Marker;
      // "[0/1/1]" is list style 0, second level, start value 1; "[0/0/5R]" restarts the first
      // level at 5. "[-]" is a marker item that names no list, which differs from a paragraph with
      // no marker at all: that shows just its text.
      out.last() += k.ListNo < 0 ? QStringLiteral("[-]")
                                 : QStringLiteral("[%1/%2/%3%4]")
                                       .arg(k.ListNo)
                                       .arg(k.Level)
                                       .arg(k.StartFrom)
                                       .arg(k.Reset ? QStringLiteral("R") : QString());
    } else {
      out.last() += item->ItemText;
    }
  }
  return out.join(u';');
}

// Reads aRtf into aData (a second document over a test document's sheet) with the program's settings.
TZVRTFErrorCode ReadWithProgramSettings(TZVRootData& aData, const QByteArray& aRtf) {
  // The settings go into the properties that belong to aData, and have to be in place before the
  // read starts.
  auto* props = static_cast<TZVRTFReaderProperties*>(aData.GetRTFProperties());
  SetProgramRTFReadingSettings(*props);
  vlx::rtl::TBytesStream in(aRtf);
  return props->ReadFromStream(in, aData, false);
}

// The markers' texts as the document numbers them.
QString MarkerTexts(TCustomZVData& aData, const TZVStyle& aStyle) {
  // The marker texts depend on the counters, so these are worked out first, from the first marker
  // on. The list can be null in a document without markers.
  if (TZVMarkerList* list = aData.GetMarkers(false); list && list->Count() > 0)
    list->RecalcCounters(0, aStyle, true);
  QStringList out;
  for (int i = 0; i < aData.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(aData.GetItem(i)))
      out << MarkerAsText(m->Marker, aStyle, true).trimmed();
  return out.join(u' ');
}

// In \\leveltext the first byte is the length of the text, and the bytes \\'00 and \\'01 stand for
// the numbers of levels 0 and 1. The second level's three characters are thus the outer number, a
// dot and its own number, as in "1.a". The indents are in twips.
const QByteArray TwoLevelList =
    "{\\*\\listtable{\\list\\listid7"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03\\'00.\\'01;}\\li1440\\fi-360}}}";

TEST(RtfImportLists, Word97ListsBecomeListStylesAndMarkers) {
  // A paragraph reaches its list in two steps: \\ls1 names an override, and the override names the
  // list by its id, 7. The list's position in the sheet, 0, is what the markers hold.
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}" + TwoLevelList +
                   "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                   "\\pard\\ls1\\ilvl0 one\\par\\pard\\ls1\\ilvl1 sub\\par\\pard\\ls1\\ilvl0 two\\par"
                   "\\pard plain\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // The return to the first level needs no restart mark; the count simply goes on.
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("[0/0/1]one;[0/1/1]sub;[0/0/1]two;plain"));
  ASSERT_EQ(d.Sheet.ListStyles().Count(), 1);
  const TZVListInfo& list = d.Sheet.ListStyles().ListAt(0);
  ASSERT_EQ(list.LevelCount(), 2);
  EXPECT_FALSE(list.Standard());
  EXPECT_EQ(list.Level(0).ListType, TZVListType::zvlstDecimal);
  EXPECT_EQ(list.Level(0).FormatString, QStringLiteral("%s."));
  EXPECT_EQ(list.Level(1).ListType, TZVListType::zvlstLowerAlpha);
  // "%s" takes the first level's number and "%1:s" that of level 1, so "sub" becomes "1.a".
  EXPECT_EQ(list.Level(1).FormatString, QStringLiteral("%s.%1:s"));
  EXPECT_EQ(MarkerTexts(d.Data, d.Sheet), QStringLiteral("1. 1.a 2."));
}

TEST(RtfImportLists, AListStartingAtTheLargestNumberWrapsAround) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0\\levelstartat2147483647"
                   "{\\leveltext\\'02\\'00.;}}}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                   "\\pard\\ls1\\ilvl0 one\\par\\pard\\ls1\\ilvl0 two\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // The start value is the largest 32-bit signed number. The second item must go round to the
  // smallest one, and neither the import nor the numbering may fail on it.
  EXPECT_EQ(MarkerTexts(d.Data, d.Sheet), QStringLiteral("2147483647. -2147483648."));
}

TEST(RtfImportLists, LevelsPastTheLimitAreLeftOutWithAWarning) {
  // A list and an override of 70 levels: 64 are read, and paragraphs of deeper levels get no marker.
  QByteArray levels, overrideLevels;
  // Levels 0 to 69 are written on both sides. With 64 kept, 63 is the deepest level a paragraph
  // can use, and 64 is the first one without a marker.
  for (int l = 0; l < 70; ++l) {
    levels += "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\li720}";
    overrideLevels += "{\\lfolevel\\listoverridestartat\\levelstartat3}";
  }
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\*\\listtable{\\list\\listid7" + levels +
                   "}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount70" + overrideLevels +
                   "\\ls1}}\\pard\\ls1\\ilvl0 a\\par\\pard\\ls1\\ilvl63 b\\par\\pard\\ls1\\ilvl64 c\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // The start value 3 comes from the override, not from the list's own 1, and applies to each
  // level where it is first used.
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("[0/0/3R]a;[0/63/3R]b;c"));
  ASSERT_EQ(d.Sheet.ListStyles().Count(), 1);
  EXPECT_EQ(d.Sheet.ListStyles().ListAt(0).LevelCount(), 64);
  // The list table is read before the overrides, so its warning comes first. The offsets are taken
  // from the warnings themselves: the test fixes their text, order and number, not the positions.
  EXPECT_EQ(d.Props().Warnings.ToLines(),
            QStringList({QStringLiteral("Truncated at offset %1: A list has more than 64 levels; the deeper levels are "
                                        "left out")
                             .arg(d.Props().Warnings.Items()[0].Position.Offset),
                         QStringLiteral("Truncated at offset %1: A list override has more than 64 levels; the deeper "
                                        "levels are left out")
                             .arg(d.Props().Warnings.Items()[1].Position.Offset)}));
  // A read without cuts has no warnings.
  TDoc plain;
  ASSERT_EQ(plain.Read("{\\rtf1\\pard a\\par}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_TRUE(plain.Props().Warnings.IsEmpty());
}

TEST(RtfImportLists, ListStylesAreMatchedOncePerConversion) {
  // Two lists with the same levels: two list styles. A second document with the same lists read
  // into the same style sheet takes the existing ones.
  const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
                         "{\\list\\listid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\li720\\fi-360}}"
                         "{\\list\\listid2{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\li720\\fi-360}}}"
                         "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
                         "\\pard\\ls1\\li720\\fi-360 a\\par\\pard\\ls2\\li720\\fi-360 b\\par}";
  TDoc d;
  ASSERT_EQ(d.Read(rtf), TZVRTFErrorCode::rtf_ec_OK);
  // The second list has the same levels but doesn't take the style made for the first, because one
  // read uses a style for one list only. Sharing it would let the two lists count on from each
  // other.
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("[0/0/1]a;[1/0/1]b"));
  EXPECT_EQ(d.Sheet.ListStyles().Count(), 2);
  // Declared after d, so it is destroyed before the sheet it uses.
  TZVRootData second(&d.Sheet);
  ASSERT_EQ(ReadWithProgramSettings(second, rtf), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(ListParagraphs(second), QStringLiteral("[0/0/1]a;[1/0/1]b"));
  // The second read matches its two lists with the two existing styles in the same order and adds
  // none.
  EXPECT_EQ(d.Sheet.ListStyles().Count(), 2);
}

TEST(RtfImportLists, OverrideStartValuesApplyOnce) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}" + TwoLevelList +
                   "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount1"
                   "{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls1}}"
                   "\\pard\\ls1 five\\par\\pard\\ls1 six\\par\\pard\\ls1\\ilvl1 sub\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // Only the first paragraph carries the override's 5 and the restart. "six" has the plain start
  // value without a restart, so it counts on from 5; restarting there too would number it 5 again.
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("[0/0/5R]five;[0/0/1]six;[0/1/1]sub"));
  // "sub" shows the current number of the level above it, 6, and begins its own count at a.
  EXPECT_EQ(MarkerTexts(d.Data, d.Sheet), QStringLiteral("5. 6. 6.a"));
}

TEST(RtfImportLists, InvalidReferencesKeepNoList) {
  // An override that names no list, an unknown override, levels outside 0..8; old-style numbering
  // without a font table.
  const struct {
    const char* Body;
    const char* Paragraphs;
  } cases[] = {
      {"\\pard\\ls2 x\\par", "x"},  // the override's list id is unknown: list index -1
      {"\\pard\\ls9 x\\par", "x"},
      {"\\pard\\ls1\\ilvl9 x\\par", "x"},
      {"\\pard\\ls1\\ilvl-1 x\\par", "x"},
      {"\\pard\\ls1\\ilvl2147483647 x\\par", "x"},
      {"\\pard\\ls1\\ilvl8 x\\par", "[0/8/1]x"},
  };
  // Each case gets a fresh document, so no list style is left over from the case before. Level 8
  // keeps its marker although the list has just two levels, while level 9 loses it. In the test of
  // the 70 levels, level 63 is accepted because that list really has it.
  for (const auto& c : cases) {
    TDoc d;
    ASSERT_EQ(d.Read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}") + TwoLevelList +
                     "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid99\\ls2}}" +
                     c.Body + "}"),
              TZVRTFErrorCode::rtf_ec_OK)
        << c.Body;
    EXPECT_EQ(ListParagraphs(d.Data), QString::fromLatin1(c.Paragraphs)) << c.Body;
  }
  TDoc noFonts;
  ASSERT_EQ(noFonts.Read("{\\rtf1{\\pn\\pnlvlbody\\pndec{\\pntxta .}}one\\par}"), TZVRTFErrorCode::rtf_ec_OK);
  // The numbering leaves a marker, but one that names no list, and no list style is made for it.
  EXPECT_EQ(ListParagraphs(noFonts.Data), QStringLiteral("[-]one"));
  EXPECT_EQ(noFonts.Sheet.ListStyles().Count(), 0);
}

TEST(RtfImportLists, OldStyleNumbering) {
  // In this older form each paragraph describes its own numbering in a \\pn group, with no list
  // table. The reader has to tell from the formatting which paragraphs belong together.
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
                   "\\pard\\li720\\fi-360{\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}one\\par"
                   "\\pard\\li720\\fi-360{\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}two\\par"
                   "\\pard plain\\par"
                   "\\pard\\li720\\fi-360{\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}again\\par"
                   "\\pard\\li720\\fi-360{\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb \\'b7}}dot\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // Consecutive paragraphs of one level share a list style; after a plain paragraph the same
  // formatting finds it again and restarts.
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("[0/0/1R]one;[0/0/1]two;plain;[0/0/1R]again;[1/0/0R]dot"));
  // Four numbered or bulleted runs of formatting lead to two styles: one for the numbers, found
  // again after the plain paragraph, and one for the bullet.
  ASSERT_EQ(d.Sheet.ListStyles().Count(), 2);
  const TZVListLevel& number = d.Sheet.ListStyles().ListAt(0).Level(0);
  EXPECT_EQ(number.ListType, TZVListType::zvlstDecimal);
  EXPECT_EQ(number.FormatString, QStringLiteral("%s."));
  EXPECT_EQ(d.Sheet.GetAsTwips(number.LeftIndent), 720);
  // The marker stands where the first line would start: left indent 720 plus first-line indent
  // -360 gives 360. The level's own first indent is then 0, or the offset would count twice.
  EXPECT_EQ(d.Sheet.GetAsTwips(number.MarkerIndent), 360);
  EXPECT_EQ(number.FirstIndent, 0);
  const TZVListLevel& bullet = d.Sheet.ListStyles().ListAt(1).Level(0);
  EXPECT_EQ(bullet.ListType, TZVListType::zvlstBullet);
  EXPECT_EQ(bullet.FontName(), QStringLiteral("Symbol"));
  // Only the length is checked, not which character it is.
  EXPECT_EQ(bullet.FormatString.size(), 1);
  // The first eight characters are exactly the three numbers, which leaves out the bullet at the
  // end. The third is 1 because the list restarts after the plain paragraph.
  EXPECT_EQ(MarkerTexts(d.Data, d.Sheet).left(8), QStringLiteral("1. 2. 1."));
}

TEST(RtfImportLists, MarkersCompletedFromTheirParagraphs) {
  // A list style made by the read takes the paragraph's indents and, when its level gives no size,
  // the text's size, style and colour; a list style that existed before stays as it was.
  const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                         "{\\*\\listtable{\\list\\listid3"
                         "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\li720\\fi-360}}}"
                         "{\\*\\listoverridetable{\\listoverride\\listid3\\ls1}}"
                         "\\pard\\ls1\\li1440\\fi-720\\b\\cf1\\fs32 big\\par}";
  TDoc d;
  ASSERT_EQ(d.Read(rtf), TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Sheet.ListStyles().Count(), 1);
  const TZVListLevel& level = d.Sheet.ListStyles().ListAt(0).Level(0);
  // The list table says 720 and -360, but the paragraph's own 1440 and -720 win: the text is at
  // 1440 and the marker at 1440 - 720 = 720.
  EXPECT_EQ(d.Sheet.GetAsTwips(level.LeftIndent), 1440);
  EXPECT_EQ(d.Sheet.GetAsTwips(level.MarkerIndent), 720);
  EXPECT_EQ(level.FirstIndent, 0);
  ASSERT_TRUE(level.FontObject());
  // \\fs32 is in half-points, so the marker's size is 16 points.
  EXPECT_EQ(level.FontObject()->Size, 16);
  // The value for bold alone, from the paragraph's \\b.
  EXPECT_EQ(level.FontObject()->Style, 1);
  // Red is in the lowest byte, so \\red255 reads as 0x0000FF.
  EXPECT_EQ(level.FontObject()->Color, 0x0000FFu);
  // The paragraph style has the marker's first indent.
  EXPECT_EQ(d.Sheet.ParaStyles()[d.Data.GetItem(0)->ParaNo].FirstIndent(), 0);
  // The marker and the text after it are items of one paragraph, so they must share a paragraph
  // style.
  EXPECT_EQ(d.Data.GetItem(1)->ParaNo, d.Data.GetItem(0)->ParaNo);

  // Read again into the same sheet: the level (now 1440/720, 16 points) no longer equals the RTF's
  // 720/360, so a new style is made; the one that existed is left alone.
  TZVRootData second(&d.Sheet);
  // The paragraph's indents are changed, so the new style can be told from the old one by its left
  // indent, 2160 against 1440.
  ASSERT_EQ(ReadWithProgramSettings(second, QByteArray(rtf).replace("\\li1440\\fi-720", "\\li2160\\fi-360")),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Sheet.ListStyles().Count(), 2);
  EXPECT_EQ(d.Sheet.GetAsTwips(d.Sheet.ListStyles().ListAt(0).Level(0).LeftIndent), 1440);
  EXPECT_EQ(d.Sheet.GetAsTwips(d.Sheet.ListStyles().ListAt(1).Level(0).LeftIndent), 2160);
}

TEST(RtfImportLists, NotesAndHeadersInsideListParagraphs) {
  // The header converts the list table for itself; a note read in the middle of a list paragraph
  // leaves that paragraph's marker to be completed by the paragraph.
  TDoc d;
  // Turned off so that the footnote in the middle of the paragraph is really read.
  d.Props().IgnoreNotes = false;
  // SetHeader gets only the address, so the header has to live through the read. It uses the same
  // sheet as the main document, so list styles from both end up in one table.
  TZVRootData header(&d.Sheet);
  header.RootProperties()->UseStyleTemplates = true;
  d.Data.RootProperties()->SetHeader(&header, TZVHFType::zvhftNormal);
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}" + TwoLevelList +
                   "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                   "{\\header\\pard\\ls1\\ilvl1 head\\par}"
                   "\\pard\\ls1\\li1440\\fi-360 one{\\chftn}{\\footnote\\pard note\\par\\pard plain\\par} more\\par"
                   "\\pard\\ls1\\li1440\\fi-360 two\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // The header comes first in the RTF, so its list takes style 0 and the main text's conversion of
  // the same list takes style 1.
  EXPECT_EQ(ListParagraphs(header), QStringLiteral("[0/1/1]head"));
  // "one" and "more" stay one paragraph under one marker, and the note's paragraphs don't show up
  // in the main text.
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("[1/0/1]one more;[1/0/1]two"));
  // 1440 is the paragraph's indent, where the list table has 720. It shows that the \\pard inside
  // the note didn't end or spoil the completion of the marker.
  EXPECT_EQ(d.Sheet.GetAsTwips(d.Sheet.ListStyles().ListAt(1).Level(0).LeftIndent), 1440);
}

TEST(RtfImportLists, OtherStyleModesMakeNoMarkers) {
  TDoc d;
  // In this mode the reader chooses among existing styles and adds none, so neither the list table
  // nor a \\pn group can give a list style.
  d.Props().ParaStyleMode = TZVReaderStyleMode::zvrsUseClosest;
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}" + TwoLevelList +
                   "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                   "\\pard\\ls1 one\\par{\\pn\\pnlvlbody\\pndec}two\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(ListParagraphs(d.Data), QStringLiteral("one;two"));
  EXPECT_EQ(d.Sheet.ListStyles().Count(), 0);
}

TEST(RtfImportLists, WriterOutputReadsBackWithTheSameLists) {
  TDoc source;
  TZVListInfo& list = source.Sheet.ListStyles().Add();
  // Removes the levels that a new list may start with, so that the three added below are levels 0
  // to 2.
  list.ClearLevels();
  const TZVListType types[] = {TZVListType::zvlstDecimal, TZVListType::zvlstLowerAlpha, TZVListType::zvlstUpperRoman};
  const char* formats[] = {"%s.", "%s.%1:s)", "(%2:s)"};
  for (int l = 0; l < 3; ++l) {
    TZVListLevel& level = list.AddLevel();
    level.ListType = types[l];
    level.FormatString = QString::fromLatin1(formats[l]);
    // Each level stands 720 twips further in, with its marker 360 before the text: 720 and 360 for
    // level 0, 2160 and 1800 for level 2.
    level.LeftIndent = source.Sheet.TwipsToUnits(720 * (l + 1));
    level.MarkerIndent = source.Sheet.TwipsToUnits(720 * l + 360);
    level.FirstIndent = 0;
    // Start values 1, 2 and 3, different from each other, so a level that lost its own value would
    // show a wrong first number.
    level.StartFrom = l + 1;
  }
  TZVListLevel& bullets = source.Sheet.ListStyles().Add().AddLevel();
  bullets.ListType = TZVListType::zvlstBullet;
  bullets.FormatString = QString(QChar(0x2022));
  const int levels[] = {0, 1, 1, 2, 0};
  for (int i = 0; i < 5; ++i) {
    source.Data.AddNL(QStringLiteral("item %1").arg(i), 0, 0);
    // The marker is set on the text just added, so the index must be taken after AddNL.
    source.Data.SetListMarkerInfo(source.Data.ItemCount() - 1, 0, levels[i], 1, 0, false);
  }
  source.Data.AddNL(QStringLiteral("dot"), 0, 0);
  source.Data.SetListMarkerInfo(source.Data.ItemCount() - 1, 1, 0, 1, 0, false);
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  ASSERT_TRUE(
      SaveRTFToStream(source.Data, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false));
  TDoc back;
  ASSERT_EQ(back.Read(out.Bytes()), TZVRTFErrorCode::rtf_ec_OK);
  // With levels 0, 1, 1, 2, 0 the second level starts at 2 and gives b, then c; the third starts
  // at 3, which is III. The last item goes back to level 0 and counts on to 2.
  EXPECT_EQ(MarkerTexts(back.Data, back.Sheet).toStdString(), "1. 1.b) 1.c) (III) 2. \u2022");
  QStringList got, want;
  for (TDoc* d : {&source, &back})
    for (int i = 0; i < d->Data.ItemCount(); ++i)
      if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(d->Data.GetItem(i))) {
        // The level is looked up through the marker, so only levels in use are compared, and the
        // list may have another number in the second sheet.
        const TZVListLevel* v = m->Marker.GetLevelInfo(d->Sheet);
        ASSERT_NE(v, nullptr);
        // The indents are compared in twips, the unit the RTF stores them in.
        QStringList facts{QString::number(static_cast<int>(v->ListType)), v->FormatString,
                          QString::number(d->Sheet.GetAsTwips(v->LeftIndent)),
                          QString::number(d->Sheet.GetAsTwips(v->MarkerIndent))};
        // Left out for bullets, which don't count, so a different start value there is no loss.
        if (v->HasNumbering()) facts << QString::number(v->StartFrom);
        (d == &source ? want : got) << facts.join(u' ');
      }
  // One entry for each marker in document order, so a marker that is lost, added or moved to
  // another level makes the lists differ.
  EXPECT_EQ(got, want);
}

TEST(RtfImportLists, AcceptanceListsNumberAsTheSource) {
  TDoc d;
  QFile file(vlx::testing::GoldenPath(QStringLiteral("rtf/accept"), QStringLiteral("libreoffice.rtf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_EQ(d.Read(file.readAll()), TZVRTFErrorCode::rtf_ec_OK);
  // Three bullets, of which the middle one is nested, then two numbers and a nested number that
  // begins its own count at 1.
  EXPECT_EQ(MarkerTexts(d.Data, d.Sheet), QStringLiteral("\u2022 \u2022 \u2022 1. 2. 1."));
}

}  // namespace
