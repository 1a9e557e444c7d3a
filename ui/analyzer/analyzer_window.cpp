/*
 * Runs the project analyser window over one analyser model: a run fills the model, Fill copies its
 * results to the general tree, the chart, the grids and the keyword tree, and a reset empties them
 * all again. Menu commands, double clicks and the delete key of the keyword tree meet in
 * RunAction, which tells them apart by page and caption. Selections travel as row numbers of the
 * page, not of the grid, so filtering and sorting do not disturb the model's view of them. The
 * surrounding program supplies its hooks, such as CurrentFrame and RunCommand, which are tested
 * before use.
 */
#include "ui/analyzer/analyzer_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/analyzer/merge_model.h"
#include "app/project_controller.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "ui/analyzer/merge_window.h"
#include "ui/frames/base_frame.h"
#include "ui/general/general_dialogs.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {

using app::TVlxAnalyzerFilter;
using app::TVlxAnalyzerPage;
namespace cols = app::cols;

namespace {

// The captions are also the keys by which RunAction and Command recognise a command, so menu and
// dispatch have to use the same constants. One caption may serve several pages, as the delete
// command does; the page then decides.
const QString kLocateTopic = QStringLiteral("Locate topic");
const QString kBrokenOnly = QStringLiteral("Show broken items only");
const QString kUnusedOnly = QStringLiteral("Show un-used items only");
const QString kClearFilter = QStringLiteral("Clear filter");
const QString kLocateItem = QStringLiteral("Locate item");
const QString kSelectSimilar = QStringLiteral("Select similar items");
const QString kMerge = QStringLiteral("Merge selected items");
const QString kDelete = QStringLiteral("Delete selected items");
const QString kLocateKeyword = QStringLiteral("Locate keyword");
const QString kManageTopics = QStringLiteral("Manage associated topics");
const QString kSelectInTopic = QStringLiteral("Select in topic");
const QString kReportTitle = QStringLiteral("Vellarix Project Analyzer Report");
// Set on the top-level keyword items alone. The topics below them keep their id under Qt::UserRole
// + 2, so the two cannot be mixed up.
constexpr int kKeywordRowRole = Qt::UserRole + 1;

// The print preview's size under the settings' "Forms" key.
class TPreviewSize : public services::IVlxSizableForm {
 public:
  // Keeps a reference, so the widget has to outlive this adapter.
  explicit TPreviewSize(QWidget& aWidget) : FWidget(aWidget) {}
  QString FormName() const override { return QStringLiteral("winAnalyzerPrintPreview"); }
  int FormWidth() const override { return FWidget.width(); }
  int FormHeight() const override { return FWidget.height(); }
  int FormMinWidth() const override { return 0; }
  int FormMinHeight() const override { return 0; }
  // The two setters arrive separately, so each one keeps the other dimension as it is.
  void SetFormWidth(int aValue) override { FWidget.resize(aValue, FWidget.height()); }
  void SetFormHeight(int aValue) override { FWidget.resize(FWidget.width(), aValue); }

 private:
  QWidget& FWidget;
};

// The page's grid with its context menu: the page's filter and action commands.
class TGridTable : public QTableView {
 public:
  using QTableView::QTableView;
  // Points at the window's list for the page. The list is still empty when the grid is made and is
  // filled later by BuildGridPage, so it is read when the menu opens.
  std::vector<QAction*>* Commands = nullptr;

 protected:
  void contextMenuEvent(QContextMenuEvent* aEvent) override {
    if (!Commands || Commands->empty()) return;
    QMenu menu(this);
    for (QAction* action : *Commands) menu.addAction(action);
    menu.exec(aEvent->globalPos());
  }
};

class TKeywordTree : public QTreeView {
 public:
  using QTreeView::QTreeView;
  std::vector<QAction*>* Commands = nullptr;
  std::function<void()> DeleteSelected;

 protected:
  void contextMenuEvent(QContextMenuEvent* aEvent) override {
    if (!Commands || Commands->empty()) return;
    QMenu menu(this);
    for (QAction* action : *Commands) menu.addAction(action);
    menu.exec(aEvent->globalPos());
  }
  // Ctrl+Delete goes to the window's delete command, but not while a cell is being edited, where
  // the keys belong to the editor.
  void keyPressEvent(QKeyEvent* aEvent) override {
    if (aEvent->key() == Qt::Key_Delete && aEvent->modifiers() == Qt::ControlModifier && state() != EditingState) {
      if (DeleteSelected) DeleteSelected();
      aEvent->accept();
      return;
    }
    QTreeView::keyPressEvent(aEvent);
  }
};

QString Escaped(const QString& aText) { return aText.toHtmlEscaped(); }

}  // namespace

