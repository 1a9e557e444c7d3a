// Test tools make reproducible output: SOURCE_DATE_EPOCH (seconds since 1970, UTC) fixes the
// clock, and with it set ids and random numbers are seeded too. Product code never reads it.
#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <memory>

#include "platform/rtl/environment.h"

namespace vlx::tools {

// Installs a seeded environment when SOURCE_DATE_EPOCH holds a number; true when it did.
inline bool InstallSourceDateEnvironment() {
  bool ok = false;
  const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
  if (!ok) return false;
  const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
  vlx::rtl::SetEnvironment(std::make_shared<vlx::rtl::TSeededEnvironment>(1, vlx::rtl::QDateTimeToDateTime(when)));
  return true;
}

}  // namespace vlx::tools
