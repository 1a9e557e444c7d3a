// "Image map editor" (TwinImageMap): the tools on the left (Select, Delete, Rectangle, Circle,
// Polygon), the picture with its shapes in the middle (the mouse wheel zooms), the shown shape's
// properties on the right; a thin view over app/library/image_map_editor.h.
#pragma once

#include <QGraphicsView>
#include <functional>

#include "app/library/image_map_editor.h"
#include "ui/kit/dialog_base.h"

class QButtonGroup;
class QComboBox;
class QGraphicsPixmapItem;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vlx::ui {

enum class TVlxImageMapTool { Select, Delete, Rectangle, Circle, Polygon };

// The picture and its shapes; the mouse draws, selects, moves and resizes by the current tool.
class TVlxImageMapView : public QGraphicsView {
  Q_OBJECT
 public:
  TVlxImageMapView(app::TVlxImageMapEditor& anEditor, QWidget* aParent = nullptr);
  void SetPicture(const QPixmap& aPicture);
  void SetTool(TVlxImageMapTool aTool);
  TVlxImageMapTool Tool() const { return FTool; }
  // The shapes drawn again from the editor.
  void Rebuild();

  // A shape drawn (its index); the selection or a shape's geometry changed by the mouse.
  std::function<void(int)> ShapeAdded;
  std::function<void()> SelectionChanged;
  std::function<void()> ShapeChanged;

 protected:
  void mousePressEvent(QMouseEvent* anEvent) override;
  void mouseMoveEvent(QMouseEvent* anEvent) override;
  void mouseReleaseEvent(QMouseEvent* anEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* anEvent) override;
  void wheelEvent(QWheelEvent* anEvent) override;

 private:
  QPoint ScenePoint(const QPoint& aViewPoint) const;
  int ShapeAt(const QPoint& aPoint) const;
  QRect HandleOf(int aShape) const;

  app::TVlxImageMapEditor& FEditor;
  QGraphicsScene FScene;
  QGraphicsPixmapItem* FPicture = nullptr;
  QList<QGraphicsItem*> FItems;
  QGraphicsItem* FDraft = nullptr;
  TVlxImageMapTool FTool = TVlxImageMapTool::Select;
  enum class TDrag { None, Move, Resize, Draw } FDrag = TDrag::None;
  QPoint FStart, FLast;
  QList<QPoint> FPolygon;
};

class TwinImageMap : public TVlxDialogBase {
  Q_OBJECT
 public:
  // aProject names topics in the link label (nullptr: without a project).
  explicit TwinImageMap(const data::TVlxProjectScope* aProject, QWidget* aParent = nullptr);

  // Shows the editor modally over the picture (none when empty) and the shapes of aMapData; true
  // for OK, aMapData then holding the new text.
  bool EditImageMap(const QByteArray& anImage, QString& aMapData);
  // Sets the editor up as EditImageMap does, without showing it.
  void Load(const QByteArray& anImage, const QString& aMapData);
  QString GetImageMapText() const { return FEditor.GetImageMapText(); }
  app::TVlxImageMapEditor& Editor() { return FEditor; }
  TVlxImageMapView* View() const { return FView; }
  void ChooseTool(TVlxImageMapTool aTool);

  // The hyperlink dialog without action for a shape's link: true and aLink changed on OK.
  std::function<bool(QString& aLink)> EditLink;

 protected:
  void showEvent(QShowEvent* anEvent) override;

 private:
  void RebuildShapeList();
  void RefreshPanel();
  void ClickLink();

  app::TVlxImageMapEditor FEditor;
  TVlxImageMapView* FView = nullptr;
  QButtonGroup* FTools = nullptr;
  QComboBox* FCmbShapeList = nullptr;
  QLineEdit* FEdTitle = nullptr;
  QLabel* FEdLink = nullptr;
  QGroupBox* FShapeGroup = nullptr;
  QGroupBox* FRectGroup = nullptr;
  QGroupBox* FCircleGroup = nullptr;
  QSpinBox *FRectTop = nullptr, *FRectRight = nullptr, *FRectBottom = nullptr, *FRectLeft = nullptr;
  QSpinBox *FCircleTop = nullptr, *FCircleLeft = nullptr, *FCircleRadius = nullptr;
  bool FInitFinished = false;
  bool FFilling = false;
};

// The image map editor over a picture and its map text: true for OK, aMapData then replaced.
bool EditImageMap(const data::TVlxProjectScope* aProject, const QByteArray& anImage, QString& aMapData,
                  QWidget* aParent = nullptr);

}  // namespace vlx::ui
