// A new project file: its schema and initial content, and the creation's failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/migrations/svr_migrations.h"
#include "server/server_version.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

// Checks what creating a project writes, from tables, columns and indexes to the first rows, and
// what is left when creation fails. The fixture makes one new project per test and keeps it open,
// while the free tests at the end make their own files, because they compare two projects or put
// an obstacle in the way. This list drives the loops over tables and must stay in the order
// TableNames gives, where "builds_status" comes before "buildsmeta". The last tests call the
// creation routines one at a time, which shows which of them guards its work with a transaction
// and which leaves that to its caller.
const QStringList AllTables{"builds",
                            "builds_status",
                            "builds_tags",
                            "buildsmeta",
                            "keywords",
                            "keywordsmeta",
                            "libraryitems",
                            "libraryitemscontent",
                            "libraryitemsmeta",
                            "projects",
                            "projectsmeta",
                            "status",
                            "tags",
                            "topics",
                            "topics_keywords",
                            "topics_tags",
                            "topicscontent",
                            "topicsmeta",
                            "topicsproperties",
                            "vlxmeta"};

class NewProjectTest : public ::testing::Test {
 protected:
  // Runs before each test, so a test may write to its project without disturbing the others. The
  // returned id is the one the rows are later checked against.
  void SetUp() override {
    FProjectId = MakeNewProject(FFolder.File("new.vlx"));
    FDb = OpenDb(FFolder.File("new.vlx"));
  }
  TTempFolder FFolder;
  QString FProjectId;
  // Declared after the folder on purpose of order: members are destroyed in reverse, so the
  // connection goes before the folder that holds its file.
  std::unique_ptr<TVlxDbConnection> FDb;
};

TEST_F(NewProjectTest, HoldsExactlyTheInitialRows) {
  EXPECT_EQ(FDb->TableNames(), AllTables);
  // Only tables with rows are listed. The loop expects 0 for the other thirteen, so a new initial
  // row in one of them fails here until it is added.
  const QList<QPair<QString, qint64>> counts{{"vlxmeta", 2},       {"projects", 1}, {"builds", 7}, {"keywords", 1},
                                             {"libraryitems", 21}, {"status", 4},   {"topics", 1}};
  for (const QString& table : AllTables) {
    qint64 expected = 0;
    for (const auto& [name, count] : counts)
      if (name == table) expected = count;
    EXPECT_EQ(Count(*FDb, table), expected) << table.toStdString();
  }
  // Every row but vlxmeta's belongs to the new project.
  for (const QString& table : AllTables) {
    // vlxmeta has no idproject column, so the query below would raise an error on it.
    if (table == u"vlxmeta") continue;
    // IS NOT treats NULL as an ordinary value, so a row without a project id is counted as well.
    // With <> the comparison would give NULL and the row would slip through.
    EXPECT_EQ(
        Scalar(*FDb, QStringLiteral("SELECT count(*) FROM `%1` WHERE idproject IS NOT '%2'").arg(table, FProjectId)),
        u"0")
        << table.toStdString();
  }
}

TEST_F(NewProjectTest, VersionRowsAndProject) {
  // The value column is NTEXT, which gives it text affinity in SQLite: the version is stored as
  // the text 6000, and GetSchemaVersionFromDb has to turn it into a number.
  EXPECT_EQ(Rows(*FDb, "SELECT key, value, typeof(value) FROM vlxmeta ORDER BY rowid"),
            (QStringList{"SchemaVersion|6000|text", "VlxVersion|" + ServerVersionString() + "|text"}));
  EXPECT_EQ(TVlxSvrMigrations::GetSchemaVersionFromDb(*FDb), 6000);
  EXPECT_EQ(TVlxSvrMigrations::GetProjectIdFromDb(*FDb), FProjectId);
  EXPECT_EQ(FProjectId.size(), 32);
  // <Dates> and <Authors> are stored literally, not filled in at creation. Author, default topic
  // and creation date start as NULL.
  EXPECT_EQ(
      Rows(*FDb, "SELECT copyright, version, language, charset, author, iddefaulttopic, datecreated FROM projects"),
      QStringList{
          QStringLiteral("Copyright \u00A9 <Dates> by <Authors>. All Rights Reserved.|1.0|1033|0|NULL|NULL|NULL")});
}

