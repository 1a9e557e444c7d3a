/*
 * Fills in the derived values of document items and writes items out as one-line text dumps.
 * DumpItem finds the runtime type by dynamic_cast and builds its line from the small formatters
 * above it, so numbers, colours, pens and brushes look alike in every kind of line. DumpItems
 * applies it to a list and keeps the list's order. The name tables are indexed directly by enum
 * value, which ties their order to the enums.
 */
#include "pdf/pwitems.h"

#include <QBuffer>
#include <cmath>

#include "platform/canvas/zvdisplaylist.h"

namespace vlx::pdf {

int TpwGraphic::Width() const { return Image.width(); }
int TpwGraphic::Height() const { return Image.height(); }

QByteArray TpwGraphic::SavedBytes() const {
  if (!Encoded.isEmpty()) return Encoded;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes straight into bytes, so bytes has to outlive it. A null image writes
  // nothing, and the result is then an empty array.
  buffer.open(QIODevice::WriteOnly);
  Image.save(&buffer, "BMP");
  return bytes;
}

// X must hold its final value before this call, because both positions are computed from it once
// and do not follow later changes. With X = 10 and a width of 25 the centre is 22.5, rounded to
// 23, and the right edge is 35.
void TpwTextItem::SetMeasuredWidth(double aWidth) {
  WidthOfTheText = aWidth;
  CenterAndRightAlignTextPos = {int(std::lround(X + aWidth / 2)), int(std::lround(X + aWidth))};
}

TpwImageItem::TpwImageItem(const TpwRect& aRect) {
  // Taking the minimum and the absolute difference makes the corner order irrelevant: Left 30 and
  // Right 10 give X = 10, Width = 20 and a DisplayRect from 10 to 30.
  X = std::min(aRect.Left, aRect.Right);
  Y = std::min(aRect.Top, aRect.Bottom);
  Width = std::abs(aRect.Right - aRect.Left);
  Height = std::abs(aRect.Bottom - aRect.Top);
  DisplayRect = {X, Y, X + Width, Y + Height};
}

// ---- dumps

namespace {
using vlx::canvas::DumpNumber;

QString Num(double a) { return DumpNumber(a); }
QString Pt(const TpwPoint& p) { return Num(p.X) + QLatin1Char(',') + Num(p.Y); }
QString Points(const TpwPoints& points) {
  QStringList parts;
  for (const auto& p : points) parts << Pt(p);
  return parts.join(QLatin1Char(' '));
}
// The cast to unsigned keeps a negative colour from printing with a minus sign: 255 gives 0000FF,
// while -1 gives FFFFFFFF, as six is only the minimum number of digits.
QString Hex(std::int32_t c) { return QStringLiteral("%1").arg(std::uint32_t(c), 6, 16, QLatin1Char('0')).toUpper(); }
QString PenText(const TPen& p) {
  // Looked up by the enum's value, so the names must stay in enum order and a new style needs its
  // entry here.
  static const char* kStyles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "insideframe"};
  return QStringLiteral("pen=%1/%2/%3").arg(Hex(p.Color), Num(p.Width), QLatin1String(kStyles[int(p.Style)]));
}
QString BrushText(const TBrush* b) {
  if (!b) return QStringLiteral("brush=none");
  static const char* kStyles[] = {"solid",     "clear", "horizontal", "vertical", "fdiagonal",
                                  "bdiagonal", "cross", "diagcross",  "pattern"};
  return QStringLiteral("brush=%1/%2").arg(Hex(b->Color), QLatin1String(kStyles[int(b->Style)]));
}
QString FontText(const TFont& f) {
  // The letters are added in a fixed order, so equal fonts give equal text: bold and underlined is
  // "bu", and no style at all is "-".
  QString style;
  if (f.Bold) style += QLatin1Char('b');
  if (f.Italic) style += QLatin1Char('i');
  if (f.Underline) style += QLatin1Char('u');
  if (f.StrikeOut) style += QLatin1Char('s');
  return QStringLiteral("font=%1/%2/%3/%4")
      .arg(f.Name, Num(f.Size), style.isEmpty() ? QStringLiteral("-") : style, Hex(f.Color));
}
const char* ShapeName(TpwShapeType t) {
  static const char* kNames[] = {"line",     "rectangle", "roundrect", "ellipse", "polygon",
                                 "polyline", "arc",       "chord",     "pie",     "polybezier"};
  return kNames[int(t)];
}
const char* AlignName(TpwHAlignment a) {
  static const char* kNames[] = {"left", "right", "center", "justify", "general"};
  return kNames[int(a)];
}
}  // namespace

