/*
 * Keeps a document as an ordered list of owned item pointers, and covers adding, reading,
 * changing, moving and deleting items, their checkpoints, and style lookup. New items pass through
 * DoAddItem, which settles their paragraph, attaches a waiting checkpoint and then appends them;
 * deletion goes through FreeItem and ReleaseItem, which undo those links before the item is
 * destroyed. Checkpoints form a linked list in item order, plus one pending entry waiting for the
 * next item, and FCPCount covers both. Documents nest inside items, so settings a document lacks
 * are asked of its parent or root.
 */
#include "document/model/zvdata.h"

#include "document/model/zvdata_p.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvseq.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"

namespace vlx::model {

namespace {

const QString kOutOfBounds = QStringLiteral("Item index is out of bounds");
const QString kWrongKind = QStringLiteral("Can't get or set this kind of information for this item");
const QString kNilParameter = QStringLiteral("Parameter can't be NIL");
const QString kInvalidCp = QStringLiteral("Invalid checkpoint data");

// Stands in where a document has no editor behind it. Undo grouping and modify notices do nothing,
// and the two property setters write straight into the document, so a caller can use the same
// interface whether or not an editor exists.
class TNullEditorHost : public IZVEditorHost {
 public:
  void BeginUndoGroup(const QString&) override {}
  void EndUndoGroup() override {}
  void BeginItemModify(TCustomZVData&, int) override {}
  void EndItemModify(TCustomZVData&, int) override {}
  void SetItemExtraIntPropertyEd(TCustomZVData& aData, int aItemNo, int aProp, std::int32_t aValue) override {
    aData.SetItemExtraIntPropertyEx(aItemNo, aProp, aValue);
  }
  void SetItemExtraStrPropertyEd(TCustomZVData& aData, int aItemNo, int aProp, const QString& aValue) override {
    aData.SetItemExtraStrPropertyEx(aItemNo, aProp, aValue);
  }
  TCustomZVData* InplaceEditor(TCustomZVData&) override { return nullptr; }
  void Beep() override {}
};

}  // namespace

namespace {

// Without installed formats every operation raises.
class TNoDocumentFormats : public IZVDocumentFormats {
 public:
  void AddTextNLW(TCustomZVData&, const QString&, std::int32_t, std::int32_t, std::int32_t, bool,
                  const QString&) override {
    throw EZediVeruError(QStringLiteral("Adding text with line breaks is not available"));
  }
  void SaveZVF(TCustomZVData&, vlx::rtl::TStream&, const TZVPageSave*) override {
    throw EZediVeruError(QStringLiteral("Saving as ZVF is not available"));
  }
  bool LoadZVF(TCustomZVData&, vlx::rtl::TStream&) override {
    throw EZediVeruError(QStringLiteral("Loading ZVF is not available"));
  }
  bool LoadRTF(TCustomZVData&, vlx::rtl::TStream&, const QString&, vlx::rtl::TReadWarnings&) override {
    throw EZediVeruError(QStringLiteral("Loading RTF is not available"));
  }
};

// The pointer lives in a function-local static, so it is initialised on first use and is ready
// even when another static object's constructor asks for it. Returning a reference to the pointer
// lets SetDocumentFormats replace it in place.
IZVDocumentFormats*& InstalledDocumentFormats() {
  static IZVDocumentFormats* installed = nullptr;
  return installed;
}

}  // namespace

IZVDocumentFormats& DocumentFormats() {
  static TNoDocumentFormats none;
  IZVDocumentFormats* installed = InstalledDocumentFormats();
  return installed ? *installed : none;
}

// Returns the previously installed pointer, so a caller can install its own and put the old one
// back later. Nothing here takes ownership, so the object must stay alive while it is installed.
// Passing null goes back to the raising fallback in DocumentFormats.
IZVDocumentFormats* SetDocumentFormats(IZVDocumentFormats* aFormats) {
  return std::exchange(InstalledDocumentFormats(), aFormats);
}

bool DocumentFormatsInstalled() { return InstalledDocumentFormats() != nullptr; }

IZVEditorHost& NullEditorHost() {
  static TNullEditorHost h;
  return h;
}

TCustomZVData::TCustomZVData() = default;

TCustomZVData::~TCustomZVData() {
  // Only this class's Clear can run here: a subclass is already gone.
  TCustomZVData::Clear();
}

// --- items ---

int TCustomZVData::GetItemNo(const TCustomZVItemInfo* aItem) const {
  // A linear search by pointer, so the cost grows with the item count. The result is -1 when the
  // item is not directly in this document, including when it sits in a nested one.
  auto it = std::find(FItems.begin(), FItems.end(), aItem);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TCustomZVItemInfo* TCustomZVData::CheckedItem(int aItemNo) const {
  if (aItemNo < 0 || aItemNo >= ItemCount()) throw EZediVeruError(kOutOfBounds);
  return GetItem(aItemNo);
}

// Raises in two distinct cases: an index outside the list, through CheckedItem, and an item of
// another class. Because it uses dynamic_cast, items of classes derived from T are accepted too,
// so callers that need the exact class must test typeid themselves.
template <class T>
T* TCustomZVData::TypedItem(int aItemNo) const {
  auto* item = dynamic_cast<T*>(CheckedItem(aItemNo));
  if (!item) throw EZediVeruError(kWrongKind);
  return item;
}

QByteArray TCustomZVData::GetItemTextA(int aItemNo) { return GetItemTextExA(aItemNo, GetItemCodePage(aItemNo)); }

// Text in a symbol font is first turned into its raw symbol bytes. With code page 0 those bytes
// are the result; with another code page they are read as code page 0 text and encoded again,
// since encoding the stored Unicode directly would bypass the symbol mapping.
QByteArray TCustomZVData::GetItemTextExA(int aItemNo, TZVCodePage aCodePage) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (item->IsTextItem() && IsSymbolCharset(aItemNo)) {
    QByteArray b = SymbolTextToBytes(item->ItemText);
    if (aCodePage != 0) b = UnicodeToAnsiCP(aCodePage, AnsiToUnicodeCP(0, b));
    return b;
  }
  return UnicodeToAnsiCP(aCodePage, item->ItemText);
}

void TCustomZVData::SetItemTextA(int aItemNo, const QByteArray& s) {
  GetItem(aItemNo)->ItemText = AnsiToUnicodeCP(GetItemCodePage(aItemNo), s);
}

// An empty text item whose style gives it a visible width counts as length 1, like a non-text
// item, so it can be stepped over and selected. GetItemTextLength gives 0 for the same item, so
// the two are not interchangeable.
int TCustomZVData::GetItemLength(int aItemNo) {
  const TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->IsTextItem() || IsWideEmptyTextItem(aItemNo)) return 1;
  return static_cast<int>(item->ItemText.size());
}

int TCustomZVData::GetItemTextLength(int aItemNo) const {
  const TCustomZVItemInfo* item = GetItem(aItemNo);
  return item->IsTextItem() ? static_cast<int>(item->ItemText.size()) : 1;
}

int TCustomZVData::GetOffsBeforeItem(int aItemNo) const { return GetItem(aItemNo)->IsTextItem() ? 1 : 0; }

// Together with GetOffsBeforeItem this sets the offset range of an item. Text offsets are 1-based:
// "abc" runs from 1 to 4 and a plain empty text from 1 to 1, while an empty text with a visible
// width runs from 1 to 2. A non-text item runs from 0 to 1.
int TCustomZVData::GetOffsAfterItem(int aItemNo) {
  const TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->IsTextItem()) return 1;
  if (IsWideEmptyTextItem(aItemNo)) return 2;
  return static_cast<int>(item->ItemText.size()) + 1;
}

// Although it reads like a getter, this can change the item: when the style template rules give
// another style number, that number is stored back, so later calls start from it. An item set to
// ZVStyleNoParaDefault is left alone, because storing a fixed number would stop it from following
// its paragraph's default style.
std::int32_t TCustomZVData::GetActualStyle(TCustomZVItemInfo* aItem) {
  if (!aItem->IsTextItem()) return aItem->StyleNo;
  const std::int32_t resolved = GetActualStyleEx(aItem->StyleNo, aItem->ParaNo);
  if (aItem->StyleNo != ZVStyleNoParaDefault && resolved != aItem->StyleNo) ModifyStyleNoByTemplate(aItem, resolved);
  return resolved;
}

