/*
 * Builds the import dialog, with one page for a single file and one for a folder, over an import
 * editor that holds the state. A user's change goes from a widget's signal into FEditor, and one
 * of the Show methods then writes the editor's state back to the widgets that depend on it.
 * FUpdatingCheck is set while the Show methods write, so the signals this causes are not taken for
 * user input. ShowPage runs the whole chain: it sets the page and paths, then calls ShowSplit,
 * which leads to ShowLevels, and ShowFileList, which leads to ShowRefreshLink. Accepting runs the
 * editor's import and closes the dialog only when that succeeds.
 */
#include "ui/import/import_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

#include "app/actions/action_images.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {

using app::TVlxImportPage;
using import::TVlxImporterDocumentSplitMode;

// The gallery's pictures in the large images.
constexpr int ImportFileImage = app::aiImport;
constexpr int ImportFolderImage = app::aiFolder;

// The negative tag that keeps spell checking out of a box.
constexpr int ImportPathTag = -999;

// The levels' value column is edited with a spin box; the level's caption is read-only.
class TLevelValueDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The editable flag belongs to a tree item as a whole, not to one column, so the caption is kept
  // read-only here: a null editor means that no edit starts in column 0. For column 1 the base
  // class picks the editor by the type of the value, and the integer that ShowLevels stores gives
  // a spin box.
  QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& anOption,
                        const QModelIndex& anIndex) const override {
    return anIndex.column() == 1 ? QStyledItemDelegate::createEditor(aParent, anOption, anIndex) : nullptr;
  }
};

// The caption doubles as the buddy's accessible name. The buddy must already exist, which is why
// the constructor calls PathRow before it makes the caption of a path box.
QLabel* ImportCaption(const QString& aText, QWidget* aBuddy, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  label->setBuddy(aBuddy);
  aBuddy->setAccessibleName(aText);
  return label;
}

// A path box with its ellipsis button, in one row.
QWidget* PathRow(QLineEdit*& aBox, const QString& aBoxName, const QString& anAction, const QString& aHint,
                 QWidget* aParent, QToolButton*& aButton) {
  // aBox and aButton are filled in for the caller, who connects them later; the row owns both
  // through Qt's parent chain, so nobody deletes them.
  auto* row = new QWidget(aParent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  aBox = new QLineEdit(row);
  aBox->setObjectName(aBoxName);
  aBox->setProperty("Tag", ImportPathTag);
  aButton = new QToolButton(row);
  aButton->setText(QStringLiteral("..."));
  aButton->setToolTip(aHint);
  aButton->setAccessibleName(anAction);
  layout->addWidget(aBox, 1);
  layout->addWidget(aButton);
  return row;
}

// The label stays without text here. The caller sets it with LinkText, and for the refresh link
// ShowRefreshLink does so, because its underline changes with the editor's state.
QLabel* Link(const QString& aName, const QString& aText, const QString& aHint, QWidget* aParent) {
  auto* link = new QLabel(aParent);
  link->setObjectName(aName);
  link->setToolTip(aHint);
  link->setAccessibleName(aText);
  link->setCursor(Qt::PointingHandCursor);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return link;
}

// The "#" target leads nowhere; an anchor is needed for the label to emit linkActivated. The text
// is escaped because it goes into markup. For "Refresh" and true the result is <a href="#"
// style="text-decoration: underline">Refresh</a>.
QString LinkText(const QString& aText, bool isUnderlined) {
  return QStringLiteral("<a href=\"#\" style=\"text-decoration: %1\">%2</a>")
      .arg(isUnderlined ? QStringLiteral("underline") : QStringLiteral("none"), aText.toHtmlEscaped());
}

}  // namespace

