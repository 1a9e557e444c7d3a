/*
 * Registers the XML form with the format registry as a reader and a writer over streams. Each call
 * creates its own component, lets Configure copy the options into it and then loads or saves, so
 * nothing carries over between calls. Text options become a TZVXmlOptions through the same
 * function for both directions.
 */
#include "document/formats/xml/xmlformat.h"

#include "document/formats/registry.h"
#include "document/formats/xml/xmlcomponent.h"

namespace vlx::formats {

namespace {

void Configure(xml::VUvazIrovXML& aXml, const TZVDocumentRef& aDocument, const TZVXmlOptions& aOptions) {
  aXml.ZediVeru = aDocument.Data;
  aXml.RootElement = aOptions.RootElement;
  aXml.Encoding = aOptions.Encoding;
  aXml.WantTabs = aOptions.Tabs;
  aXml.BaseFilePath = aOptions.BasePath;
  // The preset overrides the component's defaults: styles and picture files are written, while
  // background and tag mode are left out.
  if (aOptions.Program) {
    aXml.SaveStyles = aXml.SaveStyleNames = true;
    aXml.SaveImgToFiles = true;
    aXml.UseStyleNames = false;
    aXml.StyleLoadingMode = aXml.InsStyleLoadingMode = xml::TStyleLoadingMode::slmReplace;
    aXml.SaveBackground = aXml.LoadBackground = aXml.InsLoadBackground = false;
    aXml.SaveSelectionBackground = aXml.SaveSelectionImgToFiles = aXml.SaveSelectionStyles = false;
    aXml.LoadTagMode = false;
  }
  // Must follow the preset block: LoadBackground is copied from InsLoadBackground, which that
  // block may just have cleared.
  if (aOptions.Insertion) {
    aXml.LoadDocParameters = false;
    aXml.LoadBackground = aXml.InsLoadBackground;
    aXml.LoadPrint = aXml.InsLoadPrint;
  }
}

// A missing "root" or "encoding" keeps the value a new TZVXmlOptions has. BasePath, Program and
// Insertion have no text key and stay at their defaults.
TZVXmlOptions XmlOptions(const TZVFormatOptions& aText) {
  TZVXmlOptions options;
  options.RootElement = aText.Str(QStringLiteral("root"), options.RootElement);
  options.Encoding = aText.Str(QStringLiteral("encoding"), options.Encoding);
  options.Tabs = aText.Bool(QStringLiteral("tabs"), false);
  return options;
}

}  // namespace

void RegisterXMLFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("xml"),
       .Extensions = {QStringLiteral("xml")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings&) {
             xml::VUvazIrovXML component;
             Configure(component, aDocument, ZVOptionsAs<TZVXmlOptions>(aOptions));
             component.LoadFromStream(aStream);
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             xml::VUvazIrovXML component;
             Configure(component, aDocument, ZVOptionsAs<TZVXmlOptions>(aOptions));
             component.SaveToStream(aStream);
           },
       .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions { return XmlOptions(aText); },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions { return XmlOptions(aText); },
       .NeedsDocument = true});
}

}  // namespace vlx::formats
