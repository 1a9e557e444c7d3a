// The document container: joining, linear positions, style use, special-item lists, direction,
// picture saving and the whole-document operations.
#include "document/model/zvdata.h"

#include "document/model/zvdata_p.h"

#include <unicode/uchar.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvseq.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/safepaths.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

// --- joining and normalising ---

bool TCustomZVData::CanJoinItems(TCustomZVItemInfo* aItem1, TCustomZVItemInfo* aItem2, bool aAllowNonText,
                                 bool aIgnorePara, bool aIgnoreTags) {
  // A null neighbour answers no, so a caller may pass whatever it has at the ends of a list. The
  // tests below then run from refusals that hold in every case to the looser rules for empty
  // items, and their order matters: each one relies on the cases already sorted out above it.
  if (!aItem1 || !aItem2) return false;
  if (!aAllowNonText && (!aItem1->IsTextItem() || !aItem2->IsTextItem())) return false;
  TZVStyle* style = GetZVStyle();
  struct TInfo {
    bool Wide = false, Protected = false, Empty = false;
  } i1, i2;
  auto info = [&](TCustomZVItemInfo* aItem, TInfo& aInfo) {
    if (!aItem->IsTextItem()) return;
    const std::int32_t no = GetActualStyle(aItem);
    aInfo.Empty = aItem->ItemText.isEmpty();
    // An item that is not text, or whose style number lies outside the style sheet, keeps all
    // three flags false or just its Empty flag. It then counts as neither wide nor protected.
    if (style && no >= 0 && no < style->TextStyles().Count()) {
      const TFontInfo& f = style->TextStyles()[no];
      // A style with an EmptyWidth above zero gives even an empty item a width of its own, so such
      // an item is not treated as a leftover that can vanish into its neighbour.
      aInfo.Wide = f.EmptyWidth() > 0;
      const TZVProtectOptions p = f.Protection();
      aInfo.Protected = p.Contains(TZVProtectOption::zvprModifyProtect) ||
                        p.Contains(TZVProtectOption::zvprDeleteProtect) ||
                        p.Contains(TZVProtectOption::zvprConcateProtect);
    }
  };
  info(aItem1, i1);
  info(aItem2, i2);
  const bool tagsDiffer = !aIgnoreTags && !TagsEqual(aItem1->Tag, aItem2->Tag);
  // An item of a wide style merges with nothing that differs from it in style or tag, even when
  // one of the two is empty. This has to come before the test for empty items, which would accept
  // the pair.
  if ((aItem1->StyleNo != aItem2->StyleNo || tagsDiffer) && (i1.Wide || i2.Wide)) return false;
  if ((i1.Wide && i1.Protected) || (i2.Wide && i2.Protected)) return false;
  // An empty text can disappear into its neighbour whatever the styles, as long as both stand in
  // one paragraph or paragraphs are ignored. An empty text right after a list marker is the
  // exception: NormalizeDocument puts one there so that the marker has something to stand before.
  if ((i1.Empty || (i2.Empty && aItem1->StyleNo != zvsListMarker)) && (aIgnorePara || aItem2->SameAsPrev()))
    return true;
  if (!aItem1->IsTextItem() || !aItem2->IsTextItem() || aItem1->StyleNo != aItem2->StyleNo ||
      (!aItem2->SameAsPrev() && !aIgnorePara) || aItem1->Hint != aItem2->Hint || tagsDiffer)
    return false;
  // A checkpoint belongs to the start of its item. Joined into the text before it, the item would
  // leave its checkpoint somewhere in the middle of a text, so the pair stays apart.
  if (aItem2->Checkpoint) return false;
  if (i1.Empty || i2.Empty) return true;
  // Both items hold text and share one StyleNo by now, so the protection read for the first one
  // decides for the pair.
  return !i1.Protected;
}

bool TCustomZVData::CanJoinItemWithNext(int aItemNo, bool aAllowNonText, bool aIgnorePara) {
  if (aItemNo < 0 || aItemNo + 1 >= ItemCount()) return false;
  return CanJoinItems(GetItem(aItemNo), GetItem(aItemNo + 1), aAllowNonText, aIgnorePara, false);
}

void TCustomZVData::JoinItemWithNext(int aItemNo) {
  // Indexes are not checked here and the pair is not tested: callers ask CanJoinItemWithNext
  // first, as JoinItemsInRange does. In each branch the slot in FItems is set to null before
  // ReleaseItem, and RemoveEntries then takes the empty slot out.
  TCustomZVItemInfo* item1 = GetItem(aItemNo);
  TCustomZVItemInfo* item2 = GetItem(aItemNo + 1);
  // An empty second item is tested first, so when both texts are empty the first one survives
  // together with its paragraph properties.
  if (item2->IsTextItem() && item2->ItemText.isEmpty()) {
    FItems[static_cast<std::size_t>(aItemNo + 1)] = nullptr;
    ReleaseItem(item2, false);
    RemoveEntries(aItemNo + 1, 1);
  } else if (item1->IsTextItem() && item1->ItemText.isEmpty()) {
    // The empty first item may be the one that starts the paragraph, so its paragraph properties
    // pass to the survivor. Without this the paragraph would run into the one before it.
    item2->AssignParaProperties(*item1);
    if (!item2->Checkpoint && item1->Checkpoint) {
      item2->Checkpoint = item1->Checkpoint;
      // The checkpoint points back at its item, so both ends of the link move, and the old item's
      // pointer is cleared before that item is released.
      item2->Checkpoint->ItemInfo = item2;
      item1->Checkpoint = nullptr;
    }
    FItems[static_cast<std::size_t>(aItemNo)] = nullptr;
    ReleaseItem(item1, false);
    RemoveEntries(aItemNo, 1);
  } else {
    if (item1->IsTextItem() && item2->IsTextItem()) item1->ItemText += item2->ItemText;
    FItems[static_cast<std::size_t>(aItemNo + 1)] = nullptr;
    ReleaseItem(item2, false);
    RemoveEntries(aItemNo + 1, 1);
  }
}

namespace {

void JoinInSubDocuments(TCustomZVItemInfo* aItem) {
  for (int s = 0; s < aItem->SubZVDataCount(); ++s)
    if (TCustomZVData* sub = aItem->SubZVData(s)) {
      // The range goes through the same joining code as the outer document, so nesting of any
      // depth is handled by the two functions calling each other. An empty sub-document gives the
      // range 0 to -1, which JoinItemsInRange turns away.
      sub->JoinItemsInRange(0, sub->ItemCount() - 1);
      for (int i = 0; i < sub->ItemCount(); ++i) JoinInSubDocuments(sub->GetItem(i));
    }
}

}  // namespace

void TCustomZVData::JoinItemsInRange(int aFirst, int aLast) {
  aFirst = std::max(aFirst, 0);
  aLast = std::min(aLast, ItemCount() - 1);
  if (aFirst > aLast) return;
  // The walk goes from the end to the start because a join removes an entry and shifts what
  // follows. With the texts "a", "b", "c" at 0 to 2, d = 2 makes "bc" at 1, and d = 1 then makes
  // "abc" at 0.
  for (int d = aLast; d >= aFirst + 1; --d) {
    if (d >= ItemCount()) continue;
    JoinInSubDocuments(GetItem(d));
    if (CanJoinItemWithNext(d - 1, true, false)) JoinItemWithNext(d - 1);
  }
  // The loop stops above aFirst, so the sub-documents of that item still have to be visited.
  if (aFirst < ItemCount()) JoinInSubDocuments(GetItem(aFirst));
}

