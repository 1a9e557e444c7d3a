// The UI state object over a project without a window: the designed tables' cursors, and the
// navigation requests that wait for the window's topic editor.
#include "app/vlx_ui.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <stdexcept>

#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "services/events.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace {

using vlx::app::TVlxUI;
using vlx::app::TVlxUIRequest;

// Drives one TVlxUI built on a data session that holds a new project with two topics. Making a
// topic current moves a cursor that the session can read too, and calls ShowTopic when it is set.
// Calls that also place a cursor, select text or show a checkpoint leave a pending request, which
// reaches ApplyRequest with an editor found by asking for one or through the topic editor ready
// event. The tests play the window's part by filling these callbacks and events themselves.
vlx::test::TIsolatedHome IsolatedHome;

class UIState : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("ui.vlx"))).isEmpty());
    FFirst = Session().VlxTopics->CreateTopic();
    FSecond = Session().VlxTopics->CreateTopic();
    FUI = std::make_unique<TVlxUI>(Session());
    FEvents = vlx::data::TryService<vlx::services::IVlxCliServiceEvents>();
  }
  // The UI object was built on the session, so it has to go before the session does.
  void TearDown() override {
    FUI.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  // What the window's side was asked to apply, to which control.
  struct TApplied {
    QObject* Control;
    TVlxUIRequest Request;
  };
  std::vector<TApplied> FApplied;
  // Answer of the installed callback: true lets the UI drop the request, false keeps it pending.
  bool FIsRichText = true;
  void InstallWindowSide() {
    FUI->ApplyRequest = [this](QObject* aControl, const TVlxUIRequest& aRequest) {
      FApplied.push_back({aControl, aRequest});
      return FIsRichText;
    };
  }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<TVlxUI> FUI;
  std::shared_ptr<vlx::services::IVlxCliServiceEvents> FEvents;
  QString FFirst, FSecond;
};

TEST_F(UIState, TheCurrentTopicMovesOnlyToATopicThatExists) {
  ASSERT_TRUE(FUI->SetCurrentTopic(FFirst));
  EXPECT_EQ(FUI->GetCurrentTopic(), FFirst);
  EXPECT_EQ(Session().GetUICurrentTopic(), FFirst);
  // An id is matched exactly: the lower-cased id of an existing topic is as unknown as an invented
  // or an empty one, and a refused id leaves the cursor where it was.
  for (const QString& unknown : {QStringLiteral("0123"), QString(), FSecond.toLower()}) {
    EXPECT_FALSE(FUI->SetCurrentTopic(unknown)) << unknown.toStdString();
    EXPECT_EQ(FUI->GetCurrentTopic(), FFirst);
  }
  const QString keyword = Session().VlxKeywords->CreateKeyword();
  EXPECT_TRUE(FUI->SetCurrentKeyword(keyword));
  EXPECT_EQ(FUI->GetCurrentKeyword(), keyword);
  EXPECT_FALSE(FUI->SetCurrentKeyword(QStringLiteral("nothing")));
  EXPECT_EQ(FUI->GetCurrentKeyword(), keyword);
  // Without a window nothing answers for the frame or the editor.
  EXPECT_EQ(FUI->GetCurrentFrame(), nullptr);
  EXPECT_EQ(FUI->GetTopicEditorObject(), nullptr);
}

TEST_F(UIState, TheWindowIsToldOnlyOfATopicMadeCurrent) {
  QStringList shown;
  FUI->ShowTopic = [&](const QString& anId) { shown << anId; };
  EXPECT_TRUE(FUI->SetCurrentTopic(FSecond));
  EXPECT_FALSE(FUI->SetCurrentTopic(QStringLiteral("0123")));
  FUI->SetCurrentTopicAndPlaceCursor(FFirst, 3);
  EXPECT_EQ(shown, QStringList({FSecond, FFirst}));
  // The callback refers to the local list, which is gone before TearDown releases the UI.
  FUI->ShowTopic = nullptr;
}

TEST_F(UIState, ARequestWaitsForTheTopicEditorOfTheNextTopicShown) {
  // A command run: nothing applies the request, it stays.
  FUI->SetCurrentTopicAndSelect(FSecond, 4, 3);
  EXPECT_EQ(FUI->GetCurrentTopic(), FSecond);
  EXPECT_EQ(FUI->PendingRequest().SelectionStart, 4);
  InstallWindowSide();
  // An unknown topic does not move the cursor; the request waits for the next topic editor.
  FUI->SetCurrentTopicAndShowCheckpoint(QStringLiteral("gone"), QStringLiteral("Intro"));
  EXPECT_EQ(FUI->GetCurrentTopic(), FSecond);
  EXPECT_TRUE(FApplied.empty());
  QObject editor;
  FEvents->OnTopicEditorReady().Invoke(&editor);
  ASSERT_EQ(FApplied.size(), 1u);
  EXPECT_EQ(FApplied[0].Control, &editor);
  // Both calls ended up in one request: the selection 4, 3 kept from the first and the checkpoint
  // added by the second. A later call must not wipe the fields it does not set.
  EXPECT_EQ(FApplied[0].Request.SelectionStart, 4);
  EXPECT_EQ(FApplied[0].Request.SelectionLength, 3);
  EXPECT_EQ(FApplied[0].Request.CheckpointToShow, QStringLiteral("Intro"));
  EXPECT_TRUE(FUI->PendingRequest().IsEmpty());
}

TEST_F(UIState, ARequestForTheShownTopicGoesToItsEditorAtOnceUnlessItIsNoRichTextView) {
  InstallWindowSide();
  QObject editor;
  // Answering this event is how the UI gets at an editor already shown, so no ready event is
  // needed here.
  auto answer = FEvents->OnTopicEditorZvEditorNeeded().Subscribe([&](QObject*& aControl) { aControl = &editor; });
  ASSERT_TRUE(FUI->SetCurrentTopic(FFirst));
  FIsRichText = false;
  FUI->SetCurrentTopicAndPlaceCursor(FFirst, 7);
  ASSERT_EQ(FApplied.size(), 1u);
  // The callback was called but returned false, so position 7 stays pending; the next call
  // replaces it with 9 and is accepted.
  EXPECT_EQ(FUI->PendingRequest().LinearPos, 7);
  FIsRichText = true;
  FUI->SetCurrentTopicAndPlaceCursor(FFirst, 9);
  ASSERT_EQ(FApplied.size(), 2u);
  EXPECT_EQ(FApplied[1].Request.LinearPos, 9);
  EXPECT_TRUE(FUI->PendingRequest().IsEmpty());
  // A failed application clears the request too, and the failure reaches the caller.
  FUI->ApplyRequest = [](QObject*, const TVlxUIRequest&) -> bool { throw std::runtime_error("no focus"); };
  EXPECT_THROW(FUI->SetCurrentTopicAndSelect(FFirst, 0, 2), std::runtime_error);
  EXPECT_TRUE(FUI->PendingRequest().IsEmpty());
}

}  // namespace
