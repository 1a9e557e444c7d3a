/*
 * Turns canvas calls into an ordered vector of records, and turns that vector either into text
 * lines or back into calls on another canvas. The state setters compare the request with FState
 * where they can skip a repeat, let the base class update that state, and then append a record
 * through Add; the drawing calls append without touching the state. DumpRecord and Replay both
 * switch on Kind, so a new kind needs a case in each. DrawMetafile hands this canvas to the
 * metafile player, so a picture that can be played comes back in through the same overrides.
 */
#include "platform/canvas/zvdisplaylist.h"

#include <cmath>

#include "platform/canvas/zvmetafile.h"

namespace vlx::canvas {

namespace {

// Red sits in the lowest byte, so the bytes are written from low to high: 0x00FF8000 gives
// "#0080ff". The top byte is ignored.
QString ColorText(std::int32_t aColor) {
  // 0x00BBGGRR as #rrggbb.
  const unsigned c = unsigned(aColor);
  return QStringLiteral("#%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString RectText(const QRectF& aRect) {
  return QStringLiteral("%1 %2 %3 %4")
      .arg(DumpNumber(aRect.left()), DumpNumber(aRect.top()), DumpNumber(aRect.width()), DumpNumber(aRect.height()));
}

QString PointText(const QPointF& aPoint) { return DumpNumber(aPoint.x()) + QLatin1Char(' ') + DumpNumber(aPoint.y()); }

QString PointsText(const std::vector<QPointF>& aPoints) {
  QStringList parts;
  for (const QPointF& p : aPoints) parts.append(PointText(p));
  return parts.join(QStringLiteral(", "));
}

// The table is indexed by the enum's numeric value, so its order has to follow TZVPenStyle and a
// new style needs its name here. The same goes for the brush and shape tables below with their
// enums.
const char* PenStyleName(TZVPenStyle aStyle) {
  static const char* const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "insideframe"};
  return names[int(aStyle)];
}

const char* BrushStyleName(TZVBrushStyle aStyle) {
  static const char* const names[] = {"solid",     "clear", "horizontal", "vertical", "fdiagonal",
                                      "bdiagonal", "cross", "diagcross",  "pattern"};
  return names[int(aStyle)];
}

const char* ShapeName(TZVShapeKind aKind) {
  static const char* const names[] = {"rectangle", "roundrect", "ellipse",  "arc",        "chord",
                                      "pie",       "polygon",   "polyline", "polybezier", "polypolygon"};
  return names[int(aKind)];
}

// Quotes and backslashes get a backslash, and control characters become two hex digits, so a tab
// is written \x09. A line break in the text therefore cannot split a record over two dump lines.
QString Quoted(const QString& aText) {
  QString out = QStringLiteral("\"");
  for (QChar c : aText) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\') + QString(c);
    else if (c.unicode() < 0x20) out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out + QLatin1Char('"');
}

}  // namespace

// Rounds first and trims after: 3.333 becomes 333 hundredths and prints as 3.33, while 10 prints
// as "10.00", loses its zeros up to the point and then the point. The point stops the loop, which
// is why the zero of the 10 survives.
QString DumpNumber(double aValue) {
  double rounded = std::round(aValue * 100) / 100;
  // Negative zero compares equal to zero, so this assignment drops the sign: -0.004 rounds to -0
  // and would otherwise print with a minus.
  if (rounded == 0) rounded = 0;
  QString text = QString::number(rounded, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// Writes just the fields that belong to the record's kind. The layout tests compare these lines as
// text, so a changed word, space or field order changes their expected output.
QString DumpRecord(const TZVDisplayRecord& r) {
  switch (r.Kind) {
    case TZVDisplayKind::dkSave: return QStringLiteral("save");
    case TZVDisplayKind::dkRestore: return QStringLiteral("restore");
    case TZVDisplayKind::dkPen:
      return QStringLiteral("pen %1 %2 %3")
          .arg(ColorText(r.Pen.Color), DumpNumber(r.Pen.Width), QLatin1String(PenStyleName(r.Pen.Style)));
    case TZVDisplayKind::dkBrush: {
      QString line =
          QStringLiteral("brush %1 %2").arg(ColorText(r.Brush.Color), QLatin1String(BrushStyleName(r.Brush.Style)));
      // The back colour and the pattern bits are written for pattern brushes alone; other styles
      // leave them out even if the record holds values there.
      if (r.Brush.Style == TZVBrushStyle::bsPattern)
        line += QStringLiteral(" back %1 bits %2")
                    .arg(ColorText(r.Brush.BackColor), QString::fromLatin1(r.Brush.Pattern.toHex()));
      return line;
    }
    case TZVDisplayKind::dkFont: {
      QString style;
      if (r.Font.Style & fsBold) style += QLatin1Char('b');
      if (r.Font.Style & fsItalic) style += QLatin1Char('i');
      if (r.Font.Style & fsUnderline) style += QLatin1Char('u');
      if (r.Font.Style & fsStrikeOut) style += QLatin1Char('s');
      // The dash keeps the style column filled, so the colour stays the fourth field for a plain
      // font too.
      if (style.isEmpty()) style = QStringLiteral("-");
      // The multi-argument form of arg fills the places in one pass, so a font name that itself
      // contains "%2" is not expanded again.
      QString line = QStringLiteral("font %1 %2 %3 %4")
                         .arg(Quoted(r.Font.Name), DumpNumber(r.Font.Size), style, ColorText(r.Font.Color));
      // Escapement 0 and charset 1 are left unwritten, which keeps the line of an ordinary font
      // short; their absence in a dump means exactly these values.
      if (r.Font.Escapement != 0) line += QStringLiteral(" esc %1").arg(r.Font.Escapement);
      if (r.Font.Charset != 1) line += QStringLiteral(" charset %1").arg(r.Font.Charset);
      return line;
    }
    case TZVDisplayKind::dkTextAlign: return QStringLiteral("align %1").arg(r.Flags);
    case TZVDisplayKind::dkBkMode:
      return r.Transparent ? QStringLiteral("bkmode transparent")
                           : QStringLiteral("bkmode opaque %1").arg(ColorText(r.Color));
    case TZVDisplayKind::dkClip: {
      // An empty Rects means a clip to the single Rect. With several rectangles the list is
      // written and their bounds in Rect are not.
      if (r.Rects.empty()) return QStringLiteral("clip %1").arg(RectText(r.Rect));
      QStringList rects;
      for (const QRectF& rect : r.Rects) rects.append(RectText(rect));
      return QStringLiteral("clip ") + rects.join(QStringLiteral("; "));
    }
    case TZVDisplayKind::dkShape: {
      const TZVShape& s = r.Shape;
      QString line = QLatin1String(ShapeName(s.Kind));
      switch (s.Kind) {
        case TZVShapeKind::skRectangle:
        case TZVShapeKind::skEllipse: return line + QLatin1Char(' ') + RectText(s.Rect);
        case TZVShapeKind::skRoundRect:
          return line + QLatin1Char(' ') + RectText(s.Rect) + QStringLiteral(" corner ") + PointText(s.Corner);
        case TZVShapeKind::skArc:
        case TZVShapeKind::skChord:
        case TZVShapeKind::skPie:
          return line + QLatin1Char(' ') + RectText(s.Rect) + QStringLiteral(" from ") + PointText(s.Start) +
                 QStringLiteral(" to ") + PointText(s.End);
        case TZVShapeKind::skPolyPolygon: {
          QStringList counts;
          // The counts say how the flat point list splits into polygons: [3 4] means that the
          // first three points form one and the next four another.
          for (int c : s.Counts) counts.append(QString::number(c));
          return line + QStringLiteral(" [") + counts.join(QLatin1Char(' ')) + QStringLiteral("] ") +
                 PointsText(s.Points);
        }
        // Polygon, polyline and polybezier end up here, since their points are all they have to
        // show.
        default: return line + QLatin1Char(' ') + PointsText(s.Points);
      }
    }
    case TZVDisplayKind::dkPath: {
      QStringList parts;
      for (const TZVPathElement& e : r.Path) {
        switch (e.Kind) {
          case TZVPathElement::peMoveTo: parts.append(QStringLiteral("M ") + PointText(e.Points[0])); break;
          case TZVPathElement::peLineTo: parts.append(QStringLiteral("L ") + PointText(e.Points[0])); break;
          case TZVPathElement::peCurveTo:
            parts.append(QStringLiteral("C ") + PointText(e.Points[0]) + QLatin1Char(' ') + PointText(e.Points[1]) +
                         QLatin1Char(' ') + PointText(e.Points[2]));
            break;
          case TZVPathElement::peClose: parts.append(QStringLiteral("Z")); break;
        }
      }
      // A filled and stroked triangle reads "path fill stroke M 0 0 L 10 0 L 0 10 Z"; a path with
      // neither flag reads "path M ...".
      return QStringLiteral("path%1%2 %3")
          .arg(r.Fill ? QStringLiteral(" fill") : QString(), r.Stroke ? QStringLiteral(" stroke") : QString(),
               parts.join(QLatin1Char(' ')));
    }
    case TZVDisplayKind::dkFillRect: return QStringLiteral("fillrect %1").arg(RectText(r.Rect));
    case TZVDisplayKind::dkText: {
      QString line = QStringLiteral("text %1 %2").arg(PointText(r.Point), Quoted(r.Text));
      // The rectangle shows up only with nonzero options. One passed along with options 0 is still
      // kept in the record and replayed, but the dump does not reveal it.
      if (r.Flags != 0) line += QStringLiteral(" opts %1 rect %2").arg(r.Flags).arg(RectText(r.Rect));
      if (!r.Advances.empty()) {
        QStringList adv;
        for (double a : r.Advances) adv.append(DumpNumber(a));
        line += QStringLiteral(" adv ") + adv.join(QLatin1Char(','));
      }
      return line;
    }
    case TZVDisplayKind::dkImage:
      // Pixel size, format and encoded length stand in for the contents, so two different images
      // that agree in these give the same line.
      return QStringLiteral("image %1 %2x%3 %4 %5 bytes")
          .arg(RectText(r.Rect))
          .arg(r.Image.Image.width())
          .arg(r.Image.Image.height())
          .arg(r.Image.Format.isEmpty() ? QStringLiteral("raw") : QString::fromLatin1(r.Image.Format))
          .arg(r.Image.Encoded.size());
    case TZVDisplayKind::dkMetafile:
      return QStringLiteral("metafile %1 %2 %3 bytes")
          .arg(RectText(r.Rect), QString::fromLatin1(r.Format))
          .arg(r.Bytes.size());
  }
  // Each of the kinds returns inside the switch; this is for a value outside the enum.
  return QString();
}

// The reference points into FRecords and is valid only until the next Add, which may move the
// vector's storage. Callers fill it at once and do not keep it.
TZVDisplayRecord& TZVDisplayListCanvas::Add(TZVDisplayKind aKind) {
  FRecords.emplace_back();
  FRecords.back().Kind = aKind;
  return FRecords.back();
}

void TZVDisplayListCanvas::Save() {
  TZVCanvasBase::Save();
  Add(TZVDisplayKind::dkSave);
}

void TZVDisplayListCanvas::Restore() {
  TZVCanvasBase::Restore();
  Add(TZVDisplayKind::dkRestore);
  // What the restore brought back is the state again; record the next change in any case.
  FPenSet = FBrushSet = FFontSet = false;
}

void TZVDisplayListCanvas::SetPen(const TZVPen& aPen) {
  // FState has a pen before anyone sets one, so comparison alone would swallow a first SetPen that
  // equals it. FPenSet makes sure that the first pen, and the first after a Restore, is recorded.
  // Brush and font work the same way.
  if (FPenSet && aPen == FState.Pen) return;
  TZVCanvasBase::SetPen(aPen);
  FPenSet = true;
  Add(TZVDisplayKind::dkPen).Pen = aPen;
}

void TZVDisplayListCanvas::SetBrush(const TZVBrush& aBrush) {
  if (FBrushSet && aBrush == FState.Brush) return;
  TZVCanvasBase::SetBrush(aBrush);
  FBrushSet = true;
  Add(TZVDisplayKind::dkBrush).Brush = aBrush;
}

void TZVDisplayListCanvas::SetFont(const TZVCanvasFont& aFont) {
  if (FFontSet && aFont == FState.Font) return;
  TZVCanvasBase::SetFont(aFont);
  FFontSet = true;
  Add(TZVDisplayKind::dkFont).Font = aFont;
}

void TZVDisplayListCanvas::SetTextAlign(unsigned aFlags) {
  // There is no flag for a first call here: an alignment equal to the initial state leaves no
  // record, and after a Restore the comparison runs against the state as it then stands.
  if (aFlags == FState.TextAlign) return;
  TZVCanvasBase::SetTextAlign(aFlags);
  Add(TZVDisplayKind::dkTextAlign).Flags = aFlags;
}

void TZVDisplayListCanvas::SetBkMode(bool aTransparent, std::int32_t aColor) {
  // In transparent mode the colour does not count: a second transparent call with another colour
  // adds no record and leaves FState.BkColor as it was. In opaque mode a new colour alone is
  // enough for a record.
  if (aTransparent == FState.BkTransparent && (aTransparent || aColor == FState.BkColor)) return;
  TZVCanvasBase::SetBkMode(aTransparent, aColor);
  TZVDisplayRecord& r = Add(TZVDisplayKind::dkBkMode);
  r.Transparent = aTransparent;
  r.Color = aColor;
}

void TZVDisplayListCanvas::IntersectClipRect(const QRectF& aRect) {
  TZVCanvasBase::IntersectClipRect(aRect);
  Add(TZVDisplayKind::dkClip).Rect = aRect.normalized();
}

void TZVDisplayListCanvas::IntersectClipRects(const std::vector<QRectF>& aRects) {
  // A single rectangle takes the plain form, so Rects in a record never holds exactly one entry.
  // An empty list goes on and leaves Rects empty and Rect null, which then dumps and replays as a
  // clip to a null rectangle.
  if (aRects.size() == 1) return IntersectClipRect(aRects.front());
  TZVCanvasBase::IntersectClipRects(aRects);
  TZVDisplayRecord& r = Add(TZVDisplayKind::dkClip);
  for (const QRectF& rect : aRects) {
    r.Rects.push_back(rect.normalized());
    // The first rectangle seeds the bounds and later ones widen them: 0 0 10 10 and 20 0 10 10
    // give 0 0 30 10.
    r.Rect = r.Rect.isNull() ? rect.normalized() : r.Rect.united(rect.normalized());
  }
}

void TZVDisplayListCanvas::DrawShape(const TZVShape& aShape) { Add(TZVDisplayKind::dkShape).Shape = aShape; }

void TZVDisplayListCanvas::DrawPath(const TZVPath& aPath, bool aFill, bool aStroke) {
  TZVDisplayRecord& r = Add(TZVDisplayKind::dkPath);
  r.Path = aPath;
  r.Fill = aFill;
  r.Stroke = aStroke;
}

void TZVDisplayListCanvas::FillRect(const QRectF& aRect) { Add(TZVDisplayKind::dkFillRect).Rect = aRect; }

void TZVDisplayListCanvas::ExtTextOut(const QPointF& aPoint, unsigned aOptions, const QRectF& aRect,
                                      const QString& aText, const std::vector<double>& aAdvances) {
  TZVDisplayRecord& r = Add(TZVDisplayKind::dkText);
  r.Point = aPoint;
  r.Flags = aOptions;
  r.Rect = aRect;
  r.Text = aText;
  r.Advances = aAdvances;
}

void TZVDisplayListCanvas::DrawImage(const QRectF& aRect, const TZVCanvasImage& aImage) {
  TZVDisplayRecord& r = Add(TZVDisplayKind::dkImage);
  r.Rect = aRect;
  r.Image = aImage;
}

void TZVDisplayListCanvas::DrawMetafile(const QRectF& aRect, const QByteArray& aBytes, const QByteArray& aFormat) {
  // Playing calls back into this canvas and appends the picture's operations here. Only when the
  // player refuses the bytes are they kept whole, for the target of a Replay to deal with.
  if (PlayMetafile(*this, aRect, aBytes)) return;
  TZVDisplayRecord& r = Add(TZVDisplayKind::dkMetafile);
  r.Rect = aRect;
  r.Bytes = aBytes;
  r.Format = aFormat;
}

QStringList TZVDisplayListCanvas::Dump() const {
  QStringList lines;
  lines.reserve(qsizetype(FRecords.size()));
  for (const TZVDisplayRecord& r : FRecords) lines.append(DumpRecord(r));
  return lines;
}

// Repeats the calls in recorded order, which matters because clips and state changes act on what
// follows them. The records hold their own values, so one list can be replayed onto several
// canvases.
void TZVDisplayListCanvas::Replay(IZVCanvas& aTarget) const {
  for (const TZVDisplayRecord& r : FRecords) {
    switch (r.Kind) {
      case TZVDisplayKind::dkSave: aTarget.Save(); break;
      case TZVDisplayKind::dkRestore: aTarget.Restore(); break;
      case TZVDisplayKind::dkPen: aTarget.SetPen(r.Pen); break;
      case TZVDisplayKind::dkBrush: aTarget.SetBrush(r.Brush); break;
      case TZVDisplayKind::dkFont: aTarget.SetFont(r.Font); break;
      case TZVDisplayKind::dkTextAlign: aTarget.SetTextAlign(r.Flags); break;
      case TZVDisplayKind::dkBkMode: aTarget.SetBkMode(r.Transparent, r.Color); break;
      case TZVDisplayKind::dkClip:
        if (r.Rects.empty()) aTarget.IntersectClipRect(r.Rect);
        else aTarget.IntersectClipRects(r.Rects);
        break;
      case TZVDisplayKind::dkShape: aTarget.DrawShape(r.Shape); break;
      case TZVDisplayKind::dkPath: aTarget.DrawPath(r.Path, r.Fill, r.Stroke); break;
      case TZVDisplayKind::dkFillRect: aTarget.FillRect(r.Rect); break;
      case TZVDisplayKind::dkText: aTarget.ExtTextOut(r.Point, r.Flags, r.Rect, r.Text, r.Advances); break;
      case TZVDisplayKind::dkImage: aTarget.DrawImage(r.Rect, r.Image); break;
      case TZVDisplayKind::dkMetafile: aTarget.DrawMetafile(r.Rect, r.Bytes, r.Format); break;
    }
  }
}

}  // namespace vlx::canvas
