// The XML document form and its load and save component: a root element holding the meta element,
// the style sheet, page setup, document properties, the bullet pictures, print settings, the
// sub-documents and the body. VUvazIrovXML saves a document (whole or a range), loads a file into
// it (replacing or appending) with the switches of its properties. Insertion at a caret belongs to
// the editor control, which loads into a scratch document and inserts that.
//
// Failures: no root element of the expected name raises EZediVeruXMLError "No root element" and
// leaves the document unchanged; conversion errors and the item reader's errors pass through (the
// document keeps what was read). Picture files are created exclusively beside the XML file.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "document/formats/xml/xmlitems.h"
#include "document/formats/xml/xmlsettings.h"
#include "document/formats/xml/xmlstyles.h"
#include "document/formats/xml/xmltree.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVData;
}

namespace vlx::formats::xml {

class VUvazIrovXML {
 public:
  VUvazIrovXML();
  ~VUvazIrovXML();
  VUvazIrovXML(const VUvazIrovXML&) = delete;
  VUvazIrovXML& operator=(const VUvazIrovXML&) = delete;

  // The document saved or loaded (a root document with its style sheet); not owned.
  vlx::model::TCustomZVData* ZediVeru = nullptr;
  // The view settings the layout attributes carry, and the print settings; not owned, optional.
  TZVXMLViewSettings* View = nullptr;
  TZVXMLPrintSettings* ZVPrint = nullptr;
  // The selection saved by the selection forms (start item, offset, end item, offset).
  std::function<bool(int&, int&, int&, int&)> SelectionBounds;

  QString RootElement = QStringLiteral("zvxml");
  QString Encoding = QStringLiteral("UTF-8");
  QString BaseFilePath;
  VUvazIrovXMLStyle Defaults;
  bool SaveStyles = true;
  bool SaveStyleNames = true;
  bool UseStyleNames = false;
  bool SaveImgToFiles = false;
  bool SaveBackground = true;
  bool SavePrint = false;
  bool SaveDocParameters = true;
  bool SaveLineBreaks = false;
  bool SaveSelectionStyles = true;
  bool SaveSelectionImgToFiles = false;
  bool SaveSelectionBackground = true;
  bool SaveSelectionPrint = false;
  bool WantTabs = false;
  TStyleLoadingMode StyleLoadingMode = TStyleLoadingMode::slmReplace;
  bool LoadBackground = true;
  bool LoadPrint = false;
  bool LoadDocParameters = true;
  bool LoadTagMode = true;
  TStyleLoadingMode InsStyleLoadingMode = TStyleLoadingMode::slmMerge;
  bool InsLoadBackground = false;
  bool InsLoadPrint = false;
  bool CanChangeUnits = false;
  TXmlSaveCallbacks SaveCallbacks;
  TXmlLoadCallbacks LoadCallbacks;

  TXMLTag& Meta() { return *FMeta; }

  void SaveToFile(const QString& aFileName);
  void SaveToStream(vlx::rtl::TStream& aStream);
  void SaveToXML(TXMLTag& aRoot);
  void SaveSelectionToFile(const QString& aFileName);
  void SaveSelectionToStream(vlx::rtl::TStream& aStream);
  void SaveSelectionToXML(TXMLTag& aRoot);
  void LoadFromFile(const QString& aFileName);
  void LoadFromStream(vlx::rtl::TStream& aStream);
  void LoadFromXML(TXMLTag& aRoot);
  void AppendFromFile(const QString& aFileName);
  void AppendFromStream(vlx::rtl::TStream& aStream);
  void AppendFromXML(TXMLTag& aRoot);
  // The root element of a parsed tree: the first top-level element named RootElement (any case).
  TXMLTag* FindRoot(TXMLTree& aTree) const;

 private:
  void SaveRange(TXMLTag& aRoot, bool aSelection);
  void SaveToStreamImpl(vlx::rtl::TStream& aStream, bool aSelection);
  void LoadImpl(vlx::rtl::TStream& aStream, bool aAppend);
  void LoadXMLImpl(TXMLTag& aRoot, bool aAppend);
  void TakeMeta(TXMLTag& aRoot);
  std::unique_ptr<TXMLTag> FMeta;
};

}  // namespace vlx::formats::xml
