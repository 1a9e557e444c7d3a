// The window's kit: message dialogs, the dialog base and the failure handler, driven by keys on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/rtl/exception.h"
#include "tests/support/run/run_services.h"
#include "ui/application_object.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/failure_handler.h"
#include "ui/kit/message_dialog.h"

namespace {

using namespace vlx::services;
using namespace vlx::ui;

// Runs aCheck on the modal dialog once it is shown.
void OnModal(std::function<void(QWidget*)> aCheck) {
  QTimer::singleShot(0, [aCheck] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    aCheck(modal);
  });
}

QStringList ButtonNames(QWidget* aDialog) {
  QStringList names;
  for (QPushButton* b : aDialog->findChildren<QPushButton*>()) names << b->accessibleName();
  return names;
}

TEST(MessageDialog, KindsGiveCaptionsAndButtonSetsTheirOrderDefaultAndEscape) {
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtWarning), QStringLiteral("Warning"));
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtError), QStringLiteral("Error"));
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtInformation), QStringLiteral("Information"));
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtConfirmation), QStringLiteral("Confirmation"));
  struct {
    TMsgDlgButtons Buttons;
    int Count;
    TMsgDlgBtn Default;
    int Escape;
  } cases[] = {
      {mbOK, 1, mbOK, mrOk},
      {0, 1, mbOK, mrOk},
      {mbYes | mbNo, 2, mbYes, mrNo},
      {mbYes | mbNo | mbCancel, 3, mbYes, mrCancel},
      {mbOK | mbCancel, 2, mbOK, mrCancel},
      {mbOK | mbHelp, 2, mbOK, mrOk},
      {mbAbort | mbRetry | mbIgnore, 3, mbAbort, mrCancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageDialogButtons(c.Buttons).size(), c.Count) << c.Buttons;
    EXPECT_EQ(MessageDialogDefaultButton(c.Buttons), c.Default) << c.Buttons;
    EXPECT_EQ(MessageDialogEscapeResult(c.Buttons), c.Escape) << c.Buttons;
  }
}

TEST(MessageDialog, ReturnAnswersTheDefaultAndEscapeTheCancellingButton) {
  struct {
    TMsgDlgButtons Buttons;
    Qt::Key Key;
    int Result;
    QStringList Names;
  } cases[] = {
      {mbYes | mbNo | mbCancel, Qt::Key_Return, mrYes, {"Yes", "No", "Cancel"}},
      {mbYes | mbNo | mbCancel, Qt::Key_Escape, mrCancel, {"Yes", "No", "Cancel"}},
      {mbYes | mbNo, Qt::Key_Escape, mrNo, {"Yes", "No"}},
      {mbOK, Qt::Key_Return, mrOk, {"OK"}},
  };
  for (const auto& c : cases) {
    QString title, text;
    QStringList names;
    OnModal([&](QWidget* aDialog) {
      title = aDialog->accessibleName();
      text = aDialog->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
      names = ButtonNames(aDialog);
      QTest::keyClick(aDialog, c.Key);
    });
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("Save the project?"), TMsgDlgType::mtConfirmation, c.Buttons, -1),
              c.Result);
    EXPECT_EQ(title, QStringLiteral("Confirmation"));
    EXPECT_EQ(text, QStringLiteral("Save the project?"));
    names.sort();
    QStringList expected = c.Names;
    expected.sort();
    EXPECT_EQ(names, expected);
  }
}

class TSampleDialog : public TVlxDialogBase {
 public:
  TSampleDialog() : TVlxDialogBase(QStringLiteral("dlgSample"), QStringLiteral("Sample"), QStringLiteral("A sample")) {
    resize(420, 260);
  }
};

TEST(DialogBase, TheDesignedSizeIsTheMinimumEscapeCancelsAndTheModalStepRunsFirst) {
  int steps = 0;
  int stepsWhenShown = -1;
  SetModalBeginStep([&] { ++steps; });
  bool cancelled = false;
  {
    TSampleDialog dialog;
    QObject::connect(dialog.CancelButton(), &QPushButton::clicked, [&] { cancelled = true; });
    OnModal([&](QWidget* aDialog) {
      stepsWhenShown = steps;
      EXPECT_EQ(aDialog->minimumSize(), QSize(420, 260));
      EXPECT_EQ(aDialog->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Sample"));
      EXPECT_EQ(ButtonNames(aDialog), QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
      aDialog->resize(500, 330);
      QTest::keyClick(aDialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  SetModalBeginStep(nullptr);
  EXPECT_EQ(stepsWhenShown, 1);
  EXPECT_TRUE(cancelled);
  // The size stored at destruction comes back at the next showing; never below the minimum.
  TSampleDialog again;
  OnModal([](QWidget* aDialog) {
    EXPECT_EQ(aDialog->size(), QSize(500, 330));
    QTest::keyClick(aDialog, Qt::Key_Return);
  });
  EXPECT_EQ(again.exec(), QDialog::Accepted);
}

TEST(FailureHandler, AFailureInAnEventHandlerIsLoggedShownAndTheLoopGoesOn) {
  vlx::test::TRecordingNotification::Messages.clear();
  vlx::test::TRecordingDebugLogging::ExceptionTitles.clear();
  QEventLoop loop;
  bool after = false;
  QTimer::singleShot(0, [] { throw vlx::rtl::Exception(QStringLiteral("The handler failed")); });
  QTimer::singleShot(5, [&] {
    after = true;
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(after);
  EXPECT_EQ(vlx::test::TRecordingNotification::Messages, QStringList{QStringLiteral("The handler failed")});
  EXPECT_EQ(vlx::test::TRecordingDebugLogging::ExceptionTitles,
            QStringList{QStringLiteral("TVlxWidgetApplication.notify")});
}

}  // namespace