TEST_F(NewProjectTest, BuildsKeywordsTopic) {
  // The name is empty text, not NULL, whereas output and template are NULL, which the two IS NULL
  // columns show as 1.
  EXPECT_EQ(
      Rows(*FDb, "SELECT `order`, kind, name, enabled, output IS NULL, template IS NULL FROM builds ORDER BY rowid"),
      (QStringList{"0|chm||-1|1|1", "1|html||-1|1|1", "2|word||-1|1|1", "3|pdf||-1|1|1", "4|epub||-1|1|1",
                   "5|mobi||-1|1|1", "6|qthelp||-1|1|1"}));
  // Seven distinct ids of full length, so no two builds of a project share one.
  EXPECT_EQ(Scalar(*FDb, "SELECT count(DISTINCT idbuilds) FROM builds WHERE length(idbuilds) = 32"), u"7");
  EXPECT_EQ(Rows(*FDb, "SELECT idkeywords, idparent, caption FROM keywords"),
            QStringList{"C674637898DE49E3BB4167F6BFCE2FEB|B83B441ACA1447F09375D76FE462A435|Project keywords"});
  // The root topic names the same parent id as the root keyword and the root library item.
  EXPECT_EQ(Rows(*FDb,
                 "SELECT idtopics, idparent, `order`, caption, kind, headerkind, footerkind, visibility, iconindex "
                 "FROM topics"),
            QStringList{"923BBCA384CB4BD1B935C8C7AA8AB7CC|B83B441ACA1447F09375D76FE462A435|-9999|"
                        "Title of this help project|0|0|0|0|-1"});
}

TEST_F(NewProjectTest, LibraryItems) {
  const QStringList rows = Rows(*FDb,
                                "SELECT idlibraryitems, idparent, caption, kind, source FROM libraryitems "
                                "ORDER BY rowid");
  // Has to be an ASSERT: the lines below index up to rows[20], which must not be reached with a
  // shorter list.
  ASSERT_EQ(rows.size(), 21);
  // Samples at the start, middle and end fix the order of insertion, and the count at the end
  // covers the kind, source and parent of all twenty items below the root.
  EXPECT_EQ(rows[0], u"0DD8935649914C1C90BDAF93AE2E51BF|B83B441ACA1447F09375D76FE462A435|Library items|-1|-1");
  EXPECT_EQ(rows[1], u"B9235B49A5C64DEEAD6502F78F73EC3D|0DD8935649914C1C90BDAF93AE2E51BF|Project Title|4|1");
  EXPECT_EQ(rows[13], u"48024B1A532C487987F5A4AC6F9F5148|0DD8935649914C1C90BDAF93AE2E51BF|Current Date/Time|4|1");
  EXPECT_EQ(rows[20], u"09911E0E49C44D75A706105FB8797E5A|0DD8935649914C1C90BDAF93AE2E51BF|Year - long|4|1");
  EXPECT_EQ(Scalar(*FDb,
                   "SELECT count(*) FROM libraryitems WHERE kind = 4 AND source = 1 AND "
                   "idparent = '0DD8935649914C1C90BDAF93AE2E51BF' AND extension IS NULL"),
            u"20");
}

TEST_F(NewProjectTest, StatusesWithTheirColours) {
  const QStringList rows = Rows(*FDb, "SELECT `order`, caption, color FROM status ORDER BY rowid");
  EXPECT_EQ(rows, (QStringList{"0|Complete|16777215", "1|Needs Review|15057820", "2|In Progress|6674943",
                               "3|Out of Date|255"}));
  // This id must not change: the migration from version 5 looks for it to decide whether a file
  // already has the default statuses.
  EXPECT_EQ(Scalar(*FDb, "SELECT idstatus FROM status WHERE caption = 'Complete'"),
            u"921423C5A2124942A3A5AD9457115AB4");
}

