/*
 * Builds the form once in the constructor, then moves values both ways between its widgets and a
 * TVlxProjectOptions controller. UpdateContent makes a fresh controller for the open project and
 * ShowState copies its state into the widgets. In the other direction a user's signal goes through
 * Handle to one setter of the controller, and ShowRows or ShowIcon then redraws the parts that
 * depend on the new value. FLoading is the state both directions share: it is true while code
 * fills widgets, so that signals raised by the filling are not taken for edits. With no project
 * open there is no controller, and Handle drops what it is given.
 */
#include "ui/options/project_options_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_session.h"
#include "app/options/new_topic_defaults.h"
#include "platform/di/container.h"
#include "services/debug_logging_service.h"
#include "ui/main_window.h"

namespace vlx::ui {

namespace {
// A custom topic icon until the topic icon list exists: its image index on a tile.
QIcon IconTile(int anIndex) {
  QPixmap pixmap(24, 24);
  // Steps of 37 degrees give neighbouring icons clearly different hues: index 1 gets 37, index 9
  // gets 333, index 10 gets 370 % 360 = 10. Since 37 and 360 share no factor, no hue repeats below
  // index 360.
  pixmap.fill(QColor::fromHsv((anIndex * 37) % 360, 90, 235));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // An outline drawn with a one-pixel pen covers one pixel more than the given width and height,
  // so 23 frames the whole 24-pixel tile; 24 would lose the right and bottom edges.
  painter.drawRect(0, 0, 23, 23);
  QFont font = painter.font();
  // Sized in pixels, not points, so the number fits the fixed tile at any screen DPI.
  font.setPixelSize(10);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(anIndex));
  return QIcon(pixmap);
}

QFrame* Separator(QWidget* aParent) {
  auto* line = new QFrame(aParent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A label that acts as a button. The target "go" is a dummy: the page listens to linkActivated and
// ignores the address. The caption is escaped because it is placed inside HTML.
QLabel* Link(const QString& aCaption, const char* aName, QWidget* aParent) {
  auto* label = new QLabel(QStringLiteral("<a href=\"go\">%1</a>").arg(aCaption.toHtmlEscaped()), aParent);
  label->setObjectName(QLatin1String(aName));
  return label;
}

// Refills a box and selects a row; aSelected of -1 leaves nothing selected. Call it with FLoading
// set: clearing, adding the first item and selecting each can emit currentIndexChanged. Refilling
// a box that had a selection with three items and aSelected 2 reports -1, 0 and 2, and unguarded
// the last two would be written to the project.
void Fill(QComboBox* aBox, const std::vector<app::TVlxOptionsItem>& anItems, int aSelected) {
  aBox->clear();
  for (const app::TVlxOptionsItem& item : anItems) aBox->addItem(item.Caption);
  aBox->setCurrentIndex(aSelected);
}
}  // namespace

// Plain pointers to the page's widgets, which belong to their Qt parents; freeing this struct
// deletes none of them. All are set in BuildLayout and stay valid for the life of the page.
struct TfrmProjectOptions::TControls {
  QLineEdit* EdProjectTitle = nullptr;
  QComboBox* CmbProjectDefaultTopic = nullptr;
  QLineEdit* EdProjectAuthor = nullptr;
  QLineEdit* EdProjectVersion = nullptr;
  QLineEdit* EdProjectCopyright = nullptr;
  QLineEdit* EdProjectSummary = nullptr;
  QPlainTextEdit* EdProjectComment = nullptr;
  QComboBox* CbProjectLanguage = nullptr;
  QLabel* LblUpdateDictionary = nullptr;
  QComboBox* CbProjectLanguageCharset = nullptr;
  // Holds the custom icons only, one row per image index. With BtnDefaultIcon it forms a single
  // choice, which ShowIcon keeps consistent.
  QListWidget* GalTopicIcon = nullptr;
  QToolButton* BtnDefaultIcon = nullptr;
  QComboBox* CmbTopicKind = nullptr;
  QLabel* LblTopicFileOrUrl = nullptr;
  QLineEdit* EdTopicFileOrUrl = nullptr;
  QComboBox* CmbTopicHeader = nullptr;
  QLabel* LblTopicHeaderText = nullptr;
  QLineEdit* EdTopicHeaderText = nullptr;
  QComboBox* CmbTopicFooter = nullptr;
  QLabel* LblTopicFooterText = nullptr;
  QLineEdit* EdTopicFooterText = nullptr;
  QComboBox* CmbTopicStatus = nullptr;
  // A list of check boxes in spite of its prefix; row i stands for build tag i of the state.
  QListWidget* CmbTopicIncludedInBuild = nullptr;
  QComboBox* CmbTopicVisibility = nullptr;
  QCheckBox* CbProjectHelpIdSynchronize = nullptr;
  QCheckBox* CbProjectCompressIncludedPictures = nullptr;
};

// Loads no project data: the boxes stay empty until UpdateContent runs. Caption() is virtual, but
// called from here it resolves to this class's own version.
TfrmProjectOptions::TfrmProjectOptions(data::TVlxDataSession& aSession, app::IVlxProjectDialogs* aDialogs,
                                       QWidget* aParent)
    : TfrmBase(aParent), FSession(aSession), FDialogs(aDialogs), c(std::make_unique<TControls>()) {
  setObjectName(QStringLiteral("frmProjectOptions"));
  setAccessibleName(Caption());
  BuildLayout();
}

// Defined here because the unique_ptr to TControls needs the complete struct to delete it, and the
// header only declares it.
TfrmProjectOptions::~TfrmProjectOptions() = default;

// Creates all the widgets first and connects their signals last. The order matters: adding the
// fixed captions to a combo box already selects its first row, and at that point no handler may be
// listening.
void TfrmProjectOptions::BuildLayout() {
  auto* layout = new QVBoxLayout(this);
  FTabs = new QTabWidget(this);
  FTabs->setObjectName(QStringLiteral("tabsProjectOptions"));
  layout->addWidget(FTabs);
  const auto text = [](const char* aName, const QString& anAccessible, QWidget* aParent) {
    auto* box = new QLineEdit(aParent);
    box->setObjectName(QLatin1String(aName));
    box->setAccessibleName(anAccessible);
    return box;
  };
  // Boxes made with an empty list get their items from ShowState, as those depend on the project.
  // The others keep their fixed captions, whose row number is the value handed to the controller,
  // so the caption order must match it.
  const auto list = [](const char* aName, const QString& anAccessible, const QStringList& anItems, QWidget* aParent) {
    auto* box = new QComboBox(aParent);
    box->setObjectName(QLatin1String(aName));
    box->setAccessibleName(anAccessible);
    box->addItems(anItems);
    box->setMaxVisibleItems(12);
    return box;
  };

  // ---- "Project settings" ----
  auto* project = new QWidget(FTabs);
  auto* projectForm = new QFormLayout(project);
  c->EdProjectTitle = text("edProjectTitle", QStringLiteral("Project title"), project);
  c->CmbProjectDefaultTopic = list("cmbProjectDefaultTopic", QStringLiteral("Default topic"), {}, project);
  c->EdProjectAuthor = text("edProjectAuthor", QStringLiteral("Author"), project);
  c->EdProjectVersion = text("edProjectVersion", QStringLiteral("Version"), project);
  c->EdProjectCopyright = text("edProjectCopyright", QStringLiteral("Copyright"), project);
  c->EdProjectSummary = text("edProjectSummary", QStringLiteral("Summary"), project);
  c->EdProjectComment = new QPlainTextEdit(project);
  c->EdProjectComment->setObjectName(QStringLiteral("edProjectComment"));
  c->EdProjectComment->setAccessibleName(QStringLiteral("Comment"));
  c->EdProjectComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  projectForm->addRow(QStringLiteral("Project title :"), c->EdProjectTitle);
  projectForm->addRow(QStringLiteral("Default topic :"), c->CmbProjectDefaultTopic);
  projectForm->addRow(QStringLiteral("Author :"), c->EdProjectAuthor);
  projectForm->addRow(QStringLiteral("Version :"), c->EdProjectVersion);
  projectForm->addRow(QStringLiteral("Copyright :"), c->EdProjectCopyright);
  projectForm->addRow(QStringLiteral("Summary :"), c->EdProjectSummary);
  projectForm->addRow(QStringLiteral("Comment :"), c->EdProjectComment);
  FTabs->addTab(project, QStringLiteral("Project settings"));

  // ---- "Language settings" ----
  auto* language = new QWidget(FTabs);
  auto* languageForm = new QFormLayout(language);
  c->CbProjectLanguage = list("cbProjectLanguage", QStringLiteral("Project language"), {}, language);
  c->LblUpdateDictionary = Link(QStringLiteral("Update Dictionary"), "lblUpdateDictionary", language);
  // Hidden until ShowRows reads from the state whether the link applies.
  c->LblUpdateDictionary->hide();
  auto* languageRow = new QHBoxLayout;
  languageRow->addWidget(c->CbProjectLanguage, 1);
  languageRow->addWidget(c->LblUpdateDictionary);
  c->CbProjectLanguageCharset = list("cbProjectLanguageCharset", QStringLiteral("Project charset"), {}, language);
  auto* customize = Link(QStringLiteral("Customize..."), "lblDateTimeFormatCustomize", language);
  languageForm->addRow(QStringLiteral("Project language :"), languageRow);
  languageForm->addRow(QStringLiteral("Project charset :"), c->CbProjectLanguageCharset);
  languageForm->addRow(QStringLiteral("Date / Time format :"), customize);
  FTabs->addTab(language, QStringLiteral("Language settings"));

  // ---- "Automated settings" ----
  auto* automated = new QWidget(FTabs);
  auto* automatedLayout = new QVBoxLayout(automated);
  auto* defaults = new QGroupBox(QStringLiteral("Default properties for new topics"), automated);
  auto* defaultsForm = new QFormLayout(defaults);
  c->GalTopicIcon = new QListWidget(defaults);
  c->GalTopicIcon->setObjectName(QStringLiteral("galTopicIcon"));
  c->GalTopicIcon->setAccessibleName(QStringLiteral("Icon"));
  c->GalTopicIcon->setViewMode(QListView::IconMode);
  c->GalTopicIcon->setFlow(QListView::LeftToRight);
  c->GalTopicIcon->setWrapping(true);
  c->GalTopicIcon->setResizeMode(QListView::Adjust);
  c->GalTopicIcon->setIconSize(QSize(24, 24));
  c->GalTopicIcon->setGridSize(QSize(28, 28));
  c->GalTopicIcon->setMovement(QListView::Static);
  // Four grid rows of 28 pixels take 112 of these 122; further icons are reached by scrolling.
  c->GalTopicIcon->setFixedHeight(122);
  // The row number is the icon index: a click passes the row to SetIcon and ShowIcon selects the
  // row of the stored icon. Inserting or sorting items here would change which icon is saved.
  for (int i = 0; i < app::NewTopicCustomIconCount; ++i) {
    auto* item = new QListWidgetItem(IconTile(i), QString(), c->GalTopicIcon);
    item->setToolTip(QStringLiteral("Icon %1").arg(i));
  }
  // The gallery's "Default icon" group: one item beside the custom icons.
  c->BtnDefaultIcon = new QToolButton(defaults);
  c->BtnDefaultIcon->setObjectName(QStringLiteral("galTopicIconDefault"));
  c->BtnDefaultIcon->setText(QStringLiteral("Default"));
  c->BtnDefaultIcon->setCheckable(true);
  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(c->GalTopicIcon, 1);
  iconRow->addWidget(c->BtnDefaultIcon, 0, Qt::AlignTop);
  c->CmbTopicKind = list("cmbTopicKind", QStringLiteral("Kind"), app::TopicKindCaptions(), defaults);
  // The text is only a first value; ShowRows replaces it with the caption from the state.
  c->LblTopicFileOrUrl = new QLabel(QStringLiteral("URL :"), defaults);
  c->EdTopicFileOrUrl = text("edTopicFileOrUrl", QStringLiteral("URL or file"), defaults);
  c->CmbTopicHeader = list("cmbTopicHeader", QStringLiteral("Header"), app::TopicHeaderCaptions(), defaults);
  c->LblTopicHeaderText = new QLabel(QStringLiteral("Custom text :"), defaults);
  c->EdTopicHeaderText = text("edTopicHeaderText", QStringLiteral("Header text"), defaults);
  c->CmbTopicFooter = list("cmbTopicFooter", QStringLiteral("Footer"), app::TopicFooterCaptions(), defaults);
  c->LblTopicFooterText = new QLabel(QStringLiteral("Custom text :"), defaults);
  c->EdTopicFooterText = text("edTopicFooterText", QStringLiteral("Footer text"), defaults);
  c->CmbTopicStatus = list("cmbTopicStatus", QStringLiteral("Status"), {}, defaults);
  c->CmbTopicIncludedInBuild = new QListWidget(defaults);
  c->CmbTopicIncludedInBuild->setObjectName(QStringLiteral("cmbTopicIncludedInBuild"));
  c->CmbTopicIncludedInBuild->setAccessibleName(QStringLiteral("Included in builds"));
  c->CmbTopicIncludedInBuild->setFixedHeight(110);
  c->CmbTopicVisibility =
      list("cmbTopicVisibility", QStringLiteral("Visibility"), app::TopicVisibilityCaptions(), defaults);
  defaultsForm->addRow(QStringLiteral("Icon :"), iconRow);
  defaultsForm->addRow(QStringLiteral("Kind :"), c->CmbTopicKind);
  // The label is passed as a widget, not as a string, so that ShowRows can hide it together with
  // its box.
  defaultsForm->addRow(c->LblTopicFileOrUrl, c->EdTopicFileOrUrl);
  defaultsForm->addRow(Separator(defaults));
  defaultsForm->addRow(QStringLiteral("Header :"), c->CmbTopicHeader);
  defaultsForm->addRow(c->LblTopicHeaderText, c->EdTopicHeaderText);
  defaultsForm->addRow(QStringLiteral("Footer :"), c->CmbTopicFooter);
  defaultsForm->addRow(c->LblTopicFooterText, c->EdTopicFooterText);
  defaultsForm->addRow(Separator(defaults));
  defaultsForm->addRow(QStringLiteral("Status :"), c->CmbTopicStatus);
  defaultsForm->addRow(QStringLiteral("Included in builds :"), c->CmbTopicIncludedInBuild);
  defaultsForm->addRow(QStringLiteral("Visibility :"), c->CmbTopicVisibility);
  automatedLayout->addWidget(defaults);
  c->CbProjectHelpIdSynchronize = new QCheckBox(QStringLiteral("Always synchronize Help ID with topic caption"), automated);
  c->CbProjectHelpIdSynchronize->setObjectName(QStringLiteral("cbProjectHelpIdSynchronize"));
  auto* synchronizeNow = Link(QStringLiteral("Synchronize now..."), "lblHelpIdSynchronizeNow", automated);
  auto* synchronizeRow = new QHBoxLayout;
  synchronizeRow->addWidget(c->CbProjectHelpIdSynchronize);
  synchronizeRow->addWidget(synchronizeNow);
  synchronizeRow->addStretch(1);
  c->CbProjectCompressIncludedPictures =
      new QCheckBox(QStringLiteral("Compress un-compressed included library pictures"), automated);
  c->CbProjectCompressIncludedPictures->setObjectName(QStringLiteral("cbProjectCompressIncludedPictures"));
  automatedLayout->addLayout(synchronizeRow);
  automatedLayout->addWidget(c->CbProjectCompressIncludedPictures);
  automatedLayout->addStretch(1);
  FTabs->addTab(automated, QStringLiteral("Automated settings"));

  // ---- write-through; nothing while a load fills the controls ----
  using O = app::TVlxProjectOptions;
  // Connects a box that is written when editing ends. The setter comes as a member pointer, so one
  // lambda serves every such box; aName is only used to log a failure.
  const auto onText = [this](QLineEdit* aBox, const char* aName, void (O::*aSetter)(const QString&)) {
    // Validation: Enter or leaving the box with a change.
    connect(aBox, &QLineEdit::editingFinished, this, [this, aBox, aName, aSetter] {
      // Enter and loss of focus both raise editingFinished, so typing, Enter and then Tab give two
      // signals but one write. setText clears the modified flag, so only typed text passes this
      // test.
      if (FLoading || !aBox->isModified()) return;
      // Cleared before the setter runs, so that a second editingFinished raised meanwhile, for
      // instance by a dialog taking the focus, finds nothing to write.
      aBox->setModified(false);
      Handle(aName, [&](O& o) { (o.*aSetter)(aBox->text()); });
    });
  };
  onText(c->EdProjectTitle, "edProjectTitlePropertiesValidate", &O::SetTitle);
  // A second slot on the same signal. Qt runs slots in the order they were connected, so this one
  // follows the write above and shows the title the controller now holds, even where it differs
  // from what was typed. Connecting it earlier would put the old title back before it could be
  // read.
  connect(c->EdProjectTitle, &QLineEdit::editingFinished, this, [this] {
    if (FOptions && !FLoading) c->EdProjectTitle->setText(FOptions->State().Title);
  });
  // The data-aware boxes post each change of their value.
  const auto onValue = [this](QLineEdit* aBox, void (O::*aSetter)(const QString&)) {
    // textEdited reports the user's edits only, not setText, and comes with each keystroke. All
    // four boxes connected this way log under the same handler name.
    connect(aBox, &QLineEdit::textEdited, this, [this, aSetter](const QString& aText) {
      if (!FLoading) Handle("edProjectAuthorPropertiesEditValueChanged", [&](O& o) { (o.*aSetter)(aText); });
    });
  };
  onValue(c->EdProjectAuthor, &O::SetAuthor);
  onValue(c->EdProjectVersion, &O::SetVersion);
  onValue(c->EdProjectCopyright, &O::SetCopyright);
  onValue(c->EdProjectSummary, &O::SetSummary);
  // Unlike textEdited, textChanged is also raised by setPlainText, so without the FLoading test a
  // load would write the comment back.
  connect(c->EdProjectComment, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading)
      Handle("edProjectCommentPropertiesEditValueChanged",
             [&](O& o) { o.SetComment(c->EdProjectComment->toPlainText()); });
  });
  onText(c->EdTopicFileOrUrl, "edTopicFileOrUrlPropertiesValidate", &O::SetFileOrUrl);
  onText(c->EdTopicHeaderText, "edTopicHeaderTextPropertiesValidate", &O::SetHeaderText);
  onText(c->EdTopicFooterText, "edTopicFooterTextPropertiesValidate", &O::SetFooterText);

