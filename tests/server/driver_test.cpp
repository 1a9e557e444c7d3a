// The SQLite layer and the driver: values in and out, errors, connection strings, exclusivity.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

#include "server/db/db_datetime.h"
#include "server/db/db_driver.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

// Gives each test a new database file with an empty table t. The folder is declared before the
// connection, so the connection is destroyed first and the file is closed by the time the folder
// goes.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDb = OpenDb(FFolder.File("d.vlx"));
    // Column v has no declared type, so SQLite stores each value in the type it was bound with;
    // the checks with typeof depend on that. The id column is the row id itself.
    Exec(*FDb, "CREATE TABLE t (id INTEGER PRIMARY KEY, v)");
  }
  TTempFolder FFolder;
  std::unique_ptr<TVlxDbConnection> FDb;
};

TEST_F(DriverTest, ValuesComeBackAsTheyWent) {
  const QString longText(200000, u'\u00E9');
  // The length is given because the data holds zero bytes, at which a plain C string would end.
  const QByteArray bytes("\x00\x01\xFF\x00zz", 6);
  TVlxSqliteStatement insert = FDb->Prepare("INSERT INTO t (id, v) VALUES (:id, :v)");
  // One prepared statement serves all eight rows, so Execute must leave it ready for new values
  // and another run.
  auto row = [&](int aId) {
    insert.Bind(":id", aId);
    insert.Execute();
  };
  // A null QString is stored as empty text, not as NULL; the typeof list expects text for row 1
  // and null just for row 6, which uses BindNull.
  insert.Bind(":v", QString());
  row(1);
  insert.Bind(":v", QStringLiteral("Caf\u00E9 \U0001D11E \u20AC"));
  row(2);
  insert.Bind(":v", longText);
  row(3);
  insert.BindBlob(":v", bytes);
  row(4);
  // In the same way an empty byte array stays a blob of length zero.
  insert.BindBlob(":v", QByteArray());
  row(5);
  insert.BindNull(":v");
  row(6);
  // This number needs more than 32 bits, so a cut to int anywhere on the way would read back as 0.
  insert.Bind(":v", qint64(1) << 40);
  row(7);
  insert.Bind(":v", 2.5);
  row(8);

  EXPECT_EQ(Column(*FDb, "SELECT typeof(v) FROM t ORDER BY id"),
            (QStringList{"text", "text", "text", "blob", "blob", "null", "integer", "real"}));
  TVlxSqliteStatement read = FDb->Prepare("SELECT v FROM t ORDER BY id");
  ASSERT_TRUE(read.Step());
  EXPECT_TRUE(read.ColumnText(0).isEmpty());
  // Empty text and NULL both give an empty string, so the null check is what tells them apart.
  EXPECT_FALSE(read.ColumnIsNull(0));
  ASSERT_TRUE(read.Step());
  EXPECT_EQ(read.ColumnText(0), QStringLiteral("Caf\u00E9 \U0001D11E \u20AC"));
  ASSERT_TRUE(read.Step());
  EXPECT_EQ(read.ColumnText(0), longText);
  ASSERT_TRUE(read.Step());
  EXPECT_EQ(read.ColumnBlob(0), bytes);
  ASSERT_TRUE(read.Step());
  EXPECT_EQ(read.ColumnType(0), TVlxSqliteType::Blob);
  EXPECT_TRUE(read.ColumnBlob(0).isEmpty());
  ASSERT_TRUE(read.Step());
  EXPECT_TRUE(read.ColumnIsNull(0));
  ASSERT_TRUE(read.Step());
  EXPECT_EQ(read.ColumnInt64(0), qint64(1) << 40);
  ASSERT_TRUE(read.Step());
  EXPECT_EQ(read.ColumnDouble(0), 2.5);
  EXPECT_FALSE(read.Step());
}

