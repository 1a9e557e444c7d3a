// The RTF reader's tokenizer, dispatch, group stack, destinations and text output.
#include "document/formats/rtf/rtfreader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/model/zvgraphics.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/scope_exit.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The rows come from the included file and are used as they stand: FindKeyword does a binary
// search over them, so a new row has to go in at its sorted place and the count in the assertion
// below has to change with it.
constexpr TZVRTFsymbol KeywordRows[] = {
#include "document/formats/rtf/rtfreaderkeywords.inc"
};

// Compares bytes as unsigned, in the manner of strcmp. The sort check and FindKeyword both use
// this function, so the order proved at compile time is the order the search relies on.
constexpr int KeywordCompare(const char* a, const char* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

// Equal neighbours pass the check, because just a falling pair fails it. With duplicate keywords
// FindKeyword returns whichever row its halving meets first.
constexpr bool KeywordRowsSorted() {
  for (std::size_t i = 1; i < std::size(KeywordRows); ++i)
    if (KeywordCompare(KeywordRows[i - 1].Keyword, KeywordRows[i].Keyword) > 0) return false;
  return true;
}
static_assert(std::size(KeywordRows) == 406, "the control-word table has 406 rows");
static_assert(KeywordRowsSorted(), "the control-word table must be sorted by keyword");

// Returns 0 to 15, or -1 for any other byte, which callers turn into an error code.
constexpr int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Bytes 0x80..0xFF of code page 437 and of the Macintosh character set in Windows-1252.
constexpr std::uint8_t Cp437To1252[128] = {
    0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5, 0xc9, 0xe6, 0xc6,
    0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xa2, 0xa3, 0xa5, 0x3f, 0x83, 0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1,
    0xaa, 0xba, 0xbf, 0x3f, 0xac, 0xbd, 0xbc, 0xa1, 0xab, 0xbb, 0x3f, 0x3f, 0x3f, 0x7c, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b,
    0x2b, 0x7c, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2d, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b,
    0x2b, 0x2d, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x3f, 0x3f, 0x3f, 0x3f,
    0x3f, 0x3f, 0xdf, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0xb1,
    0x3f, 0x3f, 0x3f, 0x3f, 0xf7, 0x3f, 0xb0, 0xb7, 0xb7, 0x3f, 0x6e, 0xb2, 0x3f, 0xa0};
constexpr std::uint8_t MacTo1252[128] = {
    0xc4, 0xc5, 0xc7, 0xc9, 0xd1, 0xd6, 0xdc, 0xe1, 0xe0, 0xe2, 0xe4, 0xe3, 0xe5, 0xe7, 0xe9, 0xe8, 0xea, 0xeb, 0xed,
    0xec, 0xee, 0xef, 0xf1, 0xf3, 0xf2, 0xf4, 0xf6, 0xf5, 0xfa, 0xf9, 0xfb, 0xfc, 0x86, 0xb0, 0xa2, 0xa3, 0xa7, 0x95,
    0xb6, 0xdf, 0xae, 0xa9, 0x99, 0xb4, 0xa8, 0x3f, 0xc6, 0xd8, 0x3f, 0xb1, 0x3f, 0x3f, 0xa5, 0xb5, 0x3f, 0x3f, 0x3f,
    0x3f, 0x3f, 0xaa, 0xba, 0x3f, 0xe6, 0xf8, 0xbf, 0xa1, 0xac, 0x3f, 0x83, 0x3f, 0x3f, 0xab, 0xbb, 0x85, 0xa0, 0xc0,
    0xc3, 0xd5, 0x8c, 0x9c, 0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xf7, 0x3f, 0xff, 0x9f, 0x2f, 0x80, 0x8b, 0x9b, 0x3f,
    0x3f, 0x87, 0xb7, 0x82, 0x84, 0x89, 0xc2, 0xca, 0xc1, 0xcb, 0xc8, 0xcd, 0xce, 0xcf, 0xcc, 0xd3, 0xd4, 0x3f, 0xd2,
    0xda, 0xdb, 0xd9, 0x49, 0x88, 0x98, 0xaf, 0x3f, 0xb7, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f};

// Rewrites the string in place. Bytes below 0x80 stay as they are, and the rest index the
// 128-entry table from zero: with Cp437To1252, byte 0x81 reads entry 1 and becomes 0xfc.
void MapHighBytes(QByteArray& s, const std::uint8_t* aTable) {
  for (char& c : s) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x80) c = static_cast<char>(aTable[b - 0x80]);
  }
}

}  // namespace

const TZVRTFsymbol* RTFKeywordTable(int& aCount) {
  aCount = static_cast<int>(std::size(KeywordRows));
  return KeywordRows;
}

// The names are indexed by the numeric value of the code, so the array has to keep the order of
// the enumeration. There is no range check.
QString RTFErrorCodeName(TZVRTFErrorCode aCode) {
  static const char* const names[] = {"rtf_ec_OK",
                                      "rtf_ec_StackUnderflow",
                                      "rtf_ec_StackOverflow",
                                      "rtf_ec_UnmatchedBrace",
                                      "rtf_ec_InvalidHex",
                                      "rtf_ec_BadTable",
                                      "rtf_ec_Assertion",
                                      "rtf_ec_EndOfFile",
                                      "rtf_ec_FileOpenError",
                                      "rtf_ec_Exception",
                                      "rtf_ec_InvalidPicture",
                                      "rtf_ec_Aborted",
                                      "rtf_ec_NotRTF"};
  return QString::fromLatin1(names[static_cast<int>(aCode)]);
}

TZVRTFReader::TZVRTFReader() : FRTFState(std::make_unique<TZVRTFReaderState>()) {}

TZVRTFReader::~TZVRTFReader() = default;

// Runs at the start of a read, before the first byte is taken, so results of the previous read
// stay available until then. The event handlers are not touched.
void TZVRTFReader::Clear() {
  FTmpString.clear();
  FStyleSheet.Clear();
  FFontTable.Clear();
  FColorTable.Clear();
  FListTable.Clear();
  FListOverrideTable.Clear();
  FWarnings.Clear();
  FSaveList.clear();
  FRTFState->Reset();
  FDocProps = {};
  FText.clear();
  FTextW.clear();
  FPosition = TZVRTFPosition::rtf_ts_NewPara;
  FUseLastChar = false;
  FPicture.reset();
  FObject.reset();
  FMarkerProps.reset();
  FCodePage = FFieldCodePage = DefCodePage;
  FSkipNext = FGroup = FCurrentNestingLevel = 0;
  FForceEvenEmptyNewLine = FShpPictInserted = FObjectInserted = FAfterTableRow = false;
  FWidowOrphanControl = FSpltPgPar = false;
  // A resolution set by the caller is kept; zero is replaced so that it can't reach later
  // arithmetic.
  if (PixelsPerInch == 0) PixelsPerInch = 96;
}

void TZVRTFReader::Warn(vlx::rtl::TReadWarningKind aKind, const QString& aText) {
  // The stream is ahead of the parser by the unread part of the buffer, so that part is
  // subtracted. With the stream at 4096, 4096 bytes buffered and 100 of them consumed, the offset
  // is 4096 - 3996 = 100. Outside a read there is no stream and the offset is -1.
  const std::int64_t offset = FStream ? FStream->Position() - (FInputLength - FInputIndex) : -1;
  FWarnings.Add(aKind, vlx::rtl::TReadPosition::AtOffset(offset), aText);
}

// ---- input ----

bool TZVRTFReader::IsEOF() {
  // A character that was put back counts as input still to come, even when the buffer and the
  // stream are both used up.
  if (FUseLastChar || FInputIndex < FInputLength) return false;
  return FStream->Position() >= FStreamSize;
}

