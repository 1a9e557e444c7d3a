#include "ui/kit/ui_kit_service.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "app/actions/bar_items.h"
#include "platform/settings/settings_store.h"

namespace vlx::ui {

namespace {
QString RootKey(const QString& aRootKey) { return QString::fromLatin1(services::VlxSettingsRootKey) + u'\\' + aRootKey; }

Qt::DockWidgetArea AreaOf(services::TVlxDockingType aType) {
  switch (aType) {
    case services::TVlxDockingType::vdtLeft: return Qt::LeftDockWidgetArea;
    case services::TVlxDockingType::vdtTop: return Qt::TopDockWidgetArea;
    case services::TVlxDockingType::vdtRight: return Qt::RightDockWidgetArea;
    case services::TVlxDockingType::vdtBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::NoDockWidgetArea;
  }
}
}  // namespace

void TVlxCliServiceUiKit::DockPanelHide(QObject* aDockPanel) {
  auto* panel = qobject_cast<QDockWidget*>(aDockPanel);
  if (panel && !panel->isHidden()) panel->hide();
}

void TVlxCliServiceUiKit::DockPanelShow(QObject* aDockPanel, QObject* aDockSite, services::TVlxDockingType aDockType,
                                        int aDockPosition) {
  try {
    auto* panel = qobject_cast<QDockWidget*>(aDockPanel);
    auto* site = qobject_cast<QMainWindow*>(aDockSite);
    if (!panel || !site) return;
    const Qt::DockWidgetArea area = AreaOf(aDockType);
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
    if (panel->isHidden()) panel->show();
  } catch (...) {
    FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceUiKit.DockPanelShow(OBJECT, OBJECT, OBJECT, %d)"),
                                   {aDockPosition});
  }
}

void TVlxCliServiceUiKit::SaveToRegistry_BarItems(QObject* aBar, const QString& aRootKey) {
  auto* bar = qobject_cast<QToolBar*>(aBar);
  if (!bar) {
    FSvcDebugLogging->LogError(QStringLiteral("Object passed as parameter is not a QToolBar"));
    return;
  }
  try {
    std::vector<app::TVlxBarItemLink> links;
    for (QAction* action : bar->actions()) links.push_back({action->objectName(), action->isVisible()});
    app::SaveBarItems(settings::TVlxSettingsStore::User(), RootKey(aRootKey), bar->objectName(), links);
  } catch (...) {
    FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceUiKit.SaveToRegistry_BarItems(OBJECT, \"%s\")"),
                                   {aRootKey});
    throw;
  }
}

void TVlxCliServiceUiKit::LoadFromRegistry_BarItems(QObject* aBar, const QString& aRootKey) {
  auto* bar = qobject_cast<QToolBar*>(aBar);
  if (!bar) {
    FSvcDebugLogging->LogError(QStringLiteral("Object passed as parameter is not a QToolBar"));
    return;
  }
  try {
    const auto links = app::LoadBarItems(settings::TVlxSettingsStore::User(), RootKey(aRootKey), bar->objectName());
    if (!links) return;
    const QList<QAction*> items = bar->window()->findChildren<QAction*>();
    bar->clear();
    for (const app::TVlxBarItemLink& link : *links) {
      auto found = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->objectName() == link.ItemName; });
      if (link.ItemName.isEmpty() || found == items.end()) continue;
      (*found)->setVisible(link.Visible);
      bar->addAction(*found);
    }
  } catch (...) {
    FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceUiKit.LoadFromRegistry_BarItems(OBJECT, \"%s\")"),
                                   {aRootKey});
    throw;
  }
}

}  // namespace vlx::ui
