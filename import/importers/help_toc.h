// The table of contents of imported help material (CHM sitemaps, ePub navigation) as a tree of
// entries, and its order of topics.
#pragma once

#include <QString>
#include <vector>

namespace vlx::import {

enum class THelpNodeType { ntTopic, ntUrl };

struct THelpTocItem {
  THelpNodeType rType = THelpNodeType::ntTopic;
  QString sName;
  QString sUrl;     // a page path (CHM: without its "#anchor"), or an outside address
  QString sAnchor;  // CHM: the "#anchor" the entry named, without the "#"
  QString sAssociatedTopicId;
  int nHelpContext = -1;
};

// Ordered children per entry, walked in pre-order.
class THelpTocTree {
 public:
  void Clear();
  bool IsEmpty() const { return FNodes.empty(); }
  int Count() const { return int(FNodes.size()); }
  // The entries in pre-order (an entry, its children, then its next sibling).
  std::vector<int> PreOrder() const;
  THelpTocItem& Item(int aNode) { return FNodes[size_t(aNode)].Item; }
  const THelpTocItem& Item(int aNode) const { return FNodes[size_t(aNode)].Item; }
  int Depth(int aNode) const;  // 0 for a top-level entry
  int Parent(int aNode) const { return FNodes[size_t(aNode)].Parent; }

  // A new last child of aParent (-1: a new last top-level entry).
  int AddChild(int aParent);
  // A new entry right after aSibling among its siblings (-1: a new first top-level entry).
  int InsertAfter(int aSibling);

 private:
  struct TNode {
    THelpTocItem Item;
    int Parent = -1;
    std::vector<int> Children;
  };
  std::vector<int>& ChildrenOf(int aParent) { return aParent < 0 ? FTop : FNodes[size_t(aParent)].Children; }
  std::vector<TNode> FNodes;
  std::vector<int> FTop;
};

}  // namespace vlx::import
