// The topic page until the topic editor is built: the current topic's caption, read-only.
#pragma once

#include <functional>

#include "ui/frames/base_frame.h"

class QLabel;

namespace vlx::ui {

class TfrmTopic : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmTopic(QWidget* aParent = nullptr);
  QString Caption() const override { return QStringLiteral("Topic Editor"); }
  void UpdateContent() override;

  // The caption of the topic to show; asked at each UpdateContent.
  std::function<QString()> TopicCaption;
  // How many times the content was loaded.
  int Loads() const { return FLoads; }

 private:
  QLabel* FCaption = nullptr;
  int FLoads = 0;
};

}  // namespace vlx::ui
