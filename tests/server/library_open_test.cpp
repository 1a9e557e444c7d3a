// Opening projects through the real library: every refusal arrives as its own class with its
// text and leaves neither a lock file nor an open project in the session; migration on open; a
// project another process holds; reopening the open project.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "server/locking/file_locking.h"
#include "tests/server/library_support.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

using namespace vlx::libvlx5;

const QString LockedText = QStringLiteral(
    "This project is already opened by another software or instance of Vellarix. Please close the project first.");

// The members are public because the function objects in TRefusal build their files through a
// reference to the fixture.
class LibraryOpenTest : public ::testing::Test {
 public:
  void SetUp() override { FClient.LogIn(); }

  QString File(const QString& aName) { return FFolder.File(aName); }
  // Returns the full path. The file is closed, and so written out, when the local QFile goes out
  // of scope.
  QString WriteBytes(const QString& aName, const QByteArray& aBytes) {
    QFile file(File(aName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    return file.fileName();
  }
  // Runs tables, rows and extra SQL in that order, so aExtra can alter the fixture rows. A null
  // aRows leaves the tables empty. The connection ends with the function, before the library opens
  // the file.
  QString MakeDb(const QString& aName, const char* aTables, const char* aRows, const QString& aExtra = {}) {
    auto db = OpenDb(File(aName));
    Exec(*db, QString::fromUtf8(aTables));
    if (aRows) Exec(*db, QString::fromUtf8(aRows));
    if (!aExtra.isEmpty()) Exec(*db, aExtra);
    return File(aName);
  }
  QString MakeProject(const QString& aName, const QString& aExtra = {}) {
    MakeNewProject(File(aName));
    // The temporary connection lives only for this statement, so it does not hold the file when
    // the test opens it.
    if (!aExtra.isEmpty()) Exec(*OpenDb(File(aName)), aExtra);
    return File(aName);
  }
  // No project in the session: content operations have nothing to read.
  void ExpectNoProjectOpen() {
    // Any topic id will do: with a project open, an unknown topic gives empty content and no
    // exception, which leads to the failure line.
    try {
      FClient.Project.GetTopicContent(QStringLiteral("X"));
      ADD_FAILURE() << "a project is still open";
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("No project is open"))) << e.Message().toStdString();
    }
  }

  TTempFolder FFolder;
  TServerClient FClient;
};

// One refused open: Make creates the file and returns its path, Migrate is passed to OpenProject,
// and the rest describes the expected exception. An empty Message means that the text is not
// compared.
struct TRefusal {
  const char* Name;
  std::function<QString(LibraryOpenTest&)> Make;
  bool Migrate;
  std::function<bool(const std::exception&)> IsExpectedClass;
  const char* ClassName;
  QString Message;
  int VersionToUseToMigrate;  // -1: not an EVlxProjectIsTooOldException
};

template <class E>
std::function<bool(const std::exception&)> IsA() {
  // Also accepts classes derived from E, so IsA of rtl::Exception says little by itself; the
  // comparison with ClassName pins down the exact class.
  return [](const std::exception& e) { return dynamic_cast<const E*>(&e) != nullptr; };
}

// The version is followed by a fixed .9, so TooOld(2) names version 2.9.
QString TooOld(int aVersion) {
  return QStringLiteral(
             "This project is too old to be opened with this version of Vellarix. Please open it and save "
             "it using Vellarix version %1.9 to convert it first.")
      .arg(aVersion);
}

