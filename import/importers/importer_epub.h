// The ePub importer: the book extracted into the import's own work folder (never over another
// run's files), its package and table of contents read by Import; AddTocToProject
// (importer_help.h) makes one topic per entry and imports each page once, into the first entry
// naming it (a book's sections usually point into their chapter's page).
#pragma once

#include <memory>

#include "import/importers/epub_file.h"
#include "import/importers/importer_help.h"

namespace vlx::import {

class TVlxImporterEPub : public TVlxHelpImporter {
 public:
  TVlxImporterEPub(const TVlxImportContext& aContext, const QString& aFileName);
  ~TVlxImporterEPub() override;

  // The book's parts; valid after Import extracted it.
  TEPubBook* Book() { return FBook.get(); }

 protected:
  bool DoImport() override;
  QString CreateTopicForEntry(const THelpTocItem& anItem) override;
  QString PagePath(const THelpTocItem& anItem) override;
  bool ImportsEachPageOnce() const override { return true; }

 private:
  bool Fail(const QString& aReason);

  std::unique_ptr<TEPubBook> FBook;
};

void RegisterEPubImporter(TVlxImporterRegistry& aRegistry);

}  // namespace vlx::import
