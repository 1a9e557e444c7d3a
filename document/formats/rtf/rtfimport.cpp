// The RTF import: reader events to items, styles, tables, lists and fields of the document model.
#include "document/formats/rtf/rtfimport.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "document/formats/docoperations.h"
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
  QString RunFontName(bool aLower) const;
  TFontCharset RunCharset() const;
  void FillTextStyle(TFontInfo& aStyle, bool aInHyperlink, bool aForNote, int aParaNo);
  int GetTextStyleNo(bool aForNote, int aParaNo);
  void FillParaStyle(TParaInfo& aStyle);
  int GetParaStyleNo();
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
  };
  std::vector<TNoteContext> Notes;
  // A mark (\chftn) of the main text waits for its note: its text style, -1 when none.
  int PendingMarkStyle = -1;
  bool ListsFromOverrides = false;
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

QString TZVRTFImport::RunFontName(bool aLower) const {
  const TZVRTFCharProperties& c = R.RTFState().CharProps();
  QString name = c.FontName;
  if (name.isEmpty()) {
    if (R.FontTable().Valid(c.FontIndex)) name = R.FontTable().Get(c.FontIndex).Name;
    else if (Style && Style->TextStyles().Count() > 0) name = Style->TextStyles()[0].FontName();
  }
  return aLower ? name.toLower() : name;
}

TFontCharset TZVRTFImport::RunCharset() const {
  const TZVRTFCharProperties& c = R.RTFState().CharProps();
  TFontCharset charset = DEFAULT_CHARSET;
  if (R.FontTable().Valid(c.FontIndex)) charset = R.FontTable().Get(c.FontIndex).Charset;
  else if (Style && Style->TextStyles().Count() > 0) charset = Style->TextStyles()[0].Charset();
  TZVSymbolFontKind kind{};
  if (!c.FontName.isEmpty() && GetSymbolFontKind(c.FontName, kind)) return SYMBOL_CHARSET;
  if (charset == 254 || charset == 77) charset = 0;
  if (P.UseCharsetForUnicode) charset = P.CharsetForUnicode;
  return charset;
}

void TZVRTFImport::FillTextStyle(TFontInfo& s, bool aInHyperlink, bool aForNote, int aParaNo) {
  const TZVRTFCharProperties& c = R.RTFState().CharProps();
  s.SetStandard(false);
  s.SetJump(aInHyperlink);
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
  s.SetFontName(RunFontName(false));
  s.SetCharset(RunCharset());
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
  if (aForNote) protection = TZVProtectOptions{TZVProtectOption::zvprDoNotAutoSwitch};
  s.SetProtection(protection);
  TZVDataRootProperties* root = ZVData->RootProperties();
  if (root && root->UseStyleTemplates && aParaNo >= 0 && aParaNo < Style->ParaStyles().Count())
    s.SetParaStyleTemplateId(Style->ParaStyles()[aParaNo].StyleTemplateId());
}

int TZVRTFImport::FindOrAdd(TFontInfo& aStyle) { return Style->FindTextStyle(aStyle); }
int TZVRTFImport::FindOrAdd(TParaInfo& aStyle) { return Style->FindParaStyle(aStyle); }

int TZVRTFImport::GetTextStyleNo(bool aForNote, int aParaNo) {
  switch (P.TextStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.TextStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: {
      // The closest existing style: an equal one, else style 0.
      TFontInfos probe(nullptr);
      TFontInfo& s = probe.Add();
      if (Style->TextStyles().Count() > 0) s.Assign(Style->TextStyles()[0]);
      FillTextStyle(s, IsInsideHyperlink(), aForNote, aParaNo);
      for (int i = 0; i < Style->TextStyles().Count(); ++i) {
        bool allow = true;
        if (P.OnAllowUseStyle) P.OnAllowUseStyle(i, true, allow);
        if (allow && Style->TextStyles().FindSuchStyle(i, s, TZVFontInfoProperties::Full()) == i) return i;
      }
      return 0;
    }
    case TZVReaderStyleMode::zvrsAddIfNeeded: {
      TFontInfos probe(nullptr);
      TFontInfo& s = probe.Add();
      if (Style->TextStyles().Count() > 0) s.Assign(Style->TextStyles()[0]);
      s.SetStyleName(QString());
      FillTextStyle(s, IsInsideHyperlink(), aForNote, aParaNo);
      return FindOrAdd(s);
    }
  }
  return 0;
}

void TZVRTFImport::FillParaStyle(TParaInfo& s) {
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  s.SetStandard(false);
  s.SetAlignment(ModelAlignment(p.Alignment));
  s.SetLastLineAlignment(p.Alignment == TZVRTFAlignment::rtf_al_Distribute ? TZVLastLineAlignment::zvllaJustify
                                                                           : TZVLastLineAlignment::zvllaDefault);
  int before = p.SpaceBeforeTw, after = p.SpaceAfterTw;
  if (p.HasBorder()) {
    if (const TZVRTFBorderSide* top = p.Border->Side(TZVRTFSide::rtf_side_Top)) before += top->GetAdditionalSpaceTw();
    if (const TZVRTFBorderSide* b = p.Border->Side(TZVRTFSide::rtf_side_Bottom)) after += b->GetAdditionalSpaceTw();
  }
  s.SetFirstIndent(Style->TwipsToUnits(p.FirstIndentTw));
  s.SetLeftIndent(Style->TwipsToUnits(p.LeftIndentTw));
  s.SetRightIndent(Style->TwipsToUnits(p.RightIndentTw));
  s.SetSpaceBefore(Style->TwipsToUnits(before));
  s.SetSpaceAfter(Style->TwipsToUnits(after));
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
    static const char16_t* const leaders[] = {u"", u".", u"\u00b7", u"-", u"_", u"="};
    tab.SetLeader(QString::fromUtf16(leaders[static_cast<int>(t.Leader)]));
    tab.SetAlign(t.Align == TZVRTFTabAlign::rtf_tab_Center ? TZVTabAlign::zvtaCenter
                 : t.Align == TZVRTFTabAlign::rtf_tab_Left ? TZVTabAlign::zvtaLeft
                                                           : TZVTabAlign::zvtaRight);
  }
}

int TZVRTFImport::GetParaStyleNo() {
  switch (P.ParaStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.ParaStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: {
      TParaInfos probe(nullptr);
      TParaInfo& s = probe.Add();
      if (Style->ParaStyles().Count() > 0) s.Assign(Style->ParaStyles()[0]);
      FillParaStyle(s);
      for (int i = 0; i < Style->ParaStyles().Count(); ++i) {
        bool allow = true;
        if (P.OnAllowUseStyle) P.OnAllowUseStyle(i, false, allow);
        if (allow && Style->ParaStyles().FindSuchStyle(i, s, TZVParaInfoProperties::Full()) == i) return i;
      }
      return 0;
    }
    case TZVReaderStyleMode::zvrsAddIfNeeded: {
      TParaInfos probe(nullptr);
      TParaInfo& s = probe.Add();
      if (Style->ParaStyles().Count() > 0) s.Assign(Style->ParaStyles()[0]);
      s.SetStyleName(QString());
      FillParaStyle(s);
      return FindOrAdd(s);
    }
  }
  return 0;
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
      Notes.push_back({CurrentZVData, raw});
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
