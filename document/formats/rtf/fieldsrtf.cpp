/*
 * Writes the items that are more than plain text (labels, sequences, page fields, notes,
 * sidenotes, text boxes and formulas) as RTF. RegisterRTFFieldItemKinds ties each item style
 * number to a save procedure and, where the item brings colours or a nested document, to a
 * procedure that collects them into the RTF tables. A save procedure casts the item to its class
 * and writes straight to the stream of the shared context, whose document type decides whether
 * notes and boxes are written at all. Notes and boxes save their inner document into the same
 * stream with the same saving data. A sidenote and the references to it meet through a bookmark
 * name built from the sidenote's index.
 */
#include "document/formats/rtf/fieldsrtf.h"

#include <QBuffer>
#include <cmath>

#include "document/formats/rtf/rtfescape.h"
#include "document/formats/rtf/rtfitems.h"
#include "document/formats/rtf/rtfpictures.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvbox.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvmath.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The context holds the document as const; the cast lets the model's accessors be called on it.
// The procedures here use the result for reading only, and new ones should keep to that.
TCustomZVData& DataOf(const TZVRTFItemContext& c) { return const_cast<TCustomZVData&>(c.Data); }
// Can be null, so SaveBox and SaveMath test the result and fall back to fixed conversions or raw
// values.
TZVStyle* FieldStyleOf(const TZVRTFItemContext& c) { return DataOf(c).GetZVStyle(); }

QByteArray Num(long long aValue) { return QByteArray::number(aValue); }

bool DuplicateUnicode(const TZVRTFItemContext& c) {
  return RTFOptionsOf(DataOf(c)).Contains(TZVRTFOption::zvrtfDuplicateUnicode);
}

// A negative style number stands for no text style and takes the document's default code page.
TZVCodePage CodePageOf(const TZVRTFItemContext& c, std::int32_t aTextStyleNo) {
  return aTextStyleNo >= 0 ? DataOf(c).GetStyleCodePage(aTextStyleNo) : DataOf(c).GetDefaultCodePage();
}

// The text of a label in the code page of its resolved text style.
QByteArray LabelText(const TZVLabelItemInfo& aLabel, const QString& aText, const TZVRTFItemContext& c) {
  // The style is resolved here, not read from a field, and may come out negative, which CodePageOf
  // accepts.
  const std::int32_t no = const_cast<TZVLabelItemInfo&>(aLabel).ResolveTextStyle();
  return MakeRtfStrEx(aText, CodePageOf(c, no), DuplicateUnicode(c), false, false, false);
}

// For text with no label style behind it, such as a sequence name or a page number; hence the
// default code page, where LabelText uses that of the style.
QByteArray FieldText(const QString& aText, const TZVRTFItemContext& c) {
  return MakeRtfStrEx(aText, DataOf(c).GetDefaultCodePage(), DuplicateUnicode(c), false, false, false);
}

// An item inside hidden content counts as hidden even when its own flag is clear.
bool IsHidden(const TZVNonTextItemInfo& aItem, const TZVRTFItemContext& c) { return aItem.Hidden || c.HiddenParent; }

void SaveLabel(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& label = static_cast<const TZVLabelItemInfo&>(aItem);
  bool hidden, border;
  // Sets both flags; the closing call must get the same values so that it ends exactly the groups
  // opened here.
  WriteRtfItemBorderOpen(label, c, hidden, border);
  // A space ends the control word before the text.
  if (hidden || border) c.Stream.WriteBytes(" ");
  c.Stream.WriteBytes(LabelText(label, label.Text(), c));
  WriteRtfItemBorderClose(c, hidden, border);
}

// Four backslashes in the source are two in the file, which is RTF's escape for one, so the field
// instruction reads \* roman. Other number types give no switch, and the field then counts in its
// default Arabic digits.
QByteArray SeqNumberingSwitch(int aNumberType) {
  switch (static_cast<TZVSeqType>(aNumberType)) {
    case TZVSeqType::zvseqLowerAlpha: return " \\\\* alphabetic";
    case TZVSeqType::zvseqUpperAlpha: return " \\\\* ALPHABETIC";
    case TZVSeqType::zvseqLowerRoman: return " \\\\* roman";
    case TZVSeqType::zvseqUpperRoman: return " \\\\* ROMAN";
    default: return {};
  }
}

