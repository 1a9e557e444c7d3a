/*
 * Builds a project file from nothing for the server benchmarks. The migrations create the base
 * content and return the project id, which then goes into each inserted row. Two statements,
 * prepared once and bound again for each topic, write a topic row and its content row under the
 * same new id. The topics all hang directly under the root topic, ordered from 0.
 */
#include "bench/server/bench_project.h"

#include <QFile>

#include "platform/rtl/ids.h"
#include "server/db/db_driver.h"
#include "server/migrations/svr_migrations.h"

namespace vlx::server::bench {

void MakeProject(const QString& aFile, int aTopics) {
  QFile::remove(aFile);
  auto db = TVlxDbDriver::Connect(TVlxDbDriver::ProjectConnectionString(aFile));
  const QString projectId = TVlxSvrMigrations::CreateProjectContent(*db);
  // Without this transaction SQLite would commit each insert on its own: 20,000 commits for 10,000
  // topics.
  db->BeginTransaction();
  TVlxSqliteStatement topic = db->Prepare(QStringLiteral(
      "INSERT INTO topics (idtopics, idparent, `order`, caption, description, helpid, idproject, datecreated) "
      "VALUES (:id, :parent, :order, :caption, :description, :helpid, :project, :created)"));
  TVlxSqliteStatement content = db->Prepare(
      QStringLiteral("INSERT INTO topicscontent (idtopics, content, idproject) VALUES (:id, :content, :project)"));
  const QByteArray body(600, 'z');
  for (int i = 0; i < aTopics; ++i) {
    const QString id = vlx::rtl::CreateNewId();
    topic.Bind(QStringLiteral(":id"), id);
    topic.Bind(QStringLiteral(":parent"), VlxIdRootTopic);
    topic.Bind(QStringLiteral(":order"), i);
    topic.Bind(QStringLiteral(":caption"), QStringLiteral("Topic number %1").arg(i));
    topic.Bind(QStringLiteral(":description"), QStringLiteral("What topic %1 is about, in a sentence or two.").arg(i));
    topic.Bind(QStringLiteral(":helpid"), QStringLiteral("topic_%1").arg(i));
    topic.Bind(QStringLiteral(":project"), projectId);
    topic.Bind(QStringLiteral(":created"), QStringLiteral("2024-01-01 10:00:00.000"));
    topic.Execute();
    content.Bind(QStringLiteral(":id"), id);
    content.BindBlob(QStringLiteral(":content"), body);
    content.Bind(QStringLiteral(":project"), projectId);
    content.Execute();
  }
  db->CommitTransaction();
}

}  // namespace vlx::server::bench
