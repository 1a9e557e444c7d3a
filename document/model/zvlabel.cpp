/*
 * Implements an inline item that measures and draws one run of text. ResolveTextStyle turns the
 * stored style number into a real one, ResolvedFont builds a font from it, and MeasureText feeds
 * that font to the text measurer. UpdateMe caches the result in Width, Height, Descend and YOffs
 * under the FUpdated flag; setters that affect size only clear the flag, and the next
 * OnDocWidthChange or Paint measures again. Layout for printing measures into locals at the device
 * resolution, so the cached document sizes survive it. The numbered extra properties give generic
 * get, set and load code access to the same fields.
 */
#include "document/model/zvlabel.h"

#include <algorithm>

#include "document/model/zvdata.h"
#include "document/model/zvdump.h"
#include "document/model/zvmath.h"
#include "document/model/zvmeasurer.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

namespace {

constexpr int kProtect = 200, kRemoveInternalLeading = 201, kCursor = 202, kMinWidth = 203, kAlignment = 204,
              kRemoveSpaceBelow = 205, kUseTypoMetric = 206;
// String properties have their own number space: 200 here is the text, while the integer property
// 200 is kProtect.
constexpr int kStrText = 200;

// Pairs the stored name of an integer property with its number, so that SetExtraCustomProperty can
// hand the value on to SetExtraIntPropertyEx.
struct TNamedProp {
  const char* Name;
  int Id;
};
// Names are compared exactly, in lower case. The names written by GetExtraZVFProperties must stay
// equal to the entries here, or the stored lines will not be recognised on loading.
constexpr TNamedProp kLabelProps[] = {{"protect", kProtect},
                                      {"removeinternalleading", kRemoveInternalLeading},
                                      {"cursor", kCursor},
                                      {"minwidth", kMinWidth},
                                      {"alignment", kAlignment},
                                      {"removespacebelow", kRemoveSpaceBelow},
                                      {"usetypometric", kUseTypoMetric}};

// Appends the value with the least significant byte first, whatever the machine's byte order: 300
// (0x12C) becomes 2C 01 00 00. The unsigned cast makes the shifts work on the plain bit pattern of
// negative values, so -1 becomes four FF bytes.
void PutInt32(QByteArray& aBytes, std::int32_t aValue) {
  for (int i = 0; i < 4; ++i) aBytes.append(static_cast<char>((static_cast<std::uint32_t>(aValue) >> (8 * i)) & 0xFF));
}

// Reads back what PutInt32 wrote. aPos advances only on success; with fewer than four bytes left,
// both aPos and aValue stay untouched.
bool GetInt32(const QByteArray& aBytes, int& aPos, std::int32_t& aValue) {
  if (aPos < 0 || aBytes.size() - aPos < 4) return false;
  std::uint32_t v = 0;
  // The cast to uint8_t comes first because char may be signed: a byte FF would otherwise widen to
  // FFFFFFFF and overwrite the higher bytes of the result.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(aBytes[aPos + i])) << (8 * i);
  aPos += 4;
  aValue = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

// The label sits on the text baseline, so Descend decides how far it reaches below the line's
// text. A label may be created without a document; CanUseCustomPPI then keeps its default until
// Inserted supplies one.
TZVLabelItemInfo::TZVLabelItemInfo(TCustomZVData* aZVData) : TZVRectItemInfo(aZVData), FParentZVData(aZVData) {
  StyleNo = zvsLabel;
  VAlign = TZVVAlign::zvvaBaseline;
  Spacing = 0;
  if (aZVData) CanUseCustomPPI = aZVData->GetFlags().Contains(TZVFlag::zvflCanUseCustomPPI);
}

TZVLabelItemInfo::TZVLabelItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, const QString& aText)
    : TZVLabelItemInfo(aZVData) {
  FTextStyleNo = aTextStyleNo;
  FText = aText;
}

std::unique_ptr<TCustomZVItemInfo> TZVLabelItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVLabelItemInfo>(aZVData);
}

