// Linear time of the table's stream, HTML and RTF forms: one table of 1000 x 100 cells ("ours")
// against ten tables of 100 x 100 ("10x smaller"), the same number of cells. A ratio near 1 says
// the work grows linearly with the cells. Cell contents go through the stand-in codec and writers
// of the table tests, so the numbers are the table's own work.
#include <benchmark/benchmark.h>

#include "document/formats/html/tablehtml.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/tablertf.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "tests/document/model_tables/cellcodec.h"

using namespace vlx::model;

namespace {

QByteArray Stream(TZVTableItemInfo& aTable) {
  vlx::rtl::TBytesStream s;
  aTable.SaveToStream(s);
  return s.Bytes();
}

// Data points at Style, so Style is declared first: it is built before Data and destroyed after
// it. Table is a plain pointer to an item that Data owns once AddItem has taken it.
struct TDoc {
  TZVStyle Style;
  TZVRootData Data{&Style};
  TZVTableItemInfo* Table = nullptr;
  QByteArray Saved;  // the table's stream, for the load
  TDoc(int aRows, int aCols) {
    auto t = std::make_unique<TZVTableItemInfo>(aRows, aCols, &Data);
    Table = t.get();
    Data.AddItem({}, std::move(t));
    for (int r = 0; r < aRows; ++r)
      for (int c = 0; c < aCols; ++c) {
        TZVTableCellData* cell = Table->Cells(r, c);
        cell->Clear();
        cell->AddNL(QStringLiteral("cell %1 %2").arg(r).arg(c), 0, 0);
      }
    // Merges a 2 x 2 block in the first two columns at every tenth row; the bound keeps the
    // block's second row inside the table. 1000 rows give 100 merges and ten tables of 100 rows
    // give 10 each, so both sizes carry the same number.
    for (int r = 0; r + 1 < aRows; r += 10) Table->MergeCells(r, 0, 2, 2, true);
    // Taken after the merges, so the load has to restore them as well.
    Saved = Stream(*Table);
  }
};

// Creates the codec and sets the global HTML cell writer, both once, on the first call. The writer
// puts out only each item's text as UTF-8, with no markup of its own.
vlx::model::test::TStandInCellCodec& Codec() {
  static vlx::model::test::TStandInCellCodec codec;
  static const bool writers = [] {
    vlx::formats::HTMLCellWriter() = [](TCustomZVData& d, vlx::rtl::TStream& s, vlx::formats::TZVHTMLItemContext&) {
      for (int i = 0; i < d.ItemCount(); ++i) s.WriteBytes(d.GetItem(i)->ItemText.toUtf8());
    };
    return true;
  }();
  (void)writers;
  return codec;
}

// Builds the tables untimed, then runs the work over all of them in each pass. Both setups come to
// 100,000 cells: 1 x 1000 x 100 and 10 x 100 x 100.
template <class F>
void Run(benchmark::State& state, int aRows, int aTimes, F aWork) {
  // Called for its side effects, and before any TDoc exists, because the TDoc constructor already
  // streams its table.
  Codec();
  std::vector<std::unique_ptr<TDoc>> docs;
  for (int i = 0; i < aTimes; ++i) docs.push_back(std::make_unique<TDoc>(aRows, 100));
  for (auto _ : state)
    for (auto& d : docs) aWork(*d);
}

void Save(TDoc& d) { benchmark::DoNotOptimize(Stream(*d.Table)); }
// Reads the snapshot into the very table it was taken from, so later passes meet the same content.
void Load(TDoc& d) {
  vlx::rtl::TBytesStream s(d.Saved);
  d.Table->LoadFromStream(s);
}
void Html(TDoc& d) {
  vlx::rtl::TBytesStream out;
  vlx::formats::TZVHTMLItemContext c{.Stream = out, .Data = d.Data, .ItemNo = 0};
  vlx::formats::SaveTableToHTML(*d.Table, c);
  benchmark::DoNotOptimize(out.Size());
}
// The lookup tables are filled from the table first, and the saving data keeps a pointer to them,
// so they must outlive it. Both are made anew in each pass and count in the time.
void Rtf(TDoc& d) {
  vlx::formats::TZVRTFTables tables;
  vlx::formats::FillTableRTFTables(*d.Table, &tables);
  vlx::formats::TZVRTFSavingData saving(&tables);
  vlx::rtl::TBytesStream out;
  vlx::formats::TZVRTFItemContext c{.Stream = out, .Data = d.Data, .ItemNo = 0, .Level = 0, .SavingData = &saving};
  vlx::formats::SaveTableToRTF(*d.Table, c);
  benchmark::DoNotOptimize(out.Size());
}

}  // namespace

// The arguments after the case name are the rows per table, the number of tables and the work to
// run.
BENCHMARK_CAPTURE(Run, Save_ours, 1000, 1, Save)->Name("Table save/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Save_small, 100, 10, Save)->Name("Table save/10x smaller")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Load_ours, 1000, 1, Load)->Name("Table load/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Load_small, 100, 10, Load)->Name("Table load/10x smaller")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Html_ours, 1000, 1, Html)->Name("Table HTML/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Html_small, 100, 10, Html)->Name("Table HTML/10x smaller")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Rtf_ours, 1000, 1, Rtf)->Name("Table RTF/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Rtf_small, 100, 10, Rtf)->Name("Table RTF/10x smaller")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