void TCustomZVData::NormalizeDocument(int aFirstItemNo, bool aRecursive, int aLastItemNo,
                                      TZVTrackedPosition* aTracked) {
  // The tracked position and the bound follow the items that go in before them or out.
  auto inserted = [&](int aIndex) {
    // An insertion at the tracked index pushes the tracked item itself one place down, hence the
    // test with >= and not >.
    if (aTracked && aTracked->ItemNo >= aIndex) ++aTracked->ItemNo;
    if (aLastItemNo >= 0 && aLastItemNo >= aIndex) ++aLastItemNo;
  };
  // This must run before the item is deleted: it asks for offsets of the neighbours by their old
  // numbers. When texts join, the offset grows by the length before it: offset 2 in "cd" after
  // "ab" becomes offset 4 in "abcd", still between c and d.
  auto removed = [&](int aIndex, bool aJoinedIntoPrev, int aPrevLength) {
    if (aTracked) {
      if (aTracked->ItemNo == aIndex) {
        if (aJoinedIntoPrev) {
          aTracked->ItemNo = aIndex - 1;
          aTracked->Offset += aPrevLength;
        } else if (aIndex + 1 < ItemCount()) {
          // The next item is about to take over this index, so ItemNo stays as it is and the
          // position moves to the start of that item.
          aTracked->Offset = GetOffsBeforeItem(aIndex + 1);
        } else if (aIndex > 0) {
          aTracked->ItemNo = aIndex - 1;
          aTracked->Offset = GetOffsAfterItem(aIndex - 1);
        } else {
          aTracked->ItemNo = -1;
        }
      } else if (aTracked->ItemNo > aIndex) {
        --aTracked->ItemNo;
      }
    }
    // The bound does not drop below zero, because a negative aLastItemNo means that there is no
    // bound and the pass would run to the end of the document.
    if (aLastItemNo >= 0 && aLastItemNo >= aIndex) aLastItemNo = std::max(aLastItemNo - 1, 0);
  };
  // In a bounded pass the item before the range tells whether the first one has to start a
  // paragraph. In an unbounded pass the value is true, so the first item looked at becomes a
  // paragraph start even when aFirstItemNo is above zero.
  bool prevFullWidth = aLastItemNo >= 0 && aFirstItemNo > 0 ? FullWidth(GetItem(aFirstItemNo - 1)) : true;
  bool afterMarker = false;
  std::int32_t curParaNo = aFirstItemNo < ItemCount() && aFirstItemNo >= 0 ? GetItem(aFirstItemNo)->ParaNo : 0;
  // Makes an empty text of style 0 that continues the current paragraph. Inserting is called
  // before the item enters the list and Inserted after, and the tracked position and the bound are
  // moved last. Callers then replace ParaNo with the paragraph's own number.
  auto makeEmpty = [&](int aIndex) {
    auto* empty = new TZVTextItemInfo(this);
    empty->StyleNo = 0;
    empty->ParaNo = 0;
    empty->SetSameAsPrev(true);
    QString text;
    empty->Inserting(this, text, false);
    InsertItemAt(aIndex, empty);
    empty->Inserted(this, aIndex);
    inserted(aIndex);
    return empty;
  };
  TZVStyle* style = GetZVStyle();
  int i = std::max(0, aFirstItemNo);
  while (i < ItemCount()) {
    TCustomZVItemInfo* item = GetItem(i);
    // Past the bound the pass goes on until the paragraph is complete. It stops at an item that
    // begins a new paragraph, and not while a marker still waits for the item that has to follow
    // it.
    if (aLastItemNo >= 0 && i > aLastItemNo && !afterMarker && !item->SameAsPrev() && !item->BR()) break;
    // Full-width items and list markers begin a paragraph of their own, and so does whatever comes
    // after a full-width item. Their flags for a continued paragraph or a line break are therefore
    // cleared.
    if (prevFullWidth || FullWidth(item) || item->StyleNo == zvsListMarker) {
      item->ItemOptions.Exclude(TZVItemOption::zvioBR);
      item->ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
    }
    // Items that continue a paragraph, or start a new line inside it, take the style number of the
    // item that opened it. A paragraph thus has one ParaNo throughout.
    if (item->SameAsPrev() || item->BR()) item->ParaNo = curParaNo;
    else curParaNo = item->ParaNo;
    if (aRecursive)
      for (int s = 0; s < item->SubZVDataCount(); ++s)
        if (TCustomZVData* sub = item->SubZVData(s)) sub->NormalizeDocument(0, true);
    if (afterMarker) {
      // A marker needs an item after it in its paragraph. Of two markers in a row the first gets
      // an empty text, and the second, now at i + 1, is handled on the next turn. Any other item
      // is tied to the marker by its same-paragraph flag.
      if (item->StyleNo == zvsListMarker) {
        item = makeEmpty(i);
        item->ParaNo = curParaNo;
      } else {
        item->SetSameAsPrev(true);
      }
    }
    prevFullWidth = FullWidth(item);
    afterMarker = item->StyleNo == zvsListMarker;
    if (item->IsTextItem()) {
      // An empty text is superfluous unless its style has an EmptyWidth above zero, in which case
      // it takes up room and is kept.
      bool removable = item->ItemText.isEmpty();
      if (removable && style) {
        const std::int32_t no = GetActualStyle(item);
        removable = !(no >= 0 && no < style->TextStyles().Count() && style->TextStyles()[no].EmptyWidth() > 0);
      }
      TCustomZVItemInfo* next = i + 1 < ItemCount() ? GetItem(i + 1) : nullptr;
      // An empty text that opens a paragraph hands its role to the next item: page break, line
      // break flag and checkpoint. All of it has to be moved before DeleteItems, after which the
      // old item can no longer be read.
      if (removable && !item->SameAsPrev() && next && next->SameAsPrev()) {
        next->ItemOptions.Set(TZVItemOption::zvioPageBreakBefore, item->PageBreakBefore());
        next->ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev);
        next->ItemOptions.Set(TZVItemOption::zvioBR, item->BR());
        if (!next->Checkpoint && item->Checkpoint) {
          next->Checkpoint = item->Checkpoint;
          next->Checkpoint->ItemInfo = next;
          item->Checkpoint = nullptr;
        }
        removed(i, false, 0);
        DeleteItems(i, 1);
        // The index is not advanced after a deletion, since another item now stands at i. Both
        // state variables are worked out again from the item before it.
        prevFullWidth = i > 0 ? FullWidth(GetItem(i - 1)) : true;
        afterMarker = false;
        continue;
      }
      // An empty text inside a paragraph is dropped, except directly after a marker. Its
      // checkpoint passes to the next item when that one continues the paragraph and has none.
      if (removable && item->SameAsPrev() && i > 0 && GetItem(i - 1)->StyleNo != zvsListMarker) {
        if (item->Checkpoint && next && next->SameAsPrev() && !next->Checkpoint) {
          next->Checkpoint = item->Checkpoint;
          next->Checkpoint->ItemInfo = next;
          item->Checkpoint = nullptr;
        }
        {
          const TCustomZVItemInfo* prev = GetItem(i - 1);
          // An empty text counts as joined into the item before it. Tracked offset 1 in it, after
          // a text "abc", becomes 1 + 3 = 4, the end of that text. A previous item without text
          // adds nothing.
          removed(i, true, prev->IsTextItem() ? static_cast<int>(prev->ItemText.size()) : 0);
        }
        DeleteItems(i, 1);
        prevFullWidth = FullWidth(GetItem(i - 1));
        afterMarker = GetItem(i - 1)->StyleNo == zvsListMarker;
        continue;
      }
      // Neighbouring texts with the same style and tag become one text. An item with a checkpoint
      // stays separate, so the checkpoint keeps its place.
      if (item->SameAsPrev() && !item->Checkpoint && i > 0) {
        TCustomZVItemInfo* prev = GetItem(i - 1);
        if (prev->IsTextItem() && item->StyleNo == GetActualStyle(prev) && TagsEqual(item->Tag, prev->Tag)) {
          // The length is taken before the text grows, because the tracked position has to move by
          // the old length. The root is told of the modification before the joined text is stored.
          const int prevLength = static_cast<int>(prev->ItemText.size());
          QString joined = prev->ItemText + item->ItemText;
          GetAbsoluteRootData()->ItemAction(TZVItemAction::zviaTextModifying, prev, joined, this);
          prev->ItemText = joined;
          removed(i, true, prevLength);
          DeleteItems(i, 1);
          // The previous item is a text, so it is neither full-width nor a marker. As i stays put,
          // the following item is compared with the grown text, and a long run of equal pieces
          // collapses one by one.
          prevFullWidth = false;
          afterMarker = false;
          continue;
        }
      }
    }
    ++i;
  }
  // A marker at the very end of the document has no following item to meet in the loop, so its
  // empty text is added here.
  if (afterMarker) {
    TCustomZVItemInfo* empty = makeEmpty(ItemCount());
    empty->ParaNo = curParaNo;
  }
}

