/*
 * Resolves style templates along their parent chains and keeps the links between them consistent.
 * A reference exists twice, as a number that is stored and as a pointer that is used for walking;
 * while the collection is not live just the numbers are set, and UpdateReferences turns them into
 * pointers afterwards. Applying a template copies the properties it marks as valid, the nearest
 * template in the chain winning, and leaves alone what a sheet style lists as modified. The
 * UpdateModified methods go the other way and work out that list from the templates. The last part
 * describes the streamed form, whose reading ends with UpdateReferences.
 */
#include "document/model/zvstyletemplates.h"

#include <algorithm>
#include <climits>

#include "document/model/zvborders.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtypes.h"
#include "platform/componentstream/classbuilder.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/format.h"

namespace vlx::model {

namespace {

using K = TZVStyleTemplateKind;

// Calls aFn for aStart and its ancestors until aFn answers false; a repeated template ends the walk.
template <class F>
void WalkChain(const TZVStyleTemplate* aStart, F aFn) {
  std::vector<const TZVStyleTemplate*> seen;
  // A null start visits nothing, so callers may pass a template that was not found.
  for (const TZVStyleTemplate* t = aStart; t; t = t->Parent()) {
    if (std::find(seen.begin(), seen.end(), t) != seen.end()) return;
    seen.push_back(t);
    if (!aFn(*t)) return;
  }
}

// Text templates inherit from text templates alone; the paragraph and paragraph-and-text kinds may
// be mixed in one chain.
bool KindsMatch(K aChild, K aParent) { return (aChild == K::zvstkText) == (aParent == K::zvstkText); }

// The text properties of aMask taken along the chain from aStart (and from the defaults unless
// suppressed); the result is what was applied.
TZVFontInfoProperties ApplyTextChain(const TZVStyleTemplate* aStart, TCustomZVFontInfo& aStyle,
                                     TZVFontInfoProperties aMask, bool aNoDefaults) {
  TZVFontInfoProperties done;
  WalkChain(aStart, [&](const TZVStyleTemplate& t) {
    // Subtracting what is done lets the nearest template win. If the child defines bold and its
    // parent bold and size, the parent contributes size alone.
    const TZVFontInfoProperties p = (aMask - done) * t.ValidTextProperties();
    if (!p.Empty()) {
      aStyle.AssignSelectedProperties(t.TextStyle(), p);
      done += p;
    }
    return true;
  });
  if (!aNoDefaults) {
    const TZVFontInfoProperties p = aMask - done;
    if (!p.Empty()) {
      // A style built without a collection carries the default values, which fill whatever no
      // template in the chain defined.
      const TFontInfo defaults(nullptr);
      aStyle.AssignSelectedProperties(defaults, p);
      done += p;
    }
  }
  return done;
}

template <class Map, class Set>
QString MaskToText(Set aProps, const Map& aIdents, int aPrefix) {
  QStringList words;
  for (unsigned i = 0; i < Set::Size; ++i) {
    QString name;
    // The shift binds tighter than the mask, so this tests bit i. A bit without an identifier is
    // left out of the text.
    if (aProps.Bits() >> i & 1u && aIdents.IntToIdent(i, name)) words << name.mid(aPrefix);
  }
  return words.join(u' ');
}

template <class Set, class Map>
Set TextToMask(const QString& aText, const Map& aIdents, const QString& aPrefix) {
  typename Set::TBits bits = 0;
  for (const QString& word : aText.split(u' ', Qt::SkipEmptyParts)) {
    std::int64_t value = 0;
    // Unknown words are skipped rather than refused, and the range check keeps the shift below
    // within the set's size.
    if (aIdents.IdentToInt(aPrefix + word, value) && value >= 0 && value < static_cast<std::int64_t>(Set::Size))
      bits |= typename Set::TBits(1) << value;
  }
  return Set::FromBits(bits);
}

// Keeps the collection out of live reference bookkeeping while it loads.
struct TLoadingGuard {
  // Being a counter, it allows loads to nest, and the destructor lowers it again when reading
  // throws.
  int& Count;
  explicit TLoadingGuard(int& aCount) : Count(aCount) { ++Count; }
  ~TLoadingGuard() { --Count; }
};

const QString kNormal = QStringLiteral("Normal");

}  // namespace

QString FontInfoPropertiesToText(TZVFontInfoProperties aProps) {
  // 4 is the length of the "zvfi" prefix, which TextToFontInfoProperties puts back before looking
  // a word up.
  return MaskToText(aProps, FontInfoPropertyIdents(), 4);
}
TZVFontInfoProperties TextToFontInfoProperties(const QString& aText) {
  return TextToMask<TZVFontInfoProperties>(aText, FontInfoPropertyIdents(), QStringLiteral("zvfi"));
}
QString ParaInfoPropertiesToText(TZVParaInfoProperties aProps) {
  return MaskToText(aProps, ParaInfoPropertyIdents(), 4);
}
TZVParaInfoProperties TextToParaInfoProperties(const QString& aText) {
  return TextToMask<TZVParaInfoProperties>(aText, ParaInfoPropertyIdents(), QStringLiteral("zvpi"));
}

template <class TBase>
void TZVSTInfo<TBase>::RaiseNotValidHere() {
  throw EZediVeruError(QStringLiteral("This property is not valid here"));
}

template <class TBase>
TZVStyle* TZVSTInfo<TBase>::GetZVStyle() const {
  // Null when the style has no template or the template stands outside a collection.
  return FOwner && FOwner->Collection() ? FOwner->Collection()->Owner() : nullptr;
}

// The member bodies live in this .cpp, so both uses of the class template have to be instantiated
// here for other units to link.
template class TZVSTInfo<TCustomZVFontInfo>;
template class TZVSTInfo<TCustomZVParaInfo>;

// ---- template

TZVStyleTemplate::TZVStyleTemplate(TZVStyleTemplateCollection* aCollection)
    : FCollection(aCollection), FTextStyle(this), FParaStyle(this) {}

// Unhooks the template from all that point to it: the parent's child list, the children, the
// collection's Normal pointer and the "next" references of the other templates. It reads FId
// directly, because Id() would draw a number for a template that is about to vanish.
TZVStyleTemplate::~TZVStyleTemplate() {
  if (FParent) FParent->RemoveChild(this);
  for (TZVStyleTemplate* child : FChildren) {
    child->FParentId = -1;
    child->FParent = nullptr;
  }
  if (!FCollection) return;
  if (FCollection->FNormalStyleTemplate == this) FCollection->FNormalStyleTemplate = nullptr;
  for (const auto& t : FCollection->FItems) {
    if (!t || t.get() == this) continue;
    // The number is compared as well as the pointer, so a reference that was stored but not
    // resolved is cleared too.
    if (t->FNext == this || (FId > 0 && t->FNextId == FId)) {
      t->FNextId = -1;
      t->FNext = nullptr;
    }
  }
}

int TZVStyleTemplate::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return static_cast<int>(i);
  return -1;
}

