/*
 * Writes document items as XML elements and builds items from such elements. XmlSaveItems trims
 * the range and gives each item to TItemWriter, which chooses the element and calls XmlSaveItems
 * again for table cells and notes. XmlLoadItems walks a container with TItemReader, which creates
 * each item, applies its attributes, translates its style numbers through the maps and inserts it
 * at a running position; nested documents return to XmlLoadItems through LoadSub. Before a save,
 * XmlApplyStyleTemplates has to run ahead of the style sheet, and XmlCollectBullets ahead of the
 * items. The word tables serve both directions and are indexed by enum value, so their order is
 * part of the format.
 */
#include "document/formats/xml/xmlitems.h"

#include <QBuffer>
#include <optional>

#include "document/formats/xml/xmlstyles.h"
#include "document/formats/xml/xmltree.h"
#include "document/formats/xml/xmlvalues.h"
#include "document/formats/zvf/zvfprimitives.h"
#include "document/model/zvbox.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvlabel.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvroot.h"
#include "document/model/zvseq.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/readlimits.h"

namespace vlx::formats::xml {

using namespace vlx::model;

// ---- bullet pictures ----

int TXmlBulletImages::Find(const IZVImageList* aList, int aImageIndex) const {
  // Looks up without adding, so it can be used while items are written and the "bullets" element
  // is already complete. The key holds the list's address, so the lists must stay alive and in
  // place between collecting and writing.
  const auto it = FIndex.find({aList, aImageIndex});
  return it == FIndex.end() ? -1 : it->second;
}

// Returns the number of a picture, adding it on first use. Two bullets with the same list and
// image index share one number, while equal pictures from two lists get one each. A null list, an
// index outside the list or a null image gives -1 and stores nothing.
int TXmlBulletImages::Index(const IZVImageList* aList, int aImageIndex) {
  if (!aList || aImageIndex < 0 || aImageIndex >= aList->Count()) return -1;
  const int found = Find(aList, aImageIndex);
  if (found >= 0) return found;
  const QImage image = aList->Image(aImageIndex);
  if (image.isNull()) return -1;
  FImages.push_back(image);
  // The number is the position in FImages, which SaveToXML writes in that order; nothing may be
  // removed or reordered later.
  const int index = static_cast<int>(FImages.size()) - 1;
  FIndex[{aList, aImageIndex}] = index;
  return index;
}

namespace {

QByteArray ImageToBmp(const QImage& aImage) {
  QByteArray bytes;
  // QBuffer writes straight into bytes, so the array is complete as soon as save returns.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aImage.save(&buffer, "BMP");
  return bytes;
}

}  // namespace

// Writes one child for each picture, in number order. The loader gets the numbers back by counting
// these children, so none may be left out here.
void TXmlBulletImages::SaveToXML(TXMLTag& e, bool aSaveToFiles) const {
  // An element outside a tree has no folder, and the base is then empty.
  const QString base = e.Root ? e.Root->BaseFilePath : QString();
  for (const QImage& image : FImages) {
    const QByteArray bmp = ImageToBmp(image);
    if (aSaveToFiles) {
      const QString name = XmlWriteUniqueFile(base, QStringLiteral("bullet"), QStringLiteral("bmp"), bmp);
      e.AddChild("imgsource")->Value = name;
    } else {
      e.AddChild("img")->Value = QString::fromLatin1(XmlBytesToHex(bmp));
    }
  }
}

// Fills the table with the pictures of all bullets, going down into table cells and other
// sub-documents of items.
void XmlCollectBullets(TCustomZVData& aData, TXmlBulletImages& aImages) {
  // Only a document that is its own root goes on to the extra documents, and an entry equal to
  // aData is passed over; otherwise the recursion could return to where it began.
  if (aData.GetFlags().Contains(TZVFlag::zvflRoot) || aData.GetParentData() == nullptr)
    if (TZVDataRootProperties* root = aData.GetRootData() == &aData ? aData.RootProperties() : nullptr)
      if (auto* extra = root->GetExtraDocuments())
        for (auto& doc : *extra)
          if (doc.second && doc.second != &aData) XmlCollectBullets(*doc.second, aImages);
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // Hotspots derive from the bullet class too, so the style number is tested as well. They carry
    // their pictures in their own elements and need no number.
    if (auto* b = dynamic_cast<TZVBulletItemInfo*>(item); b && item->StyleNo == zvsBullet) {
      aImages.Index(b->ImageList, b->ImageIndex);
      continue;
    }
    for (int k = 0; k < item->SubZVDataCount(); ++k)
      if (TCustomZVData* sub = item->SubZVData(k)) XmlCollectBullets(*sub, aImages);
  }
}

// ---- saving ----

void XmlApplyStyleTemplates(TCustomZVData& aData) {
  // Walks the items and the documents nested in them, giving each text item the style its template
  // asks for. Doing this ahead of the save keeps the style numbers in the items in step with the
  // sheet that is written.
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // ZVStyleNoParaDefault is a marker for the paragraph's default text style and has no sheet
    // entry to adjust.
    if (item->IsTextItem() && item->StyleNo != ZVStyleNoParaDefault) {
      const std::int32_t fromTemplate = aData.GetStyleFromStyleTemplate(item->StyleNo, item->ParaNo);
      // A negative result means that no replacement applies.
      if (fromTemplate >= 0 && fromTemplate != item->StyleNo) aData.ModifyStyleNoByTemplate(item, fromTemplate);
    }
    for (int k = 0; k < item->SubZVDataCount(); ++k)
      if (TCustomZVData* sub = item->SubZVData(k)) XmlApplyStyleTemplates(*sub);
    // A note's document too: a style it adds after the sheet is written would be written nowhere.
    if (auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(item)) XmlApplyStyleTemplates(note->Document());
  }
}

namespace {

// The vocabularies of the item elements, shared by the writer and the reader.
const char* const kTableColorNames[] = {"color",
                                        "bordercolor",
                                        "borderlightcolor",
                                        "cellbordercolor",
                                        "cellborderlightcolor",
                                        "headingrowcolor",
                                        "lastrowcolor",
                                        "oddrowscolor",
                                        "evenrowscolor",
                                        "firstcolumncolor",
                                        "lastcolumncolor",
                                        "oddcolumnscolor",
                                        "evencolumnscolor",
                                        "vrulecolor",
                                        "hrulecolor",
                                        "celloverridecolor"};
// Indexed by TZVTableBorderStyle; the same words serve the table border and the cell border.
const char* const kTableBorderStyles[] = {"raised", "lowered", "color", "raisedcolor", "loweredcolor"};
const char* const kItemBackStyles[] = {"color", "stretch", "tile", "center"};
// Shared by rows and cells. A cell leaves the attribute out for "default", while a row writes its
// word in each case.
const char* const kCellVAlign[] = {"top", "middle", "bottom", "default"};
const char* const kRotation[] = {"0", "90", "180", "270"};
const char* const kBreakStyles[] = {"line", "rectangle", "3d", "dotted", "dashed"};
// Entry 0 is the numbering a missing attribute stands for, so the writer starts at 1.
const char* const kSeqTypes[] = {"decimal", "loweralpha", "upperalpha", "lowerroman", "upperroman"};
const char* const kPageTypes[] = {"default",    "decimal",    "decimaldash", "loweralpha",
                                  "upperalpha", "lowerroman", "upperroman"};
// OnByDefault tells which state goes without an attribute; the writer puts down just the
// departures from it.
struct TTableFlagName {
  const char* Name;
  TZVTableOption Option;
  bool OnByDefault;
};
// The order is also the order of the attributes, and "cellselect" is slipped in right after the
// "colselect" entry.
const TTableFlagName kTableFlagNames[] = {{"editing", TZVTableOption::zvtoEditing, true},
                                          {"rowsizing", TZVTableOption::zvtoRowSizing, true},
                                          {"colsizing", TZVTableOption::zvtoColSizing, true},
                                          {"rowselect", TZVTableOption::zvtoRowSelect, true},
                                          {"colselect", TZVTableOption::zvtoColSelect, true},
                                          {"rtfsavecellwidth", TZVTableOption::zvtoRTFSaveCellPixelBestWidth, false},
                                          {"rtfallowautofit", TZVTableOption::zvtoRTFAllowAutofit, false},
                                          {"hidegridlines", TZVTableOption::zvtoHideGridLines, false},
                                          {"cellbelowborder", TZVTableOption::zvtoCellBelowBorders, false},
                                          {"overlappingcorners", TZVTableOption::zvtoOverlappingCorners, false},
                                          {"ignorecontentwidth", TZVTableOption::zvtoIgnoreContentWidth, false},
                                          {"ignorecontentheight", TZVTableOption::zvtoIgnoreContentHeight, false}};
const char* const kVAlignNames[] = {"baseline", "middle", "abstop", "absbottom", "absmiddle", "left", "right"};

// A value outside the seven words is written as "?", which ReadVAlign turns into baseline. The 7
// here and in ReadVAlign must follow the length of the table.
QString VAlignText(TZVVAlign aValue) {
  const int i = static_cast<int>(aValue);
  return i >= 0 && i < 7 ? QString::fromLatin1(kVAlignNames[i]) : QStringLiteral("?");
}

// Ignores case. The search starts at 1 because entry 0, baseline, is also the answer for an
// unknown word.
TZVVAlign ReadVAlign(const QString& s) {
  const QString lower = s.toLower();
  for (int i = 1; i < 7; ++i)
    if (lower == QLatin1String(kVAlignNames[i])) return static_cast<TZVVAlign>(i);
  return TZVVAlign::zvvaBaseline;
}

// ---- boxes of sidenotes and text boxes ----

const char* const kHAnchors[] = {"character",   "page",        "maintextarea", "leftmargin",
                                 "rightmargin", "innermargin", "outermargin"};
const char* const kVAnchors[] = {"line", "paragraph", "page", "maintextarea", "topmargin", "bottommargin"};
// Serves the horizontal and the vertical position alike. The kind decides whether an offset is a
// length, and so whether XmlReadBox converts it.
const char* const kPositionKinds[] = {"alignment", "absolute", "relative"};
const char* const kHAlign[] = {"left", "center", "right"};
const char* const kVAlignBox[] = {"top", "center", "bottom"};
const char* const kWidthTypes[] = {"absolute",       "relpage",        "relmaintextarea", "relleftmargin",
                                   "relrightmargin", "relinnermargin", "reloutermargin"};
const char* const kHeightTypes[] = {"absolute", "relpage", "relmaintextarea", "reltopmargin", "bottommargin", "auto"};

// Compares with case, and an unknown word leaves aField as it was. The position of the word
// becomes the enum value: "page" in kHAnchors is 1. The array length is deduced, so the loop
// follows the table when words are added.
template <class E, std::size_t K>
void ReadWordExact(const QString& v, const char* const (&aWords)[K], E& aField) {
  for (std::size_t i = 0; i < K; ++i)
    if (v == QLatin1String(aWords[i])) aField = static_cast<E>(i);
}

// The value must lie within aWords. The words have to stand in the order of the enum, since its
// number is the index.
template <class E>
QString WordOf(const char* const* aWords, E aValue) {
  return QString::fromLatin1(aWords[static_cast<int>(aValue)]);
}

// Writes the position of the box as one child and its size, border and background as another. The
// position attributes go out whether or not they equal a default, so the reader depends on no
// default for them.
void XmlWriteBox(TXMLTag& e, const TZVSidenoteItemInfo& aBox) {
  const TZVBoxPosition& p = aBox.BoxPosition;
  TXMLTag* pos = e.AddChild("boxposition");
  pos->SetAttr("hanchor", WordOf(kHAnchors, p.HorizontalAnchor));
  pos->SetAttr("vanchor", WordOf(kVAnchors, p.VerticalAnchor));
  pos->SetAttr("hpositionkind", WordOf(kPositionKinds, p.HorizontalPositionKind));
  pos->SetAttr("vpositionkind", WordOf(kPositionKinds, p.VerticalPositionKind));
  // The offset is written as a plain number whose meaning depends on the position kind. Only under
  // the absolute kind does the reader treat it as a length.
  pos->SetAttr("hoffset", QString::number(p.HorizontalOffset));
  pos->SetAttr("voffset", QString::number(p.VerticalOffset));
  pos->SetAttr("halignment", WordOf(kHAlign, p.HorizontalAlignment));
  pos->SetAttr("valignment", WordOf(kVAlignBox, p.VerticalAlignment));
  pos->SetAttr("relativetocell", XmlSwitch(p.RelativeToCell));
  pos->SetAttr("positionintext", p.PositionInText == TZVFloatPositionInText::zvpitBelowText ? QStringLiteral("below")
                                                                                            : QStringLiteral("above"));
  const TZVBoxProperties& b = aBox.BoxProperties;
  TXMLTag* props = e.AddChild("boxproperties");
  props->SetAttr("widthtype", WordOf(kWidthTypes, b.WidthType));
  props->SetAttr("heighttype", WordOf(kHeightTypes, b.HeightType));
  props->SetAttr("width", QString::number(b.Width));
  props->SetAttr("height", QString::number(b.Height));
  // Top goes without an attribute, so the reader keeps the value of a new box for it.
  if (b.VAlign == TTextLayout::tlCenter) props->SetAttr("valign", QStringLiteral("center"));
  else if (b.VAlign == TTextLayout::tlBottom) props->SetAttr("valign", QStringLiteral("bottom"));
  // The set passed to the two attribute writers holds 18 consecutive values, 11 to 28. Inserting a
  // value into TZVParaInfoProperty shifts which properties that covers.
  TZVParaInfoProperties all;
  for (int i = 11; i <= 28; ++i) all.Include(static_cast<TZVParaInfoProperty>(i));
  XmlWriteBorderAttrs(*props, b.Border, all, TZVBorderStyle::zvbSingle, 5, 10);
  XmlWriteBackgroundAttrs(*props, b.Background, all, clWindow, 5, 10);
}

// Reads one of the two box elements. A name other than "boxposition" is taken as the properties
// element, so the caller has to pass just these two. A missing attribute leaves its field
// unchanged.
void XmlReadBox(const TXMLTag& e, TZVSidenoteItemInfo& aBox, const TZVStyle& aStyle, TZVStyleUnits aFileUnits) {
  // Converts in place from the file's units to those of the sheet, and does nothing when both
  // agree.
  auto convert = [&](std::int32_t& v) {
    if (aFileUnits != aStyle.Units) v = aStyle.DifferentUnitsToUnits(v, aFileUnits);
  };
  if (XMLLower(e.Name) == "boxposition") {
    TZVBoxPosition& p = aBox.BoxPosition;
    for (const TXMLAttr& a : e.Attr) {
      const QByteArray n = XMLLower(a.Name);
      const QString& v = a.Value;
      if (n == "hanchor") ReadWordExact(v, kHAnchors, p.HorizontalAnchor);
      else if (n == "vanchor") ReadWordExact(v, kVAnchors, p.VerticalAnchor);
      else if (n == "hpositionkind") ReadWordExact(v, kPositionKinds, p.HorizontalPositionKind);
      else if (n == "vpositionkind") ReadWordExact(v, kPositionKinds, p.VerticalPositionKind);
      else if (n == "hoffset") p.HorizontalOffset = XmlStrToIntDef(v, p.HorizontalOffset);
      else if (n == "voffset") p.VerticalOffset = XmlStrToIntDef(v, p.VerticalOffset);
      else if (n == "halignment") ReadWordExact(v, kHAlign, p.HorizontalAlignment);
      else if (n == "valignment") ReadWordExact(v, kVAlignBox, p.VerticalAlignment);
      else if (n == "relativetocell") XmlReadSwitch(v, p.RelativeToCell);
      else if (n == "positionintext") {
        if (v == QLatin1String("above")) p.PositionInText = TZVFloatPositionInText::zvpitAboveText;
        else if (v == QLatin1String("below")) p.PositionInText = TZVFloatPositionInText::zvpitBelowText;
      }
    }
    // Conversion waits for the end of the loop because the kind may stand after the offset among
    // the attributes. An offset of another kind is not a length and keeps its number.
    if (p.HorizontalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition) convert(p.HorizontalOffset);
    if (p.VerticalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition) convert(p.VerticalOffset);
    return;
  }
  TZVBoxProperties& b = aBox.BoxProperties;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    // The border and background readers get each name first and receive the units themselves, so
    // what they accept must not be converted again below.
    if (XmlReadBorderAttr(n, v, b.Border, aFileUnits, aStyle)) continue;
    if (XmlReadBackgroundAttr(n, v, b.Background, aFileUnits, aStyle)) continue;
    if (n == "widthtype") ReadWordExact(v, kWidthTypes, b.WidthType);
    else if (n == "heighttype") ReadWordExact(v, kHeightTypes, b.HeightType);
    else if (n == "width") b.Width = XmlStrToIntDef(v, b.Width);
    else if (n == "height") b.Height = XmlStrToIntDef(v, b.Height);
    else if (n == "valign") {
      if (v == QLatin1String("top")) b.VAlign = TTextLayout::tlTop;
      else if (v == QLatin1String("center")) b.VAlign = TTextLayout::tlCenter;
      else if (v == QLatin1String("bottom")) b.VAlign = TTextLayout::tlBottom;
    }
  }
  // As with the offsets, the type must be known first: only an absolute width or height is a
  // length.
  if (b.WidthType == TZVBoxWidthType::zvbwtAbsolute) convert(b.Width);
  if (b.HeightType == TZVBoxHeightType::zvbhtAbsolute) convert(b.Height);
}

