// The drawing surface of the layout, the document items' Paint and Print and the PDF engine: what
// a page metafile carries (fonts with escapement, text with per-character advances and alignment,
// opaque and clip rectangles, pens, hatch and pattern brushes, the ten shapes, paths, save and
// restore, images with their encoded bytes, metafile pictures) and the measuring items need.
// Colours are 0x00BBGGRR values; coordinates are device pixels, fractions kept.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

namespace vlx::canvas {

enum class TZVPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TZVBrushStyle : std::uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
  bsPattern  // an 8 x 8 one-bit pattern: set bits in the brush colour, clear ones in the back colour
};

struct TZVPen {
  std::int32_t Color = 0;
  double Width = 1;
  TZVPenStyle Style = TZVPenStyle::psSolid;
  bool operator==(const TZVPen&) const = default;
};

struct TZVBrush {
  std::int32_t Color = 0xFFFFFF;
  TZVBrushStyle Style = TZVBrushStyle::bsSolid;
  std::int32_t BackColor = 0xFFFFFF;
  QByteArray Pattern;  // 8 bytes, one row each, high bit leftmost
  bool operator==(const TZVBrush&) const = default;
};

// Style bits of a canvas font.
enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TZVCanvasFont {
  QString Name = QStringLiteral("Arial");
  double Size = 10;  // points
  unsigned Style = 0;
  std::int32_t Color = 0;
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  int Charset = 1;
  bool operator==(const TZVCanvasFont&) const = default;
};

// Text alignment flags (the platform's values): the reference point is the left, right or centre
// and the top, bottom or base line of the text.
enum : unsigned { taLeft = 0, taRight = 2, taCenter = 6, taTop = 0, taBottom = 8, taBaseline = 24, taRtlReading = 256 };
// Text-out options: the rectangle is filled with the back colour, or clips the text.
enum : unsigned { etoOpaque = 2, etoClipped = 4 };

enum class TZVShapeKind : std::uint8_t {
  skRectangle,
  skRoundRect,
  skEllipse,
  skArc,
  skChord,
  skPie,
  skPolygon,
  skPolyline,
  skPolyBezier,
  skPolyPolygon
};

// One of the ten shapes: Rect bounds the box shapes, Corner is a round rectangle's corner ellipse,
// Start and End the radial points of arcs, chords and pies; the poly shapes use Points (Counts
// splits them into polygons).
struct TZVShape {
  TZVShapeKind Kind = TZVShapeKind::skRectangle;
  QRectF Rect;
  QPointF Corner;
  QPointF Start;
  QPointF End;
  std::vector<QPointF> Points;
  std::vector<int> Counts;
};

struct TZVPathElement {
  enum TKind : std::uint8_t { peMoveTo, peLineTo, peCurveTo, peClose } Kind = peMoveTo;
  QPointF Points[3];  // a curve's two control points and its end
};
using TZVPath = std::vector<TZVPathElement>;

// A picture with the bytes it came in ("png", "jpeg"): the PDF engine embeds those, painters draw
// the decoded image.
struct TZVCanvasImage {
  QImage Image;
  QByteArray Encoded;
  QByteArray Format;
};

struct TZVFontMetrics {
  int Ascent = 0;
  int Descent = 0;
  int Height() const { return Ascent + Descent; }
};

// Exact metrics of the current font.
struct TZVFontMetricsF {
  double Ascent = 0;
  double Descent = 0;
  double InternalLeading = 0;
  double ExternalLeading = 0;
  double Height() const { return Ascent + Descent; }
};

class IZVCanvas {
 public:
  virtual ~IZVCanvas() = default;

  // State: Restore pops what the matching Save pushed (pen, brush, font, alignment, back colour and
  // mode, clip, position); an unmatched Restore does nothing.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void SetPen(const TZVPen& aPen) = 0;
  virtual void SetBrush(const TZVBrush& aBrush) = 0;
  virtual void SetFont(const TZVCanvasFont& aFont) = 0;
  virtual void SetTextAlign(unsigned aFlags) = 0;
  // Text and hatch backgrounds: transparent or filled with the back colour.
  virtual void SetBkMode(bool aTransparent, std::int32_t aColor) = 0;
  // Intersects the clip region with aRect.
  virtual void IntersectClipRect(const QRectF& aRect) = 0;
  // Intersects the clip region with the union of aRects (a region of several rectangles); by
  // default with their bounds.
  virtual void IntersectClipRects(const std::vector<QRectF>& aRects);

  virtual void DrawShape(const TZVShape& aShape) = 0;
  virtual void DrawPath(const TZVPath& aPath, bool aFill, bool aStroke) = 0;
  // Fills with the brush, no outline.
  virtual void FillRect(const QRectF& aRect) = 0;
  // Text at a reference point by the alignment; aAdvances, when given, has one advance per UTF-16
  // unit (0 for the second unit of a pair), else the font's own advances are used.
  virtual void ExtTextOut(const QPointF& aPoint, unsigned aOptions, const QRectF& aRect, const QString& aText,
                          const std::vector<double>& aAdvances = {}) = 0;
  virtual void DrawImage(const QRectF& aRect, const TZVCanvasImage& aImage) = 0;
  // An EMF or WMF picture ("emf", "wmf") drawn into aRect.
  virtual void DrawMetafile(const QRectF& aRect, const QByteArray& aBytes, const QByteArray& aFormat) = 0;

  virtual double TextExtent(const QString& aText) = 0;
  virtual TZVFontMetricsF FontMetricsF() = 0;
  // Pixels per inch of the device behind the canvas.
  virtual int PixelsPerInch() const = 0;

  // The short forms items use.
  void SetPen(std::int32_t aColor, int aWidth, TZVPenStyle aStyle) { SetPen(TZVPen{aColor, double(aWidth), aStyle}); }
  void SetBrush(std::int32_t aColor, TZVBrushStyle aStyle) {
    TZVBrush brush;
    brush.Color = aColor;
    brush.Style = aStyle;
    SetBrush(brush);
  }
  // Name, size in points, style bits (bold 1, italic 2, underline 4, strike-out 8) and colour.
  void SetFont(const QString& aName, double aSize, unsigned aStyle, std::int32_t aColor) {
    TZVCanvasFont font;
    font.Name = aName;
    font.Size = aSize;
    font.Style = aStyle;
    font.Color = aColor;
    SetFont(font);
  }
  void MoveTo(double aX, double aY) { FPosition = QPointF(aX, aY); }
  void LineTo(double aX, double aY);
  void Rectangle(const QRectF& aRect);
  void FillRect(const QRect& aRect) { FillRect(QRectF(aRect)); }
  void Rectangle(const QRect& aRect) { Rectangle(QRectF(aRect)); }
  // A rectangle with corners rounded by ellipses of the given size.
  void RoundRect(const QRect& aRect, int anEllipseWidth, int anEllipseHeight);
  void TextOut(double aX, double aY, const QString& aText) { ExtTextOut(QPointF(aX, aY), 0, QRectF(), aText); }
  void DrawImage(const QRect& aRect, const QImage& aImage);
  int TextWidth(const QString& aText);
  TZVFontMetrics FontMetrics();

 protected:
  QPointF FPosition;
};

}  // namespace vlx::canvas
