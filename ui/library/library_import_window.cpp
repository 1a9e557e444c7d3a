/*
 * Collects files in a grid, lets the user choose how each is imported, and imports them into a
 * chosen library folder. A model object holds the rows; the grid is a sorted picture of it that is
 * rebuilt from scratch after nearly every change. Since sorting changes the order, each cell
 * carries the index of its model row, and edits, toggles and removals go through that index.
 * Showing the dialog resets it, so files handed over beforehand are kept aside and added
 * afterwards. Accepting it runs the import before the dialog closes.
 */
#include "ui/library/library_import_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"
#include "ui/general/general_dialogs.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {

namespace {

using app::TVlxLibraryImportRow;

// The order must match the header labels set in the constructor; colCount gives the grid its
// number of columns.
enum TColumn { colName, colImportAs, colSource, colFilePath, colInitialKind, colCount };
// Index of the row in FModel.Rows(). It differs from the grid row as soon as sorting moves
// anything, so code must not pass a grid row to the model.
constexpr int KModelRowRole = Qt::UserRole + 1;
// The raw value behind a cell's caption, by which the combo box editors find the current choice.
constexpr int KValueRole = Qt::UserRole + 2;

// Returns a reference to one shared function, so SetLibraryFolderCreator can assign through it. It
// is empty until set, and callers test it first.
std::function<QString(QWidget*)>& FolderCreator() {
  static std::function<QString(QWidget*)> creator;
  return creator;
}

QIcon LibraryIcon(int anIndex) {
  // Without an icon set the cells get an empty icon and still show their text.
  const TVlxIcons* icons = WindowIcons();
  return icons ? icons->List(TVlxIconListKind::LibraryIcons).Icon(anIndex) : QIcon();
}
QIcon ActionIcon(int anIndex) {
  const TVlxIcons* icons = WindowIcons();
  return icons ? icons->ActionIcon(anIndex, false) : QIcon();
}

// The grid: the text shown while it is empty, and files dropped on it.
class TImportGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // Receives the local paths of a drop; the list is empty when none of the dropped items was a
  // local file.
  std::function<void(const QStringList&)> FilesDropped;

 protected:
  void paintEvent(QPaintEvent* anEvent) override {
    // The base class paints first, so that the hint lies on top of the empty grid. It is drawn on
    // the viewport because that is the surface a scroll area paints in.
    QTableWidget::paintEvent(anEvent);
    if (rowCount() > 0) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter,
                     QStringLiteral("<Add or Drag-and-drop files / folders to import>"));
  }
  void dragEnterEvent(QDragEnterEvent* anEvent) override {
    // The copy action tells the source that its files stay where they are; a move could make it
    // remove them.
    if (anEvent->mimeData()->hasUrls()) anEvent->setDropAction(Qt::CopyAction), anEvent->accept();
  }
  // The base class judges each position by whether the cell below takes a drop. Overriding this
  // accepts files anywhere on the grid, including the empty area.
  void dragMoveEvent(QDragMoveEvent* anEvent) override {
    if (anEvent->mimeData()->hasUrls()) anEvent->setDropAction(Qt::CopyAction), anEvent->accept();
  }
  void dropEvent(QDropEvent* anEvent) override {
    QStringList files;
    // Links that are not local files, such as web addresses, are left out.
    for (const QUrl& url : anEvent->mimeData()->urls())
      if (url.isLocalFile()) files << url.toLocalFile();
    anEvent->setDropAction(Qt::CopyAction);
    anEvent->accept();
    if (FilesDropped) FilesDropped(files);
  }
};

