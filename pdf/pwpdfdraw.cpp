// Vector drawing in page content streams: shapes with pen and brush set-up, path brackets, clips
// with their "q" states counted, poly-draw points, compound paths, hatch patterns and opacity
// states.
#include <cmath>

#include "pdf/pwpdfengine.h"

namespace vlx::pdf {

using namespace content;

QByteArray content::N(double aValue) { return TpwCustomPDFEngine::FormatPdfNumber(aValue); }

QByteArray content::Components(std::int32_t aColor) { return ColorToPdfRgb(aColor).toLatin1(); }

namespace {

bool PenVisible(const TPen& aPen) { return aPen.Style != TZVPenStyle::psClear; }

// Relies on the hatch styles being consecutive enum values; GetHatchPatternName uses the same
// offset to index kHatches.
bool IsHatch(TZVBrushStyle aStyle) {
  return aStyle >= TZVBrushStyle::bsHorizontal && aStyle <= TZVBrushStyle::bsDiagCross;
}

// A null brush and styles other than solid and hatch leave the inside unpainted.
bool BrushFills(const TBrush* aBrush) {
  return aBrush && (aBrush->Style == TZVBrushStyle::bsSolid || IsHatch(aBrush->Style));
}

struct THatch {
  const char* Name;
  const char* Drawing;
};

// The order must follow the hatch styles of the enum. The drawings set no colour, because the
// tiles are uncoloured patterns that take it from the "scn" operator, and they have to fit the 5
// by 5 cell of WritePatternObjects.
const THatch kHatches[] = {
    {"PH", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l S"},
    {"PV", "2 J 2 j 0.3 w 2.5 0 m 2.5 5 l S"},
    {"PFD", "2 J 2 j 0.3 w 0 2.5 m 2.5 0 l 5 2.5 m 2.5 5 l S"},
    {"PBD", "2 J 2 j 0.3 w 0 2.5 m 2.5 5 l 2.5 0 m 5 2.5 l S"},
    {"PC", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l 2.5 0 m 2.5 5 l S"},
    {"PDC", "2 J 2 j 0.3 w 2.5 0 m 5 2.5 l 2.5 5 l 0 2.5 l s"},
};

// About 0.5523: the distance of a Bezier control point from the end of a quarter circle, as a
// share of the radius.
constexpr double kKappa = (1.4142135623730951 - 1) * 4 / 3;

// The angle of a point seen from a centre, degrees in [0, 360), y up.
double PointAngle(double aCx, double aCy, double aX, double aY) {
  const double dx = aX - aCx, dy = aY - aCy;
  // Avoids dividing by zero; the centre itself counts as 90 degrees.
  if (dx == 0) return dy >= 0 ? 90 : 270;
  // atan only covers -90 to 90, so the side decides the rest: (1, -1) gives -45 and becomes 315,
  // while (-1, 1) gives -45 and becomes 135.
  double a = std::atan(dy / dx) * 180 / M_PI;
  if (dx > 0) a = std::fmod(a + 360, 360);
  else a += 180;
  return a;
}

}  // namespace

// ---- set-up texts

QByteArray TpwCustomPDFEngine::PdfPoint(const TpwPoint& aPoint) const {
  return N(ToPdfX(aPoint.X)) + ' ' + N(ToPdfY(CurrentPage(), aPoint.Y));
}

// A length has no origin, so it is only scaled and never shifted as a point is. Width and height
// have separate methods because the input resolution may differ between the axes.
double TpwCustomPDFEngine::PdfWidth(double aExtent) const {
  return double(InputXRes()) / ScreenPPI() * aExtent * PixelToPointMultiplier();
}

double TpwCustomPDFEngine::PdfHeight(double aExtent) const {
  return double(InputYRes()) / ScreenPPI() * aExtent * PixelToPointMultiplier();
}

// Writes dash, join, cap and width, in that order. A join or cap of "None", like an unlisted pen
// style, adds no text and so keeps what the graphics state already has. The solid style writes an
// empty dash array, which undoes a dash set earlier.
QByteArray TpwCustomPDFEngine::PenWidthAndDash(const TPen& aPen) const {
  QByteArray text;
  switch (aPen.Style) {
    case TZVPenStyle::psSolid: text = "[]0 d "; break;
    case TZVPenStyle::psDash: text = "[16 8]0 d "; break;
    case TZVPenStyle::psDot: text = "[3 4]0 d "; break;
    case TZVPenStyle::psDashDot: text = "[8 4 2 4]0 d "; break;
    case TZVPenStyle::psDashDotDot: text = "[8 4 2 4 2 8]0 d "; break;
    default: break;
  }
  switch (FPenJoin) {
    case TpwPenJoinStyle::pjsBevel: text += "2 j "; break;
    case TpwPenJoinStyle::pjsMiter: text += "0 j "; break;
    case TpwPenJoinStyle::pjsRound: text += "1 j "; break;
    case TpwPenJoinStyle::pjsNone: break;
  }
  switch (FPenCap) {
    case TpwPenCapStyle::pcsRound: text += "1 J "; break;
    case TpwPenCapStyle::pcsSquare: text += "2 J "; break;
    case TpwPenCapStyle::pcsFlat: text += "0 J "; break;
    case TpwPenCapStyle::pcsNone: break;
  }
  // A width of 0 gets a fixed tiny value in points instead of a scaled one.
  text += N(aPen.Width == 0 ? 0.001 : aPen.Width * PixelToPointMultiplier()) + " w ";
  return text;
}

QByteArray TpwCustomPDFEngine::PenSetup(const TPen& aPen) const {
  return PenWidthAndDash(aPen) + GetCSForStroke(Components(aPen.Color)) + ' ';
}

// For a hatch this does more than build text: it registers the pattern and sets FPattern_Hatcy,
// which PaintClosedShape reads to pick its stroke operator. Other brush styles give empty text.
QByteArray TpwCustomPDFEngine::FillSetup(const TBrush& aBrush) {
  if (aBrush.Style == TZVBrushStyle::bsSolid) return GetCSForFill(Components(aBrush.Color)) + ' ';
  if (!IsHatch(aBrush.Style)) return {};
  FPattern_Hatcy = true;
  // Colour components come before the pattern name, as an uncoloured pattern takes its colour from
  // the operands of "scn".
  return "/CSP cs " + Components(aBrush.Color) + " /" + GetHatchPatternName(aBrush.Style) + " scn n ";
}

QByteArray TpwCustomPDFEngine::HatchPatternFill(const TBrush& aBrush) {
  return "/CSP cs " + Components(aBrush.Color) + " /" + GetHatchPatternName(aBrush.Style) + " scn";
}

// At full opacity nothing is written and no state object is created.
QByteArray TpwCustomPDFEngine::LineArtOpacityPrefix() {
  if (LineArtSettings().Opacity >= 100) return {};
  return GetOpacityState(LineArtSettings().Opacity) + kCrLf;
}

// Without an open clip the shape gets its own "q" and "Q", so pen, brush and opacity end with it.
// Inside a clip they stay in force until the clip's own "Q". aClose is the caller's closing text,
// with or without a trailing space.
void TpwCustomPDFEngine::PaintShape(const QByteArray& aText, const char* aClose) {
  if (OpenClipStates() > 0) AppendContent(kCrLf + aText + kCrLf);
  else AppendContent("\r\nq\r\n" + aText + "\r\n" + aClose);
}

QByteArray TpwCustomPDFEngine::GetOpacityState(int aOpacity) {
  // One object per distinct opacity, named in order of first use.
  for (const TpwPDGState& state : FPDGStateList)
    if (state.Opacity == aOpacity) return state.Tag + " gs";
  TpwPDGState state;
  state.Opacity = aOpacity;
  state.ObjNo = NewObjectNumber();
  // Numbered from the list size before the entry is added, so the first state is "/GS1". An
  // opacity of 50 is written as 0.5, for fills ("/ca") and strokes ("/CA") alike.
  state.Tag = "/GS" + QByteArray::number(qsizetype(FPDGStateList.size()) + 1);
  const QByteArray v = FloatToPdfStr(aOpacity / 100.0).toLatin1();
  WriteObject("/Type\r\n/ExtGState\r\n/ca " + v + "\r\n/CA " + v + "\r\n", state.ObjNo, true);
  // The tag keeps its slash for use in the content stream, while the resource is registered
  // without it.
  RegisterResource(TpwResourceKind::rkExtGState, state.Tag.mid(1), state.ObjNo);
  FPDGStateList.push_back(state);
  return state.Tag + " gs";
}

// Asking for the name also registers the pattern, so only hatches that are used get an object.
QByteArray TpwCustomPDFEngine::GetHatchPatternName(TZVBrushStyle aStyle) {
  if (!IsHatch(aStyle)) return {};
  const QByteArray name = kHatches[int(aStyle) - int(TZVBrushStyle::bsHorizontal)].Name;
  RegisterPattern(name);
  return name;
}

// Reserves the object number and announces the resource at first use; the object itself comes
// later from WritePatternObjects. A repeated name keeps its first number.
void TpwCustomPDFEngine::RegisterPattern(const QByteArray& aName) {
  for (const auto& entry : FPattern)
    if (entry.first == aName) return;
  const int objNo = NewObjectNumber();
  FPattern.emplace_back(aName, objNo);
  RegisterResource(TpwResourceKind::rkPattern, aName, objNo);
}

void TpwCustomPDFEngine::WritePatternObjects() {
  // Goes through FPattern directly, so no pattern may be registered while it runs.
  for (const auto& [name, objNo] : FPattern) {
    QByteArray content, dictionary;
    // The background picture is a tile of its own. The "cm" scales the unit square of the image to
    // the tile size, and the steps equal that size, so the copies touch without gaps.
    if (name == "PI") {
      const QByteArray w = N(FBackgroundImageWidth), h = N(FBackgroundImageHeight);
      content = "\r\nq\r\n" + w + " 0 0 " + h + " 0 0 cm\r\n/Img0 Do\r\nQ";
      dictionary = "/Type/Pattern/PatternType 1/PaintType 1/Resources << /ProcSet [/PDF /ImageC] /XObject << /Img0 " +
                   QByteArray::number(FBGImageObj) + " 0 R >> \r\n>>/TilingType 1/BBox [0 0 " + w + ' ' + h +
                   "]/Matrix [1 0 0 1 " + N(FBackgroundImageLeft) + ' ' + N(FBackgroundImageTop) + "]/XStep " + w +
                   "/YStep " + h;
    } else {
      for (const THatch& hatch : kHatches)
        if (name == hatch.Name) content = hatch.Drawing;
      // PaintType 2 marks the tile as uncoloured, so one object serves a hatch in every colour.
      dictionary =
          "/Type /Pattern\r\n/Resources << /ProcSet [/PDF ] >>\r\n/PatternType 1\r\n/PaintType 2\r\n/TilingType "
          "1\r\n/BBox [0 0 5 5]\r\n/XStep 5\r\n/YStep 5\r\n";
    }
    WriteStreamObject(objNo, dictionary, content, true, Compression.Enabled ? NewObjectNumber() : 0);
  }
}

// ---- path texts

QByteArray TpwCustomPDFEngine::RectanglePath(const TpwPoint& aP0, const TpwPoint& aP1) const {
  // Engine y grows downwards, so the lower edge has the larger Y. For (10, 20) and (50, 5) the
  // corner is (10, 20) and the extents are 40 and 15, whichever corner comes first.
  const TpwPoint lowerLeft{std::min(aP0.X, aP1.X), std::max(aP0.Y, aP1.Y)};
  return PdfPoint(lowerLeft) + ' ' + N(PdfWidth(std::abs(aP1.X - aP0.X))) + ' ' +
         N(PdfHeight(std::abs(aP1.Y - aP0.Y))) + " re ";
}

// Gives four quarter curves from the top through right, bottom and left back to the top. The
// opening "m" goes to aStart separately, because a path bracket that already has a point leaves it
// out.
QByteArray TpwCustomPDFEngine::EllipseCurves(const TpwPoint& aP0, const TpwPoint& aP1, QByteArray* aStart) const {
  const double x0 = ToPdfX(aP0.X), x1 = ToPdfX(aP1.X);
  const double y0 = ToPdfY(CurrentPage(), aP0.Y), y1 = ToPdfY(CurrentPage(), aP1.Y);
  // Sorted after the conversion, as the conversion turns the y axis round.
  const double xmin = std::min(x0, x1), xmax = std::max(x0, x1), ymin = std::min(y0, y1), ymax = std::max(y0, y1);
  const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
  const double kx = kKappa * (cx - xmin), ky = kKappa * (ymax - cy);
  auto P = [](double x, double y) { return N(x) + ' ' + N(y); };
  if (aStart) *aStart = P(cx, ymax) + " m ";
  return P(cx + kx, ymax) + ' ' + P(xmax, cy + ky) + ' ' + P(xmax, cy) + " c " + P(xmax, cy - ky) + ' ' +
         P(cx + kx, ymin) + ' ' + P(cx, ymin) + " c " + P(cx - kx, ymin) + ' ' + P(xmin, cy - ky) + ' ' + P(xmin, cy) +
         " c " + P(xmin, cy + ky) + ' ' + P(cx - kx, ymax) + ' ' + P(cx, ymax) + " c ";
}

// aP2 holds the full width and height of the corner ellipse, so both are halved for the radii. The
// outline runs clockwise from the left end of the top edge, ends where it began, and has no
// trailing space, so the operator after it must bring one.
QByteArray TpwCustomPDFEngine::RoundRectPath(const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2) const {
  double w = aP2.X, h = aP2.Y;
  const double dx = std::abs(aP1.X - aP0.X), dy = std::abs(aP1.Y - aP0.Y);
  // A corner larger than the side is cut to the side plus one: 60 on a side of 40 becomes 41.
  if (w > dx) w = dx + 1;
  if (h > dy) h = dy + 1;
  const double rx = PdfWidth(w) / 2, ry = PdfHeight(h) / 2;
  const double x0 = ToPdfX(aP0.X), x1 = ToPdfX(aP1.X);
  const double y0 = ToPdfY(CurrentPage(), aP0.Y), y1 = ToPdfY(CurrentPage(), aP1.Y);
  const double l = std::min(x0, x1), r = std::max(x0, x1), b = std::min(y0, y1), t = std::max(y0, y1);
  const double kx = kKappa * rx, ky = kKappa * ry;
  auto P = [](double x, double y) { return N(x) + ' ' + N(y); };
  QByteArray path = P(l + rx, t) + " m " + P(r - rx, t) + " l ";
  path += P(r - rx + kx, t) + ' ' + P(r, t - ry + ky) + ' ' + P(r, t - ry) + " c ";
  path += P(r, b + ry) + " l ";
  path += P(r, b + ry - ky) + ' ' + P(r - rx + kx, b) + ' ' + P(r - rx, b) + " c ";
  path += P(l + rx, b) + " l ";
  path += P(l + rx - kx, b) + ' ' + P(l, b + ry - ky) + ' ' + P(l, b + ry) + " c ";
  path += P(l, t - ry) + " l ";
  path += P(l, t - ry + ky) + ' ' + P(l + rx - kx, t) + ' ' + P(l + rx, t) + " c";
  return path;
}

// aP0 and aP1 span the ellipse; aP2 and aP3 only give directions from its centre, so they need not
// lie on the curve. The arc runs counterclockwise from aP2 to aP3, and the centre is handed back
// for RenderPie.
QByteArray TpwCustomPDFEngine::ArcPath(const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                                       const TpwPoint& aP3, double* aCx, double* aCy) const {
  const int page = CurrentPage();
  const double x0 = ToPdfX(aP0.X), x1 = ToPdfX(aP1.X), y0 = ToPdfY(page, aP0.Y), y1 = ToPdfY(page, aP1.Y);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double rx = std::abs(x1 - x0) / 2, ry = std::abs(y1 - y0) / 2;
  const double start = PointAngle(cx, cy, ToPdfX(aP2.X), ToPdfY(page, aP2.Y));
  // Made larger than the start below: from 350 to 10 becomes 350 to 370, a sweep of 20 degrees.
  // Equal directions give the whole ellipse.
  double end = PointAngle(cx, cy, ToPdfX(aP3.X), ToPdfY(page, aP3.Y));
  while (end <= start) end += 360;
  if (aCx) *aCx = cx;
  if (aCy) *aCy = cy;
  auto P = [](double x, double y) { return N(x) + ' ' + N(y); };
  auto at = [&](double aDeg) {
    const double a = aDeg * M_PI / 180;
    return std::pair{cx + rx * std::cos(a), cy + ry * std::sin(a)};
  };
  auto [sx, sy] = at(start);
  QByteArray path = P(sx, sy) + " m";
  double alpha = start;
  while (alpha < end) {
    // One Bezier curve covers at most 90 degrees, since longer pieces would leave the ellipse
    // visibly. A sweep of 200 degrees is split into 90, 90 and 20.
    const double beta = end - alpha > 90 ? alpha + 90 : end;
    const double h = (beta - alpha) / 2 * M_PI / 180;
    // Length of the control arm for a piece with half angle h; 90 degrees gives 0.5523, the same
    // as kKappa. The loop condition keeps h above 0, so the sine is never zero.
    const double k = (1 - std::cos(h)) * 4 / 3 / std::sin(h);
    const double a = alpha * M_PI / 180, b = beta * M_PI / 180;
    auto [ax, ay] = at(alpha);
    auto [bx, by] = at(beta);
    // The control points lie on the tangents: forwards from the start of the piece, backwards from
    // its end.
    const double c1x = ax + k * (-rx * std::sin(a)), c1y = ay + k * (ry * std::cos(a));
    const double c2x = bx - k * (-rx * std::sin(b)), c2y = by - k * (ry * std::cos(b));
    // When the second control point is written with the same digits as the end point, the shorter
    // "y" operator says the same.
    if (N(c2x) == N(bx) && N(c2y) == N(by)) path += ' ' + P(c1x, c1y) + ' ' + P(bx, by) + " y";
    else path += ' ' + P(c1x, c1y) + ' ' + P(c2x, c2y) + ' ' + P(bx, by) + " c";
    alpha = beta;
  }
  return path;
}

// Paints nothing when neither pen nor brush shows. The path is written twice if both do, because
// "f" uses it up and the stroke needs it again. FPattern_Hatcy is cleared first so that an earlier
// hatch cannot choose the operator here, and FillSetup sets it anew.
void TpwCustomPDFEngine::PaintClosedShape(const TPen& aPen, const TBrush* aBrush, const QByteArray& aPath) {
  const bool fills = BrushFills(aBrush);
  if (!PenVisible(aPen) && !fills) return;
  FPattern_Hatcy = false;
  QByteArray text = LineArtOpacityPrefix();
  if (fills) text += FillSetup(*aBrush) + aPath + " f ";
  if (PenVisible(aPen)) text += PenSetup(aPen) + aPath + (FPattern_Hatcy ? " B" : " s");
  FPattern_Hatcy = false;
  PaintShape(text, "Q");
}

// ---- shapes

void TpwCustomPDFEngine::RenderLine(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1) {
  // Inside a path bracket the line is only collected, and pen visibility plays no part until
  // RenderPath paints. Only the first line writes its start; later ones continue from the current
  // point, so aP0 is not used for them.
  if (FPathStatus == TpwPathStatus::psPathBegins) {
    if (FFirstPoint) {
      FPath += PdfPoint(aP0) + " m ";
      FFirstPoint = false;
    }
    FPath += PdfPoint(aP1) + " l ";
    return;
  }
  if (!PenVisible(aPen)) return;
  const QByteArray text = PenSetup(aPen) + PdfPoint(aP0) + " m " + PdfPoint(aP1) + " l S";
  if (OpenClipStates() > 0) AppendContent(kCrLf + text + kCrLf);
  else AppendContent("\r\nq " + text + "\r\nQ");
}

void TpwCustomPDFEngine::RenderRectangle(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                         const TpwPoint& aP1) {
  // "re" opens a subpath of its own, so FFirstPoint stays untouched.
  if (FPathStatus == TpwPathStatus::psPathBegins) {
    FPath += RectanglePath(aP0, aP1);
    return;
  }
  PaintClosedShape(aPen, aBrush, RectanglePath(aP0, aP1));
}

void TpwCustomPDFEngine::RenderRoundRect(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                         const TpwPoint& aP1, const TpwPoint& aP2) {
  PaintClosedShape(aPen, aBrush, RoundRectPath(aP0, aP1, aP2));
}

void TpwCustomPDFEngine::RenderEllipse(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0,
                                       const TpwPoint& aP1) {
  QByteArray start;
  const QByteArray curves = EllipseCurves(aP0, aP1, &start);
  if (FPathStatus == TpwPathStatus::psPathBegins) {
    if (FFirstPoint) {
      FPath += start;
      FFirstPoint = false;
    }
    FPath += curves;
    return;
  }
  PaintClosedShape(aPen, aBrush, start + curves);
}

void TpwCustomPDFEngine::RenderPolygon(const TpwPoints& aPoints, int aCount, const TBrush* aBrush, const TPen& aPen,
                                       bool aClosed) {
  // The count is cut to the points that exist, so a count that is too large does not read past the
  // end.
  const int count = std::min(aCount, int(aPoints.size()));
  if (count <= 0) return;
  if (FPathStatus == TpwPathStatus::psPathBegins) {
    int i = 0;
    if (FFirstPoint) {
      FPath += PdfPoint(aPoints[0]) + " m ";
      FFirstPoint = false;
      i = 1;
    } else {
      // With a point already in the path, point 0 is skipped and the lines go on from the current
      // point.
      i = 1;
    }
    for (; i < count; ++i) FPath += PdfPoint(aPoints[std::size_t(i)]) + " l ";
    return;
  }
  QByteArray path = PdfPoint(aPoints[0]) + " m ";
  for (int i = 1; i < count; ++i) path += PdfPoint(aPoints[std::size_t(i)]) + " l ";
  const bool pen = PenVisible(aPen);
  if (!aClosed) {
    // An open polyline is only stroked.
    if (!pen) return;
    PaintShape(LineArtOpacityPrefix() + PenSetup(aPen) + path + "S", "Q ");
    return;
  }
  // The way back to the first point is drawn explicitly, so the outline is closed whichever
  // operator follows.
  path += PdfPoint(aPoints[0]) + " l ";
  const bool fills = BrushFills(aBrush);
  if (!pen && !fills) return;
  FPattern_Hatcy = false;
  QByteArray text = LineArtOpacityPrefix();
  // Unlike PaintClosedShape, fill and stroke share one path here, so both set-ups come before it.
  if (fills && aBrush->Style == TZVBrushStyle::bsSolid) {
    text += pen ? FillSetup(*aBrush) + PenSetup(aPen) + path + "B* " : FillSetup(*aBrush) + path + " f ";
  } else if (fills) {
    text += pen ? FillSetup(*aBrush) + PenSetup(aPen) + path + " B" : FillSetup(*aBrush) + path + " f ";
  } else {
    text += PenSetup(aPen) + path + " s";
  }
  FPattern_Hatcy = false;
  PaintShape(text, "Q ");
}

void TpwCustomPDFEngine::RenderPolyBezier(const TpwPoints& aPoints, int aCount, const TPen& aPen) {
  const int count = std::min(aCount, int(aPoints.size()));
  if (count < 4) return;
  // Points after the first one that form whole curves, three to a curve. With 9 points this is 6:
  // two curves are drawn and the last two points are left out.
  const int curves = (count - 1) / 3 * 3;
  QByteArray curveText;
  for (int i = 1; i + 2 <= curves; i += 3)
    curveText += PdfPoint(aPoints[std::size_t(i)]) + ' ' + PdfPoint(aPoints[std::size_t(i + 1)]) + ' ' +
                 PdfPoint(aPoints[std::size_t(i + 2)]) + " c ";
  if (FPathStatus == TpwPathStatus::psPathBegins) {
    if (FFirstPoint) {
      FPath += PdfPoint(aPoints[0]) + " m ";
      FFirstPoint = false;
    }
    FPath += curveText;
    return;
  }
  if (!PenVisible(aPen)) return;
  PaintShape(LineArtOpacityPrefix() + PenSetup(aPen) + PdfPoint(aPoints[0]) + " m " + curveText + "S", "Q ");
}

void TpwCustomPDFEngine::RenderArc(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                                   const TpwPoint& aP3) {
  if (!PenVisible(aPen)) return;
  PaintShape(LineArtOpacityPrefix() + PenSetup(aPen) + ArcPath(aP0, aP1, aP2, aP3) + " S", "Q");
}

void TpwCustomPDFEngine::RenderPie(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                                   const TpwPoint& aP2, const TpwPoint& aP3) {
  double cx = 0, cy = 0;
  QByteArray path = ArcPath(aP0, aP1, aP2, aP3, &cx, &cy);
  // Only the edge to the centre is written; the closing "s" and the implied closing of "f" supply
  // the edge back to the start of the arc.
  path += ' ' + N(cx) + ' ' + N(cy) + " l";
  PaintClosedShape(aPen, aBrush, path);
}

void TpwCustomPDFEngine::RenderChord(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                                     const TpwPoint& aP2, const TpwPoint& aP3) {
  // The same arc as a pie but without the centre, so closing it draws the straight chord.
  PaintClosedShape(aPen, aBrush, ArcPath(aP0, aP1, aP2, aP3));
}

// ---- path brackets, poly-draw, clips

void TpwCustomPDFEngine::RenderPath(TpwPathItem& aItem) {
  // A missing pen or brush counts as clear. The item sequence drives a small state machine: begin
  // empties FPath, the shape methods add to it, end stops the collecting, and a fill or stroke
  // item writes it out.
  TPen pen;
  pen.Style = TZVPenStyle::psClear;
  if (aItem.Pen) pen = *aItem.Pen;
  TBrush brush;
  brush.Style = TZVBrushStyle::bsClear;
  if (aItem.Brush) brush = *aItem.Brush;
  const bool clearPen = !PenVisible(pen);
  const bool clearBrush = brush.Style == TZVBrushStyle::bsClear;
  const QByteArray fill = GetCSForFill(Components(brush.Color));
  const QByteArray stroke = GetCSForStroke(Components(pen.Color));
  const char* star = aItem.FillAlternate ? "*" : "";
  // The status and the text are reset together, so a path is painted once and a later item does
  // not repeat it.
  auto paint = [&](const QByteArray& aText) {
    AppendContent(aText);
    FPathStatus = TpwPathStatus::psNoPath;
    FPath.clear();
  };
  switch (aItem.PathOperation) {
    case TpwPathOperation::poBeginPath:
      FPathStatus = TpwPathStatus::psPathBegins;
      FFirstPoint = true;
      FPath.clear();
      break;
    case TpwPathOperation::poEndPath:
      // An end without a begin leaves the status alone.
      if (FPathStatus == TpwPathStatus::psPathBegins) FPathStatus = TpwPathStatus::psPathEnds;
      break;
    case TpwPathOperation::poCloseFigure:
      if (FPathStatus == TpwPathStatus::psPathBegins) {
        FIsPathClosed = true;
        // The next shape starts with a new "m", so it is not joined to the figure just closed.
        FFirstPoint = true;
      }
      break;
    case TpwPathOperation::poAbortPath:
      FPath = " n \r\n";
      AppendContent(FPath);
      FPathStatus = TpwPathStatus::psNoPath;
      FPath.clear();
      break;
    case TpwPathOperation::poFillPath: {
      // "h" closes the last subpath before the fill.
      const QByteArray path = FPath + "h f" + star + kCrLf;
      if (clearPen) paint(' ' + fill + kCrLf + path);
      else if (clearBrush) paint(PenWidthAndDash(pen) + ' ' + stroke + ' ' + kCrLf + path);
      else paint(PenWidthAndDash(pen) + ' ' + stroke + ' ' + fill + ' ' + kCrLf + path);
      break;
    }
    case TpwPathOperation::poStrokeAndFillPath: {
      const bool closed = FIsPathClosed;
      if (clearPen) paint(fill + kCrLf + FPath + (closed ? "f" : "F") + star + kCrLf);
      else if (clearBrush)
        paint(PenWidthAndDash(pen) + stroke + ' ' + kCrLf + FPath + (closed ? "s" : "S") + star + kCrLf);
      else
        paint(PenWidthAndDash(pen) + stroke + ' ' + fill + ' ' + kCrLf + FPath + (closed ? "b" : "B") + star + kCrLf);
      break;
    }
    case TpwPathOperation::poStrokePath: {
      // The lower-case operator closes the last subpath before stroking it, the upper-case one
      // leaves it open.
      const QByteArray op = QByteArray(FIsPathClosed ? "s" : "S") + kCrLf;
      if (clearPen) paint(fill + kCrLf + FPath + op);
      else paint(PenWidthAndDash(pen) + stroke + ' ' + fill + ' ' + kCrLf + FPath + op);
      break;
    }
    case TpwPathOperation::poSelectClipPath: break;
  }
}

void TpwCustomPDFEngine::RenderPolyDraw(TpwPolyDrawItem& aItem) {
  // Points count only between begin and end of a path; elsewhere the item is ignored.
  if (FPathStatus != TpwPathStatus::psPathBegins) return;
  const int count = std::min(aItem.NoPoints(), int(aItem.Operations.size()));
  for (int i = 0; i < count; ++i) {
    const std::uint8_t kind = aItem.Operations[std::size_t(i)];
    const TpwPoint& p = aItem.Points[std::size_t(i)];
    switch (kind) {
      case PT_MOVETO: FPath += PdfPoint(p) + " m \r\n"; break;
      case PT_LINETO: FPath += PdfPoint(p) + " l \r\n"; break;
      case PT_LINETO | PT_CLOSEFIGURE:
        FPath += PdfPoint(p) + " l \r\n";
        FIsPathClosed = true;
        break;
      case PT_BEZIERTO:
      case PT_BEZIERTO | PT_CLOSEFIGURE:
        // A curve needs three points. With 5 points and a curve starting at index 3 the third is
        // missing, so setting i to count ends the loop without reading past the end.
        if (i + 2 >= count) {
          i = count;
          break;
        }
        FPath += PdfPoint(p) + ' ' + PdfPoint(aItem.Points[std::size_t(i + 1)]) + ' ' +
                 PdfPoint(aItem.Points[std::size_t(i + 2)]) + " c ";
        // The close flag of a curve is looked for on its last point.
        if (aItem.Operations[std::size_t(i + 2)] == (PT_BEZIERTO | PT_CLOSEFIGURE)) FIsPathClosed = true;
        // Two points are skipped here and the loop step skips the third.
        i += 2;
        break;
      default: break;
    }
  }
}

void TpwCustomPDFEngine::RenderClip(TpwClipItem& aItem) {
  // A restore closes every open state at once, not just the latest.
  if (aItem.Restore) {
    CloseClipStates();
    return;
  }
  // Puts all rectangles into one path, so a single "W*" clips to them together. Under its even-odd
  // rule an area covered by two of them falls outside the clip.
  auto subpaths = [&] {
    QByteArray text;
    for (const TpwIntRect& r : aItem.ClipRects) {
      const TpwPoint lt{double(r.Left), double(r.Top)}, rt{double(r.Right), double(r.Top)};
      const TpwPoint rb{double(r.Right), double(r.Bottom)}, lb{double(r.Left), double(r.Bottom)};
      text += PdfPoint(lt) + " m \r\n" + PdfPoint(rt) + " l \r\n" + PdfPoint(rb) + " l \r\n" + PdfPoint(lb) +
              " l \r\n" + PdfPoint(lt) + " l \r\n";
    }
    return text;
  };
  if (aItem.Mode == 1) {
    if (aItem.ClipRects.empty()) return;
    // With a state already open, a clip of one rectangle writes nothing; two or more open a
    // further state inside it.
    if (OpenClipStates() == 0 || aItem.NoRects() >= 2) {
      // Every "q" written here is counted, so a restore or the page end closes it.
      AppendContent(" q " + subpaths() + " W* n \r\n");
      PushClipState();
    }
  } else if (aItem.Mode == 5) {
    // Opens a state without narrowing the clip, so shapes that follow go without their own "q" and
    // "Q".
    if (OpenClipStates() == 0) {
      AppendContent(" q \r\n");
      PushClipState();
    }
  }
}

// Writes one "Q" for each counted state and brings the count back to zero, which keeps the content
// stream balanced and lets PaintShape bracket shapes itself again.
void TpwCustomPDFEngine::CloseClipStates() {
  if (OpenClipStates() == 0) return;
  QByteArray text;
  while (PopClipState()) text += " Q ";
  AppendContent(text + kCrLf);
}

void TpwCustomPDFEngine::RenderEndOfFile(TpwEOFItem& aItem) {
  // An unset Status leaves the states open.
  if (aItem.Status) CloseClipStates();
}

// ---- compound paths

void TpwCustomPDFEngine::RenderPolyPolygon(TpwPolyPolygonItem& aItem) {
  QByteArray path;
  // Runs on through all figures, since their points lie in one list. Counts are read from entry 1:
  // with 3 and 4 there, points 0 to 2 make the first figure and 3 to 6 the second. The check
  // against the list size stops at a count that is too large.
  std::size_t at = 0;
  for (std::size_t k = 1; k < aItem.NoPoints.size(); ++k)
    for (int i = 0; i < aItem.NoPoints[k] && at < aItem.Points.size(); ++i, ++at)
      path += PdfPoint(aItem.Points[at]) + (i == 0 ? " m " : " l ") + kCrLf;
  if (path.isEmpty()) return;
  path += kCrLf;
  // All figures share one path, so the fill rule decides whether an inner figure becomes a hole;
  // "f*" cuts it out whatever its direction.
  const char* fillOp = aItem.FillAlternate ? "f*" : "f";
  QByteArray text;
  const TBrush* brush = aItem.Brush.get();
  if (brush && brush->Style == TZVBrushStyle::bsSolid)
    text += GetCSForFill(Components(brush->Color)) + kCrLf + path + kCrLf + fillOp;
  else if (brush && IsHatch(brush->Style)) text += HatchPatternFill(*brush) + " n" + kCrLf + path + kCrLf + fillOp;
  if (PenVisible(aItem.Pen)) {
    if (!text.isEmpty()) text += kCrLf;
    // The path is written again, as the fill operator has used it up.
    text += PenWidthAndDash(aItem.Pen) + GetCSForStroke(Components(aItem.Pen.Color)) + ' ' + path + " s";
  }
  if (text.isEmpty()) return;
  text = kCrLf + LineArtOpacityPrefix() + text;
  if (OpenClipStates() > 0) AppendContent(kCrLf + text + kCrLf);
  else AppendContent("\r\nq\r\n" + text + "\r\nQ ");
}

void TpwCustomPDFEngine::RenderPolyShape(TpwPolyShapeItem& aItem, bool aClosed) {
  if (aItem.Shapes.empty()) return;
  // Pen, brush and opacity of the first shape apply to the whole group; those of the others are
  // not read.
  const TpwShapeItem& first = *aItem.Shapes.front();
  const bool pen = PenVisible(first.Pen);
  const TBrush* brush = first.Brush.get();
  const bool fills = aClosed && brush && brush->Style != TZVBrushStyle::bsClear;
  if (!pen && !fills) return;
  // Collected into one path so that the fill rule works across the shapes. A shape without points
  // is skipped, since its first point could not be read.
  QByteArray path;
  for (const auto& shape : aItem.Shapes) {
    if (shape->Points.empty()) continue;
    for (std::size_t i = 0; i < shape->Points.size(); ++i)
      path += PdfPoint(shape->Points[i]) + (i == 0 ? " m " : " l ");
    if (aClosed) path += PdfPoint(shape->Points.front()) + " l ";
  }
  QByteArray text;
  // Taken from the shape's own settings, not from the engine's current ones as in
  // LineArtOpacityPrefix.
  if (first.LineArtSettings.Opacity < 100) text += GetOpacityState(first.LineArtSettings.Opacity) + kCrLf;
  if (pen) text += PenWidthAndDash(first.Pen) + GetCSForStroke(Components(first.Pen.Color)) + ' ';
  const char* fillOp = aItem.FillAlternate ? "f*" : "f";
  if (fills && brush->Style == TZVBrushStyle::bsSolid)
    text += GetCSForFill(Components(brush->Color)) + kCrLf + path + kCrLf + fillOp + kCrLf;
  else if (brush && IsHatch(brush->Style))
    text += HatchPatternFill(*brush) + " n" + kCrLf + path + kCrLf + fillOp + kCrLf;
  // Comes after the fill, so the outline lies on top of it.
  if (pen) text += path + (aClosed ? "s" : "S");
  if (OpenClipStates() > 0) AppendContent(text + kCrLf);
  else AppendContent("\r\nq\r\n" + text + "\r\nQ");
}

}  // namespace vlx::pdf