// Text and TextStyleNo are always written; the other label properties appear only when they differ
// from their defaults.
void TZVLabelItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVRectItemInfo::DumpProperties(aWriter);
  aWriter.Property(QStringLiteral("Text"), TZVDumpWriter::Quoted(FText));
  aWriter.Property(QStringLiteral("TextStyleNo"), QString::number(FTextStyleNo));
  if (FMinWidth != 0) aWriter.Property(QStringLiteral("MinWidth"), QString::number(FMinWidth));
  if (FAlignment != TAlignment::taLeftJustify)
    aWriter.Property(QStringLiteral("Alignment"), FAlignment == TAlignment::taRightJustify
                                                      ? QStringLiteral("taRightJustify")
                                                      : QStringLiteral("taCenter"));
  if (ProtectTextStyleNo) aWriter.Property(QStringLiteral("ProtectTextStyleNo"), QStringLiteral("True"));
  if (RemoveInternalLeading) aWriter.Property(QStringLiteral("RemoveInternalLeading"), QStringLiteral("True"));
  if (RemoveSpaceBelow) aWriter.Property(QStringLiteral("RemoveSpaceBelow"), QStringLiteral("True"));
  if (!UseTypoMetric) aWriter.Property(QStringLiteral("UseTypoMetric"), QStringLiteral("False"));
  if (Cursor != 0) aWriter.Property(QStringLiteral("Cursor"), QString::number(Cursor));
}

// Only marks the sizes stale. Measuring waits for UpdateMe, so several setters in a row cost one
// measurement.
void TZVLabelItemInfo::SetText(const QString& aValue) {
  FText = aValue;
  FUpdated = false;
}

void TZVLabelItemInfo::SetTextStyleNo(std::int32_t aValue) {
  FTextStyleNo = aValue;
  FUpdated = false;
}

void TZVLabelItemInfo::SetMinWidth(TZVStyleLength aValue) {
  if (aValue == FMinWidth) return;
  FMinWidth = aValue;
  FUpdated = false;
}

TZVStyle* TZVLabelItemInfo::ZVStyle() const { return FParentZVData ? FParentZVData->GetZVStyle() : nullptr; }

// Works in two steps: the paragraph-default marker is replaced by the paragraph's DefStyleNo, or
// by 0 when there is no style sheet, ParaNo is out of range or DefStyleNo is negative; then the
// document maps the number through its style templates. Because the second step can change the
// item, this method and those built on it, such as ResolvedFont and MeasureText, are not const.
std::int32_t TZVLabelItemInfo::ResolveTextStyle() {
  std::int32_t no = FTextStyleNo;
  TZVStyle* style = ZVStyle();
  if (no == ZVStyleNoParaDefault) {
    no = 0;
    if (style && ParaNo >= 0 && ParaNo < style->ParaStyles().Count())
      no = std::max(0, style->ParaStyles()[ParaNo].DefStyleNo());
  }
  if (no >= 0 && FParentZVData) {
    const std::int32_t mapped = FParentZVData->GetStyleFromStyleTemplate(no, ParaNo);
    // The marker itself must not be replaced by the mapped number, or the label would stop
    // following its paragraph's default style. Only an explicit style number is rewritten.
    if (mapped != FTextStyleNo && FTextStyleNo != ZVStyleNoParaDefault)
      FParentZVData->ModifyStyleNoByTemplate(this, mapped);
    no = mapped;
  }
  return no;
}

// Without a style sheet, or with a number outside its text styles, the font keeps the values of a
// default-constructed TZVFont.
TZVFont TZVLabelItemInfo::ResolvedFont() {
  TZVFont font;
  const std::int32_t no = ResolveTextStyle();
  if (TZVStyle* style = ZVStyle())
    if (no >= 0 && no < style->TextStyles().Count()) style->TextStyles()[no].AssignTo(font);
  return font;
}

