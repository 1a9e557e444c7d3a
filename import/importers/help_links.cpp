/*
 * Turns the link targets of imported help pages into hyperlink strings and supplies the path
 * helpers this needs. The constructor indexes the entries by page, SetPage sets the topic and
 * folder that links are resolved against, and Resolve then sorts out a target and asks FindEntry
 * for its entry. The resolver keeps a pointer to the entry list and indexes into it, so the list
 * must outlive it and keep its order.
 */
#include "import/importers/help_links.h"

#include <QRegularExpression>
#include <QUrl>

#include "editing/hyperlinks.h"
#include "platform/rtl/strings.h"
#include "shared/utils/vlx_links.h"

namespace vlx::import {

namespace {

QString TopicLink(const QString& aTopic, const QString& anAnchor) {
  return editing::SetHyperlinkInfoToString({editing::TVlxHyperlinkKind::vlkTopic, aTopic, anAnchor, QString()});
}

QString UrlLink(const QString& aTarget, const QString& anExtras) {
  // The anchor field stays empty because an outside target still carries its own "#fragment" in
  // aTarget.
  return editing::SetHyperlinkInfoToString({editing::TVlxHyperlinkKind::vlkInternetMail, aTarget, QString(), anExtras});
}

QString SchemeOf(const QString& aTarget) {
  // One letter is enough for a scheme, so a drive path such as "C:\a.htm" yields "c" and Resolve
  // drops it as a local file.
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
  const QRegularExpressionMatch m = scheme.match(aTarget);
  return m.hasMatch() ? m.captured(1).toLower() : QString();
}

}  // namespace

QString TrimCharacters(const QString& aText, QStringView aChars) {
  qsizetype start = 0, end = aText.size();
  while (start < end && aChars.contains(aText[start])) ++start;
  while (end > start && aChars.contains(aText[end - 1])) --end;
  return aText.mid(start, end - start);
}

QString UrlWithoutFragment(const QString& aUrl) {
  const qsizetype hash = aUrl.indexOf(u'#');
  return hash < 0 ? aUrl : aUrl.left(hash);
}

QString NormalizedMaterialPath(const QString& aPath) {
  QString path = aPath;
  path.replace(u'\\', u'/');
  if (path.contains(u'%')) path = QUrl::fromPercentEncoding(path.toUtf8());
  QStringList parts;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u".") continue;
    // A ".." removes the part before it, unless there is none or it is itself a "..": "a/b/../c"
    // gives "a/c", "a/../../b" gives "../b", and "../../b" stays as it is.
    if (part == u".." && !parts.isEmpty() && parts.back() != u"..") parts.removeLast();
    else parts << part;
  }
  return parts.join(u'/');
}

THelpLinkResolver::THelpLinkResolver(THelpLinkFlavour aFlavour, const std::vector<THelpLinkEntry>* aEntries)
    : FFlavour(aFlavour), FEntries(aEntries) {
  FFirstEntryOfPage.reserve(qsizetype(aEntries->size()));
  for (size_t i = 0; i < aEntries->size(); ++i) {
    const QString key = PageKey(NormalizedMaterialPath(UrlWithoutFragment((*aEntries)[i].Url)));
    // The first entry of a page wins. "a.htm#x" and "a.htm#y" share the key "a.htm", so a link to
    // that page goes to the topic of the earlier one.
    if (!FFirstEntryOfPage.contains(key)) FFirstEntryOfPage.insert(key, int(i));
  }
}

QString THelpLinkResolver::PageKey(const QString& aNormalizedPath) { return aNormalizedPath.toCaseFolded(); }

void THelpLinkResolver::SetPage(const QString& aCurrentTopic, const QString& aPageUrl) {
  FCurrentTopic = aCurrentTopic;
  const QString page = NormalizedMaterialPath(UrlWithoutFragment(aPageUrl));
  const qsizetype slash = page.lastIndexOf(u'/');
  FPageFolder = slash < 0 ? QString() : page.left(slash);
  // The count belongs to one page, so DroppedCount must be read before the next SetPage.
  FDropped = 0;
}

