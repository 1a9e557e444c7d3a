/*
 * Turns a style sheet into XML elements and back: text, paragraph and list styles, the style
 * templates they refer to, and the border and background attributes of paragraphs. The writers
 * mostly put down only what differs from a default, and the readers change only what an attribute
 * names, so both sides lean on the same defaults and the same word tables. SaveStylesToXML walks
 * the sheet; LoadStylesFromXML reads an element into temporary collections, which then replace or
 * join the target's styles. Templates have to stand ahead of the styles that name them, because a
 * single pass resolves those names at once.
 */
#include "document/formats/xml/xmlstyles.h"

#include <QBuffer>

#include "document/formats/xml/xmltree.h"
#include "document/formats/xml/xmlvalues.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/canvas/zvbitmapfile.h"

namespace vlx::formats::xml {

using namespace vlx::model;
using FP = TZVFontInfoProperty;
using PP = TZVParaInfoProperty;

// ---- image lists ----

QImage TZVXMLImageList::Image(int aIndex) const {
  // An index outside 0 to Count() - 1 gives a null image, so a caller can test the result with
  // isNull instead of checking the range first.
  return aIndex >= 0 && aIndex < Count() ? FImages[static_cast<std::size_t>(aIndex)] : QImage();
}

// Encodes one image of a list as a BMP file in memory. An index out of range and a null image both
// give an empty array, so the caller cannot tell the two apart.
QByteArray XmlImageListBitmap(const IZVImageList& aList, int aIndex) {
  if (aIndex < 0 || aIndex >= aList.Count()) return QByteArray();
  const QImage image = aList.Image(aIndex);
  if (image.isNull()) return QByteArray();
  QByteArray bytes;
  // The buffer writes straight into bytes, which is declared first and so outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// Decodes bitmap bytes into aImage and tells whether an image came out. aImage is reset first, so
// after a false result it is null and no longer holds what the caller had there.
// LoadListStyleFromXML counts on this: it ignores the result and tests the image for null.
bool XmlImageFromBytes(QImage& aImage, const QByteArray& aBytes) {
  aImage = QImage();
  // A bitmap cut short is refused; run-length bitmaps are decoded by the bounded routine.
  if (aBytes.isEmpty() || canvas::BitmapOfRowsPresent(aBytes) != aBytes) return false;
  aImage = canvas::DecodeRaster(aBytes);
  return !aImage.isNull();
}

// Makes a list of one image whose cell size is the size of that image. The style takes over
// ownership through the moved pointer, so the caller must not delete the returned list. Bytes that
// do not decode give nullptr and leave the style untouched.
IZVImageList* XmlImageListFromBitmap(TZVStyle& aStyle, const QByteArray& aBytes) {
  QImage image;
  if (!XmlImageFromBytes(image, aBytes)) return nullptr;
  auto list = std::make_unique<TZVXMLImageList>(image.width(), image.height());
  list->Add(image);
  return aStyle.AdoptImageList(std::move(list));
}

namespace {

// ---- vocabularies ----

const char* const kUnderlineNames[] = {"normal",
                                       "thick",
                                       "double",
                                       "dotted",
                                       "thickdotted",
                                       "dashed",
                                       "thickdashed",
                                       "longdashed",
                                       "thicklongdashed",
                                       "dashdotted",
                                       "thickdashdotted",
                                       "dashdotdotted",
                                       "thickdashdotdotted"};

// Pairs an attribute name with one protection option. The same table serves SaveTextStyleToXML and
// LoadTextStyleFromXML, so a new option needs just one row here. Names must be in lower case,
// since the reader compares them with lowered attribute names.
struct TProtectName {
  const char* Name;
  TZVProtectOption Option;
};
const TProtectName kProtectNames[] = {
    {"stylechangeprotect", TZVProtectOption::zvprStyleProtect},
    {"texteditingprotect", TZVProtectOption::zvprModifyProtect},
    {"textdeleteprotect", TZVProtectOption::zvprDeleteProtect},
    {"textconcateprotect", TZVProtectOption::zvprConcateProtect},
    {"styleautoswitchprotect", TZVProtectOption::zvprDoNotAutoSwitch},
    {"parastartprotect", TZVProtectOption::zvprParaStartProtect},
    {"stylesplitprotect", TZVProtectOption::zvprStyleSplitProtect},
    {"sticking", TZVProtectOption::zvprSticking},
    {"sticking2", TZVProtectOption::zvprSticking2},
    {"sticking3", TZVProtectOption::zvprSticking3},
    {"sticktotop", TZVProtectOption::zvprStickToTop},
    {"sticktobottom", TZVProtectOption::zvprStickToBottom},
};

// Pairs an attribute name with a text option and with the font property that decides whether the
// option is written at all.
struct TTextOptionName {
  const char* Name;
  TZVTextOption Option;
  FP Member;
};
// Properties and options are not one to one: docxcode and docxinruncode both hang on zvfiDocXCode,
// so a template that has this property set can store either of them.
const TTextOptionName kTextOptionNames[] = {
    {"rtfcode", TZVTextOption::zvteoRTFCode, FP::zvfiRTFCode},
    {"docxcode", TZVTextOption::zvteoDocXCode, FP::zvfiDocXCode},
    {"docxinruncode", TZVTextOption::zvteoDocXInRunCode, FP::zvfiDocXCode},
    {"htmlcode", TZVTextOption::zvteoHTMLCode, FP::zvfiHTMLCode},
    {"hidden", TZVTextOption::zvteoHidden, FP::zvfiHidden},
};

// The position in this table is the numeric value of the TZVFontInfoProperty it names, as the set
// helpers cast the index to the enum. A name put in the wrong place would silently mark another
// property. The length, 33, is repeated as a literal where the table is passed on, so it has to
// change along with the table.
const char* const kFontPropertyNames[] = {"fontname",
                                          "size",
                                          "charset",
                                          "unicode",
                                          "bold",
                                          "italic",
                                          "underline",
                                          "strikeout",
                                          "overline",
                                          "allcaps",
                                          "subsuperscripttype",
                                          "vshift",
                                          "color",
                                          "backcolor",
                                          "jump",
                                          "hoverbackcolor",
                                          "hovercolor",
                                          "hoverunderline",
                                          "jumpcursor",
                                          "nextstyleno",
                                          "protection",
                                          "charscale",
                                          "basestyleno",
                                          "bidimode",
                                          "charspacing",
                                          "htmlcode",
                                          "rtfcode",
                                          "docxcode",
                                          "hidden",
                                          "underlinetype",
                                          "underlinecolor",
                                          "hoverunderlinecolor",
                                          "emptywidth"};
// Works like the font table: the index is cast to TZVParaInfoProperty, so the order must follow
// the enum, and the length of 39 is repeated by the callers. For example, alignment stands at
// index 5 and is read back as the property with value 5.
const char* const kParaPropertyNames[] = {"firstindent",
                                          "leftindent",
                                          "rightindent",
                                          "spacebefore",
                                          "spaceafter",
                                          "alignment",
                                          "lastlinealignment",
                                          "nextparano",
                                          "defstyleno",
                                          "linespacing",
                                          "linespacingtype",
                                          "background_color",
                                          "background_opacity",
                                          "background_bo_left",
                                          "background_bo_top",
                                          "background_bo_right",
                                          "background_bo_bottom",
                                          "border_color",
                                          "border_style",
                                          "border_width",
                                          "border_internalwidth",
                                          "border_bo_left",
                                          "border_bo_top",
                                          "border_bo_right",
                                          "border_bo_bottom",
                                          "border_vis_left",
                                          "border_vis_top",
                                          "border_vis_right",
                                          "border_vis_bottom",
                                          "nowrap",
                                          "readonly",
                                          "styleprotect",
                                          "ignoreenter",
                                          "keeplinestogether",
                                          "keepwithnext",
                                          "widoworphancontrol",
                                          "tabs",
                                          "bidimode",
                                          "outlinelevel"};

// This table and the two after it are indexed by the enum value when writing and searched when
// reading, with the bounds 5, 5 and 4 written out in LoadParaStyleFromXML. Reordering the words
// would change the meaning of existing files.
const char* const kAlign[] = {"left", "right", "center", "justify", "distribute"};
const char* const kLastAlign[] = {"default", "left", "right", "center", "both"};
const char* const kSpacing[] = {"%", "spacebetween", "atleast", "exact"};
// Pairs an attribute name with a paragraph option. The no-wrap option has no row, because it is
// stored the other way round as the wrap attribute and is handled on its own.
struct TParaOptionName {
  const char* Name;
  TZVParaOption Option;
};
const TParaOptionName kParaOptionNames[] = {{"readonly", TZVParaOption::zvpaoReadOnly},
                                            {"styleprotect", TZVParaOption::zvpaoStyleProtect},
                                            {"ignoreenter", TZVParaOption::zvpaoDoNotWantReturns},
                                            {"keeplinestogether", TZVParaOption::zvpaoKeepLinesTogether},
                                            {"keepwithnext", TZVParaOption::zvpaoKeepWithNext},
                                            {"widoworphancontrol", TZVParaOption::zvpaoWidowOrphanControl}};

// Indexed by TZVBorderStyle. XmlReadBorderAttr searches exactly six entries, so a seventh name
// would be written but not recognised until that bound grows too.
const char* const kBorderStyleNames[] = {"none", "single", "double", "triple", "thickinside", "thickoutside"};
// Indexed by TZVListType, with ten entries that LoadListStyleFromXML searches by a literal bound.
const char* const kListTypeNames[] = {"bullet",     "picture",    "imglist",    "decimal",        "loweralpha",
                                      "upperalpha", "lowerroman", "upperroman", "imglistcounter", "unibullet"};

QString L(const char* s) { return QString::fromLatin1(s); }

// Gives the word that ReadBiDi understands. A mode other than the two directions becomes none,
// though the style writers leave the attribute out altogether for the unspecified mode.
QString BiDiText(TZVBiDiMode aMode) {
  switch (aMode) {
    case TZVBiDiMode::zvbdLeftToRight: return QStringLiteral("ltr");
    case TZVBiDiMode::zvbdRightToLeft: return QStringLiteral("rtl");
    default: return QStringLiteral("none");
  }
}

// Returns false and leaves aMode alone when the word is unknown, so the callers set the mode only
// on true. The comparison is case-sensitive.
bool ReadBiDi(const QString& s, TZVBiDiMode& aMode) {
  if (s == QLatin1String("none")) aMode = TZVBiDiMode::zvbdUnspecified;
  else if (s == QLatin1String("ltr")) aMode = TZVBiDiMode::zvbdLeftToRight;
  else if (s == QLatin1String("rtl")) aMode = TZVBiDiMode::zvbdRightToLeft;
  else return false;
  return true;
}

// Styles refer to templates by id, but files refer to them by name, since an id has a meaning only
// inside its own collection. A negative id or one that is not found gives an empty string, and the
// callers then write no attribute.
QString TemplateName(const TZVStyle& aStyle, TZVStyleTemplateId aId) {
  const TZVStyleTemplate* t = aId >= 0 ? aStyle.StyleTemplates().FindItemById(aId) : nullptr;
  return t ? t->Name() : QString();
}

// Writes one attribute with the value 1 for each member of the set, using the index both as the
// enum value and as the place of its name. Members that are not in the set leave no trace, so an
// empty set gives an element without attributes.
template <class TSet, class E>
void WritePropertySetAttrs(TXMLTag& aElement, TSet aSet, const char* const* aNames, int aCount) {
  for (int i = 0; i < aCount; ++i)
    if (aSet.Contains(static_cast<E>(i))) aElement.SetAttr(aNames[i], QStringLiteral("1"));
}

// The reverse of WritePropertySetAttrs. It starts from an empty set, so a property that the
// element does not mention ends up excluded. Attribute names match in any letter case and unknown
// names are ignored.
template <class TSet, class E>
TSet ReadPropertySetAttrs(const TXMLTag& aElement, const char* const* aNames, int aCount) {
  TSet set;
  for (const TXMLAttr& a : aElement.Attr) {
    // Only the exact text 1 switches a property on; a value such as true counts as absent.
    if (a.Value != QLatin1String("1")) continue;
    const QByteArray name = XMLLower(a.Name);
    for (int i = 0; i < aCount; ++i)
      if (name == aNames[i]) set.Include(static_cast<E>(i));
  }
  return set;
}

}  // namespace

// ---- border and background families ----

void XmlWriteBorderAttrs(TXMLTag& e, const TZVBorder& b, TZVParaInfoProperties p, TZVBorderStyle aDefaultStyle,
                         int aDefTB, int aDefLR) {
  // An attribute is written here only when p contains its property and the value differs from the
  // default. The caller supplies the defaults for the style and the offsets: SaveParaStyleToXML
  // passes zvbNone, 0 and 0, so a left offset of 5 gives borderleftoffset with the value 5, while
  // an offset of 0 gives nothing. An object that is read back has to start from the same defaults,
  // or the omitted values come back different.
  const TZVRect& o = b.BorderOffsets();
  if (p.Contains(PP::zvpiBorder_BO_Left) && o.Left() != aDefLR)
    e.SetAttr("borderleftoffset", QString::number(o.Left()));
  if (p.Contains(PP::zvpiBorder_BO_Top) && o.Top() != aDefTB) e.SetAttr("bordertopoffset", QString::number(o.Top()));
  if (p.Contains(PP::zvpiBorder_BO_Right) && o.Right() != aDefLR)
    e.SetAttr("borderrightoffset", QString::number(o.Right()));
  if (p.Contains(PP::zvpiBorder_BO_Bottom) && o.Bottom() != aDefTB)
    e.SetAttr("borderbottomoffset", QString::number(o.Bottom()));
  if (p.Contains(PP::zvpiBorder_Color) && b.Color() != clWindowText)
    e.SetAttr("bordercolor", XmlColorToText(b.Color()));
  if (p.Contains(PP::zvpiBorder_InternalWidth) && b.InternalWidth() != 1)
    e.SetAttr("borderintwidth", QString::number(b.InternalWidth()));
  if (p.Contains(PP::zvpiBorder_Style) && b.Style() != aDefaultStyle)
    e.SetAttr("borderstyle", L(kBorderStyleNames[static_cast<int>(b.Style())]));
  // A side counts as visible unless the file says otherwise, so only a hidden side is stored, as
  // 0.
  const TZVBooleanRect& v = b.VisibleBorders();
  if (p.Contains(PP::zvpiBorder_Vis_Left) && !v.Left()) e.SetAttr("borderleftvisible", QStringLiteral("0"));
  if (p.Contains(PP::zvpiBorder_Vis_Top) && !v.Top()) e.SetAttr("bordertopvisible", QStringLiteral("0"));
  if (p.Contains(PP::zvpiBorder_Vis_Right) && !v.Right()) e.SetAttr("borderrightvisible", QStringLiteral("0"));
  if (p.Contains(PP::zvpiBorder_Vis_Bottom) && !v.Bottom()) e.SetAttr("borderbottomvisible", QStringLiteral("0"));
  if (p.Contains(PP::zvpiBorder_Width) && b.Width() != 1) e.SetAttr("borderwidth", QString::number(b.Width()));
}

void XmlWriteBackgroundAttrs(TXMLTag& e, const TZVBackgroundRect& b, TZVParaInfoProperties p, TColor aDefaultColor,
                             int aDefTB, int aDefLR) {
  // Follows the same rule as the border writer: the property must be in p and the value must
  // differ from the default. The default colour comes from the caller as well; for paragraph
  // styles it is clNone, so a paragraph without a background colour stores none.
  const TZVRect& o = b.BorderOffsets();
  if (p.Contains(PP::zvpiBackground_BO_Left) && o.Left() != aDefLR)
    e.SetAttr("backleftoffset", QString::number(o.Left()));
  if (p.Contains(PP::zvpiBackground_BO_Top) && o.Top() != aDefTB) e.SetAttr("backtopoffset", QString::number(o.Top()));
  if (p.Contains(PP::zvpiBackground_BO_Right) && o.Right() != aDefLR)
    e.SetAttr("backrightoffset", QString::number(o.Right()));
  if (p.Contains(PP::zvpiBackground_BO_Bottom) && o.Bottom() != aDefTB)
    e.SetAttr("backbottomoffset", QString::number(o.Bottom()));
  if (p.Contains(PP::zvpiBackground_Color) && b.Color() != aDefaultColor)
    e.SetAttr("backcolor", XmlColorToText(b.Color()));
  // An opacity of 100000 is taken for granted and left out; 50000, for instance, is stored as it
  // is.
  if (p.Contains(PP::zvpiBackground_Opacity) && b.Opacity() != 100000)
    e.SetAttr("backopacity", QString::number(b.Opacity()));
}

// Handles the four visibility attributes, each under two spellings, of which XmlWriteBorderAttrs
// uses the first. Returns false for other names, so that a caller can try them elsewhere. The name
// must already be in lower case.
bool XmlReadVisibleBorders(const QByteArray& aName, const QString& aValue, TZVBooleanRect& r) {
  bool v;
  if (aName == "borderleftvisible" || aName == "leftbordervisible") {
    // The flag starts with the present state, since XmlReadSwitch takes it by reference and works
    // on it.
    v = r.Left();
    XmlReadSwitch(aValue, v);
    r.SetLeft(v);
  } else if (aName == "borderrightvisible" || aName == "rightbordervisible") {
    v = r.Right();
    XmlReadSwitch(aValue, v);
    r.SetRight(v);
  } else if (aName == "bordertopvisible" || aName == "topbordervisible") {
    v = r.Top();
    XmlReadSwitch(aValue, v);
    r.SetTop(v);
  } else if (aName == "borderbottomvisible" || aName == "bottombordervisible") {
    v = r.Bottom();
    XmlReadSwitch(aValue, v);
    r.SetBottom(v);
  } else {
    return false;
  }
  return true;
}

// Tells whether the attribute belongs to the border family, not whether its value was usable;
// LoadParaStyleFromXML goes on to other names only on false. Lengths are converted from the file's
// units u to the units of the style sheet s. The name must be in lower case.
bool XmlReadBorderAttr(const QByteArray& n, const QString& v, TZVBorder& b, TZVStyleUnits u, const TZVStyle& s) {
  if (n == "borderleftoffset") b.BorderOffsets().SetLeft(XmlLengthToStyleUnits(v, s, u));
  else if (n == "bordertopoffset") b.BorderOffsets().SetTop(XmlLengthToStyleUnits(v, s, u));
  else if (n == "borderrightoffset") b.BorderOffsets().SetRight(XmlLengthToStyleUnits(v, s, u));
  else if (n == "borderbottomoffset") b.BorderOffsets().SetBottom(XmlLengthToStyleUnits(v, s, u));
  else if (n == "bordercolor") b.SetColor(XmlTextToColor(v));
  else if (n == "borderintwidth") b.SetInternalWidth(XmlLengthToStyleUnits(v, s, u));
  else if (n == "borderwidth") b.SetWidth(XmlLengthToStyleUnits(v, s, u));
  else if (n == "borderstyle") {
    // Case is ignored here. A word outside the table leaves the style as it was, yet the attribute
    // still counts as handled and the result is true.
    const QString lower = v.toLower();
    for (int i = 0; i < 6; ++i)
      if (lower == QLatin1String(kBorderStyleNames[i])) b.SetStyle(static_cast<TZVBorderStyle>(i));
  } else {
    return XmlReadVisibleBorders(n, v, b.VisibleBorders());
  }
  return true;
}

// The background counterpart of XmlReadBorderAttr, with the same contract: the result tells
// whether the name was recognised. It claims backcolor, so a paragraph loader that calls it first
// cannot give that name another meaning further down.
bool XmlReadBackgroundAttr(const QByteArray& n, const QString& v, TZVBackgroundRect& b, TZVStyleUnits u,
                           const TZVStyle& s) {
  if (n == "backleftoffset") b.BorderOffsets().SetLeft(XmlLengthToStyleUnits(v, s, u));
  else if (n == "backtopoffset") b.BorderOffsets().SetTop(XmlLengthToStyleUnits(v, s, u));
  else if (n == "backrightoffset") b.BorderOffsets().SetRight(XmlLengthToStyleUnits(v, s, u));
  else if (n == "backbottomoffset") b.BorderOffsets().SetBottom(XmlLengthToStyleUnits(v, s, u));
  else if (n == "backcolor") b.SetColor(XmlTextToColor(v));
  else if (n == "backopacity") b.SetOpacity(XmlStrToInt(v));
  else return false;
  return true;
}

// ---- writing ----

void SaveTextStyleToXML(TXMLTag& e, const TCustomZVFontInfo& f, bool aSaveNames, TZVFontInfoProperties p,
                        TZVStyle& aStyle, bool aSaveTemplates) {
  // The function serves both the sheet's own text styles and the text part of a style template.
  // Only a TFontInfo has the standard flag, name, template links, jump, unicode and next style
  // written; for another class the pointer is null and just the common properties in p are stored.
  // The style sheet is needed here only to turn template ids into names.
  const auto* ordinary = dynamic_cast<const TFontInfo*>(&f);
  if (ordinary) {
    if (!f.Standard()) e.SetAttr("standard", QStringLiteral("0"));
    if (aSaveNames && f.StyleName() != f.DefaultStyleName()) e.SetAttr("name", f.StyleName());
    if (aSaveTemplates) {
      const QString t = TemplateName(aStyle, f.StyleTemplateId());
      if (!t.isEmpty()) e.SetAttr("styletemplate", t);
    }
  }
  if (p.Contains(FP::zvfiBackColor) && f.BackColor() != clNone) e.SetAttr("backcolor", XmlColorToText(f.BackColor()));
  if (p.Contains(FP::zvfiCharScale) && f.CharScale() != 100) e.SetAttr("charscale", QString::number(f.CharScale()));
  if (p.Contains(FP::zvfiCharSpacing) && f.CharSpacing() != 0)
    e.SetAttr("charspacing", QString::number(f.CharSpacing()));
  if (p.Contains(FP::zvfiCharset) && f.Charset() != DEFAULT_CHARSET) {
    // A character set without a textual name is left out rather than stored as an empty attribute.
    const QString cs = XmlCharsetToText(f.Charset());
    if (!cs.isEmpty()) e.SetAttr("charset", cs);
  }
  if (p.Contains(FP::zvfiColor) && f.Color() != clWindowText) e.SetAttr("color", XmlColorToText(f.Color()));
  if (p.Contains(FP::zvfiUnderlineColor) && f.UnderlineColor() != clNone)
    e.SetAttr("underlinecolor", XmlColorToText(f.UnderlineColor()));
  if (p.Contains(FP::zvfiFontName) && f.FontName() != QLatin1String("Arial")) e.SetAttr("fontname", f.FontName());
  if (p.Contains(FP::zvfiUnderlineType) && f.UnderlineType() != TZVUnderlineType::zvutNormal)
    e.SetAttr("underlinetype", L(kUnderlineNames[static_cast<int>(f.UnderlineType())]));
  if (p.Contains(FP::zvfiHoverBackColor) && f.HoverBackColor() != clNone)
    e.SetAttr("hoverbackcolor", XmlColorToText(f.HoverBackColor()));
  if (p.Contains(FP::zvfiHoverColor) && f.HoverColor() != clNone)
    e.SetAttr("hovercolor", XmlColorToText(f.HoverColor()));
  if (p.Contains(FP::zvfiHoverUnderline) && f.HoverEffects().Contains(TZVHoverEffect::zvheUnderline))
    e.SetAttr("hoverunderline", QStringLiteral("1"));
  if (p.Contains(FP::zvfiHoverUnderlineColor) && f.HoverUnderlineColor() != clNone)
    e.SetAttr("hoverunderlinecolor", XmlColorToText(f.HoverUnderlineColor()));
  // One property covers the whole group of protection options, so either each option that is set
  // gets its attribute or none does.
  if (p.Contains(FP::zvfiProtection))
    for (const TProtectName& pn : kProtectNames)
      if (f.Protection().Contains(pn.Option)) e.SetAttr(pn.Name, QStringLiteral("1"));
  // SizeDouble is twice the font size, and its default of 20 means size 10. An even value is
  // stored halved and an odd one unhalved under another name: 24 gives size 12, and 21 gives
  // sizedouble 21, so no half is lost.
  if (p.Contains(FP::zvfiSize) && f.SizeDouble() != 20) {
    if (f.SizeDouble() % 2 != 0) e.SetAttr("sizedouble", QString::number(f.SizeDouble()));
    else e.SetAttr("size", QString::number(f.SizeDouble() / 2));
  }
  if (p.Contains(FP::zvfiBold) && f.Style().Contains(TFontStyle::fsBold)) e.SetAttr("bold", QStringLiteral("1"));
  if (p.Contains(FP::zvfiItalic) && f.Style().Contains(TFontStyle::fsItalic)) e.SetAttr("italic", QStringLiteral("1"));
  if (p.Contains(FP::zvfiUnderline) && f.Style().Contains(TFontStyle::fsUnderline))
    e.SetAttr("underline", QStringLiteral("1"));
  if (p.Contains(FP::zvfiStrikeout) && f.Style().Contains(TFontStyle::fsStrikeOut))
    e.SetAttr("strikeout", QStringLiteral("1"));
  if (p.Contains(FP::zvfiOverline) && f.StyleEx().Contains(TZVFontStyle::zvfsOverline))
    e.SetAttr("overline", QStringLiteral("1"));
  if (p.Contains(FP::zvfiAllCaps) && f.StyleEx().Contains(TZVFontStyle::zvfsAllCaps))
    e.SetAttr("allcaps", QStringLiteral("1"));
  if (p.Contains(FP::zvfiVShift) && f.VShift() != 0) e.SetAttr("vshift", QString::number(f.VShift()));
  if (p.Contains(FP::zvfiSubSuperScriptType) && f.SubSuperScriptType() != TZVSubSuperScriptType::zvsssNormal)
    e.SetAttr("subsuperscripttype", f.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSubscript
                                        ? QStringLiteral("sub")
                                        : QStringLiteral("super"));
  if (p.Contains(FP::zvfiBiDiMode) && f.BiDiMode() != TZVBiDiMode::zvbdUnspecified)
    e.SetAttr("bidimode", BiDiText(f.BiDiMode()));
  // An option needs both its bit in the style and its property in p. Options that are off are not
  // written, so a reader sees them as unchanged.
  for (const TTextOptionName& o : kTextOptionNames)
    if (p.Contains(o.Member) && f.Options().Contains(o.Option)) e.SetAttr(o.Name, QStringLiteral("1"));
  if (ordinary) {
    if (aSaveTemplates) {
      const QString t = TemplateName(aStyle, f.ParaStyleTemplateId());
      if (!t.isEmpty()) e.SetAttr("parastyletemplate", t);
    }
    // These attributes do not depend on p. The unicode flag is written for both of its values,
    // unlike its neighbours, so the file does not rely on a default for it. A next style of -1
    // means that there is none and is left out.
    if (ordinary->Jump()) e.SetAttr("jump", QStringLiteral("1"));
    e.SetAttr("unicode", XmlSwitch(ordinary->Unicode()));
    if (ordinary->NextStyleNo() != -1) e.SetAttr("nextstyleno", QString::number(ordinary->NextStyleNo()));
  }
}

// Built like SaveTextStyleToXML: p limits which properties are stored, defaults are left out, and
// only a TParaInfo gets the standard flag, name, template link and next paragraph style. Lengths
// are written as plain numbers in the sheet's own units, which is why SaveStylesToXML has to
// record those units on the parent element.
void SaveParaStyleToXML(TXMLTag& e, const TCustomZVParaInfo& s, bool aSaveNames, TZVParaInfoProperties p,
                        TZVStyle& aStyle, bool aSaveTemplates) {
  const auto* ordinary = dynamic_cast<const TParaInfo*>(&s);
  if (ordinary) {
    if (!s.Standard()) e.SetAttr("standard", QStringLiteral("0"));
    if (aSaveNames && s.StyleName() != s.DefaultStyleName()) e.SetAttr("name", s.StyleName());
    if (aSaveTemplates) {
      const QString t = TemplateName(aStyle, s.StyleTemplateId());
      if (!t.isEmpty()) e.SetAttr("styletemplate", t);
    }
  }
  if (p.Contains(PP::zvpiAlignment) && s.Alignment() != TZVAlignment::zvaLeft)
    e.SetAttr("align", L(kAlign[static_cast<int>(s.Alignment())]));
  if (p.Contains(PP::zvpiLastLineAlignment) && s.LastLineAlignment() != TZVLastLineAlignment::zvllaDefault)
    e.SetAttr("lastlinealign", L(kLastAlign[static_cast<int>(s.LastLineAlignment())]));
  if (p.Contains(PP::zvpiBiDiMode) && s.BiDiMode() != TZVBiDiMode::zvbdUnspecified)
    e.SetAttr("bidimode", BiDiText(s.BiDiMode()));
  if (p.Contains(PP::zvpiFirstIndent) && s.FirstIndent() != 0)
    e.SetAttr("firstindent", QString::number(s.FirstIndent()));
  if (p.Contains(PP::zvpiLineSpacing) && s.LineSpacing() != 100)
    e.SetAttr("linespacing", QString::number(s.LineSpacing()));
  if (p.Contains(PP::zvpiLineSpacingType) && s.LineSpacingType() != TZVLineSpacingType::zvlsPercent)
    e.SetAttr("linespacingtype", L(kSpacing[static_cast<int>(s.LineSpacingType())]));
  if (p.Contains(PP::zvpiLeftIndent) && s.LeftIndent() != 0) e.SetAttr("leftindent", QString::number(s.LeftIndent()));
  // The attribute has the opposite sense of the option: with the no-wrap option set, wrap is
  // stored as 0. Without it nothing is written.
  if (p.Contains(PP::zvpiNoWrap) && s.Options().Contains(TZVParaOption::zvpaoNoWrap))
    e.SetAttr("wrap", QStringLiteral("0"));
  // ParaOptionProperty gives the property that belongs to an option, so these options are filtered
  // one by one, unlike the text protection options.
  for (const TParaOptionName& o : kParaOptionNames)
    if (p.Contains(ParaOptionProperty(o.Option)) && s.Options().Contains(o.Option))
      e.SetAttr(o.Name, QStringLiteral("1"));
  if (p.Contains(PP::zvpiRightIndent) && s.RightIndent() != 0)
    e.SetAttr("rightindent", QString::number(s.RightIndent()));
  if (p.Contains(PP::zvpiSpaceAfter) && s.SpaceAfter() != 0) e.SetAttr("spaceafter", QString::number(s.SpaceAfter()));
  if (p.Contains(PP::zvpiSpaceBefore) && s.SpaceBefore() != 0)
    e.SetAttr("spacebefore", QString::number(s.SpaceBefore()));
  if (p.Contains(PP::zvpiOutlineLevel) && s.OutlineLevel() != 0)
    e.SetAttr("outlinelevel", QString::number(s.OutlineLevel()));
  XmlWriteBorderAttrs(e, s.Border(), p, TZVBorderStyle::zvbNone, 0, 0);
  XmlWriteBackgroundAttrs(e, s.Background(), p, clNone, 0, 0);
  if (ordinary && ordinary->NextParaNo() != -1) e.SetAttr("nextparano", QString::number(ordinary->NextParaNo()));
  // Tabs become child elements, since a paragraph can have several. The alignment is written only
  // for right and center, so a tab without the attribute is one that had neither, and an empty
  // leader is left out too.
  if (p.Contains(PP::zvpiTabs))
    for (int i = 0; i < s.Tabs().Count(); ++i) {
      const TZVTabInfo& t = s.Tabs().Items(i);
      TXMLTag* tab = e.AddChild("tab");
      tab->SetAttr("position", QString::number(t.Position()));
      if (t.Align() == TZVTabAlign::zvtaRight) tab->SetAttr("align", QStringLiteral("right"));
      else if (t.Align() == TZVTabAlign::zvtaCenter) tab->SetAttr("align", QStringLiteral("center"));
      if (!t.Leader().isEmpty()) tab->SetAttr("leader", t.Leader());
    }
}

// Writes one marker child per list level, in level order, because the reader rebuilds the levels
// by appending. What follows the common attributes depends on the list type: picture data, the
// images of an image list, or the marker font. aSaveImagesToFiles chooses between files that the
// element names and hex text inside the element.
void SaveListStyleToXML(TXMLTag& e, const TZVListInfo& aList, TZVStyle& aStyle, bool aSaveImagesToFiles,
                        bool aSaveNames) {
  if (!aList.Standard()) e.SetAttr("standard", QStringLiteral("0"));
  if (aSaveNames && aList.StyleName() != aList.DefaultStyleName()) e.SetAttr("name", aList.StyleName());
  // The base path lives in the root, so an element without one passes an empty path to
  // XmlWriteUniqueFile.
  const QString base = e.Root ? e.Root->BaseFilePath : QString();
  for (int i = 0; i < aList.LevelCount(); ++i) {
    const TZVListLevel& l = aList.Level(i);
    TXMLTag* m = e.AddChild("marker");
    // The type is stored even for the first entry, since the reader needs it to decide whether to
    // look for images.
    m->SetAttr("type", L(kListTypeNames[static_cast<int>(l.ListType)]));
    if (!l.FormatString.isEmpty()) m->SetAttr("formatstr", l.FormatString);
    if (!l.FormatStringW.isEmpty()) {
      // The wide format string is stored as the hex of its UTF-16 code units in memory order, two
      // bytes each, so a string of 3 units gives 6 bytes. This keeps characters that could not
      // stand in an attribute as they are.
      QByteArray utf16(reinterpret_cast<const char*>(l.FormatStringW.utf16()), l.FormatStringW.size() * 2);
      m->SetAttr("formatstrw", QString::fromLatin1(XmlBytesToHex(utf16)));
    }
    if (l.LeftIndent != 0) m->SetAttr("leftindent", QString::number(l.LeftIndent));
    if (l.FirstIndent != 10) m->SetAttr("firstindent", QString::number(l.FirstIndent));
    if (l.MarkerIndent != 0) m->SetAttr("markerindent", QString::number(l.MarkerIndent));
    if (l.MarkerAlignment == TZVMarkerAlignment::zvmaRight) m->SetAttr("markeralign", QStringLiteral("right"));
    else if (l.MarkerAlignment == TZVMarkerAlignment::zvmaCenter) m->SetAttr("markeralign", QStringLiteral("center"));
    // Continuous and level reset are expected to be on, so they are stored only when off, while
    // legal style numbering is expected to be off and is stored only when on.
    if (!(l.Options & zvloContinuous)) m->SetAttr("continuous", QStringLiteral("0"));
    if (!(l.Options & zvloLevelReset)) m->SetAttr("levelreset", QStringLiteral("0"));
    if (l.Options & zvloLegalStyleNumbering) m->SetAttr("legalstylenumbering", QStringLiteral("1"));
    if (l.StartFrom != 1) m->SetAttr("startfrom", QString::number(l.StartFrom));
    if (l.ListType == TZVListType::zvlstPicture) {
      // A missing or empty picture stores no image attributes, so the level comes back as a
      // picture level without a picture.
      if (const TZVGraphic* g = l.Picture(); g && !g->Empty()) {
        if (aSaveImagesToFiles) {
          // Outside the element the data is found by file name, with the extension taken from the
          // graphic's class. An empty name means that no file can be referred to, and the
          // attribute is then left out.
          const QString name =
              XmlWriteUniqueFile(base, QStringLiteral("marker"), g->GraphicClass().DefaultExt(), g->Data());
          if (!name.isEmpty()) m->SetAttr("imgsource", name);
        } else {
          // The class name goes with the data, because the reader needs it to create the right
          // kind of graphic before it can load the bytes.
          m->SetAttr("class", g->GraphicClass().Name());
          m->SetAttr("img", QString::fromLatin1(XmlBytesToHex(g->Data())));
        }
      }
    } else if (l.ListType == TZVListType::zvlstImageList || l.ListType == TZVListType::zvlstImageListCounter) {
      // Images before ImageIndex are not stored, and a negative index counts as 0. With index 2 in
      // a list of 5, images 2, 3 and 4 are written; LoadListStyleFromXML sets the index to 0,
      // which then points at the same image.
      if (l.ImageList)
        for (int k = std::max(0, l.ImageIndex); k < l.ImageList->Count(); ++k) {
          const QByteArray bmp = XmlImageListBitmap(*l.ImageList, k);
          TXMLTag* img = m->AddChild("img");
          if (aSaveImagesToFiles) {
            const QString name = XmlWriteUniqueFile(base, QStringLiteral("markeril"), QStringLiteral("bmp"), bmp);
            if (!name.isEmpty()) img->SetAttr("source", name);
          } else {
            img->Value = QString::fromLatin1(XmlBytesToHex(bmp));
          }
        }
    } else {
      // The font matters only for levels drawn as text. A level without a font object is treated
      // as one with default values, and a font equal to the assumed defaults leaves no attributes,
      // so it is read back without a font being set.
      TZVMarkerFont defaults;
      const TZVMarkerFont& f = l.FontObject() ? *l.FontObject() : defaults;
      if (f.Charset != DEFAULT_CHARSET) {
        const QString cs = XmlCharsetToText(f.Charset);
        if (!cs.isEmpty()) m->SetAttr("fontcharset", cs);
      }
      if (static_cast<TColor>(f.Color) != clWindowText)
        m->SetAttr("fontcolor", XmlColorToText(static_cast<TColor>(f.Color)));
      if (f.Name != QLatin1String("Arial")) m->SetAttr("fontname", f.Name);
      if (f.Size != 8) m->SetAttr("fontsize", QString::number(f.Size));
      // Style is a bit mask: 1 bold, 2 italic, 4 underline, 8 strikeout. A value of 5 therefore
      // writes fontbold and fontunderline. LoadListStyleFromXML uses the same bits.
      if (f.Style & 1) m->SetAttr("fontbold", QStringLiteral("1"));
      if (f.Style & 2) m->SetAttr("fontitalic", QStringLiteral("1"));
      if (f.Style & 4) m->SetAttr("fontunderline", QStringLiteral("1"));
      if (f.Style & 8) m->SetAttr("fontstrikeout", QStringLiteral("1"));
    }
  }
}

// A template defines only some properties, so its valid sets are stored next to its values. This
// matters because the value writers drop defaults: a template that forces bold off has bold in
// font_props but no bold in font, and without the first element this could not be told from a
// template that says nothing about bold.
void SaveStyleTemplateToXML(TXMLTag& e, const TZVStyleTemplate& t, TZVStyle& aStyle) {
  WritePropertySetAttrs<TZVFontInfoProperties, FP>(*e.AddChild("font_props"), t.ValidTextProperties(),
                                                   kFontPropertyNames, 33);
  // Names and template links are switched off, since a template describes its links with its own
  // parent and next attributes below.
  SaveTextStyleToXML(*e.AddChild("font"), t.TextStyle(), false, t.ValidTextProperties(), aStyle, false);
  // A template for text only has no paragraph part, so its paragraph properties and its next
  // template are not stored.
  if (t.Kind() != TZVStyleTemplateKind::zvstkText) {
    WritePropertySetAttrs<TZVParaInfoProperties, PP>(*e.AddChild("para_props"), t.ValidParaProperties(),
                                                     kParaPropertyNames, 39);
    SaveParaStyleToXML(*e.AddChild("para"), t.ParaStyle(), false, t.ValidParaProperties(), aStyle, false);
    if (t.Next()) e.SetAttr("next", t.Next()->Name());
  }
  e.SetAttr("name", t.Name());
  // Links to other templates go by name, as ids would not hold after loading into another
  // collection.
  if (t.Parent()) e.SetAttr("parent", t.Parent()->Name());
  // Indexed by the kind's enum value, so the order must match TZVStyleTemplateKind.
  static const char* const kKinds[] = {"paratext", "para", "text"};
  e.SetAttr("kind", L(kKinds[static_cast<int>(t.Kind())]));
  if (t.QuickAccess()) e.SetAttr("quickaccess", QStringLiteral("1"));
}

// Writes the whole sheet into one element. The order of the children matters: templates come
// first, because the loader looks up a style's template name while reading that style. Within each
// kind the order is the style numbering that next-style references use, so the styles are written
// one after another without gaps.
void SaveStylesToXML(TXMLTag& e, TZVStyle& aStyle, bool aSaveNames, bool aSaveTemplates, bool aSaveImagesToFiles) {
  e.SetAttr("inactiveselcolor", XmlColorToText(aStyle.InactiveSelColor));
  e.SetAttr("inactiveseltextcolor", XmlColorToText(aStyle.InactiveSelTextColor));
  e.SetAttr("selcolor", XmlColorToText(aStyle.SelColor));
  e.SetAttr("seltextcolor", XmlColorToText(aStyle.SelTextColor));
  // Pixels are the units assumed when the attribute is missing, so only the other two are named.
  // The lengths below have no unit of their own and depend on this.
  if (aStyle.Units == TZVStyleUnits::zvstuTwips) e.SetAttr("units", QStringLiteral("twips"));
  else if (aStyle.Units == TZVStyleUnits::zvstuEMU) e.SetAttr("units", QStringLiteral("emu"));
  // Templates are skipped when the sheet has a main style sheet. The loader has the same condition
  // and does not read them into such a sheet either.
  if (aSaveTemplates && !aStyle.MainZVStyle())
    for (int i = 0; i < aStyle.StyleTemplates().Count(); ++i)
      SaveStyleTemplateToXML(*e.AddChild("styletemplate"), aStyle.StyleTemplates().Items(i), aStyle);
  for (int i = 0; i < aStyle.TextStyles().Count(); ++i)
    SaveTextStyleToXML(*e.AddChild("font"), aStyle.TextStyles()[i], aSaveNames, TZVFontInfoProperties::Full(), aStyle,
                       aSaveTemplates);
  for (int i = 0; i < aStyle.ParaStyles().Count(); ++i)
    SaveParaStyleToXML(*e.AddChild("para"), aStyle.ParaStyles()[i], aSaveNames, TZVParaInfoProperties::Full(), aStyle,
                       aSaveTemplates);
  for (int i = 0; i < aStyle.ListStyles().Count(); ++i)
    SaveListStyleToXML(*e.AddChild("list"), aStyle.ListStyles().ListAt(i), aStyle, aSaveImagesToFiles, aSaveNames);
}

// ---- reading ----

namespace {

// Returns -1 for a missing collection or an unknown name; the rest of this code treats a negative
// id as no template.
int TemplateIdByName(TZVStyleTemplateCollection* aTemplates, const QString& aName) {
  const TZVStyleTemplate* t = aTemplates ? aTemplates->FindItemByName(aName) : nullptr;
  return t ? t->Id() : -1;
}

}  // namespace

// Changes only the properties for which the element has an attribute, so f should come with the
// defaults that SaveTextStyleToXML leaves out. Attribute names match in any letter case and
// unknown ones are ignored. aTemplates is where template names are looked up, which yields ids of
// that collection and not yet of aStyle; MapTemplateReferences translates them later.
void LoadTextStyleFromXML(const TXMLTag& e, TCustomZVFontInfo& f, TZVStyle& aStyle,
                          TZVStyleTemplateCollection* aTemplates, bool aLoadTemplates, TZVStyleUnits aFileUnits) {
  auto* ordinary = dynamic_cast<TFontInfo*>(&f);
  // The sets are edited as local copies and put back after the loop, so each attribute can flip
  // one member while the others keep their state.
  TFontStyles style = f.Style();
  TZVFontStyles styleEx = f.StyleEx();
  TZVProtectOptions protection = f.Protection();
  TZVTextOptions options = f.Options();
  TZVHoverEffects hover = f.HoverEffects();
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    bool flag;
    // Numbers are parsed with the present value as the default. Both size attributes end up in
    // SizeDouble: size 12 is doubled to 24, while sizedouble 21 is taken as it is. If an element
    // has both, the one that comes later wins. Character spacing is a length and is converted from
    // the file's units.
    if (n == "backcolor") f.SetBackColor(XmlTextToColor(v));
    else if (n == "color") f.SetColor(XmlTextToColor(v));
    else if (n == "underlinecolor") f.SetUnderlineColor(XmlTextToColor(v));
    else if (n == "hoverbackcolor") f.SetHoverBackColor(XmlTextToColor(v));
    else if (n == "hovercolor") f.SetHoverColor(XmlTextToColor(v));
    else if (n == "hoverunderlinecolor") f.SetHoverUnderlineColor(XmlTextToColor(v));
    else if (n == "charscale") f.SetCharScale(XmlStrToIntDef(v, f.CharScale()));
    else if (n == "vshift") f.SetVShift(XmlStrToIntDef(v, f.VShift()));
    else if (n == "sizedouble") f.SetSizeDouble(XmlStrToIntDef(v, f.SizeDouble()));
    else if (n == "size") f.SetSizeDouble(2 * XmlStrToIntDef(v, f.SizeDouble() / 2));
    else if (n == "charspacing") f.SetCharSpacing(XmlLengthToStyleUnits(v, aStyle, aFileUnits));
    else if (n == "charset") {
      int cs = 0;
      // The character set changes only when its text is recognised.
      if (XmlTextToCharset(v, cs)) f.SetCharset(static_cast<TFontCharset>(cs));
    } else if (n == "fontname") f.SetFontName(v);
    else if (n == "hoverunderline") {
      flag = hover.Contains(TZVHoverEffect::zvheUnderline);
      XmlReadSwitch(v, flag);
      hover.Set(TZVHoverEffect::zvheUnderline, flag);
    } else if (n == "bold" || n == "italic" || n == "underline" || n == "strikeout") {
      const TFontStyle fs = n == "bold"        ? TFontStyle::fsBold
                            : n == "italic"    ? TFontStyle::fsItalic
                            : n == "underline" ? TFontStyle::fsUnderline
                                               : TFontStyle::fsStrikeOut;
      flag = style.Contains(fs);
      XmlReadSwitch(v, flag);
      style.Set(fs, flag);
    } else if (n == "overline" || n == "allcaps") {
      const TZVFontStyle fs = n == "overline" ? TZVFontStyle::zvfsOverline : TZVFontStyle::zvfsAllCaps;
      flag = styleEx.Contains(fs);
      XmlReadSwitch(v, flag);
      styleEx.Set(fs, flag);
    } else if (n == "underlinetype") {
      // The type is reset to normal first, so here an unknown word means normal, where most other
      // attributes would keep their value. That is also why the search can start at index 1. The
      // comparison is case-sensitive.
      f.SetUnderlineType(TZVUnderlineType::zvutNormal);
      for (int i = 1; i < 13; ++i)
        if (v == QLatin1String(kUnderlineNames[i])) f.SetUnderlineType(static_cast<TZVUnderlineType>(i));
    } else if (n == "subsuperscripttype") {
      if (v == QLatin1String("normal")) f.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssNormal);
      else if (v == QLatin1String("super")) f.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSuperScript);
      else if (v == QLatin1String("sub")) f.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSubscript);
    } else if (n == "bidimode") {
      TZVBiDiMode m = f.BiDiMode();
      if (ReadBiDi(v, m)) f.SetBiDiMode(m);
    } else if (ordinary && n == "jump") ordinary->SetJump(v != QLatin1String("0"));
    else if (ordinary && n == "unicode") ordinary->SetUnicode(v != QLatin1String("0"));
    else if (ordinary && n == "nextstyleno") ordinary->SetNextStyleNo(XmlStrToIntDef(v, ordinary->NextStyleNo()));
    else if (ordinary && n == "parastyletemplate") {
      // The name has to be in aTemplates already; one that is not found sets -1. With loading of
      // templates off, the link is not touched.
      if (aLoadTemplates && aTemplates) f.SetParaStyleTemplateId(TemplateIdByName(aTemplates, v));
    } else if (ordinary && n == "styletemplate") {
      if (aLoadTemplates && aTemplates) f.SetStyleTemplateId(TemplateIdByName(aTemplates, v));
    } else if (ordinary && n == "name") f.SetStyleName(v);
    else if (ordinary && n == "standard") f.SetStandard(v != QLatin1String("0"));
    else {
      // Whatever name is left is tried against the two option tables, and a name in neither of
      // them has no effect.
      for (const TProtectName& pn : kProtectNames)
        if (n == pn.Name) {
          flag = protection.Contains(pn.Option);
          XmlReadSwitch(v, flag);
          protection.Set(pn.Option, flag);
        }
      for (const TTextOptionName& o : kTextOptionNames)
        if (n == o.Name) {
          flag = options.Contains(o.Option);
          XmlReadSwitch(v, flag);
          options.Set(o.Option, flag);
        }
    }
  }
  // Only now do the collected switches reach the style. Leaving out one of these calls would drop
  // that whole group of attributes without notice.
  f.SetStyle(style);
  f.SetStyleEx(styleEx);
  f.SetProtection(protection);
  f.SetOptions(options);
  f.SetHoverEffects(hover);
}

