// Table export: each fixture table written as HTML (without and with CSS), RTF, the DOCX table XML
// and text, every form a golden file beside the fixture's dump (tests/document/formats/tables); the
// stream of a table read back to its dump, and a crafted stream refused with a clear error. Cell
// documents go through stand-in document writers that write their text and hand nested tables back
// to the table writers, one level deeper.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/tabledocx.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/tablehtml.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/tablertf.h"
#include "document/formats/text/tabletext.h"
#include "document/model/zvdump.h"
#include "document/model/zvparastyles.h"
#include "tablefixture.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::model::test;
using namespace vlx::formats;
using vlx::testing::GoldenPath;
using vlx::testing::MatchesGolden;

namespace {

using TColors = TZVRTFTables;

// Stand-in writers for cell contents: each paragraph's text, nested tables through the table
// writers with the context the table passed.
template <class TContext>
void WriteCellStandIn(TCustomZVData& d, vlx::rtl::TStream& s, const TContext& aContext, const char* aOpen,
                      const char* aClose, void (*aTable)(const TZVTableItemInfo&, TContext&)) {
  for (int i = 0; i < d.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = d.GetItem(i);
    if (auto* t = dynamic_cast<const TZVTableItemInfo*>(item)) {
      // The table writer takes a context it may change, so each nested table gets its own copy.
      // ItemNo is set to the table's place within the cell document, not that of the outer table.
      TContext c = aContext;
      c.ItemNo = i;
      aTable(*t, c);
      continue;
    }
    // The text is written without escaping, which holds as long as the fixtures use plain words
    // such as "r0c0".
    s.WriteBytes(aOpen + item->ItemText.toUtf8() + aClose);
  }
}

class TStandInWriters {
 public:
  // The initialisers save the current writers before the body replaces them. Only HTML and DOCX
  // have a replaceable writer here; RTF is left as it is.
  TStandInWriters() : FHTML(HTMLCellWriter()), FDocX(DocXCellWriter()) {
    HTMLCellWriter() = [](TCustomZVData& d, vlx::rtl::TStream& s, TZVHTMLItemContext& c) {
      WriteCellStandIn(d, s, c, "<p>", "</p>", SaveTableToHTML);
    };
    DocXCellWriter() = [](TCustomZVData& d, vlx::rtl::TStream& s, const TZVDocXItemContext& c) {
      WriteCellStandIn(d, s, c, "<w:p><w:r><w:t>", "</w:t></w:r></w:p>", SaveTableToOOXML);
    };
  }
  ~TStandInWriters() {
    HTMLCellWriter() = FHTML;
    DocXCellWriter() = FDocX;
  }

