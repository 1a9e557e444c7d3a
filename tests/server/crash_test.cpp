// A process saving a project is killed at random moments: every time the file opens afterwards,
// is intact, and holds every save the process had reported complete.
#include <gtest/gtest.h>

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
    for (int n = 1; n <= saved; ++n) {
      const QString id = (tag + QStringLiteral("N%1").arg(n)).rightJustified(32, u'0');
      EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT caption FROM topics WHERE idtopics = '%1'").arg(id)),
                QStringLiteral("Topic %1").arg(n));
      EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT length(content) FROM topicscontent WHERE idtopics = '%1'").arg(id)),
                QString::number(1000 + n % 100));
    }
    // At most the one save in flight may have gone further than reported.
    const qint64 stored = Scalar(*db, QStringLiteral("SELECT count(*) FROM topics WHERE idtopics LIKE '%%%1N%%'").arg(tag)).toLongLong();
    EXPECT_GE(stored, saved);
    EXPECT_LE(stored, saved + 1);
  }
  EXPECT_GE(killedWhileSaving, Rounds / 2);  // the even rounds at least
  // The library opens it too (no lock was left by the killed processes).
  TServerClient client;
  client.LogIn();
  EXPECT_FALSE(client.Project.OpenProject(file, false).isEmpty());
  client.Project.CloseProject();
}

}  // namespace
}  // namespace vlx::server::test
