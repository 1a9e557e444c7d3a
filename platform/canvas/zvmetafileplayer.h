// The drawing state of a metafile being played and the handlers both record formats map onto
// (private to the canvas layer: zvmetafile.cpp reads EMF records, zvwmf.cpp WMF records).
#pragma once

#include <QImage>
#include <QRegion>
#include <QStringList>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/canvas/zvcanvas.h"

namespace vlx::canvas::metafile {

// A bounded little-endian view of one record: reads outside it give 0 and clear Ok.
struct TRecordView {
  const unsigned char* Data = nullptr;
  qsizetype Size = 0;
  bool Ok = true;

  bool Has(qsizetype aOffset, qsizetype aLength) const {
    return aOffset >= 0 && aLength >= 0 && aOffset <= Size && aLength <= Size - aOffset;
  }
  std::uint32_t U32(qsizetype aOffset);
  std::int32_t S32(qsizetype aOffset) { return std::int32_t(U32(aOffset)); }
  std::uint16_t U16(qsizetype aOffset);
  std::int16_t S16(qsizetype aOffset) { return std::int16_t(U16(aOffset)); }
  std::uint8_t U8(qsizetype aOffset);
  float F32(qsizetype aOffset);
  QByteArray Bytes(qsizetype aOffset, qsizetype aLength);
};

struct TLogFont {
  QString Name = QStringLiteral("Arial");
  double Height = 0;  // logical units: negative the em, positive the cell
  int Escapement = 0;
  int Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int Charset = 1;
};

enum class TObjectKind : std::uint8_t { okNone, okPen, okBrush, okFont, okPalette };

struct TObject {
  TObjectKind Kind = TObjectKind::okNone;
  TZVPen Pen;
  bool CosmeticPen = true;  // a width in device pixels rather than logical units
  double PenWidth = 0;      // logical units (geometric pens)
  TZVBrush Brush;
  TLogFont Font;
};

struct TDcState {
  TObject Pen;
  TZVBrush Brush;
  TLogFont Font;
  unsigned TextAlign = 0;
  std::int32_t TextColor = 0;
  std::int32_t BkColor = 0xFFFFFF;
  int BkMode = 2;  // 1 transparent, 2 opaque
  int PolyFillMode = 1;
  int Rop2 = 13;
  int StretchMode = 0;
  int MapMode = 1;
  int ArcDirection = 1;  // 1 counter-clockwise, 2 clockwise
  QPointF WindowOrg;
  QPointF WindowExt{1, 1};
  QPointF ViewportOrg;
  QPointF ViewportExt{1, 1};
  QTransform World;
  bool HasClip = false;
  QRegion Clip;  // target pixels times kClipScale
};

// Fixed-point factor of the clip region (QRegion is integral).
constexpr int kClipScale = 64;
// Limits of a damaged or hostile picture.
constexpr std::uint32_t kMaxObjects = 65536;
constexpr size_t kMaxSavedStates = 1024;
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;
constexpr int kMaxClipRects = 1024;
constexpr size_t kClipRectBudget = 100000;

class TPlayer {
 public:
  TPlayer(IZVCanvas& aCanvas, const QRectF& aTarget, QStringList* aWarnings);

  // Device space to target: the picture's frame in device units.
  void SetFrame(const QRectF& aDeviceFrame, double aPixelsPerMmX, double aPixelsPerMmY);
  void Begin();
  void End();
  void Warn(const QString& aText);

  TDcState S;

  // Objects.
  void CreateObject(std::uint32_t aIndex, const TObject& aObject);
  void SelectObject(std::uint32_t aIndex);
  void SelectStockObject(std::uint32_t aIndex);
  void DeleteObject(std::uint32_t aIndex);
  bool HasObject(std::uint32_t aIndex) const { return FObjects.count(aIndex) != 0; }
  const TObject* Object(std::uint32_t aIndex) const;

  // State.
  void SaveDC();
  void RestoreDC(int aRelative);
  void SetMapMode(int aMode);
  void SetWindowOrg(QPointF aPoint) {
    S.WindowOrg = aPoint;
    Changed();
  }
  void SetWindowExt(QPointF aSize);
  void SetViewportOrg(QPointF aPoint) {
    S.ViewportOrg = aPoint;
    Changed();
  }
  void SetViewportExt(QPointF aSize);
  void SetWorldTransform(const QTransform& aTransform) {
    S.World = aTransform;
    Changed();
  }
  void ModifyWorldTransform(const QTransform& aTransform, int aMode);
  void MoveTo(QPointF aPoint);
  QPointF CurrentPosition() const { return FPosition; }

  // Clip: rectangles in logical units, regions in device units; modes RGN_AND 1 to RGN_COPY 5.
  void IntersectClipRect(const QRectF& aLogical);
  void ExcludeClipRect(const QRectF& aLogical);
  void OffsetClip(QPointF aLogical);
  void SelectClipRegion(const std::vector<QRectF>& aDeviceRects, int aMode);
  void ClearClip();

