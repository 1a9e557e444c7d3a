// PDF/A: the XMP metadata packet and the sRGB output profile of the output intent.
#include <QDateTime>

#include "pdf/pwpdfengine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"

namespace vlx::pdf {

namespace {

// The included text forms the initializer list, so sizeof gives the exact byte count of the
// profile and zero bytes inside it cut nothing short.
const unsigned char kSrgbProfile[] = {
#include "pdf/resources/pwsrgbprofile.inc"
};

// Escaping comes before the UTF-8 encoding, so text such as R&D reaches the packet as valid XML
// instead of breaking it.
QByteArray XmlEscaped(const QString& aText) { return aText.toHtmlEscaped().toUtf8(); }

// "yyyy-mm-ddThh:nn:ss" and the UTC offset of that moment ("+hh:mm").
QByteArray XmpTimestamp() {
  // Time and offset are both read from this one value, so they agree even when the offset of the
  // zone is about to change.
  const QDateTime now = vlx::rtl::DateTimeToQDateTime(vlx::rtl::Environment().Now());
  return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
         TpwCustomPDFEngine::FormatUtcOffset(now, ':', false);
}

}  // namespace

// Writes the profile as an object of its own and returns just the object number as text. Each call
// reserves a new number and writes the profile again.
QByteArray TpwCustomPDFEngine::GetDestinationProfileObjStr() {
  FDestinationProfileObj = NewObjectNumber();
  const QByteArray profile(reinterpret_cast<const char*>(kSrgbProfile), qsizetype(sizeof(kSrgbProfile)));
  // The number has to be reserved before this point because the encryption takes it. Length is
  // then taken from the result, as those are the bytes that get written.
  const QByteArray data = EncryptStreamData(profile, FDestinationProfileObj);
  // N 3 goes with the three 0 to 1 pairs in Range, one for each colour component. The stream
  // written next belongs to this object, so nothing may be written in between.
  WriteObject("<</Range[ 0 1 0 1 0 1]/Alternate/DeviceRGB/Length " + QByteArray::number(data.size()) + "/N 3>>",
              FDestinationProfileObj, false);
  WriteRaw("stream\r\n" + data + "\r\nendstream\r\nendobj\r\n");
  return QByteArray::number(FDestinationProfileObj);
}

// Outside PDF/A the result is empty, no object number is used up and FMetadataObject keeps its
// value.
QByteArray TpwCustomPDFEngine::GetMatafileDictionaryObjStr() {
  if (!IsPDFA()) return {};
  // Versions other than 1B and 2B fall through to part 3, so a new PDF/A version needs its own
  // case here.
  const QByteArray part = PDFVersion == TpwPDFVersion::PDFA_VER1B   ? "1"
                          : PDFVersion == TpwPDFVersion::PDFA_VER2B ? "2"
                                                                    : "3";
  // The three escaped bytes are the UTF-8 byte order mark, which tells a packet scanner the
  // encoding.
  QByteArray packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n";
  packet +=
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.2-c001 63.139439, 2010/09/27-13:37:26 "
      "       \">\r\n";
  packet += "\t<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r\n";
  // A ZUGFeRD invoice attached to a PDF/A-3 document is named in the metadata.
  if (PDFVersion == TpwPDFVersion::PDFA_VER3B && EmbeddedFileNames().contains(QStringLiteral("ZUGFeRD-invoice.xml")))
    packet +=
        "\t<rdf:Description rdf:about=\"\" \r\n"
        "\txmlns:zf=\"urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#\">\r\n"
        "<zf:ConformanceLevel>BASIC</zf:ConformanceLevel>\r\n"
        "<zf:DocumentFileName>ZUGFeRD-invoice.xml</zf:DocumentFileName>\r\n"
        "<zf:DocumentType>INVOICE</zf:DocumentType>\r\n"
        "<zf:Version>1.0</zf:Version></rdf:Description>\r\n";
  packet += "\t\t<rdf:Description rdf:about=\"\" \r\n";
  packet += "\t\t\txmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\r\n";
  packet += "\t\t\txmlns:dc=\"http://purl.org/dc/elements/1.1/\"\r\n";
  packet += "\t\t\txmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\r\n";
  packet += "\t\t\txmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\r\n";
  packet += "\t\t\t\t<xmp:CreateDate>" + XmpTimestamp() + "</xmp:CreateDate>\r\n";
  packet += "\t\t\t\t<xmp:CreatorTool>" + XmlEscaped(DocInfo().Creator()) + "</xmp:CreatorTool>\r\n";
  packet += "\t\t\t\t<xmp:ModifyDate>" + XmpTimestamp() + "</xmp:ModifyDate>\r\n";
  packet += "\t\t\t\t<xmp:MetadataDate>" + XmpTimestamp() + "</xmp:MetadataDate>\r\n";
  packet += "\t\t\t\t<pdf:Producer>" + XmlEscaped(ProducerText()) + "</pdf:Producer>\r\n";
  packet += "\t\t\t\t<pdf:Keywords>" + XmlEscaped(DocInfo().Keywords()) + "</pdf:Keywords>\r\n";
  packet += "\t\t\t\t<dc:creator>\r\n";
  // The whole author text becomes one list entry; several names in it are not split up.
  packet += "\t\t\t\t\t<rdf:Seq><rdf:li>" + XmlEscaped(DocInfo().Author()) + "</rdf:li></rdf:Seq>\r\n";
  packet += "\t\t\t\t</dc:creator>\r\n";
  packet += "\t\t\t\t<pdfaid:part>" + part + "</pdfaid:part>\r\n";
  // The element is closed before CustomMetadataDescriptions is appended, so that text has to bring
  // complete description elements itself.
  packet += "\t\t\t\t<pdfaid:conformance>B</pdfaid:conformance>\r\n";
  // Custom properties join this packet: a PDF/A file has one metadata stream.
  packet += "\t\t</rdf:Description>\r\n" + CustomMetadataDescriptions() +
            "\t</rdf:RDF>\r\n</x:xmpmeta>\r\n<?xpacket end=\"w\"?>";
  // The packet is complete here; two numbers are reserved, one for the stream and one handed over
  // for its length.
  const int lengthObj = NewObjectNumber();
  FMetadataObject = NewObjectNumber();
  WriteStreamObject(FMetadataObject, "/Subtype/XML/Type/Metadata", packet, false, lengthObj);
  return QByteArray::number(FMetadataObject);
}

}  // namespace vlx::pdf
