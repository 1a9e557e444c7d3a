#include "document/model/zvdata.h"

#include <unicode/uchar.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "document/model/zvsymbolfonts.h"
#include "platform/rtl/safepaths.h"

namespace vlx::model {

namespace {

const QString kOutOfBounds = QStringLiteral("Item index is out of bounds");
const QString kWrongKind = QStringLiteral("Can't get or set this kind of information for this item");
const QString kNilParameter = QStringLiteral("Parameter can't be NIL");
const QString kInvalidCp = QStringLiteral("Invalid checkpoint data");

bool FullWidth(const TCustomZVItemInfo* aItem) { return aItem->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth); }

int BreakLenOf(int aBreakLen) { return aBreakLen < 0 ? 2 : aBreakLen; }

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

TZVDocumentFormats& DocumentFormats() {
  static TZVDocumentFormats f;
  return f;
}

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
  auto it = std::find(FItems.begin(), FItems.end(), aItem);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TCustomZVItemInfo* TCustomZVData::CheckedItem(int aItemNo) const {
  if (aItemNo < 0 || aItemNo >= ItemCount()) throw EZediVeruError(kOutOfBounds);
  return GetItem(aItemNo);
}

template <class T>
T* TCustomZVData::TypedItem(int aItemNo) const {
  auto* item = dynamic_cast<T*>(CheckedItem(aItemNo));
  if (!item) throw EZediVeruError(kWrongKind);
  return item;
}

QByteArray TCustomZVData::GetItemTextA(int aItemNo) { return GetItemTextExA(aItemNo, GetItemCodePage(aItemNo)); }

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

int TCustomZVData::GetOffsAfterItem(int aItemNo) {
  const TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->IsTextItem()) return 1;
  if (IsWideEmptyTextItem(aItemNo)) return 2;
  return static_cast<int>(item->ItemText.size()) + 1;
}

std::int32_t TCustomZVData::GetActualStyle(TCustomZVItemInfo* aItem) {
  if (!aItem->IsTextItem()) return aItem->StyleNo;
  const std::int32_t resolved = GetActualStyleEx(aItem->StyleNo, aItem->ParaNo);
  if (aItem->StyleNo != ZVStyleNoParaDefault && resolved != aItem->StyleNo) ModifyStyleNoByTemplate(aItem, resolved);
  return resolved;
}

std::int32_t TCustomZVData::GetActualTextStyle(TCustomZVItemInfo* aItem) {
  if (aItem->IsTextItem()) return GetActualStyle(aItem);
  const std::int32_t own = aItem->AssociatedTextStyleNo();
  if (own < 0) return own;
  const std::int32_t resolved = GetActualStyleEx(own, aItem->ParaNo);
  if (own != ZVStyleNoParaDefault && resolved != own) ModifyStyleNoByTemplate(aItem, resolved);
  return resolved;
}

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
  if (aItem->IsTextItem())
    aItem->StyleNo = aNewStyleNo;
  else
    aItem->SetAssociatedTextStyleNo(aNewStyleNo);
}

std::int32_t TCustomZVData::GetFirstTextStyleNo(bool aOnlyWithEmptyTags) {
  for (TCustomZVItemInfo* item : FItems)
    if (item->IsTextItem() && (!aOnlyWithEmptyTags || item->Tag.isEmpty())) return GetActualStyle(item);
  return 0;
}

std::int32_t TCustomZVData::GetFirstParaStyleNo() const { return FItems.empty() ? 0 : FItems.front()->ParaNo; }

bool TCustomZVData::IsParaStart(int aItemNo) const { return GetItem(aItemNo)->ParaStart(false); }

int TCustomZVData::GetFirstParaItem(int aItemNo) const {
  while (aItemNo > 0 && !IsParaStart(aItemNo)) --aItemNo;
  return aItemNo;
}

int TCustomZVData::GetFirstParaSectionItem(int aItemNo) const {
  while (aItemNo > 0 && !IsFromNewLine(aItemNo)) --aItemNo;
  return aItemNo;
}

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

void TCustomZVData::SetItemVAlign(int aItemNo, TZVVAlign aVAlign) { TypedItem<TZVRectItemInfo>(aItemNo)->VAlign = aVAlign; }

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

bool TCustomZVData::SetPictureInfo(int aItemNo, const QString& aName, std::unique_ptr<TZVGraphic> aGr, TZVVAlign aVAlign,
                                   const QString& aTag) {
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

bool TCustomZVData::SetItemExtraIntPropertyEx(int aItemNo, int aProp, std::int32_t aValue) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  const bool ok = item->SetExtraIntPropertyEx(aProp, aValue);
  using P = TZVExtraItemProperty;
  if ((ok && aProp == static_cast<int>(P::zvepAnimationInterval)) || aProp == static_cast<int>(P::zvepImageWidth) ||
      aProp == static_cast<int>(P::zvepImageHeight))
    item->UpdateAnimator(this);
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
  return GetItem(aItemNo)->SetExtraStrPropertyEx(aProp, aValue);
}

int TCustomZVData::FindControlItemNo(const TZVControlData* aCtrl) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (auto* c = dynamic_cast<TZVControlItemInfo*>(GetItem(i)); c && c->OwnsControl(aCtrl)) return i;
  return -1;
}

bool TCustomZVData::IsEmpty() const {
  return FItems.empty() || (FItems.size() == 1 && FItems[0]->IsTextItem() && FItems[0]->ItemText.isEmpty());
}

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
  item->StyleNo = aStyleNo < 0 ? ZVStyleNoParaDefault : aStyleNo;
  item->ParaNo = aParaNo;
  item->Tag = aTag;
  const QString text = aProcessTabs && aStyleNo >= 0 ? ReplaceTabs(s) : s;
  AddItem(text, std::move(item));
}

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
  auto& f = DocumentFormats().AddTextNLW;
  if (!f) throw EZediVeruError(QStringLiteral("Adding text with line breaks is not available"));
  f(*this, s, aStyleNo, aFirstParaNo, aOtherParaNo, aAsSingleParagraph, aTag);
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
  if (aWidth == 0) aWidth = GetZVStyle() ? GetZVStyle()->StandardPixelsToUnits(1) : 1;
  br->LineWidth = aWidth;
  br->Style = aStyle;
  br->Color = aColor;
  br->Tag = aTag;
  br->ParaNo = 0;
  DoAddItem({}, br);
}

void TCustomZVData::AddBreakTag(const QString& aTag) { AddBreakEx(0, TZVBreakStyle::zvbsLine, clNone, aTag); }

