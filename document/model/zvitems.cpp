/*
 * Implements the concrete item kinds of a document: text, breaks, tabs, pictures, bullets,
 * hotspots, controls and list markers. A kind answers the properties it knows and passes the rest
 * to its base class, so a derived kind changes an answer by catching it first. Lengths are stored
 * in the style's units and become pixels at layout or paint time, through the style of the
 * document passed in. The rectangular kinds share one routine for background and border and draw
 * any content of their own over it. Text items also have a memory pool per thread, and their new
 * and delete must agree on when to use it.
 */
#include "document/model/zvitems.h"

#include <algorithm>
#include <mutex>

#include "document/model/zvdata.h"
#include "document/model/zvdata_p.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmath.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::model {

namespace {

const TZVStyle* StyleOf(TCustomZVData* aZVData) { return aZVData ? aZVData->GetZVStyle() : nullptr; }

// Without a style there is nothing to convert with, so the value is taken as pixels: 15 stays 15
// at any resolution.
int PixelsOf(const TZVStyle* aZVStyle, TZVStyleLength aValue, int aPixelsPerInch) {
  if (!aZVStyle) return aValue;
  return aZVStyle->GetAsPixels(aValue, aPixelsPerInch, 0);
}

// The range is tested before the table is indexed, so a negative number or one past the end counts
// as no jump. With three text styles, 0 to 2 are looked up and 3 gives false.
bool TextStyleJump(const TZVStyle& aZVStyle, std::int32_t aNo) {
  return aNo >= 0 && aNo < aZVStyle.TextStyles().Count() && aZVStyle.TextStyles()[aNo].Jump();
}

TZVStyleLength ConvertLength(const TZVStyle& aZVStyle, TZVStyleLength aValue, TZVStyleUnits aOld, TZVStyleUnits aNew) {
  return aZVStyle.GetAsDifferentUnitsEx(aValue, aOld, aNew);
}

}  // namespace

// --- text ---

namespace {

// Hands the thread's pool over when the thread ends.
struct TPoolLeaving {
  // Declared here and defined below tTextItemPool, because Refill needs the type while the
  // destructor needs the variable.
  ~TPoolLeaving();
};

// Blocks of one text item's size carved from chunks of 512, with a free list per thread and no
// lock. The general heap merges freed items into ever larger free blocks and then sweeps its
// small-block lists on each further free, so freeing and loading a document of many thousand
// items cost more per item the larger the document. A block freed on a thread serves that
// thread's next item; the chunks are kept for the program's life. A thread that ends leaves its
// free blocks to the threads after it, so pool threads that come and go do not lose them.
class TTextItemPool {
 public:
  // The item's size rounded up to the strictest alignment, so that blocks laid end to end are each
  // aligned. An item of 100 bytes with an alignment of 16 would give (100 + 15) / 16 * 16 = 112.
  static constexpr std::size_t BlockSize = (sizeof(TZVTextItemInfo) + alignof(std::max_align_t) - 1) /
                                           alignof(std::max_align_t) * alignof(std::max_align_t);

  void* Take() {
    // A refill happens when both sources are dry. It leaves either a free list or a fresh chunk
    // behind, so one of the two paths below has a block to give.
    if (!FFree && FLeft == 0) Refill();
    if (FFree) {
      TFree* block = FFree;
      FFree = block->Next;
      return block;
    }
    // Blocks of a chunk are cut off in address order. FNext points at the next uncut block and
    // FLeft counts those remaining, so the two must move together.
    void* block = FNext;
    FNext += BlockSize;
    --FLeft;
    return block;
  }

  // The link is written into the block's own first bytes, so the item in it must already be
  // destroyed. The block freed last is the first one reused.
  void Give(void* aBlock) {
    auto* block = static_cast<TFree*>(aBlock);
    block->Next = FFree;
    FFree = block;
  }

  // At the thread's end: its free blocks, and those of its chunk not yet carved, to the others.
  void Leave() {
    // Turns the uncut rest of the chunk into ordinary free blocks, so that one list carries
    // everything. With 500 blocks cut from 512, the remaining 12 are added here.
    for (; FLeft > 0; --FLeft, FNext += BlockSize) Give(FNext);
    // An empty list has no last block to link from, and there is nothing to hand over.
    if (!FFree) return;
    // The walk to the end is done before locking: the list still belongs to this thread, and the
    // lock then covers a few pointer writes instead of a long loop.
    TFree* last = FFree;
    while (last->Next) last = last->Next;
    std::lock_guard lock(Left().Mutex);
    // The tail is joined to the shared list before the shared head is replaced. In the other
    // order, the blocks left by earlier threads would be lost.
    last->Next = Left().Free;
    Left().Free = FFree;
    FFree = nullptr;
  }

 private:
  struct TFree {
    TFree* Next;
  };
  struct TLeft {
    std::mutex Mutex;
    TFree* Free = nullptr;
  };
  static constexpr std::size_t ChunkBlocks = 512;

  // Never destroyed: threads may end while the program ends.
  static TLeft& Left() {
    static TLeft* left = new TLeft;
    return *left;
  }

  // The blocks ended threads left, else a new chunk.
  void Refill() {
    // Its destructor is what calls Leave, so without this variable the thread's blocks would stay
    // behind in a pool nobody can reach.
    thread_local TPoolLeaving leaving;  // made once per thread, on its first refill
    (void)leaving;
    {
      // The whole shared list is taken at once, so the lock is not needed again until this thread
      // has used those blocks up.
      std::lock_guard lock(Left().Mutex);
      FFree = Left().Free;
      Left().Free = nullptr;
    }
    if (FFree) return;
    // The chunk is allocated as an array of max_align_t, so its start is aligned for an item. For
    // blocks of 112 bytes and a unit of 16 bytes, this is 112 * 512 / 16 = 3584 units.
    constexpr std::size_t units = BlockSize * ChunkBlocks / sizeof(std::max_align_t);
    FNext = reinterpret_cast<unsigned char*>(new std::max_align_t[units]);  // kept: see above
    FLeft = ChunkBlocks;
  }

  TFree* FFree = nullptr;
  unsigned char* FNext = nullptr;
  std::size_t FLeft = 0;
};

// Trivially destroyed, so that items freed while a thread ends still find their pool.
thread_local TTextItemPool tTextItemPool;

TPoolLeaving::~TPoolLeaving() { tTextItemPool.Leave(); }

}  // namespace

// A derived class without its own operator new arrives here too. If it is larger than a text item
// it would not fit a pool block, so a differing size goes to the general heap.
void* TZVTextItemInfo::operator new(std::size_t aSize) {
  if (!kPoolModelBlocks || aSize != sizeof(TZVTextItemInfo)) return ::operator new(aSize);
  return tTextItemPool.Take();
}