QString N(std::int64_t v) { return QString::number(v); }

// Writes the items of one document. It holds references only, so the data and the options must
// outlive it, and the constructor dereferences the style sheet, which therefore has to exist.
class TItemWriter {
 public:
  TItemWriter(TCustomZVData& aData, const TXmlSaveOptions& aOptions)
      : FData(aData), FOptions(aOptions), FStyle(*aData.GetZVStyle()) {}

  // The offsets count for text alone; any other item inside the range is written whole. -1 as
  // start and INT32_MAX as end mean the full text.
  void WriteItem(TXMLTag& aContainer, int aItemNo, int aStartOffs, int aEndOffs);

 private:
  void WriteCommon(TXMLTag& aContainer, TXMLTag& e, TCustomZVItemInfo& aItem);
  void WriteNonText(TXMLTag& aContainer, TXMLTag& e, TCustomZVItemInfo& aItem);
  void WriteRect(TXMLTag& aContainer, TXMLTag& e, TZVRectItemInfo& aItem);
  void WriteTable(TXMLTag& e, TZVTableItemInfo& aTable);
  void WriteLabel(TXMLTag& aContainer, TXMLTag& e, TZVLabelItemInfo& aItem);
  void WriteTextStyleRef(TXMLTag& e, std::int32_t aStyleNo);
  // The attribute names are parameters because item pictures and backgrounds use different ones. A
  // null aClassAttr leaves the class out.
  void WritePicture(TXMLTag& e, const TZVGraphic& aGraphic, const QString& aName, const QString& aFallback,
                    const char* aFileAttr, const char* aClassAttr, const char* aDataAttr);
  QString Base(const TXMLTag& e) const { return e.Root ? e.Root->BaseFilePath : QString(); }

  TCustomZVData& FData;
  const TXmlSaveOptions& FOptions;
  TZVStyle& FStyle;
};

// Refers to a style by name only when names are wanted and the number lies in the sheet. Otherwise
// the number is written, so a value without a sheet entry is kept as it is.
void TItemWriter::WriteTextStyleRef(TXMLTag& e, std::int32_t aStyleNo) {
  if (FOptions.UseStyleNames && aStyleNo >= 0 && aStyleNo < FStyle.TextStyles().Count())
    e.SetAttr("textstyle", FStyle.TextStyles()[aStyleNo].StyleName());
  else e.SetAttr("textstyleno", N(aStyleNo));
}

// Writes what text and non-text items have in common. aContainer is needed because a checkpoint
// becomes a sibling element and not a child of the item's own.
void TItemWriter::WriteCommon(TXMLTag& aContainer, TXMLTag& e, TCustomZVItemInfo& aItem) {
  if (TZVCPInfo* cp = aItem.Checkpoint) {
    // The item's element was added before this call, so "check" follows it. ReadCheck relies on
    // that and attaches the checkpoint to the item inserted last.
    TXMLTag* check = aContainer.AddChild("check");
    if (!cp->Tag.isEmpty()) check->SetAttr("tag", cp->Tag);
    // Written only when it differs from what ReadCheck assumes: events raised and not persistent.
    if (!cp->RaiseEvent) check->SetAttr("vis", QStringLiteral("0"));
    if (cp->Persistent) check->SetAttr("persistent", QStringLiteral("1"));
    check->Value = cp->Name;
  }
  if (!aItem.Tag.isEmpty()) e.SetAttr("tag", aItem.Tag);
  QString hint;
  if (aItem.GetExtraStrProperty(TZVExtraItemStrProperty::zvespHint, hint) && !hint.isEmpty()) e.SetAttr("hint", hint);
  // An item that continues the line is marked br="0" and gets no paragraph number, because Insert
  // copies that from the item before it. An item with the default paragraph number also goes
  // without one.
  if (aItem.SameAsPrev()) {
    e.SetAttr("br", QStringLiteral("0"));
  } else if (aItem.ParaNo != FOptions.Defaults.ParaNo) {
    if (FOptions.UseStyleNames && aItem.ParaNo >= 0 && aItem.ParaNo < FStyle.ParaStyles().Count())
      e.SetAttr("parastyle", FStyle.ParaStyles()[aItem.ParaNo].StyleName());
    else e.SetAttr("parastyleno", N(aItem.ParaNo));
  }
  // A line break inside a paragraph, told apart from an item that stays on the same line, which
  // br="0" already covers.
  if (aItem.BR() && !aItem.SameAsPrev()) e.SetAttr("newpara", QStringLiteral("0"));
  if (aItem.ClearLeft()) e.SetAttr("clearleft", QStringLiteral("1"));
  if (aItem.ClearRight()) e.SetAttr("clearright", QStringLiteral("1"));
}

void TItemWriter::WriteNonText(TXMLTag& aContainer, TXMLTag& e, TCustomZVItemInfo& aItem) {
  WriteCommon(aContainer, e, aItem);
  // One variable serves both queries: it is read only after the call has reported success. Zero
  // goes unwritten, which equals a missing attribute.
  std::int32_t v = 0;
  if (aItem.GetExtraIntProperty(TZVExtraItemProperty::zvepDeleteProtect, v) && v != 0)
    e.SetAttr("deleteprotect", QStringLiteral("1"));
  if (aItem.GetExtraIntProperty(TZVExtraItemProperty::zvepHidden, v) && v != 0)
    e.SetAttr("hidden", QStringLiteral("1"));
}

void TItemWriter::WriteRect(TXMLTag& aContainer, TXMLTag& e, TZVRectItemInfo& r) {
  WriteNonText(aContainer, e, r);
  // Compared with the save defaults rather than a constant: the reader starts from the "default"
  // element, which carries the same value.
  if (r.VAlign != FOptions.Defaults.VAlign) e.SetAttr("valign", VAlignText(r.VAlign));
  if (r.VShift != 0) e.SetAttr("vshift", N(r.VShift));
  if (r.VShiftAbs) e.SetAttr("vshiftabs", QStringLiteral("1"));
  // Written even when it is zero, unlike the other distances, which are left out unless positive.
  e.SetAttr("spacing", N(r.Spacing));
  if (r.OuterVSpacing > 0) e.SetAttr("outervspacing", N(r.OuterVSpacing));
  if (r.OuterHSpacing > 0) e.SetAttr("outerhspacing", N(r.OuterHSpacing));
  if (r.BorderWidth > 0) e.SetAttr("borderwidth", N(r.BorderWidth));
  if (r.BorderColor != 0) e.SetAttr("bordercolor", XmlColorToText(r.BorderColor));
  if (r.BackgroundColor != clNone) e.SetAttr("backgroundcolor", XmlColorToText(r.BackgroundColor));
}

void TItemWriter::WritePicture(TXMLTag& e, const TZVGraphic& g, const QString& aName, const QString& aFallback,
                               const char* aFileAttr, const char* aClassAttr, const char* aDataAttr) {
  // Names the file after the item or, failing that, after aFallback, with the extension of the
  // picture's class or "bmp" when it has none. If no file name comes back, the element stays
  // without the attribute.
  if (FOptions.SaveImagesToFiles) {
    QString ext = g.GraphicClass().DefaultExt();
    if (ext.isEmpty()) ext = QStringLiteral("bmp");
    const QString name = XmlWriteUniqueFile(Base(e), XmlSafeFileBase(aName, aFallback), ext, g.Data());
    if (!name.isEmpty()) e.SetAttr(aFileAttr, name);
  } else {
    // The class has to stand before the data: ReadTable creates the picture when it meets the
    // class and fills it when it meets the data.
    if (aClassAttr) e.SetAttr(aClassAttr, g.GraphicClass().Name());
    e.SetAttr(aDataAttr, QString::fromLatin1(XmlBytesToHex(g.Data())));
  }
}

