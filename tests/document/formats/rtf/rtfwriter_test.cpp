// The RTF document writer over documents built through the model: the header and its tables, the
// paragraph and text framing, bookmarks and links with the per-save bookmark map, lists.
#include <gtest/gtest.h>

#include "document/formats/rtf/rtfbookmarks.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/selection_doc.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Builds small documents through the model, saves each one to memory and looks for RTF fragments
// in the bytes. Save runs SaveRTFToStream over a whole document, and most tests go through it; the
// selection tests and the failure test call the writer directly because they need its flag, its
// return value or its saving data. TListDoc adds one list style to the plain document. The
// selection tests take their ranges from TSelectionDoc, so a range has to be set before the save
// that is to use it. Checks are mostly substring matches, so spaces and line breaks inside the
// expected strings matter.
struct TDoc {
  TZVStyle Sheet;
  // Data keeps a pointer to Sheet, so Sheet has to be declared first: members are constructed in
  // declaration order and destroyed in reverse, which keeps the sheet alive for as long as the
  // data.
  TZVRootData Data{&Sheet};
  explicit TDoc(unsigned aOptions = 0x1E) { Data.RootProperties()->RTFOptions = RTFOptionsFromInt(aOptions); }
};

// Saves the whole document, since the false after the stream is the selection flag, and returns
// the bytes. aResult is optional and receives the writer's own verdict, which the empty document
// needs because its output alone cannot tell success from failure.
QByteArray Save(TCustomZVData& aData, TColor aColor = clWindow, bool* aResult = nullptr) {
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  const bool ok = SaveRTFToStream(aData, out, false, 0, aColor, saving, TZVRTFDocType::zvrtfdtMain, true, false);
  if (aResult) *aResult = ok;
  // Checked on every call: the tables exist for the duration of one save, and the caller's saving
  // data must not be left pointing at them.
  EXPECT_EQ(saving.RTFTables, nullptr);
  return out.Bytes();
}

// QByteArray::count also counts overlapping matches, so "}}}" holds "}}" twice. It matches
// prefixes too: counting "\\page" would include any longer control word that begins the same way.
int CountOf(const QByteArray& aText, const QByteArray& aPart) { return static_cast<int>(aText.count(aPart)); }

TEST(RtfWriter, AnEmptyDocumentWritesNothing) {
  TDoc d;
  // Starts as false so that the check below passes only if the save really reported success.
  bool ok = false;
  EXPECT_EQ(Save(d.Data, clWindow, &ok), QByteArray());
  EXPECT_TRUE(ok);
}

TEST(RtfWriter, TwoParagraphsOfText) {
  TDoc d(920);
  d.Data.AddNL(QStringLiteral("Hello"), 0, 0);
  // These two characters are U+00C4 and U+20AC, 196 and 8364 in decimal, and bytes C4 and 80 in
  // code page 1252. The checks below look for both forms.
  d.Data.AddNL(QString::fromUtf8("Ä€"), 0, 0);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\uc0\\deff0\\deflang0\\deflangfe0"))
      << rtf.constData();
  // The sizes are in twips, 1440 to the inch: 11906 by 16838 is A4, with margins of 1.25 inches at
  // the sides and 1 inch at top and bottom.
  EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n"));
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Arial;}"));
  EXPECT_TRUE(rtf.contains("{\\colortbl;"));
  // The first paragraph: formatting, no paragraph mark before it; the second only the mark.
  EXPECT_TRUE(rtf.contains("\r\n\\pard")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("\\par \\plain")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("Hello\r\n\\par \\u196 \\u8364 \\par}")) << rtf.constData();
  EXPECT_TRUE(rtf.endsWith("\\par \\u196 \\u8364 \\par}"));
  // Both paragraphs share paragraph style 0 and text style 0, and RTF carries formatting across
  // \\par, so the formatting words are needed just once.
  EXPECT_EQ(CountOf(rtf, "\\pard"), 1);
  EXPECT_EQ(CountOf(rtf, "\\plain "), 1);

  d.Data.RootProperties()->RTFOptions = RTFOptionsFromInt(30);
  const QByteArray dup = Save(d.Data);
  EXPECT_TRUE(dup.contains("\\uc1\\deff0")) << dup.constData();
  EXPECT_TRUE(dup.contains("\\u196 \\'c4\\u8364 \\'80")) << dup.constData();
  EXPECT_FALSE(dup.contains("\\paperw"));
}

