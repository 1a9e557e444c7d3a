// Pending topic contents (TVlxTopicsContent, over the API clone of "tbl_topics"): topic id to the
// content bytes not yet sent. _ApplyUpdates sends them with the project service's SetTopicContent
// after the login check; an entry leaves the list once it was sent, so a failure keeps only the
// unsent ones. In server mode a changed content is sent at once.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "data/func_base.h"

namespace vlx::data {

class TVlxTopicsContent : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTopicsContent)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // Keeps aContent as the topic's pending content (sent at once in server mode).
  void SetPendingContent(const QString& aTopicId, const QByteArray& aContent);
  bool HasPendingContent(const QString& aTopicId) const { return FPending.contains(aTopicId); }
  QStringList PendingTopicIds() const { return FOrder; }

  void _ApplyUpdates();
  void _CancelUpdates();
  // Drops the topic's pending content; in server mode the others are sent at once.
  void DeleteItem(const QString& aTopicId);

 private:
  QHash<QString, QByteArray> FPending;
  QStringList FOrder;  // first set first sent
};

}  // namespace vlx::data
