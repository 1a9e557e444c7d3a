// Outside readers open the packages we write: LibreOffice converts each to our text, python3-docx
// lists its paragraphs. Each test skips without its program.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "tests/document/formats/docx/docxtestpackage.h"
#include "tests/document/formats/selection_doc.h"
#include "tests/support/programs.h"
#include "tests/support/soffice_text.h"

using namespace vlx::model;
using namespace vlx::formats;
namespace dt = vlx::formats::testing;

namespace {

// Name becomes the file's base name and is also the key under which the converted text is found,
// so it must be unique within a run. Docx holds the finished package, so a case needs nothing from
// the document it was made of.
struct TCase {
  QString Name;
  QByteArray Docx;
  // The paragraphs' texts in order, links included (python3-docx sees the body's paragraphs, not
  // the cells', headers or notes).
  QStringList Paragraphs;
  // More text LibreOffice shows (cells, headers, numbers).
  QStringList AlsoShown{};
};

// Sets the options on the document itself, so they stay changed after the call. A failed save is
// recorded as a test failure, but the bytes are returned all the same and the test goes on.
QByteArray Save(TZVRootData& aData, unsigned aOptions) {
  aData.RootProperties()->RTFOptions = RTFOptionsFromInt(aOptions);
  const dt::TDocXPackage p = dt::SaveDocXPackage(aData);
  EXPECT_TRUE(p.Ok);
  return p.Bytes;
}

// The documents, each built and written within its own sheet's lifetime.
std::vector<TCase> Cases() {
  // Both the LibreOffice and the python3-docx test read this list. A case added here is checked by
  // both, so its Paragraphs must suit the stricter of them, which compares the whole list and its
  // order.
  std::vector<TCase> cases;
  {
    TZVStyle sheet;
    TZVRootData data(&sheet);
    data.AddNL(QStringLiteral("Hello"), 0, 0);
    // Non-ASCII letters along with characters that XML gives a meaning of its own: they must be
    // escaped in the package and come back unchanged.
    data.AddNL(QString::fromUtf8("Ä€ & <tags> \"q\""), 0, 0);
    data.AddNL(QStringLiteral("bold part"), 1, 0);
    // Paragraph style -1 continues the paragraph before. The two items differ in text style but
    // are expected as the single text "bold part and more".
    data.AddNL(QStringLiteral(" and more"), 0, -1);
    cases.push_back(
        {QStringLiteral("text"),
         Save(data, 920),
         {QStringLiteral("Hello"), QString::fromUtf8("Ä€ & <tags> \"q\""), QStringLiteral("bold part and more")}});
  }
  {
    TZVStyle sheet;
    TZVListInfo& list = sheet.ListStyles().Add();
    for (int i = 0; i < 2; ++i) {
      TZVListLevel& level = list.AddLevel();
      level.ListType = TZVListType::zvlstDecimal;
      // The placeholder names the level whose number is shown: "%0:s." at level 0 and "%1:s." at
      // level 1. A nested item thus shows only its own number, "1.", and not that of its parent.
      // The indents come out as 24 and 48.
      level.FormatString = QStringLiteral("%") + QString::number(i) + QStringLiteral(":s.");
      level.LeftIndent = 24 * (i + 1);
    }
    TZVRootData data(&sheet);
    const QStringList texts{QStringLiteral("first item"), QStringLiteral("nested item"), QStringLiteral("second item"),
                            QStringLiteral("restarted item")};
    const int levels[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
      data.AddNL(texts[i], 0, 0);
      // All four items pass 7 as their start value, but only the last one also sets the flag that
      // makes it count. The numbers are therefore 1, nested 1, 2 and then 7. The item's position
      // is worked out anew each time, as it must be the item just added.
      data.SetListMarkerInfo(data.ItemCount() - 1, 0, levels[i], 7, 0, i == 3);
    }
    // The target of the first link below. It has no text, so it does not appear among the expected
    // paragraphs.
    data.AddNamedCheckpoint(QStringLiteral("the end"));
    data.AddNL(QStringLiteral("after the list"), 0, 0);
    data.AddNL(QStringLiteral("a link"), 4, 0, QStringLiteral("#the end"));
    // The address holds a space, and the package must still open in both readers.
    data.AddNL(QStringLiteral("out link"), 4, 0, QStringLiteral("http://example.org/a b"));
    data.AddPicture(QString(), dt::DocXTestPicture(16, 12, Qt::darkGreen), 0, TZVVAlign::zvvaBaseline);
    // Style -1 puts this picture in the first picture's paragraph, and the text after it continues
    // there as well. Of the three items only "after the pictures" is expected as text.
    data.AddPicture(QString(), dt::DocXTestPicture(16, 12, Qt::darkGreen, true), -1, TZVVAlign::zvvaRight);
    data.AddNL(QStringLiteral("after the pictures"), 0, -1);
    cases.push_back({QStringLiteral("lists"),
                     Save(data, 920),
                     {texts[0], texts[1], texts[2], texts[3], QStringLiteral("after the list"),
                      QStringLiteral("a link"), QStringLiteral("out link"), QStringLiteral("after the pictures")}});
  }
  {
    TZVStyle sheet;
    TZVRootData data(&sheet);
    data.AddNL(QStringLiteral("before the tables"), 0, 0);
    // Two tables with no text between them. Each cell names its table, row and column, such as "t0
    // r1 c1", so a lost or merged table shows in the text. The cells go into AlsoShown, as
    // python3-docx does not list them among the body's paragraphs.
    for (int t = 0; t < 2; ++t) {
      auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          table->Cells(r, c)->GetZVData()->AddNL(QStringLiteral("t%1 r%2 c%3").arg(t).arg(r).arg(c), 0, 0);
      // The document takes over the table here and the local pointer is empty afterwards, so the
      // cells have to be filled before this line.
      data.AddItem(QString(), std::move(table));
    }
    data.AddNL(QStringLiteral("after the tables"), 0, 0);
    cases.push_back({QStringLiteral("tables"),
                     Save(data, 920),
                     {QStringLiteral("before the tables"), QStringLiteral("after the tables")},
                     {QStringLiteral("t0 r0 c0"), QStringLiteral("t0 r1 c1"), QStringLiteral("t1 r0 c1")}});
  }
  {
    TZVStyle sheet;
    TZVRootData data(&sheet), header(&sheet);
    header.AddNL(QStringLiteral("the header"), 0, 0);
    // The header is a document of its own over the same sheet, handed over by address. It must
    // still exist when Save runs at the end of this block.
    data.RootProperties()->SetHeader(&header, TZVHFType::zvhftNormal);
    data.AddNL(QStringLiteral("with a note"), 0, 0);
    auto note = std::make_unique<TZVFootnoteItemInfo>(&data, 0, 0, false);
    // The note's text goes into a document inside the note item, so it too is written before the
    // item is moved into the main document.
    note->Document().AddNL(QStringLiteral("the footnote"), 0, 0);
    data.AddItem(QString(), std::move(note));
    data.AddNL(QStringLiteral("last"), 0, 0);
    // Adds one more bit to the options used by the other cases: 920 + 1024 = 1944.
    cases.push_back(
        {QStringLiteral("parts"), Save(data, 920 | 0x400), {QStringLiteral("with a note"), QStringLiteral("last")}});
  }
  return cases;
}

// The paths come back in the order of the cases, and the python3-docx test relies on this when it
// pairs files[i] with cases[i]. Each QFile closes at the end of its round, so the packages are
// complete before another program opens them.
QStringList WriteCases(const QTemporaryDir& aDir, const std::vector<TCase>& aCases) {
  QStringList files;
  for (const TCase& c : aCases) {
    QFile file(aDir.filePath(c.Name + QStringLiteral(".docx")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Docx);
    files.append(file.fileName());
  }
  return files;
}

TEST(DocxInLibreOffice, OpensWithOurText) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  const std::vector<TCase> cases = Cases();
  QTemporaryDir dir;
  // One run converts all the files, and the texts come back under their base names, which are the
  // cases' names.
  const TSofficeTexts converted = SofficeTexts(soffice, dir, WriteCases(dir, cases));
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  for (const TCase& c : cases) {
    // A missing text means that LibreOffice did not convert this package. Its own output is
    // printed, as there is no content to show.
    ASSERT_TRUE(converted.Texts.contains(c.Name)) << c.Name.toStdString() << ": " << converted.Output.toStdString();
    const QString& content = converted.Texts[c.Name];
    // The text conversion writes list numbers as plain characters, so they can be matched in front
    // of the items. "2." for the second item also shows that the nested one did not advance the
    // outer count.
    if (c.Name == QStringLiteral("lists")) {
      // The numbering part numbers the items; the restarted one starts at its marker's value.
      EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("1\\.\\s+nested item")))) << content.toStdString();
      EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("2\\.\\s+second item")))) << content.toStdString();
      EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("7\\.\\s+restarted item"))))
          << content.toStdString();
    }
    // Looks for each text anywhere in the content, since LibreOffice adds numbers, and puts
    // headers and notes where it likes. The order of the paragraphs is checked with python3-docx.
    for (const QString& expected : c.Paragraphs + c.AlsoShown)
      EXPECT_TRUE(content.contains(expected)) << c.Name.toStdString() << ": " << expected.toStdString() << " in\n"
                                              << content.toStdString();
  }
}