// Forces the kind that certain names demand. Both SetName and SetKind end here, so the result does
// not depend on which of them is called first. "heading 3" has nine characters with the digit at
// index 8, whereas "heading 10" has ten and keeps its kind. A "caption" changes just when it is a
// text template.
void TZVStyleTemplate::ApplyKindRules() {
  if (FName == kNormal) {
    FKind = K::zvstkPara;
  } else if (FName.size() == 9 && FName.startsWith(QStringLiteral("heading ")) && FName[8] >= u'1' &&
             FName[8] <= u'9') {
    FKind = K::zvstkParaText;
  } else if (FName == QStringLiteral("Hyperlink")) {
    FKind = K::zvstkText;
  } else if (FName == QStringLiteral("caption") && FKind == K::zvstkText) {
    FKind = K::zvstkPara;
  }
}

void TZVStyleTemplate::SetName(const QString& aValue) {
  if (aValue == FName) return;
  // The collection's Normal pointer follows the name: it is dropped before the rename and taken
  // after it, so it does not stay on a template that is now called something else.
  if (FCollection && FName == kNormal && FCollection->FNormalStyleTemplate == this)
    FCollection->FNormalStyleTemplate = nullptr;
  FName = aValue;
  if (FCollection && FName == kNormal) FCollection->FNormalStyleTemplate = this;
  ApplyKindRules();
  // Normal is the root of its chain; SetParentId turns any parent given to it into -1.
  if (FName == kNormal) SetParentId(-1);
}

void TZVStyleTemplate::SetKind(TZVStyleTemplateKind aValue) {
  FKind = aValue;
  ApplyKindRules();
}

// Draws the number on first use, so even a const call can change FId. Once positive, the number
// stays, since other templates refer to it.
TZVStyleTemplateId TZVStyleTemplate::Id() const {
  if (FId > 0) return FId;
  for (;;) {
    TZVStyleTemplateId id = static_cast<TZVStyleTemplateId>(ZVEnvironment().Random(2147483647));
    // Zero and below mean "no template" in ParentId, NextId and FindById, so a drawn 0 becomes 1.
    if (id == 0) id = 1;
    bool taken = false;
    if (FCollection) {
      // Compares the raw FId; calling Id() here would make the other templates draw numbers in
      // turn.
      for (const auto& t : FCollection->FItems)
        if (t.get() != this && t->FId == id) taken = true;
      const auto& forbidden = FCollection->FForbiddenIds;
      if (std::find(forbidden.begin(), forbidden.end(), id) != forbidden.end()) taken = true;
    }
    if (!taken) return FId = id;
  }
}

