// WMF records mapped onto the handlers EMF records use. The picture's window (the placeable
// header's box, else the first window origin and extent) is drawn into the target rectangle.
#include <QtEndian>
#include <algorithm>
#include <set>

#include "platform/canvas/zvmetafileplayer.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::canvas::metafile {

namespace {

// In the drawing records with fixed parameters, the high byte counts the 16-bit parameter words,
// which gives the sizes tested below. META_ARC is 0x0817, so it has 8 words, or 16 bytes, after
// the 6-byte record header, hence the test for 22. The bitmap records use the same byte to tell
// whether a bitmap is present.
enum : std::uint16_t {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_OFFSETWINDOWORG = 0x020F,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_ELLIPSE = 0x0418,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_SETDIBTODEV = 0x0D33,
  META_STRETCHDIB = 0x0F43,
};

// A WMF keeps its objects in the lowest free slots; the player's object index is slot + 1.
class TWmfObjects {
 public:
  // Slots start at 0, and at least one exists even when the header announces none. The set is
  // ordered, so begin() is the lowest free slot.
  explicit TWmfObjects(int aCount) {
    for (std::uint32_t slot = 0; slot < std::uint32_t(std::clamp(aCount, 1, 65535)); ++slot) FFree.insert(slot);
  }
  // Records never name the slot of a new object; later records assume the lowest free one. With
  // slots 0, 1 and 2 taken and 1 deleted, the next object goes to slot 1 again and the player
  // knows it as 2. Every creating record must therefore pass through here, even for an object that
  // is not drawn with, or later selections would pick the wrong one.
  void Create(TPlayer& aPlayer, const TObject& aObject) {
    if (FFree.empty()) {
      aPlayer.Warn(QStringLiteral("More objects than the picture's header announces"));
      return;
    }
    const std::uint32_t slot = *FFree.begin();
    FFree.erase(FFree.begin());
    FUsed.insert(slot);
    aPlayer.CreateObject(slot + 1, aObject);
  }
  // Deleting a slot that is not in use does nothing, so a repeated delete neither frees the slot
  // twice nor reaches the player.
  void Delete(TPlayer& aPlayer, std::uint32_t aSlot) {
    if (!FUsed.erase(aSlot)) return;
    FFree.insert(aSlot);
    aPlayer.DeleteObject(aSlot + 1);
  }