TwinAnalyzer::TwinAnalyzer(data::TVlxDataSession& aSession, app::TVlxUI* aUI, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winAnalyzer"), QStringLiteral("Analyze an Vellarix project"),
                     QStringLiteral("Review various project properties and topic contents from a single place."),
                     aParent),
      FModel(std::make_unique<app::TVlxAnalyzerModel>(aSession, aUI)) {
  setWindowTitle(QStringLiteral("Project analyzer"));
  setAccessibleName(windowTitle());
  setModal(false);
  setWindowFlag(Qt::Window);
  SetHeaderImage(app::aiAnalyze);
  // The maximum is set before the value, as a progress bar ignores values outside its range.
  // Position 0 shows the bar and reaching the maximum hides it; with a maximum of 0 both happen in
  // one call. The bar itself is made further down, so no run may start before the constructor has
  // got there.
  FModel->OnProgress = [this](int aPosition, int aMax) {
    FProgress->setMaximum(aMax);
    FProgress->setValue(aPosition);
    if (aPosition == 0) FProgress->show();
    if (aPosition >= aMax) FProgress->hide();
    // Painted, but no click or key may close the project or start another run meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };

  auto* body = new QVBoxLayout(Body());
  FPages = new QTabWidget(Body());
  FPages->setObjectName(QStringLiteral("pgcPages"));
  body->addWidget(FPages);

  // CurrentPage and ShowPage convert between tab index and page by a plain cast, so the tabs have
  // to be added in the order of the page values.
  FGeneral = new QTreeWidget(FPages);
  FGeneral->setObjectName(QStringLiteral("grdGeneral"));
  FGeneral->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  FGeneral->setRootIsDecorated(true);
  FGeneral->setAccessibleName(app::AnalyzerPageCaption(TVlxAnalyzerPage::General));
  FPages->addTab(FGeneral, app::AnalyzerPageCaption(TVlxAnalyzerPage::General));
  FGrids[TVlxAnalyzerPage::General] = FGeneral;

  // The chart is not entered in FGrids, so Grid answers null for this page and the selection
  // helpers find nothing there.
  FChart = new TVlxAnalyzerChart(FPages);
  FChart->setObjectName(QStringLiteral("chtTopics"));
  FChart->setAccessibleName(app::AnalyzerPageCaption(TVlxAnalyzerPage::Charts));
  FPages->addTab(FChart, app::AnalyzerPageCaption(TVlxAnalyzerPage::Charts));

  // Makes a grid with its model and enters the model in FTables, the map by which refreshing,
  // filtering and row translation reach it.
  const auto table = [this](TVlxAnalyzerPage aPage) {
    auto* grid = new TGridTable(FPages);
    auto* model = new TVlxAnalyzerTableModel(*FModel, aPage, grid);
    grid->setModel(model);
    grid->Commands = &FCommands[aPage];
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current section, so column -1 is set
    // afterwards to return to the page's own order.
    grid->sortByColumn(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setWordWrap(false);
    grid->setAlternatingRowColors(true);
    for (int c = 0; c < model->columnCount(); ++c) grid->setColumnWidth(c, 160);
    FTables[aPage] = model;
    return grid;
  };
  const QStringList noFilters;
  FPages->addTab(BuildGridPage(TVlxAnalyzerPage::Hyperlinks, table(TVlxAnalyzerPage::Hyperlinks),
                               {kBrokenOnly, kClearFilter}, {kLocateTopic}, false),
                 app::AnalyzerPageCaption(TVlxAnalyzerPage::Hyperlinks));
  FPages->addTab(
      BuildGridPage(TVlxAnalyzerPage::Anchors, table(TVlxAnalyzerPage::Anchors), noFilters, {kLocateTopic}, false),
      app::AnalyzerPageCaption(TVlxAnalyzerPage::Anchors));
  FPages->addTab(
      BuildGridPage(TVlxAnalyzerPage::LibraryItems, table(TVlxAnalyzerPage::LibraryItems),
                    {kUnusedOnly, kBrokenOnly, kClearFilter}, {kLocateItem, kSelectSimilar, kMerge, kDelete}, false),
      app::AnalyzerPageCaption(TVlxAnalyzerPage::LibraryItems));

  // The keywords are a tree over a standard item model and have no entry in FTables, which is why
  // several methods below treat this page on its own.
  auto* keywords = new TKeywordTree(FPages);
  FKeywords = keywords;
  FKeywordItems = new QStandardItemModel(FKeywords);
  FKeywordItems->setHorizontalHeaderLabels({QStringLiteral("Caption")});
  FKeywords->setModel(FKeywordItems);
  FKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FKeywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
  keywords->Commands = &FCommands[TVlxAnalyzerPage::Keywords];
  keywords->DeleteSelected = [this] { RunAction(TVlxAnalyzerPage::Keywords, kDelete); };
  connect(FKeywords, &QTreeView::expanded, this, &TwinAnalyzer::KeywordExpanded);
  connect(FKeywords, &QTreeView::collapsed, this, &TwinAnalyzer::KeywordCollapsed);
  FPages->addTab(BuildGridPage(TVlxAnalyzerPage::Keywords, FKeywords, {kUnusedOnly, kClearFilter},
                               {kLocateKeyword, kManageTopics, kDelete}, false),
                 app::AnalyzerPageCaption(TVlxAnalyzerPage::Keywords));
  FPages->addTab(BuildGridPage(TVlxAnalyzerPage::Spelling, table(TVlxAnalyzerPage::Spelling), {kClearFilter},
                               {kSelectInTopic}, true),
                 app::AnalyzerPageCaption(TVlxAnalyzerPage::Spelling));
  connect(FPages, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });

  // Double clicks locate.
  for (auto [page, caption] :
       {std::pair{TVlxAnalyzerPage::Hyperlinks, kLocateTopic}, std::pair{TVlxAnalyzerPage::Anchors, kLocateTopic},
        std::pair{TVlxAnalyzerPage::LibraryItems, kLocateItem}, std::pair{TVlxAnalyzerPage::Spelling, kSelectInTopic}})
    connect(FGrids[page], &QAbstractItemView::doubleClicked, this,
            [this, page = page, caption = caption] { RunAction(page, caption); });
  // Comes after all models are set, because setting a model gives the view a new selection model
  // and the connection would stay with the old one.
  for (auto& [page, grid] : FGrids)
    if (grid->selectionModel())
      connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });

  // The footer: the command, the export menu, the progress bar, then "Close".
  OkButton()->hide();
  CancelButton()->setText(QStringLiteral("Close"));
  CancelButton()->setAccessibleName(CancelButton()->text());
  CancelButton()->setDefault(false);
  FAnalyze = new QPushButton(QStringLiteral("Analyze"), this);
  FAnalyze->setObjectName(QStringLiteral("btnAnalyze"));
  FAnalyze->setAccessibleName(FAnalyze->text());
  connect(FAnalyze, &QPushButton::clicked, this, &TwinAnalyzer::RunAnalysis);
  FExport = new QToolButton(this);
  FExport->setObjectName(QStringLiteral("btnExport"));
  FExport->setText(QStringLiteral("Export"));
  FExport->setAccessibleName(FExport->text());
  FExport->setPopupMode(QToolButton::InstantPopup);
  auto* exportMenu = new QMenu(FExport);
  QMenu* all = exportMenu->addMenu(QStringLiteral("All pages"));
  connect(all->addAction(QStringLiteral("Print / Export all to PDF...")), &QAction::triggered, this,
          &TwinAnalyzer::PrintAll);
  connect(all->addAction(QStringLiteral("Export all to Excel")), &QAction::triggered, this,
          &TwinAnalyzer::ExportAllToExcel);
  QMenu* current = exportMenu->addMenu(QStringLiteral("Current page"));
  connect(current->addAction(QStringLiteral("Print / Export page to PDF...")), &QAction::triggered, this,
          &TwinAnalyzer::PrintPage);
  // Kept as a member, so UpdateActions can disable it while the chart page is shown.
  FExportPageExcel = current->addAction(QStringLiteral("Export page to Excel"));
  connect(FExportPageExcel, &QAction::triggered, this, &TwinAnalyzer::ExportPageToExcel);
  FExport->setMenu(exportMenu);
  FProgress = new QProgressBar(this);
  FProgress->setObjectName(QStringLiteral("pbProgress"));
  FProgress->hide();
  // Positions 0 to 2 put these before the buttons the footer already holds; the stretch of 1 lets
  // the progress bar take the spare width.
  Footer()->insertWidget(0, FAnalyze);
  Footer()->insertWidget(1, FExport);
  Footer()->insertWidget(2, FProgress, 1);

  // A visible window closes along with the project, so results of the closed project do not stay
  // on screen. A hidden one was already emptied by reject, or is hidden for the print preview.
  if (auto events = di::FindService<services::IVlxCliServiceEvents>())
    FSubscriptions.push_back(events->OnBeforeProjectClose().Subscribe([this] {
      if (isVisible()) reject();
    }));
  // Has to come last: it fills the chart, the trees and the tables and sets button texts and
  // action states, so all of them must exist.
  ResetWindow();
  resize(900, 600);
}

