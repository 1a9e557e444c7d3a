/*
 * Turns label-like items, sequence numbers, page fields, footnotes, endnotes, note references and
 * floating boxes into WordprocessingML through hooks that the item-writer table calls. A field
 * kind opens its element in the before-run hook, writes the visible result in the run hook and
 * closes the element in the after-run hook, so the three must agree on when they act. Notes put a
 * reference in the text and collect their body in a stream of the saving data. Boxes are written
 * after the run in two forms, DrawingML and a VML fallback. Counters, the current part and the
 * in-box flag are shared through the saving data, so their order of change matters.
 */
#include "document/formats/docx/fieldsdocx.h"

#include <cmath>

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/model/zvbox.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The context holds the document as const, while the style getter is called on a non-const object,
// hence the cast.
TCustomZVData& DataOf(const TZVDocXItemContext& c) { return const_cast<TCustomZVData&>(c.Data); }
TZVStyle* FieldStyleOf(const TZVDocXItemContext& c) { return DataOf(c).GetZVStyle(); }
QByteArray Num(long long aValue) { return QByteArray::number(aValue); }

// An item is hidden by its own flag or because the document that contains it is hidden; notes and
// boxes pass the result down to their content.
bool IsHidden(const TZVNonTextItemInfo& aItem, const TZVDocXItemContext& c) { return aItem.Hidden || c.HiddenParent; }

// The run text of a label: w:t, or one w:sym per character in a symbol font.
QByteArray LabelRunText(const TZVLabelItemInfo& aLabel, const QString& aText, const TZVDocXItemContext& c) {
  // The style can be null, in which case the text goes out as a plain w:t.
  const TZVStyle* style = FieldStyleOf(c);
  const std::int32_t no = const_cast<TZVLabelItemInfo&>(aLabel).ResolveTextStyle();
  TZVSymbolFontKind kind;
  // The index is checked against both ends of the list before it is used, because the resolved
  // style number may not name an entry. The kind filled in by the call is not used; just the yes
  // or no answer matters here.
  if (style && no >= 0 && no < style->TextStyles().Count() &&
      GetSymbolFontKind(style->TextStyles()[no].FontName(), kind)) {
    // The font name goes into an attribute, so it is escaped for that, once for the whole text.
    const QByteArray font = OoxmlAttrText(style->TextStyles()[no].FontName());
    QByteArray s;
    // Each UTF-16 unit becomes its own element with a code of at least four upper-case hex digits:
    // a character with code 183 gives "b7", then "B7", then "00B7".
    for (QChar ch : aText)
      s += "<w:sym w:font=\"" + font + "\" w:char=\"" +
           QByteArray::number(ch.unicode(), 16).toUpper().rightJustified(4, '0') + "\"/>";
    return s;
  }
  return "<w:t>" + OoxmlText(aText) + "</w:t>";
}

// Also serves as the run hook of sequence items, and BoxRun calls it for the number of a sidenote.
// The cast is unchecked, so it may be registered just for kinds derived from the label item.
void SaveLabel(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& label = static_cast<const TZVLabelItemInfo&>(aItem);
  c.Stream.WriteBytes(LabelRunText(label, label.Text(), c));
}

// Word tells the letter case of the result from the case of the switch word, so "roman" and
// "ROMAN" are different formats and must not be normalised. Any type not listed gets no switch,
// which leaves the field with its default decimal numbers.
QByteArray SeqNumberingSwitch(int aNumberType) {
  switch (static_cast<TZVSeqType>(aNumberType)) {
    case TZVSeqType::zvseqLowerAlpha: return " \\* alphabetic";
    case TZVSeqType::zvseqUpperAlpha: return " \\* ALPHABETIC";
    case TZVSeqType::zvseqLowerRoman: return " \\* roman";
    case TZVSeqType::zvseqUpperRoman: return " \\* ROMAN";
    default: return {};
  }
}

// Builds the opening tag only; FieldAfter closes it for sequences and BoxAfter for sidenotes. The
// number type is cut to its low seven bits before it is matched. For the name "fig", lower roman
// numbering and a reset to 5, the instruction reads: SEQ fig \* roman \r 5 \* MERGEFORMAT. Without
// a reset the \r part is left out and the count runs on.
QByteArray SeqFieldOpen(const TZVSeqItemInfo& aSeq) {
  return "<w:fldSimple w:instr=\" SEQ " + OoxmlAttrText(aSeq.SeqName) +
         SeqNumberingSwitch(aSeq.NumberTypeOrdinal() & 0x7F) +
         (aSeq.Reset ? " \\r " + Num(aSeq.StartFrom) : QByteArray()) + " \\* MERGEFORMAT \">";
}