void TCustomZVData::AddRectItem(const QString& aName, TCustomZVItemInfo* aItem, std::int32_t aParaNo, const QString& aTag) {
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

void TCustomZVData::AddControl(const QString& aName, std::unique_ptr<TZVControlData> aCtrl, std::int32_t aParaNo,
                               TZVVAlign aVAlign, const QString& aTag) {
  auto* c = new TZVControlItemInfo(this, std::move(aCtrl), aVAlign);
  AddRectItem(aName, c, aParaNo, aTag);
  if (c->Control()) c->Control()->HasParent = true;
}

void TCustomZVData::AddItem(const QString& aText, std::unique_ptr<TCustomZVItemInfo> aItem) {
  DoAddItem(aText, aItem.release());
  DoOnAddSpecialItem(ItemCount() - 1);
}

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

void TCustomZVData::AdjustNewItemPara(TCustomZVItemInfo* aItem) {
  if (aItem->ParaNo == -1 && !FItems.empty() && !FullWidth(FItems.back())) {
    aItem->SetSameAsPrev(true);
    aItem->ParaNo = FItems.back()->ParaNo;
    return;
  }
  if (!FItems.empty() && FItems.back()->StyleNo == zvsListMarker) AddNLW({}, 0, -1, {}, true);
  const bool hadBR = aItem->BR();
  aItem->SetSameAsPrev(false);
  if ((!hadBR && FAllowNewPara) || FullWidth(aItem) || FItems.empty())
    aItem->SetBR(false);
  else
    aItem->SetBR(true);
  if (aItem->ParaNo == -1) aItem->ParaNo = 0;
}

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
  QString text = item->ItemText;
  if (TCustomZVData* root = GetAbsoluteRootData()) root->ItemAction(TZVItemAction::zviaDestroying, item, text, this);
  if (dynamic_cast<TZVControlItemInfo*>(item)) ControlAction(this, TZVControlAction::zvcaDestroy, aItemNo, item);
  FItems[static_cast<std::size_t>(aItemNo)] = nullptr;
  ReleaseItem(item, aClearing);
}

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
  if (auto* nt = dynamic_cast<TZVNonTextItemInfo*>(aItem); nt && nt->HasThumbnail()) nt->FreeThumbnail();
}

void TCustomZVData::DeleteItems(int aFirstItemNo, int aCount) {
  if (ItemsAreShared() || aFirstItemNo < 0 || aFirstItemNo >= ItemCount() || aCount <= 0) return;
  aCount = std::min(aCount, ItemCount() - aFirstItemNo);
  for (int i = aFirstItemNo; i < aFirstItemNo + aCount; ++i) FreeItem(i, false);
  RemoveEntries(aFirstItemNo, aCount);
}

void TCustomZVData::Clear() {
  const bool wasClearing = State.Contains(TZVState::zvstClearing);
  State.Include(TZVState::zvstClearing);
  State.Exclude(TZVState::zvstFirstParaAborted);
  State.Exclude(TZVState::zvstLastParaAborted);
  FFirstParaListNo = -1;
  FFirstParaLevel = -1;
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
    DoOnAddSpecialItem(ItemCount() - 1);
  }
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

void TCustomZVData::ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText, TCustomZVData* aZVData) {
  TCustomZVData* r = GetAbsoluteRootData();
  if (r != this) r->ItemAction(aAction, aItem, aText, aZVData);
}

void TCustomZVData::ControlAction(TCustomZVData* aZVData, TZVControlAction aAction, int aItemNo, TCustomZVItemInfo* aItem) {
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

TCustomZVData* TZVSubData::GetAbsoluteParentData() {
  if (!FParent) return nullptr;
  TCustomZVData* p = FParent->GetAbsoluteParentData();
  return p ? p : FParent;
}

void TZVSubData::GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) {
  aParentItemNo = FParent && FOwnerItem ? FParent->GetItemNo(FOwnerItem) : -1;
  aLocation = FLocation;
}

// --- checkpoints ---

int TCustomZVData::AddCheckpoint(const QString& aCpName, bool aRaiseEvent, const QString& aTag) {
  if (FNotAddedCP) return FCPCount - 1;
  FNotAddedCP = new TZVCPInfo;
  FNotAddedCP->Name = aCpName;
  FNotAddedCP->RaiseEvent = aRaiseEvent;
  FNotAddedCP->Tag = aTag;
  return FCPCount++;
}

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

void TCustomZVData::UnlinkCheckpoint(TZVCPInfo* aCp) {
  if (aCp->Prev) aCp->Prev->Next = aCp->Next;
  if (aCp->Next) aCp->Next->Prev = aCp->Prev;
  if (FFirstCP == aCp) FFirstCP = aCp->Next;
  if (FLastCP == aCp) FLastCP = aCp->Prev;
  aCp->Prev = aCp->Next = nullptr;
}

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
  FreeCheckpoint(item->Checkpoint, true, true);
  return true;
}

TZVCPInfo* TCustomZVData::GetFirstCheckpoint() const { return FFirstCP ? FFirstCP : FNotAddedCP; }

TZVCPInfo* TCustomZVData::GetLastCheckpoint() const { return FNotAddedCP ? FNotAddedCP : FLastCP; }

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

TZVCPInfo* TCustomZVData::GetCheckpointByNo(int aNo) {
  if (aNo < 0 || aNo >= FCPCount) throw EZediVeruError(QStringLiteral("Invalid checkpoint index - %1").arg(aNo));
  if (aNo == FCPCount - 1 && FNotAddedCP) return FNotAddedCP;
  TZVCPInfo* cp = FFirstCP;
  for (int i = 0; i < aNo && cp; ++i) cp = cp->Next;
  if (!cp) throw EZediVeruError(kInvalidCp);
  return cp;
}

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

bool TCustomZVData::IsDelimiterAt(const QString& s, int aIndex) {
  return aIndex >= 1 && aIndex <= s.size() && IsDelimiterW(s.at(aIndex - 1));
}

bool TCustomZVData::IsHiddenItem(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (item->IsTextItem()) {
    TZVStyle* style = GetZVStyle();
    const std::int32_t no = GetActualStyle(item);
    return style && no < style->TextStyles().Count() && style->TextStyles()[no].Options().Contains(TZVTextOption::zvteoHidden);
  }
  if (auto* nt = dynamic_cast<TZVNonTextItemInfo*>(item); nt && nt->Hidden) return true;
  if (item->StyleNo != zvsListMarker) return false;
  for (int i = aItemNo + 1; i < ItemCount() && GetItem(i)->SameAsPrev(); ++i)
    if (!IsHiddenItem(i)) return false;
  return true;
}

bool TCustomZVData::IsHiddenParaEnd(int aFirstItemNo) {
  int i = aFirstItemNo + 1;
  while (i < ItemCount() && !IsParaStart(i)) ++i;
  return IsHiddenItem(i - 1);
}

TZVCodePage TCustomZVData::GetStyleCodePage(std::int32_t aStyleNo) {
  TZVStyle* style = GetZVStyle();
  if (!style) return 0;
  if (aStyleNo >= 0 && aStyleNo < style->TextStyles().Count()) {
    const TFontCharset cs = style->TextStyles()[aStyleNo].Charset();
    if (cs != DEFAULT_CHARSET) return CodePageOfCharset(cs);
  }
  return style->DefCodePage;
}

TZVCodePage TCustomZVData::GetItemCodePage(int aItemNo) { return GetStyleCodePage(GetActualTextStyle(GetItem(aItemNo))); }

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

