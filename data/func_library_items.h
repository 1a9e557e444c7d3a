// The library items (TVlxLibraryItems, over the API clone of "tbl_libraryitems") as far as the
// project life cycle needs them: pending contents (item id to a temporary file under the session
// folder; an empty path deletes the stored content), sent by _ApplyUpdates after the login check,
// each entry dropped as soon as it was sent; and the text of a system variable item.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "data/func_base.h"

namespace vlx::data {

class TVlxLibraryItems : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxLibraryItems)
 public:
  using TVlxFuncBase::TVlxFuncBase;
  ~TVlxLibraryItems() override;

  // Takes ownership of the temporary file aTempFile (empty: delete the stored content).
  void SetPendingContentFile(const QString& anItemId, const QString& aTempFile);
  bool HasPendingContent(const QString& anItemId) const { return FPending.contains(anItemId); }

  void _ApplyUpdates();
  // Deletes the temporary files (a failure is only logged) and clears the list.
  void _CancelUpdates();
  // For an item of kind 4 (system variable) its current value; empty otherwise.
  QString GetItemContentAsText(const QString& anItemId);

 private:
  QHash<QString, QString> FPending;
  QStringList FOrder;
};

}  // namespace vlx::data
