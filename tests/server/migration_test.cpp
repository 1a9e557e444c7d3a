// Schema version, the migration runner and the two migration steps.
#include <gtest/gtest.h>

#include "server/migrations/svr_migration_v4tov5.h"
#include "server/migrations/svr_migration_v5tov6.h"
#include "server/migrations/svr_migrations.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

using M = TVlxSvrMigrations;

// Builds small project files from version 4 and version 5 fixtures, runs the migration on them and
// compares the outcome with a freshly created project. MakeFile and Migrate each open a connection
// of their own and drop it before returning, so a test that opens the file again sees what was
// really stored. The runner reports operation names to a probe, which the tests use both to record
// the order of work and to throw at a chosen point. The failure tests rely on this to show what
// stays in the file: nothing of a broken step, all of a committed one.
class MigrationTest : public ::testing::Test {
 protected:
  // Writes a fixture into a new file and leaves it closed.
  QString MakeFile(const char* aTables, const char* aRows, const QString& aExtra = {}) {
    // Counting up before use gives f1.vlx, f2.vlx and so on, so a test that loops over cases gets
    // a fresh file each time.
    const QString file = FFolder.File(QStringLiteral("f%1.vlx").arg(++FFiles));
    auto db = OpenDb(file);
    Exec(*db, QString::fromUtf8(aTables));
    if (aRows) Exec(*db, QString::fromUtf8(aRows));
    // Runs last because the extra statement may change or drop what the fixture has just made, as
    // "DROP TABLE libraryitemscontent" does.
    if (!aExtra.isEmpty()) Exec(*db, aExtra);
    return file;
  }
  // The reference is made by the real creation code rather than kept as a list here, so a change
  // to the new project schema also changes what the migrations must reach. The file name is fixed:
  // a second call in one test would aim at the same file.
  QStringList NewProjectSchema() {
    MakeNewProject(FFolder.File("reference.vlx"));
    return SchemaSnapshot(*OpenDb(FFolder.File("reference.vlx")));
  }
  // The starting version is read from the file itself, as the runner takes it as an argument and
  // does not get it from the test. An exception from the probe or from SQLite passes through to
  // the caller.
  static void Migrate(const QString& aFile, const TVlxMigrationProbe& aProbe = {}) {
    auto db = OpenDb(aFile);
    M::ApplyMigrations(*db, M::GetSchemaVersionFromDb(*db), aProbe);
  }
  // The name must match exactly; other operations go on undisturbed. The lambda keeps its own copy
  // of the name, since the probe is called after the argument's temporary string may be gone.
  static TVlxMigrationProbe FailAt(const QString& aOperation) {
    return [aOperation](const QString& aName) {
      if (aName == aOperation) throw rtl::Exception(QStringLiteral("injected failure"));
    };
  }
  // gtest builds a new fixture object for each test, so the folder and the counter are not shared
  // between tests.
  TTempFolder FFolder;
  int FFiles = 0;
};

// A missing row, NULL, text that is no number, empty text and a key in other case all give -1. The
// columns are declared without a type, so SQLite keeps '5000' as text and 6001 as an integer, and
// both have to be read.
TEST_F(MigrationTest, SchemaVersionReadsAsMinusOneUnlessAnInteger) {
  // The first case has no statement: MakeFile skips an empty extra, which leaves the table without
  // rows.
  const QList<QPair<QString, int>> cases{{"", -1},
                                         {"INSERT INTO vlxmeta VALUES ('SchemaVersion', NULL, NULL)", -1},
                                         {"INSERT INTO vlxmeta VALUES ('SchemaVersion', 'abc', NULL)", -1},
                                         {"INSERT INTO vlxmeta VALUES ('SchemaVersion', '', NULL)", -1},
                                         {"INSERT INTO vlxmeta VALUES ('schemaversion', '6000', NULL)", -1},
                                         {"INSERT INTO vlxmeta VALUES ('SchemaVersion', '5000', NULL)", 5000},
                                         {"INSERT INTO vlxmeta VALUES ('SchemaVersion', 6001, NULL)", 6001}};
  for (const auto& [sql, expected] : cases) {
    auto db = OpenDb(MakeFile("CREATE TABLE vlxmeta (key, value, lockedby)", nullptr, sql));
    EXPECT_EQ(M::GetSchemaVersionFromDb(*db), expected) << sql.toStdString();
  }
}