// The "Import As" and "Source" editors: the values the row's rules offer.
class TChoiceDelegate : public QStyledItemDelegate {
 public:
  // The first argument of aChoices and aCommit is a model row, not a grid row. The same class
  // serves both columns; the three functions make the difference.
  TChoiceDelegate(std::function<QList<int>(int)> aChoices, std::function<QString(int)> aCaption,
                  std::function<void(int, int)> aCommit, QObject* aParent)
      : QStyledItemDelegate(aParent),
        FChoices(std::move(aChoices)),
        FCaption(std::move(aCaption)),
        FCommit(std::move(aCommit)) {}
  QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem&, const QModelIndex& anIndex) const override {
    auto* box = new QComboBox(aParent);
    // Each entry stores its value next to the caption, so setModelData can read a number and need
    // not parse text.
    for (int value : FChoices(anIndex.data(KModelRowRole).toInt())) box->addItem(FCaption(value), value);
    return box;
  }
  void setEditorData(QWidget* anEditor, const QModelIndex& anIndex) const override {
    auto* box = static_cast<QComboBox*>(anEditor);
    // findData returns -1 when the current value is not among those offered; the first entry is
    // then preselected.
    box->setCurrentIndex(std::max(0, box->findData(anIndex.data(KValueRole))));
  }
  void setModelData(QWidget* anEditor, QAbstractItemModel*, const QModelIndex& anIndex) const override {
    auto* box = static_cast<QComboBox*>(anEditor);
    // Writes through the callback and not into the grid's own model. The callback rebuilds the
    // grid, so anIndex must not be used after this call; both arguments are read before it starts.
    FCommit(anIndex.data(KModelRowRole).toInt(), box->currentData().toInt());
  }

 private:
  std::function<QList<int>(int)> FChoices;
  std::function<QString(int)> FCaption;
  std::function<void(int, int)> FCommit;
};

}  // namespace

// Keeps this window independent of the dialog that creates folders. An empty function makes
// CreateFolder do nothing and greys out its link on the next show.
void SetLibraryFolderCreator(std::function<QString(QWidget*)> aCreator) { FolderCreator() = std::move(aCreator); }

