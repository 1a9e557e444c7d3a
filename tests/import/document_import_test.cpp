// The document importer: unsplit with its links to bookmarks, split by outline level and by font
// size (the preamble topic, nesting, empty and blank headings, anchors moved to their topics), and
// a document without headings.
#include <QDir>
#include <QFileInfo>

#include "app/import_job.h"
#include "data/session/data_session.h"
#include "document/formats/converters/officeconverter.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "import/import_session.h"
#include "import/importers/importer_document.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"
#include "tests/document/golden/golden.h"
#include "tests/import/import_fixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace vlx::import;
using vlx::test::TImportTest;
using vlx::test::TRecordingNotification;

using vlx::test::U;

namespace {

// An RTF document of paragraphs; "#n text" is a heading at outline level n (1-based), "=s text" a
// paragraph at s points.
QByteArray Rtf(const QStringList& aParagraphs) {
  // RTF sizes are in half-points, so \fs22 makes 11 points the size of plain paragraphs. The texts
  // go in unescaped, so a backslash or brace in a paragraph would be read as RTF.
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs22\n";
  // The markers are read by position: one digit of level with the text from index 3, or two digits
  // of size with the text from index 4. "#1 A" becomes \outlinelevel0 A, since RTF counts levels
  // from 0, and "=20 Big" becomes \fs40 Big followed by a reset to \fs22.
  for (const QString& p : aParagraphs) {
    if (p.startsWith(u'#'))
      rtf += "\\pard\\outlinelevel" + QByteArray::number(p.mid(1, 1).toInt() - 1) + " " + p.mid(3).toUtf8() + "\\par\n";
    else if (p.startsWith(u'='))
      rtf += "\\pard\\fs" + QByteArray::number(2 * p.mid(1, 2).toInt()) + " " + p.mid(4).toUtf8() + "\\fs22\\par\n";
    else rtf += "\\pard " + p.toUtf8() + "\\par\n";
  }
  return rtf + "}";
}

class DocumentImport : public TImportTest {
 protected:
  // Runs one file through an import job as the application would and returns the job's own result.
  // What the job reported is read from TRecordingNotification::Messages.
  bool Import(const QString& aFile, bool aSplit, TVlxImporterDocumentSplitMode aMode, QList<int> aLevels) {
    vlx::app::TVlxImportJob job(Session(), vlx::import::ImportPartOf(Session()));
    job.Options.Split = aSplit;
    job.Options.SplitMode = aMode;
    // Both members of an entry get the same number: {20, 18} becomes {20, 20}, {18, 18}. An empty
    // list adds no entry. The numbers are outline levels counted from 1 or sizes in points,
    // depending on aMode.
    for (int value : aLevels) job.Options.SplitLevels.append({value, value});
    job.Files = {aFile};
    vlx::app::TVlxImportNotificationView view;
    return job.Run(view);
  }
  // Hands all files to a single job, which the test of the converter's starts depends on. Split
  // mode and levels stay as the job sets them.
  bool Import(const QStringList& aFiles, bool aSplit) {
    vlx::app::TVlxImportJob job(Session(), vlx::import::ImportPartOf(Session()));
    job.Options.Split = aSplit;
    job.Files = aFiles;
    vlx::app::TVlxImportNotificationView view;
    return job.Run(view);
  }
  // With the default levels a heading of level 3 or deeper starts no topic and stays in the text
  // of the section around it.
  bool ImportByOutline(const QString& aFile, QList<int> aLevels = {1, 2}) {
    return Import(aFile, true, TVlxImporterDocumentSplitMode::smOutlineLevel, aLevels);
  }
};

TEST_F(DocumentImport, SplitByOutlineLevelsNestsSectionsAndKeepsThePreamble) {
  const QString file = Write(U("Guide.rtf"), Rtf({U("Before the headings."), U("#1 A"), U("Body of A."), U("#2 B"),
                                                  U("Body of B."), U("More of B."), U("#1 C"), U("Body of C.")}));
  ASSERT_TRUE(ImportByOutline(file));
  // Two spaces of indent stand for one level, so B is a child of A. The preamble's topic takes the
  // file name as its caption and stands beside A and C, not above them.
  EXPECT_EQ(Tree(), (QStringList{U("Guide.rtf"), U("A"), U("  B"), U("C")}));
  EXPECT_EQ(Body(TopicId(U("Guide.rtf"))), U("Before the headings."));
  EXPECT_EQ(Body(TopicId(U("A"))), U("Body of A."));
  // A heading's text becomes the caption and is not repeated in the body; the section's paragraphs
  // are joined by CR LF.
  EXPECT_EQ(Body(TopicId(U("B"))), U("Body of B.\r\nMore of B."));
  EXPECT_EQ(Body(TopicId(U("C"))), U("Body of C."));
}

TEST_F(DocumentImport, EveryHeadingStartsASectionAndBlankHeadingsGetACaption) {
  // A heading right after another, a blank heading, a level that is not chosen (3), no preamble.
  const QString file = Write(U("g.rtf"), Rtf({U("#1 First"), U("#1 Second"), U("Text two."), U("#2  "),
                                              U("Text blank."), U("#3 Deep"), U("Text deep.")}));
  ASSERT_TRUE(ImportByOutline(file));
  // The file starts with a heading, so there is no topic named g.rtf. "#2  " leaves a paragraph of
  // one space, which still opens a section at level 2 and is captioned "New topic".
  EXPECT_EQ(Tree(), (QStringList{U("First"), U("Second"), U("  New topic")}));
  // The next heading follows at once, so the section exists with an empty body instead of being
  // dropped or merged.
  EXPECT_EQ(Body(TopicId(U("First"))), U(""));
  EXPECT_EQ(Body(TopicId(U("Second"))), U("Text two."));
  // Level 3 is not among the chosen levels {1, 2}, so "Deep" stays as an ordinary paragraph of the
  // blank heading's section.
  EXPECT_EQ(Body(TopicId(U("New topic"))), U("Text blank.\r\nDeep\r\nText deep."));
}

TEST_F(DocumentImport, SplitByFontSize) {
  const QString file =
      Write(U("sizes.rtf"), Rtf({U("=20 Big"), U("Small text."), U("=18 Medium"), U("=11 Body size text.")}));
  // The sizes are given in points, although the RTF holds them doubled as \fs40 and \fs36. The 11
  // point paragraphs match neither and stay body text.
  ASSERT_TRUE(Import(file, true, TVlxImporterDocumentSplitMode::smFontSize, {20, 18}));
  // The 20 point heading gives the upper level and the 18 point one the level below it.
  EXPECT_EQ(Tree(), (QStringList{U("Big"), U("  Medium")}));
  EXPECT_EQ(Body(TopicId(U("Medium"))), U("Body size text."));
}

TEST_F(DocumentImport, HtmlHeadingsAreOutlineLevels) {
  const QString file = Write(U("page.html"),
                             "<html><body><p>Intro.</p><h1>A</h1><p>Text of A.</p><h2>B</h2><p>Text of B.</p>"
                             "<h1>C</h1><p>Text of C.</p></body></html>");
  // The same outline split serves HTML: h1 and h2 match the chosen levels 1 and 2.
  ASSERT_TRUE(ImportByOutline(file));
  EXPECT_EQ(Tree(), (QStringList{U("page.html"), U("A"), U("  B"), U("C")}));
  EXPECT_EQ(Body(TopicId(U("page.html"))), U("Intro."));
  EXPECT_EQ(Body(TopicId(U("B"))), U("Text of B."));
}

TEST_F(DocumentImport, ADocumentWithoutHeadingsIsImportedWholeWithANotice) {
  const QString file = Write(U("plain.rtf"), Rtf({U("One."), U("Two.")}));
  // Finding no heading to split at is not a failure: the job still returns true and leaves a
  // notice.
  ASSERT_TRUE(ImportByOutline(file));
  EXPECT_EQ(Tree(), QStringList{U("plain.rtf")});
  EXPECT_EQ(Body(TopicId(U("plain.rtf"))), U("One.\r\nTwo."));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{QString::fromUtf8(ImportNoHeadingNotice)});
}

