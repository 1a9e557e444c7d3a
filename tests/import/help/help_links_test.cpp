// Links of imported help pages: the page the target names first, then the looser rules of each
// material, outside addresses kept, scripts, inline data and local files dropped.
#include "import/importers/help_links.h"

#include <gtest/gtest.h>

namespace {

using namespace vlx::import;

// Checks how link targets of imported help pages become a kind and a tag, and how material paths
// are brought to one form. A tag reads as four comma-separated fields: link word, topic id or
// address, bookmark, extras. The resolver is built over a table of entries, told the current page
// with SetPage, then asked with Resolve; relative targets and bare bookmarks depend on that page,
// so SetPage comes first.
TEST(HelpLinks, ChmTargetsAgainstTheTableOfContents) {
  const std::vector<THelpLinkEntry> entries = {
      {QStringLiteral("intro.htm"), QStringLiteral("T_INTRO")},
      {QStringLiteral("second.htm"), QStringLiteral("T_SECOND")},
      {QStringLiteral("sub\\Page.htm"), QStringLiteral("T_SUB")},
      {QStringLiteral("other/deep.htm"), QStringLiteral("T_OTHERDEEP")},
      {QStringLiteral("sub/deep.htm"), QStringLiteral("T_DEEP")},
      {QStringLiteral("http://www.example.com/help/"), QStringLiteral("T_URL")},
  };
  // The resolver gets the address of entries, which is declared before it and so outlives it.
  THelpLinkResolver r(THelpLinkFlavour::Chm, &entries);
  struct TCase {
    const char* Page;
    const char* Target;
    THelpLink::TKind Kind;
    const char* Tag;
  };
  const std::vector<TCase> cases = {
      {"intro.htm", "", THelpLink::lkNone, ""},
      {"intro.htm", "#Intro", THelpLink::lkTopic, "topiclink,T_INTRO,intro,"},
      {"intro.htm", "second.htm#Middle", THelpLink::lkTopic, "topiclink,T_SECOND,middle,"},
      // The Part's example: path "sub", document "page.htm", bookmark "Top".
      {"intro.htm", "sub/page.htm#Top", THelpLink::lkTopic, "topiclink,T_SUB,top,"},
      {"intro.htm", "SUB\\PAGE.HTM", THelpLink::lkTopic, "topiclink,T_SUB,,"},
      // Resolved against the page's folder before any entry merely containing the name.
      {"sub\\Page.htm", "deep.htm", THelpLink::lkTopic, "topiclink,T_DEEP,,"},
      {"sub\\Page.htm", "../intro.htm#Details", THelpLink::lkTopic, "topiclink,T_INTRO,details,"},
      {"intro.htm", "./sub/deep%2Ehtm", THelpLink::lkTopic, "topiclink,T_DEEP,,"},
      // The looser rules: a name alone is found in any entry containing it.
      {"intro.htm", "deep.htm", THelpLink::lkTopic, "topiclink,T_OTHERDEEP,,"},
      {"intro.htm", "nowhere.htm", THelpLink::lkUrl, "urltopic,nowhere.htm,,"},
      {"intro.htm", "http://www.example.com/", THelpLink::lkUrl, "urltopic,http://www.example.com/,,x"},
      {"intro.htm", "https://localhost/a", THelpLink::lkUrl, "urltopic,https://localhost/a,,x"},
      {"intro.htm", "mailto:someone@example.com", THelpLink::lkUrl, "urltopic,mailto:someone@example.com,,x"},
      {"intro.htm", "javascript:alert(1)", THelpLink::lkDropped, ""},
      {"intro.htm", "JavaScript:void(0)", THelpLink::lkDropped, ""},
      {"intro.htm", "data:text/html,<b>x</b>", THelpLink::lkDropped, ""},
      {"intro.htm", "file:///etc/passwd", THelpLink::lkDropped, ""},
      {"intro.htm", "ms-its:other.chm::/a.htm", THelpLink::lkDropped, ""},
  };
  for (const TCase& c : cases) {
    r.SetPage(QStringLiteral("T_PAGE"), QString::fromUtf8(c.Page));
    // Rows on intro.htm need the page's real id, because "#Intro" names no file and must yield the
    // current page's T_INTRO.
    if (QByteArray(c.Page) == "intro.htm") r.SetPage(QStringLiteral("T_INTRO"), QString::fromUtf8(c.Page));
    // The extras passed in are read off the expected tag: a row ending in ",x" passes "x", the
    // others pass an empty string.
    const QString extras = QByteArray(c.Tag).endsWith(",x") ? QStringLiteral("x") : QString();
    const THelpLink link = r.Resolve(QString::fromUtf8(c.Target), extras);
    EXPECT_EQ(link.Kind, c.Kind) << c.Page << " " << c.Target;
    EXPECT_EQ(link.Tag, QString::fromUtf8(c.Tag)) << c.Page << " " << c.Target;
  }
  // The loop above already dropped five targets, yet two are expected below, so the count has to
  // start again with SetPage.
  r.SetPage(QStringLiteral("T_INTRO"), QStringLiteral("intro.htm"));
  r.Resolve(QStringLiteral("javascript:a()"), QString());
  r.Resolve(QStringLiteral("data:,x"), QString());
  r.Resolve(QStringLiteral("second.htm"), QString());
  EXPECT_EQ(r.DroppedCount(), 2);
}

// Entries are matched by their file part, and the first one naming the file wins:
// "ch001.xhtml#one-a" gives T_CH1 with bookmark "one-a", not T_CH1A. Unlike the Chm flavour,
// bookmarks keep their case, as "Part" shows.
TEST(HelpLinks, EPubTargetsFindThePageOfTheFirstEntryNamingIt) {
  // pandoc's navigation: chapters and their sections point into one file with fragments.
  const std::vector<THelpLinkEntry> entries = {
      {QStringLiteral("text/title_page.xhtml"), QStringLiteral("T_TITLE")},
      {QStringLiteral("text/ch001.xhtml#one"), QStringLiteral("T_CH1")},
      {QStringLiteral("text/ch001.xhtml#one-a"), QStringLiteral("T_CH1A")},
      {QStringLiteral("text/ch002.xhtml#two"), QStringLiteral("T_CH2")},
  };
  THelpLinkResolver r(THelpLinkFlavour::EPub, &entries);
  r.SetPage(QStringLiteral("T_CH1"), QStringLiteral("text/ch001.xhtml#one"));
  EXPECT_EQ(r.Resolve(QStringLiteral("ch002.xhtml#Part"), QString()).Tag, u"topiclink,T_CH2,Part,");
  EXPECT_EQ(r.Resolve(QStringLiteral("ch001.xhtml#one-a"), QString()).Tag, u"topiclink,T_CH1,one-a,");
  EXPECT_EQ(r.Resolve(QStringLiteral("#Local"), QString()).Tag, u"topiclink,T_CH1,Local,");
  EXPECT_EQ(r.Resolve(QStringLiteral("../text/ch002.xhtml"), QString()).Tag, u"topiclink,T_CH2,,");
  // A file found in no entry is kept as an address, with the extras in the last field.
  EXPECT_EQ(r.Resolve(QStringLiteral("ch009.xhtml"), QStringLiteral("e")).Tag, u"urltopic,ch009.xhtml,,e");
}

TEST(HelpLinks, MaterialPathsInOneForm) {
  // Backslashes become slashes, "." goes, "b/.." cancels out and %20 is decoded, which leaves "a/c
  // d.htm".
  EXPECT_EQ(NormalizedMaterialPath(QStringLiteral("./a\\b/../c%20d.htm")), u"a/c d.htm");
  EXPECT_EQ(NormalizedMaterialPath(QStringLiteral("/a//b/")), u"a/b");
  // Leading ".." parts have nothing to cancel against and are kept, so a caller can still see that
  // the path climbs out.
  EXPECT_EQ(NormalizedMaterialPath(QStringLiteral("../../x")), u"../../x");
}

}  // namespace
