/*
 * Keeps the model's HTML item writers in one shared table, which the registration function fills,
 * and looks up the writer for an item by its style number.
 */
#include "document/formats/html/htmlitemwriters.h"

#include "document/formats/html/fieldshtml.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/tablehtml.h"

namespace vlx::formats {

void RegisterHTMLModelItemWriters(TZVHTMLItemWriters& aTable) {
  RegisterHTMLItemKinds(aTable);
  RegisterHTMLTableWriter(aTable);
  RegisterHTMLMarkerItem(aTable);
  RegisterHTMLFieldItemKinds(aTable);
}

TZVHTMLItemWriters& HTMLItemWriters() { return FormatItemWriterTable(&RegisterHTMLModelItemWriters); }

void SaveItemToHTML(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVHTMLItemContext& aContext) {
  const TZVHTMLItemWriter* writer = HTMLItemWriters().Find(aStyleNo);
  // An entry can exist with an empty SaveToHTML, so the function is tested as well.
  if (writer && writer->SaveToHTML) writer->SaveToHTML(aItem, aContext);
}

}  // namespace vlx::formats
