// The RTF import's state of one read and the helpers its sources share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;

inline int RoundHalfEvenInt(double v) {
  return static_cast<int>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

inline TZVAlignment ModelAlignment(TZVRTFAlignment a) { return static_cast<TZVAlignment>(static_cast<int>(a)); }

// One read: the handlers of the reader's events and the state they share.
class TZVRTFImport {
 public:
  TZVRTFImport(TZVRTFReaderProperties& aProps, TZVRTFReader& aReader) : P(aProps), R(aReader) {}
  ~TZVRTFImport();
  void Prepare();
  void Finish();

 private:
  // One table being read: the context it returns to, the table built row by row, its column
  // boundaries (twips) and the sums its borders, spacing and padding are derived from.
  struct TTableContext {
    TCustomZVData* PrevZVData = nullptr;
    TZVStyleTemplate* RTFParaStyleTemplate = nullptr;
    TZVStyleTemplate* ParaStyleTemplate = nullptr;
    int ParentRow = -1, ParentCol = -1;
    QString BookmarkName;
    std::vector<int> HRules;
    std::unique_ptr<TZVTableItemInfo> Table;
    // The scratch row: one document per cell of the row being read.
    std::vector<std::unique_ptr<TZVSubData>> LastRow;
    TZVRTFAlignment Alignment = TZVRTFAlignment::rtf_al_Left;
    bool AlignmentDefined = false, AlignmentEqual = true;
    long long VSpacingTw = 0, VBorderSpacing1Tw = 0, VBorderSpacing2Tw = 0, HSpacingTw = 0;
    long long CellHPaddingTw = 0, CellVPaddingTw = 0;
    int CellHPaddingCount = 0, CellVPaddingCount = 0;
    int BestWidth = 0;
    long long BorderWidthTw = 0, CellBorderWidthTw = 0;
    int CellCount = 0, BorderCount = 0, CellBorderCount = 0;
    // Left, top, right, bottom.
    std::array<long long, 4> OutermostCellBorderWidthTw{};
    std::array<int, 4> OutermostCellBorderCount{};
    bool UseHSpacing = false, UseCellVSpacing = false, UseBorderVSpacing = false, UsePrevBottomSpacing = false;
    bool Word2000 = false, CellFlatBorder = true, ZediVeruSpecial = false;
    bool RowFinished = false, IsLastRow = false, Hidden = true, PageBreakBefore = false;
    int WidestRow = 0;
    bool ColumnsCut = false, CellsCut = false;  // warned once per table
  };
  // A note being read: the document to return to, the note item and its index there, the reading
  // state set aside and the number of tables open when the note started.
  struct TNoteContext {
    TCustomZVData* PrevZVData = nullptr;
    TCustomZVNoteItemInfo* Note = nullptr;
    int NoteIndex = -1;
    TZVStyleTemplate* RTFParaStyleTemplate = nullptr;
    TZVStyleTemplate* ParaStyleTemplate = nullptr;
    int ParentRow = -1, ParentCol = -1, LastMarkerIndex = -1;
    TCustomZVData* LastMarkerData = nullptr;
    std::size_t TableCount = 0;
  };
  static constexpr int MaxTableRows = 10000;
  static constexpr int MaxTableColumns = 1000;
  // The grid of one table stays within these, so that the work follows the input: rows times
  // columns (a later row starts a new table), and the columns that rows may add beyond the widest
  // row's cells (a further boundary joins the nearest one).
  static constexpr long long MaxTableCells = 100000;
  static constexpr int MaxAddedColumns = 64;

  // styles
  QString RunFontName(const TZVRTFCharProperties& aProps, bool aLower) const;
  TFontCharset RunCharset(const TZVRTFCharProperties& aProps) const;
  void FillTextStyle(TCustomZVFontInfo& aStyle, const TZVRTFCharProperties& aProps, int aParaNo);
  void InitNewTextStyle(TFontInfo& aStyle, bool aInHyperlink, int aParaNo, bool aForNote);
  int GetTextStyleNo(bool aForNote, int aParaNo);
  // The outline level of paragraph properties read under style sheet entry aEntry: their own,
  // else for an entry named "heading 1" to "heading 9" without one of its own, that number.
  int OutlineLevelOf(const TZVRTFParaProperties& aProps, int aEntry) const;
  void FillParaStyle(TCustomZVParaInfo& aStyle, const TZVRTFParaProperties& aProps);
  void InitNewParaStyle(TParaInfo& aStyle);
  int GetParaStyleNo();
  // style templates
  void ReaderStyleSheet();
  void BuildStyleTemplates(TZVStyleTemplateCollection& aCollection, std::vector<int>& aMap);
  // The template index that style sheet entry aIndex made, -1 for none.
  int MappedTemplate(int aEntryIndex, bool aCharStyle) const;
  // While inserting: the target template that RTF template aRTFTemplate was merged into.
  TZVStyleTemplate* MergedTemplate(int aRTFTemplate) const;
  void ParaStyleTemplateStep(TParaInfo& aStyle);
  void TextStyleTemplateStep(TFontInfo& aStyle, bool aInHyperlink, int aParaNo);
  bool UseStyleTemplates() const;
  // paragraph borders and the closest styles
  struct TBorderParams {
    TZVBorderStyle Style = TZVBorderStyle::zvbNone;
    TZVStyleLength Width = 0, InternalWidth = 0;
    TColor Color = clNone;
    bool HasRect = false;
    std::array<TZVStyleLength, 4> Rect{};  // left, top, right, bottom
  };
  TBorderParams ConvertBorderType(TZVRTFBorderType aType, int aWidthTw, bool aRightOrBottom) const;
  TBorderParams GetParaBorderParams(const TZVRTFParaProperties& aProps) const;
  bool AllowUseStyle(int aStyleNo, bool aTextStyle) const;
  int FindClosestTextStyle(bool aInHyperlink, bool aForNote, int aParaNo);
  int FindClosestParaStyle();
  int GetTableParaStyleNo(TZVAlignment aAlignment, int aLeftIndentTw);
  int FindOrAdd(TFontInfo& aStyle);
  int FindOrAdd(TParaInfo& aStyle);
  // items
  TZVRTFPosition Rule(TZVRTFPosition aPos) const {
    return P.LineBreaksAsParagraphs && aPos == TZVRTFPosition::rtf_ts_NewLine ? TZVRTFPosition::rtf_ts_NewPara : aPos;
  }
  int GetParaNoForPosition(TZVRTFPosition aPos);
  void InsertItem(QString aText, std::unique_ptr<TCustomZVItemInfo> aItem, TZVRTFPosition aPos);
  void AddText(const QString& aText, TZVRTFPosition aPos);
  bool GetHyperlinkInfo(QString& aTarget, QString& aHint, QString& aExtras);
  bool IsInsideHyperlink();
  bool GetMergeFieldName(QString& aFieldName);
  // A merge field's handler of the root events may change the style, tag and text of an item.
  void ReadMergeField(std::int32_t& aStyleNo, QString& aTag, QString& aText);
  QString ApplyBasePath(const QString& aTarget) const;
  const TZVRTFReaderState* FindFieldState(bool aHyperlink);
  // events
  void NewText(const QByteArray& aText, TZVRTFPosition aPos);
  void NewUnicodeText(const QString& aText, TZVRTFPosition aPos);
  void NewPicture(TZVRTFPicture* aPicture, std::unique_ptr<TZVGraphic>& aGraphic, TZVRTFPosition aPos,
                  const QString& aFileName, bool& aInserted);
  void Table(TZVRTFTableEventKind aKind, bool& aProcessed);
  void HeaderFooter(TZVRTFHeaderFooterType aType, bool aStarting, bool& aSupported);
  void InsertLabelItem(std::unique_ptr<TCustomZVItemInfo> aItem, TZVRTFPosition aPos);
  void Note(TZVRTFNoteEventType aWhat, TZVRTFPosition aPos);
  // notes
  void InsertNoteMark(TZVRTFPosition aPos);
  // Only a mark that is the last item inserted can become a note.
  void NoteMarkInserted(const TCustomZVItemInfo* aItem, TCustomZVData& aData, int aIndex) {
    LastNoteRefIndex = dynamic_cast<const TZVNoteReferenceItemInfo*>(aItem) ? aIndex : -1;
    LastNoteRefData = &aData;
  }
  // A literal mark: the last character of the text before the note, taken from that text; the
  // mark item takes the place of a text item left empty. Empty when there is no such text.
  QString TakeNoteMarkFromText();
  void StartNote(TZVRTFPosition aPos);
  void MakeEndnote();
  void EndNote();
  // Puts aItem in the place of item aAt of aData; a checkpoint there stays.
  TCustomZVItemInfo* ReplaceItem(TCustomZVData& aData, int aAt, std::unique_ptr<TCustomZVItemInfo> aItem);
  static int NoteIndex(const TNoteContext& aNote);
  // tables
  void StartTable();
  void EndCell();
  void EndRow();
  bool EndTable(TZVRTFTableEventKind aKind);
  void FinishTableRow(TTableContext& aContext);
  void FinalizeTable(TTableContext& aContext, int aDefStyleNo, int aDefParaNo);
  // The index where aX went into the boundaries; -1 - the nearest boundary when none may be added.
  int InsertBoundary(TTableContext& aContext, int aX);
  bool MergeTableCells(TZVTableItemInfo& aTable, int aRow, int aCol, int aColSpan, int aRowSpan);
  void ResetCell(TZVTableItemInfo& aTable, int aRow, int aCol);
  void MergeColumnWithNext(TZVTableItemInfo& aTable, int aCol);
  static void MoveOutermostBorderToInner(TTableContext& aContext, int aSide);
  void ApplyCellProperties(TTableContext& aContext, TZVTableCellData& aCell, const TZVRTFCellProperties& aProps,
                           const TZVRTFRowProperties& aRow, int aLeftIndex, int aRightIndex);
  int GetCellTextStyleNo(int aParaNo);
  // Moves every item of aSource to the end of aTarget.
  static void MoveItems(TCustomZVData& aSource, TCustomZVData& aTarget);
  // The content of a row that never ended follows its table as if read there.
  void InsertUnfinishedRow(TCustomZVData& aContent);
  std::unique_ptr<TZVSubData> NewScratchCell();
  // lists
  // Inserts the list marker of the paragraph about to start; true when it did.
  bool InsertParaMarker(int aParaNo);
  // Completes the pending marker from the paragraph it starts.
  void ReaderUpdateMarker();
  // A marker of the current document waits for completion.
  bool MarkerPending() const;
  std::optional<std::vector<int>>& ListTableMap97();
  void CreateListStyles97();
  bool InsertListMarker97(int aParaNo);
  // The list level of the paragraph's override and in aListNo its list style; nullptr (aListNo -1)
  // when the override, its list, the list style or the level does not exist.
  TZVRTFListLevel97* ParagraphLevel97(const TZVRTFParaProperties& aProps, int& aListNo);
  bool ListMatches97(const TZVListInfo& aStyle, TZVRTFList97& aList) const;
  bool ListLevelMatches97(const TZVListLevel& aLevel, const TZVRTFListLevel97& aLevel97) const;
  void FillListLevel97(TZVListLevel& aLevel, const TZVRTFListLevel97& aLevel97);
  void AddMissingListLevels(TZVListInfo& aStyle, TZVRTFList97& aList);
  int GetOldStyleListNo(const TZVRTFMarkerProperties* aMarker);
  // The font-table entry of a marker font: aFontIndex, entry 0 for any other index; nullptr
  // without fonts.
  const TZVRTFFont* MarkerFontEntry(int aFontIndex) const;
  QString MarkerFontName(int aFontIndex) const;
  bool MarkerFontMatches(const TZVListLevel& aLevel, const TZVRTFCustomMarkerProperties& aProps) const;
  void SetMarkerFont(TZVListLevel& aLevel, const TZVRTFCustomMarkerProperties& aProps);
  // Gives the paragraph of the marker at aItemNo the paragraph style computed now.
  void ApplyParaNoToParagraph(TCustomZVData& aData, int aItemNo);

  TZVRTFReaderProperties& P;
  TZVRTFReader& R;
  TCustomZVData* ZVData = nullptr;
  TCustomZVData* CurrentZVData = nullptr;
  TZVStyle* Style = nullptr;
  TZVRTFHeaderFooterType HFType = TZVRTFHeaderFooterType::rtf_hf_MainText;
  QString BookmarkName;
  bool PageBreak = false;
  TCustomZVData* PageBreakZVData = nullptr;
  bool FirstTime = true;
  int InsertPoint = 0;
  std::vector<std::unique_ptr<TTableContext>> Tables;
  int CurrentRow = -1, CurrentCol = -1;
  // The scratch row of a table that ended at its last row mark, for the next table.
  std::vector<std::unique_ptr<TZVSubData>> LastRowForNewTable;
  bool IgnoreLists = false;
  // The marker waiting for completion: its index in LastMarkerData, -1 when none; the first
  // indent its paragraph gets; whether it belongs to a Word 97 list.
  int LastMarkerIndex = -1;
  TCustomZVData* LastMarkerData = nullptr;
  TZVStyleLength LastMarkerFirstIndent = 0;
  bool IsLastMarkerWord97 = false;
  // Old-style levels 1 to 11: the list style of each, -1 when none; empty between old-style lists.
  std::vector<int> LevelToListNo;
  // Per part of the document (main text, each header and footer kind): the list table's lists as
  // list styles, made at the part's first Word 97 list paragraph.
  std::array<std::optional<std::vector<int>>, 7> ListTableMaps97;
  // List styles before the last conversion of the list table; only later ones are completed.
  int ListStylesCountBefore = 0;
  // Notes being read.
  std::vector<TNoteContext> Notes;
  // The note mark just inserted (its index in LastNoteRefData), -1 when the last item was another;
  // the text style of the next mark, -1 when not chosen.
  int LastNoteRefIndex = -1;
  TCustomZVData* LastNoteRefData = nullptr;
  int NoteCharTextStyleNo = -1;
  bool ListsFromOverrides = false;
  // The style sheet as style templates: the map exists (MapsStyleTemplates) only when the handler
  // is assigned; per entry the index of its template, -1 for none. While inserting, the templates
  // built from the RTF and, per template, the target template it was merged into.
  bool MapsStyleTemplates = false;
  bool StyleSheetSeen = false;
  std::vector<int> StyleTemplateMap;
  std::unique_ptr<TZVStyleTemplateCollection> RTFStyleTemplates;
  std::vector<int> StyleTemplateToTemplateMap;
  // The RTF and the target template of the paragraph being read.
  TZVStyleTemplate* RTFParaStyleTemplate = nullptr;
  TZVStyleTemplate* ParaStyleTemplate = nullptr;
};

}  // namespace vlx::formats
