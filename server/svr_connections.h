// The server's pool of database connections: one connection definition per project file, named
// by the file's path exactly as the session holds it, and at most one open connection per
// definition, which stays open between calls (the per-path connection cache).
//
// Acquire opens the connection of a definition when it is not open (the driver sets the exclusive
// locking mode on every new connection) and hands it out; Release gives it back, rolling back a
// transaction left open; Disconnect closes it (the definition stays). Connections unused for the
// pool time-out are closed on the next Acquire; when MaxPoolSize connections are open the next
// one is refused at once with EVlxSvrPoolExhausted. Names compare exactly (case-sensitive).
// Not thread-safe: the project service calls it one call at a time.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/rtl/exception.h"

namespace vlx::server {

class TVlxDbConnection;

VLX_DECLARE_EXCEPTION(EVlxSvrPoolExhausted, rtl::Exception)

class TVlxSvrConnectionManager {
 public:
  static constexpr int MaxPoolSize = 999;
  static constexpr qint64 PoolTimeoutSeconds = 864000;  // 10 days

  TVlxSvrConnectionManager();
  ~TVlxSvrConnectionManager();
  TVlxSvrConnectionManager(const TVlxSvrConnectionManager&) = delete;
  TVlxSvrConnectionManager& operator=(const TVlxSvrConnectionManager&) = delete;

  // Closes every connection and forgets every definition.
  void Clear();
  // Index of the definition of that exact name, -1 when none.
  int IndexOf(const QString& aName) const;
  // Appends a definition; an existing name is replaced. Returns its index.
  int Add(const QString& aName, const QString& aConnectionString, const QString& aConnectionType);
  int Count() const;
  QString Name(int aIndex) const;
  QString ConnectionString(int aIndex) const;
  QString ConnectionType(int aIndex) const;
  void SetDefault(int aIndex);
  // Name of the default definition; empty when none is marked.
  QString DefaultName() const;

  // The open connection of the named definition. Raises rtl::EArgumentException for an unknown
  // name, EVlxSvrPoolExhausted when the pool is full, and the driver's errors when the database
  // cannot be opened (the failure is logged first).
  TVlxDbConnection& Acquire(const QString& aName);
  void Release(const QString& aName);
  void Disconnect(const QString& aName);
  bool IsConnected(const QString& aName) const;
  int ConnectedCount() const;

  // Seconds of a monotonic clock (tests); the default is the system's steady clock.
  void SetClock(std::function<qint64()> aSecondsNow);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::server
