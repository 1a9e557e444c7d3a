/*
 * Mirrors rows of a table as a tree for Qt's views, with three concrete trees on top of one shared
 * base. Nodes sit in numbered slots, and sibling groups list those slots in display order; a model
 * index carries the slot as its internal id. Rebuild fills everything from the table, and OnRow
 * then applies single row changes between the begin and end calls Qt requires. Edits and drops
 * travel the other way, through installed handlers, and come back as row changes. The derived
 * classes supply field names, pictures and edit rules through NodeData and Editable.
 */
#include "app/trees/tree_models.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <algorithm>

#include "data/connection/data_connection.h"
#include "data/fixed_ids.h"
#include "data/topics/func_topics_tree_p.h"
#include "platform/rtl/assertion.h"

namespace vlx::app {

using dataset::TRowChange;
using dataset::TValue;

namespace {
const QString TreeNodesMimeType = QStringLiteral("application/x-vlx-tree-nodes");
// The parent id of the roots, made once: the models compare against it at every step.
const QString& RootsParent() {
  static const QString id = QString::fromUtf16(data::ParentOfRootsId);
  return id;
}
// Items of this kind keep their caption: the library tree's Editable refuses them.
constexpr int LibraryKindBuiltInVariable = 4;
}  // namespace

TVlxDropMove DropMoveFor(TVlxDropPlace aPlace, const QString& aTargetId, const QString& aNextSiblingId) {
  constexpr int add = 0, addChild = 2, insert = 4;
  switch (aPlace) {
    case TVlxDropPlace::vdpOn:
      return {aTargetId, addChild};
    case TVlxDropPlace::vdpAbove:
      return {aTargetId, insert};
    case TVlxDropPlace::vdpBelow:
      break;
  }
  // Dropping below A with next sibling B gives {B, 4}, an insert before B. With no next sibling it
  // gives {A, 0}, so the reference is then the target itself.
  if (!aNextSiblingId.isEmpty()) return {aNextSiblingId, insert};
  return {aTargetId, add};
}

// ---- TVlxTreeModel ----

TVlxTreeModel::TVlxTreeModel(data::TmodDataConnection& aConnection, TFieldSpec aSpec, QObject* aParent)
    : QAbstractItemModel(aParent), FConnection(aConnection), FSpec(std::move(aSpec)) {
  // The listeners are registered before the first Rebuild, which runs even when the controls are
  // already disabled, so the tree starts with whatever rows the table holds. Rebuild calls neither
  // NodeData nor Editable, which are still pure virtual while this constructor runs.
  FTable = FConnection.GetTable(FSpec.Table);
  VLX_ASSERT(FTable);
  const dataset::TTableSchema& schema = FTable->Schema();
  FFields.Key = schema.FieldIndexOrRaise(FSpec.Key);
  FFields.Parent = schema.FieldIndexOrRaise(QStringLiteral("idparent"));
  FFields.Caption = schema.FieldIndexOrRaise(QStringLiteral("caption"));
  // Without an order field the index stays -1, and that value switches FillNode and Less to
  // ordering by caption.
  if (!FSpec.OrderBy.isEmpty()) FFields.Order = schema.FieldIndexOrRaise(FSpec.OrderBy);
  for (const QString& f : FSpec.Kept) FFields.Kept.push_back(schema.FieldIndexOrRaise(f));
  FListener = FTable->AddRowChangeListener([this](TRowChange c, const TValue* r) { OnRow(c, r); });
  FNotice = FConnection.AddControlsNotice([this](const QString& t, bool d) { OnControls(t, d); });
  FWaiting = FConnection.ControlsDisabledCount(FSpec.Table) > 0;
  Rebuild();
}

// Both callbacks capture this, so they must be gone before the members they use are destroyed.
TVlxTreeModel::~TVlxTreeModel() {
  FTable->RemoveRowChangeListener(FListener);
  FConnection.RemoveControlsNotice(FNotice);
}

// Leaves Group, Children and Row alone, so it can also fill a temporary node that is in no group,
// as OnRow does for a changed row.
void TVlxTreeModel::FillNode(TNode& aNode, const TValue* aRow) const {
  aNode.Id = aRow[FFields.Key].Text();
  aNode.Caption = aRow[FFields.Caption].Text();
  if (FFields.Order >= 0) aNode.Order = aRow[FFields.Order];
}

// Kept values lie in one flat array, a fixed stride per slot: with the five kept fields of the
// topics, slot 3 starts at value 15. The array must already reach past the slot; a tree that keeps
// no fields has stride 0 and the loop does nothing.
void TVlxTreeModel::FillKept(int aNode, const TValue* aRow) {
  TValue* kept = FKept.data() + size_t(aNode) * FFields.Kept.size();
  for (size_t i = 0; i < FFields.Kept.size(); ++i) kept[i] = aRow[FFields.Kept[i]];
}

// A strict order without equal nodes: when order value or caption ties, the slot number decides,
// so a binary search finds exactly one place. Captions that differ only in case are ordered by the
// second, exact comparison, which puts "Apple" before "apple".
bool TVlxTreeModel::Less(int a, int b) const {
  const TNode& x = FNodes[size_t(a)];
  const TNode& y = FNodes[size_t(b)];
  int c = 0;
  if (FFields.Order >= 0) {
    c = dataset::CompareValues(x.Order, y.Order);
  } else {
    c = x.Caption.compare(y.Caption, Qt::CaseInsensitive);
    if (c == 0) c = x.Caption.compare(y.Caption);
  }
  return c != 0 ? c < 0 : a < b;  // ties in the order the rows came
}

// Expects a sorted group that does not yet contain the node, and a node whose caption and order
// are already filled in.
int TVlxTreeModel::InsertPos(const std::vector<int>& aGroup, int aNode) const {
  return int(std::lower_bound(aGroup.begin(), aGroup.end(), aNode, [this](int a, int b) { return Less(a, b); }) -
             aGroup.begin());
}

// Returns the row the node will have once it is taken out and put back. Take orders 10, 20, 30,
// 40: if row 3 becomes 15, the search covers rows 0 to 2 and gives 1; if row 0 becomes 35, it
// covers rows 1 to 3, finds 40 at row 3 and gives 2. Only the part on the side of the move is
// searched, because the node itself would break the sorted order the search needs.
int TVlxTreeModel::PlaceInOwnGroup(const std::vector<int>& aGroup, int aNode, int aRow) const {
  // The group is in order but for the node at aRow: its new place among the others, without a
  // copy (a flat chapter of thousands of topics renumbered row by row).
  const auto less = [this](int a, int b) { return Less(a, b); };
  if (aRow > 0 && Less(aNode, aGroup[size_t(aRow - 1)]))
    return int(std::lower_bound(aGroup.begin(), aGroup.begin() + aRow, aNode, less) - aGroup.begin());
  // The minus 1 accounts for the node's own departure, which shifts the rows after it up by one.
  if (aRow + 1 < int(aGroup.size()) && Less(aGroup[size_t(aRow + 1)], aNode))
    return int(std::lower_bound(aGroup.begin() + aRow + 1, aGroup.end(), aNode, less) - aGroup.begin()) - 1;
  return aRow;
}

// Rows before aFrom keep their numbers, so callers pass the first position whose content changed.
// The stored Row must match the position in the group, since parent() and IndexOfId build indexes
// from it without searching.
void TVlxTreeModel::Renumber(std::vector<int>& aGroup, int aFrom) {
  for (size_t i = size_t(std::max(aFrom, 0)); i < aGroup.size(); ++i) FNodes[size_t(aGroup[i])].Row = int(i);
}

// Makes the group without linking it to an owner: Rebuild links all groups after its walk,
// GroupFor does so at once. Growing FGroups can move its elements, so references to groups must be
// taken after this call, not before.
int TVlxTreeModel::AddGroup(const QString& aParentId) {
  int g = int(FGroups.size());
  if (FFreeGroups.empty()) {
    FGroups.emplace_back();
  } else {
    g = FFreeGroups.back();
    FFreeGroups.pop_back();
  }
  FGroups[size_t(g)].ParentId = aParentId;
  FGroupOf.insert(aParentId, g);
  if (aParentId == RootsParent()) FRootGroup = g;
  return g;
}

// When the parent's row has not arrived yet, the new group stays without an owner and its rows
// stay hidden until OnRow inserts that parent and adopts the group.
int TVlxTreeModel::GroupFor(const QString& aParentId) {
  const auto it = FGroupOf.constFind(aParentId);
  if (it != FGroupOf.constEnd()) return it.value();
  const int g = AddGroup(aParentId);
  if (g != FRootGroup) {
    const int owner = FById.value(aParentId, -1);
    FGroups[size_t(g)].Owner = owner;
    if (owner >= 0) FNodes[size_t(owner)].Children = g;
  }
  return g;
}

// The root group survives even when empty, so FRootGroup remains a valid number. For other groups
// both links are cut, the owner's and the one by parent id, before the slot is offered for reuse;
// the id must be removed from the hash before ParentId is cleared.
void TVlxTreeModel::DropGroupIfEmpty(int aGroup) {
  TGroup& g = FGroups[size_t(aGroup)];
  if (aGroup == FRootGroup || !g.Rows.empty()) return;
  if (g.Owner >= 0) FNodes[size_t(g.Owner)].Children = -1;
  FGroupOf.remove(g.ParentId);
  g.ParentId = QString();
  g.Owner = -1;  // the rows keep their room for the next group in this slot
  FFreeGroups.push_back(aGroup);
}

// Reads the rows into nodes and groups, then links groups to owners, then sorts and numbers the
// siblings. With an inactive table no root group exists, and the model reports no rows.
void TVlxTreeModel::Rebuild() {
  beginResetModel();
  FById.clear();  // before the ids it views
  FNodes.clear();
  FKept.clear();
  FFree.clear();
  FGroups.clear();
  FFreeGroups.clear();
  FGroupOf.clear();
  FRootGroup = -1;
  if (FTable->Active()) {
    // A clone of its own for the walk only: no cursor of the model follows the table's posts.
    dataset::TMemDataTable reader(FSpec.Table + QStringLiteral("_tree"));
    reader.CloneCursor(*FTable);
    const int count = reader.RecordCount();
    FNodes.reserve(size_t(count));
    FKept.reserve(size_t(count) * FFields.Kept.size());
    FById.reserve(count);
    int group = -1;  // the last row's: siblings mostly come one after another
    for (reader.First(); !reader.Eof(); reader.Next()) {
      const TValue* row = reader.RowValues();
      const QString& parentId = row[FFields.Parent].Text();
      // The hash is consulted only when the parent id differs from that of the previous row.
      if (group < 0 || FGroups[size_t(group)].ParentId != parentId) {
        const auto it = FGroupOf.constFind(parentId);
        group = it != FGroupOf.constEnd() ? it.value() : AddGroup(parentId);
      }
      const int n = int(FNodes.size());
      TNode& node = FNodes.emplace_back();
      FillNode(node, row);
      node.Group = group;
      // Values are appended in step with FNodes, which keeps each slot's values at the offset
      // FillKept and Kept compute.
      for (const int k : FFields.Kept) FKept.push_back(row[k]);
      FById.insert(node.Id, n);
      FGroups[size_t(group)].Rows.push_back(n);
    }
    // An active table without top-level rows still gets a root group, empty.
    if (FRootGroup < 0) AddGroup(RootsParent());
    const auto less = [this](int a, int b) { return Less(a, b); };
    // Owners can be looked up only after the whole walk, because a child's row may come before its
    // parent's.
    for (size_t g = 0; g < FGroups.size(); ++g) {
      TGroup& group = FGroups[g];
      // The root group gets no owner, which is how the upward walks recognise the top level.
      if (int(g) != FRootGroup) {
        group.Owner = FById.value(group.ParentId, -1);
        if (group.Owner >= 0) FNodes[size_t(group.Owner)].Children = int(g);
      }
      // Siblings that already come in order cost one pass instead of a sort.
      if (!std::is_sorted(group.Rows.begin(), group.Rows.end(), less))
        std::stable_sort(group.Rows.begin(), group.Rows.end(), less);
      Renumber(group.Rows, 0);
    }
  }
  endResetModel();
}

// Climbs from owner to owner until it meets the root group; a missing owner on the way means the
// rows are hidden. The parent index is invalid both for the top level and for a hidden group, so
// callers must go by the return value.
bool TVlxTreeModel::GroupShown(int aGroup, QModelIndex& aParentIndex) const {
  aParentIndex = QModelIndex();
  if (aGroup == FRootGroup) return true;
  // Bounded upward walk: a parent cycle in a damaged file is never shown.
  int g = aGroup;
  for (size_t steps = 0; steps <= FNodes.size(); ++steps) {
    const int owner = FGroups[size_t(g)].Owner;
    if (owner < 0) return false;
    g = FNodes[size_t(owner)].Group;
    if (g == FRootGroup) {
      // The index describes the direct parent of aGroup, not the ancestor where the climb ended.
      const int parent = FGroups[size_t(aGroup)].Owner;
      aParentIndex = createIndex(FNodes[size_t(parent)].Row, 0, quintptr(parent));
      return true;
    }
  }
  return false;
}

// While the controls are disabled the old nodes stay on view; the reset comes when they are
// enabled again.
void TVlxTreeModel::OnControls(const QString& aTable, bool aDisabled) {
  if (aTable != FSpec.Table) return;
  FWaiting = aDisabled;
  if (!aDisabled) Rebuild();
}

// Applies one row change. Views are told only about groups that are shown, since a hidden group
// has no parent index they could know.
void TVlxTreeModel::OnRow(TRowChange aChange, const TValue* aRow) {
  // Changes skipped here are not lost: OnControls rebuilds from the table when the wait ends.
  if (FWaiting) return;
  if (aChange == TRowChange::rcAllReplaced) {
    Rebuild();
    return;
  }
  const QString id = aRow[FFields.Key].Text();
  const QString parentId = aRow[FFields.Parent].Text();
  if (aChange == TRowChange::rcInserted) {
    // The slot of a deleted row is taken again, so pastes and deletions do not grow the nodes.
    int n = int(FNodes.size());
    if (FFree.empty()) {
      FNodes.emplace_back();
      // The kept values grow together with the nodes, so that the new slot has its own stretch
      // before FillKept writes to it.
      FKept.resize(FKept.size() + FFields.Kept.size());
    } else {
      n = FFree.back();
      FFree.pop_back();
      FNodes[size_t(n)] = TNode();
    }
    FillNode(FNodes[size_t(n)], aRow);
    FillKept(n, aRow);
    const int g = GroupFor(parentId);
    // The node must be filled before this search, which compares its caption or order with those
    // of its future siblings.
    const int pos = InsertPos(FGroups[size_t(g)].Rows, n);
    QModelIndex parent;
    const bool shown = GroupShown(g, parent);
    if (shown) beginInsertRows(parent, pos, pos);
    std::vector<int>& rows = FGroups[size_t(g)].Rows;
    rows.insert(rows.begin() + pos, n);
    FNodes[size_t(n)].Group = g;
    Renumber(rows, pos);
    FById.insert(FNodes[size_t(n)].Id, n);
    // Rows that came before it are its children now.
    const auto waiting = FGroupOf.constFind(id);
    // Adoption happens before endInsertRows, so views that then ask for the new node's children
    // get the complete branch.
    if (waiting != FGroupOf.constEnd() && waiting.value() != FRootGroup) {
      TGroup& children = FGroups[size_t(waiting.value())];
      if (children.Owner >= 0) FNodes[size_t(children.Owner)].Children = -1;  // a damaged file's twin id
      children.Owner = n;
      FNodes[size_t(n)].Children = waiting.value();
    }
    if (shown) endInsertRows();
    return;
  }
  // A change or deletion of a row the model does not hold is ignored.
  const int n = FById.value(id, -1);
  if (n < 0) return;
  // This reference stays good to the end of the method, as nothing below adds to FNodes. GroupFor
  // may still move FGroups, so group rows are fetched again where they are used.
  TNode& node = FNodes[size_t(n)];
  const int from = node.Group;
  const int oldRow = node.Row;
  QModelIndex oldParent;
  const bool wasShown = GroupShown(from, oldParent);
  if (aChange == TRowChange::rcDeleted) {
    if (wasShown) beginRemoveRows(oldParent, oldRow, oldRow);
    std::vector<int>& rows = FGroups[size_t(from)].Rows;
    rows.erase(rows.begin() + oldRow);
    Renumber(rows, oldRow);
    // The hash key is a view into the node's own id text, so the entry goes before the node is
    // cleared.
    FById.remove(id);
    // The children's group keeps its rows but loses its owner, which hides the whole branch.
    // Inserting a row with the same id later brings it back.
    if (node.Children >= 0) FGroups[size_t(node.Children)].Owner = -1;  // its children wait for it again
    node = TNode();
    node.Alive = false;
    std::fill_n(FKept.begin() + std::ptrdiff_t(size_t(n) * FFields.Kept.size()), FFields.Kept.size(), TValue());
    FFree.push_back(n);
    DropGroupIfEmpty(from);
    if (wasShown) endRemoveRows();
    return;
  }
  // A changed row: a new parent or place moves it, anything else is new data in place.
  TNode changed;
  FillNode(changed, aRow);
  const bool sameGroup = parentId == FGroups[size_t(from)].ParentId;
  // Only kept fields can differ here, so no row moves and the views need no more than a repaint of
  // all columns.
  if (sameGroup && changed.Caption == node.Caption && dataset::CompareValues(changed.Order, node.Order) == 0) {
    FillKept(n, aRow);
    if (wasShown) Q_EMIT dataChanged(index(oldRow, 0, oldParent), index(oldRow, columnCount() - 1, oldParent));
    return;
  }
  const int to = sameGroup ? from : GroupFor(parentId);
  // The place among the new siblings, found with the new values; the node keeps its old ones
  // until the views were told (they ask for its parent while the change begins).
  std::swap(node.Caption, changed.Caption);
  std::swap(node.Order, changed.Order);
  // Both ways give a position counted without the node itself, which is what the erase followed by
  // the insert in place() relies on.
  const int pos =
      sameGroup ? PlaceInOwnGroup(FGroups[size_t(from)].Rows, n, oldRow) : InsertPos(FGroups[size_t(to)].Rows, n);
  std::swap(node.Caption, changed.Caption);
  std::swap(node.Order, changed.Order);
  QModelIndex newParent;
  const bool isShown = GroupShown(to, newParent);
  // Carries out the change in the model's own data and sends no signals; the branches below wrap
  // it in the begin and end calls that fit. The old group is dropped last, when the node has left
  // it; within one group it cannot be empty, as the node is back in it.
  auto place = [&] {
    node.Caption = changed.Caption;
    node.Order = changed.Order;
    FillKept(n, aRow);
    std::vector<int>& src = FGroups[size_t(from)].Rows;
    src.erase(src.begin() + oldRow);
    Renumber(src, oldRow);
    node.Group = to;
    std::vector<int>& dst = FGroups[size_t(to)].Rows;
    dst.insert(dst.begin() + pos, n);
    Renumber(dst, sameGroup ? std::min(pos, oldRow) : pos);
    DropGroupIfEmpty(from);
  };
  if (wasShown && isShown) {
    if (sameGroup && pos == oldRow) {
      place();
      Q_EMIT dataChanged(index(oldRow, 0, oldParent), index(oldRow, columnCount() - 1, oldParent));
      return;
    }
    // Qt counts the destination in the rows as they are before the move, still including the moved
    // one. Moving row 0 to final position 2 therefore needs destination 3, while a move upwards
    // uses pos unchanged.
    const int destination = sameGroup && pos > oldRow ? pos + 1 : pos;
    // Qt also refuses a move onto the row's own place, but the test for pos == oldRow above has
    // already handled that case.
    if (!beginMoveRows(oldParent, oldRow, oldRow, newParent, destination)) {
      place();  // a move under its own branch (damaged rows): shown anew
      Rebuild();
      return;
    }
    place();
    endMoveRows();
  } else if (wasShown) {
    // The node moved under a parent that is not shown, so for the views it disappears with its
    // branch; the next case is the reverse.
    beginRemoveRows(oldParent, oldRow, oldRow);
    place();
    endRemoveRows();
  } else if (isShown) {
    beginInsertRows(newParent, pos, pos);
    place();
    endInsertRows();
  } else {
    place();
  }
}

// Rejects indexes of other models and slots beyond the nodes. The pointer holds only until the
// nodes change.
const TVlxTreeModel::TNode* TVlxTreeModel::NodeOf(const QModelIndex& anIndex) const {
  if (!anIndex.isValid() || anIndex.model() != this) return nullptr;
  const quintptr n = anIndex.internalId();
  return n < FNodes.size() ? &FNodes[n] : nullptr;
}

// An invalid index stands for the top level. Children hang on column 0 alone, so a parent index in
// another column yields nothing, and so does a node without a child group.
const std::vector<int>* TVlxTreeModel::GroupOf(const QModelIndex& aParent) const {
  int g = FRootGroup;
  if (aParent.isValid()) {
    if (aParent.column() != 0) return nullptr;
    const TNode* p = NodeOf(aParent);
    if (!p) return nullptr;
    g = p->Children;
  }
  return g < 0 ? nullptr : &FGroups[size_t(g)].Rows;
}

// Gives an invalid index both for an unknown id and for a node whose parent chain does not reach
// the top level.
QModelIndex TVlxTreeModel::IndexOfId(const QString& anId, int aColumn) const {
  const int n = FById.value(anId, -1);
  if (n < 0) return {};
  QModelIndex parent;
  if (!GroupShown(FNodes[size_t(n)].Group, parent)) return {};
  return createIndex(FNodes[size_t(n)].Row, aColumn, quintptr(n));
}

QString TVlxTreeModel::IdOf(const QModelIndex& anIndex) const {
  const TNode* n = NodeOf(anIndex);
  return n ? n->Id : QString();
}

QModelIndex TVlxTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (aColumn < 0 || aColumn >= columnCount()) return {};
  const std::vector<int>* g = GroupOf(aParent);
  if (!g || aRow < 0 || aRow >= int(g->size())) return {};
  return createIndex(aRow, aColumn, quintptr((*g)[size_t(aRow)]));
}

