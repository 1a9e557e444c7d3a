/*
 * Turns breaks, tabs, pictures and image-list bullets into HTML, and holds the attribute and CSS
 * helpers they are built from. RegisterHTMLItemKinds enters the Save functions in the writers'
 * table; such a function takes an item and a context that carries the stream, save options, image
 * path, picture counter and list of saved bullets. The picture and bullet writers first settle a
 * location, asking the application's event before saving a file themselves, and only then write
 * the tag. Two switches shape the output: UseCSS chooses between style declarations and
 * presentation attributes, and zvsoXHTML decides quoting and tag ends. Attribute fragments bring
 * their own separating spaces, so the order in which they are joined matters.
 */
#include "document/formats/html/htmlitems.h"

#include <QDir>
#include <QImage>
#include <cmath>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmath.h"
#include "document/model/zvroot.h"
#include "document/model/zvstrings.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The writers get the document read-only; saving pictures and asking its events changes nothing
// of its content.
TCustomZVData& Doc(const TZVHTMLItemContext& aContext) { return const_cast<TCustomZVData&>(aContext.Data); }

// The result can be null, as a document may have no style sheet; HtmlPixels, CssSize and SaveTab
// each have a branch for that.
const TZVStyle* StyleOf(const TZVHTMLItemContext& aContext) { return Doc(aContext).GetZVStyle(); }

QByteArray Num(int aValue) { return QByteArray::number(aValue); }

// Without a style sheet there is nothing to convert units with, so the raw length is taken as a
// number of pixels.
int HtmlPixels(const TZVStyle* aZVStyle, TZVStyleLength aValue) {
  return aZVStyle ? aZVStyle->GetAsHTMLPixels(aValue) : aValue;
}

QByteArray CssSize(const TZVStyle* aZVStyle, TZVStyleLength aValue) {
  return aZVStyle ? GetCSSSize(*aZVStyle, aValue) : Num(aValue) + "px";
}

void Write(TZVHTMLItemContext& aContext, const QByteArray& s) { aContext.Stream.WriteBytes(s); }

// An empty hint gives an empty result rather than an empty title attribute, so callers can test
// the result before adding a separator.
QByteArray TitleAttr(const QString& aHint, unsigned aSaveOptions, const TZVStyle* aZVStyle) {
  if (aHint.isEmpty()) return {};
  return EncodeHTMLText(MakeHintAttribute(TZVSaveFormat::zvsfHTML, aHint), aSaveOptions, aZVStyle);
}

}  // namespace

// Only adds quotes and escapes nothing, so text from the document has to go through HtmlAttrText
// first. A value of 5 stays 5 in HTML and becomes "5" in XHTML. The size test keeps a lone quote
// character, which both starts and ends with a quote, from passing as a quoted value.
QByteArray HtmlAttrValue(const QByteArray& aValue, unsigned aSaveOptions) {
  if (!HasSaveOption(aSaveOptions, TZVSaveOption::zvsoXHTML)) return aValue;
  if (aValue.size() >= 2 && aValue.startsWith('"') && aValue.endsWith('"')) return aValue;
  return '"' + aValue + '"';
}

QByteArray HtmlIntAttrValue(int aValue, unsigned aSaveOptions) { return HtmlAttrValue(Num(aValue), aSaveOptions); }

// Latin-1 loses nothing here, since the value holds only digits, a minus sign and quotes.
QString HtmlIntAttrValueW(int aValue, unsigned aSaveOptions) {
  return QString::fromLatin1(HtmlIntAttrValue(aValue, aSaveOptions));
}

// XHTML does not allow an attribute without a value, so noshade becomes noshade="noshade" there.
QByteArray HtmlBooleanAttr(const QByteArray& aName, unsigned aSaveOptions) {
  if (!HasSaveOption(aSaveOptions, TZVSaveOption::zvsoXHTML)) return aName;
  return aName + "=\"" + aName + '"';
}

QByteArray XhtmlTagEnd(unsigned aSaveOptions) {
  return HasSaveOption(aSaveOptions, TZVSaveOption::zvsoXHTML) ? QByteArray(" /") : QByteArray();
}

