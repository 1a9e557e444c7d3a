// Topic fields: getters of missing and null values, setters, the computed header and footer, and
// the uniqueness rules of help ids and help contexts.
#include <QSet>
#include <limits>
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "platform/dataset/errors.h"
#include "tests/data/topics/topics_fixture.h"

namespace vlx::data::test {
namespace {

using dataset::TValue;

class TopicsFieldsTest : public TTopicsTest {
 protected:
  void SetUp() override {
    TTopicsTest::SetUp();
    Add(Root, RootParent, -9999);
    Add(QStringLiteral("T"), Root, 0, 0, QStringLiteral("Topic"), 3);
    Add(QStringLiteral("U"), Root, 1, 0, QStringLiteral("INTRO"), 4);
  }
};

TEST_F(TopicsFieldsTest, GettersOfMissingAndNullValues) {
  ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {TValue("T")}));
  Topics.Source->Edit();
  for (const char* f : {"kind", "headerkind", "footerkind", "iconindex", "helpcontext", "visibility"})
    Topics.Source->FieldByName(QString::fromUtf8(f)).Clear();
  Topics.Source->Post();
  struct TCase {
    const char* Name;
    int (TVlxTopics::*Get)(const QString&);
    int Missing, Null;
  } cases[] = {
      {"kind", &TVlxTopics::GetTopicKind, -1, 0},
      {"visibility", &TVlxTopics::GetTopicVisibility, 0, 0},
      {"header kind", &TVlxTopics::GetTopicHeaderKind, 0, 0},
      {"footer kind", &TVlxTopics::GetTopicFooterKind, 0, 0},
      {"help context", &TVlxTopics::GetTopicHelpContext, 0, 0},
      {"icon index", &TVlxTopics::GetTopicIconIndex, -1, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ((TopicsObject.*c.Get)(QStringLiteral("nope")), c.Missing);
    EXPECT_EQ((TopicsObject.*c.Get)(QStringLiteral("T")), c.Null);
  }
  EXPECT_EQ(TopicsObject.GetTopicCaption(QStringLiteral("nope")), QString());
  EXPECT_EQ(TopicsObject.GetTopicCreationDateTime(QStringLiteral("nope")), 0.0);
}

// Captions and help ids are read from the walk's snapshot while it is current: every change,
// through the object or straight through the table, must show at once.
TEST_F(TopicsFieldsTest, TextsReadAfterAWalkFollowEveryChange) {
  const QString t = QStringLiteral("T");
  TopicsObject.SetTopicCaption(t, QStringLiteral("First"));
  EXPECT_EQ(TopicsObject.GetTopicNext(Root), t);  // builds the snapshot
  EXPECT_EQ(TopicsObject.GetTopicCaption(t), QStringLiteral("First"));
  EXPECT_EQ(TopicsObject.GetTopicHelpId(t), QStringLiteral("First"));  // follows the caption
  TopicsObject.SetTopicCaption(t, QStringLiteral("Second"));
  EXPECT_EQ(TopicsObject.GetTopicCaption(t), QStringLiteral("Second"));
  EXPECT_EQ(TopicsObject.GetTopicNext(Root), t);
  ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {TValue("T")}));
  Topics.Source->Edit();
  Topics.Source->FieldByName(QStringLiteral("caption")).SetAsString(QStringLiteral("Third"));
  Topics.Source->FieldByName(QStringLiteral("helpid")).Clear();
  Topics.Source->Post();
  EXPECT_EQ(TopicsObject.GetTopicCaption(t), QStringLiteral("Third"));
  EXPECT_EQ(TopicsObject.GetTopicHelpId(t), QString());
  EXPECT_EQ(TopicsObject.GetTopicNext(Root), t);
  ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {TValue("T")}));
  Topics.Source->Delete();
  EXPECT_EQ(TopicsObject.GetTopicCaption(t), QString());
  EXPECT_EQ(TopicsObject.GetTopicNext(Root), QStringLiteral("U"));
}

