// The editor controls' clipboard over the system clipboard (QClipboard): each form under its MIME
// type, text as the clipboard's text and a picture also as the clipboard's image, so other
// programs read and give them too. Main thread only; without a widget application it holds nothing.
#pragma once

#include "editing/editor/zediveru_clipboard.h"

namespace vlx::ui {

class TZVSystemClipboard final : public vlx::editing::IZVClipboard {
 public:
  QByteArray Data(const QString& aMimeType) override;
  void SetData(const vlx::editing::TZVClipboardForms& aForms) override;
};

// Installs the system clipboard for every editor control unless one is installed already (the
// editor widgets call it: only a window run makes them).
void InstallSystemEditorClipboard();

}  // namespace vlx::ui
