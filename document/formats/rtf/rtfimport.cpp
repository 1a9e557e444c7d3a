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

// The scratch content of one table: rows of cells, each with its definition and content.
struct TRtfScratchCell {
  TZVRTFCellProperties Props;
  std::unique_ptr<TZVSubData> Content;
  bool Hidden = true;
};
struct TRtfScratchRow {
  int LeftTw = 0;
  int HeightTw = 0;
  bool Heading = false;
  bool KeepTogether = false;
  bool PageBreakBefore = false;
  std::vector<TRtfScratchCell> Cells;
};

}  // namespace

// One read: the handlers of the reader's events and the state they share.
class TZVRTFImport {
 public:
  TZVRTFImport(TZVRTFReaderProperties& aProps, TZVRTFReader& aReader) : P(aProps), R(aReader) {}
  ~TZVRTFImport();
  void Prepare();
  void Finish();

 private:
  struct TTableContext {
    TCustomZVData* PrevZVData = nullptr;
    TZVStyleTemplate* RTFParaStyleTemplate = nullptr;
    TZVStyleTemplate* ParaStyleTemplate = nullptr;
    QString BookmarkName;
    std::vector<TRtfScratchRow> Rows;
    TRtfScratchRow Current;
    bool RowFinished = false;
    bool PageBreakBefore = false;
    TZVRTFAlignment Alignment = TZVRTFAlignment::rtf_al_Left;
    bool AlignmentDefined = false;
    int BestWidth = 0;
    bool Hidden = true;
  };
  static constexpr int MaxTableRows = 10000;
  static constexpr int MaxTableColumns = 1000;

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
  bool EndTable(bool aForced);
  void BuildTable(TTableContext& aContext, TCustomZVData& aTarget);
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
  std::vector<std::unique_ptr<TZVSubData>> ScratchOwners;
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
    if (P.EditFlag || P.InsertFlag || !P.ReadDocParameters) return;
    TZVDocParameters* params = ZVData->GetAbsoluteRootData()->GetDocParameters(true);
    if (!params) return;
    const TZVRTFDocProperties& d = R.DocProps();
    params->Author = d.Author;
    params->Title = d.Title;
    params->Comments = d.Comments;
  };
  R.OnUpdateMarker = [](TZVRTFReader&) {};
}

void TZVRTFImport::Finish() {
  // Tables and notes still open after a failed read keep what they hold.
  while (!Tables.empty()) EndTable(true);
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
      const int merged = t < static_cast<int>(StyleTemplateToTemplateMap.size())
                             ? StyleTemplateToTemplateMap[static_cast<std::size_t>(t)]
                             : -1;
      RTFParaStyleTemplate = &(*RTFStyleTemplates)[t];
      ParaStyleTemplate = merged >= 0 && merged < target.Count() ? &target[merged] : nullptr;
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
        const int merged = t < static_cast<int>(StyleTemplateToTemplateMap.size())
                               ? StyleTemplateToTemplateMap[static_cast<std::size_t>(t)]
                               : -1;
        TZVStyleTemplate* mergedTemplate = merged >= 0 && merged < target.Count() ? &target[merged] : nullptr;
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
  return nullptr;
}

