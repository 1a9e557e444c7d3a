// The project file's schema (version 6000), the initial content of a new file, the schema version
// and the migration runner. All routines work on the connection of one open project file and are
// class methods; nothing here is instantiated.
//
// Transactions: CreateSchema, the CreateTable_ and InsertContent_ routines open none (the caller
// decides); CreateProjectContent writes schema and content of a new file in one transaction;
// each migration step runs in its own transaction followed by a compaction (VACUUM).
// Failures raise the driver's EVlxSqliteError (or rtl::Exception for a too new file) after being
// written to the server's debug log under the routine's name.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <functional>

#include "platform/rtl/format.h"

namespace vlx::server {

class TVlxDbConnection;

inline constexpr int VlxSchemaVersion = 6000;
inline constexpr int VlxSchemaVersionV5 = 5000;

// Fixed ids of every project file.
inline constexpr QLatin1StringView VlxIdRootParent{"B83B441ACA1447F09375D76FE462A435"};
inline constexpr QLatin1StringView VlxIdRootTopic{"923BBCA384CB4BD1B935C8C7AA8AB7CC"};
inline constexpr QLatin1StringView VlxIdRootKeyword{"C674637898DE49E3BB4167F6BFCE2FEB"};
inline constexpr QLatin1StringView VlxIdRootLibraryFolder{"0DD8935649914C1C90BDAF93AE2E51BF"};
inline constexpr QLatin1StringView VlxIdStatusComplete{"921423C5A2124942A3A5AD9457115AB4"};

// The twenty built-in variables of the library, in the order they are written.
struct TVlxBuiltInVariable {
  QLatin1StringView Id;
  QLatin1StringView Caption;
};
const QList<TVlxBuiltInVariable>& VlxBuiltInVariables();

// Called with an operation's name ("TVlxSvrMigrations_V4ToV5.Migrate_Table_Library",
// "TVlxSvrMigration.SaveSchemaVersion", "TVlxSvrMigration.VacuumDb") right before it runs;
// throwing from it makes that operation fail. For tests of the transactions.
using TVlxMigrationProbe = std::function<void(const QString& aOperation)>;

class TVlxSvrMigrations {
 public:
  // Schema: the twenty tables in their fixed order, each followed by its index.
  static void CreateSchema(TVlxDbConnection& aConnection);
  static void CreateTable_VlxMeta(TVlxDbConnection& aConnection);
  static void CreateTable_Projects(TVlxDbConnection& aConnection);
  static void CreateTable_ProjectsMeta(TVlxDbConnection& aConnection);
  static void CreateTable_Builds(TVlxDbConnection& aConnection);
  static void CreateTable_BuildsMeta(TVlxDbConnection& aConnection);
  static void CreateTable_BuildsStatus(TVlxDbConnection& aConnection);
  static void CreateTable_BuildsTags(TVlxDbConnection& aConnection);
  static void CreateTable_Keywords(TVlxDbConnection& aConnection);
  static void CreateTable_KeywordsMeta(TVlxDbConnection& aConnection);
  static void CreateTable_LibraryItems(TVlxDbConnection& aConnection);
  static void CreateTable_LibraryItemsMeta(TVlxDbConnection& aConnection);
  static void CreateTable_LibraryItemsContent(TVlxDbConnection& aConnection);
  static void CreateTable_Status(TVlxDbConnection& aConnection);
  static void CreateTable_Tags(TVlxDbConnection& aConnection);
  static void CreateTable_Topics(TVlxDbConnection& aConnection);
  static void CreateTable_TopicsMeta(TVlxDbConnection& aConnection);
  static void CreateTable_TopicsContent(TVlxDbConnection& aConnection);
  static void CreateTable_TopicsProperties(TVlxDbConnection& aConnection);
  static void CreateTable_TopicsTags(TVlxDbConnection& aConnection);
  static void CreateTable_TopicsKeywords(TVlxDbConnection& aConnection);

