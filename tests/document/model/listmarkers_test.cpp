// List markers: counting, level rules, marker texts and the stored marker list.
#include "document/formats/zvf/markerzvf.h"
#include "document/model/zvlistmarkers.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

// A sheet with one list style of the given level types; markers owned by the fixture.
class ListMarkers : public ::testing::Test {
 protected:
  // Appends a list style whose levels all share one pattern. Since SetUp empties the sheet, the
  // first call in a test makes list number 0 and the second makes list number 1, and these are the
  // numbers Add expects. The returned reference lets a test adjust single levels before it counts.
  TZVListInfo& MakeList(std::initializer_list<TZVListType> aTypes, const QString& aPattern = QStringLiteral("%s.")) {
    TZVListInfo& list = sheet.ListStyles().Add();
    for (TZVListType t : aTypes) {
      TZVListLevel& l = list.AddLevel();
      l.ListType = t;
      l.FormatString = aPattern;
    }
    return list;
  }
  void SetUp() override { sheet.ListStyles().Clear(); }
  TZVMarker& Add(int aListNo, int aLevel, bool aReset = false, int aStartFrom = 1) {
    // The constructor takes the start number before the reset flag, the other way round from this
    // helper's own parameters. The marker list keeps only the plain pointer, so the object has to
    // stay in `owned` for as long as it is listed.
    owned.push_back(std::make_unique<TZVMarker>(aListNo, aLevel, aStartFrom, aReset));
    markers.Add(owned.back().get());
    return *owned.back();
  }
  std::vector<int> Counters() const {
    std::vector<int> r;
    for (int i = 0; i < markers.Count(); ++i) r.push_back(markers[i]->Counter);
    return r;
  }
  TZVStyle sheet;
  TZVMarkerList markers;
  std::vector<std::unique_ptr<TZVMarker>> owned;
};

TEST_F(ListMarkers, CountsAndRestarts) {
  MakeList({TZVListType::zvlstDecimal});
  Add(0, 0);
  TZVMarker& second = Add(0, 0);
  Add(0, 0);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(markers[2]->DisplayString, QStringLiteral("3."));
  // The reset turns the second marker from a follower into a new start: from index 1 on the
  // numbers become 5 and 6, while marker 0 lies before the recount and keeps its 1.
  second.Reset = true;
  second.StartFrom = 5;
  markers.RecalcCounters(1, sheet, false);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 5, 6}));
}

TEST_F(ListMarkers, LevelResetAndDeeperLevels) {
  TZVListInfo& list = MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstDecimal});
  // Each level has its own count, so the last marker goes on from the first one across the two
  // deeper markers between them: levels 0, 1, 1, 0 give 1, 1, 2, 2.
  for (int lev : {0, 1, 1, 0}) Add(0, lev);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 2, 2}));
  Add(0, 1);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[4]->Counter, 1);  // restarted after the level-0 marker
  // A plain assignment, not `|=`, so the level reset that caused the restart above is dropped. The
  // level-0 marker in between no longer matters and the count goes on from markers[2]: 2 + 1 = 3.
  list.Level(1).Options = zvloContinuous;
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[4]->Counter, 3);  // continues its level

  // A deeper marker before every marker of the level makes it the level's second item.
  markers.Clear();
  // This lone level-1 marker stands for an unseen first item of level 0, which is why the marker
  // after it counts as 2 and not as 1.
  Add(0, 1);
  Add(0, 0);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[1]->Counter, 2);
}

TEST_F(ListMarkers, OtherListsAndDamagedListNumbers) {
  MakeList({TZVListType::zvlstDecimal});
  MakeList({TZVListType::zvlstLowerAlpha});
  Add(0, 0);
  Add(1, 0);
  Add(7, 0);  // no such list style: no level information, nothing raises
  Add(-1, 0);
  Add(0, 0);
  Add(1, 0);
  // With true as the last argument every list is recounted, not just the one of the marker at the
  // index. Lists 0 and 1 interleave without disturbing each other, and the markers of lists 7 and
  // -1 get counter 0 and an empty text.
  markers.RecalcCounters(0, sheet, true);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 0, 0, 2, 2}));
  EXPECT_EQ(markers[5]->DisplayString, QStringLiteral("b."));
  EXPECT_TRUE(markers[2]->DisplayString.isEmpty());
  // A full recount starting at a marker without list still covers the others.
  markers[0]->Reset = true;
  markers[0]->StartFrom = 10;
  // The marker of list -1 now stands in the list twice, at 0 and at 4. The marker at the start
  // index names no usable list, so the recount has to take the lists from the others. The former
  // first marker, now at index 1, restarts at 10.
  markers.Insert(0, owned[3].get());
  markers.RecalcCounters(0, sheet, true);
  EXPECT_EQ(markers[1]->Counter, 10);
}

