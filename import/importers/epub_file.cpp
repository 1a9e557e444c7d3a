/*
 * Finds the package file of an extracted ePub, loads its manifest, builds the tree of contents and
 * maps an entry's source to a page on disk. The steps depend on each other: FindContentFile sets
 * FContentFile, ParseContentFile fills the manifest and FSpineToc from it, ParseTocFile uses these
 * to set FTocFile and fill FTocTree, and PagePath starts from the folder of FTocFile. Paths the
 * book names pass through Inside, which adds to FWarnings and returns an empty string on refusal.
 */
#include "import/importers/epub_file.h"

#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "import/common/work_folder.h"
#include "import/common/xml_reader.h"
#include "import/importers/help_links.h"

namespace vlx::import {

namespace {

QString FolderOf(const QString& aFile) {
  const qsizetype slash = aFile.lastIndexOf(u'/');
  return slash < 0 ? QString() : aFile.left(slash + 1);
}

// Depth first, so the earliest match in document order wins. An element at depth 65 is still
// tested but its children are not, which bounds the recursion on deeply nested input.
const TXmlElement* FindNav(const TXmlElement& anElement, bool aTocOnly, int aDepth = 0) {
  if (anElement.Name == u"nav" && (!aTocOnly || anElement.Attribute(QStringLiteral("type")) == u"toc"))
    return &anElement;
  if (aDepth > 64) return nullptr;
  for (const TXmlElement& c : anElement.Children)
    if (const TXmlElement* nav = FindNav(c, aTocOnly, aDepth + 1)) return nav;
  return nullptr;
}

}  // namespace

QString TEPubBook::Inside(const QString& aFolder, const QString& aName) {
  // Paths inside the book are URLs relative to the file that names them.
  QString name = aName;
  name.replace(u'\\', u'/');
  if (name.contains(u'%')) name = QUrl::fromPercentEncoding(name.toUtf8());
  // A name may climb inside the book ("../text/a.xhtml" from a sub-folder) but never out of it.
  const bool rooted = name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':');
  QString reason;
  // The work folder's own part is cut from aFolder before joining. For "OEBPS/text/" inside it,
  // "../a.xhtml" becomes "OEBPS/a.xhtml", while "../../../a.xhtml" becomes "../a.xhtml", which
  // keeps the climb visible to ConfinedPath.
  const std::optional<QString> path = ConfinedPath(
      FWorkFolder, rooted ? name : NormalizedMaterialPath(aFolder.mid(FWorkFolder.size()) + name), &reason);
  if (!path) FWarnings << (reason.contains(aName) ? reason : reason + QStringLiteral(" (named \"%1\")").arg(aName));
  return path.value_or(QString());
}

bool TEPubBook::FindContentFile() {
  FContentFile.clear();
  const QString container = FWorkFolder + QStringLiteral("META-INF/container.xml");
  if (!QFileInfo(container).isFile()) return false;
  try {
    const TXmlDocument doc = ReadXmlFile(container);
    if (doc.Root.Name == u"container")
      if (const TXmlElement* rootfiles = doc.Root.Child(QStringLiteral("rootfiles")))
        for (const TXmlElement& rootfile : rootfiles->Children)
          if (rootfile.HasAttribute(QStringLiteral("media-type")) &&
              rootfile.HasAttribute(QStringLiteral("full-path")) &&
              rootfile.Attribute(QStringLiteral("media-type")).contains(u"oebps-package", Qt::CaseInsensitive)) {
            // The first matching rootfile ends the search even when Inside refuses its path;
            // FContentFile is then empty and the fallbacks apply.
            FContentFile = Inside(FWorkFolder, rootfile.Attribute(QStringLiteral("full-path")));
            break;
          }
  } catch (const EImportXmlError&) {
    return false;
  }
  for (const char* fallback : {"OEBPS/content.opf", "content.opf"}) {
    // Each pass tests the path set before it, so a good path from the container is kept, and the
    // last fallback is tested by the return below.
    if (!FContentFile.isEmpty() && QFileInfo(FContentFile).isFile()) break;
    FContentFile = FWorkFolder + QString::fromLatin1(fallback);
  }
  return QFileInfo(FContentFile).isFile();
}