// Falls back to 96 pixels per inch while the label has no document.
int TZVLabelItemInfo::DocumentPixelsPerInch() const {
  return FParentZVData ? FParentZVData->GetDocumentPixelsPerInch() : 96;
}

// Without a style sheet the units of FMinWidth are unknown, so its number is taken as pixels.
int TZVLabelItemInfo::MinWidthPixels(int aPixelsPerInch) const {
  const TZVStyle* style = ZVStyle();
  return style ? style->GetAsPixels(FMinWidth, aPixelsPerInch, 0) : FMinWidth;
}

// Starts from the font's full cell height and trims it as the flags ask. The results go only to
// the out parameters, so a caller can measure another text or resolution without disturbing the
// cache.
void TZVLabelItemInfo::MeasureText(const QString& aText, int aPixelsPerInch, int& aWidth, int& aHeight, int& aDescend,
                                   int& aYOffs) {
  const TZVFont font = ResolvedFont();
  IZVTextMeasurer& measurer = TextMeasurer();
  const TZVTextMetrics tm = measurer.Metrics(font, aPixelsPerInch);
  aHeight = tm.Height;
  aDescend = tm.Descent;
  aYOffs = 0;
  // TypoDescent is added to Descent, so it is expected to be negative. With Ascent 20, Descent 5,
  // Height 25, TypoAscent 16 and TypoDescent -4, RemoveInternalLeading gives aYOffs -4 and height
  // 21; RemoveSpaceBelow then takes off 5 - 4 = 1, leaving height 20 and descend 4.
  if (UseTypoMetric && (RemoveInternalLeading || RemoveSpaceBelow)) {
    if (tm.HasTypoMetrics) {
      if (RemoveInternalLeading) {
        aYOffs = tm.TypoAscent - tm.Ascent;
        aHeight += aYOffs;
      }
      if (RemoveSpaceBelow) {
        aHeight -= tm.Descent + tm.TypoDescent;
        aDescend -= tm.Descent + tm.TypoDescent;
      }
    }
  } else if (RemoveInternalLeading) {
    aHeight -= tm.InternalLeading;
    aYOffs = -tm.InternalLeading;
  }
  aWidth = measurer.TextWidth(font, aPixelsPerInch, aText);
}

// Width is stored with the minimum width already applied but without borders, which the size
// methods add later. FLastUsedDPI records the resolution these pixels belong to, for scaling and
// for noticing a change of resolution.
void TZVLabelItemInfo::UpdateMe() {
  if (FUpdated) return;
  const int ppi = DocumentPixelsPerInch();
  MeasureText(FText, ppi, Width, Height, Descend, YOffs);
  Width = std::max(Width, MinWidthPixels(ppi));
  FLastUsedDPI = ppi;
  FUpdated = true;
}

bool TZVLabelItemInfo::UseHTMLSpan() const { return HasVisibleBorder() || OuterHSpacing > 0 || OuterVSpacing != 0; }

// From another kind of item only the rectangle part is copied. FParentZVData is left alone, so the
// copy resolves styles in its own document, and its sizes are marked stale because that document
// may give other results.
void TZVLabelItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVLabelItemInfo*>(&aSource)) {
    FTextStyleNo = src->FTextStyleNo;
    FText = src->FText;
    ProtectTextStyleNo = src->ProtectTextStyleNo;
    FMinWidth = src->FMinWidth;
    FAlignment = src->FAlignment;
    Cursor = src->Cursor;
    RemoveInternalLeading = src->RemoveInternalLeading;
    RemoveSpaceBelow = src->RemoveSpaceBelow;
    UseTypoMetric = src->UseTypoMetric;
    FUpdated = false;
  }
  TZVRectItemInfo::Assign(aSource);
}

