/*
 * Opens the project's dialogs, each as a local object that lives for one modal run, and hands its
 * result to the caller. The session supplies the project scope that several of them work on. Where
 * build tags or conditions are edited, the main window's current frame is first saved to the
 * database. The content editor has two entry points, for a file and for a stream, which share one
 * helper that sets up the popup.
 */
#include "ui/dialogs/project_dialogs.h"

#include "app/app_session.h"
#include "app/dialogs/dialog_messages.h"
#include "app/project_controller.h"
#include "ui/dialogs/build_tags_dialog.h"
#include "ui/dialogs/condition_dialog.h"
#include "ui/dialogs/date_time_format_dialog.h"
#include "ui/dialogs/keyword_association_dialog.h"
#include "ui/dialogs/list_editor_dialog.h"
#include "ui/dialogs/statuses_dialog.h"
#include "ui/editor/editor_popup.h"

namespace vlx::ui {

// The window may be null; SaveCurrentFrame tests for it.
TVlxProjectDialogs::TVlxProjectDialogs(data::TVlxDataSession& aSession, app::IVlxMainWindowOps* aWindow, QWidget* aParent)
    : FSession(aSession), FWindow(aWindow), FParent(aParent) {}

// Without a main window there is no frame to save and the dialogs open all the same.
void TVlxProjectDialogs::SaveCurrentFrame() {
  if (FWindow) FWindow->SaveCurrentFrameToDB();
}

// The parent is a parameter because the condition dialog supplies one of its own through
// ManageTags. True means the dialog was closed with OK.
bool TVlxProjectDialogs::ShowBuildTags(QWidget* aParent) {
  SaveCurrentFrame();
  TwinManageBuildTags dialog(FSession.ProjectScope(), aParent);
  return dialog.exec() == QDialog::Accepted;
}

bool TVlxProjectDialogs::ShowBuildTagsDialog() { return ShowBuildTags(FParent); }

bool TVlxProjectDialogs::ShowStatusesDialog() {
  TwinStatus dialog(FSession.ProjectScope(), FParent);
  return dialog.exec() == QDialog::Accepted;
}

bool TVlxProjectDialogs::ShowDateTimeFormatDialog(QStringList& aFormats, bool isOverrideEdit) {
  TwinDateTimeFormat dialog(FParent);
  return dialog.EditDateTimeFormat(aFormats, isOverrideEdit, app::DateTimeFormatLanguage(FSession));
}

int TVlxProjectDialogs::ShowConditionDialog(QString& anOperation, QString& aCondition, bool isInsert) {
  SaveCurrentFrame();
  TwinCondition dialog(FSession.ProjectScope(), FParent);
  // Set before EditCondition, which runs the dialog, so the tags can be managed from inside it.
  // The nested call saves the current frame again.
  dialog.ManageTags = [this](QWidget* aParent) { return ShowBuildTags(aParent); };
  return dialog.EditCondition(anOperation, aCondition, isInsert);
}

int TVlxProjectDialogs::ShowKeywordAssociationDialog(const QString& aKeywordId) {
  TwinKeywordAssociation dialog(FSession.ProjectScope(), FParent);
  return dialog.ShowAssociation(aKeywordId);
}

int TVlxProjectDialogs::ShowListEditorDialog(QStringList& aList) {
  TwinListEditor dialog(FParent);
  return dialog.EditList(aList);
}

void TVlxProjectDialogs::ShowProjectOptions() {
  // An unset callback makes this do nothing.
  if (ShowOptionsPage) ShowOptionsPage();
}

namespace {

// The content editor over the general module's actions (a list of its own outside the window).
template <class F>
int RunContentEditor(data::TVlxDataSession& aSession, QWidget* aParent, F&& anEdit) {
  // A session of another type gives null here; the popup then gets no controller and works with
  // the empty list below.
  auto* app = dynamic_cast<app::TVlxAppSession*>(&aSession);
  app::TVlxProjectController* general = app ? app->ProjectController : nullptr;
  // Declared before the popup so that it is destroyed after it, as the popup may be using this
  // list.
  app::TVlxActionList ownActions;
  TwinEditorPopup popup(aSession, general ? general->Actions() : ownActions, general, aParent);
  return anEdit(popup);
}

}  // namespace

// The lambda captures by reference, which holds because the helper calls it before returning.
int TVlxProjectDialogs::ShowContentEditorFile(const QString& aDocumentFile, bool isSnippetMode) {
  return RunContentEditor(FSession, FParent,
                          [&](TwinEditorPopup& aPopup) { return aPopup.EditFile(aDocumentFile, isSnippetMode); });
}

// The stream belongs to the caller; it is passed on and not freed here.
int TVlxProjectDialogs::ShowContentEditorStream(rtl::TStream* aDocumentStream, bool isSnippetMode) {
  return RunContentEditor(FSession, FParent,
                          [&](TwinEditorPopup& aPopup) { return aPopup.EditStream(aDocumentStream, isSnippetMode); });
}

}  // namespace vlx::ui