TEST(RtfWriter, HeaderLanguageByTheFirstTextStylesCharset) {
  const std::pair<TFontCharset, const char*> cases[] = {
      {0, "\\deflang0\\deflangfe0"},         {178, "\\deflang0\\deflangfe0"},
      {204, "\\deflang1049\\deflangfe1049"}, {128, "\\deflang1041\\deflangfe1041"},
      {2, "\\deflang1024\\deflangfe1024"},   {255, "\\deflang1024\\deflangfe1024"}};
  // A new document for each pair keeps the charset of text style 0 as the one thing that varies.
  // The cast to int makes a failure print the charset as a number.
  for (const auto& [charset, words] : cases) {
    TDoc d;
    d.Sheet.TextStyles()[0].SetCharset(charset);
    d.Data.AddNL(QStringLiteral("x"), 0, 0);
    EXPECT_TRUE(Save(d.Data).contains(words)) << int(charset);
  }
}

TEST(RtfWriter, FontsAndColours) {
  TDoc d;
  d.Sheet.TextStyles()[1].SetFontName(QStringLiteral("ARIAL"));
  d.Sheet.TextStyles()[2].SetCharset(204);
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray rtf = Save(d.Data);
  // Font entries are keyed by name without regard to case, plus charset: "ARIAL" shares entry 0
  // with Arial, while the same name with charset 204 gets entry 1. The closing braces in the
  // expected string prove that no third entry follows.
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset204 Arial;}}")) << rtf.constData();

  // Only automatic and absent colours: the colour table's empty entry alone.
  TDoc plain;
  plain.Sheet.TextStyles().Count();
  for (int i = 0; i < plain.Sheet.TextStyles().Count(); ++i) {
    plain.Sheet.TextStyles()[i].SetColor(clWindowText);
    plain.Sheet.TextStyles()[i].SetHoverColor(clNone);
  }
  plain.Data.AddNL(QStringLiteral("x"), 0, 0);
  EXPECT_TRUE(Save(plain.Data).contains("{\\colortbl;}")) << Save(plain.Data).constData();
}

TEST(RtfWriter, BackgroundShape) {
  TDoc d;
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  EXPECT_FALSE(Save(d.Data, clWindow).contains("\\background"));
  const QByteArray red = Save(d.Data, clRed);
  // The fill colour is a decimal number with red in the lowest byte, so pure red is 255 + 0 * 256
  // + 0 * 65536 = 255.
  EXPECT_TRUE(red.contains("{\\sp{\\sn fillColor}{\\sv 255}}")) << red.constData();
  EXPECT_TRUE(red.contains("\\viewbksp1{\\*\\background {\\shp"));
}

