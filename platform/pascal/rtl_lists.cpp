// The classes unit: TList and TBits.
#include "platform/pascal/rtl_classes_internal.h"

namespace vlx::pascal::rtlclasses {

// Gives scripts a list of arbitrary values and a growable bit array, both kept in standard vectors
// inside a host object. The list methods fetch that object, validate indexes and then edit the
// vector; bad positions end in ListIndexError before anything is changed. Items are compared by
// identity, and the list never frees the objects it holds, so removing or clearing just drops the
// entries. The bit array is more lenient: it grows on writing and reads as False past its end.
struct TListImpl : TRtlObject {
  std::vector<TValue> FItems;
  std::int64_t FCapacity = 0;
  // Accepts 0 to count - 1. Insert has its own test because it also allows the count itself.
  void Check(std::int64_t i) const {
    if (i < 0 || i >= std::int64_t(FItems.size())) ListIndexError(i);
  }
  std::int64_t IndexOf(const TValue& v) const { return IndexOfIdentity(FItems, v); }
};

THostClassDef ListClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TList");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TListImpl); }),
      M("function Add(Item: Pointer): Integer;",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          l->FItems.push_back(a.Arg(0));
          a.SetResult(std::int64_t(l->FItems.size() - 1));
        }),
      M("procedure Clear;", [](A& a) { Me<TListImpl>(a)->FItems.clear(); }),
      M("procedure Delete(Index: Integer);",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          l->Check(a.Int(0));
          l->FItems.erase(l->FItems.begin() + a.Int(0));
        }),
      M("procedure Exchange(Index1, Index2: Integer);",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          l->Check(a.Int(0));
          // Both indexes are checked before the swap, so a bad second one leaves the list as it
          // was.
          l->Check(a.Int(1));
          std::swap(l->FItems[size_t(a.Int(0))], l->FItems[size_t(a.Int(1))]);
        }),
      M("function Expand: TList;", [](A& a) { a.SetResult(a.Self()); }),
      M("function Extract(Item: Pointer): Pointer;",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          const std::int64_t i = l->IndexOf(a.Arg(0));
          if (i < 0) {
            a.SetResult(TValue());
            return;
          }
          // The result is taken before the erase, which would invalidate the slot. An item that is
          // not in the list gives nil.
          a.SetResult(l->FItems[size_t(i)]);
          l->FItems.erase(l->FItems.begin() + i);
        }),
      M("function First: Pointer;",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          l->Check(0);
          a.SetResult(l->FItems.front());
        }),
      M("function IndexOf(Item: Pointer): Integer;", [](A& a) { a.SetResult(Me<TListImpl>(a)->IndexOf(a.Arg(0))); }),
      M("procedure Insert(Index: Integer; Item: Pointer);",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          if (a.Int(0) < 0 || a.Int(0) > std::int64_t(l->FItems.size())) ListIndexError(a.Int(0));
          l->FItems.insert(l->FItems.begin() + a.Int(0), a.Arg(1));
        }),
      M("function Last: Pointer;",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          // On an empty list this checks index -1, which raises the index error before back() is
          // reached.
          l->Check(std::int64_t(l->FItems.size()) - 1);
          a.SetResult(l->FItems.back());
        }),
      M("procedure Move(CurIndex, NewIndex: Integer);",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          l->Check(a.Int(0));
          l->Check(a.Int(1));
          TValue v = l->FItems[size_t(a.Int(0))];
          l->FItems.erase(l->FItems.begin() + a.Int(0));
          // The new index counts in the list after removal, so it is the final position: moving 0
          // to 2 in A, B, C, D gives B, C, A, D.
          l->FItems.insert(l->FItems.begin() + a.Int(1), v);
        }),
      M("function Remove(Item: Pointer): Integer;",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          const std::int64_t i = l->IndexOf(a.Arg(0));
          if (i >= 0) l->FItems.erase(l->FItems.begin() + i);
          // Reports where the item was before removal, or -1 if it was not found.
          a.SetResult(i);
        }),
      M("procedure Pack;",
        [](A& a) {
          auto& v = Me<TListImpl>(a)->FItems;
          // Drops empty entries and keeps the order of the rest; remove_if only shifts the
          // survivors forward, so the erase is needed to shorten the list.
          v.erase(std::remove_if(v.begin(), v.end(), [](const TValue& x) { return x.IsEmpty(); }), v.end());
        }),
      M("procedure Sort(Compare: TListSortCompare);",
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          TValue cmp = a.Arg(0);
          // With fewer than two items there is nothing to order, and the script's compare function
          // is not called.
          if (l->FItems.size() < 2) return;
          // QuickSort sees positions only. The first lambda passes the two current items to the
          // script function and the second swaps them, so the items are looked up anew for each
          // comparison.
          QuickSort(
              0, std::int64_t(l->FItems.size()) - 1,
              [&](std::int64_t i, std::int64_t j) {
                return int(a.Call(cmp, {l->FItems[size_t(i)], l->FItems[size_t(j)]}).AsInt());
              },
              [&](std::int64_t i, std::int64_t j) { std::swap(l->FItems[size_t(i)], l->FItems[size_t(j)]); });
        }),
  };
  d.FProperties = {
      P(
          "Capacity: Integer",
          [](A& a) {
            auto* l = Me<TListImpl>(a);
            // Capacity is a remembered number and reserves no memory. Set to 10 with 3 items it
            // reads 10; once 12 items are in, it reads 12.
            a.SetResult(std::max<std::int64_t>(l->FCapacity, l->FItems.size()));
          },
          [](A& a) {
            auto* l = Me<TListImpl>(a);
            // A capacity below the current count is refused, not used to cut the list.
            if (a.Int(0) < std::int64_t(l->FItems.size()) || a.Int(0) > 134217727)
              throw rtl::EListError(QStringLiteral("List capacity out of bounds (%1)").arg(a.Int(0)));
            l->FCapacity = a.Int(0);
          }),
      P("Count: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TListImpl>(a)->FItems.size())); }),
      P(
          "Items[Index: Integer]: Pointer",
          [](A& a) {
            auto* l = Me<TListImpl>(a);
            l->Check(a.Int(0));
            a.SetResult(l->FItems[size_t(a.Int(0))]);
          },
          [](A& a) {
            auto* l = Me<TListImpl>(a);
            l->Check(a.Int(0));
            l->FItems[size_t(a.Int(0))] = a.Arg(1);
          },
          "Item", true),
      P("List: PPointerList",
        [](A&) { NotSupported(QStringLiteral("TList.List gives raw memory, which scripts cannot reach; use Items")); }),
  };
  return d;
}

