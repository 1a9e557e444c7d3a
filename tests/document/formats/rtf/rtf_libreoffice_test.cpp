// LibreOffice opens the RTF we write: each document below, converted headless to text, gives our
// text; and the RTF LibreOffice writes of a Word document reads with its headings' levels. Skips
// without soffice.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"
#include "tests/document/formats/selection_doc.h"
#include "tests/support/programs.h"
#include "tests/support/soffice_text.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// One document to convert. Name becomes the file's base name and is the key under which the
// converted text is found again; Expected holds pieces that must occur somewhere in that text, not
// the whole of it.
struct TCase {
  QString Name;
  QByteArray Rtf;
  QStringList Expected;
};

// Encodes a small image in memory and loads the bytes into the model's graphic class. "PNG" gives
// TZVPngImage and any other format name gives TZVBitmap, so the only other name that fits is one
// the bitmap class can load, such as "BMP".
std::unique_ptr<TZVGraphic> Picture(const char* aFormat) {
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, aFormat);
  // Both branches are converted to the base pointer by hand because the conditional operator finds
  // no common type for unique_ptrs of two different derived classes.
  auto g = QByteArray(aFormat) == "PNG" ? std::unique_ptr<TZVGraphic>(std::make_unique<TZVPngImage>())
                                        : std::unique_ptr<TZVGraphic>(std::make_unique<TZVBitmap>());
  // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
  // value. A failed load is reported and the graphic is still returned.
  EXPECT_TRUE(g->LoadFromBytes(bytes));
  return g;
}

// Writes the whole document, not its selection. The options are stored in the document's own
// properties and stay there, so a document saved twice gets the second set for the second call.
// The saving data is fresh each time, so nothing carries over from an earlier write.
QByteArray Save(TZVRootData& aData, unsigned aOptions) {
  aData.RootProperties()->RTFOptions = RTFOptionsFromInt(aOptions);
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  EXPECT_TRUE(SaveRTFToStream(aData, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false));
  return out.Bytes();
}