QModelIndex TVlxTreeModel::parent(const QModelIndex& anIndex) const {
  const TNode* n = NodeOf(anIndex);
  if (!n || n->Group < 0 || n->Group == FRootGroup) return {};
  const int p = FGroups[size_t(n->Group)].Owner;
  if (p < 0) return {};
  return createIndex(FNodes[size_t(p)].Row, 0, quintptr(p));
}

int TVlxTreeModel::rowCount(const QModelIndex& aParent) const {
  const std::vector<int>* g = GroupOf(aParent);
  return g ? int(g->size()) : 0;
}

int TVlxTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TVlxTreeModel::hasChildren(const QModelIndex& aParent) const { return rowCount(aParent) > 0; }

// Steps to column 0 first, because rowCount reports no children for the other columns.
bool TVlxTreeModel::HasChildren(const QModelIndex& anIndex) const { return rowCount(anIndex.siblingAtColumn(0)) > 0; }

// Out of range arguments get a shared null value instead of a failure. The reference points into
// the flat array, so it should not be held across row changes.
const TValue& TVlxTreeModel::Kept(const QModelIndex& anIndex, int aKept) const {
  static const TValue null;
  const TNode* n = NodeOf(anIndex);
  if (!n || aKept < 0 || size_t(aKept) >= FFields.Kept.size()) return null;
  return FKept[size_t(anIndex.internalId()) * FFields.Kept.size() + size_t(aKept)];
}

