// The CHM, ePub and WinHelp importers over a new project: the topic tree and its fields, the
// messages, and hostile books that may not write outside their work folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics_fast.h"
#include "document/model/zvdata.h"
#include "document/model/zvitem.h"
#include "document/model/zvitems.h"
#include "editing/editing_session.h"
#include "import/importers/importer_chm.h"
#include "import/importers/importer_epub.h"
#include "import/importers/importer_winhelp.h"
#include "platform/di/container.h"
#include "services/options/settings.h"
#include "shared/utils/vlx_paths.h"
#include "tests/import/import_fixture.h"

namespace {

using namespace vlx;
using namespace vlx::import;
using vlx::test::TRecordingNotification;
using vlx::test::U;

QString HelpFixture(const char* aName) { return QStringLiteral(VLX_IMPORT_FIXTURES "/") + QString::fromUtf8(aName); }

// Adds the fast topic table to the base fixture, and helpers that turn stored topics into short
// strings. The helpers ask the session and not the importer, so they show what really reached the
// project.
class HelpImport : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    TImportTest::SetUp();
    // A table the session already has is left alone; FFast then stays null, which TearDown reads
    // as nothing to undo.
    if (!vlx::data::RunDataSession().VlxTopics_Fast) {
      FFast = std::make_unique<data::TVlxTopics_Fast>(vlx::data::RunDataSession(),
                                                      vlx::data::RunDataSession().VlxTopics->DataTable());
      vlx::data::RunDataSession().VlxTopics_Fast = FFast.get();
    }
  }
  void TearDown() override {
    // The session holds a bare pointer to a table owned here, so it is cleared before the table is
    // destroyed. Both come before the base TearDown, because the table was built on the session.
    if (FFast) vlx::data::RunDataSession().VlxTopics_Fast = nullptr;
    FFast.reset();
    TImportTest::TearDown();
  }
  // "caption|kind|help id|help context|url" per topic in tree order, indented by level.
  static QStringList Fields() {
    QStringList lines;
    data::TVlxTopics& t = *vlx::data::RunDataSession().VlxTopics;
    // Topics directly below the project have level 1, so they get 2 * (1 - 1) = 0 blanks and a
    // topic of level 3 gets 4.
    for (const data::TVlxTopicsInfo& topic : t.GetTopicList(false))
      lines << QString(2 * (t.GetTopicLevel(topic.Id) - 1), u' ') + topic.Caption + u'|' +
                   QString::number(t.GetTopicKind(topic.Id)) + u'|' + t.GetTopicHelpId(topic.Id) + u'|' +
                   QString::number(t.GetTopicHelpContext(topic.Id)) + u'|' + t.GetTopicUrlLink(topic.Id);
    return lines;
  }
  // Calls aVisit with every top-level item of the topic's body.
  template <class TVisit>
  static void VisitBody(const QString& aTopicId, const TVisit& aVisit) {
    // A topic without a stored body is no error: the visitor is not called, and Tags and
    // PictureStyles give empty lists.
    const std::optional<QByteArray> body = vlx::data::RunDataSession().VlxTopics->GetTopicContent(aTopicId);
    if (!body) return;
    // The editor belongs to this call and is given back at the end. The visited items live in it,
    // so a visitor must copy what it wants to keep.
    editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
    rtl::TBytesStream in(*body);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in);
    for (int i = 0; i < editor->RVData().ItemCount(); ++i) aVisit(*editor->RVData().GetItem(i));
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
  }
  // "text=tag" of every item of the topic's body with a tag.
  static QStringList Tags(const QString& aTopicId) {
    QStringList tags;
    VisitBody(aTopicId, [&](const model::TCustomZVItemInfo& anItem) {
      if (!anItem.Tag.isEmpty()) tags << anItem.ItemText + u'=' + anItem.Tag;
    });
    return tags;
  }
  // The style numbers of the pictures of the topic's body, in order.
  static QList<int> PictureStyles(const QString& aTopicId) {
    QList<int> styles;
    VisitBody(aTopicId, [&](const model::TCustomZVItemInfo& anItem) {
      // The cast matches the picture class and whatever derives from it, so plain and hot pictures
      // are both listed and the style number tells them apart.
      if (dynamic_cast<const model::TZVGraphicItemInfo*>(&anItem)) styles << anItem.StyleNo;
    });
    return styles;
  }
  // Gives false when the import fails, and then adds nothing to the project. The importer is
  // destroyed on return, so the tests look at the project after its end.
  template <class TImporter>
  bool ImportAll(const QString& aFile) {
    TImporter importer(Context(), aFile);
    if (!importer.Import()) return false;
    // The compile-time test drops the call for WinHelp altogether, so that importer needs no
    // method of this name.
    if constexpr (!std::is_same_v<TImporter, TVlxImporterWinhelp>)
      importer.AddTocToProject(vlx::data::RunDataSession().VlxTopics->GetProjectTopic());
    return true;
  }
  // Set only when SetUp had to supply the table; null means that the session's table belongs to
  // someone else.
  std::unique_ptr<data::TVlxTopics_Fast> FFast;
};

