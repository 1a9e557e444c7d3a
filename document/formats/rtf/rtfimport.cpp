// The RTF import: reader events to items, styles, tables, lists and fields of the document model.
#include "document/formats/rtf/rtfimport.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>

#include "document/formats/docoperations.h"
#include "document/model/zvborders.h"
#include "document/model/zvcolors.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvseq.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

int RoundHalfEvenInt(double v) { return static_cast<int>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0)); }

TZVAlignment ModelAlignment(TZVRTFAlignment a) { return static_cast<TZVAlignment>(static_cast<int>(a)); }

TZVListType ModelListType(TZVRTFParaListType t) {
  switch (t) {
    case TZVRTFParaListType::rtf_pn_Decimal: return TZVListType::zvlstDecimal;
    case TZVRTFParaListType::rtf_pn_LowerLetter: return TZVListType::zvlstLowerAlpha;
    case TZVRTFParaListType::rtf_pn_UpperLetter: return TZVListType::zvlstUpperAlpha;
    case TZVRTFParaListType::rtf_pn_LowerRoman: return TZVListType::zvlstLowerRoman;
    case TZVRTFParaListType::rtf_pn_UpperRoman: return TZVListType::zvlstUpperRoman;
    default: return TZVListType::zvlstBullet;
  }
}

TZVTabAlign ModelTabAlign(TZVRTFTabAlign a) {
  return a == TZVRTFTabAlign::rtf_tab_Center ? TZVTabAlign::zvtaCenter
         : a == TZVRTFTabAlign::rtf_tab_Left ? TZVTabAlign::zvtaLeft
                                             : TZVTabAlign::zvtaRight;
}

QString ModelTabLeader(TZVRTFTabLeader l) {
  static const char16_t* const leaders[] = {u"", u".", u"\u00b7", u"-", u"_", u"="};
  return QString::fromUtf16(leaders[static_cast<int>(l)]);
}

}  // namespace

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
  // Moves every item of aSource to the end of aTarget; tables among them learn their new document.
  static void MoveItems(TCustomZVData& aSource, TCustomZVData& aTarget);
  std::unique_ptr<TZVSubData> NewScratchCell();
  // lists
  void InsertParaMarker(int aParaNo);
  int ListStyleForOverride(int aOverrideIndex);
  int ListStyleForOldStyle(const TZVRTFMarkerProperties& aMarker);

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
  int LastMarkerIndex = -1;
  std::map<int, int> OverrideToListStyle;
  // Notes being read: the document to return to and the note item (in that document's items).
  struct TNoteContext {
    TCustomZVData* PrevZVData = nullptr;
    TCustomZVNoteItemInfo* Note = nullptr;
    TZVStyleTemplate* RTFParaStyleTemplate = nullptr;
    TZVStyleTemplate* ParaStyleTemplate = nullptr;
  };
  std::vector<TNoteContext> Notes;
  // A mark (\chftn) of the main text waits for its note: its text style, -1 when none.
  int PendingMarkStyle = -1;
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

// ---- the settings object ----

TZVRTFReaderProperties::TZVRTFReaderProperties(TCustomZVData* aZVData) : FZVData(aZVData) {}
TZVRTFReaderProperties::~TZVRTFReaderProperties() = default;

void TZVRTFReaderProperties::Assign(const TZVRTFReaderProperties& s) {
  TextStyleMode = s.TextStyleMode;
  ParaStyleMode = s.ParaStyleMode;
  IgnorePictures = s.IgnorePictures;
  IgnoreNotes = s.IgnoreNotes;
  IgnoreSequences = s.IgnoreSequences;
  IgnoreTables = s.IgnoreTables;
  IgnoreFields = s.IgnoreFields;
  SkipHiddenText = s.SkipHiddenText;
  FParaStyleNo = s.FParaStyleNo;
  FTextStyleNo = s.FTextStyleNo;
  UseHypertextStyles = s.UseHypertextStyles;
  LineBreaksAsParagraphs = s.LineBreaksAsParagraphs;
  ExtractMetafileBitmaps = s.ExtractMetafileBitmaps;
  ConvertHighlight = s.ConvertHighlight;
}

void TZVRTFReaderProperties::SetTextStyleNo(std::int32_t aValue) {
  if (aValue < 0) throw vlx::rtl::Exception(QStringLiteral("Value must not be negative"));
  FTextStyleNo = aValue;
}

void TZVRTFReaderProperties::SetParaStyleNo(std::int32_t aValue) {
  if (aValue < 0) throw vlx::rtl::Exception(QStringLiteral("Value must not be negative"));
  FParaStyleNo = aValue;
}

template <class TRead>
TZVRTFErrorCode TZVRTFReaderProperties::Read(TCustomZVData& aZVData, bool aInsertMode, const TRead& aRead) {
  try {
    FZVData = &aZVData;
    EditFlag = false;
    InsertFlag = !(!aInsertMode && aZVData.ItemCount() == 0 && aZVData.GetFlags().Contains(TZVFlag::zvflRoot));
    Index = -1;
    TZVRTFReader reader;
    TZVRTFImport import(*this, reader);
    import.Prepare();
    ErrorCode = aRead(reader);
    import.Finish();
    TZVDataRootProperties* root = aZVData.RootProperties();
    if (root && root->UseStyleTemplates &&
        root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates)
      if (TZVDataRootEvents* events = aZVData.RootEvents()) events->ExecuteStyleTemplatesChange();
    return ErrorCode;
  } catch (...) {
    ErrorCode = TZVRTFErrorCode::rtf_ec_Exception;
    return ErrorCode;
  }
}

TZVRTFErrorCode TZVRTFReaderProperties::ReadFromFile(const QString& aFileName, TCustomZVData& aZVData,
                                                     bool aInsertMode) {
  return Read(aZVData, aInsertMode, [&](TZVRTFReader& r) { return r.ReadFromFile(aFileName); });
}

TZVRTFErrorCode TZVRTFReaderProperties::ReadFromStream(vlx::rtl::TStream& aStream, TCustomZVData& aZVData,
                                                       bool aInsertMode) {
  return Read(aZVData, aInsertMode, [&](TZVRTFReader& r) { return r.ReadFromStream(aStream); });
}

TZVRTFErrorCode TZVRTFReaderProperties::InsertFromStreamEd(vlx::rtl::TStream& aStream, TCustomZVData& aZVData,
                                                           int& aIndex) {
  FZVData = &aZVData;
  EditFlag = true;
  InsertFlag = true;
  FInsertAt = aIndex;
  Index = -1;
  TZVRTFReader reader;
  TZVRTFImport import(*this, reader);
  import.Prepare();
  ErrorCode = reader.ReadFromStream(aStream);
  import.Finish();
  aIndex = Index;
  TZVDataRootProperties* root = aZVData.RootProperties();
  if (root && root->UseStyleTemplates &&
      root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates)
    if (TZVDataRootEvents* events = aZVData.RootEvents()) events->ExecuteStyleTemplatesChange();
  return ErrorCode;
}

// ---- preparation ----

TZVRTFImport::~TZVRTFImport() = default;

void TZVRTFImport::Prepare() {
  ZVData = P.FZVData;
  CurrentZVData = ZVData;
  Style = ZVData->GetZVStyle();
  R.ProcessFinalPar = P.EditFlag;
  R.SkipHiddenText = P.SkipHiddenText;
  R.PixelsPerInch = Style ? Style->UnitsPixelsPerInch : 96;
  R.ConvertHighlight = static_cast<TZVRTFHighlightConvert>(static_cast<int>(P.ConvertHighlight));
  R.BasePath = P.BasePath;
  R.ExtractMetafileBitmaps = P.ExtractMetafileBitmaps;
  R.DefCodePage = ZVData->GetDefaultCodePage();
  R.TabAsSeparateChar = Style && Style->SpacesInTab == 0;
  InsertPoint = P.EditFlag ? std::clamp(P.FInsertAt, 0, ZVData->ItemCount()) : ZVData->ItemCount();
  P.NonFirstItemsAdded = 0;
  P.FailedBecauseOfProtect = false;
  P.FullReformat = false;
  P.FHeaderYMM = P.FFooterYMM = -1;
  if (const TZVDataRootProperties* root = ZVData->RootProperties();
      root && root->UseStyleTemplates && P.TextStyleMode == TZVReaderStyleMode::zvrsAddIfNeeded &&
      P.ParaStyleMode == TZVReaderStyleMode::zvrsAddIfNeeded &&
      root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates) {
    MapsStyleTemplates = true;
    R.OnStyleSheet = [this](TZVRTFReader&) { ReaderStyleSheet(); };
  }
  R.OnNewText = [this](TZVRTFReader&, const QByteArray& t, TZVRTFPosition p) { NewText(t, p); };
  R.OnNewUnicodeText = [this](TZVRTFReader&, const QString& t, TZVRTFPosition p) { NewUnicodeText(t, p); };
  if (!P.IgnorePictures) {
    R.OnNewPicture = [this](TZVRTFReader&, TZVRTFPicture* pic, std::unique_ptr<TZVGraphic>& g, TZVRTFPosition p,
                            const QString& f, bool& inserted) { NewPicture(pic, g, p, f, inserted); };
    R.OnImportPicture = [this](TZVRTFReader&, const QString& aLocation, std::unique_ptr<TZVGraphic>& aGraphic,
                               bool& aInvalid) {
      if (TZVDataRootEvents* events = CurrentZVData->RootEvents())
        aGraphic = events->ImportPicture(aLocation, 0, 0, aInvalid);
    };
  }
  if (!P.IgnoreTables)
    R.OnTable = [this](TZVRTFReader&, TZVRTFTableEventKind k, bool& processed) { Table(k, processed); };
  if (!P.IgnoreNotes)
    R.OnNote = [this](TZVRTFReader&, TZVRTFNoteEventType aWhat, TZVRTFPosition aPos) { Note(aWhat, aPos); };
  R.OnRequiredPageBreak = [this](TZVRTFReader&) {
    PageBreak = true;
    PageBreakZVData = CurrentZVData;
  };
  if (!P.IgnoreBookmarks) R.OnBookmarkStart = [this](TZVRTFReader&, const QString& aName) { BookmarkName = aName; };
  if (!P.IgnoreSequences)
    R.OnNewSeq = [this](TZVRTFReader& r, TZVRTFPosition aPos, const QString& aName, TZVRTFSeqType aType, bool aReset,
                        int aStartFrom) {
      if (P.SkipHiddenText && r.RTFState().CharProps().Hidden) return;
      aPos = Rule(aPos);
      QString name = aName;
      if (name.compare(QLatin1String("@footnote@"), Qt::CaseInsensitive) == 0 ||
          name.compare(QLatin1String("@endnote@"), Qt::CaseInsensitive) == 0)
        name.prepend(u'_');
      const int para = GetParaNoForPosition(aPos);
      auto item = std::make_unique<TZVSeqItemInfo>(CurrentZVData, name, static_cast<TZVSeqType>(aType),
                                                   GetTextStyleNo(false, para), aStartFrom, aReset);
      item->ParaNo = para;
      InsertLabelItem(std::move(item), aPos);
    };
  if (!P.IgnoreFields) {
    const auto pageField = [this](bool aCount) {
      return [this, aCount](TZVRTFReader& r, TZVRTFPosition aPos, TZVRTFPageNumberType aType) {
        if (P.SkipHiddenText && r.RTFState().CharProps().Hidden) return;
        aPos = Rule(aPos);
        const int para = GetParaNoForPosition(aPos);
        const auto type = static_cast<TZVPageNumberType>(aType);
        std::unique_ptr<TCustomZVItemInfo> item;
        if (aCount) item = std::make_unique<TZVPageCountItemInfo>(CurrentZVData, type, GetTextStyleNo(false, para));
        else item = std::make_unique<TZVPageNumberItemInfo>(CurrentZVData, type, GetTextStyleNo(false, para));
        item->ParaNo = para;
        InsertLabelItem(std::move(item), aPos);
      };
    };
    R.OnNewPageNumber = pageField(false);
    R.OnNewPageCount = pageField(true);
  }
  if (TZVDataRootEvents* events = ZVData->RootEvents(); events && events->IsOnProgressAssigned())
    R.OnProgress = [events](TZVRTFReader&, TZVRTFProgressStage aStage, int aPercent) {
      events->DoProgress(TZVLongOperation::zvloRTFRead, static_cast<TZVProgressStage>(aStage), aPercent);
    };
  if (!P.EditFlag) {
    TZVDataRootProperties* root = ZVData->RootProperties();
    if (root && root->HasHeaderOrFooter()) {
      R.OnHeaderFooter = [this](TZVRTFReader&, TZVRTFHeaderFooterType t, bool s, bool& supported) {
        HeaderFooter(t, s, supported);
      };
      for (int k = 0; k < 6; ++k) {
        TCustomZVData* doc = root->GetHeaderFooter(static_cast<TZVFullHeaderFooterType>(k));
        if (!doc) continue;
        doc->Clear();
        TZVDataRootProperties* own = doc->RootProperties();
        if (!own) continue;
        if (root->UseStyleTemplates && doc->GetZVStyle() && Style &&
            &doc->GetZVStyle()->StyleTemplates() != &Style->StyleTemplates())
          throw EZediVeruError(QStringLiteral("Headers/footers must use StyleTemplates of the main document"));
        if ((root->UseStyleTemplates && own->StyleTemplateInsertMode != root->StyleTemplateInsertMode) ||
            own->UseStyleTemplates != root->UseStyleTemplates)
          throw EZediVeruError(
              QStringLiteral("Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
                             "StyleTemplateInsertMode"));
      }
    }
  }
  R.OnEndParsing = [this](TZVRTFReader&) {
    if (P.EditFlag || P.InsertFlag) return;
    const TZVRTFDocProperties& d = R.DocProps();
    if (P.ReadDocParameters)
      if (TZVDocParameters* params = ZVData->GetAbsoluteRootData()->GetDocParameters(true)) {
        params->PageWidth = params->FromTwips(d.PaperWidthTw);
        params->PageHeight = params->FromTwips(d.PaperHeightTw);
        params->LeftMargin = params->FromTwips(d.LeftMarginTw);
        params->RightMargin = params->FromTwips(d.RightMarginTw);
        params->TopMargin = params->FromTwips(d.TopMarginTw);
        params->BottomMargin = params->FromTwips(d.BottomMarginTw);
        params->ZoomPercent = d.ViewScale;
        params->FacingPages = d.FacingPages;
        params->ZoomMode = d.ZoomKind == TZVRTFZoomKind::rtf_zk_FullPage  ? TZVZoomMode::zvzmFullPage
                           : d.ZoomKind == TZVRTFZoomKind::rtf_zk_BestFit ? TZVZoomMode::zvzmPageWidth
                                                                          : TZVZoomMode::zvzmCustom;
        params->MirrorMargins = d.MirrorMargins;
        params->Author = d.Author;
        params->Title = d.Title;
        params->Comments = d.Comments;
        params->Orientation = d.Landscape ? TZVPrinterOrientation::poLandscape : TZVPrinterOrientation::poPortrait;
        TZVRTFSectionProperties& sect = R.RTFState().SectProps();
        if (sect.FooterYTw > 0) params->FooterY = params->FromTwips(sect.FooterYTw);
        if (sect.HeaderYTw > 0) params->HeaderY = params->FromTwips(sect.HeaderYTw);
        params->TitlePage = sect.HasTitlePage;
      }
    if (TZVStyle* sheet = ZVData->GetZVStyle(); sheet && !P.IgnoreNotes)
      sheet->FootnotePageReset = d.FootnotePageRestart;
  };
  R.OnUpdateMarker = [](TZVRTFReader&) {};
}

