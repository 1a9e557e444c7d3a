// The walk a generator makes over the generated topics of a 10,000-topic project: for each topic
// the next generated topic, its level and its index hierarchy among generated siblings.
//   ours:   TVlxTopicsEx::GetTopicNextGenerated, TVlxTopics::GetTopicLevel and
//           TVlxTopicsEx::GetTopicIndexHierarchyGenerated per topic, over the API clone of an
//           in-memory topics table
//   sqlite: the same walk as one recursive query (table-of-contents order, level, path of
//           sibling positions among the generated siblings) on an in-memory SQLite database,
//           stepping through every row
// The tree: 20 chapters; the first holds 2,189 topics side by side (a flat import), the others
// 10 sections of 40 topics each; every 50th section is not generated.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "platform/dataset/memtable.h"
#include "shared/schema/datasets.h"

namespace {

using namespace vlx;
using dataset::TMemDataTable;
using dataset::TValue;

// Multiplying by an odd constant modulo 2^64 never maps two numbers to the same value, so the ids
// are unique but not in creation order. The result is padded to 32 hex digits: 1 gives sixteen
// zeros and then 9E3779B97F4A7C15.
QString IdOf(int n) {
  return QStringLiteral("%1").arg(std::uint64_t(n) * 0x9E3779B97F4A7C15ull, 32, 16, QLatin1Char('0')).toUpper();
}

struct TRow {
  QString Id, Parent;
  int Order, Visibility;
};

// Holds the same tree twice, as an in-memory table with its clone and as an SQLite database, both
// filled from Rows. Topics and TopicsEx work on the Clone pointer and the Session, so they are
// declared after these and destroyed before them.
struct TProject {
  std::vector<TRow> Rows;
  std::unique_ptr<TMemDataTable> Table, Clone;
  data::TVlxDataSession Session;
  std::unique_ptr<data::TVlxTopics> Topics;
  std::unique_ptr<data::TVlxTopicsEx> TopicsEx;
  sqlite3* Db = nullptr;
  int Generated = 0;

