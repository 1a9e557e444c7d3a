#include "document/formats/docx/ooxmlhelpers.h"

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvstrings.h"

namespace vlx::formats {

using namespace vlx::model;

QByteArray XmlEscapeTextA(const QByteArray& s, bool aQuotes, bool aFilter) {
  QByteArray result = s;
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

QByteArray OoxmlText(const QString& s) { return XmlEscapeTextA(SanitizeXMLAttrW(s).toUtf8(), false, false); }

QByteArray OoxmlString(const QString& s) { return OoxmlText(s); }

QByteArray OoxmlMultilineText(const QString& s) { return XmlEscapeTextA(SanitizeXMLTextW(s).toUtf8(), false, false); }

QByteArray OoxmlAttrText(const QString& s) { return XmlEscapeTextA(SanitizeXMLAttrW(s).toUtf8(), true, false); }

QByteArray OoxmlBoolProp(const QByteArray& aName, bool aValue) {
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
  const bool preserve = !aText.isEmpty() && (aText.startsWith(' ') || aText.endsWith(' '));
  WriteStrToStream(aStream, '<' + aName + (preserve ? QByteArrayLiteral(" xml:space=\"preserve\"") : QByteArray()) +
                                '>' + aText + "</" + aName + '>');
}

}  // namespace vlx::formats
