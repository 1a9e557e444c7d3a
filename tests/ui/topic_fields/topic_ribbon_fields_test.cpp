// The ribbon's topic fields offscreen: keys typed into the boxes and clicks in the menus reach the
// project; the boxes, ticks and menus show what was stored for the current topic.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/actions/action.h"
#include "app/topic_fields/topic_fields.h"
#include "data/fixed_ids.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/topic_fields/topic_ribbon_fields.h"

namespace {

using vlx::app::TVlxAction;
using vlx::app::TVlxActionList;
using vlx::ui::TVlxTopicRibbonFields;

// The radio groups of the general module with handlers that set the current topic's value.
class TopicRibbonFields : public vlx::test::DialogFixture {
 protected:
  // Prepares two topics with neither of them current yet, then a small action list, then the
  // widget under test. All actions are registered before the ribbon is built, because the ribbon
  // is constructed from the list together with Fields.
  void SetUp() override {
    DialogFixture::SetUp();
    A = Scope().Topics().CreateTopic();
    B = Scope().Topics().CreateTopic();
    Fields = std::make_unique<vlx::app::TVlxTopicFields>(Session());
    // One radio group: the value a handler stores is the position of its name in Names, and Set is
    // the setter that receives it.
    struct TGroup {
      int Index;
      std::vector<const char*> Names;
      void (vlx::data::TVlxTopics::*Set)(const QString&, int);
    };
    const TGroup groups[] = {
        {199, {"actnTopicHeaderDefault", "actnTopicHeaderCustom", "actnTopicHeaderHidden"}, &vlx::data::TVlxTopics::SetTopicHeaderKind},
        {198, {"actnTopicFooterDefault", "actnTopicFooterCustom", "actnTopicFooterHidden"}, &vlx::data::TVlxTopics::SetTopicFooterKind},
        {17, {"actnTopicVisible", "actnTopicHiddenInToc", "actnTopicHidden"}, &vlx::data::TVlxTopics::SetTopicVisibility},
    };
    // For example, "actnTopicHeaderHidden" is third in its list, so i is 2 and triggering it calls
    // SetTopicHeaderKind(current topic, 2). The order of the names therefore has to match the
    // stored values.
    for (const TGroup& group : groups)
      for (int i = 0; i < int(group.Names.size()); ++i) {
        TVlxAction& action = Actions.Add(QString::fromLatin1(group.Names[i]), QString::fromLatin1(group.Names[i]));
        action.SetGroupIndex(group.Index);
        // The setter and i are captured by value since both loop variables are gone when the
        // action runs. The current topic is asked for at that moment, so one handler serves
        // whichever topic has the focus then.
        action.SetHandler([this, set = group.Set, i] { (Scope().Topics().*set)(Fields->CurrentTopic(), i); });
      }
    const char* kinds[] = {"actnTopicNormal", "actnTopicEmpty", "actnTopicLinkUrl", "actnTopicLinkFile"};
    // The kinds form a fourth group with the same rule: "actnTopicLinkFile" is last and stores 3.
    for (int i = 0; i < 4; ++i) {
      TVlxAction& action = Actions.Add(QString::fromLatin1(kinds[i]), QString::fromLatin1(kinds[i]));
      action.SetGroupIndex(10);
      action.SetHandler([this, i] { Scope().Topics().SetTopicKind(Fields->CurrentTopic(), i); });
    }
    // Being in all builds means having no tags, so the handler sets no value but takes each
    // associated tag off the current topic.
    Actions.Add(QStringLiteral("actnTopicIncludedInBuildAll"), QStringLiteral("All Builds")).SetHandler([this] {
      for (const QString& tag : Scope().TopicsTags().GetTagsAssociatedWithTopic(Fields->CurrentTopic()))
        Scope().TopicsTags().DissociateTopicFromTag(Fields->CurrentTopic(), tag);
    });
    Ribbon = std::make_unique<TVlxTopicRibbonFields>(*Fields, Actions);
    Ribbon->show();
  }
  // Takes things down in the reverse of the order in which they were built: the ribbon was given
  // Fields, and Fields was given the session that the base fixture looks after.
  void TearDown() override {
    Ribbon.reset();
    Fields.reset();
    DialogFixture::TearDown();
  }
  // The topic is set first because ShowTopic() takes no argument and shows what Fields has as
  // current. An empty id stands for no topic.
  void Focus(const QString& aTopic) {
    Fields->SetCurrentTopic(aTopic);
    Ribbon->ShowTopic();
  }
  // The names come in the order of registration: header, footer, visibility, kind. Expected lists
  // compared with this result must keep that order.
  QStringList Checked() const {
    QStringList names;
    for (const auto& action : Actions.Actions())
      if (action->Checked()) names.append(action->Name());
    return names;
  }
  // The menu entry of an action or a tag by its text.
  static QAction* Entry(QMenu* aMenu, const QString& aText) {
    // The text must match exactly and the first match wins. Most actions here have their name as
    // their text too, so the tests look them up by names such as "actnTopicHeaderCustom".
    for (QAction* entry : aMenu->actions())
      if (entry->text() == aText) return entry;
    return nullptr;
  }
  // Ctrl+A selects the old contents, so the typed text replaces them instead of being added, and
  // Return commits the entry. Taking a plain QWidget lets the same helper serve line edits and the
  // spin box.
  static void Retype(QWidget* aBox, const QString& aText) {
    aBox->setFocus();
    QTest::keyClick(aBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(aBox, aText);
    QTest::keyClick(aBox, Qt::Key_Return);
  }

  QString A, B;
  // Declared before the ribbon built from it, so it is destroyed later.
  TVlxActionList Actions;
  std::unique_ptr<vlx::app::TVlxTopicFields> Fields;
  std::unique_ptr<TVlxTopicRibbonFields> Ribbon;
};

TEST_F(TopicRibbonFields, TypedBoxesStoreTheirValuesAndShowTheStoredOnes) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  // B takes a help id and a help context first, so that typing the same ones for A below runs into
  // a duplicate.
  topics.SetTopicHelpId(B, QStringLiteral("taken"));
  topics.SetTopicHelpContext(B, 40);
  Focus(A);

