/*
 * Converts the non-text items of a document to and from their ZVF records: a header line, a number
 * of body lines and, for some kinds, a data block in hexadecimal or raw bytes. A table maps each
 * item kind to a save function, a line reader and, where the header has further fields, a reader
 * of that tail. The save functions announce the line count in the header, and the line readers
 * find their place by comparing LineNo with it, so both sides of a kind must change together. What
 * one line leaves for later ones, such as the name, the prepared graphic or the read mode, is kept
 * in the read context.
 */
#include "document/formats/zvf/zvfitemrecords.h"

#include "document/formats/zvf/markerzvf.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfstylerefs.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvlabel.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvseq.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

using namespace vlx::model;

// --- the read context ---

TZVCodePage TZVFItemReadContext::CodePage() const {
  // Without a style sheet there is no default code page, and 0 is passed on in its place.
  const TZVStyle* style = Data.GetZVStyle();
  return style ? style->DefCodePage : 0;
}

void TZVFItemReadContext::AddWarning(TZVFWarning aWarning) const { ReportZVFWarning(aWarning); }

// Names follow the flag UTF8Complete, while DecodeString follows UTF8Strings. The two can differ
// in one stream, so the functions are not interchangeable.
QString TZVFItemReadContext::DecodeName(const QByteArray& aLine) const {
  return ZvfStrToWide(aLine, UTF8Complete, CodePage());
}

QString TZVFItemReadContext::DecodeString(const QByteArray& aLine) const {
  return ZvfStrToWide(aLine, UTF8Strings, CodePage());
}

// --- extra-property lines ---

QByteArray ZvfExtraIntLine(const QByteArray& aName, std::int64_t aValue) {
  // The reader splits a line at its first "=", so a name must not contain one; a value may.
  return aName + '=' + QByteArray::number(aValue);
}

// ZvfUtf8Str encodes line breaks, which keeps the value on one line and the announced line count
// right.
QByteArray ZvfExtraStrLine(const QByteArray& aName, const QString& aValue) { return aName + '=' + ZvfUtf8Str(aValue); }

namespace {

using P = TZVExtraItemProperty;
using SP = TZVExtraItemStrProperty;

QByteArray IntLine(P aProp, std::int64_t aValue) { return ZvfExtraIntLine(ZVFExtraPropertyName(aProp), aValue); }
QByteArray StrLine(SP aProp, const QString& aValue) { return ZvfExtraStrLine(ZVFExtraStrPropertyName(aProp), aValue); }

// Writes just the values that differ from the defaults tested here, for example no line for a
// Spacing of 1. A record without a line leaves the property as the new item has it, so a changed
// default also changes how stored documents read.
void RectLines(const TZVRectItemInfo& r, QList<QByteArray>& aLines) {
  if (r.VShift != 0) aLines << IntLine(P::zvepVShift, r.VShift);
  if (r.VShiftAbs) aLines << IntLine(P::zvepVShiftAbs, 1);
  if (r.Spacing != 1) aLines << IntLine(P::zvepSpacing, r.Spacing);
  if (r.BorderWidth != 0) aLines << IntLine(P::zvepBorderWidth, r.BorderWidth);
  if (r.BorderColor != 0) aLines << IntLine(P::zvepBorderColor, r.BorderColor);
  if (r.BackgroundColor != clNone) aLines << IntLine(P::zvepColor, r.BackgroundColor);
  if (r.OuterHSpacing != 0) aLines << IntLine(P::zvepOuterHSpacing, r.OuterHSpacing);
  if (r.OuterVSpacing != 0) aLines << IntLine(P::zvepOuterVSpacing, r.OuterVSpacing);
}

void GraphicLines(const TZVGraphicItemInfo& g, QList<QByteArray>& aLines) {
  // Graphics are resizable unless a line says 0. Controls are the other way round: ControlLines
  // writes a 1 when the property is on.
  if (!g.Resizable) aLines << IntLine(P::zvepResizable, 0);
  if (g.ImageWidth > 0) aLines << IntLine(P::zvepImageWidth, g.ImageWidth);
  if (g.ImageHeight > 0) aLines << IntLine(P::zvepImageHeight, g.ImageHeight);
  if (g.MinHeightOnPage > 0) aLines << IntLine(P::zvepMinHeightOnPage, g.MinHeightOnPage);
  if (g.NoHTMLImageSize) aLines << IntLine(P::zvepNoHTMLImageSize, 1);
  if (g.Interval > 0) aLines << IntLine(P::zvepAnimationInterval, g.Interval);
  if (g.Shared()) aLines << IntLine(P::zvepShared, 1);
  const TZVGraphic* image = g.Image();
  // Transparency is stored for bitmaps alone. Other graphics need no line, because GivePicture
  // switches it on for them when they are read.
  if (image && dynamic_cast<const TZVBitmap*>(image) && g.GraphicHolder().Transparent()) {
    aLines << IntLine(P::zvepTransparent, 1);
    // The colour matters in fixed mode only. A transparent bitmap with a fixed colour therefore
    // gives three lines (transparent, mode 1, colour), and one in the other mode gives two
    // (transparent, mode 0).
    const int mode = g.GraphicHolder().TransparentMode() == TTransparentMode::tmFixed ? 1 : 0;
    aLines << IntLine(P::zvepTransparentMode, mode);
    if (mode == 1) aLines << IntLine(P::zvepTransparentColor, g.GraphicHolder().TransparentColor());
  }
  if (!g.ImageFileName.isEmpty()) aLines << StrLine(SP::zvespImageFileName, g.ImageFileName);
  if (!g.Alt.isEmpty()) aLines << StrLine(SP::zvespAlt, g.Alt);
}

void ControlLines(const TZVControlItemInfo& c, QList<QByteArray>& aLines) {
  if (c.MinHeightOnPage > 0) aLines << IntLine(P::zvepMinHeightOnPage, c.MinHeightOnPage);
  if (c.Resizable) aLines << IntLine(P::zvepResizable, 1);
  if (!c.Visible) aLines << IntLine(P::zvepVisible, 0);
  if (c.Shared()) aLines << IntLine(P::zvepShared, 1);
  // These two names are written as literals, not looked up through the property enumerations. Like
  // the others they appear only when the value differs from the default, here a width of 0 and a
  // scalable control.
  if (c.PercentWidth != 0) aLines << ZvfExtraStrLine("percentwidth", QString::number(c.PercentWidth));
  if (!c.DPIScalable) aLines << ZvfExtraIntLine("dpiscalable", 0);
}

}  // namespace

