/*
 * Supplies the base behaviour shared by document items: paragraph and break flags, style numbers,
 * extra properties, copying and the live-spelling ranges. Derived kinds override the virtual
 * methods and hand what they don't know to the base, while fixed wrappers such as the Ex size
 * methods call back into those overrides. Deleting unused styles is a sequence over one shared
 * TZVDeleteUnusedStylesData: Init, then MarkStylesInUse on the items, then ConvertFlagsToShifts,
 * then UpdateStyles on the items. The spelling ranges use 1-based offsets into the item's text,
 * and a null list stands for no ranges.
 */
#include "document/model/zvitem.h"

#include <algorithm>

#include "document/model/zvdata.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmath.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::model {

namespace {

// Indexed by the numeric value of TZVExtraItemProperty, so the order must follow the enum exactly:
// entry 11, "unremovable", is the name of zvepDeleteProtect. Entry 0 is the empty name of the
// unknown property.
const char* const kExtraNames[ZVExtraItemPropertyCount] = {
    "",           "vshift",      "vshiftabs",       "width",         "height",    "transparent",
    "tmode",      "tcolor",      "minheightonpage", "spacing",       "resizable", "unremovable",
    "nohtmlsize", "ainterval",   "visible",         "hidden",        "shared",    "borderwidth",
    "color",      "bordercolor", "outerhspacing",   "outervspacing", "valign"};
const char* const kExtraStrNames[ZVExtraItemStrPropertyCount] = {"", "hint", "alt", "filename", "tag"};

}  // namespace

// A value outside the table, for example from a cast number, gives an empty array instead of
// reading past the end.
QByteArray ZVFExtraPropertyName(TZVExtraItemProperty aProp) {
  const int i = static_cast<int>(aProp);
  return i >= 0 && i < ZVExtraItemPropertyCount ? QByteArray(kExtraNames[i]) : QByteArray();
}

QByteArray ZVFExtraStrPropertyName(TZVExtraItemStrProperty aProp) {
  const int i = static_cast<int>(aProp);
  return i >= 0 && i < ZVExtraItemStrPropertyCount ? QByteArray(kExtraStrNames[i]) : QByteArray();
}

// The search starts at 1, which is why the empty name of entry 0 can't match. When nothing is
// found aProp keeps its former value, so the result has to be checked first.
bool FindZVFExtraProperty(const QByteArray& aName, TZVExtraItemProperty& aProp) {
  for (int i = 1; i < ZVExtraItemPropertyCount; ++i)
    if (aName == kExtraNames[i]) {
      aProp = static_cast<TZVExtraItemProperty>(i);
      return true;
    }
  return false;
}

bool FindZVFExtraStrProperty(const QByteArray& aName, TZVExtraItemStrProperty& aProp) {
  for (int i = 1; i < ZVExtraItemStrPropertyCount; ++i)
    if (aName == kExtraStrNames[i]) {
      aProp = static_cast<TZVExtraItemStrProperty>(i);
      return true;
    }
  return false;
}

// The pointer form lets callers pass on an optional device record; with null the value stays in
// screen pixels.
int ScreenToDeviceX(int aValue, const TZVScreenAndDevice* aSad) {
  return aSad ? ScreenToDeviceX(aValue, *aSad) : aValue;
}

int ScreenToDeviceY(int aValue, const TZVScreenAndDevice* aSad) {
  return aSad ? ScreenToDeviceY(aValue, *aSad) : aValue;
}

void TZVCPInfo::Assign(const TZVCPInfo& aSource, bool aTagsArePChars) {
  Name = aSource.Name;
  RaiseEvent = aSource.RaiseEvent;
  Tag = aSource.Tag;
  Persistent = aSource.Persistent;
}

// The copy's links, ItemInfo and ItemNo stay at their defaults, so it belongs to no document chain
// until someone links it.
std::unique_ptr<TZVCPInfo> TZVCPInfo::CreateCopy(bool aTagsArePChars) const {
  auto cp = std::make_unique<TZVCPInfo>();
  cp->Assign(*this, aTagsArePChars);
  return cp;
}