// True for every top-level row, not just the first one.
bool TVlxTreeModel::IsRoot(const QModelIndex& anIndex) const {
  const TNode* n = NodeOf(anIndex);
  return n && n->Group >= 0 && n->Group == FRootGroup;
}

QString TVlxTreeModel::Caption(const QModelIndex& anIndex) const {
  const TNode* n = NodeOf(anIndex);
  return n ? n->Caption : QString();
}

// One signal cannot cover more than the children of one parent, hence the loop over groups; empty
// and hidden ones are passed over.
void TVlxTreeModel::AllDataChanged() {
  // Every shown node, one signal per sibling group.
  for (size_t g = 0; g < FGroups.size(); ++g) {
    const std::vector<int>& rows = FGroups[g].Rows;
    QModelIndex parent;
    if (rows.empty() || !GroupShown(int(g), parent)) continue;
    Q_EMIT dataChanged(createIndex(0, 0, quintptr(rows.front())),
                       createIndex(int(rows.size()) - 1, columnCount() - 1, quintptr(rows.back())));
  }
}

// Id, root flag and the stored caption for editing are answered here for all trees. An editor on
// column 0 thus gets the stored caption even where the display shows a fixed text.
QVariant TVlxTreeModel::data(const QModelIndex& anIndex, int aRole) const {
  const TNode* n = NodeOf(anIndex);
  if (!n) return {};
  if (aRole == vtrId) return n->Id;
  if (aRole == vtrIsRoot) return IsRoot(anIndex);
  if (aRole == Qt::EditRole && anIndex.column() == 0) return n->Caption;
  return NodeData(anIndex, aRole);
}

