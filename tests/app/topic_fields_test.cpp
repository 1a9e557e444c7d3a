// The current topic's ribbon fields, counter, status and tags menus, and the properties panel's
// model, over a small project without widgets: what each shows and what each edit stores.
#include "app/topic_fields/topic_fields.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/commands/project_commands.h"
#include "app/topic_fields/topic_properties_model.h"
#include "data/fixed_ids.h"
#include "data/projects/func_projects.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/messages.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace {

using vlx::app::TVlxTopicFields;
using vlx::app::TVlxTopicPropertiesModel;

// Built during static initialization, so it exists before the first SetUp opens a session and
// lasts until the tests have all run.
vlx::test::TIsolatedHome IsolatedHome;

// Counts the broadcasts of one message.
class TMessageCount : public vlx::services::IVlxMessageReceiver {
 public:
  // Registers a bare pointer to this object, so the destructor has to undo it with the second
  // argument set to true before the memory goes. Counting starts at construction: a test declares
  // the counter just before the edits it wants counted, which leaves its preparation out.
  explicit TMessageCount(unsigned aMsg) : FMsg(aMsg) { vlx::services::RegisterForm(this); }
  ~TMessageCount() override { vlx::services::RegisterForm(this, true); }
  // The comparison adds 1 for the awaited message and 0 for others, so unrelated broadcasts
  // reaching this receiver do not disturb the count.
  void HandleVlxMessage(vlx::services::TVlxMessage& aMessage) override { Count += aMessage.Msg == FMsg; }
  int Count = 0;

 private:
  unsigned FMsg;
};

// Gives each test a new project in its own temporary directory, holding the root topic and one
// ordinary topic, A. Tests that need a second topic create it themselves.
class TopicFields : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    // An empty result counts as failure here. The fatal assertion leaves SetUp, and gtest then
    // skips the test body, so no test runs on a project that was not created.
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("fields.vlx"))).isEmpty());
    Root = Topics().GetProjectTopic();
    A = Topics().CreateTopic();
  }
  // Ends the session while the fixture is still whole. The topic_fields objects and models are
  // locals of the test body, so they are already gone by this point.
  void TearDown() override { FData.reset(); }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  vlx::data::TVlxTopics& Topics() const { return *Session().VlxTopics; }
  // IndexOfName finds the row and the value sits in column 1 beside it. The role matters for rows
  // whose shown text differs from the stored one, such as the aliases row.
  QString Value(const TVlxTopicPropertiesModel& aModel, const char* aName, int aRole = Qt::DisplayRole) const {
    return aModel.data(aModel.IndexOfName(QString::fromLatin1(aName)).siblingAtColumn(1), aRole).toString();
  }
  // Uses the default edit role, as a view's editor would. The result is the model's own answer:
  // false means that it refused the edit.
  bool Edit(TVlxTopicPropertiesModel& aModel, const char* aName, const QString& aValue) const {
    return aModel.setData(aModel.IndexOfName(QString::fromLatin1(aName)).siblingAtColumn(1), aValue);
  }

  // Declared before FData and therefore destroyed after it, so the directory with the project file
  // outlasts the session that has it open.
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  // Topic ids, not objects: each check goes back to the session with them.
  QString Root, A;
};

TEST(TopicFieldTexts, CounterAndAliasesCaptions) {
  // A position above zero gives the "n of m" form. Zero and negative positions fall back to the
  // plain total.
  EXPECT_EQ(vlx::app::TopicCounterCaption(3, 7), QStringLiteral("Topic : 3 of 7"));
  EXPECT_EQ(vlx::app::TopicCounterCaption(0, 7), QStringLiteral("Topics : 7"));
  EXPECT_EQ(vlx::app::TopicCounterCaption(-1, 0), QStringLiteral("Topics : 0"));
  // The count is the number of separators plus one, except that an empty string means none. Empty
  // parts count too, so a lone "|" gives 2.
  const struct {
    const char* Stored;
    const char* Shown;
  } aliases[] = {{"", "0 alias(es)"}, {"a", "1 alias(es)"}, {"a|b|c", "3 alias(es)"}, {"|", "2 alias(es)"}};
  for (const auto& c : aliases) EXPECT_EQ(vlx::app::AliasesCaption(QString::fromLatin1(c.Stored)), QString::fromLatin1(c.Shown)) << c.Stored;
}

