// The drawing surface of document items: a pen, a brush, a font, and the few primitives items use
// to measure and paint themselves. Colours are 0x00BBGGRR values; coordinates are device pixels.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>

class QImage;

namespace vlx::canvas {

enum class TZVPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TZVBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TZVFontMetrics {
  int Ascent = 0;
  int Descent = 0;
  int Height() const { return Ascent + Descent; }
};

class IZVCanvas {
 public:
  virtual ~IZVCanvas() = default;

  virtual void SetPen(std::int32_t aColor, int aWidth, TZVPenStyle aStyle) = 0;
  virtual void SetBrush(std::int32_t aColor, TZVBrushStyle aStyle) = 0;
  // Name, size in points, style bits (bold 1, italic 2, underline 4, strike-out 8) and colour.
  virtual void SetFont(const QString& aName, double aSize, unsigned aStyle, std::int32_t aColor) = 0;

  virtual void MoveTo(int aX, int aY) = 0;
  virtual void LineTo(int aX, int aY) = 0;
  virtual void FillRect(const QRect& aRect) = 0;
  virtual void Rectangle(const QRect& aRect) = 0;
  // A rectangle with corners rounded by ellipses of the given size (a plain rectangle unless the
  // back end draws them).
  virtual void RoundRect(const QRect& aRect, int anEllipseWidth, int anEllipseHeight) { Rectangle(aRect); }
  virtual void TextOut(int aX, int aY, const QString& aText) = 0;
  virtual void DrawImage(const QRect& aRect, const QImage& aImage) = 0;

  virtual int TextWidth(const QString& aText) = 0;
  virtual TZVFontMetrics FontMetrics() = 0;
  // Pixels per inch of the device behind the canvas.
  virtual int PixelsPerInch() const = 0;
};

}  // namespace vlx::canvas
