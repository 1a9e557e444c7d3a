/*
 * Lifts a version-4 project file to version 5000 through twelve table operations that ApplyStep
 * runs in list order. Eleven of them rename the old table to <name>_old, create the new one with
 * the TVlxSvrMigrations routines and copy rows back; the library content table is changed in
 * place. The operations share no state but the database, so each relies on what earlier ones left
 * there. Old project settings are split into tags, builds, build settings and build tags, and
 * topic tags are later checked against that tag table.
 */
#include "server/migrations/svr_migration_v4tov5.h"

#include <algorithm>

#include "platform/rtl/strings.h"
#include "server/db/db_driver.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {

using M = TVlxSvrMigrations;

// Shortens the many SQL and column literals below, which are plain ASCII.
QString S(const char* aText) { return QString::fromLatin1(aText); }

// Boolean text: a number (true unless 0) or "True"/"False" in any case; anything else is aDefault.
bool StrToBoolDef(const QString& aValue, bool aDefault) {
  // The number test comes first, so "-1" is true and "0" or "0.0" is false. Text that is neither a
  // number nor one of the two words, an empty string included, falls through to aDefault.
  bool isNumber = false;
  double number = aValue.toDouble(&isNumber);
  if (isNumber) return number != 0;
  if (rtl::SameText(aValue, S("True"))) return true;
  if (rtl::SameText(aValue, S("False"))) return false;
  return aDefault;
}

// Reads (value, owner, idproject) rows of aTable whose key is aKey and writes one link row per
// listed tag: INSERT INTO aLinkTable (aOwnerColumn, tagName, idproject). True when there were rows.
bool MigrateTagLists(TVlxDbConnection& aConnection, const QString& aTable, const QString& aOwnerColumn,
                     const QString& aKey, QChar aSeparator, const QString& aLinkTable,
                     const QString& aLinkOwnerColumn) {
  // Table and column names cannot be bound as SQL parameters, so they are formatted into the text,
  // while the key is bound. The names must therefore come from constants, as they do in both
  // calls.
  TVlxSqliteStatement query = aConnection.Prepare(
      rtl::Format(S("SELECT `value`, `%s`, `idproject` FROM `%s` WHERE `key` = :key"), {aOwnerColumn, aTable}));
  query.Bind(S(":key"), aKey);
  TVlxSqliteStatement insert =
      aConnection.Prepare(rtl::Format(S("INSERT INTO `%s` (`%s`, `%s`, `%s`) VALUES (:owner, :tagname, :idproject)"),
                                      {aLinkTable, aLinkOwnerColumn, S("tagName"), S("idproject")}));
  bool hadRows = false;
  while (query.Step()) {
    // Set before the blank check, so rows that yield no link still count. The builds caller uses
    // the result to decide whether there are old list rows to delete.
    hadRows = true;
    const QString value = query.ColumnText(0), owner = query.ColumnText(1), project = query.ColumnText(2);
    // A link needs a tag, an owner and a project, so a row lacking one of them is passed over.
    if (value.isEmpty() || owner.isEmpty() || project.isEmpty()) continue;
    // Repeated tags within one list are dropped before the insert: "b,a,b" with a comma as
    // separator gives two link rows, a and b.
    for (const QString& tag : TVlxSvrMigration::SortedUniqueList(value, aSeparator)) {
      insert.Bind(S(":owner"), owner);
      insert.Bind(S(":tagname"), tag);
      insert.Bind(S(":idproject"), project);
      insert.Execute();
    }
  }
  return hadRows;
}

}  // namespace

