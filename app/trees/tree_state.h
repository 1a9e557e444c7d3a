// The saved expansion state of a project tree, as the project meta keeps it ("StatusToc",
// "StatusKw", "StatusLib"): the line "topnode=N" (the absolute index of the top visible node,
// when there is one), then "<id>=0" for every node that is not expanded, leaves included, in
// absolute order (a full walk: parent before children, siblings in order). A node the lines do
// not name is expanded when the state is restored.
#pragma once

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QStringList>
#include <functional>
#include <vector>

namespace vlx::app {

// Calls aVisit for every node of the model's column 0 in absolute order with its absolute index.
void ForEachTreeNode(const QAbstractItemModel& aModel, const std::function<void(const QModelIndex&, int)>& aVisit);

// aIdOf gives a node's id; an invalid aTopNode writes no "topnode" line.
QStringList SaveTreeState(const QAbstractItemModel& aModel, const std::function<bool(const QModelIndex&)>& isExpanded,
                          const QModelIndex& aTopNode, const std::function<QString(const QModelIndex&)>& anIdOf);

struct TVlxTreeStateRestore {
  std::vector<QModelIndex> Expand;  // in absolute order, after collapsing the whole tree
  QModelIndex TopNode;              // invalid: the scroll position stays
};
// Each node is looked up by its id (the first line for it counts, letter case ignored); it is
// expanded unless the text after the equals sign is "0". A "topnode" number counts only when it
// is above 0 and below the node count.
TVlxTreeStateRestore RestoreTreeState(const QAbstractItemModel& aModel, const QStringList& aLines,
                                      const std::function<QString(const QModelIndex&)>& anIdOf);

}  // namespace vlx::app
