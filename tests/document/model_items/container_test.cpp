// The document container: paragraph rules of the add operations, access errors, deleting and
// clearing, moving items between documents, checkpoints, joining and normalising, style use.
#include <gtest/gtest.h>

#include <QtEndian>
#include <algorithm>

#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvtextstyles.h"
#include "platform/canvas/zvdisplaylist.h"
#include "subdocitem.h"

using namespace vlx::model;
using O = TZVItemOption;

namespace {

// Runs the function and returns the text of its EZediVeruError, or an empty string if it ran
// through. An error of another type is not caught and fails the calling test.
QString ContainerRaisedMessage(const std::function<void()>& aFn) {
  try {
    aFn();
  } catch (const EZediVeruError& e) {
    return e.Message();
  }
  return {};
}

struct Doc : ::testing::Test {
  // Declared before Data, which is given its address. Members are destroyed in reverse order, so
  // the document goes first and never outlives its sheet.
  TZVStyle Style;
  TZVRootData Data{&Style};
  // Sets up the initial text styles; the tests below refer to them by the numbers 0 and 1.
  Doc() { Style.ResetTextStyles(); }
};

TEST_F(Doc, ParagraphsFollowTheParaNumbers) {
  // The last argument decides about the paragraph: -1 continues the one before, and 0 or more
  // starts a new one with that paragraph style. The very first item has nothing to continue, so it
  // starts a paragraph with style 0.
  Data.AddNL(QStringLiteral("a"), 0, -1);
  Data.AddNL(QStringLiteral("b"), 0, -1);
  Data.AddNL(QStringLiteral("c"), 0, 3);
  Data.AddBreakTag({});
  Data.AddNL(QStringLiteral("d"), 0, -1);
  // With this mode off, a paragraph number no longer opens a new paragraph: the item gets zvioBR,
  // a new line inside the current one, yet still keeps the number 3.
  Data.SetAddParagraphMode(false);
  Data.AddNL(QStringLiteral("e"), 0, 3);
  struct Expect {
    TZVItemOptions Options;
    int ParaNo;
  };
  const Expect expect[] = {{{O::zvioUnicode}, 0},           {{O::zvioUnicode, O::zvioSameAsPrev}, 0},
                           {{O::zvioUnicode}, 3},           {{O::zvioUnicode}, 0},
                           {{O::zvioUnicode}, 0},  // after a full-width item: a new paragraph
                           {{O::zvioUnicode, O::zvioBR}, 3}};
  // ASSERT, because the loop below reads six items by index.
  ASSERT_EQ(Data.ItemCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Data.GetItemOptions(i), expect[i].Options) << i;
    EXPECT_EQ(Data.GetItemPara(i), expect[i].ParaNo) << i;
  }
  EXPECT_EQ(Data.GetFirstParaItem(1), 0);
  // Item 5 is only a line break within the paragraph, so the search goes back to item 4. The
  // section variant stops at the break and returns 5 itself.
  EXPECT_EQ(Data.GetFirstParaItem(5), 4);
  EXPECT_EQ(Data.GetFirstParaSectionItem(5), 5);
}

TEST_F(Doc, TextNumbersAndTabs) {
  Style.SpacesInTab = 2;
  // The style number -4 is stored as ZVStyleNoParaDefault. For such text the tab character is
  // kept, while the same text in style 1 has it replaced by SpacesInTab spaces, here two.
  Data.AddNL(QStringLiteral("a\tb"), -4, 0);
  Data.AddNL(QStringLiteral("a\tb"), 1, 0);
  EXPECT_EQ(Data.GetItem(0)->StyleNo, ZVStyleNoParaDefault);
  EXPECT_EQ(Data.GetItemTextW(0), "a\tb");
  EXPECT_EQ(Data.GetItemTextW(1), "a  b");
  EXPECT_EQ(Data.GetItemStyle(0), 0);  // the paragraph's default text style
}

