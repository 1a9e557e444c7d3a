#include "server/migrations/svr_migration_v5tov6.h"

#include "server/db/db_driver.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {
using M = TVlxSvrMigrations;
QString S(const char* aText) { return QString::fromLatin1(aText); }
}  // namespace

void TVlxSvrMigrations_V5ToV6::ApplyMigration(TVlxDbConnection& aConnection, int aSchemaVersion,
                                              const TVlxMigrationProbe& aProbe) {
  ApplyStep(aConnection, "TVlxSvrMigrations_V5ToV6", aSchemaVersion, VlxSchemaVersion,
            {{"Migrate_Table_Builds_Tags", &Migrate_Table_Builds_Tags},
             {"Migrate_Table_Status", &Migrate_Table_Status},
             {"Migrate_Table_Topics", &Migrate_Table_Topics},
             {"Migrate_Table_TopicProperties", &Migrate_Table_TopicProperties},
             {"Migrate_Table_Topics_Tags", &Migrate_Table_Topics_Tags}},
            aProbe);
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Builds_Tags(TVlxDbConnection& c) {
  RebuildTable(c, S("builds_tags"), &M::CreateTable_BuildsTags, {S("idbuild"), S("tagName"), S("idproject")});
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Status(TVlxDbConnection& c) {
  // A file that already has the fixed "Complete" status already has the default statuses.
  TVlxSqliteStatement query = c.Prepare(S("SELECT 1 FROM `status` WHERE `idstatus` = :id LIMIT 1"));
  query.Bind(S(":id"), VlxIdStatusComplete);
  if (query.Step()) return;
  M::InsertContent_Status(c, M::GetProjectIdFromDb(c));
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Topics(TVlxDbConnection& c) {
  RebuildTable(c, S("topics"), &M::CreateTable_Topics,
               {S("idtopics"), S("idparent"), S("order"), S("kind"), S("caption"), S("urllink"), S("urlfile"),
                S("headertext"), S("headerkind"), S("footertext"), S("footerkind"), S("helpid"), S("helpcontext"),
                S("visibility"), S("iconindex"), S("datecreated"), S("datemodified"), S("idstatus"), S("idproject")});
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_TopicProperties(TVlxDbConnection& c) {
  M::CreateTable_TopicsProperties(c);
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Topics_Tags(TVlxDbConnection& c) {
  RebuildTable(c, S("topics_tags"), &M::CreateTable_TopicsTags, {S("idtopic"), S("tagName"), S("idproject")});
}

}  // namespace vlx::server
