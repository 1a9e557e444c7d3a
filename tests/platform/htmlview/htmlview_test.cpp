/*
 * Loads small HTML pages into a viewer and checks the section tree, fonts, box properties, table
 * grids and warnings that come out; byte decoding and CSS lengths are tested by direct calls.
 * TViewer parses in its constructor, Flatten turns the resulting tree into a list in page order,
 * and All, Texts and SectionWith search that list by class or by text. Sections found this way
 * point into the viewer's document, so the viewer has to stay alive while they are examined. The
 * limit tests that lower the shared read limits do so through TLowLimits, which must be declared
 * before the page is loaded and puts the old values back on leaving the test.
 */
#include "platform/htmlview/htmlview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "platform/rtl/readlimits.h"

using namespace vlx::htmlview;

namespace {

// The page's blocks depth-first, with the body first.
std::vector<const TSectionBase*> Flatten(const ThtDocument& aDoc) {
  std::vector<const TSectionBase*> out;
  // An explicit stack instead of recursion, so the depth of a page costs no call stack. Children
  // are pushed last to first, which makes the first child the next one popped and keeps the page's
  // order.
  std::vector<const TSectionBase*> pending;
  for (auto it = aDoc.Sections.rbegin(); it != aDoc.Sections.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    const TSectionBase* s = pending.back();
    pending.pop_back();
    out.push_back(s);
    if (const auto* b = dynamic_cast<const TBlock*>(s))
      for (auto it = b->DrawList.rbegin(); it != b->DrawList.rend(); ++it) pending.push_back(it->get());
    // Table cells hold their contents outside any DrawList, so they are walked separately. Rows,
    // cells and items are again pushed in reverse; a null cell is a place covered by a span and
    // has nothing to visit.
    if (const auto* t = dynamic_cast<const THtmlTable*>(s))
      for (auto r = t->Rows.rbegin(); r != t->Rows.rend(); ++r)
        for (auto c = r->rbegin(); c != r->rend(); ++c)
          if (*c)
            for (auto it = (*c)->FCell.Items.rbegin(); it != (*c)->FCell.Items.rend(); ++it)
              pending.push_back(it->get());
  }
  return out;
}

// Matches by dynamic_cast, so derived classes are included: All<TBlock> also returns the body,
// lists, list items and table blocks. Counts expected by the tests depend on this.
template <class T>
std::vector<const T*> All(const ThtDocument& aDoc) {
  std::vector<const T*> out;
  for (const TSectionBase* s : Flatten(aDoc))
    if (const auto* t = dynamic_cast<const T*>(s)) out.push_back(t);
  return out;
}

// The bar between sections makes their boundaries part of the comparison: "a<br>b" gives "a|b",
// while one unbroken section would give "ab".
QString Texts(const ThtDocument& aDoc) {
  QStringList parts;
  for (const TSection* s : All<TSection>(aDoc)) parts.append(s->FBuff);
  return parts.join(u'|');
}

// Finds the first section in page order that contains the text anywhere, so a short search text
// must not occur in an earlier section. Returns null when there is none; callers that dereference
// the result rely on the text being present.
const TSection* SectionWith(const ThtDocument& aDoc, const QString& aText) {
  for (const TSection* s : All<TSection>(aDoc))
    if (s->FBuff.contains(aText)) return s;
  return nullptr;
}

// A plain function for each class, so that its address can stand in a table next to the kind
// expected for that class.
template <class T>
bool IsA(const TSectionBase* aSection) {
  return dynamic_cast<const T*>(aSection) != nullptr;
}

// Owns the viewer whose document the test inspects. Keep it in a named variable: pointers taken
// from Doc() must not outlive it.
struct TViewer {
  THtmlViewer Viewer;
  explicit TViewer(const QString& aHtml) { Viewer.LoadFromString(aHtml); }
  const ThtDocument& Doc() const { return Viewer.SectionList(); }
};

}  // namespace

