// A script engine that never runs anything, for generator tests that need none.
#pragma once

#include "generation/generator_scripter.h"

namespace vlx::generation {

// Loading, compiling and running all report false and both message lists are empty, so a caller
// sees a failure without an explanation. The setters keep nothing, neither the address nor the
// print callback, so what they are given need not outlive the call.
class TIdleScripter : public IVlxGeneratorScripter {
 public:
  void RegisterAll() override {}
  void SetVariableAddress_GeneratorInfo(TVlxGeneratorInfo* const*) override {}
  void SetUseHtmlFilter(bool) override {}
  void SetOnPrint(std::function<void(const QString&)>) override {}
  bool LoadFromFile(const QString&, const QString&) override { return false; }
  bool LoadFromString(const QString&, const QString&) override { return false; }
  bool CompileScript(bool) override { return false; }
  bool RunScript(bool) override { return false; }
  TVlxGeneratorScriptMessageList GetMessagesCompile() const override { return {}; }
  TVlxGeneratorScriptMessageList GetMessagesRuntime() const override { return {}; }
};

}  // namespace vlx::generation
