/*
 * Implements what all kinds of style entry share and the collection that owns them: streamed
 * properties, change reports, merging, lookup of equal entries and reading of stored lists.
 * Setters end in Changed, which raises the collection's change stamp; the lookup index carries the
 * stamp it was built at and is rebuilt when the two differ. A merge first settles a target number
 * for each incoming style and only then rewrites the references inside the entries it appended.
 * Kinds take part by overriding the comparison, similarity and hash methods.
 */
#include "document/model/zvinfo.h"

#include <unordered_map>

#include "document/model/zvmodel.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/classbuilder.h"
#include "platform/rtl/readlimits.h"

namespace vlx::model {

using namespace vlx::componentstream;

// ---- TCustomZVInfo ----

TCustomZVInfo::TCustomZVInfo(TCustomZVInfos* aCollection) : FCollection(aCollection) {}

TCustomZVInfo::~TCustomZVInfo() = default;

// The second static runs the registration once, on the first call. The stored condition of
// StyleName calls the virtual DefaultStyleName, so each kind is compared with its own default
// name.
const TClassInfo& TCustomZVInfo::Info() {
  static TClassInfo info(QStringLiteral("TCustomZVInfo"));
  static const bool built = [] {
    TClassBuilder<TCustomZVInfo>(info)
        .Integer(
            QStringLiteral("BaseStyleNo"), [](const TCustomZVInfo& o) { return o.BaseStyleNo(); },
            [](TCustomZVInfo& o, std::int64_t v) { o.SetBaseStyleNo(static_cast<std::int32_t>(v)); }, -1)
        .Boolean(
            QStringLiteral("Standard"), [](const TCustomZVInfo& o) { return o.Standard(); },
            [](TCustomZVInfo& o, bool v) { o.SetStandard(v); }, true)
        .String(
            QStringLiteral("StyleName"), [](const TCustomZVInfo& o) { return o.StyleName(); },
            [](TCustomZVInfo& o, const QString& v) { o.SetStyleName(v); })
        .Stored([](const TCustomZVInfo& o) { return o.StyleName() != o.DefaultStyleName(); });
    return true;
  }();
  (void)built;
  return info;
}

// The number is not checked against the collection. A change is reported even for an equal value,
// which makes the lookup index stale.
void TCustomZVInfo::SetBaseStyleNo(std::int32_t aValue) {
  FBaseStyleNo = aValue;
  Changed();
}

void TCustomZVInfo::SetStyleName(const QString& aValue) {
  FName = aValue;
  Changed();
}

void TCustomZVInfo::SetStandard(bool aValue) {
  FStandard = aValue;
  Changed();
}

// An entry does not store its number, since insertions and deletions shift it; the search goes by
// address and takes time proportional to the collection. While the factory is still building an
// entry the answer is -1.
int TCustomZVInfo::Index() const {
  if (!FCollection) return -1;
  for (int i = 0; i < FCollection->Count(); ++i)
    if (&FCollection->InfoAt(i) == this) return i;
  return -1;
}

TZVStyle* TCustomZVInfo::GetZVStyle() const { return FCollection ? FCollection->Owner() : nullptr; }

// Fields are copied directly rather than through the setters, so listeners get one report instead
// of three. The target stays in its own collection.
void TCustomZVInfo::Assign(const TCustomZVInfo& aSource) {
  if (&aSource == this) return;
  FName = aSource.FName;
  FBaseStyleNo = aSource.FBaseStyleNo;
  FStandard = aSource.FStandard;
  Changed();
}

// With these base answers a kind that overrides nothing is never matched by a smart merge, so
// every incoming style is appended.
bool TCustomZVInfo::IsSimpleEqual(const TCustomZVInfo&, bool, bool) const { return false; }
bool TCustomZVInfo::IsSimpleEqualEx(TCustomZVInfo&, const TZVIntegerList&) const { return false; }
int TCustomZVInfo::SimilarityValue(const TCustomZVInfo&) const { return 0; }
bool TCustomZVInfo::IsEqualInAll(const TCustomZVInfo&) const { return false; }

void TCustomZVInfo::Reset() { SetBaseStyleNo(-1); }

// With the mapping 5, 0, 7 a base style of 2 becomes 7 and one of 3 becomes -1. A negative number
// means no base and is left without a change report.
void TCustomZVInfo::FixUpMergedReferences(const TZVIntegerList& aMapping, const TZVIntegerList*) {
  if (FBaseStyleNo >= 0) SetBaseStyleNo(MappedReference(FBaseStyleNo, aMapping));
}

// The stamp is raised before listeners run, so a listener that looks up a style already finds the
// index stale.
void TCustomZVInfo::Changed() {
  if (FCollection) FCollection->NoteChange();
  TZVChangeNotifier::Changed();
}

void TCustomZVInfo::AssignError(const TCustomZVInfo& aSource) const {
  throw vlx::rtl::EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(aSource.ClassName(), ClassName()));
}

