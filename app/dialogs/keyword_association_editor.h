// The keyword association dialog's work without a window: the table of contents from the root
// topic down as a list of nodes in tree order, the ids of the topics associated with one keyword
// (an entry toggled off becomes empty), and the associations written on OK.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

struct TVlxAssociationNode {
  QString Id;
  QString Caption;
  int IconIndex = -1;
  int Parent = -1;  // index of the parent node, -1 for the top node
};

class TVlxKeywordAssociationEditor {
 public:
  explicit TVlxKeywordAssociationEditor(const data::TVlxProjectScope& aScope) : FScope(aScope) {}

  // The keyword's caption and associated topics, and the tree (empty without a root topic).
  void Load(const QString& aKeywordId);
  const QString& KeywordCaption() const { return FKeywordCaption; }
  const std::vector<TVlxAssociationNode>& Nodes() const { return FNodes; }
  const QStringList& AssociatedTopics() const { return FAssociatedTopics; }

  // "Keyword \"%s\" is associated with %d topics." (the non-empty entries).
  QString Statistics() const;
  // The keyword icon list's image: 3 for the top node, 2 associated, 1 not.
  int NodeImage(int aNode) const;
  // An associated id is emptied, another appended.
  void Toggle(int aNode);
  // OK: with the data-aware controls suspended, every topic but the root associated when listed,
  // dissociated otherwise.
  void Apply();

 private:
  const data::TVlxProjectScope& FScope;
  QString FKeywordId;
  QString FKeywordCaption;
  QStringList FAssociatedTopics;
  std::vector<TVlxAssociationNode> FNodes;
};

}  // namespace vlx::app
