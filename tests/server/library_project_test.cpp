// Creating, copying, moving, deleting and migrating projects through the real library, and the
// login service and its sessions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/remoting/remoting.h"
#include "server/locking/file_locking.h"
#include "tests/server/library_support.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

using namespace vlx::libvlx5;

// The tests below tell whether a project is held open by whether this file exists; out.vlx, for
// instance, gives out.lck in the same folder.
QString Lock(const QString& aFile) { return TVlxFileLocking::LockFileName(aFile); }

class LibraryProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { FClient.LogIn(); }
  QString File(const QString& aName) { return FFolder.File(aName); }
  // The message of what aCall raises.
  template <class F>
  QString Failure(F&& aCall) {
    // Only exceptions derived from std::exception are turned into text; anything else passes
    // through and fails the test.
    try {
      aCall();
    } catch (const std::exception& e) {
      return rtl::ExceptionMessage(e);
    }
    // A call that unexpectedly succeeds yields this marker, so the startsWith and contains checks
    // on the expected message fail instead of passing unnoticed.
    return QStringLiteral("<no failure>");
  }
  // Looks for the row of projects whose first key field equals FId, so a test must set FId before
  // calling it. A result equal to FId shows that the server delivers the row of the project just
  // created.
  QString ProjectName() {
    return Cell(Fetch(FClient.Project, QStringLiteral("projects")), FId, QStringLiteral("idproject")).Text();
  }

  // Members are destroyed in reverse order, so the client goes before the folder that holds its
  // project files.
  TTempFolder FFolder;
  TServerClient FClient;
  QString FId;
};

TEST_F(LibraryProjectTest, NewProjectMakesAnOpenLockedFile) {
  const QString file = File(QStringLiteral("new.vlx"));
  // The leading blank must be dropped: the lock is then expected beside the plain path, whereas a
  // path starting with a blank would be a relative one.
  FId = FClient.Project.NewProject(QStringLiteral(" ") + file);
  EXPECT_EQ(FId.size(), 32);
  EXPECT_TRUE(QFileInfo::exists(Lock(file)));
  EXPECT_EQ(ProjectName(), FId);
  EXPECT_TRUE(FClient.Project.CloseProject());
  EXPECT_FALSE(QFileInfo::exists(Lock(file)));
  // Reads the closed file directly, past the server, to show that the id NewProject returned is
  // the one stored in it.
  EXPECT_EQ(Scalar(*OpenDb(file), QStringLiteral("SELECT idproject FROM projects")), FId);

  // The file made above is now in the way. The refused attempt must also leave no lock file
  // behind.
  const QString exists = Failure([&] { FClient.Project.NewProject(file); });
  EXPECT_TRUE(exists.startsWith(QStringLiteral("An error occurred while trying to create a new project: \"")));
  EXPECT_TRUE(exists.contains(QStringLiteral("The specified file already exists")));
  EXPECT_FALSE(QFileInfo::exists(Lock(file)));
}

TEST_F(LibraryProjectTest, NewProjectWithoutANameGoesToTheSessionFolder) {
  FId = FClient.Project.NewProject(QString());
  EXPECT_FALSE(FId.isEmpty());
  // The file is somewhere in the server's own temporary folder: find its lock beside it.
  EXPECT_EQ(ProjectName(), FId);
  // The name of the server's temporary folder is not known here, so every folder directly under
  // the temporary path is tried, looking for <folder>/session/<32 hex digits>.vlx.
  const QStringList tmp = QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  bool found = false;
  for (const QString& folder : tmp) {
    QDir session(QDir::tempPath() + u'/' + folder + QStringLiteral("/session"));
    // A project counts only when a .lck file with the same base name stands beside it, which
    // leaves out project files that nobody has open.
    for (const QString& name : session.entryList({QStringLiteral("*.vlx")}, QDir::Files))
      if (QRegularExpression(QStringLiteral("^[0-9A-F]{32}\\.vlx$")).match(name).hasMatch() &&
          QFileInfo::exists(session.filePath(QString(name).replace(QStringLiteral(".vlx"), QStringLiteral(".lck")))))
        found = true;
  }
  EXPECT_TRUE(found);
  // An empty name means the project the session has open, so this removes the temporary file.
  FClient.Project.DeleteProject(QString());
}

