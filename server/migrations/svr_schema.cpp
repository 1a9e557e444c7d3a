// The twenty tables of schema version 6000 and their indexes.
#include "server/migrations/svr_migrations.h"

#include "server/db/db_driver.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {

// One column of a CREATE TABLE statement. Type and Default are pasted into the SQL as they stand,
// so a text default would need its own quotes. A null Default leaves the DEFAULT clause out.
// SQLite takes only an affinity from Type: NVARCHAR(45) does not cut longer text, and TINYINT can
// hold -1.
struct TColumn {
  const char* Name;
  const char* Type;
  bool NotNull;
  const char* Default;
};

// Describes one table together with its index. Routine is the method name under which a failure is
// logged. Index is a complete statement that is not built from Columns, so renaming a column means
// changing Columns, PrimaryKey and Index together.
struct TTable {
  const char* Routine;
  const char* Name;
  QList<TColumn> Columns;
  QList<const char*> PrimaryKey;
  // The index has to be called "<Name>Index", because MoveTableAside drops it under that name when
  // a migration rebuilds the table.
  const char* Index;
};

constexpr bool NN = true;
constexpr bool NL = false;

// Builds the statement column by column and closes it with the key. For Tags the result is: CREATE
// TABLE `tags` (`name` NVARCHAR(255) NOT NULL ,`idproject` NVARCHAR(32) NULL ,`lockedby`
// NVARCHAR(32) NULL ,PRIMARY KEY (`name`) ).
QString CreateTableSql(const TTable& aTable) {
  QString sql = QStringLiteral("CREATE TABLE `%1` (").arg(QLatin1StringView(aTable.Name));
  for (const TColumn& column : aTable.Columns) {
    // The backticks are required, not decoration: a column such as `order` is a reserved word and
    // would be a syntax error without them.
    sql += u'`' + QLatin1StringView(column.Name) + QStringLiteral("` ") + QLatin1StringView(column.Type) +
           (column.NotNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"));
    // The default applies only when an INSERT omits the column. An explicit NULL is still stored
    // as NULL in a nullable column, so readers must expect NULL even where a default exists.
    if (column.Default) sql += QStringLiteral(" DEFAULT ") + QLatin1StringView(column.Default);
    // The comma after the last column is valid only because the PRIMARY KEY clause follows it. For
    // the same reason PrimaryKey must name at least one column; an empty list would give "PRIMARY
    // KEY ( )", which SQLite rejects.
    sql += QStringLiteral(" ,");
  }
  QStringList key;
  for (const char* name : aTable.PrimaryKey) key << u'`' + QLatin1StringView(name) + u'`';
  return sql + QStringLiteral("PRIMARY KEY (") + key.join(QStringLiteral(", ")) + QStringLiteral(") )");
}

// Runs two statements, the table and then the index that refers to it. Neither says IF NOT EXISTS,
// so a table that is already there raises an error. If only the index fails, the table stays
// unless the caller's transaction is rolled back.
void CreateTable(TVlxDbConnection& aConnection, const TTable& aTable) {
  SvrLogged(QStringLiteral("TVlxSvrMigrations.") + QLatin1StringView(aTable.Routine), [&] {
    aConnection.ExecuteSql(CreateTableSql(aTable));
    aConnection.ExecuteSql(QString::fromLatin1(aTable.Index));
  });
}

const TColumn LockedBy{"lockedby", "NVARCHAR(32)", NL, nullptr};
// The nullable form, for tables where the project is not part of the key. Projects and
// ProjectsMeta have it in their key and use Id("idproject") instead, which is NOT NULL.
const TColumn IdProject{"idproject", "NVARCHAR(32)", NL, nullptr};
const TColumn Key{"key", "NVARCHAR(255)", NN, nullptr};
const TColumn Value{"value", "NTEXT", NL, nullptr};

// An id column, NOT NULL unless NL is passed. Key columns need the explicit NOT NULL, because
// SQLite otherwise accepts NULL in a primary key that is not an INTEGER one.
TColumn Id(const char* aName, bool aNotNull = NN) { return {aName, "NVARCHAR(32)", aNotNull, nullptr}; }

// The primary key compares case exactly, while the index ignores case and is not unique. Two keys
// that differ only in case are therefore two rows. The same holds for the other tables with a
// `key` column. These constants are filled during static initialisation, so no static initialiser
// of another source file may call the CreateTable_ routines.
const TTable VlxMeta{"CreateTable_VlxMeta",
                     "vlxmeta",
                     {Key, Value, LockedBy},
                     {"key"},
                     "CREATE INDEX vlxmetaIndex ON vlxmeta(`key` collate NOCASE)"};

// Only `idproject` is mandatory; a row inserted with nothing else gets language 1033, charset 0
// and NULL in the remaining columns.
const TTable Projects{"CreateTable_Projects",
                      "projects",
                      {Id("idproject"),
                       {"author", "NVARCHAR(255)", NL, nullptr},
                       {"summary", "NVARCHAR(255)", NL, nullptr},
                       {"copyright", "NVARCHAR(255)", NL, nullptr},
                       {"comment", "NTEXT", NL, nullptr},
                       {"version", "NVARCHAR(20)", NL, nullptr},
                       {"language", "INT", NL, "1033"},
                       {"charset", "INT", NL, "0"},
                       Id("iddefaulttopic", NL),
                       {"datecreated", "DATETIME", NL, nullptr},
                       {"datemodified", "DATETIME", NL, nullptr},
                       LockedBy},
                      {"idproject"},
                      "CREATE INDEX projectsIndex ON projects(`idproject`)"};

// The project belongs to the key, so the same `key` can be stored once for each project.
const TTable ProjectsMeta{"CreateTable_ProjectsMeta",
                          "projectsmeta",
                          {Key, Value, Id("idproject"), LockedBy},
                          {"key", "idproject"},
                          "CREATE INDEX projectsmetaIndex ON projectsmeta(`key` collate NOCASE, `idproject`)"};

// No table here declares a foreign key. Deleting a build does not make SQLite delete its rows in
// buildsmeta, builds_status or builds_tags; code that deletes owners has to take care of them.
const TTable Builds{"CreateTable_Builds",
                    "builds",
                    {Id("idbuilds"),
                     {"order", "INT", NL, nullptr},
                     {"name", "NVARCHAR(255)", NL, nullptr},
                     {"kind", "NVARCHAR(16)", NL, nullptr},
                     {"enabled", "TINYINT", NL, "0"},
                     {"output", "NVARCHAR(1024)", NL, nullptr},
                     {"template", "NVARCHAR(1024)", NL, nullptr},
                     IdProject,
                     LockedBy},
                    {"idbuilds"},
                    "CREATE INDEX buildsIndex ON builds(`idbuilds`, `order`, `name` collate NOCASE, `kind`, "
                    "`enabled`, `idproject`)"};

// The owner column is `idbuild`, whereas the key of builds is `idbuilds`. Such singular and plural
// pairs recur in the tables below, so check both names before writing a join.
const TTable BuildsMeta{"CreateTable_BuildsMeta",
                        "buildsmeta",
                        {Key, Value, Id("idbuild"), IdProject, LockedBy},
                        {"key", "idbuild"},
                        "CREATE INDEX buildsmetaIndex ON buildsmeta(`key` collate NOCASE, `idbuild`, `idproject`)"};

// Links builds to status rows. The pair is the key, so inserting the same pair twice fails.
const TTable BuildsStatus{"CreateTable_BuildsStatus",
                          "builds_status",
                          {Id("idbuild"), Id("idstatus"), IdProject, LockedBy},
                          {"idbuild", "idstatus"},
                          "CREATE INDEX builds_statusIndex ON builds_status(`idbuild`, `idstatus`, `idproject`)"};

// Refers to a tag by its name, since tags has no id column; renaming a tag has to be carried over
// to this table and to topics_tags. The key compares case exactly, so "Draft" and "draft" can both
// be stored for one build.
const TTable BuildsTags{
    "CreateTable_BuildsTags",
    "builds_tags",
    {Id("idbuild"), {"tagName", "NVARCHAR(255)", NN, nullptr}, IdProject, LockedBy},
    {"idbuild", "tagName"},
    "CREATE INDEX builds_tagsIndex ON builds_tags(`idbuild`, `tagName` collate NOCASE, `idproject`)"};

// `idparent` forms the tree. It may be NULL, and the schema does not check that the parent exists.
const TTable Keywords{
    "CreateTable_Keywords",
    "keywords",
    {Id("idkeywords"), Id("idparent", NL), {"caption", "NVARCHAR(255)", NL, nullptr}, IdProject, LockedBy},
    {"idkeywords"},
    "CREATE INDEX keywordsIndex ON keywords(`idkeywords`, `idparent`, `idproject`, `caption` collate NOCASE)"};

const TTable KeywordsMeta{
    "CreateTable_KeywordsMeta",
    "keywordsmeta",
    {Key, Value, Id("idkeywords"), IdProject, LockedBy},
    {"key", "idkeywords"},
    "CREATE INDEX keywordsmetaIndex ON keywordsmeta(`key` collate NOCASE, `idkeywords`, `idproject`)"};

// A row inserted without `kind` and `source` gets -1 in both. TBizLibraryItemsServerRules gives
// kind 4 a special meaning and sets `source` to 1 for it, so changes to these values must be made
// there too.
const TTable LibraryItems{"CreateTable_LibraryItems",
                          "libraryitems",
                          {Id("idlibraryitems"),
                           Id("idparent", NL),
                           {"caption", "NVARCHAR(45)", NL, nullptr},
                           {"extension", "NVARCHAR(16)", NL, nullptr},
                           {"urllink", "NVARCHAR(512)", NL, nullptr},
                           {"urlfile", "NVARCHAR(512)", NL, nullptr},
                           {"kind", "TINYINT", NL, "-1"},
                           {"source", "TINYINT", NL, "-1"},
                           IdProject,
                           LockedBy},
                          {"idlibraryitems"},
                          "CREATE INDEX libraryitemsIndex ON libraryitems(`idlibraryitems`, `idparent`, `kind`, "
                          "`idproject`, `caption` collate NOCASE)"};

const TTable LibraryItemsMeta{
    "CreateTable_LibraryItemsMeta",
    "libraryitemsmeta",
    {Key, Value, Id("idlibraryitem"), IdProject, LockedBy},
    {"key", "idlibraryitem"},
    "CREATE INDEX libraryitemsmetaIndex ON libraryitemsmeta(`key` collate NOCASE, `idlibraryitem`, `idproject`)"};

// Shares the key `idlibraryitems` with libraryitems, which limits an item to one content row and
// keeps the BLOB out of queries on libraryitems.
const TTable LibraryItemsContent{
    "CreateTable_LibraryItemsContent",
    "libraryitemscontent",
    {Id("idlibraryitems"), {"content", "BLOB", NL, nullptr}, IdProject, LockedBy},
    {"idlibraryitems"},
    "CREATE INDEX libraryitemscontentIndex ON libraryitemscontent(`idlibraryitems`, `idproject`)"};

// `order` and `color` have no default, so they are NULL when an insert omits them.
const TTable Status{"CreateTable_Status",
                    "status",
                    {Id("idstatus"),
                     {"caption", "NVARCHAR(255)", NL, nullptr},
                     {"order", "INT", NL, nullptr},
                     {"color", "INT", NL, nullptr},
                     IdProject,
                     LockedBy},
                    {"idstatus"},
                    "CREATE INDEX statusIndex ON status(`idstatus`, `caption` collate NOCASE, `order`, `idproject`)"};

// The name itself is the key, without the project, so a name can occur only once in the whole
// file.
const TTable Tags{"CreateTable_Tags",
                  "tags",
                  {{"name", "NVARCHAR(255)", NN, nullptr}, IdProject, LockedBy},
                  {"name"},
                  "CREATE INDEX tagsIndex ON tags(`name` collate NOCASE, `idproject`)"};

// The defaults of `kind` (0) and `iconindex` (-1) equal the values TBizTopicsServerRules puts in
// place of NULL; keep both sides in step. The two date columns have no default and are filled by
// those rules.
const TTable Topics{"CreateTable_Topics",
                    "topics",
                    {Id("idtopics"),
                     Id("idparent", NL),
                     {"order", "INT", NL, nullptr},
                     {"kind", "TINYINT", NL, "0"},
                     {"caption", "NVARCHAR(255)", NL, nullptr},
                     {"description", "NTEXT", NL, nullptr},
                     {"urllink", "NVARCHAR(1024)", NL, nullptr},
                     {"urlfile", "NVARCHAR(1024)", NL, nullptr},
                     {"urlcontent", "NVARCHAR(1024)", NL, nullptr},
                     {"headertext", "NTEXT", NL, nullptr},
                     {"headerkind", "TINYINT", NL, "0"},
                     {"footertext", "NTEXT", NL, nullptr},
                     {"footerkind", "TINYINT", NL, "0"},
                     {"helpid", "NVARCHAR(32)", NL, nullptr},
                     {"helpcontext", "INT", NL, nullptr},
                     {"visibility", "TINYINT", NL, "0"},
                     {"iconindex", "INT", NL, "-1"},
                     Id("idstatus", NL),
                     {"datecreated", "DATETIME", NL, nullptr},
                     {"datemodified", "DATETIME", NL, nullptr},
                     IdProject,
                     LockedBy},
                    {"idtopics"},
                    "CREATE INDEX topicsIndex ON topics(`idtopics`, `idparent`, `order`, `kind`, `helpid`, "
                    "`helpcontext`, `visibility`, `idstatus`, `idproject`)"};

const TTable TopicsMeta{"CreateTable_TopicsMeta",
                        "topicsmeta",
                        {Key, Value, Id("idtopic"), IdProject, LockedBy},
                        {"key", "idtopic"},
                        "CREATE INDEX topicsmetaIndex ON topicsmeta(`key` collate NOCASE, `idtopic`, `idproject`)"};

// Has the same key as topics, so a topic has at most one content row.
const TTable TopicsContent{"CreateTable_TopicsContent",
                           "topicscontent",
                           {Id("idtopics"), {"content", "BLOB", NL, nullptr}, IdProject, LockedBy},
                           {"idtopics"},
                           "CREATE INDEX topicscontentIndex ON topicscontent(`idtopics`, `idproject`)"};

// Has the same columns as topicsmeta, but its index starts with `idtopic` instead of `key`. SQLite
// can thus use it to find all properties of one topic, for which an index led by `key` is of
// little help.
const TTable TopicsProperties{
    "CreateTable_TopicsProperties",
    "topicsproperties",
    {Key, Value, Id("idtopic"), IdProject, LockedBy},
    {"key", "idtopic"},
    "CREATE INDEX topicspropertiesIndex ON topicsproperties(`idtopic`, `key` collate NOCASE, `idproject`)"};

const TTable TopicsTags{
    "CreateTable_TopicsTags",
    "topics_tags",
    {Id("idtopic"), {"tagName", "NVARCHAR(255)", NN, nullptr}, IdProject, LockedBy},
    {"idtopic", "tagName"},
    "CREATE INDEX topics_tagsIndex ON topics_tags(`idtopic`, `tagName` collate NOCASE, `idproject`)"};

// Links topics to keywords, each pair once. The index begins with `idtopic`, so it serves searches
// by topic rather than by keyword.
const TTable TopicsKeywords{
    "CreateTable_TopicsKeywords",
    "topics_keywords",
    {Id("idtopic"), Id("idkeyword"), IdProject, LockedBy},
    {"idtopic", "idkeyword"},
    "CREATE INDEX topics_keywordsIndex ON topics_keywords(`idtopic`, `idkeyword`, `idproject`)"};

}  // namespace

