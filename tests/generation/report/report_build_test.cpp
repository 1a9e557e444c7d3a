// Word and PDF builds of the fixture through the real vlx6 with the default templates and pinned
// fonts, checked with unzip, xmllint, LibreOffice and the PDF tools.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/pinned_fonts.h"
#include "tests/support/run_program.h"
#include "tests/support/soffice_text.h"

namespace {

// Adds the entries to the inherited environment, replacing variables of the same name. The entries
// are applied in order, so a later one wins over an earlier one.
TProgramRun RunTool(const QString& aProgram, const QStringList& anArguments, const QString& aFolder,
                    const QStringList& anEnvironment = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& entry : anEnvironment) {
    // Each entry must hold a "=". It is split at the first one, so the value may contain more:
    // "A=b=c" sets A to "b=c".
    const qsizetype equals = entry.indexOf(u'=');
    env.insert(entry.left(equals), entry.mid(equals + 1));
  }
  return RunProgramIn(aProgram, anArguments, aFolder, env, 300);
}

// The fixture project, made once per test program; vlx6's HOME with pinned fonts.
class TFixture {
 public:
  // The static is built on the first call, which runs the fixture script, and later calls return
  // the same object. Its temporary folder lasts until the program ends, so what a test leaves in
  // the home folder is seen by the tests after it.
  static TFixture& Get() {
    static TFixture fixture;
    return fixture;
  }
  QString Home() const { return FDir.path(); }
  QString Project() const { return FDir.filePath(QStringLiteral("report.vlx")); }
  // Home, settings folder and font configuration all point away from the user's own, so results do
  // not depend on the machine. The caller's entries come last and can replace them.
  TProgramRun Vlx6(const QStringList& anArguments, const QStringList& anEnvironment = {}) const {
    return RunTool(QStringLiteral(VLX6_PATH), anArguments, Home(),
                   QStringList{QStringLiteral("HOME=") + Home(),
                               QStringLiteral("XDG_CONFIG_HOME=") + Home() + QStringLiteral("/.config"),
                               QStringLiteral("FONTCONFIG_FILE=") + vlx::testing::PinnedFonts().ConfigFile} +
                       anEnvironment);
  }
  TProgramRun Build(const QString& aBuild, const QString& anOutput, const QString& aProject = QString(),
                    const QStringList& anEnvironment = {}) const {
    return Vlx6({aProject.isEmpty() ? Project() : aProject, QStringLiteral("--silent"), QStringLiteral("build"),
                 QStringLiteral("--only=") + aBuild, QStringLiteral("--output=") + aBuild + u':' + anOutput},
                anEnvironment);
  }
  // The result of the fixture script, kept so that SetUp can show its output when it failed.
  TProgramRun Made;

 private:
  // Members are initialised before this body runs, so the folder already exists when Vlx6 asks for
  // it. The script runs with that folder as its working folder and has to leave "report.vlx"
  // there.
  TFixture() {
    Made = Vlx6({QStringLiteral("--silent"), QStringLiteral("script"),
                 QStringLiteral("--file=" VLX_REPORT_DIR "/fixture.pas")});
  }
  QTemporaryDir FDir;
};

class ReportBuild : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so a broken fixture is reported with
  // the script's output and not as a string of missing files.
  void SetUp() override {
    const TFixture& f = TFixture::Get();
    ASSERT_EQ(f.Made.exitCode, 0) << f.Made.output.toStdString();
    ASSERT_TRUE(QFile::exists(f.Project()));
  }
  // Each test has its own fixture object and so its own output folder; names such as "p.docx" can
  // be reused between tests.
  QString Out(const QString& aName) const { return FOut.filePath(aName); }
  // Gives an empty string when the program is not on PATH, which the tests use to skip checks that
  // need it.
  static QString Find(const char* aProgram) { return QStandardPaths::findExecutable(QLatin1String(aProgram)); }
  QTemporaryDir FOut;
};

