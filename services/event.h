// A multicast event: any number of handlers, called in the order they were added.
//
// Subscribe returns a TVlxEventSubscription that removes the handler when it is destroyed (or on
// Disconnect), so a subscriber that keeps it as a member is never called after its destruction.
// Add(context, handler) ties the handler to a QObject instead: it is dropped when that object is
// destroyed. Invoke calls the handlers subscribed when it starts, skipping any removed meanwhile;
// a handler's exception propagates to the caller of Invoke and the later handlers are not called.
// Main thread only; not locked.
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

class QObject;

namespace vlx::services {

class TVlxEventBase;

class TVlxEventSubscription {
 public:
  TVlxEventSubscription() = default;
  ~TVlxEventSubscription() { Disconnect(); }
  TVlxEventSubscription(TVlxEventSubscription&& aOther) noexcept;
  TVlxEventSubscription& operator=(TVlxEventSubscription&& aOther) noexcept;
  TVlxEventSubscription(const TVlxEventSubscription&) = delete;
  TVlxEventSubscription& operator=(const TVlxEventSubscription&) = delete;

  // Removes the handler; nothing when already removed or when the event is gone.
  void Disconnect();
  bool IsConnected() const;
  // Leaves the handler subscribed for the rest of the event's life.
  void Release();

 private:
  friend class TVlxEventBase;
  std::weak_ptr<void> FState;
  quint64 FId = 0;
};

class TVlxEventBase {
 public:
  TVlxEventBase();
  ~TVlxEventBase();
  TVlxEventBase(const TVlxEventBase&) = delete;
  TVlxEventBase& operator=(const TVlxEventBase&) = delete;

  int HandlerCount() const;

 protected:
  [[nodiscard]] TVlxEventSubscription AddHandler(std::shared_ptr<void> aHandler);
  void AddHandler(const QObject* aContext, std::shared_ptr<void> aHandler);
  void ForEachHandler(const std::function<void(void*)>& aCall) const;

 private:
  std::shared_ptr<void> FState;
};

template <class... TArgs>
class TVlxEvent : public TVlxEventBase {
 public:
  using THandler = std::function<void(TArgs...)>;

  [[nodiscard]] TVlxEventSubscription Subscribe(THandler aHandler) {
    return AddHandler(std::make_shared<THandler>(std::move(aHandler)));
  }
  void Add(const QObject* aContext, THandler aHandler) {
    AddHandler(aContext, std::make_shared<THandler>(std::move(aHandler)));
  }
  void Invoke(TArgs... aArgs) const {
    ForEachHandler([&](void* aHandler) { (*static_cast<THandler*>(aHandler))(aArgs...); });
  }
};

}  // namespace vlx::services
