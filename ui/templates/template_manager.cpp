/*
 * Shows the template manager's window: a row that picks and creates templates above a stack
 * holding an HTML page, a report page and a blank one. The templates themselves belong to
 * FManager; widgets pass edits to it or to its HtmlPage and ReportPage, and the window it was
 * handed supplies the dialogs. Commands go through Run, which reports an exception and then lets
 * ShowState refill the widgets from the manager. FFilling is set during refills so that change
 * signals are not taken for user edits. Refills delete list and tree items, so renames, drops and
 * level clicks are queued until their event is over.
 */
#include "ui/templates/template_manager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/dialogs/dialog_messages.h"
#include "app/templates/report_template_page.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "editing/editor/zediveru.h"
#include "generation/generation_session.h"
#include "generation/templates.h"
#include "platform/di/container.h"
#include "services/template_html_tags.h"
#include "services/utils.h"
#include "ui/editor/zediveru_view.h"
#include "ui/icons/icon_lists.h"
#include "ui/ribbon/ribbon.h"
#include "ui/scripts/script_editor_window.h"
#include "ui/templates/template_dialogs.h"

namespace vlx::ui {

namespace {

// One number serves the window's header and the ribbon action alike, so a change here shows in
// both places.
constexpr int kHeaderImage = 183;
// Item data that ties a row to what it stands for: a script's name, an asset's path or a tag's
// index. It keeps the old identity while the visible text is edited in place, and the rename
// handlers depend on that.
constexpr int kNodeRole = Qt::UserRole + 1;

// The shared image list's numbers of the original window mean other pictures here: the pages take
// the icon theme's pictures of the same meaning (the first name the theme has; the style's
// standard picture when it has none).
QIcon ThemePicture(const QStringList& aNames, QStyle::StandardPixmap aFallback = QStyle::SP_CustomBase) {
  // The key is the joined names alone. The fallback and the theme folder are not part of it, so
  // the first call for a set of names decides the icon that later calls get, and a null result is
  // kept too, which spares the file checks next time.
  static QHash<QString, QIcon> cache;
  const QString key = aNames.join(u'|');
  if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QIcon icon;
  const QString theme = TVlxIcons::DefaultThemeFolder();
  for (const QString& name : aNames) {
    // The sizes are gathered rather than searched: each of the five files that exists goes into
    // the same QIcon, and Qt picks one when it paints. The first category that has the name ends
    // the search. For "folder", mimetypes is tried at all five sizes, and then places; if a file
    // is there, actions and apps are not looked at.
    for (const char* category : {"mimetypes", "places", "actions", "apps"}) {
      for (const char* size : {"16", "22", "32", "48", "64"}) {
        const QString file =
            QStringLiteral("%1/%2/%3/%4.svg").arg(theme, QLatin1String(category), QLatin1String(size), name);
        if (!theme.isEmpty() && QFileInfo::exists(file)) icon.addFile(file);
      }
      if (!icon.isNull()) break;
    }
    if (!icon.isNull()) break;
  }
  // SP_CustomBase, the default argument, means that no fallback is wanted. The icon then stays
  // null, which an item shows as text without a picture.
  if (icon.isNull() && aFallback != QStyle::SP_CustomBase) icon = QApplication::style()->standardIcon(aFallback);
  cache.insert(key, icon);
  return icon;
}

// Holds the one editor function that all windows of the process share. Being a local static, it is
// built on first use, so SetTemplatePartEditor can be called at any point of start-up. It starts
// empty, and EditStream tests for that.
TVlxTemplatePartEditor& PartEditor() {
  static TVlxTemplatePartEditor editor;
  return editor;
}

enum class TPicture { File, Folder, OpenFolder, Script, Movie };

QIcon Picture(TPicture aPicture) {
  switch (aPicture) {
    case TPicture::File: return ThemePicture({QStringLiteral("text-x-generic")}, QStyle::SP_FileIcon);
    case TPicture::Folder: return ThemePicture({QStringLiteral("folder")}, QStyle::SP_DirClosedIcon);
    case TPicture::OpenFolder: return ThemePicture({QStringLiteral("folder-open")}, QStyle::SP_DirOpenIcon);
    case TPicture::Script: return ThemePicture({QStringLiteral("text-x-script")}, QStyle::SP_FileIcon);
    case TPicture::Movie: return ThemePicture({QStringLiteral("video-x-generic")}, QStyle::SP_MediaPlay);
  }
  // Reached by a value outside the enumeration. The switch has no default label, so a compiler can
  // still warn when a new picture has no case.
  return QIcon();
}

// The names of a kind are tried from left to right, the most specific first: for "chm" the CHM
// type comes before the general help picture. No fallback is passed, so an unknown kind, or a
// theme without these names, gives a null icon.
QIcon KindPicture(const QString& aKind) {
  static const QList<QPair<QString, QStringList>> names{
      {QStringLiteral("chm"), {QStringLiteral("application-x-chm"), QStringLiteral("help-contents")}},
      {QStringLiteral("html"), {QStringLiteral("text-html")}},
      {QStringLiteral("epub"), {QStringLiteral("application-epub+zip")}},
      {QStringLiteral("mobi"),
       {QStringLiteral("application-x-mobipocket-ebook"), QStringLiteral("application-x-fictionbook+xml"),
        QStringLiteral("x-office-document")}},
      {QStringLiteral("pdf"), {QStringLiteral("application-pdf")}},
      {QStringLiteral("word"),
       {QStringLiteral("application-vnd.openxmlformats-officedocument.wordprocessingml.document"),
        QStringLiteral("x-office-document")}},
      {QStringLiteral("qthelp"), {QStringLiteral("help-browser"), QStringLiteral("help-contents")}}};
  for (const auto& name : names)
    if (name.first == aKind) return ThemePicture(name.second);
  return QIcon();
}

// Adds a text button at the end of aRow. The row should already belong to a page, because Qt then
// moves the button from aParent to the widget that owns the row; this is why SubPage is called
// before the buttons of its row are made.
QToolButton* CommandButton(QWidget* aParent, QLayout* aRow, const QString& aName, const QString& aCaption) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(aName);
  button->setText(aCaption);
  button->setAccessibleName(aCaption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  aRow->addWidget(button);
  return button;
}

// The edit is made without a parent and gets one when the form takes it over. The accessible name
// is the caption without its " :", so "Default file extension :" is announced as "Default file
// extension".
QLineEdit* FormEdit(QFormLayout* aForm, const QString& aName, const QString& aCaption) {
  auto* edit = new QLineEdit;
  edit->setObjectName(aName);
  edit->setAccessibleName(QString(aCaption).remove(QStringLiteral(" :")));
  aForm->addRow(aCaption, edit);
  return edit;
}

// Builds the list at the left of a page. An entry shows its title and description on two lines,
// while assistive tools get the title alone. The row number selects the stacked page beside it, so
// the order of anItems has to match the order in which the pages are added.
QListWidget* Gallery(const QList<QPair<QString, QString>>& anItems) {
  auto* gallery = new QListWidget;
  gallery->setAccessibleName(QStringLiteral("Edit template..."));
  gallery->setFixedWidth(250);
  gallery->setSpacing(2);
  gallery->setWordWrap(true);
  for (const auto& item : anItems) {
    auto* entry = new QListWidgetItem(item.first + u'\n' + item.second, gallery);
    entry->setData(Qt::AccessibleTextRole, item.first);
    entry->setSizeHint(QSize(236, 48));
  }
  return gallery;
}

// A sub-page: its explanation, a row of commands and the list.
QWidget* SubPage(const QString& anExplanation, QHBoxLayout*& aCommands, QWidget* aList) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* explanation = new QLabel(anExplanation, page);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  // Handed back empty for the caller to fill. It joins the page's layout here, before any button
  // exists, so that buttons added later become children of this page.
  aCommands = new QHBoxLayout;
  layout->addLayout(aCommands);
  layout->addWidget(aList, 1);
  return page;
}

// Refusals and caught exceptions both end up here and are shown as an error with an OK button.
void Notify(const QString& aMessage) {
  app::NotifyDialogUser(aMessage, services::TMsgDlgType::mtError, services::mbOK);
}

}  // namespace

// Replaces the shared editor for windows already open as well as later ones, because EditStream
// looks it up at the time of the call. Passing an empty function removes it, and EditStream then
// answers as if the user had cancelled.
void SetTemplatePartEditor(TVlxTemplatePartEditor anEditor) { PartEditor() = std::move(anEditor); }

// --- The assets tree ---