  Retype(Ribbon->DescriptionBox(), QStringLiteral("About A"));
  EXPECT_EQ(topics.GetTopicDescription(A), QStringLiteral("About A"));
  Retype(Ribbon->HelpIdBox(), QStringLiteral("taken"));
  // Which id is stored in place of the duplicate is left open. The test asks only that it differs
  // from B's even when case is ignored, and that the box shows it.
  const QString helpId = topics.GetTopicHelpId(A);
  EXPECT_NE(helpId.toLower(), QStringLiteral("taken"));
  EXPECT_EQ(Ribbon->HelpIdBox()->text(), helpId);
  Retype(Ribbon->HelpContextBox(), QStringLiteral("17"));
  EXPECT_EQ(topics.GetTopicHelpContext(A), 17);
  // A help context another topic has is not stored twice; the box shows what was.
  Retype(Ribbon->HelpContextBox(), QStringLiteral("40"));
  EXPECT_NE(topics.GetTopicHelpContext(A), 40);
  EXPECT_EQ(Ribbon->HelpContextBox()->value(), topics.GetTopicHelpContext(A));
  // A text box left without a change stores nothing.
  topics.SetTopicDescription(A, QStringLiteral("set elsewhere"));
  // The description has just been changed past the box. Focus now enters the box and moves on to
  // the next one with no key typed; writing the box's text on every loss of focus could undo that
  // change.
  Ribbon->DescriptionBox()->setFocus();
  Ribbon->HelpIdBox()->setFocus();
  EXPECT_EQ(topics.GetTopicDescription(A), QStringLiteral("set elsewhere"));

  // Another topic shows its own values; B's stay as they were.
  Focus(B);
  EXPECT_EQ(Ribbon->HelpIdBox()->text(), QStringLiteral("taken"));
  EXPECT_EQ(Ribbon->HelpContextBox()->value(), 40);
  EXPECT_TRUE(Ribbon->DescriptionBox()->text().isEmpty());
  // No topic: empty and disabled.
  Focus(QString());
  EXPECT_TRUE(Ribbon->HelpIdBox()->text().isEmpty());
  EXPECT_FALSE(Ribbon->HelpIdBox()->isEnabled());
  EXPECT_FALSE(Ribbon->findChild<QToolButton*>(QStringLiteral("barBtnTopicStatus"))->isEnabled());
}

TEST_F(TopicRibbonFields, OneActionOfEachGroupIsTickedAndTheCustomTextBoxesFollowTheirKinds) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  // Each row gives the values to store, the ticks expected in the order of Checked(), and whether
  // each text box is enabled. A text box is enabled just where its own kind is 1: the second row
  // has header 1 and footer 2, so only the header's box is.
  const struct {
    int Kind, Header, Footer, Visibility;
    QStringList Ticked;
    bool HeaderText, FooterText;
  } cases[] = {
      {0, 0, 0, 0, {"actnTopicHeaderDefault", "actnTopicFooterDefault", "actnTopicVisible", "actnTopicNormal"}, false, false},
      {1, 1, 2, 1, {"actnTopicHeaderCustom", "actnTopicFooterHidden", "actnTopicHiddenInToc", "actnTopicEmpty"}, true, false},
      {3, 2, 1, 2, {"actnTopicHeaderHidden", "actnTopicFooterCustom", "actnTopicHidden", "actnTopicLinkFile"}, false, true},
  };
  for (const auto& c : cases) {
    topics.SetTopicKind(A, c.Kind);
    topics.SetTopicHeaderKind(A, c.Header);
    topics.SetTopicFooterKind(A, c.Footer);
    topics.SetTopicVisibility(A, c.Visibility);
    // Going to B and back makes A newly current after the four writes, so the ribbon has to show
    // the values just stored.
    Focus(B);
    Focus(A);
    EXPECT_EQ(Checked(), c.Ticked) << c.Kind;
    EXPECT_EQ(Ribbon->HeaderTextBox()->isEnabled(), c.HeaderText) << c.Kind;
    EXPECT_EQ(Ribbon->FooterTextBox()->isEnabled(), c.FooterText) << c.Kind;
  }

