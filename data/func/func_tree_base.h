// The common base of the tree objects (topics, generated topics, bulk topics, keywords): the
// business-object frame without its debug-log entry, for the operations that let failures pass
// unlogged, and titles with formatted arguments.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "data/func/func_base.h"
#include "platform/rtl/format.h"

namespace vlx::data {

class TVlxTreeFuncBase : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTreeFuncBase)
 public:
  using TVlxFuncBase::TVlxFuncBase;

 protected:
  // SaveState, aBody, RestoreState; a failure cancels a pending edit, restores and is raised
  // again without a log entry. anEmpty when the table is missing or closed.
  template <class R>
  R Quiet(R anEmpty, const std::function<R()>& aBody) {
    TVlxFuncTableState state;
    if (!SaveState(state)) return anEmpty;
    try {
      R result = aBody();
      RestoreState(state);
      return result;
    } catch (...) {
      RestoreQuietly(state);
      throw;
    }
  }
  // "<class>.<aFormat filled with anArgs>".
  TVlxFuncTitle FormatTitle(const char* aFormat, rtl::TVarRecList anArgs = {}) const;
  // Drops the API clone's filter (restored by the frame), so that every row can be located.
  void Unfilter();

 private:
  void RestoreQuietly(const TVlxFuncTableState& aState) noexcept;
};

// Deletes aTopId and every row below it (aChildren gives the ids under an id; anUntouchable is
// never taken), each row once, deepest first, so that a parent cycle cannot recurse forever.
// False, with the rest left, when a row cannot be located in aTable.
bool DeleteSubtree(dataset::TMemDataTable& aTable, const QString& anIdField, const QString& aTopId,
                   const QString& anUntouchable, const std::function<QStringList(const QString&)>& aChildren);

}  // namespace vlx::data