// The paragraph counterpart of LoadTextStyleFromXML: attributes change s in place, lengths are
// converted from aFileUnits to the units of aStyle, and template names give ids of aTemplates.
// Tabs are appended to those already in s, so a style that is to hold just the file's tabs must
// start without any.
void LoadParaStyleFromXML(const TXMLTag& e, TCustomZVParaInfo& s, TZVStyle& aStyle,
                          TZVStyleTemplateCollection* aTemplates, bool aLoadTemplates, TZVStyleUnits aFileUnits) {
  auto* ordinary = dynamic_cast<TParaInfo*>(&s);
  TZVParaOptions options = s.Options();
  bool lineSpacingRead = false;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    // The border and background families go first and report whether the name was theirs, so the
    // chain below sees only the remaining names.
    if (XmlReadBorderAttr(n, v, s.Border(), aFileUnits, aStyle)) continue;
    if (XmlReadBackgroundAttr(n, v, s.Background(), aFileUnits, aStyle)) continue;
    if (n == "align") {
      for (int i = 0; i < 5; ++i)
        if (v == QLatin1String(kAlign[i])) s.SetAlignment(static_cast<TZVAlignment>(i));
    } else if (n == "lastlinealign") {
      for (int i = 0; i < 5; ++i)
        if (v == QLatin1String(kLastAlign[i])) s.SetLastLineAlignment(static_cast<TZVLastLineAlignment>(i));
    } else if (n == "bidimode") {
      TZVBiDiMode m = s.BiDiMode();
      if (ReadBiDi(v, m)) s.SetBiDiMode(m);
    } else if (n == "linespacing") {
      s.SetLineSpacing(XmlStrToIntDef(v, s.LineSpacing()));
      // The number cannot be converted yet: it may be a percentage or a length, and the attribute
      // with its type may come later in the element.
      lineSpacingRead = true;
    } else if (n == "linespacingtype") {
      for (int i = 0; i < 4; ++i)
        if (v == QLatin1String(kSpacing[i])) s.SetLineSpacingType(static_cast<TZVLineSpacingType>(i));
    } else if (n == "firstindent") s.SetFirstIndent(XmlLengthToStyleUnits(v, aStyle, aFileUnits));
    else if (n == "leftindent") s.SetLeftIndent(XmlLengthToStyleUnits(v, aStyle, aFileUnits));
    else if (n == "rightindent") s.SetRightIndent(XmlLengthToStyleUnits(v, aStyle, aFileUnits));
    else if (n == "spaceafter") s.SetSpaceAfter(XmlLengthToStyleUnits(v, aStyle, aFileUnits));
    else if (n == "spacebefore") s.SetSpaceBefore(XmlLengthToStyleUnits(v, aStyle, aFileUnits));
    else if (n == "wrap") {
      // Turns the sense around again: 1 removes the no-wrap option and 0 adds it. Another value
      // changes nothing.
      if (v == QLatin1String("1")) options.Exclude(TZVParaOption::zvpaoNoWrap);
      else if (v == QLatin1String("0")) options.Include(TZVParaOption::zvpaoNoWrap);
    } else if (n == "outlinelevel") s.SetOutlineLevel(XmlStrToIntDef(v, s.OutlineLevel()));
    else if (ordinary && n == "nextparano") ordinary->SetNextParaNo(XmlStrToIntDef(v, ordinary->NextParaNo()));
    else if (ordinary && n == "styletemplate") {
      if (aLoadTemplates && aTemplates) s.SetStyleTemplateId(TemplateIdByName(aTemplates, v));
    } else if (ordinary && n == "name") s.SetStyleName(v);
    else if (ordinary && n == "standard") s.SetStandard(v != QLatin1String("0"));
    else {
      for (const TParaOptionName& o : kParaOptionNames)
        if (n == o.Name) {
          bool flag = options.Contains(o.Option);
          XmlReadSwitch(v, flag);
          options.Set(o.Option, flag);
        }
    }
  }
  s.SetOptions(options);
  // By now both attributes are known. A percentage is the same in any units, so 150 stays 150,
  // while the length types are converted when the file and the sheet differ. The flag keeps a
  // spacing that was not read, and so is already in the sheet's units, from being converted.
  if (lineSpacingRead && s.LineSpacingType() != TZVLineSpacingType::zvlsPercent && aFileUnits != aStyle.Units)
    s.SetLineSpacing(aStyle.DifferentUnitsToUnits(s.LineSpacing(), aFileUnits));
  for (const auto& child : e.Items) {
    // Children with other names are skipped. A tab is added before its attributes are read, so a
    // tab element without a position still produces a tab with the default one.
    if (XMLLower(child->Name) != "tab") continue;
    TZVTabInfo& tab = s.Tabs().Add();
    for (const TXMLAttr& a : child->Attr) {
      const QByteArray n = XMLLower(a.Name);
      if (n == "position") tab.SetPosition(XmlLengthToStyleUnits(a.Value, aStyle, aFileUnits));
      else if (n == "align") {
        const QString lower = a.Value.toLower();
        if (lower == QLatin1String("left")) tab.SetAlign(TZVTabAlign::zvtaLeft);
        else if (lower == QLatin1String("right")) tab.SetAlign(TZVTabAlign::zvtaRight);
        else if (lower == QLatin1String("center")) tab.SetAlign(TZVTabAlign::zvtaCenter);
      } else if (n == "leader") tab.SetLeader(a.Value);
    }
  }
}

