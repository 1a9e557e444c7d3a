// The DOCX (WordprocessingML) writers of document items (see document/formats/itemwriters.h for
// how an item class registers its entry and the rule for unknown items).
#pragma once

#include <QByteArray>
#include <functional>

#include "document/formats/itemwriters.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

class TZVDocXSavingData;

struct TZVDocXItemContext {
  vlx::rtl::TStream& Stream;
  const vlx::model::TCustomZVData& Data;
  int ItemNo = 0;
  TZVDocXSavingData* SavingData = nullptr;
  bool HiddenParent = false;
};

struct TZVDocXItemWriter {
  using TSave = std::function<void(const vlx::model::TCustomZVItemInfo&, TZVDocXItemContext&)>;
  // Inside the run; before and after the run (each may be empty).
  TSave SaveOOXML{};
  TSave SaveOOXMLBeforeRun{};
  TSave SaveOOXMLAfterRun{};
  // Run properties the item adds to its run's w:rPr (a border, a position); may be empty.
  std::function<QByteArray(const vlx::model::TCustomZVItemInfo&, TZVDocXItemContext&)> AdditionalRunProperties{};
};

using TZVDocXItemWriters = TZVItemWriterTable<TZVDocXItemWriter>;

TZVDocXItemWriters& DocXItemWriters();
// Fills aTable with the entries of the model's own item classes (called once by the accessor).
void RegisterDocXModelItemWriters(TZVDocXItemWriters& aTable);
// Unknown items write nothing.
void SaveItemToOOXML(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext);
void SaveItemToOOXMLBeforeRun(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext);
QByteArray ItemAdditionalOOXMLRunProperties(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem,
                                            TZVDocXItemContext& aContext);
void SaveItemToOOXMLAfterRun(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext);

}  // namespace vlx::formats
