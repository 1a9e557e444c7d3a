// The table's component stream: a stream written here from the byte layout reads back; every
// truncation, oversized grids, cells lists of the wrong length and deep nesting are refused cleanly;
// the writer's stored rules; rectangles and selections; background pictures by class and content.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <thread>
#include <vector>

#include "document/model/zvdump.h"
#include "tablefixture.h"

using namespace vlx::model;
using namespace vlx::model::test;

namespace {

// Bytes of the component stream, written by hand.
QByteArray S(const char* s) { return QByteArray(1, static_cast<char>(qstrlen(s))) + s; }
// A tagged small integer: the type byte 2, then one byte. The cast keeps only the low eight bits,
// so larger values need I32.
QByteArray I8(int v) { return QByteArray("\x02", 1) + static_cast<char>(v); }
// A tagged 32-bit integer: the type byte 4, then four bytes. The value is turned to little-endian
// before its memory is copied, so the bytes are the same on a big-endian machine.
QByteArray I32(std::int32_t v) {
  QByteArray b("\x04", 1);
  v = qToLittleEndian(v);
  return b + QByteArray(reinterpret_cast<const char*>(&v), 4);
}
// Four raw bytes without a type byte, for the lengths inside binary values. Using I32 there would
// put a stray 4 in front of the number.
QByteArray Len(std::int32_t v) {
  v = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&v), 4);
}
// A zero byte stands where the next name or value type would begin and so closes a list. It is
// built from a count and a character because a "\0" literal would be taken as an empty string.
const QByteArray kEnd(1, '\0');
// The signature is followed by the class name and an empty object name; properties come next.
QByteArray Head() { return QByteArray("TPF0") + S("TZVTableSW") + S(""); }
// One cell as a nested object. The first end closes its properties, the second its list of child
// objects, and leaving out either one shifts the reading of what follows.
QByteArray Td(const QByteArray& aProps = {}) { return S("TD") + S("") + aProps + kEnd + kEnd; }

// 2 x 2, the first row one merged cell with a hint; the second row's last cell red; row alignments.
QByteArray MergedFirstRow() {
  // After "C" come the row count and the column count, then a list opened by byte 1. An entry is
  // the column span, the row span and the cell object; the covered slot (0, 1) has no entry, so
  // the four slots need only three. The row alignments 1 and 2 follow as a list of their own, and
  // the last two ends close the table's properties and its child list.
  return Head() + S("T.BorderWidth") + I8(3) + S("C") + I8(2) + I8(2) + QByteArray("\x01", 1) + I8(2) + I8(1) +
         Td(S("c.Hint") + "\x06\x03top") + I8(1) + I8(1) + Td() + I8(1) + I8(1) +
         Td(S("c.Color") + "\x07" + S("clRed")) + kEnd + S("RowVAlign") + "\x01" + I8(1) + I8(2) + kEnd + kEnd + kEnd;
}

// Exceptions pass through to the caller, which is what RaisedMessage relies on to catch their
// text.
void Load(TZVTableItemInfo& aTable, const QByteArray& aBytes) {
  vlx::rtl::TBytesStream s(aBytes);
  aTable.LoadFromStream(s);
}

QByteArray Save(TZVTableItemInfo& aTable) {
  vlx::rtl::TBytesStream s;
  aTable.SaveToStream(s);
  return s.Bytes();
}

// Comparing two dumps covers whatever the dump prints in one check, so a round trip does not need
// a line for each property.
QString Dump(TTableDoc& aDoc) { return ModelDumpText(aDoc.Style, &aDoc.Data); }

TEST(TableStream, HandMadeStreamReads) {
  // The table starts as 1 x 1 and has to become 2 x 2, which shows that loading replaces the grid
  // and does not fill the old one.
  TTableDoc d(1, 1);
  Load(*d.Table, MergedFirstRow());
  ASSERT_EQ(d.Table->RowCount(), 2);
  ASSERT_EQ(d.Table->ColCount(), 2);
  EXPECT_TRUE(GridIsWhole(*d.Table));
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 2);
  EXPECT_EQ(d.Cell(0, 0).Hint, QStringLiteral("top"));
  // The second slot of the first row lies under the merged cell and is held as a null pointer, so
  // code walking the grid has to test for it.
  EXPECT_EQ(d.Table->Cells(0, 1), nullptr);
  EXPECT_EQ(d.Cell(1, 1).Color, 0x0000FF);
  EXPECT_EQ(d.Table->FBorderWidth, 3);
  EXPECT_EQ(d.Table->Rows().Get(0)->VAlign, TZVCellVAlign::zvcMiddle);
  EXPECT_EQ(d.Table->Rows().Get(1)->VAlign, TZVCellVAlign::zvcBottom);
  // Written again by our writer it reads to the same table.
  TTableDoc again(1, 1);
  Load(*again.Table, Save(*d.Table));
  EXPECT_EQ(Dump(again), Dump(d));
}