void TZVRTFImport::Finish() {
  // Tables and notes still open after a failed read keep what they hold.
  while (!Tables.empty()) EndTable(TZVRTFTableEventKind::zvf_tbl_TableForcedEnd);
  if (!Notes.empty()) CurrentZVData = Notes.front().PrevZVData;
  Notes.clear();
}

// ---- styles ----

QString TZVRTFImport::RunFontName(const TZVRTFCharProperties& c, bool aLower) const {
  QString name = c.FontName;
  if (name.isEmpty()) {
    if (R.FontTable().Valid(c.FontIndex)) name = R.FontTable().Get(c.FontIndex).Name;
    else if (Style && Style->TextStyles().Count() > 0) name = Style->TextStyles()[0].FontName();
  }
  return aLower ? name.toLower() : name;
}

TFontCharset TZVRTFImport::RunCharset(const TZVRTFCharProperties& c) const {
  TFontCharset charset = DEFAULT_CHARSET;
  if (R.FontTable().Valid(c.FontIndex)) charset = R.FontTable().Get(c.FontIndex).Charset;
  else if (Style && Style->TextStyles().Count() > 0) charset = Style->TextStyles()[0].Charset();
  TZVSymbolFontKind kind{};
  if (!c.FontName.isEmpty() && GetSymbolFontKind(c.FontName, kind)) return SYMBOL_CHARSET;
  if (charset == 254 || charset == 77) charset = 0;
  if (P.UseCharsetForUnicode) charset = P.CharsetForUnicode;
  return charset;
}

void TZVRTFImport::FillTextStyle(TCustomZVFontInfo& s, const TZVRTFCharProperties& c, int aParaNo) {
  TFontStyles styles;
  if (c.Style.Bold) styles.Include(TFontStyle::fsBold);
  if (c.Style.Italic) styles.Include(TFontStyle::fsItalic);
  if (c.Style.Underline) styles.Include(TFontStyle::fsUnderline);
  if (c.Style.StrikeOut) styles.Include(TFontStyle::fsStrikeOut);
  s.SetStyle(styles);
  const int size = c.SizeDouble == 0 ? 1 : c.SizeDouble;
  s.SetSizeDouble(size);
  s.SetColor(c.Color);
  s.SetBackColor(c.BackColor);
  s.SetFontName(RunFontName(c, false));
  s.SetCharset(RunCharset(c));
  s.SetCharScale(c.CharScaleX);
  s.SetCharSpacing(std::abs(c.CharSpacingTw) <= 6 && Style->Units == TZVStyleUnits::zvstuPixels
                       ? 0
                       : Style->TwipsToUnits(c.CharSpacingTw));
  s.SetSubSuperScriptType(static_cast<TZVSubSuperScriptType>(c.SScriptType));
  s.SetVShift(RoundHalfEvenInt(static_cast<double>(c.VShiftPt) * 100.0 / size));
  TZVFontStyles ex;
  if (c.AllCaps) ex.Include(TZVFontStyle::zvfsAllCaps);
  s.SetStyleEx(ex);
  s.SetUnderlineType(static_cast<TZVUnderlineType>(c.UnderlineType));
  s.SetUnderlineColor(c.UnderlineColor);
  TZVTextOptions options;
  if (c.Hidden) options.Include(TZVTextOption::zvteoHidden);
  s.SetOptions(options);
  if (CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified) {
    TZVBiDiMode mode = static_cast<TZVBiDiMode>(c.BiDiMode);
    if (aParaNo >= 0 && aParaNo < Style->ParaStyles().Count() && Style->ParaStyles()[aParaNo].BiDiMode() == mode)
      mode = TZVBiDiMode::zvbdUnspecified;
    s.SetBiDiMode(mode);
  }
  TZVProtectOptions protection;
  if (c.IsProtected)
    protection = TZVProtectOptions{TZVProtectOption::zvprStyleProtect, TZVProtectOption::zvprModifyProtect,
                                   TZVProtectOption::zvprDeleteProtect, TZVProtectOption::zvprDoNotAutoSwitch,
                                   TZVProtectOption::zvprSticking};
  s.SetProtection(protection);
}

bool TZVRTFImport::UseStyleTemplates() const {
  const TZVDataRootProperties* root = ZVData->RootProperties();
  return root && root->UseStyleTemplates;
}

void TZVRTFImport::InitNewTextStyle(TFontInfo& s, bool aInHyperlink, int aParaNo, bool aForNote) {
  s.SetStandard(false);
  s.SetJump(aInHyperlink);
  FillTextStyle(s, R.RTFState().CharProps(), aParaNo);
  if (aForNote) s.SetProtection(TZVProtectOptions{TZVProtectOption::zvprDoNotAutoSwitch});
  TextStyleTemplateStep(s, aInHyperlink, aParaNo);
}

int TZVRTFImport::FindOrAdd(TFontInfo& aStyle) { return Style->FindTextStyle(aStyle); }
int TZVRTFImport::FindOrAdd(TParaInfo& aStyle) { return Style->FindParaStyle(aStyle); }

int TZVRTFImport::GetTextStyleNo(bool aForNote, int aParaNo) {
  switch (P.TextStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.TextStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: return FindClosestTextStyle(IsInsideHyperlink(), aForNote, aParaNo);
    case TZVReaderStyleMode::zvrsAddIfNeeded: {
      TFontInfos probe(nullptr);
      TFontInfo& s = probe.Add();
      if (Style->TextStyles().Count() > 0) s.Assign(Style->TextStyles()[0]);
      s.SetStyleName(QString());
      s.SetStyleTemplateId(-1);
      s.SetParaStyleTemplateId(-1);
      InitNewTextStyle(s, IsInsideHyperlink(), aParaNo, aForNote);
      return FindOrAdd(s);
    }
  }
  return 0;
}

void TZVRTFImport::FillParaStyle(TCustomZVParaInfo& s, const TZVRTFParaProperties& p) {
  s.SetAlignment(ModelAlignment(p.Alignment));
  s.SetLastLineAlignment(p.Alignment == TZVRTFAlignment::rtf_al_Distribute ? TZVLastLineAlignment::zvllaJustify
                                                                           : TZVLastLineAlignment::zvllaDefault);
  int before = p.SpaceBeforeTw, after = p.SpaceAfterTw;
  if (p.HasBorder()) {
    if (const TZVRTFBorderSide* top = p.Border->Side(TZVRTFSide::rtf_side_Top)) before += top->GetAdditionalSpaceTw();
    if (const TZVRTFBorderSide* b = p.Border->Side(TZVRTFSide::rtf_side_Bottom)) after += b->GetAdditionalSpaceTw();
  }
  s.SetFirstIndent(Style->TwipsToUnits(p.FirstIndentTw));
  TZVStyleLength left = Style->TwipsToUnits(p.LeftIndentTw), right = Style->TwipsToUnits(p.RightIndentTw);
  TZVStyleLength spaceBefore = Style->TwipsToUnits(before), spaceAfter = Style->TwipsToUnits(after);
  const TBorderParams border = GetParaBorderParams(p);
  if (border.HasRect) {
    // The indents and spacing make room for the border.
    const TZVStyleLength w = border.Width, iw = border.InternalWidth;
    TZVStyleLength thickness = 0;
    switch (border.Style) {
      case TZVBorderStyle::zvbSingle: thickness = w; break;
      case TZVBorderStyle::zvbDouble: thickness = 2 * w + iw; break;
      case TZVBorderStyle::zvbTriple: thickness = 3 * w + 2 * iw; break;
      case TZVBorderStyle::zvbThickInside:
      case TZVBorderStyle::zvbThickOutside: thickness = 3 * w + iw; break;
      case TZVBorderStyle::zvbNone: break;
    }
    const TZVStyleLength t = thickness - 1;
    left = std::max(left, border.Rect[0] + t);
    spaceBefore = std::max(spaceBefore, border.Rect[1] + t);
    right = std::max(right, border.Rect[2] + t);
    spaceAfter = std::max(spaceAfter, border.Rect[3] + t);
  }
  s.SetLeftIndent(left);
  s.SetRightIndent(right);
  s.SetSpaceBefore(spaceBefore);
  s.SetSpaceAfter(spaceAfter);
  s.SetOutlineLevel(p.OutlineLevel);
  if (CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified) s.SetBiDiMode(static_cast<TZVBiDiMode>(p.BiDiMode));
  if (p.LineSpacingMulti) {
    s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
    s.SetLineSpacing(p.LineSpacing * 100 / 240);
  } else if (p.LineSpacing <= 0) {
    const TZVStyleLength v = Style->TwipsToUnits(p.LineSpacing == INT32_MIN ? INT32_MAX : -p.LineSpacing);
    if (Style->GetAsStandardPixels(v) > 3) {
      s.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightExact);
      s.SetLineSpacing(v);
    } else {
      s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
      s.SetLineSpacing(100);
    }
  } else {
    s.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightAtLeast);
    s.SetLineSpacing(Style->TwipsToUnits(p.LineSpacing));
  }
  s.Background().SetColor(p.Color);
  TZVParaOptions options;
  if (p.KeepLinesTogether) options.Include(TZVParaOption::zvpaoKeepLinesTogether);
  if (p.KeepWithNext) options.Include(TZVParaOption::zvpaoKeepWithNext);
  if (R.GetWidowOrphanControl(p)) options.Include(TZVParaOption::zvpaoWidowOrphanControl);
  s.SetOptions(options);
  s.Tabs().Clear();
  for (const TZVRTFTab& t : p.Tabs) {
    TZVTabInfo& tab = s.Tabs().Add();
    tab.SetPosition(Style->TwipsToUnits(t.PositionTW));
    tab.SetLeader(ModelTabLeader(t.Leader));
    tab.SetAlign(ModelTabAlign(t.Align));
  }
  if (border.HasRect) {
    TZVBorder& b = s.Border();
    b.SetStyle(border.Style);
    b.SetWidth(border.Width);
    b.SetInternalWidth(border.InternalWidth);
    b.SetColor(border.Color);
    const auto styled = [&](TZVRTFSide aSide) {
      const TZVRTFBorderSide* side = p.Border->Side(aSide);
      return side && side->BorderType != TZVRTFBorderType::rtf_brdr_None;
    };
    b.VisibleBorders().SetValues(styled(TZVRTFSide::rtf_side_Left), styled(TZVRTFSide::rtf_side_Top),
                                 styled(TZVRTFSide::rtf_side_Right), styled(TZVRTFSide::rtf_side_Bottom));
    for (TZVRect* r : {&b.BorderOffsets(), &s.Background().BorderOffsets()}) {
      r->SetLeft(border.Rect[0]);
      r->SetTop(border.Rect[1]);
      r->SetRight(border.Rect[2]);
      r->SetBottom(border.Rect[3]);
    }
  }
}

void TZVRTFImport::InitNewParaStyle(TParaInfo& s) {
  s.SetStandard(false);
  FillParaStyle(s, R.RTFState().ParaProps());
  ParaStyleTemplateStep(s);
}

int TZVRTFImport::GetParaStyleNo() {
  switch (P.ParaStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.ParaStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: return FindClosestParaStyle();
    case TZVReaderStyleMode::zvrsAddIfNeeded: {
      TParaInfos probe(nullptr);
      TParaInfo& s = probe.Add();
      if (Style->ParaStyles().Count() > 0) s.Assign(Style->ParaStyles()[0]);
      s.SetStyleName(QString());
      s.SetStyleTemplateId(-1);
      InitNewParaStyle(s);
      return FindOrAdd(s);
    }
  }
  return 0;
}

// ---- paragraph borders ----

TZVRTFImport::TBorderParams TZVRTFImport::ConvertBorderType(TZVRTFBorderType aType, int aWidthTw,
                                                            bool aRightOrBottom) const {
  using B = TZVRTFBorderType;
  using S = TZVBorderStyle;
  const auto u = [this](double aTw) { return Style->TwipsToUnits(RoundHalfEvenInt(aTw)); };
  TBorderParams r;
  r.InternalWidth = Style->StandardPixelsToUnits(1);
  const S thickInside = aRightOrBottom ? S::zvbThickInside : S::zvbThickOutside;
  const S thickOutside = aRightOrBottom ? S::zvbThickOutside : S::zvbThickInside;
  const int w = aWidthTw;
  switch (aType) {
    case B::rtf_brdr_None: r.Style = S::zvbNone; break;
    case B::rtf_brdr_DoubleThickness:
      r.Style = S::zvbSingle;
      r.Width = u(2.0 * w);
      break;
    case B::rtf_brdr_Hairline:
      r.Style = S::zvbSingle;
      r.Width = 1;
      break;
    case B::rtf_brdr_Double:
    case B::rtf_brdr_DoubleWavy:
      r.Style = S::zvbDouble;
      r.Width = r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_Triple:
      r.Style = S::zvbTriple;
      r.Width = r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_ThickThinSmall:
    case B::rtf_brdr_ThinThickSmall:
      r.Style = aType == B::rtf_brdr_ThickThinSmall ? thickInside : thickOutside;
      r.Width = u(RoundHalfEvenInt((w + 15) / 3.0));
      r.InternalWidth = u(15);
      break;
    case B::rtf_brdr_ThinThickThinSmall:
      r.Style = S::zvbTriple;
      r.Width = u(RoundHalfEvenInt((w + 30) / 3.0));
      r.InternalWidth = u(15);
      break;
    case B::rtf_brdr_ThickThinMed:
    case B::rtf_brdr_ThinThickMed:
      r.Style = aType == B::rtf_brdr_ThickThinMed ? thickInside : thickOutside;
      r.Width = r.InternalWidth = u(RoundHalfEvenInt(w / 2.0));
      break;
    case B::rtf_brdr_ThinThickThinMed:
      r.Style = S::zvbTriple;
      r.Width = u(RoundHalfEvenInt(2.0 * w / 3.0));
      r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_ThickThinLarge:
    case B::rtf_brdr_ThinThickLarge:
      r.Style = aType == B::rtf_brdr_ThickThinLarge ? thickInside : thickOutside;
      r.Width = u(15);
      r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_ThinThickThinLarge:
      r.Style = S::zvbTriple;
      r.Width = u(15);
      r.InternalWidth = u(w);
      break;
    default:
      r.Style = S::zvbSingle;
      r.Width = u(w);
      break;
  }
  return r;
}

