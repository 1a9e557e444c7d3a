// A document for selection saves: two paragraphs, a bulleted list, a table of two cells and a last
// paragraph, and the editor's part played by a range provider that answers the ranges set here.
#pragma once

#include <QHash>
#include <QString>

#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"

namespace vlx::formats::testing {

struct TSelectionDoc {
  // Paragraphs "Hello world", "Second line", the list "First bullet", "Second bullet" (each after
  // its marker item), the table with the cells "left cell" and "right cell", "The end".
  vlx::model::TZVStyle Sheet;
  vlx::model::TZVRootData Data{&Sheet};
  vlx::model::TZVTableItemInfo* Table = nullptr;
  QHash<const vlx::model::TCustomZVData*, TZVFSaveRange> Ranges;

  explicit TSelectionDoc(unsigned aRTFOptions) {
    Data.RootProperties()->RTFOptions = vlx::model::TZVRTFOptions::FromBits(aRTFOptions);
    Sheet.ListStyles().Add().AddLevel().ListType = vlx::model::TZVListType::zvlstBullet;
    Data.AddNL(QStringLiteral("Hello world"), 0, 0);
    Data.AddNL(QStringLiteral("Second line"), 0, 0);
    for (const char* text : {"First bullet", "Second bullet"}) {
      Data.AddNL(QString::fromLatin1(text), 0, 0);
      Data.SetListMarkerInfo(Data.ItemCount() - 1, 0, 0, 1, 0, false);
    }
    auto table = std::make_unique<vlx::model::TZVTableItemInfo>(1, 2, &Data);
    table->Cells(0, 0)->GetZVData()->SetItemTextW(0, QStringLiteral("left cell"));
    table->Cells(0, 1)->GetZVData()->SetItemTextW(0, QStringLiteral("right cell"));
    Table = table.get();
    Data.AddItem(QString(), std::move(table));
    Data.AddNL(QStringLiteral("The end"), 0, 0);
    SetZVFSaveRangeProvider([this](vlx::model::TCustomZVData& aData, TZVFSaveScope aScope, TZVFSaveRange& aRange) {
      if (aScope != TZVFSaveScope::zvfss_Selection || !Ranges.contains(&aData)) return false;
      aRange = Ranges.value(&aData);
      return true;
    });
  }
  ~TSelectionDoc() { SetZVFSaveRangeProvider({}); }
  TSelectionDoc(const TSelectionDoc&) = delete;
  TSelectionDoc& operator=(const TSelectionDoc&) = delete;

  // The text item of the root document holding aText; the table item for an empty text.
  int Item(const QString& aText) {
    for (int i = 0; i < Data.ItemCount(); ++i)
      if (aText.isEmpty() ? Data.GetItem(i) == Table : Data.GetItem(i)->IsTextItem() && Data.GetItemTextW(i) == aText)
        return i;
    return -1;
  }
  vlx::model::TCustomZVData& Cell(int aCol) { return *Table->Cells(0, aCol)->GetZVData(); }
  void Select(vlx::model::TCustomZVData& aData, int aStartItem, int aStartOffs, int aEndItem, int aEndOffs) {
    Ranges.insert(&aData, TZVFSaveRange{aStartItem, aStartOffs, aEndItem, aEndOffs});
  }
  // Nothing of aData is selected.
  void SelectNothing(vlx::model::TCustomZVData& aData) { Select(aData, 0, 0, -1, 0); }
};

}  // namespace vlx::formats::testing
