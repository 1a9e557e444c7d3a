/*
 * Runs the window for batch documentation generation: one page lists the builds with the settings
 * of the current one, the other shows the output log. The controller holds the state and the
 * window registers itself as its view; StateChanged pulls everything from it again, and the
 * handlers of the widgets send the user's edits back. FFilling is set while widgets are loaded, so
 * that their change signals are not taken for edits. Log lines reach the screen through FlushLog,
 * which spaces out the redraws. The log and the controller hold pointers to the window and its
 * images, which the destructor takes back.
 */
#include "ui/generation/generation_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_session.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/project_dialogs.h"
#include "app/dialogs/web_server.h"
#include "app/generation/build_settings.h"
#include "document/model/zvliststyles.h"
#include "editing/editor/zediveru.h"
#include "platform/di/container.h"
#include "services/localization.h"
#include "ui/dialogs/build_tags_dialog.h"
#include "ui/dialogs/date_time_format_dialog.h"
#include "ui/dialogs/statuses_dialog.h"
#include "ui/dialogs/web_server_dialogs.h"
#include "ui/editor/zediveru_view.h"
#include "ui/generation/build_settings_tabs.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"
#include "ui/templates/template_manager.h"

namespace vlx::ui {

namespace {

// The least time between two redraws of the log view while lines come, in milliseconds.
constexpr int LogFlushInterval = 100;

// The theme's pictures of the log images, by their index; the kinds' pictures by the same names.
constexpr const char* LogImageNames[app::liCount] = {
    "text-x-generic", "edit-copy",      "application-msword",   "application-pdf",    "text-x-csrc",
    "help-contents",  "text-html",      "tools-report-bug",     "emblem-information", "emblem-warning",
    "emblem-error",   "emblem-success", "application-epub+zip", "x-office-document",  "folder-open",
    "help-browser",   "network-server"};

// Loads the pictures once, in index order, so that Image can index FImages directly. The log gets
// a bare pointer to this list, so it must stay alive until SetImages is called with something
// else.
class TLogImages : public model::IZVImageList {
 public:
  TLogImages() {
    for (int i = 0; i < app::liCount; ++i)
      FImages.push_back(ThemeImage(LogImageNames[i], 16, app::LogImageSharedIndex(i)));
  }
  int Tag() const override { return 0; }
  int Count() const override { return app::liCount; }
  int Width() const override { return 16; }
  int Height() const override { return 16; }
  QImage Image(int anIndex) const override {
    // An index outside 0 to liCount - 1 gives a null image instead of reading past the vector.
    return anIndex >= 0 && anIndex < app::liCount ? FImages[anIndex] : QImage();
  }

 private:
  std::vector<QImage> FImages;
};

// The theme name is found through the log image of the kind, while the index passed beside it
// comes from the build list's own numbering; the two must describe the same kind.
QIcon KindIcon(const QString& aKind) {
  return QIcon(
      QPixmap::fromImage(ThemeImage(LogImageNames[app::LogImageOfKind(aKind)], 16, app::BuildListImageOfKind(aKind))));
}

// Through the image reader's SVG plugin, as the icon lists draw theirs.
QIcon SvgIcon(const QString& aSvg) {
  // The buffer only points at these bytes, so they need a named variable that lives as long as the
  // reader.
  QByteArray bytes = aSvg.toUtf8();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "svg");
  // Set before read, so the drawing is rendered at 16 by 16 rather than scaled afterwards as a
  // bitmap.
  reader.setScaledSize(QSize(16, 16));
  const QImage image = reader.read();
  // An empty or broken SVG, or a missing plugin, yields an empty icon; the list item then shows
  // its caption alone.
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Makes a label that acts as a link. The target "#" leads nowhere: it is there so that
// linkActivated fires, and the caller connects the action to that signal.
QLabel* LinkLabel(const QString& aText, QWidget* aParent) {
  auto* label = new QLabel(aParent);
  // The text is escaped because a name with "<" or "&" would otherwise be read as markup.
  label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(aText.toHtmlEscaped()));
  label->setTextFormat(Qt::RichText);
  label->setAccessibleName(aText);
  return label;
}

// Changes the text of a label made by LinkLabel, keeping the accessible name, which carries no
// markup, in step with it.
void SetLinkText(QLabel* aLabel, const QString& aText) {
  aLabel->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(aText.toHtmlEscaped()));
  aLabel->setAccessibleName(aText);
  // The width is measured on the plain text, not on the markup, and keeps the layout from
  // squeezing a longer name.
  aLabel->setMinimumWidth(aLabel->fontMetrics().horizontalAdvance(aText) + 4);
}

}  // namespace

