// Appending a document the way a reader does: one list marker at the start of every tenth
// paragraph, text items in between, marker recounting locked during the append and done once at
// the unlock.
//   ours:   TZVRootData with SetListMarkerInfo and AddNL, between LockRecalcMarkers and
//           UnlockRecalcMarkers
//   vector: the same runs (text, style and paragraph numbers, a marker flag) appended as
//           heap-allocated structs to a std::vector, the markers then numbered in one pass
// Both for 10,000 and 100,000 items (1,000 and 10,000 markers); the ratio of the two sizes shows
// whether appending stays linear.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"

namespace {

using namespace vlx::model;

QString RunText(int aIndex) { return QStringLiteral("Paragraph text %1").arg(aIndex); }

void AppendOurs(benchmark::State& state, int aCount) {
  for (auto _ : state) {
    state.PauseTiming();
    TZVStyle style;
    TZVListInfo& list = style.ListStyles().Add();
    list.AddLevel().ListType = TZVListType::zvlstDecimal;
    auto data = std::make_unique<TZVRootData>(&style);
    state.ResumeTiming();
    data->LockRecalcMarkers();
    for (int i = 0; i < aCount; ++i) {
      if (i % 10 == 0) data->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      else data->AddNL(RunText(i), 0, i % 10 == 1 ? -1 : 0);
    }
    data->UnlockRecalcMarkers();
    benchmark::DoNotOptimize(data->ItemCount());
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
}

struct TRun {
  QString Text;
  int StyleNo = 0;
  int ParaNo = 0;
  bool Marker = false;
  int Counter = 0;
};

void AppendVector(benchmark::State& state, int aCount) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<TRun>> runs;
    for (int i = 0; i < aCount; ++i) {
      auto run = std::make_unique<TRun>();
      if (i % 10 == 0) run->Marker = true;
      else run->Text = RunText(i);
      runs.push_back(std::move(run));
    }
    int counter = 0;
    for (auto& run : runs)
      if (run->Marker) run->Counter = ++counter;
    benchmark::DoNotOptimize(runs.size());
    state.PauseTiming();
    runs.clear();
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(AppendOurs, ours, 10000)->Name("append/10000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AppendVector, vector, 10000)->Name("append/10000/vector")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AppendOurs, ours, 100000)->Name("append/100000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AppendVector, vector, 100000)->Name("append/100000/vector")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
