// The e-book generator: the template's scripts write an ePub container into the output folder
// (the content under "OEBPS/"), the generator adds the JPEG cover and packs the run's files into
// the output file: "mimetype" first and stored, then every file this run wrote or copied under the
// output folder (other files there, and any .epub, stay out). Pieces are XHTML-friendly: anchors
// carry id instead of name and "&nbsp;" is the character itself.
#pragma once

#include <QByteArray>
#include <QString>

#include "generation/generator_html.h"

namespace vlx::generation {

class TVlxGeneratorEPub : public TVlxGeneratorBaseScriptHtml {
 public:
  using TVlxGeneratorBaseScriptHtml::TVlxGeneratorBaseScriptHtml;
  QString Kind() const override { return QStringLiteral("epub"); }

  // The output folder + "OEBPS/".
  QString GetHtmlExportPath() const override;
  // An anchor "<a ... name=" gets " id=" in place of its first " name=".
  void AddHtmlPiece(const QString& aKey, const QString& aText) override;

  // The entry name of "mimetype" and its content.
  static const QByteArray& MimetypeContent();

 protected:
  bool DoBeforeCompile() override;
  bool DoAfterCompile() override;
  // The cut decodes "&nbsp;" (and "&nbsp") as the character, every other reference stays.
  void DoBeforeSplitHtml() override;
  // Turns the output folder into the output file; true on success.
  virtual bool PackageFiles();

 private:
  void GenerateCoverPicture();
};

}  // namespace vlx::generation