// --- deleting unused styles ---

void TZVDeleteUnusedStylesData::Mark(TZVIntegerList& aList, int aIndex) {
  // Indexes out of range are ignored, so callers can pass -1 or ZVStyleNoParaDefault without
  // testing first.
  if (aIndex >= 0 && aIndex < aList.Count()) aList.Put(aIndex, 1);
}

// Expects shifts, not flags. With the list 1, 0, 2, 2 the kept index 3 becomes 3 - 2 + 1 = 2. A 0
// entry belongs to a dropped style and has no new number.
int TZVDeleteUnusedStylesData::Renumbered(const TZVIntegerList& aList, int aIndex) {
  if (aIndex >= 0 && aIndex < aList.Count()) return aIndex - aList[aIndex] + 1;
  return -1;
}

// Has to run before any item marks its styles, because Mark ignores indexes beyond the list and
// the lists get their size here. The guard keeps a second call from wiping marks already made.
void TZVDeleteUnusedStylesData::Init(TZVStyle& aZVStyle) {
  if (FInitialized) return;
  FInitialized = true;
  // A kind that isn't being cleaned starts with 1 everywhere. Read as a shift, 1 gives i - 1 + 1 =
  // i, so Renumbered leaves the numbers of that kind as they are.
  FUsedTextStyles.InitWith(FTextStyles ? 0 : 1, aZVStyle.TextStyles().Count());
  FUsedParaStyles.InitWith(FParaStyles ? 0 : 1, aZVStyle.ParaStyles().Count());
  FUsedListStyles.InitWith(FListStyles ? 0 : 1, aZVStyle.ListStyles().Count());
  if (FTextStyles) {
    // A default Unicode style in range counts as used even if no item refers to it; one out of
    // range is reset to -1.
    if (aZVStyle.DefUnicodeStyle >= 0 && aZVStyle.DefUnicodeStyle < FUsedTextStyles.Count())
      Mark(FUsedTextStyles, aZVStyle.DefUnicodeStyle);
    else aZVStyle.DefUnicodeStyle = -1;
    for (int i = 0; i < aZVStyle.TextStyles().Count(); ++i)
      if (aZVStyle.TextStyles()[i].Standard()) Mark(FUsedTextStyles, i);
  }
  if (FParaStyles)
    for (int i = 0; i < aZVStyle.ParaStyles().Count(); ++i)
      if (aZVStyle.ParaStyles().InfoAt(i).Standard()) Mark(FUsedParaStyles, i);
  if (FListStyles)
    for (int i = 0; i < aZVStyle.ListStyles().Count(); ++i)
      if (aZVStyle.ListStyles().InfoAt(i).Standard()) Mark(FUsedListStyles, i);
}

namespace {

// Flags to shifts; the dropped entries of the collection freed from the last to the first.
void ConvertKind(TZVIntegerList& aList, TCustomZVInfos& aStyles) {
  // Starting at 1 keeps a kept style's shift distinct from the 0 of a dropped one. A shift is 1
  // plus the number of styles dropped before it: the flags 1, 0, 1, 1 become 1, 0, 2, 2, and index
  // 1 is dropped.
  int counter = 1;
  std::vector<int> dropped;
  for (int i = 0; i < aList.Count(); ++i) {
    if (aList[i] != 0) {
      aList.Put(i, counter);
    } else {
      ++counter;
      dropped.push_back(i);
    }
  }
  // Going backwards keeps the smaller indexes still waiting in the vector valid, since each
  // deletion moves only the entries after it.
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
    if (*it < aStyles.Count()) aStyles.Delete(*it);
}

// Negative references mean no style and pass through unchanged; a reference beyond the list comes
// back as -1.
std::int32_t RenumberRef(const TZVIntegerList& aList, std::int32_t aRef) {
  if (aRef < 0) return aRef;
  return TZVDeleteUnusedStylesData::Renumbered(aList, aRef);
}

}  // namespace

