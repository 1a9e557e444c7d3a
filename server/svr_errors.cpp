/*
 * Turns caught errors into the ones clients see, keeping "project is locked" apart from other
 * failures by its class.
 */
#include "server/svr_errors.h"

#include <sqlite3.h>

#include "server/db/sqlite_db.h"
#include "shared/remoting/libvlx5_types.h"

namespace vlx::server {

// Text "Open failed" with an error "disk full" of class EFoo gives: Open failed: "disk full -
// EFoo".
QString WrappedMessage(const QString& aFixedText, const std::exception& aError) {
  return aFixedText + QStringLiteral(": \"") + rtl::ExceptionMessage(aError) + QStringLiteral(" - ") +
         rtl::ExceptionClassName(aError) + u'"';
}

namespace {
bool IsFileHeldElsewhere(const std::exception& aError) {
  const auto* sqlite = dynamic_cast<const EVlxSqliteError*>(&aError);
  if (!sqlite) return false;
  // The low byte of an extended SQLite code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) gives
  // 5, SQLITE_BUSY.
  const int primary = sqlite->ErrorCode() & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
}  // namespace

void RaiseIfLockRefusal(const std::exception& aError) {
  if (IsFileHeldElsewhere(aError)) throw libvlx5::EVlxProjectIsLockedException(rtl::ExceptionMessage(aError));
}

void RaiseWrapped(const QString& aFixedText, const std::exception& aError) {
  // Tested first, because the throw below would lose the class.
  if (dynamic_cast<const libvlx5::EVlxProjectIsLockedException*>(&aError) || IsFileHeldElsewhere(aError))
    throw libvlx5::EVlxProjectIsLockedException(WrappedMessage(aFixedText, aError));
  throw rtl::Exception(WrappedMessage(aFixedText, aError));
}

}  // namespace vlx::server
