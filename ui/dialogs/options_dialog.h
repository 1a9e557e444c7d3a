// "Vellarix Options" (TwinConfiguration) over the options controller: four pages (general
// settings, compilers, custom paths, keyboard shortcuts), the "Reset" menu beside OK and Cancel.
// OK saves through the controller; Cancel, the close box and a reset command that closes the
// dialog save nothing.
#pragma once

#include <QList>
#include <functional>

#include "app/dialogs/options_editor.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vlx::ui {

class TwinConfiguration : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinConfiguration(app::TVlxOptionsEditor& anEditor, QWidget* aParent = nullptr);

  // The compilers' "..." file dialog (filter TVlxOptionsEditor::CompilerFilter, index 1) and the
  // user paths' folder browser, each from the field's text; the choice, or empty when cancelled.
  // Qt's dialogs when unset.
  std::function<QString(const QString&)> ChooseCompilerFile;
  std::function<QString(const QString&)> ChooseFolder;

  // Loads the controls and runs the dialog modally.
  int Execute();

  QTabWidget* Pages() const { return FPages; }
  QTreeWidget* ShortcutGrid() const { return FGrid; }
  QMenu* ResetMenu() const { return FResetMenu; }
  // The grid item of a shortcut id (null when none).
  QTreeWidgetItem* ShortcutItem(const QString& anId) const;
  // A shortcut row's "Edit": the shortcut editor on the row; its OK changes the row.
  void EditShortcut(int aRow);

 protected:
  void accept() override;

 private:
  void LoadControls();
  void LoadCompilerFields();
  void LoadUserPathFields();
  void LoadShortcutGrid();
  void ShowRow(int aRow);
  void RunReset(app::TVlxOptionsReset aReset);

  app::TVlxOptionsEditor& FEditor;
  QTabWidget* FPages = nullptr;
  QComboBox* FCbLanguage = nullptr;
  QCheckBox* FCbShowRss = nullptr;
  QCheckBox* FCbShowRuler = nullptr;
  QCheckBox* FCbShowBreadcrumb = nullptr;
  QCheckBox* FCbAutoHideScrollbars = nullptr;
  QLineEdit* FEdPort = nullptr;
  QList<QLineEdit*> FEdCompilers;  // by TVlxCompiler
  QCheckBox* FCbChmDecompilerUseSystem = nullptr;
  QList<QLineEdit*> FEdUserPaths;  // by TVlxUserPath
  QTreeWidget* FGrid = nullptr;
  QList<QTreeWidgetItem*> FRowItems;  // by the controller's row
  QMenu* FResetMenu = nullptr;
};

}  // namespace vlx::ui
