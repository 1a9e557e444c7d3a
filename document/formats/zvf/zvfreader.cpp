/*
 * Reads a ZVF stream into a document, as a full load, an insertion at an index or an append.
 * ReadZVFStream sets up the shared state and hands the bytes to TReader. TReader::Run cuts them
 * into lines or sized blocks, and a small state machine takes each as a record header, record data
 * or data to skip. Finished records become items through InsertItem, or change document-level
 * things such as styles, templates, layout and background. Style mappings, units and the warning
 * sink live per thread, so nested reads reuse what the outer read set up. The order of records
 * matters: units and style records take effect only for what follows them.
 */
#include "document/formats/zvf/zvfreader.h"

#include <map>

#include "document/formats/docoperations.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfitemrecords.h"
#include "document/formats/zvf/zvfstylerefs.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvcollectionbuilder.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

using namespace vlx::model;
using vlx::rtl::EReadError;

namespace {

// What a read and the reads nested in it share: the style mappings, the file's units and pixels
// per inch. One per absolute root, counted by the reads that use it.
struct TGlobalReadData {
  // Counts the live TMappingsScope objects for this root. The entry goes away with the last of
  // them, so mappings from one read cannot leak into the next read of the same document.
  int RefCount = 0;
  // A null map means that style numbers in the stream are used as they stand. Maps are filled only
  // when styles are merged into an existing sheet; a load that replaces the sheet leaves them
  // null.
  std::unique_ptr<TZVIntegerList> TextMap, ParaMap, ListMap;
  // The units the stream's measures are in, which a units record may change. Styles and templates
  // are converted from these to the sheet's own units when the two differ.
  TZVStyleUnits Units = TZVStyleUnits::zvstuPixels;
  int PixelsPerInch = 0;
};

// Per thread: documents are read on several threads at once (the parallel site export).
std::map<TCustomZVData*, TGlobalReadData>& GlobalReads() {
  thread_local std::map<TCustomZVData*, TGlobalReadData> reads;
  return reads;
}

// Counts reads nested on this thread. ReadZVFStream hands it to a nesting guard together with the
// configured depth limit.
int& ReadDepth() {
  thread_local int depth = 0;
  return depth;
}

// The warnings of the outermost read running on this thread: the reads nested in it add theirs
// there, each kind once, at the outer read's line.
struct TWarningSink {
  vlx::rtl::TReadWarnings& List;
  // One bit per TZVFWarning value. A kind whose bit is set is not listed again during the
  // outermost read.
  unsigned Seen = 0;
  // Start of the line or block that the outermost read is on, in bytes from the start of its
  // buffer. It stays at -1 until the first line is taken.
  std::int64_t Offset = -1;
};

// Null when no read runs on this thread, in which case ReportZVFWarning drops what it is given.
TWarningSink*& ActiveSink() {
  thread_local TWarningSink* sink = nullptr;
  return sink;
}

// Publishes its own sink only if none is active yet, and only the scope that published it clears
// it again. A nested scope therefore leaves the outer sink in place, and the list passed to the
// nested read stays empty. Copying is disabled because the published pointer refers to a member of
// this very object.
class TWarningScope {
 public:
  explicit TWarningScope(vlx::rtl::TReadWarnings& aWarnings) : FOwn{aWarnings}, FOuter(!ActiveSink()) {
    if (FOuter) ActiveSink() = &FOwn;
  }
  ~TWarningScope() {
    if (FOuter) ActiveSink() = nullptr;
  }
  TWarningScope(const TWarningScope&) = delete;
  TWarningScope& operator=(const TWarningScope&) = delete;
  // The sink of this read's lines, none for a nested read.
  TWarningSink* OwnSink() { return FOuter ? &FOwn : nullptr; }

 private:
  TWarningSink FOwn;
  bool FOuter;
};

struct TWarningText {
  vlx::rtl::TReadWarningKind Kind;
  const char* Text;
};

TWarningText TextOf(TZVFWarning aWarning) {
  using K = vlx::rtl::TReadWarningKind;
  switch (aWarning) {
    case TZVFWarning::zvfwUnknownPicFmt: return {K::Skipped, "A picture of an unknown format is left out"};
    case TZVFWarning::zvfwInvalidPicture: return {K::Skipped, "A picture whose data cannot be read is left out"};
    case TZVFWarning::zvfwUnknownCtrls: return {K::Unsupported, "A control of an unknown class is kept unread"};
    case TZVFWarning::zvfwConvUnknownStyles: return {K::Repaired, "A reference to a style the document lacks"};
    case TZVFWarning::zvfwConvLargeImageIdx: return {K::Repaired, "An image index beyond its image list"};
    case TZVFWarning::zvfwUnknownStyleProperties: return {K::Unsupported, "Unknown style properties are ignored"};
  }
  VLX_ASSERT(false);
  return {K::Repaired, ""};
}

// Holds the shared read data of one root for the length of a read. Only the first scope on a root
// sets the starting units; later ones find the entry as the outer read left it, with its units and
// maps, so the content of nested documents is mapped the same way.
class TMappingsScope {
 public:
  explicit TMappingsScope(TCustomZVData& aData) : FRoot(aData.GetAbsoluteRootData()) {
    TGlobalReadData& d = GlobalReads()[FRoot];
    if (d.RefCount++ == 0) {
      const TZVStyle* style = aData.GetZVStyle();
      // The sheet's units count only when the root's state says its ZVF uses units. Otherwise
      // pixels are assumed until a units record says differently.
      d.Units = style && FRoot->State.Contains(TZVState::zvstZVFUsesUnits) ? style->Units : TZVStyleUnits::zvstuPixels;
    }
  }
  ~TMappingsScope() {
    auto it = GlobalReads().find(FRoot);
    if (it != GlobalReads().end() && --it->second.RefCount == 0) GlobalReads().erase(it);
  }
  TGlobalReadData& Data() { return GlobalReads()[FRoot]; }

 private:
  TCustomZVData* FRoot;
};

[[noreturn]] void Fail(const QString& aWhy = QStringLiteral("Invalid ZVF format")) { throw EReadError(aWhy); }

// Zero counts as a line end for two reasons: it may separate text lines in the buffer, and it
// closes the QByteArray handed to the header parser, so tests on *p at the end of a header stop
// there.
bool IsLineEnd(char c) { return c == 0 || c == 10 || c == 13; }

// One pass over one buffer. It keeps references to the caller's colour, result and shared data, so
// it must not outlive the ReadZVFStream call that makes it. Run is meant to be called once per
// object, since the state fields are set up only by their initialisers.
class TReader {
 public:
  TReader(TCustomZVData& aData, bool aLoading, bool aAppend, bool aEdit, TColor& aColor, TZVFBackground* aBackground,
          TZVLayoutInfo* aLayout, TZVFReadResult& aResult, TZVStyleTemplateCollection* aTemplates,
          TZVFStyleTemplateNames* aNames, TGlobalReadData& aGlobal, TWarningSink* aSink)
      : FData(aData),
        FStyle(aData.GetZVStyle()),
        FProps(aData.RootProperties()),
        FOptions(ZVFOptionsOf(aData)),
        FLoading(aLoading),
        FAppend(aAppend),
        FEdit(aEdit),
        FColor(aColor),
        FBackground(aBackground),
        FLayout(aLayout),
        FResult(aResult),
        FCallerTemplates(aTemplates),
        FCallerNames(aNames),
        FGlobal(aGlobal),
        FSink(aSink) {}

  // The buffer from the stream; false when the read failed.
  bool Run(const QByteArray& aBuffer, int aIndex, std::int32_t aParaNo);
  bool TemplatesRead() const { return FTemplatesRead; }

 private:
  // A checkpoint record comes before the item it belongs to, so its values wait here until
  // InsertItem attaches them, or until Run finds that no item followed.
  struct TPendingCheckpoint {
    QString Name, Tag;
    bool RaiseEvent = false;
    bool Persistent = false;
  };

  void ProcessLine(const QByteArray& aLine);
  void ParseHeader(const QByteArray& aLine);
  void AfterHeader();
  void ProcessData(const QByteArray& aLine);
  void ProcessSkip();
  void InsertRecordItem();
  void InsertItem(std::unique_ptr<TCustomZVItemInfo> aItem, QString aText);
  QString TextOfLine(const QByteArray& aLine, const TCustomZVItemInfo& aItem);
  void DocumentLine(const QByteArray& aLine);
  void BackgroundLine(const QByteArray& aLine);
  QByteArray DataBytes(const QByteArray& aLine) const;
  void ReadStyles(int aKind, const QByteArray& aLine);
  void ReadTemplates(const QByteArray& aLine);
  void ReadDocObjects(const QByteArray& aLine);
  void AssignTemplates(TCustomZVInfos& aStyles, int aKind);
  int MapStyle(int aIndex, const TZVIntegerList* aMap, bool aByName, int aLimit, bool& aDrop);
  void Warn(TZVFWarning aWarning) { ReportZVFWarning(aWarning); }
  TZVCodePage CodePage() const { return FStyle ? FStyle->DefCodePage : 0; }
  TZVFItemReadContext& Context() { return *FContext; }