// Text styles are converted first because the paragraph loop below needs their finished shifts for
// DefStyleNo. Each renumbering loop runs after the deletion of its own kind, so it visits only the
// styles that remain.
void TZVDeleteUnusedStylesData::ConvertFlagsToShifts(TZVStyle& aZVStyle) {
  // Without this guard a second call would find the same zero entries and delete the styles that
  // have since moved to those indexes.
  if (FConvertedToShifts) return;
  FConvertedToShifts = true;
  if (FTextStyles) {
    ConvertKind(FUsedTextStyles, aZVStyle.TextStyles());
    for (int i = 0; i < aZVStyle.TextStyles().Count(); ++i) {
      TFontInfo& f = aZVStyle.TextStyles()[i];
      f.SetBaseStyleNo(RenumberRef(FUsedTextStyles, f.BaseStyleNo()));
      f.SetNextStyleNo(RenumberRef(FUsedTextStyles, f.NextStyleNo()));
    }
  }
  if (FParaStyles) ConvertKind(FUsedParaStyles, aZVStyle.ParaStyles());
  // Also needed when only text styles are cleaned, since paragraph styles refer to them through
  // DefStyleNo.
  if (FParaStyles || FTextStyles)
    for (int i = 0; i < aZVStyle.ParaStyles().Count(); ++i) {
      TParaInfo& p = aZVStyle.ParaStyles()[i];
      if (FParaStyles) {
        p.SetBaseStyleNo(RenumberRef(FUsedParaStyles, p.BaseStyleNo()));
        p.SetNextParaNo(RenumberRef(FUsedParaStyles, p.NextParaNo()));
      }
      if (FTextStyles) p.SetDefStyleNo(RenumberRef(FUsedTextStyles, p.DefStyleNo()));
    }
  if (FListStyles) {
    ConvertKind(FUsedListStyles, aZVStyle.ListStyles());
    for (int i = 0; i < aZVStyle.ListStyles().Count(); ++i) {
      TCustomZVInfo& l = aZVStyle.ListStyles().InfoAt(i);
      l.SetBaseStyleNo(RenumberRef(FUsedListStyles, l.BaseStyleNo()));
    }
  }
}

// --- the base item ---

TCustomZVItemInfo::TCustomZVItemInfo(TCustomZVData* aZVData) : FZVData(aZVData) {}

// Releases the spelling ranges with the item, but leaves Checkpoint alone: it is a raw pointer to
// an object the document frees.
TCustomZVItemInfo::~TCustomZVItemInfo() = default;

// Continuing the previous line rules out a page break or line break before the item, so both are
// dropped. Passing false removes only this flag and doesn't restore them.
void TCustomZVItemInfo::SetSameAsPrev(bool aValue) {
  if (aValue) {
    ItemOptions.Include(TZVItemOption::zvioSameAsPrev);
    ItemOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
    ItemOptions.Exclude(TZVItemOption::zvioBR);
  } else {
    ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
  }
}

// A full-width item can't get a line break through this setter: asking for one removes the flag
// instead. The question goes through the virtual GetBoolValue, so the derived class decides.
void TCustomZVItemInfo::SetBR(bool aValue) {
  if (aValue && !GetBoolValue(TZVItemBoolProperty::zvbpFullWidth)) {
    ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
    ItemOptions.Include(TZVItemOption::zvioBR);
  } else {
    ItemOptions.Exclude(TZVItemOption::zvioBR);
  }
}

void TCustomZVItemInfo::SetPageBreakBefore(bool aValue) {
  if (aValue) {
    ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
    ItemOptions.Exclude(TZVItemOption::zvioBR);
    ItemOptions.Include(TZVItemOption::zvioPageBreakBefore);
  } else {
    ItemOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
  }
}

// Setting the flag is silently refused while the item continues the previous line; removing it
// always works.
void TCustomZVItemInfo::SetClearLeft(bool aValue) {
  if (!aValue) ItemOptions.Exclude(TZVItemOption::zvioClearLeft);
  else if (!SameAsPrev()) ItemOptions.Include(TZVItemOption::zvioClearLeft);
}

