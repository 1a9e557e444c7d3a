// The compiled HTML Help generator: the template's scripts write the pages, the contents (.hhc),
// the index (.hhk) and the project file (.hhp); the generator compiles the first .hhp written.
//
// The compiler is the user's (setting), else chmcmd on PATH. The compiled file is listed in the
// run's manifest while it is made and marked whole once in place. chmcmd runs in the project file's
// folder, where "Compiled file" resolves; it succeeds when it exits 0 and the compiled file was
// written by this run, is not empty and opens as a CHM; a partial file is removed. A compiler
// named hhc or hhc.exe succeeds with exit code 1, or exit 0 with only "HHC5003: Error:" lines.
//
// A file written in the project's code page (ForceOutputEncoding) keeps every character: in the
// contents, the index and other HTML files, a character the code page lacks becomes a numeric
// character reference; in any other file (the project file) it is written as "?" and a warning at
// the end of the run names it.
#pragma once

#include <QMap>
#include <QString>

#include "generation/generator_html.h"

namespace vlx::generation {

class TVlxGeneratorChm : public TVlxGeneratorBaseScriptHtml {
 public:
  using TVlxGeneratorBaseScriptHtml::TVlxGeneratorBaseScriptHtml;
  QString Kind() const override { return QStringLiteral("chm"); }

  // Remembers the first .hhp of the run (and lists its compiler log among the run's files); keeps
  // the characters of a file in the code page as above.
  void WriteToFile(const QString& aFileName, const QString& aText) override;

  // The HTML Help compiler's verdict on an output of a run that did not exit with 1: true when it
  // holds "HHC5003: Error: ...." lines and nothing else that is an error; aOutput loses them.
  static bool CheckCompilerOutput(QString& aOutput);
  // True when the file opens as a compiled HTML Help file holding at least one object.
  static bool IsReadableChm(const QString& aFileName);

  const QString& ProjectFile() const { return FProjectFile; }

 protected:
  bool DoBeforeCompile() override;
  bool DoAfterCompile() override;
  // Anchors keep plain spaces.
  QString ProcessHref(const QString& aHref) const override;
  // Pixel sizes become inches in the style when SaveImgSizeAsInches is true.
  QString ProcessImageTag(const QString& aTagCode) const override;

 private:
  bool RunCompiler();
  void LogCharactersNotCarried();
  QString FProjectFile;
  QString FCompiled;  // the file the run compiled, once it is in place
  QMap<QString, QString> FCharactersNotCarried;  // file -> the characters it lost, each once
};

}  // namespace vlx::generation