TEST_F(LibraryProjectTest, NewProjectThatCannotBeWrittenLeavesNoFile) {
  // A folder that does not exist is named as such, not as a lock refusal.
  const QString nowhere = File(QStringLiteral("missing/new.vlx"));
  const QString noFolder = Failure([&] { FClient.Project.NewProject(nowhere); });
  EXPECT_TRUE(noFolder.startsWith(QStringLiteral("An error occurred while trying to create a new project: \"")))
      << noFolder.toStdString();
  EXPECT_TRUE(noFolder.contains(QStringLiteral("does not exist"))) << noFolder.toStdString();
  EXPECT_FALSE(noFolder.contains(QStringLiteral("already opened"))) << noFolder.toStdString();
  // A name taken by a dangling link is not written through it.
  const QString file = File(QStringLiteral("half.vlx"));
  // QFile::link makes half.vlx a symbolic link to a file that does not exist. QFileInfo::exists
  // follows links and reports such a name as absent, so the refusal shows that the link itself was
  // noticed.
  ASSERT_TRUE(QFile::link(File(QStringLiteral("elsewhere.vlx")), file));
  const QString half = Failure([&] { FClient.Project.NewProject(file); });
  EXPECT_TRUE(half.contains(QStringLiteral("The specified file already exists"))) << half.toStdString();
  // Creating through the link would have brought this target into being.
  EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("elsewhere.vlx"))));
  EXPECT_FALSE(QFileInfo::exists(Lock(file)));
  // Nothing but the link is left in the folder: no temporary file either.
  EXPECT_EQ(QDir(FFolder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("half.vlx")});
  // Neither failed creation may leave the session with a half-opened project.
  EXPECT_EQ(Failure([&] {
              FClient.Project.GetTopicContent(QStringLiteral("x"));
            }).contains(QStringLiteral("No project is open")),
            true);
}

