/*
 * Builds the tabbed options dialog over an editor object held by reference. Execute loads the
 * editor, copies its values into the controls and runs the dialog. Check boxes, paths, port and
 * language then live in the controls until accept copies them back and saves. Shortcut edits take
 * another path: they go to the editor at once, and the grid row is shown again from it. Grid
 * items, path fields and the editor's lists are matched by index, so their orders must agree.
 */
#include "ui/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "ui/dialogs/shortcut_editor_dialog.h"
#include "ui/general/general_dialogs.h"

namespace vlx::ui {

namespace {

// Name is the common stem of a row's object names: "ChmCompiler" gives edChmCompiler,
// btnChmCompiler and lnkDownloadChmCompiler.
struct TPathField {
  const char* Caption;
  const char* Name;  // the field's object name without its "ed"
};
// By TVlxCompiler.
const TPathField CompilerFields[app::VlxCompilerCount] = {
    {"Microsoft HTML Help Workshop path (hhc.exe) :", "ChmCompiler"},
    {"Amazon Kindle Gen (kindlegen.exe) :", "KindleGen"},
    {"QtHelp Generator (qcollectiongenerator.exe) :", "QtCompiler"},
};
// By TVlxUserPath.
const TPathField UserPathFields[app::VlxUserPathCount] = {
    {"Default output path :", "UserPathOutput"},       {"Dictionaries path :", "UserPathDictionaries"},
    {"Projects path :", "UserPathProjects"},           {"Scripts path :", "UserPathScripts"},
    {"Styles path :", "UserPathStyles"},               {"Syntax highlighters path :", "UserPathSyntax"},
    {"Templates path :", "UserPathTemplates"},
};

// Turns a visible caption into a name for screen readers, whether or not a space precedes the
// colon: "Projects path :" gives "Projects path", and "Default HTTP server port:" loses its colon
// too. It works on a copy because remove changes the string in place.
QString AccessibleCaption(const QString& aCaption) {
  return QString(aCaption).remove(QStringLiteral(" :")).remove(u':').trimmed();
}

// Also names the field after its caption, so the field must exist before its label is made.
QLabel* Caption(const QString& aText, QWidget* aBuddy, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  label->setBuddy(aBuddy);
  aBuddy->setAccessibleName(AccessibleCaption(aText));
  return label;
}

// The "#" target is a placeholder that makes the text a link; a click or key press arrives as
// linkActivated, which the caller connects. The text is escaped because it is put into markup.
QLabel* Link(const QString& aText, const QString& aName, QWidget* aParent) {
  auto* link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(aText.toHtmlEscaped()), aParent);
  link->setObjectName(aName);
  link->setAccessibleName(aText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  link->setCursor(Qt::PointingHandCursor);
  return link;
}

QToolButton* BrowseButton(const QString& aName, const QString& aCaption, QWidget* aParent) {
  auto* button = new QToolButton(aParent);
  button->setText(QStringLiteral("..."));
  button->setObjectName(aName);
  // The visible "..." tells a screen reader nothing, so the name comes from the field's caption,
  // as in "Browse Projects path".
  button->setAccessibleName(QStringLiteral("Browse ") + AccessibleCaption(aCaption));
  return button;
}

QCheckBox* CheckBox(const QString& aText, const QString& aName, QWidget* aParent) {
  auto* box = new QCheckBox(aText, aParent);
  box->setObjectName(aName);
  box->setAccessibleName(aText);
  return box;
}

}  // namespace

// Creates and connects the controls but leaves the option values out; those arrive with
// LoadControls in Execute. The editor must outlive the dialog.
TwinConfiguration::TwinConfiguration(app::TVlxOptionsEditor& anEditor, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winConfiguration"), QStringLiteral("Vellarix options and settings"),
                     QStringLiteral("Specify global options for the Vellarix application."), aParent),
      FEditor(anEditor) {
  setWindowTitle(QStringLiteral("Vellarix Options"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiProjectOptions);
  auto* layout = new QVBoxLayout(Body());
  FPages = new QTabWidget(Body());
  FPages->setObjectName(QStringLiteral("pcOptions"));
  layout->addWidget(FPages);

  // General Settings
  auto* general = new QWidget(FPages);
  general->setObjectName(QStringLiteral("tabGeneral"));
  auto* generalGrid = new QGridLayout(general);
  FCbLanguage = new QComboBox(general);
  FCbLanguage->setObjectName(QStringLiteral("cbLanguage"));
  generalGrid->addWidget(Caption(QStringLiteral("Application language :"), FCbLanguage, general), 0, 0);
  generalGrid->addWidget(FCbLanguage, 0, 1);
  FCbShowRss = CheckBox(QStringLiteral("Load and display RSS news in the welcome page (may trigger firewall warning)"),
                        QStringLiteral("cbShowRss"), general);
  FCbShowRuler = CheckBox(QStringLiteral("Show the ruler in the topic editor"), QStringLiteral("cbShowRuler"), general);
  FCbShowBreadcrumb = CheckBox(QStringLiteral("Show the navigation bar with breadcrumb editor"),
                               QStringLiteral("cbShowBreadcrumb"), general);
  FCbAutoHideScrollbars =
      CheckBox(QStringLiteral("Automatically hide scroll bars"), QStringLiteral("cbAutoHideScrollbars"), general);
  // Row 0 holds the language. The four boxes take rows 1 to 4, which leaves row at 5 for the port
  // and row 6 as the stretching space that keeps the controls at the top.
  int row = 1;
  for (QCheckBox* box : {FCbShowRss, FCbShowRuler, FCbShowBreadcrumb, FCbAutoHideScrollbars})
    generalGrid->addWidget(box, row++, 0, 1, 2);
  FEdPort = new QLineEdit(general);
  FEdPort->setObjectName(QStringLiteral("edHttpServerPort"));
  FEdPort->setMaximumWidth(100);
  generalGrid->addWidget(Caption(QStringLiteral("Default HTTP server port:"), FEdPort, general), row, 0);
  generalGrid->addWidget(FEdPort, row, 1, Qt::AlignLeft);
  generalGrid->setColumnStretch(1, 1);
  generalGrid->setRowStretch(row + 1, 1);
  FPages->addTab(general, QStringLiteral("General Settings"));

  // Compilers
  auto* compilers = new QWidget(FPages);
  compilers->setObjectName(QStringLiteral("tabCompilers"));
  auto* compilerGrid = new QGridLayout(compilers);
  row = 0;
  // Each compiler takes two grid rows, the caption above and the field with its button and link
  // below: index 0 uses rows 0 and 1, index 1 rows 2 and 3. The fields are appended in the same
  // order, so FEdCompilers can be indexed by compiler.
  for (int i = 0; i < app::VlxCompilerCount; ++i) {
    const QString caption = QString::fromLatin1(CompilerFields[i].Caption);
    const QString name = QString::fromLatin1(CompilerFields[i].Name);
    auto* field = new QLineEdit(compilers);
    field->setObjectName(QStringLiteral("ed") + name);
    FEdCompilers << field;
    QToolButton* browse = BrowseButton(QStringLiteral("btn") + name, caption, compilers);
    QLabel* download = Link(QStringLiteral("Download"), QStringLiteral("lnkDownload") + name, compilers);
    compilerGrid->addWidget(Caption(caption, field, compilers), row++, 0, 1, 3);
    compilerGrid->addWidget(field, row, 0);
    compilerGrid->addWidget(browse, row, 1);
    compilerGrid->addWidget(download, row++, 2);
    // The field pointer is captured by value because the local variable ends with this pass of the
    // loop, while the click comes much later.
    connect(browse, &QToolButton::clicked, this, [this, field] {
      QString chosen;
      if (ChooseCompilerFile) {
        chosen = ChooseCompilerFile(field->text());
      } else {
        const QStringList filters = QtFileFilters(app::TVlxOptionsEditor::CompilerFilter());
        // The dialog opens in the folder of the current path. Qt expects the filters in one
        // string, separated by two semicolons.
        chosen = QFileDialog::getOpenFileName(this, QString(), QFileInfo(field->text()).path(), filters.join(QStringLiteral(";;")));
      }
      // An empty choice means cancelled and keeps the old path. A new one changes just the field;
      // accept passes it to the editor.
      if (!chosen.isEmpty()) field->setText(chosen);
    });
    connect(download, &QLabel::linkActivated, this, [this, i] { FEditor.OpenDownloadPage(app::TVlxCompiler(i)); });
  }
  FCbChmDecompilerUseSystem =
      CheckBox(QStringLiteral("Use system's CHM decompiler"), QStringLiteral("cbUseSystemChmDecompiler"), compilers);
  FCbChmDecompilerUseSystem->setToolTip(
      QStringLiteral("Some properties such as the Help Context won't be imported when using the system's CHM decompiler"));
  compilerGrid->addWidget(FCbChmDecompilerUseSystem, row++, 0, 1, 3);
  compilerGrid->setColumnStretch(0, 1);
  compilerGrid->setRowStretch(row, 1);
  FPages->addTab(compilers, QStringLiteral("Compilers"));

  // Custom paths
  auto* paths = new QWidget(FPages);
  paths->setObjectName(QStringLiteral("tabCustomPaths"));
  auto* pathGrid = new QGridLayout(paths);
  row = 0;
  // Same layout as the compilers, two grid rows for each path, with the fields appended in index
  // order.
  for (int i = 0; i < app::VlxUserPathCount; ++i) {
    const QString caption = QString::fromLatin1(UserPathFields[i].Caption);
    const QString name = QString::fromLatin1(UserPathFields[i].Name);
    auto* field = new QLineEdit(paths);
    field->setObjectName(QStringLiteral("ed") + name);
    FEdUserPaths << field;
    QToolButton* browse = BrowseButton(QStringLiteral("btn") + name, caption, paths);
    QLabel* reset = Link(QStringLiteral("Reset"), QStringLiteral("lnkReset") + name, paths);
    pathGrid->addWidget(Caption(caption, field, paths), row++, 0, 1, 3);
    pathGrid->addWidget(field, row, 0);
    pathGrid->addWidget(browse, row, 1);
    pathGrid->addWidget(reset, row++, 2);
    connect(browse, &QToolButton::clicked, this, [this, field] {
      const QString chosen = ChooseFolder ? ChooseFolder(field->text())
                                          : QFileDialog::getExistingDirectory(this, QStringLiteral("Select a directory"),
                                                                              field->text());
      if (!chosen.isEmpty()) field->setText(chosen);
    });
    // The field shows the path that the editor returns; accept later copies that text back like a
    // typed one.
    connect(reset, &QLabel::linkActivated, this,
            [this, field, i] { field->setText(FEditor.ResetUserPath(app::TVlxUserPath(i))); });
  }
  pathGrid->setColumnStretch(0, 1);
  pathGrid->setRowStretch(row, 1);
  FPages->addTab(paths, QStringLiteral("Custom paths"));

  // Keyboard shortcuts
  auto* shortcuts = new QWidget(FPages);
  shortcuts->setObjectName(QStringLiteral("tabShortcuts"));
  auto* shortcutLayout = new QVBoxLayout(shortcuts);
  FGrid = new QTreeWidget(shortcuts);
  FGrid->setObjectName(QStringLiteral("grdShortcuts"));
  FGrid->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
  FGrid->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut"), QString()});
  FGrid->setRootIsDecorated(false);
  // The categories cannot be folded by the user, which fits the missing expand arrows.
  FGrid->setItemsExpandable(false);
  // With the last section stretching, the button column would take the spare width that is meant
  // for the command names.
  FGrid->header()->setStretchLastSection(false);
  FGrid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FGrid->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  FGrid->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  shortcutLayout->addWidget(FGrid);
  connect(FGrid, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* anItem) {
    // The position in FRowItems is the editor's row number. An item that is not found gives -1,
    // and that test comes first because the row is then used as an index. Category rows have no
    // shortcut to edit.
    const int at = int(FRowItems.indexOf(anItem));
    if (at >= 0 && !FEditor.Shortcuts()[at].IsCategory()) EditShortcut(at);
  });
  FPages->addTab(shortcuts, QStringLiteral("Keyboard shortcuts"));

  // The "Reset" menu, before OK and Cancel.
  auto* resetButton = new QPushButton(QStringLiteral("Reset"), this);
  resetButton->setObjectName(QStringLiteral("btnReset"));
  resetButton->setAccessibleName(resetButton->text());
  resetButton->setAutoDefault(false);
  FResetMenu = new QMenu(resetButton);
  FResetMenu->setObjectName(QStringLiteral("pmReset"));
  const QStringList captions = app::TVlxOptionsEditor::ResetCommandCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    // The position of a caption is taken as the enum value, so the editor's captions must follow
    // the order of TVlxOptionsReset.
    const auto reset = app::TVlxOptionsReset(i);
    if (reset == app::TVlxOptionsReset::GeneralSettings || reset == app::TVlxOptionsReset::Everything)
      FResetMenu->addSeparator();
    FResetMenu->addAction(captions[i], this, [this, reset] { RunReset(reset); });
  }
  resetButton->setMenu(FResetMenu);
  Footer()->insertWidget(0, resetButton);
  resize(640, 560);
}