// The class tests are not exclusive: an item collects the lines of each class it belongs to, so a
// picture gets the rectangle lines and then the graphic lines. Callers put the size of the list
// into the header's line count, so one entry must stay one line.
QList<QByteArray> ZvfExtraPropertyLines(const TCustomZVItemInfo& aItem) {
  QList<QByteArray> lines;
  if (!aItem.Hint.isEmpty()) lines << StrLine(SP::zvespHint, aItem.Hint);
  if (const auto* nt = dynamic_cast<const TZVNonTextItemInfo*>(&aItem)) {
    if (nt->DeleteProtect) lines << IntLine(P::zvepDeleteProtect, 1);
    if (nt->Hidden) lines << IntLine(P::zvepHidden, 1);
  }
  if (const auto* r = dynamic_cast<const TZVRectItemInfo*>(&aItem)) RectLines(*r, lines);
  if (const auto* g = dynamic_cast<const TZVGraphicItemInfo*>(&aItem)) GraphicLines(*g, lines);
  if (const auto* b = dynamic_cast<const TZVBulletItemInfo*>(&aItem)) {
    if (b->NoHTMLImageSize) lines << IntLine(P::zvepNoHTMLImageSize, 1);
    if (!b->Alt.isEmpty()) lines << StrLine(SP::zvespAlt, b->Alt);
  }
  if (const auto* m = dynamic_cast<const TZVMarkerItemInfo*>(&aItem)) lines << ZvfMarkerExtraLines(m->Marker);
  if (const auto* c = dynamic_cast<const TZVControlItemInfo*>(&aItem)) ControlLines(*c, lines);
  // Labels and equations deliver their own name and value pairs, which are written as string lines
  // after the common ones.
  TZVFExtraLines own;
  if (const auto* l = dynamic_cast<const TZVLabelItemInfo*>(&aItem)) l->GetExtraZVFProperties(own);
  if (const auto* m = dynamic_cast<const TZVMathItemInfo*>(&aItem)) m->GetExtraZVFProperties(own);
  for (const auto& [name, value] : own) lines << ZvfExtraStrLine(name, value);
  return lines;
}

// Looks the name up among the integer properties, then the string properties, and hands an unknown
// name to the item as a custom property. Nothing here fails the read: a line without "=" is
// skipped. For "dpiscalable=0" the name is "dpiscalable" and the value "0".
void ReadZVFExtraPropertyLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, bool aUTF8Strings,
                              TZVCodePage aCodePage) {
  const qsizetype eq = aLine.indexOf('=');
  if (eq < 0) return;
  const QByteArray name = aLine.left(eq);
  const QByteArray value = aLine.mid(eq + 1);
  TZVExtraItemProperty prop;
  TZVExtraItemStrProperty strProp;
  if (FindZVFExtraProperty(name, prop)) {
    bool ok = false;
    int v = AnsiToUnicodeCP(0, value).trimmed().toInt(&ok);
    // Text that is not a number, an empty value and a number outside the int range all read as 0.
    if (!ok) v = 0;
    aItem.SetExtraIntProperty(prop, v);
  } else if (FindZVFExtraStrProperty(name, strProp)) {
    aItem.SetExtraStrProperty(strProp, ZvfStrToWide(value, aUTF8Strings, aCodePage));
  } else {
    aItem.SetExtraCustomProperty(name, ZvfStrToWide(value, aUTF8Strings, aCodePage));
  }
}

// --- headers ---

namespace {

// Builds the six fields common to all kinds: style number, line count, paragraph reference,
// options, read type and tag. The tag is quoted, or a plain 0 when empty, so the fields stay
// separable by spaces. The two "IgnoreForce" flags let a kind keep its own paragraph reference or
// options even when the context asks for ForceSameAsPrev.
QByteArray HeaderStart(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext, int aLineCount, int aReadType,
                       bool aParaIgnoresForce, bool aOptionsIgnoreForce) {
  const bool force = aContext.ForceSameAsPrev;
  // A negative ParaNo is never combined with the forced form.
  const QByteArray paraRef =
      ZvfItemParaStyleRef(aContext.ParaNo, aContext.Data, force && !aParaIgnoresForce && aContext.ParaNo >= 0);
  const std::uint8_t options = ZVFNonTextItemOptions(aItem.ItemOptions, force && !aOptionsIgnoreForce, true);
  return QByteArray::number(aItem.StyleNo) + ' ' + QByteArray::number(aLineCount) + ' ' + paraRef + ' ' +
         QByteArray::number(options) + ' ' + QByteArray::number(aReadType) + ' ' + ZvfQuotedUtf8Str(aItem.Tag);
}

}  // namespace

// The space before the tail is written even when the tail is empty, as it is for tables.
QByteArray ZvfItemHeader(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext, int aLineCount, int aReadType,
                         const QByteArray& aTail, bool aParaIgnoresForce, bool aOptionsIgnoreForce) {
  return HeaderStart(aItem, aContext, aLineCount, aReadType, aParaIgnoresForce, aOptionsIgnoreForce) + ' ' + aTail;
}

// For kinds whose header ends with the tag: no tail and no space after it. ForceSameAsPrev applies
// to both the paragraph reference and the options.
QByteArray ZvfItemHeaderSixFields(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext, int aLineCount,
                                  int aReadType) {
  return HeaderStart(aItem, aContext, aLineCount, aReadType, false, false);
}

void WriteZvfLines(vlx::rtl::TStream& aStream, const QList<QByteArray>& aLines) {
  for (const QByteArray& line : aLines) WriteLineToStream(aStream, line);
}

namespace {

// Tells whether the optional tail fields are absent. The line may end at the terminating 0 or at a
// CR or LF left in it.
bool AtLineEnd(const char* p) { return *p == 0 || *p == 13 || *p == 10; }

// An item that is not a rectangle item has no alignment and writes 0, so the field is present in
// either case.
QByteArray VAlignTail(const TCustomZVItemInfo& aItem) {
  const auto* r = dynamic_cast<const TZVRectItemInfo*>(&aItem);
  return QByteArray::number(r ? static_cast<int>(r->VAlign) : 0);
}

// Checks the range before the cast, so that a stored number cannot become a value outside the
// enumeration.
bool ToVAlign(int aValue, TZVVAlign& aAlign) {
  if (aValue < 0 || aValue > static_cast<int>(TZVVAlign::zvvaRight)) return false;
  aAlign = static_cast<TZVVAlign>(aValue);
  return true;
}

}  // namespace

