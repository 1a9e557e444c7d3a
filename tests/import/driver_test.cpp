// vlx6-testdriver through the real programs: an RTF split by the driver and the tree a vlx6 script
// prints from the saved project, and the dictionaries an opened project enables again.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/run_program.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    FEnvironment = QProcessEnvironment::systemEnvironment();
    FEnvironment.insert(U("HOME"), FDir.path());
    FEnvironment.insert(U("XDG_CONFIG_HOME"), FDir.filePath(U("config")));
    FEnvironment.insert(U("TMPDIR"), FDir.filePath(U("tmp")));
    QDir().mkpath(FDir.filePath(U("config")));
    QDir().mkpath(FDir.filePath(U("tmp")));
  }
  void Write(const QString& aName, const QByteArray& aContent) {
    QFile file(FDir.filePath(aName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aContent);
  }
  TProgramRun Run(const QString& aProgram, const QStringList& anArguments) {
    return RunProgramIn(aProgram, anArguments, FDir.path(), FEnvironment, 120);
  }
  TProgramRun RunDriver(const QStringList& anArguments) { return Run(U(VLX_TESTDRIVER), anArguments); }
  // The topics of the project as "level|caption" lines, printed by a vlx6 script.
  QStringList Tree(const QString& aProject) {
    Write(U("tree.pas"), "var t: TVlxTopicsInfoArray; i: Integer; begin VlxProjects.OpenProject('" + aProject.toUtf8() +
                             "', False); t := VlxTopics.GetTopicList(False); for i := 0 to Length(t) - 1 do "
                             "printfln('%d|%s', [VlxTopics.GetTopicLevel(t[i].Id), t[i].Caption]); end.");
    const TProgramRun run = Run(U(VLX6_PATH), {U("--silent"), U("script"), U("--file=tree.pas")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    QStringList lines = run.output.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& aLine) { return !aLine.contains(u'|'); });
    return lines;
  }

  // What a vlx6 script prints of the project: per topic in tree order
  // "indent caption|kind|help id|help context|url|keywords", its text and its HTML; per keyword
  // "indent caption"; per picture library item "caption.extension".
  struct TProject {
    QStringList Topics, Texts, Html, Keywords, Pictures;
    QString Output;
  };
  TProject Dump(const QString& aProject) {
    Write(U("dump.pas"),
          "function Flat(const s: string): string; begin Result := StringReplace(StringReplace(s, #13, ' ', "
          "[rfReplaceAll]), #10, ' ', [rfReplaceAll]); end;\n"
          "function Indent(n: Integer): string; var i: Integer; begin Result := ''; for i := 2 to n do "
          "Result := Result + '  '; end;\n"
          "var t: TVlxTopicsInfoArray; k: TVlxKeywordsInfoArray; l: TVlxLibraryItemsInfoArray; ids: TStringDynArray;\n"
          "  i, j: Integer; e: TObject; words, css: string;\n"
          "begin VlxProjects.OpenProject('" +
              aProject.toUtf8() +
              "', False); e := VlxEditor.CreateTemporaryEditor; t := VlxTopics.GetTopicList(False);\n"
              "for i := 0 to Length(t) - 1 do begin\n"
              "  ids := VlxTopicsKeywords.GetKeywordsAssociatedWithTopic(t[i].Id); words := '';\n"
              "  for j := 0 to Length(ids) - 1 do words := words + VlxKeywords.GetKeywordCaption(ids[j]) + ';';\n"
              "  printfln('T|%s%s|%d|%s|%d|%s|%s', [Indent(VlxTopics.GetTopicLevel(t[i].Id)), t[i].Caption, "
              "VlxTopics.GetTopicKind(t[i].Id), VlxTopics.GetTopicHelpId(t[i].Id), "
              "VlxTopics.GetTopicHelpContext(t[i].Id), VlxTopics.GetTopicUrlLink(t[i].Id), words]);\n"
              "  VlxEditor.Clear(e); VlxEditor.InsertTopicContent(e, t[i].Id);\n"
              "  printfln('B|%s', [Flat(VlxEditor.GetContentAsText(e))]);\n"
              "  printfln('H|%s', [Flat(VlxEditor.GetContentAsHtml(e, css))]);\n"
              "end;\n"
              "k := VlxKeywords.GetKeywordList(False);\n"
              "for i := 0 to Length(k) - 1 do printfln('K|%s%s', [Indent(VlxKeywords.GetKeywordLevel(k[i].Id)), "
              "k[i].Caption]);\n"
              "l := VlxLibraryItems.GetItemList([1]);\n"
              "for i := 0 to Length(l) - 1 do printfln('L|%s.%s', [l[i].Caption, l[i].Extension]);\n"
              "VlxEditor.DestroyTemporaryEditor(e); end.");
    const TProgramRun run = Run(U(VLX6_PATH), {U("--silent"), U("script"), U("--file=dump.pas")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    TProject project;
    project.Output = run.output;
    for (const QString& line : run.output.split(u'\n')) {
      const QString value = line.mid(2).trimmed();
      if (line.startsWith(U("T|"))) project.Topics << line.mid(2);
      else if (line.startsWith(U("B|"))) project.Texts << value;
      else if (line.startsWith(U("H|"))) project.Html << value;
      else if (line.startsWith(U("K|"))) project.Keywords << line.mid(2);
      else if (line.startsWith(U("L|"))) project.Pictures << value;
    }
    return project;
  }

  QTemporaryDir FDir;
  QProcessEnvironment FEnvironment;
};

QString Fixture(const char* aName) { return U(VLX_IMPORT_FIXTURES "/") + U(aName); }

TEST_F(Driver, AnRtfSplitByOutlineLevelsGivesTheTreeAScriptPrints) {
  Write(U("book.rtf"),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard Preamble text.\\par\n\\pard\\outlinelevel0 A\\par\n"
        "\\pard Text of A.\\par\n\\pard\\outlinelevel1 B\\par\n\\pard Text of B.\\par\n\\pard\\outlinelevel0 C\\par\n"
        "\\pard Text of C.\\par}");
  const TProgramRun run = RunDriver({U("import"), U("p.vlx"), U("book.rtf"), U("--split=outline:1,2")});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(Tree(U("p.vlx")), (QStringList{U("1|book.rtf"), U("1|A"), U("2|B"), U("1|C")}));
  // A second run adds to the same project; a file no importer takes fails the run with its line.
  Write(U("notes.txt"), "Plain notes.");
  Write(U("x.pdf"), "%PDF");
  const TProgramRun second = RunDriver({U("import"), U("p.vlx"), U("x.pdf")});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_TRUE(second.output.contains(U("x.pdf: No importer is available for this type of file.")))
      << second.output.toStdString();
  ASSERT_EQ(RunDriver({U("import"), U("p.vlx"), U("--folder=.")}).exitCode, 0);
  EXPECT_EQ(Tree(U("p.vlx")),
            (QStringList{U("1|book.rtf"), U("1|A"), U("2|B"), U("1|C"), U("1|book.rtf"), U("1|notes.txt")}));
}

TEST_F(Driver, EnabledDictionariesAreStoredAndComeBackWhenTheProjectOpens) {
  const QString shipped = QDir(U(VLX_TESTDRIVER_DIR)).filePath(U("Dictionaries/en-US.dic"));
  ASSERT_TRUE(QFile::exists(shipped));
  const QString line = U("1033|English (United States)|") + shipped + u'|' + shipped.chopped(3) + U("aff|");
  const TProgramRun enabled = RunDriver({U("dictionaries"), U("p.vlx"), U("--enable=1033")});
  ASSERT_EQ(enabled.exitCode, 0) << enabled.output.toStdString();
  EXPECT_TRUE(enabled.output.contains(line + U("active"))) << enabled.output.toStdString();
  const TProgramRun reopened = RunDriver({U("dictionaries"), U("p.vlx")});
  EXPECT_TRUE(reopened.output.contains(line + U("active"))) << reopened.output.toStdString();
  // Without a project nothing is enabled.
  EXPECT_TRUE(RunDriver({U("dictionaries")}).output.contains(line + U("inactive")));
}

TEST_F(Driver, ADictionaryPackageInstallsAndItsLocaleStaysEnabledForTheProject) {
  const QString oxt = QDir(U(VLX_DICTIONARY_PACKAGES)).filePath(U("de-DE.oxt"));
  const QString user = FDir.filePath(U("Documents/Vellarix/Dictionaries/"));
  const TProgramRun installed = RunDriver({U("dictionaries"), U("--install=") + oxt});
  ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
  const QString line = U("1031|German (Germany)|") + user + U("de-DE.dic|") + user + U("de-DE.aff|");
  EXPECT_TRUE(installed.output.contains(line + U("inactive"))) << installed.output.toStdString();
  ASSERT_EQ(RunDriver({U("dictionaries"), U("p.vlx"), U("--enable=1031,1033")}).exitCode, 0);
  const TProgramRun reopened = RunDriver({U("dictionaries"), U("p.vlx")});
  EXPECT_TRUE(reopened.output.contains(line + U("active"))) << reopened.output.toStdString();
  EXPECT_TRUE(reopened.output.contains(U("1033|English (United States)|"))) << reopened.output.toStdString();
  // A refused package: its message, exit 1.
  const TProgramRun refused =
      RunDriver({U("dictionaries"), U("--install=") + QDir(U(VLX_DICTIONARY_PACKAGES)).filePath(U("no-spelling.oxt"))});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.output.contains(
      U("[X] The specified dictionary couldn't be loaded: the dictionaries.xcu file structure is invalid.")))
      << refused.output.toStdString();
}

// Word documents come in through LibreOffice: a DOC keeps its outline levels, a DOCX its heading
// styles' levels (LibreOffice's RTF of it names the styles but writes no levels); both split by font
// sizes too.
TEST_F(Driver, WordDocumentsSplitThroughTheOfficeConverters) {
  if (QStandardPaths::findExecutable(U("soffice")).isEmpty() &&
      QStandardPaths::findExecutable(U("libreoffice")).isEmpty())
    GTEST_SKIP() << "LibreOffice is not installed";
  const QString fixtures = U(VLX_DOCUMENT_FIXTURES);
  ASSERT_EQ(RunDriver({U("import"), U("doc.vlx"), fixtures + U("/book.doc"), U("--split=outline:1,2")}).exitCode, 0);
  EXPECT_EQ(Tree(U("doc.vlx")), (QStringList{U("1|book.doc"), U("1|Alpha"), U("2|Beta"), U("1|Gamma")}));
  ASSERT_EQ(RunDriver({U("import"), U("docx.vlx"), fixtures + U("/book.docx"), U("--split=fontsize:16,14")}).exitCode,
            0);
  EXPECT_EQ(Tree(U("docx.vlx")), (QStringList{U("1|book.docx"), U("1|Alpha"), U("2|Beta"), U("1|Gamma")}));
  ASSERT_EQ(RunDriver({U("import"), U("docx2.vlx"), fixtures + U("/book.docx"), U("--split=outline:1,2")}).exitCode,
            0);
  EXPECT_EQ(Tree(U("docx2.vlx")), (QStringList{U("1|book.docx"), U("1|Alpha"), U("2|Beta"), U("1|Gamma")}));
}

// LibreOffice's RTF of the same book is read without a converter and splits by its headings' font
// sizes or by the levels of its "Heading N" styles. A text document of LibreOffice's own has no
// importer.
TEST_F(Driver, LibreOfficesRtfSplitsByFontSizesAndItsOwnFormatHasNoImporter) {
  const QString fixtures = U(VLX_DOCUMENT_FIXTURES);
  const TProgramRun run =
      RunDriver({U("import"), U("rtf.vlx"), fixtures + U("/book.rtf"), U("--split=fontsize:16,14")});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(Tree(U("rtf.vlx")), (QStringList{U("1|book.rtf"), U("1|Alpha"), U("2|Beta"), U("1|Gamma")}));
  const TProject project = Dump(U("rtf.vlx"));
  ASSERT_EQ(project.Texts.size(), 4);
  EXPECT_EQ(project.Texts, (QStringList{U("Text before the headings."), U("Text of alpha."), U("Text of beta."),
                                        U("Text of gamma.")}));
  ASSERT_EQ(RunDriver({U("import"), U("rtf2.vlx"), fixtures + U("/book.rtf"), U("--split=outline:1,2")}).exitCode, 0);
  EXPECT_EQ(Tree(U("rtf2.vlx")), (QStringList{U("1|book.rtf"), U("1|Alpha"), U("2|Beta"), U("1|Gamma")}));
  const TProgramRun odt = RunDriver({U("import"), U("rtf.vlx"), fixtures + U("/book.odt")});
  EXPECT_EQ(odt.exitCode, 1);
  EXPECT_TRUE(odt.output.contains(fixtures + U("/book.odt: No importer is available for this type of file.")))
      << odt.output.toStdString();
}

// Compiled help and its project folder give the table of contents' tree: order, nesting and a
// URL topic; a script link keeps its text and is reported once for its page.
TEST_F(Driver, ChmAndItsProjectFolderGiveTheTreeOfTheTableOfContents) {
  const QString chm = Fixture("chm/help.chm");
  const TProgramRun run = RunDriver({U("import"), U("chm.vlx"), chm});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(U("Some parts of \"") + chm +
                                  U("\" were left out:\r\nintro.htm: links to scripts, inline data or local files "
                                    "kept their text without the link (1)")))
      << run.output.toStdString();
  const TProject compiled = Dump(U("chm.vlx"));
  EXPECT_EQ(compiled.Topics,
            QStringList({U("Introduction|0|Introduction|1||"), U("  Second page|0|Secondpage|2||"),
                         U("    Sub page|0|Subpage|3||"), U("Deep & far|0|Deepfar|4||"),
                         U("Web site|2|Website|5|http://www.example.com/help/|")}))
      << compiled.Output.toStdString();
  ASSERT_EQ(compiled.Texts.size(), 5);
  EXPECT_TRUE(compiled.Texts[0].contains(U("the second page"))) << compiled.Texts[0].toStdString();

  // The project folder: the same tree, with the context numbers of its #IVB and #STRINGS.
  ASSERT_EQ(RunDriver({U("import"), U("hhp.vlx"), Fixture("chm-hhp/help.hhp")}).exitCode, 0);
  EXPECT_EQ(Dump(U("hhp.vlx")).Topics,
            QStringList({U("Introduction|0|Introduction|10||"), U("  Second page|0|Secondpage|20||"),
                         U("    Sub page|0|Subpage|30||"), U("Deep & far|0|Deepfar|31||"),
                         U("Web site|2|Website|32|http://www.example.com/help/|")}));
  // A file that is no compiled help: the message with our reason, exit 1, nothing imported.
  Write(U("bad.chm"), "not a help file");
  const TProgramRun bad = RunDriver({U("import"), U("bad.vlx"), U("bad.chm")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.output.contains(U("Error importing CHM file - Can't decompile the CHM file\r\nThe file is not a "
                                    "compiled HTML Help file or cannot be read")))
      << bad.output.toStdString();
  EXPECT_TRUE(Dump(U("bad.vlx")).Topics.isEmpty());
}

// pandoc's book: one topic per navigation point, each chapter's text once, in its chapter.
TEST_F(Driver, PandocsEPubGivesOneTopicPerNavigationPointAndEachTextOnce) {
  const TProgramRun run = RunDriver({U("import"), U("epub.vlx"), Fixture("epub/book.epub")});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  const TProject book = Dump(U("epub.vlx"));
  QStringList captions;
  for (const QString& topic : book.Topics) captions << topic.section(u'|', 0, 0);
  EXPECT_EQ(captions, QStringList({U("Fixture Book"), U("Chapter One"), U("  Part of One"), U("Chapter Two"),
                                   U("  Part of Two")}))
      << book.Output.toStdString();
  ASSERT_EQ(book.Texts.size(), 5);
  const QString all = book.Texts.join(u'\n');
  for (const char* text : {"Text of chapter one", "Text of the part of one", "Text of chapter two",
                           "Text of the part of two"})
    EXPECT_EQ(all.count(U(text)), 1) << text << "\n" << all.toStdString();
  EXPECT_TRUE(book.Texts[1].contains(U("Text of the part of one"))) << book.Texts[1].toStdString();
  EXPECT_TRUE(book.Texts[3].contains(U("Text of the part of two"))) << book.Texts[3].toStdString();
}

// Every file below aFolder, as paths relative to it.
QStringList FilesBelow(const QString& aFolder) {
  QStringList files;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(aFolder).relativeFilePath(it.next());
  files.sort();
  return files;
}

// Hostile books and packages: a clear message, and no file appears outside the import's work
// folder (the temporary folder and the home folder keep what they had; the work folders are gone).
TEST_F(Driver, HostileBooksAndPackagesWriteNothingOutsideTheirWorkFolder) {
  ASSERT_EQ(RunDriver({U("dictionaries")}).exitCode, 0);  // the settings a first run writes
  const QStringList before = FilesBelow(FDir.path());
  struct TCase {
    QStringList Arguments;
    int ExitCode;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {{U("import"), U("p.vlx"), Fixture("hostile/hostile-names.epub")}, 0, "Some parts of \""},
      {{U("import"), U("p.vlx"), Fixture("hostile/hostile-paths.epub")}, 0, "Some parts of \""},
      {{U("import"), U("p.vlx"), Fixture("hostile/hostile-link.epub")}, 0, "Some parts of \""},
      {{U("import"), U("p.vlx"), Fixture("hostile/not-a-zip.epub")},
       1,
       "Error importing ePub file: Can't decompile the ePub file\r\nThe archive \""},
      {{U("dictionaries"), U("--install=") + U(VLX_DICTIONARY_PACKAGES "/escape.oxt")},
       1,
       "[X] The specified dictionary couldn't be loaded: the dictionaries.xcu file structure is invalid."},
  };
  for (const TCase& c : cases) {
    const TProgramRun run = RunDriver(c.Arguments);
    EXPECT_EQ(run.exitCode, c.ExitCode) << c.Arguments.last().toStdString() << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(U(c.Message))) << run.output.toStdString();
  }
  QStringList after = FilesBelow(FDir.path());
  after.removeAll(U("p.vlx"));
  EXPECT_EQ(after, before);
  for (const char* name : {"/tmp/vlx-import-absolute.txt", "/escaped.txt"}) EXPECT_FALSE(QFileInfo::exists(U(name)));
}