TEST_F(LibraryOpenTest, EveryRefusalArrivesAsItsOwnClassAndLeavesNothingBehind) {
  const QString unknown = QStringLiteral(
      "This project is not a valid Vellarix project. Please make sure you choose a valid Vellarix project.");
  const QString tooNew = QStringLiteral(
      "This project can't be opened as it has been edited with a newer version of Vellarix. Please use a newer "
      "version of Vellarix to open this project.");
  // Run after the version 4 fixture rows, it takes the marker out again. With the marker such a
  // file only needs migration; without it the file is too old even when migration is asked for.
  const QString withoutMarker = QStringLiteral("DELETE FROM projectsmeta WHERE key = 'VlxMig_LH42'");
  // Where Migrate is true, the refusal must hold although migration was allowed. The leading bytes
  // decide for files that are no database: an XML declaration counts as version 2 and a zip
  // signature as version 3, while other text, one byte or nothing at all is unknown.
  const std::vector<TRefusal> cases{
      {"missing", [](LibraryOpenTest& t) { return t.File("none.vlx"); }, false,
       IsA<EVlxProjectFileDoesntExistException>(), "EVlxProjectFileDoesntExistException",
       QStringLiteral("The specified file doesn't exist"), -1},
      {"folder", [](LibraryOpenTest& t) { return t.FFolder.Path(); }, false, IsA<EVlxProjectFileDoesntExistException>(),
       "EVlxProjectFileDoesntExistException", QStringLiteral("The specified file doesn't exist"), -1},
      {"read-only",
       [](LibraryOpenTest& t) {
         const QString f = t.MakeProject("ro.vlx");
         // Only read permissions remain, which has to be done last, after the project has been
         // written.
         QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         return f;
       },
       false, IsA<EVlxProjectFileIsReadOnlyException>(), "EVlxProjectFileIsReadOnlyException",
       QStringLiteral("This VLX project file is marked as read-only. Make sure that this file is writable before "
                      "opening it."),
       -1},
      {"empty", [](LibraryOpenTest& t) { return t.WriteBytes("empty.vlx", {}); }, false,
       IsA<EVlxProjectFormatIsUnknownException>(), "EVlxProjectFormatIsUnknownException", unknown, -1},
      {"one byte", [](LibraryOpenTest& t) { return t.WriteBytes("one.vlx", "S"); }, false,
       IsA<EVlxProjectFormatIsUnknownException>(), "EVlxProjectFormatIsUnknownException", unknown, -1},
      {"text", [](LibraryOpenTest& t) { return t.WriteBytes("text.vlx", "hello"); }, true,
       IsA<EVlxProjectFormatIsUnknownException>(), "EVlxProjectFormatIsUnknownException", unknown, -1},
      {"xml", [](LibraryOpenTest& t) { return t.WriteBytes("old.vlx", "<?xml version=\"1.0\"?>"); }, true,
       IsA<EVlxProjectIsTooOldException>(), "EVlxProjectIsTooOldException", TooOld(2), 2},
      {"zip", [](LibraryOpenTest& t) { return t.WriteBytes("zip.vlx", QByteArray("PK\x03\x04", 4)); }, true,
       IsA<EVlxProjectIsTooOldException>(), "EVlxProjectIsTooOldException", TooOld(3), 3},
      {"version 4 without marker, migration asked",
       [withoutMarker](LibraryOpenTest& t) { return t.MakeDb("v4.vlx", V4Tables, V4Fixture, withoutMarker); }, true,
       IsA<EVlxProjectIsTooOldException>(), "EVlxProjectIsTooOldException", TooOld(4), 4},
      {"version 4 with marker, no migration",
       [](LibraryOpenTest& t) { return t.MakeDb("v4m.vlx", V4Tables, V4Fixture); }, false,
       IsA<EVlxProjectNeedsMigrationException>(), "EVlxProjectNeedsMigrationException",
       QStringLiteral("This project can't be opened because it needs a migration first."), -1},
      {"version 5, no migration", [](LibraryOpenTest& t) { return t.MakeDb("v5.vlx", V5Tables, V5Fixture); }, false,
       IsA<EVlxProjectNeedsMigrationException>(), "EVlxProjectNeedsMigrationException",
       QStringLiteral("This project can't be opened because it needs a migration first."), -1},
      {"version 6001",
       [](LibraryOpenTest& t) {
         // One above 6000, the schema version that migrated files end up with.
         return t.MakeProject("new.vlx",
                              QStringLiteral("UPDATE vlxmeta SET value = '6001' WHERE key = 'SchemaVersion'"));
       },
       true, IsA<EVlxProjectIsTooNewException>(), "EVlxProjectIsTooNewException", tooNew, -1},
      {"no project row",
       [](LibraryOpenTest& t) { return t.MakeProject("norow.vlx", QStringLiteral("DELETE FROM projects")); }, false,
       IsA<rtl::Exception>(), "Exception", QString(), -1},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.Name);
    // An open project first: a refused open leaves the session with none, and no lock of its own.
    const QString previous =
        MakeProject(QStringLiteral("previous-%1.vlx").arg(QString::fromLatin1(c.Name).replace(u' ', u'-')));
    // The name of each previous project comes from the case, with spaces turned into hyphens, such
    // as previous-one-byte.vlx, so the cases do not share a file.
    ASSERT_FALSE(FClient.Project.OpenProject(previous, false).isEmpty());
    const QString file = c.Make(*this);
    try {
      // The blanks around the path must be ignored; otherwise each case would end as a file that
      // does not exist.
      FClient.Project.OpenProject(QStringLiteral("  ") + file + QStringLiteral(" "), c.Migrate);
      ADD_FAILURE() << "opened";
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(c.IsExpectedClass(e));
      EXPECT_EQ(e.ClassName(), QLatin1String(c.ClassName));
      if (!c.Message.isEmpty()) {
        EXPECT_EQ(e.Message(), c.Message);
      }
      if (c.VersionToUseToMigrate >= 0) {
        // The version number has to survive the way through the library as a value of its own, not
        // just inside the text.
        auto* tooOld = dynamic_cast<const EVlxProjectIsTooOldException*>(&e);
        ASSERT_NE(tooOld, nullptr);
        EXPECT_EQ(tooOld->VersionToUseToMigrate(), c.VersionToUseToMigrate);
      }
    }
    EXPECT_FALSE(QFileInfo::exists(TVlxFileLocking::LockFileName(file))) << file.toStdString();
    // The lock of the former project must be gone as well: a refused open does not fall back to
    // the project that was open before.
    EXPECT_FALSE(QFileInfo::exists(TVlxFileLocking::LockFileName(previous)));
    ExpectNoProjectOpen();
  }
}

