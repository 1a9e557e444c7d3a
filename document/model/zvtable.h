// The table item: a grid of rows whose positions hold cells (each a document of its own) or
// nothing where a merged cell covers them, with the table's and the cells' properties, colours,
// heading rows, backgrounds, the structure operations, the stored component stream and the named
// property changes.
//
// Design note. A cell with RowSpan r and ColSpan c at (R, C) covers (R..R+r-1, C..C+c-1); every
// covered position but (R, C) is nullptr. Every position is covered by exactly one cell, spans are
// at least 1 and no cell reaches beyond the grid; each structure operation keeps this. Cells are
// sub-documents: they ask their table's document for what they do not own. Changes go through the
// document's editor host (zvdata.h): without an editor they apply directly and record nothing; a
// host that also implements IZVTableEditorHost makes the named, undoable property changes.
// Layout comes from IZVTableFormatter; without one the model computes widths of its own
// (TableFormatter()). Readers never trust the stream: grid sizes and lengths are checked against
// the limits and the bytes left before anything is built (platform/rtl/readlimits.h).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/zvborders.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitem.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvlists.h"
#include "document/model/zvstyletypes.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

class TZVTableItemInfo;
class TZVTableRow;
class TZVTableRows;
class TZVTableCellData;

// Positive: a length in style units; negative: minus a percentage; 0: no preference.
using TZVHTMLLength = std::int32_t;
// 0 (transparent) to 100000 (opaque).
using TZVOpacity = std::int32_t;

enum class TZVTableState : std::uint8_t {
  zvtsInserted,
  zvtsEditMode,
  zvtsModified,
  zvtsFormatInplace,
  zvtsVerticalDraggedRule,
  zvtsDRChangeTableWidth,
  zvtsJustCreated,
  zvtsInplaceIsReformatting,
  zvtsSelExists,
  zvtsSavingFragment
};
using TZVTableStates = TZVSet<TZVTableState, 10>;

enum class TZVTableColorProperty : std::uint8_t {
  zvtcColor,
  zvtcBorderColor,
  zvtcBorderLightColor,
  zvtcCellBorderColor,
  zvtcCellBorderLightColor,
  zvtcHeadingRowColor,
  zvtcLastRowColor,
  zvtcOddRowsColor,
  zvtcEvenRowsColor,
  zvtcFirstColumnColor,
  zvtcLastColumnColor,
  zvtcOddColumnsColor,
  zvtcEvenColumnsColor,
  zvtcVRuleColor,
  zvtcHRuleColor,
  zvtcCellOverrideColor
};
inline constexpr int ZVTableColorCount = 16;
// The published name of each colour ("Color", "BorderColor", ...).
QString TableColorPropertyName(TZVTableColorProperty aColor);
// The default through the 15-entry byte table (clNone beyond it).
TColor GetDefaultColorValue(TZVTableColorProperty aColor);

enum class TZVTableBorderStyle : std::uint8_t { zvtbRaised, zvtbLowered, zvtbColor, zvtbRaisedColor, zvtbLoweredColor };
enum class TZVTableOption : std::uint8_t {
  zvtoEditing,
  zvtoRowSizing,
  zvtoColSizing,
  zvtoRowSelect,
  zvtoColSelect,
  zvtoNoCellSelect,
  zvtoRTFSaveCellPixelBestWidth,
  zvtoRTFAllowAutofit,
  zvtoHideGridLines,
  zvtoOverlappingCorners,
  zvtoCellBelowBorders,
  zvtoIgnoreContentWidth,
  zvtoIgnoreContentHeight
};
using TZVTableOptions = TZVSet<TZVTableOption, 13>;
enum class TZVTablePrintOption : std::uint8_t { zvtoHalftoneBorders, zvtoRowsSplit, zvtoWhiteBackground, zvtoContinue };
using TZVTablePrintOptions = TZVSet<TZVTablePrintOption, 4>;
enum class TZVCellVAlign : std::uint8_t { zvcTop, zvcMiddle, zvcBottom, zvcVDefault };
enum class TZVTableCellOption : std::uint8_t { zvtcoReverseLineOrder, zvtcoUseVerticalFonts };
using TZVTableCellOptions = TZVSet<TZVTableCellOption, 2>;
enum class TZVItemBackgroundStyle : std::uint8_t { zvbsColor, zvbsStretched, zvbsTiled, zvbsCentered };
enum class TZVCellDirection : std::uint8_t {
  zvcdLeft,
  zvcdUp,
  zvcdRight,
  zvcdDown,
  zvcdNext,
  zvcdPrev,
  zvcdDocTop,
  zvcdDocBottom
};
// The undo groups and sequences the table opens (their names go to IZVEditorHost::BeginUndoGroup).
enum class TZVUndoType : std::uint8_t {
  zvutTable,
  zvutTableRow,
  zvutTableCell,
  zvutTableInsertRows,
  zvutTableInsertCols,
  zvutTableDeleteRows,
  zvutTableDeleteCols,
  zvutTableMerge,
  zvutTableSplit,
  zvutDelete,
  zvutPara,
  zvutStyleNo,
  zvutStyleTemplate
};
QString UndoTypeName(TZVUndoType aType);
enum class TZVEStyleConversionType : std::uint8_t {
  zvscParaStyle,
  zvscTextStyle,
  zvscParaStyleConversion,
  zvscTextStyleConversion,
  zvscParaStyleTemplateReset,
  zvscParaStyleTemplateNoReset,
  zvscTextStyleTemplateReset,
  zvscTextStyleTemplateNoReset
};