TZVRTFImport::TBorderParams TZVRTFImport::GetParaBorderParams(const TZVRTFParaProperties& p) const {
  TBorderParams r;
  if (!p.HasBorder()) return r;
  r.HasRect = true;
  const auto space = [&](TZVRTFSide aSide) {
    const TZVRTFBorderSide* s = p.Border->Side(aSide);
    return s ? Style->TwipsToUnits(s->SpaceTw) : 0;
  };
  r.Rect = {space(TZVRTFSide::rtf_side_Left), space(TZVRTFSide::rtf_side_Top), space(TZVRTFSide::rtf_side_Right),
            space(TZVRTFSide::rtf_side_Bottom)};
  for (TZVRTFSide side :
       {TZVRTFSide::rtf_side_Top, TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Bottom, TZVRTFSide::rtf_side_Right}) {
    const TZVRTFBorderSide* s = p.Border->Side(side);
    if (!s || s->BorderType == TZVRTFBorderType::rtf_brdr_None) continue;
    const bool rightOrBottom = side == TZVRTFSide::rtf_side_Right || side == TZVRTFSide::rtf_side_Bottom;
    const TBorderParams c = ConvertBorderType(s->BorderType, s->WidthTw, rightOrBottom);
    r.Style = c.Style;
    r.Width = c.Width;
    r.InternalWidth = c.InternalWidth;
    r.Color = s->Color;
    break;
  }
  return r;
}

// ---- the closest styles ----

bool TZVRTFImport::AllowUseStyle(int aStyleNo, bool aTextStyle) const {
  bool allow = true;
  if (P.OnAllowUseStyle) P.OnAllowUseStyle(aStyleNo, aTextStyle, allow);
  return allow;
}

