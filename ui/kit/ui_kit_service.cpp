/*
 * Works on widgets that arrive as plain objects: each method casts to the Qt class it needs and
 * then acts on it. Toolbar contents travel as a list of action names and visibility flags between
 * the bar and the user's settings store. Find panels read their state from the options once, at
 * setup, and write each later change back through a callback. Exceptions are logged under the
 * method's name; docking stops them there, while the toolbar, colour and find panel methods log
 * and rethrow.
 */
#include "ui/kit/ui_kit_service.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QMainWindow>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "app/actions/bar_items.h"
#include "platform/settings/settings_store.h"
#include "ui/kit/find_panel.h"

namespace vlx::ui {

namespace {
// Saving and loading both build the key here, so they address the same place in the store.
QString RootKey(const QString& aRootKey) { return QString::fromLatin1(services::VlxSettingsRootKey) + u'\\' + aRootKey; }

Qt::DockWidgetArea AreaOf(services::TVlxDockingType aType) {
  switch (aType) {
    case services::TVlxDockingType::vdtLeft: return Qt::LeftDockWidgetArea;
    case services::TVlxDockingType::vdtTop: return Qt::TopDockWidgetArea;
    case services::TVlxDockingType::vdtRight: return Qt::RightDockWidgetArea;
    case services::TVlxDockingType::vdtBottom: return Qt::BottomDockWidgetArea;
    // Any other docking type gives no area, which DockPanelShow takes as "do not dock, only show".
    default: return Qt::NoDockWidgetArea;
  }
}
}  // namespace

void TVlxCliServiceUiKit::DockPanelHide(QObject* aDockPanel) {
  auto* panel = qobject_cast<QDockWidget*>(aDockPanel);
  // isHidden() tells whether the panel itself was hidden, not whether it is on screen. A panel in
  // a window that is not shown yet is therefore still hidden here.
  if (panel && !panel->isHidden()) panel->hide();
}

void TVlxCliServiceUiKit::DockPanelShow(QObject* aDockPanel, QObject* aDockSite, services::TVlxDockingType aDockType,
                                        int aDockPosition) {
  try {
    auto* panel = qobject_cast<QDockWidget*>(aDockPanel);
    auto* site = qobject_cast<QMainWindow*>(aDockSite);
    if (!panel || !site) return;
    const Qt::DockWidgetArea area = AreaOf(aDockType);
    // A panel that already has an area in this window keeps it, even when aDockType names another
    // side.
    if (site->dockWidgetArea(panel) == Qt::NoDockWidgetArea && area != Qt::NoDockWidgetArea) {
      QList<QDockWidget*> side;
      for (QDockWidget* d : site->findChildren<QDockWidget*>())
        if (d != panel && site->dockWidgetArea(d) == area && !d->isFloating()) side.append(d);
      if (aDockPosition >= 0 && aDockPosition < side.size())
        site->splitDockWidget(side[aDockPosition], panel, area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
                                                              ? Qt::Vertical
                                                              : Qt::Horizontal);
      else
        site->addDockWidget(area, panel);
    }
    // Independent of the docking above, so a panel that was docked earlier and then hidden comes
    // back at its old place.
    if (panel->isHidden()) panel->show();
  } catch (...) {
    LogException(QStringLiteral("TVlxCliServiceUiKit.DockPanelShow(OBJECT, OBJECT, OBJECT, %d)"),
                                   {aDockPosition});
  }
}

void TVlxCliServiceUiKit::SaveToRegistry_BarItems(QObject* aBar, const QString& aRootKey) {
  auto* bar = qobject_cast<QToolBar*>(aBar);
  if (!bar) {
    LogError(QStringLiteral("Object passed as parameter is not a QToolBar"));
    return;
  }
  try {
    std::vector<app::TVlxBarItemLink> links;
    // isVisible() is the action's own flag, so items hidden on the bar are recorded too and keep
    // their place in the order.
    for (QAction* action : bar->actions()) links.push_back({action->objectName(), action->isVisible()});
    app::SaveBarItems(settings::TVlxSettingsStore::User(), RootKey(aRootKey), bar->objectName(), links);
  } catch (...) {
    LogException(QStringLiteral("TVlxCliServiceUiKit.SaveToRegistry_BarItems(OBJECT, \"%s\")"),
                                   {aRootKey});
    throw;
  }
}

void TVlxCliServiceUiKit::LoadFromRegistry_BarItems(QObject* aBar, const QString& aRootKey) {
  auto* bar = qobject_cast<QToolBar*>(aBar);
  if (!bar) {
    LogError(QStringLiteral("Object passed as parameter is not a QToolBar"));
    return;
  }
  try {
    const auto links = app::LoadBarItems(settings::TVlxSettingsStore::User(), RootKey(aRootKey), bar->objectName());
    // Must come before clear(): without a saved list the bar would otherwise end up empty.
    if (!links) return;
    // Gathered from the whole window, so an item can return to the bar even if it is not on it
    // now. clear() only detaches actions and does not delete them, so these pointers stay valid.
    const QList<QAction*> items = bar->window()->findChildren<QAction*>();
    bar->clear();
    // The saved list replaces the bar's contents. With A and B on the bar and "B, X" saved, X
    // unknown to the window, only B remains.
    for (const app::TVlxBarItemLink& link : *links) {
      auto found = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->objectName() == link.ItemName; });
      // An action without an object name cannot be found again, so empty names are skipped instead
      // of matching the first unnamed action.
      if (link.ItemName.isEmpty() || found == items.end()) continue;
      (*found)->setVisible(link.Visible);
      // Adding an action that is already on the bar moves it to the end, so a name saved twice
      // takes its later place.
      bar->addAction(*found);
    }
  } catch (...) {
    LogException(QStringLiteral("TVlxCliServiceUiKit.LoadFromRegistry_BarItems(OBJECT, \"%s\")"),
                                   {aRootKey});
    throw;
  }
}