TVlxAssetTree::TVlxAssetTree(QWidget* aParent) : QTreeWidget(aParent) {
  // InternalMove is used for Qt's drag handling and drop indicator. The move itself is made in the
  // model through OnDrop, not in this widget.
  setDragDropMode(QAbstractItemView::InternalMove);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// Drags from other widgets or programs are refused here and again in dropEvent. Files from outside
// come in through the Import command instead.
void TVlxAssetTree::dragEnterEvent(QDragEnterEvent* anEvent) {
  if (anEvent->source() != this) {
    anEvent->ignore();
    return;
  }
  QTreeWidget::dragEnterEvent(anEvent);
}

void TVlxAssetTree::dropEvent(QDropEvent* anEvent) {
  if (anEvent->source() != this) {
    anEvent->ignore();
    return;
  }
  // Null when the drop lands on empty space, in which case nothing is moved. The position starts
  // as dpOnto and changes for the indicator above or below an item, so any other indicator state
  // counts as a drop onto the target.
  QTreeWidgetItem* target = itemAt(anEvent->position().toPoint());
  app::TVlxAssetDropPosition position = app::TVlxAssetDropPosition::dpOnto;
  if (dropIndicatorPosition() == AboveItem) position = app::TVlxAssetDropPosition::dpAbove;
  if (dropIndicatorPosition() == BelowItem) position = app::TVlxAssetDropPosition::dpBelow;
  // The tree's own move never runs; the page refills the tree once the drop is over.
  anEvent->setDropAction(Qt::IgnoreAction);
  // Accepting ends the drag as handled, while the ignore action set above keeps the view that
  // started the drag from removing the dragged rows, as it would after a move.
  anEvent->accept();
  // Queued because the drag is still running further up the call stack, and OnDrop leads to a
  // refill that deletes the items involved. The target is captured as a plain item pointer, so it
  // holds only as long as no refill comes in between.
  if (target && OnDrop)
    QMetaObject::invokeMethod(
        this, [this, target, position] { OnDrop(target, position); }, Qt::QueuedConnection);
}

// --- The window ---

struct TwinEditTemplate::THtmlControls {
  // The index equals the row in FHtmlGallery: 0 general settings, 1 variables, 2 scripts, 3
  // assets, 4 HTML tags.
  QStackedWidget* Pages = nullptr;
  QLineEdit* Extension = nullptr;
  QComboBox* Inherits = nullptr;
  QLineEdit* LinkTopics = nullptr;
  QLineEdit* LinkAnchors = nullptr;
  QList<QWidget*> Editors;  // disabled for a standard template
  QToolButton *NewVariable = nullptr, *EditVariable = nullptr, *DeleteVariable = nullptr;
  QToolButton *NewScript = nullptr, *EditScript = nullptr, *RenameScript = nullptr, *DeleteScript = nullptr;
  QToolButton *NewFolder = nullptr, *NewFile = nullptr, *Import = nullptr, *EditAsset = nullptr;
  // An action rather than a button, since it sits in the drop-down menu of EditAsset.
  // UpdateCommands gives it the same enabled state as that button.
  QAction* EditAssetWith = nullptr;
  QToolButton *RenameAsset = nullptr, *DeleteAsset = nullptr;
  QToolButton *NewTag = nullptr, *EditTag = nullptr, *DeleteTag = nullptr;
};

// The report page's widgets that are filled or enabled after construction. BuildReportPage creates
// them, FillReportPage loads the values and UpdateCommands sets what can be used.
struct TwinEditTemplate::TReportControls {
  // The index equals the row in FReportGallery: 0 page settings, 1 cover, 2 headers and footers, 3
  // table of contents, 4 topic titles.
  QStackedWidget* Pages = nullptr;
  QComboBox* PaperSize = nullptr;
  QRadioButton* Portrait = nullptr;
  QRadioButton* Landscape = nullptr;
  // Pairs a spin box with the model value it edits, so that filling and enabling can loop over the
  // list. A new number needs just another call of the helper in BuildReportPage.
  QList<QPair<app::TVlxReportTemplatePage::TNumber, QDoubleSpinBox*>> Numbers;
  QPushButton* EditCover = nullptr;
  // Entries 0 and 3 stay null, because these parts have a plain label instead of a check box. Code
  // that loops over the array has to test for null.
  QCheckBox* Specific[6] = {};
  QPushButton* EditPart[6] = {};
  QPushButton* ClearPart[6] = {};
  QList<QWidget*> Editors;
};

// The two controls take pointers to the styles, and members are initialised in the order of their
// declaration, so the styles must be declared before the controls. The two control structures must
// exist before the Build methods run, since those write into them.
TwinEditTemplate::TwinEditTemplate(generation::TVlxTemplates& aCatalogue, data::TVlxDataSession* aSession,
                                   QWidget* aParent)
    : TVlxDialogBase(
          QStringLiteral("winEditTemplate"), QStringLiteral("Create or edit a template"),
          QStringLiteral("Create a new template or update an existing one and specify its name and properties."),
          aParent),
      FSession(aSession),
      FManager(aCatalogue, *this),
      FTocStyle(std::make_unique<model::TZVStyle>()),
      FTitleStyle(std::make_unique<model::TZVStyle>()),
      FTocControl(std::make_unique<editing::TCustomZediVeru>(FTocStyle.get())),
      FTitleControl(std::make_unique<editing::TCustomZediVeru>(FTitleStyle.get())),
      FHtml(std::make_unique<THtmlControls>()),
      FReport(std::make_unique<TReportControls>()) {
  setWindowTitle(QStringLiteral("Edit template"));
  SetHeaderImage(kHeaderImage);
  OkButton()->setText(QStringLiteral("Save"));
  OkButton()->setObjectName(QStringLiteral("btnSave"));
  OkButton()->setAccessibleName(OkButton()->text());
  CancelButton()->setText(QStringLiteral("Close"));
  CancelButton()->setAccessibleName(CancelButton()->text());

  auto* layout = new QVBoxLayout(Body());
  auto* row = new QWidget(Body());
  BuildTemplateRow(row);
  layout->addWidget(row);
  FPages = new QStackedWidget(Body());
  FPages->setObjectName(QStringLiteral("pcTemplates"));
  // The order counts: ShowState selects 0 for an HTML template, 1 for a report template and 2 when
  // there is none. The window starts on the blank page, until the first ShowState knows what has
  // been loaded.
  FPages->addWidget(BuildHtmlPage());
  FPages->addWidget(BuildReportPage());
  FPages->addWidget(new QWidget);  // no template
  FPages->setCurrentIndex(2);
  layout->addWidget(FPages, 1);

  // Icon and text are placed at the front of the footer. ShowState shows the pair when the current
  // template is a standard one.
  FWarningIcon = new QLabel(this);
  FWarningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  FWarningText = new QLabel(QStringLiteral("Standard template can't be modified. Duplicate it first."), this);
  FWarningText->setObjectName(QStringLiteral("lblStandardWarning"));
  Footer()->insertWidget(0, FWarningIcon);
  Footer()->insertWidget(1, FWarningText);
  resize(704, 541);
}

// Left to Qt, the views would be deleted as child widgets in the base class destructor, which runs
// after members such as FTocControl are gone. Deleting them here reverses that order, and it also
// takes them out of their parents, so they are not deleted a second time.
TwinEditTemplate::~TwinEditTemplate() {
  // The views go before the documents they show.
  delete FTocView;
  delete FTitleView;
}

void TwinEditTemplate::BuildTemplateRow(QWidget* aParent) {
  auto* row = new QHBoxLayout(aParent);
  row->setContentsMargins(0, 0, 0, 0);
  auto* create = new QToolButton(aParent);
  create->setObjectName(QStringLiteral("btnNewTemplate"));
  create->setText(QStringLiteral("New template"));
  create->setAccessibleName(create->text());
  create->setToolTip(QStringLiteral("Create a new template"));
  create->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(create);
  // The kind is captured by value because the action outlives this loop. The inner lambda can
  // capture by reference, since Run calls it before it returns.
  for (const auto& command : app::TVlxTemplateManager::NewTemplateCommands()) {
    const QString kind = QString::fromLatin1(command.Kind);
    QAction* action = menu->addAction(KindPicture(kind), QString::fromLatin1(command.Caption));
    action->setObjectName(QStringLiteral("actnCreate_") + kind);
    connect(action, &QAction::triggered, this, [this, kind] { Run([&] { FManager.CreateTemplate(kind); }); });
  }
  create->setMenu(menu);
  row->addWidget(create);
  const auto button = [&](const char* aName, const QString& aCaption, const QString& aHint) {
    auto* pushButton = new QPushButton(aCaption, aParent);
    pushButton->setObjectName(QString::fromLatin1(aName));
    pushButton->setAccessibleName(aCaption);
    pushButton->setToolTip(aHint);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
    // trigger one of these, such as Delete, instead of the dialog's default button.
    pushButton->setAutoDefault(false);
    row->addWidget(pushButton);
    return pushButton;
  };
  FRename = button("btnRename", QStringLiteral("Rename template"), QString());
  FDelete = button("btnDelete", QStringLiteral("Delete template"), QString());
  QPushButton* duplicate = button("btnDuplicate", QStringLiteral("Duplicate"), QStringLiteral("Duplicate template"));
  auto* label = new QLabel(QStringLiteral("Template :"), aParent);
  row->addWidget(label);
  FTemplateList = new QComboBox(aParent);
  FTemplateList->setObjectName(QStringLiteral("cmbTemplate"));
  FTemplateList->setAccessibleName(QStringLiteral("Template"));
  FTemplateList->setMinimumWidth(180);
  label->setBuddy(FTemplateList);
  row->addWidget(FTemplateList, 1);
  QPushButton* open =
      button("btnOpenLocation", QStringLiteral("Open location"), QStringLiteral("Open template location"));
  connect(FRename, &QPushButton::clicked, this, [this] { Run([&] { FManager.Rename(); }); });
  connect(FDelete, &QPushButton::clicked, this, [this] { Run([&] { FManager.Delete(); }); });
  connect(duplicate, &QPushButton::clicked, this, [this] { Run([&] { FManager.Duplicate(); }); });
  connect(open, &QPushButton::clicked, this, [this] {
    // Calls the base class directly and so passes by this window's own done with its CanClose
    // question. EditTemplates returns 2 in this case. When OpenLocation returns false, the window
    // stays open.
    if (FManager.OpenLocation()) QDialog::done(2);
  });
  connect(FTemplateList, &QComboBox::currentIndexChanged, this, [this](int anIndex) {
    // ShowState clears and refills this box, which raises the same signal. Without the test, a
    // refill would select an entry, run a command and start the next refill.
    if (FFilling) return;
    // Run's refill also puts the box back on FManager.CurrentIndex(), so if the manager keeps the
    // old template, the box returns to it.
    Run([&] { FManager.SelectEntry(anIndex); });
  });
}

// Builds the five sub-pages in gallery order and connects their widgets to FManager.HtmlPage().
// Nothing is loaded here; FillHtmlPage does that once a template is shown.
QWidget* TwinEditTemplate::BuildHtmlPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsHtmlTemplates"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FHtmlGallery = Gallery({{QStringLiteral("General settings"), QStringLiteral("File extension and inheritance")},
                          {QStringLiteral("Variables"), QStringLiteral("Customizable variables in build settings")},
                          {QStringLiteral("Script files"), QStringLiteral("Used to generate the final documentation")},
                          {QStringLiteral("Assets"), QStringLiteral("Static files deployed with the generated output")},
                          {QStringLiteral("HTML Tags"), QStringLiteral("Customize HTML code used to generate items")}});
  FHtmlGallery->setObjectName(QStringLiteral("galHtmlTemplate"));
  layout->addWidget(FHtmlGallery);
  auto* pages = FHtml->Pages = new QStackedWidget(page);
  layout->addWidget(pages, 1);
  connect(FHtmlGallery, &QListWidget::currentRowChanged, pages, &QStackedWidget::setCurrentIndex);

  // General settings.
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  auto* form = new QFormLayout;
  generalLayout->addLayout(form);
  FHtml->Extension = FormEdit(form, QStringLiteral("edtExtension"), QStringLiteral("Default file extension :"));
  FHtml->Inherits = new QComboBox;
  FHtml->Inherits->setObjectName(QStringLiteral("cmbInherits"));
  FHtml->Inherits->setAccessibleName(QStringLiteral("Inherits from"));
  form->addRow(QStringLiteral("Inherits from :"), FHtml->Inherits);
  auto* links = new QGroupBox(QStringLiteral("Links settings"));
  auto* linksLayout = new QVBoxLayout(links);
  auto* linksForm = new QFormLayout;
  linksLayout->addLayout(linksForm);
  FHtml->LinkTopics = FormEdit(linksForm, QStringLiteral("edtLinkTopics"), QStringLiteral("Link format to topics :"));
  FHtml->LinkAnchors =
      FormEdit(linksForm, QStringLiteral("edtLinkAnchors"), QStringLiteral("Link format to anchors :"));
  auto* legend = new QGroupBox(QStringLiteral("Substitution options"));
  auto* legendLayout = new QFormLayout(legend);
  legendLayout->addRow(QStringLiteral("%topicid%"), new QLabel(QStringLiteral("Internal and unique topic id")));
  legendLayout->addRow(QStringLiteral("%helpid%"), new QLabel(QStringLiteral("Topic's Help ID value")));
  legendLayout->addRow(QStringLiteral("%anchorname%"),
                       new QLabel(QStringLiteral("The name of the anchor as specified in Vellarix")));
  linksLayout->addWidget(legend);
  generalLayout->addWidget(links);
  generalLayout->addStretch(1);
  pages->addWidget(general);
  FHtml->Editors << FHtml->Extension << FHtml->Inherits << FHtml->LinkTopics << FHtml->LinkAnchors;
  // Connects a line edit to a setter of the HTML page. The text goes straight to the model at each
  // keystroke: typing "htm" calls the setter with "h", "ht" and "htm". Run is left out, as its
  // refill of all the lists would serve no purpose here.
  const auto edited = [this](QLineEdit* anEdit, void (app::TVlxHtmlTemplatePage::*aSetter)(const QString&)) {
    connect(anEdit, &QLineEdit::textEdited, this, [this, aSetter](const QString& aText) {
      if (!FFilling) (FManager.HtmlPage().*aSetter)(aText);
    });
  };
  edited(FHtml->Extension, &app::TVlxHtmlTemplatePage::SetFileExtension);
  edited(FHtml->LinkTopics, &app::TVlxHtmlTemplatePage::SetLinkFormatTopics);
  edited(FHtml->LinkAnchors, &app::TVlxHtmlTemplatePage::SetLinkFormatAnchors);
  connect(FHtml->Inherits, &QComboBox::currentIndexChanged, this, [this] {
    // Unlike textEdited, this signal is raised by code too: clear, addItems and setCurrentIndex in
    // FillHtmlPage can all cause it. The test keeps such a fill from being written back as a
    // user's choice.
    if (!FFilling) FManager.HtmlPage().SetInheritsFrom(FHtml->Inherits->currentText());
  });

  // Variables.
  FVariables = new QTreeWidget;
  FVariables->setObjectName(QStringLiteral("tvVariables"));
  FVariables->setAccessibleName(QStringLiteral("Variables"));
  FVariables->setRootIsDecorated(false);
  FVariables->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FVariables->setHeaderLabels(
      {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Kind"), QStringLiteral("Default Value")});
  // Reused by the sub-pages below: each call of SubPage points it to a new row. A button therefore
  // has to be created after its own page's SubPage call and before the next one, or it lands in
  // the wrong row.
  QHBoxLayout* commands = nullptr;
  pages->addWidget(
      SubPage(QStringLiteral("Manage variables which can be used by this template."), commands, FVariables));
  FHtml->NewVariable = CommandButton(page, commands, QStringLiteral("actnNewVariable"), QStringLiteral("New Variable"));
  FHtml->EditVariable =
      CommandButton(page, commands, QStringLiteral("actnEditVariable"), QStringLiteral("Edit Variable"));
  FHtml->DeleteVariable =
      CommandButton(page, commands, QStringLiteral("actnDeleteVariable"), QStringLiteral("Delete Variable"));
  commands->addStretch(1);
  // Reads the Id column into strings before a command starts. The items can't be used afterwards,
  // because the refill in Run deletes them.
  const auto selectedIds = [this] {
    QStringList ids;
    for (QTreeWidgetItem* item : FVariables->selectedItems()) ids << item->text(0);
    return ids;
  };
  connect(FHtml->NewVariable, &QToolButton::clicked, this, [this] { Run([&] { FManager.HtmlPage().NewVariable(); }); });
  // Serves the button and a double click. A double click arrives even while the button is
  // disabled, so the enabled state is tested here. With several rows selected, the first one of
  // the selection is edited.
  const auto editVariable = [this, selectedIds] {
    const QStringList ids = selectedIds();
    if (!ids.isEmpty() && FHtml->EditVariable->isEnabled()) Run([&] { FManager.HtmlPage().EditVariable(ids.front()); });
  };
  connect(FHtml->EditVariable, &QToolButton::clicked, this, editVariable);
  connect(FVariables, &QTreeWidget::itemDoubleClicked, this, editVariable);
  connect(FHtml->DeleteVariable, &QToolButton::clicked, this,
          [this, selectedIds] { Run([&] { FManager.HtmlPage().DeleteVariables(selectedIds()); }); });
  connect(FVariables, &QTreeWidget::itemSelectionChanged, this, &TwinEditTemplate::UpdateCommands);

  // Script files.
  FScripts = new QListWidget;
  FScripts->setObjectName(QStringLiteral("tvScripts"));
  FScripts->setAccessibleName(QStringLiteral("Script files"));
  FScripts->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Limits in-place editing to the edit key and the Rename button, which leaves the double click
  // free to open the script.
  FScripts->setEditTriggers(QAbstractItemView::EditKeyPressed);
  pages->addWidget(
      SubPage(QStringLiteral("Create, rename, delete and edit script files for this template."), commands, FScripts));
  FHtml->NewScript = CommandButton(page, commands, QStringLiteral("actnNewScript"), QStringLiteral("New Script"));
  FHtml->EditScript = CommandButton(page, commands, QStringLiteral("actnEditScript"), QStringLiteral("Edit Script"));
  FHtml->RenameScript =
      CommandButton(page, commands, QStringLiteral("actnRenameScript"), QStringLiteral("Rename Script"));
  FHtml->DeleteScript =
      CommandButton(page, commands, QStringLiteral("actnDeleteScript"), QStringLiteral("Delete Script"));
  commands->addStretch(1);
  connect(FHtml->NewScript, &QToolButton::clicked, this, [this] { Run([&] { FManager.HtmlPage().NewScript(); }); });
  const auto editScript = [this] {
    const auto items = FScripts->selectedItems();
    if (!items.isEmpty() && FHtml->EditScript->isEnabled()) {
      // Copied before Run, because the item it comes from is deleted by the refill.
      const QString name = items.front()->text();
      Run([&] { FManager.HtmlPage().EditScript(name); });
    }
  };
  connect(FHtml->EditScript, &QToolButton::clicked, this, editScript);
  connect(FScripts, &QListWidget::itemDoubleClicked, this, editScript);
  // Opens the name editor on the current item and changes nothing yet. The rename itself happens
  // when the editor commits: itemChanged then calls ScriptRenamed.
  connect(FHtml->RenameScript, &QToolButton::clicked, this, [this] {
    FScripts->setFocus();
    if (QListWidgetItem* item = FScripts->currentItem()) FScripts->editItem(item);
    else Notify(QStringLiteral("Select a script first."));
  });
  connect(FScripts, &QListWidget::itemChanged, this, &TwinEditTemplate::ScriptRenamed);
  connect(FHtml->DeleteScript, &QToolButton::clicked, this, [this] {
    QStringList names;
    // Takes the stored name rather than the visible text, so the model gets the name it knows.
    for (QListWidgetItem* item : FScripts->selectedItems()) names << item->data(kNodeRole).toString();
    Run([&] { FManager.HtmlPage().DeleteScripts(names); });
  });
  connect(FScripts, &QListWidget::itemSelectionChanged, this, &TwinEditTemplate::UpdateCommands);

  // Assets.
  FAssets = new TVlxAssetTree;
  FAssets->setObjectName(QStringLiteral("tvAssets"));
  FAssets->setAccessibleName(QStringLiteral("Assets"));
  FAssets->setHeaderHidden(true);
  FAssets->setEditTriggers(QAbstractItemView::EditKeyPressed);
  pages->addWidget(SubPage(QStringLiteral("Manage assets bundled with this template."), commands, FAssets));
  FHtml->NewFolder = CommandButton(page, commands, QStringLiteral("actnNewFolder"), QStringLiteral("New folder"));
  FHtml->NewFile = CommandButton(page, commands, QStringLiteral("actnNewFile"), QStringLiteral("New file"));
  FHtml->Import = CommandButton(page, commands, QStringLiteral("actnImportAsset"), QStringLiteral("Import"));
  FHtml->EditAsset = CommandButton(page, commands, QStringLiteral("actnEditAsset"), QStringLiteral("Edit asset"));
  // A click on the button edits the asset at once, and the arrow beside it opens the menu. The
  // menu repeats the default command above "Edit asset with...".
  FHtml->EditAsset->setPopupMode(QToolButton::MenuButtonPopup);
  auto* editMenu = new QMenu(FHtml->EditAsset);
  QAction* editDefault = editMenu->addAction(QStringLiteral("Edit asset"));
  FHtml->EditAssetWith = editMenu->addAction(QStringLiteral("Edit asset with..."));
  FHtml->EditAssetWith->setObjectName(QStringLiteral("actnEditAssetWith"));
  FHtml->EditAsset->setMenu(editMenu);
  FHtml->RenameAsset = CommandButton(page, commands, QStringLiteral("actnRenameAsset"), QStringLiteral("Rename asset"));
  FHtml->DeleteAsset = CommandButton(page, commands, QStringLiteral("actnDeleteAsset"), QStringLiteral("Delete asset"));
  commands->addStretch(1);
  // Selects a node that has just been added and, for a new folder or file, opens its name for
  // editing. Run has refilled the tree by then, so the item is looked up by the node's path. A
  // null node, left by a command that added nothing or failed, ends it here.
  const auto addedAsset = [this](app::TVlxAssetNode* aNode, bool doEdit) {
    if (!aNode) return;
    QTreeWidgetItem* item = AssetItem(app::TVlxHtmlTemplatePage::AssetPath(aNode));
    if (!item) return;
    FAssets->setCurrentItem(item);
    FAssets->setFocus();
    if (doEdit) FAssets->editItem(item);
  };
  connect(FHtml->NewFolder, &QToolButton::clicked, this, [this, addedAsset] {
    // Declared outside the command so that it survives Run. If the command throws, it is still
    // null, and addedAsset does nothing.
    app::TVlxAssetNode* node = nullptr;
    Run([&] { node = FManager.HtmlPage().NewAssetFolder(); });
    addedAsset(node, true);
  });
  connect(FHtml->NewFile, &QToolButton::clicked, this, [this, addedAsset] {
    app::TVlxAssetNode* node = nullptr;
    Run([&] { node = FManager.HtmlPage().NewAssetFile(); });
    addedAsset(node, true);
  });
  connect(FHtml->Import, &QToolButton::clicked, this, [this, addedAsset] {
    app::TVlxAssetNode* node = nullptr;
    Run([&] { node = FManager.HtmlPage().ImportAsset(); });
    addedAsset(node, false);
  });
  // The test repeats the one behind the button's enabled state. It must come first, since
  // selection.front() relies on CanEditAsset having turned down an empty selection.
  const auto editAsset = [this](bool doChoose) {
    const QList<app::TVlxAssetNode*> selection = SelectedAssets();
    if (!FManager.HtmlPage().CanEditAsset(selection)) return;
    Run([&] { FManager.HtmlPage().EditAsset(selection.front(), doChoose); });
  };
  connect(FHtml->EditAsset, &QToolButton::clicked, this, [editAsset] { editAsset(false); });
  connect(editDefault, &QAction::triggered, this, [editAsset] { editAsset(false); });
  connect(FHtml->EditAssetWith, &QAction::triggered, this, [editAsset] { editAsset(true); });
  // The root item has no parent and can't be renamed, so for the root, or with no current item,
  // the page's refusal text is shown. For other items the text is dropped and the name editor
  // opens; AssetRenamed does the rest.
  connect(FHtml->RenameAsset, &QToolButton::clicked, this, [this] {
    FAssets->setFocus();
    QTreeWidgetItem* item = FAssets->currentItem();
    const QString refusal = app::TVlxHtmlTemplatePage::AssetRefusal(FocusedAsset(), item ? item->text(0) : QString());
    if (!item || !item->parent()) Notify(refusal);
    else FAssets->editItem(item);
  });
  connect(FAssets, &QTreeWidget::itemChanged, this, &TwinEditTemplate::AssetRenamed);
  connect(FHtml->DeleteAsset, &QToolButton::clicked, this, [this] {
    // Selection and focused node are fetched before Run as pointers into the model, not as tree
    // items. They are passed separately because the current item of an extended selection need not
    // be a selected one.
    const QList<app::TVlxAssetNode*> selection = SelectedAssets();
    app::TVlxAssetNode* focused = FocusedAsset();
    Run([&] { FManager.HtmlPage().DeleteAssets(selection, focused); });
  });
  FAssets->OnDrop = [this](QTreeWidgetItem* aTarget, app::TVlxAssetDropPosition aPosition) {
    DropAssets(aTarget, aPosition);
  };
  connect(FAssets, &QTreeWidget::itemSelectionChanged, this, &TwinEditTemplate::UpdateCommands);
  // Setting an icon raises itemChanged as well, so AssetRenamed is called on each expand and
  // collapse. It returns there, because the item's text still equals the node's name.
  connect(FAssets, &QTreeWidget::itemExpanded, this,
          [](QTreeWidgetItem* anItem) { anItem->setIcon(0, Picture(TPicture::OpenFolder)); });
  connect(FAssets, &QTreeWidget::itemCollapsed, this,
          [](QTreeWidgetItem* anItem) { anItem->setIcon(0, Picture(TPicture::Folder)); });

  // HTML tags.
  FTags = new QTreeWidget;
  FTags->setObjectName(QStringLiteral("tvHtmlTags"));
  FTags->setAccessibleName(QStringLiteral("HTML Tags"));
  FTags->setRootIsDecorated(false);
  FTags->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Extensions")});
  pages->addWidget(SubPage(QStringLiteral("Manage overridden HTML tags for this template."), commands, FTags));
  FHtml->NewTag = CommandButton(page, commands, QStringLiteral("btnNewHtmlTag"), QStringLiteral("New HTML Tag"));
  FHtml->NewTag->setPopupMode(QToolButton::InstantPopup);
  auto* tagMenu = new QMenu(FHtml->NewTag);
  QAction* newMovie = tagMenu->addAction(Picture(TPicture::Movie), QStringLiteral("New movie tag"));
  newMovie->setObjectName(QStringLiteral("actnNewTagMovie"));
  FHtml->NewTag->setMenu(tagMenu);
  FHtml->EditTag = CommandButton(page, commands, QStringLiteral("actnEditTag"), QStringLiteral("Edit HTML Tag"));
  FHtml->DeleteTag = CommandButton(page, commands, QStringLiteral("actnDeleteTag"), QStringLiteral("Delete HTML Tag"));
  commands->addStretch(1);
  // Gives the index that FillTags stored with the row, or -1 when nothing is selected.
  const auto selectedTag = [this] {
    const auto items = FTags->selectedItems();
    return items.isEmpty() ? -1 : items.front()->data(0, kNodeRole).toInt();
  };
  connect(newMovie, &QAction::triggered, this, [this] { Run([&] { FManager.HtmlPage().NewMovieTag(); }); });
  connect(FHtml->EditTag, &QToolButton::clicked, this,
          [this, selectedTag] { Run([&] { FManager.HtmlPage().EditTag(selectedTag()); }); });
  connect(FHtml->DeleteTag, &QToolButton::clicked, this,
          [this, selectedTag] { Run([&] { FManager.HtmlPage().DeleteTag(selectedTag()); }); });
  connect(FTags, &QTreeWidget::itemSelectionChanged, this, &TwinEditTemplate::UpdateCommands);
  // Comes last, when all five pages are in the stack, so that the signal has a page 0 to show.
  FHtmlGallery->setCurrentRow(0);
  return page;
}

// Builds the report side in gallery order: page settings, cover, headers and footers, then the two
// level views. Values are loaded later by FillReportPage, and enabled states come from
// UpdateCommands.
QWidget* TwinEditTemplate::BuildReportPage() {
  using TNumber = app::TVlxReportTemplatePage::TNumber;
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsReportTemplates"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FReportGallery = Gallery({{QStringLiteral("Page settings"), QStringLiteral("Page sizes and orientation")},
                            {QStringLiteral("Cover page"), QStringLiteral("Layout and content of the cover page")},
                            {QStringLiteral("Headers / Footers"), QStringLiteral("Headers and footers settings")},
                            {QStringLiteral("Table of contents"), QStringLiteral("Font and paragraph settings")},
                            {QStringLiteral("Topic titles"), QStringLiteral("Font and paragraph settings")}});
  FReportGallery->setObjectName(QStringLiteral("galReportTemplate"));
  layout->addWidget(FReportGallery);
  auto* pages = FReport->Pages = new QStackedWidget(page);
  layout->addWidget(pages, 1);
  connect(FReportGallery, &QListWidget::currentRowChanged, this, [this, pages](int aRow) {
    // The switch comes before FillLevels, because that method measures the view's viewport, and a
    // page that has not been shown yet may not have its final width. Rows 3 and 4 are the level
    // views.
    pages->setCurrentIndex(aRow);
    // The level views take the width they are shown at.
    if (aRow >= 3) FillLevels();
  });

  // Page settings.
  auto* settings = new QWidget;
  auto* settingsLayout = new QVBoxLayout(settings);
  auto* form = new QFormLayout;
  settingsLayout->addLayout(form);
  FReport->PaperSize = new QComboBox;
  FReport->PaperSize->setObjectName(QStringLiteral("cmbPaperSize"));
  FReport->PaperSize->setAccessibleName(QStringLiteral("Paper size"));
  FReport->PaperSize->addItems(app::TVlxReportTemplatePage::PaperSizeNames());
  form->addRow(QStringLiteral("Paper size :"), FReport->PaperSize);
  auto* orientation = new QHBoxLayout;
  FReport->Portrait = new QRadioButton(QStringLiteral("Portrait"));
  FReport->Landscape = new QRadioButton(QStringLiteral("Landscape"));
  FReport->Portrait->setObjectName(QStringLiteral("btnPortrait"));
  FReport->Landscape->setObjectName(QStringLiteral("btnLandscape"));
  orientation->addWidget(FReport->Portrait);
  orientation->addWidget(FReport->Landscape);
  orientation->addStretch(1);
  form->addRow(QString(), orientation);
  // Makes a spin box for one number of the page setup, registers it in Numbers and connects it.
  // Float values are inches from 0 to 100 with two decimals, the others whole pixels from 0 to
  // 5000.
  const auto number = [&](QFormLayout* aForm, TNumber aWhich, const QString& aCaption, const QString& aName,
                          bool isFloat) {
    auto* spin = new QDoubleSpinBox;
    spin->setObjectName(aName);
    spin->setAccessibleName(QString(aCaption).remove(QStringLiteral(" :")));
    spin->setDecimals(isFloat ? 2 : 0);
    spin->setRange(0, isFloat ? 100 : 5000);
    spin->setSuffix(isFloat ? QStringLiteral(" in") : QStringLiteral(" px"));
    aForm->addRow(aCaption, spin);
    FReport->Numbers.append({aWhich, spin});
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, aWhich](double aValue) {
      // Qt rounds a value to the box's decimals and raises this signal for setValue too. A stored
      // width of 8.268 shows as 8.27; thanks to the test, showing it does not write 8.27 back to
      // the template.
      if (!FFilling) FManager.ReportPage().SetNumber(aWhich, aValue);
    });
  };
  number(form, TNumber::PaperWidth, QStringLiteral("Custom width :"), QStringLiteral("edtCustomWidth"), true);
  number(form, TNumber::PaperHeight, QStringLiteral("Custom height :"), QStringLiteral("edtCustomHeight"), true);
  auto* margins = new QGroupBox(QStringLiteral("Margins"));
  auto* marginsForm = new QFormLayout(margins);
  number(marginsForm, TNumber::MarginTop, QStringLiteral("Top :"), QStringLiteral("edtMarginTop"), false);
  number(marginsForm, TNumber::MarginBottom, QStringLiteral("Bottom :"), QStringLiteral("edtMarginBottom"), false);
  number(marginsForm, TNumber::MarginLeft, QStringLiteral("Left :"), QStringLiteral("edtMarginLeft"), false);
  number(marginsForm, TNumber::MarginRight, QStringLiteral("Right :"), QStringLiteral("edtMarginRight"), false);
  number(marginsForm, TNumber::HeaderFromTop, QStringLiteral("Header from Top :"), QStringLiteral("edtHeaderFromTop"),
         false);
  number(marginsForm, TNumber::FooterFromBottom, QStringLiteral("Footer from Bottom :"),
         QStringLiteral("edtFooterFromBottom"), false);
  settingsLayout->addWidget(margins);
  settingsLayout->addStretch(1);
  pages->addWidget(settings);
  // The margins go in as a whole group, since disabling the group box also disables the spin boxes
  // inside it.
  FReport->Editors << FReport->PaperSize << FReport->Portrait << FReport->Landscape << margins;
  connect(FReport->PaperSize, &QComboBox::currentIndexChanged, this, [this](int anIndex) {
    if (FFilling) return;
    FManager.ReportPage().SetPaperSize(anIndex);
    // The choice of paper decides whether custom width and height can be edited, so the enabled
    // states are worked out again at once.
    UpdateCommands();
  });
  // One connection covers both directions. The radio buttons share a parent and exclude each
  // other, so choosing Portrait unchecks Landscape and arrives here as false.
  connect(FReport->Landscape, &QRadioButton::toggled, this, [this](bool isChecked) {
    if (!FFilling) FManager.ReportPage().SetLandscape(isChecked);
  });

  // Cover page.
  auto* cover = new QWidget;
  auto* coverLayout = new QVBoxLayout(cover);
  FReport->EditCover = new QPushButton(QStringLiteral("Edit cover page..."));
  FReport->EditCover->setObjectName(QStringLiteral("btnEditCover"));
  FReport->EditCover->setAutoDefault(false);
  coverLayout->addWidget(FReport->EditCover, 0, Qt::AlignLeft);
  coverLayout->addStretch(1);
  pages->addWidget(cover);
  // Part -1 stands for the cover page; the header and footer parts below use 0 to 5.
  connect(FReport->EditCover, &QPushButton::clicked, this,
          [this] { Run([&] { FManager.ReportPage().EditPart(-1); }); });

  // Headers and footers.
  auto* parts = new QWidget;
  auto* partsLayout = new QGridLayout(parts);
  const QStringList captions = app::TVlxReportTemplatePage::PartRowCaptions();
  for (int i = 0; i < 6; ++i) {
    const int line = i < 3 ? i : i + 1;
    // True for parts 0 and 3, the first of each group of three. They get a label, the others a
    // check box that says whether the part is specific.
    if (i % 3 == 0) {
      partsLayout->addWidget(new QLabel(captions[i]), line, 0);
    } else {
      FReport->Specific[i] = new QCheckBox(captions[i]);
      FReport->Specific[i]->setObjectName(QStringLiteral("chkSpecific%1").arg(i));
      partsLayout->addWidget(FReport->Specific[i], line, 0);
      connect(FReport->Specific[i], &QCheckBox::toggled, this, [this, i](bool isChecked) {
        if (FFilling) return;
        FManager.ReportPage().SetSpecific(i, isChecked);
        // The Edit and Clear buttons follow PartLinksEnabled, so they are brought up to date right
        // after the check box has changed the model.
        UpdateCommands();
      });
    }
    FReport->EditPart[i] = new QPushButton(QStringLiteral("Edit..."));
    FReport->EditPart[i]->setObjectName(QStringLiteral("btnEditPart%1").arg(i));
    FReport->EditPart[i]->setAccessibleName(captions[i] + QStringLiteral(" Edit..."));
    FReport->ClearPart[i] = new QPushButton(QStringLiteral("Clear"));
    FReport->ClearPart[i]->setObjectName(QStringLiteral("btnClearPart%1").arg(i));
    FReport->ClearPart[i]->setAccessibleName(captions[i] + QStringLiteral(" Clear"));
    for (QPushButton* button : {FReport->EditPart[i], FReport->ClearPart[i]}) {
      button->setFlat(true);
      button->setAutoDefault(false);
    }
    partsLayout->addWidget(FReport->EditPart[i], line, 1);
    partsLayout->addWidget(FReport->ClearPart[i], line, 2);
    connect(FReport->EditPart[i], &QPushButton::clicked, this,
            [this, i] { Run([&] { FManager.ReportPage().EditPart(i); }); });
    connect(FReport->ClearPart[i], &QPushButton::clicked, this,
            [this, i] { Run([&] { FManager.ReportPage().ClearPart(i); }); });
  }
  auto* separator = new QFrame;
  separator->setFrameShape(QFrame::HLine);
  partsLayout->addWidget(separator, 3, 0, 1, 3);
  partsLayout->setRowStretch(7, 1);
  partsLayout->setColumnStretch(3, 1);
  pages->addWidget(parts);

  // The level views.
  const auto levels = [&](bool isToc) {
    // The view shows a document that the window owns, FTocControl or FTitleControl, and the
    // document has to outlive it. The destructor sees to that.
    auto* view = new VUvazIrov(isToc ? *FTocControl : *FTitleControl);
    view->setObjectName(isToc ? QStringLiteral("zvToc") : QStringLiteral("zvTitles"));
    view->setAccessibleName(isToc ? QStringLiteral("Table of contents") : QStringLiteral("Topic titles"));
    (isToc ? FTocView : FTitleView) = view;
    auto* levelPage = new QWidget;
    auto* levelLayout = new QVBoxLayout(levelPage);
    levelLayout->addWidget(new QLabel(QStringLiteral("Click on a level to edit its font and paragraph settings.")));
    levelLayout->addWidget(view, 1);
    pages->addWidget(levelPage);
    view->OnJump = [this, isToc](VUvazIrov&, int anItemNo) {
      // Finds the level through the tag of the clicked item. A negative result means that the item
      // stands for no level, and the click is dropped.
      const int level = app::TVlxReportTemplatePage::LevelOfTag(LevelDocument(isToc).RVData().GetItemTag(anItemNo));
      if (level < 0) return;
      // Queued because the view is still handling the click. EditLevel may open a dialog, and Run
      // afterwards rebuilds the very document that was clicked.
      QMetaObject::invokeMethod(
          this, [this, isToc, level] { Run([&] { FManager.ReportPage().EditLevel(isToc, level); }); },
          Qt::QueuedConnection);
    };
  };
  // The table of contents has to come first, as page 3, and the titles second, as page 4, to match
  // the last two gallery rows.
  levels(true);
  levels(false);
  FReportGallery->setCurrentRow(0);
  return page;
}