// A bookmark in B's body and links to it from A and from a table cell in C.
QByteArray LinkedRtf() {
  // The doubled backslash is an escaped one in RTF, so the field's instruction reads HYPERLINK \l
  // "target", a link to a place in the same document. A's link comes before the bookmark and C's
  // after it, so a link has to be resolved whether or not its target has been read yet.
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
         "\\pard\\outlinelevel0 A\\par\n"
         "\\pard See {\\field{\\*\\fldinst HYPERLINK \\\\l \"target\"}{\\fldrslt the target}}.\\par\n"
         "\\pard\\outlinelevel0 B\\par\n"
         "\\pard Text {\\*\\bkmkstart target}here{\\*\\bkmkend target}.\\par\n"
         "\\pard\\outlinelevel0 C\\par\n"
         "\\trowd\\cellx2000\\pard\\intbl {\\field{\\*\\fldinst HYPERLINK \\\\l \"target\"}{\\fldrslt cell "
         "link}}\\cell\\row\n"
         "\\pard End.\\par}";
}

// The topic ids and anchors of the document's topic links, in order, table cells included.
QStringList TopicLinks(const QString& aTopicId) {
  // Loads the stored body into a temporary editor and collects the links from its item tags. A
  // topic without content gives an empty list.
  QStringList links;
  const std::optional<QByteArray> body = vlx::data::RunDataSession().VlxTopics->GetTopicContent(aTopicId);
  if (!body) return links;
  vlx::editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
  vlx::rtl::TBytesStream in(*body);
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in);
  const QString text = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->GetContentAsText(editor);
  // A std::function, because the walk calls itself by name for the contents of table cells; a
  // lambda held in auto could not do that.
  std::function<void(vlx::model::TCustomZVData&)> walk = [&](vlx::model::TCustomZVData& aData) {
    for (int i = 0; i < aData.ItemCount(); ++i) {
      vlx::model::TCustomZVItemInfo* item = aData.GetItem(i);
      vlx::editing::TVlxHyperlinkInfo info;
      // An item counts when its tag parses as a hyperlink of the topic kind; other links are
      // passed over. Param1 is the topic id and Param2 the anchor, joined as "id#target".
      if (!item->Tag.isEmpty() && vlx::editing::GetHyperlinkInfoFromString(item->Tag, info) &&
          info.Kind == vlx::editing::TVlxHyperlinkKind::vlkTopic)
        links << info.Param1 + u'#' + info.Param2;
      // Cells are walked row by row at the table's place among the items, which keeps the links in
      // document order. A null cell is skipped.
      if (auto* table = dynamic_cast<vlx::model::TZVTableItemInfo*>(item))
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (auto* cell = table->Cells(r, c)) walk(*cell);
    }
  };
  // The walk reads the editor's own data, so it has to finish before the editor is destroyed.
  walk(editor->RVData());
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
  return links;
}

