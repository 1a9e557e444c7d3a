// The project dialogs offscreen: keys and clicks in, what reached the project out.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/project_dialogs.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/build_tags_dialog.h"
#include "ui/dialogs/condition_dialog.h"
#include "ui/dialogs/date_time_format_dialog.h"
#include "ui/dialogs/keyword_association_dialog.h"
#include "ui/dialogs/list_editor_dialog.h"
#include "ui/dialogs/project_dialogs.h"
#include "ui/dialogs/statuses_dialog.h"

namespace {

using vlx::test::TRecordingNotification;
using DialogWidgets = vlx::test::DialogFixture;

// Plays the user inside modal dialogs: WhenModal queues the steps, the blocking exec() or edit
// call then runs them in the dialog's event loop, and the closing step lets that call return,
// after which the result and the stored project data are compared. Steps therefore have to be
// queued before the dialog is opened. The scripted Answer and the recorded Messages are shared by
// the tests and reset by the fixture. ToolAction finds a toolbar action by its exact text and
// gives null when there is none.
QAction* ToolAction(QWidget* aDialog, const QString& aText) {
  for (QToolBar* bar : aDialog->findChildren<QToolBar*>())
    for (QAction* action : bar->actions())
      if (action->text() == aText) return action;
  return nullptr;
}

TEST_F(DialogWidgets, BuildTagsTypedWithReturnAreWrittenOnOkOnly) {
  Scope().Tags().CreateTag(QStringLiteral("old"));
  {
    // The inner scope destroys this dialog before a second one is built on what it stored.
    vlx::ui::TwinManageBuildTags dialog(Scope());
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("edAddTag"));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbTagList"));
    WhenModal([&](QWidget* aModal) {
      box->setFocus();
      // The spaces around the name are typed on purpose: the project ends up with "Beta", so the
      // dialog trims it.
      QTest::keyClicks(box, QStringLiteral("  Beta "));
      QTest::keyClick(box, Qt::Key_Return);  // adds; the dialog stays open
      EXPECT_TRUE(aModal->isVisible());
      list->clearSelection();
      // With nothing selected the link only produces a message. The signal is emitted directly,
      // which avoids having to click at the link's position in the label.
      dialog.findChild<QLabel*>(QStringLiteral("lblDeleteTag"))->linkActivated(QStringLiteral("delete"));
      EXPECT_EQ(TRecordingNotification::Messages.size(), 1);
      list->setCurrentRow(list->count() - 1);  // "old"
      dialog.findChild<QLabel*>(QStringLiteral("lblDeleteTag"))->linkActivated(QStringLiteral("delete"));
      Shot(aModal, QStringLiteral("build_tags"));
      // The row is already deleted in the dialog, yet the project still has "old": changes stay in
      // the dialog until OK.
      EXPECT_EQ(Scope().Tags().GetTagListCustom(), QStringList{QStringLiteral("old")});
      dialog.OkButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  }
  EXPECT_EQ(Scope().Tags().GetTagListCustom(), QStringList{QStringLiteral("Beta")});

  vlx::ui::TwinManageBuildTags dialog(Scope());
  WhenModal([&](QWidget*) {
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edAddTag")), QStringLiteral("gamma"));
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("edAddTag")), Qt::Key_Return);
    // Leaves after "gamma" was added, so the unchanged list below proves that Rejected discards
    // it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(Scope().Tags().GetTagListCustom(), QStringList{QStringLiteral("Beta")});
}

TEST_F(DialogWidgets, StatusesAddedMovedAndColouredReachTheProjectInTheShownOrder) {
  // The new status is appended at row "before" and moved up one. With 3 statuses it starts in row
  // 3, ends in row 2 and is stored at index 2. At least one status has to exist for this.
  const int before = Scope().Status().GetStatusCount();
  vlx::ui::TwinStatus dialog(Scope());
  QTableWidget* grid = dialog.Grid();
  // Columns 0 and 2 are hidden; the steps below use column 1 for the caption and column 3 for the
  // colour box.
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_TRUE(grid->isColumnHidden(2));
  WhenModal([&](QWidget* aModal) {
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("edStatus"));
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("Review"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->text().isEmpty());
    ASSERT_EQ(grid->rowCount(), before + 1);
    EXPECT_EQ(grid->currentRow(), before);
    ToolAction(&dialog, QStringLiteral("Move up"))->trigger();
    EXPECT_EQ(grid->item(before - 1, 1)->text(), QStringLiteral("Review"));
    // Fetched after the move, from the row where the status now stands.
    auto* colors = qobject_cast<QComboBox*>(grid->cellWidget(before - 1, 3));
    ASSERT_NE(colors, nullptr);
    // Emitting activated directly acts like a choice by the user. Since index 6 is the sixth
    // colour, entry 0 is not one of them.
    colors->activated(6);  // the sixth HTML 4 colour: Red
    QApplication::processEvents();
    Shot(aModal, QStringLiteral("statuses"));
    dialog.OkButton()->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  const auto stored = Scope().Status().GetStatusList();
  ASSERT_EQ(int(stored.size()), before + 1);
  EXPECT_EQ(stored[before - 1].Caption, QStringLiteral("Review"));
  // Red sits in the lowest byte here; read as HTML's RRGGBB the same number would be blue.
  EXPECT_EQ(stored[before - 1].Color, 0x0000FF);
}

TEST_F(DialogWidgets, TheStatusesDialogStoresItsSizeAndRestoresItLikeTheOthers) {
  QList<QSize> sizes;  // each dialog's size when shown
  for (int run = 0; run < 2; ++run) {
    vlx::ui::TwinStatus dialog(Scope());
    WhenModal([&, run](QWidget* aModal) {
      // Only the first run changes the size, so that it differs from the one the dialog opened
      // with. If that was 500 x 400, the first closes at 540 x 430 and the second has to open at
      // 540 x 430.
      if (run == 0) aModal->resize(aModal->width() + 40, aModal->height() + 30);
      sizes << aModal->size();
      // Escape shows that the size is stored even when the dialog is cancelled.
      QTest::keyClick(aModal, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  // The second dialog opens at the size the first was closed with.
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_EQ(sizes[1], sizes[0]);
}

TEST_F(DialogWidgets, DateTimeFormatsTypedAreKeptOnOkAndCancelAsksAfterAChange) {
  QStringList formats;
  // The list needs one entry for each format the dialog edits; box 1 belongs to entry 1.
  for (int i = 0; i < vlx::app::DateTimeFormatCount; ++i) formats << QStringLiteral("yyyy");
  {
    vlx::ui::TwinDateTimeFormat dialog;
    WhenModal([&](QWidget* aModal) {
      QLineEdit* date = dialog.Boxes()[1];
      date->setFocus();
      // Selecting the text first makes the typing replace "yyyy" instead of adding to it.
      date->selectAll();
      QTest::keyClicks(date, QStringLiteral("dd"));
      // "dd" is the day with a leading zero, such as 05, so the preview has two characters on any
      // date.
      EXPECT_EQ(dialog.PreviewLabel()->text().size(), 2);
      Shot(aModal, QStringLiteral("date_time_formats"));
      dialog.OkButton()->click();
    });
    EXPECT_TRUE(dialog.EditDateTimeFormat(formats, false, 1033));
    EXPECT_EQ(formats[1], QStringLiteral("dd"));
  }
  vlx::ui::TwinDateTimeFormat dialog;
  TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrCancel; };
  WhenModal([&](QWidget* aModal) {
    EXPECT_EQ(dialog.Boxes()[0]->placeholderText(), QStringLiteral("<use default value>"));
    QTest::keyClicks(dialog.Boxes()[0], QStringLiteral("x"));
    QTest::keyClick(&dialog, Qt::Key_Escape);  // "Cancel" in the question: stays open
    EXPECT_TRUE(aModal->isVisible());
    // Answer is replaced while the dialog is open, so the next Escape gets No, which closes it and
    // drops the change.
    TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrNo; };
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  QStringList kept = formats;
  EXPECT_FALSE(dialog.EditDateTimeFormat(kept, true, 1033));
  // The caller's list is untouched after a cancel, although a character was typed into box 0.
  EXPECT_EQ(kept, formats);
  // One question for each Escape; the first dialog, closed with OK, asked none.
  EXPECT_EQ(TRecordingNotification::Messages.size(), 2);
}

TEST_F(DialogWidgets, TheConditionDialogEditsInsertsAndRefusesOkWithoutATag) {
  Scope().Tags().CreateTag(QStringLiteral("beta"));
  {
    vlx::ui::TwinCondition dialog(Scope());
    // The lower-case operation is recognised, selecting gallery row 1, and comes back as "ELSE".
    // OK is accepted without a tag here, unlike in the second dialog.
    QString operation = QStringLiteral("else"), condition;
    WhenModal([&](QWidget*) {
      EXPECT_EQ(dialog.Gallery()->currentRow(), 1);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit conditional operation"));
      dialog.OkButton()->click();
    });
    EXPECT_EQ(dialog.EditCondition(operation, condition, false), vlx::app::mrOk);
    EXPECT_EQ(operation, QStringLiteral("ELSE"));
    EXPECT_TRUE(condition.isEmpty());
  }
  vlx::ui::TwinCondition dialog(Scope());
  QString operation, condition;
  WhenModal([&](QWidget* aModal) {
    dialog.OkButton()->click();  // nothing checked: refused
    EXPECT_TRUE(aModal->isVisible());
    EXPECT_EQ(TRecordingNotification::Messages, QStringList{QStringLiteral("At least one build tag must be checked.")});
    dialog.findChild<QRadioButton*>(QStringLiteral("rbIfNot"))->click();
    QListWidget* tags = dialog.TagList();
    // Beta is checked before pdf, but the result is "PDF,BETA": the order of the list counts, not
    // that of the clicks, and the names are written in upper case.
    tags->item(tags->count() - 1)->setCheckState(Qt::Checked);  // beta
    tags->item(5)->setCheckState(Qt::Checked);                 // pdf
    Shot(aModal, QStringLiteral("condition"));
    dialog.OkButton()->click();
  });
  EXPECT_EQ(dialog.EditCondition(operation, condition, true), vlx::app::mrOk);
  EXPECT_EQ(operation, QStringLiteral("IF NOT"));
  EXPECT_EQ(condition, QStringLiteral("PDF,BETA"));
}

TEST_F(DialogWidgets, KeywordAssociationTogglesWithSpaceAndWritesOnOk) {
  const QString topic = Scope().Topics().CreateTopic();
  Scope().Topics().SetTopicCaption(topic, QStringLiteral("Install"));
  const QString keyword = Scope().Keywords().CreateKeyword();
  Scope().Keywords().SetKeywordCaption(keyword, QStringLiteral("setup"));
  vlx::ui::TwinKeywordAssociation dialog(Scope());
  WhenModal([&](QWidget* aModal) {
    QTreeWidget* tree = dialog.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* install = tree->topLevelItem(0)->child(0);
    ASSERT_NE(install, nullptr);
    tree->setFocus();
    tree->setCurrentItem(install);
    QTest::keyClick(tree, Qt::Key_Space);
    // The text already counts the new association, before OK has written it to the project.
    EXPECT_EQ(dialog.Statistics()->text(), QStringLiteral("Keyword \"setup\" is associated with 1 topics."));
    // Minus and asterisk act on the current item, so the top one has to be current before it is
    // collapsed and expanded.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Minus);
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    QTest::keyClick(tree, Qt::Key_Asterisk);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    Shot(aModal, QStringLiteral("keyword_association"));
    dialog.OkButton()->click();
  });
  EXPECT_EQ(dialog.ShowAssociation(keyword), vlx::app::mrOk);
  EXPECT_EQ(Scope().TopicsKeywords().GetTopicsAssociatedWithKeyword(keyword), QStringList{topic});
}

TEST_F(DialogWidgets, TheListEditorNumbersEmptyAnswersAndKeepsTheOrderOnOk) {
  vlx::ui::TwinListEditor dialog;
  // Replaces the name prompt with an empty answer, for which the editor makes up a name from the
  // new position: "Item 3" after "a" and "b", then "Item 4".
  dialog.AskName = [](const QString&, const QString&, const QString&) { return QString(); };
  QStringList list{QStringLiteral("a"), QStringLiteral("b")};
  WhenModal([&](QWidget* aModal) {
    ToolAction(&dialog, QStringLiteral("Add"))->trigger();
    ToolAction(&dialog, QStringLiteral("Add"))->trigger();
    EXPECT_EQ(dialog.List()->currentRow(), 3);
    // The current row is 3, "Item 4", so it changes places with "Item 3", and that order is what
    // OK returns.
    ToolAction(&dialog, QStringLiteral("Move up"))->trigger();
    dialog.List()->clearSelection();
    EXPECT_FALSE(ToolAction(&dialog, QStringLiteral("Delete"))->isEnabled());
    Shot(aModal, QStringLiteral("list_editor"));
    dialog.OkButton()->click();
  });
  EXPECT_EQ(dialog.EditList(list), vlx::app::mrOk);
  EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Item 4"), QStringLiteral("Item 3")}));
}

TEST_F(DialogWidgets, TheProviderOpensTheConditionDialogsManageTagsOverIt) {
  vlx::ui::TVlxProjectDialogs dialogs(Session(), nullptr, nullptr);
  QString operation, condition;
  WhenModal([&](QWidget* aCondition) {
    // Within this step the name means the dialog and hides the string of the same name outside,
    // which receives the result.
    auto* condition = qobject_cast<vlx::ui::TwinCondition*>(aCondition);
    ASSERT_NE(condition, nullptr);
    const int before = condition->TagList()->count();
    condition->TagList()->item(0)->setCheckState(Qt::Checked);
    // Queued before the link is activated, because that call opens the tags dialog on top and
    // blocks until it closes.
    WhenModal([&, condition, before](QWidget* aTags) {
      auto* box = aTags->findChild<QLineEdit*>(QStringLiteral("edAddTag"));
      QTest::keyClicks(box, QStringLiteral("fresh"));
      QTest::keyClick(box, Qt::Key_Return);
      static_cast<vlx::ui::TVlxDialogBase*>(aTags)->OkButton()->click();
      // Deferred so that the tags dialog can finish its OK before the condition dialog's list is
      // read. The pointer and the count are copied because the step that owns them may have
      // returned by then.
      QTimer::singleShot(0, [condition, before] {
        EXPECT_EQ(condition->TagList()->count(), before + 1);
        // The added tag must not cost the user the check mark set earlier; "CHM" in the result
        // comes from this first item.
        EXPECT_EQ(condition->TagList()->item(0)->checkState(), Qt::Checked);
        condition->OkButton()->click();
      });
    });
    condition->findChild<QLabel*>(QStringLiteral("lblManageTags"))->linkActivated(QStringLiteral("tags"));
  });
  EXPECT_EQ(dialogs.ShowConditionDialog(operation, condition, true), vlx::app::mrOk);
  EXPECT_EQ(condition, QStringLiteral("CHM"));
  EXPECT_TRUE(Scope().Tags().TagExists(QStringLiteral("fresh")));
}

}  // namespace