void TZVStyleTemplate::RemoveChild(TZVStyleTemplate* aChild) { std::erase(FChildren, aChild); }

void TZVStyleTemplate::AddChild(TZVStyleTemplate* aChild) {
  // The list does not own the children and holds each of them once.
  if (std::find(FChildren.begin(), FChildren.end(), aChild) == FChildren.end()) FChildren.push_back(aChild);
}

// Sets the number and, while the collection is live, the pointer. A number that matches no
// template is kept with a null pointer. A refused parent throws and leaves the template with no
// parent at all, as the old link has already been cut by then.
void TZVStyleTemplate::SetParentId(TZVStyleTemplateId aValue) {
  if (FName == kNormal) aValue = -1;
  if (aValue == FParentId) return;
  const bool live = FCollection && FCollection->IsLive();
  if (live && FParent) FParent->RemoveChild(this);
  FParentId = aValue;
  FParent = nullptr;
  // While loading, the parent may not have been read yet, so the number is just stored and
  // UpdateReferences links it later.
  if (!live || aValue <= 0) return;
  TZVStyleTemplate* parent = FCollection->FindItemById(aValue);
  if (!parent) return;
  if (!KindsMatch(FKind, parent->FKind)) {
    FParentId = -1;
    throw EZediVeruError(QStringLiteral("Wrong kind of StyleTemplate parent"));
  }
  // IsAncestorFor counts the template itself, so this refuses a template as its own parent too. If
  // B has parent A, giving A the parent B walks from B to A and throws.
  if (IsAncestorFor(parent)) {
    FParentId = -1;
    throw EZediVeruError(QStringLiteral("Circular references in StyleTemplates are not allowed"));
  }
  FParent = parent;
  parent->AddChild(this);
}

// Unlike a parent, the next template may be of any kind or the template itself, because no chain
// is walked through it.
void TZVStyleTemplate::SetNextId(TZVStyleTemplateId aValue) {
  FNextId = aValue;
  FNext = nullptr;
  if (FCollection && FCollection->IsLive() && aValue > 0) FNext = FCollection->FindItemById(aValue);
}

void TZVStyleTemplate::Assign(const TZVStyleTemplate& aSource) {
  if (&aSource == this) return;
  FTextStyle.Assign(aSource.FTextStyle);
  FParaStyle.Assign(aSource.FParaStyle);
  // Numbers mean the same template only within one collection, so references are copied just in
  // that case, with the pointers left null. For a source from another collection the caller maps
  // them, as AssignStyleTemplates and MergeWith do. FId is not copied in either case.
  if (FCollection && FCollection == aSource.FCollection) {
    if (FParent) FParent->RemoveChild(this);
    FParent = nullptr;
    FNext = nullptr;
    FParentId = aSource.FParentId;
    FNextId = aSource.FNextId;
  }
  SetName(aSource.FName);
  SetKind(aSource.FKind);
  FQuickAccess = aSource.FQuickAccess;
  FValidTextProperties = aSource.FValidTextProperties;
  FValidParaProperties = aSource.FValidParaProperties;
}

// Fills the style in order of precedence: aTemplate's chain, then the paragraph template's chain,
// then the defaults. Modified properties of a sheet style are taken out of the mask first and
// survive. If bold is modified, aTemplate defines bold and size and the paragraph template size
// and colour, then bold stays, size comes from aTemplate, colour from the paragraph template and
// the rest from the defaults.
void TZVStyleTemplate::ApplyToTextStyle(const TZVStyleTemplate* aTemplate, TCustomZVFontInfo& aTextStyle,
                                        const TZVStyleTemplate* aParaStyleTemplate) {
  auto* sheetStyle = dynamic_cast<TFontInfo*>(&aTextStyle);
  TZVFontInfoProperties mask = TZVFontInfoProperties::Full();
  if (sheetStyle) mask -= sheetStyle->ModifiedProperties();
  if (aTemplate) {
    // A paragraph-only template lends its text properties but is not recorded as the text style's
    // own template.
    if (sheetStyle) sheetStyle->SetStyleTemplateId(aTemplate->Kind() == K::zvstkPara ? -1 : aTemplate->Id());
    // Defaults are held back here, or they would fill the mask before the paragraph template had
    // its turn.
    mask -= ApplyTextChain(aTemplate, aTextStyle, mask, true);
  } else if (sheetStyle) {
    sheetStyle->SetStyleTemplateId(-1);
  }
  if (aParaStyleTemplate && aParaStyleTemplate != aTemplate && aParaStyleTemplate->Kind() != K::zvstkText &&
      !mask.Empty())
    mask -= ApplyTextChain(aParaStyleTemplate, aTextStyle, mask, false);
  // Reached with a non-empty mask just when the paragraph template was skipped, since its run
  // applies the defaults as well.
  if (!mask.Empty()) ApplyTextChain(nullptr, aTextStyle, mask, false);
}