// Connects the window to the controller and the log, then builds both pages, and calls
// StateChanged last because that touches widgets of every part. The hooks are set before the
// widgets exist, which is why StateChanged tests FPages and FlushLog tests FLogView.
TwinGenerator::TwinGenerator(app::TVlxGenerationController& aController, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("TwinGenerator"), QStringLiteral("Batch documentation generation"),
                     QStringLiteral("Specify the documentation formats to generate and their settings."), aParent),
      FController(aController) {
  setWindowTitle(QStringLiteral("Generate documentation"));
  SetHeaderImage(72);
  FLogImages = std::make_unique<TLogImages>();
  // The window keeps ownership of the images; the log borrows them until the destructor clears the
  // pointer.
  FController.Log().SetImages(FLogImages.get());
  FController.Log().Actions = this;
  FController.Log().ShowServerWarning = [] { return app::ShowWebServerWarning(); };
  FController.Log().OnFlush = [this] { FlushLog(); };
  FController.View = this;
  app::TVlxBuildMetaTabs& tabs = FController.Settings().MetaTabs();
  tabs.EditDateTimeFormats = [this](QStringList& aFormats) {
    TwinDateTimeFormat dialog(this);
    return dialog.EditDateTimeFormat(aFormats, true, app::DateTimeFormatLanguage(FController.Session()));
  };
  // Without a registered localization service LanguageId keeps the value it had.
  if (auto localization = di::FindService<services::IVlxCliServiceLocalization>())
    tabs.LanguageId = localization->GetActiveLangId(9);

  OkButton()->setObjectName(QStringLiteral("btnGenerate"));
  CancelButton()->setObjectName(QStringLiteral("btnCancel"));
  // Enter in the dialog presses this button.
  OkButton()->setDefault(true);
  FProgress = new QProgressBar(this);
  FProgress->setObjectName(QStringLiteral("pbCompilation"));
  FProgress->setTextVisible(false);
  FProgress->setVisible(false);
  Footer()->insertWidget(0, FProgress, 1);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  FPages = new QStackedWidget(Body());
  FPages->setObjectName(QStringLiteral("pcGeneration"));
  // The order of the pages matters: this one gets index 0 and the output page index 1, the numbers
  // that StateChanged and OutputPageShown use.
  FPages->addWidget(MakeGenerationPage());
  auto* output = new QWidget(FPages);
  output->setObjectName(QStringLiteral("tabOutput"));
  auto* outputLayout = new QVBoxLayout(output);
  outputLayout->setContentsMargins(0, 0, 0, 0);
  FLogView = new VUvazIrov(FController.Log().Viewer(), output);
  FLogView->setObjectName(QStringLiteral("zvOutput"));
  // Draws the lines that FlushLog held back when no further line comes to trigger a redraw.
  FLogTimer = new QTimer(this);
  FLogTimer->setSingleShot(true);
  // Goes straight to ShowLogEnd, since FlushLog could find the wait not quite over and put the
  // redraw off again.
  connect(FLogTimer, &QTimer::timeout, this, [this] { ShowLogEnd(); });
  // At the end, the view stays there while the rest of the log is laid out.
  QScrollBar* logBar = FLogView->verticalScrollBar();
  // Remembers whether the view stands at the end. With a maximum of 500 and a value of 500 it
  // follows, so when the range grows to 800 the handler below moves it to 800; after the user
  // scrolls up to 300 it stays at 300 while the range grows.
  connect(logBar, &QAbstractSlider::valueChanged, this,
          [this, logBar](int aValue) { FFollowLogEnd = aValue >= logBar->maximum(); });
  connect(logBar, &QAbstractSlider::rangeChanged, this, [this, logBar](int, int aMaximum) {
    if (FFollowLogEnd) logBar->setValue(aMaximum);
  });
  FLogView->setAccessibleName(QStringLiteral("Output"));
  // The view reports an item number; the log turns it into the tag of the link and decides what
  // following it means.
  FLogView->OnJump = [this](VUvazIrov&, int anItemNo) {
    FController.Log().FollowLink(FController.Log().LinkTag(anItemNo));
  };
  outputLayout->addWidget(FLogView);
  FPages->addWidget(output);
  layout->addWidget(FPages);
  resize(884, 611 + 120);
  StateChanged();
}

// The controller is held by reference and is still in use here, so the pointers to this window and
// to its images must be cleared before they go.
TwinGenerator::~TwinGenerator() {
  FController.View = nullptr;
  FController.Log().Actions = nullptr;
  FController.Log().OnFlush = nullptr;
  FController.Log().SetImages(nullptr);
}