void TCustomZVItemInfo::SetClearRight(bool aValue) {
  if (!aValue) ItemOptions.Exclude(TZVItemOption::zvioClearRight);
  else if (!SameAsPrev()) ItemOptions.Include(TZVItemOption::zvioClearRight);
}

// The clear flags come last because their setters look at SameAsPrev, which the three calls before
// them may change. Since the setters apply the target's own rules, a full-width target doesn't
// take over the source's BR.
void TCustomZVItemInfo::AssignParaProperties(const TCustomZVItemInfo& aSource) {
  SetSameAsPrev(aSource.SameAsPrev());
  SetBR(aSource.BR());
  SetPageBreakBefore(aSource.PageBreakBefore());
  SetClearLeft(aSource.ClearLeft());
  SetClearRight(aSource.ClearRight());
}

// An item after a line break starts a paragraph only when aCountBR is true; one that continues the
// line never does.
bool TCustomZVItemInfo::ParaStart(bool aCountBR) const {
  if (SameAsPrev()) return false;
  return !(BR() && !aCountBR);
}

// Without a document the stored number is returned unresolved, which can be ZVStyleNoParaDefault,
// or -1 for an item with no associated style.
std::int32_t TCustomZVItemInfo::GetActualTextStyleNo(TCustomZVData* aZVData) {
  std::int32_t no = IsTextItem() ? StyleNo : AssociatedTextStyleNo();
  if (!aZVData) return no;
  return aZVData->GetActualStyleEx(no, ParaNo);
}

// The paragraph default falls back to text style 0 when ParaNo is out of range or the paragraph
// style's DefStyleNo is negative. Other numbers are returned as they are, including a negative
// associated style.
std::int32_t TCustomZVItemInfo::GetActualTextStyleNo(const TZVStyle& aZVStyle) const {
  std::int32_t no = IsTextItem() ? StyleNo : AssociatedTextStyleNo();
  if (no == ZVStyleNoParaDefault) {
    no = 0;
    if (ParaNo >= 0 && ParaNo < aZVStyle.ParaStyles().Count())
      no = std::max(0, aZVStyle.ParaStyles()[ParaNo].DefStyleNo());
  }
  return no;
}

bool TCustomZVItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpValid:
    case TZVItemBoolProperty::zvbpRequiresZVFLines:
    case TZVItemBoolProperty::zvbpSwitchToAssStyleNo:
    case TZVItemBoolProperty::zvbpDocXInRun: return true;
    default: return false;
  }
}

bool TCustomZVItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  switch (aProp) {
    case TZVItemBoolPropertyEx::zvbpPrintToBMP:
    case TZVItemBoolPropertyEx::zvbpPrintSupportsMetafiles: return true;
    case TZVItemBoolPropertyEx::zvbpPrintToBMPIfNoMetafiles:
      // Asks through the virtual method, so a kind that overrides only the zvbpPrintToBMP answer
      // changes this one as well.
      return GetBoolValueEx(TZVItemBoolPropertyEx::zvbpPrintToBMP, aZVStyle);
    default: return false;
  }
}

// For non-text items StyleNo identifies the kind, so it is taken only from the very same class; an
// item assigned from another kind keeps its own. Tag, Checkpoint and ItemText are left out.
void TCustomZVItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (typeid(aSource) == typeid(*this)) StyleNo = aSource.StyleNo;
  ParaNo = aSource.ParaNo;
  ItemOptions = aSource.ItemOptions;
  Hint = aSource.Hint;
}

std::unique_ptr<TCustomZVItemInfo> TCustomZVItemInfo::CreateCopy(TCustomZVData* aZVData, bool aWithCheckpoint) const {
  std::unique_ptr<TCustomZVItemInfo> copy = NewInstance(aZVData);
  // NewInstance gives only the constructor's defaults, so the number is set here, before the
  // virtual Assign runs.
  copy->StyleNo = StyleNo;
  copy->Assign(*this);
  if (aWithCheckpoint && Checkpoint) {
    const bool pchars = aZVData && aZVData->GetOptions().Contains(TZVOption::zvoTagsArePChars);
    // Ownership leaves the unique_ptr here. The copied checkpoint is not yet linked to a document,
    // and the item's destructor won't free it.
    copy->Checkpoint = Checkpoint->CreateCopy(pchars).release();
  }
  // Copied separately because Assign doesn't carry the tag.
  copy->Tag = Tag;
  return copy;
}

