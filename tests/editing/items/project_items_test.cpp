// The program's items over a project and a running generator: references taking the library's
// captions and hints, movie and HTML-code HTML, the image map's areas, page numbers in a report
// build, hyperlink targets per generator kind, topic-id rewriting, conditional sections, inserting
// files and library items, and replacing references by their content.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "data/builds/func_builds.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/formats/converters/officeconverter.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/rtf/rtfitemwriters.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/conditionals.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "tests/support/fake_running_generator.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"
#include "tests/support/stub_soffice.h"

using namespace vlx::editing;
using namespace vlx::model;
using namespace vlx::formats;
using vlx::test::TScopedFakeGenerator;

namespace {

// A namespace-scope object: it is constructed during static initialization, before the first
// fixture opens a session, and it lasts until the program ends, so it covers each test in turn.
vlx::test::TIsolatedHome IsolatedHome;

QString U(const char* s) { return QString::fromUtf8(s); }

// Gives each test its own project in a temporary directory, with a session, an editing context and
// one editor control. Tests put items into the control's document with Add, write a single item
// with Html, or save and load the whole document with RoundTrip. The items see a running generator
// while a TScopedFakeGenerator is in scope; without one they behave as in plain editing.
class ProjectItems : public ::testing::Test {
 protected:
  // The order matters: the project needs the session, the context is taken from the session once
  // the project is open, and the control is made by the editor. The item classes and writers are
  // registered first, so that loading and saving can find them.
  void SetUp() override {
    RegisterVlxItemClasses();
    RegisterVlxItemWriters();
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    // NewProject answers with an empty string on failure. The fatal assertion then leaves SetUp at
    // once, and the test body is not run without a project.
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(U("items.vlx"))).isEmpty());
    FProject.emplace(EditingContextOf(Session()));
    FEditor = std::make_unique<TVlxEditor>(Session());
    FControl = FEditor->CreateTemporaryEditor();
  }
  // Goes back through SetUp in reverse: the control is handed back to the editor that made it
  // before that editor is destroyed, and the session goes last because the editor and the context
  // work on it.
  void TearDown() override {
    FEditor->DestroyTemporaryEditor(FControl);
    FEditor.reset();
    // ConditionalSections installs a lambda here that holds a reference to one of its local
    // variables. That variable is gone once the test body has returned, so the hook is dropped
    // before anything further is torn down.
    Session().VlxCurrentBuildIdHook = nullptr;
    FProject.reset();
    FSession.reset();
  }
  TCustomZVData& Data() { return FControl->RVData(); }
  // aSource decides what the caller has to set afterwards: the tests use 1 with stored content, 2
  // with SetItemUrlFile and 3 with SetItemUrlLink. anExtension may have a leading dot and
  // capitals; MovieHtml stores ".MP4" and gets a file named "clip.mp4".
  QString NewLibraryItem(int aKind, int aSource, const QString& aCaption, const QString& anExtension = {}) {
    const QString id = Session().VlxLibraryItems->CreateItem();
    Session().VlxLibraryItems->SetItemKind(id, aKind);
    Session().VlxLibraryItems->SetItemSource(id, aSource);
    Session().VlxLibraryItems->SetItemCaption(id, aCaption);
    if (!anExtension.isEmpty()) Session().VlxLibraryItems->SetItemExtension(id, anExtension);
    return id;
  }
  template <class T>
  T* Add(std::unique_ptr<T> anItem) {
    // The raw pointer is taken before ownership moves to the document, and the text is read
    // through it, because the order in which the call's arguments are evaluated is not fixed. The
    // returned pointer holds just as long as the document keeps the item, so not beyond a Clear or
    // a RoundTrip.
    T* raw = anItem.get();
    Data().AddItem(raw->ItemText, std::move(anItem));
    return raw;
  }
  // Runs the writer registered for the item's StyleNo and returns its bytes. The item need not be
  // in the document, which serves as context here. The context's Path stays unset, so a test whose
  // item writes a picture file builds its own context, as ImageMapAreas does.
  QByteArray Html(const TCustomZVItemInfo& anItem, unsigned anOptions = 0) {
    vlx::rtl::TBytesStream out;
    TZVHTMLItemContext c{out, Data()};
    c.SaveOptions = anOptions;
    SaveItemToHTML(anItem.StyleNo, anItem, c);
    return out.Bytes();
  }
  // Saves the document and loads it back into the same control. A second stream is built on the
  // saved bytes so that reading begins at their start. The items are created anew, so pointers
  // from before the call must be fetched again. EXPECT is used because a fatal assertion cannot
  // stand in a function that returns a value.
  QByteArray RoundTrip() {
    vlx::rtl::TBytesStream out;
    FEditor->GetContentAsStream(FControl, &out);
    vlx::rtl::TBytesStream in(out.Bytes());
    EXPECT_TRUE(FEditor->SetContent(FControl, &in));
    return out.Bytes();
  }
  // The help id is what shows up in link targets: "first-topic" becomes "first-topic.html" or
  // "#_topic_first-topic". The order of calls matters too, since the navigation links in these
  // tests count on topics standing in the order they were created.
  QString NewTopic(const QString& aCaption, const QString& aHelpId) {
    const QString id = Session().VlxTopics->CreateTopic();
    Session().VlxTopics->SetTopicCaption(id, aCaption);
    Session().VlxTopics->SetTopicHelpId(id, aHelpId);
    return id;
  }

  // Declared before the other members and therefore destroyed after them, so the directory with
  // the project file outlasts the session that has the project open.
  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  vlx::data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
  // An optional, because the context can be built only after SetUp has opened the project, and has
  // to be released before the session.
  std::optional<TVlxEditingContext> FProject;
  std::unique_ptr<TVlxEditor> FEditor;
  // Not owned: FEditor creates it and must get it back through DestroyTemporaryEditor.
  TCustomZediVeruEdit* FControl = nullptr;
};

}  // namespace

TEST_F(ProjectItems, ReferencesFollowTheLibraryAfterALoad) {
  const QString var = NewLibraryItem(vlx::data::likVariable, 1, U("Product"));
  const QString gone = NewLibraryItem(vlx::data::likSnippet, 1, U("Gone"));
  auto* v = Add(std::make_unique<TVlxZVItemLibVariable>(&Data(), U("Old name"), 0));
  // The tag holds the library id, then "#/", a hyperlink and the closing "\#". After the load
  // GetTagAsString is expected to give the id alone, without the link part.
  v->Tag = var + U("#/urltopic,https://x.org,,\\#");
  auto* s = Add(std::make_unique<TVlxZVItemLibSnippet>(&Data(), U("Gone"), 0));
  s->Tag = gone;
  // The item is deleted after the reference was made and before the round trip, so the load meets
  // an id that the library no longer knows. The old caption "Gone" must then give way to an empty
  // text and the hint about the deletion.
  ASSERT_TRUE(Session().VlxLibraryItems->DeleteItem(gone));
  RoundTrip();
  // Fetched again by position: v and s pointed to the items from before the load.
  auto* loadedVar = dynamic_cast<TVlxZVItemLibVariable*>(Data().GetItem(0));
  auto* loadedSnippet = dynamic_cast<TVlxZVItemLibSnippet*>(Data().GetItem(1));
  ASSERT_TRUE(loadedVar && loadedSnippet);
  EXPECT_EQ(loadedVar->Text(), U("Product"));
  EXPECT_EQ(loadedVar->GetTagAsString(), var);
  EXPECT_EQ(loadedSnippet->Text(), QString());
  EXPECT_EQ(loadedSnippet->HintText(), U("Associated library item has been deleted"));
  EXPECT_EQ(loadedSnippet->HintDescription(), U("This item can safely be removed or replaced by another one"));
  EXPECT_NE(loadedVar->HintText(), U("Associated library item has been deleted"));
  // Placeholders: 320 x 80 at 96 pixels per inch, 0 in a report build.
  EXPECT_EQ(loadedSnippet->GetWidth(FControl->Style(), 96), 320);
  // Sizes scale with the resolution passed in: the placeholder's 80 pixels at 96 per inch become
  // 80 * 192 / 96 = 160.
  EXPECT_EQ(loadedSnippet->GetHeight(FControl->Style(), 192), 160);
  // Its tag names no library item, so the movie falls back to a placeholder of 320 x 200, which is
  // taller than the snippet's.
  TVlxZVItemLibMovie movie(&Data(), QString(), 0);
  movie.Tag = U("NOTCACHED");
  EXPECT_EQ(movie.GetWidth(FControl->Style(), 96), 320);
  EXPECT_EQ(movie.GetHeight(FControl->Style(), 96), 200);
  // From here to the end of the test a PDF build runs. The same two items now take no space and
  // give no hint, because placeholders belong to editing and not to the report.
  TScopedFakeGenerator pdf(U("pdf"));
  EXPECT_TRUE(IsReportContext(&Data()));
  EXPECT_EQ(movie.GetWidth(FControl->Style(), 96), 0);
  EXPECT_EQ(loadedSnippet->HintText(), QString());
}