// ProtectTextStyleNo also shows here: a protected label answers false to zvbpSwitchToAssStyleNo.
bool TZVLabelItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpDrawingChangesFont:
    case TZVItemBoolProperty::zvbpAlwaysInText: return true;
    case TZVItemBoolProperty::zvbpSwitchToAssStyleNo: return !ProtectTextStyleNo;
    default: return TZVRectItemInfo::GetBoolValue(aProp);
  }
}

bool TZVLabelItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  using P = TZVItemBoolPropertyEx;
  const std::int32_t no = GetActualTextStyleNo(aZVStyle);
  // The range check comes before the lookup, so a style number outside the sheet simply makes the
  // label no hyperlink.
  const bool jump = no >= 0 && no < aZVStyle.TextStyles().Count() && aZVStyle.TextStyles()[no].Jump();
  switch (aProp) {
    case P::zvbpDisplayActiveState: return aZVStyle.FieldHighlightType == TZVFieldHighlightType::zvfhCurrent;
    case P::zvbpJump:
    case P::zvbpAllowsFocus:
    case P::zvbpXORFocus: return jump;
    case P::zvbpHotColdJump: return jump && aZVStyle.StyleHoverSensitive(no);
    case P::zvbpPrintToBMP: return false;
    case P::zvbpActualPrintSize: return true;
    default: return TZVRectItemInfo::GetBoolValueEx(aProp, aZVStyle);
  }
}

void TZVLabelItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  TZVRectItemInfo::MarkStylesInUse(aData);
  // The paragraph-default marker is not an index into the text styles, so it must not be marked.
  if (FTextStyleNo != ZVStyleNoParaDefault) TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), FTextStyleNo);
}

void TZVLabelItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  TZVRectItemInfo::UpdateStyles(aData);
  // The range check also lets the paragraph-default marker through unchanged, since it lies beyond
  // the end of the list.
  if (aData.TextStyles() && FTextStyleNo >= 0 && FTextStyleNo < aData.UsedTextStyles().Count())
    FTextStyleNo = TZVDeleteUnusedStylesData::Renumbered(aData.UsedTextStyles(), FTextStyleNo);
}

void TZVLabelItemInfo::ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                        TZVIntegerList* aOldIndices, int& aIndex) {
  TZVRectItemInfo::ChangeTextStyles(aTextMapList, aNewIndices, aOldIndices, aIndex);
}

// The converter receives the resolved number, not the marker, and its result is stored. A label
// that followed its paragraph's default therefore takes whatever explicit style the converter
// returns. An empty aConvert is refused because calling it would throw.
void TZVLabelItemInfo::ApplyStyleConversion(const std::function<std::int32_t(std::int32_t)>& aConvert) {
  if (ProtectTextStyleNo || !aConvert) return;
  FTextStyleNo = aConvert(ResolveTextStyle());
  FUpdated = false;
}

void TZVLabelItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                               TZVStyleUnits aNewUnits, bool aRecursive) {
  TZVRectItemInfo::ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits, aRecursive);
  // FMinWidth is expressed in the style sheet's units, so its number has to change with them to
  // keep the same length.
  FMinWidth = aZVStyle.GetAsDifferentUnitsEx(FMinWidth, aOldUnits, aNewUnits);
}