// The result begins and ends with a space in every case, so it can stand directly between the
// tag's other parts. With both options set outside XHTML, a 16 by 16 image gives " border=0
// width=16 height=16 ".
QByteArray HtmlImageBorderSizeAttrs(unsigned aSaveOptions, int aWidth, int aHeight, bool aNoSize) {
  // The values are quoted in XHTML, as every attribute there; XHTML pages have no border attribute
  // (pictures there have no border by default).
  QByteArray s = HasSaveOption(aSaveOptions, TZVSaveOption::zvsoNoHypertextImageBorders) &&
                         !HasSaveOption(aSaveOptions, TZVSaveOption::zvsoXHTML)
                     ? " border=" + HtmlIntAttrValue(0, aSaveOptions) + ' '
                     : QByteArray(" ");
  if (HasSaveOption(aSaveOptions, TZVSaveOption::zvsoImageSizes) && !aNoSize)
    s += "width=" + HtmlIntAttrValue(aWidth, aSaveOptions) + " height=" + HtmlIntAttrValue(aHeight, aSaveOptions) + ' ';
  return s;
}

QByteArray EncodeHTMLText(const QString& s, unsigned aSaveOptions, const TZVStyle* aZVStyle) {
  if (HasSaveOption(aSaveOptions, TZVSaveOption::zvsoUTF8)) return s.toUtf8();
  return UnicodeToAnsiCP(aZVStyle ? aZVStyle->DefCodePage : 0, s);
}

// Escaping comes first, on the Unicode text, and encoding second, so the escaping never has to
// deal with the bytes of a particular code page.
QByteArray HtmlAttrText(const QString& s, unsigned aSaveOptions, const TZVStyle* aZVStyle) {
  return EncodeHTMLText(HtmlEscapeAttrW(s), aSaveOptions, aZVStyle);
}

// The space after the hexadecimal digits ends the CSS escape. Without it a following digit or
// letter a to f would be read as part of the code: a'b becomes a\27 b, where b is itself a
// hexadecimal digit.
QByteArray CssUrl(const QString& aLocation) {
  QByteArray out = "url('";
  for (const char c : aLocation.toUtf8()) {
    // Plain char may be signed, which would make UTF-8 bytes from 0x80 up negative and catch them
    // in the control character test; as unsigned values they pass through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'' || c == '"' || c == '(' || c == ')' || u < 0x20 || u == 0x7F)
      out += '\\' + QByteArray::number(u, 16) + ' ';
    else out += c;
  }
  return out + "')";
}

// Applies to baseline items only. RectItemVAlignCSS returns nothing for the baseline, so the two
// together never give more than one vertical-align declaration.
QByteArray RectItemVShiftCSS(const TZVRectItemInfo& aItem, const TZVStyle& aZVStyle) {
  if (aItem.VAlign != TZVVAlign::zvvaBaseline || aItem.VShift == 0) return {};
  const int height = aItem.GetImageHeight(&aZVStyle, 96);
  if (height == 0) return {};
  if (aItem.VShiftAbs) return "vertical-align : " + GetCSSSize(aZVStyle, aItem.VShift) + ';';
  // A relative shift is a percentage of the image height: a height of 40 with a shift of 25 gives
  // MulDiv(40, 25, 100) = 10, written as "vertical-align : 10px;". Negative shifts keep their
  // sign.
  return "vertical-align : " + Num(MulDiv(height, aItem.VShift, 100)) + "px;";
}

// Side alignment becomes a float, because vertical-align has no value for it. Both middle
// alignments share one CSS value, although HtmlAlignAttribute keeps them apart.
QByteArray RectItemVAlignCSS(TZVVAlign aVAlign) {
  switch (aVAlign) {
    case TZVVAlign::zvvaMiddle:
    case TZVVAlign::zvvaAbsMiddle: return "vertical-align: middle;";
    case TZVVAlign::zvvaAbsTop: return "vertical-align: text-top;";
    case TZVVAlign::zvvaAbsBottom: return "vertical-align: text-bottom;";
    case TZVVAlign::zvvaLeft: return "float: left;";
    case TZVVAlign::zvvaRight: return "float: right;";
    default: return {};
  }
}