  TCustomZVData& FData;
  TZVStyle* FStyle;
  TZVDataRootProperties* FProps;
  TZVFOptions FOptions;
  bool FLoading, FAppend, FEdit;
  TColor& FColor;
  TZVFBackground* FBackground;
  TZVLayoutInfo* FLayout;
  TZVFReadResult& FResult;
  TZVStyleTemplateCollection* FCallerTemplates;
  TZVFStyleTemplateNames* FCallerNames;
  TGlobalReadData& FGlobal;
  // Where warnings are placed: set for the outermost read only.
  TWarningSink* FSink;

  // The reading state and line mode.
  TZVFReadState FState = TZVFReadState::rstHeader;
  TZVFReadMode FMode = TZVFReadMode::rmText;
  // The header.
  int FVersion = 1, FSubVersion = 0;
  bool FUTF8Strings = false, FUTF8Complete = false;
  // FDataCount is the number of data lines the header announced and FDataRead the number already
  // taken, so FDataRead is also the zero-based number of the line being handled.
  int FStyleNo = 0, FDataCount = 0, FParaNo = 0, FReadType = 0, FExtraValue = 0, FDataRead = 0;
  bool FParaByName = false, FStyleByName = false;
  QString FTag;
  bool FRaiseEvent = false, FPersistent = false;
  std::unique_ptr<TCustomZVItemInfo> FItem;
  std::unique_ptr<TZVFItemReadContext> FContext;
  // Insertion.
  int FIndex = 0;
  std::int32_t FFirstParaNo = -1;
  bool FNoItemYet = true;
  bool FInsertedAtEnd = true;
  int FFirstInserted = -1;
  std::optional<TPendingCheckpoint> FPending;
  // True while the document's own trailing checkpoint is still waiting for an item. Checkpoints
  // from the stream are passed over until the first inserted item has cleared this.
  bool FPendingIsDocuments = false;
  // Style templates of the stream.
  std::unique_ptr<TZVStyleTemplateCollection> FOwnTemplates;
  // Points either at the caller's collection or at FOwnTemplates, and is null until one of them
  // exists. FNames works the same way with FOwnNames.
  TZVStyleTemplateCollection* FTemplates = nullptr;
  bool FTemplatesRead = false;
  std::unique_ptr<TZVFStyleTemplateNames> FOwnNames;
  TZVFStyleTemplateNames* FNames = nullptr;
  // An extra document's name (kind 8).
  QString FExtraName;
};

// --- lines ---

bool TReader::Run(const QByteArray& aBuffer, int aIndex, std::int32_t aParaNo) {
  FIndex = aIndex;
  FFirstParaNo = aParaNo;
  FResult.Index = aIndex;
  // When adding at the very end of a document that already has a checkpoint after its last item,
  // that checkpoint takes precedence for the first new item, so the stream's must not be put over
  // it.
  if (FIndex == FData.ItemCount() && FData.NotAddedCP() && !FEdit) FPendingIsDocuments = true;
  FTemplates = FCallerTemplates;
  FNames = FCallerNames;
  const char* data = aBuffer.constData();
  const qsizetype size = aBuffer.size();
  qsizetype pos = 0;
  TZVDataRootEvents* events = FData.RootEvents();
  // Progress is reported only for buffers above a million bytes that are not subdocuments, so
  // small reads and nested cells do not flood the handler.
  const bool progress = events && events->IsOnProgressAssigned() && size > 1000000 &&
                        !FData.State.Contains(TZVState::zvstLoadingAsSubDoc);
  int percent = 0;
  if (progress) events->DoProgress(TZVLongOperation::zvloZVFRead, TZVProgressStage::zvpstgStarting, 0);
  try {
    // FMode chooses how the next piece is cut: up to a line end, as a sized block, or as 16-bit
    // units. ProcessLine may change FMode, and the switch after it then consumes the separator
    // that the new mode calls for. The loop ends with the buffer, so a record cut short shows up
    // as a state other than rstHeader.
    while (pos < size) {
      if (FSink) FSink->Offset = pos;
      QByteArray line;
      if (FMode == TZVFReadMode::rmBinary) {
        // A block starts with its length as four bytes, low byte first: 05 01 00 00 gives 5 + 256
        // = 261. The length is compared as 64-bit with what is left before any bytes are copied,
        // so a huge value fails here instead of running past the buffer.
        if (size - pos < 4) Fail();
        const auto* u = reinterpret_cast<const unsigned char*>(data + pos);
        const std::uint32_t length =
            std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
        pos += 4;
        if (std::int64_t(length) > std::int64_t(size - pos)) Fail();
        line = QByteArray(data + pos, qsizetype(length));
        pos += qsizetype(length);
      } else if (FMode == TZVFReadMode::rmUnicode) {
        const qsizetype start = pos;
        while (size - pos >= 2) {
          const auto unit = static_cast<std::uint16_t>(static_cast<unsigned char>(data[pos]) |
                                                       static_cast<unsigned char>(data[pos + 1]) << 8);
          // A Unicode line stops at the paragraph separator U+2029 or at a zero unit. Carriage
          // returns and line feeds are not ends here and stay part of the text.
          if (unit == 0x2029 || unit == 0) break;
          pos += 2;
        }
        if (size - pos == 1) ++pos;  // an odd last byte: the line's length tells
        line = QByteArray(data + start, pos - start);
      } else {
        const qsizetype start = pos;
        while (pos < size && !IsLineEnd(data[pos])) ++pos;
        line = QByteArray(data + start, pos - start);
      }
      ProcessLine(line);
      // This tests the mode as ProcessLine left it, not the one the line was cut in. A text header
      // that announces a block thus arrives here as rmBeforeBinary.
      switch (FMode) {
        case TZVFReadMode::rmText:
          if (pos < size && data[pos] == 0) {
            ++pos;  // a zero byte ends a text line
            break;
          }
          // Takes CR LF, a lone CR or a lone LF as one line end. Two line feeds in a row still
          // give an empty line between them, which matters because empty lines count towards
          // FDataCount.
          if (pos < size && data[pos] == 13) ++pos;
          if (pos < size && data[pos] == 10) ++pos;
          break;
        case TZVFReadMode::rmBeforeBinary:
        case TZVFReadMode::rmBeforeUnicode:
          // Exactly CR LF must stand between a header or data line and raw data. Accepting a
          // looser end could swallow the first bytes of the block, since raw data may itself begin
          // with 10 or 13.
          if (size - pos < 2 || data[pos] != 13 || data[pos + 1] != 10) Fail();
          pos += 2;
          FMode = FMode == TZVFReadMode::rmBeforeBinary ? TZVFReadMode::rmBinary : TZVFReadMode::rmUnicode;
          break;
        // Nothing is skipped after a block: its length says where it ends, and the next text line
        // begins at the following byte.
        case TZVFReadMode::rmBinary: FMode = TZVFReadMode::rmText; break;
        case TZVFReadMode::rmUnicode:
        case TZVFReadMode::rmAfterUnicode:
          // Steps over the U+2029 (bytes 29 20) or zero unit that ended the line. While more lines
          // of the record follow, the mode stays rmUnicode; rmAfterUnicode marks the last one and
          // brings the reader back to text.
          if (size - pos >= 2 && static_cast<unsigned char>(data[pos]) == 0x29 &&
              static_cast<unsigned char>(data[pos + 1]) == 0x20)
            pos += 2;
          else if (size - pos >= 2 && data[pos] == 0 && data[pos + 1] == 0) pos += 2;
          if (FMode == TZVFReadMode::rmAfterUnicode) FMode = TZVFReadMode::rmText;
          break;
      }
      if (progress) {
        // Whole percents only, and the handler is called only when the number changes. For
        // example, 524288 of 2097152 bytes gives 25.
        const int p = static_cast<int>(pos * 100 / size);
        if (p != percent) {
          percent = p;
          events->DoProgress(TZVLongOperation::zvloZVFRead, TZVProgressStage::zvpstgRunning, p);
        }
      }
    }
  } catch (...) {
    // The handler is told that the operation ended even when the read fails, so that a started
    // progress display is closed before the exception goes on.
    if (progress) events->DoProgress(TZVLongOperation::zvloZVFRead, TZVProgressStage::zvpstgEnding, 0);
    FItem.reset();
    throw;
  }
  if (progress) events->DoProgress(TZVLongOperation::zvloZVFRead, TZVProgressStage::zvpstgEnding, 0);
  FItem.reset();
  // Ending in the middle of a record's data leaves rstData or rstSkip, and the read counts as
  // failed. An empty buffer leaves the initial state and counts as a success.
  const bool ok = FState == TZVFReadState::rstHeader;
  // A checkpoint with no item after it becomes the document's trailing one, unless the document
  // already has one or items were inserted before the end.
  if (ok && FPending && !FPendingIsDocuments && FInsertedAtEnd && !FData.NotAddedCP()) {
    FData.AddCheckpoint(FPending->Name, FPending->RaiseEvent, FPending->Tag);
    if (TZVCPInfo* cp = FData.NotAddedCP()) cp->Persistent = FPending->Persistent;
  }
  return ok;
}

void TReader::ProcessLine(const QByteArray& aLine) {
  switch (FState) {
    case TZVFReadState::rstHeader:
      ParseHeader(aLine);
      AfterHeader();
      break;
    case TZVFReadState::rstData: ProcessData(aLine); break;
    case TZVFReadState::rstSkip: ProcessSkip(); break;
  }
}

// --- headers ---

int TReader::MapStyle(int aIndex, const TZVIntegerList* aMap, bool aByName, int aLimit, bool& aDrop) {
  aDrop = false;
  auto unknown = [&]() -> int {
    Warn(TZVFWarning::zvfwConvUnknownStyles);
    if (FOptions.Contains(TZVFOption::zvfoConvUnknownStylesToZero)) return 0;
    aDrop = true;
    return aIndex;
  };
  if (aMap && !aByName) {
    if (aIndex < 0 || aIndex >= aMap->Count()) return unknown();
    aIndex = aMap->Get(aIndex);
  }
  if (aIndex < 0 || aIndex >= aLimit) return unknown();
  return aIndex;
}

// Reads the fields strictly in stream order, moving p along, so even values that will not be used
// must be parsed to reach those behind them. It fills the header fields and creates FItem, which
// stays null for checkpoints, backgrounds, document properties and style numbers that no item
// class answers to.
void TReader::ParseHeader(const QByteArray& aLine) {
  const char* p = aLine.constData();
  FDataRead = 0;
  FItem.reset();
  // A fresh context per record keeps a name or a flag such as AssStyleNameUsed from carrying over
  // to the next item.
  FContext = std::make_unique<TZVFItemReadContext>(TZVFItemReadContext{.Data = FData, .Options = FOptions});
  // Stands in for a missing sheet, so that the reference parsers always have an object to look
  // names up in.
  static const TZVStyle noStyle;
  const TZVStyle& style = FStyle ? *FStyle : noStyle;
  if (!ParseZvfTextStyleRef(style, p, FStyleNo, FStyleByName, FUTF8Complete)) Fail();
  if (FStyleNo == zvsVersionInfo) {
    FDataCount = 0;
    if (!ParseZvfInt(p, FVersion) || !ParseZvfInt(p, FSubVersion)) Fail();
    int level = 0;
    if (!IsLineEnd(*p)) {
      if (!ParseZvfInt(p, level)) Fail();
      // Level 1 turns on UTF-8 for strings, and level 2 also sets FUTF8Complete, which the style
      // reference parsers receive. Without the field the current values stay.
      FUTF8Strings = level >= 1;
      FUTF8Complete = level >= 2;
    }
    return;
  }
  if (!ParseZvfInt(p, FDataCount) || FDataCount < 0) Fail();
  if (!ParseZvfParaStyleRef(style, p, FParaNo, FParaByName, FUTF8Complete)) Fail();
  const bool special = FStyleNo == zvsCheckpoint || FStyleNo == zvsBack || FStyleNo == zvsDocProperty;
  if (!special) {
    FItem = CreateItemByStyleNo(FStyleNo, &FData);
    // Headers older than version 1.2 have no options field, so their text is taken as 8-bit unless
    // the options read below say otherwise.
    if (FItem && FItem->IsTextItem()) FItem->ItemOptions.Exclude(TZVItemOption::zvioUnicode);
    if (FItem) FItem->BeforeLoading(TZVLoadFormat::zvlfZVF);
  }
  if (FVersion > 1 || (FVersion == 1 && FSubVersion >= 2)) {
    int options = 0;
    if (!ParseZvfInt(p, options) || options < 0 || options > 255) Fail();
    if (FItem) {
      // Only the low seven bits are kept, so 133 (0x85) becomes 5. Items other than text are
      // marked Unicode whatever the field says.
      FItem->ItemOptions = TZVItemOptions::FromBits(static_cast<std::uint64_t>(options & 0x7F));
      if (!FItem->IsTextItem()) FItem->ItemOptions.Include(TZVItemOption::zvioUnicode);
    }
  }
  if (!ParseZvfInt(p, FReadType)) Fail();
  if (!ParseZvfString(p, FVersion > 1 || FSubVersion > 2, FUTF8Strings, CodePage(), FTag)) Fail();
  if (FStyleNo == zvsDocProperty) {
    if (!ParseZvfInt(p, FExtraValue)) Fail();
    // The existing parameters are reset at the header, once per record, because the data lines
    // that follow each set a single one.
    if (FExtraValue == 7 && FLoading && FOptions.Contains(TZVFOption::zvfoLoadDocProperties))
      if (TZVDocParameters* params = FData.GetDocParameters(false)) params->Reset();
  }
  if (FStyleNo != zvsCheckpoint && FItem) FItem->Tag = FTag;
  if (FItem && FItem->IsTextItem() && FStyleNo != ZVStyleNoParaDefault) {
    bool drop = false;
    // Without a sheet the limit is 1, so only style 0 passes. A dropped text style fails the
    // entire read here, whereas InsertItem merely leaves out a non-text item whose associated
    // style is dropped.
    const int limit = FStyle ? FStyle->TextStyles().Count() : 1;
    const int mapped = MapStyle(FStyleNo, FGlobal.TextMap.get(), FStyleByName, limit, drop);
    if (drop) Fail();
    FItem->StyleNo = mapped;
  }
  if (FItem && FParaNo >= 0) {
    bool drop = false;
    // The map is applied here, and MapStyle is then called without one just to check the result
    // against the sheet. Negative numbers skip this block: they mean that the item continues the
    // current paragraph, which InsertItem settles.
    if (FGlobal.ParaMap && !FParaByName) {
      if (FParaNo >= FGlobal.ParaMap->Count()) {
        Warn(TZVFWarning::zvfwConvUnknownStyles);
        Fail();
      }
      FParaNo = FGlobal.ParaMap->Get(FParaNo);
    }
    const int limit = FStyle ? FStyle->ParaStyles().Count() : 1;
    FParaNo = MapStyle(FParaNo, nullptr, true, limit, drop);
    if (drop) Fail();
  }
  if (FStyleNo == zvsBack) {
    int bgStyle = 0, color = 0;
    if (!ParseZvfInt(p, bgStyle) || !ParseZvfInt(p, color)) Fail();
    if (FOptions.Contains(TZVFOption::zvfoLoadBack) && FLoading) {
      FColor = color;
      if (FBackground) {
        FBackground->Style = bgStyle;
        // The old picture goes as soon as a background header is read, so a record without picture
        // data leaves none. BackgroundLine may put a new one in later.
        FBackground->Bitmap.reset();
      }
    }
  } else if (FStyleNo == zvsCheckpoint) {
    // Both numbers are optional. An absent one counts as 0, and so as false.
    int raise = 0, persistent = 0;
    if (!IsLineEnd(*p) && !ParseZvfInt(p, raise)) Fail();
    if (!IsLineEnd(*p) && !ParseZvfInt(p, persistent)) Fail();
    FRaiseEvent = raise != 0;
    FPersistent = persistent != 0;
  } else if (FItem && FItem->IsTextItem()) {
    if (!IsLineEnd(*p) && *p == '"') {
      QByteArray raw;
      ParseZvfQuotedStr(p, raw);
      FItem->Hint = ZvfStrToWide(raw, FUTF8Strings, CodePage());
    }
  } else if (FItem) {
    // The record reader for this style number gets its settings through the context, as it does
    // not see the fields of TReader.
    TZVFItemReadContext& c = Context();
    c.UTF8Strings = FUTF8Strings;
    c.UTF8Complete = FUTF8Complete;
    c.ReadType = FReadType;
    c.LineCount = FDataCount;
    c.PixelsPerInch = FGlobal.PixelsPerInch;
    const TZVFItemRecord* record = ZVFItemRecords().Find(FStyleNo);
    if (record && record->ReadHeaderTail && !record->ReadHeaderTail(*FItem, p, c)) Fail();
  }
}

// Chooses the state for the lines after a header. A version record has none and leaves the reader
// waiting for the next header; a record announcing no lines is finished at once.
void TReader::AfterHeader() {
  if (FStyleNo == zvsVersionInfo) return;
  if (FDataCount == 0) {
    InsertRecordItem();
    return;
  }
  const bool special = FStyleNo == zvsCheckpoint || FStyleNo == zvsBack || FStyleNo == zvsDocProperty;
  // Lines are skipped both for an unknown item and for a known one that does not need them; the
  // latter is still inserted when its last line has been passed.
  if ((!FItem && !special) || (FItem && !FItem->GetBoolValue(TZVItemBoolProperty::zvbpRequiresZVFLines))) {
    FState = TZVFReadState::rstSkip;
    if (FDataCount == 1 && FReadType == ZVFReadTypeBinary) FMode = TZVFReadMode::rmBeforeBinary;
    return;
  }
  FState = TZVFReadState::rstData;
  // Unicode text is stored raw unless the read type says hex, in which case the lines are plain
  // text and the mode stays rmText. One raw line goes through rmBeforeUnicode, rmUnicode and
  // rmAfterUnicode before the mode returns to rmText.
  if (FItem && FItem->IsTextItem() && FItem->ItemOptions.Contains(TZVItemOption::zvioUnicode) &&
      FReadType != ZVFReadTypeUnicodeHex)
    FMode = TZVFReadMode::rmBeforeUnicode;
  if (FItem && !FItem->IsTextItem()) {
    TZVFItemReadContext& c = Context();
    c.ReadType = FReadType;
    c.LineCount = FDataCount;
  }
}

// --- data lines ---

void TReader::ProcessData(const QByteArray& aLine) {
  const bool last = FDataRead == FDataCount - 1;
  // Line 1 of a binary document-level or background record is a sized block.
  if ((FStyleNo == zvsDocProperty || FStyleNo == zvsBack) && FReadType == ZVFReadTypeBinary && FDataRead == 0 &&
      FDataCount > 1)
    FMode = TZVFReadMode::rmBeforeBinary;
  if (FStyleNo == zvsBack) {
    BackgroundLine(aLine);
  } else if (FStyleNo == zvsDocProperty) {
    DocumentLine(aLine);
  } else if (FStyleNo == zvsCheckpoint) {
    if (FDataRead == 0 && !FPending && !FPendingIsDocuments)
      FPending = TPendingCheckpoint{ZvfStrToWide(aLine, FUTF8Strings, CodePage()), FTag, FRaiseEvent, FPersistent};
    FTag.clear();
  } else if (FItem && FItem->IsTextItem()) {
    // A text record may hold several lines, and each becomes an item of its own. The item made
    // from the header serves only as a pattern, copied for every line and discarded after the
    // last.
    auto item = TextItemClass().Create(&FData);
    item->BeforeLoading(TZVLoadFormat::zvlfZVF);
    item->Assign(*FItem);
    item->StyleNo = FItem->StyleNo;
    // The decoding follows the options of the header's item, which say how the stream stores the
    // text. The new item is marked Unicode only afterwards, since its text is then held as such.
    const QString text = TextOfLine(aLine, *FItem);
    item->ItemOptions.Include(TZVItemOption::zvioUnicode);
    item->Tag = FItem->Tag;
    InsertItem(std::move(item), text);
    if (last) FItem.reset();
  } else if (FItem) {
    TZVFItemReadContext& c = Context();
    c.LineNo = FDataRead;
    // The line mode goes into the reader and comes back out of it, which lets a record reader ask
    // for a sized block or Unicode data as its next line.
    c.ReadMode = FMode;
    const TZVFItemRecord* record = ZVFItemRecords().Find(FStyleNo);
    bool ok = true;
    if (record && record->ReadLine) ok = record->ReadLine(*FItem, aLine, c);
    else ReadZVFExtraPropertyLine(*FItem, aLine, FUTF8Strings, CodePage());
    if (!ok) Fail();
    FMode = c.ReadMode;
    if (last) InsertRecordItem();
  }
  ++FDataRead;
  if (FDataRead >= FDataCount) {
    FState = TZVFReadState::rstHeader;
    // After the last Unicode line its separator still has to be consumed before the next header,
    // and only Run can do that, hence the intermediate mode.
    if (FMode == TZVFReadMode::rmUnicode) FMode = TZVFReadMode::rmAfterUnicode;
  }
}

// Passes over lines without looking at them, but still has to keep the line mode right. In a
// binary record the last line is a sized block: with three lines, FDataRead is 2 after the second,
// and the third is then read by its length. AfterHeader covers the case of a single line.
void TReader::ProcessSkip() {
  ++FDataRead;
  if (FDataRead == FDataCount - 1 && FReadType == ZVFReadTypeBinary) FMode = TZVFReadMode::rmBeforeBinary;
  if (FDataRead >= FDataCount) {
    InsertRecordItem();
    FState = TZVFReadState::rstHeader;
  }
}

QString TReader::TextOfLine(const QByteArray& aLine, const TCustomZVItemInfo& aItem) {
  if (aItem.ItemOptions.Contains(TZVItemOption::zvioUnicode)) {
    QByteArray bytes;
    if (FReadType == ZVFReadTypeUnicodeHex) {
      HexStrToBytes(aLine, bytes);
      // Two hex digits make one byte, so an odd count cannot be a complete line. For example, 4100
      // gives the bytes 41 00, the UTF-16 unit for the letter A with the low byte first.
      if (aLine.size() % 2 != 0) Fail(QStringLiteral("Can't perform Unicode operation"));
    } else {
      bytes = aLine;
    }
    // An odd number of bytes cannot form 16-bit units. This is where an odd byte that Run left at
    // the end of the buffer makes the read fail.
    if (bytes.size() % 2 != 0) throw EZediVeruError(QStringLiteral("Can't perform Unicode operation"));
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  }
  const int styleNo = FStyle ? aItem.GetActualTextStyleNo(*FStyle) : 0;
  const bool symbol = FStyle && styleNo >= 0 && styleNo < FStyle->TextStyles().Count() &&
                      FStyle->TextStyles().Items(styleNo).IsSymbolCharset();
  if (symbol) {
    QString text;
    text.reserve(aLine.size());
    // Bytes in a symbol font are glyph numbers and not characters of a code page, so they move to
    // the private range from U+F000: byte 0x41 becomes U+F041. The cast keeps bytes above 127 from
    // turning negative.
    for (char b : aLine) text += QChar(0xF000 + static_cast<unsigned char>(b));
    return text;
  }
  return AnsiToUnicodeCP(FData.GetStyleCodePage(styleNo), aLine);
}

// --- inserting ---

void TReader::InsertRecordItem() {
  if (!FItem || FItem->IsTextItem()) {
    FItem.reset();
    return;
  }
  QString name = FContext ? FContext->Name : QString();
  InsertItem(std::move(FItem), name);
}

// Puts one item at FIndex and steps on. It settles the item's associated style, its paragraph and
// its list, then attaches the waiting checkpoint. An item refused early returns before any counter
// or the checkpoint is touched, so the next item takes its place and its checkpoint.
void TReader::InsertItem(std::unique_ptr<TCustomZVItemInfo> aItem, QString aText) {
  if (!aItem->IsTextItem()) {
    const std::int32_t assoc = aItem->AssociatedTextStyleNo();
    if (assoc >= 0 && assoc != ZVStyleNoParaDefault) {
      bool drop = false;
      const int limit = FStyle ? FStyle->TextStyles().Count() : 1;
      const int mapped = MapStyle(assoc, FGlobal.TextMap.get(), FContext && FContext->AssStyleNameUsed, limit, drop);
      if (drop) return;
      aItem->SetAssociatedTextStyleNo(mapped);
    }
    if (!aItem->GetBoolValue(TZVItemBoolProperty::zvbpValid)) return;
  }
  // The paragraph.
  const bool first = FNoItemYet;
  // The number from the header applies unless this is the first item of an append. There the
  // caller's number decides: 0 or more begins a paragraph in that style, and -1 joins the last
  // paragraph if its last item does not take the full width.
  std::int32_t paraNo = FParaNo;
  if (first && FAppend) {
    // -1 continues the last paragraph; with none to continue, the item keeps its own style.
    const bool canContinue =
        FIndex > 0 && !FData.GetItem(FIndex - 1)->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
    if (FFirstParaNo >= 0 || canContinue) paraNo = FFirstParaNo;
  }
  bool continues = false;
  if (paraNo < 0) {
    // In edit mode the first item joins the paragraph at the insertion point even after a
    // full-width item. Elsewhere a full-width item cannot be continued, so the new item begins a
    // paragraph, with style 0 when its number is negative.
    if (first && FEdit) continues = true;
    else if (FIndex > 0 && !FData.GetItem(FIndex - 1)->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth))
      continues = true;
  }
  if (continues) {
    aItem->SetSameAsPrev(true);
    // An item that continues a paragraph takes the paragraph style of the item before it, since
    // its own number is negative or was set aside.
    aItem->ParaNo = FIndex > 0 ? FData.GetItem(FIndex - 1)->ParaNo : 0;
  } else {
    aItem->SetSameAsPrev(false);
    aItem->ParaNo = paraNo < 0 ? 0 : paraNo;
  }
  // A list marker's list.
  if (auto* marker = dynamic_cast<TZVMarkerItemInfo*>(aItem.get())) {
    // A reference into the caller's item, so the changes below go straight to the marker. Numbers
    // beyond the map or the sheet fall back to list 0, or to -1 when the sheet has no lists; for
    // example, list 3 in a sheet with two lists becomes 0.
    int& listNo = marker->Marker.ListNo;
    const bool byName = FContext && FContext->AssStyleNameUsed;
    if (FGlobal.ListMap && listNo >= 0 && !byName) {
      if (listNo >= FGlobal.ListMap->Count()) {
        Warn(TZVFWarning::zvfwConvUnknownStyles);
        listNo = 0;
      } else {
        listNo = FGlobal.ListMap->Get(listNo);
      }
    }
    const int lists = FStyle ? FStyle->ListStyles().Count() : 0;
    if (listNo >= lists) {
      Warn(TZVFWarning::zvfwConvUnknownStyles);
      listNo = lists > 0 ? 0 : -1;
    }
  }
  // Must be taken before the insertion, which changes the item count. The end uses a plain add,
  // while any other position goes through the document's insertion method, which may refuse.
  const bool atEnd = FIndex == FData.ItemCount();
  // Kept because aItem is moved or released below, while the item is still needed for the
  // checkpoint and the calls after insertion.
  TCustomZVItemInfo* item = aItem.get();
  if (atEnd) {
    if (FPending && !FPendingIsDocuments) {
      auto* cp = new TZVCPInfo;
      cp->Name = FPending->Name;
      cp->Tag = FPending->Tag;
      cp->RaiseEvent = FPending->RaiseEvent;
      item->Checkpoint = cp;
    }
    FData.AddItemAsIs(aText, std::move(aItem));
    if (FPending && item->Checkpoint && !FPendingIsDocuments) item->Checkpoint->Persistent = FPending->Persistent;
    FData.DoOnAddSpecialItem(FIndex);
  } else {
    FInsertedAtEnd = false;
    TCustomZVItemInfo* raw = aItem.release();
    bool fullReformat = false;
    int newListNo = -1;
    // Ownership passes to the document only on success. On refusal the item is deleted here, and
    // the caller learns the reason through FailedBecauseOfProtect.
    if (!FData.InsertFirstZVFItem(FIndex, aText, raw, FEdit, fullReformat, newListNo)) {
      delete raw;
      FResult.FailedBecauseOfProtect = true;
      Fail();
    }
    if (fullReformat) FResult.FullReformat = true;
    if (FPending && !FPendingIsDocuments) {
      FData.SetCheckpointInfo(FIndex, FPending->Tag, FPending->Name, FPending->RaiseEvent);
      if (TZVCPInfo* cp = FData.GetItemCheckpoint(FIndex)) cp->Persistent = FPending->Persistent;
    }
  }
  FPending.reset();
  FPendingIsDocuments = false;
  // Index is that of the first item inserted and NonFirstItemsAdded counts those after it, so the
  // last one stands at their sum. ReadZVFStream relies on this when it tidies up the range.
  if (first) {
    FResult.Index = FIndex;
    FFirstInserted = FIndex;
    FResult.ZVFInserted = true;
    FNoItemYet = false;
  } else {
    ++FResult.NonFirstItemsAdded;
  }
  // The notifications come after the item is in the document, because they name it by its index.
  // FIndex therefore moves on only after them.
  if (dynamic_cast<TZVControlItemInfo*>(item))
    FData.ControlAction(&FData, TZVControlAction::zvcaAfterZVFLoad, FIndex, item);
  if (!FData.State.Contains(TZVState::zvstLoadingAsPartOfItem)) item->AfterLoading(TZVLoadFormat::zvlfZVF);
  ++FIndex;
}

