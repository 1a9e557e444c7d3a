// Streaming a collection of items of mixed classes (the document objects) by class name.
//
// Writing: a builder made over the items holds, per item, its class name and the item; streamed as
// a collection value, each entry writes "ItemClassName" and then the item's properties under the
// path "Item.". Reading: "ItemClassName" creates an item of that class, but only through the given
// class registry; an unknown name raises EZediVeruError
// "Unknown collection item class in DocObjects: <name>". BuildCollection then moves the items read
// into the target list, in order.
#pragma once

#include <memory>
#include <vector>

#include "platform/componentstream/componentstream.h"

namespace vlx::model {

using TZVObjectList = std::vector<std::unique_ptr<vlx::componentstream::TStreamable>>;

class TZVCollectionBuilderItem : public vlx::componentstream::TStreamable {
 public:
  explicit TZVCollectionBuilderItem(const vlx::componentstream::TClassRegistry& aRegistry) : FRegistry(aRegistry) {}
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  QString ItemClassName() const;
  // Frees the current item and creates one of the named class (see the header note).
  void SetItemClassName(const QString& aName);
  // The item to write (not owned) or the item read (owned until taken).
  const vlx::componentstream::TStreamable* Item() const { return FOwned ? FOwned.get() : FItem; }
  vlx::componentstream::TStreamable* ItemForRead() { return FOwned.get(); }
  void SetItem(const vlx::componentstream::TStreamable* aItem) { FItem = aItem; }
  std::unique_ptr<vlx::componentstream::TStreamable> TakeItem() { return std::move(FOwned); }

 private:
  const vlx::componentstream::TClassRegistry& FRegistry;
  const vlx::componentstream::TStreamable* FItem = nullptr;
  std::unique_ptr<vlx::componentstream::TStreamable> FOwned;
};

class TZVCollectionBuilder : public vlx::componentstream::TStreamCollection {
 public:
  // One builder item per entry of aCollection (which must outlive the writing).
  TZVCollectionBuilder(const TZVObjectList& aCollection, const vlx::componentstream::TClassRegistry& aRegistry =
                                                             vlx::componentstream::TClassRegistry::Global());
  TZVCollectionBuilder(const std::vector<const vlx::componentstream::TStreamable*>& aItems,
                       const vlx::componentstream::TClassRegistry& aRegistry);
  // An empty builder for reading.
  explicit TZVCollectionBuilder(
      const vlx::componentstream::TClassRegistry& aRegistry = vlx::componentstream::TClassRegistry::Global());

  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  int ItemCount() const override { return static_cast<int>(FItems.size()); }
  const vlx::componentstream::TStreamable& ItemAt(int aIndex) const override { return *FItems[aIndex]; }
  vlx::componentstream::TStreamable& AddItem() override;
  void ClearItems() override { FItems.clear(); }

  // Empties aTarget and moves every item read into it, in order.
  void BuildCollection(TZVObjectList& aTarget);

 private:
  const vlx::componentstream::TClassRegistry& FRegistry;
  std::vector<std::unique_ptr<TZVCollectionBuilderItem>> FItems;
};

}  // namespace vlx::model