void SeqBefore(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  c.Stream.WriteBytes(SeqFieldOpen(static_cast<const TZVSeqItemInfo&>(aItem)));
}

// Closes the element opened by SeqBefore or PageFieldBefore. The item's run lies between the two,
// as the stored result of the field.
void FieldAfter(const TCustomZVItemInfo&, TZVDocXItemContext& c) { c.Stream.WriteBytes("</w:fldSimple>"); }

// Serves both page kinds: the item's style number picks PAGE, and the other registered kind falls
// to NUMPAGES. The number format switch comes before MERGEFORMAT.
void PageFieldBefore(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& f = static_cast<const TCustomZVPageNumberItemInfo&>(aItem);
  const QByteArray sw = PageNumberTypeFieldSwitch(f.NumberTypeOrdinal, false).toLatin1();
  c.Stream.WriteBytes("<w:fldSimple w:instr=\" " + QByteArray(f.StyleNo == zvsPageNumber ? "PAGE" : "NUMPAGES") + sw +
                      " \\* MERGEFORMAT \">");
}

// Writes the result a reader shows until it updates the field. The real page is not known while
// writing, so a page number is formatted as page 1, in the item's own format, and a page count is
// a question mark.
void PageFieldRun(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& f = static_cast<const TCustomZVPageNumberItemInfo&>(aItem);
  c.Stream.WriteBytes(f.StyleNo == zvsPageNumber ? "<w:t>" + OoxmlText(f.FormatPageNumber(1)) + "</w:t>"
                                                 : QByteArray("<w:t>?</w:t>"));
}

// The content of a note written while the writer is in another part.
QByteArray ContentIn(const TCustomZVNoteItemInfo& aNote, TZVDocXItemContext& c, TZVDocXPart aPart, bool aHidden) {
  TZVDocXSavingData* sd = c.SavingData;
  // Without saving data or its callback for nested documents the content is empty, and the callers
  // still write a well-formed but empty element.
  if (!sd || !sd->SaveSubDocument) return {};
  vlx::rtl::TBytesStream out;
  // The current part is shared by the whole save, so it is switched just for the nested document
  // and put back on both ways out.
  const TZVDocXPart saved = sd->CurPart;
  sd->CurPart = aPart;
  try {
    sd->SaveSubDocument(aNote.Document(), out, aHidden);
  } catch (...) {
    // Restored before the error travels on, so that code which handles it does not find the saving
    // data still set to the note's part.
    sd->CurPart = saved;
    throw;
  }
  sd->CurPart = saved;
  return out.Bytes();
}

// Writes the reference into the current run and appends the body to the footnotes stream under the
// same id.
void SaveFootnote(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  TZVDocXSavingData* sd = c.SavingData;
  // Footnotes are dropped inside a text box and outside the main, header and footer parts. The
  // test comes before the counter moves, so a dropped note uses up no id.
  if (!sd || !sd->InMainOrHeaderFooter() || sd->CurInTextBox) return;
  const auto& note = static_cast<const TZVFootnoteItemInfo&>(aItem);
  // The id is taken before the content is written, since writing the content may itself move the
  // shared counters. The local copy keeps the reference and the body matched.
  const int id = ++sd->FootnoteIndex;
  c.Stream.WriteBytes("<w:footnoteReference" + QByteArray(note.HasCustomMark() ? " w:customMarkFollows=\"1\"" : "") +
                      " w:id=\"" + Num(id) + "\"/>");
  // customMarkFollows makes the reader show the text after the reference in place of an automatic
  // number, so the mark has to be in the same run, directly behind it.
  if (note.HasCustomMark()) c.Stream.WriteBytes("<w:t>" + OoxmlText(note.FormatString) + "</w:t>");
  const QByteArray content = ContentIn(note, c, TZVDocXPart::zvdocxpFootnotes, IsHidden(note, c));
  sd->FootnotesStream += "<w:footnote w:id=\"" + Num(id) + "\">" + content + "</w:footnote>";
}

// Follows the same steps as SaveFootnote, with its own counter, part and stream. Without saving
// data nothing is written.
void SaveEndnote(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  TZVDocXSavingData* sd = c.SavingData;
  if (!sd) return;
  const auto& note = static_cast<const TZVEndnoteItemInfo&>(aItem);
  const int id = ++sd->EndnoteIndex;
  c.Stream.WriteBytes("<w:endnoteReference" + QByteArray(note.HasCustomMark() ? " w:customMarkFollows=\"1\"" : "") +
                      " w:id=\"" + Num(id) + "\"/>");
  if (note.HasCustomMark()) c.Stream.WriteBytes("<w:t>" + OoxmlText(note.FormatString) + "</w:t>");
  // The content is finished before the stream is appended to, so an endnote element added
  // meanwhile stands whole in front of this one and not in the middle of it.
  const QByteArray content = ContentIn(note, c, TZVDocXPart::zvdocxpEndnotes, IsHidden(note, c));
  sd->EndnotesStream += "<w:endnote w:id=\"" + Num(id) + "\">" + content + "</w:endnote>";
}

