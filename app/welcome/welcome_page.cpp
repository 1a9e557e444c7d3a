/*
 * Prepares the welcome page's content: it parses the news feed, writes the news into a rich-text
 * document, classifies clicks on its links and builds the short recent lists. ParseRssFeed yields
 * the items and version that a caller passes to FillWelcomeNews in TVlxWelcomeNews.
 * SetUpWelcomeNewsStyles must have filled the document's style sheet beforehand, because the text
 * is written by style name. The tags stored with link text are what NewsLinkAction later
 * interprets.
 */
#include "app/welcome/welcome_page.h"

#include <QFileInfo>
#include <QUrl>

#include "data/connection/service_access.h"
#include "document/model/zvborders.h"
#include "document/model/zvcolors.h"
#include "document/model/zvdata.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "generation/html_utils.h"
#include "import/common/xml_reader.h"
#include "platform/settings/registry.h"
#include "services/debug_logging_service.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "shared/utils/vlx_ids.h"
#include "shared/utils/vlx_text.h"
#include "shared/vlx_strings.h"

namespace vlx::app {

namespace {

using model::RGB;

// Caption and pattern are separated by a bar, as in a file dialog; IsProjectFileDrop tests
// extensions against this same string.
const QString kProjectFilter = QStringLiteral("Vellarix project  (*.vlx)|*.vlx");

// Without the logging service the warning is dropped silently.
void DebugWarning(const QString& aText) {
  if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>()) log->LogWarning(aText);
}

// A missing child and an empty one both give an empty string, so optional feed elements need no
// check by the caller.
QString ChildText(const import::TXmlElement& anElement, const char* aName) {
  const import::TXmlElement* child = anElement.Child(QString::fromLatin1(aName));
  return child ? child->AllText() : QString();
}

// One text style of the news sheet; Link makes the text clickable and underlines it under the
// mouse.
struct TTextStyleRow {
  const char* Name;
  model::TColor Color;
  bool Bold, Link;
};

struct TParaStyleRow {
  const char* Name;
  int Left, Right, Before, After;
  model::TColor Border, Back;  // clNone: no border, no background
};

// Finds a style's index by name, ignoring letter case. An unknown name falls back to 0, the first
// style, which is "Normal text" or "Normal" in the sheet set up below. A misspelt name therefore
// shows as plain text instead of failing.
template <class TInfos>
int StyleNo(const TInfos& anInfos, const QString& aName) {
  for (int i = 0; i < anInfos.Count(); ++i)
    if (anInfos[i].StyleName().compare(aName, Qt::CaseInsensitive) == 0) return i;
  return 0;
}

// Text of a text style in a paragraph of a paragraph style, or continuing the paragraph.
class TNewsWriter {
 public:
  // The style sheet is dereferenced at once, so the document must already have one attached.
  explicit TNewsWriter(model::TCustomZVData& aData) : FData(aData), FStyle(*aData.GetZVStyle()) {}
  // A line break inside a feed's text shows as a blank.
  void Para(const char* aTextStyle, const char* aParaStyle, const QString& aText, const QString& aTag = {}) {
    // Each break character becomes its own blank, so a carriage return plus line feed leaves two.
    FData.AddNL(QString(aText).replace(u'\r', u' ').replace(u'\n', u' '), StyleNo(FStyle.TextStyles(), QString::fromLatin1(aTextStyle)),
                StyleNo(FStyle.ParaStyles(), QString::fromLatin1(aParaStyle)), aTag);
  }
  void Continue(const char* aTextStyle, const QString& aText, const QString& aTag = {}) {
    // The paragraph number -1 appends to the current paragraph instead of starting one, so a Para
    // call has to come first.
    FData.AddNL(aText, StyleNo(FStyle.TextStyles(), QString::fromLatin1(aTextStyle)), -1, aTag);
  }

 private:
  model::TCustomZVData& FData;
  model::TZVStyle& FStyle;
};

}  // namespace

TVlxRssFeed ParseRssFeed(const QByteArray& aBytes) {
  TVlxRssFeed feed;
  const import::TXmlDocument document = import::ReadXmlDocument(aBytes, QStringLiteral("RSS feed"));
  // A root without child elements gives an empty feed, which FillWelcomeNews shows as the error
  // notice if the caller passes it on.
  if (document.Root.Children.empty()) {
    DebugWarning(QStringLiteral("Invalid RSS feed format"));
    return feed;
  }
  // The first child of the root is taken as the channel, whatever its name.
  const import::TXmlElement& channel = document.Root.Children.front();
  if (channel.Child(QStringLiteral("latestversion"))) feed.Version = ChildText(channel, "latestversion").trimmed();
  bool started = false;
  for (const import::TXmlElement& node : channel.Children) {
    // Elements before the first "item", such as the channel's own title, are skipped. With title,
    // link, item, item the list gets two entries.
    started = started || node.Name == QStringLiteral("item");
    if (!started) continue;
    TVlxRssItem item;
    // Line breaks are cleaned before decoding; one that decoding might produce is still turned
    // into a blank by TNewsWriter::Para.
    item.Title = generation::HTMLDecode(CleanLineBreaks(ChildText(node, "title")));
    item.Body = generation::HTMLDecode(CleanLineBreaks(ChildText(node, "description")));
    item.Date = ChildText(node, "pubDate");
    item.Url = ChildText(node, "link").trimmed();
    feed.Items.append(item);
  }
  return feed;
}