TwinLibraryImport::TwinLibraryImport(const data::TVlxProjectScope& aScope, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winLibraryImport"), QStringLiteral("Mass import files into the library"),
                     QStringLiteral("Choose which files to import within the library and how they are imported."),
                     aParent),
      FModel(aScope) {
  setWindowTitle(QStringLiteral("Library item import"));
  SetHeaderImage(app::aiImport);
  auto* layout = new QVBoxLayout(Body());

  auto* toolbar = new QToolBar(QStringLiteral("Import items"), Body());
  toolbar->setObjectName(QStringLiteral("tbImportItems"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* add = toolbar->addAction(QStringLiteral("Add files..."));
  add->setObjectName(QStringLiteral("actnAddFiles"));
  add->setIconText(add->text());
  FActRemove = toolbar->addAction(QStringLiteral("Remove items"));
  FActRemove->setObjectName(QStringLiteral("actnRemoveItems"));
  auto* menu = new QMenu(this);
  QAction* togglePicture = menu->addAction(QStringLiteral("Toggle picture / image map"));
  togglePicture->setObjectName(QStringLiteral("actnTogglePictureImageMap"));
  QAction* toggleSource = menu->addAction(QStringLiteral("Toggle included / external"));
  toggleSource->setObjectName(QStringLiteral("actnToggleIncludedExternal"));
  FBtnUpdate = new QToolButton(toolbar);
  FBtnUpdate->setObjectName(QStringLiteral("btnUpdateSelection"));
  FBtnUpdate->setText(QStringLiteral("Update selection"));
  FBtnUpdate->setMenu(menu);
  FBtnUpdate->setPopupMode(QToolButton::InstantPopup);
  toolbar->addWidget(FBtnUpdate);
  layout->addWidget(toolbar);

  auto* grid = new TImportGrid(0, colCount, Body());
  FGrid = grid;
  FGrid->setObjectName(QStringLiteral("grdItems"));
  FGrid->setAccessibleName(QStringLiteral("Items"));
  FGrid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Import As"), QStringLiteral("Source"),
                                    QStringLiteral("File Path"), QStringLiteral("Initial Item Kind")});
  // The path and the initial kind are filled in like the other columns but kept out of the user's
  // view.
  FGrid->setColumnHidden(colFilePath, true);
  FGrid->setColumnHidden(colInitialKind, true);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGrid->verticalHeader()->hide();
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  FGrid->setAcceptDrops(true);
  FGrid->viewport()->setAcceptDrops(true);
  // Dropped files are added to the list as a whole and sorted by name, so a marker for an insert
  // position would mislead.
  FGrid->setDropIndicatorShown(false);
  grid->FilesDropped = [this](const QStringList& aFiles) { AddFiles(aFiles); };
  // The choices depend on the kind found when the file was added, not on the current one, so a
  // changed row can be changed back. value() returns a default row for an index out of range
  // instead of failing.
  FGrid->setItemDelegateForColumn(
      colImportAs,
      new TChoiceDelegate(
          [this](int aRow) { return app::LibraryImportKindChoices(FModel.Rows().value(aRow).InitialKind); },
          app::LibraryImportKindCaption,
          [this](int aRow, int aValue) {
            FModel.SetImportAs(aRow, aValue);
            ShowRows();
          },
          this));
  // Here the choices follow the current "Import As" value, so they can differ after that column
  // was edited.
  FGrid->setItemDelegateForColumn(
      colSource, new TChoiceDelegate(
                     [this](int aRow) { return app::LibraryImportSourceChoices(FModel.Rows().value(aRow).ImportAs); },
                     app::LibraryImportSourceCaption,
                     [this](int aRow, int aValue) {
                       FModel.SetSource(aRow, aValue);
                       ShowRows();
                     },
                     this));
  layout->addWidget(FGrid, 1);

  auto* options = new QGridLayout;
  auto* parentLabel = new QLabel(QStringLiteral("Parent folder :"), Body());
  FCbParent = new QComboBox(Body());
  FCbParent->setObjectName(QStringLiteral("cmbParentFolder"));
  FCbParent->setAccessibleName(QStringLiteral("Parent folder"));
  parentLabel->setBuddy(FCbParent);
  auto* createFolder = new QLabel(QStringLiteral("<a href=\"create\">Create folder...</a>"), Body());
  createFolder->setObjectName(QStringLiteral("lblCreateFolder"));
  FCbRelative = new QCheckBox(QStringLiteral("Set external files' paths as relative to the project path"), Body());
  FCbRelative->setObjectName(QStringLiteral("chkRelativePaths"));
  FCbRelative->setToolTip(QStringLiteral(
      "If unchecked, file paths will be absolute. This could cause problem when moving the project to another "
      "computer. If the project hasn't been saved yet, this option is grayed out."));
  options->addWidget(parentLabel, 0, 0);
  options->addWidget(FCbParent, 0, 1);
  options->addWidget(createFolder, 0, 2);
  options->addWidget(FCbRelative, 1, 0, 1, 3);
  options->setColumnStretch(1, 1);
  layout->addLayout(options);
  FProgress = new QProgressBar(Body());
  FProgress->setObjectName(QStringLiteral("pbImport"));
  FProgress->hide();
  layout->addWidget(FProgress);

  connect(add, &QAction::triggered, this, &TwinLibraryImport::AddFilesFromDialog);
  connect(FActRemove, &QAction::triggered, this, &TwinLibraryImport::RemoveItems);
  // The selection is read first, because ShowRows empties the grid and loses it. It is restored by
  // model row, since the rows may have moved in the sort order.
  connect(togglePicture, &QAction::triggered, this, [this] {
    const QList<int> rows = SelectedRows();
    FModel.TogglePictureImageMap(rows);
    ShowRows();
    SelectRows(rows);
  });
  connect(toggleSource, &QAction::triggered, this, [this] {
    const QList<int> rows = SelectedRows();
    FModel.ToggleIncludedExternal(rows);
    ShowRows();
    SelectRows(rows);
  });
  connect(createFolder, &QLabel::linkActivated, this, &TwinLibraryImport::CreateFolder);
  connect(FCbRelative, &QCheckBox::toggled, this, [this](bool isChecked) { FModel.SetRelativePaths(isChecked); });
  // The signal also fires while ShowRows fills the cells, hence FFilling. Names are the one column
  // taken from here; the two choice columns reach the model through their delegates.
  connect(FGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* anItem) {
    if (!FFilling && anItem->column() == colName) FModel.SetName(anItem->data(KModelRowRole).toInt(), anItem->text());
  });
  connect(FGrid, &QTableWidget::itemSelectionChanged, this, &TwinLibraryImport::UpdateCommands);

  // A replaceable function, so files can be supplied without the system's file dialog.
  ChooseFiles = [this] {
    return QFileDialog::getOpenFileNames(this, QString(), QString(),
                                         QtFileFilters(app::LibraryImportAddFilesFilter()).join(QStringLiteral(";;")));
  };
  resize(640, 480);
  Reset();
}

// Brings the model and the widgets back to the empty state. The folder list is left empty here;
// showEvent fills it afterwards.
void TwinLibraryImport::Reset() {
  FModel.Reset();
  ShowRows();
  FProgress->setValue(0);
  FProgress->hide();
  FCbParent->clear();
  FCbRelative->setChecked(false);
  // The model decides whether relative paths are possible, so this is asked after it was reset.
  FCbRelative->setEnabled(FModel.RelativePathsAllowed());
}

