// The Office text converters over a stand-in "soffice" first on PATH: the lists and their filters,
// the argument list of a run (no shell, an absolute input, private folders and profile), the
// result codes, the time limit, exports and the format test without a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "document/formats/converters/officeconverter.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/formats/text/textformat.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/warnings.h"
#include "tests/support/stub_soffice.h"

using namespace vlx::formats;
using namespace vlx::model;
using vlx::testing::TStubSoffice;

namespace {

// Two paragraphs of RTF. They serve as the stub's result for imports and as the stream's content
// for exports. ImportZV turns them into "Converted paragraph" and "Second one", so a change here
// must be followed in the texts expected below.
const QByteArray kStubRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}Converted paragraph\\par Second one\\par}";

// Returns the path so that a call can stand inside another expression. The file closes when the
// function ends, so its bytes are on disk before a converter opens it. A failed open marks the
// test as failed but does not stop it.
QString WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
  return aPath;
}

// A file that cannot be opened reads as empty, so comparing it with expected bytes fails with no
// separate check that it exists.
QByteArray ReadAll(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the first exact match or -1; the exclusion checks use -1 as proof that an entry is gone.
int IndexOf(TZVOfficeCnvList& aList, const char* aName) {
  for (int i = 0; i < aList.Count(); ++i)
    if (aList[i].Name == QLatin1String(aName)) return i;
  return -1;
}

// The profile is passed as a URL behind a fixed prefix. This cuts the prefix off and turns the URL
// into a local path, which undoes any percent encoding. Without such an argument the result is
// empty, so callers check for that before they use the path.
QString LocalPathOfProfile(const QStringList& anArguments) {
  for (const QString& arg : anArguments)
    if (arg.startsWith(QStringLiteral("-env:UserInstallation=")))
      return QUrl(arg.mid(int(qstrlen("-env:UserInstallation=")))).toLocalFile();
  return QString();
}

// Each test gets its own stub and its own folder, so recorded calls and written files do not pass
// from one test to the next. The converters find the stub through PATH, which is why the tests
// create them after the fixture is set up.
class OfficeConverter : public ::testing::Test {
 protected:
  // By default a run succeeds with RTF that can be loaded. Tests that need another result or a
  // failure change it with SetResult or SetMode.
  void SetUp() override { FStub.SetResult(kStubRtf); }
  TStubSoffice FStub;
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(OfficeConverter, ListsTheBuiltInConvertersWithTheirFilters) {
  TZVOfficeConverter converter;
  TZVOfficeCnvList& import = converter.ImportConverters();
  struct TRow {
    const char* Name;
    const char* ClsName;
    const char* Filter;
  };
  // The rows stand in list order, and the other tests pass these positions as bare numbers: 0 is
  // "Word", 1 "Word 2007", 2 "OpenDocument Text".
  const TRow imports[] = {{"Word", "MS Word 97", "*.doc;*.dot"},
                          {"Word 2007", "MS Word 2007 XML", "*.docx"},
                          {"OpenDocument Text", "writer8", "*.odt"},
                          {"WordPerfect", "WordPerfect", "*.wpd"},
                          {"Works", "MS_Works", "*.wps"},
                          {"HTML", "HTML (StarWriter)", "*.htm;*.html"}};
  ASSERT_EQ(import.Count(), 6);
  for (int i = 0; i < import.Count(); ++i) {
    EXPECT_EQ(import[i].Name, QLatin1String(imports[i].Name));
    EXPECT_EQ(import[i].ClsName, QLatin1String(imports[i].ClsName));
    EXPECT_EQ(import[i].Filter, QLatin1String(imports[i].Filter));
    // Each entry carries the full path of the program found, here the stub's, which shows that the
    // search went through PATH.
    EXPECT_EQ(import[i].Path, FStub.Program());
  }
  // With six entries the last valid position is 5, so 6 is the first that must throw.
  EXPECT_THROW(import.Get(6), vlx::rtl::EListError);
  // A filter is a flat chain of name and pattern pairs joined by "|". The export list has three
  // entries and its "Word" writes only *.doc, while the import entry also takes *.dot.
  EXPECT_EQ(converter.ExportConverters().GetFilter(false),
            QStringLiteral("Word|*.doc|Word 2007|*.docx|OpenDocument Text|*.odt"));
  // With this set, the patterns also appear in brackets after the name, so "Word" becomes "Word
  // (*.doc;*.dot)" while the pattern part stays as it was.
  converter.ExtensionsInFilter = true;
  EXPECT_TRUE(converter.GetImportFilter().startsWith(QStringLiteral("Word (*.doc;*.dot)|*.doc;*.dot|")));

  // The exclusions drop "HTML" and "Word 2007"; a changed value makes the list again.
  converter.SetExcludeHTMLImportConverter(true);
  converter.SetExcludeDocXImportConverter(true);
  converter.SetExcludeDocXExportConverter(true);
  // Six entries less the two excluded leave four. The lists were already read above, so a list
  // kept from before the change would still give six.
  EXPECT_EQ(converter.ImportConverters().Count(), 4);
  EXPECT_EQ(IndexOf(converter.ImportConverters(), "HTML"), -1);
  EXPECT_EQ(IndexOf(converter.ImportConverters(), "Word 2007"), -1);
  // The export list has its own exclusion for "Word 2007", which leaves two of its three entries.
  EXPECT_EQ(converter.GetExportFilter(), QStringLiteral("Word (*.doc)|*.doc|OpenDocument Text (*.odt)|*.odt"));

  // The program's: no HTML either way, extensions shown.
  TZVOfficeConverter& program = ProgramOfficeConverter();
  // This converter is shared by the whole process, so the test only reads its settings and changes
  // none.
  EXPECT_TRUE(program.ExcludeHTMLImportConverter());
  EXPECT_TRUE(program.ExcludeHTMLExportConverter());
  EXPECT_FALSE(program.GetImportFilter().contains(QStringLiteral("HTML")));
  EXPECT_TRUE(program.GetImportFilter().contains(QStringLiteral("Word 2007 (*.docx)|*.docx")));
}

TEST_F(OfficeConverter, ImportRunsTheProgramByArgumentsWithPrivateFoldersAndProfile) {
  // A name a shell would run a command from.
  const QString name = QStringLiteral("a b;$(touch pwned)'`x`.doc");
  WriteFile(FDir.filePath(name), "\xD0\xCF\x11\xE0");
  const QString before = QDir::currentPath();
  // The name below is relative, so the input is found only from this folder. It is also where a
  // shell would have created the file that the name's command makes.
  ASSERT_TRUE(QDir::setCurrent(FDir.path()));
  TZVOfficeConverter converter;
  QList<int> progress;
  converter.OnConverting = [&](TZVOfficeConverter& aSender, int aPercent) {
    EXPECT_EQ(&aSender, &converter);
    progress << aPercent;
  };
  // The result is kept in a variable and checked after the old current folder is back. An ASSERT
  // on the call itself would leave the test early and let later tests run in a folder that is
  // about to be deleted.
  const bool done = converter.ImportRTF(name, 0);
  QDir::setCurrent(before);
  ASSERT_TRUE(done) << converter.ErrorCode();
  EXPECT_EQ(converter.ErrorCode(), 0);
  EXPECT_EQ(converter.Stream().Bytes(), kStubRtf);
  // One conversion reports just its start and its end, with nothing between.
  EXPECT_EQ(progress, QList<int>({0, 100}));

  const QStringList args = FStub.Arguments();
  // Guards the calls to mid() and last() below against a short or empty argument list.
  ASSERT_GE(args.size(), 8);
  EXPECT_EQ(args.mid(0, 2), QStringList({QStringLiteral("--headless"), QStringLiteral("--norestore")}));
  // The value after "--convert-to" is the extension, a colon and the filter's name. The spaces in
  // the name show that it arrived as one argument.
  EXPECT_EQ(FStub.After(QStringLiteral("--convert-to")), QStringLiteral("rtf:Rich Text Format"));
  EXPECT_TRUE(args.contains(QStringLiteral("--infilter=MS Word 97")));
  // The relative name reached the program as an absolute path, still one argument despite its
  // spaces, quotes and semicolon.
  EXPECT_EQ(args.last(), QDir(FDir.path()).absoluteFilePath(name));
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("pwned"))));

  // The result folder was private and is gone; the profile is private and stays for the run.
  const QString outdir = FStub.After(QStringLiteral("--outdir"));
  EXPECT_TRUE(QFileInfo(outdir).isAbsolute());
  EXPECT_FALSE(QFileInfo::exists(outdir)) << outdir.toStdString();
  const QString profile = LocalPathOfProfile(args);
  ASSERT_FALSE(profile.isEmpty());
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(profile).constData(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: 0700 lets only the owner read,
  // write or enter the profile folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // One profile for every conversion of the process, a new result folder each time.
  FStub.Forget();
  ASSERT_TRUE(converter.ImportRTF(FDir.filePath(name), 0));
  EXPECT_EQ(LocalPathOfProfile(FStub.Arguments()), profile);
  EXPECT_NE(FStub.After(QStringLiteral("--outdir")), outdir);
}

