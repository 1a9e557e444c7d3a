// The "style" element of the XML form: a style sheet's selection colours, units, style templates,
// text, paragraph and list styles both ways, the border and background attribute families that
// paragraph styles, boxes and tables share, and the loading of a "style" element into a target
// sheet by one of four modes with the style maps the item readers use.
#pragma once

#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

#include "document/model/zvborders.h"
#include "document/model/zvlists.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyletypes.h"

namespace vlx::model {
class TZVStyle;
class TCustomZVFontInfo;
class TCustomZVParaInfo;
class TZVListInfo;
class TZVStyleTemplate;
class TZVStyleTemplateCollection;
}  // namespace vlx::model

namespace vlx::formats::xml {

class TXMLTag;

using vlx::model::TZVIntegerList;
using vlx::model::TZVStyle;
using vlx::model::TZVStyleUnits;

enum class TStyleLoadingMode { slmIgnore, slmReplace, slmMerge, slmMap };

// An image list of pictures of one size, made by the readers (bullets, marker levels).
class TZVXMLImageList : public vlx::model::IZVImageList {
 public:
  TZVXMLImageList(int aWidth, int aHeight) : FWidth(aWidth), FHeight(aHeight) {}
  int Tag() const override { return 0; }
  int Count() const override { return static_cast<int>(FImages.size()); }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  QImage Image(int aIndex) const override;
  void Add(const QImage& aImage) { FImages.push_back(aImage); }

 private:
  int FWidth, FHeight;
  std::vector<QImage> FImages;
};

// A picture of an image list as bitmap bytes; empty for an index outside the list.
QByteArray XmlImageListBitmap(const vlx::model::IZVImageList& aList, int aIndex);
// The picture in aBytes; false (and a null image) for bytes that are no picture or a bitmap cut short.
bool XmlImageFromBytes(QImage& aImage, const QByteArray& aBytes);
// A new image list of the bitmap's size holding it, owned by aStyle; nullptr for bytes that are no
// picture.
vlx::model::IZVImageList* XmlImageListFromBitmap(TZVStyle& aStyle, const QByteArray& aBytes);

// ---- writing ----
void SaveStylesToXML(TXMLTag& aElement, TZVStyle& aStyle, bool aSaveNames, bool aSaveTemplates,
                     bool aSaveImagesToFiles);
void SaveTextStyleToXML(TXMLTag& aElement, const vlx::model::TCustomZVFontInfo& aTextStyle, bool aSaveNames,
                        vlx::model::TZVFontInfoProperties aProperties, TZVStyle& aStyle, bool aSaveTemplates);
void SaveParaStyleToXML(TXMLTag& aElement, const vlx::model::TCustomZVParaInfo& aParaStyle, bool aSaveNames,
                        vlx::model::TZVParaInfoProperties aProperties, TZVStyle& aStyle, bool aSaveTemplates);
void SaveListStyleToXML(TXMLTag& aElement, const vlx::model::TZVListInfo& aListStyle, TZVStyle& aStyle,
                        bool aSaveImagesToFiles, bool aSaveNames);
void SaveStyleTemplateToXML(TXMLTag& aElement, const vlx::model::TZVStyleTemplate& aTemplate, TZVStyle& aStyle);

// ---- border and background families ----
void XmlWriteBorderAttrs(TXMLTag& aElement, const vlx::model::TZVBorder& aBorder,
                         vlx::model::TZVParaInfoProperties aProperties, vlx::model::TZVBorderStyle aDefaultStyle,
                         int aDefaultTopBottomOffset, int aDefaultLeftRightOffset);
void XmlWriteBackgroundAttrs(TXMLTag& aElement, const vlx::model::TZVBackgroundRect& aBackground,
                             vlx::model::TZVParaInfoProperties aProperties, vlx::model::TColor aDefaultColor,
                             int aDefaultTopBottomOffset, int aDefaultLeftRightOffset);
bool XmlReadBorderAttr(const QByteArray& aName, const QString& aValue, vlx::model::TZVBorder& aBorder,
                       TZVStyleUnits aFileUnits, const TZVStyle& aStyle);
bool XmlReadBackgroundAttr(const QByteArray& aName, const QString& aValue, vlx::model::TZVBackgroundRect& aBackground,
                           TZVStyleUnits aFileUnits, const TZVStyle& aStyle);
bool XmlReadVisibleBorders(const QByteArray& aName, const QString& aValue, vlx::model::TZVBooleanRect& aRect);

// ---- reading ----
void LoadTextStyleFromXML(const TXMLTag& aElement, vlx::model::TCustomZVFontInfo& aTextStyle, TZVStyle& aStyle,
                          vlx::model::TZVStyleTemplateCollection* aTemplates, bool aLoadTemplates,
                          TZVStyleUnits aFileUnits);
void LoadParaStyleFromXML(const TXMLTag& aElement, vlx::model::TCustomZVParaInfo& aParaStyle, TZVStyle& aStyle,
                          vlx::model::TZVStyleTemplateCollection* aTemplates, bool aLoadTemplates,
                          TZVStyleUnits aFileUnits);
void LoadListStyleFromXML(const TXMLTag& aElement, vlx::model::TZVListInfo& aListStyle, TZVStyle& aStyle,
                          TZVStyleUnits aFileUnits);
void LoadStyleTemplateFromXML(const TXMLTag& aElement, vlx::model::TZVStyleTemplate& aTemplate, TZVStyle& aStyle,
                              QString& aParentName, QString& aNextName, TZVStyleUnits aFileUnits);

// Reads a "style" element (aElement may be nullptr) into aStyle as aMode says and fills the maps.
void LoadStylesFromXML(const TXMLTag* aElement, TZVStyle& aStyle, TStyleLoadingMode aMode, TZVIntegerList& aTextMap,
                       TZVIntegerList& aParaMap, TZVIntegerList& aListMap, bool aCanChangeUnits,
                       TZVStyleUnits& aFileUnits, bool aLoadTemplates,
                       vlx::model::TZVStyleTemplateInsertMode aTemplateInsertMode,
                       vlx::model::TZVStyleTemplateCollection* aTemplates);

}  // namespace vlx::formats::xml