// The editor must load before the controls, which copy from it. The first page is selected each
// time, whichever page was open before.
int TwinConfiguration::Execute() {
  FEditor.Load();
  LoadControls();
  FPages->setCurrentIndex(0);
  return exec();
}

void TwinConfiguration::LoadControls() {
  FCbShowRss->setChecked(FEditor.ShowRss);
  FCbShowRuler->setChecked(FEditor.ShowRuler);
  FCbShowBreadcrumb->setChecked(FEditor.ShowBreadcrumb);
  FCbAutoHideScrollbars->setChecked(FEditor.AutoHideScrollbars);
  FEdPort->setText(FEditor.Port);
  // The list is emptied first so that a second Execute does not double the languages. The index is
  // set after the items exist, since an empty box cannot select one.
  FCbLanguage->clear();
  for (const app::TVlxLanguageListItem& item : FEditor.Languages) FCbLanguage->addItem(item.Text, item.Code);
  FCbLanguage->setCurrentIndex(FEditor.Language);
  LoadCompilerFields();
  LoadUserPathFields();
  LoadShortcutGrid();
}

// Kept apart from LoadControls because RunReset refreshes these fields too.
void TwinConfiguration::LoadCompilerFields() {
  for (int i = 0; i < app::VlxCompilerCount; ++i) FEdCompilers[i]->setText(FEditor.CompilerPaths[i]);
  FCbChmDecompilerUseSystem->setChecked(FEditor.ChmDecompilerUseSystem);
}

