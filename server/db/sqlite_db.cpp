/*
 * Wraps SQLite's C handles in objects that free them and turn failed calls into EVlxSqliteError. A
 * database compiles SQL into a statement; the caller binds values by name, steps through the rows,
 * reads columns, and resets before binding again. A statement owns its compiled handle but only
 * borrows the connection handle, which it needs for error texts and change counts. Cached
 * statements belong to the database and are shared by callers using the same SQL text.
 */
#include "server/db/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace vlx::server {

namespace {
// The connection's message describes its latest call, so it must be fetched before another call
// replaces it. Without a handle, only the general text for the code is available.
QString DbMessage(sqlite3* aDb, int aResult) {
  if (aDb) return QString::fromUtf8(sqlite3_errmsg(aDb));
  return QString::fromUtf8(sqlite3_errstr(aResult));
}
}  // namespace

// ---- statement ----

TVlxSqliteStatement::TVlxSqliteStatement(sqlite3* aDb, sqlite3_stmt* aStmt)
    : FDb(aDb), FStmt(aStmt), FColumns(aStmt ? sqlite3_column_count(aStmt) : 0) {}

// The source is left empty, so exactly one object finalizes the handle.
TVlxSqliteStatement::TVlxSqliteStatement(TVlxSqliteStatement&& aOther) noexcept
    : FDb(std::exchange(aOther.FDb, nullptr)),
      FStmt(std::exchange(aOther.FStmt, nullptr)),
      FColumns(std::exchange(aOther.FColumns, 0)) {}

TVlxSqliteStatement& TVlxSqliteStatement::operator=(TVlxSqliteStatement&& aOther) noexcept {
  if (this != &aOther) {
    // The statement held so far is finalized first, or its handle would leak; the self-check keeps
    // that from destroying the one being assigned.
    if (FStmt) sqlite3_finalize(FStmt);
    FDb = std::exchange(aOther.FDb, nullptr);
    FStmt = std::exchange(aOther.FStmt, nullptr);
    FColumns = std::exchange(aOther.FColumns, 0);
  }
  return *this;
}

TVlxSqliteStatement::~TVlxSqliteStatement() {
  if (FStmt) sqlite3_finalize(FStmt);
}

// The text as prepared, with parameter names rather than bound values.
QString TVlxSqliteStatement::Sql() const { return FStmt ? QString::fromUtf8(sqlite3_sql(FStmt)) : QString(); }

// SQLite numbers parameters from 1 and answers 0 for an unknown name. An empty object takes the
// same path, so the bind methods raise before passing SQLite a null statement.
int TVlxSqliteStatement::ParamIndex(const QString& aName) const {
  int index = FStmt ? sqlite3_bind_parameter_index(FStmt, aName.toUtf8().constData()) : 0;
  if (index == 0) throw EVlxSqliteError(QStringLiteral("Unknown parameter %1").arg(aName), -1);
  return index;
}

// Binding after a step without a reset in between is one such failure (SQLITE_MISUSE).
void TVlxSqliteStatement::CheckBind(int aResult) const {
  if (aResult != SQLITE_OK) throw EVlxSqliteError(DbMessage(FDb, aResult), aResult);
}

void TVlxSqliteStatement::BindNull(const QString& aName) { CheckBind(sqlite3_bind_null(FStmt, ParamIndex(aName))); }

void TVlxSqliteStatement::Bind(const QString& aName, qint64 aValue) {
  CheckBind(sqlite3_bind_int64(FStmt, ParamIndex(aName), aValue));
}

void TVlxSqliteStatement::Bind(const QString& aName, double aValue) {
  CheckBind(sqlite3_bind_double(FStmt, ParamIndex(aName), aValue));
}

void TVlxSqliteStatement::Bind(const QString& aName, const QString& aValue) {
  int index = ParamIndex(aName);
  if (aValue.isEmpty()) {
    // A null QString also lands here and becomes empty text; a null pointer would bind NULL
    // instead.
    CheckBind(sqlite3_bind_text(FStmt, index, "", 0, SQLITE_STATIC));
  } else {
    // The length is in bytes: three UTF-16 units give 6. SQLITE_TRANSIENT makes SQLite copy them,
    // so aValue need not live until the step.
    CheckBind(sqlite3_bind_text64(FStmt, index, reinterpret_cast<const char*>(aValue.utf16()),
                                  sqlite3_uint64(aValue.size()) * sizeof(char16_t), SQLITE_TRANSIENT,
                                  SQLITE_UTF16));  // native byte order
  }
}

