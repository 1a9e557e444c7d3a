/*
 * Keeps a list of named database definitions and lends out the single connection each one may
 * hold. Acquire looks the name up, closes connections that have idled too long, checks the limit,
 * connects if needed and stamps the time; Release stamps it again and rolls back a transaction
 * left open. A definition must be added before it can be acquired, and it outlives a disconnect.
 */
#include "server/svr_connections.h"

#include <QList>
#include <chrono>

#include "server/db/db_driver.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {

// Changes to the system time do not move the steady clock, so they cannot make a connection look
// idle too early or too late.
qint64 SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct TVlxSvrConnectionManager::TImpl {
  struct TDefinition {
    QString Name;
    QString ConnectionString;
    QString ConnectionType;
    std::unique_ptr<TVlxDbConnection> Connection;  // null until first acquired
    qint64 LastUsed = 0;
  };
  // Held by pointer because a definition owns its connection and so cannot be copied.
  QList<std::shared_ptr<TDefinition>> Definitions;
  int DefaultIndex = -1;
  std::function<qint64()> Clock = SteadySeconds;

  TDefinition& Find(const QString& aName) {
    for (auto& d : Definitions)
      if (d->Name == aName) return *d;
    throw rtl::EArgumentException(QStringLiteral("No connection definition named \"%1\"").arg(aName));
  }

  static bool Open(const TDefinition& aDefinition) {
    return aDefinition.Connection && aDefinition.Connection->Connected();
  }

  // The comparison is strict: a connection idle for exactly 864000 seconds stays open, one idle
  // for 864001 is closed. The connection about to be acquired is not spared; Acquire then connects
  // it again.
  void CloseIdle(qint64 aNow) {
    for (auto& d : Definitions)
      if (Open(*d) && aNow - d->LastUsed > PoolTimeoutSeconds) {
        SvrLogWarning(QStringLiteral("TServerDataModule.ConnectionManagerConnectionTimedOut"));
        d->Connection->Disconnect();
      }
  }

  int OpenCount() const {
    int n = 0;
    for (const auto& d : Definitions) n += Open(*d) ? 1 : 0;
    return n;
  }
};

TVlxSvrConnectionManager::TVlxSvrConnectionManager() : FImpl(std::make_unique<TImpl>()) {}
TVlxSvrConnectionManager::~TVlxSvrConnectionManager() = default;

void TVlxSvrConnectionManager::Clear() {
  for (auto& d : FImpl->Definitions)
    if (d->Connection) d->Connection->Disconnect();
  FImpl->Definitions.clear();
  FImpl->DefaultIndex = -1;
}

int TVlxSvrConnectionManager::IndexOf(const QString& aName) const {
  for (int i = 0; i < FImpl->Definitions.size(); ++i)
    if (FImpl->Definitions[i]->Name == aName) return i;
  return -1;
}

// A replaced name moves to the end of the list, so indexes taken earlier may point to another
// definition afterwards. The old connection object is destroyed with its definition, which ends
// the references Acquire gave out for it.
int TVlxSvrConnectionManager::Add(const QString& aName, const QString& aConnectionString,
                                  const QString& aConnectionType) {
  int index = IndexOf(aName);
  if (index >= 0) {
    Disconnect(aName);
    FImpl->Definitions.removeAt(index);
    // Removal shifts the later entries down by one and the default mark follows: with the default
    // at 2, replacing entry 0 moves it to 1, and replacing entry 2 itself clears it.
    if (FImpl->DefaultIndex == index) FImpl->DefaultIndex = -1;
    else if (FImpl->DefaultIndex > index) --FImpl->DefaultIndex;
  }
  auto d = std::make_shared<TImpl::TDefinition>();
  d->Name = aName;
  d->ConnectionString = aConnectionString;
  d->ConnectionType = aConnectionType;
  FImpl->Definitions.append(std::move(d));
  return int(FImpl->Definitions.size()) - 1;
}

int TVlxSvrConnectionManager::Count() const { return int(FImpl->Definitions.size()); }
QString TVlxSvrConnectionManager::Name(int aIndex) const { return FImpl->Definitions.at(aIndex)->Name; }
QString TVlxSvrConnectionManager::ConnectionString(int aIndex) const {
  return FImpl->Definitions.at(aIndex)->ConnectionString;
}
QString TVlxSvrConnectionManager::ConnectionType(int aIndex) const {
  return FImpl->Definitions.at(aIndex)->ConnectionType;
}

void TVlxSvrConnectionManager::SetDefault(int aIndex) {
  // An index outside the list clears the mark, so DefaultName cannot read past the end.
  FImpl->DefaultIndex = aIndex >= 0 && aIndex < Count() ? aIndex : -1;
}

QString TVlxSvrConnectionManager::DefaultName() const {
  return FImpl->DefaultIndex >= 0 ? FImpl->Definitions.at(FImpl->DefaultIndex)->Name : QString();
}

TVlxDbConnection& TVlxSvrConnectionManager::Acquire(const QString& aName) {
  TImpl::TDefinition& d = FImpl->Find(aName);
  const qint64 now = FImpl->Clock();
  // Must come before the limit check, since closing idle connections can make room.
  FImpl->CloseIdle(now);
  if (!TImpl::Open(d)) {
    // The wanted connection is closed here and so not in the count: with 998 open it becomes
    // number 999, with 999 open it is refused.
    if (FImpl->OpenCount() >= MaxPoolSize)
      throw EVlxSvrPoolExhausted(QStringLiteral("The connection pool is exhausted (%1 connections)").arg(MaxPoolSize));
    try {
      if (!d.Connection)
        d.Connection = std::make_unique<TVlxDbConnection>(TVlxDbDriver::ParseConnectionString(d.ConnectionString));
      d.Connection->Connect();
    } catch (const std::exception& e) {
      SvrLogException(QStringLiteral("TServerDataModule.ConnectionManagerConnectionFailure(\"%1\")").arg(aName), e);
      throw;
    }
  }
  d.LastUsed = now;
  return *d.Connection;
}

void TVlxSvrConnectionManager::Release(const QString& aName) {
  const int index = IndexOf(aName);
  if (index < 0) return;
  auto& d = *FImpl->Definitions[index];
  // Idle time counts from the end of the use, not from its start.
  d.LastUsed = FImpl->Clock();
  if (TImpl::Open(d) && d.Connection->InTransaction()) {
    try {
      d.Connection->RollbackTransaction();
    } catch (const std::exception& e) {
      // A connection whose transaction cannot be undone is not handed out again.
      SvrLogException(QStringLiteral("TServerDataModule.ConnectionManagerRelease(\"%1\")").arg(aName), e);
      d.Connection->Disconnect();
    }
  }
}

void TVlxSvrConnectionManager::Disconnect(const QString& aName) {
  const int index = IndexOf(aName);
  if (index >= 0 && FImpl->Definitions[index]->Connection) FImpl->Definitions[index]->Connection->Disconnect();
}

bool TVlxSvrConnectionManager::IsConnected(const QString& aName) const {
  const int index = IndexOf(aName);
  return index >= 0 && TImpl::Open(*FImpl->Definitions[index]);
}

int TVlxSvrConnectionManager::ConnectedCount() const { return FImpl->OpenCount(); }

void TVlxSvrConnectionManager::SetClock(std::function<qint64()> aSecondsNow) {
  // An empty function brings the steady clock back.
  FImpl->Clock = aSecondsNow ? std::move(aSecondsNow) : std::function<qint64()>(SteadySeconds);
}

}  // namespace vlx::server
