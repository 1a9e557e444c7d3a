/*
 * Builds small pieces of WordprocessingML as 8-bit UTF-8 text: escaped strings, w: property
 * elements, the run properties of list markers and the drawing element of a picture. Text starts
 * as a QString, has the characters XML can't hold replaced, is converted to UTF-8 and then goes
 * through XmlEscapeTextA. The property helpers build on one another, the integer and colour forms
 * ending in OoxmlValProp, which inserts name and value unescaped. Property elements are returned
 * for the caller to join, while the text element and the drawing go straight to a stream. No state
 * is kept between calls.
 */
#include "document/formats/docx/ooxmlhelpers.h"

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstrings.h"

namespace vlx::formats {

using namespace vlx::model;

QByteArray XmlEscapeTextA(const QByteArray& s, bool aQuotes, bool aFilter) {
  QByteArray result = s;
  // The ampersand must go first: replaced last, it would turn a "&gt;" just written into
  // "&amp;gt;".
  result.replace("&", "&amp;");
  result.replace(">", "&gt;");
  result.replace("<", "&lt;");
  if (aQuotes) {
    result.replace("\"", "&quot;");
    result.replace("'", "&apos;");
  }
  return aFilter ? ReplaceTabsA(result) : result;
}

QString XmlEscapeTextW(const QString& s) { return EscapeXMLAttrW(s); }

// Control characters are already replaced in the Unicode string, so the 8-bit filter stays off.
// Quotes are left alone because element text doesn't need them escaped.
QByteArray OoxmlText(const QString& s) { return XmlEscapeTextA(SanitizeXMLAttrW(s).toUtf8(), false, false); }

QByteArray OoxmlString(const QString& s) { return OoxmlText(s); }

QByteArray OoxmlMultilineText(const QString& s) { return XmlEscapeTextA(SanitizeXMLTextW(s).toUtf8(), false, false); }

QByteArray OoxmlAttrText(const QString& s) { return XmlEscapeTextA(SanitizeXMLAttrW(s).toUtf8(), true, false); }

QByteArray OoxmlBoolProp(const QByteArray& aName, bool aValue) {
  // A switch element without a value means on; off has to be spelled out, or a value inherited
  // from a style would stay in force.
  return "<w:" + aName + (aValue ? QByteArray() : QByteArrayLiteral(" w:val=\"0\"")) + "/>";
}

QByteArray OoxmlValProp(const QByteArray& aName, const QByteArray& aValue) {
  return "<w:" + aName + " w:val=\"" + aValue + "\"/>";
}

QByteArray OoxmlIntProp(const QByteArray& aName, int aValue) { return OoxmlValProp(aName, QByteArray::number(aValue)); }

QByteArray OoxmlColorProp(const QByteArray& aName, TColor aColor) {
  return OoxmlValProp(aName, OoxmlColorStr(aColor, true));
}

QByteArray OoxmlRFonts(const QString& aFontName) {
  const QByteArray n = OoxmlString(aFontName);
  return "<w:rFonts w:ascii=\"" + n + "\" w:hAnsi=\"" + n + "\" w:cs =\"" + n + "\" w:eastAsia=\"" + n + "\"/>";
}

void OoxmlTextElement(vlx::rtl::TStream& aStream, const QByteArray& aName, const QByteArray& aText) {
  // Runs of spaces and tabs matter too (code samples).
  const bool preserve = aText.startsWith(' ') || aText.endsWith(' ') || aText.contains("  ") || aText.contains('\t');
  // Without the attribute, a reader of the document may drop the spaces at the ends of the text.
  WriteStrToStream(aStream, '<' + aName + (preserve ? QByteArrayLiteral(" xml:space=\"preserve\"") : QByteArray()) +
                                '>' + aText + "</" + aName + '>');
}

QByteArray OoxmlMarkerFontProps(const TZVMarkerFont& aFont, bool aFull) {
  // Style is a set of bits, so a value of 5 means bold (1) and underlined (4).
  const bool bold = aFont.Style & 1, italic = aFont.Style & 2, underline = aFont.Style & 4, strike = aFont.Style & 8;
  // The full form also writes the switches that are off, so that nothing set by a style template
  // shows through. The sz element counts half-points, so a size of 10 is written as 20.
  if (aFull)
    return OoxmlRFonts(aFont.Name) + OoxmlBoolProp("b", bold) + OoxmlBoolProp("i", italic) +
           OoxmlBoolProp("strike", strike) + OoxmlIntProp("sz", aFont.Size * 2) +
           OoxmlColorProp("color", static_cast<TColor>(aFont.Color)) + OoxmlValProp("u", underline ? "single" : "none");
  QByteArray s;
  if (aFont.Name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) != 0) s += OoxmlRFonts(aFont.Name);
  if (bold) s += OoxmlBoolProp("b", true);
  if (italic) s += OoxmlBoolProp("i", true);
  if (strike) s += OoxmlBoolProp("strike", true);
  if (underline) s += OoxmlValProp("u", "single");
  if (aFont.Size != 10) s += OoxmlIntProp("sz", aFont.Size * 2);
  if (static_cast<TColor>(aFont.Color) != clWindowText) s += OoxmlColorProp("color", static_cast<TColor>(aFont.Color));
  return s;
}