bool TZVRTFReader::GetChar(std::uint8_t& aCh) {
  // The put-back slot holds a single character, the last one delivered, so a caller can step back
  // by one and no further.
  if (FUseLastChar) {
    FUseLastChar = false;
    aCh = FLastChar;
    return true;
  }
  if (FInputIndex >= FInputLength) {
    const std::int64_t pos = FStream->Position();
    // The counter drops once per buffer refill, not per byte, so a percentage is worked out at
    // every 500th refill, which is roughly each 2 MB when reads fill the buffer. FCallProgress
    // implies a size above 20480, so the division has no zero divisor.
    if (FCallProgress && --FProgressCounter <= 0) {
      FProgressCounter = 500;
      // Adding half the size rounds to the nearest percent: position 700 of 1000 gives (70000 +
      // 500) / 1000 = 70, and 996 of 1000 gives 100.
      const int percent = static_cast<int>((pos * 100 + FStreamSize / 2) / FStreamSize);
      if (percent != FProgress) {
        FProgress = percent;
        OnProgress(*this, TZVRTFProgressStage::zvprtfprRunning, percent);
      }
    }
    const std::int64_t want = std::min<std::int64_t>(4096, FStreamSize - pos);
    FInputLength = want > 0 ? static_cast<int>(FStream->Read(FInput.data(), want)) : 0;
    FInputIndex = 0;
    // An empty read is reported as end of input. The length is set to zero so that a negative
    // result can't upset the index checks or the offset in Warn.
    if (FInputLength <= 0) {
      FInputLength = 0;
      return false;
    }
  }
  aCh = static_cast<std::uint8_t>(FInput[FInputIndex++]);
  FLastChar = aCh;
  return true;
}

