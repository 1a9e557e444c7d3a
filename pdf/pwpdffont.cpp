/*
 * Turns a requested font into what a PDF needs for it: a descriptor, composite font dictionaries,
 * a ToUnicode map and the embedded font file or a subset of it. The constructor resolves the
 * installed face, measures it in thousandths of an em and builds the names. Text then comes in
 * through AddUsedGlyphs or AddUsedCharacters, which fill glyph lists that share one index. The
 * functions that write dictionaries, maps and subsets read those lists, so they belong after the
 * last text has been added. The subset tag is fixed the first time it is asked for.
 */
#include "pdf/pwpdffont.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "pdf/pwdocutils.h"
#include "pdf/pwpdfcontent.h"
#include "pdf/pwttfsubset.h"
#include "platform/fonts/fontface.h"
#include "platform/fonts/fontlibrary.h"
#include "platform/fonts/ttcmap.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::pdf {

namespace {

// A bounded big-endian view of one table: values outside it read as 0.
struct TTableView {
  // Only the upper end is checked on reads, so offsets must not be negative. A missing table is an
  // empty array and reads as zeros throughout.
  QByteArray Data;
  bool Has(int aEnd) const { return Data.size() >= aEnd; }
  int U16(int aOffset) const {
    return aOffset + 2 <= Data.size() ? qFromBigEndian<quint16>(Data.constData() + aOffset) : 0;
  }
  int S16(int aOffset) const {
    return aOffset + 2 <= Data.size() ? qFromBigEndian<qint16>(Data.constData() + aOffset) : 0;
  }
  std::int32_t S32(int aOffset) const {
    return aOffset + 4 <= Data.size() ? qFromBigEndian<qint32>(Data.constData() + aOffset) : 0;
  }
  int Byte(int aOffset) const { return aOffset < Data.size() ? static_cast<unsigned char>(Data[aOffset]) : 0; }
};

// A code of page 1252 as Unicode; 0 for the five it leaves unassigned.
char32_t Cp1252ToUnicode(int aCode) {
  // Unassigned codes show up as C1 control characters, which the range test turns into 0. Code
  // 0x80 decodes to U+20AC and passes, while 0x81 gives U+0081 and becomes 0.
  const char32_t u = vlx::rtl::DecodeWindows1252(QByteArray(1, char(aCode))).at(0).unicode();
  return u >= 0x80 && u < 0xA0 ? 0 : u;
}

const char* const kSymbolNames[] = {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings", "Marlett"};

// Compares the whole name, ignoring case, so "wingdings" matches but a longer name that merely
// starts with it does not.
bool IsSymbolName(const QString& aName) {
  for (const char* name : kSymbolNames)
    if (aName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Windows pitch-and-family bits of a face: 1 variable pitch (TMPF_FIXED_PITCH), 4 TrueType, the
// family in the high nibble (0x10 roman, 0x20 swiss, 0x30 modern, 0x40 script, 0x50 decorative).
int PitchAndFamily(const TTableView& aOs2, const TTableView& aPost) {
  // Either source is enough: a nonzero isFixedPitch in the post table, or a PANOSE proportion of 9
  // (monospaced) in the OS/2 table.
  const bool fixed = aPost.S32(12) != 0 || (aOs2.Has(42) && aOs2.Byte(35) == 9);
  int family = 0;
  const int familyType = aOs2.Byte(32);
  const int serifStyle = aOs2.Byte(33);
  const int familyClass = aOs2.S16(30) >> 8;
  // The first match wins, so fixed pitch overrides any style. PANOSE type 2 with serif style 0 or
  // 1 says nothing about serifs and falls through to the family class. A variable-pitch face with
  // type 2 and serif style 11 gets 0x20, and the result is 1 | 4 | 0x20 = 0x25.
  if (fixed) family = 0x30;
  else if (familyType == 3 || familyClass == 10) family = 0x40;
  else if (familyType == 4 || familyType == 5 || familyClass == 12) family = 0x50;
  else if (familyType == 2 && serifStyle >= 2 && serifStyle <= 10) family = 0x10;
  else if (familyType == 2 && serifStyle >= 11) family = 0x20;
  else if ((familyClass >= 1 && familyClass <= 5) || familyClass == 7) family = 0x10;
  else if (familyClass == 8) family = 0x20;
  return (fixed ? 0 : 1) | 4 | family;
}

// Keeps the low 16 bits as exactly four uppercase digits, so 0x2F becomes 002F. The fixed width
// matters because GetCMap joins several of these without separators.
QString HexWord(unsigned aValue) {
  return QStringLiteral("%1").arg(aValue & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QString StyleSuffix(bool aBold, bool aItalic) {
  if (!aBold && !aItalic) return QString();
  return QStringLiteral(",") + (aBold ? QStringLiteral("Bold") : QString()) +
         (aItalic ? QStringLiteral("Italic") : QString());
}

// Delphi's general float text with a point.
QString GeneralNumber(double aValue) {
  // Also catches negative zero, which LoadFontMetrics produces for a descent of 0 and which would
  // otherwise print with a minus sign.
  if (aValue == 0) return QStringLiteral("0");
  return QString::number(aValue, 'g', 15);
}

}  // namespace

bool IsNamedFace(const vlx::fonts::TFontFace* aFace, const QString& aName) {
  return aFace && aFace->Family().compare(aName, Qt::CaseInsensitive) == 0;
}

int CharsetOfSystemCodePage() {
  // The ANSI code page of this platform is 1252.
  static const int charset = [] {
    const int codePage = 1252;
    // Maps code pages to Windows charset numbers. With 1252 the default branch applies, so the
    // result is 0, the ANSI charset.
    switch (codePage) {
      case 874: return 222;
      case 932: return 128;
      case 936: return 134;
      case 949: return 129;
      case 950: return 136;
      case 1250: return 238;
      case 1251: return 204;
      case 1253: return 161;
      case 1254: return 162;
      case 1255: return 177;
      case 1256: return 178;
      case 1257: return 186;
      case 1258: return 163;
      case 1361: return 130;
      default: return 0;
    }
  }();
  return charset;
}

// Provisional line metrics by rule of thumb; LoadFontMetrics replaces them when a face was found.
// The divisions are between integers: size 12 gives a strikeout size of 12 / 20 = 0 and an
// underscore size of 1.
TpwPDFFontInfo::TpwPDFFontInfo(const TFont& aFont) {
  const int size = int(std::lround(aFont.Size));
  const int height = int(std::lround(double(size) * ScreenPPI() / 72.0));
  FfiStrikeoutSize = size / 20;
  FfiStrikeoutPosition = height / 5;
  FfiUnderscoreSize = size / 10;
}

TpwPDFFont::TpwPDFFont(const TFont& aFont, int aFontObjRef, bool aIsCID, bool aSubset, bool aCharset)
    : TpwPDFFont(aFont, aFontObjRef, aIsCID, aSubset, aCharset, vlx::fonts::TFontLibrary::Default()) {}

TpwPDFFont::TpwPDFFont(const TFont& aFont, int aFontObjRef, bool aIsCID, bool aSubset, bool aCharset,
                       vlx::fonts::TFontLibrary& aLibrary)
    : FLibrary(aLibrary), FFont(aFont), FFontInfo(std::make_unique<TpwPDFFontInfo>(aFont)) {
  FFontInfo->FfiFontObjRef = aFontObjRef;
  // The order from here on matters. The metrics need the face, CanEmbed needs the font type set by
  // LoadFontMetrics, and the glyph map test needs both the encoding and the subset flag.
  FFace = FLibrary.Face(FFont.Name, FFont.Bold, FFont.Italic);
  LoadFontMetrics(aSubset, aCharset);
  BuildBaseFontName();
  FSubset = aSubset;
  FEmbedded = aSubset && CanEmbed();
  FFontEncoding = aIsCID ? TpwFontEncoding::feCID : TpwFontEncoding::feWinAnsi;
  if (FFontInfo->FfiType == TpwFontType::ftTrueType && FFontEncoding == TpwFontEncoding::feWinAnsi && FSubset)
    BuildGlyphMapFromCmap();
}

TpwPDFFont::~TpwPDFFont() = default;

// Turning subsetting on also asks for embedding, but turning it off leaves embedding as it was.
// FSubset can be true while FEmbedded is false, when the face cannot be embedded.
void TpwPDFFont::SetSubset(bool aValue) {
  FSubset = aValue;
  if (aValue) SetEmbedded(true);
}

void TpwPDFFont::SetEmbedded(bool aValue) { FEmbedded = aValue && CanEmbed(); }

bool TpwPDFFont::CanEmbed() const {
  // Only TrueType outlines go into a FontFile2 stream.
  return FFontInfo->FfiType == TpwFontType::ftTrueType && FFace && !FFace->FileBytes().isEmpty() &&
         FFace->HasGlyfTable();
}

// Has a side effect: a requested charset of 1 (default) is replaced in FFont when exactly one
// charset is supported. LoadFontMetrics calls it for that effect and ignores the result.
bool TpwPDFFont::IsEmbeddableTrueType(bool aCharset) {
  if (!FFace || FFace->FileBytes().isEmpty() || !FFace->HasGlyfTable()) return false;
  if (!aCharset) return true;
  std::vector<int> charsets;
  FLibrary.GetFontCharsets(FFont.Name, charsets);
  // The library's list for the family name comes first; the face's own list is used only when that
  // is empty.
  if (charsets.empty()) charsets = FFace->Charsets();
  if (FFont.Charset == 1 && charsets.size() == 1) {
    FFont.Charset = charsets.front();
    return true;
  }
  // With several charsets, a request for 1 stands for the system code page's charset, which is 0
  // here. A list of 0 and 204 therefore succeeds, and FFont keeps its 1.
  const int wanted = FFont.Charset == 1 ? CharsetOfSystemCodePage() : FFont.Charset;
  return std::find(charsets.begin(), charsets.end(), wanted) != charsets.end();
}

// Converts font design units to thousandths of an em: an advance of 1229 in a 2048-unit face gives
// 600.1, rounded to 600. Without a face the width is 0.
int TpwPDFFont::GlyphWidth(std::uint32_t aGlyph) const {
  if (!FFace) return 0;
  return int(std::lround(FFace->GlyphAdvanceUnits(aGlyph) * 1000.0 / FFace->UnitsPerEm()));
}

void TpwPDFFont::LoadFontMetrics(bool aSubset, bool aCharset) {
  TpwPDFFontInfo& info = *FFontInfo;
  if (!FFace) return;
  const TTableView os2{FFace->Table("OS/2")};
  const TTableView hhea{FFace->Table("hhea")};
  const TTableView head{FFace->Table("head")};
  const TTableView post{FFace->Table("post")};
  const double units = FFace->UnitsPerEm();
  const auto toGlyphSpace = [&](double aDesign) { return aDesign * 1000.0 / units; };

  const int pitchAndFamily = PitchAndFamily(os2, post);
  const bool variablePitch = pitchAndFamily & 1;
  // Read before IsEmbeddableTrueType runs below, so it sees the charset as requested. Any one of
  // the three signs is enough.
  const bool symbolCharset =
      FFont.Charset == 2 || IsSymbolName(FFont.Name) || vlx::fonts::CmapIsSymbol(FFace->Table("cmap"));
  // Italic can be declared in the OS/2 selection bits or the head style bits, or come from a slant
  // the library adds to an upright face.
  const bool italic = (os2.U16(62) & 1) || (head.U16(44) & 2) || FFace->SyntheticItalic;

  // Every installed face is a TrueType or OpenType face: the type stays TrueType either way.
  IsEmbeddableTrueType(aCharset);
  info.FfiType = TpwFontType::ftTrueType;
  info.FfiIsFixedPitch = !variablePitch;

  const double spaceWidth = GlyphWidth(FFace->GlyphIndex(U' '));
  // A fixed-pitch font's widest glyph is its space, subset or not.
  if (info.FfiIsFixedPitch) info.FfiMaxWidth = int(std::lround(spaceWidth));
  // Slot 0 of the widths is code 32. Symbol fonts usually keep their glyphs at U+F000 plus the
  // code, so 0x41 is tried as U+F041 first and goes through page 1252 only if that has no glyph.
  for (int code = 32; code <= 255; ++code) {
    const char32_t u = symbolCharset && FFace->GlyphIndex(0xF000 + char32_t(code)) != 0 ? 0xF000 + char32_t(code)
                                                                                        : Cp1252ToUnicode(code);
    info.FfiWidths[size_t(code - 32)] = u == 0 ? 0 : toGlyphSpace(FFace->GlyphAdvanceUnits(FFace->GlyphIndex(u)));
  }

  // Starts as 32 (nonsymbolic) plus 1 (fixed pitch), and each bit is added or removed at most
  // once. Subtracting 28 swaps 32 for 4 (symbolic). A variable-pitch roman italic gives 33 - 1 + 2
  // + 64 = 98.
  int flags = 33;
  if (variablePitch) flags -= 1;
  if (pitchAndFamily & 0x10) flags += 2;
  if (pitchAndFamily & 0x40) flags += 8;
  if (symbolCharset) flags -= 28;
  if (italic) flags += 64;
  info.FfiFlags = flags;

  // The Windows ascent and descent end at byte 78, so a shorter OS/2 table falls back to hhea. Its
  // descender is normally negative and is negated to match the OS/2 sign.
  const bool hasOs2 = os2.Has(78);
  const double ascent = hasOs2 ? os2.U16(74) : hhea.S16(4);
  const double descent = hasOs2 ? os2.U16(76) : -hhea.S16(6);
  info.FfiAscent = toGlyphSpace(ascent);
  // PDF wants the descent below the baseline as a negative number, whatever sign the font used.
  info.FfiDescent = -std::abs(toGlyphSpace(descent));
  info.FfiCapHeight = info.FfiAscent;
  // Rounded once, from the exact values.
  if (hasOs2) info.FfiAvgWidth = int(std::lround(toGlyphSpace(os2.S16(2))));
  // Without a usable OS/2 table only the bold bit of head is left, giving 700 or 400. Emboldening
  // added by the library forces 700.
  int weight = hasOs2 ? os2.U16(4) : ((head.U16(44) & 1) ? 700 : 400);
  if (FFace->SyntheticBold) weight = 700;
  info.FfiFontWeight = weight;
  if (variablePitch) info.FfiMaxWidth = int(std::lround(toGlyphSpace(hhea.U16(10))));

  // The box is built from the ascent, descent and widest advance, not from glyph outlines, so
  // FfiMaxWidth must be final by this point.
  info.FfiFontBBox.Top = int(std::lround(info.FfiAscent));
  info.FfiFontBBox.Right = info.FfiMaxWidth;
  info.FfiFontBBox.Bottom = int(std::lround(info.FfiDescent));

  // Outline metrics: the italic angle in whole degrees (tenths divided), the line metrics at the
  // font's size.
  info.FfiItalicAngle = int(std::trunc(post.S32(4) / 65536.0 * 10)) / 10;
  info.FfiStemV = 78;
  const double size = std::lround(FFont.Size);
  // Design units scaled by size over units per em: 100 units in a 2048-unit face at size 12 give
  // about 0.59. Without OS/2, the underline thickness stands in for the strikeout and its position
  // is a quarter of the em.
  info.FfiStrikeoutSize = size * (hasOs2 ? os2.S16(26) : post.S16(10)) / units;
  info.FfiStrikeoutPosition = size * (hasOs2 ? os2.S16(28) : units / 4) / units;
  info.FfiUnderscoreSize = size * post.S16(10) / units;
  info.FfiUnderscorePosition = size * post.S16(8) / units;
}

// Spaces are dropped and styles follow a comma, so bold Times New Roman becomes
// TimesNewRoman,Bold. Symbol never takes a suffix. The embedded name uses the face's real family
// and leaves out synthetic styles, since the font file does not contain them.
void TpwPDFFont::BuildBaseFontName() {
  FBaseFont = FFont.Name;
  FBaseFont.remove(QLatin1Char(' '));
  if (FFont.Name != QLatin1String("Symbol")) FBaseFont += StyleSuffix(FFont.Bold, FFont.Italic);
  FEmbeddedBaseFont = FBaseFont;
  if (FFace) {
    FEmbeddedBaseFont = FFace->Family();
    FEmbeddedBaseFont.remove(QLatin1Char(' '));
    FEmbeddedBaseFont +=
        StyleSuffix(FFace->Bold() && !FFace->SyntheticBold, FFace->Italic() && !FFace->SyntheticItalic);
  }
}

// Lists the font's mapped glyphs in advance, reading the cmap from the extracted font at offset 0.
// This does not mark them as used; AddUsedCharacters does that as text arrives.
void TpwPDFFont::BuildGlyphMapFromCmap() {
  QByteArray whole;
  GetFontFile2(whole);
  const QByteArray cmap = FontTable(whole, 0, "cmap");
  for (const vlx::fonts::TCmapEntry& e :
       vlx::fonts::ReadCmapFormat4(cmap, vlx::fonts::TCmapChoice::cmFirstUnicodeOrSymbol))
    AddGlyph(e.Glyph, QString(QChar(e.Code)));
}

int TpwPDFFont::WidthOfGlyph(std::uint16_t aGlyph) const {
  auto found = FIndexOfGlyph.find(aGlyph);
  return found != FIndexOfGlyph.end() ? FWidths[size_t(found->second)] : GlyphWidth(aGlyph);
}

// Returns the index of the glyph in the lists, adding it if new. A glyph that is already listed
// keeps its first text, and the new text is ignored.
int TpwPDFFont::AddGlyph(std::uint16_t aGlyph, const QString& aText) {
  auto found = FIndexOfGlyph.find(aGlyph);
  if (found != FIndexOfGlyph.end()) return found->second;
  const int k = int(FCID.size());
  // FCID, FCharCode and FWidths are parallel: entry k of each describes the same glyph, so they
  // must grow together.
  FCID.push_back(aGlyph);
  FCharCode.push_back(aText);
  FWidths.push_back(GlyphWidth(aGlyph));
  FIndexOfGlyph.emplace(aGlyph, k);
  // Only a text of a single UTF-16 unit can be looked up by character; ligatures and surrogate
  // pairs are left out. The first glyph listed for a character stays.
  if (aText.size() == 1) FIndexOfChar.emplace(aText.front().unicode(), k);
  return k;
}

void TpwPDFFont::IncludeCharacters(const QString& aText) {
  // Works on whole code points, so a surrogate pair counts as one character. The set drops repeats
  // while the list keeps the order of first use.
  for (char32_t c : aText.toUcs4()) {
    if (c == U' ' || !FIncludedSet.insert(c).second) continue;
    FIncludedCharCode.push_back(c);
  }
}

void TpwPDFFont::AddUsedGlyphs(const QString& aText, const TpwGlyphInfoList& aGlyphList, const TpwWordArray& aLogClust,
                               bool aRightToLeft) {
  const int count = aGlyphList.Count();
  // Collects the source text behind each glyph, which later becomes its ToUnicode entry.
  std::vector<QString> texts(size_t(std::max(count, 0)));
  if (!aLogClust.empty()) {
    // The cluster array gives, for each UTF-16 unit, the glyph it belongs to. For "fi" with
    // clusters 0, 0 both letters land on glyph 0, and other glyphs of a cluster keep an empty
    // text.
    for (int i = 0; i < aText.size() && i < int(aLogClust.size()); ++i)
      if (aLogClust[size_t(i)] < count) texts[aLogClust[size_t(i)]] += aText[i];
    if (aRightToLeft)
      for (QString& t : texts) {
        // Reversed by code point rather than by UTF-16 unit, which would tear surrogate pairs
        // apart.
        QList<uint> points = t.toUcs4();
        std::reverse(points.begin(), points.end());
        t = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
      }
  } else {
    // Without clusters, glyphs and text units pair up by position, and glyphs beyond the end of
    // the text get U+0000.
    for (int k = 0; k < count; ++k) texts[size_t(k)] = k < aText.size() ? QString(aText[k]) : QString(QChar(0));
  }
  for (int k = 0; k < count; ++k) {
    const std::uint16_t id = aGlyphList.GetItem(k)->ID();
    // A glyph that is already listed is skipped entirely: its text, the included characters and
    // the glyph range stay as they are.
    if (FIndexOfGlyph.count(id)) continue;
    AddGlyph(id, texts[size_t(k)]);
    FUsedGlyphs.insert(id);
    if (FSubset) IncludeCharacters(texts[size_t(k)]);
    FFirstGlyph = std::min<int>(FFirstGlyph, id);
    FLastGlyph = std::max<int>(FLastGlyph, id);
  }
}

void TpwPDFFont::AddUsedCharacters(const QString& aText) {
  // Character tracking only serves subsetting, so other fonts record nothing here.
  if (!FSubset) return;
  for (char32_t c : aText.toUcs4()) {
    if (c == U' ' || !FIncludedSet.insert(c).second) continue;
    FIncludedCharCode.push_back(c);
    // Finds the glyph through the index AddGlyph keeps. A character without an entry is still
    // recorded and reaches the subsetter by its code point.
    auto found = FIndexOfChar.find(c);
    if (found != FIndexOfChar.end()) FUsedGlyphs.insert(FCID[size_t(found->second)]);
  }
}

// Ignores size and charset; the longer overload adds size, encoding and writing direction.
bool TpwPDFFont::IsEqual(const TFont& aFont) const {
  return aFont.Name == FFont.Name && aFont.Bold == FFont.Bold && aFont.Italic == FFont.Italic;
}

bool TpwPDFFont::IsEqual(const TFont& aFont, TpwFontEncoding aEncoding, bool aIsIdentityH) const {
  return IsEqual(aFont) && aFont.Size == FFont.Size && aEncoding == FFontEncoding && aIsIdentityH == FIsIdentityH;
}

bool TpwPDFFont::ServesRun(const vlx::fonts::TFontFace* aFace, const TFont& aFont, TpwFontEncoding aEncoding,
                           bool aIsIdentityH) const {
  if (aEncoding != FFontEncoding || aIsIdentityH != FIsIdentityH || aFont.Bold != FFont.Bold ||
      aFont.Italic != FFont.Italic)
    return false;
  // Two names that resolve to the same face object can share this font. Names are compared only
  // when either face is missing, and size plays no part.
  return aFace && FFace ? aFace == FFace.get() : aFont.Name == FFont.Name;
}

QString TpwPDFFont::SubsetTag() {
  // Computed once and cached, so glyphs added later do not change it; ask only when the text is
  // complete. Each letter is a digest byte modulo 26, so 27 gives B. The space between glyph
  // numbers keeps 1, 23 distinct from 12, 3.
  if (FSubsetTag.isEmpty()) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(BaseFont().toUtf8());
    for (std::uint16_t g : FUsedGlyphs) hash.addData(QByteArray::number(g) + ' ');
    const QByteArray digest = hash.result();
    for (int i = 0; i < 6; ++i) FSubsetTag += QChar(u'A' + static_cast<unsigned char>(digest[i]) % 26);
  }
  return FSubsetTag;
}

// Rehashes the tag with a round number until it is free, then stores and reserves it. Call it
// before writing any dictionary, because each of them takes its name prefix from the stored tag.
void TpwPDFFont::MakeSubsetTagUnique(QSet<QString>& aTaken) {
  QString tag = SubsetTag();
  for (int round = 1; aTaken.contains(tag); ++round) {
    const QByteArray digest =
        QCryptographicHash::hash((tag + QString::number(round)).toUtf8(), QCryptographicHash::Md5);
    tag.clear();
    for (int i = 0; i < 6; ++i) tag += QChar(u'A' + static_cast<unsigned char>(digest[i]) % 26);
  }
  FSubsetTag = tag;
  aTaken.insert(tag);
}

QString TpwPDFFont::TagPrefix() { return FSubset ? SubsetTag() + QLatin1Char('+') : QString(); }

// Returns only the dictionary entries; the enclosing << and >> are not included. With an Identity
// encoding the codes in the page text are two-byte CIDs, which the descendant font maps unchanged
// to glyph numbers.
QString TpwPDFFont::GetType0FontDictionary(int aFontNo, const QString& aUnicodeObjRef, const QString& aDesFontObjRef) {
  return QStringLiteral("/Type/Font/Subtype/Type0/Name/F") + QString::number(aFontNo) + QStringLiteral("/BaseFont/") +
         TagPrefix() + QString::fromLatin1(EscapePDFName(BaseFont())) +
         (FIsIdentityH ? QStringLiteral("/Encoding/Identity-H") : QStringLiteral("/Encoding/Identity-V")) +
         QStringLiteral("/ToUnicode ") + aUnicodeObjRef + QStringLiteral("/DescendantFonts [") + aDesFontObjRef +
         QStringLiteral("]\r\n");
}

// Registry and ordering are inserted directly after their keys, so they must bring their own
// delimiters, as in (Adobe).
QString TpwPDFFont::GetCIDFontDictionary(const QString& aFontDescriptorRef, const QString& aRegistry,
                                         const QString& aOrdering) {
  QString text = QStringLiteral("/Type/Font/Subtype/CIDFontType2/BaseFont/") + TagPrefix() +
                 QString::fromLatin1(EscapePDFName(BaseFont())) + QStringLiteral("/FontDescriptor ") +
                 aFontDescriptorRef + QStringLiteral("/CIDSystemInfo<</Registry") + aRegistry +
                 QStringLiteral("/Ordering") + aOrdering + QStringLiteral("/Supplement 0>>");
  if (!FFontInfo->FfiIsFixedPitch) {
    // Each glyph gets its own one-element array: glyph 36 with width 722 is written as 36[722].
    // Fixed-pitch fonts skip the table and rely on /DW alone.
    text += QStringLiteral("/W [");
    for (size_t k = 0; k < FCID.size(); ++k)
      text += QString::number(FCID[k]) + QLatin1Char('[') + QString::number(FWidths[k]) + QLatin1Char(']');
    text += QLatin1Char(']');
  }
  // For fixed pitch, the first listed glyph gives the default width unless it is zero; otherwise
  // the maximum width is used.
  const int defaultWidth =
      FFontInfo->FfiIsFixedPitch && !FWidths.empty() && FWidths[0] != 0 ? FWidths[0] : FFontInfo->FfiMaxWidth;
  text += QStringLiteral("/DW ") + QString::number(defaultWidth) + QStringLiteral("/CIDToGIDMap/Identity");
  return text;
}

QString TpwPDFFont::GetFontDescriptor(const QString& aFontFile2Obj) {
  const TpwPDFFontInfo& i = *FFontInfo;
  // The arg calls apply only to the bounding box literal, so a percent sign in the font name
  // cannot be mistaken for a placeholder.
  QString text = QStringLiteral("/Type/FontDescriptor/FontName/") + TagPrefix() +
                 QString::fromLatin1(EscapePDFName(BaseFont())) + QStringLiteral("/Flags ") +
                 QString::number(i.FfiFlags) +
                 QStringLiteral("/FontBBox [%1 %2 %3 %4]")
                     .arg(i.FfiFontBBox.Left)
                     .arg(i.FfiFontBBox.Bottom)
                     .arg(i.FfiFontBBox.Right)
                     .arg(i.FfiFontBBox.Top) +
                 QStringLiteral("/Ascent ") + GeneralNumber(i.FfiAscent) + QStringLiteral("/Descent ") +
                 GeneralNumber(i.FfiDescent) + QStringLiteral("/CapHeight ") + GeneralNumber(i.FfiCapHeight) +
                 QStringLiteral("/AvgWidth ") + QString::number(i.FfiAvgWidth) + QStringLiteral("/MaxWidth ") +
                 QString::number(i.FfiMaxWidth) + QStringLiteral("/MissingWidth ") + QString::number(i.FfiMaxWidth) +
                 QStringLiteral("/StemV ") + QString::number(i.FfiStemV) + QStringLiteral("/ItalicAngle ") +
                 QString::number(i.FfiItalicAngle) + QStringLiteral("/FontWeight ") + QString::number(i.FfiFontWeight);
  // An empty reference leaves the font file out, and the viewer then has to find the font by name.
  if (!aFontFile2Obj.isEmpty()) text += QStringLiteral("/FontFile2 ") + aFontFile2Obj;
  return text + QStringLiteral("\r\n");
}

void TpwPDFFont::GetCMap(QByteArray& aStream) {
  // With no glyphs the stream is left untouched; otherwise the map is appended to whatever it
  // already holds.
  if (FCID.empty()) return;
  QStringList entries;
  for (size_t k = 0; k < FCID.size(); ++k) {
    // A glyph inside a cluster has no text of its own: the cluster's first glyph carries it.
    if (FCharCode[k].isEmpty()) continue;
    // The target is the glyph's text as UTF-16 in hex, so "fi" becomes 00660069. Source codes are
    // glyph numbers: glyph 0x24 for A is written as <0024><0024><0041>.
    QString target;
    for (QChar c : FCharCode[k]) target += HexWord(c.unicode());
    entries.append(QLatin1Char('<') + HexWord(FCID[k]) + QStringLiteral("><") + HexWord(FCID[k]) +
                   QStringLiteral("><") + target + QStringLiteral(">\r\n"));
  }
  // The codespace spans the glyph numbers seen by AddUsedGlyphs, and the minimum keeps its lower
  // end from exceeding the upper one.
  QString text = QStringLiteral(
                     "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
                     "<</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def\r\n/CMapName /Adobe-Identity-UCS def\r\n"
                     "/CMapType 2 def\r\n1 begincodespacerange\r\n<") +
                 HexWord(unsigned(std::min(FFirstGlyph, FLastGlyph))) + QStringLiteral("><") +
                 HexWord(unsigned(FLastGlyph)) + QStringLiteral(">\r\nendcodespacerange\r\n");
  // At most 100 mappings a block.
  for (qsizetype start = 0; start < entries.size(); start += 100) {
    // The last block takes the remainder: 250 entries give blocks of 100, 100 and 50.
    const qsizetype count = std::min<qsizetype>(100, entries.size() - start);
    text += QString::number(count) + QStringLiteral(" beginbfrange\r\n");
    for (qsizetype k = start; k < start + count; ++k) text += entries[k];
    text += QStringLiteral("endbfrange\r\n");
  }
  text += QStringLiteral("endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend end");
  FPDFCMap = text;
  aStream.append(text.toLatin1());
}

void TpwPDFFont::GetFontFile2(QByteArray& aStream) {
  // Cleared first, so an empty stream tells callers that the face cannot be embedded.
  aStream.clear();
  if (!CanEmbed()) return;
  aStream = ExtractFontMember(FFace->FileBytes(), FFace->FaceIndex());
}

void TpwPDFFont::GetFontFile2Subset(QByteArray& aStream) {
  GetFontFile2(aStream);
  if (aStream.isEmpty()) return;
  // The subsetter receives both glyph numbers and characters, since some characters were recorded
  // without a known glyph.
  std::set<std::uint32_t> glyphs(FUsedGlyphs.begin(), FUsedGlyphs.end());
  std::set<char32_t> unicodes(FIncludedCharCode.begin(), FIncludedCharCode.end());
  const QByteArray subset = SubsetTrueType(FFace->FileBytes(), FFace->FaceIndex(), glyphs, unicodes);
  // The full font already in the stream stays when subsetting yields nothing or saves no space.
  if (!subset.isEmpty() && subset.size() < aStream.size()) aStream = subset;
}

// Rebuilds the glyph-to-character lookup from scratch. It must run before GlyphIndicesToText,
// which otherwise finds no glyph. If one of the three required tables is missing, the lookup stays
// empty.
void TpwPDFFont::CreateTTFGlyphs() {
  FUsedGlyphChar.clear();
  FUsedGlyphTable.clear();
  FCharOfGlyph.clear();
  if (!FFace) return;
  for (const char* tag : {"head", "hmtx", "hhea"})
    if (FFace->Table(tag).isEmpty()) return;
  for (const vlx::fonts::TCmapEntry& e :
       vlx::fonts::ReadCmapFormat4(FFace->Table("cmap"), vlx::fonts::TCmapChoice::cmUnicodeElseLastSymbol)) {
    FUsedGlyphChar.push_back(e.Code);
    FUsedGlyphTable.emplace_back(e.Code, e.Glyph);
    // When several characters share a glyph, the first one in cmap order is kept.
    FCharOfGlyph.emplace(e.Glyph, e.Code);
  }
}

QString TpwPDFFont::GlyphIndicesToText(const QString& aGlyphs) const {
  QString text;
  text.reserve(aGlyphs.size());
  // Each QChar of the input holds a glyph number, not a character. Unknown glyphs become U+0000,
  // so the output has the same length and positions still match.
  for (QChar g : aGlyphs) {
    auto found = FCharOfGlyph.find(g.unicode());
    text += QChar(found == FCharOfGlyph.end() ? 0 : found->second);
  }
  return text;
}

}  // namespace vlx::pdf
