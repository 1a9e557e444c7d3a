// Direct drawing calls: text runs, clipped and vertical text, the ten shapes and images.
#include <cmath>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

// TextOut and TextRect ask this first and drop the call silently when it fails, before any state
// is changed.
bool TpwCustomDocumentEngine::TextGate() const {
  return FIsDocumentStarted && HasCapability(TpwCapabilityKind::ckText) &&
         ItemsToRender(TpwItemsToRenderKind::irText) && FCurrentDocumentItemList;
}

TpwSize TpwCustomDocumentEngine::GetPlainTextSize(const QString& aText, const TFont& aFont) const {
  return GetTextExtent(aText, aFont);
}

// An empty string still yields width 1 and the height of a space, so blank lines take up room.
TpwSize TpwCustomDocumentEngine::GetTextSize(const QString& aText, const TFont& aFont) const {
  if (aText.isEmpty()) return {1, GetTextExtent(QStringLiteral(" "), aFont).cy};
  return GetTextExtent(aText, aFont);
}

// Dividing by the native length of one input unit turns the measurement back into input units:
// with ToNativeX(1) at 4, a native width of 200 gives 50. Empty text gives 0 here, not the 1 that
// GetTextSize reports.
double TpwCustomDocumentEngine::TextWidth(const QString& aText) {
  if (aText.isEmpty()) return 0;
  return GetTextSize(aText, FFont).cx / ToNativeX(1);
}

// There is no special case for empty text, so the height of a space comes back.
double TpwCustomDocumentEngine::TextHeight(const QString& aText) { return GetTextSize(aText, FFont).cy / ToNativeY(1); }

// Expects native coordinates that already include the band origin, and takes font, brush, effects,
// angle and alignment from the engine's state at the time of the call. Without aCopyBiDi the item
// keeps its own default mode.
void TpwCustomDocumentEngine::NewTextItem(double aX, double aY, const QString& aText, bool aCopyBiDi, bool aClip,
                                          const TpwRect& aClipRect) {
  auto item = std::make_shared<TpwTextItem>();
  item->X = aX;
  item->Y = aY;
  item->Lines = QStringList{aText};
  item->Font = FFont;
  item->Brush = FBrush;
  item->TextEffects = FTextEffects;
  item->RotationAngle = FTextRotationAngle;
  item->Alignment = FTextAlignment;
  if (aCopyBiDi) item->BiDiMode = FBiDiMode;
  if (aClip) {
    item->SetIsClipRect(true);
    item->ClipRect = aClipRect;
  }
  item->SetMeasuredWidth(GetTextSize(aText, FFont).cx);
  AddItem(item);
}

void TpwCustomDocumentEngine::TextOut(double aX, double aY, const QString& aText) {
  if (!TextGate()) return;
  FNoSorting = false;
  // The origin is added after the conversion because FBandRect is already in native units.
  NewTextItem(ToNativeX(aX) + FBandRect.Left, ToNativeY(aY) + FBandRect.Top, aText, true, false, {});
}

void TpwCustomDocumentEngine::TextOut(double aX, double aY, const QString& aText, bool aWrapAtMargin) {
  if (!aWrapAtMargin) {
    TextOut(aX, aY, aText);
    return;
  }
  if (!TextGate()) return;
  FNoSorting = false;
  const double x = ToNativeX(aX) + FBandRect.Left;
  double y = ToNativeY(aY) + FBandRect.Top;
  // Lines wrap at the band's right edge.
  QStringList lines;
  // The first line has only the room from x to the right edge, later ones the full band width. For
  // a band from 100 to 500 and x at 180 that is 320, then 400.
  WrapText(aText, lines, FFont, false, FBandRect.Right - x, FBandRect.Right - FBandRect.Left);
  for (int i = 0; i < lines.size(); ++i) {
    NewTextItem(i == 0 ? x : FBandRect.Left, y, lines.at(i), true, false, {});
    // GetTextSize rather than the plain extent makes an empty line move y down as well.
    y += GetTextSize(lines.at(i), FFont).cy;
  }
}

