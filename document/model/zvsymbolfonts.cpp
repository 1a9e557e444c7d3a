/*
 * Turns text written in a symbol font into bytes and from there into standard Unicode or plain
 * ASCII substitutes. The conversions of text run through SymbolTextToBytes first, which hides
 * whether the text was stored as private-use units or as ANSI characters. ConvertSymbolFontText
 * chooses the route from the font's name and the wanted kind of output.
 */
#include "document/model/zvsymbolfonts.h"

#include <cstdint>

#include "document/model/zvcodepages.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

namespace {

#include "document/model/zvsymboltable.inc"

// Bullets and similar signs become a star and arrows become ASCII arrows; a byte without a case
// gives a question mark, so each byte yields some text.
const char* SymbolPlain(unsigned char b) {
  switch (b) {
    case 0xA7:
    case 0xA8:
    case 0xA9:
    case 0xAA:
    case 0xB7:
    case 0xD7:
    case 0xE0: return "*";
    case 0xAB: return "<->";
    case 0xAC: return "<-";
    case 0xAE: return "->";
    case 0xDB: return "<=>";
    case 0xDC: return "<=";
    case 0xDE: return "=>";
    default: return "?";
  }
}

QString WingdingsPlain(unsigned char b) {
  static const char* const digits[] = {"(0)", "(1)", "(2)", "(3)", "(4)", "(5)", "(6)", "(7)", "(8)", "(9)"};
  // The two runs of circled digits share one table, each offset by its own start: 0x83 gives index
  // 3, "(3)", and 0x8D gives 0x8D - 0x8B = 2, "(2)".
  if (b >= 0x80 && b <= 0x89) return QLatin1String(digits[b - 0x80]);
  if (b >= 0x8B && b <= 0x94) return QLatin1String(digits[b - 0x8B]);
  // The circled ten and its negative form.
  if (b == 0x8A || b == 0x95) return QStringLiteral("(10)");
  if ((b >= 0x6C && b <= 0x6E) || (b >= 0x71 && b <= 0x77) || (b >= 0x7A && b <= 0x7C) || (b >= 0x9E && b <= 0xC2))
    return QStringLiteral("*");
  switch (b) {
    case 0x4A: return QStringLiteral(":)");
    case 0x4B: return QStringLiteral(":|");
    case 0x4C: return QStringLiteral(":(");
    case 0x6A: return QStringLiteral("et");
    case 0x6B: return QStringLiteral("&");
    case 0x6F:
    case 0x70: return QStringLiteral("[ ]");
    case 0x78:
    case 0xFD: return QStringLiteral("[x]");
    case 0xFE: return QStringLiteral("[v]");
    case 0xD7:
    case 0xDB:
    case 0xDF: return QStringLiteral("<-");
    case 0xD8:
    case 0xDC:
    case 0xE0: return QStringLiteral("->");
    case 0xD9:
    case 0xDD:
    case 0xE1:
    case 0xE9:
    case 0xF1: return QStringLiteral("^");
    case 0xDE:
    case 0xE2:
    case 0xEA:
    case 0xF2:
    case 0xFC: return QStringLiteral("v");
    case 0xE7:
    case 0xEF: return QStringLiteral("=>");
    case 0xE8:
    case 0xF0: return QStringLiteral("<=");
    case 0xF3: return QStringLiteral("<=>");
    default: return QStringLiteral("?");
  }
}

}  // namespace

// Returns false for other fonts and then leaves aKind untouched, so callers must test the result
// before using it.
bool GetSymbolFontKind(const QString& aFontName, TZVSymbolFontKind& aKind) {
  static const struct {
    const char* Name;
    TZVSymbolFontKind Kind;
  } fonts[] = {{"Symbol", TZVSymbolFontKind::sfkSymbol},
               {"Wingdings", TZVSymbolFontKind::sfkWingdings},
               {"Wingdings 2", TZVSymbolFontKind::sfkWingdings2},
               {"Wingdings 3", TZVSymbolFontKind::sfkWingdings3},
               {"Webdings", TZVSymbolFontKind::sfkWebdings}};
  for (const auto& font : fonts)
    if (vlx::rtl::SameText(aFontName, QLatin1String(font.Name))) {
      aKind = font.Kind;
      return true;
    }
  return false;
}

QByteArray SymbolTextToBytes(const QString& aText) {
  QByteArray result;
  result.reserve(aText.size());
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    // A private-use unit carries its byte in the low half, as U+F0B7 gives 0xB7. Units below
    // U+F000 go through code page 0, and units above U+F0FF add nothing.
    if (u >= 0xF000 && u <= 0xF0FF) result += static_cast<char>(u & 0xFF);
    else if (u < 0xF000) result += UnicodeToAnsiCP(0, QString(c));
  }
  return result;
}

QString SymbolTextToPUA(const QString& aText) { return SymbolBytesToPUA(SymbolTextToBytes(aText)); }

QString SymbolCharToUnicode(int aByte, TZVSymbolFontKind aKind) {
  if (aByte < 32 || aByte > 255) return QStringLiteral("?");
  // The table row is the ordinal of the font kind, so the enumeration and the rows must keep the
  // same order. Columns start at byte 32: byte 65 reads column 33. A zero entry marks an unmapped
  // byte.
  const std::uint32_t cp = kSymbolToUnicode[static_cast<int>(aKind)][aByte - 32];
  return cp == 0 ? QStringLiteral("?") : CodePointToUnicode(cp);
}

QString SymbolBytesToUnicode(const QByteArray& aBytes, TZVSymbolFontKind aKind) {
  QString result;
  result.reserve(aBytes.size());
  // The cast to unsigned char matters where char is signed: 0xB7 would otherwise arrive as -73 and
  // come out as a question mark.
  for (char b : aBytes) result += SymbolCharToUnicode(static_cast<unsigned char>(b), aKind);
  return result;
}

QString SymbolFontTextToUnicode(const QString& aText, TZVSymbolFontKind aKind) {
  return SymbolBytesToUnicode(SymbolTextToBytes(aText), aKind);
}

QString SymbolTextToPlainText(const QString& aText) {
  QString result;
  for (char b : SymbolTextToBytes(aText)) result += QLatin1String(SymbolPlain(static_cast<unsigned char>(b)));
  return result;
}

QString WingdingsTextToPlainText(const QString& aText) {
  QString result;
  for (char b : SymbolTextToBytes(aText)) result += WingdingsPlain(static_cast<unsigned char>(b));
  return result;
}

// Text in an unrecognised font comes back as it is. Plain output exists for Symbol and Wingdings;
// with the other three kinds it also returns the text unchanged.
QString ConvertSymbolFontText(const QString& aText, bool aPlain, const QString& aFontName) {
  TZVSymbolFontKind kind;
  if (!GetSymbolFontKind(aFontName, kind)) return aText;
  if (!aPlain) return SymbolFontTextToUnicode(aText, kind);
  if (kind == TZVSymbolFontKind::sfkSymbol) return SymbolTextToPlainText(aText);
  if (kind == TZVSymbolFontKind::sfkWingdings) return WingdingsTextToPlainText(aText);
  return aText;
}

}  // namespace vlx::model
