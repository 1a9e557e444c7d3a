/*
 * Keeps an in-memory record for library items, together with an index of their ids by case-folded
 * caption, and finds captions that no cached item uses yet. Events from the hub drive it: an
 * invalidation rebuilds records from the table through RefreshEntry, a deletion drops them through
 * Forget, and a closing project empties both containers. A record and its index entry have to
 * change together, because GenerateUniqueCaption finds candidates through the index and then
 * confirms them against the record. Lookups only read, so an item has no record until an
 * invalidation has covered it.
 */
#include "data/library/func_library_items_cache.h"

#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "services/events.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;

namespace {

// The caption length used when the table is missing or unbound, or when its caption field states
// no size.
constexpr int DefaultCachedCaptionSize = 45;

// The words shown in brackets in a hint title. A kind not listed gives an empty string, but
// RefreshEntry then keeps the bare caption as the title and does not use it.
QString KindName(int aKind) {
  switch (aKind) {
    case likPicture: return QStringLiteral("Picture");
    case likMovie: return QStringLiteral("Movie");
    case likDocument: return QStringLiteral("Document");
    case likSystemVariable: return QStringLiteral("System Variable");
    case likVariable: return QStringLiteral("Variable");
    case likHtmlCode: return QStringLiteral("HTML Code");
    case likSnippet: return QStringLiteral("Snippet");
    case likImageMap: return QStringLiteral("Image Map");
    case likBarcode: return QStringLiteral("Barcode");
    default: return QString();
  }
}

}  // namespace

QString GenerateUniqueLibraryCaption(const QString& aBaseCaption, int aSize,
                                     const std::function<bool(const QString&)>& anIsTaken) {
  QString text = rtl::Trim(aBaseCaption).isEmpty() ? QStringLiteral("NewItem") : aBaseCaption;
  // Filtered before the cut, so that characters which are dropped anyway do not use up the allowed
  // length.
  text = FilterLibraryCaption(text).left(aSize);
  int n = GetTrailingNumber(text);
  if (n < 0) n = 0;
  QString result = text;
  while (anIsTaken(result)) {
    ++n;
    const QString digits = QString::number(n);
    // Each try starts again from text, so digits of earlier tries do not pile up. The cut grows
    // with the number: at size 45 a full-length text keeps 44 characters before "9" but 43 before
    // "10".
    result = text.left(aSize - digits.size()) + digits;
  }
  return result;
}

