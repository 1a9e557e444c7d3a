// List markers and their numbering: the marker's list data (list style, level, restart), the
// marker list of a document in document order, counting (RecalcCounters) and the marker text.
//
// The marker list refers to markers it does not own (markers loaded from a stored list are owned by
// the caller's vector). A marker whose ListNo names no list style, or whose list style has no
// levels, has no level information: it counts 0 and shows no text; nothing raises. Patterns come
// from documents and go through the substitution-only formatter, so a bad pattern is shown as it
// is. Bulk changes bracket themselves with LockRecalc/UnlockRecalc and recount once at the end.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vlx::model {

class TZVStyle;
class TZVListLevel;

struct TZVMarker {
  TZVMarker() = default;
  TZVMarker(int aListNo, int aLevel, int aStartFrom, bool aReset)
      : ListNo(aListNo), Level(aLevel), StartFrom(aStartFrom), Reset(aReset) {}

  int ListNo = -1;        // index in the style sheet's ListStyles; negative: no list
  int Level = -1;         // 0 the outermost; negative: no level
  int StartFrom = 1;      // the restart value used when Reset is true
  bool Reset = false;     // numbering restarts here
  int Counter = 1;        // computed
  QString DisplayString;  // computed
  bool NoHTMLImageSize = false;

  // The list style's level Level, clamped to its last level; nullptr when there is none.
  const TZVListLevel* GetLevelInfo(const TZVStyle& aZVStyle) const;
};

// The marker as plain text: its text converted for the marker font and one space; "* " for
// picture kinds; empty without level information. aPlain: symbol fonts to plain-text substitutes.
QString MarkerAsText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aPlain);

class TZVMarkerList {
 public:
  int Count() const { return static_cast<int>(FItems.size() - FFirst); }
  TZVMarker* operator[](int aIndex) const { return FItems[FFirst + static_cast<std::size_t>(aIndex)].Marker; }
  void Add(TZVMarker* aMarker);
  void Insert(int aIndex, TZVMarker* aMarker);
  void Delete(int aIndex);
  void Clear();
  // The first index of aMarker, -1 when absent; logarithmic unless a marker was added twice.
  int IndexOf(const TZVMarker* aMarker) const;
  bool Contains(const TZVMarker* aMarker) const { return IndexOf(aMarker) >= 0; }

  // Markers that count as coming before this list's (searched for parent markers); not owned.
  TZVMarkerList* PrevMarkerList = nullptr;

  // Recounts from aIndex: the markers of that marker's list, or every marker with aForAllLists.
  // While locked only notes that a recount is due.
  void RecalcCounters(int aIndex, const TZVStyle& aZVStyle, bool aForAllLists);
  // Recomputes every marker's text (after list styles changed).
  void RecalcDisplayStrings(const TZVStyle& aZVStyle);
  void LockRecalc();
  // The last unlock recounts everything when a recount was asked for meanwhile.
  void UnlockRecalc(const TZVStyle& aZVStyle);

  // The nearest earlier marker of the same list with a lower level, here or along PrevMarkerList.
  // aMarker defaults to the marker at aIndex.
  bool FindParentMarker(int aIndex, const TZVMarker* aMarker, int& aParentIndex, TZVMarkerList*& aParentList) const;
  void UpdateDisplayString(const TZVStyle& aZVStyle, int aIndex);

  // Stored form: [size] 0, n, then 17 bytes per marker (ListNo, Level, Reset, StartFrom, Counter).
  QByteArray SaveToBytes(int aCount, bool aIncludeSize) const;
  QString SaveText(int aCount) const;  // hexadecimal, two digits per byte, ending in CR LF
  // Free markers read from the stored form (without size); a short or damaged form gives none.
  static std::vector<std::unique_ptr<TZVMarker>> LoadBinary(const QByteArray& aBytes);
  static std::vector<std::unique_ptr<TZVMarker>> LoadText(const QString& aHexText);

 private:
  // Keys rise strictly along the list, so a marker's key finds its index by binary search.
  struct TEntry {
    TZVMarker* Marker;
    std::uint64_t Key;
  };
  // The marker's ancestors, nearest first; nullptr ends them.
  using TParentSource = std::function<const TZVMarker*()>;

  void Renumber();
  void SearchFrom(const TZVMarkerList* aList, int aStart, const TZVMarker& aMarker, int aGuard, int& aParentIndex,
                  TZVMarkerList*& aParentList) const;
  void RecountForward(int aIndex, const TZVStyle& aZVStyle, bool aForAllLists, int aListNo, bool aCounters);
  static void SetDisplayString(const TZVStyle& aZVStyle, TZVMarker& aMarker, const TParentSource& aParents);

  std::vector<TEntry> FItems;  // the list starts at FFirst: deletions at the front move nothing
  std::size_t FFirst = 0;
  std::unordered_map<const TZVMarker*, std::uint64_t> FKeys;
  bool FHasDuplicates = false;  // then IndexOf scans
  int FLockCount = 0;
  bool FNeedRecalc = false;
};

// The list markers of the pages before a printed page's document, owned here; the page's own
// marker list finds parents among them.
struct TZVMarkersBefore {
  std::vector<std::unique_ptr<TZVMarker>> Markers;
  TZVMarkerList List;
  void Assign(std::vector<std::unique_ptr<TZVMarker>> aMarkers);
  void Clear() { Assign({}); }
};

}  // namespace vlx::model
