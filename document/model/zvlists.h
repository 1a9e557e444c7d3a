// The small containers of the document model: an owning object list, 32-bit integer and colour
// lists, and a string list with objects.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

[[noreturn]] void RaiseListIndexError(int aIndex);

// A list of objects that it owns. Indexes out of range raise EListError "List index out of bounds (%d)".
template <class T>
class TZVList {
 public:
  TZVList() = default;
  TZVList(const TZVList&) = delete;
  TZVList& operator=(const TZVList&) = delete;
  virtual ~TZVList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int aIndex) const { return FItems[CheckIndex(aIndex)].get(); }
  T* operator[](int aIndex) const { return Items(aIndex); }
  // Takes ownership; answers the index.
  int Add(T* aObject) {
    FItems.emplace_back(aObject);
    return Count() - 1;
  }
  void Insert(int aIndex, T* aObject) {
    if (aIndex < 0 || aIndex > Count()) CheckIndex(aIndex);
    FItems.emplace(FItems.begin() + aIndex, aObject);
  }
  int IndexOf(const T* aObject) const {
    for (int i = 0; i < Count(); ++i)
      if (FItems[i].get() == aObject) return i;
    return -1;
  }
  virtual void Clear() { FItems.clear(); }
  // Frees the object and removes the entry.
  void Delete(int aIndex) { FItems.erase(FItems.begin() + CheckIndex(aIndex)); }
  // Removes the entry without freeing; the caller owns the object from now on.
  T* DeleteAsPointer(int aIndex) {
    T* object = FItems[CheckIndex(aIndex)].release();
    FItems.erase(FItems.begin() + aIndex);
    return object;
  }
  void SortPointers() {
    std::sort(FItems.begin(), FItems.end(),
              [](const auto& a, const auto& b) { return std::less<T*>()(a.get(), b.get()); });
  }
  // Binary search in a list sorted by aCompare(item, aFindThis); -1 when not found.
  template <class K>
  int Find(const K& aFindThis, const std::function<int(const T*, const K&)>& aCompare) const {
    int lo = 0, hi = Count() - 1;
    while (hi >= lo) {
      const int mid = (lo + hi) / 2;
      const int c = aCompare(FItems[mid].get(), aFindThis);
      if (c < 0) lo = mid + 1;
      else if (c > 0) hi = mid - 1;
      else return mid;
    }
    return -1;
  }

 private:
  int CheckIndex(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
    return aIndex;
  }
  std::vector<std::unique_ptr<T>> FItems;
};

// 32-bit signed integers (style maps, flags, counters, colour tables).
class TZVIntegerList {
 public:
  TZVIntegerList() = default;
  static TZVIntegerList CreateEx(int aCount, std::int32_t aValue);
  static TZVIntegerList CreateCopy(const TZVIntegerList& aSource) { return aSource; }

  int Count() const { return static_cast<int>(FItems.size()); }
  int Add(std::int32_t aValue);
  void Insert(int aIndex, std::int32_t aValue);
  std::int32_t Get(int aIndex) const;
  void Put(int aIndex, std::int32_t aValue);
  std::int32_t operator[](int aIndex) const { return Get(aIndex); }
  void Delete(int aIndex);
  int IndexOf(std::int32_t aValue) const;
  int AddUnique(std::int32_t aValue);
  void Assign(const TZVIntegerList& aSource) { FItems = aSource.FItems; }
  void InitWith(std::int32_t aValue, int aCount);
  void Fill(std::int32_t aValue);
  void Sort();
  void Clear() { FItems.clear(); }
  bool AreAllEqualTo(std::int32_t aValue) const;
  bool IsIdentityMap() const;
  // aMap[this[i]] = i for every i; EListError when aMap is too short or a value is negative.
  void FillReverseMap(TZVIntegerList& aMap) const;
  // Count then values, each 32-bit little-endian. Loading clears first and checks the count
  // against the bytes that remain (EReadError) before it allocates.
  void SaveToStream(vlx::rtl::TStream& aStream) const;
  void LoadFromStream(vlx::rtl::TStream& aStream);
  const std::vector<std::int32_t>& Values() const { return FItems; }
  bool operator==(const TZVIntegerList&) const = default;

 private:
  int CheckIndex(int aIndex) const;
  std::vector<std::int32_t> FItems;
};

class TZVColorList : public TZVIntegerList {
 public:
  // As the integer list's, but clNone is never added (answers -1).
  int AddUnique(TColor aValue);
};

// A string list with an untyped object per entry (not owned). Sorted lists keep their order on
// Add and search by binary search; comparison is case-insensitive (Unicode rules) unless
// CaseSensitive.
class TZVStringList {
 public:
  enum class TDuplicates { dupIgnore, dupAccept, dupError };

  int Count() const { return static_cast<int>(FItems.size()); }
  QString Strings(int aIndex) const;
  void* Objects(int aIndex) const;
  void SetObject(int aIndex, void* aObject);
  int Add(const QString& s) { return AddObject(s, nullptr); }
  int AddObject(const QString& s, void* aObject);
  void Delete(int aIndex);
  void Clear() { FItems.clear(); }
  int IndexOf(const QString& s) const;
  // Sorted search: true when found; aIndex is the position found or where s would go.
  bool Find(const QString& s, int& aIndex) const;
  bool Sorted() const { return FSorted; }
  void SetSorted(bool aValue);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool aValue);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates aValue) { FDuplicates = aValue; }

  int AddUnicodeString(const QString& s) { return Add(s); }
  QString GetUnicodeString(int aIndex) const { return Strings(aIndex); }
  bool FindUnicodeString(const QString& s, int& aIndex) const { return Find(s, aIndex); }
  int IndexOfUnicodeString(const QString& s) const { return IndexOf(s); }
  int AddUnicodeStringWithObject(const QString& s, void* aObject) { return AddObject(s, aObject); }

 private:
  struct TEntry {
    QString Text;
    void* Object = nullptr;
  };
  int Compare(const QString& a, const QString& b) const;
  int CheckIndex(int aIndex) const;
  std::vector<TEntry> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

}  // namespace vlx::model
