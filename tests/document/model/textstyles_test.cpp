// Text styles: defaults, the streamed form, copying, the three equalities, similarity and the
// modified-property sets.
#include "document/model/zvtextstyles.h"

#include <gtest/gtest.h>

#include "document/model/zvmodel.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/exception.h"

namespace vlx::model {
namespace {

using namespace vlx::componentstream;
using vlx::rtl::TBytesStream;
using F = TZVFontInfoProperty;

// The property names a style streams, in order (the collection value of one entry).
QStringList StreamedNames(const TFontInfos& aStyles) {
  // Writing leaves the position at the end of the stream, so it is set back to 0 before the reader
  // starts.
  TBytesStream stream;
  TWriter writer(stream);
  writer.WriteCollection(aStyles);
  stream.SetPosition(0);
  TBinaryReader reader(stream);
  QStringList names;
  // The collection marker comes first, then one list for each entry, holding pairs of a name and a
  // value.
  reader.CheckValue(TValueType::vaCollection);
  while (!reader.EndOfList()) {
    reader.ReadListBegin();
    // The value must be skipped after each name, or the next read would take value bytes for a
    // name.
    while (!reader.EndOfList()) {
      names << reader.ReadShortString();
      reader.SkipValue();
    }
    reader.ReadListEnd();
    // A bar closes each entry, so the flat list still shows which names belong to which style, and
    // an entry that streams nothing would show up as a bar alone.
    names << QStringLiteral("|");
  }
  return names;
}

// Gives the same bytes that StreamedNames walks through, starting with the collection marker, in
// the form ReadBack expects.
QByteArray Streamed(const TFontInfos& aStyles) {
  TBytesStream stream;
  TWriter writer(stream);
  writer.WriteCollection(aStyles);
  return stream.Bytes();
}

// Loads the styles through the same ReadStyleCollection call that the hand-written streams below
// use. A new stream is built over the bytes, so there is no position to set back.
void ReadBack(const QByteArray& aBytes, TFontInfos& aStyles) {
  TBytesStream stream(aBytes);
  TReader reader(stream);
  ReadStyleCollection(reader, aStyles);
}

// The switches are shared by the whole process. The copy is taken when the guard is created and
// put back by its destructor, which also runs when a failed ASSERT leaves the test early.
struct TProcessSwitchesGuard {
  TZVProcessSwitches Saved = ProcessSwitches();
  ~TProcessSwitchesGuard() { ProcessSwitches() = Saved; }
};

TEST(TextStyles, NewStyleHasTheDefaults) {
  // A null collection makes a style that stands alone with no sheet behind it; it must still have
  // all its defaults.
  TFontInfo style(nullptr);
  EXPECT_EQ(style.FontName(), QStringLiteral("Arial"));
  EXPECT_EQ(style.SizeDouble(), 20);
  EXPECT_EQ(style.Size(), 10);
  EXPECT_EQ(style.Color(), clWindowText);
  EXPECT_EQ(style.BackColor(), clNone);
  EXPECT_EQ(style.Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(style.JumpCursor(), 101);
  EXPECT_TRUE(style.Unicode());
  EXPECT_EQ(style.NextStyleNo(), -1);
  EXPECT_EQ(style.StyleName(), QStringLiteral("Font Style"));
  EXPECT_TRUE(style.Standard());
  // The size is held in half points. Size halves it and drops the rest, so 21 reads as 10, and
  // setting Size to 12 stores 24.
  style.SetSizeDouble(21);
  EXPECT_EQ(style.Size(), 10);
  style.SetSize(12);
  EXPECT_EQ(style.SizeDouble(), 24);
}

TEST(TextStyles, StreamedFormFollowsTheStoredRules) {
  TZVStyle sheet;
  TFontInfos styles(&sheet);
  styles.Add();                    // default: only Unicode
  styles.Add().SetSizeDouble(21);  // odd: SizeDouble
  styles.Add().SetSizeDouble(24);  // even: Size 12
  TFontInfo& rich = styles.Add();
  rich.SetStyleName(QStringLiteral("Rich"));
  rich.SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  rich.SetColor(clRed);
  rich.SetJump(true);
  rich.SetStyleTemplateId(5);
  rich.SetModifiedProperties({F::zvfiColor});
  const QStringList names = StreamedNames(styles);
  // The order is that of the writer, not of the setter calls: SizeDouble comes before Unicode but
  // Size after it. Beyond Unicode only what was changed appears, which is why the first entry has
  // a single name.
  EXPECT_EQ(names, (QStringList{"Unicode", "|", "SizeDouble", "Unicode", "|", "Unicode", "Size", "|", "StyleName",
                                "StyleTemplateId", "Style", "Color", "Unicode", "Jump", "ModifiedProps", "|"}));

  sheet.IgnoreStyleTemplates = true;  // templates left out while the sheet ignores them
  const QStringList ignoring = StreamedNames(styles);
  EXPECT_FALSE(ignoring.contains(QStringLiteral("StyleTemplateId")));
  EXPECT_FALSE(ignoring.contains(QStringLiteral("ModifiedProps")));
  // The switch has to go back before the round trip, or ModifiedProps would be left out of the
  // bytes and the check on entry 3 would fail.
  sheet.IgnoreStyleTemplates = false;

  TFontInfos back(&sheet);
  ReadBack(Streamed(styles), back);
  // ASSERT, because the lines below index the entries and make no sense with fewer than four.
  ASSERT_EQ(back.Count(), 4);
  EXPECT_EQ(back[1].SizeDouble(), 21);
  EXPECT_EQ(back[2].SizeDouble(), 24);
  // The empty set means that no property is excused from the comparison. The set of modified
  // properties is not part of IsEqual, as EqualityKinds shows, so it is checked on its own.
  EXPECT_TRUE(back[3].IsEqual(rich, {}));
  EXPECT_EQ(back[3].ModifiedProperties(), (TZVFontInfoProperties{F::zvfiColor}));
  EXPECT_EQ(back[3].StyleName(), QStringLiteral("Rich"));
}

TEST(TextStyles, NegativeOddSizeSurvivesTheStream) {
  TZVStyle sheet;
  TFontInfos styles(&sheet);
  // Negative odd sizes are easy to lose: -21 % 2 is -1 in C++, so a test for a remainder of 1
  // would call it even, and a trip through whole points would bring it back as -20.
  styles.Add().SetSizeDouble(-21);
  styles.Add().SetSizeDouble(-24);
  TFontInfos back(&sheet);
  ReadBack(Streamed(styles), back);
  EXPECT_EQ(back[0].SizeDouble(), -21);
  EXPECT_EQ(back[1].SizeDouble(), -24);
}

TEST(TextStyles, ModifiedPropsMustBeASet) {
  TZVStyle sheet;
  // The good entry is written first and the bad one second, so the test can also see that what was
  // read before the failure is kept.
  TFontInfos styles(&sheet);
  // An entry whose "ModifiedProps" is an integer, then a set with an unknown member.
  TBytesStream stream;
  TBinaryWriter writer(stream);
  writer.WriteValue(TValueType::vaCollection);
  writer.WriteListBegin();
  writer.WriteShortString(QStringLiteral("ModifiedProps"));
  // An unknown member name does not make the set invalid: it is dropped, and zvfiBold alone
  // arrives in the style.
  writer.WriteSet({QStringLiteral("zvfiBold"), QStringLiteral("zvfiNoSuchThing")});
  writer.WriteListEnd();
  writer.WriteListBegin();
  writer.WriteShortString(QStringLiteral("ModifiedProps"));
  writer.WriteInteger(3);
  writer.WriteListEnd();
  // The last two list ends close different things: first the second entry, then the collection
  // itself.
  writer.WriteListEnd();
  stream.SetPosition(0);
  TReader reader(stream);
  // Written as try and catch rather than EXPECT_THROW because the message is checked too; it names
  // the property and the kind of value expected.
  try {
    ReadStyleCollection(reader, styles);
    FAIL() << "an integer value was accepted";
  } catch (const EZediVeruError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid value of property ModifiedProps (text)"));
  }
  // The entry that failed may or may not have been added by then, so only the presence of the
  // first one is required.
  ASSERT_GE(styles.Count(), 1);
  EXPECT_EQ(styles[0].ModifiedProperties(), (TZVFontInfoProperties{F::zvfiBold}));
}

TEST(TextStyles, SingleSymbolsAddsProtection) {
  TZVStyle sheet;
  TFontInfos styles(&sheet);
  TBytesStream stream;
  TBinaryWriter writer(stream);
  writer.WriteValue(TValueType::vaCollection);
  writer.WriteListBegin();
  // One boolean in the stream turns into two options of Protection; there is no field of its own
  // to check.
  writer.WriteShortString(QStringLiteral("SingleSymbols"));
  writer.WriteBoolean(true);
  writer.WriteListEnd();
  writer.WriteListEnd();
  ReadBack(stream.Bytes(), styles);
  EXPECT_EQ(styles[0].Protection(),
            (TZVProtectOptions{TZVProtectOption::zvprStyleProtect, TZVProtectOption::zvprDoNotAutoSwitch}));
}

TEST(TextStyles, AssignFromAFontTakesOnlyItsFields) {
  TFontInfo style(nullptr);
  // An odd size, so that taking over the font's size is visible: 11 points replace it with 22 half
  // points.
  style.SetSizeDouble(23);
  style.SetStyleEx({TZVFontStyle::zvfsAllCaps});
  style.SetOptions({TZVTextOption::zvteoHidden});
  style.SetHoverColor(clBlue);
  TZVFont font;
  font.Name = QStringLiteral("Verdana");
  font.SetSize(11);
  font.Style = {TFontStyle::fsItalic};
  font.Color = clRed;
  font.Charset = 204;
  style.AssignFont(font);
  EXPECT_EQ(style.SizeDouble(), 22);
  EXPECT_EQ(style.FontName(), QStringLiteral("Verdana"));
  EXPECT_EQ(style.Charset(), 204);
  // A plain font has no counterpart for the extended styles or the hover color, so the style keeps
  // what it had.
  EXPECT_EQ(style.StyleEx(), (TZVFontStyles{TZVFontStyle::zvfsAllCaps}));
  EXPECT_EQ(style.HoverColor(), clBlue);
  TZVFont out;
  style.SetSizeDouble(23);
  // The way out to a font goes through whole points: 23 half points are 11 points, which the font
  // holds as 22. The half point is lost.
  style.AssignTo(out);
  EXPECT_EQ(out.SizeDouble, 22);
  EXPECT_EQ(out.Style, font.Style);
}

TEST(TextStyles, AssignCopiesEverythingButUnicode) {
  TFontInfo source(nullptr), target(nullptr);
  source.SetFontName(QStringLiteral("Tahoma"));
  source.SetProtection({TZVProtectOption::zvprStickToBottom});
  source.SetNextStyleNo(3);
  source.SetJump(true);
  // Set against the default, so that a copied flag would be noticed: the target has to stay at
  // true.
  source.SetUnicode(false);
  source.SetBaseStyleNo(2);
  source.SetStandard(false);
  source.SetStyleTemplateId(9);
  target.Assign(source);
  // This holds although the Unicode flags differ, since IsEqual does not look at them; hence the
  // separate check on the next line.
  EXPECT_TRUE(target.IsEqual(source, {}));
  EXPECT_TRUE(target.Unicode());
  EXPECT_FALSE(target.Standard());
  EXPECT_EQ(target.StyleTemplateId(), 9);
}

TEST(TextStyles, AssignFromAnotherKindIsRefused) {
  // A sibling class under the common base, with an empty override because nothing is converted
  // here. It gets past the compiler as an argument of Assign, so the refusal has to happen at run
  // time.
  class TOtherInfo : public TCustomZVInfo {
   public:
    TOtherInfo() : TCustomZVInfo(nullptr) {}
    void ConvertToDifferentUnits(const TZVStyle&, TZVStyleUnits, TZVStyleUnits) override {}
  } other;
  TFontInfo style(nullptr);
  try {
    style.Assign(other);
    FAIL();
  } catch (const vlx::rtl::EConvertError& e) {
    // The source is reported as TCustomZVInfo, although the object is a TOtherInfo, so the text
    // does not name the most derived class.
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign a TCustomZVInfo to a TFontInfo"));
  }
}

TEST(TextStyles, EqualityKinds) {
  // Needed because CompareStyleNames is switched on near the end and would otherwise stay on for
  // the tests that follow.
  TProcessSwitchesGuard guard;
  TFontInfo a(nullptr), b(nullptr);
  // Three differences that none of the comparisons counts: the case of the font name, the Unicode
  // flag and the set of modified properties.
  b.SetFontName(QStringLiteral("ARIAL"));
  b.SetUnicode(false);
  b.SetModifiedProperties({F::zvfiBold});
  EXPECT_TRUE(a.IsSimpleEqual(b, false, false));
  EXPECT_TRUE(a.IsEqual(b, {}));
  EXPECT_TRUE(a.CalculateModifiedProperties(b, TZVFontInfoProperties::Full()).Empty());

  b.SetOptions({TZVTextOption::zvteoDocXInRunCode});
  EXPECT_FALSE(a.IsEqual(b, {}));
  // The set lists the properties to leave out. zvfiDocXCode covers zvteoDocXInRunCode as well, so
  // naming it hides this difference.
  EXPECT_TRUE(a.IsEqual(b, {F::zvfiDocXCode}));
  EXPECT_FALSE(a.IsSimpleEqual(b, false, false));

  TFontInfo c(nullptr);
  c.SetNextStyleNo(4);
  EXPECT_FALSE(a.IsSimpleEqual(c, false, false));
  // The second argument leaves the next style number out of the comparison, as naming
  // zvfiNextStyleNo does for IsEqual.
  EXPECT_TRUE(a.IsSimpleEqual(c, true, false));
  EXPECT_TRUE(a.IsEqual(c, {F::zvfiNextStyleNo}));
  c.SetBaseStyleNo(1);
  EXPECT_TRUE(a.IsSimpleEqual(c, true, false));  // the base style is never compared by IsSimpleEqual
  // IsEqual does compare the base style, so excusing only the next style number is no longer
  // enough.
  EXPECT_FALSE(a.IsEqual(c, {F::zvfiNextStyleNo}));

  TFontInfo d(nullptr);
  // The name differs from the default in case only. That passes while the switch is off and counts
  // as a difference once it is on.
  d.SetStyleName(QStringLiteral("FONT STYLE"));
  EXPECT_TRUE(a.IsEqual(d, {}));
  ProcessSwitches().CompareStyleNames = true;
  EXPECT_FALSE(a.IsEqual(d, {}));
  EXPECT_FALSE(a.IsSimpleEqual(d, false, false));
}

TEST(TextStyles, SimilarityScores) {
  TFontInfo a(nullptr), b(nullptr);
  // The score of two default styles is the baseline. The checks below are relative to it, so they
  // hold even if its absolute value changes.
  const int same = a.SimilarityValue(b);
  b.SetProtection({TZVProtectOption::zvprModifyProtect});
  EXPECT_EQ(a.SimilarityValue(b), same - 100000);

  TFontInfo ja(nullptr), jb(nullptr);
  ja.SetJump(true);
  jb.SetJump(true);
  // Two jumps are also compared by their hover properties, which adds to the score: fixed amounts
  // of 10000 and 5000 and half of each of two color weights, here for clNone against clNone.
  const int hoverBonus = 10000 + 5000 + ColorSimilarityWeight(clNone, clNone, 3333, 3000) / 2 +
                         ColorSimilarityWeight(clNone, clNone, 10000, 50000) / 2;
  EXPECT_EQ(ja.SimilarityValue(jb), same + hoverBonus);

  TFontInfo charsetA(nullptr), charsetB(nullptr);
  charsetB.SetCharset(204);
  // A different charset costs 50000 but 12500 of it is given back, a net loss of 37500. The other
  // style still has DEFAULT_CHARSET.
  EXPECT_EQ(charsetA.SimilarityValue(charsetB), same - 50000 + 12500);
}

TEST(TextStyles, ModifiedPropertiesAgainstTheDefaults) {
  TFontInfo style(nullptr);
  EXPECT_TRUE(style.CalculateModifiedProperties2(TZVFontInfoProperties::Full()).Empty());
  // Differs from the default name in case only, so the font name must not appear among the
  // modified properties.
  style.SetFontName(QStringLiteral("arial"));
  style.SetStyle({TFontStyle::fsBold});
  style.SetOptions({TZVTextOption::zvteoDocXCode});
  style.SetUnderlineColor(clRed);
  style.SetJump(true);
  EXPECT_EQ(style.CalculateModifiedProperties2(TZVFontInfoProperties::Full()),
            (TZVFontInfoProperties{F::zvfiBold, F::zvfiDocXCode, F::zvfiUnderlineColor, F::zvfiJump}));
  // The argument works as a filter: the other three changes are still there but are not reported.
  EXPECT_EQ(style.CalculateModifiedProperties2({F::zvfiBold}), (TZVFontInfoProperties{F::zvfiBold}));
  style.IncludeModifiedProperties2({F::zvfiJump});
  // Both calls add to the stored set rather than replace it. Here the style is compared with a
  // default one: bold differs and is added, the color is the same and is not, and zvfiJump stays
  // from the call before.
  style.IncludeModifiedProperties(TFontInfo(nullptr), {F::zvfiBold, F::zvfiColor});
  EXPECT_EQ(style.ModifiedProperties(), (TZVFontInfoProperties{F::zvfiJump, F::zvfiBold}));
}

TEST(TextStyles, SelectedPropertiesAndReset) {
  TFontInfo source(nullptr), target(nullptr);
  source.SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
  source.SetOptions({TZVTextOption::zvteoDocXCode, TZVTextOption::zvteoDocXInRunCode, TZVTextOption::zvteoHidden});
  source.SetColor(clRed);
  source.SetJump(true);
  // Only the listed properties are taken: bold without italic, and both DocX options through the
  // one property zvfiDocXCode. Jump is not copied even though it is listed.
  target.AssignSelectedProperties(source, {F::zvfiBold, F::zvfiDocXCode, F::zvfiJump});
  EXPECT_EQ(target.Style(), (TFontStyles{TFontStyle::fsBold}));
  EXPECT_EQ(target.Options(), (TZVTextOptions{TZVTextOption::zvteoDocXCode, TZVTextOption::zvteoDocXInRunCode}));
  EXPECT_EQ(target.Color(), clWindowText);
  EXPECT_FALSE(target.Jump());

  source.SetStyleName(QStringLiteral("Kept"));
  source.SetBaseStyleNo(3);
  source.SetUnicode(false);
  // Reset goes back to the defaults, including -1 for the base style, but leaves the style name
  // and the Unicode flag as they were set.
  source.Reset();
  EXPECT_EQ(source.BaseStyleNo(), -1);
  EXPECT_FALSE(source.Jump());
  EXPECT_EQ(source.Color(), clWindowText);
  EXPECT_EQ(source.StyleName(), QStringLiteral("Kept"));
  EXPECT_FALSE(source.Unicode());
}

TEST(TextStyles, SymbolCharsetAndScriptSize) {
  TFontInfo style(nullptr);
  EXPECT_FALSE(style.IsSymbolCharset());
  // Either sign is enough by itself: the name Wingdings with the default charset, or
  // SYMBOL_CHARSET with an ordinary font name.
  style.SetFontName(QStringLiteral("Wingdings"));
  EXPECT_TRUE(style.IsSymbolCharset());
  style.SetFontName(QStringLiteral("Arial"));
  style.SetCharset(SYMBOL_CHARSET);
  EXPECT_TRUE(style.IsSymbolCharset());
  style.SetSizeDouble(20);
  style.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSubscript);
  // A subscript is drawn smaller than its nominal size, 13 half points instead of 20; the stored
  // size is not what changes.
  EXPECT_EQ(style.EffectiveSizeDouble(), 13);
}

}  // namespace
}  // namespace vlx::model
