/*
 * Checks how messages reach registered forms and frames, both sent at once and posted for later.
 * Receivers register themselves when made and leave when destroyed, and each writes what it gets
 * to a shared log, so the log shows who was reached and in which order. The lists of receivers are
 * global, so a test's receivers must be gone before the next test counts them.
 */
#include "services/messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "services_env.h"

namespace vlx::services {
namespace {

// Holds a reference to the log, which must therefore be declared before it and outlive it.
struct TReceiver : IVlxMessageReceiver {
  TReceiver(QString aName, QStringList& aLog, bool aFrame) : Name(std::move(aName)), Log(aLog), Frame(aFrame) {
    aFrame ? RegisterFrame(this) : RegisterForm(this);
  }
  // The flag picks the list to leave, the same one joined in the constructor.
  ~TReceiver() override { Frame ? RegisterFrame(this, true) : RegisterForm(this, true); }
  void HandleVlxMessage(TVlxMessage& aMessage) override {
    Log << QStringLiteral("%1:%2:%3:%4").arg(Name).arg(aMessage.Msg, 0, 16).arg(aMessage.WParam).arg(aMessage.LParam);
    // Runs after the log entry, so a handler can destroy other receivers in the middle of a send.
    if (OnMessage) OnMessage();
  }
  QString Name;
  QStringList& Log;
  bool Frame;
  std::function<void()> OnMessage;
};

TEST(MessagesTest, SendReachesFormsThenFramesAtOnceSkippingTheGivenOnes) {
  QStringList log;
  TReceiver frame1(QStringLiteral("frame1"), log, true);
  TReceiver form1(QStringLiteral("form1"), log, false);
  TReceiver form2(QStringLiteral("form2"), log, false);
  TReceiver frame2(QStringLiteral("frame2"), log, true);
  RegisterFrame(&frame1);  // already there: not twice
  RegisterFrame(nullptr);
  EXPECT_EQ(RegisteredFrames().size(), 2);
  SendMessageToAllForms(0x8032, 1, 2);
  EXPECT_EQ(log, (QStringList{QStringLiteral("form1:8032:1:2"), QStringLiteral("form2:8032:1:2"),
                              QStringLiteral("frame1:8032:1:2"), QStringLiteral("frame2:8032:1:2")}));
  log.clear();
  SendMessageToAllForms(0x8033, 0, 0, &form1, &frame2);
  EXPECT_EQ(log, (QStringList{QStringLiteral("form2:8033:0:0"), QStringLiteral("frame1:8033:0:0")}));

  // A receiver destroyed by an earlier handler is not reached.
  log.clear();
  auto doomed = std::make_unique<TReceiver>(QStringLiteral("doomed"), log, true);
  form2.OnMessage = [&]() { doomed.reset(); };
  SendMessageToAllForms(0x8034, 0, 0);
  // Two forms and two frames. The fifth receiver was registered when the send began, but form2
  // destroyed it before the frames' turn.
  EXPECT_EQ(log.size(), 4);
  EXPECT_FALSE(log.join(u' ').contains(QStringLiteral("doomed")));
}

TEST(MessagesTest, PostDeliversLaterThroughTheEventLoopAndSkipsTheDestroyed) {
  QStringList log;
  TReceiver form(QStringLiteral("form"), log, false);
  auto frame = std::make_unique<TReceiver>(QStringLiteral("frame"), log, true);
  PostMessageToAllForms(0x8040, 7, -1);
  PostMessageToAllForms(0x8041, 0, 0);
  // Posting only queues; nothing is delivered before the event loop runs.
  EXPECT_TRUE(log.isEmpty());
  frame.reset();
  // A receiver registered after the post does not get it either.
  TReceiver newcomer(QStringLiteral("newcomer"), log, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (QStringList{QStringLiteral("form:8040:7:-1"), QStringLiteral("form:8041:0:0")}));
  log.clear();
  PostMessageToAllForms(0x8042, 0, 0);
  ProcessPostedMessages();  // without waiting for the loop
  // The form and the newcomer, which is registered by now. The loop run below must not deliver the
  // message again.
  EXPECT_EQ(log.size(), 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 2);
}

}  // namespace
}  // namespace vlx::services
