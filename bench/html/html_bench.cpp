// A topic body as the generators turn it into a page: the 10,000-paragraph benchmark document
// (three text styles, a list, pictures by name, a 10 x 10 table every 500 paragraphs) loaded from
// its stored binary ZVF and written as the editor's HTML body (options 0x5124) with its UTF-8 style
// sheet, against pandoc writing the same content from JSON as HTML (one process run per iteration,
// both in this run).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

#include "bench/common/zvfbenchdoc.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

using vlx::bench::StoredBenchDocument;
using TDoc = vlx::bench::TBenchZvfDoc;

void LoadAndWriteHtml(benchmark::State& state) {
  const QByteArray bytes = StoredBenchDocument();
  qint64 htmlBytes = 0;
  for (auto _ : state) {
    TDoc doc;
    vlx::rtl::TBytesStream in(bytes);
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    if (!LoadZVFFromStream(doc.Data, in, color, nullptr, nullptr, warnings)) state.SkipWithError("load failed");
    vlx::rtl::TBytesStream html;
    TColor current = clNone;
    int imgSaveNo = 0;
    if (!SaveHTMLToStreamEx(doc.Data, html, {}, {}, {}, {}, {}, {}, kHTMLBodyExportOptions, clNone, current, imgSaveNo,
                            0, 0, 0, 0, nullptr, nullptr, nullptr))
      state.SkipWithError("HTML failed");
    vlx::rtl::TBytesStream sheet;
    SaveCSSToStream(doc.Style, sheet, TZVSaveCSSOptions{TZVSaveCSSOption::zvcssUTF8});
    htmlBytes = html.Size() + sheet.Size();
    benchmark::DoNotOptimize(htmlBytes);
  }
  state.counters["html_bytes"] = double(htmlBytes);
}
BENCHMARK(LoadAndWriteHtml)->Name("zvf_to_html/ours")->Unit(benchmark::kMillisecond);

void PandocJsonToHtml(benchmark::State& state) {
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  const QByteArray json = vlx::bench::BenchDocumentPandocJson({}, true);
  qint64 htmlBytes = 0;
  for (auto _ : state) {
    QProcess process;
    process.start(pandoc, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-t"), QStringLiteral("html")});
    process.write(json);
    process.closeWriteChannel();
    process.waitForFinished(600000);
    if (process.exitCode() != 0) state.SkipWithError("pandoc failed");
    htmlBytes = process.readAllStandardOutput().size();
    benchmark::DoNotOptimize(htmlBytes);
  }
  state.counters["html_bytes"] = double(htmlBytes);
}
BENCHMARK(PandocJsonToHtml)->Name("zvf_to_html/pandoc")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
