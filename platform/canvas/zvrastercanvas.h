// The raster painter: the canvas drawn with QPainter onto a QImage (thumbnails, rasterised pages)
// or through a painter of any device (a widget's paint event),
// text in the same faces and with the same advances as the layout measured. Needs a
// QGuiApplication for text (the raw fonts come from Qt's font engine).
#pragma once

#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <memory>
#include <utility>

#include "platform/canvas/zvcanvasbase.h"

namespace vlx::canvas {

class TZVRasterCanvas : public TZVCanvasBase {
 public:
  using TZVCanvasBase::DrawImage;
  using TZVCanvasBase::FillRect;
  using TZVCanvasBase::SetBrush;
  using TZVCanvasBase::SetFont;
  using TZVCanvasBase::SetPen;

  // Paints on aImage (not owned; it must outlive the canvas) at aPixelsPerInch.
  TZVRasterCanvas(QImage& aImage, int aPixelsPerInch);
  // The faces a canvas made at their sizes; a view that paints often keeps one over its canvases,
  // so faces and their glyphs are not made again for every frame.
  using TRawFontCache = QHash<std::pair<std::uint64_t, double>, QRawFont>;
  // Paints through aPainter (active, not owned), its transformation and clip kept beneath the
  // canvas's own; the painter's state is restored when the canvas goes. aCache (not owned; nullptr:
  // the canvas's own) keeps the faces.
  TZVRasterCanvas(QPainter& aPainter, int aPixelsPerInch, TRawFontCache* aCache = nullptr);
  ~TZVRasterCanvas() override;
  // A screen's canvas: rectangles' thin frames fall on whole device pixels, so that a border at a
  // fractional position is drawn sharp instead of as two faint rows.
  void SetSnapFrames(bool aSnap) { FSnapFrames = aSnap; }

  void Save() override;
  void Restore() override;
  void IntersectClipRect(const QRectF& aRect) override;
  void IntersectClipRects(const std::vector<QRectF>& aRects) override;
  void DrawShape(const TZVShape& aShape) override;
  void DrawPath(const TZVPath& aPath, bool aFill, bool aStroke) override;
  void FillRect(const QRectF& aRect) override;
  void ExtTextOut(const QPointF& aPoint, unsigned aOptions, const QRectF& aRect, const QString& aText,
                  const std::vector<double>& aAdvances = {}) override;
  void DrawImage(const QRectF& aRect, const TZVCanvasImage& aImage) override;
  // EMF and WMF pictures are played onto this canvas.
  void DrawMetafile(const QRectF& aRect, const QByteArray& aBytes, const QByteArray& aFormat) override;

 private:
  void ApplyPenAndBrush();
  QRawFont RawFont(const vlx::fonts::TFontFace& aFace, double aEm);
  // The library's face of a request, asked once per canvas.
  const std::shared_ptr<vlx::fonts::TFontFace>& Face(const QString& aName, bool aBold, bool aItalic);
  std::unique_ptr<QPainter> FOwnPainter;
  QPainter* FPainter;
  TRawFontCache FOwnRawFonts;
  TRawFontCache* FRawFonts = &FOwnRawFonts;
  bool FSnapFrames = false;
  QHash<std::pair<QString, int>, std::shared_ptr<vlx::fonts::TFontFace>> FFaces;
};

}  // namespace vlx::canvas
