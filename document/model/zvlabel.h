// The label: a non-text item that shows a short, non-editable text in one of the document's text
// styles. The base of numbered sequences, notes, boxes, page fields and the program's own items; its
// stored lines are theirs too. Measuring goes through the model's text measurer (zvmeasurer.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "document/model/zvitems.h"

namespace vlx::model {

inline constexpr std::int32_t zvsLabel = -200;

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// What the printing side knows of an item on one page: the page-local number of a footnote when
// footnotes are numbered per page (-1 when none).
struct TZVPrintDrawItem {
  int PageNoteNumber = -1;
};

// Extra-property lines of a kind's stored record, "name=value", in writing order.
using TZVFExtraLines = std::vector<std::pair<QByteArray, QString>>;

class TZVLabelItemInfo : public TZVRectItemInfo {
 public:
  explicit TZVLabelItemInfo(TCustomZVData* aZVData);
  TZVLabelItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, const QString& aText);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVLabelItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  // Measured sizes in pixels at the document's resolution; valid while Updated().
  int Width = 0;
  int Height = 0;
  int Descend = 0;
  int YOffs = 0;
  bool ProtectTextStyleNo = false;
  bool RemoveInternalLeading = false;
  bool RemoveSpaceBelow = false;
  bool UseTypoMetric = true;
  std::int16_t Cursor = 0;
  bool CanUseCustomPPI = false;

  const QString& Text() const { return FText; }
  void SetText(const QString& aValue);
  std::int32_t TextStyleNo() const { return FTextStyleNo; }
  virtual void SetTextStyleNo(std::int32_t aValue);
  TZVStyleLength MinWidth() const { return FMinWidth; }
  void SetMinWidth(TZVStyleLength aValue);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment aValue) { FAlignment = aValue; }
  TCustomZVData* ParentZVData() const { return FParentZVData; }
  virtual void SetParentZVData(TCustomZVData* aValue) { FParentZVData = aValue; }
  // The style sheet of ParentZVData (nullptr without a document).
  TZVStyle* ZVStyle() const;
  bool Updated() const { return FUpdated; }
  int LastUsedDPI() const { return FLastUsedDPI; }

  std::int32_t AssociatedTextStyleNo() const override { return FTextStyleNo; }
  void SetAssociatedTextStyleNo(std::int32_t aValue) override { SetTextStyleNo(aValue); }

  // TextStyleNo with MaxInt taken as the paragraph's default style and style templates applied; a
  // changed number is stored in the item through the document.
  std::int32_t ResolveTextStyle();
  // Measures when the sizes are stale.
  void UpdateMe();
  void Changed() { FUpdated = false; }
  // The text printed on a page (aDrawItem: the printing side's record of the item on that page, may
  // be nullptr), and the text measured when formatting for printing.
  virtual QString GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) {
    return FText;
  }
  virtual QString GetTextForFormatting() { return FText; }
  // The HTML span is needed: a visible border, a positive OuterHSpacing or a non-zero OuterVSpacing.
  bool UseHTMLSpan() const;
  bool HasVisibleBorder() const { return BorderWidth > 0 && BorderColor != clNone; }

  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const override;
  void UpdateStyles(const TZVDeleteUnusedStylesData& aData) override;
  void ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                        TZVIntegerList* aOldIndices, int& aIndex) override;
  // The editor's conversion of the resolved text style; nothing while ProtectTextStyleNo.
  virtual void ApplyStyleConversion(const std::function<std::int32_t(std::int32_t)>& aConvert);
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;

  // 200 protect, 201 removeinternalleading, 202 cursor, 203 minwidth, 204 alignment,
  // 205 removespacebelow, 206 usetypometric; string 200 the text.
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  bool SetExtraStrPropertyEx(int aProp, const QString& aValue) override;
  bool GetExtraStrPropertyEx(int aProp, QString& aValue) const override;
  TZVReformatType GetExtraIntPropertyReformat(int aProp) const override;
  TZVReformatType GetExtraStrPropertyReformat(int aProp) const override;
  // A name of the table above, its value parsed as a decimal (EConvertError when malformed).
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  // The kind's own extra-property lines, after the rectangle item's; each descendant appends its own
  // after its base's, so that the count of the header matches the lines.
  virtual void GetExtraZVFProperties(TZVFExtraLines& aLines) const;
  int CountExtraZVFPropertiesOwn() const {
    TZVFExtraLines lines;
    GetExtraZVFProperties(lines);
    return static_cast<int>(lines.size());
  }

  void Inserted(TCustomZVData* aZVData, int aItemNo) override;
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void AfterLoading(TZVLoadFormat aFileFormat) override { FUpdated = false; }
  void Execute(TCustomZVData* aZVData) override;

  int GetWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetMinWidth(const TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                  TCustomZVData* aZVData) const override;
  // Measures GetTextForPrinting for the page, with MinWidth, plus twice the border width.
  int GetFinalPrintingWidth(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount, int aPixelsPerInch);
  void OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas, TCustomZVData* aZVData,
                        const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                        TZVDocWidthChangeStates aState) override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override;

  // The layout cache: -1, Width, Height, Descend, YOffs (32 bits each), Updated (one byte).
  QByteArray SaveFormattingToBytes() const;
  // The four integers and the byte (the -1 read by the caller); false when too short.
  bool LoadFormattingFromBytes(const QByteArray& aBytes, int& aPos);

 protected:
  // Width and height of aText in the resolved style at aPixelsPerInch (no MinWidth, no borders).
  void MeasureText(const QString& aText, int aPixelsPerInch, int& aWidth, int& aHeight, int& aDescend, int& aYOffs);
  int MinWidthPixels(int aPixelsPerInch) const;
  int DocumentPixelsPerInch() const;
  TZVFont ResolvedFont();

  QString FText;
  std::int32_t FTextStyleNo = 0;
  TZVStyleLength FMinWidth = 0;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  TCustomZVData* FParentZVData = nullptr;
  bool FUpdated = false;
  int FLastUsedDPI = 0;
};

}  // namespace vlx::model
