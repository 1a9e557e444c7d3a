/*
 * Writes a table as plain text, whole or only its selected cells. Each cell's document goes
 * through CellDocumentText, which uses ItemAsText for non-text items, so a table inside a cell
 * comes back here through the registered entry. Both forms produce little-endian UTF-16 bytes;
 * TableAsText collects them in memory and turns them back into a string.
 */
#include "document/formats/text/tabletext.h"

#include <QtEndian>

#include "document/model/zvcodepages.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Puts the low byte first whatever the host's byte order; a character outside the basic plane goes
// out as its two surrogates.
void WriteUTF16(vlx::rtl::TStream& aStream, const QString& s) {
  for (const QChar ch : s) {
    const char16_t u = qToLittleEndian(static_cast<char16_t>(ch.unicode()));
    aStream.WriteBuffer(&u, 2);
  }
}

}  // namespace

QString CellDocumentText(TCustomZVData& aData, TZVTextSavingData* aSavingData) {
  QString text;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    if (i > 0 && aData.IsParaStart(i)) text += QStringLiteral("\r\n");
    if (item->IsTextItem()) {
      text += item->ItemText;
    } else {
      TZVTextItemContext c{.Data = aData, .ItemNo = i};
      c.SavingData = aSavingData;
      text += ItemAsText(item->StyleNo, *item, c);
    }
  }
  return text;
}

QString TableAsText(const TZVTableItemInfo& aTable, TZVTextSavingData* aSavingData) {
  // Gathered as UTF-16 bytes, as the stored forms count text.
  vlx::rtl::TBytesStream out;
  for (int r = 0; r < aTable.RowCount(); ++r) {
    for (int c = 0; c < aTable.ColCount(); ++c) {
      // A position without a cell adds no text, but its separator still follows, so the columns
      // stay aligned: a, covered, c gives a, two separators, c.
      if (TZVTableCellData* cell = aTable.Cells(r, c))
        WriteUTF16(out, CellDocumentText(*cell->GetZVData(), aSavingData));
      if (c < aTable.ColCount() - 1) WriteUTF16(out, aTable.FTextColSeparator);
    }
    if (r < aTable.RowCount() - 1) WriteUTF16(out, aTable.FTextRowSeparator);
  }
  return RawBytesToUnicode(out.Bytes());
}

void SaveTableTextSelectionW(const TZVTableItemInfo& aTable, vlx::rtl::TStream& aStream,
                             TZVTextSavingData* aSavingData) {
  for (int r = 0; r < aTable.RowCount(); ++r) {
    // Set once the row has written a cell. It keeps separators strictly between selected cells,
    // and a row without any selected cell writes nothing at all.
    bool any = false;
    for (int c = 0; c < aTable.ColCount(); ++c) {
      TZVTableCellData* cell = aTable.Cells(r, c);
      if (!cell || !aTable.IsCellSelected(r, c)) continue;
      if (any) WriteUTF16(aStream, aTable.FTextColSeparator);
      WriteUTF16(aStream, CellDocumentText(*cell->GetZVData(), aSavingData));
      any = true;
    }
    if (any) WriteUTF16(aStream, aTable.FTextRowSeparator);
  }
}

void RegisterTextTableWriter(TZVTextItemWriters& aTable) {
  aTable.Register(zvsTable, {.AsText = [](const TCustomZVItemInfo& aItem, TZVTextItemContext& aContext) {
                    return TableAsText(static_cast<const TZVTableItemInfo&>(aItem), aContext.SavingData);
                  }});
}

}  // namespace vlx::formats
