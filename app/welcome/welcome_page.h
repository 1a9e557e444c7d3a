// What the welcome page decides without a window: the news feed read from its XML, the news as a
// document in the page's style sheet, what a news link does, the recent lists and the drop rule,
// and the product's web links (compiled in, each overridden by a value of the settings root).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "app/menus/run_time_menus.h"

namespace vlx::model {
class TCustomZVData;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::app {

struct TVlxRssItem {
  QString Title, Body, Date, Url;
  bool operator==(const TVlxRssItem&) const = default;
};

struct TVlxRssFeed {
  QList<TVlxRssItem> Items;
  QString Version;
};

// The channel's items and "latestversion". A feed without a channel gives no items (the debug
// log's "Invalid RSS feed format"); text that is not XML raises the XML reader's error. Nothing is
// ever fetched.
TVlxRssFeed ParseRssFeed(const QByteArray& aBytes);

// The news viewer's text and paragraph styles (Tahoma 10, line spacing 110 %).
void SetUpWelcomeNewsStyles(model::TZVStyle& aStyle);

struct TVlxWelcomeNews {
  QList<TVlxRssItem> Items;
  QString Version;        // "latestversion" of the feed
  bool Disabled = false;  // the feed is switched off in the settings
  QString OwnVersion;     // this program's version
  QString HomePage;
  QString DownloadPage;
};
// Clears aData and writes the disabled notice, the error notice or the update notice and the items.
void FillWelcomeNews(model::TCustomZVData& aData, const TVlxWelcomeNews& aNews);

enum class TVlxNewsLinkAction { ActivateFeed, OpenAddress, Unknown };
// "ShowRss" (any case) turns the feed on; an http or https address with a host opens in the browser.
TVlxNewsLinkAction NewsLinkAction(const QString& aTag);

// The first three recent projects (picture 24) or places (picture 1).
TVlxMenuItems WelcomeRecentProjects(const services::TVlxCliOptionsSettingsRecentList& aProjects);
TVlxMenuItems WelcomeRecentPlaces(const services::TVlxCliOptionsSettingsRecentList& aPlaces);

// A drop is taken when the first file's extension is the project file's.
bool IsProjectFileDrop(const QStringList& aFiles);

// The compiled-in address unless the settings root has a value of that name; empty disables
// what uses it.
QString WebLink(const QString& aName, const QString& aCompiledIn);
QString NewsFeedUrl();
QString HomePageUrl();
QString DownloadPageUrl();

}  // namespace vlx::app
