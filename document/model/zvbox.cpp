/*
 * Keeps the frame and placement settings of floating boxes, turns them into numbered and named
 * integer properties and back, and builds the sidenote and text box items on them. Two constant
 * tables tie a number and a name to a default, a reformat kind and a pair of accessors; the box
 * methods find a row and act through it. An item offers an incoming number or name to its two box
 * parts first and to its base class when both answer false. Writing leaves out values equal to the
 * table default, so a reader has to start from a freshly constructed object.
 */
#include "document/model/zvbox.h"

#include <algorithm>

#include "document/model/zvdump.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

namespace {

// One stored property of a box object: number, name, default, reformat kind and accessors.
template <class T>
struct TBoxProp {
  // No two rows of a table share a number, and the two tables use separate ranges (600 to 622 and
  // 500 to 509), so it does not matter which table is asked first.
  int Id;
  // Written out as it stands and compared exactly on reading, so after a rename the lines already
  // stored under the former name would no longer be found.
  const char* Name;
  // Has to equal what a new object starts with. If boxwidth had 120 here while Width still started
  // at 100, an untouched box would write a line, and a box set to 120 would write none and come
  // back as 100.
  std::int32_t Default;
  TZVReformatType Reformat;
  // Plain function pointers, which works because the lambdas in the tables capture nothing. Values
  // cross as 32-bit integers: enums as their ordinals, booleans as 0 or 1.
  std::int32_t (*Get)(const T&);
  void (*Set)(T&, std::int32_t);
};

// Taken by the rows for colours, opacity and visible sides. Rows that change a size, a kind, an
// offset or the border style take kLayout, because the text may have to flow differently
// afterwards.
constexpr auto kRepaint = TZVReformatType::zvrfSZVRepaint;
constexpr auto kLayout = TZVReformatType::zvrfSZVReformat;

// Turns a stored number into an enumerator. aLast is the upper bound, so an enumerator appended to
// an enum also needs its table row changed, or the new value would count as out of range.
template <class E>
E Enum(std::int32_t aValue, E aLast) {
  // The fallback handed over is ordinal 0, which is not in every row the property's default:
  // boxheighttype defaults to 5, zvbhtAuto, but falls back to 0, zvbhtAbsolute.
  return OrdinalOrDefault(aValue, aLast, static_cast<E>(0));
}

using P = TZVBoxProperties;
// In writing order.
const TBoxProp<P> kBoxProps[] = {
    {600, "boxwidth", 100, kLayout, [](const P& p) { return p.Width; }, [](P& p, std::int32_t v) { p.Width = v; }},
    {601, "boxheight", 100, kLayout, [](const P& p) { return p.Height; }, [](P& p, std::int32_t v) { p.Height = v; }},
    {621, "boxcontentvalign", 0, kLayout, [](const P& p) { return std::int32_t(p.VAlign); },
     [](P& p, std::int32_t v) { p.VAlign = Enum(v, TTextLayout::tlBottom); }},
    {602, "boxwidthtype", 0, kLayout, [](const P& p) { return std::int32_t(p.WidthType); },
     [](P& p, std::int32_t v) { p.WidthType = Enum(v, TZVBoxWidthType::zvbwtRelOuterMargin); }},
    {603, "boxheighttype", 5, kLayout, [](const P& p) { return std::int32_t(p.HeightType); },
     [](P& p, std::int32_t v) { p.HeightType = Enum(v, TZVBoxHeightType::zvbhtAuto); }},
    {604, "boxbordercolor", -16777208, kRepaint, [](const P& p) { return p.Border.Color(); },
     [](P& p, std::int32_t v) { p.Border.SetColor(v); }},
    {605, "boxborderwidth", 1, kLayout, [](const P& p) { return p.Border.Width(); },
     [](P& p, std::int32_t v) { p.Border.SetWidth(v); }},
    {606, "boxborderiwidth", 1, kLayout, [](const P& p) { return p.Border.InternalWidth(); },
     [](P& p, std::int32_t v) { p.Border.SetInternalWidth(v); }},
    {607, "boxborderstyle", 1, kLayout, [](const P& p) { return std::int32_t(p.Border.Style()); },
     [](P& p, std::int32_t v) { p.Border.SetStyle(Enum(v, TZVBorderStyle::zvbThickOutside)); }},
    {608, "boxvb_left", 1, kRepaint, [](const P& p) { return std::int32_t(p.Border.VisibleBorders().Left()); },
     [](P& p, std::int32_t v) { p.Border.VisibleBorders().SetLeft(v != 0); }},
    {609, "boxvb_top", 1, kRepaint, [](const P& p) { return std::int32_t(p.Border.VisibleBorders().Top()); },
     [](P& p, std::int32_t v) { p.Border.VisibleBorders().SetTop(v != 0); }},
    {610, "boxvb_right", 1, kRepaint, [](const P& p) { return std::int32_t(p.Border.VisibleBorders().Right()); },
     [](P& p, std::int32_t v) { p.Border.VisibleBorders().SetRight(v != 0); }},
    {611, "boxvb_bottom", 1, kRepaint, [](const P& p) { return std::int32_t(p.Border.VisibleBorders().Bottom()); },
     [](P& p, std::int32_t v) { p.Border.VisibleBorders().SetBottom(v != 0); }},
    {612, "boxbo_left", 10, kLayout, [](const P& p) { return p.Border.BorderOffsets().Left(); },
     [](P& p, std::int32_t v) { p.Border.BorderOffsets().SetLeft(v); }},
    {613, "boxbo_top", 5, kLayout, [](const P& p) { return p.Border.BorderOffsets().Top(); },
     [](P& p, std::int32_t v) { p.Border.BorderOffsets().SetTop(v); }},
    {614, "boxbo_right", 10, kLayout, [](const P& p) { return p.Border.BorderOffsets().Right(); },
     [](P& p, std::int32_t v) { p.Border.BorderOffsets().SetRight(v); }},
    {615, "boxbo_bottom", 5, kLayout, [](const P& p) { return p.Border.BorderOffsets().Bottom(); },
     [](P& p, std::int32_t v) { p.Border.BorderOffsets().SetBottom(v); }},
    {616, "boxcolor", -16777211, kRepaint, [](const P& p) { return p.Background.Color(); },
     [](P& p, std::int32_t v) { p.Background.SetColor(v); }},
    {622, "boxopacity", 100000, kRepaint, [](const P& p) { return p.Background.Opacity(); },
     [](P& p, std::int32_t v) { p.Background.SetOpacity(v); }},
    {617, "boxpadding_left", 10, kLayout, [](const P& p) { return p.Background.BorderOffsets().Left(); },
     [](P& p, std::int32_t v) { p.Background.BorderOffsets().SetLeft(v); }},
    {618, "boxpadding_top", 5, kLayout, [](const P& p) { return p.Background.BorderOffsets().Top(); },
     [](P& p, std::int32_t v) { p.Background.BorderOffsets().SetTop(v); }},
    {619, "boxpadding_right", 10, kLayout, [](const P& p) { return p.Background.BorderOffsets().Right(); },
     [](P& p, std::int32_t v) { p.Background.BorderOffsets().SetRight(v); }},
    {620, "boxpadding_bottom", 5, kLayout, [](const P& p) { return p.Background.BorderOffsets().Bottom(); },
     [](P& p, std::int32_t v) { p.Background.BorderOffsets().SetBottom(v); }},
};

using Q = TZVBoxPosition;
// Also in writing order, which does not follow the numbers: boxhalign (503) stands before boxhoffs
// (502). Moving a row changes the order of the stored lines but not their meaning, since a line
// carries its name.
const TBoxProp<Q> kPosProps[] = {
    {500, "boxhanchor", 0, kLayout, [](const Q& p) { return std::int32_t(p.HorizontalAnchor); },
     [](Q& p, std::int32_t v) { p.HorizontalAnchor = Enum(v, TZVHorizontalAnchor::zvhanOuterMargin); }},
    {501, "boxhposkind", 1, kLayout, [](const Q& p) { return std::int32_t(p.HorizontalPositionKind); },
     [](Q& p, std::int32_t v) { p.HorizontalPositionKind = Enum(v, TZVFloatPositionKind::zvfpkPercentPosition); }},
    {503, "boxhalign", 0, kLayout, [](const Q& p) { return std::int32_t(p.HorizontalAlignment); },
     [](Q& p, std::int32_t v) { p.HorizontalAlignment = Enum(v, TZVFloatHorizontalAlignment::zvfphalRight); }},
    {502, "boxhoffs", 0, kLayout, [](const Q& p) { return p.HorizontalOffset; },
     [](Q& p, std::int32_t v) { p.HorizontalOffset = v; }},
    {504, "boxvanchor", 0, kLayout, [](const Q& p) { return std::int32_t(p.VerticalAnchor); },
     [](Q& p, std::int32_t v) { p.VerticalAnchor = Enum(v, TZVVerticalAnchor::zvvanBottomMargin); }},
    {505, "boxvposkind", 1, kLayout, [](const Q& p) { return std::int32_t(p.VerticalPositionKind); },
     [](Q& p, std::int32_t v) { p.VerticalPositionKind = Enum(v, TZVFloatPositionKind::zvfpkPercentPosition); }},
    {507, "boxvalign", 0, kLayout, [](const Q& p) { return std::int32_t(p.VerticalAlignment); },
     [](Q& p, std::int32_t v) { p.VerticalAlignment = Enum(v, TZVFloatVerticalAlignment::zvfpvalBottom); }},
    {506, "boxvoffs", 0, kLayout, [](const Q& p) { return p.VerticalOffset; },
     [](Q& p, std::int32_t v) { p.VerticalOffset = v; }},
    {509, "boxposintext", 0, kLayout, [](const Q& p) { return std::int32_t(p.PositionInText); },
     [](Q& p, std::int32_t v) { p.PositionInText = Enum(v, TZVFloatPositionInText::zvpitBelowText); }},
    {508, "boxreltocell", 1, kLayout, [](const Q& p) { return std::int32_t(p.RelativeToCell); },
     [](Q& p, std::int32_t v) { p.RelativeToCell = v != 0; }},
};

// The result points into a constant table, so it stays valid and nobody frees it. Null means that
// the number belongs to someone else, which callers pass on as false.
template <class T, std::size_t N>
const TBoxProp<T>* FindById(const TBoxProp<T> (&aTable)[N], int aId) {
  // A plain scan from the top: the rows are sorted for writing, not by number, so a binary search
  // would miss some of them.
  for (const auto& e : aTable)
    if (e.Id == aId) return &e;
  return nullptr;
}

// The comparison is case-sensitive and covers the whole name; "BoxWidth" finds nothing.
template <class T, std::size_t N>
const TBoxProp<T>* FindByName(const TBoxProp<T> (&aTable)[N], const QByteArray& aName) {
  for (const auto& e : aTable)
    if (aName == e.Name) return &e;
  return nullptr;
}

// Appends to aLines without clearing it, so that several objects can add to one list. A box whose
// Width is 200 adds the pair "boxwidth" and "200"; with Width at 100 that row adds nothing.
template <class T, std::size_t N>
void ChangedLines(const TBoxProp<T> (&aTable)[N], const T& aObject, TZVFExtraLines& aLines) {
  for (const auto& e : aTable)
    if (const std::int32_t v = e.Get(aObject); v != e.Default) aLines.emplace_back(e.Name, QString::number(v));
}

// Uses the same test as ChangedLines and has to keep doing so, so that the count equals the number
// of lines that function appends for the same object.
template <class T, std::size_t N>
int ChangedCount(const TBoxProp<T> (&aTable)[N], const T& aObject) {
  return static_cast<int>(std::count_if(std::begin(aTable), std::end(aTable),
                                        [&](const TBoxProp<T>& e) { return e.Get(aObject) != e.Default; }));
}

// A negative length becomes 0 before the conversion, so a negative offset cannot take pixels away
// from the other part of a padding sum.
int Px(const TZVStyle& aZVStyle, TZVStyleLength aValue, int aPixelsPerInch) {
  return aZVStyle.GetAsPixels(std::max(0, aValue), aPixelsPerInch, 0);
}

}  // namespace