TEST(TableStream, EveryTruncationIsRefused) {
  const QByteArray full = MergedFirstRow();
  // The loop stops one short of the full length, so the longest prefix lacks only the final end
  // byte and must still be refused. A new 2 x 2 table for each length keeps the outcome of one
  // failed load from reaching the next; the second check shows that a failure part of the way
  // through leaves no holes in the grid.
  for (qsizetype n = 0; n < full.size(); ++n) {
    TTableDoc d(2, 2);
    EXPECT_FALSE(RaisedMessage([&] { Load(*d.Table, full.left(n)); }).isEmpty()) << n;
    EXPECT_TRUE(GridIsWhole(*d.Table)) << n;
  }
}

TEST(TableStream, OversizedGridsAreRefusedBeforeBuilding) {
  struct Case {
    std::int32_t Rows, Cols;
    const char* Message;
  };
  // The cases reach different checks. 100000 x 100000 is ten thousand million cells, more than 32
  // bits hold, and fails the grid limits. A row count of -1 is reported as a bad list. 2000 x 2000
  // passes the limits, but four million cells cannot fit in a stream this short.
  for (const Case& c : {Case{100000, 100000, "Stored grid of 100000 x 100000 exceeds the limits"},
                        Case{-1, 2, "Wrong end of cells list"},
                        Case{2000, 2000, "Stored count 4000000 of table cells exceeds the data"}}) {
    TTableDoc d(1, 1);
    const QByteArray bytes = Head() + S("C") + I32(c.Rows) + I32(c.Cols) + "\x01" + I8(1) + I8(1) + Td() + kEnd;
    EXPECT_EQ(RaisedMessage([&] { Load(*d.Table, bytes); }), QString::fromLatin1(c.Message));
    EXPECT_TRUE(GridIsWhole(*d.Table));
  }
}

TEST(TableStream, CellsListOfTheWrongLength) {
  const QString wrong = QStringLiteral("Wrong end of cells list");
  TTableDoc three(3, 2);
  const QByteArray threeRows = Save(*three.Table);
  TTableDoc d(2, 2);
  // Three rows of two columns make six entries, while the existing grid has four slots from its
  // start position, so the list does not end where it should.
  vlx::rtl::TBytesStream s(threeRows);
  EXPECT_EQ(RaisedMessage([&] { d.Table->LoadFromStreamEx(s, 0, 0, false); }), wrong);
  // Too few and too many entries for a new grid.
  const QByteArray few = Head() + S("C") + I8(1) + I8(2) + "\x01" + I8(1) + I8(1) + Td() + kEnd + kEnd + kEnd;
  const QByteArray many =
      Head() + S("C") + I8(1) + I8(1) + "\x01" + I8(1) + I8(1) + Td() + I8(1) + I8(1) + Td() + kEnd + kEnd + kEnd;
  for (const QByteArray& bytes : {few, many}) {
    TTableDoc t(1, 1);
    EXPECT_EQ(RaisedMessage([&] { Load(*t.Table, bytes); }), wrong);
    EXPECT_TRUE(GridIsWhole(*t.Table));
  }
  // Filling an existing grid from a start position.
  TTableDoc big(3, 3);
  TTableDoc small(2, 2);
  small.Cell(1, 1).Hint = QStringLiteral("filled");
  vlx::rtl::TBytesStream part(Save(*small.Table));
  // The start position shifts the incoming cells by one row and one column: cell (1, 1) of the
  // small table lands on (2, 2) of the large one. The large grid keeps its size.
  big.Table->LoadFromStreamEx(part, 1, 1, false);
  EXPECT_EQ(big.Cell(2, 2).Hint, QStringLiteral("filled"));
  EXPECT_EQ(big.Table->RowCount(), 3);
}

