/*
 * Numbers the items of named sequences in a document and turns each number into the text the item
 * shows. An item holds its settings (sequence name, number type, start value, reset flag, format),
 * while its counter depends on the items before it in a TZVSeqList. RecalcCounters walks that
 * list, sets the counters and has each renumbered item rebuild its text through CalcDisplayString.
 * Changing the list or a numbering property through the methods here leaves counters as they were,
 * so RecalcCounters has to run afterwards from the first affected index.
 */
#include "document/model/zvseq.h"

#include <QHash>

#include "document/model/zvdata.h"
#include "document/model/zvdump.h"
#include "document/model/zvpattern.h"
#include "document/model/zvstrings.h"

namespace vlx::model {

namespace {

// Integer and string properties are looked up by separate methods, so 300 and 301 can stand for
// different things in the two groups.
constexpr int kStartFrom = 300, kReset = 301, kNumberType = 302;
constexpr int kStrSeqName = 300, kStrFormat = 301, kSeqStrText = 200;

}  // namespace

// A number type without a case gives an empty string.
QString SeqNumberText(std::int32_t aCounter, int aNumberType) {
  switch (static_cast<TZVSeqType>(aNumberType)) {
    case TZVSeqType::zvseqDecimal: return QString::number(aCounter);
    case TZVSeqType::zvseqLowerAlpha: return AlphaNumber(aCounter).toLower();
    case TZVSeqType::zvseqUpperAlpha: return AlphaNumber(aCounter);
    case TZVSeqType::zvseqLowerRoman: return RomanNumber(aCounter).toLower();
    case TZVSeqType::zvseqUpperRoman: return RomanNumber(aCounter);
    default: return {};
  }
}

TZVSeqItemInfo::TZVSeqItemInfo(TCustomZVData* aZVData) : TZVLabelItemInfo(aZVData) { StyleNo = zvsSequence; }

TZVSeqItemInfo::TZVSeqItemInfo(TCustomZVData* aZVData, const QString& aSeqName, TZVSeqType aNumberType,
                               std::int32_t aTextStyleNo, std::int32_t aStartFrom, bool aReset)
    : TZVLabelItemInfo(aZVData, aTextStyleNo, QString()) {
  StyleNo = zvsSequence;
  StartFrom = aStartFrom;
  Reset = aReset;
  // Items made without a name all get the same one, so they count together as one sequence.
  SeqName = aSeqName.isEmpty() ? QStringLiteral("vuvazirov") : aSeqName;
  FNumberType = static_cast<int>(aNumberType);
}

std::unique_ptr<TCustomZVItemInfo> TZVSeqItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVSeqItemInfo>(aZVData);
}

void TZVSeqItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVLabelItemInfo::DumpProperties(aWriter);
  aWriter.Property(QStringLiteral("SeqName"), TZVDumpWriter::Quoted(SeqName));
  // Values equal to zero, false or empty are left out of the dump, while the name and the counter
  // are written every time.
  if (NumberTypeOrdinal() != 0) aWriter.Property(QStringLiteral("NumberType"), QString::number(NumberTypeOrdinal()));
  aWriter.Property(QStringLiteral("Counter"), QString::number(Counter));
  if (Reset) aWriter.Property(QStringLiteral("Reset"), QStringLiteral("True"));
  if (StartFrom != 0) aWriter.Property(QStringLiteral("StartFrom"), QString::number(StartFrom));
  if (!FormatString.isEmpty()) aWriter.Property(QStringLiteral("FormatString"), TZVDumpWriter::Quoted(FormatString));
}

QString TZVSeqItemInfo::GetDisplayString(std::int32_t aCounter) const {
  // Only the low seven bits choose the number type: a stored 0x81 is formatted as type 1.
  QString s = SeqNumberText(aCounter, NumberTypeOrdinal() & 0x7F);
  if (!FormatString.isEmpty()) s = SubstitutePattern(FormatString, {s});
  return s;
}

void TZVSeqItemInfo::CalcDisplayString() {
  FText = GetDisplayString(Counter);
  FUpdated = false;
}

int TZVSeqItemInfo::GetIndexInList(const TZVSeqList* aList) const {
  if (!aList) return -1;
  // The remembered index is only a hint, since insertions shift later items. It counts only if
  // this very item still stands there; otherwise the list is searched and the hint renewed, with
  // -1 for an item that is not in the list.
  if (FCachedIndexInList >= 0 && FCachedIndexInList < aList->Count() && (*aList)[FCachedIndexInList] == this)
    return FCachedIndexInList;
  FCachedIndexInList = -1;
  for (int i = 0; i < aList->Count(); ++i)
    if ((*aList)[i] == this) {
      FCachedIndexInList = i;
      break;
    }
  return FCachedIndexInList;
}

// The counter is not copied here, because it follows from the place in the list and not from the
// settings. A source of another class still reaches the inherited Assign.
void TZVSeqItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  if (auto* src = dynamic_cast<const TZVSeqItemInfo*>(&aSource)) {
    SeqName = src->SeqName;
    FNumberType = src->FNumberType;
    StartFrom = src->StartFrom;
    Reset = src->Reset;
    FormatString = src->FormatString;
  }
  TZVLabelItemInfo::Assign(aSource);
}

