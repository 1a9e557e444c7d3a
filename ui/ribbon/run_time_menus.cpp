/*
 * Fills the ribbon menus and backstage pages whose content is known only at run time. Item lists
 * come from functions and a model in the app layer. They are turned into menu actions or gallery
 * rows, and a click hands the chosen item back to that layer. The menus are rebuilt each time they
 * are about to show, and the backstage pages are refreshed each time the backstage opens, so
 * neither needs to be told of changes in between. The groups must already exist when the menus are
 * installed, since a group that is not found is skipped. The handlers keep plain pointers to the
 * session, the window and the icons, which must outlive the ribbon.
 */
#include "ui/ribbon/run_time_menus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/app_session.h"
#include "app/dialogs/web_server.h"
#include "editing/editor/zediveru.h"
#include "import/import_session.h"
#include "ui/editor/editor_dialogs.h"
#include "services/utils.h"
#include "ui/dialogs/web_server_dialogs.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"
#include "ui/ribbon/ribbon.h"
#include "ui/scripts/script_editor_window.h"

namespace vlx::ui {

namespace {

// A null icon list or a negative index gives a null icon, so callers can pass both on untested.
QIcon MenuIcon(const TVlxIcons* anIcons, int anIndex, bool isLarge) {
  return anIcons && anIndex >= 0 ? anIcons->ActionIcon(anIndex, isLarge) : QIcon();
}

// An exception must not leave a slot and cross Qt's event loop, so each step that may throw runs
// through here. The failure is handled inside the catch block, while the exception is still
// current, and then control returns normally. Callers go on after a failure with whatever their
// captured variables held, such as an empty item list or a false flag.
void Guarded(const QString& aTitle, const std::function<void()>& aStep) {
  try {
    aStep();
  } catch (...) {
    HandleUiFailure(aTitle);
  }
}

// Adds a bold heading, 1.2 times the label's font size (10 pt becomes 12 pt), with a list under
// it. The list's stretch of 1 gives it the spare height, and two galleries in one column share
// that height equally. Both widgets belong to aParent.
QListWidget* Gallery(const char* aName, const QString& aCaption, QWidget* aParent, QVBoxLayout* aColumn) {
  auto* title = new QLabel(aCaption, aParent);
  QFont font = title->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  title->setFont(font);
  auto* gallery = new QListWidget(aParent);
  gallery->setObjectName(QString::fromLatin1(aName));
  gallery->setAccessibleName(aCaption);
  gallery->setIconSize(QSize(32, 32));
  gallery->setFrameShape(QFrame::NoFrame);
  gallery->setSpacing(2);
  title->setBuddy(gallery);
  aColumn->addWidget(title);
  aColumn->addWidget(gallery, 1);
  return gallery;
}

// Replaces the rows with the given items. Each row keeps its item's Value under Qt::UserRole, the
// key by which ItemOf finds the item again after a click. Passing the gallery as parent to the
// row's constructor is what appends the row.
void ShowGalleryItems(QListWidget& aGallery, const app::TVlxMenuItems& anItems, const TVlxIcons* anIcons) {
  aGallery.clear();
  for (const app::TVlxMenuItem& item : anItems) {
    // The description, if there is one, goes on a second line of the row's text. The accessible
    // text set below is the caption alone.
    auto* row = new QListWidgetItem(MenuIcon(anIcons, item.ImageIndex, true),
                                    item.Description.isEmpty() ? item.Caption : item.Caption + u'\n' + item.Description,
                                    &aGallery);
    row->setData(Qt::UserRole, item.Value);
    row->setData(Qt::AccessibleTextRole, item.Caption);
    row->setToolTip(item.Value);
  }
}

// Finds a clicked row's item by its Value in a list the caller has just fetched, which may differ
// from the one shown. The first match wins when two items share a Value. If the Value is no longer
// there, a default item is returned, and the callers still pass it to the model.
app::TVlxMenuItem ItemOf(const QListWidgetItem* aRow, const app::TVlxMenuItems& anItems) {
  const QString value = aRow->data(Qt::UserRole).toString();
  for (const app::TVlxMenuItem& item : anItems)
    if (item.Value == value) return item;
  return {};
}

// Does nothing when no utility service is found.
void OpenAddressInBrowser(const QString& anAddress) {
  if (const auto utils = di::FindService<services::IVlxCliServiceUtils>()) utils->OpenWebBrowser(anAddress);
}

}  // namespace

// The previous content is cleared first, so one menu can be filled again at every opening.
// Whatever a caller adds beyond the items has to be added anew after each call.
void FillRunTimeMenu(QMenu& aMenu, const app::TVlxMenuItems& anItems,
                     const std::function<void(const app::TVlxMenuItem&)>& aClick, const TVlxIcons* anIcons) {
  aMenu.clear();
  for (const app::TVlxMenuItem& item : anItems) {
    if (item.IsSeparator) {
      // For a separator only the caption is used, as a section heading; its other fields are
      // ignored.
      aMenu.addSection(item.Caption);
      continue;
    }
    // QMenu does not count separators as content, so an item that comes first, or directly after
    // an opening section heading, gets no extra line above it.
    if (item.BeginGroup && !aMenu.isEmpty()) aMenu.addSeparator();
    QAction* action = aMenu.addAction(MenuIcon(anIcons, item.ImageIndex, false), item.Caption);
    action->setData(item.Value);
    action->setEnabled(!item.Disabled);
    // Only checked items become checkable here; the others stay plain commands. A menu of toggles
    // has to make its remaining items checkable itself, as the languages menu does.
    if (item.Checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    // The callback and the item are captured by copy, because the caller's list is gone by the
    // time of the click.
    QObject::connect(action, &QAction::triggered, &aMenu,
                     [aClick, item] { Guarded(QStringLiteral("RunTimeMenu"), [&] { aClick(item); }); });
  }
}

// --- Recent projects ---

TVlxBackstageRecentPage::TVlxBackstageRecentPage(std::shared_ptr<app::TVlxBackstageModel> aModel,
                                                 const TVlxIcons* anIcons, QWidget* aParent)
    : QWidget(aParent), FModel(std::move(aModel)), FIcons(anIcons) {
  setObjectName(QStringLiteral("barStageRecent"));
  auto* row = new QHBoxLayout(this);
  FLeft = new QWidget(this);
  auto* left = new QVBoxLayout(FLeft);
  left->setContentsMargins(0, 0, 0, 0);
  FProjects = Gallery("backViewRecentProjects", QStringLiteral("Recent Projects"), FLeft, left);
  auto* right = new QWidget(this);
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  FPlaces = Gallery("backViewRecentPlaces", QStringLiteral("Recent Places"), right, rightColumn);
  // The left column takes its width from resizeEvent, and the right one, with the only stretch,
  // gets the rest.
  row->addWidget(FLeft);
  row->addWidget(right, 1);
  connect(FProjects, &QListWidget::itemClicked, this, [this](QListWidgetItem* aRow) {
    const app::TVlxMenuItem item = ItemOf(aRow, FModel->RecentProjects());
    // The flag stays false if the model throws or does not open the project, and then the
    // backstage stays open for another choice. CloseBackstage is assigned after construction, so
    // it is tested before the call.
    bool opened = false;
    Guarded(QStringLiteral("backViewRecentProjects"), [&] { opened = FModel->OpenRecentProject(item); });
    if (opened && CloseBackstage) CloseBackstage();
  });
  connect(FPlaces, &QListWidget::itemClicked, this, [this](QListWidgetItem* aRow) {
    const app::TVlxMenuItem item = ItemOf(aRow, FModel->RecentPlaces());
    bool opened = false;
    Guarded(QStringLiteral("backViewRecentPlaces"), [&] { opened = FModel->OpenFromRecentPlace(item); });
    if (opened && CloseBackstage) CloseBackstage();
  });
}

// Asks the model for both lists again. The backstage's opening handler calls this before the pages
// show.
void TVlxBackstageRecentPage::Refresh() {
  ShowGalleryItems(*FProjects, FModel->RecentProjects(), FIcons);
  ShowGalleryItems(*FPlaces, FModel->RecentPlaces(), FIcons);
}

void TVlxBackstageRecentPage::resizeEvent(QResizeEvent* anEvent) {
  QWidget::resizeEvent(anEvent);
  // The width is worked out from the event's new size, so the split follows every resize of the
  // page.
  FLeft->setFixedWidth(app::BackstageLeftWidth(anEvent->size().width()));
}

// --- Help ---

TVlxBackstageHelpPage::TVlxBackstageHelpPage(std::shared_ptr<app::TVlxBackstageModel> aModel, QWidget* aParent)
    : QWidget(aParent), FModel(std::move(aModel)) {
  setObjectName(QStringLiteral("barStageHelp"));
  auto* row = new QHBoxLayout(this);
  FLeft = new QWidget(this);
  auto* left = new QVBoxLayout(FLeft);
  left->setContentsMargins(0, 0, 0, 0);
  FSupport = Gallery("backViewSupport", QStringLiteral("Support"), FLeft, left);
  // The order of these rows matters: a click passes the row number to RunSupportItem, and Refresh
  // switches rows 0 and 1 on or off. A new row here needs a matching change in both places.
  FSupport->addItems(
      {QStringLiteral("Vellarix Help"), QStringLiteral("Getting Started"), QStringLiteral("Contact Us")});
  FTools = Gallery("backViewTools", QStringLiteral("Tools"), FLeft, left);
  // These rows too are told apart by number alone, in RunToolsItem.
  FTools->addItems({QStringLiteral("Options"), QStringLiteral("Check for Updates")});
  auto* right = new QWidget(this);
  auto* about = new QVBoxLayout(right);
  about->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("About"), right);
  QFont font = title->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  title->setFont(font);
  // A read-only text box rather than a label, so the version text can scroll and be selected for
  // copying.
  FVersion = new QPlainTextEdit(right);
  FVersion->setObjectName(QStringLiteral("lblVersion"));
  FVersion->setAccessibleName(QStringLiteral("Version"));
  FVersion->setReadOnly(true);
  FVersion->setFrameShape(QFrame::NoFrame);
  title->setBuddy(FVersion);
  about->addWidget(title);
  about->addWidget(FVersion, 1);
  row->addWidget(FLeft);
  row->addWidget(right, 1);
  connect(FSupport, &QListWidget::itemClicked, this, [this](QListWidgetItem* aRow) {
    const int index = FSupport->row(aRow);
    // The backstage closes after this step, even if the step failed, because Guarded returns
    // normally.
    Guarded(QStringLiteral("backViewSupport"), [&] { FModel->RunSupportItem(index); });
    if (CloseBackstage) CloseBackstage();
  });
  connect(FTools, &QListWidget::itemClicked, this, [this](QListWidgetItem* aRow) {
    const int index = FTools->row(aRow);
    // Here the backstage closes before the item runs, the reverse of the support list. The row
    // number has been taken by then.
    if (CloseBackstage) CloseBackstage();
    Guarded(QStringLiteral("backViewTools"), [&] { FModel->RunToolsItem(index); });
  });
}

void TVlxBackstageHelpPage::Refresh() {
  FVersion->setPlainText(app::VersionMemo());
  // Without a help file the two help items open nothing.
  for (int i = 0; i < 2; ++i) {
    // ShowHelp is tested at every refresh, so setting it after the page was built takes effect at
    // the next opening. Only the enabled flag changes and the row's other flags are kept; row 2,
    // "Contact Us", is not touched.
    QListWidgetItem* item = FSupport->item(i);
    item->setFlags(FModel->ShowHelp ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
  }
}

void TVlxBackstageHelpPage::resizeEvent(QResizeEvent* anEvent) {
  QWidget::resizeEvent(anEvent);
  FLeft->setFixedWidth(app::BackstageLeftWidth(anEvent->size().width()));
}

// --- Installation ---

namespace {

// A menu action that runs one of the window's actions, enabled by its rule.
void AddActionLink(QMenu& aMenu, app::TVlxActionList& anActions, const QString& aName, const TVlxIcons* anIcons) {
  // Without an action of that name no link is added. Update runs first so that the caption and the
  // enabled state read below are current. The link is a snapshot that does not follow later
  // changes of the action, which suits menus rebuilt at each opening.
  app::TVlxAction* source = anActions.Find(aName);
  if (!source) return;
  source->Update();
  QAction* link = aMenu.addAction(MenuIcon(anIcons, source->ImageIndex(), false), source->Caption());
  link->setEnabled(source->Enabled());
  QObject::connect(link, &QAction::triggered, &aMenu, [source] { Guarded(source->Name(), [&] { source->Execute(); }); });
}

// A menu whose toggle items stay open when clicked.
class TStayOpenMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  // QMenu closes itself in its own release handler, so an enabled checkable item is triggered here
  // and the base class is not called. Other items go to the base class and close the menu as
  // usual.
  void mouseReleaseEvent(QMouseEvent* anEvent) override {
    QAction* action = actionAt(anEvent->position().toPoint());
    if (action && action->isCheckable() && action->isEnabled()) {
      action->trigger();
      return;
    }
    QMenu::mouseReleaseEvent(anEvent);
  }
};

// Returns the button and hands its menu back through aMenu. QToolButton does not take ownership in
// setMenu, so the menu is made a child of the button to be freed with it. The menu's object name
// is the button's plus "Menu", for example "barBtnSyntaxHighlighterMenu".
QToolButton* MenuButton(QWidget* aParent, const char* aName, const QString& aCaption, QMenu*& aMenu) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->setText(aCaption);
  button->setAccessibleName(aCaption);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  aMenu = new QMenu(button);
  aMenu->setObjectName(QString::fromLatin1(aName) + QStringLiteral("Menu"));
  button->setMenu(aMenu);
  return button;
}

// The library insertion menus, the syntax highlighter menu and the spell-check languages menu.
void InstallItemMenus(TVlxRibbon& aRibbon, app::TVlxAppSession* aSession, QWidget* aWindow, const TVlxIcons* anIcons) {
  // A null aSession stays null in this conversion and is passed on as null.
  data::TVlxDataSession* session = aSession;
  if (TVlxRibbonGroup* library = aRibbon.FindGroup(QStringLiteral("barGroupInsertLibraryItems"))) {
    for (const app::TVlxLibraryMenu& entry : app::LibraryInsertionMenus()) {
      QMenu* menu = nullptr;
      QToolButton* button = MenuButton(library, entry.Name, QString::fromLatin1(entry.Caption), menu);
      // The icon is that of the last kind, so an entry must have at least one.
      if (anIcons) button->setIcon(anIcons->List(TVlxIconListKind::LibraryIcons).Icon(entry.Kinds.last()));
      // A copy for the handler, which runs long after the loop's entry is gone.
      const QList<int> kinds = entry.Kinds;
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, session, kinds, anIcons, name = QString::fromLatin1(entry.Name)] {
        app::TVlxMenuItems items;
        Guarded(name, [&] { items = app::LibraryMenuItems(session, kinds); });
        FillRunTimeMenu(
            *menu, items,
            [session](const app::TVlxMenuItem& anItem) {
              // The default editor is looked up at the click, not when the menu is filled, so the
              // insertion goes to the one that is current then.
              app::InsertLibraryMenuItem(session, WindowDefaultEditor(), anItem);
            },
            anIcons);
      });
      library->AddWidget(button);
    }
  }
  TVlxRibbonGroup* text = aRibbon.FindGroup(QStringLiteral("barGroupToolsText"));
  // Without this group neither the highlighter menu nor the languages menu is installed, even if
  // there is a status bar for the latter.
  if (!text) return;
  app::TVlxActionList& actions = aRibbon.Actions();
  QMenu* highlighters = nullptr;
  QToolButton* highlighter = MenuButton(text, "barBtnSyntaxHighlighter", QStringLiteral("Syntax highlighter"), highlighters);
  highlighter->setIcon(MenuIcon(anIcons, app::aiScript, false));
  QObject::connect(highlighters, &QMenu::aboutToShow, highlighters, [highlighters, session, &actions, anIcons] {
    app::TVlxMenuItems items;
    Guarded(QStringLiteral("barBtnSyntaxHighlighter"), [&] { items = app::HighlighterMenuItems(); });
    FillRunTimeMenu(
        *highlighters, items,
        [session](const app::TVlxMenuItem& anItem) { app::HighlightWithMenuItem(session, WindowDefaultEditor(), anItem); },
        anIcons);
    // The customise command stays the menu's first link.
    QAction* first = highlighters->actions().value(0);
    QMenu scratch;
    AddActionLink(scratch, actions, QStringLiteral("actnTextSyntaxHighlightCustomize"), anIcons);
    for (QAction* link : scratch.actions()) {
      scratch.removeAction(link);
      link->setParent(highlighters);
      highlighters->insertAction(first, link);
    }
    // The separator is added only if a link now stands before the first item; otherwise the menu
    // would open with a line.
    if (first && highlighters->actions().first() != first) highlighters->insertSeparator(first);
  });
  text->AddWidget(highlighter);

  // The languages menu in the status bar (on the Text group without a main window), under the
  // button that names the active dictionaries.
  auto* import = dynamic_cast<import::TVlxImportSession*>(aSession);
  // Null when aWindow is null or not a main window; the languages button then goes to the Text
  // group.
  auto* window = qobject_cast<QMainWindow*>(aWindow);
  QToolButton* language = nullptr;
  // With the action present, the button follows its caption and state. Otherwise a plain button
  // with a fixed caption is made. That one starts as a child of the Text group, but adding it to
  // the status bar gives it a new parent.
  if (app::TVlxAction* spell = actions.Find(QStringLiteral("actnSpellLanguage"))) {
    language = new TVlxActionButton(*spell, false, {}, {}, window ? static_cast<QWidget*>(window->statusBar()) : text);
    language->setObjectName(QStringLiteral("barBtnLanguages"));
  } else {
    language = new QToolButton(text);
    language->setObjectName(QStringLiteral("barBtnLanguages"));
    language->setText(QStringLiteral("Languages"));
    language->setAccessibleName(language->text());
  }
  language->setAutoRaise(true);
  language->setPopupMode(QToolButton::InstantPopup);
  QMenu* languages = new TStayOpenMenu(language);
  languages->setObjectName(QStringLiteral("barBtnLanguagesMenu"));
  language->setMenu(languages);
  QObject::connect(languages, &QMenu::aboutToShow, languages, [languages, import, &actions, anIcons] {
    app::TVlxMenuItems items;
    Guarded(QStringLiteral("barBtnLanguages"), [&] {
      // With no import session or no dictionaries the list stays empty, and the menu holds no
      // languages.
      if (import && import->VlxDictionaries) items = app::LanguageMenuItems(*import->VlxDictionaries);
    });
    FillRunTimeMenu(
        *languages, items,
        [import](const app::TVlxMenuItem& anItem) {
          if (import && import->VlxDictionaries) app::ToggleLanguageMenuItem(*import->VlxDictionaries, anItem);
        },
        anIcons);
    // Every language becomes checkable, so that TStayOpenMenu keeps the menu open while several
    // are switched. This must come before the installation link is added: that link has to stay
    // uncheckable for a click on it to close the menu.
    for (QAction* action : languages->actions()) action->setCheckable(true);
    // The dictionaries' installation stays the menu's last link.
    languages->addSeparator();
    AddActionLink(*languages, actions, QStringLiteral("actnManageDictionaries"), anIcons);
  });
  if (window) window->statusBar()->addWidget(language);
  else text->AddWidget(language);
}

}  // namespace

