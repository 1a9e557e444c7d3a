// The INI, CSS, RTF and DOCX forms of paragraph styles.
#include <gtest/gtest.h>

#include "document/formats/docx/styleooxml.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/ini/styleini.h"
#include "document/formats/ini/stylesini.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/stylertf.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/streams.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

using P = TZVParaInfoProperty;
using B = TZVBorderStyle;
using vlx::ini::TMemIniFile;

// Checks how one paragraph style is written to INI, CSS, RTF and DOCX. The fixture adds a style to
// a sheet; a test sets its properties and then compares the strings from Rtf, Css and Docx, which
// run the writers on a memory stream or take their result directly. The style keeps its changes
// between calls, so later checks in a test build on earlier ones. Lengths are set in pixels and
// come out in RTF and DOCX as twips, 15 to a pixel, so 10 becomes 150.
class TFakeParaRTFTables : public vlx::formats::TZVRTFTables {
 public:
  void AddColor(TColor) override {}
  // Fixed numbers make the colour references in the expected RTF predictable: red is 2, blue is 3
  // and any other colour is 1.
  int GetColorIndex(TColor aColor) const override { return aColor == clRed ? 2 : aColor == clBlue ? 3 : 1; }
};

class ParaStyleForms : public ::testing::Test {
 protected:
  TZVStyle Sheet;
  // A reference into Sheet, which therefore has to be declared and built before it.
  TParaInfo& Style = Sheet.ParaStyles().Add();

  // Tab stops at or left of aMinTab are left out, and -1 lets those from 0 on through. A text in
  // aFILI takes the place of the first-line and left indents the writer would otherwise produce.
  QByteArray Rtf(TZVStyleLength aMinTab = -1, const QByteArray& aFILI = {}) const {
    vlx::rtl::TBytesStream stream;
    SaveRTFToStream(Style, stream, TFakeParaRTFTables(), aMinTab, aFILI, Sheet);
    return stream.Bytes();
  }
  // What equals aBase is mostly left out, so the tests pass style 0 to see just the differences.
  // Without a base the padding and margins are written even where they are 0.
  QByteArray Css(const TParaInfo* aBase, bool aIgnoreStartIndents = false,
                 TZVBiDiMode aMain = TZVBiDiMode::zvbdUnspecified) const {
    vlx::rtl::TBytesStream stream;
    SaveCSSToStream(Style, stream, aBase, false, false, aIgnoreStartIndents, aMain);
    return stream.Bytes();
  }
  // aProps limits the output to the named properties, which lets a test look at one element alone.
  // Tab stops of aParent that the style lacks are cleared in the output.
  QByteArray Docx(TZVParaInfoProperties aProps = TZVParaInfoProperties::Full(), TZVStyleLength aMinTab = -1,
                  const TZVTabInfos* aParent = nullptr) const {
    return GetOOXMLStr(Style, Sheet, aMinTab, aParent, aProps);
  }
};

TEST_F(ParaStyleForms, DefaultStyleWritesOnlyItsName) {
  TMemIniFile ini;
  // The property's name replaces %s in the pattern, so StyleName becomes ParaStyleName0.
  SaveToINI(Style, ini, QStringLiteral("S"), QStringLiteral("Para%s0"), TZVParaInfoProperties::Full());
  EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("S")), (QStringList{"ParaStyleName0=Paragraph Style"}));
}