TEST_F(Doc, ItemAfterAMarkerGetsAnEmptyTextFirst) {
  // The first argument -1 appends a marker at the end instead of addressing an item that is
  // already there.
  Data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  // Paragraph 2 starts a new paragraph and would leave the marker alone in its own. An empty text
  // is put in between, in the marker's paragraph, and the new text becomes item 2.
  Data.AddNL(QStringLiteral("x"), 0, 2);
  ASSERT_EQ(Data.ItemCount(), 3);
  EXPECT_EQ(Data.GetItem(1)->ItemText, "");
  EXPECT_TRUE(Data.GetItem(1)->SameAsPrev());
  EXPECT_TRUE(Data.IsParaStart(2));

  // The opposite case: text added with -1 joins the marker's paragraph itself, so no empty item is
  // needed and there are only two.
  TZVRootData other(&Style);
  other.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  other.AddNL(QStringLiteral("x"), 0, -1);
  ASSERT_EQ(other.ItemCount(), 2);
  EXPECT_TRUE(other.GetItem(1)->SameAsPrev());
}

TEST_F(Doc, AccessErrorsAndLengths) {
  Data.AddNL(QStringLiteral("abc"), 0, 0);
  Data.AddNL({}, 0, -1);
  Data.AddBreakTag({});
  // Item 0 is text, 1 is an empty text and 2 is a break. Each getter is aimed at an item of the
  // wrong kind, and the same message is expected each time.
  const QString wrongKind = QStringLiteral("Can't get or set this kind of information for this item");
  EXPECT_EQ(ContainerRaisedMessage([&] { Data.GetItemVAlign(0); }), wrongKind);
  EXPECT_EQ(ContainerRaisedMessage([&] {
              TZVStyleLength w;
              TZVBreakStyle s;
              TColor c;
              QString t;
              Data.GetBreakInfo(0, w, s, c, t);
            }),
            wrongKind);
  EXPECT_EQ(ContainerRaisedMessage([&] {
              QString a, b;
              Data.GetTextInfo(2, a, b);
            }),
            wrongKind);
  // Valid indexes end at 2, so 3 is the first one out of range.
  EXPECT_EQ(ContainerRaisedMessage([&] { Data.SetPageBreaksBeforeItems(3, true); }), "Item index is out of bounds");

  // Offsets in text count from 1, so the position after the last of three characters is 4.
  EXPECT_EQ(Data.GetOffsAfterItem(0), 4);
  EXPECT_EQ(Data.GetOffsAfterItem(1), 1);
  EXPECT_EQ(Data.GetItemLength(1), 0);
  // An empty text whose style has an empty width takes up one position: its length becomes 1 and
  // its end moves from 1 to 2. The change in the style acts at once on items already added.
  Style.TextStyles()[0].SetEmptyWidth(5);
  EXPECT_EQ(Data.GetOffsAfterItem(1), 2);
  EXPECT_EQ(Data.GetItemLength(1), 1);
  // An item that is not text has two positions, 0 before it and 1 after it.
  EXPECT_EQ(Data.GetOffsAfterItem(2), 1);
  EXPECT_EQ(Data.GetOffsBeforeItem(2), 0);
}

TEST_F(Doc, EmptinessAndPageBreakOnAMarker) {
  EXPECT_TRUE(Data.IsEmpty());
  // A single empty text still counts as an empty document, whereas a picture item counts as
  // content even without a graphic in it.
  Data.AddNL({}, 0, 0);
  EXPECT_TRUE(Data.IsEmpty());
  TZVRootData pic(&Style);
  pic.AddPicture({}, nullptr, 0, TZVVAlign::zvvaBaseline);
  EXPECT_FALSE(pic.IsEmpty());

  TZVRootData list(&Style);
  list.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  list.AddNL(QStringLiteral("item"), 0, -1);
  // The text shares its paragraph with the marker before it, so the page break has to be stored on
  // the marker, the item that starts the paragraph.
  list.SetPageBreaksBeforeItems(1, true);
  EXPECT_TRUE(list.GetItem(0)->PageBreakBefore());
  EXPECT_FALSE(list.GetItem(1)->PageBreakBefore());
}

