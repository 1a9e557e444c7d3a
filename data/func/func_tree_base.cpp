/*
 * Gives tree operations a way to put the table back without a log entry, and deletes whole
 * subtrees. The deletion first collects the ids level by level and only then removes rows, so
 * aChildren still sees the complete tree.
 */
#include "data/func/func_tree_base.h"
#include "platform/rtl/log_categories.h"

#include <QSet>

namespace vlx::data {

TVlxFuncTitle TVlxTreeFuncBase::FormatTitle(const char* aFormat, rtl::TVarRecList anArgs) const {
  return TVlxFuncTitle::Formatted(*this, aFormat, std::move(anArgs));
}

void TVlxTreeFuncBase::Unfilter() {
  if (FDataTable && FDataTable->Filtered()) FDataTable->SetFiltered(false);
}

void TVlxTreeFuncBase::RestoreQuietly(const TVlxFuncTableState& aState) noexcept {
  try {
    dataset::TMemDataTable* table = aState.DataTable;
    // While the state is locked nothing is cancelled either, so an edit begun by an outer call
    // survives.
    if (!table || LockStateCount() != 0 || !table->Active()) return;
    const dataset::TDataSetState state = table->State();
    if (state == dataset::dsEdit || state == dataset::dsInsert) table->Cancel();
    RestoreState(aState);
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcData(), "TVlxTreeFuncBase.RestoreQuietly");
  }
}

bool DeleteSubtree(dataset::TMemDataTable& aTable, const QString& anIdField, const QString& aTopId,
                   const QString& anUntouchable, const std::function<QStringList(const QString&)>& aChildren) {
  QStringList subtree{aTopId};
  QSet<QString> seen{aTopId};
  // Indexed because the list grows during the loop; appending would invalidate iterators.
  for (qsizetype k = 0; k < subtree.size(); ++k)
    for (const QString& child : aChildren(subtree[k]))
      if (child != anUntouchable && !seen.contains(child)) {
        seen.insert(child);
        subtree << child;
      }
  if (aTable.Filtered()) aTable.SetFiltered(false);
  // T with children A and B, and C under A, is listed T, A, B, C and deleted C, B, A, T.
  for (qsizetype k = subtree.size() - 1; k >= 0; --k) {
    if (!aTable.Locate(anIdField, {dataset::TValue(subtree[k])})) return false;
    aTable.Delete();
  }
  return true;
}

}  // namespace vlx::data