TEST(HtmlViewDecoding, ByteOrderMarkMetaCharsetUtf8AndWindows1252) {
  const QString text = QStringLiteral("<p>\u00E9\u0436</p>");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    QString Expected;
  };
  // The length is given explicitly for the two mark bytes. The loop below then writes the low byte
  // first, so U+0436 becomes 36 04, matching the little-endian mark FF FE.
  QByteArray utf16 = QByteArray("\xFF\xFE", 2);
  for (QChar c : text) utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  const TCase cases[] = {
      {"utf-16 with mark", utf16, text},
      {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text},
      {"utf-8", text.toUtf8(), text},
      {"meta charset", QByteArray("<meta charset=\"windows-1251\"><p>\xE6</p>"),
       QStringLiteral("<meta charset=\"windows-1251\"><p>\u0436</p>")},
      {"http-equiv", QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\xD6</p>"),
       QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\u0436</p>")},
      {"latin-1 is read as windows-1252", QByteArray("<meta charset=iso-8859-1><p>\x80</p>"),
       QStringLiteral("<meta charset=iso-8859-1><p>\u20AC</p>")},
      {"bad utf-8", QByteArray("<p>\xE9\x80</p>"), QStringLiteral("<p>\u00E9\u20AC</p>")},
  };
  // The same letter U+0436 is byte E6 in windows-1251 and D6 in koi8-r, so a charset that was
  // ignored or mixed up shows at once. In the last case E9 opens a three-byte UTF-8 sequence that
  // '<' breaks off, and the whole text is read as windows-1252 instead. Byte order marks do not
  // appear in the decoded text.
  for (const TCase& c : cases) EXPECT_EQ(DecodeHtmlBytes(c.Bytes), c.Expected) << c.Name;
}

TEST(HtmlViewCss, LengthUnits) {
  struct TCase {
    const char* Text;
    // Decides what a bare number means: with it, "3" is a multiple of the base, 3 * 200 = 600;
    // without it, 3 pixels.
    bool Relative;
    int Expected;
  };
  // Base 200, em 16, ex 8, default -1, 96 pixels per inch.
  const TCase cases[] = {{"1in", false, 96},      {"2.54cm", false, 96},  {"25.4mm", false, 96}, {"72pt", false, 96},
                         {"10px", false, 10},     {"1pc", false, 16},     {"1.5em", false, 24},  {"2ex", false, 16},
                         {"50%", false, 100},     {"3", true, 600},       {"3", false, 3},       {"auto", false, -1},
                         {"3furlong", false, -1}, {" 12 px ", false, 12}, {"-4px", false, -4},   {"2.5px", false, 2}};
  // Worked values: 1.5em is 1.5 * 16 = 24, 2ex is 2 * 8 = 16 and 50% is half of 200. "auto" and an
  // unknown unit give the default of -1, which is why the negative case uses -4px: it cannot be
  // mistaken for the default.
  for (const TCase& c : cases)
    EXPECT_EQ(CssLength(QString::fromLatin1(c.Text), c.Relative, 200, 16, 8, -1, 96), c.Expected) << c.Text;
  // The last argument is the number of units in an inch, so the same function can yield units
  // other than pixels: at 1440 an inch is 1440.
  EXPECT_EQ(CssLength(QStringLiteral("1in"), false, 0, 16, 8, 0, 1440), 1440);
}

// Comments of a style sheet are left out wherever they stand; one left open ends the sheet.
TEST(HtmlViewCss, CommentsOfAStyleSheetAreLeftOut) {
  struct TCase {
    const char* Sheet;
    THtColor Color;  // of the paragraph
  } cases[] = {
      {"/* first */p { color: red }", 0x0000FF},
      {"p { /* a } */ color: red }", 0x0000FF},
      {"p { color: red } /*/ p { color: blue } */", 0x0000FF},
      {"p { color: red }/**/p { color: lime }", 0x00FF00},
      {"p { color: red } /* left open p { color: blue }", 0x0000FF},
      {"/* only a comment */", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sheet);
    const TViewer v(QStringLiteral("<style>%1</style><p>text</p>").arg(QString::fromLatin1(c.Sheet)));
    const TSection* s = SectionWith(v.Doc(), QStringLiteral("text"));
    ASSERT_TRUE(s);
    // Colours keep red in the lowest byte, so CSS red (#ff0000) is 0x0000FF here. The sheet with
    // no rule leaves the text at 0.
    EXPECT_EQ(s->FontAt(0)->TheFont.Color, c.Color);
  }
}

// Each paragraph isolates one step of the cascade. "plain" is outside a div and not hovered, so
// neither white rule may touch it; "classed" takes p.a over .a although both match; "identified"
// takes the id over the class rules; "inline" beats the sheet.
TEST(HtmlViewCss, CascadeBySpecificityThenOrderInlineWinsAttributesLose) {
  TViewer v(QStringLiteral(
      "<style>p { color: red } .a { color: green } p.a { color: blue } #x { color: yellow }"
      " td.q, .r { color: #123456 } div p { color: white } p:hover { color: white } .b { color: lime } .c { color: "
      "olive }"
      "</style>"
      "<p>plain</p><p class=a>classed</p><p class=a id=x>identified</p><p class=a style='color:#000080'>inline</p>"
      "<p class=r>listed</p><p class='c b'>ordered</p><font color=red><span "
      "style='color:fuchsia'>rule</span>attr</font>"));
  struct TCase {
    const char* Text;
    THtColor Color;
  };
  // Values are in blue-green-red order: #123456 is expected as 0x563412. For "ordered", .b and .c
  // are equally specific, so .c wins because it stands later in the sheet; the order of names in
  // the class attribute does not matter.
  const TCase cases[] = {{"plain", 0x0000FF},  {"classed", 0xFF0000}, {"identified", 0x00FFFF}, {"inline", 0x800000},
                         {"listed", 0x563412}, {"ordered", 0x008080}, {"rule", 0xFF00FF},       {"attr", 0x0000FF}};
  for (const TCase& c : cases) {
    const TSection* s = SectionWith(v.Doc(), QString::fromLatin1(c.Text));
    ASSERT_TRUE(s) << c.Text;
    // "rule" and "attr" share one section, so the font has to be looked up at the word's own
    // position: "attr" starts at 4, after the span's text.
    const int at = static_cast<int>(s->FBuff.indexOf(QString::fromLatin1(c.Text)));
    EXPECT_EQ(s->FontAt(at)->TheFont.Color, c.Color) << c.Text;
  }
}

