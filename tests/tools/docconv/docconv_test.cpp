// The docconv tool over the registry: a style file to its model dump, and a failed step.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/document/golden/golden.h"
#include "tests/support/stub_soffice.h"

namespace {

// Docconv fills this by position: exit code, standard error, standard output. Swapping the two
// strings would still compile and mix up the streams.
struct TRun {
  int ExitCode;
  QString Error;
  QString Output;
};

// Runs the tool once as a child process and waits for it, for up to 60 seconds. An empty
// aSourceDateEpoch means the variable is not set at all in the child.
TRun Docconv(const QStringList& aArgs, const QString& aSourceDateEpoch = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // A value inherited from the build environment would become the zip time of every DOCX output,
  // so it is removed first and only the test's own value is put back.
  environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
  if (!aSourceDateEpoch.isEmpty()) environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), aSourceDateEpoch);
  process.setProcessEnvironment(environment);
  process.setProgram(QStringLiteral(VLX_DOCCONV));
  process.setArguments(aArgs);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
          QString::fromUtf8(process.readAllStandardOutput())};
}

}  // namespace

// The output is neither .rtf nor .docx, so the tool starts from a sheet without the standard
// templates and the dump shows only what the style file brings.
TEST(Docconv, WritesTheModelDumpOfAStyleFile) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("sample.model.txt"));
  const TRun run = Docconv({vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini")), out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), vlx::testing::ReadGoldenFile(
                                vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.model.txt"))));
}

TEST(Docconv, ReportsTheFailedStepAndExitsOne) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("none.ini"));
  const TRun run = Docconv({missing, dir.filePath(QStringLiteral("x.model.txt"))});
  EXPECT_EQ(run.ExitCode, 1);
  // The message is built as "docconv: step: reason", and the step names the file being worked on,
  // here the input.
  EXPECT_TRUE(
      run.Error.startsWith(QStringLiteral("docconv: reading ") + missing + QStringLiteral(": Cannot open file")))
      << run.Error.toStdString();
  // The input is readable this time. The unknown output extension is only reported when the
  // writing step starts, so the step in the message changes to writing.
  const TRun back = Docconv({vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini")),
                             dir.filePath(QStringLiteral("x.unknown"))});
  EXPECT_EQ(back.ExitCode, 1);
  EXPECT_TRUE(back.Error.contains(QStringLiteral("docconv: writing ")));
  EXPECT_TRUE(back.Error.contains(QStringLiteral("Unknown document format of file")));
  // A single file name is a bad command line, not a failed conversion, hence 2 instead of 1.
  EXPECT_EQ(Docconv({QStringLiteral("only-one")}).ExitCode, 2);
}

