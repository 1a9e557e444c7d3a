// The editor's undo list: random edits of every kind taken back and made again to the byte, typing
// one step per word, the limit, the redo list kept or dropped, the caret in a cell, and a step the
// document no longer matches.
#include "editing/editor/zediveru.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <functional>
#include <random>

#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvdump.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::editing {
namespace {

using namespace vlx::model;

// Encodes a real PNG and loads it back from its bytes. Callers vary the width, so pictures from
// different edits can differ.
std::unique_ptr<TZVGraphic> Png(int aWidth) {
  QImage image(aWidth, 3, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  auto png = std::make_unique<TZVPngImage>();
  png->LoadFromBytes(bytes);
  return png;
}

// Two paragraphs, a picture inside the second, a 2 x 2 table with text in its cells, a last line.
struct TUndoEditor {
  // Declared before Edit, which keeps its address.
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  // The content goes straight into the document, not through editing calls, so it leaves no step:
  // once a test has undone its own edits, CanUndo is false. The default of -1 sets no limit.
  explicit TUndoEditor(int aLimit = -1) {
    Edit.UndoLimit = aLimit;
    TCustomZVData& data = Edit.RVData();
    data.AddNL(QStringLiteral("Alpha beta"), 0, 0);
    data.AddNL(QStringLiteral("gamma "), 0, 0);
    data.AddItem(QStringLiteral("pic"), std::make_unique<TZVGraphicItemInfo>(&data, Png(5), TZVVAlign::zvvaBaseline));
    // Keeps the picture in the paragraph of "gamma "; otherwise it would start one of its own.
    data.GetItem(2)->SetSameAsPrev(true);
    auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        table->Cells(r, c)->Clear();
        table->Cells(r, c)->AddNL(QStringLiteral("cell %1%2").arg(r).arg(c), 0, 0);
      }
    data.AddItem(QString(), std::move(table));
    data.AddNL(QStringLiteral("delta epsilon"), 0, 0);
  }
  // Two documents count as equal here when their dumps are the same text, so a difference the dump
  // does not write goes unnoticed.
  QString Dump() { return ModelDumpText(Style, &Edit.RVData()); }
  QString Text(int aItemNo) { return Edit.RVData().GetItem(aItemNo)->ItemText; }
  // The first item of that kind in the control's document, -1 when none.
  template <typename T>
  int Find() {
    for (int i = 0; i < Edit.RVData().ItemCount(); ++i)
      if (dynamic_cast<T*>(Edit.RVData().GetItem(i))) return i;
    return -1;
  }
};

// A caret somewhere in the control's document (outside the cells).
void RandomRootCaret(TUndoEditor& e, std::mt19937& aRandom) {
  // An undo can leave the caret inside a cell. Ending the cell edit first makes the item number
  // and offset below refer to the control's own document.
  e.Edit.EndCellEditing();
  TCustomZVData& data = e.Edit.RVData();
  // Needs at least one item in the document, since a count of 0 would be a division by zero.
  const int item = static_cast<int>(aRandom() % data.ItemCount());
  const int before = data.GetOffsBeforeItem(item), after = data.GetOffsAfterItem(item);
  // The + 1 lets the offset after the item be drawn as well.
  e.Edit.SetCaret(item, before + static_cast<int>(aRandom() % (after - before + 1)));
}

void RandomSelection(TUndoEditor& e, std::mt19937& aRandom) {
  const int length = e.Edit.GetLinearDocLength();
  // The start may be the very end of the document and the length runs from 1 to 8, so the
  // selection can ask for more than is left.
  e.Edit.SetSelectionLinear(static_cast<int>(aRandom() % (length + 1)), 1 + static_cast<int>(aRandom() % 8));
}

void TypeWord(TUndoEditor& e, std::mt19937& aRandom) {
  static const QString kKeys = QStringLiteral("ab c.d e");
  // Types one to four keys, each with its own call. Blanks and the dot are among them, so word
  // ends fall inside and between these bursts.
  for (int n = 1 + static_cast<int>(aRandom() % 4); n > 0; --n) e.Edit.TypeText(kKeys.at(aRandom() % kKeys.size()));
}

struct TOperation {
  const char* Name;
  std::function<void(TUndoEditor&, std::mt19937&)> Run;
};

// Built once and picked by index, so adding or reordering entries changes which edits the fixed
// seed produces.
const std::vector<TOperation>& Operations() {
  static const std::vector<TOperation> kOperations = {
      {"typing",
       [](TUndoEditor& e, std::mt19937& r) {
         // The caret moves only one time in three; otherwise typing goes on where the last edit
         // ended, which gives steps a chance to join.
         if (r() % 3 == 0) e.Edit.SetCaretLinearPos(static_cast<int>(r() % (e.Edit.GetLinearDocLength() + 1)));
         TypeWord(e, r);
       }},
      {"delete",
       [](TUndoEditor& e, std::mt19937& r) {
         RandomSelection(e, r);
         e.Edit.DeleteSelection();
       }},
      {"paste text",
       [](TUndoEditor& e, std::mt19937& r) {
         RandomSelection(e, r);
         // The text with a line break splits a paragraph, while the single letter stays within
         // one.
         e.Edit.InsertText(r() % 2 ? QStringLiteral("one\r\ntwo") : QStringLiteral("x"));
       }},
      {"paste stored form",
       [](TUndoEditor& e, std::mt19937& r) {
         RandomRootCaret(e, r);
         TCustomZVData& data = e.Edit.RVData();
         const int first = static_cast<int>(r() % data.ItemCount());
         // Takes up to three items, stopped at the last one.
         const int last = std::min(data.ItemCount() - 1, first + static_cast<int>(r() % 3));
         vlx::rtl::TBytesStream copy;
         formats::SaveZVFRangeToStream(
             data, copy, {first, data.GetOffsBeforeItem(first), last, data.GetOffsAfterItem(last)}, true);
         // The stream stands at its end after the save, so it has to be rewound before it is read.
         copy.SetPosition(0);
         // A second caret is drawn, so the pasted range usually lands away from where it came
         // from.
         RandomRootCaret(e, r);
         vlx::rtl::TReadWarnings warnings;
         e.Edit.InsertZVF(copy, warnings);
       }},
      {"cell edit",
       [](TUndoEditor& e, std::mt19937& r) {
         const int table = e.Find<TZVTableItemInfo>();
         // An earlier deletion may have taken the table; the edit then does nothing and is still
         // logged.
         if (table < 0) return;
         auto* t = static_cast<TZVTableItemInfo*>(e.Edit.RVData().GetItem(table));
         if (!e.Edit.EditCell(table, static_cast<int>(r() % t->RowCount()), static_cast<int>(r() % t->ColCount())))
           return;
         if (r() % 2) {
           TypeWord(e, r);
         } else {
           e.Edit.SelectAll();
           e.Edit.DeleteSelection();
         }
         e.Edit.EndCellEditing();
       }},
      {"item insert",
       [](TUndoEditor& e, std::mt19937& r) {
         RandomRootCaret(e, r);
         e.Edit.InsertItem(QStringLiteral("new"), std::make_unique<TZVGraphicItemInfo>(
                                                      &e.Edit.RVData(), Png(2 + static_cast<int>(r() % 4)),
                                                      TZVVAlign::zvvaBaseline));
       }},
      {"picture resize",
       [](TUndoEditor& e, std::mt19937& r) {
         const int picture = e.Find<TZVGraphicItemInfo>();
         if (picture < 0) return;
         e.Edit.SetItemExtraIntPropertyEd(e.Edit.RVData(), picture,
                                          static_cast<int>(TZVExtraItemProperty::zvepImageWidth),
                                          10 + static_cast<int>(r() % 50));
       }},
      {"table rows and properties",
       [](TUndoEditor& e, std::mt19937& r) {
         const int table = e.Find<TZVTableItemInfo>();
         if (table < 0) return;
         auto* t = static_cast<TZVTableItemInfo*>(e.Edit.RVData().GetItem(table));
         // These calls go to the table and not to the editor, yet they must be recorded too, or
         // the undo at the end would not reach the first dump.
         if (r() % 2) t->InsertRows(static_cast<int>(r() % t->RowCount()), 1, 0, false);
         else t->SetBorderWidth(static_cast<int>(r() % 4));
       }},
  };
  return kOperations;
}

TEST(EditorUndo, RandomEditsUndoneAndRedoneGiveTheirDumps) {
  TUndoEditor e;
  // The fixed seed makes a failing run repeatable, and the log lists the edits that led to it.
  std::mt19937 random(60);
  const QString first = e.Dump();
  QStringList log;
  for (int i = 0; i < 500; ++i) {
    const TOperation& op = Operations()[random() % Operations().size()];
    log << QString::fromLatin1(op.Name);
    op.Run(e, random);
    // Now and then the last step goes and comes back.
    if (i % 7 == 0 && e.Edit.CanUndo()) {
      const QString now = e.Dump();
      ASSERT_TRUE(e.Edit.Undo());
      ASSERT_TRUE(e.Edit.Redo());
      ASSERT_EQ(e.Dump(), now) << "after " << op.Name << " (edit " << i << ")";
    }
  }
  const QString last = e.Dump();
  // Without a real change the comparisons below would prove nothing.
  ASSERT_NE(last, first);
  int steps = 0;
  while (e.Edit.Undo()) ++steps;
  // Fewer steps than the 500 edits are expected, as typing joins and some edits find nothing to
  // do. The bound only makes sure that a real history was walked.
  EXPECT_GT(steps, 100);
  EXPECT_FALSE(e.Edit.CanUndo());
  ASSERT_EQ(e.Dump(), first) << log.join(u' ').toStdString();
  int again = 0;
  while (e.Edit.Redo()) ++again;
  // Each step undone has to be available for redo, none lost or split on the way.
  EXPECT_EQ(again, steps);
  EXPECT_EQ(e.Dump(), last);
}

TEST(EditorUndo, TypingIsOneStepPerWord) {
  TUndoEditor e;
  // Offsets count from 1, so this is before the first letter.
  e.Edit.SetCaret(0, 1);
  for (QChar c : QStringLiteral("one two"))
    e.Edit.TypeText(c);
  EXPECT_EQ(e.Text(0), QStringLiteral("one twoAlpha beta"));
  ASSERT_TRUE(e.Edit.Undo());
  // The blank closes the first word: "one " is one step and "two" the next, so one undo removes
  // only "two".
  EXPECT_EQ(e.Text(0), QStringLiteral("one Alpha beta"));
  // Offset 5 follows the four characters of "one ", where the undone word began.
  EXPECT_EQ(e.Edit.CurOffset(), 5);
  ASSERT_TRUE(e.Edit.Undo());
  EXPECT_EQ(e.Text(0), QStringLiteral("Alpha beta"));
  EXPECT_FALSE(e.Edit.CanUndo());
  // Typing elsewhere, or after an insertion, starts a step of its own.
  e.Edit.TypeText(QStringLiteral("a"));
  e.Edit.SetCaret(0, 4);
  e.Edit.TypeText(QStringLiteral("b"));
  e.Edit.InsertText(QStringLiteral("c"));
  e.Edit.TypeText(QStringLiteral("d"));
  int steps = 0;
  while (e.Edit.Undo()) ++steps;
  // b, c and d stand side by side but do not join. The moved caret separates a from b, and the
  // insertion c separates b from d, which gives four steps.
  EXPECT_EQ(steps, 4);
}

TEST(EditorUndo, TheLimitKeepsTheLastSteps) {
  struct TCase {
    int Limit, Undos;
  };
  // At limit 2 the oldest step is dropped: undoing 3 and then 2 leaves "1Alpha beta". Limit 0
  // records nothing, so the text stays "123Alpha beta", and -1 takes back all three.
  for (const TCase& c : {TCase{0, 0}, TCase{2, 2}, TCase{-1, 3}}) {
    TUndoEditor e(c.Limit);
    e.Edit.SetCaret(0, 1);
    for (const char* s : {"1", "2", "3"}) e.Edit.InsertText(QString::fromLatin1(s));
    int undos = 0;
    while (e.Edit.Undo()) ++undos;
    EXPECT_EQ(undos, c.Undos) << c.Limit;
    EXPECT_EQ(e.Text(0), c.Limit == 2 ? QStringLiteral("1Alpha beta") : c.Limit == 0 ? QStringLiteral("123Alpha beta")
                                                                                    : QStringLiteral("Alpha beta"))
        << c.Limit;
  }
}

TEST(EditorUndo, ChangedKeepsOrDropsTheRedoList) {
  TUndoEditor e;
  e.Edit.SetCaret(0, 1);
  e.Edit.InsertText(QStringLiteral("x"));
  ASSERT_TRUE(e.Edit.Undo());
  // Passing false reports a change without giving up the redo list; the call without an argument
  // drops it.
  e.Edit.Changed(false);
  EXPECT_TRUE(e.Edit.CanRedo());
  e.Edit.Changed();
  EXPECT_FALSE(e.Edit.CanRedo());
  // A new step drops it too.
  e.Edit.InsertText(QStringLiteral("y"));
  ASSERT_TRUE(e.Edit.Undo());
  e.Edit.InsertText(QStringLiteral("z"));
  EXPECT_FALSE(e.Edit.CanRedo());
}

TEST(EditorUndo, AnEditInACellComesBackWithTheCaretInTheCell) {
  TUndoEditor e;
  const int table = e.Find<TZVTableItemInfo>();
  ASSERT_TRUE(e.Edit.EditCell(table, 1, 0));
  // While the cell is edited, the caret's item and offset refer to the cell's document: here after
  // "cell", before the blank.
  e.Edit.SetCaret(0, 5);
  e.Edit.TypeText(QStringLiteral("!"));
  // The cell is closed before the undo, so the undo itself has to open it again.
  e.Edit.EndCellEditing();
  const QString edited = e.Dump();
  ASSERT_TRUE(e.Edit.Undo());
  // Fetched after the undo, so the pointer is to the table that is in the document now.
  auto* t = static_cast<TZVTableItemInfo*>(e.Edit.RVData().GetItem(table));
  EXPECT_EQ(e.Edit.EditedTable(), t);
  EXPECT_EQ(&e.Edit.InnermostDocument(), t->Cells(1, 0));
  EXPECT_EQ(e.Edit.CurOffset(), 5);
  EXPECT_EQ(t->Cells(1, 0)->GetItem(0)->ItemText, QStringLiteral("cell 10"));
  ASSERT_TRUE(e.Edit.Redo());
  EXPECT_EQ(e.Dump(), edited);
  // The redo leaves the caret behind the "!" it typed again, one place past 5.
  EXPECT_EQ(e.Edit.CurOffset(), 6);
}

TEST(EditorUndo, AStepTheDocumentNoLongerMatchesIsRefused) {
  TUndoEditor e;
  e.Edit.SetCaret(0, 1);
  e.Edit.InsertText(QStringLiteral("x"));
  // Items added without a step: the recorded positions no longer hold.
  e.Edit.RVData().AddNL(QStringLiteral("unrecorded"), 0, 0);
  // Reports the added item without clearing the lists, so the refusal below comes from Undo
  // itself.
  e.Edit.Changed(false);
  const QString now = e.Dump();
  EXPECT_FALSE(e.Edit.Undo());
  // A step that no longer fits is not kept for another try: the undo list is empty after the
  // refusal.
  EXPECT_FALSE(e.Edit.CanUndo());
  // The mismatch has to be noticed before the step changes the document, so nothing is half
  // undone.
  EXPECT_EQ(e.Dump(), now);
}

TEST(EditorUndo, AReadOnlyEditorTakesNothingBack) {
  TUndoEditor e;
  e.Edit.SetCaret(0, 1);
  e.Edit.InsertText(QStringLiteral("x"));
  e.Edit.ReadOnly = true;
  EXPECT_FALSE(e.Edit.CanUndo());
  EXPECT_FALSE(e.Edit.Undo());
  e.Edit.ReadOnly = false;
  // Read-only mode only blocks the step; it is still there once the flag is cleared.
  EXPECT_TRUE(e.Edit.Undo());
}

}  // namespace
}  // namespace vlx::editing
