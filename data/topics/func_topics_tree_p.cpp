/*
 * Answers questions about the topic tree from clones of the source table and from an in-memory
 * snapshot of its rows. The probe clone is refiltered for each search, while the reader is left
 * unfiltered, so that snapshot node n is the reader's record n + 1. The snapshot is rebuilt on
 * demand once the reader's change stamp differs from the one it was built with. Single-row
 * questions do not force a rebuild: they use a current snapshot, else a few plain scans, else the
 * table's lookup. Navigation by node number works on the snapshot alone.
 */
#include "data/topics/func_topics_tree_p.h"

#include <algorithm>

#include "data/session/data_session.h"
#include "shared/schema/datasets.h"

namespace vlx::data {

using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kTreeIdField = QStringLiteral("idtopics");
const QString kTreeParentField = QStringLiteral("idparent");
const QString kTreeOrderField = QStringLiteral("order");

}  // namespace

TVlxTopicTree::TVlxTopicTree(TMemDataTable* aSource)
    : FSource(aSource),
      FProbe(std::make_unique<TMemDataTable>(QStringLiteral("topics_probe"))),
      FReader(std::make_unique<TMemDataTable>(QStringLiteral("topics_reader"))) {}

TVlxTopicTree::~TVlxTopicTree() = default;

// Cloning waits until the source is bound and then happens once; until that time each call simply
// tries again.
void TVlxTopicTree::Bind() {
  if (FReader->IsBound() || !FSource || !FSource->IsBound()) return;
  FReader->CloneCursor(*FSource);
  FProbe->CloneCursor(*FSource);
}

// Has to come before any use of the clones, since it is also what binds them.
bool TVlxTopicTree::Ready() {
  if (!FSource || !FSource->Active()) return false;
  Bind();
  return FReader->Active() && FProbe->Active();
}

// ---- probe ----

QStringList TVlxTopicTree::IdsWhere(const TFilter& aFilter) {
  QStringList ids;
  if (!Ready()) return ids;
  // Probe users set or switch off the filter themselves, so nothing is restored afterwards.
  FProbe->SetFilter(aFilter);
  FProbe->SetFiltered(true);
  const int idField = FProbe->FieldIndex(kTreeIdField);
  for (FProbe->First(); !FProbe->Eof(); FProbe->Next()) ids << FProbe->Value(idField).Text();
  return ids;
}

// The exceptions let known rows match without counting, for instance the topic whose own value is
// being tested.
bool TVlxTopicTree::AnyWhereExcept(const TFilter& aFilter, const QStringList& anExcept) {
  for (const QString& id : IdsWhere(aFilter))
    if (!anExcept.contains(id)) return true;
  return false;
}

TValue TVlxTopicTree::FieldOf(const QString& aTopicId, int aField) {
  if (!Ready()) return TValue();
  // While the rows are as the snapshot saw them, its node is the reader's row of the same number.
  if (Unchanged()) {
    // An absent id and a null field both come back as a null value.
    const int node = FSnapshot.ById.value(aTopicId, -1);
    if (node < 0) return TValue();
    FReader->SetRecNo(node + 1);
    return FReader->Value(aField);
  }
  if (const int row = ScannedRow(aTopicId); row >= 0) {
    if (row == 0) return TValue();
    FReader->SetRecNo(row);
    return FReader->Value(aField);
  }
  // Straight through the id's hash index, without resolving field names per call.
  const QList<TValue> values = FReader->LookupAll(schema::topics_idtopics, TValue(aTopicId), aField);
  return values.isEmpty() ? TValue() : values.front();
}

// False means that the snapshot cannot answer, not that the topic is missing, and aText is then
// left as it was. Being limited to an unchanged snapshot, the call never triggers a rebuild.
bool TVlxTopicTree::SnapshotText(const QString& aTopicId, int aField, QString& aText) {
  if (!Ready() || !Unchanged()) return false;
  const int node = Find(aTopicId);
  if (node < 0) return false;
  const TVlxTopicNode& n = FSnapshot.Nodes[size_t(node)];
  switch (aField) {
    case schema::topics_idtopics: aText = n.Id; return true;
    case schema::topics_idparent: aText = n.ParentId; return true;
    case schema::topics_caption: aText = n.Caption; return true;
    case schema::topics_helpid: aText = n.HelpId; return true;
    default: return false;
  }
}