TEST_F(LibraryOpenTest, AFileOfAnotherProgramFailsWithTheDatabaseError) {
  // A valid SQLite file with a table of its own passes the format check, so the open goes on until
  // a query misses a table. The error then arrives under the database error class, not as one of
  // the project refusals.
  const QString file = MakeDb(QStringLiteral("other.vlx"), "CREATE TABLE t (a)", nullptr);
  try {
    FClient.Project.OpenProject(file, true);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.ClassName(), QStringLiteral("EVlxSqliteError"));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no such table"))) << e.Message().toStdString();
  }
  // The failure comes late in the open, yet the lock file must be cleaned up here too.
  EXPECT_FALSE(QFileInfo::exists(TVlxFileLocking::LockFileName(file)));
}

TEST_F(LibraryOpenTest, OlderFilesOpenWithMigration) {
  // The same steps for both older formats; the project id of the fixture must survive the
  // migration.
  for (const auto& [name, tables, rows] :
       {std::tuple{"v4.vlx", V4Tables, V4Fixture}, std::tuple{"v5.vlx", V5Tables, V5Fixture}}) {
    SCOPED_TRACE(name);
    const QString file = MakeDb(QLatin1String(name), tables, rows);
    EXPECT_EQ(FClient.Project.OpenProject(file, true), FixtureProjectId);
    // The lock file exists just as long as the project is open: present after the open, gone after
    // the close.
    EXPECT_TRUE(QFileInfo::exists(TVlxFileLocking::LockFileName(file)));
    EXPECT_TRUE(FClient.Project.CloseProject());
    EXPECT_FALSE(QFileInfo::exists(TVlxFileLocking::LockFileName(file)));
    // Read through a separate connection after closing, to show that the migrated version was
    // really stored.
    EXPECT_EQ(Scalar(*OpenDb(file), QStringLiteral("SELECT value FROM vlxmeta WHERE key = 'SchemaVersion'")), u"6000");
  }
}

TEST_F(LibraryOpenTest, AProjectAnotherProcessHoldsIsRefusedUntilItLetsGo) {
  const QString file = MakeProject(QStringLiteral("shared.vlx"));
  // The holder keeps the project open from another process, so the lock is tested across processes
  // and not just between sessions.
  TProjectHolder holder(file);
  ASSERT_TRUE(holder.Opened());
  try {
    FClient.Project.OpenProject(file, false);
    FAIL();
  } catch (const EVlxProjectIsLockedException& e) {
    EXPECT_EQ(e.Message(), LockedText);
  }
  // Opening must work as soon as the other process has let go, with no remains of its lock in the
  // way.
  holder.Release();
  EXPECT_FALSE(FClient.Project.OpenProject(file, false).isEmpty());
  // Now this process holds it: a second process is refused.
  TProjectHolder second(file);
  EXPECT_FALSE(second.Opened());
}

TEST_F(LibraryOpenTest, APlantedLockLinkIsRefusedWithItsReasonAndItsTargetKept) {
  const QString file = MakeProject(QStringLiteral("planted.vlx"));
  const QString victim = WriteBytes(QStringLiteral("victim.txt"), "precious");
  const QString lock = TVlxFileLocking::LockFileName(file);
  // Puts a symbolic link to an unrelated file where the lock file would be created.
  ASSERT_TRUE(QFile::link(victim, lock));
  try {
    FClient.Project.OpenProject(file, false);
    ADD_FAILURE() << "opened";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.ClassName(), QLatin1String("EInOutError"));
    EXPECT_EQ(e.Message(), QStringLiteral("The lock file \"%1\" is a symbolic link, not a regular file; it was left "
                                          "untouched and the project was not opened. Remove it and try again.")
                               .arg(lock));
  }
  // The link must still be in place and point to the same file, whose content is compared next:
  // the refusal may neither replace the link nor write through it.
  EXPECT_EQ(QFileInfo(lock).symLinkTarget(), victim);
  QFile kept(victim);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "precious");
  ExpectNoProjectOpen();
  // Removes the link, not its target, after which the same project opens normally.
  ASSERT_TRUE(QFile::remove(lock));
  EXPECT_FALSE(FClient.Project.OpenProject(file, false).isEmpty());
}