// The files are put aside, not added, because showing the dialog calls Reset and would throw the
// rows away again.
int TwinLibraryImport::ShowImportForFiles(const QStringList& aFileList) {
  FFileListToImport = aFileList;
  return exec();
}

void TwinLibraryImport::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Resetting then would discard the user's list.
  if (anEvent->spontaneous()) return;
  Reset();
  // Without the library item dialog there is no folder to create.
  if (auto* createFolder = findChild<QLabel*>(QStringLiteral("lblCreateFolder")))
    createFolder->setEnabled(bool(FolderCreator()));
  FModel.LoadParentFolders();
  // Preselects the first folder; without folders, value(0) gives a default entry.
  ShowFolders(FModel.ParentFolders().value(0).Id);
  if (!FFileListToImport.isEmpty()) {
    FModel.AddItems(FFileListToImport);
    // Cleared after use, so showing the same dialog again does not add the files a second time.
    FFileListToImport.clear();
    ShowRows();
  }
}

// Rebuilds the grid from the model. Selection, an open cell editor and a sort order chosen by the
// user are lost; callers that need the selection save it before.
void TwinLibraryImport::ShowRows() {
  FFilling = true;
  // With sorting on, the grid would move a row as soon as its name is set, and the remaining cells
  // for index i would land in another row.
  FGrid->setSortingEnabled(false);
  FGrid->setRowCount(0);
  const auto& rows = FModel.Rows();
  FGrid->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const TVlxLibraryImportRow& row = rows[i];
    // Each cell gets the model row, so any of them leads back to the model wherever sorting puts
    // it.
    auto put = [&](int aColumn, const QString& aText, const QVariant& aValue, const QIcon& anIcon, bool isEditable) {
      auto* item = new QTableWidgetItem(anIcon, aText);
      item->setData(KModelRowRole, i);
      item->setData(KValueRole, aValue);
      if (!isEditable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      FGrid->setItem(i, aColumn, item);
    };
    put(colName, row.Name, row.Name, QIcon(), true);
    put(colImportAs, app::LibraryImportKindCaption(row.ImportAs), row.ImportAs, LibraryIcon(row.ImportAs), true);
    put(colSource, app::LibraryImportSourceCaption(row.Source), row.Source,
        ActionIcon(row.Source == 1 ? 130 : app::aiImport), true);
    put(colFilePath, row.FilePath, row.FilePath, QIcon(), false);
    put(colInitialKind, QString::number(row.InitialKind), row.InitialKind, QIcon(), true);
  }
  FGrid->setSortingEnabled(true);
  // Each rebuild returns to ascending names.
  FGrid->sortByColumn(colName, Qt::AscendingOrder);
  FFilling = false;
  // Repaints the viewport, so the hint for an empty grid appears or goes away with the rows.
  FGrid->viewport()->update();
  UpdateCommands();
}

void TwinLibraryImport::ShowFolders(const QString& aSelectId) {
  FCbParent->clear();
  for (const auto& folder : FModel.ParentFolders())
    FCbParent->addItem(LibraryIcon(folder.ImageIndex), folder.Caption, folder.Id);
  // Each entry carries its folder id as data, which accept reads as the import target.
  FCbParent->setCurrentIndex(FModel.IndexOfFolder(aSelectId));
}

// Model rows in the order the grid shows them. If the model holds "b" and then "a", sorting gives
// 1, 0.
QList<int> TwinLibraryImport::ShownRows() const {
  QList<int> rows;
  for (int i = 0; i < FGrid->rowCount(); ++i) rows << FGrid->item(i, colName)->data(KModelRowRole).toInt();
  return rows;
}

// Asking for one column yields one index per selected row, not one per cell. The result holds
// model rows, ready for the model's methods.
QList<int> TwinLibraryImport::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : FGrid->selectionModel()->selectedRows(colName))
    rows << index.data(KModelRowRole).toInt();
  return rows;
}