bool TEPubBook::ParseContentFile(bool& aMalformed) {
  aMalformed = false;
  FTocFile.clear();
  FSpineToc.clear();
  FManifestList.clear();
  FManifestOrder.clear();
  if (!QFileInfo(FContentFile).isFile()) return false;
  try {
    const TXmlDocument doc = ReadXmlFile(FContentFile);
    const TXmlElement* manifest = doc.Root.Name == u"package" ? doc.Root.Child(QStringLiteral("manifest")) : nullptr;
    if (!manifest || !doc.Root.Child(QStringLiteral("metadata"))) {
      aMalformed = true;
      return false;
    }
    if (const TXmlElement* spine = doc.Root.Child(QStringLiteral("spine")))
      FSpineToc = spine->Attribute(QStringLiteral("toc"));
    for (const TXmlElement& item : manifest->Children) {
      if (!item.HasAttribute(QStringLiteral("id")) || !item.HasAttribute(QStringLiteral("href")) ||
          !item.HasAttribute(QStringLiteral("media-type")))
        continue;
      TEPubManifestItem m;
      m.sId = item.Attribute(QStringLiteral("id"));
      m.sHref = item.Attribute(QStringLiteral("href"));
      m.sMediaType = item.Attribute(QStringLiteral("media-type"));
      m.sProperties = item.Attribute(QStringLiteral("properties"));
      // A repeated id keeps its first place in the order but takes the data of its last item: ids
      // a, b, a give the order a, b with the third item stored under a. The test must therefore
      // precede the insert.
      if (!FManifestList.contains(m.sId)) FManifestOrder << m.sId;
      FManifestList.insert(m.sId, m);
    }
  } catch (const EImportXmlError&) {
    return false;
  }
  return true;
}

bool TEPubBook::ParseTocFile(int aMaxDepth) {
  FTocTree.Clear();
  const QString packageFolder = FolderOf(FContentFile);
  // The NCX: the item the spine names, else the first of its media type, else the usual names.
  QStringList candidates;
  if (const auto named = FManifestList.constFind(FSpineToc); !FSpineToc.isEmpty() && named != FManifestList.cend())
    candidates << named->sHref;
  // Walks FManifestOrder because a QHash has no dependable order, and the first such item in the
  // package must win.
  for (const QString& id : FManifestOrder)
    if (FManifestList.value(id).sMediaType.compare(u"application/x-dtbncx+xml", Qt::CaseInsensitive) == 0) {
      candidates << FManifestList.value(id).sHref;
      break;
    }
  if (const auto ncx = FManifestList.constFind(QStringLiteral("ncx")); ncx != FManifestList.cend())
    candidates << ncx->sHref;
  // The rules above can name the same item; without this a refused href would be warned about more
  // than once.
  candidates.removeDuplicates();
  FTocFile.clear();
  for (const QString& href : candidates) {
    FTocFile = Inside(packageFolder, href);
    if (!FTocFile.isEmpty() && QFileInfo(FTocFile).isFile()) break;
    FTocFile.clear();
  }
  for (const char* fallback : {"OEBPS/toc.ncx", "toc.ncx"}) {
    if (!FTocFile.isEmpty() && QFileInfo(FTocFile).isFile()) break;
    FTocFile = FWorkFolder + QString::fromLatin1(fallback);
  }
  bool navDocument = false;
  // The navigation document is a substitute for a missing NCX file; an NCX that exists but cannot
  // be parsed makes the method return false instead.
  if (!QFileInfo(FTocFile).isFile()) {
    FTocFile.clear();
    // The properties form a space-separated list, so "nav scripted" matches and "navigation" does
    // not.
    for (const QString& id : FManifestOrder)
      if (const TEPubManifestItem m = FManifestList.value(id);
          m.sProperties.split(u' ', Qt::SkipEmptyParts).contains(u"nav")) {
        FTocFile = Inside(packageFolder, m.sHref);
        navDocument = true;
        break;
      }
    if (FTocFile.isEmpty() || !QFileInfo(FTocFile).isFile()) return false;
  }
  try {
    const TXmlDocument doc = ReadXmlFile(FTocFile);
    if (navDocument) {
      const TXmlElement* nav = FindNav(doc.Root, true);
      if (!nav) nav = FindNav(doc.Root, false);
      const TXmlElement* list = nav ? nav->Child(QStringLiteral("ol")) : nullptr;
      if (!list) return false;
      ParseNavList(*list, -1, aMaxDepth);
      return true;
    }
    if (doc.Root.Name != u"ncx" || doc.Root.Children.empty()) return false;
    const TXmlElement* navMap = doc.Root.Child(QStringLiteral("navMap"));
    if (!navMap) return false;
    ParseNavPoints(*navMap, -1, aMaxDepth);
  } catch (const EImportXmlError&) {
    return false;
  }
  return true;
}

