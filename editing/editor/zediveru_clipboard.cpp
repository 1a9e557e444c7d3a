/*
 * Moves an editor's selection to and from one shared clipboard as byte forms keyed by MIME type.
 * Copying writes the selected items to a stream and reads them into a scratch document on the same
 * sheet; the ZVF, RTF and HTML forms come from that scratch, so cutting a table down to a cell
 * range leaves the edited document alone. Pasting deletes the selection, then tries ZVF, RTF,
 * HTML, PNG and text in that order until one takes. Pasting a chosen form runs the same path over
 * a clipboard narrowed to that form.
 */
#include "editing/editor/zediveru_clipboard.h"

#include <QBuffer>
#include <QImage>

#include "document/formats/options/htmloptions.h"
#include "document/formats/registry.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_undo.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

// Returned by reference so that the setter and the getter share one slot. The slot is read again
// on each use, so whoever installed a clipboard must install another or nullptr before destroying
// it.
IZVClipboard*& Installed() {
  static IZVClipboard* clipboard = nullptr;
  return clipboard;
}

QString Mime(const char* aType) { return QString::fromLatin1(aType); }

// Gives an empty array both for a null image and for a failed encoding; SelectionForms then leaves
// the picture form out.
QByteArray PngOf(const TZVGraphic& aGraphic) {
  const QImage image = aGraphic.Image();
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace

void SetEditorClipboard(IZVClipboard* aClipboard) { Installed() = aClipboard; }

IZVClipboard* EditorClipboard() { return Installed(); }

// The header stores byte offsets into the whole data, so the address is overwritten with spaces
// instead of being removed: "SourceURL:abc" keeps its 13 bytes. Data that does not begin with
// "Version:" has no such header and comes back as it is.
QByteArray WithoutSourceURL(const QByteArray& aHtml) {
  if (!aHtml.startsWith("Version:")) return aHtml;
  QByteArray result = aHtml;
  const qsizetype header = result.indexOf('<');  // the header ends where the markup starts
  // The bound on the first '<' keeps the same words inside the markup untouched. If there is no
  // '<', the whole data counts as header.
  for (qsizetype at = result.indexOf("SourceURL:"); at >= 0 && (header < 0 || at < header);
       at = result.indexOf("SourceURL:", at + 1)) {
    // 10 is the length of "SourceURL:". Stopping at CR or LF keeps the line end, so the next
    // header field stays on its own line.
    for (qsizetype i = at + 10; i < result.size() && result[i] != '\r' && result[i] != '\n'; ++i) result[i] = ' ';
  }
  return result;
}

// False means the clipboard was not written; Cut relies on this before it deletes anything.
bool TCustomZediVeruEdit::Copy() {
  IZVClipboard* clipboard = EditorClipboard();
  if (!clipboard) return false;
  const TZVClipboardForms forms = SelectionForms();
  if (forms.isEmpty()) return false;
  clipboard->SetData(forms);
  return true;
}

// Takes either a cell range of the table around the edited cell or, failing that, the ordinary
// selection. The result is empty when nothing is selected or when the items cannot be carried over
// into the scratch document.
TZVClipboardForms TCustomZediVeruEdit::SelectionForms() {
  int si = 0, so = 0, ei = 0, eo = 0;
  TCustomZVData* source = &InnermostDocument();
  // A range of cells selected around the edited cell: its table, cut down to the range below.
  auto* edited = dynamic_cast<TZVTableCellData*>(source);
  TZVTableItemInfo* range = edited ? edited->GetTable() : nullptr;
  int top = 0, left = 0, cols = 0, rows = 0;
  if (range && range->GetNormalizedSelectionBounds(false, top, left, cols, rows) && edited->GetParentData() &&
      edited->GetParentData()->GetItemNo(range) >= 0) {
    source = edited->GetParentData();
    si = ei = source->GetItemNo(range);
    // A table is one item spanning offsets 0 to 1, so this selects it whole; the scratch copy is
    // trimmed to the range later.
    so = 0;
    eo = 1;
  } else {
    // From here on a null range stands for the ordinary selection, which needs no trimming and
    // takes its text from the editor.
    range = nullptr;
    if (!SelectionExists() || !GetNormalizedSelection(si, so, ei, eo)) return {};
  }
  TCustomZVData& data = *source;
  const TZVOptions options = Options();
  const formats::TZVFormatRegistry& registry = formats::TZVFormatRegistry::Global();
  // The selection's items as they are (style numbers of the sheet, pictures with their bodies) into
  // a document of their own over the same sheet, which every form is written from.
  vlx::rtl::TBytesStream items;
  TZVRootData scratch(Style());
  PrepareScratch(scratch);
  vlx::rtl::TReadWarnings warnings;
  try {
    {
      // These options belong to the edited document, so they are swapped for this one write. The
      // local destructor puts them back even when Write throws.
      TZVFOptions& zvfOptions = RootProperties().ZVFOptions;
      const TZVFOptions kept = zvfOptions;
      zvfOptions = {TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoSaveControlsBody, TZVFOption::zvfoSaveBinary};
      struct TRestore {
        TZVFOptions& Options;
        TZVFOptions Kept;
        ~TRestore() { Options = Kept; }
      } restore{zvfOptions, kept};
      registry.Write(items, {Style(), &data}, formats::TZVZvfWriteOptions{.Selection = formats::TZVZvfRange{si, so, ei, eo}});
    }
    // The write leaves the stream at its end; the read has to start from the beginning.
    items.SetPosition(0);
    registry.Read(items, {Style(), &scratch}, formats::TZVZvfReadOptions{.InsertAt = 0}, warnings);
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Caught ahead of the wider handler below, so a failed assertion reaches the caller instead of
    // looking like an empty selection.
    throw;
  } catch (const vlx::rtl::Exception&) {
    return {};
  }
  if (scratch.ItemCount() == 0) return {};
  QString text;
  if (range) {
    auto* copy = dynamic_cast<TZVTableItemInfo*>(scratch.GetItem(0));
    // The bounds were measured on the original table. A copy smaller than that cannot be trimmed
    // by them, so nothing is copied.
    if (!copy || copy->RowCount() < top + rows || copy->ColCount() < left + cols) return {};
    // Trailing rows go before leading ones, because deleting at the front shifts the numbers
    // behind. With 5 rows, top 1 and rows 2, DeleteRows(3, 2) leaves rows 0 to 2, then
    // DeleteRows(0, 1) leaves the two wanted. Columns follow the same order.
    if (copy->RowCount() > top + rows) copy->DeleteRows(top + rows, copy->RowCount() - top - rows, true);
    if (top > 0) copy->DeleteRows(0, top, true);
    if (copy->ColCount() > left + cols) copy->DeleteCols(left + cols, copy->ColCount() - left - cols, true);
    if (left > 0) copy->DeleteCols(0, left, true);
    // As text: a line per row, the cells' text separated by tabs.
    for (int r = 0; r < copy->RowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < copy->ColCount(); ++c) {
        QString cellText;
        // A position without a cell still adds an empty string, so the tabs keep later columns in
        // place.
        if (TZVTableCellData* cell = copy->Cells(r, c))
          for (int i = 0; i < cell->ItemCount(); ++i) {
            // A new paragraph inside a cell becomes a space, because a line break would split the
            // row. Items continuing a paragraph are joined directly.
            if (i > 0 && !cell->GetItem(i)->SameAsPrev()) cellText += u' ';
            if (cell->GetItem(i)->IsTextItem()) cellText += cell->GetItem(i)->ItemText;
          }
        cells << cellText;
      }
      text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
  } else {
    text = GetSelText();
  }
  TZVClipboardForms forms;
  try {
    // Our form: with the sheet's styles.
    if (options.Contains(TZVOption::zvoAutoCopyZVF)) {
      vlx::rtl::TBytesStream zvf;
      registry.Write(zvf, {Style(), &scratch}, formats::TZVZvfWriteOptions{});
      forms.insert(Mime(kZVFMimeType), zvf.Bytes());
    }
    if (options.Contains(TZVOption::zvoAutoCopyRTF)) {
      vlx::rtl::TBytesStream rtf;
      registry.Write(rtf, {Style(), &scratch}, formats::TZVRtfWriteOptions{});
      forms.insert(Mime(kRTFMimeType), rtf.Bytes());
    }
    // No option guards this form, unlike ZVF and RTF.
    vlx::rtl::TBytesStream html;
    registry.Write(html, {Style(), &scratch}, formats::TZVHtmlWriteOptions{});
    forms.insert(Mime(kHTMLMimeType), html.Bytes());
  } catch (const vlx::rtl::EWriteError&) {
    // The forms written so far go.
  }
  // A picture selected alone also goes as a picture.
  if (options.Contains(TZVOption::zvoAutoCopyImage) && si == ei && so == 0 && eo == 1)
    if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(data.GetItem(si)); picture && picture->Image())
      if (const QByteArray png = PngOf(*picture->Image()); !png.isEmpty()) forms.insert(Mime(kImageMimeType), png);
  // Either text option yields the same single UTF-8 form.
  if (options.Contains(TZVOption::zvoAutoCopyUnicodeText) || options.Contains(TZVOption::zvoAutoCopyText))
    forms.insert(Mime(kTextMimeType), text.toUtf8());
  return forms;
}

