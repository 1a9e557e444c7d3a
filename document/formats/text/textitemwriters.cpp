/*
 * Holds the table from an item's style number to its plain-text form, and builds text with it.
 * TextItemWriters hands out the table, with RegisterTextModelItemWriters as the function that
 * fills it from the item, table and field groups. ItemAsText finds and runs one form;
 * GetDocumentText joins the texts of a whole document.
 */
#include "document/formats/text/textitemwriters.h"

#include "document/formats/text/fieldstext.h"
#include "document/formats/text/tabletext.h"
#include "document/formats/text/textitems.h"
#include "document/model/zvdata.h"
#include "document/model/zvitem.h"

namespace vlx::formats {

void RegisterTextModelItemWriters(TZVTextItemWriters& aTable) {
  RegisterTextItemKinds(aTable);
  RegisterTextTableWriter(aTable);
  RegisterTextFieldItemKinds(aTable);
}

TZVTextItemWriters& TextItemWriters() { return FormatItemWriterTable(&RegisterTextModelItemWriters); }

QString ItemAsText(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVTextItemContext& aContext) {
  // A number without an entry and an entry without AsText both give an empty string.
  const TZVTextItemWriter* writer = TextItemWriters().Find(aStyleNo);
  return writer && writer->AsText ? writer->AsText(aItem, aContext) : QString();
}

QString GetDocumentText(vlx::model::TCustomZVData& aData, bool aForANSI) {
  using namespace vlx::model;
  if (aData.ItemCount() == 0) return {};
  TZVTextSavingData saveData{.LineWidth = 0, .TextOnly = true, .ForANSI = aForANSI};
  QString result;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // This comes before the choice below, so an item that starts a paragraph adds its line break
    // even when its own text is left out.
    if (i > 0 && !item->SameAsPrev()) result += QStringLiteral("\r\n");
    if (item->IsTextItem()) {
      result += item->ItemText;
    } else if (item->GetBoolValue(TZVItemBoolProperty::zvbpAlwaysInText)) {
      TZVTextItemContext context{.Data = aData, .ItemNo = i, .Text = item->ItemText.toUtf8(), .SavingData = &saveData};
      result += ItemAsText(item->StyleNo, *item, context);
    }
  }
  return result;
}

}  // namespace vlx::formats
