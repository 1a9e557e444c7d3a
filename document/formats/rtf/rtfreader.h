// The RTF reader: turns RTF bytes into events for a consumer (runs of text with their position,
// pictures, tables, notes, headers and footers, fields, bookmarks, the style sheet) and keeps the
// formatting state, the font, colour, style, list and list-override tables the consumer reads while
// it handles them. It builds no document itself (the import does, rtfimport.h).
//
// Read limits: groups nested deeper than 4096 end the read with rtf_ec_StackOverflow; a nesting
// level above 64 counts as 64; a row definition keeps at most 1,001 cells, a paragraph 256 tabs,
// a field instruction 8,192 characters.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/formats/rtf/rtfreadertables.h"
#include "platform/rtl/warnings.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TZVGraphic;
}

namespace vlx::formats {

// A step that returns something other than rtf_ec_OK stops the steps chained after it, as in
// ReadFieldInstruction. An exception out of a picture, object, sequence or page event becomes
// rtf_ec_Aborted, while picture bytes that fail to load give rtf_ec_InvalidPicture.
enum class TZVRTFErrorCode : std::uint8_t {
  rtf_ec_OK,
  rtf_ec_StackUnderflow,
  rtf_ec_StackOverflow,
  rtf_ec_UnmatchedBrace,
  rtf_ec_InvalidHex,
  rtf_ec_BadTable,
  rtf_ec_Assertion,
  rtf_ec_EndOfFile,
  rtf_ec_FileOpenError,
  rtf_ec_Exception,
  rtf_ec_InvalidPicture,
  rtf_ec_Aborted,
  rtf_ec_NotRTF  // RTF syntax in input that does not begin with the "{\rtf" header
};
// "rtf_ec_OK", "rtf_ec_UnmatchedBrace", ...
QString RTFErrorCodeName(TZVRTFErrorCode aCode);

// Tells the consumer where the next item stands relative to what came before. Once a picture,
// object or field event has placed something, the reader moves to rtf_ts_ContinuePara, so whatever
// follows stays in the same paragraph.
enum class TZVRTFPosition : std::uint8_t { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };
enum class TZVRTFTableEventKind : std::uint8_t {
  zvf_tbl_TableStart,
  zvf_tbl_TableEnd,
  zvf_tbl_TableForcedEnd,
  zvf_tbl_TableLastRowEnd,
  zvf_tbl_RowEnd,
  zvf_tbl_CellEnd
};
enum class TZVRTFNoteEventType : std::uint8_t { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum class TZVRTFProgressStage : std::uint8_t { zvprtfprStarting, zvprtfprRunning, zvprtfprEnding };
// ReadSeqField picks the value from the field's "\\*" switch, where letter case matters: "\\*
// roman" gives rtf_seqLowerRoman, "\\* ROMAN" gives rtf_seqUpperRoman, and no known switch gives
// rtf_seqDecimal.
enum class TZVRTFSeqType : std::uint8_t {
  rtf_seqDecimal,
  rtf_seqLowerAlpha,
  rtf_seqUpperAlpha,
  rtf_seqLowerRoman,
  rtf_seqUpperRoman
};
// rtf_pntDefault means that the field named no known format, which differs from rtf_pntDecimal, an
// explicit "\\* Arabic" or a DOCPROPERTY Pages field.
enum class TZVRTFPageNumberType : std::uint8_t {
  rtf_pntDefault,
  rtf_pntDecimal,
  rtf_pntDecimalDash,
  rtf_pntLowerAlpha,
  rtf_pntUpperAlpha,
  rtf_pntLowerRoman,
  rtf_pntUpperRoman
};
enum class TZVRTFHighlightConvert : std::uint8_t { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };

enum class TZVRTFKeywordType : std::uint8_t {
  rtf_kwd_Char,
  rtf_kwd_WideChar,
  rtf_kwd_Dest,
  rtf_kwd_Prop,
  rtf_kwd_Spec
};
enum class TZVRTFKeywordAffect : std::uint8_t { rtf_af_None, rtf_af_CharProp, rtf_af_ParaProp, rtf_af_BothProp };

// What a property keyword changes (the Idx of a rtf_kwd_Prop row).
enum class TZVRTFPropId : std::uint8_t {
#include "document/formats/rtf/rtfreaderpropids.inc"
};

struct TZVRTFsymbol {
  const char* Keyword;
  int DefValue;
  bool UseDef;
  TZVRTFKeywordType Kwd;
  int Idx;
  TZVRTFKeywordAffect AffectTo;
};
// The 406 control words, sorted by keyword in byte order.
const TZVRTFsymbol* RTFKeywordTable(int& aCount);

// Handlers receive the reader itself and look up formatting through RTFState and the tables while
// the event runs. That state keeps changing as reading goes on, so a handler must take what it
// needs before it returns.
class TZVRTFReader {
 public:
  TZVRTFReader();
  virtual ~TZVRTFReader();
  TZVRTFReader(const TZVRTFReader&) = delete;
  TZVRTFReader& operator=(const TZVRTFReader&) = delete;

