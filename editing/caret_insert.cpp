/*
 * Puts items, stored bytes or plain text into a document, either at an item index or at an
 * editor's caret. The caret functions test the control's type at run time: an editing control
 * handles the insertion itself, while for other controls the index functions run with ItemCount as
 * the position, which appends. Text for an index goes through a scratch document and its stored
 * form, so it ends on the same path as stored bytes.
 */
#include "editing/caret_insert_p.h"

#include "document/model/zvdata.h"
#include "document/model/zvroot.h"
#include "editing/editor/zediveru.h"
#include "editing/stored_form.h"
#include "platform/rtl/streams.h"

namespace vlx::editing {

using namespace vlx::model;

void InsertItemAt(TCustomZVData& aData, int anIndex, const QString& aName, std::unique_ptr<TCustomZVItemInfo> anItem) {
  QString name = aName;
  // Ownership leaves the smart pointer before the call, so nothing here frees the item afterwards.
  TCustomZVItemInfo* raw = anItem.release();
  bool full = false;
  int list = -1;
  aData.InsertFirstZVFItem(anIndex, name, raw, true, full, list);
}

bool InsertZVFAt(TCustomZVData& aData, int anIndex, const QByteArray& aBytes) {
  vlx::rtl::TBytesStream in(aBytes);
  return ReadStoredForm(aData, in, {.InsertAt = anIndex});
}

bool InsertTextAt(TCustomZVData& aData, int anIndex, const QString& aText, std::int32_t aStyleNo, const QString& aTag) {
  // The scratch document is built on the target's own style object, so aStyleNo is a number in the
  // target's styles.
  TZVRootData scratch(aData.GetZVStyle());
  scratch.AddTextNL(aText, aStyleNo, 0, 0, false, aTag);
  vlx::rtl::TBytesStream out;
  if (!WriteStoredForm(scratch, out)) return false;
  return InsertZVFAt(aData, anIndex, out.Bytes());
}

// A viewer has no caret: its insertions go to the end of the document.
void InsertItemAtCaret(TCustomZediVeru& anEditor, const QString& aName, std::unique_ptr<TCustomZVItemInfo> anItem) {
  if (auto* editor = dynamic_cast<TCustomZediVeruEdit*>(&anEditor)) {
    editor->InsertItem(aName, std::move(anItem));
    return;
  }
  TCustomZVData& data = anEditor.RVData();
  InsertItemAt(data, data.ItemCount(), aName, std::move(anItem));
}

bool InsertZVFAtCaret(TCustomZediVeru& anEditor, const QByteArray& aBytes, vlx::rtl::TReadWarnings& aWarnings) {
  if (auto* editor = dynamic_cast<TCustomZediVeruEdit*>(&anEditor)) {
    vlx::rtl::TBytesStream in(aBytes);
    return editor->InsertZVF(in, aWarnings);
  }
  TCustomZVData& data = anEditor.RVData();
  return InsertZVFAt(data, data.ItemCount(), aBytes);
}

bool InsertTextAtCaret(TCustomZediVeru& anEditor, const QString& aText, std::int32_t aStyleNo, const QString& aTag) {
  // Empty text counts as success without asking the editor to insert.
  if (auto* editor = dynamic_cast<TCustomZediVeruEdit*>(&anEditor))
    return aText.isEmpty() || editor->InsertTextInStyle(aText, aStyleNo, aTag);
  TCustomZVData& data = anEditor.RVData();
  return InsertTextAt(data, data.ItemCount(), aText, aStyleNo, aTag);
}

}  // namespace vlx::editing