int TZVRTFImport::FindClosestTextStyle(bool aInHyperlink, bool aForNote, int aParaNo) {
  const TZVRTFCharProperties& c = R.RTFState().CharProps();
  const QString fontName = RunFontName(c, true);
  const TFontCharset charset = RunCharset(c);
  const int size = c.SizeDouble == 0 ? 1 : c.SizeDouble;
  const int vshift = RoundHalfEvenInt(static_cast<double>(c.VShiftPt) * 100.0 / size);
  const bool bidiDoc = CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified;
  TZVBiDiMode bidi = TZVBiDiMode::zvbdUnspecified;
  if (bidiDoc) {
    bidi = static_cast<TZVBiDiMode>(c.BiDiMode);
    if (aParaNo >= 0 && aParaNo < Style->ParaStyles().Count() && Style->ParaStyles()[aParaNo].BiDiMode() == bidi)
      bidi = TZVBiDiMode::zvbdUnspecified;
  }
  TZVProtectOptions wanted;
  if (aForNote) wanted.Include(TZVProtectOption::zvprDoNotAutoSwitch);
  const auto sign = [](long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  const bool runStyles[4] = {c.Style.Bold, c.Style.Italic, c.Style.Underline, c.Style.StrikeOut};
  const TFontStyle fontStyles[4] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                    TFontStyle::fsStrikeOut};
  const bool runStyleEmpty = !(c.Style.Bold || c.Style.Italic || c.Style.Underline || c.Style.StrikeOut);
  int best = 0;
  long long bestScore = 0;
  const TFontInfos& styles = Style->TextStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TFontInfo& s = styles[i];
    if (aInHyperlink ? !s.Jump() : (s.Jump() && !P.UseHypertextStyles)) continue;
    if (!AllowUseStyle(i, true)) continue;
    long long score = 0;
    if (s.FontName().toLower() == fontName) score += 10000;
    if (s.Charset() == charset) score += 50000;
    else if (s.Charset() == DEFAULT_CHARSET || charset == DEFAULT_CHARSET) score += 12500;
    if (bidiDoc && s.BiDiMode() == bidi) score += 1000;
    if (s.Protection().Contains(TZVProtectOption::zvprModifyProtect) == c.IsProtected) score += 90000;
    score += ValueSimilarityWeight(s.SizeDouble(), size, 5000);
    score += ColorSimilarityWeight(s.Color(), c.Color, 3333, 3000);
    score += ColorSimilarityWeight(s.BackColor(), c.BackColor, 10000, 50000);
    score += ColorSimilarityWeight(s.UnderlineColor(), c.UnderlineColor, 10000, 50000);
    if (s.StyleEx().Contains(TZVFontStyle::zvfsAllCaps) == c.AllCaps) score += 50000;
    for (int k = 0; k < 4; ++k)
      if (s.Style().Contains(fontStyles[k]) == runStyles[k]) score += 50000;
    if (s.Style().Contains(TFontStyle::fsUnderline) && c.Style.Underline &&
        s.UnderlineType() != static_cast<TZVUnderlineType>(c.UnderlineType))
      score -= 25000;
    if (s.Style().Empty() == runStyleEmpty) score += 50000;
    score += RoundHalfEvenInt((1.0 - std::abs(s.CharScale() - c.CharScaleX) / 100.0) * 300);
    score += ValueSimilarityWeight(c.CharSpacingTw, Style->GetAsTwips(s.CharSpacing()), 10000);
    if (s.Options().Contains(TZVTextOption::zvteoHidden) == c.Hidden) score += 5000;
    if (static_cast<int>(s.SubSuperScriptType()) == static_cast<int>(c.SScriptType)) score += 50000;
    if (sign(s.VShift()) == sign(c.VShiftPt)) score += ValueSimilarityWeight(s.VShift(), vshift, 50000);
    else score -= 50000;
    if (!s.StyleEx().Empty()) score /= 4;
    if (s.Protection() == wanted) score += 100000;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

int TZVRTFImport::FindClosestParaStyle() {
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  const bool bidiDoc = CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified;
  const int ls = p.LineSpacingMulti ? p.LineSpacing * 100 / 240 : p.LineSpacing;
  int before = p.SpaceBeforeTw, after = p.SpaceAfterTw;
  if (p.HasBorder()) {
    if (const TZVRTFBorderSide* top = p.Border->Side(TZVRTFSide::rtf_side_Top)) before += top->GetAdditionalSpaceTw();
    if (const TZVRTFBorderSide* b = p.Border->Side(TZVRTFSide::rtf_side_Bottom)) after += b->GetAdditionalSpaceTw();
  }
  const bool keepLines = p.KeepLinesTogether, keepNext = p.KeepWithNext, widow = R.GetWidowOrphanControl(p);
  const TZVParaOptions forbidden{TZVParaOption::zvpaoNoWrap, TZVParaOption::zvpaoReadOnly,
                                 TZVParaOption::zvpaoStyleProtect, TZVParaOption::zvpaoDoNotWantReturns};
  const auto tw = [this](TZVStyleLength v) { return static_cast<long long>(Style->GetAsTwips(v)); };
  const auto u = [this](TZVStyleLength v) { return Style->TwipsToUnits(v); };
  const TZVAlignment alignment = ModelAlignment(p.Alignment);
  int best = 0;
  long long bestScore = 0;
  const TParaInfos& styles = Style->ParaStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    if (!AllowUseStyle(i, false)) continue;
    const TParaInfo& s = styles[i];
    long long score = 0;
    if (s.Alignment() == alignment) {
      const bool wide =
          (alignment == TZVAlignment::zvaJustify && s.LastLineAlignment() == TZVLastLineAlignment::zvllaDefault) ||
          (alignment == TZVAlignment::zvaDistribute && s.LastLineAlignment() == TZVLastLineAlignment::zvllaJustify);
      score += wide ? 66666 : 50000;
    }
    if (bidiDoc && s.BiDiMode() == static_cast<TZVBiDiMode>(p.BiDiMode)) score += 10000;
    if (!(s.Options() * forbidden).Empty()) score -= 100000;
    score += ValueSimilarityWeight(p.LeftIndentTw, tw(s.LeftIndent()), 66);
    score += ValueSimilarityWeight(p.RightIndentTw, tw(s.RightIndent()), 66);
    score += ValueSimilarityWeight(p.FirstIndentTw, tw(s.FirstIndent()), 66);
    score += ValueSimilarityWeight(before, tw(s.SpaceBefore()), 66);
    score += ValueSimilarityWeight(after, tw(s.SpaceAfter()), 66);
    if (s.OutlineLevel() == p.OutlineLevel) score += 50000;
    score += ColorSimilarityWeight(s.Background().Color(), p.Color, 10000, 50000);
    if (s.Options().Contains(TZVParaOption::zvpaoKeepLinesTogether) == keepLines) score += 500;
    if (s.Options().Contains(TZVParaOption::zvpaoKeepWithNext) == keepNext) score += 500;
    if (s.Options().Contains(TZVParaOption::zvpaoWidowOrphanControl) == widow) score += 500;
    switch (s.LineSpacingType()) {
      case TZVLineSpacingType::zvlsPercent:
        score += p.LineSpacingMulti ? ValueSimilarityWeight(ls, s.LineSpacing(), 5000) : -20000;
        break;
      case TZVLineSpacingType::zvlsLineHeightAtLeast:
        score += p.LineSpacingMulti ? -20000 : ls < 0 ? -15000 : ValueSimilarityWeight(ls, tw(s.LineSpacing()), 333);
        break;
      case TZVLineSpacingType::zvlsLineHeightExact:
        score += p.LineSpacingMulti ? -20000 : ls > 0 ? -15000 : ValueSimilarityWeight(-ls, tw(s.LineSpacing()), 333);
        break;
      default: score -= 20000; break;
    }
    const TZVBorder& border = s.Border();
    if (p.HasBorder()) {
      const TZVRTFSide sides[4] = {TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Top, TZVRTFSide::rtf_side_Right,
                                   TZVRTFSide::rtf_side_Bottom};
      const TZVRect& offsets = border.BorderOffsets();
      const TZVRect& backOffsets = s.Background().BorderOffsets();
      const TZVStyleLength off[4] = {offsets.Left(), offsets.Top(), offsets.Right(), offsets.Bottom()};
      const TZVStyleLength backOff[4] = {backOffsets.Left(), backOffsets.Top(), backOffsets.Right(),
                                         backOffsets.Bottom()};
      const bool visible[4] = {border.VisibleBorders().Left(), border.VisibleBorders().Top(),
                               border.VisibleBorders().Right(), border.VisibleBorders().Bottom()};
      for (int k = 0; k < 4; ++k) {
        const TZVRTFBorderSide* side = p.Border->Side(sides[k]);
        const long long spacing = tw(u(side ? side->SpaceTw : 0));
        score += ValueSimilarityWeight(spacing, tw(off[k]), 66);
        score += ValueSimilarityWeight(spacing, tw(backOff[k]), 66);
        const bool styled = side && side->BorderType != TZVRTFBorderType::rtf_brdr_None;
        const bool shown = border.Style() != TZVBorderStyle::zvbNone && visible[k];
        if (!styled) {
          if (!shown) score += 20000;
        } else if (shown) {
          const TBorderParams c = ConvertBorderType(side->BorderType, side->WidthTw, k >= 2);
          score += 5000 + ValueSimilarityWeight(u(c.Width), u(border.Width()), 66) +
                   ValueSimilarityWeight(u(c.InternalWidth), u(border.InternalWidth()), 1000) +
                   ColorSimilarityWeight(border.Color(), side->Color, 3333, 3000);
          if (c.Style == border.Style()) score += 1000;
        }
      }
      if (Style->SpacesInTab <= 0) {
        const int styleTabs = s.Tabs().Count(), rtfTabs = static_cast<int>(p.Tabs.size());
        const int n = std::min(styleTabs, rtfTabs);
        for (int k = 0; k < n; ++k) {
          const TZVTabInfo& t = s.Tabs().Items(k);
          const TZVRTFTab& rt = p.Tabs[static_cast<std::size_t>(k)];
          score += ValueSimilarityWeight(rt.PositionTW, tw(t.Position()), 13);
          if (ModelTabAlign(rt.Align) == t.Align()) score += 100;
          if (ModelTabLeader(rt.Leader) == t.Leader()) score += 50;
        }
        score += 800LL * n - 400LL * styleTabs - 400LL * rtfTabs;
      }
    } else if (border.Style() == TZVBorderStyle::zvbNone) {
      score += 20000;
    }
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// ---- style sheet to style templates ----

int TZVRTFImport::MappedTemplate(int aEntryIndex, bool aCharStyle) const {
  if (!MapsStyleTemplates || aEntryIndex < 0 || aEntryIndex >= static_cast<int>(StyleTemplateMap.size()) ||
      !R.StyleSheet().Valid(aEntryIndex))
    return -1;
  const TZVRTFStyleSheetType type = R.StyleSheet().Get(aEntryIndex).StyleType;
  if (type != (aCharStyle ? TZVRTFStyleSheetType::rtf_sst_Char : TZVRTFStyleSheetType::rtf_sst_Par)) return -1;
  return StyleTemplateMap[static_cast<std::size_t>(aEntryIndex)];
}

void TZVRTFImport::BuildStyleTemplates(TZVStyleTemplateCollection& aCollection, std::vector<int>& aMap) {
  using K = TZVStyleTemplateKind;
  using T = TZVRTFStyleSheetType;
  const TZVRTFStyleSheet& sheet = R.StyleSheet();
  aCollection.Clear();
  aMap.assign(static_cast<std::size_t>(sheet.Count()), -1);
  const auto templateOf = [&](int aEntry) -> TZVStyleTemplate* {
    if (aEntry < 0 || aEntry >= sheet.Count()) return nullptr;
    const int t = aMap[static_cast<std::size_t>(aEntry)];
    return t >= 0 ? &aCollection[t] : nullptr;
  };
  for (int i = 0; i < sheet.Count(); ++i) {
    const TZVRTFStyleSheetEntry& e = sheet.Get(i);
    const bool para = e.StyleType == T::rtf_sst_Par;
    const bool text = e.StyleType == T::rtf_sst_Char && e.LinkIndex < 0 && e.Name != u"Default Paragraph Font";
    if (!para && !text) continue;
    TZVStyleTemplate& t = aCollection.Add();
    aMap[static_cast<std::size_t>(i)] = aCollection.Count() - 1;
    t.SetName(e.Name);
    t.SetQuickAccess(e.QuickAccess);
    const bool linked = para && sheet.Valid(e.LinkIndex) && sheet.Get(e.LinkIndex).StyleType == T::rtf_sst_Char;
    t.SetKind(text ? K::zvstkText : linked ? K::zvstkParaText : K::zvstkPara);
    FillTextStyle(t.TextStyle(), e.CharProps, -1);
    FillParaStyle(t.ParaStyle(), e.ParaProps);
  }
  for (int i = 0; i < sheet.Count(); ++i) {
    const TZVRTFStyleSheetEntry& e = sheet.Get(i);
    if (e.StyleType == T::rtf_sst_Char && sheet.Valid(e.LinkIndex) &&
        sheet.Get(e.LinkIndex).StyleType == T::rtf_sst_Par) {
      aMap[static_cast<std::size_t>(i)] = aMap[static_cast<std::size_t>(e.LinkIndex)];
      continue;
    }
    TZVStyleTemplate* t = templateOf(i);
    if (!t) continue;
    if (TZVStyleTemplate* parent = templateOf(e.BasedOnIndex); parent && parent != t) {
      if (t->Kind() == K::zvstkText && parent->Kind() != K::zvstkText) t->SetKind(K::zvstkParaText);
      try {
        t->SetParentId(parent->Id());
      } catch (const EZediVeruError&) {
        // a parent of the wrong kind or a cycle: the template keeps none
      }
    }
    if (TZVStyleTemplate* next = templateOf(e.NextIndex); next && next != t) t->SetNextId(next->Id());
  }
  for (int i = 0; i < aCollection.Count(); ++i) {
    TZVStyleTemplate& t = aCollection[i];
    if (const TZVStyleTemplate* parent = t.Parent()) {
      t.SetValidParaProperties(t.Kind() == K::zvstkText ? TZVParaInfoProperties{}
                                                        : t.ParaStyle().CalculateModifiedProperties(
                                                              parent->ParaStyle(), TZVParaInfoProperties::Full()));
      t.SetValidTextProperties(
          t.TextStyle().CalculateModifiedProperties(parent->TextStyle(), TZVFontInfoProperties::Full()));
    } else {
      t.SetValidParaProperties(t.Kind() == K::zvstkText
                                   ? TZVParaInfoProperties{}
                                   : t.ParaStyle().CalculateModifiedProperties2(TZVParaInfoProperties::Full()));
      TZVFontInfoProperties valid = t.TextStyle().CalculateModifiedProperties2(TZVFontInfoProperties::Full());
      if (t.Kind() == K::zvstkText) {
        if (t.TextStyle().SizeDouble() == 24) valid.Exclude(TZVFontInfoProperty::zvfiSize);
        if (t.TextStyle().FontName().compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
          valid.Exclude(TZVFontInfoProperty::zvfiFontName);
      }
      t.SetValidTextProperties(valid);
    }
  }
}

void TZVRTFImport::ReaderStyleSheet() {
  RTFParaStyleTemplate = nullptr;
  ParaStyleTemplate = nullptr;
  if (P.InsertFlag) {
    if (StyleSheetSeen) throw EZediVeruError(QStringLiteral("RTF must have a single style sheet"));
    StyleSheetSeen = true;
    RTFStyleTemplates = std::make_unique<TZVStyleTemplateCollection>(Style);
    StyleTemplateToTemplateMap.clear();
    BuildStyleTemplates(*RTFStyleTemplates, StyleTemplateMap);
    Style->StyleTemplates().MergeWith(*RTFStyleTemplates, &StyleTemplateToTemplateMap);
    return;
  }
  StyleSheetSeen = true;
  TZVStyleTemplateCollection& templates = Style->StyleTemplates();
  BuildStyleTemplates(templates, StyleTemplateMap);
  const auto resetToOne = [](TZVStyle& aSheet) {
    aSheet.TextStyles().Clear();
    aSheet.TextStyles().Add();
    aSheet.ParaStyles().Clear();
    aSheet.ParaStyles().Add();
  };
  resetToOne(*Style);
  if (const TZVStyleTemplate* normal = templates.NormalStyleTemplate()) {
    TZVStyleTemplate::ApplyToParaStyle(normal, Style->ParaStyles()[0]);
    TZVStyleTemplate::ApplyToTextStyle(nullptr, Style->TextStyles()[0], normal);
    Style->TextStyles()[0].SetParaStyleTemplateId(normal->Id());
  }
  // Headers and footers with a sheet of their own start from copies of the target's style 0.
  if (TZVDataRootProperties* root = ZVData->RootProperties())
    for (int k = 0; k < 6; ++k) {
      TCustomZVData* doc = root->GetHeaderFooter(static_cast<TZVFullHeaderFooterType>(k));
      TZVStyle* sheet = doc ? doc->GetZVStyle() : nullptr;
      if (!sheet || sheet == Style) continue;
      resetToOne(*sheet);
      sheet->TextStyles()[0].Assign(Style->TextStyles()[0]);
      sheet->ParaStyles()[0].Assign(Style->ParaStyles()[0]);
    }
}

TZVStyleTemplate* TZVRTFImport::MergedTemplate(int aRTFTemplate) const {
  TZVStyleTemplateCollection& target = Style->StyleTemplates();
  const int merged = aRTFTemplate >= 0 && aRTFTemplate < static_cast<int>(StyleTemplateToTemplateMap.size())
                         ? StyleTemplateToTemplateMap[static_cast<std::size_t>(aRTFTemplate)]
                         : -1;
  return merged >= 0 && merged < target.Count() ? &target[merged] : nullptr;
}

void TZVRTFImport::ParaStyleTemplateStep(TParaInfo& s) {
  RTFParaStyleTemplate = nullptr;
  ParaStyleTemplate = nullptr;
  TZVStyleTemplateCollection& target = Style->StyleTemplates();
  if (!MapsStyleTemplates) {
    if (UseStyleTemplates())
      if (TZVStyleTemplate* normal = target.NormalStyleTemplate()) {
        ParaStyleTemplate = normal;
        s.SetStyleTemplateId(normal->Id());
      }
    return;
  }
  const TZVStyleTemplateInsertMode mode = ZVData->RootProperties()->StyleTemplateInsertMode;
  const bool targetFormatting = mode == TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
  const int t = MappedTemplate(R.RTFState().ParaProps().StyleSheetIndex, false);
  if (t >= 0) {
    if (RTFStyleTemplates) {
      RTFParaStyleTemplate = &(*RTFStyleTemplates)[t];
      ParaStyleTemplate = MergedTemplate(t);
      if (!targetFormatting) {
        if (ParaStyleTemplate) s.SetStyleTemplateId(ParaStyleTemplate->Id());
      } else {
        TZVStyleTemplate::UpdateModifiedParaStyleProperties(RTFParaStyleTemplate, s);
        TZVStyleTemplate::ApplyToParaStyle(ParaStyleTemplate, s);
      }
    } else if (t < target.Count()) {
      s.SetStyleTemplateId(target[t].Id());
    }
  }
  if (s.StyleTemplateId() <= 0) {
    RTFParaStyleTemplate = RTFStyleTemplates ? RTFStyleTemplates->NormalStyleTemplate() : nullptr;
    ParaStyleTemplate = target.NormalStyleTemplate();
    if (RTFStyleTemplates && targetFormatting) {
      TZVStyleTemplate::UpdateModifiedParaStyleProperties(RTFParaStyleTemplate, s);
      TZVStyleTemplate::ApplyToParaStyle(ParaStyleTemplate, s);
    } else if (ParaStyleTemplate) {
      s.SetStyleTemplateId(ParaStyleTemplate->Id());
    }
  }
}

void TZVRTFImport::TextStyleTemplateStep(TFontInfo& s, bool aInHyperlink, int aParaNo) {
  TZVStyleTemplateCollection& target = Style->StyleTemplates();
  if (MapsStyleTemplates) {
    const bool targetFormatting =
        ZVData->RootProperties()->StyleTemplateInsertMode == TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
    const int t = MappedTemplate(R.RTFState().CharProps().StyleSheetIndex, true);
    if (t >= 0) {
      if (RTFStyleTemplates) {
        TZVStyleTemplate* mergedTemplate = MergedTemplate(t);
        if (!targetFormatting) {
          if (mergedTemplate) s.SetStyleTemplateId(mergedTemplate->Id());
        } else {
          TZVStyleTemplate::UpdateModifiedTextStyleProperties(&(*RTFStyleTemplates)[t], s, RTFParaStyleTemplate);
          TZVStyleTemplate::ApplyToTextStyle(mergedTemplate, s, ParaStyleTemplate);
        }
      } else if (t < target.Count()) {
        s.SetStyleTemplateId(target[t].Id());
      }
    } else if (RTFStyleTemplates && targetFormatting) {
      TZVStyleTemplate::UpdateModifiedTextStyleProperties(nullptr, s, RTFParaStyleTemplate);
      TZVStyleTemplate::ApplyToTextStyle(nullptr, s, ParaStyleTemplate);
    }
  } else {
    if (!UseStyleTemplates()) return;
    if (aInHyperlink)
      if (const TZVStyleTemplate* link = target.FindItemByName(QStringLiteral("Hyperlink")))
        s.SetStyleTemplateId(link->Id());
  }
  if (aParaNo >= 0 && aParaNo < Style->ParaStyles().Count())
    s.SetParaStyleTemplateId(Style->ParaStyles()[aParaNo].StyleTemplateId());
}

int TZVRTFImport::GetTableParaStyleNo(TZVAlignment aAlignment, int aLeftIndentTw) {
  if (P.ParaStyleMode == TZVReaderStyleMode::zvrsUseSpecified) return P.ParaStyleNo();
  if (P.ParaStyleMode == TZVReaderStyleMode::zvrsUseClosest || Style->ParaStyles().Count() == 0) return 0;
  const TParaInfo& zero = Style->ParaStyles()[0];
  if (Style->GetAsTwips(zero.LeftIndent()) == aLeftIndentTw && zero.RightIndent() == 0 && zero.FirstIndent() == 0 &&
      zero.Alignment() == aAlignment)
    return 0;
  TParaInfos probe(nullptr);
  TParaInfo& s = probe.Add();
  s.Assign(zero);
  s.SetStandard(false);
  s.SetLeftIndent(Style->TwipsToUnits(aLeftIndentTw));
  s.SetRightIndent(0);
  s.SetFirstIndent(0);
  s.SetAlignment(aAlignment);
  if (UseStyleTemplates())
    if (const TZVStyleTemplate* normal = Style->StyleTemplates().NormalStyleTemplate())
      s.SetStyleTemplateId(normal->Id());
  return FindOrAdd(s);
}

// ---- items ----

int TZVRTFImport::GetParaNoForPosition(TZVRTFPosition aPos) {
  if (aPos == TZVRTFPosition::rtf_ts_NewPara) return GetParaStyleNo();
  if (CurrentZVData == ZVData) {
    if (InsertPoint >= 1 && InsertPoint <= ZVData->ItemCount()) return ZVData->GetItem(InsertPoint - 1)->ParaNo;
    return 0;
  }
  const int n = CurrentZVData->ItemCount();
  return n > 0 ? CurrentZVData->GetItem(n - 1)->ParaNo : 0;
}

void TZVRTFImport::InsertItem(QString aText, std::unique_ptr<TCustomZVItemInfo> aItem, TZVRTFPosition aPos) {
  TCustomZVItemInfo* item = aItem.get();
  if (aPos == TZVRTFPosition::rtf_ts_ContinuePara) {
    item->SetSameAsPrev(true);
  } else if (aPos == TZVRTFPosition::rtf_ts_NewLine || !P.AllowNewPara) {
    item->SetBR(true);
  } else if (item->StyleNo != zvsListMarker && item->StyleNo != zvsTable && !IgnoreLists) {
    const int before = CurrentZVData == ZVData ? InsertPoint : CurrentZVData->ItemCount();
    InsertParaMarker(item->ParaNo);
    const int after = CurrentZVData == ZVData ? InsertPoint : CurrentZVData->ItemCount();
    if (after > before) item->SetSameAsPrev(true);
  }
  if (auto* nt = dynamic_cast<TZVNonTextItemInfo*>(item); nt && item->StyleNo != zvsTable) {
    nt->Hidden = R.RTFState().CharProps().Hidden;
    nt->DeleteProtect = R.RTFState().CharProps().IsProtected;
  }
  const QString bookmark = BookmarkName;
  BookmarkName.clear();
  if (PageBreak && PageBreakZVData == CurrentZVData) {
    item->SetPageBreakBefore(true);
    PageBreak = false;
  }
  TCustomZVData& target = *CurrentZVData;
  const auto fullWidthLast = [&](int aBefore) {
    return aBefore > 0 && target.GetItem(aBefore - 1)->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
  };
  if (&target != ZVData) {
    if (!Tables.empty()) {
      // A cell of the row being read: the row is open again; a page break before its first
      // paragraph is the row's.
      TTableContext& t = *Tables.back();
      if (CurrentCol >= 0 && CurrentCol < static_cast<int>(t.LastRow.size()) &&
          &target == t.LastRow[static_cast<std::size_t>(CurrentCol)].get()) {
        if (target.ItemCount() == 0 && CurrentCol == 0 && R.RTFState().ParaProps().PageBreakBefore)
          t.PageBreakBefore = true;
        t.RowFinished = false;
      }
    }
    if (target.ItemCount() == 0 || fullWidthLast(target.ItemCount())) {
      item->SetSameAsPrev(false);
    }
    const int at = target.ItemCount();
    if (!bookmark.isEmpty()) {
      auto* cp = new TZVCPInfo;
      cp->Name = bookmark;
      item->Checkpoint = cp;
    }
    target.AddItemAsIs(aText, std::move(aItem));
    target.DoOnAddSpecialItem(at);
    item->AfterLoading(TZVLoadFormat::zvlfRTF);
    if (item->StyleNo == zvsListMarker) LastMarkerIndex = at;
    return;
  }
  if (InsertPoint == 0 || fullWidthLast(InsertPoint)) item->SetSameAsPrev(false);
  if (InsertPoint > target.ItemCount()) InsertPoint = target.ItemCount();
  if (InsertPoint == target.ItemCount()) {
    if (!bookmark.isEmpty()) {
      auto* cp = new TZVCPInfo;
      cp->Name = bookmark;
      item->Checkpoint = cp;
    }
    target.AddItemAsIs(aText, std::move(aItem));
    target.DoOnAddSpecialItem(InsertPoint);
  } else {
    TCustomZVItemInfo* raw = aItem.release();
    bool fullReformat = false;
    int newListNo = -1;
    if (!target.InsertFirstZVFItem(InsertPoint, aText, raw, P.EditFlag, fullReformat, newListNo)) {
      delete raw;
      P.FailedBecauseOfProtect = true;
      throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
    }
    if (fullReformat) P.FullReformat = true;
    if (!bookmark.isEmpty()) target.SetCheckpointInfo(InsertPoint, QString(), bookmark, false);
  }
  item->AfterLoading(TZVLoadFormat::zvlfRTF);
  if (FirstTime) {
    FirstTime = false;
    P.Index = InsertPoint;
  } else {
    ++P.NonFirstItemsAdded;
  }
  if (item->StyleNo == zvsListMarker) LastMarkerIndex = InsertPoint;
  ++InsertPoint;
}

const TZVRTFReaderState* TZVRTFImport::FindFieldState(bool aHyperlink) {
  const auto matches = [&](const TZVRTFReaderState& s) {
    const QString code = s.FieldCode().trimmed();
    return aHyperlink ? TZVRTFReader::IsHyperlinkField(code) : TZVRTFReader::IsMergeField(code);
  };
  if (matches(R.RTFState())) return &R.RTFState();
  for (int i = 0; i < R.SavedStateCount(); ++i) {
    const TZVRTFReaderState& s = R.SavedStateAt(i);
    if (!s.FieldCode().isEmpty() && matches(s)) return &s;
  }
  return nullptr;
}

bool TZVRTFImport::IsInsideHyperlink() { return FindFieldState(true) != nullptr; }

bool TZVRTFImport::GetMergeFieldName(QString& aFieldName) {
  aFieldName.clear();
  const TZVRTFReaderState* st = FindFieldState(false);
  if (!st) return false;
  const QString code = st->FieldCode().trimmed();
  if (code.isEmpty()) return false;
  aFieldName = TZVRTFReader::GetFieldCommandValue(code);
  return !aFieldName.isEmpty();
}

QString TZVRTFImport::ApplyBasePath(const QString& aTarget) const {
  const QString& t = aTarget;
  if (t.isEmpty() || t.startsWith(u'#')) return t;
  if (t.size() >= 2 && t.at(0) == t.at(1) && (t.at(0) == u'\\' || t.at(0) == u'/')) return t;
  if (t.contains(u':') && (LooksLikeURL(t) || (t.size() >= 2 && t.at(1) == u':'))) return t;
  if (t.startsWith(u'\\') || t.startsWith(u'/')) return ExtractURLRoot(P.BasePath) + t;
  return P.BasePath + t;
}

bool TZVRTFImport::GetHyperlinkInfo(QString& aTarget, QString& aHint, QString& aExtras) {
  aTarget.clear();
  aHint.clear();
  aExtras.clear();
  const TZVRTFReaderState* st = FindFieldState(true);
  if (!st) return false;
  QString code = st->FieldCode().trimmed();
  if (code.isEmpty()) return false;
  if (code.startsWith(u'\\')) code.remove(0, 1);
  const QString upper = code.toUpper();
  if (upper.startsWith(u"REF") || upper.startsWith(u"PAGEREF")) {
    aTarget = u'#' + TZVRTFReader::GetFieldCommandValue(code);
    return true;
  }
  if (!upper.startsWith(u"HYPERLINK")) return false;
  int start = 0, len = 0;
  QString target = TZVRTFReader::GetFieldCommandValueEx(code, start, len, false);
  QString extras = code;
  if (len > 0) extras.remove(start - 1, len);
  extras = extras.mid(9).trimmed();
  // Escapes in the target, from the end.
  for (int i = static_cast<int>(target.size()) - 2; i >= 0; --i)
    if (target.at(i) == u'\\' && (target.at(i + 1) == u'\\' || target.at(i + 1) == u'"')) {
      target.remove(i, 1);
      --i;
    }
  QString location;
  bool quoted = false;
  for (int i = 0; i < extras.size(); ++i) {
    const QChar c = extras.at(i);
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || c != u'\\' || i + 2 >= extras.size() || extras.at(i + 2) != u' ') continue;
    const QChar sw = extras.at(i + 1);
    if (sw != u'l' && sw != u'o') continue;
    int j = i + 3;
    QString value;
    if (j < extras.size() && extras.at(j) == u'"') {
      ++j;
      while (j < extras.size() && extras.at(j) != u'"') {
        if (extras.at(j) == u'\\' && j + 1 < extras.size() && (extras.at(j + 1) == u'"' || extras.at(j + 1) == u'\\'))
          ++j;
        value += extras.at(j);
        ++j;
      }
    } else {
      while (j < extras.size() && extras.at(j) != u' ') value += extras.at(j++);
    }
    (sw == u'o' ? aHint : location) = value;
    i = j;
  }
  if (!location.isEmpty() && !location.startsWith(u'#')) location.prepend(u'#');
  target += location;
  if (!CurrentZVData->GetOptions().Contains(TZVOption::zvoPercentEncodedURL)) target = DecodeURLPercent(target, false);
  if (P.BasePathLinks) target = ApplyBasePath(target);
  aTarget = target;
  aExtras = extras;
  return true;
}

void TZVRTFImport::AddText(const QString& aText, TZVRTFPosition aPos) {
  const int para = GetParaNoForPosition(aPos);
  int styleNo = GetTextStyleNo(false, para);
  std::unique_ptr<TCustomZVItemInfo> item;
  QString text;
  if (Style->SpacesInTab == 0 && aText == u"\t") {
    auto tab = std::make_unique<TZVTabItemInfo>(CurrentZVData);
    tab->TextStyleNo = styleNo;
    tab->ParaNo = para;
    item = std::move(tab);
  } else {
    auto t = std::make_unique<TZVTextItemInfo>(CurrentZVData);
    t->BeforeLoading(TZVLoadFormat::zvlfRTF);
    text = CurrentZVData->ReplaceTabs(aText);
    QString target, hint, extras, tag;
    if (GetHyperlinkInfo(target, hint, extras)) {
      if (TZVDataRootEvents* events = CurrentZVData->RootEvents()) {
        std::int32_t s = styleNo;
        events->ReadHyperlink(*CurrentZVData, target, extras, TZVLoadFormat::zvlfRTF, s, tag, text);
        if (s >= 0) styleNo = s;
      } else {
        tag = target;
      }
      t->Hint = hint;
    }
    ReadMergeField(styleNo, tag, text);
    t->StyleNo = styleNo;
    t->ParaNo = para;
    t->Tag = tag;
    item = std::move(t);
  }
  InsertItem(text, std::move(item), aPos);
}

void TZVRTFImport::ReadMergeField(std::int32_t& aStyleNo, QString& aTag, QString& aText) {
  TZVDataRootEvents* events = ZVData->RootEvents();
  QString name;
  if (!events || !events->IsOnReadMergeFieldAssigned() || !GetMergeFieldName(name)) return;
  std::int32_t styleNo = aStyleNo;
  events->ReadMergeField(*CurrentZVData, name, QString(), TZVLoadFormat::zvlfRTF, styleNo, aTag, aText);
  if (styleNo >= 0) aStyleNo = styleNo;
}

void TZVRTFImport::NewText(const QByteArray& aText, TZVRTFPosition aPos) {
  const TZVRTFReaderState& st = R.RTFState();
  if (P.SkipHiddenText && st.CharProps().Hidden) return;
  if (aText.isEmpty() && aPos == TZVRTFPosition::rtf_ts_NewPara && st.ParaProps().PageBreakPara) return;
  if (CurrentZVData != ZVData && R.EndingCell() && aText.isEmpty() && CurrentZVData->ItemCount() > 0 &&
      CurrentZVData->GetItem(CurrentZVData->ItemCount() - 1)->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth))
    return;
  aPos = Rule(aPos);
  AddText(AnsiToUnicodeCP(R.GetCurrentCodePage(), aText), aPos);
}

void TZVRTFImport::NewUnicodeText(const QString& aText, TZVRTFPosition aPos) {
  if (P.SkipHiddenText && R.RTFState().CharProps().Hidden) return;
  AddText(aText, Rule(aPos));
}

void TZVRTFImport::InsertLabelItem(std::unique_ptr<TCustomZVItemInfo> aItem, TZVRTFPosition aPos) {
  aItem->BeforeLoading(TZVLoadFormat::zvlfRTF);
  QString name;
  QString target, hint, extras;
  if (GetHyperlinkInfo(target, hint, extras)) {
    aItem->Hint = hint;
    if (TZVDataRootEvents* events = ZVData->RootEvents())
      events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, aItem->StyleNo, aItem->Tag, name);
  }
  InsertItem(name, std::move(aItem), aPos);
}

