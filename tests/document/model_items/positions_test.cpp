// Linear positions: the document tree read as one sequence of characters and back.
#include <gtest/gtest.h>

#include "document/model/zvroot.h"
#include "subdocitem.h"

using namespace vlx::model;

namespace {

// Style stands before Data because members are built in order and Data is given its address; on
// destruction Data goes first. Each test gets a fresh pair.
struct Positions : ::testing::Test {
  TZVStyle Style;
  TZVRootData Data{&Style};
};

TEST_F(Positions, TwoParagraphs) {
  Data.AddNL(QStringLiteral("abc"), 0, 0);
  Data.AddNL(QStringLiteral("de"), 0, 0);
  struct Case {
    int ItemNo, Offset, Linear;
  };
  // Offsets count from 1 and name the gaps between characters, so "abc" runs from offset 1 to 4
  // and covers 0 to 3. The paragraph break takes two positions, which puts the start of "de" at 3
  // + 2 = 5 and its end at 7.
  for (const Case& c : {Case{0, 1, 0}, Case{0, 4, 3}, Case{1, 1, 5}, Case{1, 3, 7}}) {
    int pos = -1;
    ASSERT_TRUE(TCustomZVData::ItemPosToLinear(Data, Data, -1, pos, c.Offset, c.ItemNo));
    EXPECT_EQ(pos, c.Linear) << c.ItemNo << ":" << c.Offset;
    int linear = c.Linear, offs = -1, itemNo = -1;
    TCustomZVData* found = nullptr;
    ASSERT_TRUE(TCustomZVData::LinearToItemPos(Data, linear, -1, offs, itemNo, found));
    EXPECT_EQ(found, &Data);
    EXPECT_EQ(itemNo, c.ItemNo) << c.Linear;
    EXPECT_EQ(offs, c.Offset) << c.Linear;
  }
  // The full length also counts two positions after the last paragraph: 3 + 2 + 2 + 2 = 9, less 2
  // gives the last valid position.
  EXPECT_EQ(Data.GetLinearLength(-1) - 2, 7);
  // The last argument sets how a break counts: -1 gives CR and LF, 1 a single CR, 0 nothing. A
  // length of 4 from position 2 is therefore c, CR, LF, d, and a length of -1 below reads to the
  // end.
  EXPECT_EQ(TCustomZVData::GetLinearRangeText(Data, 2, 4, -1), QStringLiteral("c\r\nd"));
  EXPECT_EQ(TCustomZVData::GetLinearRangeText(Data, 2, 3, 1), QStringLiteral("c\rd"));
  EXPECT_EQ(TCustomZVData::GetLinearRangeText(Data, 2, -1, 0), QStringLiteral("cde"));
  EXPECT_EQ(TCustomZVData::GetLinearRangeText(Data, 2, 0, -1), QString());

  // 8 lies one past the last position. The call fails and leaves the outputs alone, as the 77
  // shows.
  int past = 8, offs = 77, itemNo = 77;
  TCustomZVData* found = nullptr;
  EXPECT_FALSE(TCustomZVData::LinearToItemPos(Data, past, -1, offs, itemNo, found));
  EXPECT_EQ(itemNo, 77);
}

TEST_F(Positions, TableOfTwoCells) {
  auto table = std::make_unique<test::TSubDocItem>(&Data, 2);
  // Kept because the document takes over the pointer below; it stays usable as long as Data holds
  // the item.
  test::TSubDocItem* t = table.get();
  Data.AddItem({}, std::move(table));
  t->Doc(0).AddNL(QStringLiteral("a"), 0, 0);
  t->Doc(1).AddNL(QStringLiteral("b"), 0, 0);
  int pos = -1;
  // Entering the table takes two positions, so "a" starts at 2 and ends at 3. Two more lead to "b"
  // at 5, which ends at 6, and another two leave the table at 8.
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(Data, Data, -1, pos, 0, 0));
  EXPECT_EQ(pos, 0);
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(Data, t->Doc(0), -1, pos, 1, 0));
  EXPECT_EQ(pos, 2);
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(Data, t->Doc(1), -1, pos, 1, 0));
  EXPECT_EQ(pos, 5);
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(Data, Data, -1, pos, 1, 0));
  EXPECT_EQ(pos, 8);

  struct Case {
    int Linear;
    TCustomZVData* Doc;
    int ItemNo, Offset;
  };
  for (const Case& c : {Case{0, &Data, 0, 0}, Case{2, &t->Doc(0), 0, 1}, Case{5, &t->Doc(1), 0, 1},
                        Case{6, &t->Doc(1), 0, 2}, Case{8, &Data, 0, 1}}) {
    int linear = c.Linear, offs = -1, itemNo = -1;
    TCustomZVData* found = nullptr;
    ASSERT_TRUE(TCustomZVData::LinearToItemPos(Data, linear, -1, offs, itemNo, found)) << c.Linear;
    EXPECT_EQ(found, c.Doc) << c.Linear;
    EXPECT_EQ(itemNo, c.ItemNo) << c.Linear;
    EXPECT_EQ(offs, c.Offset) << c.Linear;
  }
}

// A view that remembers one selection.
class TView : public IZVDocumentView {
 public:
  explicit TView(TCustomZVData& aData) : FData(aData) {}
  TCustomZVData& Document() override { return FData; }
  TCustomZVData& InnermostDocument() override { return SelData ? *SelData : FData; }
  int CurItemNo() override { return SelData ? Sel[2] : -1; }
  int CurOffset() override { return Sel[3]; }
  // Reports bounds only to the document that holds the selection; for another one it returns false
  // and leaves the outputs untouched.
  bool GetSelectionBounds(TCustomZVData& aData, int& a, int& b, int& c, int& d) override {
    if (SelData != &aData) return false;
    a = Sel[0], b = Sel[1], c = Sel[2], d = Sel[3];
    return true;
  }
  void SetSelectionBounds(TCustomZVData& aData, int a, int b, int c, int d) override {
    SelData = &aData;
    Sel[0] = a, Sel[1] = b, Sel[2] = c, Sel[3] = d;
  }
  void Invalidate() override { ++Repaints; }
  TCustomZVData* SelData = nullptr;
  int Sel[4] = {};
  int Repaints = 0;

 private:
  TCustomZVData& FData;
};

TEST_F(Positions, CaretAndSelectionThroughAView) {
  Data.AddNL(QStringLiteral("abc"), 0, 0);
  Data.AddNL(QStringLiteral("de"), 0, 0);
  TView view(Data);
  EXPECT_EQ(TCustomZVData::GetCaretLinearPos(view, -1), 0);
  // Start 2 is item 0, offset 3. The end is 2 + 4 = 6, one past the start of "de", so item 1,
  // offset 2.
  TCustomZVData::SetSelectionLinear(view, 2, 4, -1);
  EXPECT_EQ(view.SelData, &Data);
  EXPECT_EQ(view.Sel[0], 0);
  EXPECT_EQ(view.Sel[1], 3);
  EXPECT_EQ(view.Sel[2], 1);
  EXPECT_EQ(view.Sel[3], 2);
  int start = 0, length = 0;
  TCustomZVData::GetSelectionLinear(view, start, length, -1);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 4);
  TCustomZVData::SetCaretLinearPos(view, 7, -1);
  EXPECT_EQ(TCustomZVData::GetCaretLinearPos(view, -1), 7);
  EXPECT_EQ(TCustomZVData::GetLinearDocLength(view, -1), 7);
  // One repaint each for setting the selection and the caret; the reading calls add none.
  EXPECT_EQ(view.Repaints, 2);
}

}  // namespace