TEST_F(ListMarkers, MultiLevelTexts) {
  // Place `%n:s` takes the number of level n, written in that level's own type, so one text can
  // mix Roman, decimal and letter numbers.
  TZVListInfo& list = MakeList({TZVListType::zvlstUpperRoman, TZVListType::zvlstDecimal, TZVListType::zvlstLowerAlpha},
                               QStringLiteral("%0:s.%1:s."));
  list.Level(0).FormatString = QStringLiteral("%0:s.");
  list.Level(2).FormatString = QStringLiteral("%0:s-%1:s-%2:s");
  // The first level-1 marker takes this number, which gives "II.4.": two level-0 markers make II,
  // and the 4 comes from here.
  list.Level(1).StartFrom = 4;
  Add(0, 0);
  Add(0, 0);
  Add(0, 1);
  Add(0, 2);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[1]->DisplayString, QStringLiteral("II."));
  EXPECT_EQ(markers[2]->DisplayString, QStringLiteral("II.4."));
  EXPECT_EQ(markers[3]->DisplayString, QStringLiteral("II-4-a"));

  // Legal style writes the numbers of the upper levels in decimal, so II turns into 2. No counter
  // changes, so rebuilding the texts is enough and no recount is needed.
  list.Level(1).Options |= zvloLegalStyleNumbering;
  markers.RecalcDisplayStrings(sheet);
  EXPECT_EQ(markers[2]->DisplayString, QStringLiteral("2.4."));

  // Level 2 straight under level 0: level 1's place shows its StartFrom.
  markers.Clear();
  Add(0, 0);
  Add(0, 2);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[1]->DisplayString, QStringLiteral("I-4-a"));
}

TEST_F(ListMarkers, PatternsAreSubstitutedOnly) {
  TZVListInfo& list = MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstBullet});
  // A pattern is text with places for strings, not a format for a C-style formatter. These three
  // sequences are no such places and come out unchanged, and the counter appears nowhere.
  list.Level(0).FormatString = QStringLiteral("%d%n%x");
  // A bullet has no number, so its place is filled with nothing and the text is empty. A pattern
  // without a place, such as the "-" set below, is shown as it stands.
  list.Level(1).FormatString = QStringLiteral("%s");
  Add(0, 0);
  Add(0, 1);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[0]->DisplayString, QStringLiteral("%d%n%x"));
  EXPECT_TRUE(markers[1]->DisplayString.isEmpty());
  list.Level(1).FormatString = QStringLiteral("-");
  markers.RecalcDisplayStrings(sheet);
  EXPECT_EQ(markers[1]->DisplayString, QStringLiteral("-"));
}

TEST_F(ListMarkers, LevelsBeyondTheArgumentPlaces) {
  TZVListInfo& list = MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstDecimal});
  list.Level(1).FormatString = QStringLiteral("%0:s/%255:s");
  Add(0, 0);
  // The style has two levels but the marker claims level 300. It is shown with the pattern of the
  // last level, its stored Level is not corrected, and even place 255 yields a number.
  TZVMarker& deep = Add(0, 300);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(deep.Level, 300);
  EXPECT_EQ(deep.DisplayString, QStringLiteral("1/1"));
}

TEST_F(ListMarkers, LockedRecountRunsOnce) {
  MakeList({TZVListType::zvlstDecimal});
  markers.LockRecalc();
  for (int i = 0; i < 3; ++i) {
    // The counter is set by hand so that a recount running in spite of the lock would show.
    Add(0, 0).Counter = 0;
    // The requests come for indexes 0, 1 and 2. The recount after the lock must start early enough
    // to number all three markers, not just the one of the latest request.
    markers.RecalcCounters(markers.Count() - 1, sheet, false);
  }
  EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
  // Locks nest. This makes two, the first unlock leaves one and changes nothing, and the second
  // unlock runs the recount.
  markers.LockRecalc();
  markers.UnlockRecalc(sheet);
  EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0}));
  markers.UnlockRecalc(sheet);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ListMarkers, ParentsAlongThePreviousList) {
  MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstDecimal}, QStringLiteral("%0:s.%1:s"));
  TZVMarkerList before;
  TZVMarker outer(0, 0, 1, false);
  // This outer list is not recounted here, so its number is set by hand. The same 3 must turn up
  // in the text "3.1" below.
  outer.Counter = 3;
  before.Add(&outer);
  // The link makes `before` the part of the numbering that precedes `markers`, so a search that
  // finds no parent down to index 0 goes on there.
  markers.PrevMarkerList = &before;
  Add(0, 1);
  int parent = 0;
  TZVMarkerList* parentList = nullptr;
  // The last two arguments are results: the parent's index and the list that index refers to.
  // Index 0 therefore means the outer marker in `before`, not the marker the search started from.
  EXPECT_TRUE(markers.FindParentMarker(0, nullptr, parent, parentList));
  EXPECT_EQ(parentList, &before);
  EXPECT_EQ(parent, 0);
  markers.RecalcCounters(0, sheet, false);
  EXPECT_EQ(markers[0]->DisplayString, QStringLiteral("3.1"));
  // The outer marker has no marker before it and its list has no previous list, so the search
  // fails and sets the index to -1.
  EXPECT_FALSE(before.FindParentMarker(0, nullptr, parent, parentList));
  EXPECT_EQ(parent, -1);
}

