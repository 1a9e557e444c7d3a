// The base of every style entry of a style sheet (TCustomZVInfo) and of the collections that hold
// them (TCustomZVInfos): names, base styles, the streamed base properties, and merging a collection
// of another document into this one with a map of style numbers.
//
// Ownership: a collection owns its entries; an entry knows the collection that holds it (none for a
// substitute entry) and, through it, the style sheet. A style's number is its index. Every change of
// an entry is reported to its collection, which keeps a hash of its entries for the full-property
// lookup of FindSuchStyle and rebuilds it only after changes it did not make itself.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/zvcolors.h"
#include "document/model/zvlists.h"
#include "document/model/zvstyletypes.h"
#include "platform/componentstream/componentstream.h"

namespace vlx::ini {
class TCustomIniFile;
}

namespace vlx::model {

class TZVStyle;
class TCustomZVInfos;
class TCustomZVInfo;

// The document that receives merged content: told of every style a merge adds.
class IZVStyleAddedSink {
 public:
  virtual ~IZVStyleAddedSink() = default;
  virtual void AfterAddStyle(TCustomZVInfo& aStyleInfo) = 0;
};

enum class TZVStyleMergeMode { zvs_merge_SmartMerge, zvs_merge_Map, zvs_merge_Append };

class TCustomZVInfo : public vlx::componentstream::TStreamable, public TZVChangeNotifier {
 public:
  // aCollection: the collection that will hold the entry (nullptr for a free entry).
  explicit TCustomZVInfo(TCustomZVInfos* aCollection);
  TCustomZVInfo(const TCustomZVInfo&) = delete;
  TCustomZVInfo& operator=(const TCustomZVInfo&) = delete;
  ~TCustomZVInfo() override;

  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  // The class name of the entry (for messages).
  QString ClassName() const { return StreamClass().Name(); }

  std::int32_t BaseStyleNo() const { return FBaseStyleNo; }
  void SetBaseStyleNo(std::int32_t aValue);
  const QString& StyleName() const { return FName; }
  void SetStyleName(const QString& aValue);
  bool Standard() const { return FStandard; }
  void SetStandard(bool aValue);
  QString GetDisplayName() const { return FName; }

  TCustomZVInfos* Collection() const { return FCollection; }
  // The index in the collection; -1 for a free entry.
  int Index() const;

  // The kind's default name ("Font Style", "Paragraph Style", ...).
  virtual QString DefaultStyleName() const { return {}; }
  // The style sheet of the collection; nullptr for a free entry.
  virtual TZVStyle* GetZVStyle() const;

  // Copies the base fields from another entry; a kind refuses entries of another kind
  // (EConvertError "Cannot assign a <source> to a <target>").
  virtual void Assign(const TCustomZVInfo& aSource);
  virtual bool IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const;
  // Smart merging: aValue is the incoming style (its next-style reference may be cleared), aMapping
  // the incoming numbers mapped so far.
  virtual bool IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const;
  virtual int SimilarityValue(const TCustomZVInfo& aValue) const;
  virtual void Reset();
  virtual void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) = 0;

  // Equality on every property (the full-mask FindSuchStyle) and a hash that equal entries share.
  virtual bool IsEqualInAll(const TCustomZVInfo& aValue) const;
  virtual std::size_t FullPropertyHash() const { return 0; }
  // Map merging prefers existing styles of the same group (hypertext with hypertext).
  virtual bool SameMergeMapGroup(const TCustomZVInfo& aOther) const { return true; }
  // After a merge appended this entry: its references through the mappings (beyond them: -1).
  virtual void FixUpMergedReferences(const TZVIntegerList& aMapping, const TZVIntegerList* aTextStyleMapping);

  void Changed() override;
  // True while the style sheet streams styles without their template references.
  bool IgnoringStyleTemplates() const;

 protected:
  [[noreturn]] void AssignError(const TCustomZVInfo& aSource) const;
  // The entry's unit divisor for similarity: 1 pixels, 15 twips, 9525 EMU (1 without a sheet).
  int UnitDivisor() const;
  // Sets the name without a change report (constructors).
  void InitStyleName(const QString& aName) { FName = aName; }

 private:
  friend class TCustomZVInfos;
  TCustomZVInfos* FCollection;
  std::int32_t FBaseStyleNo = -1;
  QString FName;
  bool FStandard = true;
};

// TCustomZVInfo with the style template it applies.
class TCustomFontOrParaZVInfo : public TCustomZVInfo {
 public:
  explicit TCustomFontOrParaZVInfo(TCustomZVInfos* aCollection) : TCustomZVInfo(aCollection) {}
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  TZVStyleTemplateId StyleTemplateId() const { return FStyleTemplateId; }
  void SetStyleTemplateId(TZVStyleTemplateId aValue);
  void Assign(const TCustomZVInfo& aSource) override;

 protected:
 private:
  TZVStyleTemplateId FStyleTemplateId = -1;
};