// The marker key is compared with case: the row 'vlxmig_lh42' changes nothing, only 'VlxMig_LH42'
// ends the need for the version 4 step. A missing project row gives an empty id, not an error.
TEST_F(MigrationTest, MarkerRowAndProjectId) {
  auto db = OpenDb(MakeFile(V4Tables, nullptr));
  EXPECT_TRUE(M::IsMigrationFromV4Needed(*db));
  EXPECT_EQ(M::GetProjectIdFromDb(*db), u"");
  Exec(*db, "INSERT INTO projectsmeta (key, value, idproject) VALUES ('vlxmig_lh42', '1', 'P')");
  EXPECT_TRUE(M::IsMigrationFromV4Needed(*db));
  Exec(*db, "INSERT INTO projectsmeta (key, value, idproject) VALUES ('VlxMig_LH42', '1', 'P')");
  EXPECT_FALSE(M::IsMigrationFromV4Needed(*db));
  Exec(*db, "INSERT INTO projects (idproject) VALUES ('P')");
  EXPECT_EQ(M::GetProjectIdFromDb(*db), u"P");
}

// A missing table is an error, unlike a missing row: -1 and the empty id are returned only when
// the table could be queried.
TEST_F(MigrationTest, AForeignDatabaseRaises) {
  auto db = OpenDb(MakeFile("CREATE TABLE other (x)", nullptr));
  EXPECT_THROW(M::GetSchemaVersionFromDb(*db), EVlxSqliteError);
  EXPECT_THROW(M::GetProjectIdFromDb(*db), EVlxSqliteError);
}

TEST_F(MigrationTest, NewerFileIsRefusedUntouched) {
  const QString file = FFolder.File("new.vlx");
  MakeNewProject(file);
  // Taken before the connection below is opened and compared after its scope has ended, so a write
  // made as late as the closing would still show.
  const QByteArray before = FileBytes(file);
  {
    auto db = OpenDb(file);
    try {
      // The file itself holds 6000. The refusal follows the version passed in, so no file from a
      // later version is needed here.
      M::ApplyMigrations(*db, 6001);
      FAIL() << "no error";
    } catch (const rtl::Exception& e) {
      // Expects the plain base class, not a derived one such as EVlxSqliteError.
      EXPECT_EQ(e.ClassName(), u"Exception");
      EXPECT_EQ(e.Message(),
                u"This project can't be opened as it has been edited with a newer version of Vellarix. "
                u"Please use a newer version of Vellarix to open this project.");
    }
    M::ApplyMigrations(*db, 6000);  // current: nothing to do
  }
  EXPECT_EQ(FileBytes(file), before);
}

TEST_F(MigrationTest, Version4FileBecomesANewProjectsSchema) {
  const QString file = MakeFile(V4Tables, V4Fixture);
  QStringList operations;
  // filter() matches part of a name, so the counts below cover both step classes whatever prefix
  // they report. Two of each means one for the step to 5000 and one for the step to 6000.
  Migrate(file, [&](const QString& aName) { operations << aName; });
  // Each step: its operations, the version, then the compaction after the commit.
  EXPECT_EQ(operations.filter("SaveSchemaVersion").size(), 2);
  EXPECT_EQ(operations.filter("VacuumDb").size(), 2);
  EXPECT_EQ(operations.first(), u"TVlxSvrMigrations_V4ToV5.Migrate_Table_VlxMeta");
  EXPECT_EQ(operations.last(), u"TVlxSvrMigration.VacuumDb");

  auto db = OpenDb(file);
  // Compares structure only; the tests that follow check the rows.
  EXPECT_EQ(SchemaSnapshot(*db), NewProjectSchema());
  EXPECT_EQ(M::GetSchemaVersionFromDb(*db), 6000);
  // Of two rows with one key the first stays (the others would break the new primary key).
  EXPECT_EQ(Rows(*db, "SELECT key, value FROM vlxmeta ORDER BY key"),
            (QStringList{"SchemaVersion|6000", "VlxVersion|4.9.0.0"}));
}

