// The run's levelled, tagged log as every subsystem sees it; the shell implements it over the
// console and the log file.
#pragma once

#include "platform/rtl/format.h"
#include "shared/vlx_service.h"

namespace vlx::services {

enum class TVlxCliServiceLoggingLevel { llVerbose, llInfo, llWarning, llError };

class IVlxCliServiceLogging : public virtual IVlxService {
 public:
  virtual void InitLogging() = 0;
  virtual void LogRaw(const QString& aValue) = 0;
  virtual void LogRaw(const QString& aFormat, const rtl::TVarRecList& aData) = 0;
  // Printed text as it comes: its line ends end lines; text after the last one stays open until
  // the next line end, the next logged line or EndRawText.
  virtual void LogRawText(const QString& aText) = 0;
  // Ends an open printed line, if any.
  virtual void EndRawText() = 0;
  virtual void Log(const QString& aValue, TVlxCliServiceLoggingLevel aLevel, const QString& aService) = 0;
  virtual void Log(const QString& aFormat, const rtl::TVarRecList& aData, TVlxCliServiceLoggingLevel aLevel,
                   const QString& aService) = 0;
  virtual void LogInfo(const QString& aValue, const QString& aService) = 0;
  virtual void LogInfo(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) = 0;
  virtual void LogVerbose(const QString& aValue, const QString& aService) = 0;
  virtual void LogVerbose(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) = 0;
  virtual void LogWarning(const QString& aValue, const QString& aService) = 0;
  virtual void LogWarning(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) = 0;
  virtual void LogError(const QString& aValue, const QString& aService) = 0;
  virtual void LogError(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) = 0;
  virtual void WaitForUserInput() = 0;
  // aDone of aTotal items of a long phase, as an information line "<text> <done>/<total>": on a
  // terminal one line that rewrites itself (left standing at the total); elsewhere, and in the
  // log file, a line each time another tenth is done.
  virtual void LogProgress(const QString& aValue, int aDone, int aTotal, const QString& aService) = 0;
};

}  // namespace vlx::services
