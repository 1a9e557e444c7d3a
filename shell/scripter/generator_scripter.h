// The script engine as the script generators reach it: each instance owns a new engine of the
// script engine service and passes its calls on, messages converted to the generators' form.
#pragma once

#include <memory>

#include "generation/generator_scripter.h"
#include "platform/di/container.h"
#include "services/event.h"
#include "shell/scripter/scripter.h"

namespace vlx::shell {

// Inject must run before any other call, because the forwarding methods use FScripter without
// testing it. A script goes through the object in engine order: registrations, the load,
// CompileScript, RunScript, then the message getters.
class TVlxCliGeneratorScripter : public generation::IVlxGeneratorScripter {
 public:
  void Inject(di::TInjector& aInjector) { aInjector.Field(FScripter); }

  void RegisterAll() override { FScripter->RegisterAll(); }
  // The argument points to the variable that holds the object's address, not to the object. The
  // engine can follow it but cannot reseat it, since the inner pointer is const.
  void SetVariableAddress_GeneratorInfo(generation::TVlxGeneratorInfo* const* anAddress) override {
    FScripter->SetVariableAddress_GeneratorInfo(anAddress);
  }
  void SetUseHtmlFilter(bool doUseHtmlFilter) override { FScripter->SetUseHtmlFilter(doUseHtmlFilter); }
  void SetOnPrint(std::function<void(const QString&)> aHandler) override;
  bool LoadFromFile(const QString& aScriptFilePath, const QString& aScriptName) override {
    return FScripter->LoadFromFile(aScriptFilePath, aScriptName);
  }
  bool LoadFromString(const QString& aScriptContent, const QString& aScriptName) override {
    return FScripter->LoadFromString(aScriptContent, aScriptName);
  }
  bool CompileScript(bool isSilent) override { return FScripter->CompileScript(isSilent); }
  bool RunScript(bool isSilent) override { return FScripter->RunScript(isSilent); }
  // Each call builds a new list by value, so a list fetched earlier does not change when the
  // script is compiled again.
  generation::TVlxGeneratorScriptMessageList GetMessagesCompile() const override {
    return Converted(FScripter->GetMessagesCompile());
  }
  generation::TVlxGeneratorScriptMessageList GetMessagesRuntime() const override {
    return Converted(FScripter->GetMessagesRuntime());
  }

  static generation::TVlxGeneratorScriptMessageList Converted(const TVlxScriptMessageList& aMessages);

 private:
  std::shared_ptr<IVlxCliServiceScripter> FScripter;
  // Declared after FScripter, so it is destroyed first, while this object still holds its share of
  // the engine.
  services::TVlxEventSubscription FPrint;
};

}  // namespace vlx::shell
