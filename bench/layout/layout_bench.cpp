// Pagination at the size of a long report: the report bench document (about 300 pages of 6.5 x 9
// inches: headings, lists, a table every few pages and pictures) laid out page by page and every page
// drawn onto the display-list recorder, against LibreOffice headless converting the same document,
// written by our RTF writer, to PDF (one process run per iteration, both in this run).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/common/reportbench.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/layout/zvfontmeasurer.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "platform/canvas/zvdisplaylist.h"
#include "platform/rtl/streams.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

constexpr int kPageWidth = 624;   // 6.5 in at 96 ppi
constexpr int kPageHeight = 864;  // 9 in

void LayOut(benchmark::State& state) {
  vlx::doclayout::TZVLayoutSeams seams;
  vlx::bench::TReportBenchDoc doc;
  vlx::doclayout::TZVReportHelper report(doc.Data);
  int pages = 0;
  qint64 records = 0;
  for (auto _ : state) {
    vlx::canvas::TZVDisplayListCanvas canvas(96);
    report.Init(canvas, kPageWidth);
    while (report.FormatNextPage(kPageHeight)) {}
    pages = report.GetPagesCount();
    records = 0;
    for (int p = 1; p <= pages; ++p) {
      canvas.Clear();
      report.DrawPageAt(0, 0, p, canvas, false, kPageHeight);
      records += qint64(canvas.Records().size());
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["pages"] = pages;
  state.counters["records"] = double(records);
}
BENCHMARK(LayOut)->Name("layout/ours")->Unit(benchmark::kMillisecond);

void LibreOfficePdf(benchmark::State& state) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    state.SkipWithError("LibreOffice is not installed (libreoffice-writer-nogui, .ci/packages.txt)");
    return;
  }
  vlx::bench::TReportBenchDoc doc;
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  if (!SaveRTFToStream(doc.Data, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false)) {
    state.SkipWithError("the RTF writer failed");
    return;
  }
  QTemporaryDir dir;
  const QString rtf = QDir(dir.path()).filePath(QStringLiteral("bench.rtf"));
  QFile file(rtf);
  file.open(QIODevice::WriteOnly);
  file.write(out.Bytes());
  file.close();
  for (auto _ : state) {
    QProcess process;
    process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                            QStringLiteral("--outdir"), dir.path(), rtf});
    process.waitForFinished(600000);
    if (process.exitCode() != 0 || !QFile::exists(QDir(dir.path()).filePath(QStringLiteral("bench.pdf"))))
      state.SkipWithError("LibreOffice could not convert the document");
  }
}
BENCHMARK(LibreOfficePdf)->Name("layout/libreoffice")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
