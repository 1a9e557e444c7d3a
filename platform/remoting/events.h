// The server's event repository: which sessions take events and how each is delivered.
// Thread-safe; sinks run on the thread that stores the event, outside the repository's lock.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <functional>
#include <memory>

namespace vlx::remoting {

class TEventRepository {
 public:
  // Delivers one encoded event message; it must copy what it keeps.
  using TEventSink = std::function<void(const QByteArray& aMessage)>;

  TEventRepository();
  ~TEventRepository();
  TEventRepository(const TEventRepository&) = delete;
  TEventRepository& operator=(const TEventRepository&) = delete;

  // Adds or replaces the sink of a session.
  void AddSession(const QUuid& aSessionId, TEventSink aSink);
  void RemoveSession(const QUuid& aSessionId);
  bool HasSession(const QUuid& aSessionId) const;

  // Hands an encoded event to the sinks of aSessions (every registered session when empty),
  // leaving out aExcept; answers how many sinks took it. A sink that raises counts as not
  // delivered and the others still get the event.
  int StoreEvent(const QByteArray& aMessage, const QList<QUuid>& aSessions = {}, const QUuid& aExcept = {});

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::remoting