// --- document-level records ---

QByteArray TReader::DataBytes(const QByteArray& aLine) const {
  if (FReadType == ZVFReadTypeBinary) return aLine;
  vlx::rtl::TBytesStream stream;
  if (!HexStrToStream(aLine, stream)) Fail();
  return stream.Bytes();
}

void TReader::BackgroundLine(const QByteArray& aLine) {
  if (FDataRead != 1 || !FOptions.Contains(TZVFOption::zvfoLoadBack)) return;
  const QByteArray bytes = DataBytes(aLine);
  auto graphic = CreateGraphicFromBytes(bytes);
  // Empty data is accepted and means no picture; data that is present but gives no graphic fails
  // the read, even when only inserting.
  if (!graphic && !bytes.isEmpty()) Fail();
  if (FBackground && FLoading) FBackground->Bitmap = std::move(graphic);
}

// Accepts a whole line holding one decimal integer, with spaces around it allowed. Anything else,
// an empty line included, fails the read.
int StrictNumber(const QByteArray& aLine) {
  bool ok = false;
  const int v = aLine.trimmed().toInt(&ok);
  if (!ok) Fail();
  return v;
}

void TReader::DocumentLine(const QByteArray& aLine) {
  const bool isRoot = FData.GetAbsoluteRootData() == &FData;
  switch (FExtraValue) {
    case 1:
    case 2:
    case 4:
      if (FDataRead == 1) ReadStyles(FExtraValue, aLine);
      break;
    case 3:
      if (FDataRead == 1 && FLayout && FLoading && FOptions.Contains(TZVFOption::zvfoLoadLayout)) {
        if (FReadType == ZVFReadTypeBinary) FLayout->LoadBinary(aLine, false);
        else FLayout->LoadText(aLine);
        // The layout holds a list number of the stream, which has to follow the same mapping as
        // the markers in the text.
        if (FLayout->FirstParaAborted && FLayout->FirstMarkerListNo >= 0 && FGlobal.ListMap &&
            FLayout->FirstMarkerListNo < FGlobal.ListMap->Count())
          FLayout->FirstMarkerListNo = FGlobal.ListMap->Get(FLayout->FirstMarkerListNo);
      }
      break;
    case 5:
      if (FLoading && FOptions.Contains(TZVFOption::zvfoLoadDocProperties) && isRoot && FProps)
        FProps->DocProperties().append(ZvfStrToWide(aLine, FUTF8Strings, CodePage()));
      break;
    case 7:
      if (FLoading && FOptions.Contains(TZVFOption::zvfoLoadDocProperties) && isRoot)
        if (TZVDocParameters* params = FData.GetDocParameters(true))
          params->ReadProperyFromString(aLine, FUTF8Strings, CodePage());
      break;
    case 8:
      if (!FLoading || !isRoot || !FProps) break;
      if (FDataRead == 0) {
        FExtraName = ZvfStrToWide(aLine, FUTF8Strings, CodePage());
      } else if (FDataRead == 1 && FProps->GetExtraDocuments()) {
        for (auto& [name, doc] : *FProps->GetExtraDocuments())
          if (name == FExtraName && doc) {
            vlx::rtl::TBytesStream stream(DataBytes(aLine));
            TColor color = clNone;
            vlx::rtl::TReadWarnings nested;  // nested: this read's list gets them
            LoadZVFFromStream(*doc, stream, color, nullptr, nullptr, nested, FTemplates, FNames);
            break;
          }
      }
      break;
    case 9:
      if (FDataRead == 0) {
        const int units = StrictNumber(aLine);
        if (units < 0 || units > static_cast<int>(TZVStyleUnits::zvstuEMU)) Fail();
        // Goes into the shared data, so it also governs nested reads, and applies to style and
        // template records that come after it.
        FGlobal.Units = static_cast<TZVStyleUnits>(units);
      }
      break;
    case 10:
      if (FDataRead == 1) ReadTemplates(aLine);
      break;
    case 11: {
      const bool applies =
          FProps && FProps->UseStyleTemplates &&
          FProps->ZVFTextStylesReadMode == TZVFReaderStyleMode::zvf_sInsertMerge &&
          FProps->ZVFParaStylesReadMode == TZVFReaderStyleMode::zvf_sInsertMerge &&
          FProps->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates;
      if (!applies) break;
      if (FDataRead == 0) {
        // Names may also have come from the caller, as in a nested read, and that counts as the
        // first record too.
        if (FNames) Fail(QStringLiteral("A second style template names record"));
        FOwnNames = std::make_unique<TZVFStyleTemplateNames>();
        FNames = FOwnNames.get();
      }
      if (FDataRead % 2 == 0) FNames->Names << ZvfStrToWide(aLine, FUTF8Strings, CodePage());
      else FNames->Ids.push_back(StrictNumber(aLine));
      break;
    }
    case 12:
      if (FDataRead == 1 && FLoading && FOptions.Contains(TZVFOption::zvfoLoadDocObjects)) ReadDocObjects(aLine);
      break;
    case 13:
      if (FDataRead == 0) FGlobal.PixelsPerInch = StrictNumber(aLine);
      break;
    case 6:
      if (FDataRead == 1 && FLoading && FOptions.Contains(TZVFOption::zvfoLoadLayout))
        if (TZVMarkersBefore* before = FData.MarkersBefore()) {
          auto markers = FReadType == ZVFReadTypeBinary ? TZVMarkerList::LoadBinary(aLine)
                                                        : TZVMarkerList::LoadText(QString::fromLatin1(aLine));
          for (auto& m : markers)
            if (m->ListNo >= 0 && FGlobal.ListMap && m->ListNo < FGlobal.ListMap->Count())
              m->ListNo = FGlobal.ListMap->Get(m->ListNo);
          before->Assign(std::move(markers));
        }
      break;
    default: break;
  }
}