TEST_F(ListMarkers, RecountFromAnyIndexGivesTheSameNumbers) {
  // Levels of list 0 (list 1 interleaved where negative: -1 is list 1 level 0), the options of
  // list 0's levels, and the texts. A recount from any index, after the later markers were
  // spoiled, must give the texts of a full recount.
  struct Case {
    std::vector<int> Levels;
    // One value for all three levels. The second row has no level reset and ends in 2.3, because
    // level 1 goes on from 1.2; the first row has it and ends in 3.1.
    quint8 Options;
    const char* Texts;
  } const cases[] = {
      {{0, 0, 1, 1, 0, 1}, zvloContinuous | zvloLevelReset, "1|2|2.1|2.2|3|3.1"},
      {{0, 1, 1, 0, 1}, zvloContinuous, "1|1.1|1.2|2|2.3"},
      {{1, 1, 0, 1}, zvloContinuous | zvloLevelReset, "1.1|1.2|2|2.1"},
      {{1, 0, 0}, zvloContinuous | zvloLevelReset, "1.1|2|3"},
      {{2, 0, 2, 1, 2}, zvloContinuous | zvloLevelReset, "1.1.1|2|2.1.1|2.1|2.1.1"},
      {{0, -1, 1, -1, 1, 0, -1, 1}, zvloContinuous | zvloLevelReset, "1|a.|1.1|b.|1.2|2|c.|2.1"},
      {{2, 1, 2, 0, 2}, zvloContinuous, "1.1.1|1.2|1.2.2|2|2.1.3"},
  };
  for (const auto& c : cases) {
    sheet.ListStyles().Clear();
    TZVListInfo& list = MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstDecimal, TZVListType::zvlstDecimal},
                                 QStringLiteral("%0:s.%1:s.%2:s"));
    list.Level(0).FormatString = QStringLiteral("%0:s");
    list.Level(1).FormatString = QStringLiteral("%0:s.%1:s");
    for (int l = 0; l < 3; ++l) list.Level(l).Options = c.Options;
    MakeList({TZVListType::zvlstLowerAlpha});
    // Cleared before `owned`, because the list holds plain pointers to the objects that
    // `owned.clear()` frees.
    markers.Clear();
    owned.clear();
    for (int lev : c.Levels) lev < 0 ? Add(1, 0) : Add(0, lev);
    const auto texts = [this] {
      QStringList r;
      for (int i = 0; i < markers.Count(); ++i) r << markers[i]->DisplayString;
      return r.join(u'|');
    };
    markers.RecalcCounters(0, sheet, true);
    EXPECT_EQ(texts(), QString::fromLatin1(c.Texts)) << c.Texts;
    for (int from = 1; from < markers.Count(); ++from)
      for (bool all : {false, true}) {
        for (int i = from; i < markers.Count(); ++i) {
          // Markers before `from` keep their right numbers, as the recount has to pick up from
          // them. One that read a later marker instead would carry the 99 into a text.
          markers[i]->Counter = 99;
          markers[i]->DisplayString.clear();
        }
        markers.RecalcCounters(from, sheet, all);
        if (!all) {
          // Only the list of the marker at from is recounted: count the other list too.
          for (int i = from; i < markers.Count(); ++i)
            if (markers[i]->ListNo != markers[from]->ListNo) {
              // One call is enough: it starts at the second list's first marker from `from` on and
              // covers the rest of that list. In the sixth row with `from` 1, list 1 is counted
              // from index 1 and list 0 from index 2.
              markers.RecalcCounters(i, sheet, false);
              break;
            }
        }
        EXPECT_EQ(texts(), QString::fromLatin1(c.Texts)) << c.Texts << " from " << from;
      }
    // Builds the texts from the stored counters alone, so it also shows that the last recount left
    // the counters right.
    markers.RecalcDisplayStrings(sheet);
    EXPECT_EQ(texts(), QString::fromLatin1(c.Texts)) << c.Texts;
  }
}

