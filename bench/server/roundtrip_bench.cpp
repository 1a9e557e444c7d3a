// One round trip on a 10,000-topic project: open, fetch every table, save one changed topic,
// close. "ours" goes through vlx6lsvr's message entry point (binary messages, sessions, data and
// delta packets, server rules); "sqlite" does the same reads and the same update straight on the
// SQLite C API in this process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "bench/server/bench_project.h"
#include "platform/dataset/binary.h"
#include "platform/remoting/dll_channel.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/schema/datasets.h"

namespace {

using namespace vlx;

constexpr int Topics = 10000;

// Dir is declared before File because File's initializer uses it. The folder and the project in it
// are deleted when this object is destroyed.
struct TProject {
  QTemporaryDir Dir;
  QString File = Dir.filePath(QStringLiteral("roundtrip.vlx"));
  TProject() { server::bench::MakeProject(File, Topics); }
};

// The project is built on the first call and then shared, so both benchmarks work on the same file
// and keep the captions saved by earlier passes. Both call this before their timed loop, which
// keeps the building out of the numbers.
TProject& Project() {
  static TProject project;
  return project;
}

// Each pass opens the project, fetches the datasets in one packet, sends one caption change back
// as a delta and closes. Loading the channel and logging in happen once, before the timing.
void BM_RoundTripOurs(benchmark::State& aState) {
  auto channel = std::make_shared<remoting::TDllChannel>(QStringLiteral(VLX_SERVER_LIBRARY));
  libvlx5::Tu_Svr_SvcLogin_Proxy login(channel, QUuid::createUuid());
  // The service proxy takes over the login proxy's client id, so its calls belong to the session
  // that logged in.
  libvlx5::Tu_Svr_SvcVlx5_Proxy service(channel, login.Service()->ClientId());
  libvlx5::UserInfo info;
  if (!login.Login(QStringLiteral("HomeSession"), QStringLiteral("HomeSession"), info)) {
    aState.SkipWithError("login refused");
    return;
  }
  QStringList names;
  for (const schema::TDatasetInfo& dataset : schema::Datasets()) names << dataset.Name;
  const int caption = schema::DatasetSchema(QStringLiteral("topics"))->FieldIndex(QStringLiteral("caption"));
  const QString file = Project().File;
  int round = 0;
  for (auto _ : aState) {
    service.OpenProject(file, false);
    std::vector<dataset::TTableData> tables = dataset::LoadDataPacket(service.GetData(names, {}));
    // Index 7 relies on topics being the eighth entry of schema::Datasets(), the order in which
    // the names were requested. A dataset added before it shifts the index.
    const dataset::TTableData& topics = tables[7];
    dataset::TDeltaChange change;
    change.RecID = 1;
    change.ChangeType = dataset::ctUpdate;
    // Copies a whole row through its cell pointers. The new values start as the same copy, so the
    // caption is the only field that differs.
    change.OldValues.assign(topics.Row(1), topics.Row(1) + topics.Schema().FieldCount());
    change.NewValues = change.OldValues;
    change.NewValues[size_t(caption)] = dataset::TValue(QStringLiteral("Round %1").arg(++round));
    dataset::TDelta delta(topics.SchemaPtr());
    delta.AddChange(std::move(change));
    // The server answers with a delta packet too; the status of its first change tells whether the
    // update was applied.
    std::vector<dataset::TDelta> back = dataset::LoadDeltaPacket(service.UpdateData(dataset::SaveDeltaPacket({delta})));
    if (back.front().Changes().front().Status != dataset::csResolved) aState.SkipWithError("the change failed");
    service.CloseProject();
  }
}
BENCHMARK(BM_RoundTripOurs)->Name("roundtrip 10,000 topics/ours")->Unit(benchmark::kMillisecond);

// One check serves open, prepare, exec and step, since a good step returns SQLITE_ROW or
// SQLITE_DONE instead of SQLITE_OK.
void Check(int aResult, sqlite3* aDb) {
  if (aResult != SQLITE_OK && aResult != SQLITE_DONE && aResult != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(aDb));
}

void BM_RoundTripSqlite(benchmark::State& aState) {
  const QByteArray path = QFile::encodeName(Project().File);
  QStringList tables;
  for (const schema::TDatasetInfo& dataset : schema::Datasets()) tables << dataset.Name;
  int round = 0;
  for (auto _ : aState) {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    // In this mode SQLite keeps its file locks until the connection closes, instead of taking and
    // dropping them for each transaction.
    Check(sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr), db);
    qint64 values = 0;
    QString firstTopic;
    for (const QString& table : tables) {
      sqlite3_stmt* query = nullptr;
      const QByteArray sql = QStringLiteral("SELECT * FROM `%1`").arg(table).toUtf8();
      Check(sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr), db);
      const int columns = sqlite3_column_count(query);
      while (sqlite3_step(query) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
          if (sqlite3_column_type(query, i) == SQLITE_BLOB) {
            values +=
                QByteArray(static_cast<const char*>(sqlite3_column_blob(query, i)), sqlite3_column_bytes(query, i))
                    .size();
          } else if (sqlite3_column_type(query, i) != SQLITE_NULL) {
            // The byte count is halved to get UTF-16 units: "Round 1" is 14 bytes, 7 units. Making
            // the QString puts the cost of a Qt copy into the time, as the QByteArray does for
            // blobs.
            const QString text = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(query, i)),
                                                    sqlite3_column_bytes16(query, i) / 2);
            values += text.size();
            // Keeps the id of the first topic read, which is the row the update below changes.
            if (table == u"topics" && i == 0 && firstTopic.isEmpty()) firstTopic = text;
          }
        }
      }
      // Statements must be finalized before sqlite3_close, which otherwise returns SQLITE_BUSY and
      // leaves the connection open.
      sqlite3_finalize(query);
    }
    benchmark::DoNotOptimize(values);
    // IMMEDIATE takes the write lock here instead of at the first write.
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* update = nullptr;
    Check(sqlite3_prepare_v2(db, "UPDATE topics SET caption = ?1, datemodified = datetime('now') WHERE idtopics = ?2",
                             -1, &update, nullptr),
          db);
    const QString caption = QStringLiteral("Round %1").arg(++round);
    // The length is in bytes, hence size() * 2. SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_bind_text16(update, 1, caption.utf16(), int(caption.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_text16(update, 2, firstTopic.utf16(), int(firstTopic.size() * 2), SQLITE_TRANSIENT);
    Check(sqlite3_step(update), db);
    sqlite3_finalize(update);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RoundTripSqlite)->Name("roundtrip 10,000 topics/sqlite")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
