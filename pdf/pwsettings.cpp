/*
 * Holds the settings of a document and passes changes on to the engines attached to it. A changed
 * value reaches an engine only if the engine's own value still equals the old shared one, so an
 * engine set differently keeps its choice; the background image is the exception and goes to every
 * engine. For this to work, setters compare and update the engines first and store the shared
 * value last. Attaching an engine copies the current values into it, which makes it a follower
 * from the start. Page lengths and frame margins are stored in native pixels and converted from
 * the measurement unit by a factor.
 */
#include "pdf/pwsettings.h"

#include <algorithm>
#include <cmath>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

namespace {
// Width and height in inches, indexed by the numeric value of TpwPaperSize, so the rows must keep
// the order of that enum. The closing zero pair belongs to Custom, which has no size of its own.
constexpr TpwPaperDimensions kPaper[] = {{8.5, 11},
                                         {8.5, 11},
                                         {11, 17},
                                         {17, 11},
                                         {8.5, 14},
                                         {5.5, 8.5},
                                         {7.25, 10.5},
                                         {11.6929, 16.5354},
                                         {8.2677, 11.6929},
                                         {8.2677, 11.6929},
                                         {5.8267, 8.2677},
                                         {9.8425, 13.8976},
                                         {6.9291, 9.8425},
                                         {8.5, 13},
                                         {8.4645, 10.8267},
                                         {10, 14},
                                         {11, 17},
                                         {8.5, 11},
                                         {4.125, 9.5},
                                         {4.5, 10.375},
                                         {4.75, 11},
                                         {5, 11.5},
                                         {17, 22},
                                         {22, 34},
                                         {34, 44},
                                         {4.3307, 8.6614},
                                         {6.3779, 9.0157},
                                         {12.7559, 18.0314},
                                         {9.1057, 12.7559},
                                         {4.4881, 6.3779},
                                         {4.4881, 9.0157},
                                         {9.8425, 13.8976},
                                         {6.9291, 9.8425},
                                         {6.9291, 4.9212},
                                         {4.3307, 9.0551},
                                         {3.875, 7.5},
                                         {3.625, 6.5},
                                         {14.875, 11},
                                         {8.5, 12},
                                         {9.8425, 13.8976},
                                         {0, 0}};
// Catches a row added or lost, though not two rows swapped.
static_assert(std::size(kPaper) == std::size_t(TpwPaperSize::Custom) + 1);
}  // namespace

TpwPaperDimensions PaperDimensions(TpwPaperSize aSize) { return kPaper[std::size_t(aSize)]; }

// ---- TpwPageSettings

TpwPageSettings::TpwPageSettings(TpwDocSettings* aParent) : FParent(aParent) {
  // A new page starts at A4 size: 8.2677 inches times 72 is about 595.3 points, which
  // PixelsPerPoint turns into native pixels.
  const auto a4 = PaperDimensions(TpwPaperSize::A4);
  FWidth = PixelsPerPoint() * (a4.Width * 72);
  FHeight = a4.Height * 72 * PixelsPerPoint();
}

// Copies the stored native values directly, with no unit conversion and no passing on to engines.
// The parent and the native factor stay those of the target, so both pages may use different units
// and still describe the same lengths.
void TpwPageSettings::Assign(const TpwPageSettings& aSource) {
  FPaperSize = aSource.FPaperSize;
  FFooterHeight = aSource.FFooterHeight;
  FWidth = aSource.FWidth;
  FBottomMargin = aSource.FBottomMargin;
  FTopMargin = aSource.FTopMargin;
  FHeight = aSource.FHeight;
  FRightMargin = aSource.FRightMargin;
  FLeftMargin = aSource.FLeftMargin;
  FHeaderHeight = aSource.FHeaderHeight;
  FBinNumber = aSource.FBinNumber;
  FOrientation = aSource.FOrientation;
}

// Returns a reference, which lets SetDimension read and write whichever length it was given with
// one piece of code.
double& TpwPageSettings::Field(TField aField) {
  switch (aField) {
    case pfWidth: return FWidth;
    case pfHeight: return FHeight;
    case pfLeft: return FLeftMargin;
    case pfRight: return FRightMargin;
    case pfTop: return FTopMargin;
    case pfBottom: return FBottomMargin;
    case pfHeader: return FHeaderHeight;
    case pfFooter: return FFooterHeight;
  }
  return FWidth;
}

