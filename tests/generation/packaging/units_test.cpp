// The packaging generators' own rules, in process: their pieces, the compilers' verdicts and
// arguments, where a compiler may come from, and the time limit of a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "generation/generator_chm.h"
#include "generation/generator_epub.h"
#include "generation/generator_info.h"
#include "generation/generator_mobi.h"
#include "generation/generator_qthelp.h"
#include "generation/outside_compiler.h"
#include "platform/rtl/environment.h"
#include "tests/generation/idle_scripter.h"
#include "tests/generation/generation_context.h"

namespace vlx::generation {
namespace {

// Wraps a fragment in two separator tags whose ids are "T-C" followed by S for start and E for
// end. After SplitHtml the tests fetch what lies between them under the part id "T-C".
QString Piece(const QString& aHtml) {
  return QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"T-CS\"/>") + aHtml +
         QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"T-CE\"/>");
}

// A template variable of the run with its default.
void SetVariable(TVlxGeneratorBase& aGenerator, const char* anId, const char* aKind, const char* aDefault) {
  // The template info is changed in a local variable and handed back with SetTemplateInfo at the
  // end. The variable is appended without looking for an existing one of the same id.
  TVlxTemplateInfo info = aGenerator.GeneratorInfo().TemplateInfo();
  TVlxTemplateVariableInfo variable;
  variable.id = QString::fromLatin1(anId);
  variable.kind = QString::fromLatin1(aKind);
  variable.default_ = QString::fromLatin1(aDefault);
  info.variables.append(variable);
  aGenerator.GeneratorInfo().SetTemplateInfo(info);
}

TEST(PackagingPieces, EPubPiecesUseIdAnchorsAndTheNoBreakSpaceCharacter) {
  // Declared before the generators, so it is destroyed after them.
  const TTestProjectObjects project;
  TVlxGeneratorEPub epub(TestGenerationContext(), std::make_shared<TIdleScripter>());
  TVlxGeneratorHtml html(TestGenerationContext(), std::make_shared<TIdleScripter>());
  // One source covers the edge cases: "&nbsp" with and without its semicolon, another entity that
  // has to stay, "name" in both letter cases on anchors, and a "name" on a paragraph, which is no
  // anchor and keeps it.
  const QString source = QStringLiteral(
      "<p>Ten&nbsp;metres &amp; more&nbsp</p><a name=\"top\"></a><a href=\"x.html\" NAME=\"n\">x</a>"
      "<p name=\"keep\">p</p>");
  // Both generators split the same text, so a difference between the two results below comes from
  // the generator and not from the input.
  epub.SplitHtml(Piece(source));
  html.SplitHtml(Piece(source));
  EXPECT_EQ(epub.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")),
            QStringLiteral(u"<p>Ten\u00A0metres &amp; more\u00A0</p><a id=\"top\"></a><a href=\"x.html\" id=\"n\">x</a>"
                           u"<p name=\"keep\">p</p>"));
  // The other generators keep the text as written.
  EXPECT_EQ(
      html.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")),
      QStringLiteral("<p>Ten&nbsp;metres &amp; more&nbsp</p><a name=\"top\"></a><a href=\"x.html\" NAME=\"n\">x</a>"
                     "<p name=\"keep\">p</p>"));
  // The ePub keeps its pages one folder below the output path, while the Mobi generator writes
  // them straight into it.
  EXPECT_EQ(epub.GetHtmlExportPath(), epub.OutputPath() + QStringLiteral("OEBPS/"));
  TVlxGeneratorMobi mobi(TestGenerationContext(), std::make_shared<TIdleScripter>());
  EXPECT_EQ(mobi.GetHtmlExportPath(), mobi.OutputPath());
}