TEST(RtfInLibreOffice, OpensWithOurText) {
  // Declares soffice, the program path handed to the conversion below.
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  std::vector<TCase> cases;
  {
    TZVStyle sheet;
    TZVRootData data(&sheet);
    data.AddNL(QStringLiteral("Hello"), 0, 0);
    // Braces and the backslash are RTF syntax and must be escaped to survive as text; the umlaut
    // and the euro sign lie outside ASCII and need an encoding of their own.
    data.AddNL(QString::fromUtf8("Ä€ and {braces} \\ back"), 0, 0);
    cases.push_back({QStringLiteral("text"),
                     Save(data, 920),
                     {QStringLiteral("Hello"), QString::fromUtf8("Ä€ and {braces} \\ back")}});
    // The same document under other option bits. Only the start of the second line is expected
    // here, up to "and".
    cases.push_back(
        {QStringLiteral("text-ansi"), Save(data, 30), {QStringLiteral("Hello"), QString::fromUtf8("Ä€ and")}});
  }
  {
    TZVStyle sheet;
    TZVListInfo& list = sheet.ListStyles().Add();
    for (int i = 0; i < 2; ++i) {
      TZVListLevel& level = list.AddLevel();
      level.ListType = TZVListType::zvlstDecimal;
      // The number in the format string is the index of the level whose counter is shown: "%0:s."
      // on the outer level and "%1:s." on the nested one, each followed by a dot. The indents come
      // to 24 and 48.
      level.FormatString = QStringLiteral("%") + QString::number(i) + QStringLiteral(":s.");
      level.LeftIndent = 24 * (i + 1);
    }
    TZVRootData data(&sheet);
    const QStringList texts{QStringLiteral("first item"), QStringLiteral("nested item"), QStringLiteral("second item")};
    const int levels[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
      data.AddNL(texts[i], 0, 0);
      // Applies list 0 at the given level to the item just added. The index is asked from the
      // document each time and not taken from i.
      data.SetListMarkerInfo(data.ItemCount() - 1, 0, levels[i], 1, 0, false);
    }
    // The link two lines further on refers to this checkpoint by its name with a # in front, so
    // the two strings have to agree.
    data.AddNamedCheckpoint(QStringLiteral("the end"));
    data.AddNL(QStringLiteral("after the list"), 0, 0);
    data.AddNL(QStringLiteral("a link"), 4, 0, QStringLiteral("#the end"));
    data.AddPicture(QString(), Picture("PNG"), 0, TZVVAlign::zvvaBaseline);
    data.AddPicture(QString(), Picture("BMP"), -1, TZVVAlign::zvvaBaseline);
    data.AddNL(QStringLiteral("after the pictures"), 0, -1);
    cases.push_back(
        {QStringLiteral("lists"),
         Save(data, 920),
         {QStringLiteral("first item"), QStringLiteral("nested item"), QStringLiteral("second item"),
          QStringLiteral("after the list"), QStringLiteral("a link"), QStringLiteral("after the pictures")}});
    // 0x1E is 30, the same options as in the text-ansi case, now with lists and pictures in the
    // document.
    cases.push_back({QStringLiteral("lists-hex"),
                     Save(data, 0x1E),
                     {QStringLiteral("second item"), QStringLiteral("after the pictures")}});
  }
  {
    TZVStyle sheet;
    TZVRootData data(&sheet);
    data.AddNL(QStringLiteral("before the tables"), 0, 0);
    // Two tables in a row stay two tables.
    for (int t = 0; t < 2; ++t) {
      // The table is filled while this code still holds it, as the move into the document below
      // leaves the pointer empty. Each cell's text names its table, row and column, so a missing
      // one can be told from the message.
      auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          table->Cells(r, c)->GetZVData()->AddNL(QStringLiteral("t%1 r%2 c%3").arg(t).arg(r).arg(c), 0, 0);
      data.AddItem(QString(), std::move(table));
    }
    data.AddNL(QStringLiteral("after the tables"), 0, 0);
    cases.push_back({QStringLiteral("tables"),
                     Save(data, 920),
                     {QStringLiteral("before the tables"), QStringLiteral("t0 r0 c0"), QStringLiteral("t0 r1 c1"),
                      QStringLiteral("t1 r0 c1"), QStringLiteral("after the tables")}});
  }

  QTemporaryDir dir;
  QStringList files;
  // Each QFile closes at the end of its pass, so the bytes are on disk before the converter
  // starts.
  for (const TCase& c : cases) {
    QFile file(dir.filePath(c.Name + QStringLiteral(".rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Rtf);
    files.append(file.fileName());
  }
  // All the files go into one run, since starting the office program is the slow part.
  const TSofficeTexts converted = SofficeTexts(soffice, dir, files);
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  for (const TCase& c : cases) {
    // A document that could not be converted has no entry. Stopping here shows the program's own
    // output in place of a row of failed text checks.
    ASSERT_TRUE(converted.Texts.contains(c.Name)) << c.Name.toStdString() << ": " << converted.Output.toStdString();
    const QString& content = converted.Texts[c.Name];
    // "nested item" is the first on its level and gets 1. "second item" gets 2 although it is the
    // third item, because the nested one does not advance the outer counter.
    if (c.Name == QStringLiteral("lists")) {
      // The list table numbers the items.
      EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("1\\.\\s+nested item")))) << content.toStdString();
      EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("2\\.\\s+second item")))) << content.toStdString();
    }
    for (const QString& expected : c.Expected)
      EXPECT_TRUE(content.contains(expected)) << c.Name.toStdString() << ": " << expected.toStdString() << " in\n"
                                              << content.toStdString();
  }
}

