// The Qt application object of the window run: a widget application whose failure handler takes
// every exception an event handler raises. The shell makes a QCoreApplication for the commands.
#pragma once

#include <QCoreApplication>
#include <memory>

namespace vlx::ui {

// A QApplication when aWindowRun, else a QCoreApplication. argc and argv must outlive the object
// (Qt keeps them).
std::unique_ptr<QCoreApplication> CreateApplicationObject(int& argc, char** argv, bool aWindowRun);

}  // namespace vlx::ui
