// The topic editor's control: the editor control with a chord that types a no-break space and an
// event after every paste (through which the topic editor turns pasted pictures into library items).
#pragma once

#include <functional>

#include "editing/editor/zediveru.h"

namespace vlx::editing {

class TVlxZediVeruEdit : public TCustomZediVeruEdit {
 public:
  using TCustomZediVeruEdit::TCustomZediVeruEdit;

  // After every paste, also one the editor refused (read-only, nothing to paste).
  std::function<void(TVlxZediVeruEdit& aSender)> OnAfterPaste;

  // Ctrl+Shift+Space types U+00A0 (over a selection, as typing replaces it) and is swallowed:
  // OnKeyDown does not see it. Every other key goes on as before.
  bool KeyDown(int& aKey, std::uint16_t aShift) override;
  bool Paste() override;
};

}  // namespace vlx::editing
