/*
 * Turns breaks, tabs, pictures, bullets and formulas into the content of a WordprocessingML run.
 * Pictures and formulas meet in WriteStoredPicture, which stores the image, lists its file name in
 * the catalog of the current part and writes a drawing that refers to it; bullets take their image
 * from an image list instead. The counters in the saving data are shared by these writers, so the
 * order in which items are saved decides file names and drawing ids. RegisterDocXItemKinds puts
 * the writers into the table through which they are called.
 */
#include "document/formats/docx/docxitems.h"

#include <QBuffer>
#include <QImage>

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/fieldsdocx.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The context holds the data as const, while the calls made here, such as the one that passes it
// to the event handler, want a mutable reference.
TCustomZVData& ItemDataOf(const TZVDocXItemContext& c) { return const_cast<TCustomZVData&>(c.Data); }

// Without a style the length counts as pixels at 96 per inch: 914400 / 96 = 9525 EMU each, so 10
// becomes 95250.
long long Emu(const TZVStyle* aStyle, TZVStyleLength aValue) {
  return aStyle ? aStyle->GetAsEMU(aValue) : static_cast<long long>(aValue) * 9525;
}

// Writes the break as a VML rectangle marked as a horizontal rule, with the line width as its
// height.
void SaveBreak(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& br = static_cast<const TZVBreakItemInfo&>(aItem);
  const TZVStyle* style = ItemDataOf(c).GetZVStyle();
  // The fill value carries its own quotes, because the markup below puts none around fillcolor.
  QByteArray fill, extra;
  if (br.Style == TZVBreakStyle::zvbs3d) {
    fill = "\"#a0a0a0\"";
  } else {
    fill = br.Color == clNone ? QByteArray("\"#000000\"") : HtmlColorStrA(br.Color, true).toLower();
    extra = " o:hrnoshade=\"t\"";
  }
  // The shared counter keeps the hr ids apart. Without saving data the rule is written as hr0.
  const int no = c.SavingData ? c.SavingData->BreakIndex++ : 0;
  const QByteArray height = style ? GetCSSSize(*style, br.LineWidth) : QByteArray::number(br.LineWidth) + "px";
  c.Stream.WriteBytes("<w:pict><v:rect id=\"hr" + QByteArray::number(no) + "\" style=\"width:0;height:" + height +
                      "\" o:hralign=\"center\" o:hrstd=\"t\"" + extra + " o:hr=\"t\" fillcolor=" + fill +
                      " stroked=\"f\"/></w:pict>");
}

// The drawing's id and name after the document's handler had its say; the id goes back to the
// saving data's drawing counter when it is a number.
void ObjectProperties(TZVDocXItemContext& c, TZVOoxmlDrawing& d) {
  TZVObjectExportProperties props{.Id = QString::number(c.SavingData->DrawingIndex),
                                  .Name = QStringLiteral("Pic %1").arg(c.SavingData->DrawingIndex),
                                  .Class = {}};
  if (TZVDataRootEvents* events = ItemDataOf(c).RootEvents())
    events->GetObjectPropertiesForSaving(ItemDataOf(c), c.ItemNo, TZVSaveFormat::zvsfDocX, props);
  // Only a numeric id is taken over. With the index at 4, an answer of "20" sets the counter to 20
  // and the next drawing is offered 21; an answer of "abc" leaves it at 4, and 4 is written. The
  // name is taken in either case.
  bool ok = false;
  const int id = props.Id.toInt(&ok);
  if (ok) c.SavingData->DrawingIndex = id;
  d.DocPrId = c.SavingData->DrawingIndex;
  d.Name = props.Name;
}

