/*
 * Edits a project's statuses as rows in memory and writes them to the project in one go. Load
 * fills the rows, the editing methods change only FRows and FDeletedIds, and Apply replays the
 * result through WriteRows between two update events. A row's index is its place in the list, and
 * methods that take an index check it with ValidRow first.
 */
#include "app/dialogs/statuses_editor.h"

#include <algorithm>

#include "data/connection/service_access.h"
#include "data/fixed_ids.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_status.h"
#include "platform/rtl/environment.h"
#include "services/events.h"

namespace vlx::app {

namespace {
const QString NewPrefix = QStringLiteral("new-");

QString IdOrBuiltIn(const QString& anId) {
  return anId.isEmpty() ? QString::fromUtf16(data::DefaultStatusId) : anId;
}
}  // namespace

// Loading again drops edits and deletions that were not applied.
void TVlxStatusesEditor::Load() {
  FRows.clear();
  FDeletedIds.clear();
  int order = 0;
  for (const data::TVlxStatusInfo& status : FScope.Status().GetStatusList())
    FRows.push_back({status.Id, status.Caption, order++, status.Color});
}

int TVlxStatusesEditor::Add(const QString& aCaption) {
  if (!CanAdd(aCaption)) return -1;
  rtl::IEnvironment& environment = rtl::Environment();
  // Three separate statements fix the order of the draws; within one expression C++ would leave it
  // open.
  const std::int32_t red = environment.Random(256);
  const std::int32_t green = environment.Random(256);
  const std::int32_t blue = environment.Random(256);
  int order = 0;
  // Deletions leave gaps, so the row count would not do: of the orders 0, 1, 2 with 1 deleted, 0
  // and 2 remain; the count gives 2 again, the highest + 1 gives 3.
  if (!FRows.empty()) order = std::max_element(FRows.begin(), FRows.end(), [](auto& a, auto& b) {
                                return a.Order < b.Order;
                              })->Order + 1;
  FRows.push_back({NewPrefix + environment.NewId(), aCaption, order, red + green * 256 + blue * 65536});
  return int(FRows.size()) - 1;
}

int TVlxStatusesEditor::Move(int aRow, bool isUp) {
  if (!ValidRow(aRow)) return aRow;
  const int other = isUp ? aRow - 1 : aRow + 1;
  if (!ValidRow(other)) return aRow;
  // The first swap exchanges the orders, the second the whole rows, so the order values stay at
  // their indexes and the rows remain ascending. A(0), B(1) becomes A(1), B(0) and then B(0),
  // A(1).
  std::swap(FRows[aRow].Order, FRows[other].Order);
  std::swap(FRows[aRow], FRows[other]);
  return other;
}

bool TVlxStatusesEditor::IsBuiltIn(int aRow) const {
  return ValidRow(aRow) && IdOrBuiltIn(FRows[aRow].Id) == QString::fromUtf16(data::DefaultStatusId);
}

bool TVlxStatusesEditor::CanDelete(int aFocusedRow) const { return ValidRow(aFocusedRow) && !IsBuiltIn(aFocusedRow); }

// Erasing a row shifts those after it, so the rows are removed from the highest index down.
// Duplicates go first, or the second would hit the row that moved up: {3, 1, 1} erases 3, then 1.
void TVlxStatusesEditor::Delete(std::vector<int> aRows) {
  std::sort(aRows.begin(), aRows.end());
  aRows.erase(std::unique(aRows.begin(), aRows.end()), aRows.end());
  for (auto row = aRows.rbegin(); row != aRows.rend(); ++row) {
    // The built-in status cannot be deleted: the project refuses it, so the row stays.
    if (!ValidRow(*row) || IsBuiltIn(*row)) continue;
    FDeletedIds << FRows[*row].Id;
    FRows.erase(FRows.begin() + *row);
  }
}

// Unlike SetColor, this accepts the built-in status too.
void TVlxStatusesEditor::SetCaption(int aRow, const QString& aCaption) {
  if (ValidRow(aRow)) FRows[aRow].Caption = aCaption;
}

bool TVlxStatusesEditor::SetColor(int aRow, std::int32_t aColor) {
  if (!ValidRow(aRow) || IsBuiltIn(aRow)) return false;
  FRows[aRow].Color = aColor;
  return true;
}

void TVlxStatusesEditor::Apply() {
  const auto events = data::TryService<services::IVlxCliServiceEvents>();
  if (events) events->OnStatusListBeginUpdate().Invoke();
  try {
    WriteRows();
  } catch (...) {
    if (events) events->OnStatusListEndUpdate().Invoke();
    throw;
  }
  if (events) events->OnStatusListEndUpdate().Invoke();
}

void TVlxStatusesEditor::WriteRows() {
  data::TVlxStatus& status = FScope.Status();
  for (const QString& id : FDeletedIds) status.DeleteStatus(id);
  // Cleared only after the whole loop, so a failed deletion keeps the list, and a second Apply
  // does not delete the same ids again.
  FDeletedIds.clear();
  QString previous;
  for (TVlxStatusRow& row : FRows) {
    QString id = row.Id.isEmpty() ? NewPrefix : row.Id;
    if (id.startsWith(NewPrefix, Qt::CaseInsensitive)) id = status.CreateStatus();
    // The project's id replaces the "new-" one, so a later Apply updates this status instead of
    // creating another.
    row.Id = id;
    status.SetStatusCaption(id, row.Caption);
    status.SetStatusColor(id, row.Color);
    // Chaining each row to the one before gives the project the rows' order whatever it had: A
    // first, B after A, C after B. The Order values themselves are not written.
    if (previous.isEmpty())
      status.MoveStatusFirst(id);
    else
      status.MoveStatusAfter(id, previous);
    previous = id;
  }
}

}  // namespace vlx::app