// A header without the field means baseline. A malformed or out-of-range number returns false
// before the item is touched. For an item that is not a rectangle item the field is still parsed
// and checked, then dropped.
bool ReadZvfVAlignTail(TCustomZVItemInfo& aItem, const char*& p) {
  auto* r = dynamic_cast<TZVRectItemInfo*>(&aItem);
  TZVVAlign align = TZVVAlign::zvvaBaseline;
  if (!AtLineEnd(p)) {
    int v = 0;
    if (!ParseZvfInt(p, v) || !ToVAlign(v, align)) return false;
  }
  if (r) r->VAlign = align;
  return true;
}

// --- pictures ---

void SaveZvfPictureRecord(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext,
                          const QList<QByteArray>& aExtraLines) {
  // The cast is unchecked: the record must be registered for, or called with, graphic items only.
  const auto& g = static_cast<const TZVGraphicItemInfo&>(aItem);
  vlx::rtl::TStream& s = aContext.Stream;
  const bool bodies = aContext.Options.Contains(TZVFOption::zvfoSavePicturesBody);
  const int count = static_cast<int>(aExtraLines.size());
  // Without bodies the record is the name and the extra lines, hence count + 1. The read type
  // tells the reader that it has to ask for the picture by this name.
  if (!bodies) {
    WriteLineToStream(s, ZvfItemHeader(aItem, aContext, count + 1, ZVFReadTypeNoBody, VAlignTail(aItem)));
    WriteLineToStream(s, ZvfUtf8Str(aContext.Name));
    WriteZvfLines(s, aExtraLines);
    return;
  }
  const bool binary = aContext.Binary();
  WriteLineToStream(
      s, ZvfItemHeader(aItem, aContext, count + 3, binary ? ZVFReadTypeBinary : ZVFReadTypeText, VAlignTail(aItem)));
  WriteLineToStream(s, ZvfUtf8Str(aContext.Name));
  const TZVGraphic* image = g.Image();
  // An item without a picture is stored with the style's placeholder picture. If there is no
  // placeholder either, the class line is empty, but it is still written to keep the count right.
  if (!image) {
    const TZVStyle* style = aContext.Data.GetZVStyle();
    image = style ? style->InvalidPicture() : nullptr;
  }
  WriteLineToStream(s, image ? image->GraphicClass().Name().toLatin1() : QByteArray());
  WriteZvfLines(s, aExtraLines);
  // Raw bytes may contain line ends, so the binary form carries its size in front instead of
  // ending as a line does.
  if (binary) WriteSizedGraphic(s, image);
  else WriteLineToStream(s, GraphicToHexStr(image));
}

namespace {

// Both adjustments have to come before SetImage, because the item takes over the graphic there and
// the pointer is empty afterwards.
void GivePicture(TZVGraphicItemInfo& aItem, std::unique_ptr<TZVGraphic> aGraphic, TZVFItemReadContext& aContext) {
  if (aGraphic && !dynamic_cast<TZVBitmap*>(aGraphic.get())) aGraphic->SetTransparent(true);
  if (aGraphic && dynamic_cast<TZVMetafile*>(aGraphic.get())) GlobalGraphicHandler().AfterLoadMetafile(*aGraphic);
  aItem.SetImage(std::move(aGraphic), &aContext.Data);
}

// Turns the data line into the item's picture. True means that the reading goes on, even if the
// picture had to be replaced by a placeholder; false ends it. The graphic prepared from the class
// line is taken out of the context here, so it cannot serve a later item.
bool ReadPictureData(TZVGraphicItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& aContext) {
  const bool binary = aContext.ReadType == ZVFReadTypeBinary;
  std::unique_ptr<TZVGraphic> graphic = std::move(aContext.Graphic);
  // A picture that saved no bytes (a placeholder without its picture) is a damaged picture, not
  // an unknown format: the item stays and the reading goes on.
  bool raised = aLine.isEmpty();
  if (raised) {
    graphic.reset();
  } else {
    try {
      // If the class line gave a graphic, the data must load into that one; there is no second try
      // by detecting the format. Without it the format is found from the data. A load that
      // succeeds but leaves the graphic empty counts as failed.
      if (graphic) {
        const bool loaded = binary ? LoadGraphicFromBytes(aLine, *graphic) : LoadGraphicFromHex(aLine, *graphic);
        if (!loaded || graphic->Empty()) graphic.reset();
      } else {
        graphic = binary ? CreateGraphicFromBytes(aLine) : CreateGraphicFromHex(aLine);
      }
    } catch (const vlx::rtl::EAssertionFailed&) {
      // Stands before the general handler, so that a failed assertion leaves this function instead
      // of passing for a damaged picture.
      throw;
    } catch (const vlx::rtl::Exception&) {
      graphic.reset();
      raised = true;
    }
  }
  if (graphic) {
    GivePicture(aItem, std::move(graphic), aContext);
    return true;
  }
  // The item gets a clone, because it owns its image and the style keeps its placeholder. Without
  // a style or placeholder the item's image stays as it was.
  const TZVStyle* style = aContext.Data.GetZVStyle();
  if (style && style->InvalidPicture())
    aItem.SetImage(GlobalGraphicHandler().Clone(style->InvalidPicture()), &aContext.Data);
  // Data that raised or was empty gives a warning, and the reading goes on. Data that simply was
  // not recognised also warns, but goes on only with zvfoIgnoreUnknownPicFmt.
  if (raised) {
    aContext.AddWarning(TZVFWarning::zvfwInvalidPicture);
    return true;
  }
  aContext.AddWarning(TZVFWarning::zvfwUnknownPicFmt);
  return aContext.Options.Contains(TZVFOption::zvfoIgnoreUnknownPicFmt);
}

}  // namespace