  // Drawing, in logical units.
  void LineTo(QPointF aPoint);
  void Polyline(const std::vector<QPointF>& aPoints);
  void PolylineTo(const std::vector<QPointF>& aPoints);
  void Polygon(const std::vector<QPointF>& aPoints);
  void PolyPolygon(const std::vector<QPointF>& aPoints, const std::vector<int>& aCounts);
  void PolyPolyline(const std::vector<QPointF>& aPoints, const std::vector<int>& aCounts);
  void PolyBezier(const std::vector<QPointF>& aPoints, bool aFromCurrent);
  void PolyDraw(const std::vector<QPointF>& aPoints, const std::vector<std::uint8_t>& aTypes);
  void Rectangle(const QRectF& aBox);
  void RoundRect(const QRectF& aBox, QPointF aCorner);
  void Ellipse(const QRectF& aBox);
  // aKind: skArc, skChord or skPie; aLineTo: an ARCTO (a line from the current position first,
  // which then moves to the arc's end).
  void Arc(TZVShapeKind aKind, const QRectF& aBox, QPointF aStart, QPointF aEnd, bool aLineTo = false);
  void AngleArc(QPointF aCenter, double aRadius, double aStartDeg, double aSweepDeg);
  void SetPixel(QPointF aPoint, std::int32_t aColor);
  // Fills device-unit rectangles with a brush.
  void FillDeviceRects(const std::vector<QRectF>& aRects, const TZVBrush& aBrush);
  // A blit without source: the rectangle filled with the brush the raster operation names.
  void PatBlt(const QRectF& aLogical, std::uint32_t aRop);
  // A picture into a logical rectangle (negative sizes mirror it).
  void Bitmap(const QRectF& aLogical, const QImage& aImage);

  // Paths.
  void BeginPath();
  void EndPath() { FInPath = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath(bool aFill, bool aStroke);
  void SelectClipPath(int aMode);

  // Text: aText in characters, aDx one logical advance per unit (may be empty); aOptions ETO_*.
  void Text(QPointF aReference, unsigned aOptions, const QRectF& aLogicalRect, const QString& aText,
            const std::vector<double>& aDx);
  // The characters of glyph indices in the selected font.
  QString GlyphsToText(const QString& aGlyphs);
  QString DecodeAnsi(const QByteArray& aBytes) const;

 private:
  void Changed() { FMappingValid = false; }
  const QTransform& ToTarget();
  QPointF Map(QPointF aLogical) { return ToTarget().map(aLogical); }
  std::vector<QPointF> MapAll(const std::vector<QPointF>& aPoints);
  bool Rotated();
  QRectF MapRect(const QRectF& aLogical);
  double ScaleLength() { return std::sqrt(std::abs(ToTarget().determinant())); }
  void ApplyPenAndBrush();
  void ApplyClip();
  void SetClipRegion(const QRegion& aRegion, int aMode);
  QRegion RegionOf(const QRectF& aTarget) const;
  QRegion Everything() const { return RegionOf(FTarget); }
  void Draw(const TZVShape& aShape);
  std::vector<QPointF> ArcPoints(const QRectF& aBox, QPointF aStart, QPointF aEnd);
  void PathAdd(TZVPathElement::TKind aKind, const std::vector<QPointF>& aTargetPoints);
  void PathLines(const std::vector<QPointF>& aTargetPoints, bool aMoveFirst, bool aClose);

  IZVCanvas& FCanvas;
  QRectF FTarget;
  QStringList* FWarnings;
  QTransform FDeviceToTarget;
  double FPixelsPerMmX = 96 / 25.4;
  double FPixelsPerMmY = 96 / 25.4;
  QTransform FToTarget;
  bool FMappingValid = false;
  QPointF FPosition;
  double FUpdateAdvance = 0;  // target pixels along the base line, text at the current position
  std::unordered_map<std::uint32_t, TObject> FObjects;
  std::vector<TDcState> FSaved;
  bool FInPath = false;
  TZVPath FPath;
  QPointF FPathStart;
  std::unordered_map<QString, std::unordered_map<std::uint16_t, std::uint16_t>> FGlyphChars;
  int FWarningCount = 0;
  size_t FClipRectBudget = kClipRectBudget;
};

// BMP file bytes of a device-independent bitmap (header and colour table, then the bits) decoded,
// with its size checked first; a null image when it is not sound. aAlpha keeps the alpha of 32-bit
// bits.
QImage DecodeDib(const QByteArray& aInfo, const QByteArray& aBits, bool aAlpha = false);
// As DecodeDib for one buffer holding the info and the bits right after it (WMF records).
QImage DecodePackedDib(const QByteArray& aPacked);
// The 8 x 8 pattern of a two-colour bitmap as a brush, else a solid brush of its first pixel.
TZVBrush PatternBrush(const QImage& aImage, std::int32_t aForeground, std::int32_t aBackground);

// A brush of a logical brush record (style, colour, hatch); text-alignment flags as the canvas
// takes them (the update-position flag kept for the player).
TObject BrushObject(std::uint32_t aStyle, std::int32_t aColor, std::uint32_t aHatch);
TObject PenObject(int aStyle, double aWidth, std::int32_t aColor, bool aCosmetic);
// A font of a logical font record: italic, underline, strike-out and character set are the four
// bytes at aStyleBytes.
TObject FontObject(TRecordView& r, double aHeight, int aEscapement, int aWeight, qsizetype aStyleBytes,
                   const QString& aName);
unsigned CanvasTextAlign(unsigned aFlags);

// Record readers of the two formats.
bool PlayEmfRecords(TPlayer& aPlayer, const QByteArray& aBytes);
bool PlayWmfRecords(TPlayer& aPlayer, const QByteArray& aBytes, const QRectF& aTarget);

}  // namespace vlx::canvas::metafile
