/*
 * Names the column by which the inherited key/value operations find a topic.
 */
#include "data/topics/func_topics_meta.h"

namespace vlx::data {

QString TVlxTopicsMeta::GetItemIdFieldName() const { return QStringLiteral("idtopic"); }

}  // namespace vlx::data
