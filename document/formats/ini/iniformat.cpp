/*
 * Registers two formats that move style data between a stream and an in-memory INI file: the style
 * sheet or its templates alone, and the template file with units. A reader decodes the rest of the
 * stream, opens a warnings scope and then calls the loader for the chosen target. A writer fills a
 * fresh INI object and sends its text out in one piece. The lambdas keep nothing between calls, so
 * what passes through is the document's style, the options and the warnings.
 */
#include "document/formats/ini/iniformat.h"

#include "document/formats/ini/styleini.h"
#include "document/formats/ini/stylesini.h"
#include "document/formats/registry.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::formats {

namespace {

// Consumes everything from the current position to the end, so nothing placed after the INI text
// stays for a later reader.
void LoadIniText(vlx::rtl::TStream& aStream, vlx::ini::TMemIniFile& aIni) {
  aIni.SetText(vlx::rtl::DecodeTextBytes(aStream.ReadBytes(aStream.Remaining())));
}

void SaveIniText(vlx::rtl::TStream& aStream, const vlx::ini::TMemIniFile& aIni) {
  aStream.WriteBytes(aIni.GetText().toUtf8());
}

// Only the section name can come from text options; the value already in TZVIniOptions is passed
// as the fallback, and Templates keeps its default.
TZVIniOptions IniOptions(const TZVFormatOptions& aText) {
  TZVIniOptions options;
  options.Section = aText.Str(QStringLiteral("section"), options.Section);
  return options;
}

}  // namespace

void RegisterINIFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("ini"),
       .Extensions = {QStringLiteral("ini")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings& aWarnings) {
             const auto options = ZVOptionsAs<TZVIniOptions>(aOptions);
             vlx::ini::TMemIniFile ini;
             LoadIniText(aStream, ini);
             // Must be open before the load starts: IniStoredCount finds its warnings object
             // through this scope, and a count cut without one is shortened with no warning.
             TIniReadWarningsScope scope(aWarnings);
             if (!options.Templates) return LoadFromINI(*aDocument.Style, ini, options.Section);
             vlx::model::TZVStyleTemplateCollection& templates = aDocument.Style->StyleTemplates();
             LoadFromINI(templates, ini, options.Section);
             // Loading a bare collection leaves parent and next links as stored ids. The
             // whole-sheet loader resolves them itself, but this branch has to do it here.
             templates.UpdateReferences();
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             const auto options = ZVOptionsAs<TZVIniOptions>(aOptions);
             vlx::ini::TMemIniFile ini;
             if (options.Templates) SaveToINI(aDocument.Style->StyleTemplates(), ini, options.Section);
             else SaveToINI(*aDocument.Style, ini, options.Section);
             SaveIniText(aStream, ini);
           },
       .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions { return IniOptions(aText); },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions { return IniOptions(aText); }});
  aRegistry.Register(
      {.Name = QStringLiteral("zvst"),
       .Extensions = {QStringLiteral("zvst"), QStringLiteral("vxs")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings& aWarnings) {
             vlx::ini::TMemIniFile ini;
             LoadIniText(aStream, ini);
             TIniReadWarningsScope scope(aWarnings);
             vlx::model::TZVStyle& sheet = *aDocument.Style;
             // Without explicit units the sheet's own are the target, and the sheet is also handed
             // over as the reference for the conversion.
             LoadFromZVSTIni(sheet.StyleTemplates(), ini,
                             ZVOptionsAs<TZVZvstOptions>(aOptions).Units.value_or(sheet.Units), &sheet);
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             vlx::ini::TMemIniFile ini;
             SaveToZVSTIni(aDocument.Style->StyleTemplates(), ini,
                           ZVOptionsAs<TZVZvstOptions>(aOptions).Units.value_or(aDocument.Style->Units));
             SaveIniText(aStream, ini);
           }});
}

}  // namespace vlx::formats
