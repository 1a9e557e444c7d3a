/*
 * Queues content changes per library item and sends them in the order the items were first queued.
 * FOrder holds each queued id once and FPending its latest path, so both must change together. In
 * server mode a change is sent as soon as it is queued; otherwise it waits for _ApplyUpdates, or
 * is dropped by _CancelUpdates, which the destructor also runs.
 */
#include "data/func_library_items.h"

#include <QFile>

#include "data/cli_globals.h"
#include "data/data_connection.h"
#include "data/func_server.h"
#include "data/variables.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shell/services/debug_logging_service.h"

namespace vlx::data {

using dataset::TValue;

TVlxLibraryItems::~TVlxLibraryItems() {
  // An exception leaving a destructor would end the program.
  try {
    _CancelUpdates();
  } catch (...) {
    // a destructor reports nothing further
  }
}

void TVlxLibraryItems::SetPendingContentFile(const QString& anItemId, const QString& aTempFile) {
  if (FPending.contains(anItemId)) {
    const QString old = FPending.value(anItemId);
    // A newer file replaces the older one, which is deleted here, while the item keeps its place
    // in FOrder. Passing the same path again must not delete it, since it is still to be sent.
    if (!old.isEmpty() && old != aTempFile) QFile::remove(old);
  } else {
    FOrder << anItemId;
  }
  FPending.insert(anItemId, aTempFile);
  if (modDataConnection && modDataConnection->IsServerMode()) _ApplyUpdates();
}

void TVlxLibraryItems::_ApplyUpdates() {
  try {
    // A refused login leaves the queue untouched and raises nothing, so a later call can send it.
    if (FOrder.isEmpty() || !EnforceLogin()) return;
    while (!FOrder.isEmpty()) {
      const QString id = FOrder.first();
      const QString path = FPending.value(id);
      if (path.isEmpty()) {
        modDataConnection->ServiceVlx5().DeleteLibraryItemContent(id);
      } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
          throw rtl::EInOutError(QStringLiteral("Cannot read the pending content file \"%1\"").arg(path));
        modDataConnection->ServiceVlx5().SetLibraryItemContent(id, file.readAll());
        // Closed before removal, because Windows does not delete a file that is still open.
        file.close();
        QFile::remove(path);
      }
      // Sent: dropped at once, so a later failure does not send it again.
      FPending.remove(id);
      FOrder.removeFirst();
    }
  } catch (...) {
    LogException(Title(QStringLiteral("_ApplyUpdates")));
    throw;
  }
}

void TVlxLibraryItems::_CancelUpdates() {
  for (const QString& id : FOrder) {
    const QString path = FPending.value(id);
    // A file that cannot be deleted does not stop the loop; its entry is cleared with the rest and
    // not tried again.
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path) && DebugLogging())
      DebugLogging()->LogError(QStringLiteral("Couldn't delete the pending content file \"%s\""), {path});
  }
  FPending.clear();
  FOrder.clear();
}

QString TVlxLibraryItems::GetItemContentAsText(const QString& anItemId) {
  return Frame<QString>(Title(QStringLiteral("GetItemContentAsText"), {anItemId}), QString(), [&]() -> QString {
    if (!FDataTable->Locate(QStringLiteral("idlibraryitems"), {TValue(anItemId)})) return QString();
    if (FDataTable->Value(FDataTable->FieldIndex(QStringLiteral("kind"))).Int() != 4) return QString();
    return GetSystemVariableValue(anItemId);
  });
}

}  // namespace vlx::data
