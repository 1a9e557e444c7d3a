/*
 * Turns database rows into binary data packets, stores client deltas back through business rules,
 * and describes the datasets as XML. A fetch builds one SELECT per requested table from the
 * dataset's schema and writes each row into the packet as it is stepped. An update loads the
 * deltas, checks their fields against the schema, and passes each delta to its dataset's
 * processor, which calls back to have single changes written as INSERT, UPDATE or DELETE.
 * Savepoints nest inside the transaction, so one change or the whole batch can be undone alone.
 * The statement cache and the fatal error belong to the service object, so updates on one object
 * must not overlap.
 */
#include "server/services/svr_data_service.h"

#include <QHash>
#include <QXmlStreamWriter>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "platform/dataset/binary.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/processor.h"
#include "server/db/db_datetime.h"
#include "server/db/db_driver.h"
#include "server/rules/svr_biz_rules.h"
#include "shared/schema/datasets.h"

namespace vlx::server {

using dataset::EDatabaseError;
using dataset::TDataType;
using dataset::TDelta;
using dataset::TDeltaChange;
using dataset::TFieldDef;
using dataset::TTableSchema;
using dataset::TValue;

namespace {

// Callers pass schema names, or delta field names that CheckLayout has matched exactly to the
// schema, so the name goes between the backticks as it is.
QString Quoted(const QString& aName) { return u'`' + aName + u'`'; }

QString ProjectField() { return QStringLiteral("idproject"); }

// Decides whether a fetch is limited to one project: the dataset must have an idproject field. The
// vlxmeta dataset is exempt by name and is read whole even if it has that field.
bool FilteredOnProject(const schema::TDatasetInfo& aInfo) {
  return aInfo.Name != u"vlxmeta" && aInfo.Schema->FieldIndex(ProjectField()) >= 0;
}

const schema::TDatasetInfo& DatasetOrRaise(const QString& aName) {
  if (const schema::TDatasetInfo* info = schema::FindDataset(aName)) return *info;
  throw EDatabaseError(QStringLiteral("Unknown dataset '%1'").arg(aName));
}

// ---- reading cells ----

TValue ReadInteger(const TVlxSqliteStatement& aQuery, int aColumn, TVlxSqliteType aStored, TDataType aType) {
  // A stored value that cannot be represented in the field's type comes back as null, so one odd
  // cell does not end the fetch.
  qint64 value = 0;
  switch (aStored) {
    case TVlxSqliteType::Integer: value = aQuery.ColumnInt64(aColumn); break;
    case TVlxSqliteType::Float: {
      const double d = aQuery.ColumnDouble(aColumn);
      // Only whole numbers pass: 3.0 reads as 3, 3.5 as null. The bound keeps the cast to qint64
      // defined; it is wider than the integer range, so 3e9 gets through here and is turned to
      // null by the range check below.
      if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 4e9) return TValue();
      value = qint64(d);
      break;
    }
    case TVlxSqliteType::Text: {
      bool ok = false;
      // The whole trimmed text must be a number: " 12 " reads as 12, while "12a" and an empty text
      // read as null.
      value = aQuery.ColumnText(aColumn).trimmed().toLongLong(&ok);
      if (!ok) return TValue();
      break;
    }
    default: return TValue();
  }
  const qint64 low = aType == dataset::datShortInt ? -128 : std::numeric_limits<std::int32_t>::min();
  const qint64 high = aType == dataset::datShortInt ? 127 : std::numeric_limits<std::int32_t>::max();
  // Booleans are settled before the range check, so a stored 200 is 1 for a boolean, null for a
  // short integer (-128 to 127) and 200 for an integer.
  if (aType == dataset::datBoolean) return value == 0 ? TValue(0) : TValue(1);
  return value < low || value > high ? TValue() : TValue(int(value));
}

// One cell of a row as read, before it is written: the null bits of a row come before its values.
struct TCell {
  TValue Number;         // integer-like fields
  double DateTime = 0;   // date-time fields
  QByteArrayView Bytes;  // texts (UTF-8) and blobs, as the statement holds them
};

// Reads the cell into aCell; false when it reads as null.
bool ReadCell(const TVlxSqliteStatement& aQuery, int aColumn, TDataType aType, TCell& aCell) {
  // A text without asking its type first: SQLite gives no bytes for NULL only (an empty text or
  // blob has bytes of length 0), and converts any other value to its text.
  if (aType == dataset::datWideString || aType == dataset::datWideMemo) {
    aCell.Bytes = aQuery.ColumnUtf8(aColumn);
    return aCell.Bytes.data() != nullptr;
  }
  // The type is asked before the value is read, because SQLite leaves a column's type undefined
  // once a read has converted it.
  const TVlxSqliteType stored = aQuery.ColumnType(aColumn);
  if (stored == TVlxSqliteType::Null) return false;
  switch (aType) {
    case dataset::datWideString:
    case dataset::datWideMemo: break;  // read above
    case dataset::datInteger:
    case dataset::datShortInt:
    case dataset::datBoolean: aCell.Number = ReadInteger(aQuery, aColumn, stored, aType); return !aCell.Number.IsNull();
    case dataset::datDateTime:
      // A stored value that ColumnDateTime cannot turn into a date-time reads as null.
      if (auto value = ColumnDateTime(aQuery, aColumn)) {
        aCell.DateTime = *value;
        return true;
      }
      return false;
    // Null has already returned above, so an empty blob counts as a value here, whatever its data
    // pointer is.
    case dataset::datBlob: aCell.Bytes = aQuery.ColumnBlobView(aColumn); return true;
  }
  return false;
}

// ---- writing values ----

void BindValue(TVlxSqliteStatement& aStatement, const QString& aName, TDataType aType, const TValue& aValue) {
  // Null is bound explicitly because the statement may be a cached one, and SQLite keeps the
  // bindings of an earlier run across a reset.
  if (aValue.IsNull()) {
    aStatement.BindNull(aName);
    return;
  }
  switch (aType) {
    case dataset::datWideString:
    case dataset::datWideMemo: aStatement.Bind(aName, aValue.Text()); break;
    case dataset::datInteger:
    case dataset::datShortInt:
    case dataset::datBoolean: aStatement.Bind(aName, qint64(aValue.Int())); break;
    case dataset::datDateTime: BindDateTime(aStatement, aName, aValue.Float()); break;
    case dataset::datBlob: aStatement.BindBlob(aName, aValue.Bytes()); break;
  }
}

QString MakeParamName(char aPrefix, int aIndex) { return QString(QLatin1Char(':')) + QLatin1Char(aPrefix) + QString::number(aIndex); }

// ":p3", ":k0": the names of the first 64 of each kind are made once and shared.
QString ParamName(char aPrefix, int aIndex) {
  constexpr int Shared = 64;
  // Held by value: the library may be unloaded, and its statics freed with it.
  static const std::array<std::array<QString, Shared>, 2> names = [] {
    std::array<std::array<QString, Shared>, 2> n;
    for (int i = 0; i < Shared; ++i) {
      n[0][size_t(i)] = MakeParamName('p', i);
      n[1][size_t(i)] = MakeParamName('k', i);
    }
    return n;
  }();
  // ('k', 0) gives the shared names[1][0], ":k0"; ('p', 70) is past the shared range and is built
  // anew as ":p70".
  if (aIndex >= 0 && aIndex < Shared && (aPrefix == 'p' || aPrefix == 'k'))
    return names[aPrefix == 'p' ? 0 : 1][size_t(aIndex)];
  return MakeParamName(aPrefix, aIndex);
}

// How the fields of one delta meet the columns of its table.
struct TDeltaLayout {
  // Stays null when the delta names an unknown dataset; Problem is set then, and must be tested
  // before Info is used.
  const schema::TDatasetInfo* Info = nullptr;
  std::vector<int> Keys;  // delta field indexes of the dataset's primary key
  QString Problem;        // why no change of this delta can be stored
};

// Compares a delta with its dataset before anything is written. It stops at the first mismatch, so
// Keys is complete only when Problem is empty.
TDeltaLayout CheckLayout(const TDelta& aDelta) {
  TDeltaLayout layout;
  layout.Info = schema::FindDataset(aDelta.TableName());
  if (!layout.Info) {
    layout.Problem = QStringLiteral("Unknown dataset '%1'").arg(aDelta.TableName());
    return layout;
  }
  const TTableSchema& table = *layout.Info->Schema;
  for (const TFieldDef& field : aDelta.Schema().Fields()) {
    const int index = table.FieldIndex(field.Name);
    // The exact comparison also refuses a field that the lookup finds under a different spelling.
    if (index < 0 || table.Field(index).Name != field.Name) {
      layout.Problem = QStringLiteral("Field '%1' is not in dataset '%2'").arg(field.Name, table.Name());
      return layout;
    }
    if (table.Field(index).DataType != field.DataType) {
      layout.Problem = QStringLiteral("Field '%1' of dataset '%2' is of another type").arg(field.Name, table.Name());
      return layout;
    }
  }
  for (int key : table.PrimaryKey()) {
    // Updates and deletes find their row by the old key values, so a delta without a full key
    // cannot be stored. Each entry of Keys is a position in the delta, not in the table: a key
    // that is the delta's fourth field is kept as 3.
    const int index = aDelta.Schema().FieldIndex(table.Field(key).Name);
    if (index < 0) {
      layout.Problem =
          QStringLiteral("The delta of '%1' lacks the key field '%2'").arg(table.Name(), table.Field(key).Name);
      return layout;
    }
    layout.Keys.push_back(index);
  }
  return layout;
}

}  // namespace