// Extends GetActualStyle to non-text items that carry a text style of their own. A negative
// associated number is returned as it is, without template lookup or write-back.
std::int32_t TCustomZVData::GetActualTextStyle(TCustomZVItemInfo* aItem) {
  if (aItem->IsTextItem()) return GetActualStyle(aItem);
  const std::int32_t own = aItem->AssociatedTextStyleNo();
  if (own < 0) return own;
  const std::int32_t resolved = GetActualStyleEx(own, aItem->ParaNo);
  if (own != ZVStyleNoParaDefault && resolved != own) ModifyStyleNoByTemplate(aItem, resolved);
  return resolved;
}

// The paragraph default becomes a real style number first, and only then are templates applied. A
// paragraph whose DefStyleNo is -1, an out-of-range paragraph or a missing style object leads to
// style 0. Other negative numbers mark non-text kinds and pass through untouched.
std::int32_t TCustomZVData::GetActualStyleEx(std::int32_t aStyleNo, std::int32_t aParaNo) {
  if (aStyleNo == ZVStyleNoParaDefault) {
    aStyleNo = 0;
    if (TZVStyle* style = GetZVStyle())
      if (aParaNo >= 0 && aParaNo < style->ParaStyles().Count())
        aStyleNo = std::max(0, style->ParaStyles()[aParaNo].DefStyleNo());
  }
  if (aStyleNo >= 0) aStyleNo = GetStyleFromStyleTemplate(aStyleNo, aParaNo);
  return aStyleNo;
}

void TCustomZVData::ModifyStyleNoByTemplate(TCustomZVItemInfo* aItem, std::int32_t aNewStyleNo) {
  if (aItem->IsTextItem()) aItem->StyleNo = aNewStyleNo;
  else aItem->SetAssociatedTextStyleNo(aNewStyleNo);
}

std::int32_t TCustomZVData::GetFirstTextStyleNo(bool aOnlyWithEmptyTags) {
  for (TCustomZVItemInfo* item : FItems)
    if (item->IsTextItem() && (!aOnlyWithEmptyTags || item->Tag.isEmpty())) return GetActualStyle(item);
  return 0;
}

std::int32_t TCustomZVData::GetFirstParaStyleNo() const { return FItems.empty() ? 0 : FItems.front()->ParaNo; }

bool TCustomZVData::IsParaStart(int aItemNo) const { return GetItem(aItemNo)->ParaStart(false); }

// Item 0 ends the walk whether or not it is marked as a paragraph start, so the result stays in
// the list for a valid index. The section variant below stops at any item that begins a new line,
// which includes line breaks inside a paragraph.
int TCustomZVData::GetFirstParaItem(int aItemNo) const {
  while (aItemNo > 0 && !IsParaStart(aItemNo)) --aItemNo;
  return aItemNo;
}

int TCustomZVData::GetFirstParaSectionItem(int aItemNo) const {
  while (aItemNo > 0 && !IsFromNewLine(aItemNo)) --aItemNo;
  return aItemNo;
}

// Widens a range to whole paragraphs. With paragraphs starting at items 0, 3 and 7, the range 4 to
// 5 gives first 3; the forward scan starts at 6, stops at 7 and steps back, so last is 6. In the
// final paragraph the scan ends at ItemCount instead.
void TCustomZVData::ExpandToPara(int aItemNo1, int aItemNo2, int& aFirstItemNo, int& aLastItemNo) const {
  aFirstItemNo = GetFirstParaItem(aItemNo1);
  aLastItemNo = aItemNo2 + 1;
  while (aLastItemNo < ItemCount() && !IsParaStart(aLastItemNo)) ++aLastItemNo;
  --aLastItemNo;
}

void TCustomZVData::ExpandToParaSection(int aItemNo1, int aItemNo2, int& aFirstItemNo, int& aLastItemNo) const {
  aFirstItemNo = GetFirstParaSectionItem(aItemNo1);
  aLastItemNo = aItemNo2 + 1;
  while (aLastItemNo < ItemCount() && !IsFromNewLine(aLastItemNo)) ++aLastItemNo;
  --aLastItemNo;
}

void TCustomZVData::SetParagraphStyleToAll(std::int32_t aParaNo) {
  for (TCustomZVItemInfo* item : FItems)
    if (GetActualStyle(item) != zvsBreak) item->ParaNo = aParaNo;
}

bool TCustomZVData::GetPageBreaksBeforeItems(int aIndex) const { return CheckedItem(aIndex)->PageBreakBefore(); }

// The index is checked before the item in front of it is looked at. A list marker comes before the
// text it labels and starts the paragraph, so the break is put on the marker; on the text item it
// would fall between the marker and its text.
void TCustomZVData::SetPageBreaksBeforeItems(int aIndex, bool aValue) {
  CheckedItem(aIndex);
  if (aIndex > 0 && GetItem(aIndex - 1)->StyleNo == zvsListMarker) --aIndex;
  GetItem(aIndex)->SetPageBreakBefore(aValue);
}

bool TCustomZVData::GetClearLeft(int aIndex) const { return CheckedItem(aIndex)->ClearLeft(); }
void TCustomZVData::SetClearLeft(int aIndex, bool aValue) { CheckedItem(aIndex)->SetClearLeft(aValue); }
bool TCustomZVData::GetClearRight(int aIndex) const { return CheckedItem(aIndex)->ClearRight(); }
void TCustomZVData::SetClearRight(int aIndex, bool aValue) { CheckedItem(aIndex)->SetClearRight(aValue); }

void TCustomZVData::SetGrouped(int aItemNo, bool aGrouped) {
  CheckedItem(aItemNo)->ItemOptions.Set(TZVItemOption::zvioGroupWithNext, aGrouped);
}

void TCustomZVData::SetItemTag(int aItemNo, const QString& aTag) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (item->Tag != aTag) item->Tag = aTag;
}

TZVVAlign TCustomZVData::GetItemVAlign(int aItemNo) const { return TypedItem<TZVRectItemInfo>(aItemNo)->VAlign; }

void TCustomZVData::SetItemVAlign(int aItemNo, TZVVAlign aVAlign) {
  TypedItem<TZVRectItemInfo>(aItemNo)->VAlign = aVAlign;
}

void TCustomZVData::GetTextInfo(int aItemNo, QString& aText, QString& aTag) const {
  TCustomZVItemInfo* item = CheckedItem(aItemNo);
  if (!item->IsTextItem()) throw EZediVeruError(kWrongKind);
  aText = item->ItemText;
  aTag = item->Tag;
}

void TCustomZVData::GetBreakInfo(int aItemNo, TZVStyleLength& aWidth, TZVBreakStyle& aStyle, TColor& aColor,
                                 QString& aTag) const {
  auto* item = TypedItem<TZVBreakItemInfo>(aItemNo);
  aWidth = item->LineWidth;
  aStyle = item->Style;
  aColor = item->Color;
  aTag = item->Tag;
}

void TCustomZVData::SetBreakInfo(int aItemNo, TZVStyleLength aWidth, TZVBreakStyle aStyle, TColor aColor,
                                 const QString& aTag) {
  auto* item = TypedItem<TZVBreakItemInfo>(aItemNo);
  item->LineWidth = aWidth;
  item->Style = aStyle;
  item->Color = aColor;
  SetItemTag(aItemNo, aTag);
}

void TCustomZVData::GetBulletInfo(int aItemNo, QString& aName, int& aImageIndex, IZVImageList*& aImageList,
                                  QString& aTag) const {
  auto* item = CheckedItem(aItemNo);
  // The exact class is required here, so an item of a class derived from TZVBulletItemInfo is
  // refused, which TypedItem would have let through. SetBulletInfo applies the same test, keeping
  // the pair consistent.
  if (typeid(*item) != typeid(TZVBulletItemInfo)) throw EZediVeruError(kWrongKind);
  auto* b = static_cast<TZVBulletItemInfo*>(item);
  aName = b->ItemText;
  aImageIndex = b->ImageIndex;
  aImageList = b->ImageList;
  aTag = b->Tag;
}

void TCustomZVData::SetBulletInfo(int aItemNo, const QString& aName, int aImageIndex, const QString& aTag) {
  auto* item = CheckedItem(aItemNo);
  if (typeid(*item) != typeid(TZVBulletItemInfo)) throw EZediVeruError(kWrongKind);
  auto* b = static_cast<TZVBulletItemInfo*>(item);
  b->ItemText = aName;
  b->ImageIndex = aImageIndex;
  SetItemTag(aItemNo, aTag);
}

