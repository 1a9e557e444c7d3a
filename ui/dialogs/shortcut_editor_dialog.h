// "Shortcut Editor" (TwinShortcutEditor): captures one shortcut. It stays on top and sees every
// key of its window first: Escape clicks "Cancel"; any other key (Enter and Tab too) becomes the
// shortcut with the modifiers held, and is consumed.
#pragma once

#include "app/dialogs/options_editor.h"
#include "ui/kit/dialog_base.h"

class QLineEdit;

namespace vlx::ui {

class TwinShortcutEditor : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinShortcutEditor(std::uint16_t aShortCut, QWidget* aParent = nullptr);
  ~TwinShortcutEditor() override;

  std::uint16_t ShortCut() const { return FEditor.ShortCut(); }
  QLineEdit* ShortcutBox() const { return FEdShortcut; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void ShowShortcut();

  app::TVlxShortcutEditor FEditor;
  QLineEdit* FEdShortcut = nullptr;
};

}  // namespace vlx::ui