TEST(TableStream, EmptyTableRoundTrips) {
  TTableDoc d(1, 1);
  d.Table->Rows().Reset(0, 0);
  const QByteArray bytes = Save(*d.Table);
  // For an empty grid the zero row count is the whole value: no column count and no list follow,
  // and the next byte already ends the properties.
  EXPECT_TRUE(bytes.contains(S("C") + I8(0) + kEnd));
  TTableDoc t(2, 2);
  Load(*t.Table, bytes);
  EXPECT_EQ(t.Table->RowCount(), 0);
  EXPECT_EQ(t.Table->ColCount(), 0);
}

TEST(TableStream, StoredRules) {
  TTableDoc d(1, 1);
  const QByteArray plain = Save(*d.Table);
  // The length 16 is given because the text ends in a zero byte that a plain literal would drop: 4
  // for the signature, 1 for the length byte, 10 for the class name and 1 for the empty object
  // name.
  EXPECT_TRUE(plain.startsWith(QByteArray("TPF0\x0ATZVTableSW\x00", 16)));
  EXPECT_TRUE(plain.contains("T.TextRowSeparator"));
  // Properties at their defaults are left out, down to a cell's content when it is one blank line
  // in the default style. The text row separator is written all the same.
  EXPECT_FALSE(plain.contains("T.Color"));
  EXPECT_FALSE(plain.contains("Padding"));
  EXPECT_FALSE(plain.contains("c.Data"));
  EXPECT_FALSE(plain.contains("RowVAlign"));
  d.Table->FCellHPadding = 3;
  d.Table->VisibleBorders().SetLeft(false);
  d.Table->FColors[0] = clNone;
  d.Cell(0, 0).GetItem(0)->StyleNo = 1;  // an empty line in another style is data
  // The codec is not named again, so its effect comes from its lifetime. It has to be in scope
  // while cell content is saved or loaded.
  TStandInCellCodec codec;
  const QByteArray changed = Save(*d.Table);
  EXPECT_TRUE(changed.contains("T.CellHPadding"));
  EXPECT_FALSE(changed.contains("T.CellVPadding"));
  // Byte 8 stands for false and byte 7 starts an identifier. Only the left border was switched
  // off, so the other sides stay unwritten; clNone is written because the default table colour is
  // clWindow.
  EXPECT_TRUE(changed.contains(S("T.VisibleBorders.Left") + "\x08"));
  EXPECT_FALSE(changed.contains("VisibleBorders.Top"));
  EXPECT_TRUE(changed.contains(S("T.Color") + "\x07" + S("clNone")));
  EXPECT_TRUE(changed.contains("c.Data"));
  // With both paddings at 3 a single T.CellPadding replaces the separate values. While only the
  // horizontal one differed, it was written under its own name.
  d.Table->FCellVPadding = 3;
  const QByteArray both = Save(*d.Table);
  EXPECT_TRUE(both.contains(S("T.CellPadding") + I8(3)));
  EXPECT_FALSE(both.contains("T.CellHPadding"));
}

TEST(TableStream, ContentAndPropertiesRoundTrip) {
  TStandInCellCodec codec;
  TTableDoc d(3, 3);
  // The first merge covers rows 0 and 1 in columns 1 and 2, the second the whole of row 2. Cells
  // with spans in both directions and plain cells thus go through the stream together.
  d.Table->MergeCells(0, 1, 2, 2, true);
  d.Table->MergeCells(2, 0, 3, 1, true);
  d.SetText(0, 0, QStringLiteral("a"));
  d.SetText(0, 1, QStringLiteral("merged"));
  d.SetText(2, 0, QStringLiteral("bottom"));
  d.Cell(0, 0).BestWidth = -50;
  // A letter outside ASCII shows a loss if strings were written in a narrower encoding.
  d.Cell(0, 0).Tag = QStringLiteral("t\u00e9");
  d.Cell(0, 1).VisibleBorders().SetBottom(false);
  d.Cell(0, 1).VAlign = TZVCellVAlign::zvcBottom;
  d.Cell(2, 0).Rotation = TZVDocRotation::zvrot90;
  d.Cell(2, 0).Options.Include(TZVTableCellOption::zvtcoReverseLineOrder);
  d.Table->Rows().Get(1)->KeepTogether = true;
  d.Table->Rows().Get(2)->PageBreakBefore = true;
  d.Table->FIntegerProperties[2] = 1;
  d.Table->FBestWidth = 400;
  d.Table->FBorderStyle = TZVTableBorderStyle::zvtbColor;
  d.Table->FOptions.Include(TZVTableOption::zvtoRTFAllowAutofit);
  d.Table->FColors[static_cast<int>(TZVTableColorProperty::zvtcOddRowsColor)] = 0x123456;
  TTableDoc t(1, 1);
  Load(*t.Table, Save(*d.Table));
  // Equal dumps cover the properties set above. The text and grid checks after it do not depend on
  // the dump, so they still catch a fault that the dump would show the same way on both sides.
  EXPECT_EQ(Dump(t), Dump(d));
  EXPECT_EQ(t.Text(0, 1), QStringLiteral("merged"));
  EXPECT_TRUE(GridIsWhole(*t.Table));
}

