// "New project..." (TwinNewProject) over the new-project editor: the title, the language, the
// table of contents as indented lines (Tab and Shift+Tab indent and outdent the caret's line) or
// taken from a compiled help file; "Create empty project" closes with Ignore.
#pragma once

#include <QString>
#include <functional>

#include "app/dialogs/new_project_editor.h"
#include "ui/kit/dialog_base.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vlx::ui {

class TwinNewProject : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinNewProject(app::TVlxNewProjectEditor& anEditor, QWidget* aParent = nullptr);

  // The editor reset and shown, then the dialog; on OK or Ignore the editor holds what the
  // dialog shows. The modal result (app::mrOk, mrIgnore or mrCancel).
  int Execute();

  // The help file to take the contents from; empty when cancelled.
  std::function<QString()> ChooseHelpFile;
  void ImportToc();

  QLineEdit* TitleBox() const { return FEdTitle; }
  QComboBox* LanguageBox() const { return FCbLanguage; }
  QPlainTextEdit* TocBox() const { return FEdToc; }
  QPushButton* EmptyButton() const { return FBtnEmpty; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void ShowEditor();
  void ReadBack();

  app::TVlxNewProjectEditor& FEditor;
  QLineEdit* FEdTitle = nullptr;
  QComboBox* FCbLanguage = nullptr;
  QPlainTextEdit* FEdToc = nullptr;
  QPushButton* FBtnEmpty = nullptr;
};

}  // namespace vlx::ui
