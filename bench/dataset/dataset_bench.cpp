// The table-of-contents queries of a large project over 100,000 topic rows: the in-memory tables
// against the same queries on an in-memory SQLite database with an index for each query.
//   locate:        1,000 rows found by id, reading the caption
//   children:      100 parents' children in order (filter on the parent, sort by order), reading
//                  every child's caption
//   sorted walk:   all rows by caption without regard to case, reading every id
//   packet:        every row and cell of the table decoded from the data packet the server sends
//                  (SQLite: every row and value read from the table)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QString>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/dataset/binary.h"
#include "platform/dataset/memtable.h"

namespace {

using namespace vlx::dataset;

constexpr int RowCount = 100000;
// Must not exceed RowCount, since the parents are the ids of the first rows. A parent has about
// 100 children on average, so 100 queries read some 10,000 captions.
constexpr int ParentCount = 1000;
constexpr int Locates = 1000;
constexpr int ParentQueries = 100;

// Column positions for AsString; they must follow the order of the fields in the schema below.
enum : int { fId, fParent, fOrder, fCaption };

// 32 upper-case hexadecimal digits, distinct for distinct n (an odd multiplier is a bijection).
QString IdOf(int n) {
  // The product wraps modulo 2^64 and so fills at most the last 16 digits; the rest is zero
  // padding.
  return QStringLiteral("%1").arg(std::uint64_t(n) * 0x9E3779B97F4A7C15ull, 32, 16, QLatin1Char('0')).toUpper();
}

// Holds the same rows in three forms: the in-memory table, its data packet and the SQLite table.
// Parents are drawn at random from the first rows, so they serve as filter values and form no
// proper tree; a row can even be its own parent.
struct TData {
  std::vector<QString> Ids;
  std::vector<QString> Parents;  // ids of the first ParentCount rows
  std::unique_ptr<TMemDataTable> Table;
  QByteArray Packet;  // the table as one data packet
  sqlite3* Db = nullptr;

  TData() {
    // The fixed seed gives the same rows in each run, which keeps timings comparable. Another draw
    // inside the loop would change all the data after it.
    std::mt19937 rng(42);
    for (int i = 0; i < RowCount; ++i) Ids.push_back(IdOf(i + 1));
    for (int i = 0; i < ParentCount; ++i) Parents.push_back(Ids[size_t(i)]);
    auto schema = std::make_shared<const TTableSchema>(
        QStringLiteral("topics"),
        std::vector<TFieldDef>{{QStringLiteral("idtopics"), datWideString, 32, true, true, {}, {}},
                               {QStringLiteral("idparent"), datWideString, 32, false, false, {}, {}},
                               {QStringLiteral("order"), datInteger, 0, false, false, {}, {}},
                               {QStringLiteral("caption"), datWideString, 255, false, false, {}, {}}});
    TTableData data(schema);
    if (sqlite3_open(":memory:", &Db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    Exec("CREATE TABLE topics (idtopics TEXT PRIMARY KEY, idparent TEXT, \"order\" INT, caption TEXT)");
    // One transaction for all inserts spares a commit per row.
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO topics VALUES (?, ?, ?, ?)");
    std::vector<int> childCount(ParentCount, 0);
    for (int i = 0; i < RowCount; ++i) {
      const int parent = int(rng() % ParentCount);
      // Counts up from 0 within each parent, so siblings have distinct orders and sorting them
      // leaves no ties.
      const int order = childCount[size_t(parent)]++;
      const QString caption = QStringLiteral("%1 Topic %2").arg(QChar(char16_t(u'A' + rng() % 26))).arg(rng() % 100000);
      data.AddRow({Ids[size_t(i)], Parents[size_t(parent)], order, caption});
      BindText(insert, 1, Ids[size_t(i)]);
      BindText(insert, 2, Parents[size_t(parent)]);
      sqlite3_bind_int(insert, 3, order);
      BindText(insert, 4, caption);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("sqlite insert");
      // A statement that has been stepped must be reset before it takes new bindings.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    // Made after the inserts, so each index is built once instead of being updated 100,000 times.
    // The column order serves both the filter on the parent and the sort within it.
    Exec("CREATE INDEX topics_parent ON topics (idparent, \"order\")");
    // The collation has to match that of the ORDER BY in SortedWalkSqlite, or SQLite could not use
    // the index for the sort.
    Exec("CREATE INDEX topics_caption ON topics (caption COLLATE NOCASE)");
    Packet = SaveDataPacket({data});
    Table = std::make_unique<TMemDataTable>(schema, QStringLiteral("tbl_topics"));
    Table->LoadData(data);
  }
  // sqlite3_close refuses to close while prepared statements remain, so each benchmark finalizes
  // its own first.
  ~TData() { sqlite3_close(Db); }

  void Exec(const char* aSql) {
    if (sqlite3_exec(Db, aSql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db));
  }
  // The caller owns the statement and must finalize it.
  sqlite3_stmt* Prepare(const char* aSql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Db, aSql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db));
    return s;
  }
  // Parameters count from 1, whereas Column counts from 0. The length is in bytes, two per UTF-16
  // unit: an id of 32 characters passes 64. SQLITE_TRANSIENT makes SQLite copy the text, so v need
  // not outlive the call.
  static void BindText(sqlite3_stmt* s, int i, const QString& v) {
    sqlite3_bind_text16(s, i, v.utf16(), int(v.size() * 2), SQLITE_TRANSIENT);
  }
  // Copies the text, because SQLite's pointer is valid only until the statement is stepped or
  // reset.
  static QString Column(sqlite3_stmt* s, int i) {
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(s, i)),
                              sqlite3_column_bytes16(s, i) / 2);
  }
};