TEST(PackagingPieces, ChmAnchorsKeepSpacesAndImageSizesBecomeInches) {
  const TTestProjectObjects project;
  TVlxGeneratorChm chm(TestGenerationContext(), std::make_shared<TIdleScripter>());
  // The link has a space on both sides of the "#": the one in the file name becomes "%20", the one
  // in the anchor stays a space.
  chm.SplitHtml(
      Piece(QStringLiteral("<a href=\"my page.html#an anchor\">a</a><img src=\"p.png\" width=\"100\" "
                           "height=\"50\" alt=\"\">")));
  // Without the variable the picture keeps its attributes.
  EXPECT_EQ(chm.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")),
            QStringLiteral("<a href=\"my%20page.html#an anchor\">a</a><img src=\"p.png\" width=\"100\" height=\"50\" "
                           "alt=\"\">"));

  SetVariable(chm, "SaveImgSizeAsInches", "bool", "1");
  struct TCase {
    const char* tag;
    const char* piece;
  };
  // Sizes are taken at 96 pixels to the inch: 100 / 96 gives 1.042 and 50 / 96 gives 0.521. An
  // existing style keeps its content behind the new width, "96px" counts as 96, and a picture
  // without a size is left as it is.
  const TCase cases[] = {
      {"<img src=\"p.png\" width=\"100\" height=\"50\" alt=\"\">",
       "<img src=\"p.png\" alt=\"\" style=\"width:1.042in;height:0.521in;\">"},
      {"<img src=\"p.png\" style=\"border:0\" width=\"96px\">", "<img src=\"p.png\" style=\"width:1.000in;border:0\">"},
      {"<img src=\"p.png\" alt=\"none\">", "<img src=\"p.png\" alt=\"none\">"},
  };
  for (const TCase& c : cases) {
    // A new generator for each case, so no piece split for an earlier case can answer for this
    // one.
    TVlxGeneratorChm run(TestGenerationContext(), std::make_shared<TIdleScripter>());
    SetVariable(run, "SaveImgSizeAsInches", "bool", "1");
    run.SplitHtml(Piece(QString::fromLatin1(c.tag)));
    EXPECT_EQ(run.GetHtmlPieceFromTopicPart(QStringLiteral("T-C")), QString::fromLatin1(c.piece)) << c.tag;
  }
}

TEST(PackagingCompilers, TheHtmlHelpWorkshopVerdictOnItsOutput) {
  struct TCase {
    const char* output;
    bool succeeded;
    const char* remains;
  };
  // Success hangs on the HHC5003 line, in either letter case: without it the first case fails,
  // with it the second passes. Any further "Error" line fails the run, as HHC3004 does, but a
  // warning such as HHC6000 does not.
  const TCase cases[] = {
      {"Compiling c:\\a.chm\r\n\r\nCompile time: 0 minutes", false, nullptr},
      {"HHC5003: Error: Compilation failed while compiling a.htm.\r\nDone", true, "Done"},
      {"hhc5003: error: Compilation failed.\r\nHHC3004: Error: bad file.", false, nullptr},
      {"HHC5003: Error: x.\r\nHHC6000: Warning: only a warning", true, "HHC6000: Warning: only a warning"},
  };
  for (const TCase& c : cases) {
    // A variable rather than a temporary, because the check edits the text in place: on success
    // the HHC5003 line is gone from it and the rest is left for the user.
    QString output = QString::fromLatin1(c.output);
    EXPECT_EQ(TVlxGeneratorChm::CheckCompilerOutput(output), c.succeeded) << c.output;
    // Failed cases have a null here, so their remaining text is not compared.
    if (c.remains) EXPECT_EQ(output, QString::fromLatin1(c.remains)) << c.output;
  }
  QTemporaryDir dir;
  const QString notChm = dir.filePath(QStringLiteral("a.chm"));
  QFile file(notChm);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The four letters that open a real CHM file, followed by nonsense: the signature alone must not
  // be enough. The file is closed before the check so that the bytes are on disk.
  file.write("ITSF but not really");
  file.close();
  EXPECT_FALSE(TVlxGeneratorChm::IsReadableChm(notChm));
  EXPECT_FALSE(TVlxGeneratorChm::IsReadableChm(dir.filePath(QStringLiteral("none.chm"))));
}