TEST(HtmlViewCss, FontPropertiesInheritBoxPropertiesDoNot) {
  TViewer v(
      QStringLiteral("<style>div { font-family: 'Courier New', monospace; font-size: 20px; font-weight: bold;"
                     " margin-left: 30px; background-color: #ff0000 }</style>"
                     "<div>outer<p>inner <i>it</i> <sub>low</sub></p></div>"));
  const auto blocks = All<TBlock>(v.Doc());
  ASSERT_EQ(blocks.size(), 3u);  // body, div, p
  // The paragraph's words lie in one section with several fonts, which is why the checks below
  // look up the positions of "it" and "low" instead of further sections.
  const TSection* inner = SectionWith(v.Doc(), QStringLiteral("inner"));
  const THtFont& f = inner->FontAt(0)->TheFont;
  EXPECT_EQ(f.Name, QStringLiteral("Courier New"));
  EXPECT_DOUBLE_EQ(f.Size, 15.0);  // 20 px
  EXPECT_TRUE(f.Style & fsBold);
  // The div's background belongs to its box and must not leak into the font its text inherits.
  EXPECT_EQ(f.BGColor, htClNone);
  EXPECT_TRUE(inner->FontAt(static_cast<int>(inner->FBuff.indexOf(u"it")))->TheFont.Style & fsItalic);
  const TFontObj* low = inner->FontAt(static_cast<int>(inner->FBuff.indexOf(u"low")));
  EXPECT_EQ(low->SScript, ThtScript::SubSc);
  // Subscript text is smaller than its surroundings: 10 points here against the inherited 15.
  EXPECT_DOUBLE_EQ(low->TheFont.Size, 10.0);
  // The blocks are in page order: index 1 is the div with the margin and background, index 2 the
  // paragraph, which must show neither.
  EXPECT_EQ(blocks[1]->MargArray[MarginLeft], 30);
  EXPECT_EQ(blocks[1]->MargArray[BackgroundColor], 0x0000FF);
  EXPECT_EQ(blocks[2]->MargArray[MarginLeft], 0);
  EXPECT_EQ(blocks[2]->MargArray[BackgroundColor], htClNone);
}

// "<font size>": 1 to 7, or steps from 3 with a sign; any number is held to the scale, however
// large (points are three quarters of pixels).
TEST(HtmlViewCss, LegacyFontSizesStayOnTheirScale) {
  const struct {
    const char* Size;
    double Points;
  } cases[] = {{"1", 7.5}, {"7", 36}, {"+1", 13.5}, {"-1", 9.75}, {"0", 7.5},
               {"99", 36}, {"+2147483647", 36}, {"-2147483648", 7.5}, {"x", 12}};
  // A signed size counts from 3, so "+1" is size 4, 18 pixels or 13.5 points, and "-1" is size 2,
  // 13 pixels or 9.75 points. Adding 3 to 2147483647 exceeds a 32-bit int, so that case also
  // guards the arithmetic ahead of the clamp. An unreadable size leaves the default 12 points.
  for (const auto& c : cases) {
    TViewer v(QStringLiteral("<font size='%1'>text</font>").arg(QString::fromLatin1(c.Size)));
    const TSection* s = SectionWith(v.Doc(), QStringLiteral("text"));
    ASSERT_TRUE(s) << c.Size;
    EXPECT_DOUBLE_EQ(s->FontAt(0)->TheFont.Size, c.Points) << c.Size;
  }
}

