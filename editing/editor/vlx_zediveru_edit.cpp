/*
 * Adds a no-break space chord and an after-paste event to the editor control.
 */
#include "editing/editor/vlx_zediveru_edit.h"

#include "services/options/settings.h"

namespace vlx::editing {

namespace {

constexpr int kKeySpace = 0x20;  // the space bar's virtual key

}  // namespace

bool TVlxZediVeruEdit::KeyDown(int& aKey, std::uint16_t aShift) {
  const std::uint16_t chord = vlx::services::ssShift | vlx::services::ssCtrl;
  // Both modifiers must be down, and others may be; Space with only one of them goes to the base
  // class.
  if (aKey == kKeySpace && (aShift & chord) == chord) {
    aKey = 0;
    TypeText(QString(QChar(0x00A0)));
    return false;
  }
  return TCustomZediVeruEdit::KeyDown(aKey, aShift);
}

bool TVlxZediVeruEdit::Paste() {
  const bool pasted = TCustomZediVeruEdit::Paste();
  if (OnAfterPaste) OnAfterPaste(*this);
  return pasted;
}

}  // namespace vlx::editing
