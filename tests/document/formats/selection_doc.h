// A document for selection saves: two paragraphs, a bulleted list, a table of two cells and a last
// paragraph, and the editor's part played by a range provider that answers the ranges set here.
#pragma once

#include <utility>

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
  // One of the named selections of kSelectionCases.
  void SelectCase(const QString& aName) {
    if (aName == QStringLiteral("paragraphs")) {
      Select(Data, Item(QStringLiteral("Hello world")), 7, Item(QStringLiteral("Second line")), 7);
    } else if (aName == QStringLiteral("edited")) {
      // Inside the cell being edited.
      Select(Data, Item(QString()), 0, Item(QString()), 1);
      Ranges[&Data].ChosenData = &Cell(1);
      Select(Cell(1), 0, 7, 0, 11);
    } else {
      Select(Data, Item(QStringLiteral("Second line")), 8, Item(QString()), 1);
      Select(Cell(0), 0, 1, 0, 5);
      SelectNothing(Cell(1));
    }
  }
};

// Selections and the text a reader shows of each (lines joined by "|"): from the middle of a
// paragraph to the middle of another, to the middle of a table cell, inside the cell being edited.
inline const std::pair<QString, QString> kSelectionCases[] = {
    {QStringLiteral("paragraphs"), QStringLiteral("world|Second")},
    {QStringLiteral("cell"), QStringLiteral("line|First bullet|Second bullet|left")},
    {QStringLiteral("edited"), QStringLiteral("cell")}};

}  // namespace vlx::formats::testing
