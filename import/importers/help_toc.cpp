/*
 * Keeps the tree in one flat vector, where an entry is its index and -1 stands for the top level.
 * Entries are appended and stay until Clear, so an index remains valid while the tree grows, but a
 * reference from Item may not.
 */
#include "import/importers/help_toc.h"

#include <algorithm>

namespace vlx::import {

void THelpTocTree::Clear() {
  FNodes.clear();
  FTop.clear();
}

int THelpTocTree::AddChild(int aParent) {
  const int node = int(FNodes.size());
  // The node is added before ChildrenOf is called, since growing FNodes could invalidate a child
  // list taken earlier.
  FNodes.push_back({});
  FNodes.back().Parent = aParent;
  ChildrenOf(aParent).push_back(node);
  return node;
}

int THelpTocTree::InsertAfter(int aSibling) {
  const int parent = aSibling < 0 ? -1 : FNodes[size_t(aSibling)].Parent;
  const int node = int(FNodes.size());
  FNodes.push_back({});
  FNodes.back().Parent = parent;
  std::vector<int>& siblings = ChildrenOf(parent);
  if (aSibling < 0) {
    siblings.insert(siblings.begin(), node);
    return node;
  }
  // Searched from the end: a sitemap adds after its last entry.
  auto at = std::find(siblings.rbegin(), siblings.rend(), aSibling).base();
  // base() of the reverse match points just past it: after 7 in {4, 7, 9}, the new node goes in
  // before 9.
  siblings.insert(at, node);
  return node;
}

int THelpTocTree::Depth(int aNode) const {
  int depth = 0;
  for (int p = FNodes[size_t(aNode)].Parent; p >= 0; p = FNodes[size_t(p)].Parent) ++depth;
  return depth;
}

std::vector<int> THelpTocTree::PreOrder() const {
  std::vector<int> out;
  out.reserve(FNodes.size());
  // An explicit stack: sitemaps are outside input, however their depth is capped.
  std::vector<std::pair<const std::vector<int>*, size_t>> stack{{&FTop, 0}};
  while (!stack.empty()) {
    auto& [list, index] = stack.back();
    if (index >= list->size()) {
      stack.pop_back();
      continue;
    }
    // The index must advance before the push below, which can move the stack and invalidate both
    // references.
    const int node = (*list)[index++];
    out.push_back(node);
    stack.push_back({&FNodes[size_t(node)].Children, 0});
  }
  return out;
}

}  // namespace vlx::import