// An EMF picture is painted as its records, not as an empty image.
TEST_F(Doc, MetafilePicturePaintsItsRecords) {
  // The smallest metafile that serves the test: a header record of 88 bytes, one rectangle and the
  // end record. The bytes start as zeros, so only fields with a meaning here are set.
  QByteArray emf(88, '\0');
  const auto put = [&emf](int aOffset, std::uint32_t aValue) {
    // The data pointer is asked for on each call, because the appends below may move the buffer.
    // EMF stores its numbers in little-endian order.
    qToLittleEndian<quint32>(aValue, emf.data() + aOffset);
  };
  put(0, 1);
  put(4, 88);
  put(28, 0);
  put(32, 1000);
  put(36, 1000);
  put(40, 0x464D4520);
  // Each value first appends four zero bytes and is then written into them. A record starts with
  // its type and its size in bytes: 24 for these six numbers, 20 for the five of the end record.
  for (std::uint32_t v : {43u, 24u, 0u, 0u, 10u, 10u}) emf.append(QByteArray(4, '\0')), put(int(emf.size()) - 4, v);
  for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) emf.append(QByteArray(4, '\0')), put(int(emf.size()) - 4, v);
  auto metafile = std::make_unique<TZVMetafile>();
  // If the bytes were refused, the checks on the painted output would say nothing, so the test
  // ends here.
  ASSERT_TRUE(metafile->LoadFromBytes(emf));
  Data.AddPicture({}, std::move(metafile), 0, TZVVAlign::zvvaBaseline);
  // This canvas keeps a list of the drawing calls, which the test reads as lines of text.
  vlx::canvas::TZVDisplayListCanvas canvas(96);
  Data.GetItem(0)->Paint(0, 0, canvas, {}, TZVDrawLineInfo(), &Data);
  const QStringList lines = canvas.Dump();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("rectangle "); }))
      << lines.join('\n').toStdString();
  // A picture drawn as a bitmap would leave an image line; the rectangle must come from playing
  // the record.
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("image "); }));
}

TEST_F(Doc, DeleteItemsClipsTheCount) {
  struct Case {
    int First, Count, Left;
  };
  // With seven items, deleting 100 from item 5 is cut down to two and leaves 5. A start past the
  // end, 7, or before the beginning, -1, deletes nothing at all.
  for (const Case& c : {Case{5, 100, 5}, Case{7, 1, 7}, Case{0, 2, 5}, Case{-1, 3, 7}}) {
    TZVRootData d(&Style);
    for (int i = 0; i < 7; ++i) d.AddNL(QString::number(i), 0, 0);
    d.DeleteItems(c.First, c.Count);
    EXPECT_EQ(d.ItemCount(), c.Left) << c.First << " " << c.Count;
  }
}

TEST_F(Doc, ClearFreesEveryItemEvenWhenOneFails) {
  for (int i = 0; i < 5; ++i) Data.AddNL(QString::number(i), 0, 0);
  // Never reaches an item, since none is added after it. Clear has to drop such a waiting
  // checkpoint too.
  Data.AddNamedCheckpoint(QStringLiteral("pending"));
  int destroyed = 0;
  Data.OnItemAction = [&](TZVItemAction aAction, TCustomZVItemInfo*, QString&, TCustomZVData*) {
    if (aAction != TZVItemAction::zviaDestroying) return;
    // Counts before it throws, so the item that fails is included and the expected total is all
    // five.
    if (++destroyed == 2) throw EZediVeruError(QStringLiteral("refused"));
  };
  // The exception from the handler must not get out of Clear, or the test would end here.
  Data.Clear();
  EXPECT_EQ(Data.ItemCount(), 0);
  EXPECT_EQ(Data.CPCount(), 0);
  EXPECT_EQ(Data.NotAddedCP(), nullptr);
  EXPECT_EQ(destroyed, 5);  // the failure did not stop the others (the leak check sees the rest)
}