  // Choosing the custom header in its menu stores the kind, enables the box, and the text typed
  // there is stored and shown as stored.
  topics.SetTopicHeaderKind(A, 0);
  // The last row left A's header kind at 2. It starts from 0 here, so choosing the custom entry is
  // a real change.
  Focus(A);
  auto* header = Ribbon->findChild<QMenu*>(QStringLiteral("barBtnTopicHeaderOptionsMenu"));
  ASSERT_NE(header, nullptr);
  QAction* custom = Entry(header, QStringLiteral("actnTopicHeaderCustom"));
  ASSERT_NE(custom, nullptr);
  // Runs the handler registered in SetUp() with i equal to 1. Focus() is not called afterwards, so
  // the box and the tick have to follow the stored change on their own.
  custom->trigger();
  EXPECT_EQ(topics.GetTopicHeaderKind(A), 1);
  EXPECT_TRUE(Ribbon->HeaderTextBox()->isEnabled());
  EXPECT_TRUE(custom->isChecked());
  Retype(Ribbon->HeaderTextBox(), QStringLiteral("My header"));
  EXPECT_EQ(topics.GetTopicHeaderText(A), QStringLiteral("My header"));
  EXPECT_EQ(Ribbon->HeaderTextBox()->text(), topics.GetTopicHeaderText(A));
  // Choosing the entry that is already ticked leaves it ticked.
  custom->trigger();
  EXPECT_TRUE(custom->isChecked());
  Entry(header, QStringLiteral("actnTopicHeaderHidden"))->trigger();
  EXPECT_EQ(topics.GetTopicHeaderKind(A), 2);
  EXPECT_FALSE(Ribbon->HeaderTextBox()->isEnabled());
  EXPECT_FALSE(custom->isChecked());
}

TEST_F(TopicRibbonFields, StatusMenuShowsTheTopicsStatusDownAndStoresTheOneClicked) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  // A further status gives the menu an entry that is not the topic's current one and so can be
  // chosen.
  const QString draft = Session().VlxStatus->CreateStatus();
  Focus(A);
  QMenu* menu = Ribbon->StatusMenu();
  Ribbon->FillStatusMenu();
  // An entry carries its status id in the tool tip, which is how it is matched to a status here.
  // Entries that are not checkable are not statuses and are skipped.
  QStringList down;
  QAction* draftEntry = nullptr;
  int statuses = 0;
  for (QAction* entry : menu->actions()) {
    if (!entry->isCheckable()) continue;
    ++statuses;
    if (entry->isChecked()) down.append(entry->toolTip());
    if (entry->toolTip() == draft) draftEntry = entry;
  }
  EXPECT_EQ(statuses, int(Session().VlxStatusCache->StatusList().size()));
  EXPECT_EQ(down, QStringList{QString::fromUtf16(vlx::data::DefaultStatusId)});
  ASSERT_NE(draftEntry, nullptr);
  draftEntry->trigger();
  EXPECT_EQ(topics.GetTopicStatusId(A), draft);
  // Filled again when it opens: the same entries, the new status down.
  Ribbon->FillStatusMenu();
  // The count would grow if filling the menu added to the old entries instead of replacing them.
  int after = 0;
  for (QAction* entry : menu->actions()) after += entry->isCheckable();
  EXPECT_EQ(after, statuses);
  // The entries are fetched again because refilling may have replaced them; draftEntry is not used
  // after that point.
  for (QAction* entry : menu->actions())
    if (entry->isCheckable()) EXPECT_EQ(entry->isChecked(), entry->toolTip() == draft) << entry->text().toStdString();
}