TEST(RtfWriter, BookmarksAndLinks) {
  TDoc d;
  // The space and the dot are not kept in a bookmark name; both become underscores, giving
  // my_intro_1.
  d.Data.AddNamedCheckpoint(QStringLiteral("my intro.1"));
  d.Data.AddNL(QStringLiteral("a"), 0, 0);
  d.Data.AddNamedCheckpoint(QStringLiteral("a-b"));
  d.Data.AddNL(QStringLiteral("b"), 0, 0);
  // Reduces to the same bookmark as "a-b" before it. The earlier checkpoint keeps a_b and this one
  // becomes a_b1, so the order of the checkpoints decides who gets the suffix.
  d.Data.AddNamedCheckpoint(QStringLiteral("a_b"));
  d.Data.AddNL(QStringLiteral("c"), 0, 0);
  // Text style 4 is the hypertext style of the default sheet; the tag is the target.
  ASSERT_TRUE(d.Sheet.TextStyles()[4].Jump());
  d.Data.AddNL(QStringLiteral("to a-b"), 4, 0, QStringLiteral("#a-b"));
  d.Data.AddNL(QStringLiteral("to a_b"), 4, -1, QStringLiteral("#a_b"));
  d.Data.AddNL(QStringLiteral("out"), 4, -1, QStringLiteral("other file.htm#a-b"));
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("{\\*\\bkmkstart my_intro_1}{\\*\\bkmkend my_intro_1}")) << rtf.constData();
  // Distinct names, distinct bookmarks; each link goes to its own checkpoint's bookmark.
  EXPECT_TRUE(rtf.contains("{\\*\\bkmkstart a_b}{\\*\\bkmkend a_b}"));
  EXPECT_TRUE(rtf.contains("{\\*\\bkmkstart a_b1}{\\*\\bkmkend a_b1}"));
  // The four backslashes of the literal are two in the file, the escaped form of the field's \\l
  // switch, which marks a place inside the document.
  EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst HYPERLINK \\\\l \"a_b\"}{\\fldrslt \\plain")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst HYPERLINK \\\\l \"a_b1\"}{\\fldrslt "));
  // A place in another file stays as written (percent-encoded).
  EXPECT_TRUE(rtf.contains("HYPERLINK \"other%20file.htm\" \\\\l \"a-b\"}")) << rtf.constData();
  // Because matches overlap, a run of n closing braces holds n - 1 pairs and n - 2 triples, so
  // pairs minus triples counts the runs of two or more. Four are expected: one closing each of the
  // three link fields, and one closing the font table.
  EXPECT_EQ(CountOf(rtf, "}}"), 3 + CountOf(rtf, "}}}") + 1) << rtf.constData();

  // With this option set the writer leaves the address as it is, so the space stays a space where
  // the save above wrote %20.
  d.Data.SetOptions(d.Data.GetOptions() + TZVOptions{TZVOption::zvoPercentEncodedURL});
  EXPECT_TRUE(Save(d.Data).contains("HYPERLINK \"other file.htm\" \\\\l \"a-b\"}"));
}

TEST(RtfBookmarkNameMap, DistinctNamesDistinctBookmarks) {
  TZVBookmarkNameMap map;
  // All three names reduce to a_b, so the later ones get the suffixes 1 and 2. Asking for the
  // first name again returns its stored bookmark and uses up no further suffix, which is what lets
  // a link find its checkpoint.
  EXPECT_EQ(map.Get(QStringLiteral("a-b")), QStringLiteral("a_b"));
  EXPECT_EQ(map.Get(QStringLiteral("a_b")), QStringLiteral("a_b1"));
  EXPECT_EQ(map.Get(QStringLiteral("a b")), QStringLiteral("a_b2"));
  EXPECT_EQ(map.Get(QStringLiteral("a-b")), QStringLiteral("a_b"));
  EXPECT_EQ(map.Get(QString()), QString());
  // Bookmarks are held to 43 characters. Names of 60 and 61 characters are cut to the same 43, so
  // the second is shortened to 42 to make room for its suffix instead of growing to 44.
  const QString longName(60, u'x');
  EXPECT_EQ(map.Get(longName), QString(43, u'x'));
  const QString other = longName + u'y';
  EXPECT_EQ(map.Get(other), QString(42, u'x') + u'1');
  EXPECT_EQ(map.Get(other).size(), 43);

  QString address, bookmark;
  // Each case is a target, then the expected address and bookmark. "page#top" stays whole as an
  // address while "a.htm#top" is split, so a # by itself does not start a bookmark.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"#top", "", "top"}, {"a.htm#top", "a.htm", "top"}, {"page#top", "page#top", ""}, {"a.htm", "a.htm", ""}};
  for (const auto& [target, a, b] : cases) {
    SplitURLBookmark(QString::fromLatin1(target), address, bookmark);
    EXPECT_EQ(address, QString::fromLatin1(a)) << target;
    EXPECT_EQ(bookmark, QString::fromLatin1(b)) << target;
  }
}

