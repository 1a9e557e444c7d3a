/*
 * Keeps sessions in a hash by client id and ends them on request, by expiry or all at once. The
 * manager's lock guards the hash, the settings and the callbacks; each session's own lock guards
 * its values. Sessions go into or out of the hash under the manager's lock, and the callbacks run
 * after it is released, so a callback may call the manager again although the mutex is not
 * recursive. Sessions are held by shared pointers, so one that has ended stays usable for whoever
 * still holds it.
 */
#include "platform/remoting/session.h"

#include <QHash>
#include <QMap>
#include <mutex>
#include <vector>

#include "platform/remoting/remoting.h"

namespace vlx::remoting {

struct TSession::TImpl {
  mutable std::mutex Lock;
  QDateTime Created;
  QDateTime LastAccessed;
  QMap<QString, QString> Values;
};

TSession::TSession(const QUuid& aSessionId, const QDateTime& aCreated)
    : FSessionId(aSessionId), FImpl(std::make_unique<TImpl>()) {
  FImpl->Created = aCreated;
  FImpl->LastAccessed = aCreated;
}

// Defined here because unique_ptr needs the complete TImpl to delete it, and the header only
// declares that type.
TSession::~TSession() = default;

QDateTime TSession::Created() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Created;
}

QDateTime TSession::LastAccessed() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->LastAccessed;
}

QString TSession::Value(const QString& aName) const {
  std::lock_guard lock(FImpl->Lock);
  // An unset name gives a default QString, so only HasValue tells it from a value that was set to
  // empty.
  return FImpl->Values.value(aName);
}

void TSession::SetValue(const QString& aName, const QString& aValue) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Values.insert(aName, aValue);
}

bool TSession::HasValue(const QString& aName) const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Values.contains(aName);
}

void TSession::RemoveValue(const QString& aName) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Values.remove(aName);
}

QStringList TSession::ValueNames() const {
  std::lock_guard lock(FImpl->Lock);
  // QMap keeps its keys sorted, so the names come in ascending order, not in the order they were
  // set.
  return FImpl->Values.keys();
}

struct TSessionManager::TImpl {
  mutable std::mutex Lock;
  QHash<QUuid, std::shared_ptr<TSession>> Sessions;
  std::int64_t DurationMinutes = 0;
  int MaxSessions = 0;
  // UTC: a local time costs a time-zone conversion in every comparison, and a session is found on every call.
  TClock Clock = [] { return QDateTime::currentDateTimeUtc(); };
  TSessionCallback OnCreated;
  TSessionEndCallback OnDeleted;
  std::function<void()> OnMaxReached;
  TSessionErrorCallback OnError;

  // Under Lock.
  bool IsExpired(const TSession& aSession, const QDateTime& aNow) const {
    if (DurationMinutes <= 0) return false;
    // Idle time that just reaches the limit counts as expired: 20 minutes make 20 * 60 * 1000 =
    // 1200000 ms, so a session idle for 1199999 ms is live and one idle for 1200000 ms is not.
    // LastAccessed is read without the session's lock, which works because FindSession changes it
    // only while it holds the manager's lock too.
    return aSession.FImpl->LastAccessed.msecsTo(aNow) >= DurationMinutes * 60 * 1000;
  }

  // Outside Lock: runs the deleted-callback of each ended session.
  void Ended(const std::vector<std::shared_ptr<TSession>>& aEnded, bool aExpired) {
    TSessionEndCallback callback;
    TSessionErrorCallback onError;
    {
      // Works on copies, so a setter on another thread can replace the callbacks while these run.
      std::lock_guard lock(Lock);
      callback = OnDeleted;
      onError = OnError;
    }
    if (!callback) return;
    for (const auto& s : aEnded) {
      try {
        callback(*s, aExpired);
      } catch (const std::exception& e) {
        // A callback that fails does not keep the remaining sessions from theirs. With no error
        // callback set, the exception is dropped here.
        if (onError) onError(s->SessionID(), e);
      }
    }
  }
};

TSessionManager::TSessionManager() : FImpl(std::make_unique<TImpl>()) {}

TSessionManager::~TSessionManager() { Clear(); }

void TSessionManager::SetSessionDuration(std::int64_t aMinutes) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->DurationMinutes = aMinutes;
}

std::int64_t TSessionManager::SessionDuration() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->DurationMinutes;
}

void TSessionManager::SetMaxSessions(int aMaxSessions) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->MaxSessions = aMaxSessions;
}

int TSessionManager::MaxSessions() const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->MaxSessions;
}

void TSessionManager::SetClock(TClock aClock) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Clock = std::move(aClock);
}

void TSessionManager::SetOnSessionCreated(TSessionCallback aCallback) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->OnCreated = std::move(aCallback);
}