// The SEQ field of a sequence (also the mark of a sidenote).
void WriteSeqField(const TZVSeqItemInfo& aSeq, TZVRTFItemContext& c) {
  // The mask keeps the low seven bits of the ordinal, so 0x83 is looked up as 3. A lower Roman
  // sequence "fig" restarted at 5 yields the instruction SEQ fig \* roman \r 5 \* MERGEFORMAT. The
  // result group holds the text already computed, for readers that don't recalculate fields.
  c.Stream.WriteBytes("{\\field{\\*\\fldinst {SEQ " + FieldText(aSeq.SeqName, c) +
                      SeqNumberingSwitch(aSeq.NumberTypeOrdinal() & 0x7F) +
                      (aSeq.Reset ? " \\\\r " + Num(aSeq.StartFrom) : QByteArray()) +
                      " \\\\* MERGEFORMAT }}{\\fldrslt {" + LabelText(aSeq, aSeq.Text(), c) + "}}}");
}

void SaveSeq(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& seq = static_cast<const TZVSeqItemInfo&>(aItem);
  const bool hidden = IsHidden(seq, c);
  // No space is needed after \v, since the brace that opens the field ends the control word.
  if (hidden) c.Stream.WriteBytes("{\\v");
  WriteSeqField(seq, c);
  if (hidden) c.Stream.WriteBytes("}");
}

// Serves both page number and page count; StyleNo picks PAGE or NUMPAGES. The real values aren't
// known while saving, so the result group holds a placeholder, page 1 in the field's own number
// format or a question mark, until the reader updates the field.
void SavePageNumber(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& f = static_cast<const TCustomZVPageNumberItemInfo&>(aItem);
  const bool hidden = IsHidden(f, c);
  const QByteArray sw = PageNumberTypeFieldSwitch(f.NumberTypeOrdinal, true).toLatin1();
  if (hidden) c.Stream.WriteBytes("{\\v");
  if (f.StyleNo == zvsPageNumber)
    c.Stream.WriteBytes("{\\field\\fldedit{\\*\\fldinst {PAGE " + sw + " \\\\* MERGEFORMAT }}{\\fldrslt {" +
                        FieldText(f.FormatPageNumber(1), c) + "}}}");
  else c.Stream.WriteBytes("{\\field\\fldedit{\\*\\fldinst {NUMPAGES " + sw + " \\\\* MERGEFORMAT }}{\\fldrslt {?}}}");
  if (hidden) c.Stream.WriteBytes("}");
}

// The content of a note as a sub-document of the same save.
void WriteContent(const TCustomZVNoteItemInfo& aNote, TZVRTFItemContext& c, TZVRTFDocType aDocType, bool aHidden) {
  // Without saving data nothing is written, but the callers still close their groups, so the note
  // or box is left empty and the braces stay balanced.
  if (!c.SavingData) return;
  SaveRTFToStream(aNote.Document(), c.Stream, false, 0, clNone, *c.SavingData, aDocType, false, aHidden);
}

TZVRTFDocType SubDocType(const TCustomZVNoteItemInfo& aNote) {
  switch (aNote.SubDocKind()) {
    case TZVSubDocKind::zvsdkSidenote: return TZVRTFDocType::zvrtfdtSidenote;
    case TZVSubDocKind::zvsdkTextBox: return TZVRTFDocType::zvrtfdtTextBox;
    default: return TZVRTFDocType::zvrtfdtNote;
  }
}

void SaveFootOrEndnote(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  // Inside notes, boxes, headers and footers the item is dropped whole, its mark included.
  if (c.DocType != TZVRTFDocType::zvrtfdtMain) return;
  const auto& note = static_cast<const TZVFootOrEndnoteItemInfo&>(aItem);
  const bool hidden = IsHidden(note, c);
  if (hidden) c.Stream.WriteBytes("{\\v");
  // A custom mark goes out as literal text; otherwise \chftn lets the reader number the note. The
  // brace of the \footnote group ends that control word.
  c.Stream.WriteBytes(note.HasCustomMark() ? LabelText(note, note.Text(), c) : QByteArray("\\chftn"));
  c.Stream.WriteBytes("{\\footnote" + note.GetRTFNoteKind());
  WriteContent(note, c, SubDocType(note), hidden);
  c.Stream.WriteBytes("}");
  if (hidden) c.Stream.WriteBytes("}");
}

