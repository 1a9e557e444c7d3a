// The stored texts of the program's items: hyperlink strings, image-map text and its areas,
// barcode data and its PNG (decoded with zbarimg when it is installed), and the template HTML tags.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "editing/hyperlinks.h"
#include "editing/items/barcode_data.h"
#include "editing/items/imagemap_text.h"
#include "editing/items/vlx_zvitems.h"
#include "platform/process/process.h"
#include "platform/rtl/warnings.h"
#include "services/template_html_tags.h"
#include "tests/support/programs.h"

using namespace vlx::editing;
using vlx::services::TVlxCliServiceTemplateHtmlTag;
using vlx::services::TVlxCliServiceTemplateHtmlTagKind;
using vlx::services::TVlxCliServiceTemplateHtmlTagList;

namespace {

// Decodes the literal as UTF-8, which the non-ASCII texts below, such as the ü in the QR address,
// depend on. A null pointer would give a null QString.
QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(HyperlinkStrings, ParseAndBuild) {
  using K = TVlxHyperlinkKind;
  // A link string is a keyword and up to three more elements, separated by commas. Missing
  // elements read as empty and a fifth is dropped, while building writes all three commas:
  // "topiclink,ABC" comes back as "topiclink,ABC,,". An element holding a comma or a quote is
  // quoted, with inner quotes doubled. A null Rebuilt skips the check of the exact string.
  const struct {
    const char* Text;
    bool Known;
    TVlxHyperlinkInfo Info;
    const char* Rebuilt;
  } cases[] = {
      {"", true, {K::vlkInternetMail, {}, {}, {}}, "urltopic,,,"},
      {"topiclink,ABC", true, {K::vlkTopic, Q("ABC"), {}, {}}, "topiclink,ABC,,"},
      {"TopicLink,ABC,anchor 1,", true, {K::vlkTopic, Q("ABC"), Q("anchor 1"), {}}, "topiclink,ABC,anchor 1,"},
      {"navigation,next,sibling,", true, {K::vlkNavigation, Q("next"), Q("sibling"), {}}, nullptr},
      {R"(urltopic,"https://x.org/a,b",blank,)",
       true,
       {K::vlkInternetMail, Q("https://x.org/a,b"), Q("blank"), {}},
       R"(urltopic,"https://x.org/a,b",blank,)"},
      {R"(urltopic,"say ""hi""",,)", true, {K::vlkInternetMail, Q(R"(say "hi")"), {}, {}}, nullptr},
      // Text after a closing quote is an element of its own.
      {R"(filelink,"a"b,relative)", true, {K::vlkFile, Q("a"), Q("b"), Q("relative")}, nullptr},
      {"filelink,C:\\doc.pdf,,,extra", true, {K::vlkFile, Q("C:\\doc.pdf"), {}, {}}, "filelink,C:\\doc.pdf,,"},
      // An unknown keyword: a cleared record, and false.
      {"mystery,ABC,x,y", false, {K::vlkInternetMail, {}, {}, {}}, nullptr},
  };
  for (const auto& c : cases) {
    // Every field starts with leftover values, so a parser that fills in only the elements it
    // finds would fail the comparison below, including the row where the keyword is unknown.
    TVlxHyperlinkInfo info{K::vlkFile, Q("left"), Q("over"), Q("values")};
    EXPECT_EQ(GetHyperlinkInfoFromString(Q(c.Text), info), c.Known) << c.Text;
    EXPECT_EQ(info, c.Info) << c.Text;
    if (c.Rebuilt) EXPECT_EQ(SetHyperlinkInfoToString(info), Q(c.Rebuilt)) << c.Text;
    if (c.Known) {
      TVlxHyperlinkInfo again;
      GetHyperlinkInfoFromString(SetHyperlinkInfoToString(info), again);
      EXPECT_EQ(again, info) << c.Text;  // what is built reads back
    }
  }
}

TEST(HyperlinkStrings, DetailedTexts) {
  // Option words match in any case (BLANK, Relative), and a subject of one blank counts as none.
  // An unknown navigation target still yields the "Navigation: " label, whereas an unknown keyword
  // yields an empty text.
  const struct {
    const char* Link;
    const char* Text;
  } cases[] = {
      {"navigation,next,sibling,", "Navigation: Next topic (Sibling)"},
      {"navigation,default,,", "Navigation: Default topic"},
      {"navigation,elsewhere,,", "Navigation: "},
      {"urltopic,mailto:me@example.org,Hello,", "E-Mail: me@example.org - Subject: Hello"},
      {"urltopic,mailto:me@example.org, ,", "E-Mail: me@example.org"},
      {"urltopic,https://x.org,BLANK,", "Internet: https://x.org (New Window)"},
      {"filelink,C:\\a.pdf,Relative,", "File: C:\\a.pdf (Relative)"},
      {"other,x,,", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetHyperlinkDetailedTextFromString(nullptr, Q(c.Link)), Q(c.Text)) << c.Link;
}

TEST(HyperlinkStrings, TargetsWithoutAGenerator) {
  const struct {
    const char* Link;
    const char* Target;
    const char* Extras;
  } cases[] = {
      {"urltopic,mailto:me@example.org,Q&A,", "mailto:me@example.org?subject=Q&amp;A", ""},
      {"urltopic,mailto:me@example.org,,", "mailto:me@example.org", ""},
      {"urltopic,https://x.org,blank,", "https://x.org", R"(target="_blank")"},
      {"filelink,C:\\docs\\a b.pdf,,", "file:///C:/docs/a b.pdf", ""},
      {"filelink,docs\\a.pdf,relative,", "docs/a.pdf", ""},
      // Script targets never reach an href.
      {"urltopic,JavaScript:alert(1),,", "", ""},
      {"urltopic, data:text/html;base64,xx,,", "", ""},
      {"filelink,javascript:x,relative,", "", ""},
  };
  for (const auto& c : cases) {
    // The target starts non-empty so that the rows with a script link prove it is cleared, not
    // merely left unset.
    QString target = Q("kept"), extras;
    GetHyperlinkTargetExtraFromString(nullptr, Q(c.Link), target, extras);
    EXPECT_EQ(target, Q(c.Target)) << c.Link;
    EXPECT_EQ(extras, Q(c.Extras)) << c.Link;
  }
  // An unknown keyword leaves both outputs as the caller had them, unlike a refused script link,
  // which empties the target. Callers must therefore initialise both strings.
  QString target = Q("kept"), extras = Q("kept");
  GetHyperlinkTargetExtraFromString(nullptr, Q("unknown,https://x.org,,"), target, extras);
  EXPECT_EQ(target, Q("kept"));
  EXPECT_EQ(extras, Q("kept"));
}

TEST(ImageMapText, WriteAndRead) {
  using K = TVlxImageMapShape::TKind;
  // Shapes hold left, top, width and height, but the text holds corners or a centre. The
  // rectangle's right edge is 10 + 100 = 110 and its bottom 20 + 50 = 70. The circle's radius is
  // 81 / 2 = 40, so its centre is 160 + 40 = 200 and 110 + 40 = 150.
  const QList<TVlxImageMapShape> shapes{
      {K::Rectangle, 10, 20, 100, 50, {}, {}, {}},
      {K::Circle, 160, 110, 81, 81, {}, {}, {}},  // an odd width: the radius rounds down
  };
  EXPECT_EQ(GetImageMapText(shapes), Q("R|10|20|110|70|||C|200|150|40||"));
  const QList<TVlxImageMapShape> read = LoadImageMapFromText(GetImageMapText(shapes));
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0], shapes[0]);
  // The circle is not compared as a whole because its odd width is lost: the stored radius of 40
  // gives back 2 * 40 = 80.
  EXPECT_EQ(read[1].Width, 80);
  EXPECT_EQ(read[1].Height, 80);  // read back round

  // The title combines 300 characters outside Latin-1 with the separator | and quotes, so it
  // survives only if the element is quoted and neither cut nor converted to a narrower character
  // set.
  const QString longTitle = QString(300, QChar(0x4E2D)) + Q("|\"x\"");
  const QList<TVlxImageMapShape> poly{
      {K::Polygon, 0, 0, 0, 0, {{1, 2}, {3, 4}, {-5, 6}}, longTitle, Q("topiclink,ID,,")}};
  const QString text = GetImageMapText(poly);
  // A polygon writes its number of points before the coordinates, here 3 and then six numbers. The
  // quote that follows opens the quoted title.
  EXPECT_TRUE(text.startsWith(Q("P|3|1|2|3|4|-5|6|\""))) << text.toStdString();
  EXPECT_EQ(LoadImageMapFromText(text), poly);  // Unicode and length kept
}

TEST(ImageMapText, DamagedRecords) {
  // Reading keeps the shapes found before the damage. In the fourth row R and C are complete, Z is
  // no kind, and the whole R record after it is not read, hence two shapes. A negative point count
  // is damage too, while a bad coordinate is not.
  const struct {
    const char* Text;
    int Shapes;
    bool Damaged;
  } cases[] = {
      {"", 0, false},
      {"R|0|0|10|10", 0, true},  // too short: the walk goes on at "0", which is no kind
      {"X|1", 0, true},
      {"R|0|0|10|10|t|l|C|1|1|1|t|l|Z|R|0|0|1|1||", 1 + 1, true},
      {"R|a|0|10|10||", 1, false},  // a number that is none reads as 0
      {"P|-1|0|0", 0, true},
  };
  for (const auto& c : cases) {
    bool damaged = false;
    const QList<TVlxImageMapShape> shapes = LoadImageMapFromText(Q(c.Text), &damaged);
    EXPECT_EQ(shapes.size(), c.Shapes) << c.Text;
    EXPECT_EQ(damaged, c.Damaged) << c.Text;
  }
}

TEST(ImageMapText, Areas) {
  // Each area takes its href and extra attributes from the link element. The extras have a fixed
  // place after href, so a blank stands before the closing bracket when there are none. In the cut
  // record the last R has a title but no link element, so it gives no area; an empty link element,
  // as in "a||", is enough for one.
  const struct {
    const char* Text;
    const char* Html;
  } cases[] = {
      {"", ""},
      {R"(R|1|2|3|4|Say "hi"|urltopic,https://x.org/?a=1&b=2,,)",
       R"(<area shape="rect" coords="1,2,3,4" alt="Say &#34;hi&#34;" title="Say &#34;hi&#34;" href="https://x.org/?a=1&amp;b=2" >)"},
      {"C|5|6|7|t|urltopic,https://x.org,blank,",
       R"(<area shape="circle" coords="5,6,7" alt="t" title="t" href="https://x.org" target="_blank">)"},
      {"P|2|1|1|2|2|p|", R"(<area shape="poly" coords="1,1,2,2" alt="p" title="p" href="" >)"},
      // A record cut short, or an unknown kind, ends the areas.
      {"R|1|2|3|4|a|urltopic,https://a.org,,|R|0|0|1|1|b",
       R"(<area shape="rect" coords="1,2,3,4" alt="a" title="a" href="https://a.org" >)"},
      {"R|1|2|3|4|a||Q|R|0|0|1|1|b|", R"(<area shape="rect" coords="1,2,3,4" alt="a" title="a" href="" >)"},
      {"R|1|2|3|4|<b>|urltopic,javascript:alert(1),,",
       R"(<area shape="rect" coords="1,2,3,4" alt="&lt;b&gt;" title="&lt;b&gt;" href="" >)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TVlxZVItemImageMap::ConvertImageMapTextToHtml(Q(c.Text)), Q(c.Html)) << c.Text;
  // With the second argument true the tag closes itself, as XHTML needs.
  EXPECT_EQ(TVlxZVItemImageMap::ConvertImageMapTextToHtml(Q("R|1|2|3|4|a||"), true),
            Q(R"(<area shape="rect" coords="1,2,3,4" alt="a" title="a" href="" />)"));
}

TEST(BarcodeData, DefaultsRoundTripAndQuoting) {
  TVlxBarcodeSettings s;
  s.Text = Q("Hello");
  const QString data = BuildBarcodeData(s);
  EXPECT_EQ(data, Q("symbology=QRCode|text=Hello|showtext=False|fontsize=13|color=0|rotation=0|modulesize=2|"
                    "sizeversion=Auto|compactionmode=Byte|errorcorrection=M"));
  EXPECT_EQ(LoadBarcodeData(data), s);
  EXPECT_EQ(LoadBarcodeData(QString()), TVlxBarcodeSettings());
  // Ten pairs are written even for default settings, and the empty text adds no equals sign of its
  // own, so counting the signs counts the pairs.
  EXPECT_EQ(BuildBarcodeData(LoadBarcodeData(QString())).count(u'='), 10);

  // The separator, quotes and a line break in one text force quoting. The quotes enclose the whole
  // pair, name included, not just the value; the check of the written string stops before the line
  // break, and the round trip covers the rest.
  s.Text = Q("a|b \"c\"\nline");
  s.Symbology = Q("CodeEAN13");
  s.ShowText = true;
  EXPECT_TRUE(BuildBarcodeData(s).contains(Q(R"(|"text=a|b ""c"")")));
  EXPECT_EQ(LoadBarcodeData(BuildBarcodeData(s)), s);
  // Names are matched in any case, and only the first equals sign splits a pair, so the text keeps
  // its own: "TEXT=x=y" gives "x=y".
  EXPECT_EQ(LoadBarcodeData(Q("SYMBOLOGY=CodeUPCA|TEXT=x=y")).Symbology, Q("CodeUPCA"));
  EXPECT_EQ(LoadBarcodeData(Q("SYMBOLOGY=CodeUPCA|TEXT=x=y")).Text, Q("x=y"));

  // Ids match exactly: an unknown one reads as the default, with a warning.
  vlx::rtl::TReadWarnings warnings;
  // Both values are unusable and both fall back to their defaults, yet the total for the two is a
  // single warning.
  EXPECT_EQ(LoadBarcodeData(Q("symbology=qrcode|fontsize=big"), &warnings), TVlxBarcodeSettings());
  EXPECT_EQ(warnings.Total(), 1);
  // Loading is lenient with an unknown id, but asking for its display name throws, and so does
  // looking up an unknown display name.
  EXPECT_THROW(BarcodeSymbologyDisplayName(Q("qrcode")), EVlxBarcodeError);
  EXPECT_EQ(BarcodeSymbologyIdFromDisplayName(BarcodeSymbologyDisplayName(Q("CodeEAN13"))), Q("CodeEAN13"));
  EXPECT_THROW(BarcodeSymbologyIdFromDisplayName(Q("Code 39")), EVlxBarcodeError);
  EXPECT_FALSE(BarcodeShowsFontSize(Q("CodeEAN13")));
  EXPECT_TRUE(BarcodeShowsQrRows(Q("QRCode")));
}

TEST(BarcodeData, PngModulesOnTransparentPixels) {
  TVlxBarcodeSettings qr;
  qr.Text = Q("https://example.org/ü");
  const QImage image = QImage::fromData(RenderBarcodePNG(qr, 300, 260), "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(300, 260));
  // Each pixel must be either a fully opaque bar or fully transparent. A smoothed edge or a white
  // background would land in the third count, which has to stay at zero.
  int bars = 0, clear = 0, other = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // The default colour 0 is expected as 8, 8, 8 and not as pure black.
      if (p == qRgba(8, 8, 8, 255)) ++bars;
      else if (qAlpha(p) == 0) ++clear;
      else ++other;
    }
  EXPECT_GT(bars, 100);
  EXPECT_GT(clear, 100);
  EXPECT_EQ(other, 0);

  TVlxBarcodeSettings blue = qr;
  blue.Color = 0x800000;  // dark blue: red in the low byte
  blue.Rotation = Q("90");
  // A width and height of 0 must still give a picture; its size is left to the renderer and not
  // checked.
  const QImage rotated = QImage::fromData(RenderBarcodePNG(blue, 0, 0), "PNG");
  ASSERT_FALSE(rotated.isNull());
  bool hasBlue = false;
  for (int y = 0; y < rotated.height() && !hasBlue; ++y)
    for (int x = 0; x < rotated.width() && !hasBlue; ++x) hasBlue = rotated.pixel(x, y) == qRgba(0, 0, 0x80, 255);
  EXPECT_TRUE(hasBlue);
  // An unsupported rotation throws, whereas a text the symbology cannot encode, as in the next
  // case, still returns a picture of the requested size.
  blue.Rotation = Q("45");
  EXPECT_THROW(RenderBarcodePNG(blue, 10, 10), EVlxBarcodeError);
  // A text EAN-13 cannot encode: the transparent picture alone.
  TVlxBarcodeSettings bad;
  bad.Symbology = Q("CodeEAN13");
  bad.Text = Q("letters");
  const QImage empty = QImage::fromData(RenderBarcodePNG(bad, 20, 10), "PNG");
  ASSERT_EQ(empty.size(), QSize(20, 10));
  EXPECT_EQ(qAlpha(empty.pixel(10, 5)), 0);
}

TEST(BarcodeData, ZbarimgDecodesQrAndEan13) {
  VLX_REQUIRE_PROGRAM(zbarimg, "zbarimg", "zbar-tools");
  QTemporaryDir dir;
  // zbarimg prints the symbology before the text, hence the prefixes. The last digit of the EAN is
  // its check digit: the first twelve, weighted 1 and 3 in turn, add up to 89, and 1 more makes
  // 90.
  const struct {
    const char* Symbology;
    const char* Text;
    const char* Decoded;
  } cases[] = {{"QRCode", "Vellarix QR", "QR-Code:Vellarix QR"},
               {"CodeEAN13", "4006381333931", "EAN-13:4006381333931"}};
  for (const auto& c : cases) {
    TVlxBarcodeSettings s;
    s.Symbology = Q(c.Symbology);
    s.Text = Q(c.Text);
    s.ShowText = true;
    // Viewers show the transparent pixels on white paper.
    QImage image = QImage::fromData(RenderBarcodePNG(s, 0, 0), "PNG");
    // The 40 extra pixels leave a white border of 20 on each side, because decoders need a quiet
    // zone around the symbol.
    QImage page(image.width() + 40, image.height() + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) == 255) page.setPixel(x + 20, y + 20, image.pixel(x, y));
    const QString file = dir.filePath(Q(c.Symbology) + Q(".png"));
    ASSERT_TRUE(page.save(file, "PNG"));
    vlx::process::TProcessRequest request;
    request.Program = zbarimg;
    request.Arguments = {Q("--quiet"), file};
    request.TimeLimitMs = 30000;
    // Error text stays out of the output, which is compared exactly apart from the surrounding
    // white space that trimmed() removes.
    request.MergeChannels = false;
    const vlx::process::TProcessResult r = vlx::process::RunProcess(request);
    EXPECT_EQ(QString::fromUtf8(r.Output).trimmed(), Q(c.Decoded)) << c.Symbology << r.ErrorText.toStdString();
  }
}

TEST(TemplateHtmlTags, Lookup) {
  // The list is still empty here, so the first two lookups are answered by built-in tags.
  TVlxCliServiceTemplateHtmlTagList list;
  EXPECT_TRUE(
      list.GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind::vtkMovie, Q("YouTube")).startsWith(Q("<iframe")));
  EXPECT_TRUE(list.GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind::vtkMovie, Q("mp4")).startsWith(Q("<video")));
  // Own items come before the built-in tags and the first match in list order wins, whatever the
  // case of the extension. An item without extensions matches any: "youtube" now finds "any"
  // instead of the built-in iframe.
  list.AddItem({TVlxCliServiceTemplateHtmlTagKind::vtkMovie, {Q("MP4")}, Q("first")});
  list.AddItem({TVlxCliServiceTemplateHtmlTagKind::vtkMovie, {Q("mp4")}, Q("second")});
  list.AddItem({TVlxCliServiceTemplateHtmlTagKind::vtkMovie, {}, Q("any")});
  EXPECT_EQ(list.GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind::vtkMovie, Q("mp4")), Q("first"));
  EXPECT_EQ(list.GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind::vtkMovie, Q("youtube")), Q("any"));
  EXPECT_EQ(list.GetItems()[0].ExtensionsAsString(), Q("mp4"));
  // With three items the valid indexes for deleting are 0 to 2. Inserting also accepts 3, which
  // appends, but not 4.
  EXPECT_THROW(list.DeleteItem(3), vlx::rtl::EListError);
  EXPECT_THROW(list.InsertItem(4, {}), vlx::rtl::EListError);
  list.InsertItem(3, {});
  EXPECT_EQ(list.Count(), 4);
  TVlxCliServiceTemplateHtmlTag tag;
  // Extensions are read as a comma-separated line and put in lower case. Quotes protect a comma,
  // and the blank before c is kept.
  tag.ExtensionsFromString(Q(R"(MP4,"a,b", c)"));
  EXPECT_EQ(tag.Extensions, (QStringList{Q("mp4"), Q("a,b"), Q(" c")}));
}

TEST(TemplateHtmlTags, FolderRoundTrip) {
  QTemporaryDir dir;
  TVlxCliServiceTemplateHtmlTagList list;
  list.AddItem({TVlxCliServiceTemplateHtmlTagKind::vtkMovie, {Q("mp4"), Q("WEBM")}, Q("<video>\u00e9\u4e2d</video>")});
  list.AddItem({TVlxCliServiceTemplateHtmlTagKind::vtkMovie, {Q("../x/y")}, Q("odd")});
  QDir(dir.path()).mkpath(Q("tags"));
  // A file left from an earlier save. It must be gone afterwards, since saving replaces the whole
  // set of tags instead of adding to it.
  QFile stale(dir.filePath(Q("tags/movie_old.html")));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  list.SaveToFolder(dir.path());
  const QStringList files = QDir(dir.filePath(Q("tags"))).entryList(QDir::Files, QDir::Name);
  // The file name carries the kind and the extensions. Slashes become underscores, so "../x/y"
  // cannot lead out of the tags folder. The case of WEBM is kept, although ExtensionsAsString
  // gives lower case.
  EXPECT_EQ(files, (QStringList{Q("movie_.._x_y.html"), Q("movie_mp4,WEBM.html")}));
  // Saving must leave no working folder beside "tags".
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{Q("tags")});

  // Other files: movie.txt is a tag without extensions, poster_mp4.html is none.
  for (const char* name : {"movie.txt", "poster_mp4.html"}) {
    QFile f(dir.filePath(Q("tags/") + Q(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes EF BB BF are a UTF-8 byte order mark; the content is expected to load as "plain"
    // without it.
    f.write("\xEF\xBB\xBFplain");
  }
  TVlxCliServiceTemplateHtmlTagList back;
  back.LoadFromFolder(dir.path());
  // The two saved tags and movie.txt make three; poster_mp4.html has no known kind in its name and
  // is passed over.
  ASSERT_EQ(back.Count(), 3);
  int found = 0;
  for (const TVlxCliServiceTemplateHtmlTag& t : back.GetItems()) {
    if (t.Extensions == (QStringList{Q("mp4"), Q("WEBM")})) {
      EXPECT_EQ(t.Content, Q("<video>\u00e9\u4e2d</video>"));
      ++found;
    }
    if (t.Extensions.isEmpty()) {
      EXPECT_EQ(t.Content, Q("plain"));
      ++found;
    }
  }
  EXPECT_EQ(found, 2);

  // A tag of another kind fails the save and keeps the old tags.
  TVlxCliServiceTemplateHtmlTagList bad;
  // A valid tag comes before the bad one, so the save has something it could write before it
  // fails. The folder must nevertheless still hold the three earlier tags, with nothing left
  // beside it.
  bad.AddItem({TVlxCliServiceTemplateHtmlTagKind::vtkMovie, {Q("ogg")}, Q("x")});
  bad.AddItem({static_cast<TVlxCliServiceTemplateHtmlTagKind>(7), {}, Q("y")});
  try {
    bad.SaveToFolder(dir.path());
    ADD_FAILURE() << "no exception";
  } catch (const vlx::rtl::Exception& e) {
    EXPECT_EQ(e.Message(), Q("Internal Error: Unkonwn tag kind"));
  }
  TVlxCliServiceTemplateHtmlTagList kept;
  kept.LoadFromFolder(dir.path());
  EXPECT_EQ(kept.Count(), 3);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{Q("tags")});
  TVlxCliServiceTemplateHtmlTagList none;
  // The list gets an item first, to show that loading from a folder that does not exist empties it
  // and raises no exception.
  none.AddItem({});
  none.LoadFromFolder(dir.filePath(Q("missing")));
  EXPECT_EQ(none.Count(), 0);
}
