// The stored form at the size of a long topic: a 10,000-paragraph document (three text styles, a
// list, pictures by name, a 10 x 10 table every 500 paragraphs) loaded and saved as binary ZVF, against
// pandoc reading and writing the same content as JSON (one process run per iteration, both in this
// run). The second case inserts 1,000 small bodies into one document as the generators do and
// reports how much the last hundred cost against the first hundred. The third inserts a small body
// at the caret in the middle of a document of 1,000 and of 10,000 paragraphs.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include "bench/common/zvfbenchdoc.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

using vlx::bench::StoredBenchDocument;
using TDoc = vlx::bench::TBenchZvfDoc;

void LoadAndSave(benchmark::State& state) {
  const QByteArray bytes = StoredBenchDocument();
  for (auto _ : state) {
    TDoc doc;
    vlx::rtl::TBytesStream in(bytes);
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    if (!LoadZVFFromStream(doc.Data, in, color, nullptr, nullptr, warnings)) state.SkipWithError("load failed");
    vlx::rtl::TBytesStream out;
    SaveZVFToStream(doc.Data, out, false, clNone, nullptr, nullptr, true);
    benchmark::DoNotOptimize(out.Bytes().size());
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(LoadAndSave)->Name("load_save/ours")->Unit(benchmark::kMillisecond);

void PandocLoadAndSave(benchmark::State& state) {
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  const QByteArray json = vlx::bench::BenchDocumentPandocJson({}, true);
  for (auto _ : state) {
    QProcess process;
    process.start(pandoc, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-t"), QStringLiteral("json")});
    process.write(json);
    process.closeWriteChannel();
    process.waitForFinished(600000);
    if (process.exitCode() != 0) state.SkipWithError("pandoc failed");
    benchmark::DoNotOptimize(process.readAllStandardOutput().size());
  }
}
BENCHMARK(PandocLoadAndSave)->Name("load_save/pandoc")->Unit(benchmark::kMillisecond);

// 1,000 small bodies appended to one document: the cost of the last hundred over the first hundred.
void InsertBodies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // The bodies of one project: written from one style sheet, as the editors of a project write them.
  std::vector<QByteArray> bodies;
  TDoc body;
  for (int i = 0; i < count; ++i) {
    body.Data.Clear();
    vlx::bench::BuildSmallBody(body.Data, i);
    vlx::rtl::TBytesStream out;
    SaveZVFToStream(body.Data, out, false, clNone, nullptr, nullptr, true);
    bodies.push_back(out.Bytes());
  }
  double growth = 0;
  for (auto _ : state) {
    TDoc doc;
    qint64 first = 0, last = 0;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer timer;
      timer.start();
      vlx::rtl::TBytesStream in(bodies[std::size_t(i)]);
      TColor color = clNone;
      vlx::rtl::TReadWarnings warnings;
      InsertZVFFromStream(doc.Data, in, doc.Data.ItemCount(), color, nullptr, nullptr, false, warnings);
      const qint64 ns = timer.nsecsElapsed();
      if (i < 100) first += ns;
      if (i >= count - 100) last += ns;
    }
    growth = double(last) / double(first);
    state.counters["list_styles"] = doc.Style.ListStyles().Count();
    state.counters["para_styles"] = doc.Style.ParaStyles().Count();
    state.counters["text_styles"] = doc.Style.TextStyles().Count();
  }
  state.counters["last100_over_first100"] = growth;
}
BENCHMARK(InsertBodies)->Name("insert_bodies")->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A small body at the caret in the middle of a long document: one splice, only the touched
// paragraphs normalised, so the time follows the body and not the document.
void InsertAtCaret(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  TDoc body;
  vlx::bench::BuildSmallBody(body.Data, 1);
  vlx::rtl::TBytesStream out;
  SaveZVFToStream(body.Data, out, false, clNone, nullptr, nullptr, true);
  const QByteArray bytes = out.Bytes();
  TZVStyle style;
  vlx::bench::BuildBenchStyles(style);
  vlx::editing::TCustomZediVeruEdit editor(&style);
  editor.RootProperties().ZVFTextStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;
  editor.RootProperties().ZVFParaStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;
  for (int i = 0; i < paragraphs; ++i)
    editor.RVData().AddNL(QStringLiteral("Paragraph %1 of the document").arg(i), 0, 0);
  for (auto _ : state) {
    editor.SetCaret(editor.RVData().ItemCount() / 2, 5);
    vlx::rtl::TBytesStream in(bytes);
    vlx::rtl::TReadWarnings warnings;
    if (!editor.InsertZVF(in, warnings)) state.SkipWithError("insertion failed");
  }
  state.counters["items"] = editor.RVData().ItemCount();
}
BENCHMARK(InsertAtCaret)
    ->Name("insert_at_caret")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