// Appends one level for each marker child, so aList is expected to come without levels;
// LoadStylesFromXML passes a new list each time. Attributes can come in any order, so whatever
// depends on several of them, such as the picture, the font and the images, is gathered first and
// settled after the attribute loop.
void LoadListStyleFromXML(const TXMLTag& e, TZVListInfo& aList, TZVStyle& aStyle, TZVStyleUnits aFileUnits) {
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "standard") {
      if (a.Value == QLatin1String("0")) aList.SetStandard(false);
      else if (a.Value == QLatin1String("1")) aList.SetStandard(true);
    } else if (n == "name") {
      aList.SetStyleName(a.Value);
    }
  }
  for (const auto& child : e.Items) {
    if (XMLLower(child->Name) != "marker") continue;
    TZVListLevel& l = aList.AddLevel();
    QByteArray pictureData;
    QString pictureClass;
    bool fontTouched = false;
    // Works on a copy of the level's font, or on a default font if there is none, so attributes
    // that are missing keep these starting values.
    TZVMarkerFont font = l.FontObject() ? *l.FontObject() : TZVMarkerFont();
    // Sets or clears one bit of the font style from a switch value and leaves the other bits. With
    // style 1, switching on bit 4 gives 5, and switching off bit 1 after that gives 4.
    auto fontStyle = [&](int aBit, const QString& v) {
      bool on = (font.Style & aBit) != 0;
      XmlReadSwitch(v, on);
      font.Style = on ? (font.Style | aBit) : (font.Style & ~aBit);
      fontTouched = true;
    };
    for (const TXMLAttr& a : child->Attr) {
      const QByteArray n = XMLLower(a.Name);
      const QString& v = a.Value;
      if (n == "type") {
        // Case is ignored for the type, and an unknown word keeps the type of the new level.
        for (int i = 0; i < 10; ++i)
          if (v.toLower() == QLatin1String(kListTypeNames[i])) l.ListType = static_cast<TZVListType>(i);
      } else if (n == "fontcharset") {
        int cs = 0;
        if (XmlTextToCharset(v, cs)) font.Charset = cs;
        fontTouched = true;
      } else if (n == "fontcolor") {
        font.Color = static_cast<quint32>(XmlTextToColor(v));
        fontTouched = true;
      } else if (n == "fontname") {
        font.Name = v;
        fontTouched = true;
      } else if (n == "fontsize") {
        font.Size = XmlStrToIntDef(v, font.Size);
        fontTouched = true;
      } else if (n == "fontbold") fontStyle(1, v);
      else if (n == "fontitalic") fontStyle(2, v);
      else if (n == "fontunderline") fontStyle(4, v);
      else if (n == "fontstrikeout") fontStyle(8, v);
      else if (n == "formatstr") l.FormatString = v;
      else if (n == "formatstrw") {
        const QByteArray bytes = XmlHexToBytes(v);
        // Two bytes form one character unit, so the length is halved and an odd byte at the end is
        // dropped. This undoes the hex form of SaveListStyleToXML, which also copies the units in
        // memory order.
        l.FormatStringW = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
      } else if (n == "leftindent") l.LeftIndent = XmlLengthToStyleUnits(v, aStyle, aFileUnits);
      else if (n == "firstindent") l.FirstIndent = XmlLengthToStyleUnits(v, aStyle, aFileUnits);
      else if (n == "markerindent") l.MarkerIndent = XmlLengthToStyleUnits(v, aStyle, aFileUnits);
      else if (n == "markeralign") {
        if (v == QLatin1String("left")) l.MarkerAlignment = TZVMarkerAlignment::zvmaLeft;
        else if (v == QLatin1String("right")) l.MarkerAlignment = TZVMarkerAlignment::zvmaRight;
        else if (v == QLatin1String("center")) l.MarkerAlignment = TZVMarkerAlignment::zvmaCenter;
      } else if (n == "continuous" || n == "levelreset" || n == "legalstylenumbering") {
        const int bit = n == "continuous"   ? zvloContinuous
                        : n == "levelreset" ? zvloLevelReset
                                            : zvloLegalStyleNumbering;
        bool on = (l.Options & bit) != 0;
        XmlReadSwitch(v, on);
        l.Options = static_cast<quint8>(on ? (l.Options | bit) : (l.Options & ~bit));
      } else if (n == "startfrom") l.StartFrom = XmlStrToIntDef(v, l.StartFrom);
      else if (n == "imgsource") {
        // A picture file that cannot be loaded gives a null pointer and leaves the level without
        // this picture. The local pointer still owns the graphic and frees it once SetPicture has
        // returned.
        if (std::unique_ptr<TZVGraphic> g = XmlLoadPictureFile(*child, v)) l.SetPicture(g.get());
      } else if (n == "img") pictureData = XmlHexToBytes(v);
      else if (n == "class") pictureClass = v;
    }
    // A font is set only if at least one font attribute was present, so a marker without them
    // keeps the font state that AddLevel gave it.
    if (fontTouched) l.SetFont(&font);
    // Needs both the data and the class name, which is why they are collected in the loop. A class
    // name that the handler does not know ends the load with an exception, while data that the
    // class cannot decode just leaves the picture unset.
    if (!pictureData.isEmpty() && !pictureClass.isEmpty()) {
      const TZVGraphicClass* cls = GlobalGraphicHandler().GetGraphicClass(pictureClass);
      if (!cls) throw vlx::rtl::EConvertError(QStringLiteral("Class %1 not found").arg(pictureClass));
      std::unique_ptr<TZVGraphic> g = TZVGraphicHandler::CreateGraphic(cls);
      if (g && g->LoadFromBytes(pictureData)) l.SetPicture(g.get());
    }
    if (l.ListType == TZVListType::zvlstImageList || l.ListType == TZVListType::zvlstImageListCounter) {
      // The writer begins with the image the index pointed at, so that image is now the first one.
      l.ImageIndex = 0;
      TZVXMLImageList* list = nullptr;
      for (const auto& img : child->Items) {
        if (XMLLower(img->Name) != "img") continue;
        QImage image;
        // Text inside the element takes precedence over a source file. An image that cannot be had
        // from either stays null and is skipped.
        if (!img->Value.isEmpty()) {
          XmlImageFromBytes(image, XmlHexToBytes(img->Value));
        } else if (const TXMLAttr* src = img->FindAttr("source")) {
          if (std::unique_ptr<TZVGraphic> g = XmlLoadPictureFile(*img, src->Value)) image = g->Image();
        }
        if (image.isNull()) continue;
        // The list is created on the first usable image and takes its cell size from it, so a
        // marker without usable images adds no list to the style. The style owns the list, while
        // the level just points to it; the cast is valid because the adopted object was made as a
        // TZVXMLImageList right here.
        if (!list) {
          list = static_cast<TZVXMLImageList*>(
              aStyle.AdoptImageList(std::make_unique<TZVXMLImageList>(image.width(), image.height())));
          l.ImageList = list;
        }
        list->Add(image);
      }
    }
  }
}