TEST_F(Doc, CheckpointsChainAndPending) {
  EXPECT_EQ(Data.AddNamedCheckpoint(QStringLiteral("first")), 0);
  // While a checkpoint waits for its item, another one cannot be added: the call returns the
  // number of the waiting one, 0, and the name stays "first".
  EXPECT_EQ(Data.AddNamedCheckpoint(QStringLiteral("second")), 0);
  EXPECT_EQ(Data.CPCount(), 1);
  TZVCPInfo* pending = Data.GetCheckpointByNo(0);
  EXPECT_EQ(pending, Data.NotAddedCP());
  // A waiting checkpoint counts and can be looked up by number, but has no item yet, which is
  // reported as -1.
  EXPECT_EQ(Data.GetCheckpointItemNo(pending), -1);
  // The next item added takes over the waiting checkpoint.
  Data.AddNL(QStringLiteral("a"), 0, 0);
  ASSERT_TRUE(Data.GetItemCheckpoint(0));
  EXPECT_EQ(Data.GetItemCheckpoint(0)->Name, "first");
  Data.AddNL(QStringLiteral("b"), 0, 0);
  Data.AddNL(QStringLiteral("c"), 0, 0);

  // Set on item 2 before item 1 on purpose: the chain must follow the order of the items, not that
  // of the calls.
  Data.SetCheckpointInfo(2, QStringLiteral("t2"), QStringLiteral("third"), false);
  Data.SetCheckpointInfo(1, {}, QStringLiteral("middle"), false);
  EXPECT_EQ(Data.CPCount(), 3);
  const QString names[] = {QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("third")};
  int n = 0;
  // Each of the three items has one checkpoint, so the number in the chain and the item number are
  // both n.
  for (TZVCPInfo* cp = Data.GetFirstCheckpoint(); cp; cp = Data.GetNextCheckpoint(cp), ++n) {
    EXPECT_EQ(cp->Name, names[n]);
    EXPECT_EQ(Data.GetCheckpointNo(cp), n);
    EXPECT_EQ(Data.GetCheckpointItemNo(cp), n);
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Data.FindCheckpointByTag(QStringLiteral("t2"))->Name, "third");

  // A checkpoint that was never put in this document; looking for it must raise an error, with a
  // text other than that for null.
  TZVCPInfo foreign;
  EXPECT_EQ(ContainerRaisedMessage([&] { Data.GetCheckpointNo(&foreign); }), "Invalid checkpoint data");
  EXPECT_EQ(ContainerRaisedMessage([&] { Data.GetCheckpointNo(nullptr); }), "Parameter can't be NIL");
  EXPECT_EQ(ContainerRaisedMessage([&] { Data.GetCheckpointByNo(3); }), "Invalid checkpoint index - 3");

  EXPECT_TRUE(Data.RemoveCheckpoint(1));
  // Nothing is left to remove on item 1, which gives false rather than an error.
  EXPECT_FALSE(Data.RemoveCheckpoint(1));
  EXPECT_EQ(Data.CPCount(), 2);
  // Deleting an item takes its checkpoint along, so of "first" and "third" only the latter
  // remains.
  Data.DeleteItems(0, 1);
  EXPECT_EQ(Data.CPCount(), 1);
  EXPECT_EQ(Data.GetFirstCheckpoint()->Name, "third");
}