std::int32_t TCustomZVData::GetStyleFromStyleTemplate(std::int32_t aStyleNo, std::int32_t aParaNo) {
  TZVDataRootProperties* props = RootProperties();
  TZVStyle* style = GetZVStyle();
  if (!props || !props->UseStyleTemplates || aParaNo < 0 || !style) return aStyleNo;
  if (GetAbsoluteRootData()->State.Contains(TZVState::zvstNoStyleTemplateAdustment)) return aStyleNo;
  if (aStyleNo >= style->TextStyles().Count() || aParaNo >= style->ParaStyles().Count()) return aStyleNo;
  const TFontInfo& text = style->TextStyles()[aStyleNo];
  const TParaInfo& para = style->ParaStyles()[aParaNo];
  if (text.ParaStyleTemplateId() == para.StyleTemplateId() &&
      !(text.StyleTemplateId() > 0 && text.StyleTemplateId() == text.ParaStyleTemplateId()))
    return aStyleNo;
  const TZVStyleTemplateCollection& templates = style->StyleTemplates();
  TFontInfo temp(nullptr);
  temp.Assign(text);
  TZVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(temp.StyleTemplateId()), temp,
                                                      templates.FindItemById(temp.ParaStyleTemplateId()));
  temp.SetParaStyleTemplateId(para.StyleTemplateId());
  if (temp.ParaStyleTemplateId() == temp.StyleTemplateId()) temp.SetStyleTemplateId(-1);
  TZVStyleTemplate::ApplyToTextStyle(templates.FindItemById(temp.StyleTemplateId()), temp,
                                     templates.FindItemById(temp.ParaStyleTemplateId()));
  int no = style->FindTextStyle(temp);
  if (no < 0) {
    no = style->TextStyles().Count();
    style->TextStyles().Add().Assign(temp);
  }
  return no;
}

// --- joining and normalising ---

bool TCustomZVData::CanJoinItems(TCustomZVItemInfo* aItem1, TCustomZVItemInfo* aItem2, bool aAllowNonText,
                                 bool aIgnorePara, bool aIgnoreTags) {
  if (!aItem1 || !aItem2) return false;
  if (!aAllowNonText && (!aItem1->IsTextItem() || !aItem2->IsTextItem())) return false;
  TZVStyle* style = GetZVStyle();
  struct TInfo {
    bool Wide = false, Protected = false, Empty = false;
  } i1, i2;
  auto info = [&](TCustomZVItemInfo* aItem, TInfo& aInfo) {
    if (!aItem->IsTextItem()) return;
    const std::int32_t no = GetActualStyle(aItem);
    aInfo.Empty = aItem->ItemText.isEmpty();
    if (style && no >= 0 && no < style->TextStyles().Count()) {
      const TFontInfo& f = style->TextStyles()[no];
      aInfo.Wide = f.EmptyWidth() > 0;
      const TZVProtectOptions p = f.Protection();
      aInfo.Protected = p.Contains(TZVProtectOption::zvprModifyProtect) ||
                        p.Contains(TZVProtectOption::zvprDeleteProtect) ||
                        p.Contains(TZVProtectOption::zvprConcateProtect);
    }
  };
  info(aItem1, i1);
  info(aItem2, i2);
  const bool tagsDiffer = !aIgnoreTags && !TagsEqual(aItem1->Tag, aItem2->Tag);
  if ((aItem1->StyleNo != aItem2->StyleNo || tagsDiffer) && (i1.Wide || i2.Wide)) return false;
  if ((i1.Wide && i1.Protected) || (i2.Wide && i2.Protected)) return false;
  if ((i1.Empty || (i2.Empty && aItem1->StyleNo != zvsListMarker)) && (aIgnorePara || aItem2->SameAsPrev()))
    return true;
  if (!aItem1->IsTextItem() || !aItem2->IsTextItem() || aItem1->StyleNo != aItem2->StyleNo ||
      (!aItem2->SameAsPrev() && !aIgnorePara) || aItem1->Hint != aItem2->Hint || tagsDiffer)
    return false;
  if (aItem2->Checkpoint) return false;
  if (i1.Empty || i2.Empty) return true;
  return !i1.Protected;
}

bool TCustomZVData::CanJoinItemWithNext(int aItemNo, bool aAllowNonText, bool aIgnorePara) {
  if (aItemNo < 0 || aItemNo + 1 >= ItemCount()) return false;
  return CanJoinItems(GetItem(aItemNo), GetItem(aItemNo + 1), aAllowNonText, aIgnorePara, false);
}

void TCustomZVData::JoinItemWithNext(int aItemNo) {
  TCustomZVItemInfo* item1 = GetItem(aItemNo);
  TCustomZVItemInfo* item2 = GetItem(aItemNo + 1);
  if (item2->IsTextItem() && item2->ItemText.isEmpty()) {
    FItems[static_cast<std::size_t>(aItemNo + 1)] = nullptr;
    ReleaseItem(item2, false);
    RemoveEntries(aItemNo + 1, 1);
  } else if (item1->IsTextItem() && item1->ItemText.isEmpty()) {
    item2->AssignParaProperties(*item1);
    if (!item2->Checkpoint && item1->Checkpoint) {
      item2->Checkpoint = item1->Checkpoint;
      item2->Checkpoint->ItemInfo = item2;
      item1->Checkpoint = nullptr;
    }
    FItems[static_cast<std::size_t>(aItemNo)] = nullptr;
    ReleaseItem(item1, false);
    RemoveEntries(aItemNo, 1);
  } else {
    if (item1->IsTextItem() && item2->IsTextItem()) item1->ItemText += item2->ItemText;
    FItems[static_cast<std::size_t>(aItemNo + 1)] = nullptr;
    ReleaseItem(item2, false);
    RemoveEntries(aItemNo + 1, 1);
  }
}

namespace {

void JoinInSubDocuments(TCustomZVItemInfo* aItem) {
  for (int s = 0; s < aItem->SubZVDataCount(); ++s)
    if (TCustomZVData* sub = aItem->SubZVData(s)) {
      sub->JoinItemsInRange(0, sub->ItemCount() - 1);
      for (int i = 0; i < sub->ItemCount(); ++i) JoinInSubDocuments(sub->GetItem(i));
    }
}

}  // namespace

void TCustomZVData::JoinItemsInRange(int aFirst, int aLast) {
  aFirst = std::max(aFirst, 0);
  aLast = std::min(aLast, ItemCount() - 1);
  if (aFirst > aLast) return;
  for (int d = aLast; d >= aFirst + 1; --d) {
    if (d >= ItemCount()) continue;
    JoinInSubDocuments(GetItem(d));
    if (CanJoinItemWithNext(d - 1, true, false)) JoinItemWithNext(d - 1);
  }
  if (aFirst < ItemCount()) JoinInSubDocuments(GetItem(aFirst));
}

