// Library contents through the real server library: saved, reopened, cancelled and deleted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics_content.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

using namespace vlx;
using namespace vlx::data;

namespace {

// Stands at namespace scope, so it is built once and outlives each fixture in this program.
vlx::test::TIsolatedHome IsolatedHome;

// Each test gets its own folder and its own data session, so project files of one test cannot be
// met by another. The session has to end before the folder is removed, which TearDown sees to.
class LibraryRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is static and shared by the tests. Without the clear, a message left by an earlier
    // test would fail the closing check of the first one.
    vlx::test::TRecordingNotification::Messages.clear();
    FSession = std::make_unique<vlx::test::TTestDataSession>();
  }
  void TearDown() override { FSession.reset(); }
  QString File(const char* aName) const { return FDir.filePath(QString::fromLatin1(aName)); }

  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
};

TEST_F(LibraryRoundTrip, ContentsAreSavedReopenedAndCancelled) {
  const QString file = File("library.vlx");
  ASSERT_FALSE(Session().VlxProjects->NewProject(file).isEmpty());
  TVlxLibraryItems& items = *Session().VlxLibraryItems;
  EXPECT_EQ(items.GetProjectItem(), QString::fromUtf16(LibraryRootId));
  const QString pic = items.CreateItem(), copy = items.CreateItem(), gone = items.CreateItem();
  ASSERT_FALSE(pic.isEmpty());
  QByteArray bytes;
  // The product wraps at 256, so i = 37 gives 259 and is stored as 3. As 7 is odd, 256 steps in a
  // row yield every byte value, zero included, which shows up code that treats contents as text.
  for (int i = 0; i < 70000; ++i) bytes += char(i * 7);
  ASSERT_TRUE(items.SetItemContent(pic, bytes));
  ASSERT_TRUE(items.SetItemContent(copy, bytes));
  ASSERT_TRUE(items.SetItemContentFromText(gone, QStringLiteral("bye")));
  EXPECT_EQ(items.GetItemContentChecksum(pic), QString());  // pending changes are not seen
  Session().VlxProjects->SaveProject();
  EXPECT_FALSE(items.HasPendingContent(pic));
  EXPECT_FALSE(items.GetItemContentChecksum(pic).isEmpty());
  // Only the other item with equal bytes is listed: the asked item is left out, and so is the one
  // holding "bye". The second argument names further ids to leave out, so passing the copy empties
  // the result.
  const TVlxLibraryItemsInfoArray same = items.GetItemsWithSameContent(pic, {});
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].Id, copy);
  EXPECT_TRUE(items.GetItemsWithSameContent(pic, {copy}).empty());
  EXPECT_TRUE(items.DeleteItem(gone));
  // The deletion needs its own save, since closing a project drops what was not saved.
  Session().VlxProjects->SaveProject();
  Session().VlxProjects->CloseProject();

  // The reference taken from the session before the close is used again here; it serves the
  // reopened project.
  ASSERT_FALSE(Session().VlxProjects->OpenProject(file, false).isEmpty());
  EXPECT_EQ(items.GetItemContent(pic), bytes);  // byte for byte
  EXPECT_EQ(items.GetItemContentAsText(gone), QString());
  EXPECT_EQ(items.GetItemCaption(pic), QStringLiteral("NewItem"));

  // A change read back before the save, then dropped: the stored bytes again, no file left.
  ASSERT_TRUE(items.SetItemContentFromText(pic, QStringLiteral("draft")));
  // Unlike the checksum, reading the content does see a pending change.
  EXPECT_EQ(items.GetItemContentAsText(pic), QStringLiteral("draft"));
  const QString temp = items.PendingContentFile(pic);
  // Asserted before the cancel, as the later check for a missing file would otherwise pass without
  // a file ever having been there.
  ASSERT_TRUE(QFileInfo::exists(temp));
  items._CancelUpdates();
  EXPECT_FALSE(QFileInfo::exists(temp));
  EXPECT_EQ(items.GetItemContent(pic), bytes);
  EXPECT_TRUE(vlx::test::TRecordingNotification::Messages.isEmpty())
      << vlx::test::TRecordingNotification::Messages.join(u'\n').toStdString();
}

TEST_F(LibraryRoundTrip, AFailedSaveDropsWhatWasSentAndKeepsTheRest) {
  ASSERT_FALSE(Session().VlxProjects->NewProject(File("failing.vlx")).isEmpty());
  TVlxLibraryItems& items = *Session().VlxLibraryItems;
  const QString first = items.CreateItem(), second = items.CreateItem();
  ASSERT_TRUE(items.SetItemContentFromText(first, QStringLiteral("one")));
  ASSERT_TRUE(items.SetItemContentFromText(second, QStringLiteral("two")));
  // The second file cannot be read: a folder stands in its place.
  const QString path = items.PendingContentFile(second);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkdir(path));
  // Called directly and not through SaveProject: here an entry that was sent stops being pending
  // even though a later one fails. In a failed SaveProject, tested below, both stay pending.
  EXPECT_ANY_THROW(items._ApplyUpdates());
  EXPECT_FALSE(items.HasPendingContent(first));
  EXPECT_TRUE(items.HasPendingContent(second));
  ASSERT_TRUE(QDir().rmdir(path));
  // The pending file was removed by the test and removing the folder does not bring it back, so
  // the content must be set again before the retry.
  ASSERT_TRUE(items.SetItemContentFromText(second, QStringLiteral("two")));
  items._ApplyUpdates();  // the entry sent before is not sent again
  EXPECT_FALSE(items.HasPendingContent(second));
  EXPECT_EQ(items.GetItemContentAsText(first), QStringLiteral("one"));
  EXPECT_EQ(items.GetItemContentAsText(second), QStringLiteral("two"));
}