TEST_F(TopicFields, CounterGivesTheTopicsIndexInTheWholeTreeAndTheCountWithoutTheRoot) {
  TVlxTopicFields fields(Session());
  // The root has index 0 and is left out of the total, so a project with the root and A shows 1.
  // An empty topic id gives the same total form as the root.
  const struct {
    QString Topic;
    const char* Shown;
  } single[] = {{Root, "Topics : 1"}, {A, "Topic : 1 of 1"}, {{}, "Topics : 1"}};
  for (const auto& c : single) {
    fields.SetCurrentTopic(c.Topic);
    EXPECT_EQ(fields.CounterCaption(), QString::fromLatin1(c.Shown));
  }

  // Walk order: root, A, A's child, B.
  const QString b = Topics().CreateTopic();
  const QString child = Topics().CreateTopic();
  // Fatal, because the positions expected below depend on this move: with the child under A the
  // walk numbers root 0, A 1, child 2 and B 3.
  ASSERT_TRUE(Topics().MoveTopic(child, A, vlx::data::vtamAddChild));
  // The last row is an id that no topic of the project has. It gets the total, 3, instead of a
  // position.
  const struct {
    QString Topic;
    const char* Shown;
  } deeper[] = {{child, "Topic : 2 of 3"}, {b, "Topic : 3 of 3"}, {QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), "Topics : 3"}};
  for (const auto& c : deeper) {
    fields.SetCurrentTopic(c.Topic);
    EXPECT_EQ(fields.CounterCaption(), QString::fromLatin1(c.Shown));
  }
}

TEST_F(TopicFields, RibbonFieldsReadTheTopicAndEnableTheCustomTextsForTheCustomKindOnly) {
  TVlxTopicFields fields(Session());
  // Read before any topic is set: -1 stands for no icon, and the custom header text is disabled.
  const vlx::app::TVlxTopicFieldValues none = fields.Values();
  EXPECT_TRUE(none.HelpId.isEmpty());
  EXPECT_EQ(none.IconIndex, -1);
  EXPECT_FALSE(none.HeaderTextEnabled());

  fields.SetCurrentTopic(A);
  const struct {
    int Kind;
    bool Enabled;
  } kinds[] = {{0, false}, {1, true}, {2, false}};
  // The kinds are stored past the fields object, and Values is called again in each round, so the
  // check covers reading the current state from the topic.
  for (const auto& c : kinds) {
    Topics().SetTopicHeaderKind(A, c.Kind);
    Topics().SetTopicFooterKind(A, c.Kind);
    const vlx::app::TVlxTopicFieldValues v = fields.Values();
    EXPECT_EQ(v.HeaderKind, c.Kind);
    EXPECT_EQ(v.HeaderTextEnabled(), c.Enabled) << c.Kind;
    EXPECT_EQ(v.FooterTextEnabled(), c.Enabled) << c.Kind;
  }

  fields.SetDescription(QStringLiteral("About A"));
  fields.SetHelpId(QStringLiteral("about_a"));
  // The loop left both kinds at 2, where the custom texts are disabled, yet the texts are stored
  // and read back. Enabling is thus a matter for the display and does not guard the setters. Each
  // setter returns the resulting text.
  EXPECT_EQ(fields.SetHeaderText(QStringLiteral("Head")), QStringLiteral("Head"));
  EXPECT_EQ(fields.SetFooterText(QStringLiteral("Foot")), QStringLiteral("Foot"));
  fields.SetHelpContext(QStringLiteral("12"));
  vlx::app::TVlxTopicFieldValues v = fields.Values();
  EXPECT_EQ(v.Description, QStringLiteral("About A"));
  EXPECT_EQ(v.HelpId, QStringLiteral("about_a"));
  EXPECT_EQ(v.HeaderText, QStringLiteral("Head"));
  EXPECT_EQ(v.FooterText, QStringLiteral("Foot"));
  EXPECT_EQ(v.HelpContext, 12);
  // Text that is not a number stores 0 and replaces the earlier 12; it does not leave the old
  // value in place.
  fields.SetHelpContext(QStringLiteral("twelve"));
  EXPECT_EQ(fields.Values().HelpContext, 0);

  // Without a topic the edits store nothing.
  fields.SetCurrentTopic(QString());
  fields.SetDescription(QStringLiteral("lost"));
  // A is checked because it was the current topic until just now, so an edit going to a remembered
  // topic would show up here.
  EXPECT_EQ(Topics().GetTopicDescription(A), QStringLiteral("About A"));
}

