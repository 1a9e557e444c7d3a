#include "document/formats/text/textitemwriters.h"

#include "document/formats/text/tabletext.h"
#include "document/formats/text/fieldstext.h"
#include "document/formats/text/textitems.h"

namespace vlx::formats {

void RegisterTextModelItemWriters(TZVTextItemWriters& aTable) {
  RegisterTextItemKinds(aTable);
  RegisterTextTableWriter(aTable);
  RegisterTextFieldItemKinds(aTable);
}

TZVTextItemWriters& TextItemWriters() { return FormatItemWriterTable(&RegisterTextModelItemWriters); }

QString ItemAsText(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVTextItemContext& aContext) {
  const TZVTextItemWriter* writer = TextItemWriters().Find(aStyleNo);
  return writer && writer->AsText ? writer->AsText(aItem, aContext) : QString();
}

}  // namespace vlx::formats
