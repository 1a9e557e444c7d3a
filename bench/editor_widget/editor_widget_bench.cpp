// The editor widget on the benchmark document (about 300 pages: headings, lists, pictures by name,
// a 10 x 10 table every 500 paragraphs) against QTextEdit showing the same content as our HTML
// (setHtml), offscreen. One side per run (--side ours|qtextedit), so that each has its own peak
// memory; run.sh runs both in turn and prints the ratios. Each side prints "name value" lines:
// first paint (s), full layout (s), key-to-painted-frame median and p99 (ms, 200 keys at 10
// positions), page-down frame median and p99 (ms), leaving the modified document for another as
// the topic editor does (the body saved, the next one read in, the first frame painted; s), peak
// memory (MB).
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
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "platform/rtl/warnings.h"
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

// Shows the view and prints how long it took from aStart to its first painted frame.
void ShowAndPaint(QAbstractScrollArea& aView, QElapsedTimer& aStart) {
  aView.resize(1000, 800);
  aView.show();
  if (!QTest::qWaitForWindowExposed(&aView)) std::fprintf(stderr, "the window is not exposed\n");
  aView.viewport()->repaint();
  Print("first_paint_s", double(aStart.nsecsElapsed()) / 1e9);
}

// 20 keys typed at each of 10 positions (aPlace puts the caret at the p-th tenth), then page-downs
// from the start (aToStart), each with the frame it paints; prints the medians and the p99s.
void MeasureFrames(QAbstractScrollArea& aView, const std::function<void(int)>& aPlace,
                   const std::function<void()>& aToStart) {
  TPaintCounter counter;
  aView.viewport()->installEventFilter(&counter);
  std::vector<double> keys;
  for (int p = 0; p < kPositions; ++p) {
    aPlace(p);
    aView.viewport()->repaint();
    const auto frames = Frames(kKeysPerPosition, [&] {
      QTest::keyClick(&aView, Qt::Key_A);
      aView.viewport()->repaint();
    });
    keys.insert(keys.end(), frames.begin(), frames.end());
  }
  aToStart();
  aView.viewport()->repaint();
  const auto pages = Frames(kPageDowns, [&] {
    QTest::keyClick(&aView, Qt::Key_PageDown);
    aView.viewport()->repaint();
  });
  std::fprintf(stderr, "scrolled to %d, %d frames painted\n", aView.verticalScrollBar()->value(), counter.Paints);
  Print("key_median_ms", Percentile(keys, 0.5));
  Print("key_p99_ms", Percentile(keys, 0.99));
  Print("pagedown_median_ms", Percentile(pages, 0.5));
  Print("pagedown_p99_ms", Percentile(pages, 0.99));
}

// A key typed (the document modified), then aSwitch timed: median of 5 (s).
void MeasureSwitch(QAbstractScrollArea& aView, const std::function<void()>& aSwitch) {
  std::vector<double> s;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(&aView, Qt::Key_A);
    QElapsedTimer t;
    t.start();
    aSwitch();
    s.push_back(double(t.nsecsElapsed()) / 1e9);
  }
  Print("topic_switch_s", Percentile(s, 0.5));
}

int RunOurs(TBenchZvfDoc& aDoc) {
  vlx::editing::TCustomZediVeruEdit edit(&aDoc.Style);
  vlx::bench::BuildBenchDocument(edit.RVData(), {}, vlx::bench::AddBenchTable);
  QElapsedTimer t;
  t.start();
  vlx::ui::VUvazIrovEdit view(edit);
  ShowAndPaint(view, t);
  t.restart();
  auto& layout = view.Layout();
  bool done = layout.AllLaid();
  while (!done) layout.LayOutPending(1 << 20, 0, &done);
  Print("full_layout_s", double(t.nsecsElapsed()) / 1e9);
  std::fprintf(stderr, "blocks %d height %.0f\n", layout.BlockCount(), layout.Height());
  MeasureFrames(
      view,
      [&](int aPosition) {
        const int block = aPosition * (layout.BlockCount() - 1) / kPositions;
        view.SetCaret({layout.Block(block).FirstItem, 1});
      },
      [&] {
        view.SetCaret({0, 1});
      });
  // The topic editor's save and reload: the body as ZVF, the document read again from it.
  MeasureSwitch(view, [&] {
    vlx::rtl::TBytesStream out;
    vlx::formats::SaveZVFToStream(edit.RVData(), out, false, vlx::model::clNone, nullptr, nullptr, true);
    vlx::rtl::TBytesStream in(out.Bytes());
    vlx::model::TColor color = vlx::model::clNone;
    vlx::rtl::TReadWarnings warnings;
    vlx::formats::LoadZVFFromStream(edit.RVData(), in, color, nullptr, nullptr, warnings);
    view.DocumentChanged();
    view.SetCaret({0, 1});
    view.viewport()->repaint();
  });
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
  ShowAndPaint(view, t);
  t.restart();
  // The whole document laid out: its size asks every block's layout.
  view.document()->setTextWidth(784);
  const double height = view.document()->size().height();
  Print("full_layout_s", double(t.nsecsElapsed()) / 1e9);
  const int blocks = view.document()->blockCount();
  std::fprintf(stderr, "blocks %d height %.0f\n", blocks, height);
  MeasureFrames(
      view,
      [&](int aPosition) {
        view.setTextCursor(QTextCursor(view.document()->findBlockByNumber(aPosition * (blocks - 1) / kPositions)));
        view.ensureCursorVisible();
      },
      [&] { view.moveCursor(QTextCursor::Start); });
  MeasureSwitch(view, [&] {
    const QString body = view.toHtml();
    view.setHtml(body);
    view.viewport()->repaint();
  });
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
