// The analyser and the library item merge through vlx6-testdriver, on projects a vlx6 script makes
// with the editor and data objects scripts have: the analysis lines of a project whose counts and
// positions are worked out by hand, its misspellings once en-US is enabled, and a merge whose
// stored bodies are read back with sqlite3.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/support/isolated_home.h"
#include "tests/support/programs.h"
#include "tests/support/run_program.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Editing helpers of the project scripts: e is the script's temporary editor.
constexpr const char* kScriptHelpers = R"(
var e: TObject;

// Appends text at the end: the first line goes on the last paragraph, each further line (after
// a #10) starts a paragraph of its own.
procedure Text(const aText: string);
var s: TMemoryStream; lines: TStringList; t: string; i: Integer;
begin
  lines := TStringList.Create;
  lines.Text := aText;
  t := '0 ' + IntToStr(lines.Count) + ' 0 1 0'#13#10;
  for i := 0 to lines.Count - 1 do t := t + lines[i] + #13#10;
  s := TMemoryStream.Create;
  s.Write(t, Length(t));
  s.Position := 0;
  VlxEditor.MoveCarretToEnd(e);
  VlxEditor.InsertStream(e, s);
  s.Free;
  lines.Free;
end;

procedure Link(const aText, aTopic: string);
begin
  VlxEditor.MoveCarretToEnd(e);
  VlxEditor.InsertHyperLinkToTopicId(e, aText, aTopic);
end;

procedure Item(const anItem: string);
begin
  VlxEditor.MoveCarretToEnd(e);
  VlxEditor.InsertLibraryItem(e, anItem, False);
end;

// A new body of one paragraph, its first item carrying anAnchor when given.
procedure Start(const aText, anAnchor: string);
var s: TMemoryStream; t: string;
begin
  VlxEditor.Clear(e);
  t := '0 1 0 0 0'#13#10 + aText + #13#10;
  s := TMemoryStream.Create;
  s.Write(t, Length(t));
  s.Position := 0;
  VlxEditor.SetContent(e, s);
  s.Free;
  if anAnchor <> '' then VlxEditor.InsertAnchorBeforeCurrentItem(e, anAnchor);
end;

function Picture(const aCaption: string): string;
begin
  Result := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemKind(Result, 1);
  VlxLibraryItems.SetItemSource(Result, 1);
  VlxLibraryItems.SetItemCaption(Result, aCaption);
  VlxLibraryItems.SetItemExtension(Result, 'png');
  VlxLibraryItems.SetItemContentFromFile(Result, 'logo.png');
end;

// An epub build whose cover picture setting (a "libpicture" variable of the default template)
// names aPicture.
procedure Book(const aPicture: string);
var book: string;
begin
  book := VlxBuilds.CreateBuild;
  VlxBuilds.SetBuildName(book, 'Book');
  VlxBuilds.SetBuildKind(book, 'epub');
  VlxBuildsMeta.SetItemMetaStringValue(book, 'CoverPicture', aPicture);
  printfln('id|book|%s', [book]);
end;
)";

// Topic "One": "Hello wrold, see " (anchor "start"), links "Two" (to topic Two), "Manual" (to the
// root), "lost pagge" (to a topic deleted afterwards) with ", ", " and " and "." between them;
// then a paragraph "Pictures: ", the picture twice, " then ", a variable deleted afterwards, ".".
// Topic "Two": "Seccond topic text." (anchor "top"). Keywords "alpha" (both topics) and "beta".
constexpr const char* kAnalysedProject = R"(
var root, one, two, gone, pic, version, alpha, beta: string;
begin
  VlxProjects.NewProject('p.vlx');
  root := VlxTopics.GetProjectTopic;
  VlxTopics.SetTopicCaption(root, 'Manual');
  one := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(one, 'One');
  two := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(two, 'Two');
  gone := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(gone, 'Gone');
  pic := Picture('Logo');
  version := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemKind(version, 5);
  VlxLibraryItems.SetItemCaption(version, 'Version');
  VlxLibraryItems.SetItemContentFromText(version, '6.0');

  e := VlxEditor.CreateTemporaryEditor;
  Start('Hello wrold, see ', 'start');
  Link('Two', two);
  Text(', ');
  Link('Manual', root);
  Text(' and ');
  Link('lost pagge', gone);
  Text('.'#10'Pictures: ');
  Item(pic);
  Item(pic);
  Text(' then ');
  Item(version);
  Text('.');
  VlxEditor.SetAsTopicContent(e, one);
  Start('Seccond topic text.', 'top');
  VlxEditor.SetAsTopicContent(e, two);
  VlxEditor.DestroyTemporaryEditor(e);
  VlxTopics.DeleteTopic(gone);
  VlxLibraryItems.DeleteItem(version);

  alpha := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(alpha, 'alpha');
  beta := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(beta, 'beta');
  VlxTopicsKeywords.AssociateTopicWithKeyword(one, alpha);
  VlxTopicsKeywords.AssociateTopicWithKeyword(two, alpha);
  Book(pic);
  VlxProjects.SaveProject;
  printfln('id|root|%s', [root]);
  printfln('id|one|%s', [one]);
  printfln('id|two|%s', [two]);
  printfln('id|gone|%s', [gone]);
  printfln('id|pic|%s', [pic]);
  printfln('id|version|%s', [version]);
  printfln('id|alpha|%s', [alpha]);
  printfln('id|beta|%s', [beta]);
end.
)";

