// The script engine service: loads one Pascal script at a time, compiles it against the script
// API (registration.h) plus the host routines printf, printfln, showmessage and the variable
// VlxGeneratorInfo, and runs it, reporting compile and run-time messages in lists.
//
// Ownership: transient; every resolution yields a new engine owned by its interface reference.
// The generator information object is never owned: the caller keeps the variable whose address it
// passes alive for as long as scripts run.
// Call order: configure once (RegisterAll, SetVariableAddress_GeneratorInfo, SetUseHtmlFilter, one
// OnPrint handler), then per script LoadFromFile or LoadFromString, CompileScript, RunScript.
// Bad input: a missing file makes LoadFromFile return false; compile errors and script exceptions
// become messages and a false result. Failures around them are logged to the debug log and raised
// again unless the call is silent. Main thread only; runs must not nest.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/di/container.h"
#include "services/debug_logging_service.h"
#include "services/event.h"
#include "services/logging_service.h"
#include "services/user_notification.h"
#include "shared/vlx_service.h"
#include "shell/scripter/registration.h"

namespace vlx::generation {
class TVlxGeneratorInfo;
}

namespace vlx::shell {

// One compile or run-time message of a script.
struct TVlxScriptMessage {
  int col = 0;  // 0 for run-time messages
  int line = 0;
  QString msg;
  QString module;
  services::TVlxCliServiceLoggingLevel kind = services::TVlxCliServiceLoggingLevel::llError;  // llWarning or llError
};
using TVlxScriptMessageList = std::vector<TVlxScriptMessage>;

class IVlxCliServiceScripter : public virtual IVlxService {
 public:
  // True on success; a compile failure leaves its messages in GetMessagesCompile.
  virtual bool CompileScript(bool isSilent) = 0;
  virtual const TVlxScriptMessageList& GetMessagesCompile() const = 0;
  virtual const TVlxScriptMessageList& GetMessagesRuntime() const = 0;
  // False (name and text cleared) when the file does not exist. The text's byte-order mark picks
  // UTF-8 or UTF-16; without one valid UTF-8 is UTF-8, anything else Windows-1252.
  virtual bool LoadFromFile(const QString& aScriptFilePath, const QString& aScriptName) = 0;
  // A blank name names the module "script".
  virtual bool LoadFromString(const QString& aScriptContent, const QString& aScriptName) = 0;
  virtual void RegisterAll() = 0;
  // True when the script ran without an unhandled exception.
  virtual bool RunScript(bool isSilent) = 0;
  // Accepted and ignored.
  virtual void SetUseHtmlFilter(bool doUseHtmlFilter) = 0;
  // The address of the caller's variable holding the generator information object; scripts see
  // whatever that variable holds when they read VlxGeneratorInfo (nil for a null address).
  virtual void SetVariableAddress_GeneratorInfo(generation::TVlxGeneratorInfo* const* anAddress) = 0;
  // Every printed text, piece by piece, as soon as it is printed; empty texts are dropped.
  virtual services::TVlxEvent<const QString&>& OnPrint() = 0;
};

// The abstract engine: script name, text, message lists and the print event.
class TVlxCliServiceScripter : public TVlxService, public virtual IVlxCliServiceScripter {
  VLX_CLASS_NAME(TVlxCliServiceScripter)
 public:
  TVlxCliServiceScripter();
  const TVlxScriptMessageList& GetMessagesCompile() const override { return FMessagesCompileTime; }
  const TVlxScriptMessageList& GetMessagesRuntime() const override { return FMessagesRunTime; }
  bool LoadFromFile(const QString& aScriptFilePath, const QString& aScriptName) override;
  bool LoadFromString(const QString& aScriptContent, const QString& aScriptName) override;
  services::TVlxEvent<const QString&>& OnPrint() override;

  const QString& CurrentScriptName() const { return FCurrentScriptName; }
  const QString& ScriptContent() const { return FScriptContent; }

 protected:
  // Passes a non-empty text to every print handler.
  void DeliverPrint(const QString& aText);
  void LogFailure(const QString& aTitleFmt, const rtl::TVarRecList& aArgs);

  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  QString FCurrentScriptName;
  TVlxScriptMessageList FMessagesCompileTime;
  TVlxScriptMessageList FMessagesRunTime;
  std::unique_ptr<services::TVlxEvent<const QString&>> FOnPrint;
  QString FScriptContent;
};

class TVlxCliServiceScripter_Pax : public TVlxCliServiceScripter {
  VLX_CLASS_NAME(TVlxCliServiceScripter_Pax)
 public:
  TVlxCliServiceScripter_Pax();
  ~TVlxCliServiceScripter_Pax() override;

  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FSvcDebugLogging);
    aInjector.Field(FSvcPaxRegistration);
    aInjector.Field(FSvcUserNotification);
  }

  bool CompileScript(bool isSilent) override;
  void RegisterAll() override;
  bool RunScript(bool isSilent) override;
  void SetUseHtmlFilter(bool doUseHtmlFilter) override {}
  void SetVariableAddress_GeneratorInfo(generation::TVlxGeneratorInfo* const* anAddress) override;

 private:
  struct TImpl;
  std::shared_ptr<IVlxCliServiceScripter_Registration> FSvcPaxRegistration;
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  generation::TVlxGeneratorInfo* const* FGeneratorInfoAddress = nullptr;
  std::unique_ptr<TImpl> FImpl;
  bool FRuntimeExceptionOccured = false;
};

}  // namespace vlx::shell
