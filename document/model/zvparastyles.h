// Paragraph styles: the paragraph properties (TCustomZVParaInfo), the entry a style sheet holds
// (TParaInfo), the substitute for a bad style number (TErrParaInfo) and the collection (TParaInfos).
//
// A paragraph style owns its border, background and tab stops (zvborders.h); spaces before and after
// are never negative. It streams through the component stream and writes its INI keys, CSS
// declarations, RTF control words and DOCX paragraph properties.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "document/model/zvborders.h"
#include "document/model/zvinfo.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::rtl {
class TStream;
}
namespace vlx::formats {
class TCustomZVRTFTables;
}

namespace vlx::model {

// The getters dereference the border, background and tab stop pointers without a check, so all
// three objects must exist for the whole life of the style. The properties without a value limit
// of their own here are plain numbers, enumerations and option sets held by value.
class TCustomZVParaInfo : public TCustomFontOrParaZVInfo {
 public:
  explicit TCustomZVParaInfo(TCustomZVInfos* aCollection);
  ~TCustomZVParaInfo() override;
  // Static and virtual work as a pair: Info describes this class, while StreamClass answers for
  // the real class of the object. A descendant with its own description hides the first and
  // overrides the second, as TParaInfo does.
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  QString DefaultStyleName() const override { return QStringLiteral("Paragraph Style"); }

  TZVStyleLength FirstIndent() const { return FFirstIndent; }
  void SetFirstIndent(TZVStyleLength aValue);
  TZVStyleLength LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(TZVStyleLength aValue);
  TZVStyleLength RightIndent() const { return FRightIndent; }
  void SetRightIndent(TZVStyleLength aValue);
  // A negative value is stored as 0.
  TZVStyleLength SpaceBefore() const { return FSpaceBefore; }
  void SetSpaceBefore(TZVStyleLength aValue);
  TZVStyleLength SpaceAfter() const { return FSpaceAfter; }
  void SetSpaceAfter(TZVStyleLength aValue);
  // Percent for zvlsPercent, otherwise a length.
  std::int32_t LineSpacing() const { return FLineSpacing; }
  // The number means nothing without LineSpacingType: 150 is one and a half lines under
  // zvlsPercent but a length of 150 under the other types. A change of type therefore usually
  // needs a new number too.
  void SetLineSpacing(std::int32_t aValue);
  TZVLineSpacingType LineSpacingType() const { return FLineSpacingType; }
  void SetLineSpacingType(TZVLineSpacingType aValue);
  TZVAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TZVAlignment aValue);
  TZVLastLineAlignment LastLineAlignment() const { return FLastLineAlignment; }
  void SetLastLineAlignment(TZVLastLineAlignment aValue);
  // The reference is to the live object, so changes made through it reach the style without
  // passing through SetBorder.
  TZVBorder& Border() { return *FBorder; }
  const TZVBorder& Border() const { return *FBorder; }
  // Assigns into the object already owned instead of replacing the pointer, so a reference taken
  // earlier from Border() still belongs to this style. SetBackground and SetTabs work the same
  // way.
  void SetBorder(const TZVBorder& aValue) { FBorder->Assign(aValue); }
  TZVBackgroundRect& Background() { return *FBackground; }
  const TZVBackgroundRect& Background() const { return *FBackground; }
  void SetBackground(const TZVBackgroundRect& aValue) { FBackground->Assign(aValue); }
  TZVParaOptions Options() const { return FOptions; }
  void SetOptions(TZVParaOptions aValue);
  TZVBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TZVBiDiMode aValue);
  std::int32_t OutlineLevel() const { return FOutlineLevel; }
  void SetOutlineLevel(std::int32_t aValue);
  TZVTabInfos& Tabs() { return *FTabs; }
  const TZVTabInfos& Tabs() const { return *FTabs; }
  void SetTabs(const TZVTabInfos& aValue) { FTabs->Assign(aValue); }

  void Assign(const TCustomZVInfo& aSource) override;
  void Reset() override;
  void ResetMainProperties();
  void ResetBorderAndBackProperties();
  void AssignSelectedProperties(const TCustomZVParaInfo& aSource, TZVParaInfoProperties aProps);
  // 1 <= OutlineLevel <= aMaxLevel.
  bool IsHeading(int aMaxLevel) const { return FOutlineLevel >= 1 && FOutlineLevel <= aMaxLevel; }

  bool IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const override;
  bool IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const override;
  virtual bool IsEqual(const TCustomZVParaInfo& aValue, TZVParaInfoProperties aIgnoreList) const;
  int SimilarityValue(const TCustomZVInfo& aValue) const override;
  virtual TZVParaInfoProperties CalculateModifiedProperties(const TCustomZVParaInfo& aSource,
                                                            TZVParaInfoProperties aPossibleProps) const;
  virtual TZVParaInfoProperties CalculateModifiedProperties2(TZVParaInfoProperties aPossibleProps) const;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) override;

  bool IsEqualInAll(const TCustomZVInfo& aValue) const override;
  std::size_t FullPropertyHash() const override;

 private:
  TZVStyleLength FFirstIndent = 0, FLeftIndent = 0, FRightIndent = 0, FSpaceBefore = 0, FSpaceAfter = 0;
  // Forms one default with FLineSpacingType below: 100 percent. Changing one of the two initial
  // values alone would change the meaning of the other.
  std::int32_t FLineSpacing = 100;
  TZVLineSpacingType FLineSpacingType = TZVLineSpacingType::zvlsPercent;
  TZVAlignment FAlignment = TZVAlignment::zvaLeft;
  TZVLastLineAlignment FLastLineAlignment = TZVLastLineAlignment::zvllaDefault;
  // Sole ownership also removes the implicit copy operations of the class, so the contents of one
  // style reach another through Assign.
  std::unique_ptr<TZVBorder> FBorder;
  std::unique_ptr<TZVBackgroundRect> FBackground;
  TZVParaOptions FOptions;
  TZVBiDiMode FBiDiMode = TZVBiDiMode::zvbdUnspecified;
  // 0 is no heading, because IsHeading asks for at least 1. Level 2 is a heading for a maximum of
  // 3 but not for a maximum of 1.
  std::int32_t FOutlineLevel = 0;
  std::unique_ptr<TZVTabInfos> FTabs;
};

