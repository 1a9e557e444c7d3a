// The links between topics and index keywords (TVlxTopicsKeywords over the API clone of
// "topics_keywords", rows idtopic/idkeyword). Operations run in the business-object frame
// (func_base.h): without an open project they answer false or an empty list. Ids are compared
// exactly. The topics and keywords are looked up in the clones of the session's VlxTopics and
// VlxKeywords objects without moving their cursors; a missing object counts as a missing row.
// Failures of a post or delete are logged and raised.
#pragma once

#include <QString>
#include <QStringList>

#include "data/func/func_base.h"

namespace vlx::data {

class TVlxTopicsKeywords : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTopicsKeywords)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // True when at least one row links the two.
  bool AreTopicAndKeywordAssociated(const QString& aTopicId, const QString& aKeywordId);
  // True when the two are linked afterwards (also when they already were); false for the root
  // topic, the root keyword, or a topic or keyword that does not exist.
  bool AssociateTopicWithKeyword(const QString& aTopicId, const QString& aKeywordId);
  // Deletes every row of the pair; true when the rows could be searched.
  bool DissociateTopicFromKeyword(const QString& aTopicId, const QString& aKeywordId);
  // The linked ids in the clone's current order.
  QStringList GetKeywordsAssociatedWithTopic(const QString& aTopicId);
  QStringList GetTopicsAssociatedWithKeyword(const QString& aKeywordId);

 private:
  QStringList LinkedIds(const QString& anOperation, const QString& aByField, const QString& anId,
                        const QString& aResultField);
};

}  // namespace vlx::data
