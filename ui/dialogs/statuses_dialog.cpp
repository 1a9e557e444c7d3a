/*
 * Edits a project's statuses in a grid that is only a view of FEditor. Each command changes
 * FEditor and then has ShowRows rebuild the grid from it, so row numbers in the grid and in the
 * editor stay equal; a caption typed in the grid goes straight to the editor without a rebuild.
 * FFilling separates the rebuild's own cell changes from the user's. Nothing is applied until OK
 * calls Apply.
 */
#include "ui/dialogs/statuses_dialog.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/actions/action_images.h"

namespace vlx::ui {

namespace {
// The values are the grid's column positions and must keep the order of the header labels set in
// the constructor.
enum TColumn { colId = 0, colCaption = 1, colOrder = 2, colColor = 3 };

// Red sits in the lowest byte, the reverse of the usual RRGGBB. 0x000080 gives red 128, green 0,
// blue 0, which is maroon and not navy.
QColor ToQColor(std::int32_t aColor) { return QColor(aColor & 0xFF, (aColor >> 8) & 0xFF, (aColor >> 16) & 0xFF); }
// The inverse of ToQColor, with alpha dropped. Yellow (255, 255, 0) gives 255 + 255 * 256 = 65535,
// which is 0x00FFFF.
std::int32_t FromQColor(const QColor& aColor) { return aColor.red() + aColor.green() * 256 + aColor.blue() * 65536; }

// The text is in web order, red first: 0x000080 shows as "#800000".
QString HexOf(std::int32_t aColor) { return ToQColor(aColor).name(QColor::HexRgb).toUpper(); }

QIcon Swatch(std::int32_t aColor) {
  QPixmap pixmap(16, 16);
  pixmap.fill(ToQColor(aColor));
  QPainter painter(&pixmap);
  painter.setPen(Qt::darkGray);
  // Qt's outline reaches one pixel past the given width and height, so 15 frames all 16 pixels;
  // with 16 the right and bottom edges would fall outside the pixmap.
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}
}  // namespace

// The order matters: ChooseColor maps entry n of a row's colour list to element n - 1 here, so
// "Black" is entry 1 and "Aqua" entry 16.
const std::vector<TVlxNamedColor>& Html4Colors() {
  static const std::vector<TVlxNamedColor> colors{
      {"Black", 0x000000},  {"Silver", 0xC0C0C0}, {"Gray", 0x808080},  {"White", 0xFFFFFF},
      {"Maroon", 0x000080}, {"Red", 0x0000FF},    {"Purple", 0x800080}, {"Fuchsia", 0xFF00FF},
      {"Green", 0x008000},  {"Lime", 0x00FF00},   {"Olive", 0x008080},  {"Yellow", 0x00FFFF},
      {"Navy", 0x800000},   {"Blue", 0xFF0000},   {"Teal", 0x808000},   {"Aqua", 0xFFFF00}};
  return colors;
}

TwinStatus::TwinStatus(const data::TVlxProjectScope& aScope, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winStatus"), QStringLiteral("Define available statuses"),
                     QStringLiteral("Add, remove and setup topic statuses"), aParent),
      FEditor(aScope) {
  SetHeaderImage(app::aiProjectOptions);
  auto* layout = new QVBoxLayout(Body());
  auto* create = new QGroupBox(QStringLiteral("Create status"), Body());
  auto* createRow = new QHBoxLayout(create);
  FEdStatus = new QLineEdit(create);
  FEdStatus->setObjectName(QStringLiteral("edStatus"));
  FEdStatus->setAccessibleName(QStringLiteral("Create status"));
  FBtnAdd = new QPushButton(QStringLiteral("Add"), create);
  FBtnAdd->setObjectName(QStringLiteral("btnAddStatus"));
  FBtnAdd->setToolTip(QStringLiteral("Create a new status"));
  // A click on "Add" leaves the focus in the edit box, ready for the next status.
  FBtnAdd->setFocusPolicy(Qt::NoFocus);
  // textChanged has not fired for the empty box, so the first state is set by hand.
  FBtnAdd->setEnabled(false);
  createRow->addWidget(FEdStatus, 1);
  createRow->addWidget(FBtnAdd);
  layout->addWidget(create);

  auto* available = new QGroupBox(QStringLiteral("Available statuses"), Body());
  auto* availableLayout = new QVBoxLayout(available);
  auto* toolbar = new QToolBar(available);
  FActUp = toolbar->addAction(QStringLiteral("Move up"));
  FActDown = toolbar->addAction(QStringLiteral("Move down"));
  toolbar->addSeparator();
  FActDelete = toolbar->addAction(QStringLiteral("Delete"));
  FGrid = new QTableWidget(0, 4, available);
  FGrid->setObjectName(QStringLiteral("grdStatus"));
  FGrid->setAccessibleName(QStringLiteral("Available statuses"));
  FGrid->setHorizontalHeaderLabels(
      {QStringLiteral("idstatus"), QStringLiteral("Caption"), QStringLiteral("order"), QStringLiteral("Color")});
  FGrid->setColumnHidden(colId, true);
  FGrid->setColumnHidden(colOrder, true);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGrid->verticalHeader()->hide();
  FGrid->horizontalHeader()->setSectionResizeMode(colCaption, QHeaderView::Stretch);
  FGrid->horizontalHeader()->setSectionResizeMode(colColor, QHeaderView::ResizeToContents);
  availableLayout->addWidget(toolbar);
  availableLayout->addWidget(FGrid, 1);
  layout->addWidget(available, 1);
  resize(460, 460);

  FEdStatus->installEventFilter(this);
  connect(FEdStatus, &QLineEdit::textChanged, this,
          [this](const QString& aText) { FBtnAdd->setEnabled(app::TVlxStatusesEditor::CanAdd(aText)); });
  connect(FBtnAdd, &QPushButton::clicked, this, &TwinStatus::AddStatus);
  connect(FActUp, &QAction::triggered, this, [this] { MoveStatus(true); });
  connect(FActDown, &QAction::triggered, this, [this] { MoveStatus(false); });
  connect(FActDelete, &QAction::triggered, this, &TwinStatus::DeleteStatuses);
  connect(FGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* anItem) {
    // Only the caption is edited as text. Without the FFilling test, each caption ShowRows puts in
    // the grid would be written back to the editor.
    if (!FFilling && anItem->column() == colCaption) FEditor.SetCaption(anItem->row(), anItem->text());
  });
  // Both signals are needed: moving depends on the selection, deleting on the current row, and
  // either can change without the other.
  connect(FGrid, &QTableWidget::itemSelectionChanged, this, &TwinStatus::UpdateActions);
  connect(FGrid, &QTableWidget::currentCellChanged, this, &TwinStatus::UpdateActions);