// The test must mirror the one in operator new, since a block has to return to where it came from.
// The size passed in is that of the object's real type, which needs the virtual destructor when an
// item is deleted through its base.
void TZVTextItemInfo::operator delete(void* aBlock, std::size_t aSize) noexcept {
  if (!aBlock) return;
  if (!kPoolModelBlocks || aSize != sizeof(TZVTextItemInfo)) return ::operator delete(aBlock);
  tTextItemPool.Give(aBlock);
}

std::unique_ptr<TCustomZVItemInfo> TZVTextItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVTextItemInfo>(aZVData);
}

bool TZVTextItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  switch (aProp) {
    case TZVItemBoolPropertyEx::zvbpJump:
    case TZVItemBoolPropertyEx::zvbpAllowsFocus:
    case TZVItemBoolPropertyEx::zvbpXORFocus: return TextStyleJump(aZVStyle, GetActualTextStyleNo(aZVStyle));
    // A jump changes its look under the mouse only if its style is sensitive to hovering. The
    // style number is resolved once and used for both tests.
    case TZVItemBoolPropertyEx::zvbpHotColdJump: {
      const std::int32_t no = GetActualTextStyleNo(aZVStyle);
      return TextStyleJump(aZVStyle, no) && aZVStyle.StyleHoverSensitive(no);
    }
    case TZVItemBoolPropertyEx::zvbpActualPrintSize: return true;
    default: return TCustomZVItemInfo::GetBoolValueEx(aProp, aZVStyle);
  }
}

void TZVTextItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  TCustomZVItemInfo::MarkStylesInUse(aData);
  // The paragraph's default number is a placeholder and not a place in the style table, so it
  // marks nothing here.
  if (StyleNo != ZVStyleNoParaDefault) TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), StyleNo);
}

void TZVTextItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  TCustomZVItemInfo::UpdateStyles(aData);
  // Renumbering applies when text styles are being cleaned and the number lies inside the usage
  // table. Numbers outside it stay as they are. Marking must have been done over the whole
  // document before this runs, because the new numbers come from that table.
  if (aData.TextStyles() && StyleNo >= 0 && StyleNo < aData.UsedTextStyles().Count())
    StyleNo = TZVDeleteUnusedStylesData::Renumbered(aData.UsedTextStyles(), StyleNo);
}

// --- break ---

TZVBreakItemInfo::TZVBreakItemInfo(TCustomZVData* aZVData) : TZVFullLineItemInfo(aZVData) { StyleNo = zvsBreak; }

TZVBreakItemInfo::TZVBreakItemInfo(TCustomZVData* aZVData, std::uint8_t aLineWidth, TZVBreakStyle aStyle, TColor aColor)
    : TZVFullLineItemInfo(aZVData), LineWidth(aLineWidth), Style(aStyle), Color(aColor) {
  StyleNo = zvsBreak;
}

std::unique_ptr<TCustomZVItemInfo> TZVBreakItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVBreakItemInfo>(aZVData);
}

void TZVBreakItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  // A source of another kind leaves these three fields alone, and the base class still copies what
  // the two have in common.
  if (auto* src = dynamic_cast<const TZVBreakItemInfo*>(&aSource)) {
    LineWidth = src->LineWidth;
    Style = src->Style;
    Color = src->Color;
  }
  TZVFullLineItemInfo::Assign(aSource);
}

bool TZVBreakItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  // Answered here, before the base class is asked, so a break ignores paragraph settings whatever
  // the base would say.
  if (aProp == TZVItemBoolProperty::zvbpIgnorePara) return true;
  return TZVFullLineItemInfo::GetBoolValue(aProp);
}

bool TZVBreakItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpPrintToBMP) return false;
  if (aProp == TZVItemBoolPropertyEx::zvbpActualPrintSize) return true;
  return TZVFullLineItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

// The property numbers are local to an item kind: 200 is the line width here, the image index in a
// bullet and the percent width in a control. Setter and getter must use the same numbers.
bool TZVBreakItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  switch (aProp) {
    case 200: LineWidth = aValue; return true;
    // Clamped so that the cast gives one of the five styles from 0 to 4 and the switch in
    // PaintFullWidth has a case for it: 7 becomes 4 and -1 becomes 0.
    case 201: Style = static_cast<TZVBreakStyle>(std::clamp(aValue, 0, 4)); return true;
    case 202: Color = aValue; return true;
    default: return TZVFullLineItemInfo::SetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVBreakItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  switch (aProp) {
    case 200: aValue = LineWidth; return true;
    case 201: aValue = static_cast<std::int32_t>(Style); return true;
    case 202: aValue = Color; return true;
    default: return TZVFullLineItemInfo::GetExtraIntPropertyEx(aProp, aValue);
  }
}

void TZVBreakItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                               TZVStyleUnits aNewUnits, bool aRecursive) {
  // The width is the one length a break stores itself. Style and colour do not depend on units.
  LineWidth = ConvertLength(aZVStyle, LineWidth, aOldUnits, aNewUnits);
}

// clNone means that no colour was chosen. The break then follows the text colour of style 0, or
// the window text colour when there is no style to ask.
TColor TZVBreakItemInfo::ActualColor(const TZVStyle* aZVStyle) const {
  if (Color != clNone) return Color;
  if (aZVStyle && aZVStyle->TextStyles().Count() > 0) return aZVStyle->TextStyles()[0].Color();
  return clWindowText;
}

void TZVBreakItemInfo::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                        TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift,
                                        int& aDesc, TZVDocWidthChangeStates aState) {
  const TZVStyle* style = StyleOf(aZVData);
  const int ppi = aSad ? aSad->ppiyScreen : (aZVData ? aZVData->GetDocumentPixelsPerInch() : 96);
  const int w = PixelsOf(style, LineWidth, ppi);
  const int h = ScreenToDeviceX(5, aSad);
  // The space above and below the line is 5 pixels, or half the line's width once that is larger.
  // At a scale of one to one, a line of 4 pixels gives 5 and a line of 20 gives 10.
  const int v = w > 10 ? ScreenToDeviceY(w / 2, aSad) : ScreenToDeviceY(5, aSad);
  // An odd height leaves a middle row with v rows on either side, and PaintFullWidth finds it
  // again as Height / 2. For v = 10 the height is 21 and the middle row is 10.
  aDli.Height = 2 * v + 1;
  // Takes the side margin off both ends: 600 wide with a margin of 5 leaves 590.
  aDli.Width = aDocWidth - 2 * h;
  aDesc = v;
  aHShift = 0;
}