// A list that ends before a heading on a new page, a plain paragraph or a table: LibreOffice sees
// exactly the two list paragraphs (a page break written inside the list's formatting made a third,
// bulleted one in front of the heading).
TEST(RtfInLibreOffice, AListEndsWithItsLastItem) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  enum class TAfter { Heading, Paragraph, Table };
  // The text is the name of the file and the key of its result; the enum value decides what
  // follows the list.
  const std::pair<const char*, TAfter> kinds[] = {
      {"heading", TAfter::Heading}, {"paragraph", TAfter::Paragraph}, {"table", TAfter::Table}};
  QTemporaryDir dir;
  QStringList files;
  for (const auto& [name, after] : kinds) {
    TZVStyle sheet;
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
      // The heading takes text style 1 and paragraph style 1, the plain paragraph 0 for both.
      // Otherwise the two documents differ just in the page break below.
      data.AddNL(QStringLiteral("afterwards"), after == TAfter::Heading ? 1 : 0, after == TAfter::Heading ? 1 : 0);
    }
    // The last item is the heading or the table at this point, so the break falls directly behind
    // the list. The plain paragraph goes without one and covers the case where only the formatting
    // has to end.
    if (after != TAfter::Paragraph) data.SetPageBreaksBeforeItems(data.ItemCount() - 1, true);
    QFile file(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Save(data, 920));
    files.append(file.fileName());
  }
  // Converted to HTML, where list paragraphs carry a tag and can be counted; plain text would not
  // tell them apart reliably.
  const TSofficeTexts converted = SofficeTexts(soffice, dir, files, QStringLiteral("html"), QStringLiteral(".html"));
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  for (const auto& [name, after] : kinds) {
    const QString html = converted.Texts.value(QString::fromLatin1(name));
    // value() gives an empty string for a missing name, so this catches a failed conversion before
    // the counting.
    ASSERT_FALSE(html.isEmpty()) << name << ": " << converted.Output.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<li")), 2) << name << ":\n" << html.toStdString();
    // The count alone would also be right if the content after the list had been lost.
    EXPECT_TRUE(html.contains(after == TAfter::Table ? QStringLiteral("celltext") : QStringLiteral("afterwards")))
        << name;
  }
}

// Its style sheet names the headings "Heading 1" and "Heading 2" and gives no outline levels.
TEST(RtfFromLibreOffice, AWordDocumentsHeadingsKeepTheirLevels) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out"));
  QProcess process;
  // No input to wait for, and both output channels in one, so the message of a failed open below
  // shows everything the program printed.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);
  // A profile inside the temporary folder keeps this run apart from the user's settings and from
  // an office instance that is already open, which could otherwise take over the call.
  process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                          QStringLiteral("--outdir"), out, QStringLiteral(VLX_WORD_FIXTURE)});
  // Waits up to 300000 ms, five minutes, as a first start with an empty profile takes time. A
  // program that fails to start gives false here too.
  ASSERT_TRUE(process.waitForFinished(300000)) << "soffice did not finish";
  // The converter names its output after the input, so the fixture's base name has to be "book".
  QFile rtf(out + QStringLiteral("/book.rtf"));
  ASSERT_TRUE(rtf.open(QIODevice::ReadOnly)) << process.readAll().toStdString();
  vlx::testing::TRtfImportDoc d;
  // Compared by name so that a failure shows which error code came back.
  ASSERT_EQ(RTFErrorCodeName(d.Read(rtf.readAll())), QStringLiteral("rtf_ec_OK"));
  QStringList levels;
  for (int i = 0; i < d.Data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = d.Data.GetItem(i);
    // Keeps one entry per paragraph: items with a negative style number are not text, items that
    // continue the previous one's paragraph would repeat its level, and blank ones say nothing.
    // The level is read from the paragraph style, with 0 for body text.
    if (item->StyleNo >= 0 && !item->SameAsPrev() && !item->ItemText.trimmed().isEmpty())
      levels << item->ItemText.trimmed() + u'=' + QString::number(d.Sheet.ParaStyles()[item->ParaNo].OutlineLevel());
  }
  EXPECT_EQ(levels.join(u' '), QStringLiteral("Text before the headings.=0 Alpha=1 Text of alpha.=0 Beta=2 "
                                              "Text of beta.=0 Gamma=1 Text of gamma.=0"));
}

}  // namespace

