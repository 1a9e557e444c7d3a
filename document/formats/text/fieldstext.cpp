#include "document/formats/text/fieldstext.h"

#include "document/model/zvbox.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvpagefield.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

QString LabelText(const TCustomZVItemInfo& aItem, TZVTextItemContext&) {
  return static_cast<const TZVLabelItemInfo&>(aItem).Text();
}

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
      TZVTextItemContext inner{.Data = aData, .ItemNo = i, .SavingData = c.SavingData};
      s += ItemAsText(item->StyleNo, *item, inner);
    }
  }
  return s;
}

QString EndnoteText(const TCustomZVItemInfo& aItem, TZVTextItemContext& c) {
  if (TextOnly(c)) return {};
  return u'[' + static_cast<const TZVLabelItemInfo&>(aItem).Text() + u']';
}

QString FootnoteText(const TCustomZVItemInfo& aItem, TZVTextItemContext& c) {
  if (TextOnly(c)) return {};
  const auto& note = static_cast<const TCustomZVNoteItemInfo&>(aItem);
  const QString body = u'[' + ContentText(note.Document(), c) + u']';
  return note.StyleNo == zvsTextBox ? body : u' ' + body;
}

QString ReferenceText(const TCustomZVItemInfo& aItem, TZVTextItemContext&) {
  return static_cast<const TZVNoteReferenceItemInfo&>(aItem).OwnerNoteText();
}

}  // namespace

void RegisterTextFieldItemKinds(TZVTextItemWriters& aTable) {
  for (int no : {zvsLabel, zvsSequence, zvsPageNumber, zvsPageCount}) aTable.Register(no, {.AsText = LabelText});
  aTable.Register(zvsEndnote, {.AsText = EndnoteText});
  for (int no : {zvsFootnote, zvsSidenote, zvsTextBox}) aTable.Register(no, {.AsText = FootnoteText});
  aTable.Register(zvsNoteReference, {.AsText = ReferenceText});
  aTable.Register(zvsMath, {.AsText = [](const TCustomZVItemInfo& aItem, TZVTextItemContext&) {
                    return static_cast<const TZVMathItemInfo&>(aItem).Text();
                  }});
}

}  // namespace vlx::formats
