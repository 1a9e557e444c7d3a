// Labels, the measuring stub, page fields and equations.
#include <gtest/gtest.h>

#include "document/model/zvitemregistry.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvmeasurer.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvroot.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/exception.h"

using namespace vlx::model;

namespace {

// Checks the items that show a short text or formula inside a line: labels, page fields and
// equations. Labels take their sizes from a measurer shared by the whole program, which is a stub
// with fixed figures unless a test installs another one. A label is measured by UpdateMe, and
// later changes to its text or minimum width make that result stale. The stub's character width is
// half the em rounded up, so an em of 13 gives 3 * 7 = 21 for three characters and an em of 27
// gives 3 * 14 = 42.
TEST(TextMeasurer, StubFiguresAreFixed) {
  TZVFont font;  // 10 pt: 13 pixels at 96 dpi
  const TZVTextMetrics m = TextMeasurer().Metrics(font, 96);
  EXPECT_EQ(m.Height, 15);
  EXPECT_EQ(m.Ascent, 12);
  EXPECT_EQ(m.Descent, 3);
  EXPECT_EQ(m.InternalLeading, 2);
  EXPECT_TRUE(m.HasTypoMetrics);
  EXPECT_EQ(m.TypoAscent, 10);
  EXPECT_EQ(m.TypoDescent, -2);
  EXPECT_EQ(TextMeasurer().TextWidth(font, 96, QStringLiteral("abc")), 21);
  EXPECT_EQ(TextMeasurer().TextWidth(font, 192, QStringLiteral("abc")), 42);  // em 27
}

// Returns metrics that all differ from one another, so a result in the table below shows which of
// them went into it. Font and resolution are ignored, and each character is 10 pixels wide.
class TFixedMeasurer : public IZVTextMeasurer {
 public:
  TZVTextMetrics Metrics(const TZVFont&, int) override {
    TZVTextMetrics m;
    m.Height = 20;
    m.Ascent = 16;
    m.Descent = 4;
    m.InternalLeading = 3;
    m.HasTypoMetrics = Typo;
    m.TypoAscent = 12;
    m.TypoDescent = -1;
    return m;
  }
  int TextWidth(const TZVFont&, int, const QString& aText) override { return 10 * static_cast<int>(aText.size()); }
  // Changed between measurements to play a font with or without typographic metrics.
  bool Typo = true;
};

struct TMeasureCase {
  const char* Name;
  bool RemoveInternalLeading, RemoveSpaceBelow, UseTypoMetric, FontHasTypo;
  int Height, Descend, YOffs;
};

TEST(Label, MeasuringOptions) {
  // With typographic metrics the leading is 16 - 12 = 4 and the space below is 4 - 1 = 3, so
  // removing both leaves 20 - 4 - 3 = 13. Removed leading appears as a negative YOffs, removed
  // space below as a smaller Descend. If UseTypoMetric is set but the font has no such metrics,
  // nothing is removed. If it is off, the leading falls back to InternalLeading, 20 - 3 = 17, and
  // the space below cannot be removed.
  const TMeasureCase cases[] = {
      {"plain", false, false, true, true, 20, 4, 0},
      {"typographic leading", true, false, true, true, 16, 4, -4},
      {"typographic space below", false, true, true, true, 17, 1, 0},
      {"both typographic", true, true, true, true, 13, 1, -4},
      {"no outline metrics", true, true, true, false, 20, 4, 0},
      {"leading without typographic metrics", true, false, false, true, 17, 4, -3},
      {"space below needs typographic metrics", false, true, false, true, 20, 4, 0},
  };
  TFixedMeasurer measurer;
  SetTextMeasurer(&measurer);
  TZVStyle style;
  TZVRootData data(&style);
  for (const TMeasureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    measurer.Typo = c.FontHasTypo;
    TZVLabelItemInfo label(&data, 0, QStringLiteral("abcd"));
    label.RemoveInternalLeading = c.RemoveInternalLeading;
    label.RemoveSpaceBelow = c.RemoveSpaceBelow;
    label.UseTypoMetric = c.UseTypoMetric;
    label.UpdateMe();
    EXPECT_EQ(label.Height, c.Height);
    EXPECT_EQ(label.Descend, c.Descend);
    EXPECT_EQ(label.YOffs, c.YOffs);
    EXPECT_EQ(label.Width, 40);
  }
  // The measurer is a local object, so it must be taken out before the test ends. Otherwise later
  // tests would measure through a dangling pointer, and they also count on the stub's figures.
  SetTextMeasurer(nullptr);
}

TEST(Label, DefaultsMinWidthAndStaleness) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVLabelItemInfo label(&data, 0, QStringLiteral("ab"));
  EXPECT_EQ(label.StyleNo, -200);
  EXPECT_EQ(label.Spacing, 0);
  EXPECT_TRUE(label.UseTypoMetric);
  EXPECT_EQ(label.VAlign, TZVVAlign::zvvaBaseline);
  label.UpdateMe();
  EXPECT_EQ(label.Width, 14);
  // The text needs 2 * 7 = 14 pixels, so the minimum of 30 wins at the next UpdateMe. Until then
  // the old width stays in the field and Updated is false.
  label.SetMinWidth(30);
  EXPECT_FALSE(label.Updated());
  label.UpdateMe();
  EXPECT_EQ(label.Width, 30);
  // Alignment moves the text within the width and changes no size, so the measurement stays valid.
  label.SetAlignment(TAlignment::taCenter);
  EXPECT_TRUE(label.Updated());
  label.SetText(QStringLiteral("x"));
  EXPECT_FALSE(label.Updated());
}

