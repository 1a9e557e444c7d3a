// The message dialogs of the window run: a notification's text, kind and buttons shown modally;
// the answer is the standard modal result. The shell installs ShowMessageDialog as the user
// notification's presenter for the window run.
#pragma once

#include <QList>
#include <QString>

#include "services/user_notification.h"

class QWidget;

namespace vlx::ui {

// The standard modal results.
enum TVlxModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrHelp = 9,
  mrAll = 12,
  mrNoToAll = 13,
  mrYesToAll = 14
};

struct TVlxMessageButton {
  services::TMsgDlgBtn Button;
  QString Caption;
  int ModalResult;
};

// "Warning", "Error", "Information", "Confirmation"; the program's name for a custom message.
QString MessageDialogCaption(services::TMsgDlgType aType);
// The buttons of a set in the dialog's order; OK alone for an empty set.
QList<TVlxMessageButton> MessageDialogButtons(services::TMsgDlgButtons aButtons);
// The button that Return presses: Yes, else OK, else the first.
services::TMsgDlgBtn MessageDialogDefaultButton(services::TMsgDlgButtons aButtons);
// What Escape and the close box answer: Cancel, else No, else OK, else Close; mrCancel when the
// set has none of them.
int MessageDialogEscapeResult(services::TMsgDlgButtons aButtons);

// Shows the dialog modally over the active window and returns the modal result of the button
// pressed. The help button shows nothing more (no help file): it answers mrHelp.
int ShowMessageDialog(const QString& aMsg, services::TMsgDlgType aType, services::TMsgDlgButtons aButtons,
                      int aHelpCtx, QWidget* aParent = nullptr);

}  // namespace vlx::ui
