// The widget application of the window run, on the offscreen platform unless one is named, made
// before the first test.
#include <gtest/gtest.h>

#include "platform/di/container.h"
#include "tests/support/isolated_home.h"
#include "ui/application_object.h"

namespace {

vlx::test::TIsolatedHome WidgetTestHome;

class TWidgetApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FApplication = vlx::ui::CreateApplicationObject(FArgc, FArgv, true).release();
  }
  // The test container's services (the settings write their file) go while Qt still works.
  void TearDown() override {
    QCoreApplication::processEvents();
    vlx::di::GlobalContainer().Clear();
    delete FApplication;
    FApplication = nullptr;
  }

 private:
  int FArgc = 1;
  char FName[8] = "test_ui";
  char* FArgv[2] = {FName, nullptr};
  inline static QCoreApplication* FApplication = nullptr;
};

[[maybe_unused]] ::testing::Environment* const WidgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TWidgetApplicationEnvironment);

}  // namespace