// A sheet with one list style of the given levels and markers for them.
struct TListDoc : TDoc {
  explicit TListDoc(int aLevels, TZVListType aType = TZVListType::zvlstDecimal) {
    TZVListInfo& list = Sheet.ListStyles().Add();
    for (int i = 0; i < aLevels; ++i) {
      TZVListLevel& level = list.AddLevel();
      level.ListType = aType;
      // Gives "%0:s." for level 0, "%1:s." for level 1 and so on: each level shows its own number
      // and a dot, without the numbers of the levels above.
      level.FormatString = QStringLiteral("%") + QString::number(i) + QStringLiteral(":s.");
    }
  }
  void AddItem(const QString& aText, int aLevel, bool aReset, int aStartFrom = 1) {
    Data.AddNL(aText, 0, 0);
    // The index is read after AddNL, so the marker goes to the paragraph just added. The marker
    // uses list style 0, the one the constructor made.
    Data.SetListMarkerInfo(Data.ItemCount() - 1, 0, aLevel, aStartFrom, 0, aReset);
  }
};

TEST(RtfWriter, ListTables) {
  {
    TListDoc d(1);
    d.AddItem(QStringLiteral("one"), 0, false);
    const QByteArray rtf = Save(d.Data);
    // A list style with a single level is written as a simple list with one \\listlevel; from two
    // levels on, all nine levels of an RTF list are needed.
    EXPECT_TRUE(rtf.contains("\\listsimple1")) << rtf.constData();
    EXPECT_EQ(CountOf(rtf, "{\\listlevel"), 1);
    // \\'02 is the length of the marker text, \\'00 stands for the number of level 0, and the dot
    // is the second character. \\levelnumbers says that the placeholder is at position 1.
    EXPECT_TRUE(rtf.contains("{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\listoverridecount0\\ls1}"));
    EXPECT_EQ(CountOf(rtf, "{\\listoverride"), 1);
    // \\listtext holds the marker as ordinary text for readers that do not know list tables;
    // \\ls1\\ilvl0 then ties the paragraph to override 1 at level 0.
    EXPECT_TRUE(rtf.contains("{\\listtext\\pard\\plain")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\ls1\\ilvl0 "));
  }
  {
    TListDoc d(3);
    d.AddItem(QStringLiteral("one"), 2, false);
    const QByteArray rtf = Save(d.Data);
    EXPECT_FALSE(rtf.contains("\\listsimple1"));
    EXPECT_EQ(CountOf(rtf, "{\\listlevel"), 9);
    // Levels 3 to 8 repeat level 2.
    EXPECT_EQ(CountOf(rtf, "{\\leveltext\\'02\\'02.;}{\\levelnumbers\\'01;}"), 7) << rtf.constData();
  }
}

TEST(RtfWriter, RestartingMarkersGetOverrides) {
  TListDoc d(2);
  d.AddItem(QStringLiteral("a"), 0, false);
  // Restarts level 1 at 5. The override must list every level up to the changed one, so it has two
  // \\lfolevel groups, the first of them empty. The restart of level 0 at 3 further down needs
  // just one.
  d.AddItem(QStringLiteral("b"), 1, true, 5);
  d.AddItem(QStringLiteral("c"), 0, false);
  d.AddItem(QStringLiteral("d"), 0, true, 3);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("\\listoverridecount0\\ls1}")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\listoverridecount2{\\lfolevel}{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}"));
  EXPECT_TRUE(rtf.contains("\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}\\ls3}"));
  // The body: plain markers the list's own override, restarting ones theirs in order.
  EXPECT_EQ(CountOf(rtf, "\\ls1\\ilvl0 "), 2);
  EXPECT_EQ(CountOf(rtf, "\\ls2\\ilvl1 "), 1);
  EXPECT_EQ(CountOf(rtf, "\\ls3\\ilvl0 "), 1);
  // After the list a paragraph starts over.
  d.Data.AddNL(QStringLiteral("after"), 0, 0);
  const QByteArray after = Save(d.Data);
  EXPECT_TRUE(after.contains("\r\n\\par \\plain\\pard")) << after.constData();
}

// A page break after a list: never while the list paragraph's formatting is current.
TEST(RtfWriter, APageBreakAfterAListComesWithPlainFormatting) {
  // The flag chooses what follows the list: a table, or an ordinary paragraph. A paragraph gets
  // its full formatting and then the break. Before a table the formatting is reset, the break is
  // written, and a further \\par separates it from the table.
  const std::pair<bool, const char*> cases[] = {
      {false, "second\r\n\\par \\plain\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\page "},
      {true, "second\r\n\\par \\pard\\plain \\page \\par \\plain\\pard"}};
  for (const auto& [table, expected] : cases) {
    TListDoc d(1, TZVListType::zvlstBullet);
    d.AddItem(QStringLiteral("first"), 0, false);
    d.AddItem(QStringLiteral("second"), 0, false);
    if (table) d.Data.AddItem(QString(), std::make_unique<TZVTableItemInfo>(1, 1, &d.Data));
    else d.Data.AddNL(QStringLiteral("heading"), 0, 0);
    // The break belongs to the last item, so this has to come after the table or heading has been
    // added.
    d.Data.SetPageBreaksBeforeItems(d.Data.ItemCount() - 1, true);
    const QByteArray rtf = Save(d.Data);
    EXPECT_TRUE(rtf.contains(expected)) << rtf.constData();
    EXPECT_EQ(CountOf(rtf, "\\page"), 1);
  }
}

// A right-to-left paragraph style gives the paragraph and its text their direction words; the
// left-to-right paragraph after it is marked again.
TEST(RtfWriter, RightToLeftParagraphs) {
  TDoc d;
  // The new style has index 2, after the two of the default sheet, and the next line refers to it
  // by that number.
  d.Sheet.ParaStyles().Add().SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  d.Data.AddNL(QString::fromUtf8("مرحبا"), 0, 2);
  d.Data.AddNL(QStringLiteral("left"), 0, 0);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("\\pard\\rtlpar")) << rtf.constData();
  // 1605 is U+0645, the first letter of the word. \\afs20 is a size in half-points, 10 points.
  EXPECT_TRUE(rtf.contains("\\rtlch\\af0\\afs20 \\u1605 ")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\par \\pard\\fi0")) << rtf.constData();
  EXPECT_EQ(CountOf(rtf, "\\rtlpar"), 1);
  // Arabic letters in a left-to-right paragraph get the associated words as a right-to-left run.
  d.Data.AddNL(QString::fromUtf8("مرحبا"), 1, 0);
  // Text style 1 is bold, so the run needs \\b for left-to-right text and \\ab as its associated
  // form; without \\ab the Arabic letters would lose the bold.
  EXPECT_TRUE(Save(d.Data).contains("\\b\\fs20\\cf1 \\rtlch\\fcs1\\af0\\afs20\\ab \\ltrch\\fcs0 \\u1605 "))
      << Save(d.Data).constData();
}

// A code paragraph: its lines stay lines, its spaces stay spaces, in its monospaced font.
TEST(RtfWriter, CodeParagraphKeepsSpacesAndLines) {
  TDoc d(920);
  d.Sheet.ParaStyles().Add().SetOptions({TZVParaOption::zvpaoNoWrap});
  d.Sheet.TextStyles()[1].SetFontName(QStringLiteral("Courier New"));
  d.Data.AddNL(QStringLiteral("int main() {"), 1, 2);
  d.Data.AddNL(QStringLiteral("    return  0;"), 1, 2);
  // Turns the start of item 1 from a new paragraph into a line break, so the writer puts \\line
  // there and not \\par.
  d.Data.GetItem(1)->SetBR(true);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("\\fnil Courier New;}")) << rtf.constData();
  // Five spaces follow \\line: the first one ends the control word and is not text, the other four
  // are the indent. The opening brace of the code is escaped so that it does not open an RTF
  // group.
  EXPECT_TRUE(rtf.contains("int main() \\{\r\n\\line     return  0;\\par}")) << rtf.constData();
}

