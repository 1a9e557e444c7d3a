// The HTML and CSS forms of list styles: the list classes of a style sheet, the ul/ol tags of a
// level, the CSS of a level's marker written as text and of a marker font.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "document/model/zvstyletypes.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
struct TZVMarkerFont;
class TZVListLevel;
class TZVListInfo;
class TZVListInfos;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::formats {

using vlx::model::TZVBiDiMode;

// The registry of distinct CSS texts of list levels; an index gives a class name ("list" + index).
class TZVHTMLListCSSList {
 public:
  // The index of an equal text (exact comparison); -1 when none.
  int Find(const QByteArray& aText) const;
  // Appends aText when absent; true when it was new.
  bool Add(const QByteArray& aText);
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<QByteArray> FItems;
};

// The CSS declarations of a list-marker font (weight, style, size, family with a Unicode fallback
// list for symbol fonts when aWithFamily, decoration, colour).
QString CssForMarkerFont(const vlx::model::TZVMarkerFont& aFont, bool aWithFamily);

// " list-style-type: <type>;" or empty.
QString GetCSSListStyleType(const vlx::model::TZVListLevel& s);
// "ol" for numbered levels, else "ul"; and the closing tag.
QString GetHTMLOpenTagForCSS(const vlx::model::TZVListLevel& s);
QByteArray HTMLCloseTag(const vlx::model::TZVListLevel& s);
// The style of a marker written as text: the marker font's CSS, then, when the text starts after
// the marker (LeftIndent + FirstIndent - MarkerIndent above 0), " display: inline-block; ...".
QString GetMarkerTextCSS(const vlx::model::TZVListLevel& s, const vlx::model::TZVStyle& aZVStyle);
// The indents of a marker written as text, as CSS declarations.
QByteArray GetIndentCSSForTextVersion(const vlx::model::TZVListLevel& s, const vlx::model::TZVStyle& aZVStyle,
                                      TZVBiDiMode aBiDiMode);

// The CSS of the ul/ol element of level aLevel: indents as margins, marker position, list type.
QByteArray GetHTMLOpenCSS(const vlx::model::TZVListInfo& s, int aLevel, const vlx::model::TZVStyle& aZVStyle,
                          TZVBiDiMode aBiDiMode);
// "<ol ...>" or "<ul ...>": with CSS the class of a registered text or the style attribute, without
// it the type attribute.
QByteArray HTMLOpenTag(const vlx::model::TZVListInfo& s, int aLevel, bool aUseCSS, TZVBiDiMode aBiDiMode,
                       const TZVHTMLListCSSList& aCSSList, bool aXHTML, const vlx::model::TZVStyle& aZVStyle);
// Registers the CSS of every level in aCSSList and writes the new ones as classes (aTitle before the
// first; aCount counts the classes written); aOptions holds the bits of TZVSaveCSSOptions. No
// stream: registers only.
void SaveCSSToStream(const vlx::model::TZVListInfo& s, vlx::rtl::TStream* aStream, TZVHTMLListCSSList& aCSSList,
                     TZVBiDiMode aBiDiMode, const QByteArray& aTitle, int& aCount, int aOptions);
// The classes of all list styles.
void SaveCSSToStream(const vlx::model::TZVListInfos& s, vlx::rtl::TStream& aStream, const QByteArray& aTitle,
                     int aOptions);
void SaveCSSToStream(const vlx::model::TZVListInfos& s, vlx::rtl::TStream* aStream, TZVHTMLListCSSList& aCSSList,
                     const QByteArray& aTitle, int aOptions);

}  // namespace vlx::formats
