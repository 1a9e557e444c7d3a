/*
 * Produces the RTF of a list marker and keeps the arithmetic that ties the marker to an entry of
 * the list override table. MarkerFillRTFTables raises a count per list style,
 * ListOverrideCountsToOffsets then turns the counts in place into first override numbers, and
 * MarkerRTFOverrideNo hands out numbers based on such offsets. MarkerRestartsRTFNumbering is the
 * single test behind both counting and numbering, so the two agree only if both see the same
 * markers.
 */
#include "document/formats/rtf/markerrtf.h"

#include "document/formats/rtf/rtfescape.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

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

bool MarkerRestartsRTFNumbering(const TZVMarker& aMarker, const TZVStyle& aZVStyle) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  return aMarker.Reset && v && v->HasNumbering() && v->ListType != TZVListType::zvlstImageListCounter;
}

void MarkerFillRTFTables(const TZVMarker& aMarker, const TZVStyle& aZVStyle, TZVIntegerList& aOverrideCounts) {
  if (!MarkerRestartsRTFNumbering(aMarker, aZVStyle) || aMarker.ListNo >= aOverrideCounts.Count()) return;
  aOverrideCounts.Put(aMarker.ListNo, aOverrideCounts[aMarker.ListNo] + 1);
}

int MarkerRTFOverrideNo(const TZVMarker& aMarker, const TZVStyle& aZVStyle, TZVIntegerList& aRunning,
                        const TZVIntegerList& aBase) {
  if (aMarker.ListNo < 0) return 0;
  // The increment comes before the read because a list's first number belongs to its plain
  // override. With 4 in aRunning, the first restarting marker gets 5 and the next gets 6, while
  // markers that do not restart take their number from aBase.
  if (MarkerRestartsRTFNumbering(aMarker, aZVStyle)) {
    if (aMarker.ListNo >= aRunning.Count()) return 0;
    aRunning.Put(aMarker.ListNo, aRunning[aMarker.ListNo] + 1);
    return aRunning[aMarker.ListNo];
  }
  return aMarker.ListNo < aBase.Count() ? aBase[aMarker.ListNo] : 0;
}

void ListOverrideCountsToOffsets(TZVIntegerList& aCounts) {
  // Counts 1, 3, 1 become 1, 2, 5, so the second list owns overrides 2 to 4. A second call would
  // take these offsets for counts.
  int offset = 1;
  for (int i = 0; i < aCounts.Count(); ++i) {
    const int count = aCounts[i];
    aCounts.Put(i, offset);
    offset += count;
  }
}

QByteArray RtfMarkerFont(const TZVMarkerFont& aFont, const TCustomZVRTFTables& aTables, const TZVStyle& aZVStyle) {
  QByteArray out;
  const int font = aTables.GetFontIndex(aFont);
  if (font >= 0) out += "\\f" + QByteArray::number(font);
  if (aFont.Style & 1) out += "\\b";
  if (aFont.Style & 2) out += "\\i";
  if (aFont.Style & 4) out += "\\ul";
  if (aFont.Style & 8) out += "\\strike";
  // \fs counts half-points, so size 10 gives \fs20.
  out += "\\fs" + QByteArray::number(aFont.Size * 2);
  const auto charset = static_cast<TFontCharset>(aFont.Charset);
  const TFontCharset textCharset =
      aZVStyle.TextStyles().Count() > 0 ? aZVStyle.TextStyles()[0].Charset() : DEFAULT_CHARSET;
  if (charset != DEFAULT_CHARSET && charset != textCharset && LanguageOfCharset(charset) != 0)
    out += "\\lang" + QByteArray::number(LanguageOfCharset(charset));
  const auto color = static_cast<TColor>(aFont.Color);
  if (color != clWindowText) out += "\\cf" + QByteArray::number(aTables.GetColorIndex(color));
  return out;
}

void WriteRtfMarkerFont(vlx::rtl::TStream& aStream, const TZVMarkerFont& aFont, const TCustomZVRTFTables& aTables,
                        const TZVStyle& aZVStyle) {
  WriteStrToStream(aStream, RtfMarkerFont(aFont, aTables, aZVStyle));
}

QByteArray MarkerRTFText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aListTables,
                         const QByteArray& aFontFormatting, int aOverrideNo, bool aDuplicateUnicode) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v || IsPictureKind(v->ListType)) return {};
  QByteArray result = aListTables ? "{\\listtext\\pard\\plain" : "{\\pard\\plain";
  // The space ends the last control word of the formatting; without it the text "1." after \fs20
  // would be read as \fs201.
  result += aFontFormatting + ' ' +
            MakeRtfStrEx(MarkerText(aMarker, *v), aZVStyle.DefCodePage, aDuplicateUnicode, false, false, false) +
            "\\tab}";
  // These words stand after the closed group because they belong to the paragraph; inside
  // \listtext, a reader that knows list tables would skip them with the fallback text.
  if (aListTables)
    result += "\\ls" + QByteArray::number(aOverrideNo) + "\\ilvl" + QByteArray::number(aMarker.Level) + ' ';
  return result;
}

}  // namespace vlx::formats