TEST(RtfWriter, SeededSavesAreByteIdentical) {
  QByteArray first, second;
  for (QByteArray* out : {&first, &second}) {
    // Each pass opens its own scope with the same seed before it builds and saves, so both start
    // from the same state; sharing one scope would let the second pass continue where the first
    // stopped.
    TZVEnvironmentScope scope(std::make_shared<TZVSeededEnvironment>(1));
    TListDoc d(2);
    d.Sheet.ListStyles().Add().AddLevel();
    d.AddItem(QStringLiteral("a"), 0, false);
    *out = Save(d.Data);
  }
  EXPECT_EQ(first, second);
  // Shows that the compared bytes include a generated list id, and that the two results are not
  // equal merely because both are empty.
  EXPECT_TRUE(first.contains("\\listtemplateid"));
}

TEST(RtfWriter, StyleSheetFromStyles) {
  // Differs from the default 0x1E in the lowest bit alone, which makes the writer build the style
  // sheet from the document's own styles.
  TDoc d(0x1F);
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0")) << rtf.constData();
  // Paragraph and character styles share one run of numbers. With two paragraph styles, \\s0 and
  // \\s1, the first text style becomes \\cs2, both in the style sheet and in the body.
  const int paras = d.Sheet.ParaStyles().Count();
  EXPECT_TRUE(rtf.contains("{\\*\\cs" + QByteArray::number(paras) + "\\f0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\pard\\s0"));
  EXPECT_TRUE(rtf.contains("\\plain \\cs" + QByteArray::number(paras) + "\\f0"));
}

