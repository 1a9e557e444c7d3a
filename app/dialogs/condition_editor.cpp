/*
 * Turns a marker's operation and comma-joined tag names into checkable rows, a page and a negation
 * flag, and turns these back into text. LoadEdit or LoadInsert sets the whole state, the setters
 * change it, and Operation and Condition build their texts from it on each call.
 */
#include "app/dialogs/condition_editor.h"

#include "app/dialogs/dialog_messages.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_tags.h"

namespace vlx::app {

void TVlxConditionEditor::FillTags(const QString& aCondition) {
  QStringList named;
  for (const QString& name : aCondition.split(u',', Qt::SkipEmptyParts)) named << name.trimmed();
  FTags.clear();
  data::TVlxTags& tags = FScope.Tags();
  // Rows come from the project's tags alone, so a name in the condition that matches no tag is
  // dropped: with the one tag Web, "web, old" checks Web and reads back as "WEB".
  for (const QString& tag : tags.GetTagListSystem()) FTags.push_back({tag, true, named.contains(tag, Qt::CaseInsensitive)});
  for (const QString& tag : tags.GetTagListCustom())
    FTags.push_back({tag, false, named.contains(tag, Qt::CaseInsensitive)});
}

void TVlxConditionEditor::LoadEdit(const QString& anOperation, const QString& aCondition) {
  FillTags(aCondition);
  const QString operation = anOperation.trimmed().toUpper();
  FIsNot = false;
  if (operation == QLatin1String("ELSE")) {
    FPage = TPage::Else;
  } else if (operation == QLatin1String("END")) {
    FPage = TPage::End;
  } else {
    FPage = TPage::If;
    // The match needs exactly one space between the words; any other text that is not ELSE or END
    // loads as a plain IF.
    FIsNot = operation == QLatin1String("IF NOT");
  }
}

void TVlxConditionEditor::LoadInsert() {
  FillTags(QString());
  FPage = TPage::If;
  FIsNot = false;
}

void TVlxConditionEditor::SetChecked(int aRow, bool isChecked) {
  if (aRow >= 0 && aRow < int(FTags.size())) FTags[aRow].Checked = isChecked;
}

QString TVlxConditionEditor::Operation() const {
  switch (FPage) {
    case TPage::Else:
      return QStringLiteral("ELSE");
    case TPage::End:
      return QStringLiteral("END");
    case TPage::If:
      break;
  }
  return FIsNot ? QStringLiteral("IF NOT") : QStringLiteral("IF");
}

QString TVlxConditionEditor::CheckedCondition() const {
  QStringList names;
  for (const TVlxConditionTag& tag : FTags)
    if (tag.Checked) names << tag.Name.toUpper();
  return names.join(u',');
}

// The checks outlive a change of page, so going back to the If page brings the same condition
// back.
QString TVlxConditionEditor::Condition() const { return FPage == TPage::If ? CheckedCondition() : QString(); }

bool TVlxConditionEditor::CanAccept() const {
  if (FPage != TPage::If || !CheckedCondition().isEmpty()) return true;
  NotifyDialogUser(QStringLiteral("At least one build tag must be checked."), services::TMsgDlgType::mtError,
                   services::mbOK);
  return false;
}

}  // namespace vlx::app