TEST(Label, ExtraPropertiesAndStoredLines) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVLabelItemInfo label(&data, 0, QString());
  EXPECT_EQ(label.CountExtraZVFPropertiesOwn(), 0);
  EXPECT_TRUE(label.SetExtraCustomProperty("usetypometric", QStringLiteral("0")));
  EXPECT_TRUE(label.SetExtraCustomProperty("removespacebelow", QStringLiteral("1")));
  EXPECT_TRUE(label.SetExtraCustomProperty("minwidth", QStringLiteral("12")));
  TZVFExtraLines lines;
  label.GetExtraZVFProperties(lines);
  // Three settings leave two lines: the minimum width is kept in the label but gives no line of
  // its own here. The order is fixed and does not follow the calls above.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, "removespacebelow");
  EXPECT_EQ(lines[1].first, "usetypometric");
  EXPECT_EQ(lines[1].second, "0");
  EXPECT_EQ(label.MinWidth(), 12);
  EXPECT_THROW(label.SetExtraCustomProperty("alignment", QStringLiteral("x")), vlx::rtl::EConvertError);
  EXPECT_FALSE(label.SetExtraCustomProperty("nosuchname", QStringLiteral("1")));
  // A number that is refused gives false, unlike the unreadable text for a named property above,
  // which throws.
  EXPECT_FALSE(label.SetExtraIntPropertyEx(204, 3));
  EXPECT_TRUE(label.SetExtraStrPropertyEx(200, QStringLiteral("t")));
  EXPECT_EQ(label.Text(), "t");
  EXPECT_EQ(label.GetExtraIntPropertyReformat(204), TZVReformatType::zvrfRepaint);
  // 200 is the label's text, set as a string above. Asked for as an integer property it calls for
  // no reformat.
  EXPECT_EQ(label.GetExtraIntPropertyReformat(200), TZVReformatType::zvrfNone);
}

TEST(Label, HtmlSpanRule) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVLabelItemInfo label(&data, 0, QString());
  EXPECT_FALSE(label.UseHTMLSpan());
  label.OuterHSpacing = -1;
  EXPECT_FALSE(label.UseHTMLSpan());
  label.OuterHSpacing = 0;
  // The horizontal spacing is put back to 0 first, so the span is due to the negative vertical
  // spacing alone.
  label.OuterVSpacing = -1;
  EXPECT_TRUE(label.UseHTMLSpan());
}

TEST(Label, ProtectedStyleSurvivesConversion) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVLabelItemInfo label(&data, 3, QString());
  // Maps every style to 1, a value that differs from the label's own 3, so a kept style and a
  // converted one cannot be confused.
  auto toOne = [](std::int32_t) { return 1; };
  label.ProtectTextStyleNo = true;
  label.ApplyStyleConversion(toOne);
  EXPECT_EQ(label.TextStyleNo(), 3);
  EXPECT_FALSE(label.GetBoolValue(TZVItemBoolProperty::zvbpSwitchToAssStyleNo));
  label.ProtectTextStyleNo = false;
  label.ApplyStyleConversion(toOne);
  EXPECT_EQ(label.TextStyleNo(), 1);
}