void TZVStyleTemplate::ApplyToParaStyle(const TZVStyleTemplate* aTemplate, TCustomZVParaInfo& aParaStyle) {
  auto* sheetStyle = dynamic_cast<TParaInfo*>(&aParaStyle);
  if (!aTemplate) {
    // Without a template just the reference is cleared; the paragraph's properties stay as they
    // are.
    if (sheetStyle) sheetStyle->SetStyleTemplateId(-1);
    return;
  }
  TZVParaInfoProperties mask = TZVParaInfoProperties::Full();
  if (sheetStyle) {
    mask -= sheetStyle->ModifiedProperties();
    sheetStyle->SetStyleTemplateId(aTemplate->Id());
  }
  TZVParaInfoProperties done;
  bool stopped = false;
  WalkChain(aTemplate, [&](const TZVStyleTemplate& t) {
    if (t.Kind() == K::zvstkText) {
      stopped = true;
      return false;
    }
    const TZVParaInfoProperties p = (mask - done) * t.ValidParaProperties();
    if (!p.Empty()) {
      aParaStyle.AssignSelectedProperties(t.ParaStyle(), p);
      done += p;
    }
    return true;
  });
  // A text template in the chain ends the work altogether: what is still open keeps its present
  // value instead of the default.
  if (stopped) return;
  const TZVParaInfoProperties rest = mask - done;
  if (!rest.Empty()) {
    const TParaInfo defaults(nullptr);
    aParaStyle.AssignSelectedProperties(defaults, rest);
  }
}

// Rebuilds the modified set from nothing. Each property is checked once, against the nearest
// template that defines it, and what no template defines goes to IncludeModifiedProperties2.
void TZVStyleTemplate::UpdateModifiedTextStyleProperties(const TZVStyleTemplate* aTemplate, TFontInfo& aTextStyle,
                                                         const TZVStyleTemplate* aParaStyleTemplate) {
  aTextStyle.SetModifiedProperties({});
  TZVFontInfoProperties rest = TZVFontInfoProperties::Full();
  bool fromPara = !(aTemplate || aParaStyleTemplate);
  auto walk = [&](const TZVStyleTemplate* aStart) {
    WalkChain(aStart, [&](const TZVStyleTemplate& t) {
      if (rest.Empty()) return false;
      const TZVFontInfoProperties valid = t.ValidTextProperties();
      const TZVFontInfoProperties check = rest * valid;
      if (!check.Empty()) aTextStyle.IncludeModifiedProperties(t.TextStyle(), check);
      rest -= valid;
      // Remembers whether the chain just walked was of a paragraph kind. If so, the paragraph
      // template is not walked after it.
      fromPara = t.Kind() != K::zvstkText;
      return true;
    });
  };
  // A paragraph-only template is passed over, in line with ApplyToTextStyle, which does not record
  // it as the text style's template.
  if (aTemplate && aTemplate->Kind() != K::zvstkPara) walk(aTemplate);
  if (!fromPara && aParaStyleTemplate && aParaStyleTemplate != aTemplate && !rest.Empty()) walk(aParaStyleTemplate);
  if (!rest.Empty()) aTextStyle.IncludeModifiedProperties2(rest);
}

void TZVStyleTemplate::UpdateModifiedParaStyleProperties(const TZVStyleTemplate* aTemplate, TParaInfo& aParaStyle) {
  aParaStyle.SetModifiedProperties({});
  TZVParaInfoProperties rest = TZVParaInfoProperties::Full();
  if (aTemplate) {
    bool stopped = false;
    WalkChain(aTemplate, [&](const TZVStyleTemplate& t) {
      if (rest.Empty()) return false;
      if (t.Kind() == K::zvstkText) {
        stopped = true;
        return false;
      }
      const TZVParaInfoProperties check = rest * t.ValidParaProperties();
      if (!check.Empty()) aParaStyle.IncludeModifiedProperties(t.ParaStyle(), check);
      rest -= t.ValidParaProperties();
      return true;
    });
    // Mirrors ApplyToParaStyle: where a text template stopped the chain, no defaults were applied,
    // so nothing is checked against them.
    if (stopped) return;
  }
  if (!rest.Empty()) aParaStyle.IncludeModifiedProperties2(rest);
}

