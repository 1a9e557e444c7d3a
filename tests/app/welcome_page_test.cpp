// The welcome page without a window: the news feed read, the news document, the links, the
// recent lists, the drop rule and the web links' overrides.
#include "app/welcome/welcome_page.h"

#include <gtest/gtest.h>

#include "document/model/zvdata.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "import/common/xml_reader.h"
#include "platform/settings/registry.h"
#include "services/options/settings.h"
#include "shared/vlx_strings.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;

// Checks the welcome page's logic through free functions, with no page object created. Feed XML
// goes through ParseRssFeed into items and a version; FillWelcomeNews turns these, or the disabled
// or failed state, into a styled document, and NewsLinkAction sorts the tags of its links into
// actions. Lines flattens such a document into strings, so a whole page can be compared at once.
// The recent lists, the file drop rule and the address overrides are tested apart from that path.
vlx::test::TIsolatedHome IsolatedHome;

// Several special cases in one text: an external entity declared but not used, a line break within
// a title, an ampersand escaped twice, a channel link ahead of the items, and an item with neither
// link nor date.
const QByteArray kFeed =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n"
    "<rss version=\"2.0\"><channel><title>News</title><link>https://x.example/</link>"
    "<latestversion>99.0.0.0</latestversion>"
    "<item><title>Release\r\n6.1</title><description>Tables &amp;amp; pictures</description>"
    "<pubDate>Mon, 01 Dec 2026</pubDate><link>https://x.example/6-1</link></item>"
    "<item><title>No link</title><description>Body</description></item>"
    "</channel></rss>";

// Each item as "text style|paragraph style or +|text|tag".
QStringList Lines(vlx::model::TCustomZVData& aData) {
  vlx::model::TZVStyle& style = *aData.GetZVStyle();
  QStringList lines;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const vlx::model::TCustomZVItemInfo* item = aData.GetItem(i);
    // Only an item that starts a paragraph has its paragraph style looked up; one that continues
    // the line is shown as a plus sign.
    const QString para = item->SameAsPrev() ? QStringLiteral("+") : style.ParaStyles()[item->ParaNo].StyleName();
    lines << style.TextStyles()[item->StyleNo].StyleName() + u'|' + para + u'|' + item->ItemText + u'|' + item->Tag;
  }
  return lines;
}

TEST(WelcomePage, ReadsTheFeedsItemsAndVersionWithoutFetchingAnything) {
  const TVlxRssFeed feed = ParseRssFeed(kFeed);
  EXPECT_EQ(feed.Version, QStringLiteral("99.0.0.0"));
  ASSERT_EQ(feed.Items.size(), 2);
  EXPECT_EQ(feed.Items[0].Title, QStringLiteral("Release\n6.1"));
  // Unescaped twice: reading the XML turns &amp;amp; into &amp;, and reading that as HTML text
  // gives a plain ampersand.
  EXPECT_EQ(feed.Items[0].Body, QStringLiteral("Tables & pictures"));
  EXPECT_EQ(feed.Items[0].Date, QStringLiteral("Mon, 01 Dec 2026"));
  EXPECT_EQ(feed.Items[0].Url, QStringLiteral("https://x.example/6-1"));
  EXPECT_EQ(feed.Items[1].Url, QString());  // the channel's own link is no item's
  EXPECT_TRUE(ParseRssFeed("<rss/>").Items.isEmpty());
  EXPECT_THROW(ParseRssFeed("<html><body>Not found"), vlx::import::EImportXmlError);
}

