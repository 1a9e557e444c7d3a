/*
 * Keeps rows in a store that several tables can share, and gives each table its own cursor,
 * filter, sort order and edit buffer. Post compares or moves the buffer into TStore, which updates
 * cells, hash indexes, cached orders, the change log and the tables' live views, then notifies row
 * listeners. A view is built on demand by CheckActive, so methods that use View or Pos must call
 * it first. GetDelta turns the log into changes for the server, and MergeDelta settles the log
 * with its answer. A slot is never reused until Reset starts a new generation.
 */
#include "platform/dataset/memtable.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <bit>
#include <unordered_map>

#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "platform/rtl/strings.h"

namespace vlx::dataset {

namespace {

using TSlot = std::uint32_t;

// Compared by value, so SortedSlots can recognise an order it has already built.
struct TSortKey {
  int Field;
  bool Descending;
  bool operator==(const TSortKey& o) const { return Field == o.Field && Descending == o.Descending; }
};

// Field sets are 64-bit masks, so aField must lie between 0 and 63.
std::uint64_t Bit(int aField) { return std::uint64_t(1) << aField; }

// Equality buckets of one field: texts exactly or by folded case, numbers by value, nulls apart.
class THashIndex {
 public:
  THashIndex(int aField, bool aCaseInsensitive) : FField(aField), FCaseInsensitive(aCaseInsensitive) {}
  int Field() const { return FField; }
  bool CaseInsensitive() const { return FCaseInsensitive; }

  void Add(TSlot aSlot, const TValue& aValue) { Bucket(aValue).push_back(aSlot); }
  // Room for aCount distinct keys of a text or a number field, so a build does not rehash.
  void Reserve(bool aTexts, qsizetype aCount) {
    if (aTexts) FTexts.reserve(aCount);
    else FNumbers.reserve(aCount);
  }
  // Finds the bucket by aValue, so the caller must pass the value the slot was added under, not
  // its new one. An emptied bucket stays in the hash.
  void Remove(TSlot aSlot, const TValue& aValue) {
    std::vector<TSlot>& b = Bucket(aValue);
    auto it = std::find(b.begin(), b.end(), aSlot);
    if (it != b.end()) b.erase(it);
  }
  // Null means that no bucket exists for the value, but a bucket emptied by Remove is returned as
  // an empty list, so callers must expect both. The pointer does not survive a change to the
  // index.
  const std::vector<TSlot>* Find(const TValue& aValue) const {
    switch (aValue.Kind()) {
      case TValue::vkNull: return &FNulls;
      case TValue::vkText: {
        auto it = FTexts.constFind(Key(aValue.Text()));
        return it == FTexts.cend() ? nullptr : &it.value();
      }
      default: {
        auto it = FNumbers.constFind(NumberKey(aValue));
        return it == FNumbers.cend() ? nullptr : &it.value();
      }
    }
  }

 private:
  QString Key(const QString& s) const { return FCaseInsensitive ? FoldedCase(s) : s; }
  // Integers are keyed by value, floats by their bits. Integer 1 and float 1.0 therefore get
  // different keys, and a lookup value must already have the kind its field stores.
  static qint64 NumberKey(const TValue& v) {
    if (v.Kind() == TValue::vkInt) return v.Int();
    // Negative zero equals zero but has other bits. Mapping both to 0.0 puts them in one bucket.
    const double d = v.Float() == 0.0 ? 0.0 : v.Float();
    return std::bit_cast<qint64>(d);
  }
  std::vector<TSlot>& Bucket(const TValue& v) {
    switch (v.Kind()) {
      case TValue::vkNull: return FNulls;
      case TValue::vkText: return FTexts[Key(v.Text())];
      default: return FNumbers[NumberKey(v)];
    }
  }

  int FField;
  bool FCaseInsensitive;
  QHash<QString, std::vector<TSlot>> FTexts;
  QHash<qint64, std::vector<TSlot>> FNumbers;
  std::vector<TSlot> FNulls;
};

// One sorted list of the live slots, unfiltered, so tables with different filters can share it.
// Mask holds the key fields and tells which updates make the list stale.
struct TSortedOrder {
  std::vector<TSortKey> Keys;
  std::uint64_t Mask = 0;
  std::vector<TSlot> Slots;
  std::uint64_t LastUse = 0;
};

constexpr size_t MaxSortedOrders = 4;

}  // namespace

// ---- the shared row store ----

struct TMemDataTable::TStore {
  struct TLogEntry {
    TChangeType Type;
    std::uint64_t Seq;
    std::vector<TValue> Original;  // updates and deletions: the row before its first change
  };

  // The schema is fixed for the store's life. FieldHandlers and Replaced are sized from it once
  // and survive Reset.
  TTableSchemaPtr Schema;
  int FieldCount = 0;
  bool Active = false;
  std::uint64_t Generation = 0;  // bumped whenever every row is replaced or dropped
  std::uint32_t RecIDBase = 0;   // RecID = RecIDBase + slot, unique across generations
  TCells Cells;
  std::vector<std::uint8_t> Alive;
  // Natural[Rank[s]] == s for each slot, dead or alive. Whatever changes one of the two lists must
  // mend the other.
  std::vector<std::uint32_t> Rank;  // slot -> index in Natural
  std::vector<TSlot> Natural;       // natural order, dead slots included
  std::unordered_map<TSlot, TLogEntry> Log;
  std::uint64_t NextSeq = 1;
  // Built on first use by Index, kept in step by IndexAdd and IndexRemove, and dropped by Reset.
  std::vector<std::unique_ptr<THashIndex>> Indexes;
  std::vector<TSortedOrder> SortedOrders;
  std::uint64_t UseClock = 0;
  // Plain pointers, not owned. A table enters itself when it binds to the store and takes itself
  // out in its destructor or when CloneCursor moves it elsewhere.
  std::vector<TMemDataTable*> Tables;
  std::vector<std::vector<TFieldChangeHandler>> FieldHandlers;
  std::vector<std::uint64_t> Replaced;      // per field, see ValuesReplacedCount
  std::uint64_t RowsChanged = NextStamp();  // see RowsChangedStamp
  std::vector<std::pair<int, std::shared_ptr<TRowChangeListener>>> RowListeners;
  int LastRowListener = 0;

  explicit TStore(TTableSchemaPtr aSchema) : Schema(std::move(aSchema)) {
    FieldCount = Schema->FieldCount();
    FieldHandlers.resize(size_t(FieldCount));
    Replaced.resize(size_t(FieldCount));
    CountReplaced(~0ull);
  }
  // Stamps are unique in the process, so a stamp of one store never matches another's.
  static std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> Last{0};
    return ++Last;
  }
  void CountReplaced(std::uint64_t aMask) {
    for (int i = 0; i < FieldCount; ++i)
      if (aMask & Bit(i)) Replaced[size_t(i)] = NextStamp();
  }

  // Copies the list first: a listener may add or remove listeners.
  void NotifyRows(TRowChange aChange, const TValue* aRow) const {
    if (RowListeners.empty()) return;
    // The shared pointers keep a listener alive while it runs even if it removes itself. A
    // listener removed by an earlier one is still called this time. For insertions and changes
    // aRow points into Cells, so it is good only until the cells move.
    const auto listeners = RowListeners;
    for (const auto& l : listeners) (*l.second)(aChange, aRow);
  }

  const TValue* Row(TSlot s) const { return Cells.data() + size_t(s) * size_t(FieldCount); }
  TValue* Row(TSlot s) { return Cells.data() + size_t(s) * size_t(FieldCount); }
  TSlot SlotCount() const { return TSlot(Alive.size()); }

  // Sort keys compare without case. The rank breaks ties, so two different slots never compare as
  // equal; the binary searches in a view rely on this to land on the exact slot.
  int CompareSlots(const std::vector<TSortKey>& aKeys, TSlot a, TSlot b) const {
    const TValue *ra = Row(a), *rb = Row(b);
    for (const TSortKey& k : aKeys) {
      const int c = CompareValues(ra[k.Field], rb[k.Field], true);
      if (c != 0) return k.Descending ? -c : c;
    }
    return Rank[a] < Rank[b] ? -1 : (Rank[a] > Rank[b] ? 1 : 0);
  }