void TZVBreakItemInfo::PaintFullWidth(int aLeft, int aRight, int aTop, vlx::canvas::IZVCanvas& aCanvas,
                                      TZVItemDrawStates aState, TCustomZVData* aZVData, const TZVDrawLineInfo& aDli) {
  using vlx::canvas::TZVPenStyle;
  const TZVStyle* style = StyleOf(aZVData);
  // At least one pixel, so that a width of zero or one rounded down to zero still draws a visible
  // line.
  const int w = std::max(1, PixelsOf(style, LineWidth, aCanvas.PixelsPerInch()));
  const int mid = aTop + aDli.Height / 2;
  const TColor c = ActualColor(style);
  switch (Style) {
    case TZVBreakStyle::zvbsLine:
    case TZVBreakStyle::zvbsDotted:
    case TZVBreakStyle::zvbsDashed:
      aCanvas.SetPen(c, w,
                     Style == TZVBreakStyle::zvbsLine     ? TZVPenStyle::psSolid
                     : Style == TZVBreakStyle::zvbsDotted ? TZVPenStyle::psDot
                                                          : TZVPenStyle::psDash);
      aCanvas.MoveTo(aLeft, mid);
      aCanvas.LineTo(aRight, mid);
      break;
    case TZVBreakStyle::zvbsRectangle:
      aCanvas.SetPen(c, 1, TZVPenStyle::psSolid);
      // The frame is centred on the middle row. With mid = 100 and w = 5 it starts at 98 and is 5
      // high.
      aCanvas.Rectangle(QRect(aLeft, mid - w / 2, aRight - aLeft, w));
      break;
    case TZVBreakStyle::zvbs3d:
      aCanvas.SetPen(clBtnShadow, 1, TZVPenStyle::psSolid);
      // Draws the left and top edges in the shadow colour, starting from the bottom left. With mid
      // = 100 and w = 5 the edges run between rows 98 and 102.
      aCanvas.MoveTo(aLeft, mid - w / 2 + w - 1);
      aCanvas.LineTo(aLeft, mid - w / 2);
      aCanvas.LineTo(aRight, mid - w / 2);
      // Only the pen changes here. The right and bottom edges continue from the top right corner
      // where the last line ended, so no MoveTo may be dropped in between.
      aCanvas.SetPen(clBtnFace, 1, TZVPenStyle::psSolid);
      aCanvas.LineTo(aRight, mid - w / 2 + w - 1);
      aCanvas.LineTo(aLeft, mid - w / 2 + w - 1);
      break;
  }
}

// --- tab ---

TZVTabItemInfo::TZVTabItemInfo(TCustomZVData* aZVData) : TZVSimpleRectItemInfo(aZVData) { StyleNo = zvsTab; }

std::unique_ptr<TCustomZVItemInfo> TZVTabItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVTabItemInfo>(aZVData);
}

void TZVTabItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  // TextStyleNo is copied apart from StyleNo, which in a tab holds the item kind zvsTab and not a
  // text style.
  if (auto* src = dynamic_cast<const TZVTabItemInfo*>(&aSource)) TextStyleNo = src->TextStyleNo;
  TZVSimpleRectItemInfo::Assign(aSource);
}

bool TZVTabItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpDrawingChangesFont:
    case TZVItemBoolProperty::zvbpAlwaysInText:
    // These answers tie the tab to the text around it: it is treated as part of the text, and its
    // look comes from its associated text style.
    case TZVItemBoolProperty::zvbpSwitchToAssStyleNo: return true;
    default: return TZVSimpleRectItemInfo::GetBoolValue(aProp);
  }
}

bool TZVTabItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  switch (aProp) {
    case TZVItemBoolPropertyEx::zvbpPrintToBMP: return false;
    // A tab is a jump when its text style is one, so a link running across a tab is not
    // interrupted.
    case TZVItemBoolPropertyEx::zvbpJump: return TextStyleJump(aZVStyle, GetActualTextStyleNo(aZVStyle));
    case TZVItemBoolPropertyEx::zvbpActualPrintSize: return true;
    default: return TZVSimpleRectItemInfo::GetBoolValueEx(aProp, aZVStyle);
  }
}

void TZVTabItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  TZVSimpleRectItemInfo::MarkStylesInUse(aData);
  if (TextStyleNo != ZVStyleNoParaDefault) TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), TextStyleNo);
}

void TZVTabItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  TZVSimpleRectItemInfo::UpdateStyles(aData);
  // The tab's reference to the style table is TextStyleNo, so that is the number to follow the
  // cleaned table. StyleNo must keep its value, or the item would stop being a tab.
  if (aData.TextStyles() && TextStyleNo >= 0 && TextStyleNo < aData.UsedTextStyles().Count())
    TextStyleNo = TZVDeleteUnusedStylesData::Renumbered(aData.UsedTextStyles(), TextStyleNo);
}

// --- rectangle ---

void TZVRectItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVRectItemInfo*>(&aSource)) {
    MinHeightOnPage = src->MinHeightOnPage;
    VAlign = src->VAlign;
    VShift = src->VShift;
    VShiftAbs = src->VShiftAbs;
    Spacing = src->Spacing;
    BorderWidth = src->BorderWidth;
    OuterHSpacing = src->OuterHSpacing;
    OuterVSpacing = src->OuterVSpacing;
    BackgroundColor = src->BackgroundColor;
    BorderColor = src->BorderColor;
  }
  TZVSimpleRectItemInfo::Assign(aSource);
}

void TZVRectItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                              TZVStyleUnits aNewUnits, bool aRecursive) {
  Spacing = ConvertLength(aZVStyle, Spacing, aOldUnits, aNewUnits);
  BorderWidth = ConvertLength(aZVStyle, BorderWidth, aOldUnits, aNewUnits);
  OuterHSpacing = ConvertLength(aZVStyle, OuterHSpacing, aOldUnits, aNewUnits);
  OuterVSpacing = ConvertLength(aZVStyle, OuterVSpacing, aOldUnits, aNewUnits);
  // The shift is a length only when VShiftAbs is set. Otherwise it does not depend on units, and
  // converting it would move the item.
  if (VShiftAbs) VShift = ConvertLength(aZVStyle, VShift, aOldUnits, aNewUnits);
}

bool TZVRectItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  // Floating is not stored but follows from the alignment, so changing VAlign to or from a side
  // also changes how the item takes part in the line.
  if (aProp == TZVItemBoolProperty::zvbpFloating)
    return VAlign == TZVVAlign::zvvaLeft || VAlign == TZVVAlign::zvvaRight;
  return TZVSimpleRectItemInfo::GetBoolValue(aProp);
}