// Built by the first benchmark that asks, ahead of its timed loop, and shared by the rest, so
// benchmarks must leave the rows unchanged.
TData& Data() {
  static TData data;
  return data;
}

// Both sides of a comparison pass the same seed and so look up the same entries in the same order.
// Entries may repeat; aBound must be above zero.
std::vector<int> Picks(int aCount, int aBound, unsigned aSeed) {
  std::mt19937 rng(aSeed);
  std::vector<int> picks;
  for (int i = 0; i < aCount; ++i) picks.push_back(int(rng() % unsigned(aBound)));
  return picks;
}

void LocateOurs(benchmark::State& state) {
  TData& d = Data();
  TMemDataTable clone(QStringLiteral("tbl_topics_clone"));
  clone.CloneCursor(*d.Table);
  const std::vector<int> picks = Picks(Locates, RowCount, 1);
  for (auto _ : state) {
    for (int p : picks) {
      if (!clone.Locate(QStringLiteral("idtopics"), {d.Ids[size_t(p)]})) state.SkipWithError("not found");
      benchmark::DoNotOptimize(clone.AsString(fCaption));
    }
  }
}

void LocateSqlite(benchmark::State& state) {
  TData& d = Data();
  sqlite3_stmt* s = d.Prepare("SELECT caption FROM topics WHERE idtopics = ?");
  const std::vector<int> picks = Picks(Locates, RowCount, 1);
  for (auto _ : state) {
    for (int p : picks) {
      TData::BindText(s, 1, d.Ids[size_t(p)]);
      // The id is the primary key, so one step fetches the only possible row.
      if (sqlite3_step(s) != SQLITE_ROW) state.SkipWithError("not found");
      benchmark::DoNotOptimize(TData::Column(s, 0));
      sqlite3_reset(s);
    }
  }
  sqlite3_finalize(s);
}

