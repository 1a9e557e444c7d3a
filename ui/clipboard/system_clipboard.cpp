#include "ui/clipboard/system_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "editing/editor/zediveru.h"
#include "services/topic_clipboard.h"
#include "ui/editor/zediveru_edit.h"

namespace vlx::ui {

void InstallSystemTopicClipboard(services::IVlxCliServiceTopicClipboard& aService) {
  services::TVlxTopicClipboardBackend backend;
  backend.Get = [](const QString& aMimeType) -> std::optional<QByteArray> {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(aMimeType)) return std::nullopt;
    return data->data(aMimeType);
  };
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

QLineEdit* FocusedLineEdit(QWidget* aFocus) {
  if (auto* edit = qobject_cast<QLineEdit*>(aFocus)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(aFocus)) return combo->lineEdit();
  return nullptr;
}

// The rich-text editor widget holding the focus (its viewport's too).
VUvazIrovEdit* FocusedRichEditor(QWidget* aFocus) {
  for (QWidget* widget = aFocus; widget; widget = widget->parentWidget())
    if (auto* edit = qobject_cast<VUvazIrovEdit*>(widget)) return edit;
  return nullptr;
}

}  // namespace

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
      case app::TVlxEditCommand::Cut: edit->Editor().Cut(); edit->DocumentChanged(); break;
      case app::TVlxEditCommand::Paste: edit->PasteFromClipboard(); break;
    }
  } else if (QLineEdit* edit = FocusedLineEdit(focus)) run(edit);
  else if (auto* text = qobject_cast<QTextEdit*>(focus)) run(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) run(plain);
}

std::optional<QString> TVlxCommandsView::InputQuery(const QString& aTitle, const QString& aPrompt, const QString& aDefault) {
  bool ok = false;
  const QString text = QInputDialog::getText(FOwner, aTitle, aPrompt, QLineEdit::Normal, aDefault, &ok);
  if (!ok) return std::nullopt;
  return text;
}

}  // namespace vlx::ui
