/*
 * Keeps a tree of topics in one flat vector and serves it as a single-column Qt item model.
 * SetNodes numbers the nodes depth first, and that slot number travels as the internal id of each
 * model index, so NodeOf and IndexOf translate between the two without a search. Expansion belongs
 * to the node and not to a view: a change goes through SetNodeExpanded, which signals the picture
 * role and then calls OnExpansionChanged. FindCaption and Dump walk the flattened order, nodes
 * under collapsed parents included.
 */
#include "app/hyperlink/hyperlink_topic_tree.h"

#include <QStringList>
#include <functional>

#include "app/trees/tree_models.h"

namespace vlx::app {

TVlxHyperlinkTopicTree::TVlxHyperlinkTopicTree(QObject* aParent) : QAbstractItemModel(aParent) {}

// The slot is taken before the children are added, so a parent has a smaller slot than its
// descendants. A root with children A and B, and C under A, gives root 0, A 1, C 2, B 3.
int TVlxHyperlinkTopicTree::Add(const TVlxHyperlinkTopicNode& aNode, int aParent, int aRow) {
  const int slot = int(FNodes.size());
  FNodes.push_back({aNode.Id, aNode.Caption, aNode.IconIndex, aParent, aRow, false, {}});
  // With a repeated id the later node takes over the entry, so IndexOfId finds the last one added.
  FById.insert(aNode.Id, slot);
  int row = 0;
  for (const TVlxHyperlinkTopicNode& child : aNode.Children) {
    const int c = Add(child, slot, row++);
    // FNodes is indexed afresh here because the recursive call may have reallocated the vector; a
    // reference taken before it would dangle.
    FNodes[size_t(slot)].Children.push_back(c);
  }
  return slot;
}

void TVlxHyperlinkTopicTree::SetNodes(const std::vector<TVlxHyperlinkTopicNode>& aRoots) {
  // Slots are handed out again from 0, so indexes and node pointers taken earlier must not be used
  // after the reset. OnExpansionChanged is not called for nodes that were expanded before.
  beginResetModel();
  FNodes.clear();
  FRoots.clear();
  FById.clear();
  int row = 0;
  for (const TVlxHyperlinkTopicNode& root : aRoots) FRoots.push_back(Add(root, -1, row++));
  endResetModel();
}

std::vector<TVlxHyperlinkTopicNode> TVlxHyperlinkTopicTree::CopyOf(const QAbstractItemModel& aContents) {
  std::vector<TVlxHyperlinkTopicNode> roots;
  const QModelIndex top = aContents.index(0, 0);
  if (!top.isValid()) return roots;
  // A std::function, because the lambda has to call itself by name.
  std::function<TVlxHyperlinkTopicNode(const QModelIndex&, int)> copy = [&](const QModelIndex& anIndex, int aDepth) {
    TVlxHyperlinkTopicNode node;
    node.Id = anIndex.data(vtrId).toString();
    node.Caption = anIndex.data(Qt::DisplayRole).toString();
    // The tree's pictures: a default icon differs between its closed and open forms.
    const QVariant image = anIndex.data(vtrImage), expanded = anIndex.data(vtrExpandedImage);
    // Equal pictures for both states count as the node's own icon: 5 and 5 give 5. A pair such as
    // 0 and 1, or no picture, gives -1, and Picture then chooses by state.
    node.IconIndex = image.isValid() && image == expanded ? image.toInt() : -1;
    // Bounds the recursion: the top node has depth 0, a node at depth 1000 is still copied, but
    // its children are left out.
    if (aDepth < 1000)
      for (int r = 0; r < aContents.rowCount(anIndex); ++r) node.Children.push_back(copy(aContents.index(r, 0, anIndex), aDepth + 1));
    return node;
  };
  roots.push_back(copy(top, 0));
  return roots;
}

const TVlxHyperlinkTopicTree::TNode* TVlxHyperlinkTopicTree::NodeOf(const QModelIndex& anIndex) const {
  // The internal id of another model's index would mean something else here, so such an index
  // counts as no node.
  if (!anIndex.isValid() || anIndex.model() != this) return nullptr;
  const quintptr slot = anIndex.internalId();
  return slot < FNodes.size() ? &FNodes[slot] : nullptr;
}

QModelIndex TVlxHyperlinkTopicTree::IndexOf(int aNode) const {
  // The parent value -1 of a root ends here as an invalid index, which is how parent() reports a
  // top-level node.
  if (aNode < 0 || aNode >= int(FNodes.size())) return {};
  return createIndex(FNodes[size_t(aNode)].Row, 0, quintptr(aNode));
}

QModelIndex TVlxHyperlinkTopicTree::IndexOfId(const QString& anId) const {
  auto it = FById.constFind(anId);
  return it == FById.constEnd() ? QModelIndex() : IndexOf(*it);
}

QString TVlxHyperlinkTopicTree::IdOf(const QModelIndex& anIndex) const {
  const TNode* node = NodeOf(anIndex);
  return node ? node->Id : QString();
}

QString TVlxHyperlinkTopicTree::CaptionOf(const QModelIndex& anIndex) const {
  const TNode* node = NodeOf(anIndex);
  return node ? node->Caption : QString();
}

bool TVlxHyperlinkTopicTree::IsExpanded(const QModelIndex& anIndex) const {
  const TNode* node = NodeOf(anIndex);
  return node && node->Expanded;
}

void TVlxHyperlinkTopicTree::SetNodeExpanded(int aNode, bool isExpanded) {
  TNode& node = FNodes[size_t(aNode)];
  // Leaves never become expanded, and repeating the current state emits nothing, so a listener
  // that sets the same state again does not start a loop.
  if (node.Children.empty() || node.Expanded == isExpanded) return;
  // Stored before the two notifications, so that a listener asking for the state or the picture
  // already gets the new one.
  node.Expanded = isExpanded;
  const QModelIndex index = IndexOf(aNode);
  dataChanged(index, index, {vtrImage});
  if (OnExpansionChanged) OnExpansionChanged(index, isExpanded);
}

void TVlxHyperlinkTopicTree::SetExpanded(const QModelIndex& anIndex, bool isExpanded) {
  // SetNodeExpanded does not check its slot; the NodeOf test is what keeps it in range.
  if (NodeOf(anIndex)) SetNodeExpanded(int(anIndex.internalId()), isExpanded);
}

void TVlxHyperlinkTopicTree::SetExpandedRecursively(const QModelIndex& anIndex, bool isExpanded) {
  if (!NodeOf(anIndex)) return;
  std::vector<int> stack{int(anIndex.internalId())};
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    // A node changes before its descendants. Leaves pass through here too and are ignored by
    // SetNodeExpanded.
    SetNodeExpanded(n, isExpanded);
    for (int c : FNodes[size_t(n)].Children) stack.push_back(c);
  }
}

