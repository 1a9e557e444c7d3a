#include "document/formats/rtf/markerrtf.h"

#include "document/formats/rtf/rtfescape.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

bool IsPictureKind(TZVListType aType) {
  return aType == TZVListType::zvlstPicture || aType == TZVListType::zvlstImageList ||
         aType == TZVListType::zvlstImageListCounter;
}

// The marker text: FormatStringW of a Unicode bullet, else the display text.
QString MarkerText(const TZVMarker& aMarker, const TZVListLevel& aLevel) {
  return aLevel.ListType == TZVListType::zvlstUnicodeBullet ? aLevel.FormatStringW : aMarker.DisplayString;
}

}  // namespace

namespace {

bool RestartsNumbering(const TZVMarker& aMarker, const TZVStyle& aZVStyle) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  return aMarker.Reset && v && v->HasNumbering() && v->ListType != TZVListType::zvlstImageListCounter;
}

}  // namespace

void MarkerFillRTFTables(const TZVMarker& aMarker, const TZVStyle& aZVStyle, std::vector<int>& aOverrideCounts) {
  if (!RestartsNumbering(aMarker, aZVStyle)) return;
  const auto n = static_cast<std::size_t>(aMarker.ListNo);
  if (aOverrideCounts.size() <= n) aOverrideCounts.resize(n + 1, 0);
  ++aOverrideCounts[n];
}

int MarkerRTFOverrideNo(const TZVMarker& aMarker, const TZVStyle& aZVStyle, std::vector<int>& aRunning,
                        const std::vector<int>& aBase) {
  if (aMarker.ListNo < 0) return 0;
  const auto n = static_cast<std::size_t>(aMarker.ListNo);
  if (RestartsNumbering(aMarker, aZVStyle)) {
    if (aRunning.size() <= n) aRunning.resize(n + 1, 0);
    return ++aRunning[n];
  }
  return n < aBase.size() ? aBase[n] : 0;
}

QByteArray MarkerRTFText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aListTables,
                         const QByteArray& aFontFormatting, int aOverrideNo, bool aDuplicateUnicode) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v || IsPictureKind(v->ListType)) return {};
  QByteArray result = aListTables ? "{\\listtext\\pard\\plain" : "{\\pard\\plain";
  result += aFontFormatting + ' ' +
            MakeRtfStrEx(MarkerText(aMarker, *v), aZVStyle.DefCodePage, aDuplicateUnicode, false, false, false) +
            "\\tab}";
  if (aListTables)
    result += "\\ls" + QByteArray::number(aOverrideNo) + "\\ilvl" + QByteArray::number(aMarker.Level) + ' ';
  return result;
}

}  // namespace vlx::formats