  void Clear();
  TZVRTFErrorCode ReadFromFile(const QString& aFileName);
  TZVRTFErrorCode ReadFromStream(vlx::rtl::TStream& aStream);

  QString AnsiToUnicode(const QByteArray& s, vlx::model::TZVCodePage aCodePage) const;
  QByteArray UnicodeToAnsi(const QString& s) const;
  vlx::model::TZVCodePage GetCurrentCodePage() const;
  bool GetWidowOrphanControl(const TZVRTFParaProperties& aParaProps) const;
  // Dereferences FRTFState without a test, as RTFState() does, so a current state must exist when
  // it is called.
  bool GetCurrentWidowOrphanControl() const { return GetWidowOrphanControl(FRTFState->ParaProps()); }
  // The first argument of a field code (see the field handlers).
  static QString GetFieldCommandValueEx(const QString& s, int& aStartIndex, int& aLen, bool aIgnorePrefixes);
  // Skips switches that stand before the argument: for INCLUDEPICTURE \d "a.png" the result is
  // a.png, without its quotes.
  static QString GetFieldCommandValue(const QString& s) {
    int start = 0, len = 0;
    return GetFieldCommandValueEx(s, start, len, true);
  }
  static bool IsHyperlinkField(const QString& aFieldCode);
  static bool IsMergeField(const QString& aFieldCode);
  void CreateListsFromOverrides();

  // These accessors return the reader's own tables and not copies, so a change made through them
  // is seen by the rest of the read, and a kept reference lasts no longer than the reader.
  TZVRTFStyleSheet& StyleSheet() { return FStyleSheet; }
  TZVRTFFontList& FontTable() { return FFontTable; }
  TZVRTFColorList& ColorTable() { return FColorTable; }
  TZVRTFListTable97& ListTable() { return FListTable; }
  TZVRTFListOverrideTable97& ListOverrideTable() { return FListOverrideTable; }
  TZVRTFReaderState& RTFState() { return *FRTFState; }
  // The states of the open groups, 0 the most recent.
  int SavedStateCount() const { return static_cast<int>(FSaveList.size()); }
  // The index is not checked and must lie between 0 and SavedStateCount() - 1. With three saved
  // states, 0 is FSaveList[2] and 2 is FSaveList[0].
  const TZVRTFReaderState& SavedStateAt(int aFromTop) const { return *FSaveList[FSaveList.size() - 1 - aFromTop]; }
  TZVRTFDocProperties& DocProps() { return FDocProps; }
  vlx::model::TZVCodePage CodePage() const { return FCodePage; }
  bool WidowOrphanControl() const { return FWidowOrphanControl; }
  bool EndingCell() const { return FEndingCell; }
  // What the last read cut at a read limit or repaired (platform/rtl/readlimits.h); cleared by
  // Clear. Warn adds one at the current input offset.
  const vlx::rtl::TReadWarnings& Warnings() const { return FWarnings; }
  void Warn(vlx::rtl::TReadWarningKind aKind, const QString& aText);