QVariant TVlxTreeModel::headerData(int, Qt::Orientation, int) const { return {}; }

// The invalid index accepts drops as well, because Qt asks for its flags when something is dropped
// between top-level rows. Top-level nodes cannot be dragged.
Qt::ItemFlags TVlxTreeModel::flags(const QModelIndex& anIndex) const {
  if (!NodeOf(anIndex)) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (!IsRoot(anIndex)) f |= Qt::ItemIsDragEnabled;
  if (Editable(anIndex)) f |= Qt::ItemIsEditable;
  return f;
}

bool TVlxTreeModel::setData(const QModelIndex& anIndex, const QVariant& aValue, int aRole) {
  const TNode* n = NodeOf(anIndex);
  if (!n || aRole != Qt::EditRole || !Editable(anIndex) || !FEditHandler) return false;
  // The id is copied because the handler may change the row, and a resulting rebuild would leave
  // both the node pointer and anIndex stale. The index is looked up afresh afterwards.
  const QString id = n->Id;
  const bool taken = FEditHandler(id, anIndex.column(), aValue.toString());
  // Whatever was stored (or refused) shows from the node, which the row's change updated.
  const QModelIndex now = IndexOfId(id, anIndex.column());
  if (now.isValid()) Q_EMIT dataChanged(now, now);
  return taken;
}