 private:
  TZVHTMLCellWriter FHTML;
  TZVDocXCellWriter FDocX;
};

// Name is also the stem of the golden files, so renaming a case means renaming its files. Setup
// runs on a fresh table of Rows by Cols.
struct Case {
  const char* Name;
  int Rows, Cols;
  std::function<void(TTableDoc&)> Setup;
};

// Cells covered by a merge are null and are skipped. The text names its place, for example "r1c0"
// for row 1, column 0, so misplaced content shows up in the output.
void Fill(TTableDoc& d) {
  for (int r = 0; r < d.Table->RowCount(); ++r)
    for (int c = 0; c < d.Table->ColCount(); ++c)
      if (d.Table->Cells(r, c)) d.SetText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
}

// RulesTheGoldensShow picks cases by index: 1 percent-width, 2 row-span, 4 nested and 5
// heading-rows. New cases belong at the end, or those indexes must be adjusted.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"new-1x1", 1, 1, [](TTableDoc&) {}},
      {"percent-width", 2, 2,
       [](TTableDoc& d) {
         Fill(d);
         // Negative widths are percentages. This case mixes a table of 50% with one cell of 25%
         // and another of a fixed 120.
         d.Table->FBestWidth = -50;
         d.Cell(0, 0).BestWidth = -25;
         d.Cell(0, 1).BestWidth = 120;
         d.Table->FBorderWidth = 1;
         d.Table->FCellBorderWidth = 1;
         d.Table->FColors[static_cast<int>(TZVTableColorProperty::zvtcColor)] = clNone;
       }},
      {"row-span", 2, 2,
       [](TTableDoc& d) {
         Fill(d);
         // The arguments are row, column, column span and row span, so (0,0) takes in (1,0).
         // Filling comes first, so the merge has text in both cells to deal with.
         d.Table->MergeCells(0, 0, 1, 2, true);
         d.Cell(0, 0).VAlign = TZVCellVAlign::zvcMiddle;
         d.Cell(0, 0).Color = 0x00FFFF;
       }},
      {"col-span", 2, 3,
       [](TTableDoc& d) {
         Fill(d);
         d.Table->MergeCells(0, 1, 2, 1, true);
         d.Table->FBorderStyle = TZVTableBorderStyle::zvtbColor;
         d.Table->FCellBorderStyle = TZVTableBorderStyle::zvtbColor;
         d.Table->FBorderWidth = 2;
         d.Table->FCellBorderWidth = 1;
         d.Cell(1, 2).VisibleBorders().SetRight(false);
       }},
      {"nested", 1, 2,
       [](TTableDoc& d) {
         Fill(d);
         auto inner = std::make_unique<TZVTableItemInfo>(2, 1, &d.Cell(0, 1));
         // The plain pointer must be taken before the move, because inner is empty afterwards.
         TZVTableItemInfo* t = inner.get();
         d.Cell(0, 1).AddItem({}, std::move(inner));
         // A new cell already holds an item, so it is cleared first to leave just the added text.
         t->Cells(0, 0)->Clear();
         t->Cells(0, 0)->AddNL(QStringLiteral("inner a"), 0, 0);
         t->Cells(1, 0)->Clear();
         t->Cells(1, 0)->AddNL(QStringLiteral("inner b"), 0, 0);
       }},
      {"heading-rows", 3, 2,
       [](TTableDoc& d) {
         Fill(d);
         d.Table->FIntegerProperties[2] = 1;
         d.Table->FColors[static_cast<int>(TZVTableColorProperty::zvtcHeadingRowColor)] = 0xC0C0C0;
         d.Table->Rows().Get(1)->PageBreakBefore = true;
         d.Table->Rows().Get(2)->PageBreakBefore = true;
         d.Table->Rows().Get(0)->VAlign = TZVCellVAlign::zvcBottom;
       }},
      {"no-split", 2, 2,
       [](TTableDoc& d) {
         Fill(d);
         d.Table->FPrintOptions.Exclude(TZVTablePrintOption::zvtoRowsSplit);
         d.Table->Rows().Get(1)->KeepTogether = true;
         d.Cell(1, 0).BestHeight = 30;
         // A spacing of -1 with cell borders 1 wide makes the borders of neighbouring cells fall
         // on the same line.
         d.Table->FCellHSpacing = -1;
         d.Table->FCellVSpacing = -1;
         d.Table->FBorderWidth = 1;
         d.Table->FBorderVSpacing = 0;
         d.Table->FBorderHSpacing = 0;
         d.Table->FCellBorderWidth = 1;
       }},
  };
  return cases;
}

QString Golden(const char* aName, const char* aExt) {
  return GoldenPath(QStringLiteral("tables"), QString::fromLatin1(aName) + QString::fromLatin1(aExt));
}