int TCustomZVInfo::UnitDivisor() const {
  const TZVStyle* style = GetZVStyle();
  return style ? UnitsPerPixel(style->Units) : 1;
}

bool TCustomZVInfo::IgnoringStyleTemplates() const {
  const TZVStyle* style = GetZVStyle();
  return style && style->IgnoreStyleTemplates;
}

// ---- TCustomFontOrParaZVInfo ----

const TClassInfo& TCustomFontOrParaZVInfo::Info() {
  static TClassInfo info(QStringLiteral("TCustomFontOrParaZVInfo"), &TCustomZVInfo::Info());
  // The template reference counts as stored only for a positive id. An entry without a style sheet
  // never ignores templates, so there the id alone decides.
  static const bool built = [] {
    TClassBuilder<TCustomFontOrParaZVInfo>(info)
        .Integer(
            QStringLiteral("StyleTemplateId"), [](const TCustomFontOrParaZVInfo& o) { return o.StyleTemplateId(); },
            [](TCustomFontOrParaZVInfo& o, std::int64_t v) { o.SetStyleTemplateId(static_cast<std::int32_t>(v)); })
        .Stored(
            [](const TCustomFontOrParaZVInfo& o) { return o.StyleTemplateId() > 0 && !o.IgnoringStyleTemplates(); });
    return true;
  }();
  (void)built;
  return info;
}

void TCustomFontOrParaZVInfo::SetStyleTemplateId(TZVStyleTemplateId aValue) {
  FStyleTemplateId = aValue;
  Changed();
}

void TCustomFontOrParaZVInfo::Assign(const TCustomZVInfo& aSource) {
  // Set before the base Assign, whose change report must already show the new id. A source without
  // a template leaves the current one in place.
  if (const auto* source = dynamic_cast<const TCustomFontOrParaZVInfo*>(&aSource))
    FStyleTemplateId = source->FStyleTemplateId;
  TCustomZVInfo::Assign(aSource);
}

// ---- TCustomZVInfos ----

std::int32_t MappedReference(std::int32_t aValue, const TZVIntegerList& aMapping) {
  if (aValue < 0) return aValue;
  return aValue < aMapping.Count() ? aMapping[aValue] : -1;
}

// The initial stamp is the largest 64-bit value, so a new index counts as stale against a change
// count that starts at 0. Each bucket lists entry numbers in ascending order, which makes the
// first match the lowest number.
struct TCustomZVInfos::THashIndex {
  std::uint64_t Stamp = ~std::uint64_t(0);
  std::unordered_map<std::size_t, std::vector<int>> Buckets;
};

TCustomZVInfos::TCustomZVInfos(TItemFactory aItemFactory, TZVStyle* aOwner)
    : FItemFactory(std::move(aItemFactory)), FOwner(aOwner) {}

// Defined here because destroying FIndex needs the complete THashIndex, which the header only
// declares.
TCustomZVInfos::~TCustomZVInfos() = default;

const TClassInfo& TCustomZVInfos::Info() {
  static TClassInfo info(QStringLiteral("TCustomZVInfos"));
  return info;
}

// Entries live on the heap behind unique pointers, so a returned reference survives insertions and
// the removal of other entries.
TCustomZVInfo& TCustomZVInfos::InfoAt(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  return *FItems[static_cast<std::size_t>(aIndex)];
}

TCustomZVInfo& TCustomZVInfos::AddInfo() { return InsertInfo(Count()); }

TCustomZVInfo& TCustomZVInfos::InsertInfo(int aIndex) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  auto item = FItemFactory(this);
  TCustomZVInfo& result = *item;
  FItems.insert(FItems.begin() + aIndex, std::move(item));
  NoteChange();
  return result;
}

void TCustomZVInfos::Delete(int aIndex) {
  // Called only for its range check, which raises before anything is erased.
  InfoAt(aIndex);
  FItems.erase(FItems.begin() + aIndex);
  NoteChange();
}

void TCustomZVInfos::Clear() {
  FItems.clear();
  NoteChange();
}

QStringList TCustomZVInfos::StyleNames() const {
  QStringList names;
  for (const auto& item : FItems) names << item->StyleName();
  return names;
}

// Clearing comes first, so an entry that refuses its source by raising leaves the collection
// partly filled.
void TCustomZVInfos::AssignFrom(const TCustomZVInfos& aSource) {
  if (&aSource == this) return;
  Clear();
  for (const auto& item : aSource.FItems) AddInfo().Assign(*item);
}

