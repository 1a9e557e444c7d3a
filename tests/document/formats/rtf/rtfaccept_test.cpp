// Acceptance: RTF made by LibreOffice and by pandoc from one source (accept/source.html, remade by
// accept/make.sh) reads into the source's paragraphs, formatting, lists, cells, links and picture,
// and our RTF writer's output of what was read reads back the same.
#include <gtest/gtest.h>

#include <QFile>

#include "document/formats/rtf/rtfimport.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// What a document holds, walked in reading order (cells row by row).
struct TContent {
  QStringList Paragraphs;
  QStringList Bold, Italic, Links, Pictures, Markers, Cells, Tables;
};

// Appends to c and never clears it, so the caller passes an empty TContent. It calls itself for
// the content of table cells, each time with a collector of its own.
void Collect(TCustomZVData& aData, TZVStyle& aStyle, TContent& c) {
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // An item begins a new paragraph unless it continues the one before or follows a line break;
    // text after a line break is joined on with no separator. The isEmpty test guarantees a string
    // for last() below, whatever the first item reports about itself.
    if (c.Paragraphs.isEmpty() || (!item->SameAsPrev() && !item->BR())) c.Paragraphs.append(QString());
    // Text items have a style number of 0 or more; the other kinds are told apart by the casts
    // below. A kind with no branch, such as a tab, adds nothing, which is why the pandoc test
    // expects "1.First number" with no gap.
    if (item->StyleNo >= 0) {
      c.Paragraphs.last() += item->ItemText;
      const TFontInfo& f = aStyle.TextStyles()[item->StyleNo];
      // One entry for each item, not for each word or paragraph: a bold phrase split into two
      // items gives two entries. Comparing these lists after a round trip therefore also compares
      // how the text is split.
      if (f.Style().Contains(TFontStyle::fsBold)) c.Bold << item->ItemText.trimmed();
      if (f.Style().Contains(TFontStyle::fsItalic)) c.Italic << item->ItemText.trimmed();
      // The target is kept, not the link's text, so a local link shows as "#second".
      if (f.Jump()) c.Links << item->Tag;
    } else if (auto* g = dynamic_cast<TZVGraphicItemInfo*>(item)) {
      c.Pictures << QStringLiteral("%1x%2").arg(g->Image()->Width()).arg(g->Image()->Height());
    } else if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(item)) {
      // A marker without a list has a negative ListNo. The range check keeps ListAt to existing
      // list styles, and a marker that fails it is left out of Markers.
      if (m->Marker.ListNo >= 0 && m->Marker.ListNo < aStyle.ListStyles().Count()) {
        const TZVListLevel& level = aStyle.ListStyles().ListAt(m->Marker.ListNo).Level(m->Marker.Level);
        const bool bullet =
            level.ListType == TZVListType::zvlstBullet || level.ListType == TZVListType::zvlstUnicodeBullet;
        // The level counts from 0, so "*1" is a bullet on the second level and "#0" a number on
        // the first.
        c.Markers << QStringLiteral("%1%2").arg(QChar(bullet ? u'*' : u'#')).arg(m->Marker.Level);
      }
    } else if (auto* t = dynamic_cast<TZVTableItemInfo*>(item)) {
      // Recorded before the cells are walked, so an outer table comes ahead of the tables inside
      // it.
      c.Tables << QStringLiteral("%1x%2").arg(t->RowCount()).arg(t->ColCount());
      // Positions that hold no cell are skipped, so Cells can have fewer entries than rows times
      // columns.
      for (int r = 0; r < t->RowCount(); ++r)
        for (int col = 0; col < t->ColCount(); ++col)
          if (TZVTableCellData* cell = t->Cells(r, col)) {
            // With a separate collector the cell's paragraphs stay out of c.Paragraphs, which then
            // holds the main text alone.
            TContent inner;
            Collect(*cell, aStyle, inner);
            const QString text = inner.Paragraphs.join(u' ').trimmed();
            int colSpan = 1, rowSpan = 1;
            colSpan = cell->ColSpan;
            rowSpan = cell->RowSpan;
            // The spans follow the text, columns first: "Merged cell[2x1]" covers two columns and
            // one row.
            c.Cells << QStringLiteral("%1[%2x%3]").arg(text).arg(colSpan).arg(rowSpan);
            // Nested tables, cells and links are handed up to the outer document. Bold, italic,
            // markers and pictures inside cells are not, so those lists describe only the text
            // outside tables.
            c.Tables += inner.Tables;
            c.Cells += inner.Cells;
            c.Links += inner.Links;
          }
    }
  }
}

struct TAcceptDoc : vlx::testing::TRtfImportDoc {
  // Walks the document anew on each call, so the result shows its state at that moment.
  TContent Content() {
    TContent c;
    Collect(Data, Sheet, c);
    return c;
  }
};

