/*
 * Turns labels, page fields, notes, note references and equations into plain text and registers
 * those forms under their style numbers. The table picks a form by style number, and the form
 * casts the item to the class it needs, answering an empty string when the cast fails. The
 * footnote form walks the note's own document and calls ItemAsText for its non-text items, so
 * forms can nest, with the same saving data at each level.
 */
#include "document/formats/text/fieldstext.h"

#include "document/model/zvbox.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvpagefield.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The text forms check the class: the plain-text writer also meets items of other classes that
// carry these style numbers.
QString LabelText(const TCustomZVItemInfo& aItem, TZVTextItemContext&) {
  const auto* label = dynamic_cast<const TZVLabelItemInfo*>(&aItem);
  return label ? label->Text() : QString();
}

// Null saving data counts as a save that is not text-only.
bool TextOnly(const TZVTextItemContext& c) { return c.SavingData && c.SavingData->TextOnly; }

// A note's content as text: paragraphs separated by CR LF, each item in its text form.
QString ContentText(TCustomZVData& aData, TZVTextItemContext& c) {
  QString s;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    if (i > 0 && !item->SameAsPrev()) s += QStringLiteral("\r\n");
    if (item->IsTextItem()) {
      s += item->ItemText;
    } else {
      // The nested item needs its own context, because Data and ItemNo must refer to the note's
      // document; only the saving data is carried over.
      TZVTextItemContext inner{.Data = aData, .ItemNo = i, .SavingData = c.SavingData};
      s += ItemAsText(item->StyleNo, *item, inner);
    }
  }
  return s;
}

// Gives just the bracketed label, such as [i] for the label i; DoSaveTextToStreamW writes the
// endnote's document after the main text.
QString EndnoteText(const TCustomZVItemInfo& aItem, TZVTextItemContext& c) {
  const auto* note = dynamic_cast<const TZVLabelItemInfo*>(&aItem);
  if (TextOnly(c) || !note) return {};
  return u'[' + note->Text() + u']';
}

QString FootnoteText(const TCustomZVItemInfo& aItem, TZVTextItemContext& c) {
  const auto* note = dynamic_cast<const TCustomZVNoteItemInfo*>(&aItem);
  if (TextOnly(c) || !note) return {};
  const QString body = u'[' + ContentText(note->Document(), c) + u']';
  // The content abc gives [abc] for a text box, and the same with a space in front for a footnote
  // or sidenote.
  return note->StyleNo == zvsTextBox ? body : u' ' + body;
}

QString ReferenceText(const TCustomZVItemInfo& aItem, TZVTextItemContext&) {
  const auto* ref = dynamic_cast<const TZVNoteReferenceItemInfo*>(&aItem);
  return ref ? ref->OwnerNoteText() : QString();
}

}  // namespace

void RegisterTextFieldItemKinds(TZVTextItemWriters& aTable) {
  for (int no : {zvsLabel, zvsSequence, zvsPageNumber, zvsPageCount}) aTable.Register(no, {.AsText = LabelText});
  aTable.Register(zvsEndnote, {.AsText = EndnoteText});
  for (int no : {zvsFootnote, zvsSidenote, zvsTextBox}) aTable.Register(no, {.AsText = FootnoteText});
  aTable.Register(zvsNoteReference, {.AsText = ReferenceText});
  aTable.Register(zvsMath, {.AsText = [](const TCustomZVItemInfo& aItem, TZVTextItemContext&) {
                    const auto* m = dynamic_cast<const TZVMathItemInfo*>(&aItem);
                    return m ? m->Text() : QString();
                  }});
}

}  // namespace vlx::formats
