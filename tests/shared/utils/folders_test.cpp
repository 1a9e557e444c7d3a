/*
 * These tests work on real folders: the private temp folder of the process with its session and
 * volatile parts, and the helpers that copy, empty, delete and inspect files. Test trees are built
 * with Touch inside a QTemporaryDir, which removes them at the end. The process temp folder is
 * shared by the whole process instead, so the test that uses it deletes it itself.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/rtl/exception.h"
#include "shared/utils/vlx_folders.h"

namespace vlx {
namespace {

// Makes missing parent folders first, so a test can name a deep path directly. Existing content is
// replaced.
void Touch(const QString& aPath, const QByteArray& aContent = "x") {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aContent);
}

int ModeOf(const QString& aPath) {
  // Starts zeroed, so a path that cannot be read gives mode 0 and fails a comparison with 0700.
  struct stat st {};
  ::stat(QFile::encodeName(aPath).constData(), &st);
  return int(st.st_mode & 0777);
}

TEST(FoldersTest, ProcessTempFolderIsPrivateAndGoesAwayWithEverythingInIt) {
  const QString root = GetProcessTempFolder();
  EXPECT_TRUE(root.startsWith(GetTempFolder()));
  EXPECT_EQ(QDir(root).dirName().size(), 32);
  const QString session = GetSessionFolder();
  const QString volatileFolder = GetVolatileFolder(QStringLiteral("import/x"));
  EXPECT_EQ(session, root + QStringLiteral("session/"));
  EXPECT_EQ(volatileFolder, root + QStringLiteral("volatile/import/x/"));
  EXPECT_TRUE(QFileInfo(volatileFolder).isDir());
  for (const QString& folder : {root, session, root + QStringLiteral("volatile/")}) EXPECT_EQ(ModeOf(folder), 0700);
  // A file inside makes sure that the deletion below has to cope with a folder that is not empty.
  Touch(session + QStringLiteral("pending.bin"));
  DeleteProcessTempFolder();
  EXPECT_FALSE(QFileInfo::exists(root));
  // A later need makes it again, under the same name.
  EXPECT_EQ(GetSessionFolder(), session);
  EXPECT_TRUE(QFileInfo(session).isDir());
  DeleteProcessTempFolder();
}

TEST(FoldersTest, CopyFolderSkipsSvnFoldersAndReplacesFiles) {
  QTemporaryDir dir;
  const QString source = dir.path() + QStringLiteral("/src/");
  const QString target = dir.path() + QStringLiteral("/dst");
  Touch(source + QStringLiteral("a.txt"), "new");
  Touch(source + QStringLiteral(".hidden"));
  Touch(source + QStringLiteral("sub/b.txt"));
  Touch(source + QStringLiteral(".svn/entries"));
  // The different case and the deeper level show that the skip ignores case and applies in
  // subfolders too.
  Touch(source + QStringLiteral("sub/.SVN/entries"));
  Touch(target + QStringLiteral("/a.txt"), "old");
  QStringList copied;
  CopyFolder(source, target, &copied);
  // Sorting frees the comparison from the order in which the folder was read.
  copied.sort();
  EXPECT_EQ(copied, (QStringList{target + QStringLiteral("/.hidden"), target + QStringLiteral("/a.txt"),
                                 target + QStringLiteral("/sub/b.txt")}));
  QFile a(target + QStringLiteral("/a.txt"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/.svn")));
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/sub/.SVN")));

  // A folder link back up the tree is not followed for ever.
  QFile::link(source, source + QStringLiteral("sub/loop"));
  EXPECT_NO_THROW(CopyFolder(source, dir.path() + QStringLiteral("/dst2")));
  // /proc/version is a file, so no folder can be made below it and the copy must throw.
  EXPECT_THROW(CopyFolder(source, QStringLiteral("/proc/version/x")), rtl::EInOutError);
}

TEST(FoldersTest, DeleteAndEmptyFolder) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/f");
  Touch(folder + QStringLiteral("/a"));
  Touch(folder + QStringLiteral("/sub/b"));
  // Emptying removes files and subfolders but keeps the folder itself, unlike DeleteFolder below.
  EmptyFolder(folder);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_TRUE(DeleteFolder(folder + QStringLiteral("/")));
  EXPECT_FALSE(QFileInfo::exists(folder));
  // Deleting a folder that is already gone reports false.
  EXPECT_FALSE(DeleteFolder(folder));
  // Never the current folder by an empty name, never the root.
  EXPECT_FALSE(DeleteFolder(QString()));
  EXPECT_FALSE(DeleteFolder(QStringLiteral("  ")));
  EXPECT_FALSE(DeleteFolder(QStringLiteral("/")));
  // This path leads to the root only once the dots are resolved, so comparing the plain text with
  // "/" would not be enough.
  EXPECT_FALSE(DeleteFolder(QStringLiteral("/tmp/..")));
}

TEST(FoldersTest, IsFileLocked) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/f.vlx");
  EXPECT_FALSE(IsFileLocked(file));
  Touch(file);
  EXPECT_FALSE(IsFileLocked(file));
  EXPECT_EQ(GetShortPath(file), file);
  // A path that does not exist has no short form and gives an empty string; an existing one comes
  // back unchanged.
  EXPECT_EQ(GetShortPath(file + QStringLiteral("x")), QString());
}

TEST(FoldersTest, VersionOfTheRunningProgramOnly) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                  .match(GetFileVersionString(QString(), QStringLiteral("%d.%d.%d.%d")))
                  .hasMatch());
  // Another program's file gives an empty string, not a version made of zeros.
  EXPECT_EQ(GetFileVersionString(QStringLiteral("/bin/sh"), QStringLiteral("%d.%d.%d.%d")), QString());
}

}  // namespace
}  // namespace vlx
