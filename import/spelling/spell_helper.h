// The word iterator of spelling (TVlxZvDxSpellHelper): the words of a document's text items, table
// cells included, found by ICU's word boundaries. A word is a run the boundary rules mark as
// letters (kana and ideographs too); numbers, blanks and punctuation are not words. Items are
// walked in document order, a table's cells row by row after the items before the table.
#pragma once

#include <QString>
#include <functional>

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::import {

struct TVlxSpellWord {
  vlx::model::TCustomZVData* Data = nullptr;  // the document or table cell holding the item
  int ItemNo = 0;
  int Offset = 1;  // of the first character in the item, from 1 (UTF-16 units)
  int Length = 0;
  QString Word;
};

class TVlxZvDxSpellHelper {
 public:
  // Calls aVisit for every word; false from aVisit stops the walk (the result is then false).
  static bool IterateWords(vlx::model::TCustomZVData& aData, const std::function<bool(const TVlxSpellWord&)>& aVisit);
  // The words of a plain text: (start from 0, length) pairs in order.
  static void FindWords(const QString& aText, const std::function<bool(int aStart, int aLength)>& aVisit);
};

}  // namespace vlx::import
