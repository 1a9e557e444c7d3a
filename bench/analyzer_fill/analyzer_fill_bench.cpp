// The analyser window's run over a project of 1,000 and of 10,000 topics, each body a paragraph
// and ten pictures out of 1,000 library items, so that the library items page holds 10,000 and
// 100,000 rows (a row per use):
//   run, ours:            TVlxAnalyzerModel::Run, the analysis (every body read, laid out and
//                         walked by the five reporters) and the filling of the pages
//   analysis alone, ours: the same analysis through TVlxAnalyzer and the same reporters, without
//                         the model: the part of the run that reads and walks the bodies
// Each repetition opens its project and runs once untimed first. run.sh prints the growths.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "app/analyzer/analyzer_model.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvitems.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"
#include "generation/generation_session.h"
#include "import/analyzer/analyzer.h"
#include "import/analyzer/reporters.h"
#include "import/import_session.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx;

class TAnalyzerBenchSession : public data::TVlxDataSession,
                              public editing::TVlxEditingSession,
                              public generation::TVlxGenerationSession,
                              public import::TVlxImportSession {};

constexpr int kItems = 1000;
constexpr int kUsesPerTopic = 10;

std::unique_ptr<test::TTestDataSession> Data;
std::unique_ptr<QTemporaryDir> Folder;
int OpenSize = 0;

QString ProjectFile(int aTopics) { return Folder->filePath(QStringLiteral("analyzer%1.vlx").arg(aTopics)); }

// Topic n holds the pictures (10 n + j) mod 1,000, j < 10: every 100th topic has the same body,
// so 100 bodies are laid out and the others copy them.
void MakeProject(data::TVlxDataSession& s, int aTopics) {
  if (s.VlxProjects->NewProject(ProjectFile(aTopics)).isEmpty()) throw std::runtime_error("no project");
  data::TVlxLibraryItems& library = *s.VlxLibraryItems;
  QStringList pictures;
  for (int i = 0; i < kItems; ++i) {
    const QString id = library.CreateItem();
    library.SetItemKind(id, data::likPicture);
    library.SetItemSource(id, data::lisIncluded);
    library.SetItemCaption(id, QStringLiteral("Picture %1").arg(i));
    library.SetItemContent(id, QByteArray("picture bytes"));
    pictures << id;
  }
  editing::TVlxEditor& helper = *editing::EditingPartOf(s).VlxEditor;
  const int distinct = kItems / kUsesPerTopic;
  std::vector<QByteArray> bodies;
  for (int n = 0; n < aTopics; ++n) {
    const QString id = s.VlxTopics->CreateTopic();
    s.VlxTopics->SetTopicCaption(id, QStringLiteral("Chapter %1").arg(n));
    if (n >= distinct) {
      s.VlxTopics->SetTopicContent(id, bodies[std::size_t(n % distinct)]);
      continue;
    }
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    model::TCustomZVData& doc = e->RVData();
    doc.AddNL(QStringLiteral("The screen shows these pictures:"), 0, 0);
    for (int j = 0; j < kUsesPerTopic; ++j) {
      doc.AddItem(pictures[(n * kUsesPerTopic + j) % kItems],
                  std::make_unique<model::TZVGraphicItemInfo>(&doc, editing::TVlxEditorHelper::MissingPicture(),
                                                              model::TZVVAlign::zvvaBaseline));
      doc.GetItem(doc.ItemCount() - 1)->SetSameAsPrev(true);
    }
    e->Format();
    helper.SetAsTopicContent(e, id);
    helper.DestroyTemporaryEditor(e);
    const std::optional<QByteArray> body = s.VlxTopics->GetTopicContent(id);
    if (!body) throw std::runtime_error("no body");
    bodies.push_back(*body);
  }
  s.VlxProjects->SaveProject();
  s.VlxProjects->CloseProject();
}