// A background picture with its style; the holder lives in a root's graphic cache.
class TZVBackground {
 public:
  explicit TZVBackground(TZVGraphicCache* aCache = nullptr) : Holder(aCache) {}
  TZVGraphicHolder Holder;
  TZVItemBackgroundStyle Style = TZVItemBackgroundStyle::zvbsColor;
  // Neither a picture nor a style other than zvbsColor.
  bool IsEmpty() const { return Holder.IsEmpty() && Style == TZVItemBackgroundStyle::zvbsColor; }
  // A copy of aGraphic (nullptr or an empty one clears the picture).
  void AssignImage(const TZVGraphic* aGraphic);
};

// One named change of a table, a row or a cell, as the editor records it.
struct TZVTablePropertyChange {
  TZVUndoType Kind = TZVUndoType::zvutTable;
  int ItemNo = -1;
  int Row = -1;  // the cell's or the row's; -1 for the table
  int Col = -1;
  QString Name;
  bool IsString = false;
  std::int64_t IntValue = 0;
  QString StrValue;
  bool AffectSize = false;
  bool AffectWidth = false;
};

// What an editor host offers tables beyond IZVEditorHost (a host implements both).
class IZVTableEditorHost {
 public:
  virtual ~IZVTableEditorHost() = default;
  // Records the old values and applies the changes by calling aApply (one undo step).
  virtual void ChangeProperties(TCustomZVData& aData, const std::vector<TZVTablePropertyChange>& aChanges,
                                const std::function<void()>& aApply) = 0;
  // Applies a style, style conversion or style template to the whole content of aContent.
  virtual void ApplyToWholeContent(TCustomZVData& aContent, TZVEStyleConversionType aType, int aUserData) = 0;
  // The editor's undo limit is 0: nothing is recorded.
  virtual bool UndoDisabled() { return false; }
};

// Gives a table its layout (column widths and starts, cell widths, the table width) in pixels.
class IZVTableFormatter {
 public:
  virtual ~IZVTableFormatter() = default;
  virtual void Format(TZVTableItemInfo& aTable, TCustomZVData& aData, int aDocWidth) = 0;
};
// The installed formatter; without one the model's own rule (see zvtable.cpp).
IZVTableFormatter& TableFormatter();
void SetTableFormatter(IZVTableFormatter* aFormatter);

// A list of sub-documents of one owner.
class TZVDataList {
 public:
  TZVDataList() = default;
  TZVDataList(const TZVDataList&) = delete;
  TZVDataList& operator=(const TZVDataList&) = delete;
  virtual ~TZVDataList() = default;
  TZVFlags Flags{TZVFlag::zvflTrim, TZVFlag::zvflMouseXYAlwaysCorrect, TZVFlag::zvflCanUseCustomPPI};
  virtual TCustomZVData* GetParentZVData() const { return nullptr; }
};

// A sub-document held by a TZVDataList; it delegates to the list's document.
class TZVItemFormattedData : public TCustomZVData {
 public:
  explicit TZVItemFormattedData(TZVDataList* aList) : FList(aList) {}
  TZVDataList* List() const { return FList; }
  void SetList(TZVDataList* aList) { FList = aList; }
  TCustomZVData* GetParentData() override { return FList ? FList->GetParentZVData() : nullptr; }
  TCustomZVData* GetAbsoluteParentData() override { return GetParentData(); }
  TCustomZVData* GetRootData() override;
  TCustomZVData* GetAbsoluteRootData() override;
  TZVFlags GetFlags() const override { return FList ? FList->Flags : TZVFlags{}; }
  // EZediVeruError "This method is not supported for TZVItemFormattedData".
  void SetFlags(TZVFlags aValue) override;

 protected:
  TZVDataList* FList;
};

class TZVTableStoreSubZVData : public TZVStoreSubZVData {
 public:
  TZVTableStoreSubZVData(int aRow, int aCol) : Row(aRow), Col(aCol) {}
  int Row, Col;
  std::unique_ptr<TZVStoreSubZVData> Duplicate() const override {
    return std::make_unique<TZVTableStoreSubZVData>(Row, Col);
  }
  // By row, then by column.
  int Compare(const TZVStoreSubZVData& aStoreSub) const override;
};

