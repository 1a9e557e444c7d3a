// The business-object frame and the key/value meta tables.
#include "data/func/func_base.h"

#include <functional>

#include "data/session/data_session.h"
#include "data/topics/func_topics_meta.h"
#include "platform/dataset/errors.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {
namespace {

using dataset::sdAscending;
using dataset::sdDescending;
using dataset::TFilter;
using dataset::TValue;

// Exposes the frame of the base to the tests.
class TProbe : public TVlxFuncBase {
  // Supplies the first part of the logged titles, as in TProbe.Run("a", "b").
  VLX_CLASS_NAME(TProbe)
 public:
  using TVlxFuncBase::TVlxFuncBase;
  // The -7 is the result for a body that was not run. No body in these tests returns it, so seeing
  // it proves that the body was skipped.
  int Run(const std::function<int()>& aBody) {
    return Frame<int>(Title(QStringLiteral("Run"), {QStringLiteral("a"), QStringLiteral("b")}), -7, aBody);
  }
};

class FuncFrameTest : public TFuncTest {
 protected:
  void SetUp() override {
    TFuncTest::SetUp();
    // Four rows belong to T1 and one to T2, so the filter on T1 hides exactly one.
    for (const char* key : {"k1", "k2", "k3", "k4"})
      Meta.Add({{"key", QString::fromUtf8(key)}, {"idtopic", QStringLiteral("T1")}});
    Meta.Add({{"key", QStringLiteral("k5")}, {"idtopic", QStringLiteral("T2")}});
    // The caller's state: only T1 rows, keys descending, third row current (k2).
    Meta.Clone->SetFilter(TFilter::Equal(QStringLiteral("idtopic"), TValue("T1")));
    Meta.Clone->SetFiltered(true);
    Meta.Clone->Sort({QStringLiteral("key")}, {sdDescending});
    // Comes last because the filter and the sort decide which row is third: descending, the
    // visible keys are k4, k3, k2, k1, so record 3 is k2.
    Meta.Clone->SetRecNo(3);
  }
  // Moves, filters and sorts the clone the other way.
  void Disturb() {
    // Changes every part that ExpectCallerState checks, so a frame that restores only some of them
    // is caught. Unfiltered and sorted by topic, the last row is k5 of T2, which the caller's
    // filter would not even show.
    Meta.Clone->SetFilter(TFilter::Equal(QStringLiteral("idtopic"), TValue("T2")));
    Meta.Clone->SetFiltered(false);
    Meta.Clone->Sort({QStringLiteral("idtopic"), QStringLiteral("key")}, {sdAscending, sdAscending});
    Meta.Clone->Last();
  }
  void ExpectCallerState() {
    // The filter and its on/off switch are separate state: one can come back without the other, so
    // both are checked.
    EXPECT_EQ(Meta.Clone->Filter(), TFilter::Equal(QStringLiteral("idtopic"), TValue("T1")));
    EXPECT_TRUE(Meta.Clone->Filtered());
    EXPECT_EQ(Meta.Clone->SortFieldNames(), QStringList{QStringLiteral("key")});
    EXPECT_EQ(Meta.Clone->SortDirections(), std::vector<dataset::TSortDirection>{sdDescending});
    EXPECT_EQ(Meta.Clone->RecNo(), 3);
    // Checks the row itself besides its number, since record 3 under another sort or filter would
    // be a different row.
    EXPECT_EQ(Meta.Clone->AsString(0), QStringLiteral("k2"));
  }
  TTestTable Meta{QStringLiteral("topicsmeta")};
};

TEST_F(FuncFrameTest, RestoresCursorFilterAndSortAfterTheBody) {
  // The probe gets a bare pointer to the clone, which Meta keeps owning.
  TProbe probe(vlx::data::RunDataSession(), Meta.Clone.get());
  // The body's result must come through the frame unchanged, not replaced by -7.
  EXPECT_EQ(probe.Run([&] {
    Disturb();
    return 5;
  }),
            5);
  ExpectCallerState();
  EXPECT_TRUE(LoggedTitles().isEmpty());
}

TEST_F(FuncFrameTest, RestoresAndLogsUnderTheTitleWhenTheBodyFails) {
  TProbe probe(vlx::data::RunDataSession(), Meta.Clone.get());
  // The frame restores and logs, then lets the exception go on to the caller; it does not turn a
  // failure into the empty result.
  EXPECT_THROW(probe.Run([&]() -> int {
    Disturb();
    throw dataset::EDatabaseError(QStringLiteral("boom"));
  }),
               dataset::EDatabaseError);
  ExpectCallerState();
  // A single entry: the frame logs the failure once, with each argument in quotes.
  EXPECT_EQ(LoggedTitles(), QStringList{QStringLiteral("TProbe.Run(\"a\", \"b\")")});
}

TEST_F(FuncFrameTest, AFailureDropsTheRowLeftInEditInsteadOfPostingIt) {
  TProbe probe(vlx::data::RunDataSession(), Meta.Clone.get());
  EXPECT_THROW(probe.Run([&]() -> int {
    // Leaves the clone in the middle of an insert when the exception comes. Restoring the sort or
    // the position could otherwise post the half-filled row as a side effect.
    Meta.Clone->Append();
    Meta.Clone->FieldByName(QStringLiteral("key")).SetAsString(QStringLiteral("half"));
    Meta.Clone->FieldByName(QStringLiteral("idtopic")).SetAsString(QStringLiteral("T1"));
    throw dataset::EDatabaseError(QStringLiteral("boom"));
  }),
               dataset::EDatabaseError);
  EXPECT_EQ(Meta.Clone->State(), dataset::dsBrowse);
  // Still the five rows from SetUp; a posted "half" row would make six.
  EXPECT_EQ(Meta.Source->RecordCount(), 5);
  ExpectCallerState();
}

TEST_F(FuncFrameTest, MissingOrClosedTableGivesTheEmptyResultWithoutRunningTheBody) {
  int runs = 0;
  // Counts its runs, so the check at the end covers all four calls at once.
  auto body = [&] { return ++runs; };
  TProbe none(vlx::data::RunDataSession(), nullptr);
  EXPECT_EQ(none.Run(body), -7);
  // A table object that exists but is closed must be treated like no table at all.
  Meta.Clone->Close();
  TProbe closed(vlx::data::RunDataSession(), Meta.Clone.get());
  EXPECT_EQ(closed.Run(body), -7);
  // Also while the state is locked: the body never runs on a closed table.
  closed.LockState();
  // Locking skips the saving and restoring of state, but not the check that there is an open
  // table.
  none.LockState();
  EXPECT_EQ(closed.Run(body), -7);
  EXPECT_EQ(none.Run(body), -7);
  EXPECT_EQ(runs, 0);
}

TEST_F(FuncFrameTest, WhileLockedTheBodyLeavesItsStateInForce) {
  TProbe probe(vlx::data::RunDataSession(), Meta.Clone.get());
  probe.LockState();
  probe.LockState();
  probe.UnlockState();
  // Locks are counted: two taken and one released leave 1, so the next run still restores nothing.
  EXPECT_EQ(probe.LockStateCount(), 1);
  probe.Run([&] {
    Disturb();
    return 0;
  });
  // Under the lock the changes made by Disturb outlast the operation. This lets a caller set up a
  // filter or sort in one call and use it in the next.
  EXPECT_FALSE(Meta.Clone->Filtered());
  EXPECT_EQ(Meta.Clone->SortFieldNames(), (QStringList{QStringLiteral("idtopic"), QStringLiteral("key")}));
  // Only one lock is left, so the other two calls are surplus. The count stops at 0; at -2 the
  // next two locks would have no effect.
  probe.UnlockState();
  probe.UnlockState();
  probe.UnlockState();
  EXPECT_EQ(probe.LockStateCount(), 0);
  // Unlocked again: the next operation restores what it found.
  probe.Run([&] {
    Meta.Clone->SetFiltered(true);
    return 0;
  });
  // The operation found the filter switched off, as Disturb had left it, and so switches it off
  // again.
  EXPECT_FALSE(Meta.Clone->Filtered());
  // A lock taken inside an operation keeps even the state saved before it.
  probe.Run([&] {
    probe.LockState();
    Meta.Clone->SetFiltered(true);
    return 0;
  });
  // The lock also counts when the operation ends, not just when it begins: the state was saved,
  // but it is not put back because the body took a lock meanwhile.
  EXPECT_TRUE(Meta.Clone->Filtered());
}

// ---- meta values ----

class FuncMetaTest : public TFuncTest {
 protected:
  // The tables are declared before the meta objects because members are initialized in that order,
  // and both objects take their clone's pointer. Meta finds a value by key alone, TopicMeta by
  // item id and key.
  TTestTable File{QStringLiteral("vlxmeta")};
  TTestTable Topics{QStringLiteral("topicsmeta")};
  TVlxMeta Meta{vlx::data::RunDataSession(), File.Clone.get()};
  TVlxTopicsMeta TopicMeta{vlx::data::RunDataSession(), Topics.Clone.get()};
  const QString T1 = QStringLiteral("T1");
};

TEST_F(FuncMetaTest, StringValuesLoseOneTrailingCrLfAndEmptyReadsAsDefault) {
  // Only one CR LF at the very end is dropped: "a\r\n\r\n" reads as "a\r\n". A value that is
  // nothing but CR LF stays whole, and a bare "\n" is kept. Empty text cannot be told from a
  // missing value, so it reads as the default.
  const struct {
    const char* Stored;
    const char* Read;
  } cases[] = {
      {"abc\r\n", "abc"}, {"\r\n", "\r\n"}, {"a\r\n\r\n", "a\r\n"}, {"ab", "ab"}, {"", "DEF"}, {"x\n", "x\n"},
  };
  // All cases write to the same key, so each one overwrites the last and a single row remains.
  for (const auto& c : cases) {
    Meta.SetItemMetaStringValue(QStringLiteral("k"), QString::fromUtf8(c.Stored));
    TopicMeta.SetItemMetaStringValue(T1, QStringLiteral("k"), QString::fromUtf8(c.Stored));
    EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("k"), QStringLiteral("DEF")), QString::fromUtf8(c.Read))
        << c.Stored;
    EXPECT_EQ(TopicMeta.GetItemMetaStringValue(T1, QStringLiteral("k"), QStringLiteral("DEF")),
              QString::fromUtf8(c.Read))
        << c.Stored;
  }
  // Written unchanged: the CR LF is only dropped on reading.
  EXPECT_EQ(File.Rows({QStringLiteral("value")}), QStringList{QStringLiteral("value=x\n")});
  EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("missing"), QStringLiteral("DEF")), QStringLiteral("DEF"));
  // The key exists, but only under T1; values of one item must not show up under another.
  EXPECT_EQ(TopicMeta.GetItemMetaStringValue(QStringLiteral("T2"), QStringLiteral("k"), QStringLiteral("DEF")),
            QStringLiteral("DEF"));
}

