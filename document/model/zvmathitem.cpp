/*
 * Keeps an equation's text and settings, measures and draws it as a crossed box, and manages the
 * defaults shared by a document's equations. An item setting left empty, 0 or clNone falls back to
 * the document object at the absolute root, or to built-in values without one. Two flags drive the
 * work: one says the effective settings are resolved, the other that the size is current. Layout,
 * painting and the bitmap all call UpdateMe first, which does whatever is stale for the wanted
 * resolution. SetMathDocProperties changes the defaults, records the old ones for undo and makes
 * each equation resolve its settings again.
 */
#include "document/model/zvmathitem.h"

#include <QPainter>

#include "document/model/zvdata.h"
#include "document/model/zvdump.h"
#include "document/model/zvmath.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/classbuilder.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

namespace {

// Integer and string properties are numbered separately, so 200 is the font size in one set and
// the text in the other.
constexpr int kFontSizeDouble = 200, kTextColor = 201, kDisplayInline = 202;
constexpr int kMathStrText = 200, kStrFontName = 201;
// The size of an invalid equation at 96 dpi.
constexpr int kInvalidWidth = 81, kInvalidHeight = 50;

}  // namespace

const vlx::componentstream::TClassInfo& TZVMathDocObject::Info() {
  using vlx::componentstream::TClassInfo;
  static TClassInfo info(QStringLiteral("TZVMathDocObject"), nullptr,
                         [] { return std::make_unique<TZVMathDocObject>(); });
  // The static initializer runs once, on the first call, so the properties are registered a single
  // time however often Info is called. The 20 and clWindowText passed below equal the field
  // initializers of the class and must change together with them.
  static const bool built = [] {
    vlx::componentstream::TClassBuilder<TZVMathDocObject>(info)
        .String(
            QStringLiteral("FontName"), [](const TZVMathDocObject& o) { return o.FontName; },
            [](TZVMathDocObject& o, const QString& v) { o.FontName = v; })
        .Integer(
            QStringLiteral("FontSizeDouble"), [](const TZVMathDocObject& o) { return o.FontSizeDouble; },
            [](TZVMathDocObject& o, std::int64_t v) { o.FontSizeDouble = static_cast<std::int32_t>(v); }, 20)
        .Mapped(
            QStringLiteral("TextColor"), vlx::componentstream::ColorIdents(),
            [](const TZVMathDocObject& o) { return o.TextColor; },
            [](TZVMathDocObject& o, std::int64_t v) { o.TextColor = static_cast<TColor>(v); }, clWindowText);
    return true;
  }();
  (void)built;
  return info;
}

QString ResolveMathFontName(const QString& aName) {
  // No equation engine, so no list of installed math fonts.
  return {};
}

TZVMathItemInfo::TZVMathItemInfo(TCustomZVData* aZVData) : TZVRectItemInfo(aZVData), FParentZVData(aZVData) {
  StyleNo = zvsMath;
  if (aZVData) CanUseCustomPPI = aZVData->GetFlags().Contains(TZVFlag::zvflCanUseCustomPPI);
}

std::unique_ptr<TCustomZVItemInfo> TZVMathItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVMathItemInfo>(aZVData);
}

// Reuses the lines written for the ZVF record, so a setting left at its default does not show up
// in the dump either.
void TZVMathItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVRectItemInfo::DumpProperties(aWriter);
  TZVFExtraLines lines;
  GetExtraZVFProperties(lines);
  for (const auto& [name, value] : lines)
    aWriter.Property(QString::fromLatin1(name),
                     name == "text" || name == "fontname" ? TZVDumpWriter::Quoted(value) : value);
}

// Marks the size stale even for an equal text. The resolved settings stay valid because they do
// not depend on the text.
void TZVMathItemInfo::SetText(const QString& aValue) {
  FText = aValue;
  FUpdated = false;
}

void TZVMathItemInfo::SetFontName(const QString& aValue) {
  if (aValue == FFontName) return;
  FFontName = aValue;
  FUpdated = false;
  FPropertiesApplied = false;
}

// A new size calls for both resolving and measuring again, hence both flags; an equal value
// returns early and keeps the cached measurement.
void TZVMathItemInfo::SetFontSizeDouble(std::int32_t aValue) {
  if (aValue == FFontSizeDouble) return;
  FFontSizeDouble = aValue;
  FUpdated = false;
  FPropertiesApplied = false;
}