// Shows the window modally and returns 1 after a save and 2 for any other way out. The first load
// goes through Run, so a failure there is reported and the window opens all the same.
int TwinEditTemplate::EditTemplates(const QString& anInitialTemplateName, const QString& anInitialTemplateKind) {
  setResult(0);
  Run([&] { FManager.Show(anInitialTemplateName, anInitialTemplateKind); });
  return exec() == 1 ? 1 : 2;
}

// Save, Close, Escape and the title bar's close button all end up here through QDialog. If the
// manager refuses to save or to close, the base class is not called, so the window stays open and
// is refreshed. The codes 1 and 2 are the ones EditTemplates returns.
void TwinEditTemplate::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    if (!FManager.SaveAndClose()) return ShowState();
    QDialog::done(1);
    return;
  }
  if (!FManager.CanClose()) return ShowState();
  QDialog::done(2);
}

// Runs a command at once, so callers may capture locals by reference. The refresh follows after a
// failure too, because the command may have changed something before it threw. It deletes list and
// tree items, so a caller must not keep an item pointer across this call; take names, paths or
// model nodes instead.
void TwinEditTemplate::Run(const std::function<void()>& aCommand) {
  try {
    aCommand();
  } catch (const std::exception& error) {
    Notify(app::ExceptionText(error));
  }
  ShowState();
}