bool TVlxTopicTree::Exists(const QString& aTopicId) {
  if (!Ready()) return false;
  // The snapshot holds every row while the rows are as it saw them.
  if (Unchanged()) return FSnapshot.ById.contains(aTopicId);
  if (const int row = ScannedRow(aTopicId); row >= 0) return row > 0;
  return !FReader->LookupAll(schema::topics_idtopics, TValue(aTopicId), schema::topics_idtopics).isEmpty();
}

// Returns the record number (from 1), 0 when a full pass found no such row, or -1 when no pass was
// made and the caller must use the lookup.
int TVlxTopicTree::ScannedRow(const QString& aTopicId) {
  // An open asks for a few ids (the root for the project title, the current topic): passes over
  // the rows answer those for less than building the id index, which a short run may never need.
  constexpr int ScansBeforeIndex = 4;
  const std::uint64_t stamp = FReader->RowsChangedStamp();
  // Only the last hit is remembered, and only for the same stamp, because a row change can shift
  // record numbers. Misses are not kept, so asking again for an absent id costs another pass.
  if (FFoundStamp == stamp && FFoundId == aTopicId) return FFoundRow;
  // The budget is shared by all ids and is not renewed when rows change.
  if (FScans >= ScansBeforeIndex) return -1;
  ++FScans;
  int row = 0;
  // RecNo is taken inside the body, before the loop's Next moves the cursor past the match.
  for (FReader->First(); !row && !FReader->Eof(); FReader->Next())
    if (FReader->Value(schema::topics_idtopics).Text() == aTopicId) row = FReader->RecNo();
  if (row > 0) {
    FFoundId = aTopicId;
    FFoundStamp = stamp;
    FFoundRow = row;
  }
  return row;
}

QStringList TVlxTopicTree::ChildIds(const QString& aParentId) {
  QStringList ids;
  if (!Ready()) return ids;
  FProbe->SetFilter(TFilter::Equal(kTreeParentField, TValue(aParentId)));
  FProbe->SetFiltered(true);
  struct TChild {
    TValue Order;
    QString Id;
  };
  std::vector<TChild> children;
  const int idField = FProbe->FieldIndex(kTreeIdField), orderField = FProbe->FieldIndex(kTreeOrderField);
  for (FProbe->First(); !FProbe->Eof(); FProbe->Next())
    children.push_back({FProbe->Value(orderField), FProbe->Value(idField).Text()});
  // The sort is stable, so children with equal orders stay in the probe's row order.
  std::stable_sort(children.begin(), children.end(),
                   [](const TChild& a, const TChild& b) { return dataset::CompareValues(a.Order, b.Order) < 0; });
  for (const TChild& c : children) ids << c.Id;
  return ids;
}

int TVlxTopicTree::ChildCount(const QString& aParentId) {
  if (!Ready()) return 0;
  FProbe->SetFilter(TFilter::Equal(kTreeParentField, TValue(aParentId)));
  FProbe->SetFiltered(true);
  return FProbe->RecordCount();
}

