// The settings groups of the XML form: the page setup ("docparameters"), the document properties
// ("docproperties"), the print settings ("print") and the layout attributes of the "document"
// element. A headless document has no print component and no view options of its own, so the last
// two are plain records that a caller may keep; both are written and read as the file has them.
#pragma once

#include <QStringList>
#include <memory>

#include "document/model/zvcolors.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvtypes.h"

namespace vlx::model {
class TZVDocParameters;
}

namespace vlx::formats::xml {

class TXMLTag;

struct TZVXMLPrintSettings {
  int LeftMarginMM = 20, RightMarginMM = 20, TopMarginMM = 20, BottomMarginMM = 20;
  int HeaderYMM = 10, FooterYMM = 10;
  bool MirrorMargins = false;
  bool PreviewCorrection = true;
  bool TransparentBackground = false;
};

// The view settings the layout attributes carry.
struct TZVXMLViewSettings {
  // 0 none (colour), 1 stretched, 2 tiled and scrolled, 3 tiled fixed, 4 centred; 5 and above the
  // corner positions.
  int BackgroundStyle = 0;
  vlx::model::TColor BackgroundColor = static_cast<vlx::model::TColor>(0xFF000005);
  std::shared_ptr<vlx::model::TZVGraphic> BackgroundPicture;
  int VSmallStep = 10, MaxTextWidth = 0, MinTextWidth = 0;
  int LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5;
  bool ScrollToEnd = true, SingleClick = false, ClientTextWidth = false, ShowCheckpoints = false, ShowPageBreaks = true,
       AutoCopyText = true, AutoCopyUnicodeText = true, AutoCopyRTF = true, AutoCopyZVF = true, AutoCopyImage = true,
       FormatInvalidate = false, DblClickSelectsWord = true, RClickDeselects = false;
  int CheckpointEvent = 0;  // none, as section start, when visible
  int BiDiMode = 0;         // none, ltr, rtl
  bool RTFSaveStyleSheet = true, RTFDuplicateUnicode = true, RTFSaveEMFAsWMF = true, RTFSaveJpegAsJpeg = true,
       RTFBitmapDefault = false, RTFEMFDefault = false;
  bool ZVFSavePictures = true, ZVFSaveControls = true, ZVFUseStyleNames = false, ZVFSaveTextStyles = true,
       ZVFSaveParaStyles = true, ZVFSaveBinary = false, ZVFSaveBackground = true, ZVFSaveLayout = true;
  bool IsEditor = false;
  int TabNavigation = 1;  // none, tab, ctrl+tab
  bool AllowSelection = true;
  bool ClearTagOnStyleApp = true, CtrlJump = false, IgnoreEnter = false, WantTabs = false, LangAutoSwitch = false;
};

void SaveDocParametersToXML(TXMLTag& aElement, const vlx::model::TZVDocParameters& aParameters);
// Resets the page setup first, also when aElement is nullptr.
void LoadDocParametersFromXML(const TXMLTag* aElement, vlx::model::TZVDocParameters& aParameters);
void SaveDocPropertiesToXML(TXMLTag& aElement, const QStringList& aLines);
// Clears the lines first, also when aElement is nullptr.
void LoadDocPropertiesFromXML(const TXMLTag* aElement, QStringList& aLines);
void SavePrintToXML(TXMLTag& aElement, const TZVXMLPrintSettings& aPrint);
void LoadPrintFromXML(const TXMLTag& aElement, TZVXMLPrintSettings& aPrint);
void SaveLayoutToXML(TXMLTag& aElement, const TZVXMLViewSettings& aView, bool aSaveImagesToFiles);
void LoadLayoutFromXML(const TXMLTag& aElement, TZVXMLViewSettings& aView);

}  // namespace vlx::formats::xml
