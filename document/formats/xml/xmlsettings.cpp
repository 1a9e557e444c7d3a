/*
 * Converts document parameters, document property lines, print settings and view settings to and
 * from an XML element, as attributes or, for the property lines, as child items. Each save
 * function has a matching load function, so an attribute name or word changed in one must change
 * in the other. Loading parameters or properties first discards the old values, while loading
 * print or view settings overwrites only what the element names and keeps the rest. The word
 * tables and switch tables are shared by both directions. View settings also depend on IsEditor,
 * which is not stored and so must be set before a load.
 */
#include "document/formats/xml/xmlsettings.h"

#include <QFile>

#include "document/formats/xml/xmltree.h"
#include "document/formats/xml/xmlvalues.h"
#include "document/model/zvroot.h"

namespace vlx::formats::xml {

using namespace vlx::model;

namespace {

// Indexed by the integer value of TZVUnits in both directions, so the order here must follow the
// enum; reordering would change the meaning of stored files.
const char* const kUnitNames[] = {"inches", "cm", "mm", "picas", "pixels", "points"};

}  // namespace

// Inches, portrait, a zoom of 100, other zoom modes and empty texts write no attribute. After a
// load those fields hold what Reset gives them, so a change to the Reset values also changes how
// such files read.
void SaveDocParametersToXML(TXMLTag& e, const TZVDocParameters& p) {
  if (p.Units != TZVUnits::zvuInches) e.SetAttr("units", QString::fromLatin1(kUnitNames[static_cast<int>(p.Units)]));
  if (p.Orientation == TZVPrinterOrientation::poLandscape) e.SetAttr("orientation", QStringLiteral("landscape"));
  e.SetAttr("pageheight", XmlFloatToText(p.PageHeight));
  e.SetAttr("pagewidth", XmlFloatToText(p.PageWidth));
  e.SetAttr("leftmargin", XmlFloatToText(p.LeftMargin));
  e.SetAttr("topmargin", XmlFloatToText(p.TopMargin));
  e.SetAttr("rightmargin", XmlFloatToText(p.RightMargin));
  e.SetAttr("bottommargin", XmlFloatToText(p.BottomMargin));
  e.SetAttr("headery", XmlFloatToText(p.HeaderY));
  e.SetAttr("footery", XmlFloatToText(p.FooterY));
  e.SetAttr("mirrormargins", XmlSwitch(p.MirrorMargins));
  e.SetAttr("titlepage", XmlSwitch(p.TitlePage));
  e.SetAttr("facingpages", XmlSwitch(p.FacingPages));
  if (p.ZoomPercent != 100) e.SetAttr("zoompercent", QString::number(p.ZoomPercent));
  if (p.ZoomMode == TZVZoomMode::zvzmFullPage) e.SetAttr("zoommode", QStringLiteral("fullpage"));
  else if (p.ZoomMode == TZVZoomMode::zvzmPageWidth) e.SetAttr("zoommode", QStringLiteral("pagewidth"));
  if (!p.Author.isEmpty()) e.SetAttr("author", p.Author);
  if (!p.Title.isEmpty()) e.SetAttr("title", p.Title);
  if (!p.Comments.isEmpty()) e.SetAttr("comments", p.Comments);
}

// Resets the record even when the element is null, so the caller gets default parameters rather
// than leftovers from an earlier document. Attribute names match in any letter case, but the words
// in the values must match exactly. For the three margin and page switches, any text other than
// "0" counts as on, an empty one included.
void LoadDocParametersFromXML(const TXMLTag* aElement, TZVDocParameters& p) {
  p.Reset();
  if (!aElement) return;
  for (const TXMLAttr& a : aElement->Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    if (n == "units") {
      p.Units = TZVUnits::zvuInches;
      // Starts at 1 because index 0, inches, is already set as the fallback. "mm" matches at i = 2
      // and becomes the enum value 2; "MM" or an unknown word matches nothing and stays inches.
      for (int i = 1; i < 6; ++i)
        if (v == QLatin1String(kUnitNames[i])) p.Units = static_cast<TZVUnits>(i);
    } else if (n == "orientation") {
      p.Orientation =
          v == QLatin1String("landscape") ? TZVPrinterOrientation::poLandscape : TZVPrinterOrientation::poPortrait;
    } else if (n == "pageheight") p.PageHeight = XmlTextToFloat(v);
    else if (n == "pagewidth") p.PageWidth = XmlTextToFloat(v);
    else if (n == "leftmargin") p.LeftMargin = XmlTextToFloat(v);
    else if (n == "topmargin") p.TopMargin = XmlTextToFloat(v);
    else if (n == "rightmargin") p.RightMargin = XmlTextToFloat(v);
    else if (n == "bottommargin") p.BottomMargin = XmlTextToFloat(v);
    else if (n == "headery") p.HeaderY = XmlTextToFloat(v);
    else if (n == "footery") p.FooterY = XmlTextToFloat(v);
    else if (n == "mirrormargins") p.MirrorMargins = v != QLatin1String("0");
    else if (n == "titlepage") p.TitlePage = v != QLatin1String("0");
    else if (n == "facingpages") p.FacingPages = v != QLatin1String("0");
    else if (n == "zoompercent") p.ZoomPercent = XmlStrToInt(v);
    else if (n == "zoommode") {
      // Full page and page width are the only modes the save writes, so any other word reads as
      // the custom mode.
      p.ZoomMode = v == QLatin1String("fullpage")    ? TZVZoomMode::zvzmFullPage
                   : v == QLatin1String("pagewidth") ? TZVZoomMode::zvzmPageWidth
                                                     : TZVZoomMode::zvzmCustom;
    } else if (n == "author") p.Author = v;
    else if (n == "title") p.Title = v;
    else if (n == "comments") p.Comments = v;
  }
}

// The order of the children carries the order of the lines, and an empty line still gets its own
// item, so the line count survives a round trip.
void SaveDocPropertiesToXML(TXMLTag& e, const QStringList& aLines) {
  for (const QString& line : aLines) e.AddChild("item")->Value = line;
}

// Takes the text of every child whatever its name, and a null element leaves the list empty.
void LoadDocPropertiesFromXML(const TXMLTag* aElement, QStringList& aLines) {
  aLines.clear();
  if (!aElement) return;
  for (const auto& child : aElement->Items) aLines.append(child->Value);
}

void SavePrintToXML(TXMLTag& e, const TZVXMLPrintSettings& p) {
  e.SetAttr("bottommargin", QString::number(p.BottomMarginMM));
  e.SetAttr("leftmargin", QString::number(p.LeftMarginMM));
  e.SetAttr("rightmargin", QString::number(p.RightMarginMM));
  e.SetAttr("topmargin", QString::number(p.TopMarginMM));
  e.SetAttr("headermarginy", QString::number(p.HeaderYMM));
  e.SetAttr("footermarginy", QString::number(p.FooterYMM));
  e.SetAttr("mirrormargins", XmlSwitch(p.MirrorMargins));
  e.SetAttr("previewcorrect", XmlSwitch(p.PreviewCorrection));
  // Stored with the opposite sense of the field: "printback" is on when the background is not
  // transparent. The load turns it back.
  e.SetAttr("printback", XmlSwitch(!p.TransparentBackground));
}

// There is no reset here. An integer that cannot be read falls back to the value already in the
// field, which is passed as the default.
void LoadPrintFromXML(const TXMLTag& e, TZVXMLPrintSettings& p) {
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "bottommargin") p.BottomMarginMM = XmlStrToIntDef(a.Value, p.BottomMarginMM);
    else if (n == "leftmargin") p.LeftMarginMM = XmlStrToIntDef(a.Value, p.LeftMarginMM);
    else if (n == "rightmargin") p.RightMarginMM = XmlStrToIntDef(a.Value, p.RightMarginMM);
    else if (n == "topmargin") p.TopMarginMM = XmlStrToIntDef(a.Value, p.TopMarginMM);
    else if (n == "headermarginy") p.HeaderYMM = XmlStrToIntDef(a.Value, p.HeaderYMM);
    else if (n == "footermarginy") p.FooterYMM = XmlStrToIntDef(a.Value, p.FooterYMM);
    else if (n == "mirrormargins") XmlReadSwitch(a.Value, p.MirrorMargins);
    else if (n == "previewcorrect") XmlReadSwitch(a.Value, p.PreviewCorrection);
    else if (n == "printback") {
      // Only the exact texts "1" and "0" act: "1" makes TransparentBackground false, "0" makes it
      // true, and something like "yes" leaves it alone.
      if (a.Value == QLatin1String("1")) p.TransparentBackground = false;
      else if (a.Value == QLatin1String("0")) p.TransparentBackground = true;
    }
  }
}

