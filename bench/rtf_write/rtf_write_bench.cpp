// RTF at the size of a long report: a 10,000-paragraph document (three text styles, lists, a picture
// every 500 paragraphs, a 10 x 10 table every 100 when the model has a table maker) saved as RTF with
// the program's options, against pandoc converting the same content from Markdown to RTF (one
// process run per iteration, both in this run; the Markdown is made once from the shared JSON form).
#include <benchmark/benchmark.h>

#include "bench/common/reportbench.h"
#include "platform/rtl/streams.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

void SaveRTF(benchmark::State& state) {
  vlx::bench::TReportBenchDoc doc;
  qint64 bytes = 0;
  for (auto _ : state) {
    vlx::rtl::TBytesStream out;
    TZVRTFSavingData saving;
    if (!SaveRTFToStream(doc.Data, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false))
      state.SkipWithError("save failed");
    bytes = out.Size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(SaveRTF)->Name("rtf_write/ours")->Unit(benchmark::kMillisecond);

void PandocRTF(benchmark::State& state) {
  vlx::bench::PandocBench(state, {QStringLiteral("-t"), QStringLiteral("rtf"), QStringLiteral("-s")});
}
BENCHMARK(PandocRTF)->Name("rtf_write/pandoc")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