// A list that ends before a heading on a new page, a plain paragraph or a table: LibreOffice sees
// exactly the two list paragraphs.
TEST(DocxInLibreOffice, AListEndsWithItsLastItem) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  enum class TAfter { Heading, Paragraph, Table };
  const std::pair<const char*, TAfter> kinds[] = {
      {"heading", TAfter::Heading}, {"paragraph", TAfter::Paragraph}, {"table", TAfter::Table}};
  std::vector<TCase> cases;
  for (const auto& [name, after] : kinds) {
    TZVStyle sheet;
    // A list with a single bullet level; the items below refer to it as list 0, level 0.
    sheet.ListStyles().Add().AddLevel().ListType = TZVListType::zvlstBullet;
    TZVRootData data(&sheet);
    for (const char* text : {"first bullet", "second bullet"}) {
      data.AddNL(QString::fromLatin1(text), 0, 0);
      data.SetListMarkerInfo(data.ItemCount() - 1, 0, 0, 1, 0, false);
    }
    if (after == TAfter::Table) {
      auto table = std::make_unique<TZVTableItemInfo>(1, 1, &data);
      table->Cells(0, 0)->GetZVData()->AddNL(QStringLiteral("celltext"), 0, 0);
      data.AddItem(QString(), std::move(table));
    } else {
      // The heading takes text style 1 and paragraph style 1, the plain paragraph 0 and 0. In
      // either case it is a new paragraph without a list marker.
      data.AddNL(QStringLiteral("afterwards"), after == TAfter::Heading ? 1 : 0, after == TAfter::Heading ? 1 : 0);
    }
    // The last item is the heading or the table just added, so the break falls between the list
    // and what follows it. The plain paragraph follows on the same page.
    if (after != TAfter::Paragraph) data.SetPageBreaksBeforeItems(data.ItemCount() - 1, true);
    cases.push_back({QString::fromLatin1(name), Save(data, 920), {}});
  }
  QTemporaryDir dir;
  // Converted to HTML and not to text, because there each list paragraph has an <li> tag that can
  // be counted.
  const TSofficeTexts converted =
      SofficeTexts(soffice, dir, WriteCases(dir, cases), QStringLiteral("html"), QStringLiteral(".html"));
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  for (const auto& [name, after] : kinds) {
    const QString html = converted.Texts.value(QString::fromLatin1(name));
    // value() gives an empty string for a file that was not converted, so this stops before the
    // count below would report a misleading 0.
    ASSERT_FALSE(html.isEmpty()) << name << ": " << converted.Output.toStdString();
    // A third tag would mean that the paragraph or table after the list was taken into it; fewer
    // than two, that an item lost its marker.
    EXPECT_EQ(html.count(QStringLiteral("<li")), 2) << name << ":\n" << html.toStdString();
    EXPECT_TRUE(html.contains(after == TAfter::Table ? QStringLiteral("celltext") : QStringLiteral("afterwards")))
        << name;
  }
}