TEST(PackagingCompilers, TheKindleArgumentsAreSeparateWords) {
  struct TCase {
    const char* compression;
    int langId;
    const char* option;
    const char* locale;
  };
  // The low byte of the language id picks the locale: 0x040C and 0x0C0C both end in 0x0C and give
  // "fr". 0x0410 matches none of the other languages here and comes out as "en". An empty or
  // unknown compression name gives "-c1", the same as the standard one.
  const TCase cases[] = {
      {"No compression", 0x0409, "-c0", "en"},
      {"Standard compression", 0x040C, "-c1", "fr"},
      {"Kindle huffdic compression", 0x0C0C, "-c2", "fr"},
      {"", 0x0407, "-c1", "de"},
      {"something else", 0x0C0A, "-c1", "es"},
      {"Standard compression", 0x0410, "-c1", "en"},
  };
  // Paths with spaces stay single list entries without quotes. The project file is passed with its
  // full path, but the output after "-o" is cut to the bare file name, "a b.mobi".
  for (const TCase& c : cases)
    EXPECT_EQ(
        TVlxGeneratorMobi::KindleArguments(QStringLiteral("/out/my book/"), QStringLiteral("/out/my book/a b.mobi"),
                                           QString::fromLatin1(c.compression), c.langId),
        QStringList({QStringLiteral("/out/my book/content.opf"), QStringLiteral("-o"), QStringLiteral("a b.mobi"),
                     QString::fromLatin1(c.option), QStringLiteral("-locale"), QString::fromLatin1(c.locale)}))
        << c.compression << " " << c.langId;
}

// The ePub generator with its packing step reachable.
class TPackingEPub : public TVlxGeneratorEPub {
 public:
  using TVlxGeneratorEPub::PackageFiles;
  using TVlxGeneratorEPub::TVlxGeneratorEPub;
};