TEST_F(FuncMetaTest, KeysAndItemIdsMatchIgnoringCaseAndKeepTheirFirstSpelling) {
  Meta.SetItemMetaStringValue(QStringLiteral("foo"), QStringLiteral("1"));
  Meta.SetItemMetaStringValue(QStringLiteral("Foo"), QStringLiteral("2"));
  // The second write found the row of the first and replaced its value, but left the spelling of
  // the key alone. A match that respected case would have given two rows.
  EXPECT_EQ(File.Rows({QStringLiteral("key"), QStringLiteral("value")}),
            QStringList{QStringLiteral("key=foo;value=2")});
  EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("FOO"), {}), QStringLiteral("2"));

  TopicMeta.SetItemMetaStringValue(QStringLiteral("AB12"), QStringLiteral("Key"), QStringLiteral("1"));
  TopicMeta.SetItemMetaStringValue(QStringLiteral("ab12"), QStringLiteral("KEY"), QStringLiteral("2"));
  // The same key under another item id is a row of its own.
  TopicMeta.SetItemMetaStringValue(QStringLiteral("CD34"), QStringLiteral("key"), QStringLiteral("3"));
  EXPECT_EQ(
      Topics.Rows({QStringLiteral("idtopic"), QStringLiteral("key"), QStringLiteral("value")}),
      (QStringList{QStringLiteral("idtopic=AB12;key=Key;value=2"), QStringLiteral("idtopic=CD34;key=key;value=3")}));
  EXPECT_EQ(TopicMeta.GetItemMetaIntValue(QStringLiteral("Ab12"), QStringLiteral("kEy"), 0), 2);
  // An empty key or item id writes nothing.
  Meta.SetItemMetaStringValue(QString(), QStringLiteral("x"));
  TopicMeta.SetItemMetaStringValue(QString(), QStringLiteral("k"), QStringLiteral("x"));
  TopicMeta.SetItemMetaStringValue(T1, QString(), QStringLiteral("x"));
  // The counts are those from before the three writes with an empty key or id.
  EXPECT_EQ(File.Source->RecordCount(), 1);
  EXPECT_EQ(Topics.Source->RecordCount(), 2);
}