// Items work for the session of their document: one the editor helper did not set up sees no
// project and no running generator, a cell's items see those of the table's document.
TEST_F(ProjectItems, ItemsWorkForTheSessionOfTheirDocument) {
  const QString var = NewLibraryItem(vlx::data::likVariable, 1, U("Version"));
  Session().VlxLibraryItems->SetItemContentFromText(var, U("4.2"));
  auto* table = Add(std::make_unique<TZVTableItemInfo>(1, 1, &Data()));
  // Made directly and not through FEditor, so nothing has tied its document to the session.
  TCustomZediVeruEdit bare;
  struct TCase {
    const char* Name;
    TCustomZVData* Document;
    bool Sees;
  };
  const TCase cases[] = {
      {"a control of the helper", &Data(), true},
      {"a cell of its table", table->Cells(0, 0), true},
      {"a document of its own", &bare.RVData(), false},
  };
  // Started before the loop, so the generator is the same for the three cases and the document
  // alone decides whether an item sees it.
  TScopedFakeGenerator pdf(U("pdf"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The item is built for the document but not added to it: the document passed to the
    // constructor is enough to lead the item to its session, and through it to the variable's
    // content.
    TVlxZVItemLibVariable item(c.Document, U("v"), 0);
    item.Tag = var;
    EXPECT_EQ(item.GetVariableValue(), c.Sees ? U("4.2") : QString());
    EXPECT_EQ(TVlxItemGenerator::Of(c.Document).Runs(), c.Sees);
    EXPECT_EQ(IsReportContext(c.Document), c.Sees);
  }
}

TEST_F(ProjectItems, PageNumbersFromTheReportGenerator) {
  auto* page = Add(std::make_unique<TVlxZVPageNumberItem>(&Data(), QString(), 0));
  auto* total = Add(std::make_unique<TVlxZVTotalPagesNumberItem>(&Data(), QString(), 0));
  // Without a running generator there is no page to report, so the text becomes empty.
  page->UpdateText();
  EXPECT_EQ(page->Text(), QString());
  {
    TScopedFakeGenerator pdf(U("pdf"));
    // Page counts from 0 and Pages is a total: 2 is shown as "3", while 9 is shown as "9".
    pdf.Page = 2;
    pdf.Pages = 9;
    page->UpdateText();
    total->UpdateText();
    EXPECT_EQ(page->Text(), U("3"));
    EXPECT_EQ(total->Text(), U("9"));
    // RTF gets a live PAGE field, so a word processor can renumber it; the text from the last
    // UpdateText, "3", goes in as the field's stored result.
    vlx::rtl::TBytesStream out;
    TZVRTFItemContext c{out, Data()};
    SaveItemToRTF(page->StyleNo, *page, c);
    EXPECT_EQ(out.Bytes(), QByteArray(R"({\field{\*\fldinst PAGE}{\fldrslt 3}})"));
  }
  // The PDF generator ended with its block. An HTML build has no pages, so the update has to clear
  // the "3" left over from the report.
  TScopedFakeGenerator html(U("html"));
  page->UpdateText();
  EXPECT_EQ(page->Text(), QString());
}

TEST_F(ProjectItems, TheTopicStartFollowsTheReportOnly) {
  auto* start = Add(std::make_unique<TVlxZVItemInvisibleTopicBeginner>(&Data(), U("T7"), 0));
  start->FollowCurrentTopic();  // no generator: nothing
  // Stays alive to the end of the test. The Word generator in the block below takes its place for
  // a while, and once that one is destroyed the topic changes arrive here again.
  TScopedFakeGenerator html(U("html"));
  start->FollowCurrentTopic();
  EXPECT_TRUE(html.TopicChanges.isEmpty());
  {
    TScopedFakeGenerator word(U("word"));
    vlx::rtl::TBytesStream out;
    TZVRTFItemContext c{out, Data()};
    // Saving this item has an effect but no output: it tells the generator that topic T7 begins
    // and writes not a single byte of RTF.
    SaveItemToRTF(start->StyleNo, *start, c);
    EXPECT_TRUE(out.Bytes().isEmpty());
    EXPECT_EQ(word.TopicChanges, QStringList{U("T7")});
  }
  // The separator's text carries the topic id in front of a three-character ending, so "T9-CS"
  // announces T9. The text "ab" is too short for that and announces an empty id instead of
  // failing.
  TVlxZVItemHtmlSepar separ(&Data(), U("T9-CS"), 0);
  Html(separ);
  EXPECT_EQ(html.TopicChanges, QStringList{U("T9")});
  TVlxZVItemHtmlSepar shorter(&Data(), U("ab"), 0);
  Html(shorter);
  EXPECT_EQ(html.TopicChanges.last(), QString());
}

TEST_F(ProjectItems, MovieHtml) {
  QDir(FDir.path()).mkpath(U("out"));
  const QString included = NewLibraryItem(vlx::data::likMovie, 1, U("clip"), U(".MP4"));
  ASSERT_TRUE(Session().VlxLibraryItems->SetItemContent(included, QByteArray("movie bytes")));
  // Only the width is stored. The height then comes from the placeholder size, which is why the
  // tag below has 640 by 200.
  Session().VlxLibraryItemsMeta->SetItemMetaIntValue(included, U("width"), 640);
  const QString web = NewLibraryItem(vlx::data::likMovie, 3, U("web"));
  Session().VlxLibraryItems->SetItemUrlLink(web, U("https://www.youtube.com/embed/abc\"x"));
  const QString script = NewLibraryItem(vlx::data::likMovie, 3, U("script"), U("mp4"));
  Session().VlxLibraryItems->SetItemUrlLink(script, U("javascript:alert(1)"));
  const QString missing = NewLibraryItem(vlx::data::likMovie, 2, U("far"), U("mp4"));
  Session().VlxLibraryItems->SetItemUrlFile(missing, FDir.filePath(U("nowhere.mp4")));
  // Each call adds a further movie item to the document. That does no harm to the checks, because
  // Html writes just the item it is given.
  auto movie = [&](const QString& anId) {
    auto* m = Add(std::make_unique<TVlxZVItemLibMovie>(&Data(), QString(), 0));
    m->Tag = anId;
    return m;
  };
  TVlxZVItemLibMovie* m1 = movie(included);
  EXPECT_TRUE(Html(*m1).isEmpty());  // no generator
  TScopedFakeGenerator html(U("html"));
  html.HtmlExport = FDir.filePath(U("out/"));
  // The file name is built from the caption and the normalized extension: "clip" and ".MP4" give
  // "lib/clip.mp4", relative to the export folder. Writing the tag also writes the file there,
  // which the next lines read back.
  EXPECT_EQ(Html(*m1), QByteArray("<video width=\"640\" height=\"200\" controls><source src=\"lib/clip.mp4\">Your "
                                  "browser does not support the video tag.</video>"));
  QFile written(FDir.filePath(U("out/lib/clip.mp4")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("movie bytes"));
  EXPECT_EQ(html.GeneratedFiles.size(), 1);
  // The location is escaped for the attribute; a script address is never written.
  const QByteArray youtube = Html(*movie(web));
  EXPECT_TRUE(youtube.startsWith("<iframe")) << youtube.constData();
  EXPECT_TRUE(youtube.contains("src=\"https://www.youtube.com/embed/abc&quot;x\"")) << youtube.constData();
  EXPECT_TRUE(Html(*movie(script)).contains("src=\"\""));
  EXPECT_TRUE(Html(*movie(missing)).isEmpty());
  // The list is compared as a whole, so it also shows that the three movies written before the
  // missing one logged no warning.
  EXPECT_EQ(html.LinesOf(vlx::data::TVlxGeneratorLogType::ltWarning),
            QStringList{U("An error occurred while including external library item \"far\". The linked file doesn't "
                          "exist on this system.")});
  // In a CHM build the included movie gets its location but no file.
  QFile::remove(written.fileName());
  // The copy from the HTML build has just been removed, so the check for the file below speaks for
  // the CHM build alone. The same generator object simply changes its kind.
  html.SetKind(U("chm"));
  EXPECT_TRUE(Html(*m1).contains("src=\"lib/clip.mp4\""));
  EXPECT_FALSE(QFile::exists(written.fileName()));
  // The template's own snippet for the extension takes the place of the built-in one.
  html.MovieTags[U("mp4")] = U("<p data-w=\"%WIDTH%\" data-src=\"%location%\"></p>");
  // The template is looked up by the extension "mp4". Its placeholders are filled in whatever
  // their case, as %WIDTH% and %location% show.
  EXPECT_EQ(Html(*m1), QByteArray("<p data-w=\"640\" data-src=\"lib/clip.mp4\"></p>"));
}

TEST_F(ProjectItems, HtmlCodeIsWrittenAsStored) {
  const QString code = NewLibraryItem(vlx::data::likHtmlCode, 1, U("code"));
  ASSERT_TRUE(Session().VlxLibraryItems->SetItemContentFromText(code, U("<b>\u00e9</b>")));
  auto* item = Add(std::make_unique<TVlxZVItemLibHtmlCode>(&Data(), QString(), 0));
  item->Tag = code;
  EXPECT_EQ(Html(*item), QByteArray("<b>\xC3\xA9</b>"));
  const QString linked = NewLibraryItem(vlx::data::likHtmlCode, 2, U("linked"));
  Session().VlxLibraryItems->SetItemUrlFile(linked, FDir.filePath(U("none.html")));
  // The same item is pointed at another library entry. The content is looked up when the item is
  // written, so nothing has to be refreshed.
  item->Tag = linked;
  TScopedFakeGenerator html(U("html"));
  EXPECT_TRUE(Html(*item).isEmpty());
  EXPECT_EQ(html.LinesOf(vlx::data::TVlxGeneratorLogType::ltWarning).size(), 1);
}

TEST_F(ProjectItems, ImageMapAreas) {
  const QString topic = NewTopic(U("Intro"), U("intro"));
  const QString map = NewLibraryItem(vlx::data::likImageMap, 1, U("map"));
  // An area is a run of fields split by "|": the shape, four coordinates, the title and the quoted
  // link. The second record, "C|5|5|5|x", breaks off without a complete set of fields, and the
  // expected map has a single area.
  Session().VlxLibraryItemsMeta->SetItemMetaStringValue(
      map, U("imagemap"), U("R|1|2|30|40|A \"b\"|\"topiclink,") + topic + U(",,\"|C|5|5|5|x"));
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  auto graphic = GlobalGraphicHandler().CreateGraphicByType(TZVGraphicType::zvgtPNG);
  ASSERT_TRUE(graphic->SetImage(image));
  // The item takes over the graphic, so the local pointer is empty from here on.
  auto* item = Add(std::make_unique<TVlxZVItemImageMap>(&Data(), std::move(graphic), TZVVAlign::zvvaBaseline));
  item->Tag = map;
  // The areas have fixed coordinates, which would no longer match a picture drawn at another size.
  EXPECT_FALSE(item->Resizable);
  TScopedFakeGenerator html(U("html"));
  html.HtmlExport = FDir.filePath(U("site/"));
  vlx::rtl::TBytesStream out;
  TZVHTMLItemContext c{out, Data()};
  // The writer puts the picture file into this folder, so the path is set and the folder created
  // before the item is saved. The Html helper offers no way to pass it.
  c.Path = html.HtmlExport;
  QDir().mkpath(c.Path);
  SaveItemToHTML(item->StyleNo, *item, c);
  const QString text = QString::fromUtf8(out.Bytes());
  // The library id links the two halves: usemap refers to the map by "#" and the id, and the map
  // carries the id as its name. The title serves as both alt and title, with its quotes escaped,
  // and the topic link becomes the page "intro.html".
  const QString tail = U(" usemap=\"#") + map + U("\"><map name=\"") + map +
                       U("\"><area shape=\"rect\" coords=\"1,2,30,40\" alt=\"A &#34;b&#34;\" title=\"A &#34;b&#34;\" "
                         "href=\"intro.html\" ></map>");
  // The start and the end are compared separately, since the attributes between them depend on the
  // picture file that was written.
  EXPECT_TRUE(text.startsWith(U("<img"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
  // XHTML: the img keeps its end after usemap, the areas end with "/>".
  vlx::rtl::TBytesStream xout;
  TZVHTMLItemContext x{xout, Data()};
  x.Path = c.Path;
  x.SaveOptions = SaveOptionBit(TZVSaveOption::zvsoXHTML);
  SaveItemToHTML(item->StyleNo, *item, x);
  const QString xtext = QString::fromUtf8(xout.Bytes());
  EXPECT_TRUE(xtext.contains(U("\" usemap=\"#") + map + U("\" /><map"))) << xtext.toStdString();
  EXPECT_TRUE(xtext.endsWith(U("href=\"intro.html\" /></map>"))) << xtext.toStdString();
}

TEST_F(ProjectItems, HyperlinkTargetsPerGenerator) {
  const QString first = NewTopic(U("First"), U("first-topic"));
  const QString last = NewTopic(U("Last"), U("last-topic"));
  // The target starts as "unchanged", so a call that leaves it alone can be told from one that
  // sets it to an empty string. Both outcomes occur below and mean different things.
  auto target = [this](const QString& aLink, QString* anExtras = nullptr) {
    QString t = U("unchanged"), e;
    GetHyperlinkTargetExtraFromString(&FProject->Project, aLink, t, e);
    if (anExtras) *anExtras = e;
    return t;
  };
  const QString topicLink = U("topiclink,") + first + U(",,");
  const QString anchorLink = U("topiclink,") + first + U(",my anchor,");
  {
    TScopedFakeGenerator html(U("html"));
    // The placeholders are found whatever their case. A plain topic link fills both: the help id,
    // a dash and the topic id. The anchored link is expected as the help id with ".html" and the
    // anchor, without the template's dash.
    html.TopicLink = U("%HelpId%-%TOPICID%.html");
    EXPECT_EQ(target(topicLink), U("first-topic-") + first + U(".html"));
    EXPECT_EQ(target(anchorLink), U("first-topic.html#my anchor"));
    // Navigation starts from the generator's current topic. From the last of the two topics,
    // "previous" leads to the first one, with the topic-id placeholder left empty:
    // "first-topic-.html".
    html.Topic = last;
    EXPECT_EQ(target(U("navigation,next,,")), U("unchanged"));  // the last topic has no next one
    EXPECT_EQ(target(U("navigation,previous,,")), U("first-topic-.html"));
    EXPECT_EQ(target(U("topiclink,NOSUCHTOPIC,,")), U("unchanged"));
  }
  // Word and PDF name the anchor as it is: the Word writers map names to bookmarks themselves.
  for (const char* kind : {"word", "pdf"}) {
    // A report is one document, so links lead to places inside it: the anchor itself if there is
    // one, otherwise a bookmark named "_topic_" and the help id.
    TScopedFakeGenerator report{QString::fromLatin1(kind)};
    EXPECT_EQ(target(anchorLink), U("#my anchor")) << kind;
    EXPECT_EQ(target(topicLink), U("#_topic_first-topic")) << kind;
  }
  TScopedFakeGenerator chm(U("chm"));
  QString extras;
  EXPECT_EQ(target(U("filelink,..\\docs\\it's <a>.pdf,relative,"), &extras), QString());
  EXPECT_EQ(extras, U("onclick=\"relativelnk('../docs/it\\u0027s \\u003ca\\u003e.pdf')\" style=\"cursor:pointer\""));
  // The warning names the topic that contains the link, so a current topic has to be set first.
  // The address is passed on as it is; the risk is merely reported.
  chm.Topic = first;
  EXPECT_EQ(target(U("urltopic,\\\\server\\..\\x,,")), U("\\\\server\\..\\x"));
  EXPECT_EQ(chm.LinesOf(vlx::data::TVlxGeneratorLogType::ltWarning),
            QStringList{U("A link contained in the topic \"First\" might cause the Microsoft HTML Help Compiler to "
                          "crash: \\\\server\\..\\x")});
  EXPECT_EQ(GetHyperlinkDetailedTextFromString(&FProject->Project, anchorLink), U("Topic: First - Anchor: my anchor"));
}

// A topic that is a web address has no page or bookmark anywhere: links to it lead to the address.
TEST_F(ProjectItems, LinksToAWebAddressTopicLeadToTheAddressInEveryOutput) {
  const QString first = NewTopic(U("First"), U("first-topic"));
  const QString web = NewTopic(U("Site"), U("web"));
  // Kind 2 makes the topic a web address, taken from SetTopicUrlLink.
  Session().VlxTopics->SetTopicKind(web, 2);
  Session().VlxTopics->SetTopicUrlLink(web, U("https://example.org/docs?a=1&b=2"));
  const QString script = NewTopic(U("Script"), U("script"));
  Session().VlxTopics->SetTopicKind(script, 2);
  Session().VlxTopics->SetTopicUrlLink(script, U("javascript:alert(1)"));
  auto target = [this](const QString& aLink) {
    QString t = U("unchanged"), e;
    GetHyperlinkTargetExtraFromString(&FProject->Project, aLink, t, e);
    return t;
  };
  struct TCase {
    QString link;
    QString expected;
  };
  // An anchor is dropped, since the bare address is the target. "Next" from First reaches the web
  // topic because that one was created second. The script address yields an empty target and not
  // "unchanged", so the function does clear it.
  const TCase cases[] = {
      {U("topiclink,") + web + U(",,"), U("https://example.org/docs?a=1&b=2")},
      {U("topiclink,") + web + U(",an anchor,"), U("https://example.org/docs?a=1&b=2")},
      {U("navigation,next,,"), U("https://example.org/docs?a=1&b=2")},  // from First
      {U("topiclink,") + script + U(",,"), QString()},                  // an unsafe address is dropped
  };
  for (const char* kind : {"html", "chm", "epub", "mobi", "qthelp", "word", "pdf"}) {
    TScopedFakeGenerator generator{QString::fromLatin1(kind)};
    // With this template an ordinary topic link would give "web.html", so a result that ignored
    // the address would show up.
    generator.TopicLink = U("%helpid%.html");
    generator.Topic = first;
    for (const TCase& c : cases) EXPECT_EQ(target(c.link), c.expected) << kind << " " << c.link.toStdString();
  }
}

// Facts read beforehand give a link the target and extras the project gives it, or leave the link
// to the project (navigation, a topic they do not hold, the help compiler's warning).
TEST_F(ProjectItems, LinkFactsGiveWhatTheProjectGivesOrLeaveTheLink) {
  const QString first = NewTopic(U("First"), U("first-topic"));
  const QString hidden = NewTopic(U("Hidden"), U("hidden-topic"));
  // Visibility 1 hides a topic but still generates it, so it has a page to link to; 2, used for
  // the next topic, leaves it out of the build.
  Session().VlxTopics->SetTopicVisibility(hidden, 1);
  const QString never = NewTopic(U("Never"), U("never-topic"));
  Session().VlxTopics->SetTopicVisibility(never, 2);
  const QString web = NewTopic(U("Site"), U("web"));
  Session().VlxTopics->SetTopicKind(web, 2);
  Session().VlxTopics->SetTopicUrlLink(web, U("https://example.org/a b?x=1&y=2"));
  // This topic exists in the project but is not put into the hash below. It stands for a link that
  // the facts cannot answer although the project can.
  const QString unknown = NewTopic(U("Not in the facts"), U("unknown-topic"));
  struct TCase {
    QString link;
    bool facts;  // the facts answer
  };
  const TCase cases[] = {
      {U("topiclink,") + first + U(",,"), true},
      {U("topiclink,") + first + U(",part two,"), true},
      {U("topiclink,") + hidden + U(",,"), true},
      {U("topiclink,") + never + U(",anchor,"), true},
      {U("topiclink,") + web + U(",,"), true},
      {U("topiclink,") + unknown + U(",,"), false},
      {U("topiclink,NOSUCHTOPIC,,"), false},
      {U("navigation,next,,"), false},
      {U("urltopic,mailto:a@example.org,Hi & \"you\","), true},
      {U("urltopic,https://example.org/,blank,"), true},
      {U("urltopic,javascript:alert(1),,"), true},
      {U("urltopic,\\\\server\\..\\x,,"), true},  // left to the project by the help compiler only
      {U("filelink,..\\docs\\a b.pdf,relative,"), true},
      {U("filelink,/tmp/x.pdf,,"), true},
      {U("nokeyword,x,,"), true},
      {QString(), true},
  };
  for (const char* kind : {"html", "chm", "epub", "word", "pdf"}) {
    TScopedFakeGenerator generator{QString::fromLatin1(kind)};
    generator.TopicLink = U("%helpid%.html");
    generator.Topic = first;
    // The generator's settings and the four topics are read up front. The call that answers from
    // them gets no project, so whatever it returns comes from these values alone.
    const vlx::editing::TVlxLinkGenerator values = vlx::editing::LinkGeneratorOf(TVlxItemGenerator::Of(&Session()));
    QHash<QString, vlx::editing::TVlxLinkTopic> topics;
    for (const QString& id : {first, hidden, never, web})
      topics.insert(id, vlx::editing::LinkTopicOf(FProject->Project, id));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(kind) + " " + c.link.toStdString());
      // Both ways start from "unchanged", so the comparison also covers links for which the target
      // is not touched at all.
      QString target = U("unchanged"), extras;
      GetHyperlinkTargetExtraFromString(&FProject->Project, c.link, target, extras);
      QString factsTarget = U("unchanged"), factsExtras;
      const bool answered =
          vlx::editing::HyperlinkTargetExtraFromFacts(values, topics, c.link, factsTarget, factsExtras);
      // The same server path is answered from the facts for the other kinds. In a CHM build it
      // needs a logged warning, which is the project's part, so there the facts must decline it.
      const bool risky = c.link.startsWith(U("urltopic,\\\\")) && QString::fromLatin1(kind) == u"chm";
      EXPECT_EQ(answered, c.facts && !risky);
      // A declined link has no result of its own to compare; the caller is expected to ask the
      // project.
      if (!answered) continue;
      EXPECT_EQ(factsTarget, target);
      EXPECT_EQ(factsExtras, extras);
    }
  }
}

// A topic the build leaves out has no page or bookmark: a link to it keeps only its text.
TEST_F(ProjectItems, LinksToATopicTheBuildLeavesOutHaveNoTarget) {
  const QString first = NewTopic(U("First"), U("first-topic"));
  const QString hidden = NewTopic(U("Hidden"), U("hidden-topic"));
  Session().VlxTopics->SetTopicVisibility(hidden, 1);  // not in the contents, still generated
  const QString never = NewTopic(U("Never"), U("never-topic"));
  Session().VlxTopics->SetTopicVisibility(never, 2);
  auto target = [this](const QString& aLink) {
    QString t = U("unchanged"), e;
    GetHyperlinkTargetExtraFromString(&FProject->Project, aLink, t, e);
    return t;
  };
  struct TCase {
    const char* kind;
    QString link;
    QString expected;
  };
  // Hidden (visibility 1) and never (visibility 2) are set against each other in page and report
  // builds: the first keeps its page or bookmark, the second yields an empty target even with an
  // anchor. Navigation to the last topic ends at the one left out, because it was created last.
  const TCase cases[] = {
      {"html", U("topiclink,") + hidden + U(",,"), U("hidden-topic.html")},
      {"html", U("topiclink,") + never + U(",,"), QString()},
      {"epub", U("topiclink,") + never + U(",anchor,"), QString()},
      {"word", U("topiclink,") + hidden + U(",,"), U("#_topic_hidden-topic")},
      {"pdf", U("topiclink,") + never + U(",,"), QString()},
      {"html", U("navigation,last,,"), QString()},  // the last topic is the one left out
  };
  for (const TCase& c : cases) {
    TScopedFakeGenerator generator{QString::fromLatin1(c.kind)};
    generator.TopicLink = U("%helpid%.html");
    generator.Topic = first;
    EXPECT_EQ(target(c.link), c.expected) << c.kind << " " << c.link.toStdString();
  }
}

TEST_F(ProjectItems, TopicIdsAreRewrittenInLinks) {
  TZVStyle& style = *FControl->Style();
  // The count before Add is the index that the new style gets, so it can be used as the style
  // number of the two links.
  const int linkStyle = style.TextStyles().Count();
  style.TextStyles().Add().SetJump(true);
  Data().AddNLW(U("see"), linkStyle, 0, U("topiclink,OLD,anchor,"), true);
  Data().AddNLW(U("web"), linkStyle, 0, U("urltopic,OLD,,"), false);
  auto* v = Add(std::make_unique<TVlxZVItemLibVariable>(&Data(), U("v"), 0));
  // A program item keeps its link behind the library id. The rewrite has to change the topic id
  // inside the link and leave "LIBID" and the closing "\#" as they are.
  v->Tag = U("LIBID#/topiclink,OLD,,\\#");
  // The word OLD also stands in a urltopic link, where it is an address and not a topic id; that
  // link must come through untouched.
  ReplaceHyperlinksToTopicIds(FControl, {{U("OLD"), U("NEW")}});
  EXPECT_EQ(Data().GetItemTag(0), U("topiclink,NEW,anchor,"));
  EXPECT_EQ(Data().GetItemTag(1), U("urltopic,OLD,,"));
  EXPECT_EQ(v->Tag, U("LIBID#/topiclink,NEW,,\\#"));
}

TEST_F(ProjectItems, ConditionalSections) {
  ASSERT_FALSE(Session().VlxTags->CreateTag(U("BETA")).isEmpty());
  const QString beta = Session().VlxBuilds->CreateBuild();
  ASSERT_TRUE(Session().VlxBuildsTags->AssociateBuildWithTag(beta, U("BETA")));
  const QString plain = Session().VlxBuilds->CreateBuild();
  QString currentBuild;
  // The lambda refers to the local variable, so assigning currentBuild in the loop changes what
  // the session reports without a new hook. TearDown removes the hook afterwards.
  Session().VlxCurrentBuildIdHook = [&currentBuild] { return currentBuild; };
  // Each case: markers and texts as "op:cond" or "text", the build's kind, build, and what is kept.
  const struct {
    QStringList Content;
    const char* Kind;
    bool Beta;
    const char* Kept;
  } cases[] = {
      {{U("a"), U("IF:chm"), U("b"), U("END:"), U("c")}, "chm", false, "abc"},
      {{U("a"), U("IF:chm"), U("b"), U("END:"), U("c")}, "pdf", false, "ac"},
      {{U("IF NOT:beta"), U("b"), U("ELSE:"), U("e"), U("END:"), U("c")}, "pdf", true, "ec"},
      {{U("IF NOT:beta"), U("b"), U("ELSE:"), U("e"), U("END:"), U("c")}, "pdf", false, "bc"},
      {{U("IF NOT:BETA,CHM"), U("b"), U("END:"), U("c")}, "pdf", true, "c"},
      {{U("a"), U("IF:chm"), U("b")}, "pdf", false, "a"},  // a last IF without END
      {{U("IF:NOSUCHTAG"), U("b")}, "chm", false, ""},
      {{U("a")}, "pdf", false, "a"},
  };
  // Two cases traced: with BETA set in a PDF build, "IF NOT beta" fails, so "b" goes, the ELSE
  // part "e" stays and the result is "ec". In "IF NOT BETA,CHM" one matching tag of the list is
  // enough to make the condition fail, which leaves "c".
  for (const auto& c : cases) {
    FEditor->Clear(FControl);
    for (const QString& part : c.Content) {
      const qsizetype colon = part.indexOf(u':');
      // A part without a colon is plain text; with one it becomes a marker, the operation before
      // the colon and the condition after it.
      if (colon < 0) {
        Data().AddNLW(part, 0, 0, {}, false);
        continue;
      }
      auto cond = std::make_unique<TVlxZVItemConditional>(&Data(), QString(), 0);
      // Passed in lower case while the tag was created as BETA, so these cases also show that
      // operation and condition are matched whatever their case.
      cond->SetOperation(part.left(colon).toLower());
      cond->SetCondition(part.mid(colon + 1).toLower());
      Data().AddItem(QString(), std::move(cond));
    }
    currentBuild = c.Beta ? beta : plain;
    // The kind of the build is added to the build's own tags, which is how "IF chm" and "IF beta"
    // go through the same comparison.
    QStringList tags = Session().VlxBuildsTags->GetTagsAssociatedWithBuild(currentBuild);
    tags << U(c.Kind);
    ProcessConditionals(FProject->Project, Data(), tags);
    // Line breaks are removed so that just the kept texts are compared, whichever paragraphs they
    // stand in.
    EXPECT_EQ(FEditor->GetContentAsText(FControl).remove(u'\r').remove(u'\n'), U(c.Kept))
        << c.Content.join(u' ').toStdString() << " in " << c.Kind;
  }
  // An IF inside a table cell has no effect; without a generator nothing happens.
  FEditor->Clear(FControl);
  Data().AddNLW(U("x"), 0, 0, {}, false);
  auto table = std::make_unique<TZVTableItemInfo>(1, 1, &Data());
  TZVTableCellData* cell = table->Cells(0, 0);
  // A new cell may already hold items, so the expected count is what it has now plus the marker
  // and the text added below.
  const int cellItems = cell->ItemCount() + 2;
  auto cond = std::make_unique<TVlxZVItemConditional>(cell, U("IF"), 0);
  cond->SetCondition(U("nosuchtag"));
  cell->AddItem(QString(), std::move(cond));
  cell->AddNLW(U("inner"), 0, 0, {}, false);
  Data().AddItem(QString(), std::move(table));
  Data().AddNLW(U("y"), 0, 0, {}, true);
  // No tag matches "nosuchtag", so at the top level this IF would remove what follows it. In the
  // cell the marker and "inner" both stay, and the document keeps its three items: x, the table
  // and y.
  ProcessConditionals(FProject->Project, Data(), {U("chm")});
  EXPECT_EQ(Data().ItemCount(), 3);
  EXPECT_EQ(cell->ItemCount(), cellItems);
  auto top = std::make_unique<TVlxZVItemConditional>(&Data(), U("IF"), 0);
  top->SetCondition(U("nosuchtag"));
  Data().AddItem(QString(), std::move(top));
  // This variant takes its tags from the running build. None is running, so even the unmatched IF
  // at the top level stays, and the count is the three items plus the marker.
  ProcessConditionalsForCurrentBuild(FProject->Project, FControl);
  EXPECT_EQ(Data().ItemCount(), 4);
}

TEST_F(ProjectItems, InsertFileTakesPicturesIntoTheLibrary) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::green);
  const QString bmp = FDir.filePath(U("Screen shot.bmp"));
  ASSERT_TRUE(image.save(bmp, "BMP"));
  // The spaces around the path are trimmed before the file is looked up.
  EXPECT_TRUE(InsertFile(&*FProject, FControl, U("  ") + bmp + U(" ")));
  ASSERT_EQ(Data().ItemCount(), 1);
  auto* picture = dynamic_cast<TZVGraphicItemInfo*>(Data().GetItem(0));
  ASSERT_NE(picture, nullptr);
  // An inserted picture carries the id of its new library item as its text. That id leads to the
  // caption, taken from the file name without its extension, and to the content, which has been
  // converted from BMP to PNG.
  const QString id = picture->ItemText;
  EXPECT_EQ(Session().VlxLibraryItems->GetItemCaption(id), U("Screen shot"));
  EXPECT_EQ(Session().VlxLibraryItems->GetItemExtension(id), U("png"));
  EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(id), vlx::data::likPicture);
  EXPECT_EQ(Session().VlxLibraryItems->GetItemSource(id), vlx::data::lisIncluded);
  EXPECT_TRUE(Session().VlxLibraryItems->GetItemContent(id).value_or(QByteArray()).startsWith("\x89PNG"));

  // A ".doc" without a converter goes in as text; a missing file is false; beside the project too.
  QFile doc(FDir.filePath(U("notes.doc")));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.write("plain words \xC3\xA9");
  doc.close();
  EXPECT_TRUE(InsertFile(&*FProject, FControl, U("notes.doc")));
  EXPECT_TRUE(FEditor->GetContentAsText(FControl).contains(U("plain words \u00e9")));
  EXPECT_FALSE(InsertFile(&*FProject, FControl, U("missing.doc")));
  // A viewer cannot be edited, so the call fails although the same file went in before.
  TCustomZediVeru viewer;
  EXPECT_FALSE(InsertFile(&*FProject, &viewer, bmp));
}

