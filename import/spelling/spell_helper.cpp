/*
 * Walks a document's items, descends into table cells by recursion and cuts each text into words
 * with ICU. A false from the visitor travels back through all levels and ends the walk.
 */
#include "import/spelling/spell_helper.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include "document/model/zvdata.h"
#include "document/model/zvitem.h"
#include "document/model/zvtable.h"

namespace vlx::import {

namespace {

constexpr std::int32_t TableItemStyleNo = -60;

// ICU gives each kind of segment a half-open range of status values. Numbers and blanks or
// punctuation have ranges of their own and fall outside these three.
bool IsWordStatus(std::int32_t aStatus) {
  return (aStatus >= UBRK_WORD_LETTER && aStatus < UBRK_WORD_LETTER_LIMIT) ||
         (aStatus >= UBRK_WORD_KANA && aStatus < UBRK_WORD_KANA_LIMIT) ||
         (aStatus >= UBRK_WORD_IDEO && aStatus < UBRK_WORD_IDEO_LIMIT);
}

}  // namespace

void TVlxZvDxSpellHelper::FindWords(const QString& aText, const std::function<bool(int, int)>& aVisit) {
  if (aText.isEmpty()) return;
  // Making a word iterator loads its rules; a clone of one made once shares them.
  static const std::unique_ptr<icu::BreakIterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_FAILURE(status) ? nullptr : std::move(made);
  }();
  // Without word rules no word is visited and the text passes as having none.
  if (!prototype) return;
  // Each call gets its own iterator, so a visitor may call FindWords again without moving this
  // one.
  std::unique_ptr<icu::BreakIterator> words(prototype->clone());
  if (!words) return;
  // Refers to aText's buffer without copying it, so aText must stay unchanged during the walk.
  // Positions are UTF-16 units, the same as QString's.
  const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(aText.utf16()), int32_t(aText.size()));
  words->setText(text);
  std::int32_t start = words->first();
  // The status belongs to the segment that ends at the boundary just reached. "Hi 42 you" has five
  // segments, of which (0, 2) and (6, 3) are visited.
  for (std::int32_t end = words->next(); end != icu::BreakIterator::DONE; start = end, end = words->next())
    if (IsWordStatus(words->getRuleStatus()) && !aVisit(start, end - start)) return;
}

bool TVlxZvDxSpellHelper::IterateWords(model::TCustomZVData& aData,
                                       const std::function<bool(const TVlxSpellWord&)>& aVisit) {
  for (int i = 0; i < aData.ItemCount(); ++i) {
    model::TCustomZVItemInfo* item = aData.GetItem(i);
    if (item->IsTextItem()) {
      // A copy, so a visitor that changes the item does not disturb the search. Offsets keep
      // referring to the text as it was.
      const QString text = item->ItemText;
      bool go = true;
      FindWords(text, [&](int aStart, int aLength) {
        go = aVisit(TVlxSpellWord{&aData, i, aStart + 1, aLength, text.mid(aStart, aLength)});
        return go;
      });
      if (!go) return false;
      continue;
    }
    if (item->StyleNo != TableItemStyleNo) continue;
    auto* table = dynamic_cast<model::TZVTableItemInfo*>(item);
    if (!table) continue;
    for (int row = 0; row < table->RowCount(); ++row)
      for (int col = 0; col < table->Rows().Get(row)->Count(); ++col)
        if (model::TZVTableCellData* cell = table->Cells(row, col))
          if (!IterateWords(*cell, aVisit)) return false;
  }
  return true;
}

}  // namespace vlx::import