void TCustomZVData::GetHotspotInfo(int aItemNo, QString& aName, int& aImageIndex, int& aHotImageIndex,
                                   IZVImageList*& aImageList, QString& aTag) const {
  auto* h = TypedItem<TZVHotspotItemInfo>(aItemNo);
  aName = h->ItemText;
  aImageIndex = h->ImageIndex;
  aHotImageIndex = h->HotImageIndex;
  aImageList = h->ImageList;
  aTag = h->Tag;
}

void TCustomZVData::SetHotspotInfo(int aItemNo, const QString& aName, int aImageIndex, int aHotImageIndex,
                                   const QString& aTag) {
  auto* h = TypedItem<TZVHotspotItemInfo>(aItemNo);
  h->ItemText = aName;
  h->ImageIndex = aImageIndex;
  h->HotImageIndex = aHotImageIndex;
  SetItemTag(aItemNo, aTag);
}

void TCustomZVData::GetPictureInfo(int aItemNo, QString& aName, TZVGraphic*& aGr, TZVVAlign& aVAlign,
                                   QString& aTag) const {
  auto* p = TypedItem<TZVGraphicItemInfo>(aItemNo);
  aName = p->ItemText;
  aGr = p->GraphicHolder().Graphic();
  aVAlign = p->VAlign;
  aTag = p->Tag;
}

// Returns true when the alignment or the displayed size has changed, which tells the caller that a
// new layout is needed. The old size has to be measured before SetImage, because that call
// replaces the graphic it is computed from. Both measurements use the same style and resolution,
// so they are comparable.
bool TCustomZVData::SetPictureInfo(int aItemNo, const QString& aName, std::unique_ptr<TZVGraphic> aGr,
                                   TZVVAlign aVAlign, const QString& aTag) {
  auto* p = TypedItem<TZVGraphicItemInfo>(aItemNo);
  const TZVStyle* style = GetZVStyle();
  const int ppi = GetDocumentPixelsPerInch();
  const int w = p->GetImageWidth(style, ppi), h = p->GetImageHeight(style, ppi);
  const bool alignChanged = p->VAlign != aVAlign;
  p->ItemText = aName;
  p->SetImage(std::move(aGr), this);
  p->VAlign = aVAlign;
  SetItemTag(aItemNo, aTag);
  return alignChanged || w != p->GetImageWidth(style, ppi) || h != p->GetImageHeight(style, ppi);
}

void TCustomZVData::GetControlInfo(int aItemNo, QString& aName, TZVControlData*& aCtrl, TZVVAlign& aVAlign,
                                   QString& aTag) const {
  auto* c = TypedItem<TZVControlItemInfo>(aItemNo);
  aName = c->ItemText;
  aCtrl = c->Control();
  aVAlign = c->VAlign;
  aTag = c->Tag;
}

bool TCustomZVData::SetControlInfo(int aItemNo, const QString& aName, TZVVAlign aVAlign, const QString& aTag) {
  auto* c = TypedItem<TZVControlItemInfo>(aItemNo);
  const bool changed = c->VAlign != aVAlign;
  c->ItemText = aName;
  c->VAlign = aVAlign;
  SetItemTag(aItemNo, aTag);
  return changed;
}

bool TCustomZVData::GetItemExtraIntProperty(int aItemNo, TZVExtraItemProperty aProp, std::int32_t& aValue) const {
  return GetItem(aItemNo)->GetExtraIntProperty(aProp, aValue);
}

bool TCustomZVData::SetItemExtraIntProperty(int aItemNo, TZVExtraItemProperty aProp, std::int32_t aValue) {
  return SetItemExtraIntPropertyEx(aItemNo, static_cast<int>(aProp), aValue);
}

bool TCustomZVData::GetItemExtraIntPropertyEx(int aItemNo, int aProp, std::int32_t& aValue) const {
  return GetItem(aItemNo)->GetExtraIntPropertyEx(aProp, aValue);
}

namespace {

// After a sequence property set through the document: the start value, the reset flag and the name
// recount from the item for all names; the numbering type and the format only refresh its text.
void AfterSeqPropertySet(TCustomZVData& aData, TCustomZVItemInfo* aItem, bool aRecount) {
  auto* seq = dynamic_cast<TZVSeqItemInfo*>(aItem);
  if (!seq) return;
  TZVSeqList* list = aData.GetSeqList(false);
  // A negative index means the item is not in the list, so there are no later counters to redo and
  // refreshing its own text is enough.
  const int index = seq->GetIndexInList(list);
  if (aRecount && index >= 0) list->RecalcCounters(index, true);
  else seq->CalcDisplayString();
}

}  // namespace

// Properties 300 to 302 belong to sequence items and have effects beyond the item itself. A
// successful change of 300 or 301 recounts the sequence from this item on, while 302 just rebuilds
// this item's text. The string setter below does the same with its own numbers, where 300 recounts
// and 301 refreshes.
bool TCustomZVData::SetItemExtraIntPropertyEx(int aItemNo, int aProp, std::int32_t aValue) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  const bool ok = item->SetExtraIntPropertyEx(aProp, aValue);
  using P = TZVExtraItemProperty;
  if ((ok && aProp == static_cast<int>(P::zvepAnimationInterval)) || aProp == static_cast<int>(P::zvepImageWidth) ||
      aProp == static_cast<int>(P::zvepImageHeight))
    item->UpdateAnimator(this);
  if (ok && aProp >= 300 && aProp <= 302) AfterSeqPropertySet(*this, item, aProp != 302);
  return ok;
}

bool TCustomZVData::GetItemExtraStrProperty(int aItemNo, TZVExtraItemStrProperty aProp, QString& aValue) const {
  return GetItem(aItemNo)->GetExtraStrProperty(aProp, aValue);
}

bool TCustomZVData::SetItemExtraStrProperty(int aItemNo, TZVExtraItemStrProperty aProp, const QString& aValue) {
  return GetItem(aItemNo)->SetExtraStrProperty(aProp, aValue);
}

bool TCustomZVData::GetItemExtraStrPropertyEx(int aItemNo, int aProp, QString& aValue) const {
  return GetItem(aItemNo)->GetExtraStrPropertyEx(aProp, aValue);
}

bool TCustomZVData::SetItemExtraStrPropertyEx(int aItemNo, int aProp, const QString& aValue) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  const bool ok = item->SetExtraStrPropertyEx(aProp, aValue);
  if (ok && (aProp == 300 || aProp == 301)) AfterSeqPropertySet(*this, item, aProp == 300);
  return ok;
}

int TCustomZVData::FindControlItemNo(const TZVControlData* aCtrl) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (auto* c = dynamic_cast<TZVControlItemInfo*>(GetItem(i)); c && c->OwnsControl(aCtrl)) return i;
  return -1;
}

// A document holding one text item with no characters counts as empty, so callers need not tell it
// from one with no items at all. A single non-text item, or two empty text items, make it
// non-empty.
bool TCustomZVData::IsEmpty() const {
  return FItems.empty() || (FItems.size() == 1 && FItems[0]->IsTextItem() && FItems[0]->ItemText.isEmpty());
}

// Needs the resolved style, so it goes through GetActualStyle and may therefore store a new style
// number in the item. Without a style object, or with a style number outside the list, the answer
// is false and the item is measured as plain empty text.
bool TCustomZVData::IsWideEmptyTextItem(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->IsTextItem() || !item->ItemText.isEmpty()) return false;
  TZVStyle* style = GetZVStyle();
  if (!style) return false;
  const std::int32_t no = GetActualStyle(item);
  return no >= 0 && no < style->TextStyles().Count() && style->TextStyles()[no].EmptyWidth() > 0;
}

// --- adding ---

void TCustomZVData::AddNLW(const QString& s, std::int32_t aStyleNo, std::int32_t aParaNo, const QString& aTag,
                           bool aProcessTabs) {
  auto item = TextItemClass().Create(this);
  // A negative style is stored as the paragraph default rather than resolved here, so the item
  // keeps following its paragraph's style. Tabs are expanded just for a real style number; text
  // given with a negative style keeps its tab characters.
  item->StyleNo = aStyleNo < 0 ? ZVStyleNoParaDefault : aStyleNo;
  item->ParaNo = aParaNo;
  item->Tag = aTag;
  const QString text = aProcessTabs && aStyleNo >= 0 ? ReplaceTabs(s) : s;
  AddItem(text, std::move(item));
}

