// Item registry, option setters, the options byte, extra properties, copying and live spelling.
#include <gtest/gtest.h>

#include <barrier>
#include <latch>
#include <set>
#include <thread>

#include "document/model/zvdata.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/sanitizer.h"

using namespace vlx::model;
using O = TZVItemOption;

namespace {

// Gives back the text of the EZediVeruError that the callable raises, or a null string when it
// returns normally. An exception of another type is not caught here and fails the test that made
// the call.
QString RaisedMessage(const std::function<void()>& aFn) {
  try {
    aFn();
  } catch (const EZediVeruError& e) {
    return e.Message();
  }
  return {};
}

// A kind of the program's own, registered by the tests.
class TProgramItem : public TZVNonTextItemInfo {
 public:
  using TZVNonTextItemInfo::TZVNonTextItemInfo;
  // Lets an item reproduce its own kind through a base pointer, bound to the document passed in
  // rather than to its own.
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* d) const override {
    return std::make_unique<TProgramItem>(d);
  }
  QString ItemClassName() const override { return QStringLiteral("TProgramItem"); }
};

// The function-local static gives the class object one address for the whole run. That matters
// because the registry hands back a pointer to this very object, which the tests compare with
// &ProgramClass().
const TZVItemClass& ProgramClass() {
  static const TZVItemClass c{QStringLiteral("TProgramItem"),
                              [](TCustomZVData* d) { return std::make_unique<TProgramItem>(d); }};
  return c;
}

// Builds the same TProgramItem as ProgramClass but is a separate object with another name, so it
// can stand for a different class that asks for a number already in use.
const TZVItemClass& OtherClass() {
  static const TZVItemClass c{QStringLiteral("TOtherItem"),
                              [](TCustomZVData* d) { return std::make_unique<TProgramItem>(d); }};
  return c;
}

const char kTaken[] = "Can't register ZediVeru item type - this StyleNo is already registered";

TEST(ItemRegistry, RefusesReservedAndTakenNumbersAndKeepsTheAskedNumber) {
  // -9 is refused with the same message as -1, although no class stands behind it: the lookup two
  // lines on gives null. Reserved numbers are thus closed to registration even where nothing can
  // be created for them.
  EXPECT_EQ(RaisedMessage([] { RegisterItemClass(-9, ProgramClass()); }), kTaken);
  EXPECT_EQ(RaisedMessage([] { RegisterItemClass(-1, ProgramClass()); }), kTaken);
  EXPECT_EQ(RegisteredItemClass(-9), nullptr);

  // One class under two numbers (as the program registers its kinds); the same again is a no-op.
  RegisterItemClass(-120, ProgramClass());
  RegisterItemClass(-130, ProgramClass());
  RegisterItemClass(-120, ProgramClass());
  // A second class for a taken number raises, and the refusal must leave the first registration in
  // place, as the next line checks.
  EXPECT_EQ(RaisedMessage([] { RegisterItemClass(-120, OtherClass()); }), kTaken);
  EXPECT_EQ(RegisteredItemClass(-120), &ProgramClass());

  // Both numbers build the same C++ type, so StyleNo is what tells the items apart. It has to be
  // the number asked for, not one fixed in the class.
  for (int no : {-120, -130}) {
    auto item = CreateItemByStyleNo(no, nullptr);
    ASSERT_TRUE(dynamic_cast<TProgramItem*>(item.get())) << no;
    EXPECT_EQ(item->StyleNo, no);
  }
  // Unregistering goes by class, not by number: one call frees both -120 and -130. It also keeps
  // the registrations from reaching later tests, since the registry outlives this one.
  UnregisterItemClass(ProgramClass());
  EXPECT_EQ(RegisteredItemClass(-120), nullptr);
  EXPECT_EQ(RegisteredItemClass(-130), nullptr);
  EXPECT_EQ(CreateItemByStyleNo(-130, nullptr), nullptr);
  UnregisterItemClass(OtherClass());  // unknown: nothing happens
}