void NormalizeZVData(TCustomZVData& aZVData, int aFirstItemNo, bool aRecursive) {
  aZVData.NormalizeDocument(aFirstItemNo, aRecursive);
}

// --- linear positions ---

int TCustomZVData::GetItemLinearLength(int aItemNo, int aBreakLen) {
  // A paragraph start costs one break, a text its UTF-16 units, and any other simple item one. An
  // item with sub-documents costs one break before each of them and one after the last. With
  // breaks of 2, a paragraph-starting table with cells "ab" and "c" gives 2 + (2 + 2) + (2 + 1) +
  // 2 = 11.
  const int bl = BreakLenOf(aBreakLen);
  TCustomZVItemInfo* item = GetItem(aItemNo);
  int len = item->SameAsPrev() ? 0 : bl;
  if (item->SubZVDataCount() > 0) {
    for (int s = 0; s < item->SubZVDataCount(); ++s) {
      TCustomZVData* sub = item->SubZVData(s);
      len += bl;
      if (sub) {
        const int subLen = sub->GetLinearLength(bl);
        // The break before the sub-document was just added. When its first item starts a
        // paragraph, that same break is also in its own length and is taken off once.
        len += sub->ItemCount() > 0 && !sub->GetItem(0)->SameAsPrev() ? subLen - bl : subLen;
      }
    }
    len += bl;
  } else {
    len += item->IsTextItem() ? static_cast<int>(item->ItemText.size()) : 1;
  }
  return len;
}

int TCustomZVData::GetLinearLength(int aBreakLen) {
  // The break before the first item is part of this sum if that item starts a paragraph. Callers
  // that count from the first character have to subtract it.
  int len = 0;
  for (int i = 0; i < ItemCount(); ++i) len += GetItemLinearLength(i, aBreakLen);
  return len;
}

namespace {

// The position inside aData of offset aOffset of item aItemNo of aTarget; counts from aData's
// start (its first break included).
bool LinearWalk(TCustomZVData& aData, TCustomZVData& aTarget, int aBl, int& aPos, int aOffset, int aItemNo) {
  // The wanted document is reached: the items before the wanted one count in full. Text offsets
  // start at 1, hence the -1, while another item has its position either before it (offset 0) or
  // behind its whole length.
  if (&aData == &aTarget) {
    for (int i = 0; i < aItemNo && i < aData.ItemCount(); ++i) aPos += aData.GetItemLinearLength(i, aBl);
    TCustomZVItemInfo* item = aData.GetItem(aItemNo);
    const int lead = item->SameAsPrev() ? 0 : aBl;
    if (item->IsTextItem()) aPos += lead + aOffset - 1;
    else if (aOffset > 0) aPos += aData.GetItemLinearLength(aItemNo, aBl);
    else aPos += lead;
    return true;
  }
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (item->SubZVDataCount() > 0) {
      // The search inside an item works on a copy of the position. If the target is not in there,
      // aPos still stands before the item and moves over it as a whole below.
      int pos = aPos + (item->SameAsPrev() ? 0 : aBl);
      for (int s = 0; s < item->SubZVDataCount(); ++s) {
        TCustomZVData* sub = item->SubZVData(s);
        if (!sub) {
          pos += aBl;
          continue;
        }
        // The sub-document's first break is the one before it.
        const bool firstStarts = sub->ItemCount() > 0 && !sub->GetItem(0)->SameAsPrev();
        // The recursion counts the first break itself when the sub-document starts with a
        // paragraph. Otherwise that break is added here, so either way it is counted exactly once.
        int inner = firstStarts ? pos : pos + aBl;
        if (LinearWalk(*sub, aTarget, aBl, inner, aOffset, aItemNo)) {
          aPos = inner;
          return true;
        }
        // This steps over one sub-document by the same rule that GetItemLinearLength uses. The two
        // must change together, or positions and lengths drift apart.
        pos += aBl + (firstStarts ? sub->GetLinearLength(aBl) - aBl : sub->GetLinearLength(aBl));
      }
    }
    aPos += aData.GetItemLinearLength(i, aBl);
  }
  return false;
}

}  // namespace

bool TCustomZVData::ItemPosToLinear(TCustomZVData& aRoot, TCustomZVData& aZVData, int aBreakLen, int& aLinearPos,
                                    int aOffset, int aItemNo) {
  const int bl = BreakLenOf(aBreakLen);
  int pos = 0;
  if (!LinearWalk(aRoot, aZVData, bl, pos, aOffset, aItemNo)) return false;
  // LinearWalk counts the break before the first paragraph, but positions start at the first
  // character. For paragraphs "ab" and "cd" with breaks of 2, offset 2 in the second gives 4 + 2 +
  // 2 - 1 = 7, and less the first break 5.
  if (pos > 0) pos -= bl;
  aLinearPos = pos;
  return true;
}

bool TCustomZVData::LinearToItemPos(TCustomZVData& aZVData, int& aLinearPos, int aBreakLen, int& aOffset, int& aItemNo,
                                    TCustomZVData*& aFoundZVData) {
  const int bl = BreakLenOf(aBreakLen);
  int rest = aLinearPos;
  for (int i = 0; i < aZVData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aZVData.GetItem(i);
    // The first item of a document has no leading break here: at the root it is not counted, and
    // for a sub-document the caller has already taken it off.
    const int lead = (i == 0 || item->SameAsPrev()) ? 0 : bl;
    if (item->SubZVDataCount() > 0) {
      int r = rest - lead;
      // A position inside the break before a table or similar item belongs to no item, so the
      // search fails. For a text item the same case is pulled to the start of the text further
      // below.
      if (r < 0) return false;
      if (r == 0) {
        aOffset = 0;
        aItemNo = i;
        aFoundZVData = &aZVData;
        return true;
      }
      bool found = false;
      for (int s = 0; s < item->SubZVDataCount() && !found; ++s) {
        r -= bl;
        TCustomZVData* sub = item->SubZVData(s);
        if (!sub) continue;
        int inner = r;
        // When r is negative the position lies within the break before this sub-document and no
        // search is made. The subtraction below then leaves r negative, so the whole call fails.
        if (r >= 0 && LinearToItemPos(*sub, inner, bl, aOffset, aItemNo, aFoundZVData)) return true;
        int subLen = sub->GetLinearLength(bl);
        if (sub->ItemCount() > 0 && !sub->GetItem(0)->SameAsPrev()) subLen -= bl;
        r -= subLen;
        if (r < 0) return false;
      }
      // The break that closes the item. A remainder of exactly zero is the place right behind the
      // item, which is offset 1.
      r -= bl;
      if (r == 0) {
        aOffset = 1;
        aItemNo = i;
        aFoundZVData = &aZVData;
        return true;
      }
      rest = r;
      continue;
    }
    const int own = item->IsTextItem() ? static_cast<int>(item->ItemText.size()) : 1;
    // A position on the border of two items in one paragraph goes to the end of the first, because
    // of the <=. Tracing 5 through "ab" and "cd" with breaks of 2: 5 exceeds 2, 3 is left, 3 is
    // within 2 + 2, and 3 - 2 = 1 gives offset 2.
    if (rest <= lead + own) {
      const int r = std::max(0, rest - lead);
      aItemNo = i;
      aOffset = item->IsTextItem() ? r + 1 : r;
      aOffset = std::clamp(aOffset, aZVData.GetOffsBeforeItem(i), aZVData.GetOffsAfterItem(i));
      aFoundZVData = &aZVData;
      return true;
    }
    rest -= lead + own;
  }
  // The position lies behind the last item. The output parameters may be unset, so callers must
  // test the result before they use them.
  return false;
}