QStringList TVlxTreeModel::mimeTypes() const { return {TreeNodesMimeType}; }

// A selected row contributes an index per column, so only column 0 counts and each id is written
// once, in selection order. The model's address goes first and marks where the drag began.
QMimeData* TVlxTreeModel::mimeData(const QModelIndexList& anIndexes) const {
  QStringList ids;
  for (const QModelIndex& i : anIndexes)
    if (i.column() == 0 && NodeOf(i) && !ids.contains(IdOf(i))) ids << IdOf(i);
  if (ids.isEmpty()) return nullptr;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << quintptr(this) << ids;
  auto* data = new QMimeData;
  data->setData(TreeNodesMimeType, bytes);
  return data;
}

QStringList TVlxTreeModel::DraggedIds(const QMimeData* aData) const {
  if (!aData || !aData->hasFormat(TreeNodesMimeType)) return {};
  QDataStream in(aData->data(TreeNodesMimeType));
  quintptr origin = 0;
  QStringList ids;
  in >> origin >> ids;
  // The address is only compared, never followed. Damaged data and drags from another model both
  // end as an empty list.
  if (in.status() != QDataStream::Ok || origin != quintptr(this)) return {};
  return ids;
}

// Looks at the origin of the data alone; the place of the drop is left to dropMimeData and the
// handler.
bool TVlxTreeModel::canDropMimeData(const QMimeData* aData, Qt::DropAction, int, int, const QModelIndex&) const {
  return !DraggedIds(aData).isEmpty();
}

