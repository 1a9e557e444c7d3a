// The classes unit: TPersistent, TCollection and TCollectionItem.
#include "platform/pascal/rtl_classes_internal.h"

namespace vlx::pascal::rtlclasses {

// Describes the persistent base, the collection and its items to the script engine, as class
// definitions whose lambdas work on C++ host objects. A collection keeps its items in order and an
// item refers back to its collection; AttachItem and DetachItem change both sides together. Adding
// runs the item class's Create with the collection as argument, and that constructor does the
// appending. Destroying an item takes it out of the list again, so code that frees items must
// expect FItems to shrink under it.
struct TCollectionImpl : TPersistentImpl {
  TClassInfo* FItemClass = nullptr;
  std::vector<TValue> FItems;
  std::int64_t FNextId = 0;
  int FUpdate = 0;
};

struct TCollectionItemImpl : TPersistentImpl {
  TValue FCollection;
  std::int64_t FId = 0;
  QString FDisplayName;
};

// Doubles as nil test and type test: the result is null when there is no object, no host, or a
// host that is not a collection.
TCollectionImpl* CollOf(const TValue& v) {
  const TObjectObj* o = AsObject(v);
  return o && o->FHost ? dynamic_cast<TCollectionImpl*>(static_cast<TRtlObject*>(o->FHost)) : nullptr;
}

// The list entry goes first, because FCollection is the way to that list. FId keeps its old value.
void DetachItem(const TValue& item, TCollectionItemImpl* it) {
  if (TCollectionImpl* c = CollOf(it->FCollection)) RemoveIdentity(c->FItems, item);
  it->FCollection.Clear();
}

// If coll is not a collection, nothing changes and the item stays unattached, as after
// Create(nil).
void AttachItem(const TValue& item, TCollectionItemImpl* it, const TValue& coll) {
  if (TCollectionImpl* c = CollOf(coll)) {
    it->FCollection = coll;
    // The counter only goes up, so an ID is not reused within a collection: after items 0, 1 and
    // 2, deleting 1 and adding another gives 3.
    it->FId = c->FNextId++;
    c->FItems.push_back(item);
  }
}

// Assign at this level goes straight to CannotAssign, so a descendant that supports copying has to
// bring its own.
THostClassDef PersistentClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TPersistent");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TPersistentImpl); }),
      M("procedure Assign(Source: TPersistent); virtual;", [](A& a) { CannotAssign(a, a.Arg(0)); }),
      M("function GetNamePath: string; virtual;", [](A& a) { a.SetResult(a.SelfObj()->FClass->FName); }),
  };
  return d;
}

THostClassDef CollectionItemClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TCollectionItem");
  d.FParent = QStringLiteral("TPersistent");
  d.FMethods = {
      M("constructor Create(Collection: TCollection); virtual;",
        [](A& a) {
          auto* it = new TCollectionItemImpl;
          Init(a, it);
          AttachItem(a.Self(), it, a.Arg(0));
        }),
      M("function GetNamePath: string; override;",
        [](A& a) {
          auto* it = Me<TCollectionItemImpl>(a);
          TCollectionImpl* c = CollOf(it->FCollection);
          // The position is counted from 0, so the third item of a plain TCollection gives
          // "TCollection[2]"; an unattached item gives just its class name.
          a.SetResult(c ? AsObject(it->FCollection)->FClass->FName +
                              QStringLiteral("[%1]").arg(IndexOfIdentity(c->FItems, a.Self()))
                        : a.SelfObj()->FClass->FName);
        }),
      M("destructor Destroy; override;",
        [](A& a) {
          // The cast yields null when no host was set, and then there is nothing to detach.
          if (auto* it = dynamic_cast<TCollectionItemImpl*>(static_cast<TRtlObject*>(a.SelfObj()->FHost)))
            DetachItem(a.Self(), it);
        }),
  };
  d.FProperties = {
      P(
          "Collection: TCollection", [](A& a) { a.SetResult(Me<TCollectionItemImpl>(a)->FCollection); },
          [](A& a) {
            auto* it = Me<TCollectionItemImpl>(a);
            TValue coll = a.Arg(0);
            // Detaching comes first so that the item is never in two lists. Assigning the
            // collection it already has moves it to the end and gives it a new ID; assigning nil
            // just detaches it.
            DetachItem(a.Self(), it);
            AttachItem(a.Self(), it, coll);
          }),
      P("ID: Integer", [](A& a) { a.SetResult(Me<TCollectionItemImpl>(a)->FId); }),
      P(
          "Index: Integer",
          [](A& a) {
            TCollectionImpl* c = CollOf(Me<TCollectionItemImpl>(a)->FCollection);
            a.SetResult(c ? IndexOfIdentity(c->FItems, a.Self()) : -1);
          },
          [](A& a) {
            TCollectionImpl* c = CollOf(Me<TCollectionItemImpl>(a)->FCollection);
            // Without a collection there is no order to change, so the new index is ignored before
            // its range is checked.
            if (!c) return;
            const std::int64_t to = a.Int(0);
            if (to < 0 || to >= std::int64_t(c->FItems.size())) ListIndexError(to);
            MoveIdentity(c->FItems, a.Self(), to);
          }),
      P(
          "DisplayName: string",
          [](A& a) {
            auto* it = Me<TCollectionItemImpl>(a);
            a.SetResult(it->FDisplayName.isEmpty() ? a.SelfObj()->FClass->FName : it->FDisplayName);
          },
          [](A& a) { Me<TCollectionItemImpl>(a)->FDisplayName = a.Str(0); }),
  };
  return d;
}

