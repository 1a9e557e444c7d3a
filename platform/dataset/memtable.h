// In-memory data tables with cursors, clones, typed filters, sorts, edit states and a change log.
//
// Design
// - Rows: one row store per table holds every cell of every row in one contiguous vector
//   (row-major, FieldCount cells a row) and addresses a row by its slot, which never changes
//   while the table is open; deleted rows leave a dead slot. A natural order (load order, then
//   appends and inserts) gives each slot a rank.
// - Clones: CloneCursor makes a second table over the same row store. It shares the rows, the
//   change log, the field-change handlers and the hash indexes, and has its own cursor, filter,
//   sort, edit state, events and rules object (taken from the source's rules id when it has
//   none of its own). Moving one table's cursor never moves another's.
// - Views: each table keeps its view, the slots that pass its filter in its sort order (the sort
//   fields, then the rank), built once when the filter or sort changes and then kept up to date
//   row by row as rows are posted and deleted through any table of the store. Locate, Lookup
//   and equality filters take their candidates from hash indexes per field, built on first use
//   and kept current; a store also keeps recent sorted orders, so switching back to a sort does
//   not sort again.
// - Deltas: the store logs each changed row once with its values as they were before the first
//   change; GetDelta turns the log into inserted, changed and deleted rows with old and new
//   values, MergeDelta drops what the server resolved.
//
// Semantics follow the usual dataset rules: moving, locating, filtering, sorting or appending
// while a row is being edited posts it first; posting a row that no longer passes the filter,
// or deleting the current row, makes the next row current (the new last row, with Eof set, when
// it was the last). Rules run before and after post and delete; a rule that raises stops the
// operation and leaves the table as it was. A table is used from one thread at a time; a store
// and all its clones from the same thread. Failures raise EDatabaseError.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/delta.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/value.h"
#include "platform/rtl/datetime.h"

namespace vlx::dataset {

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TSortDirection { sdAscending, sdDescending };
enum TLocateOption : unsigned {
  loCaseInsensitive = 1,  // texts compared by their case-folded form
  loPartialKey = 2,       // a text key matches every text that starts with it
};
using TLocateOptions = unsigned;

class TMemDataTable;
class TDataTableRules;

using TTableEvent = std::function<void(TMemDataTable& aTable)>;
// What a row-change listener hears: a row inserted, changed or deleted through any table of the
// store, or every row replaced or dropped (load, refresh, open, close).
enum class TRowChange { rcInserted, rcChanged, rcDeleted, rcAllReplaced };
// aRow: the row's FieldCount values after the change (as they were, for a deletion); null for
// rcAllReplaced. Valid during the call only.
using TRowChangeListener = std::function<void(TRowChange aChange, const TValue* aRow)>;
// Called after a field's value changed in the edit buffer: aOld is the row's stored value (null
// while inserting), aNew the value just set.
using TFieldChangeHandler =
    std::function<void(TMemDataTable& aTable, int aField, const TValue& aOld, const TValue& aNew)>;

// A handle on one field of a table's current row; cheap to copy, valid while the table lives.
class TField {
 public:
  TField(TMemDataTable& aTable, int aIndex) : FTable(&aTable), FIndex(aIndex) {}

  int Index() const { return FIndex; }
  const TFieldDef& Def() const;
  const QString& FieldName() const { return Def().Name; }

  bool IsNull() const;
  TValue Value() const;
  TValue OldValue() const;
  QString AsString() const;
  std::int32_t AsInteger() const;
  rtl::TDateTime AsDateTime() const;
  QByteArray AsBytes() const;
  bool AsBoolean() const;

  void SetValue(const TValue& aValue) const;
  void SetAsString(const QString& aValue) const;
  void SetAsInteger(std::int32_t aValue) const;
  void SetAsDateTime(rtl::TDateTime aValue) const;
  void SetAsBytes(const QByteArray& aValue) const;
  void SetAsBoolean(bool aValue) const;
  void Clear() const;

 private:
  TMemDataTable* FTable;
  int FIndex;
};

class TMemDataTable {
 public:
  // A table of its own rows; aName is the component name used in messages ("tbl_topics").
  explicit TMemDataTable(TTableSchemaPtr aSchema, QString aName = {});
  // A table without rows until CloneCursor binds it to another table's rows.
  explicit TMemDataTable(QString aName);
  ~TMemDataTable();
  TMemDataTable(const TMemDataTable&) = delete;
  TMemDataTable& operator=(const TMemDataTable&) = delete;