TEST(HtmlViewBlocks, BodyParagraphAndHeadingDefaults) {
  TViewer v(
      QStringLiteral("<body><h2 class=t>Title</h2><p>one  two\n three </p><p style='margin: 1.5em 4px'>x</p></body>"));
  const auto blocks = All<TBlock>(v.Doc());
  ASSERT_EQ(blocks.size(), 4u);
  ASSERT_TRUE(dynamic_cast<const TBodyBlock*>(blocks[0]));
  for (auto i : {MarginTop, MarginRight, MarginBottom, MarginLeft}) EXPECT_EQ(blocks[0]->MargArray[i], AutoMargin);
  // The form is tag, dot, class, hash, id; the hash stays even when the element has no id.
  EXPECT_EQ(blocks[1]->TagClass, QStringLiteral("h2.t#"));
  // The heading's own font size counts as its em: 1.5 times the 16 pixel default is 24.
  EXPECT_EQ(blocks[1]->FEmSize, 24);
  // MargArrayO holds a value as stated: a string for a length still to be resolved, an int for
  // markers such as AutoParagraphMargin or IntNull (nothing stated). std::get throws if the other
  // alternative is held, so these lines check the form as well as the value.
  EXPECT_EQ(std::get<QString>(blocks[1]->MargArrayO[MarginTop]), QStringLiteral("0.83em"));
  EXPECT_EQ(std::get<int>(blocks[2]->MargArrayO[MarginTop]), AutoParagraphMargin);
  EXPECT_EQ(std::get<int>(blocks[2]->MargArrayO[MarginLeft]), IntNull);
  // The two-value margin shorthand sets top and bottom from the first value, left and right from
  // the second.
  EXPECT_EQ(std::get<QString>(blocks[3]->MargArrayO[MarginTop]), QStringLiteral("1.5em"));
  EXPECT_EQ(std::get<QString>(blocks[3]->MargArrayO[MarginLeft]), QStringLiteral("4px"));
  // Runs of spaces and line breaks collapse to one space, but the space before the closing tag
  // remains in "three ".
  EXPECT_EQ(Texts(v.Doc()), QStringLiteral("Title|one two three |x"));
  EXPECT_TRUE(SectionWith(v.Doc(), QStringLiteral("Title"))->FontAt(0)->TheFont.Style & fsBold);
}

TEST(HtmlViewBlocks, LineBreaksPreformattedTextAndAlignment) {
  TViewer v(
      QStringLiteral("<p align=center>a<br>b<br><br>c</p><pre>x  y\n\nz</pre><div style='text-align:right;"
                     "text-indent:2em'>r</div>"));
  // An empty line, whether from a doubled <br> or a blank line in <pre>, is a section of its own
  // holding the character U+0008. The double space in "x  y" survives because <pre> does not
  // collapse blanks.
  EXPECT_EQ(Texts(v.Doc()), QStringLiteral("a|b|\u0008|c|x  y|\u0008|z|r"));
  EXPECT_EQ(SectionWith(v.Doc(), QStringLiteral("a"))->Justify, ThtJustify::Centered);
  const TSection* r = SectionWith(v.Doc(), QStringLiteral("r"));
  EXPECT_EQ(r->Justify, ThtJustify::Right);
  // 2em at the default 16 pixels.
  EXPECT_EQ(r->FirstLineIndent, 32);
}

TEST(HtmlViewBlocks, ListsCountersAndStyles) {
  TViewer v(
      QStringLiteral("<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul>"
                     "<ol start=5><li>five<li>six<li value=10>ten<li>eleven</ol><ol type=i><li>r</ol>"));
  const auto items = All<TBlockLI>(v.Doc());
  ASSERT_EQ(items.size(), 8u);
  // Expected values in page order. Nested unordered lists step through disc, circle and square by
  // depth.
  const ThtBulletStyle styles[] = {ThtBulletStyle::lbDisc,    ThtBulletStyle::lbCircle,    ThtBulletStyle::lbSquare,
                                   ThtBulletStyle::lbDecimal, ThtBulletStyle::lbDecimal,   ThtBulletStyle::lbDecimal,
                                   ThtBulletStyle::lbDecimal, ThtBulletStyle::lbLowerRoman};
  // Numbering starts at the list's start value (5, 6); a value attribute resets it, and the next
  // item continues from there (10, 11). The following list begins again at 1.
  const int numbers[] = {1, 1, 1, 5, 6, 10, 11, 1};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->FListStyleType, styles[i]) << i;
    EXPECT_EQ(items[i]->FListNumb, numbers[i]) << i;
  }
  const auto lists = All<TListBlock>(v.Doc());
  ASSERT_EQ(lists.size(), 5u);
  // A list's default indentation is kept in FIndent and not as left padding, so the padding must
  // read 0; otherwise the indentation would be present twice.
  EXPECT_EQ(lists[0]->FIndent, 40);
  EXPECT_EQ(lists[0]->MargArray[PaddingLeft], 0);
}