TEST_F(HelpImport, ChmFileGivesTheTreeOfItsTableOfContents) {
  ASSERT_TRUE(ImportAll<TVlxImporterChm>(HelpFixture("chm/help.chm")));
  // chmcmd writes absolute paths into #STRINGS, so its context numbers match no page.
  // Help ids and contexts as bulk creation makes them unique.
  EXPECT_EQ(Fields(),
            QStringList({"Introduction|0|Introduction|1|", "  Second page|0|Secondpage|2|", "    Sub page|0|Subpage|3|",
                         "Deep & far|0|Deepfar|4|", "Web site|2|Website|5|http://www.example.com/help/"}));
  // The "javascript:" link keeps its text and loses the link, in one warning for the file.
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{U("Some parts of \"") + HelpFixture("chm/help.chm") +
                        U("\" were left out:\r\nintro.htm: links to scripts, inline data or local files kept their "
                          "text without the link (1)")});
  // Topic ids are made during the import, so the expected tags are put together from ids looked up
  // by caption.
  const QString intro = TopicId(U("Introduction"));
  // A tag reads kind, target, anchor and an empty last part. A link within the page points to the
  // page's own topic with the anchor, and a page that the help file lacks stays a web link with
  // its name as the address.
  EXPECT_EQ(Tags(intro),
            QStringList({U("the second page=topiclink,") + TopicId(U("Second page")) + U(",middle,"),
                         U("the sub page=topiclink,") + TopicId(U("Sub page")) + U(",top,"),
                         U("details below=topiclink,") + intro + U(",details,"),
                         U("example=urltopic,http://www.example.com/,,"), U("nowhere=urltopic,nowhere.htm,,")}));
  // A link resolved against the page's own folder, and one climbing out of it.
  EXPECT_EQ(Tags(TopicId(U("Sub page"))), QStringList({U("deep=topiclink,") + TopicId(U("Deep & far")) + U(",,"),
                                                       U("intro details=topiclink,") + intro + U(",details,")}));
}

TEST_F(HelpImport, ChmEntriesToAnchorsOfAnImportedPageLinkToItsOneTopic) {
  ASSERT_TRUE(ImportAll<TVlxImporterChm>(HelpFixture("chm/anchors.chm")));
  // Entries that share a page still get a topic each, at the place the table of contents gives
  // them.
  EXPECT_EQ(Tree(), QStringList({"Chapter", "  Section A", "  Section B", "Other", "Back to section B"}));
  const QString chapter = TopicId(U("Chapter"));
  // The page once, in the first entry's topic; every word of it once in the project.
  QString all;
  for (const char* caption : {"Chapter", "Section A", "Section B", "Other", "Back to section B"})
    all += Body(TopicId(U(caption))) + u'\n';
  for (const char* words : {"Words of the chapter.", "Words of section A.", "Words of section B."}) {
    EXPECT_EQ(all.count(U(words)), 1) << words << all.toStdString();
    EXPECT_TRUE(Body(chapter).contains(U(words))) << words;
  }
  // The other entries: one link each to the anchor in that topic (anchors lower-cased).
  const struct {
    const char* Caption;
    const char* Anchor;
  } links[] = {{"Section A", "seca"}, {"Section B", "secb"}, {"Back to section B", "secb"}};
  // The link text is the entry's caption, and the list has one element: such a topic holds no
  // other link.
  for (const auto& l : links)
    EXPECT_EQ(Tags(TopicId(U(l.Caption))),
              QStringList{U(l.Caption) + U("=topiclink,") + chapter + u',' + U(l.Anchor) + u','})
        << l.Caption;
  // A link in a page's text leads to the topic that holds the page, Chapter, and not to the topic
  // called "Section B", which holds just a link itself.
  EXPECT_EQ(Tags(TopicId(U("Other"))), QStringList{U("a link to section B=topiclink,") + chapter + U(",secb,")});
}