TEST(ItemRegistry, BuiltInsComeBeforeTheRegistry) {
  // Registering -10 does not raise, although a built-in kind uses that number. The -10 row in the
  // table below then shows that creation still picks the built-in TZVHotGraphicItemInfo.
  RegisterItemClass(-10, ProgramClass());
  struct Case {
    int StyleNo;
    const std::type_info* Type;
  };
  // The 5 stands for a non-negative style number, which gives a text item; the negative numbers
  // each select a kind of their own.
  const Case cases[] = {
      {5, &typeid(TZVTextItemInfo)},         {-1, &typeid(TZVBreakItemInfo)},   {-3, &typeid(TZVGraphicItemInfo)},
      {-4, &typeid(TZVHotspotItemInfo)},     {-5, &typeid(TZVControlItemInfo)}, {-6, &typeid(TZVBulletItemInfo)},
      {-10, &typeid(TZVHotGraphicItemInfo)}, {-11, &typeid(TZVMarkerItemInfo)}, {-12, &typeid(TZVTabItemInfo)}};
  for (const Case& c : cases) {
    auto item = CreateItemByStyleNo(c.StyleNo, nullptr);
    ASSERT_TRUE(item) << c.StyleNo;
    // Comparing typeid of the dereferenced pointer demands the exact dynamic type. A dynamic_cast
    // would also accept a class derived from the expected one.
    EXPECT_EQ(typeid(*item), *c.Type) << c.StyleNo;
    EXPECT_EQ(item->StyleNo, c.StyleNo);
    EXPECT_EQ(item->ItemOptions, TZVItemOptions{O::zvioUnicode});
  }
  UnregisterItemClass(ProgramClass());
  // Negative numbers without a kind give a null pointer and no exception, so a caller has to test
  // the result before using it.
  for (int no : {-2, -7, -8, -9, -13}) EXPECT_EQ(CreateItemByStyleNo(no, nullptr), nullptr) << no;
}

TEST(ItemOptions, SettersKeepTheFlagsConsistent) {
  TZVTextItemInfo text(nullptr);
  text.ItemOptions = {O::zvioPageBreakBefore, O::zvioBR};
  // An item that continues the line of the previous one cannot also start a page or a line, so
  // turning this on drops both flags set above.
  text.SetSameAsPrev(true);
  EXPECT_EQ(text.ItemOptions, TZVItemOptions{O::zvioSameAsPrev});
  text.SetClearLeft(true);  // refused while the item continues a line
  EXPECT_FALSE(text.ClearLeft());
  // The line-starting flags push each other out: BR removes zvioSameAsPrev here, and the page
  // break set next removes BR.
  text.SetBR(true);
  EXPECT_EQ(text.ItemOptions, TZVItemOptions{O::zvioBR});
  text.SetPageBreakBefore(true);
  EXPECT_EQ(text.ItemOptions, TZVItemOptions{O::zvioPageBreakBefore});
  // Accepted now, unlike SetClearLeft above, because zvioSameAsPrev is no longer set.
  text.SetClearRight(true);
  EXPECT_TRUE(text.ClearRight());

  TZVBreakItemInfo br(nullptr);
  // Writes the set directly, past the setter, so that the flag is there for SetBR to clear.
  br.ItemOptions = {O::zvioBR};
  br.SetBR(true);  // full-width: the flag is cleared instead
  EXPECT_FALSE(br.BR());
}