TEST_F(FuncMetaTest, BooleanValues) {
  Meta.SetItemMetaBoolValue(QStringLiteral("on"), true);
  Meta.SetItemMetaBoolValue(QStringLiteral("off"), false);
  EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("on"), {}), QStringLiteral("-1"));
  EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("off"), {}), QStringLiteral("0"));
  // The default passed is the opposite of the stored value, so falling back to it would fail the
  // test.
  EXPECT_TRUE(Meta.GetItemMetaBoolValue(QStringLiteral("on"), false));
  EXPECT_FALSE(Meta.GetItemMetaBoolValue(QStringLiteral("off"), true));

  // The third state stands for text that is neither a number nor true or false, where the caller's
  // default decides.
  enum { kTrue, kFalse, kDefault };
  const struct {
    const char* Text;
    int Reads;
  } cases[] = {{"TRUE", kTrue},   {"1", kTrue},   {"5", kTrue},      {"-1", kTrue},
               {"0.5", kTrue},    {"0", kFalse},  {"false", kFalse}, {"0.0", kFalse},
               {"yes", kDefault}, {"", kDefault}, {"1x", kDefault},  {"on", kDefault}};
  for (const auto& c : cases) {
    TopicMeta.SetItemMetaStringValue(T1, QStringLiteral("b"), QString::fromUtf8(c.Text));
    // Each text is read with both defaults, since one alone could agree by chance. "yes" follows
    // the default both times, while "0.5" is true both times because it is a number other than
    // zero.
    for (bool def : {false, true}) {
      const bool expected = c.Reads == kTrue ? true : c.Reads == kFalse ? false : def;
      EXPECT_EQ(TopicMeta.GetItemMetaBoolValue(T1, QStringLiteral("b"), def), expected) << c.Text << " default " << def;
    }
  }
}

