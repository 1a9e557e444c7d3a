#include "ui/frames/welcome_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlx::ui {

namespace {
constexpr quint32 CMsgSidePanelsHideOrRestore = 0x8033;
}

TfrmWelcome::TfrmWelcome(QWidget* aParent) : TfrmBase(aParent) {
  setObjectName(QStringLiteral("frmWelcome"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 40, 40, 40);
  auto* title = new QLabel(QStringLiteral("Welcome to Vellarix"), this);
  title->setObjectName(QStringLiteral("lblWelcome"));
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.8);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  auto addButton = [&](const char* aName, const QString& aCaption, std::function<void()>& aHandler) {
    auto* button = new QPushButton(aCaption, this);
    button->setObjectName(QString::fromLatin1(aName));
    button->setAccessibleName(aCaption);
    button->setMinimumWidth(200);
    connect(button, &QPushButton::clicked, this, [&aHandler] {
      if (aHandler) aHandler();
    });
    layout->addWidget(button, 0, Qt::AlignLeft);
  };
  addButton("btnNewProject", QStringLiteral("New project"), OnNewProject);
  addButton("btnOpenProject", QStringLiteral("Open project"), OnOpenProject);
  layout->addStretch(1);
}

void TfrmWelcome::OnShow() {
  TfrmBase::OnShow();
  services::PostMessageToAllForms(CMsgSidePanelsHideOrRestore, 0, 0);
}

void TfrmWelcome::OnHide() { services::PostMessageToAllForms(CMsgSidePanelsHideOrRestore, 1, 0); }

}  // namespace vlx::ui