void TpwCustomDocumentEngine::TextRect(const TpwRect& aRect, double aX, double aY, const QString& aText) {
  if (!TextGate()) return;
  FNoSorting = false;
  NewTextItem(ToNativeX(aX) + FBandRect.Left, ToNativeY(aY) + FBandRect.Top, aText, false, true, ToNativeRect(aRect));
}

// Places each character as a separate text item through TextOut, which also does the gating. With
// angle 0, a height of 12 and a start at y 100, top-down gives 100, 112, 124 and bottom-up 100,
// 88, 76. At 90 degrees the steps run along x instead.
void TpwCustomDocumentEngine::TextOutV(double aX, double aY, const QString& aText, bool aTopDown) {
  const double a = DegToRad(FTextRotationAngle);
  // Measured once over the whole text, so the spacing is even whatever the single characters are.
  const double h = TextHeight(aText);
  for (QChar c : aText) {
    TextOut(aX, aY, QString(c));
    const double sign = aTopDown ? 1 : -1;
    aY += sign * h * std::cos(a);
    aX += sign * h * std::sin(a);
  }
}

// ---- shapes

void TpwCustomDocumentEngine::ShapeItem(TpwShapeType aType, const TpwPoints& aPoints, bool aIsFill,
                                        bool aNeedsItemsFlag) {
  if (!FIsDocumentStarted || !HasCapability(TpwCapabilityKind::ckShape) || !FCurrentDocumentItemList) return;
  // Arc passes false for the flag, so arcs are not subject to the irShape filter.
  if (aNeedsItemsFlag && !ItemsToRender(TpwItemsToRenderKind::irShape)) return;
  auto item = std::make_shared<TpwShapeItem>();
  item->ShapeType = aType;
  item->Points = aPoints;
  for (std::size_t i = 0; i < item->Points.size(); ++i) {
    TpwPoint& p = item->Points[i];
    // With a band starting at 100, adding the origin would turn a native corner size of 10 into
    // 110.
    if (aType == TpwShapeType::stRoundRect && i == 2) {
      p = {ToNativeX(p.X), ToNativeY(p.Y)};  // the corner size has no origin
      continue;
    }
    p = {ToNativeX(p.X) + FBandRect.Left, ToNativeY(p.Y) + FBandRect.Top};
  }
  item->Pen = FPen;
  // An unfilled shape gets no brush from here, so code that reads the item must check the pointer.
  // A filled one owns a copy, which later changes to FBrush do not touch.
  if (aIsFill) item->Brush = std::make_unique<TBrush>(FBrush);
  AddItem(item);
}

