// The project dialogs as the commands open them: an interface that ui/ implements over its
// dialogs (tests script it), and the commands' steps around it that need the project or the
// editor. Every Show... is modal and returns when the dialog has closed; modal results are those
// of dialog_messages.h.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::data {
class TVlxDataSession;
class TVlxProjectScope;
}  // namespace vlx::data
namespace vlx::rtl {
class TStream;
}
namespace vlx::editing {
class TCustomZediVeru;
class TVlxZVItemConditional;
}  // namespace vlx::editing

namespace vlx::app {

class IVlxProjectDialogs {
 public:
  virtual ~IVlxProjectDialogs() = default;
  // "Manage build tags": the current page's content saved first; the tags written on OK.
  virtual bool ShowBuildTagsDialog() = 0;
  // "Manage statuses": the statuses written on OK.
  virtual bool ShowStatusesDialog() = 0;
  // The eleven formats in the record's order (date_time_format_editor.h), edited for the project
  // or as a build's overrides; aFormats receives the edited formats when confirmed.
  virtual bool ShowDateTimeFormatDialog(QStringList& aFormats, bool isOverrideEdit) = 0;
  // The condition dialog over an operation and a condition, captioned "Insert conditional
  // operation" or "Edit conditional operation"; both receive the dialog's result whatever the
  // modal result (the caller keeps them on OK only).
  virtual int ShowConditionDialog(QString& anOperation, QString& aCondition, bool isInsert) = 0;
  // The keyword's associated topics, written on OK.
  virtual int ShowKeywordAssociationDialog(const QString& aKeywordId) = 0;
  // aList receives the edited items on OK.
  virtual int ShowListEditorDialog(QStringList& aList) = 0;
  // The project options page in the main window.
  virtual void ShowProjectOptions() = 0;
  // The content editor over a ZVF file or a stream that stays the caller's (a snippet in snippet
  // mode, a report template's part otherwise): 1 (OK) when the content was written back, else 2
  // (Cancel), also where no window implements it.
  virtual int ShowContentEditorFile(const QString& aDocumentFile, bool isSnippetMode) {
    (void)aDocumentFile, (void)isSnippetMode;
    return 2;
  }
  virtual int ShowContentEditorStream(rtl::TStream* aDocumentStream, bool isSnippetMode) {
    (void)aDocumentStream, (void)isSnippetMode;
    return 2;
  }
};

// "Insert / Edit condition" on a marker: nothing (mrCancel) for a null item; on OK the item's
// operation and condition receive the dialog's.
int EditConditionalItem(IVlxProjectDialogs& aDialogs, editing::TVlxZVItemConditional* anItem);
// "Insert / Edit condition" elsewhere: a new marker at the editor's caret on OK.
int InsertConditionalItem(IVlxProjectDialogs& aDialogs, editing::TCustomZediVeru* anEditor);
// The list editor over a list: a null list raises rtl::Exception "Internal Error: List is not
// assigned."; on OK the list holds the edited items in their order.
int EditList(IVlxProjectDialogs& aDialogs, QStringList* aList);
// The project's date and time formats (the options page's "Customize..."): stored on OK and the
// cached renderings of the eleven date and time variables invalidated; nothing on Cancel.
bool EditProjectDateTimeFormat(const data::TVlxProjectScope& aScope, IVlxProjectDialogs& aDialogs);
// The language whose settings preview the formats: the open project's, 1033 without one.
int DateTimeFormatLanguage(const data::TVlxDataSession& aSession);

}  // namespace vlx::app