// Answers the tabs of the nearest template, starting with this one, that defines them, or null.
// The pointer leads into that template and must not outlive it.
const TZVTabInfos* TZVStyleTemplate::GetTabs() const {
  const TZVTabInfos* tabs = nullptr;
  WalkChain(this, [&](const TZVStyleTemplate& t) {
    if (t.Kind() == K::zvstkText) return false;
    if (t.ValidParaProperties().Contains(TZVParaInfoProperty::zvpiTabs)) {
      tabs = &t.ParaStyle().Tabs();
      return false;
    }
    return true;
  });
  return tabs;
}

// A template counts as its own ancestor, which the parent checks rely on to refuse self-reference.
// A null argument gives false.
bool TZVStyleTemplate::IsAncestorFor(const TZVStyleTemplate* aTemplate) const {
  bool found = false;
  WalkChain(aTemplate, [&](const TZVStyleTemplate& t) {
    found = &t == this;
    return !found;
  });
  return found;
}

// The template's own name counts too, so a template named aName answers true without any parent.
bool TZVStyleTemplate::IsInheritedFrom(const QString& aName) const {
  bool found = false;
  WalkChain(this, [&](const TZVStyleTemplate& t) {
    found = t.Name() == aName;
    return !found;
  });
  return found;
}

// ---- collection

TZVStyleTemplateCollection::TZVStyleTemplateCollection(TZVStyle* aOwner) : FOwner(aOwner) {}

// Clearing here lets the templates go one at a time while the members are intact, because each
// template's destructor still reads FItems.
TZVStyleTemplateCollection::~TZVStyleTemplateCollection() { Clear(); }

TZVStyleTemplate& TZVStyleTemplateCollection::Add() {
  FItems.push_back(std::make_unique<TZVStyleTemplate>(this));
  TZVStyleTemplate& t = *FItems.back();
  // A loading collection gets its names from the stream, so new names are made just in the live
  // state. The counter restarts with the first template, whose name becomes "Style 1" with the
  // default pattern.
  if (IsLive()) {
    if (Count() == 1) FNameCounter = 0;
    t.SetName(GetUniqueName(&t));
  }
  return t;
}

void TZVStyleTemplateCollection::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  // The template leaves the list before it is destroyed; its destructor walks FItems and must find
  // neither itself nor an emptied slot there.
  std::unique_ptr<TZVStyleTemplate> gone = std::move(FItems[static_cast<std::size_t>(aIndex)]);
  FItems.erase(FItems.begin() + aIndex);
  gone.reset();
}

void TZVStyleTemplateCollection::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
  FNormalStyleTemplate = nullptr;
}

// The comparison goes through Id(), so a search can give numbers to templates that had none.
int TZVStyleTemplateCollection::FindById(TZVStyleTemplateId aId) const {
  if (aId <= 0) return -1;
  for (int i = 0; i < Count(); ++i)
    if (Items(i).Id() == aId) return i;
  return -1;
}

TZVStyleTemplate* TZVStyleTemplateCollection::FindItemById(TZVStyleTemplateId aId) const {
  const int i = FindById(aId);
  return i < 0 ? nullptr : &Items(i);
}

int TZVStyleTemplateCollection::FindByName(const QString& aName) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i).Name() == aName) return i;
  return -1;
}

TZVStyleTemplate* TZVStyleTemplateCollection::FindItemByName(const QString& aName) const {
  const int i = FindByName(aName);
  return i < 0 ? nullptr : &Items(i);
}

// Counts on from the last number used instead of searching from 1. If the tries run out, as they
// do with a pattern without a number when its text is taken, underscores are appended until the
// name is free.
QString TZVStyleTemplateCollection::GetUniqueName(const TZVStyleTemplate* aIgnoreItem) {
  auto taken = [&](const QString& aName) {
    for (const auto& t : FItems)
      if (t.get() != aIgnoreItem && t->Name() == aName) return true;
    return false;
  };
  if (FNameCounter == INT_MAX) FNameCounter = 0;
  QString name;
  // A pattern without a number cannot make new names; the tries are bounded.
  for (int tries = 0; tries <= Count() + 1; ++tries) {
    ++FNameCounter;
    try {
      name = vlx::rtl::Format(FDefStyleName, {FNameCounter});
    } catch (const vlx::rtl::EAssertionFailed&) {
      throw;
    } catch (const vlx::rtl::Exception&) {
      // A pattern that Format rejects serves as the name as it stands; assertion failures are
      // passed on.
      name = FDefStyleName;
    }
    if (!taken(name)) return name;
  }
  while (taken(name)) name += u'_';
  return name;
}