void TwinLibraryImport::SelectRows(const QList<int>& aModelRows) {
  FGrid->clearSelection();
  const auto mode = FGrid->selectionMode();
  // In extended selection each selectRow call replaces the selection, so just the last row would
  // remain. Multi selection adds rows; the former mode is restored afterwards.
  FGrid->setSelectionMode(QAbstractItemView::MultiSelection);
  for (int i = 0; i < FGrid->rowCount(); ++i)
    if (aModelRows.contains(FGrid->item(i, colName)->data(KModelRowRole).toInt())) FGrid->selectRow(i);
  FGrid->setSelectionMode(mode);
}

// Runs on every selection change and after each rebuild, so both commands are disabled while
// nothing is selected.
void TwinLibraryImport::UpdateCommands() {
  const bool any = FGrid->selectionModel() && FGrid->selectionModel()->hasSelection();
  FActRemove->setEnabled(any);
  FBtnUpdate->setEnabled(any);
}

bool TwinLibraryImport::AddFiles(const QStringList& aFiles) {
  const bool added = FModel.AddItems(aFiles);
  ShowRows();
  // The grid is refreshed first, so it already matches the model while the message is open.
  if (!added) app::NotifyDialogUser(app::SLibraryImportNothingAdded, services::TMsgDlgType::mtWarning, services::mbOK);
  return added;
}

void TwinLibraryImport::AddFilesFromDialog() {
  // Cancelling the file dialog gives an empty list. It stops here, so it does not raise the
  // warning that nothing was added.
  const QStringList files = ChooseFiles ? ChooseFiles() : QStringList();
  if (!files.isEmpty()) AddFiles(files);
}

void TwinLibraryImport::RemoveItems() {
  // The rows are read before the question is asked, so exactly those selected at the click are
  // removed.
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  if (app::NotifyDialogUser(QStringLiteral("Delete record?"), services::TMsgDlgType::mtConfirmation,
                            services::mbYes | services::mbNo) != app::mrYes)
    return;
  FModel.RemoveRows(rows);
  ShowRows();
}

void TwinLibraryImport::CreateFolder() {
  if (!FolderCreator()) return;
  const QString id = FolderCreator()(this);
  // An empty id means that no folder was created; the list and its current choice then stay as
  // they are.
  if (id.isEmpty()) return;
  // The list must be loaded again before ShowFolders, otherwise the new id would not be in it and
  // could not be selected.
  FModel.LoadParentFolders();
  ShowFolders(id);
}

// Imports all rows and then closes with OK. Buttons and body are disabled for the duration,
// because events are processed during the import.
void TwinLibraryImport::accept() {
  FProgress->setMaximum(int(FModel.Rows().size()));
  FProgress->setValue(0);
  FProgress->show();
  OkButton()->setEnabled(false);
  CancelButton()->setEnabled(false);
  Body()->setEnabled(false);
  // Its destructor brings the controls back when accept is left in any way, an exception from the
  // import included. On the normal path that happens after the base class has accepted.
  struct TRestore {
    TwinLibraryImport* Self;
    ~TRestore() {
      Self->OkButton()->setEnabled(true);
      Self->CancelButton()->setEnabled(true);
      Self->Body()->setEnabled(true);
      Self->FProgress->hide();
    }
  } restore{this};
  FModel.Import(FCbParent->currentData().toString(), [this](int anIndex, int) {
    FProgress->setValue(anIndex);
    // Lets the progress bar repaint while the import holds the thread. User input is left in the
    // queue, so clicks and keys cannot act on the dialog halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  TVlxDialogBase::accept();
}

int ShowImportForFiles(const data::TVlxProjectScope& aScope, const QStringList& aFileList,
                       QStringList* aLastImportedIds, QWidget* aParent) {
  TwinLibraryImport dialog(aScope, aParent);
  const int result = dialog.ShowImportForFiles(aFileList);
  // The output list is written in both cases: with the imported ids after OK, and emptied after
  // cancel, so no ids from an earlier call remain in it.
  if (aLastImportedIds) *aLastImportedIds = result == QDialog::Accepted ? dialog.LastImportedIds() : QStringList();
  return result;
}

int ShowImportForFiles(const data::TVlxProjectScope& aScope, const QStringList* aFileList,
                       QStringList* aLastImportedIds, QWidget* aParent) {
  // Without a list no dialog is shown. The result 0 equals QDialog::Rejected, and aLastImportedIds
  // is left unchanged, unlike after a cancel.
  if (!aFileList) return 0;
  return ShowImportForFiles(aScope, *aFileList, aLastImportedIds, aParent);
}

}  // namespace vlx::ui