TEST_F(ListMarkers, CountersWrapAroundAtTheLargestNumber) {
  // Levels of the markers ("R" restarts at the largest number), the first level's start, and the
  // counters, counted forward from the first marker and backwards from the last one.
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* Name;
    std::vector<const char*> Markers;
    // Start number of level 0 only. In "deeper marker first" the unseen first item takes kMax, so
    // the level-0 marker is the second item and wraps to kMin.
    int StartFrom;
    std::vector<int> Counters;
  } const cases[] = {
      {"level start", {"0", "0", "0"}, kMax, {kMax, kMin, kMin + 1}},
      {"restart", {"0", "0R", "0"}, 1, {1, kMax, kMin}},
      {"deeper marker first", {"1", "1", "0"}, kMax, {1, 2, kMin}},
      {"below zero", {"0", "0"}, -1, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sheet.ListStyles().Clear();
    MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstDecimal}).Level(0).StartFrom = c.StartFrom;
    markers.Clear();
    owned.clear();
    // For a one-letter entry m[1] is the closing null, so no reset is set. Each marker gets kMax
    // as its start number, but it counts only with a reset: the last row still gives -1 and 0.
    for (const char* m : c.Markers) Add(0, m[0] - '0', m[1] == 'R', kMax);
    markers.RecalcCounters(0, sheet, false);
    EXPECT_EQ(Counters(), c.Counters);
    const int last = markers.Count() - 1;
    // Counting from the last index must derive its number from the markers before it, including
    // any wrap, and replace the 99.
    markers[last]->Counter = 99;
    markers.RecalcCounters(last, sheet, false);
    EXPECT_EQ(Counters(), c.Counters);
    EXPECT_EQ(markers[last]->DisplayString, QString::number(c.Counters.back()) + u'.');
  }
}

TEST_F(ListMarkers, IndexesFollowInsertsAndDeletes) {
  // Inserts at one place use up the room between neighbours; indexes must stay right.
  std::vector<const TZVMarker*> model;
  for (int i = 0; i < 120; ++i) {
    owned.push_back(std::make_unique<TZVMarker>(0, 0, 1, false));
    // After the first two, an insert goes to the front when i is divisible by 3 and to index 1
    // otherwise, so the space around the front marker is split again and again.
    const int at = i < 2 ? i : (i % 3 == 0 ? 0 : 1);
    markers.Insert(at, owned.back().get());
    model.insert(model.begin() + at, owned.back().get());
  }
  // Covers front, middle and back: two deletes leave 118 markers, which makes 117 the last index.
  // 115 remain at the end.
  for (int at : {5, 0, 117, 60, 60}) {
    markers.Delete(at);
    model.erase(model.begin() + at);
  }
  // Indexes just outside the range must change nothing; the count compared below would show a lost
  // marker.
  markers.Delete(-1);
  markers.Delete(markers.Count());
  ASSERT_EQ(markers.Count(), static_cast<int>(model.size()));
  for (std::size_t i = 0; i < model.size(); ++i) {
    EXPECT_EQ(markers[static_cast<int>(i)], model[i]);
    EXPECT_EQ(markers.IndexOf(model[i]), static_cast<int>(i));
  }
  int absent = 0;
  // Deleting takes a marker out of the list without freeing it, so all 120 objects can still be
  // asked for and exactly the five deleted ones are absent.
  for (const auto& m : owned) absent += markers.Contains(m.get()) ? 0 : 1;
  EXPECT_EQ(absent, 5);

  // A marker added twice is found at its first place, and still after a delete.
  markers.Clear();
  markers.Add(owned[0].get());
  markers.Add(owned[1].get());
  markers.Add(owned[0].get());
  EXPECT_EQ(markers.IndexOf(owned[0].get()), 0);
  markers.Delete(0);
  EXPECT_EQ(markers.IndexOf(owned[0].get()), 1);
  EXPECT_EQ(markers.IndexOf(owned[2].get()), -1);
}