// Brings the window in line with the manager. The template list and the enabled states are redone
// each time, while the two pages are filled completely only when another load has taken place.
void TwinEditTemplate::ShowState() {
  FFilling = true;
  FTemplateList->clear();
  for (const app::TVlxTemplateListEntry& entry : FManager.Entries()) {
    FTemplateList->addItem(KindPicture(entry.Kind), entry.Text, entry.Value);
    FTemplateList->setItemData(FTemplateList->count() - 1, entry.Text, Qt::AccessibleTextRole);
  }
  FTemplateList->setCurrentIndex(FManager.CurrentIndex());
  FFilling = false;
  // IsStandard is asked only once HasTemplate has confirmed that there is a template.
  const bool standard = FManager.HasTemplate() && FManager.IsStandard();
  FWarningIcon->setVisible(standard);
  FWarningText->setVisible(standard);
  OkButton()->setEnabled(!FManager.ReadOnly());
  FRename->setEnabled(!FManager.ReadOnly());
  FDelete->setEnabled(!FManager.ReadOnly());
  // LoadCount tells a newly loaded template from a change within the current one. If the count
  // shown last was 3 and it is still 3 after a script was deleted, the lists are refilled, but the
  // settings fields keep their text and cursor. A count of 4 refills both pages.
  if (FShownLoad != FManager.LoadCount()) {
    FShownLoad = FManager.LoadCount();
    // Brackets the complete fill, so that the manager knows the window is being loaded. It must be
    // switched off again before the user goes on.
    FManager.SetRefreshingUI(true);
    FillHtmlPage();
    FillReportPage();
    FManager.SetRefreshingUI(false);
    if (!FManager.HasTemplate()) FPages->setCurrentIndex(2);
    else FPages->setCurrentIndex(FManager.CurrentGroup() == generation::TVlxTemplateGroup::tgReport ? 1 : 0);
  } else {
    FillVariables();
    FillScripts();
    FillAssets();
    FillTags();
    FillLevels();
  }
  // Comes after the fills, since many commands depend on the selection, and the refills have just
  // cleared it.
  UpdateCommands();
}

