#include "document/formats/styleoutput.h"

#include <algorithm>

#include "document/model/zvborders.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"

namespace vlx::formats {

using namespace vlx::model;

// The space before or after in twips, less what a border drawn on that side takes.
std::int32_t ReducedSpaceTwips(const TCustomZVParaInfo& s, const TZVStyle& aZVStyle, bool aTop) {
  const TZVBorder& border = s.Border();
  std::int32_t space = aZVStyle.GetAsTwips(aTop ? s.SpaceBefore() : s.SpaceAfter());
  const bool visible = aTop ? border.VisibleBorders().Top() : border.VisibleBorders().Bottom();
  if (border.Style() != TZVBorderStyle::zvbNone && border.Width() > 0 && visible) {
    const TZVStyleLength offset = aTop ? border.BorderOffsets().Top() : border.BorderOffsets().Bottom();
    space -= aZVStyle.GetAsTwips(border.GetTotalWidth());
    if (offset > 0) space -= aZVStyle.GetAsTwips(offset);
  }
  return std::max(0, space);
}

bool ThickBorder(const TZVBorder& aBorder) {
  return aBorder.Style() == TZVBorderStyle::zvbThickInside || aBorder.Style() == TZVBorderStyle::zvbThickOutside;
}

// The leader character's kind: 0 hyphen, 1 equals, 2 underscore, 3 middle dot, 4 dot.
int LeaderKind(const QString& aLeader) {
  switch (aLeader.isEmpty() ? 0 : aLeader[0].unicode()) {
    case u'-': return 0;
    case u'=': return 1;
    case u'_': return 2;
    case 0x00B7: return 3;
    default: return 4;
  }
}

}  // namespace vlx::formats
