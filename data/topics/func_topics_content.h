// Pending topic contents (TVlxTopicsContent, over the API clone of "tbl_topics"): topic id to the
// content bytes not yet sent. _ApplyUpdates sends them with the project service's SetTopicContent
// after the login check; an entry leaves the list once it was sent, so a failure keeps only the
// unsent ones. In server mode a changed content is sent at once.
//
// Reading gives the pending content, else asks the project service. A content that cannot be
// fetched (refused login, failed call) is never answered as an empty body, which an editor would
// show and then save over the real one: a failed call tells the user "An error occurred while
// fetching the topic content from the project file. ..." and raises EVlxTopicContentError with
// that text; a refused login (already told by the login check) raises it too.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "data/func/func_base.h"
#include "platform/rtl/exception.h"

namespace vlx::services {
class IVlxCliServiceUserNotification;
}

namespace vlx::data {

// A topic content that could not be fetched from the project.
VLX_DECLARE_EXCEPTION(EVlxTopicContentError, rtl::Exception)

class TVlxTopicsContent : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTopicsContent)
 public:
  explicit TVlxTopicsContent(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxTopicsContent() override;

  // The pending content, else the stored one (empty when the topic has none).
  QByteArray GetTopicContent(const QString& aTopicId);
  // Keeps a copy of a non-empty content as pending; an empty one is ignored (a body cannot be
  // emptied this way).
  void SetTopicContent(const QString& aTopicId, const QByteArray& aContent);

  // Keeps aContent as the topic's pending content (sent at once in server mode).
  void SetPendingContent(const QString& aTopicId, const QByteArray& aContent);
  bool HasPendingContent(const QString& aTopicId) const { return FPending.contains(aTopicId); }
  QStringList PendingTopicIds() const { return FOrder; }

  void _ApplyUpdates();
  // Sends every pending content and keeps them all: the save drops them (_CancelUpdates) once
  // its transaction committed, and sends them again after a failed one.
  void _SendUpdates();
  void _CancelUpdates();
  // Drops the topic's pending content; in server mode the others are sent at once.
  void DeleteItem(const QString& aTopicId);

 protected:
  // The stored content from the project service after the login check; nullopt when the login
  // is refused. A failed call raises.
  virtual std::optional<QByteArray> FetchStoredContent(const QString& aTopicId);

 private:
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  QHash<QString, QByteArray> FPending;
  QStringList FOrder;  // first set first sent
};

}  // namespace vlx::data
