#include "ui/application_object.h"

#include <QApplication>

#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {
// The widget application of the window run: a failure inside an event handler is handled here
// instead of unwinding through Qt.
class TVlxWidgetApplication : public QApplication {
 public:
  TVlxWidgetApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* aReceiver, QEvent* aEvent) override {
    try {
      return QApplication::notify(aReceiver, aEvent);
    } catch (...) {
      HandleUiFailure(QStringLiteral("TVlxWidgetApplication.notify"));
      return false;
    }
  }
};
}  // namespace

std::unique_ptr<QCoreApplication> CreateApplicationObject(int& argc, char** argv, bool aWindowRun) {
  if (aWindowRun) return std::make_unique<TVlxWidgetApplication>(argc, argv);
  return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace vlx::ui
