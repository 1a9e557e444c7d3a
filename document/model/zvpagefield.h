// Page number and page count fields: labels whose text is known only when the document is printed.
// On screen they show a placeholder; the printing side asks for their text on every page. While in a
// document they are in its list of print fields.
#pragma once

#include "document/model/zvlabel.h"

namespace vlx::model {

inline constexpr std::int32_t zvsPageNumber = -208;
inline constexpr std::int32_t zvsPageCount = -209;

enum class TZVPageNumberType : std::uint8_t {
  zvpntDefault,
  zvpntDecimal,
  zvpntDecimalDash,
  zvpntLowerAlpha,
  zvpntUpperAlpha,
  zvpntLowerRoman,
  zvpntUpperRoman
};

// The base of print fields: a label with nothing added.
class TCustomZVFieldItemInfo : public TZVLabelItemInfo {
 public:
  using TZVLabelItemInfo::TZVLabelItemInfo;
};

class TCustomZVPageNumberItemInfo : public TCustomZVFieldItemInfo {
 public:
  using TCustomZVFieldItemInfo::TCustomZVFieldItemInfo;
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  // The printed text is also stored as Text and is what is measured; not stored, not copied.
  bool AlwaysUseText = false;
  // A stored ordinal: values above 6 are kept and give an empty text.
  int NumberTypeOrdinal = 0;
  TZVPageNumberType NumberType() const { return static_cast<TZVPageNumberType>(NumberTypeOrdinal); }
  void SetNumberType(TZVPageNumberType aValue) { NumberTypeOrdinal = static_cast<int>(aValue); }

  QString FormatPageNumber(std::int32_t aValue) const;

  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  void Assign(const TCustomZVItemInfo& aSource) override;
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;
  // 600: the numbering type ("pagenumbertype").
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  TZVReformatType GetExtraIntPropertyReformat(int aProp) const override;
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  void GetExtraZVFProperties(TZVFExtraLines& aLines) const override;
};

// The field switch of the numbering type: empty for the default type, else " \\* " (RTF, an escaped
// backslash) or " \* " (DOCX) and "Arabic", "ArabicDash", "alphabetic", "ALPHABETIC", "roman" or
// "ROMAN".
QString PageNumberTypeFieldSwitch(int aNumberTypeOrdinal, bool aForRTF);

class TZVPageNumberItemInfo : public TCustomZVPageNumberItemInfo {
 public:
  explicit TZVPageNumberItemInfo(TCustomZVData* aZVData);
  TZVPageNumberItemInfo(TCustomZVData* aZVData, TZVPageNumberType aNumberType, std::int32_t aTextStyleNo);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVPageNumberItemInfo"); }
  QString GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) override;
  // Text with AlwaysUseText, else the number 14 (a two-digit placeholder).
  QString GetTextForFormatting() override;
};

class TZVPageCountItemInfo : public TCustomZVPageNumberItemInfo {
 public:
  explicit TZVPageCountItemInfo(TCustomZVData* aZVData);
  TZVPageCountItemInfo(TCustomZVData* aZVData, TZVPageNumberType aNumberType, std::int32_t aTextStyleNo);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVPageCountItemInfo"); }
  // The count in decimal whatever the numbering type.
  QString GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) override;
  // Text with AlwaysUseText, else "00".
  QString GetTextForFormatting() override;
};

}  // namespace vlx::model