TEST_F(OfficeConverter, ImportZVAppendsTheDocumentAndReportsProgress) {
  const QString file = WriteFile(FDir.filePath(QStringLiteral("notes.docx")), "PK\x03\x04");
  TZVOfficeConverter converter;
  TZVStyle sheet;
  TZVRootData data(&sheet);
  // Text that is there before the import: it must still come first afterwards, which shows that
  // ImportZV adds to the document and does not replace it.
  data.AddNL(QStringLiteral("Before"), 0, 0);
  QStringList reports;
  data.RootEvents()->OnProgress = [&](TZVLongOperation anOperation, TZVProgressStage aStage, int aPercent) {
    EXPECT_EQ(anOperation, TZVLongOperation::zvloConvertImport);
    // Each report becomes "stage:percent", so a single list comparison checks the stages, their
    // percentages and their order.
    reports << QStringLiteral("%1:%2").arg(int(aStage)).arg(aPercent);
  };
  vlx::rtl::TReadWarnings warnings;
  // Position 1 is "Word 2007", which is why the input filter checked below is the one for DOCX.
  ASSERT_TRUE(converter.ImportZV(file, data, 1, warnings));
  // The conversion's own 0 and 100 arrive as stage 1, framed by one report of stage 0 before and
  // one of stage 2 after.
  EXPECT_EQ(reports, QStringList({"0:0", "1:0", "1:100", "2:0"}));
  // ImportZV uses the converter's stream for the RTF between conversion and load, and leaves it
  // empty afterwards.
  EXPECT_EQ(converter.Stream().Size(), 0);
  EXPECT_EQ(GetDocumentText(data, false), QStringLiteral("Before\r\nConverted paragraph\r\nSecond one"));
  EXPECT_EQ(FStub.After(QStringLiteral("--convert-to")), QStringLiteral("rtf:Rich Text Format"));
  EXPECT_TRUE(FStub.Arguments().contains(QStringLiteral("--infilter=MS Word 2007 XML")));

  // A broken result: the conversion succeeds, the load does not.
  FStub.SetResult("{\\rtf1 unclosed{\\b");
  // The stub still writes its file, so the false comes from reading the RTF. The stream must be
  // emptied on this path as well.
  EXPECT_FALSE(converter.ImportZV(file, data, 1, warnings));
  EXPECT_EQ(converter.Stream().Size(), 0);
}