// Builds the page with the build list on the left and the settings on the right. The same action
// objects serve the toolbar, the drop-down menus and the context menu, so enabling or disabling
// one shows everywhere.
QWidget* TwinGenerator::MakeGenerationPage() {
  auto* page = new QWidget(FPages);
  page->setObjectName(QStringLiteral("tabGeneration"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FSplitter = new QSplitter(Qt::Horizontal, page);
  auto* left = new QWidget(FSplitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Build list"), left);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  leftLayout->addWidget(caption);
  FToolBar = new QToolBar(QStringLiteral("Build Management"), left);
  FToolBar->setIconSize(QSize(16, 16));
  leftLayout->addWidget(FToolBar);
  FTree = new QTreeWidget(left);
  FTree->setObjectName(QStringLiteral("tvBuild"));
  FTree->setAccessibleName(QStringLiteral("Build list"));
  FTree->setHeaderHidden(true);
  FTree->setRootIsDecorated(false);
  FTree->setColumnCount(1);
  // Leaves the platform's edit key as the one trigger in the list itself, so a double click does
  // not start a rename; the Rename command opens the editor by calling editItem.
  FTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  FTree->setIconSize(QSize(16, 16));
  FTree->setStyleSheet(QStringLiteral("QTreeView::item { height: 30px; }"));
  leftLayout->addWidget(FTree, 1);
  FSplitter->addWidget(left);
  FSplitter->addWidget(MakeSettingsPanel());
  // The two widths add up to 884, the width the constructor gives the window.
  FSplitter->setSizes({200, 684});
  // Extra width goes to the settings, while the list keeps its own when the window is resized.
  FSplitter->setStretchFactor(1, 1);
  layout->addWidget(FSplitter);

  // Creates an action and records it in FActions, where Action finds it by its object name. A null
  // hint or image is skipped.
  const auto make = [&](const char* aName, const char* aCaption, const char* aHint, const char* anImage,
                        std::function<void()> aHandler) {
    auto* action = new QAction(QString::fromLatin1(aCaption), this);
    action->setObjectName(QString::fromLatin1(aName));
    if (aHint) action->setToolTip(QString::fromLatin1(aHint));
    if (anImage) action->setIcon(QIcon(QPixmap::fromImage(ThemeImage(anImage, 16, 0))));
    connect(action, &QAction::triggered, this, std::move(aHandler));
    FActions.push_back(action);
    return action;
  };
  auto* addMenu = new QMenu(QStringLiteral("Add"), this);
  addMenu->setToolTip(QStringLiteral("Add build to the list"));
  for (const app::TVlxAddBuildCommand& command : app::AddBuildCommands()) {
    const QString kind = QString::fromLatin1(command.Kind);
    // Sets the kinds from "code" on apart from those before it.
    if (kind == QStringLiteral("code")) addMenu->addSeparator();
    // The kind is captured by value because the loop variable is gone by the time the command
    // runs.
    QAction* add = make(command.Action, command.Caption, command.Hint, nullptr, [this, kind] {
      FController.AddBuild(kind);
      FTree->setFocus();
    });
    add->setIcon(KindIcon(kind));
    addMenu->addAction(add);
  }
  // The tree is disabled together with its page while builds run, so the test keeps an editor from
  // opening then. The finished edit arrives in the itemChanged handler below.
  QAction* rename = make("actnRename", "Rename", "Rename selected build", "edit-rename", [this] {
    if (QTreeWidgetItem* item = FTree->currentItem(); item && FTree->isEnabled()) {
      FTree->setFocus();
      FTree->editItem(item, 0);
    }
  });
  QAction* remove =
      make("actnDelete", "Delete", "Delete selected build", "edit-delete", [this] { FController.DeleteBuild(); });
  QAction* up = make("actnBuildMoveUp", "Move up", "Move build up", "arrow-up", [this] { FController.MoveUp(); });
  QAction* down =
      make("actnBuildMoveDown", "Move down", "Move build down", "arrow-down", [this] { FController.MoveDown(); });
  QAction* all = make("actnEnableAll", "Enable All", "Enable all builds", nullptr, [this] { FController.EnableAll(); });
  QAction* none =
      make("actnEnableNone", "Enable None", "Do not enable any build", nullptr, [this] { FController.EnableNone(); });
  QAction* only =
      make("actnEnableOnlySelected", "Only selected", nullptr, nullptr, [this] { FController.EnableOnlySelected(); });
  QAction* invert =
      make("actnEnableInvert", "Invert", "Invert enabled builds", nullptr, [this] { FController.EnableInvert(); });
  auto* enableMenu = new QMenu(QStringLiteral("Enable builds"), this);
  enableMenu->addAction(all);
  enableMenu->addAction(none);
  enableMenu->addSeparator();
  enableMenu->addAction(only);
  enableMenu->addSeparator();
  enableMenu->addAction(invert);
  const auto menuButton = [&](QMenu* aMenu, const char* anImage) {
    auto* button = new QToolButton(FToolBar);
    button->setText(aMenu->title());
    button->setIcon(QIcon(QPixmap::fromImage(ThemeImage(anImage, 16, 0))));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAccessibleName(aMenu->title());
    button->setToolTip(aMenu->toolTip());
    button->setMenu(aMenu);
    // The button has no action of its own, so a press opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    FToolBar->addWidget(button);
  };
  menuButton(addMenu, "list-add");
  FToolBar->addSeparator();
  FToolBar->addAction(rename);
  FToolBar->addAction(remove);
  FToolBar->addSeparator();
  FToolBar->addAction(up);
  FToolBar->addAction(down);
  FToolBar->addSeparator();
  menuButton(enableMenu, "checkbox");
  FListMenu = new QMenu(this);
  FListMenu->addMenu(addMenu);
  for (QAction* action : {rename, remove, up, down}) FListMenu->addAction(action);
  FListMenu->addSeparator();
  for (QAction* action : {all, none, only, invert}) FListMenu->addAction(action);

  // A scroll area reports this point in viewport coordinates, so the viewport has to map it to the
  // screen.
  connect(FTree, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& aPoint) { FListMenu->popup(FTree->viewport()->mapToGlobal(aPoint)); });
  // Clearing the tree or having no build gives a null item, which is not a choice by the user.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* aCurrent, QTreeWidgetItem*) {
    if (FFilling || !aCurrent) return;
    FController.SetCurrentBuild(aCurrent->data(0, Qt::UserRole).toString());
  });
  // This signal comes for a change of the text or the check mark alike and does not say which. The
  // item is therefore compared with its row, and what differs is sent to the controller.
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* anItem, int) {
    if (FFilling) return;
    const QString id = anItem->data(0, Qt::UserRole).toString();
    const bool checked = anItem->checkState(0) == Qt::Checked;
    for (const app::TVlxBuildRow& row : FController.Rows()) {
      if (row.Id != id) continue;
      if (row.Enabled != checked) FController.SetBuildEnabled(id, checked);
      // An emptied name is not passed on; the next FillBuildList sees that the texts differ and
      // puts the old name back.
      if (row.Name != anItem->text(0) && !anItem->text(0).isEmpty()) {
        // RenameBuild takes no id, so the edited build is made the current one first.
        FController.SetCurrentBuild(id);
        FController.RenameBuild(anItem->text(0));
      }
      break;
    }
  });
  return page;
}