// The objects are made only from registered classes; an unknown class fails the read.
void TReader::ReadDocObjects(const QByteArray& aLine) {
  TZVDocObjectCollection* objects = FData.GetDocObjects();
  if (!objects) return;
  // Existing objects are cleared before the new ones are decoded, so if the data then turns out to
  // be bad the collection stays empty.
  objects->Clear();
  vlx::rtl::TBytesStream stream(DataBytes(aLine));
  vlx::componentstream::TReader reader(stream, DocObjectClasses());
  if (reader.NextValue() != vlx::componentstream::TValueType::vaCollection) Fail();
  TZVCollectionBuilder builder(DocObjectClasses());
  reader.ReadCollection(builder);
  TZVObjectList read;
  builder.BuildCollection(read);
  for (auto& item : read)
    if (auto* object = dynamic_cast<TZVDocObject*>(item.get())) {
      item.release();
      objects->Add(std::unique_ptr<TZVDocObject>(object));
    }
}

void TReader::ReadTemplates(const QByteArray& aLine) {
  const bool applies = FProps && FProps->UseStyleTemplates &&
                       FProps->ZVFTextStylesReadMode == TZVFReaderStyleMode::zvf_sInsertMerge &&
                       FProps->ZVFParaStylesReadMode == TZVFReaderStyleMode::zvf_sInsertMerge &&
                       FProps->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates;
  if (!applies || !FStyle) return;
  if (FTemplatesRead) Fail(QStringLiteral("A second style templates record"));
  // Set before the data is decoded. ReadStyles tests it to see whether the templates of the sheet
  // came from this stream, and ReadZVFStream uses it to decide about the change event.
  FTemplatesRead = true;
  if (!FTemplates) {
    FOwnTemplates = std::make_unique<TZVStyleTemplateCollection>(nullptr);
    FTemplates = FOwnTemplates.get();
  }
  if (FLoading) FStyle->StyleTemplates().Clear();
  vlx::rtl::TBytesStream stream(DataBytes(aLine));
  vlx::componentstream::TReader reader(stream);
  // Properties that cannot be read are reported as one warning and skipped, so a stream with
  // properties unknown here still loads.
  reader.SetOnError([this](vlx::componentstream::TReader&, const QString&, bool& aHandled) {
    Warn(TZVFWarning::zvfwUnknownStyleProperties);
    aHandled = true;
  });
  if (reader.NextValue() != vlx::componentstream::TValueType::vaCollection) Fail();
  {
    // The scope ends before units are converted and references updated, so these steps work on a
    // collection that is no longer in its loading state.
    TZVStyleTemplateCollection::TLoadScope loading(*FTemplates);
    reader.ReadCollection(*FTemplates);
  }
  if (FGlobal.Units != FStyle->Units) FTemplates->ConvertToDifferentUnits(*FStyle, FGlobal.Units, FStyle->Units);
  FTemplates->UpdateReferences();
  // A load takes the stream's templates over as the sheet's own, after the old ones were cleared
  // above. An insertion merges them, so the document's existing templates stay.
  if (FLoading) FStyle->StyleTemplates().AssignStyleTemplates(*FTemplates, true);
  else FStyle->StyleTemplates().MergeWith(*FTemplates, nullptr);
}