// A file that cannot be opened gives empty bytes, so a caller cannot tell it from an empty file
// and has to check the content as well.
QByteArray FileBytes(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing folders on the way. The ASSERT leaves only this helper, not the test that called
// it; the file is flushed and closed when it goes out of scope.
void PutFile(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// The entry names of an archive's central directory, in order, with their DOS date and time.
QStringList CentralNames(const QByteArray& aZip, QList<quint32>* aStamps = nullptr) {
  QStringList names;
  // Each central directory header is 46 fixed bytes followed by the name. The size check keeps the
  // reads at fixed offsets inside the array, and the next search starts behind the fixed part.
  for (qsizetype at = aZip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= aZip.size();
       at = aZip.indexOf("PK\x01\x02", at + 46)) {
    // ZIP numbers are little-endian, so the byte at the lower offset is the low one.
    const auto u16 = [&](qsizetype o) { return quint16(quint8(aZip[at + o]) | (quint8(aZip[at + o + 1]) << 8)); };
    // Offset 12 holds the time and offset 14 the date. The date goes into the upper 16 bits, the
    // same layout as the expected value in the packing test.
    if (aStamps) aStamps->append(quint32(u16(12)) | (quint32(u16(14)) << 16));
    // Offset 28 holds the length of the name, which starts right behind the fixed part.
    names << QString::fromUtf8(aZip.mid(at + 46, u16(28)));
  }
  return names;
}

TEST(PackagingQtHelp, TheCollectionProjectIsSplitIntoItsHelpFilesAndTheRegistering) {
  const QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QHelpCollectionProject version=\"1.0\">\n"
      "<assistant><title>A &amp; B</title></assistant>\n<docFiles>\n"
      "<generate><file><input>vlx.help.qhp</input><output> guide.qch </output></file>"
      "<file><input>sub/more.qhp</input><output>more &amp; less.qch</output></file></generate>\n"
      "<register><file>guide.qch</file></register>\n</docFiles>\n</QHelpCollectionProject>\n");
  const auto project = SplitQtHelpCollectionProject(text);
  ASSERT_TRUE(project);
  // An ASSERT, because the lines below index both entries.
  ASSERT_EQ(project->Generated.size(), 2u);
  EXPECT_EQ(project->Generated[0].Input, QStringLiteral("vlx.help.qhp"));
  // The blanks around the name in the "output" element are trimmed.
  EXPECT_EQ(project->Generated[0].Output, QStringLiteral("guide.qch"));
  EXPECT_EQ(project->Generated[1].Input, QStringLiteral("sub/more.qhp"));
  // Entities are decoded in the file names, although the text kept for registering leaves "A &amp;
  // B" encoded.
  EXPECT_EQ(project->Generated[1].Output, QStringLiteral("more & less.qch"));
  // Everything else stays as written, to the character.
  EXPECT_EQ(project->Registering,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QHelpCollectionProject version=\"1.0\">\n"
                           "<assistant><title>A &amp; B</title></assistant>\n<docFiles>\n\n"
                           "<register><file>guide.qch</file></register>\n</docFiles>\n</QHelpCollectionProject>\n"));
  // Without a "generate" section the text is the project's own; broken ones are left to the compiler.
  const QString registering = QStringLiteral("<QHelpCollectionProject><docFiles><register><file>a.qch</file>"
                                             "</register></docFiles></QHelpCollectionProject>");
  // Checked before the next two lines dereference the result.
  ASSERT_TRUE(SplitQtHelpCollectionProject(registering));
  EXPECT_EQ(SplitQtHelpCollectionProject(registering)->Registering, registering);
  EXPECT_TRUE(SplitQtHelpCollectionProject(registering)->Generated.empty());
  // Two kinds of broken text: elements that are never closed, and a "file" with an input but no
  // output. Both give no result at all instead of a partial list.
  for (const char* broken : {"<QHelpCollectionProject><docFiles><generate>",
                             "<QHelpCollectionProject><docFiles><generate><file><input>a.qhp</input></file>"
                             "</generate></docFiles></QHelpCollectionProject>"})
    EXPECT_FALSE(SplitQtHelpCollectionProject(QString::fromLatin1(broken))) << broken;
}