// Translates Qt's row and parent into a reference node and attach mode. Under a parent P with
// three children, row -1 gives {P, 2}, row 1 gives the child at row 1 with mode 4, and row 3 gives
// the child at row 2 with mode 0.
bool TVlxTreeModel::dropMimeData(const QMimeData* aData, Qt::DropAction, int aRow, int,
                                 const QModelIndex& aParent) {
  const QStringList ids = DraggedIds(aData);
  if (ids.isEmpty() || !FDropHandler) return false;
  // A drop may land on any column of the parent, but only column 0 has child rows to count.
  const QModelIndex parent = aParent.siblingAtColumn(0);
  const int rows = rowCount(parent);
  TVlxDropMove move;
  if (aRow < 0) {
    if (!parent.isValid()) return false;  // on no node
    move = DropMoveFor(TVlxDropPlace::vdpOn, IdOf(parent), {});
  } else if (aRow < rows) {
    move = DropMoveFor(TVlxDropPlace::vdpAbove, IdOf(index(aRow, 0, parent)), {});
  } else if (rows > 0) {
    move = DropMoveFor(TVlxDropPlace::vdpBelow, IdOf(index(rows - 1, 0, parent)), {});
  } else {
    return false;
  }
  FDropHandler(ids, move);
  return false;  // the rows moved through the business objects; nothing for the view to remove
}

