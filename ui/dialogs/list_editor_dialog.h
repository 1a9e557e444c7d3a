// "List editor" (TwinListEditor) over the list editor: a toolbar (add, rename, delete, move up,
// move down) and the list box; names are asked in an input box.
#pragma once

#include <QStringList>
#include <functional>

#include "app/dialogs/list_editor.h"
#include "ui/kit/dialog_base.h"

class QAction;
class QListWidget;

namespace vlx::ui {

class TwinListEditor : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinListEditor(QWidget* aParent = nullptr);

  // The items, then the dialog; on OK aList holds the edited items. The modal result.
  int EditList(QStringList& aList);
  void SetItems(const QStringList& anItems);
  const QStringList& Items() const { return FEditor.Items(); }

  // The input box (caption, prompt, default); empty when cancelled. A line dialog by default.
  std::function<QString(const QString&, const QString&, const QString&)> AskName;

  QListWidget* List() const { return FLbItems; }
  void Add();
  void Rename();
  void Delete();
  void Move(bool isUp);

 private:
  void ShowItems(int aSelectedRow);
  void UpdateActions();
  int SelectedRow() const;

  app::TVlxListEditor FEditor;
  QListWidget* FLbItems = nullptr;
  QList<QAction*> FItemActions;  // rename, delete, move up, move down
};

}  // namespace vlx::ui