// Properties that affect the measured size also clear FUpdated, kMinWidth through its setter;
// protect, cursor and alignment leave the cache valid. Unknown numbers go to the base class.
bool TZVLabelItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  switch (aProp) {
    case kProtect: ProtectTextStyleNo = aValue != 0; return true;
    case kRemoveInternalLeading:
      RemoveInternalLeading = aValue != 0;
      FUpdated = false;
      return true;
    case kCursor: Cursor = static_cast<std::int16_t>(aValue); return true;
    case kMinWidth: SetMinWidth(aValue); return true;
    case kAlignment:
      // Accepts 0 to 2, the values of TAlignment. Anything else returns false and keeps the old
      // alignment, so no invalid enum value is stored.
      if (aValue < 0 || aValue > static_cast<int>(TAlignment::taCenter)) return false;
      FAlignment = static_cast<TAlignment>(aValue);
      return true;
    case kRemoveSpaceBelow:
      RemoveSpaceBelow = aValue != 0;
      FUpdated = false;
      return true;
    case kUseTypoMetric:
      UseTypoMetric = aValue != 0;
      FUpdated = false;
      return true;
    default: return TZVRectItemInfo::SetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVLabelItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  switch (aProp) {
    case kProtect: aValue = ProtectTextStyleNo ? 1 : 0; return true;
    case kRemoveInternalLeading: aValue = RemoveInternalLeading ? 1 : 0; return true;
    case kCursor: aValue = Cursor; return true;
    case kMinWidth: aValue = FMinWidth; return true;
    case kAlignment: aValue = static_cast<std::int32_t>(FAlignment); return true;
    case kRemoveSpaceBelow: aValue = RemoveSpaceBelow ? 1 : 0; return true;
    case kUseTypoMetric: aValue = UseTypoMetric ? 1 : 0; return true;
    default: return TZVRectItemInfo::GetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVLabelItemInfo::SetExtraStrPropertyEx(int aProp, const QString& aValue) {
  if (aProp == kStrText) {
    SetText(aValue);
    return true;
  }
  return TZVRectItemInfo::SetExtraStrPropertyEx(aProp, aValue);
}

bool TZVLabelItemInfo::GetExtraStrPropertyEx(int aProp, QString& aValue) const {
  if (aProp == kStrText) {
    aValue = FText;
    return true;
  }
  return TZVRectItemInfo::GetExtraStrPropertyEx(aProp, aValue);
}

// Must agree with SetExtraIntPropertyEx: a property that clears FUpdated needs a new layout,
// alignment only moves the text inside an unchanged box and needs a repaint, and protect and
// cursor change nothing visible.
TZVReformatType TZVLabelItemInfo::GetExtraIntPropertyReformat(int aProp) const {
  switch (aProp) {
    case kProtect:
    case kCursor: return TZVReformatType::zvrfNone;
    case kAlignment: return TZVReformatType::zvrfRepaint;
    case kRemoveInternalLeading:
    case kMinWidth:
    case kRemoveSpaceBelow:
    case kUseTypoMetric: return TZVReformatType::zvrfNormal;
    default: return TZVRectItemInfo::GetExtraIntPropertyReformat(aProp);
  }
}

TZVReformatType TZVLabelItemInfo::GetExtraStrPropertyReformat(int aProp) const {
  return aProp == kStrText ? TZVReformatType::zvrfNormal : TZVRectItemInfo::GetExtraStrPropertyReformat(aProp);
}

// The result is that of the integer setter, so a known name with a refused value, such as
// alignment 5, returns false.
bool TZVLabelItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  for (const TNamedProp& p : kLabelProps)
    if (aPropName == p.Name) return SetExtraIntPropertyEx(p.Id, vlx::rtl::StrToInt(aValue));
  return TZVRectItemInfo::SetExtraCustomProperty(aPropName, aValue);
}

// Each flag is written only when it differs from its default, so a missing line means the default.
// UseTypoMetric is on by default, which is why its line is written with 0.
void TZVLabelItemInfo::GetExtraZVFProperties(TZVFExtraLines& aLines) const {
  if (RemoveInternalLeading) aLines.emplace_back("removeinternalleading", QStringLiteral("1"));
  if (RemoveSpaceBelow) aLines.emplace_back("removespacebelow", QStringLiteral("1"));
  if (!UseTypoMetric) aLines.emplace_back("usetypometric", QStringLiteral("0"));
}

void TZVLabelItemInfo::Inserted(TCustomZVData* aZVData, int aItemNo) {
  TZVRectItemInfo::Inserted(aZVData, aItemNo);
  if (aZVData) {
    // Goes through the virtual setter so that descendants overriding it learn of the new document
    // as well.
    SetParentZVData(aZVData);
    CanUseCustomPPI = aZVData->GetFlags().Contains(TZVFlag::zvflCanUseCustomPPI);
  }
}

// While in the undo list the label refers to the root data, so its style and resolution lookups do
// not depend on the nested data it was taken from. MovingFromUndoList then points it at the data
// that receives it.
void TZVLabelItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVRectItemInfo::MovingToUndoList(aItemNo, aZVData);
  if (aZVData) SetParentZVData(aZVData->GetAbsoluteRootData());
}

void TZVLabelItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVRectItemInfo::MovingFromUndoList(aItemNo, aZVData);
  if (aZVData) SetParentZVData(aZVData);
}

void TZVLabelItemInfo::Execute(TCustomZVData* aZVData) { TZVRectItemInfo::Execute(aZVData); }

// Scales the cached width from the resolution it was measured at and adds both borders, computed
// directly at the target resolution. A Width of 50 measured at 96 gives 100 at 192, plus borders.
// It does not measure, so the result is only as fresh as the cache.
int TZVLabelItemInfo::GetWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  // FLastUsedDPI is 0 until the first measurement; the fallback keeps the division in MulDiv
  // meaningful.
  const int docPpi = FLastUsedDPI > 0 ? FLastUsedDPI : DocumentPixelsPerInch();
  return MulDiv(Width, aPixelsPerInch, docPpi) + 2 * BorderPixels(aZVStyle, GetBorderWidth(), aPixelsPerInch);
}

int TZVLabelItemInfo::GetHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  const int docPpi = FLastUsedDPI > 0 ? FLastUsedDPI : DocumentPixelsPerInch();
  return MulDiv(Height, aPixelsPerInch, docPpi) + 2 * BorderPixels(aZVStyle, GetBorderHeight(), aPixelsPerInch);
}

int TZVLabelItemInfo::GetMinWidth(const TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                                  TCustomZVData* aZVData) const {
  const TZVStyle* style = ZVStyle();
  const int ppi = aSad ? aSad->ppixDevice : DocumentPixelsPerInch();
  const int w = ScreenToDeviceX(Width, aSad);
  // Width already includes the minimum at document resolution. Applying it again at device
  // resolution keeps the scaled width from rounding below it.
  return std::max(w, MinWidthPixels(ppi)) + 2 * BorderPixels(style, GetBorderWidth(), ppi);
}

// The text can differ from page to page, so it is measured anew; only the width is used and the
// cache is not touched.
int TZVLabelItemInfo::GetFinalPrintingWidth(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount,
                                            int aPixelsPerInch) {
  int w, h, d, y;
  MeasureText(GetTextForPrinting(aDrawItem, aDispPageNo, aPageCount), aPixelsPerInch, w, h, d, y);
  return std::max(w, MinWidthPixels(aPixelsPerInch)) + 2 * BorderPixels(ZVStyle(), GetBorderWidth(), aPixelsPerInch);
}

// Reports the line box of the label: its size with borders in aDli and its part below the baseline
// in aDesc. Printing and screen layout take separate paths.
void TZVLabelItemInfo::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                        TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift,
                                        int& aDesc, TZVDocWidthChangeStates aState) {
  aHShift = 0;
  const TZVStyle* style = ZVStyle();
  if (aState.Contains(TZVDocWidthChangeState::zvdwcsPrinting)) {
    const int ppi = aSad ? aSad->ppixDevice : DocumentPixelsPerInch();
    int w, h, d, y;
    MeasureText(GetTextForFormatting(), ppi, w, h, d, y);
    w = std::max(w, MinWidthPixels(ppi));
    const int bh = BorderPixels(style, GetBorderHeight(), ppi);
    aDli.Width = w + 2 * BorderPixels(style, GetBorderWidth(), ppi);
    aDli.Height = h + 2 * bh;
    // The bottom border lies below the text, so it counts as descent. With h 20, d 4 and bh 2, the
    // height is 24 and the descent 6.
    aDesc = d + bh;
    return;
  }
  // A change of document resolution makes the sizes stale although no property changed. This must
  // precede UpdateMe, which returns at once while FUpdated is set.
  if (DocumentPixelsPerInch() != FLastUsedDPI) FUpdated = false;
  UpdateMe();
  aDli.Width = GetMinWidth(aSad, aCanvas, aZVData);
  const int ppi = FLastUsedDPI;
  const int bh = BorderPixels(style, GetBorderHeight(), ppi);
  aDli.Height = ScreenToDeviceY(Height, aSad) + 2 * bh;
  aDesc = ScreenToDeviceY(Descend, aSad) + bh;
}