TEST_F(OfficeConverter, FailuresGiveTheirErrorCodesAndLeaveNoFolder) {
  const QString file = WriteFile(FDir.filePath(QStringLiteral("in.doc")), "\xD0\xCF\x11\xE0");
  // Mode and Code tell the stub how to behave, Index is the converter asked for, and Expected is
  // the error code that must come back.
  struct TCase {
    const char* Mode;
    int Code;
    int Index;
    int Expected;
  };
  const TCase cases[] = {
      {"exit", 5, 0, 5},      // the program's exit status
      {"exit", 255, 0, 255},  //
      {"none", 0, 0, 3},      // exit 0 without a result file
      {"write", 0, 9, 2},     // no such converter
      {"write", 0, -1, 2},    //
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Mode) + " " + std::to_string(c.Code) + " " + std::to_string(c.Index));
    // Forget has to come first in each round, since WasCalled below must speak of this case alone.
    FStub.Forget();
    FStub.SetMode(c.Mode, c.Code);
    // A new converter for each case, so an error code cannot be left from the case before.
    TZVOfficeConverter converter;
    // Bytes from earlier work must be gone after a failed import too, even when the position is
    // invalid and no program starts. Otherwise a caller could take them for the result.
    converter.Stream().WriteBytes("left over");
    EXPECT_FALSE(converter.ImportRTF(file, c.Index));
    EXPECT_EQ(converter.ErrorCode(), c.Expected);
    EXPECT_EQ(converter.Stream().Size(), 0);
    const QString outdir = FStub.After(QStringLiteral("--outdir"));
    // Code 2 is given for a bad position before anything runs; the other cases all start the
    // program. The result folder is therefore looked at only when there was a call.
    EXPECT_EQ(FStub.WasCalled(), c.Expected != 2);
    if (FStub.WasCalled()) EXPECT_FALSE(QFileInfo::exists(outdir)) << outdir.toStdString();
  }

  // A missing input file runs nothing.
  FStub.Forget();
  TZVOfficeConverter converter;
  EXPECT_FALSE(converter.ImportRTF(FDir.filePath(QStringLiteral("missing.doc")), 0));
  // The same code as for a run that leaves no result file. Only WasCalled tells the two apart.
  EXPECT_EQ(converter.ErrorCode(), 3);
  EXPECT_FALSE(FStub.WasCalled());
}