// Rewrites the template identifiers in styles just read, from those of the stream to those of this
// sheet. The link is the name: if the stream calls template 3 Body and the sheet has Body as 7,
// the style gets 7. List styles, kind 4, are left alone.
void TReader::AssignTemplates(TCustomZVInfos& aStyles, int aKind) {
  if (aKind == 4) return;
  const bool applies = FProps && FProps->UseStyleTemplates &&
                       FProps->ZVFTextStylesReadMode == TZVFReaderStyleMode::zvf_sInsertMerge &&
                       FProps->ZVFParaStylesReadMode == TZVFReaderStyleMode::zvf_sInsertMerge;
  if (!applies) {
    if (FLoading) return;
    // Without template support the stream's identifiers would point at unrelated templates of this
    // sheet, so an insertion clears them to -1. A load leaves them as read.
    for (int i = 0; i < aStyles.Count(); ++i) {
      if (auto* f = dynamic_cast<TFontInfo*>(&aStyles.InfoAt(i))) {
        f->SetStyleTemplateId(-1);
        f->SetParaStyleTemplateId(-1);
      } else if (auto* pi = dynamic_cast<TParaInfo*>(&aStyles.InfoAt(i))) {
        pi->SetStyleTemplateId(-1);
      }
    }
    return;
  }
  const TZVStyleTemplateCollection& target = FStyle->StyleTemplates();
  const TZVStyleTemplateInsertMode mode = FProps->StyleTemplateInsertMode;
  const bool ignoreSource = !FLoading && mode == TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates;
  auto sourceName = [this](TZVStyleTemplateId aId, bool& aFound) -> QString {
    aFound = false;
    if (aId < 0) return {};
    // When a names record was read it is the only source, and an identifier missing from it is not
    // looked up in the templates. The double bound covers a record that ended after a name without
    // its identifier.
    if (FNames) {
      for (std::size_t i = 0; i < FNames->Ids.size() && i < std::size_t(FNames->Names.size()); ++i)
        if (FNames->Ids[i] == aId) {
          aFound = true;
          return FNames->Names[qsizetype(i)];
        }
      return {};
    }
    if (FTemplates)
      if (const TZVStyleTemplate* t = FTemplates->FindItemById(aId)) {
        aFound = true;
        return t->Name();
      }
    return {};
  };
  auto sourceTemplate = [this](TZVStyleTemplateId aId) -> const TZVStyleTemplate* {
    return FTemplates && aId >= 0 ? FTemplates->FindItemById(aId) : nullptr;
  };
  // Besides being relinked, the styles are reformatted in two cases: a load whose templates are
  // known by name only, and an insertion that asks for the target's formatting.
  const bool apply =
      (FLoading && FNames) || (!FLoading && mode == TZVStyleTemplateInsertMode::zvstimUseTargetFormatting);
  for (int i = 0; i < aStyles.Count(); ++i) {
    TCustomZVInfo& info = aStyles.InfoAt(i);
    if (auto* para = dynamic_cast<TParaInfo*>(&info)) {
      bool found = false;
      const QString name = sourceName(para->StyleTemplateId(), found);
      const TZVStyleTemplate* t = ignoreSource ? target.NormalStyleTemplate() : target.FindItemByName(name);
      if (!t) t = target.NormalStyleTemplate();
      // The source is looked up while the style still holds the stream's identifier, because the
      // next line overwrites it.
      const TZVStyleTemplate* source = sourceTemplate(para->StyleTemplateId());
      para->SetStyleTemplateId(t ? t->Id() : -1);
      if (apply) {
        if (!FNames) TZVStyleTemplate::UpdateModifiedParaStyleProperties(source, *para);
        TZVStyleTemplate::ApplyToParaStyle(t, *para);
      }
    } else if (auto* font = dynamic_cast<TFontInfo*>(&info)) {
      bool found = false;
      const TZVStyleTemplate* paraT = nullptr;
      const TZVStyleTemplate* textT = nullptr;
      if (ignoreSource) {
        paraT = target.NormalStyleTemplate();
        // With the source ignored, only hyperlink styles keep a text template, and that one comes
        // from the target by its name.
        textT = font->Jump() ? target.FindItemByName(QStringLiteral("Hyperlink")) : nullptr;
      } else {
        paraT = target.FindItemByName(sourceName(font->ParaStyleTemplateId(), found));
        if (!paraT) paraT = target.NormalStyleTemplate();
        const QString textName = sourceName(font->StyleTemplateId(), found);
        textT = found ? target.FindItemByName(textName) : nullptr;
      }
      // The same template must not apply both as paragraph and as text template, so the paragraph
      // role wins.
      if (textT == paraT) textT = nullptr;
      // Both sources are found before the identifiers below are replaced; after that the stream's
      // numbers are gone.
      const TZVStyleTemplate* sourcePara = sourceTemplate(font->ParaStyleTemplateId());
      const TZVStyleTemplate* sourceText = sourceTemplate(font->StyleTemplateId());
      font->SetParaStyleTemplateId(paraT ? paraT->Id() : -1);
      font->SetStyleTemplateId(textT ? textT->Id() : -1);
      if (apply) {
        if (!FNames) TZVStyleTemplate::UpdateModifiedTextStyleProperties(sourceText, *font, sourcePara);
        TZVStyleTemplate::ApplyToTextStyle(textT, *font, paraT);
      }
    }
  }
}

