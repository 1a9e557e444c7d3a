// The benchmark document as the program's editors hold topic bodies: a document with the stored
// form's settings (binary ZVF with text and paragraph styles, 96 pixels per inch, pictures by
// name answered with an empty bitmap) and the benchmark styles, its tables, and its stored bytes.
// Shared by the ZVF and HTML benchmarks.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "bench/common/benchdocs.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"

namespace vlx::bench {

struct TBenchZvfDoc {
  vlx::model::TZVStyle Style;
  vlx::model::TZVRootData Data{&Style};
  TBenchZvfDoc() {
    using vlx::model::TZVFOption;
    auto& p = *Data.RootProperties();
    p.ZVFOptions = {TZVFOption::zvfoConvUnknownStylesToZero, TZVFOption::zvfoConvLargeImageIdxToZero,
                    TZVFOption::zvfoSaveBinary, TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles};
    p.UseStyleTemplates = true;
    p.DocumentPixelsPerInch = 96;
    Data.RootEvents()->OnZVFPictureNeeded = [](const QString&, vlx::model::TCustomZVItemInfo*, int, int, bool) {
      return std::unique_ptr<vlx::model::TZVGraphic>(std::make_unique<vlx::model::TZVBitmap>());
    };
    BuildBenchStyles(Style);
  }
};

// A Rows x Columns table with a short text in each cell.
inline void AddBenchTable(vlx::model::TCustomZVData& aData, int aRows, int aColumns, int aSeed) {
  auto table = std::make_unique<vlx::model::TZVTableItemInfo>(aRows, aColumns, &aData);
  for (int r = 0; r < aRows; ++r)
    for (int c = 0; c < aColumns; ++c) {
      vlx::model::TZVTableCellData* cell = table->Cells(r, c);
      cell->Clear();
      cell->AddNLW(QStringLiteral("cell %1").arg(aSeed + r * aColumns + c), 0, 0, {}, false);
    }
  aData.AddItem(QString(), std::move(table));
}

// The benchmark document in its stored form.
inline QByteArray StoredBenchDocument(const TBenchDocOptions& aOptions = {}) {
  TBenchZvfDoc doc;
  BuildBenchDocument(doc.Data, aOptions, AddBenchTable);
  vlx::rtl::TBytesStream out;
  vlx::formats::SaveZVFToStream(doc.Data, out, false, vlx::model::clNone, nullptr, nullptr, true);
  return out.Bytes();
}

}  // namespace vlx::bench
