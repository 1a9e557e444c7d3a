// The headless editor control: caret and selection by item and by linear position, insertion and
// deletion at the caret keeping the document normalised, search, style conversions and templates.
#include "editing/editor/zediveru.h"

#include <gtest/gtest.h>

#include "document/formats/xml/xmlvalues.h"

#include <random>

#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::editing {
namespace {

using namespace vlx::model;

// Items as "text" with "|" before each item that starts a paragraph (but the first).
QString Dump(TCustomZVData& aData) {
  QString s;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // A plus joins an item to the paragraph of the one before it, so a tab between two texts reads
    // a+<-12>+b.
    if (i > 0) s += item->SameAsPrev() ? u'+' : u'|';
    s += item->IsTextItem() ? item->ItemText : QStringLiteral("<%1>").arg(item->StyleNo);
  }
  return s;
}

// Every paragraph rule the normalisation keeps: the first item and the items after full-width
// ones start paragraphs, items of a paragraph share its paragraph style, no two neighbours of one
// paragraph are joinable text, and no empty text item stands where normalising would remove it.
::testing::AssertionResult Normalised(TCustomZVData& aData) {
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (i == 0 && item->SameAsPrev()) return ::testing::AssertionFailure() << "first item continues";
    if (i > 0 && item->SameAsPrev()) {
      TCustomZVItemInfo* prev = aData.GetItem(i - 1);
      if (item->ParaNo != prev->ParaNo) return ::testing::AssertionFailure() << "paragraph style at " << i;
      // Equal style and tag make two neighbouring texts joinable, unless the later one carries a
      // checkpoint, which keeps it apart.
      if (item->IsTextItem() && prev->IsTextItem() && item->StyleNo == prev->StyleNo && item->Tag == prev->Tag &&
          !item->Checkpoint)
        return ::testing::AssertionFailure() << "joinable at " << i << ": " << Dump(aData).toStdString();
      // After a list marker an empty text is allowed: it is what an empty list entry consists of.
      if (item->IsTextItem() && item->ItemText.isEmpty() && prev->StyleNo != zvsListMarker)
        return ::testing::AssertionFailure() << "empty continuation at " << i;
    }
    // An empty text may be a whole paragraph by itself. It is wrong only when another item
    // continues the paragraph, because that item could start it instead.
    if (item->IsTextItem() && item->ItemText.isEmpty() && !item->SameAsPrev() && i + 1 < aData.ItemCount() &&
        aData.GetItem(i + 1)->SameAsPrev())
      return ::testing::AssertionFailure() << "empty paragraph start at " << i;
  }
  return ::testing::AssertionSuccess();
}

// Style is declared before Edit, which is given a pointer to it, and so also outlives it.
struct TEditor {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  TCustomZVData& Data() { return Edit.RVData(); }
};

TEST(ZediVeruCaret, LinearPositionsOfTwoParagraphs) {
  TEditor e;
  e.Data().AddNL(QStringLiteral("abc"), 0, 0);
  e.Data().AddNL(QStringLiteral("de"), 0, 0);
  // A paragraph break counts as two positions by default: 3 for "abc", 2 for the break and 2 for
  // "de".
  EXPECT_EQ(e.Edit.GetLinearDocLength(), 7);
  struct TCase {
    int Linear, Item, Offset;
  };
  // Item offsets start at 1 while linear positions start at 0. Position 3 is therefore offset 4,
  // after the c, and position 5 is 3 + 2, the start of "de".
  for (const TCase& c : {TCase{0, 0, 1}, TCase{3, 0, 4}, TCase{5, 1, 1}, TCase{7, 1, 3}}) {
    e.Edit.SetCaretLinearPos(c.Linear);
    EXPECT_EQ(e.Edit.CurItemNo(), c.Item) << c.Linear;
    EXPECT_EQ(e.Edit.CurOffset(), c.Offset) << c.Linear;
    EXPECT_EQ(e.Edit.GetCaretLinearPos(), c.Linear);
  }
  // The second argument is a length, not an end: four positions from 2 are c, the two characters
  // of the break, and d.
  e.Edit.SetSelectionLinear(2, 4);
  EXPECT_EQ(e.Edit.GetSelText(), QStringLiteral("c\r\nd"));
  int start = -1, length = -1;
  e.Edit.GetSelectionLinear(start, length);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 4);
  // A position past the end changes nothing.
  e.Edit.SetCaretLinearPos(8);
  // The caret is still where the selection ended, at 2 + 4 = 6; 8 lies beyond the document's
  // length of 7.
  EXPECT_EQ(e.Edit.GetCaretLinearPos(), 6);
}

