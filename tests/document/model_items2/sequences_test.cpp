// Numbered sequences and the document's sequence list.
#include <gtest/gtest.h>

#include "document/model/zvroot.h"
#include "document/model/zvseq.h"
#include "tests/document/model_items/subdocitem.h"

using namespace vlx::model;

namespace {

// Builds small documents in memory and checks the numbers their sequence items show: how a number
// becomes text, how it is put into a format string, and how items sharing a name count on from one
// another. The list tests add items through AddSeq, which hands ownership to the document and
// returns a plain pointer that is good only while the item lives. The numbers sit in the items,
// but their order comes from one list shared by the root document and its cells. Deleting items,
// changing a counting property or moving an item to the undo list must leave later items
// renumbered.
TZVSeqItemInfo* AddSeq(TCustomZVData& aData, const QString& aName, TZVSeqType aType = TZVSeqType::zvseqDecimal,
                       std::int32_t aStartFrom = 0, bool aReset = false) {
  auto item = std::make_unique<TZVSeqItemInfo>(&aData, aName, aType, 0, aStartFrom, aReset);
  auto* seq = item.get();
  aData.AddItem({}, std::move(item));
  return seq;
}

TEST(SeqNumbers, TypesTable) {
  // Letters have no zero digit: Z (26) is followed by AA (27), and 52 is AZ because 51 = 1 * 26 +
  // 25. Letters and Roman numerals cannot show zero or negative numbers and give "?", while
  // decimals print them unchanged.
  const std::tuple<int, TZVSeqType, const char*> cases[] = {{1, TZVSeqType::zvseqUpperAlpha, "A"},
                                                            {26, TZVSeqType::zvseqUpperAlpha, "Z"},
                                                            {27, TZVSeqType::zvseqUpperAlpha, "AA"},
                                                            {52, TZVSeqType::zvseqUpperAlpha, "AZ"},
                                                            {53, TZVSeqType::zvseqUpperAlpha, "BA"},
                                                            {28, TZVSeqType::zvseqLowerAlpha, "ab"},
                                                            {1994, TZVSeqType::zvseqUpperRoman, "MCMXCIV"},
                                                            {4, TZVSeqType::zvseqLowerRoman, "iv"},
                                                            {0, TZVSeqType::zvseqUpperRoman, "?"},
                                                            {0, TZVSeqType::zvseqLowerAlpha, "?"},
                                                            {-2, TZVSeqType::zvseqUpperAlpha, "?"},
                                                            {0, TZVSeqType::zvseqDecimal, "0"},
                                                            {-7, TZVSeqType::zvseqDecimal, "-7"}};
  for (const auto& [n, type, text] : cases) EXPECT_EQ(SeqNumberText(n, int(type)), QLatin1String(text)) << n;
  // A type value of 9 gives empty text, not the "?" kept for numbers that a type cannot show.
  EXPECT_EQ(SeqNumberText(5, 9), "");
}

TEST(SeqNumbers, FormatStringsAreOnlySubstituted) {
  // The style comes first so that it is destroyed after the document that holds its address.
  TZVStyle style;
  TZVRootData data(&style);
  TZVSeqItemInfo seq(&data, QStringLiteral("Fig"), TZVSeqType::zvseqLowerRoman, 0, 0, false);
  seq.FormatString = QStringLiteral("(%s)");
  EXPECT_EQ(seq.GetDisplayString(3), "(iii)");
  // Other printf-style specifiers must come out as plain text. Handing this string to a real
  // printf would read arguments that were never passed.
  seq.FormatString = QStringLiteral("%d%n%x");
  EXPECT_EQ(seq.GetDisplayString(3), "%d%n%x");
  // One argument is supplied, so the first %s takes "ii" and both the second %s and the indexed
  // %5:s become empty, leaving "ii- ".
  seq.FormatString = QStringLiteral("%s-%s %5:s");
  EXPECT_EQ(seq.GetDisplayString(2), "ii- ");
}

TEST(SeqItem, EmptyNameAndProperties) {
  TZVStyle style;
  TZVRootData data(&style);
  // This item is never added to the document, so its properties are tested without any counting.
  TZVSeqItemInfo seq(&data, QString(), TZVSeqType::zvseqDecimal, 0, 0, false);
  EXPECT_EQ(seq.SeqName, "vuvazirov");
  EXPECT_EQ(seq.StyleNo, -202);
  EXPECT_FALSE(seq.SetExtraStrPropertyEx(200, QStringLiteral("text")));
  // 0x82 is accepted as a raw number, and NumberType() must still return a proper enumerator.
  EXPECT_TRUE(seq.SetExtraIntPropertyEx(302, 0x82));
  EXPECT_EQ(seq.NumberType(), TZVSeqType::zvseqUpperAlpha);
  EXPECT_EQ(seq.GetExtraIntPropertyReformat(300), TZVReformatType::zvrfFull);
  EXPECT_EQ(seq.GetExtraStrPropertyReformat(300), TZVReformatType::zvrfFull);
  EXPECT_EQ(seq.GetExtraStrPropertyReformat(301), TZVReformatType::zvrfNormal);
  EXPECT_EQ(seq.GetIndexInList(nullptr), -1);
}

TEST(SeqList, NamesCountTogetherIgnoringCase) {
  TZVStyle style;
  TZVRootData data(&style);
  auto* a = AddSeq(data, QStringLiteral("Fig"));
  auto* t = AddSeq(data, QStringLiteral("Table"));
  auto* b = AddSeq(data, QStringLiteral("fig"));
  // Restarts the shared count at 5, so the next "Fig" shows 6. "Table" keeps its own count
  // throughout.
  auto* c = AddSeq(data, QStringLiteral("FIG"), TZVSeqType::zvseqDecimal, 5, true);
  auto* d = AddSeq(data, QStringLiteral("Fig"));
  EXPECT_EQ(a->Text(), "1");
  EXPECT_EQ(t->Text(), "1");
  EXPECT_EQ(b->Text(), "2");
  EXPECT_EQ(c->Text(), "5");
  EXPECT_EQ(d->Text(), "6");
  ASSERT_EQ(data.GetSeqList(false)->Count(), 5);
  EXPECT_EQ(d->GetIndexInList(data.GetSeqList(false)), 4);

  // Deleting recounts the name of the item that moves into the place.
  data.DeleteItems(2, 1);
  // c restarts at 5 whatever precedes it, so losing b changes neither c nor d.
  EXPECT_EQ(d->Text(), "6");
  EXPECT_EQ(c->Text(), "5");
  data.DeleteItems(2, 1);
  // With the restart gone, d counts on from a: 1 + 1 = 2.
  EXPECT_EQ(d->Text(), "2");
  data.DeleteItems(0, data.ItemCount());
  // Once no sequence item is left, the result is a null pointer and not an empty list, so callers
  // must check it.
  EXPECT_EQ(data.GetSeqList(false), nullptr);
}

TEST(SeqList, ACounterWrapsAroundAtTheLargestNumber) {
  TZVStyle style;
  TZVRootData data(&style);
  auto* a = AddSeq(data, QStringLiteral("Fig"), TZVSeqType::zvseqDecimal, 2147483647, true);
  auto* b = AddSeq(data, QStringLiteral("Fig"));
  auto* c = AddSeq(data, QStringLiteral("Fig"), TZVSeqType::zvseqUpperRoman);
  EXPECT_EQ(a->Text(), "2147483647");
  // The step past the largest 32-bit number must wrap to the smallest. A plain signed increment
  // would be undefined behaviour in C++.
  EXPECT_EQ(b->Text(), "-2147483648");
  // The count goes on to -2147483647, which has no Roman form.
  EXPECT_EQ(c->Text(), "?");
}

TEST(SeqList, RecountFromTheMiddleLeavesOtherNames) {
  TZVStyle style;
  TZVRootData data(&style);
  AddSeq(data, QStringLiteral("a"));
  auto* b1 = AddSeq(data, QStringLiteral("b"));
  auto* a2 = AddSeq(data, QStringLiteral("a"));
  auto* b2 = AddSeq(data, QStringLiteral("b"));
  // Values that normal counting would not give show which items a recount rewrites.
  b1->Counter = 40;
  b2->Counter = 41;
  a2->Counter = 99;
  // With false, just the name of the item at index 2 is recounted: a2 goes from 99 back to 2,
  // while b2 is left alone.
  data.GetSeqList(false)->RecalcCounters(2, false);
  EXPECT_EQ(a2->Counter, 2);
  EXPECT_EQ(b2->Counter, 41);
  data.GetSeqList(false)->RecalcCounters(2, true);
  EXPECT_EQ(b2->Counter, 41);  // continues the untouched b1 (40)
  // -1 searches the whole list and finds a2 at index 2. Passing 2 excludes that item and does not
  // fall back to the "a" at index 0.
  EXPECT_EQ(data.FindLastSeqOfNames(-1, {QStringLiteral("a")}), 2);
  EXPECT_EQ(data.FindLastSeqOfNames(2, {QStringLiteral("a")}), -1);
}

TEST(SeqList, DocumentPropertySettersRecount) {
  TZVStyle style;
  TZVRootData data(&style);
  AddSeq(data, QStringLiteral("n"));
  auto* b = AddSeq(data, QStringLiteral("n"));
  auto* c = AddSeq(data, QStringLiteral("n"));
  ASSERT_TRUE(data.SetItemExtraIntPropertyEx(1, 300, 10));
  EXPECT_EQ(c->Text(), "3");  // StartFrom alone changes nothing
  // The restart flag makes the stored 10 take effect, and c follows with 11.
  ASSERT_TRUE(data.SetItemExtraIntPropertyEx(1, 301, 1));
  EXPECT_EQ(b->Text(), "10");
  EXPECT_EQ(c->Text(), "11");
  ASSERT_TRUE(data.SetItemExtraIntPropertyEx(2, 302, int(TZVSeqType::zvseqUpperRoman)));
  EXPECT_EQ(c->Text(), "XI");
  ASSERT_TRUE(data.SetItemExtraStrPropertyEx(2, 301, QStringLiteral("[%s]")));
  EXPECT_EQ(c->Text(), "[XI]");
  // Renaming b takes its restart out of the "n" count, so c follows the first item again and drops
  // from 11 to 2.
  ASSERT_TRUE(data.SetItemExtraStrPropertyEx(1, 300, QStringLiteral("other")));
  EXPECT_EQ(c->Text(), "[II]");
}

TEST(SeqList, AnItemInACellFollowsTheNearestEarlierOne) {
  TZVStyle style;
  TZVRootData data(&style);
  AddSeq(data, QStringLiteral("s"));
  auto table = std::make_unique<test::TSubDocItem>(&data, 2);
  auto* t = table.get();
  data.AddItem({}, std::move(table));
  auto* after = AddSeq(data, QStringLiteral("s"));
  // The second cell is filled before the first, and both after the item below the table, to prove
  // that list order follows document position and not the order of adding.
  auto* inSecond = AddSeq(t->Doc(1), QStringLiteral("s"));
  auto* inFirst = AddSeq(t->Doc(0), QStringLiteral("s"));
  TZVSeqList* list = data.GetSeqList(false);
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(t->Doc(0).GetSeqList(false), list);
  EXPECT_EQ(inFirst->GetIndexInList(list), 1);
  EXPECT_EQ(inSecond->GetIndexInList(list), 2);
  EXPECT_EQ(inFirst->Text(), "2");
  EXPECT_EQ(inSecond->Text(), "3");
  EXPECT_EQ(after->Text(), "4");
}

TEST(SeqList, UndoMovesLeaveAndRejoinTheList) {
  TZVStyle style;
  TZVRootData data(&style);
  AddSeq(data, QStringLiteral("s"));
  auto* b = AddSeq(data, QStringLiteral("s"));
  auto* c = AddSeq(data, QStringLiteral("s"));
  // b is still item 1 of the document here. The call itself takes it out of the list and recounts
  // c from 3 to 2.
  b->MovingToUndoList(1, &data);
  EXPECT_EQ(data.GetSeqList(false)->Count(), 2);
  EXPECT_EQ(c->Text(), "2");
  b->MovingFromUndoList(1, &data);
  EXPECT_EQ(data.GetSeqList(false)->Count(), 3);
  EXPECT_EQ(c->Text(), "3");
}

}  // namespace