void TCustomZVData::NormalizeDocument(int aFirstItemNo, bool aRecursive) {
  bool prevFullWidth = true;
  bool afterMarker = false;
  std::int32_t curParaNo = aFirstItemNo < ItemCount() && aFirstItemNo >= 0 ? GetItem(aFirstItemNo)->ParaNo : 0;
  auto makeEmpty = [&](int aIndex) {
    auto* empty = new TZVTextItemInfo(this);
    empty->StyleNo = 0;
    empty->ParaNo = 0;
    empty->SetSameAsPrev(true);
    QString text;
    empty->Inserting(this, text, false);
    InsertItemAt(aIndex, empty);
    empty->Inserted(this, aIndex);
    return empty;
  };
  TZVStyle* style = GetZVStyle();
  int i = std::max(0, aFirstItemNo);
  while (i < ItemCount()) {
    TCustomZVItemInfo* item = GetItem(i);
    if (prevFullWidth || FullWidth(item) || item->StyleNo == zvsListMarker) {
      item->ItemOptions.Exclude(TZVItemOption::zvioBR);
      item->ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
    }
    if (item->SameAsPrev() || item->BR())
      item->ParaNo = curParaNo;
    else
      curParaNo = item->ParaNo;
    if (aRecursive)
      for (int s = 0; s < item->SubZVDataCount(); ++s)
        if (TCustomZVData* sub = item->SubZVData(s)) sub->NormalizeDocument(0, true);
    if (afterMarker) {
      if (item->StyleNo == zvsListMarker) {
        item = makeEmpty(i);
        item->ParaNo = curParaNo;
      } else {
        item->SetSameAsPrev(true);
      }
    }
    prevFullWidth = FullWidth(item);
    afterMarker = item->StyleNo == zvsListMarker;
    if (item->IsTextItem()) {
      bool removable = item->ItemText.isEmpty();
      if (removable && style) {
        const std::int32_t no = GetActualStyle(item);
        removable = !(no >= 0 && no < style->TextStyles().Count() && style->TextStyles()[no].EmptyWidth() > 0);
      }
      TCustomZVItemInfo* next = i + 1 < ItemCount() ? GetItem(i + 1) : nullptr;
      if (removable && !item->SameAsPrev() && next && next->SameAsPrev()) {
        next->ItemOptions.Set(TZVItemOption::zvioPageBreakBefore, item->PageBreakBefore());
        next->ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
        next->ItemOptions.Set(TZVItemOption::zvioBR, item->BR());
        if (!next->Checkpoint && item->Checkpoint) {
          next->Checkpoint = item->Checkpoint;
          next->Checkpoint->ItemInfo = next;
          item->Checkpoint = nullptr;
        }
        DeleteItems(i, 1);
        prevFullWidth = i > 0 ? FullWidth(GetItem(i - 1)) : true;
        afterMarker = false;
        continue;
      }
      if (removable && item->SameAsPrev() && i > 0 && GetItem(i - 1)->StyleNo != zvsListMarker) {
        if (item->Checkpoint && next && next->SameAsPrev() && !next->Checkpoint) {
          next->Checkpoint = item->Checkpoint;
          next->Checkpoint->ItemInfo = next;
          item->Checkpoint = nullptr;
        }
        DeleteItems(i, 1);
        prevFullWidth = FullWidth(GetItem(i - 1));
        afterMarker = GetItem(i - 1)->StyleNo == zvsListMarker;
        continue;
      }
      if (item->SameAsPrev() && !item->Checkpoint && i > 0) {
        TCustomZVItemInfo* prev = GetItem(i - 1);
        if (prev->IsTextItem() && item->StyleNo == GetActualStyle(prev) && TagsEqual(item->Tag, prev->Tag)) {
          QString joined = prev->ItemText + item->ItemText;
          GetAbsoluteRootData()->ItemAction(TZVItemAction::zviaTextModifying, prev, joined, this);
          prev->ItemText = joined;
          DeleteItems(i, 1);
          prevFullWidth = false;
          afterMarker = false;
          continue;
        }
      }
    }
    ++i;
  }
  if (afterMarker) {
    TCustomZVItemInfo* empty = makeEmpty(ItemCount());
    empty->ParaNo = curParaNo;
  }
}

void NormalizeZVData(TCustomZVData& aZVData, int aFirstItemNo, bool aRecursive) {
  aZVData.NormalizeDocument(aFirstItemNo, aRecursive);
}

// --- linear positions ---

int TCustomZVData::GetItemLinearLength(int aItemNo, int aBreakLen) {
  const int bl = BreakLenOf(aBreakLen);
  TCustomZVItemInfo* item = GetItem(aItemNo);
  int len = item->SameAsPrev() ? 0 : bl;
  if (item->SubZVDataCount() > 0) {
    for (int s = 0; s < item->SubZVDataCount(); ++s) {
      TCustomZVData* sub = item->SubZVData(s);
      len += bl;
      if (sub) {
        const int subLen = sub->GetLinearLength(bl);
        len += sub->ItemCount() > 0 && !sub->GetItem(0)->SameAsPrev() ? subLen - bl : subLen;
      }
    }
    len += bl;
  } else {
    len += item->IsTextItem() ? static_cast<int>(item->ItemText.size()) : 1;
  }
  return len;
}

int TCustomZVData::GetLinearLength(int aBreakLen) {
  int len = 0;
  for (int i = 0; i < ItemCount(); ++i) len += GetItemLinearLength(i, aBreakLen);
  return len;
}

namespace {

// The position inside aData of offset aOffset of item aItemNo of aTarget; counts from aData's
// start (its first break included).
bool LinearWalk(TCustomZVData& aData, TCustomZVData& aTarget, int aBl, int& aPos, int aOffset, int aItemNo) {
  if (&aData == &aTarget) {
    for (int i = 0; i < aItemNo && i < aData.ItemCount(); ++i) aPos += aData.GetItemLinearLength(i, aBl);
    TCustomZVItemInfo* item = aData.GetItem(aItemNo);
    const int lead = item->SameAsPrev() ? 0 : aBl;
    if (item->IsTextItem())
      aPos += lead + aOffset - 1;
    else if (aOffset > 0)
      aPos += aData.GetItemLinearLength(aItemNo, aBl);
    else
      aPos += lead;
    return true;
  }
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (item->SubZVDataCount() > 0) {
      int pos = aPos + (item->SameAsPrev() ? 0 : aBl);
      for (int s = 0; s < item->SubZVDataCount(); ++s) {
        TCustomZVData* sub = item->SubZVData(s);
        if (!sub) {
          pos += aBl;
          continue;
        }
        // The sub-document's first break is the one before it.
        const bool firstStarts = sub->ItemCount() > 0 && !sub->GetItem(0)->SameAsPrev();
        int inner = firstStarts ? pos : pos + aBl;
        if (LinearWalk(*sub, aTarget, aBl, inner, aOffset, aItemNo)) {
          aPos = inner;
          return true;
        }
        pos += aBl + (firstStarts ? sub->GetLinearLength(aBl) - aBl : sub->GetLinearLength(aBl));
      }
    }
    aPos += aData.GetItemLinearLength(i, aBl);
  }
  return false;
}

}  // namespace

bool TCustomZVData::ItemPosToLinear(TCustomZVData& aRoot, TCustomZVData& aZVData, int aBreakLen, int& aLinearPos,
                                    int aOffset, int aItemNo) {
  const int bl = BreakLenOf(aBreakLen);
  int pos = 0;
  if (!LinearWalk(aRoot, aZVData, bl, pos, aOffset, aItemNo)) return false;
  if (pos > 0) pos -= bl;
  aLinearPos = pos;
  return true;
}