// Takes one body line by its position: the name, then the class, the extra lines and the data.
// Without a body there is neither class nor data line, so the lines after the name are extras.
bool ReadZvfPictureLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& aContext) {
  auto& g = static_cast<TZVGraphicItemInfo&>(aItem);
  if (aContext.LineNo == 0) {
    aContext.Name = aContext.DecodeName(aLine);
  } else if (aContext.ReadType == ZVFReadTypeNoBody) {
    ReadZVFExtraPropertyLine(aItem, aLine, aContext.UTF8Strings, aContext.CodePage());
  } else if (aContext.LineNo == 1) {
    // With zvfoIgnoreGraphicClasses, or for a class name that is not known, no graphic is prepared
    // and ReadPictureData finds the format from the bytes.
    if (!aContext.Options.Contains(TZVFOption::zvfoIgnoreGraphicClasses))
      if (const TZVGraphicClass* cls = GlobalGraphicHandler().GetGraphicClass(QString::fromLatin1(aLine)))
        aContext.Graphic = TZVGraphicHandler::CreateGraphic(cls);
  } else if (!aContext.LastLine()) {
    ReadZVFExtraPropertyLine(aItem, aLine, aContext.UTF8Strings, aContext.CodePage());
  }
  if (aContext.ReadType == ZVFReadTypeBinary && aContext.LineNo == aContext.LineCount - 2)
    aContext.ReadMode = TZVFReadMode::rmBeforeBinary;
  if (!aContext.LastLine()) return true;
  if (aContext.ReadType == ZVFReadTypeNoBody) {
    if (aContext.LineNo == 0 && aContext.LineCount > 1) return true;
    // A picture stored by name alone is requested from the root events. If there are none, or they
    // return nothing, the item is kept without it and the read does not fail.
    if (TZVDataRootEvents* events = aContext.Data.RootEvents())
      if (auto graphic = events->ZVFPictureNeeded(aContext.Name, &aItem)) GivePicture(g, std::move(graphic), aContext);
    return true;
  }
  if (aContext.LineNo < 2) return true;  // a damaged count: no data line
  return ReadPictureData(g, aLine, aContext);
}

// --- the model's kinds ---