TwinImport::TwinImport(app::TVlxImportEditor& anEditor, QWidget* aParent)
    : TVlxDialogBase(
          QStringLiteral("winImport"), QStringLiteral("Import into an Vellarix project"),
          QStringLiteral("Specify the files, folders and settings to import into a new or existing project."), aParent),
      FEditor(anEditor) {
  setWindowTitle(QStringLiteral("Import files and folders"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiImport);
  auto* layout = new QHBoxLayout(Body());

  // The gallery of the two pages.
  auto* galleryColumn = new QVBoxLayout;
  auto* group = new QLabel(QStringLiteral("Import"), Body());
  QFont bold = group->font();
  bold.setBold(true);
  group->setFont(bold);
  FGallery = new QListWidget(Body());
  FGallery->setObjectName(QStringLiteral("galImport"));
  FGallery->setAccessibleName(QStringLiteral("Import"));
  FGallery->setSelectionMode(QAbstractItemView::SingleSelection);
  FGallery->setWordWrap(true);
  FGallery->setSpacing(3);
  FGallery->setIconSize(QSize(32, 32));
  for (const auto& [caption, description] : {std::pair{"File", "Import a specific file"},
                                             std::pair{"Folder", "Import all known files in a specific folder"}}) {
    // The item shows the caption and the description on two lines, while the accessible text set
    // below is the caption alone, so a screen reader is not given both.
    auto* item =
        new QListWidgetItem(QStringLiteral("%1\n%2").arg(QLatin1String(caption), QLatin1String(description)), FGallery);
    item->setData(Qt::AccessibleTextRole, QLatin1String(caption));
    item->setToolTip(QLatin1String(description));
    // The pair holds plain character pointers, so the text is compared with strcmp; == would
    // compare addresses. Without window icons HeaderImage gives a null pixmap and the item has no
    // picture.
    item->setIcon(QIcon(HeaderImage(std::strcmp(caption, "File") == 0 ? ImportFileImage : ImportFolderImage)));
    item->setSizeHint(QSize(0, 52));
  }
  FGallery->setFixedWidth(190);
  galleryColumn->addWidget(group);
  galleryColumn->addWidget(FGallery, 1);
  layout->addLayout(galleryColumn);

  // The pages are added in the gallery's order, file as 0 and folder as 1. ShowPage uses the same
  // number for the gallery row and the page, so a new page must take the same place in both.
  FPages = new QStackedWidget(Body());
  layout->addWidget(FPages, 1);

  // File page.
  auto* fileTab = new QWidget(FPages);
  fileTab->setObjectName(QStringLiteral("tabFile"));
  auto* fileLayout = new QVBoxLayout(fileTab);
  QToolButton* pickFile = nullptr;
  QWidget* fileRow = PathRow(FEdFilePath, QStringLiteral("edFilePath"), QStringLiteral("Pick file"),
                             QStringLiteral("Pick a file to import"), fileTab, pickFile);
  fileLayout->addWidget(ImportCaption(QStringLiteral("Select file"), FEdFilePath, fileTab));
  fileLayout->addWidget(fileRow);
  FCbSplit = new QCheckBox(QStringLiteral("Try to split document into multiple topics"), fileTab);
  FCbSplit->setObjectName(QStringLiteral("cbSplit"));
  FCbSplit->setAccessibleName(FCbSplit->text());
  fileLayout->addWidget(FCbSplit);
  // The mode buttons and the levels share this one panel so that ShowSplit can hide or show them
  // together.
  FSplitPanel = new QWidget(fileTab);
  FSplitPanel->setObjectName(QStringLiteral("pnlSplit"));
  auto* splitLayout = new QVBoxLayout(FSplitPanel);
  splitLayout->setContentsMargins(0, 0, 0, 0);
  auto* mode = new QGroupBox(QStringLiteral("Split mode"), FSplitPanel);
  mode->setObjectName(QStringLiteral("rbSplitMode"));
  auto* modeLayout = new QHBoxLayout(mode);
  FRbFontSize = new QRadioButton(QStringLiteral("Split by font size"), mode);
  FRbOutlineLevel = new QRadioButton(QStringLiteral("Split by outline level"), mode);
  for (QRadioButton* button : {FRbFontSize, FRbOutlineLevel}) {
    button->setAccessibleName(button->text());
    modeLayout->addWidget(button, 1);
  }
  splitLayout->addWidget(mode);
  auto* levels = new QGroupBox(QStringLiteral("Split levels"), FSplitPanel);
  auto* levelsLayout = new QVBoxLayout(levels);
  FTvLevels = new QTreeWidget(levels);
  FTvLevels->setObjectName(QStringLiteral("tvLevels"));
  FTvLevels->setAccessibleName(QStringLiteral("Split levels"));
  FTvLevels->setRootIsDecorated(false);
  FTvLevels->setColumnCount(2);
  // A view does not take ownership of its delegate, so the tree is given as the parent to have it
  // deleted along with the tree.
  FTvLevels->setItemDelegate(new TLevelValueDelegate(FTvLevels));
  FTvLevels->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
  // The rows are made once, in the order of the editor's levels, so a row number is also the
  // level's index in ShowLevels and in the itemChanged handler. Check marks and values are left to
  // ShowLevels.
  for (const app::TVlxImportSplitLevel& level : FEditor.Levels()) {
    auto* item = new QTreeWidgetItem(FTvLevels, QStringList{level.Caption});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  }
  FTvLevels->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  levelsLayout->addWidget(FTvLevels);
  splitLayout->addWidget(levels, 1);
  fileLayout->addWidget(FSplitPanel, 1);
  // While the split panel is hidden, this spacer takes up the spare height and keeps the path row
  // and check box at the top.
  fileLayout->addStretch(0);
  FPages->addWidget(fileTab);

  // Folder page.
  auto* folderTab = new QWidget(FPages);
  folderTab->setObjectName(QStringLiteral("tabFolder"));
  auto* folderLayout = new QVBoxLayout(folderTab);
  QToolButton* pickFolder = nullptr;
  QWidget* folderRow = PathRow(FEdFolderPath, QStringLiteral("edFolderPath"), QStringLiteral("Pick Folder"),
                               QStringLiteral("Pick a folder to import"), folderTab, pickFolder);
  folderLayout->addWidget(ImportCaption(QStringLiteral("Select folder"), FEdFolderPath, folderTab));
  folderLayout->addWidget(folderRow);
  FCbIncludeSubFolders = new QCheckBox(QStringLiteral("Include sub-folders"), folderTab);
  FCbIncludeSubFolders->setObjectName(QStringLiteral("cbIncludeSubFolders"));
  FCbIncludeSubFolders->setAccessibleName(FCbIncludeSubFolders->text());
  folderLayout->addWidget(FCbIncludeSubFolders);
  FLbFileList = new QListWidget(folderTab);
  FLbFileList->setObjectName(QStringLiteral("lbFileList"));
  // Sorting means that a row number does not match the entry's index in the editor, so each item
  // carries its index under Qt::UserRole.
  FLbFileList->setSortingEnabled(true);
  folderLayout->addWidget(ImportCaption(QStringLiteral("Files to import"), FLbFileList, folderTab));
  folderLayout->addWidget(FLbFileList, 1);
  auto* links = new QHBoxLayout;
  FRefreshLink = Link(QStringLiteral("lnkRefresh"), QStringLiteral("Refresh"),
                      QStringLiteral("Refresh the list of importable files in the specified folder"), folderTab);
  FCheckAllLink =
      Link(QStringLiteral("lnkCheckAll"), QStringLiteral("Check all"), QStringLiteral("Check all files"), folderTab);
  FCheckAllLink->setText(LinkText(QStringLiteral("Check all"), false));
  FCheckNoneLink = Link(QStringLiteral("lnkCheckNone"), QStringLiteral("Check none"),
                        QStringLiteral("Remove any checked file"), folderTab);
  FCheckNoneLink->setText(LinkText(QStringLiteral("Check none"), false));
  links->addWidget(FRefreshLink);
  links->addSpacing(12);
  links->addWidget(FCheckAllLink);
  links->addSpacing(12);
  links->addWidget(FCheckNoneLink);
  links->addStretch(1);
  folderLayout->addLayout(links);
  FPages->addWidget(folderTab);

  OkButton()->setText(QStringLiteral("Import"));
  OkButton()->setObjectName(QStringLiteral("btnImport"));
  OkButton()->setAccessibleName(OkButton()->text());
  CancelButton()->setObjectName(QStringLiteral("btnCancel"));

  // The row is -1 when the gallery has no current item; that must not be read as the file page.
  connect(FGallery, &QListWidget::currentRowChanged, this, [this](int aRow) {
    if (FUpdatingCheck || aRow < 0) return;
    ShowPage(aRow == 1 ? TVlxImportPage::Folder : TVlxImportPage::File);
  });
  connect(pickFile, &QToolButton::clicked, this, &TwinImport::PickFile);
  connect(pickFolder, &QToolButton::clicked, this, &TwinImport::PickFolder);
  // Only the split part is redrawn while the user types, so the path box itself is left alone.
  connect(FEdFilePath, &QLineEdit::textChanged, this, [this](const QString& aText) {
    if (FUpdatingCheck) return;
    FEditor.SetFilePath(aText);
    ShowSplit();
  });
  connect(FCbSplit, &QCheckBox::toggled, this, [this](bool isChecked) {
    if (FUpdatingCheck) return;
    FEditor.SetSplit(isChecked);
    ShowSplit();
  });
  // A switch of mode emits toggled twice, once for the button going off and once for the one going
  // on. Only the latter sets the mode, so the editor is told once.
  for (QRadioButton* button : {FRbFontSize, FRbOutlineLevel})
    connect(button, &QRadioButton::toggled, this, [this, button](bool isChecked) {
      if (FUpdatingCheck || !isChecked) return;
      FEditor.SetSplitMode(button == FRbFontSize ? TVlxImporterDocumentSplitMode::smFontSize
                                                 : TVlxImporterDocumentSplitMode::smOutlineLevel);
      ShowLevels();
    });
  // Check marks and values arrive through the same signal, told apart by the column. ShowLevels
  // then writes back what the editor holds, so the tree shows the editor's result and not just
  // what was typed.
  connect(FTvLevels, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* anItem, int aColumn) {
    if (FUpdatingCheck) return;
    const int row = FTvLevels->indexOfTopLevelItem(anItem);
    if (aColumn == 0) FEditor.SetLevelChecked(row, anItem->checkState(0) == Qt::Checked);
    else FEditor.SetLevelValue(row, anItem->data(1, Qt::EditRole).toInt());
    ShowLevels();
  });
  connect(FEdFolderPath, &QLineEdit::textChanged, this, [this](const QString& aText) {
    if (FUpdatingCheck) return;
    FEditor.SetFolderPath(aText);
    ShowFileList();
  });
  connect(FCbIncludeSubFolders, &QCheckBox::toggled, this, [this](bool isChecked) {
    if (!FUpdatingCheck) FEditor.IncludeSubFolders = isChecked;
  });
  // The entry is found by its stored index, not by the item's row, since the list is sorted.
  connect(FLbFileList, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    if (!FUpdatingCheck)
      FEditor.SetEntryChecked(anItem->data(Qt::UserRole).toInt(), anItem->checkState() == Qt::Checked);
  });
  connect(FRefreshLink, &QLabel::linkActivated, this, &TwinImport::Refresh);
  connect(FCheckAllLink, &QLabel::linkActivated, this, [this] {
    FEditor.CheckAll();
    ShowFileList();
  });
  connect(FCheckNoneLink, &QLabel::linkActivated, this, [this] {
    FEditor.CheckNone();
    ShowFileList();
  });

  // The default folder picker is Qt's own dialog. It is a replaceable member, so a caller can put
  // another function in its place.
  ChooseFolder = [this](const QString& aCaption, const QString& aStart) {
    return QFileDialog::getExistingDirectory(this, aCaption, aStart);
  };
  resize(760, 520);
  // Without the guard, selecting row 0 would call ShowPage with the file page and overwrite
  // FEditor.Page. An editor set to the folder page would then open on the file page, because the
  // ShowPage call below reads that field.
  FUpdatingCheck = true;
  FGallery->setCurrentRow(0);
  FUpdatingCheck = false;
  ShowPage(FEditor.Page);
}

