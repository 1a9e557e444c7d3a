/*
 * Small helpers for tree operations: titles, switching off a filter, and a restore that lets no
 * exception out.
 */
#include "data/func_tree_base.h"

namespace vlx::data {

QString TVlxTreeFuncBase::FormatTitle(const char* aFormat, const rtl::TVarRecList& anArgs) const {
  return ClassName() + u'.' + rtl::Format(QString::fromUtf8(aFormat), anArgs);
}

void TVlxTreeFuncBase::Unfilter() {
  if (FDataTable && FDataTable->Filtered()) FDataTable->SetFiltered(false);
}

void TVlxTreeFuncBase::RestoreQuietly(const TVlxFuncTableState& aState) noexcept {
  try {
    dataset::TMemDataTable* table = aState.DataTable;
    if (!table || LockStateCount() != 0 || !table->Active()) return;
    const dataset::TDataSetState state = table->State();
    // An unfinished edit or insert is dropped first, so the restore does not start from a
    // half-changed row.
    if (state == dataset::dsEdit || state == dataset::dsInsert) table->Cancel();
    RestoreState(aState);
  } catch (...) {
  }
}

}  // namespace vlx::data
