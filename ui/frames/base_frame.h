// The base of the page frames the main window shows in its centre one at a time. Visibility
// changes become notifications: the first showing runs OnFirstTimeShown, then OnShow (which calls
// UpdateContent); later showings OnShow only; hiding OnHide. A frame is registered for the
// program's message broadcasts from construction to destruction. Failures of the notifications
// are logged and raised again.
#pragma once

#include <QWidget>

#include "services/messages.h"

namespace vlx::ui {

class TfrmBase : public QWidget, public services::IVlxMessageReceiver {
  Q_OBJECT
 public:
  explicit TfrmBase(QWidget* aParent = nullptr);
  ~TfrmBase() override;

  virtual QString Caption() const { return QString(); }
  virtual int ImageIndex() const { return -1; }
  // Reloads the shown topic; keeps the caret when asked.
  virtual void ReloadTopicContent(bool aKeepCaret) { Q_UNUSED(aKeepCaret); }
  // Stores the frame's content into the project.
  virtual void SaveContentToDb() {}
  // Reloads the frame's controls from the project.
  virtual void UpdateContent() {}

  void HandleVlxMessage(services::TVlxMessage& aMessage) override { Q_UNUSED(aMessage); }
  void setVisible(bool aVisible) override;

 protected:
  virtual void OnFirstTimeShown() {}
  virtual void OnHide() {}
  virtual void OnShow() { UpdateContent(); }

 private:
  bool FAlreadyShown = false;
};

}  // namespace vlx::ui