namespace {

void AppendLinearText(TCustomZVData& aData, int aBl, bool aRoot, QString& aOut) {
  // The text built here has to match GetItemLinearLength unit for unit for break lengths up to 2,
  // since GetLinearRangeText cuts it by positions counted that way.
  const QString br = aBl == 0 ? QString() : aBl == 1 ? QStringLiteral("\r") : QStringLiteral("\r\n");
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // The root's first item gets no break, just as ItemPosToLinear subtracts it from its
    // positions.
    if (!item->SameAsPrev() && !(aRoot && i == 0)) aOut += br;
    if (item->SubZVDataCount() > 0) {
      for (int s = 0; s < item->SubZVDataCount(); ++s) {
        TCustomZVData* sub = item->SubZVData(s);
        // A sub-document that starts with a paragraph writes its break itself in the recursion.
        // One that is missing, empty or starts with a continued item gets it here.
        if (!sub || sub->ItemCount() == 0 || sub->GetItem(0)->SameAsPrev()) aOut += br;
        if (sub) AppendLinearText(*sub, aBl, false, aOut);
      }
      aOut += br;
    } else if (item->IsTextItem()) {
      aOut += item->ItemText;
    } else if (item->StyleNo == zvsTab) {
      aOut += u'\t';
    } else {
      // Any other item counts as one position, so it has to leave one character behind. A space
      // stands in for pictures and the like.
      aOut += u' ';
    }
  }
}

}  // namespace

QString TCustomZVData::GetLinearRangeText(TCustomZVData& aRoot, int aSelStart, int aSelLength, int aBreakLen) {
  if (aSelLength == 0) return {};
  const int bl = BreakLenOf(aBreakLen);
  QString all;
  AppendLinearText(aRoot, bl, true, all);
  // A break of length 2 and above is CR LF (two units); longer breaks keep their count in
  // positions, which the text then maps by scaling only for the 0 and 1 cases.
  if (bl > 2) {
    // Positions count bl units per break, the text holds two: map back by walking.
    QString mapped;
    // pos runs in positions while i runs in characters. With breaks of 4 in "a", break, "b", the
    // letter a is at 0, CR and LF at 1 and 2, null characters at 3 and 4, and b at 5. The null
    // characters are removed at the end.
    int pos = 0;
    for (int i = 0; i < all.size(); ++i) {
      if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') {
        for (int k = 0; k < bl; ++k, ++pos)
          if (pos >= aSelStart && (aSelLength < 0 || pos < aSelStart + aSelLength))
            mapped += k == 0 ? u'\r' : (k == 1 ? u'\n' : QChar());
        ++i;
        continue;
      }
      if (pos >= aSelStart && (aSelLength < 0 || pos < aSelStart + aSelLength)) mapped += all[i];
      ++pos;
    }
    mapped.remove(QChar());
    return mapped;
  }
  // A negative length means everything from aSelStart to the end of the text, here as well as in
  // the mapping above.
  return aSelLength < 0 ? all.mid(aSelStart) : all.mid(aSelStart, aSelLength);
}

int TCustomZVData::GetCaretLinearPos(IZVDocumentView& aView, int aBreakLen) {
  TCustomZVData& inner = aView.InnermostDocument();
  const int itemNo = aView.CurItemNo();
  // Zero is returned for a view without a current item and also when the position cannot be worked
  // out, so the result alone does not tell these cases from a caret at the start.
  if (itemNo < 0) return 0;
  int pos = 0;
  return ItemPosToLinear(aView.Document(), inner, aBreakLen, pos, aView.CurOffset(), itemNo) ? pos : 0;
}

void TCustomZVData::SetCaretLinearPos(IZVDocumentView& aView, int aLinearPos, int aBreakLen) {
  int offs, itemNo;
  TCustomZVData* found = nullptr;
  // A position that is not found leaves the view as it was. Otherwise the caret is set as a
  // selection whose two ends are equal.
  if (!LinearToItemPos(aView.Document(), aLinearPos, aBreakLen, offs, itemNo, found)) return;
  aView.SetSelectionBounds(*found, itemNo, offs, itemNo, offs);
  aView.Invalidate();
}

void TCustomZVData::GetSelectionLinear(IZVDocumentView& aView, int& aSelStart, int& aSelLength, int aBreakLen) {
  // The outputs are cleared first, so each early return below reports an empty selection at 0.
  aSelStart = aSelLength = 0;
  TCustomZVData& inner = aView.InnermostDocument();
  int si, so, ei, eo;
  if (!aView.GetSelectionBounds(inner, si, so, ei, eo)) return;
  int start = 0, end = 0;
  if (!ItemPosToLinear(aView.Document(), inner, aBreakLen, start, so, si)) return;
  if (!ItemPosToLinear(aView.Document(), inner, aBreakLen, end, eo, ei)) return;
  aSelStart = start;
  aSelLength = end - start;
}

void TCustomZVData::SetSelectionLinear(IZVDocumentView& aView, int aSelStart, int aSelLength, int aBreakLen) {
  int so, si, eo, ei;
  TCustomZVData *d1 = nullptr, *d2 = nullptr;
  int end = aSelStart + aSelLength;
  if (!LinearToItemPos(aView.Document(), aSelStart, aBreakLen, so, si, d1)) return;
  if (!LinearToItemPos(aView.Document(), end, aBreakLen, eo, ei, d2)) return;
  // The bounds given to the view belong to one document. A range that starts in one cell and ends
  // in another, or outside the table, is therefore ignored.
  if (d1 != d2) return;
  aView.SetSelectionBounds(*d1, si, so, ei, eo);
  aView.Invalidate();
}

int TCustomZVData::GetLinearDocLength(IZVDocumentView& aView, int aBreakLen) {
  TCustomZVData& d = aView.Document();
  if (d.ItemCount() == 0) return 0;
  int pos = 0;
  // The length is the position behind the last item, so the first break is not in it. For a single
  // paragraph "ab" with breaks of 2 this is 2, while GetLinearLength gives 4.
  ItemPosToLinear(d, d, aBreakLen, pos, d.GetOffsAfterItem(d.ItemCount() - 1), d.ItemCount() - 1);
  return pos;
}

// --- style use ---

void TCustomZVData::DeleteUnusedStyles(bool aTextStyles, bool aParaStyles, bool aListStyles) {
  TZVStyle* style = GetZVStyle();
  if (!style) return;
  TZVDeleteUnusedStylesData data(aTextStyles, aParaStyles, aListStyles);
  // Marking looks at the document and the style sheet, deleting then removes styles and renumbers
  // the items. MarkStylesInUse must come first, as it is what fills the flags.
  MarkStylesInUse(data);
  DeleteMarkedStyles(data);
  // DefUnicodeStyle is a style number held by the style sheet and not by an item, so the update of
  // the items does not reach it. It is renumbered here, after the deletion has prepared the
  // shifts.
  if (aTextStyles && style->DefUnicodeStyle >= 0)
    style->DefUnicodeStyle = TZVDeleteUnusedStylesData::Renumbered(data.UsedTextStyles(), style->DefUnicodeStyle);
}

namespace {

// Each used style's references marked used too, following base and next styles.
template <class TGetRefs>
void CloseOverReferences(TZVIntegerList& aUsed, int aCount, TGetRefs aRefs) {
  // The visited flags end the walk when styles refer to each other in a circle. If style 2 is
  // based on 5 and 5 names 2 as its next style, each is handled once. aCount must not exceed the
  // size of aUsed.
  std::vector<char> visited(static_cast<std::size_t>(aCount), 0);
  std::vector<int> stack;
  for (int i = 0; i < aCount; ++i)
    if (aUsed[i] != 0) stack.push_back(i);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    if (visited[static_cast<std::size_t>(i)]) continue;
    visited[static_cast<std::size_t>(i)] = 1;
    aUsed.Put(i, 1);
    // References below zero mean none, and those past the end are passed over, so the stack holds
    // valid indexes.
    for (int r : aRefs(i))
      if (r >= 0 && r < aCount) stack.push_back(r);
  }
}

}  // namespace

