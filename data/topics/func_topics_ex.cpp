/*
 * Answers which topics belong to a generated build and finds neighbours, children, lists and index
 * numbers among those topics alone. Every such answer rests on Passes, which judges one topic by
 * itself; callers that need the ancestors as well go through TopmostFailing. Results are kept in
 * FMemos per build id and exclusion flag, and Memo must be called first because it wipes answers
 * that belong to an older tree snapshot or rule version. The last two methods deal with help ids
 * and do not use the memos.
 */
#include "data/topics/func_topics_ex.h"

#include <algorithm>

#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics_tree_p.h"
#include "shared/schema/datasets.h"

namespace vlx::data {

using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

QString RootTopic() { return QString::fromUtf16(RootTopicId); }
QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }
// Each pair of build id and exclusion flag takes one memo, so two builds asked with both flag
// values fill the list.
constexpr size_t MaxMemos = 4;

}  // namespace

// The rule's answers for one build and exclusion over one snapshot: per node -1 (not asked yet),
// 0 or 1; per node its index among the generated siblings (-1: not computed yet).
struct TVlxTopicsEx::TMemo {
  QString BuildId;
  bool ExcludeHidden = false;
  // Serial and RulesVersion tell what the answers were computed from; a change in either makes
  // Memo reset both arrays, since they are indexed by node number.
  std::uint64_t Serial = 0;
  std::uint64_t RulesVersion = 0;
  std::vector<signed char> Rule;
  std::vector<int> Index;
};