// The offsets repeat the defaults 10, 5, 10, 5 of the boxbo_ rows in kBoxProps. A change on one
// side alone would make new boxes count as changed.
TZVBoxBorder::TZVBoxBorder() {
  SetStyle(TZVBorderStyle::zvbSingle);
  BorderOffsets().SetLeft(10);
  BorderOffsets().SetRight(10);
  BorderOffsets().SetTop(5);
  BorderOffsets().SetBottom(5);
}

// The same bond with the table as for the border: these offsets match the defaults of the four
// boxpadding_ rows, and the colour has to agree with the default of boxcolor.
TZVBoxBackgroundRect::TZVBoxBackgroundRect() {
  SetColor(clWindow);
  BorderOffsets().SetLeft(10);
  BorderOffsets().SetRight(10);
  BorderOffsets().SetTop(5);
  BorderOffsets().SetBottom(5);
}

// --- box properties ---

void TZVBoxProperties::Assign(const TZVBoxProperties& aSource) {
  // Copy construction and assignment are deleted in the class, so this is the way to copy a box. A
  // new member has to be added here as well as to the table, or copies would silently keep their
  // former value.
  Border.Assign(aSource.Border);
  Background.Assign(aSource.Background);
  Width = aSource.Width;
  Height = aSource.Height;
  WidthType = aSource.WidthType;
  HeightType = aSource.HeightType;
  VAlign = aSource.VAlign;
}