bool TZVSeqItemInfo::SetExtraIntPropertyEx(int aProp, std::int32_t aValue) {
  switch (aProp) {
    case kStartFrom: StartFrom = aValue; return true;
    case kReset: Reset = aValue != 0; return true;
    case kNumberType: SetNumberTypeOrdinal(aValue & 0x7F); return true;
    default: return TZVLabelItemInfo::SetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVSeqItemInfo::GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const {
  switch (aProp) {
    case kStartFrom: aValue = StartFrom; return true;
    case kReset: aValue = Reset ? 1 : 0; return true;
    case kNumberType: aValue = NumberTypeOrdinal() & 0x7F; return true;
    default: return TZVLabelItemInfo::GetExtraIntPropertyEx(aProp, aValue);
  }
}

bool TZVSeqItemInfo::SetExtraStrPropertyEx(int aProp, const QString& aValue) {
  switch (aProp) {
    case kStrSeqName: SeqName = aValue; return true;
    case kStrFormat: FormatString = aValue; return true;
    // Refused here without asking the base class: the text is derived from the counter, and the
    // next CalcDisplayString would replace any text set from outside.
    case kSeqStrText: return false;
    default: return TZVLabelItemInfo::SetExtraStrPropertyEx(aProp, aValue);
  }
}

bool TZVSeqItemInfo::GetExtraStrPropertyEx(int aProp, QString& aValue) const {
  switch (aProp) {
    case kStrSeqName: aValue = SeqName; return true;
    case kStrFormat: aValue = FormatString; return true;
    default: return TZVLabelItemInfo::GetExtraStrPropertyEx(aProp, aValue);
  }
}

TZVReformatType TZVSeqItemInfo::GetExtraIntPropertyReformat(int aProp) const {
  // These two, like the sequence name below, can change the counters of later items, so the whole
  // document is reformatted. The format string alters only this item's own text.
  if (aProp == kStartFrom || aProp == kReset) return TZVReformatType::zvrfFull;
  return TZVLabelItemInfo::GetExtraIntPropertyReformat(aProp);
}

TZVReformatType TZVSeqItemInfo::GetExtraStrPropertyReformat(int aProp) const {
  if (aProp == kStrSeqName) return TZVReformatType::zvrfFull;
  if (aProp == kStrFormat) return TZVReformatType::zvrfNormal;
  return TZVLabelItemInfo::GetExtraStrPropertyReformat(aProp);
}

void TZVSeqItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  if (aZVData) aZVData->DoOnDeleteSpecialItem(this, false);
  TZVLabelItemInfo::MovingToUndoList(aItemNo, aZVData);
}

void TZVSeqItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVLabelItemInfo::MovingFromUndoList(aItemNo, aZVData);
  // DoOnAddSpecialItem gets just an index, so the item must really be at aItemNo, or a different
  // item would be announced.
  if (aZVData && aItemNo >= 0 && aItemNo < aZVData->ItemCount() && aZVData->GetItem(aItemNo) == this)
    aZVData->DoOnAddSpecialItem(aItemNo);
}

// --- the list ---

int TZVSeqList::InsertAfter(TZVSeqItemInfo* aInsertMe, const TZVSeqItemInfo* aAfterMe) {
  // Without aAfterMe the item goes to the front. Only its own index is remembered; those of the
  // items behind it are stale until RecalcCounters or GetIndexInList renews them.
  int index = 0;
  if (aAfterMe) index = IndexOf(aAfterMe) + 1;
  FItems.insert(FItems.begin() + index, aInsertMe);
  aInsertMe->SetCachedIndexInList(index);
  return index;
}

void TZVSeqList::RecalcCounters(int aStartFrom, bool aForAllNames) {
  if (aStartFrom < 0 || aStartFrom >= Count()) return;
  // The counter of the last item of each name seen so far, so that one pass suffices.
  QHash<QString, std::int32_t> last;
  // Counters before aStartFrom are taken as already correct. Names are compared in lower case, so
  // "Figure" and "figure" share a sequence.
  for (int i = 0; i < aStartFrom; ++i)
    last.insert(FItems[static_cast<std::size_t>(i)]->SeqName.toLower(), FItems[static_cast<std::size_t>(i)]->Counter);
  QString current = FItems[static_cast<std::size_t>(aStartFrom)]->SeqName.toLower();
  for (int i = aStartFrom; i < Count(); ++i) {
    TZVSeqItemInfo* item = FItems[static_cast<std::size_t>(i)];
    // Done before the name test, so that skipped items get a fresh index too, though their counter
    // and text stay as they are.
    item->SetCachedIndexInList(i);
    const QString name = item->SeqName.toLower();
    if (!aForAllNames && name != current) {
      last.insert(name, item->Counter);
      continue;
    }
    current = name;
    // With Reset the item takes StartFrom; otherwise it is one above the last of its name, or 1 if
    // it is the first. Names A, B, A, A with Reset and StartFrom 5 on the third give 1, 1, 5, 6.
    const auto it = last.constFind(name);
    // Wraps around as the stored 32-bit counter does.
    item->Counter = item->Reset ? item->StartFrom
                                : (it == last.constEnd() ? 1 : std::int32_t(std::uint32_t(*it) + 1u));
    last.insert(name, item->Counter);
    item->CalcDisplayString();
  }
}

// Rebuilds the texts from the present counters, which is enough when only their appearance has
// changed.
void TZVSeqList::RecalcDisplayStrings() {
  for (TZVSeqItemInfo* item : FItems) item->CalcDisplayString();
}

}  // namespace vlx::model
