/*
 * Paints the pixel scale with its indent triangles and tab marks, and turns a left-button drag of
 * a triangle into new indents. Two sets of indents are kept: the one last given to SetIndents and
 * a working copy that the mouse changes, which painting and hit testing use while a drag runs.
 * Values are held in column pixels at zoom 1 and converted with the offset and zoom from
 * SetColumn. A release reports the result through OnIndentsChanged without storing it, so the
 * owner must call SetIndents to make it stay.
 */
#include "ui/topiceditor/ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vlx::ui {

TVlxRuler::TVlxRuler(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("ZVRuler"));
  setAccessibleName(QStringLiteral("Ruler"));
  setFixedHeight(24);
  setMouseTracking(true);
}

void TVlxRuler::SetIndents(const TIndents& anIndents) {
  FIndents = anIndents;
  // During a drag the working copy is left alone, so a refresh cannot pull the marker away from
  // the mouse.
  if (FDragging == mkNone) FDragged = anIndents;
  update();
}

void TVlxRuler::SetColumn(int aWidth, double anOffset, double aZoom) {
  FWidth = aWidth;
  FOffset = anOffset;
  // ToPixels divides by the zoom, so zero and negative values become 1.
  FZoom = aZoom > 0 ? aZoom : 1;
  update();
}

double TVlxRuler::MarkerX(TMarker aMarker) const {
  const TIndents& i = FDragging == mkNone ? FIndents : FDragged;
  switch (aMarker) {
    // First is relative to Left: Left 48 and First -24 put this marker at column pixel 24. Right
    // counts back from the column's right edge.
    case mkFirst: return ToWidget(i.Left + i.First);
    case mkLeft: return ToWidget(i.Left);
    case mkRight: return ToWidget(FWidth - i.Right);
    default: return -1;
  }
}

TVlxRuler::TMarker TVlxRuler::MarkerAt(const QPointF& aPoint) const {
  // The first-line marker hangs from the top, the left and right ones stand on the bottom.
  const bool top = aPoint.y() < height() / 2.0;
  auto near = [&](TMarker aMarker) { return std::abs(aPoint.x() - MarkerX(aMarker)) <= 5; };
  if (top && near(mkFirst)) return mkFirst;
  if (!top && near(mkLeft)) return mkLeft;
  if (!top && near(mkRight)) return mkRight;
  // A marker missed in its own half can still be caught in the other one, but this holds for the
  // first-line and left markers only. Where both stand at one place, the upper half takes the
  // first-line marker and the lower half the left one.
  if (near(mkFirst)) return mkFirst;
  if (near(mkLeft)) return mkLeft;
  return mkNone;
}

void TVlxRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.window());
  const QRectF column(ToWidget(0), 3, FWidth * FZoom, height() - 6);
  p.fillRect(column, pal.base());
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(column);
  // A tick every 12 pixels, a longer one every 48, a number every 96.
  QFont f = font();
  f.setPixelSize(8);
  p.setFont(f);
  p.setPen(pal.color(QPalette::Text));
  for (int x = 0; x <= FWidth; x += 12) {
    const double wx = ToWidget(x);
    // Length 0 means no tick: 12 gets 3, 48 gets 6, and 96 gets its number instead. The column's
    // two ends get no number.
    const double len = x % 96 == 0 ? 0 : x % 48 == 0 ? 6 : 3;
    if (x % 96 == 0 && x > 0 && x < FWidth) {
      p.drawText(QRectF(wx - 12, 4, 24, height() - 8), Qt::AlignCenter, QString::number(x));
    } else if (len > 0) {
      p.drawLine(QPointF(wx, height() / 2.0 - len / 2), QPointF(wx, height() / 2.0 + len / 2));
    }
  }
  const TIndents& i = FDragging == mkNone ? FIndents : FDragged;
  // Tab stops: small L marks.
  for (int tab : i.Tabs) {
    const double wx = ToWidget(tab);
    p.drawLine(QPointF(wx, height() - 9), QPointF(wx, height() - 4));
    p.drawLine(QPointF(wx, height() - 4), QPointF(wx + 4, height() - 4));
  }
  auto triangle = [&](double aX, bool aDown) {
    QPainterPath path;
    const double y0 = aDown ? 1 : height() - 1, y1 = aDown ? 8 : height() - 8;
    path.moveTo(aX - 5, y0);
    path.lineTo(aX + 5, y0);
    path.lineTo(aX, y1);
    path.closeSubpath();
    p.fillPath(path, pal.color(QPalette::Highlight));
    p.drawPath(path);
  };
  p.setPen(pal.color(QPalette::Dark));
  triangle(MarkerX(mkFirst), true);
  triangle(MarkerX(mkLeft), false);
  triangle(MarkerX(mkRight), false);
}

void TVlxRuler::mousePressEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  FDragging = MarkerAt(aEvent->position());
  // Each drag starts from the stored indents, so nothing of an earlier drag is carried over.
  FDragged = FIndents;
}

void TVlxRuler::mouseMoveEvent(QMouseEvent* aEvent) {
  if (FDragging == mkNone) {
    setCursor(MarkerAt(aEvent->position()) == mkNone ? Qt::ArrowCursor : Qt::SizeHorCursor);
    return;
  }
  // The position is clamped to the column, so a marker cannot be dragged out of it. With offset 8
  // and zoom 2, a mouse at 208 gives column pixel 100.
  const int at = std::clamp(int(std::lround(ToPixels(aEvent->position().x()))), 0, FWidth);
  switch (FDragging) {
    case mkFirst: FDragged.First = at - FDragged.Left; break;
    case mkLeft:
      // The first line keeps its place, as a hanging indent moves.
      FDragged.First += FDragged.Left - at;
      // Left changes only after First has taken up the difference: Left 40 and First 10 dragged to
      // 60 give First -10, and their sum stays 50.
      FDragged.Left = at;
      break;
    case mkRight: FDragged.Right = FWidth - at; break;
    default: break;
  }
  update();
}

void TVlxRuler::mouseReleaseEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton || FDragging == mkNone) return;
  // The drag ends before the callback runs, so a SetIndents made from there also reaches the
  // working copy. A click that changes no value makes no call.
  FDragging = mkNone;
  const TIndents dragged = FDragged;
  update();
  if ((dragged.First != FIndents.First || dragged.Left != FIndents.Left || dragged.Right != FIndents.Right) &&
      OnIndentsChanged)
    OnIndentsChanged(dragged.First, dragged.Left, dragged.Right);
}

}  // namespace vlx::ui
