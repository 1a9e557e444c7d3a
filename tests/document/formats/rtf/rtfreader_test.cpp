// The RTF reader alone: the events a consumer sees for small inputs (runs and their positions,
// tables, notes, fields, pictures), the state and tables it reads meanwhile, the result codes, and
// the read limits against hostile input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "document/formats/rtf/rtfreader.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvstrings.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

// Any position that starts neither a paragraph nor a line counts as a continuation of the current
// one.
const char* PosName(TZVRTFPosition p) {
  switch (p) {
    case TZVRTFPosition::rtf_ts_NewPara: return "P";
    case TZVRTFPosition::rtf_ts_NewLine: return "L";
    default: return "C";
  }
}

// Every event as one short line: "P:a" (a run at a new paragraph), "table 0" (zvf_tbl_TableStart), ...
struct TRecorder {
  // The switches below are read by Hook, so they must be set before Read. A handler that is
  // switched off stays unset, which matters to the reader: without the Unicode handler, for
  // example, text arrives as bytes.
  TZVRTFReader Reader;
  QStringList Log;
  bool Unicode = true;
  bool Tables = true;
  bool Notes = false;
  bool Pictures = false;
  bool Fields = false;
  QString Hidden;  // marks runs read as hidden

  explicit TRecorder(bool aUnicode = true) : Unicode(aUnicode) {}

  // The handlers capture this, so the recorder must stay where it is while its reader is in use.
  // Calling it again just assigns them anew. It also replaces a text handler a test has set, so
  // tests with their own text handler call the reader's ReadFromStream directly instead of Read.
  void Hook() {
    Reader.OnNewText = [this](TZVRTFReader& r, const QByteArray& t, TZVRTFPosition p) {
      // The bytes are decoded with the code page in force at this moment, so both text modes log
      // comparable Unicode text.
      Log << QString::fromLatin1(PosName(p)) + u':' + AnsiToUnicodeCP(r.GetCurrentCodePage(), t) + Flags(r);
    };
    if (Unicode)
      Reader.OnNewUnicodeText = [this](TZVRTFReader& r, const QString& t, TZVRTFPosition p) {
        Log << QString::fromLatin1(PosName(p)) + u':' + t + Flags(r);
      };
    if (Tables)
      Reader.OnTable = [this](TZVRTFReader&, TZVRTFTableEventKind k, bool&) {
        // Indexed by the event's numeric value, so the names must keep the order of the enum; the
        // same goes for the note names below.
        static const char* const names[] = {"start", "end", "forced", "lastrow", "row", "cell"};
        Log << QString::fromLatin1(names[static_cast<int>(k)]);
      };
    if (Notes)
      Reader.OnNote = [this](TZVRTFReader&, TZVRTFNoteEventType k, TZVRTFPosition) {
        static const char* const names[] = {"note-char", "note-start", "endnote", "note-end"};
        Log << QString::fromLatin1(names[static_cast<int>(k)]);
      };
    if (Pictures)
      Reader.OnNewPicture = [this](TZVRTFReader&, TZVRTFPicture* pic, std::unique_ptr<TZVGraphic>& g, TZVRTFPosition,
                                   const QString& file, bool& inserted) {
        // The graphic's size in pixels and its class, then the size suggested by the RTF. A
        // picture from a file has no picture record, so the last part of its path is logged
        // instead, which keeps the temporary folder out of the expected text.
        Log << QStringLiteral("picture %1x%2 %3 %4")
                   .arg(g ? g->Width() : -1)
                   .arg(g ? g->Height() : -1)
                   .arg(g ? g->GraphicClass().Name() : QStringLiteral("none"))
                   .arg(pic ? QStringLiteral("%1x%2").arg(pic->SuggestedWidthTw).arg(pic->SuggestedHeightTw)
                            : QDir(file).dirName());
        // Reports the picture as taken. In the test of included pictures the text after it is then
        // a continuation, where a picture that is not loaded leaves that text at the start of the
        // paragraph.
        inserted = true;
      };
    if (Fields) {
      // Logged as name, number format, whether the count restarts, and the value it restarts from.
      Reader.OnNewSeq = [this](TZVRTFReader&, TZVRTFPosition, const QString& n, TZVRTFSeqType t, bool reset, int from) {
        Log << QStringLiteral("seq %1 %2 %3 %4").arg(n).arg(static_cast<int>(t)).arg(reset).arg(from);
      };
      Reader.OnNewPageCount = [this](TZVRTFReader&, TZVRTFPosition, TZVRTFPageNumberType t) {
        Log << QStringLiteral("pages %1").arg(static_cast<int>(t));
      };
      Reader.OnNewPageNumber = [this](TZVRTFReader&, TZVRTFPosition, TZVRTFPageNumberType t) {
        Log << QStringLiteral("page %1").arg(static_cast<int>(t));
      };
    }
  }