TEST_F(TopicsFieldsTest, SettersStoreAndReadBack) {
  const QString t = QStringLiteral("T");
  EXPECT_EQ(TopicsObject.SetTopicKind(t, 3), 3);
  EXPECT_EQ(TopicsObject.SetTopicKind(t, 300), 44);  // the low 8 bits
  EXPECT_EQ(TopicsObject.SetTopicKind(QStringLiteral("nope"), 1), -1);
  TopicsObject.SetTopicVisibility(t, 2);
  EXPECT_EQ(TopicsObject.GetTopicVisibility(t), 2);
  TopicsObject.SetTopicVisibility(Root, 2);
  EXPECT_EQ(Field(Root, "visibility"), QStringLiteral("<null>"));
  EXPECT_EQ(TopicsObject.GetTopicVisibility(Root), 0);
  EXPECT_EQ(TopicsObject.SetTopicHeaderText(t, QStringLiteral("Head")), QStringLiteral("Head"));
  EXPECT_EQ(TopicsObject.SetTopicHeaderText(QStringLiteral("nope"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(TopicsObject.SetTopicFooterText(t, QStringLiteral("Foot")), QStringLiteral("Foot"));
  TopicsObject.SetTopicDescription(t, QStringLiteral("About"));
  TopicsObject.SetTopicIconIndex(t, 7);
  TopicsObject.SetTopicStatusId(t, QStringLiteral("S1"));
  TopicsObject.SetTopicUrlLink(t, QStringLiteral("https://example.org"));
  TopicsObject.SetTopicUrlFile(t, QStringLiteral("a.pdf"));
  EXPECT_EQ(TopicsObject.GetTopicDescription(t), QStringLiteral("About"));
  EXPECT_EQ(TopicsObject.GetTopicIconIndex(t), 7);
  EXPECT_EQ(TopicsObject.GetTopicStatusId(t), QStringLiteral("S1"));
  EXPECT_EQ(TopicsObject.GetTopicUrlLink(t), QStringLiteral("https://example.org"));
  EXPECT_EQ(TopicsObject.GetTopicUrlFile(t), QStringLiteral("a.pdf"));
  TopicsObject.SetTopicUrlLink(QStringLiteral("nope"), QStringLiteral("x"));
  EXPECT_EQ(Topics.Source->RecordCount(), 3);
}

TEST_F(TopicsFieldsTest, HeaderAndFooterCalculated) {
  const QString t = QStringLiteral("T");
  TopicsObject.SetTopicHeaderText(t, QStringLiteral("Head"));
  TopicsObject.SetTopicFooterText(t, QStringLiteral("Foot"));
  struct TCase {
    int Kind;
    QString Header, Footer;
  } cases[] = {{0, "Caption T", ""}, {1, "Head", "Foot"}, {2, "", ""}, {9, "", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    TopicsObject.SetTopicHeaderKind(t, c.Kind);
    TopicsObject.SetTopicFooterKind(t, c.Kind);
    EXPECT_EQ(TopicsObject.GetTopicHeaderTextCalculated(t), c.Header);
    EXPECT_EQ(TopicsObject.GetTopicFooterTextCalculated(t), c.Footer);  // no projects object: no copyright
  }
}

TEST_F(TopicsFieldsTest, UniqueHelpIds) {
  Add(QStringLiteral("C7"), Root, 2, 0, QStringLiteral("Chapter7"));
  const QString long32 = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEF");
  Add(QStringLiteral("L"), Root, 3, 0, long32);
  for (int k = 1; k <= 9; ++k) Add(QStringLiteral("L%1").arg(k), Root, 3 + k, 0, long32.left(31) + QString::number(k));
  struct TCase {
    QString Base;
    QStringList Filtered;
    QString Expected;
  } cases[] = {
      {"Intro", {}, "Intro1"},    // INTRO is taken, letter case ignored
      {"Intro", {"U"}, "Intro"},  // a topic keeps its own help id
      {"   ", {}, "Newtopic"},
      {"My Topic!", {}, "MyTopic"},
      {QStringLiteral("Caf\u00e9-\u00fcber_1"), {}, "Cafe-uber_1"},
      {"Chapter7", {}, "Chapter8"},
      {QString(40, u'x'), {}, QString(32, u'x')},
      {long32, {}, long32.left(30) + "10"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Base));
    EXPECT_EQ(TopicsObject.GenerateUniqueHelpId(c.Base, c.Filtered), c.Expected);
    EXPECT_TRUE(IsValidHelpId(c.Expected));
  }
  // What a file made elsewhere may hold and the API never stores.
  for (const QString& stored : {QString(), QStringLiteral("a'b"), QStringLiteral("../up"), QStringLiteral("a b"),
                                QStringLiteral(u"caf\u00e9"), QStringLiteral("a.html"), QString(33, u'x'),
                                QStringLiteral("x") + QChar(0)})
    EXPECT_FALSE(IsValidHelpId(stored)) << qPrintable(stored);
  EXPECT_EQ(TopicsObject.SetTopicHelpId(QStringLiteral("T"), QStringLiteral("Intro")), QStringLiteral("Intro1"));
  EXPECT_EQ(TopicsObject.SetTopicHelpId(QStringLiteral("T"), QStringLiteral("Intro1")), QStringLiteral("Intro1"));
  EXPECT_EQ(TopicsObject.SetTopicHelpId(QStringLiteral("nope"), QStringLiteral("x")), QString());
}

// Searches that start at numbers inside runs found taken by earlier searches of the stem, as
// captions such as "Topic 1.11" and "Topic 11.1" give: each finds what a search without the memo
// finds, also after help ids were freed, with an exception of a held help id and with bases cut
// to the width.
TEST(UniqueHelpIdRuns, FindWhatAFullSearchFinds) {
  QSet<QString> taken;
  const auto isTaken = [&](const QString& aCandidate) { return taken.contains(aCandidate.toCaseFolded()); };
  THelpIdRuns runs;
  QStringList bases;
  for (int chapter = 1; chapter <= 30; ++chapter) {
    bases << QStringLiteral("Chapter%1").arg(chapter);
    for (int topic = 1; topic <= 20; ++topic) bases << QStringLiteral("Topic%1%2").arg(chapter).arg(topic);
    bases << QStringLiteral("Topic") << QStringLiteral("TOPIC%1").arg(chapter * 7) << QStringLiteral("topic0%1").arg(chapter)
          << QString(29, u'x') + QString::number(chapter * 37);
  }
  QStringList given;
  for (const QString& base : bases) {
    SCOPED_TRACE(qPrintable(base));
    const QString full = UniqueHelpId(base, isTaken);
    ASSERT_EQ(UniqueHelpId(base, isTaken, &runs), full);
    EXPECT_FALSE(taken.contains(full.toCaseFolded()));
    taken.insert(full.toCaseFolded());
    given << full;
    // Now and then a help id given before is replaced: its number is free again.
    if (given.size() % 7 == 0) {
      const QString freed = given[given.size() / 2];
      taken.remove(freed.toCaseFolded());
      ForgetHelpId(runs, freed);
    }
  }
  // A number freed inside a run is found again.
  for (int k = 1; k <= 5; ++k) {
    const QString id = UniqueHelpId(QStringLiteral("Sample1"), isTaken, &runs);
    EXPECT_EQ(id, QStringLiteral("Sample%1").arg(k));
    taken.insert(id.toCaseFolded());
  }
  taken.remove(QStringLiteral("sample3"));
  ForgetHelpId(runs, QStringLiteral("Sample3"));
  EXPECT_EQ(UniqueHelpId(QStringLiteral("Sample1"), isTaken, &runs), QStringLiteral("Sample3"));
  EXPECT_EQ(UniqueHelpId(QStringLiteral("Sample4"), isTaken, &runs), QStringLiteral("Sample6"));
  // A held help id of the stem let pass turns the memo off: the number it holds is free.
  const QString held = UniqueHelpId(QStringLiteral("Topic111"), isTaken, &runs);
  taken.insert(held.toCaseFolded());
  const QString next = UniqueHelpId(QStringLiteral("Topic111"), isTaken, &runs);  // its run covers held
  EXPECT_NE(next, held);
  taken.insert(next.toCaseFolded());
  const auto exceptHeld = [&](const QString& aCandidate) {
    return aCandidate.toCaseFolded() != held.toCaseFolded() && isTaken(aCandidate);
  };
  EXPECT_EQ(UniqueHelpId(QStringLiteral("Topic111"), exceptHeld, &runs, {held}), held);
}

TEST_F(TopicsFieldsTest, UniqueHelpContexts) {
  EXPECT_EQ(TopicsObject.GenerateUniqueHelpContext(-5, {}), 0);
  EXPECT_EQ(TopicsObject.GenerateUniqueHelpContext(3, {}), 5);
  EXPECT_EQ(TopicsObject.GenerateUniqueHelpContext(3, {QStringLiteral("T")}), 3);
  EXPECT_EQ(TopicsObject.SetTopicHelpContext(QStringLiteral("U"), 3), 4);  // its own 4 is free for it
  EXPECT_EQ(TopicsObject.SetTopicHelpContext(QStringLiteral("nope"), 3), -1);
  // The top of the range is taken: the search goes on from 0, without overflow.
  constexpr int Top = std::numeric_limits<int>::max();
  EXPECT_EQ(TopicsObject.SetTopicHelpContext(QStringLiteral("T"), Top), Top);
  EXPECT_EQ(TopicsObject.SetTopicHelpContext(QStringLiteral("U"), Top), 0);
}

TEST_F(TopicsFieldsTest, CaptionSynchronizesTheHelpIdUnlessSwitchedOff) {
  TopicsObject.SetTopicCaption(QStringLiteral("T"), QStringLiteral("Getting started"));
  EXPECT_EQ(Field("T", "caption"), QStringLiteral("Getting started"));
  EXPECT_EQ(Field("T", "helpid"), QStringLiteral("Gettingstarted"));
  TopicsObject.SetTopicCaption(QStringLiteral("U"), QStringLiteral("Getting started"));
  EXPECT_EQ(Field("U", "helpid"), QStringLiteral("Gettingstarted1"));

  // The switch of the open project (no projects object: the empty project id).
  TTestTable meta(QStringLiteral("projectsmeta"));
  meta.Add({{"idproject", QString()}, {"key", QStringLiteral("synchronizehelpid")}, {"value", QStringLiteral("0")}});
  TVlxProjectsMeta projectsMeta(vlx::data::RunDataSession(), meta.Clone.get());
  vlx::data::RunDataSession().VlxProjectsMeta = &projectsMeta;
  TopicsObject.SetTopicCaption(QStringLiteral("T"), QStringLiteral("Other"));
  vlx::data::RunDataSession().VlxProjectsMeta = nullptr;
  EXPECT_EQ(Field("T", "caption"), QStringLiteral("Other"));
  EXPECT_EQ(Field("T", "helpid"), QStringLiteral("Gettingstarted"));
}

TEST_F(TopicsFieldsTest, AFailedSetterIsCancelledLoggedAndRaised) {
  Topics.Source->SetBusinessRulesID(RefusingRulesId);
  Topics.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(TopicsObject.SetTopicKind(QStringLiteral("T"), 2), dataset::EDatabaseError);
  EXPECT_THROW(TopicsObject.SetTopicUrlLink(QStringLiteral("T"), QStringLiteral("u")), dataset::EDatabaseError);
  RefuseChanges = false;
  EXPECT_EQ(Topics.Clone->State(), dataset::dsBrowse);
  EXPECT_EQ(Field("T", "kind"), QStringLiteral("0"));
  EXPECT_EQ(LoggedTitles(), (QStringList{QStringLiteral("TVlxTopics.SetTopicKind(\"T\", 2)"),
                                         QStringLiteral("TVlxTopics.SetTopicUrlLink(\"T\", \"u\")")}));
}

}  // namespace
}  // namespace vlx::data::test