  void Reset(bool aActive) {
    // Moves the ids of the dropped rows below the new base. After 100 slots from base 0, the next
    // generation starts at 100, and MergeDelta ignores a late answer for ids 0 to 99.
    RecIDBase += SlotCount();
    Cells.clear();
    Alive.clear();
    Rank.clear();
    Natural.clear();
    Log.clear();
    Indexes.clear();
    SortedOrders.clear();
    Active = aActive;
    // The tables are not told directly: each compares this number in CheckActive and rebuilds its
    // view when it differs.
    ++Generation;
    CountReplaced(~0ull);
    RowsChanged = NextStamp();
  }

  // The reference stays good while further indexes are added, because each is held by its own
  // pointer, but Reset destroys them. Dead slots are left out here, and Delete takes a slot out
  // later.
  THashIndex& Index(int aField, bool aCaseInsensitive) {
    for (auto& i : Indexes)
      if (i->Field() == aField && i->CaseInsensitive() == aCaseInsensitive) return *i;
    auto index = std::make_unique<THashIndex>(aField, aCaseInsensitive);
    index->Reserve(IsTextType(Schema->Field(aField).DataType), qsizetype(Natural.size()));
    for (TSlot s : Natural)
      if (Alive[s]) index->Add(s, Row(s)[aField]);
    Indexes.push_back(std::move(index));
    return *Indexes.back();
  }

  // The reference is good only until the next call or the next change to the rows, since either
  // can move or erase the cached orders.
  const std::vector<TSlot>& SortedSlots(const std::vector<TSortKey>& aKeys, std::uint64_t aMask) {
    ++UseClock;
    for (TSortedOrder& o : SortedOrders)
      if (o.Keys == aKeys) {
        o.LastUse = UseClock;
        return o.Slots;
      }
    TSortedOrder o;
    o.Keys = aKeys;
    o.Mask = aMask;
    o.LastUse = UseClock;
    o.Slots.reserve(Natural.size());
    for (TSlot s : Natural)
      if (Alive[s]) o.Slots.push_back(s);
    std::sort(o.Slots.begin(), o.Slots.end(), [&](TSlot a, TSlot b) { return CompareSlots(aKeys, a, b) < 0; });
    // Makes room by dropping the order with the smallest LastUse. A fifth set of keys thus pushes
    // out whichever of the four was asked for longest ago.
    if (SortedOrders.size() >= MaxSortedOrders) {
      auto oldest =
          std::min_element(SortedOrders.begin(), SortedOrders.end(),
                           [](const TSortedOrder& a, const TSortedOrder& b) { return a.LastUse < b.LastUse; });
      SortedOrders.erase(oldest);
    }
    SortedOrders.push_back(std::move(o));
    return SortedOrders.back().Slots;
  }

  // An update passes its changed fields and drops only the orders sorted by one of them.
  // Insertions and deletions pass the full mask, because the set of live slots itself has changed.
  void DropSortedOrders(std::uint64_t aMask) {
    SortedOrders.erase(std::remove_if(SortedOrders.begin(), SortedOrders.end(),
                                      [&](const TSortedOrder& o) { return (o.Mask & aMask) != 0 || aMask == ~0ull; }),
                       SortedOrders.end());
  }

  // Reads the key from the row's cells, so it must run before they change, and IndexAdd after.
  // Otherwise the slot would stay in its old bucket.
  void IndexRemove(TSlot s, std::uint64_t aMask) {
    for (auto& i : Indexes)
      if (aMask & Bit(i->Field())) i->Remove(s, Row(s)[i->Field()]);
  }
  void IndexAdd(TSlot s, std::uint64_t aMask) {
    for (auto& i : Indexes)
      if (aMask & Bit(i->Field())) i->Add(s, Row(s)[i->Field()]);
  }

  bool RowEquals(TSlot s, const std::vector<TValue>& aValues) const {
    const TValue* r = Row(s);
    for (int i = 0; i < FieldCount; ++i)
      if (!(r[i] == aValues[size_t(i)])) return false;
    return true;
  }

  TSlot Insert(std::vector<TValue>&& aValues, long long aBefore, TMemDataTable* aOrigin);
  void Update(TSlot s, std::vector<TValue>& aValues, std::uint64_t aMask, TMemDataTable* aOrigin);
  void Delete(TSlot s, TMemDataTable* aOrigin);
};

// ---- one table's cursor and view ----

struct TMemDataTable::TCursor {
  std::vector<TSortKey> SortKeys;
  std::uint64_t SortMask = 0;
  TCompiledFilter Filter;  // empty unless a filter is in force
  // The sort fields and filter fields together. An update outside this mask can neither move a row
  // nor change whether it belongs to the view.
  std::uint64_t ViewMask = 0;
  std::vector<TSlot> View;
  bool ViewValid = false;
  // The start value differs from a new store's generation, so the first CheckActive sets the
  // cursor up.
  std::uint64_t Generation = ~0ull;
  std::vector<std::int32_t> PosOf;  // slot -> index in View, -1 outside
  bool PosValid = false;
  // An index into View, or -1 when there is no current row. The flags below are kept apart from
  // it: Next on the last row sets AtEof and leaves Pos where it is.
  int Pos = -1;
  bool AtBof = true, AtEof = true;
  TDataSetState EditState = dsBrowse;
  std::vector<TValue> Buffer;
  TSlot EditSlot = 0;
  // The slot in front of which a posted insertion goes in natural order, or -1 for the end.
  long long InsertBefore = -1;
  // between RowWillChange and RowChanged
  bool Pending = false;
  bool PendingWasCurrent = false;
  int PendingIndex = -1;

  // A view that is not live gets no row-by-row updates, since the next CheckActive rebuilds it
  // whole.
  bool Live(const TStore& st) const { return ViewValid && Generation == st.Generation; }

  bool Passes(const TStore& st, TSlot s) const { return Filter.IsEmpty() || Filter.Matches(st.Row(s)); }

  // Index of s in View, or -1; View is ordered by the comparator so a binary search finds it.
  int Find(const TStore& st, TSlot s) const {
    // The table of positions answers at once when it is valid. Otherwise the search compares
    // cells, so the row must still hold the values by which the view was ordered.
    if (PosValid) return s < PosOf.size() ? PosOf[s] : -1;
    auto it = std::lower_bound(View.begin(), View.end(), s,
                               [&](TSlot a, TSlot b) { return st.CompareSlots(SortKeys, a, b) < 0; });
    return (it != View.end() && *it == s) ? int(it - View.begin()) : -1;
  }

  int InsertionPoint(const TStore& st, TSlot s) const {
    auto it = std::lower_bound(View.begin(), View.end(), s,
                               [&](TSlot a, TSlot b) { return st.CompareSlots(SortKeys, a, b) < 0; });
    return int(it - View.begin());
  }

  // Runs after a row has left the view. In the middle, Pos now names the row that followed. If the
  // last of 3 rows goes while Pos is 2, Pos becomes 1 and AtEof is set, so a loop that deletes
  // until Eof comes to an end.
  void ClampAfterRemoval() {
    if (View.empty()) {
      Pos = -1;
      AtBof = AtEof = true;
    } else if (Pos >= int(View.size())) {
      Pos = int(View.size()) - 1;
      AtEof = true;
    }
  }

  void RemoveAt(int r, TSlot s) {
    View.erase(View.begin() + r);
    if (PosValid) {
      // The row is already erased, so r equals the new size only when it was the last one.
      // Elsewhere the later rows have shifted and PosOf no longer fits.
      if (r == int(View.size())) {
        PosOf[s] = -1;  // the last one: the rest keep their indexes
      } else {
        PosValid = false;
      }
    }
  }

