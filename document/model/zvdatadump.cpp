// The text dump of documents and their items.
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "platform/componentstream/componentstream.h"

namespace vlx::model {

namespace {

// Gives the identifier that the component stream's colour table knows for the value, otherwise a
// dollar sign and eight uppercase hex digits. The unsigned cast and zero padding keep the width
// fixed: 0x0012ab34 becomes $0012AB34.
QString ColorText(TColor aColor) {
  QString name;
  if (vlx::componentstream::ColorIdents().IntToIdent(aColor, name)) return name;
  return QStringLiteral("$%1").arg(static_cast<quint32>(aColor), 8, 16, QLatin1Char('0')).toUpper();
}

QString Bool(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// Lists the set options in ordinal order: ordinals 0 and 2 give "[zvioSameAsPrev, zvioBR]", an
// empty set gives "[]".
QString OptionsText(TZVItemOptions aOptions) {
  // Indexed by the ordinal of TZVItemOption, so the order here must follow the enum, and the loop
  // bound of 7 must change together with the array.
  static const char* const kNames[] = {"zvioSameAsPrev", "zvioPageBreakBefore", "zvioBR",           "zvioUnicode",
                                       "zvioClearLeft",  "zvioClearRight",      "zvioGroupWithNext"};
  QStringList parts;
  for (int i = 0; i < 7; ++i)
    if (aOptions.Contains(static_cast<TZVItemOption>(i))) parts << QString::fromLatin1(kNames[i]);
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Writes nothing when the value equals the default, so a missing line in the dump means "default".
// The default is whatever the caller passes; changing it there changes which items show the
// property.
void IntIf(TZVDumpWriter& w, const char* aName, std::int32_t aValue, std::int32_t aDefault) {
  if (aValue != aDefault) w.Property(QString::fromLatin1(aName), QString::number(aValue));
}

void ColorIf(TZVDumpWriter& w, const char* aName, TColor aValue, TColor aDefault) {
  if (aValue != aDefault) w.Property(QString::fromLatin1(aName), ColorText(aValue));
}

void TextIf(TZVDumpWriter& w, const char* aName, const QString& aValue) {
  if (!aValue.isEmpty()) w.Property(QString::fromLatin1(aName), TZVDumpWriter::Quoted(aValue));
}

void BoolIf(TZVDumpWriter& w, const char* aName, bool aValue, bool aDefault) {
  if (aValue != aDefault) w.Property(QString::fromLatin1(aName), Bool(aValue));
}

}  // namespace

// Writes one block per document and, inside it, one block per item, recursing into items that hold
// documents of their own. Each Open needs its Close on the same path, or everything written
// afterwards ends up at the wrong nesting depth.
void TCustomZVData::DumpTo(TZVDumpWriter& w) const {
  w.Open(QStringLiteral("document: %1 items").arg(ItemCount()));
  for (int i = 0; i < ItemCount(); ++i) {
    const TCustomZVItemInfo* item = GetItem(i);
    w.Open(QStringLiteral("[%1] %2").arg(i).arg(item->ItemClassName()));
    w.Property(QStringLiteral("StyleNo"), QString::number(item->StyleNo));
    w.Property(QStringLiteral("ParaNo"), QString::number(item->ParaNo));
    // Only the exact set {zvioUnicode} is left out. An item with no options at all therefore
    // prints "[]", and zvioBR with zvioUnicode prints both names.
    if (item->ItemOptions != TZVItemOptions{TZVItemOption::zvioUnicode})
      w.Property(QStringLiteral("Options"), OptionsText(item->ItemOptions));
    // A text item shows its text even when empty; for other items the same field is printed as a
    // name, and only when there is one.
    if (item->IsTextItem()) w.Property(QStringLiteral("Text"), TZVDumpWriter::Quoted(item->ItemText));
    else TextIf(w, "Name", item->ItemText);
    TextIf(w, "Tag", item->Tag);
    TextIf(w, "Hint", item->Hint);
    // The name goes into the block's heading, so even an unnamed checkpoint without other
    // properties leaves a trace.
    if (const TZVCPInfo* cp = item->Checkpoint) {
      w.Open(QStringLiteral("Checkpoint ") + TZVDumpWriter::Quoted(cp->Name));
      TextIf(w, "Tag", cp->Tag);
      BoolIf(w, "RaiseEvent", cp->RaiseEvent, false);
      BoolIf(w, "Persistent", cp->Persistent, false);
      w.Close();
    }
    // The item's class adds its own properties here; the overrides below call their base class
    // first, so general properties precede specific ones.
    item->DumpProperties(w);
    // Null sub-documents are skipped but keep their number: with slots 0 and 2 filled, the dump
    // shows "sub-document 0" and "sub-document 2".
    for (int s = 0; s < item->SubZVDataCount(); ++s)
      if (const TCustomZVData* sub = item->SubZVData(s)) {
        w.Open(QStringLiteral("sub-document %1").arg(s));
        sub->DumpTo(w);
        w.Close();
      }
    w.Close();
  }
  if (FNotAddedCP) w.Line(QStringLiteral("pending checkpoint ") + TZVDumpWriter::Quoted(FNotAddedCP->Name));
  if (FMarkersBefore && !FMarkersBefore->Markers.empty()) {
    w.Open(QStringLiteral("markers before: %1").arg(FMarkersBefore->Markers.size()));
    // The reset text brings its own leading space, so a marker without it reads "list 0 level 1
    // start 1 counter 3" with no double blank.
    for (const auto& m : FMarkersBefore->Markers)
      w.Line(QStringLiteral("list %1 level %2 start %3%4 counter %5")
                 .arg(m->ListNo)
                 .arg(m->Level)
                 .arg(m->StartFrom)
                 .arg(m->Reset ? QStringLiteral(" reset") : QString())
                 .arg(m->Counter));
    w.Close();
  }
  // The list number and level are printed only under this state flag; without it the dump says
  // nothing of them.
  if (State.Contains(TZVState::zvstFirstParaAborted))
    w.Line(QStringLiteral("first paragraph cut, marker list %1 level %2").arg(FFirstParaListNo).arg(FFirstParaLevel));
  if (State.Contains(TZVState::zvstLastParaAborted)) w.Line(QStringLiteral("last paragraph cut"));
  w.Close();
}

void TZVNonTextItemInfo::DumpProperties(TZVDumpWriter& w) const {
  BoolIf(w, "DeleteProtect", DeleteProtect, false);
  BoolIf(w, "Hidden", Hidden, false);
}

void TZVBreakItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVFullLineItemInfo::DumpProperties(w);
  // Indexed by the ordinal of TZVBreakStyle; a style added to the enum needs its name here, or the
  // lookup reads past the end.
  static const char* const kStyles[] = {"zvbsLine", "zvbsRectangle", "zvbs3d", "zvbsDotted", "zvbsDashed"};
  IntIf(w, "LineWidth", LineWidth, 1);
  if (Style != TZVBreakStyle::zvbsLine)
    w.Property(QStringLiteral("Style"), QString::fromLatin1(kStyles[static_cast<int>(Style)]));
  ColorIf(w, "Color", Color, clNone);
}

void TZVTabItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVSimpleRectItemInfo::DumpProperties(w);
  // Printed unconditionally, so style 0 is visible too.
  w.Property(QStringLiteral("TextStyleNo"), QString::number(TextStyleNo));
}

void TZVRectItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVSimpleRectItemInfo::DumpProperties(w);
  // Follows the ordinals of TZVVAlign, as the lookup below indexes it directly.
  static const char* const kVAligns[] = {"zvvaBaseline",  "zvvaMiddle", "zvvaAbsTop", "zvvaAbsBottom",
                                         "zvvaAbsMiddle", "zvvaLeft",   "zvvaRight"};
  if (VAlign != TZVVAlign::zvvaBaseline)
    w.Property(QStringLiteral("VAlign"), QString::fromLatin1(kVAligns[static_cast<int>(VAlign)]));
  IntIf(w, "MinHeightOnPage", MinHeightOnPage, 0);
  IntIf(w, "VShift", VShift, 0);
  BoolIf(w, "VShiftAbs", VShiftAbs, false);
  // Unlike its neighbours, the default here is 1, so a spacing of 0 does appear in the dump.
  IntIf(w, "Spacing", Spacing, 1);
  IntIf(w, "BorderWidth", BorderWidth, 0);
  IntIf(w, "OuterHSpacing", OuterHSpacing, 0);
  IntIf(w, "OuterVSpacing", OuterVSpacing, 0);
  ColorIf(w, "BackgroundColor", BackgroundColor, clNone);
  ColorIf(w, "BorderColor", BorderColor, clBlack);
}

void TZVGraphicItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVRectItemInfo::DumpProperties(w);
  // Pictures default to resizable and controls to not resizable, so the same property name shows
  // up in opposite cases for the two.
  BoolIf(w, "Resizable", Resizable, true);
  IntIf(w, "ImageWidth", ImageWidth, 0);
  IntIf(w, "ImageHeight", ImageHeight, 0);
  IntIf(w, "Interval", Interval, 0);
  BoolIf(w, "NoHTMLImageSize", NoHTMLImageSize, false);
  TextIf(w, "Alt", Alt);
  TextIf(w, "ImageFileName", ImageFileName);
  BoolIf(w, "Shared", Shared(), false);
  const TZVGraphicHolder& h = GraphicHolder();
  // Without a graphic class the holder has nothing to name, and the line is dropped; otherwise it
  // gives the class and the holder's size, such as "32x16" after the name.
  if (const TZVGraphicClass* c = h.GraphicClass())
    w.Property(QStringLiteral("Graphic"), QStringLiteral("%1 %2x%3").arg(c->Name()).arg(h.Width()).arg(h.Height()));
}

void TZVBulletItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVRectItemInfo::DumpProperties(w);
  // The list is identified by its tag rather than its address, which would differ from run to run
  // and spoil comparisons of dumps.
  if (ImageList) w.Property(QStringLiteral("ImageList"), QString::number(ImageList->Tag()));
  w.Property(QStringLiteral("ImageIndex"), QString::number(ImageIndex));
  BoolIf(w, "NoHTMLImageSize", NoHTMLImageSize, false);
  TextIf(w, "Alt", Alt);
}

void TZVHotspotItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVBulletItemInfo::DumpProperties(w);
  w.Property(QStringLiteral("HotImageIndex"), QString::number(HotImageIndex));
}

void TZVControlItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVRectItemInfo::DumpProperties(w);
  BoolIf(w, "Resizable", Resizable, false);
  BoolIf(w, "Visible", Visible, true);
  BoolIf(w, "Shared", FShared, false);
  BoolIf(w, "DPIScalable", DPIScalable, true);
  IntIf(w, "PercentWidth", PercentWidth, 0);
  // An item without a control still prints the properties above, just no control line.
  if (FControl) {
    w.Property(QStringLiteral("Control"),
               QStringLiteral("%1 %2x%3").arg(FControl->ClassName).arg(FControl->Width).arg(FControl->Height));
    // Two uppercase hex digits per byte, with no separators: bytes 0x0A and 0xFF give "0AFF".
    if (!FControl->ComponentBytes.isEmpty())
      w.Property(QStringLiteral("ComponentBytes"), QString::fromLatin1(FControl->ComponentBytes.toHex().toUpper()));
  }
}

// Builds on the simple rectangle class, so the alignment, spacing and border lines of
// TZVRectItemInfo don't occur for markers. List number and level are always written, the start
// value only when it isn't 1.
void TZVMarkerItemInfo::DumpProperties(TZVDumpWriter& w) const {
  TZVSimpleRectItemInfo::DumpProperties(w);
  w.Property(QStringLiteral("ListNo"), QString::number(Marker.ListNo));
  w.Property(QStringLiteral("Level"), QString::number(Marker.Level));
  IntIf(w, "StartFrom", Marker.StartFrom, 1);
  BoolIf(w, "Reset", Marker.Reset, false);
  BoolIf(w, "NoHTMLImageSize", Marker.NoHTMLImageSize, false);
}

}  // namespace vlx::model