TEST_F(Doc, DeleteSectionRunsToTheNextNamedCheckpoint) {
  // Checkpoints are added before their item, since they wait for the next one. Items 1, 2 and 3
  // get "s", a checkpoint with only a tag, and "next".
  for (int i = 0; i < 5; ++i) {
    if (i == 1) Data.AddNamedCheckpoint(QStringLiteral("s"));
    if (i == 2) Data.AddCheckpointTag(QStringLiteral("unnamed"));
    if (i == 3) Data.AddNamedCheckpoint(QStringLiteral("next"));
    Data.AddNL(QString::number(i), 0, 0);
  }
  // Removes items 1 and 2: the checkpoint without a name does not end the section, the named one
  // on item 3 does. Items 0, 3 and 4 remain.
  Data.DeleteSection(QStringLiteral("s"));
  ASSERT_EQ(Data.ItemCount(), 3);
  EXPECT_EQ(Data.GetItemTextW(1), "3");
}

TEST_F(Doc, AppendFromAndDrainFrom) {
  TZVRootData src(&Style);
  src.AddNL(QStringLiteral("a"), 0, 2);
  src.AddNamedCheckpoint(QStringLiteral("cp"));
  src.AddNL(QStringLiteral("b"), 0, -1);
  src.AddControl({}, nullptr, 0, TZVVAlign::zvvaBaseline);  // no control: not valid, not copied
  src.AddNamedCheckpoint(QStringLiteral("pending"));

  Data.AddNL(QStringLiteral("x"), 0, 0);
  // Copies and leaves the source as it was. Of its three items the invalid control is passed over,
  // and the checkpoint still waiting there is not taken, so the count is 1.
  Data.AppendFrom(src);
  ASSERT_EQ(Data.ItemCount(), 3);
  EXPECT_TRUE(Data.GetItem(2)->SameAsPrev());
  EXPECT_EQ(Data.GetItem(2)->ParaNo, 2);
  ASSERT_TRUE(Data.GetItemCheckpoint(2));
  EXPECT_EQ(Data.GetItemCheckpoint(2)->Name, "cp");
  EXPECT_EQ(Data.CPCount(), 1);

  TZVRootData target(&Style);
  target.AddNL(QStringLiteral("y"), 0, 0);
  // Moves instead of copying, so everything comes along: all three items with the control among
  // them, and the waiting checkpoint, which goes on waiting in the target. The source is left
  // empty.
  target.DrainFrom(&src);
  EXPECT_EQ(src.ItemCount(), 0);
  EXPECT_EQ(src.CPCount(), 0);
  ASSERT_EQ(target.ItemCount(), 4);
  EXPECT_TRUE(target.GetItem(2)->SameAsPrev());
  EXPECT_EQ(target.CPCount(), 2);
  ASSERT_TRUE(target.NotAddedCP());
  EXPECT_EQ(target.NotAddedCP()->Name, "pending");
  EXPECT_EQ(target.GetCheckpointItemNo(target.GetCheckpointByNo(0)), 2);
}

TEST_F(Doc, ComparePositionsAcrossNestedDocuments) {
  Data.AddNL(QStringLiteral("a"), 0, 0);
  auto table = std::make_unique<test::TSubDocItem>(&Data, 2);
  // The document takes over the item, so a plain pointer is kept to reach the nested documents. It
  // is valid as long as the item stays in Data.
  test::TSubDocItem* t = table.get();
  Data.AddItem({}, std::move(table));
  Data.AddNL(QStringLiteral("b"), 0, 0);
  t->Doc(0).AddNL(QStringLiteral("c0"), 0, 0);
  t->Doc(1).AddNL(QStringLiteral("c1"), 0, 0);

  // A position in a nested document is placed by the item that contains it: the cell is inside
  // item 1, thus after item 0 and before item 2.
  EXPECT_LT(Data.ComparePositions(0, &t->Doc(0), 0), 0);
  EXPECT_GT(Data.ComparePositions(2, &t->Doc(1), 0), 0);
  // Both cells belong to the same item, so their order within it decides.
  EXPECT_LT(t->Doc(0).ComparePositions(0, &t->Doc(1), 0), 0);
  EXPECT_GT(t->Doc(0).ComparePositions(0, &Data, 1), 0);  // inside the table comes after its start
  EXPECT_EQ(Data.ComparePositions(1, &Data, 1), 0);

  // This document has no common root with Data, so there is no order to give and an error is
  // raised.
  TZVRootData stranger(&Style);
  stranger.AddNL(QStringLiteral("z"), 0, 0);
  EXPECT_EQ(ContainerRaisedMessage([&] { Data.ComparePositions(0, &stranger, 0); }),
            "Error when comparing positions in the document");
}

