// The Qt help generator: the template's scripts write the pages, a help project (.qhp) and a
// collection project (.qhcp); the generator copies the two icon pictures into "lib/" (never over
// a file already there) and runs qhelpgenerator on the first .qhcp written, in that file's folder.
// The program is the user's (setting), else Qt's own tools folder, else PATH.
#pragma once

#include <QString>

#include "generation/generator_html.h"

namespace vlx::generation {

class TVlxGeneratorQtHelp : public TVlxGeneratorBaseScriptHtml {
 public:
  using TVlxGeneratorBaseScriptHtml::TVlxGeneratorBaseScriptHtml;
  QString Kind() const override { return QStringLiteral("qthelp"); }

  // Remembers the first .qhcp of the run.
  void WriteToFile(const QString& aFileName, const QString& aText) override;

  // The collection generator to run; empty when none is found.
  static QString FindCollectionGenerator();

 protected:
  bool DoBeforeCompile() override;
  bool DoAfterCompile() override;

 private:
  bool RunCompiler();
  void CopyIconToLib(const QString& aItemId, const QString& aDisplayName);
  QString FProjectFile;
};

}  // namespace vlx::generation