  void InsertAt(int i, TSlot s) {
    View.insert(View.begin() + i, s);
    if (PosValid) {
      if (i == int(View.size()) - 1) {
        // A slot created after PosOf was built lies beyond its end, so the list grows, with -1 for
        // slots in between.
        if (PosOf.size() <= s) PosOf.resize(size_t(s) + 1, -1);
        PosOf[s] = i;
      } else {
        PosValid = false;
      }
    }
  }

  void EnsurePosOf(const TStore& st) {
    if (PosValid) return;
    PosOf.assign(st.SlotCount(), -1);
    for (size_t i = 0; i < View.size(); ++i) PosOf[View[i]] = std::int32_t(i);
    PosValid = true;
  }

  // First half of an update, to be called while the cells still hold their old values, because
  // Find may compare them. It takes the row out of the view. A row not in the view still counts as
  // pending, since the change may let it in.
  void RowWillChange(const TStore& st, TSlot s, std::uint64_t aMask) {
    Pending = false;
    if (!Live(st) || !(aMask & ViewMask)) return;
    Pending = true;
    PendingIndex = Find(st, s);
    PendingWasCurrent = PendingIndex >= 0 && PendingIndex == Pos;
    if (PendingIndex >= 0) {
      RemoveAt(PendingIndex, s);
      if (PendingIndex < Pos) --Pos;
    }
  }

  // Second half, called with the new cells in place. If the current row sorts from position 1 to
  // 3, Pos goes to 3 with it. For other rows Pos shifts as needed to stay on the same row.
  void RowChanged(const TStore& st, TSlot s) {
    if (!Pending) return;
    Pending = false;
    if (Passes(st, s)) {
      const int i = InsertionPoint(st, s);
      InsertAt(i, s);
      if (PendingWasCurrent) Pos = i;
      else if (i <= Pos) ++Pos;
    } else if (PendingWasCurrent) {
      // The current row no longer passes the filter, so the row that took its place becomes
      // current, or the last one if none followed.
      Pos = PendingIndex;
      ClampAfterRemoval();
    }
  }

  // The table that posted the row moves onto it, as does a table that had no current row. The
  // others stay on the row they were on.
  void RowInserted(const TStore& st, TSlot s, bool aIsOrigin) {
    if (!Live(st) || !Passes(st, s)) return;
    const int i = InsertionPoint(st, s);
    InsertAt(i, s);
    if (aIsOrigin || Pos < 0) {
      Pos = i;
      AtBof = AtEof = false;
    } else if (i <= Pos) {
      ++Pos;
    }
  }

  void RowDeleted(const TStore& st, TSlot s) {
    if (!Live(st)) return;
    const int r = Find(st, s);
    if (r < 0) return;
    RemoveAt(r, s);
    if (r < Pos) --Pos;
    ClampAfterRemoval();
  }
};

TSlot TMemDataTable::TStore::Insert(std::vector<TValue>&& aValues, long long aBefore, TMemDataTable* aOrigin) {
  RowsChanged = NextStamp();
  const TSlot s = SlotCount();
  // Grows by doubling: a reserve of the exact size would move every cell at each insert.
  const size_t needed = Cells.size() + size_t(FieldCount);
  if (Cells.capacity() < needed) Cells.reserve(std::max(needed, Cells.capacity() * 2));
  for (TValue& v : aValues) Cells.push_back(std::move(v));
  Alive.push_back(1);
  // A slot that is out of range or already deleted cannot be inserted before, so the new row goes
  // to the end.
  if (aBefore >= 0 && TSlot(aBefore) < s && Alive[size_t(aBefore)]) {
    const std::uint32_t p = Rank[size_t(aBefore)];
    // Natural order 0, 1, 2 with new slot 3 before slot 1 becomes 0, 3, 1, 2, and the loop sets
    // the ranks of 1 and 2 to 2 and 3. The existing rows keep their relative order, so views
    // already sorted by rank stay valid.
    Natural.insert(Natural.begin() + p, s);
    Rank.push_back(p);
    for (size_t i = p + 1; i < Natural.size(); ++i) Rank[Natural[i]] = std::uint32_t(i);
  } else {
    Rank.push_back(std::uint32_t(Natural.size()));
    Natural.push_back(s);
  }
  Log[s] = TLogEntry{ctInsert, NextSeq++, {}};
  IndexAdd(s, ~0ull);
  DropSortedOrders(~0ull);
  // Cells, rank and log must be in place by now, since the views evaluate their filter on the row
  // and compare it to find its position.
  for (TMemDataTable* t : Tables) t->FCursor->RowInserted(*this, s, t == aOrigin);
  NotifyRows(TRowChange::rcInserted, Row(s));
  return s;
}

void TMemDataTable::TStore::Update(TSlot s, std::vector<TValue>& aValues, std::uint64_t aMask, TMemDataTable* aOrigin) {
  (void)aOrigin;
  RowsChanged = NextStamp();
  // The views and then the indexes let go of the row while it still has its old values. After the
  // cells have changed, they take it in again in the same way.
  for (TMemDataTable* t : Tables) t->FCursor->RowWillChange(*this, s, aMask);
  IndexRemove(s, aMask);
  auto it = Log.find(s);
  // Only the first change of a row copies its original values. Later ones keep them, and an
  // inserted row stays an insertion however often it is edited.
  if (it == Log.end())
    it = Log.emplace(s, TLogEntry{ctUpdate, NextSeq++, std::vector<TValue>(Row(s), Row(s) + FieldCount)}).first;
  TValue* r = Row(s);
  for (int i = 0; i < FieldCount; ++i)
    if (aMask & Bit(i)) {
      // Filling a null cell does not count as replacing, and neither does writing an equal value.
      if (!r[i].IsNull() && !(r[i] == aValues[size_t(i)])) Replaced[size_t(i)] = NextStamp();
      r[i] = std::move(aValues[size_t(i)]);
    }
  IndexAdd(s, aMask);
  DropSortedOrders(aMask);
  // A value changed from 5 to 7 and back to 5 leaves nothing to send, so the entry goes.
  if (it->second.Type == ctUpdate && RowEquals(s, it->second.Original)) Log.erase(it);
  for (TMemDataTable* t : Tables) t->FCursor->RowChanged(*this, s);
  NotifyRows(TRowChange::rcChanged, Row(s));
}

void TMemDataTable::TStore::Delete(TSlot s, TMemDataTable* aOrigin) {
  (void)aOrigin;
  RowsChanged = NextStamp();
  // Comes before the cells are cleared, because finding the row in a view may compare them.
  for (TMemDataTable* t : Tables) t->FCursor->RowDeleted(*this, s);
  IndexRemove(s, ~0ull);
  auto it = Log.find(s);
  // An unlogged row is logged with its present values. A row inserted since the last merge
  // vanishes from the log, as there is nothing to report. An updated row turns into a deletion and
  // keeps the values from before its first change, which become the old values of the delta.
  if (it == Log.end()) {
    Log.emplace(s, TLogEntry{ctDelete, NextSeq++, std::vector<TValue>(Row(s), Row(s) + FieldCount)});
  } else if (it->second.Type == ctInsert) {
    Log.erase(it);
  } else {
    it->second.Type = ctDelete;
  }
  Alive[s] = 0;
  TValue* r = Row(s);
  std::vector<TValue> was;
  // The listeners get a copy of the row, since its cells are set to null next. Without listeners
  // the copy is skipped.
  if (!RowListeners.empty()) was.assign(r, r + FieldCount);
  for (int i = 0; i < FieldCount; ++i) r[i] = TValue();
  CountReplaced(~0ull);
  DropSortedOrders(~0ull);
  NotifyRows(TRowChange::rcDeleted, was.data());
}

// ---- TField ----

