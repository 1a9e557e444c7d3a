/*
 * Brings a version-5 project file up to VlxSchemaVersion with five operations that ApplyStep runs
 * in list order. Three tables, builds_tags, topics and topics_tags, are rebuilt under unchanged
 * column names, so they take on the current table definition and keep their rows. The status
 * operation is the one that adds content, and it asks the database first whether that is needed.
 */
#include "server/migrations/svr_migration_v5tov6.h"

#include "server/db/db_driver.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {
using M = TVlxSvrMigrations;
QString Latin(const char* aText) { return QString::fromLatin1(aText); }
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
  RebuildTable(c, Latin("builds_tags"), &M::CreateTable_BuildsTags,
               {Latin("idbuild"), Latin("tagName"), Latin("idproject")});
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Status(TVlxDbConnection& c) {
  // A file that already has the fixed "Complete" status already has the default statuses.
  TVlxSqliteStatement query = c.Prepare(Latin("SELECT 1 FROM `status` WHERE `idstatus` = :id LIMIT 1"));
  query.Bind(Latin(":id"), VlxIdStatusComplete);
  if (query.Step()) return;
  // Statuses already in the file stay, and the four defaults are added beside them. The rows need
  // a project id, which is read from the projects table because no caller passes one in.
  M::InsertContent_Status(c, M::GetProjectIdFromDb(c));
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Topics(TVlxDbConnection& c) {
  RebuildTable(c, Latin("topics"), &M::CreateTable_Topics,
               {Latin("idtopics"), Latin("idparent"), Latin("order"), Latin("kind"), Latin("caption"), Latin("urllink"),
                Latin("urlfile"), Latin("headertext"), Latin("headerkind"), Latin("footertext"), Latin("footerkind"),
                Latin("helpid"), Latin("helpcontext"), Latin("visibility"), Latin("iconindex"), Latin("datecreated"),
                Latin("datemodified"), Latin("idstatus"), Latin("idproject")});
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_TopicProperties(TVlxDbConnection& c) {
  // There are no older rows to carry over, so creating the table is the whole operation.
  M::CreateTable_TopicsProperties(c);
}

void TVlxSvrMigrations_V5ToV6::Migrate_Table_Topics_Tags(TVlxDbConnection& c) {
  RebuildTable(c, Latin("topics_tags"), &M::CreateTable_TopicsTags,
               {Latin("idtopic"), Latin("tagName"), Latin("idproject")});
}

}  // namespace vlx::server
