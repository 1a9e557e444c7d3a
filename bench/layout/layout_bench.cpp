// Pagination at the size of a long report: the bench document (about 300 pages of 6.5 x 9 inches:
// headings, lists, a table and a picture every few pages) laid out page by page and every page
// drawn onto the display-list recorder, against LibreOffice headless converting the same document,
// written by our RTF writer, to PDF (one process run per iteration, both in this run).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/common/benchdocs.h"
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

vlx::bench::TBenchDocOptions Options() {
  vlx::bench::TBenchDocOptions options;
  options.Paragraphs = 9000;
  options.PictureEvery = 150;
  options.TableEvery = 300;
  options.Rows = 6;
  options.Columns = 4;
  return options;
}

QByteArray PngBytes() {
  QImage image(160, 120, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void Build(TCustomZVData& aData, TZVStyle& aStyle) {
  vlx::bench::BuildBenchStyles(aStyle);
  vlx::bench::BuildBenchDocument(aData, Options(), [](TCustomZVData& aDoc, int aRows, int aColumns, int aSeed) {
    auto table = std::make_unique<TZVTableItemInfo>(aRows, aColumns, &aDoc);
    table->SetHeadingRowCount(1);
    for (int r = 0; r < aRows; ++r)
      for (int c = 0; c < aColumns; ++c)
        if (TZVTableCellData* cell = table->Cells(r, c))
          cell->GetZVData()->AddNL(QStringLiteral("cell %1").arg(aSeed + r * aColumns + c), 0, 0);
    aDoc.AddItem(QString(), std::move(table));
  });
  const QByteArray png = PngBytes();
  for (int i = 0; i < aData.ItemCount(); ++i)
    if (aData.GetItem(i)->StyleNo == zvsPicture) {
      auto graphic = std::make_unique<TZVPngImage>();
      graphic->LoadFromBytes(png);
      static_cast<TZVGraphicItemInfo*>(aData.GetItem(i))->SetImage(std::move(graphic), &aData);
    }
}

void LayOut(benchmark::State& state) {
  vlx::doclayout::TZVLayoutSeams seams;
  vlx::doclayout::TZVReportHelper report;
  Build(report.Document(), *report.Style());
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
  TZVStyle style;
  TZVRootData data(&style);
  Build(data, style);
  data.RootProperties()->RTFOptions = RTFOptionsFromInt(kZVRTFProgramOptions);
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  if (!SaveRTFToStream(data, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false)) {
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
BENCHMARK(LibreOfficePdf)->Name("layout/libreoffice")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