TEST_F(FuncMetaTest, IntegerValues) {
  TopicMeta.SetItemMetaIntValue(T1, QStringLiteral("i"), -12);
  EXPECT_EQ(TopicMeta.GetItemMetaStringValue(T1, QStringLiteral("i"), {}), QStringLiteral("-12"));
  // The prefixes $, x and 0x mark hexadecimal: $1F is 1 * 16 + 15 = 31, and a sign may come before
  // it, so -$10 is -16. Leading spaces are accepted but trailing ones are not. 2147483647 is the
  // largest int that fits; a larger number gives the default and does not wrap around.
  const struct {
    const char* Text;
    int Reads;
  } cases[] = {{"42", 42},   {"  -7", -7},  {"+3", 3},
               {"$1F", 31},  {"x1F", 31},   {"X1f", 31},
               {"0x1F", 31}, {"-$10", -16}, {"2147483647", 2147483647},
               {"abc", 99},  {"1.5", 99},   {"99999999999", 99},
               {"7 ", 99},   {"", 99}};
  for (const auto& c : cases) {
    Meta.SetItemMetaStringValue(QStringLiteral("i"), QString::fromUtf8(c.Text));
    EXPECT_EQ(Meta.GetItemMetaIntValue(QStringLiteral("i"), 99), c.Reads) << c.Text;
  }
}

