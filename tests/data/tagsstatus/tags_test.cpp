// The tags objects: custom and system tags, the link tables, inclusion by tags and the condition
// lists.
#include "tests/data/tagsstatus/tags_fixture.h"

#include "data/session/data_session.h"
#include "data/topics/func_topics_ex.h"

namespace vlx::data::test {
namespace {

using dataset::TFilter;
using dataset::TValue;

using TagsTest = TTagsStatusTest;

// The cases run in order against one table, so "beta" meets the row that "  Beta  " has just
// created.
TEST_F(TagsTest, CreateTagTrimsRefusesSystemTagsAndKeepsOneRowPerName) {
  struct TCase {
    QString Given, Returned;
  };
  // Trimming comes before the check for system tags, which ignores case: " pdf" and "HTML" both
  // give an empty result. An existing name returns the caller's spelling, "beta", although the row
  // keeps "Beta".
  const TCase cases[] = {{"  Beta  ", "Beta"}, {"beta", "beta"}, {"HTML", ""},      {" pdf", ""},
                         {"   ", ""},          {"", ""},         {"Gamma", "Gamma"}};
  for (const TCase& c : cases) EXPECT_EQ(TagsObject.CreateTag(c.Given), c.Returned) << qPrintable(c.Given);
  EXPECT_EQ(Tags.Rows({"name"}), (QStringList{"name=Beta", "name=Gamma"}));
  EXPECT_EQ(TagsObject.GetTagCount(false), 2);
  // Two custom rows plus the eight system tags.
  EXPECT_EQ(TagsObject.GetTagCount(true), 10);
}

TEST_F(TagsTest, ListsAreSortedIgnoringCaseWithoutDuplicates) {
  // The rows are written straight into the table, because CreateTag would refuse "PDF".
  Tags.Add({{"name", "zeta"}});
  Tags.Add({{"name", "Alpha"}});
  Tags.Add({{"name", "PDF"}});  // a row equal to a system tag, as an old file may hold
  EXPECT_EQ(TagsObject.GetTagListSystem(),
            (QStringList{"chm", "code", "epub", "html", "mobi", "pdf", "qthelp", "word"}));
  // The custom list shows the rows as they are, including the one that equals a system tag.
  EXPECT_EQ(TagsObject.GetTagListCustom(), (QStringList{"Alpha", "PDF", "zeta"}));
  // Three rows and eight system tags give ten entries: "PDF" and "pdf" are merged, and the system
  // spelling stays.
  EXPECT_EQ(TagsObject.GetTagListAll(),
            (QStringList{"Alpha", "chm", "code", "epub", "html", "mobi", "pdf", "qthelp", "word", "zeta"}));
  // The count switches a caller's filter off and puts it back.
  Tags.Clone->SetFilter(TFilter::Equal("name", TValue("zeta")));
  Tags.Clone->SetFiltered(true);
  // The count does not merge equal names: 3 rows + 8 system tags = 11, one more than the full list
  // holds. The filter leaves only "zeta" visible, so 11 also shows that the hidden rows were
  // counted.
  EXPECT_EQ(TagsObject.GetTagCount(true), 11);
  EXPECT_TRUE(Tags.Clone->Filtered());
  EXPECT_EQ(Tags.Clone->RecordCount(), 1);
}

// System tags need no row, yet with the table closed they are not counted, listed or accepted for
// a link either.
TEST_F(TagsTest, NoOpenTableGivesEmptyResults) {
  Tags.Source->Close();
  EXPECT_EQ(TagsObject.GetTagCount(true), 0);
  EXPECT_EQ(TagsObject.CreateTag("Beta"), "");
  EXPECT_TRUE(TagsObject.GetTagListAll().isEmpty());
  EXPECT_FALSE(TopicsTagsObject.AssociateTopicWithTag("T1", "pdf"));
}

TEST_F(TagsTest, AssociationChecksTopicBuildAndTag) {
  TagsObject.CreateTag("Beta");
  struct TCase {
    const char* Topic;
    const char* Tag;
    bool Linked;
  };
  // A link needs an existing topic and a known tag, system or custom. The third case returns true
  // because the link is already there, and adds no row.
  const TCase cases[] = {{"T1", "pdf", true},  {"T1", "Beta", true},
                         {"T1", "BETA", true}, {"T1", "Nothing", false},
                         {"T9", "pdf", false}, {"923BBCA384CB4BD1B935C8C7AA8AB7CC", "pdf", false}};
  for (const TCase& c : cases)
    EXPECT_EQ(TopicsTagsObject.AssociateTopicWithTag(c.Topic, c.Tag), c.Linked) << c.Topic << " " << c.Tag;
  // BETA found the link to Beta; the caller's text is what was stored.
  EXPECT_EQ(TopicsTags.Rows({"idtopic", "tagName"}),
            (QStringList{"idtopic=T1;tagName=pdf", "idtopic=T1;tagName=Beta"}));
  // This question ignores case in both the topic id and the tag, unlike the lookup by tag below.
  EXPECT_TRUE(TopicsTagsObject.AreTopicAndTagAssociated("t1", "PDF"));
  EXPECT_EQ(TopicsTagsObject.GetTagsAssociatedWithTopic("T1"), (QStringList{"pdf", "Beta"}));
  EXPECT_EQ(TopicsTagsObject.GetTopicsAssociatedWithTag("pdf"), (QStringList{"T1"}));
  EXPECT_TRUE(TopicsTagsObject.GetTopicsAssociatedWithTag("PDF").isEmpty());  // filters compare exactly

  EXPECT_TRUE(BuildsTagsObject.AssociateBuildWithTag("BHTML", "Beta"));
  EXPECT_FALSE(BuildsTagsObject.AssociateBuildWithTag("BNONE", "Beta"));
  EXPECT_FALSE(BuildsTagsObject.AssociateBuildWithTag("BHTML", "Nothing"));
  // The refused calls have left no partial rows behind.
  EXPECT_EQ(BuildsTags.Rows({"idbuild", "tagName"}), (QStringList{"idbuild=BHTML;tagName=Beta"}));
}

// Removes links one at a time, then by topic and by tag, checking each time that the other links
// survive.
TEST_F(TagsTest, DissociatingMatchesTheTagIgnoringCase) {
  TagsObject.CreateTag("Beta");
  TopicsTagsObject.AssociateTopicWithTag("T1", "Beta");
  TopicsTagsObject.AssociateTopicWithTag("T2", "Beta");
  BuildsTagsObject.AssociateBuildWithTag("BPDF", "Beta");
  EXPECT_TRUE(TopicsTagsObject.DissociateTopicFromTag("T1", "BETA"));
  EXPECT_FALSE(TopicsTagsObject.AreTopicAndTagAssociated("T1", "Beta"));
  EXPECT_TRUE(TopicsTagsObject.AreTopicAndTagAssociated("T2", "Beta"));
  EXPECT_TRUE(TopicsTagsObject.DissociateTopicFromTag("T1", "Beta"));  // nothing left: still true
  EXPECT_TRUE(BuildsTagsObject.DissociateBuildFromTag("BPDF", "beta"));
  EXPECT_TRUE(BuildsTags.Rows({"idbuild"}).isEmpty());
  // The topic id stays exact.
  EXPECT_TRUE(TopicsTagsObject.DissociateTopicFromTag("t2", "Beta"));
  EXPECT_TRUE(TopicsTagsObject.AreTopicAndTagAssociated("T2", "Beta"));

  // The table now holds T2 with Beta and T1 with pdf, so clearing T2 must leave exactly the other
  // row.
  TopicsTagsObject.AssociateTopicWithTag("T1", "pdf");
  TopicsTagsObject.DissociateAllForTopic("T2");
  EXPECT_EQ(TopicsTags.Rows({"idtopic", "tagName"}), (QStringList{"idtopic=T1;tagName=pdf"}));
  TopicsTagsObject.DissociateAllForTag("pdf");
  EXPECT_TRUE(TopicsTags.Rows({"idtopic"}).isEmpty());
}

TEST_F(TagsTest, DeletingCustomTagsDeletesTheirLinksOnly) {
  TagsObject.CreateTag("Beta");
  TagsObject.CreateTag("Gamma");
  // The links are stored as "beta" and "BETA" while the tag row says "Beta". Deleting the tag has
  // to find them in any spelling, or they would remain without a tag.
  TopicsTagsObject.AssociateTopicWithTag("T1", "beta");
  TopicsTagsObject.AssociateTopicWithTag("T1", "pdf");
  TopicsTagsObject.AssociateTopicWithTag("T2", "Gamma");
  BuildsTagsObject.AssociateBuildWithTag("BHTML", "BETA");
  TagsObject.DeleteCustomTag("  BETA ");
  EXPECT_EQ(Tags.Rows({"name"}), (QStringList{"name=Gamma"}));
  EXPECT_EQ(TopicsTags.Rows({"idtopic", "tagName"}),
            (QStringList{"idtopic=T1;tagName=pdf", "idtopic=T2;tagName=Gamma"}));
  EXPECT_TRUE(BuildsTags.Rows({"idbuild"}).isEmpty());
  // A topic tagged only with a deleted tag is untagged, so every build includes it again.
  TagsObject.DeleteAllCustomTags();
  EXPECT_TRUE(Tags.Rows({"name"}).isEmpty());
  EXPECT_EQ(TopicsTags.Rows({"idtopic", "tagName"}), (QStringList{"idtopic=T1;tagName=pdf"}));
  EXPECT_TRUE(BuildsTagsExObject.IsTopicIncludedInBuild("T2", "BCHM"));
}

TEST_F(TagsTest, TopicIncludedByItsTagsTheBuildsTagsAndKind) {
  TagsObject.CreateTag("Beta");
  TopicsTagsObject.AssociateTopicWithTag("T1", "pdf");
  BuildsTagsObject.AssociateBuildWithTag("BHTML", "PDF");
  BuildsTagsObject.AssociateBuildWithTag("BCHM", "Beta");
  // Added directly to the table. The tag "word" matches neither the kind of BCHM nor its tag Beta.
  TopicsTags.Add({{"idtopic", RootTopic}, {"tagName", "word"}});  // a stray link of the root
  struct TCase {
    const char* Topic;
    const char* Build;
    bool Included;
  };
  // A tagged topic needs one tag that equals the build's kind or one of its linked tags, ignoring
  // case. T1 has pdf: BPDF matches by kind, BHTML by its link "PDF", and BCHM offers only chm and
  // Beta. T2 has no tags and goes into both builds asked. An unknown build does not take T1.
  const TCase cases[] = {{"T1", "BPDF", true},  {"T1", "BHTML", true},
                         {"T1", "BCHM", false}, {"T2", "BCHM", true},
                         {"T2", "BPDF", true},  {"923BBCA384CB4BD1B935C8C7AA8AB7CC", "BCHM", true},
                         {"T1", "BNONE", false}};
  for (const TCase& c : cases)
    EXPECT_EQ(BuildsTagsExObject.IsTopicIncludedInBuild(c.Topic, c.Build), c.Included) << c.Topic << " " << c.Build;
}

// A condition list is a plain string list owned by the caller and changed in place through the
// pointer.
TEST_F(TagsTest, ConditionLists) {
  TagsObject.CreateTag("Beta");
  QStringList list;
  // Unknown tags are dropped silently, so the list stays empty.
  BuildsTagsExObject.ConditionAdd("Nothing", &list);
  EXPECT_TRUE(list.isEmpty());
  BuildsTagsExObject.ConditionAdd("Beta", &list);
  BuildsTagsExObject.ConditionAdd("beta", &list);
  BuildsTagsExObject.ConditionAdd("pdf", &list);
  // Added tags are stored in upper case, and "beta" adds no second entry. Code that compares
  // entries with tag names has to ignore case.
  EXPECT_EQ(list, (QStringList{"BETA", "PDF"}));
  EXPECT_TRUE(BuildsTagsExObject.ConditionRemove("Pdf", &list));
  EXPECT_FALSE(BuildsTagsExObject.ConditionRemove("pdf", &list));
  EXPECT_EQ(list, (QStringList{"BETA"}));
  // Replaces the list by all known tags that were not in it. "BETA" excludes "Beta", which leaves
  // the eight system tags, now in their own spelling.
  BuildsTagsExObject.ConditionInvert(&list);
  EXPECT_EQ(list, (QStringList{"chm", "code", "epub", "html", "mobi", "pdf", "qthelp", "word"}));
  // Discards the content and fills in every known tag, one custom and eight system tags.
  BuildsTagsExObject.ConditionReset(&list);
  EXPECT_EQ(list, (QStringList{"Beta", "chm", "code", "epub", "html", "mobi", "pdf", "qthelp", "word"}));
  // A null list is left alone.
  BuildsTagsExObject.ConditionAdd("pdf", nullptr);
  EXPECT_FALSE(BuildsTagsExObject.ConditionRemove("pdf", nullptr));
  BuildsTagsExObject.ConditionInvert(nullptr);
  BuildsTagsExObject.ConditionReset(nullptr);
}

// With the rule refusing the change, CreateTag must log, pass the exception on and leave the table
// usable.
TEST_F(TagsTest, FailuresAreLoggedUnderTheOperationAndTheAppendCancelled) {
  Tags.Source->SetBusinessRulesID(RefusingRulesId);
  Tags.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_ANY_THROW(TagsObject.CreateTag("Beta"));
  // A clone left in insert state would carry the unfinished row into the next operation, so the
  // append has to be cancelled.
  EXPECT_EQ(Tags.Clone->State(), dataset::dsBrowse);
  EXPECT_TRUE(Tags.Rows({"name"}).isEmpty());
  EXPECT_EQ(LoggedTitles(), (QStringList{"TVlxTags.CreateTag(\"Beta\")"}));
}

// Uses one topicsEx for the whole test and never tells it about a change, so each new answer shows
// that it follows the tables of tags, links and topics.
TEST_F(TagsTest, GeneratedTopicsFollowTagAndStatusRulesAndTheirChanges) {
  vlx::data::RunDataSession().InstallTopicBuildRules();
  TVlxTopicsEx topicsEx(vlx::data::RunDataSession(), Topics.Clone.get());
  // Collects the ids in the fixed order T1, T2, so the expected lists do not depend on row order.
  const auto generated = [&](const char* aBuild) {
    QStringList ids;
    for (const QString& id : {QStringLiteral("T1"), QStringLiteral("T2")})
      if (topicsEx.GetTopicIsGeneratedForBuild(id, aBuild, false, false)) ids << id;
    return ids;
  };
  EXPECT_EQ(generated("BCHM"), (QStringList{"T1", "T2"}));
  TopicsTagsObject.AssociateTopicWithTag("T1", "pdf");
  // The tag pdf takes T1 out of BCHM but not out of BPDF, whose kind is pdf.
  EXPECT_EQ(generated("BCHM"), (QStringList{"T2"}));
  EXPECT_EQ(generated("BPDF"), (QStringList{"T1", "T2"}));
  // A build limited to "Needs Review" leaves out topics without status.
  BuildsStatusObject.AssociateBuildWithStatus("BPDF", ReviewStatus);
  // T1 still passes the tag rule for BPDF and drops out by status alone: a topic has to pass both
  // rules.
  EXPECT_TRUE(generated("BPDF").isEmpty());
  TopicsObject.SetTopicStatusId("T2", ReviewStatus);
  EXPECT_EQ(generated("BPDF"), (QStringList{"T2"}));
  // Deleting the link alone (no field edit) also counts as a change.
  TopicsTagsObject.DissociateAllForTopic("T1");
  EXPECT_EQ(generated("BCHM"), (QStringList{"T1", "T2"}));
  // The rules live in the session, which outlasts this test, so they are removed for the tests
  // that follow.
  vlx::data::RunDataSession().VlxTopicBuildRules = {};
}

}  // namespace
}  // namespace vlx::data::test