void TCustomZVData::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) {
  TZVStyle* style = GetZVStyle();
  if (!style) return;
  aData.Init(*style);
  DoMarkStylesInUse(aData);
  // Paragraph styles are closed before text styles, because the default text style of each
  // paragraph style found in use has to be marked too. In the other order, text styles needed by a
  // base or next paragraph style would be missed.
  if (aData.ParaStyles()) {
    auto& paras = style->ParaStyles();
    CloseOverReferences(aData.UsedParaStyles(), paras.Count(), [&](int i) {
      TParaInfo& p = paras[i];
      // References past the end of the list are reset to -1 in the style sheet itself, so marking
      // can change styles. This reaches the styles in use, since the walk visits no others.
      if (p.BaseStyleNo() >= paras.Count()) p.SetBaseStyleNo(-1);
      if (p.NextParaNo() >= paras.Count()) p.SetNextParaNo(-1);
      return std::vector<int>{p.BaseStyleNo(), p.NextParaNo()};
    });
  }
  if (aData.TextStyles()) {
    auto& texts = style->TextStyles();
    for (int i = 0; i < style->ParaStyles().Count(); ++i)
      if (aData.UsedParaStyles()[i] != 0 && style->ParaStyles()[i].DefStyleNo() >= 0)
        TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), style->ParaStyles()[i].DefStyleNo());
    if (style->DefUnicodeStyle >= 0 && style->DefUnicodeStyle < texts.Count())
      TZVDeleteUnusedStylesData::Mark(aData.UsedTextStyles(), style->DefUnicodeStyle);
    else style->DefUnicodeStyle = -1;
    CloseOverReferences(aData.UsedTextStyles(), texts.Count(), [&](int i) {
      TFontInfo& f = texts[i];
      if (f.BaseStyleNo() >= texts.Count()) f.SetBaseStyleNo(-1);
      if (f.NextStyleNo() >= texts.Count()) f.SetNextStyleNo(-1);
      return std::vector<int>{f.BaseStyleNo(), f.NextStyleNo()};
    });
  }
  if (aData.ListStyles()) {
    auto& lists = style->ListStyles();
    CloseOverReferences(aData.UsedListStyles(), lists.Count(), [&](int i) {
      TCustomZVInfo& l = lists.InfoAt(i);
      if (l.BaseStyleNo() >= lists.Count()) l.SetBaseStyleNo(-1);
      return std::vector<int>{l.BaseStyleNo()};
    });
  }
}

void TCustomZVData::DoMarkStylesInUse(TZVDeleteUnusedStylesData& aData) {
  for (TCustomZVItemInfo* item : FItems) {
    // The item marks its own styles, and the documents inside it are walked here. DoUpdateStyles
    // uses the same walk, so an item that is marked is also renumbered later.
    item->MarkStylesInUse(aData);
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = item->SubZVData(s)) sub->DoMarkStylesInUse(aData);
  }
}

void TCustomZVData::DeleteMarkedStyles(TZVDeleteUnusedStylesData& aData) {
  TZVStyle* style = GetZVStyle();
  if (!style) return;
  // The flags have to become shifts before any item is updated, as the items look up their new
  // numbers in them. AfterDeleteStyles comes last, when the items of this document and its
  // sub-documents are renumbered.
  aData.ConvertFlagsToShifts(*style);
  DoUpdateStyles(aData);
  AfterDeleteStyles(aData);
}

void TCustomZVData::DoUpdateStyles(TZVDeleteUnusedStylesData& aData) {
  for (TCustomZVItemInfo* item : FItems) {
    item->UpdateStyles(aData);
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = item->SubZVData(s)) sub->DoUpdateStyles(aData);
  }
}

// --- special-item lists ---

TZVSeqList* TCustomZVData::GetSeqList(bool aAllowCreate) {
  // A document without lists of its own passes the request up, so nested cells share one list. It
  // is held by the nearest document that keeps its own or has no parent. Without aAllowCreate the
  // result may be null.
  if (!KeepsOwnSpecialLists())
    if (TCustomZVData* p = GetAbsoluteParentData()) return p->GetSeqList(aAllowCreate);
  if (!FSeqList && aAllowCreate) FSeqList = std::make_unique<TZVSeqList>();
  return FSeqList.get();
}

void TCustomZVData::FreeSequenceList() {
  if (!KeepsOwnSpecialLists())
    if (TCustomZVData* p = GetAbsoluteParentData()) return p->FreeSequenceList();
  // A list that still has entries stays. Once it is freed, pointers got earlier from GetSeqList
  // are dead, so callers return right after this call.
  if (FSeqList && FSeqList->Count() == 0) FSeqList.reset();
}

TZVMarkerList* TCustomZVData::GetMarkers(bool aAllowCreate) {
  if (!KeepsOwnSpecialLists())
    if (TCustomZVData* p = GetAbsoluteParentData()) return p->GetMarkers(aAllowCreate);
  if (!FMarkers && aAllowCreate) {
    FMarkers = std::make_unique<TZVMarkerList>();
    // A new list is linked to the markers kept from before this document, if there are any.
    // KeepMarkersBefore makes the same link when the list already exists, so the two may be called
    // in either order.
    if (FMarkersBefore) FMarkers->PrevMarkerList = &FMarkersBefore->List;
  }
  return FMarkers.get();
}

void TCustomZVData::KeepMarkersBefore() {
  if (!FMarkersBefore) FMarkersBefore = std::make_unique<TZVMarkersBefore>();
  if (FMarkers) FMarkers->PrevMarkerList = &FMarkersBefore->List;
}

void TCustomZVData::TakeCutParagraphMarks(const TZVLayoutInfo& aLayout) {
  // Unless the layout was loaded, the current marks stay. Otherwise both flags are set or cleared
  // to match it, and the marker of the first paragraph is reset with -1, -1 when that paragraph is
  // whole.
  if (!aLayout.Loaded) return;
  if (aLayout.FirstParaAborted) {
    State.Include(TZVState::zvstFirstParaAborted);
    SetFirstParaMarker(aLayout.FirstMarkerListNo, aLayout.FirstMarkerLevel);
  } else {
    State.Exclude(TZVState::zvstFirstParaAborted);
    SetFirstParaMarker(-1, -1);
  }
  if (aLayout.LastParaAborted) State.Include(TZVState::zvstLastParaAborted);
  else State.Exclude(TZVState::zvstLastParaAborted);
}

std::vector<TCustomZVItemInfo*>* TCustomZVData::GetPrintFieldList(bool aAllowCreate) {
  // Unlike the other two lists, this one does not ask KeepsOwnSpecialLists: it lives in the
  // topmost document in every case.
  if (TCustomZVData* p = GetAbsoluteParentData()) return p->GetPrintFieldList(aAllowCreate);
  if (!FPrintFields && aAllowCreate) FPrintFields = std::make_unique<std::vector<TCustomZVItemInfo*>>();
  return FPrintFields.get();
}

void TCustomZVData::FreeMarkerList() {
  if (!KeepsOwnSpecialLists())
    if (TCustomZVData* p = GetAbsoluteParentData()) return p->FreeMarkerList();
  if (FMarkers && FMarkers->Count() == 0) FMarkers.reset();
}

void TCustomZVData::DestroyPrintFieldList() {
  if (TCustomZVData* p = GetAbsoluteParentData()) return p->DestroyPrintFieldList();
  if (FPrintFields && FPrintFields->empty()) FPrintFields.reset();
}

void TCustomZVData::DoOnAddSpecialItem(int aItemNo) {
  AddSeqInList(aItemNo);
  AddMarkerInList(aItemNo);
  AddPrintFieldInList(aItemNo);
}

void TCustomZVData::DoOnDeleteSpecialItem(TCustomZVItemInfo* aItem, bool aClearing) {
  DeleteSeqFromList(aItem, aClearing);
  DeleteMarkerFromList(aItem, aClearing);
  DeletePrintFieldFromList(aItem);
}

void TCustomZVData::AddSeqInList(int aItemNo) {
  // A cheap test that turns away plain text before the dynamic_cast, since this runs for items of
  // every kind.
  if (IsPlainTextItem(GetItem(aItemNo))) return;
  auto* seq = dynamic_cast<TZVSeqItemInfo*>(GetItem(aItemNo));
  if (!seq) return;
  TZVSeqList* list = GetSeqList(true);
  if (list->IndexOf(seq) >= 0) return;
  // The list follows document order, so the new item goes behind the nearest one before it, which
  // may sit in a table cell or in a parent document. Numbers from that index on are then counted
  // again.
  const int index = list->InsertAfter(seq, FindPrevSeq(aItemNo - 1));
  list->RecalcCounters(index, false);
}