  const QString& Name() const { return FName; }
  // The schema's name ("topics"); empty while unbound.
  QString LogicalName() const;
  bool IsBound() const;
  // Raise EDatabaseError while unbound.
  const TTableSchema& Schema() const;
  TTableSchemaPtr SchemaPtr() const;

  // ---- life ----
  // Open on an own table makes its (empty) store active; on a clone it reopens the clone's
  // cursor and raises when the shared rows are closed. Close on an own table drops every row
  // and the change log and closes all clones with it; on a clone it closes only the clone.
  void Open();
  void Close();
  bool Active() const;
  void SetActive(bool aActive);
  // Binds this table to aSource's rows: own cursor at the first row, no filter, no sort, browse
  // state; the rules id is taken from aSource unless this table has one. Clone again after
  // aSource reopens to reset the cursor.
  void CloneCursor(TMemDataTable& aSource);
  // Replaces every row by aData (opening the table when closed) without rules, events or change
  // log; fields are matched by name, fields missing from aData are null. Raises for a field of
  // aData that the table lacks or whose type differs.
  void LoadData(const TTableData& aData);
  // The same, taking aData's cells over instead of copying them.
  void LoadData(TTableData&& aData);
  // Every live row in natural order.
  TTableData SaveData() const;
  // LoadData for a refresh from the server: refused while changes are pending (they would be
  // lost); keeps the current row by primary key when it is still there, then runs the rules'
  // AfterRefresh.
  void RefreshData(const TTableData& aData);

  // ---- cursor ----
  void First();
  void Last();
  void Next();
  void Prior();
  bool Bof() const;
  bool Eof() const;
  // 1-based position in the view, 0 when empty. Setting clamps to the first or last row.
  int RecNo() const;
  void SetRecNo(int aRecNo);
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  // Key fields separated by ";", one value per field; searches the view from its first row and
  // makes the found row current. False (cursor unchanged) when no row matches.
  bool Locate(const QString& aKeyFields, const QList<TValue>& aKeyValues, TLocateOptions aOptions = 0);
  // The values of the result fields (separated by ";") of the first row of the view that
  // matches; empty when none does. The cursor does not move.
  QList<TValue> Lookup(const QString& aKeyFields, const QList<TValue>& aKeyValues, const QString& aResultFields,
                       TLocateOptions aOptions = 0);
  // The value of aResultField of every live row of the store (whatever this table's filter) whose
  // aKeyField equals aKeyValue (loCaseInsensitive applies), from the field's hash index.
  QList<TValue> LookupAll(int aKeyField, const TValue& aKeyValue, int aResultField, TLocateOptions aOptions = 0);
  // A stamp per field, renewed whenever a stored value of it is replaced or removed (a row's
  // value changed, a row deleted, every row replaced); values only added leave it alone. Stamps
  // are unique in the process: callers keep facts about which values are taken while it holds.
  std::uint64_t ValuesReplacedCount(int aField) const;
  // A stamp renewed whenever a row of the store is stored, changed or deleted, or every row is
  // replaced or dropped (unique in the process, 0 while unbound): while it holds, every stored
  // value is as it was. Edit buffers and cursor moves leave it alone.
  std::uint64_t RowsChangedStamp() const;

  // ---- filter and sort ----
  // The filter applies while Filtered is true; changing either goes to the first row.
  void SetFilter(const TFilter& aFilter);
  const TFilter& Filter() const { return FFilter; }
  void SetFiltered(bool aFiltered);
  bool Filtered() const { return FFiltered; }
  // Sorts by the fields in order; a missing direction is ascending; an empty list restores the
  // natural order. Texts sort without regard to case first, then by case. Goes to the first row.
  void Sort(const QStringList& aFieldNames, const std::vector<TSortDirection>& aDirections = {});
  const QStringList& SortFieldNames() const { return FSortFields; }
  const std::vector<TSortDirection>& SortDirections() const { return FSortDirections; }