// Collects only the declarations that differ from the defaults, so a plain item gives an empty
// text and callers leave out the style attribute. Pass aNoPadding when the spacing is already
// counted in the written size, or it would widen the item twice.
QByteArray RectItemCSS(const TZVRectItemInfo& aItem, const TZVStyle& aZVStyle, bool aNoPadding, bool aNoBackground) {
  QByteArray css;
  AppendWithSpaceA(css, RectItemVShiftCSS(aItem, aZVStyle));
  AppendWithSpaceA(css, RectItemVAlignCSS(aItem.VAlign));
  if (aItem.Hidden) AppendWithSpaceA(css, "display: none;");
  if (aItem.Spacing > 0 && !aNoPadding) AppendWithSpaceA(css, "padding : " + GetCSSSize(aZVStyle, aItem.Spacing) + ';');
  if (aItem.BackgroundColor != clNone && !aNoBackground)
    AppendWithSpaceA(css, "background-color : " + CssColorOrTransparent(aItem.BackgroundColor) + ';');
  if (aItem.BorderWidth > 0)
    AppendWithSpaceA(css, "border : " + CssColorOrTransparent(aItem.BorderColor) + " solid " +
                              GetCSSSize(aZVStyle, aItem.BorderWidth) + ';');
  // The two-value margin takes the vertical size first and the horizontal one second, hence
  // OuterVSpacing before OuterHSpacing. One positive value is enough for both to be written.
  if (aItem.OuterHSpacing > 0 || aItem.OuterVSpacing > 0)
    AppendWithSpaceA(css, "margin : " + GetCSSSize(aZVStyle, aItem.OuterVSpacing) + ' ' +
                              GetCSSSize(aZVStyle, aItem.OuterHSpacing) + ';');
  return css;
}

QByteArray RectItemImgAttributes(const TZVRectItemInfo& aItem, const TZVStyle& aZVStyle, bool aUseCSS,
                                 bool aNoBackground, bool aSpacingInSize, const QString& aAlt, unsigned aSaveOptions,
                                 bool aNoSize) {
  // Both start at zero and only a positive value counts as an explicit size. They merely decide
  // whether the size is written; the numbers themselves come from GetImageWidth and GetImageHeight
  // below.
  std::int32_t explicitW = 0, explicitH = 0;
  aItem.GetExtraIntProperty(TZVExtraItemProperty::zvepImageWidth, explicitW);
  aItem.GetExtraIntProperty(TZVExtraItemProperty::zvepImageHeight, explicitH);
  const bool explicitSize = explicitW > 0 || explicitH > 0;
  int w = aItem.GetImageWidth(&aZVStyle, 96), h = aItem.GetImageHeight(&aZVStyle, 96);
  // Spacing lies on both sides, so it is added twice: a 100 pixel width with 5 pixels of spacing
  // becomes 110. The same flag then suppresses hspace, vspace and the CSS padding further down.
  if (aSpacingInSize) {
    w += 2 * aZVStyle.GetAsHTMLPixels(aItem.Spacing);
    h += 2 * aZVStyle.GetAsHTMLPixels(aItem.Spacing);
  }
  QByteArray attrs;
  if (!aUseCSS && (aItem.BorderWidth > 0 || HasSaveOption(aSaveOptions, TZVSaveOption::zvsoNoHypertextImageBorders)))
    AppendWithSpaceA(attrs, "border=" + HtmlIntAttrValue(aZVStyle.GetAsHTMLPixels(aItem.BorderWidth), aSaveOptions));
  // An explicit size on the item is written even when aNoSize is set or zvsoImageSizes is missing.
  // Width and height go out together, even if just one of them was set.
  if ((HasSaveOption(aSaveOptions, TZVSaveOption::zvsoImageSizes) && !aNoSize) || explicitSize)
    AppendWithSpaceA(attrs,
                     "width=" + HtmlIntAttrValue(w, aSaveOptions) + " height=" + HtmlIntAttrValue(h, aSaveOptions));
  // In CSS mode alt is written even when empty; otherwise it appears only with a text.
  if (!aAlt.isEmpty() || aUseCSS) AppendWithSpaceA(attrs, "alt=\"" + HtmlAttrText(aAlt, aSaveOptions, &aZVStyle) + '"');
  // hspace and vspace are the only spacing outside CSS, so inner and outer spacing are summed
  // before conversion to pixels: spacing 2 with outer spacing 3 is converted as 5.
  if (!aUseCSS && aItem.Spacing > 0 && !aSpacingInSize)
    AppendWithSpaceA(
        attrs,
        "hspace=" + HtmlIntAttrValue(aZVStyle.GetAsHTMLPixels(aItem.Spacing + aItem.OuterHSpacing), aSaveOptions) +
            " vspace=" + HtmlIntAttrValue(aZVStyle.GetAsHTMLPixels(aItem.Spacing + aItem.OuterVSpacing), aSaveOptions));
  if (!aItem.Hint.isEmpty()) AppendWithSpaceA(attrs, TitleAttr(aItem.Hint, aSaveOptions, &aZVStyle));
  if (aUseCSS) {
    const QByteArray css = RectItemCSS(aItem, aZVStyle, aSpacingInSize, aNoBackground);
    if (!css.isEmpty()) AppendWithSpaceA(attrs, "style=\"" + css + '"');
  }
  // At least one space always comes back, so a caller can append src= directly.
  return attrs.isEmpty() ? QByteArray(" ") : ' ' + attrs + ' ';
}

