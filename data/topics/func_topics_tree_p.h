// The topic tree as the topic business objects read it (not part of their interface).
//
// TVlxTopicTree owns two private clones of a topics table (the API clone it is given), so that
// reading never moves, filters or sorts that table:
// - a probe, filtered per question with typed predicates (hash-indexed equality tests), for
//   point questions: a row's fields, the children of one parent, who holds a help id;
// - a reader, from which a snapshot of the whole tree is built on first use: every row with its
//   parent, children in ascending order, sibling position and list fields. The snapshot is kept
//   while the rows' change stamp holds: any row stored, changed or deleted through any table of
//   the rows, or every row replaced, renews it. Walks of the table-of-contents order, levels and
//   indexes are then one look-up per step.
// Positions (node numbers) are valid until the next change; callers keep ids, not numbers, across
// writes. Every upward walk ends after as many steps as there are rows, so a damaged file with
// a parent cycle cannot hang a caller. Main thread only.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/topics/func_topics.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/memtable.h"

namespace vlx::services {
class IVlxCliServiceStrings;
}

namespace vlx::data {

// The parent id of every root row, never a row of its own.
inline constexpr const char16_t* ParentOfRootsId = u"B83B441ACA1447F09375D76FE462A435";

struct TVlxTopicNode {
  QString Id;
  QString ParentId;
  QString Caption;
  QString HelpId;
  int HelpContext = 0;
  int Kind = 0;
  int Order = 0;
  bool OrderNull = true;
  int Visibility = 0;
  bool VisibilityNull = true;
  int Parent = -1;    // node of the parent row, -1 when the parent is not a row
  int Group = -1;     // index of the sibling group (the children of ParentId)
  int SibIndex = 0;   // position among the siblings, from 0
  int Children = -1;  // index of the group of this row's children, -1 when it has none
};

// The strings service of the container, or one of our own in a run without services (its help-id
// filter needs no other service).
std::shared_ptr<services::IVlxCliServiceStrings> ResolveStringsService();

// The help-id rule on an already filtered base: "Newtopic" for a blank base, cut to 32, then
// the trailing number (taken off the base) counted up while isTaken(candidate).
// With aRuns, the numbers earlier searches of the same stem found taken are skipped, whatever
// number each started from, and the numbers this one found taken are added there (the caller
// drops the memo when a help id was replaced); anExceptHeld are the help ids of the topics
// isTaken lets pass (any of this stem turns the memo off for the search).
QString UniqueHelpId(const QString& aFilteredBase, const std::function<bool(const QString&)>& isTaken,
                     THelpIdRuns* aRuns = nullptr, const QStringList& anExceptHeld = {});
// Takes the number of aHelpId, freed, out of the runs of its stem; with a help id whose stem is
// not certain (long, or with many digits), every run goes.
void ForgetHelpId(THelpIdRuns& aRuns, const QString& aHelpId);

// The list entry of a node (Order left 0 unless withOrder).
TVlxTopicsInfo TopicInfoOf(const TVlxTopicNode& aNode, bool withOrder);

class TVlxTopicTree {
 public:
  explicit TVlxTopicTree(dataset::TMemDataTable* aSource);
  ~TVlxTopicTree();
  TVlxTopicTree(const TVlxTopicTree&) = delete;
  TVlxTopicTree& operator=(const TVlxTopicTree&) = delete;

  // False when the source table is missing or closed; binds the private clones on first use.
  bool Ready();

  // ---- point questions through the probe ----
  // The ids of the rows that pass aFilter, in natural order.
  QStringList IdsWhere(const dataset::TFilter& aFilter);
  // Whether a row other than the ids in anExcept passes aFilter.
  bool AnyWhereExcept(const dataset::TFilter& aFilter, const QStringList& anExcept);
  // The value of aField of the topic's row; null when there is no such row.
  dataset::TValue FieldOf(const QString& aTopicId, int aField);
  // A text field the snapshot holds (id, parent, caption, help id), read from it while it is
  // current, without building one; false when it is not current or the field is not held there.
  bool SnapshotText(const QString& aTopicId, int aField, QString& aText);
  bool Exists(const QString& aTopicId);
  // The children of aParentId ordered by ascending order (ties in natural order).
  QStringList ChildIds(const QString& aParentId);
  int ChildCount(const QString& aParentId);
  // The order of the last child of aParentId (highest order, ties in natural order); null with
  // aAny false when it has none. Kept views of the children of the parents asked recently, so a
  // run of placements under a few parents costs no scan of the table.
  dataset::TValue LastChildOrder(const QString& aParentId, bool& aAny);
  // Whether aTopicId is anAncestorId or lies below it (bounded walk).
  bool IsSelfOrBelow(const QString& aTopicId, const QString& anAncestorId);
  // Every live row's id in natural order.
  QStringList AllIds();
  int RowCount();

  // ---- the snapshot ----
  int Find(const QString& aTopicId);
  const TVlxTopicNode& Node(int aNode) { return Snapshot().Nodes[size_t(aNode)]; }
  int NodeCount() { return int(Snapshot().Nodes.size()); }
  int FirstChild(const QString& aParentId);
  int LastChild(const QString& aParentId);
  int NextSibling(int aNode);
  int PreviousSibling(int aNode);
  int SiblingCount(int aNode);
  // Table-of-contents order (depth first, parent before children); '' when there is none.
  QString Next(const QString& aTopicId);
  QString Previous(const QString& aTopicId);
  // The topic after aNode's whole subtree; -1 when none.
  int NextAfterSubtree(int aNode);
  // Steps up to the parent of the roots: 0 for a root, -1 for an unknown id.
  int Level(const QString& aTopicId);
  // Incremented whenever a new snapshot was built (callers key their own caches on it).
  std::uint64_t SnapshotSerial() {
    Snapshot();
    return FSerial;
  }

 private:
  // The reader's row (1-based) of an id found by a pass over the rows, 0 when the pass found
  // none, -1 once lookups go through the id index.
  int ScannedRow(const QString& aTopicId);
  struct TSnapshot {
    std::vector<TVlxTopicNode> Nodes;
    QHash<QString, int> ById;
    QHash<QString, int> GroupByParent;
    std::vector<std::vector<int>> Groups;
  };
  void Bind();
  bool Unchanged();
  const TSnapshot& Snapshot();
  int Group(const QString& aParentId);

  // The last id found in the snapshot and its node: a walk asks for the same id several times.
  QString FLastFoundId;
  int FLastFoundNode = -1;
  std::uint64_t FLastFoundSerial = 0;

  dataset::TMemDataTable* FSource;
  std::unique_ptr<dataset::TMemDataTable> FProbe;
  std::unique_ptr<dataset::TMemDataTable> FReader;
  struct TChildView {
    QString Parent;
    std::unique_ptr<dataset::TMemDataTable> View;  // filtered on the parent, sorted by order
    std::uint64_t LastUse = 0;
  };
  std::vector<TChildView> FChildViews;
  std::uint64_t FChildClock = 0;
  std::uint64_t FSeenStamp = 0;  // the rows' change stamp the snapshot was built at
  int FScans = 0;                // ids looked up by a pass over the rows (ScannedRow)
  QString FFoundId;              // the last id a pass found, its row, at the rows' change stamp
  int FFoundRow = 0;
  std::uint64_t FFoundStamp = 0;
  bool FHaveSnapshot = false;
  std::uint64_t FSerial = 0;
  TSnapshot FSnapshot;
};

}  // namespace vlx::data
