// The topic page until the topic editor is built: the current topic's caption, and its body in a
// read-only viewer when the window gives the page a loader.
#pragma once

#include <functional>
#include <memory>

#include "ui/frames/base_frame.h"

class QLabel;

namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::ui {

class VUvazIrov;

class TfrmTopic : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmTopic(QWidget* aParent = nullptr);
  ~TfrmTopic() override;
  QString Caption() const override { return QStringLiteral("Topic Editor"); }
  void UpdateContent() override;

  // The caption of the topic to show; asked at each UpdateContent.
  std::function<QString()> TopicCaption;
  // The viewer's standard set-up (once, before the first load) and the topic's body into it (at
  // each UpdateContent); without them the viewer stays empty.
  std::function<void(vlx::editing::TCustomZediVeruEdit&)> SetUpViewer;
  std::function<void(vlx::editing::TCustomZediVeruEdit&)> LoadTopic;
  // The rich-text control of the topic, which the topic editor answers to scripts; none in this
  // stand-in, whose viewer is read-only.
  QObject* EditorControl() const { return nullptr; }
  // How many times the content was loaded.
  int Loads() const { return FLoads; }
  VUvazIrov* Viewer() const { return FViewer; }

 private:
  QLabel* FCaption = nullptr;
  std::unique_ptr<vlx::model::TZVStyle> FStyle;
  std::unique_ptr<vlx::editing::TCustomZediVeruEdit> FControl;
  VUvazIrov* FViewer = nullptr;
  bool FSetUp = false;
  int FLoads = 0;
};

}  // namespace vlx::ui