// A python3 that has the docx module, or empty.
QString PythonWithDocx() {
  // The python3 first on PATH may be a separate installation without the module, so the system's
  // own is tried as well. When both are the same program, a failed probe is simply repeated.
  for (const QString& candidate :
       {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")}) {
    if (candidate.isEmpty()) continue;
    QProcess probe;
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import docx")});
    // The import ends with exit code 0 only when the module is there. A program that does not
    // start, crashes or takes over 60 seconds is passed over in the same way.
    if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
      return candidate;
  }
  return {};
}

TEST(DocxInPythonDocx, ListsOurParagraphs) {
  const QString python = PythonWithDocx();
  if (python.isEmpty()) GTEST_SKIP() << "python3 with docx is not installed (Debian package python3-docx)";
  const std::vector<TCase> cases = Cases();
  QTemporaryDir dir;
  const QStringList files = WriteCases(dir, cases);
  // Joins all the text runs below a paragraph, which also reaches those nested in links.
  // Paragraphs without text, such as those around tables, are left out. A line "== path" opens
  // each document's part, so one run can serve all the files.
  const QString script = QStringLiteral(
      "import sys, docx\n"
      "for name in sys.argv[1:]:\n"
      "    d = docx.Document(name)\n"
      "    print('== ' + name)\n"
      "    for p in d.paragraphs:\n"
      "        text = ''.join(t.text or '' for t in p._p.xpath('.//w:t'))\n"
      "        if text: print(text)\n");
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(python, QStringList{QStringLiteral("-c"), script} + files);
  ASSERT_TRUE(process.waitForFinished(120000));
  // An exception in the script gives a non-zero exit code, and its traceback on the error channel
  // becomes the message.
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Finds the document's part by its full path. A missing line would mean that the script never
    // reached this file.
    const qsizetype start = lines.indexOf(QStringLiteral("== ") + files[static_cast<qsizetype>(i)]);
    ASSERT_GE(start, 0);
    QStringList paragraphs;
    // Collects lines up to the next "== " or the end of the output. No expected paragraph may
    // therefore start with "== " or hold a line break.
    for (qsizetype l = start + 1; l < lines.size() && !lines[l].startsWith(QStringLiteral("== ")); ++l)
      if (!lines[l].isEmpty()) paragraphs.append(lines[l]);
    // Equality of the whole lists: an extra, missing or reordered paragraph fails, which the text
    // search in the LibreOffice test would not notice.
    EXPECT_EQ(paragraphs, cases[i].Paragraphs) << cases[i].Name.toStdString();
  }
}

}  // namespace

