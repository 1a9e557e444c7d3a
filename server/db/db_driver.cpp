/*
 * Turns a connection string of the form "driver?name=value;..." into parameters, opens an SQLite
 * file from them and runs statements and schema queries on it. TVlxDbDriver parses the string and
 * returns an opened TVlxDbConnection, which owns the database handle in FDb. Statements go through
 * Database(), which opens the file when FDb is empty, so a statement after Disconnect opens it
 * again. Rollback and the transaction test look at FDb directly and open nothing.
 */
#include "server/db/db_driver.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/rtl/strings.h"

namespace vlx::server {

namespace {

// Other texts, "yes" and the empty one included, are false. Blanks are not trimmed here;
// ForceCreateDatabase does that before the call.
bool IsTrueText(const QString& aValue) {
  return rtl::SameText(aValue, QStringLiteral("TRUE")) || aValue == u"1" || aValue == u"-1";
}

// Splits "name=value;name=value" with optional double-quoted values.
QList<QPair<QString, QString>> SplitPairs(const QString& aText) {
  QList<QPair<QString, QString>> result;
  qsizetype i = 0;
  const qsizetype n = aText.size();
  while (i < n) {
    qsizetype eq = aText.indexOf(u'=', i);
    qsizetype semi = aText.indexOf(u';', i);
    // In "A;B=1" the ";" at 1 comes before the "=" at 3, so "A" is skipped and reading goes on at
    // "B".
    if (eq < 0 || (semi >= 0 && semi < eq)) {  // a piece without "=": a parameter without a name
      i = semi < 0 ? n : semi + 1;
      continue;
    }
    QString name = aText.mid(i, eq - i).trimmed();
    i = eq + 1;
    QString value;
    if (i < n && aText[i] == u'"') {
      ++i;
      for (;;) {
        if (i >= n) throw rtl::EArgumentException(QStringLiteral("Unterminated quoted value in connection string"));
        if (aText[i] == u'"') {
          if (i + 1 < n && aText[i + 1] == u'"') {
            value += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += aText[i++];
      }
      while (i < n && aText[i] != u';') ++i;
    } else {
      // An unquoted value runs to the next ";" with its blanks kept, and may hold further "=":
      // "Server=a=b" gives "a=b".
      qsizetype end = aText.indexOf(u';', i);
      if (end < 0) end = n;
      value = aText.mid(i, end - i);
      i = end;
    }
    if (i < n) ++i;  // the ";"
    if (!name.isEmpty()) result.append({name, value});
  }
  return result;
}

bool TakePrefixed(const QString& aName, const QString& aPrefix, QString& aRest) {
  if (!rtl::StartsText(aPrefix, aName)) return false;
  aRest = aName.mid(aPrefix.size());
  return true;
}

}  // namespace

// ---- parameters and driver ----

TVlxDbDriverType TVlxDbConnectionParams::DriverType() const {
  return rtl::LowerCase(AuxDriver) == u"sqlite" ? TVlxDbDriverType::dauSQLite : TVlxDbDriverType::dauUnknown;
}

// The keys keep the spelling of the connection string, so they are compared one by one instead of
// looked up. The first match decides; without one the answer is false.
bool TVlxDbConnectionParams::ForceCreateDatabase() const {
  for (auto it = SpecificOptions.cbegin(); it != SpecificOptions.cend(); ++it)
    if (rtl::SameText(it.key(), QStringLiteral("ForceCreateDatabase"))) return IsTrueText(it.value().trimmed());
  return false;
}

QString TVlxDbDriver::ParameterHelp(const QString& aAuxDriver) {
  QStringList lines{QStringLiteral("Options.<Param>=<Value>"), QStringLiteral("SpecificOptions.<Param>=<Value>"),
                    QStringLiteral("QuerySpecificOptions.<Param>=<Value>")};
  if (rtl::LowerCase(aAuxDriver) != u"sqlite") lines << QStringLiteral("Port=<integer>");
  lines << QString() << QStringLiteral("Consult the SQLite documentation about these options.");
  return lines.join(u'\n');
}

QString TVlxDbDriver::DefaultConnectionType(const QString& aAuxDriver) {
  return rtl::LowerCase(aAuxDriver) == u"sqlite" ? QStringLiteral("SQLite") : QString();
}

QString TVlxDbDriver::DefaultCustomParameters(const QString& aAuxDriver) {
  return rtl::LowerCase(aAuxDriver) == u"sqlite" ? QStringLiteral("UseUnicode=True") : QString();
}

// Raises EArgumentException for a missing "?", another driver's name or an unterminated quote.
// Unknown parameter names are skipped, and a repeated Server or Database takes its last value.
TVlxDbConnectionParams TVlxDbDriver::ParseConnectionString(const QString& aConnectionString) {
  TVlxDbConnectionParams params;
  // The first "?" ends the driver name; later ones belong to the values, so a file name may
  // contain one.
  qsizetype mark = aConnectionString.indexOf(u'?');
  if (mark < 0) throw rtl::EArgumentException(QStringLiteral("Connection string names no driver"));
  params.DriverId = aConnectionString.left(mark).trimmed();
  if (!rtl::SameText(params.DriverId, DriverId()))
    throw rtl::EArgumentException(QStringLiteral("Unknown driver \"%1\"").arg(params.DriverId));
  for (const auto& [name, value] : SplitPairs(aConnectionString.mid(mark + 1))) {
    QString rest;
    if (rtl::SameText(name, QStringLiteral("AuxDriver"))) params.AuxDriver = value;
    else if (rtl::SameText(name, QStringLiteral("Server"))) params.Server = value;
    else if (rtl::SameText(name, QStringLiteral("Database"))) params.Database = value;
    else if (rtl::SameText(name, QStringLiteral("UserID"))) params.UserId = value;
    else if (rtl::SameText(name, QStringLiteral("Password"))) params.Password = value;
    else if (rtl::SameText(name, QStringLiteral("Port"))) {
      int port;
      // A text that is no integer leaves Port at its previous value.
      if (rtl::TryStrToInt(value, port)) params.Port = port;
    } else if (TakePrefixed(name, QStringLiteral("Options."), rest)) params.Options.insert(rest, value);
    else if (TakePrefixed(name, QStringLiteral("SpecificOptions."), rest)) params.SpecificOptions.insert(rest, value);
    else if (TakePrefixed(name, QStringLiteral("QuerySpecificOptions."), rest))
      params.QuerySpecificOptions << rest + u'=' + value;
  }
  return params;
}

// Produces what SplitPairs reads back, with inner quotes doubled: a"b;c becomes "a""b;c". Values
// with outer blanks are quoted too.
QString TVlxDbDriver::QuoteConnectionStringValue(const QString& aValue) {
  if (!aValue.contains(u';') && !aValue.contains(u'"') && !aValue.contains(u'=') && aValue.trimmed() == aValue)
    return aValue;
  QString quoted = aValue;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// ForceCreateDatabase=TRUE is what the connection later hands to TVlxSqliteDatabase. The file name
// is quoted when needed because a path may hold ";" or "=".
QString TVlxDbDriver::ProjectConnectionString(const QString& aFileName) {
  return DriverId() + QStringLiteral("?AuxDriver=SQLite;Server=localhost;Database=") +
         QuoteConnectionStringValue(aFileName) +
         QStringLiteral(";SpecificOptions.UseUnicode=TRUE;SpecificOptions.ForceCreateDatabase=TRUE;");
}

// A non-empty user or password argument overrides the one in the string. When opening raises, the
// connection is destroyed and the caller gets none.
std::unique_ptr<TVlxDbConnection> TVlxDbDriver::Connect(const QString& aConnectionString, const QString& aUserId,
                                                        const QString& aPassword) {
  TVlxDbConnectionParams params = ParseConnectionString(aConnectionString);
  if (!aUserId.isEmpty()) params.UserId = aUserId;
  if (!aPassword.isEmpty()) params.Password = aPassword;
  auto connection = std::make_unique<TVlxDbConnection>(std::move(params));
  connection->Connect();
  return connection;
}

// ---- connection ----

TVlxDbConnection::TVlxDbConnection(TVlxDbConnectionParams aParams) : FParams(std::move(aParams)) {}

TVlxDbConnection::~TVlxDbConnection() { Disconnect(); }

void TVlxDbConnection::Connect() {
  if (FDb) return;
  if (FParams.DriverType() != TVlxDbDriverType::dauSQLite)
    throw rtl::EArgumentException(QStringLiteral("The driver serves SQLite databases only"));
  if (FParams.Database.trimmed().isEmpty())
    throw rtl::EArgumentException(QStringLiteral("The connection names no database file"));
  auto db = std::make_unique<TVlxSqliteDatabase>(QFileInfo(FParams.Database).absoluteFilePath(),
                                                 FParams.ForceCreateDatabase());
  // In this mode SQLite keeps its file locks between transactions, so once the file has been
  // accessed other processes can be shut out until the handle closes.
  db->Exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
  FDb = std::move(db);
}

// The destructor runs this too, so a std::exception from the rollback is swallowed and the handle
// is released either way. Uncommitted changes are discarded.
void TVlxDbConnection::Disconnect() {
  if (!FDb) return;
  try {
    RollbackTransaction();
  } catch (const std::exception&) {
    // Closing the handle rolls back whatever is left.
  }
  FDb.reset();
}

TVlxSqliteDatabase& TVlxDbConnection::Database() {
  Connect();
  return *FDb;
}

TVlxSqliteStatement TVlxDbConnection::Prepare(const QString& aSql) { return Database().Prepare(aSql); }

int TVlxDbConnection::ExecuteSql(const QString& aSql) { return Prepare(aSql).Execute(); }

// IMMEDIATE takes the write lock at once, so a conflict shows here and not at the first write.
// SQLite does not nest BEGIN.
void TVlxDbConnection::BeginTransaction() { Database().Exec(QStringLiteral("BEGIN IMMEDIATE")); }

void TVlxDbConnection::CommitTransaction() { Database().Exec(QStringLiteral("COMMIT")); }

void TVlxDbConnection::RollbackTransaction() {
  // Without an open transaction this does nothing, so it can be called on a path where BEGIN
  // itself failed.
  if (FDb && FDb->InTransaction()) FDb->Exec(QStringLiteral("ROLLBACK"));
}

bool TVlxDbConnection::InTransaction() const { return FDb && FDb->InTransaction(); }

qint64 TVlxDbConnection::LastInsertRowId() { return Database().LastInsertRowId(); }

QStringList TVlxDbConnection::Names(const QString& aSql) {
  QStringList result;
  TVlxSqliteStatement query = Prepare(aSql);
  while (query.Step()) result << query.ColumnText(0);
  return result;
}

QStringList TVlxDbConnection::TableNames() {
  // "_" is a wildcard in LIKE, so it is escaped: SQLite's own "sqlite_sequence" is left out, a
  // table "sqlitedata" is kept.
  return Names(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
}

QStringList TVlxDbConnection::ViewNames() {
  return Names(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
}

QStringList TVlxDbConnection::DatabaseNames() { return Names(QStringLiteral("SELECT name FROM pragma_database_list")); }

QList<TVlxDbFieldInfo> TVlxDbConnection::TableFields(const QString& aTableName) {
  QList<TVlxDbFieldInfo> result;
  TVlxSqliteStatement query =
      Prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:table)"));
  query.Bind(QStringLiteral(":table"), aTableName);
  while (query.Step()) {
    TVlxDbFieldInfo field;
    field.Name = query.ColumnText(0);
    field.DeclaredType = query.ColumnText(1);
    field.NotNull = query.ColumnInt64(2) != 0;
    field.DefaultValue = query.ColumnText(3);
    // SQLite counts the columns of a primary key from 1 and gives 0 for columns outside it.
    field.PrimaryKeyIndex = int(query.ColumnInt64(4));
    MapDeclaredType(field.DeclaredType, field.DataType, field.Size);
    result << field;
  }
  return result;
}

// A foreign key over two columns yields two entries, one per column pair. "from", "table" and "to"
// are SQL keywords and need the quotes.
QList<TVlxDbForeignKey> TVlxDbConnection::ForeignKeys(const QString& aTableName) {
  QList<TVlxDbForeignKey> result;
  TVlxSqliteStatement query =
      Prepare(QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(:table)"));
  query.Bind(QStringLiteral(":table"), aTableName);
  while (query.Step()) result << TVlxDbForeignKey{query.ColumnText(0), query.ColumnText(1), query.ColumnText(2)};
  return result;
}

// The whole type text has to match after trimming and upper-casing: "nvarchar(50)" gives
// datWideString with size 50, while "VARCHAR" without a length and "DECIMAL(10,2)" end as
// datUnknown. aSize is 0 for types outside the sized character form.
void MapDeclaredType(const QString& aDeclaredType, TVlxDbDataType& aDataType, int& aSize) {
  static const QRegularExpression Sized(QStringLiteral("^N?(?:VAR)?CHAR(?:ACTER)?\\s*\\(\\s*(\\d+)\\s*\\)$"));
  const QString type = rtl::UpperCase(aDeclaredType.trimmed());
  aSize = 0;
  if (auto m = Sized.match(type); m.hasMatch()) {
    aDataType = TVlxDbDataType::datWideString;
    aSize = m.captured(1).toInt();
  } else if (type == u"NTEXT" || type == u"TEXT" || type == u"CLOB" || type == u"MEMO") {
    aDataType = TVlxDbDataType::datWideMemo;
  } else if (type == u"INT" || type == u"INTEGER" || type == u"MEDIUMINT") {
    aDataType = TVlxDbDataType::datInteger;
  } else if (type == u"TINYINT" || type == u"SMALLINT") {
    aDataType = TVlxDbDataType::datShortInt;
  } else if (type == u"BIGINT") {
    aDataType = TVlxDbDataType::datLargeInt;
  } else if (type == u"REAL" || type == u"FLOAT" || type == u"DOUBLE") {
    aDataType = TVlxDbDataType::datFloat;
  } else if (type == u"CURRENCY" || type == u"MONEY") {
    aDataType = TVlxDbDataType::datCurrency;
  } else if (type == u"DATETIME" || type == u"DATE" || type == u"TIME" || type == u"TIMESTAMP") {
    aDataType = TVlxDbDataType::datDateTime;
  } else if (type == u"BLOB") {
    aDataType = TVlxDbDataType::datBlob;
  } else {
    aDataType = TVlxDbDataType::datUnknown;
  }
}

}  // namespace vlx::server