TEST(HtmlViewBlocks, TablesWithSpansCaptionAndAttributes) {
  TViewer v(QStringLiteral(
      "<table border=1 cellpadding=4 cellspacing=3 width='50%' bgcolor=#00ff00 align=center><caption>cap</caption>"
      "<tr><td colspan=2 width=100>a</td><td rowspan=2 valign=top>b</td></tr><tr><td style='padding:7px'>c</td>"
      "<td bgcolor=red>d</td></tr><tr><td>e</td></tr></table>"));
  const auto wrappers = All<TTableAndCaptionBlock>(v.Doc());
  ASSERT_EQ(wrappers.size(), 1u);
  // The wrapper holds the caption and the table's block as two separate children.
  ASSERT_EQ(wrappers[0]->DrawList.size(), 2u);
  const auto tables = All<THtmlTable>(v.Doc());
  ASSERT_EQ(tables.size(), 1u);
  const THtmlTable& t = *tables[0];
  EXPECT_EQ(t.BorderWidth, 1);
  EXPECT_EQ(t.FCellPadding, 4);
  EXPECT_EQ(t.FCellSpacingHorz, 3);
  EXPECT_TRUE(t.FBkGnd);
  const auto* block = dynamic_cast<const TTableBlock*>(t.OwnerBlock);
  ASSERT_TRUE(block);
  EXPECT_TRUE(block->AsPercent);
  // Percentages are held in tenths, so 50% is 500 with AsPercent set.
  EXPECT_DOUBLE_EQ(block->WidthAttr, 500);
  EXPECT_EQ(block->Justify, ThtJustify::Centered);
  EXPECT_EQ(static_cast<ThtBorderStyle>(block->MargArray[BorderLeftStyle]), ThtBorderStyle::bssOutset);
  ASSERT_EQ(t.Rows.size(), 3u);
  // The grid keeps a place for each column: "a" fills columns 0 and 1 with a null at 1, and "b"
  // stands at 2 and reaches down into the second row, where its place is null too.
  ASSERT_EQ(t.Rows[0].size(), 3u);
  EXPECT_EQ(t.Rows[0][0]->FColSpan, 2);
  EXPECT_EQ(t.Rows[0][1], nullptr);  // covered
  EXPECT_EQ(t.Rows[0][0]->FSpecWd.VType, TWidthType::wtAbsolute);
  EXPECT_EQ(t.Rows[0][2]->FRowSpan, 2);
  EXPECT_EQ(t.Rows[0][2]->FVAlign, ThtAlignmentStyle::ATop);
  EXPECT_EQ(t.Rows[1][2], nullptr);  // covered from above
  // The cell's own style overrides the table's cellpadding of 4, and ExplicitPadding records that.
  // The neighbouring cell, without such a style, still gets 4.
  EXPECT_EQ(t.Rows[1][0]->MargArray[PaddingLeft], 7);
  EXPECT_TRUE(t.Rows[1][0]->ExplicitPadding);
  EXPECT_EQ(t.Rows[1][1]->MargArray[PaddingLeft], 4);
  EXPECT_EQ(t.Rows[1][1]->FCell.BkColor, 0x0000FF);
  EXPECT_EQ(static_cast<ThtBorderStyle>(t.Rows[1][1]->MargArray[BorderTopStyle]), ThtBorderStyle::bssInset);
  // Rows are not filled up to the table's width: the last one holds just its single cell although
  // the table has three columns. Code indexing by column must check the row's size.
  EXPECT_EQ(t.Rows[2].size(), 1u);
  EXPECT_EQ(Texts(v.Doc()), QStringLiteral("cap|a|b|c|d|e"));
}

// The import walks the tree by the kind each section states: every class states its own.
TEST(HtmlViewBlocks, EachSectionStatesTheKindOfItsClass) {
  TViewer v(
      QStringLiteral("<body><p>text</p><ul><li>item</li></ul><hr><div>block</div>"
                     "<table><caption>cap</caption><tr><td>cell</td></tr></table></body>"));
  // Most derived first: a class's entry comes before its base's.
  const std::vector<std::pair<TSectionKind, bool (*)(const TSectionBase*)>> kinds{
      {TSectionKind::Section, &IsA<TSection>},
      {TSectionKind::BodyBlock, &IsA<TBodyBlock>},
      {TSectionKind::ListBlock, &IsA<TListBlock>},
      {TSectionKind::BlockLI, &IsA<TBlockLI>},
      {TSectionKind::HRBlock, &IsA<THRBlock>},
      {TSectionKind::TableBlock, &IsA<TTableBlock>},
      {TSectionKind::TableAndCaptionBlock, &IsA<TTableAndCaptionBlock>},
      {TSectionKind::Block, &IsA<TBlock>},
      {TSectionKind::HorzLine, &IsA<THorzLine>},
      {TSectionKind::HtmlTable, &IsA<THtmlTable>}};
  // Collects the kinds met, because a class missing from the page would otherwise go unchecked
  // without failing anything.
  std::set<TSectionKind> seen;
  for (const TSectionBase* s : Flatten(v.Doc())) {
    // Takes the first matching entry. A body block is also a TBlock, so placing TBlock earlier in
    // the table would make it match the derived blocks and expect the wrong kind.
    const auto expected = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.second(s); });
    ASSERT_NE(expected, kinds.end());
    EXPECT_EQ(s->Kind(), expected->first) << "entry " << (expected - kinds.begin());
    seen.insert(s->Kind());
  }
  EXPECT_EQ(seen.size(), kinds.size());  // the page has every kind
}