const TFieldDef& TField::Def() const { return FTable->Schema().Field(FIndex); }
bool TField::IsNull() const { return FTable->IsNull(FIndex); }
TValue TField::Value() const { return FTable->Value(FIndex); }
TValue TField::OldValue() const { return FTable->OldValue(FIndex); }
QString TField::AsString() const { return FTable->AsString(FIndex); }
std::int32_t TField::AsInteger() const { return FTable->AsInteger(FIndex); }
rtl::TDateTime TField::AsDateTime() const { return FTable->AsDateTime(FIndex); }
QByteArray TField::AsBytes() const { return FTable->AsBytes(FIndex); }
bool TField::AsBoolean() const { return FTable->AsBoolean(FIndex); }
void TField::SetValue(const TValue& aValue) const { FTable->SetValue(FIndex, aValue); }
// Text for an integer field is parsed by StrToInt here. Text for other fields goes as it is to
// SetValue, which converts or refuses it.
void TField::SetAsString(const QString& aValue) const {
  if (IsIntegerType(Def().DataType)) FTable->SetValue(FIndex, rtl::StrToInt(aValue));
  else FTable->SetValue(FIndex, aValue);
}
void TField::SetAsInteger(std::int32_t aValue) const { FTable->SetValue(FIndex, aValue); }
void TField::SetAsDateTime(rtl::TDateTime aValue) const { FTable->SetValue(FIndex, aValue); }
void TField::SetAsBytes(const QByteArray& aValue) const { FTable->SetValue(FIndex, aValue); }
void TField::SetAsBoolean(bool aValue) const { FTable->SetValue(FIndex, aValue ? 1 : 0); }
void TField::Clear() const { FTable->SetNull(FIndex); }

// ---- TMemDataTable ----

TMemDataTable::TMemDataTable(TTableSchemaPtr aSchema, QString aName)
    : FName(std::move(aName)), FCursor(std::make_unique<TCursor>()) {
  if (!aSchema) throw EDatabaseError(QStringLiteral("%1: a table needs a schema").arg(FName));
  FStore = std::make_shared<TStore>(std::move(aSchema));
  FStore->Tables.push_back(this);
}

// Has no store until CloneCursor binds it. Before that, Active is false and CheckBound raises.
TMemDataTable::TMemDataTable(QString aName)
    : FName(std::move(aName)), FIsClone(true), FCursor(std::make_unique<TCursor>()) {}

TMemDataTable::~TMemDataTable() {
  if (FStore) {
    auto& t = FStore->Tables;
    // Without this the store would go on updating the cursor of a destroyed table. The store
    // itself lives on as long as another table shares it.
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
  }
}

void TMemDataTable::RaiseError(const QString& aMessage) const {
  throw EDatabaseError(FName.isEmpty() ? aMessage : FName + QStringLiteral(": ") + aMessage);
}

QString TMemDataTable::LogicalName() const { return FStore ? FStore->Schema->Name() : QString(); }
bool TMemDataTable::IsBound() const { return FStore != nullptr; }

void TMemDataTable::CheckBound() const {
  if (!FStore) RaiseError(QStringLiteral("The table is not bound to any rows"));
}

const TTableSchema& TMemDataTable::Schema() const {
  CheckBound();
  return *FStore->Schema;
}

TTableSchemaPtr TMemDataTable::SchemaPtr() const { return FStore ? FStore->Schema : nullptr; }

bool TMemDataTable::Active() const { return FStore && FStore->Active && !FCloneClosed; }

// Brings the cursor up to date before use, which changes the cursor and the store's caches
// although the method is const. A rebuilt view starts on its first row, or with Pos -1 if it is
// empty.
void TMemDataTable::CheckActive() const {
  if (!Active()) RaiseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  TCursor& c = *FCursor;
  const TStore& st = *FStore;
  // The rows were replaced since the last call, possibly through another table. An open edit is
  // dropped, because its slot number now means another row or none.
  if (c.Generation != st.Generation) {
    c.Generation = st.Generation;
    c.ViewValid = false;
    c.EditState = dsBrowse;
    c.Buffer.clear();
  }
  if (!c.ViewValid) {
    c.View.clear();
    int hintField = -1;
    TValue hintValue;
    bool hintCase = false;
    // Takes candidates from a hash bucket in place of a walk over the rows. They still go through
    // the whole filter and are sorted afterwards, since a bucket keeps no useful order. Without
    // sort keys, CompareSlots falls back to natural order.
    if (c.Filter.IndexHint(hintField, hintValue, hintCase) && st.Schema->Field(hintField).DataType != datBlob) {
      const bool ci = hintCase && IsTextType(st.Schema->Field(hintField).DataType);
      if (const std::vector<TSlot>* cand = FStore->Index(hintField, ci).Find(hintValue))
        for (TSlot s : *cand)
          if (c.Passes(st, s)) c.View.push_back(s);
      std::sort(c.View.begin(), c.View.end(), [&](TSlot a, TSlot b) { return st.CompareSlots(c.SortKeys, a, b) < 0; });
    } else if (!c.SortKeys.empty()) {
      // The shared list is already in order, and leaving out refused rows keeps it so.
      for (TSlot s : FStore->SortedSlots(c.SortKeys, c.SortMask))
        if (c.Passes(st, s)) c.View.push_back(s);
    } else {
      c.View.reserve(st.Natural.size());
      for (TSlot s : st.Natural)
        if (st.Alive[s] && c.Passes(st, s)) c.View.push_back(s);
    }
    c.ViewValid = true;
    c.PosValid = false;
    c.Pos = c.View.empty() ? -1 : 0;
    c.AtBof = true;
    c.AtEof = c.View.empty();
  }
}

// Moving the cursor, filtering and sorting go through here, so they post an open edit first. If
// Post raises, the caller stops before it has changed anything.
void TMemDataTable::CheckBrowseMode() {
  CheckActive();
  if (FCursor->EditState != dsBrowse) Post();
}

void TMemDataTable::ResetCursor() {
  TCursor& c = *FCursor;
  c.ViewValid = false;
  c.EditState = dsBrowse;
  c.Buffer.clear();
}

// Does not refresh the view, so the caller must have run CheckActive. Gives -1 when there is no
// current row.
int TMemDataTable::CurrentSlot() const {
  const TCursor& c = *FCursor;
  return c.Pos >= 0 && c.Pos < int(c.View.size()) ? int(c.View[size_t(c.Pos)]) : -1;
}

void TMemDataTable::Open() {
  CheckBound();
  if (FIsClone) {
    // A clone cannot open rows its owner has closed. Reopening it lifts its own closed flag and
    // leaves the store alone.
    if (!FStore->Active) RaiseError(QStringLiteral("The rows this clone shares are closed"));
    if (FCloneClosed) {
      FCloneClosed = false;
      ResetCursor();
    }
    return;
  }
  // Opening a closed table starts an empty generation, while opening an active one keeps its rows
  // and changes.
  if (!FStore->Active) {
    FStore->Reset(true);
    FStore->NotifyRows(TRowChange::rcAllReplaced, nullptr);
  }
}

void TMemDataTable::Close() {
  if (!FStore) return;
  // Drops an open edit without posting it. A clone then closes itself alone, but a table that owns
  // its rows empties the store for its clones too.
  ResetCursor();
  if (FIsClone) {
    FCloneClosed = true;
  } else if (FStore->Active) {
    FStore->Reset(false);
    FStore->NotifyRows(TRowChange::rcAllReplaced, nullptr);
  }
}

void TMemDataTable::SetActive(bool aActive) {
  if (aActive) Open();
  else Close();
}

void TMemDataTable::CloneCursor(TMemDataTable& aSource) {
  if (&aSource == this) RaiseError(QStringLiteral("A table cannot be its own clone"));
  aSource.CheckBound();
  // A table that already shares this store must not be entered twice, or each row change would be
  // applied to its view twice.
  if (FStore != aSource.FStore) {
    if (FStore) {
      auto& t = FStore->Tables;
      t.erase(std::remove(t.begin(), t.end(), this), t.end());
    }
    FStore = aSource.FStore;
    FStore->Tables.push_back(this);
  }
  FIsClone = true;
  FCloneClosed = false;
  FFilter = TFilter();
  FFiltered = false;
  FSortFields.clear();
  FSortDirections.clear();
  TCursor& c = *FCursor;
  c.SortKeys.clear();
  c.SortMask = 0;
  c.Filter = TCompiledFilter();
  c.ViewMask = 0;
  // Forces the next CheckActive to start afresh, even if the old and new store happen to have the
  // same generation number.
  c.Generation = ~0ull;
  ResetCursor();
  // Rules the table already has are kept. Otherwise it gets its own rules object for the source's
  // id.
  if (FRulesID.isEmpty() && !aSource.FRulesID.isEmpty()) SetBusinessRulesID(aSource.FRulesID);
}