// Besides the item's border colour, walks the note's inner document, so that what only the note
// uses also gets into the tables its saved text refers to by index.
void FillNote(const TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables, TZVIntegerList* aCounts,
              const TCustomZVData& aData) {
  FillRtfItemBorderColor(aItem, aTables, aCounts, aData);
  FillRTFTables(static_cast<const TCustomZVNoteItemInfo&>(aItem).Document(), aTables, aCounts);
}

void SaveNoteReference(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  const auto& ref = static_cast<const TZVNoteReferenceItemInfo&>(aItem);
  const bool hidden = IsHidden(ref, c);
  // Inside a footnote or endnote the reference is the automatic number itself. The space in the
  // visible form ends the control word; in the hidden form the closing brace does.
  if (c.DocType == TZVRTFDocType::zvrtfdtNote) {
    c.Stream.WriteBytes(hidden ? "{\\v\\chftn}" : "\\chftn ");
    return;
  }
  const TCustomZVNoteItemInfo* owner = ref.OwnerNote();
  // In other document types, or when the reference has no owning note, nothing is written.
  if (c.DocType != TZVRTFDocType::zvrtfdtSidenote || !owner) return;
  if (hidden) c.Stream.WriteBytes("{\\v");
  // The target must match the bookmark SaveBox puts around the sidenote's SEQ field. Both build it
  // from IndexInDocumentList, so index 2 gives _sidenote2 on both sides.
  c.Stream.WriteBytes("{\\field{\\*\\fldinst REF _sidenote" + Num(owner->IndexInDocumentList()) + "}{\\fldrslt " +
                      LabelText(ref, owner->GetNoteText(), c) + "}}");
  if (hidden) c.Stream.WriteBytes("}");
}

// One shape property: Sp("shapeType", 202) gives {\sp{\sn shapeType}{\sv 202}}.
QByteArray Sp(const char* aName, long long aValue) {
  return QByteArray("{\\sp{\\sn ") + aName + "}{\\sv " + Num(aValue) + "}}";
}

// SaveBox asks for this code only when the width isn't absolute, so 0 stands for the relative
// types not listed.
int RelWidthCode(TZVBoxWidthType aType) {
  switch (aType) {
    case TZVBoxWidthType::zvbwtRelPage: return 1;
    case TZVBoxWidthType::zvbwtRelLeftMargin: return 2;
    case TZVBoxWidthType::zvbwtRelRightMargin: return 3;
    case TZVBoxWidthType::zvbwtRelInnerMargin: return 4;
    case TZVBoxWidthType::zvbwtRelOuterMargin: return 5;
    default: return 0;
  }
}

// Absolute and automatic heights are sorted out by SaveBox before the call; 0 covers the remaining
// relative types.
int RelHeightCode(TZVBoxHeightType aType) {
  switch (aType) {
    case TZVBoxHeightType::zvbhtRelPage: return 1;
    case TZVBoxHeightType::zvbhtRelTopMargin: return 2;
    case TZVBoxHeightType::zvbhtRelBottomMargin: return 3;
    default: return 0;
  }
}

int HAnchorCode(TZVHorizontalAnchor aAnchor) {
  switch (aAnchor) {
    case TZVHorizontalAnchor::zvhanMainTextArea: return 0;
    case TZVHorizontalAnchor::zvhanPage: return 1;
    case TZVHorizontalAnchor::zvhanCharacter: return 3;
    case TZVHorizontalAnchor::zvhanLeftMargin: return 4;
    case TZVHorizontalAnchor::zvhanRightMargin: return 5;
    case TZVHorizontalAnchor::zvhanInnerMargin: return 6;
    case TZVHorizontalAnchor::zvhanOuterMargin: return 7;
  }
  return 0;
}

int VAnchorCode(TZVVerticalAnchor aAnchor, TZVFloatPositionKind aKind) {
  switch (aAnchor) {
    case TZVVerticalAnchor::zvvanMainTextArea: return 0;
    case TZVVerticalAnchor::zvvanPage: return 1;
    // An aligned box is placed against the line (3), like the line anchor; other kinds of position
    // count from the paragraph (2).
    case TZVVerticalAnchor::zvvanParagraph: return aKind == TZVFloatPositionKind::zvfpkAlignment ? 3 : 2;
    case TZVVerticalAnchor::zvvanLine: return 3;
    case TZVVerticalAnchor::zvvanTopMargin: return 4;
    case TZVVerticalAnchor::zvvanBottomMargin: return 5;
  }
  return 0;
}