TEST(ZediVeruCaret, LinearPositionsEnterTheCellsOfATable) {
  TEditor e;
  auto table = std::make_unique<TZVTableItemInfo>(1, 2, &e.Data());
  // The plain pointer is taken before the table is moved into the document, which owns it from
  // then on.
  TZVTableItemInfo* t = table.get();
  e.Data().AddItem({}, std::move(table));
  // A new cell holds one empty item.
  t->Cells(0, 0)->Clear();
  t->Cells(0, 0)->AddNL(QStringLiteral("a"), 0, 0);
  t->Cells(0, 1)->Clear();
  t->Cells(0, 1)->AddNL(QStringLiteral("b"), 0, 0);
  // With one character in each cell, the positions tried lie three apart: 2 in the first cell, 5
  // in the second, and 8 back in the outer document.
  e.Edit.SetCaretLinearPos(2);
  EXPECT_EQ(&e.Edit.InnermostDocument(), t->Cells(0, 0));
  EXPECT_EQ(e.Edit.EditedTable(), t);
  EXPECT_EQ(e.Edit.GetCaretLinearPos(), 2);
  e.Edit.SetCaretLinearPos(5);
  EXPECT_EQ(&e.Edit.InnermostDocument(), t->Cells(0, 1));
  EXPECT_EQ(e.Edit.GetCaretLinearPos(), 5);
  e.Edit.SetCaretLinearPos(8);
  EXPECT_EQ(&e.Edit.InnermostDocument(), &e.Data());
  EXPECT_EQ(e.Edit.GetCaretLinearPos(), 8);
  // Typing in a cell stays in the cell.
  ASSERT_TRUE(e.Edit.EditCell(0, 0, 1));
  // While a cell is being edited, the caret calls address the cell's own document, so offset 2 is
  // after the b and the outer table item is not meant.
  e.Edit.SetCaret(0, 2);
  ASSERT_TRUE(e.Edit.InsertText(QStringLiteral("c")));
  EXPECT_EQ(Dump(*t->Cells(0, 1)), QStringLiteral("bc"));
  EXPECT_EQ(e.Edit.InplaceEditor(e.Data()), t->Cells(0, 1));
  e.Edit.EndCellEditing();
  // Leaving the cell puts the caret back in the outer document, on the table item itself.
  EXPECT_EQ(e.Edit.CurItemNo(), 0);
  EXPECT_EQ(e.Edit.CurOffset(), 1);
}

TEST(ZediVeruEdit, TextInsertionAndDeletionAtTheCaret) {
  TEditor e;
  e.Data().AddNL(QStringLiteral("abc"), 0, 0);
  e.Data().AddNL(QStringLiteral("de"), 0, 0);
  e.Edit.SetCaret(0, 2);
  ASSERT_TRUE(e.Edit.InsertText(QStringLiteral("XY")));
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("aXYbc|de"));
  // The caret follows what was typed: offset 2 plus two characters.
  EXPECT_EQ(e.Edit.CurOffset(), 4);
  // Lines become paragraphs; the rest of the caret's paragraph follows the last line.
  ASSERT_TRUE(e.Edit.InsertText(QStringLiteral("1\r\n2\n3")));
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("aXY1|2|3bc|de"));
  // The caret stands after the 3: four characters, a break of 2, one character, a break of 2 and
  // one more make 10.
  EXPECT_EQ(e.Edit.GetCaretLinearPos(), 10);
  EXPECT_TRUE(Normalised(e.Data()));
  // Deleting across paragraphs joins what is left.
  e.Edit.SetSelection(0, 3, 2, 2);
  EXPECT_EQ(e.Edit.GetSelText(), QStringLiteral("Y1\r\n2\r\n3"));
  ASSERT_TRUE(e.Edit.DeleteSelection());
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("aXbc|de"));
  EXPECT_EQ(e.Edit.CurItemNo(), 0);
  EXPECT_EQ(e.Edit.CurOffset(), 3);
  EXPECT_FALSE(e.Edit.DeleteSelection());  // nothing selected
  // Everything away leaves an empty document without a caret.
  e.Edit.SelectAll();
  ASSERT_TRUE(e.Edit.DeleteSelection());
  EXPECT_EQ(e.Data().ItemCount(), 0);
  // An item number of -1 stands for no caret. The insertion below must cope with that and create
  // the first item itself.
  EXPECT_EQ(e.Edit.CurItemNo(), -1);
  ASSERT_TRUE(e.Edit.InsertTextFromUtf8(QByteArrayLiteral("\xc3\xa9t\xc3\xa9")));
  EXPECT_EQ(Dump(e.Data()), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
  // A read-only editor refuses.
  e.Edit.ReadOnly = true;
  EXPECT_FALSE(e.Edit.InsertText(QStringLiteral("x")));
}