void TpwPageSettings::SetDimension(TField aField, double aValue) {
  // Width and height follow from a named paper size, so setting them has no effect until the size
  // is Custom. Margins, header and footer can be set at any time.
  if ((aField == pfWidth || aField == pfHeight) && FPaperSize != TpwPaperSize::Custom) return;
  if (FParent) {
    // The old native value must be read before the last line of this method overwrites it, as it
    // tells which engines were following.
    const double old = Field(aField);
    for (auto* engine : FParent->FEngineList) {
      TpwPageSettings& page = engine->Page();
      // An engine may use a named paper size even when the shared page is Custom; its width and
      // height are then left alone.
      if ((aField == pfWidth || aField == pfHeight) && page.FPaperSize != TpwPaperSize::Custom) continue;
      // The value is in this page's unit, so this page's factor converts it, whatever unit the
      // engine uses. With a factor of 96, changing a margin from 1 to 0.5 turns 96 into 48 in
      // engines that hold 96, while one that holds 120 keeps it. The exact comparison works
      // because followers receive the same product.
      if (page.Field(aField) == old) page.Field(aField) = aValue * FNativeFactor;
    }
  }
  Field(aField) = aValue * FNativeFactor;
}

void TpwPageSettings::SetWidth(double aValue) { SetDimension(pfWidth, aValue); }
void TpwPageSettings::SetHeight(double aValue) { SetDimension(pfHeight, aValue); }
void TpwPageSettings::SetLeftMargin(double aValue) { SetDimension(pfLeft, aValue); }
void TpwPageSettings::SetRightMargin(double aValue) { SetDimension(pfRight, aValue); }
void TpwPageSettings::SetTopMargin(double aValue) { SetDimension(pfTop, aValue); }
void TpwPageSettings::SetBottomMargin(double aValue) { SetDimension(pfBottom, aValue); }
void TpwPageSettings::SetHeaderHeight(double aValue) { SetDimension(pfHeader, aValue); }
void TpwPageSettings::SetFooterHeight(double aValue) { SetDimension(pfFooter, aValue); }

void TpwPageSettings::SetPaperSize(TpwPaperSize aValue) {
  // Engines still on the old size change through their own SetPaperSize, so their own orientation
  // decides how width and height fall. This has to run before FPaperSize is overwritten.
  if (FParent)
    for (auto* engine : FParent->FEngineList)
      if (engine->Page().FPaperSize == FPaperSize) engine->Page().SetPaperSize(aValue);
  FPaperSize = aValue;
  // Switching to Custom keeps the last width and height as the starting point for free sizes.
  if (aValue == TpwPaperSize::Custom) return;
  auto [w, h] = PaperDimensions(aValue);
  // The table's pair is taken as portrait and swapped for landscape: 8.5 by 11 inches becomes 792
  // by 612 points.
  if (FOrientation == TPrinterOrientation::poLandscape) std::swap(w, h);
  FWidth = PixelsPerPoint() * (w * 72);
  FHeight = h * 72 * PixelsPerPoint();
}

void TpwPageSettings::SetOrientation(TPrinterOrientation aValue) {
  // The sides are swapped, not recomputed, so setting the same orientation twice must not swap
  // them back.
  if (aValue == FOrientation) return;
  if (FParent)
    for (auto* engine : FParent->FEngineList)
      if (engine->Page().FOrientation == FOrientation) engine->Page().SetOrientation(aValue);
  // Works for Custom sizes too. The margins are not turned with the page: the left margin remains
  // the left one.
  std::swap(FWidth, FHeight);
  FOrientation = aValue;
}

// ---- TpwDocInfo, TpwPreferences

void TpwDocInfo::SetValue(TField aField, const QString& aValue) {
  // Compared field by field, so an engine with its own title, for example, can still follow the
  // other fields.
  if (FParent)
    for (auto* engine : FParent->FEngineList)
      if (engine->DocInfo().FValues[aField] == FValues[aField]) engine->DocInfo().FValues[aField] = aValue;
  FValues[aField] = aValue;
}

