// The script window: a script typed and run lists its report and output; a template script is
// edited, refused with a bad name and returned through "Save".
#include "ui/scripts/script_editor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include "data/connection/service_access.h"
#include "generation/generator_scripter.h"
#include "services/options/settings.h"
#include "shell/init.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx;
using test::TRecordingNotification;

// Gives the rows in order, so a test can compare a whole report at once.
QStringList Lines(const QListWidget* aList) {
  QStringList lines;
  for (int i = 0; i < aList->count(); ++i) lines << aList->item(i)->text();
  return lines;
}

// Hidden buttons are found too, which lets a test check that a button exists but is not shown. The
// result is nullptr when no button has the name.
QToolButton* ButtonNamed(QWidget* aWindow, const QString& aCaption) {
  for (QToolButton* button : aWindow->findChildren<QToolButton*>())
    if (button->accessibleName() == aCaption) return button;
  return nullptr;
}

// Saves a picture of the widget only when the environment variable VLX_WIDGET_SHOTS names a
// folder, which is created if needed. Otherwise it returns at once, and the tests do not depend on
// it.
void Shot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// The fixture shares one service container among its tests, and each test makes its own window
// around the engine resolved from it. Messages the window would show are recorded, and Answer
// stands in for the user's reply.
class ScriptWindow : public ::testing::Test {
 protected:
  // The container is built once before the first test and deleted after the last, so Engine() may
  // be called only between the two.
  static void SetUpTestSuite() {
    Container = new di::TContainer;
    shell::TVlxCliInit::BuildDiContainer(*Container);
  }
  static void TearDownTestSuite() {
    delete Container;
    Container = nullptr;
  }
  void SetUp() override {
    // The recorded messages and the answer are static, so they are reset here for each test to
    // count only its own.
    TRecordingNotification::Messages.clear();
    TRecordingNotification::Answer = nullptr;
  }
  void TearDown() override { TRecordingNotification::Answer = nullptr; }
  static std::shared_ptr<generation::IVlxGeneratorScripter> Engine() {
    return Container->Resolve<generation::IVlxGeneratorScripter>();
  }
  static inline di::TContainer* Container = nullptr;
};