TEST(ZediVeruEdit, ItemsAndTaggedTextAtTheCaret) {
  TEditor e;
  e.Data().AddNL(QStringLiteral("ab"), 0, 0);
  e.Edit.SetCaret(0, 2);
  // The tab splits the text at the caret, and both it and the rest continue the paragraph.
  ASSERT_TRUE(e.Edit.InsertItem(QString(), std::make_unique<TZVTabItemInfo>(&e.Data())));
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("a+<-12>+b"));
  // The caret has moved past the tab, so the link goes between the tab and the b. Its tag keeps it
  // from being joined to the b, although both are text.
  ASSERT_TRUE(e.Edit.InsertStringTag(QStringLiteral("link"), QStringLiteral("urltopic,x,,")));
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("a+<-12>+link+b"));
  EXPECT_EQ(e.Data().GetItem(2)->Tag, QStringLiteral("urltopic,x,,"));
  // A full-line item splits the paragraph.
  e.Edit.SetCaret(0, 2);
  ASSERT_TRUE(e.Edit.InsertItem(QString(), std::make_unique<TZVBreakItemInfo>(&e.Data())));
  // A full-width item cannot share a paragraph, so the break starts one and the tab after it has
  // to start another.
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("a|<-1>|<-12>+link+b"));
  EXPECT_TRUE(Normalised(e.Data()));
}

TEST(ZediVeruEdit, ZvfAtTheCaretMergesItsStylesAndKeepsTheRest) {
  TEditor source;
  source.Data().AddNL(QStringLiteral("one"), 0, 0);
  source.Data().AddNL(QStringLiteral("two"), 0, 0);
  vlx::rtl::TBytesStream zvf;
  ASSERT_TRUE(vlx::formats::SaveZVFToStream(source.Data(), zvf, false, clNone, nullptr, nullptr, true));
  TEditor e;
  e.Data().AddNL(QStringLiteral("abc"), 0, 0);
  e.Edit.SetCaret(0, 2);
  // Saving left the stream at its end, and the insertion reads from the current position.
  zvf.SetPosition(0);
  vlx::rtl::TReadWarnings warnings;
  ASSERT_TRUE(e.Edit.InsertZVF(zvf, warnings));
  // The first inserted paragraph continues the a before the caret, and the bc after the caret
  // continues the last one.
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("aone|twobc"));
  // The caret ends up after the inserted "two": 4 for "aone", 2 for the break and 3 more make 9.
  EXPECT_EQ(e.Edit.GetCaretLinearPos(), 9);
  EXPECT_TRUE(Normalised(e.Data()));
  // Both sheets began alike, so an equal count shows that the merge reused matching styles and did
  // not add copies.
  EXPECT_EQ(e.Style.TextStyles().Count(), source.Style.TextStyles().Count());
  // Before a paragraph start the content takes its place.
  e.Edit.SetCaret(0, 1);
  zvf.SetPosition(0);
  ASSERT_TRUE(e.Edit.InsertZVF(zvf, warnings));
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("one|twoaone|twobc"));
  vlx::rtl::TBytesStream empty;
  EXPECT_FALSE(e.Edit.InsertZVF(empty, warnings));
  vlx::rtl::TBytesStream rtf(QByteArrayLiteral("{\\rtf1 x}"));
  // Offset 0 lies before the first text offset, 1, and still inserts at the start of the item.
  e.Edit.SetCaret(0, 0);
  ASSERT_TRUE(e.Edit.InsertRTF(rtf, warnings));
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("xone|twoaone|twobc"));
  vlx::rtl::TBytesStream broken(QByteArrayLiteral("{\\rtf1 y"));
  // The missing closing brace makes the read fail, which is reported by the result and not by an
  // exception.
  EXPECT_FALSE(e.Edit.InsertRTF(broken, warnings));
  rtf.SetPosition(0);
  // XML differs from the two formats above: input that is not XML raises an error, so callers need
  // a handler as well as the result.
  EXPECT_THROW(e.Edit.InsertXML(rtf, warnings), vlx::formats::xml::EZediVeruXMLError);
  // One collector served all the calls, so neither the good insertions nor the refused ones left a
  // warning.
  EXPECT_TRUE(warnings.IsEmpty());
}

