// The RTF import into documents: paragraph texts and formatting of small inputs (the case table),
// tables, lists, links, the settings object, the entry points, and name.rtf / name.model.txt pairs
// of tests/document/formats/rtf/reader read with the program's settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "document/formats/registry.h"
#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvdump.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;

// The paragraphs of a document, each item's text joined (line breaks as "|").
QStringList Paragraphs(TCustomZVData& aData) {
  QStringList paras;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // An item opens a paragraph unless it continues the previous item or follows a line break. The
    // isEmpty() test makes the first item open one whatever its flags say, so last() below has an
    // element to work on. An empty document gives an empty list.
    if (paras.isEmpty() || (!item->SameAsPrev() && !item->BR())) paras.append(QString());
    if (item->BR()) paras.last() += u'|';
    // Items with a negative StyleNo, such as notes and pictures, add no text here. Tables are the
    // exception and get a placeholder, so a test can see where a table stands among the
    // paragraphs.
    if (item->StyleNo >= 0) paras.last() += item->ItemText;
    if (item->StyleNo == zvsTable) paras.last() += QStringLiteral("[table]");
  }
  return paras;
}

TEST(RtfImport, ParagraphTexts) {
  const struct {
    const char* Rtf;
    // Paragraphs are separated by ";" and line breaks inside one are shown as "|", so "a;;b" has
    // an empty paragraph in the middle.
    const char* Paragraphs;
  } cases[] = {
      {"{\\rtf1 a\\par\\par b}", "a;;b"},
      {"{\\rtf1 a\\line b}", "a|b"},
      {"{\\rtf1\\ansi\\uc1 caf\\u233?\\u8364?}", "caf\u00e9\u20ac"},
      {"{\\rtf1 {\\*\\unknown x}y}", "y"},
      {"{\\rtf1 {\\unknown x}y}", "xy"},
      {"{\\rtf1 a{\\v b\\par}c}", "ac"},
      {"{\\rtf1 \\u55357\\u56832 ?}", "\U0001F600"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\f0 \\'cf\\'f0\\'e8}", "\u041f\u0440\u0438"},
      {"{\\rtf1 \\trowd\\cellx1000\\intbl A\\cell\\row after}", "[table];after"},
  };
  for (const auto& c : cases) {
    TDoc d;
    // Comparing names instead of enum values makes a failure print which code came back.
    ASSERT_EQ(RTFErrorCodeName(d.Read(c.Rtf)), QStringLiteral("rtf_ec_OK")) << c.Rtf;
    EXPECT_EQ(Paragraphs(d.Data).join(u';'), QString::fromUtf8(c.Paragraphs)) << c.Rtf;
  }
}

// With hidden text kept, the \par inside the hidden group counts too: the same input that gives
// "ac" in ParagraphTexts now gives "ab" and "c".
TEST(RtfImport, WinHelpKeepsHiddenText) {
  TDoc d;
  d.Props().SkipHiddenText = false;
  d.Props().IgnoreNotes = false;
  ASSERT_EQ(d.Read("{\\rtf1 a{\\v b\\par}c}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(Paragraphs(d.Data).join(u';'), QStringLiteral("ab;c"));
  // The hidden "b" has a style of its own, so it is a separate item between "a" and "c", at index
  // 1.
  int hiddenStyle = d.Data.GetItem(1)->StyleNo;
  EXPECT_TRUE(d.Sheet.TextStyles()[hiddenStyle].Options().Contains(TZVTextOption::zvteoHidden));
}

// The inputs are, in order, a group left open at the end, a closing brace with no group to close,
// a \' not followed by hex digits, and a picture started inside a picture.
TEST(RtfImport, ResultCodesAndWhatStays) {
  const struct {
    const char* Rtf;
    TZVRTFErrorCode Code;
  } cases[] = {
      {"{\\rtf1 a", TZVRTFErrorCode::rtf_ec_UnmatchedBrace},
      {"}", TZVRTFErrorCode::rtf_ec_StackUnderflow},
      {"{\\rtf1 \\'zz}", TZVRTFErrorCode::rtf_ec_InvalidHex},
      {"{\\rtf1 {\\pict{\\pict 00}}}", TZVRTFErrorCode::rtf_ec_InvalidPicture},
  };
  for (const auto& c : cases) {
    TDoc d;
    EXPECT_EQ(RTFErrorCodeName(d.Read(c.Rtf)), RTFErrorCodeName(c.Code)) << c.Rtf;
    // The settings object keeps the code that Read returned, so a caller can still ask for it
    // afterwards.
    EXPECT_EQ(d.Props().ErrorCode, c.Code);
  }
  // A failed read does not roll the document back. "kept" was finished by its \par and stays;
  // "lost" was still pending when the input ended and does not reach the document.
  TDoc partial;
  EXPECT_EQ(partial.Read("{\\rtf1 kept\\par lost"), TZVRTFErrorCode::rtf_ec_UnmatchedBrace);
  EXPECT_EQ(Paragraphs(partial.Data).join(u';'), QStringLiteral("kept"));
}

// Through the registry: a result code is EZediVeruError with its name, an exception inside the read
// passes as it was raised, and what the read cut reaches the caller's warnings.
TEST(RtfImport, TheRegistrysReadRaisesOrWarns) {
  const auto read = [](TDoc& d, const QByteArray& aRtf, vlx::rtl::TReadWarnings& aWarnings) {
    vlx::rtl::TBytesStream in(aRtf);
    TZVFormatRegistry::Global().Read(in, {.Style = &d.Sheet, .Data = &d.Data}, TZVRtfReadOptions{}, aWarnings);
  };
  vlx::rtl::TReadWarnings warnings;
  TDoc broken;
  // The call must not return normally: without ADD_FAILURE a read that raised nothing would pass,
  // because the check in the handler would not run.
  try {
    read(broken, "{\\rtf1 a", warnings);
    ADD_FAILURE() << "no error";
  } catch (const EZediVeruError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("rtf_ec_UnmatchedBrace"));
  }
  TDoc hooked;
  // The hook raises from inside the read. The exact exception type is expected below, so the
  // registry must not turn the exception into its own error type.
  hooked.Data.RootEvents()->OnStyleTemplatesChange = [] {
    throw vlx::rtl::EConvertError(QStringLiteral("raised by the hook"));
  };
  EXPECT_THROW(read(hooked, "{\\rtf1 a}", warnings), vlx::rtl::EConvertError);
  // Neither failed read left a warning. The count of one further down relies on this, since the
  // same warnings object is used again.
  EXPECT_TRUE(warnings.IsEmpty());

  QByteArray levels;
  // 65 levels are one more than the 64 that are kept, the smallest input that has to cut a level.
  for (int i = 0; i < 65; ++i) levels += "{\\listlevel}";
  TDoc deep;
  read(deep, "{\\rtf1{\\*\\listtable{\\list\\listid7" + levels + "}} a}", warnings);
  ASSERT_EQ(warnings.Total(), 1);
  EXPECT_EQ(warnings.Items()[0].Text, QStringLiteral("A list has more than 64 levels; the deeper levels are left out"));
}

// The expected items are "plain ", "bold", a space, "red", a space, "marked" and "shaded", indexes
// 0 to 6. The style checks below depend on this split, so changing a space in the input can shift
// the indexes.
TEST(RtfImport, FormattingBecomesStyles) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial Cyr;}{\\f1\\fcharset204 Times Cyr;}}"
                   "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;}"
                   "\\f1 plain {\\b bold} {\\i\\cf1 red} {\\highlight3 marked}\\par"
                   "\\pard\\qc\\shading2000 shaded\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_GE(d.Data.ItemCount(), 7);
  const auto style = [&](int aItem) -> const TFontInfo& {
    return d.Sheet.TextStyles()[d.Data.GetItem(aItem)->StyleNo];
  };
  // The font table says "Times Cyr"; the script suffix is dropped from the name and the charset
  // carries that information instead.
  EXPECT_EQ(style(0).FontName(), QStringLiteral("Times"));
  EXPECT_EQ(style(0).Charset(), 204);
  EXPECT_TRUE(style(1).Style().Contains(TFontStyle::fsBold));
  EXPECT_TRUE(style(3).Style().Contains(TFontStyle::fsItalic));
  EXPECT_EQ(style(3).Color(), clRed);
  // Colours hold red in the lowest byte, so the table's third entry, red 255 and green 255 with no
  // blue, is 0x00FFFF. The colour table starts with an empty entry 0, which is why \cf1 is red and
  // \highlight3 is this yellow.
  EXPECT_EQ(style(5).BackColor(), 0x00FFFF);
  // The same formatting again reuses the style.
  EXPECT_EQ(d.Data.GetItem(0)->StyleNo, d.Data.GetItem(2)->StyleNo);
  const TParaInfo& centred = d.Sheet.ParaStyles()[d.Data.GetItem(d.Data.ItemCount() - 1)->ParaNo];
  EXPECT_EQ(centred.Alignment(), TZVAlignment::zvaCenter);
  // \shading counts hundredths of a percent: 2000 is 20 percent black on white, and 255 * 0.8 =
  // 204 = 0xCC for each channel.
  EXPECT_EQ(centred.Background().Color(), 0xCCCCCC);
}