// Adds the label attributes to those of WriteRect. The text style reference is written in each
// case; left alignment goes unwritten and is what the reader keeps for a missing attribute.
void TItemWriter::WriteLabel(TXMLTag& aContainer, TXMLTag& e, TZVLabelItemInfo& l) {
  WriteRect(aContainer, e, l);
  WriteTextStyleRef(e, l.TextStyleNo());
  if (l.MinWidth() > 0) e.SetAttr("minwidth", N(l.MinWidth()));
  if (l.RemoveInternalLeading) e.SetAttr("removeinternalleading", QStringLiteral("1"));
  if (l.RemoveSpaceBelow) e.SetAttr("removespacebelow", QStringLiteral("1"));
  if (l.Alignment() == TAlignment::taRightJustify) e.SetAttr("alignment", QStringLiteral("right"));
  else if (l.Alignment() == TAlignment::taCenter) e.SetAttr("alignment", QStringLiteral("center"));
  if (l.ProtectTextStyleNo) e.SetAttr("protectstyle", QStringLiteral("1"));
}

// Writes the table's attributes and then one "row" child for each row. Apart from the sizes, an
// attribute appears only where the value differs from the one compared here. ReadTable starts from
// a newly constructed table, so these constants must stay in step with its initial values.
void TItemWriter::WriteTable(TXMLTag& e, TZVTableItemInfo& t) {
  e.SetAttr("rows", N(t.RowCount()));
  e.SetAttr("cols", N(t.ColCount()));
  if (t.FBestWidth != 0) e.SetAttr("width", N(t.FBestWidth));
  // kTableColorNames must hold one name for each colour property, in the order of the enum;
  // ReadTable uses the same index to store into FColors.
  for (int i = 0; i < ZVTableColorCount; ++i) {
    const auto p = static_cast<TZVTableColorProperty>(i);
    if (t.GetColor(p) != GetDefaultColorValue(p)) e.SetAttr(kTableColorNames[i], XmlColorToText(t.GetColor(p)));
  }
  if (t.FOpacity != 100000) e.SetAttr("opacity", N(t.FOpacity));
  if (t.FBorderStyle != TZVTableBorderStyle::zvtbRaised)
    e.SetAttr("borderstyle", QString::fromLatin1(kTableBorderStyles[static_cast<int>(t.FBorderStyle)]));
  if (t.FBorderHSpacing != 2) e.SetAttr("borderhspacing", N(t.FBorderHSpacing));
  if (t.FBorderVSpacing != 2) e.SetAttr("bordervspacing", N(t.FBorderVSpacing));
  if (t.FBorderWidth != 0) e.SetAttr("borderwidth", N(t.FBorderWidth));
  // Only hidden sides are written, so a missing attribute leaves the side as a new table has it.
  const TZVBooleanRect& vb = t.VisibleBorders();
  if (!vb.Left()) e.SetAttr("leftbordervisible", QStringLiteral("0"));
  if (!vb.Right()) e.SetAttr("rightbordervisible", QStringLiteral("0"));
  if (!vb.Top()) e.SetAttr("topbordervisible", QStringLiteral("0"));
  if (!vb.Bottom()) e.SetAttr("bottombordervisible", QStringLiteral("0"));
  if (t.FCellBorderStyle != TZVTableBorderStyle::zvtbLowered)
    e.SetAttr("cellborderstyle", QString::fromLatin1(kTableBorderStyles[static_cast<int>(t.FCellBorderStyle)]));
  if (t.FCellBorderWidth != 0) e.SetAttr("cellborderwidth", N(t.FCellBorderWidth));
  if (t.FCellHSpacing != 2) e.SetAttr("cellhspacing", N(t.FCellHSpacing));
  if (t.FCellHPadding != 1) e.SetAttr("cellhpadding", N(t.FCellHPadding));
  if (t.FCellVPadding != 1) e.SetAttr("cellvpadding", N(t.FCellVPadding));
  if (t.FCellVSpacing != 2) e.SetAttr("cellvspacing", N(t.FCellVSpacing));
  if (t.FHOutermostRule) e.SetAttr("houtermostrule", QStringLiteral("1"));
  if (t.FHRuleWidth != 0) e.SetAttr("hrulewidth", N(t.FHRuleWidth));
  // The five options on by default are written "0" when clear, then "cellselect", then the others
  // "1" when set.
  for (const TTableFlagName& o : kTableFlagNames) {
    const bool on = t.FOptions.Contains(o.Option);
    // With editing cleared this gives editing="0", and with hidegridlines set it gives
    // hidegridlines="1". An option in its default state writes nothing.
    if (o.OnByDefault ? !on : on) e.SetAttr(o.Name, QString::fromLatin1(on ? "1" : "0"));
    // The option forbids cell selection while the attribute allows it, so a set option is written
    // as "0".
    if (o.Option == TZVTableOption::zvtoColSelect && t.FOptions.Contains(TZVTableOption::zvtoNoCellSelect))
      e.SetAttr("cellselect", QStringLiteral("0"));
  }
  if (!t.FPrintOptions.Contains(TZVTablePrintOption::zvtoHalftoneBorders))
    e.SetAttr("printhalftoneborders", QStringLiteral("0"));
  if (!t.FPrintOptions.Contains(TZVTablePrintOption::zvtoRowsSplit)) e.SetAttr("printsplitrows", QStringLiteral("0"));
  if (t.FPrintOptions.Contains(TZVTablePrintOption::zvtoWhiteBackground))
    e.SetAttr("printwhiteback", QStringLiteral("1"));
  // The separators are written only when they differ from CR LF, the value a missing attribute
  // stands for.
  if (t.FTextColSeparator != QLatin1String("\r\n")) e.SetAttr("textsavecolsep", t.FTextColSeparator);
  if (t.FTextRowSeparator != QLatin1String("\r\n")) e.SetAttr("textsaverowsep", t.FTextRowSeparator);
  if (t.FVOutermostRule) e.SetAttr("voutermostrule", QStringLiteral("1"));
  if (t.FVRuleWidth != 0) e.SetAttr("vrulewidth", N(t.FVRuleWidth));
  if (t.HeadingRowCount() != 0) e.SetAttr("headerrowcount", N(t.HeadingRowCount()));
  if (t.RowBandSize() != 1) e.SetAttr("rowbandsize", N(t.RowBandSize()));
  if (t.ColBandSize() != 1) e.SetAttr("colbandsize", N(t.ColBandSize()));
  if (!t.FBackgroundImageFileName.isEmpty()) e.SetAttr("imagefilename", t.FBackgroundImageFileName);
  if (t.BackgroundStyle() != TZVItemBackgroundStyle::zvbsColor)
    e.SetAttr("backstyle", QString::fromLatin1(kItemBackStyles[static_cast<int>(t.BackgroundStyle())]));
  if (const TZVGraphic* g = t.BackgroundImage(); g && !g->Empty())
    WritePicture(e, *g, t.ItemText, QStringLiteral("bkgnd"), "backimgsource", "backimgclass", "backimg");
  const int cols = t.ColCount();
  for (int r = 0; r < t.RowCount(); ++r) {
    TZVTableRow* row = t.Rows().Get(r);
    TXMLTag* re = e.AddChild("row");
    re->SetAttr("valign", QString::fromLatin1(kCellVAlign[static_cast<int>(row->VAlign)]));
    if (row->PageBreakBefore) re->SetAttr("pagebreakbefore", QStringLiteral("1"));
    if (row->KeepTogether) re->SetAttr("keeptogether", QStringLiteral("1"));
    for (int c = 0; c < cols; ++c) {
      // The element is added even where a merge covers the place and there is no cell, because the
      // reader takes the column from the child's position. A row of three columns whose first cell
      // spans two still has three "cell" children.
      TXMLTag* ce = re->AddChild("cell");
      TZVTableCellData* cell = c < row->Count() ? row->Get(c) : nullptr;
      if (!cell) continue;
      // A span of 1 is the single cell and goes unwritten.
      if (cell->RowSpan > 1) ce->SetAttr("rowspan", N(cell->RowSpan));
      if (cell->ColSpan > 1) ce->SetAttr("colspan", N(cell->ColSpan));
      if (cell->BestHeight != 0) ce->SetAttr("height", N(cell->BestHeight));
      if (cell->BestWidth != 0) ce->SetAttr("width", N(cell->BestWidth));
      if (cell->Color != clNone) ce->SetAttr("color", XmlColorToText(cell->Color));
      if (cell->Opacity != 100000) ce->SetAttr("opacity", N(cell->Opacity));
      if (cell->BorderColor != clNone) ce->SetAttr("bordercolor", XmlColorToText(cell->BorderColor));
      if (cell->BorderLightColor != clNone) ce->SetAttr("borderlightcolor", XmlColorToText(cell->BorderLightColor));
      if (!cell->Hint.isEmpty()) ce->SetAttr("hint", cell->Hint);
      if (cell->VAlign != TZVCellVAlign::zvcVDefault)
        ce->SetAttr("valign", QString::fromLatin1(kCellVAlign[static_cast<int>(cell->VAlign)]));
      if (cell->Rotation != TZVDocRotation::zvrotNone)
        ce->SetAttr("rotation", QString::fromLatin1(kRotation[static_cast<int>(cell->Rotation)]));
      if (cell->BackgroundStyle() != TZVItemBackgroundStyle::zvbsColor)
        ce->SetAttr("backstyle", QString::fromLatin1(kItemBackStyles[static_cast<int>(cell->BackgroundStyle())]));
      if (!cell->BackgroundImageFileName.isEmpty()) ce->SetAttr("imagefilename", cell->BackgroundImageFileName);
      if (const TZVGraphic* g = cell->BackgroundImage(); g && !g->Empty())
        WritePicture(*ce, *g, QString(), QStringLiteral("bkgnd"), "backimgsource", "backimgclass", "backimg");
      const TZVBooleanRect& cv = cell->VisibleBorders();
      if (!cv.Left()) ce->SetAttr("leftbordervisible", QStringLiteral("0"));
      if (!cv.Right()) ce->SetAttr("rightbordervisible", QStringLiteral("0"));
      if (!cv.Top()) ce->SetAttr("topbordervisible", QStringLiteral("0"));
      if (!cv.Bottom()) ce->SetAttr("bottombordervisible", QStringLiteral("0"));
      // The cell's content is written whole, with -1 for both offsets, and without a "default"
      // element: LoadSub hands the outer defaults down, so the numbers left out mean the same
      // inside a cell.
      if (cell->ItemCount() > 0) XmlSaveItems(*cell, *ce, FOptions, 0, -1, cell->ItemCount() - 1, -1, false);
    }
  }
}

