// Topic contents: pending bodies before a save, reading through the project service, a body that
// cannot be fetched, and the HTML view outside and inside an HTML build.
#include <QHash>

#include "data/session/data_session.h"
#include "tests/data/topics/topics_fixture.h"
#include "tests/support/fake_running_generator.h"

namespace vlx::data::test {
namespace {

// The project service's stored bodies, as the pending store reaches them.
class TStoredContents : public TVlxTopicsContent {
 public:
  using TVlxTopicsContent::TVlxTopicsContent;
  QHash<QString, QByteArray> Stored;
  // Counts failed calls too, so a test can tell a body served from the pending ones from a body
  // that was fetched.
  int Fetches = 0;
  bool Fail = false;
  bool LoginRefused = false;

 protected:
  std::optional<QByteArray> FetchStoredContent(const QString& aTopicId) override {
    ++Fetches;
    if (Fail) throw rtl::Exception(QStringLiteral("disk I/O error"));
    if (LoginRefused) return std::nullopt;
    // An id that is not in Stored gives an empty array and not nullopt: the topic has no body,
    // while nullopt means that the fetch itself gave no answer.
    return Stored.value(aTopicId);
  }
};

class TopicsContentTest : public TTopicsTest {
 protected:
  void SetUp() override {
    TTopicsTest::SetUp();
    Add(Root, RootParent, -9999);
    Add(QStringLiteral("T"), Root, 0);
    Add(QStringLiteral("U"), Root, 1);
    // U is a topic without a stored body, which lets the tests tell an empty body from a topic
    // that does not exist.
    Contents.Stored.insert(QStringLiteral("T"), QByteArrayLiteral("stored T"));
    vlx::data::RunDataSession().VlxTopicsContent = &Contents;
  }
  // Contents is a member of the fixture and dies with it, so the session must let go of it here,
  // or the next test would find a dangling pointer.
  void TearDown() override {
    vlx::data::RunDataSession().VlxTopicsContent = nullptr;
    vlx::data::RunDataSession().SetRunningGenerator(nullptr);
    TTopicsTest::TearDown();
  }
  TStoredContents Contents{vlx::data::RunDataSession(), Topics.Clone.get()};
};

TEST_F(TopicsContentTest, PendingBodiesComeFirstAndStayWhole) {
  EXPECT_EQ(TopicsObject.GetTopicContent(QStringLiteral("T")), QByteArrayLiteral("stored T"));
  EXPECT_EQ(TopicsObject.GetTopicContent(QStringLiteral("U")), QByteArray());  // never given a body: empty, not absent
  EXPECT_EQ(TopicsObject.GetTopicContent(QStringLiteral("nope")), std::nullopt);
  // T and U cost one fetch each. The unknown id is answered without one, since the topic itself
  // does not exist.
  EXPECT_EQ(Contents.Fetches, 2);

  TopicsObject.SetTopicContent(QStringLiteral("T"), QByteArrayLiteral("first"));
  TopicsObject.SetTopicContent(QStringLiteral("T"), QByteArrayLiteral("second"));
  TopicsObject.SetTopicContent(QStringLiteral("T"), QByteArray());  // ignored: a body is not emptied
  TopicsObject.SetTopicContent(QStringLiteral("nope"), QByteArrayLiteral("x"));
  EXPECT_EQ(TopicsObject.GetTopicContent(QStringLiteral("T")), QByteArrayLiteral("second"));
  // Still 2: the pending body of T answered the read, and the later of its two values won.
  EXPECT_EQ(Contents.Fetches, 2);
  EXPECT_EQ(Contents.PendingTopicIds(), QStringList{QStringLiteral("T")});

  Contents.DeleteItem(QStringLiteral("T"));
  EXPECT_FALSE(Contents.HasPendingContent(QStringLiteral("T")));
  TopicsObject.SetTopicContent(QStringLiteral("U"), QByteArrayLiteral("u"));
  // Drops the pending body of U, so the next read goes back to the store, which has none for it.
  Contents._CancelUpdates();
  EXPECT_EQ(TopicsObject.GetTopicContent(QStringLiteral("U")), QByteArray());
}

// Both ways to fail, an exception and a nullopt from the fetch, must reach the caller as
// EVlxTopicContentError. If they came back as an empty body, a caller could take the topic for one
// without content. The text of the original exception is kept at the end of the message.
TEST_F(TopicsContentTest, ABodyThatCannotBeFetchedIsAFailureNotAnEmptyBody) {
  Contents.Fail = true;
  try {
    TopicsObject.GetTopicContent(QStringLiteral("T"));
    FAIL() << "no failure";
  } catch (const EVlxTopicContentError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("An error occurred while fetching the topic content from the project file. "
                                          "Make sure this is a valid Vellarix project: disk I/O error"));
  }
  Contents.Fail = false;
  Contents.LoginRefused = true;
  EXPECT_THROW(TopicsObject.GetTopicContent(QStringLiteral("T")), EVlxTopicContentError);
  // A pending body needs no fetch.
  TopicsObject.SetTopicContent(QStringLiteral("T"), QByteArrayLiteral("mine"));
  // LoginRefused is still set, so a fetch would throw here.
  EXPECT_EQ(TopicsObject.GetTopicContent(QStringLiteral("T")), QByteArrayLiteral("mine"));
}

TEST_F(TopicsContentTest, HtmlViewOnlyInsideAnHtmlBuild) {
  const QString comment = QStringLiteral(
      "<!-- This HTML content is not available yet: it is only available when generating an HTML related "
      "documentation. -->");
  EXPECT_EQ(TopicsObject.GetTopicContentAsHtml(QStringLiteral("T")), comment);
  // A running generator is not enough. Its kind is still word, so the comment comes back although
  // a piece for the topic is ready; after the change to html the same call returns that piece.
  vlx::test::TScopedFakeGenerator generator(QStringLiteral("word"));
  generator.Pieces[QStringLiteral("T-C")] = QStringLiteral("<p>T-C");
  EXPECT_EQ(TopicsObject.GetTopicContentAsHtml(QStringLiteral("T")), comment);
  generator.SetKind(QStringLiteral("html"));
  EXPECT_EQ(TopicsObject.GetTopicContentAsHtml(QStringLiteral("T")), QStringLiteral("<p>T-C"));
}

}  // namespace
}  // namespace vlx::data::test