TEST(Label, AssignCopiesTheLabelProperties) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVLabelItemInfo a(&data, 2, QStringLiteral("a")), b(&data);
  a.SetMinWidth(9);
  a.SetAlignment(TAlignment::taRightJustify);
  a.UseTypoMetric = false;
  a.ProtectTextStyleNo = true;
  a.BorderWidth = 2;
  // The values set on the first label differ from the defaults, so a property that Assign left out
  // would show up below.
  b.Assign(a);
  EXPECT_EQ(b.Text(), "a");
  EXPECT_EQ(b.TextStyleNo(), 2);
  EXPECT_EQ(b.MinWidth(), 9);
  EXPECT_EQ(b.Alignment(), TAlignment::taRightJustify);
  EXPECT_FALSE(b.UseTypoMetric);
  EXPECT_TRUE(b.ProtectTextStyleNo);
  EXPECT_EQ(b.BorderWidth, 2);
}

TEST(Label, FormattingBlockRoundTrips) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVLabelItemInfo a(&data, 0, QStringLiteral("abc"));
  a.UpdateMe();
  const QByteArray block = a.SaveFormattingToBytes();
  // The block starts with a four-byte marker that the caller reads, which is why loading begins at
  // 4 and finds 17 bytes.
  ASSERT_EQ(block.size(), 21);
  TZVLabelItemInfo b(&data);
  int pos = 4;  // the -1 is the caller's
  ASSERT_TRUE(b.LoadFormattingFromBytes(block, pos));
  EXPECT_EQ(b.Width, a.Width);
  EXPECT_EQ(b.Height, a.Height);
  EXPECT_TRUE(b.Updated());
  // The position is passed by reference, so it is set again before the second attempt. A block
  // that is one byte short is refused.
  pos = 4;
  EXPECT_FALSE(b.LoadFormattingFromBytes(block.left(20), pos));
}

TEST(ItemRegistry, TheFieldKindsAreRegistered) {
  TZVStyle style;
  TZVRootData data(&style);
  const std::pair<int, const char*> kinds[] = {{-200, "TZVLabelItemInfo"},         {-202, "TZVSeqItemInfo"},
                                               {-203, "TZVFootnoteItemInfo"},      {-204, "TZVEndnoteItemInfo"},
                                               {-205, "TZVNoteReferenceItemInfo"}, {-206, "TZVSidenoteItemInfo"},
                                               {-207, "TZVTextBoxItemInfo"},       {-208, "TZVPageNumberItemInfo"},
                                               {-209, "TZVPageCountItemInfo"},     {-910, "TZVMathItemInfo"}};
  for (const auto& [no, name] : kinds) {
    // The style number picks the class, and the new item must report the same number. A number
    // paired with the wrong class would show in one of the two checks below.
    auto item = CreateItemByStyleNo(no, &data);
    ASSERT_TRUE(item) << no;
    EXPECT_EQ(item->ItemClassName(), QLatin1String(name));
    EXPECT_EQ(item->StyleNo, no);
  }
  static const TZVItemClass other{QStringLiteral("TOther"),
                                  [](TCustomZVData* d) { return std::make_unique<TZVLabelItemInfo>(d); }};
  // Number -203 already belongs to footnotes, and registering another class under it throws.
  EXPECT_THROW(RegisterItemClass(-203, other), EZediVeruError);
}

// --- page fields ---

TEST(PageFields, TextsForPrintingAndMeasuring) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVPageNumberItemInfo number(&data, TZVPageNumberType::zvpntDecimalDash, 0);
  EXPECT_EQ(number.Text(), "{p}");
  // The printed text is returned without being stored, so the placeholder is still there
  // afterwards.
  EXPECT_EQ(number.GetTextForPrinting(nullptr, 3, 9), "- 3 -");
  // The page is not known while measuring, so the width is taken from the sample number 14,
  // dressed in the field's own number type.
  EXPECT_EQ(number.GetTextForFormatting(), "- 14 -");
  EXPECT_EQ(number.Text(), "{p}");
  // From here on the text produced for printing replaces the placeholder, and measuring uses that
  // stored text instead of the sample.
  number.AlwaysUseText = true;
  EXPECT_EQ(number.GetTextForPrinting(nullptr, 4, 9), "- 4 -");
  EXPECT_EQ(number.Text(), "- 4 -");
  EXPECT_EQ(number.GetTextForFormatting(), "- 4 -");

  TZVPageCountItemInfo count(&data, TZVPageNumberType::zvpntUpperRoman, 0);
  EXPECT_EQ(count.Text(), "{P}");
  // The second number is the page and the third the page count. The count comes out as 7 and is
  // measured as two digits, although its type is upper Roman; the type shows in the field switch.
  EXPECT_EQ(count.GetTextForPrinting(nullptr, 1, 7), "7");
  EXPECT_EQ(count.GetTextForFormatting(), "00");
  EXPECT_EQ(PageNumberTypeFieldSwitch(count.NumberTypeOrdinal, false), " \\* ROMAN");
  // Passing true doubles the backslash. Type 0, plain decimal, needs no switch and gives an empty
  // text.
  EXPECT_EQ(PageNumberTypeFieldSwitch(2, true), " \\\\* ArabicDash");
  EXPECT_EQ(PageNumberTypeFieldSwitch(0, true), "");
}

