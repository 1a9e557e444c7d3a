/*
 * Reads the binary records of an EMF picture and turns them into calls on a TPlayer, which holds
 * the drawing state and draws on the canvas. PlayMetafile picks the reader from the leading bytes;
 * PlayEmfRecords checks the header, gives the player its frame and walks the records up to the end
 * record or the first size that does not fit. PlayEmfRecord decodes one record at fixed offsets,
 * counted from the start of the record with its type and size words. A damaged record costs a
 * warning and the walk goes on, because the next position comes from a size that was already
 * checked.
 */
#include "platform/canvas/zvmetafile.h"

#include <QPainter>
#include <QtEndian>
#include <cmath>

#include "platform/canvas/zvmetafileplayer.h"

namespace vlx::canvas {

namespace metafile {

namespace {

// The numbers are the record types as stored in the file. PlayEmfRecord relies on their order: 85
// to 89 are the 16-bit twins of 2 to 6 in the same sequence, and the 16-bit forms lie above their
// 32-bit ones.
enum : std::uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31,
  EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ANGLEARC = 41,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_CREATEPALETTE = 49,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_SELECTCLIPPATH = 67,
  EMR_ABORTPATH = 68,
  EMR_FILLRGN = 71,
  EMR_PAINTRGN = 74,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_MASKBLT = 78,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_POLYDRAW16 = 92,
  EMR_CREATEMONOBRUSH = 93,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
  EMR_POLYTEXTOUTA = 96,
  EMR_POLYTEXTOUTW = 97,
  EMR_SMALLTEXTOUT = 108,
  EMR_ALPHABLEND = 114,
  EMR_TRANSPARENTBLT = 116,
};

// Option bits of the text records. ETO_NO_RECT and ETO_SMALL_CHARS are looked at only for
// EMR_SMALLTEXTOUT, where they tell how the record itself is laid out.
enum : unsigned { ETO_GLYPH_INDEX = 0x10, ETO_PDY = 0x2000, ETO_NO_RECT = 0x100, ETO_SMALL_CHARS = 0x200 };

// The file stores left, top, right and bottom, not a size. The corners are taken as they stand, so
// a mirrored rectangle comes out with a negative width or height.
QRectF RectAt(TRecordView& r, qsizetype aOffset) {
  const double left = r.S32(aOffset);
  const double top = r.S32(aOffset + 4);
  const double right = r.S32(aOffset + 8);
  const double bottom = r.S32(aOffset + 12);
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Also used for pairs that are no positions, such as window extents and the corner size of a round
// rectangle.
QPointF PointAt(TRecordView& r, qsizetype aOffset) { return QPointF(r.S32(aOffset), r.S32(aOffset + 4)); }

// The six floats lie in the order that QTransform's constructor takes them, with the shift last: 1
// 0 0 1 5 7 moves by 5 and 7.
QTransform XformAt(TRecordView& r, qsizetype aOffset) {
  return QTransform(r.F32(aOffset), r.F32(aOffset + 4), r.F32(aOffset + 8), r.F32(aOffset + 12), r.F32(aOffset + 16),
                    r.F32(aOffset + 20));
}

// aCount points of 8 (32-bit) or 4 (16-bit) bytes from aOffset; false when they do not fit.
bool PointsAt(TRecordView& r, qsizetype aOffset, std::uint32_t aCount, bool aShort, std::vector<QPointF>& aPoints) {
  const qsizetype size = aShort ? 4 : 8;
  // Dividing the space left, instead of multiplying the count, keeps a huge count from
  // overflowing, and doing it before reserve keeps it from claiming memory. With 32 bytes left, 4
  // points of 32 bits fit, or 8 of 16 bits. The Has test comes first so that the difference cannot
  // be negative.
  if (!r.Has(aOffset, 0) || aCount > std::uint32_t((r.Size - aOffset) / size)) return false;
  aPoints.reserve(aCount);
  for (std::uint32_t i = 0; i < aCount; ++i) {
    const qsizetype at = aOffset + qsizetype(i) * size;
    aPoints.emplace_back(aShort ? r.S16(at) : r.S32(at), aShort ? r.S16(at + 2) : r.S32(at + 4));
  }
  return r.Ok;
}

// Region data (RGNDATA) at aOffset of aLength bytes: its rectangles.
bool RegionAt(TRecordView& r, qsizetype aOffset, std::uint32_t aLength, std::vector<QRectF>& aRects) {
  // The first 32 bytes are the region's header with the rectangle count at offset 8; each
  // rectangle takes 16 bytes. A length of 64 leaves room for two. Testing for 32 first keeps the
  // unsigned subtraction below from wrapping round.
  if (aLength < 32 || !r.Has(aOffset, aLength)) return false;
  const std::uint32_t count = r.U32(aOffset + 8);
  if (count > (aLength - 32) / 16) return false;
  for (std::uint32_t i = 0; i < count; ++i) aRects.push_back(RectAt(r, aOffset + 32 + qsizetype(i) * 16));
  return r.Ok;
}

// The bitmap a record carries (info and bits at their offsets); null when it has none or they
// lie outside the record.
QImage BitmapAt(TRecordView& r, qsizetype aInfo, bool aAlpha = false) {
  const std::uint32_t offBmi = r.U32(aInfo);
  const std::uint32_t cbBmi = r.U32(aInfo + 4);
  const std::uint32_t offBits = r.U32(aInfo + 8);
  const std::uint32_t cbBits = r.U32(aInfo + 12);
  // Both offsets count from the start of the record, not from aInfo, and each block has to lie
  // inside the record before its bytes are handed to DecodeDib.
  if (!r.Ok || cbBmi == 0 || cbBits == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return QImage();
  return DecodeDib(r.Bytes(offBmi, cbBmi), r.Bytes(offBits, cbBits), aAlpha);
}

// Tells a blit without a source, which callers draw as a pattern fill, from one whose bitmap
// cannot be read, which earns a warning.
bool HasBitmap(TRecordView& r, qsizetype aInfo) { return r.U32(aInfo + 4) != 0 && r.U32(aInfo + 12) != 0; }

// The source rectangle of a blit cut out of its bitmap; the whole bitmap when it lies outside.
QImage SourcePart(const QImage& aImage, double aX, double aY, double aWidth, double aHeight) {
  if (aImage.isNull()) return aImage;
  const QRect part = QRectF(aX, aY, aWidth, aHeight).normalized().toAlignedRect();
  // The part must lie wholly inside: from a bitmap 100 wide, a part 20 wide starting at 90 is not
  // cut, and the whole bitmap is used.
  if (part.isEmpty() || !aImage.rect().contains(part) || part == aImage.rect()) return aImage;
  return aImage.copy(part);
}

}  // namespace

// Styles 0 to 6 index the table, and any other number gives a solid pen. A colour with a bit set
// in its top byte is no plain RGB value and becomes 0, black. A width of zero or less makes the
// pen cosmetic whatever the caller says.
TObject PenObject(int aStyle, double aWidth, std::int32_t aColor, bool aCosmetic) {
  TObject o;
  o.Kind = TObjectKind::okPen;
  static const TZVPenStyle kStyles[] = {TZVPenStyle::psSolid,      TZVPenStyle::psDash,       TZVPenStyle::psDot,
                                        TZVPenStyle::psDashDot,    TZVPenStyle::psDashDotDot, TZVPenStyle::psClear,
                                        TZVPenStyle::psInsideFrame};
  o.Pen.Style = aStyle >= 0 && aStyle <= 6 ? kStyles[aStyle] : TZVPenStyle::psSolid;
  o.Pen.Color = aColor & 0xFF000000 ? 0 : aColor;
  o.CosmeticPen = aCosmetic || aWidth <= 0;
  o.PenWidth = aWidth;
  return o;
}

// aStyleBytes is the offset of four single bytes in a row: italic, underline, strikeout and
// charset. The numbers and the name come in ready-made, so the caller decides where and how wide
// they are in its record.
TObject FontObject(TRecordView& r, double aHeight, int aEscapement, int aWeight, qsizetype aStyleBytes,
                   const QString& aName) {
  TObject o;
  o.Kind = TObjectKind::okFont;
  o.Font.Height = aHeight;
  o.Font.Escapement = aEscapement;
  o.Font.Weight = aWeight;
  o.Font.Italic = r.U8(aStyleBytes) != 0;
  o.Font.Underline = r.U8(aStyleBytes + 1) != 0;
  o.Font.StrikeOut = r.U8(aStyleBytes + 2) != 0;
  o.Font.Charset = r.U8(aStyleBytes + 3);
  o.Font.Name = aName;
  return o;
}

// Style 1 is the empty brush, and style 2 a hatch whose numbers 0 to 5 run parallel to the brush
// styles from bsHorizontal on, so hatch 3 is the one dumped as bdiagonal. Any other style or hatch
// keeps the default style of a new brush.
TObject BrushObject(std::uint32_t aStyle, std::int32_t aColor, std::uint32_t aHatch) {
  TObject o;
  o.Kind = TObjectKind::okBrush;
  o.Brush.Color = aColor & 0xFF000000 ? 0 : aColor;
  if (aStyle == 1) o.Brush.Style = TZVBrushStyle::bsClear;
  else if (aStyle == 2 && aHatch <= 5) o.Brush.Style = TZVBrushStyle(int(TZVBrushStyle::bsHorizontal) + int(aHatch));
  return o;
}

// Text-alignment flags as the canvas takes them.
unsigned CanvasTextAlign(unsigned aFlags) { return aFlags & (1u | 6u | 24u | 256u); }

namespace {

// aText is where the 40-byte text block starts: 36 in a single text record, 40 plus a multiple of
// 40 in a record of several strings. The string and advance offsets inside the block still count
// from the start of the record.
void EmfText(TPlayer& p, TRecordView& r, qsizetype aText, bool aWide) {
  const QPointF reference = PointAt(r, aText);
  const std::uint32_t count = r.U32(aText + 8);
  const std::uint32_t offString = r.U32(aText + 12);
  const std::uint32_t options = r.U32(aText + 16);
  const QRectF rect = RectAt(r, aText + 20);
  const std::uint32_t offDx = r.U32(aText + 36);
  if (!r.Ok) return;
  // The limit on the count comes first, so the byte length worked out from it stays small.
  if (count > 0x100000 || !r.Has(offString, qsizetype(count) * (aWide ? 2 : 1))) {
    p.Warn(QStringLiteral("A text record's characters lie outside it"));
    return;
  }
  QString text;
  if (aWide) {
    for (std::uint32_t i = 0; i < count; ++i) text += QChar(r.U16(offString + qsizetype(i) * 2));
  } else {
    text = p.DecodeAnsi(r.Bytes(offString, count));
  }
  // The string may hold glyph numbers instead of characters; the player turns them into text
  // before anything is drawn.
  if (options & ETO_GLYPH_INDEX) text = p.GlyphsToText(text);
  std::vector<double> dx;
  // With ETO_PDY each character has an x and a y advance of 4 bytes each, and only the x is kept:
  // three characters take 24 bytes, read at 0, 8 and 16.
  const qsizetype step = options & ETO_PDY ? 8 : 4;
  // Advances that are absent or do not fit are left out, and the text is drawn with an empty list.
  if (offDx != 0 && r.Has(offDx, qsizetype(count) * step))
    for (std::uint32_t i = 0; i < count; ++i) dx.push_back(r.S32(offDx + qsizetype(i) * step));
  p.Text(reference, options, rect, text, dx);
}

// A case that has dealt with its record returns; one that finds it damaged breaks out of the outer
// switch and so reaches the warning at the end. A new case has to end in return, or it will report
// a good record as damaged.
void PlayEmfRecord(TPlayer& p, std::uint32_t aType, TRecordView& r) {
  std::vector<QPointF> points;
  switch (aType) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
      const bool isShort = aType >= EMR_POLYBEZIER16;
      // Bytes 8 to 23 hold the bounds, which are not used; the count follows at 24 and the points
      // at 28.
      if (!PointsAt(r, 28, r.U32(24), isShort, points)) break;
      // Maps a 16-bit type to its 32-bit twin, so one inner switch serves both: 86 - 85 + 2 gives
      // 3, EMR_POLYGON.
      switch (isShort ? aType - EMR_POLYBEZIER16 + EMR_POLYBEZIER : aType) {
        case EMR_POLYBEZIER: p.PolyBezier(points, false); break;
        case EMR_POLYGON: p.Polygon(points); break;
        case EMR_POLYLINE: p.Polyline(points); break;
        case EMR_POLYBEZIERTO: p.PolyBezier(points, true); break;
        default: p.PolylineTo(points); break;
      }
      return;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
      const bool isShort = aType >= EMR_POLYPOLYLINE16;
      const std::uint32_t polys = r.U32(24);
      const std::uint32_t total = r.U32(28);
      // The counts start at offset 32 with 4 bytes each, so a record of 48 bytes can hold four.
      if (!r.Ok || polys > std::uint32_t((r.Size - 32) / 4)) break;
      std::vector<int> counts;
      std::uint64_t sum = 0;
      for (std::uint32_t i = 0; i < polys; ++i) {
        // The cap keeps a count from turning negative as an int, and the 64-bit sum cannot wrap:
        // two counts of 0x80000000 add up to 0xFFFFFFFE here, not to 0.
        counts.push_back(int(std::min<std::uint32_t>(r.U32(32 + qsizetype(i) * 4), 0x7FFFFFFF)));
        sum += std::uint64_t(counts.back());
      }
      // The counts must add up to the stated total exactly, since the player splits the flat point
      // list by them and would otherwise run past its end or leave points over.
      if (sum != total || !PointsAt(r, 32 + qsizetype(polys) * 4, total, isShort, points)) break;
      if (aType == EMR_POLYPOLYGON || aType == EMR_POLYPOLYGON16) p.PolyPolygon(points, counts);
      else p.PolyPolyline(points, counts);
      return;
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
      const std::uint32_t count = r.U32(24);
      const bool isShort = aType == EMR_POLYDRAW16;
      if (!PointsAt(r, 28, count, isShort, points)) break;
      // One type byte per point follows the points: with 3 points they start at 40 in the 16-bit
      // form and at 52 in the 32-bit one.
      const qsizetype types = 28 + qsizetype(count) * (isShort ? 4 : 8);
      if (!r.Has(types, count)) break;
      std::vector<std::uint8_t> kinds;
      for (std::uint32_t i = 0; i < count; ++i) kinds.push_back(r.U8(types + i));
      p.PolyDraw(points, kinds);
      return;
    }
    case EMR_SETWINDOWEXTEX: p.SetWindowExt(PointAt(r, 8)); return;
    case EMR_SETWINDOWORGEX: p.SetWindowOrg(PointAt(r, 8)); return;
    case EMR_SETVIEWPORTEXTEX: p.SetViewportExt(PointAt(r, 8)); return;
    case EMR_SETVIEWPORTORGEX: p.SetViewportOrg(PointAt(r, 8)); return;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
      const qint64 xNum = r.S32(8), xDenom = r.S32(12), yNum = r.S32(16), yDenom = r.S32(20);
      if (!r.Ok) break;
      if (xDenom == 0 || yDenom == 0) return;  // the extent stays
      QPointF ext = aType == EMR_SCALEVIEWPORTEXTEX ? p.S.ViewportExt : p.S.WindowExt;
      // Multiplies before dividing, in whole 64-bit numbers, and drops the remainder: an extent of
      // 100 scaled by 1/3 becomes 33.
      ext = QPointF(double(qint64(ext.x()) * xNum / xDenom), double(qint64(ext.y()) * yNum / yDenom));
      if (aType == EMR_SCALEVIEWPORTEXTEX) p.SetViewportExt(ext);
      else p.SetWindowExt(ext);
      return;
    }
    // A colour with anything in its top byte is drawn as 0, black. The text and background colours
    // below follow the same rule, written as a comparison with 0x1000000.
    case EMR_SETPIXELV: p.SetPixel(PointAt(r, 8), r.S32(16) & 0xFF000000 ? 0 : r.S32(16)); return;
    case EMR_SETMAPMODE: p.SetMapMode(r.S32(8)); return;
    case EMR_SETBKMODE: p.S.BkMode = r.U32(8) & 0xFF; return;
    case EMR_SETPOLYFILLMODE: p.S.PolyFillMode = r.S32(8); return;
    case EMR_SETROP2: p.S.Rop2 = r.S32(8); return;
    case EMR_SETSTRETCHBLTMODE: p.S.StretchMode = r.S32(8); return;
    case EMR_SETTEXTALIGN: p.S.TextAlign = CanvasTextAlign(r.U32(8)); return;
    case EMR_SETTEXTCOLOR: p.S.TextColor = r.U32(8) >= 0x1000000 ? 0 : r.S32(8); return;
    case EMR_SETBKCOLOR: p.S.BkColor = r.U32(8) >= 0x1000000 ? 0 : r.S32(8); return;
    // Any value but 2 falls back to 1, so the state holds one of two directions.
    case EMR_SETARCDIRECTION: p.S.ArcDirection = r.S32(8) == 2 ? 2 : 1; return;
    case EMR_OFFSETCLIPRGN: p.OffsetClip(PointAt(r, 8)); return;
    case EMR_MOVETOEX: p.MoveTo(PointAt(r, 8)); return;
    case EMR_EXCLUDECLIPRECT: p.ExcludeClipRect(RectAt(r, 8)); return;
    case EMR_INTERSECTCLIPRECT: p.IntersectClipRect(RectAt(r, 8)); return;
    case EMR_SAVEDC: p.SaveDC(); return;
    case EMR_RESTOREDC: p.RestoreDC(r.S32(8)); return;
    case EMR_SETWORLDTRANSFORM: p.SetWorldTransform(XformAt(r, 8)); return;
    // The matrix takes 24 bytes from offset 8, which puts the mode at 32.
    case EMR_MODIFYWORLDTRANSFORM: p.ModifyWorldTransform(XformAt(r, 8), r.S32(32)); return;
    case EMR_SELECTOBJECT: p.SelectObject(r.U32(8)); return;
    case EMR_DELETEOBJECT: p.DeleteObject(r.U32(8)); return;
    case EMR_CREATEPEN:
      // The size is tested before an object is built from the record. The pen's width is a point
      // in the file, of which only the x at 16 is read, so the colour follows at 24.
      if (r.Size < 28) break;
      p.CreateObject(r.U32(8), PenObject(r.S32(12), r.S32(16), r.S32(24), false));
      return;
    case EMR_EXTCREATEPEN: {
      if (r.Size < 52) break;
      const std::uint32_t style = r.U32(28);
      // The low four bits are the line style and 0xF0000 masks the pen type, where zero means
      // cosmetic: 0x10001 is a dashed pen that is not cosmetic.
      p.CreateObject(r.U32(8), PenObject(int(style & 0x0F), r.U32(32), r.S32(40), (style & 0xF0000) == 0));
      return;
    }
    case EMR_CREATEBRUSHINDIRECT:
      if (r.Size < 24) break;
      p.CreateObject(r.U32(8), BrushObject(r.U32(12), r.S32(16), r.U32(20)));
      return;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
      if (r.Size < 32) break;
      TObject o;
      o.Kind = TObjectKind::okBrush;
      // The brush is built with the text and background colours in force at this point of the
      // picture, so the order of the colour records and this one matters.
      o.Brush = PatternBrush(BitmapAt(r, 16), p.S.TextColor, p.S.BkColor);
      p.CreateObject(r.U32(8), o);
      return;
    }
    // The palette's entries are not read, but its number is still registered, so that later
    // records naming it refer to a palette.
    case EMR_CREATEPALETTE: {
      TObject o;
      o.Kind = TObjectKind::okPalette;
      p.CreateObject(r.U32(8), o);
      return;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      // The font data starts at 12 and its name at 40, with room for 32 characters of 2 bytes,
      // which ends at 104.
      if (r.Size < 104) break;
      QString name;
      for (int i = 0; i < 32; ++i) {
        const std::uint16_t c = r.U16(40 + i * 2);
        // Leaves only the loop over the name. A name that fills all 32 places has no closing zero
        // and is taken whole.
        if (c == 0) break;
        name += QChar(c);
      }
      p.CreateObject(r.U32(8), FontObject(r, r.S32(12), r.S32(20), r.S32(28), 32, name));
      return;
    }
    case EMR_ANGLEARC: p.AngleArc(PointAt(r, 8), r.U32(16), r.F32(20), r.F32(24)); return;
    case EMR_ELLIPSE: p.Ellipse(RectAt(r, 8)); return;
    case EMR_RECTANGLE: p.Rectangle(RectAt(r, 8)); return;
    case EMR_ROUNDRECT: p.RoundRect(RectAt(r, 8), PointAt(r, 24)); return;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
      if (r.Size < 40) break;
      // EMR_ARCTO shares the plain arc's kind; the last argument of the call tells the player
      // which of the two it is.
      const TZVShapeKind kind = aType == EMR_CHORD ? TZVShapeKind::skChord
                                : aType == EMR_PIE ? TZVShapeKind::skPie
                                                   : TZVShapeKind::skArc;
      p.Arc(kind, RectAt(r, 8), PointAt(r, 24), PointAt(r, 32), aType == EMR_ARCTO);
      return;
    }
    case EMR_LINETO: p.LineTo(PointAt(r, 8)); return;
    case EMR_BEGINPATH: p.BeginPath(); return;
    case EMR_ENDPATH: p.EndPath(); return;
    case EMR_CLOSEFIGURE: p.CloseFigure(); return;
    case EMR_ABORTPATH: p.AbortPath(); return;
    case EMR_FILLPATH: p.FillPath(true, false); return;
    case EMR_STROKEANDFILLPATH: p.FillPath(true, true); return;
    case EMR_STROKEPATH: p.FillPath(false, true); return;
    case EMR_SELECTCLIPPATH: p.SelectClipPath(r.S32(8)); return;
    case EMR_FILLRGN: {
      std::vector<QRectF> rects;
      const TObject* brush = p.Object(r.U32(28));
      if (!RegionAt(r, 32, r.U32(24), rects)) break;
      // A number that names no brush draws nothing and raises no warning, since the record itself
      // is intact.
      if (brush && brush->Kind == TObjectKind::okBrush) p.FillDeviceRects(rects, brush->Brush);
      return;
    }
    case EMR_PAINTRGN: {
      std::vector<QRectF> rects;
      if (!RegionAt(r, 28, r.U32(24), rects)) break;
      // Unlike EMR_FILLRGN this record names no brush, so the region data starts 4 bytes earlier
      // and the selected brush fills it.
      p.FillDeviceRects(rects, p.S.Brush);
      return;
    }
    case EMR_EXTSELECTCLIPRGN: {
      const std::uint32_t length = r.U32(8);
      const int mode = r.S32(12);
      if (!r.Ok) break;
      if (length == 0) {
        // No region: with RGN_COPY the clip is taken away.
        if (mode == 5) p.ClearClip();
        return;
      }
      std::vector<QRectF> rects;
      if (!RegionAt(r, 16, length, rects)) break;
      p.SelectClipRegion(rects, mode);
      return;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_MASKBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: {
      // The five blit records share their layout up to byte 100: the destination from 24, the
      // operation at 40, the source position at 44 and the bitmap's place at 84.
      if (r.Size < 100) break;
      const QRectF dest(QPointF(r.S32(24), r.S32(28)), QSizeF(r.S32(32), r.S32(36)));
      const std::uint32_t rop = r.U32(40);
      if (!HasBitmap(r, 84)) {
        p.PatBlt(dest, rop);
        return;
      }
      // For an alpha blend the word at 40 is no raster operation but four blend bytes; 1 in the
      // top one says that the bitmap has its own alpha. 0x01FF0000 thus means alpha per pixel at
      // full strength.
      QImage image = BitmapAt(r, 84, aType == EMR_ALPHABLEND && (rop >> 24) == 1);
      if (image.isNull()) {
        p.Warn(QStringLiteral("A picture record's bitmap could not be read"));
        return;
      }
      // Only these three carry a source size at 100 and 104. A mask blit keeps other values there,
      // so it and the plain blit take the size of the destination.
      const bool sized = aType == EMR_STRETCHBLT || aType == EMR_ALPHABLEND || aType == EMR_TRANSPARENTBLT;
      const double cxSrc = sized && r.Size >= 108 ? r.S32(100) : dest.width();
      const double cySrc = sized && r.Size >= 108 ? r.S32(104) : dest.height();
      image = SourcePart(image, r.S32(44), r.S32(48), cxSrc, cySrc);
      if (aType == EMR_ALPHABLEND) {
        const int constant = (rop >> 16) & 0xFF;
        // The third blend byte fades the whole picture, and 255 means no fading. 0x00800000 gives
        // 128, an opacity of about 0.5.
        if (constant < 255) {
          image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
          QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
          // A new QImage has undefined pixels, so it is cleared before the picture is painted over
          // it.
          faded.fill(Qt::transparent);
          QPainter painter(&faded);
          painter.setOpacity(constant / 255.0);
          painter.drawImage(0, 0, image);
          // The painter has to let go of the image before it is assigned and drawn further.
          painter.end();
          image = faded;
        }
      } else if (aType == EMR_TRANSPARENTBLT) {
        // The colour named in place of the raster operation is see-through.
        const QColor key(int(rop & 0xFF), int((rop >> 8) & 0xFF), int((rop >> 16) & 0xFF));
        image = image.convertToFormat(QImage::Format_ARGB32);
        // Only pixels of exactly this colour are masked out; a shade one step away stays visible.
        const QImage mask = image.createMaskFromColor(key.rgb(), Qt::MaskOutColor);
        image.setAlphaChannel(mask.convertToFormat(QImage::Format_Grayscale8));
      }
      p.Bitmap(dest, image);
      return;
    }
    case EMR_SETDIBITSTODEVICE: {
      if (r.Size < 76) break;
      const double x = r.S32(24), y = r.S32(28), cx = r.S32(40), cy = r.S32(44);
      const std::uint32_t startScan = r.U32(68);
      if (!HasBitmap(r, 48)) return p.PatBlt(QRectF(x, y, cx, cy), 0xF00021);
      const QImage image = BitmapAt(r, 48);
      if (image.isNull()) {
        p.Warn(QStringLiteral("A picture record's bitmap could not be read"));
        return;
      }
      // A band of scan lines, counted from the bottom of the whole picture.
      const double rows = image.height();
      // In a picture 100 high, a band of 20 rows starting at scan 0 lies at the bottom, 80 below
      // y, and one starting at scan 80 lies at the top. The lower limit of 0 keeps a band from
      // rising above y.
      const double top = y + std::max(0.0, cy - double(startScan) - rows);
      p.Bitmap(QRectF(x, top, image.width(), rows), image);
      return;
    }
    case EMR_STRETCHDIBITS: {
      if (r.Size < 80) break;
      const QRectF dest(QPointF(r.S32(24), r.S32(28)), QSizeF(r.S32(72), r.S32(76)));
      if (!HasBitmap(r, 48)) return p.PatBlt(dest, r.U32(68));
      QImage image = BitmapAt(r, 48);
      if (image.isNull()) {
        p.Warn(QStringLiteral("A picture record's bitmap could not be read"));
        return;
      }
      // The source's y counts from the bottom row of a bottom-up bitmap.
      const double xSrc = r.S32(32), ySrc = r.S32(36), cxSrc = r.S32(40), cySrc = r.S32(44);
      // In a bitmap 100 rows high, a part of 30 rows from source row 10 starts 100 - 10 - 30 = 60
      // rows from the top.
      image = SourcePart(image, xSrc, image.height() - ySrc - cySrc, cxSrc, cySrc);
      p.Bitmap(dest, image);
      return;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
      if (r.Size < 76) break;
      EmfText(p, r, 36, aType == EMR_EXTTEXTOUTW);
      return;
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
      const std::uint32_t strings = r.U32(36);
      // The text blocks start at 40 and take 40 bytes each, so a record of 120 bytes has room for
      // two. The test bounds the loop before it begins.
      if (!r.Ok || strings > std::uint32_t((r.Size - 40) / 40)) break;
      for (std::uint32_t i = 0; i < strings; ++i) EmfText(p, r, 40 + qsizetype(i) * 40, aType == EMR_POLYTEXTOUTW);
      return;
    }
    case EMR_SMALLTEXTOUT: {
      const QPointF reference = PointAt(r, 8);
      const std::uint32_t count = r.U32(16);
      const std::uint32_t options = r.U32(20);
      if (!r.Ok) break;
      QRectF rect;
      // The text follows the fixed part at 36, or at 52 if the 16 bytes of a rectangle come first.
      qsizetype at = 36;
      if (!(options & ETO_NO_RECT)) {
        rect = RectAt(r, 36);
        at = 52;
      }
      const bool small = options & ETO_SMALL_CHARS;
      if (count > 0x100000 || !r.Has(at, qsizetype(count) * (small ? 1 : 2))) break;
      QString text;
      if (small) {
        text = p.DecodeAnsi(r.Bytes(at, count));
      } else {
        for (std::uint32_t i = 0; i < count; ++i) text += QChar(r.U16(at + qsizetype(i) * 2));
      }
      if (options & ETO_GLYPH_INDEX) text = p.GlyphsToText(text);
      // ETO_NO_RECT only describes this record's layout and is taken out of the options for the
      // player. The record has no advances, hence the empty list.
      p.Text(reference, options & ~ETO_NO_RECT, rect, text, {});
      return;
    }
    default: return;  // the header, comments, palettes and what draws nothing here
  }
  p.Warn(QStringLiteral("Record %1 is damaged and was skipped").arg(aType));
}

}  // namespace

