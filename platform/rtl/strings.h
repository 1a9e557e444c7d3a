// Delphi string semantics over QString: 1-based positions, ASCII versus Unicode case rules.
#pragma once

#include <QString>
#include <cstdint>

namespace vlx::rtl {

// Remove characters <= ' ' (blanks and control characters) from one or both ends.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// ASCII case rules: only 'a'..'z' and 'A'..'Z' fold.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
int CompareText(const QString& a, const QString& b);  // <0, 0, >0
bool SameText(const QString& a, const QString& b);
int CompareStr(const QString& a, const QString& b);  // ordinal, case-sensitive
// Unicode case rules.
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);
bool StartsText(const QString& aSubText, const QString& s);  // ASCII-insensitive prefix test
bool EndsText(const QString& aSubText, const QString& s);

// 1-based position of aSubStr in s at or after aOffset, 0 when absent (or aSubStr is empty).
qsizetype Pos(const QString& aSubStr, const QString& s, qsizetype aOffset = 1);
// Copy(s, index, count): index is 1-based; out-of-range parts are clamped, never an error.
QString Copy(const QString& s, qsizetype aIndex, qsizetype aCount);
// Delete(s, index, count) and Insert(source, s, index) with the same clamping.
void Delete(QString& s, qsizetype aIndex, qsizetype aCount);
void Insert(const QString& aSource, QString& s, qsizetype aIndex);

QString IntToStr(std::int64_t aValue);
QString IntToHex(std::int64_t aValue, int aDigits);
// Decimal, or hexadecimal after "$", "0x" or "0X"; an optional sign; blanks are not allowed.
// StrToInt raises EConvertError "'<s>' is not a valid integer value".
bool TryStrToInt(const QString& s, int& aValue);
bool TryStrToInt64(const QString& s, std::int64_t& aValue);
int StrToInt(const QString& s);
std::int64_t StrToInt64(const QString& s);
int StrToIntDef(const QString& s, int aDefault);
std::int64_t StrToInt64Def(const QString& s, std::int64_t aDefault);
// Roman numerals without an upper limit (thousands as repeated "M"), upper or lower case; empty for
// 0 and below.
QString RomanNumeral(std::int64_t aValue, bool aUpper = true);

// "True"/"False" for BoolToStr(b); with aUseBoolStrs false "-1"/"0".
QString BoolToStr(bool b, bool aUseBoolStrs = false);
// QuotedStr: wrap in single quotes, doubling the quotes inside.
QString QuotedStr(const QString& s);

}  // namespace vlx::rtl
