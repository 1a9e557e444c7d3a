// Shared pieces of the table tests: a document with a table, an editor host that records what the
// table asks of it, and a stand-in cell-content codec in place of the stored form.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QtEndian>
#include <functional>

#include "document/model/zvitemregistry.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"
#include "tests/document/model_tables/cellcodec.h"

namespace vlx::model::test {

// Table tests take their common pieces from here: a host that writes down what the table asks of
// it, a document that owns one table, and a check of the cell grid. A test passes the host to the
// document, the document hands it to its root data, and the recorded strings can then be compared
// in order. The function below runs a callable and turns a vlx::rtl::Exception into its message.
// It returns an empty string when nothing is raised, and exceptions of other types pass through to
// the test.
inline QString RaisedMessage(const std::function<void()>& aFn) {
  try {
    aFn();
  } catch (const vlx::rtl::Exception& e) {
    return e.Message();
  }
  return {};
}

// Records undo groups, item-modify brackets, named changes and beeps; applies every change.
class TRecordingHost : public IZVEditorHost, public IZVTableEditorHost {
 public:
  // Entries stand in order of arrival and nothing here clears them, so a test that looks at a
  // single operation has to clear the list first.
  QStringList Calls;
  void BeginUndoGroup(const QString& aName) override { Calls << QStringLiteral("group ") + aName; }
  void EndUndoGroup() override { Calls << QStringLiteral("end group"); }
  void BeginItemModify(TCustomZVData&, int aItemNo) override { Calls << QStringLiteral("modify %1").arg(aItemNo); }
  void EndItemModify(TCustomZVData&, int) override { Calls << QStringLiteral("end modify"); }
  void SetItemExtraIntPropertyEd(TCustomZVData&, int, int, std::int32_t) override {}
  void SetItemExtraStrPropertyEd(TCustomZVData&, int, int, const QString&) override {}
  TCustomZVData* InplaceEditor(TCustomZVData&) override { return nullptr; }
  void Beep() override { Calls << QStringLiteral("beep"); }
  // One call gives one entry, however many changes it carries. A change named X at row 1, column 2
  // that affects the size is listed as "X(1,2) size", and several are joined by commas.
  void ChangeProperties(TCustomZVData&, const std::vector<TZVTablePropertyChange>& aChanges,
                        const std::function<void()>& aApply) override {
    QStringList names;
    for (const auto& c : aChanges)
      names << QStringLiteral("%1(%2,%3)%4%5")
                   .arg(c.Name)
                   .arg(c.Row)
                   .arg(c.Col)
                   .arg(c.AffectSize ? QStringLiteral(" size") : QString())
                   .arg(c.AffectWidth ? QStringLiteral(" width") : QString());
    // The kind is taken from the first change, so aChanges must not be empty. The entry is added
    // before aApply runs, so whatever the change itself records comes after it.
    Calls << QStringLiteral("change %1 ").arg(UndoTypeName(aChanges.front().Kind)) + names.join(u',');
    aApply();
  }
  // The request is recorded with the number of its conversion type; no content is converted.
  void ApplyToWholeContent(TCustomZVData&, TZVEStyleConversionType aType, int aUserData) override {
    Calls << QStringLiteral("convert %1 %2").arg(static_cast<int>(aType)).arg(aUserData);
  }
};

// A document holding one table of the given size.
struct TTableDoc {
  // Declared before Data, which receives its address; members are destroyed in reverse order, so
  // the style outlives the data that points to it.
  TZVStyle Style;
  TZVRootData Data;
  // Not owned: the pointer is taken before the unique_ptr moves into Data, and it is valid only as
  // long as the item stays there.
  TZVTableItemInfo* Table = nullptr;
  explicit TTableDoc(int aRows, int aCols, IZVEditorHost* aHost = nullptr) : Data(&Style, aHost) {
    auto t = std::make_unique<TZVTableItemInfo>(aRows, aCols, &Data);
    Table = t.get();
    Data.AddItem({}, std::move(t));
  }
  // The position must hold a cell. One covered by a neighbour's span has a null pointer, which
  // would be dereferenced here.
  TZVTableCellData& Cell(int r, int c) { return *Table->Cells(r, c); }
  void SetText(int r, int c, const QString& s) {
    Cell(r, c).Clear();
    Cell(r, c).AddNL(s, 0, 0);
  }
  // Joins the text of the cell's items without a separator, so items "ab" and "c" give "abc".
  QString Text(int r, int c) {
    QString s;
    TZVTableCellData& cell = Cell(r, c);
    for (int i = 0; i < cell.ItemCount(); ++i) s += cell.GetItem(i)->ItemText;
    return s;
  }
};

// Checks the grid: every position covered by exactly one cell, spans inside the grid.
inline ::testing::AssertionResult GridIsWhole(const TZVTableItemInfo& aTable) {
  const int rows = aTable.RowCount(), cols = aTable.ColCount();
  // One counter per position, row by row. In a grid of 2 rows and 3 columns, a cell at 0,1 that
  // spans two rows raises counters 1 and 4.
  std::vector<int> cover(static_cast<std::size_t>(rows * cols), 0);
  for (int r = 0; r < rows; ++r) {
    if (aTable.Rows().Get(r)->Count() != cols) return ::testing::AssertionFailure() << "row " << r << " length";
    for (int c = 0; c < cols; ++c)
      if (const TZVTableCellData* cell = aTable.Cells(r, c)) {
        // Has to come before the counting, which would otherwise write outside the vector. With 3
        // columns, a cell at column 2 spanning 2 gives 4 > 3 and is refused.
        if (cell->RowSpan < 1 || cell->ColSpan < 1 || r + cell->RowSpan > rows || c + cell->ColSpan > cols)
          return ::testing::AssertionFailure() << "cell " << r << "," << c << " spans out";
        for (int k = r; k < r + cell->RowSpan; ++k)
          for (int l = c; l < c + cell->ColSpan; ++l) ++cover[static_cast<std::size_t>(k * cols + l)];
      }
  }
  // Zero means a hole and two or more an overlap. The index turns back into a position: with 3
  // columns, 4 is row 1, column 1.
  for (int i = 0; i < rows * cols; ++i)
    if (cover[static_cast<std::size_t>(i)] != 1)
      return ::testing::AssertionFailure() << "position " << i / cols << "," << i % cols << " covered "
                                           << cover[static_cast<std::size_t>(i)] << " times";
  return ::testing::AssertionSuccess();
}

}  // namespace vlx::model::test
