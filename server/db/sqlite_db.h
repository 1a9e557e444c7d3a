// A thin RAII layer over the SQLite C API: one open database handle and its prepared statements.
// Values reach SQL only through bound parameters; text is bound and read as UTF-16, blobs byte for
// byte. Every failure raises EVlxSqliteError with SQLite's own message and extended result code.
// Ownership: a statement must not outlive its database (SQLite keeps a closed handle alive until
// its last statement is finalized, so a late statement is harmless but useless).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include "platform/rtl/exception.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vlx::server {

class EVlxSqliteError : public rtl::Exception {
  VLX_CLASS_NAME(EVlxSqliteError)
 public:
  EVlxSqliteError(QString aMessage, int aErrorCode) : rtl::Exception(std::move(aMessage)), FErrorCode(aErrorCode) {}
  // SQLite's extended result code (SQLITE_CONSTRAINT_PRIMARYKEY ...), or -1 for our own checks.
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

enum class TVlxSqliteType { Integer, Float, Text, Blob, Null };

class TVlxSqliteStatement {
 public:
  TVlxSqliteStatement() = default;
  TVlxSqliteStatement(TVlxSqliteStatement&& aOther) noexcept;
  TVlxSqliteStatement& operator=(TVlxSqliteStatement&& aOther) noexcept;
  TVlxSqliteStatement(const TVlxSqliteStatement&) = delete;
  TVlxSqliteStatement& operator=(const TVlxSqliteStatement&) = delete;
  ~TVlxSqliteStatement();

  bool IsValid() const { return FStmt != nullptr; }
  QString Sql() const;

  // Parameters by name with their prefix (":key"); an unknown name raises EVlxSqliteError.
  // Text is never bound as NULL (an empty text stays empty); use BindNull for NULL.
  void BindNull(const QString& aName);
  void Bind(const QString& aName, qint64 aValue);
  void Bind(const QString& aName, int aValue) { Bind(aName, qint64(aValue)); }
  void Bind(const QString& aName, double aValue);
  void Bind(const QString& aName, const QString& aValue);
  // The bytes unchanged; an empty array is a zero-length blob, not NULL.
  void BindBlob(const QString& aName, const QByteArray& aValue);
  void ClearBindings();
  int ParameterCount() const;

  // One step: true while a row is ready. Step after the last row restarts nothing; call Reset.
  bool Step();
  // Resets, runs the statement to its end and resets again (bindings stay); returns the rows changed.
  int Execute();
  void Reset();

  int ColumnCount() const { return FStmt ? FColumns : 0; }
  QString ColumnName(int aIndex) const;
  TVlxSqliteType ColumnType(int aIndex) const;
  bool ColumnIsNull(int aIndex) const { return ColumnType(aIndex) == TVlxSqliteType::Null; }
  qint64 ColumnInt64(int aIndex) const;
  double ColumnDouble(int aIndex) const;
  // NULL gives a null QString; numbers give their text.
  QString ColumnText(int aIndex) const;
  QByteArray ColumnBlob(int aIndex) const;
  // The same without a copy: the bytes as SQLite holds them (UTF-8 for text), valid until the
  // statement steps, resets or reads the column in another form; empty for NULL.
  QByteArrayView ColumnUtf8(int aIndex) const;
  QByteArrayView ColumnBlobView(int aIndex) const;

 private:
  friend class TVlxSqliteDatabase;
  TVlxSqliteStatement(sqlite3* aDb, sqlite3_stmt* aStmt);
  int ParamIndex(const QString& aName) const;
  void CheckBind(int aResult) const;
  // Inline: every cell read passes here.
  void CheckColumn(int aIndex) const {
    if (aIndex < 0 || aIndex >= ColumnCount()) ColumnOutOfRange(aIndex);
  }
  [[noreturn]] static void ColumnOutOfRange(int aIndex);
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FStmt = nullptr;
  int FColumns = 0;  // as prepared, and again at each row (a schema change may prepare it anew)
};

class TVlxSqliteDatabase {
 public:
  // Opens the file at aPath for reading and writing; aCreate creates a missing file, otherwise a
  // missing file raises. aPath is taken as a plain file name, never as a URI. One thread at a
  // time may use the database and its statements (SQLite takes no lock per call).
  TVlxSqliteDatabase(const QString& aPath, bool aCreate);
  TVlxSqliteDatabase(const TVlxSqliteDatabase&) = delete;
  TVlxSqliteDatabase& operator=(const TVlxSqliteDatabase&) = delete;
  ~TVlxSqliteDatabase();

  // Runs SQL text without parameters (one or more statements): for fixed statements only.
  void Exec(const QString& aSql);
  // Prepares exactly one statement; text after it (other than blanks and ";") raises.
  TVlxSqliteStatement Prepare(const QString& aSql);
  // The same statement kept for the database's life, reset and with its bindings cleared; the
  // caller resets it after reading its rows, so no read stays open.
  TVlxSqliteStatement& PrepareCached(const QString& aSql);

  qint64 LastInsertRowId() const;
  bool InTransaction() const;
  sqlite3* Handle() const { return FDb; }

 private:
  [[noreturn]] void Fail(int aResult) const;
  sqlite3* FDb = nullptr;
  QHash<QString, TVlxSqliteStatement*> FCached;
};

}  // namespace vlx::server