QByteArray GetHTMLImgIdAttr(TCustomZVData& aData, int aItemNo, bool aCSSVersion, unsigned aSaveOptions) {
  (void)aCSSVersion;  // the item's own HTML properties are empty in either version
  // The properties start out empty and the event fills them in; with no root events the id stays
  // empty and no attribute is written.
  TZVObjectExportProperties props;
  if (TZVDataRootEvents* events = aData.RootEvents())
    events->GetObjectPropertiesForSaving(aData, aItemNo, TZVSaveFormat::zvsfHTML, props);
  if (props.Id.isEmpty()) return {};
  return " id=\"" + HtmlAttrText(props.Id, aSaveOptions, aData.GetZVStyle()) + '"';
}

QByteArray HtmlAlignAttribute(TZVVAlign aVAlign, unsigned aSaveOptions, bool aUseCSS) {
  if (aUseCSS) return {};
  const char* value = nullptr;
  // There is no default case, so a value added to TZVVAlign needs its own line here; otherwise
  // value stays null and the attribute goes out without one.
  switch (aVAlign) {
    case TZVVAlign::zvvaBaseline: return {};
    case TZVVAlign::zvvaMiddle: value = "middle"; break;
    case TZVVAlign::zvvaAbsTop: value = "top"; break;
    case TZVVAlign::zvvaAbsBottom: value = "absbottom"; break;
    case TZVVAlign::zvvaAbsMiddle: value = "absmiddle"; break;
    case TZVVAlign::zvvaLeft: value = "left"; break;
    case TZVVAlign::zvvaRight: value = "right"; break;
  }
  return " align=" + HtmlAttrValue(value, aSaveOptions);
}