// Writes one item as a child of aContainer. Text is handled first, then the kinds known by style
// number, then notes, sequences and labels by class, and what remains goes to the callback.
void TItemWriter::WriteItem(TXMLTag& aContainer, int aItemNo, int aStartOffs, int aEndOffs) {
  TCustomZVItemInfo* item = FData.GetItem(aItemNo);
  if (auto* text = dynamic_cast<TZVTextItemInfo*>(item); text && item->IsTextItem()) {
    if (text->StyleNo != ZVStyleNoParaDefault) {
      // Repeats the adjustment of XmlApplyStyleTemplates, so the number written is the adjusted
      // one even if a caller has not run that pass.
      const std::int32_t fromTemplate = FData.GetStyleFromStyleTemplate(text->StyleNo, text->ParaNo);
      if (fromTemplate >= 0 && fromTemplate != text->StyleNo) FData.ModifyStyleNoByTemplate(text, fromTemplate);
    }
    TXMLTag* e = aContainer.AddChild("utext");
    if (text->StyleNo != FOptions.Defaults.StyleNo) WriteTextStyleRef(*e, text->StyleNo);
    WriteCommon(aContainer, *e, *text);
    const int length = text->ItemText.size();
    // Offsets start at 1 and the end lies one past the last character. For "abcdef" with 3 and 5,
    // from is 3 and to is 5, so mid(2, 2) gives "cd"; with -1 and INT32_MAX they become 1 and 7,
    // the whole text.
    const int from = std::max(1, aStartOffs);
    const int to = std::min(length + 1, aEndOffs);
    // The lower bound of 0 matters when the range is inverted, as mid with a length of -1 would
    // return the rest of the text.
    e->Value = from <= 1 && to >= length + 1 ? text->ItemText : text->ItemText.mid(from - 1, std::max(0, to - from));
    return;
  }
  const std::int32_t style = FData.GetActualStyle(item);
  auto add = [&](const char* aName) { return aContainer.AddChild(aName); };
  // Each case casts statically to the class its style number stands for, so a new item class must
  // not reuse one of these numbers.
  switch (style) {
    case zvsBreak: {
      auto* b = static_cast<TZVBreakItemInfo*>(item);
      TXMLTag* e = add("break");
      WriteNonText(aContainer, *e, *b);
      // Width and colour are compared with the save defaults, which the reader also gives a new
      // break before it looks at the attributes.
      if (b->LineWidth != FOptions.Defaults.BreakWidth) e->SetAttr("width", N(b->LineWidth));
      if (b->Color != FOptions.Defaults.BreakColor) e->SetAttr("color", XmlColorToText(b->Color));
      if (b->Style != TZVBreakStyle::zvbsLine)
        e->SetAttr("breakstyle", QString::fromLatin1(kBreakStyles[static_cast<int>(b->Style)]));
      return;
    }
    case zvsPicture:
    case zvsHotPicture: {
      auto* p = static_cast<TZVGraphicItemInfo*>(item);
      TXMLTag* e = add(style == zvsPicture ? "image" : "hotimage");
      WriteRect(aContainer, *e, *p);
      if (p->ImageWidth != 0) e->SetAttr("width", N(p->ImageWidth));
      if (p->ImageHeight != 0) e->SetAttr("height", N(p->ImageHeight));
      if (p->MinHeightOnPage != 0) e->SetAttr("minheighonpage", N(p->MinHeightOnPage));
      if (p->NoHTMLImageSize) e->SetAttr("htmlimagesize", QStringLiteral("0"));
      if (!p->Alt.isEmpty()) e->SetAttr("alt", p->Alt);
      if (!p->ImageFileName.isEmpty()) e->SetAttr("imagefilename", p->ImageFileName);
      if (!p->Resizable) e->SetAttr("resizable", QStringLiteral("0"));
      if (p->Interval > 0) e->SetAttr("interval", N(p->Interval));
      TZVGraphic* g = p->GraphicHolder().Graphic();
      // Transparency is written for bitmaps alone, and automatic mode goes without an attribute.
      // The colour counts only in fixed mode and is left out when it is 0, the value ReadPicture
      // starts with.
      if (auto* bmp = dynamic_cast<TZVBitmap*>(g); bmp && p->GraphicHolder().Transparent()) {
        e->SetAttr("transparent", QStringLiteral("1"));
        if (p->GraphicHolder().TransparentMode() == TTransparentMode::tmFixed) {
          e->SetAttr("transparentmode", QStringLiteral("fixed"));
          if (p->GraphicHolder().TransparentColor() != 0)
            e->SetAttr("transparentcolor", XmlColorToText(p->GraphicHolder().TransparentColor()));
        }
      }
      // A missing or empty picture leaves an element without picture data; ReadPicture inserts no
      // item for such an element.
      if (g && !g->Empty()) WritePicture(*e, *g, p->ItemText, QStringLiteral("Image"), "imgsource", "class", "img");
      e->Value = p->ItemText;
      return;
    }
    case zvsBullet:
    case zvsHotspot: {
      auto* b = static_cast<TZVBulletItemInfo*>(item);
      TXMLTag* e = add(style == zvsBullet ? "bullet" : "hotspot");
      WriteRect(aContainer, *e, *b);
      if (b->NoHTMLImageSize) e->SetAttr("htmlimagesize", QStringLiteral("0"));
      if (!b->Alt.isEmpty()) e->SetAttr("alt", b->Alt);
      if (style == zvsBullet) {
        // Find and not Index: the "bullets" element has been written by now, so a picture added
        // here would have no entry in the file. The reader takes -1 as a bullet without a picture
        // list.
        const int index = FOptions.Bullets ? FOptions.Bullets->Find(b->ImageList, b->ImageIndex) : -1;
        e->SetAttr("img", N(index));
      } else {
        auto* h = static_cast<TZVHotspotItemInfo*>(item);
        // Hotspot pictures travel in the item's own element as bitmaps. An index outside the list
        // or a null image writes no attribute.
        auto picture = [&](int aIndex, const char* aFileAttr, const char* aDataAttr) {
          if (!h->ImageList || aIndex < 0 || aIndex >= h->ImageList->Count()) return;
          const QImage image = h->ImageList->Image(aIndex);
          if (image.isNull()) return;
          const QByteArray bmp = ImageToBmp(image);
          if (FOptions.SaveImagesToFiles) {
            const QString name = XmlWriteUniqueFile(Base(*e), XmlSafeFileBase(h->ItemText, QStringLiteral("HotSpot")),
                                                    QStringLiteral("bmp"), bmp);
            if (!name.isEmpty()) e->SetAttr(aFileAttr, name);
          } else {
            e->SetAttr(aDataAttr, QString::fromLatin1(XmlBytesToHex(bmp)));
          }
        };
        picture(h->ImageIndex, "imgsource", "img");
        // Left out when both states show the same picture; the reader then points the hot index at
        // the normal one.
        if (h->HotImageIndex != h->ImageIndex) picture(h->HotImageIndex, "hotimgsource", "hotimg");
      }
      e->Value = b->ItemText;
      return;
    }
    case zvsComponent: {
      auto* c = static_cast<TZVControlItemInfo*>(item);
      TXMLTag* e = add("control");
      WriteRect(aContainer, *e, *c);
      if (c->Resizable) e->SetAttr("resizable", QStringLiteral("1"));
      if (!c->Visible) e->SetAttr("visible", QStringLiteral("0"));
      if (c->PercentWidth != 0) e->SetAttr("percentwidth", N(c->PercentWidth));
      if (TZVControlData* control = c->Control()) {
        // With a callback the class attribute is left to it: it receives the element, and its
        // result becomes the data.
        if (FOptions.Callbacks.OnSaveControl) {
          e->SetAttr("data", FOptions.Callbacks.OnSaveControl(*control, *e));
        } else {
          // The class goes first because ReadControl passes on the class name it has seen by the
          // time it reaches the data.
          e->SetAttr("class", control->ClassName);
          e->SetAttr("data", QString::fromLatin1(XmlBytesToHex(control->ComponentBytes)));
        }
      }
      e->Value = c->ItemText;
      return;
    }
    case zvsListMarker: {
      auto* m = static_cast<TZVMarkerItemInfo*>(item);
      TXMLTag* e = add("marker");
      WriteNonText(aContainer, *e, *m);
      // A number outside the list styles, such as -1 for no list, is written as a number even when
      // names are wanted.
      if (FOptions.UseStyleNames && m->Marker.ListNo >= 0 && m->Marker.ListNo < FStyle.ListStyles().Count())
        e->SetAttr("style", FStyle.ListStyles().ListAt(m->Marker.ListNo).StyleName());
      else e->SetAttr("styleno", N(m->Marker.ListNo));
      if (m->Marker.Level != 0) e->SetAttr("level", N(m->Marker.Level));
      if (m->Marker.NoHTMLImageSize) e->SetAttr("htmlimagesize", QStringLiteral("0"));
      if (m->Marker.StartFrom != 0) e->SetAttr("start", N(m->Marker.StartFrom));
      // The start value takes effect through this flag, so the two are written independently and a
      // start value without it survives a round trip.
      if (m->Marker.Reset) e->SetAttr("usestart", QStringLiteral("1"));
      return;
    }
    case zvsTab: {
      auto* t = static_cast<TZVTabItemInfo*>(item);
      TXMLTag* e = add("tab");
      WriteNonText(aContainer, *e, *t);
      WriteTextStyleRef(*e, t->TextStyleNo);
      return;
    }
    case zvsTable: {
      auto* t = static_cast<TZVTableItemInfo*>(item);
      TXMLTag* e = add("table");
      WriteNonText(aContainer, *e, *t);
      WriteTable(*e, *t);
      e->Value = t->ItemText;
      return;
    }
    default: break;
  }
  // Notes and sequences are labels as well, as the WriteLabel calls show, so these tests go from
  // the most special class to the most general.
  if (auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(item)) {
    const bool textBox = note->GetBoolValue(TZVItemBoolProperty::zvbpPlaceholder);
    const bool side = dynamic_cast<TZVSidenoteItemInfo*>(item) != nullptr;
    // The placeholder property is tested ahead of the class, so an item that has it becomes a
    // "textbox" whatever class it belongs to.
    TXMLTag* e = add(textBox                                   ? "textbox"
                     : side                                    ? "sidenote"
                     : dynamic_cast<TZVEndnoteItemInfo*>(item) ? "endnote"
                                                               : "footnote");
    // A text box writes no label attributes; ReadLabelKind likewise reads just the common ones for
    // it.
    if (textBox) WriteNonText(aContainer, *e, *note);
    else {
      WriteLabel(aContainer, *e, *note);
      if (note->Reset) e->SetAttr("reset", QStringLiteral("1"));
      // With a reset the start value is written even when it is 0; without one only a value other
      // than 0 is.
      if (note->Reset || note->StartFrom != 0) e->SetAttr("startfrom", N(note->StartFrom));
      if (!note->FormatString.isEmpty()) e->SetAttr("format", note->FormatString);
    }
    // Present even for an empty note, since the reader clears the new note's initial content when
    // it meets the first "document" child.
    TXMLTag* doc = e->AddChild("document");
    if (note->Document().ItemCount() > 0)
      XmlSaveItems(note->Document(), *doc, FOptions, 0, -1, note->Document().ItemCount() - 1, -1, false);
    if (auto* box = dynamic_cast<TZVSidenoteItemInfo*>(item)) XmlWriteBox(*e, *box);
    e->Value = item->ItemText;
    return;
  }
  if (auto* seq = dynamic_cast<TZVSeqItemInfo*>(item)) {
    TXMLTag* e = add("seq");
    WriteLabel(aContainer, *e, *seq);
    e->SetAttr("seqname", seq->SeqName);
    const int type = seq->NumberTypeOrdinal();
    // Type 0 is the default and goes unwritten, and a number beyond the table is left out too,
    // which also keeps the index in range.
    if (type > 0 && type < 5) e->SetAttr("numbertype", QString::fromLatin1(kSeqTypes[type]));
    if (seq->Reset) e->SetAttr("reset", QStringLiteral("1"));
    if (seq->Reset || seq->StartFrom != 0) e->SetAttr("startfrom", N(seq->StartFrom));
    if (!seq->FormatString.isEmpty()) e->SetAttr("format", seq->FormatString);
    e->Value = item->ItemText;
    return;
  }
  if (auto* label = dynamic_cast<TZVLabelItemInfo*>(item)) {
    // A label of any other style number gets no name and falls through to the callback below.
    const char* name = style == zvsLabel           ? "label"
                       : style == zvsPageNumber    ? "pagenumber"
                       : style == zvsPageCount     ? "pagecount"
                       : style == zvsNoteReference ? "noteref"
                                                   : nullptr;
    if (name) {
      TXMLTag* e = add(name);
      WriteLabel(aContainer, *e, *label);
      // A note reference writes no text, and ReadLabelKind accepts none for it.
      if (style != zvsNoteReference) e->SetAttr("text", label->Text());
      if (style == zvsPageNumber) {
        const int type = static_cast<TCustomZVPageNumberItemInfo*>(label)->NumberTypeOrdinal;
        if (type > 0 && type < 7) e->SetAttr("numbertype", QString::fromLatin1(kPageTypes[type]));
      }
      e->Value = item->ItemText;
      return;
    }
  }
  // The element is added without a name, and the callback claims it by giving it one. If it does
  // not, the last child is taken out again, so the callback must not add siblings after it.
  // Without a callback the item leaves no element.
  if (FOptions.Callbacks.OnUnknownItem) {
    TXMLTag* e = aContainer.AddChild(QByteArray());
    FOptions.Callbacks.OnUnknownItem(FData, aItemNo, *item, *e);
    if (e->Name.isEmpty()) aContainer.Items.Take(aContainer.Items.Count() - 1);
  }
}

}  // namespace