// The order matters: an editor that refuses changes leaves the clipboard alone, and the selection
// is deleted only after a successful copy.
bool TCustomZediVeruEdit::Cut() {
  if (!CanChange() || !Copy()) return false;
  return DeleteSelection();
}

// Tests for presence only. Paste can still return false when the bytes turn out to be unreadable.
bool TCustomZediVeruEdit::CanPaste() const {
  IZVClipboard* clipboard = EditorClipboard();
  if (!clipboard || !CanChange()) return false;
  for (const char* type : {kZVFMimeType, kRTFMimeType, kHTMLMimeType, kImageMimeType, kTextMimeType})
    if (!clipboard->Data(Mime(type)).isEmpty()) return true;
  return false;
}

bool TCustomZediVeruEdit::Paste() {
  if (!CanPaste()) return false;
  return InsertForms(*EditorClipboard());
}

// Lists the types in the order in which InsertForms tries them.
QStringList TCustomZediVeruEdit::PasteForms() const {
  QStringList forms;
  IZVClipboard* clipboard = EditorClipboard();
  if (!clipboard) return forms;
  for (const char* type : {kZVFMimeType, kRTFMimeType, kHTMLMimeType, kImageMimeType, kTextMimeType})
    if (!clipboard->Data(Mime(type)).isEmpty()) forms << Mime(type);
  return forms;
}

