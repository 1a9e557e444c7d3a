// The legacy markup of text formatting: font, b, i, u, s, sub and sup elements for a text style
// (the writer without CSS) and for a list-marker font (markers written without CSS). Results are
// Unicode; the callers encode them for the page. Font names are escaped for their attribute.
#pragma once

#include <QString>

namespace vlx::model {
class TCustomZVFontInfo;
struct TZVMarkerFont;
}  // namespace vlx::model

namespace vlx::formats {

// Opening tags of text style aStyle; with aOnlyDifferences only what differs from aBase (effects
// aBase has and aStyle lacks are closed first).
QString HtmlOpenFontTags(const vlx::model::TCustomZVFontInfo& aStyle, const vlx::model::TCustomZVFontInfo& aBase,
                         bool aOnlyDifferences, unsigned aSaveOptions);
// The matching closing tags, in reverse order.
QString HtmlCloseFontTags(const vlx::model::TCustomZVFontInfo& aStyle, const vlx::model::TCustomZVFontInfo& aBase,
                          bool aOnlyDifferences, unsigned aSaveOptions);
// Tags switching from the paragraph's text style aTextStyle to the marker font and back; the face
// only counts with aCompareFace.
QString HtmlOpenMarkerFontTags(const vlx::model::TZVMarkerFont& aFont, const vlx::model::TCustomZVFontInfo& aTextStyle,
                               bool aCompareFace, unsigned aSaveOptions);
QString HtmlCloseMarkerFontTags(const vlx::model::TZVMarkerFont& aFont, const vlx::model::TCustomZVFontInfo& aTextStyle,
                                bool aCompareFace, unsigned aSaveOptions);

}  // namespace vlx::formats
