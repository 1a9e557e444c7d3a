// Floating boxes: the frame of a sidenote's or text box's content (TZVBoxProperties: size, border,
// background, padding, vertical alignment) and its placement (TZVBoxPosition: anchors, kinds,
// offsets, alignments, in front of or behind the text). Both store themselves as "box..." extra
// properties of their item, written only when they differ from the defaults. Then the two items.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvborders.h"
#include "document/model/zvnote.h"

namespace vlx::model {

enum class TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum class TZVBoxWidthType : std::uint8_t {
  zvbwtAbsolute,
  zvbwtRelPage,
  zvbwtRelMainTextArea,
  zvbwtRelLeftMargin,
  zvbwtRelRightMargin,
  zvbwtRelInnerMargin,
  zvbwtRelOuterMargin
};
enum class TZVBoxHeightType : std::uint8_t {
  zvbhtAbsolute,
  zvbhtRelPage,
  zvbhtRelMainTextArea,
  zvbhtRelTopMargin,
  zvbhtRelBottomMargin,
  zvbhtAuto
};
enum class TZVHorizontalAnchor : std::uint8_t {
  zvhanCharacter,
  zvhanPage,
  zvhanMainTextArea,
  zvhanLeftMargin,
  zvhanRightMargin,
  zvhanInnerMargin,
  zvhanOuterMargin
};
enum class TZVVerticalAnchor : std::uint8_t {
  zvvanLine,
  zvvanParagraph,
  zvvanPage,
  zvvanMainTextArea,
  zvvanTopMargin,
  zvvanBottomMargin
};
enum class TZVFloatPositionKind : std::uint8_t { zvfpkAlignment, zvfpkAbsPosition, zvfpkPercentPosition };
enum class TZVFloatHorizontalAlignment : std::uint8_t { zvfphalLeft, zvfphalCenter, zvfphalRight };
enum class TZVFloatVerticalAlignment : std::uint8_t { zvfpvalTop, zvfpvalCenter, zvfpvalBottom };
enum class TZVFloatPositionInText : std::uint8_t { zvpitAboveText, zvpitBelowText };

// A box border: single by default; negative offsets are not applied when drawn.
class TZVBoxBorder : public TZVBorder {
 public:
  TZVBoxBorder();
  bool AllowNegativeOffsets() const override { return false; }
};

// A box background: clWindow by default; its offsets are the box padding (10, 5, 10, 5).
class TZVBoxBackgroundRect : public TZVBackgroundRect {
 public:
  TZVBoxBackgroundRect();
  bool AllowNegativeOffsets() const override { return false; }
};

class TZVBoxProperties {
 public:
  TZVBoxProperties() = default;
  TZVBoxProperties(const TZVBoxProperties&) = delete;
  TZVBoxProperties& operator=(const TZVBoxProperties&) = delete;

  TZVBoxBorder Border;
  TZVBoxBackgroundRect Background;
  // A length for the absolute kinds, else thousandths of a percent of the reference area.
  std::int32_t Width = 100;
  std::int32_t Height = 100;
  TZVBoxWidthType WidthType = TZVBoxWidthType::zvbwtAbsolute;
  TZVBoxHeightType HeightType = TZVBoxHeightType::zvbhtAuto;
  TTextLayout VAlign = TTextLayout::tlTop;

