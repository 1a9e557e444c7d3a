// The welcome page until its own frame is built: New and Open. Shown, it asks the window to hide
// the side panels (0x8033 with 0); hidden, to restore them (0x8033 with 1).
#pragma once

#include <functional>

#include "ui/frames/base_frame.h"

class QPushButton;

namespace vlx::ui {

class TfrmWelcome : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmWelcome(QWidget* aParent = nullptr);
  QString Caption() const override { return QStringLiteral("Welcome"); }

  std::function<void()> OnNewProject;
  std::function<void()> OnOpenProject;

 protected:
  void OnShow() override;
  void OnHide() override;
};

}  // namespace vlx::ui