namespace {

std::int32_t StyleRefIndexOf(const TCustomZVItemInfo& aItem) { return aItem.AssociatedTextStyleNo(); }

// The tail is colour, style and width. A break has no name line, so the line count is just the
// number of extras. Both flags are true: ForceSameAsPrev changes neither its paragraph reference
// nor its options.
void SaveBreak(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& b = static_cast<const TZVBreakItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  const QByteArray tail = QByteArray::number(b.Color) + ' ' + QByteArray::number(static_cast<int>(b.Style)) + ' ' +
                          QByteArray::number(b.LineWidth);
  WriteLineToStream(c.Stream,
                    ZvfItemHeader(aItem, c, static_cast<int>(extras.size()), ZVFReadTypeText, tail, true, true));
  WriteZvfLines(c.Stream, extras);
}

bool ReadBreakTail(TCustomZVItemInfo& aItem, const char*& p, TZVFItemReadContext& c) {
  auto& b = static_cast<TZVBreakItemInfo&>(aItem);
  // A header that ends after the tag stands for a plain line: no colour of its own, and one pixel
  // wide converted to the style's units, or 1 without a style sheet.
  if (AtLineEnd(p)) {
    b.Color = clNone;
    b.Style = TZVBreakStyle::zvbsLine;
    const TZVStyle* style = c.Data.GetZVStyle();
    b.LineWidth = style ? style->StandardPixelsToUnits(1) : 1;
    return true;
  }
  int color = 0, kind = 0, width = 0;
  if (!ParseZvfInt(p, color) || !ParseZvfInt(p, kind) || !ParseZvfInt(p, width)) return false;
  // The kind is checked before the first assignment, so a rejected tail leaves the break
  // unchanged.
  if (kind < 0 || kind > static_cast<int>(TZVBreakStyle::zvbsDashed)) return false;
  b.Color = color;
  b.Style = static_cast<TZVBreakStyle>(kind);
  b.LineWidth = width;
  return true;
}

// For kinds without a name or data line, where each body line is an extra property.
bool ReadExtrasOnly(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  return true;
}

// A tab is its header alone, with a line count of 0. The tail refers to its text style, by name if
// zvfoUseStyleNames is set and there is a style sheet to take the name from, else by number.
void SaveTab(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const TZVStyle* style = c.Data.GetZVStyle();
  const bool names = c.Options.Contains(TZVFOption::zvfoUseStyleNames);
  const QByteArray tail =
      style ? ZvfTextStyleRef(*style, names, StyleRefIndexOf(aItem)) : QByteArray::number(StyleRefIndexOf(aItem));
  WriteLineToStream(c.Stream, ZvfItemHeader(aItem, c, 0, ZVFReadTypeText, tail, true, false));
}

bool ReadTabTail(TCustomZVItemInfo& aItem, const char*& p, TZVFItemReadContext& c) {
  // No tail leaves the associated text style as the item has it.
  if (AtLineEnd(p)) return true;
  const TZVStyle* style = c.Data.GetZVStyle();
  int styleNo = 0;
  bool nameUsed = false;
  // A name can be resolved only against a style sheet; without one the field has to be a number.
  if (style) {
    if (!ParseZvfTextStyleRef(*style, p, styleNo, nameUsed, c.UTF8Complete)) return false;
  } else if (!ParseZvfInt(p, styleNo)) {
    return false;
  }
  // The flag is only ever set, not cleared, so one reference by name is enough to mark the
  // context.
  if (nameUsed) c.AssStyleNameUsed = true;
  aItem.SetAssociatedTextStyleNo(styleNo);
  return true;
}

void SaveMarker(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& m = static_cast<const TZVMarkerItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  const TZVStyle* style = c.Data.GetZVStyle();
  // The tail writer takes the style sheet by reference, so an empty sheet stands in when the
  // document has none.
  static const TZVStyle empty;
  const QByteArray tail =
      ZvfMarkerHeaderTail(m.Marker, style ? *style : empty, c.Options.Contains(TZVFOption::zvfoUseStyleNames));
  WriteLineToStream(c.Stream,
                    ZvfItemHeader(aItem, c, static_cast<int>(extras.size()), ZVFReadTypeText, tail, true, true));
  WriteZvfLines(c.Stream, extras);
}

// The marker is filled in place while the tail is parsed, so after a false result it may hold part
// of the fields.
bool ReadMarkerTail(TCustomZVItemInfo& aItem, const char*& p, TZVFItemReadContext& c) {
  auto& m = static_cast<TZVMarkerItemInfo&>(aItem);
  const TZVStyle* style = c.Data.GetZVStyle();
  static const TZVStyle empty;
  bool nameUsed = false;
  if (!ReadZvfMarkerHeaderTail(p, m.Marker, style ? *style : empty, c.UTF8Strings, nameUsed)) return false;
  if (nameUsed) c.AssStyleNameUsed = true;
  return true;
}

void SaveBullet(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& b = static_cast<const TZVBulletItemInfo&>(aItem);
  const auto* h = dynamic_cast<const TZVHotspotItemInfo*>(&aItem);
  QList<QByteArray> lines;
  // The bullet header has no alignment field, so an alignment other than baseline is stored as an
  // extra line.
  if (!h && b.VAlign != TZVVAlign::zvvaBaseline) lines << IntLine(P::zvepVAlign, static_cast<int>(b.VAlign));
  lines << ZvfExtraPropertyLines(aItem);
  // An image list is stored as its tag, 0 when there is none, and the reader asks the root events
  // for the list by that number. Tag 7 with image 3 gives "7 3"; a hotspot with hot image 4 gives
  // "7 3 4".
  QByteArray tail = QByteArray::number(b.ImageList ? b.ImageList->Tag() : 0) + ' ' + QByteArray::number(b.ImageIndex);
  if (h) tail += ' ' + QByteArray::number(h->HotImageIndex);
  WriteLineToStream(c.Stream, ZvfItemHeader(aItem, c, static_cast<int>(lines.size()) + 1, ZVFReadTypeText, tail));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteZvfLines(c.Stream, lines);
}

// Without a list there is nothing to compare with, and the index passes. In a list of 5 images the
// index 7 gives a warning, then becomes 0 with zvfoConvLargeImageIdxToZero or fails the read
// without it.
bool CheckImageIndex(IZVImageList* aList, int& aIndex, TZVFItemReadContext& c) {
  if (!aList || aIndex < aList->Count()) return true;
  c.AddWarning(TZVFWarning::zvfwConvLargeImageIdx);
  if (!c.Options.Contains(TZVFOption::zvfoConvLargeImageIdxToZero)) return false;
  aIndex = 0;
  return true;
}

bool ReadBulletTail(TCustomZVItemInfo& aItem, const char*& p, TZVFItemReadContext& c) {
  auto& b = static_cast<TZVBulletItemInfo&>(aItem);
  int tag = 0;
  if (!ParseZvfInt(p, tag) || !ParseZvfInt(p, b.ImageIndex)) return false;
  // The list has to be known before the indexes can be checked against its size.
  if (TZVDataRootEvents* events = c.Data.RootEvents()) b.ImageList = events->ZVFImageListNeeded(tag);
  if (!CheckImageIndex(b.ImageList, b.ImageIndex, c)) return false;
  if (auto* h = dynamic_cast<TZVHotspotItemInfo*>(&aItem)) {
    // A hotspot without a third field shows the same image when hot. The normal index was checked
    // before this, so a value already corrected to 0 is copied as 0.
    if (AtLineEnd(p)) h->HotImageIndex = h->ImageIndex;
    else if (!ParseZvfInt(p, h->HotImageIndex)) return false;
    if (!CheckImageIndex(b.ImageList, h->HotImageIndex, c)) return false;
  }
  return true;
}

// For records made of a name line followed by extra lines only. The name goes to the context, not
// to the item.
bool ReadNameThenExtras(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  if (c.LineNo == 0) c.Name = c.DecodeName(aLine);
  else ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  return true;
}

void SaveControl(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& ctl = static_cast<const TZVControlItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  const TZVControlData* data = ctl.Control();
  // An opaque control read with its bytes keeps them, whatever the options: it cannot be made again.
  const bool bodies = c.Options.Contains(TZVFOption::zvfoSaveControlsBody) || (data && !data->ComponentBytes.isEmpty());
  const int count = static_cast<int>(extras.size());
  // The short form holds the name and the extras; the full form adds the class name and the data,
  // hence count + 1 against count + 3.
  if (!bodies) {
    WriteLineToStream(c.Stream, ZvfItemHeader(aItem, c, count + 1, ZVFReadTypeNoBody, VAlignTail(aItem)));
    WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
    WriteZvfLines(c.Stream, extras);
    return;
  }
  const bool binary = c.Binary();
  WriteLineToStream(
      c.Stream, ZvfItemHeader(aItem, c, count + 3, binary ? ZVFReadTypeBinary : ZVFReadTypeText, VAlignTail(aItem)));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteLineToStream(c.Stream, data ? data->ClassName.toLatin1() : QByteArray());
  WriteZvfLines(c.Stream, extras);
  // An item without a control still writes its data part, made from empty control data, because
  // the header has already announced it.
  static const TZVControlData none;
  if (binary) WriteSizedControl(c.Stream, data ? *data : none);
  else WriteLineToStream(c.Stream, ControlToHexStr(data ? *data : none));
}

bool ReadControlLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  auto& ctl = static_cast<TZVControlItemInfo&>(aItem);
  if (c.LineNo == 0) {
    c.Name = c.DecodeName(aLine);
    return true;
  }
  if (c.ReadType == ZVFReadTypeNoBody) {
    // Controls are not made on request here: without its bytes the item is not valid and is dropped.
    ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
    return true;
  }
  if (c.LineNo == 1) {
    // The control is created on the class line, so that the data line has an object to fill and
    // extra lines in between find it in place.
    auto data = std::make_unique<TZVControlData>();
    data->ClassName = QString::fromLatin1(aLine);
    ctl.SetControl(std::move(data));
  } else if (!c.LastLine()) {
    ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  }
  // Raw bytes follow the last but one line. With no extras the count is 3 and this is the class
  // line itself, so the test cannot sit in the branch for extras.
  if (c.ReadType == ZVFReadTypeBinary && c.LineNo == c.LineCount - 2) c.ReadMode = TZVFReadMode::rmBeforeBinary;
  // Nothing more to do before the last line, when a short count leaves no data line, or when no
  // control was created.
  if (!c.LastLine() || c.LineNo < 2 || !ctl.Control()) return true;
  TZVControlData& data = *ctl.Control();
  // A copy, so that the name handed to the loader is separate from the object being filled.
  const QString className = data.ClassName;
  const bool ok = c.ReadType == ZVFReadTypeBinary ? LoadControlFromBytes(aLine, data, className)
                                                  : LoadControlFromHex(aLine, data, className);
  if (!ok) return false;
  // The class is not instantiated: the control stays opaque.
  c.AddWarning(TZVFWarning::zvfwUnknownCtrls);
  return true;
}

// --- labels and the kinds built on them ---

