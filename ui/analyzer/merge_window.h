// The modal library item merge window over the merge model: the items as radio buttons by caption
// with their kinds' icons, "Merge items" and "Cancel" (the default button); "Merge items" runs the
// merge under the wait window and closes only when it succeeded.
#pragma once

#include <QList>

#include "ui/kit/dialog_base.h"

class QButtonGroup;
class QRadioButton;

namespace vlx::app {
class TVlxLibItemMergeModel;
}

namespace vlx::ui {

class TwinAnalyzerMerge : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinAnalyzerMerge(app::TVlxLibItemMergeModel& aModel, QWidget* aOwner);

  // Shows the window modally; its modal result.
  int MergeItems();
  const QList<QRadioButton*>& Items() const { return FItems; }
  // The checked item's index into the model's items; -1 for none.
  int SelectedIndex() const;

 protected:
  void done(int aResult) override;
  // The focus starts on "Cancel", so no item is checked before the user picks one.
  void showEvent(QShowEvent* aEvent) override;

 private:
  app::TVlxLibItemMergeModel& FModel;
  QButtonGroup* FGroup = nullptr;
  QList<QRadioButton*> FItems;
};

}  // namespace vlx::ui
