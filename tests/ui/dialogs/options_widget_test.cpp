// The project options page offscreen: shown over a project, what its controls show, and what a
// choice, a typed text and a click on "Included in builds" write.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/options/new_topic_defaults.h"
#include "data/projects/func_projects_meta.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/options/project_options_frame.h"

namespace {

using OptionsPage = vlx::test::DialogFixture;

// Walks through the project options page in one go, since each step builds on the project left by
// the one before. It first proves that showing the page stores nothing, then changes one control
// at a time and reads the value straight back from the project's metadata, with no OK or save step
// in between. At the end a new topic is created and given the stored defaults, which ties the page
// to the code that uses its values.
TEST_F(OptionsPage, ShowingWritesNothingAndEachChangeIsWrittenAtOnce) {
  // The tag must exist before the page is built, as it becomes row 1 of the builds list, below
  // "All Builds".
  Scope().Tags().CreateTag(QStringLiteral("beta"));
  vlx::ui::TfrmProjectOptions page(Session(), nullptr);
  page.resize(640, 720);
  page.show();
  ASSERT_NE(page.Options(), nullptr);
  EXPECT_EQ(page.Tabs()->currentIndex(), 0);
  const QString project = Scope().Projects().GetProjectId();
  // Asks whether the key exists at all. Reading a value could not tell a stored default from
  // nothing stored.
  const auto stored = [&](const char* aKey) {
    return Scope().ProjectsMeta().HasItemMetaKey(project, QString::fromLatin1(aKey));
  };
  for (const char* key : {vlx::app::TdpIcon, vlx::app::TdpKind, vlx::app::TdpHeader, vlx::app::TdpStatus,
                          vlx::app::TdpIncludedInBuilds, vlx::app::TdpVisibility})
    EXPECT_FALSE(stored(key)) << key;

  auto* title = page.findChild<QLineEdit*>(QStringLiteral("edProjectTitle"));
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, QStringLiteral("User guide"));
  // Typing alone does not finish the edit; Return does, and the title is read back right after it.
  QTest::keyClick(title, Qt::Key_Return);
  EXPECT_EQ(Scope().Projects().GetProjectTitle(), QStringLiteral("User guide"));

  // The header, icon, kind and builds controls are on this tab. It has to be current, because
  // isVisible is false for a control on a hidden page whatever its own state.
  page.Tabs()->setCurrentIndex(2);
  auto* header = page.findChild<QComboBox*>(QStringLiteral("cmbTopicHeader"));
  auto* headerText = page.findChild<QLineEdit*>(QStringLiteral("edTopicHeaderText"));
  EXPECT_FALSE(headerText->isVisible());
  // Entry 2 is the choice that needs a text of its own, so the text box appears with it.
  header->setCurrentIndex(2);
  EXPECT_TRUE(headerText->isVisible());
  headerText->setFocus();
  QTest::keyClicks(headerText, QStringLiteral("Chapter"));
  QTest::keyClick(headerText, Qt::Key_Return);
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaIntValue(project, QString::fromLatin1(vlx::app::TdpHeader), 0), 2);
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaStringValue(project, QString::fromLatin1(vlx::app::TdpHeaderText), {}),
            QStringLiteral("Chapter"));

  // An icon, then "Default" again.
  auto* icons = page.findChild<QListWidget*>(QStringLiteral("galTopicIcon"));
  auto* defaultIcon = page.findChild<QToolButton*>(QStringLiteral("galTopicIconDefault"));
  EXPECT_TRUE(defaultIcon->isChecked());
  // The page listens to the click and not to the selection, so the signal is sent directly. Item 5
  // is stored as 5.
  icons->itemClicked(icons->item(5));
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaIntValue(project, QString::fromLatin1(vlx::app::TdpIcon), -1), 5);
  EXPECT_FALSE(defaultIcon->isChecked());
  defaultIcon->click();
  // The fallback is 5 here and -1 in the earlier read, each the opposite of what is expected, so a
  // missing key cannot pass for a stored value. "Default" is therefore written as -1 and not
  // removed.
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaIntValue(project, QString::fromLatin1(vlx::app::TdpIcon), 5), -1);
  EXPECT_TRUE(icons->selectedItems().isEmpty());
  EXPECT_TRUE(defaultIcon->isChecked());

  auto* kind = page.findChild<QComboBox*>(QStringLiteral("cmbTopicKind"));
  // The topic kind doubles as the position in the box; the file kind brings up the box for a file
  // or address.
  kind->setCurrentIndex(vlx::app::ntkFile);
  auto* fileOrUrl = page.findChild<QLineEdit*>(QStringLiteral("edTopicFileOrUrl"));
  EXPECT_TRUE(fileOrUrl->isVisible());

  auto* builds = page.findChild<QListWidget*>(QStringLiteral("cmbTopicIncludedInBuild"));
  ASSERT_EQ(builds->item(0)->text(), QStringLiteral("All Builds"));
  EXPECT_EQ(builds->item(0)->checkState(), Qt::Checked);
  builds->item(1)->setCheckState(Qt::Checked);  // the user's click on "beta"
  // Pending events are run before each check, so that a reaction of the page put off to the event
  // loop has happened by then.
  QApplication::processEvents();
  EXPECT_EQ(builds->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaListValue(project, QString::fromLatin1(vlx::app::TdpIncludedInBuilds),
                                                         nullptr),
            QStringList{QStringLiteral("beta")});
  builds->item(0)->setCheckState(Qt::Checked);  // "All Builds": every tag unchecked
  QApplication::processEvents();
  EXPECT_EQ(builds->item(1)->checkState(), Qt::Unchecked);
  builds->item(0)->setCheckState(Qt::Unchecked);  // a checked "All Builds" refuses the click
  QApplication::processEvents();
  EXPECT_EQ(builds->item(0)->checkState(), Qt::Checked);
  // "All Builds" is stored as an empty list and not as a list of every tag.
  EXPECT_TRUE(Scope()
                  .ProjectsMeta()
                  .GetItemMetaListValue(project, QString::fromLatin1(vlx::app::TdpIncludedInBuilds), nullptr)
                  .isEmpty());
  Shot(&page, QStringLiteral("project_options_automated"));
  page.Tabs()->setCurrentIndex(0);
  Shot(&page, QStringLiteral("project_options_project"));
  page.Tabs()->setCurrentIndex(1);
  // The project's language (1033) among the program's languages.
  auto* language = page.findChild<QComboBox*>(QStringLiteral("cbProjectLanguage"));
  EXPECT_GT(language->count(), 10);
  EXPECT_TRUE(language->currentText().startsWith(QStringLiteral("English"))) << language->currentText().toStdString();
  Shot(&page, QStringLiteral("project_options_language"));

  // A new topic receives what the page wrote.
  const QString topic = Scope().Topics().CreateTopic();
  vlx::app::ApplyNewTopicDefaults(Scope(), topic);
  // The page stored header choice 2, yet the topic gets header kind 1: the two numberings are one
  // apart. The topic kind below carries over unchanged.
  EXPECT_EQ(Scope().Topics().GetTopicHeaderKind(topic), 1);
  EXPECT_EQ(Scope().Topics().GetTopicHeaderText(topic), QStringLiteral("Chapter"));
  EXPECT_EQ(Scope().Topics().GetTopicKind(topic), vlx::app::ntkFile);
}

}  // namespace
