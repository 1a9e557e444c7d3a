// The list marker's pieces of HTML output: the ul/ol structure between markers, the CSS of a
// marker's li element, a marker written as text in a span and a picture marker's img element. The
// HTML writer calls these for each marker item.
//
// Nothing here raises for a marker without level information (a ListNo outside the list styles):
// it writes nothing. Pictures are written by the writers (they own the image files and tables);
// these routines take the file name or the character formatting the writer made.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvstyletypes.h"

namespace vlx::model {
class TZVStyle;
struct TZVMarker;
}  // namespace vlx::model

namespace vlx::formats {

using namespace vlx::model;
class TZVHTMLListCSSList;

// What the HTML writer tells the marker about the output.
struct TZVMarkerHTMLOptions {
  bool UseCSS = true;
  bool XHTML = false;
  bool UTF8 = true;                                     // else character references for characters beyond ASCII
  TZVBiDiMode BiDiMode = TZVBiDiMode::zvbdUnspecified;  // of the marker's paragraph
};

// Closing tags from aOldLevel down to aNewLevel + 1, then opening tags from aOldLevel + 1 up to
// aNewLevel, of the marker's list style (levels clamped to its last one), and CR LF when the
// levels differ.
QByteArray MarkerHTMLOpenOrCloseTags(const TZVMarker& aMarker, int aOldLevel, int aNewLevel, const TZVStyle& aZVStyle,
                                     const TZVHTMLListCSSList& aCSSList, const TZVMarkerHTMLOptions& aOptions);
// The tags before a marker that follows aPrev (nullptr: the first marker) in HTML output.
QByteArray MarkerSaveHTMLSpecial(const TZVMarker& aMarker, const TZVMarker* aPrev, const TZVStyle& aZVStyle,
                                 const TZVHTMLListCSSList& aCSSList, const TZVMarkerHTMLOptions& aOptions);
// The CSS of the marker's li element, parts joined with "; ". aImageFile is the saved bullet
// picture of picture and image-list levels (empty: none).
QString MarkerLICSS(const TZVMarker& aMarker, const TZVStyle& aZVStyle, TZVStyleLength aParaLeftIndent,
                    TZVStyleLength aParaFirstIndent, bool aHidden, const QString& aImageFile);
// A text marker written as text with CSS: "<span class=bullet<n>>" when aFontCSSList holds its
// style, else "<span style="...">", the text, "</span>". Empty for other kinds.
QByteArray MarkerTextSpanHTML(const TZVMarker& aMarker, const TZVStyle& aZVStyle,
                              const TZVHTMLListCSSList& aFontCSSList, bool aHidden,
                              const TZVMarkerHTMLOptions& aOptions);

// The image a picture marker shows: -1 for the picture kind (the level's Picture), the image index
// of the image-list kinds (ImageIndex, plus Counter - 1 for the counter kind); -2 for other kinds or
// without level information.
int MarkerImageIndex(const TZVMarker& aMarker, const TZVStyle& aZVStyle);
// The img element of a picture or image-list marker saved as aFileName, CR LF after it: aIdAttr and
// aBorderSizeAttrs are the writer's attribute texts; a hidden marker gets its display style (with
// CSS); image-list images are wrapped in a span of the text start's width when CSS is used and the
// marker stands at or right of the text. Empty for other kinds or an empty file name.
QByteArray MarkerPictureHTML(const TZVMarker& aMarker, const TZVStyle& aZVStyle, const QString& aFileName,
                             const QByteArray& aIdAttr, const QByteArray& aBorderSizeAttrs, bool aHidden,
                             const TZVMarkerHTMLOptions& aOptions);

}  // namespace vlx::formats
