// Bulk topic creation (TVlxTopics_Fast, over the API clone of "tbl_topics"): many topics in a
// row without searching the table for free help ids, help contexts and orders each time; the
// taken values are kept in caches of this object.
//
// The caches are filled from the table by RefreshCache, and again by CreateTopic_Fast whenever
// they were not filled for the open project and its current number of topics (the start of a
// batch, or topics created or deleted elsewhere since), so created topics never collide with
// existing ones. Topics that share a help id or help context leave the first one in the cache.
// Main thread only.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "data/func/func_tree_base.h"

namespace vlx::services {
class IVlxCliServiceStrings;
}

namespace vlx::data {

class TVlxTopics;

class TVlxTopics_Fast : public TVlxTreeFuncBase {
  VLX_CLASS_NAME(TVlxTopics_Fast)
 public:
  explicit TVlxTopics_Fast(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxTopics_Fast() override;

  // Reloads the caches from every topic but the root; nothing without an open table.
  void RefreshCache();
  // A new child of the root topic with the next order, the help id made unique from aTopicHelpId
  // (aTopicCaption when empty), and aTopicHelpContext unless it is negative or taken (then the
  // highest known plus one); the kind keeps its low 8 bits. '' without an open table. A failure
  // cancels the new row, is logged and raised again.
  QString CreateTopic_Fast(const QString& aTopicCaption, int aTopicKind, const QString& aTopicUrlLink,
                           const QString& aTopicHelpId, int aTopicHelpContext);

 private:
  bool CacheIsCurrent();

  std::unique_ptr<TVlxTopics> FTopics;  // the tree list
  std::shared_ptr<services::IVlxCliServiceStrings> FSvcStrings;
  QHash<QString, QString> FCachedHelpIds;  // case-folded help id -> topic id
  QHash<int, QString> FCachedHelpContext;
  int FCachedMaxHelpContext = 0;
  int FCachedMaxOrder = 0;
  bool FCacheFilled = false;
  QString FCachedProjectId;
  int FCachedRowCount = -1;
};

}  // namespace vlx::data