// The widgets are filled from the editor again at each show event, not just at construction, and
// before the base class handles the event.
void TwinImport::showEvent(QShowEvent* anEvent) {
  FUpdatingCheck = false;
  ShowPage(FEditor.Page);
  TVlxDialogBase::showEvent(anEvent);
}

// The page is stored in the editor first, so Refresh, accept and the next show event work with the
// page the user sees.
void TwinImport::ShowPage(TVlxImportPage aPage) {
  FEditor.Page = aPage;
  FUpdatingCheck = true;
  FGallery->setCurrentRow(aPage == TVlxImportPage::Folder ? 1 : 0);
  FPages->setCurrentIndex(aPage == TVlxImportPage::Folder ? 1 : 0);
  // The text is set only when it differs, because setText moves the cursor to the end and clears
  // the box's undo history.
  if (FEdFilePath->text() != FEditor.FilePath()) FEdFilePath->setText(FEditor.FilePath());
  if (FEdFolderPath->text() != FEditor.FolderPath()) FEdFolderPath->setText(FEditor.FolderPath());
  FCbIncludeSubFolders->setChecked(FEditor.IncludeSubFolders);
  // The flag is a plain bool, not a counter, and ShowSplit and ShowFileList each set and clear it
  // themselves. They must therefore run after this guarded part; called inside it, they would drop
  // the guard too early.
  FUpdatingCheck = false;
  ShowSplit();
  ShowFileList();
}