void TwinConfiguration::LoadUserPathFields() {
  for (int i = 0; i < app::VlxUserPathCount; ++i) FEdUserPaths[i]->setText(FEditor.UserPaths[i]);
}

// Rebuilds the grid with one FRowItems entry for each editor row, categories included. With a
// category at row 0 and commands at rows 1 and 2, the buttons of the second command carry 2, which
// is also its index in the editor.
void TwinConfiguration::LoadShortcutGrid() {
  FGrid->setUpdatesEnabled(false);
  FGrid->clear();
  // Clearing the grid has deleted the items, so the pointers to them must go as well.
  FRowItems.clear();
  QTreeWidgetItem* category = nullptr;
  const QList<app::TVlxShortcutRow>& rows = FEditor.Shortcuts();
  for (int i = 0; i < rows.size(); ++i) {
    const app::TVlxShortcutRow& row = rows[i];
    if (row.IsCategory()) {
      category = new QTreeWidgetItem(FGrid, {row.Caption});
      QFont bold = category->font(0);
      bold.setBold(true);
      category->setFont(0, bold);
      // Enabled is the sole flag, so a category cannot be selected or edited.
      category->setFlags(Qt::ItemIsEnabled);
      // Spanning and expanding need the item to be in the tree already; constructing it with the
      // grid as parent has done that.
      category->setFirstColumnSpanned(true);
      category->setExpanded(true);
      FRowItems << category;
      continue;
    }
    // Commands that come before the first category are placed at the top level.
    auto* item = category ? new QTreeWidgetItem(category, {row.Caption, row.Text})
                          : new QTreeWidgetItem(FGrid, {row.Caption, row.Text});
    // This id is what ShortcutItem searches for.
    item->setData(0, Qt::UserRole, row.Id);
    FRowItems << item;
    // A cell takes one widget, so the two buttons share a container.
    auto* buttons = new QWidget(FGrid);
    buttons->setObjectName(row.Id);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto* reset = new QPushButton(QStringLiteral("Reset"), buttons);
    reset->setObjectName(QStringLiteral("btnReset") + row.Id);
    reset->setAccessibleName(QStringLiteral("Reset ") + row.Caption);
    auto* edit = new QPushButton(QStringLiteral("Edit"), buttons);
    edit->setObjectName(QStringLiteral("btnEdit") + row.Id);
    edit->setAccessibleName(QStringLiteral("Edit ") + row.Caption);
    for (QPushButton* button : {reset, edit}) {
      button->setAutoDefault(false);
      line->addWidget(button);
    }
    // The row number is captured, not the item. ShowRow then refreshes the one row, without
    // rebuilding the grid.
    connect(reset, &QPushButton::clicked, this, [this, i] {
      FEditor.ResetShortcut(i);
      ShowRow(i);
    });
    connect(edit, &QPushButton::clicked, this, [this, i] { EditShortcut(i); });
    // The grid takes ownership of the container, so the buttons go when the grid is cleared.
    FGrid->setItemWidget(item, 2, buttons);
  }
  FGrid->expandAll();
  FGrid->setUpdatesEnabled(true);
}

