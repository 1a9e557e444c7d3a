// The report-sized document of the format-writer benchmarks (rtf_write, docx_write): the shared
// 10,000-paragraph document with the program's report options and picture bodies, and pandoc runs
// over the same content as Markdown.
#pragma once

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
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
#include "document/model/zvtable.h"

namespace vlx::bench {

inline TBenchDocOptions ReportBenchOptions() {
  TBenchDocOptions options;
  options.PictureEvery = 500;
  options.TableEvery = 100;
  return options;
}

inline QByteArray ReportBenchPng() {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A table with one short text per cell.
inline TBenchTableMaker ReportBenchTableMaker() {
  return [](vlx::model::TCustomZVData& aData, int aRows, int aColumns, int aSeed) {
    auto table = std::make_unique<vlx::model::TZVTableItemInfo>(aRows, aColumns, &aData);
    for (int r = 0; r < aRows; ++r)
      for (int c = 0; c < aColumns; ++c)
        if (vlx::model::TZVTableCellData* cell = table->Cells(r, c))
          cell->GetZVData()->AddNL(QStringLiteral("cell %1").arg(aSeed + r * aColumns + c), 0, 0);
    aData.AddItem(QString(), std::move(table));
  };
}

struct TReportBenchDoc {
  vlx::model::TZVStyle Style;
  vlx::model::TZVRootData Data{&Style};
  TReportBenchDoc() {
    Data.RootProperties()->RTFOptions = vlx::formats::RTFOptionsFromInt(vlx::formats::kZVRTFProgramOptions);
    BuildBenchStyles(Style);
    BuildBenchDocument(Data, ReportBenchOptions(), ReportBenchTableMaker());
    // The pictures get a body, as the report's pictures have.
    const QByteArray png = ReportBenchPng();
    for (int i = 0; i < Data.ItemCount(); ++i)
      if (Data.GetItem(i)->StyleNo == vlx::model::zvsPicture) {
        auto graphic = std::make_unique<vlx::model::TZVPngImage>();
        graphic->LoadFromBytes(png);
        static_cast<vlx::model::TZVGraphicItemInfo*>(Data.GetItem(i))->SetImage(std::move(graphic), &Data);
      }
  }
};

inline QByteArray RunPandoc(const QString& aPandoc, const QStringList& aArgs, const QByteArray& aInput, bool& aOk) {
  QProcess process;
  process.start(aPandoc, aArgs);
  process.write(aInput);
  process.closeWriteChannel();
  process.waitForFinished(600000);
  aOk = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return process.readAllStandardOutput();
}

// The document as pandoc's Markdown, its pictures pointing at a PNG file in aDir; false (empty)
// when pandoc fails.
inline QByteArray ReportBenchMarkdown(const QString& aPandoc, const QTemporaryDir& aDir, bool& aOk) {
  const QString picture = QDir(aDir.path()).filePath(QStringLiteral("pic.png"));
  QFile file(picture);
  file.open(QIODevice::WriteOnly);
  file.write(ReportBenchPng());
  file.close();
  const QByteArray markdown = RunPandoc(
      aPandoc, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-t"), QStringLiteral("markdown")},
      BenchDocumentPandocJson(ReportBenchOptions(), true), aOk);
  if (!aOk) return {};
  return QString::fromUtf8(markdown)
      .replace(QRegularExpression(QStringLiteral("\\]\\(pic-\\d+\\)")), QStringLiteral("](") + picture + u')')
      .toUtf8();
}

// One pandoc run per iteration from the document's Markdown to aOutput ("-t", the format, ...).
inline void PandocBench(benchmark::State& state, const QStringList& aOutput) {
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  QTemporaryDir dir;
  bool ok = false;
  const QByteArray markdown = ReportBenchMarkdown(pandoc, dir, ok);
  if (!ok) {
    state.SkipWithError("pandoc could not make the Markdown");
    return;
  }
  for (auto _ : state) {
    const QByteArray output =
        RunPandoc(pandoc, QStringList{QStringLiteral("-f"), QStringLiteral("markdown")} + aOutput, markdown, ok);
    if (!ok) state.SkipWithError("pandoc failed");
    benchmark::DoNotOptimize(output.size());
  }
}

}  // namespace vlx::bench
