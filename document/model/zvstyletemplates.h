// Style templates: named, inheritable sets of text and paragraph properties with masks that say
// which properties a template defines, and the collection a style sheet owns.
//
// The collection owns its templates (unique_ptr); template references (parent, next, children)
// are plain pointers kept current by the collection. Ids are made on first read and avoid the other
// templates' ids and the forbidden ids. While the collection loads (INI, ZVST) parent and next ids
// are stored unresolved; UpdateReferences resolves them afterwards and drops a parent id that would
// make a cycle or names a template of the wrong kind, so every walk up a chain ends. Setting a bad
// parent on a loaded collection raises EZediVeruError and leaves ParentId -1.
//
// Streamed form: a template streams its text and paragraph styles (without the base properties
// BaseStyleNo, Standard, StyleName and StyleTemplateId), Name, ParentId, NextId, Kind, QuickAccess,
// then "IDProp", "ValidParaProps" and "ValidTextProps" (set values). The collection streams as an
// object of its own: "DefStyleName", then "Items", a collection value of its templates; reading
// "Items" replaces the templates, stores parent and next ids unresolved and resolves them at the
// end (also after a damaged stream, which raises EReadError or EZediVeruError).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/zvcolors.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletypes.h"
#include "document/model/zvtextstyles.h"

namespace vlx::ini {
class TCustomIniFile;
}

namespace vlx::model {

class TZVStyle;
class TZVStyleTemplate;
class TZVStyleTemplateCollection;
class TZVTabInfos;

enum class TZVStyleTemplateKind : std::uint8_t { zvstkParaText, zvstkPara, zvstkText };
using TZVStyleTemplateKinds = TZVSet<TZVStyleTemplateKind, 3>;

// A template's text or paragraph properties (TBase: TCustomZVFontInfo or TCustomZVParaInfo); the
// template owns them and its collection's style sheet is theirs. The base properties are not
// available: setting one through this class raises EZediVeruError "This property is not valid here".
template <class TBase>
class TZVSTInfo : public TBase {
 public:
  explicit TZVSTInfo(TZVStyleTemplate* aOwner) : TBase(nullptr), FOwner(aOwner) {}
  TZVStyle* GetZVStyle() const override;
  [[noreturn]] void SetBaseStyleNo(std::int32_t) { RaiseNotValidHere(); }
  [[noreturn]] void SetStandard(bool) { RaiseNotValidHere(); }
  [[noreturn]] void SetStyleName(const QString&) { RaiseNotValidHere(); }
  [[noreturn]] void SetStyleTemplateId(TZVStyleTemplateId) { RaiseNotValidHere(); }

 private:
  [[noreturn]] static void RaiseNotValidHere();
  TZVStyleTemplate* FOwner;
};

// Both stream their properties without the base ones.
class TZVSTFontInfo : public TZVSTInfo<TCustomZVFontInfo> {
 public:
  using TZVSTInfo::TZVSTInfo;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
};

class TZVSTParaInfo : public TZVSTInfo<TCustomZVParaInfo> {
 public:
  using TZVSTInfo::TZVSTInfo;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
};

extern template class TZVSTInfo<TCustomZVFontInfo>;
extern template class TZVSTInfo<TCustomZVParaInfo>;

class TZVStyleTemplate : public vlx::componentstream::TStreamable {
 public:
  // Made by the collection only (Add); aCollection owns the template.
  explicit TZVStyleTemplate(TZVStyleTemplateCollection* aCollection);
  ~TZVStyleTemplate() override;
  TZVStyleTemplate(const TZVStyleTemplate&) = delete;
  TZVStyleTemplate& operator=(const TZVStyleTemplate&) = delete;

  TZVStyleTemplateCollection* Collection() const { return FCollection; }
  int Index() const;

  const QString& Name() const { return FName; }
  void SetName(const QString& aValue);
  // Made on first read: a random id above 0 that no other template and no forbidden id has.
  TZVStyleTemplateId Id() const;
  // Stores an id as read from a file or copied (below 1: made again on the next read).
  void SetIdDirect(TZVStyleTemplateId aValue) { FId = aValue; }
  TZVStyleTemplateId ParentId() const { return FParentId; }
  // EZediVeruError "Wrong kind of StyleTemplate parent" / "Circular references in StyleTemplates
  // are not allowed"; ParentId is -1 after either.
  void SetParentId(TZVStyleTemplateId aValue);
  TZVStyleTemplateId NextId() const { return FNextId; }
  void SetNextId(TZVStyleTemplateId aValue);
  bool QuickAccess() const { return FQuickAccess; }
  void SetQuickAccess(bool aValue) { FQuickAccess = aValue; }
  TZVStyleTemplateKind Kind() const { return FKind; }
  void SetKind(TZVStyleTemplateKind aValue);
  // The kind as read from a stored form, without the kind rules of the name.
  void SetKindDirect(TZVStyleTemplateKind aValue) { FKind = aValue; }