// The paragraph style entry of a style sheet.
class TParaInfo : public TCustomZVParaInfo {
 public:
  explicit TParaInfo(TCustomZVInfos* aCollection) : TCustomZVParaInfo(aCollection) {}
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  std::int32_t NextParaNo() const { return FNextParaNo; }
  void SetNextParaNo(std::int32_t aValue);
  std::int32_t DefStyleNo() const { return FDefStyleNo; }
  void SetDefStyleNo(std::int32_t aValue);
  TZVParaInfoProperties ModifiedProperties() const { return FModifiedProperties; }
  void SetModifiedProperties(TZVParaInfoProperties aValue);

  // This class adds three fields to those of its base, so copying, resetting and comparing are
  // overridden here. A further field has to be considered in each of these methods.
  void Assign(const TCustomZVInfo& aSource) override;
  void Reset() override;
  bool IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const override;
  bool IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const override;
  bool IsEqual(const TCustomZVParaInfo& aValue, TZVParaInfoProperties aIgnoreList) const override;
  void IncludeModifiedProperties(const TCustomZVParaInfo& aSource, TZVParaInfoProperties aPossibleProps);
  void IncludeModifiedProperties2(TZVParaInfoProperties aPossibleProps);

  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;
  std::size_t FullPropertyHash() const override;
  void FixUpMergedReferences(const TZVIntegerList& aMapping, const TZVIntegerList* aTextStyleMapping) override;

 private:
  // Valid entry numbers start at 0, so -1 cannot be confused with the first entry. The same holds
  // for FDefStyleNo.
  std::int32_t FNextParaNo = -1;
  std::int32_t FDefStyleNo = -1;
  TZVParaInfoProperties FModifiedProperties;
};

// The substitute a collection answers for a bad index; it belongs to no collection.
class TErrParaInfo : public TParaInfo {
 public:
  // With a null collection there is no owner from which the style object could be found, so it is
  // passed in and kept here.
  explicit TErrParaInfo(TZVStyle* aZVStyle) : TParaInfo(nullptr), FZVStyle(aZVStyle) {}
  // Answers from the stored pointer, because the entry has no collection to ask.
  TZVStyle* GetZVStyle() const override { return FZVStyle; }

 private:
  // Not owned: the object is only referred to and must live longer than this entry.
  TZVStyle* FZVStyle;
};

// Access by index always yields an entry, so callers need no range check before reading. Items is
// const but hands out modifiable entries: a const collection does not protect its styles from
// change.
class TParaInfos : public TCustomZVInfos {
 public:
  explicit TParaInfos(TZVStyle* aOwner);
  ~TParaInfos() override;

  // The entry at aIndex; for an index outside the collection the substitute entry.
  TParaInfo& Items(int aIndex) const;
  // Goes through Items, so a bad index gets the same treatment: [-1] gives the substitute.
  // Anything written to that reference changes the shared substitute and no real style.
  TParaInfo& operator[](int aIndex) const { return Items(aIndex); }
  TParaInfo& Add();
  // Made on first use: a copy of entry 0 (when there is one) with 3-pixel spaces and indents and a
  // red border.
  TParaInfo& InvalidItem() const;
  void SetInvalidItem(const TParaInfo& aValue);
  // Tests the pointer without creating the entry, which a call of InvalidItem would do.
  bool HasInvalidItem() const { return FInvalidItem != nullptr; }

  // Being const, this search leaves the collection as it is; FindSuchStyleEx is not const and may
  // change it.
  int FindSuchStyle(int aBaseStyle, const TParaInfo& aStyle, TZVParaInfoProperties aMask) const;
  int FindSuchStyleEx(int aBaseStyle, const TParaInfo& aStyle, TZVParaInfoProperties aMask);
  int FindStyleWithAlignment(int aIndex, TZVAlignment aAlignment) const;
  int FindDuplicate(int aIndex) const override;

 private:
  // Mutable because the const InvalidItem builds it on first use; null until then. Even a read
  // with a bad index through a const collection can therefore set this field.
  mutable std::unique_ptr<TErrParaInfo> FInvalidItem;
};

}  // namespace vlx::model
