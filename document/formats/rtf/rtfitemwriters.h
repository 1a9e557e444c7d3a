// The RTF writers of document items (see document/formats/itemwriters.h for how an item class
// registers its entry and the rule for unknown items).
#pragma once

#include <cstdint>
#include <functional>

#include "document/formats/itemwriters.h"
#include "document/model/zvlists.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

class TZVRTFSavingData;
class TCustomZVRTFTables;

// The kind of document being written; passed unchanged to every item writer.
enum class TZVRTFDocType : std::uint8_t {
  zvrtfdtMain,
  zvrtfdtHeaderFooter,
  zvrtfdtNote,
  zvrtfdtSidenote,
  zvrtfdtTextBox
};

struct TZVRTFItemContext {
  vlx::rtl::TStream& Stream;
  const vlx::model::TCustomZVData& Data;
  int ItemNo = 0;
  // Table nesting level; 0 for a page-level document.
  int Level = 0;
  TZVRTFSavingData* SavingData = nullptr;
  TZVRTFDocType DocType = TZVRTFDocType::zvrtfdtMain;
  bool HiddenParent = false;
};

struct TZVRTFItemWriter {
  std::function<void(const vlx::model::TCustomZVItemInfo&, TZVRTFItemContext&)> SaveRTF{};
  // Registers the colours and fonts the item will use (table-filling pass) and, for a list marker
  // that restarts numbering, one more override in its list's entry of aListOverrideCounts (may be
  // nullptr); a table fills from its cells' documents (FillRTFTables of rtfwriter.h). May be empty.
  std::function<void(const vlx::model::TCustomZVItemInfo&, TCustomZVRTFTables& aTables,
                     vlx::model::TZVIntegerList* aListOverrideCounts, const vlx::model::TCustomZVData& aData)>
      FillRTFTables{};
};

using TZVRTFItemWriters = TZVItemWriterTable<TZVRTFItemWriter>;

TZVRTFItemWriters& RTFItemWriters();
// Fills aTable with the entries of the model's own item classes (called once by the accessor).
void RegisterRTFModelItemWriters(TZVRTFItemWriters& aTable);
// An unknown item writes nothing and registers nothing.
void SaveItemToRTF(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVRTFItemContext& aContext);
void FillItemRTFTables(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables,
                       vlx::model::TZVIntegerList* aListOverrideCounts, const vlx::model::TCustomZVData& aData);

}  // namespace vlx::formats