TEST(PackagingEPub, OnlyTheRunsFilesArePackedWithTheEnvironmentsClock) {
  const TTestProjectObjects project;
  QTemporaryDir dir;
  // The trailing slash lets the file names be appended directly.
  const QString out = dir.filePath(QStringLiteral("out/"));
  PutFile(out + QStringLiteral("mimetype"), "application/epub+zip");
  PutFile(out + QStringLiteral("OEBPS/a.xhtml"), "<?xml version=\"1.0\"?><html/>");
  PutFile(out + QStringLiteral("OEBPS/style.css"), "p {}");
  PutFile(out + QStringLiteral("stray.txt"), "not the run's");
  PutFile(out + QStringLiteral("old.epub"), "an older book");
  PutFile(dir.filePath(QStringLiteral("secret.txt")), "outside");
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), out + QStringLiteral("OEBPS/link.txt")));

  // The list below is untidy on purpose: the page comes before "mimetype" and is listed twice,
  // "gone.txt" does not exist, and "old.epub" is an earlier book in the folder. The archive must
  // still start with "mimetype" and hold each accepted file once.
  const auto pack = [&](const QString& aBook) {
    TPackingEPub epub(TestGenerationContext(), std::make_shared<TIdleScripter>());
    epub.SetFileName(out + aBook);
    // The run's files, as the pipeline lists them; a link that leads out of the folder is refused.
    epub.GeneratorInfo().GeneratedFiles() << out + QStringLiteral("OEBPS/a.xhtml") << out + QStringLiteral("mimetype")
                                          << out + QStringLiteral("OEBPS/link.txt") << out + QStringLiteral("old.epub")
                                          << out + QStringLiteral("OEBPS/a.xhtml") << out + QStringLiteral("gone.txt")
                                          << out + QStringLiteral("OEBPS/style.css");
    // Assets are named relative to the output folder. The stylesheet is in both lists but may be
    // packed only once, and "../secret.txt" names an existing file outside the folder, which must
    // stay out.
    epub.GeneratorInfo().AssetsList() << QStringLiteral("OEBPS/style.css") << QStringLiteral("../secret.txt");
    EXPECT_TRUE(epub.PackageFiles());
    return FileBytes(out + aBook);
  };
  // The whole part counts days and .5 is half a day, so the time is noon. The scope has to cover
  // both runs, since the archives can be equal only if their time stamps are.
  rtl::TEnvironmentScope fixed(std::make_shared<rtl::TSeededEnvironment>(1, 45000.5));  // 2023-03-15 12:00
  const QByteArray first = pack(QStringLiteral("a.epub"));
  const QByteArray second = pack(QStringLiteral("b.epub"));
  // Two failed reads would be equal too; the entry names checked below rule that out.
  EXPECT_EQ(first, second);
  QList<quint32> stamps;
  EXPECT_EQ(CentralNames(first, &stamps), QStringList({QStringLiteral("mimetype"), QStringLiteral("OEBPS/a.xhtml"),
                                                       QStringLiteral("OEBPS/style.css")}));
  // The DOS date packs the years since 1980, month and day as 43 << 9 | 3 << 5 | 15 = 0x566F; the
  // time has its hours from bit 11, 12 << 11 = 0x6000. Together they are 0x566F6000.
  const quint32 noon = (quint32((2023 - 1980) << 9 | 3 << 5 | 15) << 16) | (12 << 11);
  for (const quint32 stamp : stamps) EXPECT_EQ(stamp, noon);
  // "mimetype": stored, no extra field, its bytes right after the name.
  EXPECT_EQ(first.mid(8, 2), QByteArray("\0\0", 2));
  // The name length, 8, and the extra field length, 0, as two little-endian 16-bit numbers. The
  // explicit size is needed because the literal contains zero bytes.
  EXPECT_EQ(first.mid(26, 4), QByteArray("\x08\0\0\0", 4));
  // The local header has 30 fixed bytes; the name takes 8 and the media type 20, which makes the
  // 28 compared here.
  EXPECT_EQ(first.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
}

class PackagingPrograms : public ::testing::Test {
 protected:
  // PATH, the current folder and the compiler time limit belong to the whole process. The first
  // two are saved here, and TearDown puts all three back so that no test affects the next.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FOldPath = qgetenv("PATH");
    FOldFolder = QDir::currentPath();
  }
  void TearDown() override {
    qputenv("PATH", FOldPath);
    // Leaves the temporary folder before the fixture's destructor deletes it.
    QDir::setCurrent(FOldFolder);
    SetCompilerTimeLimitMs(kVlxProgramTimeLimitMs);
  }
  // Writes a shell script below the temporary folder and returns its absolute path. Without
  // anExecutable it has the same content but no execute permission.
  QString Program(const QString& aRelative, const QByteArray& aBody, bool anExecutable = true) {
    const QString path = FDir.filePath(aRelative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + aBody);
    // Closed before anyone runs it: the system refuses to execute a file that is still open for
    // writing.
    file.close();
    QFile::setPermissions(path, anExecutable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             : QFile::ReadOwner | QFile::WriteOwner);
    return path;
  }
  QTemporaryDir FDir;
  QByteArray FOldPath;
  QString FOldFolder;
};

