/*
 * Creates and frees the parts of a session in a fixed order: controller, then data connection, and
 * on destruction the UI state object, the business objects, the connection and the controller.
 */
#include "app/app_session.h"

#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"

namespace vlx::app {

TVlxAppSession::TVlxAppSession() = default;

TVlxAppSession::~TVlxAppSession() {
  delete VlxUI;
  VlxUI = nullptr;
  FreeDataObjects();
  FreeModules();
}

void TVlxAppSession::CreateModules(const QString& aServerLibrary) {
  VLX_ASSERT(!ProjectController);
  ProjectController = new TVlxProjectController(*this);
  CreateDataConnection(aServerLibrary);
}

void TVlxAppSession::FreeModules() {
  // The pointer is reset below, so the destructor can call this again after an explicit
  // FreeModules.
  FreeDataConnection();
  delete ProjectController;
  ProjectController = nullptr;
}

TVlxAppSession& RunAppSession() {
  auto* session = dynamic_cast<TVlxAppSession*>(&data::RunDataSession());
  if (!session) throw rtl::Exception(QStringLiteral("The run's data session has no general module"));
  return *session;
}

}  // namespace vlx::app
