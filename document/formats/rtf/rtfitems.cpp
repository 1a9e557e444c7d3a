/*
 * Turns single document items (breaks, tabs, pictures, bullets, list markers) into RTF and
 * registers the functions that do so by item kind. Two passes meet here: the fill functions add
 * colours and list override counts to shared tables, and the save functions later look up the
 * resulting numbers while writing to the context's stream. Picture data and marker text come from
 * other writers; the hidden group and the border around an item are added here. Both passes must
 * test a border in the same way, or a number would be asked for a colour that was never
 * registered.
 */
#include "document/formats/rtf/rtfitems.h"

#include <QBuffer>
#include <QImage>

#include "document/formats/rtf/markerrtf.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

const TZVStyle* StyleOf(const TZVRTFItemContext& c) { return const_cast<TCustomZVData&>(c.Data).GetZVStyle(); }

// Without a style the value counts as pixels at 96 per inch, 1440 / 96 = 15 twips each, so a width
// of 2 gives 30.
int Twips(const TZVStyle* aZVStyle, TZVStyleLength aValue) {
  return aZVStyle ? aZVStyle->GetAsTwips(aValue) : aValue * 15;
}

TZVRTFOptions OptionsOf(const TZVRTFItemContext& c) { return RTFOptionsOf(const_cast<TCustomZVData&>(c.Data)); }

// Returns 0 for clNone and when there are no tables to ask, so callers can write the number
// without a check.
int ColorIndex(const TZVRTFItemContext& c, TColor aColor) {
  if (aColor == clNone || !c.SavingData || !c.SavingData->RTFTables) return 0;
  return c.SavingData->RTFTables->GetColorIndex(aColor);
}

// Level 0 or less gives no words, level 1 gives both \intbl and \itap1, and level 2 gives \itap2
// alone.
QByteArray Nesting(int aLevel) {
  if (aLevel <= 0) return {};
  if (aLevel == 1) return "\\intbl\\itap1";
  return "\\itap" + QByteArray::number(aLevel);
}

// Reports in aHidden and aBorder which groups it opened; the same values must reach BorderClose or
// the braces no longer balance. Neither opening ends with a space, so the content has to start
// with a brace or a backslash: a letter after \v would become part of the control word.
void BorderOpen(const TZVRectItemInfo& aItem, TZVRTFItemContext& c, bool& aHidden, bool& aBorder) {
  aHidden = aItem.Hidden || c.HiddenParent;
  aBorder = aItem.BorderWidth > 0 && aItem.BorderColor != clNone;
  const TZVStyle* style = StyleOf(c);
  if (aHidden) c.Stream.WriteBytes("{\\v");
  if (aBorder)
    c.Stream.WriteBytes("{\\chbrdr\\brdrs\\brdrw" + QByteArray::number(Twips(style, aItem.BorderWidth)) + "\\brsp" +
                        QByteArray::number(Twips(style, aItem.Spacing)) + "\\brdrcf" +
                        QByteArray::number(ColorIndex(c, aItem.BorderColor)));
}

void BorderClose(TZVRTFItemContext& c, bool aHidden, bool aBorder) {
  if (aBorder) c.Stream.WriteBytes("}");
  if (aHidden) c.Stream.WriteBytes("}");
}

// A break becomes an empty paragraph with a bottom border; \fs6 is 3 points and keeps it low.
void SaveBreak(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& br = static_cast<const TZVBreakItemInfo&>(aItem);
  const bool hidden = br.Hidden || c.HiddenParent;
  const QByteArray t = Nesting(c.Level);
  if (hidden) c.Stream.WriteBytes("{\\v");
  // \pard also clears the table membership, so the nesting words follow both of them. The second
  // \pard stops the border from passing on to the next paragraph.
  c.Stream.WriteBytes("\\pard" + t + "\\plain\\fs6\\brdrb\\brdrs\\brdrw" +
                      QByteArray::number(Twips(StyleOf(c), br.LineWidth)) + "\\brdrcf" +
                      QByteArray::number(ColorIndex(c, br.Color)) + "\\par\\pard" + t);
  if (hidden) c.Stream.WriteBytes("}");
}

void SaveTab(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& tab = static_cast<const TZVTabItemInfo&>(aItem);
  // The space ends the control word and is not text; in the hidden form the closing brace does
  // that.
  c.Stream.WriteBytes(tab.Hidden || c.HiddenParent ? "{\\v\\tab}" : "\\tab ");
}

void SavePicture(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& pic = static_cast<const TZVGraphicItemInfo&>(aItem);
  bool temporary = false;
  auto& holder = const_cast<TZVGraphicItemInfo&>(pic).GraphicHolder();
  // The flag set here has to go back to FinalizeGetGraphicTemporary, and g is used only before
  // that call.
  TZVGraphic* g = holder.GetGraphicTemporary(temporary);
  bool hidden, border;
  BorderOpen(pic, c, hidden, border);
  WriteRtfPicture(c.Stream, StyleOf(c), g, pic.ImageWidth, pic.ImageHeight, OptionsOf(c));
  BorderClose(c, hidden, border);
  holder.FinalizeGetGraphicTemporary(temporary);
}

