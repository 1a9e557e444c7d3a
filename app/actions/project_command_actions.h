// The actions of the project commands (app/commands/project_commands.h): name, caption, shortcut,
// radio group, enabling rule and handler of each, registered into the general module's list.
#pragma once

#include "app/actions/action.h"
#include "app/commands/project_commands.h"

namespace vlx::app {

// The rule of each registered action by name; Always for a name it does not register.
TVlxCommandRule ProjectCommandRule(const QString& anActionName);

// The action a key runs in a project tree while the tree is not editing (its own keys beside the
// shortcuts): aKey a virtual-key code, aShift exactly the modifiers held; empty for none.
QString ProjectTreeKeyAction(TVlxProjectTree aTree, std::uint16_t aKey, services::TShiftState aShift);

// Adds the actions to aList; aCommands must outlive them.
void RegisterProjectCommandActions(TVlxActionList& aList, TVlxProjectCommands& aCommands);

}  // namespace vlx::app