  // ---- edit states ----
  TDataSetState State() const;
  // Edit needs a current row; Insert adds the new row before the current one, Append at the end
  // (both start from the fields' defaults); Post writes the row (BeforePost rules, required
  // fields, store, AfterPost rules, AfterPost event); Cancel drops the buffer; Delete removes
  // the current row (a row being inserted is cancelled instead).
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();

  // ---- fields of the current row (the edit buffer while editing; null when there is no row) ----
  int FieldCount() const;
  int FieldIndex(const QString& aName) const;
  TField FieldByName(const QString& aName);
  TField Fields(int aIndex);
  const TValue& Value(int aField) const;
  // All FieldCount() values of the current row at once (the edit buffer while editing), for loops
  // that read many fields of every row; null when there is no row. Valid until the next change of
  // row, state or data.
  const TValue* RowValues() const;
  // The stored value of the row being edited; null while inserting.
  TValue OldValue(int aField) const;
  bool IsNull(int aField) const { return Value(aField).IsNull(); }
  // Conversions: null reads as "", 0, false or empty bytes; AsString gives numbers in decimal,
  // date-times in ISO form and Booleans as "True" or "False"; AsInteger converts decimal text and
  // raises EConvertError otherwise; AsBoolean is true for a non-zero number.
  QString AsString(int aField) const;
  std::int32_t AsInteger(int aField) const;
  rtl::TDateTime AsDateTime(int aField) const;
  QByteArray AsBytes(int aField) const;
  bool AsBoolean(int aField) const;
  // Only while editing or inserting; the value is converted with CoerceForField.
  void SetValue(int aField, const TValue& aValue);
  void SetNull(int aField) { SetValue(aField, TValue()); }

  // ---- change log (shared with clones) ----
  bool HasChanges() const;
  int ChangeCount() const;
  TDelta GetDelta() const;
  // Forgets the changes that aDelta marks resolved (a row changed again since keeps that later
  // change) and returns the failed ones, which stay in the log.
  std::vector<TDeltaChange> MergeDelta(const TDelta& aDelta);

  // ---- rules and events ----
  // Creates this table's rules object from the registry (rules.h); an empty id removes it.
  // Raises EDatabaseError for an id that is not registered.
  void SetBusinessRulesID(const QString& aRulesID);
  const QString& BusinessRulesID() const { return FRulesID; }
  TDataTableRules* Rules() const { return FRules.get(); }
  void SetAfterEdit(TTableEvent aEvent) { FAfterEdit = std::move(aEvent); }
  void SetAfterInsert(TTableEvent aEvent) { FAfterInsert = std::move(aEvent); }
  void SetAfterPost(TTableEvent aEvent) { FAfterPost = std::move(aEvent); }
  void SetAfterDelete(TTableEvent aEvent) { FAfterDelete = std::move(aEvent); }
  // Shared by every table of the store; handlers run in the order added.
  void AddFieldChangeHandler(int aField, TFieldChangeHandler aHandler);
  // Listeners of the rows, shared by every table of the store (a post through a clone reaches a
  // listener added on its source), beside the rules and the After events, which they leave
  // alone. They run in the order added, once the store has changed and before the rules' and the
  // table's after-hooks; a listener must not change the rows. The handle (never 0) removes it;
  // removing an unknown handle does nothing. Raises EDatabaseError while unbound.
  int AddRowChangeListener(TRowChangeListener aListener);
  void RemoveRowChangeListener(int aHandle);

  struct TStore;
  struct TCursor;

 private:
  void CheckBound() const;
  void CheckActive() const;
  void CheckBrowseMode();
  void ApplyFilter(const TFilter& aFilter, bool aFiltered);
  void RaiseError(const QString& aMessage) const;
  int CurrentSlot() const;
  void ResetCursor();

  QString FName;
  bool FIsClone = false;
  bool FCloneClosed = false;
  std::shared_ptr<TStore> FStore;
  std::unique_ptr<TCursor> FCursor;
  TFilter FFilter;
  bool FFiltered = false;
  QStringList FSortFields;
  std::vector<TSortDirection> FSortDirections;
  QString FRulesID;
  std::unique_ptr<TDataTableRules> FRules;
  TTableEvent FAfterEdit, FAfterInsert, FAfterPost, FAfterDelete;

  friend struct TStore;
  friend struct TCursor;
};

}  // namespace vlx::dataset
