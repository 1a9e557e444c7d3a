/*
 * Builds the numbering part in three passes over the list styles: picture bullets, abstract
 * definitions, then instances. The passes share no table of ids; each counts for itself, so they
 * must visit lists and levels in the same order and skip the same ones. SaveOOXMLListTable runs
 * them with the numbering part as the current one, so that bullet images land in that part's
 * catalog, and afterwards turns the restart counts into the offsets the body needs.
 */
#include "document/formats/docx/docxnumbering.h"

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/rtf/markerrtf.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvpattern.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Definitions use levels 0-8 at most.
constexpr int kDefinitionLevels = 9;

QByteArray Int(long long aValue) { return QByteArray::number(aValue); }

// An empty list writes no level and a single-level list writes one; from two levels on nine are
// written, so 3 gives 9 and 12 gives 9 as well.
int WrittenLevels(const TZVListInfo& aList) { return aList.LevelCount() < 2 ? aList.LevelCount() : kDefinitionLevels; }

// Has to accept the same levels for which PictureBullets writes a bullet, because Definitions
// counts picture ids by this test. One level judged differently would shift the pictures of the
// levels after it.
bool IsPictureLevel(const TZVListLevel& aLevel) {
  if (aLevel.ListType == TZVListType::zvlstPicture) return aLevel.HasPicture();
  return aLevel.ListType == TZVListType::zvlstImageList && aLevel.ImageList && aLevel.ImageIndex >= 0 &&
         aLevel.ImageIndex < aLevel.ImageList->Count();
}

// An image list counter keeps its number and is written as decimal. Picture kinds whose image
// cannot be used end up in the default as a plain bullet.
const char* NumberFormat(TZVListType aType) {
  switch (aType) {
    case TZVListType::zvlstDecimal:
    case TZVListType::zvlstImageListCounter: return "decimal";
    case TZVListType::zvlstLowerAlpha: return "lowerLetter";
    case TZVListType::zvlstUpperAlpha: return "upperLetter";
    case TZVListType::zvlstLowerRoman: return "lowerRoman";
    case TZVListType::zvlstUpperRoman: return "upperRoman";
    default: return "bullet";
  }
}

const char* Alignment(TZVMarkerAlignment aAlignment) {
  switch (aAlignment) {
    case TZVMarkerAlignment::zvmaRight: return "right";
    case TZVMarkerAlignment::zvmaCenter: return "center";
    default: return "left";
  }
}

// Bullets give their own text, and picture kinds that come here without a usable image give none.
QByteArray LevelText(const TZVListLevel& aLevel) {
  switch (aLevel.ListType) {
    case TZVListType::zvlstBullet: return OoxmlText(aLevel.FormatString);
    case TZVListType::zvlstUnicodeBullet: return OoxmlText(aLevel.FormatStringW);
    case TZVListType::zvlstPicture:
    case TZVListType::zvlstImageList: return {};
    default: break;
  }
  // Numbered kinds have their pattern filled with Word's level placeholders instead of real
  // numbers: argument 0 becomes %1 and argument 8 becomes %9. Arguments 9 to 11 stand for levels a
  // definition does not have and become question marks.
  QStringList args;
  for (int i = 1; i <= 9; ++i) args.append(QStringLiteral("%") + QString::number(i));
  for (int i = 0; i < 3; ++i) args.append(QStringLiteral("?"));
  return OoxmlText(SubstitutePattern(aLevel.FormatString, args));
}

class TZVDocXNumberingWriter {
 public:
  // The data must have a style, since it is dereferenced here. Missing events or root properties
  // are allowed.
  TZVDocXNumberingWriter(TCustomZVData& aData, TZVDocXSavingData& aSavingData, const TZVRTFHeadersFooters& aHF)
      : Style(*aData.GetZVStyle()), SavingData(aSavingData), Events(aData.RootEvents()) {
    const TZVDataRootProperties* props = aData.RootProperties();
    Full = props && props->UseStyleTemplates;
    // Instances hands out ids in this order, so changing it would renumber the restarts. Entries
    // may be null for headers and footers that do not exist.
    Docs = {aHF.Header,          aHF.Footer, aHF.FirstPageHeader, aHF.FirstPageFooter, aHF.EvenPagesHeader,
            aHF.EvenPagesFooter, &aData};
  }