bool TZVRectItemInfo::SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) {
  using P = TZVExtraItemProperty;
  switch (aProp) {
    case P::zvepVShift: VShift = aValue; return true;
    case P::zvepVShiftAbs: VShiftAbs = aValue != 0; return true;
    // Negative lengths are stored as zero and still reported as accepted: -4 gives 0 and true. The
    // same goes for the border width and the outer spacings.
    case P::zvepSpacing: Spacing = std::max(0, aValue); return true;
    case P::zvepBorderWidth: BorderWidth = std::max(0, aValue); return true;
    case P::zvepColor: BackgroundColor = aValue; return true;
    case P::zvepBorderColor: BorderColor = aValue; return true;
    case P::zvepOuterHSpacing: OuterHSpacing = std::max(0, aValue); return true;
    case P::zvepOuterVSpacing: OuterVSpacing = std::max(0, aValue); return true;
    case P::zvepVAlign:
      // Unlike the lengths, a number outside the enumeration is refused and the old alignment
      // stays. The upper limit relies on zvvaRight being the last value, so a value added after it
      // needs a new limit here.
      if (aValue < 0 || aValue > static_cast<int>(TZVVAlign::zvvaRight)) return false;
      VAlign = static_cast<TZVVAlign>(aValue);
      return true;
    default: return TZVSimpleRectItemInfo::SetExtraIntProperty(aProp, aValue);
  }
}

bool TZVRectItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  using P = TZVExtraItemProperty;
  switch (aProp) {
    case P::zvepVShift: aValue = VShift; return true;
    case P::zvepVShiftAbs: aValue = VShiftAbs ? 1 : 0; return true;
    case P::zvepSpacing: aValue = Spacing; return true;
    case P::zvepBorderWidth: aValue = BorderWidth; return true;
    case P::zvepColor: aValue = BackgroundColor; return true;
    case P::zvepBorderColor: aValue = BorderColor; return true;
    case P::zvepOuterHSpacing: aValue = OuterHSpacing; return true;
    case P::zvepOuterVSpacing: aValue = OuterVSpacing; return true;
    case P::zvepVAlign: aValue = static_cast<std::int32_t>(VAlign); return true;
    default: return TZVSimpleRectItemInfo::GetExtraIntProperty(aProp, aValue);
  }
}

int TZVRectItemInfo::BorderPixels(const TZVStyle* aZVStyle, TZVStyleLength aValue, int aPixelsPerInch) const {
  return PixelsOf(aZVStyle, aValue, aPixelsPerInch);
}

// The border amount is converted to pixels first and then doubled, so both sides come out equal.
// An image of 100 pixels with 3 pixels on a side gives 106.
int TZVRectItemInfo::GetWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  return GetImageWidth(aZVStyle, aPixelsPerInch) + 2 * BorderPixels(aZVStyle, GetBorderWidth(), aPixelsPerInch);
}

int TZVRectItemInfo::GetHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  return GetImageHeight(aZVStyle, aPixelsPerInch) + 2 * BorderPixels(aZVStyle, GetBorderHeight(), aPixelsPerInch);
}

void TZVRectItemInfo::PaintDef(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                               const TZVDrawLineInfo& aDli, TCustomZVData* aZVData, bool aPaintBackground) {
  using vlx::canvas::TZVBrushStyle;
  using vlx::canvas::TZVPenStyle;
  const TZVStyle* style = StyleOf(aZVData);
  const int ppi = aCanvas.PixelsPerInch();
  const int oh = BorderPixels(style, OuterHSpacing, ppi);
  const int ov = BorderPixels(style, OuterVSpacing, ppi);
  // The outer spacing lies outside the background and the border, so it is taken off both sides. A
  // width of 120 with a spacing of 5 gives a box of 110 that starts 5 pixels in.
  QRect box(aX + oh, aY + ov, aDli.Width - 2 * oh, aDli.Height - 2 * ov);
  if (aPaintBackground) {
    TColor fill = BackgroundColor;
    if (aState.Contains(TZVItemDrawState::zvidsSelected) && style) {
      const bool focused = aState.Contains(TZVItemDrawState::zvidsControlFocused);
      // The selection colour takes the place of the background colour, so a selected item is
      // filled even when its own background is clNone.
      fill = style->GetSelectionColor(focused, true);
      // Without the focus the box grows by one pixel on each side, from 110 to 112 wide. The
      // border below is drawn around this larger box too.
      if (!focused) box.adjust(-1, -1, 1, 1);
    }
    if (fill != clNone) {
      aCanvas.SetBrush(fill, TZVBrushStyle::bsSolid);
      aCanvas.FillRect(box);
    }
  }
  // Tests the stored width and not the pixels, so a thin border that rounds to zero pixels is
  // still drawn one pixel wide.
  if (BorderWidth > 0 && BorderColor != clNone) {
    aCanvas.SetPen(BorderColor, std::max(1, BorderPixels(style, BorderWidth, ppi)), TZVPenStyle::psInsideFrame);
    // The clear brush keeps Rectangle from painting over the background that was just filled.
    aCanvas.SetBrush(clNone, TZVBrushStyle::bsClear);
    aCanvas.Rectangle(box);
  }
}

// --- picture ---

namespace {

// A document may be absent or have no root properties. The result is then nullptr, and the
// picture's holder is made without a cache.
TZVGraphicCache* CacheOf(TCustomZVData* aZVData) {
  if (!aZVData) return nullptr;
  TZVDataRootProperties* props = aZVData->RootProperties();
  return props ? &props->GraphicCache() : nullptr;
}

}  // namespace

TZVGraphicItemInfo::TZVGraphicItemInfo(TCustomZVData* aZVData)
    : TZVRectItemInfo(aZVData), FHolder(std::make_unique<TZVGraphicHolder>(CacheOf(aZVData))) {
  StyleNo = zvsPicture;
}

TZVGraphicItemInfo::TZVGraphicItemInfo(TCustomZVData* aZVData, std::unique_ptr<TZVGraphic> aImage, TZVVAlign aVAlign)
    : TZVGraphicItemInfo(aZVData) {
  FHolder->SetGraphic(std::move(aImage));
  VAlign = aVAlign;
}

std::unique_ptr<TCustomZVItemInfo> TZVGraphicItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVGraphicItemInfo>(aZVData);
}

void TZVGraphicItemInfo::SetImage(std::unique_ptr<TZVGraphic> aImage, TCustomZVData* aZVData) {
  // The caller may pass back the very picture the holder already has. Releasing the pointer leaves
  // the holder as its one owner; otherwise the picture would be deleted on return while still in
  // use.
  if (aImage && aImage.get() == FHolder->GetGraphicAsIs()) {
    aImage.release();
    return;
  }
  FHolder->SetGraphic(std::move(aImage));
  // Done after the new picture is in place, so that the animation is judged by the new picture and
  // not the old one.
  UpdateAnimator(aZVData);
}

void TZVGraphicItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVGraphicItemInfo*>(&aSource)) {
    Alt = src->Alt;
    Resizable = src->Resizable;
    ImageFileName = src->ImageFileName;
    ImageWidth = src->ImageWidth;
    ImageHeight = src->ImageHeight;
    NoHTMLImageSize = src->NoHTMLImageSize;
    // The order matters: the old picture is dropped while the old sharing flag still holds, then
    // the source's flag is taken over, and then the holder copies the picture under that flag.
    FHolder->SetGraphic(nullptr);
    FHolder->SetShared(src->Shared());
    FHolder->Assign(*src->FHolder);
  }
  TZVRectItemInfo::Assign(aSource);
}

