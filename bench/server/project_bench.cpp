// Opening a project file and reading all its tables through the server's driver.
//   bench_server_project --make FILE [--topics N]   writes a new project with N topics (10,000)
//   bench_server_project --read FILE [--repeat N]   opens FILE and reads every table, N times
//   bench_server_project [benchmark options]        the same in-process, under Google Benchmark
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "bench/server/bench_project.h"
#include "server/db/db_driver.h"
#include "server/migrations/svr_migrations.h"

namespace {

using namespace vlx::server;
using vlx::server::bench::MakeProject;

std::unique_ptr<TVlxDbConnection> Open(const QString& aFile) {
  return TVlxDbDriver::Connect(TVlxDbDriver::ProjectConnectionString(aFile));
}

// Opens the file, checks its version and reads every value of every table; returns the values read.
qint64 OpenAndRead(const QString& aFile) {
  auto db = Open(aFile);
  qint64 values = TVlxSvrMigrations::GetSchemaVersionFromDb(*db) == VlxSchemaVersion ? 0 : -1;
  for (const QString& table : db->TableNames()) {
    TVlxSqliteStatement query = db->Prepare(QStringLiteral("SELECT * FROM `%1`").arg(table));
    const int columns = query.ColumnCount();
    while (query.Step()) {
      for (int i = 0; i < columns; ++i) {
        switch (query.ColumnType(i)) {
          case TVlxSqliteType::Blob: values += query.ColumnBlob(i).size() > 0; break;
          case TVlxSqliteType::Null: break;
          default: values += !query.ColumnText(i).isNull();
        }
      }
    }
  }
  return values;
}

void BM_OpenAndReadProject(benchmark::State& aState) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.vlx"));
  MakeProject(file, int(aState.range(0)));
  for (auto _ : aState) benchmark::DoNotOptimize(OpenAndRead(file));
}
BENCHMARK(BM_OpenAndReadProject)->Arg(10000)->Unit(benchmark::kMillisecond);

int Option(int argc, char** argv, const char* aName, int aDefault) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], aName) == 0) return std::atoi(argv[i + 1]);
  return aDefault;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
    MakeProject(QString::fromLocal8Bit(argv[2]), Option(argc, argv, "--topics", 10000));
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
    const QString file = QString::fromLocal8Bit(argv[2]);
    qint64 values = 0;
    for (int i = Option(argc, argv, "--repeat", 1); i > 0; --i) values = OpenAndRead(file);
    return values > 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
