/*
 * Builds a small dialog that reports the progress of long work and refuses to be dismissed while
 * that work runs. ShowMessage locks it and returns at once, SetLog then updates the status and
 * bar, and ForceClose unlocks and closes it. One flag, FCanClose, links these calls to the two
 * close handlers, so closing by the user and closing by the program take the same path.
 */
#include "ui/wait_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {

namespace {
const QString PleaseWait = QStringLiteral("Please wait...");
}

TwinWait::TwinWait(QWidget* aOwner) : QDialog(aOwner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("winWait"));
  setWindowTitle(PleaseWait);
  setAccessibleName(PleaseWait);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  FTitle = new QLabel(this);
  FTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  FMessage = new QLabel(this);
  FMessage->setObjectName(QStringLiteral("lblMessage"));
  FMessage->setWordWrap(true);
  FStatus = new QLabel(PleaseWait, this);
  FStatus->setObjectName(QStringLiteral("lblStatus"));
  FProgress = new QProgressBar(this);
  FProgress->setObjectName(QStringLiteral("ProgressBar"));
  FProgress->setTextVisible(false);
  FProgress->setRange(0, 0);
  auto* header = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->addWidget(FTitle);
  texts->addWidget(FMessage);
  header->addLayout(texts, 1);
  FHeaderImage = new QLabel(this);
  FHeaderImage->setObjectName(QStringLiteral("imgHeader"));
  FHeaderImage->setPixmap(HeaderImage(app::aiProject));
  header->addWidget(FHeaderImage, 0, Qt::AlignTop);
  layout->addLayout(header);
  layout->addStretch(1);
  layout->addWidget(FStatus);
  layout->addWidget(FProgress);
  resize(476, 166);
}

void TwinWait::ShowMessage(const QString& aTitle, const QString& aMessage) {
  FTitle->setText(aTitle);
  FMessage->setText(aMessage);
  FCanClose = false;
  // Shown, it takes the input of every other window: a click cannot close the project under
  // the work it waits for. The caller goes on at once.
  setWindowModality(Qt::ApplicationModal);
  // Qt applies a changed modality only when a hidden window is shown, so it is set before this
  // call.
  show();
  raise();
}

void TwinWait::SetLog(const QString& aText, int aPos, int aMax) {
  const QString text = aText.isEmpty() ? PleaseWait : aText;
  // A long status is cut with an ellipsis.
  FStatus->setText(FStatus->fontMetrics().elidedText(text, Qt::ElideRight, std::max(FStatus->width(), 100)));
  // Keeps the full text for assistive tools, as the visible one may be cut.
  FStatus->setAccessibleName(text);
  // 3 of 10 gives a bar from 0 to 10 at 3; 5 of 3 gives a running bar. 0 of 0 passes to the other
  // branch, but its range 0 to 0 also runs.
  if (aPos < 0 || aMax < 0 || aMax < aPos) {
    FProgress->setRange(0, 0);
  } else {
    FProgress->setRange(0, aMax);
    FProgress->setValue(aPos);
  }
}

void TwinWait::ForceClose() {
  // Must come before close(), which sends the close event that would otherwise be ignored.
  FCanClose = true;
  close();
}

void TwinWait::closeEvent(QCloseEvent* aEvent) {
  if (FCanClose)
    QDialog::closeEvent(aEvent);
  else
    aEvent->ignore();
}

// Escape arrives here without a close event, so the flag is checked here too.
void TwinWait::reject() {
  if (FCanClose) QDialog::reject();
}

}  // namespace vlx::ui