void TZVMathItemInfo::SetTextColor(TColor aValue) {
  if (aValue == FTextColor) return;
  FTextColor = aValue;
  FPropertiesApplied = false;
}

void TZVMathItemInfo::SetDisplayInline(bool aValue) {
  FDisplayInline = aValue;
  FUpdated = false;
}

// Valid needs an engine that has a font and parsed the text; without an engine no equation is.
bool TZVMathItemInfo::IsValid() const { return false; }

// Resolves in two layers: first the document object or the built-in values, then the item's own
// settings where they are set. An item with FTextColor clNone takes the document's colour. It does
// nothing while the applied flag is set, so a caller with new defaults must call PropertiesChanged
// first.
void TZVMathItemInfo::ApplyProperties(const TZVMathDocObject* aDocObject) {
  if (FPropertiesApplied) return;
  QString font = aDocObject ? aDocObject->FontName : QStringLiteral("Cambria Math");
  std::int32_t size = aDocObject ? aDocObject->FontSizeDouble : 20;
  TColor color = aDocObject ? aDocObject->TextColor : clWindowText;
  if (!FFontName.isEmpty()) font = FFontName;
  if (FFontSizeDouble > 0) size = FFontSizeDouble;
  if (FTextColor != clNone) color = FTextColor;
  FRealTextColor = color;
  FUsedFontName = ResolveMathFontName(font);
  (void)size;
  FPropertiesApplied = true;
  // Different settings can mean a different size, so the measurement is dropped as well.
  FUpdated = false;
}

int TZVMathItemInfo::DocumentPixelsPerInch() const {
  return FParentZVData ? FParentZVData->GetDocumentPixelsPerInch() : 96;
}

void TZVMathItemInfo::UpdateMe(int aPixelsPerInch) {
  // The cached size holds for one resolution only; asking for another one measures again.
  if (FUpdated && FUsedPPI == aPixelsPerInch) return;
  // Must run before FUpdated is set below, since ApplyProperties clears that flag. Passing false
  // keeps measuring from adding a defaults object to the document.
  if (!FPropertiesApplied) ApplyProperties(FParentZVData ? GetMathDocObject(*FParentZVData, false) : nullptr);
  // At 144 dpi the width is 81 * 144 / 96 = 121.5, rounded to 122, and the height is 75.
  FWidth = MulDiv(kInvalidWidth, aPixelsPerInch, 96);
  FHeight = MulDiv(kInvalidHeight, aPixelsPerInch, 96);
  FDescend = 0;
  // Stored along with the size, because GetImageWidth and GetImageHeight scale from this
  // resolution to the requested one.
  FUsedPPI = aPixelsPerInch;
  FUpdated = true;
}

QImage TZVMathItemInfo::AsBitmap(TColor aFillColor) {
  // Keeps the resolution of the last measurement, so taking a picture does not disturb the
  // layout's cached size; the document's resolution serves only before the first one.
  UpdateMe(FUsedPPI > 0 ? FUsedPPI : DocumentPixelsPerInch());
  // At least one pixel each way, because a QImage with a zero side is null and could not be
  // painted on.
  QImage img(std::max(1, FWidth), std::max(1, FHeight), QImage::Format_RGB32);
  // The low byte of the colour is red and the third byte blue, so 0x0000FF fills with red; the pen
  // colour below is unpacked the same way.
  img.fill(aFillColor == clNone ? QColor(Qt::white)
                                : QColor(ColorToRGB(aFillColor) & 0xFF, (ColorToRGB(aFillColor) >> 8) & 0xFF,
                                         (ColorToRGB(aFillColor) >> 16) & 0xFF));
  QPainter p(&img);
  const TColor c = ColorToRGB(FRealTextColor);
  p.setPen(QPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), std::max(1, MulDiv(1, FUsedPPI, 96))));
  // QPainter draws the right and bottom edges of a rectangle one pixel beyond its size, so one is
  // subtracted to keep them inside the image.
  const QRect r(0, 0, img.width() - 1, img.height() - 1);
  p.drawRect(r);
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.topRight());
  return img;
}

bool TZVMathItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  if (aProp == TZVItemBoolProperty::zvbpDrawingChangesFont || aProp == TZVItemBoolProperty::zvbpAlwaysInText)
    return true;
  return TZVRectItemInfo::GetBoolValue(aProp);
}

