/*
 * Carries out the drawing steps of a metafile against an IZVCanvas and turns its embedded bitmaps
 * into images. State S holds the selected pen, brush and font, the mapping and the clip; SaveDC
 * and RestoreDC stack copies of it. Points arrive in logical units, pass through the cached matrix
 * of ToTarget and reach the canvas in target units, while clip regions are kept in scaled integer
 * target units. Between BeginPath and the call that ends the path, outlines collect in FPath
 * instead of being drawn. SetFrame places the picture's frame in the target, and drawing belongs
 * between Begin and End, because ApplyClip replaces the inner saved level.
 */
#include "platform/canvas/zvmetafileplayer.h"

#include <QPainterPath>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/canvas/zvbitmapfile.h"
#include "platform/fonts/fontlibrary.h"
#include "platform/fonts/ttcmap.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::canvas::metafile {

// A read outside the record returns 0 and clears Ok. Ok is not set again here, so a caller can
// read several fields in a row and test it once afterwards, as DecodeDib does.
std::uint32_t TRecordView::U32(qsizetype aOffset) {
  if (!Has(aOffset, 4)) return Ok = false, 0;
  return qFromLittleEndian<quint32>(Data + aOffset);
}

std::uint16_t TRecordView::U16(qsizetype aOffset) {
  if (!Has(aOffset, 2)) return Ok = false, 0;
  return qFromLittleEndian<quint16>(Data + aOffset);
}

std::uint8_t TRecordView::U8(qsizetype aOffset) {
  if (!Has(aOffset, 1)) return Ok = false, 0;
  return Data[aOffset];
}

// NaN and infinity read as 0, so a damaged float can't spread through the matrices. A read past
// the end also gives 0, since U32 then returns zero bits.
float TRecordView::F32(qsizetype aOffset) {
  const std::uint32_t bits = U32(aOffset);
  float value;
  std::memcpy(&value, &bits, 4);
  return std::isfinite(value) ? value : 0.0f;
}

// The result is a deep copy, so it stays valid after the record data is gone.
QByteArray TRecordView::Bytes(qsizetype aOffset, qsizetype aLength) {
  if (!Has(aOffset, aLength)) return Ok = false, QByteArray();
  return QByteArray(reinterpret_cast<const char*>(Data + aOffset), aLength);
}

namespace {

// Stock brushes by index (GRAY and DKGRAY apart: 0x808080 and 0x404040).
TZVBrush SolidBrush(std::int32_t aColor) {
  TZVBrush brush;
  brush.Color = aColor;
  return brush;
}

bool Finite(const QPointF& aPoint) { return std::isfinite(aPoint.x()) && std::isfinite(aPoint.y()); }

}  // namespace

// The target is normalized, so its width and height are not negative when SetFrame scales by them.
// S.Pen is a whole TObject rather than a bare pen, which is why its kind has to be set.
TPlayer::TPlayer(IZVCanvas& aCanvas, const QRectF& aTarget, QStringList* aWarnings)
    : FCanvas(aCanvas), FTarget(aTarget.normalized()), FWarnings(aWarnings) {
  S.Pen.Kind = TObjectKind::okPen;
}

// Builds the last stage of the mapping: the frame's corner moves to the origin, its size is scaled
// to the target's, and the result moves to the target's corner. A frame 200 wide drawn into a
// target 100 wide gives a scale of 0.5. Densities that are not positive and finite leave the
// earlier ones in place.
void TPlayer::SetFrame(const QRectF& aDeviceFrame, double aPixelsPerMmX, double aPixelsPerMmY) {
  QRectF frame = aDeviceFrame;
  // The negated test catches NaN as well as zero and negative sizes, so the divisions below have a
  // positive divisor.
  if (!(frame.width() > 0)) frame.setWidth(1);
  if (!(frame.height() > 0)) frame.setHeight(1);
  FDeviceToTarget = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                    QTransform::fromScale(FTarget.width() / frame.width(), FTarget.height() / frame.height()) *
                    QTransform::fromTranslate(FTarget.left(), FTarget.top());
  if (aPixelsPerMmX > 0 && std::isfinite(aPixelsPerMmX)) FPixelsPerMmX = aPixelsPerMmX;
  if (aPixelsPerMmY > 0 && std::isfinite(aPixelsPerMmY)) FPixelsPerMmY = aPixelsPerMmY;
  Changed();
}

// Saves two canvas levels. The outer one keeps the caller's state and is clipped to the target;
// ApplyClip pops and pushes the inner one whenever the picture's clip changes. End must follow to
// take both off again.
void TPlayer::Begin() {
  FCanvas.Save();
  FCanvas.IntersectClipRect(FTarget);
  // The inner level holds the picture's own clip.
  FCanvas.Save();
}

void TPlayer::End() {
  FCanvas.Restore();
  FCanvas.Restore();
}

void TPlayer::Warn(const QString& aText) {
  // A hostile picture may be all damage: the first few say enough.
  if (FWarnings && ++FWarningCount <= 20) FWarnings->append(aText);
}