namespace {

// A new entry under aParent, or beside its ancestors where it would be deeper than aMaxDepth.
int AddEntry(THelpTocTree& aTree, int aParent, int aMaxDepth) {
  while (aParent >= 0 && aTree.Depth(aParent) + 1 > aMaxDepth) aParent = aTree.Parent(aParent);
  // With aMaxDepth 1, an entry below a parent at depth 1 would land at depth 2, so the loop climbs
  // to the parent at depth 0 and the entry is added at depth 1. With aMaxDepth 0 it climbs to -1,
  // the top level.
  return aTree.AddChild(aParent);
}

}  // namespace

void TEPubBook::ParseNavPoints(const TXmlElement& anElement, int aParent, int aMaxDepth) {
  for (const TXmlElement& child : anElement.Children) {
    if (child.Name != u"navPoint") continue;
    // The entry is kept as an index and looked up at each use, because adding entries can move the
    // tree's nodes in memory.
    const int entry = AddEntry(FTocTree, aParent, aMaxDepth);
    for (const TXmlElement& part : child.Children) {
      if (part.Name == u"navLabel") {
        if (const TXmlElement* text = part.Child(QStringLiteral("text")))
          FTocTree.Item(entry).sName = text->AllText().trimmed();
      } else if (part.Name == u"content" && part.HasAttribute(QStringLiteral("src"))) {
        FTocTree.Item(entry).sUrl = part.Attribute(QStringLiteral("src"));
      }
    }
    ParseNavPoints(child, entry, aMaxDepth);
  }
}

// An entry is named by its link or, for a heading without a page, by a span, which sets no sUrl. A
// nested "ol" is read with the entry of its own "li" as parent.
void TEPubBook::ParseNavList(const TXmlElement& aList, int aParent, int aMaxDepth) {
  for (const TXmlElement& li : aList.Children) {
    if (li.Name != u"li") continue;
    const int entry = AddEntry(FTocTree, aParent, aMaxDepth);
    for (const TXmlElement& part : li.Children) {
      if (part.Name == u"a") {
        FTocTree.Item(entry).sName = part.AllText().simplified();
        FTocTree.Item(entry).sUrl = part.Attribute(QStringLiteral("href"));
      } else if (part.Name == u"span") {
        FTocTree.Item(entry).sName = part.AllText().simplified();
      } else if (part.Name == u"ol") {
        ParseNavList(part, entry, aMaxDepth);
      }
    }
  }
}

QString TEPubBook::PagePath(const QString& aSrc) const {
  // The fragment is cut before Inside decodes the name, so an encoded "#" stays part of it:
  // "a%23b.xhtml#s2" looks for "a#b.xhtml".
  const QString src = UrlWithoutFragment(aSrc);
  if (src.isEmpty()) return {};
  // Inside records refusals in FWarnings, so this lookup can add a warning although it is const.
  auto* self = const_cast<TEPubBook*>(this);
  for (const QString& folder : {FolderOf(FTocFile), FWorkFolder + QStringLiteral("OEBPS/"), FWorkFolder}) {
    const QString path = self->Inside(folder, src);
    if (!path.isEmpty() && QFileInfo(path).isFile()) return path;
    // One refusal is enough: the same name is tried against each folder.
    if (path.isEmpty()) break;
  }
  return {};
}

}  // namespace vlx::import
