// The image map editor's decisions, headless: the shapes over the picture in their object order,
// the selection and the shown shape, the shape list, the properties panel's fields and the edits
// that write them, new shapes drawn with the tools. Titles and links keep every character at any
// length. Main thread only.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "editing/items/imagemap_text.h"

namespace vlx::data {
class TVlxDataSession;
class TVlxProjectScope;
}  // namespace vlx::data

namespace vlx::app {

using TVlxImageMapShape = editing::TVlxImageMapShape;

// The fill of every shape: RGB (255, 128, 128) at 125 of 255.
inline constexpr int ImageMapFillRed = 255, ImageMapFillGreen = 128, ImageMapFillBlue = 128, ImageMapFillAlpha = 125;
inline constexpr const char* ImageMapNoLink = "Click to change...";

// What the properties panel shows for the shown shape.
struct TVlxImageMapPanel {
  bool ShapeGroup = false;
  bool RectangleGroup = false;
  bool CircleGroup = false;
  int ShapeIndex = -1;
  QString Title;
  QString LinkText;
  int RectTop = 0, RectRight = 0, RectBottom = 0, RectLeft = 0;
  int CircleTop = 0, CircleLeft = 0, CircleRadius = 0;
};

class TVlxImageMapEditor {
 public:
  // aProject names topics in the link's description (nullptr: without a project).
  explicit TVlxImageMapEditor(const data::TVlxProjectScope* aProject = nullptr) : FProject(aProject) {}
  // The project's data session (the hyperlink dialog's); nullptr without a project.
  data::TVlxDataSession* Session() const;

  // The shapes of the text (a damaged text shows its message and keeps what was read); nothing
  // selected.
  void Load(const QString& aMapData);
  QString GetImageMapText() const { return editing::GetImageMapText(FShapes); }
  const QList<TVlxImageMapShape>& Shapes() const { return FShapes; }

  // The picture's size: polygon points are kept inside it (an empty size keeps them as they are).
  void SetPictureSize(const QSize& aSize) { FPictureSize = aSize; }
  QPoint KeepInsidePicture(const QPoint& aPoint) const;

  // A new shape as the tools make it: a box, a circle of the box's width (its aspect locked) or a
  // closed polygon of the points (kept inside the picture); its index. Nothing for a polygon of
  // fewer than three points (-1).
  int AddRectangle(const QRect& aBox);
  int AddCircle(const QRect& aBox);
  int AddPolygon(const QList<QPoint>& aPoints);
  // Removes the shapes (last selected first); nothing selected afterwards.
  void DeleteShapes(const QList<int>& aShapes);
  void DeleteSelected() { DeleteShapes(FSelection); }

  // "Rectangle #1", "Circle #1", "Rectangle #2" ...: one per shape, numbered per kind.
  QStringList ShapeListCaptions() const;
  // The shown shape is the only selected one, else none (-1).
  void SetSelection(const QList<int>& aShapes);
  const QList<int>& Selection() const { return FSelection; }
  int ShownShape() const { return FSelection.size() == 1 ? FSelection.first() : -1; }
  TVlxImageMapPanel Panel() const;

  // Edits of the shown shape (nothing without one).
  void SetTitle(const QString& aTitle);
  void SetLink(const QString& aLink);
  void SetLeft(int aValue);
  void SetTop(int aValue);
  void SetRight(int aValue);
  void SetBottom(int aValue);
  // Width and height := 2 x aValue.
  void SetRadius(int aValue);
  // The mouse: moves a shape by an offset (shapes may leave the picture) and gives a box or circle
  // a new size from its top left corner (a circle keeps its aspect).
  void MoveShape(int aShape, const QPoint& anOffset);
  void ResizeShape(int aShape, const QSize& aSize);
  // The box a shape covers (a polygon's points' bounds).
  static QRect ShapeBounds(const TVlxImageMapShape& aShape);

 private:
  TVlxImageMapShape* Shown();

  const data::TVlxProjectScope* FProject;
  QList<TVlxImageMapShape> FShapes;
  QList<int> FSelection;
  QSize FPictureSize;
};

}  // namespace vlx::app
