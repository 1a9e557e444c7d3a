// The RTF writer's state of one call and the formatting steps the header and the body share.
#pragma once

#include <QByteArray>
#include <QHash>

#include "document/formats/rtf/rtfwriter.h"
#include "document/formats/zvf/zvfwriter.h"

namespace vlx::model {
class TZVStyle;
class TZVListLevel;
class TCustomZVParaInfo;
class TCustomZVFontInfo;
}  // namespace vlx::model

namespace vlx::formats {

class TZVRTFWriter {
 public:
  TZVRTFWriter(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, int aLevel, TZVRTFSavingData& aSavingData,
               TZVRTFDocType aDocType, bool aHiddenParent);

  // Paragraph formatting of style aParaNo (or of aParaStyle when given); outside the style sheet
  // with the style reference, the nesting words and the page-break request; aMarker a list marker
  // whose level gives the indents.
  void WriteParaFormatting(int aParaNo, bool aInStyleSheet, const vlx::model::TCustomZVParaInfo* aParaStyle,
                           const vlx::model::TCustomZVItemInfo* aMarker);
  // Character formatting of text style aStyleNo (or of aTextStyle when given); aStyleNo < 0 writes
  // no font word.
  void WriteTextFormatting(int aStyleNo, bool aInStyleSheet, const vlx::model::TCustomZVFontInfo* aTextStyle,
                           bool aInherited);
  // The header's tables: fonts, colours, style sheet, lists.
  void WriteFontTable();
  void WriteColorTable();
  void WriteStyleSheet(std::unique_ptr<vlx::model::TZVIntegerList>& aStyleTemplateToFont);
  void WriteListTable(const TZVRTFHeadersFooters& aHeadersFooters);
  // The items of aRange (a selection's edges cut its first and last text items); aSelection
  // writes the paragraph formatting of a range that starts inside a paragraph first.
  void WriteItems(const TZVFSaveRange& aRange, bool aSelection);
  void WriteBookmark(const vlx::model::TZVCPInfo* aCheckpoint);

  vlx::model::TCustomZVData& Data;
  vlx::rtl::TStream& Stream;
  vlx::model::TZVStyle* Style;
  vlx::model::TZVRTFOptions Options;
  int Level;
  TZVRTFSavingData& SavingData;
  TZVRTFDocType DocType;
  bool HiddenParent;
  bool UseStyleTemplates;
  vlx::model::TZVCodePage DefCodePage;

 private:
  void Write(const QByteArray& s);
  // The style-sheet number of the template with this id (-1 when none); cached by id.
  int StyleSheetNoOfTemplate(int aTemplateId, bool aCharStyle);
  void WriteItem(int aItemNo, int aFirst, bool aFirstWritten);
  // The range's edge item aItemNo holds nothing of the range.
  bool LeftOut(int aItemNo);
  void WriteItemItself(int aItemNo);
  bool WriteHyperlinkStart(int aItemNo);

  int FLastParaStyle = -1;
  int FLastTextStyle = -1;
  int FLastBiDiPara = -1;
  vlx::model::TZVBiDiMode FLastBiDiMode{};
  const vlx::model::TZVListLevel* FCurListLevel = nullptr;
  int FParaTemplateId = -1, FParaTemplateNo = -1;
  int FTextTemplateId = -1, FTextTemplateNo = -1;
  std::vector<int> FListIds;
  // The associated (right-to-left and complex-script) words follow the last "\plain".
  bool FAssociated = false;
  const TZVFSaveRange* FRange = nullptr;
  bool FSelection = false;
};

// A twips value as text.
inline QByteArray RtfInt(long long aValue) { return QByteArray::number(aValue); }

}  // namespace vlx::formats