bool TCustomZVData::LinearToItemPos(TCustomZVData& aZVData, int& aLinearPos, int aBreakLen, int& aOffset, int& aItemNo,
                                    TCustomZVData*& aFoundZVData) {
  const int bl = BreakLenOf(aBreakLen);
  int rest = aLinearPos;
  for (int i = 0; i < aZVData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aZVData.GetItem(i);
    const int lead = (i == 0 || item->SameAsPrev()) ? 0 : bl;
    if (item->SubZVDataCount() > 0) {
      int r = rest - lead;
      if (r < 0) return false;
      if (r == 0) {
        aOffset = 0;
        aItemNo = i;
        aFoundZVData = &aZVData;
        return true;
      }
      bool found = false;
      for (int s = 0; s < item->SubZVDataCount() && !found; ++s) {
        r -= bl;
        TCustomZVData* sub = item->SubZVData(s);
        if (!sub) continue;
        int inner = r;
        if (r >= 0 && LinearToItemPos(*sub, inner, bl, aOffset, aItemNo, aFoundZVData)) return true;
        int subLen = sub->GetLinearLength(bl);
        if (sub->ItemCount() > 0 && !sub->GetItem(0)->SameAsPrev()) subLen -= bl;
        r -= subLen;
        if (r < 0) return false;
      }
      r -= bl;
      if (r == 0) {
        aOffset = 1;
        aItemNo = i;
        aFoundZVData = &aZVData;
        return true;
      }
      rest = r;
      continue;
    }
    const int own = item->IsTextItem() ? static_cast<int>(item->ItemText.size()) : 1;
    if (rest <= lead + own) {
      const int r = std::max(0, rest - lead);
      aItemNo = i;
      aOffset = item->IsTextItem() ? r + 1 : r;
      aOffset = std::clamp(aOffset, aZVData.GetOffsBeforeItem(i), aZVData.GetOffsAfterItem(i));
      aFoundZVData = &aZVData;
      return true;
    }
    rest -= lead + own;
  }
  return false;
}

namespace {

void AppendLinearText(TCustomZVData& aData, int aBl, bool aRoot, QString& aOut) {
  const QString br = aBl == 0 ? QString() : aBl == 1 ? QStringLiteral("\r") : QStringLiteral("\r\n");
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (!item->SameAsPrev() && !(aRoot && i == 0)) aOut += br;
    if (item->SubZVDataCount() > 0) {
      for (int s = 0; s < item->SubZVDataCount(); ++s) {
        TCustomZVData* sub = item->SubZVData(s);
        if (!sub || sub->ItemCount() == 0 || sub->GetItem(0)->SameAsPrev()) aOut += br;
        if (sub) AppendLinearText(*sub, aBl, false, aOut);
      }
      aOut += br;
    } else if (item->IsTextItem()) {
      aOut += item->ItemText;
    } else if (item->StyleNo == zvsTab) {
      aOut += u'\t';
    } else {
      aOut += u' ';
    }
  }
}

}  // namespace

QString TCustomZVData::GetLinearRangeText(TCustomZVData& aRoot, int aSelStart, int aSelLength, int aBreakLen) {
  if (aSelLength == 0) return {};
  const int bl = BreakLenOf(aBreakLen);
  QString all;
  AppendLinearText(aRoot, bl, true, all);
  // A break of length 2 and above is CR LF (two units); longer breaks keep their count in
  // positions, which the text then maps by scaling only for the 0 and 1 cases.
  if (bl > 2) {
    // Positions count bl units per break, the text holds two: map back by walking.
    QString mapped;
    int pos = 0;
    for (int i = 0; i < all.size(); ++i) {
      if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') {
        for (int k = 0; k < bl; ++k, ++pos)
          if (pos >= aSelStart && (aSelLength < 0 || pos < aSelStart + aSelLength)) mapped += k == 0 ? u'\r' : (k == 1 ? u'\n' : QChar());
        ++i;
        continue;
      }
      if (pos >= aSelStart && (aSelLength < 0 || pos < aSelStart + aSelLength)) mapped += all[i];
      ++pos;
    }
    mapped.remove(QChar());
    return mapped;
  }
  return aSelLength < 0 ? all.mid(aSelStart) : all.mid(aSelStart, aSelLength);
}

int TCustomZVData::GetCaretLinearPos(IZVDocumentView& aView, int aBreakLen) {
  TCustomZVData& inner = aView.InnermostDocument();
  const int itemNo = aView.CurItemNo();
  if (itemNo < 0) return 0;
  int pos = 0;
  return ItemPosToLinear(aView.Document(), inner, aBreakLen, pos, aView.CurOffset(), itemNo) ? pos : 0;
}

void TCustomZVData::SetCaretLinearPos(IZVDocumentView& aView, int aLinearPos, int aBreakLen) {
  int offs, itemNo;
  TCustomZVData* found = nullptr;
  if (!LinearToItemPos(aView.Document(), aLinearPos, aBreakLen, offs, itemNo, found)) return;
  aView.SetSelectionBounds(*found, itemNo, offs, itemNo, offs);
  aView.Invalidate();
}

void TCustomZVData::GetSelectionLinear(IZVDocumentView& aView, int& aSelStart, int& aSelLength, int aBreakLen) {
  aSelStart = aSelLength = 0;
  TCustomZVData& inner = aView.InnermostDocument();
  int si, so, ei, eo;
  if (!aView.GetSelectionBounds(inner, si, so, ei, eo)) return;
  int start = 0, end = 0;
  if (!ItemPosToLinear(aView.Document(), inner, aBreakLen, start, so, si)) return;
  if (!ItemPosToLinear(aView.Document(), inner, aBreakLen, end, eo, ei)) return;
  aSelStart = start;
  aSelLength = end - start;
}

void TCustomZVData::SetSelectionLinear(IZVDocumentView& aView, int aSelStart, int aSelLength, int aBreakLen) {
  int so, si, eo, ei;
  TCustomZVData *d1 = nullptr, *d2 = nullptr;
  int end = aSelStart + aSelLength;
  if (!LinearToItemPos(aView.Document(), aSelStart, aBreakLen, so, si, d1)) return;
  if (!LinearToItemPos(aView.Document(), end, aBreakLen, eo, ei, d2)) return;
  if (d1 != d2) return;
  aView.SetSelectionBounds(*d1, si, so, ei, eo);
  aView.Invalidate();
}

int TCustomZVData::GetLinearDocLength(IZVDocumentView& aView, int aBreakLen) {
  TCustomZVData& d = aView.Document();
  if (d.ItemCount() == 0) return 0;
  int pos = 0;
  ItemPosToLinear(d, d, aBreakLen, pos, d.GetOffsAfterItem(d.ItemCount() - 1), d.ItemCount() - 1);
  return pos;
}

// --- style use ---

void TCustomZVData::DeleteUnusedStyles(bool aTextStyles, bool aParaStyles, bool aListStyles) {
  TZVStyle* style = GetZVStyle();
  if (!style) return;
  TZVDeleteUnusedStylesData data(aTextStyles, aParaStyles, aListStyles);
  MarkStylesInUse(data);
  DeleteMarkedStyles(data);
  if (aTextStyles && style->DefUnicodeStyle >= 0)
    style->DefUnicodeStyle = TZVDeleteUnusedStylesData::Renumbered(data.UsedTextStyles(), style->DefUnicodeStyle);
}

namespace {

// Each used style's references marked used too, following base and next styles.
template <class TGetRefs>
void CloseOverReferences(TZVIntegerList& aUsed, int aCount, TGetRefs aRefs) {
  std::vector<char> visited(static_cast<std::size_t>(aCount), 0);
  std::vector<int> stack;
  for (int i = 0; i < aCount; ++i)
    if (aUsed[i] != 0) stack.push_back(i);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    if (visited[static_cast<std::size_t>(i)]) continue;
    visited[static_cast<std::size_t>(i)] = 1;
    aUsed.Put(i, 1);
    for (int r : aRefs(i))
      if (r >= 0 && r < aCount) stack.push_back(r);
  }
}

}  // namespace

