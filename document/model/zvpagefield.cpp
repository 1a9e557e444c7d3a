/*
 * Turns a page number or the page count into label text and keeps the numbering type through
 * copying, undo and storage. One integer holds that type: the numbered property 600, the named
 * property "pagenumbertype" and FormatPageNumber all work on it. In printing, GetTextForPrinting
 * builds the text from the numbers passed in and, with AlwaysUseText, also stores it, so that a
 * later GetTextForFormatting measures the real text instead of a placeholder. The undo hooks take
 * a field off the document's list of print fields when it leaves and enter it again when it
 * returns.
 */
#include "document/model/zvpagefield.h"

#include "document/model/zvdata.h"
#include "document/model/zvdump.h"
#include "document/model/zvstrings.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

namespace {

constexpr int kPageNumberType = 600;

}  // namespace

void TCustomZVPageNumberItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVLabelItemInfo::DumpProperties(aWriter);
  if (NumberTypeOrdinal != 0) aWriter.Property(QStringLiteral("NumberType"), QString::number(NumberTypeOrdinal));
}

// Type 2 turns 7 into "- 7 -"; an ordinal of 7 matches no case and gives an empty string.
QString TCustomZVPageNumberItemInfo::FormatPageNumber(std::int32_t aValue) const {
  switch (NumberType()) {
    case TZVPageNumberType::zvpntDefault:
    case TZVPageNumberType::zvpntDecimal: return QString::number(aValue);
    case TZVPageNumberType::zvpntDecimalDash: return QStringLiteral("- %1 -").arg(aValue);
    case TZVPageNumberType::zvpntLowerAlpha: return AlphaNumber(aValue).toLower();
    case TZVPageNumberType::zvpntUpperAlpha: return AlphaNumber(aValue);
    case TZVPageNumberType::zvpntLowerRoman: return RomanNumber(aValue).toLower();
    case TZVPageNumberType::zvpntUpperRoman: return RomanNumber(aValue);
    default: return {};
  }
}

bool TCustomZVPageNumberItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  return aProp == TZVItemBoolProperty::zvbpIsPrintField || TZVLabelItemInfo::GetBoolValue(aProp);
}

bool TCustomZVPageNumberItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  return aProp == TZVItemBoolPropertyEx::zvbpHasPrintingWidth || TZVLabelItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

// A source of another class leaves the numbering type as it was, while the inherited part is still
// copied.
void TCustomZVPageNumberItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TCustomZVPageNumberItemInfo*>(&aSource))
    NumberTypeOrdinal = src->NumberTypeOrdinal;
  TZVLabelItemInfo::Assign(aSource);
}

// The list entry is removed by pointer, so the item number may already be out of date here.
void TCustomZVPageNumberItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVLabelItemInfo::MovingToUndoList(aItemNo, aZVData);
  if (aZVData) aZVData->DeletePrintFieldFromList(this);
}

// The list is given an index here, not a pointer, so the index must be in range and really hold
// this item; otherwise some other item would be registered as a print field.
void TCustomZVPageNumberItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVLabelItemInfo::MovingFromUndoList(aItemNo, aZVData);
  if (aZVData && aItemNo >= 0 && aItemNo < aZVData->ItemCount() && aZVData->GetItem(aItemNo) == this)
    aZVData->AddPrintFieldInList(aItemNo);
}

// The ordinal is stored without a range check, so an unknown value survives loading and saving.
bool TCustomZVPageNumberItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  if (aProp == kPageNumberType) {
    NumberTypeOrdinal = aValue;
    return true;
  }
  return TZVLabelItemInfo::SetExtraIntPropertyEx(aProp, aValue);
}

bool TCustomZVPageNumberItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  if (aProp == kPageNumberType) {
    aValue = NumberTypeOrdinal;
    return true;
  }
  return TZVLabelItemInfo::GetExtraIntPropertyEx(aProp, aValue);
}