int LineStyleCode(TZVBorderStyle aStyle) {
  switch (aStyle) {
    case TZVBorderStyle::zvbDouble: return 1;
    case TZVBorderStyle::zvbThickOutside: return 2;
    case TZVBorderStyle::zvbThickInside: return 3;
    case TZVBorderStyle::zvbTriple: return 4;
    default: return 0;
  }
}

// Divides by 100 and rounds halves away from zero: 12345 gives 123, 12350 gives 124.
long long Percent100(std::int32_t aValue) { return std::lround(aValue / 100.0); }

// Builds the shape's whole prefix in one string, writes it, streams the content and then closes
// the groups. Position and size go out twice: as a plain rectangle with coarse frames, and as
// shape properties that carry the exact anchor, alignment and percentages.
void SaveBox(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  if (c.DocType != TZVRTFDocType::zvrtfdtMain && c.DocType != TZVRTFDocType::zvrtfdtHeaderFooter) return;
  const auto& box = static_cast<const TZVSidenoteItemInfo&>(aItem);
  const TZVStyle* style = FieldStyleOf(c);
  // Without a style the values count as pixels at 96 per inch: 1440 / 96 = 15 twips, and 914400 /
  // 96 = 9525 EMU in the next line.
  auto twips = [style](std::int32_t v) -> long long { return style ? style->GetAsTwips(v) : v * 15LL; };
  auto emu = [style](std::int32_t v) -> long long { return style ? style->GetAsEMU(v) : v * 9525LL; };
  const TZVBoxProperties& p = box.BoxProperties;
  const TZVBoxPosition& pos = box.BoxPosition;
  const int index = box.IndexInDocumentList();
  // A sidenote leaves its numbered mark in the text, bookmarked for the REF fields of
  // SaveNoteReference. A text box has no mark.
  if (box.StyleNo != zvsTextBox) {
    c.Stream.WriteBytes("{\\*\\bkmkstart _sidenote" + Num(index) + "}");
    WriteSeqField(box, c);
    c.Stream.WriteBytes("{\\*\\bkmkend _sidenote" + Num(index) + "}");
  }
  // 1, 2: the shape's rectangle in twips.
  const bool absH = pos.HorizontalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition;
  const bool absV = pos.VerticalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition;
  // Only an absolute offset enters the rectangle. Aligned and percentage positions leave 0 here
  // and are given by the properties under 9.
  const long long l = absH ? twips(pos.HorizontalOffset) : 0;
  const long long w = p.WidthType == TZVBoxWidthType::zvbwtAbsolute ? twips(p.Width) : 0;
  const long long t = absV ? twips(pos.VerticalOffset) : 0;
  // An automatic height gets a provisional 1500 twips, and fFitShapeToText below lets the reader
  // fit it. A relative height gives 0, which leaves out \shpbottom.
  const long long h = p.HeightType == TZVBoxHeightType::zvbhtAbsolute ? twips(p.Height)
                      : p.HeightType == TZVBoxHeightType::zvbhtAuto   ? 1500
                                                                      : 0;
  QByteArray s = "{\\shp{\\*\\shpinst\\shpleft" + Num(l);
  // The right edge is an absolute coordinate, not a width: left 720 and width 1440 give
  // \shpright2160.
  if (w > 0) s += "\\shpright" + Num(l + w);
  s += "\\shptop" + Num(t);
  if (h > 0) s += "\\shpbottom" + Num(t + h);
  // 3, 4: header or not, the reference frames.
  s += c.DocType == TZVRTFDocType::zvrtfdtHeaderFooter ? "\\shpfhdr1" : "\\shpfhdr0";
  s += pos.HorizontalAnchor == TZVHorizontalAnchor::zvhanPage ||
               pos.HorizontalAnchor == TZVHorizontalAnchor::zvhanLeftMargin
           ? "\\shpbxpage"
           : "\\shpbxcolumn";
  // Tells readers that know posrelh to use it instead of the coarse frame just written;
  // \shpbyignore does the same for posrelv.
  s += "\\shpbxignore";
  switch (pos.VerticalAnchor) {
    case TZVVerticalAnchor::zvvanLine:
    case TZVVerticalAnchor::zvvanParagraph: s += "\\shpbypara"; break;
    case TZVVerticalAnchor::zvvanMainTextArea: s += "\\shpbymargin"; break;
    default: s += "\\shpbypage"; break;
  }
  s += "\\shpbyignore";
  // 5, 6: wrapping and the text-box shape.
  s += "\\shpwr3\\shpfblwtxt" + Num(box.IsBehindText() ? 1 : 0);
  s += Sp("shapeType", 202);
  // 7: padding in EMU.
  const TZVRect& pad = p.Background.BorderOffsets();
  s += Sp("dxTextLeft", emu(pad.Left())) + Sp("dyTextTop", emu(pad.Top())) + Sp("dxTextRight", emu(pad.Right())) +
       Sp("dyTextBottom", emu(pad.Bottom()));
  // 8: relative sizes.
  if (p.WidthType != TZVBoxWidthType::zvbwtAbsolute)
    s += Sp("sizerelh", RelWidthCode(p.WidthType)) + Sp("pctHoriz", Percent100(p.Width));
  if (p.HeightType == TZVBoxHeightType::zvbhtAuto) s += Sp("fFitShapeToText", 1);
  else if (p.HeightType != TZVBoxHeightType::zvbhtAbsolute)
    s += Sp("sizerelv", RelHeightCode(p.HeightType)) + Sp("pctVert", Percent100(p.Height));
  // 9: the position.
  s += Sp("fLayoutInCell", pos.RelativeToCell ? 1 : 0) + Sp("fBehindDocument", box.IsBehindText() ? 1 : 0) +
       Sp("posrelh", HAnchorCode(pos.HorizontalAnchor)) +
       Sp("posrelv", VAnchorCode(pos.VerticalAnchor, pos.VerticalPositionKind));
  switch (pos.HorizontalPositionKind) {
    case TZVFloatPositionKind::zvfpkAbsPosition: s += Sp("posh", 0); break;
    // 0 means an absolute position, so alignments start at 1. The code is the enumerator's ordinal
    // plus one, which makes the order of the alignment enumerations part of the file format.
    case TZVFloatPositionKind::zvfpkAlignment: s += Sp("posh", int(pos.HorizontalAlignment) + 1); break;
    case TZVFloatPositionKind::zvfpkPercentPosition:
      // A percentage has no meaning against a character, so no position property is written then;
      // the vertical case treats line and paragraph anchors alike.
      if (pos.HorizontalAnchor != TZVHorizontalAnchor::zvhanCharacter)
        s += Sp("pctHorizPos", Percent100(pos.HorizontalOffset));
      break;
  }
  switch (pos.VerticalPositionKind) {
    case TZVFloatPositionKind::zvfpkAbsPosition: s += Sp("posv", 0); break;
    case TZVFloatPositionKind::zvfpkAlignment: s += Sp("posv", int(pos.VerticalAlignment) + 1); break;
    case TZVFloatPositionKind::zvfpkPercentPosition:
      if (pos.VerticalAnchor != TZVVerticalAnchor::zvvanLine && pos.VerticalAnchor != TZVVerticalAnchor::zvvanParagraph)
        s += Sp("pctVertPos", Percent100(pos.VerticalOffset));
      break;
  }
  // 10, 11: fill and line.
  if (p.Background.Color() == clNone) s += Sp("fFilled", 0);
  else s += Sp("fFilled", 1) + Sp("fillColor", ColorToRGB(p.Background.Color()));
  // A border needs a style, a width and a colour to be drawn. Otherwise fLine is written as 0
  // explicitly, because a shape has a line by default.
  if (p.Border.Style() != TZVBorderStyle::zvbNone && p.Border.Width() != 0 && p.Border.Color() != clNone)
    s += Sp("fLine", 1) + Sp("lineStyle", LineStyleCode(p.Border.Style())) +
         Sp("lineColor", ColorToRGB(p.Border.Color())) + Sp("lineWidth", emu(p.Border.GetTotalWidth()));
  else s += Sp("fLine", 0);
  // 12: the content.
  s += "{\\shptxt";
  // Must come before WriteContent, which writes to the stream directly; text still held in the
  // string would land after the content.
  c.Stream.WriteBytes(s);
  WriteContent(box, c, SubDocType(box), IsHidden(box, c));
  // The braces close \shptxt and \shpinst, then an empty \shprslt follows, and the last one closes
  // \shp.
  c.Stream.WriteBytes("\\par}}{\\shprslt}}");
}