void TSessionManager::SetOnSessionDeleted(TSessionEndCallback aCallback) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->OnDeleted = std::move(aCallback);
}

void TSessionManager::SetOnMaxSessionsReached(std::function<void()> aCallback) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->OnMaxReached = std::move(aCallback);
}

void TSessionManager::SetOnSessionError(TSessionErrorCallback aCallback) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->OnError = std::move(aCallback);
}

std::shared_ptr<TSession> TSessionManager::FindSession(const QUuid& aSessionId, bool aTouch) {
  std::shared_ptr<TSession> expired;
  {
    std::lock_guard lock(FImpl->Lock);
    auto it = FImpl->Sessions.find(aSessionId);
    if (it == FImpl->Sessions.end()) return nullptr;
    QDateTime now = FImpl->Clock();
    std::shared_ptr<TSession> s = it.value();
    if (!FImpl->IsExpired(*s, now)) {
      if (aTouch) {
        // The one place that holds both locks, the manager's first; taking them in the opposite
        // order elsewhere could deadlock.
        std::lock_guard sessionLock(s->FImpl->Lock);
        s->FImpl->LastAccessed = now;
      }
      return s;
    }
    expired = s;
    // Erased under the lock, so of several threads looking up the same expired session only one
    // runs its deleted-callback.
    FImpl->Sessions.erase(it);
  }
  FImpl->Ended({expired}, true);
  return nullptr;
}

std::shared_ptr<TSession> TSessionManager::CreateSession(const QUuid& aSessionId) {
  if (auto existing = FindSession(aSessionId)) return existing;
  // Expired sessions must not count against the limit. With a limit of 2 and two sessions, one of
  // them expired, the sweep leaves 1, and the new session fits.
  ExpireSessions();
  std::shared_ptr<TSession> session;
  TSessionCallback onCreated;
  std::function<void()> onMaxReached;
  {
    std::lock_guard lock(FImpl->Lock);
    // Looked up again because the lock was released after FindSession; a plain insert could
    // replace a session already handed out.
    auto it = FImpl->Sessions.find(aSessionId);
    if (it != FImpl->Sessions.end()) return it.value();  // made meanwhile by another thread
    if (FImpl->MaxSessions > 0 && FImpl->Sessions.size() >= FImpl->MaxSessions) {
      onMaxReached = FImpl->OnMaxReached;
    } else {
      session = std::make_shared<TSession>(aSessionId, FImpl->Clock());
      FImpl->Sessions.insert(aSessionId, session);
      onCreated = FImpl->OnCreated;
    }
  }
  if (!session) {
    if (onMaxReached) onMaxReached();
    throw ESessionLimitError(QStringLiteral("Maximum number of sessions reached"));
  }
  if (onCreated) {
    try {
      onCreated(*session);
    } catch (...) {
      std::lock_guard lock(FImpl->Lock);
      // This removal does not run the deleted-callback, so whatever the created-callback took
      // before it threw is its own to release.
      FImpl->Sessions.remove(aSessionId);
      throw;
    }
  }
  return session;
}

bool TSessionManager::DeleteSession(const QUuid& aSessionId) {
  std::shared_ptr<TSession> s;
  {
    std::lock_guard lock(FImpl->Lock);
    auto it = FImpl->Sessions.find(aSessionId);
    if (it == FImpl->Sessions.end()) return false;
    s = it.value();
    FImpl->Sessions.erase(it);
  }
  FImpl->Ended({s}, false);
  return true;
}

int TSessionManager::ExpireSessions() {
  std::vector<std::shared_ptr<TSession>> ended;
  {
    std::lock_guard lock(FImpl->Lock);
    QDateTime now = FImpl->Clock();
    for (auto it = FImpl->Sessions.begin(); it != FImpl->Sessions.end();) {
      if (FImpl->IsExpired(*it.value(), now)) {
        ended.push_back(it.value());
        it = FImpl->Sessions.erase(it);
      } else {
        ++it;
      }
    }
  }
  FImpl->Ended(ended, true);
  // Counts the sessions taken out of the hash, including those whose deleted-callback failed.
  return static_cast<int>(ended.size());
}

void TSessionManager::Clear() {
  std::vector<std::shared_ptr<TSession>> ended;
  {
    std::lock_guard lock(FImpl->Lock);
    for (const auto& s : FImpl->Sessions) ended.push_back(s);
    FImpl->Sessions.clear();
  }
  FImpl->Ended(ended, false);
}

int TSessionManager::SessionCount() const {
  std::lock_guard lock(FImpl->Lock);
  return static_cast<int>(FImpl->Sessions.size());
}

}  // namespace vlx::remoting