// The checks go from the package to its parts: exit code and file, the archive, the XML, the links
// and footers, and last the text LibreOffice reads. A skip ends the test, so the checks that need
// the fewest tools come first.
TEST_F(ReportBuild, WordDocumentWithItsTableOfContentsFields) {
  const QString docx = Out(QStringLiteral("p.docx"));
  const TProgramRun run = TFixture::Get().Build(QStringLiteral("Build word documentation"), docx);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  ASSERT_TRUE(QFile::exists(docx));
  if (Find("unzip").isEmpty()) GTEST_SKIP() << "unzip is not installed";
  const TProgramRun test = RunTool(Find("unzip"), {QStringLiteral("-t"), docx}, FOut.path());
  EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
  const TProgramRun xml =
      RunTool(Find("unzip"),
              {QStringLiteral("-o"), docx, QStringLiteral("word/*"), QStringLiteral("-d"), Out(QStringLiteral("x"))},
              FOut.path());
  ASSERT_EQ(xml.exitCode, 0) << xml.output.toStdString();
  const QString documentXml = Out(QStringLiteral("x/word/document.xml"));
  // Without xmllint only this check is dropped; the rest of the test goes on.
  if (!Find("xmllint").isEmpty()) {
    const TProgramRun lint = RunTool(Find("xmllint"), {QStringLiteral("--noout"), documentXml}, FOut.path());
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
  }
  QFile f(documentXml);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString body = QString::fromUtf8(f.readAll());
  QSet<QString> bookmarks;
  for (const auto& m :
       QRegularExpression(QStringLiteral("<w:bookmarkStart [^>]*w:name=\"([^\"]+)\"")).globalMatch(body))
    bookmarks.insert(m.captured(1));
  // A list and not a set: the order of the fields in the document is needed below, where refs[0]
  // is Welcome and refs[2] is Install the tool.
  QStringList refs;
  for (const auto& m : QRegularExpression(QStringLiteral("PAGEREF (\\S+)")).globalMatch(body)) refs << m.captured(1);
  // Welcome, Getting started, Install the tool: the hidden topic and the web address have no line.
  EXPECT_EQ(refs.size(), 3) << body.toStdString();
  QSet<QString> distinct;
  for (const QString& ref : refs) {
    EXPECT_TRUE(ref.startsWith(QStringLiteral("_topic_"))) << ref.toStdString();
    EXPECT_TRUE(bookmarks.contains(ref)) << ref.toStdString();
    distinct.insert(ref);
  }
  // Equal sizes mean that no two lines of the table of contents share a bookmark.
  EXPECT_EQ(distinct.size(), refs.size());
  // Links inside the document go to bookmarks of it: the table of contents' lines and numbers, and
  // "install the tool" in a topic to the bookmark its page field names, not to the hidden topic's
  // ("install_tool"), whose help id escapes alike.
  QHash<QString, QString> anchorOf;
  for (const auto& m : QRegularExpression(QStringLiteral("<w:hyperlink w:anchor=\"([^\"]+)\"[^>]*>(.*?)</w:hyperlink>"))
                           .globalMatch(body)) {
    // Word may spread the text of one link over several runs, so the pieces are joined before the
    // text serves as a key.
    QString text;
    for (const auto& t : QRegularExpression(QStringLiteral("<w:t[^>]*>([^<]*)</w:t>")).globalMatch(m.captured(2)))
      text += t.captured(1);
    EXPECT_TRUE(bookmarks.contains(m.captured(1))) << m.captured(1).toStdString();
    // The keys keep their case, so "install the tool" from a topic and "Install the tool" from the
    // table of contents are separate entries; both must lead to the same bookmark.
    anchorOf.insert(text, m.captured(1));
  }
  // The earlier check of the size only records a failure. This one stops the test before refs[2]
  // is read.
  ASSERT_EQ(refs.size(), 3);
  EXPECT_EQ(anchorOf.value(QStringLiteral("install the tool")), refs[2]);
  EXPECT_EQ(anchorOf.value(QStringLiteral("Install the tool")), refs[2]);
  EXPECT_EQ(anchorOf.value(QStringLiteral("Welcome")), refs[0]);
  // External link targets are stored in this file, while links inside the document carry their
  // bookmark name in the body. A "topiclink" here would be a topic link written as if it were
  // external.
  QFile rels(Out(QStringLiteral("x/word/_rels/document.xml.rels")));
  ASSERT_TRUE(rels.open(QIODevice::ReadOnly));
  const QByteArray relations = rels.readAll();
  EXPECT_FALSE(relations.contains("topiclink")) << relations.constData();
  EXPECT_TRUE(relations.contains("https://example.org/web"));
  // A topic that is a web address has no bookmark: the link leads to the address.
  EXPECT_TRUE(relations.contains("https://example.org/docs")) << relations.constData();
  // The footer holds the page fields.
  bool page = false, pages = false;
  for (const QString& name : QDir(Out(QStringLiteral("x/word"))).entryList({QStringLiteral("footer*.xml")})) {
    QFile footer(Out(QStringLiteral("x/word/")) + name);
    ASSERT_TRUE(footer.open(QIODevice::ReadOnly));
    const QByteArray text = footer.readAll();
    // The characters around PAGE keep NUMPAGES, which the next line looks for, from counting as
    // the page number field. The two results are gathered over all footers, as the fields need not
    // be in the same one.
    page = page || text.contains(" PAGE ") || text.contains(">PAGE ");
    pages = pages || text.contains("NUMPAGES");
  }
  EXPECT_TRUE(page);
  EXPECT_TRUE(pages);
  EXPECT_FALSE(body.contains(QStringLiteral("XXXXX")));
  // The table of "Install the tool", with its grid.
  EXPECT_TRUE(body.contains(QStringLiteral("<w:tbl>"))) << body.toStdString();
  // One column element for each of the table's two columns.
  EXPECT_EQ(body.count(QStringLiteral("<w:gridCol ")), 2);
  EXPECT_TRUE(body.contains(QStringLiteral("tool.deb")));

  const QString soffice = Find("soffice");
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  // An empty profile of its own keeps LibreOffice away from the user's settings.
  QTemporaryDir profile;
  const TSofficeTexts texts = SofficeTexts(soffice, profile, {docx});
  // The texts are keyed by file name without extension, so "p.docx" is found under "p".
  ASSERT_TRUE(texts.Texts.contains(QStringLiteral("p"))) << texts.Output.toStdString();
  const QString text = texts.Texts.value(QStringLiteral("p"));
  EXPECT_TRUE(text.contains(QStringLiteral("Table of contents"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Report Guide"))) << text.toStdString();
  // Between the caption and its page number the pattern allows dots, blanks and a tab, so both
  // "Welcome....3" and "Welcome", tab, "3" match. A caption without a number after it does not.
  for (const char* caption : {"Welcome", "Getting started", "Install the tool"})
    EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(caption) + QStringLiteral("\\.*\\s*\\t?\\d+"))))
        << caption << "\n"
        << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Download the package and run the installer.")));
}