// A file that can't be opened gives an empty array and no failure here; the caller's checks have
// to notice it.
QByteArray Accept(const char* aName) {
  QFile file(vlx::testing::GoldenPath(QStringLiteral("rtf/accept"), QString::fromLatin1(aName)));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The source's paragraphs appear in this order.
void ExpectSourceOrder(const TContent& c, const char* aWhere) {
  // Cell texts are kept apart from the paragraphs, so the cell checks at the end search both
  // joined together.
  const QString all = c.Paragraphs.join(u'\n') + u'\n' + c.Cells.join(u'\n');
  const QStringList expected = {QStringLiteral("Main heading"),
                                QStringLiteral("Plain text with bold words, italic words and red words."),
                                QStringLiteral("Second heading"),
                                QStringLiteral("First bullet"),
                                QStringLiteral("Nested bullet"),
                                QStringLiteral("Second bullet"),
                                QStringLiteral("First number"),
                                QStringLiteral("Second number"),
                                QStringLiteral("Nested number"),
                                QStringLiteral("A web link and a local link."),
                                QStringLiteral("Кириллица текст"),
                                QStringLiteral("中文文本"),
                                QStringLiteral("Beyond the plane: \U0001D11E clef")};
  // The search position moves behind each text found, so the next one must come later: "First
  // number" counts only after "Second bullet".
  qsizetype at = 0;
  const QString paragraphs = c.Paragraphs.join(u'\n');
  for (const QString& e : expected) {
    const qsizetype found = paragraphs.indexOf(e, at);
    EXPECT_GE(found, 0) << aWhere << ": " << e.toStdString() << "\n" << paragraphs.toStdString();
    // A missing text leaves the position where it was, so one gap is reported once and the texts
    // after it are still looked for.
    if (found >= 0) at = found + e.size();
  }
  // Only the presence of the cell texts is checked, not their order or the cell they are in.
  for (const char* cell : {"Merged cell", "Right cell", "Left", "Middle", "Inner one", "Inner two"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(cell))) << aWhere << ": " << cell;
}

// Saves what was read, reads the result into a second document and compares the two. Both sides
// pass through our reader, so a mistake it makes the same way twice goes unseen here; the checks
// against the source in each test are there for that.
void ExpectRoundTrip(TAcceptDoc& aRead, const char* aWhere) {
  vlx::rtl::TBytesStream out;
  TZVRTFSavingData saving;
  // A failed ASSERT leaves only this function, not the test that called it, so both tests call it
  // as their last step.
  ASSERT_TRUE(SaveRTFToStream(aRead.Data, out, false, 0, clWindow, saving, TZVRTFDocType::zvrtfdtMain, true, false));
  TAcceptDoc back;
  // Compares the names of the error codes, so that a failure prints a readable name and not a
  // number.
  ASSERT_EQ(RTFErrorCodeName(back.Read(out.Bytes())), QStringLiteral("rtf_ec_OK")) << aWhere;
  const TContent a = aRead.Content(), b = back.Content();
  EXPECT_EQ(b.Paragraphs, a.Paragraphs) << aWhere;
  EXPECT_EQ(b.Bold, a.Bold) << aWhere;
  EXPECT_EQ(b.Italic, a.Italic) << aWhere;
  EXPECT_EQ(b.Links, a.Links) << aWhere;
  EXPECT_EQ(b.Cells, a.Cells) << aWhere;
  EXPECT_EQ(b.Tables, a.Tables) << aWhere;
  EXPECT_EQ(b.Markers, a.Markers) << aWhere;
  EXPECT_EQ(b.Pictures, a.Pictures) << aWhere;
}

// The paragraph style of the first paragraph of the main text whose text holds aText.
const TParaInfo* ParagraphWith(TAcceptDoc& aDoc, const QString& aText) {
  // Index of the first item of the paragraph being gathered; its ParaNo gives the style that is
  // returned.
  int start = 0;
  QString text;
  // Runs one step past the last item. The null item there closes the last paragraph, which would
  // otherwise never be compared.
  for (int i = 0; i <= aDoc.Data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = i < aDoc.Data.ItemCount() ? aDoc.Data.GetItem(i) : nullptr;
    // The test on i keeps the first item from closing a paragraph that hasn't begun. BR is not
    // looked at, so text after a line break can count as a new paragraph here, while Collect joins
    // it.
    if (!item || (!item->SameAsPrev() && i > 0)) {
      // The pointer leads into the sheet's own styles, so it is good only while aDoc lives and its
      // paragraph styles don't change.
      if (text.contains(aText)) return &aDoc.Sheet.ParaStyles()[aDoc.Data.GetItem(start)->ParaNo];
      start = i;
      text.clear();
    }
    if (item && item->StyleNo >= 0) text += item->ItemText;
  }
  return nullptr;
}

// The outline levels of the two headings and of a paragraph of body text.
QString Outline(TAcceptDoc& aDoc) {
  QStringList levels;
  for (const char* heading : {"Main heading", "Second heading", "Plain text with"}) {
    const TParaInfo* p = ParagraphWith(aDoc, QString::fromUtf8(heading));
    // A paragraph that isn't found gives "?" in its place, so the joined string still shows which
    // of the three is missing.
    levels << (p ? QString::number(p->OutlineLevel()) : QStringLiteral("?"));
  }
  return levels.join(u' ');
}

// Looks at the top-level items only; a table inside a cell is not found by itself.
TZVTableItemInfo* FirstTable(TCustomZVData& aData) {
  for (int i = 0; i < aData.ItemCount(); ++i)
    if (auto* t = dynamic_cast<TZVTableItemInfo*>(aData.GetItem(i))) return t;
  return nullptr;
}

TEST(RtfAccept, LibreOfficeDocument) {
  TAcceptDoc d;
  ASSERT_EQ(RTFErrorCodeName(d.Read(Accept("libreoffice.rtf"))), QStringLiteral("rtf_ec_OK"));
  const TContent c = d.Content();
  ExpectSourceOrder(c, "libreoffice");
  EXPECT_TRUE(c.Bold.contains(QStringLiteral("bold words")));
  EXPECT_TRUE(c.Italic.contains(QStringLiteral("italic words")));
  // In order: First bullet, Nested bullet, Second bullet, First number, Second number, Nested
  // number.
  EXPECT_EQ(c.Markers.join(u' '), QStringLiteral("*0 *1 *0 #0 #0 #1")) << c.Markers.join(u' ').toStdString();
  EXPECT_TRUE(c.Cells.contains(QStringLiteral("Merged cell[2x1]"))) << c.Cells.join(u'|').toStdString();
  // Tables inside cells count as well, since Collect hands them up.
  EXPECT_GE(c.Tables.size(), 2) << c.Tables.join(u' ').toStdString();
  EXPECT_TRUE(c.Links.contains(QStringLiteral("https://example.com/page"))) << c.Links.join(u' ').toStdString();
  EXPECT_TRUE(c.Links.contains(QStringLiteral("#second"))) << c.Links.join(u' ').toStdString();
  EXPECT_EQ(c.Pictures, QStringList{QStringLiteral("7x5")});
  // Its headings are levels by their styles' names.
  EXPECT_EQ(Outline(d), QStringLiteral("1 2 0"));
  // The cells' double borders and the rows' zero padding.
  TZVTableItemInfo* table = FirstTable(d.Data);
  // Stops the test before the pointer is used below.
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->Cells(0, 0)->VisibleBorders().Left());
  EXPECT_TRUE(table->Cells(0, 0)->VisibleBorders().Top());
  EXPECT_EQ(table->FCellHPadding, 0);
  EXPECT_EQ(table->FCellVPadding, 0);
  ExpectRoundTrip(d, "libreoffice");
}

