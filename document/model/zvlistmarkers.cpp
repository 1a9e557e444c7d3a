/*
 * Numbers list markers in document order and builds the text they show. The list keeps borrowed
 * marker pointers beside rising keys, so a position is found by binary search. A recount derives
 * counters from earlier markers with the same ListNo, then walks outward through a marker's
 * parents, possibly into a chain of previous lists, to fill its pattern. Counters before the start
 * index are taken as they stand, so a recount must begin at the first marker affected. A lock
 * postpones counting until the last unlock. Markers also convert to and from fixed-size binary
 * records or their hexadecimal text.
 */
#include "document/model/zvlistmarkers.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

#include "document/model/zvliststyles.h"
#include "document/model/zvpattern.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"
#include "platform/rtl/assertion.h"

namespace vlx::model {

namespace {

// Bounds the argument list of a pattern, however large a marker's Level is.
constexpr int kLevelArgs = 256;
// Four 32-bit numbers and one byte for Reset: 4 + 4 + 1 + 4 + 4. Saving and loading must both keep
// to it.
constexpr int kRecordSize = 17;

const TZVListInfo* ListOf(const TZVStyle& aZVStyle, int aListNo) {
  const TZVListInfos& lists = aZVStyle.ListStyles();
  if (aListNo < 0 || aListNo >= lists.Count()) return nullptr;
  return &lists.ListAt(aListNo);
}

// The argument place of a level: levels beyond the last place share it.
int ArgSlot(int aLevel) { return std::clamp(aLevel, 0, kLevelArgs - 1); }

// The counter after aCounter: counters wrap around as the stored 32-bit numbers do, so a list that
// starts at the largest number goes on at the smallest one instead of overflowing.
int NextCounter(int aCounter) { return static_cast<int>(static_cast<std::uint32_t>(aCounter) + 1u); }

// Relies on the order of TZVListType: whatever lies from zvlstLowerAlpha to zvlstUpperRoman counts
// as a letter or roman kind.
bool IsAlphaOrRoman(TZVListType aType) {
  const int t = static_cast<int>(aType);
  return t >= static_cast<int>(TZVListType::zvlstLowerAlpha) && t <= static_cast<int>(TZVListType::zvlstUpperRoman);
}

}  // namespace

const TZVListLevel* TZVMarker::GetLevelInfo(const TZVStyle& aZVStyle) const {
  const TZVListInfo* list = ListOf(aZVStyle, ListNo);
  if (!list || Level < 0 || list->LevelCount() == 0) return nullptr;
  // Level 12 in a list style with 9 levels uses the last one, index 8.
  return &list->Level(std::min(Level, list->LevelCount() - 1));
}

// Numbered kinds take DisplayString as it is, so the marker must have been recounted before.
QString MarkerAsText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aPlain) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v) return {};
  switch (v->ListType) {
    case TZVListType::zvlstPicture:
    case TZVListType::zvlstImageList:
    case TZVListType::zvlstImageListCounter: return QStringLiteral("* ");
    // This kind takes its text straight from the style and does not depend on DisplayString.
    case TZVListType::zvlstUnicodeBullet: return ConvertSymbolFontText(v->FormatStringW, aPlain, v->FontName()) + u' ';
    default: return ConvertSymbolFontText(aMarker.DisplayString, aPlain, v->FontName()) + u' ';
  }
}

namespace {

// The room left between neighbours: inserting again and again at one spot halves it, so 32 inserts
// fit before the keys must be spread anew.
constexpr std::uint64_t kKeyStep = std::uint64_t(1) << 32;

// Per list during a forward recount: the markers that may still be parents (levels rising from
// the bottom, each the nearest earlier marker of a lower level than the one above it), the last
// marker of each level and the deepest level seen.
struct TListState {
  std::vector<TZVMarker*> Stack;
  // Outlives removal from Stack, so a level can go on counting after a marker of a lower level
  // came between.
  std::unordered_map<int, const TZVMarker*> Last;
  // The smallest int means that nothing was fed yet, so no level compares as shallower than it.
  int MaxLevel = std::numeric_limits<int>::min();

  // Must be called in document order. Levels 0, 1, 2 followed by another 1 leave the stack at 0
  // and the new 1, as the old 1 and the 2 can no longer be parents.
  void Feed(TZVMarker* aMarker) {
    while (!Stack.empty() && Stack.back()->Level >= aMarker->Level) Stack.pop_back();
    Stack.push_back(aMarker);
    Last[aMarker->Level] = aMarker;
    MaxLevel = std::max(MaxLevel, aMarker->Level);
  }
};

}  // namespace