// The style collection of each kind last read on this thread, with its line and whether reading
// it warned: bodies stored with the same sheet (the topics of one project) take a copy instead of
// reading every property again. The copy is made before anything adapts the styles read.
struct TLastStyles {
  QByteArray Line;
  std::unique_ptr<TCustomZVInfos> Styles;
  bool Warned = false;
};

// Kinds 1 and 2 use slots 0 and 1, and the remaining kind, 4, uses slot 2. The slots are per
// thread, so they need no locking.
TLastStyles& LastStyles(int aKind) {
  thread_local TLastStyles last[3];
  return last[aKind == 1 ? 0 : aKind == 2 ? 1 : 2];
}

std::unique_ptr<TCustomZVInfos> NewStyles(int aKind) {
  if (aKind == 1) return std::make_unique<TFontInfos>(nullptr);
  if (aKind == 2) return std::make_unique<TParaInfos>(nullptr);
  return std::make_unique<TZVListInfos>(nullptr);
}

// A copy of styles read, with the list identifiers they hold.
std::unique_ptr<TCustomZVInfos> CopyStyles(int aKind, const TCustomZVInfos& aSource) {
  std::unique_ptr<TCustomZVInfos> copy = NewStyles(aKind);
  auto* lists = dynamic_cast<TZVListInfos*>(copy.get());
  // List identifiers are copied only while this flag is up. It is lowered again before the copy is
  // handed out.
  if (lists) lists->FZediVeruAllowAssignListID = true;
  copy->AssignFrom(aSource);
  if (lists) lists->FZediVeruAllowAssignListID = false;
  return copy;
}

