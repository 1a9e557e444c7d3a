// The widget application of the window run, on the offscreen platform unless one is named, made
// before the first test.
#include <gtest/gtest.h>

#include "tests/support/isolated_home.h"
#include "ui/application_object.h"

namespace {

vlx::test::TIsolatedHome WidgetTestHome;

class TWidgetApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FApplication = vlx::ui::CreateApplicationObject(FArgc, FArgv, true);
  }
  void TearDown() override { FApplication.reset(); }

 private:
  int FArgc = 1;
  char FName[8] = "test_ui";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QCoreApplication> FApplication;
};

[[maybe_unused]] ::testing::Environment* const WidgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TWidgetApplicationEnvironment);

}  // namespace
