// The condition dialog's work without a window: the operation ("IF", "IF NOT", "ELSE", "END") and
// the condition, a text of tag names in upper case joined by "," in the tag list's order (system
// tags first, then the custom tags).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

struct TVlxConditionTag {
  QString Name;
  bool IsSystem = false;
  bool Checked = false;
};

class TVlxConditionEditor {
 public:
  enum class TPage { If, Else, End };

  explicit TVlxConditionEditor(const data::TVlxProjectScope& aScope) : FScope(aScope) {}

  // Editing a marker: the tags checked by aCondition, the page and radio button of anOperation
  // ("ELSE", "END", otherwise "If" with "IF NOT" or "IF"), letter case ignored.
  void LoadEdit(const QString& anOperation, const QString& aCondition);
  // Inserting: nothing checked, "If" with "IF".
  void LoadInsert();
  // The list again for aCondition (a tag named in it checked, ignoring case), system tags first.
  void FillTags(const QString& aCondition);

  const std::vector<TVlxConditionTag>& Tags() const { return FTags; }
  void SetChecked(int aRow, bool isChecked);
  TPage Page() const { return FPage; }
  void SetPage(TPage aPage) { FPage = aPage; }
  bool IsNot() const { return FIsNot; }
  void SetIsNot(bool isNot) { FIsNot = isNot; }

  // "IF" / "IF NOT" / "ELSE" / "END".
  QString Operation() const;
  // The checked tags in upper case joined by ",", on the "If" page; empty otherwise.
  QString Condition() const;
  // OK on the "If" page with no tag checked shows "At least one build tag must be checked." and
  // answers false (the dialog stays open).
  bool CanAccept() const;
  // "Manage tags": the checks as a condition before the build tags dialog, then the list again
  // with it when that dialog was confirmed.
  QString CheckedCondition() const;

 private:
  const data::TVlxProjectScope& FScope;
  std::vector<TVlxConditionTag> FTags;
  TPage FPage = TPage::If;
  bool FIsNot = false;
};

}  // namespace vlx::app
