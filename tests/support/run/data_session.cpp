/*
 * Opens the run's data session for a test and closes it again. The connection comes first and the
 * business objects second; the failure path and the destructor both free them in the opposite
 * order.
 */
#include "tests/support/run/data_session.h"

#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "platform/rtl/assertion.h"
#include "tests/support/run/run_services.h"

namespace vlx::test {

namespace {

// The session reference is bound before the constructor's body runs, so the container has to be
// built here.
data::TVlxDataSession& BuiltRunSession() {
  BuildTestContainerOnce();
  return data::RunDataSession();
}

}  // namespace

TTestDataSession::TTestDataSession(const QString& aServerLibrary) : FSession(BuiltRunSession()) {
  VLX_ASSERT(!FSession.modDataConnection);
  FSession.CreateDataConnection(aServerLibrary.isEmpty() ? QStringLiteral(VLX_TEST_RUN_SERVER_LIBRARY)
                                                         : aServerLibrary);
  try {
    FSession.CreateDataObjects();
  } catch (...) {
    // A constructor that throws gets no destructor call, so this cleans up itself.
    FSession.FreeDataObjects();
    FSession.FreeDataConnection();
    throw;
  }
}

TTestDataSession::~TTestDataSession() {
  // An exception leaving a destructor would end the program, and the two frees below must run even
  // if closing fails.
  try {
    if (FSession.VlxProjects) FSession.VlxProjects->CloseProject();
  } catch (...) {}
  FSession.FreeDataObjects();
  FSession.FreeDataConnection();
}

}  // namespace vlx::test