void TCustomZVData::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) {
  TZVStyle* style = GetZVStyle();
  if (!style) return;
  aData.Init(*style);
  DoMarkStylesInUse(aData);
  if (aData.ParaStyles()) {
    auto& paras = style->ParaStyles();
    CloseOverReferences(aData.UsedParaStyles(), paras.Count(), [&](int i) {
      TParaInfo& p = paras[i];
      if (p.BaseStyleNo() >= paras.Count()) p.SetBaseStyleNo(-1);
      if (p.NextParaNo() >= paras.Count()) p.SetNextParaNo(-1);
      return std::vector<int>{p.BaseStyleNo(), p.NextParaNo()};
    });
  }
  if (aData.TextStyles()) {
    auto& texts = style->TextStyles();
    for (int i = 0; i < style->ParaStyles().Count(); ++i)
      if (aData.UsedParaStyles()[i] != 0 && style->ParaStyles()[i].DefStyleNo() >= 0)
        TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), style->ParaStyles()[i].DefStyleNo());
    if (style->DefUnicodeStyle >= 0 && style->DefUnicodeStyle < texts.Count())
      TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), style->DefUnicodeStyle);
    else
      style->DefUnicodeStyle = -1;
    CloseOverReferences(aData.UsedTextStyles(), texts.Count(), [&](int i) {
      TFontInfo& f = texts[i];
      if (f.BaseStyleNo() >= texts.Count()) f.SetBaseStyleNo(-1);
      if (f.NextStyleNo() >= texts.Count()) f.SetNextStyleNo(-1);
      return std::vector<int>{f.BaseStyleNo(), f.NextStyleNo()};
    });
  }
  if (aData.ListStyles()) {
    auto& lists = style->ListStyles();
    CloseOverReferences(aData.UsedListStyles(), lists.Count(), [&](int i) {
      TCustomZVInfo& l = lists.InfoAt(i);
      if (l.BaseStyleNo() >= lists.Count()) l.SetBaseStyleNo(-1);
      return std::vector<int>{l.BaseStyleNo()};
    });
  }
}

void TCustomZVData::DoMarkStylesInUse(TZVDeleteUnusedStylesData& aData) {
  for (TCustomZVItemInfo* item : FItems) {
    item->MarkStylesInUse(aData);
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = item->SubZVData(s)) sub->DoMarkStylesInUse(aData);
  }
}

void TCustomZVData::DeleteMarkedStyles(TZVDeleteUnusedStylesData& aData) {
  TZVStyle* style = GetZVStyle();
  if (!style) return;
  aData.ConvertFlagsToShifts(*style);
  DoUpdateStyles(aData);
  AfterDeleteStyles(aData);
}

void TCustomZVData::DoUpdateStyles(TZVDeleteUnusedStylesData& aData) {
  for (TCustomZVItemInfo* item : FItems) {
    item->UpdateStyles(aData);
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = item->SubZVData(s)) sub->DoUpdateStyles(aData);
  }
}

// --- special-item lists ---

TZVMarkerList* TCustomZVData::GetMarkers(bool aAllowCreate) {
  if (TCustomZVData* p = GetAbsoluteParentData()) return p->GetMarkers(aAllowCreate);
  if (!FMarkers && aAllowCreate) FMarkers = std::make_unique<TZVMarkerList>();
  return FMarkers.get();
}

std::vector<TCustomZVItemInfo*>* TCustomZVData::GetPrintFieldList(bool aAllowCreate) {
  if (TCustomZVData* p = GetAbsoluteParentData()) return p->GetPrintFieldList(aAllowCreate);
  if (!FPrintFields && aAllowCreate) FPrintFields = std::make_unique<std::vector<TCustomZVItemInfo*>>();
  return FPrintFields.get();
}

void TCustomZVData::FreeMarkerList() {
  if (TCustomZVData* p = GetAbsoluteParentData()) return p->FreeMarkerList();
  if (FMarkers && FMarkers->Count() == 0) FMarkers.reset();
}

void TCustomZVData::DestroyPrintFieldList() {
  if (TCustomZVData* p = GetAbsoluteParentData()) return p->DestroyPrintFieldList();
  if (FPrintFields && FPrintFields->empty()) FPrintFields.reset();
}

void TCustomZVData::DoOnAddSpecialItem(int aItemNo) {
  AddMarkerInList(aItemNo);
  AddPrintFieldInList(aItemNo);
}

void TCustomZVData::DoOnDeleteSpecialItem(TCustomZVItemInfo* aItem, bool aClearing) {
  DeleteMarkerFromList(aItem, aClearing);
  DeletePrintFieldFromList(aItem);
}

namespace {

// Reverse search: appended markers are found at once.
int IndexInList(const TZVMarkerList& aList, const TZVMarker* aMarker) {
  for (int i = aList.Count() - 1; i >= 0; --i)
    if (aList[i] == aMarker) return i;
  return -1;
}

}  // namespace

void TCustomZVData::AddMarkerInList(int aItemNo) {
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(GetItem(aItemNo));
  if (!marker) return;
  TZVMarkerList* list = GetMarkers(true);
  if (IndexInList(*list, &marker->Marker) >= 0) return;
  TZVMarkerItemInfo* prev = FindPrevMarker(aItemNo - 1);
  int index = 0;
  if (prev) {
    const int p = IndexInList(*list, &prev->Marker);
    if (p < 0) return;
    index = p + 1;
  }
  list->Insert(index, &marker->Marker);
  if (TZVStyle* style = GetZVStyle()) list->RecalcCounters(index, *style, false);
}

void TCustomZVData::DeleteMarkerFromList(TCustomZVItemInfo* aItem, bool aClearing) {
  if (aItem->StyleNo != zvsListMarker) return;
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(aItem);
  TZVMarkerList* list = GetMarkers(false);
  if (!marker || !list) return;
  const int index = IndexInList(*list, &marker->Marker);
  if (index < 0) return;
  list->Delete(index);
  if (list->Count() == 0) {
    FreeMarkerList();
    return;
  }
  if (!aClearing && index < list->Count())
    if (TZVStyle* style = GetZVStyle()) list->RecalcCounters(index, *style, false);
}

void TCustomZVData::AddPrintFieldInList(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->GetBoolValue(TZVItemBoolProperty::zvbpIsPrintField)) return;
  auto* list = GetPrintFieldList(true);
  if (std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
}

void TCustomZVData::DeletePrintFieldFromList(TCustomZVItemInfo* aItem) {
  auto* list = GetPrintFieldList(false);
  if (!list) return;
  std::erase(*list, aItem);
  DestroyPrintFieldList();
}

void TCustomZVData::LockRecalcMarkers() {
  // The list is made now, so that markers a reader adds later are counted once, at the unlock.
  GetMarkers(true)->LockRecalc();
}

void TCustomZVData::UnlockRecalcMarkers() {
  TZVMarkerList* list = GetMarkers(false);
  if (!list) return;
  TZVStyle* style = GetZVStyle();
  TZVStyle none;
  list->UnlockRecalc(style ? *style : none);
  if (list->Count() == 0) FreeMarkerList();
}

void TCustomZVData::RecalcMarker(int aItemNo, bool aAllowCreateList) {
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(GetItem(aItemNo));
  TZVMarkerList* list = GetMarkers(aAllowCreateList);
  TZVStyle* style = GetZVStyle();
  if (!marker || !list || !style) return;
  const int index = IndexInList(*list, &marker->Marker);
  if (index >= 0) list->RecalcCounters(index, *style, true);
}