TEST_F(DocumentImport, LinksToAnchorsFollowTheAnchorsTopic) {
  const QString file = Write(U("links.rtf"), LinkedRtf());
  ASSERT_TRUE(ImportByOutline(file, {1}));
  // An assertion that stops the test, as the lookups below find their topics by these captions.
  ASSERT_EQ(Tree(), (QStringList{U("A"), U("B"), U("C")}));
  const QString b = TopicId(U("B"));
  // The bookmark lies in B's body, so after the split a link from another topic must carry B's id
  // and keep the anchor name.
  EXPECT_EQ(TopicLinks(TopicId(U("A"))), QStringList{b + U("#target")});
  EXPECT_EQ(TopicLinks(TopicId(U("C"))), QStringList{b + U("#target")});
}

TEST_F(DocumentImport, UnsplitLinksPointToTheOneTopic) {
  const QString file = Write(U("links.rtf"), LinkedRtf());
  ASSERT_TRUE(Import(file, false, TVlxImporterDocumentSplitMode::smOutlineLevel, {}));
  ASSERT_EQ(Tree(), QStringList{U("links.rtf")});
  const QString id = TopicId(U("links.rtf"));
  // Two equal entries: the link in the paragraph and the one in the table cell, both now pointing
  // into the topic that holds them.
  EXPECT_EQ(TopicLinks(id), (QStringList{id + U("#target"), id + U("#target")}));
}

TEST_F(DocumentImport, AnRtfFileWithoutItsHeaderIsRefusedNotCut) {
  // A fragment of a document: read as RTF it would stop after its first group.
  const QString fragment = Write(U("fragment.rtf"),
                                 "\\pard First words {\\b bold} and many more words.\\par\n"
                                 "\\pard A second paragraph.\\par\n");
  for (bool split : {false, true}) {
    // The messages are static and outlive a run, so without this the second pass would also see
    // the first one's message.
    TRecordingNotification::Messages.clear();
    EXPECT_FALSE(Import(fragment, split, TVlxImporterDocumentSplitMode::smOutlineLevel, {1})) << split;
    EXPECT_EQ(TRecordingNotification::Messages, QStringList{QString::fromUtf8(ImportUnreadableMessage)}) << split;
    // A refused file leaves no topic behind, not even one with the part that could be read.
    EXPECT_TRUE(Tree().isEmpty()) << split;
  }
}