// The bytes must be decoded with the code page of the style the text will really get, so the style
// is resolved before conversion. AddNLW still receives the unresolved number, which leaves a
// paragraph default in place. Without a style object, code page 0 is used.
void TCustomZVData::AddNLA(const QByteArray& s, std::int32_t aStyleNo, std::int32_t aParaNo, const QString& aTag) {
  TZVCodePage cp = 0;
  if (GetZVStyle()) {
    if (aStyleNo < 0) aStyleNo = ZVStyleNoParaDefault;
    cp = GetStyleCodePage(GetActualStyleEx(aStyleNo, aParaNo));
  }
  AddNLW(AnsiToUnicodeCP(cp, s), aStyleNo, aParaNo, aTag, true);
}

void TCustomZVData::AddTextNL(const QString& s, std::int32_t aStyleNo, std::int32_t aFirstParaNo,
                              std::int32_t aOtherParaNo, bool aAsSingleParagraph, const QString& aTag) {
  DocumentFormats().AddTextNLW(*this, s, aStyleNo, aFirstParaNo, aOtherParaNo, aAsSingleParagraph, aTag);
}

void TCustomZVData::AddTextNLA(const QByteArray& s, std::int32_t aStyleNo, std::int32_t aFirstParaNo,
                               std::int32_t aOtherParaNo, bool aAsSingleParagraph, const QString& aTag,
                               TZVCodePage aCodePage) {
  if (aCodePage == 0) aCodePage = GetDefaultCodePage();
  AddTextNL(AnsiToUnicodeCP(aCodePage, s), aStyleNo, aFirstParaNo, aOtherParaNo, aAsSingleParagraph, aTag);
}

void TCustomZVData::AddTab(std::int32_t aTextStyleNo, std::int32_t aParaNo) {
  auto* tab = new TZVTabItemInfo(this);
  tab->TextStyleNo = aTextStyleNo;
  tab->ParaNo = aParaNo;
  DoAddItem({}, tab);
}

void TCustomZVData::AddBreakEx(TZVStyleLength aWidth, TZVBreakStyle aStyle, TColor aColor, const QString& aTag) {
  auto* br = new TZVBreakItemInfo(this);
  // Width 0 asks for the thinnest line: one standard pixel converted to the units of the style, or
  // plain 1 when there is no style. AddBreakTag relies on this by passing 0.
  if (aWidth == 0) aWidth = GetZVStyle() ? GetZVStyle()->StandardPixelsToUnits(1) : 1;
  br->LineWidth = aWidth;
  br->Style = aStyle;
  br->Color = aColor;
  br->Tag = aTag;
  br->ParaNo = 0;
  DoAddItem({}, br);
}

void TCustomZVData::AddBreakTag(const QString& aTag) { AddBreakEx(0, TZVBreakStyle::zvbsLine, clNone, aTag); }

void TCustomZVData::AddRectItem(const QString& aName, TCustomZVItemInfo* aItem, std::int32_t aParaNo,
                                const QString& aTag) {
  aItem->ParaNo = aParaNo;
  aItem->Tag = aTag;
  DoAddItem(aName, aItem);
}

void TCustomZVData::AddPicture(const QString& aName, std::unique_ptr<TZVGraphic> aGr, std::int32_t aParaNo,
                               TZVVAlign aVAlign, const QString& aTag) {
  AddRectItem(aName, new TZVGraphicItemInfo(this, std::move(aGr), aVAlign), aParaNo, aTag);
}

void TCustomZVData::AddHotPicture(const QString& aName, std::unique_ptr<TZVGraphic> aGr, std::int32_t aParaNo,
                                  TZVVAlign aVAlign, const QString& aTag) {
  AddRectItem(aName, new TZVHotGraphicItemInfo(this, std::move(aGr), aVAlign), aParaNo, aTag);
}

void TCustomZVData::AddBullet(const QString& aName, int aImageIndex, IZVImageList* aImageList, std::int32_t aParaNo,
                              TZVVAlign aVAlign, const QString& aTag) {
  AddRectItem(aName, new TZVBulletItemInfo(this, aImageIndex, aImageList, aVAlign), aParaNo, aTag);
}

void TCustomZVData::AddHotspot(const QString& aName, int aImageIndex, int aHotImageIndex, IZVImageList* aImageList,
                               std::int32_t aParaNo, TZVVAlign aVAlign, const QString& aTag) {
  AddRectItem(aName, new TZVHotspotItemInfo(this, aImageIndex, aHotImageIndex, aImageList, aVAlign), aParaNo, aTag);
}

// The control is marked as having a parent after its item has joined the list, not before. The
// pointer c stays usable after AddRectItem because the list owns the item by then, and the item
// may hold no control at all, hence the test.
void TCustomZVData::AddControl(const QString& aName, std::unique_ptr<TZVControlData> aCtrl, std::int32_t aParaNo,
                               TZVVAlign aVAlign, const QString& aTag) {
  auto* c = new TZVControlItemInfo(this, std::move(aCtrl), aVAlign);
  AddRectItem(aName, c, aParaNo, aTag);
  if (c->Control()) c->Control()->HasParent = true;
}

// Ownership passes to the document. DoOnAddSpecialItem runs last because it is given an index and
// so needs the item to be in the list already. AddTab, AddBreakEx and AddRectItem call DoAddItem
// directly and skip that step.
void TCustomZVData::AddItem(const QString& aText, std::unique_ptr<TCustomZVItemInfo> aItem) {
  DoAddItem(aText, aItem.release());
  DoOnAddSpecialItem(ItemCount() - 1);
}

// Appends without AdjustNewItemPara, so the paragraph number and line-start flags stay exactly as
// the caller set them, and it does not call DoOnAddSpecialItem. An item that arrives with a
// checkpoint has it registered again here, so that it joins this document's checkpoint list and
// count.
void TCustomZVData::AddItemAsIs(const QString& aText, std::unique_ptr<TCustomZVItemInfo> aItem) {
  TCustomZVItemInfo* item = aItem.release();
  if (TZVCPInfo* own = item->Checkpoint) {
    item->Checkpoint = nullptr;
    AddCheckpoint(own->Name, own->RaiseEvent, own->Tag);
    delete own;
  }
  AttachPendingCheckpoint(item);
  QString text = aText;
  item->Inserting(this, text, !State.Contains(TZVState::zvstClearing));
  item->ItemText = text;
  FItems.push_back(item);
  item->Inserted(this, ItemCount() - 1);
}

// Turns ParaNo -1, the request to continue the current line, into real flags. After an item that
// does not take the full width, the new item joins that line and copies its paragraph number. In
// an empty document or after a full-width item it cannot join, so it starts a new paragraph and -1
// becomes 0.
void TCustomZVData::AdjustNewItemPara(TCustomZVItemInfo* aItem) {
  if (aItem->ParaNo == -1 && !FItems.empty() && !FullWidth(FItems.back())) {
    aItem->SetSameAsPrev(true);
    aItem->ParaNo = FItems.back()->ParaNo;
    return;
  }
  // A paragraph must not consist of a list marker alone. Before a new one begins, an empty text
  // item is added with ParaNo -1, which comes back through this method and joins the marker's
  // line.
  if (!FItems.empty() && FItems.back()->StyleNo == zvsListMarker) AddNLW({}, 0, -1, {}, true);
  const bool hadBR = aItem->BR();
  aItem->SetSameAsPrev(false);
  // Decides between a new paragraph and a line break within the current one. A full-width item or
  // the first item of a document always starts a paragraph. Otherwise an item that asked for a
  // line break keeps it, and with FAllowNewPara off even an ordinary item becomes a line break.
  if ((!hadBR && FAllowNewPara) || FullWidth(aItem) || FItems.empty()) aItem->SetBR(false);
  else aItem->SetBR(true);
  if (aItem->ParaNo == -1) aItem->ParaNo = 0;
}

// The guard frees the item if a step before the append throws. The order matters: paragraph flags
// are set first, since that may add another item in front; then a checkpoint brought along by the
// item becomes the pending one and is attached. Inserting may change the text, so ItemText is
// taken from the local copy afterwards, and Inserted gets the final index.
void TCustomZVData::DoAddItem(const QString& aText, TCustomZVItemInfo* aItem) {
  std::unique_ptr<TCustomZVItemInfo> guard(aItem);
  AdjustNewItemPara(aItem);
  if (TZVCPInfo* own = aItem->Checkpoint) {
    aItem->Checkpoint = nullptr;
    std::unique_ptr<TZVCPInfo> freed(own);
    AddCheckpoint(own->Name, own->RaiseEvent, own->Tag);
  }
  AttachPendingCheckpoint(aItem);
  QString text = aText;
  aItem->Inserting(this, text, !State.Contains(TZVState::zvstClearing));
  aItem->ItemText = text;
  FItems.push_back(guard.release());
  aItem->Inserted(this, ItemCount() - 1);
}