// The result may be null when the reference has no owner; the three reference hooks test for that.
const TCustomZVNoteItemInfo* RefOwner(const TCustomZVItemInfo& aItem) {
  return static_cast<const TZVNoteReferenceItemInfo&>(aItem).OwnerNote();
}

// A reference to a sidenote becomes a REF field to the bookmark that BoxBefore puts around the
// sidenote's number. Both build the name from "_sidenote" and the index in the document's list, so
// a change to one must be made in the other.
void RefBefore(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const TCustomZVNoteItemInfo* owner = RefOwner(aItem);
  // RefAfter must test the same condition, or the field element would be left open or closed
  // twice.
  if (owner && owner->SubDocKind() == TZVSubDocKind::zvsdkSidenote)
    c.Stream.WriteBytes("<w:fldSimple w:instr=\" REF _sidenote" + Num(owner->IndexInDocumentList()) + "\">");
}

// For a footnote or endnote this writes the automatic mark, which takes its number from the note
// that encloses it. For a sidenote it writes the note's text as the stored result of the REF
// field. A reference without an owner, or with an owner of another kind, writes nothing.
void RefRun(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const TCustomZVNoteItemInfo* owner = RefOwner(aItem);
  if (!owner) return;
  if (owner->SubDocKind() == TZVSubDocKind::zvsdkNote)
    c.Stream.WriteBytes(dynamic_cast<const TZVEndnoteItemInfo*>(owner) ? "<w:endnoteRef/>" : "<w:footnoteRef/>");
  else if (owner->SubDocKind() == TZVSubDocKind::zvsdkSidenote)
    c.Stream.WriteBytes("<w:t>" + OoxmlText(owner->GetNoteText()) + "</w:t>");
}

void RefAfter(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const TCustomZVNoteItemInfo* owner = RefOwner(aItem);
  if (owner && owner->SubDocKind() == TZVSubDocKind::zvsdkSidenote) c.Stream.WriteBytes("</w:fldSimple>");
}

// --- boxes ---

bool BoxAllowed(const TZVDocXItemContext& c) {
  // All three box hooks ask this, so a field opened before the run is also closed after it. The
  // flag is set while BoxAfter writes a box's content, which keeps boxes nested in a box out of
  // the file.
  return c.SavingData && c.SavingData->InMainOrHeaderFooter() && !c.SavingData->CurInTextBox;
}

// Maps the horizontal anchor to the DrawingML relativeFrom value; VmlHRelative holds the VML words
// for the same anchors and has to be kept in step.
const char* HRelative(TZVHorizontalAnchor aAnchor) {
  switch (aAnchor) {
    case TZVHorizontalAnchor::zvhanCharacter: return "character";
    case TZVHorizontalAnchor::zvhanPage: return "page";
    case TZVHorizontalAnchor::zvhanMainTextArea: return "margin";
    case TZVHorizontalAnchor::zvhanLeftMargin: return "leftMargin";
    case TZVHorizontalAnchor::zvhanRightMargin: return "rightMargin";
    case TZVHorizontalAnchor::zvhanInnerMargin: return "insideMargin";
    case TZVHorizontalAnchor::zvhanOuterMargin: return "outsideMargin";
  }
  return "character";
}

const char* VRelative(TZVVerticalAnchor aAnchor, TZVFloatPositionKind aKind) {
  switch (aAnchor) {
    case TZVVerticalAnchor::zvvanLine: return "line";
    // An alignment such as top or center is written relative to the line and not to the paragraph;
    // just offsets keep the paragraph as their base. VmlVRelative makes the same choice.
    case TZVVerticalAnchor::zvvanParagraph: return aKind == TZVFloatPositionKind::zvfpkAlignment ? "line" : "paragraph";
    case TZVVerticalAnchor::zvvanPage: return "page";
    case TZVVerticalAnchor::zvvanMainTextArea: return "margin";
    case TZVVerticalAnchor::zvvanTopMargin: return "topMargin";
    case TZVVerticalAnchor::zvvanBottomMargin: return "bottomMargin";
  }
  return "line";
}

