/*
 * Builds the main window around the session and its project controller: ribbon on top, one page at
 * a time in the centre (welcome, topic editor or project options), docked panels at the sides,
 * status bar below. A focus change in the topic tree lands in FocusTopic, which posts a message;
 * HandleVlxMessage passes it to OnFocusedTopicChanged, which switches page, fields and counter.
 * Two ids carry this path: FFocusedTopicId is what the tree points at, FCurrentIdTopic what the
 * page shows. The constructor lays out the controls and hangs callbacks on the controller,
 * _DoFinishLoading subscribes to the events afterwards, and the destructor takes the callbacks
 * back. Layout, quick access and placement go to the registry on closing and are read by the
 * constructor.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "app/actions/action_images.h"
#include "app/actions/project_command_actions.h"
#include "app/app_session.h"
#include "app/commands/project_commands.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/server_connection.h"
#include "app/main_window_model.h"
#include "app/options/project_options.h"
#include "app/topic_fields/topic_fields.h"
#include "app/trees/tree_controller.h"
#include "app/vlx_ui.h"
#include "document/model/zvtypes.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/di/container.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "services/events.h"
#include "platform/rtl/streams.h"
#include "services/options/global.h"
#include "services/options/settings.h"
#include "services/topic_clipboard.h"
#include "services/user_notification.h"
#include "ui/clipboard/system_clipboard.h"
#include "ui/editor/editor_command_dialogs.h"
#include "ui/dialogs/project_dialogs.h"
#include "ui/dialogs/server_dialogs.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/find_replace_window.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/editor/zediveru_view.h"
#include "ui/frames/welcome_frame.h"
#include "ui/general/general_dialogs.h"
#include "ui/hyperlink/hyperlink_dialog.h"
#include "ui/hint_window.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"
#include "ui/library/library_import_window.h"
#include "ui/kit/keys.h"
#include "ui/kit/ui_kit_service.h"
#include "ui/library/barcode_window.h"
#include "ui/library/image_map_window.h"
#include "ui/library/library_item_dialog.h"
#include "ui/options/project_options_frame.h"
#include "ui/ribbon/action_idle.h"
#include "ui/ribbon/format_controls.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/run_time_menus.h"
#include "ui/templates/template_manager.h"
#include "ui/topic_fields/topic_properties_panel.h"
#include "ui/topic_fields/topic_ribbon_fields.h"
#include "ui/topiceditor/topic_editor_frame.h"
#include "ui/trees/project_tree_view.h"
#include "ui/wait_window.h"

namespace vlx::ui {

namespace {

const QString SettingsRoot = QString::fromLatin1(services::VlxSettingsRootKey);
// Joins a name to the settings root with a backslash, so "Docking" becomes the root followed by
// \Docking. Saving and restoring must use the same name: "Docking" for the panels, "Bars" for the
// quick access and "Forms" for the window's placement.
QString SettingsKey(const char* aName) { return SettingsRoot + u'\\' + QString::fromLatin1(aName); }

// The panels, with their captions and their state at creation (auto-hide, visible).
struct TPanelDesign {
  // The panel's identity: the key in Panels, the dock's object name, by which Qt finds the dock in
  // a saved state, and the start of its registry value. Changing it makes layouts saved under the
  // old name incomplete, and RestoreDocking then falls back to the designed one.
  const char* Name;
  const char* Caption;
  Qt::DockWidgetArea Area;
  bool AutoHide;
  bool Visible;
  // A panel without the close feature has no way for the user to close it, which is why
  // HideOrRestoreSidePanels brings such panels back when they would stay hidden without a side
  // button.
  bool CanClose;
  bool CanFloat;
  int Image;
};
// BuildLayout makes the docks in this order. The split and tab calls after its loop, and both
// orders in HideOrRestoreSidePanels, look these names up without a null check, so an entry can't
// be removed here alone.
constexpr TPanelDesign PanelDesigns[] = {
    {"pnlToc", "Table of contents", Qt::LeftDockWidgetArea, false, true, false, true, app::aiPanelToc},
    {"pnlLibrary", "Library", Qt::RightDockWidgetArea, true, false, false, true, app::aiPanelLibrary},
    {"pnlKeywords", "Keywords", Qt::RightDockWidgetArea, true, false, false, true, app::aiPanelKeywords},
    {"pnlFindResults", "Find results", Qt::RightDockWidgetArea, false, false, true, false, app::aiPanelFindResults},
    {"pnlTopicProperties", "Topic properties", Qt::RightDockWidgetArea, true, false, false, true, app::aiPanelTopicProperties},
};

// The named shortcuts in the order they are tested.
const char* const NamedShortcuts[] = {"Help",
                                      "FocusPanelToc",
                                      "FocusPanelEditor",
                                      "FocusPanelLibrary",
                                      "FocusPanelKeywords",
                                      "FocusPanelFindResuls",
                                      "FocusPanelTopicProperties",
                                      "ZoomPlus",
                                      "ZoomMinus",
                                      "ZoomReset"};

// Runs an action for a control: no failure crosses the event loop.
void RunAction(app::TVlxAction& anAction) {
  try {
    anAction.Execute();
  } catch (...) {
    // The failure is reported under the action's name, for example "TwinMain.actnImport", and goes
    // no further, so callers don't learn whether the action succeeded.
    HandleUiFailure(QStringLiteral("TwinMain.") + anAction.Name());
  }
}

// A panel's dock and its button on the side bar. Both pointers are borrowed: the dock is a child
// of the window and the action belongs to the tool bar, so copying this struct into the map is
// fine.
struct TPanel {
  QDockWidget* Dock = nullptr;
  QAction* SideButton = nullptr;  // on the auto-hide bar of its side
  // The chosen mode, not the present visibility: the side button shows and hides the dock while
  // this stays true.
  bool AutoHide = false;
};

}  // namespace

// The window's state and helpers. The raw widget pointers belong to Qt's parent tree, the smart
// pointers to this struct. It is destroyed after the destructor's body but before QMainWindow
// deletes the remaining child widgets, so widgets that lean on objects owned here, such as the
// tree views and the ribbon, are deleted in that body.
struct TwinMain::TPrivate {
  std::shared_ptr<services::IVlxCliOptionsGlobal> OptionsGlobal;
  std::shared_ptr<services::IVlxCliOptionsSettings> OptionsSettings;
  std::shared_ptr<services::IVlxCliServiceEvents> SvcEvents;
  std::shared_ptr<IVlxCliServiceUiKit> SvcUiKit;
  // Handles of the event subscriptions made in _DoFinishLoading. Their handlers capture the
  // window, so they are held with its own state.
  std::vector<services::TVlxEventSubscription> Subscriptions;
  std::map<QString, TPanel> Panels;
  QToolBar* AutoHideBars[2] = {nullptr, nullptr};  // left, right
  QWidget* PnlMain = nullptr;
  QVBoxLayout* FrameHost = nullptr;
  QLabel* ZoomLabel = nullptr;
  // The current topic's properties panel and the topic counter of the status bar.
  TVlxTopicPropertiesPanel* PropertiesPanel = nullptr;
  // The current topic's fields, shared by the ribbon controls, which hold a reference to it, and
  // by the topic counter. ShowTopicFields gives it the topic id before either of them reads it.
  std::unique_ptr<app::TVlxTopicFields> TopicFields;
  TVlxTopicRibbonFields* RibbonFields = nullptr;
  // The counter: the caption of actnTopicStats on its status bar button, or this label without
  // the action.
  QLabel* TopicStats = nullptr;
  // True from the moment a reload is queued until it runs; changes reported in between are covered
  // by that one reload. The two flags below work the same way for the ribbon fields and the
  // counter.
  bool PropertiesReloadPosted = false;
  bool RibbonFieldsPosted = false;
  bool CounterPosted = false;
  // The slider itself holds the zoom level: GetZoomLevel and SetZoomLevel go through it, and its
  // valueChanged signal does the rest.
  QSlider* ZoomTrack = nullptr;
  // The import session gets a plain pointer to this window, which the destructor takes back.
  std::unique_ptr<TwinWait> ImportWait;
  // The image lists of the actions, trees and dialogs.
  std::unique_ptr<TVlxIcons> Icons;
  // The ribbon's actions: the controller's, or none without one.
  app::TVlxActionList NoActions;
  app::TVlxActionIdleUpdater ActionUpdater;
  std::unique_ptr<TVlxGeneralDialogs> Dialogs;
  std::unique_ptr<TVlxProjectDialogs> ProjectDialogs;
  std::unique_ptr<TVlxCommandsView> CommandsView;
  std::unique_ptr<TwinLibraryItem> LibraryItem;
  // Made the first time the find action runs, then kept and shown again.
  std::unique_ptr<TwinFindAndReplace> FindReplace;
  std::shared_ptr<services::IVlxCliServiceTopicClipboard> TopicClipboard;
  // The arrangement as BuildLayout leaves it, to return to when a stored layout can't be used.
  QByteArray DesignedState;
  // The side panels' auto-hide and visible while the welcome page hides them.
  struct TSaved {
    bool AutoHide;
    bool Visible;
  };
  // Written when the panels are hidden and read when they come back. While it is empty, a request
  // to restore does nothing.
  std::map<QString, TSaved> SavedPanelStatus;
  bool PanelsHiddenByWelcome = false;
  // The project trees over the data connection's tables: topics, keywords, library.
  std::unique_ptr<app::TVlxTreesController> Trees;
  // Indexed by the numeric value of TVlxProjectTree, so its values must stay within 0 to 2. The
  // entries are all filled when the session has a data connection and all null without one.
  TVlxProjectTreeView* TreeViews[3] = {nullptr, nullptr, nullptr};
};

// The order matters. Services and icons come first because BuildLayout uses them; the layout comes
// before the controller's callbacks because those reach into its panels; the stored settings come
// last because they act on finished controls. Without a project controller the callbacks are left
// out and the window still opens.
TwinMain::TwinMain(app::TVlxAppSession& aSession, QWidget* aParent)
    : QMainWindow(aParent), FSession(aSession), d(std::make_unique<TPrivate>()) {
  setObjectName(QStringLiteral("winMain"));
  d->OptionsGlobal = di::ServiceLocator<services::IVlxCliOptionsGlobal>();
  d->OptionsSettings = di::ServiceLocator<services::IVlxCliOptionsSettings>();
  d->SvcEvents = di::ServiceLocator<services::IVlxCliServiceEvents>();
  d->SvcUiKit = di::FindService<IVlxCliServiceUiKit>();
  // The kit service may be missing from the container. A default one takes its place, so that
  // MakeTreeView can call it without a check.
  if (!d->SvcUiKit) d->SvcUiKit = std::make_shared<TVlxCliServiceUiKit>();
  d->Icons = std::make_unique<TVlxIcons>();
  SetWindowIcons(d->Icons.get());
  // The colour buttons start with no colour.
  if (auto graphics = di::FindService<services::IVlxCliServiceGraphics>())
    for (int index : {int(app::aiTextColor), int(app::aiHighlightColor), int(app::aiParagraphColor)})
      DrawColorButton(*d->Icons, *graphics, index, model::clNone, index == app::aiTextColor);
  // Also makes ProjectDialogs and PropertiesPanel, which the callbacks installed below use without
  // a null check or by way of the window.
  BuildLayout();
  services::RegisterForm(this);
  if (app::TVlxProjectController* controller = FSession.ProjectController) {
    d->Dialogs = std::make_unique<TVlxGeneralDialogs>(this);
    controller->SetDialogs(d->Dialogs.get());
    app::SetLoginPrompt(&TwinLogin::Login);
    controller->SetMainWindow(this);
    controller->SetProjectTrees(this);
    d->CommandsView = std::make_unique<TVlxCommandsView>(this);
    controller->Commands().SetView(d->CommandsView.get());
    ShowFindResults();
    // Counts as done when the dialog ends with mrOk; any other result reads as false.
    controller->Commands().ShowKeywordAssociation = [this](const QString& aKeywordId) {
      return d->ProjectDialogs->ShowKeywordAssociationDialog(aKeywordId) == app::mrOk;
    };
    controller->Commands().CurrentTopic = [this] { return FCurrentIdTopic; };
    controller->Commands().UpdateKeywordsAssociation = [this] {
      if (d->Trees) d->Trees->UpdateKeywordsAssociation(FCurrentIdTopic);
    };
    controller->Commands().CurrentCustomProperty = [this] { return d->PropertiesPanel->CurrentCustomProperty(); };
    // Flips the tree's extended mode, brings the action's check mark in line with it and returns
    // the new mode. Without a topic tree the answer is false and nothing changes.
    controller->Commands().ToggleTocExtendedMode = [this] {
      TVlxProjectTreeView* view = TreeView(app::TVlxProjectTree::Topics);
      if (!view) return false;
      view->SetExtendedMode(!view->ExtendedMode());
      if (app::TVlxAction* action = FSession.ProjectController->Actions().Find(QStringLiteral("actnTocExtendedView")))
        action->SetChecked(view->ExtendedMode());
      return view->ExtendedMode();
    };
    InstallFindAndReplace();
    // The library item dialog, made once; the library's add and edit commands open it.
    d->LibraryItem = std::make_unique<TwinLibraryItem>(FSession, this);
    // The dialog's controller knows nothing of the window; it saves, reloads and selects through
    // these callbacks. They look up the current page at the time of the call, as it may have
    // changed since.
    app::TVlxLibraryItemHost& host = d->LibraryItem->Controller().Host;
    host.SaveCurrentFrame = [this] { SaveCurrentFrameToDB(); };
    host.ReloadCurrentFrame = [this] {
      if (FCurrentFrame) FCurrentFrame->ReloadTopicContent(true);
    };
    host.DefaultEditor = []() -> editing::TCustomZediVeru* { return WindowDefaultEditor(); };
    host.ShowItem = [this](const QString& anId) { SelectNode(app::TVlxProjectTree::Library, anId); };
    app::TVlxLibraryItemHooks& hooks = d->LibraryItem->Controller().Hooks;
    // Works on a copy of the map. An empty optional tells the caller that the editor was left
    // without accepting, so its own map stays as it was.
    hooks.EditImageMap = [this](const QByteArray& aPicture, const QString& aMap) -> std::optional<QString> {
      QString map = aMap;
      if (!EditImageMap(FSession.FindProjectScope(), aPicture, map, d->LibraryItem.get())) return std::nullopt;
      return map;
    };
    hooks.EditBarcodeAndGeneratePNG = [this](QString& aData) {
      return EditBarcodeAndGeneratePNG(aData, d->LibraryItem.get());
    };
    // Opens the snippet in the content editor by way of a stream. The edited bytes are assigned
    // back when the result is mrOk, and without project dialogs the call counts as cancelled.
    hooks.EditSnippet = [this](QByteArray& aSnippet) {
      rtl::TBytesStream stream(aSnippet);
      const int result = d->ProjectDialogs ? d->ProjectDialogs->ShowContentEditorStream(&stream, true) : app::mrCancel;
      if (result == app::mrOk) aSnippet = stream.Bytes();
      return result;
    };
    // A report template's cover, header and footer open in the content editor.
    SetTemplatePartEditor([window = QPointer<TwinMain>(this)](QWidget*, QByteArray& aZVF) {
      // The editor hook is not tied to this window's lifetime. The QPointer becomes null once the
      // window is gone, and a call after that is answered with mrCancel instead of reaching a
      // deleted object.
      if (!window || !window->d->ProjectDialogs) return app::mrCancel;
      rtl::TBytesStream stream(aZVF);
      const int result = window->d->ProjectDialogs->ShowContentEditorStream(&stream, false);
      if (result == app::mrOk) aZVF = stream.Bytes();
      return result;
    });
    // The mass import's "Create folder..." makes a folder in the library's root.
    SetLibraryFolderCreator([this](QWidget*) {
      // An empty string tells the import that no folder was made, because the dialog was cancelled
      // or doesn't exist. Otherwise the controller still holds the id of the folder it has just
      // inserted.
      if (!d->LibraryItem || d->LibraryItem->Controller().InsertFolder(QString()) != app::mrOk)
        return QString();
      return d->LibraryItem->Controller().LibraryItemId();
    });
    controller->Commands().SetLibraryItemDialog(&d->LibraryItem->Controller());
    controller->Commands().TopicEditorControl = []() -> editing::TCustomZediVeru* { return WindowDefaultEditor(); };
    controller->Commands().ImportLibraryFiles = [this] {
      if (data::TVlxProjectScope* project = FSession.FindProjectScope()) ShowImportForFiles(*project, QStringList(), nullptr, this);
    };
    controller->Commands().ChoosePasteForm = [this](const QStringList& aForms) { return ChoosePasteForm(aForms, this); };
    controller->Commands().TopicEditorFocused = [] {
      VUvazIrovEdit* editor = WindowLastEditor();
      return editor && editor->hasFocus();
    };
  }
  // Copied topics go to the system clipboard while the window exists.
  d->TopicClipboard = di::FindService<services::IVlxCliServiceTopicClipboard>();
  if (d->TopicClipboard) InstallSystemTopicClipboard(*d->TopicClipboard);
  // The actions' shortcuts, whichever control of the window has the focus.
  qApp->installEventFilter(this);

  // The importers' wait window for as long as the window exists.
  d->ImportWait = std::make_unique<TwinWait>(this);
  // A plain application session has no place for a wait window, so the pointer is set only when
  // the session is an import session.
  if (auto* imports = dynamic_cast<import::TVlxImportSession*>(&FSession)) imports->ImportWaitWindow = d->ImportWait.get();

  // With a reset requested, the stored zoom, docking, quick access and placement are not read at
  // all, and the window keeps the designed layout at 1100 by 720.
  if (d->OptionsGlobal->GetResetSettings()) {
    resize(1100, 720);
    return;
  }
  // Goes through the slider, which limits the value to its range. If it differs from the default
  // set in BuildLayout, valueChanged updates the label and tells the listeners; if it is equal, no
  // signal comes and the label is already right.
  SetZoomLevel(d->OptionsSettings->GetZoomLevel());
  RestoreDocking();
  FRibbon->LoadQuickAccess(settings::TVlxSettingsStore::User(), SettingsKey("Bars"));
  RestorePlacement();
}

// The session, its controller and the services outlive this window, so everything the constructor
// put into them that captures the window is taken out again here, while the window's own parts
// still exist.
TwinMain::~TwinMain() {
  // The icon pointer is shared by the whole program. It is cleared only if it still points at this
  // window's icons, so that another window's icons stay in place.
  if (WindowIcons() == d->Icons.get()) SetWindowIcons(nullptr);
  // Dialogs is made together with the login prompt, so its presence shows that this window set the
  // prompt.
  if (d->Dialogs) app::SetLoginPrompt(nullptr);
  // The tree views go before the controller whose models they show.
  for (TVlxProjectTreeView*& view : d->TreeViews) {
    delete view;
    // The loop variable is a reference into TreeViews, so this empties the slot itself. TreeView
    // then answers null to whatever still asks during the rest of the teardown.
    view = nullptr;
  }
  // The trees controller lives on until the private state goes, and this callback captures the
  // window.
  if (d->Trees) d->Trees->OnKeywordsAssociationUpdated = nullptr;
  if (FSession.VlxUI) FSession.VlxUI->ShowTopic = nullptr;
  if (app::TVlxProjectController* controller = FSession.ProjectController) {
    controller->Commands().SetView(nullptr);
    controller->Commands().FindResults().OnChanged = nullptr;
    controller->Commands().ShowKeywordAssociation = nullptr;
    controller->Commands().CurrentTopic = nullptr;
    controller->Commands().UpdateKeywordsAssociation = nullptr;
    controller->Commands().CurrentCustomProperty = nullptr;
    controller->Commands().ToggleTocExtendedMode = nullptr;
    controller->Commands().SetLibraryItemDialog(nullptr);
    controller->Commands().TopicEditorControl = nullptr;
    if (app::TVlxAction* find = controller->Actions().Find(QStringLiteral("actnSearchFindAndReplace")))
      find->SetHandler(nullptr);
    // The find window holds a reference to the controller's find results and callbacks into this
    // window. It goes after the action that opens it has lost its handler and before the links to
    // the controller are cut.
    d->FindReplace.reset();
    controller->SetProjectTrees(nullptr);
    controller->SetMainWindow(nullptr);
    controller->SetDialogs(nullptr);
  }
  // The ribbon's buttons are bound to actions the window may own.
  delete FRibbon;
  // Qt would delete the ribbon with its parent, but only after the private state with the icons
  // and the fallback action list had gone. The pointer is cleared as the object is already
  // deleted.
  FRibbon = nullptr;
  if (auto* imports = dynamic_cast<import::TVlxImportSession*>(&FSession);
      imports && imports->ImportWaitWindow == d->ImportWait.get())
    imports->ImportWaitWindow = nullptr;
  qApp->removeEventFilter(this);
  if (d->TopicClipboard) d->TopicClipboard->SetBackend({});
  services::RegisterForm(this, true);
}

// Makes the tree view of one of the three tree panels and connects it to the window. Null means
// that the panel is not a tree or that the session has no data connection; BuildLayout then puts a
// plain tree widget in the dock.
QWidget* TwinMain::MakeTreeView(const QString& aPanel) {
  const std::pair<const char*, app::TVlxProjectTree> trees[] = {{"pnlToc", app::TVlxProjectTree::Topics},
                                                         {"pnlKeywords", app::TVlxProjectTree::Keywords},
                                                         {"pnlLibrary", app::TVlxProjectTree::Library}};
  if (!FSession.modDataConnection) return nullptr;
  for (const auto& [name, tree] : trees) {
    if (aPanel != QLatin1String(name)) continue;
    // One controller serves the three views. It is made with the first of them, so Trees being set
    // also means that a data connection exists.
    if (!d->Trees) d->Trees = std::make_unique<app::TVlxTreesController>(FSession);
    auto* view = new TVlxProjectTreeView(*d->Trees, tree, this);
    d->TreeViews[int(tree)] = view;
    // The common tree settings: the find panel (Ctrl+F), shown again as the user left it.
    d->SvcUiKit->SetupCommonProperties_TreeList(view);
    // Returns whether the action was run, so the view can tell a handled request from one whose
    // action is missing, disabled or hidden.
    view->RunAction = [this](const QString& anAction) {
      app::TVlxAction* action = FSession.ProjectController ? FSession.ProjectController->Actions().Find(anAction) : nullptr;
      if (!action) return false;
      // The rules otherwise run when the program is idle, so the enabled state may be older than
      // the last change. Updating first makes the test below judge the present state.
      action->Update();
      if (!action->Enabled() || !action->Visible()) return false;
      RunAction(*action);
      return true;
    };
    view->CurrentTopicId = [this] { return FCurrentIdTopic; };
    const TVlxIconListKind images = tree == app::TVlxProjectTree::Topics     ? TVlxIconListKind::TopicIcons
                                    : tree == app::TVlxProjectTree::Keywords ? TVlxIconListKind::KeywordIcons
                                                                             : TVlxIconListKind::LibraryIcons;
    // Captures the address of a list inside Icons. The list outlasts the view, because the
    // destructor deletes the views while Icons still exists.
    view->SetImageList([list = &d->Icons->List(images)](int anImage) { return list->Icon(anImage); });
    // This is where a click in the table of contents starts the change of page.
    if (tree == app::TVlxProjectTree::Topics) view->OnFocusedNodeChanged = [this](const QString& anId) { FocusTopic(anId); };
    if (tree == app::TVlxProjectTree::Keywords) {
      view->OnFocusedNodeChanged = [this](const QString&) { d->Trees->UpdateKeywordsAssociation(FCurrentIdTopic); };
      // The association action is checked, and its ribbon button down, while the current topic
      // and keyword are linked.
      d->Trees->OnKeywordsAssociationUpdated = [this] {
        TVlxProjectTreeView* keywords = TreeView(app::TVlxProjectTree::Keywords);
        app::TVlxAction* action =
            FSession.ProjectController ? FSession.ProjectController->Actions().Find(QStringLiteral("actnKeywordAssociation")) : nullptr;
        // Checked needs three things: the action exists, a topic is current, and the keyword tree
        // reports its current keyword as linked. With no topic open the action is unchecked.
        if (action && keywords) action->SetChecked(!FCurrentIdTopic.isEmpty() && keywords->CurrentKeywordAssociated());
      };
    }
    if (tree == app::TVlxProjectTree::Library) {
      view->OnFilesDropped = [this](const QStringList& aFiles) {
        // The list waits in the window until the timer fires. The import opens a modal window, and
        // the zero timer lets the drop end first. With the window as the timer's context, the call
        // is dropped if the window goes before it.
        FDroppedFileList = aFiles;
        QTimer::singleShot(0, this, [this] {
          try {
            services::TVlxMessage message{CMsgLibraryImportDroppedFiles, 0};
            HandleVlxMessage(message);
          } catch (...) {
            HandleUiFailure(QStringLiteral("TwinMain.dropTargetLibraryDrop"));
          }
        });
      };
      view->ShowMessage = [](const QString& aMessage) {
        if (auto notify = di::FindService<services::IVlxCliServiceUserNotification>())
          notify->NotifyUser(aMessage, services::TMsgDlgType::mtWarning, services::mbOK, 0);
      };
    }
    return view;
  }
  return nullptr;
}

TVlxProjectTreeView* TwinMain::TreeView(app::TVlxProjectTree aTree) const { return d->TreeViews[int(aTree)]; }

app::TVlxTreesController* TwinMain::Trees() const { return d->Trees.get(); }

// Makes the ribbon, the three pages, the side bars, the docks and the status bar, in that order.
// Several callbacks set early use parts made later, such as the tree views, the trees controller
// and the library item dialog, so they look these up when called and check them for null.
void TwinMain::BuildLayout() {
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);

  FRibbonHost = new QWidget(this);
  FRibbonHost->setObjectName(QStringLiteral("pnlRibbonHost"));
  auto* ribbonLayout = new QVBoxLayout(FRibbonHost);
  ribbonLayout->setContentsMargins(0, 0, 0, 0);
  // Without a controller the ribbon is built over the empty list of this window, so the code below
  // needs no second path.
  app::TVlxActionList& actions = FSession.ProjectController ? FSession.ProjectController->Actions() : d->NoActions;
  InstallEditorActions(actions, this);
  // The insert-hyperlink action: its dialog saves the page, locks the topic tree while it shows.
  TVlxHyperlinkWindowSide hyperlinkSide;
  // Asked again on each use rather than stored, so the dialog gets the templates the controller
  // holds at that time.
  hyperlinkSide.StyleTemplates = [this]() -> model::TZVStyle* {
    return FSession.ProjectController ? FSession.ProjectController->ZVStyleTemplates() : nullptr;
  };
  hyperlinkSide.Contents = [this]() -> const QAbstractItemModel* { return d->Trees ? &d->Trees->Topics() : nullptr; };
  hyperlinkSide.Host.SaveCurrentFrame = [this] { SaveCurrentFrameToDB(); };
  // Keeps the user from changing the topic while the hyperlink dialog shows. Named shortcuts check
  // the same enabled state before they give the tree the focus.
  hyperlinkSide.Host.LockContentsTree = [this](bool isLocked) {
    if (TVlxProjectTreeView* toc = TreeView(app::TVlxProjectTree::Topics)) toc->setEnabled(!isLocked);
  };
  hyperlinkSide.Host.ChooseOpenFile = [this](const app::TVlxFileDialogRequest& aRequest) {
    return d->Dialogs ? d->Dialogs->ChooseOpenFile(aRequest) : QString();
  };
  InstallHyperlinkAction(actions, FSession, std::move(hyperlinkSide), this);
  FRibbon = BuildRibbon(
      *FRibbonHost, actions, [icons = d->Icons.get()](int anIndex, bool isLarge) { return icons->ActionIcon(anIndex, isLarge); },
      RunAction);
  InstallRunTimeMenus(*FRibbon, &FSession, this, d->Icons.get());
  TVlxFormatControlsSources formatSources;
  // Null means that there is no spell checker: the session is not an import session, or it has no
  // dictionaries.
  formatSources.SpellChecker = [this]() -> import::TVlxSpellChecker* {
    auto* imports = dynamic_cast<import::TVlxImportSession*>(&FSession);
    return imports && imports->VlxDictionaries ? &imports->VlxDictionaries->SpellChecker() : nullptr;
  };
  formatSources.Styles = [this]() -> model::TZVStyle* {
    return FSession.ProjectController ? FSession.ProjectController->ZVStyleTemplates() : nullptr;
  };
  formatSources.Runner = RunAction;
  AttachFormatControls(*FRibbon, std::move(formatSources));
  InstallTemplateManagerCommand(*FRibbon, &FSession, this);
  // Attached after the editor and hyperlink actions have been added to the list, so the updater
  // gets them too.
  d->ActionUpdater.Attach(actions);
  RunActionRulesWhenIdle(d->ActionUpdater, *this);
  // The ribbon takes the place of the menu bar, above the tool bars and docks.
  setMenuWidget(FRibbonHost);

  d->PnlMain = new QWidget(this);
  d->PnlMain->setObjectName(QStringLiteral("pnlMain"));
  d->PnlMain->setAccessibleName(QStringLiteral("Topic Editor"));
  // One frame shows at a time: the hidden ones take no room. (A stacked layout would show the
  // first frame as it is added, before the window can hear its messages.)
  d->FrameHost = new QVBoxLayout(d->PnlMain);
  d->FrameHost->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(d->PnlMain);
  FWelcome = new TfrmWelcome(d->PnlMain);
  FTopic = new TfrmTopicEditor(FSession, FSession.ProjectController ? FSession.ProjectController->ZVStyleTemplates() : nullptr,
                               d->PnlMain);
  FTopic->Controller().CurrentTopic = [this] { return FCurrentIdTopic; };
  FTopic->RunAction = [this](const QString& aName) {
    if (!FSession.ProjectController) return;
    if (app::TVlxAction* action = FSession.ProjectController->Actions().Find(aName)) RunAction(*action);
  };
  FTopic->LibraryTree = [this]() -> QWidget* { return d->TreeViews[int(app::TVlxProjectTree::Library)]; };
  FTopic->ActionEnabled = [this](const QString& aName) {
    app::TVlxAction* action = FSession.ProjectController ? FSession.ProjectController->Actions().Find(aName) : nullptr;
    return action && action->Enabled();
  };
  FTopic->Controller().EditLibraryItem = [this](const QString& anItem) {
    if (d->LibraryItem) d->LibraryItem->Controller().EditLibraryItem(anItem);
  };
  // True when the import window returned 1; the ids of the imported items come back through the
  // list. Without an open project nothing is shown and the answer is false.
  FTopic->Controller().ImportFiles = [this](const QStringList& aFiles, QStringList& aImportedIds) {
    data::TVlxProjectScope* project = FSession.FindProjectScope();
    return project && ShowImportForFiles(*project, aFiles, &aImportedIds, this) == 1;
  };
  // Made before the options page, which takes the pointer. The callback below leads back to that
  // page, so it is set once both exist.
  d->ProjectDialogs = std::make_unique<TVlxProjectDialogs>(FSession, this, this);
  SetEditorProjectDialogs(d->ProjectDialogs.get());
  FOptions = new TfrmProjectOptions(FSession, d->ProjectDialogs.get(), d->PnlMain);
  d->ProjectDialogs->ShowOptionsPage = [this] { SetCurrentFrame(FOptions); };
  d->FrameHost->addWidget(FWelcome);
  d->FrameHost->addWidget(FTopic);
  d->FrameHost->addWidget(FOptions);
  FWelcome->OnOpenProject = [this] {
    if (FSession.ProjectController) FSession.ProjectController->OpenProject();
  };
  FWelcome->OnNewProject = [this] {
    if (!FSession.ProjectController) return;
    if (app::TVlxAction* action = FSession.ProjectController->Actions().Find(QStringLiteral("actnNewProject")))
      RunAction(*action);
  };
  FWelcome->OnImport = [this] {
    if (!FSession.ProjectController) return;
    if (app::TVlxAction* action = FSession.ProjectController->Actions().Find(QStringLiteral("actnImport")))
      RunAction(*action);
  };
  FWelcome->OnOpenRecentProject = [this](const QString& aPath) {
    if (FSession.ProjectController) FSession.ProjectController->OpenProject(aPath, false, false);
  };
  FWelcome->OnOpenRecentPlace = [this](const QString& aFolder) {
    if (FSession.ProjectController) FSession.ProjectController->OpenProjectFrom(aFolder);
  };
  FWelcome->OnDropProject = [this](const QString& aPath) {
    // A dropped file can arrive while a project is open, so the current project is asked first
    // whether it may close. If not, the drop has no effect.
    if (FSession.ProjectController && FSession.ProjectController->CanCloseCurrentProject())
      FSession.ProjectController->OpenProject(aPath, true, false);
  };

  const char* sideNames[2] = {"barAutoHideLeft", "barAutoHideRight"};
  const Qt::ToolBarArea sideAreas[2] = {Qt::LeftToolBarArea, Qt::RightToolBarArea};
  // Index 0 is the left bar and 1 the right one; the names, the areas and AutoHideBars share this
  // order.
  for (int i = 0; i < 2; ++i) {
    d->AutoHideBars[i] = new QToolBar(this);
    d->AutoHideBars[i]->setObjectName(QString::fromLatin1(sideNames[i]));
    d->AutoHideBars[i]->setMovable(false);
    d->AutoHideBars[i]->setFloatable(false);
    d->AutoHideBars[i]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(sideAreas[i], d->AutoHideBars[i]);
  }

  // Each design gives a dock, its content and a button on the bar of its side. The button is made
  // for panels that are not auto-hide as well, and SetPanelAutoHide shows or hides it later.
  for (const TPanelDesign& design : PanelDesigns) {
    TPanel panel;
    const QString caption = QString::fromLatin1(design.Caption);
    panel.Dock = new QDockWidget(caption, this);
    panel.Dock->setObjectName(QString::fromLatin1(design.Name));
    panel.Dock->setAccessibleName(caption);
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (design.CanClose) features |= QDockWidget::DockWidgetClosable;
    if (design.CanFloat) features |= QDockWidget::DockWidgetFloatable;
    panel.Dock->setFeatures(features);
    QWidget* content = nullptr;
    if (QLatin1String(design.Name) == QLatin1String("pnlFindResults")) {
      content = new QListWidget(panel.Dock);
      content->setObjectName(QStringLiteral("lbFindResults"));
    } else if (QLatin1String(design.Name) == QLatin1String("pnlTopicProperties")) {
      content = d->PropertiesPanel = new TVlxTopicPropertiesPanel(FSession, panel.Dock);
    } else if (QWidget* view = MakeTreeView(QString::fromLatin1(design.Name))) {
      content = view;
    } else {
      // Reached for the tree panels when the session has no data connection. The empty tree keeps
      // the dock and its place in the layout.
      auto* tree = new QTreeWidget(panel.Dock);
      tree->setHeaderHidden(true);
      const QString name = QString::fromLatin1(design.Name);
      tree->setObjectName(name == QLatin1String("pnlToc")        ? QStringLiteral("tvToc")
                          : name == QLatin1String("pnlLibrary")  ? QStringLiteral("tvLibrary")
                          : name == QLatin1String("pnlKeywords") ? QStringLiteral("tvKeywords")
                                                                 : QStringLiteral("grdCustomTopicProperties"));
      content = tree;
    }
    content->setAccessibleName(caption);
    panel.Dock->setWidget(content);
    addDockWidget(design.Area, panel.Dock);
    if (QLatin1String(design.Name) == QLatin1String("pnlToc")) resizeDocks({panel.Dock}, {233}, Qt::Horizontal);
    panel.Dock->installEventFilter(this);
    // Whatever is not on the left gets its button on the right bar.
    QToolBar* side = d->AutoHideBars[design.Area == Qt::LeftDockWidgetArea ? 0 : 1];
    panel.Dock->setWindowIcon(d->Icons->ActionIcon(design.Image, false));
    panel.SideButton = side->addAction(panel.Dock->windowIcon(), caption);
    panel.SideButton->setObjectName(QString::fromLatin1(design.Name) + QStringLiteral("AutoHideButton"));
    QDockWidget* dock = panel.Dock;
    // Captures the dock pointer by value, because the panel struct is local to one round of the
    // loop. Showing also raises the dock above its tabbed neighbours and gives its content the
    // focus; the auto-hide mode is not touched.
    connect(panel.SideButton, &QAction::triggered, this, [dock] {
      dock->setVisible(!dock->isVisible());
      if (dock->isVisible()) {
        dock->raise();
        if (dock->widget()) dock->widget()->setFocus();
      }
    });
    d->Panels[QString::fromLatin1(design.Name)] = panel;
  }
  if (FSession.ProjectController)
    d->PropertiesPanel->SetToolbarActions(
        actions, [icons = d->Icons.get()](int anIndex, bool isLarge) { return icons->ActionIcon(anIndex, isLarge); },
        RunAction);
  // The right side: library above keywords, find results and properties beside them.
  resizeDocks({Panel(QStringLiteral("pnlLibrary"))}, {216}, Qt::Horizontal);
  // Both docks must have been added to the window already. Keywords goes below Library, and the
  // next two calls put Find results and Topic properties as tabs on Keywords.
  splitDockWidget(Panel(QStringLiteral("pnlLibrary")), Panel(QStringLiteral("pnlKeywords")), Qt::Vertical);
  tabifyDockWidget(Panel(QStringLiteral("pnlKeywords")), Panel(QStringLiteral("pnlFindResults")));
  tabifyDockWidget(Panel(QStringLiteral("pnlKeywords")), Panel(QStringLiteral("pnlTopicProperties")));
  for (const TPanelDesign& design : PanelDesigns) {
    // Mode first, visibility second, because turning auto-hide off doesn't show a dock. Library,
    // with auto-hide true and visible false, ends hidden with its button shown; Find results, with
    // both false, ends hidden without a button; the table of contents, with false and true, is
    // shown.
    SetPanelAutoHide(QString::fromLatin1(design.Name), design.AutoHide);
    Panel(QString::fromLatin1(design.Name))->setVisible(design.Visible);
  }
  // Taken after the last dock has its place and visibility, and before the constructor restores
  // the user's layout over it.
  d->DesignedState = saveState();

  d->ZoomLabel = new QLabel(this);
  d->ZoomLabel->setObjectName(QStringLiteral("barLblZoomLevel"));
  d->ZoomTrack = new QSlider(Qt::Horizontal, this);
  d->ZoomTrack->setObjectName(QStringLiteral("trackZoomLevel"));
  d->ZoomTrack->setAccessibleName(QStringLiteral("Zoom"));
  d->ZoomTrack->setRange(app::ZoomMin, app::ZoomMax);
  d->ZoomTrack->setFixedWidth(150);
  // Set before the signal is connected. Otherwise this default could be written to the options,
  // over the stored zoom level that the constructor reads afterwards.
  d->ZoomTrack->setValue(app::ZoomDefault);
  d->ZoomLabel->setText(app::ZoomLabel(app::ZoomDefault));
  // The one place where a change of zoom is stored, shown and announced, whether it comes from the
  // slider, a shortcut or SetZoomLevel.
  connect(d->ZoomTrack, &QSlider::valueChanged, this, [this](int aPercent) {
    d->OptionsSettings->SetZoomLevel(aPercent);
    d->ZoomLabel->setText(app::ZoomLabel(aPercent));
    d->ZoomLabel->setAccessibleName(d->ZoomLabel->text());
    d->SvcEvents->OnZoomLevelChanged().Invoke(aPercent);
  });
  d->TopicFields = std::make_unique<app::TVlxTopicFields>(FSession);
  // The current topic's fields on the ribbon, beside the table of contents' commands.
  TVlxRibbonGroup* topicGroup = FRibbon->FindGroup(QStringLiteral("barGroupTopicProperties"));
  if (FSession.ProjectController && topicGroup) {
    d->RibbonFields = new TVlxTopicRibbonFields(*d->TopicFields, actions, topicGroup);
    d->RibbonFields->Runner = RunAction;
    // Without the trees controller, or when it has no picture for the index, the icon stays empty.
    d->RibbonFields->StatusImage = [this](int anIndex) {
      const QImage image = d->Trees ? d->Trees->StatusImage(anIndex) : QImage();
      return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    };
    d->RibbonFields->SelectedTopicIds = [this] { return SelectedNodeIds(app::TVlxProjectTree::Topics); };
    // The gallery's callback keeps this reference, so it must refer to the list inside Icons and
    // not to a local copy.
    const TVlxKitImageList& topicIcons = d->Icons->List(TVlxIconListKind::TopicIcons);
    d->RibbonFields->InitIconGallery(topicIcons.Count(), [&topicIcons](int anIndex) { return topicIcons.Icon(anIndex); });
    topicGroup->AddWidget(d->RibbonFields);
    topicGroup->SetIcon(d->Icons->ActionIcon(app::aiPanelTopicProperties, true));
  }
  // With the action, its button shows the counter as the action's caption; without it a plain
  // label does. ShowTopicCounter serves both.
  if (app::TVlxAction* stats = FSession.ProjectController ? actions.Find(QStringLiteral("actnTopicStats")) : nullptr) {
    auto* button = new TVlxActionButton(*stats, false, {}, RunAction, this);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    statusBar()->addWidget(button);
  } else {
    d->TopicStats = new QLabel(this);
    d->TopicStats->setObjectName(QStringLiteral("barLblTopicStats"));
    statusBar()->addWidget(d->TopicStats);
  }
  statusBar()->addPermanentWidget(d->ZoomLabel);
  statusBar()->addPermanentWidget(d->ZoomTrack);
  // Zoom applies to the topic page, and no page is shown yet. SetCurrentFrame enables both
  // controls when that page becomes current.
  d->ZoomTrack->setEnabled(false);
  d->ZoomLabel->setEnabled(false);
}

// Null for a name that is not in PanelDesigns. Callers with a fixed name rely on its entry there;
// the ones that work out a name check the result.
QDockWidget* TwinMain::Panel(const QString& aName) const {
  auto it = d->Panels.find(aName);
  return it == d->Panels.end() ? nullptr : it->second.Dock;
}

bool TwinMain::PanelAutoHide(const QString& aName) const {
  auto it = d->Panels.find(aName);
  return it != d->Panels.end() && it->second.AutoHide;
}

// Changes the mode and the side button. Turning it on also hides the dock, but turning it off
// leaves the dock's visibility alone, so callers that want it seen show it themselves. An unknown
// name is ignored.
void TwinMain::SetPanelAutoHide(const QString& aName, bool isAutoHide) {
  auto it = d->Panels.find(aName);
  if (it == d->Panels.end()) return;
  it->second.AutoHide = isAutoHide;
  it->second.SideButton->setVisible(isAutoHide);
  if (isAutoHide) it->second.Dock->hide();
  for (QToolBar* bar : d->AutoHideBars) {
    // A bar without a visible button would be an empty strip at the edge, so it is shown when at
    // least one of its buttons is. Both bars are worked out again, whichever side the panel is on.
    bool any = false;
    for (QAction* a : bar->actions()) any = any || a->isVisible();
    bar->setVisible(any);
  }
}

void TwinMain::UpdateTitle() {
  // A path of nothing but spaces counts as no project and gives the plain window caption.
  const QString path = app::CurrentProjectPath(FSession);
  setWindowTitle(path.trimmed().isEmpty() ? app::MainWindowCaption(d->OptionsGlobal->GetScreencastMode())
                                          : app::ApplicationTitle(path));
}

// The second half of the start, run once after the window is shown; a further call would subscribe
// the handlers a second time. The subscriptions come before a project is opened at the end, so
// that opening it already reaches the pages, trees and fields.
void TwinMain::_DoFinishLoading(const QString& aProjectPath) {
  UpdateTitle();
  services::IVlxCliServiceEvents& events = *d->SvcEvents;
  d->Subscriptions.push_back(events.OnCurrentFrameNeeded().Subscribe([this](QObject*& aAnswer) { aAnswer = FCurrentFrame; }));
  // The topic editor's control while the topic page shows (nil on another page).
  d->Subscriptions.push_back(events.OnTopicEditorZvEditorNeeded().Subscribe([this](QObject*& aAnswer) {
    // On another page the answer is left as the asker set it.
    if (FCurrentFrame && FCurrentFrame == FTopic) aAnswer = FTopic->EditorControl();
  }));
  // A topic made current for a script is shown as if focused in the topic tree.
  if (FSession.VlxUI)
    FSession.VlxUI->ShowTopic = [this](const QString& aTopicId) {
      // OnFocusedTopicChanged passes its new topic to the same object. By then FCurrentIdTopic
      // holds that id, so a call that comes back from there stops here and is not taken for a new
      // focus.
      if (aTopicId != FCurrentIdTopic) FocusTopic(aTopicId);
    };
  d->Subscriptions.push_back(events.OnProjectNameChanged().Subscribe([this] { UpdateTitle(); }));
  d->Subscriptions.push_back(events.OnAfterProjectClose().Subscribe([this] {
    // Both ids are cleared before the fields are shown again. If an old id stayed, focusing the
    // same topic after the project is opened again would look like no change and its page would
    // not appear.
    FCurrentIdTopic.clear();
    FFocusedTopicId.clear();
    ShowTopicFields();
    SetCurrentFrame(FWelcome);
    UpdateTitle();
  }));
  // A change of the current topic's properties reloads the grid once the store has returned.
  auto propertiesChanged = [this](const QString& aTopicId) {
    // An empty id stands for a change that concerns every topic and is let through; a change to
    // some other topic is ignored, as is one that a queued reload will cover.
    if ((!aTopicId.isEmpty() && aTopicId != FCurrentIdTopic) || d->PropertiesReloadPosted) return;
    d->PropertiesReloadPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the reload, so that a change reported while it runs queues another one.
          d->PropertiesReloadPosted = false;
          d->PropertiesPanel->Reload(FCurrentIdTopic);
        },
        Qt::QueuedConnection);
  };
  d->Subscriptions.push_back(events.OnTopicCustomPropertiesChanged().Subscribe(propertiesChanged));
  d->Subscriptions.push_back(events.OnTopicDescriptionChanged().Subscribe(
      [propertiesChanged](const QString& aTopicId, const QString&, const QString&) { propertiesChanged(aTopicId); }));
  d->Subscriptions.push_back(events.OnTopicHelpIdChanged().Subscribe(
      [propertiesChanged](const QString& aTopicId, const QString&, const QString&) { propertiesChanged(aTopicId); }));
  d->Subscriptions.push_back(events.OnTopicHelpContextChanged().Subscribe(
      [propertiesChanged](const QString& aTopicId, int, int) { propertiesChanged(aTopicId); }));
  // A change of the current topic's fields shows on the ribbon once the store has returned.
  auto fieldsChanged = [this](const QString& aTopicId) {
    // Unlike the properties above, an empty id is not let through here while a topic is current.
    // RibbonFields is missing without a controller or without its ribbon group, and there is
    // nothing to update then.
    if (!d->RibbonFields || aTopicId != FCurrentIdTopic || d->RibbonFieldsPosted) return;
    d->RibbonFieldsPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          d->RibbonFieldsPosted = false;
          d->RibbonFields->ShowTopic();
        },
        Qt::QueuedConnection);
  };
  // These events have the same signature, a topic id and two integers, so one loop over member
  // pointers subscribes them; the events with two strings follow in the next loop. The help
  // context is in both the grid and the ribbon and so has a subscription for each.
  for (auto event : {&services::IVlxCliServiceEvents::OnTopicHeaderKindChanged, &services::IVlxCliServiceEvents::OnTopicFooterKindChanged,
                     &services::IVlxCliServiceEvents::OnTopicKindChanged, &services::IVlxCliServiceEvents::OnTopicVisibilityChanged,
                     &services::IVlxCliServiceEvents::OnTopicHelpContextChanged})
    d->Subscriptions.push_back((events.*event)().Subscribe([fieldsChanged](const QString& aTopicId, int, int) { fieldsChanged(aTopicId); }));
  for (auto event : {&services::IVlxCliServiceEvents::OnTopicDescriptionChanged, &services::IVlxCliServiceEvents::OnTopicHelpIdChanged})
    d->Subscriptions.push_back((events.*event)().Subscribe(
        [fieldsChanged](const QString& aTopicId, const QString&, const QString&) { fieldsChanged(aTopicId); }));
  auto focusFirst = [this] { FocusFirstTopic(false); };
  if (d->Trees) {
    // The counter follows topics added and deleted, once per burst.
    auto countChanged = [this] {
      // Sets the flag and tests its old value in one step. If fifty rows are inserted one by one,
      // the first call queues the update, the other 49 return here, and the counter is worked out
      // once.
      if (std::exchange(d->CounterPosted, true)) return;
      QMetaObject::invokeMethod(
          this,
          [this] {
            d->CounterPosted = false;
            ShowTopicCounter();
          },
          Qt::QueuedConnection);
    };
    QAbstractItemModel* topics = &d->Trees->Topics();
    connect(topics, &QAbstractItemModel::rowsInserted, this, countChanged);
    connect(topics, &QAbstractItemModel::rowsRemoved, this, countChanged);
    connect(topics, &QAbstractItemModel::modelReset, this, countChanged);
    // The trees' expansion state: stored with the project, restored when it opens.
    d->Subscriptions.push_back(events.OnBeforeProjectSave().Subscribe([this] {
      // No null check is needed: this runs only with the trees controller present, and
      // MakeTreeView then made all three views.
      for (TVlxProjectTreeView* view : d->TreeViews) d->Trees->SaveTreeState(view->Tree(), view->SaveState());
    }));
    d->Subscriptions.push_back(events.OnAfterProjectOpen().Subscribe([this] {
      for (TVlxProjectTreeView* view : d->TreeViews) view->RestoreState(d->Trees->LoadTreeState(view->Tree()));
    }));
    d->Subscriptions.push_back(events.OnAfterProjectNew().Subscribe([this] {
      // A new project opens with its library and its topics expanded, unlike an opened one, whose
      // stored expansion state is restored.
      TreeView(app::TVlxProjectTree::Library)->expandAll();
      FocusFirstTopic(true);
    }));
  } else {
    d->Subscriptions.push_back(events.OnAfterProjectNew().Subscribe(focusFirst));
  }
  d->Subscriptions.push_back(events.OnAfterProjectOpen().Subscribe(focusFirst));
  // Shown before a project is opened, so the welcome page remains if there is no path, the path is
  // not a file, or opening fails.
  SetCurrentFrame(FWelcome);
  if (!aProjectPath.isEmpty() && QFileInfo(aProjectPath).isFile() && FSession.ProjectController) {
    // Lets the window paint itself before opening the project takes over the main thread.
    QCoreApplication::processEvents();
    FSession.ProjectController->OpenProject(aProjectPath, false, false);
  }
}

// Makes a page current. Asked for the page already shown, it has that page update its content,
// which is the way from one topic to the next since both use the topic editor. Null leaves the
// centre without a page.
void TwinMain::SetCurrentFrame(TfrmBase* aFrame) {
  if (aFrame && aFrame == FCurrentFrame) {
    if (aFrame->isVisible())
      aFrame->UpdateContent();
    else
      aFrame->show();
  } else {
    // Must run before the assignment below, because it hides whatever FCurrentFrame points at.
    CloseCurrentFrame();
    FCurrentFrame = aFrame;
    if (aFrame) {
      aFrame->show();
      d->PnlMain->setAccessibleName(aFrame->Caption());
    }
  }
  const bool zoom = FCurrentFrame && FCurrentFrame == FTopic;
  d->ZoomTrack->setEnabled(zoom);
  d->ZoomLabel->setEnabled(zoom);
}

void TwinMain::CloseCurrentFrame() {
  // Hides the page without deleting it or clearing the pointer; the three pages are kept and
  // reused.
  if (FCurrentFrame) FCurrentFrame->hide();
}

TwinLibraryItem* TwinMain::LibraryItemDialog() const { return d->LibraryItem.get(); }

TVlxProjectDialogs* TwinMain::ProjectDialogs() const { return d->ProjectDialogs.get(); }

void TwinMain::SaveCurrentFrameToDB() {
  // The page decides what it has to save; without a current page nothing happens.
  if (FCurrentFrame) FCurrentFrame->SaveContentToDb();
}

TVlxIcons& TwinMain::Icons() const { return *d->Icons; }

int TwinMain::GetZoomLevel() const { return d->ZoomTrack->value(); }

void TwinMain::SetZoomLevel(int aPercent) { d->ZoomTrack->setValue(aPercent); }

// Records where the focus is and posts the change; the page itself switches later in
// OnFocusedTopicChanged. An empty id is recorded but not posted, so losing the focus leaves the
// shown page alone.
void TwinMain::FocusTopic(const QString& aTopicId) {
  // The history needs the topic being left, so it is told before the id is overwritten. Focusing
  // the same topic again adds nothing to it.
  if (aTopicId != FFocusedTopicId && FSession.ProjectController)
    FSession.ProjectController->Commands().History().BeforeTopicFocusChange(FFocusedTopicId);
  FFocusedTopicId = aTopicId;
  // The message carries no id; its handler reads FFocusedTopicId. If A, B and C are focused in
  // quick succession, the first message handled goes straight to C and the other two find nothing
  // new.
  if (!aTopicId.isEmpty()) services::PostMessageToAllForms(CMsgTocFocusedTopicChanged, 0, 0, nullptr, nullptr);
}

void TwinMain::FocusFirstTopic(bool doExpandAll) {
  if (TVlxProjectTreeView* view = TreeView(app::TVlxProjectTree::Topics)) {
    view->FocusFirstNode(doExpandAll);
    return;
  }
  // Without the topic tree the first topic stands for its focus.
  FocusTopic(app::FirstTopicId(FSession));
}

QDockWidget* TwinMain::TreePanel(app::TVlxProjectTree aTree) const {
  switch (aTree) {
    case app::TVlxProjectTree::Topics: return Panel(QStringLiteral("pnlToc"));
    case app::TVlxProjectTree::Keywords: return Panel(QStringLiteral("pnlKeywords"));
    case app::TVlxProjectTree::Library: return Panel(QStringLiteral("pnlLibrary"));
  }
  // Reached for a value outside the enumeration, as the switch covers its three trees.
  return nullptr;
}

bool TwinMain::HasTree(app::TVlxProjectTree aTree) const { return TreePanel(aTree) != nullptr; }

QString TwinMain::CurrentNodeId(app::TVlxProjectTree aTree) const {
  if (const TVlxProjectTreeView* view = TreeView(aTree)) return view->CurrentId();
  // Without a tree view the focused topic stands for the current node; the other two trees have no
  // such substitute and give an empty id.
  return aTree == app::TVlxProjectTree::Topics ? FFocusedTopicId : QString();
}

QStringList TwinMain::SelectedNodeIds(app::TVlxProjectTree aTree) const {
  if (const TVlxProjectTreeView* view = TreeView(aTree)) return view->SelectedIds();
  const QString current = CurrentNodeId(aTree);
  return current.isEmpty() ? QStringList() : QStringList{current};
}

// With a view, the result tells whether the node could be focused. Without one, a non-empty topic
// id is taken as it is, not looked up, and an id of another tree is refused.
bool TwinMain::SelectNode(app::TVlxProjectTree aTree, const QString& anId) {
  if (TVlxProjectTreeView* view = TreeView(aTree)) return view->FocusNode(anId);
  if (aTree != app::TVlxProjectTree::Topics || anId.isEmpty()) return false;
  FocusTopic(anId);
  return true;
}

void TwinMain::SelectNodes(app::TVlxProjectTree aTree, const QStringList& anIds) {
  if (TVlxProjectTreeView* view = TreeView(aTree)) {
    view->SelectNodes(anIds);
    return;
  }
  // Without a view one node at most can be current, so the first id that SelectNode accepts ends
  // the loop.
  for (const QString& id : anIds)
    if (SelectNode(aTree, id)) return;
}

bool TwinMain::TreeHasFocus(app::TVlxProjectTree aTree) const {
  const QDockWidget* dock = TreePanel(aTree);
  // Tests the panel's content widget itself. While the focus is in a child of it, such as a
  // caption being edited, the answer is false.
  return dock && dock->widget() && dock->widget()->hasFocus();
}

void TwinMain::FocusTree(app::TVlxProjectTree aTree) {
  QDockWidget* dock = TreePanel(aTree);
  if (!dock) return;
  // Shown and raised first, since a hidden widget or one behind another tab can't take the focus.
  // This also opens an auto-hide panel without changing its mode. The checks below leave the focus
  // where it is if the panel still can't be seen or is locked.
  dock->show();
  dock->raise();
  if (dock->isVisible() && dock->widget() && dock->widget()->isVisible() && dock->widget()->isEnabled())
    dock->widget()->setFocus();
}

void TwinMain::EditCurrentCaption(app::TVlxProjectTree aTree) {
  if (TVlxProjectTreeView* view = TreeView(aTree)) view->EditCaption(view->CurrentId());
}

void TwinMain::PostOpenWithMigration(const QString& aFileName) {
  // To this window alone, not to every form: the handler frees the path it is given.
  QTimer::singleShot(0, this, [this, aFileName] {
    try {
      // The path is allocated when the timer fires, not before, so nothing is left over if the
      // window goes first. WParam carries the pointer, and HandleVlxMessage takes ownership.
      services::TVlxMessage message{CMsgProjectOpenWithMigration, reinterpret_cast<quintptr>(new QString(aFileName))};
      HandleVlxMessage(message);
    } catch (...) {
      HandleUiFailure(QStringLiteral("TwinMain.PostOpenWithMigration"));
    }
  });
}

// Makes the focused topic the current one. The topic title variable is invalidated on every way
// out, also when the topic turns out to be unchanged.
void TwinMain::OnFocusedTopicChanged() {
  try {
    // Of the messages of one burst of focus changes only the first finds a new topic.
    if (!FFocusedTopicId.isEmpty() && FFocusedTopicId != FCurrentIdTopic) {
      // Set before the page is switched, because the topic editor asks for this id through its
      // CurrentTopic callback.
      FCurrentIdTopic = FFocusedTopicId;
      // The designed table's cursor follows the page, as it follows the topic tree.
      if (FSession.VlxUI && FSession.VlxUI->GetCurrentTopic() != FCurrentIdTopic)
        FSession.VlxUI->SetCurrentTopic(FCurrentIdTopic);
      // A topic that stands for the project's options opens the options page, the others the
      // editor. If that page is already visible, SetCurrentFrame updates its content.
      SetCurrentFrame(app::IsProjectOptionsTopic(FSession, FCurrentIdTopic) ? static_cast<TfrmBase*>(FOptions) : FTopic);
      if (d->Trees) d->Trees->UpdateKeywordsAssociation(FCurrentIdTopic);
      ShowTopicFields();
    }
  } catch (...) {
    // The current id may have changed before the failure, so the title kept in the cache could
    // belong to the previous topic. It is dropped before the failure goes on to the caller.
    InvalidateVariables({QString::fromLatin1(app::VariableTopicTitleId)});
    throw;
  }
  InvalidateVariables({QString::fromLatin1(app::VariableTopicTitleId)});
}

void TwinMain::ShowTopicFields() {
  // Comes first, as the counter and the ribbon controls read from this object. After a project
  // closes, the id is empty and the same steps run for no topic.
  d->TopicFields->SetCurrentTopic(FCurrentIdTopic);
  ShowTopicCounter();
  if (d->RibbonFields) d->RibbonFields->ShowTopic();
  d->PropertiesPanel->Reload(FCurrentIdTopic);
}

void TwinMain::ShowTopicCounter() {
  if (!FSession.ProjectController) return;
  const QString caption = d->TopicFields->CounterCaption();
  if (app::TVlxAction* stats = FSession.ProjectController->Actions().Find(QStringLiteral("actnTopicStats")))
    stats->SetCaption(caption);
  if (d->TopicStats) d->TopicStats->setText(caption);
}

void TwinMain::InvalidateVariables(const QStringList& aIds) {
  d->SvcEvents->OnLibraryItemCacheInvalidationNeeded().Invoke(aIds);
}

// Ties the list widget and the controller's results together in both directions: OnChanged fills
// the list, and a new current row is written back as SelectedIndex. The destructor clears
// OnChanged, because the results outlive the list.
void TwinMain::ShowFindResults() {
  auto* list = findChild<QListWidget*>(QStringLiteral("lbFindResults"));
  app::TVlxProjectController* controller = FSession.ProjectController;
  if (!list || !controller) return;
  app::TVlxFindResults& results = controller->Commands().FindResults();
  results.OnChanged = [list, &results] {
    // Clearing the list moves its current row to -1. Without the blocker, that signal would set
    // SelectedIndex to -1 just before the last line reads it, and the selection would be lost at
    // each refill.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const app::TVlxFindResultLine& line : results.Lines) list->addItem(line.Text);
    list->setCurrentRow(results.SelectedIndex);
  };
  connect(list, &QListWidget::currentRowChanged, this, [&results](int aRow) { results.SelectedIndex = aRow; });
  // A double click on a result line locates it.
  connect(list, &QListWidget::itemDoubleClicked, this, [controller] {
    if (app::TVlxAction* locate = controller->Actions().Find(QStringLiteral("actnSearchLocate"))) RunAction(*locate);
  });
  // Shows the lines that are already there, without waiting for the first change.
  results.OnChanged();
}

// Needs a project controller and is called from the constructor where one is known to exist. It
// gives the find action a handler that opens the window made on first use.
void TwinMain::InstallFindAndReplace() {
  app::TVlxProjectController& controller = *FSession.ProjectController;
  app::TVlxActionList& actions = controller.Actions();
  app::TVlxAction* find = actions.Find(QStringLiteral("actnSearchFindAndReplace"));
  // When the action list has no such action, one is added with Ctrl+Shift+F, enabled while a
  // project is open. An existing action keeps its shortcut and rule and just gets the handler.
  if (!find) {
    find = &actions.Add(QStringLiteral("actnSearchFindAndReplace"), QStringLiteral("Find and replace"));
    find->SetShortCut(std::uint16_t(services::scShift | services::scCtrl | 'F'));
    find->SetRule([&controller] { return controller.Commands().RuleHolds(app::TVlxCommandRule::ProjectIsOpen); });
  }
  find->SetHandler([this] {
    if (!d->FindReplace) {
      TwinFindAndReplace::THost host;
      auto topicView = [this]() -> VUvazIrov* {
        // The topic editor stays alive while hidden, so the current page is tested too. Otherwise
        // a search could act on an editor the user doesn't see.
        if (!FTopic || FCurrentFrame != FTopic) return nullptr;
        return FTopic->Editor();
      };
      host.TopicEditor = [topicView]() -> editing::TCustomZediVeruEdit* {
        VUvazIrov* view = topicView();
        return view ? dynamic_cast<editing::TCustomZediVeruEdit*>(&view->Control()) : nullptr;
      };
      host.FocusTopicEditor = [topicView] {
        if (VUvazIrov* view = topicView()) {
          view->setFocus();
          view->viewport()->update();
        }
      };
      host.ShowFindResultsPanel = [this] {
        // Results should stay in view, so the panel leaves auto-hide first. That alone doesn't
        // show it, hence the show and raise below.
        SetPanelAutoHide(QStringLiteral("pnlFindResults"), false);
        if (QDockWidget* panel = Panel(QStringLiteral("pnlFindResults"))) {
          panel->show();
          panel->raise();
        }
      };
      host.ReloadTopicContent = [this] {
        if (FCurrentFrame) FCurrentFrame->ReloadTopicContent(false);
      };
      host.SaveContentToDb = [this] {
        if (FCurrentFrame) FCurrentFrame->SaveContentToDb();
      };
      host.ClearResults = [this] {
        if (app::TVlxAction* clear = FSession.ProjectController->Actions().Find(QStringLiteral("actnSearchClearResults")))
          clear->Execute();
      };
      d->FindReplace = std::make_unique<TwinFindAndReplace>(FSession, FSession.ProjectController->Commands().FindResults(),
                                                            std::move(host), this);
    }
    d->FindReplace->ShowWindow();
  });
}

// Clears the sides for the welcome page and brings the panels back afterwards. Hiding notes each
// panel's mode and visibility; restoring puts them back, and does nothing if no state was noted.
void TwinMain::HideOrRestoreSidePanels(bool isRestore) {
  const char* const hideOrder[] = {"pnlFindResults", "pnlTopicProperties", "pnlKeywords", "pnlLibrary", "pnlToc"};
  const char* const restoreOrder[] = {"pnlFindResults", "pnlLibrary", "pnlKeywords", "pnlToc", "pnlTopicProperties"};
  // Painting stops until the end, so the panels change in one step and not one after another.
  setUpdatesEnabled(false);
  if (!isRestore) {
    for (const char* name : hideOrder) {
      TPanel& panel = d->Panels[QString::fromLatin1(name)];
      // All states are noted before the first panel is touched. The test is isHidden, not
      // isVisible, because a dock that was not hidden itself still reads as not visible while the
      // window isn't shown.
      d->SavedPanelStatus[QString::fromLatin1(name)] = {panel.AutoHide, !panel.Dock->isHidden()};
    }
    for (const char* name : hideOrder) {
      SetPanelAutoHide(QString::fromLatin1(name), false);
      Panel(QString::fromLatin1(name))->hide();
    }
    d->PanelsHiddenByWelcome = true;
  } else if (!d->SavedPanelStatus.empty()) {
    d->PanelsHiddenByWelcome = false;
    for (const char* name : restoreOrder) {
      const TPrivate::TSaved saved = d->SavedPanelStatus[QString::fromLatin1(name)];
      SetPanelAutoHide(QString::fromLatin1(name), saved.AutoHide);
      // An auto-hide panel stays hidden behind its side button, even if it was open when the state
      // was noted.
      if (!saved.AutoHide) Panel(QString::fromLatin1(name))->setVisible(saved.Visible);
    }
    // A panel that is neither auto-hide nor visible would be out of reach, as it has no side
    // button. These four can't be closed by the user, so they are shown; Find results can be
    // closed and may stay hidden.
    for (const char* name : {"pnlToc", "pnlLibrary", "pnlKeywords", "pnlTopicProperties"})
      if (!PanelAutoHide(QString::fromLatin1(name)) && Panel(QString::fromLatin1(name))->isHidden())
        Panel(QString::fromLatin1(name))->show();
  }
  setUpdatesEnabled(true);
}

void TwinMain::OpenWithMigration(const QString& aPath) {
  // As a child of the window it is found by closeEvent, which refuses to close while it is
  // visible.
  TwinWait wait(this);
  wait.ShowMessage(QStringLiteral("Migrating project"),
                   QStringLiteral("Vellarix is currently migrating a project. This can take some time."));
  // The migration holds the main thread, so the message must be painted before it starts.
  QCoreApplication::processEvents();
  try {
    if (FSession.ProjectController) FSession.ProjectController->OpenProjectWithMigrations(aPath);
  } catch (...) {
    // The wait window is closed before the failure goes on, so it doesn't stand in front of the
    // report.
    wait.ForceClose();
    throw;
  }
  wait.ForceClose();
}

// Carries out the window's messages, whether broadcast to the forms, sent by its own timers or
// passed in directly by closeEvent. Failures are not caught here; the timers around their calls do
// that. Unknown messages are ignored, as a broadcast also reaches forms it doesn't concern.
void TwinMain::HandleVlxMessage(services::TVlxMessage& aMessage) {
  switch (aMessage.Msg) {
    case CMsgTocFocusedTopicChanged: OnFocusedTopicChanged(); break;
    case CMsgTopicPropertiesRefresh:
      if (d->RibbonFields) d->RibbonFields->ShowTopic();
      d->PropertiesPanel->Reload(FCurrentIdTopic);
      break;
    case CMsgTreeCancelEditToc:
    case CMsgTreeCancelEditKeywords:
    case CMsgTreeCancelEditLibrary:
      // The distance from the first of the three ids is used as the tree's number: the id for the
      // table of contents gives 0, the next ones 1 and 2. The ids must therefore stay consecutive
      // and in the order of TVlxProjectTree.
      if (TVlxProjectTreeView* view = TreeView(app::TVlxProjectTree(aMessage.Msg - CMsgTreeCancelEditToc))) view->CancelEdit();
      break;
    case CMsgSidePanelsHideOrRestore: HideOrRestoreSidePanels(aMessage.WParam == 1); break;
    case CMsgProjectOpenWithMigration: {
      // The sender allocated the path; the handler owns it.
      const std::unique_ptr<QString> path(reinterpret_cast<QString*>(aMessage.WParam));
      if (path) OpenWithMigration(*path);
      break;
    }
    case CMsgServerConnectionChanged:
      if (FSession.ProjectController) FSession.ProjectController->ApplyServerConnectionState(aMessage.WParam == 1);
      break;
    case CMsgFieldProjectTitleChanged: InvalidateVariables({QString::fromLatin1(app::VariableProjectTitleId)}); break;
    case CMsgDockingSaveLayout: SaveDocking(); break;
    case CMsgQuickAccessSave: FRibbon->SaveQuickAccess(settings::TVlxSettingsStore::User(), SettingsKey("Bars")); break;
    case CMsgFieldProjectInfoChanged: InvalidateVariables(app::ProjectInfoVariableIds()); break;
    case CMsgLibraryImportDroppedFiles: {
      // Takes the files and empties the member in one step, so that a further message doesn't
      // import them again. Without an open project they are simply let go.
      const QStringList files = std::exchange(FDroppedFileList, {});
      if (data::TVlxProjectScope* scope = FSession.FindProjectScope()) ShowImportForFiles(*scope, files, nullptr, this);
      break;
    }
    default: break;
  }
}

void TwinMain::SaveDocking() {
  // The layout the user made, not the one the welcome page hides for the time it is shown.
  if (d->PanelsHiddenByWelcome) HideOrRestoreSidePanels(true);
  settings::TRegistry reg;
  // Removes the old values first, so that entries of panels that no longer exist don't stay
  // behind.
  reg.DeleteKey(SettingsKey("Docking"));
  if (!reg.OpenKey(SettingsKey("Docking"), true)) return;
  reg.WriteBinary(QStringLiteral("Layout"), saveState());
  // Stored as the panel's name plus AutoHide, for example "pnlTocAutoHide". Qt's layout doesn't
  // know this mode, and RestoreDocking wants a value for each panel, so both parts are written
  // together.
  for (const auto& [name, panel] : d->Panels) reg.WriteBool(name + QStringLiteral("AutoHide"), panel.AutoHide);
  reg.CloseKey();
}

void TwinMain::RestoreDocking() {
  settings::TRegistry reg;
  // Nothing stored yet: the layout stays as BuildLayout made it.
  if (!reg.OpenKeyReadOnly(SettingsKey("Docking"))) return;
  const QByteArray layout = reg.ReadBinary(QStringLiteral("Layout"));
  std::map<QString, bool> autoHide;
  bool complete = !layout.isEmpty();
  for (const auto& [name, panel] : d->Panels) {
    // A panel added since the layout was saved has no value here, which marks the whole layout as
    // incomplete.
    complete = complete && reg.ValueExists(name + QStringLiteral("AutoHide"));
    autoHide[name] = reg.ReadBool(name + QStringLiteral("AutoHide"));
  }
  reg.CloseKey();
  // A layout that lacks a panel, or that Qt refuses, gives way to the designed one.
  if (!complete || !restoreState(layout)) {
    // Returning at once keeps the designed auto-hide modes as well, since the stored ones are not
    // applied until the loop below.
    restoreState(d->DesignedState);
    return;
  }
  for (const auto& [name, isAutoHide] : autoHide) {
    SetPanelAutoHide(name, isAutoHide);
    // The other docked panels are shown whatever the layout says, while Find results starts
    // hidden. Auto-hide panels were hidden by the call above.
    if (!isAutoHide) Panel(name)->setVisible(name != QLatin1String("pnlFindResults"));
  }
}

void TwinMain::RestorePlacement() {
  settings::TRegistry reg;
  app::TVlxMainFormPlacement saved;
  if (reg.OpenKeyReadOnly(SettingsKey("Forms"))) {
    saved.Monitor = reg.ReadInteger(QStringLiteral("MainFrmMonitor"), 0);
    // The stored width stands for the presence of a saved placement; without it the state read
    // below is not applied.
    saved.HasWidth = reg.ValueExists(QStringLiteral("MainFrmWidth"));
    saved.Dpi = reg.ReadInteger(QStringLiteral("MainFrmDpi"), 96);
    // A missing value falls back to the window's present position or size.
    saved.Geometry = QRect(reg.ReadInteger(QStringLiteral("MainFrmLeft"), x()),
                           reg.ReadInteger(QStringLiteral("MainFrmTop"), y()),
                           reg.ReadInteger(QStringLiteral("MainFrmWidth"), width()),
                           reg.ReadInteger(QStringLiteral("MainFrmHeight"), height()));
    saved.State = reg.ReadInteger(QStringLiteral("MainFrmState"), 0);
    reg.CloseKey();
  }
  const QList<QScreen*> screens = QGuiApplication::screens();
  QList<QRect> monitors;
  for (QScreen* s : screens) monitors.append(s->geometry());
  QScreen* primary = QGuiApplication::primaryScreen();
  const QRect screenRect = primary ? primary->availableGeometry() : QRect(0, 0, 1280, 800);
  // The scale as dots per inch, with 96 for a ratio of 1: a ratio of 1.5 gives 144. The saved
  // value has the same unit, so the two can be compared.
  const int dpi = int(std::lround(96 * (primary ? primary->devicePixelRatio() : 1.0)));
  const QRect geometry = app::RestoredMainFormGeometry(saved, int(screens.size()), dpi, d->OptionsGlobal->GetScreencastMode(),
                                                       QSize(1100, 720), screenRect, monitors);
  setGeometry(geometry);
  // The codes are those SavePlacement writes: 0 normal, 1 minimized, 2 maximized. The geometry is
  // set before the state, so leaving the maximized state returns to it.
  if (saved.HasWidth && saved.State == 2) setWindowState(Qt::WindowMaximized);
  if (saved.HasWidth && saved.State == 1) setWindowState(Qt::WindowMinimized);
}

void TwinMain::SavePlacement() {
  settings::TRegistry reg;
  if (!reg.OpenKey(SettingsKey("Forms"), true)) return;
  // A maximized or minimized window reports its present size, so the size it would return to is
  // saved instead.
  const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
  const QList<QScreen*> screens = QGuiApplication::screens();
  const int dpi = int(std::lround(96 * devicePixelRatioF()));
  // indexOf gives -1 if the screen is not in the list; the lower bound turns that into the first
  // screen.
  reg.WriteInteger(QStringLiteral("MainFrmMonitor"), int(std::max<qsizetype>(0, screens.indexOf(screen()))));
  reg.WriteInteger(QStringLiteral("MainFrmDpi"), dpi);
  reg.WriteInteger(QStringLiteral("MainFrmWidth"), normal.width());
  reg.WriteInteger(QStringLiteral("MainFrmHeight"), normal.height());
  reg.WriteInteger(QStringLiteral("MainFrmLeft"), normal.left());
  reg.WriteInteger(QStringLiteral("MainFrmTop"), normal.top());
  // Minimized is tested first because Qt can report both states for a window that was minimized
  // while maximized.
  reg.WriteInteger(QStringLiteral("MainFrmState"), isMinimized() ? 1 : isMaximized() ? 2 : 0);
  reg.CloseKey();
}

void TwinMain::closeEvent(QCloseEvent* aEvent) {
  // Long work on the main thread (a migration, an import) must end first.
  bool waiting = false;
  // Finds the import's wait window and that of a running migration. The import's exists for the
  // window's whole life, so being visible is what counts.
  for (const TwinWait* wait : findChildren<TwinWait*>()) waiting = waiting || wait->isVisible();
  // While work is running the project isn't asked at all, so no question about closing it comes up
  // in the middle.
  if (waiting || (FSession.ProjectController && !FSession.ProjectController->CanCloseCurrentProject())) {
    aEvent->ignore();
    return;
  }
  // When a reset of forms, docks and tool bars is marked, nothing is written, or this closing
  // would store again what the reset is about to discard.
  if (!(d->OptionsSettings->GetResetStatus() & services::rsFormsDocksToolbars)) {
    services::TVlxMessage docking{CMsgDockingSaveLayout};
    HandleVlxMessage(docking);
    services::TVlxMessage bars{CMsgQuickAccessSave};
    HandleVlxMessage(bars);
    SavePlacement();
  }
  aEvent->accept();
}

// Runs the first named shortcut that matches the key and returns whether one did. A match uses up
// the key even if its panel or page is missing, so it doesn't go on to other handlers.
bool TwinMain::HandleNamedShortcut(int aQtKey, Qt::KeyboardModifiers aModifiers) {
  // The settings compare Windows virtual key codes, not Qt's. The keypad flag goes along because
  // the same Qt key has another code there. Zero means that there is no such code.
  const std::uint16_t key = VirtualKeyOf(aQtKey, aModifiers & Qt::KeypadModifier);
  if (!key) return false;
  const services::TShiftState shift = ShiftStateOf(aModifiers);
  for (const char* id : NamedShortcuts) {
    const QString name = QString::fromLatin1(id);
    if (!d->OptionsSettings->IsShortCutFor(name, key, shift)) continue;
    if (name.startsWith(QLatin1String("Zoom"))) {
      SetZoomLevel(app::ZoomAfterShortcut(GetZoomLevel(), name));
    } else if (name == QLatin1String("FocusPanelEditor")) {
      if (FCurrentFrame) FCurrentFrame->setFocus();
    } else if (name.startsWith(QLatin1String("FocusPanel"))) {
      // "FocusPanel" has ten letters, so "FocusPanelToc" leaves "Toc" and gives "pnlToc".
      QString panel = QStringLiteral("pnl") + name.mid(10);
      // The shortcut's name is spelled differently from the panel's, and the options know it by
      // that spelling. The difference is evened out here, so both names can stay.
      if (panel == QLatin1String("pnlFindResuls")) panel = QStringLiteral("pnlFindResults");
      if (QDockWidget* dock = Panel(panel)) {
        dock->show();
        dock->raise();
        // A tree locked by the hyperlink dialog is shown but doesn't get the focus.
        if (dock->widget() && dock->widget()->isEnabled()) dock->widget()->setFocus();
      }
    }
    return true;  // "Help": no help file in this version
  }
  return false;
}

void TwinMain::keyPressEvent(QKeyEvent* aEvent) {
  if (HandleNamedShortcut(aEvent->key(), aEvent->modifiers())) {
    aEvent->accept();
    return;
  }
  QMainWindow::keyPressEvent(aEvent);
}

void TwinMain::changeEvent(QEvent* aEvent) {
  QMainWindow::changeEvent(aEvent);
  // Leaving the window hides the library item preview.
  if (aEvent->type() == QEvent::ActivationChange && !isActiveWindow())
    if (auto hints = di::FindService<IVlxCliServiceHintManager>()) hints->Hide();
}

// Looks for an action for the key, first among the keys of the tree that has it, then among the
// shortcuts in the action list. True means that an action was run, not that it succeeded.
bool TwinMain::HandleActionShortcut(QWidget* aTarget, int aQtKey, Qt::KeyboardModifiers aModifiers) {
  if (!FSession.ProjectController) return false;
  const std::uint16_t key = VirtualKeyOf(aQtKey, aModifiers & Qt::KeypadModifier);
  if (!key) return false;
  const services::TShiftState shift = ShiftStateOf(aModifiers);
  app::TVlxActionList& actions = FSession.ProjectController->Actions();
  // A tree's own keys first.
  for (app::TVlxProjectTree tree : {app::TVlxProjectTree::Topics, app::TVlxProjectTree::Keywords, app::TVlxProjectTree::Library}) {
    const QDockWidget* dock = TreePanel(tree);
    // The tree's keys apply when the tree widget itself receives the key. A text editor open
    // inside the tree is another widget, so typing a caption doesn't set off the tree's commands.
    if (!dock || dock->widget() != aTarget) continue;
    if (app::TVlxAction* action = actions.Find(app::ProjectTreeKeyAction(tree, key, shift))) {
      action->Update();
      if (action->Enabled() && action->Visible()) {
        RunAction(*action);
        return true;
      }
    }
  }
  for (const auto& action : actions.Actions()) {
    if (!action->ShortCut().IsShortCutFor(key, shift)) continue;
    action->Update();
    // Goes on searching instead of giving up, so actions may share a shortcut and the first one
    // usable now gets it. If there is none, the key stays with the control.
    if (!action->Enabled() || !action->Visible()) continue;
    RunAction(*action);
    return true;
  }
  return false;
}

bool TwinMain::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // A key for any control of the window (or of a floating panel): the enabled action of its
  // shortcut runs and the key is consumed; other keys go on to the control.
  if (aEvent->type() == QEvent::KeyPress && aWatched->isWidgetType()) {
    // The filter sits on the application and sees the keys of every window. Comparing the top
    // window lets dialogs keep their own keys; a floating panel is a top window itself and is
    // recognised by its parent.
    QWidget* top = static_cast<QWidget*>(aWatched)->window();
    auto* floating = qobject_cast<QDockWidget*>(top);
    if (top == this || (floating && floating->parentWidget() == this)) {
      auto* key = static_cast<QKeyEvent*>(aEvent);
      if (HandleActionShortcut(static_cast<QWidget*>(aWatched), key->key(), key->modifiers())) return true;
    }
  }
  // Floating panels take the window's named shortcuts too.
  if (aEvent->type() == QEvent::KeyPress) {
    auto* dock = qobject_cast<QDockWidget*>(aWatched);
    auto* key = static_cast<QKeyEvent*>(aEvent);
    // Keys that a docked panel's content doesn't use climb up to the main window's keyPressEvent.
    // A floating dock is a window of its own, where that climb ends, so its named shortcuts are
    // handled here.
    if (dock && dock->isFloating() && HandleNamedShortcut(key->key(), key->modifiers())) return true;
  }
  return QMainWindow::eventFilter(aWatched, aEvent);
}

// Runs the program's window from creation to the end of the event loop. The window is shown before
// loading is finished, so that wait windows and dialogs of an opening project appear over it.
int RunMainWindow(app::TVlxAppSession& aSession, const QString& aProjectPath) {
  TwinMain window(aSession);
  // The library item preview lives with the window; the hint manager drives it.
  TwinHint hint(aSession, &window);
  // Only this class of manager takes a hint window. With another one, or none, the pointer is null
  // and the preview isn't connected.
  auto hints = std::dynamic_pointer_cast<TVlxCliServiceHintManager>(di::FindService<IVlxCliServiceHintManager>());
  if (hints) hints->SetHintWindow(&hint);
  window.show();
  try {
    window._DoFinishLoading(aProjectPath);
  } catch (...) {
    // A failure while loading is reported, and the event loop starts all the same, so the user can
    // work on from the window.
    HandleUiFailure(QStringLiteral("TwinMain._DoFinishLoading"));
  }
  QApplication::exec();
  // The manager may outlive this function, so it lets go of the hint window before that is
  // destroyed.
  if (hints) hints->SetHintWindow(nullptr);
  return 0;
}

}  // namespace vlx::ui
