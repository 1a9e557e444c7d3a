// Fuzz target for the table's component-stream reader: any input loads or raises a typed error,
// never a crash, and the grid stays whole. Cells' contents go through the stand-in codec of the
// table tests, so nested tables are read too. CTest replays corpus/table_stream/ through
// replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "tests/document/model_tables/cellcodec.h"

namespace {

bool GridIsWhole(const vlx::model::TZVTableItemInfo& aTable) {
  const int rows = aTable.RowCount(), cols = aTable.ColCount();
  std::vector<int> cover(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
  for (int r = 0; r < rows; ++r) {
    if (aTable.Rows().Get(r)->Count() != cols) return false;
    for (int c = 0; c < cols; ++c)
      if (const auto* cell = aTable.Cells(r, c)) {
        if (cell->RowSpan < 1 || cell->ColSpan < 1 || r + cell->RowSpan > rows || c + cell->ColSpan > cols)
          return false;
        for (int k = r; k < r + cell->RowSpan; ++k)
          for (int l = c; l < c + cell->ColSpan; ++l) ++cover[static_cast<std::size_t>(k) * cols + l];
      }
  }
  for (int v : cover)
    if (v != 1) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  using namespace vlx::model;
  static test::TStandInCellCodec codec;
  TZVStyle style;
  TZVRootData data(&style);
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
  TZVTableItemInfo* t = table.get();
  data.AddItem({}, std::move(table));
  vlx::rtl::TBytesStream stream(QByteArray(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize)));
  try {
    t->LoadFromStream(stream);
  } catch (const vlx::rtl::Exception&) {}
  if (!GridIsWhole(*t) || t->FStreamSaveInfo) __builtin_trap();
  // What was read writes again.
  vlx::rtl::TBytesStream out;
  t->SaveToStream(out);
  return 0;
}