TEST_F(Doc, JoiningAndNormalising) {
  Data.AddNL(QStringLiteral("ab"), 0, 0);
  Data.AddNL(QStringLiteral("cd"), 0, -1);
  Data.AddNL(QStringLiteral("ef"), 0, 0);
  // Joins neighbouring texts of the same style within a paragraph: "ab" and "cd" become one, while
  // "ef" starts its own paragraph and stays.
  Data.MassSimpleConcateAll();
  ASSERT_EQ(Data.ItemCount(), 2);
  EXPECT_EQ(Data.GetItemTextW(0), "abcd");

  TZVRootData protectedDoc(&Style);
  // The same two texts as before, but in a style that forbids joining, so both remain.
  Style.TextStyles()[1].SetProtection({TZVProtectOption::zvprConcateProtect});
  protectedDoc.AddNL(QStringLiteral("ab"), 1, 0);
  protectedDoc.AddNL(QStringLiteral("cd"), 1, -1);
  protectedDoc.MassSimpleConcateAll();
  EXPECT_EQ(protectedDoc.ItemCount(), 2);

  // An empty first item hands its checkpoint and paragraph start to the next.
  TZVRootData n(&Style);
  n.AddNamedCheckpoint(QStringLiteral("cp"));
  n.AddNL({}, 0, 4);
  n.AddNL(QStringLiteral("x"), 0, -1);
  // Two markers in a row and a marker at the end each get an empty text item.
  n.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  // This marker is built by hand and added as it is, so that two markers stand in a row until the
  // normalising below.
  auto second = std::make_unique<TZVMarkerItemInfo>(&n, 0, 0, 1, false);
  n.AddItemAsIs({}, std::move(second));
  n.NormalizeDocument(0, true);
  // The empty first item is gone and two empty texts are new, which gives: "x", marker, empty
  // text, marker, empty text.
  ASSERT_EQ(n.ItemCount(), 5);
  EXPECT_EQ(n.GetItemTextW(0), "x");
  EXPECT_TRUE(n.IsParaStart(0));
  ASSERT_TRUE(n.GetItemCheckpoint(0));
  EXPECT_EQ(n.GetItem(1)->StyleNo, zvsListMarker);
  EXPECT_TRUE(n.GetItem(2)->IsTextItem());
  EXPECT_EQ(n.GetItem(3)->StyleNo, zvsListMarker);
  EXPECT_TRUE(n.GetItem(4)->IsTextItem());
  // The added text belongs to the marker's paragraph and does not start another.
  EXPECT_TRUE(n.GetItem(4)->SameAsPrev());
}

