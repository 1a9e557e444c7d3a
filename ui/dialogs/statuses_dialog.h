// "Manage statuses" (TwinStatus) over the statuses editor: the "Create status" box with "Add",
// the toolbar (move up, move down, delete) and the grid of captions and colours (the id and order
// columns hidden); OK writes the statuses.
#pragma once

#include "app/dialogs/statuses_editor.h"
#include "ui/kit/dialog_base.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vlx::ui {

// The colours of the colour list: the sixteen HTML 4 names and their values (0x00BBGGRR).
struct TVlxNamedColor {
  const char* Name;
  std::int32_t Color;
};
const std::vector<TVlxNamedColor>& Html4Colors();

class TwinStatus : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinStatus(const data::TVlxProjectScope& aScope, QWidget* aParent = nullptr);

  void accept() override;
  QTableWidget* Grid() const { return FGrid; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void AddStatus();
  void MoveStatus(bool isUp);
  void DeleteStatuses();
  void ShowRows(int aFocusedRow);
  void ChooseColor(int aRow, int anEntry);
  void UpdateActions();

  app::TVlxStatusesEditor FEditor;
  QLineEdit* FEdStatus = nullptr;
  QPushButton* FBtnAdd = nullptr;
  QTableWidget* FGrid = nullptr;
  QAction* FActUp = nullptr;
  QAction* FActDown = nullptr;
  QAction* FActDelete = nullptr;
  bool FFilling = false;
};

}  // namespace vlx::ui