TEST_F(ParaStyleForms, IniKeysOfBorderBackgroundAndTabsRoundTrip) {
  Style.SetStyleName(QStringLiteral("Boxed"));
  Style.SetSpaceBefore(4);
  Style.SetLineSpacing(150);
  Style.SetAlignment(TZVAlignment::zvaJustify);
  Style.SetOptions({TZVParaOption::zvpaoKeepWithNext});
  Style.SetOutlineLevel(2);
  Style.Border().SetStyle(B::zvbTriple);
  Style.Border().SetWidth(3);
  Style.Border().BorderOffsets().SetLeft(5);
  Style.Border().VisibleBorders().SetTop(false);
  Style.Background().SetColor(clBlue);
  Style.Background().SetOpacity(40000);
  Style.Background().BorderOffsets().SetBottom(-2);
  TZVTabInfo& tab = Style.Tabs().Add();
  tab.SetPosition(30);
  tab.SetAlign(TZVTabAlign::zvtaRight);
  // A leader outside ASCII is stored twice, as text and as the hex code 00B7. The second tab has
  // default alignment and no leader, so it adds just its position.
  tab.SetLeader(QString::fromUtf8("·"));
  Style.Tabs().Add().SetPosition(60);
  Style.SetDefStyleNo(3);
  TMemIniFile ini;
  SaveToINI(Style, ini, QStringLiteral("S"), QStringLiteral("Para%s0"), TZVParaInfoProperties::Full());
  // Properties left at their defaults have no key. Enumerated values appear as numbers, as 3 for
  // justified, and blue is 16711680, or 0xFF0000, because a TColor holds blue in its highest byte.
  EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("S")), (QStringList{"ParaStyleName0=Boxed",
                                                                     "ParaSpaceBefore0=4",
                                                                     "ParaLineSpacing0=150",
                                                                     "ParaAlignment0=3",
                                                                     "ParaOutlineLevel0=2",
                                                                     "ParaKeepWithNext0=Yes",
                                                                     "ParaBorderWidth0=3",
                                                                     "ParaBorderStyle0=3",
                                                                     "ParaBorderOffsetsLeft0=5",
                                                                     "ParaBorderVisibleTop0=No",
                                                                     "ParaBackgroundColor0=16711680",
                                                                     "ParaBackgroundOpacity0=40000",
                                                                     "ParaBackgroundOffsetsBottom0=-2",
                                                                     "ParaTabTabCount0=2",
                                                                     "ParaTab0TabPos0=30",
                                                                     "ParaTab0TabAlign0=1",
                                                                     QString::fromUtf8("ParaTab0TabLeader0=·"),
                                                                     "ParaTab0TabLeader0_Hex=00B7",
                                                                     "ParaTab0TabPos1=60",
                                                                     "ParaDefStyleNo0=3"}));
  // Reading into a separate style shows that the keys alone restore the values; the name is
  // compared on its own.
  TParaInfo back(nullptr);
  LoadFromINI(back, ini, QStringLiteral("S"), QStringLiteral("Para%s0"));
  EXPECT_TRUE(back.IsEqual(Style, {}));
  EXPECT_EQ(back.StyleName(), QStringLiteral("Boxed"));
}

TEST_F(ParaStyleForms, CollectionWithoutCountGivesTwoStyles) {
  TMemIniFile ini;
  // There is no count among the keys, yet one belongs to style 1. Two styles result, and the
  // negative space does not come through: it ends as 0.
  ini.WriteString(QStringLiteral("S"), QStringLiteral("ParaSpaceAfter1"), QStringLiteral("-7"));
  LoadFromINI(Sheet.ParaStyles(), ini, QStringLiteral("S"));
  ASSERT_EQ(Sheet.ParaStyles().Count(), 2);
  EXPECT_EQ(Sheet.ParaStyles()[1].SpaceAfter(), 0);
  EXPECT_EQ(Sheet.ParaStyles()[1].StyleName(), QStringLiteral("Paragraph Style"));
}

TEST_F(ParaStyleForms, OneAndAHalfLineSpacingInEveryForm) {
  Style.SetLineSpacing(150);
  // Single spacing is 240 in both RTF and DOCX, so 150 percent is 360; CSS takes the factor
  // itself.
  EXPECT_EQ(Rtf(), "\\sl360\\slmult1\\fi0\\li0\\ql\\ri0\\sb0\\sa0");
  EXPECT_EQ(Css(&Sheet.ParaStyles()[0]), " line-height: 1.50;");
  EXPECT_EQ(Docx({P::zvpiLineSpacing}), "<w:spacing w:lineRule=\"auto\" w:line=\"360\"/>");
  Style.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightExact);
  Style.SetLineSpacing(20);
  // An exact height is negative in RTF: 20 pixels are 300 twips, written as -300. The first 16
  // characters cover just the spacing.
  EXPECT_EQ(Rtf().left(16), "\\sl-300\\slmult0\\");
  EXPECT_EQ(Css(&Sheet.ParaStyles()[0]), " line-height: 20px;");
}

