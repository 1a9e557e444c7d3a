// The step from a version-5 project file (below 6000) to version 6000, in one transaction.
#pragma once

#include "server/migrations/svr_migrations.h"

namespace vlx::server {

class TVlxSvrMigrations_V5ToV6 : public TVlxSvrMigration {
 public:
  // Runs the step when aSchemaVersion is below 6000, else does nothing.
  static void ApplyMigration(TVlxDbConnection& aConnection, int aSchemaVersion, const TVlxMigrationProbe& aProbe = {});

  static void Migrate_Table_Builds_Tags(TVlxDbConnection& aConnection);
  // Adds the four default statuses unless the fixed "Complete" id is already there.
  static void Migrate_Table_Status(TVlxDbConnection& aConnection);
  static void Migrate_Table_Topics(TVlxDbConnection& aConnection);
  static void Migrate_Table_TopicProperties(TVlxDbConnection& aConnection);
  static void Migrate_Table_Topics_Tags(TVlxDbConnection& aConnection);
};

}  // namespace vlx::server