namespace {

// A right-to-left paragraph opens as one (LibreOffice's HTML marks it), the paragraph after it not;
// Arabic letters keep their style's size and weight in both.
TEST(RtfInLibreOffice, ARightToLeftParagraphKeepsItsDirection) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  TZVStyle sheet;
  // The new style is appended to those a fresh sheet has, and the first paragraph below refers to
  // it as 2. A different number of built-in styles would shift that index.
  sheet.ParaStyles().Add().SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  // The size is given in half points: 32 is the 16pt looked for in the HTML.
  sheet.TextStyles()[1].SetSizeDouble(32);
  TZVRootData data(&sheet);
  data.AddNL(QString::fromUtf8("مرحبا بالعالم"), 1, 2);
  data.AddNL(QStringLiteral("leftwards"), 0, 0);
  // Arabic text in the ordinary paragraph style 0, with the same text style 1 as the first
  // paragraph, so that the run's formatting is checked apart from the paragraph's direction.
  data.AddNL(QString::fromUtf8("العربية"), 1, 0);
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("rtl.rtf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Save(data, 920));
  // The QFile is still in scope during the conversion, so it is closed by hand; buffered bytes
  // might otherwise be missing from what the converter reads.
  file.close();
  const TSofficeTexts converted =
      SofficeTexts(soffice, dir, {file.fileName()}, QStringLiteral("html"), QStringLiteral(".html"));
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  const QString html = converted.Texts.value(QStringLiteral("rtl"));
  const qsizetype arabic = html.indexOf(QString::fromUtf8("مرحبا")), left = html.indexOf(QStringLiteral("leftwards"));
  // indexOf gives -1 for a missing text, and the tag lookup below needs a real position.
  ASSERT_GE(arabic, 0) << html.toStdString();
  ASSERT_GE(left, 0) << html.toStdString();
  const auto opening = [&](qsizetype aAt) { return ParagraphTagBefore(html, aAt); };
  EXPECT_TRUE(opening(arabic).contains(QStringLiteral("dir=\"rtl\""))) << html.toStdString();
  EXPECT_FALSE(opening(left).contains(QStringLiteral("dir=\"rtl\""))) << html.toStdString();
  // Arabic letters in their style's size and weight, in either paragraph.
  for (const char* word : {"مرحبا", "العربية"}) {
    const qsizetype at = html.indexOf(QString::fromUtf8(word));
    // The piece from the nearest paragraph tag before the word up to the word itself holds the
    // tags opened in front of it, so the size and the bold tag have to come from this paragraph
    // and not from a neighbour.
    const qsizetype start = html.lastIndexOf(QStringLiteral("<p"), at);
    const QString run = html.mid(start, at - start);
    EXPECT_TRUE(run.contains(QStringLiteral("font-size: 16pt")) && run.contains(QStringLiteral("<b>")))
        << word << ": " << run.toStdString();
  }
}

}  // namespace

namespace {

// A selection saved alone opens with exactly its text: from the middle of a paragraph to the middle
// of another, from the middle of a paragraph to the middle of a table cell, inside the cell being
// edited.
TEST(RtfInLibreOffice, ASelectionHoldsExactlyItsText) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  using vlx::formats::testing::TSelectionDoc;
  const auto& cases = vlx::formats::testing::kSelectionCases;
  QTemporaryDir dir;
  QStringList files;
  for (const auto& [name, expected] : cases) {
    // A new document for each case, since SelectCase sets the selection in it and the cases must
    // not affect one another.
    TSelectionDoc d(920);
    d.SelectCase(name);
    QFile file(dir.filePath(name + QStringLiteral(".rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write([&] {
      vlx::rtl::TBytesStream out;
      TZVRTFSavingData saving;
      // The first true asks for the selection only, where Save above passes false and writes the
      // whole document.
      EXPECT_TRUE(SaveRTFToStream(d.Data, out, true, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false));
      return out.Bytes();
    }());
    files.append(file.fileName());
  }
  const TSofficeTexts converted = SofficeTexts(soffice, dir, files);
  ASSERT_TRUE(converted.Finished) << "soffice did not finish";
  for (const auto& [name, expected] : cases) {
    ASSERT_TRUE(converted.Texts.contains(name)) << name.toStdString() << ": " << converted.Output.toStdString();
    // The lines are joined and compared as a whole, so an extra or missing paragraph fails as
    // well; a search for the expected text would let surplus content through.
    QStringList lines;
    // Each line loses its outer blanks, a byte order mark and then any leading signs followed by a
    // space, so "• item" becomes "item". A sign directly in front of a word stays.
    for (const QString& line : converted.Texts[name].split(u'\n')) {
      // List paragraphs start with their bullet.
      const QString text = line.trimmed().remove(QChar(0xFEFF)).remove(QRegularExpression(QStringLiteral("^\\W+\\s+")));
      // Blank lines are dropped, so empty paragraphs and the line break at the end of the file do
      // not count as content.
      if (!text.isEmpty()) lines.append(text);
    }
    EXPECT_EQ(lines.join(u'|'), expected) << name.toStdString();
  }
}

}  // namespace