TEST_F(OfficeConverter, AMissingProgramGivesErrorCodeOne) {
  const QString file = WriteFile(FDir.filePath(QStringLiteral("in.doc")), "\xD0\xCF\x11\xE0");
  QTemporaryDir empty;
  const QByteArray path = qgetenv("PATH");
  // PATH belongs to the whole process, so it is pointed at an empty folder for this test and put
  // back on its last line. The converter is created after the change, so its search finds nothing.
  qputenv("PATH", empty.path().toLocal8Bit());
  TZVOfficeConverter converter;
  // The entries are listed even without the program; only their Path is empty.
  EXPECT_TRUE(converter.ImportConverters()[0].Path.isEmpty());
  EXPECT_FALSE(converter.ImportRTF(file, 0));
  EXPECT_EQ(converter.ErrorCode(), 1);
  // The export needs bytes after the stream's position. With none it would return true without
  // looking for the program, and code 1 would not show.
  converter.Stream().WriteBytes(kStubRtf);
  converter.Stream().SetPosition(0);
  EXPECT_FALSE(converter.ExportRTF(FDir.filePath(QStringLiteral("out.doc")), 0));
  EXPECT_EQ(converter.ErrorCode(), 1);
  // Checking a format starts no program, yet without one it still ends with the abort signal and
  // code 1 instead of answering.
  EXPECT_THROW(converter.IsValidImporter(file, 0), vlx::rtl::EAbort);
  EXPECT_EQ(converter.ErrorCode(), 1);
  // The checks above are EXPECTs, which carry on after a failure, so this line is still reached
  // and later tests find the stub again.
  qputenv("PATH", path);
}