int THelpLinkResolver::FindEntry(const QString& aPath, const QString& aDocument, const QString& aResolved) const {
  const auto& entries = *FEntries;
  // The page the target names, resolved as a browser would.
  if (const auto found = FFirstEntryOfPage.constFind(PageKey(aResolved)); found != FFirstEntryOfPage.constEnd())
    return *found;
  // A target ending in a slash has no document name, and an empty name would match the first entry
  // in the substring search below.
  if (aDocument.isEmpty()) return -1;
  if (FFlavour == THelpLinkFlavour::Chm && !aPath.isEmpty()) {
    // Both sides lose leading dots and slashes, so the target "../html/a.htm" is compared as
    // "html/a.htm" and finds the entry "/html/a.htm".
    QString wanted = TrimCharacters(aPath, u"/\\.") + u'/' + TrimCharacters(aDocument, u"/\\");
    wanted.replace(u'\\', u'/');
    for (size_t i = 0; i < entries.size(); ++i) {
      QString url = TrimCharacters(entries[i].Url, u"/\\.");
      url.replace(u'\\', u'/');
      if (url.compare(wanted, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
  }
  // Here the folder is ignored and the document name may stand anywhere in an entry's page, so the
  // order of the entries decides between several matches.
  for (size_t i = 0; i < entries.size(); ++i)
    if (UrlWithoutFragment(entries[i].Url).contains(aDocument, Qt::CaseInsensitive)) return int(i);
  return -1;
}

THelpLink THelpLinkResolver::Resolve(const QString& aTarget, const QString& aExtras) {
  if (aTarget.isEmpty()) return {};
  if (aTarget.startsWith(u'#')) {
    const QString anchor = aTarget.mid(1);
    return {THelpLink::lkTopic,
            TopicLink(FCurrentTopic, FFlavour == THelpLinkFlavour::Chm ? anchor.toLower() : anchor)};
  }
  const QString scheme = SchemeOf(aTarget);
  static const QStringList outside = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                      QStringLiteral("news"), QStringLiteral("mailto")};
  if (IsUrl(aTarget) || IsMailtoUrl(aTarget) || outside.contains(scheme))
    return {THelpLink::lkUrl, UrlLink(aTarget, aExtras)};
  if (!scheme.isEmpty()) {
    ++FDropped;
    return {THelpLink::lkDropped, QString()};
  }
  // Path, document and bookmark; a query belongs to neither.
  QString rest = aTarget;
  QString bookmark;
  // The bookmark is cut off before the query, so a "?" after the "#" stays in it: "a.htm?q=1#x"
  // gives the page "a.htm" and the bookmark "x".
  if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
    bookmark = rest.mid(hash + 1);
    rest = rest.left(hash);
  }
  if (const qsizetype query = rest.indexOf(u'?'); query >= 0) rest = rest.left(query);
  QString unified = rest;
  unified.replace(u'\\', u'/');
  const qsizetype slash = unified.lastIndexOf(u'/');
  const QString path = slash < 0 ? QString() : unified.left(slash);
  QString document = slash < 0 ? unified : unified.mid(slash + 1);
  if (document.contains(u'%')) document = QUrl::fromPercentEncoding(document.toUtf8());
  // A leading slash counts from the root of the material. On a page in "text", the target
  // "../notes/a.htm" resolves to "notes/a.htm".
  const QString resolved = NormalizedMaterialPath(
      unified.startsWith(u'/') || FPageFolder.isEmpty() ? unified : FPageFolder + u'/' + unified);
  const int entry = FindEntry(path, document, resolved);
  if (entry < 0) return {THelpLink::lkUrl, UrlLink(aTarget, aExtras)};
  return {THelpLink::lkTopic, TopicLink((*FEntries)[size_t(entry)].TopicId,
                                        FFlavour == THelpLinkFlavour::Chm ? bookmark.toLower() : bookmark)};
}

}  // namespace vlx::import