// Reads one template but does not resolve its links: the names of the parent and next templates go
// back to the caller, since they may belong to templates further down in the file. The out
// parameters stay as they were when the attributes are missing. An unknown kind is ignored.
void LoadStyleTemplateFromXML(const TXMLTag& e, TZVStyleTemplate& t, TZVStyle& aStyle, QString& aParentName,
                              QString& aNextName, TZVStyleUnits aFileUnits) {
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "name") t.SetName(a.Value);
    else if (n == "quickaccess") t.SetQuickAccess(a.Value != QLatin1String("0"));
    else if (n == "kind") {
      if (a.Value == QLatin1String("paratext")) t.SetKindDirect(TZVStyleTemplateKind::zvstkParaText);
      else if (a.Value == QLatin1String("para")) t.SetKindDirect(TZVStyleTemplateKind::zvstkPara);
      else if (a.Value == QLatin1String("text")) t.SetKindDirect(TZVStyleTemplateKind::zvstkText);
    } else if (n == "next") aNextName = a.Value;
    else if (n == "parent") aParentName = a.Value;
  }
  for (const auto& child : e.Items) {
    const QByteArray n = XMLLower(child->Name);
    // The sets of valid properties and the values they govern come from separate children, in any
    // order. The nested styles are read without a template collection, so they take no template
    // links of their own.
    if (n == "font_props")
      t.SetValidTextProperties(ReadPropertySetAttrs<TZVFontInfoProperties, FP>(*child, kFontPropertyNames, 33));
    else if (n == "para_props")
      t.SetValidParaProperties(ReadPropertySetAttrs<TZVParaInfoProperties, PP>(*child, kParaPropertyNames, 39));
    else if (n == "font") LoadTextStyleFromXML(*child, t.TextStyle(), aStyle, nullptr, false, aFileUnits);
    else if (n == "para") LoadParaStyleFromXML(*child, t.ParaStyle(), aStyle, nullptr, false, aFileUnits);
  }
}

