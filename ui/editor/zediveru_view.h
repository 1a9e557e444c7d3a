// The document controls on screen. VUvazIrov shows one control (editing/editor/zediveru.h) in a
// scroll area: the control keeps the document, caret and selection and stays what helpers,
// actions and scripts act on; the widget is its view (coordinates, scrolling, the visible
// rectangle) over the per-paragraph layout of app/editor/editor_layout.h, which it lays out
// further while the event loop is idle. The control must outlive the widget.
#pragma once

#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/editor/editor_geometry.h"
#include "app/editor/editor_layout.h"
#include "editing/editor/zediveru_view_seam.h"
#include "platform/canvas/zvrastercanvas.h"

namespace vlx::ui {

class VUvazIrov : public QAbstractScrollArea, public vlx::editing::IZediVeruView {
  Q_OBJECT
 public:
  // Space around the text column, in document pixels.
  static constexpr double Margin = 8;

  explicit VUvazIrov(vlx::editing::TCustomZediVeru& aControl, QWidget* aParent = nullptr);
  ~VUvazIrov() override;

  vlx::editing::TCustomZediVeru& Control() { return FControl; }
  vlx::app::TZVEditorLayout& Layout() { return *FLayout; }

  // 1 is 100 %; kept between 0.1 and 10.
  double Zoom() const { return FZoom; }
  void SetZoom(double aZoom);

  // The control's document changed outside the widget: what changed is laid out and repainted.
  void DocumentChanged();

  // Viewport pixels to document pixels (the text column's top-left is 0, 0) and back.
  QPointF ToDocument(const QPointF& aViewport) const;
  QPointF ToViewport(const QPointF& aDocument) const;
  // The part of the document the viewport shows.
  QRectF VisibleRect() const override;
  // Scrolls the least that shows aRect (document pixels) whole, or its top when it is taller.
  void ScrollToRect(const QRectF& aRect);

  // The whole viewport as painted now (tests and pictures).
  QImage Render();

  // The caret (the selection's second end) and the anchor of the top document; -1 items when
  // there is none or a table cell is being edited.
  vlx::app::TZVViewPosition Caret() const;
  vlx::app::TZVViewPosition Anchor() const;
  // Moves the caret (keeping the anchor with aExtend) and shows it.
  void SetCaret(const vlx::app::TZVViewPosition& aCaret, bool aExtend = false);
  // The caret and the anchor in the document being edited: the top one or a table cell's.
  vlx::app::TZVCellPosition DeepCaret() const;
  vlx::app::TZVCellPosition DeepAnchor() const;
  // The caret in any document of the view: a cell's is edited in place (the anchor is kept with
  // aExtend only in the same document).
  void SetDeepCaret(const vlx::app::TZVCellPosition& aCaret, bool aExtend = false);
  // A range of cells selected from the cell being edited (Shift+arrows or a drag out of it): the
  // table holding them, nullptr when none. The caret stays in the first cell; placing it anywhere
  // ends the range.
  vlx::model::TZVTableItemInfo* CellRangeTable() const;
  void ClearCellRange();
  // Scrolls the least that shows the caret.
  void ScrollToCaret();
  // The caret moved as a key moves it.
  void MoveCaret(vlx::app::TZVCaretMove aMove, bool aExtend);
  // Scrolls the least that shows the selection (its caret end when it is taller than the view).
  void ScrollToSelection() override;
  // The control's view seam: a viewport point as a position of the document there (a table
  // cell's in a table), and the focus.
  bool PositionAtClient(const QPoint& aClient, vlx::model::TCustomZVData*& aData, int& aItemNo,
                        int& aOffset) override;
  void FocusView() override { setFocus(Qt::OtherFocusReason); }
  // The caret placed at a point of the viewport (as a click places it, in a cell there); false on
  // no item.
  bool MoveCaretTo(const QPoint& aViewport);

  // Spelling marks drawn under text: item aItemNo's characters [aFrom, aFrom + aLength) (offsets
  // as the control counts them) of the top document. Drawing only; the host keeps them current.
  struct TSpellingMark {
    int ItemNo = 0;
    int From = 1;
    int Length = 0;
    // The item's document: a table cell's, nullptr for the top document.
    vlx::model::TCustomZVData* Data = nullptr;
    bool operator==(const TSpellingMark&) const = default;
  };
  void SetSpellingMarks(std::vector<TSpellingMark> aMarks);
  const std::vector<TSpellingMark>& SpellingMarks() const { return FSpellingMarks; }

  // A click on a hyperlink item (a viewer's plain click, an editor's Ctrl+click).
  std::function<void(VUvazIrov& aSender, int aItemNo)> OnJump;
  // The hint of an item under the mouse; the handler may change it (empty: no tooltip).
  std::function<void(VUvazIrov& aSender, int aItemNo, QString& aHint)> OnItemHint;

 Q_SIGNALS:
  // Ctrl+wheel: steps up (positive) or down; the host decides the zoom.
  void ZoomRequested(int aSteps);
  void CaretMoved();

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void scrollContentsBy(int aDx, int aDy) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  bool viewportEvent(QEvent* aEvent) override;
  // Navigation and selection keys; true when the key was one of them.
  bool NavigationKey(QKeyEvent* aEvent);
  // Whether a click on a link jumps (an editor asks for Ctrl).
  virtual bool ClickJumps(Qt::KeyboardModifiers aModifiers) const { return aModifiers == Qt::NoModifier; }
  // Whether a press now would be the third click after a double click.
  bool ThirdClickDue() const;
  // The link item at a document point; -1 when none.
  int LinkAt(const QPointF& aDocument);
  // The item under a document point when a piece of it is there; -1 when none.
  int ItemAt(const QPointF& aDocument);
  // What the view draws over the text (an editor's selection and caret), in document pixels
  // with the painter scaled to them.
  virtual void PaintOver(QPainter& aPainter, const QRectF& aRect);
  virtual void PaintUnder(QPainter& aPainter, const QRectF& aRect);
  // A wavy red line under each mark's characters.
  void PaintSpellingMarks(QPainter& aPainter, const QRectF& aRect, const std::vector<TSpellingMark>& aMarks);
  // Lays out what the document's changes touched when the control says it was invalidated.
  void SyncLayout();
  void UpdateScrollBars();

 private:
  void IdleSlice();

  vlx::editing::TCustomZediVeru& FControl;
  std::unique_ptr<vlx::app::TZVEditorLayout> FLayout;
  void Select(const vlx::app::TZVViewPosition& aAnchor, const vlx::app::TZVViewPosition& aCaret);
  // The cells from the edited one to the cell of its table that holds aTarget; false when aTarget
  // is in none of them.
  bool SelectCellsTo(vlx::model::TCustomZVData* aTarget);
  void SelectWordAt(const vlx::app::TZVViewPosition& aAt);
  void SelectParagraphAt(const vlx::app::TZVViewPosition& aAt);

  vlx::canvas::TZVRasterCanvas::TRawFontCache FRawFonts;
  double FZoom = 1;
  double FDesiredX = -1;
  bool FDragging = false;
  int FClickCount = 0;
  qint64 FLastClickTime = 0;
  std::vector<TSpellingMark> FSpellingMarks;
  int FSeenInvalidations = -1;
  QTimer FIdle;
};

}  // namespace vlx::ui