// Inserts at a given position and keeps the item's paragraph flags as they are. This base version
// accepts the item, asks for no full reformat and reports no new list through -1.
bool TCustomZVData::InsertFirstZVFItem(int& aIndex, QString& s, TCustomZVItemInfo*& aItem, bool aEditFlag,
                                       bool& aFullReformat, int& aNewListNo) {
  aItem->Inserting(this, s, true);
  aItem->ItemText = s;
  InsertItemAt(aIndex, aItem);
  aItem->Inserted(this, aIndex);
  DoOnAddSpecialItem(aIndex);
  aFullReformat = false;
  aNewListNo = -1;
  return true;
}

// --- deleting and moving ---

void TCustomZVData::FreeItem(int aItemNo, bool aClearing) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item) return;
  // Handlers get a copy of the text, so changing it does not alter the item. The notice goes out
  // while the item is still in its document, so a handler can look up its position and content.
  QString text = item->ItemText;
  if (TCustomZVData* root = GetAbsoluteRootData()) root->ItemAction(TZVItemAction::zviaDestroying, item, text, this);
  if (!IsPlainTextItem(item) && dynamic_cast<TZVControlItemInfo*>(item))
    ControlAction(this, TZVControlAction::zvcaDestroy, aItemNo, item);
  // The item's documents (table cells) leave the shared marker and sequence lists while they still
  // reach them, that is while the item is in this document: its destructor cuts them off first.
  const std::function<void(TCustomZVItemInfo&)> leaveLists = [&](TCustomZVItemInfo& aOuter) {
    // Recursion is needed because a table cell can hold another table. Each inner item is taken
    // off the lists before its own sub-documents are visited. Null slots are skipped, since a
    // document in the middle of being cleared leaves them behind.
    for (int d = 0; d < aOuter.SubZVDataCount(); ++d)
      if (TCustomZVData* sub = aOuter.SubZVData(d))
        for (int i = 0; i < sub->ItemCount(); ++i)
          if (TCustomZVItemInfo* inner = sub->GetItem(i)) {
            sub->DoOnDeleteSpecialItem(inner, aClearing);
            leaveLists(*inner);
          }
  };
  if (item->SubZVDataCount() > 0 && (GetMarkers(false) || GetSeqList(false) || GetPrintFieldList(false)))
    leaveLists(*item);
  // The slot is emptied before the item is released, so there is one owner at any time. If the
  // release throws, the handler in Clear finds null and deletes nothing twice. The list keeps its
  // length, which keeps the indexes of a running loop valid until the caller removes the entries.
  FItems[static_cast<std::size_t>(aItemNo)] = nullptr;
  ReleaseItem(item, aClearing);
}

// Owns the item from the first line on, so it is destroyed even if a later step throws. Special
// lists are told first, while the item is complete. Its checkpoint must be unlinked before
// deletion, or its neighbours in the list would point at freed memory, and the count is lowered to
// match.
void TCustomZVData::ReleaseItem(TCustomZVItemInfo* aItem, bool aClearing) {
  if (!aItem) return;
  std::unique_ptr<TCustomZVItemInfo> owned(aItem);
  DoOnDeleteSpecialItem(aItem, aClearing);
  if (aItem->Checkpoint) {
    UnlinkCheckpoint(aItem->Checkpoint);
    delete aItem->Checkpoint;
    aItem->Checkpoint = nullptr;
    --FCPCount;
  }
  if (IsPlainTextItem(aItem)) return;
  if (auto* nt = dynamic_cast<TZVNonTextItemInfo*>(aItem); nt && nt->HasThumbnail()) nt->FreeThumbnail();
}

// Invalid starts and counts are ignored rather than raised, and a count running past the end is
// cut: with 10 items, first 8 and count 5, two items go. Freeing leaves null slots, which
// RemoveEntries then takes out in one step. Documents that share their items must not free them,
// so they return at once.
void TCustomZVData::DeleteItems(int aFirstItemNo, int aCount) {
  if (ItemsAreShared() || aFirstItemNo < 0 || aFirstItemNo >= ItemCount() || aCount <= 0) return;
  aCount = std::min(aCount, ItemCount() - aFirstItemNo);
  for (int i = aFirstItemNo; i < aFirstItemNo + aCount; ++i) FreeItem(i, false);
  RemoveEntries(aFirstItemNo, aCount);
}

// Hands the item to the caller alive, in contrast to DeleteItems. Its checkpoint leaves this
// document's list and count but stays on the item, so adding the item elsewhere through AddItem
// registers the checkpoint there.
std::unique_ptr<TCustomZVItemInfo> TCustomZVData::ExtractItem(int aItemNo) {
  std::unique_ptr<TCustomZVItemInfo> item(CheckedItem(aItemNo));
  DoOnDeleteSpecialItem(item.get(), false);
  if (item->Checkpoint) {
    UnlinkCheckpoint(item->Checkpoint);
    --FCPCount;
  }
  RemoveEntries(aItemNo, 1);
  return item;
}

// The clearing flag is saved and restored rather than simply switched off, so a nested call does
// not end the state of an outer one. Items are freed before the checkpoint heads are reset,
// because ReleaseItem still unlinks through them. The count is forced to 0 at the end, as an item
// deleted in the failure branch has not lowered it.
void TCustomZVData::Clear() {
  const bool wasClearing = State.Contains(TZVState::zvstClearing);
  State.Include(TZVState::zvstClearing);
  State.Exclude(TZVState::zvstFirstParaAborted);
  State.Exclude(TZVState::zvstLastParaAborted);
  FFirstParaListNo = -1;
  FFirstParaLevel = -1;
  if (FMarkersBefore) FMarkersBefore->Clear();
  if (!ItemsAreShared()) {
    // Every item is freed: one that fails does not keep the others alive.
    for (int i = 0; i < ItemCount(); ++i) {
      try {
        FreeItem(i, true);
      } catch (...) {
        delete FItems[static_cast<std::size_t>(i)];
        FItems[static_cast<std::size_t>(i)] = nullptr;
      }
    }
    FItems.clear();
  }
  if (FNotAddedCP) {
    delete FNotAddedCP;
    FNotAddedCP = nullptr;
    --FCPCount;
  }
  FFirstCP = FLastCP = nullptr;
  if (!ItemsAreShared()) FCPCount = 0;
  if (GetFlags().Contains(TZVFlag::zvflRoot))
    if (TZVDataRootProperties* p = RootProperties()) p->ClearDocProperties();
  if (TZVDocObjectCollection* objects = GetDocObjects()) objects->Clear();
  State.Set(TZVState::zvstClearing, wasClearing);
}

// Copies the source's items and leaves the source unchanged. A copy reporting itself invalid is
// dropped along with its checkpoint. Items that continued a line get ParaNo -1, the form
// AdjustNewItemPara understands, so they join the preceding item here too.
void TCustomZVData::AppendFrom(TCustomZVData& aSource) {
  for (int i = 0; i < aSource.ItemCount(); ++i) {
    TCustomZVItemInfo* src = aSource.GetItem(i);
    std::unique_ptr<TCustomZVItemInfo> copy = src->CreateCopy(this, true);
    if (!copy->GetBoolValue(TZVItemBoolProperty::zvbpValid)) {
      if (copy->Checkpoint) {
        delete copy->Checkpoint;
        copy->Checkpoint = nullptr;
      }
      continue;
    }
    if (src->SameAsPrev()) copy->ParaNo = -1;
    AddItem(src->ItemText, std::move(copy));
  }
}