void TVlxHyperlinkTopicTree::ExpandAll() {
  for (int r : FRoots) SetExpandedRecursively(IndexOf(r), true);
}

bool TVlxHyperlinkTopicTree::HandleKey(const QString& aText, const QModelIndex& aFocused) {
  if (aText == u"+") SetExpanded(aFocused, true);
  else if (aText == u"*") SetExpandedRecursively(aFocused, true);
  else if (aText == u"-") SetExpanded(aFocused, false);
  else if (aText == u"/") SetExpandedRecursively(aFocused, false);
  else return false;
  return true;
}

std::vector<int> TVlxHyperlinkTopicTree::Order() const {
  std::vector<int> order;
  order.reserve(FNodes.size());
  // Roots, and children below, are stacked in reverse so that the first one is popped first, which
  // puts a node directly before its subtree.
  std::vector<int> stack(FRoots.rbegin(), FRoots.rend());
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    order.push_back(n);
    const std::vector<int>& children = FNodes[size_t(n)].Children;
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return order;
}

QModelIndex TVlxHyperlinkTopicTree::FindCaption(const QString& aText, const QModelIndex& aFrom, bool doSkipFrom) const {
  // Every caption starts with the empty text, so without this test an empty search would match the
  // first node tried.
  if (aText.isEmpty()) return {};
  const std::vector<int> order = Order();
  if (order.empty()) return {};
  size_t start = 0;
  if (NodeOf(aFrom)) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == int(aFrom.internalId())) start = i + (doSkipFrom ? 1 : 0);
  }
  // Tries each node once and wraps round by the modulo. With four nodes, aFrom at position 3 and
  // doSkipFrom set, start is 4 and the positions tried are 0, 1, 2, 3, so aFrom itself is the last
  // candidate.
  for (size_t k = 0; k < order.size(); ++k) {
    const int n = order[(start + k) % order.size()];
    if (FNodes[size_t(n)].Caption.startsWith(aText, Qt::CaseInsensitive)) return IndexOf(n);
  }
  return {};
}