void TVlxSvrMigrations_V4ToV5::ApplyMigration(TVlxDbConnection& aConnection, int aSchemaVersion,
                                              const TVlxMigrationProbe& aProbe) {
  // The order of this list matters. Owner tables come before their meta tables, because
  // RemoveOrphans compares against the rebuilt owners. ProjectMeta comes before TopicsMeta,
  // because it fills the tags table that topic tags are checked against.
  ApplyStep(aConnection, "TVlxSvrMigrations_V4ToV5", aSchemaVersion, VlxSchemaVersionV5,
            {{"Migrate_Table_VlxMeta", &Migrate_Table_VlxMeta},
             {"Migrate_Table_Project", &Migrate_Table_Project},
             {"Migrate_Table_ProjectMeta", &Migrate_Table_ProjectMeta},
             {"Migrate_Table_Keywords", &Migrate_Table_Keywords},
             {"Migrate_Table_KeywordsMeta", &Migrate_Table_KeywordsMeta},
             {"Migrate_Table_Library", &Migrate_Table_Library},
             {"Migrate_Table_LibraryMeta", &Migrate_Table_LibraryMeta},
             {"Migrate_Table_LibraryContent", &Migrate_Table_LibraryContent},
             {"Migrate_Table_Status", &Migrate_Table_Status},
             {"Migrate_Table_Topics", &Migrate_Table_Topics},
             {"Migrate_Table_TopicsMeta", &Migrate_Table_TopicsMeta},
             {"Migrate_Table_TopicsKeywords", &Migrate_Table_TopicsKeywords}},
            aProbe);
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_VlxMeta(TVlxDbConnection& c) {
  // Rows sharing a key collide in the new primary key: the first written (lowest rowid) stays.
  RemoveDuplicates(c, S("vlxmeta"), {S("key")});
  // ApplyStep later stores the new version with INSERT OR REPLACE, which replaces the old row only
  // because the rebuilt table has a unique key.
  RebuildTable(c, S("vlxmeta"), &M::CreateTable_VlxMeta, {S("key"), S("value")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_Project(TVlxDbConnection& c) {
  RebuildTable(c, S("projects"), &M::CreateTable_Projects,
               {S("idproject"), S("author"), S("summary"), S("copyright"), S("comment"), S("version"), S("language"),
                S("charset"), S("iddefaulttopic"), S("datecreated"), S("datemodified")});
}

// Reads the first BuildTags row and returns its tags, split at '|'. It reads projectsmeta_old, so
// it works only between moving that table aside and dropping it. Without such a row the list and
// aProjectId are both empty.
QStringList TVlxSvrMigrations_V4ToV5::GetTagListFromV4(TVlxDbConnection& aConnection, QString& aProjectId) {
  return SvrLogged(S("TVlxSvrMigrations_V4ToV5.GetTagListFromV4(CONNECTION)"), [&] {
    aProjectId.clear();
    TVlxSqliteStatement query = aConnection.Prepare(
        S("SELECT `value`, `idproject` FROM `projectsmeta_old` WHERE `key` = :key ORDER BY `rowid` LIMIT 1"));
    query.Bind(S(":key"), S("BuildTags"));
    if (!query.Step()) return QStringList();
    aProjectId = query.ColumnText(1);
    return SortedUniqueList(query.ColumnText(0), u'|');
  });
}

// Collects rows such as build_<id>_name and build_<id>_kind into one record per build id, then
// sorts the records. Records are appended to aBuilds, so the caller passes an empty array. A build
// with no _enabled row stays disabled, while one whose _enabled value can't be read counts as
// enabled.
void TVlxSvrMigrations_V4ToV5::GetBuildListFromV4(TVlxDbConnection& aConnection, TVlxV4BuildInfoArray& aBuilds) {
  SvrLogged(S("TVlxSvrMigrations_V4ToV5.GetBuildListFromV4(CONNECTION)"), [&] {
    static const char* Endings[] = {"_order", "_name", "_enabled", "_kind", "_output", "_template"};
    TVlxSqliteStatement query = aConnection.Prepare(
        S("SELECT `key`, `value`, `idproject` FROM `projectsmeta_old` WHERE `key` LIKE :pattern ORDER BY `rowid`"));
    // In LIKE, the underscore matches any single character and ASCII case is ignored, so
    // "BuildTags" is found as well. The ending check below discards it.
    query.Bind(S(":pattern"), S("build_%"));
    while (query.Step()) {
      if (query.ColumnIsNull(0) || query.ColumnIsNull(1) || query.ColumnIsNull(2)) continue;
      const QString key = query.ColumnText(0), value = query.ColumnText(1), project = query.ColumnText(2);
      const char* ending = nullptr;
      // No ending is the tail of another, so at most one matches and the loop needs no early exit.
      for (const char* candidate : Endings)
        if (rtl::EndsText(S(candidate), key)) ending = candidate;
      if (!ending) continue;
      // Cuts the ending and then the prefix: "build_12_kind" has 13 characters, dropping 5 leaves
      // "build_12", and mid(6) gives "12".
      QString id = key.left(key.size() - qsizetype(qstrlen(ending)));
      if (rtl::StartsText(S("build_"), id)) id = id.mid(6);
      // An override ("build_<id>_cstm_<name>") whose name happens to end like a field is no field.
      if (id.contains(S("_cstm_"), Qt::CaseInsensitive)) continue;
      auto found = std::find_if(aBuilds.begin(), aBuilds.end(), [&](const TVlxV4BuildInfo& b) { return b.Id == id; });
      // The first row seen for an id creates the record and decides its project; later rows only
      // fill in fields.
      if (found == aBuilds.end()) {
        TVlxV4BuildInfo build;
        build.Id = id;
        build.IdProject = project;
        aBuilds.append(build);
        // Appending may move the list's storage, so the iterator is fetched anew.
        found = aBuilds.end() - 1;
      }
      const QLatin1StringView field(ending);
      // The field name is the spelling from Endings, not the one in the key, so an exact
      // comparison is enough. An unreadable order becomes 0.
      if (field == "_order") found->Order = rtl::StrToIntDef(value, 0);
      else if (field == "_name") found->Name = value;
      else if (field == "_enabled") found->Enabled = StrToBoolDef(value, true);
      else if (field == "_kind") found->Kind = value;
      else if (field == "_output") found->Output = value;
      else found->Template = value;
    }
    // The sort is stable, so builds with equal order values stay in the sequence in which their
    // first rows were stored.
    std::stable_sort(aBuilds.begin(), aBuilds.end(),
                     [](const TVlxV4BuildInfo& a, const TVlxV4BuildInfo& b) { return a.Order < b.Order; });
  });
}

// Splits the old settings table into projectsmeta, tags, builds, buildsmeta and builds_tags. Each
// part reads projectsmeta_old, so the drop has to stay last; whatever no part has picked up by
// then is gone.
void TVlxSvrMigrations_V4ToV5::Migrate_Table_ProjectMeta(TVlxDbConnection& c) {
  RemoveDuplicates(c, S("projectsmeta"), {S("key"), S("idproject")});
  RemoveOrphans(c, S("projectsmeta"), S("idproject"), S("idproject"), S("projects"));
  MoveTableAside(c, S("projectsmeta"));
  M::CreateTable_ProjectsMeta(c);

  // Only the settings that version 5 still reads come back.
  static const char* KeptKeys[] = {"ActiveDictionaryList", "StyleTemplates",      "StatusToc", "StatusKw", "StatusLib",
                                   "SynchronizeHelpId",    "CompressIncludedPics"};
  {
    // The block ends the life of these statements early. SQLite refuses to drop a table while a
    // statement is still reading it.
    TVlxSqliteStatement copy =
        c.Prepare(S("INSERT INTO `projectsmeta` (`key`, `value`, `idproject`) SELECT `key`, `value`, `idproject` "
                    "FROM `projectsmeta_old` WHERE `key` IN (:k1, :k2, :k3, :k4, :k5, :k6, :k7)"));
    // Binds :k1 to :k7, with KeptKeys[0] going to :k1. The array, the loop limit and the
    // placeholders in the SQL must change together.
    for (int i = 0; i < 7; ++i) copy.Bind(u':' + S("k") + QString::number(i + 1), S(KeptKeys[i]));
    copy.Execute();

    // The default topic moves from a settings row to a column of projects. If there is no such
    // row, the subquery yields NULL and the column is set to NULL.
    TVlxSqliteStatement defaultTopic =
        c.Prepare(S("UPDATE `projects` SET `iddefaulttopic` = "
                    "(SELECT `value` FROM `projectsmeta_old` WHERE `key` = :key ORDER BY `rowid` LIMIT 1)"));
    defaultTopic.Bind(S(":key"), S("DefaultTopic"));
    defaultTopic.Execute();
  }

  M::CreateTable_Tags(c);
  {
    QString projectId;
    const QStringList tags = GetTagListFromV4(c, projectId);
    TVlxSqliteStatement insert = c.Prepare(S("INSERT INTO `tags` (`name`, `idproject`) VALUES (:name, :idproject)"));
    for (const QString& tag : tags) {
      insert.Bind(S(":name"), tag);
      insert.Bind(S(":idproject"), projectId);
      insert.Execute();
    }
  }

  M::CreateTable_Builds(c);
  {
    TVlxV4BuildInfoArray builds;
    GetBuildListFromV4(c, builds);
    TVlxSqliteStatement insert =
        c.Prepare(S("INSERT INTO `builds` (`idbuilds`, `order`, `name`, `kind`, `enabled`, `output`, `template`, "
                    "`idproject`) VALUES (:idbuilds, :order, :name, :kind, :enabled, :output, :template, :idproject)"));
    for (const TVlxV4BuildInfo& build : builds) {
      // The build keeps its old id, because the build settings copied below refer to it.
      insert.Bind(S(":idbuilds"), build.Id);
      insert.Bind(S(":order"), build.Order);
      insert.Bind(S(":name"), build.Name);
      insert.Bind(S(":kind"), build.Kind);
      insert.Bind(S(":enabled"), build.Enabled ? -1 : 0);
      insert.Bind(S(":output"), build.Output);
      insert.Bind(S(":template"), build.Template);
      insert.Bind(S(":idproject"), build.IdProject);
      insert.Execute();
    }
  }

  M::CreateTable_BuildsMeta(c);
  {
    // Here substr counts from 1. "build_" fills positions 1 to 6, the id 7 to 38 and "_cstm_" 39
    // to 44, so the setting's name starts at 45. This holds only for ids of exactly 32 characters.
    TVlxSqliteStatement copy =
        c.Prepare(S("INSERT INTO `buildsmeta` (`key`, `value`, `idbuild`, `idproject`) "
                    "SELECT substr(`key`, 45), `value`, substr(`key`, 7, 32), `idproject` FROM `projectsmeta_old` "
                    "WHERE `key` LIKE :pattern"));
    copy.Bind(S(":pattern"), S("build_%_cstm_%"));
    copy.Execute();
  }

  M::CreateTable_BuildsTags(c);
  // Runs after buildsmeta is filled, since the lists are read from there. Once the tags are link
  // rows, the TagList settings are removed so that they are not held twice.
  if (MigrateTagLists(c, S("buildsmeta"), S("idbuild"), S("TagList"), u',', S("builds_tags"), S("idbuild"))) {
    TVlxSqliteStatement remove = c.Prepare(S("DELETE FROM `buildsmeta` WHERE `key` = :key"));
    remove.Bind(S(":key"), S("TagList"));
    remove.Execute();
  }

  ExecuteSql(c, S("DROP TABLE %s_old"), {S("projectsmeta")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_Keywords(TVlxDbConnection& c) {
  RebuildTable(c, S("keywords"), &M::CreateTable_Keywords,
               {S("idkeywords"), S("idparent"), S("caption"), S("idproject")});
}

// Leaves one row for each key and keyword, then drops rows whose keyword is gone, before the table
// is rebuilt. The keywords operation must have run already.
void TVlxSvrMigrations_V4ToV5::Migrate_Table_KeywordsMeta(TVlxDbConnection& c) {
  RemoveDuplicates(c, S("keywordsmeta"), {S("key"), S("idkeywords")});
  RemoveOrphans(c, S("keywordsmeta"), S("idkeywords"), S("idkeywords"), S("keywords"));
  RebuildTable(c, S("keywordsmeta"), &M::CreateTable_KeywordsMeta,
               {S("key"), S("value"), S("idkeywords"), S("idproject")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_Library(TVlxDbConnection& c) {
  {
    // Items without a parent are hung under the root folder. If the root folder had no parent
    // either, it now points to itself until the update after the copy corrects it.
    TVlxSqliteStatement adopt =
        c.Prepare(S("UPDATE `libraryitems` SET `idparent` = :root WHERE `idparent` IS NULL OR `idparent` = ''"));
    adopt.Bind(S(":root"), VlxIdRootLibraryFolder);
    adopt.Execute();
  }
  const QStringList columns{S("idlibraryitems"), S("idparent"), S("caption"), S("extension"), S("urllink"),
                            S("urlfile"),        S("kind"),     S("source"),  S("idproject")};
  MoveTableAside(c, S("libraryitems"));
  M::CreateTable_LibraryItems(c);
  CopyRows(c, S("libraryitems"), columns, S("libraryitems_old"), columns);
  {
    // Gives the root folder the same top parent that it has in a new project, whatever the old
    // file or the update above had stored.
    TVlxSqliteStatement root =
        c.Prepare(S("UPDATE `libraryitems` SET `idparent` = :parent WHERE `idlibraryitems` = :root"));
    root.Bind(S(":parent"), VlxIdRootParent);
    root.Bind(S(":root"), VlxIdRootLibraryFolder);
    root.Execute();
  }
  ExecuteSql(c, S("DROP TABLE %s_old"), {S("libraryitems")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_LibraryMeta(TVlxDbConnection& c) {
  RemoveDuplicates(c, S("libraryitemsmeta"), {S("key"), S("idlibraryitem")});
  RemoveOrphans(c, S("libraryitemsmeta"), S("idlibraryitem"), S("idlibraryitems"), S("libraryitems"));
  RebuildTable(c, S("libraryitemsmeta"), &M::CreateTable_LibraryItemsMeta,
               {S("key"), S("value"), S("idlibraryitem"), S("idproject")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_LibraryContent(TVlxDbConnection& c) {
  // An empty field list is taken to mean that there is no usable table, and a new one is created
  // instead of ending the migration with an error.
  const QList<TVlxDbFieldInfo> fields = c.TableFields(S("libraryitemscontent"));
  const bool hasLockedBy =
      std::any_of(fields.cbegin(), fields.cend(), [](const TVlxDbFieldInfo& f) { return f.Name == u"lockedby"; });
  if (fields.isEmpty()) {
    SvrLogWarning(S("Couldn't migrate libraryitemscontent table. Trying to re-create it instead..."));
    M::CreateTable_LibraryItemsContent(c);
    return;
  }
  if (!hasLockedBy) {
    try {
      ExecuteSql(c, S("ALTER TABLE `%s` ADD COLUMN `lockedby` NVARCHAR(32) NULL"), {S("libraryitemscontent")});
    } catch (const std::exception&) {
      SvrLogWarning(S("Couldn't migrate libraryitemscontent table. Trying to re-create it instead..."));
      M::CreateTable_LibraryItemsContent(c);
      return;
    }
  }
  // The table keeps its rows; make sure it has the index a new file has.
  ExecuteSql(c, S("CREATE INDEX IF NOT EXISTS libraryitemscontentIndex ON "
                  "libraryitemscontent(`idlibraryitems`, `idproject`)"));
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_Status(TVlxDbConnection& c) {
  // The copy does not name the order column, so migrated statuses get whatever default the new
  // table gives it. builds_status is created here too, but no rows are written to it.
  const QStringList columns{S("idstatus"), S("caption"), S("color"), S("idproject")};
  MoveTableAside(c, S("status"));
  M::CreateTable_Status(c);
  M::CreateTable_BuildsStatus(c);
  CopyRows(c, S("status"), columns, S("status_old"), columns);
  ExecuteSql(c, S("DROP TABLE %s_old"), {S("status")});
}

// Splits the old table in two: content goes to topicscontent and the other columns to topics. Both
// copies read topics_old, so it is dropped only after them.
void TVlxSvrMigrations_V4ToV5::Migrate_Table_Topics(TVlxDbConnection& c) {
  QStringList columns{S("idtopics"),    S("idparent"),     S("order"),       S("kind"),       S("caption"),
                      S("urllink"),     S("urlfile"),      S("headertext"),  S("headerkind"), S("footertext"),
                      S("footerkind"),  S("helpid"),       S("helpcontext"), S("visibility"), S("iconindex"),
                      S("datecreated"), S("datemodified"), S("idstatus"),    S("idproject")};
  QStringList sourceColumns = columns;
  // CopyRows pairs columns by position, so the old name isvisible must sit exactly where
  // visibility stands in the target list.
  sourceColumns[columns.indexOf(S("visibility"))] = S("isvisible");
  const QStringList contentColumns{S("idtopics"), S("content"), S("idproject")};

  MoveTableAside(c, S("topics"));
  M::CreateTable_Topics(c);
  M::CreateTable_TopicsContent(c);
  CopyRows(c, S("topics"), columns, S("topics_old"), sourceColumns);
  CopyRows(c, S("topicscontent"), contentColumns, S("topics_old"), contentColumns);
  {
    // The root topic carries no visibility value of its own, so whatever was copied is cleared.
    TVlxSqliteStatement root = c.Prepare(S("UPDATE `topics` SET `visibility` = NULL WHERE `idtopics` = :root"));
    root.Bind(S(":root"), VlxIdRootTopic);
    root.Execute();
  }
  ExecuteSql(c, S("DROP TABLE %s_old"), {S("topics")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_TopicsMeta(TVlxDbConnection& c) {
  RemoveDuplicates(c, S("topicsmeta"), {S("key"), S("idtopic")});
  RemoveOrphans(c, S("topicsmeta"), S("idtopic"), S("idtopics"), S("topics"));
  MoveTableAside(c, S("topicsmeta"));
  M::CreateTable_TopicsTags(c);
  // Topics store their lists under taglist with '|' between tags, where builds use TagList and a
  // comma. The rows come from the table moved aside, which the copy below reads as well.
  MigrateTagLists(c, S("topicsmeta_old"), S("idtopic"), S("taglist"), u'|', S("topics_tags"), S("idtopic"));
  // Only tags defined for the project survive: a topic listed under "Web|Old" keeps just Web if
  // tags has no Old. If the project defines no tags, topics_tags ends up empty.
  RemoveOrphans(c, S("topics_tags"), S("tagName"), S("name"), S("tags"));
  {
    // Taken out before the copy, so the lists do not return as settings in the new topicsmeta.
    TVlxSqliteStatement remove = c.Prepare(S("DELETE FROM `topicsmeta_old` WHERE `key` = :key"));
    remove.Bind(S(":key"), S("taglist"));
    remove.Execute();
  }
  M::CreateTable_TopicsMeta(c);
  const QStringList columns{S("key"), S("value"), S("idtopic"), S("idproject")};
  CopyRows(c, S("topicsmeta"), columns, S("topicsmeta_old"), columns);
  ExecuteSql(c, S("DROP TABLE %s_old"), {S("topicsmeta")});
}

void TVlxSvrMigrations_V4ToV5::Migrate_Table_TopicsKeywords(TVlxDbConnection& c) {
  RebuildTable(c, S("topics_keywords"), &M::CreateTable_TopicsKeywords, {S("idtopic"), S("idkeyword"), S("idproject")});
}

}  // namespace vlx::server
