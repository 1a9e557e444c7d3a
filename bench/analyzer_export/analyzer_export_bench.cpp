// "Export all to Excel" of an analysis with 100,000 library-use rows: the analyser window's
// workbook (six sheets, the library items sheet holding the rows) written through libxlsxwriter,
// against python3-xlsxwriter writing the same sheets and rows (one process run per iteration, both
// in this run).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/analyzer/analyzer_model.h"
#include "app/analyzer/analyzer_workbook.h"
#include "platform/process/process.h"

namespace {

// The Python script and the benchmark names repeat this number as text, so a change here must be
// made there as well.
constexpr int kUses = 100000;

// The sheets as "Export all" writes them: the header rows and 100,000 rows of library item uses,
// 1,000 items of 100 uses each.
std::vector<vlx::app::TVlxWorkbookSheet> Sheets() {
  using vlx::app::AnalyzerPageCaption;
  using vlx::app::TVlxAnalyzerPage;
  // Each sheet is a caption and its rows, the first row being the header. Captions come from the
  // analyser's own function, while the Python script spells them out, so the two have to be kept
  // alike.
  std::vector<vlx::app::TVlxWorkbookSheet> sheets;
  sheets.push_back(
      {AnalyzerPageCaption(TVlxAnalyzerPage::General),
       {{QStringLiteral("Project"), QString()}, {QStringLiteral("Number of topics"), QStringLiteral("1000")}}});
  sheets.push_back({AnalyzerPageCaption(TVlxAnalyzerPage::Hyperlinks),
                    {{QStringLiteral("Kind"), QStringLiteral("Caption"), QStringLiteral("Action"),
                      QStringLiteral("Extra"), QStringLiteral("Topic")}}});
  sheets.push_back(
      {AnalyzerPageCaption(TVlxAnalyzerPage::Anchors), {{QStringLiteral("Name"), QStringLiteral("Topic")}}});
  vlx::app::TVlxWorkbookSheet library{
      AnalyzerPageCaption(TVlxAnalyzerPage::LibraryItems),
      {{QStringLiteral("Kind"), QStringLiteral("Caption"), QStringLiteral("Source"), QStringLiteral("Used by")}}};
  // One more than the uses, for the header row already in place.
  library.Rows.reserve(kUses + 1);
  // For i = 12345 the row names Picture 123 and Chapter 345. Each picture fills 100 consecutive
  // rows, and the chapters repeat every 1,000. The script uses the same two formulas.
  for (int i = 0; i < kUses; ++i)
    library.Rows.push_back({QStringLiteral("Picture"), QStringLiteral("Picture %1").arg(i / 100),
                            QStringLiteral("Included"), QStringLiteral("Topic: Chapter %1").arg(i % 1000)});
  // Moved, so the 100,000 rows are not copied.
  sheets.push_back(std::move(library));
  sheets.push_back({AnalyzerPageCaption(TVlxAnalyzerPage::Keywords),
                    {{QStringLiteral("Caption"), QStringLiteral("Linked topics")}}});
  sheets.push_back({AnalyzerPageCaption(TVlxAnalyzerPage::Spelling),
                    {{QStringLiteral("Misspelled word"), QStringLiteral("Topic")}}});
  return sheets;
}

// The rows are built once before the loop, so only writing the workbook and reading its size are
// timed.
void Ours(benchmark::State& state) {
  const std::vector<vlx::app::TVlxWorkbookSheet> sheets = Sheets();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.xlsx"));
  for (auto _ : state) {
    vlx::app::WriteWorkbook(file, sheets);
    benchmark::DoNotOptimize(QFile(file).size());
  }
  // Each iteration writes to the same path, so this is the size of the last workbook. It is read
  // while the temporary folder still exists.
  state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(Ours)->Name("analyzer export 100,000 rows/ours")->Unit(benchmark::kMillisecond);

// Run with "-c", so the file name that follows the script arrives as sys.argv[1]. With
// constant_memory the library writes rows out as it goes and needs them in ascending order, which
// the nested loops ensure. The text is read as Latin-1, so keep it plain ASCII.
const char* const kPeerScript = R"(
import sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1], {'constant_memory': True})
bold = wb.add_format({'bold': True})
def sheet(name, rows):
    ws = wb.add_worksheet(name)
    ws.set_column(0, max(len(r) for r in rows) - 1, 28)
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            if text:
                ws.write_string(r, c, text, bold if r == 0 else None)
sheet('General information', [['Project', ''], ['Number of topics', '1000']])
sheet('Hyperlinks', [['Kind', 'Caption', 'Action', 'Extra', 'Topic']])
sheet('Anchors', [['Name', 'Topic']])
rows = [['Kind', 'Caption', 'Source', 'Used by']]
rows += [['Picture', 'Picture %d' % (i // 100), 'Included', 'Topic: Chapter %d' % (i % 1000)] for i in range(100000)]
sheet('Library items', rows)
sheet('Keywords', [['Caption', 'Linked topics']])
sheet('Spelling', [['Misspelled word', 'Topic']])
wb.close()
)";

// Times a whole interpreter run per iteration: start-up, import, building the rows and writing the
// file. Keep this in mind when comparing it with Ours, which times the writing alone.
void Peer(benchmark::State& state) {
  // Debian's python3, where the package installs the module.
  const QString python = QStringLiteral("/usr/bin/python3");
  vlx::process::TProcessRequest check;
  check.Program = python;
  check.Arguments = {QStringLiteral("-c"), QStringLiteral("import xlsxwriter")};
  // Importing the module is tried once outside the timed loop, so a machine without it reports a
  // skipped benchmark instead of a time.
  if (!vlx::process::RunProcess(check).Succeeded) {
    state.SkipWithError("python3-xlsxwriter is not installed (bench/packages.txt)");
    return;
  }
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.xlsx"));
  vlx::process::TProcessRequest request;
  request.Program = python;
  request.Arguments = {QStringLiteral("-c"), QString::fromLatin1(kPeerScript), file};
  for (auto _ : state) {
    if (!vlx::process::RunProcess(request).Succeeded) state.SkipWithError("python3-xlsxwriter failed");
  }
  // Reported under the same counter name as in Ours, so the two file sizes can be compared side by
  // side.
  state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(Peer)->Name("analyzer export 100,000 rows/python3-xlsxwriter")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
