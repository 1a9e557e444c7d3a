/*
 * Edits a project's custom tags as an in-memory list: Load fills it, Add and Delete change it, and
 * Apply writes it back through the scope's tags object. Load has to come first, since Apply
 * deletes each stored custom tag that the list lacks.
 */
#include "app/dialogs/build_tags_editor.h"

#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_tags.h"

namespace vlx::app {

namespace {
bool LessIgnoringCase(const QString& aLeft, const QString& aRight) {
  return QString::compare(aLeft, aRight, Qt::CaseInsensitive) < 0;
}
}  // namespace

void TVlxBuildTagsEditor::Load() {
  FTags = FScope.Tags().GetTagListCustom();
  std::stable_sort(FTags.begin(), FTags.end(), LessIgnoringCase);
}

int TVlxBuildTagsEditor::Add(const QString& aName) {
  const QString name = aName.trimmed();
  if (name.isEmpty()) return -1;
  // The search needs the list in LessIgnoringCase order, which Load sets up and each insert keeps.
  // A name equal but for case goes after its equal: "beta" into Alpha, Beta, Gamma gets row 2.
  const auto place = std::upper_bound(FTags.begin(), FTags.end(), name, LessIgnoringCase);
  const int row = int(place - FTags.begin());
  FTags.insert(row, name);
  return row;
}

bool TVlxBuildTagsEditor::Delete(int aRow) {
  if (aRow < 0 || aRow >= FTags.size()) {
    NotifyDialogUser(QStringLiteral("No tag selected. Select a tag to be deleted."), services::TMsgDlgType::mtError,
                     services::mbOK);
    return false;
  }
  FTags.removeAt(aRow);
  return true;
}

void TVlxBuildTagsEditor::Apply() {
  data::TVlxTags& tags = FScope.Tags();
  for (const QString& name : FTags) tags.CreateTag(name);
  for (const QString& stored : tags.GetTagListCustom())
    if (!FTags.contains(stored, Qt::CaseInsensitive)) tags.DeleteCustomTag(stored);
}

}  // namespace vlx::app