  // Connects a combo box whose row number is the setter's argument. withRows is for choices that
  // change which other rows are visible; ShowRows must come after the setter, because it reads the
  // controller's state and not the box.
  const auto onIndex = [this](QComboBox* aBox, const char* aName, void (O::*aSetter)(int), bool withRows) {
    connect(aBox, &QComboBox::currentIndexChanged, this, [this, aName, aSetter, withRows](int anIndex) {
      // A box being cleared reports -1, which is no choice of the user.
      if (FLoading || anIndex < 0) return;
      Handle(aName, [&](O& o) { (o.*aSetter)(anIndex); });
      if (withRows) ShowRows();
    });
  };
  onIndex(c->CmbProjectDefaultTopic, "cmbProjectDefaultTopicPropertiesChange", &O::SetDefaultTopic, false);
  // Passes true because the "Update Dictionary" link is among the things ShowRows refreshes.
  onIndex(c->CbProjectLanguage, "cbProjectLanguagePropertiesChange", &O::SetLanguage, true);
  onIndex(c->CbProjectLanguageCharset, "cbProjectLanguageCharsetPropertiesChange", &O::SetCharset, false);
  onIndex(c->CmbTopicKind, "cmbTopicKindPropertiesChange", &O::SetKind, true);
  onIndex(c->CmbTopicHeader, "cmbTopicHeaderPropertiesChange", &O::SetHeader, true);
  onIndex(c->CmbTopicFooter, "cmbTopicFooterPropertiesChange", &O::SetFooter, true);
  onIndex(c->CmbTopicStatus, "cmbTopicStatusPropertiesChange", &O::SetStatus, false);
  onIndex(c->CmbTopicVisibility, "cmbTopicVisibilityPropertiesChange", &O::SetVisibility, false);