// These wrappers have the exact signature that RebuildTable expects for aCreate, so a migration
// step can pass one as a function pointer. They create the layout described above, so editing a
// table constant also changes what such a step produces.
void TVlxSvrMigrations::CreateTable_VlxMeta(TVlxDbConnection& c) { CreateTable(c, VlxMeta); }
void TVlxSvrMigrations::CreateTable_Projects(TVlxDbConnection& c) { CreateTable(c, Projects); }
void TVlxSvrMigrations::CreateTable_ProjectsMeta(TVlxDbConnection& c) { CreateTable(c, ProjectsMeta); }
void TVlxSvrMigrations::CreateTable_Builds(TVlxDbConnection& c) { CreateTable(c, Builds); }
void TVlxSvrMigrations::CreateTable_BuildsMeta(TVlxDbConnection& c) { CreateTable(c, BuildsMeta); }
void TVlxSvrMigrations::CreateTable_BuildsStatus(TVlxDbConnection& c) { CreateTable(c, BuildsStatus); }
void TVlxSvrMigrations::CreateTable_BuildsTags(TVlxDbConnection& c) { CreateTable(c, BuildsTags); }
void TVlxSvrMigrations::CreateTable_Keywords(TVlxDbConnection& c) { CreateTable(c, Keywords); }
void TVlxSvrMigrations::CreateTable_KeywordsMeta(TVlxDbConnection& c) { CreateTable(c, KeywordsMeta); }
void TVlxSvrMigrations::CreateTable_LibraryItems(TVlxDbConnection& c) { CreateTable(c, LibraryItems); }
void TVlxSvrMigrations::CreateTable_LibraryItemsMeta(TVlxDbConnection& c) { CreateTable(c, LibraryItemsMeta); }
void TVlxSvrMigrations::CreateTable_LibraryItemsContent(TVlxDbConnection& c) { CreateTable(c, LibraryItemsContent); }
void TVlxSvrMigrations::CreateTable_Status(TVlxDbConnection& c) { CreateTable(c, Status); }
void TVlxSvrMigrations::CreateTable_Tags(TVlxDbConnection& c) { CreateTable(c, Tags); }
void TVlxSvrMigrations::CreateTable_Topics(TVlxDbConnection& c) { CreateTable(c, Topics); }
void TVlxSvrMigrations::CreateTable_TopicsMeta(TVlxDbConnection& c) { CreateTable(c, TopicsMeta); }
void TVlxSvrMigrations::CreateTable_TopicsContent(TVlxDbConnection& c) { CreateTable(c, TopicsContent); }
void TVlxSvrMigrations::CreateTable_TopicsProperties(TVlxDbConnection& c) { CreateTable(c, TopicsProperties); }
void TVlxSvrMigrations::CreateTable_TopicsTags(TVlxDbConnection& c) { CreateTable(c, TopicsTags); }
void TVlxSvrMigrations::CreateTable_TopicsKeywords(TVlxDbConnection& c) { CreateTable(c, TopicsKeywords); }

