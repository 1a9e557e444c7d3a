// The content editor window offscreen over a project of the run's session: keys and clicks in, the
// stream written back, the close question, the toolbars, the font boxes, the variable menu and the
// editor's popup menu out; the window saved as a PNG into $VLX_WIDGET_SHOTS when it is set.
#include "ui/editor/editor_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <deque>

#include "app/commands/project_commands.h"
#include "app/dialogs/dialog_messages.h"
#include "app/editor/editor_popup.h"
#include "app/project_controller.h"
#include "document/model/zvdump.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/stored_form.h"
#include "tests/import/import_fixture.h"
#include "ui/clipboard/system_clipboard.h"
#include "ui/dialogs/project_dialogs.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {
namespace {

using vlx::test::TRecordingNotification;

// Drives the content editor window with real key and mouse events and checks what comes back. Text
// is turned into stored bytes in a scratch editor, the window opens over a stream of them, and
// after the input the same stream is read back as plain text. Questions the program asks are
// recorded and answered from a queue the test fills beforehand, so nothing waits for a person. The
// window, the project controller and the session's editing part point at one another's objects,
// which fixes the order in which the fixture builds them and takes them down.
class EditorPopupWindow : public vlx::test::TImportTest {
 protected:
  // The session comes from the base class, so its SetUp has to run before anything here calls
  // Session(). The helper is entered in the session's editing part before the controller is built,
  // and the commands get their view before the editor actions are installed.
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    FHelper = std::make_unique<editing::TVlxEditorHelper>(Session());
    editing::EditingPartOf(Session()).VlxEditorHelper = FHelper.get();
    FGeneral = std::make_unique<app::TVlxProjectController>(Session());
    FCommandsView = std::make_unique<TVlxCommandsView>(&FOwner);
    FGeneral->Commands().SetView(FCommandsView.get());
    InstallEditorActions(FGeneral->Actions(), &FOwner);
    SetWindowIcons(&FIcons);
    TRecordingNotification::Answer = [this](const QString&) {
      // With nothing queued the answer is -1 instead of a read from an empty deque. A test that
      // expects a question fills FAnswers first; one that expects none checks that Messages stayed
      // empty.
      if (FAnswers.empty()) return -1;
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    };
  }
  // Undoes SetUp from the far end. The answer function holds this fixture's address, so it is
  // cleared first. The window goes before the controller whose actions it was given, and the
  // pointers to the commands view and the helper are set to null before the objects at either end
  // of them are destroyed.
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    FPopup.reset();
    SetWindowIcons(nullptr);
    FGeneral->Commands().SetView(nullptr);
    FGeneral.reset();
    editing::EditingPartOf(Session()).VlxEditorHelper = nullptr;
    FHelper.reset();
    vlx::test::TImportTest::TearDown();
  }
  // Gives each string a paragraph of its own in text style 0 and paragraph style 0, then writes
  // the document the way the window expects to read it. A failed write fails the test but still
  // returns the bytes written so far.
  static QByteArray Stored(const QStringList& aParagraphs) {
    editing::TCustomZediVeruEdit editor;
    for (const QString& p : aParagraphs) editor.RVData().AddNL(p, 0, 0);
    rtl::TBytesStream out;
    EXPECT_TRUE(editing::WriteStoredForm(editor.RVData(), out));
    return out.Bytes();
  }
  // The reverse of Stored, through a second scratch editor, so the result depends on the bytes
  // alone and not on the window's own document. Bytes that cannot be read give a marker text,
  // which makes the comparison fail with a readable message.
  static QString TextOf(const QByteArray& aStored) {
    editing::TCustomZediVeruEdit editor;
    rtl::TBytesStream in(aStored);
    if (!editing::ReadStoredForm(editor.RVData(), in)) return QStringLiteral("<damaged>");
    editor.SelectAll();
    return editor.GetSelText();
  }
  // The window shown over aStream, the editor focused.
  void Show(rtl::TBytesStream& aStream, bool isSnippet) {
    // A test may call Show twice: the new window is constructed while the old one still exists,
    // and the assignment then destroys the old one before PrepareStream runs on the new.
    FPopup = std::make_unique<TwinEditorPopup>(Session(), FGeneral->Actions(), FGeneral.get());
    // The window keeps the stream's address and writes to it on OK, long after this call returns,
    // so the caller's stream must live until the window has been closed.
    FPopup->PrepareStream(&aStream, isSnippet);
    FPopup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FPopup.get()));
    FPopup->activateWindow();
    FPopup->EditorWidget()->setFocus();
    // Runs the event loop briefly so that activation and focus changes are delivered before the
    // first key is sent.
    QTest::qWait(20);
  }
  editing::TCustomZediVeruEdit& Editor() { return FPopup->EditorWidget()->Editor(); }
  // Describes a toolbar by its widgets' accessible names, in order, with "|" for a separator.
  // Hidden actions are left out, so a missing name means the user does not see that control.
  QStringList Names(QToolBar* aBar) {
    QStringList names;
    for (QAction* action : aBar->actions()) {
      if (action->isSeparator()) {
        names << QStringLiteral("|");
        continue;
      }
      QWidget* w = aBar->widgetForAction(action);
      if (w && action->isVisible()) names << w->accessibleName();
    }
    return names;
  }
  void Shot(const QString& aName, QWidget* aWidget = nullptr) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    // Saving an image does not create folders, so the target folder is made first.
    QDir().mkpath(folder);
    QWidget* widget = aWidget ? aWidget : FPopup.get();
    widget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
    // On a real display also the window as the screen shows it, with its title bar.
    if (QGuiApplication::platformName() != u"offscreen") {
      QTest::qWait(300);
      const QRect frame = widget->frameGeometry();
      // Window id 0 stands for the whole screen; the frame rectangle then cuts the window out of
      // it.
      QGuiApplication::primaryScreen()
          ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
          .save(QDir(folder).filePath(aName + QStringLiteral("-screen.png")));
    }
  }

  // Declared first and therefore destroyed last, after the commands view that was constructed with
  // its address.
  QWidget FOwner;
  TVlxIcons FIcons;
  std::unique_ptr<editing::TVlxEditorHelper> FHelper;
  std::unique_ptr<app::TVlxProjectController> FGeneral;
  std::unique_ptr<TVlxCommandsView> FCommandsView;
  std::unique_ptr<TwinEditorPopup> FPopup;
  // Answers for the coming questions, taken from the front, one for each question.
  std::deque<int> FAnswers;
};

