// Key/value data per topic (TVlxTopicsMeta over the API clone of "topicsmeta"); the operations
// are those of TVlxFuncBaseMetaWithId with topic ids. The topics client rules call
// DeleteAllKeysForItemId when a topic is deleted.
#pragma once

#include "data/func/func_base.h"

namespace vlx::data {

class TVlxTopicsMeta : public TVlxFuncBaseMetaWithId {
  VLX_CLASS_NAME(TVlxTopicsMeta)
 public:
  using TVlxFuncBaseMetaWithId::TVlxFuncBaseMetaWithId;
  QString GetItemIdFieldName() const override;
};

}  // namespace vlx::data
