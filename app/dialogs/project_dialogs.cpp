/*
 * Runs the modal dialogs' commands and carries their results into the project or the editor.
 * Editing works on copies: the current values are read out, handed to IVlxProjectDialogs by
 * reference and written back only when the dialog confirms, so Cancel leaves the original as it
 * was.
 */
#include "app/dialogs/project_dialogs.h"

#include "app/dialogs/date_time_format_editor.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/list_editor.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects_meta.h"
#include "data/rules/variables.h"
#include "data/session/project_scope.h"
#include "editing/conditionals.h"
#include "editing/items/vlx_zvitems.h"
#include "services/events.h"

namespace vlx::app {

int EditConditionalItem(IVlxProjectDialogs& aDialogs, editing::TVlxZVItemConditional* anItem) {
  if (!anItem) return mrCancel;
  QString operation = anItem->Operation();
  QString condition = anItem->Condition();
  const int result = aDialogs.ShowConditionDialog(operation, condition, false);
  if (result == mrOk) {
    anItem->SetOperation(operation);
    anItem->SetCondition(condition);
  }
  return result;
}

int InsertConditionalItem(IVlxProjectDialogs& aDialogs, editing::TCustomZediVeru* anEditor) {
  QString operation, condition;
  const int result = aDialogs.ShowConditionDialog(operation, condition, true);
  if (result == mrOk) editing::InsertCondition(anEditor, operation, condition);
  return result;
}

int EditList(IVlxProjectDialogs& aDialogs, QStringList* aList) {
  // Must come before the copy below, which dereferences the pointer.
  CheckListAssigned(aList);
  QStringList items = *aList;
  const int result = aDialogs.ShowListEditorDialog(items);
  if (result == mrOk) *aList = items;
  return result;
}

bool EditProjectDateTimeFormat(const data::TVlxProjectScope& aScope, IVlxProjectDialogs& aDialogs) {
  data::TVlxProjectsMetaEx& meta = aScope.ProjectsMetaEx();
  data::TVlxProjectDateTimeFormat format = meta.GetProjectDateTimeFormat();
  QStringList formats;
  // Each key holds a pointer to a member of the format record, so a format's position in the list
  // is its key's position in the table. The loop that writes back relies on that same order.
  for (const data::TVlxProjectDateTimeFormatKey& key : data::ProjectDateTimeFormatKeys) formats << format.*key.Field;
  if (!aDialogs.ShowDateTimeFormatDialog(formats, false)) return false;
  // With a list shorter than the table, the remaining fields keep the values read above; entries
  // beyond the table are ignored.
  for (int i = 0; i < DateTimeFormatCount && i < formats.size(); ++i)
    format.*data::ProjectDateTimeFormatKeys[i].Field = formats[i];
  meta.SetProjectDateTimeFormat(format);
  // Fired after the store, so a handler that renders the variables again reads the new formats.
  // Without an events service the formats are stored all the same.
  if (const auto events = data::TryService<services::IVlxCliServiceEvents>())
    events->OnLibraryItemCacheInvalidationNeeded().Invoke(data::GetDateTimeSystemVariableIds());
  return true;
}

int DateTimeFormatLanguage(const data::TVlxDataSession& aSession) { return data::ProjectLanguageForFormats(aSession); }

}  // namespace vlx::app