// Loads the settings fields and then the four lists. It runs for report templates as well, so that
// nothing of the previous template remains in the hidden page.
void TwinEditTemplate::FillHtmlPage() {
  app::TVlxHtmlTemplatePage& page = FManager.HtmlPage();
  FFilling = true;
  const auto& settings = page.Model().GlobalSettings();
  FHtml->Extension->setText(settings.FileExtension);
  FHtml->LinkTopics->setText(settings.LinkFormatTopics);
  FHtml->LinkAnchors->setText(settings.LinkFormatAnchors);
  FHtml->Inherits->clear();
  FHtml->Inherits->addItems(page.InheritsItems());
  FHtml->Inherits->setCurrentIndex(page.InheritsIndex());
  // Reset before the list fills below. FFilling is a plain flag and not a counter: FillScripts and
  // FillAssets set it and clear it themselves, so a surrounding fill could not rely on it after
  // calling them.
  FFilling = false;
  for (QWidget* editor : FHtml->Editors) editor->setEnabled(!page.ReadOnly());
  for (QWidget* list :
       {static_cast<QWidget*>(FVariables), static_cast<QWidget*>(FScripts), static_cast<QWidget*>(FAssets)})
    list->setEnabled(!page.ReadOnly());
  FillVariables();
  FillScripts();
  FillAssets();
  FillTags();
}