  // The folder that linked pictures are resolved against. A location that does not resolve to a
  // path under it is not loaded, and the field then keeps the result stored in the document.
  QString BasePath;
  bool TabAsSeparateChar = false;
  bool SkipHiddenText = false;
  vlx::model::TZVCodePage DefCodePage = 0;
  TZVRTFHighlightConvert ConvertHighlight = TZVRTFHighlightConvert::rtf_hl_FixedColors;
  // When set, a Windows metafile that draws nothing but one bitmap, or an enhanced one from which
  // the graphic handler can extract a bitmap, reaches OnNewPicture as that bitmap. PicType in the
  // picture record still names the metafile type.
  bool ExtractMetafileBitmaps = true;
  // Used for metafiles whose map mode is 1, where sizes are in pixels. Zero or less counts as 96:
  // a picture 200 units wide is then 200 / 96 * 1440 = 3000 twips.
  int PixelsPerInch = 0;
  bool ProcessFinalPar = false;

  // Events (each may be empty).
  std::function<void(TZVRTFReader&, const QByteArray& aText, TZVRTFPosition)> OnNewText;
  std::function<void(TZVRTFReader&, const QString& aText, TZVRTFPosition)> OnNewUnicodeText;
  // The handler takes aGraphic when it sets aInserted.
  std::function<void(TZVRTFReader&, TZVRTFPicture* aPicture, std::unique_ptr<vlx::model::TZVGraphic>& aGraphic,
                     TZVRTFPosition, const QString& aFileName, bool& aInserted)>
      OnNewPicture;
  // aInserted is false on entry and its answer is kept in FObjectInserted. Unlike with pictures,
  // the position moves to rtf_ts_ContinuePara whatever the handler answers.
  std::function<void(TZVRTFReader&, TZVRTFObject& aObject, TZVRTFPosition, bool& aInserted)> OnNewObject;
  std::function<void(TZVRTFReader&)> OnUpdateMarker;
  std::function<void(TZVRTFReader&, TZVRTFTableEventKind, bool& aProcessed)> OnTable;
  std::function<void(TZVRTFReader&)> OnRequiredPageBreak;
  std::function<void(TZVRTFReader&, TZVRTFHeaderFooterType, bool aStarting, bool& aSupported)> OnHeaderFooter;
  std::function<void(TZVRTFReader&, TZVRTFNoteEventType, TZVRTFPosition)> OnNote;
  // Gets the first chance to supply a linked picture, with its resolved path. If aGraphic stays
  // empty, the reader loads the file itself. Setting aInvalid turns the graphic into a stand-by
  // that InsertFallbackPicture offers later.
  std::function<void(TZVRTFReader&, const QString& aLocation, std::unique_ptr<vlx::model::TZVGraphic>& aGraphic,
                     bool& aInvalid)>
      OnImportPicture;
  std::function<void(TZVRTFReader&, const QByteArray& aKeyword, int aParam, bool aHasParam, QByteArray& aText,
                     bool& aDoDefault)>
      OnTranslateKeyword;
  std::function<void(TZVRTFReader&, TZVRTFProgressStage, int aPercentDone)> OnProgress;
  std::function<void(TZVRTFReader&)> OnEndParsing;
  std::function<void(TZVRTFReader&, const QString& aBookmarkName)> OnBookmarkStart;
  // aStartFrom has a meaning only when aReset is true: "\\r 5" gives true and 5, a field without
  // "\\r" gives false and 0.
  std::function<void(TZVRTFReader&, TZVRTFPosition, const QString& aSeqName, TZVRTFSeqType, bool aReset,
                     int aStartFrom)>
      OnNewSeq;
  std::function<void(TZVRTFReader&, TZVRTFPosition, TZVRTFPageNumberType)> OnNewPageNumber;
  // Raised both for NUMPAGES and for DOCPROPERTY Pages fields.
  std::function<void(TZVRTFReader&, TZVRTFPosition, TZVRTFPageNumberType)> OnNewPageCount;
  std::function<void(TZVRTFReader&)> OnStyleSheet;