  // Listens for clicks and not for a change of the current row. With icon 5 chosen, "Default"
  // clears the selection but row 5 stays current; clicking icon 5 again changes no current row,
  // yet it still raises itemClicked and is stored.
  connect(c->GalTopicIcon, &QListWidget::itemClicked, this, [this](QListWidgetItem* anItem) {
    if (FLoading) return;
    const int row = c->GalTopicIcon->row(anItem);
    Handle("galTopicIconItemClick", [&](O& o) { o.SetIcon(row); });
    ShowIcon();
  });
  // The icon value -1 means the default icon. Clicking the button when it is already checked makes
  // Qt uncheck it, and ShowIcon then checks it again.
  connect(c->BtnDefaultIcon, &QToolButton::clicked, this, [this] {
    if (FLoading) return;
    Handle("galTopicIconItemClick", [](O& o) { o.SetIcon(-1); });
    ShowIcon();
  });
  // A click toggles a check box only through the "All Builds" rule: the list shows the result.
  connect(c->CmbTopicIncludedInBuild, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    // Setting flags and check states in ShowState raises this signal too, once the item is in the
    // list.
    if (FLoading) return;
    const int row = c->CmbTopicIncludedInBuild->row(anItem);
    // Only the row is passed, not the box's new check state: the controller works out the checks
    // of the whole list, and the refill may undo the flip the user just saw.
    Handle("cmbTopicIncludedInBuildPropertiesClickCheck", [&](O& o) { o.ClickBuild(row); });
    // The list is refilled once the item's own signal has returned.
    QMetaObject::invokeMethod(this, &TfrmProjectOptions::ShowState, Qt::QueuedConnection);
  });
  // clicked comes from the user alone, not from setChecked, so this box and the next need no
  // FLoading test.
  connect(c->CbProjectHelpIdSynchronize, &QCheckBox::clicked, this, [this](bool isChecked) {
    Handle("cbProjectHelpIdSynchronizeClick", [&](O& o) { o.SetSynchronizeHelpId(isChecked); });
  });
  connect(c->CbProjectCompressIncludedPictures, &QCheckBox::clicked, this, [this](bool isChecked) {
    Handle("cbProjectCompressIncludedPicturesClick", [&](O& o) { o.SetCompressIncludedPics(isChecked); });
  });
  connect(synchronizeNow, &QLabel::linkActivated, this,
          [this] { Handle("lblHelpIdSynchronizeNowCaptionClick", [](O& o) { o.SynchronizeHelpIdsNow(); }); });
  // The rows are shown again afterwards because the link's own visibility is part of the state.
  connect(c->LblUpdateDictionary, &QLabel::linkActivated, this, [this] {
    Handle("lblUpdateDictionaryCaptionClick", [](O& o) { o.UpdateDictionary(); });
    ShowRows();
  });
  connect(customize, &QLabel::linkActivated, this, [this] {
    if (FDialogs)
      Handle("lblDateTimeFormatCustomizeCaptionClick", [this](O& o) { o.CustomizeDateTimeFormat(*FDialogs); });
  });
}