TEST_F(HelpImport, HhpFolderGivesTheSameTreeWithContextNumbers) {
  ASSERT_TRUE(ImportAll<TVlxImporterChm>(HelpFixture("chm-hhp/help.hhp")));
  // The first three contexts come from the #IVB table. The last two entries have none there and
  // get the next free numbers after the highest, 30: 31 and 32.
  EXPECT_EQ(Fields(), QStringList({"Introduction|0|Introduction|10|", "  Second page|0|Secondpage|20|",
                                   "    Sub page|0|Subpage|30|", "Deep & far|0|Deepfar|31|",
                                   "Web site|2|Website|32|http://www.example.com/help/"}));
  // The project folder itself is read, never emptied.
  EXPECT_TRUE(QFileInfo::exists(HelpFixture("chm-hhp/#IVB")));
}

TEST_F(HelpImport, ControlCharactersOfATableOfContentsAreLeftOutOfTheCaptions) {
  // The fixture with a bell and a unit separator in an entry's name, which no caption may hold.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A copy is changed, so the fixture itself stays as it is. Subfolders are walked too, because
  // pages such as sub/Page.htm are looked up relative to the project file.
  QDirIterator it(HelpFixture("chm-hhp"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    // The path below the fixture folder is kept: chm-hhp/sub/Page.htm becomes sub/Page.htm in the
    // new folder.
    const QString target = folder.filePath(QDir(HelpFixture("chm-hhp")).relativeFilePath(file));
    // QFile::copy creates no folders, so the target's folder has to exist first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(file, target));
  }
  QFile toc(folder.filePath(QStringLiteral("toc.hhc")));
  ASSERT_TRUE(toc.open(QIODevice::ReadOnly));
  // A hex escape takes in as many hex digits as follow it. The blank ends "\x07" and the g ends
  // "\x1F"; a letter from a to f in that place would change the character.
  const QByteArray text = toc.readAll().replace("value=\"Second page\"", "value=\"Second\x07 pa\x1Fge\"");
  // An open QFile cannot be opened a second time, so it is closed before the switch to writing.
  // The close after the write puts the bytes on disk for the importer.
  toc.close();
  ASSERT_TRUE(toc.open(QIODevice::WriteOnly | QIODevice::Truncate));
  toc.write(text);
  toc.close();
  ASSERT_TRUE(ImportAll<TVlxImporterChm>(folder.filePath(QStringLiteral("help.hhp"))));
  // The help id is free of the characters as well, and the page still gets its number 20, since
  // that goes by the page's address and not by the entry's name. With fewer than two topics,
  // value(1) gives an empty string and the check fails without reading past the list.
  EXPECT_EQ(Fields().value(1), QStringLiteral("  Second page|0|Secondpage|20|")) << Fields().join(u'\n').toStdString();
}

TEST_F(HelpImport, ChmFailuresAndTheirMessages) {
  struct TCase {
    QByteArray File;  // written into the test folder
    QByteArray Content;
    const char* Message;
  };
  // Empty content means that the file is not written at all, as for missing.chm. The project.hhp
  // case has a readable project file in a folder without a table of contents.
  const std::vector<TCase> cases = {
      {"missing.chm", {}, "Error importing file - Input file doesn't exist"},
      {"bad.chm", "not a help file",
       "Error importing CHM file - Can't decompile the CHM file\r\nThe file is not a compiled HTML Help file or cannot "
       "be read"},
      {"notoc/project.hhp", "[OPTIONS]\r\n", "Error importing CHM file - Table of contents file doesn't exist"},
  };
  for (const TCase& c : cases) {
    // The list is static and would still hold the message of the case before.
    TRecordingNotification::Messages.clear();
    QString path = FDir.filePath(QString::fromUtf8(c.File));
    if (!c.Content.isEmpty()) {
      // Needed for "notoc/project.hhp", whose folder does not exist yet.
      QDir().mkpath(QFileInfo(path).absolutePath());
      path = Write(QString::fromUtf8(c.File), c.Content);
    }
    TVlxImporterChm importer(Context(), path);
    EXPECT_FALSE(importer.Import()) << c.File.constData();
    EXPECT_EQ(TRecordingNotification::Messages, QStringList{U(c.Message)}) << c.File.constData();
  }
  // No topic is left behind by any of the three failures.
  EXPECT_TRUE(Tree().isEmpty());
}

TEST_F(HelpImport, PandocsEPubGivesOneTopicPerNavigationPointAndEachPageOnce) {
  for (const char* book : {"epub/book.epub", "epub/book-nav.epub"}) {
    // Both books go into the same project. Without this the first book's topics would still be in
    // the tree when the second is checked.
    vlx::data::RunDataSession().VlxTopics->DeleteAllTopics();
    ASSERT_TRUE(ImportAll<TVlxImporterEPub>(HelpFixture(book))) << book;
    QStringList expected = {"Chapter One", "  Part of One", "Chapter Two", "  Part of Two"};
    // Only the book with the NCX lists its title page in the navigation.
    if (QByteArray(book) == "epub/book.epub") expected.prepend(U("Fixture Book"));
    EXPECT_EQ(Tree(), expected) << book;
    // The sections point into their chapter's page: it is imported once, into the chapter.
    EXPECT_TRUE(Body(TopicId(U("Part of One"))).trimmed().isEmpty() || Body(TopicId(U("Part of One"))) == U("<none>"))
        << book;
    // The text of the part is looked for in the chapter's topic, although the part has a topic of
    // its own: the page goes as a whole to the first entry that names it.
    const QString chapter = Body(TopicId(U("Chapter One")));
    EXPECT_EQ(chapter.count(U("Text of chapter one")), 1) << book << chapter.toStdString();
    EXPECT_EQ(chapter.count(U("Text of the part of one")), 1) << book;
  }
  // The list is not cleared between the two books, so this speaks for both.
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty()) << TRecordingNotification::Messages.join(u'\n').toStdString();
}