// Meant to run once per ribbon, after its groups are built, because each call adds another pair of
// backstage pages. A null aSession is allowed and gives the model a null project controller. Both
// pages share the model, which lives as long as either of them.
void InstallRunTimeMenus(TVlxRibbon& aRibbon, app::TVlxAppSession* aSession, QWidget* aWindow,
                         const TVlxIcons* anIcons) {
  auto model = std::make_shared<app::TVlxBackstageModel>(aSession ? aSession->ProjectController : nullptr);
  model->OpenAddress = OpenAddressInBrowser;
  InstallItemMenus(aRibbon, aSession, aWindow, anIcons);
  auto* recent = new TVlxBackstageRecentPage(model, anIcons);
  auto* help = new TVlxBackstageHelpPage(model);
  recent->CloseBackstage = [&aRibbon] { aRibbon.SetBackstageOpen(false); };
  help->CloseBackstage = recent->CloseBackstage;
  // The recent projects go first because the ribbon shows the first page added when the backstage
  // opens.
  aRibbon.AddBackstagePage(QStringLiteral("Recent projects"), recent);
  aRibbon.AddBackstagePage(QStringLiteral("Help"), help);
  // The ribbon requires that this handler lets no failure out. One guard covers both refreshes, so
  // a throw in the first skips the second.
  aRibbon.SetBackstageOpening([recent, help] {
    Guarded(QStringLiteral("barBackstageView"), [&] {
      help->Refresh();
      recent->Refresh();
    });
  });

  data::TVlxDataSession* session = aSession;
  app::TVlxActionList& actions = aRibbon.Actions();
  // An action already in the list keeps its own handler. The action is added before the group is
  // looked for, so it exists in the list even if there is no button for it.
  if (!actions.Find(QStringLiteral("actnScriptEditor"))) {
    app::TVlxAction& editor = actions.Add(QStringLiteral("actnScriptEditor"), QStringLiteral("Script Editor"));
    editor.SetImageIndex(app::aiScript);
    // A new window each time, owned by the main window, freed when it closes.
    editor.SetHandler([session, aWindow] { (new TwinScriptEditor(session, aWindow))->ShowModeless(); });
  }
  TVlxRibbonGroup* extra = aRibbon.FindGroup(QStringLiteral("barGroupToolsExtra"));
  if (!extra) return;
  aRibbon.AddButton(QStringLiteral("barGroupToolsExtra"), QStringLiteral("actnScriptEditor"), false);

  auto* scripts = new QToolButton(extra);
  scripts->setObjectName(QStringLiteral("barBtnScripts"));
  scripts->setText(QStringLiteral("Scripts"));
  scripts->setAccessibleName(QStringLiteral("Scripts"));
  scripts->setIcon(MenuIcon(anIcons, app::aiScript, false));
  scripts->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  scripts->setAutoRaise(true);
  scripts->setPopupMode(QToolButton::InstantPopup);
  auto* scriptsMenu = new QMenu(scripts);
  scriptsMenu->setObjectName(QStringLiteral("mnuScripts"));
  scripts->setMenu(scriptsMenu);
  QObject::connect(scriptsMenu, &QMenu::aboutToShow, scriptsMenu, [scriptsMenu, session, aWindow, anIcons] {
    app::TVlxMenuItems items;
    Guarded(QStringLiteral("mnuScripts"), [&] { items = app::ScriptsMenuItems(); });
    FillRunTimeMenu(
        *scriptsMenu, items,
        [session, aWindow](const app::TVlxMenuItem& anItem) {
          app::RunScriptMenuItem(anItem, [session, aWindow](const QString& aPath) {
            // This editor lives only for the length of the run, on the stack, unlike the modeless
            // window that the Script Editor action opens.
            TwinScriptEditor editor(session, aWindow);
            editor.ShowAndRunScript(aPath);
          });
        },
        anIcons);
  });
  extra->AddWidget(scripts);

  for (TVlxActionButton* button : extra->Buttons()) {
    // The button is recognised by its action's name. If the group has no such button, no recent
    // places menu is made.
    if (button->Action().Name() != QStringLiteral("actnLaunchWebServer")) continue;
    auto* places = new QMenu(button);
    places->setObjectName(QStringLiteral("mnuHttpServerRecentPlaces"));
    button->setMenu(places);
    // The button's main part still runs its action; only the arrow beside it opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QObject::connect(places, &QMenu::aboutToShow, places, [places, aWindow, anIcons] {
      // The heading is in the list before the guarded call, so it remains if fetching the recent
      // places throws.
      app::TVlxMenuItems items{{QStringLiteral("Recent places"), QString(), QString(), -1, true}};
      Guarded(QStringLiteral("mnuHttpServerRecentPlaces"), [&] { items += app::WebServerRecentItems(); });
      FillRunTimeMenu(
          *places, items,
          [aWindow](const app::TVlxMenuItem& anItem) {
            // The server must be declared before the dialog that is given it: locals are destroyed
            // in reverse order, so the dialog goes first.
            app::TVlxWebServer server;
            TwinHttpServer dialog(server, aWindow);
            dialog.LaunchServer(anItem.Value, app::WebServerRecentPort(), true);
          },
          anIcons);
    });
  }
}

}  // namespace vlx::ui