void TCustomZVData::DeleteSeqFromList(TCustomZVItemInfo* aItem, bool aClearing) {
  if (IsPlainTextItem(aItem)) return;
  auto* seq = dynamic_cast<TZVSeqItemInfo*>(aItem);
  TZVSeqList* list = seq ? GetSeqList(false) : nullptr;
  if (!list) return;
  const int index = list->IndexOf(seq);
  if (index < 0) return;
  list->Delete(index);
  // The item lives on outside the list for a while, so its remembered index is cleared and cannot
  // be taken for a valid one.
  seq->SetCachedIndexInList(-1);
  if (list->Count() == 0) {
    FreeSequenceList();
    return;
  }
  // The entry that followed the deleted one now has its index, and counting resumes there. Nothing
  // follows a deleted last entry, and while a whole document is cleared a recount for each item
  // would be wasted.
  if (!aClearing && index < list->Count()) list->RecalcCounters(index, false);
}

TZVSeqItemInfo* TCustomZVData::FindPrevSeq(int aItemNo) {
  return static_cast<TZVSeqItemInfo*>(
      FindPrevItem(aItemNo, [](const TCustomZVItemInfo* aItem) { return dynamic_cast<const TZVSeqItemInfo*>(aItem); }));
}

int TCustomZVData::FindLastSeqOfNames(int aLastSeqIndex, const QStringList& aSeqNames) {
  TZVSeqList* list = GetSeqList(false);
  if (!list) return -1;
  // The search goes backwards and ends before aLastSeqIndex, so that entry itself is not a
  // candidate. With 5 entries and aLastSeqIndex 2, indexes 4 and 3 are tried.
  for (int i = list->Count() - 1; i > aLastSeqIndex && i >= 0; --i)
    if (aSeqNames.contains((*list)[i]->SeqName)) return i;
  return -1;
}

void TCustomZVData::AddMarkerInList(int aItemNo) {
  if (IsPlainTextItem(GetItem(aItemNo))) return;
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(GetItem(aItemNo));
  if (!marker) return;
  TZVMarkerList* list = GetMarkers(true);
  // A cell of a table not yet in a document has no list.
  if (!list || list->Contains(&marker->Marker)) return;
  TZVMarkerItemInfo* prev = FindPrevMarker(aItemNo - 1);
  int index = 0;
  // Without an earlier marker the new one goes to the front. If the earlier marker is not in this
  // list, no place in the order can be derived from it, and the new marker is not added.
  if (prev) {
    const int p = list->IndexOf(&prev->Marker);
    if (p < 0) return;
    index = p + 1;
  }
  list->Insert(index, &marker->Marker);
  if (TZVStyle* style = GetZVStyle()) list->RecalcCounters(index, *style, false);
}

void TCustomZVData::DeleteMarkerFromList(TCustomZVItemInfo* aItem, bool aClearing) {
  if (aItem->StyleNo != zvsListMarker) return;
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(aItem);
  TZVMarkerList* list = GetMarkers(false);
  if (!marker || !list) return;
  const int index = list->IndexOf(&marker->Marker);
  if (index < 0) return;
  list->Delete(index);
  if (list->Count() == 0) {
    FreeMarkerList();
    return;
  }
  if (!aClearing && index < list->Count())
    if (TZVStyle* style = GetZVStyle()) list->RecalcCounters(index, *style, false);
}

void TCustomZVData::AddPrintFieldInList(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->GetBoolValue(TZVItemBoolProperty::zvbpIsPrintField)) return;
  auto* list = GetPrintFieldList(true);
  // Fields are kept in the order in which they were added, which need not be document order. The
  // search keeps an item from being entered twice.
  if (list && std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
}

void TCustomZVData::DeletePrintFieldFromList(TCustomZVItemInfo* aItem) {
  // A text item is never a print field: the list, which is the root document's, is not looked for.
  if (IsPlainTextItem(aItem)) return;
  auto* list = GetPrintFieldList(false);
  if (!list) return;
  std::erase(*list, aItem);
  DestroyPrintFieldList();
}

void TCustomZVData::LockRecalcMarkers() {
  // The list is made now, so that markers a reader adds later are counted once, at the unlock.
  GetMarkers(true)->LockRecalc();
}

void TCustomZVData::UnlockRecalcMarkers() {
  TZVMarkerList* list = GetMarkers(false);
  if (!list) return;
  if (TZVStyle* style = GetZVStyle()) {
    list->UnlockRecalc(*style);
  } else {
    // A style sheet is made only for a document without one.
    const TZVStyle none;
    list->UnlockRecalc(none);
  }
  // The lock creates a list even for a document without markers, so one that is still empty at the
  // unlock is removed again.
  if (list->Count() == 0) FreeMarkerList();
}

void TCustomZVData::RecalcMarker(int aItemNo, bool aAllowCreateList) {
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(GetItem(aItemNo));
  TZVMarkerList* list = GetMarkers(aAllowCreateList);
  TZVStyle* style = GetZVStyle();
  if (!marker || !list || !style) return;
  const int index = list->IndexOf(&marker->Marker);
  if (index >= 0) list->RecalcCounters(index, *style, true);
}

int TCustomZVData::SetListMarkerInfo(int aItemNo, int aListNo, int aListLevel, int aStartFrom, std::int32_t aParaNo,
                                     bool aUseStartFrom) {
  // An aItemNo outside the document means that a new paragraph with the marker is added at the
  // end. Otherwise the marker goes before the first item of the paragraph that holds aItemNo, and
  // -1 is returned when that item takes the full width.
  int pos = ItemCount();
  if (aItemNo >= 0 && aItemNo < ItemCount()) {
    pos = GetFirstParaItem(aItemNo);
    if (FullWidth(GetItem(pos))) return -1;
  }
  if (pos < ItemCount())
    if (auto* m = dynamic_cast<TZVMarkerItemInfo*>(GetItem(pos))) {
      TZVMarker& mk = m->Marker;
      // An existing marker is changed in place and keeps its place in the list. Numbers are
      // counted again when one of the four values really differs.
      if (mk.ListNo != aListNo || mk.Level != aListLevel || mk.StartFrom != aStartFrom || mk.Reset != aUseStartFrom) {
        mk.ListNo = aListNo;
        mk.Level = aListLevel;
        mk.StartFrom = aStartFrom;
        mk.Reset = aUseStartFrom;
        TZVMarkerList* list = GetMarkers(false);
        TZVStyle* style = GetZVStyle();
        if (list && style) {
          const int index = list->IndexOf(&mk);
          if (index >= 0) list->RecalcCounters(index, *style, true);
        }
      }
      return pos;
    }
  auto* marker = new TZVMarkerItemInfo(this, aListNo, aListLevel, aStartFrom, aUseStartFrom);
  QString text;
  marker->Inserting(this, text, true);
  if (pos < ItemCount()) {
    TCustomZVItemInfo* item = GetItem(pos);
    // The marker becomes the first item of the paragraph, so it takes over the paragraph style and
    // page break, and the item that used to be first now continues the paragraph.
    marker->ParaNo = item->ParaNo;
    marker->ItemOptions.Set(TZVItemOption::zvioPageBreakBefore, item->PageBreakBefore());
    item->SetSameAsPrev(true);
  } else {
    // aParaNo matters just for a marker added at the end. A negative value takes the style of the
    // last item, or 0 in an empty document.
    marker->ParaNo = aParaNo >= 0 ? aParaNo : (FItems.empty() ? 0 : FItems.back()->ParaNo);
  }
  InsertItemAt(pos, marker);
  marker->Inserted(this, pos);
  // Comes after the insertion, because the list entry is found by item number and the search for
  // the previous marker starts at pos - 1.
  AddMarkerInList(pos);
  return pos;
}

void TCustomZVData::RemoveListMarker(int aItemNo) {
  const int first = GetFirstParaItem(aItemNo);
  if (GetItem(first)->StyleNo != zvsListMarker) return;
  // The page break is read before the marker is deleted. The item that moves into its place
  // becomes the start of the paragraph and would otherwise lose the break.
  const bool pageBreak = GetItem(first)->PageBreakBefore();
  DeleteItems(first, 1);
  if (first < ItemCount()) {
    GetItem(first)->SetSameAsPrev(false);
    if (pageBreak) GetItem(first)->SetPageBreakBefore(true);
  }
}

