// The "html" entry of the format registry and the container's whole-document HTML operation.
#include "document/formats/docoperations.h"
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/html/htmlviewimport.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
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

struct TZVHTMLDocumentSave {
  bool CSS = true;
  unsigned Options = 0;
  QString Path{}, Title{}, ImagesPrefix{};
};

void Check(bool aOk) {
  if (!aOk) throw EZediVeruError(QStringLiteral("The document could not be written as HTML"));
}

void SaveDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVHTMLDocumentSave& aSave) {
  int imgSaveNo = 0;
  bool ok;
  if (aSave.CSS) {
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
  int local = 0;
  int& counter = c.ImageSaveNo ? *c.ImageSaveNo : local;
  if (c.UseCSS) {
    TColor current = c.CurrentFileColor;
    Check(SaveHTMLToStreamEx(aData, aStream, c.Path, {}, c.ImagePrefix, {}, {}, {}, c.SaveOptions, c.CurrentFileColor,
                             current, counter, 0, 0, 0, 0, nullptr, c.Bullets, c.ListBullets));
    c.CurrentFileColor = current;
  } else {
    Check(SaveHTMLToStream(aData, aStream, c.Path, {}, c.ImagePrefix, c.SaveOptions, c.CurrentFileColor, counter, 0, 0,
                           0, 0, nullptr, c.Bullets));
  }
}

}  // namespace

void InstallHTMLDocumentOperation() {
  static const bool installed = [] {
    SetDocumentOperation(
        TZVDocOperation::zvdoHTML,
        [](TCustomZVData& aData, vlx::rtl::TStream& aStream, const void* aOptions) {
          if (aOptions)
            // The caller's context is its own object: the colour goes back through it.
            SaveSubDocument(aData, aStream,
                            *const_cast<TZVHTMLItemContext*>(static_cast<const TZVHTMLItemContext*>(aOptions)));
          else SaveDocument(aData, aStream, {});
        },
        nullptr);
    return true;
  }();
  (void)installed;
}

void RegisterHTMLFormats(TZVFormatRegistry& aRegistry) {
  InstallHTMLDocumentOperation();
  aRegistry.Register(
      {.Name = QStringLiteral("html"),
       .Extensions = {QStringLiteral("html"), QStringLiteral("htm")},
       .Read = ReadHTMLDocument,
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
             TZVHTMLDocumentSave save;
             save.CSS = aOptions.Bool(QStringLiteral("css"), true);
             save.Options = static_cast<unsigned>(aOptions.Int(QStringLiteral("options"), 0)) & 0xFFFFu;
             for (int bit = 0; bit < 16; ++bit) {
               const QString name = QString::fromLatin1(kOptionNames[bit]);
               if (aOptions.Has(name))
                 save.Options = aOptions.Bool(name, false) ? save.Options | (1u << bit) : save.Options & ~(1u << bit);
             }
             save.Title = aOptions.Str(QStringLiteral("title"));
             save.ImagesPrefix = aOptions.Str(QStringLiteral("prefix"));
             save.Path = aOptions.Str(QStringLiteral("path"));
             SaveDocument(*aDocument.Data, aStream, save);
           },
       .NeedsDocument = true});
  aRegistry.Register({.Name = QStringLiteral("css"),
                      .Extensions = {QStringLiteral("css")},
                      .Write = [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                                  const TZVFormatOptions& aOptions) {
                        TZVSaveCSSOptions options;
                        for (int bit = 0; bit < 7; ++bit)
                          if (aOptions.Bool(QString::fromLatin1(kCSSOptionNames[bit]), false))
                            options.Include(static_cast<TZVSaveCSSOption>(bit));
                        SaveCSSToStream(*aDocument.Style, aStream, options);
                      }});
}

}  // namespace vlx::formats
