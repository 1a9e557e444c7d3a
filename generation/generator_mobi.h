// The Kindle generator: the same content as an ePub, with content.opf at the output root and the
// pages beside it, turned into the book by the Kindle tool the user set up (no search).
#pragma once

#include <QStringList>

#include "generation/generator_epub.h"

namespace vlx::generation {

class TVlxGeneratorMobi : public TVlxGeneratorEPub {
 public:
  using TVlxGeneratorEPub::TVlxGeneratorEPub;
  QString Kind() const override { return QStringLiteral("mobi"); }

  // The output folder itself.
  QString GetHtmlExportPath() const override { return OutputPath(); }

  // The tool's arguments: "<output folder>content.opf", "-o", the output file's name, the
  // compression ("-c0", "-c1", "-c2" from the variable's localised value) and "-locale" with
  // "de", "es", "fr" or "en" from the primary language of the user-interface locale.
  static QStringList KindleArguments(const QString& anOutputPath, const QString& aFileName, const QString& aCompression,
                                     int aUserInterfaceLangId);

 protected:
  bool PackageFiles() override;
};

}  // namespace vlx::generation