class TZVTableCellData : public TZVItemFormattedData {
 public:
  // All borders visible, spans 1, the defaults of ResetProperties, one empty text line.
  explicit TZVTableCellData(TZVTableRow* aRow);
  // The same without the text line, for a reader that fills the cell at once and leaves none
  // empty (EmptyToOneLine).
  struct TWithoutLine {};
  TZVTableCellData(TZVTableRow* aRow, TWithoutLine);
  ~TZVTableCellData() override;
  // Cells come from a pool of blocks of their size (zvtable.cpp); each keeps its block from its
  // construction to its deletion, as with the heap.
  static void* operator new(std::size_t aSize);
  static void operator delete(void* aBlock, std::size_t aSize) noexcept;

  TColor Color = clNone;
  TZVCellVAlign VAlign = TZVCellVAlign::zvcVDefault;
  TZVHTMLLength BestWidth = 0;
  TZVStyleLength BestHeight = 0;
  int RowSpan = 1, ColSpan = 1;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // last layout, pixels
  TColor BorderColor = clNone, BorderLightColor = clNone;
  QString BackgroundImageFileName;
  TZVDocRotation Rotation = TZVDocRotation::zvrotNone;
  QString Hint;
  QString Tag;
  TZVOpacity Opacity = 100000;
  TZVTableCellOptions Options;
  int CachedRow = -1, CachedCol = -1;
  // Set while an undo record holds the cell; it then has no table.
  void* ContainerUndoItem = nullptr;
  TCustomZVData* UndoOwner = nullptr;
  // Marks the cell written without content (selection-only saving).
  bool SkipContent = false;
  bool Selected = false;

  TZVBooleanRect& VisibleBorders() { return FVisibleBorders; }
  const TZVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  TZVTableRow* Row() const;
  // nullptr while held by undo or without a row.
  TZVTableItemInfo* GetTable() const;
  TCustomZVData* GetParentData() override;
  void GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) override;
  TZVOptions GetOptions() override;
  TZVMarkerList* GetMarkers(bool aAllowCreate) override;
  std::vector<TCustomZVItemInfo*>* GetPrintFieldList(bool aAllowCreate) override;
  void ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText, TCustomZVData* aZVData) override;
  bool AllowsPageBreaks() const override { return false; }
  TZVDocRotation GetRotation() const override { return Rotation; }
  TColor GetColor() const override;
  // The cell's own colour resolved without the table's colour and the parent's background.
  TColor GetCellColor() const;
  TZVCellVAlign GetRealVAlign() const;
  bool KeepTogether() const;
  // The in-place editor's document when this cell is edited, else the cell.
  TCustomZVData* GetZVData();
  QString GetItemHint(const QString& aItemHint) const { return aItemHint.isEmpty() ? Hint : aItemHint; }
  bool HasData(bool aCheckStyles);

  // Background picture.
  TZVBackground* Background() const { return FBackground.get(); }
  TZVGraphic* BackgroundImage() const;
  TZVGraphicHolder* BackgroundImageGraphicHolder() const { return FBackground ? &FBackground->Holder : nullptr; }
  bool HasBackgroundImage() const;
  // Stores a copy (nullptr or empty clears it).
  void SetBackgroundImage(const TZVGraphic* aGraphic);
  TZVItemBackgroundStyle BackgroundStyle() const;
  void SetBackgroundStyle(TZVItemBackgroundStyle aStyle);
  void SaveBackgroundImageToStream(vlx::rtl::TStream& aStream);
  void ChangeBackgroundCache(TZVGraphicCache* aCache);

  virtual void AssignAttributesFrom(const TZVTableCellData& aCell, bool aIncludeSize, int aDivColSpan, int aDivRowSpan);
  virtual void ResetProperties();
  // Empties the content to one empty line in the given styles.
  void EmptyToOneLine(std::int32_t aStyleNo, std::int32_t aParaNo);
  using TCustomZVData::ConvertToDifferentUnits;

 private:
  friend class TZVTableRow;
  void FreeBackgroundIfEmpty();
  TZVBooleanRect FVisibleBorders{true};
  std::unique_ptr<TZVBackground> FBackground;
  std::unique_ptr<TZVTableStoreSubZVData> FLocation;
};

class TZVTableRow : public TZVDataList {
 public:
  // nCols new cells.
  TZVTableRow(int aCols, TZVTableRows* aRows);
  ~TZVTableRow() override;
  TZVCellVAlign VAlign = TZVCellVAlign::zvcTop;
  bool PageBreakBefore = false;
  bool KeepTogether = false;

