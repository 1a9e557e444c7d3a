/*
 * Finds the DOCX writer of an item by its style number and calls the slot for the wanted stage:
 * before the run, inside it, after it, or for the run's properties. The table behind it is filled
 * by the registration functions of the item kinds, tables and fields. An item with no entry, or
 * with that slot empty, produces no output and no error.
 */
#include "document/formats/docx/docxitemwriters.h"

#include "document/formats/docx/docxitems.h"
#include "document/formats/docx/fieldsdocx.h"
#include "document/formats/docx/tabledocx.h"

namespace vlx::formats {

namespace {

// Taking the slot as a pointer to member lets the three writing stages share one lookup and one
// test for an empty function.
void Run(TZVDocXItemWriter::TSave TZVDocXItemWriter::*aSlot, int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem,
         TZVDocXItemContext& aContext) {
  const TZVDocXItemWriter* writer = DocXItemWriters().Find(aStyleNo);
  if (writer && writer->*aSlot) (writer->*aSlot)(aItem, aContext);
}

}  // namespace

void RegisterDocXModelItemWriters(TZVDocXItemWriters& aTable) {
  RegisterDocXItemKinds(aTable);
  RegisterDocXTableWriter(aTable);
  RegisterDocXFieldItemKinds(aTable);
}

TZVDocXItemWriters& DocXItemWriters() { return FormatItemWriterTable(&RegisterDocXModelItemWriters); }

void SaveItemToOOXML(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext) {
  Run(&TZVDocXItemWriter::SaveOOXML, aStyleNo, aItem, aContext);
}

void SaveItemToOOXMLBeforeRun(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext) {
  Run(&TZVDocXItemWriter::SaveOOXMLBeforeRun, aStyleNo, aItem, aContext);
}

void SaveItemToOOXMLAfterRun(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext) {
  Run(&TZVDocXItemWriter::SaveOOXMLAfterRun, aStyleNo, aItem, aContext);
}

// Answers an empty array when there is nothing to add, so the result can be appended without a
// test.
QByteArray ItemAdditionalOOXMLRunProperties(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem,
                                            TZVDocXItemContext& aContext) {
  const TZVDocXItemWriter* writer = DocXItemWriters().Find(aStyleNo);
  return writer && writer->AdditionalRunProperties ? writer->AdditionalRunProperties(aItem, aContext) : QByteArray();
}

}  // namespace vlx::formats
