/*
 * Gives the server tests a small layer over the project database: opening files, running SQL, and
 * turning results or a whole schema into strings that one equality check can compare. The query
 * helpers borrow a connection that the caller owns, step a prepared statement and copy the text
 * out, so nothing they return depends on the statement. The second half holds SQL scripts for two
 * older layouts, and each fixture script only inserts, so its matching tables script has to run
 * first. The version-4 rows include repeated meta keys and links to absent parents, which that
 * layout accepts because its meta tables have no primary key.
 */
#include "tests/server/server_test_support.h"

#include <QFile>
#include <algorithm>

#include "server/migrations/svr_migrations.h"

namespace vlx::server::test {

// The caller owns the connection through the returned pointer, and the other helpers take it by
// reference, so the pointer has to outlive every call made with it.
std::unique_ptr<TVlxDbConnection> OpenDb(const QString& aFileName) {
  return TVlxDbDriver::Connect(TVlxDbDriver::ProjectConnectionString(aFileName));
}

// Runs on the underlying database object instead of through Prepare, and hands nothing back. Use
// Scalar, Column or Rows when a statement's result matters.
void Exec(TVlxDbConnection& aConnection, const QString& aSql) { aConnection.Database().Exec(aSql); }

// Steps the statement once, so further rows are ignored; a query that can match several rows needs
// an ORDER BY to give a predictable answer.
QString Scalar(TVlxDbConnection& aConnection, const QString& aSql) {
  TVlxSqliteStatement query = aConnection.Prepare(aSql);
  // Unlike Column and Rows, this makes no ColumnIsNull test, so a NULL value is not marked with
  // the text "NULL" here. Use one of those two where a test must tell NULL from text.
  return query.Step() ? query.ColumnText(0) : QString();
}

// The name goes between backticks, which SQLite accepts as identifier quotes, so names that are
// also SQL keywords work, while a name that itself contains a backtick does not.
qint64 Count(TVlxDbConnection& aConnection, const QString& aTable) {
  // count(*) gives exactly one row even for an empty table, so Scalar has a number to return: a
  // table with three rows gives "3", which becomes 3. Text that is not a number would convert to
  // 0.
  return Scalar(aConnection, QStringLiteral("SELECT count(*) FROM `%1`").arg(aTable)).toLongLong();
}

// Keeps the order in which the query delivers its rows, so a test that compares whole lists should
// sort in SQL. A row holding 1, NULL and 'x' becomes "1|NULL|x". The separator is not escaped and
// a text value 'NULL' looks like a real NULL, so choose columns where neither can be confused. No
// rows give an empty list.
QStringList Rows(TVlxDbConnection& aConnection, const QString& aSql) {
  QStringList result;
  TVlxSqliteStatement query = aConnection.Prepare(aSql);
  // Step has to come before the first column read, because a freshly prepared statement is not yet
  // on a row.
  while (query.Step()) {
    QStringList fields;
    // The width comes from the statement itself, so the same loop serves any select list,
    // including one written with an asterisk.
    for (int i = 0; i < query.ColumnCount(); ++i)
      fields << (query.ColumnIsNull(i) ? QStringLiteral("NULL") : query.ColumnText(i));
    result << fields.join(u'|');
  }
  return result;
}

// For a query with a single column this gives the same list as Rows. With more columns the rest is
// dropped, so a query may select extra ones without changing the result.
QStringList Column(TVlxDbConnection& aConnection, const QString& aSql) {
  QStringList result;
  // Column 0 is tested for NULL before its text is read, so that a NULL and an empty string stay
  // different in the list.
  TVlxSqliteStatement query = aConnection.Prepare(aSql);
  while (query.Step()) result << (query.ColumnIsNull(0) ? QStringLiteral("NULL") : query.ColumnText(0));
  return result;
}

// Describes the structure through field and index information rather than the stored CREATE text,
// so two files compare equal even if their statements differ in spacing or line breaks. Rows are
// not looked at, only tables, columns and indexes.
QStringList SchemaSnapshot(TVlxDbConnection& aConnection) {
  QStringList lines;
  // Columns stay in the order TableFields reports them, since only the finished lines are sorted
  // later. Two tables with the same columns in a different order therefore give different
  // snapshots.
  for (const QString& table : aConnection.TableNames()) {
    QStringList columns;
    // Parts that do not apply become empty strings, so a field named key of type NVARCHAR(255)
    // that is not null, has no default and has key index 1 gives "key NVARCHAR(255) NOT NULL
    // KEY1". An index of 0 adds nothing, and a default of 1033 adds " DEFAULT 1033". The number
    // after KEY makes the column order within a composite key part of the comparison.
    for (const TVlxDbFieldInfo& f : aConnection.TableFields(table))
      columns << QStringLiteral("%1 %2%3%4%5")
                     .arg(f.Name, f.DeclaredType, f.NotNull ? QStringLiteral(" NOT NULL") : QString(),
                          f.DefaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + f.DefaultValue,
                          f.PrimaryKeyIndex ? QStringLiteral(" KEY%1").arg(f.PrimaryKeyIndex) : QString());
    // Passing both strings to one arg call replaces the markers in a single pass, so a percent
    // sign with a digit inside a column's default value is not taken for a marker.
    lines << QStringLiteral("table %1 (%2)").arg(table, columns.join(QStringLiteral(", ")));
  }
  // SQLite creates indexes with the sqlite_autoindex prefix for PRIMARY KEY and UNIQUE
  // constraints. They are left out because their names are generated and the KEY parts already
  // describe the primary key; a UNIQUE constraint inside a table definition is thus not part of
  // the snapshot.
  const QStringList indexes =
      Rows(aConnection,
           QStringLiteral(
               "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%'"));
  // Rows has already collected the complete list, so the statement over sqlite_master is finished
  // before the loop prepares another one for each index.
  for (const QString& row : indexes) {
    // Each row arrives as "name|table", so parts[0] is the index and parts[1] its table. This
    // relies on index names without a "|" in them.
    const QStringList parts = row.split(u'|');
    // index_xinfo also reports columns that SQLite appends to the index, such as the rowid; key =
    // 1 keeps the ones the index was declared with. Sorting by seqno preserves their declared
    // order, which decides what lookups the index can serve. The collation is selected too, so an
    // index that ignores letter case differs from a plain one: vlxmetaIndex gives "key|NOCASE" in
    // the version-5 tables and "key|BINARY" in the version-4 ones.
    const QStringList columns = Rows(
        aConnection,
        QStringLiteral("SELECT name, coll FROM pragma_index_xinfo('%1') WHERE key = 1 ORDER BY seqno").arg(parts[0]));
    // With the version-5 tables, one resulting line is "index vlxmetaIndex on vlxmeta
    // (key|NOCASE)".
    lines << QStringLiteral("index %1 on %2 (%3)").arg(parts[0], parts[1], columns.join(QStringLiteral(", ")));
  }
  // The index query has no ORDER BY, and tables and indexes may have been created in another
  // sequence in the other file. Sorting removes that difference, so a file built by upgrading can
  // match one built from scratch. It also puts the index lines ahead of the table lines.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Lets a test check whether a file changed at all, byte for byte. A file that cannot be opened
// gives an empty array, just like an empty file, so a comparison should also make sure that the
// bytes are not empty. Only the named file is read: changes that SQLite still keeps in a separate
// write-ahead log are not in the result.
QByteArray FileBytes(const QString& aFileName) {
  QFile file(aFileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the content with the server's own migration code and not with the scripts below, so the
// file has the layout that code creates for new projects.
QString MakeNewProject(const QString& aFileName) {
  // The connection belongs to this function and is released on return, after the id has been
  // obtained. A test that wants to look inside the file opens its own with OpenDb.
  auto db = OpenDb(aFileName);
  return TVlxSvrMigrations::CreateProjectContent(*db);
}

// ---- fixtures, from the layouts of the older files ----

const char* const V4Tables = R"SQL(
CREATE TABLE `vlxmeta` (`key` NVARCHAR(255) NOT NULL, `value` NTEXT NULL, `lockedby` NVARCHAR(32) NULL);
CREATE INDEX vlxmetaIndex ON vlxmeta(`key`);
CREATE TABLE `projects` (`idproject` NVARCHAR(32) NOT NULL, `author` NVARCHAR(255) NULL,
  `summary` NVARCHAR(255) NULL, `copyright` NVARCHAR(255) NULL, `comment` NTEXT NULL, `version` NVARCHAR(20) NULL,
  `language` INT NULL DEFAULT 1033, `charset` INT NULL DEFAULT 0, `iddefaulttopic` NVARCHAR(32) NULL,
  `datecreated` DATETIME NULL, `datemodified` DATETIME NULL, `lockedby` NVARCHAR(32) NULL, PRIMARY KEY (`idproject`));
CREATE INDEX projectsIndex ON projects(`idproject`);
CREATE TABLE `projectsmeta` (`key` NVARCHAR(255) NOT NULL, `value` NTEXT NULL, `idproject` NVARCHAR(32) NOT NULL,
  `lockedby` NVARCHAR(32) NULL);
CREATE INDEX projectsmetaIndex ON projectsmeta(`key`, `idproject`);
CREATE TABLE `keywords` (`idkeywords` NVARCHAR(32) NOT NULL, `idparent` NVARCHAR(32) NULL,
  `caption` NVARCHAR(255) NULL, `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL, PRIMARY KEY (`idkeywords`));
CREATE INDEX keywordsIndex ON keywords(`idkeywords`, `idparent`);
CREATE TABLE `keywordsmeta` (`key` NVARCHAR(255) NOT NULL, `value` NTEXT NULL, `idkeywords` NVARCHAR(32) NOT NULL,
  `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL);
CREATE INDEX keywordsmetaIndex ON keywordsmeta(`key`, `idkeywords`);
CREATE TABLE `libraryitems` (`idlibraryitems` NVARCHAR(32) NOT NULL, `idparent` NVARCHAR(32) NULL,
  `caption` NVARCHAR(45) NULL, `extension` NVARCHAR(16) NULL, `urllink` NVARCHAR(512) NULL,
  `urlfile` NVARCHAR(512) NULL, `kind` TINYINT NULL DEFAULT -1, `source` TINYINT NULL DEFAULT -1,
  `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL, PRIMARY KEY (`idlibraryitems`));
CREATE INDEX libraryitemsIndex ON libraryitems(`idlibraryitems`, `idparent`);
CREATE TABLE `libraryitemsmeta` (`key` NVARCHAR(255) NOT NULL, `value` NTEXT NULL,
  `idlibraryitem` NVARCHAR(32) NOT NULL, `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL);
CREATE INDEX libraryitemsmetaIndex ON libraryitemsmeta(`key`, `idlibraryitem`);
CREATE TABLE `libraryitemscontent` (`idlibraryitems` NVARCHAR(32) NOT NULL, `content` BLOB NULL,
  `idproject` NVARCHAR(32) NULL, PRIMARY KEY (`idlibraryitems`));
CREATE INDEX libraryitemscontentIndex ON libraryitemscontent(`idlibraryitems`, `idproject`);
CREATE TABLE `status` (`idstatus` NVARCHAR(32) NOT NULL, `caption` NVARCHAR(255) NULL, `color` INT NULL,
  `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL, PRIMARY KEY (`idstatus`));
CREATE INDEX statusIndex ON status(`idstatus`);
CREATE TABLE `topics` (`idtopics` NVARCHAR(32) NOT NULL, `idparent` NVARCHAR(32) NULL, `order` INT NULL,
  `kind` TINYINT NULL DEFAULT 0, `caption` NVARCHAR(255) NULL, `content` BLOB NULL, `urllink` NVARCHAR(1024) NULL,
  `urlfile` NVARCHAR(1024) NULL, `headertext` NTEXT NULL, `headerkind` TINYINT NULL DEFAULT 0, `footertext` NTEXT NULL,
  `footerkind` TINYINT NULL DEFAULT 0, `helpid` NVARCHAR(32) NULL, `helpcontext` INT NULL,
  `isvisible` TINYINT NULL DEFAULT 0, `iconindex` INT NULL DEFAULT -1, `idstatus` NVARCHAR(32) NULL,
  `datecreated` DATETIME NULL, `datemodified` DATETIME NULL, `idproject` NVARCHAR(32) NULL,
  `lockedby` NVARCHAR(32) NULL, PRIMARY KEY (`idtopics`));
CREATE INDEX topicsIndex ON topics(`idtopics`, `idparent`, `order`);
CREATE TABLE `topicsmeta` (`key` NVARCHAR(255) NOT NULL, `value` NTEXT NULL, `idtopic` NVARCHAR(32) NOT NULL,
  `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL);
CREATE INDEX topicsmetaIndex ON topicsmeta(`key`, `idtopic`);
CREATE TABLE `topics_keywords` (`idtopic` NVARCHAR(32) NOT NULL, `idkeyword` NVARCHAR(32) NOT NULL,
  `idproject` NVARCHAR(32) NULL, `lockedby` NVARCHAR(32) NULL, PRIMARY KEY (`idtopic`, `idkeyword`));
CREATE INDEX topics_keywordsIndex ON topics_keywords(`idtopic`, `idkeyword`);
)SQL";

// Ids: P project, K1 keyword, L1/L2 library items, S1 status, T1/T2 topics, B1..B3 builds.
const char* const V4Fixture = R"SQL(
INSERT INTO vlxmeta (key, value) VALUES ('SchemaVersion', '4900'), ('VlxVersion', '4.9.0.0'),
  ('VlxVersion', '4.9.1.0');
INSERT INTO projects (idproject, author, copyright, version, datecreated)
  VALUES ('AAAA0000000000000000000000000001', 'Ann', 'Copyright Ann', '2.0', '2010-05-01 10:00:00.000');
INSERT INTO projectsmeta (key, value, idproject) VALUES
  ('VlxMig_LH42', '1', 'AAAA0000000000000000000000000001'),
  ('StyleTemplates', 'styles', 'AAAA0000000000000000000000000001'),
  ('StatusKw', 'first', 'AAAA0000000000000000000000000001'),
  ('StatusKw', 'second', 'AAAA0000000000000000000000000001'),
  ('StatusToc', 'orphan', 'NOPROJECT0000000000000000000000X'),
  ('ObsoleteKey', 'lost', 'AAAA0000000000000000000000000001'),
  ('DefaultTopic', 'T1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('BuildTags', 'b|A|a|c', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_name', 'Web', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_kind', 'html', 'AAAA0000000000000000000000000001'),
  ('BUILD_B1000000000000000000000000000001_ORDER', '1', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_enabled', 'False', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_output', '/out/web', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_template', 'webtpl', 'AAAA0000000000000000000000000001'),
  ('build_B2000000000000000000000000000002_name', 'Only name', 'AAAA0000000000000000000000000001'),
  ('build_B3000000000000000000000000000003_order', '2', 'AAAA0000000000000000000000000001'),
  ('build_B3000000000000000000000000000003_enabled', 'maybe', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_cstm_PageSize', 'A4', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_cstm_Header_name', 'H', 'AAAA0000000000000000000000000001'),
  ('build_B1000000000000000000000000000001_cstm_TagList', 'b,A,a', 'AAAA0000000000000000000000000001');
INSERT INTO keywords (idkeywords, idparent, caption, idproject) VALUES
  ('C674637898DE49E3BB4167F6BFCE2FEB', 'B83B441ACA1447F09375D76FE462A435', 'Project keywords',
   'AAAA0000000000000000000000000001'),
  ('K1000000000000000000000000000001', 'C674637898DE49E3BB4167F6BFCE2FEB', 'Alpha', 'AAAA0000000000000000000000000001');
INSERT INTO keywordsmeta (key, value, idkeywords, idproject) VALUES
  ('note', 'kept', 'K1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('note', 'dropped', 'K1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('note', 'orphan', 'GONE0000000000000000000000000000', 'AAAA0000000000000000000000000001');
INSERT INTO libraryitems (idlibraryitems, idparent, caption, kind, source, idproject) VALUES
  ('0DD8935649914C1C90BDAF93AE2E51BF', '', 'Library items', -1, -1, 'AAAA0000000000000000000000000001'),
  ('L1000000000000000000000000000001', NULL, 'Logo', 1, 1, 'AAAA0000000000000000000000000001'),
  ('L2000000000000000000000000000002', 'L1000000000000000000000000000001', 'Child', 1, 1,
   'AAAA0000000000000000000000000001');
INSERT INTO libraryitemsmeta (key, value, idlibraryitem, idproject) VALUES
  ('width', '10', 'L1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('width', '20', 'L1000000000000000000000000000001', 'AAAA0000000000000000000000000001');
INSERT INTO libraryitemscontent (idlibraryitems, content, idproject) VALUES
  ('L1000000000000000000000000000001', x'00FF00', 'AAAA0000000000000000000000000001');
INSERT INTO status (idstatus, caption, color, idproject) VALUES
  ('S1000000000000000000000000000001', 'Draft', 255, 'AAAA0000000000000000000000000001');
INSERT INTO topics (idtopics, idparent, `order`, caption, content, isvisible, helpid, idproject, datecreated) VALUES
  ('923BBCA384CB4BD1B935C8C7AA8AB7CC', 'B83B441ACA1447F09375D76FE462A435', -9999, 'Root', x'AA', 0, NULL,
   'AAAA0000000000000000000000000001', NULL),
  ('T1000000000000000000000000000001', '923BBCA384CB4BD1B935C8C7AA8AB7CC', 0, 'First', x'0102', 1, 'first',
   'AAAA0000000000000000000000000001', 40000.5),
  ('T2000000000000000000000000000002', '923BBCA384CB4BD1B935C8C7AA8AB7CC', 1, 'Second', NULL, 2, NULL,
   'AAAA0000000000000000000000000001', '2011-02-03 04:05:06.000');
INSERT INTO topicsmeta (key, value, idtopic, idproject) VALUES
  ('taglist', 'b|zz', 'T1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('other', 'kept', 'T1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('other', 'dropped', 'T1000000000000000000000000000001', 'AAAA0000000000000000000000000001'),
  ('other', 'orphan', 'GONE0000000000000000000000000000', 'AAAA0000000000000000000000000001');
INSERT INTO topics_keywords (idtopic, idkeyword, idproject) VALUES
  ('T1000000000000000000000000000001', 'K1000000000000000000000000000001', 'AAAA0000000000000000000000000001');
)SQL";

// Compared with V4Tables, the meta tables have primary keys, so a key can occur once per owner;
// the version-4 rows, which repeat 'VlxVersion' in vlxmeta, cannot be inserted here. Topic content
// sits in topicscontent instead of a topics column, isvisible has become visibility, status has an
// order column, and builds and tags have tables of their own. The NOCASE indexes are not unique,
// so keys that differ only in letter case are still allowed by the primary keys, which compare
// exactly. No foreign keys are declared, so links are not checked on insert.
const char* const V5Tables = R"SQL(
CREATE TABLE `vlxmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,`lockedby` NVARCHAR(32) NULL ,
  PRIMARY KEY (`key`) );
CREATE INDEX vlxmetaIndex ON vlxmeta(`key` collate NOCASE);
CREATE TABLE `projects` (`idproject` NVARCHAR(32) NOT NULL ,`author` NVARCHAR(255) NULL ,`summary` NVARCHAR(255) NULL ,
  `copyright` NVARCHAR(255) NULL ,`comment` NTEXT NULL ,`version` NVARCHAR(20) NULL ,`language` INT NULL DEFAULT 1033 ,
  `charset` INT NULL DEFAULT 0 ,`iddefaulttopic` NVARCHAR(32) NULL ,`datecreated` DATETIME NULL ,
  `datemodified` DATETIME NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idproject`) );
CREATE INDEX projectsIndex ON projects(`idproject`);
CREATE TABLE `projectsmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,`idproject` NVARCHAR(32) NOT NULL ,
  `lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`key`, `idproject`) );
CREATE INDEX projectsmetaIndex ON projectsmeta(`key` collate NOCASE, `idproject`);
CREATE TABLE `builds` (`idbuilds` NVARCHAR(32) NOT NULL ,`order` INT NULL ,`name` NVARCHAR(255) NULL ,
  `kind` NVARCHAR(16) NULL ,`enabled` TINYINT NULL DEFAULT 0 ,`output` NVARCHAR(1024) NULL ,
  `template` NVARCHAR(1024) NULL ,`idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idbuilds`) );
CREATE INDEX buildsIndex ON builds(`idbuilds`, `order`, `name` collate NOCASE, `kind`, `enabled`, `idproject`);
CREATE TABLE `buildsmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,`idbuild` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`key`, `idbuild`) );
CREATE INDEX buildsmetaIndex ON buildsmeta(`key` collate NOCASE, `idbuild`, `idproject`);
CREATE TABLE `builds_status` (`idbuild` NVARCHAR(32) NOT NULL ,`idstatus` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idbuild`, `idstatus`) );
CREATE INDEX builds_statusIndex ON builds_status(`idbuild`, `idstatus`, `idproject`);
CREATE TABLE `builds_tags` (`idbuild` NVARCHAR(32) NOT NULL ,`tagName` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idbuild`, `tagName`) );
CREATE INDEX builds_tagsIndex ON builds_tags(`idbuild`, `tagName`, `idproject`);
CREATE TABLE `keywords` (`idkeywords` NVARCHAR(32) NOT NULL ,`idparent` NVARCHAR(32) NULL ,
  `caption` NVARCHAR(255) NULL ,`idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idkeywords`) );
CREATE INDEX keywordsIndex ON keywords(`idkeywords`, `idparent`, `idproject`, `caption` collate NOCASE);
CREATE TABLE `keywordsmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,`idkeywords` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`key`, `idkeywords`) );
CREATE INDEX keywordsmetaIndex ON keywordsmeta(`key` collate NOCASE, `idkeywords`, `idproject`);
CREATE TABLE `libraryitems` (`idlibraryitems` NVARCHAR(32) NOT NULL ,`idparent` NVARCHAR(32) NULL ,
  `caption` NVARCHAR(45) NULL ,`extension` NVARCHAR(16) NULL ,`urllink` NVARCHAR(512) NULL ,`urlfile` NVARCHAR(512) NULL ,
  `kind` TINYINT NULL DEFAULT -1 ,`source` TINYINT NULL DEFAULT -1 ,`idproject` NVARCHAR(32) NULL ,
  `lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idlibraryitems`) );