TEST_F(TopicFields, StatusMenuShowsTheDefaultStatusForATopicWithoutOne) {
  TVlxTopicFields fields(Session());
  fields.SetCurrentTopic(A);
  const QString defaultStatus = QString::fromUtf16(vlx::data::DefaultStatusId);
  const QString draft = Session().VlxStatus->CreateStatus();
  // Builds the menu anew at each call and gathers every pressed entry. Comparing with a
  // one-element list therefore proves both that the right status is down and that no other is.
  auto down = [&] {
    QStringList ids;
    for (const auto& item : fields.StatusMenu())
      if (item.Down) ids.append(item.Id);
    return ids;
  };
  const std::vector<vlx::app::TVlxStatusMenuItem> menu = fields.StatusMenu();
  ASSERT_EQ(menu.size(), Session().VlxStatusCache->StatusList().size());
  // The image index follows the entry's position in the status list, so both must keep the same
  // order.
  for (int i = 0; i < int(menu.size()); ++i) EXPECT_EQ(menu[i].ImageIndex, i);
  EXPECT_EQ(down(), QStringList{defaultStatus});

  TMessageCount cancels(vlx::app::CMsgCancelEditToc);
  fields.ChooseStatus(draft);
  EXPECT_EQ(cancels.Count, 1);
  EXPECT_EQ(Topics().GetTopicStatusId(A), draft);
  EXPECT_EQ(down(), QStringList{draft});
}

TEST_F(TopicFields, TagsMenuTogglesTagsAndPutsAllBuildsDownWhenNoneIsLeft) {
  Session().VlxTags->CreateTag(QStringLiteral("Draft"));
  Session().VlxTopicsTags->AssociateTopicWithTag(A, QStringLiteral("Draft"));
  TVlxTopicFields fields(Session());
  fields.SetCurrentTopic(A);
  // The tag was stored as "Draft"; the lookup ignores case.
  EXPECT_TRUE(fields.HasTag(QStringLiteral("draft")));

  vlx::app::TVlxTagsMenu menu = fields.TagsMenu();
  EXPECT_FALSE(menu.AllBuildsDown);
  EXPECT_EQ(menu.SystemTags.size(), size_t(Session().VlxTags->GetTagListSystem().size()));
  // Fatal, since the next line reads element 0.
  ASSERT_EQ(menu.CustomTags.size(), 1u);
  EXPECT_TRUE(menu.CustomTags[0].Down);

  TMessageCount cancels(vlx::app::CMsgCancelEditToc);
  const QString html = Session().VlxTags->GetTagListSystem().value(0);
  // The topic's tags go from Draft to Draft plus the system tag, then to the system tag alone. One
  // tag remains, so the all-builds entry stays up.
  fields.ToggleTag(html);
  fields.ToggleTag(QStringLiteral("Draft"));
  menu = fields.TagsMenu();
  EXPECT_FALSE(menu.AllBuildsDown);
  EXPECT_TRUE(menu.SystemTags[0].Down);
  EXPECT_FALSE(menu.CustomTags[0].Down);

  // Removes the last tag, which brings the all-builds entry down. This is the third toggle, and
  // each one broadcast a single cancel message.
  fields.ToggleTag(html);
  EXPECT_TRUE(fields.TagsMenu().AllBuildsDown);
  EXPECT_TRUE(Session().VlxTopicsTags->GetTagsAssociatedWithTopic(A).isEmpty());
  EXPECT_EQ(cancels.Count, 3);
}

TEST_F(TopicFields, IconIsSetOnEveryTopicGiven) {
  const QString b = Topics().CreateTopic();
  TVlxTopicFields fields(Session());
  // The gallery offers one entry fewer than the number given: 43 becomes 42.
  EXPECT_EQ(TVlxTopicFields::IconGalleryCount(43), 42);
  // No current topic was set: the icon goes to the ids passed in, not to a current topic.
  fields.SetIconIndex({A, b}, 7);
  EXPECT_EQ(Topics().GetTopicIconIndex(A), 7);
  EXPECT_EQ(Topics().GetTopicIconIndex(b), 7);
}

