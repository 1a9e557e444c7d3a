// The topic tree's root and caption operations, topic-keyword links and custom topic properties.
#include "data/topics/func_topics.h"

#include "data/session/data_session.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_properties.h"
#include "platform/dataset/errors.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {
namespace {

using dataset::TFilter;
using dataset::TValue;

// The id constants are UTF-16 literals, so they are converted once here and then compared as
// ordinary QString values throughout the tests.
const QString Root = QString::fromUtf16(RootTopicId);
const QString RootKeyword = QString::fromUtf16(RootKeywordId);
// Both ids contain upper-case letters, so toLower() gives a different string. The tests use that
// form as an id that must not match. The first characters, A and F, also give the two rows
// different captions.
const QString T1 = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");
const QString T2 = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
const QString K1 = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString K2 = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");

// The topics and keywords clones with the run session's objects over them, as the start-up loader sets them.
class FuncTopicsTest : public TFuncTest {
 protected:
  // Rows go in as Root, T1, T2, so T2 is record 3 and Last() lands on it. The cursor checks in the
  // tests depend on this order. The base SetUp runs before the tables are filled.
  void SetUp() override {
    TFuncTest::SetUp();
    for (const QString& id : {Root, T1, T2})
      Topics.Add({{"idtopics", id}, {"caption", QStringLiteral("Caption ") + id.left(1)}});
    for (const QString& id : {RootKeyword, K1, K2}) Keywords.Add({{"idkeywords", id}});
    // The link and property objects take no topic or keyword object in their constructors. Their
    // changes are refused once these session pointers are null, so the pointers must be set before
    // a test body runs.
    vlx::data::RunDataSession().VlxTopics = &TopicsObject;
    vlx::data::RunDataSession().VlxKeywords = &KeywordsObject;
  }
  // The session is reached through a function and outlasts the fixture, while the two objects are
  // fixture members. Clearing the pointers here keeps the session from holding addresses of
  // destroyed objects.
  void TearDown() override {
    vlx::data::RunDataSession().VlxTopics = nullptr;
    vlx::data::RunDataSession().VlxKeywords = nullptr;
  }
  // The tables must be declared before the objects, because each object takes its table's clone
  // while it is being constructed. Members are destroyed in reverse order, so the objects also go
  // before the clones they point to.
  TTestTable Topics{QStringLiteral("topics")};
  TTestTable Keywords{QStringLiteral("keywords")};
  TVlxTopics TopicsObject{vlx::data::RunDataSession(), Topics.Clone.get()};
  TVlxKeywords KeywordsObject{vlx::data::RunDataSession(), Keywords.Clone.get()};
};

// The cursor is parked on the last row first, so a lookup of Root or T1 that moved it and did not
// put it back would show up in RecNo and GetCurrentTopic at the end.
TEST_F(FuncTopicsTest, ProjectTopicAndCaptionsWithoutMovingTheCursor) {
  Topics.Clone->Last();
  EXPECT_EQ(TopicsObject.GetProjectTopic(), Root);
  EXPECT_EQ(TopicsObject.GetTopicCaption(T1), QStringLiteral("Caption A"));
  // Ids are compared with regard to letter case, so the lower-case form of T1 is as unknown as
  // "nope". Both answer an empty caption and raise nothing.
  EXPECT_EQ(TopicsObject.GetTopicCaption(T1.toLower()), QString());
  EXPECT_EQ(TopicsObject.GetTopicCaption(QStringLiteral("nope")), QString());
  TopicsObject.SetTopicCaption(T1, QStringLiteral("New\tcaption"));
  // Setting a caption for an unknown id is silently ignored. The record count of 3 below proves
  // that no row was appended for it.
  TopicsObject.SetTopicCaption(QStringLiteral("nope"), QStringLiteral("x"));
  EXPECT_EQ(TopicsObject.GetTopicCaption(T1), QStringLiteral("New\tcaption"));
  EXPECT_EQ(Topics.Source->RecordCount(), 3);
  EXPECT_EQ(Topics.Clone->RecNo(), 3);
  EXPECT_EQ(TopicsObject.GetCurrentTopic(), T2);
}

TEST_F(FuncTopicsTest, ProjectTopicIsEmptyWithoutTheRootRow) {
  // The row is deleted through the source table while the object reads through the clone. The
  // empty answer shows that GetProjectTopic looks for the row and does not simply return the
  // constant.
  ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {TValue(Root)}));
  Topics.Source->Delete();
  EXPECT_EQ(TopicsObject.GetProjectTopic(), QString());
}

