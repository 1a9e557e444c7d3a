/*
 * Pairs each streamable item with the name of its class, so that a list of mixed classes can be
 * written and rebuilt. For writing, two constructors wrap borrowed items. For reading, AddItem
 * supplies empty entries, setting an entry's class name creates the item it owns, and
 * BuildCollection hands the owned items over.
 */
#include "document/model/zvcollectionbuilder.h"

#include "document/model/zvtypes.h"
#include "platform/componentstream/classbuilder.h"

namespace vlx::model {

using namespace vlx::componentstream;

const TClassInfo& TZVCollectionBuilderItem::Info() {
  static TClassInfo info(QStringLiteral("TZVCollectionBuilderItem"));
  static const bool built = [] {
    // ItemClassName stands before Item because reading the name creates the object that
    // ItemForRead returns; until then it returns null.
    TClassBuilder<TZVCollectionBuilderItem>(info)
        .String(
            QStringLiteral("ItemClassName"), [](const TZVCollectionBuilderItem& o) { return o.ItemClassName(); },
            [](TZVCollectionBuilderItem& o, const QString& v) { o.SetItemClassName(v); })
        .Object(
            QStringLiteral("Item"), [](const TZVCollectionBuilderItem& o) { return o.Item(); },
            [](TZVCollectionBuilderItem& o) { return o.ItemForRead(); });
    return true;
  }();
  (void)built;
  return info;
}

QString TZVCollectionBuilderItem::ItemClassName() const {
  const TStreamable* item = Item();
  return item ? item->StreamClass().Name() : QString();
}

void TZVCollectionBuilderItem::SetItemClassName(const QString& aName) {
  // Both pointers are cleared before the lookup, so a failed name leaves the entry empty, not
  // holding its former item.
  FOwned.reset();
  FItem = nullptr;
  const TClassInfo* info = FRegistry.Find(aName);
  std::unique_ptr<TStreamable> item = info ? info->Create() : nullptr;
  if (!item) throw EZediVeruError(QStringLiteral("Unknown collection item class in DocObjects: %1").arg(aName));
  FOwned = std::move(item);
}

TZVCollectionBuilder::TZVCollectionBuilder(const TZVObjectList& aCollection, const TClassRegistry& aRegistry)
    : FRegistry(aRegistry) {
  for (const auto& item : aCollection) {
    auto entry = std::make_unique<TZVCollectionBuilderItem>(FRegistry);
    // Only the borrowed pointer is set and FOwned stays empty, so BuildCollection takes nothing
    // from such an entry.
    entry->SetItem(item.get());
    FItems.push_back(std::move(entry));
  }
}

TZVCollectionBuilder::TZVCollectionBuilder(const std::vector<const TStreamable*>& aItems,
                                           const TClassRegistry& aRegistry)
    : FRegistry(aRegistry) {
  for (const TStreamable* item : aItems) {
    auto entry = std::make_unique<TZVCollectionBuilderItem>(FRegistry);
    entry->SetItem(item);
    FItems.push_back(std::move(entry));
  }
}

TZVCollectionBuilder::TZVCollectionBuilder(const TClassRegistry& aRegistry) : FRegistry(aRegistry) {}

const TClassInfo& TZVCollectionBuilder::Info() {
  static TClassInfo info(QStringLiteral("TZVCollectionBuilder"));
  return info;
}

TStreamable& TZVCollectionBuilder::AddItem() {
  // Entries live on the heap, so the returned reference stays valid while FItems grows.
  return *FItems.emplace_back(std::make_unique<TZVCollectionBuilderItem>(FRegistry));
}

void TZVCollectionBuilder::BuildCollection(TZVObjectList& aTarget) {
  aTarget.clear();
  // Entries without an owned item are skipped, and a second call finds nothing left to move.
  for (auto& entry : FItems)
    if (auto item = entry->TakeItem()) aTarget.push_back(std::move(item));
}

}  // namespace vlx::model