// Pictures p1 and p2 of one content: p1 in "A", p2 twice in "B", both in "C", "D" without any;
// p2 in the snippet's content and as the build's cover picture.
constexpr const char* kMergedProject = R"(
var a, b, c, d, p1, p2, snippet: string; s: TMemoryStream;
begin
  VlxProjects.NewProject('m.vlx');
  p1 := Picture('Logo one');
  p2 := Picture('Logo two');
  e := VlxEditor.CreateTemporaryEditor;
  a := VlxTopics.CreateTopic;
  Start('Topic A ', '');
  Item(p1);
  VlxEditor.SetAsTopicContent(e, a);
  b := VlxTopics.CreateTopic;
  Start('Topic B ', '');
  Item(p2);
  Text(' and ');
  Item(p2);
  VlxEditor.SetAsTopicContent(e, b);
  c := VlxTopics.CreateTopic;
  Start('Topic C ', '');
  Item(p1);
  Item(p2);
  VlxEditor.SetAsTopicContent(e, c);
  d := VlxTopics.CreateTopic;
  Start('Topic D', '');
  VlxEditor.SetAsTopicContent(e, d);
  snippet := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemKind(snippet, 7);
  Start('Snippet ', '');
  Item(p2);
  s := TMemoryStream.Create;
  VlxEditor.GetContentAsStream(e, s);
  s.Position := 0;
  VlxLibraryItems.SetItemContent(snippet, s);
  s.Free;
  VlxEditor.DestroyTemporaryEditor(e);
  Book(p2);
  VlxProjects.SaveProject;
  printfln('id|a|%s', [a]);
  printfln('id|b|%s', [b]);
  printfln('id|c|%s', [c]);
  printfln('id|d|%s', [d]);
  printfln('id|p1|%s', [p1]);
  printfln('id|p2|%s', [p2]);
  printfln('id|snippet|%s', [snippet]);
end.
)";

// The programs run with a home and settings of their own.
const vlx::test::TIsolatedHome Home;