int TCustomZVData::GetListMarkerInfo(int aItemNo, int& aListNo, int& aListLevel, int& aStartFrom, bool& aUseStartFrom) {
  const int first = GetFirstParaItem(aItemNo);
  auto* m = dynamic_cast<TZVMarkerItemInfo*>(GetItem(first));
  // -1 tells that the paragraph has no marker, and the output parameters then keep the values they
  // had.
  if (!m) return -1;
  aListNo = m->Marker.ListNo;
  aListLevel = m->Marker.Level;
  aStartFrom = m->Marker.StartFrom;
  aUseStartFrom = m->Marker.Reset;
  return first;
}

namespace {

TCustomZVItemInfo* FindBackward(TCustomZVData& aData, int aFrom,
                                const std::function<bool(const TCustomZVItemInfo*)>& aAccept) {
  // An item is tested before the documents inside it, and those are searched from the last to the
  // first. A start below zero finds nothing, so callers may pass aItemNo - 1 for the first item.
  for (int i = std::min(aFrom, aData.ItemCount() - 1); i >= 0; --i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (aAccept(item)) return item;
    for (int s = item->SubZVDataCount() - 1; s >= 0; --s)
      if (TCustomZVData* sub = item->SubZVData(s))
        if (TCustomZVItemInfo* found = FindBackward(*sub, sub->ItemCount() - 1, aAccept)) return found;
  }
  return nullptr;
}

}  // namespace

TCustomZVItemInfo* TCustomZVData::FindPrevItem(int aItemNo,
                                               const std::function<bool(const TCustomZVItemInfo*)>& aAccept) {
  // The search goes back through this document and then climbs. From cell 3 of a table at item 5
  // it tries the rest of that cell, cells 2, 1 and 0, then items 4 to 0 of the parent, and repeats
  // this one level up. It ends at a document without a parent.
  if (TCustomZVItemInfo* found = FindBackward(*this, aItemNo, aAccept)) return found;
  TCustomZVData* d = this;
  for (;;) {
    int parentItemNo;
    TZVStoreSubZVData* loc;
    d->GetParentInfo(parentItemNo, loc);
    TCustomZVData* parent = d->GetParentData();
    if (parentItemNo < 0 || !parent) return nullptr;
    TCustomZVItemInfo* owner = parent->GetItem(parentItemNo);
    int own = -1;
    for (int s = 0; s < owner->SubZVDataCount(); ++s)
      if (owner->SubZVData(s) == d) own = s;
    for (int s = own - 1; s >= 0; --s)
      if (TCustomZVData* sub = owner->SubZVData(s))
        if (TCustomZVItemInfo* found = FindBackward(*sub, sub->ItemCount() - 1, aAccept)) return found;
    // Starts before the owner, so the item that contains this document is not offered to aAccept.
    if (TCustomZVItemInfo* found = FindBackward(*parent, parentItemNo - 1, aAccept)) return found;
    d = parent;
  }
}

TZVMarkerItemInfo* TCustomZVData::FindPrevMarker(int aItemNo) {
  // The static_cast holds because the test accepts nothing but items of this type. The same goes
  // for FindPrevSeq.
  return static_cast<TZVMarkerItemInfo*>(FindPrevItem(
      aItemNo, [](const TCustomZVItemInfo* aItem) { return dynamic_cast<const TZVMarkerItemInfo*>(aItem); }));
}

int TCustomZVData::FindItemOrOwnerIndex(int aFirstItemNo, const TCustomZVItemInfo* aItem) const {
  // A std::function and not a plain lambda, since it has to call itself for nested documents.
  // Items are compared by address, and the result is the index in this document, however deep the
  // item lies.
  std::function<bool(const TCustomZVItemInfo*)> holds = [&](const TCustomZVItemInfo* aOwner) {
    if (aOwner == aItem) return true;
    for (int s = 0; s < aOwner->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = aOwner->SubZVData(s))
        for (const TCustomZVItemInfo* i : sub->Items())
          if (holds(i)) return true;
    return false;
  };
  for (int i = std::max(0, aFirstItemNo); i < ItemCount(); ++i)
    if (holds(GetItem(i))) return i;
  return -1;
}

bool TCustomZVData::EnumItems(const TEnumItemsProc& aProc) {
  for (int i = 0; i < ItemCount(); ++i) {
    bool cont = true;
    // aProc is given an item before the items nested in it. When it clears cont, the false result
    // travels up through every level and ends the whole walk.
    aProc(*this, i, cont);
    if (!cont) return false;
    TCustomZVItemInfo* item = GetItem(i);
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (TCustomZVData* sub = item->SubZVData(s))
        if (!sub->EnumItems(aProc)) return false;
  }
  return true;
}

// --- direction and rotation ---

TZVBiDiMode TCustomZVData::GetParaBiDiMode(std::int32_t aParaNo) {
  TZVStyle* style = GetZVStyle();
  // The direction is taken from the narrowest place that sets one: GetItemBiDiMode asks the text
  // style first, then this paragraph style, and last the document.
  if (style && aParaNo >= 0 && aParaNo < style->ParaStyles().Count()) {
    const TZVBiDiMode m = style->ParaStyles()[aParaNo].BiDiMode();
    if (m != TZVBiDiMode::zvbdUnspecified) return m;
  }
  return GetBiDiMode();
}

TZVBiDiMode TCustomZVData::GetItemBiDiMode(int aItemNo) {
  TCustomZVItemInfo* item = GetItem(aItemNo);
  TZVStyle* style = GetZVStyle();
  const std::int32_t no = GetActualTextStyle(item);
  if (style && no >= 0 && no < style->TextStyles().Count()) {
    const TZVBiDiMode m = style->TextStyles()[no].BiDiMode();
    if (m != TZVBiDiMode::zvbdUnspecified) return m;
  }
  return GetParaBiDiMode(item->ParaNo);
}

namespace {

TZVBiDiMode StrongDirection(char32_t aCh) {
  // Digits, spaces and punctuation have no strong direction and give unspecified, so the callers
  // skip them and look at the next character.
  switch (u_charDirection(static_cast<UChar32>(aCh))) {
    case U_LEFT_TO_RIGHT: return TZVBiDiMode::zvbdLeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC: return TZVBiDiMode::zvbdRightToLeft;
    default: return TZVBiDiMode::zvbdUnspecified;
  }
}

}  // namespace

void TCustomZVData::GetItemBiDiModeEx(int aItemNo, TZVBiDiMode& aStart, TZVBiDiMode& aEnding) {
  aStart = aEnding = GetItemBiDiMode(aItemNo);
  TCustomZVItemInfo* item = GetItem(aItemNo);
  if (!item->IsTextItem() || item->ItemText.isEmpty()) return;
  TZVStyle* style = GetZVStyle();
  const std::int32_t no = GetActualStyle(item);
  if (style && no < style->TextStyles().Count()) {
    const TZVBiDiMode m = style->TextStyles()[no].BiDiMode();
    if (m != TZVBiDiMode::zvbdUnspecified) aStart = aEnding = m;
  }
  // UCS-4 makes one code of a surrogate pair, so characters outside the basic plane are classified
  // properly. A text that begins with Latin and ends with Hebrew letters gets left-to-right as its
  // start and right-to-left as its end. Without strong characters the style's direction stays.
  const QList<uint> chars = item->ItemText.toUcs4();
  for (uint c : chars)
    if (TZVBiDiMode d = StrongDirection(c); d != TZVBiDiMode::zvbdUnspecified) {
      aStart = d;
      break;
    }
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    if (TZVBiDiMode d = StrongDirection(*it); d != TZVBiDiMode::zvbdUnspecified) {
      aEnding = d;
      break;
    }
}

TZVDocRotation TCustomZVData::GetRealRotation(bool aFromAbsRoot) {
  // A nested document reports its own rotation unless the sum up to the root is asked for.
  if (GetParentData() && !aFromAbsRoot) return GetRotation();
  auto degrees = [](TZVDocRotation r) { return static_cast<int>(r) * 90; };
  int sum = 0;
  for (TCustomZVData* d = this; d; d = d->GetParentData()) {
    sum += degrees(d->GetRotation());
    // The sum is kept at 360 at most, and 360 itself falls to the default as no rotation. A cell
    // at 270 in a table cell at 180 gives 450, then 90. The enum values must stay 0 to 3 in steps
    // of a quarter turn.
    if (sum > 360) sum -= 360;
  }
  switch (sum) {
    case 90: return TZVDocRotation::zvrot90;
    case 180: return TZVDocRotation::zvrot180;
    case 270: return TZVDocRotation::zvrot270;
    default: return TZVDocRotation::zvrotNone;
  }
}