void TZVBoxProperties::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                               TZVStyleUnits aNewUnits) {
  // Only a length may be converted. For the relative kinds Width holds thousandths of a percent,
  // so 50000 means 50% in any unit and has to stay 50000.
  if (WidthType == TZVBoxWidthType::zvbwtAbsolute) Width = aZVStyle.GetAsDifferentUnitsEx(Width, aOldUnits, aNewUnits);
  // With zvbhtAuto the stored Height is left as it is too, like the percentages.
  if (HeightType == TZVBoxHeightType::zvbhtAbsolute)
    Height = aZVStyle.GetAsDifferentUnitsEx(Height, aOldUnits, aNewUnits);
  // The border is passed on whole because it has widths besides its offsets. Of the background
  // just the offsets are lengths; its colour and opacity have no unit.
  Border.ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  Background.BorderOffsets().ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
}

// On false aValue is left untouched, so the caller can hand the same variable to the next
// candidate.
bool TZVBoxProperties::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  const auto* e = FindById(kBoxProps, aProp);
  if (!e) return false;
  aValue = e->Get(*this);
  return true;
}

// True means that the number is known here, not that the value was taken as given: an enum row may
// have replaced it. Plain numbers go to the member or its setter without a range check in this
// method.
bool TZVBoxProperties::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  const auto* e = FindById(kBoxProps, aProp);
  if (!e) return false;
  e->Set(*this, aValue);
  return true;
}