// Writes the items from one position to another into aContainer. The range is first normalised so
// that no item is touched by an empty edge; then the items follow in order, and last the
// checkpoint that stands after the final item.
void XmlSaveItems(TCustomZVData& aData, TXMLTag& aContainer, const TXmlSaveOptions& aOptions, int aStartItemNo,
                  int aStartOffs, int aEndItemNo, int aEndOffs, bool aWriteDefaults) {
  const VUvazIrovXMLStyle& d = aOptions.Defaults;
  // Written only at the top of a document and only when the defaults differ from those of a new
  // VUvazIrovXMLStyle, which the reader assumes without this element.
  if (aWriteDefaults && !(d == VUvazIrovXMLStyle())) {
    TXMLTag* e = aContainer.AddChild("default");
    if (d.StyleNo != 0) e->SetAttr("textstyleno", N(d.StyleNo));
    if (d.ParaNo != 0) e->SetAttr("parastyleno", N(d.ParaNo));
    e->SetAttr("valign", VAlignText(d.VAlign));
    if (d.BreakColor != clNone) e->SetAttr("breakcolor", XmlColorToText(d.BreakColor));
    if (d.BreakWidth != 1) e->SetAttr("breakwidth", N(d.BreakWidth));
  }
  // An empty document reaches this point with -1 as its last item.
  if (aStartItemNo < 0 || aEndItemNo < 0 || aStartItemNo >= aData.ItemCount()) return;
  aEndItemNo = std::min(aEndItemNo, aData.ItemCount() - 1);
  if (aStartOffs < 0) aStartOffs = aData.GetOffsBeforeItem(aStartItemNo);
  if (aEndOffs < 0) aEndOffs = aData.GetOffsAfterItem(aEndItemNo);
  // A start behind the last character moves on to the next item: in a text of five characters,
  // with offsets 1 to 6, a start of 6 takes nothing from it. The second condition exempts an empty
  // item, whose two edges coincide.
  if (aStartOffs >= aData.GetOffsAfterItem(aStartItemNo) && aStartOffs > aData.GetOffsBeforeItem(aStartItemNo)) {
    if (aStartItemNo + 1 >= aData.ItemCount()) return;
    ++aStartItemNo;
    aStartOffs = aData.GetOffsBeforeItem(aStartItemNo);
  }
  // The mirror case: an end at the front edge takes nothing from that item, so the range ends
  // behind the previous one. When start and end share the item it stays, and the empty range is
  // dealt with below.
  if (aEndOffs < aData.GetOffsBeforeItem(aEndItemNo) ||
      (aEndOffs == aData.GetOffsBeforeItem(aEndItemNo) && aEndItemNo > aStartItemNo)) {
    if (aEndItemNo == 0) return;
    --aEndItemNo;
    aEndOffs = aData.GetOffsAfterItem(aEndItemNo);
  }
  // Both edges may have moved past each other, for example when the range covered just the
  // boundary between two items.
  if (aStartItemNo > aEndItemNo) return;
  // An empty range writes nothing, with one exception: the single item of a document whose text or
  // paragraph style is above 0 is still written, so an empty document keeps its formatting.
  if (aStartItemNo == aEndItemNo && aStartOffs == aEndOffs) {
    TCustomZVItemInfo* item = aData.GetItem(aStartItemNo);
    if (!(aData.ItemCount() == 1 && aStartItemNo == 0 && (aData.GetActualStyle(item) > 0 || item->ParaNo > 0))) return;
  }
  TItemWriter writer(aData, aOptions);
  for (int i = aStartItemNo; i <= aEndItemNo; ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // The break stands in front of the item, so it belongs to the output only when the item is
    // included from its beginning.
    const bool atStart = i > aStartItemNo || aStartOffs <= aData.GetOffsBeforeItem(i);
    if (atStart && item->PageBreakBefore()) aContainer.AddChild("pagebreak");
    // The start offset applies to the first item alone and the end offset to the last. In a range
    // of one item both apply to it.
    writer.WriteItem(aContainer, i, i == aStartItemNo ? aStartOffs : -1, i == aEndItemNo ? aEndOffs : INT32_MAX);
  }
  // A checkpoint after the last item.
  if (TZVCPInfo* cp = aData.NotAddedCP(); cp && aEndItemNo == aData.ItemCount() - 1) {
    // Only a range that reaches the last item includes this checkpoint. The attribute tells
    // ReadCheck not to attach it to the item before.
    TXMLTag* check = aContainer.AddChild("check");
    check->SetAttr("atend", QStringLiteral("1"));
    if (!cp->Tag.isEmpty()) check->SetAttr("tag", cp->Tag);
    if (!cp->RaiseEvent) check->SetAttr("vis", QStringLiteral("0"));
    if (cp->Persistent) check->SetAttr("persistent", QStringLiteral("1"));
    check->Value = cp->Name;
  }
}

// ---- loading ----

namespace {

// What the reader methods share while one container is read. Each nested document gets its own
// context, while the state and the defaults are handed down.
struct TLoadContext {
  TCustomZVData& Data;
  const TXmlLoadState& State;
  TZVStyle& Style;
  // Style numbers here are in the file's numbering and go through the maps when an item takes
  // them.
  VUvazIrovXMLStyle& Defaults;
  // Belongs to the caller and moves with each insertion, so after the load it points behind the
  // last inserted item.
  int& Position;
  int Inserted = 0;
  // Set by a "pagebreak" element and cleared once an item has received the break.
  bool PendingPageBreak = false;
};

// Translates a style number of the file into one of the target sheet. Without a map the number is
// taken as it is. With a map of 3 entries, 0 to 2 are valid and 3 raises the error, so a file with
// a broken reference is rejected and not silently restyled.
int MapEntry(const TZVIntegerList* aMap, int aValue, const char* aWhat) {
  // The paragraph's default text style is no entry of the sheet.
  if (!aMap || aValue == ZVStyleNoParaDefault) return aValue;
  if (aValue < 0 || aValue >= aMap->Count())
    throw EZediVeruXMLError(QStringLiteral("The document refers to %1 %2, which the file does not define")
                                .arg(QLatin1String(aWhat))
                                .arg(aValue));
  return aMap->Get(aValue);
}

// Compares with case; the first style of that name wins, and -1 reports that there is none.
int FindStyleByName(const TCustomZVInfos& aInfos, const QString& aName) {
  for (int i = 0; i < aInfos.Count(); ++i)
    if (aInfos.InfoAt(i).StyleName() == aName) return i;
  return -1;
}

// Everything but "0" switches on, including an empty value.
bool DefaultSwitch(const QString& v) { return v != QLatin1String("0"); }

// Turns elements into items. Each method creates an item, offers every attribute to the shared
// readers and then to its own names, finishes the values that depend on several attributes and
// hands the item to Insert.
class TItemReader {
 public:
  explicit TItemReader(TLoadContext& aContext) : C(aContext) {}
  void ReadChildren(const TXMLTag& aContainer);
  void ApplyDefault(const TXMLTag& e);

 private:
  void ReadText(const TXMLTag& e);
  void ReadCheck(const TXMLTag& e);
  // ReadCommon, ReadNonText and ReadRect form a chain, each asking the one before it first. True
  // means the attribute is used up, and the caller then goes on to the next one.
  bool ReadCommon(const QByteArray& n, const QString& v, TCustomZVItemInfo& aItem);
  bool ReadNonText(const QByteArray& n, const QString& v, TCustomZVItemInfo& aItem);
  bool ReadRect(const QByteArray& n, const QString& v, TZVRectItemInfo& aItem);
  // The two Finish methods run after the last attribute and exactly once for an item: mapping a
  // number a second time would translate an already translated one.
  void FinishRect(TZVRectItemInfo& aItem);
  void FinishPara(TCustomZVItemInfo& aItem);
  // Takes over the item in any case. False means the document refused it and it has been
  // destroyed.
  bool Insert(std::unique_ptr<TCustomZVItemInfo> aItem, const QString& aText);
  void ReadBreak(const TXMLTag& e);
  void ReadPicture(const TXMLTag& e, bool aHot);
  void ReadBullet(const TXMLTag& e, bool aHotspot);
  void ReadControl(const TXMLTag& e);
  void ReadMarker(const TXMLTag& e);
  void ReadTab(const TXMLTag& e);
  void ReadTable(const TXMLTag& e);
  void ReadLabelKind(const TXMLTag& e, const QByteArray& aName);
  void LoadSub(TCustomZVData& aData, const TXMLTag& aContainer);
  // For attributes that are lengths: converts from the file's units to those of the sheet.
  std::int32_t Length(const QString& v) const { return XmlLengthToStyleUnits(v, C.Style, C.State.FileUnits); }
  int ParaFromName(const QString& v) const { return FindStyleByName(C.Style.ParaStyles(), v); }
  int TextFromName(const QString& v) const { return FindStyleByName(C.Style.TextStyles(), v); }
  // A name the sheet lacks leaves aCurrent: the item keeps a style that exists.
  int TextFromName(const QString& v, int aCurrent) const {
    const int no = TextFromName(v);
    return no >= 0 ? no : aCurrent;
  }

  TLoadContext& C;
};

// Overwrites the defaults for the items that follow. As nested documents share the object, a
// "default" element inside a cell goes on working after that cell.
void TItemReader::ApplyDefault(const TXMLTag& e) {
  VUvazIrovXMLStyle& d = C.Defaults;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "textstyleno") d.StyleNo = XmlStrToIntDef(a.Value, d.StyleNo);
    else if (n == "parastyleno") d.ParaNo = XmlStrToIntDef(a.Value, d.ParaNo);
    else if (n == "textstyle") d.StyleNo = TextFromName(a.Value, d.StyleNo);
    else if (n == "parastyle") d.ParaNo = ParaFromName(a.Value);
    else if (n == "valign") d.VAlign = ReadVAlign(a.Value);
    else if (n == "breakwidth") d.BreakWidth = static_cast<std::uint8_t>(XmlStrToIntDef(a.Value, d.BreakWidth));
    else if (n == "breakcolor") d.BreakColor = XmlTextToColor(a.Value);
  }
  // Tested after the loop, so it also catches a -2 that was there before.
  if (d.StyleNo == -2) d.StyleNo = 0;
  if (d.ParaNo == -2) d.ParaNo = 0;
}

// Puts a finished item at the current position after fitting its paragraph flags and style numbers
// to its surroundings, then moves the position on.
bool TItemReader::Insert(std::unique_ptr<TCustomZVItemInfo> aItem, const QString& aText) {
  TCustomZVData& data = C.Data;
  // Kept because aItem gives up ownership below, while the item is still needed for AfterLoading.
  TCustomZVItemInfo* item = aItem.get();
  item->BeforeLoading(TZVLoadFormat::zvlfOther);
  bool fullWidthBefore = false;
  if (data.ItemCount() == 0 || C.Position == 0) {
    // The first item has nothing to continue and must begin a paragraph.
    item->SetSameAsPrev(false);
  } else {
    TCustomZVItemInfo* prev = data.GetItem(C.Position - 1);
    // Nothing can share a line with a full-width item, so what follows one starts anew. Any other
    // continuing item takes over the paragraph number of its predecessor, which keeps one style
    // within a paragraph.
    fullWidthBefore = prev->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
    if (fullWidthBefore) item->SetSameAsPrev(false);
    else if (item->SameAsPrev()) item->ParaNo = prev->ParaNo;
  }
  // A number outside the sheet is replaced by the default one, itself forced into the sheet: with
  // 4 styles a default of 7 becomes 3. The inner maximum keeps the upper bound from dropping below
  // the lower one when the sheet is empty.
  if (item->ParaNo < 0 || item->ParaNo >= C.Style.ParaStyles().Count())
    item->ParaNo = std::clamp(C.Defaults.ParaNo, 0, std::max(0, C.Style.ParaStyles().Count() - 1));
  // The item itself may take the full width; then it neither continues a line nor breaks one
  // inside a paragraph.
  if (item->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth)) {
    item->SetBR(false);
    item->SetSameAsPrev(false);
  }
  // An unknown text style falls back to entry 0, while the marker for the paragraph's default
  // style is let through.
  if (item->IsTextItem() && (item->StyleNo < 0 || item->StyleNo >= C.Style.TextStyles().Count()) &&
      item->StyleNo != ZVStyleNoParaDefault)
    item->StyleNo = 0;
  item->ItemText = aText;
  QString text = aText;
  // At the end the item is simply added; anywhere else it goes through the insertion routine,
  // which may refuse it.
  if (C.Position == data.ItemCount()) {
    data.AddItemAsIs(text, std::move(aItem));
    data.DoOnAddSpecialItem(C.Position);
  } else {
    // The routine takes a raw pointer. On success the document owns it, and on refusal it is still
    // ours and has to be deleted here.
    TCustomZVItemInfo* raw = aItem.release();
    bool full = false;
    int newList = -1;
    if (!data.InsertFirstZVFItem(C.Position, text, raw, false, full, newList)) {
      delete raw;
      return false;
    }
  }
  // Items put directly into a table cell get no AfterLoading call from here; items of other
  // documents do.
  if (!dynamic_cast<TZVTableCellData*>(&data)) item->AfterLoading(TZVLoadFormat::zvlfOther);
  // Counted after success only, so Position - 1 is the item inserted last, which ReadCheck and the
  // page break handling depend on.
  ++C.Position;
  ++C.Inserted;
  return true;
}

bool TItemReader::ReadCommon(const QByteArray& n, const QString& v, TCustomZVItemInfo& item) {
  // Both line attributes are negative: br="0" continues the line and newpara="0" breaks it within
  // the paragraph. A tag number of "0" means no tag. A hint goes to the Hint field when the item
  // does not take it as an extra property.
  if (n == "tag") item.Tag = v;
  else if (n == "tagnumber") item.Tag = v == QLatin1String("0") ? QString() : v;
  else if (n == "parastyleno") item.ParaNo = XmlStrToIntDef(v, item.ParaNo);
  else if (n == "parastyle") item.ParaNo = ParaFromName(v);
  else if (n == "hint") item.SetExtraStrProperty(TZVExtraItemStrProperty::zvespHint, v) || ((item.Hint = v), true);
  else if (n == "clearleft") item.SetClearLeft(DefaultSwitch(v));
  else if (n == "clearright") item.SetClearRight(DefaultSwitch(v));
  else if (n == "br") item.SetSameAsPrev(v == QLatin1String("0"));
  else if (n == "newpara") item.SetBR(v == QLatin1String("0"));
  else return false;
  return true;
}