void TVlxCliServiceUiKit::LogError(const QString& aText) {
  // Without an injected logging service the messages are dropped and the callers carry on as
  // usual.
  if (FSvcDebugLogging) FSvcDebugLogging->LogError(aText);
}

void TVlxCliServiceUiKit::LogException(const QString& aTitleFmt, const rtl::TVarRecList& anArgs) {
  if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitleFmt, anArgs);
}

services::TVlxColor TVlxCliServiceUiKit::GetSkinColorFor(const QString& aGroupName, const QString& anElementName,
                                                         services::TVlxColor aDefaultValue) {
  try {
    struct TElement {
      const char* Group;
      const char* Element;
      QPalette::ColorRole Role;
    };
    static constexpr TElement skin[] = {
        {"Form", "FormContent", QPalette::Window},
        {"Form", "FormTextColor", QPalette::WindowText},
    };
    // Both names must match exactly, including case; otherwise the caller's default is returned.
    for (const TElement& element : skin)
      if (aGroupName == QLatin1String(element.Group) && anElementName == QLatin1String(element.Element)) {
        // The Active group is named explicitly so that the colour does not depend on whether a
        // window has the focus.
        const QColor color = QGuiApplication::palette().color(QPalette::Active, element.Role);
        // Red goes into the lowest byte: red 0x10, green 0x20, blue 0x30 become 0x302010. Alpha is
        // lost.
        return services::TVlxColor(color.red() | (color.green() << 8) | (color.blue() << 16));
      }
    return aDefaultValue;
  } catch (...) {
    LogException(QStringLiteral("TVlxCliServiceUiKit.GetSkinColorFor(\"%s\", \"%s\", %d)"),
                 {aGroupName, anElementName, aDefaultValue});
    throw;
  }
}

void TVlxCliServiceUiKit::SetupFindPanel(QAbstractItemView& aView, const QString& aTitle) {
  try {
    // Looks for an existing panel first, so setting up the same view again does not add a second
    // one.
    TVlxFindPanel* panel = TVlxFindPanel::Of(aView);
    if (!panel) panel = new TVlxFindPanel(aView);
    const QString name = aView.objectName();
    // This only ever opens the panel. On the first setup it runs before the callback is attached,
    // so restoring the state does not write it back to the settings.
    if (FOptionsSettings && !(FOptionsGlobal && FOptionsGlobal->GetResetSettings()) &&
        FOptionsSettings->IsFindPanelVisible(name))
      panel->SetPanelVisible(true);
    // Weak pointers keep the callback from prolonging the services' lives; once the settings
    // service is gone, changes are no longer stored. The name is copied, so renaming the view
    // later does not change the settings entry used.
    std::weak_ptr<services::IVlxCliOptionsSettings> settings = FOptionsSettings;
    std::weak_ptr<services::IVlxCliServiceDebugLogging> logging = FSvcDebugLogging;
    const bool isGrid = qobject_cast<QTableView*>(&aView) != nullptr;
    panel->OnVisibilityChanged = [settings, logging, name, isGrid](bool isVisible) {
      try {
        if (auto s = settings.lock()) s->SetFindPanelVisible(name, isVisible);
      } catch (...) {
        if (auto log = logging.lock())
          log->LogException(isGrid ? QStringLiteral("TVlxCliServiceUiKit.DoOnGridView_FindPanelVisibilityChanged(GRIDTABLEVIEW, %s)")
                                   : QStringLiteral("TVlxCliServiceUiKit.DoOnTreeList_FindPanelVisibilityChanged(OBJECT, %s)"),
                            {isVisible ? QStringLiteral("True") : QStringLiteral("False")});
        throw;
      }
    };
  } catch (...) {
    // The title comes from the caller, so the log shows whether a grid or a tree was being set up.
    LogException(aTitle, {});
    throw;
  }
}

void TVlxCliServiceUiKit::SetupCommonProperties_GridView(QObject* aGridView) {
  if (auto* grid = qobject_cast<QTableView*>(aGridView))
    SetupFindPanel(*grid, QStringLiteral("TVlxCliServiceUiKit.SetupCommonProperties_GridView(OBJECT)"));
  else
    LogError(QStringLiteral("Object passed as parameter is not a QTableView"));
}

void TVlxCliServiceUiKit::SetupCommonProperties_TreeList(QObject* aTreeList) {
  if (auto* tree = qobject_cast<QTreeView*>(aTreeList))
    SetupFindPanel(*tree, QStringLiteral("TVlxCliServiceUiKit.SetupCommonProperties_TreeList(OBJECT)"));
  else
    LogError(QStringLiteral("Object passed as parameter is not a QTreeView"));
}

}  // namespace vlx::ui
