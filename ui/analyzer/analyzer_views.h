// The analyser window's views: a grid's item model over one page of the analyser model (the
// visible columns and the rows its filter lets through, sortable, the broken marker in red, the
// library kinds' icons) and the chart of the table of contents as boxes coloured by depth.
#pragma once

#include <QAbstractTableModel>
#include <QGraphicsView>
#include <QImage>
#include <QSet>

#include "app/analyzer/analyzer_model.h"

namespace vlx::ui {

class TVlxAnalyzerTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The role of a row's index into the page's rows.
  static constexpr int RowIndexRole = Qt::UserRole + 1;
  TVlxAnalyzerTableModel(app::TVlxAnalyzerModel& aModel, app::TVlxAnalyzerPage aPage, QObject* aParent = nullptr);

  // Reads the page again (after a run, a reset or a filter change); the sort order stays.
  void Refresh();
  // The page's row shown at a grid row, and back (-1 when not shown).
  int PageRow(int aGridRow) const;
  int GridRow(int aPageRow) const;

  int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& anIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation anOrientation, int aRole) const override;
  void sort(int aColumn, Qt::SortOrder anOrder) override;

 private:
  void Order();
  app::TVlxAnalyzerModel& FModel;
  app::TVlxAnalyzerPage FPage;
  QList<int> FColumns;  // the page's visible columns
  QList<int> FRows;     // the page's rows, in the grid's order
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

// The organisation chart: one box per topic below its parent, children side by side; a double
// click expands or collapses a node, "*" expands the selected node with all its descendants and
// "/" collapses it likewise.
class TVlxAnalyzerChart : public QGraphicsView {
  Q_OBJECT
 public:
  explicit TVlxAnalyzerChart(QWidget* aParent = nullptr);

  // The run's nodes, every one expanded; none: empty and disabled.
  void SetNodes(const std::vector<app::TVlxAnalyzerChartNode>& aNodes);
  const std::vector<app::TVlxAnalyzerChartNode>& Nodes() const { return FNodes; }
  bool IsExpanded(const QString& anId) const { return !FCollapsed.contains(anId); }
  void SetExpanded(const QString& anId, bool isExpanded, bool withDescendants);
  QString SelectedNode() const { return FSelected; }
  void SelectNode(const QString& anId);
  // The captions of the boxes shown, in the order they are laid out.
  QStringList ShownCaptions() const;
  // The whole chart as a picture.
  QImage Picture() const;

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;

 private:
  void Layout();
  QString NodeAt(const QPoint& aPoint) const;
  std::vector<app::TVlxAnalyzerChartNode> FNodes;
  QSet<QString> FCollapsed;
  QString FSelected;
  QStringList FShown;
};

}  // namespace vlx::ui