void TVlxSqliteStatement::BindBlob(const QString& aName, const QByteArray& aValue) {
  int index = ParamIndex(aName);
  if (aValue.isEmpty()) {
    // A null data pointer would bind NULL, hence the explicit zero-length blob.
    CheckBind(sqlite3_bind_zeroblob(FStmt, index, 0));
  } else {
    CheckBind(sqlite3_bind_blob64(FStmt, index, aValue.constData(), sqlite3_uint64(aValue.size()), SQLITE_TRANSIENT));
  }
}

void TVlxSqliteStatement::ClearBindings() {
  if (FStmt) sqlite3_clear_bindings(FStmt);
}

// A name used twice counts once: "a = :k OR b = :k" gives 1.
int TVlxSqliteStatement::ParameterCount() const { return FStmt ? sqlite3_bind_parameter_count(FStmt) : 0; }

bool TVlxSqliteStatement::Step() {
  if (!FStmt) throw EVlxSqliteError(QStringLiteral("Statement is not prepared"), -1);
  int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) {
    FColumns = sqlite3_column_count(FStmt);
    return true;
  }
  if (rc == SQLITE_DONE) return false;
  // Message and code are taken before the reset, which is itself a call on the connection and
  // could change them.
  QString message = DbMessage(FDb, rc);
  int code = sqlite3_extended_errcode(FDb);
  sqlite3_reset(FStmt);
  throw EVlxSqliteError(message, code);
}

int TVlxSqliteStatement::Execute() {
  Reset();
  while (Step()) {}
  // SQLite counts rows changed directly by the latest INSERT, UPDATE or DELETE on this connection,
  // without those changed by triggers.
  int changes = sqlite3_changes(FDb);
  Reset();
  return changes;
}

void TVlxSqliteStatement::Reset() {
  // The result is ignored because sqlite3_reset only repeats the last step's error, which Step has
  // already raised.
  if (FStmt) sqlite3_reset(FStmt);
}

void TVlxSqliteStatement::ColumnOutOfRange(int aIndex) {
  throw EVlxSqliteError(QStringLiteral("Column index %1 out of range").arg(aIndex), -1);
}

QString TVlxSqliteStatement::ColumnName(int aIndex) const {
  CheckColumn(aIndex);
  return QString::fromUtf8(sqlite3_column_name(FStmt, aIndex));
}

// Ask for the type before reading the value in another form: after a conversion SQLite no longer
// defines the answer.
TVlxSqliteType TVlxSqliteStatement::ColumnType(int aIndex) const {
  CheckColumn(aIndex);
  switch (sqlite3_column_type(FStmt, aIndex)) {
    case SQLITE_INTEGER: return TVlxSqliteType::Integer;
    case SQLITE_FLOAT: return TVlxSqliteType::Float;
    case SQLITE_TEXT: return TVlxSqliteType::Text;
    case SQLITE_BLOB: return TVlxSqliteType::Blob;
    default: return TVlxSqliteType::Null;
  }
}

// NULL reads as 0, so use ColumnIsNull where the difference matters.
qint64 TVlxSqliteStatement::ColumnInt64(int aIndex) const {
  CheckColumn(aIndex);
  return sqlite3_column_int64(FStmt, aIndex);
}

double TVlxSqliteStatement::ColumnDouble(int aIndex) const {
  CheckColumn(aIndex);
  return sqlite3_column_double(FStmt, aIndex);
}

QString TVlxSqliteStatement::ColumnText(int aIndex) const {
  CheckColumn(aIndex);
  // The database holds UTF-8; Qt's conversion is quicker than asking SQLite for UTF-16.
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, aIndex));
  if (!data) return QString();
  // The length is asked for after the text, so it counts the converted UTF-8 bytes: "é" gives 2.
  return QString::fromUtf8(data, sqlite3_column_bytes(FStmt, aIndex));
}

