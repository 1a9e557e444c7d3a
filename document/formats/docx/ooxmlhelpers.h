// OOXML writing helpers shared by the DOCX part writers and the items' and styles' WordprocessingML
// forms: XML escaping and the small w: property elements. Results are 8-bit text holding UTF-8
// (XmlEscapeTextW answers Unicode).
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvitem.h"
#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
struct TZVMarkerFont;
}

namespace vlx::formats {

using vlx::model::TColor;

// "&", ">", "<" to entities (an entity already there is escaped again); with aQuotes also the double
// quote and the apostrophe; with aFilter control characters other than TAB to "?".
QByteArray XmlEscapeTextA(const QByteArray& s, bool aQuotes, bool aFilter);
// "&", ">", "<", double quote and apostrophe to entities, then control characters other than TAB and
// U+FFFE, U+FFFF to "?".
QString XmlEscapeTextW(const QString& s);
// Element text: control characters other than TAB (CR and LF included) to "?", UTF-8, escaped.
QByteArray OoxmlText(const QString& s);
// The same conversion for font names and other attribute values.
QByteArray OoxmlString(const QString& s);
// As OoxmlText, keeping TAB, CR and LF.
QByteArray OoxmlMultilineText(const QString& s);
// As OoxmlText, with quotes escaped too (attribute values of drawing elements).
QByteArray OoxmlAttrText(const QString& s);

// <w:Name/> for true, <w:Name w:val="0"/> for false.
QByteArray OoxmlBoolProp(const QByteArray& aName, bool aValue);
// <w:Name w:val="Value"/>.
QByteArray OoxmlValProp(const QByteArray& aName, const QByteArray& aValue);
QByteArray OoxmlIntProp(const QByteArray& aName, int aValue);
// The value is OoxmlColorStr with auto allowed.
QByteArray OoxmlColorProp(const QByteArray& aName, TColor aColor);
// <w:rFonts> with the name in the ascii, hAnsi, cs and eastAsia attributes (" w:cs =" as stored).
QByteArray OoxmlRFonts(const QString& aFontName);
// <Name>Text</Name>, with xml:space="preserve" when the text starts or ends with a space or holds a
// run of spaces or a tab.
void OoxmlTextElement(vlx::rtl::TStream& aStream, const QByteArray& aName, const QByteArray& aText);

// The run properties of a list level's font: every property with aFull (documents with style
// templates), else only what differs from Arial 10 points in the window-text colour.
QByteArray OoxmlMarkerFontProps(const vlx::model::TZVMarkerFont& aFont, bool aFull);

// What the drawing element of a picture shows; lengths in EMU.
struct TZVOoxmlDrawing {
  // Already escaped; may be empty.
  QByteArray PicName;
  QByteArray RelId;
  QString Title;
  QString Name;
  long long Width = 0;
  long long Height = 0;
  // zvvaLeft and zvvaRight float the picture to that side.
  vlx::model::TZVVAlign VAlign = vlx::model::TZVVAlign::zvvaBaseline;
  long long VSpacing = 0;
  long long HSpacing = 0;
  int DocPrId = 0;
  // Room for the border on all four sides.
  long long EffectExtent = 0;
  TColor FillColor = vlx::model::clNone;
  // An outline when the colour is not clNone and the width is above 0.
  TColor BorderColor = vlx::model::clNone;
  long long BorderWidth = 0;
};
// One "<w:drawing>" element: inline, or anchored to the left or right.
void OoxmlDrawingXml(vlx::rtl::TStream& aStream, const TZVOoxmlDrawing& aDrawing);

}  // namespace vlx::formats
