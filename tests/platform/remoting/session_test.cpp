#include "platform/remoting/session.h"

#include <gtest/gtest.h>

#include "platform/remoting/remoting.h"

namespace vlx::remoting {
namespace {

struct SessionsFixture : ::testing::Test {
  QDateTime Now = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
  QStringList Log;
  QUuid A = QUuid::createUuid();
  QUuid B = QUuid::createUuid();
  TSessionManager Manager;  // last: its destructor still runs the callbacks

  void SetUp() override {
    Manager.SetClock([this] { return Now; });
    Manager.SetOnSessionCreated([this](TSession& s) {
      s.SetValue(QStringLiteral("ProjectName"), QString());
      Log << QStringLiteral("created");
    });
    Manager.SetOnSessionDeleted([this](TSession& s, bool aExpired) {
      Log << (aExpired ? QStringLiteral("expired ") : QStringLiteral("deleted ")) + s.Value(QStringLiteral("UserID"));
    });
  }
};

TEST_F(SessionsFixture, CreateFindAndValues) {
  EXPECT_EQ(Manager.FindSession(A), nullptr);
  auto s = Manager.CreateSession(A);
  EXPECT_EQ(s->SessionID(), A);
  EXPECT_TRUE(s->HasValue(QStringLiteral("ProjectName")));      // set by the created-callback
  EXPECT_EQ(s->Value(QStringLiteral("ProjectID")), QString());  // unset reads empty
  s->SetValue(QStringLiteral("UserID"), QStringLiteral("HomeSession"));

  auto again = Manager.CreateSession(A);  // logging in twice keeps one session
  EXPECT_EQ(again, s);
  EXPECT_EQ(Manager.SessionCount(), 1);
  EXPECT_EQ(Manager.FindSession(A)->Value(QStringLiteral("UserID")), QStringLiteral("HomeSession"));
  EXPECT_EQ(Log, QStringList{QStringLiteral("created")});
  EXPECT_EQ(Manager.FindSession(B), nullptr);
}

TEST_F(SessionsFixture, EveryEndingRunsTheDeletedCallbackOnce) {
  Manager.CreateSession(A)->SetValue(QStringLiteral("UserID"), QStringLiteral("a"));
  Manager.CreateSession(B)->SetValue(QStringLiteral("UserID"), QStringLiteral("b"));
  EXPECT_TRUE(Manager.DeleteSession(A));
  EXPECT_FALSE(Manager.DeleteSession(A));
  Manager.Clear();
  EXPECT_EQ(Manager.SessionCount(), 0);
  EXPECT_EQ(Log, (QStringList{QStringLiteral("created"), QStringLiteral("created"), QStringLiteral("deleted a"),
                              QStringLiteral("deleted b")}));
}

TEST_F(SessionsFixture, SessionsExpireOnlyAfterTheDurationWithoutUse) {
  Manager.SetSessionDuration(10);
  Manager.CreateSession(A)->SetValue(QStringLiteral("UserID"), QStringLiteral("a"));
  Manager.CreateSession(B)->SetValue(QStringLiteral("UserID"), QStringLiteral("b"));
  Now = Now.addSecs(9 * 60);
  ASSERT_NE(Manager.FindSession(A), nullptr);  // use keeps A alive
  Now = Now.addSecs(2 * 60);
  EXPECT_EQ(Manager.ExpireSessions(), 1);  // B was last used 11 minutes ago
  ASSERT_NE(Manager.FindSession(A, false), nullptr);
  Now = Now.addSecs(10 * 60);
  EXPECT_EQ(Manager.FindSession(A), nullptr);  // found out on lookup
  EXPECT_EQ(Log.mid(2), (QStringList{QStringLiteral("expired b"), QStringLiteral("expired a")}));

  TSessionManager never;  // the default never expires
  never.SetClock([this] { return Now; });
  never.CreateSession(A);
  Now = Now.addYears(100);
  EXPECT_NE(never.FindSession(A), nullptr);
}

TEST_F(SessionsFixture, TheLimitRefusesNewSessionsButNotExistingOnes) {
  int warnings = 0;
  Manager.SetMaxSessions(1);
  Manager.SetOnMaxSessionsReached([&] { ++warnings; });
  Manager.CreateSession(A);
  EXPECT_NO_THROW(Manager.CreateSession(A));
  EXPECT_THROW(Manager.CreateSession(B), ESessionLimitError);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Manager.SessionCount(), 1);
}

TEST_F(SessionsFixture, CallbackFailures) {
  // A failing created-callback refuses the session.
  Manager.SetOnSessionCreated([](TSession&) { throw ERemotingError(QStringLiteral("no")); });
  EXPECT_THROW(Manager.CreateSession(A), ERemotingError);
  EXPECT_EQ(Manager.SessionCount(), 0);

  // A failing deleted-callback is reported and the other sessions still end.
  Manager.SetOnSessionCreated(nullptr);
  QStringList errors;
  Manager.SetOnSessionError([&](const QUuid& aId, const std::exception& e) { errors << GuidToString(aId); });
  Manager.SetOnSessionDeleted([](TSession&, bool) { throw ERemotingError(QStringLiteral("release failed")); });
  Manager.CreateSession(A);
  Manager.CreateSession(B);
  Manager.Clear();
  EXPECT_EQ(Manager.SessionCount(), 0);
  EXPECT_EQ(errors.size(), 2);
  EXPECT_EQ(errors.front().size(), 38);
}

}  // namespace
}  // namespace vlx::remoting
