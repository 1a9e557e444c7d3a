// RTF at the size of a long report: a 10,000-paragraph document (three text styles, lists, a picture
// every 500 paragraphs, a 10 x 10 table every 100 when the model has a table maker) saved as RTF with
// the program's options, against pandoc converting the same content from Markdown to RTF (one
// process run per iteration, both in this run; the Markdown is made once from the shared JSON form).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/common/benchdocs.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"
#if __has_include("document/model/zvtable.h")
#include "document/model/zvtable.h"
#define VLX_BENCH_TABLES 1
#endif

namespace {

using namespace vlx::model;
using namespace vlx::formats;

vlx::bench::TBenchDocOptions Options() {
  vlx::bench::TBenchDocOptions options;
  options.PictureEvery = 500;
  options.TableEvery = 100;
  return options;
}

QByteArray PngBytes() {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A table with one short text per cell, when the model has tables.
vlx::bench::TBenchTableMaker TableMaker() {
#ifdef VLX_BENCH_TABLES
  return [](TCustomZVData& aData, int aRows, int aColumns, int aSeed) {
    auto table = std::make_unique<TZVTableItemInfo>(aRows, aColumns, &aData);
    for (int r = 0; r < aRows; ++r)
      for (int c = 0; c < aColumns; ++c)
        if (TZVTableCellData* cell = table->Cells(r, c))
          cell->GetZVData()->AddNL(QStringLiteral("cell %1").arg(aSeed + r * aColumns + c), 0, 0);
    aData.AddItem(QString(), std::move(table));
  };
#else
  return {};
#endif
}

struct TDoc {
  TZVStyle Style;
  TZVRootData Data{&Style};
  TDoc() {
    Data.RootProperties()->RTFOptions = RTFOptionsFromInt(kZVRTFProgramOptions);
    vlx::bench::BuildBenchStyles(Style);
    vlx::bench::BuildBenchDocument(Data, Options(), TableMaker());
    // The pictures get a body, as the report's pictures have.
    const QByteArray png = PngBytes();
    for (int i = 0; i < Data.ItemCount(); ++i)
      if (Data.GetItem(i)->StyleNo == zvsPicture) {
        auto graphic = std::make_unique<TZVPngImage>();
        graphic->LoadFromBytes(png);
        static_cast<TZVGraphicItemInfo*>(Data.GetItem(i))->SetImage(std::move(graphic), &Data);
      }
  }
};

void SaveRTF(benchmark::State& state) {
  TDoc doc;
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

QByteArray RunPandoc(const QString& aPandoc, const QStringList& aArgs, const QByteArray& aInput, bool& aOk) {
  QProcess process;
  process.start(aPandoc, aArgs);
  process.write(aInput);
  process.closeWriteChannel();
  process.waitForFinished(600000);
  aOk = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return process.readAllStandardOutput();
}

void PandocRTF(benchmark::State& state) {
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  QTemporaryDir dir;
  const QString picture = QDir(dir.path()).filePath(QStringLiteral("pic.png"));
  QFile file(picture);
  file.open(QIODevice::WriteOnly);
  file.write(PngBytes());
  file.close();
  bool ok = false;
  QByteArray markdown = RunPandoc(
      pandoc, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-t"), QStringLiteral("markdown")},
      vlx::bench::BenchDocumentPandocJson(Options(), bool(TableMaker())), ok);
  if (!ok) {
    state.SkipWithError("pandoc could not make the Markdown");
    return;
  }
  markdown =
      QString::fromUtf8(markdown)
          .replace(QRegularExpression(QStringLiteral("\\]\\(pic-\\d+\\)")), QStringLiteral("](") + picture + u')')
          .toUtf8();
  for (auto _ : state) {
    const QByteArray rtf = RunPandoc(pandoc,
                                     {QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                                      QStringLiteral("rtf"), QStringLiteral("-s")},
                                     markdown, ok);
    if (!ok) state.SkipWithError("pandoc failed");
    benchmark::DoNotOptimize(rtf.size());
  }
}
BENCHMARK(PandocRTF)->Name("rtf_write/pandoc")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