// Runs aHandler before returning, which is why callers may capture their locals by reference.
void TfrmProjectOptions::Handle(const char* aName, const std::function<void(app::TVlxProjectOptions&)>& aHandler) {
  if (!FOptions) return;
  try {
    aHandler(*FOptions);
  } catch (...) {
    // The log service is looked up at the moment of failure; when none is registered the exception
    // still goes on to the caller.
    if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(QStringLiteral("TfrmProjectOptions.") + QLatin1String(aName));
    // A bare throw passes on the original exception with its type intact.
    throw;
  }
}

// The only place here that picks a tab; UpdateContent leaves the current one alone, so a reload
// does not move the user to another tab.
void TfrmProjectOptions::OnFirstTimeShown() {
  TfrmBase::OnFirstTimeShown();
  FTabs->setCurrentIndex(0);
}

// Replaces the controller at each call, so a pointer taken from Options() must not be kept across
// it.
void TfrmProjectOptions::UpdateContent() {
  data::TVlxProjectScope* scope = FSession.FindProjectScope();
  setEnabled(scope != nullptr);
  if (!scope) {
    // Dropping the controller turns the change handlers into no-ops. The widgets keep their last
    // values, but the page is disabled.
    FOptions.reset();
    return;
  }
  try {
    // The new controller is constructed before the old one is destroyed, and it is in place before
    // Load, so a failed load does not bring the old one back.
    FOptions = std::make_unique<app::TVlxProjectOptions>(*scope);
    FOptions->Load();
    ShowState();
  } catch (...) {
    if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(QStringLiteral("TfrmProjectOptions.UpdateContent"));
    throw;
  }
}