// ---- loading a whole "style" element ----

namespace {

// Fills the map with 0, 1, 2 and so on, meaning that each style number of the document stays the
// same; a count of 3 gives 0, 1, 2.
void Identity(TZVIntegerList& aMap, int aCount) {
  aMap.Clear();
  for (int i = 0; i < aCount; ++i) aMap.Add(i);
}

// A template of aTemplates (by id) mapped to aStyle's template of the same name; nullptr when none.
TZVStyleTemplate* MapTemplate(TZVStyleTemplateCollection* aTemplates, TZVStyle& aStyle, TZVStyleTemplateId aId) {
  // Ids differ between collections, so the name is the bridge: if the file's Heading 1 has id 3
  // and the sheet's has id 7, id 3 leads to the sheet's template with id 7. A missing collection,
  // a negative id or a name the sheet lacks gives nullptr.
  if (!aTemplates || aId < 0) return nullptr;
  const TZVStyleTemplate* source = aTemplates->FindItemById(aId);
  return source ? aStyle.StyleTemplates().FindItemByName(source->Name()) : nullptr;
}

// Translates the template ids of freshly read styles, which belong to aTemplates, into ids of
// aStyle. It must run after the file's templates have been assigned to or merged into aStyle,
// because the lookup by name needs to find them there, and before the styles themselves are handed
// over.
void MapTemplateReferences(TFontInfos& aText, TParaInfos& aPara, TZVStyle& aStyle, TStyleLoadingMode aMode,
                           bool aLoadTemplates, TZVStyleTemplateInsertMode aInsertMode,
                           TZVStyleTemplateCollection* aTemplates) {
  // Without templates the links would point nowhere, so they are all set to -1, the value for
  // none.
  if (!aLoadTemplates) {
    for (int i = 0; i < aPara.Count(); ++i) aPara[i].SetStyleTemplateId(-1);
    for (int i = 0; i < aText.Count(); ++i) {
      aText[i].SetStyleTemplateId(-1);
      aText[i].SetParaStyleTemplateId(-1);
    }
    return;
  }
  // In this mode the styles keep the ids they were read with; no template was taken over into the
  // sheet either.
  if (aMode == TStyleLoadingMode::slmMap) return;
  const bool ignoreSource = aMode == TStyleLoadingMode::slmMerge &&
                            aInsertMode == TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates;
  TZVStyleTemplate* normal = aStyle.StyleTemplates().NormalStyleTemplate();
  // A paragraph template that cannot be mapped, or that is to be ignored, falls back to the
  // sheet's normal template. The result is still nullptr if the sheet has no such template, so
  // callers check it.
  auto paraTemplate = [&](TZVStyleTemplateId aId) -> TZVStyleTemplate* {
    TZVStyleTemplate* t = ignoreSource ? nullptr : MapTemplate(aTemplates, aStyle, aId);
    return t ? t : normal;
  };
  const bool useTarget =
      aMode == TStyleLoadingMode::slmMerge && aInsertMode == TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
  for (int i = 0; i < aPara.Count(); ++i) {
    TParaInfo& p = aPara[i];
    // The source template is looked up before the id is overwritten on the way down; afterwards
    // the old id would be gone.
    const TZVStyleTemplate* source = aTemplates ? aTemplates->FindItemById(p.StyleTemplateId()) : nullptr;
    TZVStyleTemplate* t = paraTemplate(p.StyleTemplateId());
    p.SetStyleTemplateId(t ? t->Id() : -1);
    // The comparison with the source template has to come first, while p still has its values from
    // the file; applying the target template then changes them.
    if (useTarget && t) {
      TZVStyleTemplate::UpdateModifiedParaStyleProperties(source, p);
      TZVStyleTemplate::ApplyToParaStyle(t, p);
    }
  }
  TZVStyleTemplate* hyperlink = aStyle.StyleTemplates().FindItemByName(QStringLiteral("Hyperlink"));
  for (int i = 0; i < aText.Count(); ++i) {
    TFontInfo& f = aText[i];
    const TZVStyleTemplate* sourceText = aTemplates ? aTemplates->FindItemById(f.StyleTemplateId()) : nullptr;
    const TZVStyleTemplate* sourcePara = aTemplates ? aTemplates->FindItemById(f.ParaStyleTemplateId()) : nullptr;
    TZVStyleTemplate* pt = paraTemplate(f.ParaStyleTemplateId());
    // When source templates are ignored, a text style gets a character template only if it is a
    // hyperlink and the sheet has one named Hyperlink. Otherwise the template is mapped by name,
    // and there is no fallback to normal as there is for paragraphs.
    TZVStyleTemplate* tt =
        ignoreSource ? (f.Jump() ? hyperlink : nullptr) : MapTemplate(aTemplates, aStyle, f.StyleTemplateId());
    // A character template equal to the paragraph template is dropped, so the same template is not
    // applied twice to one text style.
    if (tt == pt) tt = nullptr;
    f.SetParaStyleTemplateId(pt ? pt->Id() : -1);
    f.SetStyleTemplateId(tt ? tt->Id() : -1);
    if (useTarget && (tt || pt)) {
      TZVStyleTemplate::UpdateModifiedTextStyleProperties(sourceText, f, sourcePara);
      TZVStyleTemplate::ApplyToTextStyle(tt, f, pt);
    }
  }
}

}  // namespace