TEST_F(FuncTopicsTest, AFailedCaptionPostIsCancelledLoggedAndRaised) {
  // The 300 characters are more than the caption field accepts, so the post fails after the edit
  // has begun.
  const QString tooLong(300, u'c');
  EXPECT_THROW(TopicsObject.SetTopicCaption(T1, tooLong), dataset::EDatabaseError);
  // Browse state means the failed edit was cancelled. Left open, the row would keep the rejected
  // text pending, and the next read of the caption could return it.
  EXPECT_EQ(Topics.Clone->State(), dataset::dsBrowse);
  EXPECT_EQ(TopicsObject.GetTopicCaption(T1), QStringLiteral("Caption A"));
  // The log title holds the method name with both arguments. The two-argument form of arg() fills
  // both places in one pass, so a percent sign inside a value would not be taken for a
  // placeholder.
  EXPECT_EQ(LoggedTitles(), QStringList{QStringLiteral("TVlxTopics.SetTopicCaption(\"%1\", \"%2\")").arg(T1, tooLong)});
}

TEST_F(FuncTopicsTest, CurrentTopicFollowsTheCloneCursor) {
  Topics.Clone->Locate(QStringLiteral("idtopics"), {TValue(T1)});
  EXPECT_EQ(TopicsObject.GetCurrentTopic(), T1);
  // After the close the readers answer empty, and the SetTopicCaption call below must return
  // without raising. A null dataset gets the same empty answer as a closed one.
  Topics.Clone->Close();
  EXPECT_EQ(TopicsObject.GetCurrentTopic(), QString());
  EXPECT_EQ(TopicsObject.GetProjectTopic(), QString());
  EXPECT_EQ(TopicsObject.GetTopicCaption(T1), QString());
  TopicsObject.SetTopicCaption(T1, QStringLiteral("x"));
  EXPECT_EQ(TVlxTopics(vlx::data::RunDataSession(), nullptr).GetCurrentTopic(), QString());
}

// ---- topic-keyword links ----

class FuncTopicsKeywordsTest : public FuncTopicsTest {
 protected:
  // The rows are read independently of the clone's state: the tests still get them while the clone
  // is filtered and after it has been closed.
  QStringList LinkRows() const { return Links.Rows({QStringLiteral("idtopic"), QStringLiteral("idkeyword")}); }
  TTestTable Links{QStringLiteral("topics_keywords")};
  TVlxTopicsKeywords Object{vlx::data::RunDataSession(), Links.Clone.get()};
};

TEST_F(FuncTopicsKeywordsTest, AssociatingTwiceKeepsOneRowAndAnswersTrueBothTimes) {
  // Associating looks up the topic and the keyword in the other two tables. Their cursors start on
  // record 3, so the checks at the end can tell whether those lookups left them elsewhere.
  Topics.Clone->Last();
  Keywords.Clone->Last();
  EXPECT_FALSE(Object.AreTopicAndKeywordAssociated(T1, K1));
  EXPECT_TRUE(Object.AssociateTopicWithKeyword(T1, K1));
  // The second call finds the existing pair and answers true without adding a row. Four successful
  // calls therefore leave three rows: T1 with K1, T1 with K2, and T2 with K1.
  EXPECT_TRUE(Object.AssociateTopicWithKeyword(T1, K1));
  EXPECT_TRUE(Object.AssociateTopicWithKeyword(T1, K2));
  EXPECT_TRUE(Object.AssociateTopicWithKeyword(T2, K1));
  EXPECT_EQ(LinkRows().size(), 3);
  EXPECT_TRUE(Object.AreTopicAndKeywordAssociated(T1, K1));
  EXPECT_FALSE(Object.AreTopicAndKeywordAssociated(T2, K2));
  // The lists come back in the order in which the links were added.
  EXPECT_EQ(Object.GetKeywordsAssociatedWithTopic(T1), (QStringList{K1, K2}));
  EXPECT_EQ(Object.GetTopicsAssociatedWithKeyword(K1), (QStringList{T1, T2}));
  EXPECT_TRUE(Object.GetTopicsAssociatedWithKeyword(RootKeyword).isEmpty());
  // The other objects' cursors stay where they were.
  EXPECT_EQ(Topics.Clone->RecNo(), 3);
  EXPECT_EQ(Keywords.Clone->RecNo(), 3);
}