TEST(HtmlViewBlocks, PicturesControlsLinesAndAnchors) {
  TViewer v(
      QStringLiteral("<body background='bg.png' bgcolor=white><p id=para><a name=top></a>"
                     "<a href='x.html#y'>link <img src='p.png' width=20 alt=A title=T align=right hspace=3></a>"
                     "<input value=go></p><hr size=4 color=red noshade></body>"));
  const ThtDocument& d = v.Doc();
  EXPECT_EQ(d.BackGround, 0xFFFFFF);
  EXPECT_EQ(d.BackgroundImageName, QStringLiteral("bg.png"));
  // Both kinds of target go into one list in page order: the paragraph's id refers to its block,
  // the named anchor to a position object within the text.
  ASSERT_EQ(d.IDNameList.size(), 2u);
  EXPECT_EQ(d.IDNameList[0].first, QStringLiteral("para"));
  EXPECT_TRUE(dynamic_cast<TBlock*>(d.IDNameList[0].second));
  EXPECT_TRUE(dynamic_cast<TChPosObj*>(d.IDNameList[1].second));
  const TSection* s = SectionWith(d, QStringLiteral("link"));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->AnchorName);
  EXPECT_EQ(s->FontAt(0)->GetURL(), QStringLiteral("x.html#y"));
  // Images and form controls are keyed by their position in the section's text, so the key can be
  // passed to FontAt below to find the link the picture stands in.
  ASSERT_EQ(s->Images.size(), 1u);
  const TImageObj& img = *s->Images.begin()->second;
  EXPECT_EQ(img.FSource, QStringLiteral("p.png"));
  EXPECT_EQ(img.SpecWidth, 20);
  // -1 marks a size the page did not give.
  EXPECT_EQ(img.SpecHeight, -1);
  EXPECT_EQ(img.FFloating, ThtAlignmentStyle::ARight);
  EXPECT_EQ(img.HSpaceL, 3);
  EXPECT_EQ(s->FontAt(s->Images.begin()->first)->GetURL(), QStringLiteral("x.html#y"));
  ASSERT_EQ(s->FormControls.size(), 1u);
  EXPECT_EQ(s->FormControls.begin()->second->FValue, QStringLiteral("go"));
  const auto lines = All<THorzLine>(d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->VSize, 4);
  EXPECT_EQ(lines[0]->Color, 0x0000FF);
  EXPECT_TRUE(lines[0]->NoShade);
}

TEST(HtmlViewBlocks, ServerRootPrefixesRootedSources) {
  THtmlViewer viewer;
  viewer.ServerRoot = QStringLiteral("Z:\\");
  viewer.LoadFromString(QStringLiteral("<img src='/a/b.png'><img src='c.png'>"));
  // Each picture occupies one object replacement character, U+FFFC, in the section's text, so
  // searching for it finds the section that holds the images.
  const TSection* s = SectionWith(viewer.SectionList(), QString(QChar(0xFFFC)));
  ASSERT_EQ(s->Images.size(), 2u);
  // The leading slash is replaced by the root and later slashes are left alone, hence the mixed
  // separators. A relative source is not touched.
  EXPECT_EQ(s->Images.begin()->second->FSource, QStringLiteral("Z:\\a/b.png"));
  EXPECT_EQ(std::next(s->Images.begin())->second->FSource, QStringLiteral("c.png"));
}