  TZVSTFontInfo& TextStyle() { return FTextStyle; }
  const TZVSTFontInfo& TextStyle() const { return FTextStyle; }
  void SetTextStyle(const TCustomZVFontInfo& aValue) { FTextStyle.Assign(aValue); }
  TZVSTParaInfo& ParaStyle() { return FParaStyle; }
  const TZVSTParaInfo& ParaStyle() const { return FParaStyle; }
  void SetParaStyle(const TCustomZVParaInfo& aValue) { FParaStyle.Assign(aValue); }
  TZVFontInfoProperties ValidTextProperties() const { return FValidTextProperties; }
  void SetValidTextProperties(TZVFontInfoProperties aValue) { FValidTextProperties = aValue; }
  TZVParaInfoProperties ValidParaProperties() const { return FValidParaProperties; }
  void SetValidParaProperties(TZVParaInfoProperties aValue) { FValidParaProperties = aValue; }

  TZVStyleTemplate* Parent() const { return FParent; }
  TZVStyleTemplate* Next() const { return FNext; }
  const std::vector<TZVStyleTemplate*>& Children() const { return FChildren; }

  // Text and paragraph properties, masks, name, kind, QuickAccess; parent and next ids only
  // within one collection; never the id.
  void Assign(const TZVStyleTemplate& aSource);

  // Each may be called on no template (aTemplate nullptr).
  static void ApplyToTextStyle(const TZVStyleTemplate* aTemplate, TCustomZVFontInfo& aTextStyle,
                               const TZVStyleTemplate* aParaStyleTemplate);
  static void ApplyToParaStyle(const TZVStyleTemplate* aTemplate, TCustomZVParaInfo& aParaStyle);
  static void UpdateModifiedTextStyleProperties(const TZVStyleTemplate* aTemplate, TFontInfo& aTextStyle,
                                                const TZVStyleTemplate* aParaStyleTemplate);
  static void UpdateModifiedParaStyleProperties(const TZVStyleTemplate* aTemplate, TParaInfo& aParaStyle);
  // The tab stops the template defines along its chain; nullptr for none.
  const TZVTabInfos* GetTabs() const;
  // This template is aTemplate or one of its ancestors.
  bool IsAncestorFor(const TZVStyleTemplate* aTemplate) const;
  // This template or an ancestor is named aName (exact).
  bool IsInheritedFrom(const QString& aName) const;
  QString GetDisplayName() const { return FName; }

  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  // "IDProp" (always), "ValidParaProps" and "ValidTextProps" (when not empty). A mask that is not a
  // set value raises EZediVeruError "Invalid value of property <name>".
  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;

 private:
  friend class TZVStyleTemplateCollection;
  void ApplyKindRules();
  void RemoveChild(TZVStyleTemplate* aChild);
  void AddChild(TZVStyleTemplate* aChild);

  TZVStyleTemplateCollection* FCollection;
  QString FName;
  mutable TZVStyleTemplateId FId = 0;
  TZVStyleTemplateId FParentId = -1;
  bool FQuickAccess = true;
  TZVStyleTemplateId FNextId = -1;
  TZVSTFontInfo FTextStyle;
  TZVSTParaInfo FParaStyle;
  TZVFontInfoProperties FValidTextProperties;
  TZVParaInfoProperties FValidParaProperties;
  TZVStyleTemplate* FParent = nullptr;
  TZVStyleTemplate* FNext = nullptr;
  std::vector<TZVStyleTemplate*> FChildren;
  TZVStyleTemplateKind FKind = TZVStyleTemplateKind::zvstkParaText;
};

class TZVStyleTemplateCollection : public vlx::componentstream::TStreamCollection {
 public:
  // aOwner: the style sheet (nullptr for a free collection).
  explicit TZVStyleTemplateCollection(TZVStyle* aOwner = nullptr);
  ~TZVStyleTemplateCollection() override;
  TZVStyleTemplateCollection(const TZVStyleTemplateCollection&) = delete;
  TZVStyleTemplateCollection& operator=(const TZVStyleTemplateCollection&) = delete;