QByteArray Html(TTableDoc& d, bool aCSS, unsigned aOptions) {
  vlx::rtl::TBytesStream out;
  // The temporary folder takes any pictures that are written and is deleted on return, so callers
  // can examine the HTML but not the picture files.
  QTemporaryDir dir;
  // Starting at 0 for each call keeps picture names repeatable: the first one is always img1.
  int counter = 0;
  TZVHTMLItemContext c{.Stream = out, .Data = d.Data, .ItemNo = 0};
  c.Path = dir.path() + u'/';
  c.ImagePrefix = QStringLiteral("img");
  c.ImageSaveNo = &counter;
  c.SaveOptions = aOptions;
  c.UseCSS = aCSS;
  SaveTableToHTML(*d.Table, c);
  return out.Bytes();
}

QByteArray Rtf(TTableDoc& d) {
  TColors colors;
  // The colours have to be collected before saving, because the writer refers to the colour table
  // through the saving data.
  FillTableRTFTables(*d.Table, &colors);
  TZVRTFSavingData saving(&colors);
  vlx::rtl::TBytesStream out;
  TZVRTFItemContext c{.Stream = out, .Data = d.Data, .ItemNo = 0, .Level = 0, .SavingData = &saving};
  SaveTableToRTF(*d.Table, c);
  QByteArray text = "colors:";
  // The colour list is put in front of the body in hex, so the golden file also shows a change in
  // colours or their order.
  for (TColor k : colors.ColorList()) text += ' ' + QByteArray::number(static_cast<quint32>(k), 16);
  QByteArray body = out.Bytes();
  // Line breaks between adjacent groups exist just to make golden files readable. Searches in the
  // result must not expect "}{" to be unbroken.
  return text + "\r\n" + body.replace("}{", "}\r\n{") + "\r\n";
}

QByteArray Docx(TTableDoc& d) {
  TZVDocXSavingData saving;
  vlx::rtl::TBytesStream out;
  TZVDocXItemContext c{.Stream = out, .Data = d.Data, .ItemNo = 0, .SavingData = &saving};
  SaveTableToOOXML(*d.Table, c);
  QByteArray body = out.Bytes();
  // Starts each table row on a new line so that a golden difference points to one row.
  return body.replace("><w:tr>", ">\n<w:tr>") + '\n';
}

TEST(TableExport, Goldens) {
  TStandInWriters writers;
  for (const Case& k : Cases()) {
    TTableDoc d(k.Rows, k.Cols);
    k.Setup(d);
    SCOPED_TRACE(k.Name);
    EXPECT_TRUE(MatchesGolden(Golden(k.Name, ".model.txt"), ModelDumpText(d.Style, &d.Data).toUtf8()));
    EXPECT_TRUE(MatchesGolden(Golden(k.Name, ".html"), Html(d, false, 0)));
    EXPECT_TRUE(
        MatchesGolden(Golden(k.Name, "-css.html"),
                      Html(d, true, SaveOptionBit(TZVSaveOption::zvsoXHTML) | SaveOptionBit(TZVSaveOption::zvsoUTF8))));
    EXPECT_TRUE(MatchesGolden(Golden(k.Name, ".rtf"), Rtf(d)));
    EXPECT_TRUE(MatchesGolden(Golden(k.Name, ".xml"), Docx(d)));
    EXPECT_TRUE(MatchesGolden(Golden(k.Name, ".txt"), TableAsText(*d.Table, nullptr).toUtf8() + '\n'));
  }
}

