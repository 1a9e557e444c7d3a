// The script generator: runs every script of the template ("*.pas.*" files directly in the
// template folder, in ordinal name order) in the script engine; what a script prints is appended
// to the output file named by VlxGeneratorInfo.CurrentFile (the script's name without its first
// ".pas" unless the script changes it). The first script that does not compile or fails ends the
// loop and the build; later scripts do not run.
#pragma once

#include <memory>

#include "generation/generator_base.h"
#include "generation/generator_scripter.h"

namespace vlx::generation {

class TVlxGeneratorBaseScript : public TVlxGeneratorBase {
 public:
  // The script engine comes from the service container; tests may hand one in.
  explicit TVlxGeneratorBaseScript(const TVlxGenerationContext& aContext);
  TVlxGeneratorBaseScript(const TVlxGenerationContext& aContext, std::shared_ptr<IVlxGeneratorScripter> aScripter);
  ~TVlxGeneratorBaseScript() override;

  // The data controls are held still for the whole run.
  bool Compile(const QString& aFileName, const QString& aTemplatePath) override;
  using TVlxGeneratorBase::Compile;

  // Deletes the files of GeneratedFiles and then the folders they leave empty, deepest first;
  // nothing when the variable KeepTemporaryFiles reads true.
  void DeleteTemporaryFiles();

  // Appends a printed text to the output folder + CurrentFile.
  void DoOnScriptPrint(const QString& aText);

  // The script files of a template folder in the order they run.
  static QStringList TemplateScriptFiles(const QString& aTemplatePath);

 protected:
  void DoCheckOutputDirectory() override;
  bool DoCompile() override;
  void LogScriptMessages(const TVlxGeneratorScriptMessageList& aMessages);

 private:
  void SetUpScripter();
  std::shared_ptr<IVlxGeneratorScripter> FSvcScripter;
};

}  // namespace vlx::generation