// The address has its %20 decoded, the \o switch becomes the hint, and a \l target without an
// address becomes "#" plus the name. The space between the two fields is an item of its own and
// must not take over the link style.
TEST(RtfImport, Hyperlinks) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://e.com/a%20b\" \\\\o \"tip\"}{\\fldrslt link}}"
                   " {\\field{\\*\\fldinst HYPERLINK \\\\l \"part\"}{\\fldrslt local}}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 3);
  EXPECT_EQ(d.Data.GetItem(0)->ItemText, QStringLiteral("link"));
  EXPECT_EQ(d.Data.GetItem(0)->Tag, QStringLiteral("http://e.com/a b"));
  EXPECT_EQ(d.Data.GetItem(0)->Hint, QStringLiteral("tip"));
  EXPECT_TRUE(d.Sheet.TextStyles()[d.Data.GetItem(0)->StyleNo].Jump());
  EXPECT_FALSE(d.Sheet.TextStyles()[d.Data.GetItem(1)->StyleNo].Jump());
  EXPECT_EQ(d.Data.GetItem(2)->Tag, QStringLiteral("#part"));
}

// The bookmark starts before "b", so the checkpoint belongs to the second item and adds no item of
// its own.
TEST(RtfImport, BookmarksBecomeCheckpoints) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1 a\\par {\\*\\bkmkstart here}b{\\*\\bkmkend here}\\par}"), TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 2);
  ASSERT_NE(d.Data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(d.Data.GetItem(1)->Checkpoint->Name, QStringLiteral("here"));
}