TEST_F(TopicFields, PropertiesModelShowsTheCategoriesSystemRowsAndCustomRows) {
  vlx::data::TVlxTopicsProperties& properties = *Session().VlxTopicsProperties;
  const QString b = Topics().CreateTopic();
  // A gets five custom properties and b two, so the later switch from A to b also shows that
  // surplus rows disappear.
  for (int i = 0; i < 5; ++i) properties.SetTopicCustomPropertyValue(A, QStringLiteral("p%1").arg(i), QStringLiteral("v%1").arg(i));
  properties.SetTopicCustomPropertyValue(b, QStringLiteral("Owner"), QStringLiteral("Ann"));
  properties.SetTopicCustomPropertyValue(b, QStringLiteral("Price"), QStringLiteral("3"));
  Session().VlxTopicsMeta->SetItemMetaStringValue(b, QStringLiteral("Aliases"), QStringLiteral("a|b|c"));
  Topics().SetTopicDescription(b, QStringLiteral("About B"));

  TVlxTopicPropertiesModel model(Session());
  ASSERT_EQ(model.rowCount(), 2);
  // These two indexes are used again after each Reload, so the category rows have to stay at rows
  // 0 and 1 whatever topic is loaded.
  const QModelIndex system = model.index(0, 0), custom = model.index(1, 0);
  EXPECT_EQ(model.data(system).toString(), QStringLiteral("System Properties"));
  EXPECT_EQ(model.data(custom, TVlxTopicPropertiesModel::NameRole).toString(), QStringLiteral("vlx_grp_cu5t0m_vlx"));
  EXPECT_EQ(model.data(custom, TVlxTopicPropertiesModel::TagRole).toInt(), -99);
  EXPECT_EQ(model.rowCount(system), 4);
  EXPECT_EQ(Value(model, "vlx_sys_h31pctx_vlx"), QStringLiteral("0"));

  model.Reload(A);
  EXPECT_EQ(model.rowCount(custom), 5);
  model.Reload(b);
  ASSERT_EQ(model.rowCount(custom), 2);
  // Taken only after b is loaded, because rows below the custom category belong to the loaded
  // topic.
  const QModelIndex owner = model.index(0, 0, custom);
  EXPECT_EQ(model.data(owner).toString(), QStringLiteral("Owner"));
  EXPECT_EQ(model.data(owner.siblingAtColumn(1)).toString(), QStringLiteral("Ann"));
  EXPECT_EQ(model.data(owner, TVlxTopicPropertiesModel::TagRole).toInt(), 0);
  EXPECT_TRUE(model.data(owner, TVlxTopicPropertiesModel::NameRole).toString().startsWith(QStringLiteral("cst")));
  EXPECT_EQ(Value(model, "vlx_sys_h3lpaliases_vlx"), QStringLiteral("3 alias(es)"));
  // The display role gives the counted caption, while the edit role gives the stored string with
  // its separators.
  EXPECT_EQ(Value(model, "vlx_sys_h3lpaliases_vlx", Qt::EditRole), QStringLiteral("a|b|c"));
  EXPECT_EQ(Value(model, "vlx_sys_d35cr1pt10n_vlx"), QStringLiteral("About B"));

  // The focused row names the current custom property only for custom rows.
  EXPECT_EQ(model.CustomPropertyAt(owner.siblingAtColumn(1)), QStringLiteral("Owner"));
  EXPECT_TRUE(model.CustomPropertyAt(model.IndexOfName(QStringLiteral("vlx_sys_h31p1d_vlx"))).isEmpty());
  EXPECT_TRUE(model.CustomPropertyAt(custom).isEmpty());
  // Only text and spin rows edit in place; the aliases box is read-only.
  EXPECT_FALSE(model.flags(model.IndexOfName(QStringLiteral("vlx_sys_h3lpaliases_vlx")).siblingAtColumn(1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(owner.siblingAtColumn(1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(custom.siblingAtColumn(1)) & Qt::ItemIsEditable);

  // No topic: no values of the topic shown before, and nothing to edit.
  model.Reload(QString());
  EXPECT_EQ(model.rowCount(custom), 0);
  EXPECT_EQ(Value(model, "vlx_sys_h3lpaliases_vlx"), QStringLiteral("0 alias(es)"));
  EXPECT_TRUE(Value(model, "vlx_sys_d35cr1pt10n_vlx").isEmpty());
  EXPECT_FALSE(Edit(model, "vlx_sys_d35cr1pt10n_vlx", QStringLiteral("lost")));
}

TEST_F(TopicFields, PropertiesModelEditsStoreThroughTheBusinessObjectsAndShowWhatWasStored) {
  const QString b = Topics().CreateTopic();
  // The help id and context that A will be given below are already in use by b, which forces the
  // collision.
  Topics().SetTopicHelpId(b, QStringLiteral("taken"));
  Topics().SetTopicHelpContext(b, 40);
  Session().VlxTopicsProperties->SetTopicCustomPropertyValue(A, QStringLiteral("Owner"), QStringLiteral("Ann"));
  TVlxTopicPropertiesModel model(Session());
  model.Reload(A);

  ASSERT_TRUE(Edit(model, "vlx_sys_h31p1d_vlx", QStringLiteral("taken")));
  const QString stored = Topics().GetTopicHelpId(A);
  // The edit succeeds, but a different id is stored. Lower-casing makes sure that the new id
  // differs by more than case.
  EXPECT_NE(stored.toLower(), QStringLiteral("taken"));
  // The row must show the value read back after storing, not the text typed in.
  EXPECT_EQ(Value(model, "vlx_sys_h31p1d_vlx"), stored);

  ASSERT_TRUE(Edit(model, "vlx_sys_h31pctx_vlx", QStringLiteral("40")));
  EXPECT_NE(Topics().GetTopicHelpContext(A), 40);
  EXPECT_EQ(Value(model, "vlx_sys_h31pctx_vlx"), QString::number(Topics().GetTopicHelpContext(A)));
  ASSERT_TRUE(Edit(model, "vlx_sys_h31pctx_vlx", QStringLiteral("x")));
  EXPECT_EQ(Topics().GetTopicHelpContext(A), 0);

  ASSERT_TRUE(Edit(model, "vlx_sys_d35cr1pt10n_vlx", QStringLiteral("About A")));
  EXPECT_EQ(Topics().GetTopicDescription(A), QStringLiteral("About A"));

  const QModelIndex owner = model.index(0, 1, model.index(1, 0));
  ASSERT_TRUE(model.setData(owner, QStringLiteral("Bob")));
  EXPECT_EQ(Session().VlxTopicsProperties->GetTopicCustomPropertyValue(A, QStringLiteral("Owner")), QStringLiteral("Bob"));
  EXPECT_EQ(model.data(owner).toString(), QStringLiteral("Bob"));
  // Category rows have no value of their own, so an edit in their value column is refused.
  EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("category")));

  // The window reloads the grid on a property change, inside the store: the row still shows it.
  auto events = vlx::di::ServiceLocator<vlx::services::IVlxCliServiceEvents>();
  // Runs while setData is still storing, so the rows may be rebuilt in the middle of the edit. The
  // model must not rely on row data fetched before the store.
  auto reload = events->OnTopicCustomPropertiesChanged().Subscribe([&](const QString&) { model.Reload(model.Topic()); });
  ASSERT_TRUE(model.setData(owner, QStringLiteral("Cy")));
  // The index is fetched anew, since the reload inside the edit may have replaced the row that
  // owner pointed to.
  EXPECT_EQ(model.data(model.index(0, 1, model.index(1, 0))).toString(), QStringLiteral("Cy"));

  // The list editor's result is stored as the list value and shown counted.
  model.SetAliases({QStringLiteral("x"), QStringLiteral("y")});
  EXPECT_EQ(Session().VlxTopicsMeta->GetItemMetaListValue(A, QStringLiteral("Aliases"), nullptr),
            (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(model.Aliases(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(Value(model, "vlx_sys_h3lpaliases_vlx"), QStringLiteral("2 alias(es)"));
}

}  // namespace
