#include "app/main_window_model.h"

#include <QFileInfo>
#include <QList>
#include <cmath>

#include "app/app_session.h"
#include "data/projects/func_projects.h"
#include "platform/rtl/format.h"
#include "shared/vlx_strings.h"

namespace vlx::app {

namespace {
const QString ProductName = QStringLiteral("Vellarix");

QRect CentredOn(const QRect& aScreen, const QSize& aSize) {
  return QRect(aScreen.left() + (aScreen.width() - aSize.width()) / 2,
               aScreen.top() + (aScreen.height() - aSize.height()) / 2, aSize.width(), aSize.height());
}
}  // namespace

QString CurrentProjectPath(const TVlxAppSession& aSession) {
  return aSession.VlxProjects ? aSession.VlxProjects->GetProjectName() : QString();
}

QString MainWindowCaption(bool isScreencast) {
  return isScreencast ? ProductName : ProductName + u' ' + VlxVersionText;
}

QString ApplicationTitle(const QString& aProjectPath) {
  const QString name = QFileInfo(aProjectPath.trimmed()).fileName().trimmed();
  return name.isEmpty() ? ProductName : name + QStringLiteral(" - ") + ProductName;
}

QString ZoomLabel(int aPercent) { return rtl::Format(QStringLiteral("%3d %%"), {aPercent}); }

int ZoomAfterShortcut(int aPercent, const QString& aShortcutName) {
  if (aShortcutName == QLatin1String("ZoomPlus")) return std::min(aPercent + 10, ZoomMax);
  if (aShortcutName == QLatin1String("ZoomMinus")) return std::max(aPercent - 10, ZoomMin);
  if (aShortcutName == QLatin1String("ZoomReset")) return ZoomDefault;
  return aPercent;
}

QRect RestoredMainFormGeometry(const TVlxMainFormPlacement& aSaved, int aMonitorCount, int aCurrentDpi,
                               bool isScreencast, const QSize& aDesigned, const QRect& aScreen,
                               const QList<QRect>& aMonitors) {
  QRect result;
  if (aSaved.HasWidth && aSaved.Monitor >= 0 && aSaved.Monitor < aMonitorCount) {
    const double ratio = aSaved.Dpi > 0 ? double(aCurrentDpi) / aSaved.Dpi : 1.0;
    QSize size(int(std::lround(aSaved.Geometry.width() * ratio)), int(std::lround(aSaved.Geometry.height() * ratio)));
    if (isScreencast) size = QSize(1280, 720);
    result = QRect(aSaved.Geometry.topLeft(), size);
  } else {
    result = CentredOn(aScreen, aDesigned);
  }
  for (const QRect& monitor : aMonitors) {
    const QRect common = monitor.intersected(result);
    if (common.width() > 100 && common.height() > 100) return result;
  }
  return CentredOn(aScreen, result.size());
}

}  // namespace vlx::app