// ---- the three trees ----

namespace {
// These are positions in the Kept list of the topic tree's constructor, so both must be changed
// together, in the same order.
enum : int { tkHelpId, tkHelpContext, tkVisibility, tkIconIndex, tkStatus };
// The same pairing holds for the Kept list of the library tree.
enum : int { lkKind, lkSource };
}  // namespace

TVlxTopicTreeModel::TVlxTopicTreeModel(data::TmodDataConnection& aConnection, QObject* aParent)
    : TVlxTreeModel(aConnection,
                    {QStringLiteral("tbl_topics"),
                     QStringLiteral("idtopics"),
                     QStringLiteral("order"),
                     {QStringLiteral("helpid"), QStringLiteral("helpcontext"), QStringLiteral("visibility"),
                      QStringLiteral("iconindex"), QStringLiteral("idstatus")}},
                    aParent) {}

// Status pictures come from this lookup, so all shown nodes are announced as changed once it is
// replaced. An empty function is allowed and shows no status pictures.
void TVlxTopicTreeModel::SetStatusIndexOf(std::function<int(const QString&)> aLookup) {
  FStatusIndexOf = std::move(aLookup);
  AllDataChanged();
}

int TVlxTopicTreeModel::columnCount(const QModelIndex&) const { return 3; }

QVariant TVlxTopicTreeModel::headerData(int aSection, Qt::Orientation anOrientation, int aRole) const {
  if (anOrientation != Qt::Horizontal || aRole != Qt::DisplayRole) return {};
  switch (aSection) {
    case 0:
      return QStringLiteral("Title");
    case 1:
      return QStringLiteral("Help ID");
    case 2:
      return QStringLiteral("Help Context");
    default:
      return {};
  }
}