// Works on a copy, since the other overload may take the cells out of its argument.
void TMemDataTable::LoadData(const TTableData& aData) { LoadData(TTableData(aData)); }

void TMemDataTable::LoadData(TTableData&& aData) {
  CheckBound();
  const TTableSchema& mine = *FStore->Schema;
  const TTableSchema& theirs = aData.Schema();
  std::vector<int> map(size_t(theirs.FieldCount()));
  bool sameOrder = theirs.FieldCount() == mine.FieldCount();
  for (int j = 0; j < theirs.FieldCount(); ++j) {
    const TFieldDef& f = theirs.Field(j);
    // Fields are matched by name: data with fields B, A for a table with A, B gives the map 1, 0.
    // The loop finishes before Reset, so a mismatch raises with the table's rows still in place.
    // Two text types may differ, because their cells are of the same kind.
    const int i = mine.FieldIndex(f.Name);
    if (i < 0) RaiseError(QStringLiteral("Field '%1' of the data is not in the table").arg(f.Name));
    const TDataType t = mine.Field(i).DataType;
    if (t != f.DataType && !(IsTextType(t) && IsTextType(f.DataType)))
      RaiseError(QStringLiteral("Field '%1' is %2 in the data but %3 in the table")
                     .arg(f.Name, DataTypeName(f.DataType), DataTypeName(t)));
    map[size_t(j)] = i;
    sameOrder = sameOrder && i == j;
  }
  TStore& st = *FStore;
  // Clears the change log along with the rows, so unsent changes are lost.
  st.Reset(true);
  const qsizetype rows = aData.RowCount();
  if (sameOrder) {
    // The data's cells are laid out as the store's: they become the store's rows as they are.
    st.Cells = aData.TakeCells();
  } else {
    // The cells start as null, so table fields that the data does not have stay null.
    st.Cells.resize(size_t(rows) * size_t(st.FieldCount));
    for (qsizetype r = 0; r < rows; ++r) {
      TValue* dst = st.Row(TSlot(r));
      const TValue* src = aData.Row(r);
      for (int j = 0; j < theirs.FieldCount(); ++j) dst[map[size_t(j)]] = src[j];
    }
  }
  st.Alive.assign(size_t(rows), 1);
  st.Rank.resize(size_t(rows));
  st.Natural.resize(size_t(rows));
  for (qsizetype r = 0; r < rows; ++r) {
    st.Rank[size_t(r)] = std::uint32_t(r);
    st.Natural[size_t(r)] = TSlot(r);
  }
  FCloneClosed = false;
  st.NotifyRows(TRowChange::rcAllReplaced, nullptr);
}

TTableData TMemDataTable::SaveData() const {
  CheckActive();
  const TStore& st = *FStore;
  TTableData data(st.Schema);
  // Walks the live rows in natural order, so neither the table's filter nor its sort order affects
  // the result. An edit not yet posted is not included.
  for (TSlot s : st.Natural)
    if (st.Alive[s]) data.AddRow(std::vector<TValue>(st.Row(s), st.Row(s) + st.FieldCount));
  return data;
}

void TMemDataTable::RefreshData(const TTableData& aData) {
  CheckActive();
  // Loading clears the log, so a refresh with pending changes would lose them.
  if (HasChanges()) RaiseError(QStringLiteral("Cannot refresh a table with pending changes"));
  if (FCursor->EditState != dsBrowse) Cancel();
  const std::vector<int>& pk = FStore->Schema->PrimaryKey();
  QString keyFields;
  QList<TValue> keyValues;
  // The current row is remembered by its primary key, because slot numbers mean nothing after the
  // load. Without a current row or a primary key the list stays empty and the cursor ends on the
  // first row.
  const int slot = CurrentSlot();
  if (slot >= 0)
    for (int f : pk) {
      keyFields += (keyFields.isEmpty() ? QString() : QStringLiteral(";")) + FStore->Schema->Field(f).Name;
      keyValues.append(FStore->Row(TSlot(slot))[f]);
    }
  LoadData(aData);
  CheckActive();
  // If the row is gone, Locate leaves the cursor on the first row, where CheckActive has just put
  // it.
  if (!keyValues.isEmpty()) Locate(keyFields, keyValues);
  if (FRules) FRules->AfterRefresh(*this);
}

// ---- cursor ----

void TMemDataTable::First() {
  CheckBrowseMode();
  TCursor& c = *FCursor;
  c.Pos = c.View.empty() ? -1 : 0;
  c.AtBof = true;
  c.AtEof = c.View.empty();
}

void TMemDataTable::Last() {
  CheckBrowseMode();
  TCursor& c = *FCursor;
  c.Pos = int(c.View.size()) - 1;
  c.AtBof = c.View.empty();
  c.AtEof = true;
}

void TMemDataTable::Next() {
  CheckBrowseMode();
  TCursor& c = *FCursor;
  if (c.View.empty()) return;
  if (c.Pos < int(c.View.size()) - 1) {
    ++c.Pos;
    c.AtEof = false;
  } else {
    // Eof becomes true only when a move past the last row is tried, so a loop of "while not Eof,
    // Next" also visits the last row.
    c.AtEof = true;
  }
  c.AtBof = false;
}

void TMemDataTable::Prior() {
  CheckBrowseMode();
  TCursor& c = *FCursor;
  if (c.View.empty()) return;
  if (c.Pos > 0) {
    --c.Pos;
    c.AtBof = false;
  } else {
    c.AtBof = true;
  }
  c.AtEof = false;
}

bool TMemDataTable::Bof() const {
  // A closed table reports both ends, so such a loop over it stops at once and does not raise.
  if (!Active()) return true;
  CheckActive();
  return FCursor->AtBof;
}

bool TMemDataTable::Eof() const {
  if (!Active()) return true;
  CheckActive();
  return FCursor->AtEof;
}

int TMemDataTable::RecNo() const {
  if (!Active()) return 0;
  CheckActive();
  return FCursor->Pos + 1;
}

void TMemDataTable::SetRecNo(int aRecNo) {
  CheckBrowseMode();
  TCursor& c = *FCursor;
  if (c.View.empty()) return;
  // Record numbers start at 1 and are clamped: with 3 rows, 0 goes to the first and 10 to the
  // last.
  c.Pos = std::clamp(aRecNo, 1, int(c.View.size())) - 1;
  c.AtBof = c.AtEof = false;
}

int TMemDataTable::RecordCount() const {
  if (!Active()) return 0;
  CheckActive();
  return int(FCursor->View.size());
}

