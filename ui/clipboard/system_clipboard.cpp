/*
 * Connects the system clipboard to the topic clipboard service and to the text commands of the
 * window. The service gets two callbacks that move raw bytes under a MIME type. The commands view
 * looks up the focused widget anew on each call, first to tell whether a command applies and then
 * to run it, and keeps no state but the parent of its input box. The paste form dialog shows
 * readable names but returns the MIME type behind the chosen row.
 */
#include "ui/clipboard/system_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_clipboard.h"
#include "services/topic_clipboard.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/kit/dialog_base.h"

namespace vlx::ui {

void InstallSystemTopicClipboard(services::IVlxCliServiceTopicClipboard& aService) {
  services::TVlxTopicClipboardBackend backend;
  // A missing format gives nullopt, while a format that is present with no bytes gives an empty
  // array, so the caller can tell the two apart.
  backend.Get = [](const QString& aMimeType) -> std::optional<QByteArray> {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(aMimeType)) return std::nullopt;
    return data->data(aMimeType);
  };
  // Setting new MIME data replaces the whole clipboard content, so formats put there earlier are
  // gone afterwards.
  backend.Set = [](const QString& aMimeType, const QByteArray& aBytes) {
    auto* data = new QMimeData;
    data->setData(aMimeType, aBytes);
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
  };
  aService.SetBackend(std::move(backend));
}

namespace {

bool ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// A combo box that is not editable has no line edit and gives null, the same answer as for an
// unrelated widget.
QLineEdit* FocusedLineEdit(QWidget* aFocus) {
  if (auto* edit = qobject_cast<QLineEdit*>(aFocus)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(aFocus)) return combo->lineEdit();
  return nullptr;
}

// The rich-text editor widget holding the focus (its viewport's too).
VUvazIrovEdit* FocusedRichEditor(QWidget* aFocus) {
  // The walk starts at the focused widget itself and climbs its parents, so focus on a child of
  // the editor still finds the editor.
  for (QWidget* widget = aFocus; widget; widget = widget->parentWidget())
    if (auto* edit = qobject_cast<VUvazIrovEdit*>(widget)) return edit;
  return nullptr;
}

}  // namespace

// Paste needs a writable control and something to paste; Copy and Cut need a selection, and Cut
// also a writable control. With text selected in a read-only line edit, Copy gives true and Cut
// gives false. Without a supported control in focus the answer is false.
bool TVlxCommandsView::TextControlCan(app::TVlxEditCommand aCommand) const {
  QWidget* focus = QApplication::focusWidget();
  const bool paste = aCommand == app::TVlxEditCommand::Paste;
  const bool cut = aCommand == app::TVlxEditCommand::Cut;
  if (QLineEdit* edit = FocusedLineEdit(focus)) {
    if (paste) return !edit->isReadOnly() && ClipboardHasText();
    return edit->hasSelectedText() && !(cut && edit->isReadOnly());
  }
  if (auto* edit = FocusedRichEditor(focus)) {
    vlx::editing::TCustomZediVeruEdit& editor = edit->Editor();
    // The rich editor answers for itself through CanPaste instead of the plain text test, which
    // would turn down a clipboard holding only a picture.
    if (paste) return !editor.ReadOnly && editor.CanPaste();
    return editor.SelectionExists() && !(cut && editor.ReadOnly);
  }
  if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
    if (paste) return !edit->isReadOnly() && ClipboardHasText();
    return edit->textCursor().hasSelection() && !(cut && edit->isReadOnly());
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(focus)) {
    if (paste) return !edit->isReadOnly() && ClipboardHasText();
    return edit->textCursor().hasSelection() && !(cut && edit->isReadOnly());
  }
  return false;
}

void TVlxCommandsView::TextControlRun(app::TVlxEditCommand aCommand) {
  QWidget* focus = QApplication::focusWidget();
  // The three Qt edit classes name these methods alike but inherit them from no common base, hence
  // the generic lambda.
  auto run = [aCommand](auto* anEdit) {
    switch (aCommand) {
      case app::TVlxEditCommand::Copy: anEdit->copy(); break;
      case app::TVlxEditCommand::Cut: anEdit->cut(); break;
      case app::TVlxEditCommand::Paste: anEdit->paste(); break;
    }
  };
  if (VUvazIrovEdit* edit = FocusedRichEditor(focus)) {
    switch (aCommand) {
      case app::TVlxEditCommand::Copy: edit->Editor().Copy(); break;
      // Cutting works on the inner editor, so the widget has to be told that its document changed.
      // Copying changes nothing and needs no such call, and pasting goes through the widget's own
      // method.
      case app::TVlxEditCommand::Cut: edit->Editor().Cut(); edit->DocumentChanged(); break;
      case app::TVlxEditCommand::Paste: edit->PasteFromClipboard(); break;
    }
  } else if (QLineEdit* edit = FocusedLineEdit(focus)) run(edit);
  else if (auto* text = qobject_cast<QTextEdit*>(focus)) run(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) run(plain);
}

std::optional<QString> TVlxCommandsView::InputQuery(const QString& aTitle, const QString& aPrompt, const QString& aDefault) {
  // The flag separates an accepted empty text, returned as an empty string, from Cancel, returned
  // as nullopt; the text alone could not tell them apart.
  bool ok = false;
  const QString text = QInputDialog::getText(FOwner, aTitle, aPrompt, QLineEdit::Normal, aDefault, &ok);
  if (!ok) return std::nullopt;
  return text;
}

QString PasteFormName(const QString& aMimeType) {
  static const std::pair<const char*, const char*> names[] = {{editing::kZVFMimeType, "Formatted content"},
                                                               {editing::kRTFMimeType, "Rich Text Format (RTF)"},
                                                               {editing::kHTMLMimeType, "HTML"},
                                                               {editing::kImageMimeType, "Picture (PNG)"},
                                                               {editing::kTextMimeType, "Unformatted text"}};
  for (const auto& [type, name] : names)
    if (aMimeType == QLatin1String(type)) return QString::fromLatin1(name);
  // An unlisted type is shown under its MIME name, so its row in the list is never blank.
  return aMimeType;
}

std::optional<QString> ChoosePasteForm(const QStringList& aForms, QWidget* aParent,
                                       const std::function<int(QDialog&)>& aRun) {
  if (aForms.isEmpty()) return std::nullopt;
  TVlxDialogBase dialog(QStringLiteral("winPasteSpecial"), QStringLiteral("Paste Special"),
                        QStringLiteral("Choose the form in which the clipboard's content is pasted."), aParent);
  dialog.setWindowTitle(QStringLiteral("Paste Special"));
  dialog.setAccessibleName(dialog.windowTitle());
  auto* layout = new QVBoxLayout(dialog.Body());
  const QString caption = QStringLiteral("As:");
  auto* label = new QLabel(caption, dialog.Body());
  auto* list = new QListWidget(dialog.Body());
  list->setObjectName(QStringLiteral("lstPasteForms"));
  list->setAccessibleName(caption);
  label->setBuddy(list);
  // Rows are added in the order of aForms, which lets the row number serve as the index on return:
  // with three forms, choosing the second gives row 1 and so aForms.value(1). Sorting the list
  // widget would break this.
  for (const QString& form : aForms) list->addItem(PasteFormName(form));
  list->setCurrentRow(0);
  layout->addWidget(label);
  layout->addWidget(list, 1);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  dialog.resize(360, 300);
  const int result = aRun ? aRun(dialog) : dialog.exec();
  // An accepted dialog can still have no current row, and that counts as no choice.
  if (result != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
  return aForms.value(list->currentRow());
}

}  // namespace vlx::ui