TEST_F(ListMarkers, StoredForm) {
  MakeList({TZVListType::zvlstDecimal});
  Add(0, 0);
  Add(0, 0, true, 5);
  markers.RecalcCounters(0, sheet, false);
  const QByteArray bare = markers.SaveToBytes(2, false);
  EXPECT_EQ(bare.size(), 42);
  // The size prefix takes four bytes, lowest first, and does not count itself: 0x2a is 42, the
  // length of the bare form.
  const QByteArray sized = markers.SaveToBytes(2, true);
  EXPECT_EQ(sized.size(), 46);
  EXPECT_EQ(sized.left(4), QByteArray::fromHex("2a000000"));
  EXPECT_EQ(markers.SaveToBytes(1, false).size(), 25);

  // The counters are part of the stored form, so the loaded 5 is there without a recount.
  const auto loaded = TZVMarkerList::LoadText(markers.SaveText(2));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(loaded[1]->Reset);
  EXPECT_EQ(loaded[1]->StartFrom, 5);
  EXPECT_EQ(loaded[1]->Counter, 5);
  EXPECT_EQ(loaded[0]->ListNo, 0);
  EXPECT_TRUE(markers.SaveText(2).endsWith(QStringLiteral("\r\n")));

  // A count beyond the bytes, or a cut-off record, gives no markers.
  QByteArray damaged = bare;
  // Byte 4 lies in the stored count, so the data now claims far more markers than its 42 bytes can
  // hold.
  damaged[4] = 100;
  EXPECT_TRUE(TZVMarkerList::LoadBinary(damaged).empty());
  EXPECT_TRUE(TZVMarkerList::LoadBinary(bare.left(30)).empty());
  EXPECT_TRUE(TZVMarkerList::LoadBinary(QByteArray()).empty());
}

TEST_F(ListMarkers, ZvfTailAndPlainText) {
  TZVListInfo& list = MakeList({TZVListType::zvlstDecimal, TZVListType::zvlstPicture});
  list.SetStyleName(QStringLiteral("My \"Num\" list"));
  TZVMarker& m = Add(0, 0, true, 4);
  markers.RecalcCounters(0, sheet, false);
  // The tail holds list, level, start number and reset flag. With names asked for, the quoted
  // style name replaces the list number and each quote inside it is doubled.
  EXPECT_EQ(ZvfMarkerHeaderTail(m, sheet, false), QByteArray("0 0 4 1"));
  const QByteArray named = ZvfMarkerHeaderTail(m, sheet, true);
  EXPECT_EQ(named, QByteArray("\"My \"\"Num\"\" list\" 0 4 1"));
  TZVMarker damaged(9, 0, 1, false);
  EXPECT_EQ(ZvfMarkerHeaderTail(damaged, sheet, true), QByteArray("9 0 1 0"));  // no such list: the number

  // In these tails any nonzero last number means a reset, as the 7 shows. An unknown name falls
  // back to list 0, while the numbers 3 and -1 are taken over without a check against the sheet.
  struct Case {
    const char* Tail;
    bool Ok;
    int ListNo, Level, StartFrom;
    bool Reset, Named;
  } const cases[] = {
      {"0 0 4 1", true, 0, 0, 4, true, false},           {"\"My \"\"Num\"\" list\" 1 2 7", true, 0, 1, 2, true, true},
      {"\"Unknown\" 1 2 0", true, 0, 1, 2, false, true}, {"3 -1 5 0", true, 3, -1, 5, false, false},
      {"0 1 2", false, 0, 1, 2, false, false},           {"x 1 2 3", false, -1, -1, 1, false, false},
  };
  sheet.ListStyles().Add().SetStyleName(QStringLiteral("Other"));
  for (const auto& c : cases) {
    TZVMarker r;
    bool named = false;
    const char* p = c.Tail;
    EXPECT_EQ(ReadZvfMarkerHeaderTail(p, r, sheet, true, named), c.Ok) << c.Tail;
    // For the two tails that must fail, one a number short and one starting with neither a number
    // nor a quote, only the result is compared and the other columns are ignored.
    if (!c.Ok) continue;
    EXPECT_EQ(r.ListNo, c.ListNo) << c.Tail;
    EXPECT_EQ(r.Level, c.Level) << c.Tail;
    EXPECT_EQ(r.StartFrom, c.StartFrom) << c.Tail;
    EXPECT_EQ(r.Reset, c.Reset) << c.Tail;
    EXPECT_EQ(named, c.Named) << c.Tail;
  }

  EXPECT_EQ(MarkerAsText(m, sheet, false), QStringLiteral("4. "));
  // A picture cannot be written as text, so its level gives a star. A marker whose list does not
  // exist gives nothing, not even the space.
  TZVMarker pic(0, 1, 1, false);
  EXPECT_EQ(MarkerAsText(pic, sheet, false), QStringLiteral("* "));
  EXPECT_TRUE(MarkerAsText(damaged, sheet, false).isEmpty());
}

}  // namespace
}  // namespace vlx::model