TVlxLibraryItemsCache::TVlxLibraryItemsCache(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxFuncBase(aSession, aDataTable), FSvcEvents(TryService<services::IVlxCliServiceEvents>()) {
  if (!FSvcEvents) return;
  // The subscriptions live as long as this object, because their handlers capture this.
  auto keep = [this](services::TVlxEventSubscription&& aSub) {
    FSubscriptions.push_back(std::make_unique<services::TVlxEventSubscription>(std::move(aSub)));
  };
  keep(FSvcEvents->OnLibraryItemCacheDeletionNeeded().Subscribe(
      [this](const QStringList& anIds) { OnLibraryItemCacheDeletionNeeded(anIds); }));
  keep(FSvcEvents->OnLibraryItemCacheInvalidationNeeded().Subscribe(
      [this](const QStringList& anIds) { OnLibraryItemCacheInvalidationNeeded(anIds); }));
  keep(FSvcEvents->OnBeforeProjectClose().Subscribe([this] { OnBeforeProjectClose(); }));
}

// Members are destroyed in reverse order of declaration, which would take the two containers
// before the subscriptions. Clearing here drops the handlers while the containers they work on
// still exist.
TVlxLibraryItemsCache::~TVlxLibraryItemsCache() { FSubscriptions.clear(); }

const TVlxLibraryItemsCacheInfo* TVlxLibraryItemsCache::GetItemFromCache(const QString& anItemId) const {
  auto it = FCacheData.constFind(anItemId);
  return it == FCacheData.constEnd() ? nullptr : it.value().get();
}

QString TVlxLibraryItemsCache::GenerateUniqueCaption(const QString& aBaseCaption, const QStringList& aFilteredItems) {
  int size = DefaultCachedCaptionSize;
  if (FDataTable && FDataTable->IsBound()) {
    const int field = FDataTable->Schema().FieldIndex(QStringLiteral("caption"));
    if (field >= 0 && FDataTable->Schema().Field(field).Size > 0) size = FDataTable->Schema().Field(field).Size;
  }
  return GenerateUniqueLibraryCaption(aBaseCaption, size, [&](const QString& aCandidate) {
    // The folded caption narrows the search to the few ids stored under it, so a check does not
    // walk the whole cache.
    const auto [first, last] = FIdsByCaption.equal_range(aCandidate.toCaseFolded());
    for (auto it = first; it != last; ++it) {
      const TVlxLibraryItemsCacheInfo* info = GetItemFromCache(it.value());
      // Passing an item's own id in aFilteredItems lets it keep the caption it already has.
      if (info && !aFilteredItems.contains(it.value()) && info->Caption.compare(aCandidate, Qt::CaseInsensitive) == 0)
        return true;
    }
    return false;
  });
}

void TVlxLibraryItemsCache::OnLibraryItemCacheInvalidationNeeded(const QStringList& anIds) {
  FrameVoid(Title(QStringLiteral("OnLibraryItemCacheInvalidationNeeded")), [&] {
    // Named ids (one after each post) from the id index: a walk over every item per post made a
    // mass import quadratic.
    if (!anIds.isEmpty()) {
      const int idField = FDataTable->FieldIndex(QStringLiteral("idlibraryitems"));
      QStringList stored;
      // Collects the ids as the table spells them, because the cache compares its keys exactly.
      // Ids that differ only in case therefore lead to one refresh of one record.
      for (const QString& id : anIds)
        for (const TValue& value : FDataTable->LookupAll(idField, TValue(id), idField, dataset::loCaseInsensitive))
          if (!stored.contains(value.Text())) stored << value.Text();
      for (const QString& id : stored) RefreshEntry(id);
      return;
    }
    TVlxLibraryItems own(Session(), FDataTable);
    TVlxLibraryItems& items = Session().VlxLibraryItems ? *Session().VlxLibraryItems : own;
    // This adds and updates records but removes none; removal is left to the deletion handler.
    for (const TVlxLibraryItemsInfo& info : items.GetItemList({})) RefreshEntry(info.Id);
  });
}

void TVlxLibraryItemsCache::OnLibraryItemCacheDeletionNeeded(const QStringList& anIds) {
  // Named ids touch no table: the event comes from inside a delete of a row.
  if (!anIds.isEmpty()) {
    for (const QString& id : anIds) Forget(id);
    return;
  }
  FrameVoid(Title(QStringLiteral("OnLibraryItemCacheDeletionNeeded")), [&] {
    TMemDataTable& table = *FDataTable;
    const int idField = table.FieldIndex(QStringLiteral("idlibraryitems"));
    QStringList ids;
    for (table.First(); !table.Eof(); table.Next()) ids << table.AsString(idField);
    for (const QString& id : ids) Forget(id);
  });
}

void TVlxLibraryItemsCache::OnBeforeProjectClose() {
  FCacheData.clear();
  FIdsByCaption.clear();
}

void TVlxLibraryItemsCache::Forget(const QString& anItemId) {
  auto it = FCacheData.find(anItemId);
  if (it == FCacheData.end()) return;
  // The index entry goes first, since its key is made from the caption in the record that is
  // erased next.
  FIdsByCaption.remove(it.value()->Caption.toCaseFolded(), anItemId);
  FCacheData.erase(it);
}

// Rebuilds one record from the item's row. Without a row it returns before touching the cache, so
// a record that exists stays as it was.
void TVlxLibraryItemsCache::RefreshEntry(const QString& anItemId) {
  TMemDataTable& table = *FDataTable;
  if (!table.Locate(QStringLiteral("idlibraryitems"), {TValue(anItemId)})) return;
  std::shared_ptr<TVlxLibraryItemsCacheInfo>& slot = FCacheData[anItemId];
  if (!slot) slot = std::make_shared<TVlxLibraryItemsCacheInfo>();
  // Held by value: an event handler below may change the dictionary.
  std::shared_ptr<TVlxLibraryItemsCacheInfo> info = slot;
  // Needed twice below: to remove the old index entry and to decide whether the change is
  // announced. For a new record it is empty, so a new item with a caption is announced too.
  const QString oldCaption = info->Caption;
  auto intOf = [&](const char* aField) {
    const int f = table.FieldIndex(QString::fromLatin1(aField));
    return table.IsNull(f) ? -1 : int(table.AsInteger(f));
  };
  auto textOf = [&](const char* aField) { return table.AsString(table.FieldIndex(QString::fromLatin1(aField))); };
  info->Id = anItemId;
  info->Caption = textOf("caption");
  // The second test is for a new item with an empty caption: old and new text are equal then, yet
  // the id is not in the index.
  if (info->Caption != oldCaption || !FIdsByCaption.contains(info->Caption.toCaseFolded(), anItemId)) {
    FIdsByCaption.remove(oldCaption.toCaseFolded(), anItemId);
    FIdsByCaption.insert(info->Caption.toCaseFolded(), anItemId);
  }
  info->Kind = intOf("kind");
  info->Source = intOf("source");
  // The last reads from the row. The meta and content lookups below may use the table themselves,
  // and nothing after this line depends on where its cursor stands.
  const QString urlFile = textOf("urlfile"), urlLink = textOf("urllink");
  if (info->Kind == likMovie) {
    info->Width = Session().VlxLibraryItemsMeta
                      ? Session().VlxLibraryItemsMeta->GetItemMetaIntValue(anItemId, QStringLiteral("width"), 320)
                      : 320;
    info->Height = Session().VlxLibraryItemsMeta
                       ? Session().VlxLibraryItemsMeta->GetItemMetaIntValue(anItemId, QStringLiteral("height"), 200)
                       : 200;
  }
  info->HintTitle = info->Caption;
  auto contentText = [&] {
    TVlxLibraryItems own(Session(), FDataTable);
    return (Session().VlxLibraryItems ? *Session().VlxLibraryItems : own).GetItemContentAsText(anItemId);
  };
  const QString kindName = KindName(info->Kind);
  auto titled = [&] { info->HintTitle = rtl::Format(QStringLiteral("%s  (%s)"), {info->Caption, kindName}); };
  switch (info->Kind) {
    case likPicture:
    case likImageMap:
    case likMovie:
    case likDocument:
    case likBarcode: {
      titled();
      // An included picture captioned Logo gets the title "Logo  (Picture)" and the description
      // "Source: Included file".
      const QString where = info->Source == lisIncluded       ? QStringLiteral("Included file")
                            : info->Source == lisExternalFile ? urlFile
                                                              : urlLink;
      info->HintDescription = rtl::Format(QStringLiteral("%s: %s"), {QStringLiteral("Source"), where});
      break;
    }
    case likHtmlCode: {
      titled();
      const QString text = contentText();
      // A text of 50 characters is shown whole; one of 51 becomes its first 50 and three dots.
      info->HintDescription = text.size() > 50 ? text.left(50) + QStringLiteral("...") : text;
      break;
    }
    case likVariable:
    case likSystemVariable:
      titled();
      info->HintDescription = contentText();
      break;
    case likSnippet:
      titled();
      // Removes a description left by an earlier refresh, when the item may have had another kind.
      info->HintDescription.clear();
      break;
    default: break;
  }
  // Fired last, so that a handler which asks the cache finds the finished record and the updated
  // index.
  if (info->Caption != oldCaption && FSvcEvents)
    FSvcEvents->OnLibraryItemCaptionChanged().Invoke(anItemId, info->Caption);
}

}  // namespace vlx::data
