// The window's ribbon, our own on Qt Widgets: tabs of captioned groups of buttons bound to actions
// (app/actions), contextual tabs shown while their context is, the "File" backstage, an editable
// quick-access bar saved in the settings, and the command search ("Type a command to
// execute...": Return runs the enabled action of the typed caption). Each control's accessible
// name is its caption. The widgets only show actions; what an action does and when it is enabled
// is decided by the controllers that made it. The action list must outlive the ribbon.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "app/actions/action.h"
#include "app/actions/bar_items.h"

class QLineEdit;

namespace vlx::settings {
class TVlxSettingsStore;
}

namespace vlx::ui {

// The icon of an action image index, large (32 x 32) or small (16 x 16); a null icon for none.
using TVlxActionIconProvider = std::function<QIcon(int anImageIndex, bool isLarge)>;
// Runs an action's handler for a control; the window's failure handler, so that no failure
// crosses the event loop. Without one, failures are logged and swallowed.
using TVlxActionRunner = std::function<void(app::TVlxAction&)>;

// A button that shows an action: caption (text and accessible name), tool tip with the shortcut,
// enabled, checked and visible state; a click runs the action.
class TVlxActionButton : public QToolButton {
 public:
  TVlxActionButton(app::TVlxAction& anAction, bool isLarge, const TVlxActionIconProvider& anIcons,
                   const TVlxActionRunner& aRunner, QWidget* aParent);
  app::TVlxAction& Action() const { return FAction; }
  // A hidden link of a bar: the button stays hidden whatever the action's state.
  void SetLinkVisible(bool isVisible);

 private:
  void Sync();

  app::TVlxAction& FAction;
  bool FLinkVisible = true;
  app::TVlxActionSubscription FSubscription;
};

// A group of a tab: its buttons in a row, its caption below. Hidden while it has no button.
class TVlxRibbonGroup : public QFrame {
 public:
  TVlxRibbonGroup(const QString& aName, const QString& aCaption, QWidget* aParent);
  const QString& Caption() const { return FCaption; }
  // A large button in the row; small ones three to a column.
  void AddButton(TVlxActionButton* aButton, bool isLarge = true);
  // A control of its own (boxes, menus) at the end of the row; the group takes it. Collapsed, such
  // a group shows its row in a popup under its button.
  void AddWidget(QWidget* aWidget);
  // The collapsed button's picture for a group without buttons.
  void SetIcon(const QIcon& anIcon) { FIcon = anIcon; }
  QList<TVlxActionButton*> Buttons() const;
  // Collapsed, the group is one button whose menu runs the group's buttons.
  void SetCollapsed(bool isCollapsed);
  bool IsCollapsed() const;
  int ExpandedWidth() const;
  int CollapsedWidth() const;

 private:
  QString FCaption;
  QToolButton* FCollapsed = nullptr;
  QWidget* FCaptionLabel = nullptr;
  QWidget* FRow = nullptr;
  QWidget* FColumn = nullptr;  // the column of the last small buttons
  bool FHasWidgets = false;
  QIcon FIcon;
};

class TVlxRibbon : public QWidget {
 public:
  explicit TVlxRibbon(app::TVlxActionList& anActions, QWidget* aParent = nullptr);
  ~TVlxRibbon() override;

  app::TVlxActionList& Actions() const { return FActions; }
  // Set before buttons are added.
  void SetIconProvider(TVlxActionIconProvider anIcons);
  void SetActionRunner(TVlxActionRunner aRunner);

  // A tab; with aContext a contextual one, shown only while that context is.
  void AddTab(const QString& aCaption, const QString& aContext = QString());
  // A group (aName: its object name, "barGroupProject") at the end of a tab added before.
  TVlxRibbonGroup& AddGroup(const QString& aTabCaption, const QString& aName, const QString& aCaption);
  TVlxRibbonGroup* FindGroup(const QString& aName) const;
  // Adds a button for the named action; false, and nothing added, when no action bears the name.
  bool AddButton(const QString& aGroupName, const QString& anActionName, bool isLarge = true);
  void SetContextVisible(const QString& aContext, bool isVisible);
  // The captions of the tabs shown, in order.
  QStringList VisibleTabs() const;
  QString CurrentTab() const;
  void SetCurrentTab(const QString& aCaption);

  // The "File" backstage: its buttons, in place of the tabs' pages while it is open; a click on one
  // of them closes it.
  bool AddBackstageButton(const QString& anActionName);
  void SetBackstageOpen(bool isOpen);
  bool IsBackstageOpen() const;
  // A page of the backstage: a button in its column, before "Options" (at its end without one),
  // shows aPage beside the column; the first page shows when the backstage opens. The ribbon
  // takes the page.
  void AddBackstagePage(const QString& aCaption, QWidget* aPage);
  QWidget* BackstagePage() const;
  // Runs each time the backstage opens, before it shows (the run-time lists refresh there); it
  // lets no failure out.
  void SetBackstageOpening(std::function<void()> aHandler);

  // The quick-access bar "barQuickAccess": links to actions, each shown or hidden. Names no action
  // bears are skipped.
  static QString QuickAccessBarName() { return QStringLiteral("barQuickAccess"); }
  void SetQuickAccessLinks(const std::vector<app::TVlxBarItemLink>& aLinks);
  std::vector<app::TVlxBarItemLink> QuickAccessLinks() const;
  // The user's edits (also through the context menu of every ribbon button): an action already on
  // the bar is not added twice.
  void AddToQuickAccess(const QString& anActionName);
  void RemoveFromQuickAccess(const QString& anActionName);
  // Under aRootKey (the settings' "Bars" key): <aRootKey>\barQuickAccess\ItemLinkNNN. Loading
  // with nothing saved keeps the bar as it is.
  void SaveQuickAccess(settings::TVlxSettingsStore& aStore, const QString& aRootKey) const;
  void LoadQuickAccess(settings::TVlxSettingsStore& aStore, const QString& aRootKey);

  QLineEdit* CommandSearch() const;
  // Runs the enabled action whose caption is the search text and clears the text; false, text kept,
  // when there is none.
  bool RunCommandSearch();

 private:
  struct TPrivate;
  std::unique_ptr<TPrivate> d;
  app::TVlxActionList& FActions;
};

// Builds the window's ribbon into aHost (at the top of the host's vertical layout, made when it has
// none): the tabs "Home", "Write", "Insert", "Tools", the contextual "Format" ("Picture Tools") and
// "Layout" ("Table Tools") with their groups, the buttons of the actions the list holds, the
// backstage and the quick-access bar as designed (Save, Undo, Redo). The ribbon is a child of aHost.
TVlxRibbon* BuildRibbon(QWidget& aHost, app::TVlxActionList& anActions, TVlxActionIconProvider anIcons = {},
                        TVlxActionRunner aRunner = {});

}  // namespace vlx::ui
