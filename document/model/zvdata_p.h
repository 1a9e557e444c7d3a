// Private helpers shared by the container's sources.
#pragma once

#include "document/model/zvitem.h"

namespace vlx::model {

// A break item's length in characters; a negative length counts as the default of 2.
inline int BreakLenOf(int aBreakLen) { return aBreakLen < 0 ? 2 : aBreakLen; }

// Items that take the whole line width.
inline bool FullWidth(const TCustomZVItemInfo* aItem) {
  return aItem->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
}

}  // namespace vlx::model