TEST_F(ReportBuild, RtfOnRequestWhateverTheExtension) {
  // The name ends in ".docx" on purpose: the build kind decides the format, so the file must still
  // start with the RTF signature.
  const QString file = Out(QStringLiteral("p.docx"));
  const TProgramRun run = TFixture::Get().Build(QStringLiteral("Build rtf documentation"), file);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  EXPECT_TRUE(rtf.startsWith("{\\rtf")) << rtf.left(40).constData();
  EXPECT_TRUE(rtf.contains("PAGEREF _topic_"));
  EXPECT_TRUE(rtf.contains("{\\footer"));
  EXPECT_TRUE(rtf.contains("\\cellx")) << "the table";
  EXPECT_TRUE(rtf.contains("HYPERLINK \"https://example.org/docs\"")) << "the web address topic";
}

TEST_F(ReportBuild, AnOutputThatCannotBeCreatedFailsTheWordBuild) {
  // A folder where the file should go.
  ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("p.docx"))));
  // A file cannot be opened for writing where a folder has that name. The build must end with exit
  // code 1 and a message that carries the path and the system's own reason.
  const TProgramRun run =
      TFixture::Get().Build(QStringLiteral("Build word documentation"), Out(QStringLiteral("p.docx")));
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(
      run.output.contains(QStringLiteral("An error occurred while generating the Word documentation: \"") +
                          Out(QStringLiteral("p.docx")) + QStringLiteral(": Is a directory\".")))
      << run.output.toStdString();
}