// Gives null both for an index past the end and for an item that is no table, so a caller can
// check both with one ASSERT_NE. The lower bound is not checked.
TZVTableItemInfo* TableAt(TCustomZVData& aData, int aItem) {
  return aItem < aData.ItemCount() ? dynamic_cast<TZVTableItemInfo*>(aData.GetItem(aItem)) : nullptr;
}

// A position covered by a merged neighbour has no cell object. The "<merged>" text keeps it apart
// from a cell that exists but is empty.
QString CellText(TZVTableItemInfo& t, int r, int c) {
  TZVTableCellData* cell = t.Cells(r, c);
  return cell ? Paragraphs(*cell).join(u';') : QStringLiteral("<merged>");
}

TEST(RtfImport, Tables) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1\\trowd\\trrh-400\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 1);
  TZVTableItemInfo* t = TableAt(d.Data, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RowCount(), 1);
  EXPECT_EQ(t->ColCount(), 2);
  EXPECT_EQ(CellText(*t, 0, 0), QStringLiteral("A"));
  EXPECT_EQ(CellText(*t, 0, 1), QStringLiteral("B"));
  // A negative \trrh means an exact row height. The sign is dropped and 400 twips, converted to
  // the style sheet's units, becomes the cell's height.
  EXPECT_EQ(t->Cells(0, 0)->BestHeight, d.Sheet.TwipsToUnits(400));

  // Row 0 merges its first two columns, and column 0 is merged over rows 1 and 2, so positions
  // (0,1) and (2,0) have no cell. The covered cells still need their \cell in the input, or the
  // texts after them would land one column too early. The last cell holds a nested table followed
  // by the paragraph "H".
  TDoc merged;
  ASSERT_EQ(merged.Read("{\\rtf1"
                        "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl AB\\cell\\cell C\\cell\\row"
                        "\\trowd\\clvmgf\\cellx1000\\cellx2000\\cellx3000\\intbl D\\cell E\\cell F\\cell\\row"
                        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\cellx3000\\intbl \\cell G\\cell"
                        "{\\trowd\\cellx500\\cellx3000\\intbl\\itap2 n1\\nestcell n2\\nestcell\\nestrow}H\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  t = TableAt(merged.Data, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RowCount(), 3);
  ASSERT_EQ(t->ColCount(), 3);
  EXPECT_EQ(CellText(*t, 0, 0), QStringLiteral("AB"));
  EXPECT_EQ(t->Cells(0, 1), nullptr);
  EXPECT_EQ(CellText(*t, 1, 0), QStringLiteral("D"));
  EXPECT_EQ(t->Cells(2, 0), nullptr);
  EXPECT_EQ(CellText(*t, 2, 1), QStringLiteral("G"));
  TZVTableItemInfo* inner = TableAt(*t->Cells(2, 2), 0);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->ColCount(), 2);
  EXPECT_EQ(CellText(*inner, 0, 1), QStringLiteral("n2"));
  EXPECT_EQ(Paragraphs(*t->Cells(2, 2)).join(u';'), QStringLiteral("[table];H"));
}