// The sink is told last, once the copy is complete, but the entry's references still hold the
// incoming numbers: MergeWith translates them after all styles are placed.
int TCustomZVInfos::AppendCopy(const TCustomZVInfo& aIncoming, IZVStyleAddedSink* aZVData) {
  TCustomZVInfo& added = AddInfo();
  added.Assign(aIncoming);
  AfterMergeAppend(added, aIncoming);
  if (aZVData) aZVData->AfterAddStyle(added);
  return Count() - 1;
}

// Each mode adds exactly one number per incoming style, in order, so aMapping[i] belongs to
// incoming style i.
void TCustomZVInfos::MergeWith(TCustomZVInfos& aStyles, TZVStyleMergeMode aMode, TZVIntegerList& aMapping,
                               const TZVIntegerList* aTextStyleMapping, IZVStyleAddedSink* aZVData) {
  aMapping.Clear();
  const int oldCount = Count();
  switch (aMode) {
    case TZVStyleMergeMode::zvs_merge_SmartMerge: {
      std::vector<bool> used;
      const auto isUsed = [&](int j) { return j < static_cast<int>(used.size()) && used[static_cast<std::size_t>(j)]; };
      for (int i = 0; i < aStyles.Count(); ++i) {
        TCustomZVInfo& incoming = aStyles.InfoAt(i);
        int candidate = -1;
        if (!KeepApartOnMerge(incoming)) {
          // Incoming style 3 tries entry 3 first and then 0, 1, 2, 4 and so on. Count() includes
          // copies appended by this merge, so equal incoming styles can share one.
          const auto fits = [&](int j) { return !isUsed(j) && InfoAt(j).IsSimpleEqualEx(incoming, aMapping); };
          if (i < Count() && fits(i)) {
            candidate = i;
          } else {
            for (int j = 0; j < Count() && candidate < 0; ++j)
              if (j != i && fits(j)) candidate = j;
          }
        }
        if (candidate < 0) candidate = AppendCopy(incoming, aZVData);
        aMapping.Add(candidate);
        if (TakesTargetOnce(incoming)) {
          // The flags grow on demand: taking entry 5 first makes six of them, and numbers beyond
          // the end count as free.
          if (static_cast<int>(used.size()) <= candidate) used.resize(static_cast<std::size_t>(candidate) + 1, false);
          used[static_cast<std::size_t>(candidate)] = true;
        }
      }
      break;
    }
    case TZVStyleMergeMode::zvs_merge_Map: {
      for (int i = 0; i < aStyles.Count(); ++i) {
        const TCustomZVInfo& incoming = aStyles.InfoAt(i);
        // The group restricts the choice only if some existing entry belongs to it; otherwise all
        // entries compete.
        bool anyInGroup = false;
        for (int j = 0; j < Count() && !anyInGroup; ++j) anyInGroup = InfoAt(j).SameMergeMapGroup(incoming);
        int best = -1;
        int bestScore = 0;
        for (int j = 0; j < Count(); ++j) {
          if (anyInGroup && !InfoAt(j).SameMergeMapGroup(incoming)) continue;
          const int score = InfoAt(j).SimilarityValue(incoming);
          // The first candidate is taken whatever its score, so negative scores work, and a tie
          // keeps the lower number. An empty collection maps to -1.
          if (best < 0 || score > bestScore) {
            best = j;
            bestScore = score;
          }
        }
        aMapping.Add(best);
      }
      break;
    }
    case TZVStyleMergeMode::zvs_merge_Append:
      for (int i = 0; i < aStyles.Count(); ++i) aMapping.Add(AppendCopy(aStyles.InfoAt(i), aZVData));
      break;
  }
  // References wait until the mapping is complete because a style may refer to a later one.
  // Appending two styles to two existing ones gives the mapping 2, 3, so a base style of 1 becomes
  // 3. Map mode appends nothing and skips this loop.
  for (int i = oldCount; i < Count(); ++i) {
    TCustomZVInfo& added = InfoAt(i);
    if (ProcessSwitches().ResetStandardOnMerge) added.SetStandard(false);
    added.FixUpMergedReferences(aMapping, aTextStyleMapping);
  }
}

void TCustomZVInfos::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                             TZVStyleUnits aNewUnits) {
  for (auto& item : FItems) item->ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
}

int TCustomZVInfos::FindDuplicate(int) const { return -1; }

const TCustomZVInfos::THashIndex& TCustomZVInfos::CurrentIndex() const {
  if (!FIndex) FIndex = std::make_unique<THashIndex>();
  if (FIndex->Stamp != FChangeStamp) {
    FIndex->Buckets.clear();
    for (int i = 0; i < Count(); ++i)
      FIndex->Buckets[FItems[static_cast<std::size_t>(i)]->FullPropertyHash()].push_back(i);
    // The stamp is set only after the buckets are filled, so an exception during hashing leaves
    // the index stale.
    FIndex->Stamp = FChangeStamp;
  }
  return *FIndex;
}