// The fault mended: a rectangle whose left edge cuts a cell spanning several rows writes that cell
// once, at its first row, with the clipped spans; the stream reads back.
TEST(TableStream, RectangleCuttingAMultiRowCell) {
  TStandInCellCodec codec;
  TTableDoc d(3, 3);
  // The merged cell takes columns 0 and 1 over all three rows. The rectangle saved below starts at
  // column 1 and is 3 rows by 2 columns, so it holds the right half of that cell and the plain
  // column 2.
  d.Table->MergeCells(0, 0, 2, 3, true);
  d.SetText(0, 0, QStringLiteral("cut"));
  d.SetText(1, 2, QStringLiteral("kept"));
  vlx::rtl::TBytesStream s;
  d.Table->SaveRectangleToStream(s, 0, 1, 3, 2, false, false);
  TTableDoc t(1, 1);
  Load(*t.Table, s.Bytes());
  ASSERT_EQ(t.Table->RowCount(), 3);
  ASSERT_EQ(t.Table->ColCount(), 2);
  EXPECT_TRUE(GridIsWhole(*t.Table));
  EXPECT_EQ(t.Cell(0, 0).RowSpan, 3);
  // The column span is cut from 2 to 1 while the row span stays 3. The text goes along although
  // the cell's own corner lies outside the rectangle, and "kept" moves from column 2 to column 1.
  EXPECT_EQ(t.Cell(0, 0).ColSpan, 1);
  EXPECT_EQ(t.Text(0, 0), QStringLiteral("cut"));
  EXPECT_EQ(t.Text(1, 1), QStringLiteral("kept"));
}

TEST(TableStream, SelectionOnlyLeavesOtherCellsEmpty) {
  TStandInCellCodec codec;
  TTableDoc d(2, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) d.SetText(r, c, QStringLiteral("x%1%2").arg(r).arg(c));
  d.Table->Select(0, 0, 1, 0);
  vlx::rtl::TBytesStream s;
  // The rectangle is the whole grid, but only column 0 is selected. Unselected cells are written
  // as blank ones, so the shape survives and their text does not.
  d.Table->SaveRectangleToStream(s, 0, 0, 2, 2, true, true);
  // The state flag belongs to the save alone; left set, it would affect later work on the table.
  EXPECT_FALSE(d.Table->FState.Contains(TZVTableState::zvtsSavingFragment));
  TTableDoc t(1, 1);
  Load(*t.Table, s.Bytes());
  EXPECT_EQ(t.Text(1, 0), QStringLiteral("x10"));
  EXPECT_EQ(t.Text(1, 1), QString());
}

TEST(TableStream, NestedTables) {
  TStandInCellCodec codec;
  auto nest = [](TTableDoc& aDoc, int aDepth) {
    TCustomZVData* cell = &aDoc.Cell(0, 0);
    for (int i = 0; i < aDepth; ++i) {
      auto inner = std::make_unique<TZVTableItemInfo>(1, 1, cell);
      // The pointer is taken before the move, because the loop needs the inner table to step down
      // to its cell. After the loop, cell points at the deepest one, and the text goes there.
      TZVTableItemInfo* p = inner.get();
      cell->AddItem({}, std::move(inner));
      cell = p->Cells(0, 0);
    }
    cell->AddNL(QStringLiteral("deep"), 0, 0);
  };
  TTableDoc five(1, 1);
  nest(five, 5);
  TTableDoc back(1, 1);
  Load(*back.Table, Save(*five.Table));
  EXPECT_EQ(Dump(back), Dump(five));

  TTableDoc forty(1, 1);
  nest(forty, 40);
  const QByteArray bytes = Save(*forty.Table);
  TTableDoc t(2, 2);
  // Depth 40 can be built and saved but is refused on reading, while depth 5 passes. The limit
  // guards the recursion of the reader, where the depth comes from the data.
  EXPECT_EQ(RaisedMessage([&] { Load(*t.Table, bytes); }), QStringLiteral("Data nested too deeply"));
  EXPECT_TRUE(GridIsWhole(*t.Table));
  // A pointer left set after the failed load would make the next save or load on this table fail
  // as a second one.
  EXPECT_EQ(t.Table->FStreamSaveInfo, nullptr);
}

