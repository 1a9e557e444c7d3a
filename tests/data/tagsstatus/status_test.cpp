// Statuses, their icon cache and build statuses.
#include <QColor>

#include "data/session/data_session.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/graphics.h"
#include "tests/data/tagsstatus/tags_fixture.h"
#include "tests/support/run/run_services.h"

namespace vlx::data::test {
namespace {

// Extends the tag and status fixture by two statuses, so the tests start from four rows numbered 0
// to 3: Complete, Needs Review, S2 and S3. The tests call the status objects, which work over
// clone tables, and read the result back through the same objects or straight from the rows. The
// container is built first because the cache test fetches its event service from the locator.
class StatusTest : public TTagsStatusTest {
 protected:
  void SetUp() override {
    vlx::test::BuildTestContainerOnce();
    TTagsStatusTest::SetUp();
    Status.Add({{"idstatus", "S2"}, {"caption", "Draft"}, {"order", "2"}, {"color", "0"}});
    // Colours hold red in the lowest byte, so 16711680, which is 0xFF0000, is pure blue, and the 0
    // of S2 is black.
    Status.Add({{"idstatus", "S3"}, {"caption", "Outdated"}, {"order", "3"}, {"color", "16711680"}});
  }
  // "id@order" in status order.
  QStringList Order() {
    QStringList ids;
    for (const TVlxStatusInfo& s : StatusObject.GetStatusList()) ids << s.Id + u'@' + QString::number(s.Order);
    return ids;
  }
  // Shortens the two long ids so that expected lists stay readable. Any other id passes through
  // unchanged, which lets a newly created id be compared in full.
  static QString Short(const QString& anId) {
    if (anId == CompleteStatus) return QStringLiteral("C");
    if (anId == ReviewStatus) return QStringLiteral("R");
    return anId;
  }
  // Gives position and number together: the fixture's rows read C@0, R@1, S2@2, S3@3. A wrong
  // sequence and a wrong renumbering both show up in one comparison.
  QStringList ShortOrder() {
    QStringList ids;
    for (const TVlxStatusInfo& s : StatusObject.GetStatusList()) ids << Short(s.Id) + u'@' + QString::number(s.Order);
    return ids;
  }
};

// The highest order in the fixture is 3, so the new status gets 4. The id is made at run time, so
// only its length can be checked.
TEST_F(StatusTest, CreateStatusIsPlacedLastWithARandomColour) {
  const QString id = StatusObject.CreateStatus();
  EXPECT_EQ(id.size(), 32);
  EXPECT_EQ(StatusObject.GetStatusCaption(id), "New status");
  EXPECT_EQ(StatusObject.GetStatusOrder(id), 4);
  // The colour differs from run to run, so the test checks only its range: no bit may be set above
  // the 24 colour bits.
  EXPECT_EQ(StatusObject.GetStatusColor(id) & ~0xFFFFFF, 0);
  EXPECT_EQ(StatusObject.GetStatusCount(), 5);
  EXPECT_EQ(ShortOrder().last(), id + "@4");
}

// Neighbours follow the order field: C, R, S2, S3. Both ends of the walk answer with an empty id,
// and so does an unknown id, so a caller cannot tell these cases apart by the result.
TEST_F(StatusTest, WalksAndLookups) {
  EXPECT_EQ(StatusObject.GetStatusFirst(), CompleteStatus);
  EXPECT_EQ(StatusObject.GetStatusNext(CompleteStatus), ReviewStatus);
  EXPECT_EQ(StatusObject.GetStatusNext("S3"), "");
  EXPECT_EQ(StatusObject.GetStatusPrevious(ReviewStatus), CompleteStatus);
  EXPECT_EQ(StatusObject.GetStatusPrevious(CompleteStatus), "");
  EXPECT_EQ(StatusObject.GetStatusNext("S9"), "");
  EXPECT_EQ(StatusObject.GetStatusByCaption("complete"), CompleteStatus);
  EXPECT_EQ(StatusObject.GetStatusByCaption("needs review"), ReviewStatus);
  EXPECT_EQ(StatusObject.GetStatusByCaption("nothing"), "");
  // Zero is also a real value, the colour of S2 and the order of Complete, so a zero result does
  // not show that the id is unknown.
  EXPECT_EQ(StatusObject.GetStatusColor("S9"), 0);
  EXPECT_EQ(StatusObject.GetStatusOrder("S9"), 0);
  StatusObject.SetStatusCaption("S2", "Rough");
  StatusObject.SetStatusColor("S2", 0x123456);
  EXPECT_EQ(StatusObject.GetStatusCaption("S2"), "Rough");
  EXPECT_EQ(StatusObject.GetStatusColor("S2"), 0x123456);
  // Done last, because the table is not opened again. The object then answers with empty values
  // instead of failing.
  Status.Source->Close();
  EXPECT_EQ(StatusObject.GetStatusFirst(), "");
  EXPECT_EQ(StatusObject.GetStatusCount(), 0);
}

// Each case applies one move to the same four rows and compares the whole resulting order.
TEST_F(StatusTest, MovesRenumberAfterTheReference) {
  struct TCase {
    const char* Name;
    std::function<void(TVlxStatus&)> Move;
    QStringList Expected;
  };
  const QString c = CompleteStatus, r = ReviewStatus;
  // A moved status takes the number next to its reference, and the rows from there on go up by
  // one. With C moved after S2, C gets 2 + 1 = 3 and S3 goes from 3 to 4. The number C left is not
  // filled, so the list starts at R@1: numbers may have gaps and only their sequence counts. An
  // empty, unknown or identical reference changes nothing.
  const TCase cases[] = {
      {"before itself's neighbour",
       [&](TVlxStatus& s) { s.MoveStatusBefore("S3", r); },
       {"C@0", "S3@1", "R@2", "S2@3"}},
      {"after", [&](TVlxStatus& s) { s.MoveStatusAfter(c, "S2"); }, {"R@1", "S2@2", "C@3", "S3@4"}},
      {"first", [&](TVlxStatus& s) { s.MoveStatusFirst("S2"); }, {"S2@0", "C@1", "R@2", "S3@4"}},
      {"last", [&](TVlxStatus& s) { s.MoveStatusLast(c); }, {"R@1", "S2@2", "S3@3", "C@4"}},
      {"before nothing", [&](TVlxStatus& s) { s.MoveStatusBefore("S2", ""); }, {"C@0", "R@1", "S2@2", "S3@3"}},
      {"after itself", [&](TVlxStatus& s) { s.MoveStatusAfter("S2", "S2"); }, {"C@0", "R@1", "S2@2", "S3@3"}},
      {"unknown reference", [&](TVlxStatus& s) { s.MoveStatusAfter("S2", "S9"); }, {"C@0", "R@1", "S2@2", "S3@3"}},
  };
  for (const TCase& k : cases) {
    // Back to 0..3 before each case.
    int order = 0;
    for (const QString& id : {c, r, QStringLiteral("S2"), QStringLiteral("S3")}) {
      // Edit works on the current row, so a failed Locate must end the test before a number is
      // written to the wrong status.
      ASSERT_TRUE(Status.Source->Locate("idstatus", {dataset::TValue(id)}));
      Status.Source->Edit();
      Status.Source->FieldByName("order").SetAsInteger(order++);
      Status.Source->Post();
    }
    k.Move(StatusObject);
    EXPECT_EQ(ShortOrder(), k.Expected) << k.Name;
  }
}

// The first link is stored as "s2" but goes away with S2, so links are matched to the deleted
// status ignoring case. A second delete finds no row and returns false.
TEST_F(StatusTest, DeletingKeepsTheDefaultStatusAndRemovesTheLinks) {
  BuildsStatusObject.AssociateBuildWithStatus("BPDF", "s2");
  BuildsStatusObject.AssociateBuildWithStatus("BPDF", ReviewStatus);
  BuildsStatusObject.AssociateBuildWithStatus("BHTML", "S3");
  EXPECT_TRUE(StatusObject.DeleteStatus("S2"));
  EXPECT_FALSE(StatusObject.DeleteStatus("S2"));
  EXPECT_EQ(BuildsStatus.Rows({"idbuild", "idstatus"}),
            (QStringList{"idbuild=BPDF;idstatus=" + ReviewStatus, "idbuild=BHTML;idstatus=S3"}));
  // The client rule refuses the default status: false, and the row stays.
  Status.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_FALSE(StatusObject.DeleteStatus(CompleteStatus));
  EXPECT_EQ(StatusObject.GetStatusCount(), 3);
  // Refusal has to be off before DeleteAllStatus, or the deletions expected below would be refused
  // too.
  RefuseChanges = false;
  Status.Clone->SetBusinessRulesID(QString());
  // Keeps the default status row, yet removes every link, including the one from BPDF to Needs
  // Review.
  StatusObject.DeleteAllStatus();
  EXPECT_EQ(Status.Rows({"idstatus"}), (QStringList{"idstatus=" + CompleteStatus}));
  EXPECT_TRUE(BuildsStatus.Rows({"idbuild"}).isEmpty());
}

TEST_F(StatusTest, BuildStatusLinks) {
  struct TCase {
    const char* Build;
    QString Status;
    bool Linked;
  };
  // The cases share one table and run in order. Repeating a link, even in lower case, returns true
  // without adding a row, so four true results leave two rows. The build id must match exactly
  // here, so "bpdf" is refused, while "s2" finds S2 and is stored as the caller wrote it.
  const TCase cases[] = {{"BPDF", ReviewStatus, true},           {"BPDF", ReviewStatus, true},
                         {"BPDF", ReviewStatus.toLower(), true}, {"BPDF", "S9", false},
                         {"bpdf", ReviewStatus, false},          {"BHTML", "s2", true}};
  for (const TCase& c : cases)
    EXPECT_EQ(BuildsStatusObject.AssociateBuildWithStatus(c.Build, c.Status), c.Linked) << c.Build;
  EXPECT_EQ(BuildsStatus.Rows({"idbuild", "idstatus"}),
            (QStringList{"idbuild=BPDF;idstatus=" + ReviewStatus, "idbuild=BHTML;idstatus=s2"}));
  EXPECT_TRUE(BuildsStatusObject.AreBuildAndStatusAssociated("BHTML", "S2"));
  // Unlike creating a link, this question ignores the case of the build id as well.
  EXPECT_TRUE(BuildsStatusObject.AreBuildAndStatusAssociated("bpdf", ReviewStatus.toLower()));
  EXPECT_EQ(BuildsStatusObject.GetStatusAssociatedWithBuild("BPDF"), (QStringList{ReviewStatus}));
  EXPECT_EQ(BuildsStatusObject.GetBuildsAssociatedWithStatus("s2"), (QStringList{"BHTML"}));
  // BCHM was never linked; dissociating still returns true, so true means the link is absent, not
  // that one was removed.
  EXPECT_TRUE(BuildsStatusObject.DissociateBuildFromStatus("BCHM", "S2"));
  EXPECT_TRUE(BuildsStatusObject.DissociateBuildFromStatus("BHTML", "s2"));
  BuildsStatusObject.DissociateAllForBuild("BPDF");
  EXPECT_TRUE(BuildsStatus.Rows({"idbuild"}).isEmpty());
}

TEST_F(StatusTest, TopicIncludedByItsStatus) {
  BuildsStatusObject.AssociateBuildWithStatus("BPDF", ReviewStatus);
  BuildsStatusObject.AssociateBuildWithStatus("BHTML", CompleteStatus.toLower());
  TopicsObject.SetTopicStatusId("T2", ReviewStatus);
  struct TCase {
    QString Topic;
    const char* Build;
    bool Included;
  };
  // BCHM has no status links and therefore takes every topic. T1 has no status and counts as
  // Complete: BHTML, limited to Complete, takes it, and BPDF, limited to Needs Review, does not.
  // The root topic gets into BPDF although no status was set on it.
  const TCase cases[] = {{"T1", "BCHM", true},  {"T2", "BCHM", true},   {"T1", "BPDF", false},    {"T2", "BPDF", true},
                         {"T1", "BHTML", true}, {"T2", "BHTML", false}, {RootTopic, "BPDF", true}};
  for (const TCase& c : cases)
    EXPECT_EQ(BuildsStatusExObject.IsTopicIncludedInBuild(c.Topic, c.Build), c.Included)
        << qPrintable(c.Topic) << " " << c.Build;
}

// Drives the cache only through events. A begin raises its counter, changes inside the bracket do
// not rebuild, and the end does so once.
TEST_F(StatusTest, CacheRebuildsOncePerBracketAndDrawsEachIcon) {
  auto events = di::ServiceLocator<services::IVlxCliServiceEvents>();
  int updated = 0;
  services::TVlxEventSubscription sub = events->OnStatusListCacheUpdated().Subscribe([&] { ++updated; });
  TVlxStatusCache cache{vlx::data::RunDataSession()};
  // Constructing the cache builds no icons; the first rebuild comes with an event.
  EXPECT_TRUE(cache.ImgListStatus().isEmpty());
  events->OnStatusListBeginUpdate().Invoke();
  for (int i = 0; i < 3; ++i) events->OnStatusListChanged().Invoke();
  EXPECT_EQ(cache.RebuildCount(), 0);
  EXPECT_EQ(cache.UpdateCount(), 1);
  events->OnStatusListEndUpdate().Invoke();
  EXPECT_EQ(cache.RebuildCount(), 1);
  EXPECT_EQ(updated, 1);
  // An end without a begin rebuilds and leaves the counter at 0.
  events->OnStatusListEndUpdate().Invoke();
  EXPECT_EQ(cache.RebuildCount(), 2);
  EXPECT_EQ(cache.UpdateCount(), 0);
  // With the counter at 0 a change is not held back and rebuilds at once.
  events->OnStatusListChanged().Invoke();
  EXPECT_EQ(cache.RebuildCount(), 3);

  // The sizes are asserted because the checks below index into the lists. One index means the same
  // status in all of them: 1 is Needs Review, 2 is the black S2.
  ASSERT_EQ(cache.StatusList().size(), 4u);
  ASSERT_EQ(cache.ImgListStatus().size(), 4);
  EXPECT_EQ(cache.StatusList()[1].Id, ReviewStatus);
  // Needs Review is $0000FF: a red disc in a ring of half its brightness.
  EXPECT_TRUE(cache.IconSvgs()[1].contains("fill:#FF0000")) << qPrintable(cache.IconSvgs()[1]);
  EXPECT_TRUE(cache.IconSvgs()[1].contains("fill:#800000")) << qPrintable(cache.IconSvgs()[1]);
  const QImage& icon = cache.ImgListStatus()[1];
  EXPECT_EQ(icon.size(), QSize(16, 16));
  // The centre of the 16 by 16 image lies on the disc, a point five pixels above it on the ring,
  // and the corner outside both, where the image stays transparent.
  EXPECT_EQ(QColor(icon.pixel(8, 8)).name(), "#ff0000");
  EXPECT_EQ(QColor(icon.pixel(8, 3)).name(), "#800000");  // on the ring
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  // Black cannot darken, so its ring is lightened.
  EXPECT_TRUE(cache.IconSvgs()[2].contains("fill:#000000"));
  // Looks at the last shape before the closing tag, which must not be black, while the check
  // before it found black elsewhere in the drawing.
  EXPECT_FALSE(cache.IconSvgs()[2].contains("fill:#000000\"/></svg>"));
  // The lowest byte comes first in the hex text: 0x56 is red, 0x34 green and 0x12 blue.
  EXPECT_EQ(StatusColorToHex(0x123456), "#563412");
}

}  // namespace
}  // namespace vlx::data::test
