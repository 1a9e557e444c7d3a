// The editor helper's operations at the caret: the current picture's properties, anchors in
// document order with the cells of tables, page breaks, and the empty results on a viewer.
#include <gtest/gtest.h>

#include "data/session/data_session.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"

using namespace vlx::editing;
using namespace vlx::model;

namespace {

// Gives each test a document with three items: 0 is the text "abc", 1 is a picture in the same
// paragraph, and 2 is a table of one row and two columns with "cell" in its second cell. The tests
// address items by these numbers, so anything new has to be added after them.
struct TOperations : public ::testing::Test {
  TVlxEditor Editor{vlx::data::RunDataSession()};
  // Uses Editor in its initializer, so it must stay declared below it.
  TCustomZediVeruEdit* Control = Editor.CreateTemporaryEditor();
  TZVTableItemInfo* Table = nullptr;
  void SetUp() override {
    TCustomZVData& data = Control->RVData();
    data.AddNL(QStringLiteral("abc"), 0, 0);
    auto picture =
        std::make_unique<TZVGraphicItemInfo>(&data, TVlxEditorHelper::MissingPicture(), TZVVAlign::zvvaBaseline);
    data.AddItem(QStringLiteral("pic"), std::move(picture));
    // Joins the picture to the paragraph of "abc"; the page break test relies on this.
    data.GetItem(1)->SetSameAsPrev(true);
    auto table = std::make_unique<TZVTableItemInfo>(1, 2, &data);
    // Taken before ownership moves into the document. The pointer is good until the document drops
    // the table, and must not be deleted here.
    Table = table.get();
    data.AddItem(QString(), std::move(table));
    // Emptied first, so that "cell" becomes item 0 of the cell, which is the item the alignment
    // test looks at.
    Table->Cells(0, 1)->Clear();
    Table->Cells(0, 1)->AddNL(QStringLiteral("cell"), 0, 0);
  }
  void TearDown() override { Editor.DestroyTemporaryEditor(Control); }
};

TEST_F(TOperations, ImageMapsAndBarcodesRefuseANewSize) {
  TCustomZVData& data = Control->RVData();
  // The fixture ends at item 2, so the image map becomes item 3 and the barcode item 4.
  data.AddItem(QStringLiteral("map"), std::make_unique<TVlxZVItemImageMap>(&data, TVlxEditorHelper::MissingPicture(),
                                                                          TZVVAlign::zvvaBaseline));
  data.AddItem(QStringLiteral("code"), std::make_unique<TVlxZVItemBarCode>(&data, TVlxEditorHelper::MissingPicture(),
                                                                          TZVVAlign::zvvaBaseline));
  Control->Format();
  for (int item : {3, 4}) {
    SCOPED_TRACE(item);
    Control->SetCaret(item, 1);
    // The caret does find an item, so the sizes below stay the same because of the kind of item
    // and not because nothing was current.
    ASSERT_NE(Editor.GetCurrentItem(Control), nullptr);
    Editor.SetCurrentPictureWidth(Control, 100, true);
    Editor.SetCurrentPictureHeight(Control, 80, false);
    // 50 by 50 is the size of the missing picture that both items were made with; neither 100 nor
    // 80 has been taken.
    EXPECT_EQ(Editor.GetCurrentPictureWidth(Control, false), 50);
    EXPECT_EQ(Editor.GetCurrentPictureHeight(Control, false), 50);
  }
}

TEST_F(TOperations, ThePictureAtTheCaret) {
  Control->SetCaret(1, 1);
  Editor.SetCurrentPictureAltText(Control, QStringLiteral("A logo"));
  EXPECT_EQ(Editor.GetCurrentPictureAltText(Control), QStringLiteral("A logo"));
  EXPECT_EQ(Editor.GetCurrentPictureWidth(Control, false), 50);
  // With true the proportions are kept: the picture is 50 by 50, so a width of 100 brings the
  // height to 100 as well.
  Editor.SetCurrentPictureWidth(Control, 100, true);  // the height follows
  EXPECT_EQ(Editor.GetCurrentPictureWidth(Control, false), 100);
  EXPECT_EQ(Editor.GetCurrentPictureHeight(Control, false), 100);
  // With false the other side stays, which leaves the picture 100 wide and 30 high.
  Editor.SetCurrentPictureHeight(Control, 30, false);
  EXPECT_EQ(Editor.GetCurrentPictureWidth(Control, false), 100);
  EXPECT_EQ(Editor.GetCurrentPictureHeight(Control, true), 30);
  Editor.SetCurrentPicturePadding(Control, 4);
  Editor.SetCurrentPictureMarginLeftRight(Control, 5);
  Editor.SetCurrentPictureMarginTopBottom(Control, 6);
  EXPECT_EQ(Editor.GetCurrentPicturePadding(Control), 4);
  EXPECT_EQ(Editor.GetCurrentPictureMarginLeftRight(Control), 5);
  EXPECT_EQ(Editor.GetCurrentPictureMarginTopBottom(Control), 6);
  Editor.SetCurrentPictureVAlign(Control, static_cast<int>(TZVVAlign::zvvaMiddle));
  EXPECT_EQ(Editor.GetCurrentPictureVAlign(Control), static_cast<int>(TZVVAlign::zvvaMiddle));
  // On text the picture members answer nothing and change nothing.
  Control->SetCaret(0, 2);
  EXPECT_EQ(Editor.GetCurrentPictureAltText(Control), QString());
  EXPECT_EQ(Editor.GetCurrentPictureWidth(Control, false), 0);
  Editor.SetCurrentPictureWidth(Control, 7, false);
  Control->SetCaret(1, 1);
  // Still 100, so the 7 set while the caret was on text did not reach the picture.
  EXPECT_EQ(Editor.GetCurrentPictureWidth(Control, false), 100);
}

TEST_F(TOperations, AnchorsAndPageBreaks) {
  Control->SetCaret(0, 1);
  Editor.InsertAnchorBeforeCurrentItem(Control, QStringLiteral("top"));
  Editor.InsertAnchorBeforeCurrentItem(Control, QString());  // no name: nothing
  // Item 2, row 0, column 1. Until the cell editing ends, the calls on Control work at the caret
  // inside that cell.
  ASSERT_TRUE(Control->EditCell(2, 0, 1));
  Editor.InsertAnchorBeforeCurrentItem(Control, QStringLiteral("in cell"));
  EXPECT_EQ(Editor.GetCurrentAnchorName(Control), QStringLiteral("in cell"));
  // The cell has to be left first, so that the next caret position is one in the main document.
  Control->EndCellEditing();
  Control->SetCaret(0, 2);
  // The caret is in the main text, yet the anchor in the cell is listed too: the list goes through
  // the document and into its tables, whatever the caret is on.
  EXPECT_EQ(Editor.GetAnchorList(Control), (QStringList{QStringLiteral("top"), QStringLiteral("in cell")}));
  EXPECT_EQ(Editor.GetCurrentAnchorName(Control), QStringLiteral("top"));
  // Takes away the anchor found at the caret, "top", and leaves the one in the cell.
  Editor.RemoveCurrentAnchor(Control);
  EXPECT_EQ(Editor.GetAnchorList(Control), QStringList{QStringLiteral("in cell")});

  TCustomZVData& data = Control->RVData();
  Control->SetCaret(1, 1);  // the picture continues the first paragraph
  Editor.TogglePageBreak(Control);
  // The break is kept on the item that starts the paragraph, so toggling at item 1 changes item 0.
  // The second toggle clears it there again.
  EXPECT_TRUE(data.GetItem(0)->PageBreakBefore());
  Editor.TogglePageBreak(Control);
  EXPECT_FALSE(data.GetItem(0)->PageBreakBefore());
}

TEST_F(TOperations, AViewerOrNothingGivesTheEmptyResults) {
  TCustomZediVeru* viewer = Editor.CreateTemporaryViewer();
  viewer->RVData().AddNL(QStringLiteral("x"), 0, 0);
  viewer->SetCaret(0, 1);
  EXPECT_EQ(Editor.GetCurrentItem(viewer), nullptr);
  EXPECT_EQ(Editor.GetCurrentAnchorName(viewer), QString());
  // Does nothing on a viewer, and the empty list below proves it.
  Editor.InsertAnchorBeforeCurrentItem(viewer, QStringLiteral("no"));
  EXPECT_TRUE(Editor.GetAnchorList(viewer).isEmpty());
  EXPECT_TRUE(Editor.GetAnchorList(nullptr).isEmpty());
  EXPECT_EQ(Editor.GetCurrentPictureWidth(nullptr, true), 0);
  Editor.DestroyTemporaryViewer(viewer);
  // A viewer can be destroyed once; the second call with the same pointer is refused with an
  // exception.
  EXPECT_THROW(Editor.DestroyTemporaryViewer(viewer), EVlxEditorControlError);
}

}  // namespace

