// The HTML import at the size of a large page: about 1 MB of headings, paragraphs with inline
// formatting and links, nested lists and tables, parsed by the viewer and imported into a
// document, against pandoc reading the same page to its native form (one process run per
// iteration, both in this run).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

#include "document/formats/html/htmlviewimport.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/htmlview/htmlview.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats;

// The page, the same on every run.
const QByteArray& BenchPage() {
  static const QByteArray page = [] {
    QByteArray html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bench</title><style>"
        "p.note { color: #555555; margin-left: 2em } .warn, td.warn { background-color: #ffeeee }"
        " h2 { font-family: Arial, sans-serif }</style></head><body>\n";
    for (int section = 0; html.size() < 1000 * 1000; ++section) {
      html += "<h2 id=\"s" + QByteArray::number(section) + "\">Section " + QByteArray::number(section) + "</h2>\n";
      for (int p = 0; p < 6; ++p)
        html += "<p" + QByteArray(p % 3 == 2 ? " class=\"note\"" : "") + ">Paragraph " + QByteArray::number(p) +
                " of section " + QByteArray::number(section) + " with <b>bold</b>, <i>italic</i> and a <a href=\"#s" +
                QByteArray::number(section / 2) +
                "\">link to an earlier section</a>; some more plain words follow "
                "so that the line has the length of real prose in a help topic.</p>\n";
      html +=
          "<ul><li>First item<ul><li>nested one</li><li>nested <code>two</code></li></ul></li><li>Second item</li>"
          "</ul>\n<ol start=\"3\"><li>three</li><li>four</li></ol>\n";
      if (section % 2 == 0) {
        html += "<table border=\"1\" cellpadding=\"2\"><tr><th>Name</th><th>Value</th><th>Note</th></tr>";
        for (int r = 0; r < 4; ++r)
          html += "<tr><td>row " + QByteArray::number(r) + "</td><td class=\"warn\">" +
                  QByteArray::number(r * section) + "</td><td><a href=\"http://example.org/" + QByteArray::number(r) +
                  "\">see</a></td></tr>";
        html += "</table>\n";
      }
    }
    html += "</body></html>\n";
    return html;
  }();
  return page;
}

// One import of the page into a new document; its item count.
int ImportOnce(const QByteArray& aPage) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVHTMLImportDocumentTarget target(data, style);
  vlx::htmlview::THtmlViewer viewer;
  TZVHTMLViewImporter importer;
  SetProgramHTMLImportSettings(importer);
  viewer.LoadFromBytes(aPage);
  importer.ImportHtmlViewer(&viewer, target, QString());
  return data.ItemCount();
}

void ImportHtml(benchmark::State& state) {
  const QByteArray& page = BenchPage();
  int items = 0;
  for (auto _ : state) {
    items = ImportOnce(page);
    benchmark::DoNotOptimize(items);
  }
  state.counters["bytes"] = double(page.size());
  state.counters["items"] = double(items);
}
BENCHMARK(ImportHtml)->Name("html_import/ours")->Unit(benchmark::kMillisecond);

void PandocReadHtml(benchmark::State& state) {
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty()) {
    state.SkipWithError("pandoc is not installed (Debian package pandoc, bench/packages.txt)");
    return;
  }
  for (auto _ : state) {
    QProcess process;
    process.start(pandoc,
                  {QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("-t"), QStringLiteral("native")});
    process.write(BenchPage());
    process.closeWriteChannel();
    process.waitForFinished(600000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) state.SkipWithError("pandoc failed");
    benchmark::DoNotOptimize(process.readAllStandardOutput().size());
  }
}
BENCHMARK(PandocReadHtml)->Name("html_import/pandoc")->Unit(benchmark::kMillisecond);

// Nesting far beyond the block limit: the time per div stays the same as the depth doubles.
void ImportNestedDivs(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  QByteArray page;
  for (int i = 0; i < depth; ++i) page += "<div>" + QByteArray::number(i % 10);
  for (int i = 0; i < depth; ++i) page += "</div>";
  for (auto _ : state) benchmark::DoNotOptimize(ImportOnce(page));
  state.SetComplexityN(depth);
}
BENCHMARK(ImportNestedDivs)
    ->Name("nested_div")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Many short paragraphs: the time per paragraph stays the same as their number doubles (a page of
// 300,000 is about 11 MB).
void ImportManyParagraphs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QByteArray page = "<html><body>";
  page.reserve(count * 40);
  for (int i = 0; i < count; ++i) page += "<p>Paragraph number " + QByteArray::number(i) + " here.</p>\n";
  page += "</body></html>";
  int items = 0;
  for (auto _ : state) benchmark::DoNotOptimize(items = ImportOnce(page));
  state.counters["items"] = double(items);
  state.SetComplexityN(count);
}
BENCHMARK(ImportManyParagraphs)
    ->Name("many_paragraphs")
    ->Arg(75000)
    ->Arg(150000)
    ->Arg(300000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Lists nested far beyond the block limit, and a row of cells each spanning every column: both
// are capped, so the time stays linear in the page.
void ImportNestedLists(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  QByteArray page;
  for (int i = 0; i < depth; ++i) page += "<ul><li>" + QByteArray::number(i % 10);
  for (int i = 0; i < depth; ++i) page += "</li></ul>";
  for (auto _ : state) benchmark::DoNotOptimize(ImportOnce(page));
  state.SetComplexityN(depth);
}
BENCHMARK(ImportNestedLists)
    ->Name("nested_lists")
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void ImportWideSpans(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  QByteArray page = "<table><tr>";
  for (int i = 0; i < cells; ++i) page += "<td colspan=2147483647>" + QByteArray::number(i % 10) + "</td>";
  page += "</tr><tr><td>x</td></tr></table>";
  for (auto _ : state) benchmark::DoNotOptimize(ImportOnce(page));
  state.SetComplexityN(cells);
}
BENCHMARK(ImportWideSpans)
    ->Name("wide_spans")
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