TEST(FuncMetaListTest, JoinQuotesItemsWithSpacesControlsQuotesOrBars) {
  // A quote inside an item is doubled and the item is put in quotes. A list holding one empty item
  // is written as two quotes, because empty text already stands for the empty list. With more
  // items the bars show the empty ones, as in a||b.
  const struct {
    QStringList Items;
    const char* Text;
  } cases[] = {
      {{"a b", "c"}, "\"a b\"|c"}, {{""}, "\"\""},       {{}, ""},
      {{"q\"x"}, "\"q\"\"x\""},    {{"p|q"}, "\"p|q\""}, {{"tab\tx", "nl\n"}, "\"tab\tx\"|\"nl\n\""},
      {{"a", "", "b"}, "a||b"},    {{"a", ""}, "a|"},    {{"", "a"}, "|a"},
      {{"ünï", "x"}, "ünï|x"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinMetaList(c.Items), QString::fromUtf8(c.Text)) << c.Text;
}

TEST(FuncMetaListTest, TheTwoReadersDifferOnlyForUnquotedSpaces) {
  // The strict reader splits only at bars, while the wide one also ends an unquoted item at a
  // space or tab. So "  a| b" keeps its spaces in the first and loses them in the second. Quotes
  // protect spaces and bars in both, and a quote that is never closed takes the rest of the text
  // as one item.
  const struct {
    const char* Text;
    QStringList Strict;
    QStringList Wide;
  } cases[] = {
      {"a b|c", {"a b", "c"}, {"a", "b", "c"}},
      {"\"a b\"|c", {"a b", "c"}, {"a b", "c"}},
      {"a|", {"a", ""}, {"a", ""}},
      {"a||b", {"a", "", "b"}, {"a", "", "b"}},
      {"\"x\"\"y\"|z", {"x\"y", "z"}, {"x\"y", "z"}},
      {"  a| b", {"  a", " b"}, {"a", "b"}},
      {"\"\"", {""}, {""}},
      {"\"open|end", {"open|end"}, {"open|end"}},
      {"a\tb", {"a\tb"}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitMetaListStrict(QString::fromUtf8(c.Text)), c.Strict) << c.Text;
    EXPECT_EQ(SplitMetaListWide(QString::fromUtf8(c.Text)), c.Wide) << c.Text;
  }
}

TEST(FuncMetaListTest, WrittenListsReadBackTheSameThroughBothReaders) {
  // Covers what the writer has to protect: spaces, bars, quotes and empty items. As it quotes each
  // item with a space, the one point on which the readers differ never arises in written lists.
  const QList<QStringList> lists = {
      {"a b", "c"}, {""}, {"a", "", "b"}, {"", ""}, {"q\"x", "p|q", " lead", "trail "}, {"a", ""}, {"x"},
  };
  for (const QStringList& list : lists) {
    const QString text = JoinMetaList(list);
    EXPECT_EQ(SplitMetaListStrict(text), list) << text.toStdString();
    EXPECT_EQ(SplitMetaListWide(text), list) << text.toStdString();
  }
}

TEST_F(FuncMetaTest, ListValuesUseTheReaderOfTheirBase) {
  const QStringList items = {QStringLiteral("a b"), QStringLiteral("c")};
  Meta.SetItemMetaListValue(QStringLiteral("l"), &items);
  TopicMeta.SetItemMetaListValue(T1, QStringLiteral("l"), &items);
  EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("l"), {}), QStringLiteral("\"a b\"|c"));
  EXPECT_EQ(Meta.GetItemMetaListValue(QStringLiteral("l"), nullptr), items);
  EXPECT_EQ(TopicMeta.GetItemMetaListValue(T1, QStringLiteral("l"), nullptr), items);

  // Stores the text without quotes to bring out the difference: Meta reads it strictly as two
  // items, while TopicMeta splits at the space as well and gets three.
  Meta.SetItemMetaStringValue(QStringLiteral("l"), QStringLiteral("a b|c"));
  TopicMeta.SetItemMetaStringValue(T1, QStringLiteral("l"), QStringLiteral("a b|c"));
  EXPECT_EQ(Meta.GetItemMetaListValue(QStringLiteral("l"), nullptr), items);
  EXPECT_EQ(TopicMeta.GetItemMetaListValue(T1, QStringLiteral("l"), nullptr),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  // The CR LF rule does not apply to lists.
  Meta.SetItemMetaStringValue(QStringLiteral("l"), QStringLiteral("x|y\r\n"));
  // Read as a string, this value would lose its final CR LF; as a list, the last item keeps it.
  EXPECT_EQ(Meta.GetItemMetaListValue(QStringLiteral("l"), nullptr),
            (QStringList{QStringLiteral("x"), QStringLiteral("y\r\n")}));
}