bool TItemReader::ReadNonText(const QByteArray& n, const QString& v, TCustomZVItemInfo& item) {
  if (ReadCommon(n, v, item)) return true;
  if (n == "deleteprotect" || n == "hidden") {
    // The names count as used even when the item lacks these fields, so they do not reach the
    // later comparisons.
    auto* nt = dynamic_cast<TZVNonTextItemInfo*>(&item);
    if (nt) {
      bool& field = n == "deleteprotect" ? nt->DeleteProtect : nt->Hidden;
      XmlReadSwitch(v, field);
    }
    return true;
  }
  return false;
}

bool TItemReader::ReadRect(const QByteArray& n, const QString& v, TZVRectItemInfo& r) {
  if (ReadNonText(n, v, r)) return true;
  // The shift stays in the file's units here, because it is a length only together with
  // "vshiftabs", which may follow later; FinishRect converts it. The distances are converted at
  // once.
  if (n == "valign") r.VAlign = ReadVAlign(v);
  else if (n == "vshift") r.VShift = XmlStrToIntDef(v, r.VShift);
  else if (n == "vshiftabs") XmlReadSwitch(v, r.VShiftAbs);
  else if (n == "spacing") r.Spacing = Length(v);
  else if (n == "outervspacing") r.OuterVSpacing = Length(v);
  else if (n == "outerhspacing") r.OuterHSpacing = Length(v);
  else if (n == "borderwidth") r.BorderWidth = Length(v);
  else if (n == "bordercolor") r.BorderColor = XmlTextToColor(v);
  else if (n == "backgroundcolor") r.BackgroundColor = XmlTextToColor(v);
  else return false;
  return true;
}

void TItemReader::FinishPara(TCustomZVItemInfo& item) {
  // -1 means that no paragraph was given or its name was not found. The default is in file
  // numbering too, so it has to be put in before the mapping.
  if (item.ParaNo == -1) item.ParaNo = C.Defaults.ParaNo;
  item.ParaNo = MapEntry(C.State.ParaMap, item.ParaNo, "paragraph style");
}

void TItemReader::FinishRect(TZVRectItemInfo& r) {
  FinishPara(r);
  // A shift that is not absolute is no length and keeps its number.
  if (r.VShiftAbs && C.State.FileUnits != C.Style.Units)
    r.VShift = C.Style.DifferentUnitsToUnits(r.VShift, C.State.FileUnits);
}

// Starts from the defaults because the writer leaves out numbers equal to them. Numbers stay in
// the file's numbering until all attributes are read and are then mapped together.
void TItemReader::ReadText(const TXMLTag& e) {
  auto item = std::make_unique<TZVTextItemInfo>(&C.Data);
  item->StyleNo = C.Defaults.StyleNo;
  item->ParaNo = C.Defaults.ParaNo;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "textstyleno") item->StyleNo = XmlStrToIntDef(a.Value, item->StyleNo);
    else if (n == "textstyle") item->StyleNo = TextFromName(a.Value);
    else if (n == "hint") item->Hint = a.Value;
    else ReadCommon(n, a.Value, *item);
  }
  // An unknown style name gives -1, which falls back to the default here, before MapEntry would
  // reject it.
  if (item->StyleNo == -1) item->StyleNo = C.Defaults.StyleNo;
  if (item->ParaNo == -1) item->ParaNo = C.Defaults.ParaNo;
  item->StyleNo = MapEntry(C.State.TextMap, item->StyleNo, "text style");
  item->ParaNo = MapEntry(C.State.ParaMap, item->ParaNo, "paragraph style");
  Insert(std::move(item), e.Value);
}

// Creates no item: the checkpoint goes to the item inserted last or, with "atend", behind the last
// item of the document.
void TItemReader::ReadCheck(const TXMLTag& e) {
  QString tag;
  // The starting values are what the writer implies by leaving an attribute out.
  bool raise = true, persistent = false, atEnd = false;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (n == "tag") tag = a.Value;
    else if (n == "tagnumber") tag = a.Value == QLatin1String("0") ? QString() : a.Value;
    else if (n == "vis") XmlReadSwitch(a.Value, raise);
    else if (n == "persistent") XmlReadSwitch(a.Value, persistent);
    else if (n == "atend") XmlReadSwitch(a.Value, atEnd);
  }
  TZVCPInfo* cp = nullptr;
  // A checkpoint for the end is valid only when reading has reached the end of the document. When
  // items are inserted further up, it is dropped, as is an ordinary one with no item before it.
  if (atEnd && C.Position == C.Data.ItemCount()) {
    C.Data.AddCheckpoint(e.Value, raise, tag);
    cp = C.Data.NotAddedCP();
  } else if (!atEnd && C.Position > 0) {
    C.Data.SetCheckpointInfo(C.Position - 1, tag, e.Value, raise);
    cp = C.Data.GetItemCheckpoint(C.Position - 1);
  }
  if (cp) cp->Persistent = persistent;
}

void TItemReader::ReadBreak(const TXMLTag& e) {
  auto b = std::make_unique<TZVBreakItemInfo>(&C.Data);
  // A new item has its sizes in pixels. They are converted before the attributes are read, because
  // values from Length are already in the sheet's units and would otherwise be converted twice.
  b->ConvertToDifferentUnits(C.Style, TZVStyleUnits::zvstuPixels, C.Style.Units, false);
  b->LineWidth = C.Defaults.BreakWidth;
  b->Color = C.Defaults.BreakColor;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (ReadNonText(n, a.Value, *b)) continue;
    if (n == "width") b->LineWidth = Length(a.Value);
    else if (n == "color") b->Color = XmlTextToColor(a.Value);
    else if (n == "breakstyle") {
      // Compared with case, and an unknown word keeps the style of a new break.
      for (int i = 0; i < 5; ++i)
        if (a.Value == QLatin1String(kBreakStyles[i])) b->Style = static_cast<TZVBreakStyle>(i);
    }
  }
  FinishPara(*b);
  Insert(std::move(b), e.Value);
}

// Reads an image or hot image. Picture data and transparency are gathered during the loop and
// applied afterwards, as they depend on other attributes and on the picture itself.
void TItemReader::ReadPicture(const TXMLTag& e, bool aHot) {
  std::unique_ptr<TZVGraphicItemInfo> p =
      aHot ? std::make_unique<TZVHotGraphicItemInfo>(&C.Data) : std::make_unique<TZVGraphicItemInfo>(&C.Data);
  p->ConvertToDifferentUnits(C.Style, TZVStyleUnits::zvstuPixels, C.Style.Units, false);
  p->ParaNo = C.Defaults.ParaNo;
  p->VAlign = C.Defaults.VAlign;
  std::unique_ptr<TZVGraphic> graphic;
  QByteArray data;
  bool hasData = false;
  bool transparent = false;
  TTransparentMode mode = TTransparentMode::tmAuto;
  TColor transparentColor = 0;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    if (ReadRect(n, v, *p)) continue;
    if (n == "class") {
      // An unknown class leaves no picture, and then the item is not inserted.
      const TZVGraphicClass* cls = GlobalGraphicHandler().GetGraphicClass(v);
      graphic = cls ? TZVGraphicHandler::CreateGraphic(cls) : nullptr;
    } else if (n == "img") {
      // Only decoded here. Loading waits for the end of the loop, so the class may stand before or
      // after the data.
      data = XmlHexToBytes(v);
      hasData = true;
    } else if (n == "imgsource") {
      graphic = XmlLoadPictureFile(e, v);
    } else if (n == "width") p->ImageWidth = Length(v);
    else if (n == "height") p->ImageHeight = Length(v);
    else if (n == "resizable") p->Resizable = XmlStrToInt(v) != 0;
    else if (n == "interval") p->Interval = XmlStrToInt(v);
    else if (n == "transparent") XmlReadSwitch(v, transparent);
    else if (n == "transparentmode") {
      if (v.toLower() == QLatin1String("auto")) mode = TTransparentMode::tmAuto;
      else if (v.toLower() == QLatin1String("fixed")) mode = TTransparentMode::tmFixed;
    } else if (n == "transparentcolor") transparentColor = XmlTextToColor(v);
    else if (n == "alt") p->Alt = v;
    else if (n == "imagefilename") p->ImageFileName = v;
    else if (n == "minheighonpage") p->MinHeightOnPage = XmlStrToIntDef(v, 0);
    else if (n == "htmlimagesize") {
      if (v == QLatin1String("1")) p->NoHTMLImageSize = false;
      else if (v == QLatin1String("0")) p->NoHTMLImageSize = true;
    }
  }
  FinishRect(*p);
  // Data that the class cannot read removes the picture, which leads to the return below.
  if (hasData && graphic && !graphic->LoadFromBytes(data)) graphic.reset();
  // An image without a usable picture is dropped altogether, including its text.
  if (!graphic || graphic->Empty()) return;
  // Must be found out before the move, which leaves graphic null.
  const bool bitmap = dynamic_cast<TZVBitmap*>(graphic.get()) != nullptr;
  p->SetImage(std::move(graphic), &C.Data);
  if (bitmap) {
    // Set after SetImage, because these settings belong to the holder of the picture just
    // installed.
    p->GraphicHolder().SetTransparent(transparent);
    p->GraphicHolder().SetTransparentMode(mode);
    p->GraphicHolder().SetTransparentColor(transparentColor);
  }
  Insert(std::move(p), e.Value);
}

// Reads both kinds of small picture. A bullet refers by number to the shared pictures of the file,
// whereas a hotspot brings its own and gets a list made for it.
void TItemReader::ReadBullet(const TXMLTag& e, bool aHotspot) {
  std::unique_ptr<TZVBulletItemInfo> b =
      aHotspot ? std::make_unique<TZVHotspotItemInfo>(&C.Data) : std::make_unique<TZVBulletItemInfo>(&C.Data);
  b->ConvertToDifferentUnits(C.Style, TZVStyleUnits::zvstuPixels, C.Style.Units, false);
  b->ParaNo = C.Defaults.ParaNo;
  b->VAlign = C.Defaults.VAlign;
  // Each picture read from the file is the first image of a list of its own, so the index within
  // the list is 0.
  b->ImageIndex = 0;
  QByteArray normal, hot;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    if (ReadRect(n, v, *b)) continue;
    if (n == "alt") b->Alt = v;
    else if (n == "htmlimagesize") {
      if (v == QLatin1String("1")) b->NoHTMLImageSize = false;
      else if (v == QLatin1String("0")) b->NoHTMLImageSize = true;
    } else if (!aHotspot && n == "img") {
      const int index = XmlStrToInt(v);
      if (index == -1) {  // written for a bullet whose picture was not found
        b->ImageList = nullptr;
        continue;
      }
      // With 3 pictures in the file the numbers 0 to 2 are valid; a 3 raises the error.
      if (index < 0 || index >= static_cast<int>(C.State.BulletLists.size()))
        throw EZediVeruXMLError(QStringLiteral("A bullet refers to picture %1 of %2 in the file's bullets")
                                    .arg(index)
                                    .arg(C.State.BulletLists.size()));
      b->ImageList = C.State.BulletLists[static_cast<std::size_t>(index)];
      b->ImageIndex = 0;
    } else if (aHotspot && (n == "img" || n == "hotimg")) {
      (n == "img" ? normal : hot) = XmlHexToBytes(v);
    } else if (aHotspot && (n == "imgsource" || n == "hotimgsource")) {
      // A picture file may have any known format, so it is turned into bitmap data. Both ways then
      // lead to the same call below.
      if (std::unique_ptr<TZVGraphic> g = XmlLoadPictureFile(e, v))
        (n == "imgsource" ? normal : hot) = GlobalGraphicHandler().ToBitmap(*g)->Data();
    }
  }
  FinishRect(*b);
  if (aHotspot) {
    auto* h = static_cast<TZVHotspotItemInfo*>(b.get());
    // If the normal picture cannot be read, no list is made and the hot one is ignored as well.
    if (IZVImageList* list = XmlImageListFromBitmap(C.Style, normal)) {
      // The cast relies on XmlImageListFromBitmap returning a TZVXMLImageList.
      auto* own = static_cast<TZVXMLImageList*>(list);
      QImage hotImage;
      h->ImageList = list;
      h->ImageIndex = 0;
      // Both states show the same picture until a readable hot one is added as image 1.
      h->HotImageIndex = 0;
      if (!hot.isEmpty() && XmlImageFromBytes(hotImage, hot)) {
        own->Add(hotImage);
        h->HotImageIndex = 1;
      }
    }
  }
  Insert(std::move(b), e.Value);
}

