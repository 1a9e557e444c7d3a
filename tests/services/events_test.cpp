/*
 * Fixes the rules that publishers and subscribers of the service events rely on: delivery order,
 * answers through reference parameters, the end of a subscription, and what happens when a handler
 * changes the list or throws. Each test has its own hub, so no handler carries over to the next.
 * Handlers write into captured locals, and the object returned by Subscribe is kept in a variable
 * because its destruction ends the subscription.
 */
#include "services/events.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>

#include "platform/rtl/exception.h"
#include "services_env.h"

namespace vlx::services {
namespace {

TEST(EventsTest, HandlersRunInOrderWithTheirArgumentsAndOneAccessorIsOneEvent) {
  TVlxCliServiceEvents hub;
  IVlxCliServiceEvents& events = hub;
  QStringList calls;
  auto a = events.OnTopicKindChanged().Subscribe([&](const QString& aId, int aOld, int aNew) {
    calls << QStringLiteral("a %1 %2 %3").arg(aId).arg(aOld).arg(aNew);
  });
  auto b = events.OnTopicKindChanged().Subscribe([&](const QString&, int, int) { calls << QStringLiteral("b"); });
  hub.OnTopicKindChanged().Invoke(QStringLiteral("T1"), 0, 2);
  EXPECT_EQ(calls, (QStringList{QStringLiteral("a T1 0 2"), QStringLiteral("b")}));
  // The interface and the concrete hub must return the same object, otherwise a handler subscribed
  // through one would miss what is published through the other.
  EXPECT_EQ(&events.OnTopicKindChanged(), &hub.OnTopicKindChanged());
  EXPECT_EQ(hub.OnTopicVisibilityChanged().HandlerCount(), 0);
  hub.OnTopicVisibilityChanged().Invoke(QStringLiteral("T1"), 0, 1);  // nobody listens: nothing happens
  EXPECT_EQ(hub.ServiceName(), QStringLiteral("Events"));
}

TEST(EventsTest, AQueryWithoutAnswerLeavesTheReferenceNull) {
  TVlxCliServiceEvents hub;
  // The publisher has to preset the variable, since with no handler nothing writes to it.
  QObject* frame = nullptr;
  hub.OnCurrentFrameNeeded().Invoke(frame);
  EXPECT_EQ(frame, nullptr);
  QObject answer;
  auto s = hub.OnCurrentFrameNeeded().Subscribe([&](QObject*& aFrame) { aFrame = &answer; });
  hub.OnCurrentFrameNeeded().Invoke(frame);
  EXPECT_EQ(frame, &answer);
}

TEST(EventsTest, ADestroyedSubscriberIsNeverCalled) {
  TVlxCliServiceEvents hub;
  int scoped = 0, owned = 0;
  {
    TVlxEventSubscription s = hub.OnSettingsChanged().Subscribe([&]() { ++scoped; });
    hub.OnSettingsChanged().Invoke();
  }
  auto window = std::make_unique<QObject>();
  // Here the lifetime follows a QObject instead of a subscription object. The first Invoke reaches
  // only the scoped handler, the second only this one, and the third neither, so both counters end
  // at 1.
  hub.OnSettingsChanged().Add(window.get(), [&]() { ++owned; });
  hub.OnSettingsChanged().Invoke();
  window.reset();
  hub.OnSettingsChanged().Invoke();
  EXPECT_EQ(scoped, 1);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(hub.OnSettingsChanged().HandlerCount(), 0);

  // A subscription that outlives its hub does no harm.
  TVlxEventSubscription late;
  {
    TVlxCliServiceEvents shortLived;
    late = shortLived.OnZoomLevelChanged().Subscribe([](int) {});
    EXPECT_TRUE(late.IsConnected());
  }
  EXPECT_FALSE(late.IsConnected());
  late.Disconnect();
}

TEST(EventsTest, HandlersMayRemoveHandlersWhileTheEventRuns) {
  TVlxCliServiceEvents hub;
  QStringList calls;
  TVlxEventSubscription second;
  auto first = hub.OnStatusListChanged().Subscribe([&]() {
    calls << QStringLiteral("first");
    // The second handler is removed before its turn, so it must be skipped in the run already
    // under way.
    second.Disconnect();
  });
  second = hub.OnStatusListChanged().Subscribe([&]() { calls << QStringLiteral("second"); });
  TVlxEventSubscription added;
  auto third = hub.OnStatusListChanged().Subscribe([&]() {
    calls << QStringLiteral("third");
    // A handler added during a run is first called by the next one. The IsConnected check keeps
    // the second Invoke from subscribing it again.
    if (!added.IsConnected()) added = hub.OnStatusListChanged().Subscribe([&]() { calls << QStringLiteral("added"); });
  });
  hub.OnStatusListChanged().Invoke();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
  calls.clear();
  hub.OnStatusListChanged().Invoke();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("third"), QStringLiteral("added")}));
}

TEST(EventsTest, AFailingHandlerStopsTheLaterOnesAndReachesThePublisher) {
  TVlxCliServiceEvents hub;
  bool later = false;
  // The exception passes through Invoke, which lets a handler refuse the save.
  auto a = hub.OnBeforeProjectSave().Subscribe([]() { throw rtl::EAbort(QStringLiteral("refused")); });
  auto b = hub.OnBeforeProjectSave().Subscribe([&]() { later = true; });
  EXPECT_THROW(hub.OnBeforeProjectSave().Invoke(), rtl::EAbort);
  EXPECT_FALSE(later);
}

TEST(EventsTest, LibraryCacheEventsCarryTheirIds) {
  TVlxCliServiceEvents hub;
  QStringList seen;
  auto s = hub.OnLibraryItemCacheInvalidationNeeded().Subscribe([&](const QStringList& aIds) { seen = aIds; });
  hub.OnLibraryItemCacheInvalidationNeeded().Invoke({QStringLiteral("A"), QStringLiteral("B")});
  EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  TVlxEventEditorContext context;
  // The handler copies the context, because the argument is a temporary that ends with the Invoke
  // call.
  auto c = hub.OnTopicEditorContextToolsChanged().Subscribe(
      [&](QObject*, const TVlxEventEditorContext& aContext) { context = aContext; });
  hub.OnTopicEditorContextToolsChanged().Invoke(nullptr, {true, false});
  EXPECT_TRUE(context.FInPicture);
}

}  // namespace
}  // namespace vlx::services