bool TZVGraphicItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpValid: return !FHolder->IsEmpty();
    case TZVItemBoolProperty::zvbpDrawingChangesFont: return true;
    case TZVItemBoolProperty::zvbpResizable: {
      const TZVGraphicClass* c = FHolder->GraphicClass();
      // Resizing needs three things together: a picture, a graphic class whose handler can scale
      // it, and the item's own flag. Setting Resizable alone may therefore still give false.
      return !FHolder->IsEmpty() && c && GlobalGraphicHandler().IsResizeable2(*c) && Resizable;
    }
    case TZVItemBoolProperty::zvbpResizeHandlesOutside: return false;  // no animator here
    default: return TZVRectItemInfo::GetBoolValue(aProp);
  }
}

bool TZVGraphicItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  switch (aProp) {
    case TZVItemBoolPropertyEx::zvbpDisplayActiveState:
    case TZVItemBoolPropertyEx::zvbpPrintToBMPIfNoMetafiles: return true;
    case TZVItemBoolPropertyEx::zvbpPrintToBMP: {
      const TZVGraphicClass* c = FHolder->GraphicClass();
      // An unknown class counts as not vector, so an empty holder or an unrecognised picture is
      // printed through a bitmap.
      return !(c && GlobalGraphicHandler().IsVectorGraphic2(*c));
    }
    default: return TZVRectItemInfo::GetBoolValueEx(aProp, aZVStyle);
  }
}

bool TZVGraphicItemInfo::SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) {
  using P = TZVExtraItemProperty;
  switch (aProp) {
    // Stored without a limit, since zero and below have a meaning: the picture is shown in its
    // natural size.
    case P::zvepImageWidth: ImageWidth = aValue; return true;
    case P::zvepImageHeight: ImageHeight = aValue; return true;
    case P::zvepTransparent: FHolder->SetTransparent(aValue != 0); return true;
    case P::zvepTransparentMode:
      // The value 1 means fixed and every other number means automatic, so an unexpected number
      // does not fail.
      FHolder->SetTransparentMode(aValue == 1 ? TTransparentMode::tmFixed : TTransparentMode::tmAuto);
      return true;
    case P::zvepTransparentColor: FHolder->SetTransparentColor(aValue); return true;
    case P::zvepMinHeightOnPage: MinHeightOnPage = aValue; return true;
    case P::zvepResizable: Resizable = aValue != 0; return true;
    case P::zvepNoHTMLImageSize: NoHTMLImageSize = aValue != 0; return true;
    case P::zvepAnimationInterval: Interval = aValue; return true;
    case P::zvepShared: SetShared(aValue != 0); return true;
    default: return TZVRectItemInfo::SetExtraIntProperty(aProp, aValue);
  }
}

bool TZVGraphicItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  using P = TZVExtraItemProperty;
  switch (aProp) {
    case P::zvepImageWidth: aValue = ImageWidth; return true;
    case P::zvepImageHeight: aValue = ImageHeight; return true;
    case P::zvepTransparent:
    case P::zvepTransparentMode:
    case P::zvepTransparentColor: {
      // Read only from a bitmap.
      if (!FHolder->IsImageOfClass(BitmapClass())) return false;
      aValue = aProp == P::zvepTransparent       ? (FHolder->Transparent() ? 1 : 0)
               : aProp == P::zvepTransparentMode ? static_cast<std::int32_t>(FHolder->TransparentMode())
                                                 : FHolder->TransparentColor();
      return true;
    }
    case P::zvepMinHeightOnPage: aValue = MinHeightOnPage; return true;
    case P::zvepResizable: aValue = Resizable ? 1 : 0; return true;
    case P::zvepNoHTMLImageSize: aValue = NoHTMLImageSize ? 1 : 0; return true;
    case P::zvepAnimationInterval: aValue = Interval; return true;
    case P::zvepShared: aValue = Shared() ? 1 : 0; return true;
    default: return TZVRectItemInfo::GetExtraIntProperty(aProp, aValue);
  }
}

bool TZVGraphicItemInfo::SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) {
  switch (aProp) {
    case TZVExtraItemStrProperty::zvespAlt: Alt = aValue; return true;
    case TZVExtraItemStrProperty::zvespImageFileName: ImageFileName = aValue; return true;
    default: return TZVRectItemInfo::SetExtraStrProperty(aProp, aValue);
  }
}

bool TZVGraphicItemInfo::GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const {
  switch (aProp) {
    case TZVExtraItemStrProperty::zvespAlt: aValue = Alt; return true;
    case TZVExtraItemStrProperty::zvespImageFileName: aValue = ImageFileName; return true;
    default: return TZVRectItemInfo::GetExtraStrProperty(aProp, aValue);
  }
}

void TZVGraphicItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                                 TZVStyleUnits aNewUnits, bool aRecursive) {
  TZVRectItemInfo::ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits, aRecursive);
  // Zero stands for the natural size and has no unit, so only an explicit size is converted.
  if (ImageWidth > 0) ImageWidth = ConvertLength(aZVStyle, ImageWidth, aOldUnits, aNewUnits);
  if (ImageHeight > 0) ImageHeight = ConvertLength(aZVStyle, ImageHeight, aOldUnits, aNewUnits);
}

int TZVGraphicItemInfo::GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  if (ImageWidth > 0) return PixelsOf(aZVStyle, ImageWidth, aPixelsPerInch);
  // The natural size is counted at 96 pixels per inch and scaled to the target: 200 pixels become
  // 300 at 144 and 400 at 192. An explicit size goes through the style's units instead.
  return MulDiv(FHolder->Width(), aPixelsPerInch, 96);
}

int TZVGraphicItemInfo::GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  if (ImageHeight > 0) return PixelsOf(aZVStyle, ImageHeight, aPixelsPerInch);
  return MulDiv(FHolder->Height(), aPixelsPerInch, 96);
}