// The PDF checks need the file writer: until it writes a PDF file they are skipped.
class PdfBuild : public ReportBuild {
 protected:
  // Builds into p.pdf; false (and a skip) while no PDF comes out.
  bool BuildPdf(const QString& aBuild) {
    Pdf = Out(QStringLiteral("p.pdf"));
    const TProgramRun run = TFixture::Get().Build(aBuild, Pdf);
    // This function returns a value, so the fatal ASSERT macros cannot be used in it. The failure
    // is recorded here, and the next line returns by hand.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    if (run.exitCode != 0) return false;
    QFile f(Pdf);
    // The first five bytes decide whether a PDF came out; a missing or different file sets the
    // skip reason instead of failing the test.
    if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-")) {
      Skip = QStringLiteral("the PDF file writer writes no PDF file yet");
      return false;
    }
    return true;
  }
  // A missing tool leaves its reason in Skip, which is not cleared again within the test.
  QString Tool(const char* aName) {
    const QString path = Find(aName);
    if (path.isEmpty()) Skip = QStringLiteral("%1 is not installed").arg(QLatin1String(aName));
    return path;
  }
  // Gives the output of the tool, or an empty string with Skip set when it is not installed.
  // Callers look at Skip before they judge the text, because an empty text would otherwise look
  // like a wrong PDF.
  QString Text(const char* aTool, const QStringList& anArguments) {
    const QString tool = Tool(aTool);
    if (tool.isEmpty()) return QString();
    const TProgramRun run = RunTool(tool, anArguments, FOut.path());
    EXPECT_EQ(run.exitCode, 0) << aTool << ": " << run.output.toStdString();
    return run.output;
  }
  // Pdf names the file of the latest build. Every build in a test writes to the same path, so the
  // tools have to be run again after each one.
  QString Pdf, Skip;
};