TEST_F(OfficeConverter, AHungProgramIsKilledAtTheTimeLimit) {
  const QString file = WriteFile(FDir.filePath(QStringLiteral("in.doc")), "\xD0\xCF\x11\xE0");
  FStub.SetMode("sleep");
  // The constructor's argument replaces the default time limit, so the test does not have to wait
  // for that one.
  TZVOfficeConverter converter(500);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(converter.ImportRTF(file, 0));
  // The stand-in sleeps two minutes.
  EXPECT_LT(clock.elapsed(), 60000);
  // A killed run has left no result file and gives that same code, 3.
  EXPECT_EQ(converter.ErrorCode(), 3);
  EXPECT_FALSE(QFileInfo::exists(FStub.After(QStringLiteral("--outdir"))));
  // The killed run's profile is not used again.
  const QString profile = LocalPathOfProfile(FStub.Arguments());
  // Without this check an empty path would pass the next line, as no file exists under an empty
  // name.
  EXPECT_FALSE(profile.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(profile));
  FStub.SetMode("write");
  // The same converter works again after a kill. It gets a new profile here, while two successful
  // runs would share one.
  EXPECT_TRUE(converter.ImportRTF(file, 0));
  EXPECT_NE(LocalPathOfProfile(FStub.Arguments()), profile);
}

TEST_F(OfficeConverter, ExportConvertsTheStreamFromAPrivateRtfFile) {
  TZVOfficeConverter converter;
  const QString target = FDir.filePath(QStringLiteral("out.odt"));

  // Nothing to export: no run, success.
  EXPECT_TRUE(converter.ExportRTF(target, 2));
  converter.Stream().WriteBytes(kStubRtf);
  // Writing left the position at the end, so again no bytes follow it, although the stream is not
  // empty.
  EXPECT_TRUE(converter.ExportRTF(target, 2));
  EXPECT_FALSE(FStub.WasCalled());
  EXPECT_FALSE(QFile::exists(target));

  // From the stream's position to its end.
  FStub.SetResult("odt bytes");
  // Skips the six characters "{\rtf1", so the program must receive a file that starts with
  // "\ansi". An export that always began at 0 would fail the comparison with mid(6).
  converter.Stream().SetPosition(6);
  ASSERT_TRUE(converter.ExportRTF(target, 2)) << converter.ErrorCode();
  EXPECT_EQ(ReadAll(target), QByteArray("odt bytes"));
  EXPECT_EQ(FStub.Input(), kStubRtf.mid(6));
  EXPECT_EQ(FStub.After(QStringLiteral("--convert-to")), QStringLiteral("odt:writer8"));
  // The input filter is named for imports only; an export's input is the RTF file the converter
  // wrote itself.
  EXPECT_FALSE(FStub.Arguments().join(u' ').contains(QStringLiteral("--infilter")));
  const QString outdir = FStub.After(QStringLiteral("--outdir"));
  // The stream is written as document.rtf into the same private folder that takes the result, so
  // both go when that folder is removed.
  EXPECT_EQ(FStub.Arguments().last(), outdir + QStringLiteral("/document.rtf"));
  EXPECT_FALSE(QFileInfo::exists(outdir));

  // A failed export keeps the file that was there.
  FStub.SetMode("exit", 1);
  // The position must stand before some bytes, or the export would return true without a run and
  // the failure would not be tested.
  converter.Stream().SetPosition(0);
  EXPECT_FALSE(converter.ExportRTF(target, 0));
  // Here 1 is the exit status of the program, the same number a missing program gives.
  EXPECT_EQ(converter.ErrorCode(), 1);
  EXPECT_EQ(ReadAll(target), QByteArray("odt bytes"));

  // ExportZV: the whole document as RTF, the stream cleared afterwards.
  FStub.SetMode("write");
  TZVStyle sheet;
  TZVRootData data(&sheet);
  data.AddNL(QStringLiteral("Exported text"), 0, 0);
  QList<int> stages;
  data.RootEvents()->OnProgress = [&](TZVLongOperation anOperation, TZVProgressStage aStage, int) {
    EXPECT_EQ(anOperation, TZVLongOperation::zvloConvertExport);
    stages << int(aStage);
  };
  ASSERT_TRUE(converter.ExportZV(FDir.filePath(QStringLiteral("out.docx")), data, 1));
  // Stage 1 comes twice, for the conversion's 0 and 100 percent, between the start and the end, as
  // in the import.
  EXPECT_EQ(stages, QList<int>({0, 1, 1, 2}));
  EXPECT_TRUE(FStub.Input().startsWith("{\\rtf1"));
  EXPECT_TRUE(FStub.Input().contains("Exported text"));
  EXPECT_EQ(FStub.After(QStringLiteral("--convert-to")), QStringLiteral("docx:MS Word 2007 XML"));
  EXPECT_EQ(converter.Stream().Size(), 0);
}