namespace {

// In this table and the three below, a word's position is the integer kept in the settings field.
// New words belong at the end, and the numeric limits in SaveLayoutToXML (5 and the clamps to 2)
// must grow with them.
const char* const kBackStyles[] = {"color", "stretch", "tile", "fixedtile", "center"};
const char* const kCheckEvents[] = {"none", "sectionstart", "visible"};
const char* const kBiDi[] = {"none", "ltr", "rtl"};
const char* const kTabNavigation[] = {"none", "tab", "ctrltab"};

// Ties an attribute name to a bool member through a member pointer, so one table row serves both
// save and load. Names must be lower case, because the load compares them with the lowered
// attribute name.
struct TSwitch {
  const char* Name;
  bool TZVXMLViewSettings::*Field;
};

const TSwitch kViewSwitches[] = {
    {"scrolltoend", &TZVXMLViewSettings::ScrollToEnd},
    {"singleclick", &TZVXMLViewSettings::SingleClick},
    {"clienttextwidth", &TZVXMLViewSettings::ClientTextWidth},
    {"showcheckpoints", &TZVXMLViewSettings::ShowCheckpoints},
    {"showpagebreaks", &TZVXMLViewSettings::ShowPageBreaks},
    {"autocopytext", &TZVXMLViewSettings::AutoCopyText},
    {"autocopyunitext", &TZVXMLViewSettings::AutoCopyUnicodeText},
    {"autocopyrtf", &TZVXMLViewSettings::AutoCopyRTF},
    {"autocopyzvf", &TZVXMLViewSettings::AutoCopyZVF},
    {"autocopyimage", &TZVXMLViewSettings::AutoCopyImage},
    {"formatinvalidate", &TZVXMLViewSettings::FormatInvalidate},
    {"dblclickselectword", &TZVXMLViewSettings::DblClickSelectsWord},
    {"rightclickdeselect", &TZVXMLViewSettings::RClickDeselects},
};
const TSwitch kRTFSwitches[] = {
    {"rtfsavestylesheet", &TZVXMLViewSettings::RTFSaveStyleSheet},
    {"rtfunicodetoansi", &TZVXMLViewSettings::RTFDuplicateUnicode},
    {"rtfemftowmf", &TZVXMLViewSettings::RTFSaveEMFAsWMF},
};
const TSwitch kZVFSwitches[] = {
    {"zvfautosaveimages", &TZVXMLViewSettings::ZVFSavePictures},
    {"zvfautosavecontrols", &TZVXMLViewSettings::ZVFSaveControls},
    {"zvfusestylenames", &TZVXMLViewSettings::ZVFUseStyleNames},
    {"zvfsavetextstyles", &TZVXMLViewSettings::ZVFSaveTextStyles},
    {"zvfsaveparastyles", &TZVXMLViewSettings::ZVFSaveParaStyles},
    {"zvfsavebinary", &TZVXMLViewSettings::ZVFSaveBinary},
    {"zvfsavebackground", &TZVXMLViewSettings::ZVFSaveBackground},
    {"zvfsavelayout", &TZVXMLViewSettings::ZVFSaveLayout},
};
// Written and read only when IsEditor is set, unlike the three tables above.
const TSwitch kEditorSwitches[] = {
    {"cleartagbystylechange", &TZVXMLViewSettings::ClearTagOnStyleApp},
    {"ctrljump", &TZVXMLViewSettings::CtrlJump},
    {"ignoreenter", &TZVXMLViewSettings::IgnoreEnter},
};

// Finds a word's index in any letter case and stores it in aField; "FixedTile" becomes "fixedtile"
// and gives 3 with kBackStyles. Only the value is lowered, so the table words must be lower case.
// An unknown word returns false and leaves aField unchanged, which is how the callers keep the old
// setting without checking the result.
template <std::size_t N>
bool ReadWord(const QString& aValue, const char* const (&aWords)[N], int& aField) {
  const QString lower = aValue.toLower();
  for (std::size_t i = 0; i < N; ++i)
    if (lower == QLatin1String(aWords[i])) {
      aField = static_cast<int>(i);
      return true;
    }
  return false;
}

}  // namespace