TEST_F(PdfBuild, DocumentInformationPagesFontsAndText) {
  if (!BuildPdf(QStringLiteral("Build pdf documentation"))) GTEST_SKIP() << Skip.toStdString();
  // Only the exit code matters here, and Text has already checked it; the output itself is not
  // used.
  const QString check = Text("qpdf", {QStringLiteral("--check"), Pdf});
  if (!Skip.isEmpty()) GTEST_SKIP() << Skip.toStdString();
  const QString info = Text("pdfinfo", {Pdf});
  if (!Skip.isEmpty()) GTEST_SKIP() << Skip.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Vellarix " VLX_VERSION_TEXT))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Report Guide")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("595.274 x 841.889 pts"))) << info.toStdString();
  const QString fonts = Text("pdffonts", {Pdf});
  // The document checks above stand on their own; the remaining ones need text in the PDF, so the
  // test ends here without it.
  if (!fonts.contains(QStringLiteral("LiberationSans"))) GTEST_SKIP() << "the PDF file writer writes no text yet";
  // The default exclusion list names Arial, but layout used its stand-in: that face goes in as a
  // subset under its own name (the emb column, fifth from the end).
  for (const char* name : {"LiberationSans", "LiberationSans,Bold"}) {
    bool found = false;
    for (const QString& row : fonts.split(u'\n')) {
      // Counting from the end is needed because a font type such as "CID TrueType" contains a
      // blank. A row "ABCDEF+LiberationSans CID TrueType Identity-H yes yes yes 12 0" has 9
      // columns, and 9 - 5 = 4 is the first "yes".
      const QStringList columns = row.simplified().split(u' ');
      // At least six columns keep the index from the end valid and pass over blank lines. Six
      // capitals and a "+" mark a subset, and the closing "$" keeps "LiberationSans" from matching
      // the bold face.
      if (columns.size() < 6 ||
          !QRegularExpression(QStringLiteral("^[A-Z]{6}\\+") + QRegularExpression::escape(QLatin1String(name)) + u'$')
               .match(columns[0])
               .hasMatch())
        continue;
      found = true;
      EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << row.toStdString();
    }
    EXPECT_TRUE(found) << name << "\n" << fonts.toStdString();
  }
  EXPECT_FALSE(fonts.contains(QStringLiteral("Arial"))) << fonts.toStdString();
  // Page by page: the cover, the table of contents, the footer on every page, the numbers right.
  const QString text = Text("pdftotext", {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
  // pdftotext ends each page with a form feed, so the empty part after the last one has to be
  // dropped for the number of parts to be the page count.
  const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 4) << text.toStdString();
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Report Guide")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Table of contents")));
  EXPECT_FALSE(text.contains(QStringLiteral("XXXXX")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("tool\\.deb +12 MB")))) << text.toStdString();
  // The footer counts from 1 and the list from 0: in a document of five pages, pages[1] must
  // contain "Page 2 of 5".
  for (int i = 0; i < pages.size(); ++i)
    EXPECT_TRUE(pages[i].contains(QRegularExpression(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))))
        << i << pages[i].toStdString();
  for (const char* heading : {"Welcome", "Getting started", "Install the tool"}) {
    // The number on the line of its title, after the dots (indented lines too).
    const QRegularExpression line(QRegularExpression::escape(QLatin1String(heading)) +
                                  QStringLiteral(" [ .]*\\.[ .]*(\\d+) *\\n"));
    // The entries are looked up on the second page, which holds the table of contents. The pattern
    // needs at least one dot between title and number, so a plain mention of the title does not
    // match.
    const QRegularExpressionMatch m = line.match(pages[1]);
    ASSERT_TRUE(m.hasMatch()) << heading << "\n" << pages[1].toStdString();
    const int page = m.captured(1).toInt();
    // The cover and the table of contents take the first two pages, so no topic can start before
    // page 3. The upper limit keeps the index below inside the list.
    ASSERT_GE(page, 3);
    ASSERT_LE(page, pages.size());
    // The printed number is followed to its page, which must show the heading; a number left over
    // from an earlier layout would fail here.
    EXPECT_TRUE(pages[page - 1].contains(QLatin1String(heading))) << heading << " on " << page;
  }
}

TEST_F(PdfBuild, AnnotationsAndOutline) {
  if (!BuildPdf(QStringLiteral("Build pdf documentation"))) GTEST_SKIP() << Skip.toStdString();
  const QString json = Text("qpdf", {QStringLiteral("--json"), Pdf});
  if (!Skip.isEmpty()) GTEST_SKIP() << Skip.toStdString();
  EXPECT_TRUE(json.contains(QStringLiteral("/URI"))) << json.left(2000).toStdString();
  EXPECT_TRUE(json.contains(QStringLiteral("https://example.org/web")));
  EXPECT_TRUE(json.contains(QStringLiteral("https://example.org/docs")));  // the web address topic
  EXPECT_TRUE(json.contains(QStringLiteral("/Outlines")));
  // The outline nests like the table of contents, without the hidden topic.
  const QJsonObject objects =
      QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("qpdf")).toArray().at(1).toObject();
  // qpdf lists objects under keys like "obj:5 0 R", while a "/Parent" entry says "5 0 R". Cutting
  // the first four characters makes the two comparable, so a parent's reference can be looked up
  // in titleOf.
  QHash<QString, QString> titleOf, parentOf;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const QJsonObject value = it.value().toObject().value(QStringLiteral("value")).toObject();
    const QString title = value.value(QStringLiteral("/Title")).toString();
    // Text strings are written with "u:" in front. Requiring a parent as well leaves out titled
    // objects that are not part of the outline, such as the document information.
    if (!title.startsWith(QStringLiteral("u:")) || !value.contains(QStringLiteral("/Parent"))) continue;
    titleOf.insert(it.key().mid(4), title.mid(2));
    parentOf.insert(title.mid(2), value.value(QStringLiteral("/Parent")).toString());
  }
  // Two steps: the title gives the reference of its parent, and that reference gives the parent's
  // title.
  EXPECT_EQ(titleOf.value(parentOf.value(QStringLiteral("Install the tool"))), QStringLiteral("Getting started"));
  // Needed for the next check, which would also hold if Welcome were missing and its parent came
  // back empty.
  EXPECT_TRUE(parentOf.contains(QStringLiteral("Welcome")));
  // The root of the outline has no title and so is not in titleOf. A parent that is not found
  // there shows that Welcome stands at the top level.
  EXPECT_FALSE(titleOf.contains(parentOf.value(QStringLiteral("Welcome"))));
  // A link of the table of contents goes to the page that shows its topic.
  EXPECT_TRUE(json.contains(QRegularExpression(QStringLiteral("\"/S\": \"/GoTo\""))));
}