TEST(TableStream, CellDataLengthIsChecked) {
  TStandInCellCodec codec;
  // The outer length is true: seven bytes, four for the inner length and three letters. Only the
  // inner length claims nearly two gigabytes, so the check on the outer value passes and the one
  // inside the cell data has to catch it.
  const QByteArray data = Len(0x7FFFFFF0) + "abc";
  const QByteArray bytes = Head() + S("C") + I8(1) + I8(1) + "\x01" + I8(1) + I8(1) +
                           Td(S("c.Data") + "\x0A" + Len(static_cast<std::int32_t>(data.size())) + data) + kEnd + kEnd +
                           kEnd;
  TTableDoc t(1, 1);
  EXPECT_TRUE(RaisedMessage([&] { Load(*t.Table, bytes); }).contains(QStringLiteral("exceeds the data")));
  EXPECT_TRUE(GridIsWhole(*t.Table));
}

TEST(TableStream, SecondSaveOrLoadIsRefused) {
  TTableDoc d(1, 1);
  TZVTableStreamSaveInfo busy;
  // A non-null pointer marks a save or load in progress. Both directions test it, since they share
  // the one field.
  d.Table->FStreamSaveInfo = &busy;
  EXPECT_EQ(RaisedMessage([&] { Save(*d.Table); }), QStringLiteral("ZediVeru Error"));
  EXPECT_EQ(RaisedMessage([&] { Load(*d.Table, MergedFirstRow()); }), QStringLiteral("ZediVeru Error"));
  // busy is declared after d and so is destroyed first; without this line the table would keep a
  // pointer to a dead object.
  d.Table->FStreamSaveInfo = nullptr;
}

QByteArray PngBytes() {
  // Width and height differ, so the width check of 3 after loading would notice swapped sides.
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(Qt::green);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}

TEST(TableStream, BackgroundPictures) {
  TTableDoc d(1, 1);
  TZVPngImage png;
  ASSERT_TRUE(png.LoadFromBytes(PngBytes()));
  d.Table->SetBackgroundImage(&png);
  d.Table->Cells(0, 0)->SetBackgroundImage(&png);
  TTableDoc t(1, 1);
  Load(*t.Table, Save(*d.Table));
  ASSERT_TRUE(t.Table->HasBackgroundImage());
  EXPECT_EQ(t.Table->BackgroundImage()->Width(), 3);
  EXPECT_TRUE(t.Cell(0, 0).HasBackgroundImage());
  // Without pictures in the body none are written.
  d.Data.RootProperties()->ZVFOptions.Exclude(TZVFOption::zvfoSavePicturesBody);
  EXPECT_FALSE(Save(*d.Table).contains("BackgroundImg"));

  // A class name that is not registered: the picture is found by its content, else there is none.
  auto withPicture = [](const QByteArray& aClass, const QByteArray& aData) {
    // The binary value holds the class name with its length, then the picture data with its
    // length. The outer length written below counts all of it.
    const QByteArray value =
        Len(static_cast<std::int32_t>(aClass.size())) + aClass + Len(static_cast<std::int32_t>(aData.size())) + aData;
    return Head() + S("T.BackgroundImg") + "\x0A" + Len(static_cast<std::int32_t>(value.size())) + value + S("C") +
           I8(0) + kEnd + kEnd;
  };
  TTableDoc byContent(1, 1);
  Load(*byContent.Table, withPicture("TNoSuch", PngBytes()));
  // The data decides when the class name is unknown: real PNG bytes give a PNG picture. Bytes that
  // no picture format accepts, as in the next case, leave the table without a background and do
  // not stop the load.
  ASSERT_TRUE(byContent.Table->HasBackgroundImage());
  EXPECT_EQ(byContent.Table->BackgroundImage()->GraphicClass().Name(), png.GraphicClass().Name());
  TTableDoc none(1, 1);
  Load(*none.Table, withPicture("TNoSuch", "not a picture"));
  EXPECT_FALSE(none.Table->HasBackgroundImage());
}