TEST_F(TOperations, CellsAlignment) {
  // Reads the alignment from the paragraph style of the cell's first item. The styles are shared
  // by the control's whole document, cells included, so a change made in place would show in the
  // other paragraphs as well.
  auto alignOf = [&](int aCol) {
    TZVTableCellData* cell = Table->Cells(0, aCol);
    return Control->Style()->ParaStyles()[cell->GetItem(0)->ParaNo].Alignment();
  };
  // The edited cell: bottom right, the other cell keeps its alignment.
  ASSERT_TRUE(Control->EditCell(2, 0, 1));
  // The values tested here fit three times the row plus the column, both from 0: 8 is 2 * 3 + 2,
  // bottom right, and 4 further down is 1 * 3 + 1, middle centre.
  Editor.SetCurrentCellsAlignment(Control, 8);
  EXPECT_EQ(Table->Cells(0, 1)->VAlign, TZVCellVAlign::zvcBottom);
  EXPECT_EQ(alignOf(1), TZVAlignment::zvaRight);
  EXPECT_EQ(alignOf(0), TZVAlignment::zvaLeft);
  EXPECT_EQ(Control->Style()->ParaStyles()[0].Alignment(), TZVAlignment::zvaLeft);  // a copy took it
  Control->EndCellEditing();
  // A cell selection of the table at the caret: centre, both cells.
  Table->Select(0, 0, 0, 1);
  // The cells are chosen in the table first; selecting item 2 then makes that table the current
  // one, so its cell selection is what the call works on.
  Control->SelectItem(2);
  Editor.SetCurrentCellsAlignment(Control, 4);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(Table->Cells(0, c)->VAlign, TZVCellVAlign::zvcMiddle) << c;
    EXPECT_EQ(alignOf(c), TZVAlignment::zvaCenter) << c;
  }
  // On text, or out of range, nothing.
  Control->SetCaret(0, 1);
  // The number itself is in range, but there is no table at the caret to apply it to.
  Editor.SetCurrentCellsAlignment(Control, 0);
  Control->SelectItem(2);
  // One past the highest value, 8. The table is current again, so the number alone is the reason
  // that nothing happens.
  Editor.SetCurrentCellsAlignment(Control, 9);
  EXPECT_EQ(alignOf(0), TZVAlignment::zvaCenter);
}