TEST_F(LibraryOpenTest, EveryRoadToAHeldFileMeetsTheLock) {
  const QString file = MakeProject(QStringLiteral("held.vlx"));
  const QString symlink = File(QStringLiteral("symlink.vlx")), hardlink = File(QStringLiteral("hardlink.vlx"));
  // Three names for one file. The symbolic link can be resolved to its target path, but the hard
  // link is an equal name of the same file, so comparing paths alone would not find it.
  ASSERT_TRUE(QFile::link(file, symlink));
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardlink).constData()), 0);
  const QStringList names = {file, symlink, hardlink};
  // All nine pairs are tried, including the same name twice. Each name is held in turn by another
  // process while this one tries all three.
  for (const QString& held : names) {
    // Lives for one pass of the outer loop, so the hold ends before the next name is tried.
    TProjectHolder holder(held);
    ASSERT_TRUE(holder.Opened()) << held.toStdString();
    for (const QString& other : names) {
      SCOPED_TRACE((held + QStringLiteral(" / ") + other).toStdString());
      try {
        FClient.Project.OpenProject(other, false);
        ADD_FAILURE() << "opened";
      } catch (const EVlxProjectIsLockedException& e) {
        EXPECT_EQ(e.Message(), LockedText);
      }
    }
  }
  // Once it is free, this process opens it through a link, and the other roads are refused.
  EXPECT_FALSE(FClient.Project.OpenProject(hardlink, false).isEmpty());
  // The roles are now swapped: this process holds the file by its hard link, and other processes
  // try the remaining names.
  EXPECT_FALSE(TProjectHolder(file).Opened());
  EXPECT_FALSE(TProjectHolder(symlink).Opened());
  EXPECT_TRUE(FClient.Project.CloseProject());
  // Closing must free the file under its other names too.
  EXPECT_TRUE(TProjectHolder(symlink).Opened());
}

TEST_F(LibraryOpenTest, ReopeningTheOpenProjectKeepsItLocked) {
  const QString file = MakeProject(QStringLiteral("again.vlx"));
  const QString id = FClient.Project.OpenProject(file, false);
  // Opening again must give the same id and must not trip over the session's own lock.
  EXPECT_EQ(FClient.Project.OpenProject(file, false), id);
  TVlxFileLocking other;  // a second holder of the same lock file
  // Fails only if the lock survived the second open; releasing it during the reopen would let this
  // holder in.
  EXPECT_FALSE(other.Lock(file));
  EXPECT_TRUE(FClient.Project.CloseProject());
  // After a single close the lock is free, so the two opens did not leave a second hold behind.
  EXPECT_TRUE(other.Lock(file));
}

TEST_F(LibraryOpenTest, SessionsKeepTheirOwnProjects) {
  const QString a = MakeProject(QStringLiteral("a.vlx"));
  const QString b = MakeProject(QStringLiteral("b.vlx"));
  // A second client with its own login, and so its own session, in the same process.
  TServerClient second;
  second.LogIn();
  const QString idA = FClient.Project.OpenProject(a, false);
  const QString idB = second.Project.OpenProject(b, false);
  EXPECT_NE(idA, idB);
  // Fetching from both sessions after both opens shows that the second open did not change what
  // the first session sees.
  EXPECT_EQ(Cell(Fetch(FClient.Project, QStringLiteral("projects")), idA, QStringLiteral("idproject")).Text(), idA);
  EXPECT_EQ(RowCount(Fetch(second.Project, QStringLiteral("projects"))), 1);
  EXPECT_EQ(Cell(Fetch(second.Project, QStringLiteral("projects")), idB, QStringLiteral("idproject")).Text(), idB);
  // Logging out without CloseProject must also release the session's project. Only the lock of b
  // goes; a stays held by the first session.
  second.Login.Logout();
  EXPECT_FALSE(QFileInfo::exists(TVlxFileLocking::LockFileName(b)));
  EXPECT_TRUE(QFileInfo::exists(TVlxFileLocking::LockFileName(a)));
}

}  // namespace
}  // namespace vlx::server::test