 private:
  std::set<std::uint32_t> FFree;  // the lowest is taken first
  std::set<std::uint32_t> FUsed;
};

QRectF BoxAt(TRecordView& r, qsizetype aBottom) {
  // Bottom, right, top, left.
  return QRectF(QPointF(r.S16(aBottom + 6), r.S16(aBottom + 4)), QPointF(r.S16(aBottom + 2), r.S16(aBottom)));
}

// Single points are stored y first, so x is the second word.
QPointF YxAt(TRecordView& r, qsizetype aOffset) { return QPointF(r.S16(aOffset + 2), r.S16(aOffset)); }

// Point arrays, unlike single points, are stored x first. The whole array is checked before
// anything is added, so on false aPoints is unchanged.
bool XyPoints(TRecordView& r, qsizetype aOffset, std::uint32_t aCount, std::vector<QPointF>& aPoints) {
  if (!r.Has(aOffset, qsizetype(aCount) * 4)) return false;
  for (std::uint32_t i = 0; i < aCount; ++i)
    aPoints.emplace_back(r.S16(aOffset + qsizetype(i) * 4), r.S16(aOffset + qsizetype(i) * 4 + 2));
  return true;
}

// Cuts the source rectangle out of a decoded bitmap whose rows run from the top. In an image 100
// rows high, a source y of 10 and a height of 20 give 100 - 10 - 20 = 70 as the top row. Negative
// sizes are normalised. A part that is empty or reaches outside the image gives the whole image
// instead.
QImage Crop(const QImage& aImage, double aX, double aY, double aWidth, double aHeight) {
  if (aImage.isNull()) return aImage;
  // The source's y counts from the bottom row of a bottom-up bitmap.
  const QRect part = QRectF(aX, aImage.height() - aY - aHeight, aWidth, aHeight).normalized().toAlignedRect();
  if (part.isEmpty() || !aImage.rect().contains(part) || part == aImage.rect()) return aImage;
  return aImage.copy(part);
}

void WmfText(TPlayer& p, QPointF aReference, unsigned aOptions, const QRectF& aRect, const QByteArray& aBytes,
             const std::vector<double>& aDx) {
  p.Text(aReference, aOptions, aRect, p.DecodeAnsi(aBytes), aDx);
}

// Plays one record, whose parameters begin at byte 6, after the 4-byte size and the 2-byte
// function. The way a case ends matters: return means the record is dealt with, while break leads
// to the warning after the switch that it is damaged. Functions without a case are passed over
// silently.
void PlayWmfRecord(TPlayer& p, TWmfObjects& objects, std::uint16_t aFunction, TRecordView& r) {
  std::vector<QPointF> points;
  switch (aFunction) {
    case META_SAVEDC: p.SaveDC(); return;
    case META_RESTOREDC: p.RestoreDC(r.S16(6)); return;
    case META_SETBKMODE: p.S.BkMode = r.U16(6) & 0xFF; return;
    case META_SETMAPMODE: return;  // the window is mapped onto the target whatever the mode
    case META_SETROP2: p.S.Rop2 = r.U16(6); return;
    case META_SETPOLYFILLMODE: p.S.PolyFillMode = r.U16(6); return;
    case META_SETSTRETCHBLTMODE: p.S.StretchMode = r.U16(6); return;
    case META_SETTEXTALIGN: p.S.TextAlign = CanvasTextAlign(r.U16(6)); return;
    // A colour with anything in its top byte is not a plain RGB value and is taken as black. The
    // text colour and META_SETPIXEL follow the same rule.
    case META_SETBKCOLOR: p.S.BkColor = r.U32(6) >= 0x1000000 ? 0 : std::int32_t(r.U32(6)); return;
    case META_SETTEXTCOLOR: p.S.TextColor = r.U32(6) >= 0x1000000 ? 0 : std::int32_t(r.U32(6)); return;
    case META_SETWINDOWORG: p.SetWindowOrg(YxAt(r, 6)); return;
    case META_SETWINDOWEXT: p.SetWindowExt(YxAt(r, 6)); return;
    case META_OFFSETWINDOWORG: p.SetWindowOrg(p.S.WindowOrg + YxAt(r, 6)); return;
    case META_SCALEWINDOWEXT: {
      // The parameters are stored last to first, each denominator before its numerator.
      const int yDenom = r.S16(6), yNum = r.S16(8), xDenom = r.S16(10), xNum = r.S16(12);
      if (!r.Ok) break;
      if (xDenom == 0 || yDenom == 0) return;
      // Multiplied before dividing, in 64-bit whole numbers, so the fraction is cut off as in
      // integer arithmetic: an extent of 1000 scaled by 3/7 becomes 428.
      p.SetWindowExt(QPointF(double(qint64(p.S.WindowExt.x()) * xNum / xDenom),
                             double(qint64(p.S.WindowExt.y()) * yNum / yDenom)));
      return;
    }
    case META_LINETO: p.LineTo(YxAt(r, 6)); return;
    case META_MOVETO: p.MoveTo(YxAt(r, 6)); return;
    case META_EXCLUDECLIPRECT: p.ExcludeClipRect(BoxAt(r, 6)); return;
    case META_INTERSECTCLIPRECT: p.IntersectClipRect(BoxAt(r, 6)); return;
    case META_OFFSETCLIPRGN: p.OffsetClip(YxAt(r, 6)); return;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      if (r.Size < 22) break;
      const TZVShapeKind kind = aFunction == META_PIE     ? TZVShapeKind::skPie
                                : aFunction == META_CHORD ? TZVShapeKind::skChord
                                                          : TZVShapeKind::skArc;
      // The words run backwards: the end point at 6, the start point at 10, the box at 14. The
      // player is given the start before the end.
      p.Arc(kind, BoxAt(r, 14), YxAt(r, 10), YxAt(r, 6));
      return;
    }
    case META_ELLIPSE: p.Ellipse(BoxAt(r, 6)); return;
    case META_RECTANGLE: p.Rectangle(BoxAt(r, 6)); return;
    // The corner's height comes before its width, at 6 and 8, so they are swapped into x and y
    // here.
    case META_ROUNDRECT: p.RoundRect(BoxAt(r, 10), QPointF(r.S16(8), r.S16(6))); return;
    case META_SETPIXEL: p.SetPixel(YxAt(r, 10), r.U32(6) >= 0x1000000 ? 0 : std::int32_t(r.U32(6))); return;
    case META_POLYGON:
    case META_POLYLINE:
      if (!XyPoints(r, 8, r.U16(6), points)) break;
      if (aFunction == META_POLYGON) p.Polygon(points);
      else p.Polyline(points);
      return;
    case META_POLYPOLYGON: {
      // The layout is the number of polygons, then one point count for each, then all the points
      // in one run. With 2 polygons the counts are at 8 and 10 and the points start at 12.
      const std::uint16_t polys = r.U16(6);
      if (!r.Has(8, qsizetype(polys) * 2)) break;
      std::vector<int> counts;
      std::uint32_t total = 0;
      for (std::uint16_t i = 0; i < polys; ++i) {
        counts.push_back(r.U16(8 + qsizetype(i) * 2));
        // The sum cannot overflow: 65535 polygons of 65535 points make 4294836225, which still
        // fits 32 bits.
        total += std::uint32_t(counts.back());
      }
      if (!XyPoints(r, 8 + qsizetype(polys) * 2, total, points)) break;
      p.PolyPolygon(points, counts);
      return;
    }
    case META_TEXTOUT: {
      const std::uint16_t count = r.U16(6);
      // The text is padded to a whole word and the reference point follows it. Five characters
      // take 6 bytes, so the point is at 8 + 6 = 14. The 4 added in the check below are that
      // point.
      const qsizetype padded = (count + 1) / 2 * 2;
      if (!r.Has(8, padded + 4)) break;
      WmfText(p, YxAt(r, 8 + padded), 0, QRectF(), r.Bytes(8, count), {});
      return;
    }
    case META_EXTTEXTOUT: {
      const QPointF reference = YxAt(r, 6);
      const std::uint16_t count = r.U16(10);
      const std::uint16_t options = r.U16(12);
      qsizetype at = 14;
      QRectF rect;
      // The rectangle is in the record only when one of these options is set, and it moves the
      // text from 14 to 22. Its order is left, top, right, bottom, so BoxAt does not fit it.
      if (options & (etoOpaque | etoClipped)) {
        rect = QRectF(QPointF(r.S16(14), r.S16(16)), QPointF(r.S16(18), r.S16(20)));
        at = 22;
      }
      if (!r.Ok || !r.Has(at, count)) break;
      const QByteArray bytes = r.Bytes(at, count);
      at += (count + 1) / 2 * 2;
      std::vector<double> dx;
      // The advances are optional. When the record ends before a full set of them, dx stays empty
      // and the text is still drawn. They start after the padding: 3 characters at 14 put them at
      // 18.
      if (r.Has(at, qsizetype(count) * 2))
        for (std::uint16_t i = 0; i < count; ++i) dx.push_back(r.S16(at + qsizetype(i) * 2));
      WmfText(p, reference, options, rect, bytes, dx);
      return;
    }
    // The record holds a slot counted from 0, the player's index is one higher.
    case META_SELECTOBJECT: p.SelectObject(std::uint32_t(r.U16(6)) + 1); return;
    case META_DELETEOBJECT: objects.Delete(p, r.U16(6)); return;
    case META_SELECTPALETTE:
    case META_SELECTCLIPREGION: return;
    case META_CREATEPENINDIRECT:
      if (r.Size < 16) break;
      // The width is stored as a point, of which only x at 8 is used; this is why the colour
      // starts at 12 and not at 10.
      objects.Create(p, PenObject(r.U16(6) & 0x0F, r.S16(8), std::int32_t(r.U32(12)), false));
      return;
    case META_CREATEBRUSHINDIRECT:
      if (r.Size < 14) break;
      objects.Create(p, BrushObject(r.U16(6), std::int32_t(r.U32(8)), r.U16(12)));
      return;
    case META_CREATEFONTINDIRECT: {
      if (r.Size < 24) break;
      QByteArray name;
      // The face name takes at most 32 bytes and ends at a zero byte or at the end of the record,
      // whichever comes first.
      for (qsizetype i = 24; i < r.Size && i < 24 + 32 && r.U8(i) != 0; ++i) name.append(char(r.U8(i)));
      objects.Create(p, FontObject(r, r.S16(6), r.S16(10), r.S16(14), 16, vlx::rtl::DecodeWindows1252(name)));
      return;
    }
    case META_DIBCREATEPATTERNBRUSH: {
      TObject o;
      o.Kind = TObjectKind::okBrush;
      // The text and background colours are those in force when the brush is created, not when it
      // is selected. The object is created whatever the bitmap decodes to, so its slot is taken in
      // any case.
      o.Brush =
          PatternBrush(DecodePackedDib(r.Bytes(10, std::max<qsizetype>(0, r.Size - 10))), p.S.TextColor, p.S.BkColor);
      objects.Create(p, o);
      return;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION: {
      // Not drawn with here, but they take a slot.
      TObject o;
      o.Kind = aFunction == META_CREATEPALETTE ? TObjectKind::okPalette : TObjectKind::okNone;
      objects.Create(p, o);
      return;
    }
    case META_PATBLT:
      if (r.Size < 18) break;
      p.PatBlt(QRectF(QPointF(r.S16(16), r.S16(14)), QSizeF(r.S16(12), r.S16(10))), r.U32(6));
      return;
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT: {
      const bool stretch = aFunction == META_DIBSTRETCHBLT;
      // Without a bitmap the record is (function >> 8) + 3 words long, with a reserved word.
      const bool bitmap = r.Size / 2 != (aFunction >> 8) + 3;
      const std::uint32_t rop = r.U32(6);
      qsizetype at = 10;
      double srcHeight = 0, srcWidth = 0;
      if (stretch) {
        srcHeight = r.S16(at);
        srcWidth = r.S16(at + 2);
        at += 4;
      }
      const double ySrc = r.S16(at), xSrc = r.S16(at + 2);
      at += 4;
      // Steps over the reserved word, which stands between the source position and the destination
      // only in the form without a bitmap.
      if (!bitmap) at += 2;
      const double height = r.S16(at), width = r.S16(at + 2), yDest = r.S16(at + 4), xDest = r.S16(at + 6);
      at += 8;
      if (!r.Ok) break;
      const QRectF dest(QPointF(xDest, yDest), QSizeF(width, height));
      // With no bitmap there is nothing to copy, so the destination is filled by the raster
      // operation alone.
      if (!bitmap) return p.PatBlt(dest, rop);
      // Only the stretching record has a source size of its own; the plain one copies at the
      // destination's size.
      if (!stretch) {
        srcWidth = width;
        srcHeight = height;
      }
      const QImage image = DecodePackedDib(r.Bytes(at, std::max<qsizetype>(0, r.Size - at)));
      if (image.isNull()) {
        p.Warn(QStringLiteral("A picture record's bitmap could not be read"));
        return;
      }
      p.Bitmap(dest, Crop(image, xSrc, ySrc, srcWidth, srcHeight));
      return;
    }
    case META_STRETCHDIB: {
      if (r.Size < 28) break;
      // Source and destination are both stored height first and y before x; the bitmap follows
      // them at 28.
      const double srcHeight = r.S16(12), srcWidth = r.S16(14), ySrc = r.S16(16), xSrc = r.S16(18);
      const QRectF dest(QPointF(r.S16(26), r.S16(24)), QSizeF(r.S16(22), r.S16(20)));
      const QImage image = DecodePackedDib(r.Bytes(28, r.Size - 28));
      if (image.isNull()) {
        p.Warn(QStringLiteral("A picture record's bitmap could not be read"));
        return;
      }
      p.Bitmap(dest, Crop(image, xSrc, ySrc, srcWidth, srcHeight));
      return;
    }
    case META_SETDIBTODEV: {
      if (r.Size < 24) break;
      const double height = r.S16(16), width = r.S16(18);
      const QPointF dest(r.S16(22), r.S16(20));
      const double startScan = r.U16(10);
      const QImage image = DecodePackedDib(r.Bytes(24, r.Size - 24));
      if (image.isNull()) {
        p.Warn(QStringLiteral("A picture record's bitmap could not be read"));
        return;
      }
      // A picture may come in bands of rows counted from the bottom. At a full height of 100, a
      // band of 20 rows with start scan 0 is drawn 80 below the top, and the next one, with start
      // scan 20, is drawn at 60. The maximum keeps a band from rising above the destination.
      const double top = dest.y() + std::max(0.0, height - startScan - image.height());
      p.Bitmap(QRectF(dest.x(), top, std::min<double>(width, image.width()), image.height()), image);
      return;
    }
    default: return;
  }
  // Reached only by break. The function is shown as four hexadecimal digits, and playing goes on
  // with the next record.
  p.Warn(QStringLiteral("Record 0x%1 is damaged and was skipped").arg(aFunction, 4, 16, QLatin1Char('0')));
}

}  // namespace

