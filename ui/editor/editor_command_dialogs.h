// The dialogs of the editor commands of app/editor/editor_commands.h: paragraph borders and
// background, style templates, the style inspector and anchors, each a thin form on the dialog
// base, and the window's IVlxEditorCommandDialogs that shows them (and the file dialogs and
// messages) modally.
#pragma once

#include <QPointer>

#include "app/editor/editor_commands.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vlx::app {
class TVlxActionList;
class IVlxProjectDialogs;
}  // namespace vlx::app

namespace vlx::ui {

class TVlxColorCombo;
class TVlxRibbon;

class TwinParagraphBorders : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinParagraphBorders(const app::TVlxBorderFormat& aFormat, QWidget* aParent = nullptr);
  app::TVlxBorderFormat Value() const;

 private:
  void StyleChanged();
  QComboBox* FStyle = nullptr;
  QSpinBox* FWidth = nullptr;
  TVlxColorCombo* FColor = nullptr;
  QCheckBox* FLeft = nullptr;
  QCheckBox* FTop = nullptr;
  QCheckBox* FRight = nullptr;
  QCheckBox* FBottom = nullptr;
  QSpinBox* FPadding = nullptr;
  TVlxColorCombo* FBackColor = nullptr;
};

class TwinStyleTemplates : public TVlxDialogBase {
  Q_OBJECT
 public:
  // The current template selected; "Apply" (the OK button) is enabled while one is selected.
  TwinStyleTemplates(const QList<app::TVlxStyleTemplateRow>& aRows, int aCurrentId, QWidget* aParent = nullptr);
  // The selected template's id, -1 without a selection.
  int Value() const;
  QListWidget* List() const { return FList; }

 private:
  QList<app::TVlxStyleTemplateRow> FRows;
  QListWidget* FList = nullptr;
};

class TwinStyleInspector : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinStyleInspector(const app::TVlxStyleInspection& anInspection, QWidget* aParent = nullptr);
};

class TwinAnchors : public TVlxDialogBase {
  Q_OBJECT
 public:
  // "Add" (the OK button) sets the name on the caret's item, "Delete" removes the caret's anchor,
  // "Go to" moves the caret to the selected anchor.
  TwinAnchors(const QStringList& anAnchors, const QString& aCurrent, QWidget* aParent = nullptr);
  app::TVlxAnchorChoice Value() const { return FChoice; }
  QLineEdit* NameEdit() const { return FName; }
  QListWidget* List() const { return FList; }
  QPushButton* DeleteButton() const { return FDelete; }
  QPushButton* GoToButton() const { return FGoTo; }

 private:
  void Sync();
  void Finish(app::TVlxAnchorChoice::TOperation anOperation);
  app::TVlxAnchorChoice FChoice;
  QString FCurrent;
  QLineEdit* FName = nullptr;
  QListWidget* FList = nullptr;
  QPushButton* FDelete = nullptr;
  QPushButton* FGoTo = nullptr;
};

class TwinEquation : public TVlxDialogBase {
  Q_OBJECT
 public:
  // OK is enabled while the expression is not blank.
  explicit TwinEquation(const QString& anExpression, QWidget* aParent = nullptr);
  QString Value() const;
  QLineEdit* Expression() const { return FExpression; }

 private:
  QLineEdit* FExpression = nullptr;
};

// The equation dialog of the window's "&Equation" over aParent; nullopt when cancelled.
std::optional<QString> RunEquationDialog(const QString& anInitial, QWidget* aParent);

// "Caption|*.a;*.b|Other|*.c" as a file dialog's filter list.
QStringList FileDialogFilters(const QString& aFilter);

// The window's dialogs of the editor commands, owned by aParent's window.
class TVlxEditorCommandDialogs : public app::IVlxEditorCommandDialogs {
 public:
  explicit TVlxEditorCommandDialogs(QWidget* aParent) : FParent(aParent) {}
  std::optional<QString> ChooseFile(const QString& aTitle, const QString& aFilter, const QString& aDefaultExt) override;
  void ShowWarning(const QString& aText) override;
  void ShowError(const QString& aText) override;
  std::optional<app::TVlxBorderFormat> EditBorders(const app::TVlxBorderFormat& aCurrent) override;
  std::optional<int> ChooseStyleTemplate(const QList<app::TVlxStyleTemplateRow>& aRows, int aCurrentId) override;
  void InspectStyle(const app::TVlxStyleInspection& anInspection) override;
  std::optional<app::TVlxAnchorChoice> EditAnchors(const QStringList& anAnchors, const QString& aCurrent) override;

 private:
  QPointer<QWidget> FParent;
};

// The window's editor commands over the window's default editor (WindowDefaultEditor) and the run's
// editor helper, registered into aList at the first call for that list; the dialogs open over
// aWindow. The object lives to the end of the run.
void InstallEditorCommands(app::TVlxActionList& aList, QWidget* aWindow);
app::TVlxEditorCommands& WindowEditorCommands();
// The condition dialog of "Insert / Edit condition" (not owned; nullptr: the command does nothing).
void SetEditorProjectDialogs(app::IVlxProjectDialogs* aDialogs);
// The split buttons of the remembered colours: the button applies the colour, its arrow opens the
// colour picker, whose choice becomes the remembered colour and is applied. The button's picture
// shows the colour under the action's picture.
void AttachRememberedColorPicker(QToolButton& aButton, app::TVlxEditorCommands::TColorSlot aSlot);
// The four of them on the ribbon's buttons of actnFontColor, actnFontHighlight, actnParaBackColor
// and actnPictureBackColor.
void AttachRememberedColorPickers(TVlxRibbon& aRibbon);

}  // namespace vlx::ui
