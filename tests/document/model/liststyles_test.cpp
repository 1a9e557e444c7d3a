// List styles: levels, bullet shapes, number texts, equality and the INI form.
#include "document/model/zvliststyles.h"

#include <gtest/gtest.h>

#include "document/formats/html/listcss.h"
#include "document/formats/ini/stylesini.h"
#include "document/model/zvstyle.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/streams.h"

namespace vlx::model {
namespace {

using namespace vlx::formats;

using vlx::ini::TMemIniFile;

// The order of the checks matters: reading the font creates it, so HasFontObject has to be tested
// before the first call of Font() and again after it.
TEST(ListStyles, NewLevelDefaultsAndFontOnDemand) {
  TZVListLevel l;
  EXPECT_EQ(l.FirstIndent, 10);
  EXPECT_EQ(l.StartFrom, 1);
  EXPECT_EQ(l.Options, zvloContinuous | zvloLevelReset);
  EXPECT_EQ(l.FormatString, QString(QChar(0x00B7)));
  EXPECT_FALSE(l.HasFontObject());
  EXPECT_EQ(l.Font().Name, QStringLiteral("Arial"));
  EXPECT_EQ(l.Font().Size, 8);
  EXPECT_TRUE(l.HasFontObject());
  EXPECT_TRUE(l.Font().IsDefault());
  l.ListType = TZVListType::zvlstLowerRoman;
  l.LeftIndent = 24;
  // The name joins sample numbers of the list type with three indents: 24 is the left indent set
  // above, and the closing 10 is the first indent, still at its default.
  EXPECT_EQ(l.GetDisplayName(), QStringLiteral("i,ii,iii 24/0/10"));
}

TEST(ListStyles, BulletShapesByFont) {
  struct Case {
    TZVListType Type;
    QString Text;
    QString Font;
    TZVBulletShape Shape;
    QString Css;
  };
  // The font decides what a character looks like: "n" is a square in Wingdings but has no known
  // shape in Symbol, and the lower-case "wingdings" shows that font names match without regard to
  // case. Codes such as 0xF06D are symbol font characters shifted by 0xF000, so this one counts as
  // 0x6D, the letter "m". A pattern of two characters has no shape, and a numbered type has none
  // even if its pattern is "o".
  const Case cases[] = {
      {TZVListType::zvlstBullet, QString(QChar(0x00B7)), "Arial", TZVBulletShape::Disc, " list-style-type: disc;"},
      {TZVListType::zvlstBullet, "l", "wingdings", TZVBulletShape::Disc, " list-style-type: disc;"},
      {TZVListType::zvlstBullet, "n", "Wingdings", TZVBulletShape::Square, " list-style-type: square;"},
      {TZVListType::zvlstBullet, QString(QChar(0xF06D)), "Wingdings", TZVBulletShape::Circle,
       " list-style-type: circle;"},
      {TZVListType::zvlstBullet, QString(QChar(0xF0B7)), "Symbol", TZVBulletShape::Disc, " list-style-type: disc;"},
      {TZVListType::zvlstBullet, "n", "Symbol", TZVBulletShape::None, ""},
      {TZVListType::zvlstBullet, "o", "Arial", TZVBulletShape::Circle, " list-style-type: circle;"},
      {TZVListType::zvlstUnicodeBullet, QString(QChar(0x25A0)), "Arial", TZVBulletShape::Square,
       " list-style-type: square;"},
      {TZVListType::zvlstBullet, QString(2, QChar(0x00B7)), "Arial", TZVBulletShape::None, ""},
      {TZVListType::zvlstDecimal, "o", "Arial", TZVBulletShape::None, " list-style-type: decimal;"},
      {TZVListType::zvlstUpperRoman, "", "Arial", TZVBulletShape::None, " list-style-type: upper-roman;"},
      {TZVListType::zvlstPicture, "", "Arial", TZVBulletShape::None, ""},
  };
  for (const auto& c : cases) {
    TZVListLevel l;
    l.ListType = c.Type;
    // Unicode bullets take their text from FormatStringW, the other types from FormatString, so
    // the text must go into the field that belongs to the type.
    if (c.Type == TZVListType::zvlstUnicodeBullet) l.FormatStringW = c.Text;
    else l.FormatString = c.Text;
    // Rows for Arial leave the font alone, so they also cover a level that has no font object yet.
    if (c.Font != "Arial") l.Font().Name = c.Font;
    EXPECT_EQ(l.BulletShape(), c.Shape) << c.Text.toStdString() << " " << c.Font.toStdString();
    EXPECT_EQ(GetCSSListStyleType(l), c.Css) << c.Text.toStdString() << " " << c.Font.toStdString();
  }
}

// Letters count without a zero digit: Z is 26, AA is 26 + 1 = 27, and AAA is 676 + 26 + 1 = 703.
// Zero and negative values have no letter or Roman form and give "?", while decimal keeps the sign
// and a bullet gives an empty text.
TEST(ListStyles, NumberTexts) {
  struct Case {
    int Value;
    TZVListType Type;
    const char* Text;
  } const cases[] = {
      {1, TZVListType::zvlstUpperAlpha, "A"},
      {26, TZVListType::zvlstUpperAlpha, "Z"},
      {27, TZVListType::zvlstUpperAlpha, "AA"},
      {52, TZVListType::zvlstUpperAlpha, "AZ"},
      {53, TZVListType::zvlstUpperAlpha, "BA"},
      {702, TZVListType::zvlstUpperAlpha, "ZZ"},
      {703, TZVListType::zvlstUpperAlpha, "AAA"},
      {28, TZVListType::zvlstLowerAlpha, "ab"},
      {0, TZVListType::zvlstUpperAlpha, "?"},
      {-5, TZVListType::zvlstLowerAlpha, "?"},
      {1994, TZVListType::zvlstUpperRoman, "MCMXCIV"},
      {4000, TZVListType::zvlstUpperRoman, "MMMM"},
      {14, TZVListType::zvlstLowerRoman, "xiv"},
      {0, TZVListType::zvlstUpperRoman, "?"},
      {-3, TZVListType::zvlstDecimal, "-3"},
      {7, TZVListType::zvlstImageListCounter, "7"},
      {7, TZVListType::zvlstBullet, ""},
      {2147483647, TZVListType::zvlstUpperAlpha, "FXSHRXW"},
      // Past the Roman limit the digits: a list starting near the largest number stays small.
      {100001, TZVListType::zvlstUpperRoman, "100001"},
      {2147483647, TZVListType::zvlstLowerRoman, "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZVListNumberText(c.Value, c.Type), QString::fromLatin1(c.Text)) << c.Value;
  // The last value still written in Roman digits: 100000 / 1000 gives one hundred "m". One more,
  // as in the table above, switches to plain digits.
  EXPECT_EQ(ZVListNumberText(100000, TZVListType::zvlstLowerRoman), QString(100, u'm'));
}

TEST(ListStyles, EqualityAndPredicates) {
  TZVListLevel a, b;
  b.StartFrom = 5;
  EXPECT_TRUE(a.IsSimpleEqual(b));  // bullets ignore StartFrom
  // With a numbered type the start number becomes visible, so 1 against 5 now makes the levels
  // different.
  a.ListType = b.ListType = TZVListType::zvlstDecimal;
  EXPECT_FALSE(a.IsSimpleEqual(b));
  // StartFrom is the one difference here, so 6100 is the score of two decimal levels that agree in
  // all else.
  EXPECT_EQ(a.SimilarityValue(b), 5000 + 11 * 100);
  b.StartFrom = 1;
  a.Font();  // a default font equals no font
  EXPECT_TRUE(a.IsSimpleEqual(b));
  a.Font().Name = QStringLiteral("Symbol");
  EXPECT_FALSE(a.IsSimpleEqual(b));

  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  // The sheet's own lists are removed so that the indexes expected below start at 0.
  lists.Clear();
  TZVListInfo& x = lists.Add();
  // A list without levels counts as all numbered, since no level contradicts it, yet it has no
  // numbering. Code that wants real numbers has to ask HasNumbering.
  EXPECT_TRUE(x.AllNumbered());
  EXPECT_FALSE(x.HasNumbering());
  x.AddLevel().ListType = TZVListType::zvlstDecimal;
  // The new level keeps the default bullet type, which ends AllNumbered but leaves HasNumbering
  // true because of the decimal level before it.
  x.AddLevel();
  EXPECT_TRUE(x.HasNumbering());
  EXPECT_FALSE(x.AllNumbered());
  TZVListInfo& y = lists.Add();
  y.Assign(x);
  // The identifiers are set after Assign, so the two lists share their levels' contents but carry
  // 11 and 22. The plain comparison with true as its last argument accepts that, the Ex form with
  // an empty index list does not.
  x.SetListID(11);
  y.SetListID(22);
  EXPECT_TRUE(x.IsSimpleEqual(y, false, true));
  EXPECT_FALSE(x.IsSimpleEqualEx(y, TZVIntegerList()));
  EXPECT_THROW(x.Level(2), vlx::rtl::EListError);

  // The search returns the first equal list, so looking for y gives 0, the index of x, and not y's
  // own index 1.
  EXPECT_EQ(lists.FindSuchStyle(y, false), 0);  // identifiers ignored
  // The probe belongs to no collection, so it can be found by its contents alone.
  TZVListInfo probe(nullptr);
  probe.AddLevel().ListType = TZVListType::zvlstUpperAlpha;
  EXPECT_EQ(lists.FindSuchStyle(probe, false), -1);
  // With true a failed search appends a copy and returns its index, here 2 after x and y. The
  // added list is marked as not standard.
  EXPECT_EQ(lists.FindSuchStyle(probe, true), 2);
  EXPECT_FALSE(lists.ListAt(2).Standard());
  // An equal list exists since the call above, so its index comes back and the name "New" is not
  // used.
  EXPECT_EQ(lists.FindStyleWithLevels(probe, QStringLiteral("New"), false), 2);
  // One changed indent is enough to make the probe a new list. It is appended at index 3 with the
  // given name, with its levels and with OneLevelPreview switched on.
  probe.Level(0).LeftIndent = 5;
  EXPECT_EQ(lists.FindStyleWithLevels(probe, QStringLiteral("New"), true), 3);
  EXPECT_EQ(lists.ListAt(3).StyleName(), QStringLiteral("New"));
  EXPECT_TRUE(lists.ListAt(3).OneLevelPreview);
  EXPECT_EQ(lists.ListAt(3).Level(0).LeftIndent, 5);
}

TEST(ListStyles, IniRoundTripAndKeys) {
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  TZVListInfo& x = lists.Add();
  x.SetStyleName(QStringLiteral("Numbers"));
  x.SetListID(77);
  x.OneLevelPreview = true;
  TZVListLevel& l0 = x.AddLevel();
  l0.ListType = TZVListType::zvlstUpperRoman;
  l0.FormatString = QStringLiteral("%0:s.");
  l0.LeftIndent = 24;
  // The default options hold both flags; dropping the level reset is what makes the "No" key
  // appear below.
  l0.Options = zvloContinuous;
  TZVListLevel& l1 = x.AddLevel();
  l1.ListType = TZVListType::zvlstUnicodeBullet;
  l1.FormatStringW = QString(QChar(0x25A0));
  x.AddLevel();  // defaults only

  TMemIniFile ini;
  SaveToINI(lists, ini, QStringLiteral("S"));
  EXPECT_EQ(ini.ReadString("S", "ListCount", ""), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString("S", "ListLevelsCount0", ""), QStringLiteral("3"));
  EXPECT_EQ(ini.ReadString("S", "List0LvlListType0", ""), QStringLiteral("7"));
  EXPECT_EQ(ini.ReadString("S", "List0LvlLevelReset0", ""), QStringLiteral("No"));
  // Wide text is stored as hexadecimal bytes, low byte first: 0x25A0 becomes A0 25.
  EXPECT_EQ(ini.ReadString("S", "List0LvlFormatStringW1", ""), QStringLiteral("A025"));
  // A default level writes only its pattern (whose INI default is empty).
  for (const QString& key : ini.ReadSection("S"))
    if (key.endsWith(u'2')) {
      // Keys end in the level index, so a trailing 2 marks the third level, the one left at its
      // defaults.
      EXPECT_EQ(key, QStringLiteral("List0LvlFormatString2"));
    }

  // This sheet's lists are not cleared first: loading has to replace what is there, or the count
  // would not be 1.
  TZVStyle other;
  LoadFromINI(other.ListStyles(), ini, QStringLiteral("S"));
  ASSERT_EQ(other.ListStyles().Count(), 1);
  const TZVListInfo& y = other.ListStyles().ListAt(0);
  EXPECT_EQ(y.StyleName(), QStringLiteral("Numbers"));
  EXPECT_EQ(y.StoredListID(), 77);
  EXPECT_TRUE(y.OneLevelPreview);
  EXPECT_TRUE(y.IsSimpleEqual(x, false, false));

  // A UTF-16 unit takes two bytes, that is four hexadecimal digits. "A0" is half a unit, so
  // loading throws instead of producing a broken bullet.
  ini.WriteString("S", "List0LvlFormatStringW1", "A0");  // odd byte count
  EXPECT_THROW(LoadFromINI(other.ListStyles(), ini, QStringLiteral("S")), EZediVeruError);
}

TEST(ListStyles, CssOfLevelsAndTheListRules) {
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  TZVListInfo& x = lists.Add();
  TZVListLevel& l0 = x.AddLevel();
  // The marker of this level stays at 0, left of the text at 24, which gives a marker outside the
  // text and the first indent of 10 as text-indent.
  l0.LeftIndent = 24;
  TZVListLevel& l1 = x.AddLevel();
  l1.ListType = TZVListType::zvlstDecimal;
  l1.LeftIndent = 48;
  // The marker lies beyond the left indent, so it moves inside the text and text-indent becomes 50
  // - 48 = 2.
  l1.MarkerIndent = 50;
  const auto bd = TZVBiDiMode::zvbdUnspecified;
  EXPECT_EQ(GetHTMLOpenCSS(x, 0, sheet, bd),
            QByteArray("text-indent: 10px; padding: 0; margin: 0 0 0 24px; list-style-position: outside; "
                       "list-style-type: disc;"));
  // The margin is relative to the enclosing level, because HTML lists nest: 48 - 24 = 24.
  EXPECT_EQ(GetHTMLOpenCSS(x, 1, sheet, bd),
            QByteArray("text-indent: 2px; padding: 0; margin: 0 0 0 24px; list-style-position: inside; "
                       "list-style-type: decimal;"));
  // In right-to-left text the indent moves from the fourth margin value, the left side, to the
  // second, the right side.
  EXPECT_TRUE(GetHTMLOpenCSS(x, 0, sheet, TZVBiDiMode::zvbdRightToLeft).contains("margin: 0 24px 0 0;"));
  // Without list tags the marker is part of the text, so the line hangs: text-indent is 0 - 24 =
  // -24 and the padding of 24 makes room for it.
  EXPECT_EQ(GetIndentCSSForTextVersion(l0, sheet, bd),
            QByteArray("text-indent: -24px; padding-left: 24px; margin-left: 0px;"));
  // Paragraphs do not nest as list tags do, so the margin is the full 48 and not the difference to
  // the level above.
  EXPECT_EQ(GetIndentCSSForTextVersion(l1, sheet, TZVBiDiMode::zvbdRightToLeft),
            QByteArray("text-indent: 2px; margin-right: 48px;"));

  lists.Add().Assign(x);  // the same texts: registered once, no further rules
  vlx::rtl::TBytesStream out;
  SaveCSSToStream(lists, out, "/* Lists */", 0);
  // Lines end in CR LF, so splitting at LF leaves the CR on each line and adds a fourth piece
  // after the last break.
  const QList<QByteArray> lines = out.Bytes().split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QByteArray("/* Lists */\r"));
  EXPECT_TRUE(lines[1].startsWith(".list0 {text-indent: 10px;"));
  EXPECT_TRUE(lines[2].startsWith(".list1 {text-indent: 2px;"));

  // The registry has to be filled before the tags are made, since HTMLOpenTag looks up the level's
  // CSS text in it to find the class name. Passing no stream registers the rules without writing
  // them.
  TZVHTMLListCSSList registry;
  SaveCSSToStream(lists, nullptr, registry, "", 0);
  EXPECT_EQ(registry.Count(), 2);
  EXPECT_EQ(HTMLOpenTag(x, 1, true, bd, registry, false, sheet), QByteArray("<ol class=list1>"));
  EXPECT_EQ(HTMLOpenTag(x, 1, true, bd, registry, true, sheet), QByteArray("<ol class=\"list1\">"));
  // The registered rules are for unspecified direction. The right-to-left text differs from them,
  // so no class fits and the CSS goes inline.
  EXPECT_TRUE(HTMLOpenTag(x, 0, true, TZVBiDiMode::zvbdRightToLeft, registry, false, sheet)
                  .startsWith("<ul style=\"text-indent"));
  // With CSS switched off the marker is given by the type attribute. Decimal is the default of an
  // ol tag and needs none.
  EXPECT_EQ(HTMLOpenTag(x, 0, false, bd, registry, false, sheet), QByteArray("<ul type=\"disc\">"));
  EXPECT_EQ(HTMLOpenTag(x, 1, false, bd, registry, false, sheet), QByteArray("<ol>"));
  l1.ListType = TZVListType::zvlstUpperRoman;
  EXPECT_EQ(HTMLOpenTag(x, 1, false, bd, registry, false, sheet), QByteArray("<ol type=\"I\">"));
  EXPECT_EQ(HTMLCloseTag(l1), QByteArray("</ol>"));
  EXPECT_EQ(HTMLCloseTag(l0), QByteArray("</ul>"));

  // Without rules the title is left out too, so the stream stays empty.
  vlx::rtl::TBytesStream none;
  TZVStyle empty;
  empty.ListStyles().Clear();
  SaveCSSToStream(empty.ListStyles(), none, "/* Lists */", 0);
  EXPECT_TRUE(none.Bytes().isEmpty());
}

}  // namespace
}  // namespace vlx::model