TEST_F(DocumentImport, WhatTheRtfReadLeftOutIsReportedWithTheTopicOrTheFile) {
  // A list deeper than the read limit: its deeper levels are left out, the text is kept.
  QByteArray levels;
  // One level more than the 64 that the expected message names, the smallest list that triggers
  // it.
  for (int i = 0; i < 65; ++i) levels += "{\\listlevel}";
  const QString file = Write(U("Deep.rtf"), "{\\rtf1{\\*\\listtable{\\list\\listid7" + levels +
                                                "}}\\pard\\outlinelevel0 Head\\par\\pard Kept text.\\par}");
  const QString cut = U("A list has more than 64 levels; the deeper levels are left out");
  for (bool split : {false, true}) {
    // Just the messages are cleared. The topic of the unsplit pass stays in the session, so the
    // checks below look at the report and not at the tree.
    TRecordingNotification::Messages.clear();
    // Leaving out list levels does not fail the import; it succeeds with a report.
    ASSERT_TRUE(Import(file, split, TVlxImporterDocumentSplitMode::smOutlineLevel, {1})) << split;
    ASSERT_EQ(TRecordingNotification::Messages.size(), 1) << split;
    const QString report = TRecordingNotification::Messages[0];
    EXPECT_TRUE(report.startsWith(U("Some parts of \"") + file + U("\" were left out:\r\n"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(cut)) << report.toStdString();
    // One topic: the line names it, as a build names a topic's repaired body.
    EXPECT_EQ(report.contains(U("The body of the topic \"Deep.rtf\"")), !split) << report.toStdString();
  }
}

// The topic's body in the form "text footnote(mark:content) ...".
QString DescribeBody(const QString& aTopicId) {
  const std::optional<QByteArray> body = vlx::data::RunDataSession().VlxTopics->GetTopicContent(aTopicId);
  // A marker instead of an empty string, so a topic without content can be told from an empty body
  // in a failure's output.
  if (!body) return QStringLiteral("<none>");
  vlx::editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
  vlx::rtl::TBytesStream in(*body);
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in);
  const QString text = vlx::testing::DescribeItems(editor->RVData());
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
  return text;
}

TEST_F(DocumentImport, FootnotesAndEndnotesAreKeptAsNotes) {
  // The DOCX goes through LibreOffice, which may be installed under either name. Without it that
  // file is passed over and the RTF is still checked.
  const bool office = !QStandardPaths::findExecutable(U("soffice")).isEmpty() ||
                      !QStandardPaths::findExecutable(U("libreoffice")).isEmpty();
  for (const char* name : {"notes.rtf", "notes.docx"}) {
    if (QByteArray(name).endsWith(".docx") && !office) continue;
    vlx::data::RunDataSession().VlxTopics->DeleteAllTopics();
    ASSERT_TRUE(
        Import(U(VLX_DOCUMENT_FIXTURES "/") + U(name), false, TVlxImporterDocumentSplitMode::smOutlineLevel, {}))
        << name;
    const QString topic = TopicId(U(name));
    const QString body = DescribeBody(topic);
    // Each note once, with its words and the reference mark inside it.
    for (const char* note :
         {"footnote(:^ Footnote words about the claim.)", "endnote(:^ Endnote words about the second.)"})
      EXPECT_EQ(body.count(U(note)), 1) << name << ": " << body.toStdString();
    EXPECT_TRUE(body.contains(U("A last paragraph without notes."))) << name;
    // The full model is compared for the RTF alone, which is read without LibreOffice.
    if (QByteArray(name) == "notes.rtf")
      EXPECT_TRUE(vlx::testing::MatchesGolden(U(VLX_IMPORT_GOLDEN "/notes.rtf.model.txt"), ModelDump(topic).toUtf8()));
  }
}

// The headings of the topic's HTML: "h1:text" in order.
QStringList HtmlHeadings(const QString& aTopicId) {
  const std::optional<QByteArray> body = vlx::data::RunDataSession().VlxTopics->GetTopicContent(aTopicId);
  if (!body) return {};
  vlx::editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
  vlx::rtl::TBytesStream in(*body);
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in);
  QString css;
  const QString html = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->GetContentAsHtml(editor, css);
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
  QStringList headings;
  // The back reference \1 makes the closing tag match the opening one's level, and the lazy group
  // ends at the first such tag. The dot also matches line breaks, so a heading may span lines.
  static const QRegularExpression heading(QStringLiteral("<(h[1-6])[^>]*>(.*?)</\\1>"),
                                          QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  // Inner tags are removed and white space is collapsed, so <h1><b>Custom</b> chapter</h1> gives
  // "h1:Custom chapter".
  for (const QRegularExpressionMatch& m : heading.globalMatch(html))
    headings << m.captured(1) + u':' + m.captured(2).remove(tags).simplified();
  return headings;
}

TEST_F(DocumentImport, HeadingsOfTheSourceAreHtmlHeadings) {
  const bool office = !QStandardPaths::findExecutable(U("soffice")).isEmpty() ||
                      !QStandardPaths::findExecutable(U("libreoffice")).isEmpty();
  const struct {
    const char* File;
    QStringList Headings;
  } cases[] = {
      // A heading style, a style with its own level, a direct level, a style based on a heading style.
      {"headings.rtf", {"h1:Standard heading", "h1:Custom chapter", "h2:Direct level two", "h1:Based on heading"}},
      // LibreOffice's RTF of a Word file names the styles but writes no outline levels.
      {"headings.docx", {"h1:Standard heading", "h1:Based on heading"}},
  };
  for (const auto& c : cases) {
    if (QByteArray(c.File).endsWith(".docx") && !office) continue;
    // The session is shared by the passes, so each file starts with no topics from the one before.
    vlx::data::RunDataSession().VlxTopics->DeleteAllTopics();
    ASSERT_TRUE(
        Import(U(VLX_DOCUMENT_FIXTURES "/") + U(c.File), false, TVlxImporterDocumentSplitMode::smOutlineLevel, {}))
        << c.File;
    // The whole list is compared in order, so an ordinary paragraph turned into a heading fails as
    // much as a lost heading.
    EXPECT_EQ(HtmlHeadings(TopicId(U(c.File))), c.Headings) << c.File;
  }
}

TEST_F(DocumentImport, SeveralWordDocumentsAreConvertedWithOneStart) {
  // A stand-in converter program on PATH, and the converter list made again to find it.
  const QString log = FDir.filePath(U("soffice.log"));
  const QByteArray savedPath = qgetenv("PATH");
  // The stub's folder goes first, so it is found before an installed soffice. The variables are
  // set for the whole test process, and the stub gets the log's path from its environment.
  qputenv("PATH", QByteArray(VLX_SOFFICE_STUB_DIR) + ':' + savedPath);
  qputenv("VLX_SOFFICE_LOG", log.toUtf8());
  vlx::formats::TZVOfficeConverter& converter = vlx::formats::ProgramOfficeConverter();
  // Switching the flag twice ends at its old value; the calls matter for their effect, which is
  // that the converter list is built again under the current PATH.
  const auto remakeList = [&] {
    converter.SetExcludeDocXImportConverter(!converter.ExcludeDocXImportConverter());
    converter.SetExcludeDocXImportConverter(!converter.ExcludeDocXImportConverter());
  };
  remakeList();
  // The log gains one line per start of the program. A log that can't be opened, as when nothing
  // was started, counts as 0.
  const auto starts = [&] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
  };
  const QString book = U(VLX_DOCUMENT_FIXTURES "/book.docx");
  QStringList files;
  // Two files share the name one.docx in different folders. The order counts as well: files[1]
  // below is two.docx.
  for (const char* name : {"one.docx", "two.docx", "three.docx", "sub/one.docx"}) {
    QDir(FDir.path()).mkpath(QFileInfo(FDir.filePath(U(name))).path());
    ASSERT_TRUE(QFile::copy(book, FDir.filePath(U(name)))) << name;
    files << FDir.filePath(U(name));
  }
  struct TCase {
    const char* Name;
    QStringList Files;
    int Starts;  // of the program
  };
  const std::vector<TCase> cases = {
      // Three in one start; the second "one.docx" (another folder) in its own.
      {"four", files, 2},
      {"single", {files[1]}, 1},
  };
  for (const TCase& c : cases) {
    // The log is removed before each case, so the count belongs to that case alone.
    QFile::remove(log);
    vlx::data::RunDataSession().VlxTopics->DeleteAllTopics();
    ASSERT_TRUE(Import(c.Files, false)) << c.Name;
    EXPECT_EQ(starts(), c.Starts) << c.Name;
    // Topics are gathered by caption because two of them are called "one.docx", and a lookup by
    // caption could not tell them apart. The check passes if one of the gathered bodies holds the
    // text "Converted one." with the file's base name.
    for (const QString& file : c.Files) {
      const QString name = QFileInfo(file).fileName();
      QStringList bodies;
      for (const vlx::data::TVlxTopicsInfo& topic : Session().VlxTopics->GetTopicList(false))
        if (topic.Caption == name) bodies << Body(topic.Id);
      EXPECT_TRUE(bodies.join(u"|").contains(U("Converted ") + QFileInfo(file).completeBaseName() + u'.'))
          << c.Name << name.toStdString() << bodies.join(u"|").toStdString();
    }
  }
  // PATH goes back first and the list is remade after it; in the other order the converter would
  // keep the stub for later tests in this process.
  qputenv("PATH", savedPath);
  remakeList();
}

}  // namespace