struct TVlxSvrDataService::TImpl {
  // One processor per dataset, kept for the life of the service, so the rules id set in the
  // constructor still holds for later updates.
  std::map<QString, std::unique_ptr<dataset::TBusinessProcessor>> Processors;
  // Prepared statements of one update call, by their text.
  QHash<QString, std::shared_ptr<TVlxSqliteStatement>> Statements;
  // The failure that ended the call's transaction, if one did.
  std::exception_ptr Fatal;

  dataset::TBusinessProcessor& Processor(const QString& aDataset) {
    auto it = Processors.find(aDataset);
    if (it == Processors.end())
      it = Processors.emplace(aDataset, std::make_unique<dataset::TBusinessProcessor>(aDataset)).first;
    return *it->second;
  }

  // The text is the only key, so the cache must hold statements of one connection at a time;
  // UpdateData clears it at both ends of a call. Statements are held by pointer, so a returned
  // reference stays good when the hash grows.
  TVlxSqliteStatement& Statement(TVlxDbConnection& aConnection, const QString& aSql) {
    auto& slot = Statements[aSql];
    if (!slot) slot = std::make_shared<TVlxSqliteStatement>(aConnection.Prepare(aSql));
    return *slot;
  }

  // aInsertSql: the delta's INSERT, made at its first insertion.
  void Execute(TVlxDbConnection& aConnection, const TDeltaLayout& aLayout, const TDelta& aDelta,
               const TDeltaChange& aChange, QString& aInsertSql);
  void ApplyDelta(TVlxDbConnection& aConnection, TDelta& aDelta);
};

