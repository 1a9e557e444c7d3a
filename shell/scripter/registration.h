// The script API registration service: declares, once per process, everything scripts see
// besides the language and the four names the engine adds at each compile: the helper functions,
// the run-time library classes and SysUtils routines, and the project classes with their global
// objects (script_api.h holds their tables).
//
// Ownership: a singleton of the container. The registrations go into the process-wide symbol
// table of the Pascal engine and are never removed. RegisterAll does its work on the first call
// only: the generator information class at once, the rest when a script first names something
// the language does not know (TPascalRegistry::RegisterOnFirstMiss). A failed step is logged to
// the debug log of the newest service, raised again and not retried.
#pragma once

#include <memory>

#include "data/session/data_session.h"
#include "platform/di/container.h"
#include "services/debug_logging_service.h"
#include "services/strings.h"
#include "shared/vlx_service.h"

namespace vlx::shell {

class IVlxCliServiceScripter_Registration : public virtual IVlxService {
 public:
  // The type id of TVlxGeneratorInfo; 0 before the first RegisterAll.
  virtual int GetTypeId_TVlxGeneratorInfo() const = 0;
  virtual void RegisterAll(void* aScripter) = 0;
  // Kept for the callers of the engine binding; they do nothing.
  virtual void RegisterCompiler(void* aCompiler) = 0;
  virtual void RegisterRuntime(void* aRuntime, void* aClassImporter) = 0;
  virtual void RegisterVariables(void* aRuntime) = 0;
  virtual void SetVariableAddress_GeneratorInfo(void* anAddress) = 0;
};

class TVlxCliServiceScripter_Pax_Registration : public TVlxService, public IVlxCliServiceScripter_Registration {
  VLX_CLASS_NAME(TVlxCliServiceScripter_Pax_Registration)
 public:
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FSvcDebugLogging);
    aInjector.Field(FSvcStrings);
    aInjector.Field(FDataSession);
  }

  int GetTypeId_TVlxGeneratorInfo() const override { return H_TVlxGeneratorInfo; }
  void RegisterAll(void* aScripter) override;
  void RegisterCompiler(void*) override {}
  void RegisterRuntime(void*, void*) override {}
  void RegisterVariables(void*) override {}
  void SetVariableAddress_GeneratorInfo(void*) override {}

  // The class name a type id stands for (empty for an unknown id).
  static QString TypeNameOf(int aTypeId);

 private:

  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceStrings> FSvcStrings;
  // The run's data session, which the script globals read.
  std::shared_ptr<data::TVlxDataSession> FDataSession;
  bool FRegistered = false;
  int H_TVlxGeneratorInfo = 0;
};

}  // namespace vlx::shell
