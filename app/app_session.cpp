#include "app/app_session.h"

#include "app/general_module.h"
#include "app/vlx_ui.h"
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
  Q_ASSERT(!modGeneral);
  modGeneral = new TmodGeneral(*this);
  CreateDataConnection(aServerLibrary);
}

void TVlxAppSession::FreeModules() {
  FreeDataConnection();
  delete modGeneral;
  modGeneral = nullptr;
}

TVlxAppSession& RunAppSession() {
  auto* session = dynamic_cast<TVlxAppSession*>(&data::RunDataSession());
  if (!session) throw rtl::Exception(QStringLiteral("The run's data session has no general module"));
  return *session;
}

}  // namespace vlx::app
