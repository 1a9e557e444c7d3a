// RTF notes read into documents: the automatic mark as an item of its own that the note then
// replaces, literal marks, endnotes, notes in table cells and at the caret, the editor told of each
// note read, and notes dropped while IgnoreNotes is on.
#include <gtest/gtest.h>

#include <QFile>

#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvitems.h"
#include "document/model/zvnote.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;

using vlx::testing::DescribeItem;
using vlx::testing::DescribeItems;

struct TNotesDoc : TDoc {
  TNotesDoc() { Props().IgnoreNotes = false; }
};

TEST(RtfImportNotes, MarksAndNotes) {
  const struct {
    const char* Rtf;
    const char* Items;
  } cases[] = {
      // The automatic mark is replaced by the note; the mark inside the note stays a reference.
      {"{\\rtf1 a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} one}b}", "afootnote(:^ one)b"},
      // A mark that no note follows stays a mark.
      {"{\\rtf1 a\\chftn b}", "a^b"},
      // A literal mark: the last character of the text before the note.
      {"{\\rtf1 x*{\\footnote literal}y}", "xfootnote(*:literal)y"},
      {"{\\rtf1 {\\b x}{\\i *}{\\footnote n}}", "xfootnote(*:n)"},
      // Nothing before the note: an automatic mark is made for it.
      {"{\\rtf1 {\\footnote n}}", "footnote(:n)"},
      // Endnotes, also when the endnote word comes after the note's first content.
      {"{\\rtf1 a\\chftn{\\footnote\\ftnalt\\chftn  end}}", "aendnote(:^ end)"},
      {"{\\rtf1 a\\chftn{\\footnote\\chftn  text\\par more\\ftnalt}}", "aendnote(:^ text/more)"},
      // Two notes, each with its own content; the text between them stays in the main text.
      {"{\\rtf1 a\\chftn{\\footnote 1}b\\chftn{\\footnote 2}c}", "afootnote(:1)bfootnote(:2)c"},
      // A bookmark at the mark stays with the note.
      {"{\\rtf1 a{\\*\\bkmkstart n1}{\\*\\bkmkend n1}\\chftn{\\footnote x}}", "afootnote(:x)#n1"},
      // Notes in a table cell.
      {"{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\chftn{\\footnote x}\\cell b\\cell\\row}", "[afootnote(:x),b]"},
  };
  for (const auto& c : cases) {
    TNotesDoc d;
    ASSERT_EQ(RTFErrorCodeName(d.Read(c.Rtf)), QStringLiteral("rtf_ec_OK")) << c.Rtf;
    EXPECT_EQ(DescribeItems(d.Data), QString::fromUtf8(c.Items)) << c.Rtf;
  }
}

