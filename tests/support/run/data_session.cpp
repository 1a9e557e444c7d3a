#include "tests/support/run/data_session.h"

#include "data/cli_globals.h"
#include "data/connection/data_connection.h"
#include "data/data_objects.h"
#include "data/projects/func_projects.h"
#include "tests/support/run/run_services.h"

namespace vlx::test {

TTestDataSession::TTestDataSession(const QString& aServerLibrary) {
  Q_ASSERT(!data::modDataConnection);
  BuildTestContainerOnce();
  data::modDataConnection = new data::TmodDataConnection(
      aServerLibrary.isEmpty() ? QStringLiteral(VLX_TEST_RUN_SERVER_LIBRARY) : aServerLibrary);
  try {
    data::CreateDataObjects();
  } catch (...) {
    data::FreeDataObjects();
    delete data::modDataConnection;
    data::modDataConnection = nullptr;
    throw;
  }
}

TTestDataSession::~TTestDataSession() {
  try {
    if (data::VlxProjects) data::VlxProjects->CloseProject();
  } catch (...) {}
  data::FreeDataObjects();
  delete data::modDataConnection;
  data::modDataConnection = nullptr;
}

}  // namespace vlx::test
