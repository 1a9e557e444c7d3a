/*
 * Holds changed topic contents by id until the project server takes them. FPending has the bytes
 * and FOrder the sending order, so both must list the same ids.
 */
#include "data/func_topics_content.h"

#include "data/cli_globals.h"
#include "data/data_connection.h"
#include "data/func_server.h"
#include "shared/remoting/libvlx5_intf.h"

namespace vlx::data {

void TVlxTopicsContent::SetPendingContent(const QString& aTopicId, const QByteArray& aContent) {
  // A topic set again keeps its place and gets the newer bytes: after A, B, A the send order is A,
  // B.
  if (!FPending.contains(aTopicId)) FOrder << aTopicId;
  FPending.insert(aTopicId, aContent);
  if (modDataConnection && modDataConnection->IsServerMode()) _ApplyUpdates();
}

void TVlxTopicsContent::_ApplyUpdates() {
  try {
    if (FOrder.isEmpty() || !EnforceLogin()) return;
    while (!FOrder.isEmpty()) {
      const QString id = FOrder.first();
      modDataConnection->ServiceVlx5().SetTopicContent(id, FPending.value(id));
      FPending.remove(id);
      FOrder.removeFirst();
    }
  } catch (...) {
    LogException(Title(QStringLiteral("_ApplyUpdates")));
    throw;
  }
}

void TVlxTopicsContent::_CancelUpdates() {
  FPending.clear();
  FOrder.clear();
}

void TVlxTopicsContent::DeleteItem(const QString& aTopicId) {
  FPending.remove(aTopicId);
  FOrder.removeAll(aTopicId);
  if (modDataConnection && modDataConnection->IsServerMode()) _ApplyUpdates();
}

}  // namespace vlx::data