int TCustomZVData::SetListMarkerInfo(int aItemNo, int aListNo, int aListLevel, int aStartFrom, std::int32_t aParaNo,
                                     bool aUseStartFrom) {
  int pos = ItemCount();
  if (aItemNo >= 0 && aItemNo < ItemCount()) {
    pos = GetFirstParaItem(aItemNo);
    if (FullWidth(GetItem(pos))) return -1;
  }
  if (pos < ItemCount())
    if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(GetItem(pos))) {
      TZVMarker& mk = m->Marker;
      if (mk.ListNo != aListNo || mk.Level != aListLevel || mk.StartFrom != aStartFrom || mk.Reset != aUseStartFrom) {
        mk.ListNo = aListNo;
        mk.Level = aListLevel;
        mk.StartFrom = aStartFrom;
        mk.Reset = aUseStartFrom;
        TZVMarkerList* list = GetMarkers(false);
        TZVStyle* style = GetZVStyle();
        if (list && style) {
          const int index = IndexInList(*list, &mk);
          if (index >= 0) list->RecalcCounters(index, *style, true);
        }
      }
      return pos;
    }
  auto* marker = new TZVMarkerItemInfo(this, aListNo, aListLevel, aStartFrom, aUseStartFrom);
  QString text;
  marker->Inserting(this, text, true);
  if (pos < ItemCount()) {
    TCustomZVItemInfo* item = GetItem(pos);
    marker->ParaNo = item->ParaNo;
    marker->ItemOptions.Set(TZVItemOption::zvioPageBreakBefore, item->PageBreakBefore());
    item->SetSameAsPrev(true);
  } else {
    marker->ParaNo = aParaNo >= 0 ? aParaNo : (FItems.empty() ? 0 : FItems.back()->ParaNo);
  }
  InsertItemAt(pos, marker);
  marker->Inserted(this, pos);
  AddMarkerInList(pos);
  return pos;
}

void TCustomZVData::RemoveListMarker(int aItemNo) {
  const int first = GetFirstParaItem(aItemNo);
  if (GetItem(first)->StyleNo != zvsListMarker) return;
  const bool pageBreak = GetItem(first)->PageBreakBefore();
  DeleteItems(first, 1);
  if (first < ItemCount()) {
    GetItem(first)->SetSameAsPrev(false);
    if (pageBreak) GetItem(first)->SetPageBreakBefore(true);
  }
}

int TCustomZVData::GetListMarkerInfo(int aItemNo, int& aListNo, int& aListLevel, int& aStartFrom, bool& aUseStartFrom) {
  const int first = GetFirstParaItem(aItemNo);
  auto* m = dynamic_cast<TZVMarkerItemInfo*>(GetItem(first));
  if (!m) return -1;
  aListNo = m->Marker.ListNo;
  aListLevel = m->Marker.Level;
  aStartFrom = m->Marker.StartFrom;
  aUseStartFrom = m->Marker.Reset;
  return first;
}

namespace {

TZVMarkerItemInfo* FindMarkerBackward(TCustomZVData& aData, int aFrom) {
  for (int i = std::min(aFrom, aData.ItemCount() - 1); i >= 0; --i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(item)) return m;
    for (int s = item->SubZVDataCount() - 1; s >= 0; --s)
      if (TCustomZVData* sub = item->SubZVData(s))
        if (TZVMarkerItemInfo* m = FindMarkerBackward(*sub, sub->ItemCount() - 1)) return m;
  }
  return nullptr;
}

}  // namespace

TZVMarkerItemInfo* TCustomZVData::FindPrevMarker(int aItemNo) {
  if (TZVMarkerItemInfo* m = FindMarkerBackward(*this, aItemNo)) return m;
  TCustomZVData* d = this;
  for (;;) {
    int parentItemNo;
    TZVStoreSubZVData* loc;
    d->GetParentInfo(parentItemNo, loc);
    TCustomZVData* parent = d->GetParentData();
    if (parentItemNo < 0 || !parent) return nullptr;
    TCustomZVItemInfo* owner = parent->GetItem(parentItemNo);
    int own = -1;
    for (int s = 0; s < owner->SubZVDataCount(); ++s)
      if (owner->SubZVData(s) == d) own = s;
    for (int s = own - 1; s >= 0; --s)
      if (TCustomZVData* sub = owner->SubZVData(s))
        if (TZVMarkerItemInfo* m = FindMarkerBackward(*sub, sub->ItemCount() - 1)) return m;
    if (TZVMarkerItemInfo* m = FindMarkerBackward(*parent, parentItemNo - 1)) return m;
    d = parent;
  }
}

int TCustomZVData::FindItemOrOwnerIndex(int aFirstItemNo, const TCustomZVItemInfo* aItem) const {
  std::function<bool(const TCustomZVItemInfo*)> holds = [&](const TCustomZVItemInfo* aOwner) {
    if (aOwner == aItem) return true;
    for (int s = 0; s < aOwner->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = aOwner->SubZVData(s))
        for (const TCustomZVItemInfo* i : sub->Items())
          if (holds(i)) return true;
    return false;
  };
  for (int i = std::max(0, aFirstItemNo); i < ItemCount(); ++i)
    if (holds(GetItem(i))) return i;
  return -1;
}

bool TCustomZVData::EnumItems(const TEnumItemsProc& aProc) {
  for (int i = 0; i < ItemCount(); ++i) {
    bool cont = true;
    aProc(*this, i, cont);
    if (!cont) return false;
    TCustomZVItemInfo* item = GetItem(i);
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = item->SubZVData(s))
        if (!sub->EnumItems(aProc)) return false;
  }
  return true;
}

// --- direction and rotation ---

TZVBiDiMode TCustomZVData::GetParaBiDiMode(std::int32_t aParaNo) {
  TZVStyle* style = GetZVStyle();
  if (style && aParaNo >= 0 && aParaNo < style->ParaStyles().Count()) {
    const TZVBiDiMode m = style->ParaStyles()[aParaNo].BiDiMode();
    if (m != TZVBiDiMode::zvbdUnspecified) return m;
  }
  return GetBiDiMode();
}

TZVBiDiMode TCustomZVData::GetItemBiDiMode(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  TZVStyle* style = GetZVStyle();
  const std::int32_t no = GetActualTextStyle(item);
  if (style && no >= 0 && no < style->TextStyles().Count()) {
    const TZVBiDiMode m = style->TextStyles()[no].BiDiMode();
    if (m != TZVBiDiMode::zvbdUnspecified) return m;
  }
  return GetParaBiDiMode(item->ParaNo);
}

namespace {

TZVBiDiMode StrongDirection(char32_t aCh) {
  switch (u_charDirection(static_cast<UChar32>(aCh))) {
    case U_LEFT_TO_RIGHT: return TZVBiDiMode::zvbdLeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC: return TZVBiDiMode::zvbdRightToLeft;
    default: return TZVBiDiMode::zvbdUnspecified;
  }
}

}  // namespace

