// The base render pass: composite items broken into text, line and rectangle calls, shapes
// rasterised onto transparent bitmaps, the page border, and the image conversions.
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

namespace {
// The lowest byte is red, the next green and the third blue, so 0xFF8000 gives red 0, green 128,
// blue 255. The top byte is dropped and the result is opaque.
QColor ToQColor(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QPen ToQPen(const TPen& aPen) {
  // Qt draws a pen of width 0 as a one-pixel hairline, so a zero or negative width has to become
  // NoPen here to stay invisible. Styles without a case below keep the solid line a new QPen
  // starts with.
  if (aPen.Style == TZVPenStyle::psClear || aPen.Width <= 0) return Qt::NoPen;
  QPen pen(ToQColor(aPen.Color));
  pen.setWidthF(aPen.Width);
  switch (aPen.Style) {
    case TZVPenStyle::psDash: pen.setStyle(Qt::DashLine); break;
    case TZVPenStyle::psDot: pen.setStyle(Qt::DotLine); break;
    case TZVPenStyle::psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case TZVPenStyle::psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  return pen;
}

QBrush ToQBrush(const TBrush* aBrush) {
  // A missing brush and a clear one both mean no fill, so callers may pass nullptr for
  // outline-only shapes. A style with no pattern of its own falls through to a solid fill.
  if (!aBrush || aBrush->Style == TZVBrushStyle::bsClear) return Qt::NoBrush;
  const QColor c = ToQColor(aBrush->Color);
  switch (aBrush->Style) {
    case TZVBrushStyle::bsHorizontal: return QBrush(c, Qt::HorPattern);
    case TZVBrushStyle::bsVertical: return QBrush(c, Qt::VerPattern);
    case TZVBrushStyle::bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case TZVBrushStyle::bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case TZVBrushStyle::bsCross: return QBrush(c, Qt::CrossPattern);
    case TZVBrushStyle::bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
  }
}

// A transparent bitmap over a box with the painter's origin at its corner.
struct TRaster {
  QImage Image;
  // Page position of the bitmap's top left pixel. It already includes the growth, so image and
  // position can be handed to RenderBitmap together.
  double X, Y;
  // Growth is added on both sides: a box from 10 to 20 with aGrow 2 gives 14 pixels and X = 8, so
  // page position 10 lands on pixel 2. Each side is at least one pixel because a flat box, such as
  // that of a horizontal line, would otherwise give a null image that cannot be painted on.
  TRaster(double aLeft, double aTop, double aRight, double aBottom, int aGrow = 0)
      : Image(std::max(1, int(std::lround(aRight - aLeft)) + 2 * aGrow),
              std::max(1, int(std::lround(aBottom - aTop)) + 2 * aGrow), QImage::Format_ARGB32),
        X(aLeft - aGrow),
        Y(aTop - aGrow) {
    // A QImage made from a size holds undefined pixels until it is filled.
    Image.fill(Qt::transparent);
  }
  // Moves a page point into bitmap coordinates by shifting alone; one page unit is one pixel.
  QPointF At(const TpwPoint& p) const { return {p.X - X, p.Y - Y}; }
};

// Angle in degrees, counter-clockwise from three o'clock, at which the ray from the box centre to
// the point meets the ellipse. The Y difference is negated because page Y grows downwards.
// Weighting by width and height turns the plain angle into the ellipse angle Qt expects: in a 200
// by 100 box a point 100 right and 50 above the centre gives atan2(10000, 10000), or 45 degrees.
// The point need not lie on the ellipse, only its direction counts.
double ArcAngle(const QRectF& aBox, const TpwPoint& aPoint, double aX, double aY) {
  const QPointF c = aBox.center();
  return std::atan2(-(aPoint.Y - aY - c.y()) * aBox.width(), (aPoint.X - aX - c.x()) * aBox.height()) * 180 / M_PI;
}
}  // namespace

void TpwCustomDocumentEngine::RenderText(TpwTextItem& aItem) {
  // The call below takes the first line, which an empty list does not have.
  if (aItem.Lines.isEmpty()) return;
  // Only the variables' callbacks have an effect; the line stays as it was.
  QString expanded;
  ExpandVariables(aItem.Lines.first(), true, expanded);
}

void TpwCustomDocumentEngine::RenderTextBox(TpwTextBoxItem& aItem) {
  const double x = aItem.X, y = aItem.Y, w = aItem.BoxWidth, h = aItem.BoxHeight;
  // The four sides are separate lines, so any subset can be drawn. Frame lines are issued first,
  // then the background, then the text.
  if (aItem.Frame.IsLeft) RenderLine(aItem.Pen, {x, y}, {x, y + h});
  if (aItem.Frame.IsTop) RenderLine(aItem.Pen, {x, y}, {x + w, y});
  if (aItem.Frame.IsRight) RenderLine(aItem.Pen, {x + w, y}, {x + w, y + h});
  if (aItem.Frame.IsBottom) RenderLine(aItem.Pen, {x, y + h}, {x + w, y + h});
  // The background goes out with a clear pen, which ToQPen turns into NoPen, so the rectangle adds
  // no outline on sides the frame leaves open.
  TPen clear = aItem.Pen;
  clear.Style = TZVPenStyle::psClear;
  RenderRectangle(clear, &aItem.Brush, {x, y}, {x + w, y + h});
  TpwTextItem lines;
  lines.X = x;
  lines.Y = y;
  lines.Lines = aItem.Lines;
  lines.Font = aItem.Font;
  lines.Brush = aItem.Brush;
  // The box is filled already, so the text gets a clear brush and asks for no background of its
  // own.
  lines.Brush.Style = TZVBrushStyle::bsClear;
  lines.TextEffects = aItem.TextEffects;
  lines.RotationAngle = aItem.RotationAngle;
  // Mind the argument order: height comes before width.
  RenderTextInBox(lines, aItem.HAlign, aItem.Frame.NativeMargin(), h, w, aItem.VAlign);
}

// Sends each stored line to RenderText as an item of its own, reusing one item whose font, brush
// and effects are the same throughout. The lines are taken as already broken; nothing is wrapped
// here.
void TpwCustomDocumentEngine::RenderParagraph(TpwParagraphItem& aItem) {
  TpwTextItem line;
  line.Font = aItem.Font;
  line.Brush = aItem.Brush;
  line.TextEffects = aItem.TextEffects;
  // The height of a "W" stands for each line, so the spacing stays even whatever the lines
  // contain.
  const double lh = GetTextExtent(QStringLiteral("W"), aItem.Font).cy;
  const TpwTextFormatting& s = aItem.Settings;
  for (int i = 0; i < aItem.Lines.size(); ++i) {
    QString text = aItem.Lines.at(i);
    double x = aItem.X + s.NativeLeftIndent() + (i == 0 ? s.NativeFirstLineIndent() : 0);
    // The first line indent moves the start and shrinks the room by the same amount, which keeps
    // the right edge common. With Width 400, left indent 20 and first indent 30, the first line
    // starts at 50 with room 370 and the next at 20 with room 400; both end at 420.
    const double room = aItem.Width - (i == 0 ? s.NativeFirstLineIndent() : 0);
    // Reset on each pass because the item is reused. Right and centred lines also go out as
    // haLeft, since their shift is already part of x.
    line.Alignment = TpwHAlignment::haLeft;
    // The last line is left unjustified, so a paragraph of a single line is never stretched.
    if (s.Alignment == TpwHAlignment::haJustify && i + 1 < aItem.Lines.size()) {
      text = JustifyText(text, aItem.Font, room);
      line.Alignment = TpwHAlignment::haJustify;
    }
    // Measured after justifying, so the width passed on with the item belongs to the text that is
    // really sent.
    const double w = GetTextSize(text, aItem.Font).cx;
    if (s.Alignment == TpwHAlignment::haRight) x += room - w;
    else if (s.Alignment == TpwHAlignment::haCenter) x += (room - w) / 2;
    line.X = x;
    // With a line height of 16 and spacing 1.5 the third line (i = 2) sits 48 below the top.
    line.Y = aItem.Y + i * lh * s.LineSpacing;
    line.Lines = QStringList{text};
    line.SetMeasuredWidth(w);
    RenderText(line);
  }
}

namespace {
// A shape painted over the box of two points with the pen and, when given, the brush.
TRaster PaintBox(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                 const std::function<void(QPainter&, const QRectF&, const TRaster&)>& aDraw) {
  // The two points may be any opposite corners; min and max sort them for the bitmap, and
  // normalized() does the same for the rectangle given to aDraw. The callback also gets the
  // raster, so it can convert further points with At.
  TRaster r(std::min(aP0.X, aP1.X), std::min(aP0.Y, aP1.Y), std::max(aP0.X, aP1.X), std::max(aP0.Y, aP1.Y));
  QPainter p(&r.Image);
  p.setPen(ToQPen(aPen));
  p.setBrush(ToQBrush(aBrush));
  aDraw(p, QRectF(r.At(aP0), r.At(aP1)).normalized(), r);
  // The painter has to let go of the image before the raster is returned.
  p.end();
  return r;
}

enum class TArcKind { akArc, akChord, akPie };

// Draws counter-clockwise from start to end. A span of zero or less gains a full turn: 90 to 0
// becomes 270 degrees, and equal angles give the whole ellipse. One turn is enough because both
// angles come from atan2.
void DrawArcShape(QPainter& p, const QRectF& box, double start, double end, TArcKind kind) {
  double span = end - start;
  if (span <= 0) span += 360;
  // Qt takes arc angles in sixteenths of a degree, so 270 degrees is passed as 4320.
  const int a = int(std::lround(start * 16)), s = int(std::lround(span * 16));
  if (kind == TArcKind::akArc) p.drawArc(box, a, s);
  else if (kind == TArcKind::akChord) p.drawChord(box, a, s);
  else p.drawPie(box, a, s);
}

// The first two points span the ellipse's box; the third and fourth give the directions where the
// arc starts and ends. Both go through ArcAngle with the raster's corner, because the box is
// already in bitmap coordinates.
TRaster PaintArc(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                 const TpwPoint& aP3, TArcKind aKind) {
  return PaintBox(aPen, aBrush, aP0, aP1, [&](QPainter& p, const QRectF& box, const TRaster& r) {
    DrawArcShape(p, box, ArcAngle(box, aP2, r.X, r.Y), ArcAngle(box, aP3, r.X, r.Y), aKind);
  });
}
}  // namespace

void TpwCustomDocumentEngine::RenderLine(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1) {
  // Draws between the original points and not along the sorted box, which would lose the direction
  // of a line that rises to the right.
  const TRaster r = PaintBox(aPen, nullptr, aP0, aP1,
                             [&](QPainter& p, const QRectF&, const TRaster& b) { p.drawLine(b.At(aP0), b.At(aP1)); });
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderRectangle(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                              const TpwPoint& aP1) {
  const TRaster r =
      PaintBox(aPen, aBrush, aP0, aP1, [](QPainter& p, const QRectF& box, const TRaster&) { p.drawRect(box); });
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderRoundRect(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                              const TpwPoint& aP1, const TpwPoint& aP2) {
  const TRaster r = PaintBox(aPen, aBrush, aP0, aP1, [&](QPainter& p, const QRectF& box, const TRaster&) {
    // The third point holds the full width and height of the corner ellipse and Qt wants radii, so
    // 20 by 10 becomes 10 and 5.
    p.drawRoundedRect(box, aP2.X / 2, aP2.Y / 2);
  });
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderEllipse(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                            const TpwPoint& aP1) {
  const TRaster r =
      PaintBox(aPen, aBrush, aP0, aP1, [](QPainter& p, const QRectF& box, const TRaster&) { p.drawEllipse(box); });
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderArc(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                                        const TpwPoint& aP3) {
  // An open arc encloses no area to fill, hence no brush.
  const TRaster r = PaintArc(aPen, nullptr, aP0, aP1, aP2, aP3, TArcKind::akArc);
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderPie(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                        const TpwPoint& aP1, const TpwPoint& aP2, const TpwPoint& aP3) {
  const TRaster r = PaintArc(aPen, aBrush, aP0, aP1, aP2, aP3, TArcKind::akPie);
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderChord(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                          const TpwPoint& aP1, const TpwPoint& aP2, const TpwPoint& aP3) {
  const TRaster r = PaintArc(aPen, aBrush, aP0, aP1, aP2, aP3, TArcKind::akChord);
  RenderBitmap(r.Image, r.X, r.Y);
}

namespace {
QRectF Bounds(const TpwPoints& aPoints, int aCount) {
  // The limits start inside out, so the first point replaces all four. If no point is read, left
  // stays greater than right and a null rectangle is returned. A count beyond the list is cut to
  // its size.
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (int i = 0; i < aCount && i < int(aPoints.size()); ++i) {
    const auto& p = aPoints[std::size_t(i)];
    l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  }
  return l > r ? QRectF() : QRectF(QPointF(l, t), QPointF(r, b));
}
}  // namespace

void TpwCustomDocumentEngine::RenderPolygon(const TpwPoints& aPoints, int aCount, const TBrush* aBrush,
                                            const TPen& aPen, bool aClosed) {
  const QRectF b = Bounds(aPoints, aCount);
  // The rectangle is also null when all points coincide, so the count decides whether there is
  // nothing to draw.
  if (b.isNull() && aCount <= 0) return;
  // Two extra pixels on each side leave room for the pen, which is centred on the outline and
  // reaches past the points.
  TRaster r(b.left(), b.top(), b.right(), b.bottom(), 2);
  QPolygonF polygon;
  for (int i = 0; i < aCount && i < int(aPoints.size()); ++i) polygon << r.At(aPoints[std::size_t(i)]);
  QPainter p(&r.Image);
  p.setPen(ToQPen(aPen));
  if (aClosed) {
    p.setBrush(ToQBrush(aBrush));
    p.drawPolygon(polygon);
  } else {
    p.drawPolyline(polygon);
  }
  p.end();
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderPolyBezier(const TpwPoints& aPoints, int aCount, const TPen& aPen) {
  const QRectF b = Bounds(aPoints, aCount);
  // One curve takes a start point and three more. The first point is read straight from the list
  // below, so the list must not be empty when the count says four or more.
  if (aCount < 4) return;
  // The bounds include the control points, and a Bezier curve never leaves the hull of its points,
  // so the curve itself lies within this box.
  TRaster r(b.left(), b.top(), b.right(), b.bottom());
  QPainterPath path(r.At(aPoints[0]));
  // Each curve starts where the last one ended and uses three new points: 7 points give two
  // curves, while 6 give one and leave the last two undrawn.
  for (int i = 1; i + 2 < aCount && i + 2 < int(aPoints.size()); i += 3)
    path.cubicTo(r.At(aPoints[std::size_t(i)]), r.At(aPoints[std::size_t(i + 1)]), r.At(aPoints[std::size_t(i + 2)]));
  QPainter p(&r.Image);
  p.setPen(ToQPen(aPen));
  p.drawPath(path);
  p.end();
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderPolyShape(TpwPolyShapeItem& aItem, bool aClosed) {
  if (aItem.Shapes.empty()) return;
  // The first shape's pen and brush serve for the whole group; those of later shapes are not
  // looked at. The entries are dereferenced untested, so none may be null.
  const TpwShapeItem& first = *aItem.Shapes.front();
  const bool noPen = first.Pen.Width <= 0 || first.Pen.Style == TZVPenStyle::psClear;
  const bool noBrush = !first.Brush || first.Brush->Style == TZVBrushStyle::bsClear;
  // Without a pen, only a closed shape with a visible brush would leave a mark.
  if (noPen && (!aClosed || noBrush)) return;
  TpwPoints all;
  for (const auto& s : aItem.Shapes) {
    all.insert(all.end(), s->Points.begin(), s->Points.end());
    if (aClosed && !s->Points.empty()) all.push_back(s->Points.front());
  }
  const QRectF b = Bounds(all, int(all.size()));
  TRaster r(b.left(), b.top(), b.right(), b.bottom(), 2);
  // All outlines share one path, so the fill rule sees them together: with the odd-even rule, an
  // outline inside another becomes a hole. Drawn one by one, the inner shape would be filled over
  // the outer.
  QPainterPath path;
  path.setFillRule(aItem.FillAlternate ? Qt::OddEvenFill : Qt::WindingFill);
  for (const auto& s : aItem.Shapes) {
    QPolygonF polygon;
    for (const auto& pt : s->Points) polygon << r.At(pt);
    if (aClosed) polygon << polygon.value(0);
    path.addPolygon(polygon);
  }
  QPainter p(&r.Image);
  p.setPen(ToQPen(first.Pen));
  // drawPath would fill open outlines too, joining their ends, so open shapes need NoBrush.
  p.setBrush(aClosed ? ToQBrush(first.Brush.get()) : Qt::NoBrush);
  p.drawPath(path);
  p.end();
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderPolyPolygon(TpwPolyPolygonItem& aItem) {
  const QRectF b = Bounds(aItem.Points, int(aItem.Points.size()));
  if (aItem.Points.empty()) return;
  TRaster r(b.left(), b.top(), b.right(), b.bottom(), 2);
  QPainterPath path;
  path.setFillRule(aItem.FillAlternate ? Qt::OddEvenFill : Qt::WindingFill);
  // Runs on through the flat point list across all polygons and is not reset between them.
  std::size_t at = 0;
  // Counts are read from index 1; entry 0 is skipped. Counts of 4 and 3 at indexes 1 and 2 take
  // points 0 to 3 and then 4 to 6. If the counts add up to more than the list holds, the last
  // polygons come out short.
  for (std::size_t k = 1; k < aItem.NoPoints.size(); ++k) {
    QPolygonF polygon;
    for (int i = 0; i < aItem.NoPoints[k] && at < aItem.Points.size(); ++i) polygon << r.At(aItem.Points[at++]);
    // Repeats the first point to close the outline for the pen; value(0) gives (0, 0) for an empty
    // polygon where first() would assert.
    polygon << polygon.value(0);
    path.addPolygon(polygon);
  }
  QPainter p(&r.Image);
  p.setPen(ToQPen(aItem.Pen));
  p.setBrush(ToQBrush(aItem.Brush.get()));
  p.drawPath(path);
  p.end();
  RenderBitmap(r.Image, r.X, r.Y);
}

void TpwCustomDocumentEngine::RenderPageBorder() {
  const TpwBorder& border = *FPageBorder;
  if (!border.DrawLeft && !border.DrawRight && !border.DrawTop && !border.DrawBottom) return;
  // FCurrentPage counts from 1 and the page index from 0. Where no page item is found, the
  // engine's general page settings are used.
  TpwPageItem* page = GetPageItem(FCurrentPage - 1);
  const TpwPageSettings& s = page ? page->Settings : FPage;
  const double L = s.NativeLeft(), R = s.NativeRight(), T = s.NativeTop(), B = s.NativeBottom(), W = s.NativeWidth(),
               H = s.NativeHeight();
  const TPen pen{border.Color, double(border.Width), border.Style};
  // The border runs along the margins, not the paper edge: with a width of 800 and a right margin
  // of 50, the right side is drawn at 750.
  if (border.DrawLeft) RenderLine(pen, {L, T}, {L, H - B});
  if (border.DrawRight) RenderLine(pen, {W - R, T}, {W - R, H - B});
  if (border.DrawTop) RenderLine(pen, {L, T}, {W - R, T});
  if (border.DrawBottom) RenderLine(pen, {L, H - B}, {W - R, H - B});
}

// Builds the bitmap to output for an image item, or a null image if the resource is missing or
// empty. Without AutoSize and Stretch the picture keeps its pixel size and is cropped or padded by
// the canvas; otherwise it is scaled to the item's size, unless the engine can stretch by itself.
QImage TpwCustomDocumentEngine::ImageItemToBitmap(const TpwImageItem& aItem) {
  TpwGraphicPtr g = GetImageResource(aItem.IndexNo);
  if (!g || g->Image.isNull()) return {};
  const QImage& G = g->Image;
  const int gw = G.width(), gh = G.height();
  const int w = int(std::lround(aItem.Width)), h = int(std::lround(aItem.Height));
  const double boxW = aItem.DisplayRect.Width(), boxH = aItem.DisplayRect.Height();
  const QColor fill = aItem.Settings.Transparent ? QColor(Qt::transparent) : ToQColor(aItem.Brush.Color);
  const TpwImageSettings& s = aItem.Settings;
  auto canvas = [&](int aW, int aH) {
    QImage image(std::max(1, aW), std::max(1, aH), QImage::Format_ARGB32);
    image.fill(fill);
    return image;
  };
  if (!s.AutoSize && !s.Stretch) {
    QImage result;
    QPoint at(0, 0);
    if (!s.Center) {
      // With ckImageFrame the canvas shrinks to the picture on each axis where it fits the display
      // box, so no padding is added. A 200 by 150 picture in a 300 by 100 item and box gives 200
      // by 100, with the lower 50 rows cut.
      if (HasCapability(TpwCapabilityKind::ckImageFrame)) result = canvas(boxW < gw ? w : gw, boxH < gh ? h : gh);
      else result = canvas(w, h);
    } else if (HasCapability(TpwCapabilityKind::ckImageFrame)) {
      if (boxW >= gw && boxH >= gh) result = canvas(gw, gh);
      else {
        result = canvas(gw > boxW ? w : gw, gh > boxH ? h : gh);
        // On an axis where the picture is too large the offset is negative and crops both sides
        // evenly: a 160 wide picture on a 100 wide canvas starts at -30. On an axis where it fits,
        // the canvas equals the picture and the offset is 0.
        at = QPoint(int(std::lround((result.width() - gw) / 2.0)), int(std::lround((result.height() - gh) / 2.0)));
      }
    } else {
      result = canvas(w, h);
      at = QPoint(int(std::lround((w - gw) / 2.0)), int(std::lround((h - gh) / 2.0)));
    }
    QPainter p(&result);
    p.drawImage(at, G);
    return result;
  }
  // An engine that stretches by itself gets the picture in its own pixels, without the fill colour
  // behind it.
  if (s.Stretch && !s.AutoSize && HasCapability(TpwCapabilityKind::ckImageStretch)) return G;
  QImage result = canvas(w, h);
  QPainter p(&result);
  // Scales to the whole canvas, each axis on its own, so proportions follow the item's width and
  // height. Transparent parts of the picture show the fill.
  p.drawImage(QRectF(result.rect()), G);
  return result;
}

QByteArray TpwCustomDocumentEngine::BitmapToJpegStream(const QImage& aBitmap, int aQuality) {
  QImage image = aBitmap;
  // A bitmap of one row is written two rows high.
  if (image.height() == 1) {
    QImage two(image.width(), 2, QImage::Format_RGB32);
    QPainter p(&two);
    p.drawImage(0, 0, image);
    p.drawImage(0, 1, image);
    p.end();
    image = two;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // JPEG has no alpha channel, so the alpha is dropped here; fully transparent pixels made by
  // Qt::transparent come out black. A null bitmap leads to an empty array.
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", aQuality);
  return bytes;
}

}  // namespace vlx::pdf