// A taken "Title" becomes "Title_", then "Title__". No template is exempt, so the present name of
// a member counts as taken.
QString TZVStyleTemplateCollection::MakeNameUnique(const QString& aName) const {
  QString name = aName;
  while (FindByName(name) >= 0) name += u'_';
  return name;
}

// Moves just the owning pointers, so the links between templates stay valid while indexes obtained
// earlier do not. Equal names keep their order.
void TZVStyleTemplateCollection::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return QString::localeAwareCompare(a->Name(), b->Name()) < 0; });
}

void TZVStyleTemplateCollection::AssignToStrings(QStringList& aStrings, std::vector<TZVStyleTemplateId>* aIds,
                                                 const TZVStyleTemplate* aExcludeItem,
                                                 TZVStyleTemplateKinds aKinds) const {
  aStrings.clear();
  if (aIds) aIds->clear();
  for (const auto& t : FItems) {
    if (!aKinds.Contains(t->Kind())) continue;
    // Leaves out aExcludeItem together with its descendants, which could not become its parent
    // without closing a circle.
    if (aExcludeItem && aExcludeItem->IsAncestorFor(t.get())) continue;
    aStrings << t->Name();
    if (aIds) aIds->push_back(t->Id());
  }
}

// Copies in two passes, because a template may refer to one that comes later in the source. After
// the first pass both collections match index by index, which the second pass uses to translate
// references when the numbers are not copied.
void TZVStyleTemplateCollection::AssignStyleTemplates(const TZVStyleTemplateCollection& aSource, bool aCopyIds) {
  if (&aSource == this) return;
  Clear();
  for (int i = 0; i < aSource.Count(); ++i) {
    TZVStyleTemplate& t = Add();
    t.Assign(aSource[i]);
    // Must come after Assign, which leaves the number alone, and before the second pass, which
    // looks parents up by number.
    if (aCopyIds) t.FId = aSource[i].Id();
  }
  // A damaged source must not stop the copy half-way; a refused reference stays -1.
  auto guarded = [](auto aFn) {
    try {
      aFn();
    } catch (const EZediVeruError&) {}
  };
  for (int i = 0; i < aSource.Count(); ++i) {
    TZVStyleTemplate& t = Items(i);
    const TZVStyleTemplate& s = aSource[i];
    if (aCopyIds) {
      guarded([&] { t.SetParentId(s.ParentId()); });
      t.SetNextId(s.NextId());
    } else {
      // The copy has numbers of its own here, so the reference travels as the parent's position in
      // the source.
      if (s.Parent() && s.Parent()->Index() >= 0) guarded([&] { t.SetParentId(Items(s.Parent()->Index()).Id()); });
      if (s.Next() && s.Next()->Index() >= 0) t.SetNextId(Items(s.Next()->Index()).Id());
    }
  }
}

void TZVStyleTemplateCollection::ClearTextFormat(TCustomZVFontInfo& aTextStyle) const {
  aTextStyle.SetStyleTemplateId(-1);
  auto* sheetStyle = dynamic_cast<TFontInfo*>(&aTextStyle);
  if (!sheetStyle) {
    aTextStyle.Reset();
    return;
  }
  // Emptied first, as ApplyToTextStyle would otherwise keep every modified property. Links return
  // to the "Hyperlink" template if there is one, and the paragraph template still contributes.
  sheetStyle->SetModifiedProperties({});
  const TZVStyleTemplate* t = sheetStyle->Jump() ? FindItemByName(QStringLiteral("Hyperlink")) : nullptr;
  TZVStyleTemplate::ApplyToTextStyle(t, *sheetStyle, FindItemById(sheetStyle->ParaStyleTemplateId()));
}

void TZVStyleTemplateCollection::ClearParaFormat(TCustomZVParaInfo& aParaStyle) const {
  if (auto* sheetStyle = dynamic_cast<TParaInfo*>(&aParaStyle)) sheetStyle->SetModifiedProperties({});
  if (FNormalStyleTemplate) {
    TZVStyleTemplate::ApplyToParaStyle(FNormalStyleTemplate, aParaStyle);
    // ApplyToParaStyle records the template just for a TParaInfo; this covers the other paragraph
    // styles.
    aParaStyle.SetStyleTemplateId(FNormalStyleTemplate->Id());
  } else {
    aParaStyle.Reset();
    aParaStyle.SetStyleTemplateId(-1);
  }
}

void TZVStyleTemplateCollection::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                                         TZVStyleUnits aNewUnits) {
  for (const auto& t : FItems) {
    t->TextStyle().ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
    t->ParaStyle().ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
  }
}