TEST(Docconv, WritesHtmlWithAndWithoutCss) {
  QTemporaryDir dir;
  const QString in = vlx::testing::GoldenPath(QStringLiteral("ini"), QStringLiteral("sample.ini"));
  // Each call overwrites the same output file. The lambda returns a value, so it cannot use
  // ASSERT; a file that does not open comes back as empty bytes and fails the caller's checks.
  const auto written = [&](const QStringList& aSwitches) {
    const QString out = dir.filePath(QStringLiteral("sample.html"));
    const TRun run = Docconv(aSwitches + QStringList{in, out});
    EXPECT_EQ(run.ExitCode, 0) << run.Error.toStdString();
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray xhtml = written({"-o", "zvsoXHTML=1", "-o", "zvsoUTF8=1"});
  EXPECT_TRUE(xhtml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xhtml.constData();
  EXPECT_TRUE(xhtml.contains("/* ========== Para Styles ========== */"));
  EXPECT_TRUE(written({"-o", "css=0"}).startsWith("<html><head><title>"));
}

namespace {

// The marker text keeps a file that was not written apart from one that is empty; the empty
// document test below depends on that.
QByteArray ReadAll(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed when this returns, so the bytes are on disk before the tool is started on
// them.
void WriteAll(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// "Hello" CR LF "Ä€" as UTF-16 with its byte-order mark.
QByteArray Utf16Hello() {
  QByteArray bytes("\xFF\xFE", 2);
  for (char16_t c : u"Hello\r\n\u00C4\u20AC") bytes += QByteArray(reinterpret_cast<const char*>(&c), 2);
  // The loop also visits the literal's terminating zero, whose two bytes are cut off here. The
  // mark takes 2 bytes and the 10 units 20, so 22 bytes become 20.
  return bytes.left(bytes.size() - 2);
}

}  // namespace

TEST(DocconvRtf, WritesTheReportsRtf) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("hello.txt")), out = dir.filePath(QStringLiteral("hello.rtf"));
  WriteAll(in, Utf16Hello());
  TRun run = Docconv({in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  const QByteArray rtf = ReadAll(out);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\uc0\\deff0\\deflang0\\deflangfe0"))
      << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"));
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil"));
  EXPECT_TRUE(rtf.contains("{\\colortbl;"));
  // The standard templates make the style sheet.
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0"));
  // The paragraph mark comes after the text it ends, so nothing may stand before the first
  // paragraph.
  EXPECT_FALSE(rtf.contains("\\par Hello"));
  // The second line in decimal code units: U+00C4 is 196 and U+20AC is 8364. The \par before them
  // is the CR LF of the input.
  EXPECT_TRUE(rtf.endsWith("\\par \\u196 \\u8364 \\par}")) << rtf.constData();

  run = Docconv({QStringLiteral("--rtf-options=30"), QStringLiteral("--templates=0"), in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  const QByteArray ansi = ReadAll(out);
  EXPECT_TRUE(ansi.contains("\\uc1"));
  EXPECT_TRUE(ansi.contains("\\u196 \\'c4\\u8364 \\'80")) << ansi.constData();
  // With --templates=0 the sheet stays empty, so there is no style sheet group to write.
  EXPECT_FALSE(ansi.contains("\\stylesheet"));

  // Two runs give the same bytes.
  const QString list = dir.filePath(QStringLiteral("list.rtf"));
  ASSERT_EQ(Docconv({in, list}).ExitCode, 0);
  // The file still holds the result of --rtf-options=30, so it is written again with the default
  // options before the two are compared.
  ASSERT_EQ(Docconv({in, out}).ExitCode, 0);
  EXPECT_EQ(ReadAll(list), ReadAll(out));
}

TEST(DocconvRtf, HeadersFootersAndEmptyDocuments) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("hello.txt")), out = dir.filePath(QStringLiteral("out.rtf"));
  const QString header = dir.filePath(QStringLiteral("header.txt")), empty = dir.filePath(QStringLiteral("empty.zvf"));
  WriteAll(in, Utf16Hello());
  WriteAll(header, "Page head");
  WriteAll(empty, QByteArray());
  TRun run = Docconv({QStringLiteral("--first-header=") + header, in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  const QByteArray rtf = ReadAll(out);
  // The pattern also matches \headerl, \headerr and \headerf, so a count of one means that no
  // other kind of header was written beside the first page's.
  EXPECT_EQ(rtf.count("{\\header"), 1);
  // "first-header" is at place 2 in the tool's option list: below 4 means the first page, and an
  // even place means a header, which RTF writes as \headerf.
  EXPECT_TRUE(rtf.contains("{\\headerf \r\n")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("Page head\\par}"));

  run = Docconv({empty, out});
  EXPECT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  // An empty body is a valid input, and its RTF is an empty file. ReadAll would return its marker
  // text if the file had not been created.
  EXPECT_EQ(ReadAll(out), QByteArray());

  // Header and footer files are read before the main input, so the failed step names the footer
  // file.
  run = Docconv({QStringLiteral("--footer=") + dir.filePath(QStringLiteral("none.txt")), in, out});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Error.startsWith(QStringLiteral("docconv: reading ") + dir.filePath(QStringLiteral("none.txt"))))
      << run.Error.toStdString();
  // "headers" is not an option name, and the next line has a known name with a value that is not a
  // number. Both are refused while the arguments are parsed, before a file is opened.
  EXPECT_EQ(Docconv({QStringLiteral("--headers=x"), in, out}).ExitCode, 2);
  EXPECT_EQ(Docconv({QStringLiteral("--seed=x"), in, out}).ExitCode, 2);
}

TEST(Docconv, ConvertsStoredBodiesAndText) {
  QTemporaryDir dir;
  const QString in = vlx::testing::GoldenPath(QStringLiteral("zvf"), QStringLiteral("text-runs.zvf"));
  const QString binary = dir.filePath(QStringLiteral("body.zvf"));
  // First link of a chain: the text form becomes the binary form, that becomes plain text, and the
  // text becomes a model dump. Each step reads what the one before wrote.
  ASSERT_EQ(Docconv({QStringLiteral("-o"), QStringLiteral("binary=1"), in, binary}).ExitCode, 0);
  const QString text = dir.filePath(QStringLiteral("body.txt"));
  const TRun run = Docconv({binary, text});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Skips the two bytes of the byte-order mark and passes the length in 16-bit units, not bytes.
  const QString content =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  EXPECT_TRUE(content.startsWith(QStringLiteral("First\r\nSecond\r\nThird continued\r\n"))) << content.toStdString();
  const QString dump = dir.filePath(QStringLiteral("body.model.txt"));
  ASSERT_EQ(Docconv({text, dump}).ExitCode, 0);
  QFile model(dump);
  ASSERT_TRUE(model.open(QIODevice::ReadOnly));
  // The text format reads into a document, so the dump has a document part after the sheet.
  EXPECT_TRUE(model.readAll().contains("document: "));
}

TEST(DocconvDocx, HelloAndTheSameBytesWithASourceDate) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("hello.txt"));
  const QString first = dir.filePath(QStringLiteral("o.docx")), second = dir.filePath(QStringLiteral("p.docx"));
  WriteAll(in, "Hello");
  TRun run = Docconv({in, first}, QStringLiteral("1700000000"));
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  const QByteArray docx = ReadAll(first);
  // The start of a ZIP local file header, up to the compression method. The time and date follow
  // at offset 10, low byte first: aa b1 is 0xB1AA, that is 22 hours, 13 minutes and 10 two-second
  // steps; 6e 57 is 0x576E, that is 1980 + 43, month 11, day 14.
  EXPECT_EQ(docx.left(10).toHex(' '), "50 4b 03 04 14 00 00 00 08 00");
  // 2023-11-14 22:13:20 UTC as MS-DOS time and date.
  EXPECT_EQ(docx.mid(10, 4).toHex(' '), "aa b1 6e 57");
  EXPECT_TRUE(docx.contains("word/settings.xml"));
  ASSERT_EQ(Docconv({in, second}, QStringLiteral("1700000000")).ExitCode, 0);
  EXPECT_EQ(ReadAll(second), docx);
  // Another date must change the bytes; otherwise the equality above would also hold for a time
  // that ignores the variable.
  ASSERT_EQ(Docconv({in, second}, QStringLiteral("1800000000")).ExitCode, 0);
  EXPECT_NE(ReadAll(second), docx);
  // A bad time is refused.
  EXPECT_EQ(Docconv({in, second}, QStringLiteral("soon")).ExitCode, 1);
}

TEST(Docconv, ReadsAndWritesTheXmlForm) {
  QTemporaryDir dir;
  const QString in = vlx::testing::GoldenPath(QStringLiteral("zvf"), QStringLiteral("text-runs.zvf"));
  const QString xml = dir.filePath(QStringLiteral("body.xml"));
  ASSERT_EQ(Docconv({QStringLiteral("-o"), QStringLiteral("root=vlxdoc"), in, xml}).ExitCode, 0);
  QFile file(xml);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<vlxdoc>\r\n"));
  const QString fromXml = dir.filePath(QStringLiteral("x.model.txt")),
                fromZvf = dir.filePath(QStringLiteral("z.model.txt"));
  // The reader is given the same root element name that the writer used.
  ASSERT_EQ(Docconv({QStringLiteral("-i"), QStringLiteral("root=vlxdoc"), xml, fromXml}).ExitCode, 0);
  ASSERT_EQ(Docconv({in, fromZvf}).ExitCode, 0);
  QFile a(fromXml), b(fromZvf);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // Equal dumps show that the way through XML loses nothing that the dump can show.
  EXPECT_EQ(a.readAll(), b.readAll());
}

// The text output: UTF-16 after its byte-order mark.
QString TextOutput(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
  // Drops the byte-order mark. The trim on the next line removes the line break after the last
  // paragraph, so callers can compare the bare text.
  const QByteArray bytes = file.readAll().mid(2);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2).trimmed();
}

TEST(Docconv, ReadsRtfWithTheProgramsSettings) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("hidden.rtf")), out = dir.filePath(QStringLiteral("hidden.txt"));
  QFile file(in);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The hidden run holds a paragraph mark as well as the letter b. When it is skipped, both go,
  // and a and c end up on one line.
  file.write("{\\rtf1 a{\\v b\\par}c}");
  file.close();
  TRun run = Docconv({in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  EXPECT_EQ(TextOutput(out), QStringLiteral("ac"));
  // Hidden text is kept now, and its paragraph mark with it, so only the start of the output is
  // compared.
  run = Docconv({QStringLiteral("--winhelp"), in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  EXPECT_TRUE(TextOutput(out).startsWith(QStringLiteral("ab"))) << TextOutput(out).toStdString();
  const QString broken = dir.filePath(QStringLiteral("broken.rtf"));
  QFile b(broken);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  // The group is never closed, so the reader reaches the end of the file one brace short.
  b.write("{\\rtf1 a");
  b.close();
  run = Docconv({broken, out});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Error.contains(QStringLiteral("rtf_ec_UnmatchedBrace"))) << run.Error.toStdString();
}

TEST(Docconv, ReadsRtfNotesOnlyWithWinHelp) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("notes.rtf")), out = dir.filePath(QStringLiteral("notes.txt"));
  // The first space after the second \chftn only ends the control word; the second one is text.
  // This gives the "1 note" in the WinHelp result.
  WriteAll(in, "{\\rtf1 a\\chftn{\\footnote\\chftn  note}b}");
  TRun run = Docconv({in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  EXPECT_EQ(TextOutput(out), QStringLiteral("ab"));
  run = Docconv({QStringLiteral("--winhelp"), in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  EXPECT_EQ(TextOutput(out), QStringLiteral("a [1 note]b"));
}

TEST(DocconvOffice, ListsTheConvertersAndImportsThroughOne) {
  // Lives through the whole test, because the child runs below get their conversion results from
  // it and not from an installed LibreOffice.
  vlx::testing::TStubSoffice stub;
  TRun run = Docconv({QStringLiteral("--list-converters")});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  // Captions and patterns alternate between the bars. The import line has five pairs, so the valid
  // converter numbers are 0 to 4, and 2 is OpenDocument Text.
  EXPECT_EQ(run.Output,
            QStringLiteral("Word (*.doc;*.dot)|*.doc;*.dot|Word 2007 (*.docx)|*.docx|"
                           "OpenDocument Text (*.odt)|*.odt|WordPerfect (*.wpd)|*.wpd|Works (*.wps)|*.wps\n"
                           "Word (*.doc)|*.doc|Word 2007 (*.docx)|*.docx|OpenDocument Text (*.odt)|*.odt\n"));

  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("letter.odt")), out = dir.filePath(QStringLiteral("letter.txt"));
  // The content does not matter: the stub answers with the RTF set below, whatever the input
  // holds.
  WriteAll(in, "PK");
  stub.SetResult("{\\rtf1 Converted {\\v hidden}text\\par}");
  run = Docconv({QStringLiteral("--converter=2"), in, out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  // The hidden run is gone because the converted RTF is read with the program's own import
  // settings, as a direct .rtf input is.
  EXPECT_EQ(TextOutput(out), QStringLiteral("Converted text"));
  EXPECT_TRUE(stub.Arguments().contains(QStringLiteral("--infilter=writer8")));

  stub.SetMode("exit", 7);
  run = Docconv({QStringLiteral("--converter=2"), in, out});
  EXPECT_EQ(run.ExitCode, 1);
  // The whole error output is compared: a failed converter import prints only its code, without
  // the "docconv:" prefix and the step.
  EXPECT_EQ(run.Error.trimmed(), QStringLiteral("ErrorCode 7"));
  // The command line accepts any number from 0 up, so 5 is refused by the converter itself. The
  // stub is still set to exit with 7, so the 2 cannot come from it.
  run = Docconv({QStringLiteral("--converter=5"), in, out});
  EXPECT_EQ(run.Error.trimmed(), QStringLiteral("ErrorCode 2"));
  // Not a number, so the argument is refused as a bad command line.
  EXPECT_EQ(Docconv({QStringLiteral("--converter=x"), in, out}).ExitCode, 2);
}

TEST(Docconv, ReadsHtmlWithItsFolderAsBaseAndClipboardData) {
  QTemporaryDir dir;
  const auto write = [&](const QString& aName, const QByteArray& aBytes) {
    QFile file(dir.filePath(aName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  };
  // The folder has to exist first, because opening a file for writing does not create it.
  QDir(dir.path()).mkdir(QStringLiteral("page"));
  // A 7 x 3 PNG beside the page, and one outside its folder.
  const QByteArray png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAcAAAADCAIAAADQoYKSAAAAEklEQVR4nGP4z8CAibAI4RQFAMeWFOx1QjWwAAAAAElFTkSuQmCC");
  // Both places get the same bytes, so only the location can decide which picture is loaded.
  write(QStringLiteral("page/pic.png"), png);
  write(QStringLiteral("outside.png"), png);
  write(QStringLiteral("page/page.html"),
        "<h2>Title</h2><p>hello <img src=\"pic.png\"> <img src=\"../outside.png\"></p>");
  const QString out = dir.filePath(QStringLiteral("page.model.txt"));
  // No base path is given, so the tool uses the folder of the page; "../outside.png" leads out of
  // it.
  TRun run = Docconv({dir.filePath(QStringLiteral("page/page.html")), out});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  QFile dump(out);
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(dump.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Text = \"hello \"")));
  EXPECT_EQ(text.count(QStringLiteral("Graphic = TPngImage 7x3")), 1) << text.toStdString();  // only the one beside

  const QByteArray html = "<p>clip</p>";
  // The offsets count bytes from the start of the data: the four header lines take 83, and the 11
  // bytes of the fragment end at 94.
  QByteArray cf = "Version:0.9\r\nStartHTML:0000000083\r\nEndHTML:0000000094\r\nSourceURL:file:///x/a.html\r\n" + html;
  // Guards the hand-counted offsets: a changed header line fails here and not in the import.
  ASSERT_EQ(cf.indexOf("<p>"), 83);
  // The extension plays no part here, because clipboard data is read as HTML whatever the file is
  // called.
  write(QStringLiteral("clip.bin"), cf);
  run = Docconv({QStringLiteral("--clipboard"), dir.filePath(QStringLiteral("clip.bin")),
                 dir.filePath(QStringLiteral("clip.model.txt"))});
  ASSERT_EQ(run.ExitCode, 0) << run.Error.toStdString();
  QFile clip(dir.filePath(QStringLiteral("clip.model.txt")));
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
  EXPECT_TRUE(clip.readAll().contains("Text = \"clip\""));
  // The end now lies 5 bytes past the data, which stops at 94. The replacement has the same
  // length, so StartHTML stays right and only the end is wrong.
  cf.replace("EndHTML:0000000094", "EndHTML:0000000099");
  write(QStringLiteral("bad.bin"), cf);
  run = Docconv({QStringLiteral("--clipboard"), dir.filePath(QStringLiteral("bad.bin")),
                 dir.filePath(QStringLiteral("bad.txt"))});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Error.startsWith(QStringLiteral("docconv: reading "))) << run.Error.toStdString();
}