// An HTML file's "data:" pictures become library pictures, a PNG with its bytes as they were; a
// location that is not Base64 gives no picture.
TEST_F(ProjectItems, InsertFileTakesDataUrlPicturesOfAnHtmlFileIntoTheLibrary) {
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // Encoded once and used twice: as the data in the page and as the bytes expected in the library.
  // An exact match shows that a PNG is stored without being encoded again, unlike the BMP of the
  // test before.
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  QFile html(FDir.filePath(U("page.html")));
  ASSERT_TRUE(html.open(QIODevice::WriteOnly));
  html.write("<p>before <img src=\"data:image/png;base64," + png.toBase64() +
             "\" alt=\"blue\"> between <img src=\"data:image/png;base64,@@not base64@@\"> after</p>");
  html.close();
  EXPECT_TRUE(InsertFile(&*FProject, FControl, html.fileName()));
  std::vector<TZVGraphicItemInfo*> pictures;
  for (int i = 0; i < Data().ItemCount(); ++i)
    if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(Data().GetItem(i))) pictures.push_back(picture);
  // The page has two img tags, and the one whose data is not Base64 must leave no item. The
  // assertion is fatal because the first element is used right after it.
  ASSERT_EQ(pictures.size(), 1u);
  const QString id = pictures[0]->ItemText;
  EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(id), vlx::data::likPicture);
  EXPECT_EQ(Session().VlxLibraryItems->GetItemSource(id), vlx::data::lisIncluded);
  EXPECT_EQ(Session().VlxLibraryItems->GetItemExtension(id), U("png"));
  EXPECT_EQ(Session().VlxLibraryItems->GetItemContent(id).value_or(QByteArray()), png);
  EXPECT_EQ(pictures[0]->Image()->Width(), 5);
  EXPECT_EQ(pictures[0]->Image()->Height(), 4);
  EXPECT_TRUE(FEditor->GetContentAsText(FControl).contains(U("before")));
  EXPECT_TRUE(FEditor->GetContentAsText(FControl).contains(U("after")));
}