TEST_F(ParaStyleForms, RtfSpaceBeforeGivesWayToATopBorder) {
  Style.Border().SetStyle(B::zvbSingle);
  // Just the top side is visible, so no space has to be taken from the space after.
  Style.Border().VisibleBorders().SetValues(false, true, false, false);
  Style.Border().BorderOffsets().SetTop(2);
  Style.SetSpaceBefore(10);
  Style.SetSpaceAfter(1);
  // In RTF the border and its offset take up part of the space before: 10 pixels are 150, less 30
  // for the offset and 15 for the line, which leaves 105. DOCX gets the same result.
  EXPECT_EQ(Rtf(), "\\fi0\\li0\\ql\\ri0\\brdrbtw\\brdrt\\brsp30\\brdrs\\brdrcf1\\brdrw15\\sb105\\sa15");
  EXPECT_EQ(Docx({P::zvpiSpaceBefore, P::zvpiSpaceAfter}), "<w:spacing w:before=\"105\" w:after=\"15\"/>");
}

TEST_F(ParaStyleForms, ThickBordersUseTwoKinds) {
  Style.Border().SetStyle(B::zvbThickInside);
  Style.Border().SetWidth(2);
  Style.Border().SetColor(clRed);
  // A negative offset cannot be expressed as border space, so the left side is written with 0 like
  // the others.
  Style.Border().BorderOffsets().SetLeft(-4);
  const QByteArray kind = "\\brdrcf2\\brdrw60";
  // Thick inside means that left and top name the thick line first and right and bottom the thin
  // one, so opposite sides need opposite kinds. Width 2 gives 60 twips, which is 3 points, the
  // same as 24 eighths of a point in DOCX.
  EXPECT_EQ(Rtf(), "\\fi0\\li0\\ql\\ri0\\brdrbtw\\brdrl\\brsp0\\brdrthtnmg" + kind + "\\brdrt\\brsp0\\brdrthtnmg" +
                       kind + "\\brdrr\\brsp0\\brdrtnthmg" + kind + "\\brdrb\\brsp0\\brdrtnthmg" + kind + "\\sb0\\sa0");
  EXPECT_EQ(
      Docx({P::zvpiBorder_Style, P::zvpiBorder_Width}),
      "<w:pBdr><w:top w:val=\"thickThinMediumGap\" w:sz=\"24\"/><w:left w:val=\"thickThinMediumGap\" w:sz=\"24\"/>"
      "<w:bottom w:val=\"thinThickMediumGap\" w:sz=\"24\"/><w:right w:val=\"thinThickMediumGap\" "
      "w:sz=\"24\"/></w:pBdr>");
}

TEST_F(ParaStyleForms, BorderWithoutColourIsNotDrawn) {
  Style.Border().SetStyle(B::zvbSingle);
  Style.Border().SetColor(clNone);
  EXPECT_EQ(Rtf(), "\\fi0\\li0\\ql\\ri0\\sb0\\sa0");
  EXPECT_EQ(Css(&Sheet.ParaStyles()[0]), "");
  // DOCX still writes the four sides here, with the colour as auto, whereas RTF and CSS leave the
  // border out.
  EXPECT_EQ(Docx({P::zvpiBorder_Color}),
            "<w:pBdr><w:top w:val=\"single\" w:color=\"auto\"/><w:left w:val=\"single\" w:color=\"auto\"/>"
            "<w:bottom w:val=\"single\" w:color=\"auto\"/><w:right w:val=\"single\" w:color=\"auto\"/></w:pBdr>");
  Style.Border().SetStyle(B::zvbNone);
  // Asking for the left offset alone produces the left side alone, and style none is stated
  // explicitly.
  EXPECT_EQ(Docx({P::zvpiBorder_BO_Left}), "<w:pBdr><w:left w:val=\"none\" w:space=\"0\"/></w:pBdr>");
}

