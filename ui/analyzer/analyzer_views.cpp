/*
 * Shows the analyser model's results as a grid and as a chart. The table model copies no cell
 * text: it keeps two index lists, the page's visible columns and the rows to show, and reads cells
 * through them, so the row list has to be rebuilt by Refresh or a sort once the model's rows
 * change. The chart keeps the flat node list, the ids of the collapsed nodes and the selected id;
 * changing any of these ends in Layout, which draws the whole scene anew from them.
 */
#include "ui/analyzer/analyzer_views.h"

#include <QBrush>
#include <QCollator>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "ui/icons/icon_lists.h"

namespace vlx::ui {

using app::TVlxAnalyzerPage;
namespace cols = app::cols;

TVlxAnalyzerTableModel::TVlxAnalyzerTableModel(app::TVlxAnalyzerModel& aModel, TVlxAnalyzerPage aPage, QObject* aParent)
    : QAbstractTableModel(aParent), FModel(aModel), FPage(aPage) {
  const auto& columns = FModel.Table(FPage).Columns;
  // Maps grid columns to page columns: for visible, hidden, visible the list is 0, 2, so grid
  // column 1 reads page column 2. It is built just here and does not follow later changes of
  // visibility.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Visible) FColumns << int(i);
  Refresh();
}

// The row list is replaced between the two reset calls, so attached views drop the indexes and the
// selection that refer to the old rows.
void TVlxAnalyzerTableModel::Refresh() {
  beginResetModel();
  FRows = FModel.VisibleRows(FPage);
  Order();
  endResetModel();
}

// Sorts FRows as it stands, so callers fill it in page order first. Without a sort column (-1)
// that order remains.
void TVlxAnalyzerTableModel::Order() {
  if (FSortColumn < 0 || FSortColumn >= FColumns.size()) return;
  const int column = FColumns[FSortColumn];
  const auto& rows = FModel.Table(FPage).Rows;
  QCollator collator;
  // Runs of digits compare as numbers: "item 9" comes before "item 10".
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Stable, and descending swaps the comparison instead of reversing the list, so equal cells keep
  // their page order in both directions.
  std::stable_sort(FRows.begin(), FRows.end(), [&](int a, int b) {
    const int order = collator.compare(rows[std::size_t(a)][column], rows[std::size_t(b)][column]);
    return FSortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
  });
}

int TVlxAnalyzerTableModel::PageRow(int aGridRow) const {
  return aGridRow >= 0 && aGridRow < FRows.size() ? FRows[aGridRow] : -1;
}

int TVlxAnalyzerTableModel::GridRow(int aPageRow) const { return int(FRows.indexOf(aPageRow)); }

int TVlxAnalyzerTableModel::rowCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : int(FRows.size());
}

int TVlxAnalyzerTableModel::columnCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TVlxAnalyzerTableModel::data(const QModelIndex& anIndex, int aRole) const {
  if (!anIndex.isValid() || anIndex.row() >= FRows.size() || anIndex.column() >= FColumns.size()) return {};
  const int row = FRows[anIndex.row()];
  const int column = FColumns[anIndex.column()];
  const QString& text = FModel.Table(FPage).Rows[std::size_t(row)][column];
  switch (aRole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return text;
    case Qt::ForegroundRole:
      if (app::TVlxAnalyzerModel::IsBrokenCell(FPage, column, text)) return QBrush(Qt::red);
      return {};
    // The cell holds the kind's caption, not its number, so the number is found by comparing the
    // captions of kinds 1 to 10.
    case Qt::DecorationRole:
      if (FPage == TVlxAnalyzerPage::LibraryItems && column == cols::libKind)
        if (const TVlxIcons* icons = WindowIcons())
          for (int kind = 1; kind <= 10; ++kind)
            if (app::AnalyzerLibraryKindCaption(kind) == text)
              return icons->List(TVlxIconListKind::LibraryIcons).Icon(kind);
      return {};
    case RowIndexRole: return row;
  }
  return {};
}

QVariant TVlxAnalyzerTableModel::headerData(int aSection, Qt::Orientation anOrientation, int aRole) const {
  if (anOrientation != Qt::Horizontal || aRole != Qt::DisplayRole || aSection < 0 || aSection >= FColumns.size())
    return {};
  return FModel.Table(FPage).Columns[std::size_t(FColumns[aSection])].Caption;
}

// Starts again from the page's own order, so ties do not depend on the previous sort, and column
// -1 brings the unsorted order back.
void TVlxAnalyzerTableModel::sort(int aColumn, Qt::SortOrder anOrder) {
  FSortColumn = aColumn;
  FSortOrder = anOrder;
  Q_EMIT layoutAboutToBeChanged();
  FRows = FModel.VisibleRows(FPage);
  Order();
  Q_EMIT layoutChanged();
}

// The chart.

namespace {
constexpr int kBoxWidth = 150, kBoxHeight = 44, kGapX = 16, kGapY = 36;
}

TVlxAnalyzerChart::TVlxAnalyzerChart(QWidget* aParent) : QGraphicsView(aParent) {
  setScene(new QGraphicsScene(this));
  setRenderHint(QPainter::Antialiasing);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setEnabled(false);
}

void TVlxAnalyzerChart::SetNodes(const std::vector<app::TVlxAnalyzerChartNode>& aNodes) {
  FNodes = aNodes;
  FCollapsed.clear();
  FSelected = FNodes.empty() ? QString() : FNodes.front().Id;
  setEnabled(!FNodes.empty());
  Layout();
}