TEST(HtmlViewLimits, DeepNestingIsFlattenedKeepingContent) {
  const int depth = 10000;
  QString html;
  for (int i = 0; i < depth; ++i) html += QStringLiteral("<div>%1 ").arg(i);
  html += QStringLiteral("end");
  for (int i = 0; i < depth; ++i) html += QStringLiteral("</div>");
  TViewer v(html);
  // The deepest block lies at the limit; every text is still there, in order.
  int maxDepth = 0;
  // Follows DrawList only, which is enough as this page has no tables. The recursion is acceptable
  // because the viewer has already bounded the depth of blocks.
  std::function<void(const TBlock&, int)> walk = [&](const TBlock& b, int d) {
    maxDepth = std::max(maxDepth, d);
    for (const auto& child : b.DrawList)
      if (const auto* cb = dynamic_cast<const TBlock*>(child.get())) walk(*cb, d + 1);
  };
  // The body is the first section and counts as level 1, so the limit includes it.
  walk(static_cast<const TBlock&>(*v.Doc().Sections.front()), 1);
  EXPECT_EQ(maxDepth, vlx::rtl::ReadLimits().MaxHtmlBlockNesting);
  // Every text is still there, in order; below the parser's cap the elements are left out and
  // their texts join the last one kept.
  QString expected;
  for (int i = 0; i < depth; ++i) expected += QStringLiteral("%1 ").arg(i);
  expected += QStringLiteral("end");
  // The bars are removed because flattening moves section boundaries; only the text and its order
  // are compared.
  EXPECT_EQ(Texts(v.Doc()).remove(u'|'), expected);
}

