// Private helpers shared by the container's sources.
#pragma once

#include <typeinfo>

#include "document/model/zvitem.h"
#include "document/model/zvitems.h"
#include "platform/rtl/sanitizer.h"

namespace vlx::model {

// The model's pools of blocks (text items, table cells) are off in sanitizer builds, which take
// every item from the heap so that their checks see each of them.
#if defined(VLX_ASAN)
inline constexpr bool kPoolModelBlocks = false;
#else
inline constexpr bool kPoolModelBlocks = true;
#endif

// A break item's length in characters; a negative length counts as the default of 2.
inline int BreakLenOf(int aBreakLen) { return aBreakLen < 0 ? 2 : aBreakLen; }

// An item of the text class itself, no other: never a control, sequence, marker or picture, so
// the casts for those are skipped (a failing cast costs more than this check).
inline bool IsPlainTextItem(const TCustomZVItemInfo* aItem) {
  return aItem && typeid(*aItem) == typeid(TZVTextItemInfo);
}

// Items that take the whole line width.
inline bool FullWidth(const TCustomZVItemInfo* aItem) {
  return aItem->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
}

}  // namespace vlx::model