TEST(PageFields, FormatPageNumberTable) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVPageNumberItemInfo f(&data);
  // Letters go on past z with two places: 28 = 1 * 26 + 2 gives a, then b. Letters and Roman
  // numerals have no form below 1 and give a question mark, while decimal keeps the sign. Type 7
  // has no format and gives an empty text.
  const std::tuple<int, int, const char*> cases[] = {{0, 12, "12"}, {1, -3, "-3"},  {2, 3, "- 3 -"},      {3, 28, "ab"},
                                                     {4, 28, "AB"}, {5, 14, "xiv"}, {6, 1994, "MCMXCIV"}, {3, 0, "?"},
                                                     {6, -1, "?"},  {7, 5, ""}};
  for (const auto& [type, value, text] : cases) {
    f.NumberTypeOrdinal = type;
    EXPECT_EQ(f.FormatPageNumber(value), QLatin1String(text)) << type << " " << value;
  }
}

TEST(PageFields, StoredLineAndPrintFieldList) {
  TZVStyle style;
  TZVRootData data(&style);
  auto item = std::make_unique<TZVPageNumberItemInfo>(&data);
  EXPECT_EQ(item->CountExtraZVFPropertiesOwn(), 0);
  EXPECT_TRUE(item->SetExtraCustomProperty("pagenumbertype", QStringLiteral("5")));
  TZVFExtraLines lines;
  item->GetExtraZVFProperties(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "pagenumbertype");
  EXPECT_EQ(lines[0].second, "5");
  auto* field = item.get();
  data.AddItem({}, std::move(item));
  ASSERT_TRUE(data.GetPrintFieldList(false));
  EXPECT_EQ(data.GetPrintFieldList(false)->size(), 1u);
  // Called directly to play the removal of the item, which in fact stays in the document. The
  // field must leave the print list, or printing would go on filling in a deleted item. With its
  // last field gone the list is reported as null, not as an empty list.
  field->MovingToUndoList(0, &data);
  EXPECT_EQ(data.GetPrintFieldList(false), nullptr);
  // Coming back from undo must register the field again, or it would no longer be found for
  // printing.
  field->MovingFromUndoList(0, &data);
  ASSERT_TRUE(data.GetPrintFieldList(false));
  EXPECT_EQ(data.GetPrintFieldList(false)->front(), field);
}

// --- equations ---