void TZVGraphicItemInfo::Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                               const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  // Background and border come first so that the picture lies on top of them. They are also drawn
  // when there is no picture to follow.
  PaintDef(aX, aY, aCanvas, aState, aDli, aZVData, true);
  TZVGraphic* g = FHolder->Graphic();
  if (!g) return;
  const TZVStyle* style = StyleOf(aZVData);
  const int ppi = aCanvas.PixelsPerInch();
  const int bw = BorderPixels(style, GetBorderWidth(), ppi);
  const int bh = BorderPixels(style, GetBorderHeight(), ppi);
  // The picture starts inside the border and spacing. This uses the same border amounts as
  // GetWidth and GetHeight, so what is painted fits the space reserved in layout.
  const QRectF rect(aX + bw, aY + bh, GetImageWidth(style, ppi), GetImageHeight(style, ppi));
  // An EMF or WMF picture goes as its records, which the canvas plays.
  if (const auto* metafile = dynamic_cast<const TZVMetafile*>(g)) {
    aCanvas.DrawMetafile(rect, metafile->Data(), metafile->Enhanced() ? "emf" : "wmf");
    return;
  }
  // The stored bytes go along, so a PDF can embed them as they are.
  vlx::canvas::TZVCanvasImage image;
  image.Image = g->Image();
  // The format is told from the first bytes of the data, not from the file name. For other formats
  // Encoded stays unset, and the canvas has just the decoded image to work with.
  if (g->Data().startsWith("\x89PNG")) {
    image.Encoded = g->Data();
    image.Format = "png";
  } else if (g->Data().startsWith("\xFF\xD8")) {
    image.Encoded = g->Data();
    image.Format = "jpeg";
  }
  aCanvas.DrawImage(rect, image);
}

TZVHotGraphicItemInfo::TZVHotGraphicItemInfo(TCustomZVData* aZVData) : TZVGraphicItemInfo(aZVData) {
  StyleNo = zvsHotPicture;
}

TZVHotGraphicItemInfo::TZVHotGraphicItemInfo(TCustomZVData* aZVData, std::unique_ptr<TZVGraphic> aImage,
                                             TZVVAlign aVAlign)
    : TZVGraphicItemInfo(aZVData, std::move(aImage), aVAlign) {
  // Written after the base constructor, which has already set zvsPicture. Without this line the
  // item would be taken for a plain picture.
  StyleNo = zvsHotPicture;
}

std::unique_ptr<TCustomZVItemInfo> TZVHotGraphicItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVHotGraphicItemInfo>(aZVData);
}

bool TZVHotGraphicItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  // The whole picture is a link by its kind, so no text style is asked, unlike in a text item or a
  // tab.
  if (aProp == TZVItemBoolPropertyEx::zvbpJump || aProp == TZVItemBoolPropertyEx::zvbpAllowsFocus ||
      aProp == TZVItemBoolPropertyEx::zvbpXORFocus)
    return true;
  return TZVGraphicItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

// --- bullet and hotspot ---

TZVBulletItemInfo::TZVBulletItemInfo(TCustomZVData* aZVData) : TZVRectItemInfo(aZVData) { StyleNo = zvsBullet; }

TZVBulletItemInfo::TZVBulletItemInfo(TCustomZVData* aZVData, int aImageIndex, IZVImageList* aImageList,
                                     TZVVAlign aVAlign)
    : TZVRectItemInfo(aZVData), ImageList(aImageList), ImageIndex(aImageIndex) {
  StyleNo = zvsBullet;
  VAlign = aVAlign;
}

std::unique_ptr<TCustomZVItemInfo> TZVBulletItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVBulletItemInfo>(aZVData);
}

void TZVBulletItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVBulletItemInfo*>(&aSource)) {
    // The pointer is copied and not the list, so both items draw from the same images. Nothing
    // here frees the list, and it must outlive the items that point to it.
    ImageList = src->ImageList;
    ImageIndex = src->ImageIndex;
    NoHTMLImageSize = src->NoHTMLImageSize;
  }
  TZVRectItemInfo::Assign(aSource);
}

bool TZVBulletItemInfo::SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) {
  if (aProp == TZVExtraItemProperty::zvepNoHTMLImageSize) {
    NoHTMLImageSize = aValue != 0;
    return true;
  }
  return TZVRectItemInfo::SetExtraIntProperty(aProp, aValue);
}

bool TZVBulletItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  if (aProp == TZVExtraItemProperty::zvepNoHTMLImageSize) {
    aValue = NoHTMLImageSize ? 1 : 0;
    return true;
  }
  return TZVRectItemInfo::GetExtraIntProperty(aProp, aValue);
}

bool TZVBulletItemInfo::SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) {
  if (aProp == TZVExtraItemStrProperty::zvespAlt) {
    Alt = aValue;
    return true;
  }
  return TZVRectItemInfo::SetExtraStrProperty(aProp, aValue);
}

bool TZVBulletItemInfo::GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const {
  if (aProp == TZVExtraItemStrProperty::zvespAlt) {
    aValue = Alt;
    return true;
  }
  return TZVRectItemInfo::GetExtraStrProperty(aProp, aValue);
}

bool TZVBulletItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  // A bullet counts as valid once it has a list. The image index is not looked at.
  if (aProp == TZVItemBoolProperty::zvbpValid) return ImageList != nullptr;
  return TZVRectItemInfo::GetBoolValue(aProp);
}

bool TZVBulletItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpDisplayActiveState || aProp == TZVItemBoolPropertyEx::zvbpImageSizeInDocDPI)
    return true;
  return TZVRectItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

bool TZVBulletItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  if (aProp == 200) {
    ImageIndex = aValue;
    return true;
  }
  return TZVRectItemInfo::SetExtraIntPropertyEx(aProp, aValue);
}

bool TZVBulletItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  if (aProp == 200) {
    aValue = ImageIndex;
    return true;
  }
  return TZVRectItemInfo::GetExtraIntPropertyEx(aProp, aValue);
}

int TZVBulletItemInfo::GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  // The size is returned unscaled at any resolution, and GetBoolValueEx tells callers so through
  // zvbpImageSizeInDocDPI. Scaling in one place without the other would make the two disagree.
  return ImageList ? ImageList->Width() : 0;
}

int TZVBulletItemInfo::GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  return ImageList ? ImageList->Height() : 0;
}

void TZVBulletItemInfo::Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                              const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  PaintDef(aX, aY, aCanvas, aState, aDli, aZVData, true);
  // Without a list the item has no size of its own and no image, so background and border are all
  // there is to paint.
  if (!ImageList) return;
  const TZVStyle* style = StyleOf(aZVData);
  const int ppi = aCanvas.PixelsPerInch();
  const int bw = BorderPixels(style, GetBorderWidth(), ppi);
  const int bh = BorderPixels(style, GetBorderHeight(), ppi);
  // The hover state chooses which image is shown, so moving the mouse over the item can change the
  // picture without changing the item.
  const int index = GetImageIndex(aState.Contains(TZVItemDrawState::zvidsHover));
  aCanvas.DrawImage(QRect(aX + bw, aY + bh, ImageList->Width(), ImageList->Height()), ImageList->Image(index));
}

TZVHotspotItemInfo::TZVHotspotItemInfo(TCustomZVData* aZVData) : TZVBulletItemInfo(aZVData) { StyleNo = zvsHotspot; }

