// The list marker's own HTML: written only when markers are text (zvsoMarkersAsText); otherwise the
// document writer makes ul, ol and li elements from the markers.
#include "document/formats/html/htmlfonttags.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlitemtext.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/listcss.h"
#include "document/formats/html/markerhtml.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The saved picture of a picture or image-list marker; empty when the application keeps it.
QString MarkerPictureFile(const TZVMarkerItemInfo& aMarker, const TZVListLevel& aLevel, TZVHTMLItemContext& c) {
  // The context holds the document as const, while the calls below go through a non-const
  // reference.
  auto& data = const_cast<TCustomZVData&>(c.Data);
  // Dereferenced without a test: SaveMarker has already returned when the document has no style
  // sheet.
  const TZVStyle& style = *data.GetZVStyle();
  const int index = MarkerImageIndex(aMarker.Marker, style);
  // An index of -1 selects the level's own picture, and 0 or more an image of its image list. An
  // index at or past Count() gives an empty name, so no file is made.
  const TZVGraphic* graphic = index == -1 && aLevel.HasPicture() ? aLevel.Picture() : nullptr;
  const IZVImageList* images = index >= 0 ? aLevel.ImageList : nullptr;
  if (!graphic && !(images && index < images->Count())) return {};
  QString location;
  bool doDefault = true;
  if (TZVDataRootEvents* ev = data.RootEvents())
    ev->HTMLSaveImage(data, c.ItemNo, c.Path, c.CurrentFileColor, location, doDefault);
  // When the event clears doDefault its location is final, even if empty, and no file is saved
  // here.
  if (!doDefault) return location;
  // Without a shared counter the numbering starts at 0 again for each marker.
  int local = 0;
  int& counter = c.ImageSaveNo ? *c.ImageSaveNo : local;
  return GetHtmlBulletImageFileName(images, index, graphic, c.Bullets, c.SaveOptions, c.CurrentFileColor, counter,
                                    c.ImagePrefix, c.Path, c.ItemNo, data);
}

void SaveMarker(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  if (!HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoMarkersAsText)) return;
  // The writer is found by style number, not by type, so this cast relies on zvsListMarker items
  // being TZVMarkerItemInfo objects.
  const auto& marker = static_cast<const TZVMarkerItemInfo&>(aItem);
  auto& data = const_cast<TCustomZVData&>(c.Data);
  const TZVStyle* style = data.GetZVStyle();
  if (!style) return;
  const TZVListLevel* level = marker.Marker.GetLevelInfo(*style);
  if (!level) return;
  TZVMarkerHTMLOptions options;
  options.UseCSS = c.UseCSS;
  options.XHTML = HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoXHTML);
  options.UTF8 = HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoUTF8);
  options.BiDiMode = data.GetParaBiDiMode(marker.ParaNo);
  const bool hidden = data.IsHiddenItem(c.ItemNo);
  switch (level->ListType) {
    case TZVListType::zvlstPicture:
    case TZVListType::zvlstImageList:
    case TZVListType::zvlstImageListCounter: {
      const QString file = MarkerPictureFile(marker, *level, c);
      const bool picture = level->ListType == TZVListType::zvlstPicture;
      const int w = picture ? (level->HasPicture() ? level->Picture()->Width() : 0)
                            : (level->ImageList ? level->ImageList->Width() : 0);
      const int h = picture ? (level->HasPicture() ? level->Picture()->Height() : 0)
                            : (level->ImageList ? level->ImageList->Height() : 0);
      // A picture level without a picture has width and height 0; noSize tells the attribute
      // writer about it.
      const bool noSize = marker.Marker.NoHTMLImageSize || (picture && !level->HasPicture());
      c.Stream.WriteBytes(MarkerPictureHTML(marker.Marker, *style, file, {},
                                            HtmlImageBorderSizeAttrs(c.SaveOptions, w, h, noSize), hidden, options));
      return;
    }
    default: break;
  }
  if (!level->UsesFont()) return;
  if (c.UseCSS) {
    // Stands in when the context carries no class list; being static, it is built once and
    // outlives the call.
    static const TZVHTMLListCSSList none;
    c.Stream.WriteBytes(
        MarkerTextSpanHTML(marker.Marker, *style, c.ListBullets ? *c.ListBullets : none, hidden, options));
    return;
  }
  const TCustomZVFontInfo& text0 = style->TextStyles()[0];
  // A Unicode bullet shows the level's own string, the other font-based types the text worked out
  // for this marker.
  const QString text =
      level->ListType == TZVListType::zvlstUnicodeBullet ? level->FormatStringW : marker.Marker.DisplayString;
  // This result is already 8-bit text in the page's encoding. Just the font tags below go through
  // EncodeHTMLText; encoding the body too would convert it twice.
  const QByteArray body =
      HtmlItemTextForFont(text, false, NextItemFromSpace(data, c.ItemNo), true, false, options.UTF8, level->FontName());
  const TZVMarkerFont defaultFont;
  const TZVMarkerFont& font = level->FontObject() ? *level->FontObject() : defaultFont;
  // The opening and closing calls must get the same font, base text style and options, or the tags
  // would not pair up.
  c.Stream.WriteBytes(
      EncodeHTMLText(HtmlOpenMarkerFontTags(font, text0, true, c.SaveOptions), c.SaveOptions, style) + body +
      EncodeHTMLText(HtmlCloseMarkerFontTags(font, text0, true, c.SaveOptions), c.SaveOptions, style) + "\r\n");
}

}  // namespace

void RegisterHTMLMarkerItem(TZVHTMLItemWriters& aTable) { aTable.Register(zvsListMarker, {.SaveToHTML = SaveMarker}); }

}  // namespace vlx::formats