namespace {

// python3-docx finds the styles and the paragraphs' styles by name: the sheet's own styles when it
// has no style templates (a report's document), the templates otherwise.
TEST(DocxInPythonDocx, ReadsTheStyles) {
  const QString python = PythonWithDocx();
  if (python.isEmpty()) GTEST_SKIP() << "python3 with docx is not installed (Debian package python3-docx)";
  QTemporaryDir dir;
  QStringList files;
  // The same two paragraphs are saved twice, first with no templates and then with two, and both
  // files must read the same.
  for (const bool templates : {false, true}) {
    TZVStyle sheet;
    TZVRootData data(&sheet);
    data.RootProperties()->UseStyleTemplates = true;
    // UseStyleTemplates is on in both rounds, so the first shows what is written when templates
    // are asked for but the list is empty.
    sheet.StyleTemplates().Clear();
    TParaInfo& heading = sheet.ParaStyles().Add();
    // Without templates this outline level is the only sign that the style is a heading, and it
    // must be enough to give "Heading 1".
    heading.SetOutlineLevel(1);
    if (templates) {
      sheet.StyleTemplates().Add().SetName(QStringLiteral("Normal"));
      // The reference is taken after "Normal" was added, and no template is added while it is in
      // use.
      TZVStyleTemplate& t = sheet.StyleTemplates().Add();
      t.SetName(QStringLiteral("heading 1"));
      t.SetKind(TZVStyleTemplateKind::zvstkPara);
      // The link goes by the template's id and not by its position in the list.
      heading.SetStyleTemplateId(t.Id());
    }
    data.AddNL(QStringLiteral("body"), 0, 0);
    // The heading style was added last, so Count() - 1 is its number.
    data.AddNL(QStringLiteral("title"), 1, sheet.ParaStyles().Count() - 1);
    QFile file(dir.filePath(templates ? QStringLiteral("templates.docx") : QStringLiteral("sheet.docx")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Save(data, 920));
    files.append(file.fileName());
  }
  const QString script = QStringLiteral(
      "import sys, docx\n"
      "for name in sys.argv[1:]:\n"
      "    d = docx.Document(name)\n"
      "    print(len(d.styles) > 0, '|'.join(p.style.name for p in d.paragraphs))\n");
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(python, QStringList{QStringLiteral("-c"), script} + files);
  ASSERT_TRUE(process.waitForFinished(120000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
  // python3-docx shows the built-in name "heading 1" as "Heading 1", so the template's spelling
  // and the expected one differ in case.
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
            QStringLiteral("True Normal|Heading 1\nTrue Normal|Heading 1\n"));
}

}  // namespace

namespace {

// A right-to-left paragraph at the page's right opens as one there (LibreOffice's HTML marks it), in
// its style's size and weight; the paragraph after it not.
TEST(DocxInLibreOffice, ARightToLeftParagraphKeepsItsDirection) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  TZVStyle sheet;
  // The new style follows the sheet's styles 0 and 1, so the paragraph below refers to it as 2.
  TParaInfo& rtl = sheet.ParaStyles().Add();
  rtl.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  rtl.SetAlignment(TZVAlignment::zvaRight);
  // This size counts half points: 32 here is the "font-size: 16pt" looked for in the HTML.
  sheet.TextStyles()[1].SetSizeDouble(32);
  TZVRootData data(&sheet);
  data.AddNL(QString::fromUtf8("مرحبا بالعالم"), 1, 2);
  data.AddNL(QStringLiteral("leftwards"), 0, 0);
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("rtl.docx")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Save(data, 920));
  // The file object lives to the end of the test, so it has to be closed by hand. Otherwise
  // LibreOffice could read a file whose last bytes are still in the buffer.
  file.close();
  const TSofficeTexts converted =
      SofficeTexts(soffice, dir, {file.fileName()}, QStringLiteral("html"), QStringLiteral(".html"));
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  const QString html = converted.Texts.value(QStringLiteral("rtl"));
  // The positions of the two texts in the HTML; the checks below look back from them to the tags
  // that open their paragraphs.
  const qsizetype arabic = html.indexOf(QString::fromUtf8("مرحبا")), left = html.indexOf(QStringLiteral("leftwards"));
  ASSERT_GE(arabic, 0) << html.toStdString();
  ASSERT_GE(left, 0) << html.toStdString();
  // Gives the tag that opens the paragraph around a position, so an attribute of one paragraph is
  // not credited to the other.
  const auto opening = [&](qsizetype aAt) { return ParagraphTagBefore(html, aAt); };
  EXPECT_TRUE(opening(arabic).contains(QStringLiteral("dir=\"rtl\""))) << html.toStdString();
  // The second paragraph uses the plain style 0. A direction written for the whole document
  // instead of the one paragraph would show here.
  EXPECT_FALSE(opening(left).contains(QStringLiteral("dir=\"rtl\""))) << html.toStdString();
  // At the right of the page, as the style says.
  EXPECT_TRUE(opening(arabic).contains(QStringLiteral("align=\"right\""))) << html.toStdString();
  // In its style's size and weight (complex-script text has its own run properties).
  const QString run =
      html.mid(html.lastIndexOf(QStringLiteral("<p"), arabic), arabic - html.lastIndexOf(QStringLiteral("<p"), arabic));
  EXPECT_TRUE(run.contains(QStringLiteral("font-size: 16pt"))) << run.toStdString();
  EXPECT_TRUE(run.contains(QStringLiteral("<b>"))) << run.toStdString();
}

}  // namespace

