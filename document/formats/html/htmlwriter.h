// The HTML writers of a whole document: with CSS (SaveHTMLToStreamEx: a style sheet in the head,
// classes of the text and paragraph styles on the elements, or inline styles) and without it
// (SaveHTMLToStream: font, b, i, u, s elements and attributes). Both write HTML 4.01 or XHTML 1.0,
// the document's header and footer, its checkpoints as anchors, lists from its markers and its
// footnotes, endnotes and sidenotes after the body (each note's content after its anchor); items write themselves
// through the HTML item-writer table (htmlitemwriters.h).
//
// Sub-documents (header, footer, notes, table cells) are written by calling the same routine with
// the outer call's picture counter and lists, so a bullet picture or list class is made once per
// outer save; progress is reported only by the outermost call (the one given no bullets list).
//
// Failures: no style sheet gives false and writes nothing; any exception while writing gives false
// with what was written left in the stream. Pictures are saved only inside aPath; with an empty
// aPath no picture file is written.
#pragma once

#include <QString>
#include <cstdint>

#include "document/formats/html/htmlitems.h"
#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVData;
class TZVGraphic;
}  // namespace vlx::model

namespace vlx::formats {

class TZVHTMLListCSSList;
class TZVFormatRegistry;

// The page background picture and how it is laid out.
enum class TZVBackgroundStyle : std::uint8_t {
  bsNoBitmap,
  bsStretched,
  bsTiled,
  bsTiledAndScrolled,
  bsCentered,
  bsTopLeft,
  bsTopRight,
  bsBottomLeft,
  bsBottomRight
};
struct TZVHTMLBackground {
  TZVBackgroundStyle Style = TZVBackgroundStyle::bsNoBitmap;
  const vlx::model::TZVGraphic* Bitmap = nullptr;
};

// The default options of a save: none; the editor helper's body export is kHTMLBodyExportOptions.
inline constexpr unsigned kHTMLBodyExportOptions = 0x5124;

// Writes aData with CSS. With zvsoXHTML the page has no named character references but the five
// of XML ("&nbsp;" is the character itself in UTF-8, else "&#160;"), so that a page without the
// XHTML document type (an e-book's) reads. aOptions holds TZVSaveOption bits; aCurrentFileColor is set to aColor
// first and is the colour pictures are drawn on; aImgSaveNo counts the pictures saved. Margins are
// the model's standard pixels. aBullets and aListBullets may be nullptr (the call makes its own).
bool SaveHTMLToStreamEx(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath,
                        const QString& aTitle, const QString& aImagesPrefix, const QString& aExtraStyles,
                        const QString& aExternalCSS, const QString& aCPPrefix, unsigned aOptions,
                        vlx::model::TColor aColor, vlx::model::TColor& aCurrentFileColor, int& aImgSaveNo,
                        int aLeftMargin, int aTopMargin, int aRightMargin, int aBottomMargin,
                        const TZVHTMLBackground* aBackground, TZVHTMLBulletList* aBullets,
                        TZVHTMLListCSSList* aListBullets);
// Writes the file (replacing it) with its folder as the path; false when it cannot be written.
bool SaveHTMLEx(vlx::model::TCustomZVData& aData, const QString& aFileName, const QString& aTitle,
                const QString& aImagesPrefix, const QString& aExtraStyles, const QString& aExternalCSS,
                const QString& aCPPrefix, unsigned aOptions, vlx::model::TColor aColor,
                vlx::model::TColor& aCurrentFileColor, int& aImgSaveNo, int aLeftMargin, int aTopMargin,
                int aRightMargin, int aBottomMargin, const TZVHTMLBackground* aBackground);

// Writes aData without CSS; pictures are drawn on aColor.
bool SaveHTMLToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath,
                      const QString& aTitle, const QString& aImagesPrefix, unsigned aOptions, vlx::model::TColor aColor,
                      int& aImgSaveNo, int aLeftMargin, int aTopMargin, int aRightMargin, int aBottomMargin,
                      const TZVHTMLBackground* aBackground, TZVHTMLBulletList* aBullets);
bool SaveHTML(vlx::model::TCustomZVData& aData, const QString& aFileName, const QString& aTitle,
              const QString& aImagesPrefix, unsigned aOptions, vlx::model::TColor aColor, int& aImgSaveNo,
              int aLeftMargin, int aTopMargin, int aRightMargin, int aBottomMargin,
              const TZVHTMLBackground* aBackground);

// The location of the saved page background ("/" separators); the application's handler first.
QString SaveBackgroundToHTML(vlx::model::TCustomZVData& aData, const vlx::model::TZVGraphic& aBitmap,
                             vlx::model::TColor aColor, const QString& aPath, const QString& aImagesPrefix,
                             int& aImgSaveNo, unsigned aSaveOptions);
// aHtml with every named character reference but amp, lt, gt, quot and apos resolved: the
// character in UTF-8 with aUtf8, else a numeric reference.
QByteArray XhtmlResolveReferences(const QByteArray& aHtml, bool aUtf8);
// True when the next item continues the line and is a text starting with a space.
bool NextItemFromSpace(vlx::model::TCustomZVData& aData, int aItemNo);
// True when the text style holds no code of another format (text of other formats is left out).
bool TextStyleFitsHTML(vlx::model::TCustomZVData& aData, std::int32_t aStyleNo);

// "html" (.html, .htm), options TZVHtmlReadOptions and TZVHtmlWriteOptions: writes with CSS; text
// keys "css" (default true), "options" (the TZVSaveOption bits, default 0), each option by its name
// as a switch ("zvsoXHTML=1" sets it, "=0" clears it), "title", "prefix" (picture names), "path"
// (picture folder; default none: pictures are not saved); reading "base-path", "clipboard".
// "css" (.css): the style sheet alone, written only (TZVCssWriteOptions); each TZVSaveCSSOption by
// its name as a text switch ("zvcssUTF8=1").
void RegisterHTMLFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