// The first matching cast decides. A derived type is handled inside the branch of its base, which
// then casts again to choose the word: a text box matches the text branch and an image stream the
// image branch.
QString DumpItem(const TpwDocumentItem& aItem) {
  if (auto* t = dynamic_cast<const TpwTextItem*>(&aItem)) {
    QString line = QStringLiteral("%1 %2 \"%3\" %4 %5 align=%6 rot=%7 w=%8")
                       .arg(dynamic_cast<const TpwTextBoxItem*>(t) ? QStringLiteral("textbox") : QStringLiteral("text"),
                            Pt({t->X, t->Y}), t->Lines.join(QStringLiteral("|")), FontText(t->Font),
                            BrushText(&t->Brush), QLatin1String(AlignName(t->Alignment)))
                       .arg(t->RotationAngle)
                       .arg(Num(t->WidthOfTheText));
    // The parts from here on are added only when they apply, so a plain text run keeps a short
    // line.
    if (t->IsClipRect())
      line += QStringLiteral(" clip=%1")
                  .arg(Points({{t->ClipRect.Left, t->ClipRect.Top}, {t->ClipRect.Right, t->ClipRect.Bottom}}));
    if (!t->CharSpaceArray.empty()) {
      QStringList dx;
      for (double d : t->CharSpaceArray) dx << Num(d);
      line += QStringLiteral(" dx=") + dx.join(QLatin1Char(','));
    }
    if (t->IsWideString) line += QStringLiteral(" wide");
    if (t->BiDiMode != TBiDiMode::bdLeftToRight) line += QStringLiteral(" rtl");
    return line;
  }
  if (auto* i = dynamic_cast<const TpwImageItem*>(&aItem)) {
    QString line =
        QStringLiteral("%1 %2 %3x%4 index=%5")
            .arg(dynamic_cast<const TpwImageStream*>(i) ? QStringLiteral("imagestream") : QStringLiteral("image"),
                 Pt({i->X, i->Y}), Num(i->Width), Num(i->Height))
            .arg(i->IndexNo);
    if (i->Settings.Stretch) line += QStringLiteral(" stretch");
    if (i->Settings.Center) line += QStringLiteral(" center");
    if (i->Settings.Transparent) line += QStringLiteral(" transparent");
    return line;
  }
  if (auto* s = dynamic_cast<const TpwShapeItem*>(&aItem))
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(ShapeName(s->ShapeType)), Points(s->Points), PenText(s->Pen), BrushText(s->Brush.get()));
  if (auto* p = dynamic_cast<const TpwPolyShapeItem*>(&aItem)) {
    QStringList shapes;
    for (const auto& s : p->Shapes) shapes << Points(s->Points);
    return QStringLiteral("polyshape ") + shapes.join(QStringLiteral(" | "));
  }
  if (auto* p = dynamic_cast<const TpwPolyPolygonItem*>(&aItem)) {
    // The first number is the total, followed by one count per polygon: a triangle and a square
    // give counts=7,3,4.
    QStringList counts;
    for (int c : p->NoPoints) counts << QString::number(c);
    return QStringLiteral("polypolygon counts=%1 %2 %3 %4")
        .arg(counts.join(QLatin1Char(',')), Points(p->Points), PenText(p->Pen), BrushText(p->Brush.get()));
  }
  if (auto* p = dynamic_cast<const TpwPolyDrawItem*>(&aItem)) return QStringLiteral("polydraw ") + Points(p->Points);
  if (auto* c = dynamic_cast<const TpwClipItem*>(&aItem)) {
    // A restore carries no rectangles or mode of its own, so it ends here.
    if (c->Restore) return QStringLiteral("clip restore");
    QStringList rects;
    for (const auto& r : c->ClipRects)
      rects << QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    return QStringLiteral("clip mode=%1 %2").arg(c->Mode).arg(rects.join(QLatin1Char(' ')));
  }
  if (auto* p = dynamic_cast<const TpwPathItem*>(&aItem)) {
    static const char* kOps[] = {"begin", "end", "close", "abort", "fill", "strokeandfill", "stroke", "selectclip"};
    QString line = QStringLiteral("path ") + QLatin1String(kOps[int(p->PathOperation)]);
    // Operations that paint nothing may have no pen; the line then ends after the operation's
    // name.
    if (p->Pen) line += QLatin1Char(' ') + PenText(*p->Pen) + QLatin1Char(' ') + BrushText(p->Brush.get());
    return line;
  }
  if (auto* e = dynamic_cast<const TpwEOFItem*>(&aItem))
    return e->Status ? QStringLiteral("eof") : QStringLiteral("eof open");
  if (auto* p = dynamic_cast<const TpwParagraphItem*>(&aItem))
    return QStringLiteral("paragraph %1 %2x%3 \"%4\"")
        .arg(Pt({p->X, p->Y}), Num(p->Width), Num(p->Height), p->Lines.join(QStringLiteral("|")));
  // A type without a branch above still gives a line, so the dump keeps one line per item.
  return QStringLiteral("item");
}

QStringList DumpItems(const TpwItemList& aItems) {
  QStringList lines;
  // Each pointer is dereferenced, so the list must not hold a null item.
  for (const auto& item : aItems) lines << DumpItem(*item);
  return lines;
}

}  // namespace vlx::pdf