// Reads a sheet of text (1), paragraph (2) or list (4) styles. The steps are decoding or copying,
// unit conversion, relinking templates, and finally replacing the document's sheet or merging into
// it. Only the merge produces a map for the numbers in later headers.
void TReader::ReadStyles(int aKind, const QByteArray& aLine) {
  if (!FStyle) return;
  // When a load may change units, the document's sheet moves to those of the stream, and the later
  // conversion of the styles then has nothing to do. In other cases the styles are converted to
  // the sheet's units instead.
  if ((aKind == 1 || aKind == 2) && FLoading && FOptions.Contains(TZVFOption::zvfoCanChangeUnits) &&
      FGlobal.Units != FStyle->Units)
    FStyle->ConvertToDifferentUnits(FGlobal.Units);
  const TZVFReaderStyleMode mode = !FProps      ? TZVFReaderStyleMode::zvf_sInsertMerge
                                   : aKind == 1 ? FProps->ZVFTextStylesReadMode
                                                : FProps->ZVFParaStylesReadMode;
  if (aLine.isEmpty() || mode == TZVFReaderStyleMode::zvf_sIgnore) return;
  std::unique_ptr<TCustomZVInfos> styles;
  TLastStyles& last = LastStyles(aKind);
  // The comparison is on the undecoded line, so a match saves decoding as well as parsing. The
  // remembered warning is raised again, because this read may report to another list than the one
  // that first parsed the data.
  if (last.Styles && last.Line == aLine) {
    styles = CopyStyles(aKind, *last.Styles);
    if (last.Warned) Warn(TZVFWarning::zvfwUnknownStyleProperties);
  } else {
    // Emptied first, so a failure while parsing cannot leave old styles paired with a new line.
    last.Styles.reset();
    styles = NewStyles(aKind);
    vlx::rtl::TBytesStream stream(DataBytes(aLine));
    vlx::componentstream::TReader reader(stream);
    bool warned = false;
    reader.SetOnError([this, &warned](vlx::componentstream::TReader&, const QString&, bool& aHandled) {
      Warn(TZVFWarning::zvfwUnknownStyleProperties);
      warned = true;
      aHandled = true;
    });
    if (reader.NextValue() != vlx::componentstream::TValueType::vaCollection) Fail();
    // Reading a collection must not alter the document's default Unicode style, so it is saved and
    // put back.
    const std::int32_t defUnicode = FStyle->DefUnicodeStyle;
    ReadStyleCollection(reader, *styles);
    FStyle->DefUnicodeStyle = defUnicode;
    last.Styles = CopyStyles(aKind, *styles);
    last.Line = aLine;
    last.Warned = warned;
  }
  if (FGlobal.Units != FStyle->Units) styles->ConvertToDifferentUnits(*FStyle, FGlobal.Units, FStyle->Units);
  // Skipped on a load that took over the stream's templates, since the identifiers in the styles
  // already refer to them.
  if (!FLoading || !FTemplatesRead) AssignTemplates(*styles, aKind);
  std::unique_ptr<TZVIntegerList>& map = aKind == 1 ? FGlobal.TextMap : aKind == 2 ? FGlobal.ParaMap : FGlobal.ListMap;
  // A map that exists already belongs to this read or to one around it. The first sheet of each
  // kind that makes a map decides, and replacing the map later would change the meaning of numbers
  // already in use.
  if (styles->Count() == 0 || map) return;
  if (FLoading) {
    if (aKind == 1) FStyle->SetTextStyles(static_cast<TFontInfos&>(*styles));
    else if (aKind == 2) FStyle->SetParaStyles(static_cast<TParaInfos&>(*styles));
    else {
      TZVListInfos& lists = FStyle->ListStyles();
      const bool allow = lists.FZediVeruAllowAssignListID;
      lists.FZediVeruAllowAssignListID = true;
      FStyle->SetListStyles(static_cast<TZVListInfos&>(*styles));
      lists.FZediVeruAllowAssignListID = allow;
    }
    return;
  }
  map = std::make_unique<TZVIntegerList>();
  const TZVStyleMergeMode merge = mode == TZVFReaderStyleMode::zvf_sInsertMap ? TZVStyleMergeMode::zvs_merge_Map
                                                                              : TZVStyleMergeMode::zvs_merge_SmartMerge;
  TCustomZVInfos* target = aKind == 1   ? static_cast<TCustomZVInfos*>(&FStyle->TextStyles())
                           : aKind == 2 ? static_cast<TCustomZVInfos*>(&FStyle->ParaStyles())
                                        : static_cast<TCustomZVInfos*>(&FStyle->ListStyles());
  // A list style added by the merge keeps the stream's list identifier, so the same list inserted
  // again (the next topic of the project) finds it instead of adding another copy.
  TZVListInfos& lists = FStyle->ListStyles();
  const bool allow = lists.FZediVeruAllowAssignListID;
  if (aKind == 4) lists.FZediVeruAllowAssignListID = true;
  try {
    // Paragraph and list styles are merged with the text style map at hand, so it helps them only
    // if the text styles came earlier in the stream. The flag is restored on both paths, because
    // the sheet outlives this read.
    target->MergeWith(*styles, merge, *map, aKind == 1 ? nullptr : FGlobal.TextMap.get());
  } catch (...) {
    lists.FZediVeruAllowAssignListID = allow;
    throw;
  }
  lists.FZediVeruAllowAssignListID = allow;
}

}  // namespace