QList<QByteArray> LabelLines(const TZVLabelItemInfo& aLabel, TZVFItemSaveContext& c) {
  // These four lines are a block shared by labels, sequences, note references and notes: text
  // style, minimal width, alignment, protection. ReadLabelLine takes them by the same positions, 0
  // to 3. The kinds place the block differently, so each reader subtracts its own first line
  // number.
  const TZVStyle* style = c.Data.GetZVStyle();
  const bool names = c.Options.Contains(TZVFOption::zvfoUseStyleNames);
  return {style ? ZvfTextStyleRef(*style, names, aLabel.TextStyleNo()) : QByteArray::number(aLabel.TextStyleNo()),
          QByteArray::number(aLabel.MinWidth()), QByteArray::number(static_cast<int>(aLabel.Alignment())),
          aLabel.ProtectTextStyleNo ? QByteArrayLiteral("protect") : QByteArrayLiteral("no-protect")};
}

// A decimal number of a label, sequence or note line; anything else fails the read.
std::int32_t StrictInt(const QByteArray& aLine) {
  const char* p = aLine.constData();
  int v = 0;
  // ParseZvfInt skips one space after the number, so "12 " is accepted. For "12 3" the value is 12
  // but the cursor stops at "3", and the line is refused.
  if (!ParseZvfInt(p, v) || *p != 0)
    throw vlx::rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(aLine)));
  return v;
}

// Label line aIndex (0 to 3).
void ReadLabelLine(TZVLabelItemInfo& aLabel, int aIndex, const QByteArray& aLine, TZVFItemReadContext& c) {
  // There is no result to return, so bad values are raised as EConvertError, unlike the header
  // tails, which answer false.
  switch (aIndex) {
    case 0: {
      const TZVStyle* style = c.Data.GetZVStyle();
      const char* p = aLine.constData();
      int styleNo = 0;
      bool byName = false;
      // With a style sheet the line may hold a name or a number; without one it can only be a
      // number.
      const bool ok =
          style ? ParseZvfTextStyleRef(*style, p, styleNo, byName, c.UTF8Complete) : ParseZvfInt(p, styleNo);
      if (!ok) throw vlx::rtl::EConvertError(QStringLiteral("Invalid text style of a label"));
      if (byName) c.AssStyleNameUsed = true;
      aLabel.SetTextStyleNo(styleNo);
      break;
    }
    case 1: aLabel.SetMinWidth(StrictInt(aLine)); break;
    case 2: {
      const int alignment = StrictInt(aLine);
      // The range is checked before the cast; taCenter is the highest ordinal accepted.
      if (alignment < 0 || alignment > static_cast<int>(TAlignment::taCenter))
        throw vlx::rtl::EConvertError(QStringLiteral("Invalid alignment of a label"));
      aLabel.SetAlignment(static_cast<TAlignment>(alignment));
      break;
    }
    // Only the exact word "protect" switches the protection on; other text, an empty line
    // included, switches it off.
    case 3: aLabel.ProtectTextStyleNo = aLine == "protect"; break;
  }
}

void SaveLabel(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& label = static_cast<const TZVLabelItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  WriteLineToStream(c.Stream,
                    ZvfItemHeader(aItem, c, static_cast<int>(extras.size()) + 6, ZVFReadTypeText, VAlignTail(aItem)));
  WriteLineToStream(c.Stream, ZvfUtf8Str(label.Text()));
  WriteZvfLines(c.Stream, LabelLines(label, c));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteZvfLines(c.Stream, extras);
}

bool ReadLabelRecordLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  auto& label = static_cast<TZVLabelItemInfo&>(aItem);
  if (c.LineNo == 0) label.SetText(c.DecodeString(aLine));
  else if (c.LineNo <= 4) ReadLabelLine(label, c.LineNo - 1, aLine, c);
  else if (c.LineNo == 5) {
    c.Name = c.DecodeName(aLine);
    // The label gets its parent once its text and label block have been set, and before the extra
    // lines are applied.
    label.SetParentZVData(&c.Data);
  } else {
    ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  }
  return true;
}

void SaveSequence(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& seq = static_cast<const TZVSeqItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  // The ten fixed lines are the four sequence fields, the four label lines, the name and the
  // format string. The order has to match the cases in ReadSequenceLine.
  WriteLineToStream(c.Stream,
                    ZvfItemHeader(aItem, c, static_cast<int>(extras.size()) + 10, ZVFReadTypeText, VAlignTail(aItem)));
  WriteLineToStream(c.Stream, ZvfUtf8Str(seq.SeqName));
  WriteLineToStream(c.Stream, QByteArray::number(seq.NumberTypeOrdinal()));
  WriteLineToStream(c.Stream, seq.Reset ? "1" : "0");
  WriteLineToStream(c.Stream, QByteArray::number(seq.StartFrom));
  WriteZvfLines(c.Stream, LabelLines(seq, c));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteLineToStream(c.Stream, ZvfUtf8Str(seq.FormatString));
  WriteZvfLines(c.Stream, extras);
}

bool ReadSequenceLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  auto& seq = static_cast<TZVSeqItemInfo&>(aItem);
  switch (c.LineNo) {
    case 0: seq.SeqName = c.DecodeString(aLine); break;
    case 1: seq.SetNumberTypeOrdinal(StrictInt(aLine)); break;
    case 2: seq.Reset = aLine != "0"; break;
    case 3: seq.StartFrom = StrictInt(aLine); break;
    case 4:
    case 5:
    case 6:
    case 7: ReadLabelLine(seq, c.LineNo - 4, aLine, c); break;
    case 8:
      c.Name = c.DecodeName(aLine);
      seq.SetParentZVData(&c.Data);
      break;
    case 9: seq.FormatString = c.DecodeString(aLine); break;
    default: ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  }
  return true;
}

void SaveNoteReference(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& label = static_cast<const TZVLabelItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  // Five fixed lines: the label block and the name. The text is not stored, because the reader
  // takes it from the document that holds the reference.
  WriteLineToStream(c.Stream,
                    ZvfItemHeader(aItem, c, static_cast<int>(extras.size()) + 5, ZVFReadTypeText, VAlignTail(aItem)));
  WriteZvfLines(c.Stream, LabelLines(label, c));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteZvfLines(c.Stream, extras);
}

bool ReadNoteReferenceLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  auto& label = static_cast<TZVLabelItemInfo&>(aItem);
  if (c.LineNo <= 3) {
    ReadLabelLine(label, c.LineNo, aLine, c);
  } else if (c.LineNo == 4) {
    c.Name = c.DecodeName(aLine);
    label.SetParentZVData(&c.Data);
    // The displayed text comes from the document being read, not from the record, so it follows
    // that document's note.
    label.SetText(c.Data.GetNoteText());
  } else {
    ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  }
  return true;
}

