// Schema version, project id, the migration runner and the helpers of the migration steps.
#include "server/migrations/svr_migrations.h"

#include <algorithm>

#include "platform/rtl/strings.h"
#include "server/db/db_driver.h"
#include "server/migrations/svr_migration_v4tov5.h"
#include "server/migrations/svr_migration_v5tov6.h"
#include "server/svr_log.h"

namespace vlx::server {

// Returns -1 when the row is missing, empty or not a number. Passed to ApplyMigrations, -1 lies
// below both target versions, so such a file goes through both steps.
int TVlxSvrMigrations::GetSchemaVersionFromDb(TVlxDbConnection& aConnection) {
  return SvrLogged(QStringLiteral("TVlxSvrMigrations.GetSchemaVersionFromDb(CONNECTION)"), [&] {
    TVlxSqliteStatement query =
        aConnection.Prepare(QStringLiteral("SELECT `value` FROM `vlxmeta` WHERE `key` = :key LIMIT 1"));
    query.Bind(QStringLiteral(":key"), QStringLiteral("SchemaVersion"));
    QString text = query.Step() ? query.ColumnText(0) : QString();
    return text.isEmpty() ? -1 : rtl::StrToIntDef(text, -1);
  });
}

// Takes the first row the database returns, which relies on a file holding one project. An empty
// projects table gives an empty string.
QString TVlxSvrMigrations::GetProjectIdFromDb(TVlxDbConnection& aConnection) {
  return SvrLogged(QStringLiteral("TVlxSvrMigrations.GetProjectId(CONNECTION)"), [&] {
    TVlxSqliteStatement query = aConnection.Prepare(QStringLiteral("SELECT idproject FROM projects LIMIT 1"));
    return query.Step() ? query.ColumnText(0) : QString();
  });
}

// Looks for a marker row and answers true as long as it is absent.
bool TVlxSvrMigrations::IsMigrationFromV4Needed(TVlxDbConnection& aConnection) {
  return SvrLogged(QStringLiteral("TVlxSvrMigrations.IsMigrationFromV4Needed(CONNECTION)"), [&] {
    TVlxSqliteStatement query =
        aConnection.Prepare(QStringLiteral("SELECT `key` FROM `projectsmeta` WHERE `key` = :key LIMIT 1"));
    query.Bind(QStringLiteral(":key"), QStringLiteral("VlxMig_LH42"));
    return !query.Step();
  });
}

// Each step compares the version the file had at the start with its own target: 4000 runs both
// steps, 5000 only the second and 6000 neither. The first step must stay first, since the second
// expects the tables it creates.
void TVlxSvrMigrations::ApplyMigrations(TVlxDbConnection& aConnection, int aSchemaVersion,
                                        const TVlxMigrationProbe& aProbe) {
  SvrLogged(rtl::Format(QStringLiteral("TVlxSvrMigrations.ApplyMigrations(CONNECTION, %d)"), {aSchemaVersion}), [&] {
    // Checked before anything is written, so a file from a newer version is left untouched.
    if (aSchemaVersion > VlxSchemaVersion)
      throw rtl::Exception(QStringLiteral(
          "This project can't be opened as it has been edited with a newer version of Vellarix. Please use a newer "
          "version of Vellarix to open this project."));
    TVlxSvrMigrations_V4ToV5::ApplyMigration(aConnection, aSchemaVersion, aProbe);
    TVlxSvrMigrations_V5ToV6::ApplyMigration(aConnection, aSchemaVersion, aProbe);
  });
}

// ---- base of the steps ----

void TVlxSvrMigration::ExecuteSql(TVlxDbConnection& aConnection, const QString& aSql) {
  SvrLogged(QStringLiteral("TVlxSvrMigration.ExecuteSql(CONNECTION, \"%1\")").arg(aSql),
            [&] { aConnection.ExecuteSql(aSql); });
}

void TVlxSvrMigration::ExecuteSql(TVlxDbConnection& aConnection, const QString& aSqlFormat,
                                  const rtl::TVarRecList& aArgs) {
  // The arguments go into the SQL text as they are, so any quoting has to be in the format or in
  // the argument itself.
  ExecuteSql(aConnection, rtl::Format(aSqlFormat, aArgs));
}

// Replacing the old row depends on key being unique in vlxmeta; otherwise a second SchemaVersion
// row would be added.
void TVlxSvrMigration::SaveSchemaVersion(TVlxDbConnection& aConnection, int aNewSchemaVersion) {
  SvrLogged(rtl::Format(QStringLiteral("TVlxSvrMigration.SaveSchemaVersion(CONNECTION, %d)"), {aNewSchemaVersion}),
            [&] {
              TVlxSqliteStatement save = aConnection.Prepare(
                  QStringLiteral("INSERT OR REPLACE INTO `vlxmeta` (`key`, `value`) VALUES (:key, :value)"));
              save.Bind(QStringLiteral(":key"), QStringLiteral("SchemaVersion"));
              save.Bind(QStringLiteral(":value"), aNewSchemaVersion);
              save.Execute();
            });
}

void TVlxSvrMigration::VacuumDb(TVlxDbConnection& aConnection) {
  SvrLogged(QStringLiteral("TVlxSvrMigration.VacuumDb(CONNECTION)"),
            [&] { aConnection.ExecuteSql(QStringLiteral("VACUUM")); });
}

// Runs one migration step: all operations and the new version number are committed together, or
// none of them are. The exception that stopped the step reaches the caller after the rollback.
void TVlxSvrMigration::ApplyStep(TVlxDbConnection& aConnection, const char* aStepClass, int aSchemaVersion,
                                 int aTargetVersion, const QList<TOperation>& aOperations,
                                 const TVlxMigrationProbe& aProbe) {
  const QString stepClass = QLatin1StringView(aStepClass);
  SvrLogged(rtl::Format(QStringLiteral("%s.ApplyMigration(CONNECTION, %d)"), {stepClass, aSchemaVersion}), [&] {
    if (aSchemaVersion >= aTargetVersion) return;
    auto probe = [&](const QString& aName) {
      if (aProbe) aProbe(aName);
    };
    aConnection.BeginTransaction();
    try {
      for (const TOperation& operation : aOperations) {
        const QString name = stepClass + u'.' + QLatin1StringView(operation.Name);
        SvrLogged(name, [&] {
          // The probe is called before the operation, so an exception thrown by it stops the step
          // at that point and rolls everything back.
          probe(name);
          operation.Run(aConnection);
        });
      }
      probe(QStringLiteral("TVlxSvrMigration.SaveSchemaVersion"));
      // The version is saved in the same transaction as the operations, so the stored number
      // cannot run ahead of the tables.
      SaveSchemaVersion(aConnection, aTargetVersion);
      aConnection.CommitTransaction();
    } catch (...) {
      SvrLogError(QStringLiteral("Migration failed"));
      // A rollback error is only logged, so that the original exception is the one rethrown below.
      try {
        aConnection.RollbackTransaction();
      } catch (const std::exception& e) {
        SvrLogException(stepClass + QStringLiteral(".ApplyMigration"), e);
      }
      throw;
    }
    probe(QStringLiteral("TVlxSvrMigration.VacuumDb"));
    // SQLite cannot run VACUUM inside a transaction, so it follows the commit. If it fails, the
    // caller sees an exception although the migration itself is already stored.
    VacuumDb(aConnection);
  });
}

// Turns key and order into "`key`, `order`". The quotes are needed because some column names are
// SQL keywords.
QString TVlxSvrMigration::ColumnList(const QStringList& aColumns) {
  QStringList quoted;
  for (const QString& column : aColumns) quoted << u'`' + column + u'`';
  return quoted.join(QStringLiteral(", "));
}

// In each group with equal values in aColumns, the row with the lowest rowid stays. GROUP BY
// treats NULLs as equal, so they count as duplicates too.
void TVlxSvrMigration::RemoveDuplicates(TVlxDbConnection& aConnection, const QString& aTable,
                                        const QStringList& aColumns) {
  ExecuteSql(aConnection,
             QStringLiteral("DELETE FROM `%s` WHERE `rowid` NOT IN (SELECT min(`rowid`) FROM `%s` GROUP BY %s)"),
             {aTable, aTable, ColumnList(aColumns)});
}

// NOT IN is not true for NULL when the owner table has rows, so a row with NULL in aColumn is then
// kept.
void TVlxSvrMigration::RemoveOrphans(TVlxDbConnection& aConnection, const QString& aTable, const QString& aColumn,
                                     const QString& aOwnerColumn, const QString& aOwnerTable) {
  ExecuteSql(aConnection, QStringLiteral("DELETE FROM `%s` WHERE `%s` NOT IN (SELECT `%s` FROM `%s`)"),
             {aTable, aColumn, aOwnerColumn, aOwnerTable});
}

void TVlxSvrMigration::MoveTableAside(TVlxDbConnection& aConnection, const QString& aTable) {
  ExecuteSql(aConnection, QStringLiteral("ALTER TABLE %s RENAME TO %s_old"), {aTable, aTable});
  // The index follows the renamed table but keeps its name. Index names are unique within an
  // SQLite database, so the old one has to go before the new table can use that name.
  ExecuteSql(aConnection, QStringLiteral("DROP INDEX IF EXISTS %sIndex"), {aTable});
}

// Columns are paired by position, so both lists need the same length and order. Target columns not
// listed get their defaults.
void TVlxSvrMigration::CopyRows(TVlxDbConnection& aConnection, const QString& aTable, const QStringList& aColumns,
                                const QString& aSourceTable, const QStringList& aSourceColumns) {
  ExecuteSql(aConnection, QStringLiteral("INSERT INTO `%s` (%s) SELECT %s FROM `%s`"),
             {aTable, ColumnList(aColumns), ColumnList(aSourceColumns), aSourceTable});
}

// aCreate must create the table under the name aTable, which the rename has just freed. Old
// columns missing from aColumns are lost with the final drop.
void TVlxSvrMigration::RebuildTable(TVlxDbConnection& aConnection, const QString& aTable,
                                    void (*aCreate)(TVlxDbConnection&), const QStringList& aColumns) {
  MoveTableAside(aConnection, aTable);
  aCreate(aConnection);
  CopyRows(aConnection, aTable, aColumns, aTable + QStringLiteral("_old"), aColumns);
  ExecuteSql(aConnection, QStringLiteral("DROP TABLE %s_old"), {aTable});
}

// Drops empty entries and repeats, then sorts: "b,,a,b" becomes a, b. The first spelling stays
// when AnsiSameText finds two entries equal. Spaces around an entry are not trimmed.
QStringList TVlxSvrMigration::SortedUniqueList(const QString& aText, QChar aSeparator) {
  QStringList result;
  for (const QString& entry : aText.split(aSeparator)) {
    if (entry.isEmpty()) continue;
    bool known = std::any_of(result.cbegin(), result.cend(),
                             [&](const QString& aKept) { return rtl::AnsiSameText(aKept, entry); });
    if (!known) result << entry;
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const QString& a, const QString& b) { return rtl::AnsiCompareText(a, b) < 0; });
  return result;
}

}  // namespace vlx::server