TEST(Equation, InvalidWithoutAnEngineButKeepsItsText) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVMathItemInfo m(&data);
  m.SetText(QStringLiteral("x^2 + \\frac{1}{2}"));
  EXPECT_FALSE(m.IsValid());
  EXPECT_EQ(ResolveMathFontName(QStringLiteral("Cambria Math")), "");
  // Without an engine the equation still takes up room. Its size follows the resolution: 81 by 50
  // at 96 dpi, twice that at 192.
  m.UpdateMe(96);
  EXPECT_EQ(m.MeasuredWidth(), 81);
  EXPECT_EQ(m.MeasuredHeight(), 50);
  EXPECT_EQ(m.MeasuredDescend(), 0);
  m.UpdateMe(192);
  EXPECT_EQ(m.MeasuredWidth(), 162);
  // The last measurement was made at 192 dpi, so the width is scaled to the resolution asked for:
  // 162 * 96 / 192 = 81.
  EXPECT_EQ(m.GetImageWidth(&style, 96), 81);
  TZVFExtraLines lines;
  m.GetExtraZVFProperties(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "text");
  EXPECT_EQ(lines[0].second, m.Text());
  const QImage img = m.AsBitmap(clNone);
  // The bitmap has the size of the last measurement, so the second UpdateMe decides it.
  EXPECT_EQ(img.size(), QSize(162, 100));
  // The invalid equation is drawn as a crossed box. Its center (81, 50) lies on both diagonals,
  // while at height 20 they pass near x = 32 and x = 130, so (81, 20) shows the background. The
  // mask drops the alpha byte.
  EXPECT_EQ(img.pixel(81, 50) & 0xFFFFFF, 0x000000u);  // on a diagonal
  EXPECT_EQ(img.pixel(81, 20) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Equation, PropertiesAndReformatKinds) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVMathItemInfo m(&data);
  EXPECT_TRUE(m.SetExtraCustomProperty("text_color", QStringLiteral("255")));
  EXPECT_TRUE(m.SetExtraCustomProperty("fontsize_double", QStringLiteral("24")));
  EXPECT_TRUE(m.SetExtraCustomProperty("fontname", QStringLiteral("STIX")));
  EXPECT_TRUE(m.SetExtraCustomProperty("display_inline", QStringLiteral("1")));
  TZVFExtraLines lines;
  m.GetExtraZVFProperties(lines);
  // All four settings differ from the defaults, and again the order is fixed: the font name comes
  // before the color that was set first.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].first, "fontname");
  EXPECT_EQ(lines[1].first, "text_color");
  EXPECT_EQ(lines[3].first, "display_inline");
  EXPECT_EQ(m.GetExtraIntPropertyReformat(201), TZVReformatType::zvrfRepaint);
  EXPECT_EQ(m.GetExtraIntPropertyReformat(200), TZVReformatType::zvrfNormal);
  // Works out the color used for drawing. The item has a color of its own, so it needs no defaults
  // to be passed in.
  m.ApplyProperties(nullptr);
  EXPECT_EQ(m.RealTextColor(), 255);
}

// Says that it keeps undo and takes ownership of the records, so that the test can run Undo on one
// of them itself.
class TUndoHost : public IZVEditorHost {
 public:
  void BeginUndoGroup(const QString&) override { ++Groups; }
  void EndUndoGroup() override {}
  void BeginItemModify(TCustomZVData&, int) override { ++Modifies; }
  void EndItemModify(TCustomZVData&, int) override {}
  void SetItemExtraIntPropertyEd(TCustomZVData&, int, int, std::int32_t) override {}
  void SetItemExtraStrPropertyEd(TCustomZVData&, int, int, const QString&) override {}
  TCustomZVData* InplaceEditor(TCustomZVData&) override { return nullptr; }
  void Beep() override {}
  bool KeepsUndo() override { return true; }
  void AddUndoRecord(TCustomZVData&, std::unique_ptr<TZVUndoRecord> aRecord) override {
    Records.push_back(std::move(aRecord));
  }
  int Groups = 0;
  int Modifies = 0;
  std::vector<std::unique_ptr<TZVUndoRecord>> Records;
};

TEST(Equation, DocumentDefaultsWithUndo) {
  TZVStyle style;
  TUndoHost host;
  // Style and host are declared before the document and so are destroyed after it, which keeps its
  // pointers to them valid.
  TZVRootData data(&style, &host);
  auto item = std::make_unique<TZVMathItemInfo>(&data);
  auto* m = item.get();
  data.AddItem({}, std::move(item));
  SetMathDocPropertiesEd(data, QStringLiteral("Cambria Math"), 20, true, clWindowText);
  EXPECT_TRUE(host.Records.empty());  // the values in effect: nothing to record
  SetMathDocPropertiesEd(data, QStringLiteral("STIX"), 24, true, clRed);
  ASSERT_EQ(host.Records.size(), 1u);
  EXPECT_EQ(GetMathDocObject(data, false)->FontSizeDouble, 24);
  // The equation has no color of its own, so the new document default reaches it at once.
  EXPECT_EQ(m->RealTextColor(), clRed);
  // Undo adds a record to the same vector while it runs. The vector may move its pointers then,
  // but the record being undone stays where it is.
  host.Records[0]->Undo(data);
  QString font;
  std::int32_t size;
  TColor color;
  GetMathDocProperties(data, font, size, color);
  EXPECT_EQ(font, "Cambria Math");
  EXPECT_EQ(size, 20);
  EXPECT_EQ(color, clWindowText);
  EXPECT_EQ(host.Records.size(), 2u);  // the undo recorded what it replaced
}

}  // namespace