CREATE INDEX libraryitemsIndex ON libraryitems(`idlibraryitems`, `idparent`, `kind`, `idproject`, `caption` collate NOCASE);
CREATE TABLE `libraryitemsmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,
  `idlibraryitem` NVARCHAR(32) NOT NULL ,`idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,
  PRIMARY KEY (`key`, `idlibraryitem`) );
CREATE INDEX libraryitemsmetaIndex ON libraryitemsmeta(`key` collate NOCASE, `idlibraryitem`, `idproject`);
CREATE TABLE `libraryitemscontent` (`idlibraryitems` NVARCHAR(32) NOT NULL ,`content` BLOB NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idlibraryitems`) );
CREATE INDEX libraryitemscontentIndex ON libraryitemscontent(`idlibraryitems`, `idproject`);
CREATE TABLE `status` (`idstatus` NVARCHAR(32) NOT NULL ,`caption` NVARCHAR(255) NULL ,`order` INT NULL ,
  `color` INT NULL ,`idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idstatus`) );
CREATE INDEX statusIndex ON status(`idstatus`, `caption` collate NOCASE, `order`, `idproject`);
CREATE TABLE `tags` (`name` NVARCHAR(255) NOT NULL ,`idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,
  PRIMARY KEY (`name`) );
CREATE INDEX tagsIndex ON tags(`name` collate NOCASE, `idproject`);
CREATE TABLE `topics` (`idtopics` NVARCHAR(32) NOT NULL ,`idparent` NVARCHAR(32) NULL ,`order` INT NULL ,
  `kind` TINYINT NULL DEFAULT 0 ,`caption` NVARCHAR(255) NULL ,`urllink` NVARCHAR(1024) NULL ,
  `urlfile` NVARCHAR(1024) NULL ,`headertext` NTEXT NULL ,`headerkind` TINYINT NULL DEFAULT 0 ,`footertext` NTEXT NULL ,
  `footerkind` TINYINT NULL DEFAULT 0 ,`helpid` NVARCHAR(32) NULL ,`helpcontext` INT NULL ,
  `visibility` TINYINT NULL DEFAULT 0 ,`iconindex` INT NULL DEFAULT -1 ,`idstatus` NVARCHAR(32) NULL ,
  `datecreated` DATETIME NULL ,`datemodified` DATETIME NULL ,`idproject` NVARCHAR(32) NULL ,
  `lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idtopics`) );