namespace {

// The clipboard seen through one of its forms.
class TOneForm : public IZVClipboard {
 public:
  // Keeps a reference to the clipboard, so it must not outlive it; PasteForm uses it as a local.
  TOneForm(IZVClipboard& aClipboard, const QString& aMimeType) : FClipboard(aClipboard), FMimeType(aMimeType) {}
  QByteArray Data(const QString& aMimeType) override {
    // Other types look empty, which makes InsertForms pass over them.
    return aMimeType == FMimeType ? FClipboard.Data(aMimeType) : QByteArray();
  }
  void SetData(const TZVClipboardForms&) override {}

 private:
  IZVClipboard& FClipboard;
  QString FMimeType;
};

}  // namespace

// A type that is not on offer is refused here, before InsertForms would delete the selection.
bool TCustomZediVeruEdit::PasteForm(const QString& aMimeType) {
  if (!CanPaste() || !PasteForms().contains(aMimeType)) return false;
  TOneForm form(*EditorClipboard(), aMimeType);
  return InsertForms(form);
}

bool TCustomZediVeruEdit::InsertForms(IZVClipboard& clipboard) {
  if (!CanChange()) return false;
  TUpdateGuard guard(*this);
  // Opened before DeleteSelection so that the selected items are saved while they still exist; the
  // deletion and the insertion then form one undo step. Being declared after the update guard, the
  // bracket is destroyed before it.
  TZVUndoBracket undo(*FUndo);
  DeleteSelection();
  vlx::rtl::TReadWarnings warnings;
  // A form that inserted nothing gives way to the next one.
  TCustomZVData& data = InnermostDocument();
  // Counted after the deletion, so that a difference comes from the pasted form.
  const int count = data.ItemCount();
  // A form may report failure after it has inserted some items. Stopping there keeps the next form
  // from adding the same content again.
  auto took = [&] { return InnermostDocument().ItemCount() != count; };
  if (const QByteArray zvf = clipboard.Data(Mime(kZVFMimeType)); !zvf.isEmpty()) {
    vlx::rtl::TBytesStream in(zvf);
    if (InsertZVF(in, warnings) || took()) return true;
  }
  if (const QByteArray rtf = clipboard.Data(Mime(kRTFMimeType)); !rtf.isEmpty()) {
    vlx::rtl::TBytesStream in(rtf);
    if (InsertRTF(in, warnings, QString()) || took()) return true;
  }
  if (const QByteArray html = clipboard.Data(Mime(kHTMLMimeType)); !html.isEmpty()) {
    // The HTML is read over a style sheet of its own, and InsertScratch gets both the sheet and
    // the items to bring into the edited document.
    TZVStyle style;
    TZVRootData scratch(&style);
    PrepareScratch(scratch);
    vlx::rtl::TBytesStream in(WithoutSourceURL(html));
    try {
      formats::TZVFormatRegistry::Global().Read(
          in, {&style, &scratch}, formats::TZVHtmlReadOptions{.Clipboard = true, .Program = true}, warnings);
    } catch (const vlx::rtl::EAssertionFailed&) {
      throw;
    } catch (const vlx::rtl::Exception&) {
      // Drops whatever was read before the failure, so that InsertScratch does not insert half a
      // document.
      scratch.Clear();  // clipboard HTML out of form: the next form
    }
    if (InsertScratch(style, scratch, warnings) || took()) return true;
  }
  if (const QByteArray png = clipboard.Data(Mime(kImageMimeType)); !png.isEmpty()) {
    auto image = std::make_unique<TZVPngImage>();
    // Bytes that do not load as PNG leave the turn to the text form.
    if (image->LoadFromBytes(png) &&
        InsertItem(QString(), std::make_unique<TZVGraphicItemInfo>(&data, std::move(image), TZVVAlign::zvvaBaseline)))
      return true;
  }
  if (const QByteArray text = clipboard.Data(Mime(kTextMimeType)); !text.isEmpty())
    return InsertText(QString::fromUtf8(text));
  return false;
}

}  // namespace vlx::editing