// Returns false only before Begin, while nothing has been drawn, so a caller may still treat the
// bytes in another way. Once the walk has begun the result is true, even if the records end early.
bool PlayEmfRecords(TPlayer& aPlayer, const QByteArray& aBytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(aBytes.constData());
  TRecordView header{data, aBytes.size()};
  const std::uint32_t headerSize = header.U32(4);
  if (header.U32(0) != EMR_HEADER || headerSize < 88 || headerSize > std::uint32_t(aBytes.size()) ||
      header.U32(40) != 0x464D4520)
    return false;
  // Up to here the view covered all the bytes; now it ends with the header, so the fields below
  // cannot be read out of the record that follows.
  header.Size = headerSize;
  const QRectF bounds = RectAt(header, 8);
  const QRectF frame = RectAt(header, 24);  // hundredths of a millimetre
  const double deviceX = header.S32(72), deviceY = header.S32(76);
  const double mmX = header.S32(80), mmY = header.S32(84);
  // Pixels per millimetre of the device the picture was made on, or 96 per inch if its sizes are
  // not positive. At 96 per inch a frame edge at 2540, which is 25.4 mm, lands on pixel 96.
  const double perMmX = mmX > 0 && deviceX > 0 ? deviceX / mmX : 96 / 25.4;
  const double perMmY = mmY > 0 && deviceY > 0 ? deviceY / mmY : 96 / 25.4;
  QRectF deviceFrame(QPointF(frame.left() * perMmX / 100, frame.top() * perMmY / 100),
                     QPointF(frame.right() * perMmX / 100, frame.bottom() * perMmY / 100));
  // An empty or reversed frame is replaced by the bounds. These include their last pixel, hence
  // the added 1: 0 to 99 is 100 wide. The negated comparison catches a NaN as well.
  if (!(deviceFrame.width() > 0) || !(deviceFrame.height() > 0))
    deviceFrame = QRectF(bounds.topLeft(), bounds.bottomRight() + QPointF(1, 1));
  aPlayer.SetFrame(deviceFrame.normalized(), perMmX, perMmY);
  aPlayer.Begin();
  qsizetype at = 0;
  while (at + 8 <= aBytes.size()) {
    // The view first spans just the type and size words, and grows to the whole record once the
    // size has been checked.
    TRecordView record{data + at, 8};
    const std::uint32_t type = record.U32(0);
    const std::uint32_t size = record.U32(4);
    // A size under 8 cannot even hold these two words, and a size of 0 would keep the loop on the
    // same record for ever.
    if (size < 8 || size % 4 != 0 || size > std::uint64_t(aBytes.size() - at)) {
      aPlayer.Warn(QStringLiteral("The picture's records end early: a record's size %1 does not fit").arg(size));
      break;
    }
    record.Size = size;
    // Whatever follows the end record is ignored. A picture without one ends when fewer than 8
    // bytes are left.
    if (type == EMR_EOF) break;
    PlayEmfRecord(aPlayer, type, record);
    at += size;
  }
  // Both early ways out of the loop pass here as well, so each Begin gets its End.
  aPlayer.End();
  return true;
}

}  // namespace metafile