// One wp:positionH or wp:positionV element (with its fallback for percentages).
QByteArray PositionElement(const char* aAxis, const char* aRelative, TZVFloatPositionKind aKind, const char* aAlign,
                           long long aOffsetEMU, std::int32_t aPercent, bool aPercentAsZero) {
  const QByteArray open = QByteArray("<wp:position") + aAxis + " relativeFrom=\"" + aRelative + "\">";
  const QByteArray close = QByteArray("</wp:position") + aAxis + ">";
  // The kind decides which of the value arguments is used, so the caller passes the alignment, the
  // offset and the percentage together and the others are ignored.
  switch (aKind) {
    case TZVFloatPositionKind::zvfpkAlignment: return open + "<wp:align>" + aAlign + "</wp:align>" + close;
    case TZVFloatPositionKind::zvfpkAbsPosition:
      return open + "<wp:posOffset>" + Num(aOffsetEMU) + "</wp:posOffset>" + close;
    case TZVFloatPositionKind::zvfpkPercentPosition:
      // Used for anchors that have no extent to take a percentage of, such as a character or a
      // line; the box then sits at the anchor itself.
      if (aPercentAsZero) return open + "<wp:posOffset>0</wp:posOffset>" + close;
      // The percentage element belongs to the wp14 extension. A reader that does not know it takes
      // the fallback, an offset of 0 from the same base.
      return "<mc:AlternateContent><mc:Choice Requires=\"wp14\">" + open + "<wp14:pctPos" + aAxis + "Offset>" +
             Num(aPercent) + "</wp14:pctPos" + aAxis + "Offset>" + close + "</mc:Choice><mc:Fallback>" + open +
             "<wp:posOffset>0</wp:posOffset>" + close + "</mc:Fallback></mc:AlternateContent>";
  }
  return {};
}

// Names the line pattern for DrawingML. Styles without a pattern of their own are drawn as a
// single line; a missing border never gets here, because HasLine is asked first.
const char* CompoundOf(TZVBorderStyle aStyle) {
  switch (aStyle) {
    case TZVBorderStyle::zvbDouble: return "dbl";
    case TZVBorderStyle::zvbTriple: return "tri";
    case TZVBorderStyle::zvbThickInside: return "thinThick";
    case TZVBorderStyle::zvbThickOutside: return "thickThin";
    default: return "sng";
  }
}

// A line needs a style, a width and a color all at once. Both forms of the box use this test, so
// they agree on whether there is a border.
bool HasLine(const TZVBoxProperties& p) {
  return p.Border.Style() != TZVBorderStyle::zvbNone && p.Border.Width() != 0 && p.Border.Color() != clNone;
}

QByteArray Rgb(TColor aColor) { return OoxmlColorStr(aColor, false); }

// Lengths of a box as CSS points for VML.
QByteArray Pt(const TZVStyle* aStyle, std::int32_t aValue) {
  // Without a style the value counts as pixels at 96 per inch, so 100 becomes 75 points.
  const double points = aStyle ? aStyle->GetAsPoints(aValue) : aValue * 0.75;
  return CssNumberText(points) + "pt";
}

const char* VmlHRelative(TZVHorizontalAnchor aAnchor) {
  switch (aAnchor) {
    case TZVHorizontalAnchor::zvhanCharacter: return "char";
    case TZVHorizontalAnchor::zvhanPage: return "page";
    case TZVHorizontalAnchor::zvhanMainTextArea: return "margin";
    case TZVHorizontalAnchor::zvhanLeftMargin: return "left-margin-area";
    case TZVHorizontalAnchor::zvhanRightMargin: return "right-margin-area";
    case TZVHorizontalAnchor::zvhanInnerMargin: return "inner-margin-area";
    case TZVHorizontalAnchor::zvhanOuterMargin: return "outer-margin-area";
  }
  return "char";
}

// The VML words differ from the DrawingML ones, for example "text" for a paragraph, but the change
// from paragraph to line for alignments is the same as in VRelative.
const char* VmlVRelative(TZVVerticalAnchor aAnchor, TZVFloatPositionKind aKind) {
  switch (aAnchor) {
    case TZVVerticalAnchor::zvvanLine: return "line";
    case TZVVerticalAnchor::zvvanParagraph: return aKind == TZVFloatPositionKind::zvfpkAlignment ? "line" : "text";
    case TZVVerticalAnchor::zvvanPage: return "page";
    case TZVVerticalAnchor::zvvanMainTextArea: return "margin";
    case TZVVerticalAnchor::zvvanTopMargin: return "top-margin-area";
    case TZVVerticalAnchor::zvvanBottomMargin: return "bottom-margin-area";
  }
  return "line";
}

// Converts thousandths of a percent, which the wp14 elements take unchanged, to the tenths of a
// percent used by the VML mso percent properties: 50000, that is 50%, becomes 500.
long long Percent100(std::int32_t aValue) { return std::lround(aValue / 100.0); }