void ChildrenOurs(benchmark::State& state) {
  TData& d = Data();
  TMemDataTable clone(QStringLiteral("tbl_topics_clone"));
  clone.CloneCursor(*d.Table);
  // Sorting is asked for once, outside the timing; in the loop only the filter changes from parent
  // to parent.
  clone.Sort({QStringLiteral("order")});
  clone.SetFiltered(true);
  const std::vector<int> picks = Picks(ParentQueries, ParentCount, 2);
  for (auto _ : state) {
    for (int p : picks) {
      clone.SetFilter(TFilter::Equal(QStringLiteral("idparent"), d.Parents[size_t(p)]));
      for (clone.First(); !clone.Eof(); clone.Next()) benchmark::DoNotOptimize(clone.AsString(fCaption));
    }
  }
}

void ChildrenSqlite(benchmark::State& state) {
  TData& d = Data();
  sqlite3_stmt* s = d.Prepare("SELECT caption FROM topics WHERE idparent = ? ORDER BY \"order\"");
  const std::vector<int> picks = Picks(ParentQueries, ParentCount, 2);
  for (auto _ : state) {
    for (int p : picks) {
      TData::BindText(s, 1, d.Parents[size_t(p)]);
      while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(TData::Column(s, 0));
      sqlite3_reset(s);
    }
  }
  sqlite3_finalize(s);
}

void SortedWalkOurs(benchmark::State& state) {
  TData& d = Data();
  TMemDataTable clone(QStringLiteral("tbl_topics_clone"));
  clone.CloneCursor(*d.Table);
  for (auto _ : state) {
    // Asked for in each iteration, unlike in ChildrenOurs, so whatever work Sort does is timed.
    // SQLite's caption index was built with the data and is not.
    clone.Sort({QStringLiteral("caption")});
    for (clone.First(); !clone.Eof(); clone.Next()) benchmark::DoNotOptimize(clone.AsString(fId));
  }
}

void SortedWalkSqlite(benchmark::State& state) {
  TData& d = Data();
  sqlite3_stmt* s = d.Prepare("SELECT idtopics FROM topics ORDER BY caption COLLATE NOCASE");
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(TData::Column(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

void PacketOurs(benchmark::State& state) {
  TData& d = Data();
  // The decoded result is a temporary, so freeing it counts towards the time too.
  for (auto _ : state) benchmark::DoNotOptimize(LoadDataPacket(d.Packet));
}

void PacketSqlite(benchmark::State& state) {
  TData& d = Data();
  sqlite3_stmt* s = d.Prepare("SELECT idtopics, idparent, \"order\", caption FROM topics");
  for (auto _ : state) {
    // Declared inside the loop so that allocating and freeing the values is timed, as it is for
    // the decoded packet. Three text columns make 300,000 strings.
    std::vector<QString> texts;
    std::vector<int> orders;
    texts.reserve(3 * RowCount);
    orders.reserve(RowCount);
    while (sqlite3_step(s) == SQLITE_ROW) {
      texts.push_back(TData::Column(s, 0));
      texts.push_back(TData::Column(s, 1));
      orders.push_back(sqlite3_column_int(s, 2));
      texts.push_back(TData::Column(s, 3));
    }
    sqlite3_reset(s);
    benchmark::DoNotOptimize(texts.data());
  }
  sqlite3_finalize(s);
}

}  // namespace

BENCHMARK(PacketOurs)->Name("decode a packet of 100,000 rows/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PacketSqlite)->Name("decode a packet of 100,000 rows/sqlite")->Unit(benchmark::kMillisecond);
// The time shown is for a whole iteration, here all 1,000 lookups, not for one.
BENCHMARK(LocateOurs)->Name("locate 1,000 ids in 100,000 rows/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(LocateSqlite)->Name("locate 1,000 ids in 100,000 rows/sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK(ChildrenOurs)->Name("filter 100 parents' children in order/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ChildrenSqlite)->Name("filter 100 parents' children in order/sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK(SortedWalkOurs)->Name("sorted walk of 100,000 rows by caption/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SortedWalkSqlite)->Name("sorted walk of 100,000 rows by caption/sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