void TpwPreferences::SetFlag(TFlag aFlag, bool aValue) {
  // pfCalculateVariables is never passed on; it changes only in the object it is set on.
  if (FParent && aFlag != pfCalculateVariables)
    for (auto* engine : FParent->FEngineList)
      if (engine->Preferences().FFlags[aFlag] == FFlags[aFlag]) engine->Preferences().FFlags[aFlag] = aValue;
  FFlags[aFlag] = aValue;
}

// The base flags are copied from any source, the hyperlink flag only if the source really is of
// this type or derived from it. Otherwise the current value stays.
void TpwPlainSheetPreferences::Assign(const TpwPreferences& aSource) {
  TpwPreferences::Assign(aSource);
  if (auto* s = dynamic_cast<const TpwPlainSheetPreferences*>(&aSource)) ActiveHyperLinks = s->ActiveHyperLinks;
}

void TpwPDFPreferences::Assign(const TpwPreferences& aSource) {
  // The parent class copies its part first, so each level adds only its own fields. A source
  // without PDF preferences leaves the two settings below unchanged.
  TpwPlainSheetPreferences::Assign(aSource);
  if (auto* s = dynamic_cast<const TpwPDFPreferences*>(&aSource)) {
    ApplyEmfCharSpacing = s->ApplyEmfCharSpacing;
    EmbedTrueTypeFonts = s->EmbedTrueTypeFonts;
  }
}

// ---- TpwImageSettings

TpwImageSettings::TpwImageSettings(TpwCustomDocumentEngine* aOwner) : FOwner(aOwner), FSourceDPI(ScreenPPI()) {}

void TpwImageSettings::Assign(const TpwImageSettings& aSource) {
  Center = aSource.Center;
  AutoSize = aSource.AutoSize;
  Stretch = aSource.Stretch;
  Transparent = aSource.Transparent;
  KeepAspectRatio = aSource.KeepAspectRatio;
  Inclination = aSource.Inclination;
  IsFrame = aSource.IsFrame;
  ImagePixelFormat = aSource.ImagePixelFormat;
  JPEGQuality = aSource.JPEGQuality;
  // These three go through setters, and the format is checked against this object's owner, not the
  // source's. If the owner does not support it, an exception leaves the method with the fields
  // above already copied, but DPI and opacity not.
  SetOutputImageFormat(aSource.FOutputImageFormat);
  SetSourceDPI(aSource.FSourceDPI);
  SetOpacity(aSource.FOpacity);
}

void TpwImageSettings::SetOutputImageFormat(TpwOutputImageFormat aValue) {
  QString description;
  // Without an owner there is nothing to ask, so any format is accepted. The throw comes before
  // the assignment, so a refused format leaves the old one in place.
  if (FOwner && !FOwner->IsImageFormatSupported(aValue, description))
    throw ExInvalidImageFormat(QStringLiteral("Invalid Image Format"));
  FOutputImageFormat = aValue;
}

// ---- TpwTextFormatting, TpwTableSettings, TpwFrame

void TpwTextFormatting::Assign(const TpwTextFormatting& aSource) {
  FBeforeSpace = aSource.FBeforeSpace;
  FLeftIndent = aSource.FLeftIndent;
  FRightIndent = aSource.FRightIndent;
  FFirstLineIndent = aSource.FFirstLineIndent;
  LineSpacing = aSource.LineSpacing;
  Alignment = aSource.Alignment;
  Border = aSource.Border;
}

// Only the three horizontal indents are scaled; the space before and the line spacing keep their
// values.
void TpwTextFormatting::ScaleIndents(double aFactor) {
  FLeftIndent *= aFactor;
  FRightIndent *= aFactor;
  FFirstLineIndent *= aFactor;
}

void TpwTableSettings::Assign(const TpwTableSettings& aSource) {
  FColumnWidth = aSource.FColumnWidth;
  FRowHeight = aSource.FRowHeight;
  FInternalMargin = aSource.FInternalMargin;
  AutoAdjustColumnWidth = aSource.AutoAdjustColumnWidth;
  EnableTitle = aSource.EnableTitle;
  FTitleHeight = aSource.FTitleHeight;
}

