// Texts shared by the whole program that are computed at start (the string system fills them).
#pragma once

#include <QString>

namespace vlx {

// The product's web links; the localisation system picks the set of the user-interface language.
extern QString VlxLinkWebSite;
extern QString VlxLinkContact;
extern QString VlxLinkStore;
extern QString VlxLinkDownload;
// The update-check link: two "%s", the version first, then the product identifier.
extern QString VlxLinkCheckUpdatesFormat;
// The news page link: two "%s".
extern QString VlxLinkNewsFormat;
extern QString VlxLinkNewsFeed;
extern QString VlxLinkFeedIndex;
// The update-check link filled in by the string system; empty until then.
extern QString VlxLinkCheckUpdates;
// The program's version as four numbers joined by dots; "x.x.x.x" until the string system starts.
extern QString VlxVersionText;
// The footer of the preview HTTP server's pages; empty until the string system starts.
extern QString VlxHttpServerFooter;
// Six icons as SVG texts, filled by the general module's finishing step; empty until then.
extern QString VlxSvgIconSmall1;
extern QString VlxSvgIconLarge1;
extern QString VlxSvgIconSmall2;
extern QString VlxSvgIconLarge2;
extern QString VlxSvgIconSmall3;
extern QString VlxSvgIconLarge3;

}  // namespace vlx