CREATE INDEX topicsIndex ON topics(`idtopics`, `idparent`, `order`, `kind`, `helpid`, `helpcontext`, `visibility`,
  `idstatus`, `idproject`);
CREATE TABLE `topicsmeta` (`key` NVARCHAR(255) NOT NULL ,`value` NTEXT NULL ,`idtopic` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`key`, `idtopic`) );
CREATE INDEX topicsmetaIndex ON topicsmeta(`key` collate NOCASE, `idtopic`, `idproject`);
CREATE TABLE `topicscontent` (`idtopics` NVARCHAR(32) NOT NULL ,`content` BLOB NULL ,`idproject` NVARCHAR(32) NULL ,
  `lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idtopics`) );
CREATE INDEX topicscontentIndex ON topicscontent(`idtopics`, `idproject`);
CREATE TABLE `topics_tags` (`idtopic` NVARCHAR(32) NOT NULL ,`tagName` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idtopic`, `tagName`) );
CREATE INDEX topics_tagsIndex ON topics_tags(`idtopic`, `tagName`, `idproject`);
CREATE TABLE `topics_keywords` (`idtopic` NVARCHAR(32) NOT NULL ,`idkeyword` NVARCHAR(32) NOT NULL ,
  `idproject` NVARCHAR(32) NULL ,`lockedby` NVARCHAR(32) NULL ,PRIMARY KEY (`idtopic`, `idkeyword`) );
CREATE INDEX topics_keywordsIndex ON topics_keywords(`idtopic`, `idkeyword`, `idproject`);
)SQL";

// Needs V5Tables. The topic row sets every column except lockedby, and where a column has a
// default the value differs from it, for example iconindex 5 against -1, so a column lost while
// copying shows up. The project row sets only its id and version, leaving language and charset to
// the defaults 1033 and 0. The topic's parent is not inserted, which works because no foreign key
// is declared. The build and the topic refer to the tag by its name, 'Tag'. Keywords, library
// items and builds_status stay empty.
const char* const V5Fixture = R"SQL(
INSERT INTO vlxmeta (key, value) VALUES ('SchemaVersion', '5000'), ('VlxVersion', '5.2.0.0');
INSERT INTO projects (idproject, version) VALUES ('AAAA0000000000000000000000000001', '3.1');
INSERT INTO builds (idbuilds, `order`, name, kind, enabled, idproject)
  VALUES ('B1000000000000000000000000000001', 0, 'Web', 'html', -1, 'AAAA0000000000000000000000000001');
INSERT INTO tags (name, idproject) VALUES ('Tag', 'AAAA0000000000000000000000000001');
INSERT INTO builds_tags (idbuild, tagName, idproject)
  VALUES ('B1000000000000000000000000000001', 'Tag', 'AAAA0000000000000000000000000001');
INSERT INTO status (idstatus, caption, `order`, color, idproject)
  VALUES ('S1000000000000000000000000000001', 'Draft', 0, 4242, 'AAAA0000000000000000000000000001');
INSERT INTO topics (idtopics, idparent, `order`, kind, caption, urllink, urlfile, headertext, headerkind, footertext,
  footerkind, helpid, helpcontext, visibility, iconindex, idstatus, datecreated, datemodified, idproject) VALUES
  ('T1000000000000000000000000000001', '923BBCA384CB4BD1B935C8C7AA8AB7CC', 3, 2, 'Link', 'http://x', 'f.txt', 'head',
   1, 'foot', 2, 'help-1', 77, 1, 5, 'S1000000000000000000000000000001', '2015-01-02 03:04:05.000',
   '2016-01-02 03:04:05.000', 'AAAA0000000000000000000000000001');
INSERT INTO topicscontent (idtopics, content, idproject)
  VALUES ('T1000000000000000000000000000001', x'5A5646', 'AAAA0000000000000000000000000001');
INSERT INTO topics_tags (idtopic, tagName, idproject)
  VALUES ('T1000000000000000000000000000001', 'Tag', 'AAAA0000000000000000000000000001');
)SQL";

}  // namespace vlx::server::test
