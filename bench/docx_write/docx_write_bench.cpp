// DOCX at the size of a long report: the 10,000-paragraph document of rtf_write (three text
// styles, lists, a picture every 500 paragraphs, a 10 x 10 table every 100) saved as a DOCX package
// with the program's options, against pandoc converting the same content from Markdown to DOCX (one
// process run per iteration, both in this run).
#include <benchmark/benchmark.h>

#include "bench/common/reportbench.h"
#include "document/formats/docx/docxformat.h"
#include "platform/rtl/streams.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

void SaveDocX(benchmark::State& state) {
  vlx::bench::TReportBenchDoc doc;
  qint64 bytes = 0;
  for (auto _ : state) {
    vlx::rtl::TBytesStream out;
    if (!SaveDocXToStream(doc.Data, out, false, clWindow)) state.SkipWithError("save failed");
    bytes = out.Size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(SaveDocX)->Name("docx_write/ours")->Unit(benchmark::kMillisecond);

void PandocDocX(benchmark::State& state) {
  vlx::bench::PandocBench(state,
                          {QStringLiteral("-t"), QStringLiteral("docx"), QStringLiteral("-o"), QStringLiteral("-")});
}
BENCHMARK(PandocDocX)->Name("docx_write/pandoc")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