// ---- TBits

struct TBitsImpl : TRtlObject {
  std::vector<bool> FBits;
};

THostClassDef BitsClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TBits");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TBitsImpl); }),
      M("function OpenBit: Integer;",
        [](A& a) {
          auto& b = Me<TBitsImpl>(a)->FBits;
          auto it = std::find(b.begin(), b.end(), false);
          // When no bit is clear, find stops at the end and the result equals Size, the index of
          // the first bit not stored yet. Nothing is added here.
          a.SetResult(std::int64_t(it - b.begin()));
        }),
  };
  d.FProperties = {
      P(
          "Bits[Index: Integer]: Boolean",
          [](A& a) {
            auto& b = Me<TBitsImpl>(a)->FBits;
            if (a.Int(0) < 0) throw EBitsError(QStringLiteral("Bits index out of range"));
            // The size test comes first, so a bit past the end is never fetched and reads as
            // False.
            a.SetResult(a.Int(0) < std::int64_t(b.size()) && b[size_t(a.Int(0))]);
          },
          [](A& a) {
            auto& b = Me<TBitsImpl>(a)->FBits;
            if (a.Int(0) < 0 || a.Int(0) > 134217727) throw EBitsError(QStringLiteral("Bits index out of range"));
            // Writing past the end grows the array, even when the value is False: setting bit 9 of
            // an empty one gives Size 10 with bits 0 to 8 clear.
            if (a.Int(0) >= std::int64_t(b.size())) b.resize(size_t(a.Int(0) + 1), false);
            b[size_t(a.Int(0))] = a.Bool(1);
          },
          "Bit", true),
      P("Size: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TBitsImpl>(a)->FBits.size())); }),
  };
  return d;
}

}  // namespace vlx::pascal::rtlclasses