TEST_F(EditorPopupWindow, ShowsTwoRowsOfTheEditorActionsAndTheVariableMenuOutsideSnippets) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Page %page% of the report")}));
  Show(stream, false);
  EXPECT_EQ(FPopup->windowTitle(), QStringLiteral("Content Editor"));
  EXPECT_EQ(Names(FPopup->FirstRow()), (QStringList{"Bold",
                                                    "Italic",
                                                    "Underline",
                                                    "Strikeout",
                                                    "Subscript",
                                                    "Superscript",
                                                    "|",
                                                    "Text Background Color...",
                                                    "Text Color...",
                                                    "|",
                                                    "Grow Font by One Point",
                                                    "Shrink Font by One Point",
                                                    "|",
                                                    "Align Left",
                                                    "Center",
                                                    "Align Right",
                                                    "Justify",
                                                    "|",
                                                    "Bullets",
                                                    "Numbering",
                                                    "|",
                                                    "Decrease Indent",
                                                    "Increase Indent",
                                                    "|",
                                                    "Select All",
                                                    "|",
                                                    "Nonprinting Characters"}));
  const QStringList second = Names(FPopup->SecondRow());
  EXPECT_EQ(second.mid(0, 2), (QStringList{"Font Name", "Font Size"}));
  EXPECT_EQ(FPopup->FontSizeBox()->width(), 57);
  EXPECT_TRUE(second.contains(QStringLiteral("Insert Table...")));
  EXPECT_TRUE(second.contains(QStringLiteral("Variable")));
  // The variable menu lists the built-in variables.
  const QList<QAction*> entries = FPopup->VariableButton()->menu()->actions();
  // Stops the test here if the menu is empty, since front() below needs at least one entry.
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries.size(), int(FPopup->Controller().VariableMenu().size()));
  EXPECT_TRUE(entries.front()->isEnabled());
  EXPECT_TRUE(FGeneral->HyperlinkUseStandardAction());
  Shot(QStringLiteral("content-editor-report-part"));

  // A click on a variable inserts its reference at the caret.
  const int before = Editor().RVData().ItemCount();
  entries.front()->trigger();
  // The reference is an item of its own rather than characters added to the text, so the item
  // count shows the insertion.
  EXPECT_EQ(Editor().RVData().ItemCount(), before + 1);

  // In snippet mode the menu is gone and the program's hyperlink dialog is back.
  rtl::TBytesStream snippet;
  Show(snippet, true);
  EXPECT_FALSE(Names(FPopup->SecondRow()).contains(QStringLiteral("Variable")));
  EXPECT_FALSE(FGeneral->HyperlinkUseStandardAction());
  Shot(QStringLiteral("content-editor-snippet"));
}

