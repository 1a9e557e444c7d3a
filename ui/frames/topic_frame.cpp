#include "ui/frames/topic_frame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vlx::ui {

TfrmTopic::TfrmTopic(QWidget* aParent) : TfrmBase(aParent) {
  setObjectName(QStringLiteral("frmTopicEditor"));
  auto* layout = new QVBoxLayout(this);
  FCaption = new QLabel(this);
  FCaption->setObjectName(QStringLiteral("lblTopicCaption"));
  FCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont font = FCaption->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  FCaption->setFont(font);
  layout->addWidget(FCaption);
  layout->addStretch(1);
}

void TfrmTopic::UpdateContent() {
  ++FLoads;
  FCaption->setText(TopicCaption ? TopicCaption() : QString());
  FCaption->setAccessibleName(FCaption->text());
}

}  // namespace vlx::ui
