// What the project commands ask of the window's three project trees (topics, keywords, library):
// the current and selected nodes, selecting and focusing a node, and the in-place caption editor.
// The main window implements it over its tree views; the commands are handed it and work without
// it (command runs: null). Saving the current page frame is the window's (IVlxMainWindowOps).
// Ids are the rows' ids ("idtopics", "idkeywords", "idlibraryitems"); the root node of a tree (the
// project topic, the root keyword, the library root) is a node like the others. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::app {

enum class TVlxProjectTree { Topics, Keywords, Library };

class IVlxProjectTrees {
 public:
  virtual ~IVlxProjectTrees() = default;
  // Whether the window shows that tree at all.
  virtual bool HasTree(TVlxProjectTree aTree) const = 0;
  // The id of the tree's current (focused) node; empty when it has none.
  virtual QString CurrentNodeId(TVlxProjectTree aTree) const = 0;
  // The ids of the selected nodes in the order they were selected; empty when none is.
  virtual QStringList SelectedNodeIds(TVlxProjectTree aTree) const = 0;
  // Makes the node of anId current and the only one selected, expanding its ancestors; false, and
  // nothing changed, when the tree has no node of that id.
  virtual bool SelectNode(TVlxProjectTree aTree, const QString& anId) = 0;
  // Selects exactly the nodes of anIds that exist, in that order; the first becomes current.
  virtual void SelectNodes(TVlxProjectTree aTree, const QStringList& anIds) = 0;
  // Whether the tree has the keyboard focus.
  virtual bool TreeHasFocus(TVlxProjectTree aTree) const = 0;
  // Shows the tree's panel, then focuses the tree when the panel and the tree are visible and the
  // tree is enabled.
  virtual void FocusTree(TVlxProjectTree aTree) = 0;
  // Opens the in-place editor on the current node's caption; nothing without a current node.
  virtual void EditCurrentCaption(TVlxProjectTree aTree) = 0;
};

}  // namespace vlx::app
