/*
 * Keeps the process-wide limits in a function-local static, created on first use; one mutex covers
 * copying them out and replacing them, so readers get a consistent set.
 */
#include "platform/remoting/remoting.h"

#include <mutex>

namespace vlx::remoting {

namespace {

std::mutex& LimitsMutex() {
  static std::mutex m;
  return m;
}

TRoLimits& LimitsStore() {
  static TRoLimits limits;
  return limits;
}

}  // namespace

TRoLimits RoLimits() {
  std::lock_guard lock(LimitsMutex());
  return LimitsStore();
}

void SetRoLimits(const TRoLimits& aLimits) {
  std::lock_guard lock(LimitsMutex());
  LimitsStore() = aLimits;
}

QString GuidToString(const QUuid& aGuid) { return aGuid.toString(QUuid::WithBraces).toUpper(); }

}  // namespace vlx::remoting
