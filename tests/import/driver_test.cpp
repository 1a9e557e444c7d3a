// vlx6-testdriver through the real programs: an RTF split by the driver and the tree a vlx6 script
// prints from the saved project, and the dictionaries an opened project enables again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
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

  QTemporaryDir FDir;
  QProcessEnvironment FEnvironment;
};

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

// Word documents come in through LibreOffice: a DOC keeps its outline levels; LibreOffice's RTF of a
// DOCX carries none, so that one is split by its headings' font sizes.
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
}

}  // namespace