  void Assign(const TZVBoxProperties& aSource);
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  // 600 .. 622; false for any other number.
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const;
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue);
  bool GetExtraIntPropertyReformat(int aProp, TZVReformatType& aReformat) const;
  // A "box..." name, its value parsed as a decimal (EConvertError when malformed); false for others.
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue);
  // The lines that differ from the defaults, in writing order.
  void GetExtraZVFProperties(TZVFExtraLines& aLines) const;
  int GetChangedPropertyCount() const;

  // Pixels at aPixelsPerInch: max(background offset, border offset + border width), negatives as 0.
  int GetTotalLeftPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  int GetTotalRightPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  int GetTotalTopPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  int GetTotalBottomPadding(const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  int GetMinWidth(const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  int GetMinHeight(const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  TRect GetInternalRect(const TRect& aExternalRect, const TZVStyle& aZVStyle, int aPixelsPerInch) const;
};

class TZVBoxPosition {
 public:
  TZVBoxPosition() = default;
  TZVBoxPosition(const TZVBoxPosition&) = delete;
  TZVBoxPosition& operator=(const TZVBoxPosition&) = delete;

  TZVHorizontalAnchor HorizontalAnchor = TZVHorizontalAnchor::zvhanCharacter;
  TZVVerticalAnchor VerticalAnchor = TZVVerticalAnchor::zvvanLine;
  TZVFloatPositionKind HorizontalPositionKind = TZVFloatPositionKind::zvfpkAbsPosition;
  TZVFloatPositionKind VerticalPositionKind = TZVFloatPositionKind::zvfpkAbsPosition;
  // A length for the absolute kind, thousandths of a percent for the percent kind.
  std::int32_t HorizontalOffset = 0;
  std::int32_t VerticalOffset = 0;
  TZVFloatHorizontalAlignment HorizontalAlignment = TZVFloatHorizontalAlignment::zvfphalLeft;
  TZVFloatVerticalAlignment VerticalAlignment = TZVFloatVerticalAlignment::zvfpvalTop;
  TZVFloatPositionInText PositionInText = TZVFloatPositionInText::zvpitAboveText;
  bool RelativeToCell = true;

  void Assign(const TZVBoxPosition& aSource);
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  // 500 .. 509; every change reformats.
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const;
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue);
  bool GetExtraIntPropertyReformat(int aProp, TZVReformatType& aReformat) const;
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue);
  void GetExtraZVFProperties(TZVFExtraLines& aLines) const;
  int GetChangedPropertyCount() const;
};

// A note shown in a floating box placed relative to the page, the margins, the paragraph or the
// character where it stands; in the text it shows its number like a footnote.
class TZVSidenoteItemInfo : public TCustomZVNoteItemInfo {
 public:
  explicit TZVSidenoteItemInfo(TCustomZVData* aZVData);
  TZVSidenoteItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, std::int32_t aStartFrom, bool aReset);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVSidenoteItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  TZVBoxProperties BoxProperties;
  TZVBoxPosition BoxPosition;

  bool IsBehindText() const { return BoxPosition.PositionInText == TZVFloatPositionInText::zvpitBelowText; }
  TZVSeqType NoteNumbering(const TZVStyle& aZVStyle) const override { return aZVStyle.SidenoteNumbering; }
  TZVSubDocKind SubDocKind() const override { return TZVSubDocKind::zvsdkSidenote; }
  // "_sidenote" and the index in the document's sequence list.
  QString GetHTMLAnchorName() const override;
  bool IsFixedHeight() const override { return BoxProperties.HeightType != TZVBoxHeightType::zvbhtAuto; }
  TColor GetSubDocColor() const override;

  void Assign(const TCustomZVItemInfo& aSource) override;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  TZVReformatType GetExtraIntPropertyReformat(int aProp) const override;
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  void GetExtraZVFProperties(TZVFExtraLines& aLines) const override;
};

// A sidenote without a visible number: in the text only an anchor mark of zero width.
class TZVTextBoxItemInfo : public TZVSidenoteItemInfo {
 public:
  explicit TZVTextBoxItemInfo(TCustomZVData* aZVData);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVTextBoxItemInfo"); }
  TZVSubDocKind SubDocKind() const override { return TZVSubDocKind::zvsdkTextBox; }
  QString GetNoteText() const override { return QStringLiteral("?"); }
  std::int32_t AssociatedTextStyleNo() const override { return -1; }
  void SetAssociatedTextStyleNo(std::int32_t aValue) override {}
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  // The paragraph style and the content, no text style.
  void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const override;
  void UpdateStyles(const TZVDeleteUnusedStylesData& aData) override;
  void ApplyStyleConversion(const std::function<std::int32_t(std::int32_t)>& aConvert) override {}
  void OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas, TCustomZVData* aZVData,
                        const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                        TZVDocWidthChangeStates aState) override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override;
};

}  // namespace vlx::model
