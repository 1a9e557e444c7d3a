// The XML form at the size of a long topic: the ZVF benchmark's 10,000-paragraph document saved
// as XML and loaded from it, against xmllint reformatting (--format) and checking (--noout) the
// same file (one process run per iteration, both in this run).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/common/zvfbenchdoc.h"
#include "document/formats/xml/xmlcomponent.h"
#include "document/formats/zvf/zvfreader.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace {

using namespace vlx::model;
using TDoc = vlx::bench::TBenchZvfDoc;

// Held in a static that the lambda fills on the first call, so the load and the XML conversion
// happen once per process. LoadXml and Xmllint both ask for it ahead of their loops, which keeps
// that cost out of the measured time and gives both sides the same bytes.
QByteArray BenchXml() {
  static const QByteArray xml = [] {
    TDoc doc;
    vlx::rtl::TBytesStream in(vlx::bench::StoredBenchDocument());
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    vlx::formats::LoadZVFFromStream(doc.Data, in, color, nullptr, nullptr, warnings);
    vlx::formats::xml::VUvazIrovXML component;
    component.ZediVeru = &doc.Data;
    vlx::rtl::TBytesStream out;
    component.SaveToStream(out);
    return out.Bytes();
  }();
  return xml;
}

// The binary document is loaded once, ahead of the loop, so an iteration covers just the
// component, the output stream and the writing.
void SaveXml(benchmark::State& state) {
  TDoc doc;
  vlx::rtl::TBytesStream in(vlx::bench::StoredBenchDocument());
  TColor color = clNone;
  vlx::rtl::TReadWarnings warnings;
  vlx::formats::LoadZVFFromStream(doc.Data, in, color, nullptr, nullptr, warnings);
  for (auto _ : state) {
    vlx::formats::xml::VUvazIrovXML component;
    component.ZediVeru = &doc.Data;
    vlx::rtl::TBytesStream out;
    component.SaveToStream(out);
    benchmark::DoNotOptimize(out.Bytes().size());
  }
}
BENCHMARK(SaveXml)->Name("save/ours")->Unit(benchmark::kMillisecond);

// Each iteration loads into a new TDoc, so paragraphs never pile up from one pass to the next.
// Building and destroying that document is therefore part of the measured time.
void LoadXml(benchmark::State& state) {
  const QByteArray xml = BenchXml();
  for (auto _ : state) {
    TDoc doc;
    vlx::formats::xml::VUvazIrovXML component;
    component.ZediVeru = &doc.Data;
    vlx::rtl::TBytesStream in(xml);
    component.LoadFromStream(in);
    benchmark::DoNotOptimize(doc.Data.ItemCount());
  }
  state.counters["bytes"] = double(xml.size());
}
BENCHMARK(LoadXml)->Name("load/ours")->Unit(benchmark::kMillisecond);

void Xmllint(benchmark::State& state, const char* aOption) {
  const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  if (xmllint.isEmpty()) {
    state.SkipWithError("xmllint is not installed (Debian package libxml2-utils)");
    return;
  }
  // The directory deletes itself with its contents when the function returns, so it has to outlive
  // the loop whose processes read the file.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.xml"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(BenchXml());
  file.close();
  for (auto _ : state) {
    QProcess process;
    // The formatted document goes to the null device, so no time is spent piping it back and
    // buffering it here.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(xmllint, {QString::fromLatin1(aOption), path});
    // The limit is in milliseconds: 600000 is ten minutes, well above the 30 seconds Qt waits by
    // default.
    process.waitForFinished(600000);
    if (process.exitCode() != 0) state.SkipWithError("xmllint failed");
  }
}
BENCHMARK_CAPTURE(Xmllint, format, "--format")->Name("save/xmllint")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Xmllint, noout, "--noout")->Name("load/xmllint")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