// Rebuilds all pointers from the stored numbers after a load. Of several templates named Normal
// the first one is taken. Unlike SetParentId, an unfit parent is dropped silently: if A and B name
// each other as parent, A is linked to B and B's reference becomes -1.
void TZVStyleTemplateCollection::UpdateReferences() {
  for (const auto& t : FItems) {
    t->FParent = nullptr;
    t->FNext = nullptr;
    t->FChildren.clear();
  }
  FNormalStyleTemplate = nullptr;
  for (const auto& t : FItems)
    if (t->Name() == kNormal) {
      FNormalStyleTemplate = t.get();
      break;
    }
  for (const auto& t : FItems) {
    if (t->Name() == kNormal) t->FParentId = -1;
    if (t->FParentId > 0) {
      TZVStyleTemplate* parent = FindItemById(t->FParentId);
      // The resolved part of the chain has no cycle, so linking a parent that does not lead back
      // here keeps it so.
      if (parent && (!KindsMatch(t->FKind, parent->FKind) || t->IsAncestorFor(parent))) {
        t->FParentId = -1;
      } else if (parent) {
        t->FParent = parent;
        parent->AddChild(t.get());
      }
    }
    if (t->FNextId > 0) t->FNext = FindItemById(t->FNextId);
  }
}

// Matches templates by name: those already here stay unchanged, the rest are appended. aMap
// receives, for each template of aValue in order, its index here, which holds until this
// collection is sorted or loses a template.
void TZVStyleTemplateCollection::MergeWith(const TZVStyleTemplateCollection& aValue, std::vector<int>* aMap) {
  if (aMap) aMap->clear();
  // The templates are allocated separately, so these pointers stay good while FItems grows.
  std::vector<std::pair<TZVStyleTemplate*, const TZVStyleTemplate*>> appended;
  for (int i = 0; i < aValue.Count(); ++i) {
    const TZVStyleTemplate& v = aValue[i];
    int index = FindByName(v.Name());
    if (index < 0) {
      TZVStyleTemplate& t = Add();
      t.Assign(v);
      index = Count() - 1;
      appended.emplace_back(&t, &v);
    }
    if (aMap) aMap->push_back(index);
  }
  // References are set after all templates are in place and are found by name, so an appended
  // template may get a parent that was here before. A parent refused for its kind or for closing a
  // circle leaves -1.
  for (auto [t, v] : appended) {
    if (v->Parent())
      if (TZVStyleTemplate* p = FindItemByName(v->Parent()->Name())) {
        try {
          t->SetParentId(p->Id());
        } catch (const EZediVeruError&) {}
      }
    if (v->Next())
      if (TZVStyleTemplate* n = FindItemByName(v->Next()->Name())) t->SetNextId(n->Id());
  }
}

void TZVStyleTemplateCollection::UpdateModifiedTextStyleProperties(TFontInfo& aTextStyle) const {
  TZVStyleTemplate::UpdateModifiedTextStyleProperties(FindItemById(aTextStyle.StyleTemplateId()), aTextStyle,
                                                      FindItemById(aTextStyle.ParaStyleTemplateId()));
}

void TZVStyleTemplateCollection::UpdateModifiedParaStyleProperties(TParaInfo& aParaStyle) const {
  TZVStyleTemplate::UpdateModifiedParaStyleProperties(FindItemById(aParaStyle.StyleTemplateId()), aParaStyle);
}

// ---- streamed form

namespace {

using vlx::componentstream::TClassBuilder;
using vlx::componentstream::TClassInfo;
using vlx::componentstream::TFiler;
using vlx::componentstream::TIdentMap;
using vlx::componentstream::TPropKind;
using vlx::componentstream::TReader;
using vlx::componentstream::TWriter;

// The class of a template's style (one per TBase): the properties of TBase without the base
// properties a template's styles do not have.
template <class TBase>
const TClassInfo& WithoutBaseProperties(const char* aName) {
  // Each TBase has its own static, filled on the first call, so aName matters just that once.
  static TClassInfo info{QString::fromLatin1(aName)};
  static bool built = [] {
    static const QStringList kBase = {QStringLiteral("BaseStyleNo"), QStringLiteral("Standard"),
                                      QStringLiteral("StyleName"), QStringLiteral("StyleTemplateId")};
    for (const vlx::componentstream::TPropInfo* p : TBase::Info().AllProperties())
      if (!kBase.contains(p->Name)) info.AddProperty(*p);
    return true;
  }();
  (void)built;
  return info;
}

// The order must follow the ordinals of TZVStyleTemplateKind, because the Kind property casts
// between them.
const TIdentMap& StyleTemplateKindIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvstkParaText", "zvstkPara", "zvstkText"});
  return map;
}

}  // namespace

