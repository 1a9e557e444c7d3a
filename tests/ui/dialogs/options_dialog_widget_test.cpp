// The options dialog and the shortcut editor offscreen over settings of their own: keys pressed
// in the shortcut editor, the grid's rows, OK and Cancel, the "Reset" menu; the settings out.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/options_editor.h"
#include "data/connection/service_access.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "services/localization.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/shortcut_editor_dialog.h"
#include "ui/kit/keys.h"

namespace {

using vlx::test::TRecordingNotification;
using vlx::ui::TwinConfiguration;
using vlx::ui::TwinShortcutEditor;

// Gives each test an options store in a file of its own, the settings object built on it and the
// editor that the dialog works through. The tests drive the dialog with keys and clicks, then
// check the outcome twice: through the settings object, which also knows defaults, and through a
// separate registry reader, which shows what was really stored. Opening a dialog blocks, so the
// actions for it, and for a shortcut editor opened from inside it, are registered with WhenModal
// before the call that opens it.
class OptionsDialog : public vlx::test::DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    FSettings = std::make_shared<vlx::services::TVlxCliOptionsSettings>(FStore);
    FEditor = std::make_unique<vlx::app::TVlxOptionsEditor>(
        FSettings, vlx::data::TryService<vlx::services::IVlxCliServiceLocalization>());
    // Asked through the session at each call, so the editor sees whether a project is open at that
    // moment and not at set-up.
    FEditor->IsProjectOpen = [this] { return Session().VlxProjects->GetProjectIsOpen(); };
  }
  QString StoredShortcut(const QString& anId) {
    vlx::settings::TRegistry reg(FStore);
    if (!reg.OpenKeyReadOnly(QString::fromLatin1(vlx::services::VlxSettingsRootKey) + QStringLiteral("\\Shortcuts")))
      return QStringLiteral("<no key>");
    return reg.ValueExists(anId) ? reg.ReadString(anId) : QStringLiteral("<none>");
  }
  // Compares the whole caption and returns null when no entry has it, so a renamed menu entry
  // shows up as a null action.
  static QAction* MenuAction(TwinConfiguration& aDialog, const QString& aCaption) {
    for (QAction* action : aDialog.ResetMenu()->actions())
      if (action->text() == aCaption) return action;
    return nullptr;
  }

  // The order of these members matters: the settings are built from the store and the editor from
  // the settings. Destruction runs the other way round, so the store goes last.
  vlx::settings::TVlxSettingsStore FStore{FDir.filePath(QStringLiteral("options.ini"))};
  std::shared_ptr<vlx::services::TVlxCliOptionsSettings> FSettings;
  std::unique_ptr<vlx::app::TVlxOptionsEditor> FEditor;
};