TEST_F(ScriptWindow, ATypedScriptRunsAndItsOutputFollowsTheReport) {
  ui::TwinScriptEditor window(nullptr, nullptr, Engine());
  window.show();
  QApplication::processEvents();
  window.activateWindow();
  // The keys below go to the focused editor, so the test goes on only once the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::qWait(10);
  // A new script is a three-line frame. Blocks count from 0, so the caret in block 1 stands on the
  // indented empty line.
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("begin\n  \nend."));
  EXPECT_EQ(window.Editor()->textCursor().blockNumber(), 1);
  EXPECT_FALSE(window.ScriptName()->isVisible()) << "script mode has no name box";
  EXPECT_FALSE(window.OkButton()->isVisible());
  ASSERT_NE(ButtonNamed(&window, QStringLiteral("Run script")), nullptr);

  // The caret on the empty line: the typed line keeps its indent, Return indents the next.
  window.Editor()->setFocus();
  // End moves the caret behind the two spaces, so the typed statement keeps the indent.
  QTest::keyClick(window.Editor(), Qt::Key_End);
  QTest::keyClicks(window.Editor(), QStringLiteral("printfln('Hello %s', ['world']);"));
  QTest::keyClick(window.Editor(), Qt::Key_Return);
  // No spaces are typed here: the two in front of this statement in the expected text come from
  // Return.
  QTest::keyClicks(window.Editor(), QStringLiteral("printfln('again', []);"));
  EXPECT_EQ(window.Editor()->toPlainText(),
            QStringLiteral("begin\n  printfln('Hello %s', ['world']);\n  printfln('again', []);\nend."));
  // The keywords navy, the strings blue.
  auto colours = [&window](int aBlock) {
    QStringList shown;
    const QTextBlock block = window.Editor()->document()->findBlockByNumber(aBlock);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
      shown << block.text().mid(range.start, range.length) + u' ' + range.format.foreground().color().name();
    return shown;
  };
  EXPECT_EQ(colours(0), QStringList{QStringLiteral("begin #000080")});
  EXPECT_EQ(colours(1), (QStringList{"'Hello %s' #0000ff", "'world' #0000ff"}));
  EXPECT_EQ(colours(3), QStringList{QStringLiteral("end #000080")});
  QTest::keyClick(window.Editor(), Qt::Key_F9);
  // The script's own output stands between "Running..." and the last "Done.", and the %s has been
  // replaced by "world".
  EXPECT_EQ(Lines(window.Messages()), (QStringList{"[Info] Building...", "[Info] Done.", "[Info] Running...",
                                                   "Hello world", "again", "[Info] Done."}));
  EXPECT_EQ(window.Messages()->currentRow(), window.Messages()->count() - 1) << "the list follows the output";
  Shot(&window, QStringLiteral("script_window_run"));

  // A syntax error: Shift+F9 builds only and lists the error with its place.
  QTest::keyClicks(window.Editor(), QStringLiteral(" x"));
  QTest::mouseClick(ButtonNamed(&window, QStringLiteral("Build script")), Qt::LeftButton);
  // The error summary is expected at index 1, so a new build starts the list afresh and does not
  // add to the last report.
  const QStringList lines = Lines(window.Messages());
  ASSERT_GE(lines.size(), 4);
  // Three of the lines are not errors, and the rest must match the number in the summary: with
  // four lines it reads "1 errors occurred".
  EXPECT_EQ(lines[1], QStringLiteral("[Error] %1 errors occurred while building the Templates").arg(lines.size() - 3));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("[Error] script(3, "))) << lines[2].toStdString();
  EXPECT_FALSE(lines.contains(QStringLiteral("[Info] Running...")));
  Shot(&window, QStringLiteral("script_window_error"));

  // Closing a modified script asks first; Cancel keeps the window.
  TRecordingNotification::Answer = [](const QString&) { return 2; };
  window.reject();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("The current project has been modified. Do you want to save it first ?")});
  // The same question answered with 7 lets the window close.
  TRecordingNotification::Answer = [](const QString&) { return 7; };
  window.reject();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ScriptWindow, ATemplateScriptComesBackThroughSaveWithACheckedName) {
  ui::TwinScriptEditor window(nullptr, nullptr, Engine());
  // Name and content are passed to EditTemplateScript() and changed by it, so both are checked
  // again after it returns.
  QString name = QStringLiteral("index.pas.htm");
  QString content = QStringLiteral("<html><body><% printf('x', []); %></body></html>");
  QStringList steps;
  // EditTemplateScript() returns only when the window has closed, so the user's steps are queued
  // beforehand and run while it waits. The steps list proves afterwards that they did run.
  QTimer::singleShot(0, [&] {
    QTest::qWait(10);
    steps << QStringLiteral("shown");
    EXPECT_TRUE(window.ScriptName()->isVisible());
    EXPECT_TRUE(window.OkButton()->isVisible());
    EXPECT_FALSE(ButtonNamed(&window, QStringLiteral("Run script"))->isVisible());
    EXPECT_EQ(window.ScriptName()->text(), QStringLiteral("index.pas.htm"));
    EXPECT_EQ(window.Editor()->toPlainText(), content);
    window.Editor()->setFocus();
    // Ctrl+End goes to the end of the whole text, so the comment is added behind the closing html
    // tag.
    QTest::keyClick(window.Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window.Editor(), QStringLiteral("<!-- end -->"));
    window.ScriptName()->setFocus();
    // Selecting all makes the typed name replace the old one.
    window.ScriptName()->selectAll();
    QTest::keyClicks(window.ScriptName(), QStringLiteral("page.html.pas"));
    // Return already checks the name and leaves the refusal in the tooltip. The bad name is tried
    // twice, by Return and by "Save", yet only one message is expected at the end.
    QTest::keyClick(window.ScriptName(), Qt::Key_Return);
    EXPECT_TRUE(window.ScriptName()->toolTip().startsWith(QStringLiteral("The script's name must include")));
    Shot(&window, QStringLiteral("script_window_template"));
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible()) << "a bad name keeps the window";
    window.ScriptName()->selectAll();
    // The accepted name differs from the refused one only in the order of its endings:
    // page.pas.html against page.html.pas.
    QTest::keyClicks(window.ScriptName(), QStringLiteral("page.pas.html"));
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  });
  // The result 1 stands for a script returned through "Save". The function passed in turns down a
  // single name, toc.pas.htm, which is not used here.
  EXPECT_EQ(window.EditTemplateScript(name, content, [](const QString& aName) { return aName != "toc.pas.htm"; }), 1);
  EXPECT_EQ(steps, QStringList{QStringLiteral("shown")});
  EXPECT_EQ(name, QStringLiteral("page.pas.html"));
  EXPECT_EQ(content, QStringLiteral("<html><body><% printf('x', []); %></body></html><!-- end -->"));
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(TRecordingNotification::Messages[0].startsWith(QStringLiteral("The script's name must include")));
}