  TZVTableRows* Rows() const { return FRows; }
  void SetRows(TZVTableRows* aRows) { FRows = aRows; }
  TCustomZVData* GetParentZVData() const override;
  int Count() const { return static_cast<int>(FCells.size()); }
  TZVTableCellData* Get(int aIndex) const { return FCells[CheckIndex(aIndex)].get(); }
  TZVTableCellData* operator[](int aIndex) const { return Get(aIndex); }
  // Takes the cell (nullptr leaves the position empty); the old one is freed.
  void Put(int aIndex, std::unique_ptr<TZVTableCellData> aCell);
  std::unique_ptr<TZVTableCellData> Take(int aIndex);
  TZVTableCellData* Add();
  TZVTableCellData* Insert(int aIndex);
  void InsertEmpty(int aIndex, int aCount);
  void Remove(int aIndex, int aCount);
  // The largest BestHeight of the cells with RowSpan <= 1 (0 when none).
  TZVStyleLength GetBestHeight() const;
  // The largest content height of such cells, 10 when that is 0.
  int GetHeight() const;

 private:
  int CheckIndex(int aIndex) const;
  std::vector<std::unique_ptr<TZVTableCellData>> FCells;
  TZVTableRows* FRows;
};

class TZVTableRows {
 public:
  TZVTableRows(int aRows, int aCols, TCustomZVData* aMainZVData, TZVTableItemInfo* aTable);
  TZVTableRows(const TZVTableRows&) = delete;
  TZVTableRows& operator=(const TZVTableRows&) = delete;
  ~TZVTableRows();
  TCustomZVData* FMainZVData;
  TZVTableItemInfo* FTable;

  int Count() const { return static_cast<int>(FRows.size()); }
  TZVTableRow* Get(int aIndex) const;
  TZVTableRow* operator[](int aIndex) const { return Get(aIndex); }
  void Put(int aIndex, std::unique_ptr<TZVTableRow> aRow);
  // Frees all rows, then aRows rows of aCols new cells.
  void Reset(int aRows, int aCols);
  bool Empty() const { return FRows.empty() || FRows[0]->Count() == 0; }
  TZVTableRow* Add(int aCols);
  TZVTableRow* Insert(int aIndex, int aCols);
  std::unique_ptr<TZVTableRow> Take(int aIndex);
  void Remove(int aIndex, int aCount);
  void Clear() { FRows.clear(); }

  // The cell covering (aRow, aCol) and its main position.
  TZVTableCellData* GetMainCell(int aRow, int aCol, int& aMRow, int& aMCol) const;
  void MergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC, bool aChangeBestWidth);
  bool CanMergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC) const;
  void InsertRowsAt(int aIndex, int aCount, int aCopyIndex, bool aDivideHeights);
  void InsertColsAt(int aIndex, int aCount, int aCopyIndex, bool aDivideWidths);
  void DeleteRowsAt(int aIndex, int aCount, bool aDecreaseHeight);
  void DeleteColsAt(int aIndex, int aCount, bool aDecreaseWidth);
  void UnmergeCell(int aRow, int aCol, bool aUnmergeRows, bool aUnmergeCols);

 private:
  // Normalises the rectangle; false when merging would do nothing.
  bool NormalizeMerge(int aTopRow, int aLeftCol, int& aColSpan, int& aRowSpan) const;
  std::vector<std::unique_ptr<TZVTableRow>> FRows;
};

class TZVTableItemFormattingInfo {
 public:
  TZVIntegerList ColWidths, RowHeights, ColStarts, RowStarts;
  int FWidth = 0, FHeight = 0;
  void Assign(const TZVTableItemFormattingInfo& aSource);
  void Clear();
  void QuickClear() { Clear(); }
};

class TZVTableStoredColWidths {
 public:
  int ppxDevice = 0;
  int TableWidth = 0;
  TZVIntegerList ColWidths;
};

// The printable copy of a cell that a printed table cuts: its content in the pages it is printed
// on, each writable as ZVF.
class TCellPtblZVData {
 public:
  virtual ~TCellPtblZVData() = default;
  // Page aPage (from 1) of the content as ZVF; nothing for a page it is not on.
  virtual void SavePageToStream(vlx::rtl::TStream& aStream, int aPage) = 0;
};

// One printed page's part of a table, as the page layer cuts it: its rows (saved after the
// table's heading rows), for each column the page of the cell content that the part's first row
// continues (its top cut line, 1 = the first; empty when the part starts at a row boundary), the
// printable copies of the cells it cuts, and the column widths of the printed layout.
struct TZVTablePrintPart {
  int FirstRow = 0;
  int RowCount = 0;
  std::vector<int> TopCutLine;
  // The copy of the cell whose main position is aRow, aCol; nullptr saves the cell whole.
  std::function<TCellPtblZVData*(int aRow, int aCol)> CellCopy;
  int TableWidth = 0;
  std::vector<int> ColWidths;
  // The page that column aCol of the first row continues.
  int TopCutPage(int aCol) const {
    return aCol >= 0 && aCol < int(TopCutLine.size()) ? TopCutLine[std::size_t(aCol)] : 1;
  }
};