// Loads a style element into aStyle and fills three maps that lead from the file's style numbers
// to those of aStyle, for use on the document's items. Depending on the mode the file's styles are
// ignored, replace the sheet's, are merged into them, or are only mapped. aFileUnits is an output
// that tells the caller in which units the file's lengths are. aTemplates receives the templates
// that are read.
void LoadStylesFromXML(const TXMLTag* aElement, TZVStyle& aStyle, TStyleLoadingMode aMode, TZVIntegerList& aTextMap,
                       TZVIntegerList& aParaMap, TZVIntegerList& aListMap, bool aCanChangeUnits,
                       TZVStyleUnits& aFileUnits, bool aLoadTemplates, TZVStyleTemplateInsertMode aInsertMode,
                       TZVStyleTemplateCollection* aTemplates) {
  aTextMap.Clear();
  aParaMap.Clear();
  aListMap.Clear();
  // Pixels hold until a units attribute says otherwise, matching SaveStylesToXML, which leaves the
  // attribute out for pixels.
  aFileUnits = TZVStyleUnits::zvstuPixels;
  // With nothing to load, the numbers in the document are taken as numbers of the sheet's own
  // styles, so the maps are plain identities.
  if (aMode == TStyleLoadingMode::slmIgnore || !aElement) {
    Identity(aTextMap, aStyle.TextStyles().Count());
    Identity(aParaMap, aStyle.ParaStyles().Count());
    Identity(aListMap, aStyle.ListStyles().Count());
    return;
  }
  // These attributes are applied directly to the sheet in each mode that gets this far, also when
  // the styles are merged or mapped.
  for (const TXMLAttr& a : aElement->Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "inactiveselcolor") aStyle.InactiveSelColor = XmlTextToColor(a.Value);
    else if (n == "inactiveseltextcolor") aStyle.InactiveSelTextColor = XmlTextToColor(a.Value);
    else if (n == "selcolor") aStyle.SelColor = XmlTextToColor(a.Value);
    else if (n == "seltextcolor") aStyle.SelTextColor = XmlTextToColor(a.Value);
    else if (n == "units") {
      if (a.Value == QLatin1String("twips")) aFileUnits = TZVStyleUnits::zvstuTwips;
      else if (a.Value == QLatin1String("emu")) aFileUnits = TZVStyleUnits::zvstuEMU;
    }
  }
  // The sheet changes its units before any child is read, because the style readers convert each
  // length to the units the sheet has at that moment. Doing it later would convert the new lengths
  // to the old units.
  if (aCanChangeUnits && aStyle.Units != aFileUnits) aStyle.ConvertToDifferentUnits(aFileUnits);
  // The file's styles are first gathered in collections of their own, so their numbering starts at
  // 0 as in the file and the sheet's styles stay whole until the mode decides what to do.
  TFontInfos texts(nullptr);
  TParaInfos paras(nullptr);
  TZVListInfos lists(nullptr);
  // Templates are read only if the caller wants them and supplies a collection, the sheet does not
  // depend on a main one, and the insert mode does not ignore them.
  const bool templatesRead = aLoadTemplates && !aStyle.MainZVStyle() &&
                             aInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates && aTemplates;
  // The three lists run in parallel: entry i holds a template and the names of its parent and
  // next. The pointers are kept while more templates are added, so they depend on the collection
  // not moving its items.
  std::vector<TZVStyleTemplate*> readTemplates;
  QStringList parentNames, nextNames;
  for (const auto& child : aElement->Items) {
    const QByteArray n = XMLLower(child->Name);
    if (n == "font") LoadTextStyleFromXML(*child, texts.Add(), aStyle, aTemplates, aLoadTemplates, aFileUnits);
    else if (n == "para") LoadParaStyleFromXML(*child, paras.Add(), aStyle, aTemplates, aLoadTemplates, aFileUnits);
    else if (n == "list") LoadListStyleFromXML(*child, lists.Add(), aStyle, aFileUnits);
    else if (n == "styletemplate" && templatesRead) {
      TZVStyleTemplate& t = aTemplates->Add();
      QString parent, next;
      LoadStyleTemplateFromXML(*child, t, aStyle, parent, next, aFileUnits);
      readTemplates.push_back(&t);
      parentNames.append(parent);
      nextNames.append(next);
    }
  }
  if (templatesRead) {
    // Links are set in a second pass, since the first template may name the last one as its next.
    // A name that is not found leaves the link alone, and a template is not made its own parent.
    for (std::size_t i = 0; i < readTemplates.size(); ++i) {
      if (const TZVStyleTemplate* next = aTemplates->FindItemByName(nextNames[static_cast<int>(i)]))
        readTemplates[i]->SetNextId(next->Id());
      if (const TZVStyleTemplate* parent = aTemplates->FindItemByName(parentNames[static_cast<int>(i)]))
        if (parent != readTemplates[i]) readTemplates[i]->SetParentId(parent->Id());
    }
    // Brings the templates into the sheet before the style links are mapped, as the mapping looks
    // for them there by name.
    if (aMode == TStyleLoadingMode::slmReplace) aStyle.StyleTemplates().AssignStyleTemplates(*aTemplates, false);
    else if (aMode == TStyleLoadingMode::slmMerge) aStyle.StyleTemplates().MergeWith(*aTemplates, nullptr);
  }
  MapTemplateReferences(texts, paras, aStyle, aMode, aLoadTemplates, aInsertMode, aTemplates);
  // In replace mode the file's numbering becomes the sheet's, so identity maps are right. They are
  // built after the assignment, when the counts are final. List styles are replaced even by an
  // empty collection, as a document can do without them.
  if (aMode == TStyleLoadingMode::slmReplace) {
    // A file without text or paragraph styles keeps the sheet's own: items always need one.
    if (texts.Count() > 0) aStyle.SetTextStyles(texts);
    if (paras.Count() > 0) aStyle.SetParaStyles(paras);
    aStyle.SetListStyles(lists);
    Identity(aTextMap, aStyle.TextStyles().Count());
    Identity(aParaMap, aStyle.ParaStyles().Count());
    Identity(aListMap, aStyle.ListStyles().Count());
    return;
  }
  // Merge mode and map mode share the path below and differ only in the mode passed to the
  // collections.
  const TZVStyleMergeMode merge =
      aMode == TStyleLoadingMode::slmMerge ? TZVStyleMergeMode::zvs_merge_SmartMerge : TZVStyleMergeMode::zvs_merge_Map;
  // The text styles go first, because the map they produce is passed on to the paragraph and list
  // merges. With another order those two would work with an empty text map.
  aStyle.TextStyles().MergeWith(texts, merge, aTextMap);
  aStyle.ParaStyles().MergeWith(paras, merge, aParaMap, &aTextMap);
  aStyle.ListStyles().MergeWith(lists, merge, aListMap, &aTextMap);
}

}  // namespace vlx::formats::xml