// Moves the items themselves instead of copying them, and leaves the victim empty. Each checkpoint
// is taken off its item, queued as pending and attached again, because its old links belong to the
// victim's list. A null victim is ignored.
void TCustomZVData::DrainFrom(TCustomZVData* aVictim) {
  if (!aVictim) return;
  for (TCustomZVItemInfo* item : aVictim->FItems) {
    if (item->SameAsPrev()) item->ParaNo = -1;
    TZVCPInfo* cp = item->Checkpoint;
    item->Checkpoint = nullptr;
    if (cp) {
      AddCheckpoint(cp->Name, cp->RaiseEvent, cp->Tag);
      FNotAddedCP->Persistent = cp->Persistent;
      delete cp;
    }
    AdjustNewItemPara(item);
    AttachPendingCheckpoint(item);
    FItems.push_back(item);
    // Items that keep their document learn the new one.
    if (auto* table = dynamic_cast<TZVTableItemInfo*>(item)) {
      QString text = item->ItemText;
      table->Inserting(this, text, true);
    } else if (auto* label = dynamic_cast<TZVLabelItemInfo*>(item)) {
      label->SetParentZVData(this);
    }
    DoOnAddSpecialItem(ItemCount() - 1);
  }
  // The victim's list must be emptied before its Clear runs, or Clear would free items this
  // document now owns. Its checkpoint heads and count are reset for the same reason. A checkpoint
  // still pending there moves over if this document has none; otherwise it is deleted.
  aVictim->FItems.clear();
  if (aVictim->FNotAddedCP) {
    if (!FNotAddedCP) {
      FNotAddedCP = aVictim->FNotAddedCP;
      ++FCPCount;
    } else {
      delete aVictim->FNotAddedCP;
    }
    aVictim->FNotAddedCP = nullptr;
  }
  aVictim->FFirstCP = aVictim->FLastCP = nullptr;
  aVictim->FCPCount = 0;
  if (aVictim->FMarkers) aVictim->FMarkers->Clear();
  if (aVictim->FPrintFields) aVictim->FPrintFields->clear();
  const bool preserve = aVictim->State.Contains(TZVState::zvstPreserveSoftPageBreaks);
  aVictim->State.Include(TZVState::zvstPreserveSoftPageBreaks);
  aVictim->Clear();
  aVictim->State.Set(TZVState::zvstPreserveSoftPageBreaks, preserve);
}

// Negative means this position comes first, positive that it comes later, and 0 that they are the
// same item. For item 3 in a cell of root item 5 against root item 7, the chains meet at the root
// and the result is 5 - 7 = -2. A position inside an item comes after the item itself, and
// documents with no common ancestor raise.
int TCustomZVData::ComparePositions(int aItemNo1, TCustomZVData* aZVData2, int aItemNo2) {
  // Each side's chain of (document, item, location) from itself up to the absolute root.
  struct TStep {
    TCustomZVData* Data;
    int ItemNo;
    TZVStoreSubZVData* Location;
  };
  auto chain = [](TCustomZVData* aData, int aItemNo) {
    std::vector<TStep> steps{{aData->GetSourceZVData(), aItemNo, nullptr}};
    TCustomZVData* d = aData;
    for (;;) {
      int parentItemNo;
      TZVStoreSubZVData* loc;
      d->GetParentInfo(parentItemNo, loc);
      TCustomZVData* parent = d->GetParentData();
      if (parentItemNo < 0 || !parent) break;
      // The location stored with a step tells where the document of the step before it sits inside
      // this item. That is why the comparison below uses it only when a lower step exists.
      steps.push_back({parent->GetSourceZVData(), parentItemNo, loc});
      d = parent;
    }
    return steps;
  };
  const std::vector<TStep> a = chain(this, aItemNo1), b = chain(aZVData2, aItemNo2);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (a[i].Data != b[j].Data) continue;
      if (a[i].ItemNo != b[j].ItemNo) return a[i].ItemNo - b[j].ItemNo;
      // At one item: the sub-documents below decide.
      TZVStoreSubZVData* la = i > 0 ? a[i].Location : nullptr;
      TZVStoreSubZVData* lb = j > 0 ? b[j].Location : nullptr;
      const bool hasA = i > 0, hasB = j > 0;
      if (hasA && hasB) {
        if (la && lb) return la->Compare(*lb);
        // Without two locations to compare, the order in which the owning item lists its
        // sub-documents decides.
        if (a[i - 1].Data == b[j - 1].Data) return 0;
        TCustomZVItemInfo* owner = a[i].Data->GetItem(a[i].ItemNo);
        int ia = -1, ib = -1;
        for (int k = 0; k < owner->SubZVDataCount(); ++k) {
          if (owner->SubZVData(k) == a[i - 1].Data) ia = k;
          if (owner->SubZVData(k) == b[j - 1].Data) ib = k;
        }
        return ia - ib;
      }
      if (hasA) return 1;
      if (hasB) return -1;
      return 0;
    }
  throw EZediVeruError(QStringLiteral("Error when comparing positions in the document"));
}

void TCustomZVData::Beep() {
  if (TZVStyle* style = GetZVStyle(); style && style->UseSound) EditorHost().Beep();
}

// --- the tree ---

int TCustomZVData::GetAbsoluteRootItemNo(int aItemNo) {
  // Climbs one parent at a time, replacing the number by that of the containing item. A cell
  // inside a table inside another table therefore yields the number of the outermost table, and an
  // item already at the top returns unchanged.
  TCustomZVData* d = this;
  for (;;) {
    int parentItemNo;
    TZVStoreSubZVData* loc;
    d->GetParentInfo(parentItemNo, loc);
    if (parentItemNo < 0 || !d->GetParentData()) return aItemNo;
    aItemNo = parentItemNo;
    d = d->GetParentData();
  }
}

TZVStyle* TCustomZVData::GetZVStyle() {
  TCustomZVData* p = GetParentData();
  return p ? p->GetZVStyle() : nullptr;
}

// Forwards to the root, as do the similar methods below. The comparison with this is what ends the
// forwarding: a document that is its own root and does not override the method would otherwise
// call itself forever. In that case the caller gets null or a neutral default and must be ready
// for it.
TZVDataRootProperties* TCustomZVData::RootProperties() {
  TCustomZVData* r = GetAbsoluteRootData();
  return r != this ? r->RootProperties() : nullptr;
}

TZVDataRootEvents* TCustomZVData::RootEvents() {
  TCustomZVData* r = GetAbsoluteRootData();
  return r != this ? r->RootEvents() : nullptr;
}

IZVEditorHost& TCustomZVData::EditorHost() {
  TCustomZVData* r = GetAbsoluteRootData();
  return r != this ? r->EditorHost() : NullEditorHost();
}

TZVOptions TCustomZVData::GetOptions() {
  TCustomZVData* r = GetRootData();
  return r != this ? r->GetOptions() : TZVOptions{};
}

void TCustomZVData::SetOptions(TZVOptions aValue) {
  TCustomZVData* r = GetRootData();
  if (r != this) r->SetOptions(aValue);
}

TZVBiDiMode TCustomZVData::GetBiDiMode() {
  TCustomZVData* r = GetRootData();
  return r != this ? r->GetBiDiMode() : TZVBiDiMode::zvbdUnspecified;
}

TZVDocParameters* TCustomZVData::GetDocParameters(bool aAllowCreate) {
  TCustomZVData* r = GetAbsoluteRootData();
  return r != this ? r->GetDocParameters(aAllowCreate) : nullptr;
}

int TCustomZVData::GetDocumentPixelsPerInch() {
  TZVDataRootProperties* p = RootProperties();
  return p ? p->GetRealDocumentPixelsPerInch() : 96;
}

void TCustomZVData::ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText,
                               TCustomZVData* aZVData) {
  TCustomZVData* r = GetAbsoluteRootData();
  if (r != this) r->ItemAction(aAction, aItem, aText, aZVData);
}

void TCustomZVData::ControlAction(TCustomZVData* aZVData, TZVControlAction aAction, int aItemNo,
                                  TCustomZVItemInfo* aItem) {
  if (auto* c = dynamic_cast<TZVControlItemInfo*>(aItem))
    GetAbsoluteRootData()->ControlAction2(aZVData, aAction, aItemNo, c->Control());
}

void TCustomZVData::ConvertToDifferentUnits(TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits, bool aConvertItems) {
  TZVStyle* style = GetZVStyle();
  if (!aConvertItems || !style) return;
  for (TCustomZVItemInfo* item : FItems) item->ConvertToDifferentUnits(*style, aOldUnits, aNewUnits, true);
}

void TCustomZVData::ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                                          TZVIntegerList* aOldIndices, int& aIndex) {
  for (TCustomZVItemInfo* item : FItems) item->ChangeParagraphStyles(aParaMapList, aNewIndices, aOldIndices, aIndex);
}

void TCustomZVData::ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                     TZVIntegerList* aOldIndices, int& aIndex) {
  for (TCustomZVItemInfo* item : FItems) item->ChangeTextStyles(aTextMapList, aNewIndices, aOldIndices, aIndex);
}

QString TCustomZVData::GetNoteText() {
  TCustomZVData* p = GetAbsoluteParentData();
  if (p) return p->GetNoteText();
  TZVDataRootProperties* props = RootProperties();
  return props ? props->NoteText : QStringLiteral("?");
}

TZVSubData::~TZVSubData() { Clear(); }

