// The parts of an ePub book the ePub importer reads, once the archive is extracted into a work
// folder: the container's package file, the package's manifest, and the table of contents from the
// NCX navigation map or, without one, the EPUB 3 navigation document. Every path the book names
// must stay inside the work folder; one that leaves it is skipped and listed in Warnings.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>

#include "import/importers/help_toc.h"

namespace vlx::import {

struct TXmlElement;

struct TEPubManifestItem {
  QString sId;
  QString sHref;
  QString sMediaType;
  QString sTopicId;     // not filled
  QString sProperties;  // "nav" marks the EPUB 3 navigation document
};

using TEPubTOCItem = THelpTocItem;

class TEPubBook {
 public:
  // aWorkFolder: where the archive was extracted, with a trailing "/".
  explicit TEPubBook(const QString& aWorkFolder) : FWorkFolder(aWorkFolder) {}

  // The package file named by "META-INF/container.xml" (its first rootfile whose media type holds
  // "oebps-package"), else "OEBPS/content.opf", else "content.opf"; false without
  // "META-INF/container.xml" or when none exists.
  bool FindContentFile();
  // The manifest of the package; false when it cannot be read, and with aMalformed set when it
  // lacks "package", "metadata" or "manifest".
  bool ParseContentFile(bool& aMalformed);
  // The navigation map of the NCX (the manifest item "spine@toc" names, else the first item of type
  // "application/x-dtbncx+xml", else the item "ncx", all relative to the package's folder; else
  // "OEBPS/toc.ncx", else "toc.ncx"), or without any the manifest's navigation document, into the tree. False when there is none or it
  // cannot be read. Entries nested deeper than aMaxDepth are added beside their parent.
  bool ParseTocFile(int aMaxDepth = 64);

  // The page of an entry's "src": relative to the table of contents' folder, else "OEBPS/", else
  // the work folder; the "#fragment" dropped, "%XX" decoded; empty when none exists inside the
  // work folder.
  QString PagePath(const QString& aSrc) const;

  const QString& ContentFile() const { return FContentFile; }
  const QString& TocFile() const { return FTocFile; }
  const QHash<QString, TEPubManifestItem>& Manifest() const { return FManifestList; }
  THelpTocTree& TocTree() { return FTocTree; }
  // Paths of the book that were skipped: "<path>: <reason>".
  const QStringList& Warnings() const { return FWarnings; }
  QStringList TakeWarnings() { return std::exchange(FWarnings, {}); }

 private:
  QString Inside(const QString& aFolder, const QString& aName);
  void ParseNavPoints(const TXmlElement& anElement, int aParent, int aMaxDepth);
  void ParseNavList(const TXmlElement& aList, int aParent, int aMaxDepth);

  QString FWorkFolder;
  QString FContentFile;
  QString FTocFile;
  QHash<QString, TEPubManifestItem> FManifestList;
  QStringList FManifestOrder;  // the ids in the package's order
  QString FSpineToc;           // the id "spine@toc" names
  THelpTocTree FTocTree;
  QStringList FWarnings;
};

}  // namespace vlx::import