void TZVMarkerList::Add(TZVMarker* aMarker) {
  // Spreads the keys again before the next one would wrap around and break their rising order.
  if (Count() > 0 && FItems.back().Key > std::numeric_limits<std::uint64_t>::max() - kKeyStep) Renumber();
  const std::uint64_t key = Count() == 0 ? kKeyStep : FItems.back().Key + kKeyStep;
  FItems.push_back({aMarker, key});
  if (!FKeys.emplace(aMarker, key).second) FHasDuplicates = true;
}

// An index out of range is clamped, so a negative one inserts at the front and one past the end
// appends.
void TZVMarkerList::Insert(int aIndex, TZVMarker* aMarker) {
  const int index = std::clamp(aIndex, 0, Count());
  if (index == Count()) return Add(aMarker);
  const std::size_t at = FFirst + static_cast<std::size_t>(index);
  // A lambda because Renumber changes the keys and the gap must then be measured afresh. The first
  // marker measures from 0, a key no marker gets.
  const auto gap = [this, at] { return FItems[at].Key - (at > FFirst ? FItems[at - 1].Key : 0); };
  if (gap() < 2) Renumber();
  // The middle of the gap: between keys 100 and 110 the gap is 10 and the new key is 105. A gap of
  // at least 2 keeps it strictly between both.
  const std::uint64_t key = FItems[at].Key - gap() / 2;
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), TEntry{aMarker, key});
  if (!FKeys.emplace(aMarker, key).second) FHasDuplicates = true;
}

void TZVMarkerList::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  const auto it = FItems.begin() + static_cast<std::ptrdiff_t>(FFirst + static_cast<std::size_t>(aIndex));
  // Once a marker was added twice, lookups scan and the map is not consulted until Clear, so the
  // entry may stay.
  if (!FHasDuplicates) FKeys.erase(it->Marker);
  if (aIndex < Count() / 2) {
    // The shorter side moves: the front, into the free place before it.
    std::move_backward(FItems.begin() + static_cast<std::ptrdiff_t>(FFirst), it, it + 1);
    // The slot given up here still holds an old entry; whoever walks FItems must start at FFirst.
    ++FFirst;
  } else {
    // Removing an entry leaves the other keys rising, so they need no change.
    FItems.erase(it);
  }
  if (FFirst == FItems.size()) {
    FItems.clear();
    FFirst = 0;
  } else if (FFirst > 64 && FFirst > FItems.size() / 2) {
    // Waiting until the free places outnumber the rest keeps the cost of this move small per
    // deletion.
    FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(FFirst));
    FFirst = 0;
  }
}

void TZVMarkerList::Clear() {
  FItems.clear();
  FFirst = 0;
  FKeys.clear();
  FHasDuplicates = false;
}

// Gives the markers the keys 1, 2, 3 and so on times kKeyStep, in list order, and brings the map
// in line while it is in use.
void TZVMarkerList::Renumber() {
  std::uint64_t key = 0;
  for (auto it = FItems.begin() + static_cast<std::ptrdiff_t>(FFirst); it != FItems.end(); ++it) {
    it->Key = key += kKeyStep;
    if (!FHasDuplicates) FKeys[it->Marker] = it->Key;
  }
}

int TZVMarkerList::IndexOf(const TZVMarker* aMarker) const {
  const auto first = FItems.begin() + static_cast<std::ptrdiff_t>(FFirst);
  if (FHasDuplicates) {
    const auto it = std::find_if(first, FItems.end(), [aMarker](const TEntry& e) { return e.Marker == aMarker; });
    return it == FItems.end() ? -1 : static_cast<int>(it - first);
  }
  const auto found = FKeys.find(aMarker);
  if (found == FKeys.end()) return -1;
  // Keys rise along the list, so the first entry not below the stored key is the marker itself.
  const auto it = std::lower_bound(first, FItems.end(), found->second,
                                   [](const TEntry& e, std::uint64_t aKey) { return e.Key < aKey; });
  VLX_ASSERT(it != FItems.end() && it->Marker == aMarker);
  return static_cast<int>(it - first);
}