TEST(ZediVeruEdit, WhatAnInsertionsReadRepairedReachesTheCaller) {
  // Gives text the way the ZVF input below stores it, as upper-case hex digits of its UTF-16
  // bytes.
  const auto utf16 = [](const char* aText) {
    const QString text = QString::fromLatin1(aText);
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2).toHex().toUpper();
  };
  QByteArray levels;
  // 65 levels are one more than the 64 the warning names, so exactly the limit is crossed.
  for (int i = 0; i < 65; ++i) levels += "{\\listlevel}";
  // The function member puts the two insertion calls behind one signature, so that the loop can
  // treat both formats alike.
  const struct {
    const char* Name;
    QByteArray Input;
    std::function<bool(TCustomZediVeruEdit&, vlx::rtl::TStream&, vlx::rtl::TReadWarnings&)> Insert;
    const char* Warning;
  } cases[] = {
      // A picture that saved no bytes between two paragraphs.
      {"zvf",
       "-8 1 3 2\r\n0 1 0 8 3 0\r\n" + utf16("Before") +
           "\r\n-3 5 -1 1 2 0 1\r\nlogo\r\nTPngImage\r\nwidth=48\r\nalt=x\r\n" + QByteArray(4, '\0') +
           "0 1 0 8 3 0\r\n" + utf16("After") + "\r\n",
       [](TCustomZediVeruEdit& anEditor, vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings) {
         return anEditor.InsertZVF(aStream, aWarnings);
       },
       "A picture whose data cannot be read is left out"},
      // A list deeper than the read limit.
      {"rtf", "{\\rtf1{\\*\\listtable{\\list\\listid7" + levels + "}}Before\\par After}",
       [](TCustomZediVeruEdit& anEditor, vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings) {
         return anEditor.InsertRTF(aStream, aWarnings);
       },
       "A list has more than 64 levels; the deeper levels are left out"},
  };
  for (const auto& c : cases) {
    TEditor e;
    e.Data().AddNL(QStringLiteral("xy"), 0, 0);
    // The caret stands between x and y, so inserted text has to show up as "xBefore" at one end
    // and "Aftery" at the other.
    e.Edit.SetCaret(0, 2);
    vlx::rtl::TBytesStream in(c.Input);
    vlx::rtl::TReadWarnings warnings;
    // What the read left out is left out; the rest goes in at the caret.
    ASSERT_TRUE(c.Insert(e.Edit, in, warnings)) << c.Name;
    EXPECT_TRUE(Dump(e.Data()).startsWith(QStringLiteral("xBefore"))) << c.Name << Dump(e.Data()).toStdString();
    EXPECT_TRUE(Dump(e.Data()).endsWith(QStringLiteral("Aftery"))) << c.Name << Dump(e.Data()).toStdString();
    // This has to be an ASSERT, because the next line reads the first warning and there may be
    // none.
    ASSERT_EQ(warnings.Total(), 1) << c.Name;
    EXPECT_EQ(warnings.Items()[0].Text, QString::fromLatin1(c.Warning)) << c.Name;
    EXPECT_TRUE(Normalised(e.Data())) << c.Name;
  }
}

