// Shared routines of the PDF engine: a big-endian memory stream for font files, a list of wide
// strings, MD5, colours and numbers in PDF syntax with "." whatever the locale, PDF literal-string
// escaping, string and geometry helpers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "pdf/pwfont.h"
#include "platform/rtl/exception.h"

namespace vlx::pdf {

VLX_DECLARE_EXCEPTION(EImageExceptions, vlx::rtl::Exception)
VLX_DECLARE_EXCEPTION(ExInvalidImageFormat, EImageExceptions)
// A read past the end of a TpwExtMemStream.
VLX_DECLARE_EXCEPTION(EpwStreamReadError, vlx::rtl::Exception)

struct TpwRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  bool operator==(const TpwRect&) const = default;
};

struct TpwIntRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TpwIntRect&) const = default;
};

struct TpwPoint {
  double X = 0;
  double Y = 0;
  bool operator==(const TpwPoint&) const = default;
};
using TpwPoints = std::vector<TpwPoint>;

TpwRect MakePwRect(double aLeft, double aTop, double aRight, double aBottom);
TpwRect ScalePwRect(const TpwRect& aRect, double aFactor);
TpwPoint MakePwPoint(double aX, double aY);

// A memory stream whose integers are big-endian; every read checks the bytes are there.
class TpwExtMemStream {
 public:
  TpwExtMemStream() = default;
  explicit TpwExtMemStream(QByteArray aData) : FData(std::move(aData)) {}

  const QByteArray& Data() const { return FData; }
  qint64 Size() const { return FData.size(); }
  qint64 Position() const { return FPosition; }
  void SetPosition(qint64 aPosition);
  std::int64_t PadSize() const { return FPadSize; }

  std::uint8_t ReadByte();
  std::int16_t ReadShort();
  std::uint16_t ReadUShort();
  std::int32_t ReadLong();
  std::uint32_t ReadULong();
  QByteArray ReadString(qint64 aLength);
  int SkipBytes(qint64 aNumBytes);

  void WriteByte(std::uint8_t aByte);
  void WriteShort(std::int16_t aShort) { WriteUShort(std::uint16_t(aShort)); }
  void WriteUShort(std::uint16_t aUShort);
  void WriteLong(std::int32_t aLong) { WriteULong(std::uint32_t(aLong)); }
  void WriteULong(std::uint32_t aULong);
  void WriteString(const QByteArray& aString) { Write(aString); }
  void WriteByteArray(const QByteArray& aBytes) { Write(aBytes); }
  void WriteUShortArray(const std::vector<std::uint16_t>& aValues);
  void WriteULongArray(const std::vector<std::uint32_t>& aValues);
  void Write(const QByteArray& aBytes);
  void PadTo4Bytes();

 private:
  const char* Take(qint64 aCount);
  QByteArray FData;
  qint64 FPosition = 0;
  std::int64_t FPadSize = 0;
};

class TWideStrings {
 public:
  int Count() const { return int(FStrings.size()); }
  int Add(const QString& aString);
  void Insert(int aIndex, const QString& aString);
  void Delete(int aIndex);
  QString Strings(int aIndex) const;
  void SetStrings(int aIndex, const QString& aString);
  int IndexOf(const QString& aString) const;
  int IndexOfIgnoreCase(const QString& aString) const;
  void Clear() { FStrings.clear(); }
  void SetTextStr(const QString& aValue);
  // The rest of the bytes as UTF-16 little-endian text.
  void LoadFromBytes(const QByteArray& aBytes);
  // False when the file cannot be read.
  bool LoadFromFile(const QString& aFileName);

 private:
  QStringList FStrings;
};

using MD5Digest = std::array<std::uint8_t, 16>;

// RFC 1321 message digest.
class TpwMD5 {
 public:
  TpwMD5() { Initilize(); }
  void Initilize();
  void Update(const void* aInput, std::size_t aLength);
  void Update(const void* aInput, std::size_t aLength, bool aFlag);
  // Writes the digest and resets the context.
  void Finalize(MD5Digest& aDigest);
  void GetHash(const void* aInput, std::size_t aLength, MD5Digest& aDigest);
  void GetHash(const QByteArray& aInput, MD5Digest& aDigest) {
    GetHash(aInput.constData(), std::size_t(aInput.size()), aDigest);
  }
  static bool CompareHash(const MD5Digest& aHash1, const MD5Digest& aHash2) { return aHash1 == aHash2; }

 private:
  void Transform(const std::uint8_t* aBlock);
  std::uint32_t FState[4] = {};
  std::uint64_t FCount = 0;  // bits
  std::uint8_t FBuffer[64] = {};
};

QString DigestToHex(const MD5Digest& aDigest);

inline int IfThenInt(bool aCondition, int aA, int aB) { return aCondition ? aA : aB; }
inline double DegToRad(double aX) { return aX * 0.017453292519943295769; }
inline double RadToDeg(double aX) { return aX * 57.295779513082320877; }
double PixelsToPoints(double aX);
double PointsToPixels(double aX);

// A system colour (top byte 0xFF) becomes its value in the fixed system-colour table.
void ResolveSysColor(std::int32_t& aColor);
QString ColorToHexRGB(std::int32_t aColor);
QString ColorToPdfRgb(std::int32_t aColor);
QString FormatColorComponent(const QString& aHexByte);
QString FloatToPdfStr(double aX);
// Fixed notation with aDigits decimals.
QString FloatToPdfStrF(double aX, int aDigits);
QString AnsiToHex(const QByteArray& aText);
QString WideToHex(const QString& aText);
bool IsHexText(const QString& aText);
int HexToByte(const QString& aText, int& aValue);
QString EscapePdfString(const QString& aText);
QString RightWideStr(const QString& aText, int aCount);
QString MidWideStr(const QString& aText, int aIndex, int aCount);
int PosFrom(const QString& aSubStr, const QString& aText, int aOffset);
QString ReplaceAllStr(const QString& aText, const QString& aOldPattern, const QString& aNewPattern);
struct TpwSize {
  double cx = 0;
  double cy = 0;
};
// Width of the text and height of the font's line, in native pixels.
TpwSize GetTextExtent(const QString& aText, const TFont& aFont);
// The character sets the family covers, of the listed ones, once each.
void GetFontCharsets(const QString& aFaceName, std::vector<int>& aList);

}  // namespace vlx::pdf