  // Reads the reader's state during the event, while it still describes this run. A plain run gets
  // no suffix at all. The font name is filled by a SYMBOL field but not by \f, as the Cyrillic
  // case shows.
  QString Flags(TZVRTFReader& r) {
    QString f;
    const TZVRTFCharProperties& c = r.RTFState().CharProps();
    if (c.Style.Bold) f += u'B';
    if (c.Style.Italic) f += u'I';
    if (c.Hidden) f += u'H';
    if (!c.FontName.isEmpty()) f += u'{' + c.FontName + u'}';
    return f.isEmpty() ? f : u'|' + f;
  }

  TZVRTFErrorCode Read(const QByteArray& aRtf) {
    Hook();
    vlx::rtl::TBytesStream in(aRtf);
    return Reader.ReadFromStream(in);
  }
};

// Reads with the default switches, so text and table events are logged and notes, pictures and
// fields are not. The codes are compared by name to make a failure readable.
QStringList Events(const QByteArray& aRtf, TZVRTFErrorCode aExpected = TZVRTFErrorCode::rtf_ec_OK) {
  TRecorder r;
  const TZVRTFErrorCode ec = r.Read(aRtf);
  EXPECT_EQ(RTFErrorCodeName(ec), RTFErrorCodeName(aExpected)) << aRtf.constData();
  return r.Log;
}

TEST(RtfReader, KeywordTableIsSortedWithPnuldTwice) {
  int count = 0;
  const TZVRTFsymbol* rows = RTFKeywordTable(count);
  ASSERT_EQ(count, 406);
  int pnuld = 0;
  int kinds[5] = {};
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // Equal neighbours have to be allowed, because one keyword stands in the table twice.
      EXPECT_LE(qstrcmp(rows[i - 1].Keyword, rows[i].Keyword), 0);
    }
    if (qstrcmp(rows[i].Keyword, "pnuld") == 0) ++pnuld;
    // The kind is used as an index, so a sixth kind would need a larger array here.
    ++kinds[static_cast<int>(rows[i].Kwd)];
  }
  // The five kinds add up to the whole table: 10 + 16 + 58 + 319 + 3 = 406.
  EXPECT_EQ(pnuld, 2);
  EXPECT_EQ(kinds[0], 10);
  EXPECT_EQ(kinds[1], 16);
  EXPECT_EQ(kinds[2], 58);
  EXPECT_EQ(kinds[3], 319);
  EXPECT_EQ(kinds[4], 3);
}