QVariant TVlxTopicTreeModel::NodeData(const QModelIndex& anIndex, int aRole) const {
  const bool root = IsRoot(anIndex);
  switch (aRole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (anIndex.column() == 0) return Caption(anIndex);
      if (root) return QString();  // the root topic's help id and context show empty
      if (anIndex.column() == 1) return Kept(anIndex, tkHelpId).Text();
      return QString::number(Kept(anIndex, tkHelpContext).Int());
    case vtrImage:
    case vtrExpandedImage: {
      if (anIndex.column() != 0) return {};
      if (root) return 42;
      const TValue& icon = Kept(anIndex, tkIconIndex);
      // Only a stored -1 lets the tree choose the picture from the node's children; any other
      // value is returned as it is.
      if (icon.IsNull() || icon.Int() != -1) return icon.Int();
      if (!HasChildren(anIndex)) return 8;  // the default icon: a page, or a closed or open book
      return aRole == vtrExpandedImage ? 1 : 0;
    }
    // No status, the default status, a missing lookup and any column but the first all give -1.
    // The default status is recognised whatever its letter case.
    case vtrStateImage: {
      const QString status = Kept(anIndex, tkStatus).Text();
      static const QString defaultStatus = QString::fromUtf16(data::DefaultStatusId);
      if (anIndex.column() != 0 || status.isEmpty() || !FStatusIndexOf ||
          status.compare(defaultStatus, Qt::CaseInsensitive) == 0)
        return -1;
      return FStatusIndexOf(status);
    }
    case vtrHiddenStyle: {
      const TValue& v = Kept(anIndex, tkVisibility);
      if (root || v.IsNull()) return 0;
      // Values other than 1 and 2 are drawn normally, so a stored 3 gives 0.
      return v.Int() == 1 || v.Int() == 2 ? v.Int() : 0;
    }
    default:
      return {};
  }
}

// The root topic's title can be edited, but not its help id and context, which are displayed
// empty.
bool TVlxTopicTreeModel::Editable(const QModelIndex& anIndex) const {
  return anIndex.column() == 0 || !IsRoot(anIndex);
}

TVlxKeywordTreeModel::TVlxKeywordTreeModel(data::TmodDataConnection& aConnection, QObject* aParent)
    : TVlxTreeModel(aConnection, {QStringLiteral("tbl_keywords"), QStringLiteral("idkeywords"), {}, {}}, aParent) {}

// Announces the union of the old and new sets, since keywords that lost the link need repainting
// too: going from {A, B} to {B, C} touches A, B and C. The new set is stored before the signals,
// because views answer them by asking NodeData again.
void TVlxKeywordTreeModel::SetAssociatedKeywords(const QStringList& anIds) {
  const QSet<QString> now(anIds.begin(), anIds.end());
  if (now == FAssociated) return;
  QSet<QString> touched = now;
  touched.unite(FAssociated);
  FAssociated = now;
  for (const QString& id : touched) {
    const QModelIndex i = IndexOfId(id);
    if (i.isValid()) Q_EMIT dataChanged(i, i, {vtrImage, vtrExpandedImage});
  }
}

// The root shows a fixed caption and image 0; other keywords get image 2 when associated and 1
// otherwise.
QVariant TVlxKeywordTreeModel::NodeData(const QModelIndex& anIndex, int aRole) const {
  switch (aRole) {
    case Qt::DisplayRole:
      return IsRoot(anIndex) ? QStringLiteral("Project keywords") : Caption(anIndex);
    case vtrImage:
    case vtrExpandedImage:
      return IsRoot(anIndex) ? 0 : (FAssociated.contains(IdOf(anIndex)) ? 2 : 1);
    default:
      return {};
  }
}

bool TVlxKeywordTreeModel::Editable(const QModelIndex& anIndex) const { return !IsRoot(anIndex); }

// The empty order field makes the items sort by caption.
TVlxLibraryTreeModel::TVlxLibraryTreeModel(data::TmodDataConnection& aConnection, QObject* aParent)
    : TVlxTreeModel(aConnection,
                    {QStringLiteral("tbl_libraryitems"),
                     QStringLiteral("idlibraryitems"),
                     {},
                     {QStringLiteral("kind"), QStringLiteral("source")}},
                    aParent) {}

// The item's kind doubles as its image index. Overlays depend on kind and source together: kind 1
// with source 3 gives 12, while kind 4 gives -1 whatever its source.
QVariant TVlxLibraryTreeModel::NodeData(const QModelIndex& anIndex, int aRole) const {
  const int kind = Kept(anIndex, lkKind).Int();
  switch (aRole) {
    case Qt::DisplayRole:
      return IsRoot(anIndex) ? QStringLiteral("Library items") : Caption(anIndex);
    case vtrImage:
    case vtrExpandedImage:
      return IsRoot(anIndex) ? 0 : kind;
    case vtrKind:
      return kind;
    case vtrOverlay: {
      if (IsRoot(anIndex) || !(kind == 1 || kind == 2 || kind == 3 || kind == 6)) return -1;
      const int source = Kept(anIndex, lkSource).Int();
      return source == 2 ? 11 : (source == 3 ? 12 : -1);
    }
    default:
      return {};
  }
}

bool TVlxLibraryTreeModel::Editable(const QModelIndex& anIndex) const {
  return !IsRoot(anIndex) && Kept(anIndex, lkKind).Int() != LibraryKindBuiltInVariable;
}

}  // namespace vlx::app