// Stores a picture under the next "img" name of the current part and writes its drawing.
void WriteStoredPicture(const TZVGraphic& aGraphic, const TZVRectItemInfo& aItem, long long aWidth, long long aHeight,
                        const QString& aTitle, TZVDocXItemContext& c) {
  // Callers have to rule out null saving data before they come here.
  TZVDocXSavingData& sd = *c.SavingData;
  const TZVStyle* style = ItemDataOf(c).GetZVStyle();
  // Both counters move before they are used, and ObjectProperties below relies on DrawingIndex
  // being raised already.
  ++sd.ImageIndex;
  ++sd.DrawingIndex;
  const QString fileName = QStringLiteral("img%1.").arg(sd.ImageIndex) + GlobalGraphicHandler().GetGraphicExt(aGraphic);
  QStringList& images = sd.CurCatalog().Images();
  images.append(fileName);
  sd.AddGraphic(aGraphic, fileName);
  TZVOoxmlDrawing d;
  // The id is the position in the current part's own list, while the file number comes from the
  // shared counter: the third image stored, if it is the first of a header, is img3 with prId1.
  // DocXRelationshipsXml numbers the same list from 1, so the name must be appended before the
  // size is read.
  d.RelId = "prId" + QByteArray::number(images.size());
  d.PicName = OoxmlAttrText(fileName);
  d.Title = aTitle;
  d.Width = aWidth;
  d.Height = aHeight;
  d.VAlign = aItem.VAlign;
  d.VSpacing = Emu(style, aItem.OuterVSpacing);
  d.HSpacing = Emu(style, aItem.OuterHSpacing);
  d.FillColor = aItem.BackgroundColor;
  d.BorderColor = aItem.BorderColor;
  d.BorderWidth = Emu(style, aItem.BorderWidth);
  // A visible border needs room outside the picture, so its width becomes the effect extent; with
  // no colour or no width the extent is left alone.
  if (d.BorderColor != clNone && d.BorderWidth > 0) d.EffectExtent = d.BorderWidth;
  ObjectProperties(c, d);
  OoxmlDrawingXml(c.Stream, d);
}

// Writes nothing when there is no saving data to store the image in, or when the picture is
// missing or empty.
void SavePicture(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  if (!c.SavingData) return;
  const auto& pic = static_cast<const TZVGraphicItemInfo&>(aItem);
  auto& holder = const_cast<TZVGraphicItemInfo&>(pic).GraphicHolder();
  bool wasActive = false;
  const TZVGraphic* graphic = holder.GetGraphicTemporary(wasActive);
  // Hands the temporary graphic back on every way out, including the early return below and an
  // exception from the writers.
  struct TRestore {
    TZVGraphicHolder& Holder;
    bool WasActive;
    ~TRestore() { Holder.FinalizeGetGraphicTemporary(WasActive); }
  } restore{holder, wasActive};
  if (!graphic || graphic->Empty()) return;
  // When the conversion gives nothing or an empty graphic, the original is stored instead.
  std::unique_ptr<TZVGraphic> converted = DocXExportedGraphic(*graphic);
  const TZVGraphic& exported = converted && !converted->Empty() ? *converted : *graphic;
  const TZVStyle* style = ItemDataOf(c).GetZVStyle();
  // A size set on the item wins; zero or less falls back to the pixel size of the original
  // graphic, not of the converted one. With no style and a width of 100 pixels that is 952500 EMU.
  const auto size = [&](TZVStyleLength aOwn, int aPixels) {
    const TZVStyleLength units = aOwn > 0 ? aOwn : (style ? style->StandardPixelsToUnits(aPixels) : aPixels);
    return Emu(style, units);
  };
  WriteStoredPicture(exported, pic, size(pic.ImageWidth, graphic->Width()), size(pic.ImageHeight, graphic->Height()),
                     pic.Alt, c);
}