// The colour is part of the key because the image is painted onto it: the same bullet on two
// backgrounds needs two files. Images and graphics are compared by pointer, so they must outlive
// aBullets. A hit returns before anything is saved and leaves aImgSaveNo as it was. With a null
// aBullets nothing is remembered and each call saves again.
QString GetHtmlBulletImageFileName(const IZVImageList* aImageList, int aImageIndex, const TZVGraphic* aGraphic,
                                   TZVHTMLBulletList* aBullets, unsigned aSaveOptions, TColor aColor, int& aImgSaveNo,
                                   const QString& aImgSavePrefix, const QString& aPath, int aItemNo,
                                   TCustomZVData& aZVData) {
  if (aBullets)
    for (const TZVHTMLBulletInfo& b : aBullets->Items)
      if (b.ImageList == aImageList && b.ImageIndex == aImageIndex && b.Graphic == aGraphic && b.BackColor == aColor)
        return b.FileName;
  // A graphic takes precedence over the image list. With neither, an empty image on a 1 by 1 area
  // is painted, so the picture saving still gets a bitmap.
  const QImage pixels = aGraphic ? aGraphic->Image() : (aImageList ? aImageList->Image(aImageIndex) : QImage());
  const int w = aGraphic ? aGraphic->Width() : (aImageList ? aImageList->Width() : 1);
  const int h = aGraphic ? aGraphic->Height() : (aImageList ? aImageList->Height() : 1);
  TZVBitmap bitmap;
  bitmap.SetImage(PaintOnColor(pixels, w, h, aColor));
  QString location =
      aZVData.DoSavePicture(TZVSaveFormat::zvsfHTML, &aZVData, aItemNo, aImgSavePrefix, aPath, aImgSaveNo,
                            HasSaveOption(aSaveOptions, TZVSaveOption::zvsoOverrideImages), aColor, bitmap);
  // Slashes are changed before the name is stored, so a reused name and a new one have the same
  // form.
  location.replace(u'\\', u'/');
  if (aBullets) aBullets->Items.push_back({location, aImageList, aImageIndex, aColor, aGraphic});
  return location;
}

namespace {

void SaveBreak(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  const auto& br = static_cast<const TZVBreakItemInfo&>(aItem);
  const TZVStyle* style = StyleOf(c);
  QByteArray title = TitleAttr(br.Hint, c.SaveOptions, style);
  if (!title.isEmpty()) title += ' ';
  const QByteArray color = HtmlColorStrA(br.ActualColor(style));
  // zvsoForceNonTextCSS selects the style form even in a document saved without CSS.
  const bool css = c.UseCSS || HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoForceNonTextCSS);
  if (!css) {
    // noshade turns off the browser's shaded rule, so it is left out for the 3D style, which
    // relies on that look.
    const QByteArray noshade =
        br.Style == TZVBreakStyle::zvbs3d ? QByteArray() : HtmlBooleanAttr("noshade", c.SaveOptions) + ' ';
    Write(c, "<hr " + noshade + "size=" + HtmlIntAttrValue(HtmlPixels(style, br.LineWidth), c.SaveOptions) + ' ' +
                 title + "color=\"" + color + '"' + XhtmlTagEnd(c.SaveOptions) + '>');
    return;
  }
  // The style form is built by line style: a plain line is a filled box without a border, while
  // the rectangle, dotted and dashed styles are transparent boxes drawn by their border. The 3D
  // style gets only a height, which leaves its look to the browser.
  QByteArray s;
  AppendWithSpaceA(s, "height: " + CssSize(style, br.LineWidth) + ';');
  if (br.Style != TZVBreakStyle::zvbs3d) AppendWithSpaceA(s, "color : " + color + ';');
  switch (br.Style) {
    case TZVBreakStyle::zvbsLine:
      AppendWithSpaceA(s, " background-color : " + color + ';' + " border-width : 0px;");
      break;
    case TZVBreakStyle::zvbsRectangle:
    case TZVBreakStyle::zvbsDotted:
    case TZVBreakStyle::zvbsDashed: {
      const char* kind = br.Style == TZVBreakStyle::zvbsRectangle ? "solid"
                         : br.Style == TZVBreakStyle::zvbsDotted  ? "dotted"
                                                                  : "dashed";
      AppendWithSpaceA(s, QByteArray("background-color : transparent; border-style : ") + kind + ';' +
                              " border-color : " + color + ';');
      if (br.Style == TZVBreakStyle::zvbsRectangle) AppendWithSpaceA(s, "border-width : 1px;");
      break;
    }
    case TZVBreakStyle::zvbs3d: break;
  }
  if (br.Hidden) AppendWithSpaceA(s, "display: none;");
  Write(c, "<hr " + title + "style=\"" + s + '"' + XhtmlTagEnd(c.SaveOptions) + '>');
}