namespace {

struct TKey {
  int Field;
  TValue Value;
};

// The keys must all match. Partial matching applies only where key and cell are both text; other
// pairs, nulls included, must compare as equal.
bool KeyMatches(const TValue* aRow, const std::vector<TKey>& aKeys, TLocateOptions aOptions) {
  const bool ci = aOptions & loCaseInsensitive;
  for (const TKey& k : aKeys) {
    const TValue& cell = aRow[k.Field];
    if (k.Value.Kind() == TValue::vkText && cell.Kind() == TValue::vkText) {
      const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
      if (aOptions & loPartialKey) {
        if (!cell.Text().startsWith(k.Value.Text(), cs)) return false;
      } else if (cell.Text().size() != k.Value.Text().size() ||
                 QString::compare(cell.Text(), k.Value.Text(), cs) != 0) {
        return false;
      }
    } else if (CompareValues(cell, k.Value) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

static std::vector<TKey> ResolveKeys(const TTableSchema& aSchema, const QString& aKeyFields,
                                     const QList<TValue>& aKeyValues, const QString& aTableName) {
  // One field named alone (the usual case) needs no split.
  const QStringList names = aKeyFields.contains(QLatin1Char(';'))
                                ? aKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                : (aKeyFields.isEmpty() ? QStringList() : QStringList{aKeyFields});
  auto fail = [&](const QString& m) {
    throw EDatabaseError(aTableName.isEmpty() ? m : aTableName + QStringLiteral(": ") + m);
  };
  if (names.isEmpty()) fail(QStringLiteral("No key fields given"));
  if (names.size() != aKeyValues.size())
    fail(QStringLiteral("%1 key fields but %2 key values").arg(names.size()).arg(aKeyValues.size()));
  std::vector<TKey> keys;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const int f = aSchema.FieldIndex(names[i].trimmed());
    if (f < 0) fail(QStringLiteral("Field '%1' not found").arg(names[i].trimmed()));
    // The key values take on the kind the field stores, which the hash index needs to find them.
    // The size limit is lifted, so an overlong text is not refused for its length.
    TFieldDef loose = aSchema.Field(f);
    loose.Size = 0;
    keys.push_back(TKey{f, CoerceForField(loose, aKeyValues[i])});
  }
  return keys;
}

// The index in the view of the first row whose keys match, or -1.
static int FindInView(TMemDataTable::TStore& aStore, TMemDataTable::TCursor& aCursor, const std::vector<TKey>& aKeys,
                      TLocateOptions aOptions);

bool TMemDataTable::Locate(const QString& aKeyFields, const QList<TValue>& aKeyValues, TLocateOptions aOptions) {
  CheckBrowseMode();
  // Finds the first match in view order, so rows hidden by the filter are not found. On failure
  // the cursor stays put, though an open edit has been posted by then.
  const int pos = FindInView(*FStore, *FCursor, ResolveKeys(*FStore->Schema, aKeyFields, aKeyValues, FName), aOptions);
  if (pos < 0) return false;
  TCursor& c = *FCursor;
  c.Pos = pos;
  c.AtBof = c.AtEof = false;
  return true;
}

QList<TValue> TMemDataTable::Lookup(const QString& aKeyFields, const QList<TValue>& aKeyValues,
                                    const QString& aResultFields, TLocateOptions aOptions) {
  // Unlike Locate, this neither moves the cursor nor posts an open edit. It sees the stored rows
  // and not the edit buffer.
  CheckActive();
  const TTableSchema& s = *FStore->Schema;
  std::vector<int> results;
  for (const QString& n : aResultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const int f = s.FieldIndex(n.trimmed());
    if (f < 0) RaiseError(QStringLiteral("Field '%1' not found").arg(n.trimmed()));
    results.push_back(f);
  }
  const int pos = FindInView(*FStore, *FCursor, ResolveKeys(s, aKeyFields, aKeyValues, FName), aOptions);
  QList<TValue> values;
  if (pos < 0) return values;
  const TValue* row = FStore->Row(FCursor->View[size_t(pos)]);
  for (int f : results) values.append(row[f]);
  return values;
}

QList<TValue> TMemDataTable::LookupAll(int aKeyField, const TValue& aKeyValue, int aResultField,
                                       TLocateOptions aOptions) {
  CheckActive();
  const TTableSchema& s = *FStore->Schema;
  if (aKeyField < 0 || aKeyField >= s.FieldCount() || aResultField < 0 || aResultField >= s.FieldCount())
    RaiseError(QStringLiteral("Field index out of range"));
  const bool ci = (aOptions & loCaseInsensitive) && IsTextType(s.Field(aKeyField).DataType);
  QList<TValue> values;
  // Goes straight to the store's index, so the table's filter does not apply and the order of the
  // results is not defined. The key value is not converted: it must have the field's stored kind.
  // Of the options, only the one for case has an effect.
  if (const std::vector<TSlot>* cand = FStore->Index(aKeyField, ci).Find(aKeyValue))
    for (TSlot slot : *cand)
      if (FStore->Alive[slot]) values.append(FStore->Row(slot)[aResultField]);
  return values;
}

std::uint64_t TMemDataTable::ValuesReplacedCount(int aField) const {
  return aField >= 0 && size_t(aField) < FStore->Replaced.size() ? FStore->Replaced[size_t(aField)] : 0;
}

std::uint64_t TMemDataTable::RowsChangedStamp() const { return FStore ? FStore->RowsChanged : 0; }

static int FindInView(TMemDataTable::TStore& aStore, TMemDataTable::TCursor& aCursor, const std::vector<TKey>& aKeys,
                      TLocateOptions aOptions) {
  const TTableSchema& s = *aStore.Schema;
  const TKey* indexKey = nullptr;
  // Picks the first key a hash lookup can answer. Blobs are not indexed here, and the start of a
  // text cannot be found by a hash of the whole.
  for (const TKey& k : aKeys) {
    const TDataType t = s.Field(k.Field).DataType;
    if (t == datBlob || (IsTextType(t) && (aOptions & loPartialKey))) continue;
    indexKey = &k;
    break;
  }
  // A small view (a filtered one, typically) is scanned faster than the index is joined with it.
  constexpr size_t SmallView = 64;
  // Scans in view order when no key suits an index, or when the view has at most 64 rows and no
  // table of positions that could be reused.
  if (!indexKey || (!aCursor.PosValid && aCursor.View.size() <= SmallView)) {
    for (size_t i = 0; i < aCursor.View.size(); ++i)
      if (KeyMatches(aStore.Row(aCursor.View[i]), aKeys, aOptions)) return int(i);
    return -1;
  }
  const bool ci = (aOptions & loCaseInsensitive) && IsTextType(s.Field(indexKey->Field).DataType);
  const std::vector<TSlot>* cand = aStore.Index(indexKey->Field, ci).Find(indexKey->Value);
  if (!cand || cand->empty()) return -1;
  aCursor.EnsurePosOf(aStore);
  int best = -1;
  for (TSlot slot : *cand) {
    const int p = slot < aCursor.PosOf.size() ? aCursor.PosOf[slot] : -1;
    // A bucket is not in view order, so the smallest matching position is kept, which is the row
    // the scan would have found. Testing the position first spares comparing keys that could not
    // improve it.
    if (p >= 0 && (best < 0 || p < best) && KeyMatches(aStore.Row(slot), aKeys, aOptions)) best = p;
  }
  return best;
}

// ---- filter and sort ----

void TMemDataTable::SetFilter(const TFilter& aFilter) { ApplyFilter(aFilter, FFiltered); }
void TMemDataTable::SetFiltered(bool aFiltered) { ApplyFilter(FFilter, aFiltered); }

void TMemDataTable::ApplyFilter(const TFilter& aFilter, bool aFiltered) {
  TCompiledFilter compiled;
  // Compiling comes first, so an unknown field or unsuitable value raises before the table has
  // changed. While filtering is off, the filter is only stored and goes unchecked until it is
  // switched on.
  if (FStore && aFiltered) compiled = TCompiledFilter(aFilter, *FStore->Schema);
  if (Active()) CheckBrowseMode();
  FFilter = aFilter;
  FFiltered = aFiltered;
  FCursor->Filter = std::move(compiled);
  FCursor->ViewMask = FCursor->SortMask | FCursor->Filter.FieldsMask();
  // The view is rebuilt at the next access, which puts the cursor on the first row.
  FCursor->ViewValid = false;
}

void TMemDataTable::Sort(const QStringList& aFieldNames, const std::vector<TSortDirection>& aDirections) {
  CheckBound();
  // Fewer directions than fields are allowed: one direction for three fields leaves the other two
  // ascending. An empty field list brings back natural order.
  if (aDirections.size() > size_t(aFieldNames.size()))
    RaiseError(QStringLiteral("%1 sort directions for %2 fields").arg(aDirections.size()).arg(aFieldNames.size()));
  std::vector<TSortKey> keys;
  std::uint64_t mask = 0;
  for (qsizetype i = 0; i < aFieldNames.size(); ++i) {
    const int f = FStore->Schema->FieldIndex(aFieldNames[i]);
    if (f < 0) RaiseError(QStringLiteral("Field '%1' not found").arg(aFieldNames[i]));
    keys.push_back(TSortKey{f, size_t(i) < aDirections.size() && aDirections[size_t(i)] == sdDescending});
    mask |= Bit(f);
  }
  if (Active()) CheckBrowseMode();
  FSortFields = aFieldNames;
  FSortDirections.assign(size_t(aFieldNames.size()), sdAscending);
  for (size_t i = 0; i < aDirections.size(); ++i) FSortDirections[i] = aDirections[i];
  TCursor& c = *FCursor;
  c.SortKeys = std::move(keys);
  c.SortMask = mask;
  c.ViewMask = mask | c.Filter.FieldsMask();
  c.ViewValid = false;
}

// ---- edit states ----

TDataSetState TMemDataTable::State() const {
  if (!Active()) return dsInactive;
  CheckActive();
  return FCursor->EditState;
}

void TMemDataTable::Edit() {
  CheckActive();
  TCursor& c = *FCursor;
  if (c.EditState != dsBrowse) return;
  const int slot = CurrentSlot();
  if (slot < 0) RaiseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  // The edit works on a copy, so the stored row and the other tables see nothing until Post.
  // EditSlot remembers the row, because changes made through other tables can move this cursor
  // meanwhile.
  c.Buffer.assign(FStore->Row(TSlot(slot)), FStore->Row(TSlot(slot)) + FStore->FieldCount);
  c.EditSlot = TSlot(slot);
  c.EditState = dsEdit;
  if (FAfterEdit) FAfterEdit(*this);
}

void TMemDataTable::Insert() {
  CheckBrowseMode();
  TCursor& c = *FCursor;
  const TTableSchema& s = *FStore->Schema;
  c.Buffer.clear();
  for (int i = 0; i < s.FieldCount(); ++i) c.Buffer.push_back(s.DefaultValue(i));
  // On an empty view this is -1, and the row goes to the end.
  c.InsertBefore = CurrentSlot();
  c.EditState = dsInsert;
  if (FAfterInsert) FAfterInsert(*this);
}

void TMemDataTable::Append() {
  Insert();
  FCursor->InsertBefore = -1;
}

void TMemDataTable::Post() {
  CheckActive();
  TCursor& c = *FCursor;
  if (c.EditState == dsBrowse) return;
  // Runs before the check for required fields, so a rule can still fill them in.
  if (FRules) FRules->BeforePost(*this);
  if (c.EditState == dsBrowse) return;  // a rule cancelled
  const TTableSchema& s = *FStore->Schema;
  for (int i = 0; i < s.FieldCount(); ++i)
    if (s.Field(i).Required && c.Buffer[size_t(i)].IsNull())
      RaiseError(QStringLiteral("Field '%1' must have a value").arg(s.Field(i).Name));
  if (c.EditState == dsInsert) {
    // The buffer is emptied and the state set back before the store changes, so listeners called
    // from there find the table in browse state.
    std::vector<TValue> values = std::move(c.Buffer);
    c.Buffer.clear();
    c.EditState = dsBrowse;
    FStore->Insert(std::move(values), c.InsertBefore, this);
  } else {
    // Another table on the same rows, or a rule, may have deleted this row since Edit.
    if (!FStore->Alive[c.EditSlot]) {
      c.EditState = dsBrowse;
      c.Buffer.clear();
      RaiseError(QStringLiteral("The row being edited was deleted"));
    }
    std::uint64_t mask = 0;
    const TValue* row = FStore->Row(c.EditSlot);
    // Collects the fields that really differ: changes in fields 0 and 2 give mask 5. With mask 0
    // the store is not touched and nothing is logged, but the steps after posting still run.
    for (int i = 0; i < s.FieldCount(); ++i)
      if (!(row[i] == c.Buffer[size_t(i)])) mask |= Bit(i);
    std::vector<TValue> values = std::move(c.Buffer);
    c.Buffer.clear();
    c.EditState = dsBrowse;
    if (mask) FStore->Update(c.EditSlot, values, mask, this);
  }
  if (FRules) FRules->AfterPost(*this);
  if (FAfterPost) FAfterPost(*this);
}

void TMemDataTable::Cancel() {
  if (!Active()) return;
  CheckActive();
  FCursor->EditState = dsBrowse;
  FCursor->Buffer.clear();
}

void TMemDataTable::Delete() {
  CheckActive();
  TCursor& c = *FCursor;
  // The new row is not stored yet, so deleting it means dropping the buffer. No delete rules run.
  if (c.EditState == dsInsert) {
    Cancel();
    return;
  }
  const int slot = c.EditState == dsEdit ? int(c.EditSlot) : CurrentSlot();
  if (slot < 0) RaiseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  if (FRules) FRules->BeforeDelete(*this);
  c.EditState = dsBrowse;
  c.Buffer.clear();
  // The rule may have deleted the row itself. A second pass would log it again, so the method
  // stops here, without the steps after deletion.
  if (!FStore->Alive[TSlot(slot)]) return;
  FStore->Delete(TSlot(slot), this);
  if (FRules) FRules->AfterDelete(*this);
  if (FAfterDelete) FAfterDelete(*this);
}

// ---- fields ----

int TMemDataTable::FieldCount() const { return FStore ? FStore->FieldCount : 0; }
int TMemDataTable::FieldIndex(const QString& aName) const { return FStore ? FStore->Schema->FieldIndex(aName) : -1; }

TField TMemDataTable::FieldByName(const QString& aName) {
  CheckBound();
  const int i = FStore->Schema->FieldIndex(aName);
  if (i < 0) RaiseError(QStringLiteral("Field '%1' not found").arg(aName));
  return TField(*this, i);
}

TField TMemDataTable::Fields(int aIndex) {
  CheckBound();
  if (aIndex < 0 || aIndex >= FStore->FieldCount) RaiseError(QStringLiteral("Field index %1 out of range").arg(aIndex));
  return TField(*this, aIndex);
}

// The reference leads into the edit buffer, the store's cells or a shared null when there is no
// current row. It is good only until the buffer, the row or the current position changes.
const TValue& TMemDataTable::Value(int aField) const {
  static const TValue null;
  CheckActive();
  if (aField < 0 || aField >= FStore->FieldCount) RaiseError(QStringLiteral("Field index %1 out of range").arg(aField));
  const TCursor& c = *FCursor;
  if (c.EditState != dsBrowse) return c.Buffer[size_t(aField)];
  const int slot = CurrentSlot();
  return slot < 0 ? null : FStore->Row(TSlot(slot))[aField];
}

const TValue* TMemDataTable::RowValues() const {
  CheckActive();
  const TCursor& c = *FCursor;
  if (c.EditState != dsBrowse) return c.Buffer.data();
  const int slot = CurrentSlot();
  return slot < 0 ? nullptr : FStore->Row(TSlot(slot));
}

// During an edit this is the stored value, not yet replaced by Post. It is null for an insertion,
// and in browse state it equals Value. The originals in the change log are not consulted.
TValue TMemDataTable::OldValue(int aField) const {
  CheckActive();
  if (aField < 0 || aField >= FStore->FieldCount) RaiseError(QStringLiteral("Field index %1 out of range").arg(aField));
  const TCursor& c = *FCursor;
  if (c.EditState == dsInsert) return TValue();
  const int slot = c.EditState == dsEdit ? int(c.EditSlot) : CurrentSlot();
  return slot < 0 ? TValue() : FStore->Row(TSlot(slot))[aField];
}

QString TMemDataTable::AsString(int aField) const {
  const TValue& v = Value(aField);
  switch (v.Kind()) {
    case TValue::vkText: return v.Text();
    case TValue::vkInt:
      // Boolean fields store 0 or 1 as integers, so the field type decides between a word and a
      // number.
      if (FStore->Schema->Field(aField).DataType == datBoolean)
        return v.Int() ? QStringLiteral("True") : QStringLiteral("False");
      return QString::number(v.Int());
    case TValue::vkFloat: return rtl::DateTimeToQDateTime(v.Float()).toString(Qt::ISODateWithMs);
    case TValue::vkBytes: return QString::fromUtf8(v.Bytes());
    case TValue::vkNull: break;
  }
  return {};
}

std::int32_t TMemDataTable::AsInteger(int aField) const {
  const TValue& v = Value(aField);
  switch (v.Kind()) {
    case TValue::vkInt: return v.Int();
    case TValue::vkText: return rtl::StrToInt(v.Text());
    case TValue::vkNull: return 0;
    default: break;
  }
  throw rtl::EConvertError(
      QStringLiteral("Field '%1' cannot be read as an integer").arg(FStore->Schema->Field(aField).Name));
}

rtl::TDateTime TMemDataTable::AsDateTime(int aField) const {
  const TValue& v = Value(aField);
  if (v.Kind() == TValue::vkFloat || v.Kind() == TValue::vkInt) return v.Float();
  if (v.IsNull()) return 0;
  throw rtl::EConvertError(
      QStringLiteral("Field '%1' cannot be read as a date and time").arg(FStore->Schema->Field(aField).Name));
}

bool TMemDataTable::AsBoolean(int aField) const {
  const TValue& v = Value(aField);
  if (v.Kind() == TValue::vkInt || v.IsNull()) return v.Int() != 0;
  throw rtl::EConvertError(
      QStringLiteral("Field '%1' cannot be read as a Boolean").arg(FStore->Schema->Field(aField).Name));
}

QByteArray TMemDataTable::AsBytes(int aField) const {
  const TValue& v = Value(aField);
  if (v.Kind() == TValue::vkBytes || v.IsNull()) return v.Bytes();
  throw rtl::EConvertError(
      QStringLiteral("Field '%1' cannot be read as bytes").arg(FStore->Schema->Field(aField).Name));
}

void TMemDataTable::SetValue(int aField, const TValue& aValue) {
  CheckActive();
  if (aField < 0 || aField >= FStore->FieldCount) RaiseError(QStringLiteral("Field index %1 out of range").arg(aField));
  TCursor& c = *FCursor;
  if (c.EditState == dsBrowse) RaiseError(QStringLiteral("Dataset not in edit or insert mode"));
  TValue v;
  // The error is raised again through RaiseError to put the table's name in front.
  try {
    v = CoerceForField(FStore->Schema->Field(aField), aValue);
  } catch (const EDatabaseError& e) {
    RaiseError(e.Message());
  }
  // An equal value calls no handlers. This also ends the chain when a handler writes back the
  // value that is already there.
  if (c.Buffer[size_t(aField)] == v) return;
  c.Buffer[size_t(aField)] = v;
  // Copied, since a handler may add another and move the list. The handlers belong to the store,
  // so they also run for edits made through other tables that share it.
  const std::vector<TFieldChangeHandler> handlers = FStore->FieldHandlers[size_t(aField)];
  if (handlers.empty()) return;
  // The old value is the stored one, not the last one in the buffer: with 1 stored, setting 2 and
  // then 3 reports 1 both times.
  const TValue old = OldValue(aField);
  for (const TFieldChangeHandler& h : handlers) h(*this, aField, old, v);
}

void TMemDataTable::AddFieldChangeHandler(int aField, TFieldChangeHandler aHandler) {
  CheckBound();
  if (aField < 0 || aField >= FStore->FieldCount) RaiseError(QStringLiteral("Field index %1 out of range").arg(aField));
  FStore->FieldHandlers[size_t(aField)].push_back(std::move(aHandler));
}

int TMemDataTable::AddRowChangeListener(TRowChangeListener aListener) {
  CheckBound();
  // Handles count up from 1 and are not reused, so 0 never names a listener. Listeners belong to
  // the store and outlive the table through which they were added, unless removed.
  const int handle = ++FStore->LastRowListener;
  FStore->RowListeners.emplace_back(handle, std::make_shared<TRowChangeListener>(std::move(aListener)));
  return handle;
}

void TMemDataTable::RemoveRowChangeListener(int aHandle) {
  if (!FStore) return;
  auto& l = FStore->RowListeners;
  l.erase(std::remove_if(l.begin(), l.end(), [aHandle](const auto& x) { return x.first == aHandle; }), l.end());
}

// ---- change log ----

bool TMemDataTable::HasChanges() const { return FStore && !FStore->Log.empty(); }
int TMemDataTable::ChangeCount() const { return FStore ? int(FStore->Log.size()) : 0; }

TDelta TMemDataTable::GetDelta() const {
  CheckBound();
  const TStore& st = *FStore;
  // The log is unordered, so the changes are sorted by Seq, the order in which the rows were first
  // changed.
  std::vector<std::pair<std::uint64_t, TSlot>> order;
  order.reserve(st.Log.size());
  for (const auto& [slot, entry] : st.Log) order.emplace_back(entry.Seq, slot);
  std::sort(order.begin(), order.end());
  TDelta delta(st.Schema);
  for (const auto& [seq, slot] : order) {
    const TStore::TLogEntry& e = st.Log.at(slot);
    TDeltaChange ch;
    ch.RecID = st.RecIDBase + slot;
    ch.ChangeType = e.Type;
    if (e.Type != ctInsert) ch.OldValues = e.Original;
    // New values are the row's present cells, so several edits of a row arrive as one change. The
    // log stays as it is until MergeDelta settles it.
    if (e.Type != ctDelete) ch.NewValues.assign(st.Row(slot), st.Row(slot) + st.FieldCount);
    delta.Changes().push_back(std::move(ch));
  }
  return delta;
}

std::vector<TDeltaChange> TMemDataTable::MergeDelta(const TDelta& aDelta) {
  CheckBound();
  TStore& st = *FStore;
  if (!aDelta.SchemaPtr() || !aDelta.Schema().SameLayout(*st.Schema))
    RaiseError(QStringLiteral("The delta of '%1' does not match the table").arg(aDelta.TableName()));
  std::vector<TDeltaChange> failed;
  for (const TDeltaChange& ch : aDelta.Changes()) {
    // Skips rows of an earlier generation. With a base of 100 and 20 slots, only ids 100 to 119
    // belong to the present rows.
    if (ch.RecID < st.RecIDBase || ch.RecID - st.RecIDBase >= st.SlotCount()) continue;
    if (ch.ChangeType != ctDelete && ch.NewValues.size() != size_t(st.FieldCount)) continue;
    const TSlot slot = ch.RecID - st.RecIDBase;
    if (ch.Status == csFailed) {
      // The log entry stays, so the next GetDelta offers the change again.
      failed.push_back(ch);
      continue;
    }
    if (ch.Status != csResolved) continue;
    auto it = st.Log.find(slot);
    if (ch.ChangeType == ctDelete) {
      if (it != st.Log.end() && it->second.Type == ctDelete) st.Log.erase(it);
      continue;
    }
    // The server now holds ch.NewValues for this row.
    if (!st.Alive[slot]) {
      if (it == st.Log.end()) it = st.Log.emplace(slot, TStore::TLogEntry{ctDelete, st.NextSeq++, {}}).first;
      it->second.Type = ctDelete;
      it->second.Original = ch.NewValues;
    } else if (st.RowEquals(slot, ch.NewValues)) {
      if (it != st.Log.end()) st.Log.erase(it);
    } else {
      // The row was edited again after the delta was taken. What remains is an update from the
      // values the server now holds, even if the change sent was an insertion.
      if (it == st.Log.end()) it = st.Log.emplace(slot, TStore::TLogEntry{ctUpdate, st.NextSeq++, {}}).first;
      it->second.Type = ctUpdate;
      it->second.Original = ch.NewValues;
    }
  }
  return failed;
}

// ---- rules ----

void TMemDataTable::SetBusinessRulesID(const QString& aRulesID) {
  if (aRulesID.isEmpty()) {
    FRules.reset();
    FRulesID.clear();
    return;
  }
  // The new rules are created before the old ones are released, so if creation raises, the table
  // keeps its old rules and id.
  std::unique_ptr<TDataTableRules> rules = CreateDataTableRules(aRulesID, *this);
  FRules = std::move(rules);
  FRulesID = aRulesID;
}

}  // namespace vlx::dataset