TEST(TableExport, RulesTheGoldensShow) {
  TStandInWriters writers;
  TTableDoc pct(2, 2);
  Cases()[1].Setup(pct);
  // RTF and DOCX count percentages in fiftieths, so 50% is written as 50 * 50 = 2500. HTML takes
  // the percentage directly.
  EXPECT_TRUE(Rtf(pct).contains("\\trwWidth2500\\trftsWidth2"));
  EXPECT_TRUE(Docx(pct).contains("<w:tblW w:w=\"2500\" w:type=\"pct\"/>"));
  EXPECT_TRUE(Html(pct, false, 0).startsWith("<table width=\"50%\""));

  TTableDoc rows(2, 2);
  Cases()[2].Setup(rows);
  const QByteArray rtf = Rtf(rows);
  EXPECT_TRUE(rtf.contains("\\clvmgf"));
  EXPECT_TRUE(rtf.contains("\\clvmrg"));
  // Of the 4 grid places one is covered, and HTML leaves it out. RTF and DOCX must still write a
  // cell there, marked as continuing the merge.
  EXPECT_EQ(Html(rows, false, 0).count("<td"), 3);
  EXPECT_TRUE(Docx(rows).contains("<w:tc><w:tcPr><w:vMerge/>"));

  TTableDoc nested(1, 2);
  Cases()[4].Setup(nested);
  const QByteArray nrtf = Rtf(nested);
  EXPECT_TRUE(nrtf.contains("\\itap2"));
  EXPECT_TRUE(nrtf.contains("\\nestcell}"));
  EXPECT_TRUE(nrtf.contains("{\\*\\nesttableprops\\trowd"));
  // The top-level row carries \lastrow twice (before and after its cells), the nested rows never.
  EXPECT_EQ(nrtf.count("\\lastrow"), 2);
  const qsizetype props = nrtf.indexOf("nesttableprops");
  // Looks just at the stretch from the first nested row's properties to its \nestrow, to show that
  // the two marks counted above do not come from there.
  EXPECT_EQ(nrtf.mid(props, nrtf.indexOf("\\nestrow", props) - props).count("\\lastrow"), 0);

  TTableDoc heading(3, 2);
  Cases()[5].Setup(heading);
  TZVRTFSavingData saving;
  EXPECT_TRUE(Rtf(heading).contains("\\trhdr"));
  EXPECT_TRUE(Docx(heading).contains("<w:tblHeader/>"));
  EXPECT_FALSE(saving.SavePageBreakBeforePara);
}