// Keeps up to four sorted child views, each filtered to one parent, so repeated questions about
// the same parents need no new sort. aAny separates a parent without children from a last child
// whose order is null.
TValue TVlxTopicTree::LastChildOrder(const QString& aParentId, bool& aAny) {
  aAny = false;
  if (!Ready()) return TValue();
  constexpr size_t MaxChildViews = 4;
  TChildView* view = nullptr;
  for (TChildView& v : FChildViews)
    if (v.Parent == aParentId) view = &v;
  if (!view) {
    if (FChildViews.size() < MaxChildViews) {
      FChildViews.push_back({QString(), std::make_unique<TMemDataTable>(QStringLiteral("topics_children")), 0});
      FChildViews.back().View->CloneCursor(*FReader);
      // The sort is set once per view; a reused view changes only its filter.
      FChildViews.back().View->Sort({kTreeOrderField});
      view = &FChildViews.back();
    } else {
      // The least recently used view is given to the new parent: after parents A, B, C, D and A
      // again, a question about E takes over B's view.
      view = &*std::min_element(FChildViews.begin(), FChildViews.end(),
                                [](const TChildView& a, const TChildView& b) { return a.LastUse < b.LastUse; });
    }
    view->Parent = aParentId;
    view->View->SetFilter(TFilter::Equal(kTreeParentField, TValue(aParentId)));
    view->View->SetFiltered(true);
  }
  view->LastUse = ++FChildClock;
  TMemDataTable& children = *view->View;
  if (children.IsEmpty()) return TValue();
  aAny = true;
  children.Last();
  return children.Value(schema::topics_order);
}

// Climbs by parent ids, comparing before each lookup, so an ancestor id that is not a row still
// matches. The step limit ends the climb when parent links form a cycle: with 3 rows at most 5 ids
// are compared.
bool TVlxTopicTree::IsSelfOrBelow(const QString& aTopicId, const QString& anAncestorId) {
  if (!Ready()) return false;
  const int limit = FReader->RecordCount() + 1;
  QString id = aTopicId;
  for (int step = 0; step <= limit && !id.isEmpty(); ++step) {
    if (id == anAncestorId) return true;
    const TValue parent = FieldOf(id, schema::topics_idparent);
    // Covers a null parent as well as an id without a row, for which FieldOf also answers null.
    if (parent.IsNull()) return false;
    id = parent.Text();
  }
  return false;
}

QStringList TVlxTopicTree::AllIds() {
  QStringList ids;
  if (!Ready()) return ids;
  FProbe->SetFiltered(false);
  const int idField = FProbe->FieldIndex(kTreeIdField);
  for (FProbe->First(); !FProbe->Eof(); FProbe->Next()) ids << FProbe->Value(idField).Text();
  return ids;
}

int TVlxTopicTree::RowCount() { return Ready() ? FReader->RecordCount() : 0; }

// ---- snapshot ----

bool TVlxTopicTree::Unchanged() { return FHaveSnapshot && FReader->RowsChangedStamp() == FSeenStamp; }