void TZVRTFImport::NewPicture(TZVRTFPicture* aPicture, std::unique_ptr<TZVGraphic>& aGraphic, TZVRTFPosition aPos,
                              const QString& aFileName, bool& aInserted) {
  aInserted = false;
  if (P.SkipHiddenText && R.RTFState().CharProps().Hidden) return;
  aPos = Rule(aPos);
  std::unique_ptr<TCustomZVItemInfo> item;
  QString name, tag;
  QString target, hint, extras;
  const bool link = GetHyperlinkInfo(target, hint, extras);
  TZVDataRootEvents* events = ZVData->RootEvents();
  const TZVGraphic* g = nullptr;
  if (P.OnCustomImageItem) {
    bool freeGraphic = false;
    g = aGraphic.get();
    P.OnCustomImageItem(*CurrentZVData, aGraphic, link, item, freeGraphic, aPicture, aFileName, name);
    if (freeGraphic) aGraphic.reset();
    if (link && item && events)
      events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, item->StyleNo, item->Tag, name);
  } else {
    if (!aGraphic) {
      if (aPicture && aPicture->ShpPict) return;
      const TZVGraphic* invalid = Style->InvalidPicture();
      if (invalid) {
        aGraphic = GlobalGraphicHandler().CreateGraphic(&invalid->GraphicClass());
        if (aGraphic) aGraphic->Assign(*invalid);
      }
      if (!aGraphic) aGraphic = std::make_unique<TZVBitmap>();
    }
    std::int32_t styleNo = zvsPicture;
    if (link && events) events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, styleNo, tag, name);
    ReadMergeField(styleNo, tag, name);
    item = CreateItemByStyleNo(styleNo, CurrentZVData);
    if (!item) return;
    auto* graphicItem = dynamic_cast<TZVGraphicItemInfo*>(item.get());
    if (!graphicItem) throw EZediVeruError(QStringLiteral("Invalid class typecast"));
    g = aGraphic.get();
    graphicItem->GraphicHolder().SetGraphic(std::move(aGraphic));
    item->Tag = tag;
  }
  if (!item) return;
  item->ConvertToDifferentUnits(*Style, TZVStyleUnits::zvstuPixels, Style->Units, false);
  auto* graphicItem = dynamic_cast<TZVGraphicItemInfo*>(item.get());
  if (graphicItem && !g) g = graphicItem->GraphicHolder().Graphic();
  if (aPicture && graphicItem && g) {
    const bool metafile = GlobalGraphicHandler().GetGraphicType(*g) == TZVGraphicType::zvgtMetafile;
    const bool scaled = metafile || aPicture->PicScaleX != 100 || aPicture->PicScaleY != 100;
    if (scaled || aPicture->SuggestedWidthTw > 0 || aPicture->SuggestedHeightTw > 0) {
      const TZVStyleLength gw = Style->StandardPixelsToUnits(g->Width());
      const TZVStyleLength gh = Style->StandardPixelsToUnits(g->Height());
      const TZVStyleLength w = aPicture->SuggestedWidthTw > 0 ? Style->TwipsToUnits(aPicture->SuggestedWidthTw) : gw;
      const TZVStyleLength h = aPicture->SuggestedHeightTw > 0 ? Style->TwipsToUnits(aPicture->SuggestedHeightTw) : gh;
      if (scaled || w != gw) graphicItem->ImageWidth = RoundHalfEvenInt(w / 100.0 * aPicture->PicScaleX);
      if (scaled || h != gh) graphicItem->ImageHeight = RoundHalfEvenInt(h / 100.0 * aPicture->PicScaleY);
    }
  }
  const TZVRTFCharProperties& run = R.RTFState().CharProps();
  if (run.BorderWidthTw > 0 && run.BorderType != TZVRTFBorderType::rtf_brdr_None) {
    item->SetExtraIntProperty(TZVExtraItemProperty::zvepBorderWidth, Style->TwipsToUnits(run.BorderWidthTw));
    item->SetExtraIntProperty(TZVExtraItemProperty::zvepBorderColor, static_cast<std::int32_t>(run.BorderColor));
    item->SetExtraIntProperty(TZVExtraItemProperty::zvepSpacing, Style->TwipsToUnits(run.BorderSpacingTw));
  }
  item->ParaNo = GetParaNoForPosition(aPos);
  item->Hint = hint;
  if (ZVData->GetOptions().Contains(TZVOption::zvoAssignImageFileNames) && events) {
    item->SetExtraStrProperty(TZVExtraItemStrProperty::zvespImageFileName, events->GetImageFileName(aFileName));
  }
  item->BeforeLoading(TZVLoadFormat::zvlfRTF);
  InsertItem(name, std::move(item), aPos);
  aInserted = true;
}

void TZVRTFImport::HeaderFooter(TZVRTFHeaderFooterType aType, bool aStarting, bool& aSupported) {
  aSupported = false;
  TZVDataRootProperties* root = ZVData->RootProperties();
  if (aStarting) {
    using H = TZVRTFHeaderFooterType;
    using F = TZVFullHeaderFooterType;
    TCustomZVData* doc = nullptr;
    if (root) switch (aType) {
        case H::rtf_hf_Header: doc = root->GetHeaderFooter(F::zvfhftNormalHeader); break;
        case H::rtf_hf_Footer: doc = root->GetHeaderFooter(F::zvfhftNormalFooter); break;
        case H::rtf_hf_HeaderL: doc = root->GetHeaderFooter(F::zvfhftEvenPagesHeader); break;
        case H::rtf_hf_FooterL: doc = root->GetHeaderFooter(F::zvfhftEvenPagesFooter); break;
        case H::rtf_hf_HeaderF: doc = root->GetHeaderFooter(F::zvfhftFirstPageHeader); break;
        case H::rtf_hf_FooterF: doc = root->GetHeaderFooter(F::zvfhftFirstPageFooter); break;
        default: break;
      }
    if (doc) {
      CurrentZVData = doc;
      doc->Clear();
      aSupported = true;
      HFType = aType;
    }
    TZVRTFSectionProperties& sect = R.RTFState().SectProps();
    if (aType == TZVRTFHeaderFooterType::rtf_hf_Header) P.FHeaderYMM = RoundHalfEvenInt(sect.HeaderYTw * 127.0 / 7200);
    if (aType == TZVRTFHeaderFooterType::rtf_hf_Footer) P.FFooterYMM = RoundHalfEvenInt(sect.FooterYTw * 127.0 / 7200);
  } else if (HFType != TZVRTFHeaderFooterType::rtf_hf_MainText) {
    CurrentZVData->MassSimpleConcateAll();
    CurrentZVData = ZVData;
    HFType = TZVRTFHeaderFooterType::rtf_hf_MainText;
  }
  Style = CurrentZVData->GetZVStyle();
}

// ---- notes ----