// Builds the DrawingML form: an anchor with position, extent, shape and the text content, followed
// by the relative sizes. The child elements stand in the order the schema asks for, so new ones
// cannot simply be added at the end.
QByteArray Drawing(const TZVSidenoteItemInfo& aBox, TZVDocXItemContext& c, const QByteArray& aContent) {
  const TZVStyle* style = FieldStyleOf(c);
  // Without a style a length counts as pixels, at 9525 EMU each.
  auto emu = [style](std::int32_t v) -> long long { return style ? style->GetAsEMU(v) : v * 9525LL; };
  const TZVBoxProperties& p = aBox.BoxProperties;
  const TZVBoxPosition& pos = aBox.BoxPosition;
  // BoxAfter raises this index before it builds either form, so the drawing and its VML twin carry
  // the same number.
  const int no = c.SavingData->DrawingIndex;
  // Both tables are indexed by the ordinal of the alignment enums, so their order must follow the
  // enums.
  static const char* const kHAlign[] = {"left", "center", "right"};
  static const char* const kVAlign[] = {"top", "center", "bottom"};
  const QByteArray cx = Num(p.WidthType == TZVBoxWidthType::zvbwtAbsolute ? emu(p.Width) : 952500);
  const QByteArray cy = Num(p.HeightType == TZVBoxHeightType::zvbhtAbsolute ? emu(p.Height) : 952500);
  QByteArray s =
      "<w:drawing><wp:anchor distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"114300\" "
      "simplePos=\"0\" relativeHeight=\"251659264\" behindDoc=\"" +
      Num(aBox.IsBehindText() ? 1 : 0) + "\" locked=\"0\" layoutInCell=\"" + Num(pos.RelativeToCell ? 1 : 0) +
      "\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>";
  // The offset field holds a length or a percentage depending on the position kind, so it is
  // passed both converted to EMU and raw, and PositionElement picks the one that applies.
  s += PositionElement("H", HRelative(pos.HorizontalAnchor), pos.HorizontalPositionKind,
                       kHAlign[int(pos.HorizontalAlignment)], emu(pos.HorizontalOffset), pos.HorizontalOffset,
                       pos.HorizontalAnchor == TZVHorizontalAnchor::zvhanCharacter);
  // Lines and paragraphs give no height to take a percentage of, so a percentage there turns into
  // a zero offset.
  s += PositionElement(
      "V", VRelative(pos.VerticalAnchor, pos.VerticalPositionKind), pos.VerticalPositionKind,
      kVAlign[int(pos.VerticalAlignment)], emu(pos.VerticalOffset), pos.VerticalOffset,
      pos.VerticalAnchor == TZVVerticalAnchor::zvvanLine || pos.VerticalAnchor == TZVVerticalAnchor::zvvanParagraph);
  s += "<wp:extent cx=\"" + cx + "\" cy=\"" + cy +
       "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"" + Num(no) +
       "\" name=\"TextBox " + Num(no) + "\"/>";
  s +=
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
      "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr "
      "txBox=\"1\"><a:spLocks noChangeArrowheads=\"1\"/></wps:cNvSpPr><wps:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"0\" "
      "y=\"0\"/><a:ext cx=\"" +
      cx + "\" cy=\"" + cy + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  s += p.Background.Color() == clNone
           ? QByteArray("<a:noFill/>")
           : "<a:solidFill><a:srgbClr val=\"" + Rgb(p.Background.Color()) + "\"/></a:solidFill>";
  // The width given is that of the whole border, and cmpd tells the reader how to divide it into
  // lines. Without a line an explicit noFill is written, so that no default outline shows.
  s += HasLine(p) ? "<a:ln w=\"" + Num(emu(p.Border.GetTotalWidth())) + "\" cmpd=\"" + CompoundOf(p.Border.Style()) +
                        "\"><a:solidFill><a:srgbClr val=\"" + Rgb(p.Border.Color()) +
                        "\"/></a:solidFill><a:miter lim=\"800000\"/><a:headEnd/><a:tailEnd/></a:ln>"
                  : QByteArray("<a:ln><a:noFill/></a:ln>");
  const TZVRect& pad = p.Background.BorderOffsets();
  static const char* const kAnchor[] = {"t", "ctr", "b"};
  s += "</wps:spPr><wps:txbx><w:txbxContent>" + aContent +
       "</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"" + Num(emu(pad.Left())) +
       "\" tIns=\"" + Num(emu(pad.Top())) + "\" rIns=\"" + Num(emu(pad.Right())) + "\" bIns=\"" +
       Num(emu(pad.Bottom())) + "\" anchor=\"" + kAnchor[int(p.VAlign)] + "\" anchorCtr=\"0\">" +
       (p.HeightType == TZVBoxHeightType::zvbhtAuto ? "<a:spAutoFit/>" : "") +
       "</wps:bodyPr></wps:wsp></a:graphicData></a:graphic>";
  // Indexed by the ordinal of the width type. The empty first entry belongs to the absolute type,
  // which the test below keeps out.
  static const char* const kRelW[] = {
      "", "page", "margin", "leftMargin", "rightMargin", "insideMargin", "outsideMargin"};
  if (p.WidthType != TZVBoxWidthType::zvbwtAbsolute)
    s += QByteArray("<wp14:sizeRelH relativeFrom=\"") + kRelW[int(p.WidthType)] + "\"><wp14:pctWidth>" + Num(p.Width) +
         "</wp14:pctWidth></wp14:sizeRelH>";
  static const char* const kRelH[] = {"", "page", "margin", "topMargin", "bottomMargin"};
  // Automatic height is excluded along with absolute height, because it has no base to be relative
  // to.
  if (p.HeightType != TZVBoxHeightType::zvbhtAbsolute && p.HeightType != TZVBoxHeightType::zvbhtAuto)
    s += QByteArray("<wp14:sizeRelV relativeFrom=\"") + kRelH[int(p.HeightType)] + "\"><wp14:pctHeight>" +
         Num(p.Height) + "</wp14:pctHeight></wp14:sizeRelV>";
  return s + "</wp:anchor></w:drawing>";
}