// Another numbering type can change the measured width, as from "14" to "- 14 -", so the text has
// to be laid out again.
TZVReformatType TCustomZVPageNumberItemInfo::GetExtraIntPropertyReformat(int aProp) const {
  return aProp == kPageNumberType ? TZVReformatType::zvrfNormal : TZVLabelItemInfo::GetExtraIntPropertyReformat(aProp);
}

bool TCustomZVPageNumberItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  if (aPropName == "pagenumbertype") return SetExtraIntPropertyEx(kPageNumberType, vlx::rtl::StrToInt(aValue));
  return TZVLabelItemInfo::SetExtraCustomProperty(aPropName, aValue);
}

void TCustomZVPageNumberItemInfo::GetExtraZVFProperties(TZVFExtraLines& aLines) const {
  TZVLabelItemInfo::GetExtraZVFProperties(aLines);
  // Zero is left out because a new item already starts with it.
  if (NumberTypeOrdinal != 0) aLines.emplace_back("pagenumbertype", QString::number(NumberTypeOrdinal));
}

QString PageNumberTypeFieldSwitch(int aNumberTypeOrdinal, bool aForRTF) {
  static const char* const kNames[] = {"Arabic", "ArabicDash", "alphabetic", "ALPHABETIC", "roman", "ROMAN"};
  // Ordinals count from 1 here, since 0 is the default type and has no switch; 5 picks entry 4,
  // "roman".
  if (aNumberTypeOrdinal < 1 || aNumberTypeOrdinal > 6) return {};
  return (aForRTF ? QStringLiteral(" \\\\* ") : QStringLiteral(" \\* ")) +
         QLatin1String(kNames[aNumberTypeOrdinal - 1]);
}

// --- page number ---

TZVPageNumberItemInfo::TZVPageNumberItemInfo(TCustomZVData* aZVData) : TCustomZVPageNumberItemInfo(aZVData) {
  StyleNo = zvsPageNumber;
  FText = QStringLiteral("{p}");
}

TZVPageNumberItemInfo::TZVPageNumberItemInfo(TCustomZVData* aZVData, TZVPageNumberType aNumberType,
                                             std::int32_t aTextStyleNo)
    : TZVPageNumberItemInfo(aZVData) {
  FTextStyleNo = aTextStyleNo;
  SetNumberType(aNumberType);
}

// Only the document is passed on; the numbering type has to follow through Assign.
std::unique_ptr<TCustomZVItemInfo> TZVPageNumberItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVPageNumberItemInfo>(aZVData);
}

QString TZVPageNumberItemInfo::GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) {
  const QString s = FormatPageNumber(aDispPageNo);
  if (AlwaysUseText) SetText(s);
  return s;
}

// The placeholder goes through the numbering type, so a dashed number is measured as "- 14 -".
QString TZVPageNumberItemInfo::GetTextForFormatting() { return AlwaysUseText ? FText : FormatPageNumber(14); }

// --- page count ---

TZVPageCountItemInfo::TZVPageCountItemInfo(TCustomZVData* aZVData) : TCustomZVPageNumberItemInfo(aZVData) {
  StyleNo = zvsPageCount;
  FText = QStringLiteral("{P}");
}

TZVPageCountItemInfo::TZVPageCountItemInfo(TCustomZVData* aZVData, TZVPageNumberType aNumberType,
                                           std::int32_t aTextStyleNo)
    : TZVPageCountItemInfo(aZVData) {
  FTextStyleNo = aTextStyleNo;
  SetNumberType(aNumberType);
}

std::unique_ptr<TCustomZVItemInfo> TZVPageCountItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVPageCountItemInfo>(aZVData);
}

QString TZVPageCountItemInfo::GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) {
  // The numbering type plays no part here, though it is still kept and saved.
  const QString s = QString::number(aPageCount);
  if (AlwaysUseText) SetText(s);
  return s;
}

QString TZVPageCountItemInfo::GetTextForFormatting() { return AlwaysUseText ? FText : QStringLiteral("00"); }

}  // namespace vlx::model
