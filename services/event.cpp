/*
 * Keeps the handler list of an event in a shared state block that the event owns and subscriptions
 * only watch through a weak pointer and an id. Removing a handler after the event is gone
 * therefore does nothing. Handlers are stored without their type; the event template that added
 * them casts them back when it calls them.
 */
#include "services/event.h"

#include <QObject>
#include <algorithm>
#include <vector>

namespace vlx::services {

namespace {

struct TEntry {
  quint64 Id;
  std::shared_ptr<void> Handler;
};

// Ids start at 1, so the 0 of an empty or released subscription matches no entry.
struct TEventState {
  std::vector<TEntry> Entries;
  quint64 NextId = 1;

  bool Contains(quint64 aId) const {
    return std::any_of(Entries.begin(), Entries.end(), [&](const TEntry& e) { return e.Id == aId; });
  }
  void Remove(quint64 aId) {
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(), [&](const TEntry& e) { return e.Id == aId; }),
                  Entries.end());
  }
};

TEventState& StateOf(const std::shared_ptr<void>& aState) { return *static_cast<TEventState*>(aState.get()); }

void RemoveFrom(const std::weak_ptr<void>& aState, quint64 aId) {
  if (const std::shared_ptr<void> state = aState.lock()) StateOf(state).Remove(aId);
}

}  // namespace

TVlxEventSubscription::TVlxEventSubscription(TVlxEventSubscription&& aOther) noexcept
    : FState(std::move(aOther.FState)), FId(aOther.FId) {
  aOther.FState.reset();
  aOther.FId = 0;
}

TVlxEventSubscription& TVlxEventSubscription::operator=(TVlxEventSubscription&& aOther) noexcept {
  if (this != &aOther) {
    // The handler held so far has to go first; overwriting FState and FId would leave it
    // subscribed with nobody able to remove it.
    Disconnect();
    FState = std::move(aOther.FState);
    FId = aOther.FId;
    aOther.FState.reset();
    aOther.FId = 0;
  }
  return *this;
}

void TVlxEventSubscription::Disconnect() {
  RemoveFrom(FState, FId);
  Release();
}

bool TVlxEventSubscription::IsConnected() const {
  const std::shared_ptr<void> state = FState.lock();
  return state && StateOf(state).Contains(FId);
}

void TVlxEventSubscription::Release() {
  FState.reset();
  FId = 0;
}

TVlxEventBase::TVlxEventBase() : FState(std::make_shared<TEventState>()) {}

TVlxEventBase::~TVlxEventBase() = default;

int TVlxEventBase::HandlerCount() const { return int(StateOf(FState).Entries.size()); }

TVlxEventSubscription TVlxEventBase::AddHandler(std::shared_ptr<void> aHandler) {
  TEventState& state = StateOf(FState);
  const quint64 id = state.NextId++;
  state.Entries.push_back({id, std::move(aHandler)});
  TVlxEventSubscription subscription;
  subscription.FState = FState;
  subscription.FId = id;
  return subscription;
}

void TVlxEventBase::AddHandler(const QObject* aContext, std::shared_ptr<void> aHandler) {
  // Without a context the handler is dropped, not subscribed for good.
  if (!aContext) return;
  TVlxEventSubscription subscription = AddHandler(std::move(aHandler));
  const std::weak_ptr<void> state = FState;
  const quint64 id = subscription.FId;
  // Without this the local subscription's destructor would remove the new handler on return. The
  // lambda holds the state weakly, so the context may outlive the event.
  subscription.Release();
  QObject::connect(aContext, &QObject::destroyed, [state, id]() { RemoveFrom(state, id); });
}

void TVlxEventBase::ForEachHandler(const std::function<void(void*)>& aCall) const {
  // A copy, so handlers may add or remove handlers (themselves included) while they run.
  const std::shared_ptr<void> keep = FState;
  // The copied entries share ownership, so a handler that removes itself stays alive until it
  // returns. With handlers 1, 2 and 3, if 1 removes 2 and adds 4, this round calls 1 and 3.
  const std::vector<TEntry> snapshot = StateOf(keep).Entries;
  for (const TEntry& entry : snapshot)
    if (StateOf(keep).Contains(entry.Id)) aCall(entry.Handler.get());
}

}  // namespace vlx::services