TEST(ZediVeruEdit, SearchStaysInItsDocumentAndSelectsTheHit) {
  TEditor e;
  e.Data().AddNL(QStringLiteral("the cat, the Cat"), 0, 0);
  e.Data().AddNL(QStringLiteral("cathedral"), 0, 0);
  e.Edit.SetCaret(0, 1);
  struct TCase {
    const char* Text;
    TZVSearchOptions Options;
    int Item, Start;  // -1: no hit
  };
  using O = TZVSearchOption;
  // Counting from 1 in "the cat, the Cat", the first cat starts at 5 and the capital one at 14,
  // which only the case-sensitive search skips to. "cath" merely begins "cathedral", so as a whole
  // word it has no hit.
  for (const TCase& c :
       {TCase{"cat", {O::zvseoDown}, 0, 5}, TCase{"Cat", {O::zvseoDown, O::zvseoMatchCase}, 0, 14},
        TCase{"cathedral", {O::zvseoDown, O::zvseoWholeWord}, 1, 1},
        TCase{"cath", {O::zvseoDown, O::zvseoWholeWord}, -1, 0}, TCase{"dog", {O::zvseoDown}, -1, 0}}) {
    e.Edit.SetCaret(0, 1);
    const bool found = e.Edit.SearchText(QString::fromLatin1(c.Text), c.Options);
    EXPECT_EQ(found, c.Item >= 0) << c.Text;
    // Without a hit there is no selection to compare.
    if (!found) continue;
    EXPECT_EQ(e.Edit.GetSelText(), QString::fromLatin1(c.Text)) << c.Text;
    int si, so, ei, eo;
    ASSERT_TRUE(e.Edit.GetNormalizedSelection(si, so, ei, eo));
    EXPECT_EQ(si, c.Item) << c.Text;
    EXPECT_EQ(so, c.Start) << c.Text;
  }
  // Forward from a hit finds the next one; backward from the end finds the last.
  e.Edit.SetCaret(0, 1);
  ASSERT_TRUE(e.Edit.SearchText(QStringLiteral("the"), {O::zvseoDown}));
  // The first call selects the word at offset 1. The second starts from that selection and must
  // not find it again, so it reaches the one at 10.
  ASSERT_TRUE(e.Edit.SearchText(QStringLiteral("the"), {O::zvseoDown}));
  int si, so, ei, eo;
  e.Edit.GetNormalizedSelection(si, so, ei, eo);
  EXPECT_EQ(so, 10);
  // Offset 10 is the end of the nine letters of "cathedral".
  e.Edit.SetCaret(1, 10);
  // Without the down option the search runs backward, and without the match option it ignores
  // case. It first finds the start of "cathedral", then goes on into the item before and stops at
  // "Cat".
  ASSERT_TRUE(e.Edit.SearchText(QStringLiteral("cat"), {}));
  e.Edit.GetNormalizedSelection(si, so, ei, eo);
  EXPECT_EQ(si, 1);
  ASSERT_TRUE(e.Edit.SearchText(QStringLiteral("cat"), {}));
  e.Edit.GetNormalizedSelection(si, so, ei, eo);
  EXPECT_EQ(si, 0);
  EXPECT_EQ(so, 14);
}