QByteArray PngOf(const QImage& aImage) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aImage.save(&buffer, "PNG");
  return bytes;
}

// A formula has no RTF counterpart here, so it is saved as a picture of its rendering, lowered to
// sit on the text's baseline.
void SaveMath(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  auto& m = const_cast<TZVMathItemInfo&>(static_cast<const TZVMathItemInfo&>(aItem));
  const TZVStyle* style = FieldStyleOf(c);
  const bool hidden = IsHidden(m, c);
  const bool border = m.BorderWidth > 0 && m.BorderColor != clNone;
  if (hidden) c.Stream.WriteBytes("{\\v");
  // This group keeps the character border and the \dn shift from reaching the text after the
  // picture.
  c.Stream.WriteBytes("{");
  if (border) {
    // Without colour tables the index is 0, the automatic colour.
    const int colour =
        c.SavingData && c.SavingData->RTFTables ? c.SavingData->RTFTables->GetColorIndex(m.BorderColor) : 0;
    c.Stream.WriteBytes("\\chbrdr\\brdrs\\brdrw" + Num(style ? style->GetAsTwips(m.BorderWidth) : m.BorderWidth) +
                        "\\brsp" + Num(style ? style->GetAsTwips(m.Spacing) : m.Spacing) + "\\brdrcf" + Num(colour));
  }
  // The picture is drawn on a solid colour: an item without a background gets white.
  const QImage picture = m.AsBitmap(m.BackgroundColor == clNone ? clWhite : m.BackgroundColor);
  // \dn counts half-points, 144 to the inch: a descent of 8 pixels at 96 PPI gives 8 * 144 / 96 =
  // 12, or 6 points. An unset PPI gives no shift.
  c.Stream.WriteBytes("\\dn" + Num(m.UsedPPI() > 0 ? m.MeasuredDescend() * 144 / m.UsedPPI() : 0));
  const TZVRTFOptions options = RTFOptionsOf(DataOf(c));
  const bool asPng =
      options.Contains(TZVRTFOption::zvrtfSavePngAsPng) || options.Contains(TZVRTFOption::zvrtfPNGInsteadOfBitmap);
  std::unique_ptr<TZVGraphic> graphic;
  if (asPng) {
    auto png = std::make_unique<TZVPngImage>();
    png->LoadFromBytes(PngOf(picture));
    graphic = std::move(png);
  } else {
    auto bitmap = std::make_unique<TZVBitmap>();
    bitmap->SetImage(picture);
    graphic = std::move(bitmap);
  }
  // The size in pixels is converted at the resolution the formula was rendered for, with 96 as the
  // fallback, so a high-resolution picture keeps its intended size on the page.
  const int ppi = m.UsedPPI() > 0 ? m.UsedPPI() : 96;
  const int w = style ? style->PixelsToUnits(picture.width(), ppi) : picture.width();
  const int h = style ? style->PixelsToUnits(picture.height(), ppi) : picture.height();
  WriteRtfPicture(c.Stream, style, graphic.get(), w, h, options);
  c.Stream.WriteBytes("}");
  if (hidden) c.Stream.WriteBytes("}");
}

}  // namespace