// Writes one change with the values it holds now, after any rewriting by the rules. The layout
// must have no Problem, since Info and Keys are used unchecked.
void TVlxSvrDataService::TImpl::Execute(TVlxDbConnection& aConnection, const TDeltaLayout& aLayout,
                                        const TDelta& aDelta, const TDeltaChange& aChange, QString& aInsertSql) {
  const TTableSchema& fields = aDelta.Schema();
  const QString table = Quoted(aLayout.Info->Name);
  // IS is used instead of = so that a null key value matches a null column. Two keys give " WHERE
  // `a` IS :k0 AND `b` IS :k1"; bindKeys must number them the same way.
  auto where = [&](QString& aSql) {
    for (size_t k = 0; k < aLayout.Keys.size(); ++k)
      aSql += (k == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
              Quoted(fields.Field(aLayout.Keys[k]).Name) + QStringLiteral(" IS ") + ParamName('k', int(k));
  };
  auto bindKeys = [&](TVlxSqliteStatement& aStatement) {
    for (size_t k = 0; k < aLayout.Keys.size(); ++k) {
      const int f = aLayout.Keys[k];
      // The old values identify the row, so an update that changes a key field still finds it.
      BindValue(aStatement, ParamName('k', int(k)), fields.Field(f).DataType, aChange.OldValues[size_t(f)]);
    }
  };

  if (aChange.ChangeType == dataset::ctInsert) {
    // The text names every field of the delta, so it is the same for each of its insertions and is
    // built once. A null value is therefore stored as null and does not fall back to a column
    // default.
    if (aInsertSql.isEmpty()) {
      QStringList columns, params;
      for (int i = 0; i < fields.FieldCount(); ++i) {
        columns << Quoted(fields.Field(i).Name);
        params << ParamName('p', i);
      }
      aInsertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    }
    TVlxSqliteStatement& insert = Statement(aConnection, aInsertSql);
    for (int i = 0; i < fields.FieldCount(); ++i)
      BindValue(insert, ParamName('p', i), fields.Field(i).DataType, aChange.NewValues[size_t(i)]);
    insert.Execute();
  } else if (aChange.ChangeType == dataset::ctUpdate) {
    // Parameters are numbered by position in this list, not by field: if fields 2 and 5 changed,
    // they become :p0 and :p1. Changes that touch the same fields thus share one SQL text and one
    // prepared statement.
    std::vector<int> changed;
    for (int i = 0; i < fields.FieldCount(); ++i)
      if (aChange.NewValues[size_t(i)] != aChange.OldValues[size_t(i)]) changed.push_back(i);
    // With nothing changed no SQL is run, so the change passes without a check that its row
    // exists.
    if (changed.empty()) return;
    QStringList sets;
    for (size_t c = 0; c < changed.size(); ++c)
      sets << Quoted(fields.Field(changed[c]).Name) + QStringLiteral(" = ") + ParamName('p', int(c));
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    where(sql);
    TVlxSqliteStatement& update = Statement(aConnection, sql);
    for (size_t c = 0; c < changed.size(); ++c)
      BindValue(update, ParamName('p', int(c)), fields.Field(changed[c]).DataType,
                aChange.NewValues[size_t(changed[c])]);
    bindKeys(update);
    // No row matched the old key, for example because it was deleted meanwhile. Raising makes this
    // a failed change instead of a silently lost one.
    if (update.Execute() == 0)
      throw EDatabaseError(QStringLiteral("The row to update is not in the table '%1'").arg(aLayout.Info->Name));
  } else {
    QString sql = QStringLiteral("DELETE FROM %1").arg(table);
    where(sql);
    TVlxSqliteStatement& remove = Statement(aConnection, sql);
    bindKeys(remove);
    // The row count is not looked at, so deleting a row that is already gone succeeds, unlike an
    // update.
    remove.Execute();
  }
}

// Stores one delta through its dataset's processor. A layout problem is reported on the changes
// and does not raise, so the other deltas of the batch go on; an error that ended the transaction
// does raise, and stops the batch.
void TVlxSvrDataService::TImpl::ApplyDelta(TVlxDbConnection& aConnection, TDelta& aDelta) {
  const TDeltaLayout layout = CheckLayout(aDelta);
  if (!layout.Problem.isEmpty()) {
    for (TDeltaChange& change : aDelta.Changes())
      if (change.Status == dataset::csPending) {
        change.Status = dataset::csFailed;
        change.Message = layout.Problem;
      }
    return;
  }
  TVlxSqliteDatabase& db = aConnection.Database();
  QString insertSql;
  Processor(layout.Info->Name).ProcessDelta(aDelta, [&](const TDelta& aDeltaNow, const TDeltaChange& aChange) {
    // Once the transaction is gone, a SAVEPOINT would open a new one in SQLite and its RELEASE
    // would commit it. Raising first keeps later changes from being stored outside the batch.
    if (Fatal) std::rethrow_exception(Fatal);
    // Each change has its own savepoint, so a failed one is undone without losing those stored
    // before it.
    db.Exec(QStringLiteral("SAVEPOINT vlx_change"));
    try {
      Execute(aConnection, layout, aDeltaNow, aChange, insertSql);
      db.Exec(QStringLiteral("RELEASE vlx_change"));
    } catch (...) {
      try {
        // An error that ended the transaction took its savepoints along, and then there is nothing
        // to roll back to.
        if (db.InTransaction()) {
          db.Exec(QStringLiteral("ROLLBACK TO vlx_change"));
          // ROLLBACK TO undoes the work but leaves the savepoint open, so it still has to be
          // released.
          db.Exec(QStringLiteral("RELEASE vlx_change"));
        }
      } catch (const EVlxSqliteError&) {
        // a savepoint that cannot be undone: the change's own failure is the one that goes on
      }
      // Some errors end the whole transaction; then nothing more of the batch may be stored.
      if (!db.InTransaction()) Fatal = std::current_exception();
      // The processor must see the failure too, as it is the one running the change.
      throw;
    }
  });
  // Raises again after the processor is done, so that a fatal error reaches UpdateData even if the
  // processor kept it to the single change.
  if (Fatal) std::rethrow_exception(Fatal);
}

TVlxSvrDataService::TVlxSvrDataService() : FImpl(std::make_unique<TImpl>()) {
  RegisterServerBusinessRules();
  // Datasets outside this table get a processor at their first delta, with no rules id set here.
  const std::pair<const char*, const char*> bound[] = {
      {"topics", RulesIdTopics},        {"keywords", RulesIdKeywords}, {"libraryitems", RulesIdLibraryItems},
      {"vlxmeta", RulesIdVlxMeta},      {"status", RulesIdStatus},     {"builds", RulesIdBuilds},
      {"buildsmeta", RulesIdBuildsMeta}};
  for (const auto& [table, rules] : bound)
    FImpl->Processor(QLatin1String(table)).SetBusinessRulesID(QLatin1String(rules));
}

TVlxSvrDataService::~TVlxSvrDataService() = default;

// Describes the named datasets in the order given, or every dataset when the list is empty. Names
// are resolved before any XML is written, and an unknown one raises.
QString TVlxSvrDataService::SchemaXml(const QStringList& aDatasetNames) {
  std::vector<const schema::TDatasetInfo*> datasets;
  if (aDatasetNames.isEmpty()) {
    for (const schema::TDatasetInfo& info : schema::Datasets()) datasets.push_back(&info);
  } else {
    for (const QString& name : aDatasetNames) datasets.push_back(&DatasetOrRaise(name));
  }
  QString xml;
  QXmlStreamWriter w(&xml);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("Schema"));
  w.writeAttribute(QStringLiteral("Version"), QStringLiteral("0"));
  w.writeStartElement(QStringLiteral("Datasets"));
  for (const schema::TDatasetInfo* info : datasets) {
    w.writeStartElement(QStringLiteral("Dataset"));
    w.writeAttribute(QStringLiteral("Name"), info->Name);
    w.writeAttribute(QStringLiteral("TargetTable"), info->Name);
    w.writeStartElement(QStringLiteral("Fields"));
    for (const TFieldDef& f : info->Schema->Fields()) {
      w.writeStartElement(QStringLiteral("Field"));
      w.writeAttribute(QStringLiteral("Name"), f.Name);
      w.writeAttribute(QStringLiteral("DataType"), dataset::DataTypeName(f.DataType));
      // Optional attributes are left out when unset, so a missing Size means that the field
      // declares none.
      if (f.Size > 0) w.writeAttribute(QStringLiteral("Size"), QString::number(f.Size));
      if (f.InPrimaryKey) w.writeAttribute(QStringLiteral("InPrimaryKey"), QStringLiteral("True"));
      if (f.Required) w.writeAttribute(QStringLiteral("Required"), QStringLiteral("True"));
      if (!f.DefaultValue.isEmpty()) w.writeAttribute(QStringLiteral("DefaultValue"), f.DefaultValue);
      if (!f.DisplayLabel.isEmpty()) w.writeAttribute(QStringLiteral("DisplayLabel"), f.DisplayLabel);
      w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEmptyElement(QStringLiteral("Commands"));
  w.writeEndElement();
  w.writeEndDocument();
  return xml;
}

// Fetches the tables into one packet, in the order of the names. Requests are paired with names by
// position, and any error raises, so no partial packet is returned.
QByteArray TVlxSvrDataService::GetData(TVlxDbConnection& aConnection, const QStringList& aTableNames,
                                       const libvlx5::TableRequestInfoArray& aRequests, const QString& aProjectId) {
  // Fewer requests than tables is allowed: with three tables and one request, the second and third
  // get a default request. Four requests for three tables raise.
  if (aRequests.size() > size_t(aTableNames.size()))
    throw EDatabaseError(
        QStringLiteral("%1 table requests for %2 tables").arg(aRequests.size()).arg(aTableNames.size()));
  // Rows go from the statement straight into the message, without a table in between.
  dataset::TDataPacketWriter packet(aTableNames.size());
  std::vector<TCell> cells;
  for (qsizetype t = 0; t < aTableNames.size(); ++t) {
    const schema::TDatasetInfo& info = DatasetOrRaise(aTableNames[t]);
    const libvlx5::TableRequestInfo request =
        size_t(t) < aRequests.size() ? aRequests[size_t(t)] : libvlx5::TableRequestInfo();
    if (!request.Parameters.empty())
      throw EDatabaseError(
          QStringLiteral("Dataset '%1' has no parameter '%2'").arg(info.Name, request.Parameters.front().Name));

    dataset::TTableSchemaPtr schema = info.Schema;
    if (!request.DynamicSelectFieldNames.isEmpty()) {
      // This loop only validates: an unknown name raises here instead of being silently dropped by
      // the selection below.
      for (const QString& name : request.DynamicSelectFieldNames) info.Schema->FieldIndexOrRaise(name);
      std::vector<TFieldDef> selected;
      for (const TFieldDef& f : info.Schema->Fields())
        if (f.InPrimaryKey || request.DynamicSelectFieldNames.contains(f.Name, Qt::CaseInsensitive))
          selected.push_back(f);
      schema = std::make_shared<const TTableSchema>(info.Name, std::move(selected));
    }

    QStringList columns;
    for (const TFieldDef& f : schema->Fields()) columns << Quoted(f.Name);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), Quoted(info.Name));
    const bool filtered = FilteredOnProject(info);
    if (filtered) sql += QStringLiteral(" WHERE `idproject` = :idproject");
    // A negative MaxRecords means no limit; 0 is a real limit and gives a table without rows.
    if (request.MaxRecords >= 0) sql += QStringLiteral(" LIMIT :maxrecords");
    TVlxSqliteStatement query = aConnection.Prepare(sql);
    if (filtered) query.Bind(QStringLiteral(":idproject"), aProjectId);
    if (request.MaxRecords >= 0) query.Bind(QStringLiteral(":maxrecords"), request.MaxRecords);

    const int count = schema->FieldCount();
    std::vector<TDataType> types;
    for (const TFieldDef& f : schema->Fields()) types.push_back(f.DataType);
    cells.assign(size_t(count), TCell());
    if (count == 0) throw EDatabaseError(QStringLiteral("Dataset '%1' has no fields").arg(info.Name));
    packet.BeginTable(*schema);
    while (query.Step()) {
      // The whole row is read first because the null bits precede the values. Bit i stands for
      // column i: with columns 1 and 3 null, nulls is 2 + 8 = 10. Text and blob cells are views
      // into the statement, so the row must be written before the next Step.
      std::uint64_t nulls = 0;
      for (int i = 0; i < count; ++i)
        if (!ReadCell(query, i, types[size_t(i)], cells[size_t(i)])) nulls |= std::uint64_t(1) << i;
      packet.BeginRow(nulls);
      for (int i = 0; i < count; ++i) {
        // The shift binds tighter than the &, so this tests bit i. A null column writes no value,
        // and the reader knows it only from the row's bits.
        if (nulls >> i & 1) continue;
        const TCell& cell = cells[size_t(i)];
        switch (types[size_t(i)]) {
          case dataset::datWideString:
          case dataset::datWideMemo: packet.Utf8Text(cell.Bytes.data(), cell.Bytes.size()); break;
          case dataset::datInteger:
          case dataset::datShortInt:
          case dataset::datBoolean: packet.Integer(cell.Number.Int()); break;
          case dataset::datDateTime: packet.DateTime(cell.DateTime); break;
          case dataset::datBlob: packet.Blob(cell.Bytes.data(), cell.Bytes.size()); break;
        }
      }
    }
    packet.EndTable();
  }
  return packet.Finish();
}

