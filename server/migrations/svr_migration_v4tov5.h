// The step from a version-4 project file (below 5000) to version 5000. Runs in one transaction:
// the file is either fully at 5000 afterwards or unchanged.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "server/migrations/svr_migrations.h"

namespace vlx::server {

// One build read from the old projectsmeta rows.
struct TVlxV4BuildInfo {
  QString Id;
  QString Kind;
  QString Name;
  bool Enabled = false;
  int Order = 0;
  QString Output;
  QString Template;
  QString IdProject;
};
using TVlxV4BuildInfoArray = QList<TVlxV4BuildInfo>;

class TVlxSvrMigrations_V4ToV5 : public TVlxSvrMigration {
 public:
  // Runs the step when aSchemaVersion is below 5000, else does nothing.
  static void ApplyMigration(TVlxDbConnection& aConnection, int aSchemaVersion, const TVlxMigrationProbe& aProbe = {});

  static void Migrate_Table_VlxMeta(TVlxDbConnection& aConnection);
  static void Migrate_Table_Project(TVlxDbConnection& aConnection);
  static void Migrate_Table_ProjectMeta(TVlxDbConnection& aConnection);
  static void Migrate_Table_Keywords(TVlxDbConnection& aConnection);
  static void Migrate_Table_KeywordsMeta(TVlxDbConnection& aConnection);
  static void Migrate_Table_Library(TVlxDbConnection& aConnection);
  static void Migrate_Table_LibraryMeta(TVlxDbConnection& aConnection);
  static void Migrate_Table_LibraryContent(TVlxDbConnection& aConnection);
  static void Migrate_Table_Status(TVlxDbConnection& aConnection);
  static void Migrate_Table_Topics(TVlxDbConnection& aConnection);
  static void Migrate_Table_TopicsMeta(TVlxDbConnection& aConnection);
  static void Migrate_Table_TopicsKeywords(TVlxDbConnection& aConnection);

  // Readers of the old projectsmeta (moved aside as projectsmeta_old).
  static QStringList GetTagListFromV4(TVlxDbConnection& aConnection, QString& aProjectId);
  static void GetBuildListFromV4(TVlxDbConnection& aConnection, TVlxV4BuildInfoArray& aBuilds);
};

}  // namespace vlx::server