TEST_F(MigrationTest, Version4ProjectSettingsBuildsAndTags) {
  const QString file = MakeFile(V4Tables, V4Fixture);
  Migrate(file);
  auto db = OpenDb(file);
  EXPECT_EQ(Rows(*db, "SELECT key, value FROM projectsmeta ORDER BY key"),
            (QStringList{"StatusKw|first", "StyleTemplates|styles"}));
  EXPECT_EQ(
      Rows(*db, "SELECT idproject, author, iddefaulttopic, datecreated FROM projects"),
      QStringList{"AAAA0000000000000000000000000001|Ann|T1000000000000000000000000000001|2010-05-01 10:00:00.000"});
  // Reading by rowid shows the order of insertion: sorted without regard to case, so "A" comes
  // before "b", where each name appears once.
  EXPECT_EQ(Column(*db, "SELECT name FROM tags ORDER BY rowid"), (QStringList{"A", "b", "c"}));
  // Sorted by order; a build known by its name only is disabled, an odd enabled text enables.
  EXPECT_EQ(
      Rows(*db,
           "SELECT idbuilds, `order`, name, kind, enabled, output, template, idproject FROM builds "
           "ORDER BY rowid"),
      (QStringList{"B2000000000000000000000000000002|0|Only name||0|||AAAA0000000000000000000000000001",
                   "B1000000000000000000000000000001|1|Web|html|0|/out/web|webtpl|AAAA0000000000000000000000000001",
                   "B3000000000000000000000000000003|2|||-1|||AAAA0000000000000000000000000001"}));
  EXPECT_EQ(
      Rows(*db, "SELECT key, value, idbuild FROM buildsmeta ORDER BY key"),
      (QStringList{"Header_name|H|B1000000000000000000000000000001", "PageSize|A4|B1000000000000000000000000000001"}));
  // Only the first build has tags, and they refer to the project's tags by name, not by an id.
  EXPECT_EQ(Rows(*db, "SELECT idbuild, tagName FROM builds_tags ORDER BY rowid"),
            (QStringList{"B1000000000000000000000000000001|A", "B1000000000000000000000000000001|b"}));
}

TEST_F(MigrationTest, Version4TreesMetaAndContents) {
  const QString file = MakeFile(V4Tables, V4Fixture);
  Migrate(file);
  auto db = OpenDb(file);
  EXPECT_EQ(Rows(*db, "SELECT key, value FROM keywordsmeta"), QStringList{"note|kept"});
  EXPECT_EQ(Rows(*db, "SELECT key, value FROM libraryitemsmeta"), QStringList{"width|10"});
  EXPECT_EQ(Rows(*db, "SELECT key, value FROM topicsmeta"), QStringList{"other|kept"});
  // The chain shows the tree is kept: the second item hangs under the first, the first under the
  // root item, whose id and parent are the same as in a new project.
  EXPECT_EQ(Rows(*db, "SELECT idlibraryitems, idparent FROM libraryitems ORDER BY rowid"),
            (QStringList{"0DD8935649914C1C90BDAF93AE2E51BF|B83B441ACA1447F09375D76FE462A435",
                         "L1000000000000000000000000000001|0DD8935649914C1C90BDAF93AE2E51BF",
                         "L2000000000000000000000000000002|L1000000000000000000000000000001"}));
  // In the expected rows a database NULL is written as NULL, while empty text leaves nothing
  // between the bars. The two are not interchangeable here.
  EXPECT_EQ(Rows(*db, "SELECT idlibraryitems, hex(content), lockedby FROM libraryitemscontent"),
            QStringList{"L1000000000000000000000000000001|00FF00|NULL"});
  // Both forms of creation date must be expected afterwards: a plain number such as 40000.5 and a
  // full timestamp.
  EXPECT_EQ(
      Rows(*db, "SELECT idtopics, visibility, helpid, description, urlcontent, datecreated FROM topics ORDER BY rowid"),
      (QStringList{"923BBCA384CB4BD1B935C8C7AA8AB7CC|NULL|NULL|NULL|NULL|NULL",
                   "T1000000000000000000000000000001|1|first|NULL|NULL|40000.5",
                   "T2000000000000000000000000000002|2|NULL|NULL|NULL|2011-02-03 04:05:06.000"}));
  // quote() makes a blob readable as X'..' and keeps a topic without content apart from one with
  // an empty blob.
  EXPECT_EQ(Rows(*db, "SELECT idtopics, quote(content) FROM topicscontent ORDER BY rowid"),
            (QStringList{"923BBCA384CB4BD1B935C8C7AA8AB7CC|X'AA'", "T1000000000000000000000000000001|X'0102'",
                         "T2000000000000000000000000000002|NULL"}));
  // A listed tag that is no project tag goes.
  EXPECT_EQ(Rows(*db, "SELECT idtopic, tagName FROM topics_tags"), QStringList{"T1000000000000000000000000000001|b"});
  EXPECT_EQ(Count(*db, "topics_keywords"), 1);
  // The table is new in the second step, so it is there but has no rows.
  EXPECT_EQ(Count(*db, "topicsproperties"), 0);
  // The old status keeps its row without an order; the four defaults come beside it.
  EXPECT_EQ(Rows(*db, "SELECT caption, `order`, color FROM status ORDER BY rowid"),
            (QStringList{"Draft|NULL|255", "Complete|0|16777215", "Needs Review|1|15057820", "In Progress|2|6674943",
                         "Out of Date|3|255"}));
}

