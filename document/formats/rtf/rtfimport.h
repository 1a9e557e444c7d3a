// RTF import: the settings every root document owns (TZVRTFReaderProperties, reached through
// TZVRootData::GetRTFProperties) and the reads that turn the reader's events into items, text and
// paragraph styles, tables, list styles and markers, hyperlinks, checkpoints, field items and the
// content of headers and footers.
//
// Failures: ReadFromFile and ReadFromStream answer rtf_ec_Exception for any exception (kept in
// Failure), also the two EZediVeruError texts of the header and footer check ("Headers/footers must
// use StyleTemplates of the main document", "Headers/footers and main document have mismatched
// values of UseStyleTemplates and/or StyleTemplateInsertMode"); InsertFromStreamEd lets exceptions
// through. Content read before a failure stays in the document. The result codes are this folder's:
// code above it asks Succeeded, or reads through the format registry (rtfformat.h).
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "document/formats/rtf/rtfreader.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvroot.h"

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
class TZVGraphic;
}  // namespace vlx::model

namespace vlx::formats {

enum class TZVReaderUnicode : std::uint8_t { zvruMixed, zvruNoUnicode, zvruOnlyUnicode };
enum class TZVReaderStyleMode : std::uint8_t { zvrsUseSpecified, zvrsUseClosest, zvrsAddIfNeeded };
enum class TZVRTFHighlight : std::uint8_t { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };

class TZVRTFImport;

class TZVRTFReaderProperties : public vlx::model::TZVRTFReaderPropertiesBase {
 public:
  explicit TZVRTFReaderProperties(vlx::model::TCustomZVData* aZVData);
  ~TZVRTFReaderProperties() override;
  // The settings that a program's editor copies between its controls (not BasePathLinks,
  // IgnoreBookmarks, AutoHideTableGridLines, ReadDocParameters, UseSingleCellPadding and the
  // Unicode charset pair).
  void Assign(const TZVRTFReaderProperties& aSource);

  TZVRTFErrorCode ReadFromFile(const QString& aFileName, vlx::model::TCustomZVData& aZVData, bool aInsertMode);
  TZVRTFErrorCode ReadFromStream(vlx::rtl::TStream& aStream, vlx::model::TCustomZVData& aZVData, bool aInsertMode);
  // Inserts at item aIndex; aIndex becomes the first inserted item (-1 when none).
  TZVRTFErrorCode InsertFromStreamEd(vlx::rtl::TStream& aStream, vlx::model::TCustomZVData& aZVData, int& aIndex);

  TZVReaderUnicode UnicodeMode() const { return TZVReaderUnicode::zvruOnlyUnicode; }
  void SetUnicodeMode(TZVReaderUnicode) {}
  std::int32_t TextStyleNo() const { return FTextStyleNo; }
  // "Value must not be negative" for a negative value.
  void SetTextStyleNo(std::int32_t aValue);
  std::int32_t ParaStyleNo() const { return FParaStyleNo; }
  void SetParaStyleNo(std::int32_t aValue);
  int HeaderYMM() const { return FHeaderYMM; }
  int FooterYMM() const { return FFooterYMM; }

  TZVReaderStyleMode TextStyleMode = TZVReaderStyleMode::zvrsUseClosest;
  TZVReaderStyleMode ParaStyleMode = TZVReaderStyleMode::zvrsUseClosest;
  bool IgnorePictures = false;
  bool IgnoreNotes = false;
  bool IgnoreFields = false;
  bool IgnoreSequences = false;
  bool IgnoreTables = false;
  bool IgnoreBookmarks = false;
  bool UseHypertextStyles = false;
  bool SkipHiddenText = true;
  bool AutoHideTableGridLines = false;
  bool LineBreaksAsParagraphs = false;
  bool ReadDocParameters = false;
  bool UseSingleCellPadding = false;
  bool ExtractMetafileBitmaps = true;
  TZVRTFHighlight ConvertHighlight = TZVRTFHighlight::rtfhlColorTable;
  bool BasePathLinks = true;
  bool UseCharsetForUnicode = false;
  vlx::model::TFontCharset CharsetForUnicode = vlx::model::DEFAULT_CHARSET;
  bool ExplicitTableWidth = false;
  QString BasePath;

  // State after a read.
  bool EditFlag = false;
  bool InsertFlag = false;
  TZVRTFErrorCode ErrorCode = TZVRTFErrorCode::rtf_ec_OK;
  // The exception behind rtf_ec_Exception; none otherwise.
  std::exception_ptr Failure;
  // What the read cut at a read limit (platform/rtl/readlimits.h).
  vlx::rtl::TReadWarnings Warnings;
  bool Succeeded() const { return ErrorCode == TZVRTFErrorCode::rtf_ec_OK; }
  bool FailedBecauseOfProtect = false;
  bool FullReformat = false;
  int NonFirstItemsAdded = 0;
  bool AllowNewPara = true;
  int Index = -1;
  std::function<void(int aStyleNo, bool aTextStyle, bool& aAllow)> OnAllowUseStyle;
  // Makes the item of a picture: aItem (empty on entry) is the item to insert, aName its text;
  // the hook may take aGraphic, or ask for it to be freed with aFreeGraphic.
  std::function<void(vlx::model::TCustomZVData& aData, std::unique_ptr<vlx::model::TZVGraphic>& aGraphic,
                     bool aHypertext, std::unique_ptr<vlx::model::TCustomZVItemInfo>& aItem, bool& aFreeGraphic,
                     TZVRTFPicture* aPicture, const QString& aFileName, QString& aName)>
      OnCustomImageItem;

 private:
  friend class TZVRTFImport;
  template <class TRead>
  TZVRTFErrorCode Read(vlx::model::TCustomZVData& aZVData, bool aInsertMode, const TRead& aRead);
  vlx::model::TCustomZVData* FZVData;
  std::int32_t FTextStyleNo = 0, FParaStyleNo = 0;
  int FHeaderYMM = -1, FFooterYMM = -1;
  int FInsertAt = 0;
};

// The program's RTF import settings for an editor's document: both style modes zvrsAddIfNeeded,
// IgnoreNotes on, BasePathLinks and AutoHideTableGridLines off (the WinHelp importer then turns
// SkipHiddenText and IgnoreNotes off).
void SetProgramRTFReadingSettings(TZVRTFReaderProperties& aProps);

// Makes TZVRootData::GetRTFProperties, LoadRTF and LoadRTFFromStream work (once per process).
void InstallRTFReading();
// What LoadRTF does: appends the RTF to aData with the root's reader properties (its own when the
// document has no root); aFileName, when given, is the base of linked pictures; the read's warnings
// are added to aWarnings.
bool LoadRTFIntoDocument(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aFileName,
                         vlx::rtl::TReadWarnings& aWarnings);

}  // namespace vlx::formats