// Stores a packet of deltas as one unit and returns it with the outcome of each change. A normal
// return does not mean that every change was stored: callers must look at the status and message
// of the changes.
QByteArray TVlxSvrDataService::UpdateData(TVlxDbConnection& aConnection, const QByteArray& aDelta) {
  std::vector<TDelta> deltas = dataset::LoadDeltaPacket(aDelta);
  // What the client sent comes back; the rules' rewrites are the stored values only.
  std::vector<std::vector<std::vector<TValue>>> sent;
  for (const TDelta& delta : deltas) {
    std::vector<std::vector<TValue>> values;
    for (const TDeltaChange& change : delta.Changes()) values.push_back(change.NewValues);
    sent.push_back(std::move(values));
  }
  // Both are state of a single call; a leftover statement could belong to another connection, and
  // a leftover error would fail the first change.
  FImpl->Statements.clear();
  FImpl->Fatal = nullptr;
  // Inside a save's transaction the batch is a savepoint that the save commits with the rest.
  const bool nested = aConnection.InTransaction();
  TVlxSqliteDatabase& db = aConnection.Database();
  if (nested) db.Exec(QStringLiteral("SAVEPOINT vlx_update"));
  else aConnection.BeginTransaction();
  try {
    // Deltas are applied in packet order, so later ones see the rows stored by earlier ones.
    for (TDelta& delta : deltas) FImpl->ApplyDelta(aConnection, delta);
    // The statements are released before the transaction ends, and none outlives the call's use of
    // the connection.
    FImpl->Statements.clear();
    if (nested) db.Exec(QStringLiteral("RELEASE vlx_update"));
    else aConnection.CommitTransaction();
  } catch (...) {
    FImpl->Statements.clear();
    FImpl->Fatal = nullptr;
    // Only a transaction begun here is rolled back whole. Inside a save, just this batch is undone
    // and the save's earlier work stays, unless the error has already ended the save's
    // transaction.
    if (!nested) {
      aConnection.RollbackTransaction();
    } else if (db.InTransaction()) {
      try {
        db.Exec(QStringLiteral("ROLLBACK TO vlx_update"));
        db.Exec(QStringLiteral("RELEASE vlx_update"));
      } catch (const EVlxSqliteError&) {
        // a savepoint that cannot be undone: the batch's own failure is the one that goes on
      }
    }
    throw;
  }
  // Values are put back by position, so processing must keep the number and order of the changes.
  // Status, message and old values stay as processing left them.
  for (size_t d = 0; d < deltas.size(); ++d)
    for (size_t c = 0; c < deltas[d].Changes().size(); ++c) deltas[d].Changes()[c].NewValues = sent[d][c];
  return dataset::SaveDeltaPacket(deltas);
}

}  // namespace vlx::server