TEST_F(EditorPopupWindow, TypedTextGoesBackToTheStreamOnOk) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Snippet")}));
  Show(stream, true);
  // A newly opened window has its caret at the start of the text. Without this move the typed text
  // would land before "Snippet" instead of after it.
  QTest::keyClick(FPopup->EditorWidget(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(FPopup->EditorWidget(), QStringLiteral(" text"));
  QTest::keyClick(FPopup->EditorWidget(), Qt::Key_Tab);
  QTest::keyClicks(FPopup->EditorWidget(), QStringLiteral("end"));
  EXPECT_TRUE(FPopup->EditorWidget()->hasFocus());  // Tab is typed, not a move of the focus
  QTest::mouseClick(FPopup->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(FPopup->isVisible());
  EXPECT_EQ(FPopup->result(), QDialog::Accepted);
  EXPECT_EQ(TextOf(stream.Bytes()), QStringLiteral("Snippet text\tend"));
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
  EXPECT_FALSE(FGeneral->HyperlinkUseStandardAction());
}

TEST_F(EditorPopupWindow, EscapeAfterAChangeAsksAndCancelKeepsTheWindow) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Header")}));
  Show(stream, false);
  QTest::keyClicks(FPopup->EditorWidget(), QStringLiteral("New "));
  FAnswers = {app::mrCancel};
  QTest::keyClick(FPopup->EditorWidget(), Qt::Key_Escape);
  EXPECT_TRUE(FPopup->isVisible());
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("The content has been modified. Do you want to save it first ?")});
  // The flag is true while a window outside snippet mode is open and false again once it has
  // closed, so it also tells that Cancel stopped the closing halfway.
  EXPECT_TRUE(FGeneral->HyperlinkUseStandardAction());  // still open
  // No closes without saving.
  FAnswers = {app::mrNo};
  QTest::mouseClick(FPopup->CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(FPopup->isVisible());
  EXPECT_EQ(FPopup->result(), QDialog::Rejected);
  // The editor held the typed "New " when it closed, but the stream still has its first content:
  // answering No must not write.
  EXPECT_EQ(TextOf(stream.Bytes()), QStringLiteral("Header"));
  EXPECT_FALSE(FGeneral->HyperlinkUseStandardAction());
}

TEST_F(EditorPopupWindow, TheFontBoxesFollowTheCaretAndApplyWhatIsTyped) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Sized text")}));
  Show(stream, true);
  EXPECT_EQ(FPopup->FontNameBox()->currentText(), QStringLiteral("Arial"));
  EXPECT_EQ(FPopup->FontSizeBox()->currentText(), QStringLiteral("10"));
  // The size typed below applies to the selection, so the whole text is selected first.
  QTest::keyClick(FPopup->EditorWidget(), Qt::Key_A, Qt::ControlModifier);
  // The count so far is kept, and the check below looks at the difference: two refused entries,
  // two more beeps.
  const int beeps = FPopup->Controller().Beeps();
  // One number out of range and one text that is no number. Both must be refused without touching
  // the document. Each round takes the focus back and selects the old text, so that typing
  // replaces it.
  for (const char* text : {"0", "big"}) {
    FPopup->FontSizeBox()->setFocus();
    FPopup->FontSizeBox()->lineEdit()->selectAll();
    QTest::keyClicks(FPopup->FontSizeBox(), QString::fromLatin1(text));
    QTest::keyClick(FPopup->FontSizeBox(), Qt::Key_Return);
  }
  EXPECT_EQ(FPopup->Controller().Beeps(), beeps + 2);
  EXPECT_FALSE(Editor().Modified);
  FPopup->FontSizeBox()->setFocus();
  FPopup->FontSizeBox()->lineEdit()->selectAll();
  QTest::keyClicks(FPopup->FontSizeBox(), QStringLiteral("14"));
  QTest::keyClick(FPopup->FontSizeBox(), Qt::Key_Return);
  EXPECT_TRUE(FPopup->EditorWidget()->hasFocus());
  EXPECT_TRUE(Editor().Modified);
  EXPECT_EQ(FPopup->Controller().FontBoxTexts().Size, QStringLiteral("14"));
  // Looks for the size in a dump of the document and its styles, which shows that the change
  // reached the model and not just the box.
  EXPECT_TRUE(model::ModelDumpText(*Editor().Style(), &Editor().RVData()).contains(QStringLiteral("Size = 14")));
}

TEST_F(EditorPopupWindow, NonprintingCharactersToggleFromTheToolbar) {
  rtl::TBytesStream stream(Stored({QStringLiteral("a b")}));
  Show(stream, true);
  QAction* action = FPopup->NonprintingAction();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_FALSE(action->isChecked());
  // Clicks the button the toolbar made for the action instead of triggering the action, so the
  // button's connection is tested too.
  QTest::mouseClick(FPopup->FirstRow()->widgetForAction(action), Qt::LeftButton);
  EXPECT_TRUE(action->isChecked());
  EXPECT_TRUE(Editor().Options().Contains(model::TZVOption::zvoShowHiddenText));
  QTest::mouseClick(FPopup->FirstRow()->widgetForAction(action), Qt::LeftButton);
  EXPECT_FALSE(action->isChecked());
  EXPECT_FALSE(Editor().Options().Contains(model::TZVOption::zvoShowSpecialCharacters));
}