TEST(WelcomePage, NewsDocumentForEachState) {
  vlx::model::TZVStyle style;
  SetUpWelcomeNewsStyles(style);
  ASSERT_EQ(style.TextStyles().Count(), 11);
  EXPECT_EQ(style.TextStyles()[7].StyleName(), QStringLiteral("RSS Title"));
  EXPECT_TRUE(style.TextStyles()[7].Jump());
  EXPECT_EQ(style.ParaStyles()[1].LeftIndent(), 15);
  EXPECT_EQ(style.ParaStyles()[1].LineSpacing(), 110);
  vlx::model::TZVRootData data(&style);

  TVlxWelcomeNews news;
  news.OwnVersion = QStringLiteral("6.0.0.0");
  news.HomePage = QStringLiteral("https://home.example/");
  news.DownloadPage = QStringLiteral("https://home.example/download");
  news.Disabled = true;
  FillWelcomeNews(data, news);
  EXPECT_EQ(Lines(data),
            QStringList({"Warning Title|Warning|The RSS news feed is disabled|",
                         "Warning|Warning|Please consider activating the RSS news feed to be informed about Vellarix "
                         "news and updates: |",
                         "Link|+|Activate the RSS news feed.|ShowRss",
                         "Warning|Warning|This may trigger the Windows firewall as an attempt to connect to Vellarix's "
                         "web-site will be made.|"}));

  news.Disabled = false;
  // Enabled but without items counts as a failed request. The error being the first line also
  // shows that this fill replaced the former content.
  FillWelcomeNews(data, news);
  EXPECT_EQ(Lines(data).first(), QStringLiteral("Error Title|Error|An error occurred while requesting Vellarix's RSS Feed|"));
  EXPECT_EQ(Lines(data).last(), QStringLiteral("Link|+|https://home.example/|https://home.example/"));

  const TVlxRssFeed feed = ParseRssFeed(kFeed);
  news.Items = feed.Items;
  const struct {
    const char* version;
    bool notice;
  } versions[] = {{"99.0.0.0", true}, {"0.0.0.0", false}, {"6.0.0.0", false}, {"5.9.9.9", false}, {"", false}};
  for (const auto& v : versions) {
    news.Version = QString::fromUtf8(v.version);
    FillWelcomeNews(data, news);
    const QStringList lines = Lines(data);
    // The line break in the first title has become a space, and an item without an address still
    // gets its title and Read more entries, with an empty tag.
    const QStringList itemLines = {"RSS Title|RSS Title|Release 6.1|https://x.example/6-1",
                                   "RSS Body|RSS Body|Tables & pictures|", "RSS More|RSS More|Read more...|https://x.example/6-1",
                                   "RSS Title|RSS Title|No link|", "RSS Body|RSS Body|Body|", "RSS More|RSS More|Read more...|"};
    if (v.notice) {
      // The notice takes four entries in front of the items, the last an empty one. The size is
      // asserted first because the indexes below depend on it.
      ASSERT_EQ(lines.size(), 4 + itemLines.size()) << v.version;
      EXPECT_EQ(lines[0], QStringLiteral("Warning Title|Warning|A new version is available|"));
      EXPECT_EQ(lines[2], QStringLiteral("Link|+|Download the new version now.|https://home.example/download"));
      EXPECT_EQ(lines[3], QStringLiteral("RSS Body|RSS Body||"));
      EXPECT_EQ(lines.mid(4), itemLines);
    } else {
      EXPECT_EQ(lines, itemLines) << v.version;
    }
  }
}

TEST(WelcomePage, LinksRecentListsAndDrops) {
  EXPECT_EQ(NewsLinkAction(QStringLiteral("SHOWRSS")), TVlxNewsLinkAction::ActivateFeed);
  EXPECT_EQ(NewsLinkAction(QStringLiteral("HTTPS://x.example")), TVlxNewsLinkAction::OpenAddress);
  EXPECT_EQ(NewsLinkAction(QString()), TVlxNewsLinkAction::Unknown);
  // A web address needs http or https and a host: a longer scheme that begins alike, a missing
  // host and other schemes are all unknown.
  for (const char* tag : {"file:///etc", "httpx://x.example", "http://", "https:relative", "javascript:alert(1)"})
    EXPECT_EQ(NewsLinkAction(QString::fromUtf8(tag)), TVlxNewsLinkAction::Unknown) << tag;

  vlx::services::TVlxCliOptionsSettingsRecentList recent;
  for (int i = 1; i <= 5; ++i)
    recent.append({QStringLiteral("p%1").arg(i), QStringLiteral("/work/p%1.vlx").arg(i)});
  const TVlxMenuItems projects = WelcomeRecentProjects(recent);
  ASSERT_EQ(projects.size(), 3);
  EXPECT_EQ(projects[2].Value, QStringLiteral("/work/p3.vlx"));
  EXPECT_EQ(projects[0].ImageIndex, 24);
  EXPECT_EQ(WelcomeRecentPlaces(recent)[0].ImageIndex, 1);

  // The first file alone decides, in any letter case of the extension; a name without a dot has no
  // extension.
  EXPECT_TRUE(IsProjectFileDrop({QStringLiteral("/a/Guide.VLX"), QStringLiteral("/a/b.txt")}));
  EXPECT_FALSE(IsProjectFileDrop({QStringLiteral("/a/b.txt"), QStringLiteral("/a/Guide.vlx")}));
  EXPECT_FALSE(IsProjectFileDrop({QStringLiteral("/a/vlx")}));
  EXPECT_FALSE(IsProjectFileDrop({}));
}

TEST(WelcomePage, SettingsOverrideEachWebLinkAndAnEmptyOneDisablesIt) {
  EXPECT_EQ(NewsFeedUrl(), vlx::VlxLinkNewsFeed);
  vlx::settings::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QString::fromLatin1(vlx::services::VlxSettingsRootKey), true));
  registry.WriteString(QStringLiteral("NewsFeedUrl"), QStringLiteral(" http://127.0.0.1:8000/feed.xml "));
  // An empty value differs from an absent one: it switches the link off, whereas the download
  // address, which is not set here, falls back to the built-in one.
  registry.WriteString(QStringLiteral("HomePageUrl"), QString());
  EXPECT_EQ(NewsFeedUrl(), QStringLiteral("http://127.0.0.1:8000/feed.xml"));
  EXPECT_EQ(HomePageUrl(), QString());
  EXPECT_EQ(DownloadPageUrl(), vlx::VlxLinkDownload);
  // Registry values outlast the test, and the check at its start needs NewsFeedUrl to be unset.
  registry.DeleteValue(QStringLiteral("NewsFeedUrl"));
  registry.DeleteValue(QStringLiteral("HomePageUrl"));
}

}  // namespace