TEST(ZediVeruEdit, ConversionsSplitTheSelectionAndReportOnce) {
  TEditor e;
  e.Style.TextStyles().Add();  // style 1
  e.Data().AddNL(QStringLiteral("abcdef"), 0, 0);
  int changes = 0;
  e.Edit.OnChange = [&](TCustomZediVeruEdit&) { ++changes; };
  // User data 7 turns any style into style 1; other values return the style unchanged, which makes
  // the later call with 8 a conversion that alters nothing.
  e.Edit.OnStyleConversion = [](TCustomZediVeruEdit&, int aStyleNo, int aUserData) {
    return aUserData == 7 ? 1 : aStyleNo;
  };
  // Offsets 3 to 5 cover "cd", so the text must be split in three for the middle part to get its
  // own style.
  e.Edit.SetSelection(0, 3, 0, 5);
  {
    // The guard holds the change event back until it is destroyed at the end of the block, so the
    // count is 0 inside and 1 after it.
    TCustomZediVeruEdit::TUpdateGuard guard(e.Edit);
    ASSERT_TRUE(e.Edit.ApplyStyleConversion(7));
    EXPECT_EQ(changes, 0);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Dump(e.Data()), QStringLiteral("ab+cd+ef"));
  EXPECT_EQ(e.Data().GetItem(1)->StyleNo, 1);
  // The selection still covers the same letters, although they now sit in an item of their own.
  EXPECT_EQ(e.Edit.GetSelText(), QStringLiteral("cd"));
  EXPECT_FALSE(e.Edit.ApplyStyleConversion(8));
  // The paragraph already has style 0, so converting to 0 changes nothing and the call returns
  // false.
  e.Edit.OnParaStyleConversion = [](TCustomZediVeruEdit&, int, int) { return 0; };
  EXPECT_FALSE(e.Edit.ApplyParaStyleConversion(1));
}

// Inserts, deletions and caret moves at random: the document stays normalised, the caret inside it
// and the text what a plain string model of the same edits says.
TEST(ZediVeruEdit, RandomEditsKeepTheDocumentNormalised) {
  // The fixed seed gives the same edits on each run, so a step number from a failure can be
  // reached again.
  std::mt19937 random(20261216);
  TEditor e;
  QString model;  // the document's text with "\n" between paragraphs
  auto text = [&] {
    QString s;
    for (int i = 0; i < e.Data().ItemCount(); ++i) {
      TCustomZVItemInfo* item = e.Data().GetItem(i);
      if (i > 0 && !item->SameAsPrev()) s += u'\n';
      s += item->ItemText;
    }
    return s;
  };
  // Linear positions with break length 1 are positions in the model string.
  for (int step = 0; step < 2000; ++step) {
    const int length = static_cast<int>(model.size());
    // Values 2 and 3 both fall to the last branch, so a caret move is twice as likely as a
    // deletion.
    const int op = static_cast<int>(random() % 4);
    // The remainder is taken of length + 1 so that the place after the last character can be drawn
    // too.
    const int pos = length > 0 ? static_cast<int>(random() % (length + 1)) : 0;
    // An empty document has nothing to delete and no place to move to, so it gets an insertion
    // whatever was drawn.
    if (op == 0 || length == 0) {
      const QString pieces[] = {QStringLiteral("x"), QStringLiteral("yz"), QStringLiteral("\n"), QStringLiteral("a\nb"),
                                QStringLiteral("\n\n")};
      const QString piece = pieces[random() % 5];
      // An empty document may have no caret to place, so the insertion is left to find its own
      // start.
      if (length > 0) e.Edit.SetCaretLinearPos(pos, 1);
      ASSERT_TRUE(e.Edit.InsertText(piece));
      model.insert(length > 0 ? pos : 0, piece);
    } else if (op == 1) {
      // The span is cut to what follows the position: with length 5 and position 4 at most one
      // character goes.
      const int span = std::min(length - pos, static_cast<int>(random() % 4));
      e.Edit.SetSelectionLinear(pos, span, 1);
      // Deleting an empty selection returns false, so the call is made only when something is
      // selected. The model's removal of zero characters does nothing, which keeps both in step.
      if (span > 0) ASSERT_TRUE(e.Edit.DeleteSelection()) << step;
      model.remove(pos, span);
    } else {
      e.Edit.SetCaretLinearPos(pos, 1);
      ASSERT_EQ(e.Edit.GetCaretLinearPos(1), pos) << step;
    }
    // The checks run after each step and stop at the first difference, so the step reported is the
    // one that caused it.
    ASSERT_TRUE(Normalised(e.Data())) << step;
    ASSERT_EQ(text(), model) << step;
    // The break length of 1 matches the single line feed in the model, so the model's size is the
    // highest valid caret position.
    const int caret = e.Edit.GetCaretLinearPos(1);
    ASSERT_GE(caret, 0) << step;
    ASSERT_LE(caret, static_cast<int>(model.size())) << step;
  }
}

}  // namespace
}  // namespace vlx::editing