// Turns pairs of Qt key and modifiers into shortcut numbers and compares their text. Qt reports
// the character typed, so shifted characters must be led back to their key on a US layout: "!"
// becomes Shift+1 and ":" becomes Shift+;. A modifier pressed by itself is named once, as the key,
// after the other modifiers held: Shift pressed while Ctrl is down gives "Ctrl+Shift", whereas an
// ordinary key gives "Shift+Ctrl+N".
TEST(ShortcutKeys, QtKeysGiveTheShortcutsTheSettingsName) {
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
  } const cases[] = {
      {Qt::Key_F9, Qt::ControlModifier, "Ctrl+F9"},
      {Qt::Key_Control, Qt::ControlModifier, "Ctrl"},
      {Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier, "Ctrl+Shift"},
      {Qt::Key_Alt, Qt::AltModifier, "Alt"},
      {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+N"},
      {Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier, "Shift+Alt+Left"},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "Ctrl+Num +"},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+="},  // "+" over "=" of the main keys
      {Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, "Ctrl+Num 0"},
      {Qt::Key_Exclam, Qt::ShiftModifier, "Shift+1"},
      {Qt::Key_Colon, Qt::ShiftModifier, "Shift+;"},
      {Qt::Key_BracketRight, Qt::NoModifier, "]"},
      {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
      {Qt::Key_Return, Qt::NoModifier, "Enter"},
      {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
      {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Del"},
      {Qt::Key_F24, Qt::NoModifier, "F24"},
      {Qt::Key_Meta, Qt::MetaModifier, ""},  // no code: nothing
  };
  for (const TCase& c : cases) {
    // The keypad flag belongs to the key and not to the shift state, because it picks a different
    // key: plus is "Num +" on the keypad but "=" on the main block.
    const std::uint16_t shortCut = vlx::app::CapturedShortCut(
        vlx::ui::CaptureKeyOf(c.Key, c.Modifiers & Qt::KeypadModifier), vlx::ui::ShiftStateOf(c.Modifiers));
    EXPECT_EQ(vlx::services::ShortCutToText(shortCut), QString::fromLatin1(c.Text)) << c.Text;
  }
}

TEST_F(OptionsDialog, TheShortcutEditorTakesEveryKeyButEscapeWhichCancels) {
  // 0x4071 is Ctrl, 0x4000, plus the virtual key code of F2, 0x71.
  TwinShortcutEditor editor(0x4071);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  EXPECT_TRUE(editor.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(editor.ShortcutBox()->text(), QStringLiteral("Ctrl+F2"));
  // The keys go to the OK button on purpose: the editor has to catch them whichever of its
  // controls has the focus, before the button can act on them.
  QWidget* focused = editor.OkButton();
  focused->setFocus();
  // Ctrl alone, then F5 while it is held.
  QTest::keyPress(focused, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(editor.ShortcutBox()->text(), QStringLiteral("Ctrl"));
  QTest::keyClick(focused, Qt::Key_F5, Qt::ControlModifier);
  QTest::keyRelease(focused, Qt::Key_Control);
  // Letting go of Ctrl must not overwrite the combination already caught.
  EXPECT_EQ(editor.ShortcutBox()->text(), QStringLiteral("Ctrl+F5"));
  // Tab moves no focus, Enter clicks no button: both become the shortcut.
  QTest::keyClick(focused, Qt::Key_Tab);
  EXPECT_EQ(editor.ShortcutBox()->text(), QStringLiteral("Tab"));
  EXPECT_TRUE(editor.OkButton()->hasFocus());
  QTest::keyClick(focused, Qt::Key_Return);
  EXPECT_EQ(editor.ShortcutBox()->text(), QStringLiteral("Enter"));
  // Return on a focused OK button would normally accept the dialog; still being visible shows that
  // the key was taken as a shortcut instead.
  EXPECT_TRUE(editor.isVisible());
  QTest::keyClick(editor.ShortcutBox(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(editor.ShortcutBox()->text(), QStringLiteral("Shift+Tab"));
  // Qt reports Shift+Tab as a key of its own, Backtab. It is stored as Shift, 0x2000, plus the
  // code of Tab, 9.
  EXPECT_EQ(editor.ShortCut(), 0x2009);
  Shot(&editor, QStringLiteral("shortcut-editor"));
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.result(), QDialog::Rejected);
}

TEST_F(OptionsDialog, CtrlF9ForTheTableOfContentsIsStoredAsFocusPanelTocOnOk) {
  TwinConfiguration dialog(*FEditor, nullptr);
  WhenModal([&](QWidget* aModal) {
    ASSERT_EQ(aModal, &dialog);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < dialog.Pages()->count(); ++i) tabs << dialog.Pages()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("General Settings"), QStringLiteral("Compilers"),
                                 QStringLiteral("Custom paths"), QStringLiteral("Keyboard shortcuts")}));
    auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("edHttpServerPort"));
    EXPECT_EQ(port->text(), QStringLiteral("8080"));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("cbShowBreadcrumb"))->isChecked());
    Shot(&dialog, QStringLiteral("options-general"));
    // With the whole text selected, letters would replace the port number if they were accepted.
    // After OK the port is expected to be 8080 still.
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("abc"));
    dialog.findChild<QCheckBox*>(QStringLiteral("cbShowRuler"))->click();
    // Starts at 1 because the first page already has its picture; the file names count from 1, so
    // index 1 becomes "options-page2".
    for (int page = 1; page < dialog.Pages()->count(); ++page) {
      dialog.Pages()->setCurrentIndex(page);
      Shot(&dialog, QStringLiteral("options-page%1").arg(page + 1));
    }

    QTreeWidgetItem* toc = dialog.ShortcutItem(QStringLiteral("FocusPanelToc"));
    ASSERT_NE(toc, nullptr);
    EXPECT_EQ(toc->text(0), QStringLiteral("Focus table of contents"));
    EXPECT_EQ(toc->text(1), QStringLiteral("Ctrl+F2"));
    EXPECT_EQ(toc->parent()->text(0), QStringLiteral("Focus panels"));
    // The click on the edit button returns only when the shortcut editor has closed, so the steps
    // for that inner dialog are registered first.
    WhenModal([](QWidget* anEditor) {
      auto* editor = qobject_cast<TwinShortcutEditor*>(anEditor);
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->ShortcutBox()->text(), QStringLiteral("Ctrl+F2"));
      QTest::keyPress(editor->ShortcutBox(), Qt::Key_Control, Qt::ControlModifier);
      QTest::keyClick(editor->ShortcutBox(), Qt::Key_F9, Qt::ControlModifier);
      EXPECT_EQ(editor->ShortcutBox()->text(), QStringLiteral("Ctrl+F9"));
      QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnEditFocusPanelToc")), Qt::LeftButton);
    // The row shows the new shortcut while the dialog is still open; storing it waits for OK.
    EXPECT_EQ(toc->text(1), QStringLiteral("Ctrl+F9"));
    // "Reset" on a row shows the default, stored on OK.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnResetZoomMinus")), Qt::LeftButton);
    EXPECT_EQ(dialog.ShortcutItem(QStringLiteral("ZoomMinus"))->text(1), QStringLiteral("Ctrl+Num -"));
    Shot(&dialog, QStringLiteral("options-page4-edited"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Execute(), QDialog::Accepted);
  EXPECT_EQ(StoredShortcut(QStringLiteral("FocusPanelToc")), QStringLiteral("Ctrl+F9"));
  // The reset row is stored explicitly although its value equals the default, while the untouched
  // FocusPanelEditor row below gets no value.
  EXPECT_EQ(StoredShortcut(QStringLiteral("ZoomMinus")), QStringLiteral("Ctrl+Num -"));
  EXPECT_EQ(StoredShortcut(QStringLiteral("FocusPanelEditor")), QStringLiteral("<none>"));
  // 0x78 is the virtual key code of F9: the settings object answers with the new shortcut as well.
  EXPECT_TRUE(FSettings->IsShortCutFor(QStringLiteral("FocusPanelToc"), 0x78, vlx::services::ssCtrl));
  EXPECT_EQ(FSettings->GetHttpServerPortDefault(), 8080);
  EXPECT_TRUE(FSettings->GetShowRuler());
}

TEST_F(OptionsDialog, CancelKeepsTheStoredShortcutAndResetEverythingRefusesWithAProjectOpen) {
  {
    TwinConfiguration dialog(*FEditor, nullptr);
    WhenModal([&](QWidget*) {
      // Registered from within the outer dialog's steps, so it meets the shortcut editor that
      // EditShortcut opens and not the options dialog.
      WhenModal([](QWidget* anEditor) {
        QTest::keyClick(anEditor, Qt::Key_F11, Qt::AltModifier);
        QTest::mouseClick(static_cast<TwinShortcutEditor*>(anEditor)->OkButton(), Qt::LeftButton);
      });
      // Row 1 is FocusPanelToc, as the next check confirms.
      dialog.EditShortcut(1);
      EXPECT_EQ(dialog.ShortcutItem(QStringLiteral("FocusPanelToc"))->text(1), QStringLiteral("Alt+F11"));
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Execute(), QDialog::Rejected);
  }
  // After Cancel the settings give Ctrl+F2 again, and not even the Shortcuts key has been created
  // in the store.
  EXPECT_EQ(FSettings->GetShortCutFor(QStringLiteral("FocusPanelToc")).ShortCutValue(), 0x4071);
  EXPECT_EQ(StoredShortcut(QStringLiteral("FocusPanelToc")), QStringLiteral("<no key>"));

  // A value other than the default, 0x406B, so that the reset at the end has something to undo.
  FSettings->SetShortCutFor(QStringLiteral("ZoomPlus"), 0x4050);
  // Yes to every question, so whatever stops "Reset Everything" is the open project and not the
  // answer.
  TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrYes; };
  TwinConfiguration dialog(*FEditor, nullptr);
  WhenModal([&](QWidget*) {
    QAction* everything = MenuAction(dialog, QStringLiteral("Reset Everything"));
    ASSERT_NE(everything, nullptr);
    everything->trigger();
    // The refusal is the only message: no confirmation was asked before it.
    EXPECT_EQ(TRecordingNotification::Messages,
              QStringList{QStringLiteral("This action can only be performed when projects are closed. Please close "
                                         "any open projects and try again.")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(FSettings->GetResetStatus(), 0);
    // Keyboard shortcuts need no closed project: Yes resets them and closes the dialog.
    MenuAction(dialog, QStringLiteral("Reset Keyboard Shortcuts"))->trigger();
  });
  // A reset closes the dialog as rejected, so the edits in its controls are not stored over the
  // values just reset.
  EXPECT_EQ(dialog.Execute(), QDialog::Rejected);
  // Resetting the shortcuts does not request an end, and the status records that kind of reset
  // alone.
  EXPECT_FALSE(FEditor->EndRequested());
  EXPECT_EQ(FSettings->GetResetStatus(), vlx::services::rsKeyboardShortcuts);
  EXPECT_EQ(FSettings->GetShortCutFor(QStringLiteral("ZoomPlus")).ShortCutValue(), 0x406B);
}

}  // namespace
