// Numbered sequences: a label whose text is a counter. All sequence items of one document with the
// same name (compared case-insensitively) are numbered in document order, each continuing the
// previous number or restarting at its own start value. The document keeps them in a TZVSeqList.
// Format strings come from documents and only ever go through the substitution-only formatter.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "document/model/zvlabel.h"
#include "document/model/zvstyle.h"

namespace vlx::model {

inline constexpr std::int32_t zvsSequence = -202;

class TZVSeqList;

class TZVSeqItemInfo : public TZVLabelItemInfo {
 public:
  explicit TZVSeqItemInfo(TCustomZVData* aZVData);
  // An empty name becomes "vuvazirov".
  TZVSeqItemInfo(TCustomZVData* aZVData, const QString& aSeqName, TZVSeqType aNumberType, std::int32_t aTextStyleNo,
                 std::int32_t aStartFrom, bool aReset);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVSeqItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  std::int32_t Counter = 0;
  std::int32_t StartFrom = 0;
  bool Reset = false;
  QString SeqName;
  QString FormatString;

  // The numbering type as a stored ordinal (notes take theirs from the style sheet).
  virtual int NumberTypeOrdinal() const { return FNumberType; }
  virtual void SetNumberTypeOrdinal(int aValue) { FNumberType = aValue & 0x7F; }
  TZVSeqType NumberType() const { return static_cast<TZVSeqType>(NumberTypeOrdinal()); }
  void SetNumberType(TZVSeqType aValue) { SetNumberTypeOrdinal(static_cast<int>(aValue)); }

  // The text of a number in the numbering type, through FormatString when it is not empty.
  QString GetDisplayString(std::int32_t aCounter) const;
  // Text := the display string of the item's number.
  virtual void CalcDisplayString();
  // The index in aList (cached); -1 for no list or when absent.
  int GetIndexInList(const TZVSeqList* aList) const;
  void SetCachedIndexInList(int aIndex) const { FCachedIndexInList = aIndex; }

  void Assign(const TCustomZVItemInfo& aSource) override;
  // 300 StartFrom, 301 Reset, 302 NumberType; strings 300 SeqName, 301 FormatString; string 200
  // (the text) is refused.
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  bool SetExtraStrPropertyEx(int aProp, const QString& aValue) override;
  bool GetExtraStrPropertyEx(int aProp, QString& aValue) const override;
  TZVReformatType GetExtraIntPropertyReformat(int aProp) const override;
  TZVReformatType GetExtraStrPropertyReformat(int aProp) const override;
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;

 private:
  int FNumberType = 0;
  mutable int FCachedIndexInList = -1;
};

// "?" for numbers below 1 in the alpha and Roman types; empty for an unknown type ordinal.
QString SeqNumberText(std::int32_t aCounter, int aNumberType);

// The sequence items of one document in document order (not owned).
class TZVSeqList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TZVSeqItemInfo* operator[](int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)]; }
  // Inserted after aAfterMe (at the start for nullptr); the index, also cached in the item.
  int InsertAfter(TZVSeqItemInfo* aInsertMe, const TZVSeqItemInfo* aAfterMe);
  void Delete(int aIndex) { FItems.erase(FItems.begin() + aIndex); }
  int IndexOf(const TZVSeqItemInfo* aItem) const { return aItem ? aItem->GetIndexInList(this) : -1; }
  // Counts from aStartFrom: without aForAllNames only the name of the item there; items before keep
  // their counters.
  void RecalcCounters(int aStartFrom, bool aForAllNames);
  // Every item's text without counting.
  void RecalcDisplayStrings();
  const std::vector<TZVSeqItemInfo*>& Items() const { return FItems; }

 private:
  std::vector<TZVSeqItemInfo*> FItems;
};

}  // namespace vlx::model