const TVlxTopicTree::TSnapshot& TVlxTopicTree::Snapshot() {
  if (!Ready()) {
    // The flag must fall together with the contents, since FSerial does not change here and Find
    // would otherwise still return its remembered node.
    FHaveSnapshot = false;
    FSnapshot = TSnapshot();
    return FSnapshot;
  }
  if (Unchanged()) return FSnapshot;
  // Built aside and moved in at the end, so an exception on the way leaves the previous snapshot
  // and its stamp consistent.
  TSnapshot s;
  const int n = FReader->RecordCount();
  s.Nodes.reserve(size_t(n));
  s.ById.reserve(n);
  for (FReader->First(); !FReader->Eof(); FReader->Next()) {
    const TValue* row = FReader->RowValues();
    TVlxTopicNode node;
    node.Id = row[schema::topics_idtopics].Text();
    node.ParentId = row[schema::topics_idparent].Text();
    node.Caption = row[schema::topics_caption].Text();
    node.HelpId = row[schema::topics_helpid].Text();
    node.HelpContext = row[schema::topics_helpcontext].Int();
    node.Kind = row[schema::topics_kind].Int();
    const TValue& order = row[schema::topics_order];
    // The null flags are kept beside the numbers so that a null can be told from a stored 0.
    node.OrderNull = order.IsNull();
    node.Order = order.Int();
    const TValue& visibility = row[schema::topics_visibility];
    node.VisibilityNull = visibility.IsNull();
    node.Visibility = visibility.Int();
    s.Nodes.push_back(std::move(node));
  }
  // Backwards, so that of rows sharing an id the first one is found.
  for (int i = int(s.Nodes.size()) - 1; i >= 0; --i) s.ById.insert(s.Nodes[size_t(i)].Id, i);
  // Linking needs a second pass because a child's row may come before its parent's, and ById must
  // already hold every row.
  for (int i = 0; i < int(s.Nodes.size()); ++i) {
    TVlxTopicNode& node = s.Nodes[size_t(i)];
    node.Parent = s.ById.value(node.ParentId, -1);
    // A parent that is a row keeps its children's group; other parent ids go through the hash.
    int group = node.Parent >= 0 ? s.Nodes[size_t(node.Parent)].Children : -1;
    if (group < 0) {
      // A parent that is a row but has no group yet cannot be in the hash either, so the search is
      // skipped and a new group is made. Each new group gets its first node right below, so no
      // group is ever empty.
      auto it = node.Parent >= 0 ? s.GroupByParent.end() : s.GroupByParent.find(node.ParentId);
      if (it == s.GroupByParent.end()) {
        group = int(s.Groups.size());
        s.GroupByParent.insert(node.ParentId, group);
        s.Groups.emplace_back();
        if (node.Parent >= 0) s.Nodes[size_t(node.Parent)].Children = group;
      } else {
        group = it.value();
      }
    }
    node.Group = group;
    s.Groups[size_t(group)].push_back(i);
  }
  // Null orders come first and are equal among themselves: children with orders 2, null and 1 end
  // up as null, 1, 2.
  const auto before = [&](int a, int b) {
    const TVlxTopicNode &x = s.Nodes[size_t(a)], &y = s.Nodes[size_t(b)];
    if (x.OrderNull != y.OrderNull) return x.OrderNull;
    return x.Order < y.Order;
  };
  for (std::vector<int>& group : s.Groups) {
    // Rows mostly come in their order already.
    if (!std::is_sorted(group.begin(), group.end(), before)) std::stable_sort(group.begin(), group.end(), before);
    // Positions are assigned after sorting, because the sibling steps use them directly as indexes
    // into the group.
    for (size_t k = 0; k < group.size(); ++k) s.Nodes[size_t(group[k])].SibIndex = int(k);
  }
  FSnapshot = std::move(s);
  FSeenStamp = FReader->RowsChangedStamp();
  FHaveSnapshot = true;
  // Node numbers hold for one snapshot only; the new serial makes Find drop the node it remembered
  // from the last one.
  ++FSerial;
  return FSnapshot;
}

int TVlxTopicTree::Find(const QString& aTopicId) {
  const TSnapshot& snapshot = Snapshot();
  // Repeated questions about one topic skip the hash. The snapshot is brought up to date first, so
  // the serial compared here is the current one.
  if (FHaveSnapshot && FLastFoundNode >= 0 && FLastFoundSerial == FSerial && FLastFoundId == aTopicId)
    return FLastFoundNode;
  const int node = snapshot.ById.value(aTopicId, -1);
  if (node >= 0) {
    FLastFoundId = aTopicId;
    FLastFoundNode = node;
    FLastFoundSerial = FSerial;
  }
  return node;
}

int TVlxTopicTree::Group(const QString& aParentId) { return Snapshot().GroupByParent.value(aParentId, -1); }

// Group refreshes the snapshot, so FSnapshot can be read directly afterwards; front() needs no
// empty check because groups have at least one node.
int TVlxTopicTree::FirstChild(const QString& aParentId) {
  const int g = Group(aParentId);
  return g < 0 ? -1 : FSnapshot.Groups[size_t(g)].front();
}

int TVlxTopicTree::LastChild(const QString& aParentId) {
  const int g = Group(aParentId);
  return g < 0 ? -1 : FSnapshot.Groups[size_t(g)].back();
}