  static constexpr int MaxGroupDepth = 4096;
  static constexpr int MaxNestingLevel = 64;
  static constexpr int MaxRowCells = 1001;
  static constexpr int MaxTabs = 256;
  static constexpr int MaxFieldCode = 8192;

 private:
  using EC = TZVRTFErrorCode;
  // input
  bool GetChar(std::uint8_t& aCh);
  // Holds back one character at most: it only sets a flag beside FLastChar, so a second call
  // before the next GetChar changes nothing.
  void UngetChar() { FUseLastChar = true; }
  bool IsEOF();
  // main loop
  EC ParseStream();
  EC ReadControlWord();
  int FindKeyword(const QByteArray& aKeyword) const;
  EC DispatchKeyword(const QByteArray& aKeyword, int aParam, bool aHasParam);
  EC HandleSpecialKeyword(int aIdx);
  EC EnterDestination(int aId, int aParam);
  EC PushState();
  EC PopState();
  EC LeaveDestination(TRTFrds aDest, TZVRTFReaderState& aSource);
  EC HandleChar(std::uint8_t aCh);
  EC HandleUnicodeChar(char16_t aCh);
  EC ApplyProperty(TZVRTFPropId aId, int aParam);
  EC ApplyGeneralProperty(TZVRTFPropId aId, int aParam);
  EC ApplyStyleSheetEntryProperty(TZVRTFPropId aId, int aParam, bool& aHandled);
  void ApplyPictureProperty(TZVRTFPropId aId, int aParam);
  void ApplyObjectProperty(TZVRTFPropId aId, int aParam);
  EC ApplyOldListProperty(TZVRTFPropId aId, int aParam);
  void ApplyListProperty(TZVRTFPropId aId, int aParam);
  void ApplyListLevelProperty(TZVRTFListLevel97& aLevel, TZVRTFPropId aId, int aParam);
  void ApplyListOverrideProperty(TZVRTFPropId aId, int aParam);
  void ApplyListOverrideLevelProperty(TZVRTFPropId aId, int aParam);
  void ApplyBorderProperty(TZVRTFPropId aId, int aParam);
  void ApplyUnicode(int aParam);
  void SetHidden(bool aHidden);
  EC ResetPropertyGroup(TZVRTFPropId aId);
  // output
  EC AppendChar(std::uint8_t aCh, bool aMayEndTables, bool aCheckTables);
  EC FlushPendingText(TZVRTFPosition aNextPos);
  EC EmitText(TZVRTFPosition aPos, TZVRTFPosition& aNextPos);
  void CheckTableNesting(bool aMayEndTables);
  bool RaiseTableEvent(TZVRTFTableEventKind aKind);
  void EndOpenTables();
  void UpdateMarker();
  EC FinalizeParaProps();
  // pictures, objects, fields
  EC ReadPictureHex(std::uint8_t aFirst);
  EC FinishPicture();
  // Must be called with OnNewPicture set, as it does not test for it. The graphic goes by
  // reference so that the handler can move it out. What the handler leaves behind is still the
  // caller's to destroy.
  EC RaiseNewPicture(TZVRTFPicture* aPicture, std::unique_ptr<vlx::model::TZVGraphic>& aGraphic,
                     const QString& aFileName, bool& aInserted);
  // aFieldEnd is true at the end of the field and false after a result picture that was not
  // inserted. It decides whether the handler sees the field code of the enclosing group or the
  // current one.
  EC InsertFallbackPicture(bool aFieldEnd);
  EC RaiseNewObject();
  EC FinishField();
  EC ReadFieldInstruction();
  void ReadIncludePictureField(const QString& aCode);
  std::unique_ptr<vlx::model::TZVGraphic> LoadLinkedPicture(const QString& aPath, bool& aInvalid);
  EC ReadSymbolField(const QString& aCode);
  EC ReadSeqField(const QString& aCode);
  EC ReadPageField(const QString& aCode, bool aCount);
  EC ReadDocPropertyField(const QString& aCode);
  // Wraps the consumer call for sequence and page fields, so that they finish paragraph
  // properties, report exceptions and update the position in the same way.
  EC RaiseFieldEvent(const std::function<void()>& aEvent);
  void CutLevelText();
  TZVRTFListLevel97* CurrentListLevel(bool aOverride);
  TZVRTFBorderSide* GetCurrentBorderSide();
  TColor ColorEntry(int aIndex, bool& aValid) const;
  // The writable twin of SavedStateAt, with the same unchecked index from the top.
  TZVRTFReaderState& SavedState(int aFromTop) { return *FSaveList[FSaveList.size() - 1 - aFromTop]; }
  vlx::model::TZVCodePage CodePageOfFont(int aFontIndex) const;

