// Facts of a paragraph style that the RTF and DOCX writers share.
#pragma once

#include <QString>
#include <cstdint>

namespace vlx::model {
class TCustomZVParaInfo;
class TZVBorder;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::formats {

// The space before (aTop) or after in twips, less what a border drawn on that side takes.
std::int32_t ReducedSpaceTwips(const vlx::model::TCustomZVParaInfo& s, const vlx::model::TZVStyle& aZVStyle, bool aTop);
bool ThickBorder(const vlx::model::TZVBorder& aBorder);
// The leader character's kind: 0 hyphen, 1 equals, 2 underscore, 3 middle dot, 4 dot.
int LeaderKind(const QString& aLeader);

}  // namespace vlx::formats