TEST(TableStream, LayoutBlock) {
  TTableDoc d(2, 2);
  d.Table->EnsureFormatted(d.Data, 300);
  // The value is set by hand after the layout, so finding 17 in the other table shows that it came
  // from the stream; that table is not laid out here.
  d.Cell(1, 1).Top = 17;
  vlx::rtl::TBytesStream s;
  d.Table->SaveFormattingToStream(s);
  TTableDoc t(2, 2);
  // The saved block begins with four bytes that LoadFormattingFromStream does not read itself, so
  // the caller has to step over them.
  s.SetPosition(4);
  t.Table->LoadFormattingFromStream(s);
  EXPECT_EQ(t.Table->Fmt.ColWidths.Count(), 2);
  EXPECT_EQ(t.Table->GetWidth(), d.Table->GetWidth());
  EXPECT_EQ(t.Cell(1, 1).Top, 17);
  // A crafted list count is refused.
  vlx::rtl::TBytesStream bad(Len(0x7FFFFFFF) + "xx");
  EXPECT_FALSE(RaisedMessage([&] { t.Table->LoadFormattingFromStream(bad); }).isEmpty());
}

// Cells are made and freed on several threads at once, and a cell taken out on one thread is
// freed on another: every thread's tables save the bytes one thread alone saves.
TEST(TableStream, TablesOnSeveralThreadsSaveAsOneThreadDoes) {
  TStandInCellCodec codec;
  const auto build = [](TTableDoc& d, int aSeed) {
    // The texts go in before the merge, so the merged cell gathers content from six cells and the
    // comparison covers moved items too. The seed makes the bytes differ between threads, which
    // would show a mix-up.
    for (int r = 0; r < d.Table->RowCount(); ++r)
      for (int c = 0; c < d.Table->ColCount(); ++c)
        d.SetText(r, c, QStringLiteral("%1 %2 %3").arg(aSeed).arg(r).arg(c));
    d.Table->MergeCells(1, 1, 2, 3, true);
  };
  const auto reference = [&](int aSeed) {
    TTableDoc d(30, 8);
    build(d, aSeed);
    return Save(*d.Table);
  };
  constexpr int threads = 6;
  // The expected bytes are made here on one thread, before the first worker starts.
  std::vector<QByteArray> expected;
  for (int t = 0; t < threads; ++t) expected.push_back(reference(t));
  // Both vectors get their full size now and a worker writes only to its own index, so no lock is
  // needed and no element moves while the threads run.
  std::vector<QByteArray> saved(threads);
  std::vector<std::unique_ptr<TZVTableCellData>> taken(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        TTableDoc d(30, 8);
        build(d, t);
        TTableDoc copy(1, 1);
        Load(*copy.Table, Save(*d.Table));
        // The bytes kept are those of a table that was saved, loaded and saved again. Comparing
        // them with a direct save also shows that the round trip is exact to the byte.
        saved[t] = Save(*copy.Table);
      }
      TTableDoc d(2, 2);
      // Take hands over ownership and leaves the slot empty; the Put below fills it with a new
      // cell so that the table is destroyed with a whole grid.
      taken[t] = d.Table->Rows().Get(1)->Take(1);
      taken[t]->SetList(nullptr);  // it outlives its table, as a cell held by undo does
      d.Table->Rows().Get(1)->Put(1, std::make_unique<TZVTableCellData>(d.Table->Rows().Get(1)));
    });
  // The results are read only after all threads have ended, which also makes their writes visible
  // here.
  for (std::thread& w : workers) w.join();
  for (int t = 0; t < threads; ++t) {
    EXPECT_EQ(saved[t], expected[t]) << t;
    ASSERT_TRUE(taken[t]);
    EXPECT_EQ(taken[t]->ItemCount(), 1);
  }
  // The cells were made on the workers and are freed here on the main thread.
  taken.clear();
}

}  // namespace