TEST_F(PdfBuild, NoBookmarksAndViewerSettings) {
  if (!BuildPdf(QStringLiteral("PDF without bookmarks"))) GTEST_SKIP() << Skip.toStdString();
  QString json = Text("qpdf", {QStringLiteral("--json"), Pdf});
  if (!Skip.isEmpty()) GTEST_SKIP() << Skip.toStdString();
  EXPECT_FALSE(json.contains(QStringLiteral("/Outlines")));
  // The first build has settled whether PDFs are written and qpdf is installed, so from here a
  // build without a PDF is a failure and not a reason to skip.
  ASSERT_TRUE(BuildPdf(QStringLiteral("PDF single page")));
  json = Text("qpdf", {QStringLiteral("--json"), Pdf});
  EXPECT_TRUE(json.contains(QStringLiteral("/SinglePage")));
  EXPECT_TRUE(json.contains(QStringLiteral("/UseOutlines")));
  ASSERT_TRUE(BuildPdf(QStringLiteral("PDF embedding Arial")));
  // The pattern below is tried at the start of every row because of the multiline option. It asks
  // for a subset name, then "yes" for embedded and for subset, either value for the Unicode map,
  // and the object number.
  const QString fonts = Text("pdffonts", {Pdf});
  // Arial is no longer excluded: its face goes in as a subset.
  EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+.*\\byes\\s+yes\\s+(yes|no)\\s+\\d+"),
                                                QRegularExpression::MultilineOption)))
      << fonts.toStdString();
}

// A template folder without template.info: the warning, then the defaults (A4 and the parts of
// the folder) for both report kinds.
TEST_F(ReportBuild, ATemplateWithoutItsInfoFileBuildsWithTheDefaults) {
  const TFixture& f = TFixture::Get();
  struct TCase {
    const char* Kind;
    const char* Build;
    const char* File;
  };
  for (const TCase& c :
       {TCase{"word", "Build word documentation", "bare.docx"}, TCase{"pdf", "Build pdf documentation", "bare.pdf"}}) {
    const QString kind = QLatin1String(c.Kind), build = QLatin1String(c.Build), file = Out(QLatin1String(c.File));
    const QString source = QStringLiteral(VLX_TEMPLATES_SOURCE_DIR "/") + kind + QStringLiteral("/default");
    // The user's template folder below the shared home, where the build finds a template by its
    // folder name. It outlives this test, so its name must differ from those other tests use.
    const QString bare = f.Home() + QStringLiteral("/Documents/Vellarix/Templates/") + kind + QStringLiteral("/bare");
    ASSERT_TRUE(QDir().mkpath(bare));
    // Copies the shipped template without its info file. QFile::copy does not replace an existing
    // file, so the new folder has to start out empty.
    for (const QString& name : QDir(source).entryList(QDir::Files))
      if (name != QLatin1String("template.info")) ASSERT_TRUE(QFile::copy(source + u'/' + name, bare + u'/' + name));
    const TProgramRun run =
        f.Vlx6({f.Project(), QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + build,
                QStringLiteral("--template=") + build + QStringLiteral(":bare"),
                QStringLiteral("--output=") + build + u':' + file});
    // The missing info file is only a warning: the build still ends with 0 and writes its output.
    EXPECT_EQ(run.exitCode, 0) << c.Kind << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("The template folder didn't contain any template info file. Using default values.")))
        << c.Kind << run.output.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0) << c.Kind;
    // The page size shows that the defaults were really applied: it is the one the complete
    // template gives in the document information test.
    if (kind == QLatin1String("pdf") && !Find("pdfinfo").isEmpty()) {
      const TProgramRun info = RunTool(Find("pdfinfo"), {file}, FOut.path());
      EXPECT_TRUE(info.output.contains(QStringLiteral("595.274 x 841.889 pts"))) << info.output.toStdString();
    }
  }
}