TEST(RtfAccept, PandocDocument) {
  TAcceptDoc d;
  ASSERT_EQ(RTFErrorCodeName(d.Read(Accept("pandoc.rtf"))), QStringLiteral("rtf_ec_OK"));
  const TContent c = d.Content();
  ExpectSourceOrder(c, "pandoc");
  EXPECT_TRUE(c.Bold.contains(QStringLiteral("bold words")));
  EXPECT_TRUE(c.Italic.contains(QStringLiteral("italic words")));
  EXPECT_TRUE(c.Links.contains(QStringLiteral("https://example.com/page"))) << c.Links.join(u' ').toStdString();
  EXPECT_TRUE(c.Links.contains(QStringLiteral("#second")));
  EXPECT_EQ(c.Pictures, QStringList{QStringLiteral("7x5")});
  EXPECT_EQ(Outline(d), QStringLiteral("1 2 0"));
  // Its list items are paragraphs that start with their number or bullet (then a tab item), indented by
  // level.
  for (const char* item : {"\u2022First bullet", "\u2013Nested bullet", "1.First number", "a.Nested number"})
    EXPECT_TRUE(c.Paragraphs.contains(QString::fromUtf8(item))) << item << "\n"
                                                                << c.Paragraphs.join(u'\n').toStdString();
  const TParaInfo* first = ParagraphWith(d, QStringLiteral("First bullet"));
  const TParaInfo* nested = ParagraphWith(d, QStringLiteral("Nested bullet"));
  // ParagraphWith gives null for a text it doesn't find, so both are checked before the
  // comparison.
  ASSERT_TRUE(first && nested);
  EXPECT_GT(nested->LeftIndent(), first->LeftIndent());
  // Its tables have no borders.
  TZVTableItemInfo* table = FirstTable(d.Data);
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->Cells(0, 0)->VisibleBorders().Left());
  EXPECT_FALSE(table->Cells(0, 0)->VisibleBorders().Bottom());
  ExpectRoundTrip(d, "pandoc");
}

}  // namespace
