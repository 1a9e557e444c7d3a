// The stored form of a list marker item: its header tail and its extra data lines.
#pragma once

#include <QByteArray>
#include <QList>

namespace vlx::model {
class TZVStyle;
struct TZVMarker;
}  // namespace vlx::model

namespace vlx::formats {

using vlx::model::TZVMarker;
using vlx::model::TZVStyle;

// The ZVF header tail of a marker: the list reference (ListNo, or with aUseStyleNames and a valid
// ListNo the list style's name quoted as UTF-8), Level, StartFrom and Reset as 0 or 1.
QByteArray ZvfMarkerHeaderTail(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aUseStyleNames);
// The marker's extra ZVF data lines after those of every non-text item: "nohtmlsize=1" when
// NoHTMLImageSize is set (CountExtraZVFProperties is aNonTextCount plus their number).
QList<QByteArray> ZvfMarkerExtraLines(const TZVMarker& aMarker);
// Reads one extra line; false when it is not the marker's.
bool ReadZvfMarkerExtraLine(const QByteArray& aLine, TZVMarker& aMarker);
// Reads that tail at p into aMarker. A name is looked up among the list styles by exact name (0
// when none matches; aNameUsed set). False when Level, StartFrom or the reset flag is missing.
bool ReadZvfMarkerHeaderTail(const char*& p, TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aUTF8Strings,
                             bool& aNameUsed);

}  // namespace vlx::formats
