// The main window: the frame host (pnlMain), the place of the ribbon at the top, five dock panels
// with our auto-hide, the zoom bar, the named shortcuts, the program's window messages and the
// saved placement (Forms), dock layout (Docking) and quick-access items (Bars). It holds no project
// logic: it asks the run's controllers (app/) and shows what they report. Main thread only.
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/project_controller.h"
#include "services/messages.h"

class QDockWidget;

namespace vlx::app {
class TVlxAppSession;
class TVlxTreesController;
}

namespace vlx::ui {

class TfrmBase;
class TfrmProjectOptions;
class TfrmTopicEditor;
class TfrmWelcome;
class TVlxIcons;
class TVlxProjectDialogs;
class TVlxProjectTreeView;
class TVlxRibbon;
class TwinLibraryItem;

// The window's messages (services/messages.h).
enum : quint32 {
  CMsgTocFocusedTopicChanged = 0x8032,
  CMsgSidePanelsHideOrRestore = 0x8033,
  CMsgProjectOpenWithMigration = 0x8036,
  CMsgServerConnectionChanged = 0x8037,
  CMsgFieldProjectTitleChanged = 0x8038,
  CMsgDockingSaveLayout = 0x8039,
  CMsgTreeCancelEditToc = 0x8043,
  CMsgTreeCancelEditKeywords = 0x8044,
  CMsgTreeCancelEditLibrary = 0x8045,
  CMsgTopicPropertiesRefresh = 0x8046,
  CMsgQuickAccessSave = 0x8047,
  CMsgLibraryImportDroppedFiles = 0x8048,
  CMsgFieldProjectInfoChanged = 0x8049
};

// With the run's project controller the window hosts its actions on the ribbon, gives it its
// dialogs and is its main window until it goes.
class TwinMain : public QMainWindow,
                 public services::IVlxMessageReceiver,
                 public app::IVlxMainWindowOps,
                 public app::IVlxProjectTrees {
  Q_OBJECT
 public:
  // Restores the placement, the dock layout and the quick-access items unless the run resets
  // the settings.
  explicit TwinMain(app::TVlxAppSession& aSession, QWidget* aParent = nullptr);
  ~TwinMain() override;

  // Completes start-up: the caption, the event subscriptions, the welcome page, and the project
  // of aProjectPath when that file exists.
  void _DoFinishLoading(const QString& aProjectPath);
  // The caption: the product and version, or the project's file name and the product.
  void UpdateTitle();

  // The page frame shown in pnlMain (not owned: the window's frames).
  TfrmBase* CurrentFrame() const { return FCurrentFrame; }
  void SetCurrentFrame(TfrmBase* aFrame);
  void CloseCurrentFrame();
  void SaveCurrentFrameToDB() override;
  // The project options page, shown while the root topic is the current topic.
  TfrmProjectOptions* OptionsFrame() const { return FOptions; }
  // The project dialogs the commands open (tags, statuses, formats, condition, association, list).
  TVlxProjectDialogs* ProjectDialogs() const;
  // The library item dialog (made once; null without a project controller): the topic editor's
  // double click and the mass import open it too.
  TwinLibraryItem* LibraryItemDialog() const;

  // The place at the top and the ribbon built there over the controller's actions (none without
  // a controller); its quick-access bar is saved under Bars.
  QWidget* RibbonHost() const { return FRibbonHost; }
  TVlxRibbon* Ribbon() const { return FRibbon; }
  // The image lists of the actions, trees and dialogs, made with the window.
  TVlxIcons& Icons() const;

  // The zoom track bar's position; setting it stores ZoomLevel, sets the label ("%3d %%") and
  // fires OnZoomLevelChanged.
  int GetZoomLevel() const;
  void SetZoomLevel(int aPercent);

  // The topic tree's focus change (until the tree exists): remembers the topic and posts 0x8032,
  // whose handler switches the page once per burst.
  void FocusTopic(const QString& aTopicId);
  QString CurrentTopicId() const { return FCurrentIdTopic; }

  // The project trees in their dock panels (null without a data connection) and their controller.
  TVlxProjectTreeView* TreeView(app::TVlxProjectTree aTree) const;
  app::TVlxTreesController* Trees() const;
  // The file names dropped on the library tree, waiting for message 0x8048.
  const QStringList& DroppedFileList() const { return FDroppedFileList; }

  // The dock panels by name ("pnlToc", "pnlLibrary", "pnlKeywords", "pnlFindResults",
  // "pnlTopicProperties"); null for another name.
  QDockWidget* Panel(const QString& aName) const;
  bool PanelAutoHide(const QString& aName) const;
  void SetPanelAutoHide(const QString& aName, bool isAutoHide);

  void HandleVlxMessage(services::TVlxMessage& aMessage) override;

  // app::IVlxMainWindowOps
  bool IsShown() const override { return isVisible(); }
  void FocusFirstTopic(bool doExpandAll) override;
  void PostOpenWithMigration(const QString& aFileName) override;
  void CloseWindow() override { close(); }

  // app::IVlxProjectTrees; until the tree views exist, a stand-in: the topic tree is the focused
  // topic alone, the keyword and library trees have no node.
  bool HasTree(app::TVlxProjectTree aTree) const override;
  QString CurrentNodeId(app::TVlxProjectTree aTree) const override;
  QStringList SelectedNodeIds(app::TVlxProjectTree aTree) const override;
  bool SelectNode(app::TVlxProjectTree aTree, const QString& anId) override;
  void SelectNodes(app::TVlxProjectTree aTree, const QStringList& anIds) override;
  bool TreeHasFocus(app::TVlxProjectTree aTree) const override;
  void FocusTree(app::TVlxProjectTree aTree) override;
  void EditCurrentCaption(app::TVlxProjectTree aTree) override;

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  struct TPrivate;
  void BuildLayout();
  void RestoreDocking();
  void SaveDocking();
  void RestorePlacement();
  void SavePlacement();
  void HideOrRestoreSidePanels(bool isRestore);
  void OnFocusedTopicChanged();
  // The topic counter, the ribbon's topic fields and the properties panel for the current topic.
  void ShowTopicFields();
  // The counter's caption on actnTopicStats.
  void ShowTopicCounter();
  void OpenWithMigration(const QString& aPath);
  // The named shortcuts of a key; true when one acted.
  bool HandleNamedShortcut(int aQtKey, Qt::KeyboardModifiers aModifiers);
  // The enabled action of a key for aTarget (a project tree's own key, else a shortcut), run;
  // true when one ran.
  bool HandleActionShortcut(QWidget* aTarget, int aQtKey, Qt::KeyboardModifiers aModifiers);
  void InvalidateVariables(const QStringList& aIds);
  // The find-results list over the project commands' results.
  void ShowFindResults();
  // The find and replace action and its window, opened at its first use.
  void InstallFindAndReplace();
  // The dock panel of a project tree.
  QDockWidget* TreePanel(app::TVlxProjectTree aTree) const;
  // The project tree of a tree panel over the data connection; null for another panel or
  // without one.
  QWidget* MakeTreeView(const QString& aPanel);

  app::TVlxAppSession& FSession;
  std::unique_ptr<TPrivate> d;
  QWidget* FRibbonHost = nullptr;
  TVlxRibbon* FRibbon = nullptr;
  TfrmBase* FCurrentFrame = nullptr;
  TfrmWelcome* FWelcome = nullptr;
  TfrmTopicEditor* FTopic = nullptr;
  TfrmProjectOptions* FOptions = nullptr;
  QString FCurrentIdTopic;
  QString FFocusedTopicId;
  QStringList FDroppedFileList;
};

// The window run: shows the main window, opens aProjectPath when it names a file, and returns 0
// when the window has closed. Needs a widget application (application_object.h).
int RunMainWindow(app::TVlxAppSession& aSession, const QString& aProjectPath);

}  // namespace vlx::ui
