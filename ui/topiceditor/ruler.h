// The topic editor's ruler: a scale in pixels over the text column with the caret paragraph's
// first-line, left and right indents and its tab stops. Dragging a marker asks for new indents
// once, when the mouse is released (one undo step per drag).
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace vlx::ui {

class TVlxRuler : public QWidget {
  Q_OBJECT
 public:
  explicit TVlxRuler(QWidget* aParent = nullptr);

  enum TMarker { mkNone = -1, mkFirst, mkLeft, mkRight };
  struct TIndents {
    int First = 0;
    int Left = 0;
    int Right = 0;
    std::vector<int> Tabs;
  };
  void SetIndents(const TIndents& anIndents);
  const TIndents& Indents() const { return FIndents; }
  // The text column: its width and where it starts in the widget (pixels at zoom 1), the zoom.
  void SetColumn(int aWidth, double anOffset, double aZoom);
  // Where a marker is drawn, in widget pixels.
  double MarkerX(TMarker aMarker) const;

  // A drag ended: the new first-line, left and right indents.
  std::function<void(int aFirst, int aLeft, int aRight)> OnIndentsChanged;

  QSize sizeHint() const override { return {400, 24}; }

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;

 private:
  double ToWidget(double aPixels) const { return FOffset + aPixels * FZoom; }
  double ToPixels(double aX) const { return (aX - FOffset) / FZoom; }
  TMarker MarkerAt(const QPointF& aPoint) const;

  TIndents FIndents;
  TIndents FDragged;
  TMarker FDragging = mkNone;
  int FWidth = 784;
  double FOffset = 8;
  double FZoom = 1;
};

}  // namespace vlx::ui
