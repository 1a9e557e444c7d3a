// Notes, their content documents and note references.
#include <gtest/gtest.h>

#include "document/model/zvnote.h"
#include "document/model/zvroot.h"
#include "document/model/zvtextstyles.h"
#include "tests/document/model_items/subdocitem.h"

using namespace vlx::model;

namespace {

// Checks footnotes and endnotes, the content document each note owns, and the references that show
// a note's number inside that content. A note gets its number when it is added to a document,
// counted within its own kind and formatted by the style sheet. Content documents keep sequences
// of their own but ask the main document for the style and the root. AddNote hands the item to the
// document and returns a plain pointer that stays valid while the document holds the note.
template <class T>
T* AddNote(TCustomZVData& aData, std::int32_t aStartFrom = 0, bool aReset = false) {
  auto item = std::make_unique<T>(&aData, 0, aStartFrom, aReset);
  auto* note = item.get();
  aData.AddItem({}, std::move(item));
  return note;
}

TEST(Notes, KindsCountApartWithTheSheetsNumbering) {
  TZVStyle style;
  TZVRootData data(&style);
  auto* f1 = AddNote<TZVFootnoteItemInfo>(data);
  auto* e1 = AddNote<TZVEndnoteItemInfo>(data);
  auto* f2 = AddNote<TZVFootnoteItemInfo>(data);
  auto* e2 = AddNote<TZVEndnoteItemInfo>(data);
  // Starts again at 7 instead of going on with 3; the endnote added after it is not affected and
  // still gets iii.
  auto* f3 = AddNote<TZVFootnoteItemInfo>(data, 7, true);
  auto* e3 = AddNote<TZVEndnoteItemInfo>(data);
  EXPECT_EQ(f1->Text(), "1");
  EXPECT_EQ(f2->Text(), "2");
  EXPECT_EQ(f3->Text(), "7");
  EXPECT_EQ(e1->Text(), "i");  // the sheet numbers endnotes in lower Roman
  EXPECT_EQ(e2->Text(), "ii");
  EXPECT_EQ(e3->Text(), "iii");
  f1->SetNumberType(TZVSeqType::zvseqUpperRoman);  // a setting of the sheet, not of the note
  EXPECT_EQ(f1->NumberType(), TZVSeqType::zvseqDecimal);
  EXPECT_EQ(f2->GetHTMLAnchorName(), "_footnote2");
  EXPECT_EQ(e1->GetHTMLAnchorName(), "_endnote1");
  EXPECT_EQ(FindFirstFootnote(data, false), f1);
  EXPECT_EQ(FindNextFootnote(data, f1, false), f2);
  EXPECT_EQ(FindFirstEndnote(data, false), e1);
  // The last argument of the search says whether hidden notes count: with false the second note is
  // skipped, with true it is found.
  f2->Hidden = true;
  EXPECT_EQ(FindNextFootnote(data, f1, false), f3);
  EXPECT_EQ(FindNextFootnote(data, f1, true), f2);
  EXPECT_EQ(FindFirstSidenote(data, true), nullptr);
}

TEST(Notes, ContentKeepsItsOwnSequenceListAndAsksTheMainDocument) {
  TZVStyle style;
  TZVRootData data(&style);
  auto* f = AddNote<TZVFootnoteItemInfo>(data);
  TZVNoteData& content = f->Document();
  EXPECT_EQ(content.GetParentData(), &data);
  EXPECT_EQ(content.GetAbsoluteRootData(), &data);
  EXPECT_EQ(content.GetZVStyle(), &style);
  EXPECT_TRUE(content.GetFlags().Contains(TZVFlag::zvflTrim));
  auto inner = std::make_unique<TZVSeqItemInfo>(&content, QStringLiteral("x"), TZVSeqType::zvseqDecimal, 0, 0, false);
  content.AddItem({}, std::move(inner));
  ASSERT_TRUE(content.GetSeqList(false));
  EXPECT_NE(content.GetSeqList(false), data.GetSeqList(false));
  // The main document's list holds the footnote sequence alone; the sequence added to the content
  // has not leaked into it.
  EXPECT_EQ(data.GetSeqList(false)->Count(), 1);
  EXPECT_EQ(content.GetNoteText(), "1");
  EXPECT_EQ(content.GetPrintFieldList(true), nullptr);
}

TEST(Notes, ReferenceShowsItsOwnersNumberAndNothingOutsideNotes) {
  TZVStyle style;
  TZVRootData data(&style);
  AddNote<TZVFootnoteItemInfo>(data);
  auto* f = AddNote<TZVFootnoteItemInfo>(data);
  // The reference is only given the content as its parent and is not added to it. That is enough
  // to find the note.
  TZVNoteReferenceItemInfo ref(&f->Document());
  EXPECT_EQ(ref.OwnerNote(), f);
  EXPECT_EQ(ref.Text(), "2");

  // Through a cell of the content.
  auto cell = std::make_unique<test::TSubDocItem>(&f->Document(), 1);
  auto* table = cell.get();
  f->Document().AddItem({}, std::move(cell));
  // The cell belongs to an item of the content, so the search for the owner has to climb through
  // more than one document to reach the note.
  TZVNoteReferenceItemInfo nested(&table->Doc(0));
  EXPECT_EQ(nested.OwnerNote(), f);
  EXPECT_EQ(nested.Text(), "2");

  // Outside notes, also inside a cell whose owner is not a note: no owner, empty text.
  TZVNoteReferenceItemInfo outside(&data);
  EXPECT_EQ(outside.OwnerNote(), nullptr);
  EXPECT_EQ(outside.Text(), "");
  auto other = std::make_unique<test::TSubDocItem>(&data, 1);
  TZVNoteReferenceItemInfo inCell(&other->Doc(0));
  EXPECT_EQ(inCell.OwnerNote(), nullptr);
  EXPECT_EQ(inCell.OwnerNoteText(), "");
}

TEST(Notes, FootnotesNumberedPerPage) {
  TZVStyle style;
  TZVRootData data(&style);
  auto* f = AddNote<TZVFootnoteItemInfo>(data);
  AddNote<TZVFootnoteItemInfo>(data);
  style.FootnotePageReset = true;
  // With numbering per page the final number is not known before printing, so a sample digit is
  // measured instead of the note's own 1.
  EXPECT_EQ(f->GetTextForFormatting(), "4");
  TZVPrintDrawItem onPage;
  onPage.PageNoteNumber = 3;
  // The number comes from the item drawn on the page. Without one, as in the next check, the
  // document-wide number is used.
  EXPECT_EQ(f->GetTextForPrinting(&onPage, 1, 1), "3");
  EXPECT_EQ(f->GetTextForPrinting(nullptr, 1, 1), "1");
  EXPECT_TRUE(f->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpHasPrintingWidth, style));
  TZVNoteReferenceItemInfo ref(&f->Document());
  // A reference takes the page number in the same way, so it agrees with the mark of its note.
  EXPECT_EQ(ref.GetTextForPrinting(&onPage, 1, 1), "3");
  EXPECT_TRUE(ref.GetBoolValueEx(TZVItemBoolPropertyEx::zvbpHasPrintingWidth, style));
  // A counter of 0 or more would be a plain guess, but 9 here overrides both the page and the
  // document number, for showing and for measuring. CalcDisplayString must follow, since it
  // rebuilds the text.
  f->SZVCounter = 9;
  f->CalcDisplayString();
  EXPECT_EQ(f->Text(), "9");
  EXPECT_EQ(f->GetTextForFormatting(), "9");
  style.FootnotePageReset = false;
  // -1 switches the counter off again, and the first footnote returns to 1.
  f->SZVCounter = -1;
  f->CalcDisplayString();
  EXPECT_EQ(f->GetTextForFormatting(), "1");
  EXPECT_FALSE(f->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpHasPrintingWidth, style));
}