TEST_F(LibraryRoundTrip, ASaveStoresRowsAndContentsTogetherOrNothing) {
  const QString file = File("atomic.vlx");
  ASSERT_FALSE(Session().VlxProjects->NewProject(file).isEmpty());
  // Saves the empty project first, so the later failures have a stored state to fall back to.
  Session().VlxProjects->SaveProject();
  TVlxTopicsContent& bodies = *Session().VlxTopicsContent;
  TVlxLibraryItems& items = *Session().VlxLibraryItems;
  const QString root = QString::fromUtf16(RootTopicId);
  // Fills one caption, two contents and the root topic's body with the same text. With
  // aBreakSecond it also makes a save fail, checks that all is still pending and repairs the
  // second content. Either way the changes are unsaved on return, and the caller decides whether
  // to save or close.
  auto attempt = [&](const QString& aText, bool aBreakSecond) {
    const QString first = items.CreateItem(), second = items.CreateItem();
    items.SetItemCaption(first, aText);
    // EXPECT is used throughout the lambda because a failing ASSERT returns without a value, which
    // a function returning a pair does not allow.
    EXPECT_TRUE(items.SetItemContentFromText(first, aText));
    EXPECT_TRUE(items.SetItemContentFromText(second, aText));
    bodies.SetTopicContent(root, aText.toUtf8());
    // The second content cannot be read once the rows went to the server: a folder stands in its place.
    const QString path = items.PendingContentFile(second);
    if (aBreakSecond) {
      EXPECT_TRUE(QFile::remove(path));
      EXPECT_TRUE(QDir().mkdir(path));
      EXPECT_ANY_THROW(Session().VlxProjects->SaveProject());
      EXPECT_TRUE(Session().VlxProjects->GetProjectModified());
      // Nothing was merged or dropped: everything waits for the next save.
      EXPECT_TRUE(items.HasPendingContent(first));
      EXPECT_TRUE(bodies.HasPendingContent(root));
      EXPECT_TRUE(Session().modDataConnection->GetTable(QStringLiteral("tbl_libraryitems"))->HasChanges());
      EXPECT_TRUE(QDir().rmdir(path));
      EXPECT_TRUE(items.SetItemContentFromText(second, aText));
    }
    return std::pair{first, second};
  };
  const auto [first, second] = attempt(QStringLiteral("kept"), true);
  Session().VlxProjects->SaveProject();  // the retry stores it all
  EXPECT_FALSE(items.HasPendingContent(first));
  EXPECT_FALSE(bodies.HasPendingContent(root));
  // A failed save, then the project is closed unsaved: the file holds the state before it.
  const auto [lostFirst, lostSecond] = attempt(QStringLiteral("lost"), false);
  // Broken by hand this time, because the content must not be repaired before the project is
  // closed.
  const QString broken = items.PendingContentFile(lostSecond);
  ASSERT_TRUE(QFile::remove(broken));
  ASSERT_TRUE(QDir().mkdir(broken));
  EXPECT_ANY_THROW(Session().VlxProjects->SaveProject());
  ASSERT_TRUE(QDir().rmdir(broken));
  Session().VlxProjects->CloseProject();

  ASSERT_FALSE(Session().VlxProjects->OpenProject(file, false).isEmpty());
  EXPECT_EQ(items.GetItemCaption(first), QStringLiteral("kept"));
  EXPECT_EQ(items.GetItemContentAsText(first), QStringLiteral("kept"));
  EXPECT_EQ(items.GetItemContentAsText(second), QStringLiteral("kept"));
  // The body was pending as "lost" when the project closed, so reading "kept" shows that topic
  // bodies fall back together with the library rows.
  EXPECT_EQ(bodies.GetTopicContent(root), QByteArrayLiteral("kept"));
  EXPECT_EQ(items.GetItemCaption(lostFirst), QString());  // the row never reached the file
  EXPECT_EQ(items.GetItemContentAsText(lostFirst), QString());
}

TEST_F(LibraryRoundTrip, ExternalFilesRelativeToTheProjectFolder) {
  ASSERT_FALSE(Session().VlxProjects->NewProject(File("paths.vlx")).isEmpty());
  QDir(FDir.path()).mkpath(QStringLiteral("images"));
  QFile logo(File("images/logo.png"));
  ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
  logo.write("png");
  // Closing writes out the buffered bytes and releases the file before the lookups.
  logo.close();
  TVlxLibraryItems& items = *Session().VlxLibraryItems;
  const QString found = items.CreateItem(), missing = items.CreateItem();
  // Both paths are stored with backslashes. The one whose file exists is joined to the project
  // folder and comes back with forward slashes; the other is returned just as stored, and an
  // unknown id gives an empty string.
  items.SetItemUrlFile(found, QStringLiteral("images\\logo.png"));
  items.SetItemUrlFile(missing, QStringLiteral("images\\other.png"));
  EXPECT_EQ(items.GetItemUrlFileAbsolute(found), File("images/logo.png"));
  EXPECT_EQ(items.GetItemUrlFileAbsolute(missing), QStringLiteral("images\\other.png"));
  EXPECT_EQ(items.GetItemUrlFileAbsolute(QStringLiteral("nope")), QString());
}

}  // namespace