TEST_F(TOperations, SyntaxHighlightingImportsTheHighlightedCodeAtTheSelection) {
  // An editor apart from the fixture's, so the count of text styles and the text are not mixed
  // with the table and picture. TearDown does not know it, so the test destroys it itself.
  TCustomZediVeruEdit* code = Editor.CreateTemporaryEditor();
  code->RVData().AddNL(QStringLiteral("begin x := 1; end"), 0, 0);
  code->RVData().AddNL(QStringLiteral("second"), 0, 0);
  code->SelectAll();
  // Counted before the import, since the new styles can be told only by the growth of the list.
  const int stylesBefore = code->Style()->TextStyles().Count();
  Editor.SyntaxHighlightSelection(code, QStringLiteral("ObjectPascal"));
  // Both paragraphs must still be there, since the highlighted code takes the place of the text
  // that was selected.
  const QString text = Editor.GetContentAsText(code);
  EXPECT_TRUE(text.contains(QStringLiteral("begin x := 1; end"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("second"))) << text.toStdString();
  // The keywords came in with the highlighter's styles.
  EXPECT_GT(code->Style()->TextStyles().Count(), stylesBefore);
  // An unknown language changes nothing.
  code->SelectAll();
  // Taken after the first highlighting, so the comparison is with the document as it stood just
  // before the refused call.
  const QString before = Editor.GetContentAsText(code);
  Editor.SyntaxHighlightSelection(code, QStringLiteral("no-such-language"));
  EXPECT_EQ(Editor.GetContentAsText(code), before);
  Editor.DestroyTemporaryEditor(code);
}