void SaveTab(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  const auto& tab = static_cast<const TZVTabItemInfo&>(aItem);
  const TZVStyle* style = StyleOf(c);
  QByteArray piece;
  // n is the number of characters one piece shows, not its length in HTML: " &nbsp;" shows two.
  // The plain space and the non-breaking one alternate so that the browser does not collapse the
  // run.
  int n = 2;
  if (tab.Leader.isEmpty()) {
    piece = " &nbsp;";
  } else {
    // When the next item continues the same paragraph with text that begins with a space, a space
    // at the end of the leader must become "&nbsp;", or the browser would merge the two.
    const TCustomZVItemInfo* next = c.ItemNo + 1 < c.Data.ItemCount() ? c.Data.GetItem(c.ItemNo + 1) : nullptr;
    const bool nextSpace = next && next->SameAsPrev() && next->IsTextItem() && next->ItemText.startsWith(u' ');
    piece = HtmlEscapeTextA(EncodeHTMLText(tab.Leader, c.SaveOptions, style), false, nextSpace, true);
    n = static_cast<int>(tab.Leader.size());
  }
  const int spaces = style && style->SpacesInTab > 0 ? style->SpacesInTab : 8;
  const bool hidden = tab.Hidden && c.UseCSS;
  if (hidden) Write(c, "<span style=\"{display: none}\">");
  // Rounds up, so the tab is never narrower than SpacesInTab. With 8 spaces, no leader gives (8 +
  // 1) / 2 = 4 pieces, and a three-character leader gives (8 + 2) / 3 = 3 pieces, or 9 characters.
  for (int i = 0; i < (spaces + n - 1) / n; ++i) Write(c, piece);
  if (hidden) Write(c, "</span>");
}

// The application's location for the item's image; true when the default saving is to run.
bool AskHTMLSaveImage(TZVHTMLItemContext& c, QString& aLocation) {
  TCustomZVData& data = Doc(c);
  bool doDefault = true;
  aLocation.clear();
  // Without root events doDefault stays true and the location empty, so the default saving runs.
  if (TZVDataRootEvents* ev = data.RootEvents())
    ev->HTMLSaveImage(data, c.ItemNo, c.Path, c.CurrentFileColor, aLocation, doDefault);
  return doDefault;
}

// Returns the save's shared counter if the context has one, else the caller's local. The result is
// a reference, so aLocal has to live as long as it is used.
int& SaveCounter(TZVHTMLItemContext& c, int& aLocal) { return c.ImageSaveNo ? *c.ImageSaveNo : aLocal; }

// Serves both pictures and hot pictures. The location comes from the event, from the item's own
// file name, or from saving the graphic. If the default runs but the item has neither a usable
// file name nor a graphic, whatever location the event gave remains.
void SavePicture(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  const auto& pic = static_cast<const TZVGraphicItemInfo&>(aItem);
  TCustomZVData& data = Doc(c);
  const TZVStyle* style = data.GetZVStyle();
  QString location;
  if (AskHTMLSaveImage(c, location)) {
    if (!pic.ImageFileName.isEmpty() && HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoUseItemImageFileNames)) {
      location = ItemImageURL(c.Path, pic.ImageFileName);
    } else if (TZVGraphic* g = const_cast<TZVGraphicItemInfo&>(pic).GraphicHolder().Graphic()) {
      int localNo = 0;
      int& counter = SaveCounter(c, localNo);
      // An item without its own background is saved against the page colour. The colour goes to
      // the picture saving, and the tag below is written with aNoBackground set, so it is not
      // repeated in the CSS.
      const TColor bg = pic.BackgroundColor == clNone ? c.CurrentFileColor : pic.BackgroundColor;
      location = data.DoSavePicture(TZVSaveFormat::zvsfHTML, &data, c.ItemNo, c.ImagePrefix, c.Path, counter,
                                    HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoOverrideImages), bg, *g);
    }
  }
  // Without a location no tag is written at all.
  if (location.isEmpty()) return;
  // RectItemImgAttributes needs a style sheet by reference, so a default one stands in when the
  // document has none. The text encoding still gets the original pointer, which may be null.
  TZVStyle fallback;
  const TZVStyle& s = style ? *style : fallback;
  Write(c, "<img" + GetHTMLImgIdAttr(data, c.ItemNo, c.UseCSS, c.SaveOptions) +
               HtmlAlignAttribute(pic.VAlign, c.SaveOptions, c.UseCSS) +
               RectItemImgAttributes(pic, s, c.UseCSS, true, false, pic.Alt, c.SaveOptions, pic.NoHTMLImageSize) +
               "src=\"" + HtmlAttrText(PathToURLSlashes(location), c.SaveOptions, style) + '"' +
               XhtmlTagEnd(c.SaveOptions) + '>');
}