// Each length test guards the raw reads after it, which do not check bounds themselves. An empty
// result means neither format.
QByteArray MetafileFormat(const QByteArray& aBytes) {
  if (aBytes.size() >= 88 && qFromLittleEndian<quint32>(aBytes.constData()) == 1 &&
      qFromLittleEndian<quint32>(aBytes.constData() + 40) == 0x464D4520)
    return QByteArrayLiteral("emf");
  if (aBytes.size() >= 22 && qFromLittleEndian<quint32>(aBytes.constData()) == 0x9AC6CDD7u)
    return QByteArrayLiteral("wmf");
  if (aBytes.size() >= 18) {
    const quint16 type = qFromLittleEndian<quint16>(aBytes.constData());
    const quint16 words = qFromLittleEndian<quint16>(aBytes.constData() + 2);
    // A WMF without the 22-byte prefix starts with type 1 or 2 and a header length of 9 words, 18
    // bytes. An EMF also starts with a 1, but as a 32-bit number, so its second 16-bit word is 0
    // and it does not match here.
    if ((type == 1 || type == 2) && words == 9) return QByteArrayLiteral("wmf");
  }
  return QByteArray();
}

// Knowing the format does not yet mean success: an EMF whose header states a size under 88 passes
// MetafileFormat, but PlayEmfRecords turns it down and the result is false.
bool PlayMetafile(IZVCanvas& aCanvas, const QRectF& aRect, const QByteArray& aBytes, QStringList* aWarnings) {
  const QByteArray format = MetafileFormat(aBytes);
  if (format.isEmpty()) return false;
  metafile::TPlayer player(aCanvas, aRect, aWarnings);
  if (format == "emf") return metafile::PlayEmfRecords(player, aBytes);
  return metafile::PlayWmfRecords(player, aBytes, aRect);
}

}  // namespace vlx::canvas