namespace {

// A selection saved alone opens with exactly its text: from the middle of a paragraph to the middle
// of another, from the middle of a paragraph to the middle of a table cell, inside the cell being
// edited.
TEST(DocxInLibreOffice, ASelectionHoldsExactlyItsText) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  using vlx::formats::testing::TSelectionDoc;
  const auto& cases = vlx::formats::testing::kSelectionCases;
  QTemporaryDir dir;
  QStringList files;
  for (const auto& [name, expected] : cases) {
    // Built anew for each case, so a selection made for one does not reach the next. The expected
    // text is not used in this loop, only after the conversion.
    TSelectionDoc d(920);
    d.SelectCase(name);
    QFile file(dir.filePath(name + QStringLiteral(".docx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(vlx::formats::testing::SaveDocXPackage(d.Data, 0xFF000005, true).Bytes);
    // The file closes at the end of this round, before the single LibreOffice run that converts
    // all the cases.
    files.append(file.fileName());
  }
  const TSofficeTexts converted = SofficeTexts(soffice, dir, files);
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  for (const auto& [name, expected] : cases) {
    ASSERT_TRUE(converted.Texts.contains(name)) << name.toStdString() << ": " << converted.Output.toStdString();
    QStringList lines;
    for (const QString& line : converted.Texts[name].split(u'\n')) {
      // List paragraphs start with their bullet.
      const QString text = line.trimmed().remove(QChar(0xFEFF)).remove(QRegularExpression(QStringLiteral("^\\W+\\s+")));
      if (!text.isEmpty()) lines.append(text);
    }
    // The lines are joined with "|" and compared as a whole, so text from outside the selection
    // fails the test just as lost text does. Empty lines were dropped above and do not count.
    EXPECT_EQ(lines.join(u'|'), expected) << name.toStdString();
  }
}

}  // namespace
