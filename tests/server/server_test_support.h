// Helpers of the server tests: temporary project files, one-line queries, a structural snapshot
// of a file's schema, the version-4 and version-5 fixtures and a log sink that records.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "server/db/db_driver.h"
#include "server/svr_log.h"

namespace vlx::server::test {

class TTempFolder {
 public:
  QString File(const QString& aName) const { return FDir.filePath(aName); }
  QString Path() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
};

std::unique_ptr<TVlxDbConnection> OpenDb(const QString& aFileName);
void Exec(TVlxDbConnection& aConnection, const QString& aSql);
// Text of the first column of the first row; a null QString when there is no row.
QString Scalar(TVlxDbConnection& aConnection, const QString& aSql);
qint64 Count(TVlxDbConnection& aConnection, const QString& aTable);
// The first column of every row, "NULL" for a NULL value.
QStringList Column(TVlxDbConnection& aConnection, const QString& aSql);
// Every row joined by "|", NULL as "NULL".
QStringList Rows(TVlxDbConnection& aConnection, const QString& aSql);
// Tables with their columns (name, type, not null, default, key) and indexes with their columns
// and collations, one line each, sorted.
QStringList SchemaSnapshot(TVlxDbConnection& aConnection);
QByteArray FileBytes(const QString& aFileName);

// A new project file made the way the project service makes one; returns the project id.
QString MakeNewProject(const QString& aFileName);

// Project id of the fixtures.
inline const QString FixtureProjectId = QStringLiteral("AAAA0000000000000000000000000001");
// A version-4 file (schema version 4900, with the marker row) with the rows the tests check.
extern const char* const V4Fixture;
// The tables of a version-4 file, without rows.
extern const char* const V4Tables;
// A version-5 file (schema version 5000) with a few rows.
extern const char* const V5Fixture;
extern const char* const V5Tables;

class TRecordingLogSink : public IVlxSvrDebugLogSink {
 public:
  TRecordingLogSink() { SetSvrDebugLogSink(this); }
  ~TRecordingLogSink() override { SetSvrDebugLogSink(nullptr); }
  void LogException(const QString& aTitle, const QString& aMessage, const QString& aClassName) override {
    Entries << QStringLiteral("exception %1: %2 - %3").arg(aTitle, aMessage, aClassName);
  }
  void LogError(const QString& aText) override { Entries << QStringLiteral("error ") + aText; }
  void LogWarning(const QString& aText) override { Entries << QStringLiteral("warning ") + aText; }
  QStringList Entries;
};

}  // namespace vlx::server::test
