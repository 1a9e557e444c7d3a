// Linked into a test program of the layers above the data client: the test container, with a
// run's session that has the editing, generation and import parts, is built before its first test.
#include <gtest/gtest.h>

#include "data/session/data_session.h"
#include "editing/editing_session.h"
#include "generation/generation_session.h"
#include "import/import_session.h"
#include "tests/support/run/run_services.h"

namespace {

class TTestRunSession : public vlx::data::TVlxDataSession,
                        public vlx::editing::TVlxEditingSession,
                        public vlx::generation::TVlxGenerationSession,
                        public vlx::import::TVlxImportSession {};

class TTestRunSessionEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    vlx::test::BuildTestContainerOnce([](vlx::di::TContainer& c) {
      c.RegisterType<TTestRunSession, vlx::data::TVlxDataSession>(vlx::di::TLifetime::Singleton);
    });
  }
};

[[maybe_unused]] ::testing::Environment* const TestRunSessionEnvironment =
    ::testing::AddGlobalTestEnvironment(new TTestRunSessionEnvironment);

}  // namespace