  TZVStyle* Owner() const { return FOwner; }
  // References are resolved at once unless the collection is loading.
  bool IsLive() const { return FLoading == 0; }
  // While a reader fills the collection: parent and next ids are stored unresolved, and
  // UpdateReferences resolves them afterwards.
  class TLoadScope {
   public:
    explicit TLoadScope(TZVStyleTemplateCollection& aCollection) : FCollection(aCollection) { ++FCollection.FLoading; }
    ~TLoadScope() { --FCollection.FLoading; }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

   private:
    TZVStyleTemplateCollection& FCollection;
  };
  int Count() const { return static_cast<int>(FItems.size()); }
  TZVStyleTemplate& Items(int aIndex) const { return *FItems.at(static_cast<std::size_t>(aIndex)); }
  TZVStyleTemplate& operator[](int aIndex) const { return Items(aIndex); }
  TZVStyleTemplate& Add();
  void Delete(int aIndex);
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  int UpdateCount() const { return FUpdateCount; }

  const QString& DefStyleName() const { return FDefStyleName; }
  void SetDefStyleName(const QString& aValue) { FDefStyleName = aValue; }
  TZVStyleTemplate* NormalStyleTemplate() const { return FNormalStyleTemplate; }

  // -1 for an id below 1 or not found.
  int FindById(TZVStyleTemplateId aId) const;
  TZVStyleTemplate* FindItemById(TZVStyleTemplateId aId) const;
  int FindByName(const QString& aName) const;
  TZVStyleTemplate* FindItemByName(const QString& aName) const;
  // Ids that new ids must avoid.
  std::vector<TZVStyleTemplateId>& GetForbiddenIds() { return FForbiddenIds; }
  const std::vector<TZVStyleTemplateId>& ForbiddenIds() const { return FForbiddenIds; }
  void ResetNameCounter() { FNameCounter = 0; }
  int NameCounter() const { return FNameCounter; }
  QString GetUniqueName(const TZVStyleTemplate* aIgnoreItem);
  QString MakeNameUnique(const QString& aName) const;
  // By name, locale-aware and case-sensitive.
  void Sort();
  // Names of the templates whose kind is in aKinds, without aExcludeItem and the templates that
  // inherit from it; with aIds the matching ids, one per name.
  void AssignToStrings(QStringList& aStrings, std::vector<TZVStyleTemplateId>* aIds,
                       const TZVStyleTemplate* aExcludeItem, TZVStyleTemplateKinds aKinds) const;

  void Assign(const TZVStyleTemplateCollection& aSource) { AssignStyleTemplates(aSource, false); }
  void AssignStyleTemplates(const TZVStyleTemplateCollection& aSource, bool aCopyIds);
  void ClearTextFormat(TCustomZVFontInfo& aTextStyle) const;
  void ClearParaFormat(TCustomZVParaInfo& aParaStyle) const;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  // Resolves parent and next references; a parent id that would make a cycle or names a template
  // of the wrong kind becomes -1.
  void UpdateReferences();
  // Appends copies of aValue's templates whose names are missing here; aMap (cleared) gets, per
  // template of aValue, the index of its match here.
  void MergeWith(const TZVStyleTemplateCollection& aValue, std::vector<int>* aMap);

  // Empties the style's ModifiedProperties, then adds what differs from its templates (found by
  // StyleTemplateId and, for text, ParaStyleTemplateId); without templates, from the defaults.
  void UpdateModifiedTextStyleProperties(TFontInfo& aTextStyle) const;
  void UpdateModifiedParaStyleProperties(TParaInfo& aParaStyle) const;

  // Streamed form (see the header note).
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;
  int ItemCount() const override { return Count(); }
  const vlx::componentstream::TStreamable& ItemAt(int aIndex) const override { return Items(aIndex); }
  // While the collection reads its items: a template without an automatic name.
  vlx::componentstream::TStreamable& AddItem() override { return Add(); }
  void ClearItems() override { Clear(); }

 private:
  friend class TZVStyleTemplate;
  TZVStyle* FOwner;
  std::vector<std::unique_ptr<TZVStyleTemplate>> FItems;
  int FNameCounter = 0;
  QString FDefStyleName = QStringLiteral("Style %d");
  TZVStyleTemplate* FNormalStyleTemplate = nullptr;
  std::vector<TZVStyleTemplateId> FForbiddenIds;
  int FLoading = 0;
  int FUpdateCount = 0;
};

// The mask as member names without their prefix, in ordinal order, separated by spaces; and back
// (unknown words are skipped).
QString FontInfoPropertiesToText(TZVFontInfoProperties aProps);
TZVFontInfoProperties TextToFontInfoProperties(const QString& aText);
QString ParaInfoPropertiesToText(TZVParaInfoProperties aProps);
TZVParaInfoProperties TextToParaInfoProperties(const QString& aText);

}  // namespace vlx::model