TEST_F(FuncMetaTest, ListDefaultsAreCopiedAndANullListWritesNothing) {
  QStringList defaults = {QStringLiteral("d1"), QStringLiteral("d2")};
  QStringList read = Meta.GetItemMetaListValue(QStringLiteral("none"), &defaults);
  EXPECT_EQ(read, defaults);
  // Changes the returned list to show that the caller's defaults are not touched through it.
  read << QStringLiteral("more");
  EXPECT_EQ(defaults.size(), 2);
  EXPECT_TRUE(TopicMeta.GetItemMetaListValue(T1, QStringLiteral("none"), nullptr).isEmpty());

  Meta.SetItemMetaStringValue(QStringLiteral("l"), QStringLiteral("s"));
  Meta.SetItemMetaListValue(QStringLiteral("l"), nullptr);
  // A null list means there is nothing to write, so the earlier value is still there.
  EXPECT_EQ(Meta.GetItemMetaListValue(QStringLiteral("l"), &defaults), QStringList{QStringLiteral("s")});
  const QStringList empty;
  Meta.SetItemMetaListValue(QStringLiteral("l"), &empty);
  // An empty list, unlike a null one, is written. It is stored as empty text, which reads as the
  // default, so an empty list does not survive being stored.
  EXPECT_EQ(Meta.GetItemMetaListValue(QStringLiteral("l"), &defaults), defaults);
}

TEST_F(FuncMetaTest, DeleteAllKeysForItemIdRemovesOnlyThatItemsRowsAndKeepsTheCallersFilter) {
  // The ids with quotes would break or widen a filter put together as text, so they show that the
  // id is compared as a plain value.
  for (const char* id : {"T1", "T1", "T2", "A'B", "A'B\" OR 1=1", "t1"})
    Topics.Add({{"idtopic", QString::fromUtf8(id)}, {"key", QStringLiteral("k")}});
  // The caller's filter shows only T2, yet the deletion has to reach the T1 rows that it hides.
  Topics.Clone->SetFilter(TFilter::Equal(QStringLiteral("idtopic"), TValue("T2")));
  Topics.Clone->SetFiltered(true);

  TopicMeta.DeleteAllKeysForItemId(QStringLiteral("   "));
  TopicMeta.DeleteAllKeysForItemId(QString());
  EXPECT_EQ(Topics.Source->RecordCount(), 6);
  // The id is trimmed before the comparison; the two blank ids above come to nothing that way and
  // delete no row.
  TopicMeta.DeleteAllKeysForItemId(QStringLiteral(" T1 "));
  TopicMeta.DeleteAllKeysForItemId(QStringLiteral("A'B"));
  // Of six rows, two T1 rows and one A'B row are gone. The row t1 stays: unlike the value lookups,
  // this deletion respects case.
  EXPECT_EQ(Topics.Rows({QStringLiteral("idtopic")}),
            (QStringList{QStringLiteral("idtopic=T2"), QStringLiteral("idtopic=A'B\" OR 1=1"),
                         QStringLiteral("idtopic=t1")}));
  EXPECT_TRUE(Topics.Clone->Filtered());
  // The caller's filter is in force again and shows the single T2 row.
  EXPECT_EQ(Topics.Clone->RecordCount(), 1);
}

