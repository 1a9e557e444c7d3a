/*
 * Lets the user draw, select, move and resize rectangles, circles and polygons over a picture and
 * edit their properties. One editor object holds the shapes and the selection; the view and the
 * dialog both work on it and keep no copy of the shapes. Mouse events in the view change the
 * editor, redraw, and call back into the dialog, which reads the editor again to fill its property
 * panel. Edits in the panel go the other way: into the editor, then redraw, then panel refresh.
 * Filling the panel fires the same signals as user input, so a flag mutes the handlers meanwhile.
 */
#include "ui/library/image_map_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "app/hyperlink/hyperlink_editor.h"
#include "ui/hyperlink/hyperlink_dialog.h"

namespace vlx::ui {

namespace {

using TKind = app::TVlxImageMapShape::TKind;
// Side of the resize handle in screen pixels at zoom 1; HandleOf divides it by the zoom.
constexpr int KHandle = 7;

// The box between two corners dragged with the mouse.
QRect BoxOf(const QPoint& aFrom, const QPoint& aTo) {
  // The smaller coordinates become the origin, so a drag in any direction gives a non-negative
  // size. From (10, 10) to (4, 30) the box starts at (4, 10) and measures 6 by 20.
  return {QPoint(std::min(aFrom.x(), aTo.x()), std::min(aFrom.y(), aTo.y())),
          QSize(std::abs(aTo.x() - aFrom.x()), std::abs(aTo.y() - aFrom.y()))};
}

// Shared by finished shapes and by the drafts shown while drawing, so both have the same fill.
QBrush ShapeBrush() {
  return QColor(app::ImageMapFillRed, app::ImageMapFillGreen, app::ImageMapFillBlue, app::ImageMapFillAlpha);
}

// The parent owns the box. The range is set wide because QSpinBox defaults to 0..99 and clamps
// whatever setValue passes beyond its range, which would show wrong coordinates for larger
// pictures.
QSpinBox* SpinBox(const char* aName, const QString& aCaption, QWidget* aParent) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setAccessibleName(aCaption);
  box->setRange(-1000000, 1000000);
  return box;
}

}  // namespace

// ---- the view ----

TVlxImageMapView::TVlxImageMapView(app::TVlxImageMapEditor& anEditor, QWidget* aParent)
    : QGraphicsView(aParent), FEditor(anEditor) {
  setScene(&FScene);
  // The scene owns this item. It starts empty and stays for the life of the view; SetPicture just
  // swaps its pixmap. Being added first, it lies below the shapes.
  FPicture = FScene.addPixmap(QPixmap());
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without tracking, Qt sends move events just while a button is held, and the polygon draft
  // could not follow the mouse between clicks.
  setMouseTracking(true);
  setBackgroundBrush(palette().color(QPalette::Dark));
}

// The editor gets the same size as the scene, since scene units are picture pixels. The fixed
// scene rectangle keeps shapes or drafts that reach past the picture from growing the scrollable
// area.
void TVlxImageMapView::SetPicture(const QPixmap& aPicture) {
  FPicture->setPixmap(aPicture);
  FEditor.SetPictureSize(aPicture.size());
  FScene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(aPicture.size())));
}