void TpwFrame::Assign(const TpwFrame& aSource) {
  IsLeft = aSource.IsLeft;
  IsRight = aSource.IsRight;
  IsTop = aSource.IsTop;
  IsBottom = aSource.IsBottom;
  // Copied in its stored form without conversion; the owner is not copied.
  FInternalMargin = aSource.FInternalMargin;
}

// Converts back to the owner's unit on each read, the inverse of SetInternalMargin. With a factor
// of 96, a margin set as 0.25 is stored as 24 and read as 0.25. A frame without an owner stores
// and returns the numbers as given.
TpwRect TpwFrame::InternalMargin() const {
  return FOwner ? ScalePwRect(FInternalMargin, 1 / FOwner->NativeConversionFactor()) : FInternalMargin;
}

void TpwFrame::SetInternalMargin(const TpwRect& aRect) {
  FInternalMargin = FOwner ? ScalePwRect(aRect, FOwner->NativeConversionFactor()) : aRect;
}

// ---- TpwDocSettings

TpwDocSettings::TpwDocSettings() : FDocInfo(this), FPreferences(this), FPage(this) {
  // The page multiplies by this factor whenever a length is set, so it needs it before the first
  // such call.
  FNativeConversionFactor = PixelsPerUnit(FMeasurementUnit);
  FPage.SetNativeFactor(FNativeConversionFactor);
}

TpwDocSettings::~TpwDocSettings() {
  // Attached engines may outlive the settings, so each one's pointer back is cleared. The engines
  // in the list must still exist at this point.
  for (auto* engine : std::vector(FEngineList)) engine->FSettings = nullptr;
}

void TpwDocSettings::Attach(TpwCustomDocumentEngine* aEngine) {
  // Attaching twice does nothing, so an engine is listed once and values it has changed since are
  // not overwritten.
  if (std::find(FEngineList.begin(), FEngineList.end(), aEngine) != FEngineList.end()) return;
  FEngineList.push_back(aEngine);
  // From here on the engine's own values are replaced by the shared ones.
  aEngine->SetBackgroundColor(FBackgroundColor);
  aEngine->SetBackgroundImage(FBackgroundImage);
  aEngine->SetBackgroundImageDisplayType(FBackgroundDisplayType);
  aEngine->DocInfo().Assign(FDocInfo);
  aEngine->Page().Assign(FPage);
  // The explicit base version copies just the common flags, leaving settings of a derived
  // preferences class in the engine as they are.
  aEngine->Preferences().TpwPreferences::Assign(FPreferences);
  aEngine->SetMeasurementUnit(FMeasurementUnit);
}

// The list holds plain pointers, so an engine must be detached before it is destroyed. One that is
// not listed is ignored.
void TpwDocSettings::Detach(TpwCustomDocumentEngine* aEngine) { std::erase(FEngineList, aEngine); }

void TpwDocSettings::SetBackgroundColor(std::int32_t aColor) {
  for (auto* engine : FEngineList)
    if (engine->BackgroundColor() == FBackgroundColor) engine->SetBackgroundColor(aColor);
  FBackgroundColor = aColor;
}

void TpwDocSettings::SetBackgroundImageDisplayType(TpwBackgroundDisplayType aValue) {
  for (auto* engine : FEngineList)
    if (engine->BackgroundImageDisplayType() == FBackgroundDisplayType) engine->SetBackgroundImageDisplayType(aValue);
  FBackgroundDisplayType = aValue;
}

void TpwDocSettings::SetBackgroundImage(const QImage& aImage) {
  // No comparison is made here, unlike in the other setters: an engine's own image is replaced as
  // well.
  for (auto* engine : FEngineList) engine->SetBackgroundImage(aImage);
  FBackgroundImage = aImage;
}

void TpwDocSettings::SetMeasurementUnit(TpwUnitType aUnit) {
  // Engines that were given a different unit keep it. The shared page gets the new factor
  // afterwards, for lengths set from then on.
  for (auto* engine : FEngineList)
    if (engine->MeasurementUnit() == FMeasurementUnit) engine->SetMeasurementUnit(aUnit);
  FMeasurementUnit = aUnit;
  FNativeConversionFactor = PixelsPerUnit(aUnit);
  FPage.SetNativeFactor(FNativeConversionFactor);
}

}  // namespace vlx::pdf