TZVHotspotItemInfo::TZVHotspotItemInfo(TCustomZVData* aZVData, int aImageIndex, int aHotImageIndex,
                                       IZVImageList* aImageList, TZVVAlign aVAlign)
    : TZVBulletItemInfo(aZVData, aImageIndex, aImageList, aVAlign), HotImageIndex(aHotImageIndex) {
  // Replaces the zvsBullet set by the base constructor.
  StyleNo = zvsHotspot;
}

std::unique_ptr<TCustomZVItemInfo> TZVHotspotItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVHotspotItemInfo>(aZVData);
}

void TZVHotspotItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  // HotImageIndex is handled here, and the list and the normal index by the bullet's Assign. A
  // plain bullet as the source therefore still passes on its image but leaves the hot index alone.
  if (auto* src = dynamic_cast<const TZVHotspotItemInfo*>(&aSource)) HotImageIndex = src->HotImageIndex;
  TZVBulletItemInfo::Assign(aSource);
}

bool TZVHotspotItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpJump || aProp == TZVItemBoolPropertyEx::zvbpAllowsFocus ||
      aProp == TZVItemBoolPropertyEx::zvbpXORFocus)
    return true;
  // Hovering changes the look only when the two images differ: 3 and 3 gives false, 3 and 4 gives
  // true.
  if (aProp == TZVItemBoolPropertyEx::zvbpHotColdJump) return ImageIndex != HotImageIndex;
  return TZVBulletItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

bool TZVHotspotItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  // The number 201 continues the bullet's 200, which the base class still answers, so a new
  // property added to the bullet must not take 201.
  if (aProp == 201) {
    HotImageIndex = aValue;
    return true;
  }
  return TZVBulletItemInfo::SetExtraIntPropertyEx(aProp, aValue);
}

bool TZVHotspotItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  if (aProp == 201) {
    aValue = HotImageIndex;
    return true;
  }
  return TZVBulletItemInfo::GetExtraIntPropertyEx(aProp, aValue);
}

// --- control ---

TZVControlItemInfo::TZVControlItemInfo(TCustomZVData* aZVData) : TZVRectItemInfo(aZVData) { StyleNo = zvsComponent; }

TZVControlItemInfo::TZVControlItemInfo(TCustomZVData* aZVData, std::unique_ptr<TZVControlData> aControl,
                                       TZVVAlign aVAlign)
    : TZVControlItemInfo(aZVData) {
  // Ownership passes to a raw pointer, because whether the item deletes the control depends on
  // FShared and can change later.
  FControl = aControl.release();
  VAlign = aVAlign;
}

TZVControlItemInfo::~TZVControlItemInfo() {
  // A shared control belongs to someone else and is left alive. Deleting nullptr does nothing, so
  // an item without a control needs no test.
  if (!FShared) delete FControl;
}

std::unique_ptr<TCustomZVItemInfo> TZVControlItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVControlItemInfo>(aZVData);
}

void TZVControlItemInfo::SetControl(std::unique_ptr<TZVControlData> aControl) {
  // The flag belongs to the item and not to one control: it decides the fate of the old control
  // here and later that of the new one. A change of sharing therefore has to be made with both in
  // mind.
  if (!FShared) delete FControl;
  FControl = aControl.release();
}

void TZVControlItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVControlItemInfo*>(&aSource)) {
    // The settings are copied but the control is not, since two items holding one pointer would
    // both delete it. The target keeps whatever control it had.
    PercentWidth = src->PercentWidth;
    Resizable = src->Resizable;
    Visible = src->Visible;
    DPIScalable = src->DPIScalable;
  }
  TZVRectItemInfo::Assign(aSource);
}

bool TZVControlItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpSpecialPrintImageWidth: return PercentWidth != 0;
    case TZVItemBoolProperty::zvbpValid: return FControl != nullptr;
    // A width given in percent follows the document's width, so resizing by hand is turned off
    // while PercentWidth is not zero.
    case TZVItemBoolProperty::zvbpResizable: return Resizable && PercentWidth == 0;
    case TZVItemBoolProperty::zvbpImmediateControlOwner:
    case TZVItemBoolProperty::zvbpResizeHandlesOutside: return true;
    default: return TZVRectItemInfo::GetBoolValue(aProp);
  }
}

bool TZVControlItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  switch (aProp) {
    case TZVItemBoolPropertyEx::zvbpAllowsFocus:
    case TZVItemBoolPropertyEx::zvbpXORFocus: return false;
    // A percentage from 1 to 100 counts as a real share of the page width. At 0 or 150 the answer
    // is false.
    case TZVItemBoolPropertyEx::zvbpActualPrintSize: return PercentWidth >= 1 && PercentWidth <= 100;
    case TZVItemBoolPropertyEx::zvbpDisplayActiveState:
    case TZVItemBoolPropertyEx::zvbpImageSizeInDocDPI: return true;
    default: return TZVRectItemInfo::GetBoolValueEx(aProp, aZVStyle);
  }
}

bool TZVControlItemInfo::SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) {
  using P = TZVExtraItemProperty;
  switch (aProp) {
    case P::zvepMinHeightOnPage: MinHeightOnPage = aValue; return true;
    case P::zvepResizable: Resizable = aValue != 0; return true;
    case P::zvepVisible:
      Visible = aValue != 0;
      // The item remembers the setting in any case, but passes it on only to a control that has a
      // parent. A control kept in the undo list thus stays hidden when this property changes.
      if (FControl && FControl->HasParent) FControl->Visible = Visible;
      return true;
    // From here on the flag decides whether the destructor and SetControl delete the control.
    // Clearing it makes the item the owner again.
    case P::zvepShared: FShared = aValue != 0; return true;
    default: return TZVRectItemInfo::SetExtraIntProperty(aProp, aValue);
  }
}

bool TZVControlItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  using P = TZVExtraItemProperty;
  switch (aProp) {
    case P::zvepMinHeightOnPage: aValue = MinHeightOnPage; return true;
    case P::zvepResizable: aValue = Resizable ? 1 : 0; return true;
    case P::zvepVisible: aValue = Visible ? 1 : 0; return true;
    case P::zvepShared: aValue = FShared ? 1 : 0; return true;
    default: return TZVRectItemInfo::GetExtraIntProperty(aProp, aValue);
  }
}

bool TZVControlItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  // Stored as given, with no limit to 0 to 100. Zero means that the control's own width is used.
  if (aProp == 200) {
    PercentWidth = aValue;
    return true;
  }
  if (aProp == 201) {
    DPIScalable = aValue != 0;
    return true;
  }
  return TZVRectItemInfo::SetExtraIntPropertyEx(aProp, aValue);
}

bool TZVControlItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  if (aProp == 200) {
    aValue = PercentWidth;
    return true;
  }
  if (aProp == 201) {
    aValue = DPIScalable ? 1 : 0;
    return true;
  }
  return TZVRectItemInfo::GetExtraIntPropertyEx(aProp, aValue);
}