THostClassDef CollectionClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TCollection");
  d.FParent = QStringLiteral("TPersistent");
  // Shared by Add, Insert and Assign. It does not touch FItems itself: the item's constructor
  // receives this collection and appends the new item through AttachItem.
  auto add = [](A& a) {
    auto* c = Me<TCollectionImpl>(a);
    if (!c->FItemClass) throw rtl::EListError(QStringLiteral("The collection has no item class"));
    return ConstructInstance(a.Runtime(), c->FItemClass, QStringLiteral("Create"), {a.Self()});
  };
  auto clear = [](A& a) {
    auto* c = Me<TCollectionImpl>(a);
    // Works on a copy, because the destructor of an item removes it from FItems and would upset a
    // loop over that vector.
    std::vector<TValue> items = c->FItems;
    for (const TValue& v : items) FreeObject(a.Runtime(), v);
    c->FItems.clear();
  };
  d.FMethods = {
      M("constructor Create(ItemClass: TCollectionItemClass);",
        [](A& a) {
          auto* c = new TCollectionImpl;
          c->FItemClass = a.Arg(0).C();
          Init(a, c);
        }),
      M("function Add: TCollectionItem;", [add](A& a) { a.SetResult(add(a)); }),
      M("procedure Assign(Source: TPersistent); override;",
        [add, clear](A& a) {
          TCollectionImpl* src = CollOf(a.Arg(0));
          // Relies on CannotAssign not returning, since src is dereferenced right after.
          if (!src) CannotAssign(a, a.Arg(0));
          std::vector<TValue> items = src->FItems;
          clear(a);
          for (const TValue& s : items) {
            TValue n = add(a);
            // The items copy themselves. TCollectionItem inherits the refusing Assign of
            // TPersistent, so the item class needs its own for a non-empty source.
            InvokeMethod(a.Runtime(), n, QStringLiteral("Assign"), {s});
          }
        }),
      M("procedure BeginUpdate; virtual;", [](A& a) { ++Me<TCollectionImpl>(a)->FUpdate; }),
      M("procedure Clear;", clear),
      M("procedure Delete(Index: Integer);",
        [](A& a) {
          auto* c = Me<TCollectionImpl>(a);
          if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FItems.size())) ListIndexError(a.Int(0));
          // Held in a local, since the list slot can vanish while the item is being freed.
          TValue item = c->FItems[size_t(a.Int(0))];
          FreeObject(a.Runtime(), item);
          RemoveIdentity(c->FItems, item);
        }),
      M("procedure EndUpdate; virtual;",
        [](A& a) {
          auto* c = Me<TCollectionImpl>(a);
          // Stops at zero, so an EndUpdate without a BeginUpdate cannot leave a negative count
          // that swallows the next one.
          if (c->FUpdate > 0) --c->FUpdate;
        }),
      M("function FindItemID(ID: Integer): TCollectionItem;",
        [](A& a) {
          for (const TValue& v : Me<TCollectionImpl>(a)->FItems) {
            const TObjectObj* o = AsObject(v);
            auto* it = o && o->FHost ? dynamic_cast<TCollectionItemImpl*>(static_cast<TRtlObject*>(o->FHost)) : nullptr;
            // Compares the ID given on attaching, not the position, which changes as items move.
            // No match gives nil.
            if (it && it->FId == a.Int(0)) {
              a.SetResult(v);
              return;
            }
          }
          a.SetResult(TValue());
        }),
      M("function GetNamePath: string; override;", [](A& a) { a.SetResult(a.SelfObj()->FClass->FName); }),
      M("function Insert(Index: Integer): TCollectionItem;",
        [add](A& a) {
          auto* c = Me<TCollectionImpl>(a);
          const std::int64_t idx = a.Int(0);
          // An index equal to the count is allowed and means append. The check precedes add, so a
          // bad index creates no item.
          if (idx < 0 || idx > std::int64_t(c->FItems.size())) ListIndexError(idx);
          TValue n = add(a);
          // The new item was appended by its constructor, so the last entry is dropped and put
          // back at idx.
          c->FItems.pop_back();
          c->FItems.insert(c->FItems.begin() + idx, n);
          a.SetResult(n);
        }),
      M("destructor Destroy; override;",
        [clear](A& a) {
          if (a.SelfObj()->FHost) clear(a);
        }),
  };
  d.FProperties = {
      P("Count: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TCollectionImpl>(a)->FItems.size())); }),
      P("ItemClass: TCollectionItemClass",
        [](A& a) { a.SetResult(TValue::Class(Me<TCollectionImpl>(a)->FItemClass)); }),
      P(
          "Items[Index: Integer]: TCollectionItem",
          [](A& a) {
            auto* c = Me<TCollectionImpl>(a);
            if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FItems.size())) ListIndexError(a.Int(0));
            a.SetResult(c->FItems[size_t(a.Int(0))]);
          },
          [](A& a) {
            auto* c = Me<TCollectionImpl>(a);
            if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FItems.size())) ListIndexError(a.Int(0));
            // Writing Items[i] keeps the object in the slot and copies the new value's contents
            // into it through Assign.
            InvokeMethod(a.Runtime(), c->FItems[size_t(a.Int(0))], QStringLiteral("Assign"), {a.Arg(1)});
          },
          "Item"),
  };
  return d;
}

}  // namespace vlx::pascal::rtlclasses