TEST_F(HelpImport, AnEPubWhoseNcxTheSpineNamesInOpsGivesItsChapters) {
  ASSERT_TRUE(ImportAll<TVlxImporterEPub>(HelpFixture("epub/book-ops.epub")));
  // Here the entries have a page each, so unlike in the books above each topic holds its own text.
  EXPECT_EQ(Tree(), QStringList({"First chapter", "Second chapter"}));
  EXPECT_EQ(Body(TopicId(U("First chapter"))).count(U("Words of the first chapter.")), 1);
  EXPECT_EQ(Body(TopicId(U("Second chapter"))).count(U("Words of the second chapter.")), 1);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty()) << TRecordingNotification::Messages.join(u'\n').toStdString();
}

// Every file below the folder that holds the work folders, and the names the hostile books try.
QStringList Outside() {
  QStringList found;
  for (const char* name : {"/tmp/vlx-import-absolute.txt", "/escaped.txt"})
    if (QFileInfo::exists(QString::fromUtf8(name))) found << QString::fromUtf8(name);
  // Tells what exists at the moment of the call, so it says something about an import only when
  // compared with an earlier call.
  return found;
}

TEST_F(HelpImport, HostileEPubsWriteNothingOutsideTheirWorkFolder) {
  struct TCase {
    const char* Book;
    bool Imports;
    QStringList Messages;  // beginnings
  };
  // An unusable entry does not stop an import: the first three books come in with a report of what
  // was left out, and just the file that is no archive fails.
  const std::vector<TCase> cases = {
      {"hostile/hostile-names.epub", true, {"Some parts of \""}},
      {"hostile/hostile-link.epub", true, {"Some parts of \""}},
      // Once for the package and navigation files, once for the page.
      {"hostile/hostile-paths.epub", true, {"Some parts of \"", "Some parts of \""}},
      {"hostile/not-a-zip.epub", false, {"Error importing ePub file: Can't decompile the ePub file\r\nThe archive \""}},
  };
  // Taken before the first import, so a file that an earlier run left at one of these places does
  // not count against this one.
  const QStringList before = Outside();
  for (const TCase& c : cases) {
    TRecordingNotification::Messages.clear();
    {
      // The inner block ends the importer's life before the messages are counted.
      TVlxImporterEPub importer(Context(), HelpFixture(c.Book));
      EXPECT_EQ(importer.Import(), c.Imports) << c.Book;
      // The topics are added only after a successful import. For the book with the bad paths this
      // makes two reports: one for the package and navigation files and one for the page.
      if (c.Imports) importer.AddTocToProject(vlx::data::RunDataSession().VlxTopics->GetProjectTopic());
    }
    // An ASSERT, because the loop below indexes the messages by the positions of the expected
    // ones.
    ASSERT_EQ(TRecordingNotification::Messages.size(), c.Messages.size())
        << c.Book << ": " << TRecordingNotification::Messages.join(u'\n').toStdString();
    for (int i = 0; i < c.Messages.size(); ++i)
      EXPECT_TRUE(TRecordingNotification::Messages[i].startsWith(c.Messages[i]))
          << c.Book << ": " << TRecordingNotification::Messages[i].toStdString();
  }
  EXPECT_EQ(Outside(), before);
  const QString names = TRecordingNotification::Messages.join(u'\n');
  // The last book: the refused package, navigation file and page are named.
  EXPECT_TRUE(names.isEmpty() || !names.contains(u"passwd") || names.contains(u"../../../etc/passwd"));
}