// Only a failure to open the file becomes rtf_ec_FileOpenError; trouble while reading is reported
// by ReadFromStream with its own codes. A failed assertion is rethrown ahead of the wider handler.
TZVRTFErrorCode TZVRTFReader::ReadFromFile(const QString& aFileName) {
  std::unique_ptr<vlx::rtl::TFileStream> file;
  try {
    file = std::make_unique<vlx::rtl::TFileStream>(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return EC::rtf_ec_FileOpenError;
  }
  return ReadFromStream(*file);
}

TZVRTFErrorCode TZVRTFReader::ReadFromStream(vlx::rtl::TStream& aStream) {
  FStream = &aStream;
  // The size is taken once and bounds both IsEOF and the refills in GetChar, so bytes added to the
  // stream during the read are not seen.
  FStreamSize = aStream.Size();
  Clear();
  // GetChar reads up to 4096 bytes straight into this buffer, so the two sizes have to agree.
  FInput.resize(4096);
  FInputLength = FInputIndex = 0;
  FCallProgress = FStreamSize > 20480 && OnProgress;
  // Drops the stream pointer on each way out, including a rethrown assertion, since the stream
  // belongs to the caller and may be gone afterwards.
  const vlx::rtl::TScopeExit done([this] {
    FInput.clear();
    FStream = nullptr;
  });
  EC result = EC::rtf_ec_OK;
  // A failure of the input or of a callback is a result code; a failed assertion is a bug and goes on.
  try {
    if (FCallProgress) OnProgress(*this, TZVRTFProgressStage::zvprtfprStarting, 0);
    FProgress = 0;
    FProgressCounter = 500;
    result = ParseStream();
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    result = EC::rtf_ec_Exception;
  }
  FInput.clear();
  // The ending notice is sent after a failed parse too. An exception from it changes the result
  // just when the parse itself succeeded, so the first error is the one reported.
  try {
    if (FCallProgress) OnProgress(*this, TZVRTFProgressStage::zvprtfprEnding, 0);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    if (result == EC::rtf_ec_OK) result = EC::rtf_ec_Exception;
  }
  return result;
}

// ---- main loop ----

TZVRTFErrorCode TZVRTFReader::ParseStream() {
  EC ec = EC::rtf_ec_OK;
  std::uint8_t ch = 0;
  bool closed = false;
  // FHeader checks the opening of the input one character at a time: hStart, then hBrace after
  // '{', hWord after the backslash, and hRtf once ReadControlWord has seen the word "rtf". Input
  // that begins with something else is hPlain and is read as text.
  FHeader = THeader::hStart;
  while (ec == EC::rtf_ec_OK && !closed && !IsEOF()) {
    if (!GetChar(ch)) break;
    TZVRTFReaderState& st = *FRTFState;
    // Binary data goes through untouched, ahead of all other tests, because its bytes may equal
    // braces, backslashes or line ends. HandleChar counts the bytes and switches back to normal.
    if (st.ris == TRTFris::risBin) {
      ec = HandleChar(ch);
      continue;
    }
    // Line breaks in the source carry no meaning in RTF. They are dropped before the hex and skip
    // handling, so they neither break a pair of hex digits nor use up a character to be skipped.
    if (ch == '\n' || ch == '\r') continue;
    // The two digits after \' arrive here one per turn of the loop. For \'e9 the value goes from 0
    // to 14 and then to 14 * 16 + 9 = 233, which is handled as one character.
    if (st.ris == TRTFris::risHex) {
      const int d = HexDigit(ch);
      if (d < 0) return EC::rtf_ec_InvalidHex;
      FHexValue = static_cast<std::uint8_t>((FHexValue << 4) | d);
      if (++FHexDigits == 2) {
        st.ris = TRTFris::risNorm;
        const std::uint8_t b = FHexValue;
        FHexValue = 0;
        FHexDigits = 0;
        // A hex escape counts as one character of the ANSI fallback after a Unicode character, so
        // it lowers the skip count once instead of producing text.
        if (FSkipNext > 0) --FSkipNext;
        else ec = HandleChar(b);
      }
      continue;
    }
    // Leading blanks leave the header state at hStart and are still passed on as text. The state
    // is settled before the character is processed, so unsuitable input is refused before a group
    // is pushed or a keyword dispatched.
    if (FHeader != THeader::hRtf && !(FHeader == THeader::hStart && (ch == ' ' || ch == '\t'))) {
      // Plain text stays text; a group or control word without the header would lose what follows it.
      if (FHeader == THeader::hStart)
        FHeader = ch == '{' ? THeader::hBrace : ch == '\\' ? THeader::hBad : THeader::hPlain;
      else if (FHeader == THeader::hBrace) FHeader = ch == '\\' ? THeader::hWord : THeader::hBad;
      else if (FHeader == THeader::hPlain && (ch == '\\' || ch == '{')) FHeader = THeader::hBad;
      if (FHeader == THeader::hBad) return EC::rtf_ec_NotRTF;
    }
    switch (ch) {
      case '\\':
        ec = ReadControlWord();
        if (FHeader == THeader::hBad) return EC::rtf_ec_NotRTF;
        break;
      case '{':
        // A fallback does not reach across a group boundary, so whatever is left of the skip count
        // is dropped at either brace.
        FSkipNext = 0;
        ec = PushState();
        break;
      case '}':
        FSkipNext = 0;
        ec = PopState();
        // The group that closes the outermost level ends the document; bytes after it are not
        // read.
        if (ec == EC::rtf_ec_OK && FGroup == 0) closed = true;
        break;
      default:
        if (FSkipNext > 0) --FSkipNext;
        else ec = HandleChar(ch);
    }
  }
  if (ec != EC::rtf_ec_OK) return ec;
  UpdateMarker();
  // Tables still open here had no end that the handler accepted. Each level gets a forced end,
  // whose answer is ignored.
  for (int i = 0; i < FCurrentNestingLevel; ++i) RaiseTableEvent(TZVRTFTableEventKind::zvf_tbl_TableForcedEnd);
  FCurrentNestingLevel = 0;
  // The colour table holds one entry too many: one is added on entry and one more at each ';'. A
  // table with two ';' therefore has three entries here and keeps two.
  FColorTable.RemoveLast();
  if (FGroup > 0) return EC::rtf_ec_UnmatchedBrace;
  // Text that is not inside any group has had no closing brace to flush it, so plain text input is
  // sent out here.
  if (!FText.isEmpty()) return AppendChar(0, true, true);
  return EC::rtf_ec_OK;
}

// Reads what follows a backslash: either a single non-letter, or a run of letters with an optional
// signed number and an optional delimiter. One character is read past the end of the word, and
// that one is put back unless it is a space.
TZVRTFErrorCode TZVRTFReader::ReadControlWord() {
  FParam = 0;
  std::uint8_t ch = 0;
  if (IsEOF() || !GetChar(ch)) return EC::rtf_ec_EndOfFile;
  if (FHeader == THeader::hWord && !IsLetter(ch)) FHeader = THeader::hBad;
  if (FHeader == THeader::hBad) return EC::rtf_ec_NotRTF;
  // Control symbols are one character long. They take no number and swallow no space, so a blank
  // after one stays in the text.
  if (!IsLetter(ch)) return DispatchKeyword(QByteArray(1, static_cast<char>(ch)), 0, false);
  QByteArray word(1, static_cast<char>(ch));
  bool more = false;
  // "more" turns false at the end of the input, which tells the later steps that ch holds nothing
  // new and must not be put back.
  while ((more = !IsEOF() && GetChar(ch)) && IsLetter(ch)) {
    if (word.size() < 64) word += static_cast<char>(ch);  // no keyword is longer; keeps the word bounded
  }
  bool negative = false, hasParam = false;
  if (more && ch == '-') {
    negative = true;
    more = !IsEOF() && GetChar(ch);
  }
  std::int64_t value = 0;
  bool overflow = false;
  while (more && ch >= '0' && ch <= '9') {
    hasParam = true;
    if (!overflow) {
      value = value * 10 + (ch - '0');
      // The limit lets 2147483648 through because it is valid with a minus sign. Digits after an
      // overflow are still consumed, or they would appear as text.
      if (value > 2147483648LL) overflow = true;
    }
    more = !IsEOF() && GetChar(ch);
  }
  if (hasParam) {
    if (negative) value = -value;
    // Values outside the int range become 0 and are not clamped: 2147483648 gives 0, while
    // -2147483648 is kept.
    if (overflow || value > 2147483647LL || value < -2147483648LL) value = 0;
    FParam = static_cast<int>(value);
  }
  // One space after a control word is its delimiter and vanishes. Any other character is the start
  // of what follows and goes back to the main loop.
  if (more && ch != ' ') UngetChar();
  if (FHeader == THeader::hWord) {
    // The first word has to be exactly "rtf"; a longer word that merely starts with it is
    // rejected. Its number is not checked.
    FHeader = word == "rtf" ? THeader::hRtf : THeader::hBad;
    if (FHeader == THeader::hBad) return EC::rtf_ec_NotRTF;
  }
  return DispatchKeyword(word, FParam, hasParam);
}

// Returns a row index, or -1 when the word is not in the table. The key is read up to its first
// zero byte, which is why DispatchKeyword keeps words containing one away from here.
int TZVRTFReader::FindKeyword(const QByteArray& aKeyword) const {
  int lo = 0, hi = static_cast<int>(std::size(KeywordRows)) - 1;
  const char* key = aKeyword.constData();
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = KeywordCompare(KeywordRows[mid].Keyword, key);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// Each control word and symbol passes through here. The translation handler sees it first, then
// the table decides between a character, a destination, a property and a special action; words
// missing from the table are offered to the character properties.
TZVRTFErrorCode TZVRTFReader::DispatchKeyword(const QByteArray& aKeyword, int aParam, bool aHasParam) {
  EC ec = EC::rtf_ec_OK;
  if (OnTranslateKeyword) {
    QByteArray text;
    bool doDefault = true;
    OnTranslateKeyword(*this, aKeyword, aParam, aHasParam, text, doDefault);
    // Text supplied by the handler is treated like text from the file, so it lands in whatever
    // destination is current.
    for (char c : text) {
      ec = HandleChar(static_cast<std::uint8_t>(c));
      if (ec != EC::rtf_ec_OK) return ec;
    }
    if (!doDefault) return ec;
  }
  const int index = aKeyword.contains('\0') ? -1 : FindKeyword(aKeyword);
  TZVRTFReaderState& st = *FRTFState;
  if (index < 0) {
    if (st.rds == TRTFrds::rdsNorm && st.CharProps().CanParseKeyword(aKeyword)) {
      // The pending text is sent out before the property changes, otherwise it would be reported
      // with formatting that comes after it.
      ec = AppendChar(0, false, true);
      if (ec != EC::rtf_ec_OK) return ec;
      st.CharProps().ParseKeyword(aKeyword, aParam, aHasParam);
    } else if (FSkipDestIfUnk) {
      st.rds = TRTFrds::rdsSkip;
    }
    FSkipDestIfUnk = false;
    return EC::rtf_ec_OK;
  }
  // The mark applies to the next control word only. It is cleared before the switch because the
  // special keyword that sets it is handled inside the switch.
  FSkipDestIfUnk = false;
  const TZVRTFsymbol& row = KeywordRows[index];
  switch (row.Kwd) {
    case TZVRTFKeywordType::rtf_kwd_Char:
      // A character written as a keyword counts as one character of a Unicode fallback, just like
      // a plain byte.
      if (FSkipNext > 0) {
        --FSkipNext;
        return EC::rtf_ec_OK;
      }
      return HandleChar(static_cast<std::uint8_t>(row.Idx));
    case TZVRTFKeywordType::rtf_kwd_WideChar:
      if (FSkipNext > 0) {
        --FSkipNext;
        return EC::rtf_ec_OK;
      }
      // With a Unicode handler, body text gets the UTF-16 value in DefValue. Elsewhere the ANSI
      // substitute in Idx is used, and a row whose Idx is zero has none and yields nothing.
      if (st.rds == TRTFrds::rdsNorm && OnNewUnicodeText) return HandleUnicodeChar(static_cast<char16_t>(row.DefValue));
      if (row.Idx != 0) return HandleChar(static_cast<std::uint8_t>(row.Idx));
      return EC::rtf_ec_OK;
    case TZVRTFKeywordType::rtf_kwd_Dest: return EnterDestination(row.Idx, 0);
    case TZVRTFKeywordType::rtf_kwd_Prop: {
      // A row marked UseDef ignores the number in the file. For the others the default stands in
      // when the file gives no number, so an explicit 0 is still passed on as 0.
      const int param = (row.UseDef || !aHasParam) ? row.DefValue : aParam;
      // A character style changes the run as well: the text before it keeps the style it had.
      if (st.rds == TRTFrds::rdsNorm && (row.AffectTo == TZVRTFKeywordAffect::rtf_af_CharProp ||
                                         row.AffectTo == TZVRTFKeywordAffect::rtf_af_BothProp ||
                                         row.Idx == static_cast<int>(TZVRTFPropId::CharStyle))) {
        ec = AppendChar(0, false, true);
        if (ec != EC::rtf_ec_OK) return ec;
      }
      return ApplyProperty(static_cast<TZVRTFPropId>(row.Idx), param);
    }
    case TZVRTFKeywordType::rtf_kwd_Spec: FParam = aHasParam ? aParam : 0; return HandleSpecialKeyword(row.Idx);
  }
  // Reached when a row's type matches none of the cases, which means the table and the enumeration
  // disagree.
  return EC::rtf_ec_BadTable;
}

TZVRTFErrorCode TZVRTFReader::HandleSpecialKeyword(int aIdx) {
  TZVRTFReaderState& st = *FRTFState;
  const bool skipping = st.rds == TRTFrds::rdsSkip || st.rds == TRTFrds::rdsUpr;
  switch (aIdx) {
    case 0:
      // Accepted in skipped destinations too, because braces inside the binary bytes would
      // otherwise be taken for groups. A count of zero or less leaves the state normal, as there
      // would be no byte to end it.
      if (FParam > 0) {
        FBin = FParam;
        st.ris = TRTFris::risBin;
      }
      return EC::rtf_ec_OK;
    case 1:
      // In skipped groups the two digits are left to be dropped as ordinary characters, so
      // malformed ones there can't fail the read.
      if (!skipping) {
        st.ris = TRTFris::risHex;
        FHexValue = 0;
        FHexDigits = 0;
      }
      return EC::rtf_ec_OK;
    case 2:
      if (!skipping) FSkipDestIfUnk = true;
      return EC::rtf_ec_OK;
  }
  return EC::rtf_ec_BadTable;
}

// ---- groups ----

TZVRTFErrorCode TZVRTFReader::PushState() {
  // The limit bounds the memory that deeply nested input can claim and is tested before anything
  // changes.
  if (static_cast<int>(FSaveList.size()) >= MaxGroupDepth) return EC::rtf_ec_StackOverflow;
  auto saved = std::make_unique<TZVRTFReaderState>();
  // The saved copy is the outer group's state. The current object stays in use and so starts with
  // all the settings of the group around it.
  saved->Assign(*FRTFState);
  FSaveList.push_back(std::move(saved));
  TZVRTFReaderState& st = *FRTFState;
  st.ris = TRTFris::risNorm;
  ++FGroup;
  // A group directly inside the style sheet is one style. It starts as paragraph style 0, and the
  // keywords that follow can change that; PopState copies the collected formatting into it.
  if (st.rds == TRTFrds::rdsStyleSheet) {
    TZVRTFStyleSheetEntry& e = FStyleSheet.Add();
    e.Number = 0;
    e.StyleType = TZVRTFStyleSheetType::rtf_sst_Par;
    st.rds = TRTFrds::rdsStyleSheetEntry;
    FTmpString.clear();
  }
  return EC::rtf_ec_OK;
}

// Closes from the innermost level outwards. When the handler refuses an end, the loop stops and
// the level stays as it is, so callers that need zero set it themselves.
void TZVRTFReader::EndOpenTables() {
  while (FCurrentNestingLevel > 0) {
    if (!RaiseTableEvent(TZVRTFTableEventKind::zvf_tbl_TableEnd)) break;
    --FCurrentNestingLevel;
  }
}

// Closes a group in a fixed order: text goes out under the inner formatting, the destination is
// finished, and then the outer state is restored. "source" refers to the top of the stack, so the
// entry has to stay there until the end.
TZVRTFErrorCode TZVRTFReader::PopState() {
  if (FSaveList.empty()) return EC::rtf_ec_StackUnderflow;
  TZVRTFReaderState& source = *FSaveList.back();
  TZVRTFReaderState& st = *FRTFState;
  if (st.rds == TRTFrds::rdsStyleSheetEntry && source.rds == TRTFrds::rdsStyleSheet && FStyleSheet.Count() > 0)
    FStyleSheet.Last().Assign(st);
  bool linkField = false;
  if (st.rds == TRTFrds::rdsFldInst) {
    // The code of a link or merge field is handed to the enclosing group, from where the later
    // result group inherits it. Other codes stay local. Trimming serves the comparison; the code
    // is stored as read.
    const QString code = st.FFieldCode.trimmed();
    linkField = IsHyperlinkField(code) || IsMergeField(code);
    if (linkField) source.FFieldCode = st.FFieldCode;
    source.FieldInserted = st.FieldInserted;
  }
  // InNote is inherited by nested groups, so it differs from the outer state just at the group
  // that opened the note.
  const bool noteEnding = st.InNote && !source.InNote;
  const bool outermost = FSaveList.size() == 1;
  EC ec = EC::rtf_ec_OK;
  if (st.rds == TRTFrds::rdsNorm) {
    if (noteEnding) {
      // Ends the last paragraph of the note. The position is then set to continue, because the
      // surrounding text resumes in the middle of its own paragraph.
      ec = AppendChar(13, false, false);
      FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
    } else if (ProcessFinalPar && outermost) {
      ec = AppendChar(13, false, false);
    } else {
      // Flushes without moving to a new line. This has to come before the state is restored, or
      // the text would take on the outer group's formatting.
      ec = AppendChar(0, false, false);
    }
    if (ec != EC::rtf_ec_OK) return ec;
  }
  if (outermost) {
    UpdateMarker();
    if (OnEndParsing) OnEndParsing(*this);
  }
  // Leaving is normally seen as a change of destination. A group nested inside a field instruction
  // has the same destination as its parent, so there a non-empty code that differs from the
  // parent's is what triggers the processing.
  if (st.rds != source.rds ||
      (st.rds == TRTFrds::rdsFldInst && !linkField && !st.FFieldCode.isEmpty() && st.FFieldCode != source.FFieldCode)) {
    ec = LeaveDestination(st.rds, source);
    if (ec != EC::rtf_ec_OK) return ec;
  }
  if (st.HFType != source.HFType && static_cast<int>(st.HFType) >= 1 && static_cast<int>(st.HFType) <= 6 &&
      OnHeaderFooter) {
    // Tables opened in the header or footer are closed before its end event, so their events still
    // fall inside it.
    EndOpenTables();
    FCurrentNestingLevel = 0;
    bool supported = true;
    OnHeaderFooter(*this, st.HFType, false, supported);
  }
  // Repeated after LeaveDestination, since processing the instruction can set the flag later than
  // the copy made above.
  if (st.rds == TRTFrds::rdsFldInst && st.FieldInserted) source.FieldInserted = true;
  const TRTFrds before = st.rds;
  st.Assign(source);
  if (noteEnding) {
    EndOpenTables();
    // The main text may itself be in a table. Its level is taken from the restored paragraph
    // properties without events, so no second start is raised for a table that is already open.
    FCurrentNestingLevel = st.ParaProps().InTable ? std::min(st.ParaProps().NestingLevel, MaxNestingLevel) : 0;
    if (FCurrentNestingLevel < 0) FCurrentNestingLevel = 0;
    if (OnNote) OnNote(*this, TZVRTFNoteEventType::rtf_ne_End, FPosition);
  }
  // The marker gathered in the rdsPN group goes to the paragraph outside it. Done before the
  // restore, it would be overwritten. Subgroups for the text before and after have other
  // destinations and don't trigger this.
  if (before == TRTFrds::rdsPN && st.rds != TRTFrds::rdsPN && FMarkerProps) {
    st.ParaProps().GetMarkerProps() = *FMarkerProps;
    FMarkerProps.reset();
  }
  FSaveList.pop_back();
  --FGroup;
  return EC::rtf_ec_OK;
}

// ---- destinations ----

TZVRTFErrorCode TZVRTFReader::EnterDestination(int aId, int aParam) {
  TZVRTFReaderState& st = *FRTFState;
  // Inside rdsUpr all destinations are ignored except id 47. That one looks outwards for the
  // nearest group that is not rdsUpr and takes over its destination, so its content is read as if
  // it stood there.
  if (st.rds == TRTFrds::rdsUpr) {
    if (aId == 47)
      for (int i = static_cast<int>(FSaveList.size()) - 1; i >= 0; --i)
        if (FSaveList[static_cast<std::size_t>(i)]->rds != TRTFrds::rdsUpr) {
          st.rds = FSaveList[static_cast<std::size_t>(i)]->rds;
          break;
        }
    return EC::rtf_ec_OK;
  }
  // Skipping is inherited by nested groups and no destination keyword can end it; it stops when
  // the state from outside is restored.
  if (st.rds == TRTFrds::rdsSkip) return EC::rtf_ec_OK;
  const TRTFrds rds = st.rds;
  const auto emit = [&](bool aMayEnd) { return AppendChar(0, aMayEnd, true); };
  switch (aId) {
    case 1: st.rds = rds == TRTFrds::rdsFldInst ? TRTFrds::rdsSkip : TRTFrds::rdsShpPict; break;
    // Content of this destination is dropped when a picture has already been inserted from the
    // other form, so that it does not appear twice.
    case 2: st.rds = (rds == TRTFrds::rdsFldInst || FShpPictInserted) ? TRTFrds::rdsSkip : TRTFrds::rdsNorm; break;
    case 3:
      if (rds == TRTFrds::rdsFldInst) {
        st.rds = TRTFrds::rdsSkip;
        break;
      }
      // FPicture is set while a picture is being collected, so meeting another one here means that
      // pictures are nested.
      if (FPicture) return EC::rtf_ec_InvalidPicture;
      if (OnNewPicture) {
        // Without a handler no picture object exists and HandleChar discards the data, while the
        // group is still parsed normally.
        FPicture = std::make_unique<TZVRTFPicture>();
        FPicture->ShpPict = rds == TRTFrds::rdsShpPict;
      }
      st.rds = TRTFrds::rdsPict;
      // The next hex digit is the upper half of a byte.
      FPicHexStrt = true;
      FPicHexVal = 0;
      break;
    case 4: st.rds = TRTFrds::rdsSkip; break;
    case 5:
      FFontTable.Clear();
      st.rds = TRTFrds::rdsFontTable;
      break;
    case 6:
      FStyleSheet.Clear();
      st.rds = OnStyleSheet ? TRTFrds::rdsStyleSheet : TRTFrds::rdsSkip;
      break;
    case 7:
      FColorTable.Clear();
      // The first entry exists before any ';' is read, so the colour values ahead of the first ';'
      // have a place to go.
      FColorTable.Add();
      st.rds = TRTFrds::rdsColorTable;
      break;
    case 12: {
      // Text in front of the bookmark is sent out first, so the bookmark event comes after it.
      const EC ec = emit(true);
      if (ec != EC::rtf_ec_OK) return ec;
      st.BmkStartName.clear();
      st.rds = TRTFrds::rdsBmkStart;
      FTmpString.clear();
      break;
    }
    case 13: st.rds = TRTFrds::rdsInfo; break;
    case 14:
    case 15:
    case 16:
      if (rds == TRTFrds::rdsInfo) {
        st.rds = aId == 14 ? TRTFrds::rdsAuthor : aId == 15 ? TRTFrds::rdsTitle : TRTFrds::rdsDocComm;
        FTmpString.clear();
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    case 17: {
      const EC ec = emit(true);
      if (ec != EC::rtf_ec_OK) return ec;
      st.rds = TRTFrds::rdsField;
      break;
    }
    case 18:
      if (rds == TRTFrds::rdsField) {
        st.FFieldCode.clear();
        st.FieldInserted = false;
        st.FieldPictureIncluded = false;
        st.InvalidFieldPicture.reset();
        st.rds = TRTFrds::rdsFldInst;
        // The code page is fixed from the font in force when the instruction starts, and a font
        // change inside it does not alter the decoding.
        FFieldCodePage = CodePageOfFont(st.CharProps().FontIndex);
      }
      break;
    case 19:
      // If the instruction already produced its content, the stored result would repeat it and is
      // skipped. Otherwise the result is read as normal text.
      if (st.FieldInserted) {
        st.rds = TRTFrds::rdsSkip;
        st.FieldInserted = false;
      } else {
        st.rds = TRTFrds::rdsNorm;
      }
      break;
    case 20: st.rds = TRTFrds::rdsNorm; break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: {
      using H = TZVRTFHeaderFooterType;
      // Eight ids map onto six kinds: 21 and 25 both give the header, 22 and 26 both give the
      // footer. For id 25 the index is 4, which is rtf_hf_Header.
      static const H kinds[] = {H::rtf_hf_Header, H::rtf_hf_Footer, H::rtf_hf_HeaderL, H::rtf_hf_FooterL,
                                H::rtf_hf_Header, H::rtf_hf_Footer, H::rtf_hf_HeaderF, H::rtf_hf_FooterF};
      const H kind = kinds[aId - 21];
      // The first header or footer of a kind wins and later ones of that kind are skipped,
      // including one reached through the other id.
      if (FHFRead[static_cast<int>(kind)]) {
        st.rds = TRTFrds::rdsSkip;
        break;
      }
      st.HFType = kind;
      FHFRead[static_cast<int>(kind)] = true;
      if (OnHeaderFooter) {
        bool supported = true;
        // The handler can decline the content through the last argument. HFType is already set by
        // then, so PopState raises the end event in that case as well.
        OnHeaderFooter(*this, kind, true, supported);
        if (!supported) st.rds = TRTFrds::rdsSkip;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    }
    case 29: {
      // Notes are not nested and are not read inside headers or footers; without a handler they
      // are skipped instead of running into the body text.
      if (!OnNote || st.InNote || st.HFType != TZVRTFHeaderFooterType::rtf_hf_MainText) {
        st.rds = TRTFrds::rdsSkip;
        break;
      }
      // The body text before the note is sent out first, and OnNote gets the position at which the
      // body will go on. Table ends are held back because the surrounding row is not finished.
      const EC ec = AppendChar(0, false, true);
      if (ec != EC::rtf_ec_OK) return ec;
      OnNote(*this, TZVRTFNoteEventType::rtf_ne_Start, FPosition);
      FPosition = TZVRTFPosition::rtf_ts_NewPara;
      st.rds = TRTFrds::rdsNorm;
      st.FFieldCode.clear();
      // A note starts outside any table even when its reference stands in a cell. The changes are
      // made to the inner state, so PopState brings the outer table settings back.
      st.ParaProps().InTable = false;
      st.ParaProps().NestingLevel = 0;
      st.InNote = true;
      FCurrentNestingLevel = 0;
      break;
    }
    case 30:
    case 31:
      if (rds == TRTFrds::rdsPN) st.rds = aId == 30 ? TRTFrds::rdsPNTextAfter : TRTFrds::rdsPNTextBefore;
      else st.rds = TRTFrds::rdsSkip;
      break;
    case 32:
      FMarkerProps = std::make_unique<TZVRTFMarkerProperties>();
      st.rds = TRTFrds::rdsPN;
      break;
    case 33:
      FCurPNSecLvl = aParam;
      st.rds = TRTFrds::rdsPNSecLvl;
      break;
    case 34:
      FListTable.Clear();
      st.rds = TRTFrds::rdsListTable;
      break;
    case 35:
      if (rds == TRTFrds::rdsListTable) {
        FListTable.Add();
        st.rds = TRTFrds::rdsList;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    case 36:
      if (rds == TRTFrds::rdsList) st.rds = TRTFrds::rdsListName;
      break;
    case 37:
      // The count is tested before a level is added, so with a limit of 9 the tenth level is the
      // first one left out. The exchange gives one warning per list, however many levels are cut.
      if (rds == TRTFrds::rdsList && FListTable.Count() > 0 &&
          FListTable.Last().Count() >= vlx::rtl::ReadLimits().MaxListLevels) {
        // Levels past the limit are left out; paragraphs of those levels get no marker.
        if (!std::exchange(FListTable.Last().LevelsCut, true))
          Warn(vlx::rtl::TReadWarningKind::Truncated,
               QStringLiteral("A list has more than %1 levels; the deeper levels are left out")
                   .arg(vlx::rtl::ReadLimits().MaxListLevels));
        st.rds = TRTFrds::rdsSkip;
      } else if (rds == TRTFrds::rdsList && FListTable.Count() > 0) {
        FListTable.Last().AddLevel();
        st.rds = TRTFrds::rdsListLevel;
      } else if (rds == TRTFrds::rdsLOLevel) {
        // The override level was already created by id 42, so this just redirects the level
        // keywords to it and adds nothing.
        st.rds = TRTFrds::rdsLOListLevel;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    case 38:
    case 39: {
      const bool text = aId == 38;
      const auto flag = text ? TZVRTFMarkerProp97::rtfmp_Text : TZVRTFMarkerProp97::rtfmp_Numbers;
      if (rds == TRTFrds::rdsListLevel || rds == TRTFrds::rdsLOListLevel) {
        TZVRTFListLevel97* level = CurrentListLevel(rds == TRTFrds::rdsLOListLevel);
        // Records that the property occurred in the file, which an empty text alone would not
        // show.
        if (level) level->DefinedProperties97.Add(flag);
        if (rds == TRTFrds::rdsListLevel) st.rds = text ? TRTFrds::rdsListLevelText : TRTFrds::rdsListLevelNumbers;
        else st.rds = text ? TRTFrds::rdsLOListLevelText : TRTFrds::rdsLOListLevelNumbers;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    }
    case 40:
      FListOverrideTable.Clear();
      st.rds = TRTFrds::rdsLOTable;
      break;
    case 41:
      if (rds == TRTFrds::rdsLOTable) {
        FListOverrideTable.Add();
        st.rds = TRTFrds::rdsLO;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    case 42:
      if (rds == TRTFrds::rdsLO && FListOverrideTable.Count() > 0 &&
          FListOverrideTable.Last().Count() >= vlx::rtl::ReadLimits().MaxListLevels) {
        if (!std::exchange(FListOverrideTable.Last().LevelsCut, true))
          Warn(vlx::rtl::TReadWarningKind::Truncated,
               QStringLiteral("A list override has more than %1 levels; the deeper levels are left out")
                   .arg(vlx::rtl::ReadLimits().MaxListLevels));
        st.rds = TRTFrds::rdsSkip;
      } else if (rds == TRTFrds::rdsLO && FListOverrideTable.Count() > 0) {
        FListOverrideTable.Last().AddNew();
        st.rds = TRTFrds::rdsLOLevel;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    case 43:
      if (OnNewObject) {
        FObject = std::make_unique<TZVRTFObject>();
        st.rds = TRTFrds::rdsObject;
      } else {
        // Without an object handler the group is read as normal text, so a result inside it still
        // reaches the document.
        st.rds = TRTFrds::rdsNorm;
      }
      break;
    case 44:
      if (rds == TRTFrds::rdsObject) {
        st.rds = TRTFrds::rdsObjData;
        // Cleared for each object, because id 45 uses it to decide whether the result that follows
        // is a duplicate to skip or the content to show.
        FObjectInserted = false;
        FPicHexStrt = true;
        FPicHexVal = 0;
      } else {
        st.rds = TRTFrds::rdsSkip;
      }
      break;
    case 45: st.rds = FObjectInserted ? TRTFrds::rdsSkip : TRTFrds::rdsNorm; break;
    case 46: st.rds = TRTFrds::rdsUpr; break;
    case 47: st.rds = TRTFrds::rdsSkip; break;
    default: return EC::rtf_ec_BadTable;
  }
  return EC::rtf_ec_OK;
}

// Returns the level that is being filled, the last one of the last list or override, or null when
// there is none. Callers have to check for null, since keywords can occur in any order.
TZVRTFListLevel97* TZVRTFReader::CurrentListLevel(bool aOverride) {
  if (aOverride) {
    if (FListOverrideTable.Count() == 0) return nullptr;
    TZVRTFListOverrideLevel97* level = FListOverrideTable.Last().GetLastLevel();
    return level ? &level->ListLevel() : nullptr;
  }
  if (FListTable.Count() == 0 || FListTable.Last().Count() == 0) return nullptr;
  return &FListTable.Last().LastLevel();
}

// The first character of a level text or number list is its length. Everything after that many
// characters is cut, such as a closing ';', which HandleChar stores along with the rest.
void TZVRTFReader::CutLevelText() {
  const TRTFrds rds = FRTFState->rds;
  const bool text = rds == TRTFrds::rdsListLevelText || rds == TRTFrds::rdsLOListLevelText;
  TZVRTFListLevel97* level =
      CurrentListLevel(rds == TRTFrds::rdsLOListLevelText || rds == TRTFrds::rdsLOListLevelNumbers);
  if (!level) return;
  if (text) {
    // With a length of 2 followed by five characters, 1 + 2 = 3 characters remain. A length beyond
    // the end cuts nothing, and an empty text is skipped because it has no first character.
    if (!level->Text.isEmpty()) level->Text.truncate(1 + level->Text.at(0).unicode());
  } else if (!level->Numbers.isEmpty()) {
    // The cast keeps a length of 0x80 or more from becoming negative.
    level->Numbers.truncate(1 + static_cast<std::uint8_t>(level->Numbers.at(0)));
  }
}

// Finishes a destination while the inner state is still current; PopState restores the outer one
// afterwards. Destinations without a case need no finishing, and an error returned here stops the
// parse.
TZVRTFErrorCode TZVRTFReader::LeaveDestination(TRTFrds aDest, TZVRTFReaderState& aSource) {
  switch (aDest) {
    case TRTFrds::rdsFontTable:
      // The pending bytes are decoded together, so a character of two bytes in a double-byte code
      // page stays whole. The charset suffixes are removed after this, when the last name is
      // complete as well.
      if (FFontTable.Count() > 0) FFontTable.Last().Name += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      FFontTable.RemoveCharsetSuffixes();
      break;
    case TRTFrds::rdsStyleSheet:
      // Links between styles are worked out once all entries have been read, and before the
      // handler sees the table.
      FStyleSheet.CalculateLinks();
      if (OnStyleSheet) OnStyleSheet(*this);
      break;
    case TRTFrds::rdsStyleSheetEntry:
      if (FStyleSheet.Count() > 0) FStyleSheet.Last().Name += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      break;
    case TRTFrds::rdsPict: return FinishPicture();
    case TRTFrds::rdsObject: FObject.reset(); break;
    case TRTFrds::rdsObjData: {
      // Text read before the object goes out first, so the object event comes at the right place
      // in the sequence.
      const EC ec = AppendChar(0, false, true);
      if (ec != EC::rtf_ec_OK) return ec;
      return RaiseNewObject();
    }
    case TRTFrds::rdsBmkStart: {
      TZVRTFReaderState& st = *FRTFState;
      // Appended and not assigned, because Unicode characters may already have put the first part
      // of the name there. The properties below follow the same rule.
      st.BmkStartName += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      if (OnBookmarkStart) OnBookmarkStart(*this, st.BmkStartName);
      st.BmkStartName.clear();
      break;
    }
    case TRTFrds::rdsAuthor:
    case TRTFrds::rdsTitle:
    case TRTFrds::rdsDocComm: {
      QString& target = aDest == TRTFrds::rdsAuthor  ? FDocProps.Author
                        : aDest == TRTFrds::rdsTitle ? FDocProps.Title
                                                     : FDocProps.Comments;
      target += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      break;
    }
    case TRTFrds::rdsField: return FinishField();
    case TRTFrds::rdsFldInst: return ReadFieldInstruction();
    case TRTFrds::rdsListLevelText:
    case TRTFrds::rdsLOListLevelText:
    case TRTFrds::rdsListLevelNumbers:
    case TRTFrds::rdsLOListLevelNumbers: CutLevelText(); break;
    default: break;
  }
  (void)aSource;
  return EC::rtf_ec_OK;
}

// ---- characters ----

TZVRTFErrorCode TZVRTFReader::HandleChar(std::uint8_t aCh) {
  // Routes one decoded byte to the current destination; destinations without a case drop it. The
  // binary flag is read once at the start, so the countdown at the end matches the way the byte
  // was treated.
  TZVRTFReaderState& st = *FRTFState;
  EC ec = EC::rtf_ec_OK;
  const bool bin = st.ris == TRTFris::risBin;
  switch (st.rds) {
    case TRTFrds::rdsNorm: {
      const bool lineEnd = OnUpdateMarker && (aCh == 10 || aCh == 13);
      // The marker is brought up to date before the line end is sent and again for the paragraph
      // that follows.
      if (lineEnd) UpdateMarker();
      ec = AppendChar(aCh, true, true);
      if (lineEnd) UpdateMarker();
      break;
    }
    case TRTFrds::rdsFontTable:
      // The ';' that ends a font name is left out, as are bytes that come before any font has been
      // defined.
      if (aCh != ';' && FFontTable.Count() > 0) FTmpString += static_cast<char>(aCh);
      break;
    case TRTFrds::rdsColorTable:
      // Other characters have no meaning here. Each ';' finishes one colour and opens the entry
      // for the next, the last of which ParseStream removes.
      if (aCh == ';') FColorTable.Add();
      break;
    case TRTFrds::rdsStyleSheetEntry:
      if (aCh != ';') FTmpString += static_cast<char>(aCh);
      break;
    case TRTFrds::rdsPict:
      if (FPicture) {
        if (bin) FPicture->Data += static_cast<char>(aCh);
        else ec = ReadPictureHex(aCh);
      }
      break;
    case TRTFrds::rdsObjData:
      if (FObject) {
        if (bin) {
          FObject->Data += static_cast<char>(aCh);
        } else {
          // Two digits make one byte: 'A' stores 0xA0, and a following '3' adds 0xA3 to the data.
          // A character that is no hex digit, a blank included, ends the read with an error.
          const int d = HexDigit(aCh);
          if (d < 0) return EC::rtf_ec_InvalidPicture;
          if (FPicHexStrt) {
            FPicHexVal = static_cast<std::uint8_t>(d << 4);
            FPicHexStrt = false;
          } else {
            FObject->Data += static_cast<char>(FPicHexVal | d);
            FPicHexStrt = true;
          }
        }
      }
      break;
    case TRTFrds::rdsBmkStart:
    case TRTFrds::rdsAuthor:
    case TRTFrds::rdsTitle:
    case TRTFrds::rdsDocComm:
      // Text past the limit is dropped without an error, so an overlong title or name does not
      // fail the document.
      if (FTmpString.size() < MaxFieldCode) FTmpString += static_cast<char>(aCh);
      break;
    case TRTFrds::rdsFldInst:
      if (st.FFieldCode.size() < MaxFieldCode)
        st.FFieldCode += AnsiToUnicode(QByteArray(1, static_cast<char>(aCh)), FFieldCodePage);
      break;
    case TRTFrds::rdsPNTextAfter:
    case TRTFrds::rdsPNTextBefore:
      if (FMarkerProps) {
        QString& t = st.rds == TRTFrds::rdsPNTextAfter ? FMarkerProps->TextAfter : FMarkerProps->TextBefore;
        if (t.size() < 256) t += AnsiToUnicode(QByteArray(1, static_cast<char>(aCh)), GetCurrentCodePage());
      }
      break;
    case TRTFrds::rdsListName:
      if (FListTable.Count() > 0 && FListTable.Last().Name.size() < 1024)
        FListTable.Last().Name += static_cast<char>(aCh);
      break;
    case TRTFrds::rdsListLevelText:
    case TRTFrds::rdsLOListLevelText:
      if (TZVRTFListLevel97* l = CurrentListLevel(st.rds == TRTFrds::rdsLOListLevelText); l && l->Text.size() < 256)
        l->Text += AnsiToUnicode(QByteArray(1, static_cast<char>(aCh)), GetCurrentCodePage());
      break;
    case TRTFrds::rdsListLevelNumbers:
    case TRTFrds::rdsLOListLevelNumbers:
      if (TZVRTFListLevel97* l = CurrentListLevel(st.rds == TRTFrds::rdsLOListLevelNumbers);
          l && l->Numbers.size() < 256)
        l->Numbers += static_cast<char>(aCh);
      break;
    default: break;
  }
  // Counts in every destination, skipped ones included, otherwise the end of the binary data would
  // be missed. With a count of 3 the third byte brings it to 0 and the state back to normal.
  if (bin && --FBin < 1) st.ris = TRTFris::risNorm;
  return ec;
}

TZVRTFErrorCode TZVRTFReader::HandleUnicodeChar(char16_t aCh) {
  TZVRTFReaderState& st = *FRTFState;
  // ANSI bytes read earlier are decoded and added ahead of the Unicode character, which keeps the
  // order: "Caf" waiting in FTmpString followed by U+00E9 gives "Café".
  const auto intoTarget = [&](QString& aTarget) {
    if (aTarget.size() >= MaxFieldCode) return;
    aTarget += AnsiToUnicode(FTmpString, FCodePage);
    aTarget += QChar(aCh);
    FTmpString.clear();
  };
  switch (st.rds) {
    case TRTFrds::rdsNorm: {
      CheckTableNesting(true);
      if (SkipHiddenText && st.CharProps().Hidden) return EC::rtf_ec_OK;
      if (!OnNewUnicodeText) return EC::rtf_ec_OK;
      // FText and FTextW are not filled at the same time. The waiting ANSI text is sent out first,
      // and AppendChar does the same in the other direction, so the order of the characters
      // survives.
      if (!FText.isEmpty()) {
        const EC ec = AppendChar(0, false, false);
        if (ec != EC::rtf_ec_OK) return ec;
      }
      if (aCh != 0) FTextW += QChar(aCh);
      return EC::rtf_ec_OK;
    }
    case TRTFrds::rdsFontTable:
      if (aCh != u';' && FFontTable.Count() > 0) intoTarget(FFontTable.Last().Name);
      break;
    case TRTFrds::rdsStyleSheetEntry:
      if (FStyleSheet.Count() > 0) intoTarget(FStyleSheet.Last().Name);
      break;
    case TRTFrds::rdsBmkStart: intoTarget(st.BmkStartName); break;
    case TRTFrds::rdsAuthor: intoTarget(FDocProps.Author); break;
    case TRTFrds::rdsTitle: intoTarget(FDocProps.Title); break;
    case TRTFrds::rdsDocComm: intoTarget(FDocProps.Comments); break;
    case TRTFrds::rdsFldInst:
      if (st.FFieldCode.size() < MaxFieldCode) st.FFieldCode += QChar(aCh);
      break;
    case TRTFrds::rdsPNTextAfter:
    case TRTFrds::rdsPNTextBefore:
      if (FMarkerProps) {
        QString& t = st.rds == TRTFrds::rdsPNTextAfter ? FMarkerProps->TextAfter : FMarkerProps->TextBefore;
        if (t.size() < 256) t += QChar(aCh);
      }
      break;
    case TRTFrds::rdsListLevelText:
    case TRTFrds::rdsLOListLevelText:
      if (TZVRTFListLevel97* l = CurrentListLevel(st.rds == TRTFrds::rdsLOListLevelText); l && l->Text.size() < 256)
        l->Text += QChar(aCh);
      break;
    default: break;
  }
  return EC::rtf_ec_OK;
}

// Handles a character given by number. Where the destination takes Unicode, the number of fallback
// characters to ignore is set as well; where it does not, the fallback may be replaced by a
// converted byte.
void TZVRTFReader::ApplyUnicode(int aParam) {
  TZVRTFReaderState& st = *FRTFState;
  // The number may be written as a signed 16-bit value: -10179 becomes 0xD83D. Values beyond the
  // BMP arrive as two surrogates in two calls and are joined by being appended one after the
  // other.
  const auto unit = static_cast<char16_t>(static_cast<std::uint32_t>(aParam) & 0xFFFF);
  const int skip = st.CharProps().SkipAnsiCount;
  switch (st.rds) {
    case TRTFrds::rdsNorm:
      // Without a Unicode handler nothing is skipped, so the ANSI fallback in the file becomes the
      // text.
      if (OnNewUnicodeText) {
        FSkipNext = skip;
        (void)HandleUnicodeChar(unit);
      }
      break;
    case TRTFrds::rdsFontTable:
    case TRTFrds::rdsStyleSheetEntry:
    case TRTFrds::rdsBmkStart:
    case TRTFrds::rdsAuthor:
    case TRTFrds::rdsTitle:
    case TRTFrds::rdsDocComm:
    case TRTFrds::rdsFldInst:
    case TRTFrds::rdsPNTextAfter:
    case TRTFrds::rdsPNTextBefore:
    case TRTFrds::rdsListLevelText:
    case TRTFrds::rdsLOListLevelText:
      FSkipNext = skip;
      (void)HandleUnicodeChar(unit);
      break;
    case TRTFrds::rdsStyleSheet:
    case TRTFrds::rdsShpPict:
    case TRTFrds::rdsObjData:
    case TRTFrds::rdsInfo:
    case TRTFrds::rdsField:
    case TRTFrds::rdsListTable:
    case TRTFrds::rdsListName:
    case TRTFrds::rdsListLevelNumbers:
    case TRTFrds::rdsLOTable:
    case TRTFrds::rdsLOListLevelNumbers:
      // The character is converted to the document's code page in place of the fallback, which is
      // then skipped. HandleChar ignores FSkipNext, so the converted bytes are not swallowed
      // themselves. With a skip count of zero nothing is added.
      if (skip >= 1) {
        FSkipNext = skip;
        for (char c : UnicodeToAnsi(QString(QChar(unit)))) (void)HandleChar(static_cast<std::uint8_t>(c));
      }
      break;
    default: break;
  }
}

// ---- code pages ----

QString TZVRTFReader::AnsiToUnicode(const QByteArray& s, TZVCodePage aCodePage) const {
  return AnsiToUnicodeCP(aCodePage, s);
}

QByteArray TZVRTFReader::UnicodeToAnsi(const QString& s) const { return UnicodeToAnsiCP(FCodePage, s); }

TZVCodePage TZVRTFReader::CodePageOfFont(int aFontIndex) const {
  // An index that is not in the font table falls back to the code page of the document.
  if (!FFontTable.Valid(aFontIndex)) return FCodePage;
  const TFontCharset charset = FFontTable.Get(aFontIndex).Charset;
  // Charsets without a code page of their own read in the document's.
  if (charset == DEFAULT_CHARSET || charset == ANSI_CHARSET) return FCodePage;
  const TZVCodePage cp = CodePageOfCharset(charset);
  return cp == 0 ? FCodePage : cp;
}

TZVCodePage TZVRTFReader::GetCurrentCodePage() const { return CodePageOfFont(FRTFState->CharProps().FontIndex); }

// A setting on the paragraph overrides the document; a paragraph without one takes the document's
// value.
bool TZVRTFReader::GetWidowOrphanControl(const TZVRTFParaProperties& aParaProps) const {
  switch (aParaProps.WidowOrphanControl) {
    case TZVRTFParaWidowOrphanControl::rtf_woc_On: return true;
    case TZVRTFParaWidowOrphanControl::rtf_woc_Off: return false;
    default: return FWidowOrphanControl;
  }
}

// ---- output ----

TZVRTFErrorCode TZVRTFReader::AppendChar(std::uint8_t aCh, bool aMayEndTables, bool aCheckTables) {
  // Table events come before the test for hidden text, so skipped text still opens and closes
  // tables correctly.
  if (aCheckTables) CheckTableNesting(aMayEndTables);
  TZVRTFReaderState& st = *FRTFState;
  if (SkipHiddenText && st.CharProps().Hidden) return EC::rtf_ec_OK;
  if (TabAsSeparateChar && aCh == 9) {
    // Flushing before and after makes the tab a run of its own. The first flush also empties
    // FTextW, so the tab can be added to FText directly.
    EC ec = AppendChar(0, false, false);
    if (ec != EC::rtf_ec_OK) return ec;
    FText += '\t';
    return AppendChar(0, false, false);
  }
  // The value 0 means flush and stay on the line, while 10 and 13 also set how the next run
  // starts. None of the three is stored as text.
  if (aCh == 0 || aCh == 10 || aCh == 13) {
    const TZVRTFPosition next = aCh == 10   ? TZVRTFPosition::rtf_ts_NewPara
                                : aCh == 13 ? TZVRTFPosition::rtf_ts_NewLine
                                            : TZVRTFPosition::rtf_ts_ContinuePara;
    return FlushPendingText(next);
  }
  if (!FTextW.isEmpty()) {
    const EC ec = AppendChar(0, false, false);
    if (ec != EC::rtf_ec_OK) return ec;
  }
  FText += static_cast<char>(aCh);
  return EC::rtf_ec_OK;
}

// Sends the waiting text with the position it started at, then works out the position of the next
// run.
TZVRTFErrorCode TZVRTFReader::FlushPendingText(TZVRTFPosition aNextPos) {
  if (!FTextW.isEmpty() && FRTFState->rds == TRTFrds::rdsNorm) CheckTableNesting(true);
  // Taken before EmitText, which empties both buffers.
  const bool pending = !FText.isEmpty() || !FTextW.isEmpty();
  TZVRTFPosition next = aNextPos;
  const EC ec = EmitText(FPosition, next);
  if (ec != EC::rtf_ec_OK) return ec;
  // A line break sets the new position directly. Otherwise, sent text means the next run continues
  // the line, while with nothing sent EmitText hands back the old position. A new line followed by
  // an empty flush therefore is still a new line when its text arrives.
  if (aNextPos != TZVRTFPosition::rtf_ts_ContinuePara) FPosition = next;
  else if (pending) FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
  else FPosition = next;
  return EC::rtf_ec_OK;
}

TZVRTFErrorCode TZVRTFReader::FinalizeParaProps() {
  try {
    FRTFState->ParaProps().Finalize();
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    // An exception other than a failed assertion is turned into a code, so the caller can end the
    // parse in the usual way.
    return EC::rtf_ec_Aborted;
  }
  return EC::rtf_ec_OK;
}

TZVRTFErrorCode TZVRTFReader::EmitText(TZVRTFPosition aPos, TZVRTFPosition& aNextPos) {
  const bool pending = !FText.isEmpty() || !FTextW.isEmpty();
  // Nothing is waiting here. A continued line has nothing to report, and a line not yet started
  // keeps its position for later. If a break follows, the code goes on and reports an empty line.
  // FForceEvenEmptyNewLine switches these shortcuts off.
  if (!FForceEvenEmptyNewLine && !pending) {
    if (aPos == TZVRTFPosition::rtf_ts_ContinuePara) return EC::rtf_ec_OK;
    if (aNextPos == TZVRTFPosition::rtf_ts_ContinuePara) {
      aNextPos = aPos;
      return EC::rtf_ec_OK;
    }
  }
  try {
    // The handler reads the paragraph properties during its event, so they are completed first.
    FRTFState->ParaProps().Finalize();
    if (OnNewUnicodeText && !FTextW.isEmpty()) {
      OnNewUnicodeText(*this, FTextW, aPos);
    } else if (OnNewText) {
      const int font = FRTFState->CharProps().FontIndex;
      if (FFontTable.Valid(font)) {
        // The bytes of these two charsets are converted to Windows-1252 in the waiting text
        // itself, just before the handler receives it.
        if (FFontTable.Get(font).Charset == 254) MapHighBytes(FText, Cp437To1252);
        if (FFontTable.Get(font).Charset == 77) MapHighBytes(FText, MacTo1252);
      }
      if (!FText.isEmpty() || aPos != TZVRTFPosition::rtf_ts_ContinuePara) OnNewText(*this, FText, aPos);
    }
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return EC::rtf_ec_Aborted;
  }
  FText.clear();
  FTextW.clear();
  // Something has been reported since the last table event, which lets SetHidden flush again.
  FAfterTableRow = false;
  return EC::rtf_ec_OK;
}

void TZVRTFReader::SetHidden(bool aHidden) {
  TZVRTFReaderState& st = *FRTFState;
  // Inside a style definition this is a plain property and there is no text to send out.
  if (st.rds == TRTFrds::rdsStyleSheetEntry) {
    st.CharProps().Hidden = aHidden;
    return;
  }
  const bool starting = aHidden && !st.CharProps().Hidden;
  // A line that has started without text is reported now, before the hidden state takes over. When
  // nothing is waiting, the flag is set ahead of the flush so the empty run counts as hidden;
  // otherwise the waiting text goes out under the old setting.
  FForceEvenEmptyNewLine = aHidden;
  if (starting && FText.isEmpty() && FTextW.isEmpty()) st.CharProps().Hidden = true;
  // Directly after a row or table end the forced flush is left out, since it would report an empty
  // line there.
  if (!FAfterTableRow) (void)AppendChar(0, false, false);
  FForceEvenEmptyNewLine = false;
  st.CharProps().Hidden = aHidden;
}

void TZVRTFReader::CheckTableNesting(bool aMayEndTables) {
  const TZVRTFParaProperties& p = FRTFState->ParaProps();
  if (p.NoTableEv) aMayEndTables = false;
  // The level from the file is limited to MaxNestingLevel, which also bounds the number of events
  // raised below.
  const int level = p.InTable ? std::clamp(p.NestingLevel, 0, MaxNestingLevel) : 0;
  const int start = FCurrentNestingLevel;
  int current = start;
  // Going from level 0 to 2 raises two starts, with FCurrentNestingLevel at 1 and then at 2. The
  // level is raised before the event, so the handler sees the table being opened.
  while (level > current) {
    ++current;
    FCurrentNestingLevel = current;
    RaiseTableEvent(TZVRTFTableEventKind::zvf_tbl_TableStart);
  }
  // Ends are raised innermost first, and the level drops after the event, so the handler sees the
  // table being closed. A refused end leaves the level up, and a later call tries again.
  if (aMayEndTables && level < start) {
    while (current > level) {
      if (!RaiseTableEvent(TZVRTFTableEventKind::zvf_tbl_TableEnd)) break;
      --current;
      FCurrentNestingLevel = current;
    }
  }
  FCurrentNestingLevel = current;
}

// Returns the handler's answer. With no handler the event counts as processed, so the nesting
// level still follows the document.
bool TZVRTFReader::RaiseTableEvent(TZVRTFTableEventKind aKind) {
  bool processed = true;
  UpdateMarker();
  if (OnTable) OnTable(*this, aKind, processed);
  FAfterTableRow = aKind == TZVRTFTableEventKind::zvf_tbl_TableEnd ||
                   aKind == TZVRTFTableEventKind::zvf_tbl_TableForcedEnd ||
                   aKind == TZVRTFTableEventKind::zvf_tbl_RowEnd;
  return processed;
}

void TZVRTFReader::UpdateMarker() {
  // Without a handler the marker's own properties are left alone too, because they are refreshed
  // just for this event.
  if (!OnUpdateMarker) return;
  TZVRTFReaderState& st = *FRTFState;
  if (st.ParaProps().HasMarker()) st.ParaProps().MarkerProps->UpdateFrom(st.CharProps());
  OnUpdateMarker(*this);
}

// An index outside the table gives clNone with aValid false, so callers can tell a missing entry
// from a defined colour.
TColor TZVRTFReader::ColorEntry(int aIndex, bool& aValid) const {
  aValid = FColorTable.Valid(aIndex);
  return aValid ? FColorTable.Get(aIndex) : clNone;
}

// The comparison is case-sensitive and looks at the start of the code, so leading blanks have to
// be trimmed first, as PopState does.
bool TZVRTFReader::IsHyperlinkField(const QString& aFieldCode) {
  return aFieldCode.startsWith(u"HYPERLINK") || aFieldCode.startsWith(u"REF") || aFieldCode.startsWith(u"PAGEREF");
}

bool TZVRTFReader::IsMergeField(const QString& aFieldCode) { return aFieldCode.startsWith(u"MERGEFIELD"); }

}  // namespace vlx::formats