TwinAnalyzer::~TwinAnalyzer() = default;

// Wraps a grid in a page with its command row below, and enters it in FGrids. The constructor
// connects double clicks and selection changes through that map, so it calls this for the pages
// first.
QWidget* TwinAnalyzer::BuildGridPage(TVlxAnalyzerPage aPage, QAbstractItemView* aGrid, const QStringList& aFilters,
                                     const QStringList& anActions, bool hasSpellingOptions) {
  auto* page = new QWidget(FPages);
  auto* layout = new QVBoxLayout(page);
  aGrid->setParent(page);
  aGrid->setObjectName(QStringLiteral("grd") + app::AnalyzerPageCaption(aPage).remove(u' '));
  aGrid->setAccessibleName(app::AnalyzerPageCaption(aPage));
  FGrids[aPage] = aGrid;
  layout->addWidget(aGrid, 1);
  auto* row = new QHBoxLayout;
  // The same list the grid's context menu points at, so what is added here appears there too.
  std::vector<QAction*>& commands = FCommands[aPage];
  const auto menuLabel = [&](const QString& aCaption, const QStringList& aCommands) {
    auto* menu = new QMenu(page);
    for (const QString& caption : aCommands) {
      // One action serves both the menu under the label and the context menu, so enabling or
      // disabling it once is enough. The caption is captured by value, since the lambda outlives
      // this call.
      auto* action = new QAction(caption, page);
      connect(action, &QAction::triggered, this, [this, aPage, caption] { RunAction(aPage, caption); });
      menu->addAction(action);
      commands.push_back(action);
    }
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(aCaption), page);
    label->setAccessibleName(aCaption);
    label->setEnabled(!aCommands.isEmpty());
    connect(label, &QLabel::linkActivated, this,
            [menu, label] { menu->exec(label->mapToGlobal(QPoint(0, label->height()))); });
    row->addWidget(label);
  };
  // A page without filters, such as the anchors, gets no filter label at all.
  if (!aFilters.isEmpty()) menuLabel(QStringLiteral("Filter..."), aFilters);
  menuLabel(QStringLiteral("Action..."), anActions);
  if (hasSpellingOptions) {
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">Spelling options...</a>"), page);
    label->setAccessibleName(QStringLiteral("Spelling options..."));
    connect(label, &QLabel::linkActivated, this, [this] {
      if (RunCommand) RunCommand(QStringLiteral("actnSpellingOptions"));
    });
    row->addWidget(label);
  }
  row->addStretch(1);
  layout->addLayout(row);
  return page;
}

