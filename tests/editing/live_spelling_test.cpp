// Live spelling without a window: the words found (the apostrophe rule), the popup's suggestion
// cut, and the marks of the visible items, checked in slices and dropped by an edit.
#include "editing/editor/zediveru_spell.h"

#include <gtest/gtest.h>

#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"

namespace vlx::editing {
namespace {

using namespace vlx::model;

// Turns the callback's pairs into strings, in the order the finder reports them. Start and length
// go straight into QString::mid, so starts count from 0 and both are measured in UTF-16 units.
QStringList Words(const QString& aText, bool aApostropheSeparates) {
  QStringList words;
  FindSpellWords(aText, aApostropheSeparates, [&](int aStart, int aLength) { words << aText.mid(aStart, aLength); });
  return words;
}

TEST(LiveSpelling, WordsAndTheApostropheRule) {
  struct TCase {
    QString Text;
    bool Separates;
    QStringList Words;
  };
  // With the flag off, an apostrophe joins only letters on both sides of it: "'quoted' rock'n'"
  // loses the outer ones and gives quoted and rock'n. U+2019 and U+0092 count as apostrophes too.
  // A run of digits alone is no word, so 123 is dropped while a1 and 4x stay. A combining mark or
  // a surrogate pair does not split a word.
  const TCase cases[] = {
      {QStringLiteral("don't stop"), false, {QStringLiteral("don't"), QStringLiteral("stop")}},
      {QStringLiteral("don't stop"), true, {QStringLiteral("don"), QStringLiteral("t"), QStringLiteral("stop")}},
      {QStringLiteral("l\u2019homme l\u0092eau"), false, {QStringLiteral("l\u2019homme"), QStringLiteral("l\u0092eau")}},
      {QStringLiteral("l\u2019homme"), true, {QStringLiteral("l"), QStringLiteral("homme")}},
      {QStringLiteral("'quoted' rock'n'"), false, {QStringLiteral("quoted"), QStringLiteral("rock'n")}},
      {QStringLiteral("abc 123 a1, 4x"), false, {QStringLiteral("abc"), QStringLiteral("a1"), QStringLiteral("4x")}},
      {QStringLiteral("na\u0308ive \U0001D49Cb"), false, {QStringLiteral("na\u0308ive"), QStringLiteral("\U0001D49Cb")}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Words(c.Text, c.Separates), c.Words) << c.Text.toStdString();
}

TEST(LiveSpelling, TheSuggestionsCut) {
  QStringList eleven;
  for (int i = 0; i < 11; ++i) eleven << QString::number(i);
  const QStringList ten = eleven.mid(0, 10);
  // The cut happens only when the list is longer than 10, and CutTo says how many then remain. So
  // ten suggestions with CutTo 9 stay ten, while eleven drop to nine.
  struct TCase {
    QStringList Suggestions;
    int CutTo;
    qsizetype Shown;
  };
  // The ribbon's popup keeps 10 of 11; the snippet editor's keeps 9.
  for (const TCase& c : {TCase{ten, 10, 10}, TCase{eleven, 10, 10}, TCase{ten, 9, 10}, TCase{eleven, 9, 9}})
    EXPECT_EQ(CutSuggestions(c.Suggestions, 10, c.CutTo).size(), c.Shown) << c.Suggestions.size() << " " << c.CutTo;
}

// The document has four items: text, text, a one-cell table, text. Style comes before Edit, and
// Edit before Spelling, because each is initialised from the one above it. The check handler
// captures this, so an instance must not be copied or moved.
struct TSpellEditor {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  TZVLiveSpelling& Spelling = Edit.LiveSpelling();
  int Checked = 0;
  TSpellEditor() {
    TCustomZVData& data = Edit.RVData();
    data.AddNL(QStringLiteral("teh cat"), 0, 0);
    data.AddNL(QStringLiteral("a dgo and teh dog"), 0, 0);
    auto table = std::make_unique<TZVTableItemInfo>(1, 1, &data);
    // Emptied first, so that the text added next is item 0 of the cell, the one Cell() reads.
    table->Cells(0, 0)->Clear();
    table->Cells(0, 0)->AddNL(QStringLiteral("in teh cell"), 0, 0);
    data.AddItem(QString(), std::move(table));
    data.AddNL(QStringLiteral("teh end"), 0, 0);
    Edit.OnSpellingCheck = [this](TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
      // Counts each question, so a test can tell a fresh check from marks that were kept.
      ++Checked;
      aMisspelled = aWord == QStringLiteral("teh") || aWord == QStringLiteral("dgo");
    };
    Edit.StartLiveSpelling();
  }
  TCustomZVItemInfo& Item(int aItemNo) { return *Edit.RVData().GetItem(aItemNo); }
  // The cast is unchecked: it holds only while the table is item 2 of the document.
  TCustomZVItemInfo& Cell() { return *static_cast<TZVTableItemInfo*>(&Item(2))->Cells(0, 0)->GetItem(0); }
  // A null result means the item was not checked, and an empty list means it was checked and has
  // no errors. The impossible mark {-1, -1} keeps the two apart in comparisons.
  std::vector<TZVSpellMark> Marks(TCustomZVItemInfo& aItem) {
    const std::vector<TZVSpellMark>* marks = Spelling.Marks(aItem);
    return marks ? *marks : std::vector<TZVSpellMark>{{-1, -1}};  // not checked
  }
};

// Must stay equal to the value Marks() returns for an item without results.
const std::vector<TZVSpellMark> kUnchecked{{-1, -1}};

TEST(LiveSpelling, VisibleItemsAreCheckedInSlices) {
  TSpellEditor e;
  e.Spelling.SetVisibleItems(0, 2);
  // Starts at 1 because the call that finishes the work returns false and so is not counted by the
  // loop.
  int slices = 1;
  while (e.Edit.LiveSpellingIdle(2)) ++slices;
  EXPECT_EQ(slices, 3);  // 2 + 5 + 3 words, a slice ends at the item after its budget
  EXPECT_EQ(e.Checked, 10);
  // Marks hold a start counted from 1 and a length. In "a dgo and teh dog" the two wrong words
  // start at 3 and 11, which gives {3, 3} and {11, 3}.
  EXPECT_EQ(e.Marks(e.Item(0)), (std::vector<TZVSpellMark>{{1, 3}}));
  EXPECT_EQ(e.Marks(e.Item(1)), (std::vector<TZVSpellMark>{{3, 3}, {11, 3}}));
  // The cell's text is checked as part of the table, which is the last item on view.
  EXPECT_EQ(e.Marks(e.Cell()), (std::vector<TZVSpellMark>{{4, 3}}));
  EXPECT_EQ(e.Marks(e.Item(3)), kUnchecked);  // not on view
  // Checked items are not asked again.
  EXPECT_FALSE(e.Edit.LiveSpellingIdle(100));
  EXPECT_EQ(e.Checked, 10);
}

TEST(LiveSpelling, AnEditDropsTheMarksOfWhatItTouched) {
  TSpellEditor e;
  e.Spelling.SetVisibleItems(0, 3);
  // The work is done in the condition; the loop runs until nothing on view is left to check.
  while (e.Edit.LiveSpellingIdle(100)) {
  }
  e.Edit.SetCaret(1, 1);
  // Typed before the first character, so the text becomes "xa dgo and teh dog": still five words,
  // with both errors one place further on.
  e.Edit.TypeText(QStringLiteral("x"));
  EXPECT_EQ(e.Marks(e.Item(1)), kUnchecked);
  EXPECT_EQ(e.Marks(e.Item(0)), (std::vector<TZVSpellMark>{{1, 3}}));
  const int before = e.Checked;
  EXPECT_FALSE(e.Edit.LiveSpellingIdle(100));
  EXPECT_EQ(e.Checked, before + 5);  // only the edited item again
  EXPECT_EQ(e.Marks(e.Item(1)), (std::vector<TZVSpellMark>{{4, 3}, {12, 3}}));
  // A word added to the dictionary loses its marks everywhere.
  e.Spelling.Validate(QStringLiteral("teh"));
  // Checked and without errors, which differs from kUnchecked. The handler would still report teh,
  // so the marks went without a new question to it.
  EXPECT_EQ(e.Marks(e.Item(0)), std::vector<TZVSpellMark>{});
  EXPECT_EQ(e.Marks(e.Item(1)), (std::vector<TZVSpellMark>{{4, 3}}));
  // The apostrophe rule and a pause drop every mark; paused, nothing is checked.
  SetSpellApostrophesSeparate(true);
  // The setter takes no editor, so the rule is shared and has to be set back for later tests.
  EXPECT_EQ(e.Marks(e.Item(1)), kUnchecked);
  SetSpellApostrophesSeparate(false);
  // No idle call lies between, yet the marks are there again: results found under the former rule
  // count once more when that rule returns.
  EXPECT_EQ(e.Marks(e.Item(1)), (std::vector<TZVSpellMark>{{4, 3}}));
  e.Edit.ClearLiveSpellingResults();
  // False also comes back while paused, so it does not prove that the items on view are checked.
  EXPECT_FALSE(e.Edit.LiveSpellingIdle(100));
  EXPECT_EQ(e.Marks(e.Item(0)), kUnchecked);
}

}  // namespace
}  // namespace vlx::editing
