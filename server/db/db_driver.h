// The server's database driver: connection strings, one SQLite connection per project file,
// transactions, parameterised commands and the metadata the data layer asks for.
//
// Connection string: "<driver id>?" then "name=value;" pairs. Known names (any letter case):
// "AuxDriver" (must be "SQLite"), "Server", "Database", "UserID", "Password", "Port";
// "Options.<name>", "SpecificOptions.<name>", "QuerySpecificOptions.<name>". Other names are
// ignored. A value may be written in double quotes (a quote inside doubled) so that a path with
// ";" or "=" stays whole; QuoteConnectionStringValue writes such a value.
// Specific options honoured: "ForceCreateDatabase" (TRUE creates a missing file), "UseUnicode"
// (text is always Unicode), "ClientLibrary" (SQLite is linked in; ignored).
// Every new connection runs "PRAGMA locking_mode = EXCLUSIVE" before it is handed out.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

#include "server/db/sqlite_db.h"

namespace vlx::server {

enum class TVlxDbDriverType { dauUnknown, dauSQLite };

// Field data types as the data layer names them.
enum class TVlxDbDataType {
  datUnknown,
  datWideString,
  datWideMemo,
  datInteger,
  datShortInt,
  datLargeInt,
  datFloat,
  datCurrency,
  datDateTime,
  datBlob
};

struct TVlxDbFieldInfo {
  QString Name;
  QString DeclaredType;  // as written in CREATE TABLE ("NVARCHAR(32)")
  bool NotNull = false;
  QString DefaultValue;     // the default's SQL text ("1033", "-1"); empty when none
  int PrimaryKeyIndex = 0;  // 1-based position in the primary key, 0 when not part of it
  TVlxDbDataType DataType = TVlxDbDataType::datUnknown;
  int Size = 0;  // characters of a wide string, else 0
};

struct TVlxDbForeignKey {
  QString Column;
  QString ReferencedTable;
  QString ReferencedColumn;
};

struct TVlxDbConnectionParams {
  QString DriverId;
  QString AuxDriver;
  QString Server;
  QString Database;
  QString UserId;
  QString Password;
  int Port = 0;
  QMap<QString, QString> Options;          // "Options." names without the prefix
  QMap<QString, QString> SpecificOptions;  // "SpecificOptions." names without the prefix
  QStringList QuerySpecificOptions;        // "name=value" lines
  TVlxDbDriverType DriverType() const;
  bool ForceCreateDatabase() const;
};

class TVlxDbConnection;

class TVlxDbDriver {
 public:
  static QString DriverId() { return QStringLiteral("VlxSQLite"); }
  static QString Description() { return QStringLiteral("SQLite driver of the project server"); }
  static QStringList AuxDrivers() { return {QStringLiteral("SQLite")}; }
  static QString ParameterHelp(const QString& aAuxDriver);
  static QString DefaultConnectionType(const QString& aAuxDriver);
  static QString DefaultCustomParameters(const QString& aAuxDriver);

  // Raises rtl::EArgumentException on a malformed string or another driver id.
  static TVlxDbConnectionParams ParseConnectionString(const QString& aConnectionString);
  static QString QuoteConnectionStringValue(const QString& aValue);
  // The string the server uses for a project file.
  static QString ProjectConnectionString(const QString& aFileName);

  // Opens a connection; user and password given here win over those of the string.
  // Raises EVlxSqliteError when the file cannot be opened, rtl::EArgumentException for a string
  // that names no SQLite database.
  static std::unique_ptr<TVlxDbConnection> Connect(const QString& aConnectionString, const QString& aUserId = {},
                                                   const QString& aPassword = {});
};

class TVlxDbConnection {
 public:
  explicit TVlxDbConnection(TVlxDbConnectionParams aParams);
  TVlxDbConnection(const TVlxDbConnection&) = delete;
  TVlxDbConnection& operator=(const TVlxDbConnection&) = delete;
  ~TVlxDbConnection();

  const TVlxDbConnectionParams& Params() const { return FParams; }
  const QString& DatabaseName() const { return FParams.Database; }
  TVlxDbDriverType DriverType() const { return FParams.DriverType(); }

  // Connect opens the file (and sets the exclusive locking mode); Disconnect closes it, rolling
  // back an open transaction. The other operations connect first when needed.
  void Connect();
  void Disconnect();
  bool Connected() const { return FDb != nullptr; }

  TVlxSqliteStatement Prepare(const QString& aSql);
  TVlxSqliteStatement& PrepareCached(const QString& aSql) { return Database().PrepareCached(aSql); }
  // Prepares and runs one statement without parameters; returns the rows changed.
  int ExecuteSql(const QString& aSql);

  void BeginTransaction();
  void CommitTransaction();
  // Does nothing when no transaction is open (SQLite may have ended it on an error).
  void RollbackTransaction();
  bool InTransaction() const;
  qint64 LastInsertRowId();

  QStringList TableNames();
  QStringList ViewNames();
  QStringList ProcedureNames() { return {}; }
  QStringList GeneratorNames() { return {}; }
  QStringList DatabaseNames();
  // Empty when the table does not exist.
  QList<TVlxDbFieldInfo> TableFields(const QString& aTableName);
  QList<TVlxDbForeignKey> ForeignKeys(const QString& aTableName);

  TVlxSqliteDatabase& Database();

 private:
  QStringList Names(const QString& aSql);
  TVlxDbConnectionParams FParams;
  std::unique_ptr<TVlxSqliteDatabase> FDb;
};

// The field type the driver reports for a declared column type.
void MapDeclaredType(const QString& aDeclaredType, TVlxDbDataType& aDataType, int& aSize);

}  // namespace vlx::server