TEST(RtfWriter, StyleSheetFromTemplates) {
  TDoc d;
  d.Data.RootProperties()->UseStyleTemplates = true;
  TZVStyleTemplateCollection& templates = d.Sheet.StyleTemplates();
  // Removes whatever templates the sheet has, since the style numbers checked below follow from
  // the order of the three added here.
  templates.Clear();
  TZVStyleTemplate& normal = templates.Add();
  normal.SetName(QStringLiteral("Normal"));
  normal.SetKind(TZVStyleTemplateKind::zvstkPara);
  TZVStyleTemplate& heading = templates.Add();
  heading.SetName(QStringLiteral("heading"));
  // This kind is written twice, as a paragraph style and as a character style. The numbers run:
  // Normal 0, the default font entry 1, heading 2 and 3, the third template 4. The two halves name
  // each other through \\slink.
  heading.SetKind(TZVStyleTemplateKind::zvstkParaText);
  TZVStyleTemplate& clash = templates.Add();
  // Chosen to collide with the name that the character half of "heading" gets. Style names must
  // differ, hence the one with an underscore among the checks.
  clash.SetName(QStringLiteral("heading Text"));
  clash.SetKind(TZVStyleTemplateKind::zvstkText);
  // The binding is by template id, not by position. The heading reference is used here after a
  // further Add, so the collection must not move its elements when it grows.
  d.Sheet.ParaStyles()[0].SetStyleTemplateId(heading.Id());
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0\\fi0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\*\\cs1 \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}"));
  EXPECT_TRUE(rtf.contains("{\\s2\\fi0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\slink3")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("heading;}{\\*\\cs3 \\additive\\slink2")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("heading Text_;}")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\*\\cs4 \\additive")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\pard\\s2")) << rtf.constData();
  // The text style the template mapping adds is in the font map: its font is named.
  EXPECT_TRUE(rtf.contains("\\plain \\f0\\fs20 x")) << rtf.constData();
}

TEST(RtfWriter, OnlyParagraphTemplatesWriteNoDefaultParagraphFont) {
  TDoc d;
  d.Data.RootProperties()->UseStyleTemplates = true;
  TZVStyleTemplateCollection& templates = d.Sheet.StyleTemplates();
  templates.Clear();
  // With no template of a text kind there are no character styles, so the default character entry
  // is left out too.
  templates.Add().SetKind(TZVStyleTemplateKind::zvstkPara);
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray rtf = Save(d.Data);
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0\\fi0")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("Default Paragraph Font"));
}

}  // namespace