// Serves bullets and hotspots. It differs from SavePicture in that the image comes from an image
// list and goes through GetHtmlBulletImageFileName, so repeated bullets share one file.
void SaveBullet(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  const auto& b = static_cast<const TZVBulletItemInfo&>(aItem);
  TCustomZVData& data = Doc(c);
  const TZVStyle* style = data.GetZVStyle();
  QString location;
  if (AskHTMLSaveImage(c, location)) {
    int localNo = 0;
    int& counter = SaveCounter(c, localNo);
    const TColor bg = b.BackgroundColor == clNone ? c.CurrentFileColor : b.BackgroundColor;
    location = GetHtmlBulletImageFileName(b.ImageList, b.ImageIndex, nullptr, c.Bullets, c.SaveOptions, bg, counter,
                                          c.ImagePrefix, c.Path, c.ItemNo, data);
  }
  QByteArray attrs;
  // RectItemCSS needs a style sheet to convert lengths, so without one the style attribute is left
  // out even in CSS mode.
  if (c.UseCSS && style) {
    const QByteArray css = RectItemCSS(b, *style, false, false);
    if (!css.isEmpty()) AppendWithSpaceA(attrs, "style=\"" + css + '"');
  }
  if (!b.Alt.isEmpty() || c.UseCSS) AppendWithSpaceA(attrs, "alt=\"" + HtmlAttrText(b.Alt, c.SaveOptions, style) + '"');
  if (!b.Hint.isEmpty()) AppendWithSpaceA(attrs, TitleAttr(b.Hint, c.SaveOptions, style));
  if (!c.UseCSS && b.Spacing > 0)
    AppendWithSpaceA(attrs,
                     "hspace=" + HtmlIntAttrValue(HtmlPixels(style, b.Spacing + b.OuterHSpacing), c.SaveOptions) +
                         " vspace=" + HtmlIntAttrValue(HtmlPixels(style, b.Spacing + b.OuterVSpacing), c.SaveOptions));
  if (!attrs.isEmpty()) attrs = ' ' + attrs + ' ';
  // The size is that of the image list, the same source GetHtmlBulletImageFileName uses for the
  // bitmap it paints.
  const int w = b.ImageList ? b.ImageList->Width() : 0, h = b.ImageList ? b.ImageList->Height() : 0;
  Write(c, "<img" + GetHTMLImgIdAttr(data, c.ItemNo, c.UseCSS, c.SaveOptions) +
               HtmlImageBorderSizeAttrs(c.SaveOptions, w, h, b.NoHTMLImageSize) + attrs + "src=\"" +
               HtmlAttrText(location, c.SaveOptions, style) + '"' + XhtmlTagEnd(c.SaveOptions) + '>');
}

}  // namespace

// The writers cast the item to a concrete class without checking, so a function may be registered
// only for kinds whose items are of that class. Pictures with hot pictures, and bullets with
// hotspots, share a writer for this reason.
void RegisterHTMLItemKinds(TZVHTMLItemWriters& aTable) {
  aTable.Register(zvsBreak, {.SaveToHTML = SaveBreak});
  aTable.Register(zvsTab, {.SaveToHTML = SaveTab});
  aTable.Register(zvsPicture, {.SaveToHTML = SavePicture});
  aTable.Register(zvsHotPicture, {.SaveToHTML = SavePicture});
  aTable.Register(zvsBullet, {.SaveToHTML = SaveBullet});
  aTable.Register(zvsHotspot, {.SaveToHTML = SaveBullet});
  // Controls: what the application's component-saving event gives; nothing without one.
  aTable.Register(zvsComponent, {});
}

}  // namespace vlx::formats