namespace {

// A %u field: the value as the unsigned 32 bits it is written from.
QByteArray U32(long long aValue) { return QByteArray::number(static_cast<quint32>(aValue)); }
QByteArray I32(long long aValue) { return QByteArray::number(static_cast<qint32>(aValue)); }

const char* const DrawingMLBase = "http://schemas.openxmlformats.org/drawingml/2006/";

}  // namespace

void OoxmlDrawingXml(vlx::rtl::TStream& aStream, const TZVOoxmlDrawing& d) {
  const QByteArray distances = "distT=\"" + U32(d.VSpacing) + "\" distB=\"" + U32(d.VSpacing) + "\" distL=\"" +
                               U32(d.HSpacing) + "\" distR=\"" + U32(d.HSpacing) + "\"";
  const QByteArray extent = "<wp:extent cx=\"" + U32(d.Width) + "\" cy=\"" + U32(d.Height) +
                            "\"/><wp:effectExtent l=\"" + I32(d.EffectExtent) + "\" t=\"" + I32(d.EffectExtent) +
                            "\" r=\"" + I32(d.EffectExtent) + "\" b=\"" + I32(d.EffectExtent) + "\"/>";
  // Alignments other than the two sides give an inline picture, which sits in the text line like a
  // character.
  const bool floating = d.VAlign == TZVVAlign::zvvaLeft || d.VAlign == TZVVAlign::zvvaRight;
  QByteArray open, close;
  if (floating) {
    const bool left = d.VAlign == TZVVAlign::zvvaLeft;
    // Text wraps on the side opposite the picture, so a picture aligned left gets wrapText
    // "right". The vertical offset of 0 is measured from the line that holds the anchor.
    open = "<wp:anchor " + distances +
           " behindDoc=\"0\" locked=\"0\" simplePos=\"0\" layoutInCell=\"1\" allowOverlap=\"0\" "
           "relativeHeight=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>" +
           (left ? "left" : "right") +
           "</wp:align></wp:positionH><wp:positionV relativeFrom=\"line\"><wp:posOffset>0</wp:posOffset></"
           "wp:positionV>" +
           extent + "<wp:wrapSquare wrapText=\"" + (left ? "right" : "left") + "\"/>";
    close = "</wp:anchor>";
  } else {
    open = "<wp:inline " + distances + ">" + extent;
    close = "</wp:inline>";
  }
  const QByteArray base(DrawingMLBase);
  // PicName goes in as it is because the caller has already escaped it, whereas Name and Title are
  // escaped here. The size is stated twice, for the frame in the text and for the picture shape
  // inside it, and the two must agree.
  QByteArray s =
      "<w:drawing>" + open + "<wp:docPr id=\"" + QByteArray::number(d.DocPrId) + "\" name=\"" + OoxmlAttrText(d.Name) +
      "\" " + (d.Title.isEmpty() ? QByteArray() : " title=\"" + OoxmlAttrText(d.Title) + "\"") +
      "/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + base +
      "main\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic xmlns:a=\"" + base +
      "main\"><a:graphicData uri=\"" + base + "picture\"><pic:pic xmlns:pic=\"" + base +
      "picture\"><pic:nvPicPr><pic:cNvPr id=\"0\"" +
      (d.PicName.isEmpty() ? QByteArray() : " name=\"" + d.PicName + "\"") +
      "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + d.RelId +
      "\" cstate=\"print\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off "
      "x=\"0\" y=\"0\"/><a:ext cx=\"" +
      U32(d.Width) + "\" cy=\"" + U32(d.Height) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  // The schema fixes the order inside pic:spPr: geometry, then fill, then outline.
  if (d.FillColor != clNone)
    s += "<a:solidFill><a:srgbClr val=\"" + OoxmlColorStr(d.FillColor, false) + "\"/></a:solidFill>";
  if (d.BorderColor != clNone && d.BorderWidth > 0)
    s += "<a:ln w=\"" + QByteArray::number(d.BorderWidth) + "\"><a:solidFill><a:srgbClr val=\"" +
         OoxmlColorStr(d.BorderColor, false) + "\"/></a:solidFill></a:ln>";
  s += "</pic:spPr></pic:pic></a:graphicData></a:graphic>" + close + "</w:drawing>";
  WriteStrToStream(aStream, s);
}

}  // namespace vlx::formats
