// The popup menus of the project trees: the object name of each and the general module's actions
// it shows, in order. Only actions the project commands register are listed; the library tree has
// no menu yet.
#pragma once

#include <QString>
#include <QStringList>

#include "app/commands/project_trees.h"

namespace vlx::app {

struct TVlxTreeMenu {
  QString Name;         // "mnuToc", "mnuKeywords"; empty for a tree without a menu
  QStringList Actions;  // action names, in menu order
};

TVlxTreeMenu ProjectTreeMenu(TVlxProjectTree aTree);

}  // namespace vlx::app
