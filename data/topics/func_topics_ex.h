// The generated topics of a build (TVlxTopicsEx, over the same API clone of "tbl_topics" as
// TVlxTopics): which topics a build generates, and the table-of-contents navigation restricted to
// them; also the search by help id and the rewrite of every help id from its caption.
//
// A topic is generated for build B when it is the root, is not a row, or: its visibility is null,
// 0, or 1 unless hidden-in-TOC topics are excluded; for a non-empty B the build's tag and status
// rules include it (VlxTopicBuildRules); with the parent test, its parent chain passes the same.
// The current build is VlxCurrentBuildIdHook() (empty without a generation run).
//
// Answers come from the tree snapshot of func_topics_tree_p.h, and the rule's answers are kept per
// (build, exclusion) until the topics change or VlxTopicBuildRules.Version() changes, so a whole
// walk of next topic, level and index hierarchy per topic is linear in the number of topics.
// Operations run in the business-object frame; without an open table they answer their empty
// result, the two rule operations true. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/func/func_tree_base.h"
#include "data/topics/func_topics.h"

namespace vlx::data {

class TVlxTopicsEx : public TVlxTreeFuncBase {
  VLX_CLASS_NAME(TVlxTopicsEx)
 public:
  explicit TVlxTopicsEx(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxTopicsEx() override;

  bool GetTopicIsGeneratedForBuild(const QString& aTopicId, const QString& aBuildId, bool doExcludeHiddenInToc,
                                   bool doCheckParentVisibilityToo);
  bool GetTopicIsGenerated(const QString& aTopicId, bool doExcludeHiddenInToc, bool doCheckParentVisibilityToo);
  // In table-of-contents order; the subtree of a topic that is not generated is left out.
  TVlxTopicsInfoArray GetTopicListGenerated(bool doExcludeHiddenInToc, bool aIncludingProjectTopic);
  QString GetTopicNextGenerated(const QString& aTopicId, bool doExcludeHiddenInToc);
  // The previous generated topic of the first generated one is the root.
  QString GetTopicPreviousGenerated(const QString& aTopicId, bool doExcludeHiddenInToc);
  QString GetTopicNextSibblingGenerated(const QString& aTopicId, bool doExcludeHiddenInToc);
  QString GetTopicPreviousSibblingGenerated(const QString& aTopicId, bool doExcludeHiddenInToc);
  TVlxTopicsInfoArray GetTopicDirectChildrenListGenerated(const QString& aParentId, bool doExcludeHiddenInToc);
  int GetTopicDirectChildrenCountGenerated(const QString& aParentId, bool doExcludeHiddenInToc);
  // Position among the generated siblings; a topic that is not among them gets their count.
  // -1 for the root and unknown ids.
  int GetTopicIndexGenerated(const QString& aTopicId, bool isZeroBased, bool doExcludeHiddenInToc);
  TVlxIntegerArray GetTopicIndexHierarchyGenerated(const QString& aTopicId, bool isZeroBased,
                                                   bool doExcludeHiddenInToc);
  // Letter case ignored; '' when none.
  QString FindTopicWithHelpId(const QString& aHelpId);
  // Every row in table order, the root included, gets the unique help id of its caption.
  void SynchronizeAllHelpIds();

 private:
  struct TMemo;
  TVlxTopicTree& Tree() { return FTopics->Tree(); }
  QString CurrentBuildId() const;
  TMemo& Memo(const QString& aBuildId, bool doExcludeHiddenInToc);
  bool Passes(TMemo& aMemo, int aNode);
  bool PassesWithParents(TMemo& aMemo, int aNode);
  int TopmostFailing(TMemo& aMemo, int aNode);
  int GeneratedIndex(TMemo& aMemo, int aNode);
  QString SiblingGenerated(const QString& aTopicId, bool doExcludeHiddenInToc, bool isNext);

  // The tree and the help-id rule over the same table, read through their own clones.
  std::unique_ptr<TVlxTopics> FTopics;
  std::vector<std::unique_ptr<TMemo>> FMemos;
};

}  // namespace vlx::data
