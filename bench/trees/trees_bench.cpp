// The project trees over an opened project of 1,000 or 10,000 topics (bench/server's project:
// every topic a child of the root).
//   open, ours: the three models of the trees' controller filled from the designed tables, then
//               the nodes to expand found for a saved "StatusToc" (every third topic collapsed)
//   open, peer: QStandardItemModel with the same rows (the same walk over the tables, an item
//               per row with its caption and id, nested by parent), then the same restore over it
//   paste, ours: a 1,000-topic subtree posted row by row through the API clone (a parent and its
//               children, as a paste adds them) while the models are alive and follow each row
//   paste, peer: the same posts, each row then appended to a QStandardItemModel of the project
// "/ours" and "/qstandarditemmodel" pair up in ratios.py; run.sh prints the 10,000 / 1,000 growth.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/trees/tree_controller.h"
#include "app/trees/tree_state.h"
#include "bench/server/bench_project.h"
#include "data/connection/data_connection.h"
#include "data/fixed_ids.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "platform/dataset/memtable.h"
#include "platform/rtl/ids.h"
#include "tests/support/run/data_session.h"

namespace {

using namespace vlx;
using dataset::TMemDataTable;
using dataset::TValue;

constexpr int IdRole = Qt::UserRole + 1;

int OpenSize = 0;
// Freed by main before the statics go: closing the project needs the run's container.
std::unique_ptr<test::TTestDataSession> Data;
std::unique_ptr<QTemporaryDir> Folder;

// The project of that size, opened in the run's session (one at a time).
data::TVlxDataSession& OpenProject(int aTopics) {
  if (!Data) {
    Folder = std::make_unique<QTemporaryDir>();
    Data = std::make_unique<test::TTestDataSession>(QStringLiteral(VLX_SERVER_LIBRARY));
  }
  data::TVlxDataSession& s = Data->Session();
  if (OpenSize != aTopics) {
    const QString file = Folder->filePath(QStringLiteral("trees%1.vlx").arg(aTopics));
    if (!QFile::exists(file)) server::bench::MakeProject(file, aTopics);
    if (s.VlxProjects->OpenProject(file, false).isEmpty()) throw std::runtime_error("no project");
    OpenSize = aTopics;
  }
  return s;
}

// "topnode" and every third topic collapsed, as the tree writes them.
QStringList SavedToc(data::TVlxDataSession& aSession) {
  TMemDataTable reader(QStringLiteral("reader"));
  reader.CloneCursor(*aSession.modDataConnection->GetTable(QStringLiteral("tbl_topics")));
  QStringList lines{QStringLiteral("topnode=12")};
  int n = 0;
  const int id = reader.FieldIndex(QStringLiteral("idtopics"));
  for (reader.First(); !reader.Eof(); reader.Next())
    if (++n % 3 == 0) lines << reader.AsString(id) + QStringLiteral("=0");
  return lines;
}

// The peer: the same rows as items nested by parent.
void FillStandardModel(QStandardItemModel& aModel, TMemDataTable& aTopics) {
  TMemDataTable reader(QStringLiteral("reader"));
  reader.CloneCursor(aTopics);
  const int id = reader.FieldIndex(QStringLiteral("idtopics"));
  const int parent = reader.FieldIndex(QStringLiteral("idparent"));
  const int caption = reader.FieldIndex(QStringLiteral("caption"));
  // Topics by order, keywords and library items by caption, as the trees show them.
  reader.Sort({reader.FieldIndex(QStringLiteral("order")) >= 0 ? QStringLiteral("order") : QStringLiteral("caption")});
  QHash<QString, QStandardItem*> items;
  std::vector<std::pair<QStandardItem*, QString>> rows;
  rows.reserve(size_t(reader.RecordCount()));
  for (reader.First(); !reader.Eof(); reader.Next()) {
    const TValue* r = reader.RowValues();
    auto* item = new QStandardItem(r[caption].Text());
    item->setData(r[id].Text(), IdRole);
    items.insert(r[id].Text(), item);
    rows.emplace_back(item, r[parent].Text());
  }
  for (auto& [item, parentId] : rows) {
    QStandardItem* p = items.value(parentId);
    if (p) p->appendRow(item);
    else aModel.appendRow(item);
  }
}

void OpenOurs(benchmark::State& state, int aTopics) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  const QStringList saved = SavedToc(s);
  for (auto _ : state) {
    app::TVlxTreesController trees(s);
    const app::TVlxTreeStateRestore r =
        app::RestoreTreeState(trees.Topics(), saved, [&](const QModelIndex& i) { return trees.Topics().IdOf(i); });
    benchmark::DoNotOptimize(r.Expand.size());
  }
}