// Adding a column that exists is an error in SQLite, so the migration has to cope with a content
// table that already has lockedby, and must keep its row.
TEST_F(MigrationTest, Version4ContentTableThatAlreadyHasLockedBy) {
  const QString file =
      MakeFile(V4Tables, V4Fixture, "ALTER TABLE libraryitemscontent ADD COLUMN lockedby NVARCHAR(32) NULL");
  Migrate(file);
  auto db = OpenDb(file);
  EXPECT_EQ(M::GetSchemaVersionFromDb(*db), 6000);
  EXPECT_EQ(Count(*db, "libraryitemscontent"), 1);
  EXPECT_EQ(SchemaSnapshot(*db), NewProjectSchema());
}

TEST_F(MigrationTest, Version4FileWithoutContentTableGetsOne) {
  const QString file = MakeFile(V4Tables, V4Fixture, "DROP TABLE libraryitemscontent");
  // The sink has to exist before the migration starts, otherwise the warning would not be
  // recorded.
  TRecordingLogSink log;
  Migrate(file);
  EXPECT_TRUE(
      log.Entries.contains("warning Couldn't migrate libraryitemscontent table. Trying to re-create it instead..."));
  EXPECT_EQ(SchemaSnapshot(*OpenDb(file)), NewProjectSchema());
}

// The failure comes in the middle of the first step. Comparing bytes is stricter than comparing
// schema and rows: it shows that the work done before the failure was rolled back as a whole.
TEST_F(MigrationTest, FailingFirstStepLeavesTheFileUntouched) {
  const QString file = MakeFile(V4Tables, V4Fixture);
  const QByteArray before = FileBytes(file);
  TRecordingLogSink log;
  EXPECT_THROW(Migrate(file, FailAt("TVlxSvrMigrations_V4ToV5.Migrate_Table_TopicsKeywords")), rtl::Exception);
  EXPECT_TRUE(log.Entries.contains("error Migration failed"));
  EXPECT_EQ(FileBytes(file), before);
}

// The steps are committed one by one. The first step's result stays, with version 5000 and three
// builds, while topicsproperties and the default statuses, which belong to the second, are absent.
TEST_F(MigrationTest, FailingSecondStepStaysAtVersion5000AndResumes) {
  const QString file = MakeFile(V4Tables, V4Fixture);
  EXPECT_THROW(Migrate(file, FailAt("TVlxSvrMigrations_V5ToV6.Migrate_Table_Topics_Tags")), rtl::Exception);
  {
    auto db = OpenDb(file);
    EXPECT_EQ(M::GetSchemaVersionFromDb(*db), 5000);
    EXPECT_FALSE(db->TableNames().contains("topicsproperties"));
    EXPECT_EQ(Count(*db, "status"), 1);
    EXPECT_EQ(Count(*db, "builds"), 3);
  }
  Migrate(file);  // the next open with migration runs the second step only
  auto db = OpenDb(file);
  EXPECT_EQ(M::GetSchemaVersionFromDb(*db), 6000);
  // One old status and the four defaults, added once although the second step was started twice.
  EXPECT_EQ(Count(*db, "status"), 5);
  EXPECT_EQ(SchemaSnapshot(*db), NewProjectSchema());
}

// Compaction runs after the commit, so its failure reaches the caller although the file is already
// at 6000. The test starts from version 5 because there is just one compaction then; from version
// 4 the probe would throw after the first step.
TEST_F(MigrationTest, FailingCompactionKeepsTheCommittedStep) {
  const QString file = MakeFile(V5Tables, V5Fixture);
  EXPECT_THROW(Migrate(file, FailAt("TVlxSvrMigration.VacuumDb")), rtl::Exception);
  EXPECT_EQ(M::GetSchemaVersionFromDb(*OpenDb(file)), 6000);
}