int TCustomZVInfos::FindEqualInAll(int aBaseStyle, const TCustomZVInfo& aStyle) const {
  // The preferred entry is compared directly, so a hit costs no hashing or rebuild.
  if (aBaseStyle >= 0 && aBaseStyle < Count() && aStyle.IsEqualInAll(InfoAt(aBaseStyle))) return aBaseStyle;
  const THashIndex& index = CurrentIndex();
  const auto found = index.Buckets.find(aStyle.FullPropertyHash());
  if (found == index.Buckets.end()) return -1;
  // Different styles can share a hash, so each candidate is still compared in full.
  for (int j : found->second)
    if (j != aBaseStyle && aStyle.IsEqualInAll(InfoAt(j))) return j;
  return -1;
}

int TCustomZVInfos::AppendNonStandardCopy(const TCustomZVInfo& aStyle) {
  // Must be read before AddInfo, because adding, assigning and SetStandard each raise the stamp.
  const bool indexCurrent = FIndex && FIndex->Stamp == FChangeStamp;
  TCustomZVInfo& added = AddInfo();
  added.Assign(aStyle);
  added.SetStandard(false);
  const int index = Count() - 1;
  if (indexCurrent) {
    // Hashed after the last change, so the bucket matches the final entry. An index that was
    // already stale is left for the next lookup to rebuild.
    FIndex->Buckets[added.FullPropertyHash()].push_back(index);
    FIndex->Stamp = FChangeStamp;
  }
  return index;
}

// ---- property sets ----

std::uint64_t ReadPropertySet(TReader& aReader, const TIdentMap& aMembers, const QString& aWhat) {
  if (aReader.NextValue() != TValueType::vaSet) {
    aReader.SkipValue();
    throw EZediVeruError(QStringLiteral("Invalid value of property %1").arg(aWhat));
  }
  std::uint64_t bits = 0;
  for (const QString& name : aReader.ReadSet()) {
    std::int64_t ordinal = 0;
    // Ordinal 3 sets the value 8. The range test also guards the shift, which is undefined for 64
    // or more.
    if (aMembers.IdentToInt(name, ordinal) && ordinal >= 0 && ordinal < 64) bits |= std::uint64_t(1) << ordinal;
  }
  return bits;
}

void WritePropertySet(TWriter& aWriter, std::uint64_t aBits, const TIdentMap& aMembers) {
  QStringList names;
  // Bits that have no name in aMembers are dropped from the output.
  for (const TIdentMap::TEntry& entry : aMembers.Entries())
    if (entry.Value >= 0 && entry.Value < 64 && ((aBits >> entry.Value) & 1)) names << QLatin1String(entry.Name);
  aWriter.WriteSet(names);
}

// ---- reading style collections ----

namespace {

// Reads one byte from the reader's stream and steps back, so the next read sees it again.
std::uint8_t PeekByte(TReader& aReader) {
  vlx::rtl::TStream& stream = aReader.Stream();
  std::uint8_t byte = 0;
  if (stream.Remaining() < 1) throw EReadError(QStringLiteral("Stream read error"));
  stream.ReadBuffer(&byte, 1);
  stream.Seek(-1, vlx::rtl::TSeekOrigin::soCurrent);
  return byte;
}

}  // namespace

void ReadStyleCollection(TReader& aReader, TStreamCollection& aCollection) {
  vlx::rtl::TNestingGuard guard(aReader.Depth(), vlx::rtl::ReadLimits().MaxStreamNesting);
  aReader.CheckValue(TValueType::vaCollection);
  // Existing items go before the first new one is read, so damaged data leaves only the items read
  // up to that point.
  aCollection.ClearItems();
  std::int64_t count = 0;
  // A zero byte ends the list; anything else starts another item.
  while (PeekByte(aReader) != 0) {
    const TValueType next = aReader.NextValue();
    // An integer ahead of an item is read and dropped, as items are numbered by their order of
    // arrival.
    if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) aReader.ReadInteger();
    // Checked before the item is created, so the collection cannot grow past the limit.
    if (++count > vlx::rtl::ReadLimits().MaxListCount)
      throw EReadError(QStringLiteral("Stored count %1 of collection items exceeds the data").arg(count));
    TStreamable& item = aCollection.AddItem();
    aReader.ReadListBegin();
    while (PeekByte(aReader) != 0) aReader.ReadProperty(item);
    // Consumes the zero byte that the peek left in the stream.
    aReader.ReadListEnd();
  }
  aReader.ReadListEnd();
}

}  // namespace vlx::model