// Draws the bullet from its image list. The image gets its name and relationship id from
// AddImageListImage, so ImageIndex is not touched here.
void SaveBullet(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  if (!c.SavingData) return;
  const auto& b = static_cast<const TZVBulletItemInfo&>(aItem);
  TZVDocXSavingData& sd = *c.SavingData;
  TCustomZVData& data = ItemDataOf(c);
  const TZVStyle* style = data.GetZVStyle();
  const int ppi = data.GetDocumentPixelsPerInch();
  const auto size = [&](int aPixels) {
    // Image list pixels are converted at the document's resolution, or at 96 when that is not
    // positive.
    return Emu(style, style ? style->PixelsToUnits(aPixels, ppi > 0 ? ppi : 96) : aPixels);
  };
  ++sd.DrawingIndex;
  QByteArray fileName, relId;
  sd.AddImageListImage(b.ImageList, b.GetImageIndex(false), fileName, relId);
  // No relationship id means there is no image to refer to, so an empty text element stands in for
  // the drawing. DrawingIndex has moved on by then, which leaves a gap in the ids.
  if (relId.isEmpty()) {
    c.Stream.WriteBytes("<w:t/>");
    return;
  }
  TZVOoxmlDrawing d;
  d.PicName = XmlEscapeTextA(fileName, true, false);
  d.RelId = relId;
  d.Title = b.Alt;
  d.Width = size(b.ImageList->Width());
  d.Height = size(b.ImageList->Height());
  d.VAlign = b.VAlign;
  d.VSpacing = Emu(style, b.OuterVSpacing);
  d.HSpacing = Emu(style, b.OuterHSpacing);
  ObjectProperties(c, d);
  OoxmlDrawingXml(c.Stream, d);
}

// Saves the formula as a PNG picture rather than as Office math markup.
void SaveMath(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  if (!c.SavingData) return;
  auto& m = const_cast<TZVMathItemInfo&>(static_cast<const TZVMathItemInfo&>(aItem));
  TCustomZVData& data = ItemDataOf(c);
  const int ppi = data.GetDocumentPixelsPerInch();
  m.UpdateMe(ppi > 0 ? ppi : 96);
  // A formula without a background colour is painted on white.
  const QImage picture = m.AsBitmap(m.BackgroundColor == clNone ? clWhite : m.BackgroundColor);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  TZVPngImage png;
  // A PNG that cannot be loaded back raises, and the whole save then answers false.
  if (!png.LoadFromBytes(bytes)) throw EZediVeruError(QStringLiteral("Error while saving image to DocX"));
  const TZVStyle* style = data.GetZVStyle();
  // The measured sizes are in pixels of the resolution used for measuring, so they are converted
  // with that one and not with the document's.
  const int used = m.UsedPPI() > 0 ? m.UsedPPI() : 96;
  const auto size = [&](int aPixels) { return Emu(style, style ? style->PixelsToUnits(aPixels, used) : aPixels); };
  WriteStoredPicture(png, m, size(m.MeasuredWidth()), size(m.MeasuredHeight()), QString(), c);
}

// Lowers the run by the formula's descent so that its baseline meets that of the text. w:position
// counts half-points, 144 to the inch: a descent of 8 pixels at 96 gives -8 * 144 / 96 = -12, six
// points down. A resolution of zero or less gives 0, which also avoids the division.
QByteArray MathRunProperties(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& m = static_cast<const TZVMathItemInfo&>(aItem);
  const int used = m.UsedPPI();
  return DocXRectBorderRunProperties(aItem, c) + "<w:position w:val=\"" +
         QByteArray::number(used > 0 ? -m.MeasuredDescend() * 144 / used : 0) + "\"/>";
}

}  // namespace

void RegisterDocXItemKinds(TZVDocXItemWriters& aTable) {
  aTable.Register(zvsBreak, {.SaveOOXML = SaveBreak});
  aTable.Register(
      zvsTab, {.SaveOOXML = [](const TCustomZVItemInfo&, TZVDocXItemContext& c) { c.Stream.WriteBytes("<w:tab/>"); }});
  for (int no : {zvsPicture, zvsHotPicture})
    aTable.Register(no, {.SaveOOXML = SavePicture, .AdditionalRunProperties = DocXRectBorderRunProperties});
  // Bullets leave AdditionalRunProperties empty, so they add nothing to the properties of their
  // run.
  for (int no : {zvsBullet, zvsHotspot}) aTable.Register(no, {.SaveOOXML = SaveBullet});
  aTable.Register(zvsMath, {.SaveOOXML = SaveMath, .AdditionalRunProperties = MathRunProperties});
}

}  // namespace vlx::formats
