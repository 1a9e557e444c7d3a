// The library item cache (TVlxLibraryItemsCache, over the API clone of "tbl_libraryitems"): per
// item id a record with caption, kind, source, display size and a ready-made hint, kept current
// through the events hub (invalidation after a post, deletion before a delete, all dropped before
// a project closes). It is the authority for unique library captions. The start-up loader makes
// it after TVlxLibraryItemsEx and frees it first; not a script object. Main thread only; the
// handlers run inside the operation that fires the event.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "data/func/func_base.h"

namespace vlx::services {
class IVlxCliServiceEvents;
class TVlxEventSubscription;
}  // namespace vlx::services

namespace vlx::data {

class TVlxLibraryItemsCache;

struct TVlxLibraryItemsCacheInfo {
  QString Caption;
  int Height = 0;  // movies only
  QString HintDescription;
  QString HintTitle;
  QString Id;
  int Kind = 0;
  int Source = 0;
  int Width = 0;  // movies only
};

// The caption made from aBaseCaption ("NewItem" when blank): filtered, cut to aSize characters,
// then numbered on from its own trailing number while anIsTaken answers true. Cut so that the
// number fits: a taken 45-character text of size 45 gives its first 44 characters and "1".
QString GenerateUniqueLibraryCaption(const QString& aBaseCaption, int aSize,
                                     const std::function<bool(const QString&)>& anIsTaken);

class TVlxLibraryItemsCache : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxLibraryItemsCache)
 public:
  // Subscribes to the events hub when one is registered.
  explicit TVlxLibraryItemsCache(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxLibraryItemsCache() override;

  // The record of the id, or null; owned by the cache, valid until the next invalidation,
  // deletion or close. Never fills the cache.
  const TVlxLibraryItemsCacheInfo* GetItemFromCache(const QString& anItemId) const;
  // A caption that no cached item outside aFilteredItems (ids compared exactly) has, compared
  // ignoring case.
  QString GenerateUniqueCaption(const QString& aBaseCaption, const QStringList& aFilteredItems);

  // The three event handlers (public for the hub and for tests). An empty list means all items.
  void OnLibraryItemCacheInvalidationNeeded(const QStringList& anIds);
  void OnLibraryItemCacheDeletionNeeded(const QStringList& anIds);
  void OnBeforeProjectClose();

 private:
  void RefreshEntry(const QString& anItemId);
  void Forget(const QString& anItemId);

  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::vector<std::unique_ptr<services::TVlxEventSubscription>> FSubscriptions;
  QHash<QString, std::shared_ptr<TVlxLibraryItemsCacheInfo>> FCacheData;
  // The ids of FCacheData by case-folded caption.
  QMultiHash<QString, QString> FIdsByCaption;
};

}  // namespace vlx::data
