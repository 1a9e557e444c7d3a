// The "html" entry of the format registry and the writer of table cells' documents.
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/html/htmlviewimport.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/html/tablehtml.h"
#include "document/formats/registry.h"
#include "document/model/zvdata.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The option bits by name, as switches of the format ("zvsoXHTML=1").
const char* const kOptionNames[16] = {"zvsoOverrideImages",
                                      "zvsoFirstOnly",
                                      "zvsoMiddleOnly",
                                      "zvsoLastOnly",
                                      "zvsoDefault0Style",
                                      "zvsoNoHypertextImageBorders",
                                      "zvsoImageSizes",
                                      "zvsoForceNonTextCSS",
                                      "zvsoUseCheckpointsNames",
                                      "zvsoMarkersAsText",
                                      "zvsoInlineCSS",
                                      "zvsoNoDefCSSStyle",
                                      "zvsoUseItemImageFileNames",
                                      "zvsoXHTML",
                                      "zvsoUTF8",
                                      "zvsoHeaderFooter"};

// The style sheet's CSS options by name, as switches ("zvcssUTF8=1").
const char* const kCSSOptionNames[7] = {"zvcssOnlyDifference", "zvcssIgnoreLeftAlignment", "zvcssNoDefCSSStyle",
                                        "zvcssUTF8",           "zvcssDefault0Style",       "zvcssMarkersAsText",
                                        "zvcssNoDirection"};

// Turns the writers' false result into an exception, so a failed cell also stops the save of the
// document around it.
void Check(bool aOk) {
  if (!aOk) throw EZediVeruError(QStringLiteral("The document could not be written as HTML"));
}

// Writes a whole document, either with CSS or with the older font tags. The counter starts at 0
// for each call, so saves do not influence each other.
void SaveDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVHtmlWriteOptions& aSave) {
  int imgSaveNo = 0;
  bool ok;
  if (aSave.CSS) {
    // The CSS writer takes a colour variable that it may change; at the top level the final value
    // is not needed.
    TColor current = clNone;
    ok = SaveHTMLToStreamEx(aData, aStream, aSave.Path, aSave.Title, aSave.ImagesPrefix, {}, {}, {}, aSave.Options,
                            clNone, current, imgSaveNo, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  } else {
    ok = SaveHTMLToStream(aData, aStream, aSave.Path, aSave.Title, aSave.ImagesPrefix, aSave.Options, clNone, imgSaveNo,
                          0, 0, 0, 0, nullptr, nullptr);
  }
  Check(ok);
}

// A sub-document written for an item (a cell) with the item's context.
void SaveSubDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVHTMLItemContext& c) {
  // Uses the context's counter when there is one, so that it runs on through all cells; otherwise
  // a local one starts at 0 and is lost on return.
  int local = 0;
  int& counter = c.ImageSaveNo ? *c.ImageSaveNo : local;
  if (c.UseCSS) {
    // Works on a copy, which is stored back only after success: if Check throws, the context keeps
    // its old colour.
    TColor current = c.CurrentFileColor;
    Check(SaveHTMLToStreamEx(aData, aStream, c.Path, {}, c.ImagePrefix, {}, {}, {}, c.SaveOptions, c.CurrentFileColor,
                             current, counter, 0, 0, 0, 0, nullptr, c.Bullets, c.ListBullets));
    // Hands the colour on, so that the next item written with this context starts from where this
    // cell ended.
    c.CurrentFileColor = current;
  } else {
    // The writer without CSS takes the colour by value and no list bullets, so nothing has to be
    // stored back here.
    Check(SaveHTMLToStream(aData, aStream, c.Path, {}, c.ImagePrefix, c.SaveOptions, c.CurrentFileColor, counter, 0, 0,
                           0, 0, nullptr, c.Bullets));
  }
}

}  // namespace

// The writer is created on the first call. The result is a reference, so assigning to it replaces
// the cell writer for all later saves.
TZVHTMLCellWriter& HTMLCellWriter() {
  static TZVHTMLCellWriter writer = SaveSubDocument;
  return writer;
}

void RegisterHTMLFormats(TZVFormatRegistry& aRegistry) {
  // Each entry pairs a function that parses textual options with one that uses the parsed result;
  // the option type made by the first must be the one the second asks ZVOptionsAs for.
  aRegistry.Register(
      {.Name = QStringLiteral("html"),
       .Extensions = {QStringLiteral("html"), QStringLiteral("htm")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings& aWarnings) {
             ReadHTMLDocument(aStream, aDocument, ZVOptionsAs<TZVHtmlReadOptions>(aOptions), aWarnings);
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             SaveDocument(*aDocument.Data, aStream, ZVOptionsAs<TZVHtmlWriteOptions>(aOptions));
           },
       .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions {
         return TZVHtmlReadOptions{.Clipboard = aText.Bool(QStringLiteral("clipboard"), false),
                                   .BasePath = aText.Str(QStringLiteral("base-path"))};
       },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions {
         // Starts from the struct's defaults; CSS output is on unless "css" turns it off.
         TZVHtmlWriteOptions save;
         save.CSS = aText.Bool(QStringLiteral("css"), true);
         // The number sets all switches at once, cut to the 16 bits that have names.
         save.Options = static_cast<unsigned>(aText.Int(QStringLiteral("options"), 0)) & 0xFFFFu;
         // The named switches come after the number and override it bit by bit. With options=1,
         // zvsoFirstOnly=1 gives 3, and zvsoOverrideImages=0 then leaves 2. The place of a name in
         // kOptionNames is its bit number, so the array must not be reordered.
         for (int bit = 0; bit < 16; ++bit) {
           const QString name = QString::fromLatin1(kOptionNames[bit]);
           // An absent switch must leave its bit alone; reading it with a default of false would
           // clear what the number had set.
           if (aText.Has(name))
             save.Options = aText.Bool(name, false) ? save.Options | (1u << bit) : save.Options & ~(1u << bit);
         }
         save.Title = aText.Str(QStringLiteral("title"));
         save.ImagesPrefix = aText.Str(QStringLiteral("prefix"));
         save.Path = aText.Str(QStringLiteral("path"));
         return save;
       },
       .NeedsDocument = true});
  // A write-only entry: it has no reader, and saving uses only the style of the document
  // reference, not its data.
  aRegistry.Register(
      {.Name = QStringLiteral("css"),
       .Extensions = {QStringLiteral("css")},
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             SaveCSSToStream(*aDocument.Style, aStream, ZVOptionsAs<TZVCssWriteOptions>(aOptions).Options);
           },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions {
         TZVCssWriteOptions css;
         // The position in kCSSOptionNames is cast to the enumeration, so both must keep the same
         // order. There is no number to start from here, so an absent switch simply stays off.
         for (int bit = 0; bit < 7; ++bit)
           if (aText.Bool(QString::fromLatin1(kCSSOptionNames[bit]), false))
             css.Options.Include(static_cast<TZVSaveCSSOption>(bit));
         return css;
       }});
}

}  // namespace vlx::formats