namespace {

// A failure while writing is a failed save; a failed assertion goes through. Either way the save
// gives back the tables it made and the document's state.
TEST(RtfWriter, AFailedAssertionGoesThroughWhereOtherFailuresFailTheSave) {
  for (const bool assertion : {false, true}) {
    TDoc d;
    // Enough items for the writer to report progress; 1000 would not be, and the handler that
    // throws would never run.
    for (int i = 0; i < 1502; ++i) d.Data.AddNL(QStringLiteral("p"), 0, 0);
    d.Data.RootEvents()->OnProgress = [&](TZVLongOperation, TZVProgressStage aStage, int) {
      if (aStage != TZVProgressStage::zvpstgRunning) return;
      // When assertion is true this throws and the line below is not reached; otherwise it passes
      // and the ordinary exception is thrown. Either one leaves from the middle of the writing,
      // since the starting stage has already returned.
      VLX_ASSERT(!assertion);
      throw vlx::rtl::Exception(QStringLiteral("stop"));
    };
    vlx::rtl::TBytesStream out;
    TZVRTFSavingData saving;
    const auto save = [&] {
      return SaveRTFToStream(d.Data, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false);
    };
    if (assertion) EXPECT_THROW(save(), vlx::rtl::EAssertionFailed);
    else EXPECT_FALSE(save());
    EXPECT_EQ(saving.RTFTables, nullptr);
    EXPECT_EQ(saving.BookmarkNames, nullptr);
    EXPECT_FALSE(d.Data.State.Contains(TZVState::zvstRTFSkipPar));
  }
}

TEST(RtfWriter, ProgressOfLongDocumentsOnly) {
  for (const int count : {1000, 1502}) {
    TDoc d;
    for (int i = 0; i < count; ++i) d.Data.AddNL(QStringLiteral("p"), 0, 0);
    std::vector<std::pair<TZVProgressStage, int>> calls;
    d.Data.RootEvents()->OnProgress = [&](TZVLongOperation aOperation, TZVProgressStage aStage, int aPercent) {
      EXPECT_EQ(aOperation, TZVLongOperation::zvloRTFWrite);
      calls.emplace_back(aStage, aPercent);
    };
    Save(d.Data);
    if (count == 1000) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    // Starting, every whole percentage once, ending.
    ASSERT_EQ(calls.size(), 102u);
    EXPECT_EQ(calls.front(), std::make_pair(TZVProgressStage::zvpstgStarting, 0));
    EXPECT_EQ(calls[1], std::make_pair(TZVProgressStage::zvpstgRunning, 1));
    EXPECT_EQ(calls[100], std::make_pair(TZVProgressStage::zvpstgRunning, 100));
    EXPECT_EQ(calls.back(), std::make_pair(TZVProgressStage::zvpstgEnding, 100));
  }
}

}  // namespace

namespace {

using vlx::formats::testing::TSelectionDoc;

// One selection and what its RTF must and must not hold. Offsets in text are one-based positions
// before a character, with the end excluded: 3 to 6 in "Hello world" is "llo". Name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct TSelectionCase {
  const char* Name;
  std::function<void(TSelectionDoc&)> Select;
  QList<QByteArray> Contains;
  QList<QByteArray> Lacks;
  const char* EndsWith;
};