TEST_F(ParaStyleForms, CssBorderPaddingAndMargins) {
  Style.Border().SetStyle(B::zvbDouble);
  Style.Border().VisibleBorders().SetRight(false);
  Style.Border().BorderOffsets().SetAll(2);
  Style.Background().SetColor(clRed);
  Style.Background().SetOpacity(50000);
  Style.Background().BorderOffsets().SetLeft(6);
  Style.SetLeftIndent(20);
  Style.SetSpaceAfter(1);
  // Padding takes the larger of the border and background offsets, so left is 6 and the rest 2.
  // The margin is what remains of the indent: 20 - 6 - 3 for the border gives 11. Below, 1 - 2 - 3
  // would be negative and becomes 0. The solid background comes first for browsers that do not
  // know rgba, and the later declaration overrides it elsewhere.
  EXPECT_EQ(Css(&Sheet.ParaStyles()[0]),
            " border-color: #000000; border-style: double; border-width: 3px; border-right: none; background: #ff0000;"
            " background-color: rgba(255,0,0,0.5); padding: 2px 2px 2px 6px; margin: 0px 0px 0px 11px;");
  // A drawn border is always declared; the base's padding is its border offsets without the
  // background's, so even an identical base differs in padding and margins.
  EXPECT_EQ(Css(&Style),
            " border-color: #000000; border-style: double; border-width: 3px; border-right: none;"
            " padding: 2px 2px 2px 6px; margin: 0px 0px 0px 11px;");
}

TEST_F(ParaStyleForms, CssAlignmentAndStartIndents) {
  Style.SetAlignment(TZVAlignment::zvaDistribute);
  Style.SetLastLineAlignment(TZVLastLineAlignment::zvllaCenter);
  Style.SetFirstIndent(5);
  Style.SetLeftIndent(7);
  Style.SetRightIndent(9);
  Style.SetOptions({TZVParaOption::zvpaoWidowOrphanControl});
  // The margins run top, right, bottom, left, which puts the right indent 9 second and the left
  // indent 7 last.
  EXPECT_EQ(Css(nullptr),
            " text-align: justify; text-justify: distribute; text-align-last: center; text-indent: 5px; widows: 2;"
            " orphans: 2; padding: 0px 0px 0px 0px; margin: 0px 9px 0px 7px;");
  // Without the start indents, text-indent and the left margin must not be mentioned at all, since
  // even 0 would override what applies from outside. The short margin form sets four sides, so the
  // remaining three are written singly.
  EXPECT_EQ(Css(nullptr, true),
            " text-align: justify; text-justify: distribute; text-align-last: center; widows: 2;"
            " orphans: 2; padding: 0px 0px 0px 0px; margin-top: 0px; margin-right: 9px;"
            " margin-bottom: 0px;");
  // With right-to-left as the main direction the start side is the right one, so now the right
  // margin is missing and the left one is written.
  EXPECT_TRUE(Css(nullptr, true, TZVBiDiMode::zvbdRightToLeft)
                  .endsWith(" padding: 0px 0px 0px 0px; margin-left: 7px; margin-top: 0px; margin-bottom: 0px;"));
  TParaInfo base(nullptr);
  base.SetOptions({TZVParaOption::zvpaoNoWrap});
  base.SetAlignment(TZVAlignment::zvaJustify);
  Style.SetAlignment(TZVAlignment::zvaJustify);
  Style.SetLastLineAlignment(TZVLastLineAlignment::zvllaDefault);
  Style.SetOptions({});
  Style.SetFirstIndent(0);
  Style.SetLeftIndent(0);
  Style.SetRightIndent(0);
  // Both styles are justified, so nothing is said about alignment. The base forbids wrapping and
  // this style does not, which has to be undone with an explicit normal.
  EXPECT_EQ(Css(&base), " white-space: normal;");
}