bool TCustomZVData::IsVerticalText() const {
  const TZVDocRotation r = GetRotation();
  return r == TZVDocRotation::zvrot90 || r == TZVDocRotation::zvrot270;
}

bool TCustomZVData::IsReallyVerticalText() {
  const TZVDocRotation r = GetRealRotation(true);
  return r == TZVDocRotation::zvrot90 || r == TZVDocRotation::zvrot270;
}

bool TCustomZVData::IsRotationUsed() {
  // Looks for a rotation at any level and does not add them up: two nested turns of 180 cancel out
  // in GetRealRotation but still count as used here.
  for (TCustomZVData* d = this; d; d = d->GetParentData())
    if (d->GetRotation() != TZVDocRotation::zvrotNone) return true;
  return false;
}

// --- picture saving ---

QImage PaintOnColor(const QImage& aPixels, int aWidth, int aHeight, TColor aColor) {
  // A QImage with a zero side would be null and could not be painted on, so each side is at least
  // one pixel. The format has no alpha, so transparent parts show the fill colour.
  QImage canvas(std::max(1, aWidth), std::max(1, aHeight), QImage::Format_RGB32);
  const TColor fill = aColor == clNone ? clWhite : aColor;
  // A TColor holds red in its lowest byte, then green, then blue: 0x0000FF is red.
  canvas.fill(QColor(fill & 0xFF, (fill >> 8) & 0xFF, (fill >> 16) & 0xFF));
  if (!aPixels.isNull()) {
    QPainter painter(&canvas);
    painter.drawImage(0, 0, aPixels);
  }
  return canvas;
}

QString TCustomZVData::DoSavePicture(TZVSaveFormat aFormat, TCustomZVData* aZVData, int aItemNo,
                                     const QString& aImgSavePrefix, const QString& aPath, int& aImgSaveNo,
                                     bool aOverrideFiles, TColor aCurrentFileColor, const TZVGraphic& aGr) {
  if (TZVDataRootEvents* ev = RootEvents()) {
    QString location;
    bool doDefault = true;
    ev->SaveImage2(aZVData ? *aZVData : *this, aItemNo, aGr, aFormat, aPath, aImgSavePrefix, aImgSaveNo, location,
                   doDefault);
    // A handler that clears doDefault has taken over the saving, and its location is returned even
    // when it is empty. Otherwise the picture goes to a file in the default way.
    if (!doDefault) return location;
  }
  return SavePicture(aFormat, aImgSavePrefix, aPath, aImgSaveNo, aOverrideFiles, aCurrentFileColor, aGr);
}

namespace {

// A picture name's prefix as one file name part: no separators, NUL or other control characters,
// no leading dots.
QString PictureNamePrefix(const QString& aPrefix) {
  QString prefix;
  for (const QChar c : aPrefix)
    if (c != u'/' && c != u'\\' && c.unicode() >= 0x20 && c.unicode() != 0x7F) prefix += c;
  // Dots are counted after the other characters are gone, since removing a separator can bring
  // dots to the front. "/..a" becomes "..a" and then "a".
  qsizetype dots = 0;
  while (dots < prefix.size() && prefix[dots] == u'.') ++dots;
  return prefix.mid(dots);
}

// Far more numbers than any save uses: a folder that refuses them all is an error, not a loop.
constexpr int kMaxPictureNumbers = 1000000;

}  // namespace

QString TCustomZVData::SavePicture(TZVSaveFormat aFormat, const QString& aImgSavePrefix, const QString& aPath,
                                   int& aImgSaveNo, bool aOverrideFiles, TColor aCurrentFileColor,
                                   const TZVGraphic& aGr) {
  // Without a folder there is no place for the file: nothing is written.
  if (aPath.isEmpty()) return {};
  TZVGraphicHandler& handler = GlobalGraphicHandler();
  const bool html = aFormat == TZVSaveFormat::zvsfHTML;
  const bool htmlGraphic = html && handler.IsHTMLGraphic(aGr);
  // The extension has to agree with the bytes written below. A graphic usable in HTML keeps its
  // own format, others become JPEG for HTML if that class is assigned, and in all remaining cases
  // a bitmap.
  QString ext = html && handler.IsJpegClassAssigned() ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
  if (htmlGraphic) ext = QLatin1Char('.') + handler.GetGraphicExt(aGr);
  // The picture is encoded in memory before any file is opened, so an encoding error leaves no
  // file behind, and the same bytes serve whichever name turns out to be free.
  vlx::rtl::TBytesStream bytes;
  if (htmlGraphic) {
    aGr.SaveToStream(bytes);
  } else {
    const QImage canvas = PaintOnColor(aGr.Image(), aGr.Width(), aGr.Height(), aCurrentFileColor);
    std::unique_ptr<TZVGraphic> out;
    if (html && handler.IsJpegClassAssigned()) out = std::make_unique<TZVJPEGImage>();
    else out = std::make_unique<TZVBitmap>();
    out->SetImage(canvas);
    out->SaveToStream(bytes);
  }
  const QString folder = vlx::rtl::ResolvePathInFolder(aPath, QStringLiteral("."));
  const QString prefix = PictureNamePrefix(aImgSavePrefix);
  for (int tries = 0; tries < kMaxPictureNumbers; ++tries) {
    // The number goes up before it is used, so a caller passing 4 gets a name with 5 if that is
    // free. It stays at the number used, and the next picture goes on from there.
    ++aImgSaveNo;
    const QString name = prefix + QString::number(aImgSaveNo) + ext;
    QFile file(QDir(folder).filePath(name));
    const QFileInfo fi(file.fileName());
    bool opened = false;
    if (aOverrideFiles && fi.exists()) {
      // An existing file is replaced only when it is a writable file of its own, not a link.
      opened =
          !fi.isSymLink() && fi.isFile() && fi.isWritable() && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
      // Made only when no such file exists yet, so a file someone else holds is never replaced.
      opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
      // A name that is taken leads to the next number. If nothing exists there and the file still
      // cannot be made, the folder itself is the trouble and further numbers would not help.
      if (!opened && !fi.exists() && !fi.isSymLink())
        throw vlx::rtl::EInOutError(QStringLiteral("Cannot create the picture file \"%1\"").arg(file.fileName()));
    }
    if (!opened) continue;
    if (file.write(bytes.Bytes()) != bytes.Bytes().size())
      throw vlx::rtl::EInOutError(QStringLiteral("Cannot write the picture file \"%1\"").arg(file.fileName()));
    // The bare name is returned, without the folder, unlike GetNextFileName, whose result includes
    // the path.
    return name;
  }
  throw vlx::rtl::EInOutError(QStringLiteral("No picture file name is free in \"%1\"").arg(aPath));
}

QString TCustomZVData::GetNextFileName(const QString& aImagesPrefix, const QString& aPath, const QString& aExt,
                                       int& aImgSaveNo, bool aOverrideFiles) {
  // An empty path stands for the current folder here, whereas SavePicture writes nothing in that
  // case.
  const QString folder =
      vlx::rtl::ResolvePathInFolder(aPath.isEmpty() ? QDir::currentPath() : aPath, QStringLiteral("."));
  const QString prefix = PictureNamePrefix(aImagesPrefix);
  QString name;
  for (int tries = 0; tries < kMaxPictureNumbers; ++tries) {
    ++aImgSaveNo;
    name = QDir(folder).filePath(prefix + QString::number(aImgSaveNo) + aExt);
    const QFileInfo fi(name);
    // The name is just looked up and no file is made, so another program could still take it
    // before the caller opens it.
    if ((!fi.exists() && !fi.isSymLink()) || (aOverrideFiles && fi.isWritable())) break;
  }
  return name;
}

// --- the stored form ---

void TCustomZVData::SaveAsZVF(vlx::rtl::TStream& aStream, const TZVPageSave* aPage) {
  DocumentFormats().SaveZVF(*this, aStream, aPage);
}

bool TCustomZVData::AppendZVF(vlx::rtl::TStream& aStream) { return DocumentFormats().LoadZVF(*this, aStream); }

}  // namespace vlx::model