// Leaves aValue untouched on refusal, unlike the string getter below, which clears it.
bool TCustomZVItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const { return false; }

// The range test comes before the cast, so only numbers with an enum value reach the virtual
// setter. A kind that overrides just SetExtraIntProperty is thereby reachable by number too.
bool TCustomZVItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  if (aProp >= 0 && aProp < ZVExtraItemPropertyCount)
    return SetExtraIntProperty(static_cast<TZVExtraItemProperty>(aProp), aValue);
  return false;
}

bool TCustomZVItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  if (aProp >= 0 && aProp < ZVExtraItemPropertyCount)
    return GetExtraIntProperty(static_cast<TZVExtraItemProperty>(aProp), aValue);
  return false;
}

bool TCustomZVItemInfo::SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) {
  switch (aProp) {
    case TZVExtraItemStrProperty::zvespHint: Hint = aValue; return true;
    case TZVExtraItemStrProperty::zvespTag: Tag = aValue; return true;
    default: return false;
  }
}

// An unsupported property clears aValue as well as returning false, so no older text is left in
// it.
bool TCustomZVItemInfo::GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const {
  switch (aProp) {
    case TZVExtraItemStrProperty::zvespHint: aValue = Hint; return true;
    case TZVExtraItemStrProperty::zvespTag: aValue = Tag; return true;
    default: aValue.clear(); return false;
  }
}

bool TCustomZVItemInfo::SetExtraStrPropertyEx(int aProp, const QString& aValue) {
  if (aProp >= 0 && aProp < ZVExtraItemStrPropertyCount)
    return SetExtraStrProperty(static_cast<TZVExtraItemStrProperty>(aProp), aValue);
  return false;
}

bool TCustomZVItemInfo::GetExtraStrPropertyEx(int aProp, QString& aValue) const {
  if (aProp >= 0 && aProp < ZVExtraItemStrPropertyCount)
    return GetExtraStrProperty(static_cast<TZVExtraItemStrProperty>(aProp), aValue);
  aValue.clear();
  return false;
}

// Marks without asking whether paragraph styles are being cleaned: if they aren't, the list
// already holds 1 everywhere and nothing changes.
void TCustomZVItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  TZVDeleteUnusedStylesData::Mark(aData.UsedParaStyles(), ParaNo);
}

// To be run once per item, after ConvertFlagsToShifts. With the shifts 1, 0, 2, 2 a ParaNo of 3
// becomes 2, but a second run would turn that 2 into 1.
void TCustomZVItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  if (aData.ParaStyles() && ParaNo >= 0 && ParaNo < aData.UsedParaStyles().Count())
    ParaNo = TZVDeleteUnusedStylesData::Renumbered(aData.UsedParaStyles(), ParaNo);
}

namespace {

// The old number is recorded before it is replaced. A map, looked up by old number, takes
// precedence over the list looked up by position; with neither, the number stays and is only
// collected. aIndex advances in every case, so positions agree between passes, and the numbers
// collected in one pass can serve as aNewIndices in a later one to restore them.
void ChangeOne(std::int32_t& aNo, const TZVIntegerList* aMap, const TZVIntegerList* aNew, TZVIntegerList* aOld,
               int& aIndex) {
  if (aOld) aOld->Add(aNo);
  if (aMap) aNo = aMap->Get(aNo);
  else if (aNew) aNo = aNew->Get(aIndex);
  ++aIndex;
}

}  // namespace

void TCustomZVItemInfo::ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                                              TZVIntegerList* aOldIndices, int& aIndex) {
  // A skipped item uses no position. Passes that share a list by position must therefore skip the
  // same items.
  if (ParaNo < 0) return;
  ChangeOne(ParaNo, aParaMapList, aNewIndices, aOldIndices, aIndex);
}