bool TZVControlItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  bool ok = false;
  int v = aValue.trimmed().toInt(&ok);
  // Text that is not a whole number counts as zero: " 50 " gives 50, while "50%" gives 0, which
  // turns the percent width off. Such a value is still reported as accepted.
  if (!ok) v = 0;
  if (aPropName == "percentwidth") {
    PercentWidth = v;
    return true;
  }
  if (aPropName == "dpiscalable") {
    DPIScalable = v != 0;
    return true;
  }
  // The base class gets the original text and not the number, because its properties may be read
  // differently.
  return TZVRectItemInfo::SetExtraCustomProperty(aPropName, aValue);
}

int TZVControlItemInfo::GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  // The control's own width is returned without scaling, in line with zvbpImageSizeInDocDPI.
  // Without a control the item is just its border and spacing.
  return FControl ? FControl->Width : 0;
}

int TZVControlItemInfo::GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  return FControl ? FControl->Height : 0;
}

int TZVControlItemInfo::GetMinWidth(const TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                                    TCustomZVData* aZVData) const {
  const TZVStyle* style = StyleOf(aZVData);
  const int ppi = aSad ? aSad->ppixDevice : (aZVData ? aZVData->GetDocumentPixelsPerInch() : 96);
  // A control sized in percent can shrink with the document, so a small fixed minimum of 20 stands
  // in for its width. Otherwise its full width has to fit.
  const int content = PercentWidth != 0 ? 20 : (FControl ? FControl->Width : 0);
  // The content is in screen pixels and needs scaling, while the border is already computed at the
  // device's resolution. With no scaling, 20 plus a border of 2 on both sides gives 24.
  return ScreenToDeviceX(content, aSad) + 2 * BorderPixels(style, GetBorderWidth(), ppi);
}

void TZVControlItemInfo::Inserting(TCustomZVData* aZVData, QString& aText, bool aSafe) {
  if (FControl) {
    // The control is hidden until the layout gives it a place, so that it does not show up at an
    // old position.
    FControl->Visible = false;
    // It counts as having a parent only for a safe insertion into an actual document. Both fields
    // are set before the event, so the handler sees the control in its new state.
    FControl->HasParent = aSafe && aZVData;
    if (aZVData)
      if (TZVDataRootEvents* ev = aZVData->RootEvents()) ev->DoOnInsertControl(*FControl);
  }
  TZVRectItemInfo::Inserting(aZVData, aText, aSafe);
}

void TZVControlItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  if (FControl) {
    // The control is hidden and detached first, so that whoever handles the action below finds it
    // already out of the document.
    FControl->Visible = false;
    FControl->HasParent = false;
  }
  if (aZVData) aZVData->ControlAction(aZVData, TZVControlAction::zvcaMoveToUndoList, aItemNo, this);
  TZVRectItemInfo::MovingToUndoList(aItemNo, aZVData);
}

void TZVControlItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  // Here the action comes before the flag, the reverse of MovingToUndoList: the control counts as
  // attached again only after the document has dealt with its return. It stays hidden at this
  // point.
  if (aZVData) aZVData->ControlAction(aZVData, TZVControlAction::zvcaMoveFromUndoList, aItemNo, this);
  if (FControl) FControl->HasParent = true;
}

void TZVControlItemInfo::Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                               const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  // Paints the background and border alone, and nothing for an invisible item. The control's own
  // content is not drawn here.
  if (Visible) PaintDef(aX, aY, aCanvas, aState, aDli, aZVData, true);
}

// --- list marker ---

TZVMarkerItemInfo::TZVMarkerItemInfo(TCustomZVData* aZVData) : TZVSimpleRectItemInfo(aZVData) {
  StyleNo = zvsListMarker;
}

TZVMarkerItemInfo::TZVMarkerItemInfo(TCustomZVData* aZVData, int aListNo, int aLevel, int aStartFrom, bool aReset)
    : TZVMarkerItemInfo(aZVData) {
  // The delegated constructor has already set StyleNo, so only the list data remains to be filled
  // in.
  Marker = TZVMarker(aListNo, aLevel, aStartFrom, aReset);
}

std::unique_ptr<TCustomZVItemInfo> TZVMarkerItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVMarkerItemInfo>(aZVData);
}

// Tells whether the marker's list exists in this style, to be asked before ListNo is used as an
// index. With two list styles, 0 and 1 give true while -1 and 2 give false.
bool TZVMarkerItemInfo::HasList(const TZVStyle& aZVStyle) const {
  return Marker.ListNo >= 0 && Marker.ListNo < aZVStyle.ListStyles().Count();
}

void TZVMarkerItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVMarkerItemInfo*>(&aSource)) {
    // Copied field by field, so anything else that Marker holds keeps the target's own value. A
    // new field that should travel with a copy has to be added here.
    Marker.ListNo = src->Marker.ListNo;
    Marker.Level = src->Marker.Level;
    Marker.StartFrom = src->Marker.StartFrom;
    Marker.Reset = src->Marker.Reset;
    Marker.NoHTMLImageSize = src->Marker.NoHTMLImageSize;
  }
  TZVSimpleRectItemInfo::Assign(aSource);
}

bool TZVMarkerItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  if (aProp == TZVItemBoolProperty::zvbpNoHTML_P) return true;
  return TZVSimpleRectItemInfo::GetBoolValue(aProp);
}

void TZVMarkerItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  TZVSimpleRectItemInfo::MarkStylesInUse(aData);
  TZVDeleteUnusedStylesData::Mark(aData.UsedListStyles(), Marker.ListNo);
}

void TZVMarkerItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  TZVSimpleRectItemInfo::UpdateStyles(aData);
  // The marker's list number follows the cleaned list table, just as text numbers follow theirs. A
  // number that points to no list, such as -1, is left unchanged.
  if (aData.ListStyles() && Marker.ListNo >= 0 && Marker.ListNo < aData.UsedListStyles().Count())
    Marker.ListNo = TZVDeleteUnusedStylesData::Renumbered(aData.UsedListStyles(), Marker.ListNo);
}

bool TZVMarkerItemInfo::SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) {
  if (aProp == TZVExtraItemProperty::zvepNoHTMLImageSize) {
    // The flag lives in Marker and not in the item, so Assign copies it along with the other list
    // data.
    Marker.NoHTMLImageSize = aValue != 0;
    return true;
  }
  return TZVSimpleRectItemInfo::SetExtraIntProperty(aProp, aValue);
}

bool TZVMarkerItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  if (aProp == TZVExtraItemProperty::zvepNoHTMLImageSize) {
    aValue = Marker.NoHTMLImageSize ? 1 : 0;
    return true;
  }
  return TZVSimpleRectItemInfo::GetExtraIntProperty(aProp, aValue);
}

}  // namespace vlx::model
