/*
 * Works out what the main window shows from values passed in, so it can run without a window. The
 * project and topic queries read the session's business objects and give an empty string while
 * those are null. The captions, zoom steps and window placement are plain functions of their
 * arguments and keep no state between calls.
 */
#include "app/main_window_model.h"

#include <QFileInfo>
#include <QList>
#include <cmath>

#include "app/app_session.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "platform/rtl/format.h"
#include "shared/vlx_strings.h"

namespace vlx::app {

namespace {
const QString ProductName = QStringLiteral("Vellarix");

// A size larger than the screen gives a negative offset, so the rectangle overhangs both sides
// equally. A width of 1280 on a 1920 screen starts 320 from its left edge.
QRect CentredOn(const QRect& aScreen, const QSize& aSize) {
  return QRect(aScreen.left() + (aScreen.width() - aSize.width()) / 2,
               aScreen.top() + (aScreen.height() - aSize.height()) / 2, aSize.width(), aSize.height());
}
}  // namespace

QString CurrentProjectPath(const TVlxAppSession& aSession) {
  return aSession.VlxProjects ? aSession.VlxProjects->GetProjectName() : QString();
}

QString FirstTopicId(const TVlxAppSession& aSession) {
  if (!aSession.VlxTopics || !aSession.VlxProjects || !aSession.VlxProjects->GetProjectIsOpen()) return QString();
  const QString first = aSession.VlxTopics->GetTopicFirst();
  // An open project without topics below the root still gets a topic to focus; an empty result
  // therefore means no open project.
  return first.isEmpty() ? QString::fromLatin1(RootTopicId) : first;
}

QString TopicCaption(const TVlxAppSession& aSession, const QString& aTopicId) {
  return aSession.VlxTopics ? aSession.VlxTopics->GetTopicCaption(aTopicId) : QString();
}

QStringList ProjectInfoVariableIds() {
  return {QStringLiteral("CF7150479D3B46889E6D1C41742D7173"), QStringLiteral("76216A9BE275454EA7B940F39655BE9E"),
          QStringLiteral("AC51F826D7DC46FE87CA564F5541A6B7"), QStringLiteral("3F8D1A5F6D97428C86FFC2BF75EA047C"),
          QStringLiteral("EEAE286DB25D4A9AB26A596ED5E76F39")};
}

QString MainWindowCaption(bool isScreencast) {
  return isScreencast ? ProductName : ProductName + u' ' + VlxVersionText;
}

QString ApplicationTitle(const QString& aProjectPath) {
  // The name is trimmed again after the folder is cut off. "/work/Guide.abc " gives "Guide.abc -
  // Vellarix", while a path ending in a slash has no file name and gives the product name alone.
  const QString name = QFileInfo(aProjectPath.trimmed()).fileName().trimmed();
  return name.isEmpty() ? ProductName : name + QStringLiteral(" - ") + ProductName;
}

// The number is padded to three places, so 50 and 500 give labels of equal length.
QString ZoomLabel(int aPercent) { return rtl::Format(QStringLiteral("%3d %%"), {aPercent}); }

int ZoomAfterShortcut(int aPercent, const QString& aShortcutName) {
  // A step that would pass the end of the range stops on it: 495 becomes 500, not 505.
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
    // A saved dpi of zero or less means no scaling, which also avoids the division by zero. Saved
    // at 96 and restored at 144, the ratio is 1.5 and 1000 x 700 becomes 1500 x 1050; the top left
    // corner stays as saved.
    const double ratio = aSaved.Dpi > 0 ? double(aCurrentDpi) / aSaved.Dpi : 1.0;
    QSize size(int(std::lround(aSaved.Geometry.width() * ratio)), int(std::lround(aSaved.Geometry.height() * ratio)));
    if (isScreencast) size = QSize(1280, 720);
    result = QRect(aSaved.Geometry.topLeft(), size);
  } else {
    result = CentredOn(aScreen, aDesigned);
  }
  for (const QRect& monitor : aMonitors) {
    // The overlap must exceed 100 pixels in both directions on a single monitor; parts on two
    // monitors are not added up. This keeps enough of the window within reach to be dragged.
    const QRect common = monitor.intersected(result);
    if (common.width() > 100 && common.height() > 100) return result;
  }
  // Only the position is given up here: the size worked out above is kept and centred.
  return CentredOn(aScreen, result.size());
}

}  // namespace vlx::app