void TCustomZVItemInfo::ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                         TZVIntegerList* aOldIndices, int& aIndex) {
  if (IsTextItem()) {
    // An item that follows its paragraph's default has no number of its own to change, and uses no
    // position either.
    if (StyleNo == ZVStyleNoParaDefault) return;
    ChangeOne(StyleNo, aTextMapList, aNewIndices, aOldIndices, aIndex);
    return;
  }
  std::int32_t no = AssociatedTextStyleNo();
  if (no < 0 || no == ZVStyleNoParaDefault) return;
  // Works on a local copy, as the associated style can be reached only through its getter and
  // setter.
  ChangeOne(no, aTextMapList, aNewIndices, aOldIndices, aIndex);
  SetAssociatedTextStyleNo(no);
}

void TCustomZVItemInfo::Inserting(TCustomZVData* aZVData, QString& aText, bool aSafe) {
  if (aZVData) aZVData->ItemAction(TZVItemAction::zviaInserting, this, aText, aZVData);
}

void TCustomZVItemInfo::Inserted(TCustomZVData* aZVData, int aItemNo) {
  if (!aZVData) return;
  // Runs before the notification, so the document is told only once the animator update has been
  // made.
  UpdateAnimator(aZVData);
  QString empty;
  aZVData->ItemAction(TZVItemAction::zviaInserted, this, empty, aZVData);
}

void TCustomZVItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  if (aZVData) {
    // Hands over a copy, so a change made to this argument doesn't reach ItemText.
    QString text = ItemText;
    aZVData->ItemAction(TZVItemAction::zviaMovingToUndoList, this, text, aZVData);
  }
  // Index 0 drops all spelling ranges and resets SpellChecked, with or without a document.
  ClearWordPainters(0);
}

int TCustomZVItemInfo::GetMinWidth(const TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                                   TCustomZVData* aZVData) const {
  return ScreenToDeviceX(5, aSad);
}

// Not virtual: kinds override GetImageWidth in screen pixels, and the scaling to the device is
// done here for all of them.
int TCustomZVItemInfo::GetImageWidthEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad,
                                       int aPixelsPerInch) const {
  return ScreenToDeviceX(GetImageWidth(aZVStyle, aPixelsPerInch), aSad);
}

int TCustomZVItemInfo::GetImageHeightEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad,
                                        int aPixelsPerInch) const {
  return ScreenToDeviceY(GetImageHeight(aZVStyle, aPixelsPerInch), aSad);
}

void TCustomZVItemInfo::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                         TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift,
                                         int& aDesc, TZVDocWidthChangeStates aState) {
  aHShift = 0;
  const TZVStyle* style = aZVData ? aZVData->GetZVStyle() : nullptr;
  const int ppi = aZVData ? aZVData->GetDocumentPixelsPerInch() : 96;
  // Without a style sheet there is nothing to convert with, so the border width is used as a pixel
  // count unchanged.
  aDesc = style ? style->GetAsPixels(GetBorderWidth(), ppi, 0) : GetBorderWidth();
}

// --- live spelling ---

void TCustomZVItemInfo::DropEmptyPainters() {
  // Keeps the rule that an existing list has at least one range, so testing the pointer is enough
  // to know whether there are any. Methods that erase ranges finish with this call.
  if (FWordPaintList && FWordPaintList->empty()) FWordPaintList.reset();
}

void TCustomZVItemInfo::ClearLiveSpellingResult() {
  SpellChecked = false;
  if (!FWordPaintList) return;
  // Only the misspelling ranges go; painters of another sort stay.
  std::erase_if(*FWordPaintList, [](const TZVWordPainter& p) { return p.Misspelling; });
  DropEmptyPainters();
}

// Keeps just the ranges that end before aIndex. A range with start 5 and length 3 covers 5 to 7:
// it stays for index 8 and is removed for index 7. An index of 1 or less drops everything.
void TCustomZVItemInfo::ClearWordPainters(int aIndex) {
  SpellChecked = false;
  if (aIndex <= 1) {
    FWordPaintList.reset();
    return;
  }
  if (!FWordPaintList) return;
  std::erase_if(*FWordPaintList, [aIndex](const TZVWordPainter& p) { return p.StartOffs + p.Length > aIndex; });
  DropEmptyPainters();
}