TVlxAnalyzerPage TwinAnalyzer::CurrentPage() const { return TVlxAnalyzerPage(FPages->currentIndex()); }

void TwinAnalyzer::ShowPage(TVlxAnalyzerPage aPage) { FPages->setCurrentIndex(int(aPage)); }

QAbstractItemView* TwinAnalyzer::Grid(TVlxAnalyzerPage aPage) const {
  const auto it = FGrids.find(aPage);
  return it == FGrids.end() ? nullptr : it->second;
}

// Answers null for a page without commands or an unknown caption, so callers test the result.
QAction* TwinAnalyzer::Command(TVlxAnalyzerPage aPage, const QString& aCaption) const {
  const auto it = FCommands.find(aPage);
  if (it == FCommands.end()) return nullptr;
  for (QAction* action : it->second)
    if (action->text() == aCaption) return action;
  return nullptr;
}

// Answers page rows, translated from the grid's current order. If the grid shows page rows 4, 0, 7
// and its first and last are selected, the result holds 4 and 7.
QList<int> TwinAnalyzer::SelectedRows(TVlxAnalyzerPage aPage) const {
  QList<int> rows;
  QAbstractItemView* grid = Grid(aPage);
  if (!grid || !grid->selectionModel()) return rows;
  if (aPage == TVlxAnalyzerPage::Keywords) {
    // Selected topics below a keyword are skipped: they carry no row number, and reading one would
    // give 0, which is a real keyword row.
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
      if (!index.parent().isValid()) rows << index.data(kKeywordRowRole).toInt();
    return rows;
  }
  const auto it = FTables.find(aPage);
  if (it == FTables.end()) return rows;
  for (const QModelIndex& index : grid->selectionModel()->selectedRows()) rows << it->second->PageRow(index.row());
  return rows;
}