TEST_F(ScriptWindow, TheLoadDropDownListsTheUsersScriptsAndLoadsOne) {
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("greet.pas")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("begin printfln('greetings', []); end.");
  // Closing the file writes its text out before the window loads it.
  file.close();
  data::TryService<services::IVlxCliOptionsSettings>()->SetScriptsUserPath(folder.path());
  ui::TwinScriptEditor window(nullptr, nullptr, Engine());
  window.show();
  QTest::qWait(10);
  QMenu* menu = ButtonNamed(&window, QStringLiteral("Load script"))->menu();
  ASSERT_NE(menu, nullptr);
  // The menu reads the scripts folder when it is about to show, so the signal is emitted before
  // its items are looked at.
  Q_EMIT menu->aboutToShow();
  ASSERT_FALSE(menu->actions().isEmpty());
  // The user's scripts come last, after a separator. With one file in the folder, the last item is
  // that file and the one before it is the separator.
  QAction* item = menu->actions().last();
  EXPECT_EQ(item->text(), QStringLiteral("greet.pas"));
  EXPECT_TRUE(menu->actions()[menu->actions().size() - 2]->isSeparator());
  item->trigger();
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("begin printfln('greetings', []); end."));
  // Loading does not count as a change, so reject() below closes the window without a question and
  // no message is recorded.
  EXPECT_FALSE(window.Editor()->document()->isModified());
  EXPECT_EQ(window.Controller().CurrentFileName(), file.fileName());
  window.reject();
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
}

TEST_F(ScriptWindow, ACommentOpenedOnOneLineColoursTheLinesAfterIt) {
  ui::TwinScriptEditor window(nullptr, nullptr, Engine());
  window.show();
  QTest::qWait(10);
  // Gives the colour of the first formatted piece of a line, or an empty string if the line has
  // none.
  auto firstColour = [&window](int aBlock) {
    const QList<QTextLayout::FormatRange> ranges =
        window.Editor()->document()->findBlockByNumber(aBlock).layout()->formats();
    return ranges.isEmpty() ? QString() : ranges.first().format.foreground().color().name();
  };
  EXPECT_EQ(firstColour(2), QStringLiteral("#000080"));
  // The cursor stands at the start of the indented line, so the brace opens a comment that runs on
  // into "end." on the next line.
  QTextCursor cursor(window.Editor()->document()->findBlockByNumber(1));
  cursor.insertText(QStringLiteral("{"));
  EXPECT_EQ(firstColour(1), QStringLiteral("#008000"));
  EXPECT_EQ(firstColour(2), QStringLiteral("#008000")) << "still inside the comment";
  cursor.insertText(QStringLiteral("}"));
  EXPECT_EQ(firstColour(2), QStringLiteral("#000080"));
  // The inserted braces count as a change; clearing the flag leaves nothing for the window to ask
  // about.
  window.Editor()->document()->setModified(false);
}

}  // namespace
