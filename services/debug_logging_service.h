// The developer's diagnostic log as every subsystem sees it: code that lets an exception pass
// reports it here with LogException(title) and raises it again. Never raises, never shows anything.
#pragma once

#include <memory>

#include "platform/debuglog/debug_log.h"
#include "platform/rtl/format.h"
#include "shared/vlx_service.h"

namespace vlx::services {

using debuglog::TSiLevel;
using TVlxMethodTracker = std::unique_ptr<debuglog::TMethodTracker>;

// The text-taking calls come with a ready text or with a format plus arguments; the debug, error,
// exception and warning calls take no level. A class that overrides one overload hides the others
// of that name when called through the class itself, the TrackMethod template included, so call
// through this interface or add a using declaration.
class IVlxCliServiceDebugLogging : public virtual IVlxService {
 public:
  virtual void EnterThread(const QString& aThreadName) = 0;
  virtual void EnterThread(TSiLevel aLevel, const QString& aThreadName) = 0;
  virtual void EnterThread(const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) = 0;
  virtual void EnterThread(TSiLevel aLevel, const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) = 0;
  // EnterThread returns no object that could end the pair, so the caller has to make the
  // LeaveThread call itself and give the name again, on early returns and exceptions too.
  virtual void LeaveThread(const QString& aThreadName) = 0;
  virtual void LeaveThread(TSiLevel aLevel, const QString& aThreadName) = 0;
  virtual void LeaveThread(const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) = 0;
  virtual void LeaveThread(TSiLevel aLevel, const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) = 0;
  virtual void LogBoolean(const QString& aName, bool aValue) = 0;
  virtual void LogBoolean(TSiLevel aLevel, const QString& aName, bool aValue) = 0;
  virtual void LogDebug(const QString& aTitle) = 0;
  virtual void LogDebug(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) = 0;
  virtual void LogError(const QString& aTitle) = 0;
  virtual void LogError(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) = 0;
  // Without an exception argument: the exception being handled (call inside a catch block).
  virtual void LogException(const QString& aTitle) = 0;
  virtual void LogException(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) = 0;
  // Takes the exception by reference to its base class, so nothing of a derived exception is
  // sliced off.
  virtual void LogException(const std::exception& aException, const QString& aTitle) = 0;
  virtual void LogException(const std::exception& aException, const QString& aTitleFmt,
                            const rtl::TVarRecList& aArgs) = 0;
  virtual void LogInteger(const QString& aName, int aValue) = 0;
  virtual void LogInteger(TSiLevel aLevel, const QString& aName, int aValue) = 0;
  virtual void LogInteger(const QString& aName, int aValue, bool aIncludeHex) = 0;
  virtual void LogInteger(TSiLevel aLevel, const QString& aName, int aValue, bool aIncludeHex) = 0;
  virtual void LogStringList(const QString& aTitle, const QStringList& aStrings) = 0;
  virtual void LogStringList(TSiLevel aLevel, const QString& aTitle, const QStringList& aStrings) = 0;
  virtual void LogWarning(const QString& aTitle) = 0;
  virtual void LogWarning(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) = 0;
  // The caller owns the tracker. Keep it in a named local: a result that is not stored is
  // destroyed at the end of the statement, before the rest of the method has run.
  virtual TVlxMethodTracker TrackMethod(const QString& aMethodName) = 0;
  virtual TVlxMethodTracker TrackMethod(TSiLevel aLevel, const QString& aMethodName) = 0;
  virtual TVlxMethodTracker TrackMethod(const QString& aMethodNameFmt, const rtl::TVarRecList& aArgs) = 0;
  virtual TVlxMethodTracker TrackMethod(TSiLevel aLevel, const QString& aMethodNameFmt,
                                        const rtl::TVarRecList& aArgs) = 0;
  // The instance forms name the method after the object's class ("TClass.Method").
  template <class T>
  TVlxMethodTracker TrackMethod(const T& aInstance, const QString& aMethodName) {
    // T must have ClassName(). The joined name goes to the one-argument overload, so no level is
    // passed on. A first argument of type TSiLevel still picks the plain overload, since a
    // non-template wins an equal match.
    return TrackMethod(aInstance.ClassName() + u'.' + aMethodName);
  }
};

}  // namespace vlx::services
