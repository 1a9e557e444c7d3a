// Named custom properties of topics (TVlxTopicsProperties over the API clone of
// "topicsproperties", rows key/value/idtopic). Property names match ignoring case, topic ids
// exactly; a name keeps the letter case with which its row was first written. Operations run in
// the business-object frame (func_base.h): without an open project queries answer false or empty
// and changes do nothing. Failures are logged; setting and deleting raise them, renaming
// answers false.
#pragma once

#include <QString>
#include <vector>

#include "data/func/func_base.h"

namespace vlx::data {

struct TVlxTopicsPropertyInfo {
  QString key, value, topicid;
};
using TVlxTopicsPropertyInfoArray = std::vector<TVlxTopicsPropertyInfo>;

class TVlxTopicsProperties : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTopicsProperties)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // One entry per property row of the topic, in the clone's current order.
  TVlxTopicsPropertyInfoArray GetTopicCustomPropertiesList(const QString& aTopicId);
  bool GetTopicCustomPropertyExists(const QString& aTopicId, const QString& aCustomPropertyName);
  // Empty when absent or null.
  QString GetTopicCustomPropertyValue(const QString& aTopicId, const QString& aCustomPropertyName);
  // Does nothing unless the topic exists in the clone of the session's VlxTopics object; updates
  // the property's row or appends one. A failed post is cancelled, logged and raised.
  void SetTopicCustomPropertyValue(const QString& aTopicId, const QString& aCustomPropertyName, const QString& aValue);
  // False when the new name is already taken (ignoring case, the old row included), when the old
  // property does not exist, or when the post fails (cancelled and logged).
  bool RenameTopicCustomProperty(const QString& aTopicId, const QString& aOldCustomPropertyName,
                                 const QString& aNewCustomPropertyName);
  void DeleteTopicCustomProperty(const QString& aTopicId, const QString& aCustomPropertyName);

 private:
  // Restricts the clone to the property's row and makes it current; false when there is none.
  bool FindProperty(const QString& aTopicId, const QString& aName);
};

}  // namespace vlx::data