void TCustomZVData::GetItemBiDiModeEx(int aItemNo, TZVBiDiMode& aStart, TZVBiDiMode& aEnding) {
  aStart = aEnding = GetItemBiDiMode(aItemNo);
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->IsTextItem() || item->ItemText.isEmpty()) return;
  TZVStyle* style = GetZVStyle();
  const std::int32_t no = GetActualStyle(item);
  if (style && no < style->TextStyles().Count()) {
    const TZVBiDiMode m = style->TextStyles()[no].BiDiMode();
    if (m != TZVBiDiMode::zvbdUnspecified) aStart = aEnding = m;
  }
  const QList<uint> chars = item->ItemText.toUcs4();
  for (uint c : chars)
    if (TZVBiDiMode d = StrongDirection(c); d != TZVBiDiMode::zvbdUnspecified) {
      aStart = d;
      break;
    }
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    if (TZVBiDiMode d = StrongDirection(*it); d != TZVBiDiMode::zvbdUnspecified) {
      aEnding = d;
      break;
    }
}

TZVDocRotation TCustomZVData::GetRealRotation(bool aFromAbsRoot) {
  if (GetParentData() && !aFromAbsRoot) return GetRotation();
  auto degrees = [](TZVDocRotation r) { return static_cast<int>(r) * 90; };
  int sum = 0;
  for (TCustomZVData* d = this; d; d = d->GetParentData()) {
    sum += degrees(d->GetRotation());
    if (sum > 360) sum -= 360;
  }
  switch (sum) {
    case 90: return TZVDocRotation::zvrot90;
    case 180: return TZVDocRotation::zvrot180;
    case 270: return TZVDocRotation::zvrot270;
    default: return TZVDocRotation::zvrotNone;
  }
}

bool TCustomZVData::IsVerticalText() const {
  const TZVDocRotation r = GetRotation();
  return r == TZVDocRotation::zvrot90 || r == TZVDocRotation::zvrot270;
}

bool TCustomZVData::IsReallyVerticalText() {
  const TZVDocRotation r = GetRealRotation(true);
  return r == TZVDocRotation::zvrot90 || r == TZVDocRotation::zvrot270;
}

bool TCustomZVData::IsRotationUsed() {
  for (TCustomZVData* d = this; d; d = d->GetParentData())
    if (d->GetRotation() != TZVDocRotation::zvrotNone) return true;
  return false;
}

// --- picture saving ---

QImage PaintOnColor(const QImage& aPixels, int aWidth, int aHeight, TColor aColor) {
  QImage canvas(std::max(1, aWidth), std::max(1, aHeight), QImage::Format_RGB32);
  const TColor fill = aColor == clNone ? clWhite : aColor;
  canvas.fill(QColor(fill & 0xFF, (fill >> 8) & 0xFF, (fill >> 16) & 0xFF));
  if (!aPixels.isNull()) {
    QPainter painter(&canvas);
    painter.drawImage(0, 0, aPixels);
  }
  return canvas;
}

QString TCustomZVData::DoSavePicture(TZVSaveFormat aFormat, TCustomZVData* aZVData, int aItemNo,
                                     const QString& aImgSavePrefix, const QString& aPath, int& aImgSaveNo,
                                     bool aOverrideFiles, TColor aCurrentFileColor, const TZVGraphic& aGr) {
  if (TZVDataRootEvents* ev = RootEvents()) {
    QString location;
    bool doDefault = true;
    ev->SaveImage2(aZVData ? *aZVData : *this, aItemNo, aGr, aFormat, aPath, aImgSavePrefix, aImgSaveNo, location,
                   doDefault);
    if (!doDefault) return location;
  }
  return SavePicture(aFormat, aImgSavePrefix, aPath, aImgSaveNo, aOverrideFiles, aCurrentFileColor, aGr);
}

QString TCustomZVData::SavePicture(TZVSaveFormat aFormat, const QString& aImgSavePrefix, const QString& aPath,
                                   int& aImgSaveNo, bool aOverrideFiles, TColor aCurrentFileColor,
                                   const TZVGraphic& aGr) {
  TZVGraphicHandler& handler = GlobalGraphicHandler();
  const bool html = aFormat == TZVSaveFormat::zvsfHTML;
  const bool htmlGraphic = html && handler.IsHTMLGraphic(aGr);
  QString ext = html && handler.IsJpegClassAssigned() ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
  if (htmlGraphic) ext = QLatin1Char('.') + handler.GetGraphicExt(aGr);
  const QString fileName = GetNextFileName(aImgSavePrefix, aPath, ext, aImgSaveNo, aOverrideFiles);
  if (htmlGraphic) {
    handler.SaveToFile(aGr, fileName);
  } else {
    const QImage canvas = PaintOnColor(aGr.Image(), aGr.Width(), aGr.Height(), aCurrentFileColor);
    std::unique_ptr<TZVGraphic> out;
    if (html && handler.IsJpegClassAssigned())
      out = std::make_unique<TZVJPEGImage>();
    else
      out = std::make_unique<TZVBitmap>();
    out->SetImage(canvas);
    handler.SaveToFile(*out, fileName);
  }
  // Relative to aPath, with backslashes: "images\\img1.jpg".
  const QString folder = aPath.isEmpty() ? QDir::currentPath() : aPath;
  QString location = QDir(vlx::rtl::ResolvePathInFolder(folder, QStringLiteral("."))).relativeFilePath(fileName);
  location.replace(u'/', u'\\');
  return location;
}

QString TCustomZVData::GetNextFileName(const QString& aImagesPrefix, const QString& aPath, const QString& aExt,
                                       int& aImgSaveNo, bool aOverrideFiles) {
  const QString folder = aPath.isEmpty() ? QDir::currentPath() : aPath;
  QString prefix = aImagesPrefix;
  prefix.replace(u'\\', u'/');
  QString name;
  for (;;) {
    ++aImgSaveNo;
    const QString candidate = prefix + QString::number(aImgSaveNo) + aExt;
    try {
      name = vlx::rtl::ResolvePathInFolder(folder, candidate);
    } catch (const vlx::rtl::EPathOutsideFolder&) {
      // A prefix that leaves the folder keeps only its file name.
      name = vlx::rtl::ResolvePathInFolder(
          folder, vlx::rtl::SafeFileNameComponent(QFileInfo(prefix).fileName()) + QString::number(aImgSaveNo) + aExt);
    }
    const QFileInfo fi(name);
    if (!fi.exists() || (aOverrideFiles && fi.isWritable())) break;
  }
  return name;
}

// --- whole-document operations ---

namespace {

const char* OperationName(TZVDocOperation aOperation) {
  switch (aOperation) {
    case TZVDocOperation::zvdoZVF: return "ZVF";
    case TZVDocOperation::zvdoRTF: return "RTF";
    case TZVDocOperation::zvdoDocX: return "DocX";
    case TZVDocOperation::zvdoHTML: return "HTML";
    case TZVDocOperation::zvdoText: return "Text";
  }
  return "";
}

}  // namespace

void TCustomZVData::SaveToStream(TZVDocOperation aOperation, vlx::rtl::TStream& aStream, const void* aOptions) {
  auto& f = DocumentFormats().Save;
  if (!f)
    throw EZediVeruError(QStringLiteral("Saving as %1 is not available").arg(QLatin1String(OperationName(aOperation))));
  f(*this, aOperation, aStream, aOptions);
}

bool TCustomZVData::LoadFromStream(TZVDocOperation aOperation, vlx::rtl::TStream& aStream, const void* aOptions) {
  auto& f = DocumentFormats().Load;
  if (!f)
    throw EZediVeruError(QStringLiteral("Loading %1 is not available").arg(QLatin1String(OperationName(aOperation))));
  return f(*this, aOperation, aStream, aOptions);
}

}  // namespace vlx::model