TEST_F(TopicRibbonFields, TagButtonsToggleTheTopicsTagsWithTheMenuOpenAndAllBuildsFollows) {
  Scope().Tags().CreateTag(QStringLiteral("Draft"));
  Focus(A);
  QMenu* menu = Ribbon->TagsMenu();
  auto* button = Ribbon->findChild<QToolButton*>(QStringLiteral("barBtnTopicIncludedInBuilds"));
  ASSERT_NE(button, nullptr);
  // Opened by its button: the entries are filled as it opens.
  QTimer::singleShot(0, [&] {
    QAction* draft = Entry(menu, QStringLiteral("Draft"));
    ASSERT_NE(draft, nullptr);
    QAction* allBuilds = menu->findChild<QAction*>(QStringLiteral("barBtnIncludeAllBuilds"));
    ASSERT_NE(allBuilds, nullptr);
    // The topic has no tags yet, which is what "All Builds" stands for.
    EXPECT_TRUE(allBuilds->isChecked());
    EXPECT_FALSE(draft->isChecked());
    // The place is measured once and used for both clicks on the tag, which works because the menu
    // stays open between them.
    const QRect at = menu->actionGeometry(draft);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(Scope().TopicsTags().AreTopicAndTagAssociated(A, QStringLiteral("Draft")));
    EXPECT_TRUE(draft->isChecked());
    EXPECT_FALSE(allBuilds->isChecked());
    Shot(menu, QStringLiteral("topic_tags_menu"));
    // Clicked again: the last tag goes and "All Builds" is down.
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    EXPECT_FALSE(Scope().TopicsTags().AreTopicAndTagAssociated(A, QStringLiteral("Draft")));
    EXPECT_TRUE(allBuilds->isChecked());
    // "All Builds" removes every tag and closes the menu.
    Scope().TopicsTags().AssociateTopicWithTag(A, QStringLiteral("Draft"));
    // The tag was added straight to the store and not by a click, so the fields are refreshed
    // before the menu is used again.
    Fields->RefreshTags();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(allBuilds).center());
    EXPECT_TRUE(Scope().TopicsTags().GetTagsAssociatedWithTopic(A).isEmpty());
    EXPECT_FALSE(menu->isVisible());
    // A failed EXPECT does not stop the test, so closing here ends the menu's event loop even if
    // the click above left it open.
    menu->close();
  });
  // The timer set above fires only in an event loop, and the open menu runs one while this click
  // is still being handled. The checks therefore finish before the click returns, while the locals
  // they refer to still exist.
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(TopicRibbonFields, IconGalleryHasOneItemPerTopicIconButTheRootsAndSetsTheSelectedTopics) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  // 43 icons give 42 items. Empty pictures will do, since the checks read only the icon index kept
  // in each item's user data.
  Ribbon->InitIconGallery(43, [](int) { return QIcon(); });
  QListWidget* gallery = Ribbon->IconGallery();
  ASSERT_EQ(gallery->count(), 42);
  EXPECT_EQ(gallery->item(41)->data(Qt::UserRole).toInt(), 41);
  topics.SetTopicIconIndex(A, 5);
  Focus(A);
  ASSERT_EQ(gallery->selectedItems().size(), 1);
  EXPECT_EQ(gallery->selectedItems().front()->data(Qt::UserRole).toInt(), 5);

  // The click applies to the topics this callback returns: B's icon changes as well, although only
  // A is current.
  Ribbon->SelectedTopicIds = [&] { return QStringList{A, B}; };
  // The gallery has to be visible and laid out for the item's rectangle to be a place that can be
  // clicked.
  gallery->show();
  QTest::mouseClick(gallery->viewport(), Qt::LeftButton, {}, gallery->visualItemRect(gallery->item(7)).center());
  EXPECT_EQ(topics.GetTopicIconIndex(A), 7);
  EXPECT_EQ(topics.GetTopicIconIndex(B), 7);
  EXPECT_EQ(gallery->selectedItems().front()->data(Qt::UserRole).toInt(), 7);
  // A topic with the default icon shows none selected.
  topics.SetTopicIconIndex(B, -1);
  // The click above gave B icon 7 and left that item selected, so showing B with -1 has to clear a
  // selection.
  Focus(B);
  EXPECT_TRUE(gallery->selectedItems().isEmpty());
}

}  // namespace
