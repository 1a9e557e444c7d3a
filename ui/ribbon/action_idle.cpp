/*
 * Hooks the action updater to the Qt event dispatcher, so the rules run between bursts of events;
 * the connection belongs to the context object, and without a dispatcher nothing is hooked.
 */
#include "ui/ribbon/action_idle.h"

#include <QAbstractEventDispatcher>
#include <QObject>

#include "app/actions/action.h"
#include "platform/rtl/exception.h"

namespace vlx::ui {

void RunActionRulesWhenIdle(app::TVlxActionIdleUpdater& anUpdater, QObject& aContext) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &aContext, [&anUpdater] {
    // The try spans the whole pass, so a rule that throws ends this pass with one log line, and
    // the rules run again the next time the loop is about to wait.
    try {
      anUpdater.Idle();
    } catch (const std::exception& e) {
      qWarning("An action's rule failed: %s", qUtf8Printable(rtl::ExceptionMessage(e)));
    }
  });
}

}  // namespace vlx::ui
