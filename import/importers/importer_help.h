// What the CHM and ePub importers share: a table of contents read by Import, and AddTocToProject,
// which makes one topic per entry under a parent topic (same order and nesting) and imports each
// entry's page into its topic through a hidden editor, its links turned into hyperlink strings.
// Paths of the material that were skipped and links that were dropped are shown once per file
// as a warning. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "import/importers/help_links.h"
#include "import/importers/help_toc.h"
#include "import/importers/importer_base.h"

namespace vlx::import {

// aWarnings (emptied) as one warning about aFile, the first twenty lines and a count of the rest.
void ReportSkippedParts(services::IVlxCliServiceUserNotification* aNotification, const QString& aFile,
                        QStringList& aWarnings);

class TVlxHelpImporter : public TVlxImporterBase {
 public:
  // Topics for the entries below aParentTopic, then their pages, inside one bracket of the
  // data-aware controls; the bracket also ends when a step raises.
  void AddTocToProject(const QString& aParentTopic);

  // Filled by Import; valid until the importer is freed.
  THelpTocTree& TocTree() { return FTocTree; }
  // Skipped paths and dropped links: "<what>: <reason>".
  const QStringList& Warnings() const { return FWarnings; }

 protected:
  TVlxHelpImporter(const TVlxImportContext& aContext, const QString& aFileName, THelpLinkFlavour aFlavour);

  // A new topic for an entry, a child of the root topic; its id.
  virtual QString CreateTopicForEntry(const THelpTocItem& anItem) = 0;
  // The page file of an entry inside the work folder; empty when there is none.
  virtual QString PagePath(const THelpTocItem& anItem) = 0;
  // ePub: a page named by several entries goes into the first of them only.
  virtual bool ImportsEachPageOnce() const { return false; }
  // CHM: an entry to a page that is already imported (to one of its anchors, or the page again)
  // gets one link, captioned as the entry, to that anchor in the topic holding the page.
  virtual bool LinksRepeatedPages() const { return false; }
  // CHM: anchor names are lower-cased after the import of a page.
  virtual bool LowersAnchors() const { return false; }

  // The file aName (a page path of the material, "\" read as "/", tried as written and
  // URL-decoded, then with its letter case ignored) inside aFolder; empty when none exists there.
  // A name that would leave aFolder is refused and added to the warnings.
  QString MaterialFile(const QString& aFolder, const QString& aName);
  // The collected warnings in one message, when there are any; then cleared.
  void ReportWarnings();

  THelpTocTree FTocTree;
  QStringList FWarnings;

 private:
  void CreateTopics(const QString& aParentTopic, const std::vector<int>& anOrder);
  void ImportPages(const std::vector<int>& anOrder);
  void WriteLinkToPage(const THelpTocItem& anItem, const QString& aHolderTopic);

  THelpLinkFlavour FFlavour;
  int FTotalItems = 0;
};

}  // namespace vlx::import