// Adds a warning to the outermost read on this thread, once per kind. The kind's value picks a
// bit, so value 2 tests and sets 4. The position is that of the outer read's current line, even if
// a nested read raised the warning.
void ReportZVFWarning(TZVFWarning aWarning) {
  TWarningSink* sink = ActiveSink();
  const unsigned bit = 1u << unsigned(aWarning);
  if (!sink || (sink->Seen & bit)) return;
  sink->Seen |= bit;
  const TWarningText text = TextOf(aWarning);
  sink->List.Add(text.Kind, vlx::rtl::TReadPosition::AtOffset(sink->Offset), QString::fromLatin1(text.Text));
}

// --- entry points ---

bool ReadZVFStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, int aIndex, std::int32_t aParaNo,
                   bool aAllowReplaceStyles, bool aAppendMode, bool aEditFlag, TColor& aColor,
                   TZVFBackground* aBackground, TZVLayoutInfo* aLayout, TZVFReadResult& aResult,
                   vlx::rtl::TReadWarnings& aWarnings, TZVStyleTemplateCollection* aReadStyleTemplates,
                   TZVFStyleTemplateNames* aReadStyleTemplateNames) {
  aResult = TZVFReadResult{};
  InstallBuiltInDocumentOperations();
  // An index outside the document means its end, so callers need not check it.
  if (aIndex > aData.ItemCount() || aIndex < 0) aIndex = aData.ItemCount();
  TZVDataRootProperties* props = aData.RootProperties();
  if (props && aAllowReplaceStyles) {
    if (aData.GetAbsoluteRootData() == &aData) props->ClearDocProperties();
    if (auto* extras = props->GetExtraDocuments())
      for (auto& entry : *extras)
        if (entry.second) entry.second->Clear();
  }
  TWarningScope warnings(aWarnings);
  bool ok = false;
  bool templatesRead = false;
  // Must be set up before the reader, which takes a reference to its data, and must outlive it.
  TMappingsScope mappings(aData);
  TZVMarkerList* markers = aData.GetMarkers(true);
  if (markers) aData.LockRecalcMarkers();
  try {
    // Created inside the try block, so an error it throws for reads nested too deeply is reported
    // like any other failed read.
    vlx::rtl::TNestingGuard depth(ReadDepth(), vlx::rtl::ReadLimits().MaxDocumentNesting);
    const QByteArray buffer = aStream.ReadRest();
    TReader reader(aData, aAllowReplaceStyles, aAppendMode, aEditFlag, aColor, aBackground, aLayout, aResult,
                   aReadStyleTemplates, aReadStyleTemplateNames, mappings.Data(), warnings.OwnSink());
    ok = reader.Run(buffer, aIndex, aParaNo);
    templatesRead = reader.TemplatesRead();
    if (aResult.ZVFInserted) {
      const int last = aResult.Index + aResult.NonFirstItemsAdded;
      // If the last inserted item is a list marker with nothing after it in its paragraph, an
      // empty text item in style 0 is added behind it, so that the paragraph has a text item
      // besides its marker.
      if (ok && last < aData.ItemCount() && aData.GetItem(last)->StyleNo == zvsListMarker) {
        const bool endsPara =
            last == aData.ItemCount() - 1 || (!aData.GetItem(last + 1)->SameAsPrev() && !aData.GetItem(last + 1)->BR());
        if (endsPara) {
          auto empty = TextItemClass().Create(&aData);
          empty->StyleNo = 0;
          empty->SetSameAsPrev(true);
          empty->ParaNo = aData.GetItem(last)->ParaNo;
          if (last == aData.ItemCount() - 1) {
            aData.AddItemAsIs(QString(), std::move(empty));
          } else {
            int at = last + 1;
            QString text;
            TCustomZVItemInfo* raw = empty.release();
            bool full = false;
            int newList = -1;
            if (!aData.InsertFirstZVFItem(at, text, raw, false, full, newList)) delete raw;
          }
        }
      }
      if (!aEditFlag) {
        int i = aResult.Index;
        while (i > 0 && aData.GetItem(i)->SameAsPrev()) --i;
        // Goes one item past the last one inserted, which covers the empty item added above or the
        // neighbour that follows. With Index 5 and two further items, 5 to 7 were inserted and the
        // end is 9, so item 8 is included unless the document ends earlier.
        const int end = std::min(aData.ItemCount(), aResult.Index + aResult.NonFirstItemsAdded + 2);
        std::int32_t para = 0;
        for (; i < end; ++i) {
          TCustomZVItemInfo* item = aData.GetItem(i);
          // The first item of a paragraph decides its style. The walk back above started from that
          // item, so those joined to an existing paragraph take over its number.
          if (!item->SameAsPrev()) para = item->ParaNo;
          else item->ParaNo = para;
        }
      }
    }
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Failed assertions point to programming errors and must not pass for a damaged stream.
    throw;
  } catch (const std::exception& e) {
    // The caller sees only false, so setting this variable, to whatever value, is the way to get
    // the reason into the log.
    if (qEnvironmentVariableIsSet("VLX_ZVF_DEBUG")) {
      const auto* own = dynamic_cast<const vlx::rtl::Exception*>(&e);
      qCWarning(rtl::lcDocument, "ZVF read failed: %s", own ? qPrintable(own->Message()) : e.what());
    }
    ok = false;
  }
  if (markers) aData.UnlockRecalcMarkers();
  // The event is raised once the whole read is over and the markers are unlocked, and only for a
  // successful read that changed the templates. Subdocuments stay silent.
  if (ok && props && props->UseStyleTemplates && templatesRead &&
      props->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates &&
      !aData.State.Contains(TZVState::zvstLoadingAsSubDoc))
    if (TZVDataRootEvents* events = aData.RootEvents()) events->ExecuteStyleTemplatesChange();
  return ok;
}

// The paragraph number passed here has no effect, because only append mode uses it; the first item
// follows its own header.
bool InsertZVFFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, int aIndex, TColor& aColor,
                         TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aAllowReplaceStyles,
                         vlx::rtl::TReadWarnings& aWarnings) {
  TZVFReadResult result;
  return ReadZVFStream(aData, aStream, aIndex, -1, aAllowReplaceStyles, false, false, aColor, aBackground, aLayout,
                       result, aWarnings);
}

bool LoadZVFFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, TColor& aColor, TZVFBackground* aBackground,
                       TZVLayoutInfo* aLayout, vlx::rtl::TReadWarnings& aWarnings,
                       TZVStyleTemplateCollection* aReadStyleTemplates,
                       TZVFStyleTemplateNames* aReadStyleTemplateNames) {
  // The document is emptied before anything is read, so a failed load does not bring the old
  // content back.
  aData.Clear();
  TZVFReadResult result;
  return ReadZVFStream(aData, aStream, 0, -1, true, false, false, aColor, aBackground, aLayout, result, aWarnings,
                       aReadStyleTemplates, aReadStyleTemplateNames);
}

// Adds at the end without replacing the sheet, so the stream's styles are merged and mapped.
// aParaNo of 0 or more begins a paragraph in that style; -1 continues the last one where possible.
bool AppendZVFFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, std::int32_t aParaNo, TColor& aColor,
                         TZVFBackground* aBackground, vlx::rtl::TReadWarnings& aWarnings) {
  TZVFReadResult result;
  return ReadZVFStream(aData, aStream, aData.ItemCount(), aParaNo, false, true, false, aColor, aBackground, nullptr,
                       result, aWarnings);
}

bool LoadZVF(TCustomZVData& aData, const QString& aFileName, TColor& aColor, TZVFBackground* aBackground,
             TZVLayoutInfo* aLayout, vlx::rtl::TReadWarnings& aWarnings) {
  try {
    // The file is opened before the document is cleared, so if opening throws, the result is false
    // and the document keeps its content.
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    return LoadZVFFromStream(aData, file, aColor, aBackground, aLayout, aWarnings);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vlx::formats