TEST(Notes, CustomMarkAndExtraLines) {
  TZVStyle style;
  TZVRootData data(&style);
  auto* f = AddNote<TZVFootnoteItemInfo>(data);
  EXPECT_EQ(f->CountExtraZVFPropertiesOwn(), 0);
  // A format without %s has no place for the number, which makes it a custom mark shown as it
  // stands.
  ASSERT_TRUE(f->SetExtraCustomProperty("format", QStringLiteral("*")));
  EXPECT_TRUE(f->HasCustomMark());
  f->CalcDisplayString();
  EXPECT_EQ(f->Text(), "*");
  TZVFExtraLines lines;
  f->GetExtraZVFProperties(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "format");
  EXPECT_TRUE(f->GetBoolValue(TZVItemBoolProperty::zvbpIsNote));
  EXPECT_TRUE(f->GetBoolValue(TZVItemBoolProperty::zvbpKeepWithPrior));
}

TEST(Notes, StylesOfTheContentAreMarkedAndRenumbered) {
  TZVStyle style;
  style.TextStyles().Clear();
  for (int i = 0; i < 5; ++i) style.TextStyles().Add().SetStandard(false);
  TZVRootData data(&style);
  auto* f = AddNote<TZVFootnoteItemInfo>(data);  // text style 0
  f->Document().AddNL(QStringLiteral("x"), 4, 0);
  // The note uses style 0 and its content style 4. Styles 1 to 3 are deleted, so 4 must become 1.
  // If the content were not visited, its style would be deleted or its number would point past the
  // end.
  data.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(style.TextStyles().Count(), 2);
  EXPECT_EQ(f->Document().GetItem(0)->StyleNo, 1);
}

