#include "editing/editor/zediveru_view_seam.h"

#include "editing/editor/zediveru.h"

namespace vlx::editing {

bool MoveCaretTo(TCustomZediVeru& aControl, int aX, int aY) {
  if (!aControl.View) return false;
  aControl.View->FocusView();
  vlx::model::TCustomZVData* data = nullptr;
  int item = -1, offset = 0;
  if (!aControl.View->PositionAtClient(QPoint(aX, aY), data, item, offset) || !data || item < 0) return false;
  // In the document that holds the item: a cell is edited in place.
  aControl.SetSelectionBounds(*data, item, offset, item, offset);
  aControl.Invalidate();
  return true;
}

void ScrollToSelection(TCustomZediVeru& aControl) {
  if (aControl.View && aControl.CurItemNo() >= 0) aControl.View->ScrollToSelection();
}

}  // namespace vlx::editing
