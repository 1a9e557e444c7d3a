// The hyperlink dialog's topic tree: a copy of the table of contents taken when the dialog is set
// up (its top-level node with every descendant: id, caption, icon index), which the dialog only
// reads. It keeps each node's expansion, so the tree's keys ("+" expands the focused node, "*" with
// all its descendants, "-" collapses it, "/" with all its descendants) and the node pictures work
// without a view: the top-level node 42, a node with an icon index other than -1 that index, else a
// leaf 8, an expanded node 1, a collapsed node 0. The incremental search finds a caption that starts
// with the typed text, letter case ignored. Main thread only.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace vlx::app {

struct TVlxHyperlinkTopicNode {
  QString Id;
  QString Caption;
  int IconIndex = -1;
  std::vector<TVlxHyperlinkTopicNode> Children;
};

class TVlxHyperlinkTopicTree : public QAbstractItemModel {
 public:
  explicit TVlxHyperlinkTopicTree(QObject* aParent = nullptr);

  // The tree's nodes replaced (every node collapsed).
  void SetNodes(const std::vector<TVlxHyperlinkTopicNode>& aRoots);
  // A copy of a project tree's first top-level node and its descendants (the topic tree of
  // app/trees: its ids, captions and pictures).
  static std::vector<TVlxHyperlinkTopicNode> CopyOf(const QAbstractItemModel& aContents);

  QModelIndex IndexOfId(const QString& anId) const;
  QString IdOf(const QModelIndex& anIndex) const;
  QString CaptionOf(const QModelIndex& anIndex) const;
  bool IsTopLevel(const QModelIndex& anIndex) const { return anIndex.isValid() && !anIndex.parent().isValid(); }

  bool IsExpanded(const QModelIndex& anIndex) const;
  void SetExpanded(const QModelIndex& anIndex, bool isExpanded);
  void SetExpandedRecursively(const QModelIndex& anIndex, bool isExpanded);
  void ExpandAll();
  // A node's expansion changed (the view follows).
  std::function<void(const QModelIndex& anIndex, bool isExpanded)> OnExpansionChanged;
  // The tree's keys on the focused node; true when aText is one of them (consumed, also without
  // a focused node).
  bool HandleKey(const QString& aText, const QModelIndex& aFocused);
  // The first node in tree order, from aFrom on (after it when doSkipFrom; from the top when it
  // is invalid) and round to it again, whose caption starts with aText; invalid when none.
  QModelIndex FindCaption(const QString& aText, const QModelIndex& aFrom, bool doSkipFrom) const;
  // One line per node in tree order: two blanks per level, "+" expanded or "-" collapsed for a
  // node with children, the caption and the picture ("Topic [8]").
  QString Dump() const;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& anIndex) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& anIndex, int aRole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& anIndex) const override;

 private:
  struct TNode {
    QString Id;
    QString Caption;
    int IconIndex = -1;
    int Parent = -1;
    int Row = 0;
    bool Expanded = false;
    std::vector<int> Children;
  };
  int Add(const TVlxHyperlinkTopicNode& aNode, int aParent, int aRow);
  const TNode* NodeOf(const QModelIndex& anIndex) const;
  QModelIndex IndexOf(int aNode) const;
  int Picture(const TNode& aNode) const;
  void SetNodeExpanded(int aNode, bool isExpanded);
  // Every node in tree order.
  std::vector<int> Order() const;

  std::vector<TNode> FNodes;
  std::vector<int> FRoots;
  QHash<QString, int> FById;
};

}  // namespace vlx::app
