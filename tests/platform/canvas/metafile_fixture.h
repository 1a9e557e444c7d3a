// EMF and WMF pictures written from the published record layouts, for the player's tests and the
// fuzz corpus: little-endian records, an EMF header whose reference device has 10 pixels a
// millimetre, a WMF with or without its placeable header.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace vlx::canvas::testing {

inline void Put32(QByteArray& aOut, std::uint32_t aValue) {
  char b[4];
  qToLittleEndian<quint32>(aValue, b);
  aOut.append(b, 4);
}
inline void Put16(QByteArray& aOut, std::uint16_t aValue) {
  char b[2];
  qToLittleEndian<quint16>(aValue, b);
  aOut.append(b, 2);
}
inline QByteArray Words32(std::initializer_list<std::int64_t> aValues) {
  QByteArray out;
  for (std::int64_t v : aValues) Put32(out, std::uint32_t(v));
  return out;
}
inline QByteArray Words16(std::initializer_list<int> aValues) {
  QByteArray out;
  for (int v : aValues) Put16(out, std::uint16_t(v));
  return out;
}
inline QByteArray Float32(float aValue) {
  std::uint32_t bits;
  std::memcpy(&bits, &aValue, 4);
  QByteArray out;
  Put32(out, bits);
  return out;
}
inline QByteArray Utf16(const QString& aText) {
  QByteArray out;
  for (QChar c : aText) Put16(out, c.unicode());
  return out;
}

// A 24-bit bottom-up DIB: BITMAPINFOHEADER and the bits, each pixel 0x00BBGGRR.
inline QByteArray DibInfo(int aWidth, int aHeight, int aBits = 24) {
  return Words32({40, aWidth, aHeight}) + Words16({1, aBits}) + Words32({0, 0, 0, 0, 0, 0});
}
inline QByteArray DibBits24(int aWidth, int aHeight, std::uint32_t aColor) {
  QByteArray out;
  const int stride = (aWidth * 3 + 3) / 4 * 4;
  for (int y = 0; y < aHeight; ++y) {
    QByteArray row;
    for (int x = 0; x < aWidth; ++x) {
      row.append(char((aColor >> 16) & 0xFF));
      row.append(char((aColor >> 8) & 0xFF));
      row.append(char(aColor & 0xFF));
    }
    row.append(QByteArray(stride - row.size(), '\0'));
    out.append(row);
  }
  return out;
}

class TEmfWriter {
 public:
  // A picture of aWidth x aHeight device pixels.
  TEmfWriter(int aWidth, int aHeight) {
    QByteArray h = Words32({0, 0, aWidth - 1, aHeight - 1});  // bounds
    h += Words32({0, 0, aWidth * 10, aHeight * 10});          // frame, hundredths of a millimetre
    h += Words32({0x464D4520, 0x10000, 0, 0});                // signature, version, bytes, records
    h += Words16({1, 0});                                     // handles, reserved
    h += Words32({0, 0, 0, 1000, 1000, 100, 100});            // description, palette; device; millimetres
    Record(1, h);
  }
  TEmfWriter& Record(std::uint32_t aType, const QByteArray& aPayload) {
    QByteArray payload = aPayload;
    while (payload.size() % 4) payload.append('\0');
    Put32(FBytes, aType);
    Put32(FBytes, std::uint32_t(8 + payload.size()));
    FBytes.append(payload);
    ++FRecords;
    return *this;
  }
  TEmfWriter& Record(std::uint32_t aType, std::initializer_list<std::int64_t> aValues) {
    return Record(aType, Words32(aValues));
  }
  // EMR_EXTCREATEFONTINDIRECTW with a LOGFONTW.
  TEmfWriter& Font(int aIndex, int aHeight, int aWeight, const QString& aName, int aEscapement = 0, int aCharset = 1) {
    QByteArray f = Words32({aIndex, aHeight, 0, aEscapement, aEscapement, aWeight});
    f.append(char(0));
    f.append(char(0));
    f.append(char(0));
    f.append(char(aCharset));
    f.append(QByteArray(4, '\0'));
    QByteArray name = Utf16(aName);
    name.append(QByteArray(64 - name.size(), '\0'));
    return Record(82, f + name + QByteArray(92, '\0'));
  }
  // EMR_EXTTEXTOUTW at (aX, aY) with per-character advances (none when empty).
  TEmfWriter& TextW(int aX, int aY, const QString& aText, std::initializer_list<int> aDx = {}, unsigned aOptions = 0,
                    QRect aRect = QRect(QPoint(0, 0), QPoint(-1, -1))) {
    const int offString = 76;
    const int textBytes = (int(aText.size()) * 2 + 3) / 4 * 4;
    const int offDx = aDx.size() ? offString + textBytes : 0;
    QByteArray r = Words32({0, 0, -1, -1, 1}) + Float32(1) + Float32(1);
    r += Words32({aX, aY, aText.size(), offString, aOptions, aRect.left(), aRect.top(), aRect.right() + 1,
                  aRect.bottom() + 1, offDx});
    QByteArray text = Utf16(aText);
    text.append(QByteArray(textBytes - text.size(), '\0'));
    r += text;
    for (int d : aDx) Put32(r, std::uint32_t(d));
    return Record(84, r);
  }
  // A record whose fields the writer would not make: raw bytes as they are.
  TEmfWriter& Raw(const QByteArray& aBytes) {
    FBytes.append(aBytes);
    return *this;
  }
  QByteArray Finish() {
    Record(14, {0, 16, 20});
    QByteArray out = FBytes;
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 48);
    qToLittleEndian<quint32>(quint32(FRecords), out.data() + 52);
    return out;
  }

 private:
  QByteArray FBytes;
  int FRecords = 0;
};

class TWmfWriter {
 public:
  // With a placeable header: the box in logical units and their number an inch.
  explicit TWmfWriter(QRect aBox = QRect(), int aUnitsPerInch = 96, int aObjects = 8) : FObjects(aObjects) {
    if (!aBox.isNull()) {
      FPlaceable = Words32({0x9AC6CDD7}) +
                   Words16({0, aBox.left(), aBox.top(), aBox.right() + 1, aBox.bottom() + 1, aUnitsPerInch, 0, 0, 0});
    }
  }
  TWmfWriter& Record(std::uint16_t aFunction, const QByteArray& aParams) {
    QByteArray params = aParams;
    if (params.size() % 2) params.append('\0');
    Put32(FRecords, std::uint32_t(3 + params.size() / 2));
    Put16(FRecords, aFunction);
    FRecords.append(params);
    return *this;
  }
  TWmfWriter& Record(std::uint16_t aFunction, std::initializer_list<int> aWords) {
    return Record(aFunction, Words16(aWords));
  }
  QByteArray Finish() {
    Record(0, QByteArray());
    QByteArray header = Words16({1, 9, 0x300});
    Put32(header, std::uint32_t((18 + FRecords.size()) / 2));
    header += Words16({FObjects});
    Put32(header, 64);
    header += Words16({0});
    return FPlaceable + header + FRecords;
  }

 private:
  QByteArray FPlaceable;
  QByteArray FRecords;
  int FObjects;
};

}  // namespace vlx::canvas::testing