// Answers by number alone and does not look at the current value, so it can be asked before or
// after the change.
bool TZVBoxProperties::GetExtraIntPropertyReformat(int aProp, TZVReformatType& aReformat) const {
  const auto* e = FindById(kBoxProps, aProp);
  if (!e) return false;
  aReformat = e->Reformat;
  return true;
}

bool TZVBoxProperties::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  const auto* e = FindByName(kBoxProps, aPropName);
  // The name is settled before the value is parsed. Properties of other owners may hold text that
  // is no number, and they have to leave here with false instead of an exception.
  if (!e) return false;
  // The parsing happens before Set is entered, so a malformed value throws with the object
  // unchanged.
  e->Set(*this, vlx::rtl::StrToInt(aValue));
  return true;
}

void TZVBoxProperties::GetExtraZVFProperties(TZVFExtraLines& aLines) const { ChangedLines(kBoxProps, *this, aLines); }

int TZVBoxProperties::GetChangedPropertyCount() const { return ChangedCount(kBoxProps, *this); }

// The background and the frame both start at the content edge and reach outwards, so the larger
// reach counts, not the sum. With 10 pixels of background offset, 10 of border offset and a border
// 1 pixel wide this gives max(10, 10 + 1) = 11; with a background offset of 20 it gives 20.
int TZVBoxProperties::GetTotalLeftPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  return std::max(Px(aZVStyle, Background.BorderOffsets().Left(), aPixelsPerInch),
                  Px(aZVStyle, Border.BorderOffsets().Left(), aPixelsPerInch) +
                      Px(aZVStyle, Border.GetTotalWidth(), aPixelsPerInch));
}

int TZVBoxProperties::GetTotalRightPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  // Offset and border width become whole pixels separately and are added afterwards, so the sum
  // can differ by a pixel from converting both together. Code that places the frame has to round
  // in the same way to meet this edge.
  return std::max(Px(aZVStyle, Background.BorderOffsets().Right(), aPixelsPerInch),
                  Px(aZVStyle, Border.BorderOffsets().Right(), aPixelsPerInch) +
                      Px(aZVStyle, Border.GetTotalWidth(), aPixelsPerInch));
}

int TZVBoxProperties::GetTotalTopPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  // GetTotalWidth is asked without naming a side, so the same border width enters the padding on
  // all four sides.
  return std::max(Px(aZVStyle, Background.BorderOffsets().Top(), aPixelsPerInch),
                  Px(aZVStyle, Border.BorderOffsets().Top(), aPixelsPerInch) +
                      Px(aZVStyle, Border.GetTotalWidth(), aPixelsPerInch));
}

