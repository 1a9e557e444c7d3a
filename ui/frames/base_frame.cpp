/*
 * Runs the show and hide notifications before QWidget changes visibility, so a handler that throws
 * leaves the visibility unchanged.
 */
#include "ui/frames/base_frame.h"

#include "platform/di/container.h"
#include "services/debug_logging_service.h"

namespace vlx::ui {

TfrmBase::TfrmBase(QWidget* aParent) : QWidget(aParent) {
  // Hidden explicitly, so showing the parent does not show the frame too.
  QWidget::setVisible(false);
  services::RegisterFrame(this);
}

TfrmBase::~TfrmBase() { services::RegisterFrame(this, true); }

void TfrmBase::setVisible(bool aVisible) {
  if (aVisible != isVisible() || (aVisible && !FAlreadyShown)) {
    try {
      if (aVisible && !FAlreadyShown) {
        // Set before the call, so OnFirstTimeShown is not retried after it throws.
        FAlreadyShown = true;
        OnFirstTimeShown();
      }
      if (aVisible)
        OnShow();
      else
        OnHide();
    } catch (...) {
      if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>())
        log->LogException(QStringLiteral("TfrmBase.VisibleChanging"));
      throw;
    }
  }
  QWidget::setVisible(aVisible);
}

}  // namespace vlx::ui