namespace {

// Limits lowered for the test, restored after it.
struct TLowLimits {
  // Initialised before the constructor's body runs, so it holds the limits as they were before
  // being lowered. The lowered set starts as a copy of it, leaving the other limits as they are.
  vlx::rtl::TReadLimits Saved = vlx::rtl::ReadLimits();
  TLowLimits() {
    vlx::rtl::TReadLimits low = Saved;
    low.MaxHtmlBlockNesting = 8;
    low.MaxGridRows = 5;
    low.MaxGridColumns = 4;
    low.MaxGridCells = 12;
    vlx::rtl::SetReadLimits(low);
  }
  ~TLowLimits() { vlx::rtl::SetReadLimits(Saved); }
};

// Puts the index, counted from 0, in place of %1: "<td>%1</td>" twice gives cells 0 and 1. The
// numbers make a lost or misplaced part visible in the text.
QString Repeat(const QString& aPart, int aCount) {
  QString s;
  for (int i = 0; i < aCount; ++i) s += aPart.arg(i);
  return s;
}

// Each cut at a limit keeps the content and says so in one warning; pages within the limits have none.
TEST(HtmlViewLimits, CutsAtTheLimitsAreWarnings) {
  TLowLimits low;
  const struct {
    const char* Name;
    QString Html;
    const char* Warning;  // a part of the one warning; empty: none
    // Rows is compared exactly, Columns only as an upper bound on the widest row.
    int Rows, Columns;    // of the first table, -1 none
    QString Cell00;       // the texts of the first table's first cell
  } cases[] = {
      {"within the limits", QStringLiteral("<div><p>a</p></div><table><tr><td colspan=4>x</td></tr></table>"), "", 1, 4,
       QStringLiteral("x")},
      {"blocks too deep", Repeat(QStringLiteral("<div>%1"), 20), "blocks nested deeper than 8 levels", -1, -1, {}},
      {"elements too deep for the parser", Repeat(QStringLiteral("<span>%1"), 40),
       "elements nested deeper than 32 levels were left out", -1, -1, {}},
      {"lists too deep", Repeat(QStringLiteral("<ul><li>%1"), 20), "blocks nested deeper than 8 levels", -1, -1, {}},
      {"span too wide", QStringLiteral("<table><tr><td colspan=2147483647>a</td><td>b</td></tr></table>"),
       "1 cells spanning more than 4 columns were cut to 4", 1, 4, QStringLiteral("a|b")},
      {"row too wide", QStringLiteral("<table><tr>") + Repeat(QStringLiteral("<td>%1</td>"), 7) + "</tr></table>",
       "3 cells past the table's width of 4 columns", 1, 4, QStringLiteral("0")},
      {"too many rows", Repeat(QStringLiteral("<tr><td>%1</td></tr>"), 7).prepend("<table>") + "</table>",
       "A table of 7 rows was cut to 5", 5, 3, QStringLiteral("0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewer v(c.Html);
    const auto& warnings = v.Doc().Warnings;
    if (QByteArray(c.Warning).isEmpty()) {
      EXPECT_TRUE(warnings.IsEmpty()) << warnings.ToLines().join(u'\n').toStdString();
    } else {
      ASSERT_FALSE(warnings.IsEmpty());
      EXPECT_TRUE(warnings.ToLines().join(u'\n').contains(QString::fromUtf8(c.Warning)))
          << warnings.ToLines().join(u'\n').toStdString();
    }
    const auto tables = All<THtmlTable>(v.Doc());
    // Pages without a table are finished once their warnings are checked.
    if (c.Rows < 0) continue;
    ASSERT_FALSE(tables.empty());
    const THtmlTable& t = *tables.front();
    EXPECT_EQ(static_cast<int>(t.Rows.size()), c.Rows);
    std::size_t widest = 0;
    for (const auto& row : t.Rows) widest = std::max(widest, row.size());
    EXPECT_LE(static_cast<int>(widest), c.Columns);
    QStringList texts;
    // Shows where surplus content went. In "span too wide" the cut span fills all 4 columns, so
    // "b" has no place left and joins the first cell, giving "a|b".
    for (const auto& item : t.Rows[0][0]->FCell.Items)
      if (const auto* s = dynamic_cast<const TSection*>(item.get())) texts << s->FBuff;
    EXPECT_EQ(texts.join(u'|'), c.Cell00);
  }
}

// Elements left out for their depth end where their tag ends: a '>' or the other quote inside a
// quoted value does not end it, so no part of a tag becomes text.
TEST(HtmlViewLimits, ElementsLeftOutEndAfterTheirQuotedValues) {
  TLowLimits low;
  // The reference page: the same texts in tags without attributes. 40 spans exceed the cap of 32,
  // and the assertion below makes sure that elements really are left out, as the comparison would
  // prove nothing otherwise.
  const TViewer plain(Repeat(QStringLiteral("<span>%1 "), 40) + QStringLiteral("end"));
  ASSERT_TRUE(plain.Doc().Warnings.ToLines().join(u'\n').contains(QStringLiteral("32 levels were left out")));
  for (const QString& tag :
       {QStringLiteral("<span title=\"a>b\">"), QStringLiteral("<span title='a\">b' alt=\"c'>d\">"),
        QStringLiteral("<span\ttitle=\"\" alt='' lang=\">\">")}) {
    SCOPED_TRACE(tag.toStdString());
    // If a tag ended at a quoted '>', its remainder, such as b"> from the first tag, would appear
    // among the texts and differ from the reference page.
    const TViewer v(Repeat(tag + QStringLiteral("%1 "), 40) + QStringLiteral("end"));
    EXPECT_EQ(Texts(v.Doc()), Texts(plain.Doc()));
    EXPECT_EQ(v.Doc().Warnings.ToLines(), plain.Doc().Warnings.ToLines());
  }
}

// Every text of a too wide row and of the rows past the limit stays, in the page's order.
TEST(HtmlViewLimits, JoinedCellsKeepTheirOrder) {
  TLowLimits low;
  // Both cuts in one table: 9 cells against 4 columns, and 9 rows in all against 5.
  TViewer v(QStringLiteral("<table><tr>") + Repeat(QStringLiteral("<td>%1</td>"), 9) + "</tr>" +
            Repeat(QStringLiteral("<tr><td>r%1</td></tr>"), 8) + "</table>");
  EXPECT_EQ(Texts(v.Doc()), QStringLiteral("0|1|2|3|4|5|6|7|8|r0|r1|r2|r3|r4|r5|r6|r7"));
}

}  // namespace

namespace {

// The places a span covers or a short row leaves, over all of a page's tables, stay at four a cell
// and 10,000 more: many tables of one wide span over a short row do not each take that much.
TEST(HtmlViewLimits, ThePagesTablesShareOneSlackOfPlaces) {
  QString html;
  // Each table would take 2 rows of 3000 columns, 6000 places. One fits into the shared allowance
  // of 4 * 20 + 10000 = 10080, two do not.
  for (int i = 0; i < 10; ++i) html += QStringLiteral("<table><tr><td colspan=3000>a%1<tr><td>b%1</table>").arg(i);
  TViewer v(html);
  const auto tables = All<THtmlTable>(v.Doc());
  ASSERT_EQ(tables.size(), 10u);
  std::int64_t places = 0, cells = 0;
  for (const THtmlTable* t : tables) {
    std::size_t widest = 0;
    for (const auto& row : t->Rows) {
      widest = std::max(widest, row.size());
      // Counts only places with content, so nulls and empty filler cells do not raise the
      // allowance.
      for (const auto& cell : row) cells += cell && !cell->FCell.Items.empty();
    }
    // Rows may be stored shorter than the table, so the full rectangle of widest row times rows is
    // counted, including places a short row leaves open.
    places += static_cast<std::int64_t>(widest * t->Rows.size());
  }
  EXPECT_EQ(cells, 20);
  EXPECT_LE(places, 4 * cells + 10000);
  // The first table keeps its span; a later one has it left out, with the warning.
  EXPECT_EQ(tables.front()->Rows[0][0]->FColSpan, 3000);
  EXPECT_EQ(tables.back()->Rows[0][0]->FColSpan, 1);
  EXPECT_TRUE(v.Doc().Warnings.ToLines().join(u'\n').contains(QStringLiteral("would take too many places")));
  // Every text stays.
  QStringList expected;
  for (int i = 0; i < 10; ++i) expected << QStringLiteral("a%1").arg(i) << QStringLiteral("b%1").arg(i);
  EXPECT_EQ(Texts(v.Doc()), expected.join(u'|'));
}

}  // namespace