// Replaces the sheet's text and paragraph styles with the fixed rows below. The names are the keys
// FillWelcomeNews uses, so renaming a row means changing the calls there too. The first row of
// each table must stay the plain one, because StyleNo falls back to index 0.
void SetUpWelcomeNewsStyles(model::TZVStyle& aStyle) {
  const model::TColor blue = RGB(0x2B, 0x57, 0x9A);
  const TTextStyleRow texts[] = {{"Normal text", model::clBlack, false, false},
                                 {"Link", blue, false, true},
                                 {"Error", RGB(0xA5, 0x1B, 0x00), false, false},
                                 {"Error Title", RGB(0xA5, 0x1B, 0x00), true, false},
                                 {"Warning", RGB(0x73, 0x4C, 0x00), false, false},
                                 {"Warning Title", RGB(0x73, 0x4C, 0x00), true, false},
                                 {"Info", RGB(0x32, 0x5E, 0x1C), false, false},
                                 {"RSS Title", blue, true, true},
                                 {"RSS Body", model::clBlack, false, false},
                                 {"RSS Date", model::clBlack, false, false},
                                 {"RSS More", blue, false, true}};
  aStyle.TextStyles().Clear();
  for (const TTextStyleRow& row : texts) {
    model::TFontInfo& text = aStyle.TextStyles().Add();
    text.SetStyleName(QString::fromLatin1(row.Name));
    text.SetFontName(QStringLiteral("Tahoma"));
    text.SetSize(10);
    text.SetUnicode(true);
    text.SetColor(row.Color);
    // Built anew for each row, so bold does not carry over from the row before.
    model::TFontStyles styles;
    if (row.Bold) styles.Include(model::TFontStyle::fsBold);
    text.SetStyle(styles);
    if (row.Link) {
      text.SetJump(true);
      model::TZVHoverEffects hover;
      hover.Include(model::TZVHoverEffect::zvheUnderline);
      text.SetHoverEffects(hover);
    }
  }
  // Looked up separately from the text styles, so equal names do not clash. "Error Title" exists
  // only as a text style and is used inside the "Error" paragraph.
  const TParaStyleRow paras[] = {{"Normal", 0, 0, 0, 0, model::clNone, model::clNone},
                                 {"Error", 15, 10, 5, 5, RGB(0xE6, 0x26, 0x00), RGB(0xFC, 0xF4, 0xF2)},
                                 {"Warning", 15, 10, 5, 5, RGB(0xE0, 0x96, 0x00), RGB(0xFD, 0xF8, 0xEE)},
                                 {"Info", 15, 10, 5, 5, RGB(0x77, 0xB2, 0x59), RGB(0xF3, 0xFA, 0xEF)},
                                 {"RSS Title", 7, 5, 10, 5, blue, model::clNone},
                                 {"RSS Body", 0, 5, 0, 0, model::clNone, model::clNone},
                                 {"RSS Date", 0, 5, 0, 0, model::clNone, model::clNone},
                                 {"RSS More", 0, 5, 3, 15, model::clNone, model::clNone}};
  aStyle.ParaStyles().Clear();
  for (const TParaStyleRow& row : paras) {
    model::TParaInfo& para = aStyle.ParaStyles().Add();
    para.SetStyleName(QString::fromLatin1(row.Name));
    // The type makes the following 110 count as a percentage.
    para.SetLineSpacingType(model::TZVLineSpacingType::zvlsPercent);
    para.SetLineSpacing(110);
    para.SetLeftIndent(row.Left);
    para.SetRightIndent(row.Right);
    para.SetSpaceBefore(row.Before);
    para.SetSpaceAfter(row.After);
    // Border and background are independent: "RSS Title" has a border colour but no background.
    if (row.Border != model::clNone) {
      para.Border().SetStyle(model::TZVBorderStyle::zvbSingle);
      para.Border().SetColor(row.Border);
      para.Border().VisibleBorders().SetValues(true, true, false, false);
    }
    if (row.Back != model::clNone) para.Background().SetColor(row.Back);
  }
}