// Maps logical units to the target and caches the matrix until the mapping changes. Whatever
// alters the map mode, origins, extents, world transform or frame must call Changed(), or points
// would go on through the old matrix.
const QTransform& TPlayer::ToTarget() {
  if (FMappingValid) return FToTarget;
  QTransform page;
  const int mode = S.MapMode;
  if (mode >= 2 && mode <= 6) {
    // Metric and English units, y upwards.
    static const double kMmPerUnit[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
    // One unit becomes millimetres and then device pixels. In mode 4, 100 units are 25.4 mm, so at
    // 4 pixels per mm they span 101.6 pixels. The minus sign on the y scale turns the axis
    // upwards.
    const double sx = kMmPerUnit[mode] * FPixelsPerMmX;
    const double sy = -kMmPerUnit[mode] * FPixelsPerMmY;
    page = QTransform::fromTranslate(-S.WindowOrg.x(), -S.WindowOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(S.ViewportOrg.x(), S.ViewportOrg.y());
  } else if (mode == 7 || mode == 8) {
    // Extents may be negative, and the sign of the quotient then mirrors that axis.
    double sx = S.WindowExt.x() != 0 ? S.ViewportExt.x() / S.WindowExt.x() : 1;
    double sy = S.WindowExt.y() != 0 ? S.ViewportExt.y() / S.WindowExt.y() : 1;
    // Mode 7 uses one scale for both axes, the smaller one, and keeps each axis's sign. A window
    // of 100 by 100 with a viewport of 200 by -400 gives 2 and -4, which become 2 and -2.
    if (mode == 7) {
      const double m = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
    page = QTransform::fromTranslate(-S.WindowOrg.x(), -S.WindowOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(S.ViewportOrg.x(), S.ViewportOrg.y());
  } else {
    // Mode 1 has no scaling: one logical unit is one device pixel, and the origins alone shift it.
    page = QTransform::fromTranslate(S.ViewportOrg.x() - S.WindowOrg.x(), S.ViewportOrg.y() - S.WindowOrg.y());
  }
  // QTransform products apply the left factor first, so a point goes through the world transform,
  // then the page mapping, then the frame. Another order would scale or turn the offsets wrongly.
  FToTarget = S.World * page * FDeviceToTarget;
  FMappingValid = true;
  return FToTarget;
}

std::vector<QPointF> TPlayer::MapAll(const std::vector<QPointF>& aPoints) {
  std::vector<QPointF> out;
  out.reserve(aPoints.size());
  for (const QPointF& p : aPoints) out.push_back(Map(p));
  return out;
}

// True when the axes are turned or sheared. A rectangle then no longer maps to an upright one, so
// callers switch from canvas rectangles to polygons. Pure mirroring doesn't count.
bool TPlayer::Rotated() {
  const QTransform& t = ToTarget();
  return std::abs(t.m12()) > 1e-9 || std::abs(t.m21()) > 1e-9;
}

QRectF TPlayer::MapRect(const QRectF& aLogical) { return ToTarget().mapRect(aLogical.normalized()); }

// Objects ------------------------------------------------------------------------------------------

void TPlayer::CreateObject(std::uint32_t aIndex, const TObject& aObject) {
  // Index 0 is refused because SelectObject takes it as a stock index, so an object stored there
  // could not be selected.
  if (aIndex == 0 || aIndex >= kMaxObjects) {
    Warn(QStringLiteral("Object index %1 is out of range").arg(aIndex));
    return;
  }
  // The object is kept at its own index, whatever indexes were never used.
  FObjects[aIndex] = aObject;
}

const TObject* TPlayer::Object(std::uint32_t aIndex) const {
  auto found = FObjects.find(aIndex);
  return found == FObjects.end() ? nullptr : &found->second;
}

// Bit 31 marks a stock object: 0x80000005 selects stock index 5, the clear brush. Other indexes
// look in the table, and one that isn't there leaves the selection as it was.
void TPlayer::SelectObject(std::uint32_t aIndex) {
  if (aIndex & 0x80000000u) return SelectStockObject(aIndex & 0x7FFFFFFFu);
  if (aIndex == 0) return SelectStockObject(0);
  const TObject* object = Object(aIndex);
  if (!object) return;
  switch (object->Kind) {
    // Selecting copies the object into S, so deleting or replacing the table entry later doesn't
    // affect what is selected. The pen is copied as a whole TObject because ApplyPenAndBrush also
    // needs its PenWidth and CosmeticPen.
    case TObjectKind::okPen: S.Pen = *object; break;
    case TObjectKind::okBrush: S.Brush = object->Brush; break;
    case TObjectKind::okFont: S.Font = object->Font; break;
    default: break;
  }
}

// Replaces just the brush, pen or font the index stands for; an index not listed changes nothing.
void TPlayer::SelectStockObject(std::uint32_t aIndex) {
  TObject pen;
  pen.Kind = TObjectKind::okPen;
  switch (aIndex) {
    case 0: S.Brush = SolidBrush(0xFFFFFF); break;
    case 1: S.Brush = SolidBrush(0xC0C0C0); break;
    case 2: S.Brush = SolidBrush(0x808080); break;
    case 3: S.Brush = SolidBrush(0x404040); break;
    case 4: S.Brush = SolidBrush(0); break;
    case 5:
      S.Brush = SolidBrush(0xFFFFFF);
      S.Brush.Style = TZVBrushStyle::bsClear;
      break;
    case 6:
      pen.Pen.Color = 0xFFFFFF;
      S.Pen = pen;
      break;
    case 7: S.Pen = pen; break;
    case 8:
      pen.Pen.Style = TZVPenStyle::psClear;
      S.Pen = pen;
      break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16: S.Font = TLogFont(); break;
    case 18: S.Brush = SolidBrush(0xFFFFFF); break;
    case 19: S.Pen = pen; break;
    default: break;
  }
}

void TPlayer::DeleteObject(std::uint32_t aIndex) { FObjects.erase(aIndex); }

// State --------------------------------------------------------------------------------------------

void TPlayer::SaveDC() {
  if (FSaved.size() >= kMaxSavedStates) {
    Warn(QStringLiteral("More than %1 saved states").arg(kMaxSavedStates));
    return;
  }
  FSaved.push_back(S);
}

// Goes back to one saved state and drops it together with those saved after it. With three states
// saved, -1 picks index 2 and leaves two, while 1 picks index 0 and leaves none. A value that
// points outside the stack is ignored.
void TPlayer::RestoreDC(int aRelative) {
  if (FSaved.empty() || aRelative == 0) return;
  // Negative: relative to the last saved state; positive: the n-th saved state.
  const qint64 index = aRelative < 0 ? qint64(FSaved.size()) + aRelative : qint64(aRelative) - 1;
  if (index < 0 || index >= qint64(FSaved.size())) return;
  // Compared before S is overwritten, so the canvas clip is rebuilt only when it really differs.
  // Each rebuild costs a canvas restore and save and part of the clip budget.
  const bool clipChanged = S.HasClip != FSaved[size_t(index)].HasClip || S.Clip != FSaved[size_t(index)].Clip;
  S = FSaved[size_t(index)];
  FSaved.resize(size_t(index));
  Changed();
  if (clipChanged) ApplyClip();
}

void TPlayer::SetMapMode(int aMode) {
  if (aMode < 1 || aMode > 8) return;
  S.MapMode = aMode;
  Changed();
}

// A zero extent is refused and the earlier one kept, since ToTarget divides by the window extent.
void TPlayer::SetWindowExt(QPointF aSize) {
  if (aSize.x() == 0 || aSize.y() == 0) return;
  S.WindowExt = aSize;
  Changed();
}

void TPlayer::SetViewportExt(QPointF aSize) {
  if (aSize.x() == 0 || aSize.y() == 0) return;
  S.ViewportExt = aSize;
  Changed();
}

// Modes 2 and 3 differ in which transform comes first. With a world scale of 2 and a shift of 10,
// the point 0 lands at 20 under mode 2 and at 10 under mode 3.
void TPlayer::ModifyWorldTransform(const QTransform& aTransform, int aMode) {
  switch (aMode) {
    case 1: S.World = QTransform(); break;
    case 2: S.World = aTransform * S.World; break;  // applied first
    case 3: S.World = S.World * aTransform; break;
    case 4: S.World = aTransform; break;
    default: return;
  }
  Changed();
}

void TPlayer::MoveTo(QPointF aPoint) {
  FPosition = aPoint;
  // FUpdateAdvance is the distance that text has moved on from FPosition, in target units. Any new
  // position makes it stale, so the methods that set FPosition reset it.
  FUpdateAdvance = 0;
  if (FInPath) {
    // Path points are mapped when they are added, so a later change of the mapping doesn't move
    // the part already recorded.
    FPathStart = Map(aPoint);
    PathAdd(TZVPathElement::peMoveTo, {FPathStart});
  }
}

// Clip ---------------------------------------------------------------------------------------------

QRegion TPlayer::RegionOf(const QRectF& aTarget) const {
  const QRectF r = aTarget.normalized();
  // The clamp bounds the scaled values to 1e9, which fits an int; converting a larger double to
  // int would be undefined.
  const double limit = 1e9 / kClipScale;
  auto clamp = [&](double v) { return std::clamp(v, -limit, limit); };
  const int left = int(std::floor(clamp(r.left()) * kClipScale));
  const int top = int(std::floor(clamp(r.top()) * kClipScale));
  const int right = int(std::ceil(clamp(r.right()) * kClipScale));
  const int bottom = int(std::ceil(clamp(r.bottom()) * kClipScale));
  if (right <= left || bottom <= top) return QRegion();
  // QRect built from two points includes both of them, hence the minus one: edges 10 and 20 give a
  // width of 10.
  return QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

// Combines the region with the current clip: 1 intersects, 2 unites, 3 takes the exclusive or, 4
// subtracts and 5 replaces. Another mode leaves the clip unchanged.
void TPlayer::SetClipRegion(const QRegion& aRegion, int aMode) {
  // Without a clip, the combination starts from Everything(), so that subtracting a rectangle has
  // an area to cut from.
  const QRegion current = S.HasClip ? S.Clip : Everything();
  switch (aMode) {
    case 1: S.Clip = current.intersected(aRegion); break;
    case 2: S.Clip = current.united(aRegion); break;
    case 3: S.Clip = current.xored(aRegion); break;
    case 4: S.Clip = current.subtracted(aRegion); break;
    case 5: S.Clip = aRegion; break;
    default: return;
  }
  // Too many pieces would make every later drawing slow: keep the bounds then.
  if (S.Clip.rectCount() > kMaxClipRects) S.Clip = QRegion(S.Clip.boundingRect());
  S.HasClip = true;
  ApplyClip();
}

// The calls used here can only narrow the canvas clip, so to widen or replace it the inner level
// saved by Begin is restored and saved anew. That also takes back the pen, brush and font set on
// that level, which is why the drawing methods set what they need each time.
void TPlayer::ApplyClip() {
  FCanvas.Restore();
  FCanvas.Save();
  if (!S.HasClip) return;
  std::vector<QRectF> rects;
  for (const QRect& r : S.Clip)
    rects.emplace_back(double(r.left()) / kClipScale, double(r.top()) / kClipScale, double(r.width()) / kClipScale,
                       double(r.height()) / kClipScale);
  // An empty region must hide everything, so it is passed on as a rectangle of no size. Passing no
  // rectangle at all would lose that meaning.
  if (rects.empty()) rects.emplace_back(FTarget.left(), FTarget.top(), 0, 0);
  // A picture that keeps changing a clip of many pieces gets their bounds once its budget is spent.
  if (rects.size() > 1 && rects.size() > FClipRectBudget) {
    QRectF bounds;
    for (const QRectF& r : rects) bounds = bounds.isNull() ? r : bounds.united(r);
    rects = {bounds};
  }
  // Taking at most what is left keeps the unsigned budget from wrapping round. At zero, each clip
  // of more than one piece is reduced to its bounds.
  FClipRectBudget -= std::min(FClipRectBudget, rects.size());
  if (rects.size() == 1) FCanvas.IntersectClipRect(rects.front());
  else FCanvas.IntersectClipRects(rects);
}

void TPlayer::IntersectClipRect(const QRectF& aLogical) { SetClipRegion(RegionOf(MapRect(aLogical)), 1); }

void TPlayer::ExcludeClipRect(const QRectF& aLogical) { SetClipRegion(RegionOf(MapRect(aLogical)), 4); }

void TPlayer::OffsetClip(QPointF aLogical) {
  if (!S.HasClip) return;
  // The difference of two mapped points drops the mapping's translation and leaves the pure offset
  // in target units.
  const QPointF d = Map(aLogical) - Map(QPointF(0, 0));
  if (!Finite(d)) return;
  S.Clip.translate(int(std::lround(std::clamp(d.x(), -1e6, 1e6) * kClipScale)),
                   int(std::lround(std::clamp(d.y(), -1e6, 1e6) * kClipScale)));
  ApplyClip();
}

// These rectangles are in device units, so they pass through the frame mapping alone, not through
// the world or page transform. An empty list with mode 5 clips everything away.
void TPlayer::SelectClipRegion(const std::vector<QRectF>& aDeviceRects, int aMode) {
  // Each rectangle of the region, not only its first or its bounds.
  QRegion region;
  for (const QRectF& r : aDeviceRects) region = region.united(RegionOf(FDeviceToTarget.mapRect(r)));
  SetClipRegion(region, aMode);
}

void TPlayer::ClearClip() {
  if (!S.HasClip) return;
  S.HasClip = false;
  S.Clip = QRegion();
  ApplyClip();
}

// Drawing ------------------------------------------------------------------------------------------

void TPlayer::ApplyPenAndBrush() {
  TZVPen pen = S.Pen.Pen;
  pen.Width = S.Pen.CosmeticPen || S.Pen.PenWidth <= 0 ? 1.0 : std::max(1.0, S.Pen.PenWidth * ScaleLength());
  if (!std::isfinite(pen.Width)) pen.Width = 1;
  FCanvas.SetPen(pen);
  FCanvas.SetBrush(S.Brush);
  FCanvas.SetBkMode(S.BkMode == 1, S.BkColor);
}

void TPlayer::Draw(const TZVShape& aShape) {
  ApplyPenAndBrush();
  FCanvas.DrawShape(aShape);
}

// Takes points that are already mapped to the target and keeps at most three of them, as many as a
// curve needs.
void TPlayer::PathAdd(TZVPathElement::TKind aKind, const std::vector<QPointF>& aTargetPoints) {
  // A path of a hostile picture stays bounded.
  if (FPath.size() > 1000000) return;
  // A figure drawn without a move first starts at the position the path was at.
  if (FPath.empty() && aKind != TZVPathElement::peMoveTo)
    FPath.push_back({TZVPathElement::peMoveTo, {FPathStart, {}, {}}});
  TZVPathElement e;
  e.Kind = aKind;
  for (size_t i = 0; i < aTargetPoints.size() && i < 3; ++i) e.Points[i] = aTargetPoints[i];
  FPath.push_back(e);
}

// Without aMoveFirst the first point becomes a line, which continues the open figure instead of
// starting a new one.
void TPlayer::PathLines(const std::vector<QPointF>& aTargetPoints, bool aMoveFirst, bool aClose) {
  for (size_t i = 0; i < aTargetPoints.size(); ++i)
    PathAdd(i == 0 && aMoveFirst ? TZVPathElement::peMoveTo : TZVPathElement::peLineTo, {aTargetPoints[i]});
  if (aClose && !aTargetPoints.empty()) PathAdd(TZVPathElement::peClose, {});
}

// FPosition stays in logical units and is mapped when used, so the line starts where the current
// mapping puts it. The position moves on whether the line is drawn or recorded in a path.
void TPlayer::LineTo(QPointF aPoint) {
  const QPointF from = FPosition;
  FPosition = aPoint;
  FUpdateAdvance = 0;
  if (FInPath) return PathAdd(TZVPathElement::peLineTo, {Map(aPoint)});
  TZVShape line;
  line.Kind = TZVShapeKind::skPolyline;
  line.Points = {Map(from), Map(aPoint)};
  Draw(line);
}

void TPlayer::Polyline(const std::vector<QPointF>& aPoints) {
  if (aPoints.size() < 2) return;
  if (FInPath) return PathLines(MapAll(aPoints), true, false);
  TZVShape shape;
  shape.Kind = TZVShapeKind::skPolyline;
  shape.Points = MapAll(aPoints);
  Draw(shape);
}

void TPlayer::PolylineTo(const std::vector<QPointF>& aPoints) {
  if (aPoints.empty()) return;
  // From the current position, which moves to the last point.
  std::vector<QPointF> points{FPosition};
  points.insert(points.end(), aPoints.begin(), aPoints.end());
  FPosition = aPoints.back();
  FUpdateAdvance = 0;
  // The path already stands at the current position, so just the new points are added. Outside a
  // path, the line drawn has to include the old position as its first point.
  if (FInPath) return PathLines(MapAll(aPoints), false, false);
  Polyline(points);
}

void TPlayer::Polygon(const std::vector<QPointF>& aPoints) {
  if (aPoints.size() < 2) return;
  if (FInPath) return PathLines(MapAll(aPoints), true, true);
  TZVShape shape;
  shape.Kind = TZVShapeKind::skPolygon;
  shape.Points = MapAll(aPoints);
  Draw(shape);
}

// The counts must be non-negative and their sum must not exceed the number of points, because the
// slices are taken without a check here. Inside a path each part becomes a closed figure of its
// own; outside, one shape carries them all.
void TPlayer::PolyPolygon(const std::vector<QPointF>& aPoints, const std::vector<int>& aCounts) {
  if (FInPath) {
    size_t at = 0;
    for (int count : aCounts) {
      std::vector<QPointF> part(aPoints.begin() + qsizetype(at), aPoints.begin() + qsizetype(at + size_t(count)));
      PathLines(MapAll(part), true, true);
      at += size_t(count);
    }
    return;
  }
  TZVShape shape;
  shape.Kind = TZVShapeKind::skPolyPolygon;
  shape.Points = MapAll(aPoints);
  shape.Counts = aCounts;
  Draw(shape);
}

// Each part goes through Polyline, which also handles recording into a path. The counts must fit
// the points, as in PolyPolygon.
void TPlayer::PolyPolyline(const std::vector<QPointF>& aPoints, const std::vector<int>& aCounts) {
  size_t at = 0;
  for (int count : aCounts) {
    Polyline(std::vector<QPointF>(aPoints.begin() + qsizetype(at), aPoints.begin() + qsizetype(at + size_t(count))));
    at += size_t(count);
  }
}

void TPlayer::PolyBezier(const std::vector<QPointF>& aPoints, bool aFromCurrent) {
  std::vector<QPointF> points;
  if (aFromCurrent) points.push_back(FPosition);
  points.insert(points.end(), aPoints.begin(), aPoints.end());
  if (aFromCurrent && !aPoints.empty()) {
    FPosition = aPoints.back();
    FUpdateAdvance = 0;
  }
  if (points.size() < 4) return;
  // A chain needs one start point and three more for each curve, so leftover points are dropped: 9
  // points give 1 + 8 / 3 * 3 = 7, which is two curves.
  const size_t used = 1 + (points.size() - 1) / 3 * 3;
  points.resize(used);
  const std::vector<QPointF> mapped = MapAll(points);
  if (FInPath) {
    // When the chain starts at the current position the path is already there, and a move would
    // break the figure in two.
    if (!aFromCurrent) PathAdd(TZVPathElement::peMoveTo, {mapped[0]});
    for (size_t i = 1; i + 2 < mapped.size(); i += 3)
      PathAdd(TZVPathElement::peCurveTo, {mapped[i], mapped[i + 1], mapped[i + 2]});
    return;
  }
  TZVShape shape;
  shape.Kind = TZVShapeKind::skPolyBezier;
  shape.Points = mapped;
  Draw(shape);
}

void TPlayer::PolyDraw(const std::vector<QPointF>& aPoints, const std::vector<std::uint8_t>& aTypes) {
  // Point types: 6 move to, 2 line to, 4 Bezier to, 1 closes the figure.
  TZVPath path;
  // The path opens with a move to the current position, so a first entry that is a line or a curve
  // has a start.
  QPointF start = Map(FPosition);
  path.push_back({TZVPathElement::peMoveTo, {start, {}, {}}});
  for (size_t i = 0; i < aPoints.size() && i < aTypes.size(); ++i) {
    // Masking off the lowest bit separates the kind of point from the close flag, which is tested
    // on its own below.
    const std::uint8_t type = aTypes[i] & 0x06;
    const QPointF p = Map(aPoints[i]);
    if (type == 6) {
      path.push_back({TZVPathElement::peMoveTo, {p, {}, {}}});
    } else if (type == 2) {
      path.push_back({TZVPathElement::peLineTo, {p, {}, {}}});
    } else if (type == 4 && i + 2 < aPoints.size()) {
      // A curve takes three entries. After the skip, i is at its end point, so the position and
      // the close flag come from that entry: types 4, 4, 5 draw one curve and close the figure.
      path.push_back({TZVPathElement::peCurveTo, {p, Map(aPoints[i + 1]), Map(aPoints[i + 2])}});
      i += 2;
    } else {
      continue;
    }
    FPosition = aPoints[std::min(i, aPoints.size() - 1)];
    if (aTypes[std::min(i, aTypes.size() - 1)] & 1) path.push_back({TZVPathElement::peClose, {}});
  }
  FUpdateAdvance = 0;
  if (FInPath) {
    for (const TZVPathElement& e : path) PathAdd(e.Kind, {e.Points[0], e.Points[1], e.Points[2]});
    return;
  }
  ApplyPenAndBrush();
  // Stroked without a fill, even where figures are closed.
  FCanvas.DrawPath(path, false, true);
}

void TPlayer::Rectangle(const QRectF& aBox) {
  const QRectF box = aBox.normalized();
  // A path needs separate points, and a turned box isn't an upright rectangle any more, so both
  // cases go by the four corners.
  if (FInPath || Rotated()) {
    const std::vector<QPointF> corners{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    if (FInPath) return PathLines(MapAll(corners), true, true);
    return Polygon(corners);
  }
  TZVShape shape;
  shape.Kind = TZVShapeKind::skRectangle;
  shape.Rect = MapRect(box);
  Draw(shape);
}

void TPlayer::RoundRect(const QRectF& aBox, QPointF aCorner) {
  if (FInPath || Rotated()) return Rectangle(aBox);
  TZVShape shape;
  shape.Kind = TZVShapeKind::skRoundRect;
  shape.Rect = MapRect(aBox);
  const QTransform& t = ToTarget();
  // The corner size is scaled by each axis without translation. The absolute value keeps it
  // positive under a mirrored axis.
  shape.Corner = QPointF(std::abs(aCorner.x() * t.m11()), std::abs(aCorner.y() * t.m22()));
  Draw(shape);
}

std::vector<QPointF> TPlayer::ArcPoints(const QRectF& aBox, QPointF aStart, QPointF aEnd) {
  // Counter-clockwise (as drawn, y downwards) from the start radial to the end radial, in
  // logical units; clockwise under that arc direction.
  const QRectF box = aBox.normalized();
  const QPointF c = box.center();
  const double rx = box.width() / 2;
  const double ry = box.height() / 2;
  // Finds the angle on the ellipse for a radial point by scaling it to a circle. Cross-multiplying
  // with rx and ry gives the same angle as dividing by them, without a division by zero for a flat
  // box. Negating y makes angles grow counter-clockwise. In a box 200 by 100, a point straight
  // above the centre gives 90 degrees.
  double a0 = std::atan2(-(aStart.y() - c.y()) * rx, (aStart.x() - c.x()) * ry);
  double a1 = std::atan2(-(aEnd.y() - c.y()) * rx, (aEnd.x() - c.x()) * ry);
  if (!std::isfinite(a0) || !std::isfinite(a1)) return {};
  double span = a1 - a0;
  // The span is made negative for clockwise and positive otherwise. Equal radials give a full
  // turn, which Ellipse relies on.
  if (S.ArcDirection == 2) {
    if (span >= 0) span -= 2 * M_PI;
  } else if (span <= 0) {
    span += 2 * M_PI;
  }
  // One segment for each started 1/64 of a turn, at least four: a quarter takes 16 and a full
  // ellipse 64. Both ends are included, so there is one point more than there are segments.
  const int steps = std::max(4, int(std::ceil(std::abs(span) / (M_PI / 32))));
  std::vector<QPointF> points;
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + span * i / steps;
    points.emplace_back(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a));
  }
  return points;
}

void TPlayer::Ellipse(const QRectF& aBox) {
  if (FInPath || Rotated()) {
    const QRectF box = aBox.normalized();
    const QPointF right(box.right(), box.center().y());
    std::vector<QPointF> points = ArcPoints(box, right, right);
    if (FInPath) return PathLines(MapAll(points), true, true);
    return Polygon(points);
  }
  TZVShape shape;
  shape.Kind = TZVShapeKind::skEllipse;
  shape.Rect = MapRect(aBox);
  Draw(shape);
}

// Uses the canvas's own arc, chord or pie when nothing forbids it. A line from the current
// position, a rotated mapping, the clockwise direction or an open path needs the points of
// ArcPoints instead.
void TPlayer::Arc(TZVShapeKind aKind, const QRectF& aBox, QPointF aStart, QPointF aEnd, bool aLineTo) {
  std::vector<QPointF> points = ArcPoints(aBox, aStart, aEnd);
  if (points.empty()) return;
  if (aLineTo) {
    points.insert(points.begin(), FPosition);
    // Taken before the pie's centre is appended, so the position is the end of the arc.
    FPosition = points.back();
    FUpdateAdvance = 0;
  }
  if (aKind == TZVShapeKind::skPie) points.push_back(aBox.normalized().center());
  const bool closed = aKind != TZVShapeKind::skArc;
  // With aLineTo the arc is joined to the open figure by a line; otherwise it begins a new figure.
  // Everything but a plain arc is closed.
  if (FInPath) return PathLines(MapAll(points), !aLineTo, closed);
  if (!aLineTo && !Rotated() && S.ArcDirection != 2) {
    TZVShape shape;
    shape.Kind = aKind;
    shape.Rect = MapRect(aBox);
    shape.Start = Map(aStart);
    shape.End = Map(aEnd);
    // The mapping may mirror the picture, which turns the arc round.
    if (ToTarget().m11() * ToTarget().m22() < 0) std::swap(shape.Start, shape.End);
    return Draw(shape);
  }
  if (closed) Polygon(points);
  else Polyline(points);
}

// Draws a line from the current position to the start of the arc and then the arc itself, with
// angles in degrees counter-clockwise from the right. The position moves to the arc's end.
void TPlayer::AngleArc(QPointF aCenter, double aRadius, double aStartDeg, double aSweepDeg) {
  if (!std::isfinite(aRadius) || !std::isfinite(aStartDeg) || !std::isfinite(aSweepDeg)) return;
  // Ten turns at most. At 5 degrees a segment, this bounds the work to 720 segments whatever the
  // sweep says; 90 degrees takes 18.
  const double sweep = std::clamp(aSweepDeg, -3600.0, 3600.0);
  const int steps = std::max(4, int(std::ceil(std::abs(sweep) / 5.0)));
  std::vector<QPointF> points{FPosition};
  for (int i = 0; i <= steps; ++i) {
    const double a = (aStartDeg + sweep * i / steps) * M_PI / 180;
    points.emplace_back(aCenter.x() + aRadius * std::cos(a), aCenter.y() - aRadius * std::sin(a));
  }
  FPosition = points.back();
  FUpdateAdvance = 0;
  if (FInPath) return PathLines(MapAll(points), false, false);
  Polyline(points);
}

// The pixel is one target unit in size at any scale. The colour goes to the canvas alone, so the
// brush selected in S is kept.
void TPlayer::SetPixel(QPointF aPoint, std::int32_t aColor) {
  const QPointF p = Map(aPoint);
  FCanvas.SetBrush(SolidBrush(aColor));
  FCanvas.FillRect(QRectF(p, QSizeF(1, 1)));
}

// The rectangles are in device units, so the world and page mapping is skipped.
void TPlayer::FillDeviceRects(const std::vector<QRectF>& aRects, const TZVBrush& aBrush) {
  FCanvas.SetBrush(aBrush);
  FCanvas.SetBkMode(S.BkMode == 1, S.BkColor);
  for (const QRectF& r : aRects) FCanvas.FillRect(FDeviceToTarget.mapRect(r.normalized()));
}

// Two codes fill with black or white whatever brush is selected. The others fill with the current
// brush, or do nothing when it is clear.
void TPlayer::PatBlt(const QRectF& aLogical, std::uint32_t aRop) {
  TZVBrush brush = S.Brush;
  if (aRop == 0x00000042) brush = SolidBrush(0);
  else if (aRop == 0x00FF0062) brush = SolidBrush(0xFFFFFF);
  else if (brush.Style == TZVBrushStyle::bsClear) return;
  // FillRect takes upright rectangles only, so a turned box is drawn as a polygon. Its pen is
  // cleared to leave no outline, and the selected pen and brush are put back afterwards.
  if (Rotated()) {
    const QRectF box = aLogical.normalized();
    TObject pen = S.Pen;
    TZVBrush saved = S.Brush;
    S.Pen.Pen.Style = TZVPenStyle::psClear;
    S.Brush = brush;
    Polygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()});
    S.Pen = pen;
    S.Brush = saved;
    return;
  }
  FCanvas.SetBrush(brush);
  FCanvas.SetBkMode(S.BkMode == 1, S.BkColor);
  FCanvas.FillRect(MapRect(aLogical));
}

// Pass the rectangle as the record gives it, not normalized: the order of its mapped corners
// decides whether the image is flipped. The image is then drawn upright into the bounds of those
// two corners.
void TPlayer::Bitmap(const QRectF& aLogical, const QImage& aImage) {
  if (aImage.isNull()) return;
  const QPointF a = Map(aLogical.topLeft());
  const QPointF b = Map(aLogical.bottomRight());
  if (!Finite(a) || !Finite(b)) return;
  // A negative extent mirrors the picture.
  const QImage image = aImage.mirrored(b.x() < a.x(), b.y() < a.y());
  TZVCanvasImage picture;
  picture.Image = image;
  FCanvas.DrawImage(QRectF(a, b).normalized(), picture);
}

// Paths --------------------------------------------------------------------------------------------

void TPlayer::BeginPath() {
  FPath.clear();
  FInPath = true;
  // The start is mapped now, so a figure that begins with a line has a first point even without a
  // MoveTo.
  FPathStart = Map(FPosition);
}

void TPlayer::AbortPath() {
  FPath.clear();
  FInPath = false;
}

void TPlayer::CloseFigure() {
  if (FInPath) PathAdd(TZVPathElement::peClose, {});
}

// Ends the path and draws it by filling, stroking or both. The path is spent afterwards, even when
// nothing was drawn.
void TPlayer::FillPath(bool aFill, bool aStroke) {
  FInPath = false;
  // A single element is just a move, with nothing to paint.
  if (FPath.size() > 1) {
    ApplyPenAndBrush();
    FCanvas.DrawPath(FPath, aFill, aStroke);
  }
  FPath.clear();
}

void TPlayer::SelectClipPath(int aMode) {
  FInPath = false;
  QRectF bounds;
  for (const TZVPathElement& e : FPath) {
    // A curve holds three points, a close none and the others one. The remaining entries of Points
    // are defaults and must not be read as coordinates.
    const int count = e.Kind == TZVPathElement::peCurveTo ? 3 : e.Kind == TZVPathElement::peClose ? 0 : 1;
    for (int i = 0; i < count; ++i)
      bounds = bounds.isNull() ? QRectF(e.Points[i], QSizeF(0, 0)) : bounds.united(QRectF(e.Points[i], QSizeF(0, 0)));
  }
  FPath.clear();
  SetClipRegion(RegionOf(bounds), aMode);
}

// Text ---------------------------------------------------------------------------------------------

QString TPlayer::DecodeAnsi(const QByteArray& aBytes) const {
  // Symbol fonts keep their bytes; other 8-bit text is read in the ANSI code page.
  if (S.Font.Charset == 2) return QString::fromLatin1(aBytes);
  return vlx::rtl::DecodeWindows1252(aBytes);
}

// Turns glyph indexes back into characters by reversing the font's character map. The reversed map
// is built once for each name, weight and slant and kept in FGlyphChars; bold upright Arial has
// the key "Arial|10". A glyph without a character becomes a null character, so the text keeps its
// length and matches its advances.
QString TPlayer::GlyphsToText(const QString& aGlyphs) {
  const QString key =
      S.Font.Name + QLatin1Char('|') + QString::number(S.Font.Weight >= 600) + QString::number(S.Font.Italic);
  auto found = FGlyphChars.find(key);
  if (found == FGlyphChars.end()) {
    std::unordered_map<std::uint16_t, std::uint16_t> chars;
    const auto face = vlx::fonts::TFontLibrary::Default().Face(S.Font.Name, S.Font.Weight >= 600, S.Font.Italic);
    for (const vlx::fonts::TCmapEntry& e :
         vlx::fonts::ReadCmapFormat4(face->Table("cmap"), vlx::fonts::TCmapChoice::cmUnicodeElseLastSymbol))
      chars.emplace(e.Glyph, e.Code);
    found = FGlyphChars.emplace(key, std::move(chars)).first;
  }
  QString text;
  for (QChar g : aGlyphs) {
    auto c = found->second.find(g.unicode());
    text += QChar(c == found->second.end() ? 0 : c->second);
  }
  return text;
}

void TPlayer::Text(QPointF aReference, unsigned aOptions, const QRectF& aLogicalRect, const QString& aText,
                   const std::vector<double>& aDx) {
  const QTransform& t = ToTarget();
  // The length of a mapped unit vector, which stays right when the text is rotated.
  const double xScale = std::hypot(t.m11(), t.m12());
  const double yScale = std::hypot(t.m21(), t.m22());
  TZVCanvasFont font;
  font.Name = S.Font.Name.isEmpty() ? QStringLiteral("Arial") : S.Font.Name;
  double em = std::abs(S.Font.Height) * yScale;
  if (S.Font.Height > 0) {
    // A positive height is the cell: the em is what is left of it.
    const auto face = vlx::fonts::TFontLibrary::Default().Face(font.Name, S.Font.Weight >= 600, S.Font.Italic);
    const vlx::fonts::TFontMetrics m = face->Metrics(1000);
    // If the face's height from Metrics(1000) is 1200, a cell height of 120 gives an em of 100.
    if (m.Height > 0) em = em * 1000 / m.Height;
  }
  // A height of zero means the default size: 16 pixels at 96 per inch, which the next line turns
  // into 12 points at any resolution.
  if (S.Font.Height == 0) em = 16.0 * FCanvas.PixelsPerInch() / 96;
  font.Size = std::clamp(em * 72 / std::max(1, FCanvas.PixelsPerInch()), 0.0, 10000.0);
  // std::clamp lets NaN through, so it needs a test of its own.
  if (!std::isfinite(font.Size)) font.Size = 0;
  // Bold from semi-bold (600) up.
  font.Style = (S.Font.Weight >= 600 ? fsBold : 0u) | (S.Font.Italic ? fsItalic : 0u) |
               (S.Font.Underline ? fsUnderline : 0u) | (S.Font.StrikeOut ? fsStrikeOut : 0u);
  font.Color = S.TextColor;
  font.Escapement = S.Font.Escapement;
  font.Charset = S.Font.Charset;
  FCanvas.SetFont(font);
  FCanvas.SetBkMode(S.BkMode == 1, S.BkColor);
  // The update-position flag is played here: the canvas gets the point the text starts at.
  const bool updateCp = S.TextAlign & 1u;
  FCanvas.SetTextAlign(S.TextAlign & ~1u);

  // Advances are scaled to target units and cut to the length of the text. A list that is too
  // short is filled up with zeros, while an empty one stays empty, and the width is then measured
  // by the canvas.
  std::vector<double> advances;
  double total = 0;
  for (size_t i = 0; i < aDx.size() && i < size_t(aText.size()); ++i) {
    const double a = std::isfinite(aDx[i]) ? aDx[i] * xScale : 0;
    advances.push_back(a);
    total += a;
  }
  if (!advances.empty()) advances.resize(size_t(aText.size()), 0.0);
  QPointF point;
  if (updateCp) {
    // Escapement is in tenths of a degree, counter-clockwise: 900 gives the direction (0, -1),
    // straight up. The text starts as far along that line as earlier pieces have advanced.
    const double angle = S.Font.Escapement * M_PI / 1800;
    point = Map(FPosition) + QPointF(std::cos(angle), -std::sin(angle)) * FUpdateAdvance;
  } else {
    point = Map(aReference);
  }
  if (!Finite(point)) return;
  unsigned options = aOptions & (etoOpaque | etoClipped);
  QRectF rect;
  if (options) rect = MapRect(aLogicalRect);
  // A null rectangle, or one from (0, 0) to (-1, -1), means that none was given. Opaque filling
  // and clipping are then dropped, as clipping to it would hide the text.
  if (options && (aLogicalRect.isNull() || aLogicalRect == QRectF(QPointF(0, 0), QPointF(-1, -1)))) options = 0;
  FCanvas.ExtTextOut(point, options, rect, aText, advances);
  if (updateCp) {
    const double width = advances.empty() ? FCanvas.TextExtent(aText) : total;
    // Right-aligned text ends at its reference point, so the next piece has to go to the left of
    // it.
    FUpdateAdvance += (S.TextAlign & 6u) == 2u ? -width : width;
  }
}

// Bitmaps ------------------------------------------------------------------------------------------

QImage DecodeDib(const QByteArray& aInfo, const QByteArray& aBits, bool aAlpha) {
  TRecordView h{reinterpret_cast<const unsigned char*>(aInfo.constData()), aInfo.size()};
  const std::uint32_t headerSize = h.U32(0);
  if (!h.Ok || headerSize < 12) return QImage();
  qint64 width = 0;
  qint64 height = 0;
  int bitCount = 0;
  std::uint32_t compression = 0;
  // The 12-byte header has 16-bit sizes and no compression field; the longer ones use 32-bit sizes
  // at other offsets.
  if (headerSize == 12) {
    width = h.U16(4);
    height = h.S16(6);
    bitCount = h.U16(10);
  } else {
    width = h.S32(4);
    height = h.S32(8);
    bitCount = h.U16(14);
    compression = h.U32(16);
  }
  // The height may be negative, which marks rows stored from the top down. Width and height are
  // 64-bit, so neither the absolute value nor the product can overflow.
  if (!h.Ok || width <= 0 || height == 0 || width > 65535 || std::abs(height) > 65535 ||
      width * std::abs(height) > kMaxImagePixels)
    return QImage();
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return QImage();
  // Uncompressed bits must hold every row.
  if (compression == 0 || compression == 3) {
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
    // 12 bytes.
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    if (aBits.size() < stride * std::abs(height)) return QImage();
  }
  if (compression > 3) return QImage();  // JPEG and PNG bits are not played
  QByteArray file("BM");
  char word[4];
  qToLittleEndian<quint32>(quint32(14 + aInfo.size() + aBits.size()), word);
  file.append(word, 4);
  file.append(QByteArray(4, '\0'));
  // The offset from the start of the file to the bits: 14 bytes of file header plus the info
  // block. A 40-byte header with two colours gives 14 + 48 = 62.
  qToLittleEndian<quint32>(quint32(14 + aInfo.size()), word);
  file.append(word, 4);
  file.append(aInfo);
  file.append(aBits);
  // Run-length bits are decoded by the bounded routine, never by Qt's reader.
  QImage image = DecodeRaster(file, "BMP");
  // 32-bit bits with their alpha (premultiplied, as alpha blending has them): the reader drops it.
  if (aAlpha && !image.isNull() && bitCount == 32 && compression == 0 && headerSize >= 40) {
    QImage alpha(int(width), int(std::abs(height)), QImage::Format_ARGB32_Premultiplied);
    const qint64 rows = std::abs(height);
    for (qint64 y = 0; y < rows; ++y) {
      // Rows are stored from the bottom up unless the height is negative, so row 0 of the image
      // comes from the last stored row. The earlier size check covers these reads, since 32-bit
      // rows need no padding.
      const qint64 source = height > 0 ? rows - 1 - y : y;
      const auto* in = reinterpret_cast<const unsigned char*>(aBits.constData()) + source * width * 4;
      auto* out = reinterpret_cast<quint32*>(alpha.scanLine(int(y)));
      for (qint64 x = 0; x < width; ++x)
        out[x] =
            (quint32(in[x * 4 + 3]) << 24) | (quint32(in[x * 4 + 2]) << 16) | (quint32(in[x * 4 + 1]) << 8) | in[x * 4];
    }
    return alpha;
  }
  return image;
}

// Splits a bitmap stored in one block into header with table and bits, so the table's size has to
// be worked out from the header. With 8 bits and no count given it is 256 * 4 = 1024 bytes, so the
// bits start at 40 + 1024 = 1064.
QImage DecodePackedDib(const QByteArray& aPacked) {
  TRecordView h{reinterpret_cast<const unsigned char*>(aPacked.constData()), aPacked.size()};
  const std::uint32_t headerSize = h.U32(0);
  if (!h.Ok || headerSize < 12 || headerSize > std::uint32_t(aPacked.size())) return QImage();
  qint64 table = 0;
  if (headerSize == 12) {
    const int bits = h.U16(10);
    // Table entries take 3 bytes after the 12-byte header and 4 after longer ones.
    if (bits <= 8) table = (qint64(1) << bits) * 3;
  } else {
    const int bits = h.U16(14);
    const std::uint32_t compression = h.U32(16);
    const std::uint32_t used = headerSize >= 36 ? h.U32(32) : 0;
    // With compression 3, a 40-byte header is followed by three 4-byte colour masks.
    if (compression == 3 && headerSize == 40) table = 12;
    else if (used != 0) table = qint64(std::min<std::uint32_t>(used, 65536)) * 4;
    else if (bits <= 8) table = (qint64(1) << bits) * 4;
  }
  const qint64 infoSize = qint64(headerSize) + table;
  if (infoSize > aPacked.size()) return QImage();
  return DecodeDib(aPacked.left(infoSize), aPacked.mid(infoSize));
}

// Makes a two-colour image into an 8 by 8 pattern and any other image into a solid brush of its
// top left pixel. A null image gives the default brush.
TZVBrush PatternBrush(const QImage& aImage, std::int32_t aForeground, std::int32_t aBackground) {
  TZVBrush brush;
  if (aImage.isNull()) return brush;
  // Brush colours have red in the lowest byte, the reverse of QRgb: pure red is 0x0000FF here.
  const auto colorOf = [](QRgb c) { return std::int32_t(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16)); };
  if (aImage.depth() == 1 || aImage.colorCount() == 2) {
    brush.Style = TZVBrushStyle::bsPattern;
    brush.Color = aImage.colorCount() >= 2 ? colorOf(aImage.color(0)) : aForeground;
    brush.BackColor = aImage.colorCount() >= 2 ? colorOf(aImage.color(1)) : aBackground;
    brush.Pattern = QByteArray(8, '\0');
    for (int y = 0; y < 8; ++y) {
      unsigned row = 0;
      for (int x = 0; x < 8; ++x)
        if (aImage.pixelIndex(x % aImage.width(), y % aImage.height()) == 0) row |= 0x80u >> x;
      brush.Pattern[y] = char(row);
    }
    return brush;
  }
  brush.Color = colorOf(aImage.pixel(0, 0));
  return brush;
}

}  // namespace vlx::canvas::metafile
