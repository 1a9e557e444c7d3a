// The HTML the program's items write themselves: movies from the template's tag, HTML code as it
// is stored, the image map's usemap attribute and map element, and the topic separator of the
// one-document export. Texts are UTF-8; every value from the project that lands in an attribute is
// escaped for it.
#pragma once

#include <QString>
#include <functional>

#include "document/formats/html/htmlitemwriters.h"

namespace vlx::editing {

// Written only while a script HTML generator runs: the snippet of the template's movie tag with
// %LOCATION% (attribute-escaped; only http, https and relative locations), %WIDTH% and %HEIGHT%.
// Linked and included movies are copied into "lib/" of the export folder under a one-component
// file name; a missing or failed copy is a generator warning and writes nothing.
void SaveMovieHtml(const vlx::model::TCustomZVItemInfo& anItem, vlx::formats::TZVHTMLItemContext& aContext);
// In any HTML export: the library item's text (a linked file read as UTF-8), raw.
void SaveHtmlCodeHtml(const vlx::model::TCustomZVItemInfo& anItem, vlx::formats::TZVHTMLItemContext& aContext);
// The picture's HTML, then usemap and the map of the library item's image-map text. In XHTML the
// img keeps its "/>" after usemap and the areas end with "/>".
void SaveImageMapHtml(
    const vlx::model::TCustomZVItemInfo& anItem, vlx::formats::TZVHTMLItemContext& aContext,
    const std::function<void(const vlx::model::TCustomZVItemInfo&, vlx::formats::TZVHTMLItemContext&)>& aPictureWriter);
// <br class="_VlxHtmlSepar" id="<text>"/>; a script HTML generator's current topic follows.
void SaveHtmlSeparHtml(const vlx::model::TCustomZVItemInfo& anItem, vlx::formats::TZVHTMLItemContext& aContext);

// The warnings of library items the export could not include (A with the target path, then B or E;
// C with the caption).
QString SLibFileSaveError(const QString& aPath);
extern const QString SLibFileCopyHint;
extern const QString SLibFileNameHint;
QString SLinkedFileMissing(const QString& aCaption);

}  // namespace vlx::editing