int TZVBoxProperties::GetTotalBottomPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  return std::max(Px(aZVStyle, Background.BorderOffsets().Bottom(), aPixelsPerInch),
                  Px(aZVStyle, Border.BorderOffsets().Bottom(), aPixelsPerInch) +
                      Px(aZVStyle, Border.GetTotalWidth(), aPixelsPerInch));
}

// The width taken up by the two paddings alone, which leaves no room for content. With 11 pixels
// on either side it is 22.
int TZVBoxProperties::GetMinWidth(const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  return GetTotalLeftPadding(aZVStyle, aPixelsPerInch) + GetTotalRightPadding(aZVStyle, aPixelsPerInch);
}

int TZVBoxProperties::GetMinHeight(const TZVStyle& aZVStyle, int aPixelsPerInch) const {
  return GetTotalTopPadding(aZVStyle, aPixelsPerInch) + GetTotalBottomPadding(aZVStyle, aPixelsPerInch);
}

// Shrinks the outer rectangle to the content area. From 0 to 200 across, with paddings of 11, the
// content runs from 11 to 189. Nothing is clamped: below GetMinWidth or GetMinHeight the result
// has Right less than Left or Bottom less than Top.
TRect TZVBoxProperties::GetInternalRect(const TRect& aExternalRect, const TZVStyle& aZVStyle,
                                        int aPixelsPerInch) const {
  TRect r = aExternalRect;
  r.Left += GetTotalLeftPadding(aZVStyle, aPixelsPerInch);
  r.Right -= GetTotalRightPadding(aZVStyle, aPixelsPerInch);
  r.Top += GetTotalTopPadding(aZVStyle, aPixelsPerInch);
  r.Bottom -= GetTotalBottomPadding(aZVStyle, aPixelsPerInch);
  return r;
}

// --- box position ---

void TZVBoxPosition::Assign(const TZVBoxPosition& aSource) {
  // As for the box properties, copying goes through here alone, so a new member needs its line.
  HorizontalAnchor = aSource.HorizontalAnchor;
  VerticalAnchor = aSource.VerticalAnchor;
  HorizontalPositionKind = aSource.HorizontalPositionKind;
  VerticalPositionKind = aSource.VerticalPositionKind;
  HorizontalOffset = aSource.HorizontalOffset;
  VerticalOffset = aSource.VerticalOffset;
  HorizontalAlignment = aSource.HorizontalAlignment;
  VerticalAlignment = aSource.VerticalAlignment;
  PositionInText = aSource.PositionInText;
  RelativeToCell = aSource.RelativeToCell;
}

// The two directions are judged separately, since one may be absolute while the other is a
// percentage. Under zvfpkPercentPosition the offset is a share of the reference area, and under
// zvfpkAlignment it is kept unchanged.
void TZVBoxPosition::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                             TZVStyleUnits aNewUnits) {
  if (HorizontalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition)
    HorizontalOffset = aZVStyle.GetAsDifferentUnitsEx(HorizontalOffset, aOldUnits, aNewUnits);
  if (VerticalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition)
    VerticalOffset = aZVStyle.GetAsDifferentUnitsEx(VerticalOffset, aOldUnits, aNewUnits);
}

bool TZVBoxPosition::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  const auto* e = FindById(kPosProps, aProp);
  if (!e) return false;
  aValue = e->Get(*this);
  return true;
}

// An unknown number changes nothing and returns false, which lets the owning item try its base
// class.
bool TZVBoxPosition::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  const auto* e = FindById(kPosProps, aProp);
  if (!e) return false;
  e->Set(*this, aValue);
  return true;
}

bool TZVBoxPosition::GetExtraIntPropertyReformat(int aProp, TZVReformatType& aReformat) const {
  // The row serves here just to prove that the number exists. All position rows are kLayout, so
  // the answer is fixed; a row given kRepaint would have no effect until its Reformat is read
  // here.
  if (!FindById(kPosProps, aProp)) return false;
  aReformat = kLayout;
  return true;
}

// Follows the same order as the box version: unknown names leave before parsing, and a malformed
// number throws before the position is touched.
bool TZVBoxPosition::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  const auto* e = FindByName(kPosProps, aPropName);
  if (!e) return false;
  e->Set(*this, vlx::rtl::StrToInt(aValue));
  return true;
}

