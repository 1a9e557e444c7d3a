/*
 * Splits text into words and caches the check result of visible text items by item address. Idle
 * walks the visible items, tables' cells included, skips those whose cached text, style and
 * apostrophe rule still match, and checks the others until the word budget is spent. Marks applies
 * the same match, so a stale entry is not handed out. Idle finds work only after Start and
 * SetVisibleItems, since the initial range is empty.
 */
#include "editing/editor/zediveru_spell.h"

#include <unordered_set>

#include "document/model/zvdata.h"
#include "document/model/zvtable.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

bool gApostrophesSeparate = false;

bool IsApostrophe(char32_t c) { return c == 0x27 || c == 0x92 || c == 0x2019; }

// A surrogate without its partner is returned as it is with width 1, so the caller's scan still
// moves on.
char32_t CodePointAt(const QString& aText, qsizetype aIndex, int& aWidth) {
  const QChar c = aText.at(aIndex);
  if (c.isHighSurrogate() && aIndex + 1 < aText.size() && aText.at(aIndex + 1).isLowSurrogate()) {
    aWidth = 2;
    return QChar::surrogateToUcs4(c, aText.at(aIndex + 1));
  }
  aWidth = 1;
  return c.unicode();
}

}  // namespace

// One pass, with start holding the open word's position or -1 between words. With apostrophes
// joining, "it's 42 x2" gives (0, 4) and (8, 2); "42" has no letter and is dropped. With
// apostrophes separating, it gives (0, 2), (3, 1) and (8, 2).
void FindSpellWords(const QString& aText, bool aApostropheSeparates,
                    const std::function<void(int aStart, int aLength)>& aVisit) {
  qsizetype start = -1;
  bool letters = false;
  char32_t previous = 0;
  auto finish = [&](qsizetype aEnd) {
    if (start >= 0 && letters) aVisit(static_cast<int>(start), static_cast<int>(aEnd - start));
    start = -1;
    letters = false;
  };
  for (qsizetype i = 0; i < aText.size();) {
    int width = 1;
    const char32_t c = CodePointAt(aText, i, width);
    // A combining mark continues an open word but cannot start one.
    bool inWord = QChar::isLetterOrNumber(c) || (start >= 0 && QChar::isMark(c));
    // Needs a letter on both sides: "dogs' " ends at the s, and a doubled apostrophe splits the
    // word.
    if (!inWord && !aApostropheSeparates && IsApostrophe(c) && start >= 0 && QChar::isLetter(previous) &&
        i + width < aText.size()) {
      int next = 1;
      inWord = QChar::isLetter(CodePointAt(aText, i + width, next));
    }
    if (inWord) {
      if (start < 0) start = i;
      letters = letters || QChar::isLetter(c);
    } else {
      finish(i);
    }
    previous = c;
    i += width;
  }
  // Reports a word that runs up to the end of the text.
  finish(aText.size());
}

void SetSpellApostrophesSeparate(bool aValue) { gApostrophesSeparate = aValue; }
bool SpellApostrophesSeparate() { return gApostrophesSeparate; }

// With a limit of 10 and a cut to 8, ten suggestions are returned whole and twelve come back as
// the first eight.
QStringList CutSuggestions(const QStringList& aSuggestions, int aLimit, int aCutTo) {
  return aSuggestions.size() > aLimit ? aSuggestions.mid(0, aCutTo) : aSuggestions;
}

void TZVLiveSpelling::Pause() {
  FRunning = false;
  FChecked.clear();
}

void TZVLiveSpelling::SetVisibleItems(int aFirstItemNo, int aLastItemNo) {
  FFirstVisible = aFirstItemNo;
  FLastVisible = aLastItemNo;
}

// The address alone does not identify an item, since a new item can reuse a deleted one's memory;
// the stored content has to match too.
bool TZVLiveSpelling::Holds(const TChecked& aChecked, const TCustomZVItemInfo& aItem) {
  return aChecked.StyleNo == aItem.StyleNo && aChecked.ApostrophesSeparate == gApostrophesSeparate &&
         aChecked.Text == aItem.ItemText;
}

// Recurses through nested tables. A false from aVisit ends the walk at every level, not just in
// the current cell.
void TZVLiveSpelling::VisibleTextItems(const std::function<bool(TCustomZVData&, int)>& aVisit) {
  std::function<bool(TCustomZVData&, int, int)> walk = [&](TCustomZVData& aData, int aFirst, int aLast) {
    // Both ends are bounded, so a range set before items were deleted does not read past the
    // document.
    for (int i = std::max(aFirst, 0); i <= aLast && i < aData.ItemCount(); ++i) {
      TCustomZVItemInfo* item = aData.GetItem(i);
      if (item->IsTextItem()) {
        if (!aVisit(aData, i)) return false;
      } else if (auto* table = dynamic_cast<TZVTableItemInfo*>(item)) {
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (TZVTableCellData* cell = table->Cells(r, c))
              if (!walk(*cell, 0, cell->ItemCount() - 1)) return false;
      }
    }
    return true;
  };
  walk(FData, FFirstVisible, FLastVisible);
}

bool TZVLiveSpelling::Idle(const TCheck& aCheck, int aWordBudget) {
  if (!FRunning || !aCheck) return false;
  int words = 0;
  // Stays false only when the walk got to the end. Only then does seen hold every visible item, so
  // the purge below must not run after an early stop.
  bool left = false;
  std::unordered_set<const TCustomZVItemInfo*> seen;
  VisibleTextItems([&](TCustomZVData& aData, int aItemNo) {
    TCustomZVItemInfo& item = *aData.GetItem(aItemNo);
    // Recorded before the cache test, so that items skipped as already checked survive the purge.
    seen.insert(&item);
    if (auto it = FChecked.find(&item); it != FChecked.end() && Holds(it->second, item)) return true;
    // Tested between items, so an item is checked whole. With a budget of 10 and items of 8 words,
    // two items (16 words) are checked and the third waits.
    if (words >= aWordBudget) {
      left = true;
      return false;
    }
    TChecked checked{item.ItemText, item.StyleNo, gApostrophesSeparate, {}};
    // The check gets the resolved style, while the entry keeps the item's raw number, which is
    // what Holds compares.
    const int styleNo = aData.GetActualStyle(&item);
    FindSpellWords(checked.Text, gApostrophesSeparate, [&](int aStart, int aLength) {
      ++words;
      if (aCheck(checked.Text.mid(aStart, aLength), styleNo)) checked.Marks.push_back({aStart + 1, aLength});
    });
    FChecked[&item] = std::move(checked);
    return true;
  });
  // A whole pass: what is not on view any more goes (deleted items among it).
  if (!left) std::erase_if(FChecked, [&](const auto& aEntry) { return !seen.contains(aEntry.first); });
  return left;
}

// The pointer leads into the cache, so do not keep it across Idle, Validate or Pause.
const std::vector<TZVSpellMark>* TZVLiveSpelling::Marks(const TCustomZVItemInfo& aItem) const {
  const auto it = FChecked.find(&aItem);
  return it != FChecked.end() && Holds(it->second, aItem) ? &it->second.Marks : nullptr;
}

// Compares exactly, case included. Offsets count from 1, hence the minus one; the entries stay
// valid and nothing is checked again.
void TZVLiveSpelling::Validate(const QString& aWord) {
  for (auto& entry : FChecked) {
    TChecked& checked = entry.second;
    std::erase_if(checked.Marks,
                  [&](const TZVSpellMark& m) { return checked.Text.mid(m.Offset - 1, m.Length) == aWord; });
  }
}

}  // namespace vlx::editing