// The selection's edges cut the text; a range that starts in a list item writes its marker; a
// range into a table writes the cells' selected text; the last paragraph mark only at the end.
const TSelectionCase kSelectionCases[] = {
    {"MiddleToMiddle",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"Hello world"_qs), 7, d.Item(u"Second line"_qs), 7); },
     {"\\pard\\fi0", " world\r\n\\par Second"},
     {"Hello", "line", "\\listtext", "\\trowd"},
     " Second}"},
    {"InsideOneItem",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"Hello world"_qs), 3, d.Item(u"Hello world"_qs), 6); },
     {},
     {"Hello", "\\par "},
     "\\fs20 llo}"},
    {"StartsInsideAListItem",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"First bullet"_qs), 7, d.Item(u"Second bullet"_qs), 7); },
     {"\\ls1\\ilvl0 \\plain \\f0\\fs20 bullet\r\n\\par "},
     {"First"},
     " Second}"},
    {"EndsAtAParagraphsStart",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"Hello world"_qs), 1, d.Item(u"Second line"_qs), 1); },
     {},
     {"Second"},
     "Hello world\\par }"},
    {"IntoACell",
     [](TSelectionDoc& d) {
       // Position 8 is the "l" of "line". The range ends at offset 1 of the table item, behind the
       // table, so the cells' own ranges decide which of their text is written.
       d.Select(d.Data, d.Item(u"Second line"_qs), 8, d.Item(QString()), 1);
       d.Select(d.Cell(0), 0, 1, 0, 5);
       // The unselected cell still appears as an empty \\cell, which keeps the row at its two
       // columns.
       d.SelectNothing(d.Cell(1));
     },
     {"\\fs20 line\r\n", "First bullet", "\\fs20 left\\cell}{\\cell}"},
     {"Second line", "right", "The end"},
     "\\row}}"},
    {"InsideTheEditedCell",
     [](TSelectionDoc& d) {
       d.Select(d.Data, d.Item(QString()), 0, d.Item(QString()), 1);
       // Has to follow the Select for the root, which replaces the whole stored range and would
       // drop this pointer. It directs the save into the cell, so no table words are written
       // around the text.
       d.Ranges[&d.Data].ChosenData = &d.Cell(1);
       d.Select(d.Cell(1), 0, 7, 0, 11);
     },
     {"\\pard\\fi0"},
     {"\\trowd", "\\cell", "left", "right", "Hello"},
     "\\fs20 cell\\par}"},
    {"ToTheEnd",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"The end"_qs), 5, d.Item(u"The end"_qs), 8); },
     {},
     {"The end"},
     "\\fs20 end\\par}"},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TSelectionCase;
// without it a failure would print the raw bytes of the case.
void PrintTo(const TSelectionCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

// The leading :: is required: vlx::formats has a testing namespace of its own, visible here
// through the using directive, and would make the plain name ambiguous.
class RtfSelection : public ::testing::TestWithParam<TSelectionCase> {};

TEST_P(RtfSelection, WritesOnlyTheSelection) {
  TSelectionDoc d(920);
  GetParam().Select(d);
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  ASSERT_TRUE(SaveRTFToStream(d.Data, out, true, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false));
  const QByteArray rtf = out.Bytes();
  // Drops the font, colour and list tables, so that a word expected to be absent is looked for in
  // the body and not in the header.
  const QByteArray body = rtf.mid(rtf.indexOf("\\listoverridetable"));
  for (const QByteArray& s : GetParam().Contains)
    EXPECT_TRUE(body.contains(s)) << s.constData() << "\n" << body.constData();
  for (const QByteArray& s : GetParam().Lacks)
    EXPECT_FALSE(body.contains(s)) << s.constData() << "\n" << body.constData();
  EXPECT_TRUE(body.endsWith(GetParam().EndsWith)) << body.constData();
  // The writer sets this flag for the duration of a save and must clear it again. The ranges are
  // still in place for the next save, which has to ignore them.
  EXPECT_FALSE(saving.SelectionOnly);
  // The whole document again without the flag.
  const QByteArray whole = Save(d.Data);
  for (const char* text : {"Hello world", "Second line", "right cell", "The end\\par}"})
    EXPECT_TRUE(whole.contains(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfSelection, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

TEST(RtfSelection, NothingSelectedWritesNothing) {
  TSelectionDoc d(920);
  // Stores a range whose end item, -1, lies before its start item, 0. An empty selection counts as
  // a successful save without even a header, as an empty document does.
  d.SelectNothing(d.Data);
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  EXPECT_TRUE(SaveRTFToStream(d.Data, out, true, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false));
  EXPECT_EQ(out.Bytes(), QByteArray());
}

}  // namespace