TEST(ItemOptions, NonTextOptionsByte) {
  struct Case {
    TZVItemOptions Options;
    bool Force;
    int Byte;
  };
  // With Force on, the result is 1 whatever the options are. Without it the options add up as
  // bits: the page break gives 2, with Unicode and GroupWithNext leaving no trace, and the second
  // set gives 4 + 16 + 32 = 52.
  const Case cases[] = {
      {{O::zvioPageBreakBefore, O::zvioUnicode, O::zvioGroupWithNext}, true, 1},
      {{O::zvioPageBreakBefore, O::zvioUnicode, O::zvioGroupWithNext}, false, 2},
      {{O::zvioBR, O::zvioClearLeft, O::zvioClearRight}, false, 4 | 16 | 32},
      {{O::zvioBR, O::zvioClearLeft, O::zvioClearRight}, true, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ZVFNonTextItemOptions(c.Options, c.Force, true), c.Byte);
  // This function does record GroupWithNext, which the non-text byte above leaves out: the result
  // is 64.
  EXPECT_EQ(ZVFItemOptions({O::zvioGroupWithNext, O::zvioUnicode}, false), 64);
}

TEST(ExtraProperties, NamesAreCaseSensitiveAndTheGapIsRefused) {
  TZVExtraItemProperty p;
  EXPECT_TRUE(FindZVFExtraProperty("unremovable", p));
  EXPECT_EQ(p, TZVExtraItemProperty::zvepDeleteProtect);
  // Only the spelling differs in case from a real property name, and the lookup fails. Success is
  // told by the return value, so p should not be read after a failure.
  EXPECT_FALSE(FindZVFExtraProperty("VShift", p));
  EXPECT_FALSE(FindZVFExtraProperty("", p));
  TZVExtraItemStrProperty sp;
  EXPECT_TRUE(FindZVFExtraStrProperty("filename", sp));
  EXPECT_EQ(sp, TZVExtraItemStrProperty::zvespImageFileName);
  EXPECT_EQ(ZVFExtraPropertyName(TZVExtraItemProperty::zvepVAlign), "valign");

  TZVGraphicItemInfo pic(nullptr);
  std::int32_t v = 7;
  // For a picture, 23 and 199 name no integer property, so writing and reading both report false
  // instead of storing anything.
  EXPECT_FALSE(pic.SetExtraIntPropertyEx(23, 1));
  EXPECT_FALSE(pic.GetExtraIntPropertyEx(199, v));
  QString s = QStringLiteral("x");
  // A refused read still empties the output string: "x" is gone afterwards. A caller cannot
  // preload a default there and expect it to survive.
  EXPECT_FALSE(pic.GetExtraStrPropertyEx(5, s));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_FALSE(pic.SetExtraStrPropertyEx(199, QStringLiteral("y")));
  EXPECT_TRUE(pic.SetExtraStrPropertyEx(2, QStringLiteral("alt text")));
  EXPECT_EQ(pic.Alt, "alt text");
}

TEST(ExtraProperties, RectangleWriteRules) {
  using P = TZVExtraItemProperty;
  TZVBulletItemInfo b(nullptr);
  struct Case {
    P Prop;
    int Written;
    int Read;
  };
  // Sizes and spacings are cut off at zero, so -3 reads back as 0, while a shift may be negative
  // and keeps its -40. Flags are reduced to 0 or 1, so 5 and 2 read back as 1, and the color
  // passes unchanged.
  const Case cases[] = {{P::zvepBorderWidth, -3, 0}, {P::zvepSpacing, -1, 0},     {P::zvepOuterHSpacing, -2, 0},
                        {P::zvepVShift, -40, -40},   {P::zvepVShiftAbs, 5, 1},    {P::zvepColor, clRed, clRed},
                        {P::zvepHidden, 2, 1},       {P::zvepDeleteProtect, 1, 1}};
  for (const Case& c : cases) {
    // Writing an out-of-range value still returns true, so the correction goes unreported and
    // shows up only when the value is read back.
    ASSERT_TRUE(b.SetExtraIntProperty(c.Prop, c.Written));
    std::int32_t v = 0;
    ASSERT_TRUE(b.GetExtraIntProperty(c.Prop, v));
    EXPECT_EQ(v, c.Read) << static_cast<int>(c.Prop);
  }
  EXPECT_FALSE(b.SetExtraIntProperty(P::zvepImageWidth, 10));  // only pictures have it
  // Floating is not stored on its own here; it follows from an alignment to the side.
  b.VAlign = TZVVAlign::zvvaLeft;
  EXPECT_TRUE(b.GetBoolValue(TZVItemBoolProperty::zvbpFloating));
}

TEST(ExtraProperties, BreakAndControlNumbersAbove199) {
  TZVBreakItemInfo br(nullptr);
  // Numbers from 200 up are read by each kind in its own way: 200 is the line width of a break,
  // but the percent width of the control further down.
  EXPECT_TRUE(br.SetExtraIntPropertyEx(200, 4));
  EXPECT_TRUE(br.SetExtraIntPropertyEx(201, static_cast<int>(TZVBreakStyle::zvbsDashed)));
  EXPECT_TRUE(br.SetExtraIntPropertyEx(202, clRed));
  EXPECT_EQ(br.LineWidth, 4);
  EXPECT_EQ(br.Style, TZVBreakStyle::zvbsDashed);
  EXPECT_EQ(br.Color, clRed);
  EXPECT_FALSE(br.SetExtraIntPropertyEx(203, 1));

  TZVControlItemInfo ctrl(nullptr);
  // The result tells whether the name is known, not whether the text could be read as a number:
  // "abc" returns true and leaves PercentWidth at 0.
  EXPECT_TRUE(ctrl.SetExtraCustomProperty("percentwidth", QStringLiteral("abc")));
  EXPECT_EQ(ctrl.PercentWidth, 0);
  EXPECT_TRUE(ctrl.SetExtraCustomProperty("percentwidth", QStringLiteral("50")));
  EXPECT_TRUE(ctrl.SetExtraCustomProperty("dpiscalable", QStringLiteral("0")));
  EXPECT_FALSE(ctrl.DPIScalable);
  EXPECT_FALSE(ctrl.SetExtraCustomProperty("PercentWidth", QStringLiteral("1")));
  std::int32_t v = 0;
  // Reads by number what was written by name, so both routes reach the same field. The 50 also
  // shows that the wrongly cased name just before changed nothing.
  EXPECT_TRUE(ctrl.GetExtraIntPropertyEx(200, v));
  EXPECT_EQ(v, 50);
}

TEST(Items, AssignAndCopy) {
  TZVBreakItemInfo br(nullptr);
  br.LineWidth = 3;
  br.Hint = QStringLiteral("h");
  br.Tag = QStringLiteral("tag");
  br.Hidden = true;
  br.Checkpoint = new TZVCPInfo;
  br.Checkpoint->Name = QStringLiteral("cp");
  auto copy = br.CreateCopy(nullptr, true);
  auto* c = dynamic_cast<TZVBreakItemInfo*>(copy.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->LineWidth, 3);
  EXPECT_EQ(c->Hint, "h");
  EXPECT_EQ(c->Tag, "tag");
  EXPECT_TRUE(c->Hidden);
  ASSERT_TRUE(c->Checkpoint);
  EXPECT_EQ(c->Checkpoint->Name, "cp");
  // The copy has a checkpoint object of its own with the same name, not a shared pointer, which is
  // why two deletes follow.
  EXPECT_NE(c->Checkpoint, br.Checkpoint);
  delete c->Checkpoint;
  delete br.Checkpoint;

  // From another class the style number stays.
  TZVTabItemInfo tab(nullptr);
  tab.Assign(br);
  EXPECT_EQ(tab.StyleNo, zvsTab);
  EXPECT_TRUE(tab.Hidden);

  // A control copy gets the properties, never the control.
  auto ctrlData = std::make_unique<TZVControlData>();
  ctrlData->ClassName = QStringLiteral("TButton");
  // The length is given explicitly: four signature letters, one length byte holding 7 and the
  // seven letters of the class name make 4 + 1 + 7 = 12.
  ctrlData->ComponentBytes = QByteArray("TPF0\x07TButton", 12);
  ctrlData->Width = 75;
  ctrlData->Height = 25;
  // The item takes over the control data, leaving ctrlData null, so from here on the data is
  // reached through Control().
  TZVControlItemInfo ctrl(nullptr, std::move(ctrlData), TZVVAlign::zvvaMiddle);
  ctrl.PercentWidth = 30;
  auto ctrlCopy = ctrl.CreateCopy(nullptr, false);
  auto* cc = static_cast<TZVControlItemInfo*>(ctrlCopy.get());
  EXPECT_EQ(cc->PercentWidth, 30);
  EXPECT_EQ(cc->Control(), nullptr);
  // With no control behind it the copy reports itself as not valid, even though its properties
  // were copied.
  EXPECT_FALSE(cc->GetBoolValue(TZVItemBoolProperty::zvbpValid));
  EXPECT_EQ(ctrl.GetImageWidth(nullptr, 96), 75);
  EXPECT_EQ(ctrl.GetImageHeight(nullptr, 96), 25);
  EXPECT_EQ(ctrl.Control()->ComponentBytes.size(), 12);
}

TEST(LiveSpelling, PaintersFollowEdits) {
  TZVTextItemInfo t(nullptr);
  // "abc defgh": painters over "abc" (1-3) and "defgh" (5-9).
  t.AddMisspelling(1, 3);
  // The arguments are a 1-based start and a length, not an end: 5 and 5 cover offsets 5 to 9.
  t.AddMisspelling(5, 5);
  // A space inside "defgh" removes its painter.
  EXPECT_TRUE(t.AdjustWordPaintersOnInsert(7, QStringLiteral("abc de fgh"), u' ', nullptr));
  // The list still exists because the painter over "abc" is left. A null list means no painters,
  // as the checks further down show, so it has to be tested before use.
  ASSERT_TRUE(t.WordPaintList());
  EXPECT_EQ(t.WordPaintList()->size(), 1u);
  // A letter after the last painter leaves it alone.
  EXPECT_FALSE(t.AdjustWordPaintersOnInsert(11, QStringLiteral("abc de fghx"), u'x', nullptr));
  EXPECT_EQ(t.WordPaintList()->size(), 1u);

  TZVTextItemInfo d(nullptr);
  d.AddMisspelling(6, 3);
  // The two deleted characters lie before the painter, so it keeps its length of text and moves
  // from 6 to 6 - 2 = 4. The result is false, as no painter was lost.
  EXPECT_FALSE(d.AdjustWordPaintersOnDelete(1, 2));
  EXPECT_EQ(d.WordPaintList()->front().StartOffs, 4);

  TZVTextItemInfo c(nullptr);
  c.AddMisspelling(3, 3);
  c.AddMisspelling(8, 5);
  // The painters cover 3-5 and 8-12. Offset 10 falls inside the second, which goes as a whole,
  // while the first ends before it and stays.
  c.ClearWordPainters(10);
  ASSERT_TRUE(c.WordPaintList());
  EXPECT_EQ(c.WordPaintList()->size(), 1u);
  EXPECT_EQ(c.WordPaintList()->front().StartOffs, 3);
  c.ClearWordPainters(1);
  EXPECT_EQ(c.WordPaintList(), nullptr);

  TZVTextItemInfo v(nullptr);
  v.AddMisspelling(1, 3);
  v.AddMisspelling(5, 3);
  // Accepting a word removes its painter at each place it occurs: "teh" is marked at 1-3 and again
  // at 5-7, and both go.
  EXPECT_TRUE(v.ValidateMisspelledWord(QStringLiteral("teh teh"), QStringLiteral("teh")));
  EXPECT_EQ(v.WordPaintList(), nullptr);
}

TEST(Items, MarkerWithoutListStyle) {
  TZVStyle style;
  // The style is freshly made and has no list this marker could refer to. The marker must cope
  // with that: HasList is false and the level lookup gives null instead of failing.
  TZVMarkerItemInfo m(nullptr, 5, 0, 1, false);
  EXPECT_FALSE(m.HasList(style));
  EXPECT_EQ(m.Marker.GetLevelInfo(style), nullptr);
}

}  // namespace

