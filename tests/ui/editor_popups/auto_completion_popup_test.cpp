// The auto-completion window offscreen: typing, Down, Up, Enter, Escape and clicks in; the list,
// the filter box and the action handed to the callback out.
#include "ui/editor/auto_completion_popup.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include "tests/support/auto_completion_printer.h"

namespace {

using vlx::app::TVlxAutoCompletionAction;
using vlx::app::TVlxAutoCompletionMode;
using vlx::app::TVlxAutoCompletionRow;
using vlx::ui::TVlxAutoCompletionPopup;

// Checks the popup from the first word it is given to the action it hands back. The fixture opens
// it over a line edit with fixed rows, and the opening word picks the mode: plain text lists
// topics, "!" lists library items and a web address offers a hyperlink. Keys go to the filter box,
// which narrows the list and moves the current row, and an accepted row reaches FDone through the
// callback. Closing in another way must leave FDone empty.
class TPopupRows : public vlx::app::IVlxAutoCompletionSource {
 public:
  QVector<TVlxAutoCompletionRow> TopicRows() override {
    return {{"t1", "Installing on Linux"},
            {"t2", "Installing on Windows"},
            {"t3", "Release notes"},
            {"t4", "Uninstalling"},
            {"t5", "Getting started"}};
  }
  // Given out of alphabetical order, so that the sorting in the popup shows.
  QVector<TVlxAutoCompletionRow> LibraryItemRows() override { return {{"l1", "Logo"}, {"l2", "Banner"}}; }
};

class AutoCompletionPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    FEditor.setObjectName(QStringLiteral("editor"));
    FEditor.resize(600, 400);
    FEditor.show();
    // The editor must be on screen before the popup opens over it, because the tests later expect
    // the focus to return to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FEditor));
  }
  void Show(const char* aWord) {
    FPopup.ShowAutoCompleteFor(&FEditor, QString::fromLatin1(aWord), FRows,
                               [this](const TVlxAutoCompletionAction& anAction) { FDone.append(anAction); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FPopup));
  }
  QStringList Shown() const {
    QStringList captions;
    for (int i = 0; i < FPopup.List()->count(); ++i) captions << FPopup.List()->item(i)->text();
    return captions;
  }
  static void Shot(QWidget* aWidget, const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
    // On a real display also the window as the screen shows it, with its title bar.
    if (QGuiApplication::platformName() != u"offscreen") {
      // Gives the desktop a moment to draw the window and its frame before the screen is copied.
      QTest::qWait(200);
      QGuiApplication::primaryScreen()
          ->grabWindow(0, aWidget->frameGeometry().x(), aWidget->frameGeometry().y(), aWidget->frameGeometry().width(),
                       aWidget->frameGeometry().height())
          .save(QDir(folder).filePath(aName + QStringLiteral("-screen.png")));
    }
  }

  QLineEdit FEditor;
  TPopupRows FRows;
  // Declared after its parent FEditor and so destroyed before it. In the other order the editor's
  // destructor would try to delete a child that is a member of the fixture.
  TVlxAutoCompletionPopup FPopup{&FEditor};
  QList<TVlxAutoCompletionAction> FDone;
};

TEST_F(AutoCompletionPopup, TypingFiltersAndKeysMoveWithWrapThenEnterHandsTheRowBack) {
  Show("install");
  EXPECT_EQ(FPopup.windowTitle(), QStringLiteral("Auto-completion: link to topic..."));
  EXPECT_EQ(FPopup.FilterBox()->text(), QStringLiteral("install"));
  // The cursor stands after the 7 letters of "install" with nothing selected, so further typing
  // extends the word.
  EXPECT_EQ(FPopup.FilterBox()->cursorPosition(), 7);
  EXPECT_FALSE(FPopup.FilterBox()->hasSelectedText());
  EXPECT_EQ(Shown(), QStringList({"Installing on Linux", "Installing on Windows", "Uninstalling"}));
  EXPECT_EQ(FPopup.List()->currentRow(), 0);
  Shot(&FPopup, QStringLiteral("auto-completion"));

  QLineEdit* box = FPopup.FilterBox();
  // Up from row 0 wraps to the last of the three rows, row 2, and the following Down wraps back to
  // 0.
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(FPopup.List()->currentRow(), 2);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(FPopup.List()->currentRow(), 0);
  // The filter is now "installing on", which drops "Uninstalling" and leaves two rows with the
  // first one current.
  QTest::keyClicks(box, QStringLiteral("ing on"));
  EXPECT_EQ(Shown(), QStringList({"Installing on Linux", "Installing on Windows"}));
  EXPECT_EQ(FPopup.List()->currentRow(), 0);
  // Three steps over two rows go 0 to 1, to 0, to 1, so Enter takes the second row, "t2".
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(FPopup.List()->currentRow(), 1);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FALSE(FPopup.isVisible());
  ASSERT_EQ(FDone.size(), 1);
  EXPECT_EQ(FDone[0],
            (TVlxAutoCompletionAction{TVlxAutoCompletionMode::amInsertTopicLink, "t2", "Installing on Windows"}));
  // The focus change may arrive only with later events, so it is waited for up to a second.
  EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == &FEditor; }, 1000));
}