// Creates the widgets of the settings panel without values; ShowSettings fills them and decides
// which rows and tabs are visible.
QWidget* TwinGenerator::MakeSettingsPanel() {
  auto* panel = new QWidget(FSplitter);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Build settings"), panel);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  FDescription = new QLabel(QStringLiteral("Select a build to customize its settings."), panel);
  FDescription->setObjectName(QStringLiteral("lblDescription"));
  layout->addWidget(FDescription);

  FOutputRow = new QWidget(panel);
  auto* outputLayout = new QHBoxLayout(FOutputRow);
  outputLayout->setContentsMargins(0, 0, 0, 0);
  auto* outputLabel = new QLabel(QStringLiteral("Output file :"), FOutputRow);
  FEdOutput = new QLineEdit(FOutputRow);
  FEdOutput->setObjectName(QStringLiteral("edOutput"));
  FEdOutput->setAccessibleName(QStringLiteral("Output file :"));
  outputLabel->setBuddy(FEdOutput);
  FOutputMark = new QLabel(FOutputRow);
  FOutputMark->setVisible(false);
  auto* browse = new QToolButton(FOutputRow);
  browse->setText(QStringLiteral("..."));
  browse->setAccessibleName(QStringLiteral("Browse"));
  outputLayout->addWidget(outputLabel);
  outputLayout->addWidget(FEdOutput, 1);
  outputLayout->addWidget(FOutputMark);
  outputLayout->addWidget(browse);
  layout->addWidget(FOutputRow);
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, [this] { ValidateOutput(); });
  // textEdited comes from typing and not from setText, so loading a build does not mark the field
  // as edited. Each keystroke restarts the timer, so the check runs one second after the last one.
  connect(FEdOutput, &QLineEdit::textEdited, this, [this, timer] {
    FOutputEdited = true;
    timer->start();
  });
  // This signal also comes when the field merely loses focus, and the flag keeps an untouched text
  // from being stored. It is cleared before SetOutput, because ShowSettings leaves a focused field
  // alone as long as the flag is set.
  connect(FEdOutput, &QLineEdit::editingFinished, this, [this] {
    if (!FOutputEdited) return;
    FOutputEdited = false;
    FController.Settings().SetOutput(FEdOutput->text());
    ValidateOutput();
  });
  connect(browse, &QToolButton::clicked, this, [this] { BrowseOutput(); });

  FTemplateRow = new QWidget(panel);
  auto* templateLayout = new QHBoxLayout(FTemplateRow);
  templateLayout->setContentsMargins(0, 0, 0, 0);
  templateLayout->addWidget(new QLabel(QStringLiteral("Template :"), FTemplateRow));
  FTemplateLink = LinkLabel(QString(), FTemplateRow);
  FTemplateLink->setObjectName(QStringLiteral("lnkTemplate"));
  connect(FTemplateLink, &QLabel::linkActivated, this, [this] { ShowTemplateMenu(); });
  FCustomizeLink = LinkLabel(QStringLiteral("Customize"), FTemplateRow);
  // Switches the tabs on or off; ShowSettings then updates both their visibility and the caption
  // of the link.
  connect(FCustomizeLink, &QLabel::linkActivated, this, [this] {
    FController.Settings().CustomizeSettings = !FController.Settings().CustomizeSettings;
    ShowSettings();
  });
  FEditLink = LinkLabel(QStringLiteral("Edit"), FTemplateRow);
  // The template manager on the shown template; the panel is not refreshed afterwards.
  connect(FEditLink, &QLabel::linkActivated, this, [this] {
    // An exception must not travel from a slot into Qt's event loop, so it is handled here.
    try {
      const app::TVlxBuildSettings& settings = FController.Settings();
      ShowTemplateManager(FController.Session(), settings.Kind(), settings.TemplateName(), this);
    } catch (...) {
      HandleUiFailure(QStringLiteral("TwinGenerator.EditTemplate"));
    }
  });
  templateLayout->addWidget(FTemplateLink);
  templateLayout->addSpacing(16);
  templateLayout->addWidget(FCustomizeLink);
  templateLayout->addSpacing(16);
  templateLayout->addWidget(FEditLink);
  templateLayout->addStretch(1);
  layout->addWidget(FTemplateRow);

  FTabs = new QTabWidget(panel);
  FTabs->setObjectName(QStringLiteral("pcSettings"));
  // A page's place in FTabPages is its tab number. The pages are not tabs yet: ShowSettings adds
  // those that apply to the build.
  for (int tab = 0; tab < app::stCount; ++tab) {
    QWidget* page = tab == app::stConditional ? MakeConditionalTab() : new QWidget(FTabs);
    FTabPages.push_back(page);
  }
  layout->addWidget(FTabs, 1);
  // Takes up the free height when the tabs are hidden, so that the rows stay at the top.
  layout->addStretch(0);
  return panel;
}