// Draws in layers: the rectangle item's own painting, then the field highlight inside the borders,
// then the text on top.
void TZVLabelItemInfo::Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                             const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  // Must come first, as YOffs is used below and may be stale.
  UpdateMe();
  TZVRectItemInfo::PaintDef(aX, aY, aCanvas, aState, aDli, aZVData, false);
  const TZVStyle* style = ZVStyle();
  const int ppi = aCanvas.PixelsPerInch();
  const int bw = BorderPixels(style, GetBorderWidth(), ppi);
  const int bh = BorderPixels(style, GetBorderHeight(), ppi);
  const TZVFont font = ResolvedFont();
  if (style && style->FieldHighlightType == TZVFieldHighlightType::zvfhAlways) {
    aCanvas.SetBrush(style->FieldHighlightColor, vlx::canvas::TZVBrushStyle::bsSolid);
    aCanvas.FillRect(QRect(aX + bw, aY + bh, aDli.Width - 2 * bw, aDli.Height - 2 * bh));
  }
  // SizeDouble holds twice the font size, so 21 stands for 10.5.
  aCanvas.SetFont(font.Name, font.SizeDouble / 2.0, static_cast<unsigned>(font.Style.Bits()), font.Color);
  int x = aX + bw;
  const int inner = aDli.Width - 2 * bw;
  // The text is measured on its own because the box may be wider, through MinWidth. With a box of
  // 104, borders of 2 and text 60 wide, inner is 100: right alignment moves the text by 40,
  // centring by 20.
  const int textWidth = TextMeasurer().TextWidth(font, ppi, FText);
  if (FAlignment == TAlignment::taRightJustify) x += inner - textWidth;
  else if (FAlignment == TAlignment::taCenter) x += (inner - textWidth) / 2;
  // YOffs is zero or, with the leading removed, normally negative: the text starts higher by the
  // trimmed amount, so its visible part fills the reduced box.
  aCanvas.TextOut(x, aY + bh + YOffs, FText);
}

// The record is 21 bytes long: five integers and the flag. The order must match
// LoadFormattingFromBytes.
QByteArray TZVLabelItemInfo::SaveFormattingToBytes() const {
  QByteArray b;
  PutInt32(b, -1);
  PutInt32(b, Width);
  PutInt32(b, Height);
  PutInt32(b, Descend);
  PutInt32(b, YOffs);
  b.append(static_cast<char>(FUpdated ? 1 : 0));
  return b;
}

bool TZVLabelItemInfo::LoadFormattingFromBytes(const QByteArray& aBytes, int& aPos) {
  std::int32_t w, h, d, y;
  // Values are read into locals first, so a short record leaves the cached sizes as they were.
  // aPos may already have moved past the integers that could be read. The last test makes sure the
  // flag byte exists.
  if (!GetInt32(aBytes, aPos, w) || !GetInt32(aBytes, aPos, h) || !GetInt32(aBytes, aPos, d) ||
      !GetInt32(aBytes, aPos, y) || aPos >= aBytes.size())
    return false;
  Width = w;
  Height = h;
  Descend = d;
  YOffs = y;
  FUpdated = aBytes[aPos++] != 0;
  return true;
}

}  // namespace vlx::model