// Picks between two ways that follow the same counting rules. With 100 markers, index 50 is
// counted forward and index 51 by searching back from each marker.
void TZVMarkerList::RecalcCounters(int aIndex, const TZVStyle& aZVStyle, bool aForAllLists) {
  if (aIndex < 0 || aIndex >= Count()) return;
  if (FLockCount > 0) {
    // The index and the list need not be remembered, as the last unlock recounts from the start
    // for all lists.
    FNeedRecalc = true;
    return;
  }
  int listNo = (*this)[aIndex]->ListNo;
  if (listNo < 0 && !aForAllLists) return;
  // A long stretch is counted in one pass over the whole list; a short tail searches backwards.
  if (aIndex <= Count() - aIndex) return RecountForward(aIndex, aZVStyle, aForAllLists, listNo, true);
  for (int i = aIndex; i < Count(); ++i) {
    TZVMarker& m = *(*this)[i];
    // Each marker is then compared with earlier ones of its own list, so one run serves several
    // lists.
    if (aForAllLists) listNo = m.ListNo;
    else if (m.ListNo != listNo) continue;
    if (m.Reset) {
      m.Counter = m.StartFrom;
    } else if (const TZVListLevel* v = m.GetLevelInfo(aZVStyle); !v) {
      m.Counter = 0;
    } else {
      // Stands when no earlier marker of this list decides otherwise.
      m.Counter = v->StartFrom;
      for (int j = i - 1; j >= 0; --j) {
        const TZVMarker& p = *(*this)[j];
        if (p.ListNo != listNo) continue;
        if (p.Level == m.Level) {
          m.Counter = NextCounter(p.Counter);
          break;
        }
        // Reaching a lower level first means a new parent began. Levels 0, 1, 0, 1 starting from 1
        // count 1, 1, 2, 1 with this option and 1, 1, 2, 2 without it.
        if ((v->Options & zvloLevelReset) && p.Level < m.Level) {
          m.Counter = v->StartFrom;
          break;
        }
        // A deeper marker before the first one of this level takes up the start value: levels 1, 0
        // starting from 1 give the second marker 2. The search goes on, as a marker of the same
        // level still overrides this.
        if (p.Level > m.Level) m.Counter = NextCounter(v->StartFrom);
      }
    }
    UpdateDisplayString(aZVStyle, i);
  }
}

// Walks the list once with a state per ListNo instead of searching back. Markers before aIndex
// feed the state but keep their counter and text; with aCounters false the later ones get new text
// only.
void TZVMarkerList::RecountForward(int aIndex, const TZVStyle& aZVStyle, bool aForAllLists, int aListNo,
                                   bool aCounters) {
  std::unordered_map<int, TListState> states;
  for (int i = 0; i < Count(); ++i) {
    TZVMarker& m = *(*this)[i];
    if (!aForAllLists && m.ListNo != aListNo) continue;
    TListState& st = states[m.ListNo];
    if (i < aIndex) {
      st.Feed(&m);
      continue;
    }
    if (!aCounters) {
    } else if (m.Reset) {
      m.Counter = m.StartFrom;
    } else if (const TZVListLevel* v = m.GetLevelInfo(aZVStyle); !v) {
      m.Counter = 0;
    } else {
      while (!st.Stack.empty() && st.Stack.back()->Level > m.Level) st.Stack.pop_back();
      // With deeper levels popped, the top is the nearest earlier marker of this level or a lower
      // one, which is where the backward search would stop.
      const TZVMarker* lower = st.Stack.empty() ? nullptr : st.Stack.back();
      if ((v->Options & zvloLevelReset) && lower && lower->Level < m.Level) m.Counter = v->StartFrom;
      else if (const auto last = st.Last.find(m.Level); last != st.Last.end()) m.Counter = NextCounter(last->second->Counter);
      else m.Counter = st.MaxLevel > m.Level ? NextCounter(v->StartFrom) : v->StartFrom;
    }
    // Must follow the counting, or m would find itself in Last as its own predecessor.
    st.Feed(&m);
    // The parents are the stack below m, then the previous lists.
    int below = static_cast<int>(st.Stack.size()) - 2;
    // The walk outward keeps its place in these variables between calls; c is the marker whose
    // parent is asked for next.
    const TZVMarker* c = &m;
    const TZVMarkerList* cList = nullptr;
    int cIndex = -1;
    // Gives parents from the stack first, at no search cost, then from PrevMarkerList, and goes on
    // from the list and index where the last one was found.
    SetDisplayString(aZVStyle, m, [&]() -> const TZVMarker* {
      int parentIndex = -1;
      TZVMarkerList* parentList = nullptr;
      if (below >= 0) return c = st.Stack[static_cast<std::size_t>(below--)];
      if (cList) cList->FindParentMarker(cIndex, c, parentIndex, parentList);
      else if (below == -1 && PrevMarkerList) SearchFrom(PrevMarkerList, PrevMarkerList->Count() - 1, *c, 1, parentIndex, parentList);
      // Marks the step into the previous lists as taken, so it is not started a second time.
      below = -2;
      if (!parentList) return nullptr;
      cList = parentList;
      cIndex = parentIndex;
      return c = (*parentList)[parentIndex];
    });
  }
}