TEST_F(OfficeConverter, TheFormatTestReadsTheSignatureWithoutARun) {
  TZVOfficeConverter converter;
  // The 4 signature bytes and 26 zeros make 30, the fixed length of a ZIP entry's header. The
  // entry's name, "mimetype", thus starts at offset 30 and its content follows directly.
  const QByteArray odf =
      QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0') + "mimetypeapplication/vnd.oasis.opendocument.text";
  struct TCase {
    const char* Name;
    QByteArray Head;
    bool Expected[6];  // Word, Word 2007, OpenDocument Text, WordPerfect, Works, HTML
  };
  // Data with zero bytes gives its length, since QByteArray would otherwise stop at the first
  // zero. "Word" and "Works" both accept the compound file because the signature does not tell
  // them apart, while the ODT package is refused for "Word 2007" although it is a ZIP too. HTML is
  // recognised after a byte order mark and white space, and in UTF-16.
  const TCase cases[] = {
      {"compound", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest"), {true, false, false, false, true, false}},
      {"zip", QByteArray("PK\x03\x04\x14\0\0\0", 8), {false, true, false, false, false, false}},
      {"odt", odf, {false, false, true, false, false, false}},
      {"wpd", QByteArray("\xFFWPC\x10\0\0\0", 8), {false, false, false, true, false, false}},
      {"html", QByteArray("\xEF\xBB\xBF \r\n<!DOCTYPE html>"), {false, false, false, false, false, true}},
      {"utf16-html", QByteArray("\xFF\xFE<\0h\0", 6), {false, false, false, false, false, true}},
      {"text", QByteArray("plain words"), {false, false, false, false, false, false}},
      {"empty", QByteArray(), {false, false, false, false, false, false}},
  };
  for (const TCase& c : cases) {
    // The files have no extension, so the answer can only rest on their first bytes.
    const QString file = WriteFile(FDir.filePath(QString::fromLatin1(c.Name)), c.Head);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(converter.IsValidImporter(file, i), c.Expected[i]) << c.Name << " with converter " << i;
      // A file of another format is a plain false and not an error, so the code stays 0 for every
      // pairing of file and converter.
      EXPECT_EQ(converter.ErrorCode(), 0);
    }
  }
  EXPECT_FALSE(FStub.WasCalled());

  // A missing file ends with the abort signal and -1.
  EXPECT_THROW(converter.IsValidImporter(FDir.filePath(QStringLiteral("missing.doc")), 0), vlx::rtl::EAbort);
  EXPECT_EQ(converter.ErrorCode(), -1);
  // The "text" file was written by the loop above, so the abort comes from position 6, one past
  // the last converter, and gives code 2.
  EXPECT_THROW(converter.IsValidImporter(FDir.filePath(QStringLiteral("text")), 6), vlx::rtl::EAbort);
  EXPECT_EQ(converter.ErrorCode(), 2);
}