// The first failure leaves the routine at once, and the tables created before it remain unless the
// caller rolls back. No table's SQL refers to another table, so SQLite itself does not depend on
// this order.
void TVlxSvrMigrations::CreateSchema(TVlxDbConnection& aConnection) {
  SvrLogged(QStringLiteral("TVlxSvrMigrations.CreateSchema"), [&] {
    CreateTable_VlxMeta(aConnection);
    CreateTable_Projects(aConnection);
    CreateTable_ProjectsMeta(aConnection);
    CreateTable_Builds(aConnection);
    CreateTable_BuildsMeta(aConnection);
    CreateTable_BuildsStatus(aConnection);
    CreateTable_BuildsTags(aConnection);
    CreateTable_Keywords(aConnection);
    CreateTable_KeywordsMeta(aConnection);
    CreateTable_LibraryItems(aConnection);
    CreateTable_LibraryItemsMeta(aConnection);
    CreateTable_LibraryItemsContent(aConnection);
    CreateTable_Status(aConnection);
    CreateTable_Tags(aConnection);
    CreateTable_Topics(aConnection);
    CreateTable_TopicsMeta(aConnection);
    CreateTable_TopicsContent(aConnection);
    CreateTable_TopicsProperties(aConnection);
    CreateTable_TopicsTags(aConnection);
    CreateTable_TopicsKeywords(aConnection);
  });
}

}  // namespace vlx::server
