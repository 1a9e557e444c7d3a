/*
 * Turns the canvas short forms into calls on the virtual drawing primitives and keeps the state
 * and text measuring that back ends share. Lines, rectangles and pictures are packed into a shape
 * or image record and handed to DrawShape or DrawImage. The setters change one current state,
 * which Save and Restore stack; measuring reads the font and reading direction from it, so both
 * must be set first.
 */
#include "platform/canvas/zvcanvas.h"

#include <cmath>

#include "platform/canvas/zvcanvasbase.h"
#include "platform/fonts/textanalyzer.h"

namespace vlx::canvas {

void IZVCanvas::LineTo(double aX, double aY) {
  TZVShape line;
  line.Kind = TZVShapeKind::skPolyline;
  // Starts where the last MoveTo or LineTo ended, so FPosition may move only after this.
  line.Points = {FPosition, QPointF(aX, aY)};
  DrawShape(line);
  FPosition = QPointF(aX, aY);
}

void IZVCanvas::IntersectClipRects(const std::vector<QRectF>& aRects) {
  QRectF bounds;
  // Only the bounds survive: rectangles over x 0 to 10 and 90 to 100 clip to 0 to 100, gap
  // included.
  for (const QRectF& r : aRects) bounds = bounds.isNull() ? r.normalized() : bounds.united(r.normalized());
  IntersectClipRect(bounds);
}

void IZVCanvas::Rectangle(const QRectF& aRect) {
  TZVShape shape;
  shape.Kind = TZVShapeKind::skRectangle;
  shape.Rect = aRect;
  DrawShape(shape);
}

void IZVCanvas::RoundRect(const QRect& aRect, int anEllipseWidth, int anEllipseHeight) {
  TZVShape shape;
  shape.Kind = TZVShapeKind::skRoundRect;
  shape.Rect = QRectF(aRect);
  shape.Corner = QPointF(anEllipseWidth, anEllipseHeight);
  DrawShape(shape);
}

void IZVCanvas::DrawImage(const QRect& aRect, const QImage& aImage) {
  TZVCanvasImage image;
  image.Image = aImage;
  DrawImage(QRectF(aRect), image);
}

int IZVCanvas::TextWidth(const QString& aText) { return int(std::lround(TextExtent(aText))); }

TZVFontMetrics IZVCanvas::FontMetrics() {
  const TZVFontMetricsF m = FontMetricsF();
  // Each part rounds alone, so Height can differ from the exact one: 10.5 and 3.5 give 11 + 4 =
  // 15, not 14.
  return {int(std::lround(m.Ascent)), int(std::lround(m.Descent))};
}

TZVCanvasBase::TZVCanvasBase(int aPixelsPerInch) : FPixelsPerInch(aPixelsPerInch) {}

void TZVCanvasBase::Save() {
  // The live position is kept outside FState, so it is copied in here and back out in Restore.
  FState.Position = FPosition;
  FStack.push_back(FState);
}

void TZVCanvasBase::Restore() {
  if (FStack.empty()) return;
  FState = FStack.back();
  FStack.pop_back();
  FPosition = FState.Position;
}

void TZVCanvasBase::SetBkMode(bool aTransparent, std::int32_t aColor) {
  FState.BkTransparent = aTransparent;
  FState.BkColor = aColor;
}

void TZVCanvasBase::IntersectClipRect(const QRectF& aRect) {
  // A null Clip means no clip yet, so the first rectangle is taken whole.
  FState.Clip = FState.Clip.isNull() ? aRect.normalized() : FState.Clip.intersected(aRect.normalized());
  // An empty intersection still clips everything away.
  if (FState.Clip.isNull()) FState.Clip = QRectF(aRect.x(), aRect.y(), 0, 0);
}

void TZVCanvasBase::IntersectClipRects(const std::vector<QRectF>& aRects) {
  QRectF bounds;
  for (const QRectF& r : aRects) bounds = bounds.isNull() ? r.normalized() : bounds.united(r.normalized());
  // The qualified call bypasses a back end's own override of IntersectClipRect.
  TZVCanvasBase::IntersectClipRect(bounds);
}

double TZVCanvasBase::FontEm() const {
  // The size is rounded to half points: 10.3 gives 20.6, then 21, and measures as 10.5.
  return vlx::fonts::PixelEm(int(std::lround(FState.Font.Size * 2)), FPixelsPerInch);
}

std::shared_ptr<vlx::fonts::TFontFace> TZVCanvasBase::FontFace() const {
  return vlx::fonts::TFontLibrary::Default().Face(FState.Font.Name, FState.Font.Style & fsBold,
                                                  FState.Font.Style & fsItalic);
}

vlx::fonts::TFontMapper& TZVCanvasBase::Mapper() {
  // Built on first use and owned by the canvas, so the reference must not outlive it.
  if (!FMapper) FMapper = std::make_unique<vlx::fonts::TFontMapper>(vlx::fonts::TFontLibrary::Default());
  return *FMapper;
}

double TZVCanvasBase::TextExtent(const QString& aText) {
  const vlx::fonts::TFontRequest request{FState.Font.Name, bool(FState.Font.Style & fsBold),
                                         bool(FState.Font.Style & fsItalic)};
  return vlx::fonts::MeasureText(aText, FState.TextAlign & taRtlReading, request, FontEm(), Mapper());
}

TZVFontMetricsF TZVCanvasBase::FontMetricsF() {
  const vlx::fonts::TFontMetrics m = FontFace()->Metrics(FontEm());
  return {m.Ascent, m.Descent, m.InternalLeading, m.ExternalLeading};
}

}  // namespace vlx::canvas