void OpenPeer(benchmark::State& state, int aTopics) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  const QStringList saved = SavedToc(s);
  for (auto _ : state) {
    QStandardItemModel topics, keywords, library;
    FillStandardModel(topics, *s.modDataConnection->GetTable(QStringLiteral("tbl_topics")));
    FillStandardModel(keywords, *s.modDataConnection->GetTable(QStringLiteral("tbl_keywords")));
    FillStandardModel(library, *s.modDataConnection->GetTable(QStringLiteral("tbl_libraryitems")));
    const app::TVlxTreeStateRestore r =
        app::RestoreTreeState(topics, saved, [](const QModelIndex& i) { return i.data(IdRole).toString(); });
    benchmark::DoNotOptimize(r.Expand.size());
  }
}

// Posts a parent under the root and 999 children under it; aAfterPost runs after each post.
void PasteSubtree(data::TVlxDataSession& s, const std::function<void(const QString&, const QString&)>& aAfterPost) {
  TMemDataTable& api = *s.modDataConnection->GetAPITable(QStringLiteral("tbl_topics"));
  const QString root = QString::fromUtf16(data::RootTopicId);
  QString parent;
  for (int n = 0; n < 1000; ++n) {
    const QString id = rtl::CreateNewId();
    api.Append();
    api.SetValue(api.FieldIndex(QStringLiteral("idtopics")), id);
    api.SetValue(api.FieldIndex(QStringLiteral("idparent")), n == 0 ? root : parent);
    api.SetValue(api.FieldIndex(QStringLiteral("order")), n == 0 ? 1000000 : n);
    api.SetValue(api.FieldIndex(QStringLiteral("caption")), QStringLiteral("Pasted %1").arg(n));
    api.Post();
    aAfterPost(id, n == 0 ? root : parent);
    if (n == 0) parent = id;
  }
}

void DropPasted(data::TVlxDataSession& s) {
  TMemDataTable& api = *s.modDataConnection->GetAPITable(QStringLiteral("tbl_topics"));
  const int caption = api.FieldIndex(QStringLiteral("caption"));
  for (api.Last(); !api.Bof() && api.AsString(caption).startsWith(QStringLiteral("Pasted"));) api.Delete();
}

void PasteOurs(benchmark::State& state, int aTopics) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  app::TVlxTreesController trees(s);
  // Untimed first paste: the tables build their indexes once.
  PasteSubtree(s, [](const QString&, const QString&) {});
  DropPasted(s);
  for (auto _ : state) {
    PasteSubtree(s, [](const QString&, const QString&) {});
    state.PauseTiming();
    DropPasted(s);
    state.ResumeTiming();
  }
}

void PastePeer(benchmark::State& state, int aTopics) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  QStandardItemModel topics;
  FillStandardModel(topics, *s.modDataConnection->GetTable(QStringLiteral("tbl_topics")));
  PasteSubtree(s, [](const QString&, const QString&) {});  // untimed, as for ours
  DropPasted(s);
  for (auto _ : state) {
    QHash<QString, QStandardItem*> items{{QString::fromUtf16(data::RootTopicId), topics.item(0)}};
    PasteSubtree(s, [&](const QString& anId, const QString& aParent) {
      auto* item = new QStandardItem(anId);
      item->setData(anId, IdRole);
      items.value(aParent)->appendRow(item);
      items.insert(anId, item);
    });
    state.PauseTiming();
    DropPasted(s);
    topics.item(0)->removeRow(topics.item(0)->rowCount() - 1);
    state.ResumeTiming();
  }
}

const bool Registered = [] {
  using TRun = std::function<void(benchmark::State&)>;
  auto add = [](const std::string& aName, TRun aRun) {
    benchmark::RegisterBenchmark(aName.c_str(), std::move(aRun))->Unit(benchmark::kMillisecond);
  };
  for (int size : {1000, 10000}) {
    const std::string n = size == 1000 ? "1,000" : "10,000";
    // Interleaved: each size's peer runs beside ours.
    add("open into the trees, " + n + " topics/ours", [size](benchmark::State& s) { OpenOurs(s, size); });
    add("open into the trees, " + n + " topics/qstandarditemmodel", [size](benchmark::State& s) { OpenPeer(s, size); });
    add("paste a 1,000-topic subtree, " + n + " topics/ours", [size](benchmark::State& s) { PasteOurs(s, size); });
    add("paste a 1,000-topic subtree, " + n + " topics/qstandarditemmodel",
        [size](benchmark::State& s) { PastePeer(s, size); });
  }
  return true;
}();

}  // namespace
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Data.reset();
  Folder.reset();
  return 0;
}
