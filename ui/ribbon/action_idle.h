// The idle updater of the actions driven by the Qt event loop of the main thread.
#pragma once

class QObject;

namespace vlx::app {
class TVlxActionIdleUpdater;
}

namespace vlx::ui {

// Runs anUpdater's Idle each time the event loop of the calling thread is about to wait, for as
// long as aContext (the window) exists; anUpdater must live as long. A rule's failure is logged
// and stops that pass, so that none crosses the event loop.
void RunActionRulesWhenIdle(app::TVlxActionIdleUpdater& anUpdater, QObject& aContext);

}  // namespace vlx::ui
