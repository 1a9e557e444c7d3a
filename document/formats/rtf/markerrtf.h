// The list marker's pieces of RTF output: the marker font, the marker text with its list-override
// bookkeeping. Nothing here raises for a marker without level information (a ListNo outside the
// list styles).
#pragma once

#include <QByteArray>

#include "document/model/zvlists.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TZVStyle;
struct TZVMarker;
struct TZVMarkerFont;
}  // namespace vlx::model

namespace vlx::formats {

using vlx::model::TZVIntegerList;
using vlx::model::TZVMarker;
using vlx::model::TZVStyle;

class TCustomZVRTFTables;

// The character formatting of a marker font: its font number (when in the table), bold, italic,
// underline, strike-out, size, the language when its charset differs from text style 0's, its
// colour number unless it is the automatic colour. No separators.
QByteArray RtfMarkerFont(const vlx::model::TZVMarkerFont& aFont, const TCustomZVRTFTables& aTables,
                         const TZVStyle& aZVStyle);
void WriteRtfMarkerFont(vlx::rtl::TStream& aStream, const vlx::model::TZVMarkerFont& aFont,
                        const TCustomZVRTFTables& aTables, const TZVStyle& aZVStyle);

// A restarting marker of a numbered level (not the image-list counter) gets a list override.
bool MarkerRestartsRTFNumbering(const TZVMarker& aMarker, const TZVStyle& aZVStyle);
// One more override in the marker's list entry of aOverrideCounts (entries outside the list are
// left alone).
void MarkerFillRTFTables(const TZVMarker& aMarker, const TZVStyle& aZVStyle, TZVIntegerList& aOverrideCounts);
// The override number of the marker: for a restarting marker aRunning[ListNo] after adding 1, else
// aBase[ListNo] (0 for a list outside the tables).
int MarkerRTFOverrideNo(const TZVMarker& aMarker, const TZVStyle& aZVStyle, TZVIntegerList& aRunning,
                        const TZVIntegerList& aBase);
// Per list style, the count of overrides becomes the number of the list's first one (from 1).
void ListOverrideCountsToOffsets(TZVIntegerList& aCounts);
// The RTF of a text marker: "{\listtext\pard\plain" (with list tables) or "{\pard\plain", the
// marker font's formatting aFontFormatting, " ", the text, "\tab}", and with list tables
// "\ls<override>\ilvl<level> ". Empty without level information or for picture kinds.
QByteArray MarkerRTFText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aListTables,
                         const QByteArray& aFontFormatting, int aOverrideNo, bool aDuplicateUnicode);

}  // namespace vlx::formats