TEST_F(FuncTopicsKeywordsTest, AssociateRefusesRootsAndUnknownItems) {
  // The cases cover a root on either side, an unknown id on either side, and a known id in the
  // wrong letter case on either side. The other half of each pair is valid, so the refusal can
  // come from one cause only.
  const struct {
    QString Topic, Keyword;
  } refused[] = {
      {Root, K1},         {T1, RootKeyword}, {QStringLiteral("unknown"), K1}, {T1, QStringLiteral("unknown")},
      {T1.toLower(), K1}, {T1, K1.toLower()}};
  for (const auto& c : refused)
    EXPECT_FALSE(Object.AssociateTopicWithKeyword(c.Topic, c.Keyword)) << c.Topic.toStdString();
  // Without the session's topic or keyword object nothing can be found.
  vlx::data::RunDataSession().VlxKeywords = nullptr;
  // T1 and K1 are both valid and were accepted in the test above, so the missing keyword object is
  // what causes this refusal.
  EXPECT_FALSE(Object.AssociateTopicWithKeyword(T1, K1));
  EXPECT_TRUE(LinkRows().isEmpty());
}

TEST_F(FuncTopicsKeywordsTest, DissociateDeletesEveryRowOfThePairOnly) {
  // The duplicate pair is written straight into the table, because AssociateTopicWithKeyword would
  // keep a single row. Dissociating must then remove both copies.
  for (int i = 0; i < 2; ++i) Links.Add({{"idtopic", T1}, {"idkeyword", K1}});
  Links.Add({{"idtopic", T1}, {"idkeyword", K2}});
  Links.Add({{"idtopic", T2}, {"idkeyword", K1}});
  // The caller's filter shows the K1 rows and hides the link from T1 to K2. The deletion has to
  // work with this filter on and leave it as it was.
  Links.Clone->SetFilter(TFilter::Equal(QStringLiteral("idkeyword"), TValue(K1)));
  Links.Clone->SetFiltered(true);
  EXPECT_TRUE(Object.DissociateTopicFromKeyword(T1, K1));
  // No row links T2 with K2, yet the answer is true: the pair is not associated afterwards, which
  // is what was asked for.
  EXPECT_TRUE(Object.DissociateTopicFromKeyword(T2, K2));
  EXPECT_EQ(LinkRows(), (QStringList{QStringLiteral("idtopic=%1;idkeyword=%2").arg(T1, K2),
                                     QStringLiteral("idtopic=%1;idkeyword=%2").arg(T2, K1)}));
  EXPECT_TRUE(Links.Clone->Filtered());
  // Two links remain in the table, but the clone counts one, T2 with K1, because the filter on K1
  // is still in force.
  EXPECT_EQ(Links.Clone->RecordCount(), 1);
}

TEST_F(FuncTopicsKeywordsTest, RefusedPostsAndDeletesReachTheCallerLogged) {
  // The link must exist before the refusing rules are switched on, so that the later delete has a
  // row on which to fail.
  Links.Add({{"idtopic", T1}, {"idkeyword", K1}});
  Links.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(Object.AssociateTopicWithKeyword(T2, K2), dataset::EDatabaseError);
  EXPECT_THROW(Object.DissociateTopicFromKeyword(T1, K1), dataset::EDatabaseError);
  // Both the refused append and the refused delete leave the clone in browse state with its one
  // row. The log holds one entry per failure, in call order.
  EXPECT_EQ(Links.Clone->State(), dataset::dsBrowse);
  EXPECT_EQ(LinkRows().size(), 1);
  EXPECT_EQ(LoggedTitles(),
            (QStringList{QStringLiteral("TVlxTopicsKeywords.AssociateTopicWithKeyword(\"%1\", \"%2\")").arg(T2, K2),
                         QStringLiteral("TVlxTopicsKeywords.DissociateTopicFromKeyword(\"%1\", \"%2\")").arg(T1, K1)}));
}

TEST_F(FuncTopicsKeywordsTest, WithoutAnOpenProjectEverythingIsEmpty) {
  Links.Add({{"idtopic", T1}, {"idkeyword", K1}});
  // Closing the clone leaves the stored row in place, so the answers below come from the closed
  // state and not from an empty table.
  Links.Clone->Close();
  EXPECT_FALSE(Object.AreTopicAndKeywordAssociated(T1, K1));
  EXPECT_FALSE(Object.AssociateTopicWithKeyword(T2, K2));
  // False here differs from the open table, where dissociating a pair that has no row answers
  // true.
  EXPECT_FALSE(Object.DissociateTopicFromKeyword(T1, K1));
  EXPECT_TRUE(Object.GetKeywordsAssociatedWithTopic(T1).isEmpty());
  EXPECT_TRUE(Object.GetTopicsAssociatedWithKeyword(K1).isEmpty());
  EXPECT_EQ(LinkRows().size(), 1);
}

// ---- custom properties ----

