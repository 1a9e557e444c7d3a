/*
 * Keeps a document's text, paragraph and list styles with their templates, and converts lengths
 * between pixels, twips and EMU. A stored length is read in the sheet's current Units, where one
 * inch is UnitsPixelsPerInch pixels, 1440 twips or 914400 EMU. Conversions pass through a few
 * rounding helpers that clamp to 32 bits, and many keep a non-zero length from vanishing. Sheets
 * may share the templates of a main sheet; a locked global list of these links lets either side be
 * destroyed first. Layout code gets device pixels and tab stops from the same conversions.
 */
#include "document/model/zvstyle.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmath.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstylesettings.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

using vlx::ini::TCustomIniFile;
using U = TZVStyleUnits;

namespace {

// Nearest integer, halves to even, clamped to the 32-bit range.
std::int32_t Round(long double aValue) {
  // A NaN compares false with both limits below and would reach the integer cast, which is
  // undefined for it.
  if (std::isnan(aValue)) return 0;
  // Follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
  const long double r = std::nearbyintl(aValue);
  // The limits are tested while the value is still floating, since casting an out-of-range value
  // to an integer is undefined.
  if (r >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<long double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// Round, but a non-zero value that rounds to 0 gives +aMin or -aMin.
std::int32_t NeverZero(long double aValue, int aMin = 1) {
  // One twip at 96 ppi is 0.067 pixel, which rounds to 0 and so becomes 1; minus one twip becomes
  // -1. An exact 0 stays 0, and aMin = 0 switches the rule off.
  const std::int32_t r = Round(aValue);
  if (r == 0 && aValue != 0) return aValue > 0 ? aMin : -aMin;
  return r;
}

// Narrows a 64-bit product or quotient by saturation, so an oversized length ends at the 32-bit
// limit instead of wrapping to the other sign.
std::int32_t Clamp32(std::int64_t aValue) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(aValue, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

using L = long double;

}  // namespace

// The sheets that name another sheet as their main sheet; their reference is cleared when the main
// sheet goes first. Sheets are made and freed on several threads (the parallel site export), so the
// list is taken under its lock.
static std::vector<std::pair<TZVStyle*, TZVStyle*>>& MainSheetLinks() {
  // In each pair the first sheet is the dependent one and the second its main sheet. A dependent
  // sheet has at most one entry, because SetMainZVStyle removes the old pair before it adds a new
  // one.
  static std::vector<std::pair<TZVStyle*, TZVStyle*>> links;
  return links;
}

// Held for the whole time the list is in use, not just while fetching it, because MainSheetLinks
// returns a reference to the shared vector.
static std::mutex& MainSheetLinksLock() {
  static std::mutex lock;
  return lock;
}

// The four collections receive a pointer to this sheet while it is still being built. They must
// all exist before the resets, which fill the paragraph and text collections through the members.
TZVStyle::TZVStyle()
    : FTextStyles(std::make_unique<TFontInfos>(this)),
      FParaStyles(std::make_unique<TParaInfos>(this)),
      FListStyles(std::make_unique<TZVListInfos>(this)),
      FStyleTemplates(std::make_unique<TZVStyleTemplateCollection>(this)) {
  ResetParaStyles();
  ResetTextStyles();
}

// Works in both roles: dependents of this sheet fall back to their own templates, then every pair
// naming this sheet is dropped. A pair left behind would make a later destructor write through a
// dangling pointer.
TZVStyle::~TZVStyle() {
  const std::lock_guard<std::mutex> guard(MainSheetLinksLock());
  auto& links = MainSheetLinks();
  for (auto& link : links)
    if (link.second == this) link.first->FMainZVStyle = nullptr;
  std::erase_if(links, [this](const auto& link) { return link.first == this || link.second == this; });
}

// The sheet owns the list from here on. The returned pointer survives later additions, because
// growth of the vector moves the owning pointers and not the lists themselves.
IZVImageList* TZVStyle::AdoptImageList(std::unique_ptr<IZVImageList> aList) {
  FImageLists.push_back(std::move(aList));
  return FImageLists.back().get();
}

void TZVStyle::SetTextStyles(const TFontInfos& aValue) { FTextStyles->AssignFrom(aValue); }
void TZVStyle::SetParaStyles(const TParaInfos& aValue) { FParaStyles->AssignFrom(aValue); }
void TZVStyle::SetListStyles(const TZVListInfos& aValue) { FListStyles->AssignFrom(aValue); }

// Follows the main sheets recursively to the one that has no main sheet and answers its
// collection. The recursion ends because SetMainZVStyle accepts no cycle. A dependent sheet keeps
// its own collection, unused until it is detached.
TZVStyleTemplateCollection& TZVStyle::StyleTemplates() {
  return FMainZVStyle ? FMainZVStyle->StyleTemplates() : *FStyleTemplates;
}

const TZVStyleTemplateCollection& TZVStyle::StyleTemplates() const {
  return FMainZVStyle ? static_cast<const TZVStyle*>(FMainZVStyle)->StyleTemplates() : *FStyleTemplates;
}

// Refused for a dependent sheet, since the assigned templates would go into its own collection,
// which StyleTemplates does not answer while a main sheet is set.
void TZVStyle::SetStyleTemplates(const TZVStyleTemplateCollection& aValue) {
  if (FMainZVStyle)
    throw EZediVeruError(QStringLiteral("Cannot assign StyleTemplate property because MainZVStyle is assigned"));
  FStyleTemplates->Assign(aValue);
}

// Null, or the sheet itself, detaches it from its main sheet. A value that would close a circle is
// ignored and the present main sheet stays: if B already depends on A, making B the main sheet of
// A walks from B to A and returns.
void TZVStyle::SetMainZVStyle(TZVStyle* aValue) {
  if (aValue == this) aValue = nullptr;
  // A chain of main sheets that leads back here would make the templates unreachable.
  for (TZVStyle* s = aValue; s; s = s->FMainZVStyle)
    if (s == this) return;
  const std::lock_guard<std::mutex> guard(MainSheetLinksLock());
  auto& links = MainSheetLinks();
  std::erase_if(links, [this](const auto& link) { return link.first == this; });
  FMainZVStyle = aValue;
  if (aValue) links.emplace_back(this, aValue);
}

// The default picture is drawn on first request and cached, even though the method is const. The
// sheet owns the result, and the pointer holds until SetInvalidPicture replaces or resets it.
const TZVGraphic* TZVStyle::InvalidPicture() const {
  if (!FInvalidPicture) {
    // A red frame with a red cross on white.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    // The frame runs from pixel 1 to 14, leaving a white margin one pixel wide. The cross covers 3
    // to 12 only, so it stays clear of the frame: i = 3 sets (3, 3) and (12, 3).
    for (int i = 1; i < 15; ++i) {
      image.setPixel(i, 1, 0xFFFF0000u);
      image.setPixel(i, 14, 0xFFFF0000u);
      image.setPixel(1, i, 0xFFFF0000u);
      image.setPixel(14, i, 0xFFFF0000u);
      if (i >= 3 && i <= 12) {
        image.setPixel(i, i, 0xFFFF0000u);
        image.setPixel(15 - i, i, 0xFFFF0000u);
      }
    }
    auto picture = std::make_unique<TZVBitmap>();
    picture->SetImage(image);
    FInvalidPicture = std::move(picture);
  }
  return FInvalidPicture.get();
}

// Stores a copy, so the caller keeps its own picture. Null drops the current one, and the next
// InvalidPicture call draws the default again.
void TZVStyle::SetInvalidPicture(const TZVGraphic* aValue) {
  if (!aValue) {
    FInvalidPicture.reset();
    return;
  }
  // Passing back the pointer that InvalidPicture gave out needs no copy.
  if (aValue == FInvalidPicture.get()) return;
  std::unique_ptr<TZVGraphic> copy = aValue->GraphicClass().Create();
  // When the class yields no object, the previous picture stays in place.
  if (!copy) return;
  copy->Assign(*aValue);
  FInvalidPicture = std::move(copy);
}

// ---- styles ----

void TZVStyle::ResetTextStyles() {
  TFontInfos& styles = *FTextStyles;
  styles.Clear();
  // All six styles are added before any is addressed, so the indices 0 to 5 used below exist.
  // Style 0 gets only a name and keeps the defaults of a new style.
  for (int i = 0; i < 6; ++i) styles.Add();
  styles[0].SetStyleName(QStringLiteral("Normal text"));
  styles[1].SetStyleName(QStringLiteral("Heading"));
  styles[1].SetStyle({TFontStyle::fsBold});
  styles[1].SetColor(clBlue);
  styles[2].SetStyleName(QStringLiteral("Subheading"));
  styles[2].SetStyle({TFontStyle::fsBold});
  styles[2].SetColor(clNavy);
  styles[3].SetStyleName(QStringLiteral("Keywords"));
  styles[3].SetStyle({TFontStyle::fsItalic});
  styles[3].SetColor(clMaroon);
  // The two jump styles differ in name only; both take the sheet's JumpCursor as it is at the time
  // of the reset.
  for (int i : {4, 5}) {
    styles[i].SetStyleName(i == 4 ? QStringLiteral("Jump 1") : QStringLiteral("Jump 2"));
    styles[i].SetStyle({TFontStyle::fsUnderline});
    styles[i].SetColor(clGreen);
    styles[i].SetJump(true);
    styles[i].SetJumpCursor(JumpCursor);
  }
}

// Leaves two styles: index 0 with the defaults of a new style and index 1 centered.
void TZVStyle::ResetParaStyles() {
  TParaInfos& styles = *FParaStyles;
  styles.Clear();
  styles.Add();
  TParaInfo& centered = styles.Add();
  centered.SetStyleName(QStringLiteral("Centered"));
  centered.SetAlignment(TZVAlignment::zvaCenter);
}

// Answers the index of the new style, which is the last one.
int TZVStyle::AddTextStyle() {
  FTextStyles->Add();
  return FTextStyles->Count() - 1;
}

void TZVStyle::DeleteTextStyle(int aIndex) { FTextStyles->Delete(aIndex); }

int TZVStyle::FindTextStyle(const TFontInfo& aTextStyle) {
  return FTextStyles->FindSuchStyleEx(0, aTextStyle, TZVFontInfoProperties::Full());
}

int TZVStyle::FindParaStyle(const TParaInfo& aParaStyle) {
  return FParaStyles->FindSuchStyleEx(0, aParaStyle, TZVParaInfoProperties::Full());
}

void TZVStyle::UpdateModifiedProperties() {
  // Resolved through the main sheet, so a dependent sheet's styles are compared with the shared
  // templates and not with its own unused ones.
  const TZVStyleTemplateCollection& templates = StyleTemplates();
  for (int i = 0; i < FParaStyles->Count(); ++i) templates.UpdateModifiedParaStyleProperties((*FParaStyles)[i]);
  for (int i = 0; i < FTextStyles->Count(); ++i) templates.UpdateModifiedTextStyleProperties((*FTextStyles)[i]);
}

// clNone in the style means "not set" and yields the sheet's HoverColor, which may itself be
// clNone; callers must expect that result.
TColor TZVStyle::GetHoverColor(int aStyleNo) const {
  const TColor own = (*FTextStyles)[aStyleNo].HoverColor();
  return own != clNone ? own : HoverColor;
}

// True when pointing at the text would change its look. A hover background equal to the normal
// background does not count, as nothing would be seen to change.
bool TZVStyle::StyleHoverSensitive(int aStyleNo) const {
  const TFontInfo& style = (*FTextStyles)[aStyleNo];
  return GetHoverColor(aStyleNo) != clNone ||
         (style.HoverBackColor() != clNone && style.HoverBackColor() != style.BackColor()) ||
         style.HoverUnderlineColor() != clNone || !style.HoverEffects().Empty();
}

TColor TZVStyle::GetSelectionColor(bool aFocused, bool aBackground) const {
  if (aFocused) return aBackground ? SelColor : SelTextColor;
  return aBackground ? InactiveSelColor : InactiveSelTextColor;
}

// ---- units ----

TZVStyleLength TZVStyle::GetAsPixels(TZVStyleLength V, int aPPI, int aMin) const {
  // Pixel lengths are only rescaled from the sheet's resolution to aPPI, without the aMin rule
  // that the other two units get. For instance, 720 twips at 120 ppi give 120 * 720 / 1440 = 60.
  switch (Units) {
    case U::zvstuPixels: return MulDiv(V, aPPI, UnitsPixelsPerInch);
    case U::zvstuTwips: return NeverZero(L(aPPI) * V / 1440, aMin);
    case U::zvstuEMU: return NeverZero(L(V) / 914400 * aPPI, aMin);
  }
  return 0;
}

// HTML pixels are fixed at 96 to the inch, whatever UnitsPixelsPerInch says.
TZVStyleLength TZVStyle::GetAsHTMLPixels(TZVStyleLength V) const {
  switch (Units) {
    case U::zvstuPixels: return MulDiv(V, 96, UnitsPixelsPerInch);
    case U::zvstuTwips: return NeverZero(L(V) / 1440 * 96);
    case U::zvstuEMU: return NeverZero(L(V) / 914400 * 96);
  }
  return 0;
}

// Standard pixels are pixels at UnitsPixelsPerInch, so a sheet already in pixels returns the value
// untouched.
TZVStyleLength TZVStyle::GetAsStandardPixels(TZVStyleLength V) const {
  switch (Units) {
    case U::zvstuPixels: return V;
    case U::zvstuTwips: return NeverZero(L(UnitsPixelsPerInch) * V / 1440);
    case U::zvstuEMU: return NeverZero(L(V) / 914400 * UnitsPixelsPerInch);
  }
  return 0;
}

// Takes the unit of V as an argument instead of reading Units, for values that are not in the
// sheet's current unit.
TZVStyleLength TZVStyle::GetAsStandardPixelsEx(TZVStyleLength V, TZVStyleUnits aUnits, int aMin) const {
  switch (aUnits) {
    case U::zvstuPixels: return V;
    case U::zvstuTwips: return NeverZero(L(V) / 1440 * UnitsPixelsPerInch, aMin);
    case U::zvstuEMU: return NeverZero(L(V) / 914400 * UnitsPixelsPerInch, aMin);
  }
  return 0;
}

TZVStyleLength TZVStyle::GetAsTwipsEx(TZVStyleLength V, TZVStyleUnits aUnits) const {
  switch (aUnits) {
    case U::zvstuPixels: {
      // A whole number of twips is the rounded quotient already; the long double division is slow.
      const std::int64_t t = std::int64_t(V) * 1440;
      if (UnitsPixelsPerInch > 0 && t % UnitsPixelsPerInch == 0) return Clamp32(t / UnitsPixelsPerInch);
      return Round(L(V) / UnitsPixelsPerInch * 1440);
    }
    case U::zvstuTwips: return V;
    // One twip is 914400 / 1440 = 635 EMU. There is no never-zero rule here: 300 EMU become 0
    // twips.
    case U::zvstuEMU: return Round(L(V) / 635);
  }
  return 0;
}

TZVStyleLength TZVStyle::GetAsEMUEx(TZVStyleLength V, TZVStyleUnits aUnits) const {
  switch (aUnits) {
    case U::zvstuPixels: return Round(L(V) / UnitsPixelsPerInch * 914400);
    // The product is exact in 64 bits. It saturates above 3381864 twips, roughly 2348 inches.
    case U::zvstuTwips: return Clamp32(std::int64_t(V) * 635);
    case U::zvstuEMU: return V;
  }
  return 0;
}

// The result is not rounded: a point is 20 twips or 12700 EMU, so 25 twips are 1.25 points.
double TZVStyle::GetAsPoints(TZVStyleLength V) const {
  switch (Units) {
    case U::zvstuPixels: return static_cast<double>(L(V) / UnitsPixelsPerInch * 72);
    case U::zvstuTwips: return V / 20.0;
    case U::zvstuEMU: return V / 12700.0;
  }
  return 0;
}

// Pixels are counted at aPPI and not at the sheet's resolution. At 96 ppi, 7 twips are 0.47 pixel
// and come out as 1.
TZVStyleLength TZVStyle::TwipsToUnitsExEx(TZVStyleLength V, TZVStyleUnits aUnits, int aPPI) {
  switch (aUnits) {
    case U::zvstuPixels: return NeverZero(L(V) / 1440 * aPPI);
    case U::zvstuTwips: return V;
    case U::zvstuEMU: return Clamp32(std::int64_t(V) * 635);
  }
  return 0;
}

// The never-zero rule holds for pixels only: at 96 ppi, 300 EMU become 1 pixel but 0 twips.
TZVStyleLength TZVStyle::EMUToUnitsExEx(TZVStyleLength V, TZVStyleUnits aUnits, int aPPI) {
  switch (aUnits) {
    case U::zvstuPixels: return NeverZero(L(V) / 914400 * aPPI);
    case U::zvstuTwips: return Round(L(V) / 635);
    case U::zvstuEMU: return V;
  }
  return 0;
}

TZVStyleLength TZVStyle::PixelsToUnitsEx(TZVStyleLength V, int aPPI, TZVStyleUnits aUnits) const {
  // As in GetAsTwipsEx: a whole quotient is exact without the long double division.
  const auto whole = [aPPI](std::int64_t aProduct, std::int32_t& aResult) {
    // The sign test comes first, so the remainder is never taken with a zero resolution.
    if (aPPI <= 0 || aProduct % aPPI != 0) return false;
    aResult = Clamp32(aProduct / aPPI);
    return true;
  };
  std::int32_t result = 0;
  switch (aUnits) {
    case U::zvstuPixels:
      // V is measured at aPPI, the result at UnitsPixelsPerInch. From 144 to 96 ppi, 30 pixels are
      // 2880 / 144 = 20 exactly, while 100 pixels are 66.67 and round to 67 on the next line.
      if (whole(std::int64_t(V) * UnitsPixelsPerInch, result)) return result;
      return Round(L(V) * UnitsPixelsPerInch / aPPI);
    case U::zvstuTwips:
      if (whole(std::int64_t(V) * 1440, result)) return result;
      return Round(L(V) / aPPI * 1440);
    case U::zvstuEMU: return Round(L(V) / aPPI * 914400);
  }
  return 0;
}

// Converts from the sheet's Units to aUnits; DifferentUnitsToUnits goes the opposite way. Both
// read Units at the time of the call.
TZVStyleLength TZVStyle::GetAsDifferentUnits(TZVStyleLength V, TZVStyleUnits aUnits) const {
  switch (aUnits) {
    case U::zvstuPixels: return GetAsStandardPixels(V);
    case U::zvstuTwips: return GetAsTwipsEx(V, Units);
    case U::zvstuEMU: return GetAsEMUEx(V, Units);
  }
  return 0;
}

TZVStyleLength TZVStyle::DifferentUnitsToUnits(TZVStyleLength V, TZVStyleUnits aUnits) const {
  switch (aUnits) {
    case U::zvstuPixels: return StandardPixelsToUnits(V);
    case U::zvstuTwips: return TwipsToUnits(V);
    case U::zvstuEMU: return EMUToUnits(V);
  }
  return 0;
}

// Pixels and EMU meet by way of twips and are rounded twice, so results can differ from the direct
// conversions. At 96 ppi, 300 EMU become 0 twips and then 0 pixels, where EMUToStandardPixels
// gives 1.
TZVStyleLength TZVStyle::GetAsDifferentUnitsEx(TZVStyleLength V, TZVStyleUnits aOld, TZVStyleUnits aNew) const {
  if (aOld == aNew) return V;
  if (aOld == U::zvstuPixels && aNew == U::zvstuTwips) return StandardPixelsToTwips(V);
  if (aOld == U::zvstuPixels && aNew == U::zvstuEMU) return Clamp32(std::int64_t(StandardPixelsToTwips(V)) * 635);
  if (aOld == U::zvstuTwips && aNew == U::zvstuPixels) return TwipsToStandardPixels(V);
  if (aOld == U::zvstuTwips && aNew == U::zvstuEMU) return Clamp32(std::int64_t(V) * 635);
  if (aOld == U::zvstuEMU && aNew == U::zvstuTwips) return Round(L(V) / 635);
  if (aOld == U::zvstuEMU && aNew == U::zvstuPixels) return TwipsToStandardPixels(Round(L(V) / 635));
  return 0;
}

TZVStyleLength TZVStyle::StandardPixelsToUnits(TZVStyleLength V) const {
  switch (Units) {
    case U::zvstuPixels: return V;
    case U::zvstuTwips: return StandardPixelsToTwips(V);
    case U::zvstuEMU: return StandardPixelsToEMU(V);
  }
  return 0;
}

TZVStyleLength TZVStyle::StandardPixelsToTwips(TZVStyleLength V) const {
  return Round(L(V) / UnitsPixelsPerInch * 1440);
}
TZVStyleLength TZVStyle::StandardPixelsToEMU(TZVStyleLength V) const {
  return Round(L(V) / UnitsPixelsPerInch * 914400);
}
TZVStyleLength TZVStyle::TwipsToStandardPixels(TZVStyleLength V) const {
  return NeverZero(L(V) / 1440 * UnitsPixelsPerInch);
}
TZVStyleLength TZVStyle::EMUToStandardPixels(TZVStyleLength V) const {
  return NeverZero(L(V) / 914400 * UnitsPixelsPerInch);
}
TZVStyleLength TZVStyle::StandardPixelsToPixels(TZVStyleLength V, int aPPI) const {
  return Round(L(V) * aPPI / UnitsPixelsPerInch);
}
TZVStyleLength TZVStyle::PixelsToStandardPixels(TZVStyleLength V, int aPPI) const {
  return Round(L(V) * UnitsPixelsPerInch / aPPI);
}

namespace {
// A length in device pixels at aDevicePPI; pixels without the never-zero rule.
TZVStyleLength DevicePixels(TZVStyleUnits aUnits, int aUnitsPPI, TZVStyleLength V, int aDevicePPI, int aMin) {
  // aUnitsPPI is the resolution in which the stored pixels are counted: 10 pixels at 96 are 62.5
  // at 600 ppi and round to the even 62.
  switch (aUnits) {
    case U::zvstuPixels: return Round(L(V) / aUnitsPPI * aDevicePPI);
    case U::zvstuTwips: return NeverZero(L(aDevicePPI) * V / 1440, aMin);
    case U::zvstuEMU: return NeverZero(L(aDevicePPI) * V / 914400, aMin);
  }
  return 0;
}
}  // namespace

TZVStyleLength TZVStyle::GetAsDevicePixelsX(TZVStyleLength V, const TZVScreenAndDevice* aSaD, int aMin,
                                            int aPPI) const {
  // Without a device the conversion falls back to aPPI, which is otherwise ignored.
  return aSaD ? DevicePixels(Units, UnitsPixelsPerInch, V, aSaD->ppixDevice, aMin) : GetAsPixels(V, aPPI, aMin);
}

TZVStyleLength TZVStyle::GetAsDevicePixelsY(TZVStyleLength V, const TZVScreenAndDevice* aSaD, int aMin,
                                            int aPPI) const {
  return aSaD ? DevicePixels(Units, UnitsPixelsPerInch, V, aSaD->ppiyDevice, aMin) : GetAsPixels(V, aPPI, aMin);
}

TZVStyleLength TZVStyle::GetAsDevicePixelsX(TZVStyleLength V, const TZVScreenAndDevice& aSaD, int aMin) const {
  // The 0 for aPPI is never used, because the address of a reference is not null.
  return GetAsDevicePixelsX(V, &aSaD, aMin, 0);
}

TZVStyleLength TZVStyle::GetAsDevicePixelsY(TZVStyleLength V, const TZVScreenAndDevice& aSaD, int aMin) const {
  return GetAsDevicePixelsY(V, &aSaD, aMin, 0);
}

// The result keeps its fraction. EMU are scaled directly, while pixels go through whole twips
// first: with k = 25.4, 96 pixels at 96 ppi are 1440 twips and 25.4 units.
TZVLength TZVStyle::GetAsZVUnitsEx(TZVStyleLength V, TZVStyleUnits aUnits, TZVUnits aZVUnits) const {
  const L k = UnitsPerInch(aZVUnits, UnitsPixelsPerInch);
  // Both sides count pixels at the same resolution, so the value passes without the detour through
  // twips.
  if (aUnits == U::zvstuPixels && aZVUnits == TZVUnits::zvuPixels) return V;
  if (aUnits == U::zvstuEMU) return L(V) * k / 914400;
  return L(GetAsTwipsEx(V, aUnits)) * k / 1440;
}

TZVStyleLength TZVStyle::ZVUnitsToUnitsEx(TZVLength aValue, TZVUnits aZVUnits, TZVStyleUnits aUnits) const {
  const L k = UnitsPerInch(aZVUnits, UnitsPixelsPerInch);
  if (aZVUnits == TZVUnits::zvuPixels && aUnits == U::zvstuPixels) return Round(aValue);
  if (aUnits == U::zvstuEMU) return Round(aValue * 914400 / k);
  // Pixels and twips both start from a whole number of twips; only EMU, handled above, keep the
  // finer step.
  return TwipsToUnitsEx(Round(aValue * 1440 / k), aUnits);
}

TZVStyleLength TZVStyle::ZVUnitsToStandardPixels(TZVLength aValue, TZVUnits aZVUnits) const {
  if (aZVUnits == TZVUnits::zvuPixels) return Round(aValue);
  const L k = UnitsPerInch(aZVUnits, UnitsPixelsPerInch);
  // At 96 ppi a pixel is exactly 15 twips, so twips serve as the intermediate step; other
  // resolutions use the finer EMU. With k = 2.54, one unit is 567 twips and 37.8, so 38 pixels; at
  // 110 ppi it is 360000 EMU and 43 pixels.
  if (UnitsPixelsPerInch == 96) {
    const std::int32_t t = Round(aValue * 1440 / k);
    return NeverZero(L(UnitsPixelsPerInch) * t / 1440);
  }
  const std::int32_t e = Round(aValue * 914400 / k);
  return NeverZero(L(UnitsPixelsPerInch) * e / 914400);
}

TZVLength TZVStyle::StandardPixelsToZVUnits(TZVStyleLength V, TZVUnits aZVUnits) const {
  if (aZVUnits == TZVUnits::zvuPixels) return V;
  const L k = UnitsPerInch(aZVUnits, UnitsPixelsPerInch);
  // Chooses the same intermediate unit as ZVUnitsToStandardPixels, so both directions round on the
  // same grid.
  if (UnitsPixelsPerInch == 96) {
    const std::int32_t t = Round(L(V) / UnitsPixelsPerInch * 1440);
    return k * t / 1440;
  }
  const std::int32_t e = Round(L(V) / UnitsPixelsPerInch * 914400);
  return k * e / 914400;
}

// Converts every stored length once; an equal unit returns early and leaves the values untouched.
// The sheet's own templates are converted, not those of a main sheet.
void TZVStyle::ConvertToDifferentUnits(TZVStyleUnits aNewUnits) {
  if (aNewUnits == Units) return;
  DefTabWidth = GetAsDifferentUnits(DefTabWidth, aNewUnits);
  if (FTextStyles->HasInvalidItem()) FTextStyles->InvalidItem().ConvertToDifferentUnits(*this, Units, aNewUnits);
  if (FParaStyles->HasInvalidItem()) FParaStyles->InvalidItem().ConvertToDifferentUnits(*this, Units, aNewUnits);
  FTextStyles->ConvertToDifferentUnits(*this, Units, aNewUnits);
  FParaStyles->ConvertToDifferentUnits(*this, Units, aNewUnits);
  FListStyles->ConvertToDifferentUnits(*this, Units, aNewUnits);
  FStyleTemplates->ConvertToDifferentUnits(*this, Units, aNewUnits);
  // Must come last: GetAsDifferentUnits reads Units as the old unit, and the collections above
  // receive it as such.
  Units = aNewUnits;
}

// ---- INI ----

namespace {}  // namespace

// ---- layout support ----

TZVNextTab TZVStyle::GetNextTab(int aParaNo, std::int32_t aX, std::int32_t aLimit,
                                const TZVScreenAndDevice& aSaD) const {
  // Answers the first stop strictly to the right of aX, in device pixels. The loop takes the tabs
  // in list order and so relies on ascending positions.
  const TZVTabInfos& tabs = (*FParaStyles)[aParaNo].Tabs();
  std::int32_t last = 0;
  for (int i = 0; i < tabs.Count(); ++i) {
    const TZVTabInfo& tab = tabs.Items(i);
    last = GetAsDevicePixelsX(tab.Position(), aSaD);
    // A limit between aX and this tab acts as a left stop without leader. A tab exactly at the
    // limit wins instead, keeping its own alignment and leader.
    if (aX < aLimit && aLimit < last) return {aLimit, TZVTabAlign::zvtaLeft, QString()};
    if (last > aX) return {last, tab.Align(), tab.Leader()};
  }
  // Here every tab lies at or before aX, so the limit is the next stop if it is still ahead. A
  // paragraph without tabs ignores the limit and uses the default grid.
  if (tabs.Count() > 0 && aX < aLimit && last < aLimit) return {aLimit, TZVTabAlign::zvtaLeft, QString()};
  // At least 1, because the width is a divisor below.
  const std::int32_t width = std::max(1, GetAsDevicePixelsX(DefTabWidth, aSaD));
  // Picks the next multiple of the width strictly past aX. With width 48, both 96 and 100 go to
  // 144, -100 goes to -96, and -96, already on the grid, goes to -48. Negating in 64 bits keeps
  // the smallest 32-bit value from overflowing.
  const std::int64_t steps =
      aX >= 0 ? aX / width + 1 : -((-std::int64_t(aX)) / width) + ((-std::int64_t(aX)) % width == 0 ? 1 : 0);
  return {Clamp32(steps * width), TZVTabAlign::zvtaLeft, QString()};
}

}  // namespace vlx::model
