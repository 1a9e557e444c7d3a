// RTF reading at the size of a long report: the report document as pandoc writes it in RTF (made once
// from the shared Markdown form, about 2 MB with lists, tables and links) read into a document with
// the program's settings, against pandoc reading the same RTF to plain text (one process run per
// iteration, both in this run).
#include <benchmark/benchmark.h>

#include "bench/common/reportbench.h"
#include "document/formats/rtf/rtfimport.h"
#include "platform/rtl/streams.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

// The RTF, made once per process; empty when pandoc is missing or fails.
const QByteArray& PandocRtf() {
  static const QByteArray rtf = [] {
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty()) return QByteArray();
    QTemporaryDir dir;
    bool ok = false;
    const QByteArray markdown = vlx::bench::ReportBenchMarkdown(pandoc, dir, ok);
    if (!ok) return QByteArray();
    QByteArray out = vlx::bench::RunPandoc(pandoc,
                                           {QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                                            QStringLiteral("rtf"), QStringLiteral("-s")},
                                           markdown, ok);
    return ok ? out : QByteArray();
  }();
  return rtf;
}

void ReadRTF(benchmark::State& state) {
  const QByteArray& rtf = PandocRtf();
  if (rtf.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  InstallRTFReading();
  int items = 0;
  for (auto _ : state) {
    TZVStyle style;
    TZVRootData data(&style);
    data.RootProperties()->UseStyleTemplates = true;
    auto& props = *static_cast<TZVRTFReaderProperties*>(data.GetRTFProperties());
    SetProgramRTFReadingSettings(props);
    vlx::rtl::TBytesStream in(rtf);
    if (props.ReadFromStream(in, data, false) != TZVRTFErrorCode::rtf_ec_OK) state.SkipWithError("read failed");
    items = data.ItemCount();
    benchmark::DoNotOptimize(items);
  }
  state.counters["bytes"] = double(rtf.size());
  state.counters["items"] = double(items);
}
BENCHMARK(ReadRTF)->Name("rtf_read/ours")->Unit(benchmark::kMillisecond);

void PandocReadRTF(benchmark::State& state) {
  const QByteArray& rtf = PandocRtf();
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (rtf.isEmpty() || pandoc.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  bool ok = false;
  for (auto _ : state) {
    const QByteArray text = vlx::bench::RunPandoc(
        pandoc, {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"), QStringLiteral("plain")}, rtf, ok);
    if (!ok) state.SkipWithError("pandoc failed");
    benchmark::DoNotOptimize(text.size());
  }
}
BENCHMARK(PandocReadRTF)->Name("rtf_read/pandoc")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