namespace {

// Text items made on one thread and freed on another, while two threads at once go on making and
// freeing items: every item keeps its own text and place (each thread's blocks are its own).
TEST(TextItems, MadeAndFreedOnDifferentThreadsKeepTheirTexts) {
  using TItems = std::vector<std::unique_ptr<TZVTextItemInfo>>;
  // Gives each item a text computed from its index, so that a block handed out twice or
  // overwritten shows up as a wrong number. Items are appended, so a second call can continue the
  // sequence.
  auto make = [](TItems& aItems, int aFirst, int aCount) {
    for (int i = 0; i < aCount; ++i) {
      aItems.push_back(std::make_unique<TZVTextItemInfo>(nullptr));
      aItems.back()->ItemText = QString::number(aFirst + i);
    }
  };
  // Expects item i to hold aFirst + i across the whole vector, so the batches in it must have been
  // numbered without a gap.
  auto intact = [](const TItems& aItems, int aFirst) {
    for (size_t i = 0; i < aItems.size(); ++i)
      if (aItems[i]->ItemText != QString::number(aFirst + int(i))) return false;
    return true;
  };
  // Each thread frees the other's items of the round before while it makes its own.
  constexpr int Rounds = 40, Count = 2000;
  // Slot i is filled by thread i and emptied by the other one. The vectors have no lock; the two
  // barrier waits in each round keep the accesses apart.
  TItems handed[2];
  // Each thread writes its own element only, and the results are read after the join, so plain
  // bools are enough.
  bool ok[2] = {true, true};
  std::latch start(2);
  std::barrier round(2);
  auto work = [&](int aSide) {
    start.arrive_and_wait();
    for (int r = 0; r < Rounds; ++r) {
      // Takes the items the other thread left in the round before; in round 0 the slot is empty.
      // The wait that follows makes sure both threads have emptied their slot before either
      // refills one.
      TItems theirs = std::move(handed[1 - aSide]);
      round.arrive_and_wait();
      TItems mine;
      // In round 1, thread 1 starts at (2 * 1 + 1) * 2000 = 6000: this batch is 6000 to 7999 and
      // the one after the clear is 8000 to 9999.
      make(mine, (2 * r + aSide) * Count, Count);
      // Freeing between the two batches makes the second one allocate right after blocks from the
      // other thread were released here, while the first batch is still alive and can be checked
      // for damage.
      theirs.clear();
      make(mine, (2 * r + aSide) * Count + Count, Count);
      ok[aSide] = ok[aSide] && intact(mine, (2 * r + aSide) * Count);
      handed[aSide] = std::move(mine);
      // Both slots must be filled before the next round empties them; without this wait a thread
      // could take a vector that is still being moved in.
      round.arrive_and_wait();
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
  // The last vectors were never taken, so they are checked here, after the other thread has ended.
  // In round 39 the sides start at 78 * 2000 = 156000 and 79 * 2000 = 158000.
  EXPECT_TRUE(intact(handed[0], (2 * (Rounds - 1)) * Count));
  EXPECT_TRUE(intact(handed[1], (2 * (Rounds - 1) + 1) * Count));
}

}  // namespace

namespace {

// A thread that ends leaves the blocks of its freed text items to the threads after it, so pool
// threads that come and go do not each keep memory of their own for ever.
TEST(TextItems, AThreadThatEndsLeavesItsFreedBlocksToTheNext) {
#if defined(VLX_ASAN)
  // GTEST_SKIP leaves the test function at once, so the address comparison below does not run on
  // plain heap blocks.
  GTEST_SKIP() << "sanitizer builds take text items from the heap";
#endif
  constexpr int Count = 3000;
  // Holds bare addresses for comparison. The items behind them are gone by the time the second
  // thread looks them up, so they must not be dereferenced.
  std::set<const void*> freed;
  // Joining at once lets this thread free its items and end completely before the second one
  // starts; otherwise its blocks might not have been passed on yet.
  std::thread([&] {
    std::vector<std::unique_ptr<TZVTextItemInfo>> items;
    for (int i = 0; i < Count; ++i) items.push_back(std::make_unique<TZVTextItemInfo>(nullptr));
    // Addresses are collected while the items are all alive, so no two are equal and the set holds
    // 3000 entries.
    for (const auto& item : items) freed.insert(item.get());
  }).join();
  int reused = 0;
  std::thread([&] {
    std::vector<std::unique_ptr<TZVTextItemInfo>> items;
    for (int i = 0; i < Count; ++i) items.push_back(std::make_unique<TZVTextItemInfo>(nullptr));
    for (const auto& item : items) reused += int(freed.count(item.get()));
  }).join();
  // All but the blocks of the first thread's last chunk that it never used.
  EXPECT_GE(reused, Count - 512);
}

}  // namespace