// Describes one save or load of a table's component stream.
struct TZVTableStreamSaveInfo {
  const TZVTablePrintPart* Part = nullptr;
  // For a page part: which page of the cell being written, and its printable copy.
  int CellPage = 1;
  TCellPtblZVData* CellPtblZVData = nullptr;
  int TopRow = 0, LeftCol = 0, RowCount = 0, ColCount = 0;
  bool SaveHeadingRows = false;
  bool SelectionOnly = false;
  bool SavePictures = true;
  bool NoReset = false;
  bool LoadResult = true;
};

class TZVTableItemInfo : public TZVFullLineItemInfo {
 public:
  explicit TZVTableItemInfo(TCustomZVData* aZVData);
  TZVTableItemInfo(int aRows, int aCols, TCustomZVData* aMainZVData);
  ~TZVTableItemInfo() override;
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVTableItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  // --- fields (Part of the data model) ---
  TZVTableStates FState;
  int CachedItemNo = -1;
  int FSelStartCol = -1, FSelStartRow = -1, FSelColOffs = 0, FSelRowOffs = 0;
  int BusyCount = 0;
  int FocusedCellRow = -1, FocusedCellCol = -1;
  int ChosenCellRow = -1, ChosenCellCol = -1;
  TZVStyleLength FCellVSpacing = 2, FCellHSpacing = 2, FCellHPadding = 1, FCellVPadding = 1, FBorderWidth = 0;
  TZVHTMLLength FBestWidth = 0;
  TColor FColors[ZVTableColorCount];
  std::int32_t FIntegerProperties[3] = {1, 1, 0};  // RowBandSize, ColBandSize, HeadingRowCount
  TZVStyleLength FCellBorderWidth = 0, FHRuleWidth = 0, FVRuleWidth = 0, FBorderHSpacing = 2, FBorderVSpacing = 2;
  TZVTableBorderStyle FBorderStyle = TZVTableBorderStyle::zvtbRaised;
  TZVTableBorderStyle FCellBorderStyle = TZVTableBorderStyle::zvtbLowered;
  bool FHOutermostRule = false, FVOutermostRule = false;
  TZVTableOptions FOptions;
  TZVTablePrintOptions FPrintOptions;
  QString FTextRowSeparator, FTextColSeparator;
  QString FBackgroundImageFileName;
  TZVOpacity FOpacity = 100000;
  TZVTableItemFormattingInfo Fmt;
  std::unique_ptr<TZVTableStoredColWidths> FStoredColWidths;
  TZVTableStreamSaveInfo* FStreamSaveInfo = nullptr;
  TZVTableCellData* FLastCellMovedAbove = nullptr;

  static TZVTableOptions DefaultOptions();
  static TZVTablePrintOptions DefaultPrintOptions();

  // --- grid access ---
  TZVTableRows& Rows() { return *FRows; }
  const TZVTableRows& Rows() const { return *FRows; }
  int RowCount() const { return FRows->Count(); }
  int ColCount() const { return FRows->Count() ? FRows->Get(0)->Count() : 0; }
  // nullptr for a covered position; indices are not checked beyond the list's own check.
  TZVTableCellData* Cells(int aRow, int aCol) const { return FRows->Get(aRow)->Get(aCol); }
  // Copies aCell into the existing cell (nothing for a covered position).
  void SetCells(int aRow, int aCol, const TZVTableCellData& aCell);
  bool GetCellPosition(const TZVTableCellData* aCell, int& aRow, int& aCol) const;
  int GetMyItemNo() const;
  TCustomZVData* MainZVData() const { return FRows ? FRows->FMainZVData : nullptr; }
  // Cells in row order (the sub-documents of the item).
  int SubZVDataCount() const override;
  TCustomZVData* SubZVData(int aIndex) const override;
  // The grid changed: the row-order list of cells is rebuilt on next use.
  void GridChanged() const { FCellsValid = false; }
  const std::vector<TZVTableCellData*>& CellList() const;