// The decompiler stub's project file, RTF and picture: topics with their context strings and
// numbers, keywords split at the project's separator, one picture item, jumps and a hot picture.
TEST_F(Driver, WinHelpThroughTheDecompilerGivesTopicsKeywordsLinksAndPictures) {
  const QString tool = QDir(U(VLX_TESTDRIVER_DIR)).filePath(U("Vendors/helpdeco/helpdeco"));
  // A stub an interrupted run left is replaced; any other decompiler there is left alone.
  if (QFileInfo::exists(tool)) {
    QFile left(tool), stub(U(VLX_HELPDECO_STUB));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly) && stub.open(QIODevice::ReadOnly));
    ASSERT_EQ(left.readAll(), stub.readAll()) << "a decompiler is installed beside the driver";
    ASSERT_TRUE(QFile::remove(tool));
  }
  ASSERT_TRUE(QDir().mkpath(QFileInfo(tool).absolutePath()));
  struct TRemove {
    QString FTool;
    ~TRemove() {
      QFile::remove(FTool);
      QDir().rmdir(QFileInfo(FTool).absolutePath());
    }
  } remove{tool};
  // Missing: the run fails with the decompiler's path.
  Write(U("help.hlp"), "?_\x03\x00 a help file");
  const TProgramRun missing = RunDriver({U("import"), U("missing.vlx"), U("help.hlp")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.output.contains(U("Error importing HLP file - Can't decompile the HLP file\r\nThe WinHelp "
                                        "decompiler \"") +
                                      tool + U("\" doesn't exist.")))
      << missing.output.toStdString();

  ASSERT_TRUE(QFile::copy(U(VLX_HELPDECO_STUB), tool));
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  FEnvironment.insert(U("VLX_HELPDECO_FIXTURE"), Fixture("winhelp"));
  const TProgramRun run = RunDriver({U("import"), U("help.vlx"), U("help.hlp")});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(U("missing.rtf: the file does not exist"))) << run.output.toStdString();
  const TProject help = Dump(U("help.vlx"));
  ASSERT_EQ(help.Topics.size(), 4) << help.Output.toStdString();
  // "Printing:Setup;Fonts" with the separator ":" gives Setup under Printing, and Fonts.
  EXPECT_EQ(help.Topics[0], U("Introduction|0|ctx_intro|10||Setup;Fonts;"));
  EXPECT_EQ(help.Topics[1], U("Second Topic|0|ctx_two|20||Setup;"));
  // A page without a "#" footnote: a generated 32-character help id.
  EXPECT_TRUE(help.Topics[2].startsWith(U("Third Topic|0|"))) << help.Topics[2].toStdString();
  EXPECT_EQ(help.Topics[2].section(u'|', 2, 2).size(), 32);
  EXPECT_TRUE(help.Topics[3].startsWith(U("Second Again|0|ctx_two"))) << help.Topics[3].toStdString();
  EXPECT_EQ(help.Keywords, QStringList({U("Fonts"), U("Printing"), U("  Setup"), U("Setup")}));
  EXPECT_EQ(help.Pictures, QStringList{U("logo.png")});
  // The text without its title; the picture references are gone (the pictures took their place).
  EXPECT_TRUE(help.Texts[0].startsWith(U("Intro text. See the second topic"))) << help.Texts[0].toStdString();
  EXPECT_FALSE(help.Texts[0].contains(U("bmc")) || help.Texts[0].contains(U("bml"))) << help.Texts[0].toStdString();
  // The jump to a known context string links its topic, the other stays text; on the second page
  // the text jump and the logo after its jump target both link the introduction.
  EXPECT_EQ(help.Html[0].count(U("href=\"topiclink,")), 1) << help.Html[0].toStdString();
  QStringList targets;
  QRegularExpressionMatchIterator links = QRegularExpression(U("href=\"(topiclink,[0-9A-F]+)\"")).globalMatch(help.Html[1]);
  while (links.hasNext()) targets << links.next().captured(1);
  ASSERT_EQ(targets.size(), 2) << help.Html[1].toStdString();
  EXPECT_EQ(targets[0], targets[1]);
  EXPECT_NE(targets[0], QString());
}

}  // namespace
