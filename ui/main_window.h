// The main window: the frame host, the dock panels, the zoom bar, the named shortcuts and the
// saved placement. It holds no project logic: it asks the run's controllers (app/) and shows
// what they report.
#pragma once

#include <QMainWindow>
#include <memory>

namespace vlx::app {
class TVlxAppSession;
}

namespace vlx::ui {

class TwinMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TwinMain(app::TVlxAppSession& aSession, QWidget* aParent = nullptr);
  ~TwinMain() override;

  // Completes start-up: the caption, the event subscriptions, and the project of aProjectPath
  // when that file exists.
  void _DoFinishLoading(const QString& aProjectPath);
  // The caption the window shows now: the product and version, or the project's title.
  void UpdateTitle();

 protected:
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  struct TPrivate;
  app::TVlxAppSession& FSession;
  std::unique_ptr<TPrivate> d;
};

// The window run: shows the main window, opens aProjectPath when it names a file, and returns 0
// when the window has closed. Needs a widget application (application_object.h).
int RunMainWindow(app::TVlxAppSession& aSession, const QString& aProjectPath);

}  // namespace vlx::ui