// An RTF file's linked pictures load from inside the file's own folder, nothing from outside it.
TEST_F(ProjectItems, InsertFileReadsLinkedPicturesOfAnRtfFromItsFolderOnly) {
  ASSERT_TRUE(QDir(FDir.path()).mkpath(U("doc")));
  // The two pictures differ in size, 5 x 3 and 7 x 2, so a size in the result tells which file was
  // read.
  QImage inside(5, 3, QImage::Format_RGB32);
  inside.fill(Qt::green);
  ASSERT_TRUE(inside.save(FDir.filePath(U("doc/pic.png"))));
  QImage outside(7, 2, QImage::Format_RGB32);
  outside.fill(Qt::red);
  ASSERT_TRUE(outside.save(FDir.filePath(U("outside.png"))));
  QFile rtf(FDir.filePath(U("doc/linked.rtf")));
  ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
  // Three linked pictures: one beside the file, one reached through "..", and the second one again
  // by its absolute path. The first is the one expected to load.
  rtf.write("{\\rtf1 before {\\field{\\*\\fldinst INCLUDEPICTURE \"pic.png\"}{\\fldrslt }}"
            "{\\field{\\*\\fldinst INCLUDEPICTURE \"../outside.png\"}{\\fldrslt }}"
            "{\\field{\\*\\fldinst INCLUDEPICTURE \"" +
            FDir.filePath(U("outside.png")).toUtf8() + "\"}{\\fldrslt }} after\\par}");
  rtf.close();
  // Lists the sizes in document order, so one comparison checks both how many pictures were loaded
  // and which ones.
  const auto pictureSizes = [&] {
    QStringList sizes;
    for (int i = 0; i < Data().ItemCount(); ++i)
      if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(Data().GetItem(i)))
        sizes << QStringLiteral("%1x%2").arg(picture->Image()->Width()).arg(picture->Image()->Height());
    return sizes;
  };
  EXPECT_TRUE(InsertFile(&*FProject, FControl, rtf.fileName()));
  EXPECT_EQ(pictureSizes(), QStringList{U("5x3")});
  // A library item linking the file reads it the same way.
  FControl->RVData().Clear();
  const QString linked = NewLibraryItem(vlx::data::likDocument, vlx::data::lisExternalFile, U("linked"), U("rtf"));
  Session().VlxLibraryItems->SetItemUrlFile(linked, rtf.fileName());
  EXPECT_TRUE(InsertFileFromLibraryItem(*FProject, FControl, linked, false));
  EXPECT_EQ(pictureSizes(), QStringList{U("5x3")});
  // The reader's base path is the editor's again afterwards: RTF from a stream loads no file.
  FControl->RVData().Clear();
  // The path is that of the picture which loaded a moment ago. If the base folder of the file
  // import were still set on the control's reader, this picture would appear again.
  vlx::rtl::TBytesStream stream(QByteArray("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"") +
                                FDir.filePath(U("doc/pic.png")).toUtf8() + "\"}{\\fldrslt }} x\\par}");
  vlx::rtl::TReadWarnings warnings;
  EXPECT_TRUE(FControl->InsertRTF(stream, warnings));
  for (int i = 0; i < Data().ItemCount(); ++i)
    EXPECT_EQ(dynamic_cast<TZVGraphicItemInfo*>(Data().GetItem(i)), nullptr);
}