  // --- properties ---
  TColor GetColor(TZVTableColorProperty aColor) const { return FColors[static_cast<int>(aColor)]; }
  void SetColor(TZVTableColorProperty aColor, TColor aValue);
  std::int32_t RowBandSize() const { return FIntegerProperties[0]; }
  std::int32_t ColBandSize() const { return FIntegerProperties[1]; }
  std::int32_t HeadingRowCount() const { return FIntegerProperties[2]; }
  void SetRowBandSize(std::int32_t aValue) { ChangeIntegerProperty(0, aValue); }
  void SetColBandSize(std::int32_t aValue) { ChangeIntegerProperty(1, aValue); }
  void SetHeadingRowCount(std::int32_t aValue) { ChangeIntegerProperty(2, aValue); }
  TZVStyleLength CellPadding() const;
  TZVHTMLLength BestWidth() const { return FBestWidth; }
  TZVStyleLength BorderWidth() const { return FBorderWidth; }
  TZVBooleanRect& VisibleBorders() { return FVisibleBorders; }
  const TZVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  // The write accessors: direct while the table is not inserted, else named changes (zvtable_changes.cpp).
  void SetBestWidth(TZVHTMLLength aValue) { ChangeTableIntProperty(QStringLiteral("BestWidth"), aValue); }
  void SetBorderWidth(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("BorderWidth"), aValue); }
  void SetBorderHSpacing(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("BorderHSpacing"), aValue); }
  void SetBorderVSpacing(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("BorderVSpacing"), aValue); }
  void SetCellBorderWidth(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("CellBorderWidth"), aValue); }
  void SetCellHSpacing(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("CellHSpacing"), aValue); }
  void SetCellVSpacing(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("CellVSpacing"), aValue); }
  void SetCellHPadding(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("CellHPadding"), aValue); }
  void SetCellVPadding(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("CellVPadding"), aValue); }
  void SetCellPadding(TZVStyleLength aValue);
  void SetHRuleWidth(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("HRuleWidth"), aValue); }
  void SetVRuleWidth(TZVStyleLength aValue) { ChangeTableIntProperty(QStringLiteral("VRuleWidth"), aValue); }
  void SetOpacity(TZVOpacity aValue) { ChangeTableIntProperty(QStringLiteral("Opacity"), aValue); }
  void SetBorderStyle(TZVTableBorderStyle aValue) {
    ChangeTableIntProperty(QStringLiteral("BorderStyle"), static_cast<int>(aValue));
  }
  void SetCellBorderStyle(TZVTableBorderStyle aValue) {
    ChangeTableIntProperty(QStringLiteral("CellBorderStyle"), static_cast<int>(aValue));
  }
  void SetHOutermostRule(bool aValue) { ChangeTableIntProperty(QStringLiteral("HOutermostRule"), aValue); }
  void SetVOutermostRule(bool aValue) { ChangeTableIntProperty(QStringLiteral("VOutermostRule"), aValue); }
  void SetBackgroundStyle(TZVItemBackgroundStyle aValue);
  // Without undo (the stream's reader and a table outside a document).
  void SetBackgroundStyleDirect(TZVItemBackgroundStyle aValue);
  void SetTableVisibleBorders(bool aLeft, bool aTop, bool aRight, bool aBottom);
  // Sets a published table property by its name (the component stream's table); false when unknown.
  bool SetPropertyByName(const QString& aName, std::int64_t aValue);
  bool SetCellPropertyByName(TZVTableCellData& aCell, const QString& aName, std::int64_t aValue);
  bool SetCellStrPropertyByName(TZVTableCellData& aCell, const QString& aName, const QString& aValue);

  // Cells and rows through the table (the position must hold a cell).
  void SetCellBestWidth(TZVHTMLLength aValue, int aRow, int aCol);
  void SetCellBestHeight(TZVStyleLength aValue, int aRow, int aCol);
  void SetCellRotation(TZVDocRotation aValue, int aRow, int aCol);
  void SetCellOptions(TZVTableCellOptions aValue, int aRow, int aCol);
  void SetCellColor(TColor aValue, int aRow, int aCol);
  void SetCellOpacity(TZVOpacity aValue, int aRow, int aCol);
  void SetCellBorderColor(TColor aValue, int aRow, int aCol);
  void SetCellBorderLightColor(TColor aValue, int aRow, int aCol);
  void SetCellVAlign(TZVCellVAlign aValue, int aRow, int aCol);
  void SetCellBackgroundStyle(TZVItemBackgroundStyle aValue, int aRow, int aCol);
  void SetCellTag(const QString& aValue, int aRow, int aCol);
  void SetCellHint(const QString& aValue, int aRow, int aCol);
  void SetCellBackgroundImageFileName(const QString& aValue, int aRow, int aCol);
  void SetCellBackgroundImage(const TZVGraphic* aValue, int aRow, int aCol);
  void SetCellVisibleBorders(bool aLeft, bool aTop, bool aRight, bool aBottom, int aRow, int aCol);
  void SetRowVAlign(TZVCellVAlign aValue, int aRow);
  void SetRowPageBreakBefore(bool aValue, int aRow);
  void SetRowKeepTogether(bool aValue, int aRow);
  // The undoable form of AssignAttributesFrom.
  virtual void AssignCellAttributes(int aItemNo, int aRow, int aCol, const TZVTableCellData& aCell, bool aIncludeSize,
                                    int aDivColSpan, int aDivRowSpan);
  virtual void AssignProperties(const TZVTableItemInfo& aSource);
  void BeforeUndoChangeProperty() { FState.Exclude(TZVTableState::zvtsInserted); }
  void AfterUndoChangeProperty();

  // --- background picture ---
  TZVBackground* Background() const { return FBackground.get(); }
  TZVGraphic* BackgroundImage() const;
  bool HasBackgroundImage() const;
  TZVItemBackgroundStyle BackgroundStyle() const;
  void SetBackgroundImage(const TZVGraphic* aGraphic);
  void SaveBackgroundImageToStream(vlx::rtl::TStream& aStream);

  // --- colours, heading rows, split rows ---
  TColor GetCellColor(int aRow, int aCol, bool aUseTableColor, bool aUseParentBackground) const;
  bool IsCellTransparent(int aRow, int aCol) const;
  bool CanUseHeadingRowCount() const;
  int GetRealHeadingRowCount() const;
  int GetSplitRowBelow(int aRow) const;
  int GetSplitRowAbove(int aRow) const;

  // --- item ---
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  bool GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const override;
  bool SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) override;
  // "colwidths": device ppi, table width, then the column widths; false for any other name.
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  void Inserting(TCustomZVData* aZVData, QString& aText, bool aSafe) override;
  void Inserted(TCustomZVData* aZVData, int aItemNo) override;
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void Hiding(TCustomZVData* aZVData) override;
  void BeforeLoading(TZVLoadFormat aFileFormat) override;
  void AfterLoading(TZVLoadFormat aFileFormat) override { AfterLoadingEx(aFileFormat, 0, RowCount()); }
  void AfterLoadingEx(TZVLoadFormat aFileFormat, int aFirstRow, int aCount);
  void StartExport() override { ++BusyCount; }
  void EndExport() override { --BusyCount; }
  void Changed() { FState.Include(TZVTableState::zvtsModified); }
  void ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                             TZVIntegerList* aOldIndices, int& aIndex) override;
  void ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                        TZVIntegerList* aOldIndices, int& aIndex) override;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;
  void ApplyStyleConversionToSubZVDatas(int aUserData, bool aSelectedOnly, TZVEStyleConversionType aConvType);
  // Sub-document navigation; the location is created, moved or freed as the document walks.
  TCustomZVData* GetSubZVData(bool aStoreState, TZVSubZVDataPos aPosition, TCustomZVData* aCurZVData,
                              std::unique_ptr<TZVTableStoreSubZVData>& aLocation);
  void ChooseSubZVData(const TZVTableStoreSubZVData& aLocation);
  void CleanUpChosen();
  // The document of the cell at a point of the last layout (pixels, relative to the table); with
  // aReturnClosest the nearest cell when none holds the point; nullptr otherwise.
  TCustomZVData* GetSubZVDataAt(int aX, int aY, bool aReturnClosest);
  // The cell whose document holds the control item of aControl; false when none does.
  bool GetCellWhichOwnsControl(const TZVControlData* aControl, int& aRow, int& aCol, int& aItemNo) const;
  bool OwnsControl(const TZVControlData* aControl) const {
    int r = 0, c = 0, i = 0;
    return GetCellWhichOwnsControl(aControl, r, c, i);
  }
  // Numbers the jumps of all cells; answers the running number.
  int BuildJumps(int aStartJumpNo);

  // --- selection and structure (zvtable_structure.cpp) ---
  void InsertRows(int aIndex, int aCount, int aCopyIndex, bool aSelect);
  void InsertCols(int aIndex, int aCount, int aCopyIndex, bool aSelect);
  void InsertRowsAbove(int aCount);
  void InsertRowsBelow(int aCount);
  void InsertColsLeft(int aCount);
  void InsertColsRight(int aCount);
  void DeleteRows(int aIndex, int aCount, bool aDecreaseHeight, bool aEditCellAfter = false);
  void DeleteCols(int aIndex, int aCount, bool aDecreaseWidth, bool aEditCellAfter = false);
  void DeleteSelectedRows();
  void DeleteSelectedCols();
  void DeleteEmptyRows();
  void DeleteEmptyCols();
  bool CanMergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC) const;
  void MergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC);
  bool CanMergeSelectedCells(bool aAllowMergeRC) const;
  void MergeSelectedCells(bool aAllowMergeRC);
  void UnmergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aUnmergeRows, bool aUnmergeCols);
  void UnmergeSelectedCells(bool aUnmergeRows, bool aUnmergeCols);
  void SplitSelectedCellsVertically(int aColCount);
  void SplitSelectedCellsHorizontally(int aRowCount);
  bool CanDeletePartiallySelected() const;
  void DeletePartiallySelected();
  void Select(int aStartRow, int aStartCol, int aRowOffs, int aColOffs);
  void SelectRows(int aStartRow, int aCount) { Select(aStartRow, 0, aCount - 1, ColCount() - 1); }
  void SelectCols(int aStartCol, int aCount) { Select(0, aStartCol, RowCount() - 1, aCount - 1); }
  void Deselect();
  bool GetSelectionBounds(int& aStartRow, int& aStartCol, int& aRowOffs, int& aColOffs) const;
  bool GetNormalizedSelectionBounds(bool aIncludeEditedCell, int& aTopRow, int& aLeftCol, int& aColSpan,
                                    int& aRowSpan) const;
  // The normalised selection grown to hold every main cell along its edges.
  bool GetWidenedSelectionBounds(int& aTopRow, int& aLeftCol, int& aColSpan, int& aRowSpan) const;
  bool IsCellSelected(int aRow, int aCol) const;
  bool StartSelecting(int aRow, int aCol, bool aFromKeyboard);
  // Arrow keys (37 left, 38 up, 39 right, 40 down) move the selection's far corner; true when handled.
  bool KeyDown(int aKey, bool aShift);
  // Records a cells-clear step for the cells of the rows (an undo group of its own).
  void DoAfterFillingRows(int aRow, int aCount);
  bool GetCellTo(int aRow, int aCol, TZVCellDirection aDir, int& aNewRow, int& aNewCol, bool aQuiet, bool aCanAddRow);
  // The cell edited in place (-1, -1 when none).
  int EditedRow = -1, EditedCol = -1;

  // --- storage (zvtable_stream.cpp) ---
  void SaveToStream(vlx::rtl::TStream& aStream) { SaveRowsToStream(aStream, 0, RowCount(), false); }
  void SaveRowsToStream(vlx::rtl::TStream& aStream, int aIndex, int aCount, bool aFragmentOnly) {
    SaveRectangleToStream(aStream, aIndex, 0, aCount, ColCount(), false, aFragmentOnly);
  }
  void SaveRectangleToStream(vlx::rtl::TStream& aStream, int aTopRow, int aLeftCol, int aRowCount, int aColCount,
                             bool aSelectionOnly, bool aFragmentOnly);
  void LoadFromStream(vlx::rtl::TStream& aStream) { LoadFromStreamEx(aStream, 0, 0, true); }
  void LoadFromStreamEx(vlx::rtl::TStream& aStream, int aStartRow, int aStartCol, bool aAllowReset);
  void SaveFormattingToStream(vlx::rtl::TStream& aStream);
  void LoadFormattingFromStream(vlx::rtl::TStream& aStream);
  // Writes the table's component stream into aInfo's rectangle (the caller set up aInfo).
  void WriteComponentStream(vlx::rtl::TStream& aStream, TZVTableStreamSaveInfo& aInfo);
  void ReadComponentStream(vlx::rtl::TStream& aStream, TZVTableStreamSaveInfo& aInfo);

  // --- layout seam ---
  // Lays the table out when it has no layout yet (the document's width, else 600 pixels).
  void EnsureFormatted(TCustomZVData& aData, int aDocWidth = 0);
  using TZVFullLineItemInfo::GetHeight;
  using TZVFullLineItemInfo::GetWidth;
  int GetWidth() const { return Fmt.FWidth; }
  int GetHeight() const { return Fmt.FHeight; }
  int TablePPI() const;

  // Undo recording is on: inserted in an editor's document whose undo is not disabled.
  bool Recording() const;
  int GetUndoItemNo() const { return Recording() ? GetMyItemNo() : -1; }
  IZVEditorHost& Host() const;
  IZVTableEditorHost* TableHost() const;
  // The graphic cache of the document's root (nullptr outside a document).
  TZVGraphicCache* FBackgroundCache() const;
  void Beep() const { Host().Beep(); }

 private:
  friend class TZVTableRows;
  void InitDefaults();
  void ChangeTableIntProperty(const QString& aName, std::int64_t aValue);
  void ChangeIntegerProperty(int aIndex, std::int32_t aValue);
  void ChangeCellIntProperty(int aRow, int aCol, const QString& aName, std::int64_t aValue, bool aAffectSize,
                             bool aAffectWidth);
  void ChangeCellStrProperty(int aRow, int aCol, const QString& aName, const QString& aValue);
  void RunChanges(TZVUndoType aKind, std::vector<TZVTablePropertyChange> aChanges, const std::function<void()>& aApply);
  void FreeBackgroundIfEmpty();
  TZVGraphicCache* RootCache() const;
  void UpdateCellMarks();

  std::unique_ptr<TZVTableRows> FRows;
  TZVBooleanRect FVisibleBorders{true};
  std::unique_ptr<TZVBackground> FBackground;
  mutable std::vector<TZVTableCellData*> FCellList;
  mutable bool FCellsValid = false;
};

// The registry entry of tables (style number -60), registered when the model starts.
const TZVItemClass& TableItemClass();

// A cell's content as a sized ZVF sub-document: a 4-byte length, then the document's ZVF through
// the container's ZVF operation. Loading checks the length against the bytes left; a false load
// raises EReadError "Error in reading ZVF subdocument".
void SaveZVFWithSizeToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream);
void LoadZVFWithSizeFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream);

}  // namespace vlx::model