// A reference through a merge mapping: -1 stays, a number beyond the mapping becomes -1.
std::int32_t MappedReference(std::int32_t aValue, const TZVIntegerList& aMapping);

class TCustomZVInfos : public vlx::componentstream::TStreamCollection {
 public:
  using TItemFactory = std::function<std::unique_ptr<TCustomZVInfo>(TCustomZVInfos*)>;
  TCustomZVInfos(TItemFactory aItemFactory, TZVStyle* aOwner);
  TCustomZVInfos(const TCustomZVInfos&) = delete;
  TCustomZVInfos& operator=(const TCustomZVInfos&) = delete;
  ~TCustomZVInfos() override;

  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  TZVStyle* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // The entry at aIndex; EListError for an index outside the collection.
  TCustomZVInfo& InfoAt(int aIndex) const;
  // Appends / inserts an entry with the defaults.
  TCustomZVInfo& AddInfo();
  TCustomZVInfo& InsertInfo(int aIndex);
  // Frees the entry at aIndex.
  void Delete(int aIndex);
  void Clear();
  // The style names in index order (what a string list receives).
  QStringList StyleNames() const;
  // Replaces the entries by copies of aSource's (nothing when aSource is this collection).
  void AssignFrom(const TCustomZVInfos& aSource);

  // Merges aStyles (a collection of the same kind, whose entries may be changed by matching) into
  // this one; aMapping receives, per incoming style, its number here. aTextStyleMapping maps the
  // text styles referred to by incoming paragraph styles; aZVData is told of every added style.
  void MergeWith(TCustomZVInfos& aStyles, TZVStyleMergeMode aMode, TZVIntegerList& aMapping,
                 const TZVIntegerList* aTextStyleMapping = nullptr, IZVStyleAddedSink* aZVData = nullptr);
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  // Another index whose style equals the one at aIndex in every property; -1 when none.
  virtual int FindDuplicate(int aIndex) const;

  int ItemCount() const override { return Count(); }
  const vlx::componentstream::TStreamable& ItemAt(int aIndex) const override { return InfoAt(aIndex); }
  vlx::componentstream::TStreamable& AddItem() override { return AddInfo(); }
  void ClearItems() override { Clear(); }

  // Counts every change of the collection or its entries.
  std::uint64_t ChangeStamp() const { return FChangeStamp; }
  void NoteChange() { ++FChangeStamp; }

 protected:
  // Smart merging of list styles: an incoming style that is never matched, and styles whose target
  // numbers may be taken only once (numbered lists). Other kinds answer false.
  virtual bool KeepApartOnMerge(const TCustomZVInfo& aIncoming) const { return false; }
  virtual bool TakesTargetOnce(const TCustomZVInfo& aIncoming) const { return false; }
  // An entry appended by a merge, after the copy (list styles take the list identifier).
  virtual void AfterMergeAppend(TCustomZVInfo& aAdded, const TCustomZVInfo& aIncoming) {}

  // The full-mask lookup: aBaseStyle when its entry equals aStyle in every property, else the first
  // other such index, else -1. Served by the hash.
  int FindEqualInAll(int aBaseStyle, const TCustomZVInfo& aStyle) const;
  // Appends a copy of aStyle marked not standard (the add step of FindSuchStyleEx); keeps the hash.
  int AppendNonStandardCopy(const TCustomZVInfo& aStyle);

 private:
  struct THashIndex;
  int AppendCopy(const TCustomZVInfo& aIncoming, IZVStyleAddedSink* aZVData);
  const THashIndex& CurrentIndex() const;

  TItemFactory FItemFactory;
  TZVStyle* FOwner;
  std::vector<std::unique_ptr<TCustomZVInfo>> FItems;
  std::uint64_t FChangeStamp = 0;
  mutable std::unique_ptr<THashIndex> FIndex;
};

// A property set as a set value of its member names in ordinal order (aMembers names the ordinals).
// Reading accepts only a set value: anything else is passed over and raises EZediVeruError
// "Invalid value of property <aWhat>"; names that are no members are skipped.
std::uint64_t ReadPropertySet(vlx::componentstream::TReader& aReader, const vlx::componentstream::TIdentMap& aMembers,
                              const QString& aWhat);
void WritePropertySet(vlx::componentstream::TWriter& aWriter, std::uint64_t aBits,
                      const vlx::componentstream::TIdentMap& aMembers);

// Reads a collection value of style entries (the ZVF style records and every stored style list go
// through it). The platform reader's end-of-list test takes the length byte of a property name for a
// value type and refuses names longer than 21 bytes, which the nested border and background paths
// reach ("Border.VisibleBorders.Bottom"); this reader peeks the byte itself. Damaged data raises
// EReadError as the platform reader does.
void ReadStyleCollection(vlx::componentstream::TReader& aReader, vlx::componentstream::TStreamCollection& aCollection);

}  // namespace vlx::model