void TVlxAnalyzerChart::SetExpanded(const QString& anId, bool isExpanded, bool withDescendants) {
  QSet<QString> ids{anId};
  // One pass is enough: for A, B under A and C under B, B joins the set first and C then finds its
  // parent there.
  if (withDescendants) {
    // The nodes come in table-of-contents order: a descendant follows its parent.
    for (const app::TVlxAnalyzerChartNode& node : FNodes)
      if (ids.contains(node.ParentId)) ids.insert(node.Id);
  }
  for (const QString& id : ids)
    if (isExpanded) FCollapsed.remove(id);
    else FCollapsed.insert(id);
  Layout();
}

void TVlxAnalyzerChart::SelectNode(const QString& anId) {
  FSelected = anId;
  Layout();
}

QStringList TVlxAnalyzerChart::ShownCaptions() const { return FShown; }

void TVlxAnalyzerChart::Layout() {
  QGraphicsScene* scene = this->scene();
  scene->clear();
  FShown.clear();
  if (FNodes.empty()) return;
  QHash<QString, std::vector<std::size_t>> children;
  // Node 0 is the root, so its own parent id is not read. A node whose chain of parents does not
  // lead to node 0 is not drawn.
  for (std::size_t i = 1; i < FNodes.size(); ++i) children[FNodes[i].ParentId].push_back(i);
  const TVlxIcons* icons = WindowIcons();
  // The left edge of the next free leaf slot, shared by the whole recursion so that subtrees do
  // not overlap.
  double nextLeaf = 0;
  // Places a node's subtree; answers the node's centre.
  std::function<double(std::size_t, int)> place = [&](std::size_t anIndex, int aDepth) -> double {
    const app::TVlxAnalyzerChartNode& node = FNodes[anIndex];
    FShown << node.Caption;
    const bool expanded = IsExpanded(node.Id);
    std::vector<double> centres;
    if (expanded)
      for (std::size_t child : children.value(node.Id)) centres.push_back(place(child, aDepth + 1));
    double centre;
    // A collapsed or childless node takes a slot; a parent is centred over its first and last
    // child, which is why children are placed first. Two leaves have their centres at 75 and 241,
    // so their parent stands at 158.
    if (centres.empty()) {
      centre = nextLeaf + kBoxWidth / 2.0;
      nextLeaf += kBoxWidth + kGapX;
    } else {
      centre = (centres.front() + centres.back()) / 2;
    }
    const double top = aDepth * (kBoxHeight + kGapY);
    const quint32 rgb = app::AnalyzerChartColor(node.Depth);
    auto* box = scene->addRect(
        centre - kBoxWidth / 2.0, top, kBoxWidth, kBoxHeight,
        QPen(node.Id == FSelected ? QColor(Qt::black) : QColor(120, 120, 120), node.Id == FSelected ? 2 : 1),
        QBrush(QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF))));
    // The id under key 0 is what NodeAt looks for on box, icon and text; the connecting lines
    // carry none.
    box->setData(0, node.Id);
    const int picture = app::AnalyzerChartPicture(node, expanded);
    double textLeft = centre - kBoxWidth / 2.0 + 6;
    if (icons && picture >= 0 && picture < icons->List(TVlxIconListKind::TopicIcons).Count()) {
      auto* icon = scene->addPixmap(icons->List(TVlxIconListKind::TopicIcons).Icon(picture).pixmap(16, 16));
      icon->setPos(textLeft, top + (kBoxHeight - 16) / 2.0);
      icon->setData(0, node.Id);
      textLeft += 20;
    }
    const QFontMetrics metrics(font());
    // The caption gets 140 pixels of the 150 wide box, or 120 beside an icon, and is cut with an
    // ellipsis beyond that.
    const QString caption =
        metrics.elidedText(node.Caption, Qt::ElideRight, int(centre + kBoxWidth / 2.0 - textLeft - 4));
    auto* text = scene->addSimpleText(caption);
    text->setPos(textLeft, top + (kBoxHeight - metrics.height()) / 2.0);
    text->setData(0, node.Id);
    if (!centres.empty()) {
      const double bottom = top + kBoxHeight, middle = bottom + kGapY / 2.0;
      scene->addLine(centre, bottom, centre, middle);
      scene->addLine(centres.front(), middle, centres.back(), middle);
      for (double c : centres) scene->addLine(c, middle, c, middle + kGapY / 2.0);
    }
    return centre;
  };
  place(0, 0);
  scene->setSceneRect(scene->itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

QString TVlxAnalyzerChart::NodeAt(const QPoint& aPoint) const {
  for (QGraphicsItem* item : items(aPoint))
    if (item->data(0).isValid()) return item->data(0).toString();
  return QString();
}

// The id is held as a copy, since selecting rebuilds the scene and deletes the item that was hit.
// The base class then handles the press on the new items and starts the drag scrolling.
void TVlxAnalyzerChart::mousePressEvent(QMouseEvent* aEvent) {
  const QString id = NodeAt(aEvent->pos());
  if (!id.isEmpty()) SelectNode(id);
  QGraphicsView::mousePressEvent(aEvent);
}

void TVlxAnalyzerChart::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  const QString id = NodeAt(aEvent->pos());
  if (!id.isEmpty()) SetExpanded(id, !IsExpanded(id), false);
}

void TVlxAnalyzerChart::keyPressEvent(QKeyEvent* aEvent) {
  if (!FSelected.isEmpty() && (aEvent->text() == u"*" || aEvent->text() == u"/")) {
    SetExpanded(FSelected, aEvent->text() == u"*", true);
    aEvent->accept();
    return;
  }
  QGraphicsView::keyPressEvent(aEvent);
}

QImage TVlxAnalyzerChart::Picture() const {
  const QRectF area = scene()->sceneRect();
  // At least one pixel each way, because a painter cannot work on an empty image.
  QImage image(area.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
  return image;
}

}  // namespace vlx::ui
