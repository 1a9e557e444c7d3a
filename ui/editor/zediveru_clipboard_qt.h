// The editor controls' clipboard over the system clipboard (QClipboard): each form under its MIME
// type, text as the clipboard's text and a picture also as the clipboard's image, so other
// programs read and give them too. Main thread only; without a widget application it holds nothing.
#pragma once

#include <memory>

#include "editing/editor/zediveru_clipboard.h"

class QMimeData;

namespace vlx::ui {

class TZVSystemClipboard final : public vlx::editing::IZVClipboard {
 public:
  QByteArray Data(const QString& aMimeType) override;
  void SetData(const vlx::editing::TZVClipboardForms& aForms) override;
};

// The forms of a drag's data, read as the system clipboard's are.
class TZVMimeSource final : public vlx::editing::IZVClipboard {
 public:
  explicit TZVMimeSource(const QMimeData& aData) : FData(aData) {}
  QByteArray Data(const QString& aMimeType) override;
  void SetData(const vlx::editing::TZVClipboardForms&) override {}

 private:
  const QMimeData& FData;
};

// Mime data holding the forms (text as its text, a picture also as its image).
std::unique_ptr<QMimeData> MimeDataOf(const vlx::editing::TZVClipboardForms& aForms);

// Installs the system clipboard for every editor control unless one is installed already (the
// editor widgets call it: only a window run makes them).
void InstallSystemEditorClipboard();

}  // namespace vlx::ui