void SaveNote(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const auto& note = static_cast<const TCustomZVNoteItemInfo&>(aItem);
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  const bool binary = c.Binary();
  vlx::rtl::TBytesStream document;
  // The note's document is written to memory before the header. A failure is therefore raised
  // while the record has not been started, and the binary form can put the size in front of the
  // bytes.
  if (!SaveZVFToStream(note.Document(), document, false, clNone, nullptr, nullptr, false))
    throw vlx::rtl::EWriteError(QStringLiteral("The note's document could not be written"));
  WriteLineToStream(c.Stream, ZvfItemHeader(aItem, c, static_cast<int>(extras.size()) + 8,
                                            binary ? ZVFReadTypeBinary : ZVFReadTypeText, VAlignTail(aItem)));
  WriteZvfLines(c.Stream, LabelLines(note, c));
  WriteLineToStream(c.Stream, note.Reset ? "1" : "0");
  WriteLineToStream(c.Stream, QByteArray::number(note.StartFrom));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteZvfLines(c.Stream, extras);
  if (binary) WriteSizedBytes(c.Stream, document.Bytes());
  else WriteLineToStream(c.Stream, StrToHexStr(document.Bytes()));
}

bool ReadNoteLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  auto& note = static_cast<TCustomZVNoteItemInfo&>(aItem);
  if (c.ReadType == ZVFReadTypeBinary && c.LineNo == c.LineCount - 2) c.ReadMode = TZVFReadMode::rmBeforeBinary;
  if (c.LastLine() && c.LineNo >= 7) {
    QByteArray bytes;
    if (c.ReadType == ZVFReadTypeBinary) {
      bytes = aLine;
    } else {
      vlx::rtl::TBytesStream decoded;
      if (!HexStrToStream(aLine, decoded)) return false;
      bytes = decoded.Bytes();
    }
    TZVNoteData& document = note.Document();
    // The state marks the note's document as loading inside another read. It is removed afterwards
    // only if it was not set before, so that an outer user of the same state keeps it.
    const bool wasSubDoc = document.State.Contains(TZVState::zvstLoadingAsSubDoc);
    document.State.Include(TZVState::zvstLoadingAsSubDoc);
    vlx::rtl::TBytesStream in(bytes);
    TColor color = clNone;
    TZVFReadResult result;
    // Nested in the read of this record: the warnings go to that read's list.
    vlx::rtl::TReadWarnings nested;
    // Reads the bytes into the note's own document from index 0. The result decides whether the
    // whole record counts as read.
    const bool ok = ReadZVFStream(document, in, 0, -1, false, false, false, color, nullptr, nullptr, result, nested);
    if (!wasSubDoc) document.State.Exclude(TZVState::zvstLoadingAsSubDoc);
    return ok;
  }
  if (c.LineNo <= 3) {
    ReadLabelLine(note, c.LineNo, aLine, c);
  } else if (c.LineNo == 4) {
    note.Reset = aLine != "0";
  } else if (c.LineNo == 5) {
    note.StartFrom = StrictInt(aLine);
  } else if (c.LineNo == 6) {
    c.Name = c.DecodeName(aLine);
    note.SetParentZVData(&c.Data);
  } else {
    ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  }
  return true;
}

// The record has neither a name line nor a data block: what an equation stores is in its extra
// lines, among them those from GetExtraZVFProperties.
void SaveEquation(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  const QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  WriteLineToStream(c.Stream, ZvfItemHeaderSixFields(aItem, c, static_cast<int>(extras.size()), ZVFReadTypeText));
  WriteZvfLines(c.Stream, extras);
}

// Adapts ReadZvfVAlignTail to the handler signature, which also passes the read context.
bool VAlignTailOf(TCustomZVItemInfo& aItem, const char*& p, TZVFItemReadContext&) {
  return ReadZvfVAlignTail(aItem, p);
}

// --- tables ---

void SaveTable(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& c) {
  auto& table = const_cast<TZVTableItemInfo&>(static_cast<const TZVTableItemInfo&>(aItem));
  QList<QByteArray> extras = ZvfExtraPropertyLines(aItem);
  QString fileName;
  // ZvfExtraPropertyLines writes an image file name for graphic items only, so the table's is
  // added here.
  if (table.GetExtraStrProperty(SP::zvespImageFileName, fileName) && !fileName.isEmpty())
    extras << StrLine(SP::zvespImageFileName, fileName);
  const bool pictures = c.Options.Contains(TZVFOption::zvfoSavePicturesBody);
  TZVTableStreamSaveInfo info;
  info.SavePictures = pictures;
  info.RowCount = table.RowCount();
  info.ColCount = table.ColCount();
  // A printed part: the heading rows, then the part's rows.
  if (const TZVTablePrintPart* part = c.Part) {
    info.Part = part;
    info.SaveHeadingRows = true;
    // The part is cut to the rows that exist. In a table of 10 rows a part from row 8 with 5 rows
    // gives TopRow 8 and RowCount 2; one from row 12 gives TopRow 10 and RowCount 0.
    info.TopRow = std::clamp(part->FirstRow, 0, table.RowCount());
    info.RowCount = std::clamp(part->RowCount, 0, table.RowCount() - info.TopRow);
    if (c.Sad) {
      // The line holds the device resolution, the table width and then the column widths. For 600,
      // 3000 and columns of 1000 and 2000 it reads "colwidths=600 3000 1000 2000".
      QByteArray widths = "colwidths=" + QByteArray::number(c.Sad->ppixDevice) + ' ' +
                          QByteArray::number(part->TableWidth);
      for (const int w : part->ColWidths) widths += ' ' + QByteArray::number(w);
      extras << widths;
    }
  }
  // Collected in memory first, since the binary form needs the size before the bytes.
  vlx::rtl::TBytesStream data;
  table.WriteComponentStream(data, info);
  const bool binary = c.Binary();
  // The three fixed lines are the name, the pictures flag and the data. The paragraph reference
  // ignores ForceSameAsPrev, while the options follow it.
  WriteLineToStream(c.Stream, ZvfItemHeader(aItem, c, static_cast<int>(extras.size()) + 3,
                                            binary ? ZVFReadTypeBinary : ZVFReadTypeText, QByteArray(), true, false));
  WriteLineToStream(c.Stream, ZvfUtf8Str(c.Name));
  WriteZvfLines(c.Stream, extras);
  // The flag must stay directly before the data: the reader looks for it on the last but one line.
  WriteLineToStream(c.Stream, pictures ? "1" : "2");
  if (binary) WriteSizedBytes(c.Stream, data.Bytes());
  else WriteLineToStream(c.Stream, StrToHexStr(data.Bytes()));
}