// Plays a whole WMF: finds the picture's box, sets the player's frame and mapping from it, then
// plays the records in order. False means that the standard header is missing or wrong, and the
// player has not been touched by then. Records damaged later give warnings, and the result is
// still true.
bool PlayWmfRecords(TPlayer& aPlayer, const QByteArray& aBytes, const QRectF& aTarget) {
  const auto* data = reinterpret_cast<const unsigned char*>(aBytes.constData());
  TRecordView file{data, aBytes.size()};
  qsizetype at = 0;
  QRectF window;
  double unitsPerInch = 0;
  // The placeable header is optional. It takes 22 bytes before the standard header and gives the
  // box and the units per inch.
  if (file.U32(0) == 0x9AC6CDD7u) {
    window = QRectF(QPointF(file.S16(6), file.S16(8)), QPointF(file.S16(10), file.S16(12))).normalized();
    unitsPerInch = file.U16(14);
    at = 22;
  }
  const std::uint16_t headerWords = file.U16(at + 2);
  const std::uint16_t objectCount = file.U16(at + 10);
  // The header must be complete and 9 words, or 18 bytes, long. The object count read above is
  // used only after this check.
  if (!file.Has(at, 18) || headerWords != 9) return false;
  at += 18;
  // Without a placeable header the first window origin and extent give the picture's box.
  if (window.isEmpty()) {
    QPointF origin;
    QPointF extent;
    for (qsizetype scan = at; scan + 6 <= aBytes.size();) {
      TRecordView r{data + scan, aBytes.size() - scan};
      const std::uint64_t size = std::uint64_t(r.U32(0)) * 2;
      const std::uint16_t function = r.U16(4);
      // The same limits as in the playing loop, but without a warning, as that loop meets the same
      // record again and reports it.
      if (size < 6 || size > std::uint64_t(aBytes.size() - scan) || function == META_EOF) break;
      if (function == META_SETWINDOWORG && origin.isNull()) origin = YxAt(r, 6);
      if (function == META_SETWINDOWEXT && extent.isNull()) extent = YxAt(r, 6);
      scan += qsizetype(size);
    }
    // Without any extent the box takes the target's size, so one unit of the picture is one unit
    // of the target.
    window = extent.isNull() ? QRectF(QPointF(0, 0), aTarget.size()) : QRectF(origin, QSizeF(extent.x(), extent.y()));
  }
  // Units per millimetre: 1440 units per inch give about 56.7, and without a placeable header 96
  // per inch give about 3.78.
  const double perMm = unitsPerInch > 0 ? unitsPerInch / 25.4 : 96 / 25.4;
  aPlayer.SetFrame(window.normalized(), perMm, perMm);
  // The viewport is the picture's box; records move the window over it.
  aPlayer.SetMapMode(8);
  // Viewport and window start out equal, with the sign of a negative extent kept in both, so units
  // map one to one until a record moves or resizes the window. Only the frame is normalised.
  aPlayer.SetViewportOrg(window.topLeft());
  aPlayer.SetViewportExt(QPointF(window.width(), window.height()));
  aPlayer.SetWindowOrg(window.topLeft());
  aPlayer.SetWindowExt(QPointF(window.width(), window.height()));
  TWmfObjects objects(objectCount);
  aPlayer.Begin();
  while (at + 6 <= aBytes.size()) {
    TRecordView record{data + at, aBytes.size() - at};
    // The size is in words. It is widened before doubling, so that the largest 32-bit size cannot
    // wrap round to a small one that seems to fit.
    const std::uint64_t size = std::uint64_t(record.U32(0)) * 2;
    const std::uint16_t function = record.U16(4);
    // A record is at least its 6-byte header. A size of 0 would otherwise keep the loop at the
    // same place for ever.
    if (size < 6 || size > std::uint64_t(aBytes.size() - at)) {
      aPlayer.Warn(QStringLiteral("The picture's records end early: a record's size %1 does not fit").arg(size));
      break;
    }
    // Narrows the view from the rest of the file to this record, so the size checks in
    // PlayWmfRecord stop at the record's own end.
    record.Size = qsizetype(size);
    if (function == META_EOF) break;
    PlayWmfRecord(aPlayer, objects, function, record);
    at += qsizetype(size);
  }
  // Reached after an early end as well, so every Begin has its End.
  aPlayer.End();
  return true;
}

}  // namespace vlx::canvas::metafile