TEST_F(EditorPopupWindow, ThePopupMenuOffersNineOfElevenSuggestionsThenCutCopyAndPaste) {
  rtl::TBytesStream stream(Stored({QStringLiteral("teh cat")}));
  Show(stream, true);
  Editor().OnSpellingCheck = [](editing::TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
    aMisspelled = aWord == QStringLiteral("teh");
  };
  Editor().StartLiveSpelling();
  // Names item 0 as the range on view, and the loop below runs the idle checking by hand until it
  // reports nothing left. The word is thus marked before the menu is asked for, without waiting on
  // timers.
  Editor().LiveSpelling().SetVisibleItems(0, 0);
  while (Editor().LiveSpellingIdle(100)) {}
  QStringList eleven;
  for (int i = 1; i <= 11; ++i) eleven << QStringLiteral("the%1").arg(i);
  // The list is captured by value because the window, and this function with it, outlives the
  // test's local variables.
  FPopup->Controller().SuggestionSource = [eleven](const QString&) { return eleven; };
  const QPoint onWord = FPopup->EditorWidget()->ToViewport(QPointF(4, 6)).toPoint();
  QMenu* menu = FPopup->PopupMenuAt(onWord);
  QStringList texts;
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
  EXPECT_EQ(texts.mid(0, 9), eleven.mid(0, 9));
  EXPECT_EQ(texts.mid(9, 3), (QStringList{"&Ignore All", "&Add to Dictionary", "|"}));
  EXPECT_EQ(texts.mid(texts.size() - 4), (QStringList{"|", "Cut", "Copy", "Paste"}));
  // popup() returns at once, where exec() would block the test until the menu closed.
  menu->popup(FPopup->EditorWidget()->viewport()->mapToGlobal(onWord));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  Shot(QStringLiteral("content-editor-spelling-menu"), menu);
  menu->hide();
  // A suggestion replaces the word.
  menu->actions().at(2)->trigger();
  Editor().SelectAll();
  EXPECT_EQ(Editor().GetSelText(), QStringLiteral("the3 cat"));

  // Off a misspelled word only the editing entries; Copy and Paste run on the editor.
  menu = FPopup->PopupMenuAt(FPopup->EditorWidget()->ToViewport(QPointF(300, 6)).toPoint());
  EXPECT_EQ(menu->actions().size(), 6);
  FPopup->EditorWidget()->setFocus();
  QTest::keyClick(FPopup->EditorWidget(), Qt::Key_A, Qt::ControlModifier);
  menu = FPopup->PopupMenuAt(onWord);
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("Copy")) a->trigger();
  // Moves to the end and drops the selection. Otherwise Paste would replace the selected text with
  // itself, and the result would not show that anything was pasted.
  QTest::keyClick(FPopup->EditorWidget(), Qt::Key_End, Qt::ControlModifier);
  menu = FPopup->PopupMenuAt(onWord);
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("Paste")) {
      EXPECT_TRUE(a->isEnabled());
      a->trigger();
    }
  Editor().SelectAll();
  EXPECT_EQ(Editor().GetSelText(), QStringLiteral("the3 catthe3 cat"));
}

TEST_F(EditorPopupWindow, TheProjectDialogsOpenItModallyAndAnswerOk) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Cover")}));
  TVlxProjectDialogs dialogs(Session(), nullptr, nullptr);
  bool typed = false;
  // The dialog call below blocks in its own event loop, so the input has to be queued beforehand;
  // the timer fires inside that loop. The locals captured by reference are still alive then,
  // because the test is waiting in the call.
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<TwinEditorPopup*>(QApplication::activeModalWidget());
    ASSERT_NE(popup, nullptr);
    QTest::keyClicks(popup->EditorWidget(), QStringLiteral("Title "));
    // Set before the click on OK and checked after the dialog returns, so the test fails if the
    // steps in the timer stopped early.
    typed = true;
    QTest::mouseClick(popup->OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialogs.ShowContentEditorStream(&stream, false), app::mrOk);
  EXPECT_TRUE(typed);
  EXPECT_EQ(TextOf(stream.Bytes()), QStringLiteral("Title Cover"));
  // Escape on an unchanged one is Cancel, without a question.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_EQ(dialogs.ShowContentEditorFile(FDir.filePath(QStringLiteral("header-default.vxc")), false), app::mrCancel);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
  // The file did not exist when the editor was opened on it, and Cancel must not leave one behind.
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("header-default.vxc"))));
}

}  // namespace
}  // namespace vlx::ui
