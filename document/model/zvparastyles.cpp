/*
 * Holds paragraph style records and the indexed collection that owns them: their default values,
 * streaming, copying, comparison, hashing and unit conversion. A base class carries the formatting
 * itself, with border, background and tabs as owned sub-objects, while a derived class adds
 * references to other styles by index and a set of properties marked as modified. Property sets
 * thread through most operations, naming which members to copy, ignore or report. The collection
 * uses those comparisons to find an existing style that matches a wanted one, and appends a copy
 * when none does. Nearly every mutation ends in Changed(), so code that writes fields directly
 * must call it afterwards.
 */
#include "document/model/zvparastyles.h"

#include <functional>

#include "document/model/zvmodel.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/classbuilder.h"

namespace vlx::model {

using namespace vlx::componentstream;
using P = TZVParaInfoProperty;

namespace {

// Folds one value into the running hash. The shifts of the current hash make the result depend on
// order, so the same values mixed in a different sequence generally give a different hash.
void MixPara(std::size_t& aHash, std::int64_t aValue) {
  aHash ^= std::hash<std::int64_t>()(aValue) + 0x9e3779b97f4a7c15ull + (aHash << 6) + (aHash >> 2);
}

// The order matters: SimilarityValue pairs this array by index with its own weight table. An
// option left out here would be skipped by the selective copy, comparison and modification checks
// that loop over it.
constexpr TZVParaOption kParaOptions[] = {TZVParaOption::zvpaoNoWrap,
                                          TZVParaOption::zvpaoReadOnly,
                                          TZVParaOption::zvpaoStyleProtect,
                                          TZVParaOption::zvpaoDoNotWantReturns,
                                          TZVParaOption::zvpaoKeepLinesTogether,
                                          TZVParaOption::zvpaoKeepWithNext,
                                          TZVParaOption::zvpaoWidowOrphanControl};

// Used as a quick test of whether a property set touches the background at all, before the set is
// passed on to the background object.
const TZVParaInfoProperties kBackgroundMembers{P::zvpiBackground_Color,    P::zvpiBackground_Opacity,
                                               P::zvpiBackground_BO_Left,  P::zvpiBackground_BO_Top,
                                               P::zvpiBackground_BO_Right, P::zvpiBackground_BO_Bottom};
// The same gate for the border: color, style, widths, offsets and the four side visibility flags.
const TZVParaInfoProperties kBorderMembers{
    P::zvpiBorder_Color,    P::zvpiBorder_Style,   P::zvpiBorder_Width,     P::zvpiBorder_InternalWidth,
    P::zvpiBorder_BO_Left,  P::zvpiBorder_BO_Top,  P::zvpiBorder_BO_Right,  P::zvpiBorder_BO_Bottom,
    P::zvpiBorder_Vis_Left, P::zvpiBorder_Vis_Top, P::zvpiBorder_Vis_Right, P::zvpiBorder_Vis_Bottom};
// FindSuchStyle treats these as irrelevant: ignoring only custom members still counts as a full
// comparison, since the comparisons here never test them.
const TZVParaInfoProperties kCustomParaMembers{P::zvpiCustom, P::zvpiCustom2, P::zvpiCustom3, P::zvpiCustom4,
                                               P::zvpiCustom5};

// Non-default line spacing: a percentage other than 100, or a positive length.
bool HasLineSpacing(const TCustomZVParaInfo& s) {
  // 100 percent and a length of 0 both give false, while 150 percent or a length of 12 gives true.
  // This lets styles with different spacing types be compared by whether they space lines at all.
  return s.LineSpacingType() == TZVLineSpacingType::zvlsPercent ? s.LineSpacing() != 100 : s.LineSpacing() > 0;
}

}  // namespace

// ---- TCustomZVParaInfo ----

TCustomZVParaInfo::TCustomZVParaInfo(TCustomZVInfos* aCollection)
    : TCustomFontOrParaZVInfo(aCollection),
      FBorder(std::make_unique<TZVBorder>()),
      FBackground(std::make_unique<TZVBackgroundRect>()),
      FTabs(std::make_unique<TZVTabInfos>()) {
  // Gives a new style a default name before any caller sets one.
  InitStyleName(QStringLiteral("Paragraph Style"));
  // The three sub-objects are owned here through unique_ptr and each gets a pointer back to this
  // style as its change owner. They must not outlive the style, and the links are set once because
  // Assign copies into the existing objects and never replaces them.
  FBorder->SetChangeOwner(this);
  FBackground->SetChangeOwner(this);
  FTabs->SetChangeOwner(this);
}

TCustomZVParaInfo::~TCustomZVParaInfo() = default;

// Describes the published properties for streaming, each with a getter, a setter and a default.
// The numeric defaults must agree with ResetMainProperties, for example 100 for LineSpacing and 0
// for the indents. Values arrive as 64-bit integers and the setters narrow them.
const TClassInfo& TCustomZVParaInfo::Info() {
  using T = TCustomZVParaInfo;
  static TClassInfo info(QStringLiteral("TCustomZVParaInfo"), &TCustomFontOrParaZVInfo::Info());
  // The initializer of this second static runs once, after info exists, so repeated calls return
  // the same fully built description and do not register the properties again.
  static const bool built = [] {
    TClassBuilder<T>(info)
        .Integer(
            QStringLiteral("FirstIndent"), [](const T& o) { return o.FirstIndent(); },
            [](T& o, std::int64_t v) { o.SetFirstIndent(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("LeftIndent"), [](const T& o) { return o.LeftIndent(); },
            [](T& o, std::int64_t v) { o.SetLeftIndent(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("RightIndent"), [](const T& o) { return o.RightIndent(); },
            [](T& o, std::int64_t v) { o.SetRightIndent(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("SpaceBefore"), [](const T& o) { return o.SpaceBefore(); },
            [](T& o, std::int64_t v) { o.SetSpaceBefore(static_cast<std::int32_t>(v)); }, 0)
        .Integer(
            QStringLiteral("SpaceAfter"), [](const T& o) { return o.SpaceAfter(); },
            [](T& o, std::int64_t v) { o.SetSpaceAfter(static_cast<std::int32_t>(v)); }, 0)
        .Enum(
            QStringLiteral("Alignment"), AlignmentIdents(), [](const T& o) { return static_cast<int>(o.Alignment()); },
            [](T& o, std::int64_t v) { o.SetAlignment(static_cast<TZVAlignment>(v)); }, 0)
        .Enum(
            QStringLiteral("LastLineAlignment"), LastLineAlignmentIdents(),
            [](const T& o) { return static_cast<int>(o.LastLineAlignment()); },
            [](T& o, std::int64_t v) { o.SetLastLineAlignment(static_cast<TZVLastLineAlignment>(v)); }, 0)
        .Object(
            QStringLiteral("Border"), [](const T& o) { return &o.Border(); }, [](T& o) { return &o.Border(); })
        .Object(
            QStringLiteral("Background"), [](const T& o) { return &o.Background(); },
            [](T& o) { return &o.Background(); })
        .Integer(
            QStringLiteral("LineSpacing"), [](const T& o) { return o.LineSpacing(); },
            [](T& o, std::int64_t v) { o.SetLineSpacing(static_cast<std::int32_t>(v)); }, 100)
        .Enum(
            QStringLiteral("LineSpacingType"), LineSpacingTypeIdents(),
            [](const T& o) { return static_cast<int>(o.LineSpacingType()); },
            [](T& o, std::int64_t v) { o.SetLineSpacingType(static_cast<TZVLineSpacingType>(v)); }, 0)
        .Set(
            QStringLiteral("Options"), ParaOptionIdents(), [](const T& o) { return o.Options().Bits(); },
            [](T& o, std::int64_t v) { o.SetOptions(TZVParaOptions::FromBits(static_cast<std::uint64_t>(v))); }, 0)
        .Enum(
            QStringLiteral("BiDiMode"), BiDiModeIdents(), [](const T& o) { return static_cast<int>(o.BiDiMode()); },
            [](T& o, std::int64_t v) { o.SetBiDiMode(static_cast<TZVBiDiMode>(v)); }, 0)
        .Integer(
            QStringLiteral("OutlineLevel"), [](const T& o) { return o.OutlineLevel(); },
            [](T& o, std::int64_t v) { o.SetOutlineLevel(static_cast<std::int32_t>(v)); }, 0)
        .Collection(
            QStringLiteral("Tabs"), [](const T& o) { return &o.Tabs(); }, [](T& o) { return &o.Tabs(); })
        .Stored([](const T& o) { return o.Tabs().Count() > 0; });
    return true;
  }();
  (void)built;
  return info;
}

// Indents are stored as given, negatives included, so a first line can hang to the left of the
// paragraph body. The space setters differ in this.
void TCustomZVParaInfo::SetFirstIndent(TZVStyleLength aValue) {
  FFirstIndent = aValue;
  Changed();
}
void TCustomZVParaInfo::SetLeftIndent(TZVStyleLength aValue) {
  FLeftIndent = aValue;
  Changed();
}
void TCustomZVParaInfo::SetRightIndent(TZVStyleLength aValue) {
  FRightIndent = aValue;
  Changed();
}
// Negative space is clamped to zero: -5 is stored as 0. Assign and unit conversion go through this
// setter to keep the rule.
void TCustomZVParaInfo::SetSpaceBefore(TZVStyleLength aValue) {
  FSpaceBefore = aValue < 0 ? 0 : aValue;
  Changed();
}
// Clamps like SetSpaceBefore.
void TCustomZVParaInfo::SetSpaceAfter(TZVStyleLength aValue) {
  FSpaceAfter = aValue < 0 ? 0 : aValue;
  Changed();
}
// The number has no meaning of its own: it is a percentage or a length depending on the line
// spacing type, and it is not range checked here.
void TCustomZVParaInfo::SetLineSpacing(std::int32_t aValue) {
  FLineSpacing = aValue;
  Changed();
}
// Changes only how the stored number is read and does not convert it. Switching from percent with
// 100 stored leaves a length of 100, so callers normally set both values.
void TCustomZVParaInfo::SetLineSpacingType(TZVLineSpacingType aValue) {
  FLineSpacingType = aValue;
  Changed();
}
void TCustomZVParaInfo::SetAlignment(TZVAlignment aValue) {
  FAlignment = aValue;
  Changed();
}
void TCustomZVParaInfo::SetLastLineAlignment(TZVLastLineAlignment aValue) {
  FLastLineAlignment = aValue;
  Changed();
}
void TCustomZVParaInfo::SetOptions(TZVParaOptions aValue) {
  FOptions = aValue;
  Changed();
}
void TCustomZVParaInfo::SetBiDiMode(TZVBiDiMode aValue) {
  FBiDiMode = aValue;
  Changed();
}
void TCustomZVParaInfo::SetOutlineLevel(std::int32_t aValue) {
  FOutlineLevel = aValue;
  Changed();
}

// Copies the formatting from another paragraph style into the existing sub-objects, so pointers to
// this style's border, background and tabs stay valid.
void TCustomZVParaInfo::Assign(const TCustomZVInfo& aSource) {
  const auto* source = dynamic_cast<const TCustomZVParaInfo*>(&aSource);
  // A source of another type ends here. The lines below dereference source, so they depend on
  // AssignError not returning.
  if (!source) AssignError(aSource);
  // Self-assignment stops before the sub-objects would be assigned from themselves.
  if (source == this) return;
  FFirstIndent = source->FFirstIndent;
  FLeftIndent = source->FLeftIndent;
  FRightIndent = source->FRightIndent;
  FAlignment = source->FAlignment;
  FLastLineAlignment = source->FLastLineAlignment;
  SetSpaceBefore(source->FSpaceBefore);
  SetSpaceAfter(source->FSpaceAfter);
  FLineSpacing = source->FLineSpacing;
  FLineSpacingType = source->FLineSpacingType;
  FBackground->Assign(*source->FBackground);
  FBorder->Assign(*source->FBorder);
  FTabs->Assign(*source->FTabs);
  FOptions = source->FOptions;
  FBiDiMode = source->FBiDiMode;
  FOutlineLevel = source->FOutlineLevel;
  // The base class copies its own share of the state last, after the paragraph fields are in
  // place.
  TCustomFontOrParaZVInfo::Assign(aSource);
}

// Resets the base class state first, then the two groups of paragraph properties, which can also
// be reset separately.
void TCustomZVParaInfo::Reset() {
  TCustomFontOrParaZVInfo::Reset();
  ResetMainProperties();
  ResetBorderAndBackProperties();
}

// Writes the fields directly and notifies once at the end. CalculateModifiedProperties2 tests
// against these same values, so a default changed here must be changed there and in Info() too.
void TCustomZVParaInfo::ResetMainProperties() {
  FFirstIndent = FLeftIndent = FRightIndent = FSpaceBefore = FSpaceAfter = 0;
  FAlignment = TZVAlignment::zvaLeft;
  FLastLineAlignment = TZVLastLineAlignment::zvllaDefault;
  FLineSpacing = 100;
  FLineSpacingType = TZVLineSpacingType::zvlsPercent;
  FTabs->Clear();
  FOptions = {};
  FBiDiMode = TZVBiDiMode::zvbdUnspecified;
  FOutlineLevel = 0;
  Changed();
}

void TCustomZVParaInfo::ResetBorderAndBackProperties() {
  FBackground->Reset();
  FBorder->Reset();
}

// Copies just the members named in aProps and leaves the others alone, with a single notification
// at the end.
void TCustomZVParaInfo::AssignSelectedProperties(const TCustomZVParaInfo& s, TZVParaInfoProperties aProps) {
  const auto has = [&](P p) { return aProps.Contains(p); };
  if (has(P::zvpiFirstIndent)) FFirstIndent = s.FFirstIndent;
  if (has(P::zvpiLeftIndent)) FLeftIndent = s.FLeftIndent;
  if (has(P::zvpiRightIndent)) FRightIndent = s.FRightIndent;
  if (has(P::zvpiSpaceBefore)) FSpaceBefore = s.FSpaceBefore;
  if (has(P::zvpiSpaceAfter)) FSpaceAfter = s.FSpaceAfter;
  if (has(P::zvpiAlignment)) FAlignment = s.FAlignment;
  if (has(P::zvpiLastLineAlignment)) FLastLineAlignment = s.FLastLineAlignment;
  // Spacing value and type travel together even if only one is requested. Copying 150 from a
  // percent style without its type could turn it into a length of 150 in the target.
  if (has(P::zvpiLineSpacing) || has(P::zvpiLineSpacingType)) {
    FLineSpacing = s.FLineSpacing;
    FLineSpacingType = s.FLineSpacingType;
  }
  // The whole set is handed down and the sub-object picks out its own members. The mask test
  // avoids the call when none of them is present.
  if (aProps.HasAny(kBackgroundMembers)) FBackground->AssignValidProperties(*s.FBackground, aProps);
  if (aProps.HasAny(kBorderMembers)) FBorder->AssignValidProperties(*s.FBorder, aProps);
  // Each selected option takes the source's state, so an option that is off in the source is
  // switched off here as well. Unselected options keep their state.
  for (TZVParaOption option : kParaOptions)
    if (has(ParaOptionProperty(option))) FOptions.Set(option, s.FOptions.Contains(option));
  if (has(P::zvpiTabs)) FTabs->Assign(*s.FTabs);
  if (has(P::zvpiBiDiMode)) FBiDiMode = s.FBiDiMode;
  if (has(P::zvpiOutlineLevel)) FOutlineLevel = s.FOutlineLevel;
  Changed();
}

// Compares the complete formatting. The two flags are unnamed because this level holds no style
// references to ignore; TParaInfo gives the first one its effect. A value of another type is never
// equal.
bool TCustomZVParaInfo::IsSimpleEqual(const TCustomZVInfo& aValue, bool, bool) const {
  const auto* v = dynamic_cast<const TCustomZVParaInfo*>(&aValue);
  if (!v) return false;
  return FAlignment == v->FAlignment && FLastLineAlignment == v->FLastLineAlignment &&
         FFirstIndent == v->FFirstIndent && FLeftIndent == v->FLeftIndent && FRightIndent == v->FRightIndent &&
         FSpaceBefore == v->FSpaceBefore && FSpaceAfter == v->FSpaceAfter && FLineSpacing == v->FLineSpacing &&
         FLineSpacingType == v->FLineSpacingType && FOptions == v->FOptions && FBiDiMode == v->FBiDiMode &&
         FOutlineLevel == v->FOutlineLevel && FBackground->IsEqual(*v->FBackground) && FTabs->IsEqual(*v->FTabs) &&
         FBorder->IsEqual(*v->FBorder) && (!ProcessSwitches().CompareStyleNames || StyleName() == v->StyleName());
}

// The index mapping is unused at this level, since there are no references to translate.
bool TCustomZVParaInfo::IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList&) const {
  return IsSimpleEqual(aValue, true, false);
}

// Equality with exceptions: a difference counts only if its member is absent from aIgnoreList.
// With an empty list every member tested here must match; with the alignment member in it, a
// left-aligned and a centered style can still be equal.
bool TCustomZVParaInfo::IsEqual(const TCustomZVParaInfo& v, TZVParaInfoProperties aIgnoreList) const {
  const auto differs = [&](P member, bool aDifferent) { return aDifferent && !aIgnoreList.Contains(member); };
  if (differs(P::zvpiFirstIndent, FFirstIndent != v.FFirstIndent) ||
      differs(P::zvpiLeftIndent, FLeftIndent != v.FLeftIndent) ||
      differs(P::zvpiRightIndent, FRightIndent != v.FRightIndent) ||
      differs(P::zvpiSpaceBefore, FSpaceBefore != v.FSpaceBefore) ||
      differs(P::zvpiSpaceAfter, FSpaceAfter != v.FSpaceAfter) ||
      differs(P::zvpiAlignment, FAlignment != v.FAlignment) ||
      differs(P::zvpiLastLineAlignment, FLastLineAlignment != v.FLastLineAlignment) ||
      differs(P::zvpiLineSpacing, FLineSpacing != v.FLineSpacing) ||
      differs(P::zvpiLineSpacingType, FLineSpacingType != v.FLineSpacingType))
    return false;
  // Options are tested one at a time rather than as a whole set, so that each can be ignored
  // independently.
  for (TZVParaOption option : kParaOptions)
    if (differs(ParaOptionProperty(option), FOptions.Contains(option) != v.FOptions.Contains(option))) return false;
  if (differs(P::zvpiTabs, !FTabs->IsEqual(*v.FTabs)) || differs(P::zvpiBiDiMode, FBiDiMode != v.FBiDiMode) ||
      differs(P::zvpiOutlineLevel, FOutlineLevel != v.FOutlineLevel))
    return false;
  // Border and background receive the ignore list as well, because their individual colors, widths
  // and sides are separate members of it.
  if (!FBackground->IsEqual_Para(*v.FBackground, aIgnoreList) || !FBorder->IsEqual_Para(*v.FBorder, aIgnoreList))
    return false;
  return !ProcessSwitches().CompareStyleNames || StyleName() == v.StyleName();
}

// Scores how close two styles are, higher being closer, by adding weights for matching or near
// values. A value of another type scores 0. The result is a relative measure and can be lowered by
// the line spacing penalty.
int TCustomZVParaInfo::SimilarityValue(const TCustomZVInfo& aValue) const {
  const auto* v = dynamic_cast<const TCustomZVParaInfo*>(&aValue);
  if (!v) return 0;
  // The lower bound of 1 prevents a division by zero. Length weights shrink as units get finer: a
  // divisor of 20 gives 1000 / 20 = 50 per unit instead of 1000, so the same physical difference
  // weighs about the same.
  const int divisor = std::max(1, UnitDivisor());
  const int lengthWeight = 1000 / divisor;
  int score = ValueSimilarityWeight(FFirstIndent, v->FFirstIndent, lengthWeight) +
              ValueSimilarityWeight(FLeftIndent, v->FLeftIndent, lengthWeight) +
              ValueSimilarityWeight(FRightIndent, v->FRightIndent, lengthWeight) +
              ValueSimilarityWeight(FSpaceBefore, v->FSpaceBefore, lengthWeight) +
              ValueSimilarityWeight(FSpaceAfter, v->FSpaceAfter, lengthWeight);
  score += FBackground->SimilarityValue(*v->FBackground, divisor) + FTabs->SimilarityValue(*v->FTabs, divisor) +
           FBorder->SimilarityValue(*v->FBorder, divisor);
  // The last-line alignment only adds to a match of the main alignment: both equal give 66666, the
  // main one alone 50000. If the main alignment differs, an equal last line earns nothing.
  if (FAlignment == v->FAlignment) score += FLastLineAlignment == v->FLastLineAlignment ? 66666 : 50000;
  if (FBiDiMode == v->FBiDiMode) score += 10000;
  if (FOutlineLevel == v->FOutlineLevel) score += 50000;
  // One weight per entry of kParaOptions, in the same order, so zvpaoReadOnly is worth 100000 and
  // zvpaoNoWrap 1000. Extending the options means extending this table and the loop bound
  // together.
  static constexpr int kOptionWeights[] = {1000, 100000, 1000, 10000, 500, 500, 500};
  for (int i = 0; i < 7; ++i)
    if (FOptions.Contains(kParaOptions[i]) == v->FOptions.Contains(kParaOptions[i])) score += kOptionWeights[i];
  // Numbers are compared only under the same type. With different types, 100 percent against a
  // length of 0 costs nothing because neither adds spacing, whereas 150 percent against 0 loses
  // 20000. Two different types that both add spacing neither gain nor lose.
  if (FLineSpacingType == v->FLineSpacingType)
    score += ValueSimilarityWeight(FLineSpacing, v->FLineSpacing,
                                   FLineSpacingType == TZVLineSpacingType::zvlsPercent ? 5000 : 5000 / divisor);
  else if (HasLineSpacing(*this) != HasLineSpacing(*v)) score -= 20000;
  return score;
}

// Returns the members of aPossible whose values differ between this style and s. Neither style is
// changed.
TZVParaInfoProperties TCustomZVParaInfo::CalculateModifiedProperties(const TCustomZVParaInfo& s,
                                                                     TZVParaInfoProperties aPossible) const {
  TZVParaInfoProperties result;
  const auto check = [&](P member, bool aDiffers) {
    if (aDiffers && aPossible.Contains(member)) result.Include(member);
  };
  check(P::zvpiFirstIndent, FFirstIndent != s.FFirstIndent);
  check(P::zvpiLeftIndent, FLeftIndent != s.FLeftIndent);
  check(P::zvpiRightIndent, FRightIndent != s.FRightIndent);
  check(P::zvpiSpaceBefore, FSpaceBefore != s.FSpaceBefore);
  check(P::zvpiSpaceAfter, FSpaceAfter != s.FSpaceAfter);
  check(P::zvpiAlignment, FAlignment != s.FAlignment);
  check(P::zvpiLastLineAlignment, FLastLineAlignment != s.FLastLineAlignment);
  // A difference in either value reports both members, even if aPossible names just one, in line
  // with AssignSelectedProperties, which copies the pair as a unit.
  if ((aPossible.Contains(P::zvpiLineSpacing) || aPossible.Contains(P::zvpiLineSpacingType)) &&
      (FLineSpacing != s.FLineSpacing || FLineSpacingType != s.FLineSpacingType))
    result += {P::zvpiLineSpacing, P::zvpiLineSpacingType};
  const TZVBackgroundRect& bg = *FBackground;
  const TZVBackgroundRect& sbg = *s.FBackground;
  check(P::zvpiBackground_Color, bg.Color() != sbg.Color());
  check(P::zvpiBackground_Opacity, bg.Opacity() != sbg.Opacity());
  check(P::zvpiBackground_BO_Left, bg.BorderOffsets().Left() != sbg.BorderOffsets().Left());
  check(P::zvpiBackground_BO_Top, bg.BorderOffsets().Top() != sbg.BorderOffsets().Top());
  check(P::zvpiBackground_BO_Right, bg.BorderOffsets().Right() != sbg.BorderOffsets().Right());
  check(P::zvpiBackground_BO_Bottom, bg.BorderOffsets().Bottom() != sbg.BorderOffsets().Bottom());
  const TZVBorder& br = *FBorder;
  const TZVBorder& sbr = *s.FBorder;
  check(P::zvpiBorder_Color, br.Color() != sbr.Color());
  check(P::zvpiBorder_Style, br.Style() != sbr.Style());
  check(P::zvpiBorder_Width, br.Width() != sbr.Width());
  check(P::zvpiBorder_InternalWidth, br.InternalWidth() != sbr.InternalWidth());
  check(P::zvpiBorder_BO_Left, br.BorderOffsets().Left() != sbr.BorderOffsets().Left());
  check(P::zvpiBorder_BO_Top, br.BorderOffsets().Top() != sbr.BorderOffsets().Top());
  check(P::zvpiBorder_BO_Right, br.BorderOffsets().Right() != sbr.BorderOffsets().Right());
  check(P::zvpiBorder_BO_Bottom, br.BorderOffsets().Bottom() != sbr.BorderOffsets().Bottom());
  check(P::zvpiBorder_Vis_Left, br.VisibleBorders().Left() != sbr.VisibleBorders().Left());
  check(P::zvpiBorder_Vis_Top, br.VisibleBorders().Top() != sbr.VisibleBorders().Top());
  check(P::zvpiBorder_Vis_Right, br.VisibleBorders().Right() != sbr.VisibleBorders().Right());
  check(P::zvpiBorder_Vis_Bottom, br.VisibleBorders().Bottom() != sbr.VisibleBorders().Bottom());
  for (TZVParaOption option : kParaOptions)
    check(ParaOptionProperty(option), FOptions.Contains(option) != s.FOptions.Contains(option));
  check(P::zvpiTabs, !FTabs->IsEqual(*s.FTabs));
  check(P::zvpiBiDiMode, FBiDiMode != s.FBiDiMode);
  check(P::zvpiOutlineLevel, FOutlineLevel != s.FOutlineLevel);
  return result;
}

// Like CalculateModifiedProperties, but measured against built-in defaults instead of another
// style. A style fresh from ResetMainProperties reports none of the indent, spacing, alignment,
// option or tab members.
TZVParaInfoProperties TCustomZVParaInfo::CalculateModifiedProperties2(TZVParaInfoProperties aPossible) const {
  TZVParaInfoProperties result;
  const auto check = [&](P member, bool aModified) {
    if (aModified && aPossible.Contains(member)) result.Include(member);
  };
  check(P::zvpiFirstIndent, FFirstIndent != 0);
  check(P::zvpiLeftIndent, FLeftIndent != 0);
  check(P::zvpiRightIndent, FRightIndent != 0);
  check(P::zvpiSpaceBefore, FSpaceBefore != 0);
  check(P::zvpiSpaceAfter, FSpaceAfter != 0);
  check(P::zvpiAlignment, FAlignment != TZVAlignment::zvaLeft);
  check(P::zvpiLastLineAlignment, FLastLineAlignment != TZVLastLineAlignment::zvllaDefault);
  // Either value departing from 100 percent marks both members, though here each is still filtered
  // by aPossible. A length of 100 counts as modified because the type differs.
  const bool spacing = FLineSpacing != 100 || FLineSpacingType != TZVLineSpacingType::zvlsPercent;
  check(P::zvpiLineSpacing, spacing);
  check(P::zvpiLineSpacingType, spacing);
  const TZVBackgroundRect& bg = *FBackground;
  check(P::zvpiBackground_Color, bg.Color() != clNone);
  // 100000 is the opacity regarded as unmodified.
  check(P::zvpiBackground_Opacity, bg.Opacity() != 100000);
  check(P::zvpiBackground_BO_Left, bg.BorderOffsets().Left() != 0);
  check(P::zvpiBackground_BO_Top, bg.BorderOffsets().Top() != 0);
  check(P::zvpiBackground_BO_Right, bg.BorderOffsets().Right() != 0);
  check(P::zvpiBackground_BO_Bottom, bg.BorderOffsets().Bottom() != 0);
  const TZVBorder& br = *FBorder;
  check(P::zvpiBorder_Style, br.Style() != TZVBorderStyle::zvbNone);
  check(P::zvpiBorder_Color, br.Color() != clWindowText);
  check(P::zvpiBorder_Width, br.Width() != 1);
  check(P::zvpiBorder_InternalWidth, br.InternalWidth() != 1);
  check(P::zvpiBorder_BO_Left, br.BorderOffsets().Left() != 0);
  check(P::zvpiBorder_BO_Top, br.BorderOffsets().Top() != 0);
  check(P::zvpiBorder_BO_Right, br.BorderOffsets().Right() != 0);
  check(P::zvpiBorder_BO_Bottom, br.BorderOffsets().Bottom() != 0);
  // The visibility tests are inverted because a visible side is the default: hiding a side is what
  // counts as a modification.
  check(P::zvpiBorder_Vis_Left, !br.VisibleBorders().Left());
  check(P::zvpiBorder_Vis_Top, !br.VisibleBorders().Top());
  check(P::zvpiBorder_Vis_Right, !br.VisibleBorders().Right());
  check(P::zvpiBorder_Vis_Bottom, !br.VisibleBorders().Bottom());
  for (TZVParaOption option : kParaOptions) check(ParaOptionProperty(option), FOptions.Contains(option));
  check(P::zvpiTabs, FTabs->Count() > 0);
  check(P::zvpiBiDiMode, FBiDiMode != TZVBiDiMode::zvbdUnspecified);
  check(P::zvpiOutlineLevel, FOutlineLevel != 0);
  return result;
}

// Rescales every stored length from the old units to the new ones. It must run once per unit
// change, as a second run with the same arguments would scale the values again.
void TCustomZVParaInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                                TZVStyleUnits aNewUnits) {
  const auto convert = [&](TZVStyleLength v) { return aZVStyle.GetAsDifferentUnitsEx(v, aOldUnits, aNewUnits); };
  FLeftIndent = convert(FLeftIndent);
  FFirstIndent = convert(FFirstIndent);
  FRightIndent = convert(FRightIndent);
  SetSpaceBefore(convert(FSpaceBefore));
  SetSpaceAfter(convert(FSpaceAfter));
  // A percentage does not depend on units: 150 percent stays 150, while a spacing given as a
  // length is converted.
  if (FLineSpacingType != TZVLineSpacingType::zvlsPercent) FLineSpacing = convert(FLineSpacing);
  FTabs->ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  FBorder->ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  // Of the background, only the offsets are lengths; color and opacity are left alone.
  FBackground->BorderOffsets().ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  Changed();
}

// Full comparison with nothing ignored. The null test comes first, so a value of another type
// gives false without being dereferenced.
bool TCustomZVParaInfo::IsEqualInAll(const TCustomZVInfo& aValue) const {
  const auto* v = dynamic_cast<const TCustomZVParaInfo*>(&aValue);
  return v && IsEqual(*v, {});
}

// Hashes a cheap subset of the properties. Tabs contribute only their count, and border offsets
// and side visibility are left out, so two styles with one tab at different positions get the same
// hash. Equal hashes therefore need a real comparison. A property that can differ between styles
// held equal must not be added.
std::size_t TCustomZVParaInfo::FullPropertyHash() const {
  std::size_t h = 0;
  for (std::int64_t value :
       {std::int64_t(FFirstIndent), std::int64_t(FLeftIndent), std::int64_t(FRightIndent), std::int64_t(FSpaceBefore),
        std::int64_t(FSpaceAfter), std::int64_t(FLineSpacing), std::int64_t(FLineSpacingType), std::int64_t(FAlignment),
        std::int64_t(FLastLineAlignment), std::int64_t(FOptions.Bits()), std::int64_t(FBiDiMode),
        std::int64_t(FOutlineLevel), std::int64_t(FBorder->Style()), std::int64_t(FBorder->Color()),
        std::int64_t(FBorder->Width()), std::int64_t(FBackground->Color()), std::int64_t(FBackground->Opacity()),
        std::int64_t(FTabs->Count())})
    MixPara(h, value);
  return h;
}

// ---- TParaInfo ----

const TClassInfo& TParaInfo::Info() {
  static TClassInfo info(QStringLiteral("TParaInfo"), &TCustomZVParaInfo::Info());
  static const bool built = [] {
    TClassBuilder<TParaInfo>(info)
        .Integer(
            QStringLiteral("NextParaNo"), [](const TParaInfo& o) { return o.NextParaNo(); },
            [](TParaInfo& o, std::int64_t v) { o.SetNextParaNo(static_cast<std::int32_t>(v)); }, -1)
        .Integer(
            QStringLiteral("DefStyleNo"), [](const TParaInfo& o) { return o.DefStyleNo(); },
            [](TParaInfo& o, std::int64_t v) { o.SetDefStyleNo(static_cast<std::int32_t>(v)); }, -1);
    return true;
  }();
  (void)built;
  return info;
}

// Streams the modified property set by hand, as identifiers converted to and from bits. The last
// argument decides whether it is written: it is omitted when the set is empty or style templates
// are being ignored.
void TParaInfo::DefineProperties(TFiler& aFiler) {
  TCustomZVParaInfo::DefineProperties(aFiler);
  aFiler.DefineProperty(
      QStringLiteral("ModifiedProps"),
      [this](TReader& r) {
        SetModifiedProperties(TZVParaInfoProperties::FromBits(
            ReadPropertySet(r, ParaInfoPropertyIdents(), QStringLiteral("ModifiedProps (text)"))));
      },
      [this](TWriter& w) { WritePropertySet(w, FModifiedProperties.Bits(), ParaInfoPropertyIdents()); },
      !FModifiedProperties.Empty() && !IgnoringStyleTemplates());
}

void TParaInfo::SetNextParaNo(std::int32_t aValue) {
  FNextParaNo = aValue;
  Changed();
}
void TParaInfo::SetDefStyleNo(std::int32_t aValue) {
  FDefStyleNo = aValue;
  Changed();
}
void TParaInfo::SetModifiedProperties(TZVParaInfoProperties aValue) {
  FModifiedProperties = aValue;
  Changed();
}

// The references and the modified set are copied only from another TParaInfo. A plain paragraph
// style supplies just the formatting, and these fields keep their values. Type errors are left to
// the inherited Assign.
void TParaInfo::Assign(const TCustomZVInfo& aSource) {
  if (const auto* source = dynamic_cast<const TParaInfo*>(&aSource)) {
    FNextParaNo = source->FNextParaNo;
    FDefStyleNo = source->FDefStyleNo;
    FModifiedProperties = source->FModifiedProperties;
  }
  TCustomZVParaInfo::Assign(aSource);
}

void TParaInfo::Reset() {
  TCustomZVParaInfo::Reset();
  FNextParaNo = -1;
  FDefStyleNo = -1;
  Changed();
}

// Adds the modified set, the template id and, unless ignored, the two references to the inherited
// test. A value that is not a TParaInfo has none of these, so matching formatting is enough.
bool TParaInfo::IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const {
  if (!TCustomZVParaInfo::IsSimpleEqual(aValue, aIgnoreReferences, aIgnoreID)) return false;
  const auto* v = dynamic_cast<const TParaInfo*>(&aValue);
  if (!v) return true;
  return FModifiedProperties == v->FModifiedProperties && StyleTemplateId() == v->StyleTemplateId() &&
         (aIgnoreReferences || (FNextParaNo == v->FNextParaNo && FDefStyleNo == v->FDefStyleNo));
}

// Compares with a style whose indices belong to another numbering. aMapping translates the other
// style's next-paragraph index into this one's: with a mapping of {4, 7} and an index of 1, this
// style must refer to 7.
bool TParaInfo::IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const {
  if (!IsSimpleEqual(aValue, true, false)) return false;
  auto* v = dynamic_cast<TParaInfo*>(&aValue);
  // A negative index means no reference, which is accepted whatever this style refers to.
  if (!v || v->FNextParaNo < 0) return true;
  if (v->FNextParaNo < aMapping.Count()) return aMapping[v->FNextParaNo] == FNextParaNo;
  // An index beyond the mapping has no translation, so the reference is cleared in the compared
  // style itself and the two count as equal. This side effect is why aValue is not const.
  v->SetNextParaNo(-1);
  return true;
}

// The references can be ignored through the list, but the template id is always compared. The
// modified set takes no part, unlike in IsSimpleEqual.
bool TParaInfo::IsEqual(const TCustomZVParaInfo& aValue, TZVParaInfoProperties aIgnoreList) const {
  if (!TCustomZVParaInfo::IsEqual(aValue, aIgnoreList)) return false;
  const auto* v = dynamic_cast<const TParaInfo*>(&aValue);
  if (!v) return true;
  return (aIgnoreList.Contains(P::zvpiNextParaNo) || FNextParaNo == v->FNextParaNo) &&
         (aIgnoreList.Contains(P::zvpiDefStyleNo) || FDefStyleNo == v->FDefStyleNo) &&
         StyleTemplateId() == v->StyleTemplateId();
}

// Adds to the modified set by union: flags already present stay, even if the value now equals the
// one in aSource.
void TParaInfo::IncludeModifiedProperties(const TCustomZVParaInfo& aSource, TZVParaInfoProperties aPossibleProps) {
  SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties(aSource, aPossibleProps));
}

// The same union, with the built-in defaults as the reference point.
void TParaInfo::IncludeModifiedProperties2(TZVParaInfoProperties aPossibleProps) {
  SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties2(aPossibleProps));
}

// Extends the inherited hash with the references and the template id, which IsEqual also compares
// when nothing is ignored. The modified set is left out because IsEqual does not look at it.
std::size_t TParaInfo::FullPropertyHash() const {
  std::size_t h = TCustomZVParaInfo::FullPropertyHash();
  MixPara(h, FNextParaNo);
  MixPara(h, FDefStyleNo);
  MixPara(h, StyleTemplateId());
  return h;
}

// Renumbers the references after styles have been merged. Negative values mean no reference and
// stay as they are. The default text style is renumbered only when a text style mapping is
// supplied, since it indexes a different list from the next paragraph.
void TParaInfo::FixUpMergedReferences(const TZVIntegerList& aMapping, const TZVIntegerList* aTextStyleMapping) {
  TCustomZVParaInfo::FixUpMergedReferences(aMapping, aTextStyleMapping);
  if (FNextParaNo >= 0) SetNextParaNo(MappedReference(FNextParaNo, aMapping));
  if (FDefStyleNo >= 0 && aTextStyleMapping) SetDefStyleNo(MappedReference(FDefStyleNo, *aTextStyleMapping));
}

// ---- TParaInfos ----

TParaInfos::TParaInfos(TZVStyle* aOwner)
    : TCustomZVInfos([](TCustomZVInfos* c) { return std::make_unique<TParaInfo>(c); }, aOwner) {}

TParaInfos::~TParaInfos() = default;

// An index out of range yields the shared placeholder style instead of failing. Code that writes
// through the result must check the index first, or it alters the placeholder for every later
// caller. The cast relies on the constructor's factory, which creates TParaInfo objects.
TParaInfo& TParaInfos::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return InvalidItem();
  return static_cast<TParaInfo&>(InfoAt(aIndex));
}

TParaInfo& TParaInfos::Add() { return static_cast<TParaInfo&>(AddInfo()); }

// Builds the placeholder on first use and keeps it. It looks like style 0, if there is one, but
// with a red border so that text with a bad style index stands out. Later changes to style 0 do
// not reach it.
TParaInfo& TParaInfos::InvalidItem() const {
  if (!FInvalidItem) {
    FInvalidItem = std::make_unique<TErrParaInfo>(Owner());
    // The copy has to come before the settings below, which it would otherwise overwrite.
    if (Count() > 0) FInvalidItem->Assign(InfoAt(0));
    // Sizes are given in pixels and converted to the owner's units; with no owner the pixel number
    // is used unchanged.
    const auto pixels = [&](int aPixels) { return Owner() ? Owner()->StandardPixelsToUnits(aPixels) : aPixels; };
    FInvalidItem->SetSpaceBefore(pixels(3));
    FInvalidItem->SetSpaceAfter(pixels(3));
    FInvalidItem->SetLeftIndent(pixels(3));
    FInvalidItem->SetRightIndent(pixels(3));
    TZVBorder& border = FInvalidItem->Border();
    border.SetStyle(TZVBorderStyle::zvbSingle);
    border.SetColor(clRed);
    border.SetWidth(pixels(2));
    border.BorderOffsets().SetAll(pixels(1));
  }
  return *FInvalidItem;
}

// The address check covers a caller passing back the placeholder it obtained from Items with a bad
// index.
void TParaInfos::SetInvalidItem(const TParaInfo& aValue) {
  TParaInfo& item = InvalidItem();
  if (&aValue != &item) item.Assign(aValue);
}

// Finds a style equal to aStyle in the members named by aMask and returns its index, or -1. The
// mask is inverted because IsEqual expects the members to ignore: a mask of everything but
// alignment ignores just alignment.
int TParaInfos::FindSuchStyle(int aBaseStyle, const TParaInfo& aStyle, TZVParaInfoProperties aMask) const {
  const TZVParaInfoProperties ignore = TZVParaInfoProperties::Full() - aMask;
  // With nothing but custom members ignored this is a full comparison, which the inherited search
  // handles.
  if ((ignore - kCustomParaMembers).Empty()) return FindEqualInAll(aBaseStyle, aStyle);
  // The base style is tried first, so a match there wins over an earlier index. The loop then
  // skips it to avoid a second comparison.
  if (aBaseStyle >= 0 && aBaseStyle < Count() && aStyle.IsEqual(Items(aBaseStyle), ignore)) return aBaseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != aBaseStyle && aStyle.IsEqual(Items(i), ignore)) return i;
  return -1;
}

// Falls back to appending a copy of aStyle, so the collection may grow. The copy takes all of
// aStyle, including members outside aMask.
int TParaInfos::FindSuchStyleEx(int aBaseStyle, const TParaInfo& aStyle, TZVParaInfoProperties aMask) {
  const int found = FindSuchStyle(aBaseStyle, aStyle, aMask);
  return found >= 0 ? found : AppendNonStandardCopy(aStyle);
}

// Looks for the style that differs from the given one in alignment at most, and returns -1 if
// there is none. It never creates one.
int TParaInfos::FindStyleWithAlignment(int aIndex, TZVAlignment aAlignment) const {
  const TParaInfo& given = Items(aIndex);
  // Items accepts a bad index, so the range is checked here to avoid returning that index when the
  // placeholder happens to have the wanted alignment.
  if (aIndex >= 0 && aIndex < Count() && given.Alignment() == aAlignment) return aIndex;
  for (int i = 0; i < Count(); ++i)
    if (i != aIndex && Items(i).Alignment() == aAlignment && given.IsEqual(Items(i), {P::zvpiAlignment})) return i;
  return -1;
}

// Returns the lowest other index with an equal style, or -1. If styles 0 and 3 are equal, asking
// for 3 gives 0 and asking for 0 gives 3, so a caller removing duplicates must choose which one to
// keep.
int TParaInfos::FindDuplicate(int aIndex) const {
  if (Count() == 0) return -1;
  const TParaInfo& style = Items(aIndex);
  for (int i = 0; i < Count(); ++i)
    if (i != aIndex && style.IsEqual(Items(i), {})) return i;
  return -1;
}

}  // namespace vlx::model
