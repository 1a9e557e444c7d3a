// The main window's decisions, headless: its captions, the zoom steps of the named shortcuts and
// the placement restored from the saved values. The window in ui/ shows what these answer.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

namespace vlx::app {

class TVlxAppSession;

// The open project's path as the projects object holds it; empty without one.
QString CurrentProjectPath(const TVlxAppSession& aSession);
// The topic focused after a project opened: the first below the root, else the root; and a
// topic's caption. Empty without a project.
QString FirstTopicId(const TVlxAppSession& aSession);
QString TopicCaption(const TVlxAppSession& aSession, const QString& aTopicId);

// The root topic (the project options page) and the built-in variables whose cached values the
// window invalidates.
inline constexpr const char* RootTopicId = "923BBCA384CB4BD1B935C8C7AA8AB7CC";
inline constexpr const char* VariableTopicTitleId = "28B12790AD814335B259D5BF8DC67AD1";
inline constexpr const char* VariableProjectTitleId = "B9235B49A5C64DEEAD6502F78F73EC3D";
// Author, comment, copyright, summary, version, in this order.
QStringList ProjectInfoVariableIds();

// "Vellarix" and the program's version; "Vellarix" alone in screencast mode.
QString MainWindowCaption(bool isScreencast);
// "Vellarix", or the project's file name (no folder, trimmed), " - " and "Vellarix".
QString ApplicationTitle(const QString& aProjectPath);

// The zoom track bar's range and its label ("%3d %%").
inline constexpr int ZoomMin = 10;
inline constexpr int ZoomMax = 500;
inline constexpr int ZoomDefault = 100;
QString ZoomLabel(int aPercent);
// The position after the named shortcut "ZoomPlus", "ZoomMinus" or "ZoomReset"; unchanged for
// any other name.
int ZoomAfterShortcut(int aPercent, const QString& aShortcutName);

// The window placement under the key Forms: MainFrmMonitor, MainFrmDpi, MainFrmWidth,
// MainFrmHeight, MainFrmLeft, MainFrmTop, MainFrmState (0 normal, 1 minimised, 2 maximised).
struct TVlxMainFormPlacement {
  bool HasWidth = false;  // MainFrmWidth was saved
  int Monitor = 0;
  int Dpi = 96;
  QRect Geometry;  // left, top, width, height
  int State = 0;
};

// Where the window goes: the saved rectangle scaled by aCurrentDpi / saved dpi (size only, to the
// nearest integer), 1280 x 720 in screencast mode; centred on aScreen when nothing usable was saved
// (no width, a monitor that is gone) or when the result meets no monitor in more than 100 x 100
// pixels. aDesigned is the size to centre when nothing was saved. The saved size is restored as
// it was stored: it does not grow run by run.
QRect RestoredMainFormGeometry(const TVlxMainFormPlacement& aSaved, int aMonitorCount, int aCurrentDpi,
                               bool isScreencast, const QSize& aDesigned, const QRect& aScreen,
                               const QList<QRect>& aMonitors);

}  // namespace vlx::app
