// The display-list recorder: every call on the canvas becomes one record, in order. The PDF engine
// turns the records into its items; the canonical text dump (one line per record, numbers with at
// most two decimals) is the golden form of the layout tests.
#pragma once

#include <QStringList>

#include "platform/canvas/zvcanvasbase.h"

namespace vlx::canvas {

enum class TZVDisplayKind : std::uint8_t {
  dkSave,
  dkRestore,
  dkPen,
  dkBrush,
  dkFont,
  dkTextAlign,
  dkBkMode,
  dkClip,
  dkShape,
  dkPath,
  dkFillRect,
  dkText,
  dkImage,
  dkMetafile
};

struct TZVDisplayRecord {
  TZVDisplayKind Kind = TZVDisplayKind::dkSave;
  TZVPen Pen;
  TZVBrush Brush;
  TZVCanvasFont Font;
  unsigned Flags = 0;  // alignment or text-out options
  bool Transparent = false;
  std::int32_t Color = 0;
  QRectF Rect;
  std::vector<QRectF> Rects;  // a clip of several rectangles (Rect their bounds)
  QPointF Point;
  TZVShape Shape;
  TZVPath Path;
  bool Fill = false;
  bool Stroke = false;
  QString Text;
  std::vector<double> Advances;
  TZVCanvasImage Image;
  QByteArray Bytes;
  QByteArray Format;
};

class TZVDisplayListCanvas : public TZVCanvasBase {
 public:
  using TZVCanvasBase::DrawImage;
  using TZVCanvasBase::FillRect;
  using TZVCanvasBase::SetBrush;
  using TZVCanvasBase::SetFont;
  using TZVCanvasBase::SetPen;

  explicit TZVDisplayListCanvas(int aPixelsPerInch) : TZVCanvasBase(aPixelsPerInch) {}

  void Save() override;
  void Restore() override;
  // State records are kept only when the state changes.
  void SetPen(const TZVPen& aPen) override;
  void SetBrush(const TZVBrush& aBrush) override;
  void SetFont(const TZVCanvasFont& aFont) override;
  void SetTextAlign(unsigned aFlags) override;
  void SetBkMode(bool aTransparent, std::int32_t aColor) override;
  void IntersectClipRect(const QRectF& aRect) override;
  void IntersectClipRects(const std::vector<QRectF>& aRects) override;
  void DrawShape(const TZVShape& aShape) override;
  void DrawPath(const TZVPath& aPath, bool aFill, bool aStroke) override;
  void FillRect(const QRectF& aRect) override;
  void ExtTextOut(const QPointF& aPoint, unsigned aOptions, const QRectF& aRect, const QString& aText,
                  const std::vector<double>& aAdvances = {}) override;
  void DrawImage(const QRectF& aRect, const TZVCanvasImage& aImage) override;
  // An EMF or WMF picture is recorded as the operations its records play (between a save with a
  // clip to aRect and a restore); bytes that are no such picture stay one metafile record.
  void DrawMetafile(const QRectF& aRect, const QByteArray& aBytes, const QByteArray& aFormat) override;

  const std::vector<TZVDisplayRecord>& Records() const { return FRecords; }
  void Clear() { FRecords.clear(); }
  // One line per record.
  QStringList Dump() const;
  // Plays the records onto another canvas.
  void Replay(IZVCanvas& aTarget) const;

 private:
  TZVDisplayRecord& Add(TZVDisplayKind aKind);
  std::vector<TZVDisplayRecord> FRecords;
  bool FPenSet = false;
  bool FBrushSet = false;
  bool FFontSet = false;
};

// "12", "12.5", "3.33": at most two decimals, no trailing zeros, "-0" as "0".
QString DumpNumber(double aValue);
// One record as its dump line.
QString DumpRecord(const TZVDisplayRecord& aRecord);

}  // namespace vlx::canvas
