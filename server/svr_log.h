// The server's debug log. The server's log session is inactive, so by default nothing is written;
// a sink can be installed (tests, a later log service) to receive the entries.
// Call order: install a sink before the calls whose entries it should see; the sink is not owned
// and must outlive its installation (install nullptr to remove it).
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
};

void SetSvrDebugLogSink(IVlxSvrDebugLogSink* aSink);

void SvrLogException(const QString& aTitle, const std::exception& e);
void SvrLogError(const QString& aText);
void SvrLogWarning(const QString& aText);

// Runs aBody; a failure is logged under aTitle and raised again unchanged.
template <class F>
decltype(auto) SvrLogged(const QString& aTitle, F&& aBody) {
  try {
    return std::forward<F>(aBody)();
  } catch (const std::exception& e) {
    SvrLogException(aTitle, e);
    throw;
  }
}

}  // namespace vlx::server