// Puts the Id in column 0, where the edit and delete commands read it, and sorts by it. FFilling
// is not needed, as nothing listens to item changes in this tree.
void TwinEditTemplate::FillVariables() {
  FVariables->clear();
  for (const auto& row : FManager.HtmlPage().VariableRows())
    new QTreeWidgetItem(FVariables, {row.Id, row.Name, row.Kind, row.DefaultValue});
  FVariables->sortItems(0, Qt::AscendingOrder);
  FVariables->resizeColumnToContents(0);
}

void TwinEditTemplate::FillScripts() {
  // Setting data and flags raises itemChanged, which ScriptRenamed would otherwise take for a
  // rename.
  FFilling = true;
  FScripts->clear();
  for (const QString& name : FManager.HtmlPage().ScriptNames()) {
    auto* item = new QListWidgetItem(Picture(TPicture::Script), name, FScripts);
    // Keeps the name a second time. Once the user has typed over the text, this copy is what tells
    // ScriptRenamed the old name.
    item->setData(kNodeRole, name);
    if (!FManager.ReadOnly()) item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  FFilling = false;
}

void TwinEditTemplate::FillAssets() {
  FFilling = true;
  // The open folders are remembered by path, because clear deletes the items. A folder that was
  // renamed or moved has a new path and therefore comes back collapsed.
  QStringList expanded;
  for (QTreeWidgetItemIterator it(FAssets); *it; ++it)
    if ((*it)->isExpanded()) expanded << (*it)->data(0, kNodeRole).toString();
  FAssets->clear();
  // Adds a node and then its children, so a parent item exists before the items below it. It is a
  // std::function because a plain lambda has no name by which it could call itself.
  const std::function<void(QTreeWidgetItem*, const app::TVlxAssetNode*)> add = [&](QTreeWidgetItem* aParent,
                                                                                   const app::TVlxAssetNode* aNode) {
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(FAssets);
    item->setText(0, aNode->Name);
    item->setData(0, kNodeRole, app::TVlxHtmlTemplatePage::AssetPath(aNode));
    item->setIcon(0, Picture(aNode->IsFolder ? TPicture::Folder : TPicture::File));
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsDragEnabled;
    if (aNode->IsFolder) flags |= Qt::ItemIsDropEnabled;
    // The root has no parent item and is left without the edit flag, in keeping with the Rename
    // command, which refuses it. In a read-only template no item can be edited.
    if (aParent && !FManager.ReadOnly()) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    for (const auto& child : aNode->Children) add(item, child.get());
  };
  // Without a root the tree stays empty, and UpdateCommands disables the commands that add assets.
  if (const app::TVlxAssetNode* root = FManager.HtmlPage().AssetRoot()) {
    add(nullptr, root);
    FAssets->topLevelItem(0)->setExpanded(true);
    for (QTreeWidgetItemIterator it(FAssets); *it; ++it)
      if (expanded.contains((*it)->data(0, kNodeRole).toString())) (*it)->setExpanded(true);
    // Sets the folder pictures from the final state, after all expanding is done. Folders without
    // children keep the closed picture they were given in add.
    for (QTreeWidgetItemIterator it(FAssets); *it; ++it)
      if ((*it)->childCount())
        (*it)->setIcon(0, Picture((*it)->isExpanded() ? TPicture::OpenFolder : TPicture::Folder));
  }
  FFilling = false;
}

void TwinEditTemplate::FillTags() {
  FTags->clear();
  for (const auto& row : FManager.HtmlPage().TagRows()) {
    auto* item = new QTreeWidgetItem(FTags, {row.Kind, row.Extensions});
    item->setIcon(0, Picture(TPicture::Movie));
    // This index is what EditTag and DeleteTag receive. It fits the list as it was at this fill,
    // and the refill after each command renews it.
    item->setData(0, kNodeRole, row.Index);
  }
  FTags->clearSelection();
  FTags->resizeColumnToContents(1);
}

void TwinEditTemplate::FillReportPage() {
  app::TVlxReportTemplatePage& page = FManager.ReportPage();
  FFilling = true;
  FReport->PaperSize->setCurrentIndex(page.PaperSizeIndex());
  // Both calls are needed. Qt ignores unchecking the checked button of an exclusive pair, so a
  // change to landscape takes effect with the second call, and a change to portrait with the
  // first.
  FReport->Portrait->setChecked(!page.Model().PageInfo.Landscape());
  FReport->Landscape->setChecked(page.Model().PageInfo.Landscape());
  for (const auto& number : FReport->Numbers) number.second->setValue(page.Number(number.first));
  for (int i = 0; i < 6; ++i)
    if (FReport->Specific[i]) FReport->Specific[i]->setChecked(page.IsSpecific(i));
  FFilling = false;
  FillLevels();
}

// Rebuilds both level documents, or empties them when no report template is loaded. The order is
// fixed: build the content, format it, and then tell the view that its document has changed.
void TwinEditTemplate::FillLevels() {
  const bool report = FManager.HasTemplate() && FManager.CurrentGroup() == generation::TVlxTemplateGroup::tgReport;
  for (const bool isToc : {true, false}) {
    editing::TCustomZediVeru& document = LevelDocument(isToc);
    VUvazIrov* view = LevelView(isToc);
    if (report)
      FManager.ReportPage().BuildLevelView(document.RVData(), isToc, std::max(100, view->viewport()->width() - 40));
    else document.RVData().Clear();
    document.Format();
    view->DocumentChanged();
  }
}

void TwinEditTemplate::resizeEvent(QResizeEvent* anEvent) {
  TVlxDialogBase::resizeEvent(anEvent);
  // The level views are built for one width, so they have to be rebuilt when it changes. While the
  // window is hidden its layout is not final, and the work is skipped.
  if (isVisible()) FillLevels();
}

// Works out every enabled state from the manager and the current selections. It changes no data
// and can be called at any time after the pages are built, as the selection signals do.
void TwinEditTemplate::UpdateCommands() {
  const bool editable = !FManager.ReadOnly();
  const bool html = FManager.CurrentGroup() == generation::TVlxTemplateGroup::tgHtml;
  const bool isOn = editable && html;
  FHtml->NewVariable->setEnabled(isOn);
  FHtml->EditVariable->setEnabled(isOn && !FVariables->selectedItems().isEmpty());
  FHtml->DeleteVariable->setEnabled(isOn && !FVariables->selectedItems().isEmpty());
  FHtml->NewScript->setEnabled(isOn);
  for (QToolButton* button : {FHtml->EditScript, FHtml->RenameScript, FHtml->DeleteScript})
    button->setEnabled(isOn && !FScripts->selectedItems().isEmpty());
  // New assets need a folder to go into, so without a root these three commands are off, even in
  // an editable template.
  const bool hasRoot = FManager.HtmlPage().AssetRoot() != nullptr;
  FHtml->NewFolder->setEnabled(isOn && hasRoot);
  FHtml->NewFile->setEnabled(isOn && hasRoot);
  FHtml->Import->setEnabled(isOn && hasRoot);
  const QList<app::TVlxAssetNode*> assets = SelectedAssets();
  FHtml->EditAsset->setEnabled(isOn && FManager.HtmlPage().CanEditAsset(assets));
  FHtml->EditAssetWith->setEnabled(FHtml->EditAsset->isEnabled());
  FHtml->RenameAsset->setEnabled(isOn && !assets.isEmpty());
  FHtml->DeleteAsset->setEnabled(isOn && !assets.isEmpty());
  FHtml->NewTag->setEnabled(isOn);
  FHtml->EditTag->setEnabled(isOn && !FTags->selectedItems().isEmpty());
  FHtml->DeleteTag->setEnabled(isOn && !FTags->selectedItems().isEmpty());

  const bool report = editable && FManager.CurrentGroup() == generation::TVlxTemplateGroup::tgReport;
  for (QWidget* editor : FReport->Editors) editor->setEnabled(report);
  for (const auto& number : FReport->Numbers) {
    const bool custom = number.first == app::TVlxReportTemplatePage::TNumber::PaperWidth ||
                        number.first == app::TVlxReportTemplatePage::TNumber::PaperHeight;
    // Margins need an editable report template. Custom width and height also need a paper size
    // that allows them: with one that does not, both boxes are disabled while the margins stay
    // usable.
    number.second->setEnabled(report && (!custom || FManager.ReportPage().CustomSizeEnabled()));
  }
  FReport->EditCover->setEnabled(report);
  for (int i = 0; i < 6; ++i) {
    if (FReport->Specific[i]) FReport->Specific[i]->setEnabled(report);
    FReport->EditPart[i]->setEnabled(report && FManager.ReportPage().PartLinksEnabled(i));
    FReport->ClearPart[i]->setEnabled(report && FManager.ReportPage().PartLinksEnabled(i));
  }
  // A disabled view gets no clicks, so the levels of a read-only template can be seen but not
  // opened.
  FTocView->setEnabled(report);
  FTitleView->setEnabled(report);
}

// Finds an item by its stored path, or returns null. After a refill this is the way back from a
// model node to its row, as earlier item pointers no longer exist.
QTreeWidgetItem* TwinEditTemplate::AssetItem(const QString& anAssetPath) const {
  for (QTreeWidgetItemIterator it(FAssets); *it; ++it)
    if ((*it)->data(0, kNodeRole).toString() == anAssetPath) return *it;
  return nullptr;
}

// Turns the selected rows into model nodes through their paths. The nodes are not touched by a
// refill of the tree, so they can be passed into Run. A path that the model no longer knows is
// left out.
QList<app::TVlxAssetNode*> TwinEditTemplate::SelectedAssets() const {
  QList<app::TVlxAssetNode*> nodes;
  for (QTreeWidgetItem* item : FAssets->selectedItems())
    if (app::TVlxAssetNode* node = FManager.HtmlPage().FindAsset(item->data(0, kNodeRole).toString())) nodes << node;
  return nodes;
}

// The current item has the keyboard focus and may differ from the selection, for instance after a
// Ctrl+click that deselects a row. Null if there is no current item or its node is not found.
app::TVlxAssetNode* TwinEditTemplate::FocusedAsset() const {
  QTreeWidgetItem* item = FAssets->currentItem();
  return item ? FManager.HtmlPage().FindAsset(item->data(0, kNodeRole).toString()) : nullptr;
}

void TwinEditTemplate::DropAssets(QTreeWidgetItem* aTarget, app::TVlxAssetDropPosition aPosition) {
  // Target and selection are turned into model nodes before Run, whose refill deletes the tree
  // items. The dragged assets are the selected ones.
  app::TVlxAssetNode* target =
      aTarget ? FManager.HtmlPage().FindAsset(aTarget->data(0, kNodeRole).toString()) : nullptr;
  const QList<app::TVlxAssetNode*> nodes = SelectedAssets();
  Run([&] { FManager.HtmlPage().MoveAssets(nodes, target, aPosition); });
}

void TwinEditTemplate::AssetRenamed(QTreeWidgetItem* anItem) {
  if (FFilling) return;
  // The stored path still leads to the node under its old name, while the text already holds the
  // new one. If old.css is typed over as new.css, the path finds the node named old.css and name
  // is new.css.
  const QString path = anItem->data(0, kNodeRole).toString();
  const QString name = anItem->text(0);
  // Icons change the item too.
  const app::TVlxAssetNode* current = FManager.HtmlPage().FindAsset(path);
  if (current && current->Name == name) return;
  // Refilling deletes the item: after the name editor has let it go.
  QMetaObject::invokeMethod(
      this,
      [this, path, name] {
        // Looked up again, because this runs later than the check above and the model may have
        // changed meanwhile.
        app::TVlxAssetNode* node = FManager.HtmlPage().FindAsset(path);
        QString refusal;
        // Run refills the tree from the model, so after a refusal the old name is back before the
        // message appears.
        Run([&] { refusal = FManager.HtmlPage().RenameAsset(node, name); });
        if (!refusal.isEmpty()) Notify(refusal);
        // The refill has dropped the current item. The node's path is taken anew, since a
        // successful rename has changed it, and the row is made current again.
        if (node)
          if (QTreeWidgetItem* item = AssetItem(app::TVlxHtmlTemplatePage::AssetPath(node)))
            FAssets->setCurrentItem(item);
      },
      Qt::QueuedConnection);
}

void TwinEditTemplate::ScriptRenamed(QListWidgetItem* anItem) {
  if (FFilling) return;
  // Both names are copied now, because the queued call runs after this event and the item may be
  // gone by then. Queuing lets the name editor finish before the refill in Run deletes the item it
  // was opened on.
  const QString oldName = anItem->data(kNodeRole).toString();
  const QString newName = anItem->text();
  QMetaObject::invokeMethod(
      this,
      [this, oldName, newName] {
        QString refusal;
        Run([&] { refusal = FManager.HtmlPage().RenameScript(oldName, newName); });
        if (!refusal.isEmpty()) Notify(refusal);
      },
      Qt::QueuedConnection);
}

// --- The dialogs ---

QString TwinEditTemplate::InputText(const QString& aCaption, const QString& aPrompt, const QString& aDefault) {
  // When set, AskText takes the place of the input dialog and its result is returned as it is.
  if (AskText) return AskText(aCaption, aPrompt, aDefault);
  bool isOk = false;
  const QString text = QInputDialog::getText(this, aCaption, aPrompt, QLineEdit::Normal, aDefault, &isOk);
  // Cancelling gives a null string, and confirming a blank field gives an empty one. A caller that
  // tests isEmpty treats both as no input.
  return isOk ? text : QString();
}

int TwinEditTemplate::DuplicateTemplate(const generation::TVlxTemplateInfo& aTemplate, QString& aNewName,
                                        QString& aNewKind) {
  // The dialog is made anew for each call, so nothing is left over from an earlier use. The
  // variable and HTML tag dialogs below are handled in the same way.
  TwinTemplateDuplicate dialog(this);
  return dialog.DuplicateTemplate(aTemplate, aNewName, aNewKind);
}

std::optional<generation::TVlxHtmlBasedTemplateVariable> TwinEditTemplate::NewVariable(
    const generation::TVlxHtmlBasedTemplateVariableList& aList) {
  TwinTemplateVariable dialog(this);
  return dialog.NewVariable(aList);
}

bool TwinEditTemplate::EditVariable(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                                    generation::TVlxHtmlBasedTemplateVariable& aVariable) {
  TwinTemplateVariable dialog(this);
  return dialog.EditVariable(aList, aVariable);
}

int TwinEditTemplate::EditTemplateScript(QString& aName, QString& aText, std::function<bool(const QString&)> aCheck) {
  // A ScriptWindow hook replaces the script editor. Either one gets the name and text by
  // reference, along with the check function.
  if (ScriptWindow) return ScriptWindow(aName, aText, aCheck);
  TwinScriptEditor window(FSession, this);
  return window.EditTemplateScript(aName, aText, std::move(aCheck));
}

int TwinEditTemplate::EditExternalFile(const QString& aFilePath, bool doChooseProgram) {
  // An ExternalEditor hook replaces the dialog and is told whether a program has to be chosen.
  // Without it, the same flag picks between EditFileWith and EditFile.
  if (ExternalEditor) return ExternalEditor(aFilePath, doChooseProgram);
  TwinEditExternalFile dialog(this);
  return doChooseProgram ? dialog.EditFileWith(aFilePath) : dialog.EditFile(aFilePath);
}

int TwinEditTemplate::NewHtmlTag(services::TVlxCliServiceTemplateHtmlTagKind aKind,
                                 services::TVlxCliServiceTemplateHtmlTag& aTag) {
  TwinTemplateHtmlTag dialog(this);
  return dialog.NewHtmlTag(aKind, aTag);
}

int TwinEditTemplate::EditHtmlTag(services::TVlxCliServiceTemplateHtmlTag& aTag) {
  TwinTemplateHtmlTag dialog(this);
  return dialog.EditHtmlTag(aTag);
}

QString TwinEditTemplate::ChooseImportFile() {
  if (ChooseFile) return ChooseFile();
  // Qt returns an empty string when the user cancels, so an empty result means that there is
  // nothing to import.
  return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("All Files  (*.*)"));
}

