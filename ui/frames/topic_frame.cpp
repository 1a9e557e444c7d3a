/*
 * Shows one topic as a caption above a read-only viewer, taking both from callbacks the window
 * assigns. UpdateContent asks for the caption, sets the viewer up if that is still to do, loads
 * the body into the control and only then tells the viewer that its document changed.
 */
#include "ui/frames/topic_frame.h"

#include <QLabel>
#include <QVBoxLayout>

#include "editing/editor/zediveru.h"
#include "ui/editor/zediveru_view.h"

namespace vlx::ui {

TfrmTopic::TfrmTopic(QWidget* aParent)
    : TfrmBase(aParent),
      FStyle(std::make_unique<vlx::model::TZVStyle>()),
      FControl(std::make_unique<vlx::editing::TCustomZediVeruEdit>(FStyle.get())) {
  setObjectName(QStringLiteral("frmTopicEditor"));
  auto* layout = new QVBoxLayout(this);
  FCaption = new QLabel(this);
  FCaption->setObjectName(QStringLiteral("lblTopicCaption"));
  FCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont font = FCaption->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  FCaption->setFont(font);
  layout->addWidget(FCaption);
  FControl->ReadOnly = true;
  FViewer = new VUvazIrov(*FControl, this);
  FViewer->setObjectName(QStringLiteral("zvTopicContent"));
  layout->addWidget(FViewer, 1);
}

// The viewer goes before the control it shows.
TfrmTopic::~TfrmTopic() { delete FViewer; }

void TfrmTopic::UpdateContent() {
  ++FLoads;
  FCaption->setText(TopicCaption ? TopicCaption() : QString());
  FCaption->setAccessibleName(FCaption->text());
  // FSetUp is raised only once SetUpViewer has run, so a page updated before the callback is
  // assigned still gets its set-up later.
  if (!FSetUp && SetUpViewer) {
    SetUpViewer(*FControl);
    FSetUp = true;
  }
  if (LoadTopic) LoadTopic(*FControl);
  FViewer->DocumentChanged();
  FViewer->ScrollToRect(QRectF(0, 0, 1, 1));
}

}  // namespace vlx::ui
