// "Manage keyword association" (TwinKeywordAssociation) over the keyword association editor: the
// statistics line and the table of contents as a tree of check marks; a click on a node's image or
// Space toggles it; "+", "*", "-" and "/" expand and collapse. OK writes the associations.
#pragma once

#include <QList>

#include "app/dialogs/keyword_association_editor.h"
#include "ui/kit/dialog_base.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vlx::ui {

class TwinKeywordAssociation : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinKeywordAssociation(const data::TVlxProjectScope& aScope, QWidget* aParent = nullptr);

  // The keyword's tree, then the dialog; the modal result.
  int ShowAssociation(const QString& aKeywordId);
  // Loads without showing (ShowAssociation and tests).
  void LoadKeyword(const QString& aKeywordId);

  QTreeWidget* Tree() const { return FTree; }
  QLabel* Statistics() const { return FLblStats; }

  void accept() override;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void Toggle(QTreeWidgetItem* anItem);
  void ShowImage(QTreeWidgetItem* anItem);

  app::TVlxKeywordAssociationEditor FEditor;
  QLabel* FLblStats = nullptr;
  QTreeWidget* FTree = nullptr;
  QList<QTreeWidgetItem*> FItems;  // one per node of the editor
};

}  // namespace vlx::ui