// Counters stay as they are, and the call works at once even while recounting is locked.
void TZVMarkerList::RecalcDisplayStrings(const TZVStyle& aZVStyle) {
  RecountForward(0, aZVStyle, true, -1, false);
}

// Calls nest, and the outermost one drops any request left from before.
void TZVMarkerList::LockRecalc() {
  if (FLockCount == 0) FNeedRecalc = false;
  ++FLockCount;
}

// An unlock without a matching lock is ignored. The count is already 0 when RecalcCounters runs,
// so it does not postpone itself again.
void TZVMarkerList::UnlockRecalc(const TZVStyle& aZVStyle) {
  if (FLockCount == 0) return;
  if (--FLockCount == 0 && FNeedRecalc) {
    FNeedRecalc = false;
    RecalcCounters(0, aZVStyle, true);
  }
}

bool TZVMarkerList::FindParentMarker(int aIndex, const TZVMarker* aMarker, int& aParentIndex,
                                     TZVMarkerList*& aParentList) const {
  if (!aMarker) aMarker = aIndex >= 0 && aIndex < Count() ? (*this)[aIndex] : nullptr;
  aParentIndex = -1;
  aParentList = nullptr;
  if (!aMarker) return false;
  // Starting below Count lets a caller pass a marker that is not in the list yet, with the index
  // it would have.
  SearchFrom(this, std::min(aIndex, Count()) - 1, *aMarker, 0, aParentIndex, aParentList);
  return aParentList != nullptr;
}

// Leaves the outputs untouched when nothing is found, so callers preset them to -1 and nullptr.
void TZVMarkerList::SearchFrom(const TZVMarkerList* aList, int aStart, const TZVMarker& aMarker, int aGuard,
                               int& aParentIndex, TZVMarkerList*& aParentList) const {
  // A chain that comes back to itself ends the search.
  while (aList && aGuard++ < 1024) {
    for (int j = aStart; j >= 0; --j) {
      const TZVMarker& p = *(*aList)[j];
      if (p.ListNo == aMarker.ListNo && p.Level < aMarker.Level) {
        aParentIndex = j;
        aParentList = const_cast<TZVMarkerList*>(aList);
        return;
      }
    }
    aList = aList->PrevMarkerList;
    if (aList) aStart = aList->Count() - 1;
  }
}

void TZVMarkerList::UpdateDisplayString(const TZVStyle& aZVStyle, int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  const TZVMarker* c = (*this)[aIndex];
  const TZVMarkerList* cList = this;
  int cIndex = aIndex;
  // Each call searches back from the parent found last, so the levels fall strictly and the walk
  // ends.
  SetDisplayString(aZVStyle, *(*this)[aIndex], [&]() -> const TZVMarker* {
    int parentIndex = -1;
    TZVMarkerList* parentList = nullptr;
    cList->FindParentMarker(cIndex, c, parentIndex, parentList);
    if (!parentList) return nullptr;
    cList = parentList;
    cIndex = parentIndex;
    return c = (*parentList)[parentIndex];
  });
}