// A control comes from the callback or, if that supplies none, from the class name and the data
// bytes. With neither, the item is dropped.
void TItemReader::ReadControl(const TXMLTag& e) {
  auto c = std::make_unique<TZVControlItemInfo>(&C.Data);
  c->ConvertToDifferentUnits(C.Style, TZVStyleUnits::zvstuPixels, C.Style.Units, false);
  c->ParaNo = C.Defaults.ParaNo;
  c->VAlign = C.Defaults.VAlign;
  QString className;
  QByteArray bytes;
  std::unique_ptr<TZVControlData> supplied;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    if (ReadRect(n, v, *c)) continue;
    if (n == "resizable") c->Resizable = XmlStrToInt(v) != 0;
    else if (n == "visible") c->Visible = XmlStrToInt(v) != 0;
    else if (n == "percentwidth") c->PercentWidth = XmlStrToInt(v);
    else if (n == "class") className = v;
    else if (n == "data") {
      // Receives the class name read so far, which is empty when "class" stands after "data".
      if (C.State.Callbacks.OnLoadControl)
        supplied = C.State.Callbacks.OnLoadControl(className, v, const_cast<TXMLTag&>(e));
      if (!supplied) bytes = XmlHexToBytes(v);
    }
  }
  FinishRect(*c);
  std::unique_ptr<TZVControlData> control = std::move(supplied);
  // Both parts are needed to build the control. OnAfterLoadControl is called on this path alone
  // and not for a control that the callback supplied.
  if (!control && !bytes.isEmpty() && !className.isEmpty()) {
    control = std::make_unique<TZVControlData>();
    LoadControlFromBytes(bytes, *control, className);
    if (C.State.Callbacks.OnAfterLoadControl) C.State.Callbacks.OnAfterLoadControl(*control);
  }
  if (!control) return;
  c->SetControl(std::move(control));
  Insert(std::move(c), e.Value);
}

void TItemReader::ReadMarker(const TXMLTag& e) {
  // Starts without a list, as -1 shows, so a marker lacking both "style" and "styleno" refers to
  // none.
  auto m = std::make_unique<TZVMarkerItemInfo>(&C.Data, -1, 0, 0, false);
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    if (ReadNonText(n, v, *m)) continue;
    if (n == "htmlimagesize") {
      if (v == QLatin1String("1")) m->Marker.NoHTMLImageSize = false;
      else if (v == QLatin1String("0")) m->Marker.NoHTMLImageSize = true;
    } else if (n == "style") m->Marker.ListNo = FindStyleByName(C.Style.ListStyles(), v);
    else if (n == "styleno") m->Marker.ListNo = XmlStrToIntDef(v, m->Marker.ListNo);
    else if (n == "level") m->Marker.Level = XmlStrToIntDef(v, m->Marker.Level);
    else if (n == "start") m->Marker.StartFrom = XmlStrToIntDef(v, m->Marker.StartFrom);
    else if (n == "usestart") XmlReadSwitch(v, m->Marker.Reset);
  }
  FinishPara(*m);
  // A negative number means no list and must skip the mapping, which would raise an error for it.
  if (m->Marker.ListNo >= 0) m->Marker.ListNo = MapEntry(C.State.ListMap, m->Marker.ListNo, "list style");
  Insert(std::move(m), e.Value);
}

void TItemReader::ReadTab(const TXMLTag& e) {
  auto t = std::make_unique<TZVTabItemInfo>(&C.Data);
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    if (ReadNonText(n, a.Value, *t)) continue;
    // A name is looked up in the target sheet and so needs no mapping; a number comes from the
    // file and does.
    if (n == "textstyle") t->TextStyleNo = TextFromName(a.Value, t->TextStyleNo);
    else if (n == "textstyleno")
      t->TextStyleNo = MapEntry(C.State.TextMap, XmlStrToIntDef(a.Value, t->TextStyleNo), "text style");
  }
  FinishPara(*t);
  Insert(std::move(t), e.Value);
}

// Documents inside items (cells, notes) nest as deep as the read limits allow; an item that holds
// documents counts one level whether or not the file gives them content.
int& NestingDepth() {
  // Lives outside the reader because every nested document creates a new one, and a member would
  // start again at 0. Being thread-local, it keeps loads on different threads from counting each
  // other's levels.
  static thread_local int depth = 0;
  return depth;
}

// Reads a nested document from its beginning with the same maps and callbacks. The defaults are
// passed on because the writer leaves out numbers equal to them inside cells and notes as well.
void TItemReader::LoadSub(TCustomZVData& aData, const TXMLTag& aContainer) {
  int position = 0;
  XmlLoadItems(aData, aContainer, C.State, position, &C.Defaults);
}

// Builds the grid from "rows" and "cols", applies the table's attributes and then fills the cells
// by position. The item is inserted last, so an error on the way leaves no half-read table in the
// document.
void TItemReader::ReadTable(const TXMLTag& e) {
  const TXMLAttr* rowsAttr = e.FindAttr("rows");
  const TXMLAttr* colsAttr = e.FindAttr("cols");
  // The grid is created before anything else, so a table lacking either size, or with one that is
  // not positive, is left out.
  if (!rowsAttr || !colsAttr) return;
  const int rows = XmlStrToIntDef(rowsAttr->Value, 0);
  const int cols = XmlStrToIntDef(colsAttr->Value, 0);
  if (rows <= 0 || cols <= 0) return;
  // Checked before the constructor allocates the grid, since both numbers come straight from the
  // file.
  vlx::rtl::CheckGridSize(rows, cols);
  // Stays in force until the function returns, so the cells read further down count as one level
  // deeper.
  vlx::rtl::TNestingGuard nesting(NestingDepth(), vlx::rtl::ReadLimits().MaxDocumentNesting);
  auto t = std::make_unique<TZVTableItemInfo>(rows, cols, &C.Data);
  t->ConvertToDifferentUnits(C.Style, TZVStyleUnits::zvstuPixels, C.Style.Units, false);
  // Carries a background picture from its class attribute to its data attribute. It serves the
  // table and then each cell in turn, which is why it is emptied once the data is read.
  std::unique_ptr<TZVGraphic> pendingGraphic;
  // Ignores case; any word it does not know means "color".
  auto borderStyle = [](const QString& v) {
    const QString lower = v.toLower();
    if (lower == QLatin1String("raised")) return TZVTableBorderStyle::zvtbRaised;
    if (lower == QLatin1String("lowered")) return TZVTableBorderStyle::zvtbLowered;
    if (lower == QLatin1String("raisedcolor")) return TZVTableBorderStyle::zvtbRaisedColor;
    if (lower == QLatin1String("loweredcolor")) return TZVTableBorderStyle::zvtbLoweredColor;
    return TZVTableBorderStyle::zvtbColor;
  };
  // Compares with case and keeps the current style for an unknown word.
  auto backStyle = [](const QString& v, TZVItemBackgroundStyle aKeep) {
    if (v == QLatin1String("color")) return TZVItemBackgroundStyle::zvbsColor;
    if (v == QLatin1String("stretch")) return TZVItemBackgroundStyle::zvbsStretched;
    if (v == QLatin1String("tile")) return TZVItemBackgroundStyle::zvbsTiled;
    if (v == QLatin1String("center")) return TZVItemBackgroundStyle::zvbsCentered;
    return aKeep;
  };
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    if (ReadNonText(n, v, *t)) continue;
    bool done = false;
    // Colour names are tried first and then the option names; done keeps a name from being used
    // twice.
    for (int i = 0; i < ZVTableColorCount && !done; ++i)
      if (n == kTableColorNames[i]) {
        t->FColors[i] = XmlTextToColor(v);
        done = true;
      }
    for (const TTableFlagName& f : kTableFlagNames)
      if (!done && n == f.Name) {
        // Starts from the present state, so a value that XmlReadSwitch leaves alone changes
        // nothing.
        bool on = t->FOptions.Contains(f.Option);
        XmlReadSwitch(v, on);
        t->FOptions.Set(f.Option, on);
        done = true;
      }
    if (done) continue;
    if (n == "rows" || n == "cols") continue;
    if (n == "width") {
      // Only a positive width is a length and gets converted. Zero and negative values have
      // another meaning and must keep their number.
      const int w = XmlStrToIntDef(v, t->FBestWidth);
      t->FBestWidth = w > 0 ? Length(QString::number(w)) : w;
    } else if (n == "opacity") t->FOpacity = XmlStrToInt(v);
    else if (n == "borderstyle") t->FBorderStyle = borderStyle(v);
    else if (n == "borderhspacing") t->FBorderHSpacing = Length(v);
    else if (n == "bordervspacing") t->FBorderVSpacing = Length(v);
    else if (n == "borderwidth") t->FBorderWidth = Length(v);
    else if (n == "cellborderstyle") t->FCellBorderStyle = borderStyle(v);
    else if (n == "cellborderwidth") t->FCellBorderWidth = Length(v);
    else if (n == "cellhspacing") t->FCellHSpacing = Length(v);
    else if (n == "cellhpadding") t->FCellHPadding = Length(v);
    else if (n == "cellvpadding") t->FCellVPadding = Length(v);
    else if (n == "cellvspacing") t->FCellVSpacing = Length(v);
    else if (n == "cellpadding") t->FCellHPadding = t->FCellVPadding = Length(v);
    else if (n == "houtermostrule") XmlReadSwitch(v, t->FHOutermostRule);
    else if (n == "voutermostrule") XmlReadSwitch(v, t->FVOutermostRule);
    else if (n == "hrulewidth") t->FHRuleWidth = Length(v);
    else if (n == "vrulewidth") t->FVRuleWidth = Length(v);
    else if (n == "cellselect") {
      // Inverted against the option, as in WriteTable; a value other than "1" or "0" leaves it
      // alone.
      if (v == QLatin1String("1")) t->FOptions.Exclude(TZVTableOption::zvtoNoCellSelect);
      else if (v == QLatin1String("0")) t->FOptions.Include(TZVTableOption::zvtoNoCellSelect);
    } else if (n == "printhalftoneborders" || n == "printsplitrows" || n == "printwhiteback") {
      const TZVTablePrintOption o = n == "printhalftoneborders" ? TZVTablePrintOption::zvtoHalftoneBorders
                                    : n == "printsplitrows"     ? TZVTablePrintOption::zvtoRowsSplit
                                                                : TZVTablePrintOption::zvtoWhiteBackground;
      bool on = t->FPrintOptions.Contains(o);
      XmlReadSwitch(v, on);
      t->FPrintOptions.Set(o, on);
    } else if (n == "textsavecolsep") t->FTextColSeparator = v;
    else if (n == "textsaverowsep") t->FTextRowSeparator = v;
    else if (n == "headerrowcount") t->SetHeadingRowCount(XmlStrToIntDef(v, t->HeadingRowCount()));
    else if (n == "rowbandsize") t->SetRowBandSize(XmlStrToIntDef(v, t->RowBandSize()));
    else if (n == "colbandsize") t->SetColBandSize(XmlStrToIntDef(v, t->ColBandSize()));
    else if (n == "imagefilename") t->FBackgroundImageFileName = v;
    else if (n == "backstyle") t->SetBackgroundStyleDirect(backStyle(v, t->BackgroundStyle()));
    else if (n == "backimgclass") {
      const TZVGraphicClass* cls = GlobalGraphicHandler().GetGraphicClass(v);
      pendingGraphic = cls ? TZVGraphicHandler::CreateGraphic(cls) : nullptr;
    } else if (n == "backimg") {
      // Data without a preceding, known class has nothing to be loaded into and is ignored.
      if (pendingGraphic && pendingGraphic->LoadFromBytes(XmlHexToBytes(v)))
        t->SetBackgroundImage(pendingGraphic.get());
      pendingGraphic.reset();
    } else if (n == "backimgsource") {
      if (std::unique_ptr<TZVGraphic> g = XmlLoadPictureFile(e, v)) t->SetBackgroundImage(g.get());
    } else {
      // Names not matched so far may still be one of the visible-border switches.
      XmlReadVisibleBorders(n, v, t->VisibleBorders());
    }
  }
  // Ignores case, and an unknown word gives the default alignment.
  auto cellVAlign = [](const QString& v) {
    const QString lower = v.toLower();
    for (int i = 0; i < 4; ++i)
      if (lower == QLatin1String(kCellVAlign[i])) return static_cast<TZVCellVAlign>(i);
    return TZVCellVAlign::zvcVDefault;
  };
  // The row number is the position among all children, not among the "row" elements. WriteTable
  // adds nothing but rows, which keeps the two equal.
  for (int r = 0; r < e.Items.Count(); ++r) {
    const TXMLTag* re = e.Items.Get(r);
    if (XMLLower(re->Name) != "row") continue;
    // More rows than "rows" announced raise an error, since the grid has no place for them;
    // surplus cells are treated alike.
    if (r >= rows) throw EZediVeruXMLError(QStringLiteral("The table has no row %1").arg(r));
    TZVTableRow* row = t->Rows().Get(r);
    for (const TXMLAttr& a : re->Attr) {
      const QByteArray n = XMLLower(a.Name);
      if (n == "valign") row->VAlign = cellVAlign(a.Value);
      else if (n == "pagebreakbefore") row->PageBreakBefore = DefaultSwitch(a.Value);
      else if (n == "keeptogether") row->KeepTogether = DefaultSwitch(a.Value);
    }
    for (int c = 0; c < re->Items.Count(); ++c) {
      const TXMLTag* ce = re->Items.Get(c);
      if (XMLLower(ce->Name) != "cell") continue;
      if (c >= cols) throw EZediVeruXMLError(QStringLiteral("The table row %1 has no cell %2").arg(r).arg(c));
      TZVTableCellData* cell = row->Get(c);
      if (!cell) continue;  // covered by a merge
      // Gathered first and applied after the loop, when both spans are known.
      int rowSpan = 1, colSpan = 1;
      for (const TXMLAttr& a : ce->Attr) {
        const QByteArray n = XMLLower(a.Name);
        const QString& v = a.Value;
        if (n == "rowspan") rowSpan = XmlStrToIntDef(v, rowSpan);
        else if (n == "colspan") colSpan = XmlStrToIntDef(v, colSpan);
        else if (n == "height") cell->BestHeight = Length(v);
        else if (n == "width") {
          const int w = XmlStrToInt(v);
          cell->BestWidth = w > 0 ? Length(QString::number(w)) : w;
        } else if (n == "color") cell->Color = XmlTextToColor(v);
        else if (n == "opacity") cell->Opacity = XmlStrToInt(v);
        else if (n == "bordercolor") cell->BorderColor = XmlTextToColor(v);
        else if (n == "borderlightcolor") cell->BorderLightColor = XmlTextToColor(v);
        else if (n == "hint") cell->Hint = v;
        else if (n == "valign") cell->VAlign = cellVAlign(v);
        else if (n == "rotation") {
          // The loop compares the first three words only, so "270" and any unknown value end up
          // here.
          cell->Rotation = TZVDocRotation::zvrot270;
          for (int i = 0; i < 3; ++i)
            if (v == QLatin1String(kRotation[i])) cell->Rotation = static_cast<TZVDocRotation>(i);
        } else if (n == "backstyle") cell->SetBackgroundStyle(backStyle(v, cell->BackgroundStyle()));
        else if (n == "imagefilename") cell->BackgroundImageFileName = v;
        else if (n == "backimgclass") {
          const TZVGraphicClass* cls = GlobalGraphicHandler().GetGraphicClass(v);
          pendingGraphic = cls ? TZVGraphicHandler::CreateGraphic(cls) : nullptr;
        } else if (n == "backimg") {
          if (pendingGraphic && pendingGraphic->LoadFromBytes(XmlHexToBytes(v)))
            cell->SetBackgroundImage(pendingGraphic.get());
          pendingGraphic.reset();
        } else if (n == "backimgsource") {
          if (std::unique_ptr<TZVGraphic> g = XmlLoadPictureFile(*ce, v)) cell->SetBackgroundImage(g.get());
        } else {
          XmlReadVisibleBorders(n, v, cell->VisibleBorders());
        }
      }
      // Spans are cut to the grid: in the last of 4 columns, a colspan of 5 becomes 1.
      colSpan = std::clamp(colSpan, 1, cols - c);
      rowSpan = std::clamp(rowSpan, 1, rows - r);
      // Merging comes before the content is read, and the places it covers are skipped by the null
      // test above when their own elements come up.
      if ((colSpan > 1 || rowSpan > 1) && t->Rows().CanMergeCells(r, c, colSpan, rowSpan, true))
        t->Rows().MergeCells(r, c, colSpan, rowSpan, true, false);
      // Removes what the cell holds so far, so that the file's items are its only content.
      cell->Clear();
      LoadSub(*cell, *ce);
      // A cell must not stay without items; an empty one gets a single line in the default styles.
      if (cell->ItemCount() == 0) cell->EmptyToOneLine(C.Defaults.StyleNo, C.Defaults.ParaNo);
    }
  }
  pendingGraphic.reset();
  FinishPara(*t);
  // With child elements present the table's own text is what stands before the first of them;
  // without any it is the element's value.
  Insert(std::move(t), e.Items.Count() > 0 ? e.LeadingText : e.Value);
}

