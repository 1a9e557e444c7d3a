// Creating topics one by one, as a script or the new-project wizard does.
//   ours:   TVlxTopics::CreateTopic then SetTopicCaption per topic (unique help id and help
//           context, order among the root's children), over the API clone of a topics table
//           that holds the root topic only
//   sqlite: the same rows inserted one statement per topic into an in-memory SQLite table with
//           unique indexes on help id and help context, in one transaction
// Both for 1,000 and 10,000 topics; the ratio of the two sizes shows whether creation stays linear.
// "create and save": the whole road of a script, through the data connection and the server
// library: a new project file, the topics created as above, one save, the close; the peer inserts
// the same rows into an SQLite file in one transaction; "with bodies" adds a 1,000-byte body to
// every topic (and a contents table to the peer).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QString>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "platform/dataset/memtable.h"
#include "shared/schema/datasets.h"
#include "shared/utils/vlx_ids.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx;
using dataset::TMemDataTable;
using dataset::TValue;

void CreateOurs(benchmark::State& state, int count) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table =
        std::make_unique<TMemDataTable>(schema::DatasetSchema(QStringLiteral("topics")), QStringLiteral("tbl_topics"));
    table->Open();
    table->Append();
    table->SetValue(schema::topics_idtopics, TValue(QString::fromUtf16(data::RootTopicId)));
    table->SetValue(schema::topics_idparent, TValue(QStringLiteral("B83B441ACA1447F09375D76FE462A435")));
    table->SetValue(schema::topics_order, TValue(-9999));
    table->Post();
    auto clone = std::make_unique<TMemDataTable>(QStringLiteral("tbl_topics_clone"));
    clone->CloneCursor(*table);
    data::TVlxDataSession session;
    auto topics = std::make_unique<data::TVlxTopics>(session, clone.get());
    state.ResumeTiming();
    for (int n = 0; n < count; ++n) topics->SetTopicCaption(topics->CreateTopic(), QStringLiteral("Topic %1").arg(n));
    benchmark::DoNotOptimize(table->RecordCount());
  }
}

void CreateAndSaveOurs(benchmark::State& state, int count, bool withBodies) {
  QTemporaryDir folder;
  vlx::test::BuildTestContainerOnce();
  data::TVlxDataSession& session = data::RunDataSession();
  session.CreateDataConnection(QStringLiteral(VLX_SERVER_LIBRARY));
  auto api = [&](const char* aName) { return session.modDataConnection->GetAPITable(QLatin1String(aName)); };
  session.VlxProjects = new data::TVlxProjects(session, api("tbl_projects"));
  session.VlxTopics = new data::TVlxTopics(session, api("tbl_topics"));
  session.VlxTopicsContent = new data::TVlxTopicsContent(session, api("tbl_topics"));
  const QByteArray body(1000, 'b');
  int run = 0;
  for (auto _ : state) {
    const QString file = folder.filePath(QStringLiteral("p%1.vlx").arg(++run));
    if (session.VlxProjects->NewProject(file).isEmpty()) throw std::runtime_error("no project");
    for (int n = 0; n < count; ++n) {
      const QString id = session.VlxTopics->CreateTopic();
      session.VlxTopics->SetTopicCaption(id, QStringLiteral("Topic %1").arg(n));
      if (withBodies) session.VlxTopics->SetTopicContent(id, body);
    }
    session.VlxProjects->SaveProject();
    session.VlxProjects->CloseProject();
  }
  session.FreeDataObjects();
  session.FreeDataConnection();
}

void CreateSqlite(benchmark::State& state, int count, bool onDisk, bool withBodies = false) {
  QTemporaryDir folder;
  int run = 0;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    const QByteArray name =
        onDisk ? folder.filePath(QStringLiteral("p%1.db").arg(++run)).toUtf8() : QByteArray(":memory:");
    if (sqlite3_open(name.constData(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    auto exec = [&](const char* aSql) {
      if (sqlite3_exec(db, aSql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    };
    exec(
        "CREATE TABLE topics (idtopics TEXT PRIMARY KEY, idparent TEXT, \"order\" INT, caption TEXT, helpid TEXT "
        "COLLATE NOCASE UNIQUE, helpcontext INT UNIQUE)");
    exec("CREATE TABLE topicscontent (idtopics TEXT PRIMARY KEY, content BLOB)");
    exec("BEGIN");
    sqlite3_stmt* body = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO topicscontent VALUES (?, ?)", -1, &body, nullptr);
    const QByteArray bytes(1000, 'b');
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO topics VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    const QByteArray root = QString::fromUtf16(data::RootTopicId).toUtf8();
    for (int n = 0; n < count; ++n) {
      const QByteArray id = CreateNewId(32).toUtf8(), caption = QStringLiteral("Topic %1").arg(n).toUtf8(),
                       helpId = QStringLiteral("Topic%1").arg(n).toUtf8();
      sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, root.constData(), int(root.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 3, n);
      sqlite3_bind_text(insert, 4, caption.constData(), int(caption.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, helpId.constData(), int(helpId.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 6, n);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(insert);
      if (withBodies) {
        sqlite3_bind_text(body, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(body, 2, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        if (sqlite3_step(body) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(body);
      }
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(body);
    exec("COMMIT");
    sqlite3_close(db);
  }
}

// Registered by name alone, so the ratio script pairs "<case>/ours" with "<case>/sqlite".
const bool Registered = [] {
  using TRun = std::function<void(benchmark::State&)>;
  auto add = [](const char* aName, TRun aRun) {
    return benchmark::RegisterBenchmark(aName, std::move(aRun))->Unit(benchmark::kMillisecond);
  };
  add("create 1,000 topics/ours", [](benchmark::State& s) { CreateOurs(s, 1000); });
  add("create 1,000 topics/sqlite", [](benchmark::State& s) { CreateSqlite(s, 1000, false); });
  add("create 10,000 topics/ours", [](benchmark::State& s) { CreateOurs(s, 10000); });
  add("create 10,000 topics/sqlite", [](benchmark::State& s) { CreateSqlite(s, 10000, false); });
  add("create and save 10,000 topics/ours", [](benchmark::State& s) { CreateAndSaveOurs(s, 10000, false); });
  add("create and save 10,000 topics/sqlite", [](benchmark::State& s) { CreateSqlite(s, 10000, true); });
  add("create and save 2,000 topics with bodies/ours", [](benchmark::State& s) { CreateAndSaveOurs(s, 2000, true); });
  add("create and save 2,000 topics with bodies/sqlite",
      [](benchmark::State& s) { CreateSqlite(s, 2000, true, true); });
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