TVlxTopicsEx::TVlxTopicsEx(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxTreeFuncBase(aSession, aDataTable), FTopics(std::make_unique<TVlxTopics>(aSession, aDataTable)) {}

// Defined here because TMemo is complete only in this file, and destroying the memos needs the
// complete type.
TVlxTopicsEx::~TVlxTopicsEx() = default;

// Without a hook the build id is empty, and Passes then skips the tag and status rules and judges
// by visibility alone.
QString TVlxTopicsEx::CurrentBuildId() const {
  return Session().VlxCurrentBuildIdHook ? Session().VlxCurrentBuildIdHook() : QString();
}

// Returns the memo for the pair, fresh for the current snapshot and rules. The reference lasts
// until that memo is evicted, so fetch it anew for each request instead of storing it. Without a
// Version hook the version stays 0, and only a new snapshot serial resets the answers.
TVlxTopicsEx::TMemo& TVlxTopicsEx::Memo(const QString& aBuildId, bool doExcludeHiddenInToc) {
  const std::uint64_t serial = Tree().SnapshotSerial();
  const std::uint64_t version = Session().VlxTopicBuildRules.Version ? Session().VlxTopicBuildRules.Version() : 0;
  for (auto& memo : FMemos)
    if (memo->BuildId == aBuildId && memo->ExcludeHidden == doExcludeHiddenInToc) {
      if (memo->Serial != serial || memo->RulesVersion != version) {
        memo->Serial = serial;
        memo->RulesVersion = version;
        memo->Rule.assign(size_t(Tree().NodeCount()), -1);
        memo->Index.assign(size_t(Tree().NodeCount()), -1);
      }
      return *memo;
    }
  // Evicts the memo created first, not the one used least recently: a hit does not move its entry.
  if (FMemos.size() >= MaxMemos) FMemos.erase(FMemos.begin());
  auto memo = std::make_unique<TMemo>();
  memo->BuildId = aBuildId;
  memo->ExcludeHidden = doExcludeHiddenInToc;
  memo->Serial = serial;
  memo->RulesVersion = version;
  memo->Rule.assign(size_t(Tree().NodeCount()), -1);
  memo->Index.assign(size_t(Tree().NodeCount()), -1);
  FMemos.push_back(std::move(memo));
  return *FMemos.back();
}

// Judges the topic by its own data only; a topic below an excluded parent can still pass here. The
// answer is computed once per memo and then read from Rule.
bool TVlxTopicsEx::Passes(TMemo& aMemo, int aNode) {
  // A memo sized for another snapshot is never indexed out of range.
  if (size_t(aNode) >= aMemo.Rule.size()) aMemo.Rule.resize(size_t(Tree().NodeCount()), -1);
  signed char& known = aMemo.Rule[size_t(aNode)];
  if (known >= 0) return known != 0;
  const TVlxTopicNode& node = Tree().Node(aNode);
  bool result = true;
  // The project topic passes whatever its visibility, tags or status, so a walk up the parents can
  // never fail on it.
  if (node.Id != RootTopic()) {
    // A null visibility counts as visible. 0 passes, 1 passes unless hidden topics are excluded,
    // and any other value fails.
    if (!node.VisibilityNull) result = node.Visibility == 0 || (node.Visibility == 1 && !aMemo.ExcludeHidden);
    if (result && !aMemo.BuildId.isEmpty()) {
      if (Session().VlxTopicBuildRules.IsTopicIncludedByTags)
        result = Session().VlxTopicBuildRules.IsTopicIncludedByTags(node.Id, aMemo.BuildId);
      // Status is asked only when the tags let the topic in; a rule without a hook excludes
      // nothing.
      if (result && Session().VlxTopicBuildRules.IsTopicIncludedByStatus)
        result = Session().VlxTopicBuildRules.IsTopicIncludedByStatus(node.Id, aMemo.BuildId);
    }
  }
  known = result ? 1 : 0;
  return result;
}

// Returns the failing node nearest to the root on the path from aNode upwards, aNode included, or
// -1 when the whole path passes. Callers use it to leave the largest excluded subtree in one jump.
int TVlxTopicsEx::TopmostFailing(TMemo& aMemo, int aNode) {
  int failing = -1;
  const int limit = Tree().NodeCount();
  int node = aNode;
  // The step limit ends the walk even if the parent links formed a cycle.
  for (int step = 0; step <= limit && node >= 0; ++step) {
    // Later hits overwrite earlier ones. For root > A > B > C with A and C failing, the walk from
    // C sets C, keeps it at B and ends with A.
    if (!Passes(aMemo, node)) failing = node;
    if (Tree().Node(node).Id == RootTopic()) break;
    node = Tree().Node(node).Parent;
  }
  return failing;
}

bool TVlxTopicsEx::PassesWithParents(TMemo& aMemo, int aNode) { return TopmostFailing(aMemo, aNode) < 0; }

// Zero-based position among the siblings that pass by themselves; the parents are not checked. For
// siblings X, Y, Z with Y failing, X gets 0, Z gets 1 and Y gets 2, the number of generated
// siblings.
int TVlxTopicsEx::GeneratedIndex(TMemo& aMemo, int aNode) {
  if (aMemo.Index.size() < size_t(Tree().NodeCount())) aMemo.Index.resize(size_t(Tree().NodeCount()), -1);
  if (aMemo.Index[size_t(aNode)] >= 0) return aMemo.Index[size_t(aNode)];
  // The whole sibling group at once: generated siblings count up, the others get the count.
  TVlxTopicTree& tree = Tree();
  int first = aNode;
  // Steps back to the first sibling, because the count is only right when it starts at the head of
  // the group.
  for (int p = tree.PreviousSibling(first); p >= 0; p = tree.PreviousSibling(p)) first = p;
  std::vector<int> others;
  int count = 0;
  for (int s = first; s >= 0; s = tree.NextSibling(s)) {
    if (Passes(aMemo, s)) aMemo.Index[size_t(s)] = count++;
    else others.push_back(s);
  }
  // Has to wait for the loop above to finish, as the final count is not known before.
  for (int s : others) aMemo.Index[size_t(s)] = count;
  return aMemo.Index[size_t(aNode)];
}

bool TVlxTopicsEx::GetTopicIsGeneratedForBuild(const QString& aTopicId, const QString& aBuildId,
                                               bool doExcludeHiddenInToc, bool doCheckParentVisibilityToo) {
  return Frame<bool>(
      FormatTitle("GetTopicIsGeneratedForBuild(\"%s\", \"%s\", %s, %s)",
                  {aTopicId, aBuildId, BoolText(doExcludeHiddenInToc), BoolText(doCheckParentVisibilityToo)}),
      true, [&] {
        // The project topic and an id that is not in the tree both count as generated.
        if (aTopicId == RootTopic()) return true;
        const int node = Tree().Find(aTopicId);
        if (node < 0) return true;
        TMemo& memo = Memo(aBuildId, doExcludeHiddenInToc);
        return doCheckParentVisibilityToo ? PassesWithParents(memo, node) : Passes(memo, node);
      });
}

bool TVlxTopicsEx::GetTopicIsGenerated(const QString& aTopicId, bool doExcludeHiddenInToc,
                                       bool doCheckParentVisibilityToo) {
  return Frame<bool>(FormatTitle("GetTopicIsGenerated(\"%s\", %s, %s)",
                                 {aTopicId, BoolText(doExcludeHiddenInToc), BoolText(doCheckParentVisibilityToo)}),
                     true, [&] {
                       return GetTopicIsGeneratedForBuild(aTopicId, CurrentBuildId(), doExcludeHiddenInToc,
                                                          doCheckParentVisibilityToo);
                     });
}

// Walks the tree in pre-order and collects the topics that are generated together with all their
// parents.
TVlxTopicsInfoArray TVlxTopicsEx::GetTopicListGenerated(bool doExcludeHiddenInToc, bool aIncludingProjectTopic) {
  return Frame<TVlxTopicsInfoArray>(
      FormatTitle("GetTopicListGenerated(%s, %s)", {BoolText(doExcludeHiddenInToc), BoolText(aIncludingProjectTopic)}),
      {}, [&] {
        TVlxTopicsInfoArray list;
        TVlxTopicTree& tree = Tree();
        TMemo& memo = Memo(CurrentBuildId(), doExcludeHiddenInToc);
        // Without the project topic the walk starts at the topic after it; an empty tree gives no
        // node and so an empty list.
        int node = tree.Find(aIncludingProjectTopic ? RootTopic() : tree.Next(RootTopic()));
        const int limit = tree.NodeCount();
        for (int step = 0; step <= limit && node >= 0; ++step) {
          if (!Passes(memo, node)) {
            // Jumping over the subtree is what makes the plain Passes enough: no topic is reached
            // below a failing one. With A failing and holding B, the walk goes from A to whatever
            // follows B's branch.
            node = tree.NextAfterSubtree(node);
            continue;
          }
          list.push_back(TopicInfoOf(tree.Node(node), false));
          const int child = tree.FirstChild(tree.Node(node).Id);
          node = child >= 0 ? child : tree.NextAfterSubtree(node);
        }
        return list;
      });
}

// Takes the tree's next topic and moves forward until one passes with all its parents; empty when
// none is left. The starting topic itself need not be generated.
QString TVlxTopicsEx::GetTopicNextGenerated(const QString& aTopicId, bool doExcludeHiddenInToc) {
  return Frame<QString>(FormatTitle("GetTopicNextGenerated(\"%s\", %s)", {aTopicId, BoolText(doExcludeHiddenInToc)}),
                        QString(), [&] {
                          TVlxTopicTree& tree = Tree();
                          TMemo& memo = Memo(CurrentBuildId(), doExcludeHiddenInToc);
                          const QString next = tree.Next(aTopicId);
                          int node = tree.Find(next);
                          if (node < 0) return next;  // '' or an id that is not a row
                          const int limit = tree.NodeCount();
                          for (int step = 0; step <= limit && node >= 0; ++step) {
                            // The subtree of a topic that is not generated holds no generated topic.
                            const int failing = TopmostFailing(memo, node);
                            if (failing < 0) return tree.Node(node).Id;
                            // Continues behind the topmost failing topic, not behind the
                            // candidate. If the candidate sits in an excluded A, its siblings
                            // inside A are skipped too.
                            node = tree.NextAfterSubtree(failing);
                          }
                          return QString();
                        });
}

// Mirror of GetTopicNextGenerated, stepping backwards; an id without a row is likewise returned as
// it is.
QString TVlxTopicsEx::GetTopicPreviousGenerated(const QString& aTopicId, bool doExcludeHiddenInToc) {
  return Quiet<QString>(QString(), [&] {
    TVlxTopicTree& tree = Tree();
    TMemo& memo = Memo(CurrentBuildId(), doExcludeHiddenInToc);
    QString id = tree.Previous(aTopicId);
    const int limit = tree.NodeCount();
    for (int step = 0; step <= limit && !id.isEmpty(); ++step) {
      const int node = tree.Find(id);
      if (node < 0) return id;
      const int failing = TopmostFailing(memo, node);
      if (failing < 0) return id;
      // Going back from the failing topic leaves its whole subtree at once. The topic found can
      // lie deep in another branch, so the next round checks its full parent chain again.
      id = tree.Previous(tree.Node(failing).Id);
    }
    return QString();
  });
}

QString TVlxTopicsEx::GetTopicNextSibblingGenerated(const QString& aTopicId, bool doExcludeHiddenInToc) {
  return Frame<QString>(
      FormatTitle("GetTopicNextSibblingGenerated(\"%s\", %s)", {aTopicId, BoolText(doExcludeHiddenInToc)}), QString(),
      [&] { return SiblingGenerated(aTopicId, doExcludeHiddenInToc, true); });
}

QString TVlxTopicsEx::GetTopicPreviousSibblingGenerated(const QString& aTopicId, bool doExcludeHiddenInToc) {
  return Quiet<QString>(QString(), [&] { return SiblingGenerated(aTopicId, doExcludeHiddenInToc, false); });
}

// Shared by both sibling methods. The topic itself is not tested, so a neighbour can be asked for
// from a topic that is not generated; an unknown id gives an empty result.
QString TVlxTopicsEx::SiblingGenerated(const QString& aTopicId, bool doExcludeHiddenInToc, bool isNext) {
  TVlxTopicTree& tree = Tree();
  TMemo& memo = Memo(CurrentBuildId(), doExcludeHiddenInToc);
  const int node = tree.Find(aTopicId);
  if (node < 0) return QString();
  // The siblings share the parent chain: when it is not generated, neither is any sibling.
  const int parent = tree.Node(node).Parent;
  if (parent >= 0 && !PassesWithParents(memo, parent)) return QString();
  auto step = [&](int s) { return isNext ? tree.NextSibling(s) : tree.PreviousSibling(s); };
  // Passes alone is enough here, as the common parent chain was checked above.
  for (int s = step(node); s >= 0; s = step(s))
    if (Passes(memo, s)) return tree.Node(s).Id;
  return QString();
}

// Tests the children only, neither aParentId nor its parents: children that pass are listed even
// when the parent is excluded.
TVlxTopicsInfoArray TVlxTopicsEx::GetTopicDirectChildrenListGenerated(const QString& aParentId,
                                                                      bool doExcludeHiddenInToc) {
  return Frame<TVlxTopicsInfoArray>(
      FormatTitle("GetTopicDirectChildrenListGenerated(\"%s\", %s)", {aParentId, BoolText(doExcludeHiddenInToc)}), {},
      [&] {
        TVlxTopicsInfoArray list;
        TVlxTopicTree& tree = Tree();
        TMemo& memo = Memo(CurrentBuildId(), doExcludeHiddenInToc);
        for (int s = tree.FirstChild(aParentId); s >= 0; s = tree.NextSibling(s)) {
          if (!Passes(memo, s)) continue;
          list.push_back(TopicInfoOf(tree.Node(s), false));
        }
        return list;
      });
}

int TVlxTopicsEx::GetTopicDirectChildrenCountGenerated(const QString& aParentId, bool doExcludeHiddenInToc) {
  return Frame<int>(
      FormatTitle("GetTopicDirectChildrenCountGenerated(\"%s\", %s)", {aParentId, BoolText(doExcludeHiddenInToc)}), 0,
      [&] { return int(GetTopicDirectChildrenListGenerated(aParentId, doExcludeHiddenInToc).size()); });
}

// With siblings X, Y, Z and Y not generated, Z gives 1 zero-based and 2 otherwise. The project
// topic and an unknown id give -1 in both modes, and a topic that is not generated gets the place
// after the last generated sibling.
int TVlxTopicsEx::GetTopicIndexGenerated(const QString& aTopicId, bool isZeroBased, bool doExcludeHiddenInToc) {
  return Quiet<int>(-1, [&] {
    if (aTopicId == RootTopic()) return -1;
    const int node = Tree().Find(aTopicId);
    if (node < 0) return -1;
    return GeneratedIndex(Memo(CurrentBuildId(), doExcludeHiddenInToc), node) + (isZeroBased ? 0 : 1);
  });
}

// One index per level from the top down, without the project topic; an unknown id gives an empty
// array.
TVlxIntegerArray TVlxTopicsEx::GetTopicIndexHierarchyGenerated(const QString& aTopicId, bool isZeroBased,
                                                               bool doExcludeHiddenInToc) {
  return Quiet<TVlxIntegerArray>({}, [&] {
    TVlxIntegerArray path;
    TVlxTopicTree& tree = Tree();
    TMemo& memo = Memo(CurrentBuildId(), doExcludeHiddenInToc);
    const int limit = tree.NodeCount();
    // Bounding the path length by the node count ends the loop even on a cycle of parents.
    for (int node = tree.Find(aTopicId); node >= 0 && int(path.size()) <= limit; node = tree.Node(node).Parent) {
      if (tree.Node(node).Id == RootTopic()) break;
      path.push_back(GeneratedIndex(memo, node) + (isZeroBased ? 0 : 1));
    }
    // The walk collects from the topic upwards. The second topic under the first chapter gives 2,
    // 1 when one-based, which is turned into 1, 2.
    std::reverse(path.begin(), path.end());
    return path;
  });
}

// Ignores case; when several topics match, the first id the tree returns wins, and none gives an
// empty string.
QString TVlxTopicsEx::FindTopicWithHelpId(const QString& aHelpId) {
  return Frame<QString>(FormatTitle("FindTopicWithHelpId(\"%s\")", {aHelpId}), QString(), [&] {
    const QStringList ids =
        Tree().IdsWhere(TFilter::Equal(QStringLiteral("helpid"), TValue(aHelpId), dataset::foCaseInsensitive));
    return ids.isEmpty() ? QString() : ids.front();
  });
}

// Regenerates each topic's help id from its caption and writes only those that differ, so a help
// id entered by hand is replaced.
void TVlxTopicsEx::SynchronizeAllHelpIds() {
  Quiet<int>(0, [&] {
    // Comes before the loop so that Locate is not limited to the rows of an active filter.
    Unfilter();
    TMemDataTable& table = *FDataTable;
    for (const QString& id : Tree().AllIds()) {
      const QString helpId = FTopics->GenerateUniqueHelpId(Tree().FieldOf(id, schema::topics_caption).Text(), {id});
      // Topics that already match are left alone, which avoids an edit and a post for unchanged
      // rows.
      if (helpId == Tree().FieldOf(id, schema::topics_helpid).Text()) continue;
      if (!table.Locate(QStringLiteral("idtopics"), {TValue(id)})) continue;
      table.Edit();
      PostOrCancel(table, [&] { table.SetValue(schema::topics_helpid, TValue(helpId)); });
    }
    return 0;
  });
}

}  // namespace vlx::data