// Builds the two check lists. This page keeps its widgets for the life of the window, unlike the
// other tabs, which FillTab empties and makes again.
QWidget* TwinGenerator::MakeConditionalTab() {
  auto* page = new QWidget(FTabs);
  auto* layout = new QHBoxLayout(page);
  // The list comes back through aList, a reference to the member pointer, because the return value
  // is already used for the link.
  const auto column = [&](const char* aGroup, const char* aCaption, const char* aLink, QListWidget*& aList) {
    auto* box = new QWidget(page);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QLabel(QString::fromLatin1(aGroup), box);
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    boxLayout->addWidget(group);
    boxLayout->addWidget(new QLabel(QString::fromLatin1(aCaption), box));
    aList = new QListWidget(box);
    aList->setAccessibleName(QString::fromLatin1(aGroup));
    boxLayout->addWidget(aList, 1);
    QLabel* link = LinkLabel(QString::fromLatin1(aLink), box);
    boxLayout->addWidget(link);
    layout->addWidget(box, 1);
    return link;
  };
  QLabel* manageTags = column("Included tags", "Include topics with the following tags :", "Manage tags", FTags);
  QLabel* manageStatuses =
      column("Included statuses", "Include topics with the following statuses :", "Manage statuses", FStatuses);
  // A cancelled dialog leaves the tags and the panel as they are.
  connect(manageTags, &QLabel::linkActivated, this, [this] {
    TwinManageBuildTags dialog(FController.Session().ProjectScope(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    FController.Settings().ReloadTags();
    ShowSettings();
  });
  // The result of this dialog is not tested: the caches, the statuses and the panel are refreshed
  // however it is closed.
  connect(manageStatuses, &QLabel::linkActivated, this, [this] {
    TwinStatus dialog(FController.Session().ProjectScope(), this);
    dialog.exec();
    FController.Settings().UpdateCaches();
    FController.Settings().ReloadStatuses();
    ShowSettings();
  });
  // The row number is the index in the settings' tags, which holds because ShowSettings adds the
  // items in that order. Sorting the list would break it, and the same goes for the statuses
  // below.
  connect(FTags, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    if (FFilling) return;
    FController.Settings().SetTagChecked(FTags->row(anItem), anItem->checkState() == Qt::Checked);
  });
  connect(FStatuses, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    if (FFilling) return;
    FController.Settings().SetStatusChecked(FStatuses->row(anItem), anItem->checkState() == Qt::Checked);
  });
  return page;
}

// Returns null for an unknown name, which callers have to test.
QAction* TwinGenerator::Action(const QString& aName) const {
  for (QAction* action : FActions)
    if (action->objectName() == aName) return action;
  return nullptr;
}

