/*
 * Implements a list of 32-bit integers, its colour variant and a string list with an untyped
 * pointer per entry. Access by index goes through a check that raises EListError before the vector
 * is touched. The integer list also maps indexes and stores itself in a stream. The string list
 * uses one comparison for sorting and searching, so a change of case sensitivity must sort again.
 */
#include "document/model/zvlists.h"

#include <QtEndian>

#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

// Kept out of the header so that the list template there can raise without knowing the exception
// type.
void RaiseListIndexError(int aIndex) {
  throw vlx::rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
}

TZVIntegerList TZVIntegerList::CreateEx(int aCount, std::int32_t aValue) {
  TZVIntegerList list;
  list.InitWith(aValue, aCount);
  return list;
}

// Answers the index so that the check can stand inside the access itself.
int TZVIntegerList::CheckIndex(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  return aIndex;
}

int TZVIntegerList::Add(std::int32_t aValue) {
  FItems.push_back(aValue);
  return Count() - 1;
}

void TZVIntegerList::Insert(int aIndex, std::int32_t aValue) {
  // Unlike CheckIndex this lets Count() through, which appends.
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  FItems.insert(FItems.begin() + aIndex, aValue);
}

std::int32_t TZVIntegerList::Get(int aIndex) const { return FItems[CheckIndex(aIndex)]; }
void TZVIntegerList::Put(int aIndex, std::int32_t aValue) { FItems[CheckIndex(aIndex)] = aValue; }
void TZVIntegerList::Delete(int aIndex) { FItems.erase(FItems.begin() + CheckIndex(aIndex)); }

int TZVIntegerList::IndexOf(std::int32_t aValue) const {
  auto it = std::find(FItems.begin(), FItems.end(), aValue);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TZVIntegerList::AddUnique(std::int32_t aValue) {
  const int index = IndexOf(aValue);
  return index >= 0 ? index : Add(aValue);
}

void TZVIntegerList::InitWith(std::int32_t aValue, int aCount) {
  // A negative count gives an empty list instead of turning into a huge size.
  FItems.assign(aCount > 0 ? static_cast<size_t>(aCount) : 0, aValue);
}

void TZVIntegerList::Fill(std::int32_t aValue) { std::fill(FItems.begin(), FItems.end(), aValue); }
void TZVIntegerList::Sort() { std::sort(FItems.begin(), FItems.end()); }

// True for an empty list, as is IsIdentityMap.
bool TZVIntegerList::AreAllEqualTo(std::int32_t aValue) const {
  return std::all_of(FItems.begin(), FItems.end(), [aValue](std::int32_t v) { return v == aValue; });
}

bool TZVIntegerList::IsIdentityMap() const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i] != i) return false;
  return true;
}

// The values 2, 0, 1 fill aMap with 1, 2, 0. aMap must already have its size; places that no value
// names keep their content, and of equal values the last index wins.
void TZVIntegerList::FillReverseMap(TZVIntegerList& aMap) const {
  for (int i = 0; i < Count(); ++i) aMap.Put(FItems[i], i);
}

void TZVIntegerList::SaveToStream(vlx::rtl::TStream& aStream) const {
  // The count takes one more place than the values: three integers need 16 bytes. Each byte is
  // written below, so none needs clearing first.
  QByteArray bytes(4 * (FItems.size() + 1), Qt::Uninitialized);
  qToLittleEndian<std::int32_t>(Count(), bytes.data());
  for (size_t i = 0; i < FItems.size(); ++i) qToLittleEndian<std::int32_t>(FItems[i], bytes.data() + 4 * (i + 1));
  aStream.WriteBytes(bytes);
}

void TZVIntegerList::LoadFromStream(vlx::rtl::TStream& aStream) {
  // Clearing first means that a failed read leaves an empty list, not the old values.
  Clear();
  std::int32_t count = 0;
  aStream.ReadBuffer(&count, 4);
  count = qFromLittleEndian(count);
  vlx::rtl::CheckStoredCount(count, 4, aStream.Remaining(), QStringLiteral("integers"));
  const QByteArray bytes = aStream.ReadBytes(4 * static_cast<std::int64_t>(count));
  FItems.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) FItems[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
}

// Hides the inherited method without being virtual, so a call through the integer list type does
// add clNone.
int TZVColorList::AddUnique(TColor aValue) { return aValue == clNone ? -1 : TZVIntegerList::AddUnique(aValue); }

int TZVStringList::CheckIndex(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  return aIndex;
}

QString TZVStringList::Strings(int aIndex) const { return FItems[CheckIndex(aIndex)].Text; }
void* TZVStringList::Objects(int aIndex) const { return FItems[CheckIndex(aIndex)].Object; }
void TZVStringList::SetObject(int aIndex, void* aObject) { FItems[CheckIndex(aIndex)].Object = aObject; }
void TZVStringList::Delete(int aIndex) { FItems.erase(FItems.begin() + CheckIndex(aIndex)); }

int TZVStringList::Compare(const QString& a, const QString& b) const {
  return FCaseSensitive ? vlx::rtl::CompareStr(a, b) : vlx::rtl::AnsiCompareText(a, b);
}

// An unsorted list appends without looking for duplicates. A sorted one ignoring duplicates
// answers the index of the existing entry and drops aObject.
int TZVStringList::AddObject(const QString& s, void* aObject) {
  int index = Count();
  if (FSorted) {
    if (Find(s, index)) {
      if (FDuplicates == TDuplicates::dupIgnore) return index;
      if (FDuplicates == TDuplicates::dupError)
        throw vlx::rtl::EListError(QStringLiteral("String list does not allow duplicates"));
    }
  }
  FItems.insert(FItems.begin() + index, TEntry{s, aObject});
  return index;
}

int TZVStringList::IndexOf(const QString& s) const {
  if (FSorted) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(FItems[i].Text, s) == 0) return i;
  return -1;
}

// The list must be in the order of Compare. If s is absent, lo ends at the first greater entry, or
// at Count() when there is none.
bool TZVStringList::Find(const QString& s, int& aIndex) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = Compare(FItems[mid].Text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Puts lo above hi and so ends the search at this match. With dupAccept it goes on to the
        // first equal entry: b in a, b, b, c gives 1, and a new b goes in before the others.
        if (FDuplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  aIndex = lo;
  return found;
}

void TZVStringList::SetSorted(bool aValue) {
  // A stable sort keeps equal strings in their former order; duplicates already present stay.
  // Switching sorting off leaves the entries where they are.
  if (aValue && !FSorted)
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const TEntry& a, const TEntry& b) { return Compare(a.Text, b.Text) < 0; });
  FSorted = aValue;
}

void TZVStringList::SetCaseSensitive(bool aValue) {
  if (aValue == FCaseSensitive) return;
  FCaseSensitive = aValue;
  if (FSorted) {
    // SetSorted skips a list already marked as sorted, so the mark must go before the new order
    // can be made.
    FSorted = false;
    SetSorted(true);
  }
}

}  // namespace vlx::model