data::TVlxDataSession& OpenProject(int aTopics) {
  if (!Data) {
    test::BuildTestContainerOnce([](di::TContainer& c) {
      c.RegisterType<TAnalyzerBenchSession, data::TVlxDataSession>(di::TLifetime::Singleton);
    });
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
    Folder = std::make_unique<QTemporaryDir>();
    Data = std::make_unique<test::TTestDataSession>(QStringLiteral(VLX_SERVER_LIBRARY));
    editing::EditingPartOf(Data->Session()).VlxEditor = new editing::TVlxEditor(Data->Session());
    for (int topics : {1000, 10000}) MakeProject(Data->Session(), topics);
  }
  data::TVlxDataSession& s = Data->Session();
  if (OpenSize == aTopics) return s;
  if (OpenSize) s.VlxProjects->CloseProject();
  if (s.VlxProjects->OpenProject(ProjectFile(aTopics), false).isEmpty()) throw std::runtime_error("not opened");
  OpenSize = aTopics;
  return s;
}

// The rows of uses (the project's unused system variables have a row each besides).
void CheckUses(benchmark::State& aState, std::size_t aUses, int aTopics) {
  if (aUses != std::size_t(aTopics) * kUsesPerTopic) throw std::runtime_error("uses missing");
  aState.counters["uses"] = double(aUses);
}

void RunModel(benchmark::State& aState, int aTopics) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  app::TVlxAnalyzerModel model(s, nullptr);
  if (!model.Run()) throw std::runtime_error("run failed");
  for (auto _ : aState)
    if (!model.Run()) throw std::runtime_error("run failed");
  std::size_t uses = 0;
  for (const QStringList& row : model.Table(app::TVlxAnalyzerPage::LibraryItems).Rows)
    if (!row[app::cols::libPlace].isEmpty()) ++uses;
  CheckUses(aState, uses, aTopics);
}

// The model's run without the model: the same reporters, the library items of every kind but
// folders.
std::size_t Analyse(data::TVlxDataSession& s) {
  import::TVlxAnalyzer analyzer(import::ImportContextOf(s));
  import::TVlxAnalyzerReporterCounter counter(&analyzer);
  import::TVlxAnalyzerReporterLinks links(&analyzer);
  import::TVlxAnalyzerReporterLibraryItems items(&analyzer);
  import::TVlxAnalyzerReporterKeywords keywords(&analyzer);
  import::TVlxAnalyzerReporterWordsAndSpelling words(&analyzer);
  items.IncludeOnly({1, 2, 3, 4, 5, 6, 7, 9, 10});
  if (!analyzer.Analyze()) throw std::runtime_error("analysis failed");
  std::size_t uses = 0;
  for (const import::TVlxAnalyzerReporterLibItemInfo& item : items.FLibItemList) uses += item.UsedInPlaces.size();
  return uses;
}

void RunAnalysis(benchmark::State& aState, int aTopics) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  std::size_t uses = Analyse(s);
  for (auto _ : aState) uses = Analyse(s);
  CheckUses(aState, uses, aTopics);
}

const bool Registered = [] {
  auto add = [](const std::string& aName, std::function<void(benchmark::State&)> aRun) {
    benchmark::RegisterBenchmark(aName.c_str(), std::move(aRun))->Unit(benchmark::kMillisecond);
  };
  add("analyzer run, 10,000 rows/ours", [](benchmark::State& s) { RunModel(s, 1000); });
  add("analyzer run, 100,000 rows/ours", [](benchmark::State& s) { RunModel(s, 10000); });
  add("analyzer analysis alone, 10,000 rows/ours", [](benchmark::State& s) { RunAnalysis(s, 1000); });
  add("analyzer analysis alone, 100,000 rows/ours", [](benchmark::State& s) { RunAnalysis(s, 10000); });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Data) {
    delete editing::EditingPartOf(Data->Session()).VlxEditor;
    editing::EditingPartOf(Data->Session()).VlxEditor = nullptr;
  }
  Data.reset();
  Folder.reset();
  return 0;
}