  vlx::rtl::TStream* FStream = nullptr;
  std::int64_t FStreamSize = 0;
  QByteArray FInput;
  int FInputIndex = 0, FInputLength = 0;
  std::uint8_t FLastChar = 0;
  bool FUseLastChar = false;

  QByteArray FText;
  QString FTextW;
  // Starts as a new paragraph so that the first item opens one. Events receive the value as it was
  // before them, and it is updated only after the handler has returned.
  TZVRTFPosition FPosition = TZVRTFPosition::rtf_ts_NewPara;
  bool FForceEvenEmptyNewLine = false, FAfterTableRow = false, FEndingCell = false;

  TZVRTFFontList FFontTable;
  TZVRTFColorList FColorTable;
  TZVRTFStyleSheet FStyleSheet;
  TZVRTFListTable97 FListTable;
  TZVRTFListOverrideTable97 FListOverrideTable;
  vlx::rtl::TReadWarnings FWarnings;

  std::unique_ptr<TZVRTFReaderState> FRTFState;
  // The states are held by pointer, so a reference to one stays valid when the vector grows.
  std::vector<std::unique_ptr<TZVRTFReaderState>> FSaveList;
  int FGroup = 0;
  // The "{\rtf" header as the first bytes arrive: input without it is read only as plain text.
  enum class THeader : std::uint8_t { hStart, hBrace, hWord, hRtf, hPlain, hBad } FHeader = THeader::hStart;
  TZVRTFDocProperties FDocProps;

  // Must exist before ReadPictureHex runs, which writes to it unchecked. FinishPicture destroys it
  // after the event, so a handler must not keep the aPicture pointer.
  std::unique_ptr<TZVRTFPicture> FPicture;
  std::unique_ptr<TZVRTFObject> FObject;
  std::unique_ptr<TZVRTFMarkerProperties> FMarkerProps;

  QByteArray FTmpString;
  int FParam = 0;
  int FBin = 0;
  std::uint8_t FPicHexVal = 0;
  bool FPicHexStrt = true;
  bool FSkipDestIfUnk = false;
  int FSkipNext = 0;
  std::uint8_t FHexValue = 0;
  int FHexDigits = 0;

  vlx::model::TZVCodePage FCodePage = 0, FFieldCodePage = 0;
  bool FWidowOrphanControl = false, FSpltPgPar = false;
  std::array<bool, 7> FHFRead{};
  int FCurrentNestingLevel = 0;
  int FCurPNSecLvl = 0;
  // FShpPictInserted is changed only by pictures that have ShpPict set, so an ordinary picture in
  // between leaves the earlier answer in place.
  bool FShpPictInserted = false, FObjectInserted = false;
  bool FCallProgress = false;
  int FProgress = 0, FProgressCounter = 0;
};

}  // namespace vlx::formats