// Notes which items were announced as modified and takes over the undo records; the other calls do
// nothing.
class TRecordingHost : public IZVEditorHost {
 public:
  void BeginUndoGroup(const QString&) override {}
  void EndUndoGroup() override {}
  void BeginItemModify(TCustomZVData&, int aItemNo) override { Modified.push_back(aItemNo); }
  void EndItemModify(TCustomZVData&, int) override {}
  void SetItemExtraIntPropertyEd(TCustomZVData&, int, int, std::int32_t) override {}
  void SetItemExtraStrPropertyEd(TCustomZVData&, int, int, const QString&) override {}
  TCustomZVData* InplaceEditor(TCustomZVData&) override { return nullptr; }
  void Beep() override {}
  bool KeepsUndo() override { return true; }
  void AddUndoRecord(TCustomZVData&, std::unique_ptr<TZVUndoRecord> aRecord) override {
    Records.push_back(std::move(aRecord));
  }
  std::vector<int> Modified;
  std::vector<std::unique_ptr<TZVUndoRecord>> Records;
};

TEST(Notes, ReplacingTheContentIsRecordedForUndo) {
  TZVStyle style;
  TRecordingHost host;
  TZVRootData data(&style, &host);
  // Puts the footnote at index 1, so an item number left at 0 would be noticed below.
  data.AddNL(QStringLiteral("a"), 0, 0);
  auto* f = AddNote<TZVFootnoteItemInfo>(data);
  f->Document().AddNL(QStringLiteral("old"), 0, 0);
  // Passing null leaves the note with an empty document, not without one, so Document can still be
  // called.
  f->ReplaceDocumentEd(nullptr);
  EXPECT_EQ(f->Document().ItemCount(), 0);
  ASSERT_EQ(host.Records.size(), 1u);
  EXPECT_EQ(host.Modified, std::vector<int>{1});
  auto* record = dynamic_cast<TZVUndoChangeItemDocInfo*>(host.Records[0].get());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->ItemNo, 1);
}

}  // namespace
