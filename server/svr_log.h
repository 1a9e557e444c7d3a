// The server's debug log. The server's log session ("SiServerDll") is created inactive, so by
// default nothing is written, whether or not "ConfigServer.sic" enables the log; a sink can be
// installed (tests, a later log service) to receive the entries.
// Call order: install a sink before the calls whose entries it should see; the sink is not owned
// and must outlive its installation (install nullptr to remove it). Entries never carry
// credentials: callers leave them out of titles and messages.
#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace vlx::server {

class IVlxSvrDebugLogSink {
 public:
  virtual ~IVlxSvrDebugLogSink() = default;
  virtual void LogException(const QString& aTitle, const QString& aMessage, const QString& aClassName) = 0;
  virtual void LogError(const QString& aText) = 0;
  virtual void LogWarning(const QString& aText) = 0;
  virtual void LogVerbose(const QString& aText) {}
};

void SetSvrDebugLogSink(IVlxSvrDebugLogSink* aSink);

void SvrLogException(const QString& aTitle, const std::exception& e);
void SvrLogException(const QString& aTitle, const QString& aMessage, const QString& aClassName);
void SvrLogError(const QString& aText);
void SvrLogWarning(const QString& aText);
void SvrLogVerbose(const QString& aText);

// Raises EVlxProjectIsLockedException with aError's message when aError is SQLite finding the
// project file busy or locked by another program; returns otherwise.
void RaiseIfLockRefusal(const std::exception& aError);

// Runs aBody; a failure is logged under aTitle and raised again unchanged, but for the file
// held by another program, which is raised as the lock refusal.
template <class F>
decltype(auto) SvrLogged(const QString& aTitle, F&& aBody) {
  try {
    return std::forward<F>(aBody)();
  } catch (const std::exception& e) {
    SvrLogException(aTitle, e);
    RaiseIfLockRefusal(e);
    throw;
  }
}

// The diagnostic log of the library: set up once (first use), torn down at unload.
// ConfigFileName: <documents>/Vellarix/Log/ConfigServer.sic. The log is enabled exactly when that
// file exists (and enables it); the session stays inactive either way. Set-up failures leave the
// server without a log; nothing here raises.
struct TVlxSvrDebugLogState {
  QString ConfigFileName;
  bool LogEnabled = false;
  bool SessionActive = false;
  QString SessionName;
};
TVlxSvrDebugLogState SvrDebugLogState();

}  // namespace vlx::server