TEST(RtfImportNotes, TheNoteTakesTheMarksPlace) {
  TNotesDoc d;
  ASSERT_EQ(d.Read("{\\rtf1 a{\\b\\super\\chftn}{\\footnote\\pard\\plain n}\\par{\\i *}{\\footnote m}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 3);
  auto* automatic = dynamic_cast<TZVFootnoteItemInfo*>(d.Data.GetItem(1));
  auto* literal = dynamic_cast<TZVFootnoteItemInfo*>(d.Data.GetItem(2));
  ASSERT_NE(automatic, nullptr);
  ASSERT_NE(literal, nullptr);
  // The note continues the paragraph of its mark and is written in the mark's text style.
  EXPECT_TRUE(automatic->SameAsPrev());
  EXPECT_TRUE(d.Sheet.TextStyles()[automatic->AssociatedTextStyleNo()].Style().Contains(TFontStyle::fsBold));
  // A literal mark's note starts the paragraph the mark started, in the mark's style.
  EXPECT_FALSE(literal->SameAsPrev());
  EXPECT_TRUE(d.Sheet.TextStyles()[literal->AssociatedTextStyleNo()].Style().Contains(TFontStyle::fsItalic));
  EXPECT_EQ(literal->FormatString, QStringLiteral("*"));
  // Both are numbered among the document's notes.
  EXPECT_EQ(FindFirstFootnote(d.Data, true), automatic);
  EXPECT_EQ(FindNextFootnote(d.Data, automatic, true), literal);
  TNotesDoc e;
  ASSERT_EQ(e.Read("{\\rtf1 a\\chftn{\\footnote\\ftnalt x}b\\chftn{\\footnote\\ftnalt y}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  TCustomZVNoteItemInfo* first = FindFirstEndnote(e.Data, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->SeqName, QStringLiteral("@endnote@"));
  EXPECT_NE(FindNextEndnote(e.Data, first, true), nullptr);
  EXPECT_EQ(FindFirstFootnote(e.Data, true), nullptr);
}

// Records each note the reader finished.
class TNoteHost : public IZVEditorHost {
 public:
  void BeginUndoGroup(const QString&) override {}
  void EndUndoGroup() override {}
  void BeginItemModify(TCustomZVData&, int) override {}
  void EndItemModify(TCustomZVData&, int) override {}
  void SetItemExtraIntPropertyEd(TCustomZVData&, int, int, std::int32_t) override {}
  void SetItemExtraStrPropertyEd(TCustomZVData&, int, int, const QString&) override {}
  TCustomZVData* InplaceEditor(TCustomZVData&) override { return nullptr; }
  void Beep() override {}
  void AfterReadNote(TCustomZVData& aData, int aItemNo) override {
    Read << (aItemNo >= 0 && aItemNo < aData.ItemCount() ? DescribeItem(aData.GetItem(aItemNo)) : QStringLiteral("?"));
  }
  QStringList Read;
};

TEST(RtfImportNotes, TheEditorIsToldOfEachNoteRead) {
  TNotesDoc d;
  TNoteHost host;
  d.Data.SetEditorHost(&host);
  ASSERT_EQ(d.Read("{\\rtf1 a\\chftn{\\footnote one}b\\trowd\\cellx1000\\intbl c*{\\footnote two}\\cell\\row"
                   "\\pard d\\chftn{\\footnote\\ftnalt three}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(host.Read, (QStringList{QStringLiteral("footnote(:one)"), QStringLiteral("footnote(*:two)"),
                                    QStringLiteral("endnote(:three)")}));
  d.Data.SetEditorHost(nullptr);

  // At the caret: the note goes where the caret is, and only the inserted text gives a literal mark.
  TNotesDoc at;
  at.Data.AddNL(QStringLiteral("x*"), 0, 0);
  at.Data.AddNL(QStringLiteral("z"), 0, 0);
  at.Data.SetEditorHost(&host);
  host.Read.clear();
  vlx::rtl::TBytesStream in(QByteArray("{\\rtf1 {\\footnote n}y+{\\footnote m}}"));
  int index = 1;
  ASSERT_EQ(at.Props().InsertFromStreamEd(in, at.Data, index), TZVRTFErrorCode::rtf_ec_OK);
  at.Data.SetEditorHost(nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(DescribeItems(at.Data), QStringLiteral("x*/footnote(:n)yfootnote(+:m)/z"));
  EXPECT_EQ(at.Props().NonFirstItemsAdded, 2);
  EXPECT_EQ(host.Read, (QStringList{QStringLiteral("footnote(:n)"), QStringLiteral("footnote(+:m)")}));
}

TEST(RtfImportNotes, TablesAndNotesStayApart) {
  const struct {
    const char* Rtf;
    const char* Items;
  } cases[] = {
      // A cell end inside a note that the table's cell holds belongs to no table of the note.
      {"{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\chftn{\\footnote x\\cell y}\\cell b\\cell\\row}",
       "[afootnote(:x/y),b]"},
      // A table of the note that the note leaves unfinished ends with the note.
      {"{\\rtf1 a\\chftn{\\footnote\\trowd\\cellx1000\\intbl x\\cell\\row\\intbl y}b\\par c}", "afootnote(:[x]/y)b/c"},
  };
  for (const auto& c : cases) {
    TNotesDoc d;
    ASSERT_EQ(RTFErrorCodeName(d.Read(c.Rtf)), QStringLiteral("rtf_ec_OK")) << c.Rtf;
    EXPECT_EQ(DescribeItems(d.Data), QString::fromUtf8(c.Items)) << c.Rtf;
  }
  // A note and a reference read in a later cell belong to the table's cell, not to the row being read.
  TNotesDoc d;
  ASSERT_EQ(d.Read("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\chftn{\\footnote\\chftn x}\\cell\\row"
                   "\\trowd\\cellx1000\\cellx2000\\intbl c\\cell d\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  auto* table = dynamic_cast<TZVTableItemInfo*>(d.Data.GetItem(0));
  ASSERT_NE(table, nullptr);
  TZVTableCellData* cell = table->Cells(0, 1);
  ASSERT_EQ(DescribeItems(*cell), QStringLiteral("bfootnote(:^x)"));
  auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(cell->GetItem(1));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->IndexInDocumentList(), 0);
  EXPECT_EQ(FindFirstFootnote(d.Data, true), note);
  auto* reference = dynamic_cast<TZVNoteReferenceItemInfo*>(note->Document().GetItem(0));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->OwnerNote(), note);
  // The same when the cell is merged with a later row's.
  TNotesDoc merged;
  ASSERT_EQ(merged.Read("{\\rtf1{\\intbl\\cellx10{\\footnote x}\\row h}\\row a{\\footnote y}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(DescribeItems(merged.Data), QStringLiteral("[footnote(:x),h,]/footnote(a:y)"));
  TCustomZVNoteItemInfo* first = FindFirstFootnote(merged.Data, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->IndexInDocumentList(), 0);
  ASSERT_NE(FindNextFootnote(merged.Data, first, true), nullptr);
  EXPECT_EQ(FindNextFootnote(merged.Data, first, true)->IndexInDocumentList(), 1);
}

TEST(RtfImportNotes, TheLibreOfficeAcceptanceFileHasItsFootnote) {
  QFile file(vlx::testing::GoldenPath(QStringLiteral("rtf/accept"), QStringLiteral("libreoffice.rtf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TNotesDoc d;
  ASSERT_EQ(RTFErrorCodeName(d.Read(file.readAll())), QStringLiteral("rtf_ec_OK"));
  QStringList notes;
  for (int i = 1; i < d.Data.ItemCount(); ++i)
    if (dynamic_cast<TCustomZVNoteItemInfo*>(d.Data.GetItem(i)))
      notes << d.Data.GetItem(i - 1)->ItemText + u'|' + DescribeItem(d.Data.GetItem(i));
  EXPECT_EQ(notes, QStringList{QStringLiteral("Footnote here|footnote(:^The note text.)")});
}

TEST(RtfImportNotes, IgnoredNotesLeaveNothing) {
  // The program's settings ignore notes: marks and note text are dropped, the text around them stays.
  TDoc d;
  ASSERT_TRUE(d.Props().IgnoreNotes);
  ASSERT_EQ(d.Read("{\\rtf1 a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} one}b x*{\\footnote two}}"),
            TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(DescribeItems(d.Data), QStringLiteral("ab x*"));
}

}  // namespace