void SaveLayoutToXML(TXMLTag& e, const TZVXMLViewSettings& v, bool aSaveImagesToFiles) {
  if (v.BackgroundStyle >= 0 && v.BackgroundStyle < 5)
    e.SetAttr("backstyle", QString::fromLatin1(kBackStyles[v.BackgroundStyle]));
  const bool hasPicture = v.BackgroundPicture && !v.BackgroundPicture->Empty();
  // The colour is left out only when a picture is present and the style is neither 0 (colour) nor
  // 4 (centre). A tiled picture, for example, writes no "backcolor", and a load then keeps the
  // colour the view already had.
  if (v.BackgroundStyle == 0 || v.BackgroundStyle == 4 || !hasPicture)
    e.SetAttr("backcolor", XmlColorToText(v.BackgroundColor));
  // With the plain colour style the picture is not stored, even if one is set.
  if (v.BackgroundStyle != 0 && hasPicture) {
    if (aSaveImagesToFiles) {
      const QString base = e.Root ? e.Root->BaseFilePath : QString();
      // The name is appended with no separator, so a non-empty BaseFilePath must end in one.
      // Without a root the path is just the file name, relative to the current directory.
      const QString path = base + QStringLiteral("backimg.bmp");
      // The one fixed name is replaced: a planted link is removed, never followed.
      QFile::remove(path);
      QFile f(path);
      // NewOnly makes the open fail if the name still exists after the removal. In that case no
      // "backimgsource" is written, so the element does not point to a file this save did not
      // create.
      if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        f.write(v.BackgroundPicture->Data());
        e.SetAttr("backimgsource", QStringLiteral("backimg.bmp"));
      }
    } else {
      e.SetAttr("backimg", QString::fromLatin1(XmlBytesToHex(v.BackgroundPicture->Data())));
    }
  }
  e.SetAttr("vsmallstep", QString::number(v.VSmallStep));
  e.SetAttr("maxtextwidth", QString::number(v.MaxTextWidth));
  e.SetAttr("mintextwidth", QString::number(v.MinTextWidth));
  e.SetAttr("leftmargin", QString::number(v.LeftMargin));
  e.SetAttr("rightmargin", QString::number(v.RightMargin));
  e.SetAttr("topmargin", QString::number(v.TopMargin));
  e.SetAttr("bottommargin", QString::number(v.BottomMargin));
  for (const TSwitch& s : kViewSwitches) e.SetAttr(s.Name, XmlSwitch(v.*s.Field));
  // The clamp keeps the index inside the three-word table: a CheckpointEvent of 7 is written as
  // "visible", and -1 as "none".
  e.SetAttr("checkevent", QString::fromLatin1(kCheckEvents[std::clamp(v.CheckpointEvent, 0, 2)]));
  e.SetAttr("bidimode", QString::fromLatin1(kBiDi[std::clamp(v.BiDiMode, 0, 2)]));
  for (const TSwitch& s : kRTFSwitches) e.SetAttr(s.Name, XmlSwitch(v.*s.Field));
  e.SetAttr("rtftransformjpeg", XmlSwitch(!v.RTFSaveJpegAsJpeg));
  // The bitmap flag wins over the EMF flag, and WMF stands for neither being set.
  e.SetAttr("rtfdefaultimgformat", v.RTFBitmapDefault ? QStringLiteral("bmp")
                                   : v.RTFEMFDefault  ? QStringLiteral("emf")
                                                      : QStringLiteral("wmf"));
  for (const TSwitch& s : kZVFSwitches) e.SetAttr(s.Name, XmlSwitch(v.*s.Field));
  // Viewer and editor settings exclude each other in the element. The load tests the IsEditor of
  // the receiving view, so settings saved from the other kind are ignored.
  if (!v.IsEditor) {
    e.SetAttr("tabnavigation", QString::fromLatin1(kTabNavigation[std::clamp(v.TabNavigation, 0, 2)]));
    e.SetAttr("allowselection", XmlSwitch(v.AllowSelection));
  } else {
    for (const TSwitch& s : kEditorSwitches) e.SetAttr(s.Name, XmlSwitch(v.*s.Field));
    e.SetAttr("ignoretab", XmlSwitch(!v.WantTabs));
    e.SetAttr("langautoswitch", XmlSwitch(v.LangAutoSwitch));
  }
}

