/*
 * Turns key presses into one shortcut value by filtering the whole application's events while the
 * dialog exists. Keys aimed at this window go to FEditor, which holds the shortcut, and the
 * read-only box shows its text; events for other windows pass through. The caller reads ShortCut
 * after the dialog closes.
 */
#include "ui/dialogs/shortcut_editor_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "ui/kit/keys.h"

namespace vlx::ui {

TwinShortcutEditor::TwinShortcutEditor(std::uint16_t aShortCut, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winShortcutEditor"), QStringLiteral("Hit keyboard keys to customize this shortcut"),
                     QStringLiteral("Click OK to validate. Hit ESC or Cancel to discard any changes."), aParent),
      FEditor(aShortCut) {
  setWindowTitle(QStringLiteral("Shortcut Editor"));
  setAccessibleName(windowTitle());
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHeaderImage(app::aiProjectOptions);
  auto* layout = new QVBoxLayout(Body());
  FEdShortcut = new QLineEdit(Body());
  FEdShortcut->setObjectName(QStringLiteral("edShortcut"));
  FEdShortcut->setReadOnly(true);
  FEdShortcut->setAccessibleName(QStringLiteral("Specify keyboard shortcut"));
  auto* caption = new QLabel(QStringLiteral("Specify keyboard shortcut:"), Body());
  caption->setBuddy(FEdShortcut);
  layout->addWidget(caption);
  layout->addWidget(FEdShortcut);
  layout->addStretch(1);
  resize(420, 190);
  ShowShortcut();
  // Every key of the window comes here first, before focus moves or a button takes it.
  qApp->installEventFilter(this);
}

// Taken off before the members are destroyed, since the filter uses FEditor and the box.
TwinShortcutEditor::~TwinShortcutEditor() { qApp->removeEventFilter(this); }

void TwinShortcutEditor::ShowShortcut() { FEdShortcut->setText(FEditor.Text()); }

bool TwinShortcutEditor::eventFilter(QObject* aWatched, QEvent* anEvent) {
  const QEvent::Type type = anEvent->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return TVlxDialogBase::eventFilter(aWatched, anEvent);
  auto* widget = qobject_cast<QWidget*>(aWatched);
  // The filter sits on the application, so keys of other windows arrive here too and must go on
  // untouched.
  if (!widget || widget->window() != this) return TVlxDialogBase::eventFilter(aWatched, anEvent);
  anEvent->accept();
  // The override is taken so that no application shortcut fires; the key press that follows acts.
  if (type == QEvent::ShortcutOverride) return true;
  auto* key = static_cast<QKeyEvent*>(anEvent);
  // Tested without the modifiers, so Escape cancels even with Ctrl or Shift held and can't be
  // captured.
  if (key->key() == Qt::Key_Escape) {
    CancelButton()->click();
    return true;
  }
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  // Qt gives a keypad digit the same key code as the one in the main row; only KeypadModifier
  // tells them apart, hence the separate flag.
  if (FEditor.KeyDown(CaptureKeyOf(key->key(), modifiers & Qt::KeypadModifier), ShiftStateOf(modifiers)))
    ShowShortcut();
  return true;
}

}  // namespace vlx::ui