TEST_F(Doc, UnusedStylesAreDeletedAndRenumbered) {
  Style.TextStyles().Clear();
  for (int i = 0; i < 5; ++i) Style.TextStyles().Add().SetStandard(false);
  // Style 3 is referred to in three ways: by a text, by a tab and by this field. All of them must
  // follow when it is renumbered.
  Style.DefUnicodeStyle = 3;
  Data.AddNL(QStringLiteral("a"), 0, 0);
  Data.AddNL(QStringLiteral("b"), 3, -1);
  Data.AddTab(3, -1);
  // Only styles 0 and 3 are in use. The other three go, and 3 moves up to 1.
  Data.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(Style.TextStyles().Count(), 2);
  EXPECT_EQ(Data.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(Data.GetItem(2)->AssociatedTextStyleNo(), 1);
  EXPECT_EQ(Style.DefUnicodeStyle, 1);

  // A number beyond the styles there are cannot be mapped to a new one and is set to -1, meaning
  // none.
  Style.DefUnicodeStyle = 9;
  Data.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(Style.DefUnicodeStyle, -1);
}

TEST_F(Doc, MarkerListInDocumentOrderAcrossCells) {
  Data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  Data.AddNL(QStringLiteral("one"), 0, -1);
  auto table = std::make_unique<test::TSubDocItem>(&Data, 1);
  test::TSubDocItem* t = table.get();
  Data.AddItem({}, std::move(table));
  Data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  Data.AddNL(QStringLiteral("three"), 0, -1);
  // A marker in the cell goes between the two of the root.
  t->Doc(0).SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  // The cell's marker was added last but has to be second, because the table is item 2, between
  // the markers at items 0 and 3.
  TZVMarkerList* list = Data.GetMarkers(false);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 3);
  // The list holds pointers to the Marker inside each item, not copies, so addresses are compared.
  EXPECT_EQ((*list)[0], &static_cast<TZVMarkerItemInfo*>(Data.GetItem(0))->Marker);
  EXPECT_EQ((*list)[1], &static_cast<TZVMarkerItemInfo*>(t->Doc(0).GetItem(0))->Marker);
  EXPECT_EQ((*list)[2], &static_cast<TZVMarkerItemInfo*>(Data.GetItem(3))->Marker);
  // A nested document has no list of its own; it answers with that of the root.
  EXPECT_EQ(t->Doc(0).GetMarkers(false), list);

  // Item 4 is the text after the second root marker. The marker of its paragraph, item 3, is the
  // one removed.
  Data.RemoveListMarker(4);
  EXPECT_EQ(list->Count(), 2);
  Data.Clear();
  // With false no list is made when there is none, so the result is null. The pointer kept in list
  // must not be used after the Clear.
  EXPECT_EQ(Data.GetMarkers(false), nullptr);
}

TEST_F(Doc, LockedMarkersAreCountedOnceAtTheUnlock) {
  TZVListInfo& list = Style.ListStyles().Add();
  list.AddLevel().ListType = TZVListType::zvlstDecimal;
  // Locked before the markers are added, so numbering waits until the unlock.
  Data.LockRecalcMarkers();
  for (int i = 0; i < 3; ++i) {
    Data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    Data.AddNL(QStringLiteral("item"), 0, -1);
  }
  // The cast is not checked, so this may be called only for marker items, here 0, 2 and 4.
  auto counter = [&](int aItemNo) { return static_cast<TZVMarkerItemInfo*>(Data.GetItem(aItemNo))->Marker.Counter; };
  // Puts a known value in place, so the 3 read later can only come from the recount at the unlock.
  static_cast<TZVMarkerItemInfo*>(Data.GetItem(4))->Marker.Counter = 0;
  EXPECT_EQ(counter(4), 0);  // not counted while locked
  Data.UnlockRecalcMarkers();
  EXPECT_EQ(counter(0), 1);
  EXPECT_EQ(counter(2), 2);
  EXPECT_EQ(counter(4), 3);

  TZVRootData empty(&Style);
  // Unlocking with no markers at all must not create an empty list.
  empty.LockRecalcMarkers();
  empty.UnlockRecalcMarkers();
  EXPECT_EQ(empty.GetMarkers(false), nullptr);
}