// Stored without pictures: the table's background, then each existing cell's, come from the root events.
void AskTableBackgrounds(TZVTableItemInfo& aTable, TZVFItemReadContext& c) {
  TZVDataRootEvents* events = c.Data.RootEvents();
  if (!events) return;
  // Row and column -1 stand for the table itself. The graphic is destroyed when this function
  // ends, so SetBackgroundImage must not keep the pointer. A null from the events is passed on
  // too.
  const std::unique_ptr<TZVGraphic> own = events->ZVFPictureNeeded(c.Name, &aTable, -1, -1, false);
  aTable.SetBackgroundImage(own.get());
  for (int r = 0; r < aTable.RowCount(); ++r)
    for (int col = 0; col < aTable.ColCount(); ++col)
      if (TZVTableCellData* cell = aTable.Cells(r, col)) {
        // Cells are asked for by row and column with an empty name, because the record names only
        // the table.
        const std::unique_ptr<TZVGraphic> g = events->ZVFPictureNeeded(QString(), &aTable, r, col, false);
        cell->SetBackgroundImage(g.get());
      }
}

bool ReadTableLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& c) {
  auto& table = static_cast<TZVTableItemInfo&>(aItem);
  // ReadType may have changed from binary to 5 on the flag line, so 5 has to count as binary here
  // for the data line to be taken as raw bytes.
  const bool binary = c.ReadType == ZVFReadTypeBinary || c.ReadType == 5;
  if (c.LineNo == 0) {
    c.Name = c.DecodeName(aLine);
  } else if (c.LineNo == c.LineCount - 2) {
    // The pictures flag: "2" when the pictures were not stored (ReadType 0 becomes 4, 2 becomes 5).
    if (aLine == "2") c.ReadType = binary ? 5 : 4;
    if (binary) c.ReadMode = TZVFReadMode::rmBeforeBinary;
  } else if (c.LastLine() && c.LineNo >= 2) {
    QByteArray bytes;
    if (binary) {
      bytes = aLine;
    } else {
      vlx::rtl::TBytesStream decoded;
      if (!HexStrToStream(aLine, decoded)) return false;
      bytes = decoded.Bytes();
    }
    TZVTableStreamSaveInfo info;
    // Tells the table whether its stream contains pictures. It must agree with the flag line, as
    // the stream is read according to it.
    info.SavePictures = c.ReadType != 4 && c.ReadType != 5;
    vlx::rtl::TBytesStream in(bytes);
    table.ReadComponentStream(in, info);
    // The table reports failure through the info record, not by a return value.
    if (!info.LoadResult) return false;
    // Must follow the reading of the stream, which creates the rows and cells that are asked for.
    if (!info.SavePictures) AskTableBackgrounds(table, c);
    return true;
  } else {
    ReadZVFExtraPropertyLine(aItem, aLine, c.UTF8Strings, c.CodePage());
  }
  return true;
}

}  // namespace

// Pairs each item kind with its handlers. The handlers cast the item to a class without a check,
// so a kind may be registered only with functions made for its class.
void RegisterZVFModelItemRecords(TZVFItemRecords& aTable) {
  aTable.Register(zvsBreak, {.Save = SaveBreak, .ReadHeaderTail = ReadBreakTail, .ReadLine = ReadExtrasOnly});
  const TZVFItemRecord picture{
      .Save = [](const TCustomZVItemInfo& aItem,
                 TZVFItemSaveContext& c) { SaveZvfPictureRecord(aItem, c, ZvfExtraPropertyLines(aItem)); },
      .ReadHeaderTail = [](TCustomZVItemInfo& aItem, const char*& p,
                           TZVFItemReadContext&) { return ReadZvfVAlignTail(aItem, p); },
      .ReadLine = ReadZvfPictureLine};
  // Both picture kinds share one record, and the style number in the header tells them apart. The
  // same holds for bullets and hotspots below, where the handlers also test the class for the hot
  // image.
  aTable.Register(zvsPicture, picture);
  aTable.Register(zvsHotPicture, picture);
  const TZVFItemRecord bullet{.Save = SaveBullet, .ReadHeaderTail = ReadBulletTail, .ReadLine = ReadNameThenExtras};
  aTable.Register(zvsBullet, bullet);
  aTable.Register(zvsHotspot, bullet);
  aTable.Register(zvsComponent, {.Save = SaveControl,
                                 .ReadHeaderTail = [](TCustomZVItemInfo& aItem, const char*& p,
                                                      TZVFItemReadContext&) { return ReadZvfVAlignTail(aItem, p); },
                                 .ReadLine = ReadControlLine});
  aTable.Register(zvsListMarker, {.Save = SaveMarker, .ReadHeaderTail = ReadMarkerTail, .ReadLine = ReadExtrasOnly});
  aTable.Register(zvsTab, {.Save = SaveTab, .ReadHeaderTail = ReadTabTail, .ReadLine = ReadExtrasOnly});
  const TZVFItemRecord label{.Save = SaveLabel, .ReadHeaderTail = VAlignTailOf, .ReadLine = ReadLabelRecordLine};
  // Page numbers and page counts are stored like plain labels, including their current text.
  for (const std::int32_t kind : {zvsLabel, zvsPageNumber, zvsPageCount}) aTable.Register(kind, label);
  aTable.Register(zvsSequence, {.Save = SaveSequence, .ReadHeaderTail = VAlignTailOf, .ReadLine = ReadSequenceLine});
  aTable.Register(zvsNoteReference,
                  {.Save = SaveNoteReference, .ReadHeaderTail = VAlignTailOf, .ReadLine = ReadNoteReferenceLine});
  const TZVFItemRecord note{.Save = SaveNote, .ReadHeaderTail = VAlignTailOf, .ReadLine = ReadNoteLine};
  // The four note kinds differ in the stored style number alone; the layout with the nested
  // document is the same.
  for (const std::int32_t kind : {zvsFootnote, zvsEndnote, zvsSidenote, zvsTextBox}) aTable.Register(kind, note);
  // Equations and tables have no header tail, so no reader for one is given.
  aTable.Register(zvsMath, {.Save = SaveEquation, .ReadLine = ReadExtrasOnly});
  aTable.Register(zvsTable, {.Save = SaveTable, .ReadLine = ReadTableLine});
}

TZVFItemRecords& ZVFItemRecords() { return FormatItemWriterTable<TZVFItemRecords>(RegisterZVFModelItemRecords); }

}  // namespace vlx::formats