// Each case works in a folder of its own.
class AnalyserDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 1 x 1 PNG.
    Write(U("logo.png"),
          QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c"
                              "49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082"));
  }
  void Write(const QString& aName, const QByteArray& aContent) {
    QFile file(FDir.filePath(aName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aContent);
  }
  TProgramRun Run(const QString& aProgram, const QStringList& anArguments) {
    return RunProgramIn(aProgram, anArguments, FDir.path(), QProcessEnvironment::systemEnvironment(), 300);
  }
  // Runs the project script and keeps the ids it prints ("id|name|value").
  void MakeProject(const char* aScript) {
    Write(U("make.pas"), QByteArray(kScriptHelpers) + aScript);
    const TProgramRun run = Run(U(VLX6_PATH), {U("--silent"), U("script"), U("--file=make.pas")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString& line : run.output.split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList fields = line.trimmed().split(u'|');
      if (fields.size() == 3 && fields[0] == u"id") FIds.insert(fields[1], fields[2]);
    }
    ASSERT_EQ(FIds.size(), QString::fromUtf8(aScript).count(U("printfln('id|")) + 1) << run.output.toStdString();
  }
  // The lines of the driver's analysis that start with aKind and "|", ids replaced by their names.
  QStringList Analyse(const QString& aProject, const QString& aKind) {
    const TProgramRun run = Run(U(VLX_TESTDRIVER), {U("analyse"), aProject});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    QStringList lines;
    for (QString line : run.output.split(u'\n', Qt::SkipEmptyParts)) {
      if (!line.startsWith(aKind + u'|')) continue;
      for (auto it = FIds.cbegin(); it != FIds.cend(); ++it) line.replace(it.value(), u'<' + it.key() + u'>');
      lines << line;
    }
    return lines;
  }
  // The lines of one entry (named as in Analyse), in their order.
  static QStringList Entry(const QStringList& aLines, const QString& aName) {
    QStringList lines;
    for (const QString& line : aLines)
      if (line.section(u'|', 1, 1) == u'<' + aName + u'>') lines << line;
    return lines;
  }
  QString Sql(const QString& aSqlite3, const QString& aProject, const QString& aQuery) {
    const TProgramRun run = Run(aSqlite3, {aProject, aQuery});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    return run.output;
  }

  QTemporaryDir FDir;
  QMap<QString, QString> FIds;
};

TEST_F(AnalyserDriver, AScriptMadeProjectGivesTheHandCountsPlacesAndTargets) {
  ASSERT_NO_FATAL_FAILURE(MakeProject(kAnalysedProject));
  // The project title is the root's caption; words: Hello wrold see Two Manual and lost pagge,
  // Pictures then, Seccond topic text; characters: 17 + 3 + 2 + 6 + 5 + 10 + 1 + 10 + 6 + 1 in
  // "One", 19 in "Two"; paragraphs: two in "One", one in "Two".
  EXPECT_EQ(
      Analyse(U("p.vlx"), U("general")),
      (QStringList{
          U("general|Project title|Manual"), U("general|Number of topics|2"), U("general|Number of paragraphs|3"),
          U("general|Number of words|13"), U("general|Number of characters|80"), U("general|Number of hyperlinks|3"),
          U("general|Number of anchors|2"), U("general|Number of keywords|2"), U("general|Number of barcodes|0"),
          U("general|Number of documents|0"), U("general|Number of HTML codes|0"), U("general|Number of movies|0"),
          U("general|Number of pictures|2"), U("general|Number of image maps|0"), U("general|Number of variables|1"),
          U("general|Number of snippets|0")}));
  // Last to first; the root's caption as a target, the deleted topic broken.
  EXPECT_EQ(Analyse(U("p.vlx"), U("link")),
            (QStringList{U("link|<one>|lost pagge|topiclink,<gone>,,|33|33|10|<Broken>"),
                         U("link|<one>|Manual|topiclink,<root>,,|22|22|6|Manual"),
                         U("link|<one>|Two|topiclink,<two>,,|17|17|3|Two")}));
  EXPECT_EQ(Analyse(U("p.vlx"), U("anchor")), (QStringList{U("anchor|<one>|start||0"), U("anchor|<two>|top||0")}));
  // A paragraph break counts 2: the second paragraph starts at 44 + 2, the pictures at 56 and 57,
  // the variable at 64. The build's place comes first. The project's system variables are listed
  // too, unused.
  const QStringList items = Analyse(U("p.vlx"), U("libitem"));
  EXPECT_EQ(Entry(items, U("pic")),
            (QStringList{U("libitem|<pic>|Logo|1|1|build://<book>"), U("libitem|<pic>|Logo|1|1|topic://<one>#57|57|1"),
                         U("libitem|<pic>|Logo|1|1|topic://<one>#56|56|1")}));
  EXPECT_EQ(Entry(items, U("version")), QStringList{U("libitem|<version>|<Broken>|0|0|topic://<one>#64|64|1")});
  const qsizetype unusedSystemVariables = std::count_if(items.cbegin(), items.cend(), [](const QString& aLine) {
    const QStringList fields = aLine.split(u'|');
    return fields.size() == 6 && fields[3] == u"4" && fields[5].isEmpty();
  });
  EXPECT_EQ(unusedSystemVariables + 4, items.size());
  QStringList keywords = Analyse(U("p.vlx"), U("keyword"));
  keywords.sort();
  EXPECT_EQ(keywords, (QStringList{U("keyword|<alpha>|alpha|<one>,<two>"), U("keyword|<beta>|beta|")}));

  // No dictionary enabled: nothing is misspelled. With en-US, "pagge" of the link text is not.
  EXPECT_EQ(Analyse(U("p.vlx"), U("misspelled")), QStringList());
  const TProgramRun enabled = Run(U(VLX_TESTDRIVER), {U("dictionaries"), U("p.vlx"), U("--enable=1033")});
  ASSERT_EQ(enabled.exitCode, 0) << enabled.output.toStdString();
  EXPECT_EQ(Analyse(U("p.vlx"), U("misspelled")),
            (QStringList{U("misspelled|<one>|wrold|6|5"), U("misspelled|<two>|Seccond|0|7")}));
}

TEST_F(AnalyserDriver, AMergeRepointsEveryReferenceAndLeavesUntouchedBodiesAsTheyWere) {
  VLX_REQUIRE_PROGRAM(sqlite3, "sqlite3", "sqlite3");
  ASSERT_NO_FATAL_FAILURE(MakeProject(kMergedProject));
  const QString bodies =
      U("SELECT rowid || '|' || idtopics || '|' || hex(content) FROM topicscontent WHERE idtopics IN ('%1', '%2')");
  const QString untouched = bodies.arg(FIds[U("a")], FIds[U("d")]);
  const QString touched = bodies.arg(FIds[U("b")], FIds[U("c")]);
  const QString before = Sql(sqlite3, U("m.vlx"), untouched);
  const QString changed = Sql(sqlite3, U("m.vlx"), touched);
  ASSERT_EQ(before.count(u'\n'), 2);

  // One item only: refused, nothing changes.
  const TProgramRun refused =
      Run(U(VLX_TESTDRIVER), {U("merge"), U("m.vlx"), U("--final=") + FIds[U("p1")], FIds[U("p1")]});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.output.contains(U("Not enough items selected. Select at least two items.")))
      << refused.output.toStdString();
  EXPECT_EQ(Sql(sqlite3, U("m.vlx"), touched), changed);

  const TProgramRun merged = Run(U(VLX_TESTDRIVER), {U("merge"), U("m.vlx"), U("--final=") + FIds[U("p1")],
                                                     FIds[U("p2")], FIds[U("p1")], FIds[U("p2")]});
  ASSERT_EQ(merged.exitCode, 0) << merged.output.toStdString();
  EXPECT_TRUE(merged.output.contains(U("Items have been merged throughout the project.")));
  EXPECT_EQ(Sql(sqlite3, U("m.vlx"), U("SELECT count(*) FROM libraryitems WHERE kind = 1")), U("1\n"));
  EXPECT_EQ(Sql(sqlite3, U("m.vlx"), untouched), before) << "the same bytes in the same rows, never rewritten";
  EXPECT_NE(Sql(sqlite3, U("m.vlx"), touched), changed);
  // The snippet's content names the final item only.
  const QString snippet =
      Sql(sqlite3, U("m.vlx"),
          U("SELECT hex(content) FROM libraryitemscontent WHERE idlibraryitems = '%1'").arg(FIds[U("snippet")]));
  EXPECT_TRUE(snippet.contains(QString::fromLatin1(FIds[U("p1")].toLatin1().toHex().toUpper())));
  EXPECT_FALSE(snippet.contains(QString::fromLatin1(FIds[U("p2")].toLatin1().toHex().toUpper())));

  const QStringList items = Analyse(U("m.vlx"), U("libitem"));
  EXPECT_FALSE(items.join(u'\n').contains(U("<Broken>"))) << items.join(u'\n').toStdString();
  EXPECT_EQ(Entry(items, U("p2")), QStringList());
  EXPECT_EQ(Entry(items, U("p1")),
            (QStringList{
                U("libitem|<p1>|Logo one|1|1|build://<book>"), U("libitem|<p1>|Logo one|1|1|topic://<a>#8|8|1"),
                U("libitem|<p1>|Logo one|1|1|topic://<b>#14|14|1"), U("libitem|<p1>|Logo one|1|1|topic://<b>#8|8|1"),
                U("libitem|<p1>|Logo one|1|1|topic://<c>#9|9|1"), U("libitem|<p1>|Logo one|1|1|topic://<c>#8|8|1")}));
}

}  // namespace
