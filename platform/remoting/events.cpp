/*
 * Keeps one delivery function per session and passes encoded events to them. StoreEvent picks its
 * targets under the lock, then calls them on the storing thread after releasing it, so a sink may
 * add or remove sessions itself.
 */
#include "platform/remoting/events.h"
#include "platform/rtl/log_categories.h"

#include <QHash>
#include <mutex>
#include <vector>

namespace vlx::remoting {

struct TEventRepository::TImpl {
  mutable std::mutex Lock;
  QHash<QUuid, TEventSink> Sinks;
};

TEventRepository::TEventRepository() : FImpl(std::make_unique<TImpl>()) {}
TEventRepository::~TEventRepository() = default;

void TEventRepository::AddSession(const QUuid& aSessionId, TEventSink aSink) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Sinks.insert(aSessionId, std::move(aSink));
}

void TEventRepository::RemoveSession(const QUuid& aSessionId) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Sinks.remove(aSessionId);
}

bool TEventRepository::HasSession(const QUuid& aSessionId) const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Sinks.contains(aSessionId);
}

int TEventRepository::StoreEvent(const QByteArray& aMessage, const QList<QUuid>& aSessions, const QUuid& aExcept) {
  std::vector<TEventSink> targets;
  {
    std::lock_guard lock(FImpl->Lock);
    if (aSessions.isEmpty()) {
      // An empty list means every registered session. A null aExcept excludes nobody, not even a
      // session registered under the null id.
      for (auto it = FImpl->Sinks.cbegin(); it != FImpl->Sinks.cend(); ++it)
        if (it.key() != aExcept || aExcept.isNull()) targets.push_back(it.value());
    } else {
      for (const QUuid& id : aSessions) {
        if (!aExcept.isNull() && id == aExcept) continue;
        // Ids without a sink are skipped, and repeated ids are not merged: {A, A, B} with aExcept
        // B calls A's sink twice and can answer 2.
        auto it = FImpl->Sinks.constFind(id);
        if (it != FImpl->Sinks.cend()) targets.push_back(it.value());
      }
    }
  }
  int delivered = 0;
  for (const TEventSink& sink : targets) {
    try {
      sink(aMessage);
      ++delivered;
    } catch (...) {
      rtl::WarnCurrentException(rtl::lcPlatform(), "TEventRepository.StoreEvent");
    }
  }
  return delivered;
}

}  // namespace vlx::remoting