bool TZVRTFImport::IsInsideHyperlink() { return FindFieldState(true) != nullptr; }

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
    t->StyleNo = styleNo;
    t->ParaNo = para;
    t->Tag = tag;
    item = std::move(t);
  }
  InsertItem(text, std::move(item), aPos);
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
  QString name, tag;
  QString target, hint, extras;
  const bool link = GetHyperlinkInfo(target, hint, extras);
  if (link)
    if (TZVDataRootEvents* events = ZVData->RootEvents())
      events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, styleNo, tag, name);
  std::unique_ptr<TCustomZVItemInfo> item = CreateItemByStyleNo(styleNo, CurrentZVData);
  auto* graphicItem = dynamic_cast<TZVGraphicItemInfo*>(item.get());
  if (!graphicItem) throw EZediVeruError(QStringLiteral("Invalid class typecast"));
  const TZVGraphic* g = aGraphic.get();
  graphicItem->GraphicHolder().SetGraphic(std::move(aGraphic));
  graphicItem->Tag = tag;
  if (aPicture) {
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
  item->ParaNo = GetParaNoForPosition(aPos);
  item->Hint = hint;
  if (ZVData->GetOptions().Contains(TZVOption::zvoAssignImageFileNames) && !aFileName.isEmpty())
    if (TZVDataRootEvents* events = ZVData->RootEvents())
      item->SetExtraStrProperty(TZVExtraItemStrProperty::zvespImageFileName, events->GetImageFileName(aFileName));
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

void TZVRTFImport::StartTable() {
  auto context = std::make_unique<TTableContext>();
  context->PrevZVData = CurrentZVData;
  context->RTFParaStyleTemplate = RTFParaStyleTemplate;
  context->ParaStyleTemplate = ParaStyleTemplate;
  context->BookmarkName = BookmarkName;
  BookmarkName.clear();
  if (PageBreak && PageBreakZVData == CurrentZVData) {
    context->PageBreakBefore = true;
    PageBreak = false;
  }
  context->Current.Cells.emplace_back();
  context->Current.Cells.back().Content = NewScratchCell();
  CurrentZVData = context->Current.Cells.back().Content.get();
  Tables.push_back(std::move(context));
}

void TZVRTFImport::EndCell() {
  TTableContext& t = *Tables.back();
  if (!R.RTFState().CharProps().Hidden) t.Hidden = false;
  if (CurrentZVData->ItemCount() == 0) NewText(QByteArray(), TZVRTFPosition::rtf_ts_NewPara);
  if (static_cast<int>(t.Current.Cells.size()) >= MaxTableColumns) {
    // Content of further cells goes into the last cell.
    return;
  }
  t.Current.Cells.emplace_back();
  t.Current.Cells.back().Content = NewScratchCell();
  CurrentZVData = t.Current.Cells.back().Content.get();
}

void TZVRTFImport::EndRow() {
  TTableContext& t = *Tables.back();
  const TZVRTFRowProperties& rp = R.RTFState().RowPropsView();
  TRtfScratchRow& row = t.Current;
  // The pending cell opened after the last \cell holds nothing of the row.
  if (row.Cells.size() > 1 && row.Cells.back().Content->ItemCount() == 0) row.Cells.pop_back();
  for (std::size_t i = 0; i < row.Cells.size(); ++i)
    if (i < rp.CellProps.size()) row.Cells[i].Props = rp.CellProps[i];
  row.LeftTw = rp.LeftTw;
  row.HeightTw = rp.HeightTw;
  row.Heading = rp.Heading;
  row.KeepTogether = rp.KeepTogether;
  if (t.Rows.empty()) {
    t.Alignment = rp.Alignment;
    t.AlignmentDefined = rp.AlignmentDefined;
  }
  if (rp.BestWidth != 0) t.BestWidth = rp.BestWidth;
  if (!R.RTFState().CharProps().Hidden) t.Hidden = false;
  t.Rows.push_back(std::move(row));
  t.Current = TRtfScratchRow{};
  t.RowFinished = true;
  if (static_cast<int>(t.Rows.size()) >= MaxTableRows) {
    // Later rows start a new table.
    EndTable(true);
    StartTable();
    return;
  }
  t.Current.Cells.emplace_back();
  t.Current.Cells.back().Content = NewScratchCell();
  CurrentZVData = t.Current.Cells.back().Content.get();
}

void TZVRTFImport::BuildTable(TTableContext& t, TCustomZVData& aTarget) {
  // Column boundaries of all rows, joined within 1 twip.
  std::vector<int> bounds;
  for (const TRtfScratchRow& row : t.Rows) {
    bounds.push_back(row.LeftTw);
    int last = row.LeftTw;
    for (const TRtfScratchCell& c : row.Cells) {
      last = std::max(last + 1, c.Props.RightBoundaryTw);
      bounds.push_back(last);
    }
  }
  std::sort(bounds.begin(), bounds.end());
  std::vector<int> rules;
  for (int b : bounds)
    if (rules.empty() || b - rules.back() > 1) rules.push_back(b);
  if (static_cast<int>(rules.size()) > MaxTableColumns + 1) rules.resize(MaxTableColumns + 1);
  const int cols = std::max(1, static_cast<int>(rules.size()) - 1);
  const int rows = static_cast<int>(t.Rows.size());
  const auto column = [&](int x) {
    int best = 0;
    for (int i = 0; i < static_cast<int>(rules.size()); ++i)
      if (std::abs(rules[static_cast<std::size_t>(i)] - x) <= 1 || rules[static_cast<std::size_t>(i)] <= x) best = i;
    return std::min(best, cols);
  };
  auto table = std::make_unique<TZVTableItemInfo>(rows, cols, &aTarget);
  table->BeforeLoading(TZVLoadFormat::zvlfRTF);
  const int p0 = GetTableParaStyleNo(TZVAlignment::zvaLeft, 0);
  std::vector<std::vector<int>> owner(static_cast<std::size_t>(rows),
                                      std::vector<int>(static_cast<std::size_t>(cols), -1));
  std::vector<std::vector<bool>> vmerged(static_cast<std::size_t>(rows),
                                         std::vector<bool>(static_cast<std::size_t>(cols), false));
  for (int r = 0; r < rows; ++r) {
    TRtfScratchRow& row = t.Rows[static_cast<std::size_t>(r)];
    int left = column(row.LeftTw);
    TZVTableCellData* lastTarget = nullptr;
    for (TRtfScratchCell& cell : row.Cells) {
      // A cell past the row's boundaries (or past the last column) adds its content to the last cell.
      if (left >= cols || owner[r][left] >= 0) {
        if (lastTarget) MoveItems(*cell.Content, *lastTarget);
        continue;
      }
      int right = std::max(left + 1, column(std::max(cell.Props.RightBoundaryTw, row.LeftTw + 1)));
      if (cell.Props.HMerge == TZVRTFCellMerge::rtf_cm_Merged && left > 0 && owner[r][left - 1] >= 0) {
        // merged into the cell before it: its content joins that cell
        TZVTableCellData* main = table->Cells(r, owner[r][left - 1]);
        if (main) MoveItems(*cell.Content, *main);
        for (int c = left; c < std::min(right, cols); ++c) owner[r][c] = owner[r][left - 1];
        left = right;
        continue;
      }
      TZVTableCellData* target = table->Cells(r, left);
      if (!target) continue;
      for (int c = left; c < std::min(right, cols); ++c) owner[r][c] = left;
      vmerged[r][left] = cell.Props.VMerge == TZVRTFCellMerge::rtf_cm_Merged;
      target->Clear();
      lastTarget = target;
      MoveItems(*cell.Content, *target);
      if (target->ItemCount() == 0) target->AddNL(QString(), 0, p0);
      target->Color = cell.Props.Color;
      target->VAlign = cell.Props.VAlign == TZVRTFVAlign::rtf_val_Bottom   ? TZVCellVAlign::zvcBottom
                       : cell.Props.VAlign == TZVRTFVAlign::rtf_val_Center ? TZVCellVAlign::zvcMiddle
                                                                           : TZVCellVAlign::zvcTop;
      if (row.HeightTw > 0) target->BestHeight = Style->TwipsToUnits(row.HeightTw);
      left = right;
    }
    for (int c = 0; c < cols; ++c)
      if (owner[r][c] < 0)
        if (TZVTableCellData* empty = table->Cells(r, c); empty && empty->ItemCount() == 0)
          empty->AddNL(QString(), 0, p0);
    if (row.Heading && r == table->HeadingRowCount()) table->SetHeadingRowCount(r + 1);
  }
  // Horizontal spans, then vertical merges (a chain of merged cells below a first one).
  for (int r = 0; r < rows; ++r) {
    int c = 0;
    while (c < cols) {
      const int o = owner[r][c];
      int span = 1;
      while (o >= 0 && c + span < cols && owner[r][c + span] == o) ++span;
      if (span > 1 && table->Rows().CanMergeCells(r, c, span, 1, false))
        table->Rows().MergeCells(r, c, span, 1, false, true);
      c += span;
    }
  }
  for (int c = 0; c < cols; ++c) {
    int r = 0;
    while (r < rows) {
      int down = 1;
      while (r + down < rows && vmerged[r + down][c] && owner[r + down][c] == c && owner[r][c] == c) ++down;
      if (down > 1) {
        int span = 1;
        while (c + span < cols && owner[r][c + span] == c) ++span;
        for (int k = 1; k < down; ++k)
          if (TZVTableCellData* below = table->Cells(r + k, c)) {
            if (TZVTableCellData* main = table->Cells(r, c)) MoveItems(*below, *main);
            below->Clear();
          }
        if (table->Rows().CanMergeCells(r, c, span, down, true))
          table->Rows().MergeCells(r, c, span, down, true, false);
      }
      r += down;
    }
  }
  if (P.AutoHideTableGridLines) table->FOptions.Include(TZVTableOption::zvtoHideGridLines);
  if (t.BestWidth > 0) table->SetBestWidth(Style->TwipsToUnits(t.BestWidth));
  else if (t.BestWidth < 0) table->SetBestWidth(t.BestWidth / 50);
  table->ParaNo = GetTableParaStyleNo(t.AlignmentDefined ? ModelAlignment(t.Alignment) : TZVAlignment::zvaLeft,
                                      t.Rows.empty() ? 0 : t.Rows.front().LeftTw);
  if (t.PageBreakBefore) table->SetPageBreakBefore(true);
  const QString bookmark = BookmarkName;
  BookmarkName = t.BookmarkName;
  InsertItem(QString(), std::move(table), TZVRTFPosition::rtf_ts_NewPara);
  BookmarkName = bookmark;
}

bool TZVRTFImport::EndTable(bool aForced) {
  TTableContext& t = *Tables.back();
  if (!aForced && !t.RowFinished && t.Current.Cells.size() > 0 && t.Current.Cells.front().Content->ItemCount() > 0)
    return false;
  std::unique_ptr<TTableContext> context = std::move(Tables.back());
  Tables.pop_back();
  CurrentZVData = context->PrevZVData;
  RTFParaStyleTemplate = context->RTFParaStyleTemplate;
  ParaStyleTemplate = context->ParaStyleTemplate;
  if (!context->Rows.empty()) BuildTable(*context, *CurrentZVData);
  // Content after the last row mark follows the table.
  if (!context->Current.Cells.empty() && context->Current.Cells.front().Content->ItemCount() > 0) {
    TCustomZVData* rest = context->Current.Cells.front().Content.get();
    if (CurrentZVData == ZVData) InsertPoint = std::max(InsertPoint, 0);
    MoveItems(*rest, *CurrentZVData);
    if (CurrentZVData == ZVData) InsertPoint = ZVData->ItemCount();
  }
  LastMarkerIndex = -1;
  return true;
}

void TZVRTFImport::Table(TZVRTFTableEventKind aKind, bool& aProcessed) {
  switch (aKind) {
    case TZVRTFTableEventKind::zvf_tbl_TableStart: StartTable(); break;
    case TZVRTFTableEventKind::zvf_tbl_CellEnd:
      if (!Tables.empty()) EndCell();
      break;
    case TZVRTFTableEventKind::zvf_tbl_RowEnd:
      if (!Tables.empty()) EndRow();
      break;
    case TZVRTFTableEventKind::zvf_tbl_TableEnd:
    case TZVRTFTableEventKind::zvf_tbl_TableForcedEnd:
    case TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd:
      if (!Tables.empty()) aProcessed = EndTable(aKind != TZVRTFTableEventKind::zvf_tbl_TableEnd);
      break;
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
