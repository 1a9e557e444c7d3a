/*
 * Converts between bytes and Base64, numbers and list labels, links and desktop calls, variants
 * and plain values. The Base64 overloads end in two buffer routines, DecodeBlock and the pointer
 * form of Base64Encode: the stream forms feed them block by block, and the text forms go through a
 * TBytesStream. The constructor fills the lookup tables these two use, and the methods here only
 * read them. FormatListNumbers builds on the single-number label methods, VarToIntDef on
 * VarToStrDef, and both desktop openers end in LaunchDetached.
 */
#include "services/utils.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"
#include "shared/utils/vlx_paths.h"

namespace vlx::services {

namespace {
// Both markers lie outside 0 to 63, the range of real digit values, so one table lookup tells a
// digit, a "=" and a foreign character apart.
constexpr unsigned char PadValue = 0xFE;
constexpr unsigned char BadValue = 0xFF;
const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

TVlxCliServiceUtils::TVlxCliServiceUtils() {
  // The fill must come first: it marks all 256 byte values as bad, and the loop and the "=" entry
  // then overwrite the 65 allowed ones. The casts to unsigned char matter because a plain char may
  // be negative as an index.
  FB64DecodeTable.fill(BadValue);
  for (int i = 0; i < 64; ++i) {
    FB64EncodeTable[size_t(i)] = Alphabet[i];
    FB64DecodeTable[static_cast<unsigned char>(Alphabet[i])] = static_cast<unsigned char>(i);
  }
  FB64DecodeTable['='] = PadValue;
}

// --- Base64 ---

bool TVlxCliServiceUtils::DecodeBlock(const char* aEncoded, unsigned char* aDecoded, int aSize, int& aDecodedSize,
                                      bool& aPadded) const {
  // Set before the size check, so the flag is defined on failure too; aDecodedSize is written only
  // on success. A size of 0 succeeds with 0 bytes.
  aPadded = false;
  if (aSize < 0 || aSize % 4 != 0) return false;
  int out = 0;
  for (int g = 0; g < aSize; g += 4) {
    unsigned char v[4];
    for (int k = 0; k < 4; ++k) v[k] = FB64DecodeTable[static_cast<unsigned char>(aEncoded[g + k])];
    for (int k = 0; k < 4; ++k)
      if (v[k] == BadValue) return false;
    const bool last = g + 4 == aSize;
    // Counts the padding from the right: "TWFu" has 0, "TWE=" 1 and "TQ==" 2. A "=" in third place
    // followed by a digit counts as 0 here and is refused by the test below.
    const int pad = v[3] == PadValue ? (v[2] == PadValue ? 2 : 1) : 0;
    // Padding only closes the last group: "xx==" or "xxx=".
    if (v[0] == PadValue || v[1] == PadValue || (v[2] == PadValue && v[3] != PadValue) || (pad && !last)) return false;
    // Packs four 6-bit digits into 24 bits. A padded digit must count as 0, because its marker
    // 0xFE is wider than 6 bits and would spill into its neighbour. "TWE=" gives 19, 22 and 4, so
    // bits is 0x4D6100 and the bytes written are 0x4D and 0x61, "Ma".
    const unsigned int bits = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (pad < 2 ? unsigned(v[2]) << 6 : 0) |
                              (pad < 1 ? unsigned(v[3]) : 0);
    aDecoded[out++] = static_cast<unsigned char>(bits >> 16);
    if (pad < 2) aDecoded[out++] = static_cast<unsigned char>(bits >> 8);
    if (pad < 1) aDecoded[out++] = static_cast<unsigned char>(bits);
    aPadded = pad > 0;
  }
  aDecodedSize = out;
  return true;
}

bool TVlxCliServiceUtils::Base64Decode(const char* Encoded, unsigned char* Decoded, int EncodedSize, int& DecodedSize) {
  bool padded = false;
  return DecodeBlock(Encoded, Decoded, EncodedSize, DecodedSize, padded);
}

int TVlxCliServiceUtils::Base64Encode(const unsigned char* Decoded, char* Encoded, int Size) {
  int out = 0;
  // With one or two bytes left over, the missing ones count as 0 and "=" replaces the digits they
  // would have filled: the single byte 0x4D gives "TQ==".
  for (int i = 0; i < Size; i += 3) {
    const int rest = Size - i;
    const unsigned int bits = (unsigned(Decoded[i]) << 16) | (rest > 1 ? unsigned(Decoded[i + 1]) << 8 : 0) |
                              (rest > 2 ? unsigned(Decoded[i + 2]) : 0);
    Encoded[out++] = FB64EncodeTable[(bits >> 18) & 63];
    Encoded[out++] = FB64EncodeTable[(bits >> 12) & 63];
    Encoded[out++] = rest > 1 ? FB64EncodeTable[(bits >> 6) & 63] : '=';
    Encoded[out++] = rest > 2 ? FB64EncodeTable[bits & 63] : '=';
  }
  // The count is the only mark of the end; no terminating zero is written.
  return out;
}

namespace {
// The encoded text as bytes; false when it holds a character that cannot be Base64.
bool AsciiBytes(const QString& aText, QByteArray& aBytes) {
  // Only non-ASCII is refused here. ASCII outside the alphabet, such as a blank, passes and fails
  // later in the decode table.
  for (QChar c : aText)
    if (c.unicode() > 0x7F) return false;
  aBytes = aText.toLatin1();
  return true;
}
}  // namespace

bool TVlxCliServiceUtils::Base64Decode(const QString& encoded, rtl::TStream& decoded) {
  QByteArray bytes;
  if (!AsciiBytes(encoded, bytes)) return false;
  rtl::TBytesStream source(bytes);
  return Base64Decode(source, decoded);
}

bool TVlxCliServiceUtils::Base64Decode(const QString& encoded, QString& decoded) {
  // Decoding into a stream of its own keeps the caller's text unchanged on failure, even when some
  // blocks were already decoded.
  rtl::TBytesStream target;
  if (!Base64Decode(encoded, target)) return false;
  decoded = rtl::DecodeTextBytes(target.Bytes());
  return true;
}

QString TVlxCliServiceUtils::Base64Decode(const QString& encoded) {
  QString decoded;
  return Base64Decode(encoded, decoded) ? decoded : QString();
}

bool TVlxCliServiceUtils::Base64Decode(rtl::TStream& encoded, rtl::TStream& decoded) {
  QByteArray block(DecodeBlockChars, '\0');
  QByteArray bytes(DecodeBlockChars / 4 * 3, '\0');
  // Lives across the blocks because DecodeBlock sees one at a time: a full block may end in "=",
  // and only the arrival of another block shows that the padding was not at the end.
  bool padded = false;
  for (;;) {
    const int count = int(encoded.Read(block.data(), DecodeBlockChars));
    if (count == 0) return true;
    if (padded) return false;  // data after padding
    int size = 0;
    if (!DecodeBlock(block.constData(), reinterpret_cast<unsigned char*>(bytes.data()), count, size, padded))
      return false;
    decoded.WriteBuffer(bytes.constData(), size);
    if (count < DecodeBlockChars) return true;
  }
}

void TVlxCliServiceUtils::Base64Encode(rtl::TStream& decoded, rtl::TStream& encoded) {
  // 52488 is a multiple of 3, so a full block gives exactly 69984 characters without padding. With
  // a size not divisible by 3, "=" would land in the middle of the output.
  QByteArray block(EncodeBlockBytes, '\0');
  QByteArray chars(DecodeBlockChars, '\0');
  for (;;) {
    const int count = int(decoded.Read(block.data(), EncodeBlockBytes));
    if (count == 0) return;
    const int size = Base64Encode(reinterpret_cast<const unsigned char*>(block.constData()), chars.data(), count);
    encoded.WriteBuffer(chars.constData(), size);
    if (count < EncodeBlockBytes) return;
  }
}

void TVlxCliServiceUtils::Base64Encode(rtl::TStream& decoded, QString& encoded) {
  rtl::TBytesStream target;
  Base64Encode(decoded, target);
  encoded = QString::fromLatin1(target.Bytes());
}

QString TVlxCliServiceUtils::Base64Encode(rtl::TStream& decoded) {
  QString encoded;
  Base64Encode(decoded, encoded);
  return encoded;
}

void TVlxCliServiceUtils::Base64Encode(const QString& decoded, QString& encoded) {
  // The bytes encoded are UTF-8, not UTF-16: "é" is C3 A9 and gives "w6k=".
  rtl::TBytesStream source(decoded.toUtf8());
  Base64Encode(source, encoded);
}

QString TVlxCliServiceUtils::Base64Encode(const QString& decoded) {
  QString encoded;
  Base64Encode(decoded, encoded);
  return encoded;
}

// --- Numbers ---

QString TVlxCliServiceUtils::DecToAlpha(int aValue, bool isUpperCase) {
  if (aValue <= 0) return QString();
  // Subtracting 1 first keeps 26 on Z. For 28, 27 % 26 = 1 picks B and 27 / 26 + 1 = 2 repeats it:
  // "BB", not "AB".
  const QChar letter(char16_t((isUpperCase ? u'A' : u'a') + (aValue - 1) % 26));
  return QString((aValue - 1) / 26 + 1, letter);
}

QString TVlxCliServiceUtils::DecToRoman(int aValue, bool isUpperCase) {
  return vlx::rtl::RomanNumeral(aValue, isUpperCase);
}

QString TVlxCliServiceUtils::FormatListNumbers(const QString& aFormatString, const TVlxIntegerArray& aListNumbers) {
  QString result;
  // Starts at the deepest level and moves up as placeholders are met from the right. "n.a" with
  // {2, 3} gives "2.c"; with {5} the "a" takes the 5 and the "n" finds no level, giving ".e".
  qsizetype level = qsizetype(aListNumbers.size()) - 1;
  for (qsizetype i = aFormatString.size() - 1; i >= 0; --i) {
    const QChar c = aFormatString[i];
    const bool inArray = level >= 0;
    switch (c.unicode()) {
      case 'n':
        // A number of 0 or less writes nothing but still uses up its level, as it does in the
        // roman and letter cases.
        if (inArray && aListNumbers[size_t(level)] > 0) result.prepend(QString::number(aListNumbers[size_t(level)]));
        --level;
        break;
      case 'r':
      case 'R':
        if (inArray) result.prepend(DecToRoman(aListNumbers[size_t(level)], c == u'R'));
        --level;
        break;
      case 'a':
      case 'A':
        if (inArray) result.prepend(DecToAlpha(aListNumbers[size_t(level)], c == u'A'));
        --level;
        break;
      case 't':
        if (i > 0 && aFormatString[i - 1] == u'\\') {
          result.prepend(u'\t');
          // Skips the backslash as well, since it belongs to the TAB; a "t" without one is plain
          // text.
          --i;
        } else {
          result.prepend(c);
        }
        break;
      default: result.prepend(c);
    }
  }
  return result;
}

// --- Paths and links ---

QString TVlxCliServiceUtils::FixHttpPath(const QString& aPath) {
  // Decoding comes first, so that an escaped backslash, "%5C", also turns into "/".
  QString path = QUrl::fromPercentEncoding(aPath.toUtf8());
  path.replace(u'\\', u'/');
  return ExpandFileName(path);
}

void TVlxCliServiceUtils::LaunchDetached(const QStringList& aArguments) {
  // The first element is the program, so the list must not be empty. The rest go to it as separate
  // arguments without a shell, so blanks and quotes need no escaping.
  QProcess::startDetached(aArguments.front(), aArguments.mid(1));
}

void TVlxCliServiceUtils::OpenFolderInExplorer(const QString& aFolderPath) {
  const QFileInfo folder(aFolderPath);
  if (aFolderPath.isEmpty() || !folder.isDir()) return;
  LaunchDetached({QStringLiteral("xdg-open"), QUrl::fromLocalFile(folder.absoluteFilePath()).toString()});
}

QString TVlxCliServiceUtils::BrowserUrlFor(const QString& aUrl) {
  QString text = rtl::Trim(aUrl);
  if (rtl::StartsText(QStringLiteral("www."), text)) text = QStringLiteral("http://") + text;
  // Strict mode makes malformed text invalid instead of letting QUrl repair it.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return QString();
  const QString scheme = url.scheme().toLower();
  const bool web =
      scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("ftp");
  // A web scheme without a host, such as "http:abc", is refused like an unknown scheme.
  if (web && !url.host().isEmpty()) return url.toString(QUrl::FullyEncoded);
  if (scheme == QStringLiteral("mailto") && !url.path().isEmpty()) return url.toString(QUrl::FullyEncoded);
  return QString();
}

void TVlxCliServiceUtils::OpenWebBrowser(const QString& aUrl) {
  const QString url = BrowserUrlFor(aUrl);
  if (!url.isEmpty()) LaunchDetached({QStringLiteral("xdg-open"), url});
}

// --- Variants ---

namespace {
bool IsNullVariant(const QVariant& v) { return v.typeId() == QMetaType::Nullptr; }
bool IsFloatVariant(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }
bool IsIntegerVariant(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
  }
}
}  // namespace

bool TVlxCliServiceUtils::VarToBoolDef(const QVariant& aValue, bool aDefaultValue) {
  // Null and unassigned differ: null gives the default, while an invalid variant gives false
  // whatever the default is.
  if (IsNullVariant(aValue)) return aDefaultValue;
  if (!aValue.isValid()) return false;
  if (aValue.typeId() == QMetaType::Bool) return aValue.toBool();
  if (IsIntegerVariant(aValue) || IsFloatVariant(aValue)) return aValue.toDouble() != 0;
  if (aValue.typeId() == QMetaType::QString) {
    const QString text = rtl::Trim(aValue.toString());
    if (rtl::SameText(text, QStringLiteral("true"))) return true;
    if (rtl::SameText(text, QStringLiteral("false"))) return false;
    // Text that is neither word may still be a number: "0.5" is true and "0" false, while "yes" or
    // an empty text reaches the throw.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok) return number != 0;
  }
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (Boolean)")
                                  .arg(aValue.typeId() == QMetaType::QString ? QStringLiteral("String")
                                                                             : QString::fromLatin1(aValue.typeName())));
}

double TVlxCliServiceUtils::VarToFloatDef(const QVariant& aValue, double aDefaultValue) {
  // No conversion from other types: an integer 3 or the text "3.5" gives the default.
  return IsFloatVariant(aValue) ? aValue.toDouble() : aDefaultValue;
}

QString TVlxCliServiceUtils::VarToStrDef(const QVariant& aValue, const QString& aDefaultValue) {
  if (IsNullVariant(aValue)) return aDefaultValue;
  if (!aValue.isValid()) return QString();
  if (aValue.typeId() == QMetaType::Bool) return rtl::BoolToStr(aValue.toBool(), true);
  if (IsFloatVariant(aValue)) return rtl::FloatToStr(aValue.toDouble());
  return aValue.toString();
}

int TVlxCliServiceUtils::VarToIntDef(const QVariant& aValue, int aDefaultValue) {
  // Works on the text form, so a fraction is not rounded: 2.5 becomes "2.5", which is no integer,
  // and gives the default. Null and unassigned arrive as empty text and do the same.
  return rtl::StrToIntDef(VarToStrDef(aValue, QString()), aDefaultValue);
}

}  // namespace vlx::services