// Climbs recursively to the topmost parent, not the direct one. With a cell in a table in the main
// document it returns the main document; without a parent it returns null.
TCustomZVData* TZVSubData::GetAbsoluteParentData() {
  if (!FParent) return nullptr;
  TCustomZVData* p = FParent->GetAbsoluteParentData();
  return p ? p : FParent;
}

// The item number is searched for on each call, so it stays right after items are inserted or
// deleted in the parent. A result of -1 means there is no parent, no owner item, or an owner that
// is no longer in the parent's list.
void TZVSubData::GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) {
  aParentItemNo = FParent && FOwnerItem ? FParent->GetItemNo(FOwnerItem) : -1;
  aLocation = FLocation;
}

// --- checkpoints ---

int TCustomZVData::AddCheckpoint(const QString& aCpName, bool aRaiseEvent, const QString& aTag) {
  // There is room for one pending checkpoint. A second call before an item is added keeps the
  // first one's name and tag and returns its number. A pending checkpoint counts at once and has
  // the highest number, so with two attached it becomes number 2 and the count 3.
  if (FNotAddedCP) return FCPCount - 1;
  FNotAddedCP = new TZVCPInfo;
  FNotAddedCP->Name = aCpName;
  FNotAddedCP->RaiseEvent = aRaiseEvent;
  FNotAddedCP->Tag = aTag;
  return FCPCount++;
}

// Links the pending checkpoint behind aPrevCP, or at the front when that is null, and hands it to
// the item. The caller must supply a predecessor that keeps the list in item order, as searches by
// position depend on that order. FCPCount is not touched, since the checkpoint was counted when it
// was created.
void TCustomZVData::SetCP(TCustomZVItemInfo* aItem, TZVCPInfo* aPrevCP) {
  TZVCPInfo* cp = FNotAddedCP;
  if (!cp) return;
  cp->Prev = aPrevCP;
  cp->ItemInfo = aItem;
  if (!aPrevCP) {
    cp->Next = FFirstCP;
    if (FFirstCP) FFirstCP->Prev = cp;
    FFirstCP = cp;
  } else {
    cp->Next = aPrevCP->Next;
    aPrevCP->Next = cp;
  }
  if (cp->Next) cp->Next->Prev = cp;
  if (aPrevCP == FLastCP || !FLastCP) FLastCP = cp;
  aItem->Checkpoint = cp;
  FNotAddedCP = nullptr;
}

void TCustomZVData::AttachPendingCheckpoint(TCustomZVItemInfo* aItem) {
  if (FNotAddedCP) SetCP(aItem, FLastCP);
}

// Moves the list heads before its own links are cleared, because they are read from those links.
// It neither frees the checkpoint nor changes the count or the item's pointer, which remain the
// caller's task.
void TCustomZVData::UnlinkCheckpoint(TZVCPInfo* aCp) {
  if (aCp->Prev) aCp->Prev->Next = aCp->Next;
  if (aCp->Next) aCp->Next->Prev = aCp->Prev;
  if (FFirstCP == aCp) FFirstCP = aCp->Next;
  if (FLastCP == aCp) FLastCP = aCp->Prev;
  aCp->Prev = aCp->Next = nullptr;
}

// ItemNo in a checkpoint is a stored position that goes stale when items are added or removed, so
// code comparing positions refreshes it first. The scan stops once FCPCount checkpoints are
// numbered; a pending one is counted but never met, so then the scan runs to the end.
void TCustomZVData::RefreshCheckpointNumbers() {
  if (FCPCount == 0) return;
  int numbered = 0;
  for (int i = 0; i < ItemCount() && numbered < FCPCount; ++i)
    if (TZVCPInfo* cp = GetItem(i)->Checkpoint) {
      cp->ItemNo = i;
      ++numbered;
    }
}

TZVCPInfo* TCustomZVData::FindCheckpointBefore(int aItemNo) {
  RefreshCheckpointNumbers();
  TZVCPInfo* result = nullptr;
  for (TZVCPInfo* cp = FFirstCP; cp && cp->ItemNo < aItemNo; cp = cp->Next) result = cp;
  return result;
}

void TCustomZVData::SetCheckpointInfo(int aItemNo, const QString& aTag, const QString& aName, bool aRaiseEvent) {
  TCustomZVItemInfo* item = CheckedItem(aItemNo);
  if (TZVCPInfo* cp = item->Checkpoint) {
    cp->Tag = aTag;
    cp->Name = aName;
    cp->RaiseEvent = aRaiseEvent;
    return;
  }
  // SetCP takes its checkpoint from the pending field, so a real pending one is set aside and put
  // back afterwards. Otherwise it would be lost, or attached to this item instead of the next one
  // added.
  TZVCPInfo* pending = FNotAddedCP;
  FNotAddedCP = new TZVCPInfo;
  FNotAddedCP->Tag = aTag;
  FNotAddedCP->Name = aName;
  FNotAddedCP->RaiseEvent = aRaiseEvent;
  ++FCPCount;
  SetCP(item, FindCheckpointBefore(aItemNo));
  FNotAddedCP = pending;
}

bool TCustomZVData::RemoveCheckpoint(int aItemNo) {
  TCustomZVItemInfo* item = CheckedItem(aItemNo);
  if (!item->Checkpoint) return false;
  // The pointer is passed by reference, so FreeCheckpoint also clears the item's own field and the
  // item does not keep a dangling checkpoint.
  FreeCheckpoint(item->Checkpoint, true, true);
  return true;
}

TZVCPInfo* TCustomZVData::GetFirstCheckpoint() const { return FFirstCP ? FFirstCP : FNotAddedCP; }

TZVCPInfo* TCustomZVData::GetLastCheckpoint() const { return FNotAddedCP ? FNotAddedCP : FLastCP; }

// The pending checkpoint behaves as the end of the sequence: the last attached one is followed by
// it, and it has no successor. Callers can thus walk from GetFirstCheckpoint until null without
// treating it specially.
TZVCPInfo* TCustomZVData::GetNextCheckpoint(TZVCPInfo* aCp) const {
  if (!aCp) throw EZediVeruError(kNilParameter);
  if (aCp == FNotAddedCP) return nullptr;
  if (aCp == FLastCP) return FNotAddedCP;
  return aCp->Next;
}

TZVCPInfo* TCustomZVData::GetPrevCheckpoint(TZVCPInfo* aCp) const {
  if (!aCp) throw EZediVeruError(kNilParameter);
  if (aCp == FNotAddedCP) return FLastCP;
  return aCp->Prev;
}

TZVCPInfo* TCustomZVData::FindCheckpointByName(const QString& aName) const {
  for (TZVCPInfo* cp = FFirstCP; cp; cp = cp->Next)
    if (cp->Name == aName) return cp;
  return FNotAddedCP && FNotAddedCP->Name == aName ? FNotAddedCP : nullptr;
}

TZVCPInfo* TCustomZVData::FindCheckpointByTag(const QString& aTag) const {
  for (TZVCPInfo* cp = FFirstCP; cp; cp = cp->Next)
    if (TagsEqual(cp->Tag, aTag)) return cp;
  return FNotAddedCP && TagsEqual(FNotAddedCP->Tag, aTag) ? FNotAddedCP : nullptr;
}

// A pending checkpoint takes the last number. The others are reached by following links from the
// front, so a loop calling this for rising numbers costs quadratic time; stepping with
// GetNextCheckpoint avoids that. A list shorter than the count raises instead of returning null.
TZVCPInfo* TCustomZVData::GetCheckpointByNo(int aNo) {
  if (aNo < 0 || aNo >= FCPCount) throw EZediVeruError(QStringLiteral("Invalid checkpoint index - %1").arg(aNo));
  if (aNo == FCPCount - 1 && FNotAddedCP) return FNotAddedCP;
  TZVCPInfo* cp = FFirstCP;
  for (int i = 0; i < aNo && cp; ++i) cp = cp->Next;
  if (!cp) throw EZediVeruError(kInvalidCp);
  return cp;
}

// Searches for the item afresh instead of using the stored ItemNo, which may be stale. It also
// confirms that the item still points back to this checkpoint. A pending checkpoint has no item
// and gives -1.
int TCustomZVData::GetCheckpointItemNo(TZVCPInfo* aCp) {
  if (!aCp) throw EZediVeruError(kNilParameter);
  if (aCp == FNotAddedCP) return -1;
  const int no = GetItemNo(aCp->ItemInfo);
  if (no < 0 || GetItem(no)->Checkpoint != aCp) throw EZediVeruError(kInvalidCp);
  return no;
}