void TZVBoxPosition::GetExtraZVFProperties(TZVFExtraLines& aLines) const { ChangedLines(kPosProps, *this, aLines); }

int TZVBoxPosition::GetChangedPropertyCount() const { return ChangedCount(kPosProps, *this); }

// --- sidenote ---

TZVSidenoteItemInfo::TZVSidenoteItemInfo(TCustomZVData* aZVData) : TCustomZVNoteItemInfo(aZVData) {
  StyleNo = zvsSidenote;
  SeqName = QStringLiteral("@Sidenote@");
}

// Delegates to the short constructor first, so StyleNo and SeqName are already set when the
// numbering values are stored.
TZVSidenoteItemInfo::TZVSidenoteItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, std::int32_t aStartFrom,
                                         bool aReset)
    : TZVSidenoteItemInfo(aZVData) {
  FTextStyleNo = aTextStyleNo;
  StartFrom = aStartFrom;
  Reset = aReset;
}

// Gives a fresh item of this class with default box settings; nothing of this item is carried
// over, that takes a following Assign. A derived class has to override it, or its copies would be
// plain sidenotes.
std::unique_ptr<TCustomZVItemInfo> TZVSidenoteItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVSidenoteItemInfo>(aZVData);
}

void TZVSidenoteItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVFExtraLines lines;
  // Asks the two parts directly instead of this item's own GetExtraZVFProperties, which would also
  // bring in the lines of the base class. Settings at their defaults do not show up in the dump.
  BoxProperties.GetExtraZVFProperties(lines);
  BoxPosition.GetExtraZVFProperties(lines);
  for (const auto& [name, value] : lines) aWriter.Property(QString::fromLatin1(name), value);
  TCustomZVNoteItemInfo::DumpProperties(aWriter);
}

// For index 3 the name is "_sidenote3". It follows the item's place in the list, so it can change
// when notes are inserted or removed before it.
QString TZVSidenoteItemInfo::GetHTMLAnchorName() const {
  return QStringLiteral("_sidenote%1").arg(IndexInDocumentList());
}

TColor TZVSidenoteItemInfo::GetSubDocColor() const {
  const TColor c = BoxProperties.Background.Color();
  // clNone means that the box has no colour of its own, so the base class decides.
  return c == clNone ? TCustomZVNoteItemInfo::GetSubDocColor() : c;
}

void TZVSidenoteItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  // A source of another kind gives null here; the box settings then stay as they are and just the
  // base part is copied. A text box derives from this class, so settings pass between sidenotes
  // and text boxes in both directions.
  if (auto* src = dynamic_cast<const TZVSidenoteItemInfo*>(&aSource)) {
    BoxProperties.Assign(src->BoxProperties);
    BoxPosition.Assign(src->BoxPosition);
  }
  TCustomZVNoteItemInfo::Assign(aSource);
}

void TZVSidenoteItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                                  TZVStyleUnits aNewUnits, bool aRecursive) {
  // aRecursive concerns the base class alone; the box's own lengths are converted in either case,
  // otherwise they would keep numbers of the former unit.
  TCustomZVNoteItemInfo::ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits, aRecursive);
  BoxProperties.ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  BoxPosition.ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
}

bool TZVSidenoteItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  // The chain stops at the first taker, so a base property with a number from 500 to 509 or 600 to
  // 622 would never be reached. The getter below has to ask the same owners, or a value could be
  // set but not read back.
  return BoxProperties.SetExtraIntPropertyEx(aProp, aValue) || BoxPosition.SetExtraIntPropertyEx(aProp, aValue) ||
         TCustomZVNoteItemInfo::SetExtraIntPropertyEx(aProp, aValue);
}

bool TZVSidenoteItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  return BoxProperties.GetExtraIntPropertyEx(aProp, aValue) || BoxPosition.GetExtraIntPropertyEx(aProp, aValue) ||
         TCustomZVNoteItemInfo::GetExtraIntPropertyEx(aProp, aValue);
}

TZVReformatType TZVSidenoteItemInfo::GetExtraIntPropertyReformat(int aProp) const {
  // Left without a value on purpose: it is read only after one of the two parts returned true, and
  // both fill it in before doing so.
  TZVReformatType r;
  if (BoxPosition.GetExtraIntPropertyReformat(aProp, r) || BoxProperties.GetExtraIntPropertyReformat(aProp, r))
    return r;
  return TCustomZVNoteItemInfo::GetExtraIntPropertyReformat(aProp);
}