// The node must come from the current snapshot, since nothing is refreshed here.
int TVlxTopicTree::NextSibling(int aNode) {
  const TVlxTopicNode& node = Node(aNode);
  const std::vector<int>& group = FSnapshot.Groups[size_t(node.Group)];
  return size_t(node.SibIndex) + 1 < group.size() ? group[size_t(node.SibIndex) + 1] : -1;
}

int TVlxTopicTree::PreviousSibling(int aNode) {
  const TVlxTopicNode& node = Node(aNode);
  return node.SibIndex > 0 ? FSnapshot.Groups[size_t(node.Group)][size_t(node.SibIndex) - 1] : -1;
}

int TVlxTopicTree::SiblingCount(int aNode) { return int(FSnapshot.Groups[size_t(Node(aNode).Group)].size()); }

// Finds the next topic while skipping everything below aNode: its next sibling, else that of the
// nearest ancestor having one. If the root holds A and B, and A holds A1, then A1 has no sibling,
// the climb reaches A, and the answer is B. From B the climb meets the root and gives -1.
int TVlxTopicTree::NextAfterSubtree(int aNode) {
  const QStringView root(RootTopicId), parentOfRoots(ParentOfRootsId);
  const int sibling = NextSibling(aNode);
  if (sibling >= 0) return sibling;
  int a = Node(aNode).Parent;
  const int limit = NodeCount();
  for (int step = 0; step <= limit && a >= 0; ++step) {
    const TVlxTopicNode& node = Node(a);
    // The climb stops at the root, so topics beside it are not entered. The step limit covers
    // parent links that form a cycle.
    if (node.Id == root || node.Id == parentOfRoots) return -1;
    const int next = NextSibling(a);
    if (next >= 0) return next;
    a = node.Parent;
  }
  return -1;
}

QString TVlxTopicTree::Next(const QString& aTopicId) {
  if (!Ready()) return QString();
  const int node = Find(aTopicId);
  if (node < 0) {
    // An id that is no row may still be the parent of rows.
    const int child = FirstChild(aTopicId);
    return child >= 0 ? Node(child).Id : QString();
  }
  // Depth-first order: the first child comes before any sibling.
  if (const int children = Node(node).Children; children >= 0)
    return Node(FSnapshot.Groups[size_t(children)].front()).Id;
  const int next = NextAfterSubtree(node);
  return next < 0 ? QString() : Node(next).Id;
}

QString TVlxTopicTree::Previous(const QString& aTopicId) {
  if (!Ready()) return QString();
  if (aTopicId == QStringView(RootTopicId) || aTopicId == QStringView(ParentOfRootsId)) return QString();
  const int node = Find(aTopicId);
  if (node < 0) return QString();
  int s = PreviousSibling(node);
  // A first child is preceded by its parent, whose id is returned even when no row has it.
  if (s < 0) return Node(node).ParentId;
  // Otherwise the predecessor is the deepest last descendant of the previous sibling: if A holds
  // A1 and A2, the topic before A's next sibling is A2, or A2's own last child if there is one.
  const int limit = NodeCount();
  for (int step = 0; step <= limit; ++step) {
    const int last = LastChild(Node(s).Id);
    if (last < 0) break;
    s = last;
  }
  return Node(s).Id;
}

// Counts the steps up to the parent of the roots: a topic directly under it has level 0, that
// topic's child 1. Unknown ids give -1.
int TVlxTopicTree::Level(const QString& aTopicId) {
  if (!Ready()) return -1;
  int node = Find(aTopicId);
  if (node < 0) return -1;
  const QStringView parentOfRoots(ParentOfRootsId);
  int level = 0;
  const int limit = NodeCount();
  // A parent that is not a row ends the walk as if it were the parent of the roots.
  while (level <= limit && Node(node).ParentId != parentOfRoots && Node(node).Parent >= 0) {
    ++level;
    node = Node(node).Parent;
  }
  // A topic whose parent id has no row gets one level more, so it counts as 1 and its child as 2.
  if (Node(node).ParentId != parentOfRoots && Node(node).Parent < 0) ++level;
  return level;
}

}  // namespace vlx::data