  FEditor.Load();
  // With no statuses there is no row to focus, and -1 tells ShowRows so.
  ShowRows(FEditor.Rows().empty() ? -1 : 0);
}

// Rebuilds every row; the grid frees the items and combo boxes it replaces. A row outside the
// range, such as -1, leaves the current cell alone.
void TwinStatus::ShowRows(int aFocusedRow) {
  FFilling = true;
  const auto& rows = FEditor.Rows();
  FGrid->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const app::TVlxStatusRow& row = rows[r];
    FGrid->setItem(r, colId, new QTableWidgetItem(row.Id));
    FGrid->setItem(r, colCaption, new QTableWidgetItem(row.Caption));
    FGrid->setItem(r, colOrder, new QTableWidgetItem(QString::number(row.Order)));
    auto* colors = new QComboBox(FGrid);
    colors->setAccessibleName(QStringLiteral("Color"));
    // Entry 0 is the row's present colour, so the closed list shows it. The 16 named colours
    // follow as entries 1 to 16, and "More colors..." is entry 17; ChooseColor relies on these
    // positions.
    colors->addItem(Swatch(row.Color), HexOf(row.Color));
    for (const TVlxNamedColor& named : Html4Colors())
      colors->addItem(Swatch(named.Color), QStringLiteral("%1 (%2)").arg(QLatin1String(named.Name), HexOf(named.Color)));
    colors->addItem(QStringLiteral("More colors..."));
    colors->setEnabled(!FEditor.IsBuiltIn(r));
    // activated fires only for a user's choice, not while entries are added. The captured row
    // stays right because any change of the row order goes through ShowRows, which makes new combo
    // boxes.
    connect(colors, &QComboBox::activated, this, [this, r](int anEntry) { ChooseColor(r, anEntry); });
    FGrid->setCellWidget(r, colColor, colors);
  }
  FFilling = false;
  if (aFocusedRow >= 0 && aFocusedRow < int(rows.size())) {
    FGrid->setCurrentCell(aFocusedRow, colCaption);
    FGrid->selectRow(aFocusedRow);
  }
  UpdateActions();
}

