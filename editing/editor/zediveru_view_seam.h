// The window side of a document control. A control shown in a window has a view (its View
// member) that maps the window's client coordinates to the document and scrolls it; a headless
// control has none, and the operations below then do nothing.
#pragma once

#include <QPoint>
#include <QRectF>

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::editing {

class TCustomZediVeru;

class IZediVeruView {
 public:
  virtual ~IZediVeruView() = default;
  // The position at a client point of the window (its scrolling applied): the document that holds
  // it (the control's own, or a table cell's), item and offset; false when no item is there.
  virtual bool PositionAtClient(const QPoint& aClient, vlx::model::TCustomZVData*& aData, int& aItemNo,
                                int& aOffset) = 0;
  // Scrolls the least that shows the selection of the innermost document.
  virtual void ScrollToSelection() = 0;
  // The part of the document the window shows, in document pixels.
  virtual QRectF VisibleRect() const = 0;
  virtual void FocusView() = 0;
};

// Focuses the control's window, places the caret (empty selection) at the client point aX, aY and
// invalidates; false (nothing changes) when the control has no view or no item is at the point.
bool MoveCaretTo(TCustomZediVeru& aControl, int aX, int aY);
// Scrolls the control's window to its selection; nothing without a view or a caret.
void ScrollToSelection(TCustomZediVeru& aControl);

}  // namespace vlx::editing