// A linear search by the id stored in LoadShortcutGrid, so it finds items once the grid has been
// filled.
QTreeWidgetItem* TwinConfiguration::ShortcutItem(const QString& anId) const {
  for (QTreeWidgetItem* item : FRowItems)
    if (item->data(0, Qt::UserRole).toString() == anId) return item;
  return nullptr;
}

// Rewrites the shortcut column alone, since the caption and the buttons do not depend on the
// shortcut. A row outside the list is ignored.
void TwinConfiguration::ShowRow(int aRow) {
  if (aRow >= 0 && aRow < FRowItems.size()) FRowItems[aRow]->setText(1, FEditor.Shortcuts()[aRow].Text);
}

// aRow must be a command row; the double-click handler checks this before it calls. A cancelled
// editor changes nothing, while OK stores the shortcut in the options editor and then shows its
// text from there.
void TwinConfiguration::EditShortcut(int aRow) {
  TwinShortcutEditor editor(FEditor.RowShortCut(aRow), this);
  if (editor.exec() != QDialog::Accepted) return;
  FEditor.SetShortcut(aRow, editor.ShortCut());
  ShowRow(aRow);
}

void TwinConfiguration::RunReset(app::TVlxOptionsReset aReset) {
  const app::TVlxResetOutcome outcome = FEditor.RunReset(aReset);
  // With this outcome the dialog stays open and the controls keep what the user has typed.
  if (outcome == app::TVlxResetOutcome::Nothing) return;
  // What the reset changed shows until the dialog has gone; closing is a cancel.
  LoadCompilerFields();
  LoadUserPathFields();
  LoadShortcutGrid();
  // Closing this way bypasses accept, so the control values are not copied over the reset ones.
  reject();
}

// Copies the controls to the editor, saves, and closes last. Shortcuts are missing here because
// EditShortcut and the row's Reset button have already given them to the editor. Save must follow
// the copying, or it would work on the values from before the edit.
void TwinConfiguration::accept() {
  FEditor.ShowRss = FCbShowRss->isChecked();
  FEditor.ShowRuler = FCbShowRuler->isChecked();
  FEditor.ShowBreadcrumb = FCbShowBreadcrumb->isChecked();
  FEditor.AutoHideScrollbars = FCbAutoHideScrollbars->isChecked();
  FEditor.Port = FEdPort->text();
  FEditor.Language = FCbLanguage->currentIndex();
  for (int i = 0; i < app::VlxCompilerCount; ++i) FEditor.CompilerPaths[i] = FEdCompilers[i]->text();
  FEditor.ChmDecompilerUseSystem = FCbChmDecompilerUseSystem->isChecked();
  for (int i = 0; i < app::VlxUserPathCount; ++i) FEditor.UserPaths[i] = FEdUserPaths[i]->text();
  FEditor.Save();
  TVlxDialogBase::accept();
}

}  // namespace vlx::ui