TEST_F(FuncMetaTest, AFailedWriteIsCancelledLoggedAndRaised) {
  // Too long for the key field, so the write fails without the refusing rules.
  const QString longKey(300, u'k');
  EXPECT_THROW(Meta.SetItemMetaStringValue(longKey, QStringLiteral("v")), dataset::EDatabaseError);
  EXPECT_EQ(File.Clone->State(), dataset::dsBrowse);
  EXPECT_EQ(File.Source->RecordCount(), 0);
  // Two entries for one failure: the string setter calls the raw one, and each has its own frame.
  // The inner one logs first as the exception passes outwards.
  EXPECT_EQ(LoggedTitles(),
            (QStringList{QStringLiteral("TVlxMeta.SetItemMetaRawValue(\"%1\", \"v\")").arg(longKey),
                         QStringLiteral("TVlxMeta.SetItemMetaStringValue(\"%1\", \"v\")").arg(longKey)}));

  LoggedTitles().clear();
  // Written before refusal is switched on, so there is a stored 1 that the failed write must leave
  // in place.
  TopicMeta.SetItemMetaIntValue(T1, QStringLiteral("n"), 1);
  Topics.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(TopicMeta.SetItemMetaIntValue(T1, QStringLiteral("n"), 2), dataset::EDatabaseError);
  EXPECT_THROW(TopicMeta.DeleteAllKeysForItemId(T1), dataset::EDatabaseError);
  EXPECT_EQ(Topics.Clone->State(), dataset::dsBrowse);
  // The deletion filters the clone for its own use, and a failure must not leave that filter
  // behind.
  EXPECT_FALSE(Topics.Clone->Filtered());
  EXPECT_EQ(Topics.Rows({QStringLiteral("value")}), QStringList{QStringLiteral("value=1")});
  // Searches the list instead of comparing it whole, because the nested setters log titles of
  // their own. This title names the item and the key but not the value.
  EXPECT_TRUE(LoggedTitles().contains(QStringLiteral("TVlxTopicsMeta.SetItemMetaIntValue(\"T1\", \"n\")")));
  EXPECT_TRUE(LoggedTitles().contains(QStringLiteral("TVlxTopicsMeta.DeleteAllKeysForItemId(\"T1\")")));

  // A password that fails to be written is never in the log.
  LoggedTitles().clear();
  // Changes are still refused, so this write fails as well. The value is masked in the titles of
  // the inner and the outer frame alike.
  EXPECT_THROW(TopicMeta.SetItemMetaStringValue(T1, QStringLiteral("PdfOwnerPwd"), QStringLiteral("s3cret")),
               dataset::EDatabaseError);
  // Without this check the loop would pass on an empty list and prove nothing.
  ASSERT_FALSE(LoggedTitles().isEmpty());
  for (const QString& title : LoggedTitles()) {
    EXPECT_FALSE(title.contains(QStringLiteral("s3cret"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("\"********\""))) << title.toStdString();
  }
}

TEST_F(FuncMetaTest, WithoutAnOpenProjectReadsGiveDefaultsAndWritesDoNothing) {
  Meta.SetItemMetaStringValue(QStringLiteral("k"), QStringLiteral("stored"));
  TopicMeta.SetItemMetaStringValue(T1, QStringLiteral("k"), QStringLiteral("stored"));
  // Only the clones are closed. The source tables stay open, so Rows can still show below that
  // nothing was written.
  File.Clone->Close();
  Topics.Clone->Close();
  const QStringList defaults = {QStringLiteral("d")};
  EXPECT_EQ(Meta.GetItemMetaStringValue(QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
  EXPECT_TRUE(Meta.GetItemMetaBoolValue(QStringLiteral("k"), true));
  EXPECT_EQ(TopicMeta.GetItemMetaIntValue(T1, QStringLiteral("k"), 4), 4);
  EXPECT_EQ(TopicMeta.GetItemMetaListValue(T1, QStringLiteral("k"), &defaults), defaults);
  Meta.SetItemMetaStringValue(QStringLiteral("k"), QStringLiteral("new"));
  TopicMeta.SetItemMetaBoolValue(T1, QStringLiteral("k"), true);
  TopicMeta.DeleteAllKeysForItemId(T1);
  EXPECT_EQ(File.Rows({QStringLiteral("value")}), QStringList{QStringLiteral("value=stored")});
  EXPECT_EQ(Topics.Rows({QStringLiteral("value")}), QStringList{QStringLiteral("value=stored")});
  // Having no open project is an ordinary state, so neither the reads nor the writes log a
  // failure.
  EXPECT_TRUE(LoggedTitles().isEmpty());
}

TEST(FuncMetaIdFieldTest, EachMetaObjectNamesItsItemIdField) {
  // No table is needed: the field name depends on the class alone.
  EXPECT_EQ(TVlxTopicsMeta(vlx::data::RunDataSession(), nullptr).GetItemIdFieldName(), QStringLiteral("idtopic"));
  EXPECT_EQ(TVlxLibraryItemsMeta(vlx::data::RunDataSession(), nullptr).GetItemIdFieldName(),
            QStringLiteral("idlibraryitem"));
}

}  // namespace
}  // namespace vlx::data::test