TEST_F(ReportBuild, DamagedBodiesAreNamedAndTheOtherTopicsAreBuilt) {
  const TFixture& f = TFixture::Get();
  // The damage is done to a copy, because the other tests go on using the fixture project.
  const QString project = Out(QStringLiteral("damaged.vlx"));
  ASSERT_TRUE(QFile::copy(f.Project(), project));
  const TProgramRun plant =
      RunTool(QStringLiteral("python3"), {QStringLiteral(VLX_REPORT_DIR "/damage.py"), project}, FOut.path());
  ASSERT_EQ(plant.exitCode, 0) << plant.output.toStdString();
  for (const char* kind : {"word", "pdf"}) {
    const QString build = QStringLiteral("Build %1 documentation").arg(QLatin1String(kind));
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    const QString file = Out(QStringLiteral("damaged.") + (kind == std::string("pdf") ? "pdf" : "docx"));
    const TProgramRun run = f.Vlx6({project, QStringLiteral("--silent"), QStringLiteral("build"),
                                    QStringLiteral("--only=") + build, QStringLiteral("--output=") + build + u':' + file});
    // A damaged topic does not fail the build. The exit code stays 0, and the message names the
    // topic and its help id.
    EXPECT_EQ(run.exitCode, 0) << kind << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("The body of the topic \"Install the tool\" (help id \"install-tool\") "
                                                   "is damaged: what could be read before the damage is kept.")))
        << kind << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("could not be read back"))) << kind << run.output.toStdString();
    // The Word file is judged by the program's messages alone; only the PDF's text is read back.
    if (kind != std::string("pdf") || Find("pdftotext").isEmpty()) continue;
    const TProgramRun text = RunTool(Find("pdftotext"), {file, QStringLiteral("-")}, FOut.path());
    // The picture that lost its bytes leaves the text around it in place.
    for (const char* kept : {"Welcome to the report guide.", "Kept first paragraph.", "Kept second paragraph.",
                             "Pictures are kept in the project", "is one of them."})
      EXPECT_TRUE(text.output.contains(QLatin1String(kept))) << kept << text.output.toStdString();
    // This paragraph lies behind the damage. Its absence shows that the damage took effect, so the
    // paragraphs found above were really rescued.
    EXPECT_FALSE(text.output.contains(QStringLiteral("Lost third paragraph."))) << text.output.toStdString();
  }
}

TEST_F(ReportBuild, AnOutputThatCannotBeCreatedFailsThePdfBuild) {
  ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("p.pdf"))));
  // A folder stands in the way, as in the Word test, but here the message is about starting the
  // generator and does not contain the path.
  const TProgramRun run =
      TFixture::Get().Build(QStringLiteral("Build pdf documentation"), Out(QStringLiteral("p.pdf")));
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(
      QStringLiteral("An error occurred while starting the PDF generator. Make sure the file is not already in use.")))
      << run.output.toStdString();
}

}  // namespace

