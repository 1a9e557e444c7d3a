#include "ui/kit/ui_kit_service.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/settings/registry.h"

namespace vlx::ui {

namespace {
QString BarKey(const QString& aRootKey, const QToolBar& aBar) {
  return QString::fromLatin1(services::VlxSettingsRootKey) + u'\\' + aRootKey + u'\\' + aBar.objectName();
}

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
    const QString key = BarKey(aRootKey, *bar);
    settings::TRegistry reg;
    // Sub-keys of a longer bar saved before would come back as items.
    reg.DeleteKey(key);
    int index = 0;
    for (QAction* action : bar->actions()) {
      if (action->objectName().isEmpty()) continue;
      if (!reg.OpenKey(rtl::Format(QStringLiteral("%s\\%s%.3d"), {key, QStringLiteral("ItemLink"), index++}), true))
        continue;
      reg.WriteString(QStringLiteral("ItemName"), action->objectName());
      reg.WriteBool(QStringLiteral("Visible"), action->isVisible());
      reg.CloseKey();
    }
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
    const QString key = BarKey(aRootKey, *bar);
    settings::TRegistry reg;
    if (!reg.OpenKeyReadOnly(key)) return;
    QStringList links = reg.GetKeyNames();
    reg.CloseKey();
    if (links.isEmpty()) return;
    std::sort(links.begin(), links.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QList<QAction*> items = bar->window()->findChildren<QAction*>();
    bar->clear();
    for (const QString& link : links) {
      if (!reg.OpenKeyReadOnly(key + u'\\' + link)) continue;
      const QString name = reg.ReadString(QStringLiteral("ItemName"));
      const bool visible = reg.ValueExists(QStringLiteral("Visible")) ? reg.ReadBool(QStringLiteral("Visible")) : true;
      reg.CloseKey();
      auto found = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->objectName() == name; });
      if (name.isEmpty() || found == items.end()) continue;
      (*found)->setVisible(visible);
      bar->addAction(*found);
    }
  } catch (...) {
    FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceUiKit.LoadFromRegistry_BarItems(OBJECT, \"%s\")"),
                                   {aRootKey});
    throw;
  }
}

}  // namespace vlx::ui
