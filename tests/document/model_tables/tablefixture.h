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
#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"

namespace vlx::model::test {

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
  QStringList Calls;
  void BeginUndoGroup(const QString& aName) override { Calls << QStringLiteral("group ") + aName; }
  void EndUndoGroup() override { Calls << QStringLiteral("end group"); }
  void BeginItemModify(TCustomZVData&, int aItemNo) override { Calls << QStringLiteral("modify %1").arg(aItemNo); }
  void EndItemModify(TCustomZVData&, int) override { Calls << QStringLiteral("end modify"); }
  void SetItemExtraIntPropertyEd(TCustomZVData&, int, int, std::int32_t) override {}
  void SetItemExtraStrPropertyEd(TCustomZVData&, int, int, const QString&) override {}
  TCustomZVData* InplaceEditor(TCustomZVData&) override { return nullptr; }
  void Beep() override { Calls << QStringLiteral("beep"); }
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
    Calls << QStringLiteral("change %1 ").arg(UndoTypeName(aChanges.front().Kind)) + names.join(u',');
    aApply();
  }
  void ApplyToWholeContent(TCustomZVData&, TZVEStyleConversionType aType, int aUserData) override {
    Calls << QStringLiteral("convert %1 %2").arg(static_cast<int>(aType)).arg(aUserData);
  }
};

// A document holding one table of the given size.
struct TTableDoc {
  TZVStyle Style;
  TZVRootData Data;
  TZVTableItemInfo* Table = nullptr;
  explicit TTableDoc(int aRows, int aCols, IZVEditorHost* aHost = nullptr) : Data(&Style, aHost) {
    auto t = std::make_unique<TZVTableItemInfo>(aRows, aCols, &Data);
    Table = t.get();
    Data.AddItem({}, std::move(t));
  }
  TZVTableCellData& Cell(int r, int c) { return *Table->Cells(r, c); }
  void SetText(int r, int c, const QString& s) {
    Cell(r, c).Clear();
    Cell(r, c).AddNL(s, 0, 0);
  }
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
  std::vector<int> cover(static_cast<std::size_t>(rows * cols), 0);
  for (int r = 0; r < rows; ++r) {
    if (aTable.Rows().Get(r)->Count() != cols) return ::testing::AssertionFailure() << "row " << r << " length";
    for (int c = 0; c < cols; ++c)
      if (const TZVTableCellData* cell = aTable.Cells(r, c)) {
        if (cell->RowSpan < 1 || cell->ColSpan < 1 || r + cell->RowSpan > rows || c + cell->ColSpan > cols)
          return ::testing::AssertionFailure() << "cell " << r << "," << c << " spans out";
        for (int k = r; k < r + cell->RowSpan; ++k)
          for (int l = c; l < c + cell->ColSpan; ++l) ++cover[static_cast<std::size_t>(k * cols + l)];
      }
  }
  for (int i = 0; i < rows * cols; ++i)
    if (cover[static_cast<std::size_t>(i)] != 1)
      return ::testing::AssertionFailure() << "position " << i / cols << "," << i % cols << " covered "
                                           << cover[static_cast<std::size_t>(i)] << " times";
  return ::testing::AssertionSuccess();
}

// A stand-in for the stored form of cell contents: per item its style, paragraph, options and text;
// a table as its own component stream. Restores the container's table when it goes.
class TStandInCellCodec {
 public:
  TStandInCellCodec() : FSaved(DocumentFormats()) {
    DocumentFormats().Save = [](TCustomZVData& d, TZVDocOperation op, vlx::rtl::TStream& s, const void*) {
      if (op != TZVDocOperation::zvdoZVF) return;
      Put(s, d.ItemCount());
      for (int i = 0; i < d.ItemCount(); ++i) {
        TCustomZVItemInfo* item = d.GetItem(i);
        Put(s, item->StyleNo);
        Put(s, item->ParaNo);
        Put(s, static_cast<std::int32_t>(item->ItemOptions.Bits()));
        const QByteArray text = item->ItemText.toUtf8();
        Put(s, static_cast<std::int32_t>(text.size()));
        s.WriteBytes(text);
        if (auto* t = dynamic_cast<TZVTableItemInfo*>(item)) {
          vlx::rtl::TBytesStream inner;
          t->SaveToStream(inner);
          Put(s, static_cast<std::int32_t>(inner.Size()));
          s.WriteBytes(inner.Bytes());
        }
      }
    };
    DocumentFormats().Load = [](TCustomZVData& d, TZVDocOperation op, vlx::rtl::TStream& s, const void*) {
      if (op != TZVDocOperation::zvdoZVF) return false;
      const std::int32_t n = Get(s);
      vlx::rtl::CheckStoredCount(n, 16, s.Remaining(), QStringLiteral("items"));
      for (int i = 0; i < n; ++i) {
        const std::int32_t styleNo = Get(s), paraNo = Get(s), options = Get(s), len = Get(s);
        vlx::rtl::CheckStoredCount(len, 1, s.Remaining(), QStringLiteral("text bytes"));
        const QString text = QString::fromUtf8(s.ReadBytes(len));
        std::unique_ptr<TCustomZVItemInfo> item = CreateItemByStyleNo(styleNo, &d);
        if (!item) return false;
        item->ParaNo = paraNo;
        item->ItemOptions = TZVItemOptions::FromBits(static_cast<std::uint64_t>(options));
        if (auto* t = dynamic_cast<TZVTableItemInfo*>(item.get())) {
          const std::int32_t size = Get(s);
          vlx::rtl::CheckStoredCount(size, 1, s.Remaining(), QStringLiteral("table bytes"));
          vlx::rtl::TBytesStream inner(s.ReadBytes(size));
          t->LoadFromStream(inner);
        }
        d.AddItem(text, std::move(item));
      }
      return true;
    };
  }
  ~TStandInCellCodec() { DocumentFormats() = FSaved; }
  TStandInCellCodec(const TStandInCellCodec&) = delete;
  TStandInCellCodec& operator=(const TStandInCellCodec&) = delete;

 private:
  static void Put(vlx::rtl::TStream& s, std::int32_t v) {
    v = qToLittleEndian(v);
    s.WriteBuffer(&v, 4);
  }
  static std::int32_t Get(vlx::rtl::TStream& s) {
    if (s.Remaining() < 4) throw vlx::rtl::EReadError(QStringLiteral("Stream read error"));
    std::int32_t v = 0;
    s.ReadBuffer(&v, 4);
    return qFromLittleEndian(v);
  }
  TZVDocumentFormats FSaved;
};

}  // namespace vlx::model::test