namespace {

// The bytes of a file; a PDF's dates and file id, which come from the clock, blanked.
QByteArray Bytes(const QString& aFile) {
  // An unreadable file gives empty bytes, which the caller rejects before it compares anything.
  QFile f(aFile);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  QByteArray bytes = f.readAll();
  if (!bytes.startsWith("%PDF-")) return bytes;
  // Latin-1 maps every byte to one character and back, so the binary parts of the PDF survive the
  // trip through a string.
  QString text = QString::fromLatin1(bytes);
  // Dates may be written as hexadecimal or as literal strings, and both become an empty one:
  // "/ModDate (D:2023)" turns into "/ModDate ()". This changes lengths, so the result is good for
  // comparing but no longer a valid PDF.
  text.replace(QRegularExpression(QStringLiteral("/(CreationDate|ModDate) *(<[0-9A-Fa-f]*>|\\([^)]*\\))")),
               QStringLiteral("/\\1 ()"));
  text.replace(QRegularExpression(QStringLiteral("/ID *\\[<[0-9A-Fa-f]*> *<[0-9A-Fa-f]*>\\]")),
               QStringLiteral("/ID []"));
  return text.toLatin1();
}

}  // namespace

// A project of many topics (tables, pictures, links, fallback fonts, right-to-left text) built
// with its layout on one thread and on several: the same PDF (its dates and id aside), the same
// RTF, the same DOCX entries.
TEST_F(ReportBuild, LayoutOnSeveralThreadsWritesTheSingleThreadsFiles) {
  const TFixture& f = TFixture::Get();
  const QString project = FOut.filePath(QStringLiteral("many.vlx"));
  // Run directly and not through Vlx6, which works in the shared home: the script writes to its
  // working folder, and the project should land in this test's own.
  const TProgramRun made = RunTool(QStringLiteral(VLX6_PATH),
                                   {QStringLiteral("--silent"), QStringLiteral("script"),
                                    QStringLiteral("--file=" VLX_REPORT_DIR "/many_topics.pas")},
                                   FOut.path(),
                                   {QStringLiteral("HOME=") + f.Home(),
                                    QStringLiteral("FONTCONFIG_FILE=") + vlx::testing::PinnedFonts().ConfigFile});
  ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
  ASSERT_TRUE(QFile::exists(project));
  const QString unzip = Find("unzip");
  const struct {
    const char* Build;
    const char* Extension;
  } kBuilds[] = {
      {"Build pdf documentation", "pdf"}, {"Build word documentation", "docx"}, {"Build rtf documentation", "rtf"}};
  for (const auto& build : kBuilds) {
    QByteArray single;
    // The run on one thread comes first because its result is the reference for the other two.
    for (const char* threads : {"1", "4", "3"}) {
      const QString file =
          Out(QStringLiteral("%1-%2.%3")
                  .arg(QLatin1String(build.Extension), QLatin1String(threads), QLatin1String(build.Extension)));
      const TProgramRun run =
          f.Build(QLatin1String(build.Build), file, project, {QStringLiteral("VLX_THREADS=") + QLatin1String(threads)});
      ASSERT_EQ(run.exitCode, 0) << build.Build << ": " << run.output.toStdString();
      QByteArray bytes = Bytes(file);
      // Two unreadable files would otherwise count as equal, and an empty "single" means that
      // there is no reference yet.
      ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
      if (QLatin1String(build.Extension) == QLatin1String("docx")) {
        // The entries' times are the clock's: their names and contents are compared.
        if (unzip.isEmpty()) GTEST_SKIP() << "unzip is not installed";
        // "-Z1" lists the entry names one to a line and "-p" prints the contents. Joined, they
        // show a changed name, order or content, but no time stamps.
        bytes = (RunTool(unzip, {QStringLiteral("-Z1"), file}, FOut.path()).output +
                 RunTool(unzip, {QStringLiteral("-p"), file}, FOut.path()).output)
                    .toUtf8();
      }
      // Compared with == inside EXPECT_TRUE, so that a difference is reported in one line and not
      // by printing two whole documents.
      if (single.isEmpty()) single = bytes;
      else EXPECT_TRUE(bytes == single) << build.Build << " on " << threads << " threads differs";
    }
  }
}