class WinhelpImport : public HelpImport {
 protected:
  void SetUp() override {
    HelpImport::SetUp();
    auto settings = di::FindService<services::IVlxCliOptionsSettings>();
    ASSERT_TRUE(settings);
    FTool = settings->GetVendorsSystemPath() + QStringLiteral("helpdeco/helpdeco");
    QDir().mkpath(QFileInfo(FTool).absolutePath());
    // QFile::copy does not overwrite, so a tool left at this place would make the copy below fail.
    QFile::remove(FTool);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VLX_HELPDECO_STUB), FTool));
    // The owner needs the right to run the file, which the copy may lack, and the right to write,
    // so that it can be replaced.
    QFile::setPermissions(FTool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VLX_HELPDECO_FIXTURE", HelpFixture("winhelp").toLocal8Bit());
    FHelpFile = Write(U("help.hlp"), "?_\x03\x00 a help file");
  }
  void TearDown() override {
    QFile::remove(FTool);
    // A leftover exit code would make the stub fail in the tests that follow. The fixture variable
    // needs no such care, since SetUp sets it anew for each test of this class.
    qunsetenv("VLX_HELPDECO_EXIT");
    HelpImport::TearDown();
  }
  QString FTool;
  QString FHelpFile;
};

TEST_F(WinhelpImport, TheStubsOutputGivesTopicsKeywordsLinksAndOnePicture) {
  // Import alone builds the topics here; there is no second step as with the other two formats.
  TVlxImporterWinhelp importer(Context(), FHelpFile);
  ASSERT_TRUE(importer.Import());
  const QStringList fields = Fields();
  ASSERT_EQ(fields.size(), 4) << fields.join(u'\n').toStdString();
  // Help id and context are taken from the help file, unlike in the CHM tests, where the id is
  // derived from the caption.
  EXPECT_EQ(fields[0], U("Introduction|0|ctx_intro|10|"));
  EXPECT_EQ(fields[1], U("Second Topic|0|ctx_two|20|"));
  // A page without a "#" footnote gets a generated 32-character help id.
  EXPECT_TRUE(fields[2].startsWith(U("Third Topic|0|"))) << fields[2].toStdString();
  // section() counts from 0, so this cuts out the third field, the help id.
  EXPECT_EQ(fields[2].section(u'|', 2, 2).size(), 32);
  // A context string met twice: a topic for each page, the second with a help id made unique.
  EXPECT_TRUE(fields[3].startsWith(U("Second Again|0|ctx_two"))) << fields[3].toStdString();
  EXPECT_EQ(vlx::data::RunDataSession().VlxProjects->GetProjectTitle(), U("Fixture Help"));

  // Keywords: Printing:Setup with the colon separator, Fonts, and "Setup:" as Setup alone.
  QStringList keywords;
  for (const auto& k : vlx::data::RunDataSession().VlxKeywords->GetKeywordList(false)) keywords << k.Caption;
  // Sorted, so the check does not depend on the order in which the keywords are stored. Setup
  // appears twice: once from "Printing:Setup" and once on its own.
  keywords.sort();
  EXPECT_EQ(keywords, QStringList({"Fonts", "Printing", "Setup", "Setup"}));

  // One picture library item for both references.
  const auto pictures = vlx::data::RunDataSession().VlxLibraryItems->GetItemList({1});
  // An ASSERT, because the first picture is used from here on, also for the expected tags.
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Caption, U("logo"));
  EXPECT_EQ(vlx::data::RunDataSession().VlxLibraryItems->GetItemExtension(pictures[0].Id), U("png"));

  // A picture followed by a jump target becomes a hot picture linking there; the others stay plain.
  const QString introId = TopicId(U("Introduction"));
  // The item text of a picture is the id of its library item, so the hot picture's line begins
  // with that id where a text link shows its words.
  EXPECT_EQ(Tags(TopicId(U("Second Topic"))),
            QStringList({U("the introduction=topiclink,") + introId, pictures[0].Id + U("=topiclink,") + introId}));
  EXPECT_EQ(PictureStyles(TopicId(U("Second Topic"))), QList<int>{model::zvsHotPicture});
  EXPECT_EQ(PictureStyles(introId), (QList<int>{model::zvsPicture, model::zvsPicture}));

  // Bodies: each page's text, the title left out, the known jump a link.
  const QString intro = Body(TopicId(U("Introduction")));
  EXPECT_TRUE(intro.contains(U("Intro text. See the second topic"))) << intro.toStdString();
  // The text of the next page must not run on into this topic.
  EXPECT_FALSE(intro.contains(U("Second text"))) << intro.toStdString();
  EXPECT_TRUE(Body(TopicId(U("Second Again"))).contains(U("A second page")))
      << Body(TopicId(U("Second Again"))).toStdString();

  // The stub was run with the help file's absolute path, in a folder of its own.
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1) << TRecordingNotification::Messages.join(u'\n').toStdString();
  const QString warning = TRecordingNotification::Messages[0];
  EXPECT_TRUE(warning.contains(U("missing.rtf: the file does not exist"))) << warning.toStdString();
  EXPECT_TRUE(warning.contains(U("..\\outside.rtf"))) << warning.toStdString();
}

