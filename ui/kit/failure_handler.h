// The window run's one failure handler: no exception crosses the event loop. Each failure is
// logged to the debug log under the title given and shown as an error message.
#pragma once

#include <QString>

namespace vlx::ui {

// Call inside a catch block: logs the exception being handled and shows its message (error, OK).
// A failure while showing is logged only.
void HandleUiFailure(const QString& aTitle);

}  // namespace vlx::ui
