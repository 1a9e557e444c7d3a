// A process saving a project is killed at random moments: every time the file opens afterwards,
// is intact, holds every save the process had reported complete, and the save in flight is there
// whole (rows, topic contents, library content) or not at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "tests/server/library_support.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

TEST(ServerCrash, KilledWhileSavingLosesNothingThatWasSaved) {
  TTempFolder folder;
  const QString file = folder.File(QStringLiteral("crash.vlx"));
  MakeNewProject(file);
  QRandomGenerator random(20240611);
  constexpr int Rounds = 8;
  int killedWhileSaving = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    const QString tag = QStringLiteral("R%1").arg(round);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(ChildProgram(), {QStringLiteral("save-loop"), QStringLiteral(VLX_SERVER_LIBRARY), file, tag});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Odd rounds die at any moment from the start, even ones once saving is under way.
    int saved = 0;
    QByteArray output;
    auto readSaved = [&] {
      output += child.readAllStandardOutput();
      for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("saved ")) saved = std::max(saved, line.mid(6).toInt());
    };
    if (round % 2 == 0) {
      while (saved == 0 && child.state() == QProcess::Running && child.waitForReadyRead(20000)) readSaved();
      ASSERT_GT(saved, 0) << output.toStdString();
      QThread::msleep(random.bounded(60));
    } else {
      QThread::msleep(random.bounded(600));
    }
    ASSERT_EQ(child.state(), QProcess::Running) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    readSaved();
    EXPECT_FALSE(output.contains("error:")) << output.toStdString();
    if (saved > 0) ++killedWhileSaving;

    auto db = OpenDb(file);
    EXPECT_EQ(Scalar(*db, QStringLiteral("PRAGMA integrity_check")), u"ok");
    auto count = [&](const QString& aSql) { return Scalar(*db, aSql).toLongLong(); };
    // Saves are whole: each one's 40 rows, 40 bodies of its length and its library content.
    const qint64 stored = count(QStringLiteral("SELECT count(*) FROM topics WHERE idtopics LIKE '%%%1N%%'").arg(tag));
    EXPECT_EQ(stored % 40, 0) << stored;
    const qint64 saves = stored / 40;
    EXPECT_GE(saves, saved);
    EXPECT_LE(saves, saved + 1);  // the save in flight may have committed
    for (qint64 n = 1; n <= saves; ++n) {
      const QString like = QStringLiteral("'%%%1N%2K%%'").arg(tag).arg(n);
      EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM topics WHERE idtopics LIKE %1 AND caption = 'Topic %2'")
                          .arg(like)
                          .arg(n)),
                40);
      EXPECT_EQ(
          count(QStringLiteral("SELECT count(*) FROM topicscontent WHERE idtopics LIKE %1 AND length(content) = %2")
                    .arg(like)
                    .arg(1000 + n % 100)),
          40);
      const QString library = (tag + QStringLiteral("L%1").arg(n)).rightJustified(32, u'0');
      EXPECT_EQ(count(QStringLiteral("SELECT length(content) FROM libraryitemscontent WHERE idlibraryitems = '%1'")
                          .arg(library)),
                5000 + n);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM topicscontent WHERE idtopics LIKE '%%%1N%%'").arg(tag)),
              stored);
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM libraryitemscontent WHERE idlibraryitems LIKE '%%%1L%%'").arg(tag)),
        saves);
  }
  EXPECT_GE(killedWhileSaving, Rounds / 2);  // the even rounds at least
  // The library opens it too (no lock was left by the killed processes).
  TServerClient client;
  client.LogIn();
  EXPECT_FALSE(client.Project.OpenProject(file, false).isEmpty());
  client.Project.CloseProject();
}

TEST(ServerCrash, AKilledNewProjectLeavesNoHalfFile) {
  TTempFolder folder;
  QRandomGenerator random(20261216);
  constexpr int Rounds = 8;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(ChildProgram(), {QStringLiteral("new-loop"), QStringLiteral(VLX_SERVER_LIBRARY), folder.Path()});
    ASSERT_TRUE(child.waitForStarted(10000));
    QThread::msleep(100 + random.bounded(700));
    ASSERT_EQ(child.state(), QProcess::Running);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_FALSE(child.readAllStandardOutput().contains("error:"));
    // Every project there is whole; the next name is free for a new one.
    TServerClient client;
    client.LogIn();
    int count = 0;
    for (const QString& name : QDir(folder.Path()).entryList({QStringLiteral("*.vlx")}, QDir::Files)) {
      SCOPED_TRACE(name.toStdString());
      ++count;
      EXPECT_FALSE(client.Project.OpenProject(folder.File(name), false).isEmpty());
      client.Project.CloseProject();
      ASSERT_TRUE(QFile::remove(folder.File(name)));
    }
    EXPECT_FALSE(client.Project.NewProject(folder.File(QStringLiteral("p%1.vlx").arg(count + 1))).isEmpty());
    client.Project.CloseProject();
    ASSERT_TRUE(QFile::remove(folder.File(QStringLiteral("p%1.vlx").arg(count + 1))));
  }
}

}  // namespace
}  // namespace vlx::server::test
