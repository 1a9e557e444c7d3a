// Bulk topic creation: help ids and contexts unique through the caches, the caches filled from
// the project at the start of a batch, and duplicates in the project tolerated.
#include "data/session/data_session.h"
#include "data/topics/func_topics_fast.h"
#include "tests/data/topics/topics_fixture.h"

namespace vlx::data::test {
namespace {

class TopicsFastTest : public TTopicsTest {
 protected:
  void SetUp() override {
    TTopicsTest::SetUp();
    Add(Root, RootParent, -9999);
    // Two topics share help context 0 and differ only in the letter case of their help ids.
    Add(QStringLiteral("E1"), Root, 4, 0, QStringLiteral("Intro"), 0);
    Add(QStringLiteral("E2"), Root, 9, 0, QStringLiteral("INTRO"), 0);
    Add(QStringLiteral("E3"), Root, 2, 0, QStringLiteral("Setup"), 7);
  }
  TVlxTopics_Fast Fast{vlx::data::RunDataSession(), Topics.Clone.get()};
};

TEST_F(TopicsFastTest, ABatchNeverCollidesWithTheProject) {
  struct TCase {
    QString Caption, HelpId;
    int Kind, HelpContext;
    QString UrlLink;
    QString ExpectedHelpId;
    int ExpectedHelpContext, ExpectedOrder;
  } cases[] = {
      {"intro", "", 0, 3, "", "intro1", 3, 10},  // taken ignoring case; a free context kept
      {"Setup", "", 0, 7, "", "Setup1", 8, 11},  // a taken context: the highest known plus one
      {"Link", "", 2, -1, "https://example.org", "Link", 9, 12},
      {"Same", "", 0, 20, "", "Same", 20, 13},
      {"same", "", 0, -1, "", "same1", 21, 14},
      {"Other title", "Given id", 256 + 1, 20, "", "Givenid", 22, 15},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Caption));
    const QString id = Fast.CreateTopic_Fast(c.Caption, c.Kind, c.UrlLink, c.HelpId, c.HelpContext);
    EXPECT_EQ(Field(id, "idparent"), Root);
    EXPECT_EQ(Field(id, "caption"), c.Caption);
    EXPECT_EQ(Field(id, "helpid"), c.ExpectedHelpId);
    EXPECT_EQ(Field(id, "helpcontext"), QString::number(c.ExpectedHelpContext));
    EXPECT_EQ(Field(id, "order"), QString::number(c.ExpectedOrder));
    EXPECT_EQ(Field(id, "kind"), QString::number(c.Kind & 0xFF));
    EXPECT_EQ(Field(id, "urllink"), c.UrlLink);
  }
}

TEST_F(TopicsFastTest, TopicsCreatedElsewhereStartANewBatch) {
  Fast.CreateTopic_Fast(QStringLiteral("One"), 0, QString(), QString(), -1);
  const QString other = TopicsObject.CreateTopic();  // outside the bulk object: help id Newtopic
  TopicsObject.SetTopicHelpContext(other, 40);
  const QString id = Fast.CreateTopic_Fast(QStringLiteral("New topic"), 0, QString(), QString(), 40);
  EXPECT_EQ(Field(id, "helpid"), QStringLiteral("Newtopic1"));
  EXPECT_EQ(Field(id, "helpcontext"), QStringLiteral("41"));
}

TEST_F(TopicsFastTest, AFailedCreationIsCancelledLoggedAndRaised) {
  const QString tooLong(300, u'c');
  EXPECT_THROW(Fast.CreateTopic_Fast(tooLong, 0, QString(), QString(), 5), std::exception);
  EXPECT_EQ(Topics.Source->RecordCount(), 4);
  EXPECT_EQ(LoggedTitles(),
            QStringList{QStringLiteral("TVlxTopics_Fast.CreateTopic_Fast(\"%1\", 0, \"\", \"\", 5)").arg(tooLong)});
  Topics.Source->Close();
  EXPECT_EQ(Fast.CreateTopic_Fast(QStringLiteral("x"), 0, QString(), QString(), 0), QString());
}

}  // namespace
}  // namespace vlx::data::test
