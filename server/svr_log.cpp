#include "server/svr_log.h"

#include <atomic>

#include "platform/rtl/exception.h"

namespace vlx::server {

namespace {
std::atomic<IVlxSvrDebugLogSink*> GSink{nullptr};
}

void SetSvrDebugLogSink(IVlxSvrDebugLogSink* aSink) { GSink.store(aSink); }

void SvrLogException(const QString& aTitle, const std::exception& e) {
  if (auto* sink = GSink.load()) sink->LogException(aTitle, rtl::ExceptionMessage(e), rtl::ExceptionClassName(e));
}

void SvrLogError(const QString& aText) {
  if (auto* sink = GSink.load()) sink->LogError(aText);
}

void SvrLogWarning(const QString& aText) {
  if (auto* sink = GSink.load()) sink->LogWarning(aText);
}

}  // namespace vlx::server
