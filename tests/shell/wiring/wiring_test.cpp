// The services in the program's own container: registration, start order, end of run.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/di/container.h"
#include "platform/settings/settings_store.h"
#include "services/events.h"
#include "services/files.h"
#include "services/localization.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "services/utils.h"
#include "shared/vlx_strings.h"
#include "shell/init.h"

namespace vlx::shell {
namespace {

// Runs the program's own container twice over one settings file in a temporary folder. The first
// container starts localisation and strings, and after it is gone the settings file is checked.
// The test then edits that file by hand and lets a second container read it. SetUp must redirect
// the settings store first, because both containers and Text rely on that path.
class WiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("HOME", FHome.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    settings::TVlxSettingsStore::User().SetFileName(FileName());
  }
  QString FileName() const { return FHome.path() + QStringLiteral("/settings.ini"); }
  QString Text() const {
    QFile f(FileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir FHome;
};

TEST_F(WiringTest, StringsStartAfterLocalisationAndTheRunEndsWithTheSettingsSaved) {
  {
    // Lives only to the end of the inner block, so the file is read after the run has ended.
    di::TContainer container;
    TVlxCliInit::BuildDiContainer(container);
    auto strings = container.Resolve<services::IVlxCliServiceStrings>();
    // Too early: strings need localisation. The same service is started again two lines on, so a
    // refused start must leave it usable.
    EXPECT_THROW(strings->InitStringSystem(), rtl::Exception);
    container.Resolve<services::IVlxCliServiceLocalization>()->InitLocalizationSystem();
    strings->InitStringSystem();
    EXPECT_NE(VlxVersionText, QStringLiteral("x.x.x.x"));
    // Compares pointers: resolving the interface again must return the instance already started.
    EXPECT_EQ(container.Resolve<services::IVlxCliServiceStrings>(), strings);
    EXPECT_EQ(container.Resolve<services::IVlxCliServiceEvents>()->ServiceName(), QStringLiteral("Events"));
    EXPECT_EQ(container.Resolve<services::IVlxCliServiceFiles>()->ServiceName(), QStringLiteral("Files"));
    EXPECT_EQ(container.Resolve<services::IVlxCliServiceUtils>()->ServiceName(), QStringLiteral("Utils"));
    EXPECT_EQ(container.Resolve<services::IVlxCliOptionsSettings>(),
              container.Resolve<services::IVlxCliOptionsSettings>());
  }
  // Nothing here sets a zoom level, so 100 is what a fresh file gets. The replacement below needs
  // this exact text to have any effect.
  EXPECT_TRUE(Text().contains(QStringLiteral("ZoomLevel=100\n")));

  // A value edited by hand outside its range reads back clamped.
  QString text = Text();
  text.replace(QStringLiteral("ZoomLevel=100"), QStringLiteral("ZoomLevel=900"));
  QFile f(FileName());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
  f.close();
  di::TContainer container;
  TVlxCliInit::BuildDiContainer(container);
  // 900 in the file comes back as 500, the upper end of the range.
  EXPECT_EQ(container.Resolve<services::IVlxCliOptionsSettings>()->GetZoomLevel(), 500);
}

}  // namespace
}  // namespace vlx::shell