// Entry 6 is named[5], "Red", 0x0000FF. Entry 17 opens the colour dialog, where cancelling gives
// an invalid colour and keeps the old one. Entry 0 keeps it as well.
void TwinStatus::ChooseColor(int aRow, int anEntry) {
  const auto& named = Html4Colors();
  std::int32_t color = FEditor.Rows()[aRow].Color;
  if (anEntry >= 1 && anEntry <= int(named.size())) {
    color = named[anEntry - 1].Color;
  } else if (anEntry == int(named.size()) + 1) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
    if (chosen.isValid()) color = FromQColor(chosen);
  }
  FEditor.SetColor(aRow, color);
  // The list shows the row's colour again (a deferred refill: the combo box is its sender).
  QMetaObject::invokeMethod(this, [this, aRow] { ShowRows(aRow); }, Qt::QueuedConnection);
}

void TwinStatus::UpdateActions() {
  const bool selected = FGrid->selectionModel() && FGrid->selectionModel()->hasSelection();
  FActUp->setEnabled(selected);
  FActDown->setEnabled(selected);
  // currentRow is -1 when the grid has no current cell, and CanDelete is asked with that value
  // too.
  FActDelete->setEnabled(FEditor.CanDelete(FGrid->currentRow()));
}

// Enter in the edit box adds the status. The key is consumed even while "Add" is disabled;
// otherwise it would go on to the dialog and could press its default button.
bool TwinStatus::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (aWatched == FEdStatus && anEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(anEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (FBtnAdd->isEnabled()) AddStatus();
      return true;
    }
  }
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

void TwinStatus::AddStatus() {
  const int row = FEditor.Add(FEdStatus->text());
  // A refused status leaves the text in the box to be corrected.
  if (row < 0) return;
  ShowRows(row);
  FEdStatus->clear();
  FEdStatus->setFocus();
}

void TwinStatus::MoveStatus(bool isUp) {
  // The row returned by Move gets the focus, so repeated clicks keep acting on that row.
  ShowRows(FEditor.Move(FGrid->currentRow(), isUp));
}

void TwinStatus::DeleteStatuses() {
  if (!FEditor.CanDelete(FGrid->currentRow())) return;
  std::vector<int> rows;
  for (const QModelIndex& index : FGrid->selectionModel()->selectedRows()) rows.push_back(index.row());
  // The current cell can exist without a selected row; the current row alone is then deleted.
  if (rows.empty()) rows.push_back(FGrid->currentRow());
  FEditor.Delete(rows);
  // The grid still has its old current row here. Deleting row 4 of 5 leaves 4 rows, and min(4, 3)
  // focuses the new last one. If none are left the result is -1 and nothing is focused.
  ShowRows(std::min(FGrid->currentRow(), int(FEditor.Rows().size()) - 1));
}

void TwinStatus::accept() {
  FEditor.Apply();
  TVlxDialogBase::accept();
}

}  // namespace vlx::ui
