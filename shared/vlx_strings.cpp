/*
 * Defines the program-wide texts with their start values. They are plain writable variables, so a
 * reader gets whatever was stored last, and a copy taken early does not follow later changes.
 */
#include "shared/vlx_strings.h"

namespace vlx {

QString VlxLinkWebSite = QStringLiteral("https://www.vellarix.com/");
QString VlxLinkContact = QStringLiteral("https://www.vellarix.com/contact");
QString VlxLinkStore = QStringLiteral("https://www.vellarix.com/store");
QString VlxLinkDownload = QStringLiteral("https://www.vellarix.com/download");
// A replacement for this text must keep both placeholders in the same order, since they are told
// apart by position alone.
QString VlxLinkCheckUpdatesFormat = QStringLiteral("https://www.vellarix.com/check-updates?version=%s&id=%s");
QString VlxLinkNewsFormat = QStringLiteral("https://www.vellarix.com/news?v=%s&id=%s");
QString VlxLinkNewsFeed = QStringLiteral("https://www.vellarix.com/feed/news.xml");
QString VlxLinkFeedIndex = QStringLiteral("https://www.vellarix.com/feed/");
QString VlxLinkCheckUpdates;
QString VlxVersionText = QStringLiteral("x.x.x.x");
QString VlxHttpServerFooter;
QString VlxSvgIconSmall1;
QString VlxSvgIconLarge1;
QString VlxSvgIconSmall2;
QString VlxSvgIconLarge2;
QString VlxSvgIconSmall3;
QString VlxSvgIconLarge3;

}  // namespace vlx
