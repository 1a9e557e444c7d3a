// The topic tree (TVlxTopics, over the API clone of "tbl_topics") and the keywords
// (TVlxKeywords, over "tbl_keywords"). Operations run in the business-object frame (func_base.h).
#pragma once

#include <QString>

#include "data/func_base.h"

namespace vlx::data {

class TVlxTopics : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTopics)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // The root topic's id when its row exists, else empty.
  QString GetProjectTopic();
  // Empty for an unknown topic.
  QString GetTopicCaption(const QString& aTopicId);
  // Does nothing for an unknown topic; a failed post is cancelled and raised.
  void SetTopicCaption(const QString& aTopicId, const QString& sNewCaption);
  // The id of the clone's current row (the topic being generated during a generation).
  QString GetCurrentTopic();
};

class TVlxKeywords : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxKeywords)
 public:
  using TVlxFuncBase::TVlxFuncBase;
};

}  // namespace vlx::data