// Drops whatever was half done with the previous tool: collected polygon points, the draft item
// and a running drag. Deleting a graphics item also takes it out of its scene.
void TVlxImageMapView::SetTool(TVlxImageMapTool aTool) {
  FTool = aTool;
  FPolygon.clear();
  delete FDraft;
  FDraft = nullptr;
  FDrag = TDrag::None;
  setCursor(aTool == TVlxImageMapTool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
}

// Deletes all shape items and creates them anew, so no pointer from FItems may be kept across a
// call. The picture and the draft are not in FItems and survive, which lets a redraw happen during
// drawing.
void TVlxImageMapView::Rebuild() {
  qDeleteAll(FItems);
  FItems.clear();
  const auto& shapes = FEditor.Shapes();
  for (int i = 0; i < shapes.size(); ++i) {
    const auto& shape = shapes[i];
    const bool selected = FEditor.Selection().contains(i);
    QAbstractGraphicsShapeItem* item = nullptr;
    const QRectF box(shape.Left, shape.Top, shape.Width, shape.Height);
    switch (shape.Kind) {
      case TKind::Rectangle: item = FScene.addRect(box); break;
      case TKind::Circle: item = FScene.addEllipse(box); break;
      case TKind::Polygon: {
        QPolygonF polygon;
        for (const QPoint& p : shape.Points) polygon << QPointF(p);
        item = FScene.addPolygon(polygon);
        break;
      }
    }
    item->setBrush(ShapeBrush());
    QPen pen(selected ? Qt::black : QColor(160, 0, 0));
    // A cosmetic pen keeps its width on screen at every zoom instead of being scaled with the
    // shape.
    pen.setCosmetic(true);
    if (selected) pen.setStyle(Qt::DashLine);
    item->setPen(pen);
    item->setToolTip(shape.Title);
    FItems << item;
    // Polygons get no handle, which matches the check in mousePressEvent that refuses to resize
    // them.
    if (selected && shape.Kind != TKind::Polygon) {
      QGraphicsRectItem* handle = FScene.addRect(QRectF(HandleOf(i)), QPen(Qt::black), QBrush(Qt::white));
      FItems << handle;
    }
  }
  FScene.update();
}

// Rounds down to the picture pixel under the mouse. A plain cast would round towards zero and turn
// -0.5 into 0, a pixel inside the picture, where floor gives -1.
QPoint TVlxImageMapView::ScenePoint(const QPoint& aViewPoint) const {
  const QPointF p = mapToScene(aViewPoint);
  return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

// Searches from the last shape to the first, because Rebuild adds later shapes on top; the one the
// user sees uppermost wins. Returns -1 when nothing is hit.
int TVlxImageMapView::ShapeAt(const QPoint& aPoint) const {
  const auto& shapes = FEditor.Shapes();
  for (int i = int(shapes.size()) - 1; i >= 0; --i) {
    const auto& shape = shapes[i];
    QPainterPath path;
    switch (shape.Kind) {
      case TKind::Rectangle: path.addRect(shape.Left, shape.Top, shape.Width, shape.Height); break;
      case TKind::Circle: path.addEllipse(shape.Left, shape.Top, shape.Width, shape.Height); break;
      case TKind::Polygon: {
        QPolygonF polygon;
        for (const QPoint& p : shape.Points) polygon << QPointF(p);
        path.addPolygon(polygon);
        // addPolygon leaves the outline open; this joins the last point to the first.
        path.closeSubpath();
        break;
      }
    }
    // Tests the centre of the pixel, which avoids doubtful hits exactly on an edge. A rectangle
    // with left 10 and width 5 is hit at x 10 to 14, tested as 10.5 to 14.5, but not at 15.
    if (path.contains(QPointF(aPoint) + QPointF(0.5, 0.5))) return i;
  }
  return -1;
}

// A square around the bottom right corner, in scene units, sized against the zoom so that it looks
// about equally large on screen. At zoom 1 it is 7 units, at zoom 2 it is int(3.5) = 3, and it
// does not go below 2. The lower bound on the scale keeps the division away from zero.
QRect TVlxImageMapView::HandleOf(int aShape) const {
  const auto& shape = FEditor.Shapes()[aShape];
  const double scale = std::max(0.01, transform().m11());
  const int size = std::max(2, int(KHandle / scale));
  return {shape.Left + shape.Width - size / 2, shape.Top + shape.Height - size / 2, size, size};
}

void TVlxImageMapView::mousePressEvent(QMouseEvent* anEvent) {
  if (anEvent->button() != Qt::LeftButton) return QGraphicsView::mousePressEvent(anEvent);
  const QPoint at = ScenePoint(anEvent->position().toPoint());
  // FStart stays at the press for drawing, while FLast advances with each move step.
  FStart = FLast = at;
  switch (FTool) {
    case TVlxImageMapTool::Select: {
      const int shown = FEditor.ShownShape();
      // The handle is tested before the shapes, since it reaches beyond its own shape and may lie
      // over another one, which ShapeAt would pick instead.
      if (shown >= 0 && FEditor.Shapes()[shown].Kind != TKind::Polygon && HandleOf(shown).contains(at)) {
        FDrag = TDrag::Resize;
        return;
      }
      const int hit = ShapeAt(at);
      QList<int> selection = FEditor.Selection();
      if (anEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        // With Ctrl or Shift a click toggles the shape in the selection; a click on empty space
        // then leaves the selection as it was.
        if (hit >= 0) selection.contains(hit) ? void(selection.removeAll(hit)) : selection.append(hit);
      } else if (hit < 0) {
        selection.clear();
      } else if (!selection.contains(hit)) {
        // A plain click on a shape that is already selected does not get here, so the whole
        // selection survives and can be dragged together.
        selection = {hit};
      }
      FEditor.SetSelection(selection);
      FDrag = hit >= 0 ? TDrag::Move : TDrag::None;
      Rebuild();
      if (SelectionChanged) SelectionChanged();
      return;
    }
    case TVlxImageMapTool::Rectangle:
    case TVlxImageMapTool::Circle: {
      FDrag = TDrag::Draw;
      delete FDraft;
      // The draft starts with no size and grows in mouseMoveEvent. The cast gives both branches of
      // the conditional a common type.
      FDraft = FTool == TVlxImageMapTool::Rectangle ? static_cast<QGraphicsItem*>(FScene.addRect(QRectF(at, at)))
                                                    : FScene.addEllipse(QRectF(at, at));
      static_cast<QAbstractGraphicsShapeItem*>(FDraft)->setBrush(ShapeBrush());
      return;
    }
    case TVlxImageMapTool::Polygon: {
      const QPoint point = FEditor.KeepInsidePicture(at);
      // A click on the same point as the last one adds nothing. Qt reports the second press of a
      // double click through mouseDoubleClickEvent, so the closing double click adds its point
      // just once, by its first press.
      if (FPolygon.isEmpty() || FPolygon.last() != point) FPolygon << point;
      QPolygonF polygon;
      for (const QPoint& p : FPolygon) polygon << QPointF(p);
      delete FDraft;
      auto* draft = FScene.addPolygon(polygon, QPen(Qt::black), ShapeBrush());
      FDraft = draft;
      return;
    }
    // ChooseTool carries out Delete at once and passes Select on to the view, so the mouse has
    // nothing to do for it.
    case TVlxImageMapTool::Delete: return;
  }
}

void TVlxImageMapView::mouseMoveEvent(QMouseEvent* anEvent) {
  const QPoint at = ScenePoint(anEvent->position().toPoint());
  switch (FDrag) {
    case TDrag::Move:
      // Moves by the step since the previous event, not since the press. A drag from x 10 over 13
      // to 15 moves the shapes by 3 and then by 2, so FLast must be updated after the loop, once
      // all selected shapes have used it.
      for (int shape : FEditor.Selection()) FEditor.MoveShape(shape, at - FLast);
      FLast = at;
      Rebuild();
      if (ShapeChanged) ShapeChanged();
      break;
    case TDrag::Resize: {
      const auto& shape = FEditor.Shapes()[FEditor.ShownShape()];
      // The new size is the distance from the shape's top left corner to the mouse, so that corner
      // is the fixed point of the resize.
      FEditor.ResizeShape(FEditor.ShownShape(), QSize(at.x() - shape.Left, at.y() - shape.Top));
      Rebuild();
      if (ShapeChanged) ShapeChanged();
      break;
    }
    case TDrag::Draw: {
      QRect box = BoxOf(FStart, at);
      // The width decides the size of a circle. Dragging from (10, 10) to (30, 15) shows a draft
      // of 20 by 20 starting at (10, 10).
      if (FTool == TVlxImageMapTool::Circle) box.setHeight(box.width());
      // The draft is either a rectangle or an ellipse item, so just one of the two casts succeeds.
      if (auto* rect = dynamic_cast<QGraphicsRectItem*>(FDraft)) rect->setRect(box);
      if (auto* ellipse = dynamic_cast<QGraphicsEllipseItem*>(FDraft)) ellipse->setRect(box);
      break;
    }
    case TDrag::None:
      if (FTool == TVlxImageMapTool::Polygon && !FPolygon.isEmpty()) {
        QPolygonF polygon;
        for (const QPoint& p : FPolygon) polygon << QPointF(p);
        // The mouse position is added as a provisional last corner to the draft alone; FPolygon
        // grows by clicks.
        polygon << QPointF(FEditor.KeepInsidePicture(at));
        if (auto* draft = dynamic_cast<QGraphicsPolygonItem*>(FDraft)) draft->setPolygon(polygon);
      }
      QGraphicsView::mouseMoveEvent(anEvent);
      break;
  }
}

void TVlxImageMapView::mouseReleaseEvent(QMouseEvent* anEvent) {
  const QPoint at = ScenePoint(anEvent->position().toPoint());
  if (FDrag == TDrag::Draw) {
    // The draft and the drag state are cleared before ShapeAdded is called, because the dialog's
    // handler reaches SetTool, which deletes FDraft itself; a stale pointer would be deleted
    // twice.
    delete FDraft;
    FDraft = nullptr;
    FDrag = TDrag::None;
    const QRect box = BoxOf(FStart, at);
    // A plain click or a drag of one pixel in either direction creates no shape; 2 by 2 is the
    // smallest box accepted.
    if (box.width() > 1 && box.height() > 1) {
      const int index = FTool == TVlxImageMapTool::Rectangle ? FEditor.AddRectangle(box) : FEditor.AddCircle(box);
      if (ShapeAdded) ShapeAdded(index);
    }
    return;
  }
  FDrag = TDrag::None;
  QGraphicsView::mouseReleaseEvent(anEvent);
}

// Finishes the polygon. The points are copied before the list is cleared, and the draft is gone
// before ShapeAdded can switch the tool. A negative index means that no polygon was added; the
// collected points are dropped in that case too.
void TVlxImageMapView::mouseDoubleClickEvent(QMouseEvent* anEvent) {
  if (FTool != TVlxImageMapTool::Polygon) return QGraphicsView::mouseDoubleClickEvent(anEvent);
  const QList<QPoint> points = FPolygon;
  FPolygon.clear();
  delete FDraft;
  FDraft = nullptr;
  const int index = FEditor.AddPolygon(points);
  if (index >= 0 && ShapeAdded) ShapeAdded(index);
}

void TVlxImageMapView::wheelEvent(QWheelEvent* anEvent) {
  // The two factors are inverse, 1.25 * 0.8 = 1, so one step in and one step out restore the zoom.
  const double factor = anEvent->angleDelta().y() > 0 ? 1.25 : 0.8;
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  scale(factor, factor);
  // The handle's size in scene units depends on the zoom, so it must be made again after scaling.
  Rebuild();
  anEvent->accept();
}

// ---- the window ----

TwinImageMap::TwinImageMap(const data::TVlxProjectScope* aProject, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winImageMap"), QStringLiteral("Create / Edit image map"),
                     QStringLiteral("Create shapes and edit their properties."), aParent),
      FEditor(aProject) {
  setWindowTitle(QStringLiteral("Image map editor"));
  SetHeaderImage(196);
  auto* layout = new QHBoxLayout(Body());

  auto* tools = new QGroupBox(QStringLiteral("Tools"), Body());
  tools->setObjectName(QStringLiteral("lstTools"));
  auto* toolsLayout = new QVBoxLayout(tools);
  FTools = new QButtonGroup(this);
  FTools->setExclusive(true);
  struct TToolDef {
    TVlxImageMapTool Tool;
    const char* Caption;
    const char* Hint;
  };
  const TToolDef manage[] = {{TVlxImageMapTool::Select, "Select", "Select, move and resize shapes"},
                             {TVlxImageMapTool::Delete, "Delete", "Remove the selected shapes"}};
  const TToolDef create[] = {{TVlxImageMapTool::Rectangle, "Rectangle", "Create a rectangle shape"},
                             {TVlxImageMapTool::Circle, "Circle", "Create a circle shape"},
                             {TVlxImageMapTool::Polygon, "Polygon", "Create a polygon shape"}};
  // The tool list is a generic parameter because the two arrays differ in length and so in type.
  auto addGroup = [&](const QString& aCaption, const auto& aTools) {
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(aCaption), tools);
    toolsLayout->addWidget(heading);
    for (const TToolDef& def : aTools) {
      auto* button = new QToolButton(tools);
      button->setText(QString::fromUtf8(def.Caption));
      button->setToolTip(QString::fromUtf8(def.Hint));
      button->setObjectName(QStringLiteral("tool") + QString::fromUtf8(def.Caption));
      button->setCheckable(true);
      button->setAutoRaise(true);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // The enum value serves as the button's id. The click handler casts it back, and ChooseTool,
      // Load and showEvent find buttons by it.
      FTools->addButton(button, int(def.Tool));
      toolsLayout->addWidget(button);
    }
  };
  addGroup(QStringLiteral("Manage shapes"), manage);
  addGroup(QStringLiteral("Create shapes"), create);
  toolsLayout->addStretch(1);
  layout->addWidget(tools);

  // The view holds a reference to FEditor, so mouse and property panel act on the same shapes and
  // selection.
  FView = new TVlxImageMapView(FEditor, Body());
  FView->setObjectName(QStringLiteral("imgEditor"));
  layout->addWidget(FView, 1);

  auto* properties = new QGroupBox(QStringLiteral("Properties"), Body());
  properties->setObjectName(QStringLiteral("grpProperties"));
  properties->setFixedWidth(230);
  auto* propertiesLayout = new QVBoxLayout(properties);
  FShapeGroup = new QGroupBox(properties);
  FShapeGroup->setFlat(true);
  auto* shapeForm = new QFormLayout(FShapeGroup);
  FCmbShapeList = new QComboBox(FShapeGroup);
  FCmbShapeList->setObjectName(QStringLiteral("cmbShapeList"));
  FCmbShapeList->setAccessibleName(QStringLiteral("Shape"));
  FEdTitle = new QLineEdit(FShapeGroup);
  FEdTitle->setObjectName(QStringLiteral("edTitle"));
  FEdTitle->setAccessibleName(QStringLiteral("Title"));
  FEdLink = new QLabel(FShapeGroup);
  FEdLink->setObjectName(QStringLiteral("edLink"));
  FEdLink->setAccessibleName(QStringLiteral("Link to"));
  FEdLink->setCursor(Qt::PointingHandCursor);
  FEdLink->setWordWrap(true);
  FEdLink->setTextFormat(Qt::RichText);
  shapeForm->addRow(QStringLiteral("Shape :"), FCmbShapeList);
  shapeForm->addRow(QStringLiteral("Title :"), FEdTitle);
  shapeForm->addRow(QStringLiteral("Link to :"), FEdLink);
  propertiesLayout->addWidget(FShapeGroup);

  FRectGroup = new QGroupBox(QStringLiteral("Rectangle"), properties);
  auto* rectForm = new QFormLayout(FRectGroup);
  FRectTop = SpinBox("edRectTop", QStringLiteral("Top"), FRectGroup);
  FRectRight = SpinBox("edRectRight", QStringLiteral("Right"), FRectGroup);
  FRectBottom = SpinBox("edRectBottom", QStringLiteral("Bottom"), FRectGroup);
  FRectLeft = SpinBox("edRectLeft", QStringLiteral("Left"), FRectGroup);
  rectForm->addRow(QStringLiteral("Top :"), FRectTop);
  rectForm->addRow(QStringLiteral("Right :"), FRectRight);
  rectForm->addRow(QStringLiteral("Bottom :"), FRectBottom);
  rectForm->addRow(QStringLiteral("Left :"), FRectLeft);
  propertiesLayout->addWidget(FRectGroup);
  FCircleGroup = new QGroupBox(QStringLiteral("Circle"), properties);
  auto* circleForm = new QFormLayout(FCircleGroup);
  FCircleTop = SpinBox("edCircleTop", QStringLiteral("Top"), FCircleGroup);
  FCircleLeft = SpinBox("edCircleLeft", QStringLiteral("Left"), FCircleGroup);
  FCircleRadius = SpinBox("edCircleRadius", QStringLiteral("Radius"), FCircleGroup);
  circleForm->addRow(QStringLiteral("Top :"), FCircleTop);
  circleForm->addRow(QStringLiteral("Left :"), FCircleLeft);
  circleForm->addRow(QStringLiteral("Radius :"), FCircleRadius);
  propertiesLayout->addWidget(FCircleGroup);
  propertiesLayout->addStretch(1);
  layout->addWidget(properties);

  // idClicked comes from clicks, not from setChecked, so ChooseTool can check a button without
  // being called again. Clicks before the first show are ignored.
  connect(FTools, &QButtonGroup::idClicked, this, [this](int anId) {
    if (FInitFinished) ChooseTool(TVlxImageMapTool(anId));
  });
  // The captions must be rebuilt before RefreshPanel, which sets the current entry by index and
  // needs the new shape in the list. Each finished shape returns the user to the Select tool.
  FView->ShapeAdded = [this](int anIndex) {
    FEditor.SetSelection({anIndex});
    RebuildShapeList();
    ChooseTool(TVlxImageMapTool::Select);
    FView->Rebuild();
    RefreshPanel();
  };
  FView->SelectionChanged = [this] { RefreshPanel(); };
  FView->ShapeChanged = [this] { RefreshPanel(); };
  connect(FCmbShapeList, &QComboBox::currentIndexChanged, this, [this](int anIndex) {
    if (FFilling || anIndex < 0 || anIndex >= FEditor.Shapes().size()) return;
    FEditor.SetSelection({anIndex});
    FView->Rebuild();
    RefreshPanel();
  });
  connect(FEdTitle, &QLineEdit::textEdited, this, [this](const QString& aText) {
    // textEdited is emitted for typing but not for setText. The redraw that follows updates the
    // tooltip, which shows the title.
    if (!FFilling) FEditor.SetTitle(aText);
    FView->Rebuild();
  });
  // Connects one spin box to one setter of the editor. setValue in RefreshPanel also emits
  // valueChanged, hence the check of FFilling. Reading the panel back afterwards shows the values
  // the editor holds and brings dependent boxes up to date.
  auto edit = [this](QSpinBox* aBox, void (app::TVlxImageMapEditor::*aSet)(int)) {
    connect(aBox, &QSpinBox::valueChanged, this, [this, aSet](int aValue) {
      if (FFilling) return;
      (FEditor.*aSet)(aValue);
      FView->Rebuild();
      RefreshPanel();
    });
  };
  edit(FRectTop, &app::TVlxImageMapEditor::SetTop);
  edit(FRectRight, &app::TVlxImageMapEditor::SetRight);
  edit(FRectBottom, &app::TVlxImageMapEditor::SetBottom);
  edit(FRectLeft, &app::TVlxImageMapEditor::SetLeft);
  edit(FCircleTop, &app::TVlxImageMapEditor::SetTop);
  edit(FCircleLeft, &app::TVlxImageMapEditor::SetLeft);
  edit(FCircleRadius, &app::TVlxImageMapEditor::SetRadius);
  connect(FEdLink, &QLabel::linkActivated, this, &TwinImageMap::ClickLink);

  // The default link editor; being a public function object, it can be replaced by the caller. It
  // returns false without a session or on cancel, and writes aLink just on success.
  EditLink = [this](QString& aLink) {
    if (!FEditor.Session()) return false;
    TwinHyperlink dialog(*FEditor.Session(), nullptr, nullptr, {}, this);
    app::TVlxHyperlinkRequest request;
    request.HasAction = false;
    request.InsertNew = false;
    request.Target = aLink;
    QString text;
    QString target = aLink;
    if (!dialog.Process(request, text, target, nullptr)) return false;
    aLink = target;
    return true;
  };
  resize(900, 560);
  RefreshPanel();
}

void TwinImageMap::Load(const QByteArray& anImage, const QString& aMapData) {
  QPixmap picture;
  // Empty or unreadable image data leaves the pixmap null, so the editor is given a size of 0 by
  // 0.
  if (!anImage.isEmpty()) picture.loadFromData(anImage);
  FView->SetPicture(picture);
  FEditor.Load(aMapData);
  RebuildShapeList();
  FView->Rebuild();
  RefreshPanel();
  FTools->button(int(TVlxImageMapTool::Select))->setChecked(true);
  FView->SetTool(TVlxImageMapTool::Select);
}

bool TwinImageMap::EditImageMap(const QByteArray& anImage, QString& aMapData) {
  Load(anImage, aMapData);
  // On cancel the caller's map text stays untouched.
  if (exec() != QDialog::Accepted) return false;
  aMapData = GetImageMapText();
  return true;
}

void TwinImageMap::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  FInitFinished = true;
  FTools->button(int(TVlxImageMapTool::Select))->setChecked(true);
}

