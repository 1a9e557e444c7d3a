// What the script generators need of the script engine. The engine lives above this layer (the
// shell); it registers an implementation of IVlxGeneratorScripter in the service container, one
// new instance per request, owned by the requester.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace vlx::generation {

class TVlxGeneratorInfo;

enum class TVlxGeneratorScriptMessageKind { smVerbose, smInfo, smWarning, smError };

// One compile or run-time message of a script.
struct TVlxGeneratorScriptMessage {
  int col = 0;
  int line = 0;
  QString msg;
  QString module;
  TVlxGeneratorScriptMessageKind kind = TVlxGeneratorScriptMessageKind::smError;
};
using TVlxGeneratorScriptMessageList = QList<TVlxGeneratorScriptMessage>;

class IVlxGeneratorScripter {
 public:
  virtual ~IVlxGeneratorScripter() = default;
  // Registers the whole script API with this engine.
  virtual void RegisterAll() = 0;
  // The address of the generator's reference to its information object ("VlxGeneratorInfo").
  virtual void SetVariableAddress_GeneratorInfo(TVlxGeneratorInfo* const* anAddress) = 0;
  virtual void SetUseHtmlFilter(bool doUseHtmlFilter) = 0;
  // Receives every non-empty printed text.
  virtual void SetOnPrint(std::function<void(const QString&)> aHandler) = 0;
  // False when the file does not exist.
  virtual bool LoadFromFile(const QString& aScriptFilePath, const QString& aScriptName) = 0;
  // A blank name names the module "script".
  virtual bool LoadFromString(const QString& aScriptContent, const QString& aScriptName) = 0;
  virtual bool CompileScript(bool isSilent) = 0;
  virtual bool RunScript(bool isSilent) = 0;
  virtual TVlxGeneratorScriptMessageList GetMessagesCompile() const = 0;
  virtual TVlxGeneratorScriptMessageList GetMessagesRuntime() const = 0;
};

}  // namespace vlx::generation