class FuncTopicsPropertiesTest : public FuncTopicsTest {
 protected:
  QStringList PropertyRows() const {
    return Properties.Rows({QStringLiteral("idtopic"), QStringLiteral("key"), QStringLiteral("value")});
  }
  // Builds the text in the same field order as PropertyRows, so expected and actual rows can be
  // compared as plain strings.
  static QString Row(const QString& aTopic, const char* aKey, const char* aValue) {
    return QStringLiteral("idtopic=%1;key=%2;value=%3").arg(aTopic, QString::fromUtf8(aKey), QString::fromUtf8(aValue));
  }
  TTestTable Properties{QStringLiteral("topicsproperties")};
  TVlxTopicsProperties Object{vlx::data::RunDataSession(), Properties.Clone.get()};
};

TEST_F(FuncTopicsPropertiesTest, NamesMatchIgnoringCaseAndKeepTheirFirstSpelling) {
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("blue"));
  // The name matches "Color" without regard to case, so the value becomes "red" in the same row
  // and the stored spelling stays "Color". T2 has no such property yet, so its own spelling
  // "COLOR" is kept in a new row.
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("color"), QStringLiteral("red"));
  Object.SetTopicCustomPropertyValue(T2, QStringLiteral("COLOR"), QStringLiteral("green"));
  EXPECT_EQ(PropertyRows(), (QStringList{Row(T1, "Color", "red"), Row(T2, "COLOR", "green")}));
  EXPECT_TRUE(Object.GetTopicCustomPropertyExists(T1, QStringLiteral("cOLOR")));
  // Only the property name ignores letter case. The topic id must match exactly.
  EXPECT_FALSE(Object.GetTopicCustomPropertyExists(T1.toLower(), QStringLiteral("Color")));
  EXPECT_FALSE(Object.GetTopicCustomPropertyExists(T1, QStringLiteral("Size")));
  EXPECT_EQ(Object.GetTopicCustomPropertyValue(T1, QStringLiteral("COLOR")), QStringLiteral("red"));
  EXPECT_EQ(Object.GetTopicCustomPropertyValue(T1, QStringLiteral("Size")), QString());
}

TEST_F(FuncTopicsPropertiesTest, SetDoesNothingForAnUnknownTopic) {
  Object.SetTopicCustomPropertyValue(QStringLiteral("unknown"), QStringLiteral("p"), QStringLiteral("v"));
  Object.SetTopicCustomPropertyValue(T1.toLower(), QStringLiteral("p"), QStringLiteral("v"));
  // Without the session's topic object not even T1 can be confirmed as a topic, so the property is
  // not stored.
  vlx::data::RunDataSession().VlxTopics = nullptr;
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("p"), QStringLiteral("v"));
  EXPECT_TRUE(PropertyRows().isEmpty());
}

TEST_F(FuncTopicsPropertiesTest, NullValuesReadEmptyAndTheListHoldsOnlyTheTopicsRows) {
  // The row is added directly and without a value, which leaves that field null. Reading it gives
  // the same empty string as a missing property, so GetTopicCustomPropertyExists is what tells the
  // two apart.
  Properties.Add({{"idtopic", T1}, {"key", QStringLiteral("empty")}});
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("b"), QStringLiteral("2"));
  Object.SetTopicCustomPropertyValue(T2, QStringLiteral("c"), QStringLiteral("3"));
  EXPECT_EQ(Object.GetTopicCustomPropertyValue(T1, QStringLiteral("empty")), QString());
  EXPECT_TRUE(Object.GetTopicCustomPropertyExists(T1, QStringLiteral("empty")));
  const TVlxTopicsPropertyInfoArray list = Object.GetTopicCustomPropertiesList(T1);
  // An assertion that ends the test is needed here, since the lines below index the list. The
  // entries follow table order, not name order: "empty" was added before "b".
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].key, QStringLiteral("empty"));
  EXPECT_EQ(list[0].value, QString());
  EXPECT_EQ(list[1].key, QStringLiteral("b"));
  EXPECT_EQ(list[1].value, QStringLiteral("2"));
  EXPECT_EQ(list[1].topicid, T1);
  EXPECT_TRUE(Object.GetTopicCustomPropertiesList(QStringLiteral("unknown")).empty());
}

