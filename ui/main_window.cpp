#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>
#include <vector>

#include "app/app_session.h"
#include "app/main_window_model.h"
#include "app/project_controller.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/options/global.h"

namespace vlx::ui {

struct TwinMain::TPrivate {
  std::shared_ptr<services::IVlxCliOptionsGlobal> OptionsGlobal;
  std::shared_ptr<services::IVlxCliServiceEvents> SvcEvents;
  std::vector<services::TVlxEventSubscription> Subscriptions;
};

TwinMain::TwinMain(app::TVlxAppSession& aSession, QWidget* aParent)
    : QMainWindow(aParent), FSession(aSession), d(std::make_unique<TPrivate>()) {
  setObjectName(QStringLiteral("winMain"));
  d->OptionsGlobal = di::ServiceLocator<services::IVlxCliOptionsGlobal>();
  d->SvcEvents = di::ServiceLocator<services::IVlxCliServiceEvents>();
  resize(1024, 720);
}

TwinMain::~TwinMain() = default;

void TwinMain::UpdateTitle() {
  const QString path = app::CurrentProjectPath(FSession);
  setWindowTitle(path.trimmed().isEmpty() ? app::MainWindowCaption(d->OptionsGlobal->GetScreencastMode())
                                          : app::ApplicationTitle(path));
}

void TwinMain::_DoFinishLoading(const QString& aProjectPath) {
  UpdateTitle();
  d->Subscriptions.push_back(d->SvcEvents->OnProjectNameChanged().Subscribe([this] { UpdateTitle(); }));
  d->Subscriptions.push_back(d->SvcEvents->OnAfterProjectClose().Subscribe([this] { UpdateTitle(); }));
  if (!aProjectPath.isEmpty() && QFileInfo(aProjectPath).isFile() && FSession.ProjectController) {
    QCoreApplication::processEvents();
    FSession.ProjectController->OpenProject(aProjectPath, false, false);
  }
}

void TwinMain::closeEvent(QCloseEvent* aEvent) {
  if (FSession.ProjectController && !FSession.ProjectController->CanCloseCurrentProject()) {
    aEvent->ignore();
    return;
  }
  aEvent->accept();
}

int RunMainWindow(app::TVlxAppSession& aSession, const QString& aProjectPath) {
  TwinMain window(aSession);
  window.show();
  window._DoFinishLoading(aProjectPath);
  QApplication::exec();
  return 0;
}

}  // namespace vlx::ui
