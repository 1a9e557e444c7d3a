/*
 * Builds the frame shared by the dialogs and looks after their size. A derived class fills Body()
 * in its constructor; the first showEvent then fixes the minimum and loads the saved size, and the
 * destructor saves it. FSized links the two ends. Loading and saving are both skipped when no
 * settings service is found.
 */
#include "ui/kit/dialog_base.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/di/container.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {

namespace {
// A function-local static is built at first use, so the step can be set at any point of the
// start-up.
std::function<void()>& ModalBeginStep() {
  static std::function<void()> step;
  return step;
}

std::shared_ptr<services::IVlxCliOptionsSettings> Settings() {
  return di::FindService<services::IVlxCliOptionsSettings>();
}
}  // namespace

void SetModalBeginStep(std::function<void()> aStep) { ModalBeginStep() = std::move(aStep); }

void RunModalBegin() {
  // Calling an empty std::function throws, hence the test.
  if (ModalBeginStep()) ModalBeginStep()();
}

TVlxDialogBase::TVlxDialogBase(const QString& aName, const QString& aTitle, const QString& aSubtitle,
                               QWidget* aParent)
    : QDialog(aParent) {
  setObjectName(aName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("pnlHeader"));
  header->setAutoFillBackground(true);
  QPalette palette = header->palette();
  // Both colours are fixed together, so the header text stays readable under a dark system
  // palette.
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  header->setPalette(palette);
  auto* headerRow = new QHBoxLayout(header);
  auto* texts = new QVBoxLayout;
  FTitle = new QLabel(aTitle, header);
  FTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  FSubtitle = new QLabel(aSubtitle, header);
  FSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
  FSubtitle->setWordWrap(true);
  texts->addWidget(FTitle);
  texts->addWidget(FSubtitle);
  headerRow->addLayout(texts, 1);
  FPicture = new QLabel(header);
  FPicture->setObjectName(QStringLiteral("imgHeader"));
  headerRow->addWidget(FPicture);
  layout->addWidget(header);

  FBody = new QWidget(this);
  FBody->setObjectName(QStringLiteral("pnlBody"));
  layout->addWidget(FBody, 1);

  auto* footer = FFooter = new QHBoxLayout;
  footer->setContentsMargins(9, 9, 9, 9);
  footer->addStretch(1);
  FOk = new QPushButton(QStringLiteral("OK"), this);
  FOk->setObjectName(QStringLiteral("btnOK"));
  FOk->setAccessibleName(FOk->text());
  FOk->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FCancel->setObjectName(QStringLiteral("btnCancel"));
  FCancel->setAccessibleName(FCancel->text());
  footer->addWidget(FOk);
  footer->addWidget(FCancel);
  layout->addLayout(footer);
  // accept() is virtual, so a derived override runs on the click although QDialog's is named here.
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  setWindowTitle(aTitle);
  setAccessibleName(aTitle);
}

TVlxDialogBase::~TVlxDialogBase() {
  if (!FSized) return;  // never shown: nothing to store
  // The derived part is already destroyed here, so the virtual Form methods called through this
  // resolve to this class's own.
  if (auto settings = Settings()) settings->FormSizeSave(this);
}

void TVlxDialogBase::SetHeaderPicture(const QPixmap& aPicture) { FPicture->setPixmap(aPicture); }

void TVlxDialogBase::SetHeaderImage(int anIndex) { SetHeaderPicture(HeaderImage(anIndex)); }

int TVlxDialogBase::exec() {
  RunModalBegin();
  return QDialog::exec();
}

void TVlxDialogBase::showEvent(QShowEvent* aEvent) {
  if (!FSized) {
    FSized = true;
    // The designed size is the size before the first showing (the layout's when none was set).
    const QSize designed = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
    resize(designed);
    // The minimum is set before the load, so a smaller stored size is held up to it: with 560 by
    // 250 designed, SetFormWidth(400) leaves the width at 560.
    setMinimumSize(designed);
    if (auto settings = Settings()) settings->FormSizeLoad(this);
  }
  QDialog::showEvent(aEvent);
}

// Escape goes through the Cancel button, so a hidden or disabled Cancel blocks it; accepting the
// event keeps QDialog from rejecting by itself.
void TVlxDialogBase::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
    if (FCancel->isVisible() && FCancel->isEnabled()) FCancel->click();
    aEvent->accept();
    return;
  }
  QDialog::keyPressEvent(aEvent);
}

}  // namespace vlx::ui