TEST_F(FuncTopicsPropertiesTest, RenameRefusesATakenNameAndAMissingProperty) {
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("red"));
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Size"), QStringLiteral("9"));
  Object.SetTopicCustomPropertyValue(T2, QStringLiteral("Shade"), QStringLiteral("dark"));
  // A change of letter case alone is refused too, because the new name already matches the
  // property being renamed.
  EXPECT_FALSE(Object.RenameTopicCustomProperty(T1, QStringLiteral("Color"), QStringLiteral("color")));
  EXPECT_FALSE(Object.RenameTopicCustomProperty(T1, QStringLiteral("Color"), QStringLiteral("SIZE")));
  EXPECT_FALSE(Object.RenameTopicCustomProperty(T1, QStringLiteral("Weight"), QStringLiteral("Mass")));
  // The old name is found in another letter case and the new one is stored as given. T2 already
  // has a "Shade", but names need to be unique within one topic only.
  EXPECT_TRUE(Object.RenameTopicCustomProperty(T1, QStringLiteral("color"), QStringLiteral("Shade")));
  EXPECT_EQ(PropertyRows(), (QStringList{Row(T1, "Shade", "red"), Row(T1, "Size", "9"), Row(T2, "Shade", "dark")}));
}

TEST_F(FuncTopicsPropertiesTest, DeleteRemovesOnlyTheNamedPropertyOfTheTopic) {
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("red"));
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Size"), QStringLiteral("9"));
  Object.SetTopicCustomPropertyValue(T2, QStringLiteral("Color"), QStringLiteral("blue"));
  // "COLOR" removes T1's "Color" and leaves the property of the same name on T2. Deleting a
  // missing name changes nothing and raises nothing.
  Object.DeleteTopicCustomProperty(T1, QStringLiteral("COLOR"));
  Object.DeleteTopicCustomProperty(T1, QStringLiteral("Missing"));
  EXPECT_EQ(PropertyRows(), (QStringList{Row(T1, "Size", "9"), Row(T2, "Color", "blue")}));
}

TEST_F(FuncTopicsPropertiesTest, FailedChangesAreNeverSilentlyDropped) {
  // This value is stored before the rules begin to refuse, so that the update, rename and delete
  // below have a row to work on.
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("red"));
  Properties.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("blue")),
               dataset::EDatabaseError);
  EXPECT_THROW(Object.SetTopicCustomPropertyValue(T1, QStringLiteral("New"), QStringLiteral("x")),
               dataset::EDatabaseError);
  // Renaming reports the refused post as false where setting and deleting raise. It still writes
  // its log entry, so four failures give four titles.
  EXPECT_FALSE(Object.RenameTopicCustomProperty(T1, QStringLiteral("Color"), QStringLiteral("Hue")));
  EXPECT_THROW(Object.DeleteTopicCustomProperty(T1, QStringLiteral("Color")), dataset::EDatabaseError);
  EXPECT_EQ(Properties.Clone->State(), dataset::dsBrowse);
  // The filter must be off again after the failures, or later readers of the shared clone would
  // see just part of the table.
  EXPECT_FALSE(Properties.Clone->Filtered());
  EXPECT_EQ(PropertyRows(), QStringList{Row(T1, "Color", "red")});
  EXPECT_EQ(LoggedTitles(),
            (QStringList{
                QStringLiteral("TVlxTopicsProperties.SetTopicCustomPropertyValue(\"%1\", \"Color\", \"blue\")").arg(T1),
                QStringLiteral("TVlxTopicsProperties.SetTopicCustomPropertyValue(\"%1\", \"New\", \"x\")").arg(T1),
                QStringLiteral("TVlxTopicsProperties.RenameTopicCustomProperty(\"%1\", \"Color\", \"Hue\")").arg(T1),
                QStringLiteral("TVlxTopicsProperties.DeleteTopicCustomProperty(\"%1\", \"Color\")").arg(T1)}));
}

TEST_F(FuncTopicsPropertiesTest, WithoutAnOpenProjectQueriesAreEmptyAndChangesDoNothing) {
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("red"));
  Properties.Clone->Close();
  EXPECT_TRUE(Object.GetTopicCustomPropertiesList(T1).empty());
  EXPECT_FALSE(Object.GetTopicCustomPropertyExists(T1, QStringLiteral("Color")));
  EXPECT_EQ(Object.GetTopicCustomPropertyValue(T1, QStringLiteral("Color")), QString());
  EXPECT_FALSE(Object.RenameTopicCustomProperty(T1, QStringLiteral("Color"), QStringLiteral("Hue")));
  // Setting and deleting return nothing, so the unchanged row "Color" with "red" is the evidence
  // that neither touched the table.
  Object.SetTopicCustomPropertyValue(T1, QStringLiteral("Color"), QStringLiteral("blue"));
  Object.DeleteTopicCustomProperty(T1, QStringLiteral("Color"));
  EXPECT_EQ(PropertyRows(), QStringList{Row(T1, "Color", "red")});
}

}  // namespace
}  // namespace vlx::data::test
