/*
 * Holds the box properties of paragraph styles: side lengths, side flags, borders, backgrounds and
 * tab stops. Each type publishes its properties through Info for component streaming, and offers
 * copying, comparing, unit conversion and a similarity score. Borders and backgrounds own their
 * nested rectangles and hand the work on to them side by side, with sets of paragraph properties
 * choosing what takes part. Changes are announced through Changed. A tab reports to its
 * collection, which keeps its tabs sorted by position because lookup is a binary search.
 */
#include "document/model/zvborders.h"

#include <algorithm>

#include "document/model/zvlists.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/classbuilder.h"

namespace vlx::model {

using namespace vlx::componentstream;
using P = TZVParaInfoProperty;

// ---- TZVRect ----

const TClassInfo& TZVRect::Info() {
  // The description is filled once, by the initializer of the second static, on the first call;
  // later calls return the same object. Values arrive as 64-bit integers and are narrowed to the
  // 32-bit length. The other Info methods with a builder work the same way.
  static TClassInfo info(QStringLiteral("TZVRect"));
  static const bool built = [] {
    TClassBuilder<TZVRect>(info)
        .Integer(
            QStringLiteral("Left"), [](const TZVRect& o) { return o.Left(); },
            [](TZVRect& o, std::int64_t v) { o.SetLeft(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("Right"), [](const TZVRect& o) { return o.Right(); },
            [](TZVRect& o, std::int64_t v) { o.SetRight(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("Top"), [](const TZVRect& o) { return o.Top(); },
            [](TZVRect& o, std::int64_t v) { o.SetTop(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("Bottom"), [](const TZVRect& o) { return o.Bottom(); },
            [](TZVRect& o, std::int64_t v) { o.SetBottom(static_cast<std::int32_t>(v)); }, 0);
    return true;
  }();
  (void)built;
  return info;
}

// The setters do not compare with the old value, so setting an equal length still calls Changed.
void TZVRect::SetLeft(TZVStyleLength aValue) {
  FLeft = aValue;
  Changed();
}
void TZVRect::SetTop(TZVStyleLength aValue) {
  FTop = aValue;
  Changed();
}
void TZVRect::SetRight(TZVStyleLength aValue) {
  FRight = aValue;
  Changed();
}
void TZVRect::SetBottom(TZVStyleLength aValue) {
  FBottom = aValue;
  Changed();
}

void TZVRect::Assign(const TZVRect& aSource) { AssignValidProperties(aSource, true, true, true, true); }

// Each flag says whether that side is copied; the others keep their value. Changed is called once
// at the end, even when no flag is set.
void TZVRect::AssignValidProperties(const TZVRect& aSource, bool aLeft, bool aTop, bool aRight, bool aBottom) {
  if (aLeft) FLeft = aSource.FLeft;
  if (aTop) FTop = aSource.FTop;
  if (aRight) FRight = aSource.FRight;
  if (aBottom) FBottom = aSource.FBottom;
  Changed();
}

void TZVRect::SetAll(TZVStyleLength aValue) {
  FLeft = FTop = FRight = FBottom = aValue;
  Changed();
}

void TZVRect::AssignToRect(TRect& aRect) const { aRect = {FLeft, FTop, FRight, FBottom}; }

// Works side by side and only raises values: a rectangle of 5, 0, 5, 0 against lengths of 3 all
// round becomes 5, 3, 5, 3. The lengths are taken in the style's units, without conversion to
// pixels.
void TZVRect::AssignToRectIfGreater(TRect& aRect) const {
  aRect.Left = std::max(aRect.Left, FLeft);
  aRect.Top = std::max(aRect.Top, FTop);
  aRect.Right = std::max(aRect.Right, FRight);
  aRect.Bottom = std::max(aRect.Bottom, FBottom);
}

namespace {
// With negative values not allowed, -3 counts as 0 and the side stays put; when allowed it stays
// -3 and pulls the side inward.
std::int32_t Outward(std::int32_t aValue, bool aAllowNegative) { return aAllowNegative || aValue >= 0 ? aValue : 0; }
}  // namespace

// Left and top are subtracted and right and bottom added, so positive lengths move all four sides
// outward. The sign is tested after conversion to pixels. The rectangle must already be in pixels
// of the same resolution.
void TZVRect::InflateRect(TRect& aRect, const TZVStyle& aZVStyle, bool aAllowNegativeValues, int aPixelsPerInch) const {
  aRect.Left -= Outward(aZVStyle.GetAsPixels(FLeft, aPixelsPerInch), aAllowNegativeValues);
  aRect.Top -= Outward(aZVStyle.GetAsPixels(FTop, aPixelsPerInch), aAllowNegativeValues);
  aRect.Right += Outward(aZVStyle.GetAsPixels(FRight, aPixelsPerInch), aAllowNegativeValues);
  aRect.Bottom += Outward(aZVStyle.GetAsPixels(FBottom, aPixelsPerInch), aAllowNegativeValues);
}

// Horizontal and vertical lengths are converted separately, as a device may have different
// resolutions along its two axes.
void TZVRect::InflateRectSaD(TRect& aRect, const TZVStyle& aZVStyle, bool aAllowNegativeValues,
                             const TZVScreenAndDevice& aSaD) const {
  aRect.Left -= Outward(aZVStyle.GetAsDevicePixelsX(FLeft, aSaD), aAllowNegativeValues);
  aRect.Top -= Outward(aZVStyle.GetAsDevicePixelsY(FTop, aSaD), aAllowNegativeValues);
  aRect.Right += Outward(aZVStyle.GetAsDevicePixelsX(FRight, aSaD), aAllowNegativeValues);
  aRect.Bottom += Outward(aZVStyle.GetAsDevicePixelsY(FBottom, aSaD), aAllowNegativeValues);
}

bool TZVRect::IsEqual(const TZVRect& aValue) const { return IsEqualEx(aValue, false, false, false, false); }

bool TZVRect::IsAllEqual(TZVStyleLength aValue) const {
  return FLeft == aValue && FTop == aValue && FRight == aValue && FBottom == aValue;
}

// A true flag leaves that side out of the comparison, the reverse of AssignValidProperties, where
// true lets a side take part. With all four flags set any two rectangles are equal.
bool TZVRect::IsEqualEx(const TZVRect& aValue, bool aIgnoreLeft, bool aIgnoreTop, bool aIgnoreRight,
                        bool aIgnoreBottom) const {
  return (aIgnoreLeft || FLeft == aValue.FLeft) && (aIgnoreTop || FTop == aValue.FTop) &&
         (aIgnoreRight || FRight == aValue.FRight) && (aIgnoreBottom || FBottom == aValue.FBottom);
}

// The fields are written directly rather than through the setters, so the whole conversion ends in
// one Changed. The lengths do not record their unit; aOldUnits must be the one they are really in.
void TZVRect::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) {
  FLeft = aZVStyle.GetAsDifferentUnitsEx(FLeft, aOldUnits, aNewUnits);
  FTop = aZVStyle.GetAsDifferentUnitsEx(FTop, aOldUnits, aNewUnits);
  FRight = aZVStyle.GetAsDifferentUnitsEx(FRight, aOldUnits, aNewUnits);
  FBottom = aZVStyle.GetAsDifferentUnitsEx(FBottom, aOldUnits, aNewUnits);
  Changed();
}

// The four side scores are added first and divided once, so the fraction is lost a single time: a
// sum of 250 with divisor 20 gives 12. A divisor of 0 or less counts as 1.
int TZVRect::SimilarityValue(const TZVRect& aValue, int aWeight, int aUnitDivisor) const {
  const int sum =
      ValueSimilarityWeight(FLeft, aValue.FLeft, aWeight) + ValueSimilarityWeight(FTop, aValue.FTop, aWeight) +
      ValueSimilarityWeight(FRight, aValue.FRight, aWeight) + ValueSimilarityWeight(FBottom, aValue.FBottom, aWeight);
  return sum / std::max(1, aUnitDivisor);
}

// ---- TZVBooleanRect ----

const TClassInfo& TZVBooleanRect::Info() {
  static TClassInfo info(QStringLiteral("TZVBooleanRect"));
  static const bool built = [] {
    TClassBuilder<TZVBooleanRect>(info)
        .Boolean(
            QStringLiteral("Left"), [](const TZVBooleanRect& o) { return o.Left(); },
            [](TZVBooleanRect& o, bool v) { o.SetLeft(v); }, true)
        .Boolean(
            QStringLiteral("Right"), [](const TZVBooleanRect& o) { return o.Right(); },
            [](TZVBooleanRect& o, bool v) { o.SetRight(v); }, true)
        .Boolean(
            QStringLiteral("Top"), [](const TZVBooleanRect& o) { return o.Top(); },
            [](TZVBooleanRect& o, bool v) { o.SetTop(v); }, true)
        .Boolean(
            QStringLiteral("Bottom"), [](const TZVBooleanRect& o) { return o.Bottom(); },
            [](TZVBooleanRect& o, bool v) { o.SetBottom(v); }, true);
    return true;
  }();
  (void)built;
  return info;
}

// The single setters pass the other three sides through unchanged, so every change of a flag goes
// through SetValues and calls Changed once.
void TZVBooleanRect::SetLeft(bool aValue) { SetValues(aValue, FTop, FRight, FBottom); }
void TZVBooleanRect::SetTop(bool aValue) { SetValues(FLeft, aValue, FRight, FBottom); }
void TZVBooleanRect::SetRight(bool aValue) { SetValues(FLeft, FTop, aValue, FBottom); }
void TZVBooleanRect::SetBottom(bool aValue) { SetValues(FLeft, FTop, FRight, aValue); }
void TZVBooleanRect::SetAll(bool aValue) { SetValues(aValue, aValue, aValue, aValue); }

void TZVBooleanRect::SetValues(bool aLeft, bool aTop, bool aRight, bool aBottom) {
  FLeft = aLeft;
  FTop = aTop;
  FRight = aRight;
  FBottom = aBottom;
  Changed();
}

// Gives the sides in the order left, top, right, bottom, which TZVBorder::SimilarityValue relies
// on to pair them with its offsets.
void TZVBooleanRect::GetValues(bool& aLeft, bool& aTop, bool& aRight, bool& aBottom) const {
  aLeft = FLeft;
  aTop = FTop;
  aRight = FRight;
  aBottom = FBottom;
}

void TZVBooleanRect::Assign(const TZVBooleanRect& aSource) { AssignValidProperties(aSource, true, true, true, true); }

// A side whose flag is false is passed its own current value, so it stays as it was.
void TZVBooleanRect::AssignValidProperties(const TZVBooleanRect& aSource, bool aLeft, bool aTop, bool aRight,
                                           bool aBottom) {
  SetValues(aLeft ? aSource.FLeft : FLeft, aTop ? aSource.FTop : FTop, aRight ? aSource.FRight : FRight,
            aBottom ? aSource.FBottom : FBottom);
}

bool TZVBooleanRect::IsEqual(const TZVBooleanRect& aValue) const {
  return IsEqualEx(aValue, false, false, false, false);
}

bool TZVBooleanRect::IsEqual2(bool aLeft, bool aTop, bool aRight, bool aBottom) const {
  return FLeft == aLeft && FTop == aTop && FRight == aRight && FBottom == aBottom;
}

bool TZVBooleanRect::IsAllEqual(bool aValue) const { return IsEqual2(aValue, aValue, aValue, aValue); }

bool TZVBooleanRect::IsEqualEx(const TZVBooleanRect& aValue, bool aIgnoreLeft, bool aIgnoreTop, bool aIgnoreRight,
                               bool aIgnoreBottom) const {
  return (aIgnoreLeft || FLeft == aValue.FLeft) && (aIgnoreTop || FTop == aValue.FTop) &&
         (aIgnoreRight || FRight == aValue.FRight) && (aIgnoreBottom || FBottom == aValue.FBottom);
}

// ---- TZVBorder ----

TZVBorder::TZVBorder()
    : FVisibleBorders(std::make_unique<TZVBooleanRect>(true)), FBorderOffsets(std::make_unique<TZVRect>()) {
  // The rectangles can be edited directly through their accessors, and their setters call only
  // their own Changed. Naming the border as change owner ties them to it.
  FVisibleBorders->SetChangeOwner(this);
  FBorderOffsets->SetChangeOwner(this);
}

TZVBorder::~TZVBorder() = default;

// The last arguments for Width, InternalWidth and Color are the values Reset assigns, so the two
// places should be changed together. The nested rectangles are published as objects, reached in
// place, and need no setter of their own.
const TClassInfo& TZVBorder::Info() {
  static TClassInfo info(QStringLiteral("TZVBorder"));
  static const bool built = [] {
    TClassBuilder<TZVBorder>(info)
        .Integer(
            QStringLiteral("Width"), [](const TZVBorder& o) { return o.Width(); },
            [](TZVBorder& o, std::int64_t v) { o.SetWidth(static_cast<std::int32_t>(v)); }, 1)
        .Integer(
            QStringLiteral("InternalWidth"), [](const TZVBorder& o) { return o.InternalWidth(); },
            [](TZVBorder& o, std::int64_t v) { o.SetInternalWidth(static_cast<std::int32_t>(v)); }, 1)
        .Mapped(
            QStringLiteral("Color"), ColorIdents(), [](const TZVBorder& o) { return o.Color(); },
            [](TZVBorder& o, std::int64_t v) { o.SetColor(static_cast<TColor>(v)); }, clWindowText)
        .Enum(
            QStringLiteral("Style"), BorderStyleIdents(),
            [](const TZVBorder& o) { return static_cast<int>(o.Style()); },
            [](TZVBorder& o, std::int64_t v) { o.SetStyle(static_cast<TZVBorderStyle>(v)); }, 0)
        .Object(
            QStringLiteral("VisibleBorders"), [](const TZVBorder& o) { return &o.VisibleBorders(); },
            [](TZVBorder& o) { return &o.VisibleBorders(); })
        .Object(
            QStringLiteral("BorderOffsets"), [](const TZVBorder& o) { return &o.BorderOffsets(); },
            [](TZVBorder& o) { return &o.BorderOffsets(); });
    return true;
  }();
  (void)built;
  return info;
}

void TZVBorder::SetColor(TColor aValue) {
  FColor = aValue;
  Changed();
}
void TZVBorder::SetStyle(TZVBorderStyle aValue) {
  FStyle = aValue;
  Changed();
}
void TZVBorder::SetWidth(TZVStyleLength aValue) {
  FWidth = aValue;
  Changed();
}
void TZVBorder::SetInternalWidth(TZVStyleLength aValue) {
  FInternalWidth = aValue;
  Changed();
}

// The sides go back to visible, but with style zvbNone the total width is 0 until a style is
// chosen.
void TZVBorder::Reset() {
  FStyle = TZVBorderStyle::zvbNone;
  FColor = clWindowText;
  FWidth = 1;
  FInternalWidth = 1;
  FVisibleBorders->SetAll(true);
  FBorderOffsets->SetAll(0);
  Changed();
}

// The nested rectangles are copied by value into the ones this border already owns, so the two
// borders share nothing afterwards. Assigning a border to itself returns without calling Changed.
void TZVBorder::Assign(const TZVBorder& aSource) {
  if (&aSource == this) return;
  FWidth = aSource.FWidth;
  FStyle = aSource.FStyle;
  FColor = aSource.FColor;
  FInternalWidth = aSource.FInternalWidth;
  FVisibleBorders->Assign(*aSource.FVisibleBorders);
  FBorderOffsets->Assign(*aSource.FBorderOffsets);
  Changed();
}

// Adds up lines and gaps across one side. With width 2 and internal width 1, single gives 2,
// double 2*2+1 = 5, triple 3*2+2*1 = 8, and the two thick styles 3*2+1 = 7, their thick line
// counting as two widths. The result is in the style's units, and side visibility plays no part.
TZVStyleLength TZVBorder::GetTotalWidth() const {
  switch (FStyle) {
    case TZVBorderStyle::zvbNone: return 0;
    case TZVBorderStyle::zvbSingle: return FWidth;
    case TZVBorderStyle::zvbDouble: return 2 * FWidth + FInternalWidth;
    case TZVBorderStyle::zvbTriple: return 3 * FWidth + 2 * FInternalWidth;
    case TZVBorderStyle::zvbThickInside:
    case TZVBorderStyle::zvbThickOutside: return 3 * FWidth + FInternalWidth;
  }
  return 0;
}

// Compares stored values, not the look: two borders of style zvbNone still differ if their colors
// or widths do.
bool TZVBorder::IsEqual(const TZVBorder& aValue) const {
  return FStyle == aValue.FStyle && FColor == aValue.FColor && FWidth == aValue.FWidth &&
         FInternalWidth == aValue.FInternalWidth && FBorderOffsets->IsEqual(*aValue.FBorderOffsets) &&
         FVisibleBorders->IsEqual(*aValue.FVisibleBorders);
}

// A property in aIgnoreList counts as equal whatever its values. Sides are listed one by one, so
// ignoring zvpiBorder_BO_Left still compares the other three offsets. An empty list gives the same
// answer as IsEqual.
bool TZVBorder::IsEqual_Para(const TZVBorder& aValue, TZVParaInfoProperties aIgnoreList) const {
  const auto ignored = [&](P p) { return aIgnoreList.Contains(p); };
  return (ignored(P::zvpiBorder_Style) || FStyle == aValue.FStyle) &&
         (ignored(P::zvpiBorder_Color) || FColor == aValue.FColor) &&
         (ignored(P::zvpiBorder_Width) || FWidth == aValue.FWidth) &&
         (ignored(P::zvpiBorder_InternalWidth) || FInternalWidth == aValue.FInternalWidth) &&
         FBorderOffsets->IsEqualEx(*aValue.FBorderOffsets, ignored(P::zvpiBorder_BO_Left),
                                   ignored(P::zvpiBorder_BO_Top), ignored(P::zvpiBorder_BO_Right),
                                   ignored(P::zvpiBorder_BO_Bottom)) &&
         FVisibleBorders->IsEqualEx(*aValue.FVisibleBorders, ignored(P::zvpiBorder_Vis_Left),
                                    ignored(P::zvpiBorder_Vis_Top), ignored(P::zvpiBorder_Vis_Right),
                                    ignored(P::zvpiBorder_Vis_Bottom));
}

// Here the set names what to copy, the reverse of the list in IsEqual_Para. Properties outside it
// keep their value, so a style can take over the color, say, without the widths. The nested
// rectangles are called even when none of their sides is in the set.
void TZVBorder::AssignValidProperties(const TZVBorder& aSource, TZVParaInfoProperties aValidProperties) {
  const auto valid = [&](P p) { return aValidProperties.Contains(p); };
  if (valid(P::zvpiBorder_Style)) FStyle = aSource.FStyle;
  if (valid(P::zvpiBorder_Color)) FColor = aSource.FColor;
  if (valid(P::zvpiBorder_Width)) FWidth = aSource.FWidth;
  if (valid(P::zvpiBorder_InternalWidth)) FInternalWidth = aSource.FInternalWidth;
  FBorderOffsets->AssignValidProperties(*aSource.FBorderOffsets, valid(P::zvpiBorder_BO_Left),
                                        valid(P::zvpiBorder_BO_Top), valid(P::zvpiBorder_BO_Right),
                                        valid(P::zvpiBorder_BO_Bottom));
  FVisibleBorders->AssignValidProperties(*aSource.FVisibleBorders, valid(P::zvpiBorder_Vis_Left),
                                         valid(P::zvpiBorder_Vis_Top), valid(P::zvpiBorder_Vis_Right),
                                         valid(P::zvpiBorder_Vis_Bottom));
  Changed();
}

// Lengths only: style, color and visible sides have no unit. The offsets convert themselves with
// the same pair of units, so all lengths of the border stay in one unit.
void TZVBorder::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) {
  FBorderOffsets->ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  FWidth = aZVStyle.GetAsDifferentUnitsEx(FWidth, aOldUnits, aNewUnits);
  FInternalWidth = aZVStyle.GetAsDifferentUnitsEx(FInternalWidth, aOldUnits, aNewUnits);
  Changed();
}

// Scores how alike two borders look; higher is closer. Line properties count once for each side
// that both borders show, and each side then adds its own score. The divisor shrinks the weights
// of the lengths before the integer division, so a large one can bring a weight to 0: 100 / 200 is
// 0.
int TZVBorder::SimilarityValue(const TZVBorder& aValue, int aUnitDivisor) const {
  const int divisor = std::max(1, aUnitDivisor);
  bool mine[4], theirs[4];
  FVisibleBorders->GetValues(mine[0], mine[1], mine[2], mine[3]);
  aValue.FVisibleBorders->GetValues(theirs[0], theirs[1], theirs[2], theirs[3]);
  // Both offset arrays must list the sides in the order GetValues fills the flags, as one index
  // runs through all of them.
  const TZVStyleLength myOffsets[4] = {FBorderOffsets->Left(), FBorderOffsets->Top(), FBorderOffsets->Right(),
                                       FBorderOffsets->Bottom()};
  const TZVStyleLength theirOffsets[4] = {aValue.FBorderOffsets->Left(), aValue.FBorderOffsets->Top(),
                                          aValue.FBorderOffsets->Right(), aValue.FBorderOffsets->Bottom()};
  int both = 0;
  for (int side = 0; side < 4; ++side)
    if (SideShown(mine[side]) && aValue.SideShown(theirs[side])) ++both;
  int score = 0;
  // Without a shared side the line properties do not matter, since there is no line to compare.
  // With four shared sides an equal style adds 4 * 1000 = 4000.
  if (both > 0)
    score = (ColorSimilarityWeight(FColor, aValue.FColor, 3333, 3000) +
             ValueSimilarityWeight(FWidth, aValue.FWidth, 1000 / divisor) +
             ValueSimilarityWeight(FInternalWidth, aValue.FInternalWidth, 1000 / divisor) +
             (FStyle == aValue.FStyle ? 1000 : 0)) *
            both;
  // A side hidden in both borders adds 20000 and one shown in only one of them takes off 20000, so
  // visibility outweighs the offsets. Two borders with no side shown score 80000; all four sides
  // against none gives -80000.
  for (int side = 0; side < 4; ++side) {
    const bool a = SideShown(mine[side]);
    const bool b = aValue.SideShown(theirs[side]);
    if (!a && !b) score += 20000;
    else if (a != b) score -= 20000;
    else score += ValueSimilarityWeight(myOffsets[side], theirOffsets[side], 100 / divisor);
  }
  return score;
}

// ---- TZVBackgroundRect ----

TZVBackgroundRect::TZVBackgroundRect() : FBorderOffsets(std::make_unique<TZVRect>()) {
  // The border offsets can be changed through their accessor, so the background is named as their
  // change owner, as in TZVBorder.
  FBorderOffsets->SetChangeOwner(this);
}

TZVBackgroundRect::~TZVBackgroundRect() = default;

// The last arguments for Color and Opacity, clNone and 100000, are the values Reset assigns and
// should stay equal to them.
const TClassInfo& TZVBackgroundRect::Info() {
  static TClassInfo info(QStringLiteral("TZVBackgroundRect"));
  static const bool built = [] {
    TClassBuilder<TZVBackgroundRect>(info)
        .Mapped(
            QStringLiteral("Color"), ColorIdents(), [](const TZVBackgroundRect& o) { return o.Color(); },
            [](TZVBackgroundRect& o, std::int64_t v) { o.SetColor(static_cast<TColor>(v)); }, clNone)
        .Integer(
            QStringLiteral("Opacity"), [](const TZVBackgroundRect& o) { return o.Opacity(); },
            [](TZVBackgroundRect& o, std::int64_t v) { o.SetOpacity(static_cast<std::int32_t>(v)); }, 100000)
        .Object(
            QStringLiteral("BorderOffsets"), [](const TZVBackgroundRect& o) { return &o.BorderOffsets(); },
            [](TZVBackgroundRect& o) { return &o.BorderOffsets(); });
    return true;
  }();
  (void)built;
  return info;
}

void TZVBackgroundRect::SetColor(TColor aValue) {
  FColor = aValue;
  Changed();
}
void TZVBackgroundRect::SetOpacity(std::int32_t aValue) {
  FOpacity = aValue;
  Changed();
}

void TZVBackgroundRect::Reset() {
  FColor = clNone;
  FOpacity = 100000;
  FBorderOffsets->SetAll(0);
  Changed();
}

void TZVBackgroundRect::Assign(const TZVBackgroundRect& aSource) {
  if (&aSource == this) return;
  FColor = aSource.FColor;
  FOpacity = aSource.FOpacity;
  FBorderOffsets->Assign(*aSource.FBorderOffsets);
  Changed();
}

// Opacity runs up to 100000 for fully opaque, so 1 to 99999 lets the content behind show through.
// 0 is left out, as is a background without a color, whatever its opacity.
bool TZVBackgroundRect::IsSemitransparent() const { return FColor != clNone && FOpacity >= 1 && FOpacity <= 99999; }

bool TZVBackgroundRect::IsEqual(const TZVBackgroundRect& aValue) const {
  return FColor == aValue.FColor && FOpacity == aValue.FOpacity && FBorderOffsets->IsEqual(*aValue.FBorderOffsets);
}

// Works as TZVBorder::IsEqual_Para does, with the background's own properties: color, opacity and
// the four offsets are ignored one by one.
bool TZVBackgroundRect::IsEqual_Para(const TZVBackgroundRect& aValue, TZVParaInfoProperties aIgnoreList) const {
  const auto ignored = [&](P p) { return aIgnoreList.Contains(p); };
  return (ignored(P::zvpiBackground_Color) || FColor == aValue.FColor) &&
         (ignored(P::zvpiBackground_Opacity) || FOpacity == aValue.FOpacity) &&
         FBorderOffsets->IsEqualEx(*aValue.FBorderOffsets, ignored(P::zvpiBackground_BO_Left),
                                   ignored(P::zvpiBackground_BO_Top), ignored(P::zvpiBackground_BO_Right),
                                   ignored(P::zvpiBackground_BO_Bottom));
}

// Copies only what the set names. The offsets use the zvpiBackground_BO properties, separate from
// the border's, so both can be passed the same set without touching each other's offsets.
void TZVBackgroundRect::AssignValidProperties(const TZVBackgroundRect& aSource,
                                              TZVParaInfoProperties aValidProperties) {
  const auto valid = [&](P p) { return aValidProperties.Contains(p); };
  if (valid(P::zvpiBackground_Color)) FColor = aSource.FColor;
  if (valid(P::zvpiBackground_Opacity)) FOpacity = aSource.FOpacity;
  FBorderOffsets->AssignValidProperties(*aSource.FBorderOffsets, valid(P::zvpiBackground_BO_Left),
                                        valid(P::zvpiBackground_BO_Top), valid(P::zvpiBackground_BO_Right),
                                        valid(P::zvpiBackground_BO_Bottom));
  Changed();
}

// Changes aRect in place from the text's rectangle to the one to fill, so it must be called once
// per rectangle; a second call would add the offsets again.
void TZVBackgroundRect::PrepareDraw(TRect& aRect, const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  FBorderOffsets->InflateRect(aRect, aZVStyle, AllowNegativeOffsets(), aPixelsPerInch);
}

// The same for a device, with its two axes converted separately.
void TZVBackgroundRect::PrepareDrawSaD(TRect& aRect, const TZVStyle& aZVStyle, const TZVScreenAndDevice& aSaD) const {
  FBorderOffsets->InflateRectSaD(aRect, aZVStyle, AllowNegativeOffsets(), aSaD);
}

// The weight of opacity is not divided, as it has no length unit; the divisor goes only to the
// offsets, whose rectangle guards against 0 itself.
int TZVBackgroundRect::SimilarityValue(const TZVBackgroundRect& aValue, int aUnitDivisor) const {
  return ColorSimilarityWeight(FColor, aValue.FColor, 10000, 50000) +
         ValueSimilarityWeight(FOpacity, aValue.FOpacity, 1000) +
         FBorderOffsets->SimilarityValue(*aValue.FBorderOffsets, 100, aUnitDivisor);
}

// ---- TZVTabInfo ----

const TClassInfo& TZVTabInfo::Info() {
  static TClassInfo info(QStringLiteral("TZVTabInfo"));
  static const bool built = [] {
    TClassBuilder<TZVTabInfo>(info)
        .Enum(
            QStringLiteral("Align"), TabAlignIdents(), [](const TZVTabInfo& o) { return static_cast<int>(o.Align()); },
            [](TZVTabInfo& o, std::int64_t v) { o.SetAlign(static_cast<TZVTabAlign>(v)); }, 0)
        .Integer(
            QStringLiteral("Position"), [](const TZVTabInfo& o) { return o.Position(); },
            [](TZVTabInfo& o, std::int64_t v) { o.SetPosition(static_cast<std::int32_t>(v)); })
        .String(
            QStringLiteral("Leader"), [](const TZVTabInfo& o) { return o.Leader(); },
            [](TZVTabInfo& o, const QString& v) { o.SetLeader(v); }, QString());
    return true;
  }();
  (void)built;
  return info;
}

// A tab outside a collection has nobody to tell, and its changes pass silently.
void TZVTabInfo::Changed() {
  if (FCollection) FCollection->Changed();
}

// A new position can break the collection's order, which Find depends on, so the tabs are sorted
// at once. Sorting is put off while the collection is updating. After this call the tab may have
// another index, so indexes taken before it should not be reused.
void TZVTabInfo::SetPosition(TZVStyleLength aValue) {
  FPosition = aValue;
  if (FCollection && FCollection->FUpdating == 0) FCollection->SortTabs();
  Changed();
}

void TZVTabInfo::SetLeader(const QString& aValue) {
  FLeader = aValue;
  Changed();
}

void TZVTabInfo::SetAlign(TZVTabAlign aValue) {
  FAlign = aValue;
  Changed();
}

// SetPosition comes first and may move this tab within its collection. The object itself does not
// move, because the collection sorts pointers, so the remaining fields still go to the right tab.
// The collection a tab belongs to is not copied.
void TZVTabInfo::Assign(const TZVTabInfo& aSource) {
  if (&aSource == this) return;
  SetPosition(aSource.FPosition);
  FAlign = aSource.FAlign;
  FLeader = aSource.FLeader;
  Changed();
}

bool TZVTabInfo::IsEqual(const TZVTabInfo& aValue) const {
  return FPosition == aValue.FPosition && FAlign == aValue.FAlign && FLeader == aValue.FLeader;
}

QString TZVTabInfo::GetDisplayName() const {
  static const char16_t* const kNames[] = {u"left", u"right", u"center"};
  const int align = static_cast<int>(FAlign);
  // The names must follow the order of TZVTabAlign; a value outside them reads as left. A left tab
  // at 48 with a dot as leader gives "left at 48 (......)", the leader being repeated six times.
  QString name = QString::fromUtf16(align >= 0 && align < 3 ? kNames[align] : kNames[0]) + QStringLiteral(" at ") +
                 QString::number(FPosition);
  if (!FLeader.isEmpty()) name += QStringLiteral(" (") + FLeader.repeated(6) + u')';
  return name;
}

// Only the position depends on units, so only its weight is divided. An equal alignment adds 100
// and an equal leader 50, two empty leaders included.
int TZVTabInfo::SimilarityValue(const TZVTabInfo& aValue, int aUnitDivisor) const {
  return ValueSimilarityWeight(FPosition, aValue.FPosition, 200 / std::max(1, aUnitDivisor)) +
         (FAlign == aValue.FAlign ? 100 : 0) + (FLeader == aValue.FLeader ? 50 : 0);
}

// ---- TZVTabInfos ----

TZVTabInfos::TZVTabInfos() = default;
TZVTabInfos::~TZVTabInfos() = default;

// Publishes no properties here; the tabs themselves are described by TZVTabInfo.
const TClassInfo& TZVTabInfos::Info() {
  static TClassInfo info(QStringLiteral("TZVTabInfos"));
  return info;
}

TZVTabInfo& TZVTabInfos::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  return *FItems[static_cast<std::size_t>(aIndex)];
}

// The new tab goes to the end whatever its position, so the order may not hold until its position
// is set, which sorts it in. The returned reference survives sorting and further additions, since
// the vector holds pointers, and ends when the tab is deleted.
TZVTabInfo& TZVTabInfos::Add() {
  FItems.push_back(std::make_unique<TZVTabInfo>(this));
  Changed();
  return *FItems.back();
}

void TZVTabInfos::Delete(int aIndex) {
  // Called for its range check alone, before the index is used to erase.
  Items(aIndex);
  FItems.erase(FItems.begin() + aIndex);
  Changed();
}

void TZVTabInfos::Clear() {
  FItems.clear();
  Changed();
}

void TZVTabInfos::Assign(const TZVTabInfos& aSource) {
  // Needed here: clearing the items would otherwise empty the source before it is read.
  if (&aSource == this) return;
  ++FUpdating;
  FItems.clear();
  for (const auto& tab : aSource.FItems) {
    // The fields are written past the setters, so the tabs are not sorted again after each one;
    // the single SortTabs at the end orders them and reports the change.
    TZVTabInfo& copy = Add();
    copy.FPosition = tab->FPosition;
    copy.FAlign = tab->FAlign;
    copy.FLeader = tab->FLeader;
  }
  --FUpdating;
  SortTabs();
}

void TZVTabInfos::SortTabs() {
  ++FUpdating;
  // The stable sort keeps tabs with equal positions in the order they had.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return a->FPosition < b->FPosition; });
  --FUpdating;
  Changed();
}

// Compares tab by tab at the same index, which works as a comparison of sets because both lists
// are sorted by position.
bool TZVTabInfos::IsEqual(const TZVTabInfos& aValue) const {
  if (Count() != aValue.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i).IsEqual(aValue.Items(i))) return false;
  return true;
}

// Halves the range each time, so the tabs must be sorted. With positions 10, 30 and 50, a search
// for 50 looks at index 1, then 2. Only an exact match counts; an empty list gives -1, and among
// several tabs at one position any of them may be returned.
int TZVTabInfos::Find(TZVStyleLength aPosition) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const TZVStyleLength position = FItems[static_cast<std::size_t>(mid)]->FPosition;
    if (position < aPosition) lo = mid + 1;
    else if (position > aPosition) hi = mid - 1;
    else return mid;
  }
  return -1;
}

void TZVTabInfos::Intersect(const TZVTabInfos& aValue) {
  // Runs from the end so that a deletion does not shift the tabs still to be visited. A tab stays
  // only if the other list has one at the same position with the same alignment and leader.
  for (int i = Count() - 1; i >= 0; --i) {
    const TZVTabInfo& tab = Items(i);
    const int j = aValue.Find(tab.Position());
    if (j < 0 || aValue.Items(j).Align() != tab.Align() || aValue.Items(j).Leader() != tab.Leader()) Delete(i);
  }
}

void TZVTabInfos::AddFrom(const TZVTabInfos& aSource) {
  for (const auto& tab : aSource.FItems) {
    // A tab at a position already present takes over the source's alignment and leader; others are
    // added. Tabs at 10 and 50 with a source of 30 and 50 become 10, 30 and 50. Assigning the
    // position sorts the new tab in, so the next Find again sees an ordered list.
    const int j = Find(tab->Position());
    if (j >= 0) Items(j).Assign(*tab);
    else Add().Assign(*tab);
  }
}

void TZVTabInfos::DeleteList(const std::vector<TZVStyleLength>& aPositions) {
  for (TZVStyleLength position : aPositions) {
    // Each position is looked up afresh, since a deletion moves the later indexes. Positions
    // without a tab are passed over, and one entry removes at most one tab.
    const int j = Find(position);
    if (j >= 0) Delete(j);
  }
}

void TZVTabInfos::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) {
  ++FUpdating;
  // Positions are written past SetPosition so that no sort runs while only part of the list is
  // converted and old and new units are mixed.
  for (auto& tab : FItems) tab->FPosition = aZVStyle.GetAsDifferentUnitsEx(tab->FPosition, aOldUnits, aNewUnits);
  --FUpdating;
  SortTabs();
}

int TZVTabInfos::SimilarityValue(const TZVTabInfos& aValue, int aUnitDivisor) const {
  const int common = std::min(Count(), aValue.Count());
  // Amounts to -400 for each tab that one list has more than the other: with 3 and 5 tabs, 2400 -
  // 1200 - 2000 = -800. The shared number of tabs is then compared in pairs from the left, by
  // index and not by position.
  int score = 800 * common - 400 * Count() - 400 * aValue.Count();
  for (int i = 0; i < common; ++i) score += Items(i).SimilarityValue(aValue.Items(i), aUnitDivisor);
  return score;
}

}  // namespace vlx::model