// Builds the VML form of the same box for readers that do not know the wps shapes. Sizes, position
// and border are the same decisions as in Drawing, put as CSS properties, so a change to one form
// usually needs its counterpart here.
QByteArray VmlShape(const TZVSidenoteItemInfo& aBox, TZVDocXItemContext& c, const QByteArray& aContent) {
  const TZVStyle* style = FieldStyleOf(c);
  const TZVBoxProperties& p = aBox.BoxProperties;
  const TZVBoxPosition& pos = aBox.BoxPosition;
  const int no = c.SavingData->DrawingIndex;
  const bool absH = pos.HorizontalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition;
  const bool absV = pos.VerticalPositionKind == TZVFloatPositionKind::zvfpkAbsPosition;
  // The size of 100 standard pixels, 75pt without a style, used where the real size is relative or
  // automatic, like the fixed extent in Drawing.
  const QByteArray standard = Pt(style, style ? style->StandardPixelsToUnits(100) : 100);
  const bool relW = p.WidthType != TZVBoxWidthType::zvbwtAbsolute;
  // False for an automatic height too, which therefore gets the standard height and a height
  // percent of 0.
  const bool relH = p.HeightType != TZVBoxHeightType::zvbhtAbsolute && p.HeightType != TZVBoxHeightType::zvbhtAuto;
  // The margins carry the offset just for absolute positions and are 0 otherwise. The sign of the
  // z-index puts the shape behind or in front of the text.
  QByteArray css = "position:absolute;margin-left:" + (absH ? Pt(style, pos.HorizontalOffset) : QByteArray("0")) +
                   ";margin-top:" + (absV ? Pt(style, pos.VerticalOffset) : QByteArray("0")) +
                   ";width:" + (relW ? standard : Pt(style, p.Width)) +
                   ";height:" + (p.HeightType == TZVBoxHeightType::zvbhtAbsolute ? Pt(style, p.Height) : standard) +
                   ";z-index:" + (aBox.IsBehindText() ? "-251659264" : "251659264") +
                   ";visibility:visible;mso-wrap-style:square;mso-width-percent:" +
                   (relW ? Num(Percent100(p.Width)) : QByteArray("0")) +
                   ";mso-height-percent:" + (relH ? Num(Percent100(p.Height)) : QByteArray("0")) + ";";
  static const char* const kRelW[] = {
      "", "page", "margin", "left-margin-area", "right-margin-area", "inner-margin-area", "outer-margin-area"};
  if (relW) css += QByteArray("mso-width-relative:") + kRelW[int(p.WidthType)] + ";";
  static const char* const kRelH[] = {"", "page", "margin", "top-margin-area", "bottom-margin-area"};
  if (relH) css += QByteArray("mso-height-relative:") + kRelH[int(p.HeightType)] + ";";
  css +=
      "mso-wrap-distance-left:9pt;mso-wrap-distance-top:3.75pt;mso-wrap-distance-right:9pt;mso-wrap-distance-bottom:"
      "3.75pt;";
  static const char* const kHAlign[] = {"left", "center", "right"};
  static const char* const kVAlign[] = {"top", "center", "bottom"};
  // Three cases: an alignment, an absolute position, or a percentage of the anchor area. A
  // percentage of a character is written as absolute; its margin-left is already 0 from above,
  // which matches the zero offset in Drawing.
  if (pos.HorizontalPositionKind == TZVFloatPositionKind::zvfpkAlignment)
    css += QByteArray("mso-position-horizontal:") + kHAlign[int(pos.HorizontalAlignment)] + ";";
  else if (absH || pos.HorizontalAnchor == TZVHorizontalAnchor::zvhanCharacter)
    css += "mso-position-horizontal:absolute;";
  else css += "mso-left-percent:" + Num(Percent100(pos.HorizontalOffset)) + ";";
  css += QByteArray("mso-position-horizontal-relative:") + VmlHRelative(pos.HorizontalAnchor) + ";";
  const bool vLineOrPara =
      pos.VerticalAnchor == TZVVerticalAnchor::zvvanLine || pos.VerticalAnchor == TZVVerticalAnchor::zvvanParagraph;
  // The vertical counterpart, where lines and paragraphs are the anchors that cannot take a
  // percentage.
  if (pos.VerticalPositionKind == TZVFloatPositionKind::zvfpkAlignment)
    css += QByteArray("mso-position-vertical:") + kVAlign[int(pos.VerticalAlignment)] + ";";
  else if (absV || vLineOrPara) css += "mso-position-vertical:absolute;";
  else css += "mso-top-percent:" + Num(Percent100(pos.VerticalOffset)) + ";";
  // The property name is left open at the end here; the vertical alignment of the text in the box
  // completes it.
  css += QByteArray("mso-position-vertical-relative:") + VmlVRelative(pos.VerticalAnchor, pos.VerticalPositionKind) +
         ";v-text-anchor:";
  static const char* const kTextAnchor[] = {"top", "middle", "bottom"};
  css += kTextAnchor[int(p.VAlign)];

  QByteArray s =
      "<w:pict><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
      "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
      "o:connecttype=\"rect\"/></v:shapetype>";
  // Without RelativeToCell the shape is told not to be laid out in a table cell, the counterpart
  // of layoutInCell="0" in the drawing.
  s += "<v:shape id=\"TextBox " + Num(no) + "\" type=\"#_x0000_t202\" style=\"" + css + "\"" +
       (pos.RelativeToCell ? "" : " o:allowincell=\"f\"") + " " +
       (p.Background.Color() == clNone ? QByteArray("filled=\"f\"")
                                       : "fillcolor=" + HtmlColorStrA(p.Background.Color(), true)) +
       " " +
       (HasLine(p) ? "strokecolor=" + HtmlColorStrA(p.Border.Color(), true) + " strokeweight=\"" +
                         Pt(style, p.Border.GetTotalWidth()) + "\""
                   : QByteArray("stroked=\"f\"")) +
       ">";
  // Indexed by the ordinal of the border style. A null entry means that no stroke element is
  // needed, since a plain line is the default.
  static const char* const kLineStyle[] = {nullptr, nullptr, "thinThin", "thickBetweenThin", "thinThick", "thickThin"};
  if (HasLine(p) && kLineStyle[int(p.Border.Style())])
    s += QByteArray("<v:stroke linestyle=\"") + kLineStyle[int(p.Border.Style())] + "\"/>";
  const TZVRect& pad = p.Background.BorderOffsets();
  // The inset lists left, top, right and bottom in this order, unlike CSS padding.
  s += "<v:textbox " +
       QByteArray(p.HeightType == TZVBoxHeightType::zvbhtAuto ? "style=\"mso-fit-shape-to-text:t\" " : "") +
       "inset=\"" + Pt(style, pad.Left()) + "," + Pt(style, pad.Top()) + "," + Pt(style, pad.Right()) + "," +
       Pt(style, pad.Bottom()) + "\"><w:txbxContent>" + aContent + "</w:txbxContent></v:textbox></v:shape></w:pict>";
  return s;
}