// A malformed number under a box name leaves this chain as an exception; it is not offered to the
// next owner.
bool TZVSidenoteItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  return BoxProperties.SetExtraCustomProperty(aPropName, aValue) ||
         BoxPosition.SetExtraCustomProperty(aPropName, aValue) ||
         TCustomZVNoteItemInfo::SetExtraCustomProperty(aPropName, aValue);
}

void TZVSidenoteItemInfo::GetExtraZVFProperties(TZVFExtraLines& aLines) const {
  // The base lines come first and the box lines after them. This order is the order of the stored
  // lines, so keep it if output has to stay comparable.
  TCustomZVNoteItemInfo::GetExtraZVFProperties(aLines);
  BoxProperties.GetExtraZVFProperties(aLines);
  BoxPosition.GetExtraZVFProperties(aLines);
}

// --- text box ---

TZVTextBoxItemInfo::TZVTextBoxItemInfo(TCustomZVData* aZVData) : TZVSidenoteItemInfo(aZVData) {
  // The sidenote constructor has already stored its own two values; these replace them, so the
  // assignments have to stay in the body, which runs after the base.
  StyleNo = zvsTextBox;
  SeqName = QStringLiteral("@TextBox@");
}

// Without this override a copied text box would be created as a sidenote.
std::unique_ptr<TCustomZVItemInfo> TZVTextBoxItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVTextBoxItemInfo>(aZVData);
}

bool TZVTextBoxItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  if (aProp == TZVItemBoolProperty::zvbpDocXOnlyBeforeAfter || aProp == TZVItemBoolProperty::zvbpPlaceholder)
    return true;
  return TZVSidenoteItemInfo::GetBoolValue(aProp);
}

void TZVTextBoxItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  // Goes past the sidenote and note levels straight to the item base, because a text box has no
  // text style to mark (AssociatedTextStyleNo gives -1). The content would be skipped with them,
  // so it is marked by hand; FDocument must exist.
  TCustomZVItemInfo::MarkStylesInUse(aData);
  FDocument->DoMarkStylesInUse(aData);
}

// Has to visit the same parts as MarkStylesInUse. Content that was marked but not updated would
// keep style numbers from before the deletion.
void TZVTextBoxItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  TCustomZVItemInfo::UpdateStyles(aData);
  // DoUpdateStyles takes a non-const reference while the inherited signature is const, hence the
  // cast.
  FDocument->DoUpdateStyles(const_cast<TZVDeleteUnusedStylesData&>(aData));
}

void TZVTextBoxItemInfo::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                          TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift,
                                          int& aDesc, TZVDocWidthChangeStates aState) {
  // Only the anchor mark: no width, the mark's height.
  constexpr int kAnchorMarkHeight = 5;
  // With no width the neighbouring text stays where it would be without the mark, and no descent
  // puts the whole mark above the baseline. The document width plays no part, and the box content
  // is not laid out here.
  aDli.Width = 0;
  aDli.Height = kAnchorMarkHeight;
  aDesc = 0;
  aHShift = 0;
}

void TZVTextBoxItemInfo::Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                               const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  const TZVStyle* style = ZVStyle();
  // The colour used when there is no style or when the style leaves its candidates at clNone. A
  // current item tries CurrentItemColor first; after that SpecialCharactersColor goes before
  // FloatingLineColor.
  TColor color = clBtnShadow;
  if (style) {
    if (aState.Contains(TZVItemDrawState::zvidsCurrent) && style->CurrentItemColor != clNone)
      color = style->CurrentItemColor;
    else if (style->SpecialCharactersColor != clNone) color = style->SpecialCharactersColor;
    else if (style->FloatingLineColor != clNone) color = style->FloatingLineColor;
  }
  // Draws a small corner: a vertical line as high as the height set in OnDocWidthChange and an arm
  // of 3 pixels at its top. As the item has no width, the arm reaches over the text that follows.
  aCanvas.SetPen(color, 1, vlx::canvas::TZVPenStyle::psSolid);
  aCanvas.MoveTo(aX, aY);
  aCanvas.LineTo(aX, aY + aDli.Height);
  aCanvas.MoveTo(aX, aY);
  aCanvas.LineTo(aX + 3, aY);
}

}  // namespace vlx::model