void TZVRTFImport::Note(TZVRTFNoteEventType aWhat, TZVRTFPosition aPos) {
  aPos = Rule(aPos);
  switch (aWhat) {
    case TZVRTFNoteEventType::rtf_ne_Character:
      if (!Notes.empty() && CurrentZVData == &Notes.back().Note->Document()) {
        // The mark inside the note shows the note's number.
        const int para = GetParaNoForPosition(aPos);
        auto mark = std::make_unique<TZVNoteReferenceItemInfo>(CurrentZVData, GetTextStyleNo(true, para));
        mark->ParaNo = para;
        InsertLabelItem(std::move(mark), aPos);
      } else {
        PendingMarkStyle = GetTextStyleNo(true, GetParaNoForPosition(aPos));
      }
      break;
    case TZVRTFNoteEventType::rtf_ne_Start: {
      QString literal;
      int style = PendingMarkStyle;
      if (style < 0) {
        // A literal mark: the last character of the text before the note.
        const int last = CurrentZVData == ZVData ? InsertPoint - 1 : CurrentZVData->ItemCount() - 1;
        if (last >= 0 && !(CurrentZVData == ZVData && FirstTime)) {
          TCustomZVItemInfo* item = CurrentZVData->GetItem(last);
          if (item->StyleNo >= 0 && !item->ItemText.isEmpty()) {
            literal = item->ItemText.right(1);
            item->ItemText.chop(1);
            style = item->StyleNo;
          }
        }
        if (style < 0) style = GetTextStyleNo(true, GetParaNoForPosition(aPos));
      }
      PendingMarkStyle = -1;
      const TZVRTFPosition pos = aPos == TZVRTFPosition::rtf_ts_NewPara ? aPos : TZVRTFPosition::rtf_ts_ContinuePara;
      const int para = GetParaNoForPosition(pos);
      auto note = std::make_unique<TZVFootnoteItemInfo>(CurrentZVData, style, 1, false);
      note->ParaNo = para;
      if (!literal.isEmpty()) note->FormatString = literal;
      TCustomZVNoteItemInfo* raw = note.get();
      InsertLabelItem(std::move(note), pos);
      Notes.push_back({CurrentZVData, raw, RTFParaStyleTemplate, ParaStyleTemplate});
      CurrentZVData = &raw->Document();
      break;
    }
    case TZVRTFNoteEventType::rtf_ne_EndNote: {
      if (Notes.empty() || CurrentZVData != &Notes.back().Note->Document()) break;
      TNoteContext& n = Notes.back();
      TCustomZVData& parent = *n.PrevZVData;
      const int at = parent.GetItemNo(n.Note);
      if (at < 0 || n.Note->Document().ItemCount() > 0) break;
      auto endnote = std::make_unique<TZVEndnoteItemInfo>(&parent, n.Note->AssociatedTextStyleNo(), 1, false);
      endnote->ParaNo = n.Note->ParaNo;
      endnote->ItemOptions = n.Note->ItemOptions;
      endnote->FormatString = n.Note->FormatString;
      endnote->Tag = n.Note->Tag;
      endnote->SeqName = QStringLiteral("@endnote@");
      TCustomZVNoteItemInfo* raw = endnote.get();
      parent.DeleteItems(at, 1);
      QString text;
      TCustomZVItemInfo* item = endnote.release();
      bool full = false;
      int listNo = -1;
      int index = at;
      parent.InsertFirstZVFItem(index, text, item, false, full, listNo);
      n.Note = raw;
      CurrentZVData = &raw->Document();
      break;
    }
    case TZVRTFNoteEventType::rtf_ne_End:
      if (Notes.empty()) break;
      CurrentZVData->MassSimpleConcateAll();
      CurrentZVData = Notes.back().PrevZVData;
      RTFParaStyleTemplate = Notes.back().RTFParaStyleTemplate;
      ParaStyleTemplate = Notes.back().ParaStyleTemplate;
      Notes.pop_back();
      break;
  }
}

// ---- lists ----

int TZVRTFImport::ListStyleForOverride(int aOverrideIndex) {
  auto found = OverrideToListStyle.find(aOverrideIndex);
  if (found != OverrideToListStyle.end()) return found->second;
  int result = -1;
  TZVRTFListOverrideTable97& overrides = R.ListOverrideTable();
  if (overrides.Valid(aOverrideIndex) && R.ListTable().Valid(overrides.Get(aOverrideIndex).ListIndex)) {
    TZVRTFList97& list = R.ListTable().Get(overrides.Get(aOverrideIndex).ListIndex);
    TZVListInfos probe(nullptr);
    TZVListInfo& info = probe.Add();
    info.ClearLevels();
    for (int l = 0; l < 9; ++l) {
      TZVRTFListLevel97* rl = list.Get(l);
      if (!rl) break;
      TZVListLevel& level = info.AddLevel();
      level.ListType = ModelListType(rl->ListType);
      level.StartFrom = rl->Start;
      level.LeftIndent = Style->TwipsToUnits(rl->LeftIndentTw);
      level.FirstIndent = Style->TwipsToUnits(std::max(0, -rl->FirstIndentTw));
      level.MarkerIndent = Style->TwipsToUnits(std::max(0, rl->LeftIndentTw + rl->FirstIndentTw));
      if (level.ListType == TZVListType::zvlstBullet) {
        // The level text: its length, then the bullet.
        const QString bullet = rl->Text.size() >= 2 ? rl->Text.mid(1, 1) : QString(QChar(0x2022));
        level.ListType = TZVListType::zvlstUnicodeBullet;
        level.FormatStringW = bullet;
        level.FormatString = bullet;
      } else {
        // %0..%8 stand for the placeholders, as the list level text has them.
        QString format;
        const QString text = rl->Text.mid(1);
        for (QChar c : text)
          format +=
              c.unicode() < 9 ? QStringLiteral("%") + QString::number(c.unicode()) + QStringLiteral("s") : QString(c);
        level.FormatString = format;
        level.FormatStringW = format;
      }
    }
    result = Style->ListStyles().FindSuchStyle(info, true);
  }
  OverrideToListStyle[aOverrideIndex] = result;
  return result;
}

int TZVRTFImport::ListStyleForOldStyle(const TZVRTFMarkerProperties& m) {
  TZVListInfos probe(nullptr);
  TZVListInfo& info = probe.Add();
  info.ClearLevels();
  TZVListLevel& level = info.AddLevel();
  level.ListType = ModelListType(m.ListType);
  level.StartFrom = std::max(1, m.Start);
  level.LeftIndent = Style->TwipsToUnits(R.RTFState().ParaProps().LeftIndentTw);
  if (level.ListType == TZVListType::zvlstBullet) {
    level.ListType = TZVListType::zvlstUnicodeBullet;
    const QString bullet = m.TextBefore.isEmpty() ? QString(QChar(0x2022)) : m.TextBefore;
    level.FormatString = level.FormatStringW = bullet;
  } else {
    level.FormatString = level.FormatStringW = m.TextBefore + QStringLiteral("%0s") + m.TextAfter;
  }
  return Style->ListStyles().FindSuchStyle(info, true);
}

void TZVRTFImport::InsertParaMarker(int aParaNo) {
  if (P.ParaStyleMode != TZVReaderStyleMode::zvrsAddIfNeeded || IgnoreLists) return;
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  int listNo = -1, level = 0;
  if (p.ListOverrideIndex >= 0) {
    if (!ListsFromOverrides) {
      R.CreateListsFromOverrides();
      ListsFromOverrides = true;
    }
    if (p.ListLevel < 0 || p.ListLevel > 8) return;  // a marker without a valid level keeps no list
    listNo = ListStyleForOverride(p.ListOverrideIndex);
    level = p.ListLevel;
  } else if (p.HasMarker() && p.MarkerProps->Level >= 1 && p.MarkerProps->Level <= 11) {
    listNo = ListStyleForOldStyle(*p.MarkerProps);
  }
  if (listNo < 0 || listNo >= Style->ListStyles().Count()) return;
  if (level >= Style->ListStyles().ListAt(listNo).LevelCount()) return;
  auto marker = std::make_unique<TZVMarkerItemInfo>(CurrentZVData, listNo, level, 1, false);
  marker->ParaNo = aParaNo;
  marker->BeforeLoading(TZVLoadFormat::zvlfRTF);
  const bool saved = IgnoreLists;
  IgnoreLists = true;
  InsertItem(QString(), std::move(marker), TZVRTFPosition::rtf_ts_NewPara);
  IgnoreLists = saved;
}

// ---- tables ----

void TZVRTFImport::MoveItems(TCustomZVData& aSource, TCustomZVData& aTarget) {
  // A merged-in cell that holds one empty paragraph adds nothing.
  if (aTarget.ItemCount() > 0 && aSource.ItemCount() == 1 && aSource.GetItem(0)->StyleNo >= 0 &&
      aSource.GetItem(0)->ItemText.isEmpty()) {
    aSource.Clear();
    return;
  }
  const int first = aTarget.ItemCount();
  aTarget.DrainFrom(&aSource);
  for (int i = first; i < aTarget.ItemCount(); ++i)
    if (auto* table = dynamic_cast<TZVTableItemInfo*>(aTarget.GetItem(i))) {
      QString text;
      table->Inserting(&aTarget, text, true);
    }
}

std::unique_ptr<TZVSubData> TZVRTFImport::NewScratchCell() { return std::make_unique<TZVSubData>(ZVData, nullptr); }

namespace {

// The boundary index for X: equal or within 1 twip (a next boundary equal to X wins), else the first
// boundary right of X, else the count.
int FindColumnBoundary(const std::vector<int>& aList, int aX) {
  const int n = static_cast<int>(aList.size());
  for (int i = 0; i < n; ++i) {
    const int b = aList[static_cast<std::size_t>(i)];
    if (b == aX) return i;
    if (std::abs(b - aX) <= 1) return i + 1 < n && aList[static_cast<std::size_t>(i + 1)] == aX ? i + 1 : i;
    if (aX < b) return i;
  }
  return n;
}

bool SideStyled(const TZVRTFParaBorder& aBorder, TZVRTFSide aSide) {
  const TZVRTFBorderSide* s = aBorder.Side(aSide);
  return s && s->BorderType != TZVRTFBorderType::rtf_brdr_None;
}

// Color: the left side's colour when it has a style, else the top side's; LightColor: the right's,
// else the bottom's; clNone when none.
void GetBorderColors(const TZVRTFParaBorder& aBorder, TColor& aColor, TColor& aLightColor) {
  const auto colour = [&](TZVRTFSide a, TZVRTFSide b) {
    if (SideStyled(aBorder, a)) return aBorder.Side(a)->Color;
    if (SideStyled(aBorder, b)) return aBorder.Side(b)->Color;
    return clNone;
  };
  aColor = colour(TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Top);
  aLightColor = colour(TZVRTFSide::rtf_side_Right, TZVRTFSide::rtf_side_Bottom);
}

int RoundDiv(long long aSum, long long aCount) {
  return aCount > 0 ? RoundHalfEvenInt(static_cast<double>(aSum) / static_cast<double>(aCount)) : 0;
}

}  // namespace

bool TZVRTFImport::MergeTableCells(TZVTableItemInfo& aTable, int aRow, int aCol, int aColSpan, int aRowSpan) {
  TZVTableRows& rows = aTable.Rows();
  if (aRow < 0 || aCol < 0 || aRow >= rows.Count() || aCol >= aTable.ColCount()) return false;
  if (!rows.CanMergeCells(aRow, aCol, aColSpan, aRowSpan, true)) return false;
  rows.MergeCells(aRow, aCol, aColSpan, aRowSpan, true, false);
  return true;
}

void TZVRTFImport::ResetCell(TZVTableItemInfo& aTable, int aRow, int aCol) {
  if (aRow < 0 || aRow >= aTable.RowCount() || aCol < 0 || aCol >= aTable.ColCount()) return;
  TZVTableCellData* cell = aTable.Cells(aRow, aCol);
  if (!cell) return;
  cell->VisibleBorders().SetAll(false);
  cell->Clear();
  const int para = GetTableParaStyleNo(TZVAlignment::zvaLeft, 0);
  cell->AddNL(QString(), GetCellTextStyleNo(para), para);
}

void TZVRTFImport::MergeColumnWithNext(TZVTableItemInfo& aTable, int aCol) {
  if (aTable.RowCount() == 0 || aCol >= aTable.Rows()[0]->Count() - 2 || aCol < 0) return;
  const int last = aTable.RowCount() - 1;
  for (int r = 0; r < last; ++r)
    if (TZVTableCellData* cell = aTable.Cells(r, aCol)) cell->Clear();
  for (int r = 0; r < last; ++r) {
    TZVTableCellData* cell = aTable.Cells(r, aCol);
    TZVTableCellData* next = aTable.Cells(r, aCol + 1);
    if (!cell || !next) continue;
    cell->AssignAttributesFrom(*next, true, 1, 1);
    MergeTableCells(aTable, r, aCol, next->ColSpan + 1, next->RowSpan);
  }
}

void TZVRTFImport::MoveOutermostBorderToInner(TTableContext& t, int aSide) {
  t.CellBorderWidthTw += t.OutermostCellBorderWidthTw[static_cast<std::size_t>(aSide)];
  t.CellBorderCount += t.OutermostCellBorderCount[static_cast<std::size_t>(aSide)];
  t.OutermostCellBorderWidthTw[static_cast<std::size_t>(aSide)] = 0;
  t.OutermostCellBorderCount[static_cast<std::size_t>(aSide)] = 0;
}

void TZVRTFImport::ApplyCellProperties(TTableContext& t, TZVTableCellData& aCell, const TZVRTFCellProperties& aProps,
                                       const TZVRTFRowProperties& aRow, int aLeftIndex, int aRightIndex) {
  const auto u = [this](long long aTw) { return Style->TwipsToUnits(static_cast<TZVStyleLength>(aTw)); };
  ++t.CellCount;
  aCell.Color = aProps.Color;
  if (aRow.ZediVeruSpecial) aCell.BestHeight = u(aProps.BestHeightTw);
  else if (aRow.HeightTw > 0) aCell.BestHeight = u(aRow.HeightTw);
  const int lastBoundary = static_cast<int>(t.HRules.size()) - 1;
  const bool outer[4] = {aLeftIndex == 0, t.Table->RowCount() == 1, aRightIndex >= lastBoundary, true};
  const TZVRTFSide sides[4] = {TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Top, TZVRTFSide::rtf_side_Right,
                               TZVRTFSide::rtf_side_Bottom};
  bool visible[4] = {};
  for (int k = 0; k < 4; ++k) {
    if (!SideStyled(aProps.Border, sides[k])) continue;
    visible[k] = true;
    const int width = aProps.Border.Side(sides[k])->WidthTw;
    if (outer[k]) {
      ++t.OutermostCellBorderCount[static_cast<std::size_t>(k)];
      t.OutermostCellBorderWidthTw[static_cast<std::size_t>(k)] += width;
    } else {
      ++t.CellBorderCount;
      t.CellBorderWidthTw += width;
    }
  }
  aCell.VisibleBorders().SetValues(visible[0], visible[1], visible[2], visible[3]);
  TColor color = clNone, light = clNone;
  GetBorderColors(aProps.Border, color, light);
  aCell.BorderColor = color;
  aCell.BorderLightColor = light;
  if (!(color == light || color == clNone || light == clNone)) t.CellFlatBorder = false;
  if (aRow.ZediVeruSpecial) {
    aCell.BestWidth = aProps.BestWidth > 0 ? u(aProps.BestWidth) : aProps.BestWidth;
  } else {
    if (aProps.BestWidth != 0) t.Word2000 = true;
    if (t.Word2000) aCell.BestWidth = aProps.BestWidth > 0 ? u(aProps.BestWidth) : aProps.BestWidth / 50;
    else
      aCell.BestWidth = u(static_cast<long long>(t.HRules[static_cast<std::size_t>(aRightIndex)]) -
                          t.HRules[static_cast<std::size_t>(aLeftIndex)]);
  }
  if (aProps.TextFlow == TZVRTFCellTextFlow::rtf_ctf_TopDown) aCell.Rotation = TZVDocRotation::zvrot90;
  else if (aProps.TextFlow == TZVRTFCellTextFlow::rtf_ctf_BottomUp) aCell.Rotation = TZVDocRotation::zvrot270;
  aCell.VAlign = aProps.VAlign == TZVRTFVAlign::rtf_val_Bottom   ? TZVCellVAlign::zvcBottom
                 : aProps.VAlign == TZVRTFVAlign::rtf_val_Center ? TZVCellVAlign::zvcMiddle
                                                                 : TZVCellVAlign::zvcTop;
}

