// The list marker's pieces of RTF output: the marker text with its list-override bookkeeping.
// Nothing here raises for a marker without level information (a ListNo outside the list styles).
#pragma once

#include <QByteArray>
#include <vector>

namespace vlx::model {
class TZVStyle;
struct TZVMarker;
}  // namespace vlx::model

namespace vlx::formats {

using vlx::model::TZVMarker;
using vlx::model::TZVStyle;

// One more list override for a restarting marker of a numbered level (not the image-list counter);
// aCounts grows to hold the entry of the marker's ListNo.
void MarkerFillRTFTables(const TZVMarker& aMarker, const TZVStyle& aZVStyle, std::vector<int>& aOverrideCounts);
// The override number of the marker: for a restarting numbered marker aRunning[ListNo] after adding
// 1, else aBase[ListNo] (entries beyond the tables count as 0).
int MarkerRTFOverrideNo(const TZVMarker& aMarker, const TZVStyle& aZVStyle, std::vector<int>& aRunning,
                        const std::vector<int>& aBase);
// The RTF of a text marker: "{\listtext\pard\plain" (with list tables) or "{\pard\plain", the
// marker font's formatting aFontFormatting, " ", the text, "\tab}", and with list tables
// "\ls<override>\ilvl<level> ". Empty without level information or for picture kinds.
QByteArray MarkerRTFText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aListTables,
                         const QByteArray& aFontFormatting, int aOverrideNo, bool aDuplicateUnicode);

}  // namespace vlx::formats