// Answers the page row of the current cell, or -1 without one. Unlike SelectedRows, a topic in the
// keyword tree counts as its parent keyword here.
int TwinAnalyzer::FocusedRow(TVlxAnalyzerPage aPage) const {
  QAbstractItemView* grid = Grid(aPage);
  if (!grid) return -1;
  const QModelIndex index = grid->currentIndex();
  if (!index.isValid()) return -1;
  if (aPage == TVlxAnalyzerPage::Keywords) {
    const QModelIndex top = index.parent().isValid() ? index.parent() : index;
    return top.siblingAtColumn(0).data(kKeywordRowRole).toInt();
  }
  const auto it = FTables.find(aPage);
  return it == FTables.end() ? -1 : it->second->PageRow(index.row());
}

// Takes page rows; those the filter hides have no grid row and are left out. The keyword page has
// no table model and is left unchanged.
void TwinAnalyzer::SelectRows(TVlxAnalyzerPage aPage, const QList<int>& aRows, int aFocused) {
  QAbstractItemView* grid = Grid(aPage);
  const auto it = FTables.find(aPage);
  if (!grid || it == FTables.end()) return;
  // Covers the first to the last column, because selectedRows reports a row only when all its
  // columns are selected.
  QItemSelection selection;
  for (int row : aRows) {
    const int shown = it->second->GridRow(row);
    if (shown >= 0)
      selection.select(it->second->index(shown, 0), it->second->index(shown, it->second->columnCount() - 1));
  }
  // The current cell is moved with NoUpdate, so setting the focus does not touch the selection,
  // and the collected rows are then added to the emptied selection.
  grid->selectionModel()->clearSelection();
  const int focused = it->second->GridRow(aFocused);
  if (focused >= 0)
    grid->selectionModel()->setCurrentIndex(it->second->index(focused, 0), QItemSelectionModel::NoUpdate);
  grid->selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Mirrors the conditions in RunAction. With one library item selected, locate, select similar and
// delete are enabled, but merge needs two. The anchors' locate command is left out on purpose of
// the selection rule, as it works without one.
void TwinAnalyzer::UpdateActions() {
  const auto enable = [this](TVlxAnalyzerPage aPage, const QString& aCaption, bool isEnabled) {
    if (QAction* action = Command(aPage, aCaption)) action->setEnabled(isEnabled);
  };
  const auto selected = [this](TVlxAnalyzerPage aPage) { return SelectedRows(aPage).size(); };
  enable(TVlxAnalyzerPage::Hyperlinks, kLocateTopic, selected(TVlxAnalyzerPage::Hyperlinks) > 0);
  const qsizetype library = selected(TVlxAnalyzerPage::LibraryItems);
  enable(TVlxAnalyzerPage::LibraryItems, kLocateItem, library > 0);
  enable(TVlxAnalyzerPage::LibraryItems, kSelectSimilar, library > 0);
  enable(TVlxAnalyzerPage::LibraryItems, kMerge, library > 1);
  enable(TVlxAnalyzerPage::LibraryItems, kDelete, library > 0);
  const qsizetype keywords = selected(TVlxAnalyzerPage::Keywords);
  for (const QString& caption : {kLocateKeyword, kManageTopics, kDelete})
    enable(TVlxAnalyzerPage::Keywords, caption, keywords > 0);
  enable(TVlxAnalyzerPage::Spelling, kSelectInTopic, selected(TVlxAnalyzerPage::Spelling) > 0);
  FExportPageExcel->setEnabled(CurrentPage() != TVlxAnalyzerPage::Charts);
}

// The progress callback processes events during the run, so the check and the disabled button keep
// a second run from starting inside the first. The pages are filled only when the run reports
// success.
void TwinAnalyzer::RunAnalysis() {
  if (FModel->Running()) return;
  FAnalyze->setEnabled(false);
  const bool done = FModel->Run();
  if (done) Fill();
  FAnalyze->setEnabled(true);
  FAnalyze->setText(QStringLiteral("Refresh"));
  FAnalyze->setAccessibleName(FAnalyze->text());
}

void TwinAnalyzer::Fill() {
  FGeneral->clear();
  QTreeWidgetItem* group = nullptr;
  for (const auto& row : FModel->GeneralRows()) {
    // A new heading starts whenever the group differs from the row before, so rows of one group
    // have to be adjacent: A, A, B gives two headings, while A, B, A gives three.
    if (!group || group->text(0) != row.Group) {
      group = new QTreeWidgetItem(FGeneral, {row.Group});
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
    }
    new QTreeWidgetItem(group, {row.Caption, row.Value});
  }
  FGeneral->expandAll();
  FGeneral->resizeColumnToContents(0);
  FChart->SetNodes(FModel->Chart());
  for (auto& [page, table] : FTables) table->Refresh();
  FillKeywords();
  // Called explicitly, because a model reset clears the selection without a selectionChanged
  // signal.
  UpdateActions();
}

void TwinAnalyzer::FillKeywords() {
  // The rows are removed instead of clearing the model, which would take the header label with
  // them.
  FKeywordItems->removeRows(0, FKeywordItems->rowCount());
  const app::TVlxAnalyzerTable& table = FModel->Table(TVlxAnalyzerPage::Keywords);
  for (int row : FModel->VisibleRows(TVlxAnalyzerPage::Keywords)) {
    const QString caption = table.Rows[std::size_t(row)][cols::kwCaption];
    auto* item = new QStandardItem(caption);
    // The page row travels with the item, as its position in the tree differs from it once a
    // filter hides rows.
    item->setData(row, kKeywordRowRole);
    if (app::TVlxAnalyzerModel::IsBrokenCell(TVlxAnalyzerPage::Keywords, cols::kwCaption, caption))
      item->setForeground(Qt::red);
    // A placeholder child, so a row with topics can be expanded; the detail comes on expansion.
    if (table.Rows[std::size_t(row)][cols::kwAssociated] != u"0") item->appendRow(new QStandardItem());
    FKeywordItems->appendRow(item);
  }
}

// Topics below a keyword are ignored. The index is kept as a persistent one, because the tree may
// be refilled before the queued call runs; it then turns invalid instead of pointing at another
// keyword.
void TwinAnalyzer::KeywordExpanded(const QModelIndex& anIndex) {
  if (anIndex.parent().isValid()) return;
  const int row = anIndex.data(kKeywordRowRole).toInt();
  // As the detail request is posted to the window itself, the expansion finishes first.
  QMetaObject::invokeMethod(
      this, [this, row, index = QPersistentModelIndex(anIndex)] { KeywordDetailRequired(row, index); },
      Qt::QueuedConnection);
}

// Fills a keyword with its topics. If the item has gone meanwhile, the model is asked for row -1
// and the tree stays as it is.
void TwinAnalyzer::KeywordDetailRequired(int aRow, QPersistentModelIndex anIndex) {
  QStandardItem* item = anIndex.isValid() ? FKeywordItems->itemFromIndex(anIndex) : nullptr;
  const std::vector<QStringList> detail = FModel->KeywordDetail(item ? aRow : -1);
  if (!item) return;
  // Removes the placeholder, or topics from an earlier request, so that repeated requests do not
  // list a topic twice.
  item->removeRows(0, item->rowCount());
  for (const QStringList& topic : detail) {
    auto* child = new QStandardItem(topic[cols::kwdCaption]);
    child->setData(topic[cols::kwdTopicId], Qt::UserRole + 2);
    item->appendRow(child);
  }
}

void TwinAnalyzer::KeywordCollapsed(const QModelIndex& anIndex) {
  if (anIndex.parent().isValid()) return;
  QStandardItem* item = FKeywordItems->itemFromIndex(anIndex);
  if (!item) return;
  // Dropped, so the next expansion fills it again.
  item->removeRows(0, item->rowCount());
  // An empty child again, without which the row would lose its expansion mark.
  item->appendRow(new QStandardItem());
}

// The model's filter is set first, since the views read their visible rows from it. The refill
// drops the selection, so the actions are updated last.
void TwinAnalyzer::ApplyFilter(TVlxAnalyzerPage aPage, TVlxAnalyzerFilter aFilter) {
  FModel->SetFilter(aPage, aFilter);
  if (aPage == TVlxAnalyzerPage::Keywords) FillKeywords();
  else if (const auto it = FTables.find(aPage); it != FTables.end()) it->second->Refresh();
  UpdateActions();
}

// Filter commands return before the selection is read. The other commands use the focused row, the
// selected rows or both, taken once here, before an action can change them.
void TwinAnalyzer::RunAction(TVlxAnalyzerPage aPage, const QString& aCaption) {
  if (aCaption == kClearFilter) return ApplyFilter(aPage, TVlxAnalyzerFilter::None);
  if (aCaption == kBrokenOnly) return ApplyFilter(aPage, TVlxAnalyzerFilter::BrokenOnly);
  if (aCaption == kUnusedOnly) return ApplyFilter(aPage, TVlxAnalyzerFilter::UnusedOnly);
  const int focused = FocusedRow(aPage);
  const QList<int> selected = SelectedRows(aPage);
  if (aCaption == kLocateTopic || aCaption == kLocateItem || aCaption == kSelectInTopic) {
    // Anchors locate without a selection; the others need one.
    if (aPage != TVlxAnalyzerPage::Anchors && selected.isEmpty()) return;
    FModel->Locate(aPage, focused);
    return;
  }
  if (aCaption == kSelectSimilar) {
    // An empty answer leaves the present selection alone; otherwise the focus stays on the row the
    // search started from.
    const QList<int> rows = FModel->SelectSimilar(focused);
    if (!rows.isEmpty()) SelectRows(aPage, rows, focused);
    return;
  }
  if (aCaption == kMerge) {
    // The merge model and its window are locals of this callback and end with it, and the window
    // works on the model by reference, so the model is declared first.
    FModel->MergeSelected(selected, [this](const QStringList& anIds) {
      app::TVlxLibItemMergeModel merge(FModel->Session(), anIds);
      merge.SaveFrame = [this] {
        // A missing hook, no frame or a frame of another type all give null, and nothing is saved.
        if (auto* frame = qobject_cast<TfrmBase*>(CurrentFrame ? CurrentFrame() : nullptr)) frame->SaveContentToDb();
      };
      merge.UpdateFrame = [this] { UpdateFrame(); };
      TwinAnalyzerMerge window(merge, this);
      window.MergeItems();
    });
    return;
  }
  if (aCaption == kDelete) {
    if (selected.isEmpty()) return;
    if (aPage == TVlxAnalyzerPage::LibraryItems) FModel->DeleteLibraryItems(selected);
    else if (aPage == TVlxAnalyzerPage::Keywords) FModel->DeleteKeywords(selected);
    return;
  }
  if (aCaption == kLocateKeyword || aCaption == kManageTopics) {
    if (selected.isEmpty()) return;
    // With several keywords selected the first one is located. This precedes the command for the
    // associated topics, which is given no keyword of its own.
    FModel->LocateKeyword(selected.front());
    if (aCaption == kManageTopics && RunCommand) RunCommand(QStringLiteral("actnKeywordAssociatedTopics"));
  }
}

// The open frame saves its content before the window appears, so that edits still held there are
// stored first.
void TwinAnalyzer::ShowAndFocus() {
  if (auto* frame = qobject_cast<TfrmBase*>(CurrentFrame ? CurrentFrame() : nullptr)) frame->SaveContentToDb();
  show();
  raise();
  activateWindow();
}

void TwinAnalyzer::UpdateFrame() {
  if (auto* frame = qobject_cast<TfrmBase*>(CurrentFrame ? CurrentFrame() : nullptr)) frame->UpdateContent();
}

// Closing through the button, Escape or the title bar ends here, as does the project's closing.
// The window is hidden before it is emptied, so the user does not see the pages being cleared.
void TwinAnalyzer::reject() {
  UpdateFrame();
  QDialog::reject();
  ResetWindow();
}

// Does nothing during a run, whose rows would otherwise vanish beneath it. Fill then shows the
// emptied model, and the window returns to its first state with the general page in front.
void TwinAnalyzer::ResetWindow() {
  if (FModel->Running()) return;
  FModel->Reset();
  FAnalyze->setText(QStringLiteral("Analyze"));
  FAnalyze->setAccessibleName(FAnalyze->text());
  Fill();
  FChart->SetNodes({});
  ShowPage(TVlxAnalyzerPage::General);
}

// Answers an empty string when no file was chosen, which both export methods take as a cancel. A
// ChooseSaveFile hook, when set, replaces the dialog and gets the same request.
QString TwinAnalyzer::AskExportFile() {
  app::TVlxFileDialogRequest request;
  request.DefaultExt = QStringLiteral("xlsx");
  request.Filter = QStringLiteral("Excel file  (*.xlsx)|*.xlsx|All Files  (*.*)|*.*");
  request.FilterIndex = 1;
  if (auto settings = di::FindService<services::IVlxCliOptionsSettings>())
    request.InitialDir = settings->GetOutputUserPath();
  if (ChooseSaveFile) return ChooseSaveFile(request);
  TVlxGeneralDialogs dialogs(this);
  return dialogs.ChooseSaveFile(request);
}

void TwinAnalyzer::ExportAllToExcel() {
  const QString file = AskExportFile();
  if (!file.isEmpty()) FModel->ExportAll(file);
}

void TwinAnalyzer::ExportPageToExcel() {
  // The chart has no rows for a sheet, the same rule by which UpdateActions disables the menu
  // entry.
  if (CurrentPage() == TVlxAnalyzerPage::Charts) return;
  const QString file = AskExportFile();
  if (!file.isEmpty()) FModel->ExportPage(CurrentPage(), file);
}

// Builds the report of the current page or of all pages. The image names are no files: Print
// registers pictures under exactly these names, and the conditions for using them match there.
QString TwinAnalyzer::ReportHtml(bool isAll) const {
  QString html = QStringLiteral("<html><body>");
  const auto pageBreak = QStringLiteral("<div style=\"page-break-before: always\"></div>");
  const auto section = [&](TVlxAnalyzerPage aPage) {
    html += QStringLiteral("<h2>%1</h2>").arg(Escaped(app::AnalyzerPageCaption(aPage)));
    if (aPage == TVlxAnalyzerPage::Charts) {
      if (!FModel->Chart().empty()) html += QStringLiteral("<p><img src=\"chart.png\" width=\"640\"></p>");
      return;
    }
    const std::vector<QStringList> rows = FModel->SheetRows(aPage, true);
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      html += QStringLiteral("<tr>");
      // The first row holds the column captions. On the general page a row with an empty second
      // cell is a group and is set as a heading too; value(1) also copes with a row of one cell.
      const bool heading = r == 0 || (aPage == TVlxAnalyzerPage::General && rows[r].value(1).isEmpty());
      for (const QString& cell : rows[r])
        html +=
            (heading ? QStringLiteral("<th align=\"left\">%1</th>") : QStringLiteral("<td>%1</td>")).arg(Escaped(cell));
      html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
  };
  if (isAll) {
    if (WindowIcons()) html += QStringLiteral("<p align=\"center\"><img src=\"cover.png\"></p>");
    html += QStringLiteral("<h1 align=\"center\">%1</h1>").arg(Escaped(kReportTitle));
    for (TVlxAnalyzerPage page :
         {TVlxAnalyzerPage::General, TVlxAnalyzerPage::Charts, TVlxAnalyzerPage::Hyperlinks, TVlxAnalyzerPage::Anchors,
          TVlxAnalyzerPage::LibraryItems, TVlxAnalyzerPage::Keywords, TVlxAnalyzerPage::Spelling}) {
      // A break before each page, the first included, leaves the cover picture and title on a
      // sheet of their own.
      html += pageBreak;
      section(page);
    }
  } else {
    section(CurrentPage());
  }
  return html + QStringLiteral("</body></html>");
}

void TwinAnalyzer::PrintAll() { Print(true); }

void TwinAnalyzer::PrintPage() { Print(false); }

void TwinAnalyzer::Print(bool isAll) {
  QTextDocument document;
  document.setMetaInformation(QTextDocument::DocumentTitle, kReportTitle);
  // The pictures are registered before the HTML is set, so they are there when the document first
  // looks them up by name.
  if (!FModel->Chart().empty())
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")), FChart->Picture());
  if (WindowIcons())
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("cover.png")),
                         HeaderImage(app::aiAnalyze).toImage());
  document.setHtml(ReportHtml(isAll));
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(kReportTitle);
  printer.setCreator(QStringLiteral("Vellarix"));
  QWidget* owner = parentWidget();
  // Hidden, not rejected, so the results survive the preview and are back when show is called at
  // the end.
  hide();
  {
    QPrintPreviewDialog preview(&printer, owner);
    preview.setWindowTitle(kReportTitle);
    preview.resize(950, 750);
    // Centres on the parent's frame, else on the available screen. Without either the rectangle is
    // invalid and the position is left to the system.
    const QRect around = owner ? owner->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (around.isValid()) preview.move(around.center() - QPoint(950 / 2, 750 / 2));
    TPreviewSize size(preview);
    auto settings = di::FindService<services::IVlxCliOptionsSettings>();
    // Comes after the default size of 950 by 750, so a stored size replaces it.
    if (settings) settings->FormSizeLoad(&size);
    // The preview asks again whenever it has to redraw, for instance after a change of paper. The
    // document is captured by reference and outlives the dialog's exec.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* aPrinter) { document.print(aPrinter); });
    // Runs before exec, which blocks until the preview is closed, so this is the point at which a
    // caller can still reach the dialog.
    if (PreviewShown) PreviewShown(preview);
    preview.exec();
    if (settings) settings->FormSizeSave(&size);
  }
  show();
}

}  // namespace vlx::ui