  TProject() {
    const QString root = QString::fromUtf16(data::RootTopicId);
    int n = 0;
    Rows.push_back({root, QStringLiteral("B83B441ACA1447F09375D76FE462A435"), -9999, 0});
    int sections = 0;
    for (int c = 0; c < 20; ++c) {
      const QString chapter = IdOf(++n);
      Rows.push_back({chapter, root, c, 0});
      if (c == 0) {
        // Every seventh topic from index 3 on gets visibility 1, which the SQL walk below still
        // counts as generated.
        for (int t = 0; t < 2189; ++t) Rows.push_back({IdOf(++n), chapter, t, t % 7 == 3 ? 1 : 0});
        continue;
      }
      for (int s = 0; s < 10; ++s) {
        const QString section = IdOf(++n);
        // The counter runs across chapters, so of the 190 sections the 50th, 100th and 150th get
        // visibility 2. With the root, 20 chapters, 2,189 flat topics and 7,600 section topics,
        // Rows comes to exactly 10,000.
        Rows.push_back({section, chapter, s, ++sections % 50 == 0 ? 2 : 0});
        for (int t = 0; t < 40; ++t) Rows.push_back({IdOf(++n), section, t, 0});
      }
    }
    Table =
        std::make_unique<TMemDataTable>(schema::DatasetSchema(QStringLiteral("topics")), QStringLiteral("tbl_topics"));
    Table->Open();
    dataset::TTableData data(Table->SchemaPtr());
    for (const TRow& r : Rows) {
      // Cells are placed by schema field index; fields not set here keep a default TValue.
      std::vector<TValue> cells(size_t(Table->FieldCount()));
      cells[schema::topics_idtopics] = r.Id;
      cells[schema::topics_idparent] = r.Parent;
      cells[schema::topics_order] = r.Order;
      cells[schema::topics_visibility] = r.Visibility;
      cells[schema::topics_caption] = QStringLiteral("Topic ") + r.Id.left(6);
      data.AddRow(std::move(cells));
    }
    Table->LoadData(data);
    Clone = std::make_unique<TMemDataTable>(QStringLiteral("tbl_topics_clone"));
    Clone->CloneCursor(*Table);
    Topics = std::make_unique<data::TVlxTopics>(Session, Clone.get());
    TopicsEx = std::make_unique<data::TVlxTopicsEx>(Session, Clone.get());

    if (sqlite3_open(":memory:", &Db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    Exec("CREATE TABLE topics (idtopics TEXT PRIMARY KEY, idparent TEXT, \"order\" INT, visibility INT)");
    // Matches the partition and order of the window function in WalkSqlite, which numbers siblings
    // by idparent and order.
    Exec("CREATE INDEX topics_parent ON topics (idparent, \"order\")");
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO topics VALUES (?, ?, ?, ?)");
    for (const TRow& r : Rows) {
      const QByteArray id = r.Id.toUtf8(), parent = r.Parent.toUtf8();
      sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, parent.constData(), int(parent.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, r.Order);
      sqlite3_bind_int(insert, 4, r.Visibility);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("sqlite insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  // Closing works only once every statement is finalized; the constructor and WalkSqlite each
  // finalize their own.
  ~TProject() { sqlite3_close(Db); }

  void Exec(const char* aSql) {
    if (sqlite3_exec(Db, aSql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db));
  }
  // The caller owns the returned statement and must finalize it.
  sqlite3_stmt* Prepare(const char* aSql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Db, aSql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db));
    return s;
  }
};

TProject& Project() {
  static TProject project;
  return project;
}

// Starts after the root and follows each topic to its successor until an empty id ends the walk.
// Levels and indexes go into a sum so that the results are really used.
void WalkOurs(benchmark::State& state) {
  TProject& p = Project();
  const QString root = QString::fromUtf16(data::RootTopicId);
  for (auto _ : state) {
    int count = 0;
    long long sum = 0;
    for (QString id = p.TopicsEx->GetTopicNextGenerated(root, false); !id.isEmpty();
         id = p.TopicsEx->GetTopicNextGenerated(id, false)) {
      sum += p.Topics->GetTopicLevel(id);
      for (int index : p.TopicsEx->GetTopicIndexHierarchyGenerated(id, false, false)) sum += index;
      ++count;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["topics"] = count;
  }
}

void WalkSqlite(benchmark::State& state) {
  TProject& p = Project();
  // The first part numbers generated siblings from 1, after the filter, so a skipped topic leaves
  // no gap. The second descends from the root, so topics below a skipped section are never
  // reached. Each index is padded to eight digits in sortkey because plain text would put 10
  // before 2, and a parent's key is a prefix of its children's, so it sorts first. Topic 3 in
  // section 1 of chapter 2 has level 3, path ".2.1.3" and key 000000020000000100000003.
  sqlite3_stmt* walk = p.Prepare(
      "WITH RECURSIVE generated(idtopics, idparent, idx) AS ("
      "  SELECT idtopics, idparent, ROW_NUMBER() OVER (PARTITION BY idparent ORDER BY \"order\")"
      "  FROM topics WHERE visibility IS NULL OR visibility IN (0, 1)),"
      " tree(id, level, path, sortkey) AS ("
      "  SELECT idtopics, 0, '', '' FROM topics WHERE idtopics = ?1"
      "  UNION ALL SELECT g.idtopics, t.level + 1, t.path || '.' || g.idx, t.sortkey || printf('%08d', g.idx)"
      "  FROM generated g JOIN tree t ON g.idparent = t.id)"
      " SELECT id, level, path FROM tree WHERE level > 0 ORDER BY sortkey");
  const QByteArray root = QString::fromUtf16(data::RootTopicId).toUtf8();
  for (auto _ : state) {
    // SQLITE_STATIC suffices because root outlives the loop. A statement can be bound again only
    // after a reset, which ends each pass.
    sqlite3_bind_text(walk, 1, root.constData(), int(root.size()), SQLITE_STATIC);
    int count = 0;
    long long sum = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(walk, 0)));
      sum += sqlite3_column_int(walk, 1) + id.size();
      const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(walk, 2)));
      // The path starts with a dot, so the split would give an empty first part. For ".2.1.3" this
      // adds 6, on top of the level 3 and the id length 32.
      for (const QString& index : path.split(u'.', Qt::SkipEmptyParts)) sum += index.toInt();
      ++count;
    }
    sqlite3_reset(walk);
    benchmark::DoNotOptimize(sum);
    state.counters["topics"] = count;
  }
  sqlite3_finalize(walk);
}

}  // namespace

BENCHMARK(WalkOurs)->Name("generated walk of 10,000 topics/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WalkSqlite)->Name("generated walk of 10,000 topics/sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