// Delete works as a command, not as a lasting mode: it removes the selection, refreshes view, list
// and panel, and then goes on as if Select had been chosen.
void TwinImageMap::ChooseTool(TVlxImageMapTool aTool) {
  if (aTool == TVlxImageMapTool::Delete) {
    FEditor.DeleteSelected();
    FView->Rebuild();
    RebuildShapeList();
    RefreshPanel();
    aTool = TVlxImageMapTool::Select;
  }
  FTools->button(int(aTool))->setChecked(true);
  FView->SetTool(aTool);
}

// Adding entries to an empty combo box makes the first one current, which would select shape 0 if
// FFilling did not mute the handler. The entry is left wrong here, so callers run RefreshPanel
// afterwards to set the right one.
void TwinImageMap::RebuildShapeList() {
  FFilling = true;
  FCmbShapeList->clear();
  FCmbShapeList->addItems(FEditor.ShapeListCaptions());
  FFilling = false;
}

// Copies the editor's state into the widgets with their handlers muted. Without a shown shape
// group the widgets keep their old, hidden values.
void TwinImageMap::RefreshPanel() {
  const app::TVlxImageMapPanel panel = FEditor.Panel();
  FFilling = true;
  FShapeGroup->setVisible(panel.ShapeGroup);
  FRectGroup->setVisible(panel.RectangleGroup);
  FCircleGroup->setVisible(panel.CircleGroup);
  if (panel.ShapeGroup) {
    // setText moves the cursor to the end, so an unchanged title is left alone.
    if (FEdTitle->text() != panel.Title) FEdTitle->setText(panel.Title);
    // The label shows rich text; escaping makes a character such as < in the link text appear as
    // itself instead of starting a tag.
    FEdLink->setText(QStringLiteral("<a href=\"link\">%1</a>").arg(panel.LinkText.toHtmlEscaped()));
    FEdLink->setToolTip(panel.LinkText);
    FCmbShapeList->setCurrentIndex(panel.ShapeIndex);
    FRectTop->setValue(panel.RectTop);
    FRectRight->setValue(panel.RectRight);
    FRectBottom->setValue(panel.RectBottom);
    FRectLeft->setValue(panel.RectLeft);
    FCircleTop->setValue(panel.CircleTop);
    FCircleLeft->setValue(panel.CircleLeft);
    FCircleRadius->setValue(panel.CircleRadius);
  }
  FFilling = false;
}

void TwinImageMap::ClickLink() {
  // A pending edit of the focused box is committed first.
  if (auto* spin = qobject_cast<QSpinBox*>(QApplication::focusWidget())) spin->interpretText();
  if (FEditor.ShownShape() < 0 || !EditLink) return;
  // Works on a copy, so a cancelled dialog leaves the shape's link as it was.
  QString link = FEditor.Shapes()[FEditor.ShownShape()].Link;
  if (!EditLink(link)) return;
  FEditor.SetLink(link);
  RefreshPanel();
}

bool EditImageMap(const data::TVlxProjectScope* aProject, const QByteArray& anImage, QString& aMapData,
                  QWidget* aParent) {
  TwinImageMap editor(aProject, aParent);
  return editor.EditImageMap(anImage, aMapData);
}

}  // namespace vlx::ui
