/*
 * Builds a modal message box from a message type and a set of button flags, and returns a modal
 * result. The set is read three times: for the buttons to show, for the one Return presses, and
 * for the answer to Escape. All three must agree on how an empty set is treated, namely as OK
 * alone. Each button ends the dialog with its own result, while Escape and the close box go
 * through the overridden reject().
 */
#include "ui/kit/message_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/kit/dialog_base.h"

namespace vlx::ui {

using services::TMsgDlgBtn;
using services::TMsgDlgType;

QString MessageDialogCaption(TMsgDlgType aType) {
  switch (aType) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmation");
    case TMsgDlgType::mtCustom: break;
  }
  return QStringLiteral("Vellarix");
}

QList<TVlxMessageButton> MessageDialogButtons(services::TMsgDlgButtons aButtons) {
  // The order of the rows is the order of the buttons on screen, whatever the order of the flag
  // bits. OK must stay at index 2, which the fallback below uses.
  static const TVlxMessageButton all[] = {
      {services::mbYes, QStringLiteral("&Yes"), mrYes},
      {services::mbNo, QStringLiteral("&No"), mrNo},
      {services::mbOK, QStringLiteral("OK"), mrOk},
      {services::mbCancel, QStringLiteral("Cancel"), mrCancel},
      {services::mbAbort, QStringLiteral("&Abort"), mrAbort},
      {services::mbRetry, QStringLiteral("&Retry"), mrRetry},
      {services::mbIgnore, QStringLiteral("&Ignore"), mrIgnore},
      {services::mbAll, QStringLiteral("&All"), mrAll},
      {services::mbNoToAll, QStringLiteral("N&o to All"), mrNoToAll},
      {services::mbYesToAll, QStringLiteral("Yes to &All"), mrYesToAll},
      {services::mbHelp, QStringLiteral("&Help"), mrHelp},
      {services::mbClose, QStringLiteral("&Close"), mrClose},
  };
  QList<TVlxMessageButton> result;
  for (const TVlxMessageButton& b : all)
    if (aButtons & b.Button) result.append(b);
  // Keeps the list from ever being empty, so MessageDialogDefaultButton can call first() on it.
  if (result.isEmpty()) result.append(all[2]);
  return result;
}

TMsgDlgBtn MessageDialogDefaultButton(services::TMsgDlgButtons aButtons) {
  if (aButtons & services::mbYes) return services::mbYes;
  if (aButtons & services::mbOK) return services::mbOK;
  // "First" means first in the table: for Retry and Abort together this is Abort.
  return MessageDialogButtons(aButtons).first().Button;
}

int MessageDialogEscapeResult(services::TMsgDlgButtons aButtons) {
  if (aButtons & services::mbCancel) return mrCancel;
  if (aButtons & services::mbNo) return mrNo;
  // The second test masks out Help and asks whether anything is left. It is true for an empty set,
  // whose dialog shows OK alone, and for Help by itself; both answer mrOk.
  if (aButtons & services::mbOK || !(aButtons & ~services::TMsgDlgButtons(services::mbHelp))) return mrOk;
  if (aButtons & services::mbClose) return mrClose;
  return mrCancel;
}

namespace {

QStyle::StandardPixmap IconOf(TMsgDlgType aType) {
  switch (aType) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

// Escape and the close box answer the set's escape result instead of a plain rejection.
class TVlxMessageDialog : public QDialog {
 public:
  TVlxMessageDialog(int aEscapeResult, QWidget* aParent) : QDialog(aParent), FEscapeResult(aEscapeResult) {}
  // QDialog calls reject() for Escape and for the close box alike, so this one override covers
  // both.
  void reject() override { done(FEscapeResult); }

 private:
  int FEscapeResult;
};

}  // namespace

int ShowMessageDialog(const QString& aMsg, TMsgDlgType aType, services::TMsgDlgButtons aButtons, int aHelpCtx,
                      QWidget* aParent) {
  Q_UNUSED(aHelpCtx);
  RunModalBegin();
  // The dialog lives on the stack and owns the labels, layouts and buttons made below, which go
  // with it on return.
  TVlxMessageDialog dialog(MessageDialogEscapeResult(aButtons), aParent ? aParent : QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("dlgMessage"));
  dialog.setWindowTitle(MessageDialogCaption(aType));
  auto* layout = new QVBoxLayout(&dialog);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(&dialog);
  const int extent = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(dialog.style()->standardIcon(IconOf(aType)).pixmap(extent, extent));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* text = new QLabel(aMsg, &dialog);
  text->setObjectName(QStringLiteral("lblMessage"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setMinimumWidth(300);
  row->addWidget(text, 1);
  layout->addLayout(row);
  auto* box = new QDialogButtonBox(&dialog);
  const TMsgDlgBtn defaultButton = MessageDialogDefaultButton(aButtons);
  for (const TVlxMessageButton& b : MessageDialogButtons(aButtons)) {
    // With one shared role the box does not regroup the buttons by meaning, and it neither accepts
    // nor rejects by itself; the click handler alone ends the dialog.
    QPushButton* button = box->addButton(b.Caption, QDialogButtonBox::ActionRole);
    // The mnemonic mark is dropped for screen readers: "N&o to All" is announced as "No to All".
    button->setAccessibleName(QString(b.Caption).remove(u'&'));
    // Copied because the list behind b is gone once the loop ends, while the handler runs later,
    // inside exec().
    const int result = b.ModalResult;
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, result] { dialog.done(result); });
    if (b.Button == defaultButton) {
      button->setDefault(true);
      // Push buttons in a dialog take Return when focused, so the focus has to start on the
      // default button too.
      button->setFocus();
    }
  }
  layout->addWidget(box);
  dialog.setAccessibleName(dialog.windowTitle());
  return dialog.exec();
}

}  // namespace vlx::ui
