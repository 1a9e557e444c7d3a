// The Qt help generator: the template's scripts write the pages, a help project (.qhp) and a
// collection project (.qhcp); the generator copies the two icon pictures into "lib/" (never over
// a file already there) and runs qhelpgenerator on the first .qhcp written, in that file's folder:
// once per help file the project generates (from its .qhp) and once for the collection, which
// registers them. Each output is written under a temporary name and renamed into place when
// complete; the run's manifest lists them (and, while they are made, their temporary names). The program is the user's (setting), else Qt's own tools folder, else PATH.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "generation/generator_html.h"

namespace vlx::generation {

struct TQtHelpGeneratedFile {
  QString Input;   // the help project, as the collection project names it
  QString Output;  // the help file
};

struct TQtHelpCollectionProject {
  std::vector<TQtHelpGeneratedFile> Generated;
  QString Registering;  // the project's text without its "generate" sections
};

// A collection project's help files to generate and its text without them; nullopt for text that
// is not well-formed or a file without its input or output.
std::optional<TQtHelpCollectionProject> SplitQtHelpCollectionProject(const QString& aText);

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
  QStringList FCompiled;  // the files the compiler made whole this run
};

}  // namespace vlx::generation