bool TwinGenerator::OutputPageShown() const { return FPages->currentIndex() == 1; }

// Yes is the one answer that gives true; dismissing the box counts as No.
bool TwinGenerator::Confirm(const QString& aQuestion) {
  return QMessageBox::question(this, windowTitle(), aQuestion, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Brings the whole window in line with the controller, whatever has changed. It can be called at
// any time, also before the pages exist.
void TwinGenerator::StateChanged() {
  if (!FPages) return;
  FPages->setCurrentIndex(FController.OutputPageShown() ? 1 : 0);
  OkButton()->setText(FController.GenerateCaption());
  OkButton()->setVisible(FController.GenerateVisible());
  OkButton()->setEnabled(FController.GenerateEnabled());
  CancelButton()->setText(FController.CloseCaption());
  FProgress->setVisible(FController.ProgressVisible());
  // With a maximum of 0 a progress bar shows a busy animation, so 1 is the least. The maximum goes
  // first because setValue ignores a value beyond it: with a maximum of 1, a position of 4 out of
  // 5 would be lost.
  FProgress->setMaximum(std::max(1, FController.ProgressMax()));
  FProgress->setValue(FController.ProgressPosition());
  // Locks the build list and the settings during a run; the output page stays usable for scrolling
  // and links.
  FPages->widget(0)->setEnabled(!FController.Running());
  FillBuildList();
  ShowSettings();
  UpdateCommands();
}

// Writes the rows into the tree by position. If the counts differ, all items are made anew; if
// not, item i simply takes over the data of row i, so a moved build shows as two items with
// exchanged contents.
void TwinGenerator::FillBuildList() {
  // A plain flag, not a counter: a fill inside another fill would clear it too early.
  FFilling = true;
  const std::vector<app::TVlxBuildRow>& rows = FController.Rows();
  // The same rows keep their items (an edit in place stays open).
  if (FTree->topLevelItemCount() != static_cast<int>(rows.size())) FTree->clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    QTreeWidgetItem* item = FTree->topLevelItem(static_cast<int>(i));
    if (!item) item = new QTreeWidgetItem(FTree);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    // The handlers find the build by this id, not by its position.
    item->setData(0, Qt::UserRole, rows[i].Id);
    if (item->text(0) != rows[i].Name) item->setText(0, rows[i].Name);
    item->setCheckState(0, rows[i].Enabled ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, KindIcon(rows[i].Kind));
  }
  const int current = FController.CurrentRow();
  // Done while FFilling is still set, so that the selection is not sent back to the controller as
  // a choice.
  if (current >= 0) FTree->setCurrentItem(FTree->topLevelItem(current));
  else FTree->setCurrentItem(nullptr);
  FFilling = false;
}

// Loads the settings panel from the current build: visibility of the rows, output, template, tabs
// and check lists. Every command that changes the settings as a whole ends by calling it.
void TwinGenerator::ShowSettings() {
  app::TVlxBuildSettings& settings = FController.Settings();
  FFilling = true;
  const bool has = settings.HasBuild();
  FDescription->setVisible(!has);
  FOutputRow->setVisible(has);
  FTemplateRow->setVisible(has);
  // Text that the user is still typing is not overwritten by the stored value.
  if (!FEdOutput->hasFocus() || !FOutputEdited) FEdOutput->setText(settings.Output());
  SetLinkText(FTemplateLink, settings.TemplateName().isEmpty() ? QStringLiteral("(default)") : settings.TemplateName());
  FEditLink->setVisible(settings.CanEditTemplate());
  FCustomizeLink->setVisible(settings.AnyTabVisible());
  SetLinkText(FCustomizeLink, settings.CustomizeCaption());
  // The tabs that apply, in their order; the active one kept when it still applies.
  const int previous = FTabs->currentIndex() >= 0 ? FTabs->widget(FTabs->currentIndex())->property("tab").toInt() : -1;
  // Takes the pages out without deleting them, since FTabPages still uses them.
  FTabs->clear();
  // A page out of the tabs stays hidden.
  for (QWidget* page : FTabPages) page->hide();
  for (int tab = 0; tab < app::stCount; ++tab) {
    // The index in FTabs shifts when tabs are left out: if tab 0 does not apply, the page of tab 1
    // stands at index 0. The property keeps the real number for finding the active tab.
    FTabPages[tab]->setProperty("tab", tab);
    if (settings.TabVisible(tab)) FTabs->addTab(FTabPages[tab], app::SettingsTabCaption(tab));
  }
  const int active = settings.ActiveTabAfterRefresh(previous);
  for (int i = 0; i < FTabs->count(); ++i)
    if (FTabs->widget(i)->property("tab").toInt() == active) FTabs->setCurrentIndex(i);
  FTabs->setVisible(has && settings.CustomizeSettings && settings.AnyTabVisible());
  // The tabs are made again for another build or when FTabsFilled was reset, not on each refresh,
  // because that would replace the widgets the user is working in.
  if (!FTabsFilled || FTabsBuild != settings.Build()) {
    FTabsFilled = true;
    FTabsBuild = settings.Build();
    for (int tab = 0; tab < app::stCount; ++tab)
      if (tab != app::stConditional) FillTab(tab);
  }
  FTags->clear();
  for (const app::TVlxCheckItem& tag : settings.Tags()) {
    auto* item = new QListWidgetItem(tag.Caption, FTags);
    // A tag that is not enabled still shows its check mark, but it cannot be changed.
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (tag.Enabled) flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(tag.Checked ? Qt::Checked : Qt::Unchecked);
  }
  FStatuses->clear();
  for (const app::TVlxCheckItem& status : settings.Statuses()) {
    auto* item = new QListWidgetItem(SvgIcon(status.IconSvg), status.Caption, FStatuses);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setCheckState(status.Checked ? Qt::Checked : Qt::Unchecked);
  }
  FFilling = false;
  // Comes last, because the warning mark depends on whether the output row is visible.
  ValidateOutput();
}

// Makes the widgets of one tab again from the build's values. The window is the context of the
// timer, so a pending refill is dropped if the window is destroyed first.
void TwinGenerator::FillTab(int aTab) {
  // A reset refills its tab once the click that asked for it has returned.
  FillBuildSettingsTab(*FTabPages[aTab], aTab, FController.Settings().MetaTabs(),
                       [this, aTab] { QTimer::singleShot(0, this, [this, aTab] { FillTab(aTab); }); });
}

// These four commands act on the current build and mean nothing without one.
void TwinGenerator::UpdateCommands() {
  const bool selected = FController.HasSelection();
  for (const char* name : {"actnRename", "actnDelete", "actnBuildMoveUp", "actnBuildMoveDown"})
    if (QAction* action = Action(QString::fromLatin1(name))) action->setEnabled(selected);
}

// Offers the templates with the current one ticked. Dismissing the menu gives no action and
// changes nothing.
void TwinGenerator::ShowTemplateMenu() {
  QMenu menu(this);
  const QString shown = FController.Settings().TemplateName();
  for (const QString& name : FController.Settings().TemplateChoices()) {
    QAction* action = menu.addAction(name);
    action->setCheckable(true);
    action->setChecked(name == shown);
  }
  if (QAction* chosen = menu.exec(FTemplateLink->mapToGlobal(QPoint(0, FTemplateLink->height())))) {
    FController.Settings().ChooseTemplate(chosen->text());
    // The build is still the same, so ShowSettings would keep the old tabs unless told to fill
    // them again.
    FTabsFilled = false;
    ShowSettings();
  }
}

void TwinGenerator::BrowseOutput() {
  const QString current = FEdOutput->text();
  const QString filter = FController.Settings().OutputFilter();
  // "Title|*.ext|..." as the file dialog wants it: "Title (*.ext);;...".
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // For "PDF|*.pdf|All|*.*" the parts are taken in pairs, giving "PDF (*.pdf)" and "All (*.*)". A
  // last part without a partner is left out.
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
  const QString chosen = QFileDialog::getSaveFileName(this, QString(), current, filters.join(QStringLiteral(";;")));
  if (chosen.isEmpty()) return;
  FEdOutput->setText(chosen);
  // setText does not count as typing, so the editingFinished handler would not store the chosen
  // path; it is stored here.
  FController.Settings().SetOutput(chosen);
  ValidateOutput();
}

// Checks the text in the field, which may not be stored yet, and shows or hides the warning mark
// beside it.
void TwinGenerator::ValidateOutput() {
  const QString warning = app::TVlxBuildSettings::OutputWarning(FEdOutput->text());
  // isVisibleTo tells whether the row would show with the window; isVisible would be false for as
  // long as the window itself is not on screen.
  FOutputMark->setVisible(!warning.isEmpty() && FOutputRow->isVisibleTo(this));
  FOutputMark->setText(QStringLiteral("\u26A0"));
  FOutputMark->setToolTip(warning);
  FOutputMark->setAccessibleName(warning);
}

void TwinGenerator::FlushLog() {
  if (!FLogView) return;
  // A redraw lays out and paints the view, far longer than a line takes to come and longer as the
  // log grows: while lines come quickly the view waits LogFlushInterval ms after a redraw, or four
  // times as long as that redraw took, so that redraws take at most a fifth of the run; the last
  // lines come by the timer.
  if (FLastLogFlush.isValid() && FLastLogFlush.elapsed() < FLogFlushWait) {
    // After a redraw of 200 ms the wait is 800 ms, so a line that comes 300 ms later starts the
    // timer with 500 ms. A running timer is not restarted, or a steady stream of lines would keep
    // putting the redraw off.
    if (!FLogTimer->isActive()) FLogTimer->start(static_cast<int>(FLogFlushWait - FLastLogFlush.elapsed()));
    return;
  }
  ShowLogEnd();
}

// Redraws the log at once, regardless of the wait, scrolls to its end and measures the time this
// takes for FlushLog.
void TwinGenerator::ShowLogEnd() {
  // This redraw covers the lines the timer was waiting to show.
  FLogTimer->stop();
  QElapsedTimer redraw;
  redraw.start();
  FLogView->DocumentChanged();
  // The view follows the end of the log as it grows.
  FLogView->verticalScrollBar()->setValue(FLogView->verticalScrollBar()->maximum());
  // The user may scroll and follow links while builds run.
  QCoreApplication::processEvents();
  // A redraw of 10 ms gives the least wait of 100 ms, one of 50 ms gives 200 ms. The time spent on
  // waiting events counts as well.
  FLogFlushWait = std::max<qint64>(LogFlushInterval, 4 * redraw.elapsed());
  // The wait runs from the end of the redraw, not from its start.
  FLastLogFlush.start();
}

// The base class is not called, as that would close the dialog. The text of the field goes along
// because it may hold an edit that is not stored yet, and the final ShowLogEnd shows the last
// lines without waiting for the timer.
void TwinGenerator::accept() {
  // "Generate" and "Back" do not close the window.
  FController.GenerateClicked(FEdOutput->text());
  ShowLogEnd();
}

// During a run this cancels the builds and leaves the window open; a further call, once the run
// has ended, closes it.
void TwinGenerator::reject() {
  if (FController.Running()) {
    FController.CancelRun();
    return;
  }
  // Hands over the width of the build list, which showEvent reads back through SplitterPosition.
  // It is -1 if the splitter has no sizes.
  FController.Close(FSplitter->sizes().value(0, -1));
  TVlxDialogBase::reject();
}

// Ignoring the event keeps the window open while the controller does not allow closing.
void TwinGenerator::closeEvent(QCloseEvent* anEvent) {
  if (!FController.CanClose()) {
    anEvent->ignore();
    return;
  }
  TVlxDialogBase::closeEvent(anEvent);
}

void TwinGenerator::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  FController.Show();
  // The list's width kept from the last closing, when it leaves both sides room.
  const int position = FController.SplitterPosition();
  constexpr int minimum = 30;
  // Both sides must keep at least 30 pixels: in a splitter 884 wide, 200 gives 200 and 684, while
  // 870 or -1 is refused and the present sizes stay.
  if (position >= minimum && position <= FSplitter->width() - minimum)
    FSplitter->setSizes({position, FSplitter->width() - position});
  FLogView->DocumentChanged();
  // The quick run's second part starts once the window is on screen.
  QTimer::singleShot(0, this, [this] {
    // Whatever this step adds to the log is drawn right after it.
    FController.Activate();
    ShowLogEnd();
  });
}