void TpwCustomDocumentEngine::Line(double aX1, double aY1, double aX2, double aY2) {
  ShapeItem(TpwShapeType::stLine, {{aX1, aY1}, {aX2, aY2}}, false, true);
}
void TpwCustomDocumentEngine::Rectangle(double aX1, double aY1, double aX2, double aY2, bool aIsFill) {
  ShapeItem(TpwShapeType::stRectangle, {{aX1, aY1}, {aX2, aY2}}, aIsFill, true);
}
// The third pair is a corner size, not a position; ShapeItem relies on it being at index 2.
void TpwCustomDocumentEngine::RoundRect(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3,
                                        bool aIsFill) {
  ShapeItem(TpwShapeType::stRoundRect, {{aX1, aY1}, {aX2, aY2}, {aX3, aY3}}, aIsFill, true);
}
void TpwCustomDocumentEngine::Ellipse(double aX1, double aY1, double aX2, double aY2, bool aIsFill) {
  ShapeItem(TpwShapeType::stEllipse, {{aX1, aY1}, {aX2, aY2}}, aIsFill, true);
}
void TpwCustomDocumentEngine::Polygon(const TpwPoints& aPoints, bool aIsFill) {
  ShapeItem(TpwShapeType::stPolygon, aPoints, aIsFill, true);
}
void TpwCustomDocumentEngine::PolyLine(const TpwPoints& aPoints) {
  ShapeItem(TpwShapeType::stPolyLine, aPoints, false, true);
}
void TpwCustomDocumentEngine::Arc(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, double aX4,
                                  double aY4) {
  ShapeItem(TpwShapeType::stArc, {{aX1, aY1}, {aX2, aY2}, {aX3, aY3}, {aX4, aY4}}, false, false);
}
void TpwCustomDocumentEngine::Pie(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, double aX4,
                                  double aY4, bool aIsFill) {
  ShapeItem(TpwShapeType::stPie, {{aX1, aY1}, {aX2, aY2}, {aX3, aY3}, {aX4, aY4}}, aIsFill, true);
}
void TpwCustomDocumentEngine::Chord(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, double aX4,
                                    double aY4, bool aIsFill) {
  ShapeItem(TpwShapeType::stChord, {{aX1, aY1}, {aX2, aY2}, {aX3, aY3}, {aX4, aY4}}, aIsFill, true);
}
void TpwCustomDocumentEngine::PolyBezier(const TpwPoints& aPoints) {
  ShapeItem(TpwShapeType::stPolyBezier, aPoints, false, true);
}

// ---- images

namespace {
// Being a free function, it goes through the public accessors. The callers test it before adding a
// resource, so a suppressed image leaves none behind.
bool ImageGate(const TpwCustomDocumentEngine& e) {
  return e.IsDocumentStarted() && e.HasCapability(TpwCapabilityKind::ckImage) &&
         e.ItemsToRender(TpwItemsToRenderKind::irImage) && e.CurrentDocumentItemList();
}
}  // namespace

// The rectangle is passed on without the band origin, because PlaceImage adds it.
void TpwCustomDocumentEngine::DrawImage(const TpwRect& aImageRect, const TpwGraphic& aGraphic) {
  if (!ImageGate(*this)) return;
  const TpwRect rect = ToNativeRect(aImageRect);
  const int index = AddImage(aGraphic, Preferences().UseImagesAsResources());
  PlaceImage(rect, index);
}

void TpwCustomDocumentEngine::DrawImage(double aX, double aY, const TpwGraphic& aGraphic) {
  if (!ImageGate(*this)) return;
  const double x = ToNativeX(aX), y = ToNativeY(aY);
  // The size follows from pixels and input resolution: 300 pixels at FInputXRes 300 and a
  // ScreenPPI of 96 become 96 native units. The cast keeps the division from dropping fractions.
  const TpwRect rect{x, y, x + aGraphic.Width() * double(ScreenPPI()) / FInputXRes,
                     y + aGraphic.Height() * double(ScreenPPI()) / FInputYRes};
  const int index = AddImage(aGraphic, Preferences().UseImagesAsResources());
  PlaceImage(rect, index);
}

// Draws an image that is already in the resource list, so one resource can be placed many times;
// PlaceImage checks the index.
void TpwCustomDocumentEngine::DrawImage(const TpwRect& aImageRect, int aIndex) {
  if (!ImageGate(*this)) return;
  PlaceImage(ToNativeRect(aImageRect), aIndex);
}

// Stores the encoded bytes as they are and takes the pixel size from the caller without reading it
// from the stream. PlaceImage is not involved, so none of its fitting, centring or frame handling
// applies.
void TpwCustomDocumentEngine::DrawJPEGDirect(const TpwRect& aRect, int aImagePixelWidth, int aImagePixelHeight,
                                             const QByteArray& aStream) {
  if (!ImageGate(*this)) return;
  const TpwRect rect = ToNativeRect(aRect);
  auto item = std::make_shared<TpwImageStream>(rect);
  auto resource = std::make_shared<TpwGraphic>();
  resource->Encoded = aStream;
  resource->Format = QByteArrayLiteral("jpeg");
  item->IndexNo = AddStreamResource(resource);
  item->Stream = aStream;
  item->ImageWidth = aImagePixelWidth;
  item->ImageHeight = aImagePixelHeight;
  item->Settings.Assign(FImageSettings);
  AddItem(item);
}