TEST_F(PackagingPrograms, AProgramIsAnAbsoluteExecutableNeverOneOfTheCurrentFolder) {
  const QString tool = Program(QStringLiteral("bin/chmcmd"), "exit 0\n");
  const QString plain = Program(QStringLiteral("plain/chmcmd"), "exit 0\n", false);
  Program(QStringLiteral("here/chmcmd"), "exit 0\n");
  EXPECT_EQ(ExecutableFromSetting(tool), tool);
  EXPECT_EQ(ExecutableFromSetting(plain), QString());
  EXPECT_EQ(ExecutableFromSetting(FDir.path()), QString());  // a folder
  // The current folder now holds a runnable "chmcmd", so a bare name or "./" resolved against it
  // would find one; both must give an empty result.
  QDir::setCurrent(FDir.filePath(QStringLiteral("bin")));
  EXPECT_EQ(ExecutableFromSetting(QStringLiteral("chmcmd")), QString());
  EXPECT_EQ(ExecutableFromSetting(QStringLiteral("./chmcmd")), QString());

  // Relative and empty PATH entries would mean the current folder: they are skipped.
  QDir::setCurrent(FDir.filePath(QStringLiteral("here")));
  // The absolute folder at the end holds a "chmcmd" without execute permission, so nothing on this
  // PATH qualifies, even though the current folder has a runnable one.
  qputenv("PATH", QByteArray(".::here:") + FDir.filePath(QStringLiteral("plain")).toUtf8());
  EXPECT_EQ(FindExecutableFile(QStringLiteral("chmcmd")), QString());
  // "." stands first and would match, yet the program of the absolute "bin" folder is the one
  // found.
  qputenv("PATH", QByteArray(".:") + FDir.filePath(QStringLiteral("bin")).toUtf8());
  EXPECT_EQ(FindExecutableFile(QStringLiteral("chmcmd")), tool);
  // Given folders come first; names with a folder part are no names.
  EXPECT_EQ(FindExecutableFile(QStringLiteral("chmcmd"), {FDir.filePath(QStringLiteral("here"))}),
            FDir.filePath(QStringLiteral("here/chmcmd")));
  EXPECT_EQ(FindExecutableFile(QStringLiteral("bin/chmcmd")), QString());
}

TEST_F(PackagingPrograms, ACompilerRunsInItsWorkingFolderAndIsKilledAtTheLimit) {
  // The script prints its folder and its arguments and exits with 3. The run counts as a success
  // because the callback accepts that code, not because of a zero exit.
  const QString pwd = Program(QStringLiteral("bin/where"), "pwd; echo \"$@\"; exit 3\n");
  TVlxCompilerRun run = RunOutsideCompiler(pwd, {QStringLiteral("a b"), QStringLiteral("-o")},
                                           FDir.filePath(QStringLiteral("bin")), [](int aCode) { return aCode == 3; });
  EXPECT_TRUE(run.Succeeded);
  // The line break that echo writes at the end is trimmed from the captured output.
  EXPECT_EQ(run.Output, FDir.filePath(QStringLiteral("bin")) + QStringLiteral("\na b -o"));

  const QString marker = FDir.filePath(QStringLiteral("late"));
  // The script starts a background process that creates the marker after one second, then sleeps
  // for 30 seconds itself. If only the shell were killed, the marker would still appear.
  const QString sleeper =
      Program(QStringLiteral("bin/sleeper"), "(sleep 1; touch '" + marker.toUtf8() + "') & echo working; sleep 30\n");
  SetCompilerTimeLimitMs(300);
  // The callback accepts any exit code, so the failure can only come from the time limit.
  run = RunOutsideCompiler(sleeper, {}, FDir.path(), [](int) { return true; });
  EXPECT_FALSE(run.Succeeded);
  // The error line comes first, and what the program printed before it was killed is kept below
  // it.
  EXPECT_EQ(run.Output, QStringLiteral("System Error: The program did not end within 300 ms\nworking"));
  ::sleep(2);
  EXPECT_FALSE(QFile::exists(marker));  // what it started went with it
}

}  // namespace
}  // namespace vlx::generation