void TwinGenerator::OpenDocument(const QString& aFileOrUrl) {
  const QUrl url = aFileOrUrl.contains(QStringLiteral("://")) ? QUrl(aFileOrUrl) : QUrl::fromLocalFile(aFileOrUrl);
  QDesktopServices::openUrl(url);
}

void TwinGenerator::OpenFolder(const QString& aFolder) { QDesktopServices::openUrl(QUrl::fromLocalFile(aFolder)); }

void TwinGenerator::CopyText(const QString& aText) { QApplication::clipboard()->setText(aText); }

// The program runs on its own and outlives this window; the result tells whether it could be
// started, not how it ended.
bool TwinGenerator::StartProgram(const QString& aProgram, const QStringList& anArguments) {
  return QProcess::startDetached(aProgram, anArguments);
}

// The server is declared before the dialog that uses it, so it is destroyed after the dialog.
void TwinGenerator::Serve(const QString& aFile) {
  app::TVlxWebServer server;
  TwinHttpServer dialog(server, this);
  dialog.LaunchServer(aFile, -1, true);
}

bool TwinGenerator::AskServe() {
  TwinHttpServerWarning warning(this);
  return warning.Execute() == app::mrYes;
}

void TwinGenerator::ShowError(const QString& aMessage) { QMessageBox::critical(this, windowTitle(), aMessage); }

// Brings the start of a log item into view. An item without a block in the layout leaves the view
// where it is.
void TwinGenerator::ScrollToItem(int anItemNo) {
  app::TZVEditorLayout& layout = FLogView->Layout();
  const int block = layout.BlockOfItem(anItemNo);
  if (block < 0) return;
  const double top = layout.BlockTop(block);
  // The rectangle is as high as the visible area, so showing all of it puts the block at the top
  // instead of just inside the lower edge.
  FLogView->ScrollToRect(QRectF(0, top, 1, FLogView->VisibleRect().height()));
}

}  // namespace vlx::ui