// Data that is already JPEG is passed through unchanged, which avoids a second lossy encoding;
// other formats are encoded at the set quality.
void TpwCustomDocumentEngine::DrawJPEGDirect(const TpwRect& aImageRect, const TpwGraphic& aGraphic) {
  DrawJPEGDirect(
      aImageRect, aGraphic.Width(), aGraphic.Height(),
      aGraphic.Format == "jpeg" ? aGraphic.Encoded : BitmapToJpegStream(aGraphic.Image, FImageSettings.JPEGQuality));
}

void TpwCustomDocumentEngine::PlaceImage(TpwRect aRect, int aIndex) {
  aRect.Left += FBandRect.Left;
  aRect.Right += FBandRect.Left;
  aRect.Top += FBandRect.Top;
  aRect.Bottom += FBandRect.Top;
  // A bad index or an empty slot draws nothing and raises no error.
  if (aIndex < 0 || aIndex >= int(FImageResourceList.size()) || !FImageResourceList[std::size_t(aIndex)]) return;
  auto item = std::make_shared<TpwImageItem>(aRect);
  item->Settings.Assign(FImageSettings);
  const TpwGraphic& g = *FImageResourceList[std::size_t(aIndex)];
  const double gw = g.Width(), gh = g.Height();
  const double c = item->DisplayRect.Width(), d = item->DisplayRect.Height();
  const TpwImageSettings& s = item->Settings;
  // AutoSize ignores the size of the given box. A source DPI of -1 maps one pixel to one unit;
  // otherwise 600 pixels at 300 DPI and a ScreenPPI of 96 give 192.
  if (s.AutoSize) {
    if (s.SourceDPI() == -1) {
      item->Width = gw;
      item->Height = gh;
    } else {
      item->Width = gw * ScreenPPI() / s.SourceDPI();
      item->Height = gh * ScreenPPI() / s.SourceDPI();
    }
    item->DisplayRect = {item->X, item->Y, item->X + item->Width, item->Y + item->Height};
  } else {
    double f = gw, h = gh;
    const bool larger = gw > c || gh > d;
    // Stretch also enlarges small images, while KeepAspectRatio alone only shrinks those that
    // exceed the box.
    if (s.Stretch || (s.KeepAspectRatio && larger)) {
      // The zero checks protect the division below; such an image simply takes the box size.
      if (!s.KeepAspectRatio || gw <= 0 || gh <= 0) {
        f = c;
        h = d;
      } else {
        const double r = gw / gh;
        // The box side that limits the image decides. A 400 by 200 image has r 2: in a 100 by 100
        // box it becomes 100 by 50, in a 100 by 40 box 80 by 40.
        if (gw > gh) {
          if (d < c / r) f = d * r, h = d;
          else f = c, h = c / r;
        } else {
          if (c < d * r) f = c, h = c / r;
          else f = d * r, h = d;
        }
      }
    } else if (larger) {
      // With neither option set, an oversized image takes both box sides and its ratio is not
      // kept.
      f = c;
      h = d;
    }
    item->Width = std::round(f);
    item->Height = std::round(h);
    if (s.Center) {
      // Half of the unused room goes on each side: a width of 50 in a box of 100 shifts X by 25.
      // DisplayRect stays the full box here, unlike with AutoSize.
      item->X += (c - f) / 2;
      item->Y += (d - h) / 2;
    }
  }
  if (s.IsFrame) {
    item->Frame.Assign(FFrame);
    item->Pen = FPen;
  }
  item->Brush = FBrush;
  item->IndexNo = aIndex;
  AddItem(item);
}

}  // namespace vlx::pdf