// Oversized input must be cut or refused with a result code, without failing in the reader itself:
// too many rows, too many columns, deep table nesting, and too many open groups.
TEST(RtfImport, TableLimits) {
  QByteArray rows = "{\\rtf1";
  for (int r = 0; r < 10001; ++r) rows += "\\trowd\\cellx100\\intbl x\\cell\\row";
  rows += "}";
  TDoc d;
  ASSERT_EQ(d.Read(rows), TZVRTFErrorCode::rtf_ec_OK);
  // Row 10001 is not lost: it starts a second table, so the document has two items.
  ASSERT_EQ(d.Data.ItemCount(), 2);
  EXPECT_EQ(TableAt(d.Data, 0)->RowCount(), 10000);
  EXPECT_EQ(TableAt(d.Data, 1)->RowCount(), 1);
  QByteArray wide = "{\\rtf1\\trowd";
  for (int c = 1; c <= 1005; ++c) wide += "\\cellx" + QByteArray::number(c * 10);
  for (int c = 1; c <= 1005; ++c) wide += "\\intbl " + QByteArray::number(c) + "\\cell";
  wide += "\\row}";
  TDoc w;
  ASSERT_EQ(w.Read(wide), TZVRTFErrorCode::rtf_ec_OK);
  TZVTableItemInfo* t = TableAt(w.Data, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ColCount(), 1000);
  // The last column kept is index 999, whose text is "1000". Only the beginning is compared, so
  // the test does not fix where the text of the five surplus cells goes.
  EXPECT_TRUE(CellText(*t, 0, 999).startsWith(QStringLiteral("1000"))) << CellText(*t, 0, 999).toStdString();
  TDoc nested;
  QByteArray deep = "{\\rtf1";
  for (int i = 1; i <= 10000; ++i) deep += "\\intbl\\itap" + QByteArray::number(i) + " x\\nestcell";
  deep += "}";
  EXPECT_EQ(nested.Read(deep), TZVRTFErrorCode::rtf_ec_OK);
  // The groups are never closed either, but the group limit is hit before the end of input, so the
  // code is the overflow and not the unmatched brace.
  EXPECT_EQ(nested.Read("{\\rtf1" + QByteArray(100000, '{')), TZVRTFErrorCode::rtf_ec_StackOverflow);
  // A huge nesting number alone must not cost work or memory in proportion to it; this one has to
  // be read like any other input.
  EXPECT_EQ(nested.Read("{\\rtf1\\intbl\\itap1000000000 x\\cell}"), TZVRTFErrorCode::rtf_ec_OK);
}