// Opens a bookmark and, inside it, a sequence field around the sidenote's number, so that
// references can point to it. A text box has no number in the text and is skipped here and in
// BoxRun.
void BoxBefore(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  if (!BoxAllowed(c) || aItem.StyleNo == zvsTextBox) return;
  const auto& box = static_cast<const TZVSidenoteItemInfo&>(aItem);
  TZVDocXSavingData* sd = c.SavingData;
  // The id is kept in the saving data because BoxAfter has to close the bookmark with the same
  // one; the shared counter has already moved on.
  sd->NoteBookmarkIndex = sd->BookmarkIndex++;
  c.Stream.WriteBytes("<w:bookmarkStart w:id=\"" + Num(sd->NoteBookmarkIndex) + "\" w:name=\"_sidenote" +
                      Num(box.IndexInDocumentList()) + "\"/>" + SeqFieldOpen(box));
}

void BoxRun(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  if (!BoxAllowed(c) || aItem.StyleNo == zvsTextBox) return;
  SaveLabel(aItem, c);
}

// Closes the number's field and bookmark, then writes the box itself. Text boxes have just this
// second part.
void BoxAfter(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  if (!BoxAllowed(c)) return;
  const auto& box = static_cast<const TZVSidenoteItemInfo&>(aItem);
  TZVDocXSavingData* sd = c.SavingData;
  // Closed before the content is written, so the bookmark covers the number alone and the stored
  // id is read before nested content runs.
  if (box.StyleNo != zvsTextBox)
    c.Stream.WriteBytes("</w:fldSimple><w:bookmarkEnd w:id=\"" + Num(sd->NoteBookmarkIndex) + "\"/>");
  ++sd->DrawingIndex;
  const bool hidden = IsHidden(box, c);
  // Set before any content is written, because BoxAllowed and SaveFootnote read it to leave out
  // nested boxes and footnotes.
  sd->CurInTextBox = true;
  QByteArray drawing, shape;
  try {
    // The content once for each form; the writer keeps its part.
    drawing = Drawing(box, c, ContentIn(box, c, sd->CurPart, hidden));
    // The content is written anew for the second form, so ids handed out by the nested writer are
    // not repeated from the first.
    shape = VmlShape(box, c, ContentIn(box, c, sd->CurPart, hidden));
  } catch (...) {
    // Clearing the flag, not restoring it, is enough: BoxAllowed has already made sure that it was
    // not set on entry.
    sd->CurInTextBox = false;
    throw;
  }
  sd->CurInTextBox = false;
  // The item's own run is over by now, so the box gets a run of its own and a hidden box needs its
  // own vanish property. Readers that know wps take the drawing, the others take the shape.
  c.Stream.WriteBytes("<w:r>" + QByteArray(hidden ? "<w:rPr><w:vanish/></w:rPr>" : "") +
                      "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + drawing + "</mc:Choice><mc:Fallback>" +
                      shape + "</mc:Fallback></mc:AlternateContent></w:r>");
}

}  // namespace