int TZVRTFImport::InsertBoundary(TTableContext& t, int aX) {
  // Past the size budget a new boundary snaps to the nearest one, so that the grid stays bounded.
  const long long cells = static_cast<long long>(t.HRules.size()) * std::max(1, t.Table->RowCount());
  if (static_cast<int>(t.HRules.size()) > std::min(MaxTableColumns, t.WidestRow + MaxAddedColumns) ||
      cells > MaxTableCells) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(t.HRules.size()); ++i)
      if (std::abs(t.HRules[static_cast<std::size_t>(i)] - aX) <
          std::abs(t.HRules[static_cast<std::size_t>(best)] - aX))
        best = i;
    return -1 - best;
  }
  const auto at = std::lower_bound(t.HRules.begin(), t.HRules.end(), aX);
  const int index = static_cast<int>(at - t.HRules.begin());
  t.HRules.insert(at, aX);
  return index;
}

void TZVRTFImport::FinishTableRow(TTableContext& t) {
  const TZVRTFRowProperties& rp = R.RTFState().RowPropsView();
  TZVTableItemInfo& table = *t.Table;
  TZVTableRows& rows = table.Rows();
  const auto u = [this](long long aTw) { return Style->TwipsToUnits(static_cast<TZVStyleLength>(aTw)); };
  using S = TZVRTFSide;
  constexpr int kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;
  const S sides[4] = {S::rtf_side_Left, S::rtf_side_Top, S::rtf_side_Right, S::rtf_side_Bottom};
  const int row = table.RowCount();
  const bool first = row == 0;
  rows.InsertRowsAt(row, 1, -1, false);
  // Cells with a definition; content of further scratch cells joins the last defined one.
  const int defined = static_cast<int>(rp.CellProps.size());
  const int n = std::max(1, std::min(static_cast<int>(t.LastRow.size()), std::max(defined, 1)));
  for (int c = n; c < static_cast<int>(t.LastRow.size()); ++c)
    MoveItems(*t.LastRow[static_cast<std::size_t>(c)], *t.LastRow[static_cast<std::size_t>(n - 1)]);
  t.WidestRow = std::max(t.WidestRow, n);
  const TZVRTFCellProperties fallback;
  const auto props = [&](int c) -> const TZVRTFCellProperties& {
    return c < defined ? rp.CellProps[static_cast<std::size_t>(c)] : fallback;
  };
  // Columns for the cells, and one spare.
  const int cols = table.ColCount();
  if (cols < n) {
    rows.InsertColsAt(cols, n - cols + 1, -1, false);
    if (row >= 2 && MergeTableCells(table, 0, cols, n - cols + 1, row)) ResetCell(table, 0, cols);
  }
  // The row's alignment, spacing, padding, border and width.
  if (rp.Heading) table.SetHeadingRowCount(table.RowCount());
  if (first) {
    t.Alignment = rp.Alignment;
    t.AlignmentDefined = t.AlignmentEqual = rp.AlignmentDefined;
  } else {
    MoveOutermostBorderToInner(t, kBottom);
    if (!(rp.AlignmentDefined && t.AlignmentDefined && rp.Alignment == t.Alignment)) t.AlignmentEqual = false;
  }
  const auto used = [&](int k) {
    return rp.UseSpacing[static_cast<std::size_t>(k)] && rp.SpacingTw[static_cast<std::size_t>(k)] >= 0;
  };
  const auto spacing = [&](int k) { return static_cast<long long>(rp.SpacingTw[static_cast<std::size_t>(k)]); };
  if (used(kTop)) {
    if (first) {
      t.VBorderSpacing1Tw = spacing(kTop);
      t.UseBorderVSpacing = true;
      table.VisibleBorders().SetLeft(SideStyled(rp.Border, S::rtf_side_Left));
      table.VisibleBorders().SetTop(SideStyled(rp.Border, S::rtf_side_Top));
      table.VisibleBorders().SetRight(SideStyled(rp.Border, S::rtf_side_Right));
    } else {
      t.VSpacingTw += spacing(kTop);
    }
  }
  table.VisibleBorders().SetBottom(SideStyled(rp.Border, S::rtf_side_Bottom));
  t.VSpacingTw += t.VBorderSpacing2Tw;
  if (used(kLeft) || used(kRight)) t.UseHSpacing = true;
  if (!first && (used(kTop) || t.UsePrevBottomSpacing)) t.UseCellVSpacing = true;
  t.UsePrevBottomSpacing = used(kBottom);
  if (used(kBottom)) t.VBorderSpacing2Tw = spacing(kBottom);
  for (int k : {kLeft, kRight}) {
    if (used(k)) t.HSpacingTw += spacing(k);
    else
      t.HSpacingTw +=
          rp.GapHTw - (rp.UsePadding[static_cast<std::size_t>(k)] ? rp.PaddingTw[static_cast<std::size_t>(k)] : 0);
  }
  for (int k = 0; k < 4; ++k) {
    if (SideStyled(rp.Border, sides[k])) {
      t.BorderWidthTw += rp.Border.Side(sides[k])->WidthTw;
      ++t.BorderCount;
    }
    const long long padding =
        rp.UsePadding[static_cast<std::size_t>(k)] ? rp.PaddingTw[static_cast<std::size_t>(k)] : 0;
    if (k == kLeft || k == kRight) {
      t.CellHPaddingTw += padding;
      ++t.CellHPaddingCount;
    } else {
      t.CellVPaddingTw += padding;
      ++t.CellVPaddingCount;
    }
  }
  if (rp.ZediVeruSpecial) {
    t.BestWidth = rp.BestWidth;
    t.ZediVeruSpecial = true;
  } else if ((t.BestWidth <= 0 && rp.BestWidth < t.BestWidth) || (t.BestWidth >= 0 && rp.BestWidth > t.BestWidth)) {
    t.BestWidth = rp.BestWidth;
  }
  TColor color = clNone, light = clNone;
  GetBorderColors(rp.Border, color, light);
  if (color != clNone) table.SetColor(TZVTableColorProperty::zvtcBorderLightColor, color);
  if (light != clNone) table.SetColor(TZVTableColorProperty::zvtcBorderColor, light);
  int leftEdge = rp.LeftTw;
  if (defined > 0 && rp.CellProps[0].RightBoundaryTw < leftEdge - 1) leftEdge = rp.CellProps[0].RightBoundaryTw - 10;
  // The first row sets the boundaries.
  if (first) {
    t.HRules.clear();
    t.HRules.push_back(leftEdge);
    for (int c = 0; c < n; ++c) t.HRules.push_back(std::max(t.HRules.back() + 1, props(c).RightBoundaryTw));
  }
  TZVTableRow* tableRow = rows[row];
  tableRow->KeepTogether = rp.KeepTogether;
  tableRow->PageBreakBefore = t.PageBreakBefore;
  const auto fill = [&](int aCol, int aRight, int aScratch) {
    TZVTableCellData* cell = table.Cells(row, aCol);
    TZVSubData& scratch = *t.LastRow[static_cast<std::size_t>(aScratch)];
    if (!cell) {
      // A cell merged into another: its content, if any, joins the main cell.
      int mr = 0, mc = 0;
      if (TZVTableCellData* main = rows.GetMainCell(row, aCol, mr, mc)) MoveItems(scratch, *main);
      return;
    }
    ApplyCellProperties(t, *cell, props(aScratch), rp, aCol, aRight);
    cell->Clear();
    MoveItems(scratch, *cell);
  };
  if (first) {
    for (int c = 0; c < n; ++c) {
      if (props(c).HMerge == TZVRTFCellMerge::rtf_cm_Merged && c > 0) {
        int mr = 0, mc = 0;
        if (rows.GetMainCell(0, c - 1, mr, mc)) MergeTableCells(table, mr, mc, c - mc + 1, 1);
      }
      fill(c, c + 1, c);
    }
    for (int c = n; c < table.ColCount(); ++c) ResetCell(table, row, c);
    return;
  }
  // Where a later row starts.
  int col = 0;
  int i = FindColumnBoundary(t.HRules, leftEdge);
  if (i == 0 && std::abs(leftEdge - t.HRules[0]) > 1) {
    const int at = InsertBoundary(t, leftEdge);
    if (at == 0) {
      MoveOutermostBorderToInner(t, kLeft);
      rows.InsertColsAt(0, 1, -1, false);
      if (TZVTableCellData* cell = table.Cells(row, 0))
        if (TZVTableCellData* next = table.Cells(row, 1)) {
          cell->Clear();
          cell->AssignAttributesFrom(*next, true, 1, 1);
        }
      if (row >= 2) MergeTableCells(table, 0, 0, 1, row);
      ResetCell(table, 0, 0);
    }
  } else if (i == static_cast<int>(t.HRules.size())) {
    const int at = InsertBoundary(t, leftEdge);
    if (at == i) {
      MoveOutermostBorderToInner(t, kRight);
      rows.InsertColsAt(i - 1, 2, -1, false);
      if (row >= 2) MergeTableCells(table, 0, i, 1, row);
      ResetCell(table, 0, i);
      MergeColumnWithNext(table, i - 1);
      MergeTableCells(table, row, 0, i, 1);
      ResetCell(table, row, 0);
      if (TZVTableCellData* cell = table.Cells(row, 0))
        cell->BestWidth =
            u(static_cast<long long>(t.HRules[static_cast<std::size_t>(i)]) - t.HRules[0] - 2LL * rp.GapHTw);
      col = i;
    } else {
      col = -1 - at;
    }
  } else {
    if (std::abs(leftEdge - t.HRules[static_cast<std::size_t>(i)]) > 1) {
      const int at = InsertBoundary(t, leftEdge);
      if (at >= 0) {
        i = at;
        rows.InsertColsAt(i - 1, 1, -1, false);
        ResetCell(table, row, i - 1);
        MergeColumnWithNext(table, i - 1);
      } else {
        i = -1 - at;
      }
    }
    if (i > 0) {
      MergeTableCells(table, row, 0, i, 1);
      if (TZVTableCellData* cell = table.Cells(row, 0))
        cell->BestWidth = u(static_cast<long long>(t.HRules[static_cast<std::size_t>(i)]) - t.HRules[0]);
      ResetCell(table, row, 0);
    }
    col = i;
  }
  // Its cells on the boundaries.
  TZVTableCellData* lastFilled = nullptr;
  for (int c = 0; c < n; ++c) {
    const int boundaries = static_cast<int>(t.HRules.size());
    const TZVRTFCellProperties& cp = props(c);
    int r = cp.RightBoundaryTw;
    if (cp.HMerge == TZVRTFCellMerge::rtf_cm_First && c + 1 < n) {
      r = props(c + 1).RightBoundaryTw;
      if (col + 1 < boundaries) r = std::min(r, t.HRules[static_cast<std::size_t>(col + 1)]);
    }
    r = std::max(r, t.HRules[static_cast<std::size_t>(col)] + 2);
    int j = FindColumnBoundary(t.HRules, r);
    if (j == boundaries) {
      const int at = InsertBoundary(t, r);
      if (at >= 0) {
        rows.InsertColsAt(j - 1, 1, -1, false);
        if (row >= 1) MergeTableCells(table, 0, j - 1, 1, row);
        if (TZVTableCellData* cell = table.Cells(0, j - 1))
          cell->BestWidth = u(static_cast<long long>(t.HRules[static_cast<std::size_t>(j)]) -
                              t.HRules[static_cast<std::size_t>(j - 1)]);
        ResetCell(table, 0, j - 1);
      } else {
        j = std::max(col + 1, -1 - at);
      }
    } else if (std::abs(r - t.HRules[static_cast<std::size_t>(j)]) > 1) {
      const int at = InsertBoundary(t, r);
      if (at >= 0) {
        j = at;
        if (j - 1 < table.ColCount()) {
          rows.InsertColsAt(j - 1, 1, -1, false);
          MergeColumnWithNext(table, j - 1);
        }
      } else {
        j = -1 - at;
      }
    }
    if (col + 1 > static_cast<int>(t.HRules.size()) - 1) {
      // No column may be added for this cell: its content joins the cell before it.
      int mr2 = 0, mc2 = 0;
      const int lastCol = static_cast<int>(t.HRules.size()) - 2;
      if (!lastFilled && lastCol >= 0) lastFilled = rows.GetMainCell(row, lastCol, mr2, mc2);
      if (lastFilled) MoveItems(*t.LastRow[static_cast<std::size_t>(c)], *lastFilled);
      continue;
    }
    j = std::clamp(j, col + 1, static_cast<int>(t.HRules.size()) - 1);
    if (j - col > 1) MergeTableCells(table, row, col, j - col, 1);
    int mr = 0, mc = 0;
    if (cp.HMerge == TZVRTFCellMerge::rtf_cm_Merged && c > 0 && col > 0 && rows.GetMainCell(row, col - 1, mr, mc)) {
      MergeTableCells(table, mr, mc, j - mc, row - mr + 1);
    } else if (cp.VMerge == TZVRTFCellMerge::rtf_cm_Merged && rows.GetMainCell(row - 1, col, mr, mc)) {
      TZVTableCellData* main = rows.GetMainCell(row - 1, col, mr, mc);
      const int span = std::max(j - mc, main->ColSpan);
      if (MergeTableCells(table, mr, mc, span, row - mr + 1)) {
        if (!rp.ZediVeruSpecial && rp.HeightTw > 0) main->BestHeight += u(rp.HeightTw);
        if (SideStyled(cp.Border, S::rtf_side_Bottom)) {
          ++t.OutermostCellBorderCount[kBottom];
          t.OutermostCellBorderWidthTw[kBottom] += cp.Border.Side(S::rtf_side_Bottom)->WidthTw;
        }
        main->VisibleBorders().SetBottom(SideStyled(cp.Border, S::rtf_side_Bottom));
      }
    }
    fill(col, j, c);
    int mr2 = 0, mc2 = 0;
    lastFilled = rows.GetMainCell(row, col, mr2, mc2);
    col = j;
  }
  // The rest of the row.
  for (int c = col; c < table.ColCount(); ++c) ResetCell(table, row, c);
}