// A paragraph finds its list through \ls, the override table and the list id. Level 9 does not
// exist in the list and \ls7 has no override, so "bad" and "none" stay as paragraphs without a
// marker.
TEST(RtfImport, ListsBecomeListStylesAndMarkers) {
  TDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\*\\listtable{\\list\\listid5"
                   "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}\\li720\\fi-360}"
                   "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'01.;}\\li1440\\fi-360}}}"
                   "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}"
                   "\\pard\\ls1\\ilvl0 one\\par\\pard\\ls1\\ilvl1 two\\par\\pard\\ls1\\ilvl9 bad\\par"
                   "\\pard\\ls7 none\\par\\pard plain\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  QStringList kinds;
  for (int i = 0; i < d.Data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = d.Data.GetItem(i);
    if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(item)) {
      const TZVListLevel& level = d.Sheet.ListStyles().ListAt(m->Marker.ListNo).Level(m->Marker.Level);
      // The text is the marker's level, then its list type as a number: "marker0:0" is the bullet
      // level and "marker1:3" the decimal one.
      kinds << QStringLiteral("marker%1:%2").arg(m->Marker.Level).arg(static_cast<int>(level.ListType));
    } else {
      kinds << item->ItemText;
    }
  }
  EXPECT_EQ(kinds.join(u';'), QStringLiteral("marker0:0;one;marker1:3;two;bad;none;plain"));
}

TEST(RtfImport, PicturesAndTheEntryPoints) {
  QTemporaryDir dir;
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pic.png"))));
  QFile rtf(dir.filePath(QStringLiteral("doc.rtf")));
  ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
  // The first picture name is relative and must be looked up in the folder of doc.rtf. The second
  // points one folder up and leaves no item, as the expected list shows.
  rtf.write(
      "{\\rtf1 before {\\field{\\*\\fldinst INCLUDEPICTURE \"pic.png\"}{\\fldrslt }}"
      "{\\field{\\*\\fldinst INCLUDEPICTURE \"../pic.png\"}{\\fldrslt }} after}");
  // Closing writes the buffered text out; LoadRTF opens the file again by its name.
  rtf.close();
  TDoc d;
  vlx::rtl::TReadWarnings warnings;
  ASSERT_TRUE(d.Data.LoadRTF(dir.filePath(QStringLiteral("doc.rtf")), warnings));
  QStringList items;
  for (int i = 0; i < d.Data.ItemCount(); ++i) {
    auto* g = dynamic_cast<TZVGraphicItemInfo*>(d.Data.GetItem(i));
    items << (g ? QStringLiteral("picture %1x%2").arg(g->Image()->Width()).arg(g->Image()->Height())
                : d.Data.GetItem(i)->ItemText);
  }
  EXPECT_EQ(items.join(u';'), QStringLiteral("before ;picture 5x3; after"));
  // The folder used to find the pictures must not remain in the settings, where a later read would
  // use it.
  EXPECT_TRUE(d.Props().BasePath.isEmpty());
  TDoc s;
  vlx::rtl::TBytesStream bad(QByteArray("{\\rtf1 x"));
  // These entry points report failure as false, both for broken RTF and for a file that does not
  // exist.
  EXPECT_FALSE(s.Data.LoadRTFFromStream(bad, warnings));
  EXPECT_FALSE(s.Data.LoadRTF(dir.filePath(QStringLiteral("missing.rtf")), warnings));
}