  // Initial content; returns the new project's id.
  static QString InsertInitialContent(TVlxDbConnection& aConnection);
  static void InsertContent_VlxMeta(TVlxDbConnection& aConnection);
  static QString InsertContent_Projects(TVlxDbConnection& aConnection);
  static void InsertContent_Builds(TVlxDbConnection& aConnection, const QString& aProjectId);
  static void InsertContent_Keywords(TVlxDbConnection& aConnection, const QString& aProjectId);
  static void InsertContent_Library(TVlxDbConnection& aConnection, const QString& aProjectId);
  static void InsertContent_Status(TVlxDbConnection& aConnection, const QString& aProjectId);
  static void InsertContent_Topics(TVlxDbConnection& aConnection, const QString& aProjectId);

  // CreateSchema and InsertInitialContent in one transaction: on failure nothing of either stays
  // in the file (the caller then removes the file it created). Returns the new project's id.
  static QString CreateProjectContent(TVlxDbConnection& aConnection);

  // "SchemaVersion" of vlxmeta; -1 when missing, NULL or not an integer.
  static int GetSchemaVersionFromDb(TVlxDbConnection& aConnection);
  // The id of the first projects row; empty when none or NULL.
  static QString GetProjectIdFromDb(TVlxDbConnection& aConnection);
  // True when projectsmeta lacks the marker row "VlxMig_LH42" (exact case).
  static bool IsMigrationFromV4Needed(TVlxDbConnection& aConnection);
  // From aSchemaVersion to 6000; a version above 6000 is refused before anything changes.
  static void ApplyMigrations(TVlxDbConnection& aConnection, int aSchemaVersion, const TVlxMigrationProbe& aProbe = {});
};

// Base of the migration steps.
class TVlxSvrMigration {
 public:
  static void ExecuteSql(TVlxDbConnection& aConnection, const QString& aSql);
  // Fills table and column names into aSqlFormat; never values.
  static void ExecuteSql(TVlxDbConnection& aConnection, const QString& aSqlFormat, const rtl::TVarRecList& aArgs);
  static void SaveSchemaVersion(TVlxDbConnection& aConnection, int aNewSchemaVersion);
  static void VacuumDb(TVlxDbConnection& aConnection);
  // "`a`, `b`"
  static QString ColumnList(const QStringList& aColumns);
  // Splits at aSeparator, drops empty entries and those equal without case to an earlier one,
  // and sorts without case.
  static QStringList SortedUniqueList(const QString& aText, QChar aSeparator);

 protected:
  struct TOperation {
    const char* Name;
    void (*Run)(TVlxDbConnection&);
  };
  // When aSchemaVersion is below aTargetVersion: begin, the operations, the new version, commit;
  // on failure "Migration failed" is logged, the transaction rolled back and the failure raised
  // again. After the commit the file is compacted. aStepClass names the step in the log.
  static void ApplyStep(TVlxDbConnection& aConnection, const char* aStepClass, int aSchemaVersion, int aTargetVersion,
                        const QList<TOperation>& aOperations, const TVlxMigrationProbe& aProbe);

  // Keeps, of each group of rows equal in aColumns, the one with the lowest rowid.
  static void RemoveDuplicates(TVlxDbConnection& aConnection, const QString& aTable, const QStringList& aColumns);
  // Deletes the rows whose aColumn names no aOwnerColumn of aOwnerTable.
  static void RemoveOrphans(TVlxDbConnection& aConnection, const QString& aTable, const QString& aColumn,
                            const QString& aOwnerColumn, const QString& aOwnerTable);
  // Renames aTable to "<aTable>_old" and drops its index "<aTable>Index".
  static void MoveTableAside(TVlxDbConnection& aConnection, const QString& aTable);
  // INSERT INTO aTable (aColumns) SELECT aSourceColumns FROM aSourceTable.
  static void CopyRows(TVlxDbConnection& aConnection, const QString& aTable, const QStringList& aColumns,
                       const QString& aSourceTable, const QStringList& aSourceColumns);
  // MoveTableAside, aCreate, copy aColumns back, drop the old table.
  static void RebuildTable(TVlxDbConnection& aConnection, const QString& aTable, void (*aCreate)(TVlxDbConnection&),
                           const QStringList& aColumns);
};

}  // namespace vlx::server