// The character border of an item with a visible border.
QByteArray DocXRectBorderRunProperties(const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
  const auto& r = static_cast<const TZVRectItemInfo&>(aItem);
  // No width or no color means no border, and the run properties stay as they are.
  if (r.BorderWidth <= 0 || r.BorderColor == clNone) return {};
  const TZVStyle* style = FieldStyleOf(c);
  // Without a style a pixel counts as 15 twips.
  const long long twips = style ? style->GetAsTwips(r.BorderWidth) : r.BorderWidth * 15LL;
  const double points = style ? style->GetAsPoints(r.Spacing) : r.Spacing * 0.75;
  // w:sz is in eighths of a point and w:space in whole points: a border of 1 pixel is 15 twips, 15
  // * 8 / 20 = 6 eighths or 0.75 points, and a spacing of 4 pixels gives 3.
  return "<w:bdr w:val=\"single\" w:sz=\"" + Num(std::llround(twips * 8 / 20.0)) + "\" w:space=\"" +
         Num(std::llround(points)) + "\" w:color=\"" + OoxmlColorStr(r.BorderColor, true) + "\"/>";
}

// Ties each item kind to its hooks. The hooks cast the item without checking, so a kind may be
// registered just with hooks written for its class, and a before-run hook that opens an element
// needs the matching after-run hook.
void RegisterDocXFieldItemKinds(TZVDocXItemWriters& aTable) {
  aTable.Register(zvsLabel, {.SaveOOXML = SaveLabel, .AdditionalRunProperties = DocXRectBorderRunProperties});
  aTable.Register(zvsSequence, {.SaveOOXML = SaveLabel,
                                .SaveOOXMLBeforeRun = SeqBefore,
                                .SaveOOXMLAfterRun = FieldAfter,
                                .AdditionalRunProperties = DocXRectBorderRunProperties});
  for (int no : {zvsPageNumber, zvsPageCount})
    aTable.Register(no, {.SaveOOXML = PageFieldRun,
                         .SaveOOXMLBeforeRun = PageFieldBefore,
                         .SaveOOXMLAfterRun = FieldAfter,
                         .AdditionalRunProperties = DocXRectBorderRunProperties});
  aTable.Register(zvsFootnote, {.SaveOOXML = SaveFootnote});
  aTable.Register(zvsEndnote, {.SaveOOXML = SaveEndnote});
  // Note references have no border hook; the before and after hooks act for sidenotes alone.
  aTable.Register(zvsNoteReference,
                  {.SaveOOXML = RefRun, .SaveOOXMLBeforeRun = RefBefore, .SaveOOXMLAfterRun = RefAfter});
  // Both box kinds share the hooks, which tell them apart by the style number.
  for (int no : {zvsSidenote, zvsTextBox})
    aTable.Register(no, {.SaveOOXML = BoxRun, .SaveOOXMLBeforeRun = BoxBefore, .SaveOOXMLAfterRun = BoxAfter});
}

}  // namespace vlx::formats
