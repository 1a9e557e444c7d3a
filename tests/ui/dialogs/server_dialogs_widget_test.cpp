// The new-project dialog, the remote server's dialogs and the login dialog offscreen: keys and
// clicks in, what the dialog hands back out.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/new_project_editor.h"
#include "app/dialogs/server_connection.h"
#include "app/project_controller.h"
#include "data/connection/data_connection.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/dialogs/server_dialogs.h"

namespace {

using vlx::test::TRecordingNotification;
using ServerDialogWidgets = vlx::test::DialogFixture;

// Puts the caret at the start of line aLine, counted from 0, with nothing selected. Lines are the
// document's blocks, so a long line that wraps on screen still counts as one.
void PutCaret(QPlainTextEdit* aBox, int aLine) {
  QTextCursor cursor(aBox->document()->findBlockByNumber(aLine));
  aBox->setTextCursor(cursor);
}

// Edits the proposed table of contents by keyboard. Tab and Shift+Tab change the leading tabs of
// the caret's line alone: the entries below "Getting Started" keep their single tab when it moves
// down a level. The same dialog is then run twice more to check the other two ways of leaving it.
TEST_F(ServerDialogWidgets, NewProjectShowsItsDefaultsAndTabsIndentTheCaretsLine) {
  vlx::app::TVlxNewProjectEditor editor(&Session());
  QList<int> languages;
  // Attached before the dialog exists, so that the report of the language shown first, 1033, is
  // not missed.
  editor.OnLanguageChanged = [&languages](int aLocaleId) { languages << aLocaleId; };
  vlx::ui::TwinNewProject dialog(editor);
  int result = -1;
  WhenModal([&](QWidget* aModal) {
    EXPECT_EQ(aModal->windowTitle(), "New project...");
    EXPECT_EQ(dialog.TitleBox()->text(), "Title of this help project");
    EXPECT_EQ(dialog.LanguageBox()->currentData().toInt(), 1033);
    EXPECT_EQ(languages, QList<int>({1033})) << "the language shown first has its dictionary";
    QPlainTextEdit* toc = dialog.TocBox();
    EXPECT_EQ(toc->toPlainText(), "Introduction\n\tWelcome\n\tWhat's new\nGetting Started\n\tSystem requirements\n\tGetting help");
    toc->setFocus();
    PutCaret(toc, 1);
    QTest::keyClick(toc, Qt::Key_Backtab, Qt::ShiftModifier);  // "Welcome" one level up
    PutCaret(toc, 3);
    QTest::keyClick(toc, Qt::Key_Tab);  // "Getting Started" one level down
    PutCaret(toc, 0);
    QTest::keyClick(toc, Qt::Key_Backtab, Qt::ShiftModifier);  // no tab: nothing
    EXPECT_EQ(dialog.focusWidget(), toc) << "Tab and Shift+Tab stay in the box";
    // Sent straight to the title box, where the text is added at the end: the title becomes "Title
    // of this help project 2".
    QTest::keyClicks(dialog.TitleBox(), QStringLiteral(" 2"));
    dialog.LanguageBox()->setCurrentIndex(dialog.LanguageBox()->findData(1031));
    vlx::test::DialogFixture::Shot(aModal, QStringLiteral("new_project"));
    dialog.OkButton()->click();
  });
  result = dialog.Execute();
  EXPECT_EQ(result, vlx::app::mrOk);
  EXPECT_EQ(editor.Title, "Title of this help project 2");
  EXPECT_EQ(editor.LocaleId(), 1031);
  EXPECT_EQ(languages.back(), 1031);
  EXPECT_EQ(editor.TocLines(), QStringList({"Introduction", "Welcome", "\tWhat's new", "\tGetting Started",
                                            "\tSystem requirements", "\tGetting help"}));

  // "Create empty project" is Ignore, Escape is Cancel.
  WhenModal([&](QWidget*) { dialog.EmptyButton()->click(); });
  EXPECT_EQ(dialog.Execute(), vlx::app::mrIgnore);
  WhenModal([&](QWidget* aModal) { QTest::keyClick(aModal, Qt::Key_Escape); });
  EXPECT_EQ(dialog.Execute(), vlx::app::mrCancel);
}

TEST_F(ServerDialogWidgets, NewProjectKeepsItsContentsWhenTheHelpFileCannotBeRead) {
  vlx::app::TVlxNewProjectEditor editor(&Session());
  vlx::ui::TwinNewProject dialog(editor);
  const QString broken = FDir.filePath(QStringLiteral("broken.chm"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a help file");
  // Closed so that the content is on disk before the import tries to read it.
  file.close();
  // Stands in for the file chooser, so the import gets its path without opening another window.
  dialog.ChooseHelpFile = [&broken] { return broken; };
  WhenModal([&](QWidget*) {
    const QString before = dialog.TocBox()->toPlainText();
    dialog.ImportToc();
    EXPECT_EQ(dialog.TocBox()->toPlainText(), before);
    EXPECT_EQ(TRecordingNotification::Messages.size(), 1);
    // Taking the front of an empty list is undefined, and the size check above does not stop the
    // test when it fails.
    if (!TRecordingNotification::Messages.isEmpty())
      EXPECT_TRUE(TRecordingNotification::Messages.front().contains("An error occurred while decompiling the help file"));
    dialog.CancelButton()->click();
  });
  EXPECT_EQ(dialog.Execute(), vlx::app::mrCancel);
}

TEST_F(ServerDialogWidgets, ServerProjectNameIsCheckedBeforeTheDialogCloses) {
  // The starting values must have no effect: the box opens with "New project" and the open box is
  // checked although false is passed in.
  QString name = QStringLiteral("left over");
  bool open = false;
  WhenModal([&](QWidget* aModal) {
    // RequestNewProjectName creates the dialog itself, so the modal widget handed to these steps
    // is the only way to reach its controls.
    auto* dialog = static_cast<vlx::ui::TwinServerNewProject*>(aModal);
    EXPECT_EQ(dialog->NameBox()->text(), "New project");
    EXPECT_TRUE(dialog->OpenBox()->isChecked());
    // Blanks alone count as an empty name: one message appears and the dialog stays. The second
    // try is accepted and comes back trimmed, "  Handbook " as "Handbook".
    dialog->NameBox()->setText(QStringLiteral("   "));
    dialog->OkButton()->click();
    EXPECT_TRUE(aModal->isVisible()) << "an empty name keeps the dialog open";
    EXPECT_EQ(TRecordingNotification::Messages.size(), 1);
    dialog->NameBox()->setText(QStringLiteral("  Handbook "));
    vlx::test::DialogFixture::Shot(aModal, QStringLiteral("server_new_project"));
    dialog->OkButton()->click();
  });
  ASSERT_TRUE(vlx::ui::TwinServerNewProject::RequestNewProjectName(name, open));
  EXPECT_EQ(name, "Handbook");
  EXPECT_TRUE(open);
  WhenModal([&](QWidget* aModal) { QTest::keyClick(aModal, Qt::Key_Escape); });
  EXPECT_FALSE(vlx::ui::TwinServerNewProject::RequestNewProjectName(name, open));
  // The name still held "Handbook" from the first call, so callers have to look at the return
  // value and cannot rely on their old name after Escape.
  EXPECT_EQ(name, "") << "emptied before the dialog";
}

// Follows the button through every turn: a prefilled user without a password leaves it disabled, a
// password enables it, and clearing the user disables it again. The user, password and remember
// flag are passed by reference and take the new values only when the login is accepted.
TEST_F(ServerDialogWidgets, LoginButtonWaitsForBothBoxes) {
  QString user = QStringLiteral("writer"), password;
  bool store = true;
  WhenModal([&](QWidget* aModal) {
    auto* dialog = static_cast<vlx::ui::TwinLogin*>(aModal);
    EXPECT_EQ(dialog->UserNameBox()->text(), "writer");
    EXPECT_EQ(dialog->PasswordBox()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->RememberBox()->isChecked());
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    QTest::keyClicks(dialog->PasswordBox(), QStringLiteral("s3cret"));
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    dialog->UserNameBox()->clear();
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    QTest::keyClicks(dialog->UserNameBox(), QStringLiteral("editor"));
    dialog->RememberBox()->setChecked(false);
    vlx::test::DialogFixture::Shot(aModal, QStringLiteral("login"));
    dialog->OkButton()->click();
  });
  ASSERT_TRUE(vlx::ui::TwinLogin::Login(user, password, store));
  EXPECT_EQ(user, "editor");
  EXPECT_EQ(password, "s3cret");
  EXPECT_FALSE(store);
  // The variables now hold the values of the accepted login, so any write by the cancelled one
  // would show.
  WhenModal([&](QWidget* aModal) { QTest::keyClick(aModal, Qt::Key_Escape); });
  EXPECT_FALSE(vlx::ui::TwinLogin::Login(user, password, store));
  EXPECT_EQ(user, "editor") << "a cancelled login changes nothing";
}

TEST_F(ServerDialogWidgets, ServerConnectionOffersOnlyConnectUntilConnectedAndCancelStaysInProcess) {
  // The connection is built on the controller and the dialog on the connection, so they are
  // declared in that order and destroyed in reverse.
  vlx::app::TVlxProjectController controller(Session());
  vlx::app::TVlxServerConnection connection(controller, Session());
  vlx::ui::TwinServerConnection dialog(connection);
  WhenModal([&](QWidget* aModal) {
    EXPECT_EQ(aModal->windowTitle(), "Remote Server...");
    EXPECT_EQ(dialog.AddressBox()->text(), "127.0.0.1");
    EXPECT_EQ(dialog.PortBox()->text(), "8095");
    EXPECT_TRUE(dialog.FindAction(QStringLiteral("Connect to Server..."))->isEnabled());
    // These actions need a server's project list, so they stay disabled, like the list itself,
    // until a connection exists.
    for (const char* caption : {"Refresh", "New", "Open", "Delete"})
      EXPECT_FALSE(dialog.FindAction(QString::fromLatin1(caption))->isEnabled()) << caption;
    EXPECT_FALSE(dialog.ProjectList()->isEnabled());
    vlx::test::DialogFixture::Shot(aModal, QStringLiteral("server_connection"));
    QTest::keyClick(aModal, Qt::Key_Escape);
  });
  dialog.exec();
  // Opening the dialog and leaving it with Escape must not switch the session's services over to
  // TCP.
  EXPECT_FALSE(Session().modDataConnection->ServicesOnTcp());
}

}  // namespace