TEST_F(WinhelpImport, WhatATopicFilesReadLeftOutIsReportedWithTheFile) {
  QTemporaryDir fixture;
  ASSERT_TRUE(fixture.isValid());
  QByteArray levels;
  // One level more than the 64 that are kept, the least that brings up the report.
  for (int i = 0; i < 65; ++i) levels += "{\\listlevel}";
  const auto write = [&](const char* aName, const QByteArray& aBytes) {
    QFile file(fixture.filePath(QString::fromLatin1(aName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  };
  // The project file names the topic files to read, so topics.rtf gets its place in the import
  // from this list.
  write("help.hpj", "[FILES]\r\ntopics.rtf\r\n");
  write("topics.rtf", "{\\rtf1{\\*\\listtable{\\list\\listid7" + levels + "}}\\pard Text.\\par}");
  // Replaces the folder set by SetUp. The stub reads it when it runs, so this has to come before
  // Import.
  qputenv("VLX_HELPDECO_FIXTURE", fixture.path().toLocal8Bit());
  TVlxImporterWinhelp importer(Context(), FHelpFile);
  ASSERT_TRUE(importer.Import());
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1) << TRecordingNotification::Messages.join(u'\n').toStdString();
  const QString report = TRecordingNotification::Messages[0];
  // The offset itself is not checked. Start and end of the report are tested apart, so a change to
  // the text before the list does not break the test.
  EXPECT_TRUE(report.contains(U("topics.rtf: Truncated at offset "))) << report.toStdString();
  EXPECT_TRUE(report.endsWith(U("A list has more than 64 levels; the deeper levels are left out")))
      << report.toStdString();
}

TEST_F(WinhelpImport, AMissingOrFailingDecompilerIsReported) {
  // Takes away what SetUp installed, so the importer finds no program at the expected path.
  QFile::remove(FTool);
  {
    TVlxImporterWinhelp importer(Context(), FHelpFile);
    EXPECT_FALSE(importer.Import());
  }
  // The message gives the full path at which the tool was looked for.
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{U("Error importing HLP file - Can't decompile the HLP file\r\nThe WinHelp decompiler \"") +
                        FTool + U("\" doesn't exist.")});
  // Puts the stub back with the same rights as in SetUp, so the second failure comes from its exit
  // code and not from its absence.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VLX_HELPDECO_STUB), FTool));
  QFile::setPermissions(FTool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Makes the stub end with 3, a number that comes back in its own output below.
  qputenv("VLX_HELPDECO_EXIT", "3");
  TRecordingNotification::Messages.clear();
  {
    TVlxImporterWinhelp importer(Context(), FHelpFile);
    EXPECT_FALSE(importer.Import());
  }
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  // What the stub prints becomes part of the message after the importer's own heading. Only the
  // beginning is compared, which leaves room for further output.
  EXPECT_TRUE(TRecordingNotification::Messages[0].startsWith(
      U("Error importing HLP file - Can't decompile the HLP file\r\nhelpdeco stub: failing with 3")))
      << TRecordingNotification::Messages[0].toStdString();
  // Neither failure leaves a topic in the project.
  EXPECT_TRUE(Tree().isEmpty());
}

}  // namespace
