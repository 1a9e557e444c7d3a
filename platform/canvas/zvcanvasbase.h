// What every back end shares: the drawing state with its save stack, and measuring through the
// fonts layer (the face of the current font at the pixel em of its size at the canvas's ppi).
#pragma once

#include <memory>
#include <vector>

#include "platform/canvas/zvcanvas.h"
#include "platform/fonts/fontmapper.h"

namespace vlx::canvas {

struct TZVCanvasState {
  TZVPen Pen;
  TZVBrush Brush;
  TZVCanvasFont Font;
  unsigned TextAlign = taLeft | taTop;
  bool BkTransparent = true;
  std::int32_t BkColor = 0xFFFFFF;
  QRectF Clip;  // empty: no clip
  QPointF Position;
};

class TZVCanvasBase : public IZVCanvas {
 public:
  using IZVCanvas::DrawImage;
  using IZVCanvas::FillRect;
  using IZVCanvas::SetBrush;
  using IZVCanvas::SetFont;
  using IZVCanvas::SetPen;

  explicit TZVCanvasBase(int aPixelsPerInch);

  void Save() override;
  void Restore() override;
  void SetPen(const TZVPen& aPen) override { FState.Pen = aPen; }
  void SetBrush(const TZVBrush& aBrush) override { FState.Brush = aBrush; }
  void SetFont(const TZVCanvasFont& aFont) override { FState.Font = aFont; }
  void SetTextAlign(unsigned aFlags) override { FState.TextAlign = aFlags; }
  void SetBkMode(bool aTransparent, std::int32_t aColor) override;
  void IntersectClipRect(const QRectF& aRect) override;
  // Keeps the bounds of the rectangles.
  void IntersectClipRects(const std::vector<QRectF>& aRects) override;

  double TextExtent(const QString& aText) override;
  TZVFontMetricsF FontMetricsF() override;
  int PixelsPerInch() const override { return FPixelsPerInch; }

  const TZVCanvasState& State() const { return FState; }
  // The pixel em of the current font.
  double FontEm() const;
  std::shared_ptr<vlx::fonts::TFontFace> FontFace() const;
  vlx::fonts::TFontMapper& Mapper();

 protected:
  TZVCanvasState FState;

 private:
  int FPixelsPerInch;
  std::vector<TZVCanvasState> FStack;
  std::unique_ptr<vlx::fonts::TFontMapper> FMapper;
};

// Measures and draws nothing: a pass that only needs positions (links, checkpoints, page breaks).
class TZVNullCanvas : public TZVCanvasBase {
 public:
  using TZVCanvasBase::TZVCanvasBase;
  void DrawShape(const TZVShape&) override {}
  void DrawPath(const TZVPath&, bool, bool) override {}
  void FillRect(const QRectF&) override {}
  void ExtTextOut(const QPointF&, unsigned, const QRectF&, const QString&, const std::vector<double>&) override {}
  void DrawImage(const QRectF&, const TZVCanvasImage&) override {}
  void DrawMetafile(const QRectF&, const QByteArray&, const QByteArray&) override {}
};

}  // namespace vlx::canvas
