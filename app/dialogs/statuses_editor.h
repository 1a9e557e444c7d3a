// The statuses dialog's work without a window: the project's statuses as rows (hidden id and
// order, caption, colour) kept in order, rows added with the id "new-" + a new id, moves that
// exchange orders, deletions remembered by id; nothing reaches the project before Apply.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

struct TVlxStatusRow {
  QString Id;  // "new-" + 32 hexadecimal digits for a row added in the dialog; empty counts as the built-in status
  QString Caption;
  int Order = 0;
  std::int32_t Color = 0;  // red + green * 256 + blue * 65536
};

class TVlxStatusesEditor {
 public:
  explicit TVlxStatusesEditor(const data::TVlxProjectScope& aScope) : FScope(aScope) {}

  // The project's statuses in status order, their positions from 0 as order.
  void Load();
  // In order, ascending.
  const std::vector<TVlxStatusRow>& Rows() const { return FRows; }
  const QStringList& DeletedIds() const { return FDeletedIds; }

  static bool CanAdd(const QString& aCaption) { return !aCaption.trimmed().isEmpty(); }
  // A row with a random colour (red, green, blue drawn in that order) and the highest order + 1;
  // its row, -1 when CanAdd refuses.
  int Add(const QString& aCaption);
  // Exchanges the orders of aRow and its neighbour; the moved row's new index (aRow when there
  // is no neighbour).
  int Move(int aRow, bool isUp);
  // The built-in status (or a row without id) is neither deleted nor recoloured.
  bool IsBuiltIn(int aRow) const;
  bool CanDelete(int aFocusedRow) const;
  // The rows' ids go to the deleted list (the built-in status is kept), the rows are removed.
  void Delete(std::vector<int> aRows);
  void SetCaption(int aRow, const QString& aCaption);
  bool SetColor(int aRow, std::int32_t aColor);

  // OK: the deleted ids deleted, then each row in order created (a "new-" id, any case) or kept,
  // its caption and colour written and placed first or after the previous row; between
  // OnStatusListBeginUpdate and OnStatusListEndUpdate, which fires also when a step fails.
  void Apply();

 private:
  void WriteRows();
  bool ValidRow(int aRow) const { return aRow >= 0 && aRow < int(FRows.size()); }

  const data::TVlxProjectScope& FScope;
  std::vector<TVlxStatusRow> FRows;
  QStringList FDeletedIds;
};

}  // namespace vlx::app
