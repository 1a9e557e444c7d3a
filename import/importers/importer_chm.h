// The CHM importer: a compiled HTML Help file (".chm"), unpacked in-process into the import's own
// work folder, or an unpacked help project (".hhp"), read where it lies. Import reads the table
// of contents and the context numbers; AddTocToProject (importer_help.h) makes the topics.
// The setting ChmDecompilerUseSystem is kept for the options but changes nothing: there is no
// outside tool to choose.
#pragma once

#include <QHash>
#include <QString>

#include "import/importers/importer_help.h"

namespace vlx::import {

class TVlxImporterChm : public TVlxHelpImporter {
 public:
  TVlxImporterChm(const TVlxImportContext& aContext, const QString& aFileName);

  // Where the pages are: the work folder, or the folder of an ".hhp" file.
  const QString& PagesFolder() const { return FPagesFolder; }

 protected:
  bool DoImport() override;
  QString CreateTopicForEntry(const THelpTocItem& anItem) override;
  QString PagePath(const THelpTocItem& anItem) override;
  // Each page once: entries to its anchors link into the topic holding it.
  bool ImportsEachPageOnce() const override { return true; }
  bool LinksRepeatedPages() const override { return true; }
  bool LowersAnchors() const override { return true; }

 private:
  bool UnpackChm(QString& aOutput);
  bool ParseTocFile();
  bool ParseStringsFile();
  bool ParseIvbFile();

  QString FPagesFolder;
  QHash<int, QString> FStringList;
};

void RegisterChmImporter(TVlxImporterRegistry& aRegistry);

inline constexpr const char* ChmUnpackFailedMessage = "Error importing CHM file - Can't decompile the CHM file";
inline constexpr const char* ChmNoTocMessage = "Error importing CHM file - Table of contents file doesn't exist";

}  // namespace vlx::import
