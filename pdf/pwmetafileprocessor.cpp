/*
 * Turns the records of a recorded drawing into document items in the engine's current lists.
 * Execute hands each record to Record, which either changes the drawing state in FState or appends
 * items built from that state, so the order of the records decides how an item looks. Coordinates
 * pass through Convert, which scales, or Place, which also adds the start position. Text items go
 * to FPTextList and all other items to FItems. Pictures inside the drawing are played into a
 * display list of their own and run through Record again. Images and pattern tiles put their
 * pixels in the engine's resource list and are referred to by index.
 */
#include "pdf/pwmetafileprocessor.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>

#include "platform/canvas/zvmetafile.h"
#include "platform/fonts/fontlibrary.h"

namespace vlx::pdf {

using vlx::canvas::TZVDisplayKind;
using vlx::canvas::TZVDisplayRecord;
using vlx::canvas::TZVShapeKind;

namespace {
// The static is built on first use, so a player can be set even while other globals are still
// being initialised. While none is set, Record falls back to PlayMetafile.
TpwMetafilePlayer& Player() {
  static TpwMetafilePlayer player;
  return player;
}
constexpr unsigned kUpdateCP = 1;
// Pictures inside pictures are played at most this deep.
constexpr int kMaxPictureDepth = 8;
}  // namespace

void SetMetafilePlayer(TpwMetafilePlayer aPlayer) { Player() = std::move(aPlayer); }
const TpwMetafilePlayer& MetafilePlayer() { return Player(); }

// Six characters that look like an apostrophe become the ASCII one, and the five-pointed star
// becomes an asterisk. The results fit in one byte, so a text such as 5 followed by U+2032 is not
// marked as wide by Text.
char16_t MapLookalikeChar(char16_t aChar) {
  switch (aChar) {
    case 0x02B9:
    case 0x02BC:
    case 0x02C8:
    case 0x0301:
    case 0x2032:
    case 0xA78C: return 0x0027;
    case 0x066D: return 0x002A;
    default: return aChar;
  }
}

// Drops the delete character and the five codes that Windows-1252 leaves undefined. Only the low
// byte is tested, so the text must hold no character above 255: U+0490, a Cyrillic letter, would
// be lost for its low byte 0x90.
QString RemoveUndefinedAnsiChars(const QString& aText) {
  QString result;
  result.reserve(aText.size());
  for (QChar c : aText) {
    const unsigned low = c.unicode() & 0xFF;
    if (low == 0x7F || low == 0x81 || low == 0x8D || low == 0x8F || low == 0x90 || low == 0x9D) continue;
    result.append(c);
  }
  return result;
}

bool IsSymbolOnlyFont(const QString& aName) {
  std::vector<int> charsets;
  vlx::fonts::TFontLibrary::Default().GetFontCharsets(aName, charsets);
  // A font that lists 2 next to other charsets does not count, nor does one with an empty list.
  return charsets.size() == 1 && charsets.front() == 2;
}

// The target lists, the kinds to render and the scale are read from the engine once, here. A
// processor therefore keeps writing to the lists that were current when it was built.
TpwMetafileProcessor::TpwMetafileProcessor(TpwCustomDocumentEngine& aEngine) : FEngine(aEngine) {
  FItems = aEngine.FCurrentDocumentItemList;
  // With sorting on, text is collected in a list of its own; otherwise it shares the document list
  // and keeps its place among the other items.
  FPTextList = aEngine.FSortTextItems ? aEngine.FCurrentTextItemList : aEngine.FCurrentDocumentItemList;
  FProcessText =
      aEngine.ItemsToRender(TpwItemsToRenderKind::irText) && aEngine.HasCapability(TpwCapabilityKind::ckText);
  FProcessImage =
      aEngine.ItemsToRender(TpwItemsToRenderKind::irImage) && aEngine.HasCapability(TpwCapabilityKind::ckImage);
  FProcessShape =
      aEngine.ItemsToRender(TpwItemsToRenderKind::irShape) && aEngine.HasCapability(TpwCapabilityKind::ckShape);
  // Factors from input units to engine pixels: a screen of 96 pixels per inch and an input of 600
  // give 0.16, so 100 units become 16 pixels. The lower bound of 1 prevents a division by zero.
  FKx = double(ScreenPPI()) / std::max(1, aEngine.InputXRes());
  FKy = double(ScreenPPI()) / std::max(1, aEngine.InputYRes());
  // The canvas starts transparent over a white back colour.
  FState.BkTransparent = true;
}

void TpwMetafileProcessor::Execute(const std::vector<TZVDisplayRecord>& aRecords, double aStartX, double aStartY) {
  // Without a current document list there is nowhere to put items, so nothing is played and no end
  // item is added.
  if (!FItems) return;
  FStartX = aStartX;
  FStartY = aStartY;
  for (const TZVDisplayRecord& record : aRecords) Record(record, 0);
  auto eof = std::make_shared<TpwEOFItem>();
  eof->Status = true;
  Append(eof);
}

// Scales without moving, for sizes and for points that are moved later. Positions that are final
// go through Place.
TpwPoint TpwMetafileProcessor::Convert(const QPointF& aPoint) const { return {FKx * aPoint.x(), FKy * aPoint.y()}; }

TpwPoint TpwMetafileProcessor::Place(const QPointF& aPoint) const {
  const TpwPoint p = Convert(aPoint);
  return {p.X + FStartX, p.Y + FStartY};
}

void TpwMetafileProcessor::Append(const TpwItemPtr& aItem) { FItems->push_back(aItem); }
void TpwMetafileProcessor::AppendText(const TpwItemPtr& aItem) { FPTextList->push_back(aItem); }

TPen TpwMetafileProcessor::EnginePen() const {
  // A copy is scaled, so the state keeps the recorded width and repeated calls do not scale it
  // twice. At a factor of 0.16 a width of 5 becomes 0.8 and rounds to 1, and a width of 0 is
  // raised to 1.
  TPen pen = FState.Pen;
  // Pen widths in engine pixels, at least one.
  pen.Width = std::max(1.0, double(std::lround(pen.Width * FKx)));
  return pen;
}

void TpwMetafileProcessor::Record(const TZVDisplayRecord& r, int aDepth) {
  switch (r.Kind) {
    // Saving only pushes a copy of the state and adds no item; the matching restore is what the
    // item list sees, as a clip restore.
    case TZVDisplayKind::dkSave: FMetaState.push_back(FState); break;
    case TZVDisplayKind::dkRestore:
      if (!FMetaState.empty()) {
        FState = FMetaState.back();
        FMetaState.pop_back();
      }
      RestoreClip();
      break;
    case TZVDisplayKind::dkPen: FState.Pen = r.Pen; break;
    case TZVDisplayKind::dkBrush: FState.Brush = r.Brush; break;
    case TZVDisplayKind::dkFont:
      FState.Font = r.Font;
      // Decided once per font change, as the lookup goes to the font library. Text reads -1 as
      // "keep only the low byte of each character".
      FState.SymbolIdx = (r.Font.Charset == 2 || IsSymbolOnlyFont(r.Font.Name)) ? -1 : 1;
      break;
    case TZVDisplayKind::dkTextAlign: FState.TextAlign = r.Flags; break;
    case TZVDisplayKind::dkBkMode:
      FState.BkTransparent = r.Transparent;
      FState.BkColor = r.Color;
      break;
    case TZVDisplayKind::dkClip: Clip(r.Rect, r.Rects); break;
    case TZVDisplayKind::dkShape: Shape(r.Shape); break;
    case TZVDisplayKind::dkPath: Path(r.Path, r.Fill, r.Stroke); break;
    case TZVDisplayKind::dkFillRect: FillRect(r.Rect); break;
    case TZVDisplayKind::dkText: Text(r); break;
    case TZVDisplayKind::dkImage: Image(r.Rect, r.Image); break;
    case TZVDisplayKind::dkMetafile: {
      // The outer drawing has depth 0, so pictures met at depths 0 to 7 are played and one at
      // depth 8 is skipped. This also ends the recursion for a picture that contains itself.
      if (aDepth >= kMaxPictureDepth) break;
      vlx::canvas::TZVDisplayListCanvas picture(FEngine.InputYRes());
      const bool played =
          Player() ? Player()(r.Bytes, r.Format, r.Rect, picture) : vlx::canvas::PlayMetafile(picture, r.Rect, r.Bytes);
      // A picture that cannot be played leaves no items and does not touch the state.
      if (!played) break;
      // The picture's state stays its own.
      const TState saved = FState;
      const auto savedStack = FMetaState;
      // With the stack emptied, a restore too many inside the picture cannot pop a state that the
      // outer drawing saved. The picture still starts from the outer drawing's current state, as
      // FState is not reset.
      FMetaState.clear();
      for (const TZVDisplayRecord& inner : picture.Records()) Record(inner, aDepth + 1);
      // Each save the picture left open gets its clip restore here, so that its clips do not go on
      // into the outer drawing. The states themselves are dropped, since the saved one is put back
      // below.
      while (!FMetaState.empty()) {
        FMetaState.pop_back();
        RestoreClip();
      }
      FState = saved;
      FMetaState = savedStack;
      break;
    }
  }
}

// ---- clips

void TpwMetafileProcessor::Clip(const QRectF& aRect, const std::vector<QRectF>& aRects) {
  // Normalised first, so that the top left and bottom right corners are what their names say even
  // for a rectangle recorded backwards.
  const QRectF r = aRect.normalized();
  const TpwPoint a = Place(r.topLeft()), b = Place(r.bottomRight());
  // The state keeps the unrounded bounding rectangle, while the clip item gets whole pixels. As
  // part of FState it is saved and restored with the rest.
  FState.IsClipRect = true;
  FState.ClipRect = {a.X, a.Y, b.X, b.Y};
  auto clip = std::make_shared<TpwClipItem>();
  // A region clips by its own rectangles.
  const std::vector<QRectF> rects = aRects.empty() ? std::vector<QRectF>{r} : aRects;
  for (const QRectF& rect : rects) {
    const TpwPoint p = Place(rect.normalized().topLeft()), q = Place(rect.normalized().bottomRight());
    clip->ClipRects.push_back(
        {int(std::lround(p.X)), int(std::lround(p.Y)), int(std::lround(q.X)), int(std::lround(q.Y))});
  }
  clip->Mode = 1;  // intersect
  clip->Pen = EnginePen();
  clip->Brush = FState.Brush;
  Append(clip);
}

void TpwMetafileProcessor::RestoreClip() {
  auto clip = std::make_shared<TpwClipItem>();
  clip->Restore = true;
  Append(clip);
}

// ---- shapes

void TpwMetafileProcessor::AddShape(TpwShapeType aType, TpwPoints aPoints, bool aAlways) {
  // aAlways lets a shape through when shapes are switched off; Shape sets it for Bezier curves
  // only.
  if (!FProcessShape && !aAlways) return;
  auto item = std::make_shared<TpwShapeItem>();
  item->ShapeType = aType;
  item->Points = std::move(aPoints);
  item->Pen = EnginePen();
  item->Brush = std::make_unique<TBrush>(FState.Brush);
  Append(item);
}

void TpwMetafileProcessor::Shape(const vlx::canvas::TZVShape& s) {
  const QRectF box = s.Rect;
  const TpwPoints corners = {Place(box.topLeft()), Place(box.bottomRight())};
  auto placed = [&](const std::vector<QPointF>& points) {
    TpwPoints result;
    result.reserve(points.size());
    for (const QPointF& p : points) result.push_back(Place(p));
    return result;
  };
  switch (s.Kind) {
    case TZVShapeKind::skRectangle: AddShape(TpwShapeType::stRectangle, corners); break;
    case TZVShapeKind::skRoundRect:
      // The third point is the size of the rounded corner, not a position, so it is scaled but
      // must not be moved by the start.
      AddShape(TpwShapeType::stRoundRect, {corners[0], corners[1], Convert(s.Corner)});
      break;
    case TZVShapeKind::skEllipse: AddShape(TpwShapeType::stEllipse, corners); break;
    case TZVShapeKind::skArc:
    case TZVShapeKind::skChord:
    case TZVShapeKind::skPie: {
      const TpwShapeType type = s.Kind == TZVShapeKind::skArc     ? TpwShapeType::stArc
                                : s.Kind == TZVShapeKind::skChord ? TpwShapeType::stChord
                                                                  : TpwShapeType::stPie;
      // Four points: the two corners of the ellipse's box, then the points that fix where the arc
      // starts and ends.
      AddShape(type, {corners[0], corners[1], Place(s.Start), Place(s.End)});
      break;
    }
    case TZVShapeKind::skPolygon: AddShape(TpwShapeType::stPolygon, placed(s.Points)); break;
    case TZVShapeKind::skPolyline:
      AddShape(TpwShapeType::stPolyLine, placed(s.Points));
      // A polyline ends a run of text written at the current position; the next such text starts
      // again from its own point. This happens even when shapes are not recorded.
      FUpdatePathX = 0;
      FHasUpdatePoint = false;
      break;
    case TZVShapeKind::skPolyBezier: AddShape(TpwShapeType::stPolyBezier, placed(s.Points), true); break;
    case TZVShapeKind::skPolyPolygon: {
      if (!FProcessShape) break;
      auto item = std::make_shared<TpwPolyPolygonItem>();
      item->Points = placed(s.Points);
      // Counts beyond the points given are cut to the points there are.
      int total = 0;
      item->NoPoints = {0};
      for (int c : s.Counts) {
        // The upper bound is what is left of the points, and never falls below zero because total
        // only grows by clamped counts. With 9 points, counts of 3, 4 and 5 become 3, 4 and 2, a
        // negative count becomes 0, and NoPoints ends as 9, 3, 4, 2.
        const int count = std::clamp(c, 0, int(item->Points.size()) - total);
        item->NoPoints.push_back(count);
        total += count;
      }
      item->NoPoints[0] = total;
      // Points that no polygon claims are dropped, so the point list matches the total in
      // NoPoints[0].
      item->Points.resize(std::size_t(total));
      item->NoPoly = int(item->NoPoints.size()) - 1;
      item->FillAlternate = true;
      item->Pen = EnginePen();
      item->Brush = std::make_unique<TBrush>(FState.Brush);
      Append(item);
      break;
    }
  }
}

// Writes a path as a begin item, its segments as shape items, an end item and one last item that
// says what to do with it. Neighbouring segments of one kind are gathered in run, and flush turns
// a run into a single polyline or Bezier item.
void TpwMetafileProcessor::Path(const vlx::canvas::TZVPath& aPath, bool aFill, bool aStroke) {
  auto op = [&](TpwPathOperation aOperation) {
    auto item = std::make_shared<TpwPathItem>();
    item->PathOperation = aOperation;
    // Only the operations that paint carry a pen and a brush; for the others both stay null.
    if (aOperation == TpwPathOperation::poFillPath || aOperation == TpwPathOperation::poStrokeAndFillPath ||
        aOperation == TpwPathOperation::poStrokePath) {
      item->Pen = std::make_unique<TPen>(EnginePen());
      item->Brush = std::make_unique<TBrush>(FState.Brush);
      item->FillAlternate = true;
    }
    Append(item);
  };
  op(TpwPathOperation::poBeginPath);
  QPointF current;
  TpwPoints run;
  bool runIsCurve = false;
  auto flush = [&]() {
    // Flushing an empty run adds nothing, so the callers need not check first.
    if (run.size() >= 2) {
      auto item = std::make_shared<TpwShapeItem>();
      item->ShapeType = runIsCurve ? TpwShapeType::stPolyBezier : TpwShapeType::stPolyLine;
      item->Points = run;
      item->Pen = EnginePen();
      item->Brush = std::make_unique<TBrush>(FState.Brush);
      Append(item);
    }
    run.clear();
  };
  for (const auto& e : aPath) {
    switch (e.Kind) {
      case vlx::canvas::TZVPathElement::peMoveTo:
        flush();
        current = e.Points[0];
        break;
      case vlx::canvas::TZVPathElement::peLineTo:
        // An item holds either lines or curves, so a change of kind ends the run. A move, two
        // lines and a curve give a polyline of 3 points and then a Bezier of 4, whose first point
        // is the end of the last line.
        if (runIsCurve) flush();
        runIsCurve = false;
        // A new run has to begin with the point where the pen stands, which is kept in unplaced
        // input units.
        if (run.empty()) run.push_back(Place(current));
        run.push_back(Place(e.Points[0]));
        current = e.Points[0];
        break;
      case vlx::canvas::TZVPathElement::peCurveTo:
        if (!runIsCurve) flush();
        runIsCurve = true;
        if (run.empty()) run.push_back(Place(current));
        for (const QPointF& p : e.Points) run.push_back(Place(p));
        // A curve element has three points, two controls and the end, and the next segment starts
        // from the end.
        current = e.Points[2];
        break;
      case vlx::canvas::TZVPathElement::peClose:
        flush();
        op(TpwPathOperation::poCloseFigure);
        break;
    }
  }
  flush();
  op(TpwPathOperation::poEndPath);
  if (aFill && aStroke) op(TpwPathOperation::poStrokeAndFillPath);
  else if (aFill) op(TpwPathOperation::poFillPath);
  else if (aStroke) op(TpwPathOperation::poStrokePath);
  else op(TpwPathOperation::poAbortPath);
}

void TpwMetafileProcessor::FillRect(const QRectF& aRect) {
  if (!FProcessShape) return;
  const QRectF r = aRect.normalized();
  const TpwPoint p1 = Place(r.topLeft()), p2 = Place(r.bottomRight());
  auto item = std::make_shared<TpwShapeItem>();
  item->ShapeType = TpwShapeType::stRectangle;
  item->Points = {p1, p2};
  item->Pen = EnginePen();
  // No outline is drawn, so the rectangle covers just its own area.
  item->Pen.Style = TZVPenStyle::psClear;
  item->Brush = std::make_unique<TBrush>(FState.Brush);
  // A pattern needs eight bytes, one per row; with fewer the brush is used as it is, and the reads
  // by row below are never reached.
  const bool pattern = FState.Brush.Style == TZVBrushStyle::bsPattern && FState.Brush.Pattern.size() >= 8;
  if (pattern) {
    // The back colour under the tiles.
    item->Brush->Style = TZVBrushStyle::bsSolid;
    item->Brush->Color = FState.BkTransparent ? FState.Brush.BackColor : FState.BkColor;
  }
  Append(item);
  // The tiles are image items, so without image output the rectangle in the back colour is all
  // that remains of the pattern.
  if (!pattern || !FProcessImage) return;
  // The pattern as tiles of its own size, cut by a clip to the rectangle.
  auto clip = std::make_shared<TpwClipItem>();
  clip->SetRects(1);
  clip->ClipRects[0] = {int(std::lround(p1.X)), int(std::lround(p1.Y)), int(std::lround(p2.X)), int(std::lround(p2.Y))};
  clip->Mode = 1;
  Append(clip);
  QImage tile(8, 8, QImage::Format_ARGB32);
  // The colour holds red in its lowest byte and blue in the third: 0x0000FF becomes pure red.
  const auto rgb = [](std::int32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The highest bit is the leftmost pixel, so a row byte of 0x80 sets only x = 0. Clear bits
      // are fully transparent over a transparent background.
      const bool set = (std::uint8_t(FState.Brush.Pattern.at(y)) >> (7 - x)) & 1;
      tile.setPixel(x, y, set ? rgb(FState.Brush.Color) : (FState.BkTransparent ? 0u : rgb(FState.Brush.BackColor)));
    }
  auto graphic = std::make_shared<TpwGraphic>();
  graphic->Image = tile;
  FEngine.FImageResourceList.push_back(graphic);
  // The tile is added directly and not through AddImageResource, so the hash list is lengthened by
  // hand to match the resource list.
  FEngine.FImageResourceHashList.resize(FEngine.FImageResourceList.size());
  const int slot = int(FEngine.FImageResourceList.size()) - 1;
  const double tw = 8 * FKx, th = 8 * FKy;
  // Tiles start at the top left corner and the last ones may reach past the edge, where the clip
  // cuts them: a width of 20 with tiles of 8 takes three, at 0, 8 and 16. All of them share one
  // resource.
  for (double y = p1.Y; y < p2.Y; y += th)
    for (double x = p1.X; x < p2.X; x += tw) {
      auto image = std::make_shared<TpwImageItem>(TpwRect{x, y, x + tw, y + th});
      image->Settings.Assign(FEngine.ImageSettings());
      image->Settings.Stretch = true;
      image->Settings.Transparent = FState.BkTransparent;
      image->IndexNo = slot;
      image->IsFromMetafile = true;
      Append(image);
    }
  RestoreClip();
}

// ---- images

void TpwMetafileProcessor::Image(const QRectF& aRect, const vlx::canvas::TZVCanvasImage& aImage) {
  if (!FProcessImage) return;
  const QRectF r = aRect.normalized();
  const TpwPoint p1 = Place(r.topLeft()), p2 = Place(r.bottomRight());
  auto item = std::make_shared<TpwImageItem>(TpwRect{p1.X, p1.Y, p2.X, p2.Y});
  item->Settings.Assign(FEngine.ImageSettings());
  // Without automatic sizing the picture has to fill the recorded rectangle, whatever its pixel
  // size.
  if (!item->Settings.AutoSize) item->Settings.Stretch = true;
  item->IsFromMetafile = true;
  // An image drawn again at the rectangle of the last one is combined into it.
  if (!FItems->empty())
    if (auto* last = dynamic_cast<TpwImageItem*>(FItems->back().get()))
      if (last->X == item->X && last->Y == item->Y && std::lround(last->Width) == std::lround(item->Width) &&
          std::lround(last->Height) == std::lround(item->Height)) {
        // Only the item directly before counts, and its position must be equal exactly while its
        // size is compared in whole pixels.
        TpwGraphicPtr previous = FEngine.GetImageResource(last->IndexNo);
        if (previous && !previous->Image.isNull() && !aImage.Image.isNull()) {
          QImage combined = previous->Image.convertToFormat(QImage::Format_ARGB32);
          QPainter painter(&combined);
          // The new picture is scaled to the pixel size of the earlier one and painted over it, so
          // the earlier one shows where the new one is transparent.
          painter.drawImage(QRectF(combined.rect()), aImage.Image);
          painter.end();
          auto merged = std::make_shared<TpwGraphic>();
          // The encoded bytes are left empty on purpose of SavedBytes, which prefers them: they
          // would hold the picture before the merge.
          merged->Image = combined;
          FEngine.FImageResourceList[std::size_t(last->IndexNo)] = merged;
          return;
        }
      }
  auto graphic = std::make_shared<TpwGraphic>();
  graphic->Image = aImage.Image;
  graphic->Encoded = aImage.Encoded;
  graphic->Format = aImage.Format;
  item->IndexNo = FEngine.AddImageResource(graphic);
  Append(item);
}

// ---- text

TFont TpwMetafileProcessor::ItemFont() const {
  const auto& f = FState.Font;
  TFont font;
  font.Name = f.Name;
  font.Size = f.Size;
  font.Bold = f.Style & vlx::canvas::fsBold;
  font.Italic = f.Style & vlx::canvas::fsItalic;
  font.Underline = f.Style & vlx::canvas::fsUnderline;
  font.StrikeOut = f.Style & vlx::canvas::fsStrikeOut;
  font.Charset = f.Charset;
  font.Color = f.Color;
  return font;
}

// Moves the point from the recorded reference point to the top left of the text, along the text's
// own direction when it is rotated. aW is the width used for centre and right alignment; the
// height is the em size for baseline text and the measured height for bottom text.
void TpwMetafileProcessor::AlignTextOrigin(const QString& aText, const TFont& aFont, double& aX, double& aY,
                                           double aAngle, double aW) {
  const unsigned flags = FState.TextAlign;
  const double a = DegToRad(aAngle);
  // Font size in pixels: 12 points at 96 pixels per inch are 16.
  const double he = aFont.Size * ScreenPPI() / 72.0;
  const double hx = GetTextExtent(aText, aFont).cy;
  // The flags share bits, so the wider pattern is tested first: 0x18 contains 0x08, and 0x06
  // contains 0x02. Testing the single bit alone would take baseline for bottom and centre for
  // right.
  const bool baseline = (flags & 0x18) == 0x18;
  const bool bottom = !baseline && (flags & 0x08);
  const bool center = (flags & 0x06) == 0x06;
  const bool right = !center && (flags & 0x02);
  if (!center && !right) {
    if (baseline) aY -= std::cos(a) * he, aX -= std::sin(a) * he;
    else if (bottom) aY -= std::cos(a) * hx, aX -= std::sin(a) * hx;
    return;
  }
  const double w = center ? aW / 2 : aW;
  if (!baseline && !bottom) {
    aY += std::sin(a) * w;
    aX -= std::cos(a) * w;
    return;
  }
  const double h = baseline ? he : hx;
  // Handled apart because the next step divides by w. Without a width only the move by the height
  // is left.
  if (w == 0) {
    aY -= std::cos(a) * h;
    aX -= std::sin(a) * h;
    return;
  }
  // Joins the moves along and across the text into one along the diagonal. With no rotation, w =
  // 30 and h = 40, m is 50 and the point moves 30 to the left and 40 up.
  const double b = a - std::atan(h / w);
  const double m = std::hypot(h, w);
  aY += std::sin(b) * m;
  aX -= std::cos(b) * m;
}

void TpwMetafileProcessor::Text(const TZVDisplayRecord& r) {
  if (!FProcessText) return;
  const unsigned flags = FState.TextAlign;
  // 1. the opaque background
  if ((r.Flags & vlx::canvas::etoOpaque) && !r.Rect.isNull() && FProcessShape) {
    const QRectF box = r.Rect.normalized();
    const TpwPoint a = Place(box.topLeft()), b = Place(box.bottomRight());
    auto shape = std::make_shared<TpwShapeItem>();
    shape->Pen = EnginePen();
    shape->Brush = std::make_unique<TBrush>(FState.Brush);
    // A box without width or height cannot be filled, so it becomes a line in the back colour. A
    // proper box is filled with that colour and has no outline.
    if (a.X != b.X && a.Y != b.Y) {
      shape->ShapeType = TpwShapeType::stRectangle;
      shape->Brush->Style = TZVBrushStyle::bsSolid;
      shape->Brush->Color = FState.BkColor;
      shape->Pen.Style = TZVPenStyle::psClear;
    } else {
      shape->ShapeType = TpwShapeType::stLine;
      shape->Pen.Color = FState.BkColor;
    }
    shape->Points = {a, b};
    Append(shape);
  }
  // 2. the characters
  QString text;
  bool wide = false;
  for (QChar c : r.Text) {
    char16_t u = c.unicode();
    // Symbol fonts are addressed by one byte, so 0xF041 becomes 0x41; such a text can never be
    // marked as wide.
    if (FState.SymbolIdx == -1) u &= 0xFF;
    else u = MapLookalikeChar(u);
    if (u == 0) continue;
    if (u > 255) wide = true;
    text.append(QChar(u));
  }
  auto item = std::make_shared<TpwTextItem>();
  item->IsFromMetafile = true;
  const TFont font = ItemFont();
  item->Font = font;
  item->WidthOfTheText = GetTextExtent(text, font).cx;
  item->Alignment = (flags & 0x06) == 0x06 ? TpwHAlignment::haCenter
                    : (flags & 0x02)       ? TpwHAlignment::haRight
                                           : TpwHAlignment::haLeft;
  item->IsWideString = wide;
  // 6. per-character advances
  double w = 0;
  for (double advance : r.Advances) {
    // Advances are scaled to engine pixels, and their sum replaces the measured width when the
    // text is aligned below.
    item->CharSpaceArray.push_back(advance * FKx);
    w += advance * FKx;
  }
  if (r.Advances.empty()) w = item->WidthOfTheText;
  // 7. the origin: at the running advance for text written at the current position
  const bool updateCP = (flags & kUpdateCP) && FCombineCharsToSentence;
  TpwPoint origin = Convert(r.Point);
  if (updateCP) {
    // Texts that share one reference point follow each other: with widths of 30 and 20, left
    // aligned, the third starts 50 pixels further on. Another point starts the sum again at 0. The
    // point is compared in input units, while the sum is in engine pixels.
    if (!FHasUpdatePoint || FUpdatePoint != r.Point) {
      FUpdatePoint = r.Point;
      FUpdatePathX = 0;
      FHasUpdatePoint = true;
    }
    origin.X += FUpdatePathX;
  }
  double x = origin.X + FStartX, y = origin.Y + FStartY;
  // 8. clipping
  if (r.Flags & vlx::canvas::etoClipped) {
    const QRectF box = r.Rect.normalized();
    const TpwPoint a = Place(box.topLeft()), b = Place(box.bottomRight());
    // The clip belongs to this item alone; FState.ClipRect is not changed.
    item->SetIsClipRect(true);
    item->ClipRect = {a.X, a.Y, b.X, b.Y};
  }
  // 9. rotation from the escapement
  item->RotationAngle = int(std::lround(FState.Font.Escapement / 10.0));
  // 10. the running advance
  if (updateCP) FUpdatePathX += (item->Alignment == TpwHAlignment::haRight ? -1 : 1) * item->WidthOfTheText;
  // 11.
  if (flags & vlx::canvas::taRtlReading) item->BiDiMode = TBiDiMode::bdRightToLeft;
  // 12.
  AlignTextOrigin(text, font, x, y, item->RotationAngle, w);
  item->X = x;
  item->Y = y;
  // 13. colours
  item->Font.Color = FState.Font.Color;
  item->Brush.Color = FState.BkColor;
  item->Brush.Style = FState.BkTransparent ? TZVBrushStyle::bsClear : TZVBrushStyle::bsSolid;
  // 14.
  if (!wide) text = RemoveUndefinedAnsiChars(text);
  item->Lines = QStringList{text};
  // Computed from the aligned X, so this has to follow AlignTextOrigin.
  item->CenterAndRightAlignTextPos = {int(std::lround(item->X + item->WidthOfTheText / 2)),
                                      int(std::lround(item->X + item->WidthOfTheText))};
  AppendText(item);
}

}  // namespace vlx::pdf