void TwinEditTemplate::OpenFolder(const QString& aFolder) {
  // Does nothing when the service is not registered.
  if (const auto utils = di::FindService<services::IVlxCliServiceUtils>()) utils->OpenFolderInExplorer(aFolder);
}

int TwinEditTemplate::EditFontInfo(generation::TVlxReportTemplateFontInfo& aFontInfo, app::TTextLayoutMode aMode) {
  TwinReportTemplateTextLayout dialog(this);
  return dialog.EditFontInfo(aFontInfo, aMode);
}

// The function is looked up at each call. With none installed the answer is mrCancel, which tells
// the caller that aZVF was not edited.
int TwinEditTemplate::EditStream(QByteArray& aZVF) { return PartEditor() ? PartEditor()(this, aZVF) : app::mrCancel; }

// Opens the window on the session's catalogue and waits until it is closed. It throws when the
// session has no catalogue, so callers need to catch. Kind comes before name here, whereas
// EditTemplates takes the name first.
int ShowTemplateManager(data::TVlxDataSession& aSession, const QString& aKind, const QString& aName, QWidget* aParent) {
  generation::TVlxGenerationSession& part = generation::GenerationPartOf(aSession);
  if (!part.VlxTemplates) throw rtl::Exception(QStringLiteral("The template catalogue is not available."));
  TwinEditTemplate window(*part.VlxTemplates, &aSession, aParent);
  return window.EditTemplates(aName, aKind);
}

void InstallTemplateManagerCommand(TVlxRibbon& aRibbon, data::TVlxDataSession* aSession, QWidget* aWindow) {
  app::TVlxActionList& actions = aRibbon.Actions();
  // The action is created once per ribbon. On a later call the existing one stays, with the
  // session and window it was given the first time.
  if (!actions.Find(QStringLiteral("actnTemplatesEditor"))) {
    app::TVlxAction& editor = actions.Add(QStringLiteral("actnTemplatesEditor"), QStringLiteral("Templates Editor"));
    editor.SetImageIndex(kHeaderImage);
    // Session and window are captured as plain pointers and have to live as long as the action can
    // be triggered. With a null session the command does nothing.
    editor.SetHandler([aSession, aWindow] {
      if (!aSession) return;
      // Ends exceptions here, among them the one for a missing catalogue, and shows them as a
      // message instead of letting them travel up into the ribbon.
      try {
        ShowTemplateManager(*aSession, QString(), QString(), aWindow);
      } catch (const std::exception& error) {
        Notify(app::ExceptionText(error));
      }
    });
  }
  aRibbon.AddButton(QStringLiteral("barGroupToolsTemplates"), QStringLiteral("actnTemplatesEditor"));
}

}  // namespace vlx::ui