// Takes a range with start 5 and length 3, covering 5 to 7. A letter inserted at 5 or 8 extends
// the word, so the range is removed. A space at 5 moves it to start 6, and a space at 8 leaves it
// alone. An insertion at 6 removes it whatever the character.
bool TCustomZVItemInfo::AdjustWordPaintersOnInsert(int aIndex, const QString& aText, QChar aCh,
                                                   TCustomZVData* aZVData) {
  const bool d = aZVData ? aZVData->IsDelimiterW(aCh) : aCh.isSpace();
  const int w = d ? 0 : 1;
  int e = w;
  if (!d && aIndex > 1 && aText.size() >= aIndex - 1) {
    // Index aIndex - 2 is the character just before the insertion, counted from 0. After an
    // apostrophe the reach grows to 2, because a letter there joins the word in front of it: with
    // the range 5 to 7 and an apostrophe at 8, a letter inserted at 9 removes the range.
    const char16_t c = aText.at(aIndex - 2).unicode();
    if (c == u'\'' || c == 0x0092 || c == 0x2019) e = 2;
  }
  bool removed = false;
  if (FWordPaintList) {
    // Walks backwards so that erasing an entry doesn't shift those still to be visited.
    for (int i = static_cast<int>(FWordPaintList->size()) - 1; i >= 0; --i) {
      TZVWordPainter& p = (*FWordPaintList)[static_cast<std::size_t>(i)];
      if (aIndex < p.StartOffs + p.Length + e) {
        if (p.StartOffs < aIndex + w) {
          FWordPaintList->erase(FWordPaintList->begin() + i);
          removed = true;
        } else {
          ++p.StartOffs;
        }
      }
    }
    DropEmptyPainters();
  }
  // A delimiter counts as a change even if no range was removed, as it can split a word that had
  // none.
  return d || removed;
}

bool TCustomZVItemInfo::AdjustWordPaintersOnDelete(int aIndex, int aCount) {
  if (!FWordPaintList) return false;
  bool removed = false;
  for (int i = static_cast<int>(FWordPaintList->size()) - 1; i >= 0; --i) {
    TZVWordPainter& p = (*FWordPaintList)[static_cast<std::size_t>(i)];
    // Ranges ending well before the deletion stay. For one character deleted and a range covering
    // 5 to 7: deleting at 9 changes nothing, and deleting anywhere from 4 to 8 removes the range,
    // since the word is altered or may join its neighbour. Deleting at 3 moves the start to 4.
    if (p.StartOffs + p.Length + 1 > aIndex + aCount - 1) {
      if (p.StartOffs > aIndex + 1) {
        p.StartOffs -= aCount;
      } else {
        FWordPaintList->erase(FWordPaintList->begin() + i);
        removed = true;
      }
    }
  }
  DropEmptyPainters();
  return removed;
}

// aOffs is treated as a position between characters, so the end is included: a range with start 5
// and length 3 answers for 5 to 8. The search runs from the back, so the range added last wins
// where two match. The outputs are set only on success.
bool TCustomZVItemInfo::GetMisspelling(int aOffs, int& aMisOffs, int& aMisLength) const {
  if (!FWordPaintList) return false;
  for (auto it = FWordPaintList->rbegin(); it != FWordPaintList->rend(); ++it)
    if (it->Misspelling && it->StartOffs <= aOffs && aOffs <= it->StartOffs + it->Length) {
      aMisOffs = it->StartOffs;
      aMisLength = it->Length;
      return true;
    }
  return false;
}

// Asks about a character rather than a position, so the end is excluded: start 5 and length 3
// match 5 to 7 only.
bool TCustomZVItemInfo::IsMisspelled(int aIndex) const {
  if (!FWordPaintList) return false;
  return std::any_of(FWordPaintList->begin(), FWordPaintList->end(), [aIndex](const TZVWordPainter& p) {
    return p.Misspelling && p.StartOffs <= aIndex && aIndex < p.StartOffs + p.Length;
  });
}