// Attributes apply in the order they appear, so if both "backimg" and "backimgsource" are present,
// the last one that loads supplies the picture.
void LoadLayoutFromXML(const TXMLTag& e, TZVXMLViewSettings& v) {
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& s = a.Value;
    if (n == "backstyle") ReadWord(s, kBackStyles, v.BackgroundStyle);
    else if (n == "backcolor") v.BackgroundColor = XmlTextToColor(s);
    else if (n == "backimg") {
      // The bytes are decoded into a new bitmap first, so data that does not load leaves the
      // current picture in place.
      auto g = std::make_shared<TZVBitmap>();
      if (g->LoadFromBytes(XmlHexToBytes(s))) v.BackgroundPicture = g;
    } else if (n == "backimgsource") {
      if (std::unique_ptr<TZVGraphic> g = XmlLoadPictureFile(e, s)) v.BackgroundPicture = std::move(g);
    } else if (n == "vsmallstep") v.VSmallStep = XmlStrToIntDef(s, v.VSmallStep);
    else if (n == "maxtextwidth") v.MaxTextWidth = XmlStrToIntDef(s, v.MaxTextWidth);
    else if (n == "mintextwidth") v.MinTextWidth = XmlStrToIntDef(s, v.MinTextWidth);
    else if (n == "leftmargin") v.LeftMargin = XmlStrToIntDef(s, v.LeftMargin);
    else if (n == "rightmargin") v.RightMargin = XmlStrToIntDef(s, v.RightMargin);
    else if (n == "topmargin") v.TopMargin = XmlStrToIntDef(s, v.TopMargin);
    else if (n == "bottommargin") v.BottomMargin = XmlStrToIntDef(s, v.BottomMargin);
    else if (n == "checkevent") ReadWord(s, kCheckEvents, v.CheckpointEvent);
    else if (n == "bidimode") ReadWord(s, kBiDi, v.BiDiMode);
    else if (n == "rtftransformjpeg") {
      if (s == QLatin1String("1")) v.RTFSaveJpegAsJpeg = false;
      else if (s == QLatin1String("0")) v.RTFSaveJpegAsJpeg = true;
    } else if (n == "rtfdefaultimgformat") {
      const QString lower = s.toLower();
      // "bmp" can leave RTFEMFDefault as it is because the bitmap flag takes precedence on save.
      // "emf" has to clear the bitmap flag, or that flag would hide it. An unknown word changes
      // neither.
      if (lower == QLatin1String("bmp")) v.RTFBitmapDefault = true;
      else if (lower == QLatin1String("wmf")) v.RTFBitmapDefault = v.RTFEMFDefault = false;
      else if (lower == QLatin1String("emf")) {
        v.RTFBitmapDefault = false;
        v.RTFEMFDefault = true;
      }
    } else if (n == "tabnavigation") {
      if (!v.IsEditor) ReadWord(s, kTabNavigation, v.TabNavigation);
    } else if (n == "allowselection") {
      if (!v.IsEditor) XmlReadSwitch(s, v.AllowSelection);
    } else if (n == "ignoretab") {
      if (v.IsEditor) {
        if (s == QLatin1String("1")) v.WantTabs = false;
        else if (s == QLatin1String("0")) v.WantTabs = true;
      }
    } else if (n == "langautoswitch") {
      if (v.IsEditor) XmlReadSwitch(s, v.LangAutoSwitch);
    } else {
      // Names not handled above are looked up in the switch tables, comparing text rather than
      // pointers. A name found in none of them is skipped without an error.
      for (const TSwitch& sw : kViewSwitches)
        if (n == sw.Name) XmlReadSwitch(s, v.*sw.Field);
      for (const TSwitch& sw : kRTFSwitches)
        if (n == sw.Name) XmlReadSwitch(s, v.*sw.Field);
      for (const TSwitch& sw : kZVFSwitches)
        if (n == sw.Name) XmlReadSwitch(s, v.*sw.Field);
      if (v.IsEditor)
        for (const TSwitch& sw : kEditorSwitches)
          if (n == sw.Name) XmlReadSwitch(s, v.*sw.Field);
    }
  }
}

}  // namespace vlx::formats::xml
