/*
 * Buffers changed topic bodies between the editing side and the project service. Reads look in the
 * buffer first and go to the service only for a topic without an entry, so a caller sees its own
 * unsent change. FPending holds the bytes and FOrder the send order; both must list the same ids,
 * so each method that changes one changes the other. _ApplyUpdates empties the buffer as it sends,
 * while _SendUpdates leaves it intact and relies on a later _CancelUpdates.
 */
#include "data/topics/func_topics_content.h"

#include "data/connection/data_connection.h"
#include "data/connection/func_server.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/format.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::data {

namespace {

// Rethrows the captured exception to recover its type, which lets the catch-all in GetTopicContent
// still report a text for something not derived from std::exception.
QString MessageOf(std::exception_ptr anError) {
  try {
    std::rethrow_exception(anError);
  } catch (const std::exception& e) {
    return rtl::ExceptionMessage(e);
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace

TVlxTopicsContent::TVlxTopicsContent(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable)
    : TVlxFuncBase(aSession, aDataTable),
      FSvcUserNotification(TryService<services::IVlxCliServiceUserNotification>()) {}

TVlxTopicsContent::~TVlxTopicsContent() = default;

std::optional<QByteArray> TVlxTopicsContent::FetchStoredContent(const QString& aTopicId) {
  if (!Session().modDataConnection || !EnforceLogin(Session())) return std::nullopt;
  return Session().modDataConnection->ServiceVlx5().GetTopicContent(aTopicId);
}

QByteArray TVlxTopicsContent::GetTopicContent(const QString& aTopicId) {
  const auto pending = FPending.constFind(aTopicId);
  if (pending != FPending.constEnd()) return pending.value();
  std::optional<QByteArray> stored;
  try {
    // The optional keeps a refused login (nullopt) apart from a topic whose stored body is empty;
    // only the former raises below.
    stored = FetchStoredContent(aTopicId);
  } catch (const rtl::EAssertionFailed&) {
    // A failed assertion passes through unchanged, without the user message and without becoming
    // an EVlxTopicContentError.
    throw;
  } catch (...) {
    const QString message =
        rtl::Format(VlxTranslate("An error occurred while fetching the topic content from the project file. Make sure "
                                 "this is a valid Vellarix project: %s"),
                    {MessageOf(std::current_exception())});
    if (FSvcUserNotification)
      FSvcUserNotification->NotifyUser(message, services::TMsgDlgType::mtError, services::mbOK, -1);
    throw EVlxTopicContentError(message);
  }
  if (!stored)
    throw EVlxTopicContentError(VlxTranslate("The topic content could not be fetched: the login was refused."));
  return *stored;
}

void TVlxTopicsContent::SetTopicContent(const QString& aTopicId, const QByteArray& aContent) {
  if (aContent.isEmpty()) return;
  SetPendingContent(aTopicId, aContent);
}

void TVlxTopicsContent::SetPendingContent(const QString& aTopicId, const QByteArray& aContent) {
  // A topic set again keeps its first place and only its bytes change: setting A, B, A sends the
  // newer A, then B.
  if (!FPending.contains(aTopicId)) FOrder << aTopicId;
  FPending.insert(aTopicId, aContent);
  // Sends the whole list, so contents left over from an earlier failure go out before this one.
  if (Session().modDataConnection && Session().modDataConnection->IsServerMode()) _ApplyUpdates();
}

void TVlxTopicsContent::_ApplyUpdates() {
  try {
    // A refused login returns without raising and leaves the entries pending.
    if (FOrder.isEmpty() || !EnforceLogin(Session())) return;
    while (!FOrder.isEmpty()) {
      const QString id = FOrder.first();
      Session().modDataConnection->ServiceVlx5().SetTopicContent(id, FPending.value(id));
      // Reached only when the call above returned. With A, B, C pending and B failing, A is gone
      // and B, C remain for the next attempt.
      FPending.remove(id);
      FOrder.removeFirst();
    }
  } catch (...) {
    LogException(Title(QStringLiteral("_ApplyUpdates")));
    throw;
  }
}

void TVlxTopicsContent::_SendUpdates() {
  try {
    if (FOrder.isEmpty() || !EnforceLogin(Session())) return;
    for (const QString& id : std::as_const(FOrder))
      Session().modDataConnection->ServiceVlx5().SetTopicContent(id, FPending.value(id));
  } catch (...) {
    LogException(Title(QStringLiteral("_SendUpdates")));
    throw;
  }
}

void TVlxTopicsContent::_CancelUpdates() {
  FPending.clear();
  FOrder.clear();
}

void TVlxTopicsContent::DeleteItem(const QString& aTopicId) {
  // Dropped before the send below, so that the deleted topic's body is not written with the
  // others.
  FPending.remove(aTopicId);
  FOrder.removeAll(aTopicId);
  if (Session().modDataConnection && Session().modDataConnection->IsServerMode()) _ApplyUpdates();
}

}  // namespace vlx::data