// Shared by both ways of counting, which differ in how aParents finds the ancestors. The counters
// of m and its ancestors must be final before this runs.
void TZVMarkerList::SetDisplayString(const TZVStyle& aZVStyle, TZVMarker& m, const TParentSource& aParents) {
  const TZVListLevel* v = m.GetLevelInfo(aZVStyle);
  if (!v) {
    m.DisplayString.clear();
    return;
  }
  if (v->ListType == TZVListType::zvlstBullet) {
    m.DisplayString = SubstitutePattern(v->FormatString, QStringList());
    return;
  }
  if (!v->HasNumbering() || v->ListType == TZVListType::zvlstImageListCounter) {
    m.DisplayString.clear();
    return;
  }
  // Cannot be null here: level information was found, so the list style exists.
  const TZVListInfo& style = *ListOf(aZVStyle, m.ListNo);
  const bool legal = (v->Options & zvloLegalStyleNumbering) != 0;
  const int mSlot = ArgSlot(m.Level);
  QStringList args;
  // One place per level from 0 to that of m; ancestors have lower levels and fit in.
  args.resize(mSlot + 1);
  const TZVMarker* c = &m;
  while (true) {
    const int slot = ArgSlot(c->Level);
    if (const TZVListLevel* cv = c->GetLevelInfo(aZVStyle)) {
      TZVListType type = cv->ListType;
      // Legal numbering shows the ancestors in digits while m keeps its own kind: a parent counted
      // as II appears as 2.
      if (c->Level < m.Level && legal && IsAlphaOrRoman(type)) type = TZVListType::zvlstDecimal;
      args[slot] = ZVListNumberText(c->Counter, type);
    }
    if (c->Level <= 0) break;
    const TZVMarker* parent = aParents();
    // Without a parent -1 lets the loop below fill the places down to level 0. For m at level 2
    // with counter 3, a parent at level 0 with counter 2 and a start value of 1 between them,
    // decimal arguments are 2, 1, 3.
    const int pl = parent ? parent->Level : -1;
    // Levels between the parent and c that have no marker of their own show their StartFrom.
    for (int lev = std::min(c->Level - 1, kLevelArgs - 1); lev > pl && lev >= 0; --lev) {
      const TZVListLevel& lv = style.Level(std::min(lev, style.LevelCount() - 1));
      args[ArgSlot(lev)] = ZVListNumberText(lv.StartFrom, lv.ListType);
    }
    if (!parent) break;
    c = parent;
  }
  m.DisplayString = SubstitutePattern(v->FormatString, args);
}

QByteArray TZVMarkerList::SaveToBytes(int aCount, bool aIncludeSize) const {
  const int n = std::clamp(aCount, 0, Count());
  QByteArray result;
  const auto put32 = [&result](qint32 aValue) {
    char b[4];
    qToLittleEndian(aValue, b);
    result.append(b, 4);
  };
  // Counts the bytes that follow, not itself: two markers give 17 * 2 + 8 = 42.
  if (aIncludeSize) put32(kRecordSize * n + 8);
  put32(0);
  put32(n);
  for (int i = 0; i < n; ++i) {
    const TZVMarker& m = *(*this)[i];
    put32(m.ListNo);
    put32(m.Level);
    result.append(static_cast<char>(m.Reset ? 1 : 0));
    put32(m.StartFrom);
    put32(m.Counter);
  }
  return result;
}

// Leaves out the size, as LoadText expects the form to begin with the zero and the count.
QString TZVMarkerList::SaveText(int aCount) const {
  return QString::fromLatin1(SaveToBytes(aCount, false).toHex().toUpper()) + QStringLiteral("\r\n");
}

std::vector<std::unique_ptr<TZVMarker>> TZVMarkerList::LoadBinary(const QByteArray& aBytes) {
  std::vector<std::unique_ptr<TZVMarker>> result;
  if (aBytes.size() < 8) return result;
  const auto get32 = [&aBytes](qsizetype aPos) { return qFromLittleEndian<qint32>(aBytes.constData() + aPos); };
  // Comparing by division avoids multiplying an unchecked count: 59 bytes have room for (59 - 8) /
  // 17 = 3 markers.
  const qint32 n = get32(4);
  // The count is trusted only as far as the bytes reach.
  if (n <= 0 || n > (aBytes.size() - 8) / kRecordSize) return result;
  result.reserve(static_cast<std::size_t>(n));
  for (qint32 i = 0; i < n; ++i) {
    const qsizetype p = 8 + qsizetype(i) * kRecordSize;
    // Offsets within a record are ListNo 0, Level 4, Reset 8, StartFrom 9 and Counter 13. The text
    // is not stored, so DisplayString stays empty until it is recomputed.
    auto m = std::make_unique<TZVMarker>(get32(p), get32(p + 4), get32(p + 9), aBytes[p + 8] != 0);
    m->Counter = get32(p + 13);
    result.push_back(std::move(m));
  }
  return result;
}

std::vector<std::unique_ptr<TZVMarker>> TZVMarkerList::LoadText(const QString& aHexText) {
  return LoadBinary(QByteArray::fromHex(aHexText.trimmed().toLatin1()));
}

void TZVMarkersBefore::Assign(std::vector<std::unique_ptr<TZVMarker>> aMarkers) {
  // The list must let go first, because replacing Markers frees the objects it points to.
  List.Clear();
  Markers = std::move(aMarkers);
  for (const auto& m : Markers) List.Add(m.get());
}

}  // namespace vlx::model
