/*
 * Draws shapes, paths, text and pictures through a QPainter, either one the canvas owns for an
 * image or one lent by the caller. Pen, brush and font wait in FState and become Qt objects only
 * when something is drawn, while saves, restores and clips go at once to both the base class and
 * the painter, so the two stacks must stay paired. Text is first laid out as glyph runs from x =
 * 0, which gives its width, and only then aligned, rotated and painted. Metafiles are played back
 * onto this same canvas.
 */
#include "platform/canvas/zvrastercanvas.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <cmath>

#include "platform/canvas/zvmetafile.h"
#include "platform/fonts/textanalyzer.h"

namespace vlx::canvas {

namespace {

// Red sits in the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
// The top byte is ignored and the result is opaque.
QColor ToColor(std::int32_t aColor) {
  const unsigned c = unsigned(aColor);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The width is held at 1 or more because Qt takes a width of 0 as a cosmetic line that ignores the
// painter's scale. Styles without a case, psInsideFrame among them, stay solid; DrawShape does the
// inset for that one.
QPen ToPen(const TZVPen& aPen) {
  if (aPen.Style == TZVPenStyle::psClear) return QPen(Qt::NoPen);
  QPen pen(ToColor(aPen.Color), std::max(1.0, aPen.Width));
  switch (aPen.Style) {
    case TZVPenStyle::psDash: pen.setStyle(Qt::DashLine); break;
    case TZVPenStyle::psDot: pen.setStyle(Qt::DotLine); break;
    case TZVPenStyle::psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case TZVPenStyle::psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  // Flat caps end a line exactly at its end points, and mitred joins keep the corners of frames
  // sharp.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

QBrush ToBrush(const TZVBrush& aBrush) {
  switch (aBrush.Style) {
    case TZVBrushStyle::bsClear: return QBrush(Qt::NoBrush);
    case TZVBrushStyle::bsHorizontal: return QBrush(ToColor(aBrush.Color), Qt::HorPattern);
    case TZVBrushStyle::bsVertical: return QBrush(ToColor(aBrush.Color), Qt::VerPattern);
    case TZVBrushStyle::bsFDiagonal: return QBrush(ToColor(aBrush.Color), Qt::FDiagPattern);
    case TZVBrushStyle::bsBDiagonal: return QBrush(ToColor(aBrush.Color), Qt::BDiagPattern);
    case TZVBrushStyle::bsCross: return QBrush(ToColor(aBrush.Color), Qt::CrossPattern);
    case TZVBrushStyle::bsDiagCross: return QBrush(ToColor(aBrush.Color), Qt::DiagCrossPattern);
    case TZVBrushStyle::bsPattern: {
      // One byte is one row with its highest bit at the left: 0x81 sets the first and last pixel
      // of the row. Set bits take Color, clear bits BackColor, and rows missing from a short
      // Pattern count as 0, so they show BackColor.
      QImage tile(8, 8, QImage::Format_RGB32);
      for (int y = 0; y < 8; ++y) {
        const unsigned row = y < aBrush.Pattern.size() ? unsigned(std::uint8_t(aBrush.Pattern.at(y))) : 0u;
        for (int x = 0; x < 8; ++x)
          tile.setPixelColor(x, y, (row >> (7 - x)) & 1u ? ToColor(aBrush.Color) : ToColor(aBrush.BackColor));
      }
      return QBrush(tile);
    }
    default: return QBrush(ToColor(aBrush.Color));
  }
}

// Start and end angles (degrees, counter-clockwise from 3 o'clock) of the radials through aStart and
// aEnd from the centre of aRect; arcs run counter-clockwise from start to end.
void RadialAngles(const QRectF& aRect, const QPointF& aStart, const QPointF& aEnd, double& aStartDeg,
                  double& aSpanDeg) {
  const QPointF c = aRect.center();
  // The y difference is negated because y grows downwards here while the angles count
  // counter-clockwise.
  const double a0 = std::atan2(-(aStart.y() - c.y()), aStart.x() - c.x()) * 180 / M_PI;
  const double a1 = std::atan2(-(aEnd.y() - c.y()), aEnd.x() - c.x()) * 180 / M_PI;
  double span = a1 - a0;
  // Start at 90 and end at 0 degrees gives -90, so the arc runs 270 degrees the long way round.
  // Equal angles give a full 360 rather than nothing.
  if (span <= 0) span += 360;
  aStartDeg = a0;
  aSpanDeg = span;
}

}  // namespace

// The painter stays active on aImage until the destructor ends it, so the image must outlive the
// canvas.
TZVRasterCanvas::TZVRasterCanvas(QImage& aImage, int aPixelsPerInch)
    : TZVCanvasBase(aPixelsPerInch), FOwnPainter(std::make_unique<QPainter>()), FPainter(FOwnPainter.get()) {
  FPainter->begin(&aImage);
  FPainter->setRenderHint(QPainter::Antialiasing, true);
  FPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

// Borrows a painter that must outlive the canvas. The save here is undone in the destructor, so
// the caller gets its hints, clip and transformation back, provided Save and Restore calls on the
// canvas were balanced. A null aCache falls back to the canvas's own font cache; a given one must
// live as long as the canvas.
TZVRasterCanvas::TZVRasterCanvas(QPainter& aPainter, int aPixelsPerInch, TRawFontCache* aCache)
    : TZVCanvasBase(aPixelsPerInch), FPainter(&aPainter), FRawFonts(aCache ? aCache : &FOwnRawFonts) {
  FPainter->save();
  FPainter->setRenderHint(QPainter::Antialiasing, true);
  FPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

TZVRasterCanvas::~TZVRasterCanvas() {
  if (FOwnPainter) FPainter->end();
  else FPainter->restore();
}

void TZVRasterCanvas::Save() {
  TZVCanvasBase::Save();
  FPainter->save();
}

void TZVRasterCanvas::Restore() {
  TZVCanvasBase::Restore();
  FPainter->restore();
}

void TZVRasterCanvas::IntersectClipRect(const QRectF& aRect) {
  TZVCanvasBase::IntersectClipRect(aRect);
  // The first clip is set outright and later ones narrow it; a clip widens again only through
  // Restore.
  FPainter->setClipRect(aRect.normalized(), FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TZVRasterCanvas::IntersectClipRects(const std::vector<QRectF>& aRects) {
  TZVCanvasBase::IntersectClipRects(aRects);
  // The rectangles are gathered into one path because intersecting them one after another would
  // keep only the area they have in common.
  QPainterPath region;
  for (const QRectF& r : aRects) region.addRect(r.normalized());
  FPainter->setClipPath(region, FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Brings the painter in line with FState before a shape. The background mode and colour matter for
// the gaps of dashed lines and hatched brushes, which Qt fills only in opaque mode.
void TZVRasterCanvas::ApplyPenAndBrush() {
  FPainter->setPen(ToPen(FState.Pen));
  FPainter->setBrush(ToBrush(FState.Brush));
  FPainter->setBackgroundMode(FState.BkTransparent ? Qt::TransparentMode : Qt::OpaqueMode);
  FPainter->setBackground(ToColor(FState.BkColor));
}

void TZVRasterCanvas::DrawShape(const TZVShape& s) {
  ApplyPenAndBrush();
  QRectF rect = s.Rect.normalized();
  // Qt centres a line on the outline, so the box shrinks by half the width to keep the stroke
  // within it: a pen of 10 moves each side in by 5. Kinds drawn from Points don't use this box.
  if (FState.Pen.Style == TZVPenStyle::psInsideFrame && FState.Pen.Width > 1) {
    const double half = FState.Pen.Width / 2;
    rect.adjust(half, half, -half, -half);
  }
  double start = 0;
  double span = 0;
  switch (s.Kind) {
    case TZVShapeKind::skRectangle: {
      const QTransform& t = FPainter->transform();
      const double scale = std::abs(t.m11());
      const double pen = FPainter->pen().style() == Qt::NoPen ? 0 : FPainter->pen().widthF() * scale;
      // Snapping is for thin lines, up to 2.5 device pixels, under a transformation that doesn't
      // rotate or shear and scales both axes alike; mirroring is allowed. The test for a scale
      // above 0 also keeps the transformation invertible for the mapping back below.
      if (FSnapFrames && pen > 0 && pen <= 2.5 && t.type() <= QTransform::TxScale && scale > 0 &&
          std::abs(t.m22()) == scale) {
        // Each edge's line covers whole device pixels; an inside frame's lines lie within the
        // rectangle (a clip at its edge keeps them whole).
        const double w = std::max(1.0, std::round(pen));
        const double in = FState.Pen.Style == TZVPenStyle::psInsideFrame ? w / 2 : 0;
        // Finds the centre line whose edges fall on pixel boundaries. With w = 1 and no inset, an
        // edge at 10.3 gives round(9.8) + 0.5 = 10.5, so the line covers pixel 10 to 11 instead of
        // blurring over two.
        auto snap = [&](double aDevice, double aInward) { return std::round(aDevice + aInward - w / 2) + w / 2; };
        const QRectF device = t.mapRect(rect);
        const QRectF snapped(QPointF(snap(device.left(), in), snap(device.top(), in)),
                             QPointF(snap(device.right(), -in), snap(device.bottom(), -in)));
        // The painter applies its transformation again when drawing, so the snapped device
        // rectangle is taken back to logical units first.
        FPainter->drawRect(t.inverted().mapRect(snapped));
      } else {
        FPainter->drawRect(rect);
      }
      break;
    }
    // Corner holds the full width and height of the corner ellipse while Qt wants radii: 20 by 10
    // becomes 10 and 5.
    case TZVShapeKind::skRoundRect: FPainter->drawRoundedRect(rect, s.Corner.x() / 2, s.Corner.y() / 2); break;
    case TZVShapeKind::skEllipse: FPainter->drawEllipse(rect); break;
    case TZVShapeKind::skArc:
      RadialAngles(rect, s.Start, s.End, start, span);
      // Qt counts arc angles in sixteenths of a degree, so a quarter circle is 1440.
      FPainter->drawArc(rect, int(std::lround(start * 16)), int(std::lround(span * 16)));
      break;
    case TZVShapeKind::skChord:
      RadialAngles(rect, s.Start, s.End, start, span);
      FPainter->drawChord(rect, int(std::lround(start * 16)), int(std::lround(span * 16)));
      break;
    case TZVShapeKind::skPie:
      RadialAngles(rect, s.Start, s.End, start, span);
      FPainter->drawPie(rect, int(std::lround(start * 16)), int(std::lround(span * 16)));
      break;
    case TZVShapeKind::skPolygon: FPainter->drawPolygon(s.Points.data(), int(s.Points.size())); break;
    case TZVShapeKind::skPolyline: FPainter->drawPolyline(s.Points.data(), int(s.Points.size())); break;
    case TZVShapeKind::skPolyBezier: {
      if (s.Points.empty()) break;
      QPainterPath path(s.Points[0]);
      // After the start point each curve takes three points. An incomplete last group is dropped:
      // 7 points give two curves, 6 points only one.
      for (size_t i = 1; i + 2 < s.Points.size(); i += 3) path.cubicTo(s.Points[i], s.Points[i + 1], s.Points[i + 2]);
      // Stroked rather than drawn, since drawPath would also fill the open curve with the current
      // brush.
      FPainter->strokePath(path, FPainter->pen());
      break;
    }
    case TZVShapeKind::skPolyPolygon: {
      QPainterPath path;
      // With the odd-even rule a polygon lying inside another leaves a hole.
      path.setFillRule(Qt::OddEvenFill);
      size_t at = 0;
      for (int count : s.Counts) {
        // Counts cut Points into consecutive polygons: 4 and 3 take points 0 to 3 and 4 to 6. A
        // count that isn't positive or runs past the points ends the loop, and the polygons before
        // it are still drawn.
        if (count <= 0 || at + size_t(count) > s.Points.size()) break;
        QPolygonF polygon(s.Points.begin() + qsizetype(at), s.Points.begin() + qsizetype(at + size_t(count)));
        path.addPolygon(polygon);
        path.closeSubpath();
        at += size_t(count);
      }
      FPainter->drawPath(path);
      break;
    }
  }
}

// Each element must hold the points its kind reads, one for a move or line and three for a curve,
// as they are indexed unchecked. The fill comes first so that the stroke lies on top of its edge.
// Pen and brush are built from FState directly, which leaves the painter's own untouched.
void TZVRasterCanvas::DrawPath(const TZVPath& aPath, bool aFill, bool aStroke) {
  QPainterPath path;
  for (const TZVPathElement& e : aPath) {
    switch (e.Kind) {
      case TZVPathElement::peMoveTo: path.moveTo(e.Points[0]); break;
      case TZVPathElement::peLineTo: path.lineTo(e.Points[0]); break;
      case TZVPathElement::peCurveTo: path.cubicTo(e.Points[0], e.Points[1], e.Points[2]); break;
      case TZVPathElement::peClose: path.closeSubpath(); break;
    }
  }
  if (aFill) FPainter->fillPath(path, ToBrush(FState.Brush));
  if (aStroke) FPainter->strokePath(path, ToPen(FState.Pen));
}

void TZVRasterCanvas::FillRect(const QRectF& aRect) { FPainter->fillRect(aRect, ToBrush(FState.Brush)); }

// Building a QRawFont means loading the whole font file, so results are kept per face serial and
// em size; the same face at another size is a separate entry.
QRawFont TZVRasterCanvas::RawFont(const vlx::fonts::TFontFace& aFace, double aEm) {
  const std::pair<std::uint64_t, double> key(aFace.Serial(), aEm);
  auto it = FRawFonts->constFind(key);
  if (it != FRawFonts->constEnd()) return *it;
  QRawFont raw(aFace.FileBytes(), aEm, QFont::PreferNoHinting);
  FRawFonts->insert(key, raw);
  return raw;
}

const std::shared_ptr<vlx::fonts::TFontFace>& TZVRasterCanvas::Face(const QString& aName, bool aBold, bool aItalic) {
  // Bold is bit 0 and italic bit 1, so the four styles of a family get keys 0 to 3 and are looked
  // up in the library once each.
  const std::pair<QString, int> key(aName, int(aBold) | int(aItalic) << 1);
  auto it = FFaces.find(key);
  if (it == FFaces.end()) it = FFaces.insert(key, vlx::fonts::TFontLibrary::Default().Face(aName, aBold, aItalic));
  return *it;
}

void TZVRasterCanvas::ExtTextOut(const QPointF& aPoint, unsigned aOptions, const QRectF& aRect, const QString& aText,
                                 const std::vector<double>& aAdvances) {
  // Only the pen and the transformation change (and the clip of a clipped text, kept by a save).
  const bool clipped = aOptions & etoClipped;
  const QTransform transform = FPainter->transform();
  const QPen pen = FPainter->pen();
  if (clipped) FPainter->save();
  // The opaque fill and the clip use aRect as given, so both must come before the translation and
  // rotation further down.
  if (aOptions & etoOpaque) FPainter->fillRect(aRect, ToColor(FState.BkColor));
  if (clipped) FPainter->setClipRect(aRect, Qt::IntersectClip);
  const double em = FontEm();
  const vlx::fonts::TFontRequest request{FState.Font.Name, bool(FState.Font.Style & fsBold),
                                         bool(FState.Font.Style & fsItalic)};
  const bool rtl = FState.TextAlign & taRtlReading;
  const std::shared_ptr<vlx::fonts::TFontFace>& face = Face(request.Name, request.Bold, request.Italic);

  // Runs in visual order with their glyphs and pen positions.
  struct TGlyphs {
    std::shared_ptr<vlx::fonts::TFontFace> Face;
    QList<quint32> Indexes;
    QList<QPointF> Positions;
  };
  std::vector<TGlyphs> runs;
  double x = 0;
  // Characters drawn one glyph each by the requested face: what the analysis gives for text of
  // the first 256 code points (no controls) left to right in a face with the Latin range.
  auto latin1 = [&] {
    for (QChar c : aText)
      if (c.unicode() < 32 || c.unicode() > 255) return false;
    return true;
  };
  // This short cut skips the text analysis. It must place glyphs as the analysis would, hence the
  // limits on direction, characters and face.
  if (!rtl && latin1() && Mapper().IsLatinRangePresent(request.Name, request.Bold, request.Italic)) {
    TGlyphs& g = runs.emplace_back();
    g.Face = face;
    g.Indexes.reserve(aText.size());
    g.Positions.reserve(aText.size());
    for (int i = 0; i < aText.size(); ++i) {
      const std::uint32_t glyph = face->GlyphIndex(aText.at(i).unicode());
      g.Indexes.append(glyph);
      g.Positions.append(QPointF(x, 0));
      // The caller's advance wins where there is one; characters beyond the end of aAdvances use
      // the face's own.
      x += size_t(i) < aAdvances.size() ? aAdvances[size_t(i)]
                                        : face->DesignToPixels(face->GlyphAdvanceUnits(glyph), em);
    }
  } else {
    vlx::fonts::AnalyzeText(
        aText, rtl, request, Mapper(),
        [&](const vlx::fonts::TAnalyzedRun& aRun) {
          TGlyphs g;
          g.Face = aRun.Face;
          // Shaped runs are placed by the shaper's advances and offsets alone, and aAdvances isn't
          // consulted. OffsetY changes sign because font units count upwards and the painter
          // downwards.
          if (aRun.Glyphs) {
            for (const vlx::fonts::TShapedGlyph& glyph : aRun.Glyphs->Glyphs) {
              g.Indexes.append(glyph.Glyph);
              g.Positions.append(QPointF(x + aRun.Face->DesignToPixels(glyph.OffsetX, em),
                                         -aRun.Face->DesignToPixels(glyph.OffsetY, em)));
              x += aRun.Face->DesignToPixels(glyph.Advance, em);
            }
          } else {
            for (int i = 0; i < aRun.Text.size(); ++i) {
              const QChar c = aRun.Text.at(i);
              char32_t cp = c.unicode();
              const bool pair = c.isHighSurrogate() && i + 1 < aRun.Text.size();
              if (pair) cp = QChar::surrogateToUcs4(c, aRun.Text.at(i + 1));
              const std::uint32_t glyph = aRun.Face->GlyphIndex(cp);
              g.Indexes.append(glyph);
              g.Positions.append(QPointF(x, 0));
              // aAdvances is indexed by position in the whole text, so the run's start is added to
              // the index within the run.
              const size_t at = size_t(aRun.StartPos + i);
              x += at < aAdvances.size() ? aAdvances[at]
                                         : aRun.Face->DesignToPixels(aRun.Face->GlyphAdvanceUnits(glyph), em);
              // A surrogate pair is one glyph but two text units, so the second unit is skipped
              // and its advance added too: a pair at 5 moves x by entries 5 and 6.
              if (pair) {
                ++i;
                if (at + 1 < aAdvances.size()) x += aAdvances[at + 1];
              }
            }
          }
          runs.push_back(std::move(g));
        },
        [](const QString&) {});
  }
  const double width = x;

  const vlx::fonts::TFontMetrics m = face->Metrics(em);
  double dx = 0;
  // A width of 100 shifts centred text by -50 and right-aligned text by -100. taCenter and
  // taBaseline are compared as whole masks and tested first, so a flag that has only some of their
  // bits isn't mistaken for them.
  if ((FState.TextAlign & taCenter) == taCenter) dx = -width / 2;
  else if (FState.TextAlign & taRight) dx = -width;
  // Distance from the reference point down to the base line: the ascent puts the top of the text
  // at the point, 0 the base line, and minus the descent the bottom.
  double dy = m.Ascent;  // top
  if ((FState.TextAlign & taBaseline) == taBaseline) dy = 0;
  else if (FState.TextAlign & taBottom) dy = -m.Descent;

  // The order matters: turning about the reference point before shifting by dx and dy makes the
  // alignment follow the slanted base line. Escapement is in tenths of a degree counter-clockwise
  // and Qt turns clockwise, so 900 becomes -90. From here on, the origin is the start of the base
  // line.
  FPainter->translate(aPoint);
  if (FState.Font.Escapement != 0) FPainter->rotate(-FState.Font.Escapement / 10.0);
  FPainter->translate(dx, dy);
  // Without etoOpaque, an opaque background covers just the text's own cell, turned along with it.
  // This has to precede the glyphs or it would paint over them.
  if (!FState.BkTransparent && !(aOptions & etoOpaque))
    FPainter->fillRect(QRectF(0, -m.Ascent, width, m.Height), ToColor(FState.BkColor));
  FPainter->setPen(ToColor(FState.Font.Color));
  for (const TGlyphs& g : runs) {
    // A QGlyphRun carries a single raw font, so text that falls back to other faces needs one for
    // each run. Positions already include the x of the runs before.
    QGlyphRun run;
    run.setRawFont(RawFont(*g.Face, em));
    run.setGlyphIndexes(g.Indexes);
    run.setPositions(g.Positions);
    FPainter->drawGlyphRun(QPointF(0, 0), run);
  }
  // Both lines span the full advance width and are at least 1 thick. UnderlinePosition counts down
  // from the base line to the line's middle, so 2 with a thickness of 1 covers 1.5 to 2.5;
  // StrikeoutPosition counts up to its top edge.
  if (FState.Font.Style & (fsUnderline | fsStrikeOut)) {
    if (FState.Font.Style & fsUnderline)
      FPainter->fillRect(
          QRectF(0, m.UnderlinePosition - m.UnderlineThickness / 2, width, std::max(1.0, m.UnderlineThickness)),
          ToColor(FState.Font.Color));
    if (FState.Font.Style & fsStrikeOut)
      FPainter->fillRect(QRectF(0, -m.StrikeoutPosition, width, std::max(1.0, m.StrikeoutSize)),
                        ToColor(FState.Font.Color));
  }
  // The restore removes the clip and must match the save above. Text without a clip made no save,
  // so the transformation and pen are put back by hand.
  if (clipped) FPainter->restore();
  FPainter->setTransform(transform);
  FPainter->setPen(pen);
}

void TZVRasterCanvas::DrawImage(const QRectF& aRect, const TZVCanvasImage& aImage) {
  QImage image = aImage.Image;
  // A ready image is preferred; otherwise the encoded bytes are decoded anew at each call. A null
  // format lets Qt detect the type from the data. Bytes that can't be decoded draw nothing.
  if (image.isNull() && !aImage.Encoded.isEmpty())
    image = QImage::fromData(aImage.Encoded, aImage.Format.isEmpty() ? nullptr : aImage.Format.constData());
  if (!image.isNull()) FPainter->drawImage(aRect, image);
}

void TZVRasterCanvas::DrawMetafile(const QRectF& aRect, const QByteArray& aBytes, const QByteArray& aFormat) {
  // The picture's records played onto this canvas; bytes that are no picture get a light frame.
  if (PlayMetafile(*this, aRect, aBytes)) return;
  // The frame sets the painter's pen and brush directly, bypassing FState, so the save keeps them
  // from leaking into later drawing.
  FPainter->save();
  FPainter->setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawRect(aRect);
  FPainter->restore();
}

}  // namespace vlx::canvas
