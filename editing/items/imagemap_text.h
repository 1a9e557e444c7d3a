// The image-map text of an image-map library item (meta value "imagemap"): its shapes as one
// strict "|" list, each shape a kind letter and its fields:
//   "R", left, top, right, bottom, title, link
//   "C", centre x, centre y, radius, title, link
//   "P", point count n, x1, y1, ... xn, yn, title, link
// Titles are plain text, links hyperlink strings; both keep every Unicode character at any length.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

namespace vlx::editing {

// A shape as the image-map editor's view keeps it.
struct TVlxImageMapShape {
  enum class TKind { Rectangle, Circle, Polygon };
  TKind Kind = TKind::Rectangle;
  // Rectangle: the box; circle: the bounding box (Width is the diameter).
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  QList<QPoint> Points;
  QString Title;
  QString Link;
  bool operator==(const TVlxImageMapShape&) const = default;
};

// The editor's "Rectangle #1", "Circle #2" ... numbering is the caller's; this is the stored form.
QString GetImageMapText(const QList<TVlxImageMapShape>& aShapes);
// The shapes of the text. A record with too few fields adds nothing and the walk goes on after its
// letter; a field that is no kind letter ends the reading: "A problem occurred while loading the
// image map data. Some shapes might be missing." goes to the user-notification service (when one
// is registered) and the shapes read so far are kept. Numbers that are no integers read as 0.
QList<TVlxImageMapShape> LoadImageMapFromText(const QString& aData, bool* aDamaged = nullptr);
extern const QString SImageMapLoadProblem;

}  // namespace vlx::editing