// The save procedures cast without checking, so a style number may be tied only to a procedure
// written for its item class. Kinds that add neither a colour nor an inner document register no
// table procedure.
void RegisterRTFFieldItemKinds(TZVRTFItemWriters& aTable) {
  aTable.Register(zvsLabel, {.SaveRTF = SaveLabel, .FillRTFTables = FillRtfItemBorderColor});
  aTable.Register(zvsSequence, {.SaveRTF = SaveSeq});
  aTable.Register(zvsPageNumber, {.SaveRTF = SavePageNumber});
  aTable.Register(zvsPageCount, {.SaveRTF = SavePageNumber});
  aTable.Register(zvsFootnote, {.SaveRTF = SaveFootOrEndnote, .FillRTFTables = FillNote});
  aTable.Register(zvsEndnote, {.SaveRTF = SaveFootOrEndnote, .FillRTFTables = FillNote});
  aTable.Register(zvsNoteReference, {.SaveRTF = SaveNoteReference});
  aTable.Register(zvsSidenote, {.SaveRTF = SaveBox, .FillRTFTables = FillNote});
  aTable.Register(zvsTextBox, {.SaveRTF = SaveBox, .FillRTFTables = FillNote});
  aTable.Register(zvsMath, {.SaveRTF = SaveMath, .FillRTFTables = FillRtfItemBorderColor});
}

}  // namespace vlx::formats