void TwinImport::ShowSplit() {
  FUpdatingCheck = true;
  FCbSplit->setEnabled(FEditor.CanSplit());
  FCbSplit->setChecked(FEditor.Split());
  FSplitPanel->setVisible(FEditor.Split());
  FUpdatingCheck = false;
  ShowLevels();
}

void TwinImport::ShowLevels() {
  FUpdatingCheck = true;
  const bool fontSize = FEditor.SplitMode() == TVlxImporterDocumentSplitMode::smFontSize;
  // Qt ignores unchecking the checked button of an exclusive pair. Going from font size to outline
  // level, the first call does nothing and the second checks the other button, which turns the
  // first one off; so both calls are needed.
  FRbFontSize->setChecked(fontSize);
  FRbOutlineLevel->setChecked(!fontSize);
  FTvLevels->setHeaderLabels({QStringLiteral("Level"), FEditor.LevelValueCaption()});
  // The loop stops at the shorter of the two, since the rows were made at construction and the
  // editor's levels are read afresh.
  for (int row = 0; row < FEditor.Levels().size() && row < FTvLevels->topLevelItemCount(); ++row) {
    const app::TVlxImportSplitLevel& level = FEditor.Levels()[row];
    QTreeWidgetItem* item = FTvLevels->topLevelItem(row);
    item->setCheckState(0, level.Checked ? Qt::Checked : Qt::Unchecked);
    item->setData(1, Qt::EditRole, level.Value);
  }
  FUpdatingCheck = false;
}

