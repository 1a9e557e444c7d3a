// The Qt application object of a run: a widget application only for the window, so that the
// commands never need a display.
#pragma once

#include <QCoreApplication>
#include <memory>

namespace vlx::ui {

// Whether the environment names a display server, or Qt's offscreen platform.
bool HasDisplay();

// A QApplication when aWindowRun and a display is there, else a QCoreApplication. argc and argv
// must outlive the object (Qt keeps them).
std::unique_ptr<QCoreApplication> CreateApplicationObject(int& argc, char** argv, bool aWindowRun);

// Whether the run's application object can show widgets.
bool CanShowWidgets();

}  // namespace vlx::ui