// Copies the whole state into the widgets and writes nothing. Besides UpdateContent, a click in
// the build list queues it, so it may run when the project has closed in between; the null test
// covers that.
void TfrmProjectOptions::ShowState() {
  if (!FOptions) return;
  const app::TVlxProjectOptionsState& s = FOptions->State();
  FLoading = true;
  c->EdProjectTitle->setText(s.Title);
  Fill(c->CmbProjectDefaultTopic, s.Topics, s.DefaultTopic);
  c->EdProjectAuthor->setText(s.Author);
  c->EdProjectVersion->setText(s.Version);
  c->EdProjectCopyright->setText(s.Copyright);
  c->EdProjectSummary->setText(s.Summary);
  // setPlainText resets the cursor and the undo history, so an unchanged comment is left alone.
  // This matters when only a build check was clicked.
  if (c->EdProjectComment->toPlainText() != s.Comment) c->EdProjectComment->setPlainText(s.Comment);
  Fill(c->CbProjectLanguage, s.Languages, s.Language);
  Fill(c->CbProjectLanguageCharset, s.Charsets, s.Charset);
  // Runs with FLoading already true and leaves it true, so the boxes filled below are still
  // guarded.
  ShowIcon();
  c->CmbTopicKind->setCurrentIndex(s.Kind);
  c->EdTopicFileOrUrl->setText(s.FileOrUrl);
  c->CmbTopicHeader->setCurrentIndex(s.Header);
  c->EdTopicHeaderText->setText(s.HeaderText);
  c->CmbTopicFooter->setCurrentIndex(s.Footer);
  c->EdTopicFooterText->setText(s.FooterText);
  Fill(c->CmbTopicStatus, s.Statuses, s.Status);
  c->CmbTopicIncludedInBuild->clear();
  // BuildTags and BuildChecked run in parallel: entry i of both describes one build, so
  // BuildChecked must be at least as long.
  for (int i = 0; i < s.BuildTags.size(); ++i) {
    auto* item = new QListWidgetItem(s.BuildTags[i], c->CmbTopicIncludedInBuild);
    // Left out of these flags is selectability: a row can be checked but not highlighted.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(s.BuildChecked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
  }
  c->CmbTopicVisibility->setCurrentIndex(s.Visibility);
  c->CbProjectHelpIdSynchronize->setChecked(s.SynchronizeHelpId);
  c->CbProjectCompressIncludedPictures->setChecked(s.CompressIncludedPics);
  FLoading = false;
  // Comes last and needs no guard, since it changes only a caption and visibility, never a value.
  ShowRows();
}