TEST(RtfImport, MergeFieldsCustomPictureItemsAndPictureBorders) {
  TDoc d;
  // The hook supplies both tag and text. The field's stored result "x" is not used, and the name
  // arrives without the MERGEFORMAT switch.
  d.Data.RootEvents()->OnReadMergeField = [](TCustomZVData&, const QString& aName, const QString&, TZVLoadFormat,
                                             std::int32_t&, QString& aTag, QString& aText) {
    aTag = QStringLiteral("merge:") + aName;
    aText = QStringLiteral("<") + aName + u'>';
  };
  const QByteArray pict = "{\\pict\\pngblip " + vlx::testing::SolidPng(4, 2, Qt::red).toHex() + "}";
  ASSERT_EQ(d.Read("{\\rtf1 {\\field{\\*\\fldinst MERGEFIELD Customer \\* MERGEFORMAT}{\\fldrslt x}}"
                   "{\\chbrdr\\brdrs\\brdrw30\\brsp45 " +
                   pict + "}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 2);
  EXPECT_EQ(d.Data.GetItem(0)->ItemText, QStringLiteral("<Customer>"));
  EXPECT_EQ(d.Data.GetItem(0)->Tag, QStringLiteral("merge:Customer"));
  std::int32_t width = 0, spacing = 0;
  EXPECT_TRUE(d.Data.GetItem(1)->GetExtraIntProperty(TZVExtraItemProperty::zvepBorderWidth, width));
  EXPECT_TRUE(d.Data.GetItem(1)->GetExtraIntProperty(TZVExtraItemProperty::zvepSpacing, spacing));
  // \brdrw and \brsp are in twips and are stored converted to the style sheet's units.
  EXPECT_EQ(width, d.Sheet.TwipsToUnits(30));
  EXPECT_EQ(spacing, d.Sheet.TwipsToUnits(45));
  // The owner's hook makes the picture's item.
  TDoc custom;
  int calls = 0;
  custom.Props().OnCustomImageItem = [&](TCustomZVData& aData, std::unique_ptr<TZVGraphic>& aGraphic, bool,
                                         std::unique_ptr<TCustomZVItemInfo>& aItem, bool&, TZVRTFPicture*,
                                         const QString&, QString& aName) {
    ++calls;
    // The hook returns a text item in place of a picture, and the name it sets becomes the item's
    // text. This proves that the item comes from the hook, with the graphic already decoded to 4
    // by 2 pixels.
    auto item = std::make_unique<TZVTextItemInfo>(&aData);
    aName = QStringLiteral("[%1x%2]").arg(aGraphic->Width()).arg(aGraphic->Height());
    aItem = std::move(item);
  };
  ASSERT_EQ(custom.Read("{\\rtf1 " + pict + "}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(custom.Data.ItemCount(), 1);
  EXPECT_EQ(custom.Data.GetItem(0)->ItemText, QStringLiteral("[4x2]"));
}

TEST(RtfImport, DocumentParametersWhenAsked) {
  TDoc d;
  d.Props().ReadDocParameters = true;
  d.Props().IgnoreNotes = false;
  ASSERT_EQ(d.Read("{\\rtf1{\\info{\\title T}{\\author A}}\\paperw11906\\paperh16838\\margl1000\\margr900"
                   "\\margt800\\margb700\\landscape\\viewscale150\\viewzk1\\facingp\\margmirror"
                   "\\ftnrstpg\\titlepg\\headery500\\footery400 x}"),
            TZVRTFErrorCode::rtf_ec_OK);
  const TZVDocParameters* p = d.Data.GetDocParameters(false);
  ASSERT_NE(p, nullptr);
  // Lengths are converted back to twips before comparing, so the parameters' own units do not
  // matter but the round trip must be exact.
  EXPECT_EQ(p->ToTwips(p->PageWidth), 11906);
  EXPECT_EQ(p->ToTwips(p->PageHeight), 16838);
  EXPECT_EQ(p->ToTwips(p->LeftMargin), 1000);
  EXPECT_EQ(p->ToTwips(p->RightMargin), 900);
  EXPECT_EQ(p->ToTwips(p->TopMargin), 800);
  EXPECT_EQ(p->ToTwips(p->BottomMargin), 700);
  EXPECT_EQ(p->ToTwips(p->HeaderY), 500);
  EXPECT_EQ(p->ToTwips(p->FooterY), 400);
  EXPECT_EQ(p->Orientation, TZVPrinterOrientation::poLandscape);
  EXPECT_EQ(p->ZoomPercent, 150);
  EXPECT_EQ(p->ZoomMode, TZVZoomMode::zvzmFullPage);
  EXPECT_TRUE(p->FacingPages);
  EXPECT_TRUE(p->MirrorMargins);
  EXPECT_TRUE(p->TitlePage);
  EXPECT_EQ(p->Title, QStringLiteral("T"));
  // \ftnrstpg, the restart of footnote numbers on each page, is kept in the style sheet and not in
  // the document parameters.
  EXPECT_TRUE(d.Sheet.FootnotePageReset);
  // Inserting leaves them alone.
  TDoc inserting;
  inserting.Props().ReadDocParameters = true;
  inserting.Data.AddNL(QStringLiteral("x"), 0, 0);
  vlx::rtl::TBytesStream in(QByteArray("{\\rtf1\\paperw5000 y}"));
  // The last argument asks for an insertion. ReadDocParameters is on, yet \paperw must not even
  // create a parameters object.
  ASSERT_EQ(inserting.Props().ReadFromStream(in, inserting.Data, true), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(inserting.Data.GetDocParameters(false), nullptr);
}

// The first note has an automatic mark, so its format string is empty. For the second the "*"
// leaves the text, "b x*" becoming "b x", and turns into the format string. The third directly
// follows a note, so there is no character to take as its mark.
TEST(RtfImport, NotesWhenNotIgnored) {
  TDoc d;
  d.Props().IgnoreNotes = false;
  ASSERT_EQ(d.Read("{\\rtf1 a\\chftn{\\footnote\\chftn  note one}b x*{\\footnote literal}"
                   "{\\footnote\\ftnalt end}c}"),
            TZVRTFErrorCode::rtf_ec_OK);
  QStringList items;
  for (int i = 0; i < d.Data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = d.Data.GetItem(i);
    if (auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(item))
      items << item->ItemClassName() + u'(' + note->FormatString + u':' + Paragraphs(note->Document()).join(u';') +
                   u')';
    else items << item->ItemText;
  }
  EXPECT_EQ(items.join(u'|'), QStringLiteral("a|TZVFootnoteItemInfo(: note one)|b x|TZVFootnoteItemInfo(*:literal)|"
                                             "TZVEndnoteItemInfo(:end)|c"));
  auto* first = dynamic_cast<TCustomZVNoteItemInfo*>(d.Data.GetItem(1));
  ASSERT_NE(first, nullptr);
  // The \chftn inside the note becomes a reference item at its start. It adds nothing to the
  // paragraph text, which therefore begins with the space after it.
  EXPECT_NE(dynamic_cast<TZVNoteReferenceItemInfo*>(first->Document().GetItem(0)), nullptr);
  TDoc ignored;
  ASSERT_EQ(ignored.Read("{\\rtf1 a\\chftn{\\footnote\\chftn n}b}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(Paragraphs(ignored.Data).join(u';'), QStringLiteral("ab"));
}

TEST(RtfImport, SettingsObject) {
  TDoc d;
  TZVRTFReaderProperties& p = d.Props();
  // A refused value must leave the old one in place, so the number is still 0 afterwards.
  EXPECT_THROW(p.SetTextStyleNo(-1), vlx::rtl::Exception);
  EXPECT_EQ(p.TextStyleNo(), 0);
  p.SetUnicodeMode(TZVReaderUnicode::zvruNoUnicode);
  // Asking for no Unicode is not kept as given: the setter stores the Unicode-only mode instead.
  EXPECT_EQ(p.UnicodeMode(), TZVReaderUnicode::zvruOnlyUnicode);
  TZVRTFReaderProperties other(&d.Data);
  other.BasePathLinks = true;
  other.ReadDocParameters = true;
  other.IgnoreTables = true;
  other.SetParaStyleNo(3);
  // Assign copies just part of the settings: BasePathLinks and ReadDocParameters keep the target's
  // own values, while IgnoreTables and the paragraph style number are taken over.
  p.Assign(other);
  EXPECT_FALSE(p.BasePathLinks);
  EXPECT_FALSE(p.ReadDocParameters);
  EXPECT_TRUE(p.IgnoreTables);
  EXPECT_EQ(p.ParaStyleNo(), 3);
  // Loading into an empty root document is no insertion; into one with items it is.
  p.IgnoreTables = false;
  ASSERT_EQ(d.Read("{\\rtf1 a}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_FALSE(p.InsertFlag);
  ASSERT_EQ(d.Read("{\\rtf1 b}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_TRUE(p.InsertFlag);
}

// The index passed in is where the content goes, here before "last", and comes back as the index
// of the first inserted item. NonFirstItemsAdded leaves that first item out, so "x" and "y" count
// as 1.
TEST(RtfImport, InsertionIntoTheEditorsDocument) {
  TDoc d;
  d.Data.AddNL(QStringLiteral("first"), 0, 0);
  d.Data.AddNL(QStringLiteral("last"), 0, 0);
  int at = 1;
  vlx::rtl::TBytesStream in(QByteArray("{\\rtf1 x\\par y}"));
  ASSERT_EQ(d.Props().InsertFromStreamEd(in, d.Data, at), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(d.Props().NonFirstItemsAdded, 1);
  EXPECT_EQ(Paragraphs(d.Data).join(u';'), QStringLiteral("first;x;y;last"));
  int none = 0;
  vlx::rtl::TBytesStream empty(QByteArray(""));
  ASSERT_EQ(d.Props().InsertFromStreamEd(empty, d.Data, none), TZVRTFErrorCode::rtf_ec_OK);
  // Empty input is no error. An index of -1 tells the caller that nothing was inserted.
  EXPECT_EQ(none, -1);
}

TEST(RtfImport, GoldenDocuments) {
  const auto cases = vlx::testing::GoldenCases(QStringLiteral("rtf/reader"), QStringLiteral("rtf"));
  // Without this check a missing or empty folder would let the loop run zero times and the test
  // pass.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    // Set anew for each case, and before the document is made, so that a dump does not depend on
    // the cases read before it.
    SetZVEnvironment(std::make_shared<TZVSeededEnvironment>(1));
    TDoc d;
    QFile file(c.Input);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.Input.toStdString();
    d.Props().BasePath = QFileInfo(c.Input).absolutePath() + u'/';
    ASSERT_EQ(RTFErrorCodeName(d.Read(file.readAll())), QStringLiteral("rtf_ec_OK")) << c.Name.toStdString();
    EXPECT_TRUE(vlx::testing::MatchesGolden(c.Expected, ModelDumpText(d.Sheet, &d.Data).toUtf8()))
        << c.Name.toStdString();
  }
  // Drops the seeded environment so that tests run later do not work with it.
  SetZVEnvironment(nullptr);
}

}  // namespace