int TCustomZVData::GetCheckpointNo(TZVCPInfo* aCp) const {
  if (!aCp) throw EZediVeruError(kNilParameter);
  int n = 0;
  for (TZVCPInfo* cp = FFirstCP; cp; cp = cp->Next, ++n)
    if (cp == aCp) return n;
  if (aCp == FNotAddedCP) return n;
  throw EZediVeruError(kInvalidCp);
}

void TCustomZVData::GetCheckpointInfo(TZVCPInfo* aCp, QString& aTag, QString& aName, bool& aRaiseEvent) const {
  if (!aCp) throw EZediVeruError(kNilParameter);
  aTag = aCp->Tag;
  aName = aCp->Name;
  aRaiseEvent = aCp->RaiseEvent;
}

// The section runs from the named checkpoint up to the next one that has a name; unnamed ones in
// between do not end it. With names at items 2 and 9 and an unnamed checkpoint at 5, items 2 to 8
// are deleted. Without a later name it reaches the end of the document.
void TCustomZVData::DeleteSection(const QString& aCpName) {
  TZVCPInfo* cp = FindCheckpointByName(aCpName);
  if (!cp || cp == FNotAddedCP) return;
  const int first = GetItemNo(cp->ItemInfo);
  int last = ItemCount();
  for (TZVCPInfo* next = cp->Next; next; next = next->Next)
    if (!next->Name.isEmpty()) {
      last = GetItemNo(next->ItemInfo);
      break;
    }
  DeleteItems(first, last - first);
}

// Re-sorts an existing checkpoint into the list after its item has moved. It is unlinked first so
// that the search cannot pick it as its own predecessor, and the given number is set after the
// refresh so that it wins. As in SetCheckpointInfo, the pending field is borrowed for SetCP and
// then restored.
void TCustomZVData::UpdateCPPos(TZVCPInfo* aCp, int aItemNo) {
  if (aItemNo == -1 || !aCp) return;
  UnlinkCheckpoint(aCp);
  RefreshCheckpointNumbers();
  aCp->ItemNo = aItemNo;
  TZVCPInfo* prev = nullptr;
  for (TZVCPInfo* c = FFirstCP; c && c->ItemNo <= aItemNo; c = c->Next) prev = c;
  TZVCPInfo* pending = FNotAddedCP;
  FNotAddedCP = aCp;
  SetCP(aCp->ItemInfo, prev);
  FNotAddedCP = pending;
}

void TCustomZVData::FreeCheckpoint(TZVCPInfo*& aCp, bool aAdjustLinks, bool aDecCPCount) {
  if (!aCp) return;
  if (aAdjustLinks) UnlinkCheckpoint(aCp);
  delete aCp;
  aCp = nullptr;
  if (aDecCPCount) --FCPCount;
}

// --- text helpers ---

QString TCustomZVData::ReplaceTabs(const QString& s) {
  TZVStyle* style = GetZVStyle();
  return ReplaceTabsW(s, style ? style->SpacesInTab : 8);
}

bool TCustomZVData::IsDelimiterW(QChar aCh) {
  if (aCh == u'\t') return true;
  TZVDataRootProperties* p = RootProperties();
  return p && p->Delimiters.contains(aCh);
}

// The index is 1-based, matching text offsets: in "ab c" index 3 is the space. Positions before
// the first or after the last character give false.
bool TCustomZVData::IsDelimiterAt(const QString& s, int aIndex) {
  return aIndex >= 1 && aIndex <= s.size() && IsDelimiterW(s.at(aIndex - 1));
}

bool TCustomZVData::IsHiddenItem(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (item->IsTextItem()) {
    TZVStyle* style = GetZVStyle();
    const std::int32_t no = GetActualStyle(item);
    return style && no < style->TextStyles().Count() &&
           style->TextStyles()[no].Options().Contains(TZVTextOption::zvteoHidden);
  }
  if (auto* nt = dynamic_cast<TZVNonTextItemInfo*>(item); nt && nt->Hidden) return true;
  if (item->StyleNo != zvsListMarker) return false;
  // A list marker has no hidden state of its own to rely on, so it is hidden when the rest of its
  // line is. One visible item on that line keeps it visible, and a marker with nothing after it
  // counts as hidden.
  for (int i = aItemNo + 1; i < ItemCount() && GetItem(i)->SameAsPrev(); ++i)
    if (!IsHiddenItem(i)) return false;
  return true;
}

// Expects the first item of a paragraph and tests its last one, found by scanning to the next
// paragraph start or the end of the document.
bool TCustomZVData::IsHiddenParaEnd(int aFirstItemNo) {
  int i = aFirstItemNo + 1;
  while (i < ItemCount() && !IsParaStart(i)) ++i;
  return IsHiddenItem(i - 1);
}

// A style with a specific charset decides the code page; DEFAULT_CHARSET and style numbers outside
// the list fall back to the document default. Code page 0 is returned when there is no style
// object.
TZVCodePage TCustomZVData::GetStyleCodePage(std::int32_t aStyleNo) {
  TZVStyle* style = GetZVStyle();
  if (!style) return 0;
  if (aStyleNo >= 0 && aStyleNo < style->TextStyles().Count()) {
    const TFontCharset cs = style->TextStyles()[aStyleNo].Charset();
    if (cs != DEFAULT_CHARSET) return CodePageOfCharset(cs);
  }
  return style->DefCodePage;
}

TZVCodePage TCustomZVData::GetItemCodePage(int aItemNo) {
  return GetStyleCodePage(GetActualTextStyle(GetItem(aItemNo)));
}

TZVCodePage TCustomZVData::GetDefaultCodePage() {
  TZVStyle* style = GetZVStyle();
  return style ? style->DefCodePage : 0;
}

bool TCustomZVData::IsSymbolCharset(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  TZVStyle* style = GetZVStyle();
  if (!item->IsTextItem() || !style) return false;
  const std::int32_t no = GetActualStyle(item);
  return no < style->TextStyles().Count() && style->TextStyles()[no].IsSymbolCharset();
}

// Finds the text style to use when text meets a paragraph based on another style template. This
// may append a style to the shared list, so style counts taken before the call can be out of date.
// The style number must not be negative, as just its upper bound is tested; GetActualStyleEx
// ensures that.
std::int32_t TCustomZVData::GetStyleFromStyleTemplate(std::int32_t aStyleNo, std::int32_t aParaNo) {
  TZVDataRootProperties* props = RootProperties();
  TZVStyle* style = GetZVStyle();
  if (!props || !props->UseStyleTemplates || aParaNo < 0 || !style) return aStyleNo;
  if (GetAbsoluteRootData()->State.Contains(TZVState::zvstNoStyleTemplateAdustment)) return aStyleNo;
  if (aStyleNo >= style->TextStyles().Count() || aParaNo >= style->ParaStyles().Count()) return aStyleNo;
  const TFontInfo& text = style->TextStyles()[aStyleNo];
  const TParaInfo& para = style->ParaStyles()[aParaNo];
  // Nothing needs changing when the text style was already made for this paragraph template. The
  // exception is a text style whose own template equals the paragraph's: with both at 4, it goes
  // on, and its own template becomes -1 below. The next call then returns here.
  if (text.ParaStyleTemplateId() == para.StyleTemplateId() &&
      !(text.StyleTemplateId() > 0 && text.StyleTemplateId() == text.ParaStyleTemplateId()))
    return aStyleNo;
  const TZVStyleTemplateCollection& templates = style->StyleTemplates();
  // Work happens on a copy, since other items may use the original style. The modified properties
  // must be updated while the copy still carries its old paragraph template; after the switch, the
  // method would be given the new one. Applying the templates comes last, when both ids have their
  // final values.
  TFontInfo temp(nullptr);
  temp.Assign(text);
  TZVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(temp.StyleTemplateId()), temp,
                                                      templates.FindItemById(temp.ParaStyleTemplateId()));
  temp.SetParaStyleTemplateId(para.StyleTemplateId());
  if (temp.ParaStyleTemplateId() == temp.StyleTemplateId()) temp.SetStyleTemplateId(-1);
  TZVStyleTemplate::ApplyToTextStyle(templates.FindItemById(temp.StyleTemplateId()), temp,
                                     templates.FindItemById(temp.ParaStyleTemplateId()));
  // An equal existing style is reused, so repeated lookups do not keep growing the list. A new one
  // goes at the end, which leaves existing style numbers valid.
  int no = style->FindTextStyle(temp);
  if (no < 0) {
    no = style->TextStyles().Count();
    style->TextStyles().Add().Assign(temp);
  }
  return no;
}

}  // namespace vlx::model