TEST_F(ProjectItems, InsertFileConvertsOfficeFilesThroughTheProgramsConverter) {
  vlx::testing::TStubSoffice stub;
  stub.SetResult("{\\rtf1\\ansi Converted paragraph\\par}");
  // The program's lists are made again with the stand-in on PATH.
  TZVOfficeConverter& converter = ProgramOfficeConverter();
  // The flag is flipped twice: each change makes the converter build its lists again, and the
  // setting ends as it began. That matters because the converter belongs to the whole program and
  // outlives this test.
  const auto reread = [&] {
    converter.SetExcludeDocXImportConverter(!converter.ExcludeDocXImportConverter());
    converter.SetExcludeDocXImportConverter(!converter.ExcludeDocXImportConverter());
  };
  reread();
  QFile doc(FDir.filePath(U("report.doc")));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  // The leading bytes identify the content as a Word file. The "plain.docx" further down lacks
  // such a start, and there the converter stays idle in spite of the extension.
  doc.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 compound");
  doc.close();
  EXPECT_TRUE(InsertFile(&*FProject, FControl, doc.fileName()));
  EXPECT_EQ(FEditor->GetContentAsText(FControl).trimmed(), U("Converted paragraph"));
  EXPECT_TRUE(stub.Arguments().contains(U("--infilter=MS Word 97")));
  // The converted document has been read and the shared converter's stream emptied, so nothing is
  // carried over to the next import.
  EXPECT_EQ(converter.Stream().Size(), 0);

  // RTF goes in directly, without a converter.
  FControl->RVData().Clear();
  // Clears the recorded call, so that WasCalled below speaks for the following import alone.
  stub.Forget();
  QFile rtf(FDir.filePath(U("direct.rtf")));
  ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
  rtf.write("{\\rtf1 From {\\b RTF}\\par}");
  rtf.close();
  EXPECT_TRUE(InsertFile(&*FProject, FControl, rtf.fileName()));
  EXPECT_EQ(FEditor->GetContentAsText(FControl).trimmed(), U("From RTF"));
  EXPECT_FALSE(stub.WasCalled());

  // A converter that fails: the file goes in as text.
  FControl->RVData().Clear();
  stub.SetMode("exit", 1);
  EXPECT_TRUE(InsertFile(&*FProject, FControl, doc.fileName()));
  EXPECT_TRUE(FEditor->GetContentAsText(FControl).contains(U("compound")));
  // A file that is no Word file runs no converter.
  stub.Forget();
  QFile text(FDir.filePath(U("plain.docx")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just text");
  text.close();
  EXPECT_TRUE(InsertFile(&*FProject, FControl, text.fileName()));
  EXPECT_FALSE(stub.WasCalled());

  // An included library document goes through the converters from a temporary file, removed
  // afterwards; an RTF one is read directly.
  FControl->RVData().Clear();
  stub.SetMode("write");
  const QString word = NewLibraryItem(vlx::data::likDocument, vlx::data::lisIncluded, U("Word item"), U("doc"));
  Session().VlxLibraryItems->SetItemContent(word, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 compound");
  EXPECT_TRUE(InsertFileFromLibraryItem(*FProject, FControl, word, false));
  EXPECT_EQ(FEditor->GetContentAsText(FControl).trimmed(), U("Converted paragraph"));
  ASSERT_TRUE(stub.WasCalled());
  // The last argument is the input path handed to the converter, here the temporary file made from
  // the item's content.
  EXPECT_FALSE(QFile::exists(stub.Arguments().last()));
  FControl->RVData().Clear();
  stub.Forget();
  const QString rtfItem = NewLibraryItem(vlx::data::likDocument, vlx::data::lisIncluded, U("RTF item"), U("rtf"));
  Session().VlxLibraryItems->SetItemContent(rtfItem, "{\\rtf1 Library {\\i RTF}\\par}");
  EXPECT_TRUE(InsertFileFromLibraryItem(*FProject, FControl, rtfItem, false));
  EXPECT_EQ(FEditor->GetContentAsText(FControl).trimmed(), U("Library RTF"));
  EXPECT_FALSE(stub.WasCalled());
  reread();
}

TEST_F(ProjectItems, ReplaceLibraryItemsReportsAFailedSnippetAndReplacesTheRest) {
  QByteArray snippetBody;
  {
    // A second editor control produces a valid snippet body in the editor's own format. It is
    // destroyed right after the bytes are copied, so the document under test holds no trace of it.
    TCustomZediVeruEdit* scratch = FEditor->CreateTemporaryEditor();
    scratch->RVData().AddNLW(U("Snippet text"), 0, 0, {}, false);
    vlx::rtl::TBytesStream out;
    FEditor->GetContentAsStream(scratch, &out);
    snippetBody = out.Bytes();
    FEditor->DestroyTemporaryEditor(scratch);
  }
  const QString good = NewLibraryItem(vlx::data::likSnippet, 1, U("good"), U(".ZVF"));
  ASSERT_TRUE(Session().VlxLibraryItems->SetItemContent(good, snippetBody));
  const QString bad = NewLibraryItem(vlx::data::likSnippet, 1, U("bad"), U("zvf"));
  ASSERT_TRUE(Session().VlxLibraryItems->SetItemContent(bad, QByteArray("not a document")));
  const QString var = NewLibraryItem(vlx::data::likVariable, 1, U("answer"));
  ASSERT_TRUE(Session().VlxLibraryItems->SetItemContentFromText(var, U("42")));
  // With aSameParagraph the paragraph number -1 lets the item continue the paragraph before it, so
  // that "before " and the variable's 42 end up on one line. The assertion inside leaves just the
  // lambda, not the test.
  auto reference = [&](TCustomZVData& aData, const QString& anId, bool aSameParagraph = false) {
    auto item = CreateLibraryReference(*FProject, aData, anId, 0);
    ASSERT_NE(item, nullptr);
    if (aSameParagraph) item->ParaNo = -1;
    aData.AddItem(anId, std::move(item));
  };
  Data().AddNLW(U("before "), 0, 0, {}, false);
  reference(Data(), var, true);
  reference(Data(), good);
  auto table = std::make_unique<TZVTableItemInfo>(1, 1, &Data());
  TZVTableCellData* cell = table->Cells(0, 0);
  // Taken before the reference is added, so it is also the index at which the reference, and later
  // its replacement, stands in the cell.
  const int cellItems = cell->ItemCount();
  reference(*cell, good);
  Data().AddItem(QString(), std::move(table));
  reference(Data(), bad);
  // This variable has a reserved id instead of a library item. It has no stored content to insert
  // and turns into a page-number item.
  auto pageVar = std::make_unique<TVlxZVItemLibVariable>(&Data(), U("page"), 0);
  pageVar->Tag = QString::fromUtf16(PageNumberVariableId);
  Data().AddItem(QString(), std::move(pageVar));

  // The result is false because of the one unreadable snippet, yet the work goes on past it: the
  // variable, the snippet in the document, the one in the cell and the page number after the
  // failed item are replaced.
  EXPECT_FALSE(ReplaceLibraryItems(*FProject, FControl));
  const QString text = FEditor->GetContentAsText(FControl);
  EXPECT_TRUE(text.contains(U("before 42"))) << text.toStdString();
  EXPECT_EQ(text.count(U("Snippet text")), 2) << text.toStdString();
  ASSERT_EQ(cell->ItemCount(), cellItems + 1);
  EXPECT_EQ(cell->GetItemTextW(cellItems), U("Snippet text"));
  bool pageField = false;
  for (int i = 0; i < Data().ItemCount(); ++i)
    pageField |= dynamic_cast<TVlxZVPageNumberItem*>(Data().GetItem(i)) != nullptr;
  EXPECT_TRUE(pageField);
  TCustomZediVeru viewer;
  // A viewer counts as success with nothing to replace, whereas InsertFile returns false for one.
  EXPECT_TRUE(ReplaceLibraryItems(*FProject, &viewer));
}

TEST_F(ProjectItems, InsertedMarkersAndLinks) {
  InsertCondition(FControl, U("if not"), U("beta"));
  InsertHyperLinkToTopicId(FControl, U("see"), U("TOPIC1"));
  // The comma in the address would otherwise end the field, so the address is quoted in the tag.
  // Reading the tag back removes the quotes again.
  InsertHyperLinkToUrl(FControl, U("web"), U("https://x.org/a,b"));
  ASSERT_EQ(Data().ItemCount(), 3);
  auto* marker = dynamic_cast<TVlxZVItemConditional*>(Data().GetItem(0));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->ItemText, U("IF NOT BETA"));
  EXPECT_EQ(marker->Operation(), U("IF NOT"));
  EXPECT_EQ(Data().GetItemTag(1), U("topiclink,TOPIC1,,"));
  EXPECT_EQ(Data().GetItemTag(2), U("urltopic,\"https://x.org/a,b\",,"));
  EXPECT_TRUE(FControl->Style()->TextStyles()[Data().GetItem(1)->StyleNo].Jump());
  TVlxHyperlinkInfo info;
  ASSERT_TRUE(GetHyperlinkInfoFromString(Data().GetItemTag(2), info));
  EXPECT_EQ(info.Param1, U("https://x.org/a,b"));
  // A missing control is accepted and ignored, and so is a viewer, whose document stays empty
  // below.
  InsertCondition(nullptr, U("IF"), U("x"));
  TCustomZediVeru viewer;
  InsertHyperLinkToUrl(&viewer, U("web"), U("https://x.org"));
  EXPECT_EQ(viewer.RVData().ItemCount(), 0);
}

// A link takes the font and size of the text at the caret (not those of text style 0), in a variant
// with the jump flag that two links share.
TEST_F(ProjectItems, InsertedLinksKeepTheFontOfTheTextTheyJoin) {
  TZVStyle& style = *FControl->Style();
  style.TextStyles()[0].SetFontName(U("Arial"));
  style.TextStyles()[0].SetSize(10);
  const int body = style.TextStyles().Count();
  // The reference is used just for the next two lines, before inserting links can add further
  // styles to the list.
  TFontInfo& serif = style.TextStyles().Add();
  serif.SetFontName(U("Times New Roman"));
  serif.SetSize(12);
  const struct {
    const char* Name;
    int TextStyle;  // the text before the caret, -1 none
    const char* Font;
    int Size;
  } cases[] = {
      {"after body text", body, "Times New Roman", 12},
      {"after normal text", 0, "Arial", 10},
      {"empty document", -1, "Arial", 10},
  };
  for (const auto& c : cases) {
    FEditor->Clear(FControl);
    if (c.TextStyle >= 0) Data().AddNL(U("More: "), c.TextStyle, 0);
    // The link takes its look from the text at the caret, so the caret has to stand behind the
    // text that was just added.
    FEditor->MoveCarretToEnd(FControl);
    InsertHyperLinkToTopicId(FControl, U("backup"), U("TOPIC1"));
    InsertHyperLinkToUrl(FControl, U("web"), U("https://x.org"));
    // -1 means not found. Both searches go by the start of the tag, since the position of the
    // links depends on whether there is text before them.
    int first = -1, second = -1;
    for (int i = 0; i < Data().ItemCount(); ++i)
      if (Data().GetItemTag(i).startsWith(U("topiclink,"))) first = Data().GetItem(i)->StyleNo;
      else if (Data().GetItemTag(i).startsWith(U("urltopic,"))) second = Data().GetItem(i)->StyleNo;
    ASSERT_GE(first, 0) << c.Name;
    const TFontInfo& link = style.TextStyles()[first];
    EXPECT_TRUE(link.Jump()) << c.Name;
    EXPECT_EQ(link.FontName(), U(c.Font)) << c.Name;
    // SizeDouble is twice the size, so 12 gives 24.
    EXPECT_EQ(link.SizeDouble(), 2 * c.Size) << c.Name;
    EXPECT_EQ(second, first) << c.Name;
  }
  // The jump flag belongs to the variant made for links; the style of the body text must not turn
  // into a link style itself.
  EXPECT_FALSE(style.TextStyles()[body].Jump());
}

TEST_F(ProjectItems, WrittenLinksTakeTheGeneratorsTargets) {
  const QString first = NewTopic(U("First"), U("first-topic"));
  TZVStyle& style = *FControl->Style();
  const int linkStyle = style.TextStyles().Count();
  style.TextStyles().Add().SetJump(true);
  Data().AddNLW(U("see"), linkStyle, 0, U("topiclink,") + first + U(",,"), true);
  // "%2520" needs two rounds of decoding: first it becomes "%20", then a space.
  Data().AddNLW(U("web"), linkStyle, 0, U("urltopic,\"http://x/a%2520b,c\",,"), false);
  auto* v = Add(std::make_unique<TVlxZVItemLibVariable>(&Data(), U("v"), 0));
  v->Tag = U("LIBID#/urltopic,http://y/,blank,\\#");
  TVlxEditorHelper helper(Session());
  // Calls the handler directly for one item, as the writer would. The extras start as "hint", so a
  // change made by the handler can be seen.
  auto write = [&](int anItemNo, QString* anExtras = nullptr) {
    QString target, extras = U("hint");
    helper.DoOnWriteHyperlink(0, Data(), anItemNo, TZVSaveFormat::zvsfHTML, target, extras);
    if (anExtras) *anExtras = extras;
    return target;
  };
  // Without a generator the tag is the target.
  EXPECT_EQ(write(0), U("topiclink,") + first + U(",,"));
  TScopedFakeGenerator html(U("html"));
  EXPECT_EQ(write(0), U("first-topic.html"));
  // Decoded until it no longer changes; a quoted comma stays in the target.
  EXPECT_EQ(write(1), U("http://x/a b,c"));
  // A program item links through the target part of its tag.
  QString extras;
  EXPECT_EQ(write(2, &extras), U("http://y/"));
  // The "blank" field of the link becomes the target attribute and replaces the hint passed in.
  EXPECT_EQ(extras, U("target=\"_blank\""));
  // The written document carries the rewritten target.
  QString css;
  const QString page = FEditor->GetContentAsHtml(FControl, css);
  EXPECT_TRUE(page.contains(U("href=\"first-topic.html\""))) << page.toStdString();
}

TEST_F(ProjectItems, InsertFileImportsHtmlAndItsPicturesFromItsFolderOnly) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QDir(FDir.path()).mkdir(U("page"));
  ASSERT_TRUE(image.save(FDir.filePath(U("page/pic.png")), "PNG"));
  // The same picture as the one beside the page, so if it were read its size would count it among
  // the page's pictures.
  ASSERT_TRUE(image.save(FDir.filePath(U("secret.png")), "PNG"));
  QFile page(FDir.filePath(U("page/page.html")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write(
      "<h2>Title</h2><p>Some <b>bold</b> text <img src=\"pic.png\"> <img src=\"../secret.png\"> "
      "<a href=\"#anchor\">link</a></p>");
  page.close();
  const std::size_t picturesBefore = Session().VlxLibraryItems->GetItemList({vlx::data::likPicture}).size();
  EXPECT_TRUE(InsertFile(&*FProject, FControl, page.fileName()));
  const QString text = FEditor->GetContentAsText(FControl);
  EXPECT_TRUE(text.contains(U("Title"))) << text.toStdString();
  EXPECT_TRUE(text.contains(U("Some bold text"))) << text.toStdString();
  // Both pictures went into the library: the one beside the page with its pixels, the one outside
  // its folder as the invalid picture (its file was never read).
  int pagePictures = 0, others = 0;
  for (int i = 0; i < Data().ItemCount(); ++i)
    if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(Data().GetItem(i))) {
      const QImage content =
          QImage::fromData(Session().VlxLibraryItems->GetItemContent(picture->ItemText).value_or(QByteArray()));
      // The size tells the two apart: the picture that was read has 8 x 6 pixels, the substitute
      // does not.
      if (content.size() == QSize(8, 6)) ++pagePictures;
      else ++others;
      // The item refers to the library and keeps no path to the file it came from.
      EXPECT_TRUE(picture->ImageFileName.isEmpty());
    }
  EXPECT_EQ(pagePictures, 1);
  EXPECT_EQ(others, 1);
  EXPECT_EQ(Session().VlxLibraryItems->GetItemList({vlx::data::likPicture}).size(), picturesBefore + 2);
  // An HTML library item with included content inserts its text.
  const QString id = NewLibraryItem(vlx::data::likDocument, 1, U("doc"), U(".html"));
  ASSERT_TRUE(Session().VlxLibraryItems->SetItemContent(id, QByteArray("<p>From the library</p>")));
  EXPECT_TRUE(InsertFileFromLibraryItem(*FProject, FControl, id, false));
  EXPECT_TRUE(FEditor->GetContentAsText(FControl).contains(U("From the library")));
}
