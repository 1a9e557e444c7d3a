/*
 * Flattens the project's topic tree into a list and keeps, beside it, the ids of the topics tied
 * to one keyword. Load must run first, since the other methods work on what it stores. Toggle
 * changes only the id list in memory; Apply then carries that list over to the project's links.
 */
#include "app/dialogs/keyword_association_editor.h"

#include "data/connection/data_connection.h"
#include "data/session/project_scope.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "platform/rtl/format.h"

namespace vlx::app {

void TVlxKeywordAssociationEditor::Load(const QString& aKeywordId) {
  FKeywordId = aKeywordId;
  FKeywordCaption = FScope.Keywords().GetKeywordCaption(aKeywordId);
  FAssociatedTopics = FScope.TopicsKeywords().GetTopicsAssociatedWithKeyword(aKeywordId);
  FNodes.clear();
  data::TVlxTopics& topics = FScope.Topics();
  const QString root = topics.GetProjectTopic();
  if (root.isEmpty()) return;
  // Depth first in tree order, each node before its children; the topics object keeps the tree
  // free of cycles, so the walk ends.
  std::vector<TVlxAssociationNode> pending{{root, topics.GetTopicCaption(root), topics.GetTopicIconIndex(root), -1}};
  while (!pending.empty()) {
    FNodes.push_back(std::move(pending.back()));
    pending.pop_back();
    // The index is taken before the children are queued, so each child records the position its
    // parent has in the finished list.
    const int parent = int(FNodes.size()) - 1;
    const data::TVlxTopicsInfoArray children = topics.GetTopicDirectChildrenList(FNodes.back().Id);
    // The last node pushed is the first popped, hence the reverse order: children A and B are
    // pushed as B, A, and A comes out with its whole subtree before B.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      pending.push_back({child->Id, child->Caption, topics.GetTopicIconIndex(child->Id), parent});
  }
}

QString TVlxKeywordAssociationEditor::Statistics() const {
  int count = 0;
  // Toggled-off entries stay in the list as empty strings, so its size would count too many.
  for (const QString& id : FAssociatedTopics)
    if (!id.isEmpty()) ++count;
  return rtl::Format(QStringLiteral("Keyword \"%s\" is associated with %d topics."), {FKeywordCaption, count});
}

int TVlxKeywordAssociationEditor::NodeImage(int aNode) const {
  if (aNode < 0 || aNode >= int(FNodes.size())) return 1;
  if (FNodes[aNode].Parent < 0) return 3;
  return FAssociatedTopics.contains(FNodes[aNode].Id) ? 2 : 1;
}

void TVlxKeywordAssociationEditor::Toggle(int aNode) {
  if (aNode < 0 || aNode >= int(FNodes.size())) return;
  const QString& id = FNodes[aNode].Id;
  const qsizetype at = FAssociatedTopics.indexOf(id);
  if (at >= 0)
    FAssociatedTopics[at].clear();
  else
    FAssociatedTopics << id;
}

void TVlxKeywordAssociationEditor::Apply() {
  const data::TVlxDataControlsUpdate suspended(&FScope.Connection());
  data::TVlxTopicsKeywords& links = FScope.TopicsKeywords();
  for (const data::TVlxTopicsInfo& topic : FScope.Topics().GetTopicList(false)) {
    // The id list can hold empty strings left by Toggle, and an empty topic id would match one of
    // them.
    if (topic.Id.isEmpty()) continue;
    if (FAssociatedTopics.contains(topic.Id))
      links.AssociateTopicWithKeyword(topic.Id, FKeywordId);
    else
      links.DissociateTopicFromKeyword(topic.Id, FKeywordId);
  }
}

}  // namespace vlx::app
