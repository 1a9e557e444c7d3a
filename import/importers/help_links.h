// Links of imported help pages (CHM, ePub) turned into the program's hyperlink strings. A target
// names a page of the material relative to the page that holds the link; it becomes a topic link
// to the entry of that page, an outside link, or, for scripts, inline data and local files, no
// link at all (the text stays).
#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace vlx::import {

struct THelpLinkEntry {
  QString Url;  // the entry's page as the table of contents names it (a "#fragment" is ignored)
  QString TopicId;
};

enum class THelpLinkFlavour {
  Chm,   // anchors lower-cased; a target with a folder compared as a trimmed path
  EPub,  // anchors kept
};

struct THelpLink {
  enum TKind { lkNone, lkTopic, lkUrl, lkDropped };
  TKind Kind = lkNone;
  QString Tag;  // the hyperlink string (topiclink or urltopic); empty for lkNone and lkDropped
};

class THelpLinkResolver {
 public:
  // aEntries in pre-order; aCurrentTopic the topic of the page; aPageUrl that page's path as the
  // table of contents names it (links are resolved against its folder).
  THelpLinkResolver(THelpLinkFlavour aFlavour, const std::vector<THelpLinkEntry>* aEntries);
  void SetPage(const QString& aCurrentTopic, const QString& aPageUrl);

  // The rules, in order: an empty target gives no link; "#anchor" a link to the current topic;
  // an Internet or e-mail address (or a target with the scheme http, https, ftp, news or mailto)
  // an outside link; any other target with a scheme ("javascript:", "data:", "file:", ...) is
  // dropped (counted); otherwise the first entry whose page equals the target resolved against
  // the page's folder, then the flavour's looser rule, give a topic link with the target's anchor,
  // and no match an outside link with the target unchanged.
  THelpLink Resolve(const QString& aTarget, const QString& aExtras);

  // Targets dropped since SetPage.
  int DroppedCount() const { return FDropped; }

 private:
  int FindEntry(const QString& aPath, const QString& aDocument, const QString& aResolved) const;
  // A normalised page path in the form compared without regard to case.
  static QString PageKey(const QString& aNormalizedPath);

  THelpLinkFlavour FFlavour;
  const std::vector<THelpLinkEntry>* FEntries;
  QHash<QString, int> FFirstEntryOfPage;  // page key -> index of the first entry naming that page
  QString FCurrentTopic;
  QString FPageFolder;
  int FDropped = 0;
};

// A page path of the material in one form: "\" as "/", "%XX" decoded, "." and ".." applied (a
// path climbing above its start keeps its leading ".."), no leading "./" or "/".
QString NormalizedMaterialPath(const QString& aPath);
// aText without the characters of aChars at either end.
QString TrimCharacters(const QString& aText, QStringView aChars);
// aUrl up to its first "#".
QString UrlWithoutFragment(const QString& aUrl);

}  // namespace vlx::import
