// The editor view's layout: block tops as prefix sums, the per-paragraph cache that lays out
// again only what an edit touched, the same tops as the paginated layout of the whole document,
// the rest laid out in slices, and painting of the exposed lines only.
#include "app/editor/editor_layout.h"

#include <gtest/gtest.h>

#include <random>

#include "document/model/zvparastyles.h"
#include "document/model/zvtable.h"
#include "platform/canvas/zvdisplaylist.h"

namespace vlx::app {
namespace {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;

struct TDoc {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  TZVEditorLayout Layout{Edit};
  TCustomZVData& Data() { return Edit.RVData(); }

  // aCount paragraphs "Paragraph NN" with some words, every third with space around it.
  explicit TDoc(int aCount = 0) {
    TParaInfo& spaced = Style.ParaStyles().Add();
    spaced.SetSpaceBefore(12);
    spaced.SetSpaceAfter(6);
    for (int i = 0; i < aCount; ++i)
      Data().AddNL(QStringLiteral("Paragraph %1 with a few words to wrap").arg(i, 2, 10, QLatin1Char('0')), 0,
                   i % 3 == 2 ? 1 : 0);
  }
  void LayOutAll() {
    Layout.Update();
    Layout.EnsureLaid(0, 1e9);
    Layout.ResetFormattedCount();
  }
};

TEST(EditorHeightTree, TopsAndLookUpsAgreeWithPlainSumsAfterChanges) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> height(0, 40);
  std::vector<double> heights(37);
  for (double& h : heights) h = height(random);
  heights[5] = 0;  // an empty block
  TZVHeightTree tree;
  tree.Assign(heights);
  for (int round = 0; round < 50; ++round) {
    const int changed = int(random() % heights.size());
    heights[size_t(changed)] = height(random);
    tree.Set(changed, heights[size_t(changed)]);
    double top = 0;
    for (int i = 0; i < int(heights.size()); ++i) {
      ASSERT_NEAR(tree.Top(i), top, 1e-9) << i;
      if (heights[size_t(i)] > 0) {
        EXPECT_EQ(tree.BlockAt(top + heights[size_t(i)] / 2), i);
      }
      top += heights[size_t(i)];
    }
    EXPECT_NEAR(tree.Total(), top, 1e-9);
    EXPECT_EQ(tree.BlockAt(-5), 0);
    EXPECT_EQ(tree.BlockAt(top + 100), int(heights.size()) - 1);
  }
  EXPECT_EQ(TZVHeightTree().BlockAt(0), -1);
}

// The tops of a document of paragraphs, a list-like indent, empty paragraphs and a table are the
// boxes' tops of the whole document laid out as one page by the paginator the generators use.
TEST(EditorLayout, TopsMatchTheWholeDocumentOnOnePage) {
  TDoc doc(12);
  doc.Data().AddNL(QString(), 0, 0);
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &doc.Data());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(QStringLiteral("cell %1 %2 with text").arg(r).arg(c), 0, 0);
    }
  doc.Data().AddItem({}, std::move(table));
  doc.Data().AddNL(QString(QStringLiteral("long ")).repeated(300), 0, 1);
  doc.Data().AddNL(QString(), 0, 1);
  doc.LayOutAll();

  vlx::doclayout::TZVLayoutAdapter adapter(96);
  vlx::layout::TLayoutDocument whole(adapter.BuildFlow(doc.Data(), doc.Style), TZVEditorLayout::DefaultTextWidth, 96);
  ASSERT_TRUE(whole.FormatNextPage(1e9));
  EXPECT_FALSE(whole.FormatNextPage(1e9));
  std::vector<double> tops(size_t(whole.Flow().Blocks.size()), -1);
  for (const auto& box : whole.Page(0).Boxes)
    if (tops[size_t(box.Block)] < 0) tops[size_t(box.Block)] = box.Y;
  ASSERT_EQ(doc.Layout.BlockCount(), int(tops.size()));
  for (int b = 0; b < doc.Layout.BlockCount(); ++b) EXPECT_NEAR(doc.Layout.BlockTop(b), tops[size_t(b)], 0.01) << b;
  EXPECT_NEAR(doc.Layout.Height(), whole.Page(0).Height, 0.01);
  EXPECT_GT(doc.Layout.Block(14).Paragraph->Lines.size(), 5u);
}