TEST(TableExport, EmptyTables) {
  TTableDoc d(1, 1);
  // Removes all rows, a state in which any writer that assumes a first row would fail.
  d.Table->Rows().Reset(0, 0);
  EXPECT_EQ(Html(d, false, 0),
            QByteArray("<table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">\r\n</table>\r\n"));
  // Both line breaks come from Rtf(), so the writer itself added nothing. The colour list is
  // filled even for a table without cells.
  EXPECT_EQ(Rtf(d), QByteArray("colors: ff000005 ff000014 ff000010 ff00000f\r\n\r\n"));
  // The single line break is added by Docx(); the writer must produce no table element at all.
  EXPECT_EQ(Docx(d), QByteArray("\n"));
  EXPECT_EQ(TableAsText(*d.Table, nullptr), QString());
}

TEST(TableExport, TextAndSelectionText) {
  TTableDoc d(2, 3);
  Fill(d);
  d.Table->MergeCells(0, 0, 2, 1, true);
  d.Table->FTextColSeparator = QStringLiteral("|");
  d.Table->FTextRowSeparator = QStringLiteral("/");
  // The merged cell holds both texts on separate lines, and the column it covers gives an empty
  // field, hence the double "|". No row separator follows the last row.
  EXPECT_EQ(TableAsText(*d.Table, nullptr), QStringLiteral("r0c0\r\nr0c1||r0c2/r1c0|r1c1|r1c2"));
  // Row 1, column 1 and one column further, which selects r1c1 and r1c2. Unlike the full text, the
  // selection text does end with a row separator.
  d.Table->Select(1, 1, 0, 1);
  vlx::rtl::TBytesStream out;
  SaveTableTextSelectionW(*d.Table, out, nullptr);
  EXPECT_EQ(RawBytesToUnicode(out.Bytes()), QStringLiteral("r1c1|r1c2/"));
}

// Locations of background pictures are escaped for the attribute and for url('...').
TEST(TableExport, PictureLocationsAreEscaped) {
  TTableDoc d(1, 1);
  TZVPngImage png;
  QImage img(2, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  png.SetImage(img);
  d.Table->SetBackgroundImage(&png);
  // The name holds a double quote, which would end an HTML attribute, and a single quote with a
  // bracket, which would end url('...').
  d.Table->FBackgroundImageFileName = QStringLiteral("/x/a\"b').png");
  // With this option the page refers to the given file name. Without it the picture is saved under
  // a generated one.
  const unsigned names = SaveOptionBit(TZVSaveOption::zvsoUseItemImageFileNames);
  const QByteArray plain = Html(d, false, names);
  EXPECT_TRUE(plain.contains("background=\"")) << plain.constData();
  EXPECT_FALSE(plain.contains("a\"b")) << plain.constData();
  const QByteArray css = Html(d, true, names);
  EXPECT_TRUE(css.contains("url('")) << css.constData();
  EXPECT_FALSE(css.contains("b').png")) << css.constData();
  // Without a file name the picture is saved inside the output folder.
  d.Table->FBackgroundImageFileName.clear();
  EXPECT_TRUE(Html(d, false, 0).contains("background=\"img1.png\""));
}

TEST(TableExport, StreamReadBackToItsDumpAndACraftedStream) {
  // Cell contents are stored through the installed document formats, so the codec has to be in
  // place for both saving and loading.
  TStandInCellCodec codec;
  for (const Case& k : Cases()) {
    TTableDoc d(k.Rows, k.Cols);
    k.Setup(d);
    vlx::rtl::TBytesStream s;
    d.Table->SaveToStream(s);
    // Starts with a different size from most cases, so loading must replace the grid and not
    // merely fill it.
    TTableDoc back(1, 1);
    // Saving leaves the position at the end of the stream, so it has to be rewound before reading.
    s.SetPosition(0);
    back.Table->LoadFromStream(s);
    EXPECT_EQ(ModelDumpText(back.Style, &back.Data), ModelDumpText(d.Style, &d.Data)) << k.Name;
  }
  TTableDoc crafted(1, 1);
  // The length is given because the data contains zero bytes. Without it the array would stop at
  // the first one.
  const QByteArray bytes = QByteArray("TPF0\x0ATZVTableSW\x00\x01\x43\x02\x02\x02\x02\x01\x00", 24);
  vlx::rtl::TBytesStream s(bytes);
  EXPECT_EQ(RaisedMessage([&] { crafted.Table->LoadFromStream(s); }), QStringLiteral("Wrong end of cells list"));
  // A refused stream must still leave a complete grid, since the table stays in its document after
  // the error.
  EXPECT_TRUE(GridIsWhole(*crafted.Table));
}

}  // namespace

namespace {

// Stored table streams (name.tpf, written by hand from the byte layout): each reads to the dump in
// name.model.txt, or is refused with the error in name.error.txt.
TEST(TableStreamFiles, ReadToTheirDumpsOrRefused) {
  TStandInCellCodec codec;
  const auto cases = vlx::testing::GoldenCases(QStringLiteral("tables"), QStringLiteral("tpf"));
  // Without a minimum count, a missing or misplaced folder would let the test pass with no cases
  // run.
  ASSERT_GE(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TTableDoc d(1, 1);
    vlx::rtl::TBytesStream s(vlx::testing::ReadGoldenFile(c.Input));
    // An empty message means that no error was raised, and this decides which golden file is
    // compared below.
    const QString error = RaisedMessage([&] { d.Table->LoadFromStream(s); });
    // Checked for accepted and refused streams alike, before the outcome is looked at.
    EXPECT_TRUE(GridIsWhole(*d.Table));
    // The outcome picks the expected file, so a stream that starts to be refused is compared with
    // its .error.txt and not with its dump.
    if (error.isEmpty())
      EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("tables"), c.Name + QStringLiteral(".model.txt")),
                                ModelDumpText(d.Style, &d.Data).toUtf8()));
    else
      EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("tables"), c.Name + QStringLiteral(".error.txt")),
                                ("error: " + error + u'\n').toUtf8()));
  }
}

}  // namespace
