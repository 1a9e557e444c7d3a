// Reading the fonts the tests make: tables of a plain font, glyph data through loca.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cstdint>

#include "pdf/pwttfsubset.h"

namespace vlx::pdf::testing {

inline QByteArray ReadFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::uint32_t U32At(const QByteArray& aData, qsizetype aOffset) {
  return qFromBigEndian<quint32>(aData.constData() + aOffset);
}
inline std::uint16_t U16At(const QByteArray& aData, qsizetype aOffset) {
  return qFromBigEndian<quint16>(aData.constData() + aOffset);
}

// The bytes of one glyph of a plain font.
inline QByteArray GlyphData(const QByteArray& aFont, int aGlyph) {
  const QByteArray head = FontTable(aFont, 0, "head");
  const QByteArray loca = FontTable(aFont, 0, "loca");
  const QByteArray glyf = FontTable(aFont, 0, "glyf");
  const bool isLong = U16At(head, 50) == 1;
  const auto entry = [&](int i) -> qsizetype {
    return isLong ? qsizetype(U32At(loca, i * 4)) : qsizetype(U16At(loca, i * 2)) * 2;
  };
  if ((aGlyph + 2) * (isLong ? 4 : 2) > loca.size()) return QByteArray();
  return glyf.mid(entry(aGlyph), entry(aGlyph + 1) - entry(aGlyph));
}

// The same outline: the subsetter drops the padding after a glyph.
inline bool SameGlyph(const QByteArray& aSubset, const QByteArray& aSource) {
  return !aSubset.isEmpty() && aSource.startsWith(aSubset) && aSource.size() - aSubset.size() < 4;
}

inline int NumGlyphs(const QByteArray& aFont) { return U16At(FontTable(aFont, 0, "maxp"), 4); }

}  // namespace vlx::pdf::testing