void SaveBullet(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& b = static_cast<const TZVBulletItemInfo&>(aItem);
  bool hidden, border;
  BorderOpen(b, c, hidden, border);
  WriteRtfImageListPicture(c.Stream, b.ImageList, b.ImageIndex, OptionsOf(c));
  BorderClose(c, hidden, border);
}

void SaveMarker(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const TZVMarker& marker = static_cast<const TZVMarkerItemInfo&>(aItem).Marker;
  const TZVStyle* style = StyleOf(c);
  const TZVListLevel* level = style ? marker.GetLevelInfo(*style) : nullptr;
  if (!level) return;
  switch (level->ListType) {
    case TZVListType::zvlstPicture: WriteRtfPicture(c.Stream, style, level->Picture(), 0, 0, OptionsOf(c)); return;
    case TZVListType::zvlstImageList:
    case TZVListType::zvlstImageListCounter:
      // A counter marker steps through the list from the level's image: with ImageIndex 4, Counter
      // 1 gives image 4 and Counter 3 gives 4 + 3 - 1 = 6. An index past the end writes nothing.
      WriteRtfImageListPicture(
          c.Stream, level->ImageList,
          level->ImageIndex + (level->ListType == TZVListType::zvlstImageListCounter ? marker.Counter - 1 : 0),
          OptionsOf(c));
      return;
    default: break;
  }
  TZVRTFSavingData* saving = c.SavingData;
  const bool listTables = saving && saving->RTFTables;
  QByteArray font;
  int overrideNo = 0;
  // Without tables the font stays empty and the override number 0, and listTables tells
  // MarkerRTFText so.
  if (listTables) {
    static const TZVMarkerFont kDefaultFont;
    font = RtfMarkerFont(level->FontObject() ? *level->FontObject() : kDefaultFont, *saving->RTFTables, *style);
    overrideNo =
        MarkerRTFOverrideNo(marker, *style, saving->ListOverrideOffsetsList1, saving->ListOverrideOffsetsList2);
  }
  auto& data = const_cast<TCustomZVData&>(c.Data);
  const bool dup =
      data.RootProperties() && data.RootProperties()->RTFOptions.Contains(TZVRTFOption::zvrtfDuplicateUnicode);
  c.Stream.WriteBytes(MarkerRTFText(marker, *style, listTables, font, overrideNo, dup));
}

void FillBorderColor(const TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables, TZVIntegerList*,
                     const TCustomZVData&) {
  // Hidden is not tested: a hidden item still writes its border inside the \v group and needs the
  // colour.
  const auto& r = static_cast<const TZVRectItemInfo&>(aItem);
  if (r.BorderWidth > 0 && r.BorderColor != clNone) aTables.AddColor(r.BorderColor);
}

}  // namespace

void WriteRtfItemBorderOpen(const TZVRectItemInfo& aItem, TZVRTFItemContext& aContext, bool& aHidden, bool& aBorder) {
  BorderOpen(aItem, aContext, aHidden, aBorder);
}

void WriteRtfItemBorderClose(TZVRTFItemContext& aContext, bool aHidden, bool aBorder) {
  BorderClose(aContext, aHidden, aBorder);
}

void FillRtfItemBorderColor(const TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables,
                            TZVIntegerList* aListOverrideCounts, const TCustomZVData& aData) {
  FillBorderColor(aItem, aTables, aListOverrideCounts, aData);
}

// The writers cast the item without a check, so a kind may be registered only with functions whose
// cast matches the class of its items.
void RegisterRTFItemKinds(TZVRTFItemWriters& aTable) {
  aTable.Register(zvsBreak, {.SaveRTF = SaveBreak,
                             .FillRTFTables = [](const TCustomZVItemInfo& aItem, TCustomZVRTFTables& t, TZVIntegerList*,
                                                 const TCustomZVData&) {
                               const auto& br = static_cast<const TZVBreakItemInfo&>(aItem);
                               // There is no width test, because SaveBreak writes the colour
                               // number whatever the line width is.
                               if (br.Color != clNone) t.AddColor(br.Color);
                             }});
  aTable.Register(zvsTab, {.SaveRTF = SaveTab});
  aTable.Register(zvsPicture, {.SaveRTF = SavePicture, .FillRTFTables = FillBorderColor});
  aTable.Register(zvsHotPicture, {.SaveRTF = SavePicture, .FillRTFTables = FillBorderColor});
  aTable.Register(zvsBullet, {.SaveRTF = SaveBullet, .FillRTFTables = FillBorderColor});
  aTable.Register(zvsHotspot, {.SaveRTF = SaveBullet, .FillRTFTables = FillBorderColor});
  aTable.Register(zvsListMarker, {.SaveRTF = SaveMarker,
                                  .FillRTFTables = [](const TCustomZVItemInfo& aItem, TCustomZVRTFTables&,
                                                      TZVIntegerList* aCounts, const TCustomZVData& aData) {
                                    const TZVStyle* style = const_cast<TCustomZVData&>(aData).GetZVStyle();
                                    // The counts list may be null; then, or without a style,
                                    // nothing is counted.
                                    if (aCounts && style)
                                      MarkerFillRTFTables(static_cast<const TZVMarkerItemInfo&>(aItem).Marker, *style,
                                                          *aCounts);
                                  }});
}

}  // namespace vlx::formats