bool TZVMathItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  using P = TZVItemBoolPropertyEx;
  switch (aProp) {
    case P::zvbpPrintToBMP:
    case P::zvbpPrintSupportsMetafiles: return false;
    case P::zvbpPrintToBMPIfNoMetafiles:
    case P::zvbpActualPrintSize: return true;
    default: return TZVRectItemInfo::GetBoolValueEx(aProp, aZVStyle);
  }
}

// Goes through the setters instead of copying fields, so changed values mark this item stale. A
// source of another class skips that part and gets only the inherited assignment. The source's
// parent data and measured size are not taken over here.
void TZVMathItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVMathItemInfo*>(&aSource)) {
    SetText(src->FText);
    SetFontName(src->FFontName);
    SetFontSizeDouble(src->FFontSizeDouble);
    SetTextColor(src->FTextColor);
    SetDisplayInline(src->FDisplayInline);
  }
  TZVRectItemInfo::Assign(aSource);
}

// The result tells whether the property is known, not whether its value changed: setting an equal
// size still returns true. Other numbers go to the base class.
bool TZVMathItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  switch (aProp) {
    case kFontSizeDouble: SetFontSizeDouble(aValue); return true;
    case kTextColor: SetTextColor(aValue); return true;
    case kDisplayInline: SetDisplayInline(aValue != 0); return true;
    default: return TZVRectItemInfo::SetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVMathItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  switch (aProp) {
    case kFontSizeDouble: aValue = FFontSizeDouble; return true;
    case kTextColor: aValue = FTextColor; return true;
    case kDisplayInline: aValue = FDisplayInline ? 1 : 0; return true;
    default: return TZVRectItemInfo::GetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVMathItemInfo::SetExtraStrPropertyEx(int aProp, const QString& aValue) {
  switch (aProp) {
    case kMathStrText: SetText(aValue); return true;
    case kStrFontName: SetFontName(aValue); return true;
    default: return TZVRectItemInfo::SetExtraStrPropertyEx(aProp, aValue);
  }
}

bool TZVMathItemInfo::GetExtraStrPropertyEx(int aProp, QString& aValue) const {
  switch (aProp) {
    case kMathStrText: aValue = FText; return true;
    case kStrFontName: aValue = FFontName; return true;
    default: return TZVRectItemInfo::GetExtraStrPropertyEx(aProp, aValue);
  }
}

// The colour does not enter the measured size, so it asks for a repaint only, while the size and
// the inline mode ask for a reformat.
TZVReformatType TZVMathItemInfo::GetExtraIntPropertyReformat(int aProp) const {
  switch (aProp) {
    case kFontSizeDouble:
    case kDisplayInline: return TZVReformatType::zvrfNormal;
    case kTextColor: return TZVReformatType::zvrfRepaint;
    default: return TZVRectItemInfo::GetExtraIntPropertyReformat(aProp);
  }
}

TZVReformatType TZVMathItemInfo::GetExtraStrPropertyReformat(int aProp) const {
  if (aProp == kMathStrText || aProp == kStrFontName) return TZVReformatType::zvrfNormal;
  return TZVRectItemInfo::GetExtraStrPropertyReformat(aProp);
}

// The names must match those written by GetExtraZVFProperties, or stored settings would no longer
// reach their fields. Numbers arrive as text, and a non-zero display_inline counts as true.
bool TZVMathItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  if (aPropName == "fontsize_double") return SetExtraIntPropertyEx(kFontSizeDouble, vlx::rtl::StrToInt(aValue));
  if (aPropName == "text_color") return SetExtraIntPropertyEx(kTextColor, vlx::rtl::StrToInt(aValue));
  if (aPropName == "display_inline") return SetExtraIntPropertyEx(kDisplayInline, vlx::rtl::StrToInt(aValue));
  if (aPropName == "text") return SetExtraStrPropertyEx(kMathStrText, aValue);
  if (aPropName == "fontname") return SetExtraStrPropertyEx(kStrFontName, aValue);
  return TZVRectItemInfo::SetExtraCustomProperty(aPropName, aValue);
}

// Writes only what differs from the initial field values, so a reader must start from a fresh
// item. Text "x" with size 28 gives two lines, text and fontsize_double; the colour is written as
// a decimal number.
void TZVMathItemInfo::GetExtraZVFProperties(TZVFExtraLines& aLines) const {
  if (!FText.isEmpty()) aLines.emplace_back("text", FText);
  if (!FFontName.isEmpty()) aLines.emplace_back("fontname", FFontName);
  if (FTextColor != clNone) aLines.emplace_back("text_color", QString::number(FTextColor));
  if (FFontSizeDouble != 0) aLines.emplace_back("fontsize_double", QString::number(FFontSizeDouble));
  if (FDisplayInline) aLines.emplace_back("display_inline", QStringLiteral("1"));
}

// The item may land in other data than it was created for, so the parent and the resolution flag
// are taken anew; null data leaves both as they were.
void TZVMathItemInfo::Inserted(TCustomZVData* aZVData, int aItemNo) {
  TZVRectItemInfo::Inserted(aZVData, aItemNo);
  if (aZVData) {
    FParentZVData = aZVData;
    CanUseCustomPPI = aZVData->GetFlags().Contains(TZVFlag::zvflCanUseCustomPPI);
  }
}

// While in the undo list the item refers to the absolute root instead of the data it was taken
// from; MovingFromUndoList points it at the receiving data again.
void TZVMathItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVRectItemInfo::MovingToUndoList(aItemNo, aZVData);
  if (aZVData) FParentZVData = aZVData->GetAbsoluteRootData();
}

void TZVMathItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVRectItemInfo::MovingFromUndoList(aItemNo, aZVData);
  if (aZVData) FParentZVData = aZVData;
}

// Being const, it cannot measure; it scales the cached width from its own resolution to the
// requested one, so 81 at 96 dpi gives 162 at 192. Before any measurement the box width at 96 dpi
// is the starting point.
int TZVMathItemInfo::GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  const int ppi = FUsedPPI > 0 ? FUsedPPI : 96;
  return MulDiv(FUpdated ? FWidth : kInvalidWidth * ppi / 96, aPixelsPerInch, ppi);
}

int TZVMathItemInfo::GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  const int ppi = FUsedPPI > 0 ? FUsedPPI : 96;
  return MulDiv(FUpdated ? FHeight : kInvalidHeight * ppi / 96, aPixelsPerInch, ppi);
}

void TZVMathItemInfo::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                       TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                                       TZVDocWidthChangeStates aState) {
  // Printing measures at the device's resolution when one is supplied; everything else uses the
  // document's.
  const int ppi =
      aState.Contains(TZVDocWidthChangeState::zvdwcsPrinting) && aSad ? aSad->ppixDevice : DocumentPixelsPerInch();
  UpdateMe(ppi);
  const TZVStyle* style = FParentZVData ? FParentZVData->GetZVStyle() : nullptr;
  const int bw = BorderPixels(style, GetBorderWidth(), ppi);
  const int bh = BorderPixels(style, GetBorderHeight(), ppi);
  aHShift = 0;
  // The border counts on both sides: at 96 dpi with borders of 5 pixels the line item is 91 x 60.
  aDli.Width = FWidth + 2 * bw;
  aDli.Height = FHeight + 2 * bh;
  // The lower border lies below the baseline, so it adds to the descent.
  aDesc = FDescend + bh;
}

void TZVMathItemInfo::Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                            const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  // Comes first so that the box is drawn over whatever the base class paints.
  TZVRectItemInfo::PaintDef(aX, aY, aCanvas, aState, aDli, aZVData, true);
  const int ppi = aCanvas.PixelsPerInch();
  // The canvas may have another resolution than the layout, in which case this replaces the cached
  // size. It must precede the drawing, which reads FWidth, FHeight and FRealTextColor.
  UpdateMe(ppi);
  const TZVStyle* style = FParentZVData ? FParentZVData->GetZVStyle() : nullptr;
  const int x = aX + BorderPixels(style, GetBorderWidth(), ppi);
  const int y = aY + BorderPixels(style, GetBorderHeight(), ppi);
  aCanvas.SetPen(FRealTextColor, std::max(1, MulDiv(1, ppi, 96)), vlx::canvas::TZVPenStyle::psSolid);
  // A clear brush leaves the background already painted visible inside the box.
  aCanvas.SetBrush(clNone, vlx::canvas::TZVBrushStyle::bsClear);
  aCanvas.Rectangle(QRect(x, y, FWidth, FHeight));
  aCanvas.MoveTo(x, y);
  // The last column inside the box is x + FWidth - 1: from x = 10 and width 81 that is 90.
  aCanvas.LineTo(x + FWidth - 1, y + FHeight - 1);
  aCanvas.MoveTo(x, y + FHeight - 1);
  aCanvas.LineTo(x + FWidth - 1, y);
}

