// The editor widget on the benchmark document (about 300 pages: headings, lists, pictures by name,
// a 10 x 10 table every 500 paragraphs) against QTextEdit showing the same content as our HTML
// (setHtml), offscreen. One side per run (--side ours|qtextedit), so that each has its own peak
// memory; run.sh runs both in turn and prints the ratios. Each side prints "name value" lines:
// first paint (s), full layout (s), key-to-painted-frame median and p99 (ms, 200 keys at 10
// positions), page-down frame median and p99 (ms), peak memory (MB).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/common/zvfbenchdoc.h"
#include "document/formats/html/htmlwriter.h"
#include "ui/editor/zediveru_edit.h"

namespace {

using vlx::bench::TBenchZvfDoc;

constexpr int kPositions = 10;
constexpr int kKeysPerPosition = 20;
constexpr int kPageDowns = 60;

double Percentile(std::vector<double> aValues, double aP) {
  if (aValues.empty()) return 0;
  std::sort(aValues.begin(), aValues.end());
  const size_t k = std::min(aValues.size() - 1, size_t(aP * double(aValues.size() - 1) + 0.5));
  return aValues[k];
}

void Print(const char* aName, double aValue) { std::printf("%s %.4f\n", aName, aValue); }

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Counts the paint events of a viewport, so that a frame is known to be painted.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Times aStep (a key and the frame it paints) aCount times.
std::vector<double> Frames(int aCount, const std::function<void()>& aStep) {
  std::vector<double> ms;
  for (int i = 0; i < aCount; ++i) {
    QElapsedTimer t;
    t.start();
    aStep();
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return ms;
}

void Report(const std::vector<double>& aKeys, const std::vector<double>& aPages) {
  Print("key_median_ms", Percentile(aKeys, 0.5));
  Print("key_p99_ms", Percentile(aKeys, 0.99));
  Print("pagedown_median_ms", Percentile(aPages, 0.5));
  Print("pagedown_p99_ms", Percentile(aPages, 0.99));
}

int RunOurs(TBenchZvfDoc& aDoc) {
  vlx::editing::TCustomZediVeruEdit edit(&aDoc.Style);
  QElapsedTimer t;
  t.start();
  vlx::bench::BuildBenchDocument(edit.RVData(), {}, vlx::bench::AddBenchTable);
  const double build = double(t.nsecsElapsed()) / 1e9;
  (void)build;
  t.restart();
  vlx::ui::VUvazIrovEdit view(edit);
  view.resize(1000, 800);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the window is not exposed\n");
  view.viewport()->repaint();
  Print("first_paint_s", double(t.nsecsElapsed()) / 1e9);
  t.restart();
  auto& layout = view.Layout();
  bool done = layout.AllLaid();
  while (!done) layout.LayOutPending(1 << 20, 0, &done);
  Print("full_layout_s", double(t.nsecsElapsed()) / 1e9);
  std::fprintf(stderr, "blocks %d height %.0f\n", layout.BlockCount(), layout.Height());

  TPaintCounter counter;
  view.viewport()->installEventFilter(&counter);
  std::vector<double> keys;
  for (int p = 0; p < kPositions; ++p) {
    const int block = p * (layout.BlockCount() - 1) / kPositions;
    view.SetCaret({layout.Block(block).FirstItem, 1});
    view.viewport()->repaint();
    const auto frames = Frames(kKeysPerPosition, [&] {
      QTest::keyClick(&view, Qt::Key_A);
      view.viewport()->repaint();
    });
    keys.insert(keys.end(), frames.begin(), frames.end());
  }
  view.SetCaret({0, 1});
  view.viewport()->repaint();
  const auto pages = Frames(kPageDowns, [&] {
    QTest::keyClick(&view, Qt::Key_PageDown);
    view.viewport()->repaint();
  });
  std::fprintf(stderr, "after page-downs: item %d of %d, scrolled to %d, %d paints\n", view.Caret().ItemNo,
               edit.RVData().ItemCount(), view.verticalScrollBar()->value(), counter.Paints);
  Report(keys, pages);
  return 0;
}

int RunQTextEdit(TBenchZvfDoc& aDoc) {
  vlx::bench::BuildBenchDocument(aDoc.Data, {}, vlx::bench::AddBenchTable);
  vlx::rtl::TBytesStream html;
  vlx::model::TColor current = vlx::model::clNone;
  int imgSaveNo = 0;
  vlx::formats::SaveHTMLToStreamEx(aDoc.Data, html, {}, {}, {}, {}, {}, {}, vlx::formats::kHTMLBodyExportOptions,
                                   vlx::model::clNone, current, imgSaveNo, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  const QString text = QString::fromUtf8(html.Bytes());
  QElapsedTimer t;
  t.start();
  QTextEdit view;
  view.setHtml(text);
  view.resize(1000, 800);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the window is not exposed\n");
  view.viewport()->repaint();
  Print("first_paint_s", double(t.nsecsElapsed()) / 1e9);
  t.restart();
  // The whole document laid out: its size asks every block's layout.
  view.document()->setTextWidth(784);
  const double height = view.document()->size().height();
  Print("full_layout_s", double(t.nsecsElapsed()) / 1e9);
  std::fprintf(stderr, "blocks %d height %.0f\n", view.document()->blockCount(), height);

  TPaintCounter counter;
  view.viewport()->installEventFilter(&counter);
  std::vector<double> keys;
  const int blocks = view.document()->blockCount();
  for (int p = 0; p < kPositions; ++p) {
    QTextCursor cursor(view.document()->findBlockByNumber(p * (blocks - 1) / kPositions));
    view.setTextCursor(cursor);
    view.ensureCursorVisible();
    view.viewport()->repaint();
    const auto frames = Frames(kKeysPerPosition, [&] {
      QTest::keyClick(&view, Qt::Key_A);
      view.viewport()->repaint();
    });
    keys.insert(keys.end(), frames.begin(), frames.end());
  }
  view.moveCursor(QTextCursor::Start);
  view.viewport()->repaint();
  const auto pages = Frames(kPageDowns, [&] {
    QTest::keyClick(&view, Qt::Key_PageDown);
    view.viewport()->repaint();
  });
  std::fprintf(stderr, "after page-downs: block %d of %d, scrolled to %d, %d paints\n", view.textCursor().blockNumber(),
               blocks, view.verticalScrollBar()->value(), counter.Paints);
  Report(keys, pages);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int side = int(args.indexOf(QStringLiteral("--side")));
  const QString which = side >= 0 && side + 1 < args.size() ? args[side + 1] : QStringLiteral("ours");
  TBenchZvfDoc doc;
  const int rc = which == QLatin1String("qtextedit") ? RunQTextEdit(doc) : RunOurs(doc);
  Print("peak_mb", PeakMegabytes());
  return rc;
}
