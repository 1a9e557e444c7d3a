// The items of the XML form: a document's items as a flat sequence of elements of a container
// ("document", a table's "cell", a note's "document") and back, with the defaults record, the
// common attributes, text items, checkpoints, page breaks, every non-text kind, tables with merged
// cells, bullet image lists, and the hand-over of unknown elements and items to the caller.
//
// Controls stay opaque: "class" holds the stored class name and "data" the stored bytes as
// hexadecimal text; no class is looked up or created from the file. Picture files named in the
// file must be bare file names inside the tree's BaseFilePath. A style number or bullet index
// without a map entry ends the load with EZediVeruXMLError.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "document/model/zvitem.h"
#include "document/model/zvlists.h"

namespace vlx::model {
class TCustomZVData;
class TZVStyle;
class IZVImageList;
class TZVControlData;
}  // namespace vlx::model

namespace vlx::formats::xml {

class TXMLTag;
using vlx::model::TZVIntegerList;

// The defaults record.
struct VUvazIrovXMLStyle {
  std::int32_t StyleNo = 0;
  std::int32_t ParaNo = 0;
  vlx::model::TZVVAlign VAlign = vlx::model::TZVVAlign::zvvaBaseline;
  vlx::model::TColor BreakColor = vlx::model::clNone;
  std::uint8_t BreakWidth = 1;
  bool operator==(const VUvazIrovXMLStyle&) const = default;
};

// The pictures of the bullets being saved: one entry per (image list, index) in first-use order.
class TXmlBulletImages {
 public:
  // The entry of a bullet's picture, added when new; -1 for no picture.
  int Index(const vlx::model::IZVImageList* aList, int aImageIndex);
  int Count() const { return static_cast<int>(FImages.size()); }
  const QImage& Image(int aIndex) const { return FImages[static_cast<std::size_t>(aIndex)]; }
  // Looks up without adding.
  int Find(const vlx::model::IZVImageList* aList, int aImageIndex) const;
  void SaveToXML(TXMLTag& aElement, bool aSaveToFiles) const;

 private:
  std::map<std::pair<const vlx::model::IZVImageList*, int>, int> FIndex;
  std::vector<QImage> FImages;
};

// Gathers the bullet pictures of a document (extra documents, cells and notes included) without
// changing any item.
void XmlCollectBullets(vlx::model::TCustomZVData& aData, TXmlBulletImages& aImages);

// Brings the text items in line with the style templates (which may add text styles), so that a
// save can do it before the style sheet is written.
void XmlApplyStyleTemplates(vlx::model::TCustomZVData& aData);

struct TXmlSaveCallbacks {
  // Gives the "data" text of a control (no "class" is then written).
  std::function<QString(vlx::model::TZVControlData& aControl, TXMLTag& aNode)> OnSaveControl;
  // Writes an item of a kind the writer does not know into the element (which it names).
  std::function<void(vlx::model::TCustomZVData& aData, int aItemNo, vlx::model::TCustomZVItemInfo& aItem,
                     TXMLTag& aNode)>
      OnUnknownItem;
};

struct TXmlLoadCallbacks {
  // May supply the control of a control element; nullptr keeps the stored bytes opaque.
  std::function<std::unique_ptr<vlx::model::TZVControlData>(const QString& aClassName, const QString& aData,
                                                            TXMLTag& aNode)>
      OnLoadControl;
  std::function<void(vlx::model::TZVControlData& aControl)> OnAfterLoadControl;
  std::function<void(TXMLTag& aNode, vlx::model::TCustomZVData& aData, int aItemNo)> OnUnknownTag;
};

struct TXmlSaveOptions {
  VUvazIrovXMLStyle Defaults;
  bool SaveLineBreaks = false;
  bool UseStyleNames = false;
  bool SaveImagesToFiles = false;
  TXmlSaveCallbacks Callbacks;
  TXmlBulletImages* Bullets = nullptr;
};

// Appends the elements of the items in the range (offsets -1: whole items).
void XmlSaveItems(vlx::model::TCustomZVData& aData, TXMLTag& aContainer, const TXmlSaveOptions& aOptions,
                  int aStartItemNo, int aStartOffs, int aEndItemNo, int aEndOffs, bool aWriteDefaults);

struct TXmlLoadState {
  vlx::model::TZVStyleUnits FileUnits = vlx::model::TZVStyleUnits::zvstuPixels;
  const TZVIntegerList* TextMap = nullptr;
  const TZVIntegerList* ParaMap = nullptr;
  const TZVIntegerList* ListMap = nullptr;
  // The bullet pictures read from "bullets", as image lists of the document's style sheet.
  std::vector<vlx::model::IZVImageList*> BulletLists;
  TXmlLoadCallbacks Callbacks;
};

// Reads every child of the container into aData at aPosition (advanced past the inserted items);
// answers the number of items inserted. aDefaults nullptr: built-in values and the container's
// first "default" child.
int XmlLoadItems(vlx::model::TCustomZVData& aData, const TXMLTag& aContainer, const TXmlLoadState& aState,
                 int& aPosition, VUvazIrovXMLStyle* aDefaults = nullptr);

}  // namespace vlx::formats::xml