// --- document defaults ---

TZVMathDocObject* GetMathDocObject(TCustomZVData& aData, bool aAllowCreate) {
  TZVDocObjectCollection* objects = aData.GetAbsoluteRootData()->GetDocObjects();
  return objects ? objects->GetFirstObject<TZVMathDocObject>(aAllowCreate) : nullptr;
}

void GetMathDocProperties(TCustomZVData& aData, QString& aFontName, std::int32_t& aFontSizeDouble, TColor& aTextColor) {
  if (const TZVMathDocObject* o = GetMathDocObject(aData, false)) {
    aFontName = o->FontName;
    aFontSizeDouble = o->FontSizeDouble;
    aTextColor = o->TextColor;
    return;
  }
  // The same values stand in ApplyProperties and in the initializers of TZVMathDocObject; a change
  // to one has to be made in all three.
  aFontName = QStringLiteral("Cambria Math");
  aFontSizeDouble = 20;
  aTextColor = clWindowText;
}

void TZVUndoZVMathProperties::Undo(TCustomZVData& aData) {
  // Passing true records the values being replaced: after a change from 20 to 24, undoing restores
  // 20 and leaves a record holding 24.
  SetMathDocProperties(aData, OldFontName, OldFontSizeDouble, true, OldTextColor);
}

void SetMathDocProperties(TCustomZVData& aData, const QString& aFontName, std::int32_t aFontSizeDouble, bool aAllowUndo,
                          TColor aTextColor) {
  QString font;
  std::int32_t size;
  TColor color;
  // Read before anything is changed, both for the comparison and for the undo record. It also
  // works without a document object, so setting the built-in values on such a document ends at the
  // next test and creates nothing.
  GetMathDocProperties(aData, font, size, color);
  if (font == aFontName && size == aFontSizeDouble && color == aTextColor) return;
  TCustomZVData& root = *aData.GetAbsoluteRootData();
  IZVEditorHost& host = root.EditorHost();
  if (aAllowUndo && host.KeepsUndo()) {
    auto record = std::make_unique<TZVUndoZVMathProperties>();
    record->OldFontName = font;
    record->OldFontSizeDouble = size;
    record->OldTextColor = color;
    host.AddUndoRecord(root, std::move(record));
  }
  TZVMathDocObject* object = GetMathDocObject(root, true);
  if (!object) return;
  object->FontName = aFontName;
  object->FontSizeDouble = aFontSizeDouble;
  object->TextColor = aTextColor;
  root.EnumItems([object](TCustomZVData& aDoc, int aItemNo, bool&) {
    if (auto* m = dynamic_cast<TZVMathItemInfo*>(aDoc.GetItem(aItemNo))) {
      // The flag has to be cleared first, otherwise ApplyProperties would return at once and keep
      // the old defaults. Equations with settings of their own still prefer those. Their sizes are
      // only marked stale and are computed at the next UpdateMe.
      m->PropertiesChanged();
      m->ApplyProperties(object);
    }
  });
}

void SetMathDocPropertiesEd(TCustomZVData& aData, const QString& aFontName, std::int32_t aFontSizeDouble,
                            bool aAllowUndo, TColor aTextColor) {
  IZVEditorHost& host = aData.GetAbsoluteRootData()->EditorHost();
  if (!aAllowUndo) {
    SetMathDocProperties(aData, aFontName, aFontSizeDouble, false, aTextColor);
    return;
  }
  // The group opens before values are compared, so unchanged ones still open and close it.
  host.BeginUndoGroup(QStringLiteral("Equation properties"));
  try {
    SetMathDocProperties(aData, aFontName, aFontSizeDouble, true, aTextColor);
  } catch (...) {
    // Closes the group before passing the exception on, so that each begin has its end and later
    // edits do not fall into this group.
    host.EndUndoGroup();
    throw;
  }
  host.EndUndoGroup();
}

}  // namespace vlx::model