const TClassInfo& TZVSTFontInfo::Info() { return WithoutBaseProperties<TCustomZVFontInfo>("TZVSTFontInfo"); }
const TClassInfo& TZVSTParaInfo::Info() { return WithoutBaseProperties<TCustomZVParaInfo>("TZVSTParaInfo"); }

const TClassInfo& TZVStyleTemplate::Info() {
  using T = TZVStyleTemplate;
  // Name, ParentId, NextId and Kind are read through their setters, so the name rules hold for
  // loaded data too. While the collection is loading, the two reference setters just store the
  // numbers.
  static TClassInfo info(QStringLiteral("TZVStyleTemplate"));
  static bool built =
      (TClassBuilder<T>(info)
           .Object(
               QStringLiteral("TextStyle"), [](const T& t) { return &t.FTextStyle; },
               [](T& t) { return &t.FTextStyle; })
           .Object(
               QStringLiteral("ParaStyle"), [](const T& t) { return &t.FParaStyle; },
               [](T& t) { return &t.FParaStyle; })
           .String(
               QStringLiteral("Name"), [](const T& t) { return t.FName; }, [](T& t, const QString& v) { t.SetName(v); },
               QString())
           .Integer(
               QStringLiteral("ParentId"), [](const T& t) { return t.FParentId; },
               [](T& t, std::int64_t v) { t.SetParentId(static_cast<TZVStyleTemplateId>(v)); }, -1)
           .Integer(
               QStringLiteral("NextId"), [](const T& t) { return t.FNextId; },
               [](T& t, std::int64_t v) { t.SetNextId(static_cast<TZVStyleTemplateId>(v)); }, -1)
           .Enum(
               QStringLiteral("Kind"), StyleTemplateKindIdents(), [](const T& t) { return static_cast<int>(t.FKind); },
               [](T& t, std::int64_t v) { t.SetKind(static_cast<TZVStyleTemplateKind>(v)); }, 0)
           .Boolean(
               QStringLiteral("QuickAccess"), [](const T& t) { return t.FQuickAccess; },
               [](T& t, bool v) { t.FQuickAccess = v; }, true),
       true);
  (void)built;
  return info;
}

void TZVStyleTemplate::DefineProperties(TFiler& aFiler) {
  // Written in every case, since ParentId and NextId of other templates refer to it; saving thus
  // gives a number to a template that had none.
  aFiler.DefineProperty(
      QStringLiteral("IDProp"), [this](TReader& r) { FId = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(Id()); }, true);
  aFiler.DefineProperty(
      QStringLiteral("ValidParaProps"),
      [this](TReader& r) {
        FValidParaProperties = TZVParaInfoProperties::FromBits(
            ReadPropertySet(r, ParaInfoPropertyIdents(), QStringLiteral("ValidParaProps")));
      },
      [this](TWriter& w) { WritePropertySet(w, FValidParaProperties.Bits(), ParaInfoPropertyIdents()); },
      !FValidParaProperties.Empty());
  aFiler.DefineProperty(
      QStringLiteral("ValidTextProps"),
      [this](TReader& r) {
        FValidTextProperties = TZVFontInfoProperties::FromBits(
            ReadPropertySet(r, FontInfoPropertyIdents(), QStringLiteral("ValidTextProps")));
      },
      [this](TWriter& w) { WritePropertySet(w, FValidTextProperties.Bits(), FontInfoPropertyIdents()); },
      !FValidTextProperties.Empty());
}

const TClassInfo& TZVStyleTemplateCollection::Info() {
  using T = TZVStyleTemplateCollection;
  static TClassInfo info(QStringLiteral("TZVStyleTemplateCollection"));
  static bool built = (TClassBuilder<T>(info).String(
                           QStringLiteral("DefStyleName"), [](const T& c) { return c.FDefStyleName; },
                           [](T& c, const QString& v) { c.FDefStyleName = v; }, QStringLiteral("Style %d")),
                       true);
  (void)built;
  return info;
}

void TZVStyleTemplateCollection::DefineProperties(TFiler& aFiler) {
  aFiler.DefineProperty(
      QStringLiteral("Items"),
      [this](TReader& r) {
        try {
          // The inner scope matters: the guard is gone before UpdateReferences runs, on the normal
          // path and in the handler alike.
          TLoadingGuard loading(FLoading);
          r.ReadCollection(*this);
        } catch (...) {
          // A read that breaks off still leaves the templates read so far linked, and the error
          // then goes on to the caller.
          UpdateReferences();
          throw;
        }
        UpdateReferences();
      },
      [this](TWriter& w) { w.WriteCollection(*this); }, true);
}

}  // namespace vlx::model
