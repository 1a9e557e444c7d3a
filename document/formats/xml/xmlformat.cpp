#include "document/formats/xml/xmlformat.h"

#include "document/formats/registry.h"
#include "document/formats/xml/xmlcomponent.h"

namespace vlx::formats {

namespace {

void Configure(xml::VUvazIrovXML& aXml, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
  aXml.ZediVeru = aDocument.Data;
  aXml.RootElement = aOptions.Str(QStringLiteral("root"), QStringLiteral("zvxml"));
  aXml.Encoding = aOptions.Str(QStringLiteral("encoding"), QStringLiteral("UTF-8"));
  aXml.WantTabs = aOptions.Bool(QStringLiteral("tabs"), false);
}

}  // namespace

void RegisterXMLFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("xml"),
       .Extensions = {QStringLiteral("xml")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
             xml::VUvazIrovXML component;
             Configure(component, aDocument, aOptions);
             component.LoadFromStream(aStream);
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions) {
             xml::VUvazIrovXML component;
             Configure(component, aDocument, aOptions);
             component.SaveToStream(aStream);
           },
       .NeedsDocument = true});
}

}  // namespace vlx::formats