TEST_F(LibraryProjectTest, CopyAndMove) {
  const QString source = File(QStringLiteral("source.vlx"));
  FId = FClient.Project.NewProject(source);
  // The topic marks the project's content, so that reading it back later shows that a usable
  // project is open after each step.
  ASSERT_TRUE(FClient.Project.SetTopicContent(QStringLiteral("T"), QByteArray("body")));

  // A copy that stays with the original.
  const QString copy = File(QStringLiteral("copy.vlx"));
  // The second argument decides which file the session works on afterwards: false stays with the
  // source, true switches to the copy. The lock files show which one is held.
  EXPECT_TRUE(FClient.Project.CopyProject(copy, false));
  EXPECT_TRUE(QFileInfo::exists(Lock(source)));
  EXPECT_FALSE(QFileInfo::exists(Lock(copy)));
  EXPECT_EQ(FClient.Project.GetTopicContent(QStringLiteral("T")), QByteArray("body"));
  // A copy over an existing file, then opened.
  EXPECT_TRUE(FClient.Project.CopyProject(copy, true));
  // The lock follows the session: the source is released and the copy is now held.
  EXPECT_FALSE(QFileInfo::exists(Lock(source)));
  EXPECT_TRUE(QFileInfo::exists(Lock(copy)));
  EXPECT_EQ(FClient.Project.GetTopicContent(QStringLiteral("T")), QByteArray("body"));
  // Returns to the source without closing the copy first, because the refusals below need
  // source.vlx to be the open project.
  FClient.Project.OpenProject(source, false);

  // Onto itself, also under another spelling of its path: refused, the project intact.
  for (const QString& self : {source, FFolder.Path() + QStringLiteral("/./source.vlx")}) {
    // A successful move removes the old file, so a move onto the same file could destroy the
    // project. The "/./" spelling differs as text, so comparing the strings alone would not catch
    // it.
    EXPECT_TRUE(Failure([&] { FClient.Project.MoveProject(self); }).contains(QStringLiteral("onto itself")));
    EXPECT_TRUE(Failure([&] { FClient.Project.CopyProject(self, true); }).contains(QStringLiteral("onto itself")));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(FClient.Project.GetTopicContent(QStringLiteral("T")), QByteArray("body"));
  }
  // Here the names differ even after the path is tidied; only following the link shows that both
  // lead to one file.
  ASSERT_TRUE(QFile::link(source, File(QStringLiteral("link.vlx"))));
  EXPECT_TRUE(Failure([&] {
                FClient.Project.MoveProject(File(QStringLiteral("link.vlx")));
              }).contains(QStringLiteral("onto itself")));
  EXPECT_EQ(FClient.Project.GetTopicContent(QStringLiteral("T")), QByteArray("body"));

  // Onto a project another process holds: refused, that project untouched.
  const QString held = File(QStringLiteral("held.vlx"));
  MakeNewProject(held);
  // Taken before the refused copy, so that the comparison afterwards catches even a partial
  // overwrite.
  const QByteArray heldBytes = FileBytes(held);
  {
    TProjectHolder holder(held);
    // Unless the child really holds the project, the refusal checked below would prove nothing.
    ASSERT_TRUE(holder.Opened());
    const QString refused = Failure([&] { FClient.Project.CopyProject(held, true); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("An error occurred while trying to copy the project file: \"")));
    EXPECT_TRUE(refused.contains(QStringLiteral("EVlxProjectIsLockedException"))) << refused.toStdString();
  }
  EXPECT_EQ(FileBytes(held), heldBytes);

  // A move: the new file is opened, the old one gone, and after it nothing is open.
  FClient.Project.OpenProject(source, false);
  const QString moved = File(QStringLiteral("moved.vlx"));
  EXPECT_TRUE(FClient.Project.MoveProject(moved));
  EXPECT_FALSE(QFileInfo::exists(source));
  EXPECT_FALSE(QFileInfo::exists(Lock(source)));
  EXPECT_FALSE(QFileInfo::exists(Lock(moved)));
  // The id belongs to the project and not to its path, so it survives the move.
  EXPECT_EQ(FClient.Project.OpenProject(moved, false), FId);
  EXPECT_EQ(FClient.Project.GetTopicContent(QStringLiteral("T")), QByteArray("body"));
  // Neither the copies nor the move may leave hidden temporary files; a name such as
  // ".moved.vlx.1" would match. QDir::Hidden is needed because names starting with a dot are not
  // listed otherwise.
  EXPECT_TRUE(QDir(FFolder.Path()).entryList({QStringLiteral(".*.vlx.*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(LibraryProjectTest, Delete) {
  const QString file = File(QStringLiteral("gone.vlx"));
  FId = FClient.Project.NewProject(file);
  EXPECT_TRUE(FClient.Project.DeleteProject(QString()));  // the open one
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(Lock(file)));
  // Deleting a file that is not there raises an error; it does not merely return false.
  EXPECT_TRUE(Failure([&] { FClient.Project.DeleteProject(file); }).contains(QStringLiteral("No such file")));

  const QString held = File(QStringLiteral("held.vlx"));
  MakeNewProject(held);
  {
    TProjectHolder holder(held);
    ASSERT_TRUE(holder.Opened());
    const QString refused = Failure([&] { FClient.Project.DeleteProject(held); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("An error occurred while trying to delete the project file: \"")));
    EXPECT_TRUE(QFileInfo::exists(held));
  }
  // The same call succeeds once the holder has ended, so the refusal above came from its hold on
  // the project.
  EXPECT_TRUE(FClient.Project.DeleteProject(held));
  EXPECT_FALSE(QFileInfo::exists(held));
}

TEST_F(LibraryProjectTest, MigrateDirectoryReportsEachFileAndLeavesNothingOpen) {
  const QString folder = File(QStringLiteral("projects"));
  QDir().mkpath(folder);
  {
    // The block drops the database handle before the server opens the file for migration.
    auto db = OpenDb(folder + QStringLiteral("/a-old.vlx"));
    Exec(*db, QString::fromUtf8(V5Tables));
    Exec(*db, QString::fromUtf8(V5Fixture));
  }
  // A file that is no database gets its own line with the reason, and does not spoil the result of
  // the others.
  QFile bad(folder + QStringLiteral("/b-bad.vlx"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("garbage");
  bad.close();
  // A folder whose name ends in .vlx is not a project: three entries match by name, yet two lines
  // are expected.
  QDir().mkpath(folder + QStringLiteral("/c-folder.vlx"));
  const QStringList lines = FClient.Project.MigrateDirectory(folder);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("a-old.vlx: \"OK\""));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("b-bad.vlx: \"This project is not a valid")));
  EXPECT_TRUE(Failure([&] {
                FClient.Project.GetTopicContent(QStringLiteral("x"));
              }).contains(QStringLiteral("No project is open")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a-old.lck")));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(FClient.Project.MigrateDirectory(File(QStringLiteral("nothing"))).isEmpty());
}

TEST_F(LibraryProjectTest, LoginSessionsAndLogout) {
  // A second client has its own id and thus its own session, which is not logged in although
  // FClient is.
  TServerClient other;
  UserInfo info;
  EXPECT_FALSE(other.Login.Login(QStringLiteral("HomeSession"), QStringLiteral("wrong"), info));
  EXPECT_EQ(info, UserInfo());
  // Name and password are compared with regard to case.
  EXPECT_FALSE(other.Login.Login(QStringLiteral("homesession"), QStringLiteral("homesession"), info));
  // The refused logins must not have created a session, so a project call finds none.
  EXPECT_THROW(other.Project.CloseProject(), remoting::ESessionNotFoundError);

  EXPECT_TRUE(other.Login.Login(QStringLiteral("HomeSession"), QStringLiteral("HomeSession"), info));
  // The session is identified by the client id, written as text.
  EXPECT_EQ(info.SessionID, remoting::GuidToString(other.Id));
  EXPECT_EQ(info.UserID, QStringLiteral("HomeSession"));
  EXPECT_TRUE(other.Login.Login(QStringLiteral("HomeSession"), QStringLiteral("HomeSession"), info));
  EXPECT_TRUE(other.Login.LoginEx(QStringLiteral("UserID=HomeSession;Password=HomeSession")));
  // A refused LoginEx does not end the session that is already there: the NewProject call below
  // still works without another login.
  EXPECT_FALSE(other.Login.LoginEx(QStringLiteral("UserID=HomeSession;Password=x")));

  // Logging out closes the session's project and frees it for others.
  const QString file = File(QStringLiteral("out.vlx"));
  other.Project.NewProject(file);
  EXPECT_TRUE(QFileInfo::exists(Lock(file)));
  other.Login.Logout();
  EXPECT_FALSE(QFileInfo::exists(Lock(file)));
  EXPECT_THROW(other.Project.OpenProject(file, false), remoting::ESessionNotFoundError);
  // The first client can open the file now, which needs the lock of the other session to be gone.
  EXPECT_FALSE(FClient.Project.OpenProject(file, false).isEmpty());
}

}  // namespace
}  // namespace vlx::server::test
