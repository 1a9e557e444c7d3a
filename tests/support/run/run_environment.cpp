// Linked into a test program: the test container is built before its first test.
#include <gtest/gtest.h>

#include "tests/support/run/run_services.h"

namespace {

class TTestRunEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vlx::test::BuildTestContainerOnce(); }
};

[[maybe_unused]] ::testing::Environment* const TestRunEnvironment =
    ::testing::AddGlobalTestEnvironment(new TTestRunEnvironment);

}  // namespace
