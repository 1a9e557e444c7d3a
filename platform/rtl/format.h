// Delphi-compatible Format and float-to-text over QString.
//
// Format(fmt, args) understands "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the next integer argument) and type is one of
// d u x e f g n m p s (either case; %x always gives upper-case hex). A format that does not parse,
// or an argument of the wrong kind, raises EConvertError
// "Format '<fmt>' invalid or incompatible with argument"; a missing argument raises
// EConvertError "No argument for format '<fmt>'".
#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace vlx::rtl {

// One argument of an "array of const": the kinds Format distinguishes.
class TVarRec {
 public:
  enum class TKind { Integer, Int64, UInt64, Extended, Currency, String, Char, Boolean, Pointer };

  TVarRec(int aValue) : FKind(TKind::Integer), FInt(aValue) {}
  TVarRec(unsigned aValue) : FKind(TKind::Int64), FInt(aValue) {}
  TVarRec(long aValue) : FKind(TKind::Int64), FInt(aValue) {}
  TVarRec(long long aValue) : FKind(TKind::Int64), FInt(aValue) {}
  TVarRec(unsigned long aValue) : FKind(TKind::UInt64), FInt(static_cast<std::int64_t>(aValue)) {}
  TVarRec(unsigned long long aValue) : FKind(TKind::UInt64), FInt(static_cast<std::int64_t>(aValue)) {}
  TVarRec(short aValue) : FKind(TKind::Integer), FInt(aValue) {}
  TVarRec(unsigned short aValue) : FKind(TKind::Integer), FInt(aValue) {}
  TVarRec(double aValue) : FKind(TKind::Extended), FFloat(aValue) {}
  TVarRec(float aValue) : FKind(TKind::Extended), FFloat(aValue) {}
  TVarRec(bool aValue) : FKind(TKind::Boolean), FInt(aValue ? 1 : 0) {}
  TVarRec(QChar aValue) : FKind(TKind::Char), FString(aValue) {}
  TVarRec(char16_t aValue) : FKind(TKind::Char), FString(QChar(aValue)) {}
  TVarRec(char aValue) : FKind(TKind::Char), FString(QChar::fromLatin1(aValue)) {}
  TVarRec(const QString& aValue) : FKind(TKind::String), FString(aValue) {}
  TVarRec(const char* aValue) : FKind(TKind::String), FString(QString::fromUtf8(aValue)) {}
  TVarRec(const void* aValue)
      : FKind(TKind::Pointer), FInt(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(aValue))) {}
  TVarRec(std::nullptr_t) : FKind(TKind::Pointer), FInt(0) {}

  static TVarRec Currency(double aValue);

  TKind Kind() const { return FKind; }
  std::int64_t AsInt64() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const QString& AsString() const { return FString; }
  bool IsInteger() const { return FKind == TKind::Integer || FKind == TKind::Int64 || FKind == TKind::UInt64; }
  bool IsFloat() const { return FKind == TKind::Extended || FKind == TKind::Currency; }

 private:
  TKind FKind;
  std::int64_t FInt = 0;
  double FFloat = 0;
  QString FString;
};

using TVarRecList = QList<TVarRec>;

// The separators and currency layout Format and the float routines use.
struct TFormatSettings {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QString CurrencyString = QStringLiteral("$");
  int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 0;   // 0 "($1)" ... 15, as the Delphi run-time numbers them
  int CurrencyDecimals = 2;
};

// The settings used when none are given (fixed, so output is the same on every machine).
const TFormatSettings& DefaultFormatSettings();

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

QString Format(const QString& aFormat, const TVarRecList& aArgs);
QString Format(const QString& aFormat, const TVarRecList& aArgs, const TFormatSettings& aSettings);

// FloatToStrF as the Delphi run-time defines it: aPrecision significant digits (1..18, 15 is the
// usual), aDigits the exponent's minimum digits (ffGeneral, ffExponent) or the decimals (others).
// Decimal rounding is half away from zero.
QString FloatToStrF(double aValue, TFloatFormat aFormat, int aPrecision, int aDigits,
                    const TFormatSettings& aSettings = DefaultFormatSettings());
// ffGeneral, 15 digits.
QString FloatToStr(double aValue, const TFormatSettings& aSettings = DefaultFormatSettings());

}  // namespace vlx::rtl