// Clears every misspelling range whose text equals aWord exactly, including case. The 1 is
// subtracted because ranges count from 1 and mid from 0, so aItemText must be the text the ranges
// were made for.
bool TCustomZVItemInfo::ValidateMisspelledWord(const QString& aItemText, const QString& aWord) {
  if (!FWordPaintList) return false;
  const auto n = std::erase_if(*FWordPaintList, [&](const TZVWordPainter& p) {
    return p.Misspelling && aItemText.mid(p.StartOffs - 1, p.Length) == aWord;
  });
  DropEmptyPainters();
  return n > 0;
}

// Appends without looking for duplicates or overlaps and leaves SpellChecked unchanged; both are
// up to the caller.
void TCustomZVItemInfo::AddMisspelling(int aStartOffs, int aLength) {
  if (!FWordPaintList) FWordPaintList = std::make_unique<std::vector<TZVWordPainter>>();
  FWordPaintList->push_back({aStartOffs, aLength, true});
}

// --- non-text bases ---

void TZVNonTextItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  // A source that isn't a non-text item has no such flags, so the current ones stay; the common
  // properties are still assigned below.
  if (auto* src = dynamic_cast<const TZVNonTextItemInfo*>(&aSource)) {
    DeleteProtect = src->DeleteProtect;
    Hidden = src->Hidden;
  }
  TCustomZVItemInfo::Assign(aSource);
}

// Any nonzero value switches a flag on, and the getter reports it as 1: storing 7 reads back as 1.
bool TZVNonTextItemInfo::SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) {
  switch (aProp) {
    case TZVExtraItemProperty::zvepDeleteProtect: DeleteProtect = aValue != 0; return true;
    case TZVExtraItemProperty::zvepHidden: Hidden = aValue != 0; return true;
    default: return TCustomZVItemInfo::SetExtraIntProperty(aProp, aValue);
  }
}

bool TZVNonTextItemInfo::GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  switch (aProp) {
    case TZVExtraItemProperty::zvepDeleteProtect: aValue = DeleteProtect ? 1 : 0; return true;
    case TZVExtraItemProperty::zvepHidden: aValue = Hidden ? 1 : 0; return true;
    default: return TCustomZVItemInfo::GetExtraIntProperty(aProp, aValue);
  }
}

int TZVNonTextItemInfo::GetHeightEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad,
                                    int aPixelsPerInch) const {
  return ScreenToDeviceY(GetHeight(aZVStyle, aPixelsPerInch), aSad);
}

int TZVNonTextItemInfo::GetWidthEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad, int aPixelsPerInch) const {
  return ScreenToDeviceX(GetWidth(aZVStyle, aPixelsPerInch), aSad);
}

// This answer also makes SetBR refuse a line break for these items.
bool TZVFullLineItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  if (aProp == TZVItemBoolProperty::zvbpFullWidth) return true;
  return TZVNonTextItemInfo::GetBoolValue(aProp);
}

// aOptions is a copy, so the flags dropped for storage remain set in the item itself.
std::uint8_t ZVFNonTextItemOptions(TZVItemOptions aOptions, bool aForceSameAsPrev, bool aLowBitsOnly) {
  if (aForceSameAsPrev) {
    aOptions.Include(TZVItemOption::zvioSameAsPrev);
    aOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
    aOptions.Exclude(TZVItemOption::zvioBR);
    aOptions.Exclude(TZVItemOption::zvioClearLeft);
    aOptions.Exclude(TZVItemOption::zvioClearRight);
  }
  aOptions.Exclude(TZVItemOption::zvioUnicode);
  auto bits = static_cast<std::uint8_t>(aOptions.Bits());
  // 0x3F is binary 00111111, so bits 6 and 7 are cleared and the rest pass.
  if (aLowBitsOnly) bits &= 0x3F;
  return bits;
}

}  // namespace vlx::model