TEST_F(DriverTest, ValuesNeverBecomeSql) {
  TVlxSqliteStatement insert = FDb->Prepare("INSERT INTO t (v) VALUES (:v)");
  // Pasted into the statement, this text would close the value and drop the table. Bound, it is
  // plain data: the table is still there and returns the text unchanged.
  insert.Bind(":v", QStringLiteral("x'); DROP TABLE t; --"));
  insert.Execute();
  EXPECT_EQ(Column(*FDb, "SELECT v FROM t"), QStringList{"x'); DROP TABLE t; --"});
}

TEST_F(DriverTest, Errors) {
  try {
    // A misspelt parameter name fails at Bind with the name in the message, instead of leaving the
    // real parameter NULL unnoticed.
    FDb->Prepare("SELECT :a").Bind(":b", 1);
    ADD_FAILURE();
  } catch (const EVlxSqliteError& e) {
    EXPECT_EQ(e.Message(), u"Unknown parameter :b");
  }
  // Prepare takes a single statement: a second one after it is an error, while a closing semicolon
  // and spaces are accepted.
  EXPECT_THROW(FDb->Prepare("SELECT 1; SELECT 2"), EVlxSqliteError);
  EXPECT_NO_THROW(FDb->Prepare("SELECT 1;  "));
  EXPECT_THROW(FDb->Prepare("SELEKT 1"), EVlxSqliteError);
  Exec(*FDb, "INSERT INTO t (id) VALUES (1)");
  try {
    FDb->ExecuteSql("INSERT INTO t (id) VALUES (1)");
    ADD_FAILURE();
  } catch (const EVlxSqliteError& e) {
    // This is SQLite's extended code, more exact than the plain SQLITE_CONSTRAINT. SQLite words
    // the message as a UNIQUE failure for primary keys too.
    EXPECT_EQ(e.ErrorCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(e.ClassName(), u"EVlxSqliteError");
    EXPECT_TRUE(e.Message().contains("UNIQUE constraint failed")) << e.Message().toStdString();
  }
}

TEST_F(DriverTest, TransactionsAndLastRowId) {
  FDb->BeginTransaction();
  EXPECT_TRUE(FDb->InTransaction());
  FDb->ExecuteSql("INSERT INTO t (id) VALUES (41)");
  EXPECT_EQ(FDb->LastInsertRowId(), 41);
  FDb->RollbackTransaction();
  EXPECT_FALSE(FDb->InTransaction());
  EXPECT_EQ(Count(*FDb, "t"), 0);
  // Rolling back with no transaction open does nothing, so clean-up code may call it without
  // asking first.
  EXPECT_NO_THROW(FDb->RollbackTransaction());
  FDb->BeginTransaction();
  FDb->ExecuteSql("INSERT INTO t (id) VALUES (42)");
  FDb->CommitTransaction();
  EXPECT_EQ(Count(*FDb, "t"), 1);
}

TEST_F(DriverTest, ConnectionsAreExclusive) {
  EXPECT_EQ(Scalar(*FDb, "PRAGMA locking_mode"), u"exclusive");
  Count(*FDb, "t");  // the first read takes the lock and keeps it
  // Opening the file a second time succeeds even while it is locked; the error comes with the
  // first read, which is why the read stands inside the try.
  auto second = OpenDb(FFolder.File("d.vlx"));
  try {
    Count(*second, "t");
    ADD_FAILURE() << "second connection could read";
  } catch (const EVlxSqliteError& e) {
    // The low byte of an extended code is the basic one, so the mask accepts every variant of
    // SQLITE_BUSY.
    EXPECT_EQ(e.ErrorCode() & 0xFF, SQLITE_BUSY);
  }
  FDb->Disconnect();
  // The connection that was refused works once the lock is gone, without being opened again.
  EXPECT_EQ(Count(*second, "t"), 0);
}

// Field types come from the declared column types, which SQLite itself keeps as plain text:
// NVARCHAR(32) becomes a wide string of size 32 and MONEY a currency.
TEST_F(DriverTest, Metadata) {
  Exec(*FDb,
       "CREATE TABLE m (`a` NVARCHAR(32) NOT NULL, `b` NTEXT, `c` INT DEFAULT 1033, `d` TINYINT DEFAULT -1, "
       "`e` DATETIME, `f` BLOB, `g` MONEY, PRIMARY KEY (`a`)); CREATE VIEW w AS SELECT 1");
  // Table m comes first although t was created earlier, and the view is not listed among the
  // tables.
  EXPECT_EQ(FDb->TableNames(), (QStringList{"m", "t"}));
  EXPECT_EQ(FDb->ViewNames(), QStringList{"w"});
  EXPECT_EQ(FDb->DatabaseNames(), QStringList{"main"});
  const QList<TVlxDbFieldInfo> fields = FDb->TableFields("m");
  ASSERT_EQ(fields.size(), 7);
  using T = TVlxDbDataType;
  const QList<T> types{T::datWideString, T::datWideMemo, T::datInteger, T::datShortInt,
                       T::datDateTime,   T::datBlob,     T::datCurrency};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(fields[i].DataType, types[i]) << i;
  EXPECT_EQ(fields[0].Size, 32);
  EXPECT_TRUE(fields[0].NotNull);
  // Key positions count from 1, so the first key column has 1.
  EXPECT_EQ(fields[0].PrimaryKeyIndex, 1);
  // Defaults are returned as the text of the declaration, not as numbers.
  EXPECT_EQ(fields[2].DefaultValue, u"1033");
  EXPECT_EQ(fields[3].DefaultValue, u"-1");
  // An unknown table gives an empty list, not an error, so callers can't tell the reason from an
  // exception.
  EXPECT_TRUE(FDb->TableFields("missing").isEmpty());
}

TEST(DriverConnectionString, Parsing) {
  // Names and the TRUE value are accepted in other cases, and the prefix before the dot picks the
  // option group. A port that is no number becomes 0, and the parts "junk" and "=v" are skipped
  // without an error.
  const TVlxDbConnectionParams p = TVlxDbDriver::ParseConnectionString(
      "VlxSQLite?AuxDriver=SQLite;Server=localhost;Database=/tmp/a b.vlx;userid=u;Password=p;port=x;"
      "options.Timeout=5;SPECIFICOPTIONS.ForceCreateDatabase=TRUE;QuerySpecificOptions.FetchAll=True;junk;=v;");
  EXPECT_EQ(p.DriverType(), TVlxDbDriverType::dauSQLite);
  EXPECT_EQ(p.Server, u"localhost");
  EXPECT_EQ(p.Database, u"/tmp/a b.vlx");
  EXPECT_EQ(p.UserId, u"u");
  EXPECT_EQ(p.Password, u"p");
  EXPECT_EQ(p.Port, 0);
  EXPECT_EQ(p.Options.value("Timeout"), u"5");
  EXPECT_TRUE(p.ForceCreateDatabase());
  EXPECT_EQ(p.QuerySpecificOptions, QStringList{"FetchAll=True"});
  // An unknown auxiliary driver passes the parser as dauUnknown; it is refused later, by Connect.
  EXPECT_EQ(TVlxDbDriver::ParseConnectionString("VlxSQLite?AuxDriver=Oracle;").DriverType(),
            TVlxDbDriverType::dauUnknown);
  // Three forms fail at once: another driver name, no driver part at all, and a quote that is not
  // closed.
  EXPECT_THROW(TVlxDbDriver::ParseConnectionString("Other?Database=x"), rtl::EArgumentException);
  EXPECT_THROW(TVlxDbDriver::ParseConnectionString("no driver"), rtl::EArgumentException);
  EXPECT_THROW(TVlxDbDriver::ParseConnectionString("VlxSQLite?Database=\"open"), rtl::EArgumentException);
}

TEST(DriverConnectionString, PathsWithSeparatorsStayWhole) {
  // Written without quoting, the first path would split at its semicolon and give a second
  // Database entry. The others test a quote and an equals sign inside the path, and a leading
  // space that must not be trimmed.
  for (const QString& path : {QStringLiteral("/tmp/x;Database=/etc/passwd"), QStringLiteral("/tmp/q\"uote=.vlx"),
                              QStringLiteral(" /tmp/lead")}) {
    EXPECT_EQ(TVlxDbDriver::ParseConnectionString(TVlxDbDriver::ProjectConnectionString(path)).Database, path);
  }
}

TEST(DriverConnect, MissingFileIsCreatedOnlyWhenAsked) {
  TTempFolder folder;
  const QString file = folder.File("missing.vlx");
  // The failed attempt must not leave an empty file behind, which the next check confirms.
  EXPECT_THROW(TVlxDbDriver::Connect("VlxSQLite?AuxDriver=SQLite;Database=" + file + ";"), EVlxSqliteError);
  EXPECT_FALSE(QFile::exists(file));
  // Faulty settings raise an argument error, distinct from the SQLite error for a file that can't
  // be opened.
  EXPECT_THROW(TVlxDbDriver::Connect("VlxSQLite?AuxDriver=Other;Database=" + file + ";"), rtl::EArgumentException);
  EXPECT_THROW(TVlxDbDriver::Connect("VlxSQLite?AuxDriver=SQLite;"), rtl::EArgumentException);
  auto db = OpenDb(file);
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_TRUE(db->Connected());
}

TEST(DriverDateTime, StoredFormsReadBack) {
  // A TDateTime counts days from 1899-12-30 with the time as a fraction, so this moment is about
  // 45356.521.
  const rtl::TDateTime noon = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(12, 30, 15, 250);
  // A small number is taken as a TDateTime and a large one as a Julian day: 2460375.0 - 2415018.5
  // = 45356.5. Before day zero the time is subtracted from the date, so 06:00 on 1899-12-29 is -1
  // - 0.25 = -1.25. Impossible dates and hour 24 give no value instead of rolling over to the next
  // day.
  const QList<QPair<QString, std::optional<rtl::TDateTime>>> cases{
      {"2024-03-05 12:30:15.250", noon},
      {"2024-03-05T12:30:15.25", noon},
      {" 2024-03-05 12:30:15,250123 ", noon},
      {"2024-03-05 12:30", rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(12, 30, 0, 0)},
      {"2024-03-05", rtl::EncodeDate(2024, 3, 5)},
      {"12:30:15.250", rtl::EncodeTime(12, 30, 15, 250)},
      {"45356.5208362268", 45356.5208362268},
      {"2460375.0", 2460375.0 - 2415018.5},
      {"1899-12-29 06:00:00", -1.25},
      {"2024-02-30 10:00", std::nullopt},
      {"2024-02-30 10:00:00.000", std::nullopt},
      {"2024-03-05 24:00:00.000", std::nullopt},
      {"1850-03-05 12:30:15.250", rtl::EncodeDate(1850, 3, 5) - rtl::EncodeTime(12, 30, 15, 250)},
      {"2024-03-05 25:00", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const auto value = StoredTextToDateTime(text);
    ASSERT_EQ(value.has_value(), expected.has_value()) << text.toStdString();
    if (value) {
      // The tolerance of 1e-9 day is about 0.09 ms, so the case ending in 250123 passes only if
      // the digits after the milliseconds are dropped.
      EXPECT_NEAR(*value, *expected, 1e-9) << text.toStdString();
    }
  }
  EXPECT_EQ(DateTimeToStoredText(noon), u"2024-03-05 12:30:15.250");
  EXPECT_EQ(DateTimeToStoredText(-1.25), u"1899-12-29 06:00:00.000");
  // A zone suffix is turned into local time.
  const QDateTime utc(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
  // The expected text is worked out through Qt, so the test holds in any time zone.
  const QDateTime local = utc.toLocalTime();
  const auto zoned = StoredTextToDateTime("2024-03-05T12:00:00Z");
  ASSERT_TRUE(zoned.has_value());
  EXPECT_EQ(DateTimeToStoredText(*zoned), local.toString("yyyy-MM-dd HH:mm:ss.zzz"));
}

TEST_F(DriverTest, DateTimeColumnsOfEveryForm) {
  // Text, real, integer, Julian day, NULL and a blob stand in one column. Row 4 gives 2455317.5 -
  // 2415018.5 = 40299, which is 2010-05-01; NULL and the blob give no value.
  Exec(*FDb,
       "INSERT INTO t (id, v) VALUES (1, '2010-05-01 10:00:00.000'), (2, 40000.5), (3, 40000), "
       "(4, 2455317.5), (5, NULL), (6, x'00')");
  TVlxSqliteStatement insert = FDb->Prepare("INSERT INTO t (id, v) VALUES (7, :v)");
  BindDateTime(insert, ":v", 40000.25);
  insert.Execute();
  // Binding writes the text form, not the number: day 40000 is 2009-07-06 and the fraction 0.25 is
  // 06:00.
  EXPECT_EQ(Scalar(*FDb, "SELECT v FROM t WHERE id = 7"), u"2009-07-06 06:00:00.000");
  TVlxSqliteStatement read = FDb->Prepare("SELECT v FROM t ORDER BY id");
  QList<std::optional<rtl::TDateTime>> values;
  while (read.Step()) values << ColumnDateTime(read, 0);
  const rtl::TDateTime may1 = rtl::EncodeDate(2010, 5, 1);
  ASSERT_EQ(values.size(), 7);
  EXPECT_DOUBLE_EQ(*values[0], may1 + 10.0 / 24);
  EXPECT_DOUBLE_EQ(*values[1], 40000.5);
  EXPECT_DOUBLE_EQ(*values[2], 40000.0);
  EXPECT_DOUBLE_EQ(*values[3], may1);
  EXPECT_FALSE(values[4].has_value());
  EXPECT_FALSE(values[5].has_value());
  EXPECT_DOUBLE_EQ(*values[6], 40000.25);
}

// A text column reads as its text parses, the written form straight from the stored bytes too:
// the same values, and none where the text is no date-time.
TEST_F(DriverTest, DateTimeTextColumnsReadAsTheirTextParses) {
  // Most of these are near the written form. The one ending in 25x has its length but not its
  // digits, and the one with the accented letter has the right number of characters but one byte
  // more in UTF-8.
  const QStringList texts = {"2010-05-01 10:00:00.000", "1900-01-01 00:00:00.000",      "9999-12-31 23:59:59.999",
                             "1899-12-31 23:59:59.999", "2024-02-30 10:00:00.000",      "2024-03-05 24:00:00.000",
                             "2024-03-05 12:30:60.000", "2024-03-05T12:30:15.250",      "2024-03-05 12:30:15,250",
                             "2024-03-05 12:30:15.25x", "2024-03-05 12:30:15.2\u00e95", "\ufeff2024-03-05 12:30:15.250",
                             " 2024-03-05 12:30:15.250"};
  TVlxSqliteStatement insert = FDb->Prepare("INSERT INTO t (id, v) VALUES (:id, :v)");
  for (qsizetype i = 0; i < texts.size(); ++i) {
    // The ids follow the list, so reading in id order pairs each row with its text.
    insert.Bind(":id", qint64(i));
    insert.Bind(":v", texts[i]);
    insert.Execute();
  }
  TVlxSqliteStatement read = FDb->Prepare("SELECT v FROM t ORDER BY id");
  for (const QString& text : texts) {
    ASSERT_TRUE(read.Step());
    // The text parser supplies the expected value, so both ways of reading must agree even on what
    // they refuse.
    const auto expected = StoredTextToDateTime(text);
    const auto value = ColumnDateTime(read, 0);
    ASSERT_EQ(value.has_value(), expected.has_value()) << text.toStdString();
    if (value) {
      // Compared exactly, without a tolerance: reading from the bytes must give the very same
      // number as parsing the text.
      EXPECT_EQ(*value, *expected) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace vlx::server::test