TEST_F(MigrationTest, Version5FileBecomesANewProjectsSchema) {
  const QString file = MakeFile(V5Tables, V5Fixture);
  QStringList operations;
  Migrate(file, [&](const QString& aName) { operations << aName; });
  EXPECT_EQ(operations.filter("TVlxSvrMigrations_V4ToV5").size(), 0);
  auto db = OpenDb(file);
  EXPECT_EQ(SchemaSnapshot(*db), NewProjectSchema());
  EXPECT_EQ(M::GetSchemaVersionFromDb(*db), 6000);
  // SELECT * also pins the column order, from idtopics to lockedby.
  EXPECT_EQ(Rows(*db, "SELECT * FROM topics"),
            QStringList{"T1000000000000000000000000000001|923BBCA384CB4BD1B935C8C7AA8AB7CC|3|2|Link|NULL|http://x|"
                        "f.txt|NULL|head|1|foot|2|help-1|77|1|5|S1000000000000000000000000000001|"
                        "2015-01-02 03:04:05.000|2016-01-02 03:04:05.000|AAAA0000000000000000000000000001|NULL"});
  EXPECT_EQ(Rows(*db, "SELECT idbuild, tagName FROM builds_tags"), QStringList{"B1000000000000000000000000000001|Tag"});
  EXPECT_EQ(Rows(*db, "SELECT idtopic, tagName FROM topics_tags"), QStringList{"T1000000000000000000000000000001|Tag"});
  EXPECT_EQ(Rows(*db, "SELECT hex(content) FROM topicscontent"), QStringList{"5A5646"});
  // The old status and "Complete" both have order 0, so the order of statuses is not unique after
  // a migration.
  EXPECT_EQ(Rows(*db, "SELECT caption, `order`, color, idproject FROM status ORDER BY rowid"),
            (QStringList{"Draft|0|4242|AAAA0000000000000000000000000001",
                         "Complete|0|16777215|AAAA0000000000000000000000000001",
                         "Needs Review|1|15057820|AAAA0000000000000000000000000001",
                         "In Progress|2|6674943|AAAA0000000000000000000000000001",
                         "Out of Date|3|255|AAAA0000000000000000000000000001"}));
}

TEST_F(MigrationTest, Version5StatusCases) {
  struct TCase {
    const char* Name;
    QString Extra;
    QStringList Statuses;
  };
  // What counts is the id, not the caption: a row named 'Done' with the fixed id is enough to keep
  // the defaults out. Without a project row the defaults are still added, with an empty idproject
  // rather than NULL.
  const QList<TCase> cases{
      // The fixed "Complete" status is there: the defaults are there already and are not added again.
      {"complete present",
       "INSERT INTO status (idstatus, caption, `order`, color) VALUES ('921423C5A2124942A3A5AD9457115AB4', 'Done', 1, "
       "7)",
       {"Draft|0|AAAA0000000000000000000000000001", "Done|1|NULL"}},
      {"no project row",
       "DELETE FROM projects",
       {"Draft|0|AAAA0000000000000000000000000001", "Complete|0|", "Needs Review|1|", "In Progress|2|",
        "Out of Date|3|"}},
  };
  for (const TCase& c : cases) {
    const QString file = MakeFile(V5Tables, V5Fixture, c.Extra);
    Migrate(file);
    auto db = OpenDb(file);
    EXPECT_EQ(M::GetSchemaVersionFromDb(*db), 6000) << c.Name;
    EXPECT_EQ(Rows(*db, "SELECT caption, `order`, idproject FROM status ORDER BY rowid"), c.Statuses) << c.Name;
  }
}

// The step creates topicsproperties itself, so a table of that name makes it fail, and its other
// changes must go too.
TEST_F(MigrationTest, Version5WithTopicPropertiesRollsBack) {
  const QString file = MakeFile(V5Tables, V5Fixture, "CREATE TABLE topicsproperties (x)");
  const QByteArray before = FileBytes(file);
  EXPECT_THROW(Migrate(file), EVlxSqliteError);
  EXPECT_EQ(FileBytes(file), before);
}

TEST(MigrationLists, SortedUniqueList) {
  // "A" and "a" count as one entry and the spelling met first stays, so four pieces give three.
  EXPECT_EQ(TVlxSvrMigration::SortedUniqueList("b|A|a|c", u'|'), (QStringList{"A", "b", "c"}));
  // Pieces are not trimmed: " x " and "x" stay two entries, and the leading space sorts first. The
  // empty piece between the two commas is dropped.
  EXPECT_EQ(TVlxSvrMigration::SortedUniqueList(" x , y,,x", u','), (QStringList{" x ", " y", "x"}));
  EXPECT_EQ(TVlxSvrMigration::SortedUniqueList("", u'|'), QStringList());
}

}  // namespace
}  // namespace vlx::server::test