// Reads labels, fields, sequences and notes, whose attributes largely overlap. The three casts
// below tell which groups of attributes apply to the item.
void TItemReader::ReadLabelKind(const TXMLTag& e, const QByteArray& aName) {
  std::unique_ptr<TCustomZVItemInfo> item;
  if (aName == "label") item = std::make_unique<TZVLabelItemInfo>(&C.Data);
  else if (aName == "pagenumber") item = std::make_unique<TZVPageNumberItemInfo>(&C.Data);
  else if (aName == "pagecount") item = std::make_unique<TZVPageCountItemInfo>(&C.Data);
  else if (aName == "seq") item = std::make_unique<TZVSeqItemInfo>(&C.Data);
  else if (aName == "footnote") item = std::make_unique<TZVFootnoteItemInfo>(&C.Data);
  else if (aName == "endnote") item = std::make_unique<TZVEndnoteItemInfo>(&C.Data);
  else if (aName == "noteref") item = std::make_unique<TZVNoteReferenceItemInfo>(&C.Data);
  else if (aName == "sidenote") item = std::make_unique<TZVSidenoteItemInfo>(&C.Data);
  else if (aName == "textbox") item = std::make_unique<TZVTextBoxItemInfo>(&C.Data);
  if (!item) return;
  // Optional because only notes hold a document. It stands at function level so that it is still
  // active when the children are read below.
  std::optional<vlx::rtl::TNestingGuard> nesting;
  if (dynamic_cast<TCustomZVNoteItemInfo*>(item.get()))
    nesting.emplace(NestingDepth(), vlx::rtl::ReadLimits().MaxDocumentNesting);
  item->ConvertToDifferentUnits(C.Style, TZVStyleUnits::zvstuPixels, C.Style.Units, false);
  auto* label = dynamic_cast<TZVLabelItemInfo*>(item.get());
  auto* seq = dynamic_cast<TZVSeqItemInfo*>(item.get());
  auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(item.get());
  const bool textBox = aName == "textbox";
  // The default alignment goes in before the attributes, so "valign" can override it.
  if (label) label->VAlign = C.Defaults.VAlign;
  for (const TXMLAttr& a : e.Attr) {
    const QByteArray n = XMLLower(a.Name);
    const QString& v = a.Value;
    // Mirrors the writer, which gives a text box none of the label attributes.
    if (textBox) {
      ReadNonText(n, v, *item);
      continue;
    }
    if (label ? ReadRect(n, v, *label) : ReadNonText(n, v, *item)) continue;
    if (!label) continue;
    if (n == "textstyle") label->SetTextStyleNo(TextFromName(v, label->TextStyleNo()));
    else if (n == "textstyleno")
      label->SetTextStyleNo(MapEntry(C.State.TextMap, XmlStrToIntDef(v, label->TextStyleNo()), "text style"));
    else if (n == "minwidth") label->SetMinWidth(Length(v));
    else if (n == "removeinternalleading") label->RemoveInternalLeading = DefaultSwitch(v);
    else if (n == "removespacebelow") XmlReadSwitch(v, label->RemoveSpaceBelow);
    else if (n == "alignment") {
      if (v == QLatin1String("left")) label->SetAlignment(TAlignment::taLeftJustify);
      else if (v == QLatin1String("right")) label->SetAlignment(TAlignment::taRightJustify);
      else if (v == QLatin1String("center")) label->SetAlignment(TAlignment::taCenter);
    } else if (n == "protectstyle") XmlReadSwitch(v, label->ProtectTextStyleNo);
    else if (n == "text" && (aName == "label" || aName == "pagenumber" || aName == "pagecount" || aName == "seq"))
      label->SetText(v);
    else if (seq && (n == "reset")) XmlReadSwitch(v, seq->Reset);
    else if (seq && n == "startfrom") seq->StartFrom = XmlStrToIntDef(v, seq->StartFrom);
    else if (seq && n == "format") seq->FormatString = v;
    else if (seq && !note && n == "seqname") seq->SeqName = v;
    else if (seq && !note && n == "numbertype") {
      // The word's position is the number type. An unknown word leaves the type as it was.
      for (int i = 0; i < 5; ++i)
        if (v == QLatin1String(kSeqTypes[i])) seq->SetNumberTypeOrdinal(i);
    } else if (aName == "pagenumber" && n == "numbertype") {
      for (int i = 0; i < 7; ++i)
        if (v == QLatin1String(kPageTypes[i])) static_cast<TZVPageNumberItemInfo*>(item.get())->NumberTypeOrdinal = i;
    }
  }
  if (note) {
    // The first "document" replaces the new note's initial content. Footnotes and endnotes ignore
    // any further one, while sidenote kinds read it into the same note.
    bool first = true;
    for (const auto& child : e.Items) {
      const QByteArray n = XMLLower(child->Name);
      if (n == "document" && (first || dynamic_cast<TZVSidenoteItemInfo*>(note))) {
        if (first) note->Document().Clear();
        LoadSub(note->Document(), *child);
        first = false;
      } else if (auto* box = dynamic_cast<TZVSidenoteItemInfo*>(note);
                 box && (n == "boxposition" || n == "boxproperties")) {
        // Takes the file's units along, because lengths in the box elements are converted there.
        XmlReadBox(*child, *box, C.Style, C.State.FileUnits);
      }
    }
  }
  FinishPara(*item);
  // A note's own text stands before its "document" child.
  Insert(std::move(item), e.Items.Count() > 0 ? e.LeadingText : e.Value);
}

// Reads the children in order and hands each to the method for its kind. Names are compared in
// lower case, and an element nobody knows is offered to the callback or skipped.
void TItemReader::ReadChildren(const TXMLTag& aContainer) {
  for (const auto& child : aContainer.Items) {
    const QByteArray n = XMLLower(child->Name);
    if (n == "pagebreak") {
      // The break belongs to the item that comes next, which does not exist yet, so it is only
      // noted here.
      C.PendingPageBreak = true;
      continue;
    }
    if (n == "utext" || n == "text") ReadText(*child);
    else if (n == "check") ReadCheck(*child);
    else if (n == "image") ReadPicture(*child, false);
    else if (n == "hotimage") ReadPicture(*child, true);
    else if (n == "break") ReadBreak(*child);
    else if (n == "bullet") ReadBullet(*child, false);
    else if (n == "hotspot") ReadBullet(*child, true);
    else if (n == "control") ReadControl(*child);
    else if (n == "marker") ReadMarker(*child);
    else if (n == "tab") ReadTab(*child);
    else if (n == "table") ReadTable(*child);
    else if (n == "label" || n == "pagenumber" || n == "pagecount" || n == "seq" || n == "footnote" || n == "endnote" ||
             n == "noteref" || n == "sidenote" || n == "textbox")
      ReadLabelKind(*child, n);
    else if (n == "default") ApplyDefault(*child);
    else if (n == "linebreak") {
    } else if (C.State.Callbacks.OnUnknownTag) {
      // The callback's insertion is recognised by the changed item count, and the position moves
      // on by one. A callback should therefore insert no more than one item for a tag.
      const int before = C.Data.ItemCount();
      C.State.Callbacks.OnUnknownTag(*child, C.Data, C.Position);
      if (C.Data.ItemCount() != before) ++C.Position;
    }
    // After "pagebreak" and "utext" the text has just been inserted, so Position - 1 is the item
    // that gets the break. A "linebreak" in between creates no item and leaves the break waiting.
    if (C.PendingPageBreak && C.Position > 0 && n != "linebreak") {
      C.Data.GetItem(C.Position - 1)->SetPageBreakBefore(true);
      C.PendingPageBreak = false;
    }
  }
}

}  // namespace

int XmlLoadItems(TCustomZVData& aData, const TXMLTag& aContainer, const TXmlLoadState& aState, int& aPosition,
                 VUvazIrovXMLStyle* aDefaults) {
  // Used when no defaults are handed in, which marks a document read on its own rather than inside
  // an item.
  VUvazIrovXMLStyle own;
  TZVStyle* style = aData.GetZVStyle();
  if (!style) throw EZediVeruXMLError(QStringLiteral("The document has no style sheet"));
  // The context refers to aPosition directly, so the caller sees how far reading came even if an
  // exception ends it.
  TLoadContext context{aData, aState, *style, aDefaults ? *aDefaults : own, aPosition};
  TItemReader reader(context);
  // Applied before the first item, wherever the element stands. A nested document skips this, as
  // its defaults come from the outer one.
  if (!aDefaults)
    if (const TXMLTag* d = aContainer.FindChild("default")) reader.ApplyDefault(*d);
  reader.ReadChildren(aContainer);
  // Counts the items of this container; those inside cells and notes are counted by their own
  // calls.
  return context.Inserted;
}

}  // namespace vlx::formats::xml
