// The HTML forms of the model's items (breaks, tabs, pictures, bullets and hotspots, controls) and
// the attribute helpers they share. Every location and text that goes into an attribute is escaped.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "document/formats/html/htmlitemwriters.h"
#include "document/model/zvitem.h"

namespace vlx::model {
class TZVStyle;
class TZVRectItemInfo;
class TZVGraphic;
class IZVImageList;
}  // namespace vlx::model

namespace vlx::formats {

// The save options of the HTML writers, one bit per value in this order.
enum class TZVSaveOption : std::uint8_t {
  zvsoOverrideImages,
  zvsoFirstOnly,
  zvsoMiddleOnly,
  zvsoLastOnly,
  zvsoDefault0Style,
  zvsoNoHypertextImageBorders,
  zvsoImageSizes,
  zvsoForceNonTextCSS,
  zvsoUseCheckpointsNames,
  zvsoMarkersAsText,
  zvsoInlineCSS,
  zvsoNoDefCSSStyle,
  zvsoUseItemImageFileNames,
  zvsoXHTML,
  zvsoUTF8,
  zvsoHeaderFooter
};
constexpr unsigned SaveOptionBit(TZVSaveOption aOption) { return 1u << static_cast<unsigned>(aOption); }
constexpr bool HasSaveOption(unsigned aSaveOptions, TZVSaveOption aOption) {
  return (aSaveOptions & SaveOptionBit(aOption)) != 0;
}

// The value unchanged, or in double quotes in XHTML (unless quoted already).
QByteArray HtmlAttrValue(const QByteArray& aValue, unsigned aSaveOptions);
QByteArray HtmlIntAttrValue(int aValue, unsigned aSaveOptions);
QString HtmlIntAttrValueW(int aValue, unsigned aSaveOptions);
// "name", or name="name" in XHTML.
QByteArray HtmlBooleanAttr(const QByteArray& aName, unsigned aSaveOptions);
// " /" in XHTML, else empty.
QByteArray XhtmlTagEnd(unsigned aSaveOptions);
// " border=0 " with zvsoNoHypertextImageBorders, else " "; then "width=%d height=%d " with
// zvsoImageSizes unless aNoSize.
QByteArray HtmlImageBorderSizeAttrs(unsigned aSaveOptions, int aWidth, int aHeight, bool aNoSize);
// Text for the page: UTF-8 with zvsoUTF8, else the style sheet's code page.
QByteArray EncodeHTMLText(const QString& s, unsigned aSaveOptions, const vlx::model::TZVStyle* aZVStyle);
// A text escaped for a double-quoted attribute value, encoded for the page.
QByteArray HtmlAttrText(const QString& s, unsigned aSaveOptions, const vlx::model::TZVStyle* aZVStyle);
// url('...') with the location CSS-escaped (backslash, quotes, parentheses and control characters).
QByteArray CssUrl(const QString& aLocation);

// The CSS declarations of a rectangle item's box, joined with single spaces.
QByteArray RectItemVShiftCSS(const vlx::model::TZVRectItemInfo& aItem, const vlx::model::TZVStyle& aZVStyle);
QByteArray RectItemVAlignCSS(vlx::model::TZVVAlign aVAlign);
QByteArray RectItemCSS(const vlx::model::TZVRectItemInfo& aItem, const vlx::model::TZVStyle& aZVStyle, bool aNoPadding,
                       bool aNoBackground);
// The attributes of the item's img element: a space, the parts and a space (or one space).
QByteArray RectItemImgAttributes(const vlx::model::TZVRectItemInfo& aItem, const vlx::model::TZVStyle& aZVStyle,
                                 bool aUseCSS, bool aNoBackground, bool aSpacingInSize, const QString& aAlt,
                                 unsigned aSaveOptions, bool aNoSize);
// The id attribute of a picture or bullet: ' id="..."' with the id the root events' object
// properties give for HTML (escaped for the attribute), empty without one.
QByteArray GetHTMLImgIdAttr(vlx::model::TCustomZVData& aData, int aItemNo, bool aCSSVersion, unsigned aSaveOptions);
// " align=..." outside CSS mode; empty for the baseline.
QByteArray HtmlAlignAttribute(vlx::model::TZVVAlign aVAlign, unsigned aSaveOptions, bool aUseCSS);

// One image-list image or marker picture saved for this save.
struct TZVHTMLBulletInfo {
  QString FileName;
  const vlx::model::IZVImageList* ImageList = nullptr;
  int ImageIndex = 0;
  vlx::model::TColor BackColor = vlx::model::clNone;
  const vlx::model::TZVGraphic* Graphic = nullptr;
};
class TZVHTMLBulletList {
 public:
  std::vector<TZVHTMLBulletInfo> Items;
};

// The file of an image-list image (or a marker picture) for HTML: a file saved earlier for the same
// list, index, graphic and colour is reused; otherwise the image is painted on aColor and saved
// through the document's picture saving, inside aPath.
QString GetHtmlBulletImageFileName(const vlx::model::IZVImageList* aImageList, int aImageIndex,
                                   const vlx::model::TZVGraphic* aGraphic, TZVHTMLBulletList* aBullets,
                                   unsigned aSaveOptions, vlx::model::TColor aColor, int& aImgSaveNo,
                                   const QString& aImgSavePrefix, const QString& aPath, int aItemNo,
                                   vlx::model::TCustomZVData& aZVData);

// Adds the entries of the model's item kinds to the HTML table.
void RegisterHTMLItemKinds(TZVHTMLItemWriters& aTable);

}  // namespace vlx::formats