// Chooses one of three contents, in this order: the disabled notice, the error notice, or the
// items with an optional update notice above them. Disabled wins even when items are present, and
// an empty item list hides a newer version.
void FillWelcomeNews(model::TCustomZVData& aData, const TVlxWelcomeNews& aNews) {
  aData.Clear();
  TNewsWriter w(aData);
  if (aNews.Disabled) {
    w.Para("Warning Title", "Warning", QStringLiteral("The RSS news feed is disabled"));
    w.Para("Warning", "Warning",
           QStringLiteral("Please consider activating the RSS news feed to be informed about Vellarix news and "
                          "updates: "));
    // The tag must match the word NewsLinkAction compares with, or the click does nothing useful.
    w.Continue("Link", QStringLiteral("Activate the RSS news feed."), QStringLiteral("ShowRss"));
    w.Para("Warning", "Warning",
           QStringLiteral("This may trigger the Windows firewall as an attempt to connect to Vellarix's web-site will "
                          "be made."));
    return;
  }
  if (aNews.Items.isEmpty()) {
    w.Para("Error Title", "Error", QStringLiteral("An error occurred while requesting Vellarix's RSS Feed"));
    w.Para("Error", "Error",
           QStringLiteral("Please make sure that you are connected to the Internet and your firewall doesn't prohibit "
                          "Vellarix from accessing online resources."));
    w.Para("Error", "Error", QStringLiteral("You can stay informed about Vellarix news by browsing the Vellarix home page at "));
    // The address serves as both the visible text and the link tag; when it is empty, the sentence
    // ends without a link.
    if (!aNews.HomePage.isEmpty()) w.Continue("Link", aNews.HomePage, aNews.HomePage);
    return;
  }
  if (!aNews.Version.isEmpty() && aNews.Version != QStringLiteral("0.0.0.0") &&
      CompareVersions(aNews.Version, aNews.OwnVersion) > 0) {
    w.Para("Warning Title", "Warning", QStringLiteral("A new version is available"));
    w.Para("Warning", "Warning",
           QStringLiteral("This version of Vellarix is not up-to-date: a new version is available with new features "
                          "and bug fixes. "));
    if (!aNews.DownloadPage.isEmpty())
      w.Continue("Link", QStringLiteral("Download the new version now."), aNews.DownloadPage);
    // An empty paragraph separates the notice from the first item.
    w.Para("RSS Body", "RSS Body", QString());
  }
  for (const TVlxRssItem& item : aNews.Items) {
    // The title and "Read more..." carry the same address as their tag; the body is plain text
    // without one.
    w.Para("RSS Title", "RSS Title", item.Title, item.Url);
    w.Para("RSS Body", "RSS Body", item.Body);
    w.Para("RSS More", "RSS More", QStringLiteral("Read more..."), item.Url);
  }
}

TVlxNewsLinkAction NewsLinkAction(const QString& aTag) {
  if (aTag.compare(QStringLiteral("ShowRss"), Qt::CaseInsensitive) == 0) return TVlxNewsLinkAction::ActivateFeed;
  // A downloaded feed names the address: only a web address with a host opens.
  const QUrl url(aTag.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Other schemes, and http or https without a host, end as Unknown. So does the empty tag of an
  // item that has no link.
  if (url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty())
    return TVlxNewsLinkAction::OpenAddress;
  return TVlxNewsLinkAction::Unknown;
}

namespace {
// Works on its own copy of the list, so changing the pictures leaves the caller's items alone. A
// list of two items stays at two.
TVlxMenuItems FirstThree(TVlxMenuItems anItems, int anImage) {
  anItems = anItems.mid(0, 3);
  for (TVlxMenuItem& item : anItems) item.ImageIndex = anImage;
  return anItems;
}
}  // namespace

TVlxMenuItems WelcomeRecentProjects(const services::TVlxCliOptionsSettingsRecentList& aProjects) {
  return FirstThree(RecentProjectItems(aProjects), 24);
}

TVlxMenuItems WelcomeRecentPlaces(const services::TVlxCliOptionsSettingsRecentList& aPlaces) {
  return FirstThree(RecentPlaceItems(aPlaces), 1);
}

bool IsProjectFileDrop(const QStringList& aFiles) {
  if (aFiles.isEmpty()) return false;
  // Takes the text after the last dot, so "a.b.vlx" gives "vlx"; the dot is put back for the
  // filter test. A name without an extension is refused before the service is asked.
  const QString suffix = QFileInfo(aFiles.front()).suffix();
  if (suffix.isEmpty()) return false;
  return data::TryService<services::IVlxCliServiceStrings>()->FileExtensionInDialogFilter(u'.' + suffix,
                                                                                           kProjectFilter);
}

QString WebLink(const QString& aName, const QString& aCompiledIn) {
  settings::TRegistry registry;
  // Testing for existence keeps an empty value apart from a missing one: the empty value is
  // returned as it is, and only a missing one gives the compiled-in address. The registry is read
  // on each call, so a change takes effect at the next call.
  if (registry.OpenKeyReadOnly(QString::fromLatin1(services::VlxSettingsRootKey)) && registry.ValueExists(aName))
    return registry.ReadString(aName).trimmed();
  return aCompiledIn;
}

// The value name in the registry is the function's own name, here and in the two functions below.
QString NewsFeedUrl() { return WebLink(QStringLiteral("NewsFeedUrl"), VlxLinkNewsFeed); }
QString HomePageUrl() { return WebLink(QStringLiteral("HomePageUrl"), VlxLinkWebSite); }
QString DownloadPageUrl() { return WebLink(QStringLiteral("DownloadPageUrl"), VlxLinkDownload); }

}  // namespace vlx::app
