/*
 * Writes label-like items (labels, sequences, page fields, notes, text boxes and note references)
 * as HTML through an item writer table. Registration ties each item kind to one of three savers,
 * and all three end in WriteLabel, which puts the text inside optional positioning and box
 * elements. Notes wrap that output in a link, and references refresh their text first. The context
 * supplies the stream, the save options and the document; without a style the label is written as
 * bare text.
 */
#include "document/formats/html/fieldshtml.h"

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlitemtext.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvbox.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Can return null: LabelTextHtml and WriteLabel test the result before they read from it.
TZVStyle* FieldStyleOf(const TZVHTMLItemContext& c) { return const_cast<TCustomZVData&>(c.Data).GetZVStyle(); }

// The text of a label as a text item's in its resolved style.
QByteArray LabelTextHtml(TZVLabelItemInfo& aLabel, const TZVHTMLItemContext& c) {
  const TZVStyle* style = FieldStyleOf(c);
  const std::int32_t no = aLabel.ResolveTextStyle();
  // A style number outside the list gives plain text with no font name instead of a bad index;
  // with three styles only 0 to 2 pass.
  const bool inStyle = style && no >= 0 && no < style->TextStyles().Count();
  const bool htmlCode = inStyle && style->TextStyles()[no].Options().Contains(TZVTextOption::zvteoHTMLCode);
  const QString font = inStyle ? style->TextStyles()[no].FontName() : QString();
  return HtmlItemTextForFont(aLabel.Text(), htmlCode, false, true, false,
                             HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoUTF8), font);
}

QByteArray LabelCSS(const TZVLabelItemInfo& aLabel, const TZVStyle& aZVStyle) {
  QByteArray css = RectItemCSS(aLabel, aZVStyle, false, false);
  if (aLabel.MinWidth() > 0) {
    // Indexed by the ordinal of the alignment, so the order left, right, center must stay that of
    // the enumeration.
    static const char* const kAlign[] = {"text-align : left;", "text-align : right;", "text-align : center;"};
    if (!css.isEmpty()) css += ' ';
    css += "min-width : " + GetCSSSize(aZVStyle, aLabel.MinWidth()) + "; " + kAlign[int(aLabel.Alignment())];
  }
  return css;
}

void WriteLabel(TZVLabelItemInfo& aLabel, TZVHTMLItemContext& c) {
  const TZVStyle* style = FieldStyleOf(c);
  bool div = false, span = false;
  if (c.UseCSS && style) {
    if (aLabel.VAlign == TZVVAlign::zvvaLeft || aLabel.VAlign == TZVVAlign::zvvaRight) {
      c.Stream.WriteBytes(aLabel.VAlign == TZVVAlign::zvvaLeft ? "<div style=\"float: left;\">"
                                                               : "<div style=\"float: right;\">");
      div = true;
    }
    // The box CSS goes on an inline-block, because a plain inline span ignores min-width.
    if (aLabel.UseHTMLSpan()) {
      c.Stream.WriteBytes("<span style=\"display: inline-block; " + LabelCSS(aLabel, *style) + "\">");
      span = true;
    }
  }
  c.Stream.WriteBytes(LabelTextHtml(aLabel, c));
  // The span was opened inside the div, so it closes first.
  if (span) c.Stream.WriteBytes("</span>");
  if (div) c.Stream.WriteBytes("</div>");
}

// The cast is unchecked and relies on the registration below; constness is dropped because
// resolving the style and refreshing the text need a mutable item.
TZVLabelItemInfo& Label(const TCustomZVItemInfo& aItem) {
  return const_cast<TZVLabelItemInfo&>(static_cast<const TZVLabelItemInfo&>(aItem));
}

void SaveLabel(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) { WriteLabel(Label(aItem), c); }

// A note: a link to its entry in the notes section around the label's HTML.
void SaveNote(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  auto& note = static_cast<TCustomZVNoteItemInfo&>(Label(aItem));
  c.Stream.WriteBytes("<a href=\"#" + EncodeHTMLText(note.GetHTMLAnchorName(), c.SaveOptions, FieldStyleOf(c)) + "\">");
  WriteLabel(note, c);
  c.Stream.WriteBytes("</a>");
}

void SaveReference(const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
  auto& ref = static_cast<TZVNoteReferenceItemInfo&>(Label(aItem));
  // Must come before WriteLabel, which reads the stored text.
  ref.RefreshText();
  WriteLabel(ref, c);
}

}  // namespace

void RegisterHTMLFieldItemKinds(TZVHTMLItemWriters& aTable) {
  for (int no : {zvsLabel, zvsSequence, zvsPageNumber, zvsPageCount}) aTable.Register(no, {.SaveToHTML = SaveLabel});
  for (int no : {zvsFootnote, zvsEndnote, zvsSidenote, zvsTextBox}) aTable.Register(no, {.SaveToHTML = SaveNote});
  aTable.Register(zvsNoteReference, {.SaveToHTML = SaveReference});
}

}  // namespace vlx::formats