TEST_F(Doc, SetListMarkerInfoChangesInPlaceAndRefusesBreaks) {
  Data.AddNL(QStringLiteral("p"), 0, 2);
  // No marker exists yet, so one is inserted before the text. The paragraph number -1 keeps that
  // of the paragraph, 2, which passes to the marker as its new first item; the text then continues
  // it.
  EXPECT_EQ(Data.SetListMarkerInfo(0, 0, 0, 1, -1, false), 0);
  EXPECT_EQ(Data.ItemCount(), 2);
  EXPECT_EQ(Data.GetItem(0)->ParaNo, 2);
  EXPECT_TRUE(Data.GetItem(1)->SameAsPrev());
  // Addressed through the text, item 1, but the marker at item 0 is found and changed. The result
  // is the index of the marker, and no second one is added.
  EXPECT_EQ(Data.SetListMarkerInfo(1, 0, 1, 5, -1, true), 0);
  int listNo, level, start;
  bool reset;
  EXPECT_EQ(Data.GetListMarkerInfo(1, listNo, level, start, reset), 0);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(start, 5);
  EXPECT_TRUE(reset);
  Data.AddBreakTag({});
  // A break cannot have a marker: the call returns -1 and the document stays at three items.
  EXPECT_EQ(Data.SetListMarkerInfo(2, 0, 0, 1, -1, false), -1);
  EXPECT_EQ(Data.ItemCount(), 3);
  Data.AddNL(QStringLiteral("q"), 0, 0);
  Data.RemoveListMarker(3);  // no marker there: nothing
  EXPECT_EQ(Data.ItemCount(), 4);
}

TEST_F(Doc, DirectionAndRotation) {
  // Latin letters followed by two Hebrew ones: the start takes its direction from the first
  // letters and the end from the last.
  Data.AddNL(QString::fromUtf16(u"abc \u05D0\u05D1"), 0, 0);
  TZVBiDiMode start, ending;
  Data.GetItemBiDiModeEx(0, start, ending);
  EXPECT_EQ(start, TZVBiDiMode::zvbdLeftToRight);
  EXPECT_EQ(ending, TZVBiDiMode::zvbdRightToLeft);

  auto outer = std::make_unique<test::TSubDocItem>(&Data, 1);
  test::TSubDocItem* o = outer.get();
  Data.AddItem({}, std::move(outer));
  o->Doc(0).Rotation = TZVDocRotation::zvrot180;
  auto inner = std::make_unique<test::TSubDocItem>(&o->Doc(0), 1);
  test::TSubDocItem* in = inner.get();
  o->Doc(0).AddItem({}, std::move(inner));
  in->Doc(0).Rotation = TZVDocRotation::zvrot270;
  // With true the rotations of the enclosing documents are added: 180 + 270 = 450, which is 90
  // after a full turn. With false only the document's own 270 counts.
  EXPECT_EQ(in->Doc(0).GetRealRotation(true), TZVDocRotation::zvrot90);
  EXPECT_EQ(in->Doc(0).GetRealRotation(false), TZVDocRotation::zvrot270);
  EXPECT_TRUE(in->Doc(0).IsReallyVerticalText());
  EXPECT_TRUE(in->Doc(0).IsRotationUsed());
  // The root is not rotated, and rotated documents inside it do not count: the question looks
  // outwards, not into the contents.
  EXPECT_FALSE(Data.IsRotationUsed());
}

TEST_F(Doc, PictureHolderJoinsTheRootCache) {
  auto g = std::make_unique<TZVBitmap>();
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  g->SetImage(img);
  Data.AddPicture(QStringLiteral("pic"), std::move(g), 0, TZVVAlign::zvvaMiddle);
  auto* pic = static_cast<TZVGraphicItemInfo*>(Data.GetItem(0));
  // The holder has to be tied to the cache of the document's root, which happens when the picture
  // is added.
  EXPECT_EQ(pic->GraphicHolder().Cache(), &Data.RootProperties()->GraphicCache());
  EXPECT_EQ(pic->GetImageWidth(&Style, 96), 4);
  // A width set on the item takes precedence over the picture's own 4 pixels.
  pic->ImageWidth = 8;
  EXPECT_EQ(pic->GetImageWidth(&Style, 96), 8);
  EXPECT_EQ(Data.GetItemVAlign(0), TZVVAlign::zvvaMiddle);
}

}  // namespace