TEST_F(AutoCompletionPopup, AClickOnARowAcceptsIt) {
  Show("!");
  EXPECT_EQ(FPopup.windowTitle(), QStringLiteral("Auto-completion: insert library item..."));
  // Neither caption contains "!", so the mark selects the mode and does not filter.
  ASSERT_EQ(Shown(), QStringList({"Banner", "Logo"}));
  QListWidget* list = FPopup.List();
  // An item view receives its mouse events on the viewport, and the item rectangle is in viewport
  // coordinates. Row 1 is "Logo", the first row of the source, so the id must follow the sorted
  // row and not the source position.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_FALSE(FPopup.isVisible());
  ASSERT_EQ(FDone.size(), 1);
  EXPECT_EQ(FDone[0], (TVlxAutoCompletionAction{TVlxAutoCompletionMode::amInsertLibraryItem, "l1", "Logo"}));
}

TEST_F(AutoCompletionPopup, TheAddressRowFollowsTheTextAndHandsItBack) {
  Show("https://a.org");
  EXPECT_EQ(FPopup.windowTitle(), QStringLiteral("Auto-completion: insert hyperlink..."));
  EXPECT_EQ(Shown(), QStringList{"Insert hyperlink to https://a.org"});
  // Typing adds to the address, and the single row is rebuilt from the whole text.
  QTest::keyClicks(FPopup.FilterBox(), QStringLiteral("/faq"));
  EXPECT_EQ(Shown(), QStringList{"Insert hyperlink to https://a.org/faq"});
  Shot(&FPopup, QStringLiteral("auto-completion-hyperlink"));
  // Key_Enter is the keypad key. The first test covers the main one, Key_Return.
  QTest::keyClick(FPopup.FilterBox(), Qt::Key_Enter);
  ASSERT_EQ(FDone.size(), 1);
  EXPECT_EQ(FDone[0].Text, QStringLiteral("https://a.org/faq"));
  // No stored row stands behind an address, so the action carries a fixed id and the address
  // travels in Text.
  EXPECT_EQ(FDone[0].Id, QString::fromUtf16(vlx::app::kAutoCompletionHyperlinkId));
}

TEST_F(AutoCompletionPopup, EscapeDeactivationAndAnEmptyListInsertNothing) {
  Show("zzz");
  EXPECT_TRUE(Shown().isEmpty());
  // With no match the whole word is selected, so the next typed letter would replace it.
  EXPECT_EQ(FPopup.FilterBox()->selectedText(), QStringLiteral("zzz"));
  // Return on an empty list still closes the popup, with no action handed over.
  QTest::keyClick(FPopup.FilterBox(), Qt::Key_Return);
  EXPECT_FALSE(FPopup.isVisible());

  Show("notes");
  QTest::keyClick(FPopup.FilterBox(), Qt::Key_Escape);
  EXPECT_FALSE(FPopup.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == &FEditor; }, 1000));

  // A click elsewhere takes the activation away.
  Show("notes");
  // The popup has to be active first, or there would be no activation to lose.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FPopup));
  FEditor.activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([this] { return !FPopup.isVisible(); }, 2000));

  // Shown again, it lists afresh.
  Show("started");
  EXPECT_EQ(Shown(), QStringList{"Getting started"});
  // Covers all four openings above: Return on no rows, Escape, lost activation and the last one,
  // which is still open.
  EXPECT_TRUE(FDone.isEmpty());
}

}  // namespace