  QByteArray Write() {
    QByteArray s = QByteArray(DocXXmlDeclaration) + "<w:numbering " +
                   OoxmlNamespaceDecls({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + ">";
    // The schema asks for picture bullets, then abstract definitions, then instances.
    s += PictureBullets();
    s += Definitions();
    s += Instances();
    return s + "</w:numbering>";
  }

 private:
  // Markup from the document's handler goes in as it is. The second index is the level, or -1 for
  // the definition itself.
  QByteArray Extra(const TZVListInfo& aList, int aIndex1, int aIndex2) {
    return Events ? Events->GetExtraDocXCode(TZVDocXSaveArea::zv_docxs_ListStyle, &aList, aIndex1, aIndex2)
                  : QByteArray();
  }
  QByteArray CssPixels(int aPixels) const { return GetCSSSize(Style, Style.StandardPixelsToUnits(aPixels)); }
  static QByteArray Bullet(int aNo, const QByteArray& aWidth, const QByteArray& aHeight, const QByteArray& aRelId) {
    const QByteArray p = Int(aNo);
    return "<w:numPicBullet w:numPicBulletId=\"" + p + "\"><w:pict><v:shape id=\"numpic" + p +
           "\" style=\"width:" + aWidth + ";height:" + aHeight + "\" o:bullet=\"t\"><v:imagedata r:id=\"" + aRelId +
           "\" o:title=\"numpic" + p + "\"/></v:shape></w:pict></w:numPicBullet>";
  }

  // Ids run through all list styles without a gap, counting only the bullets written.
  QByteArray PictureBullets() {
    QByteArray s;
    int p = 0;
    const TZVListInfos& lists = Style.ListStyles();
    for (int l = 0; l < lists.Count(); ++l) {
      const TZVListInfo& list = lists.ListAt(l);
      for (int i = 0; i < std::min(list.LevelCount(), kDefinitionLevels); ++i) {
        const TZVListLevel& level = list.Level(i);
        if (level.ListType == TZVListType::zvlstPicture && level.HasPicture()) {
          SavingData.HasNumPics = true;
          const TZVGraphic& graphic = *level.Picture();
          std::unique_ptr<TZVGraphic> converted = DocXExportedGraphic(graphic);
          const TZVGraphic& stored = converted && !converted->Empty() ? *converted : graphic;
          const QString name =
              QStringLiteral("img%1.").arg(++SavingData.ImageIndex) + GlobalGraphicHandler().GetGraphicExt(stored);
          QStringList& images = SavingData.CurCatalog().Images();
          images.append(name);
          SavingData.AddGraphic(stored, name);
          // The size comes from the original graphic even when a converted one was stored. The
          // relationship id is the position in the numbering part's catalog.
          s += Bullet(p++, CssPixels(graphic.Width()), CssPixels(graphic.Height()), "prId" + Int(images.size()));
        } else if (level.ListType == TZVListType::zvlstImageList) {
          QByteArray fileName, relId;
          SavingData.AddImageListImage(level.ImageList, level.ImageIndex, fileName, relId);
          // A level without an image takes no id, so p must not move here.
          if (relId.isEmpty()) continue;
          SavingData.HasNumPics = true;
          s += Bullet(p++, CssPixels(level.ImageList->Width()), CssPixels(level.ImageList->Height()), relId);
        }
      }
    }
    return s;
  }

  QByteArray LevelElement(const TZVListInfo& aList, int aListNo, int aIndex, const TZVListLevel& aLevel, bool aRepeated,
                          int& aPicture) {
    const QByteArray i = Int(aIndex);
    QByteArray s;
    if (IsPictureLevel(aLevel)) {
      // A repeated level reuses the picture of the last real level. If that one took id 4, the
      // counter stands at 5 and each repeat writes 5 - 1 = 4.
      const int id = aRepeated ? aPicture - 1 : aPicture++;
      s = "<w:lvl w:ilvl=\"" + i + "\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"" + Int(id) +
          "\"/><w:lvlText w:val=\"*\"/><w:lvlJc w:val=\"" + Alignment(aLevel.MarkerAlignment) + "\"/>";
    } else {
      s = "<w:lvl w:ilvl=\"" + i + "\"><w:numFmt w:val=\"" + NumberFormat(aLevel.ListType) + "\"/><w:lvlText w:val=\"" +
          LevelText(aLevel) + "\"/><w:lvlJc w:val=\"" + Alignment(aLevel.MarkerAlignment) + "\"/>";
      if (aLevel.HasNumbering()) s += OoxmlIntProp("start", aLevel.StartFrom);
      if (aLevel.Options & zvloLegalStyleNumbering) s += OoxmlBoolProp("isLgl", true);
      // A restart value of 0 keeps the level counting on when a higher level advances; leaving the
      // element out gives Word's usual reset.
      if (!(aLevel.Options & zvloLevelReset)) s += OoxmlIntProp("lvlRestart", 0);
    }
    s += Extra(aList, aListNo, aIndex);
    // A marker to the left of the text gives a negative value and is written as a hanging indent:
    // with the text at 720 twips and the marker at 360, the result is -360, written as hanging
    // 360.
    const int hanging = Style.GetAsTwips(aLevel.MarkerIndent - aLevel.LeftIndent);
    s += "<w:pPr><w:ind w:left=\"" + Int(Style.GetAsTwips(aLevel.LeftIndent)) +
         "\" w:" + (hanging < 0 ? "hanging" : "firstLine") + "=\"" + Int(std::abs(hanging)) +
         "\"/><w:tab w:val=\"num\" w:pos=\"" + Int(Style.GetAsTwips(aLevel.FirstIndent + aLevel.LeftIndent)) +
         "\"/></w:pPr>";
    if (aLevel.UsesFont()) {
      // A level that uses a font but has no font object gets the defaults.
      const TZVMarkerFont font = aLevel.FontObject() ? *aLevel.FontObject() : TZVMarkerFont();
      const QByteArray props = OoxmlMarkerFontProps(font, Full);
      if (!props.isEmpty()) s += "<w:rPr>" + props + "</w:rPr>";
    }
    return s + "</w:lvl>";
  }

  QByteArray Definitions() {
    QByteArray s;
    int picture = 0;
    const TZVListInfos& lists = Style.ListStyles();
    for (int l = 0; l < lists.Count(); ++l) {
      const TZVListInfo& list = lists.ListAt(l);
      const int n = list.LevelCount();
      int numbered = 0;
      for (int i = 0; i < n; ++i) numbered += list.Level(i).HasNumbering() ? 1 : 0;
      // Levels that are all numbered or all unnumbered make a multilevel list, and a mixture, such
      // as 2 numbered out of 3, a hybrid one. A list without levels also ends up as hybrid.
      const char* kind = n == 1                                       ? "singleLevel"
                         : n >= 2 && (numbered == 0 || numbered == n) ? "multilevel"
                                                                      : "hybridMultilevel";
      s += "<w:abstractNum w:abstractNumId=\"" + Int(l) + "\">" + OoxmlValProp("multiLevelType", kind) +
           Extra(list, l, -1);
      // For a list of 3 levels, 0 to 2 are its own, while 3 to 8 repeat level 2 and are flagged as
      // repeats.
      for (int i = 0; i < WrittenLevels(list); ++i)
        s += LevelElement(list, l, i, list.Level(std::min(i, n - 1)), i >= n, picture);
      s += "</w:abstractNum>";
    }
    return s;
  }

  // Ids start at 1. If the first of two lists has two restarting markers, it takes 1 for the plain
  // instance and 2 and 3 for the restarts, and the second list starts at 4.
  QByteArray Instances() {
    QByteArray s;
    int n = 1;
    const TZVListInfos& lists = Style.ListStyles();
    const TZVIntegerList& counts = SavingData.ListOverrideOffsetsList1;
    for (int l = 0; l < lists.Count(); ++l) {
      s += "<w:num w:numId=\"" + Int(n++) + "\"><w:abstractNumId w:val=\"" + Int(l) + "\"/></w:num>";
      // A count of 1 is the plain instance alone, so the markers need no scan.
      if (l >= counts.Count() || counts[l] <= 1) continue;
      for (TCustomZVData* doc : Docs) {
        TZVMarkerList* markers = doc ? doc->GetMarkers(false) : nullptr;
        if (!markers) continue;
        for (int m = 0; m < markers->Count(); ++m) {
          const TZVMarker& marker = *(*markers)[m];
          // This test has to agree with the one behind the restart counts; otherwise the offsets
          // derived from them would not match the ids written here.
          if (marker.ListNo != l || marker.Level < 0 || !MarkerRestartsRTFNumbering(marker, Style)) continue;
          s += "<w:num w:numId=\"" + Int(n++) + "\"><w:abstractNumId w:val=\"" + Int(l) +
               "\"/><w:lvlOverride w:ilvl=\"" + Int(marker.Level) + "\"><w:startOverride w:val=\"" +
               Int(marker.StartFrom) + "\"/></w:lvlOverride></w:num>";
        }
      }
    }
    return s;
  }

  TZVStyle& Style;
  TZVDocXSavingData& SavingData;
  TZVDataRootEvents* Events;
  bool Full = false;
  std::array<TCustomZVData*, 7> Docs{};
};

}  // namespace

void SaveOOXMLListTable(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVDocXSavingData& aSavingData,
                        const TZVRTFHeadersFooters& aHeadersFooters) {
  const TZVDocXPart saved = aSavingData.CurPart;
  // CurCatalog has to answer with the numbering part's catalog while bullet images are added.
  aSavingData.CurPart = zvdocxpNumbering;
  try {
    TZVDocXNumberingWriter w(aData, aSavingData, aHeadersFooters);
    WriteStrToStream(aStream, w.Write());
  } catch (...) {
    aSavingData.CurPart = saved;
    throw;
  }
  aSavingData.CurPart = saved;
  // Comes after writing, because Instances still reads the list as counts. When writing raises,
  // the list keeps its counts.
  ListOverrideCountsToOffsets(aSavingData.ListOverrideOffsetsList1);
  aSavingData.ListOverrideOffsetsList2.Assign(aSavingData.ListOverrideOffsetsList1);
}

}  // namespace vlx::formats