TEST_F(ParaStyleForms, TabStopsAndMinimumPosition) {
  for (const auto& [position, align, leader] : {std::tuple{10, TZVTabAlign::zvtaLeft, ""},
                                                {20, TZVTabAlign::zvtaRight, "="},
                                                {30, TZVTabAlign::zvtaCenter, "x"}}) {
    TZVTabInfo& tab = Style.Tabs().Add();
    tab.SetPosition(position);
    tab.SetAlign(align);
    tab.SetLeader(QString::fromLatin1(leader));
  }
  // The limit itself is excluded: the stop at 10 is gone and the one at 20 becomes 300. The leader
  // x has no RTF counterpart and falls back to dots.
  EXPECT_EQ(Rtf(10), "\\fi0\\li0\\tqr\\tleq\\tx300\\tqc\\tldot\\tx450\\ql\\ri0\\sb0\\sa0");
  // DOCX does not just leave out the stop at 10 but clears it at 150, so that one inherited at
  // this position has no effect.
  EXPECT_EQ(Docx({P::zvpiTabs}, 10),
            "<w:tabs><w:tab w:val=\"clear\" w:pos=\"150\"/><w:tab w:val=\"right\" w:pos=\"300\" w:leader=\"heavy\"/>"
            "<w:tab w:val=\"center\" w:pos=\"450\" w:leader=\"dot\"/></w:tabs>");
  // The parent's stop at 5 is missing in the style and is cleared at 75. Its stop at 20 exists in
  // both, so the style's own definition is written there and no clear.
  TZVTabInfos parent;
  parent.Add().SetPosition(5);
  parent.Add().SetPosition(20);
  EXPECT_EQ(Docx({P::zvpiTabs}, 10, &parent),
            "<w:tabs><w:tab w:val=\"clear\" w:pos=\"75\"/><w:tab w:val=\"clear\" w:pos=\"150\"/>"
            "<w:tab w:val=\"right\" w:pos=\"300\" w:leader=\"heavy\"/><w:tab w:val=\"center\" w:pos=\"450\" "
            "w:leader=\"dot\"/>"
            "</w:tabs>");
  // The indents passed in stand at the start in place of the zero ones, and the tabs follow
  // unchanged.
  EXPECT_EQ(Rtf(10, "\\fi-5\\li5"), "\\fi-5\\li5\\tqr\\tleq\\tx300\\tqc\\tldot\\tx450\\ql\\ri0\\sb0\\sa0");
}

TEST_F(ParaStyleForms, DocxParagraphProperties) {
  Style.SetAlignment(TZVAlignment::zvaJustify);
  Style.SetOutlineLevel(3);
  Style.SetOptions({TZVParaOption::zvpaoKeepLinesTogether, TZVParaOption::zvpaoNoWrap});
  // A negative first indent is written in DOCX as a hanging indent with a positive value, 2 pixels
  // giving 30; RTF keeps the sign.
  Style.SetFirstIndent(-2);
  Style.SetLeftIndent(4);
  Style.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  Style.Background().SetColor(clRed);
  // Tabs and most border properties are taken out to keep the expected text short. Outline levels
  // count from 0 in the file, so level 3 is written as 2, and options that are off, such as
  // keepNext, are written as 0.
  EXPECT_EQ(Docx(TZVParaInfoProperties::Full() -
                 TZVParaInfoProperties{P::zvpiTabs, P::zvpiBorder_Color, P::zvpiBorder_Style, P::zvpiBorder_Width,
                                       P::zvpiBorder_BO_Left, P::zvpiBorder_BO_Top, P::zvpiBorder_BO_Right,
                                       P::zvpiBorder_BO_Bottom}),
            "<w:jc w:val=\"both\"/><w:outlineLvl w:val=\"2\"/><w:keepLines/><w:keepNext w:val=\"0\"/>"
            "<w:widowControl w:val=\"0\"/><w:ind w:left=\"60\" w:right=\"0\" w:hanging=\"30\"/>"
            "<w:bidi/><w:spacing w:before=\"0\" w:after=\"0\" w:lineRule=\"auto\" w:line=\"240\"/>"
            "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>");
  // The background is a colour number here, 2 for red from the fake table.
  EXPECT_EQ(Rtf(), "\\rtlpar\\keep\\fi-30\\li60\\qj\\ri0\\outlinelevel2\\cbpat2\\sb0\\sa0");
}

}  // namespace
}  // namespace vlx::model
