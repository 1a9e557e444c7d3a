// A clipboard in memory for the editor control's tests.
#pragma once

#include "editing/editor/zediveru_clipboard.h"

namespace vlx::editing {

class TMemoryClipboard : public IZVClipboard {
 public:
  QByteArray Data(const QString& aMimeType) override { return Forms.value(aMimeType); }
  void SetData(const TZVClipboardForms& aForms) override { Forms = aForms; }
  TZVClipboardForms Forms;
};

}  // namespace vlx::editing
