/*
 * Turns a style number into a new item bound to a document. Numbers from zero up go to the current
 * text class; negative ones go first to a fixed switch and then to a table that starts with the
 * model's own kinds and grows by registration. The table and the text class are shared by the
 * whole program without a lock. Both keep bare pointers, so a registered class has to stay alive
 * until it is taken out again.
 */
#include "document/model/zvitemregistry.h"

#include <vector>

#include "document/model/zvbox.h"
#include "document/model/zvitems.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvtable.h"

namespace vlx::model {

namespace {

struct TEntry {
  std::int32_t StyleNo;
  const TZVItemClass* ItemClass;
};

// The static is made once per T, so a later call for the same T gives back the same address and
// ignores its name argument. That address is what the registry compares.
template <class T>
const TZVItemClass* ModelClass(const char* aName) {
  static const TZVItemClass c{QString::fromLatin1(aName), [](TCustomZVData* d) { return std::make_unique<T>(d); }};
  return &c;
}

// The model's own registered kinds (labels and the items built on them), present from the start.
std::vector<TEntry> ModelItemClasses() {
  return {{zvsLabel, ModelClass<TZVLabelItemInfo>("TZVLabelItemInfo")},
          {zvsSequence, ModelClass<TZVSeqItemInfo>("TZVSeqItemInfo")},
          {zvsFootnote, ModelClass<TZVFootnoteItemInfo>("TZVFootnoteItemInfo")},
          {zvsEndnote, ModelClass<TZVEndnoteItemInfo>("TZVEndnoteItemInfo")},
          {zvsNoteReference, ModelClass<TZVNoteReferenceItemInfo>("TZVNoteReferenceItemInfo")},
          {zvsSidenote, ModelClass<TZVSidenoteItemInfo>("TZVSidenoteItemInfo")},
          {zvsTextBox, ModelClass<TZVTextBoxItemInfo>("TZVTextBoxItemInfo")},
          {zvsPageNumber, ModelClass<TZVPageNumberItemInfo>("TZVPageNumberItemInfo")},
          {zvsPageCount, ModelClass<TZVPageCountItemInfo>("TZVPageCountItemInfo")},
          {zvsMath, ModelClass<TZVMathItemInfo>("TZVMathItemInfo")},
          {zvsTable, &TableItemClass()}};
}

// Filled on first use, so code that registers a class while the program's statics are still being
// set up finds the model's kinds in place.
std::vector<TEntry>& Registry() {
  static std::vector<TEntry> r = ModelItemClasses();
  return r;
}

const TZVItemClass& BuiltInTextClass() {
  static const TZVItemClass c{QStringLiteral("TZVTextItemInfo"),
                              [](TCustomZVData* d) { return std::make_unique<TZVTextItemInfo>(d); }};
  return c;
}

const TZVItemClass* gTextItemClass = nullptr;

std::unique_ptr<TCustomZVItemInfo> CreateBuiltIn(std::int32_t aStyleNo, TCustomZVData* d) {
  switch (aStyleNo) {
    case zvsTab: return std::make_unique<TZVTabItemInfo>(d);
    case zvsListMarker: return std::make_unique<TZVMarkerItemInfo>(d);
    case zvsHotPicture: return std::make_unique<TZVHotGraphicItemInfo>(d);
    case zvsBullet: return std::make_unique<TZVBulletItemInfo>(d);
    case zvsComponent: return std::make_unique<TZVControlItemInfo>(d);
    case zvsHotspot: return std::make_unique<TZVHotspotItemInfo>(d);
    case zvsPicture: return std::make_unique<TZVGraphicItemInfo>(d);
    case zvsBreak: return std::make_unique<TZVBreakItemInfo>(d);
    default: return nullptr;
  }
}

}  // namespace

void RegisterItemClass(std::int32_t aStyleNo, const TZVItemClass& aItemClass) {
  static const QString kTaken =
      QStringLiteral("Can't register ZediVeru item type - this StyleNo is already registered");
  // The limit is tested before the table is searched: -9 throws at once, while -10 goes on to the
  // duplicate check.
  if (aStyleNo >= -9) throw EZediVeruError(kTaken);
  for (const TEntry& e : Registry())
    if (e.StyleNo == aStyleNo) {
      if (e.ItemClass == &aItemClass) return;
      throw EZediVeruError(kTaken);
    }
  Registry().push_back({aStyleNo, &aItemClass});
}

void UnregisterItemClass(const TZVItemClass& aItemClass) {
  auto& r = Registry();
  // Going from the end keeps the indexes still to be visited valid after an erase, and a class
  // held under several numbers loses all of them.
  for (int i = static_cast<int>(r.size()) - 1; i >= 0; --i)
    if (r[static_cast<std::size_t>(i)].ItemClass == &aItemClass) r.erase(r.begin() + i);
}

const TZVItemClass* RegisteredItemClass(std::int32_t aStyleNo) {
  for (const TEntry& e : Registry())
    if (e.StyleNo == aStyleNo) return e.ItemClass;
  return nullptr;
}

std::unique_ptr<TCustomZVItemInfo> CreateItemByStyleNo(std::int32_t aStyleNo, TCustomZVData* aZVData) {
  std::unique_ptr<TCustomZVItemInfo> item;
  if (aStyleNo >= 0) {
    item = TextItemClass().Create(aZVData);
  } else {
    item = CreateBuiltIn(aStyleNo, aZVData);
    if (!item)
      if (const TZVItemClass* c = RegisteredItemClass(aStyleNo)) item = c->Create(aZVData);
  }
  // Set here because one class can serve many numbers: text items made for 0 and for 7 come from
  // the same factory and differ by this field.
  if (item) item->StyleNo = aStyleNo;
  return item;
}

const TZVItemClass& TextItemClass() { return gTextItemClass ? *gTextItemClass : BuiltInTextClass(); }

// nullptr brings the built-in text class back.
void SetTextItemClass(const TZVItemClass* aItemClass) { gTextItemClass = aItemClass; }

}  // namespace vlx::model