// The list is rebuilt from the editor's entries each time, so the selection is lost; the check
// marks survive because they are kept in the entries.
void TwinImport::ShowFileList() {
  FUpdatingCheck = true;
  FLbFileList->clear();
  for (int i = 0; i < FEditor.Entries().size(); ++i) {
    const app::TVlxImportFolderEntry& entry = FEditor.Entries()[i];
    auto* item = new QListWidgetItem(entry.Text, FLbFileList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    // The index into Entries() is kept with the item. With entries "b.txt" and "a.txt", the first
    // row shows "a.txt" but carries 1, and that is the number SetEntryChecked needs.
    item->setData(Qt::UserRole, i);
  }
  FUpdatingCheck = false;
  ShowRefreshLink();
}

void TwinImport::ShowRefreshLink() {
  FRefreshLink->setText(LinkText(QStringLiteral("Refresh"), FEditor.RefreshMarked()));
}

bool TwinImport::RefreshUnderlined() const { return FEditor.RefreshMarked(); }

// The constructor sets no ChooseFile, so this does nothing until one is supplied. An empty result
// means no file was picked and leaves the editor unchanged.
void TwinImport::PickFile() {
  if (!ChooseFile) return;
  const QString file = ChooseFile(app::TVlxImportEditor::FileFilter());
  if (file.isEmpty()) return;
  FEditor.SetFilePath(file);
  ShowPage(TVlxImportPage::File);
}

void TwinImport::PickFolder() {
  if (!ChooseFolder) return;
  const QString folder = ChooseFolder(QString::fromUtf8(app::ImportFolderBrowserCaption), FEditor.FolderPath());
  if (folder.isEmpty()) return;
  // A picked folder goes through the editor's ChooseFolder, while a typed one goes through
  // SetFolderPath. ShowPage then fills the path box under the guard, so its textChanged signal
  // does not call SetFolderPath on top.
  FEditor.ChooseFolder(folder);
  ShowPage(TVlxImportPage::Folder);
}

void TwinImport::Refresh() {
  FEditor.Refresh();
  // Painting is held back while the list is cleared and refilled, so the user sees one repaint
  // instead of each item being added.
  FLbFileList->setUpdatesEnabled(false);
  ShowFileList();
  FLbFileList->setUpdatesEnabled(true);
}

// The base class's accept, which closes the dialog, is reached only when Import returns true.
// After false or an exception the dialog stays open with its settings, so the user can correct
// them and try again.
void TwinImport::accept() {
  try {
    if (FEditor.Import()) {
      TVlxDialogBase::accept();
      return;
    }
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinImport.ImportFiles"));
  }
  // Reached only when the import did not go through. The window is brought back to the front and
  // the focus goes to the file list or the file path box, depending on the page. The cast gives
  // both branches of the choice a common type.
  activateWindow();
  (FEditor.Page == TVlxImportPage::Folder ? static_cast<QWidget*>(FLbFileList) : FEdFilePath)->setFocus();
}

}  // namespace vlx::ui