void TZVRTFImport::FinalizeTable(TTableContext& t, int aDefStyleNo, int aDefParaNo) {
  TZVTableItemInfo& table = *t.Table;
  const auto u = [this](long long aTw) { return Style->TwipsToUnits(static_cast<TZVStyleLength>(aTw)); };
  const int rowCount = table.RowCount();
  if (t.CellFlatBorder) table.FCellBorderStyle = TZVTableBorderStyle::zvtbColor;
  if (table.GetColor(TZVTableColorProperty::zvtcBorderColor) ==
      table.GetColor(TZVTableColorProperty::zvtcBorderLightColor))
    table.FBorderStyle = TZVTableBorderStyle::zvtbColor;
  if (P.UseSingleCellPadding) {
    const TZVStyleLength padding =
        u(RoundDiv(t.CellHPaddingTw + t.CellVPaddingTw, t.CellHPaddingCount + t.CellVPaddingCount));
    table.FCellHPadding = table.FCellVPadding = padding;
  } else {
    table.FCellHPadding = u(RoundDiv(t.CellHPaddingTw, t.CellHPaddingCount));
    table.FCellVPadding = u(RoundDiv(t.CellVPaddingTw, t.CellVPaddingCount));
  }
  if (t.ZediVeruSpecial) table.FBestWidth = t.BestWidth > 0 ? u(t.BestWidth) : t.BestWidth;
  else if (t.BestWidth > 0) table.FBestWidth = u(t.BestWidth);
  else if (t.BestWidth < 0) table.FBestWidth = t.BestWidth / 50;
  else if (P.ExplicitTableWidth && !t.HRules.empty())
    table.FBestWidth = u(static_cast<long long>(t.HRules.back()) - t.HRules.front());
  const auto average = [&](long long aSum, int aCount) {
    const int tw = RoundDiv(aSum, aCount);
    TZVStyleLength v = u(tw);
    if (v == 0 && Style->Units == TZVStyleUnits::zvstuPixels && tw >= 5) v = 1;
    return v;
  };
  if (t.CellBorderCount > 0) table.FCellBorderWidth = average(t.CellBorderWidthTw, t.CellBorderCount);
  if (t.BorderCount > 0) table.FBorderWidth = average(t.BorderWidthTw, t.BorderCount);
  t.UseBorderVSpacing = t.UseBorderVSpacing || t.UsePrevBottomSpacing;
  table.FCellVSpacing =
      t.UseCellVSpacing && rowCount > 1 ? u(RoundDiv(t.VSpacingTw, rowCount - 1)) : -table.FCellBorderWidth;
  int f = 0;
  long long d = 0;
  const auto& oc = t.OutermostCellBorderCount;
  const auto& ow = t.OutermostCellBorderWidthTw;
  if (t.UseBorderVSpacing) {
    table.FBorderVSpacing = u(t.VBorderSpacing1Tw + t.VBorderSpacing2Tw);
  } else {
    table.FBorderWidth = 0;
    table.FBorderVSpacing = 0;
    f = oc[1] + oc[3];
    if (f > 0) {
      d = ow[1] + ow[3];
      table.FBorderWidth = u(RoundDiv(d, f)) - table.FCellBorderWidth;
    }
  }
  if (t.UseHSpacing) {
    table.FCellHSpacing = u(RoundDiv(t.HSpacingTw, std::max(1, rowCount)));
    table.FBorderHSpacing = table.FCellHSpacing;
  } else {
    table.FCellHSpacing = -table.FCellBorderWidth;
    table.FBorderHSpacing = 0;
    table.FBorderVSpacing = 0;
    f += oc[0] + oc[2];
    if (f > 0) table.FBorderWidth = u(RoundDiv(ow[0] + ow[2] + d, f)) - table.FCellBorderWidth;
  }
  if (f > 0) {
    const int columns = static_cast<int>(t.HRules.size()) - 1;
    if (table.FCellBorderWidth != 0 || oc[0] + oc[1] + oc[2] + oc[3] >= 2 * (rowCount + columns)) {
      const auto on = [&](int k) {
        return oc[static_cast<std::size_t>(k)] > 0 &&
               u(RoundDiv(ow[static_cast<std::size_t>(k)], oc[static_cast<std::size_t>(k)])) > table.FCellBorderWidth;
      };
      table.VisibleBorders().SetValues(on(0), on(1), on(2), on(3));
    } else {
      table.FCellBorderWidth = table.FBorderWidth;
      table.FBorderWidth = 0;
    }
  }
  TZVStyleLength pw = 2 * (table.FCellHPadding + table.FCellBorderWidth);
  if (table.FCellHSpacing < 0) pw -= table.FCellBorderWidth;
  if (!t.Word2000 && table.FCellHSpacing > 0) pw += table.FCellHSpacing;
  TZVStyleLength qw = pw;
  if (!t.Word2000 && table.FCellHSpacing > 0) qw += t.HRules.size() > 2 ? table.FCellHSpacing / 2 : table.FCellHSpacing;
  const int cols = table.ColCount();
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < cols; ++c) {
      TZVTableCellData* cell = table.Cells(r, c);
      if (!cell) continue;
      if (!t.ZediVeruSpecial && cell->BestWidth > 0) {
        const bool edge = c == 0 || c + cell->ColSpan >= static_cast<int>(t.HRules.size()) - 1;
        cell->BestWidth = std::max<TZVHTMLLength>(1, cell->BestWidth - (edge ? qw : pw));
      }
      if (cell->ItemCount() == 0) cell->AddNL(QString(), aDefStyleNo, aDefParaNo);
    }
  if (table.FBestWidth > 0 && t.BestWidth > 0 && !t.ZediVeruSpecial) {
    TZVHTMLLength w = table.FBestWidth + 2 * table.FCellBorderWidth;
    if (table.FCellHSpacing < 0) w += static_cast<TZVHTMLLength>(t.HRules.size()) * table.FCellHSpacing;
    table.FBestWidth = std::max<TZVHTMLLength>(1, w);
  }
  if (P.AutoHideTableGridLines) table.FOptions.Include(TZVTableOption::zvtoHideGridLines);
}

int TZVRTFImport::GetCellTextStyleNo(int aParaNo) {
  switch (P.TextStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.TextStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: return 0;
    case TZVReaderStyleMode::zvrsAddIfNeeded: break;
  }
  if (!UseStyleTemplates() || Style->TextStyles().Count() == 0 || aParaNo < 0 || aParaNo >= Style->ParaStyles().Count())
    return 0;
  const TZVStyleTemplateId id = Style->ParaStyles()[aParaNo].StyleTemplateId();
  if (Style->TextStyles()[0].ParaStyleTemplateId() == id) return 0;
  TFontInfos probe(nullptr);
  TFontInfo& s = probe.Add();
  s.Assign(Style->TextStyles()[0]);
  s.SetStandard(false);
  s.SetParaStyleTemplateId(id);
  return FindOrAdd(s);
}

void TZVRTFImport::StartTable() {
  auto t = std::make_unique<TTableContext>();
  t->Table = std::make_unique<TZVTableItemInfo>(0, 0, CurrentZVData);
  TZVTableItemInfo& table = *t->Table;
  if (PageBreak && PageBreakZVData == CurrentZVData) {
    table.SetPageBreakBefore(true);
    PageBreak = false;
  }
  t->BookmarkName = BookmarkName;
  BookmarkName.clear();
  table.BeforeLoading(TZVLoadFormat::zvlfRTF);
  table.SetColor(TZVTableColorProperty::zvtcColor, clNone);
  table.FBorderStyle = TZVTableBorderStyle::zvtbRaisedColor;
  table.FCellBorderStyle = TZVTableBorderStyle::zvtbLoweredColor;
  for (TZVTableColorProperty c :
       {TZVTableColorProperty::zvtcCellBorderColor, TZVTableColorProperty::zvtcBorderColor,
        TZVTableColorProperty::zvtcBorderLightColor, TZVTableColorProperty::zvtcCellBorderLightColor})
    table.SetColor(c, clWindowText);
  const bool kept = !LastRowForNewTable.empty();
  if (kept) t->LastRow = std::move(LastRowForNewTable);
  else t->LastRow.push_back(NewScratchCell());
  LastRowForNewTable.clear();
  t->PrevZVData = CurrentZVData;
  t->RTFParaStyleTemplate = RTFParaStyleTemplate;
  t->ParaStyleTemplate = ParaStyleTemplate;
  t->ParentRow = CurrentRow;
  t->ParentCol = CurrentCol;
  CurrentRow = CurrentCol = 0;
  CurrentZVData = t->LastRow[0].get();
  if (!kept) CurrentZVData->Clear();
  Tables.push_back(std::move(t));
}

void TZVRTFImport::EndCell() {
  if (!R.RTFState().CharProps().Hidden) Tables.back()->Hidden = false;
  if (Tables.back()->IsLastRow) {
    // The row before was the table's last: this cell starts a new table.
    Tables.back()->IsLastRow = false;
    if (EndTable(TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd)) StartTable();
  }
  TTableContext& t = *Tables.back();
  CurrentCol = std::clamp(CurrentCol, 0, static_cast<int>(t.LastRow.size()) - 1);
  CurrentZVData = t.LastRow[static_cast<std::size_t>(CurrentCol)].get();
  if (CurrentZVData->ItemCount() == 0) NewText(QByteArray(), TZVRTFPosition::rtf_ts_NewPara);
  // Content of cells beyond the limit goes into the last cell.
  if (static_cast<int>(t.LastRow.size()) >= MaxTableColumns && CurrentCol == static_cast<int>(t.LastRow.size()) - 1)
    return;
  ++CurrentCol;
  if (CurrentCol >= static_cast<int>(t.LastRow.size())) t.LastRow.push_back(NewScratchCell());
  CurrentZVData = t.LastRow[static_cast<std::size_t>(CurrentCol)].get();
  CurrentZVData->Clear();
}

void TZVRTFImport::EndRow() {
  TTableContext& t = *Tables.back();
  // The pending cell opened after the last cell end holds nothing of the row.
  if (t.LastRow.size() > 1 && t.LastRow.back()->ItemCount() == 0) t.LastRow.pop_back();
  FinishTableRow(t);
  if (!R.RTFState().CharProps().Hidden) t.Hidden = false;
  t.RowFinished = true;
  ++CurrentRow;
  CurrentCol = 0;
  t.LastRow.resize(1);
  t.LastRow[0]->Clear();
  t.IsLastRow = R.RTFState().RowPropsView().LastRow;
  t.PageBreakBefore = false;
  CurrentZVData = t.LastRow[0].get();
  if (t.Table->RowCount() >= MaxTableRows ||
      static_cast<long long>(t.Table->RowCount()) * t.Table->ColCount() >= MaxTableCells) {
    // Later rows start a new table.
    EndTable(TZVRTFTableEventKind::zvf_tbl_TableForcedEnd);
    StartTable();
  }
}

bool TZVRTFImport::EndTable(TZVRTFTableEventKind aKind) {
  TTableContext& t = *Tables.back();
  const bool contentAfterRow = !t.RowFinished && std::any_of(t.LastRow.begin(), t.LastRow.end(),
                                                             [](const auto& c) { return c->ItemCount() > 0; });
  if (aKind == TZVRTFTableEventKind::zvf_tbl_TableEnd && contentAfterRow) return false;
  const int p0 = GetTableParaStyleNo(TZVAlignment::zvaLeft, 0);
  FinalizeTable(t, GetCellTextStyleNo(p0), p0);
  for (const auto& cell : t.LastRow)
    if (PageBreak && PageBreakZVData == cell.get()) PageBreakZVData = t.PrevZVData;
  const bool savedPageBreak = PageBreak;
  TCustomZVData* const savedPageBreakData = PageBreakZVData;
  PageBreak = false;
  PageBreakZVData = nullptr;
  std::unique_ptr<TTableContext> context = std::move(Tables.back());
  Tables.pop_back();
  CurrentZVData = context->PrevZVData;
  RTFParaStyleTemplate = context->RTFParaStyleTemplate;
  ParaStyleTemplate = context->ParaStyleTemplate;
  CurrentRow = context->ParentRow;
  CurrentCol = context->ParentCol;
  std::unique_ptr<TZVTableItemInfo> table = std::move(context->Table);
  if (table->RowCount() > 0) {
    const int spare = static_cast<int>(context->HRules.size()) - 1;
    if (spare >= 0 && spare < table->ColCount()) table->Rows().DeleteColsAt(spare, table->ColCount() - spare, false);
    table->ParaNo =
        GetTableParaStyleNo(context->AlignmentDefined ? ModelAlignment(context->Alignment) : TZVAlignment::zvaLeft,
                            context->HRules.empty() ? 0 : context->HRules.front());
  }
  const QString bookmark = BookmarkName;
  BookmarkName = context->BookmarkName;
  if (table->RowCount() > 0 && table->ColCount() > 0) {
    table->DeleteEmptyRows();
    table->Hidden = context->Hidden;
    InsertItem(QString(), std::move(table), TZVRTFPosition::rtf_ts_NewPara);
  }
  if (aKind == TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd) {
    LastRowForNewTable = std::move(context->LastRow);
  } else if (contentAfterRow) {
    // Content after the last row mark follows the table, without list markers.
    IgnoreLists = true;
    TCustomZVData* rest = context->LastRow.front().get();
    for (std::size_t c = 1; c < context->LastRow.size(); ++c) MoveItems(*context->LastRow[c], *rest);
    MoveItems(*rest, *CurrentZVData);
    if (CurrentZVData == ZVData) InsertPoint = ZVData->ItemCount();
    IgnoreLists = false;
    LastMarkerIndex = -1;
  }
  BookmarkName = bookmark;
  PageBreak = savedPageBreak;
  PageBreakZVData = savedPageBreakData;
  return true;
}

void TZVRTFImport::Table(TZVRTFTableEventKind aKind, bool& aProcessed) {
  if (Tables.empty() && aKind != TZVRTFTableEventKind::zvf_tbl_TableStart) return;
  switch (aKind) {
    case TZVRTFTableEventKind::zvf_tbl_TableStart: StartTable(); break;
    case TZVRTFTableEventKind::zvf_tbl_CellEnd: EndCell(); break;
    case TZVRTFTableEventKind::zvf_tbl_RowEnd: EndRow(); break;
    case TZVRTFTableEventKind::zvf_tbl_TableEnd:
    case TZVRTFTableEventKind::zvf_tbl_TableForcedEnd:
    case TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd: aProcessed = EndTable(aKind); break;
  }
}

// ---- program settings and installation ----

void SetProgramRTFReadingSettings(TZVRTFReaderProperties& aProps) {
  aProps.ParaStyleMode = TZVReaderStyleMode::zvrsAddIfNeeded;
  aProps.TextStyleMode = TZVReaderStyleMode::zvrsAddIfNeeded;
  aProps.IgnoreNotes = true;
  aProps.BasePathLinks = false;
  aProps.AutoHideTableGridLines = false;
}

void InstallRTFReading() {
  static const bool installed = [] {
    SetRTFReaderPropertiesFactory([](TCustomZVData* aData) -> std::unique_ptr<TZVRTFReaderPropertiesBase> {
      return std::make_unique<TZVRTFReaderProperties>(aData);
    });
    auto previous = DocumentFormats().Load;
    DocumentFormats().Load = [previous](TCustomZVData& aData, TZVDocOperation aOperation, vlx::rtl::TStream& aStream,
                                        const void* aOptions) -> bool {
      if (aOperation != TZVDocOperation::zvdoRTF) {
        if (!previous) throw EZediVeruError(QStringLiteral("Loading in this format is not available"));
        return previous(aData, aOperation, aStream, aOptions);
      }
      auto* root = dynamic_cast<TZVRootData*>(&aData);
      TZVRTFReaderProperties* props = root ? static_cast<TZVRTFReaderProperties*>(root->GetRTFProperties()) : nullptr;
      TZVRTFReaderProperties local(&aData);
      if (!props) props = &local;
      const auto* options = static_cast<const TZVRTFLoadOptions*>(aOptions);
      if (options && !options->FileName.isEmpty()) {
        const QString saved = props->BasePath;
        props->BasePath = QFileInfo(options->FileName).absolutePath() + u'/';
        const TZVRTFErrorCode ec = props->ReadFromStream(aStream, aData, false);
        props->BasePath = saved;
        return ec == TZVRTFErrorCode::rtf_ec_OK;
      }
      return props->ReadFromStream(aStream, aData, false) == TZVRTFErrorCode::rtf_ec_OK;
    };
    return true;
  }();
  (void)installed;
}

}  // namespace vlx::formats
