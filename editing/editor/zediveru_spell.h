// Live spelling of a document control without a window: the words of the items a view shows are
// checked a few at a time in idle slices; an item's marks hold only while its text and style are
// those checked, so an edit drops the marks of the items it touched and they are checked again.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <unordered_map>
#include <vector>

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model

namespace vlx::editing {

// A misspelled word in a text item: its first character from 1, its length (UTF-16 units).
struct TZVSpellMark {
  int Offset = 1;
  int Length = 0;
  bool operator==(const TZVSpellMark&) const = default;
};

// The words of aText as (start from 0, length): runs of letters and digits with at least one
// letter. An apostrophe (U+0027, U+0092, U+2019) between two letters belongs to the word unless
// aApostropheSeparates (the French rule).
void FindSpellWords(const QString& aText, bool aApostropheSeparates,
                    const std::function<void(int aStart, int aLength)>& aVisit);

// The apostrophe rule of every control's live spelling: apostrophes separate words (an active
// French dictionary) or not (the default). Marks found under the other rule no longer hold.
void SetSpellApostrophesSeparate(bool aValue);
bool SpellApostrophesSeparate();

// The suggestions a popup shows: all of them up to aLimit, else the first aCutTo.
QStringList CutSuggestions(const QStringList& aSuggestions, int aLimit, int aCutTo);

class TZVLiveSpelling {
 public:
  // Whether aWord, in text style aStyleNo, is misspelled.
  using TCheck = std::function<bool(const QString& aWord, int aStyleNo)>;
  // aData outlives this object.
  explicit TZVLiveSpelling(vlx::model::TCustomZVData& aData) : FData(aData) {}

  // Starts checking (Idle then works); Pause stops it and drops every mark.
  void Start() { FRunning = true; }
  void Pause();
  bool Running() const { return FRunning; }
  // The view shows the control document's items aFirstItemNo..aLastItemNo (a table's cells with it).
  void SetVisibleItems(int aFirstItemNo, int aLastItemNo);
  // Checks the visible text items not checked yet through aCheck, up to about aWordBudget words;
  // true while some are left.
  bool Idle(const TCheck& aCheck, int aWordBudget);
  // The marks of a text item, nullptr when it is not checked as it stands.
  const std::vector<TZVSpellMark>* Marks(const vlx::model::TCustomZVItemInfo& aItem) const;
  // A word the user added or ignored: its marks go everywhere.
  void Validate(const QString& aWord);

 private:
  struct TChecked {
    QString Text;
    int StyleNo = 0;
    bool ApostrophesSeparate = false;
    std::vector<TZVSpellMark> Marks;
  };
  // Every visible text item, in order.
  void VisibleTextItems(const std::function<bool(vlx::model::TCustomZVData&, int)>& aVisit);
  static bool Holds(const TChecked& aChecked, const vlx::model::TCustomZVItemInfo& aItem);

  vlx::model::TCustomZVData& FData;
  bool FRunning = false;
  int FFirstVisible = 0, FLastVisible = -1;
  // By item; an entry whose text or style no longer matches its item is stale.
  std::unordered_map<const vlx::model::TCustomZVItemInfo*, TChecked> FChecked;
};

}  // namespace vlx::editing
