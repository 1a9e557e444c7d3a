// Failures name an auto-completion action's fields.
#pragma once

#include <ostream>

#include "app/editor/auto_completion.h"

namespace vlx::app {
inline void PrintTo(const TVlxAutoCompletionAction& anAction, std::ostream* aStream) {
  *aStream << "{mode " << int(anAction.Mode) << ", id \"" << anAction.Id.toStdString() << "\", text \""
           << anAction.Text.toStdString() << "\"}";
}
}  // namespace vlx::app