// Each edit lays out only the paragraphs it touched; the others keep their lines.
TEST(EditorLayout, AnEditLaysOutOnlyTheParagraphsItTouched) {
  struct TCase {
    const char* Name;
    std::function<void(TCustomZediVeruEdit&)> Edit;
    int Formatted;
    int Blocks;
  };
  const std::vector<TCase> cases = {
      {"typing at the start", [](TCustomZediVeruEdit& e) { e.SetCaret(0, 1), e.InsertText(QStringLiteral("x")); }, 1,
       40},
      {"typing in the middle", [](TCustomZediVeruEdit& e) { e.SetCaret(20, 5), e.InsertText(QStringLiteral("y")); },
       1, 40},
      {"a paragraph split", [](TCustomZediVeruEdit& e) { e.SetCaret(20, 5), e.InsertText(QStringLiteral("a\nb")); },
       2, 41},
      {"two paragraphs joined",
       [](TCustomZediVeruEdit& e) { e.SetSelection(30, 3, 31, 3), e.DeleteSelection(); }, 1, 39},
      {"the last paragraph", [](TCustomZediVeruEdit& e) { e.SetCaret(39, 2), e.InsertText(QStringLiteral("z")); }, 1,
       40},
  };
  for (const TCase& c : cases) {
    TDoc doc(40);
    doc.LayOutAll();
    const double bottomBefore = doc.Layout.Height() - doc.Layout.BlockTop(doc.Layout.BlockCount() - 1);
    c.Edit(doc.Edit);
    doc.Layout.Update();
    doc.Layout.EnsureLaid(0, 1e9);
    EXPECT_EQ(doc.Layout.FormattedCount(), c.Formatted) << c.Name;
    ASSERT_EQ(doc.Layout.BlockCount(), c.Blocks) << c.Name;
    EXPECT_TRUE(doc.Layout.AllLaid()) << c.Name;
    // Every block still names its own items.
    for (int b = 0; b < doc.Layout.BlockCount(); ++b) {
      EXPECT_EQ(doc.Layout.BlockOfItem(doc.Layout.Block(b).FirstItem), b) << c.Name;
      EXPECT_EQ(doc.Layout.Block(b).EndItem, b + 1 < doc.Layout.BlockCount() ? doc.Layout.Block(b + 1).FirstItem
                                                                                : doc.Data().ItemCount());
    }
    if (std::string(c.Name) != "the last paragraph")
      EXPECT_NEAR(doc.Layout.Height() - doc.Layout.BlockTop(doc.Layout.BlockCount() - 1), bottomBefore, 0.01);
  }
  // A new width lays everything out again.
  TDoc doc(10);
  doc.LayOutAll();
  doc.Layout.SetTextWidth(300);
  doc.Layout.EnsureLaid(0, 1e9);
  EXPECT_EQ(doc.Layout.FormattedCount(), 10);
}

// A long document is laid out in slices; the view's anchor learns how much grew above it.
TEST(EditorLayout, PendingBlocksAreLaidOutInSlices) {
  TDoc doc(300);
  doc.Layout.Update();
  EXPECT_FALSE(doc.Layout.AllLaid());
  doc.Layout.EnsureLaid(0, 200);
  const int visible = doc.Layout.FormattedCount();
  EXPECT_GT(visible, 0);
  EXPECT_LT(visible, 20);
  double grownAbove = 0;
  bool done = false;
  int slices = 0;
  const int anchorBlock = 150;
  while (!done) {
    const double anchorTop = doc.Layout.BlockTop(anchorBlock);
    grownAbove = doc.Layout.LayOutPending(25, anchorTop, &done);
    // What grew above the anchor is exactly how far the anchor's block moved.
    EXPECT_NEAR(doc.Layout.BlockTop(anchorBlock) - anchorTop, grownAbove, 0.01);
    ++slices;
  }
  EXPECT_TRUE(doc.Layout.AllLaid());
  EXPECT_GE(slices, 12);
  EXPECT_EQ(doc.Layout.FormattedCount(), 300);
}

// Painting a rectangle draws the lines it exposes and nothing else.
TEST(EditorLayout, PaintDrawsTheExposedLinesOnly) {
  TDoc doc(6);
  doc.Data().AddNL(QStringLiteral("Long paragraph line after line of words. ").repeated(40), 0, 0);
  doc.LayOutAll();
  auto texts = [&](const QRectF& aRect) {
    vlx::canvas::TZVDisplayListCanvas canvas(96);
    doc.Layout.Paint(canvas, aRect);
    QStringList out;
    for (const QString& line : canvas.Dump())
      if (line.startsWith(QLatin1String("text "))) out << line;
    return out;
  };
  const double top3 = doc.Layout.BlockTop(3);
  const QStringList third = texts(QRectF(0, top3 + 1, 784, doc.Layout.Block(3).Height - 2));
  ASSERT_EQ(third.size(), 1) << third.join(u'\n').toStdString();
  EXPECT_TRUE(third.front().contains(QLatin1String("Paragraph 03")));

  const auto& long_ = doc.Layout.Block(6);
  ASSERT_GT(long_.Paragraph->Lines.size(), 10u);
  const double lineHeight = long_.Paragraph->Lines[0].Height;
  const double middle = doc.Layout.BlockTop(6) + long_.Leading + 5 * lineHeight;
  EXPECT_EQ(texts(QRectF(0, middle + 1, 784, lineHeight - 2)).size(), 1);
  EXPECT_EQ(texts(QRectF(0, middle + 1, 784, 3 * lineHeight - 2)).size(), 3);
  EXPECT_EQ(texts(QRectF(0, 0, 784, 1e9)).size(), 6 + int(long_.Paragraph->Lines.size()));
}

}  // namespace
}  // namespace vlx::app