QByteArray TVlxSqliteStatement::ColumnBlob(int aIndex) const {
  CheckColumn(aIndex);
  auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, aIndex));
  int size = sqlite3_column_bytes(FStmt, aIndex);
  // SQLite returns a null pointer for a zero-length blob too, so it and NULL both give an empty
  // array.
  return data ? QByteArray(data, size) : QByteArray();
}

QByteArrayView TVlxSqliteStatement::ColumnUtf8(int aIndex) const {
  CheckColumn(aIndex);
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, aIndex));
  return data ? QByteArrayView(data, sqlite3_column_bytes(FStmt, aIndex)) : QByteArrayView();
}

QByteArrayView TVlxSqliteStatement::ColumnBlobView(int aIndex) const {
  CheckColumn(aIndex);
  auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, aIndex));
  return data ? QByteArrayView(data, sqlite3_column_bytes(FStmt, aIndex)) : QByteArrayView();
}

// ---- database ----

TVlxSqliteDatabase::TVlxSqliteDatabase(const QString& aPath, bool aCreate) {
  // No mutex of SQLite's own per call: a connection serves one call at a time, under the
  // server's project lock.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX | (aCreate ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(aPath.toUtf8().constData(), &FDb, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. It must be closed here, since no
    // destructor runs after a throwing constructor, and the message must be copied first.
    QString message = DbMessage(FDb, rc);
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    throw EVlxSqliteError(message, rc);
  }
  sqlite3_extended_result_codes(FDb, 1);
}

TVlxSqliteDatabase::~TVlxSqliteDatabase() {
  // Cached statements are finalized before the close, so they do not keep the connection alive.
  qDeleteAll(FCached);
  if (FDb) sqlite3_close_v2(FDb);
}

// The key is the exact SQL text. Asking again for the same text returns the same object and ends
// any read still running on it. The hash stores pointers, so references stay valid as it grows.
TVlxSqliteStatement& TVlxSqliteDatabase::PrepareCached(const QString& aSql) {
  TVlxSqliteStatement*& slot = FCached[aSql];
  if (!slot) {
    try {
      slot = new TVlxSqliteStatement(Prepare(aSql));
    } catch (...) {
      // The lookup has already inserted a null entry; removing it keeps failed texts out of the
      // table.
      FCached.remove(aSql);
      throw;
    }
  }
  slot->Reset();
  slot->ClearBindings();
  return *slot;
}

void TVlxSqliteDatabase::Fail(int aResult) const { throw EVlxSqliteError(DbMessage(FDb, aResult), aResult); }

// Statements run in order up to the first failure; outside a transaction, the earlier ones stay in
// effect. Result rows are dropped.
void TVlxSqliteDatabase::Exec(const QString& aSql) {
  char* error = nullptr;
  int rc = sqlite3_exec(FDb, aSql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    QString message = error ? QString::fromUtf8(error) : DbMessage(FDb, rc);
    sqlite3_free(error);
    throw EVlxSqliteError(message, sqlite3_extended_errcode(FDb));
  }
}

TVlxSqliteStatement TVlxSqliteDatabase::Prepare(const QString& aSql) {
  QByteArray text = aSql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(FDb, text.constData(), int(text.size() + 1), &stmt, &tail);
  if (rc != SQLITE_OK) Fail(sqlite3_extended_errcode(FDb));
  // Owned before the checks below, so a throw there finalizes it.
  TVlxSqliteStatement result(FDb, stmt);
  for (const char* p = tail; p && *p; ++p) {
    // The cast keeps UTF-8 bytes above 127 from counting as negative and passing for blanks.
    // "SELECT 1; ;" passes, while "SELECT 1; SELECT 2" raises at the second "S".
    if (*p != ';' && static_cast<unsigned char>(*p) > ' ')
      throw EVlxSqliteError(QStringLiteral("Only one statement may be prepared at a time"), -1);
  }
  // Blank or comment-only text compiles without error but yields no statement.
  if (!stmt) throw EVlxSqliteError(QStringLiteral("Empty statement"), -1);
  return result;
}

qint64 TVlxSqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(FDb); }

// Autocommit is off between BEGIN and the end of the transaction. Asking SQLite also covers a
// rollback it made itself after an error.
bool TVlxSqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(FDb) == 0; }

}  // namespace vlx::server
