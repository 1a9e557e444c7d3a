/*
 * Holds the shapes of an image map in a list and edits them by index, for the drawing tools and
 * for the properties panel. The selection stores indexes into that list, so it is cleared whenever
 * shapes are loaded or deleted. Panel edits go to the one selected shape and do nothing when none
 * or several are selected. Boxes and circles live in Left, Top, Width and Height, whereas polygons
 * live in their points, which is why many methods branch on the kind.
 */
#include "app/library/image_map_editor.h"

#include <algorithm>

#include "data/session/project_scope.h"
#include "editing/hyperlinks.h"

namespace vlx::app {

using TKind = TVlxImageMapShape::TKind;

data::TVlxDataSession* TVlxImageMapEditor::Session() const { return FProject ? &FProject->Session() : nullptr; }

void TVlxImageMapEditor::Load(const QString& aMapData) {
  FShapes = editing::LoadImageMapFromText(aMapData);
  FSelection.clear();
}

QPoint TVlxImageMapEditor::KeepInsidePicture(const QPoint& aPoint) const {
  // Besides leaving points alone when no size is known, this protects the clamp below, whose upper
  // bound must not fall below 0.
  if (FPictureSize.isEmpty()) return aPoint;
  // The last valid pixel is size minus 1: in a 100 x 50 picture the point (120, -5) becomes (99,
  // 0).
  return {std::clamp(aPoint.x(), 0, FPictureSize.width() - 1), std::clamp(aPoint.y(), 0, FPictureSize.height() - 1)};
}

int TVlxImageMapEditor::AddRectangle(const QRect& aBox) {
  TVlxImageMapShape shape;
  // A box dragged up or to the left has a negative size; normalizing it makes Left and Top the
  // real top left corner.
  const QRect box = aBox.normalized();
  shape.Left = box.left();
  shape.Top = box.top();
  shape.Width = box.width();
  shape.Height = box.height();
  FShapes.append(shape);
  return int(FShapes.size()) - 1;
}

// Starts as a rectangle and then takes its width as height: a box of 40 x 25 becomes a circle of
// 40 x 40.
int TVlxImageMapEditor::AddCircle(const QRect& aBox) {
  const int index = AddRectangle(aBox);
  FShapes[index].Kind = TKind::Circle;
  FShapes[index].Height = FShapes[index].Width;
  return index;
}

int TVlxImageMapEditor::AddPolygon(const QList<QPoint>& aPoints) {
  if (aPoints.size() < 3) return -1;
  TVlxImageMapShape shape;
  shape.Kind = TKind::Polygon;
  for (const QPoint& p : aPoints) shape.Points << KeepInsidePicture(p);
  FShapes.append(shape);
  return int(FShapes.size()) - 1;
}

void TVlxImageMapEditor::DeleteShapes(const QList<int>& aShapes) {
  QList<int> order = aShapes;
  // Removal runs from the highest index down, because each removal shifts the later shapes.
  // Repeats must go too: with {2, 2} the second pass would delete the shape that had just moved
  // into place 2.
  std::sort(order.begin(), order.end(), std::greater<int>());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (int index : order)
    if (index >= 0 && index < FShapes.size()) FShapes.removeAt(index);
  FSelection.clear();
}

// Numbers are counted anew from the list order on each call, so deleting "Circle #1" turns "Circle
// #2" into "Circle #1".
QStringList TVlxImageMapEditor::ShapeListCaptions() const {
  QStringList captions;
  int rectangles = 0, circles = 0, polygons = 0;
  for (const auto& shape : FShapes) {
    switch (shape.Kind) {
      case TKind::Rectangle: captions << QStringLiteral("Rectangle #%1").arg(++rectangles); break;
      case TKind::Circle: captions << QStringLiteral("Circle #%1").arg(++circles); break;
      case TKind::Polygon: captions << QStringLiteral("Polygon #%1").arg(++polygons); break;
    }
  }
  return captions;
}

void TVlxImageMapEditor::SetSelection(const QList<int>& aShapes) {
  FSelection.clear();
  // Dropping repeats matters for ShownShape, which counts entries: {3, 3} becomes one selected
  // shape and is shown.
  for (int index : aShapes)
    if (index >= 0 && index < FShapes.size() && !FSelection.contains(index)) FSelection << index;
}

// Without a shown shape the panel keeps its defaults, with all groups off and index -1. A polygon
// turns on only the general shape group.
TVlxImageMapPanel TVlxImageMapEditor::Panel() const {
  TVlxImageMapPanel panel;
  const int index = ShownShape();
  if (index < 0) return panel;
  const TVlxImageMapShape& shape = FShapes[index];
  panel.ShapeGroup = true;
  panel.RectangleGroup = shape.Kind == TKind::Rectangle;
  panel.CircleGroup = shape.Kind == TKind::Circle;
  panel.ShapeIndex = index;
  panel.Title = shape.Title;
  panel.LinkText = shape.Link.trimmed().isEmpty() ? QString::fromUtf8(ImageMapNoLink)
                                                  : editing::GetHyperlinkDetailedTextFromString(FProject, shape.Link);
  panel.RectTop = shape.Top;
  // Right and bottom are the position plus the size: Left 10 and Width 30 give 40, and
  // SetRight(40) computes the width 30 again.
  panel.RectRight = shape.Left + shape.Width;
  panel.RectBottom = shape.Top + shape.Height;
  panel.RectLeft = shape.Left;
  panel.CircleTop = shape.Top;
  panel.CircleLeft = shape.Left;
  panel.CircleRadius = shape.Width / 2;
  return panel;
}

// The pointer goes into FShapes and is good only until that list changes, so use it at once.
TVlxImageMapShape* TVlxImageMapEditor::Shown() {
  const int index = ShownShape();
  return index < 0 ? nullptr : &FShapes[index];
}

void TVlxImageMapEditor::SetTitle(const QString& aTitle) {
  if (auto* shape = Shown()) shape->Title = aTitle;
}
void TVlxImageMapEditor::SetLink(const QString& aLink) {
  if (auto* shape = Shown()) shape->Link = aLink;
}
void TVlxImageMapEditor::SetLeft(int aValue) {
  // Converted to an offset so that the shape moves and keeps its size: from Left 10 to 25 it
  // shifts by 15.
  if (auto* shape = Shown()) MoveShape(ShownShape(), {aValue - shape->Left, 0});
}
void TVlxImageMapEditor::SetTop(int aValue) {
  if (auto* shape = Shown()) MoveShape(ShownShape(), {0, aValue - shape->Top});
}
void TVlxImageMapEditor::SetRight(int aValue) {
  if (auto* shape = Shown(); shape && shape->Kind != TKind::Polygon) shape->Width = aValue - shape->Left;
}
void TVlxImageMapEditor::SetBottom(int aValue) {
  if (auto* shape = Shown(); shape && shape->Kind != TKind::Polygon) shape->Height = aValue - shape->Top;
}
void TVlxImageMapEditor::SetRadius(int aValue) {
  if (auto* shape = Shown(); shape && shape->Kind != TKind::Polygon) shape->Width = shape->Height = 2 * aValue;
}

void TVlxImageMapEditor::MoveShape(int aShape, const QPoint& anOffset) {
  if (aShape < 0 || aShape >= FShapes.size()) return;
  auto& shape = FShapes[aShape];
  if (shape.Kind == TKind::Polygon) {
    for (QPoint& p : shape.Points) p += anOffset;
    return;
  }
  shape.Left += anOffset.x();
  shape.Top += anOffset.y();
}

void TVlxImageMapEditor::ResizeShape(int aShape, const QSize& aSize) {
  if (aShape < 0 || aShape >= FShapes.size() || FShapes[aShape].Kind == TKind::Polygon) return;
  auto& shape = FShapes[aShape];
  // A size of at least 1 keeps the shape from vanishing or turning inside out when the mouse
  // crosses its corner. A circle ignores the height asked for.
  shape.Width = std::max(1, aSize.width());
  shape.Height = shape.Kind == TKind::Circle ? shape.Width : std::max(1, aSize.height());
}

QRect TVlxImageMapEditor::ShapeBounds(const TVlxImageMapShape& aShape) {
  if (aShape.Kind != TKind::Polygon) return {aShape.Left, aShape.Top, aShape.Width, aShape.Height};
  if (aShape.Points.isEmpty()) return {};
  int left = aShape.Points[0].x(), right = left, top = aShape.Points[0].y(), bottom = top;
  for (const QPoint& p : aShape.Points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  // The size is the plain difference of the extremes: points from x 10 to x 50 give the width 40.
  return {left, top, right - left, bottom - top};
}

}  // namespace vlx::app