// The order of the tests matters: a root shows 42 even when it has an icon index, and a node with
// its own icon looks the same expanded and collapsed.
int TVlxHyperlinkTopicTree::Picture(const TNode& aNode) const {
  if (aNode.Parent < 0) return 42;
  if (aNode.IconIndex != -1) return aNode.IconIndex;
  if (aNode.Children.empty()) return 8;
  return aNode.Expanded ? 1 : 0;
}

QString TVlxHyperlinkTopicTree::Dump() const {
  QStringList lines;
  for (int n : Order()) {
    int depth = 0;
    for (int p = FNodes[size_t(n)].Parent; p >= 0; p = FNodes[size_t(p)].Parent) ++depth;
    const TNode& node = FNodes[size_t(n)];
    const QString mark = node.Children.empty() ? QString() : node.Expanded ? QStringLiteral("+") : QStringLiteral("-");
    // The arg call applies to the bracket literal alone, so a "%1" inside a caption stays as it
    // is. A collapsed parent at depth 1 without its own icon gives "  -Topic [0]".
    lines << QString(2 * depth, u' ') + mark + node.Caption + QStringLiteral(" [%1]").arg(Picture(node));
  }
  return lines.join(u'\n');
}

QModelIndex TVlxHyperlinkTopicTree::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (aColumn != 0 || aRow < 0) return {};
  // The invalid parent stands for the invisible root, whose children are FRoots.
  if (!aParent.isValid()) return aRow < int(FRoots.size()) ? IndexOf(FRoots[size_t(aRow)]) : QModelIndex();
  const TNode* parent = NodeOf(aParent);
  if (!parent || aRow >= int(parent->Children.size())) return {};
  return IndexOf(parent->Children[size_t(aRow)]);
}

QModelIndex TVlxHyperlinkTopicTree::parent(const QModelIndex& anIndex) const {
  const TNode* node = NodeOf(anIndex);
  return node ? IndexOf(node->Parent) : QModelIndex();
}

int TVlxHyperlinkTopicTree::rowCount(const QModelIndex& aParent) const {
  if (!aParent.isValid()) return int(FRoots.size());
  const TNode* node = NodeOf(aParent);
  return node && aParent.column() == 0 ? int(node->Children.size()) : 0;
}

int TVlxHyperlinkTopicTree::columnCount(const QModelIndex&) const { return 1; }

QVariant TVlxHyperlinkTopicTree::data(const QModelIndex& anIndex, int aRole) const {
  const TNode* node = NodeOf(anIndex);
  if (!node) return {};
  switch (aRole) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return node->Caption;
    case vtrId: return node->Id;
    // Worked out at each request, so a change of expansion needs no stored picture, only the
    // dataChanged signal.
    case vtrImage: return Picture(*node);
    case vtrIsRoot: return node->Parent < 0;
    default: return {};
  }
}

Qt::ItemFlags TVlxHyperlinkTopicTree::flags(const QModelIndex& anIndex) const {
  return NodeOf(anIndex) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace vlx::app