TEST(RtfReader, RunsAndTheirPositions) {
  const struct {
    const char* Rtf;
    const char* Events;
  } cases[] = {
      {"{\\rtf1 a\\par\\par b}", "P:a;P:;P:b"},
      {"{\\rtf1 a\\line b}", "P:a;L:b"},
      {"{\\rtf1 a{\\b b}c}", "P:a;C:b|B;C:c"},
      {"{\\rtf1 a\\qc b}", "P:ab"},
      {"{\\rtf1\\ansi\\uc1 caf\\u233?\\u8364?}", "P:caf;C:\u00e9\u20ac"},
      {"{\\rtf1 {\\*\\unknown x}y}", "P:y"},
      {"{\\rtf1 {\\unknown x}y}", "P:x;C:y"},
      {"{\\rtf1 \\fs24 text}", "P:text"},
      {"{\\rtf1 \\fs24text}", "P:text"},
      {"{\\rtf1 \\b-x}", "P:x|B"},
      {"{\\rtf1 \\'0ab\\'0dc}", "P:;P:b;L:c"},
      {"{\\rtf1 \\uc0\\u8364 x}", "P:\u20ac;C:x"},
      {"{\\rtf1 \\u-4064?}", "P:\uf020"},
      {"{\\rtf1 {\\upr{a}{\\*\\ud{b}}}}", "P:b"},
      {"{\\rtf1 {\\*\\ud x}y}", "P:y"},
      {"{\\rtf1 a}trailing}}", "P:a"},
      {"plain text", "P:plain text"},
      {"{\\rtf1 \\PAR x}", "P:x"},
      {"{\\rtf1 a\\u1234567890123 b}", "P:a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Events(c.Rtf).join(u';'), QString::fromUtf8(c.Events)) << c.Rtf;
  }
}

TEST(RtfReader, EightBitModeWithoutTheUnicodeHandler) {
  TRecorder r(false);
  EXPECT_EQ(r.Read("{\\rtf1\\ansi \\u8364?\\bullet}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(r.Log.join(u';'), QStringLiteral("P:?\u2022"));
  TRecorder cyr(false);
  // Charset 204 selects the Cyrillic code page, where C0 and E1 are U+0410 and U+0431.
  EXPECT_EQ(cyr.Read("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\f0 \\'c0\\'e1}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(cyr.Log.join(u';'), QStringLiteral("P:\u0410\u0431"));
  // The script suffix is cut from the font name, since the charset already tells the script.
  EXPECT_EQ(cyr.Reader.FontTable().Get(0).Name, QStringLiteral("Arial"));
}

TEST(RtfReader, ResultCodes) {
  // White space may come before the opening brace but not between it and \rtf. Input without the
  // header is accepted as plain words up to the first opening brace or backslash. Valid hex digits
  // are not enough for a picture: 0102 is no PNG.
  const struct {
    const char* Rtf;
    TZVRTFErrorCode Code;
  } cases[] = {
      {"{\\rtf1 a", TZVRTFErrorCode::rtf_ec_UnmatchedBrace},
      {"}", TZVRTFErrorCode::rtf_ec_StackUnderflow},
      {"{\\rtf1 \\'zz}", TZVRTFErrorCode::rtf_ec_InvalidHex},
      {"{\\rtf1 {\\pict{\\pict 00}}}", TZVRTFErrorCode::rtf_ec_InvalidPicture},
      {"{\\rtf1 a\\", TZVRTFErrorCode::rtf_ec_EndOfFile},
      {"{\\rtf1 {\\pict\\pngblip zz}}", TZVRTFErrorCode::rtf_ec_InvalidPicture},
      {"{\\rtf1 {\\pict\\pngblip 0102}}", TZVRTFErrorCode::rtf_ec_InvalidPicture},
      // Without the header only plain text is read: a group or control word would drop what follows.
      {"\\pard Some text {\\b bold} and more\\par", TZVRTFErrorCode::rtf_ec_NotRTF},
      {"{\\b bold} and the rest", TZVRTFErrorCode::rtf_ec_NotRTF},
      {"{\\*\\generator x;}{\\rtf1 a}", TZVRTFErrorCode::rtf_ec_NotRTF},
      {"{ \\rtf1 a}", TZVRTFErrorCode::rtf_ec_NotRTF},
      {"words, then {a group}", TZVRTFErrorCode::rtf_ec_NotRTF},
      {"words, then C:\\path", TZVRTFErrorCode::rtf_ec_NotRTF},
      {" \t{\\rtf a}", TZVRTFErrorCode::rtf_ec_OK},
      {"\r\n{\\rtf1\\ansi a}", TZVRTFErrorCode::rtf_ec_OK},
      {"only words, and a } too many", TZVRTFErrorCode::rtf_ec_StackUnderflow},
  };
  for (const auto& c : cases) {
    TRecorder r;
    r.Pictures = true;
    EXPECT_EQ(RTFErrorCodeName(r.Read(c.Rtf)), RTFErrorCodeName(c.Code)) << c.Rtf;
  }
  TZVRTFReader reader;
  // A file that cannot be opened is reported as a code, not thrown.
  EXPECT_EQ(reader.ReadFromFile(QStringLiteral("/nonexistent/x.rtf")), TZVRTFErrorCode::rtf_ec_FileOpenError);
}

TEST(RtfReader, HandlerExceptionsGiveAbortedOrException) {
  TZVRTFReader reader;
  // Both text handlers throw, so the outcome does not depend on which one the reader picks.
  reader.OnNewUnicodeText = [](TZVRTFReader&, const QString&, TZVRTFPosition) { throw vlx::rtl::EAbort("stop"); };
  reader.OnNewText = [](TZVRTFReader&, const QByteArray&, TZVRTFPosition) { throw vlx::rtl::EAbort("stop"); };
  vlx::rtl::TBytesStream in(QByteArray("{\\rtf1 a\\par b}"));
  EXPECT_EQ(reader.ReadFromStream(in), TZVRTFErrorCode::rtf_ec_Aborted);
  TZVRTFReader tables;
  // The same exception gives a different code when it comes from the table handler.
  tables.OnTable = [](TZVRTFReader&, TZVRTFTableEventKind, bool&) { throw vlx::rtl::EAbort("stop"); };
  vlx::rtl::TBytesStream in2(QByteArray("{\\rtf1\\intbl a\\cell}"));
  EXPECT_EQ(tables.ReadFromStream(in2), TZVRTFErrorCode::rtf_ec_Exception);
}

TEST(RtfReader, AFailedAssertionInAHandlerIsNoResultCode) {
  TZVRTFReader reader;
  // Captured by reference, so the same handlers can fail first and succeed later on one reader.
  bool fail = true;
  reader.OnNewText = [&](TZVRTFReader&, const QByteArray&, TZVRTFPosition) { VLX_ASSERT(!fail); };
  reader.OnNewUnicodeText = [&](TZVRTFReader&, const QString&, TZVRTFPosition) { VLX_ASSERT(!fail); };
  // The second input puts the text inside a field result, so the exception has to get out of a
  // nested group as well.
  for (const char* rtf : {"{\\rtf1 a\\par b}", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt a}}}"}) {
    // The braces are needed: with parentheses this line would declare a function that takes a
    // QByteArray named rtf.
    vlx::rtl::TBytesStream in{QByteArray(rtf)};
    EXPECT_THROW(reader.ReadFromStream(in), vlx::rtl::EAssertionFailed) << rtf;
  }
  // The reader is left ready for the next read.
  fail = false;
  vlx::rtl::TBytesStream in(QByteArray("{\\rtf1 a}"));
  EXPECT_EQ(reader.ReadFromStream(in), TZVRTFErrorCode::rtf_ec_OK);
}

TEST(RtfReader, HiddenText) {
  // A hidden \par still ends the paragraph, so c starts a new one.
  EXPECT_EQ(Events("{\\rtf1 a{\\v b\\par}c}").join(u';'), QStringLiteral("P:a;C:b|H;P:c"));
  TRecorder skip;
  skip.Reader.SkipHiddenText = true;
  EXPECT_EQ(skip.Read("{\\rtf1 a{\\v b\\par}c}"), TZVRTFErrorCode::rtf_ec_OK);
  // When hidden text is skipped its paragraph break goes with it, and c continues the paragraph of
  // a.
  EXPECT_EQ(skip.Log.join(u';'), QStringLiteral("P:a;C:c"));
}

TEST(RtfReader, TabsAsSeparateRuns) {
  TRecorder r;
  r.Reader.TabAsSeparateChar = true;
  // Switched off before Read, so only the byte handler is installed and the tab arrives through
  // it.
  r.Unicode = false;
  EXPECT_EQ(r.Read("{\\rtf1 a\\tab b}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(r.Log.join(u';'), QStringLiteral("P:a;C:\t;C:b"));
}

TEST(RtfReader, TableEvents) {
  // The input stops while the table is open, so the reader closes it itself, with the forced event
  // instead of the usual end.
  EXPECT_EQ(Events("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row}").join(u';'),
            QStringLiteral("start;P:A;cell;P:B;cell;row;forced"));
  // Text between the last \cell and \row belongs to no cell and is dropped. \pard without \intbl
  // then ends the table normally.
  EXPECT_EQ(Events("{\\rtf1\\trowd\\cellx1000\\intbl A\\cell lost\\row\\pard after}").join(u';'),
            QStringLiteral("start;P:A;cell;row;end;P:after"));
  // \itap2 opens two tables at once, and each is closed on its own at the end of the input.
  EXPECT_EQ(Events("{\\rtf1\\intbl\\itap2 x\\nestcell}").join(u';'),
            QStringLiteral("start;start;P:x;cell;forced;forced"));
  // \itap above 64 counts as 64.
  const QStringList deep = Events("{\\rtf1\\intbl\\itap1000000000 x}");
  EXPECT_EQ(deep.count(QStringLiteral("start")), 64);
  // As many closings as openings, so a consumer that keeps a stack of tables ends with it empty.
  EXPECT_EQ(deep.count(QStringLiteral("forced")), 64);
}

TEST(RtfReader, StateAfterKeywords) {
  TRecorder r;
  // Highlight numbers then stand for the fixed RTF colours, whatever the document's own colour
  // table holds.
  r.Reader.ConvertHighlight = TZVRTFHighlightConvert::rtf_hl_FixedColors;
  TZVRTFCharProperties chars;
  TZVRTFParaProperties para;
  TZVRTFRowProperties row;
  int headerY = 0, cols = 0;
  // The state is copied during the text event, because groups that close afterwards restore older
  // values. The read below goes past Hook, which would replace this handler.
  r.Reader.OnNewText = [&](TZVRTFReader& rd, const QByteArray&, TZVRTFPosition) {
    chars.Assign(rd.RTFState().CharProps());
    para = rd.RTFState().ParaProps();
    row.Assign(rd.RTFState().RowProps());
    headerY = rd.RTFState().SectProps().HeaderYTw;
    cols = rd.RTFState().SectProps().ColumnCount;
  };
  vlx::rtl::TBytesStream in(QByteArray(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\headery500}{\\cols2}\\highlight3\\chcbpat1\\shading2000"
      "\\tqr\\tldot\\tx1440\\tx2880\\trowd\\trrh-400\\trftsWidth2\\trwWidth2500\\clvmgf\\clvmrg\\cellx100 x}"));
  ASSERT_EQ(r.Reader.ReadFromStream(in), TZVRTFErrorCode::rtf_ec_OK);
  // \highlight3 is cyan. Colours keep red in the lowest byte, so cyan is FFFF00 and the pure red
  // of the table is 0000FF. The highlight wins over \chcbpat1.
  EXPECT_EQ(chars.BackColor, 0xFFFF00);
  // Shading is in hundredths of a percent: 2000 is 20% black on white, and 255 * 0.8 = 204, or CC
  // in hex.
  EXPECT_EQ(para.Color, 0xCCCCCC);
  ASSERT_EQ(para.Tabs.size(), 2u);
  EXPECT_EQ(para.Tabs[0].PositionTW, 1440);
  // \tqr and \tldot apply to the next \tx only; the second tab is back to left alignment.
  EXPECT_EQ(para.Tabs[0].Align, TZVRTFTabAlign::rtf_tab_Right);
  EXPECT_EQ(para.Tabs[0].Leader, TZVRTFTabLeader::rtf_tl_Dot);
  EXPECT_EQ(para.Tabs[1].Align, TZVRTFTabAlign::rtf_tab_Left);
  // The minus sign of \trrh marks an exact height and is not kept in the value.
  EXPECT_EQ(row.HeightTw, 400);
  // \trftsWidth2 gives the width in fiftieths of a percent, so 2500 is half the width; the
  // negative sign sets it apart from a width in twips.
  EXPECT_EQ(row.BestWidth, -2500);
  // The start of a vertical merge is not overridden by the \clvmrg that follows it.
  EXPECT_EQ(row.CellProps.front().VMerge, TZVRTFCellMerge::rtf_cm_First);
  // Both words stood in groups of their own: the header distance outlives its group, while the
  // column count is back to 1.
  EXPECT_EQ(headerY, 500);
  EXPECT_EQ(cols, 1);
  // The empty entry before the first semicolon counts, so red has index 1.
  EXPECT_EQ(r.Reader.ColorTable().Count(), 2);
  EXPECT_EQ(r.Reader.ColorTable().Get(1), 0x0000FF);
}

TEST(RtfReader, FontStyleAndListTables) {
  TRecorder r;
  // Does nothing, but has to be set for the style sheet to be read at all.
  r.Reader.OnStyleSheet = [](TZVRTFReader&) {};
  ASSERT_EQ(r.Read("{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial Cyr;}{\\f1 Symbol;}{\\f2\\fcharset256 X;}}"
                   "{\\stylesheet{\\s1\\b Heading;}{\\*\\cs2\\i Emphasis;}}"
                   "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc23{\\leveltext\\'02\\'00.;}\\li360}}}"
                   "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}\\ls1 x}"),
            TZVRTFErrorCode::rtf_ec_OK);
  const TZVRTFFontList& fonts = r.Reader.FontTable();
  ASSERT_EQ(fonts.Count(), 3);
  EXPECT_EQ(fonts.Get(0).Name, QStringLiteral("Arial"));
  EXPECT_EQ(fonts.Get(0).Family, TZVRTFFontFamily::rtf_ff_Swiss);
  // A font without \fcharset gets 1, the default charset.
  EXPECT_EQ(fonts.Get(1).Charset, 1);
  // 256 does not fit a charset byte and is read as 77, the Mac charset.
  EXPECT_EQ(fonts.Get(2).Charset, 77);
  TZVRTFStyleSheet& sheet = r.Reader.StyleSheet();
  ASSERT_EQ(sheet.Count(), 2);
  // The semicolon that ends the entry is not part of the name.
  EXPECT_EQ(sheet.Get(0).Name, QStringLiteral("Heading"));
  EXPECT_EQ(sheet.Get(0).StyleType, TZVRTFStyleSheetType::rtf_sst_Par);
  EXPECT_TRUE(sheet.Get(0).CharProps.Style.Bold);
  // The position in the sheet and the style number differ: the entry at 1 carries the number 2
  // from \cs2.
  EXPECT_EQ(sheet.Get(1).Number, 2);
  EXPECT_EQ(sheet.Get(1).StyleType, TZVRTFStyleSheetType::rtf_sst_Char);
  EXPECT_TRUE(sheet.Get(1).CharProps.Style.Italic);
  TZVRTFList97& list = r.Reader.ListTable().Get(0);
  EXPECT_EQ(list.Id, 7);
  // The length byte stays in the text: 02, the placeholder 00 and the dot make three characters.
  EXPECT_EQ(list.Get(0)->Text.size(), 3);
  EXPECT_EQ(list.Get(0)->ListType, TZVRTFParaListType::rtf_pn_Bullet);
  ASSERT_NE(list.Get(3), nullptr);
  // Only one level is written in the input, yet the others exist too, each 720 twips further in
  // than the one before: 360 + 3 * 720 = 2520.
  EXPECT_EQ(list.Get(3)->LeftIndentTw, 360 + 3 * 720);
  // A list has nine levels, 0 to 8, so 9 gives null.
  EXPECT_EQ(list.Get(9), nullptr);
  // The override names the list by its id, 7, and is resolved to the list's position in the table.
  EXPECT_EQ(r.Reader.ListOverrideTable().Get(0).ListIndex, 0);
  EXPECT_EQ(r.Reader.RTFState().ParaProps().ListOverrideIndex, -1);  // restored after the group
  // Without the handler the style sheet is skipped.
  TRecorder plain;
  ASSERT_EQ(plain.Read("{\\rtf1{\\stylesheet{\\s1 H;}}x}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(plain.Reader.StyleSheet().Count(), 0);
  EXPECT_EQ(plain.Log.join(u';'), QStringLiteral("P:x"));
}

TEST(RtfReader, FieldCommandValues) {
  int start = 0, len = 0;
  EXPECT_EQ(TZVRTFReader::GetFieldCommandValueEx(QStringLiteral("SEQ Figure \\* ARABIC"), start, len, true),
            QStringLiteral("Figure"));
  // Positions count from 1: the F of Figure is the fifth character.
  EXPECT_EQ(start, 5);
  EXPECT_EQ(len, 6);
  // The quotes are removed and let the value contain a space; the doubled backslash is left as it
  // is.
  EXPECT_EQ(TZVRTFReader::GetFieldCommandValue(QStringLiteral("INCLUDEPICTURE \"c:\\\\a b.png\" \\d")),
            QStringLiteral("c:\\\\a b.png"));
  // With true a leading switch is passed over and the value after it is found; with false the same
  // command gives an empty string.
  EXPECT_EQ(TZVRTFReader::GetFieldCommandValueEx(QStringLiteral("X \\l \"top\""), start, len, true),
            QStringLiteral("top"));
  EXPECT_EQ(TZVRTFReader::GetFieldCommandValueEx(QStringLiteral("X \\l \"top\""), start, len, false), QString());
}

TEST(RtfReader, FieldEvents) {
  TRecorder r;
  r.Fields = true;
  // A backslash inside a field command is doubled in RTF, and once more for C++.
  ASSERT_EQ(r.Read("{\\rtf1 {\\field{\\*\\fldinst SEQ Table \\\\* ROMAN \\\\r 3}{\\fldrslt II}}"
                   "{\\field{\\*\\fldinst PAGEREF x}{\\fldrslt 7}}"
                   "{\\field{\\*\\fldinst NUMPAGES \\\\* ArabicDash}{\\fldrslt 9}}"
                   "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}}"
                   "{\\field{\\*\\fldinst SYMBOL abc \\\\f \"Symbol\"}{\\fldrslt y}}z}"),
            TZVRTFErrorCode::rtf_ec_OK);
  // The sequence field restarts at 3, and its stored result II is not reported because the event
  // stands for it; the same holds for the page count. PAGEREF has no event, so its result 7 comes
  // as text. SYMBOL 183 gives the character U+00B7 in its font and its result as well, while
  // SYMBOL with a code that is no number leaves just the result.
  EXPECT_EQ(r.Log.join(u';'), QStringLiteral("seq Table 4 1 3;C:7;pages 2;C:\u00b7|{Symbol};C:x;C:y;C:z"));
}

TEST(RtfReader, NotesAndOldStyleLevels) {
  TRecorder r;
  r.Notes = true;
  ASSERT_EQ(r.Read("{\\rtf1 a\\chftn{\\footnote\\chftn n}b}"), TZVRTFErrorCode::rtf_ec_OK);
  // \chftn gives the same event in the body and inside the note. The text after the note goes on
  // in the paragraph it interrupted.
  EXPECT_EQ(r.Log.join(u';'), QStringLiteral("P:a;note-char;note-start;note-char;C:n;note-end;C:b"));
  // Levels outside 1..11 are ignored instead of ending the read.
  EXPECT_EQ(Events("{\\rtf1{\\*\\pnseclvl99\\pnucrm}{\\pn\\pnlvl12\\pndec}x}").join(u';'), QStringLiteral("P:x"));
}

QByteArray Hex(const QByteArray& aBytes) { return aBytes.toHex(); }

// A headerless bitmap of 2 x 1 pixels at 8 bits. The 40-byte header leaves the number of colours
// at zero, which means a full palette of 256 entries of 4 bytes.
QByteArray Dib2x1() {
  QByteArray info(40, '\0');
  qToLittleEndian<std::uint32_t>(40, info.data());
  qToLittleEndian<std::int32_t>(2, info.data() + 4);
  qToLittleEndian<std::int32_t>(1, info.data() + 8);
  qToLittleEndian<std::uint16_t>(1, info.data() + 12);
  qToLittleEndian<std::uint16_t>(8, info.data() + 14);
  QByteArray palette(256 * 4, '\0');
  palette[4] = '\xff';
  // Two pixels, padded to the 4 bytes a bitmap row must fill. The explicit length is needed
  // because the data starts with a zero byte.
  return info + palette + QByteArray("\x00\x01\x00\x00", 4);
}

TEST(RtfReader, Pictures) {
  const QByteArray png = vlx::testing::SolidPng(3, 2, Qt::red);
  TRecorder r;
  r.Pictures = true;
  // The third picture has 2 rows of 2 bytes and gets exactly 4. The fourth needs 4 * 2 = 8 but
  // gets 2, which ends the read with an error after the first three have been reported.
  ASSERT_EQ(r.Read("{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal200 " + Hex(png) + "}" +
                   "{\\pict\\dibitmap0\\picw2\\pich1 " + Hex(Dib2x1()) + "}" +
                   "{\\pict\\wbitmap0\\picw8\\pich2\\wbmwidthbytes2\\wbmbitspixel1 ff00ff00}" +
                   "{\\pict\\wbitmap0\\picw8\\pich4\\wbmwidthbytes2\\wbmbitspixel1 ff00}" + "}"),
            TZVRTFErrorCode::rtf_ec_InvalidPicture);
  // The suggested size comes from the goal words and is 0x0 where they are absent.
  EXPECT_EQ(r.Log.join(u';'),
            QStringLiteral("picture 3x2 TPngImage 300x200;picture 2x1 TBitmap 0x0;picture 8x2 TBitmap 0x0"));
  // A WMF keeps its suggested size from \picw and \pich.
  QByteArray wmf(18, '\0');
  qToLittleEndian<std::uint16_t>(1, wmf.data());
  qToLittleEndian<std::uint16_t>(9, wmf.data() + 2);
  qToLittleEndian<std::uint16_t>(0x300, wmf.data() + 4);
  qToLittleEndian<std::uint32_t>(12, wmf.data() + 6);
  wmf += QByteArray("\x03\x00\x00\x00\x00\x00", 6);
  TRecorder w;
  w.Pictures = true;
  // The values are in hundredths of a millimetre: 2540 is one inch, or 1440 twips, and 1270 is
  // half of that.
  ASSERT_EQ(w.Read("{\\rtf1 {\\pict\\wmetafile8\\picw2540\\pich1270 " + Hex(wmf) + "}}"), TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(w.Log.size(), 1);
  // Only the start and the suggested size are compared, leaving the metafile's own size and class
  // open.
  EXPECT_TRUE(w.Log[0].startsWith(QStringLiteral("picture "))) << w.Log[0].toStdString();
  EXPECT_TRUE(w.Log[0].endsWith(QStringLiteral("1440x720"))) << w.Log[0].toStdString();
}

TEST(RtfReader, IncludePictureLoadsOnlyInsideTheBasePath) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("doc"));
  // The folder has to exist before the images are saved into it. One image goes inside, its copy
  // one level above, and the text file gives a path that is allowed but holds no image.
  QDir().mkpath(base);
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  image.save(base + QStringLiteral("/pic.png"));
  image.save(dir.filePath(QStringLiteral("outside.png")));
  QFile text(base + QStringLiteral("/notes.txt"));
  text.open(QIODevice::WriteOnly);
  text.write("x");
  text.close();
  const QByteArray outside = dir.filePath(QStringLiteral("outside.png")).toUtf8();
  // A relative, dotted or file location loads as long as it ends up inside the base folder. A way
  // out through .., an absolute path outside, a web address and a file that is no image do not
  // load, and with an empty base even a plain name does not.
  const struct {
    QByteArray Location;
    QString Base;
    bool Loads;
  } cases[] = {
      {"pic.png", base, true},
      {"./pic.png", base, true},
      {"file://" + base.toUtf8() + "/pic.png", base, true},
      {"../outside.png", base, false},
      {outside, base, false},
      {"file://" + outside, base, false},
      {"http://example.com/pic.png", base, false},
      {"notes.txt", base, false},
      {"pic.png", QString(), false},
  };
  for (const auto& c : cases) {
    TRecorder r;
    r.Pictures = true;
    QString seen;
    r.Reader.BasePath = c.Base;
    r.Hook();
    // Notes the location it is asked about and leaves the graphic unset, so the picture in the log
    // was loaded by the reader itself.
    r.Reader.OnImportPicture = [&](TZVRTFReader&, const QString& aLocation, std::unique_ptr<TZVGraphic>&, bool&) {
      seen = aLocation;
    };
    vlx::rtl::TBytesStream in("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"" + c.Location +
                              "\" \\\\* MERGEFORMAT}{\\fldrslt R}}}");
    ASSERT_EQ(r.Reader.ReadFromStream(in), TZVRTFErrorCode::rtf_ec_OK) << c.Location.constData();
    if (c.Loads) {
      EXPECT_EQ(r.Log.join(u';'), QStringLiteral("picture 4x4 TPngImage pic.png;C:R")) << c.Location.constData();
      // The handler gets the canonical path, with links resolved; the temporary folder may itself
      // be reached through a link.
      EXPECT_EQ(seen, QFileInfo(base + QStringLiteral("/pic.png")).canonicalFilePath());
    } else {
      // Without a picture the stored field result is the first text of the paragraph, and the
      // import handler was not called.
      EXPECT_EQ(r.Log.join(u';'), QStringLiteral("P:R")) << c.Location.constData();
      EXPECT_TRUE(seen.isEmpty());
    }
  }
}

TEST(RtfReader, HostileInputEndsWithBoundedWork) {
  // Too many open groups end the read with a code instead of exhausting the call stack or memory.
  EXPECT_EQ(Events("{\\rtf1" + QByteArray(100000, '{'), TZVRTFErrorCode::rtf_ec_StackOverflow).size(), 0);
  QByteArray nested = "{\\rtf1";
  // Each step asks for one level more than the last, up to 10000, yet only 64 tables are opened in
  // all.
  for (int i = 1; i <= 10000; ++i) nested += "\\intbl\\itap" + QByteArray::number(i) + " x\\nestcell";
  nested += "}";
  const QStringList events = Events(nested);
  EXPECT_EQ(events.count(QStringLiteral("start")), 64);
  QByteArray cells = "{\\rtf1\\trowd";
  for (int i = 0; i < 100000; ++i) cells += "\\cellx" + QByteArray::number(i);
  // The text sits eight groups further in, so the row's cell list is in force across several saved
  // states when it is counted.
  cells += "{{{{{{{{x}}}}}}}}}";
  TRecorder r;
  int count = 0;
  r.Reader.OnNewText = [&](TZVRTFReader& rd, const QByteArray&, TZVRTFPosition) {
    count = static_cast<int>(rd.RTFState().RowProps().CellProps.size());
  };
  vlx::rtl::TBytesStream in(cells);
  EXPECT_EQ(r.Reader.ReadFromStream(in), TZVRTFErrorCode::rtf_ec_OK);
  // Cells beyond the limit are dropped and the read still succeeds.
  EXPECT_EQ(count, TZVRTFReader::MaxRowCells);
}

}  // namespace