TEST_F(NewProjectTest, TwentyIndexesByName) {
  // Leaves out the indexes SQLite makes by itself for primary keys, whose names start with
  // sqlite_. What remains is one index per table, named after the table with "Index" added.
  EXPECT_EQ(
      Column(*FDb, "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
      (QStringList{"buildsIndex",
                   "builds_statusIndex",
                   "builds_tagsIndex",
                   "buildsmetaIndex",
                   "keywordsIndex",
                   "keywordsmetaIndex",
                   "libraryitemsIndex",
                   "libraryitemscontentIndex",
                   "libraryitemsmetaIndex",
                   "projectsIndex",
                   "projectsmetaIndex",
                   "statusIndex",
                   "tagsIndex",
                   "topicsIndex",
                   "topics_keywordsIndex",
                   "topics_tagsIndex",
                   "topicscontentIndex",
                   "topicsmetaIndex",
                   "topicspropertiesIndex",
                   "vlxmetaIndex"}));
  // SQLite stores the text of a CREATE statement nearly as it was given, so the odd spaces around
  // the commas are part of the comparison.
  EXPECT_EQ(Scalar(*FDb, "SELECT sql FROM sqlite_master WHERE name = 'vlxmeta'"),
            u"CREATE TABLE `vlxmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,`lockedby` NVARCHAR(32) NULL "
            u",PRIMARY KEY (`key`) )");
  // The key is indexed without regard to case here, although the primary key of vlxmeta tells case
  // apart.
  EXPECT_EQ(Scalar(*FDb, "SELECT sql FROM sqlite_master WHERE name = 'topicspropertiesIndex'"),
            u"CREATE INDEX topicspropertiesIndex ON topicsproperties(`idtopic`, `key` collate NOCASE, `idproject`)");
}

TEST_F(NewProjectTest, ColumnsInOrderAndLockedByLast) {
  const QList<QPair<QString, QString>> tables{
      {"projects",
       "idproject author summary copyright comment version language charset iddefaulttopic datecreated "
       "datemodified lockedby"},
      {"topics",
       "idtopics idparent order kind caption description urllink urlfile urlcontent headertext headerkind "
       "footertext footerkind helpid helpcontext visibility iconindex idstatus datecreated datemodified "
       "idproject lockedby"},
      {"libraryitems", "idlibraryitems idparent caption extension urllink urlfile kind source idproject lockedby"},
      {"builds", "idbuilds order name kind enabled output template idproject lockedby"},
      {"libraryitemsmeta", "key value idlibraryitem idproject lockedby"},
      {"topics_tags", "idtopic tagName idproject lockedby"},
  };
  for (const auto& [table, expected] : tables) {
    QStringList names;
    for (const TVlxDbFieldInfo& field : FDb->TableFields(table)) names << field.Name;
    EXPECT_EQ(names.join(u' '), expected);
  }
  // The tables above are a selection spelled out in full; this rule holds for all twenty.
  for (const QString& table : AllTables) EXPECT_EQ(FDb->TableFields(table).last().Name, u"lockedby");
}

TEST_F(NewProjectTest, ConstraintsOfTheMetaTables) {
  // Keys are unique with case; the owner column of projectsmeta and topicsmeta is required.
  Exec(*FDb, "INSERT INTO vlxmeta (key, value) VALUES ('schemaversion', 'x')");
  // The count ignores case to find both rows, 'SchemaVersion' and 'schemaversion'. That the second
  // could be inserted at all shows the primary key compares with case.
  EXPECT_EQ(Scalar(*FDb, "SELECT count(*) FROM vlxmeta WHERE key = 'SchemaVersion' COLLATE NOCASE"), u"2");
  for (const char* sql : {"INSERT INTO projectsmeta (key, value) VALUES ('a', 'b')",
                          "INSERT INTO topicsmeta (key, value) VALUES ('a', 'b')"}) {
    // Caught by hand instead of with EXPECT_THROW, because the error code matters: it must be the
    // missing owner column and not some other constraint.
    try {
      Exec(*FDb, QString::fromLatin1(sql));
      ADD_FAILURE() << sql;
    } catch (const EVlxSqliteError& e) {
      EXPECT_EQ(e.ErrorCode(), SQLITE_CONSTRAINT_NOTNULL) << sql;
    }
  }
}

TEST(NewProject, TwoProjectsShareOnlyTheFixedIds) {
  TTempFolder folder;
  const QString first = MakeNewProject(folder.File("a.vlx")), second = MakeNewProject(folder.File("b.vlx"));
  EXPECT_NE(first, second);
  auto a = OpenDb(folder.File("a.vlx"));
  auto b = OpenDb(folder.File("b.vlx"));
  // UNION ALL keeps repeated ids, so the list has one entry per row: 7 builds, 4 statuses, 21
  // library items, 1 topic and 1 keyword, 34 in all.
  const QString ids = QStringLiteral(
      "SELECT idbuilds FROM builds UNION ALL SELECT idstatus FROM status UNION ALL SELECT idlibraryitems FROM "
      "libraryitems UNION ALL SELECT idtopics FROM topics UNION ALL SELECT idkeywords FROM keywords");
  QStringList idsA = Column(*a, ids), idsB = Column(*b, ids);
  QStringList shared;
  for (const QString& id : idsA)
    if (idsB.contains(id)) shared << id;
  // 21 library items, the root topic and keyword, the "Complete" status.
  EXPECT_EQ(shared.size(), 24);
  EXPECT_TRUE(shared.contains(u"921423C5A2124942A3A5AD9457115AB4"));
  // 34 less the 24 shared leaves 10: the seven builds and the three statuses other than
  // "Complete", which get new ids in each project.
  EXPECT_EQ(idsA.size() - shared.size(), 7 + 3);
}

// CreateSchema opens no transaction of its own: the three tables made before builds stay after the
// error. A caller that wants all or nothing has to supply the transaction, as CreateProjectContent
// does.
TEST(NewProject, CreateSchemaStopsAtAnExistingTable) {
  TTempFolder folder;
  auto db = OpenDb(folder.File("p.vlx"));
  Exec(*db, "CREATE TABLE builds (x)");
  EXPECT_THROW(TVlxSvrMigrations::CreateSchema(*db), EVlxSqliteError);
  EXPECT_EQ(db->TableNames(), (QStringList{"builds", "projects", "projectsmeta", "vlxmeta"}));
}

TEST(NewProject, FailedCreationLeavesNothingBehind) {
  // Schema and content are written in one transaction: a failure (here a table in the way, late
  // in the list) leaves the file as it was, so removing and recreating it is safe.
  TTempFolder folder;
  auto db = OpenDb(folder.File("p.vlx"));
  Exec(*db, "CREATE TABLE topics_keywords (x)");
  TRecordingLogSink log;
  EXPECT_THROW(TVlxSvrMigrations::CreateProjectContent(*db), EVlxSqliteError);
  // The connection must be usable again, so the transaction has to be ended and not merely
  // abandoned by the exception.
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(db->TableNames(), QStringList{"topics_keywords"});
  // The log names the operation that failed, and exactly once, even though the error passes
  // through several levels on its way out.
  EXPECT_TRUE(log.Entries.filter("TVlxSvrMigrations.CreateTable_TopicsKeywords").size() == 1)
      << log.Entries.join('\n').toStdString();
}

TEST(NewProject, InitialContentTwiceFailsOnTheFirstRow) {
  TTempFolder folder;
  MakeNewProject(folder.File("p.vlx"));
  auto db = OpenDb(folder.File("p.vlx"));
  try {
    TVlxSvrMigrations::InsertInitialContent(*db);
    FAIL() << "no error";
  } catch (const EVlxSqliteError& e) {
    // The clash is on a primary key, as some initial rows have fixed keys; the unchanged counts
    // below show that no second project row was added before it.
    EXPECT_EQ(e.ErrorCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
  }
  EXPECT_EQ(Count(*db, "vlxmeta"), 2);
  EXPECT_EQ(Count(*db, "projects"), 1);
  // The status routine alone fails on the fixed "Complete" row and writes nothing.
  EXPECT_THROW(TVlxSvrMigrations::InsertContent_Status(*db, "X"), EVlxSqliteError);
  // "Complete" is inserted first of the four, so the routine stops before it can add a second copy
  // of the others, which get new ids and would not clash.
  EXPECT_EQ(Count(*db, "status"), 4);
}

}  // namespace
}  // namespace vlx::server::test