// Shows one choice across two widgets: icon 5 selects row 5 and releases the button, -1 clears the
// gallery and presses it. Without a controller it shows the default.
void TfrmProjectOptions::ShowIcon() {
  const int icon = FOptions ? FOptions->State().Icon : -1;
  // The old value is put back at the end instead of plain false. Called from ShowState it is true
  // and must stay so; called from a click handler it is false.
  const bool loading = FLoading;
  FLoading = true;
  if (icon >= 0)
    c->GalTopicIcon->setCurrentRow(icon);
  else
    c->GalTopicIcon->clearSelection();
  c->BtnDefaultIcon->setChecked(icon < 0);
  FLoading = loading;
}

// Takes everything from the controller's state, so call it after the setter has run. Each label
// and its box share one condition and so appear and vanish together.
void TfrmProjectOptions::ShowRows() {
  if (!FOptions) return;
  const app::TVlxProjectOptionsState& s = FOptions->State();
  c->LblTopicFileOrUrl->setText(s.FileOrUrlCaption());
  c->LblTopicFileOrUrl->setVisible(s.FileOrUrlVisible());
  c->EdTopicFileOrUrl->setVisible(s.FileOrUrlVisible());
  c->LblTopicHeaderText->setVisible(s.HeaderTextVisible());
  c->EdTopicHeaderText->setVisible(s.HeaderTextVisible());
  c->LblTopicFooterText->setVisible(s.FooterTextVisible());
  c->EdTopicFooterText->setVisible(s.FooterTextVisible());
  c->LblUpdateDictionary->setVisible(s.DictionaryLinkVisible);
}

// Takes over a title changed elsewhere. Only the title is read again, so the other boxes keep what
// the user is typing; a title edit still unfinished is replaced, and as setText clears the
// modified flag, it is not written later.
void TfrmProjectOptions::HandleVlxMessage(services::TVlxMessage& aMessage) {
  if (aMessage.Msg != CMsgFieldProjectTitleChanged || !FOptions) return;
  FOptions->ReloadTitle();
  const bool loading = FLoading;
  FLoading = true;
  c->EdProjectTitle->setText(FOptions->State().Title);
  FLoading = loading;
}

}  // namespace vlx::ui
