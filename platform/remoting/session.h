// Sessions of a server, one per client id, each with named string values. Thread-safe.
//
// Lifecycle: CreateSession makes (or finds) the session of a client id and runs the created
// callback; a session ends by DeleteSession, by expiry (not used for the session duration; found
// out by FindSession, CreateSession or ExpireSessions) or by Clear (also at destruction), and
// every ending runs the deleted callback once, outside the manager's lock, so the server can
// release what the session held. Callbacks run on the thread that caused them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>

namespace vlx::remoting {

class TSession {
 public:
  TSession(const QUuid& aSessionId, const QDateTime& aCreated);
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  const QUuid& SessionID() const { return FSessionId; }
  QDateTime Created() const;
  QDateTime LastAccessed() const;

  // The named value, empty when unset; names are case-sensitive.
  QString Value(const QString& aName) const;
  void SetValue(const QString& aName, const QString& aValue);
  bool HasValue(const QString& aName) const;
  void RemoveValue(const QString& aName);
  QStringList ValueNames() const;

 private:
  friend class TSessionManager;
  struct TImpl;
  const QUuid FSessionId;
  std::unique_ptr<TImpl> FImpl;
};

class TSessionManager {
 public:
  using TClock = std::function<QDateTime()>;
  using TSessionCallback = std::function<void(TSession& aSession)>;
  using TSessionEndCallback = std::function<void(TSession& aSession, bool aExpired)>;
  // Reports a failure of a deleted-callback with the session id; the ending goes on.
  using TSessionErrorCallback = std::function<void(const QUuid& aSessionId, const std::exception& aError)>;

  TSessionManager();
  ~TSessionManager();  // ends every session (Clear)
  TSessionManager(const TSessionManager&) = delete;
  TSessionManager& operator=(const TSessionManager&) = delete;

  // Minutes without use after which a session expires; 0 (the default) never expires.
  void SetSessionDuration(std::int64_t aMinutes);
  std::int64_t SessionDuration() const;
  // The most sessions at a time; 0 (the default) has no limit.
  void SetMaxSessions(int aMaxSessions);
  int MaxSessions() const;
  // The time source (tests); the default is the current time in UTC.
  void SetClock(TClock aClock);

  void SetOnSessionCreated(TSessionCallback aCallback);
  void SetOnSessionDeleted(TSessionEndCallback aCallback);
  // Runs before a new session is refused because the limit is reached.
  void SetOnMaxSessionsReached(std::function<void()> aCallback);
  void SetOnSessionError(TSessionErrorCallback aCallback);

  // The live session of a client id, or nullptr (an expired one ends here). aTouch marks it used.
  std::shared_ptr<TSession> FindSession(const QUuid& aSessionId, bool aTouch = true);
  // The session of a client id, made when there is none. At the limit the new session is refused
  // with ESessionLimitError "Maximum number of sessions reached"; a created-callback that raises
  // removes the new session again and the error goes on to the caller.
  std::shared_ptr<TSession> CreateSession(const QUuid& aSessionId);
  // Ends the session of a client id; false when there was none.
  bool DeleteSession(const QUuid& aSessionId);
  // Ends every expired session; answers how many ended.
  int ExpireSessions();
  // Ends every session.
  void Clear();
  int SessionCount() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::remoting
