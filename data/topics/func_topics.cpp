/*
 * Maintains a tree of help topics in an in-memory table, with its fields, its sibling order and
 * the help ids and context numbers that must be unique. Reads go through FTree, which serves nodes
 * and field values, while changes pass through EditTopic, which finds the row, edits and posts it.
 * Siblings are ordered by a stored number, so moves write both parent and order. The searches for
 * free help ids and numbers remember ranges already found taken; those memos carry a stamp from
 * the table's change counter and have to be checked against it before use.
 */
#include "data/topics/func_topics.h"

#include <algorithm>
#include <limits>

#include "data/connection/service_access.h"
#include "data/func/func_edit_p.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_tree_p.h"
#include "platform/rtl/strings.h"
#include "services/strings.h"
#include "shared/schema/datasets.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"

namespace vlx::data {

using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;
namespace fld = schema;

namespace {

const QString kIdField = QStringLiteral("idtopics");
const QString kParentField = QStringLiteral("idparent");
const QString kOrderField = QStringLiteral("order");
// The greatest length of a help id. Generated ids are cut to it, and the limits of HelpIdWidth -
// 10 below leave room for the ten digits of the largest int.
constexpr int HelpIdWidth = 32;

QString Root() { return QString::fromUtf16(RootTopicId); }
QString ParentOfRoots() { return QString::fromUtf16(ParentOfRootsId); }

QString FieldName(int aField) { return schema::DatasetSchema(QStringLiteral("topics"))->Field(aField).Name; }

// The small-integer fields keep the low 8 bits, as a signed byte.
int LowByte(int aValue) { return static_cast<signed char>(aValue & 0xFF); }

}  // namespace

TVlxTopics::TVlxTopics(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxTreeFuncBase(aSession, aDataTable), FTree(std::make_unique<TVlxTopicTree>(aDataTable)) {
  FSvcStrings = ResolveStringsService();
}

// A registered service is preferred; without one an own instance is made, so FSvcStrings is set in
// either case.
std::shared_ptr<services::IVlxCliServiceStrings> ResolveStringsService() {
  if (auto service = FindService<services::IVlxCliServiceStrings>()) return service;
  return std::make_shared<services::TVlxCliServiceStrings>();
}

TVlxTopics::~TVlxTopics() = default;

// ---- helpers ----

bool TVlxTopics::EditTopic(const QString& aTopicId, const std::function<void(TMemDataTable&)>& anAssign) {
  // The filter is cleared first so that a hidden row can be located. When the topic is unknown,
  // anAssign does not run and false is returned. The callback only sets values on the current row;
  // it must not move the cursor, since posting follows in PostOrCancel.
  Unfilter();
  TMemDataTable& table = *FDataTable;
  if (!table.Locate(kIdField, {TValue(aTopicId)})) return false;
  table.Edit();
  PostOrCancel(table, [&] { anAssign(table); });
  return true;
}

// Edits a help id and keeps the memo of taken numbers usable. If the memo was current before the
// edit, the old id is taken out of its runs and the stamp is moved to the new counter. Without
// this, each change of a help id would make the memo out of date.
bool TVlxTopics::EditTopicHelpId(const QString& aTopicId, const std::function<void(TMemDataTable&)>& anAssign) {
  const std::uint64_t before = FDataTable->ValuesReplacedCount(fld::topics_helpid);
  const bool current = FHelpIdMemo.Stamp == before;
  // The old help id has to be read before the edit overwrites it.
  const TValue held = current ? FTree->FieldOf(aTopicId, fld::topics_helpid) : TValue();
  const bool edited = EditTopic(aTopicId, anAssign);
  if (current && edited) {
    // The new id needs no entry: a number missing from the runs is simply asked for in the table.
    if (!held.IsNull()) ForgetHelpId(FHelpIdMemo.Runs, held.Text());
    FHelpIdMemo.Stamp = FDataTable->ValuesReplacedCount(fld::topics_helpid);
  }
  return edited;
}

bool TVlxTopics::TreeReady() { return FTree->Ready(); }

// Answers from the tree's snapshot when it can, and only otherwise goes through TreeRead to the
// field.
QString TVlxTopics::TextField(const QString& aTopicId, int aField) {
  QString text;
  if (FTree->SnapshotText(aTopicId, aField, text)) return text;
  return TreeRead<QString>(QString(), [&] { return FTree->FieldOf(aTopicId, aField).Text(); });
}

// Tells two cases apart: aMissing is returned for an unknown topic, aNull for a known one whose
// field is null. GetTopicKind, for example, gives -1 for the first and 0 for the second.
int TVlxTopics::IntField(const QString& aTopicId, int aField, int aMissing, int aNull) {
  return TreeRead<int>(aMissing, [&] {
    if (!FTree->Exists(aTopicId)) return aMissing;
    const TValue value = FTree->FieldOf(aTopicId, aField);
    return value.IsNull() ? aNull : value.Int();
  });
}

// The value is cut to a signed byte before it is stored: 200 becomes -56 and 256 becomes 0. An
// unknown topic is passed over in silence.
void TVlxTopics::SetSmallField(const char* anOperation, const QString& aTopicId, int aField, int aValue) {
  FrameVoid(FormatTitle("%s(\"%s\", %d)", {anOperation, aTopicId, aValue}),
            [&] { EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(aField, TValue(LowByte(aValue))); }); });
}

void TVlxTopics::SetTextField(const char* anOperation, const QString& aTopicId, int aField, const QString& aValue) {
  FrameVoid(FormatTitle("%s(\"%s\", \"%s\")", {anOperation, aTopicId, aValue}),
            [&] { EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(aField, TValue(aValue)); }); });
}

TVlxTopicsInfo TVlxTopics::InfoOf(int aNode, bool withOrder) { return TopicInfoOf(FTree->Node(aNode), withOrder); }

// Order is filled in on request only; otherwise it keeps the default of a new info record.
TVlxTopicsInfo TopicInfoOf(const TVlxTopicNode& aNode, bool withOrder) {
  TVlxTopicsInfo info;
  info.Id = aNode.Id;
  info.Caption = aNode.Caption;
  info.HelpId = aNode.HelpId;
  info.HelpContext = aNode.HelpContext;
  info.Kind = aNode.Kind;
  info.Visibility = aNode.Visibility;
  if (withOrder) info.Order = aNode.Order;
  return info;
}

// Tells whether some topic other than the excepted ones holds the value. All holders are looked
// at, since the first one found may be an excepted topic while another also has it.
bool TVlxTopics::IsTaken(int aField, const TValue& aValue, bool aCaseInsensitive, const QStringList& anExcept) {
  if (!FTree->Ready()) return false;
  // One look-up in the field's hash index, whatever the size of the table.
  const QList<TValue> holders =
      FDataTable->LookupAll(aField, aValue, fld::topics_idtopics,
                            aCaseInsensitive ? dataset::TLocateOptions(dataset::loCaseInsensitive) : 0u);
  for (const TValue& id : holders)
    if (!anExcept.contains(id.Text())) return true;
  return false;
}

// The memos record numbers as taken by anybody. This finds out whether an excepted topic holds one
// of them, in which case that number is free for the caller and must not be skipped.
bool TVlxTopics::AnyExceptHolds(int aField, const QStringList& anExcept,
                                const std::function<bool(const TValue&)>& aHeld) {
  for (const QString& id : anExcept)
    for (const TValue& value : FDataTable->LookupAll(fld::topics_idtopics, TValue(id), aField))
      if (!value.IsNull() && aHeld(value)) return true;
  return false;
}

// ---- creation and deletion ----

QString TVlxTopics::CreateTopic() {
  return Frame<QString>(FormatTitle("CreateTopic()"), QString(), [&] {
    const QString root = GetProjectTopic();
    if (root.isEmpty()) return QString();
    const QString id = CreateNewId(32);
    // The place a move to the root's last child would give, set at once.
    bool any = false;
    // The new topic goes after the last child: if that has order 4, the new one gets 5, and the
    // first child of all gets 0.
    const TValue last = FTree->LastChildOrder(root, any);
    const int order = any && !last.IsNull() ? last.Int() + 1 : 0;
    Unfilter();
    TMemDataTable& table = *FDataTable;
    table.Append();
    PostOrCancel(table, [&] {
      table.SetValue(fld::topics_caption, TValue(VlxTranslate("New topic")));
      table.SetValue(fld::topics_idtopics, TValue(id));
      table.SetValue(fld::topics_idparent, TValue(root));
      table.SetValue(fld::topics_order, TValue(order));
    });
    // Help id and context are set after the post, because both setters first check that the topic
    // exists. Each is made unique with the new topic itself excepted.
    SetTopicHelpId(id, VlxTranslate("New topic"));
    SetTopicHelpContext(id, 0);
    return id;
  });
}

void TVlxTopics::CreateMultipleTopics(const QStringList& aTopicList, const QString& aParentTopic,
                                      QStringList* aGeneratedIds) {
  // Turns an indented list into a tree, one leading tab per level. Each line is created under the
  // root and then moved relative to the line before it. The walk starts with aParentTopic at level
  // 0, so a first line without tabs is placed beside that topic and one with a tab below it.
  FrameVoid(FormatTitle("CreateMultipleTopics(LIST, \"%s\", LIST)", {aParentTopic}), [&] {
    QString previous = aParentTopic;
    int previousLevel = 0;
    for (const QString& line : aTopicList) {
      int level = 0;
      while (level < line.size() && line[level] == u'\t') ++level;
      const QString text = rtl::Trim(line.mid(level));
      // Blank lines are skipped without touching previous, so they do not break the nesting around
      // them.
      if (text.isEmpty()) continue;
      const QString id = CreateTopic();
      if (id.isEmpty()) continue;
      SetTopicCaption(id, text);
      // Set explicitly because SetTopicCaption changes the help id only when the project
      // synchronizes the two.
      SetTopicHelpId(id, text);
      if (aGeneratedIds) *aGeneratedIds << id;
      if (level < previousLevel) {
        // Climbs one parent per level given up. After A, tab B, tab tab C, a line without tabs
        // climbs from C over B to A and is added as a sibling of A.
        QString reference = previous;
        for (int k = 0; k < previousLevel - level; ++k) {
          const QString parent = GetTopicParent(reference);
          if (parent.isEmpty() || parent == ParentOfRoots()) break;
          reference = parent;
        }
        MoveTopic(id, reference, vtamAdd);
      } else if (level == previousLevel) {
        MoveTopic(id, previous, vtamAdd);
      } else {
        MoveTopic(id, previous, vtamAddChild);
        // A line can go only one level deeper than the one before. Three tabs after a line at
        // level 0 count as level 1, so a following line with one tab becomes its sibling.
        level = std::min(level, previousLevel + 1);
      }
      previous = id;
      previousLevel = level;
    }
  });
}

bool TVlxTopics::DeleteTopic(const QString& aTopicId) {
  return Frame<bool>(FormatTitle("DeleteTopic(\"%s\")", {aTopicId}), false, [&] {
    if (aTopicId == Root()) return false;
    // The callback lists the direct children of a topic by filtering on the parent field, and
    // DeleteSubtree uses it to reach the descendants.
    return DeleteSubtree(*FDataTable, kIdField, aTopicId, Root(), [&](const QString& anId) {
      return FTree->IdsWhere(TFilter::Equal(kParentField, TValue(anId)));
    });
  });
}

void TVlxTopics::DeleteAllTopics() {
  FrameVoid(FormatTitle("DeleteAllTopics()"), [&] {
    // The ids are gathered before the first deletion, so the loop does not depend on a cursor in
    // rows that are being removed. The root is left in place.
    const QStringList ids = FTree->AllIds();
    Unfilter();
    TMemDataTable& table = *FDataTable;
    for (const QString& id : ids)
      if (id != Root() && table.Locate(kIdField, {TValue(id)})) table.Delete();
  });
}

// ---- moves ----

bool TVlxTopics::MoveTopic(const QString& aTopicId, const QString& aReferencedTopicId,
                           TVlxTopicsAttachMode oAttachMode) {
  // All modes come down to two that write: vtamAddChild puts the topic after the last child, and
  // vtamInsert puts it right before the reference. The others work out a new reference and call
  // the method again, so the checks for existence and for the topic's own subtree are made at the
  // end of the chain.
  return Quiet<bool>(false, [&] {
    // The root stays where it is; an unknown mode places nothing.
    if (aTopicId == Root() || !FTree->Exists(aTopicId)) return false;
    const QString reference = aReferencedTopicId;
    switch (oAttachMode) {
      case vtamAdd:
      case vtamAddFirst: {
        if (reference == Root()) return false;
        // Beside the reference means under its parent, as last or first child according to the
        // mode. The result is therefore not necessarily next to the reference.
        const QString parent = FTree->FieldOf(reference, fld::topics_idparent).Text();
        if (parent.isEmpty()) return false;
        return MoveTopic(aTopicId, parent, oAttachMode == vtamAdd ? vtamAddChild : vtamAddChildFirst);
      }
      case vtamAddChild: {
        // A new parent must be a row outside the moved topic's own subtree.
        if (!FTree->Exists(reference) || FTree->IsSelfOrBelow(reference, aTopicId)) return false;
        bool any = false;
        const TValue last = FTree->LastChildOrder(reference, any);
        // Orders need not be without gaps; one more than the last child's is enough to come after
        // it.
        const int order = any && !last.IsNull() ? last.Int() + 1 : 0;
        return EditTopic(aTopicId, [&](TMemDataTable& t) {
          t.SetValue(fld::topics_idparent, TValue(reference));
          t.SetValue(fld::topics_order, TValue(order));
        });
      }
      case vtamAddChildFirst: {
        const QStringList children = FTree->ChildIds(reference);
        // Without children there is nothing to insert before, so the topic is added as the only
        // child. That branch also refuses a reference that does not exist.
        if (children.isEmpty()) return MoveTopic(aTopicId, reference, vtamAddChild);
        return MoveTopic(aTopicId, children.front(), vtamInsert);
      }
      case vtamInsert: {
        if (reference == Root()) return false;
        const QString parent = FTree->FieldOf(reference, fld::topics_idparent).Text();
        // The parent is tested here, not the reference, since it is the parent that the topic will
        // hang from.
        if (parent.isEmpty() || !FTree->Exists(parent) || FTree->IsSelfOrBelow(parent, aTopicId)) return false;
        // Read before the shift below, which raises the reference's own order as well. With
        // siblings at 0, 1 and 2, inserting before the one at 1 turns 1 and 2 into 2 and 3, and
        // the moved topic takes the freed 1.
        const TValue order = FTree->FieldOf(reference, fld::topics_order);
        const QStringList later = FTree->IdsWhere(TFilter::Equal(kParentField, TValue(parent)) &&
                                                  TFilter::GreaterOrEqual(kOrderField, order));
        // The ids were collected beforehand because each edit changes the very field they were
        // selected by.
        for (const QString& id : later)
          EditTopic(id, [&](TMemDataTable& t) {
            t.SetValue(fld::topics_order, TValue(t.Value(fld::topics_order).Int() + 1));
          });
        return EditTopic(aTopicId, [&](TMemDataTable& t) {
          t.SetValue(fld::topics_idparent, TValue(parent));
          t.SetValue(fld::topics_order, order);
        });
      }
    }
    return false;
  });
}

bool TVlxTopics::MoveTopicUp(const QString& aTopicId) {
  return Quiet<bool>(false, [&] {
    // Moving up means being inserted before the previous sibling; the first sibling has none and
    // stays where it is.
    const QString previous = GetTopicPreviousSibbling(aTopicId);
    if (previous.isEmpty() || previous == Root()) return false;
    return MoveTopic(aTopicId, previous, vtamInsert);
  });
}

bool TVlxTopics::MoveTopicDown(const QString& aTopicId) {
  return Quiet<bool>(false, [&] {
    const QString next = GetTopicNextSibbling(aTopicId);
    if (next.isEmpty()) return false;
    // There is no mode for "after", so the topic is inserted before the sibling after next. Of A,
    // B and C, moving A down inserts it before C and gives B, A, C. If no sibling follows the next
    // one, the topic is added as last child instead.
    const QString afterNext = GetTopicNextSibbling(next);
    if (!afterNext.isEmpty()) return MoveTopic(aTopicId, afterNext, vtamInsert);
    return MoveTopic(aTopicId, GetTopicParent(aTopicId), vtamAddChild);
  });
}

bool TVlxTopics::MoveTopicLeft(const QString& aTopicId) {
  return Quiet<bool>(false, [&] {
    if (aTopicId == Root()) return false;
    const QString parent = GetTopicParent(aTopicId);
    if (parent.isEmpty() || parent == Root()) return false;
    // Two steps bring the topic right behind its former parent: it is first inserted before the
    // parent and then moved down past it. With P holding X and Q after P, the order becomes X, P,
    // Q and then P, X, Q.
    if (!MoveTopic(aTopicId, parent, vtamInsert)) return false;
    return MoveTopicDown(aTopicId);
  });
}

bool TVlxTopics::MoveTopicRight(const QString& aTopicId) {
  return Quiet<bool>(false, [&] {
    // The topic becomes the last child of the sibling before it; a first sibling has nowhere to
    // go.
    const QString previous = GetTopicPreviousSibbling(aTopicId);
    if (previous.isEmpty() || previous == Root()) return false;
    return MoveTopic(aTopicId, previous, vtamAddChild);
  });
}

// ---- position and navigation ----

QString TVlxTopics::GetProjectTopic() {
  return TreeRead<QString>(QString(), [&] { return FTree->Exists(Root()) ? Root() : QString(); });
}

// Reports the row under the table's own cursor, so it reads the table directly and is empty when
// there is no open table or no row.
QString TVlxTopics::GetCurrentTopic() {
  if (!FDataTable || !FDataTable->Active() || FDataTable->IsEmpty()) return QString();
  return FDataTable->AsString(fld::topics_idtopics);
}

// Meant to leave the cursor on the topic, so it does without the usual frame and does its own
// logging before raising the exception again.
bool TVlxTopics::SetCurrentTopic(const QString& aTopicId) {
  try {
    if (!FDataTable || !FDataTable->Active()) return false;
    return FDataTable->Locate(kIdField, {TValue(aTopicId)});
  } catch (...) {
    LogException(FormatTitle("SetCurrentTopic(\"%s\")", {aTopicId}));
    throw;
  }
}

QString TVlxTopics::GetTopicParent(const QString& aTopicId) { return TextField(aTopicId, fld::topics_idparent); }

int TVlxTopics::GetTopicOrder(const QString& aTopicId) { return IntField(aTopicId, fld::topics_order, -1, -1); }

int TVlxTopics::GetTopicLevel(const QString& aTopicId) {
  return TreeRead<int>(-1, [&] { return FTree->Level(aTopicId); });
}

// The position among the siblings. The root and unknown topics give -1 in both ways of counting,
// so with isZeroBased false the valid positions start at 1.
int TVlxTopics::GetTopicIndex(const QString& aTopicId, bool isZeroBased) {
  return TreeRead<int>(-1, [&] {
    if (aTopicId == Root()) return -1;
    const int node = FTree->Find(aTopicId);
    if (node < 0) return -1;
    return FTree->Node(node).SibIndex + (isZeroBased ? 0 : 1);
  });
}

// Lists the positions from the top level down to the topic, without the root. For the second child
// of the third top-level topic, counting from 1, the climb collects 2 and then 3, and the reversal
// gives 3, 2.
TVlxIntegerArray TVlxTopics::GetTopicIndexHierarchy(const QString& aTopicId, bool isZeroBased) {
  return TreeRead<TVlxIntegerArray>({}, [&] {
    TVlxIntegerArray path;
    if (aTopicId == Root()) return path;
    int node = FTree->Find(aTopicId);
    const int limit = FTree->NodeCount();
    const int offset = isZeroBased ? 0 : 1;
    // The length of the path is bounded by the node count so that a ring of parents cannot keep
    // the climb going.
    while (node >= 0 && int(path.size()) <= limit) {
      const TVlxTopicNode& n = FTree->Node(node);
      if (n.Id == Root()) break;
      path.push_back(n.SibIndex + offset);
      node = n.Parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
  });
}

QString TVlxTopics::GetTopicFirst() {
  return TreeRead<QString>(QString(), [&] { return FTree->Next(Root()); });
}

QString TVlxTopics::GetTopicLast() {
  return TreeRead<QString>(QString(), [&] {
    // The last topic that the walk from the root reaches.
    QString last;
    const int limit = FTree->NodeCount();
    QString id = FTree->Next(Root());
    // The loop is limited to the node count, since a walk that kept returning ids would not end by
    // itself.
    for (int k = 0; k < limit && !id.isEmpty(); ++k) {
      last = id;
      id = FTree->Next(id);
    }
    return last;
  });
}

QString TVlxTopics::GetTopicNext(const QString& aTopicId) {
  return TreeRead<QString>(QString(), [&] { return FTree->Next(aTopicId); });
}

QString TVlxTopics::GetTopicPrevious(const QString& aTopicId) {
  return TreeRead<QString>(QString(), [&] { return FTree->Previous(aTopicId); });
}

QString TVlxTopics::GetTopicNextSibbling(const QString& aTopicId) {
  return TreeRead<QString>(QString(), [&] {
    const int node = FTree->Find(aTopicId);
    // An unknown topic gives node -1, and the test keeps that value away from NextSibling.
    const int next = node < 0 ? -1 : FTree->NextSibling(node);
    return next < 0 ? QString() : FTree->Node(next).Id;
  });
}

QString TVlxTopics::GetTopicPreviousSibbling(const QString& aTopicId) {
  return TreeRead<QString>(QString(), [&] {
    const int node = FTree->Find(aTopicId);
    const int previous = node < 0 ? -1 : FTree->PreviousSibling(node);
    return previous < 0 ? QString() : FTree->Node(previous).Id;
  });
}

int TVlxTopics::GetTopicDirectChildrenCount(const QString& aParentId) {
  return TreeRead<int>(0, [&] { return FTree->ChildCount(aParentId); });
}

TVlxTopicsInfoArray TVlxTopics::GetTopicDirectChildrenList(const QString& aParentId) {
  return TreeRead<TVlxTopicsInfoArray>({}, [&] {
    TVlxTopicsInfoArray list;
    // Follows the sibling links from the first child, so the list is in tree order. Order is not
    // filled in here, unlike in GetTopicList.
    for (int node = FTree->FirstChild(aParentId); node >= 0; node = FTree->NextSibling(node))
      list.push_back(InfoOf(node, false));
    return list;
  });
}

TVlxTopicsInfoArray TVlxTopics::GetTopicList(bool aIncludingProjectTopic) {
  return TreeRead<TVlxTopicsInfoArray>({}, [&] {
    const int count = FTree->NodeCount();
    // Sized in advance from the node count, less one without the root. If the walk ends early, the
    // remaining entries stay blank; if it runs on, the size stops it.
    TVlxTopicsInfoArray list(size_t(std::max(0, aIncludingProjectTopic ? count : count - 1)));
    size_t filled = 0;
    QString id = aIncludingProjectTopic ? Root() : FTree->Next(Root());
    while (!id.isEmpty() && filled < list.size()) {
      const int node = FTree->Find(id);
      if (node < 0) break;
      list[filled++] = InfoOf(node, true);
      id = FTree->Next(id);
    }
    return list;
  });
}

TVlxTopicsInfoArray TVlxTopics::GetTopicListWithCaption(const QString& aCaption, bool isPartialCaption) {
  return Quiet<TVlxTopicsInfoArray>({}, [&] {
    TVlxTopicsInfoArray list;
    // A caption of spaces only finds nothing, but in other cases the text is compared as given,
    // with its spaces.
    if (rtl::Trim(aCaption).isEmpty()) return list;
    const QString caption = FieldName(fld::topics_caption);
    const TFilter match = isPartialCaption ? TFilter::Contains(caption, aCaption, dataset::foCaseInsensitive)
                                           : TFilter::Equal(caption, TValue(aCaption), dataset::foCaseInsensitive);
    TMemDataTable& table = *FDataTable;
    // Searches the table itself rather than the tree, so the matches come in the table's row
    // order. The root is left out even if its caption fits.
    table.SetFilter(match && TFilter::NotEqual(kIdField, TValue(Root())));
    table.SetFiltered(true);
    for (table.First(); !table.Eof(); table.Next()) {
      TVlxTopicsInfo info;
      info.Id = table.AsString(fld::topics_idtopics);
      info.Caption = table.AsString(fld::topics_caption);
      info.HelpId = table.AsString(fld::topics_helpid);
      info.HelpContext = table.Value(fld::topics_helpcontext).Int();
      info.Kind = table.Value(fld::topics_kind).Int();
      info.Visibility = table.Value(fld::topics_visibility).Int();
      list.push_back(info);
    }
    return list;
  });
}

int TVlxTopics::GetTopicCount() {
  return Quiet<int>(0, [&] { return FTree->RowCount(); });
}

// ---- fields ----

QString TVlxTopics::GetTopicCaption(const QString& aTopicId) { return TextField(aTopicId, fld::topics_caption); }
QString TVlxTopics::GetTopicDescription(const QString& aTopicId) {
  return TextField(aTopicId, fld::topics_description);
}
int TVlxTopics::GetTopicKind(const QString& aTopicId) { return IntField(aTopicId, fld::topics_kind, -1, 0); }

int TVlxTopics::GetTopicVisibility(const QString& aTopicId) {
  try {
    // The root has a fixed visibility of 0 whatever its row holds; SetTopicVisibility ignores the
    // root to match.
    if (aTopicId == Root()) return 0;
    return IntField(aTopicId, fld::topics_visibility, 0, 0);
  } catch (...) {
    LogException(FormatTitle("GetTopicVisibility(\"%s\")", {aTopicId}));
    throw;
  }
}

int TVlxTopics::GetTopicHeaderKind(const QString& aTopicId) { return IntField(aTopicId, fld::topics_headerkind, 0, 0); }
QString TVlxTopics::GetTopicHeaderText(const QString& aTopicId) { return TextField(aTopicId, fld::topics_headertext); }
int TVlxTopics::GetTopicFooterKind(const QString& aTopicId) { return IntField(aTopicId, fld::topics_footerkind, 0, 0); }
QString TVlxTopics::GetTopicFooterText(const QString& aTopicId) { return TextField(aTopicId, fld::topics_footertext); }
QString TVlxTopics::GetTopicHelpId(const QString& aTopicId) { return TextField(aTopicId, fld::topics_helpid); }
int TVlxTopics::GetTopicHelpContext(const QString& aTopicId) {
  return IntField(aTopicId, fld::topics_helpcontext, 0, 0);
}
int TVlxTopics::GetTopicIconIndex(const QString& aTopicId) { return IntField(aTopicId, fld::topics_iconindex, -1, -1); }
QString TVlxTopics::GetTopicStatusId(const QString& aTopicId) { return TextField(aTopicId, fld::topics_idstatus); }
QString TVlxTopics::GetTopicUrlLink(const QString& aTopicId) { return TextField(aTopicId, fld::topics_urllink); }
QString TVlxTopics::GetTopicUrlFile(const QString& aTopicId) { return TextField(aTopicId, fld::topics_urlfile); }

rtl::TDateTime TVlxTopics::GetTopicCreationDateTime(const QString& aTopicId) {
  return Quiet<rtl::TDateTime>(0, [&] { return FTree->FieldOf(aTopicId, fld::topics_datecreated).Float(); });
}

rtl::TDateTime TVlxTopics::GetTopicModificationDateTime(const QString& aTopicId) {
  return Quiet<rtl::TDateTime>(0, [&] { return FTree->FieldOf(aTopicId, fld::topics_datemodified).Float(); });
}

// The header to show: the caption for kind 0 or none set, the topic's own text for kind 1, and
// nothing for other kinds.
QString TVlxTopics::GetTopicHeaderTextCalculated(const QString& aTopicId) {
  return Quiet<QString>(QString(), [&] {
    const TValue kind = FTree->FieldOf(aTopicId, fld::topics_headerkind);
    if (kind.IsNull() || kind.Int() == 0) return FTree->FieldOf(aTopicId, fld::topics_caption).Text();
    if (kind.Int() == 1) return FTree->FieldOf(aTopicId, fld::topics_headertext).Text();
    return QString();
  });
}

QString TVlxTopics::GetTopicFooterTextCalculated(const QString& aTopicId) {
  return Quiet<QString>(QString(), [&] {
    const TValue kind = FTree->FieldOf(aTopicId, fld::topics_footerkind);
    if (kind.IsNull() || kind.Int() == 0)
      return Session().VlxProjects ? Session().VlxProjects->GetProjectCopyright() : QString();
    if (kind.Int() == 1) return FTree->FieldOf(aTopicId, fld::topics_footertext).Text();
    return QString();
  });
}

void TVlxTopics::SetTopicCaption(const QString& aTopicId, const QString& sNewCaption) {
  FrameVoid(FormatTitle("SetTopicCaption(\"%s\", \"%s\")", {aTopicId, sNewCaption}), [&] {
    if (!FTree->Exists(aTopicId)) return;
    // Synchronizing is the default: it applies when the session has no project settings object and
    // when the setting is not stored.
    const bool synchronize =
        !Session().VlxProjectsMeta || Session().VlxProjectsMeta->GetItemMetaBoolValue(
                                          Session().CurrentProjectId(), QStringLiteral("SynchronizeHelpId"), true);
    // The help id is chosen before the row is edited, so caption and help id go into the table in
    // one post. The topic itself is excepted, and so can keep an id that already fits the caption.
    const QString helpId = synchronize ? GenerateUniqueHelpId(sNewCaption, {aTopicId}) : QString();
    const auto assign = [&](TMemDataTable& t) {
      t.SetValue(fld::topics_caption, TValue(sNewCaption));
      if (synchronize) t.SetValue(fld::topics_helpid, TValue(helpId));
    };
    // A change of help id has to take the route that keeps the memo in step; a change of caption
    // alone does not concern it.
    if (synchronize) EditTopicHelpId(aTopicId, assign);
    else EditTopic(aTopicId, assign);
  });
}

void TVlxTopics::SetTopicDescription(const QString& aTopicId, const QString& aDescription) {
  SetTextField("SetTopicDescription", aTopicId, fld::topics_description, aDescription);
}

int TVlxTopics::SetTopicKind(const QString& aTopicId, int aNewKind) {
  return Frame<int>(FormatTitle("SetTopicKind(\"%s\", %d)", {aTopicId, aNewKind}), -1, [&] {
    if (!EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(fld::topics_kind, TValue(LowByte(aNewKind))); }))
      return -1;
    // Returns the kind as stored, which differs from the argument when that did not fit a signed
    // byte: 200 comes back as -56.
    return FTree->FieldOf(aTopicId, fld::topics_kind).Int();
  });
}

void TVlxTopics::SetTopicVisibility(const QString& aTopicId, int aVisibility) {
  if (aTopicId == Root()) return;
  SetSmallField("SetTopicVisibility", aTopicId, fld::topics_visibility, aVisibility);
}

void TVlxTopics::SetTopicHeaderKind(const QString& aTopicId, int anHeaderKind) {
  SetSmallField("SetTopicHeaderKind", aTopicId, fld::topics_headerkind, anHeaderKind);
}

void TVlxTopics::SetTopicFooterKind(const QString& aTopicId, int aFooterKind) {
  SetSmallField("SetTopicFooterKind", aTopicId, fld::topics_footerkind, aFooterKind);
}

QString TVlxTopics::SetTopicHeaderText(const QString& aTopicId, const QString& anHeaderText) {
  return Frame<QString>(FormatTitle("SetTopicHeaderText(\"%s\", \"%s\")", {aTopicId, anHeaderText}), anHeaderText, [&] {
    if (!EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(fld::topics_headertext, TValue(anHeaderText)); }))
      return anHeaderText;
    // The text is read back from the table after the post; for an unknown topic the argument is
    // returned unchanged.
    return FTree->FieldOf(aTopicId, fld::topics_headertext).Text();
  });
}

QString TVlxTopics::SetTopicFooterText(const QString& aTopicId, const QString& aFooterText) {
  return Frame<QString>(FormatTitle("SetTopicFooterText(\"%s\", \"%s\")", {aTopicId, aFooterText}), aFooterText, [&] {
    if (!EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(fld::topics_footertext, TValue(aFooterText)); }))
      return aFooterText;
    return FTree->FieldOf(aTopicId, fld::topics_footertext).Text();
  });
}

QString TVlxTopics::SetTopicHelpId(const QString& aTopicId, const QString& aHelpId) {
  return Frame<QString>(FormatTitle("SetTopicHelpId(\"%s\", \"%s\")", {aTopicId, aHelpId}), QString(), [&] {
    if (!FTree->Exists(aTopicId)) return QString();
    // The id stored may differ from the one asked for, being filtered, cut or numbered, so callers
    // should use the returned value.
    const QString helpId = GenerateUniqueHelpId(aHelpId, {aTopicId});
    EditTopicHelpId(aTopicId, [&](TMemDataTable& t) { t.SetValue(fld::topics_helpid, TValue(helpId)); });
    return helpId;
  });
}

int TVlxTopics::SetTopicHelpContext(const QString& aTopicId, int aHelpContext) {
  return Frame<int>(FormatTitle("SetTopicHelpContext(\"%s\", %d)", {aTopicId, aHelpContext}), -1, [&] {
    if (!FTree->Exists(aTopicId)) return -1;
    const int helpContext = GenerateUniqueHelpContext(aHelpContext, {aTopicId});
    EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(fld::topics_helpcontext, TValue(helpContext)); });
    return helpContext;
  });
}

void TVlxTopics::SetTopicIconIndex(const QString& aTopicId, int nIconIndex) {
  FrameVoid(FormatTitle("SetTopicIconIndex(\"%s\", %d)", {aTopicId, nIconIndex}), [&] {
    EditTopic(aTopicId, [&](TMemDataTable& t) { t.SetValue(fld::topics_iconindex, TValue(nIconIndex)); });
  });
}

void TVlxTopics::SetTopicStatusId(const QString& aTopicId, const QString& aStatusId) {
  SetTextField("SetTopicStatusId", aTopicId, fld::topics_idstatus, aStatusId);
}

void TVlxTopics::SetTopicUrlLink(const QString& aTopicId, const QString& anUrlLink) {
  SetTextField("SetTopicUrlLink", aTopicId, fld::topics_urllink, anUrlLink);
}

void TVlxTopics::SetTopicUrlFile(const QString& aTopicId, const QString& anUrlFile) {
  SetTextField("SetTopicUrlFile", aTopicId, fld::topics_urlfile, anUrlFile);
}

QString TVlxTopics::GenerateUniqueHelpId(const QString& aBaseHelpId, const QStringList& aFilteredTopics) {
  return Frame<QString>(FormatTitle("GenerateUniqueHelpId(\"%s\", LIST)", {aBaseHelpId}), QString(), [&] {
    // The memo is compared with the table's counter before its runs are used, since help ids may
    // have changed by other ways than EditTopicHelpId.
    FHelpIdMemo.Check(FDataTable->ValuesReplacedCount(fld::topics_helpid));
    // The ids that the excepted topics hold now. UniqueHelpId gives up the memo if one of them
    // might lie in a run, because the run would hide an id that is free for this caller.
    QStringList exceptHeld;
    for (const QString& id : aFilteredTopics)
      for (const TValue& value : FDataTable->LookupAll(fld::topics_idtopics, TValue(id), fld::topics_helpid))
        if (!value.IsNull()) exceptHeld << value.Text();
    return UniqueHelpId(
        FSvcStrings->FilterHelpId(aBaseHelpId),
        [&](const QString& aCandidate) {
          return IsTaken(fld::topics_helpid, TValue(aCandidate), true, aFilteredTopics);
        },
        &FHelpIdMemo.Runs, exceptHeld);
  });
}

int TVlxTopics::GenerateUniqueHelpContext(int aBaseHelpContext, const QStringList& aFilteredTopics) {
  return Frame<int>(FormatTitle("GenerateUniqueHelpContext(%d, LIST)", {aBaseHelpContext}), 0, [&] {
    // Upwards from the base; past the top of the range the search goes on from 0.
    const int base = std::max(aBaseHelpContext, 0);
    // Reached maps a base to the number at which the last search from it ended, everything from
    // the base up to there having been taken. If a search from 0 ended at 5, the next one starts
    // at 5, unless an excepted topic holds one of 0 to 4; then it starts at 0 again.
    FHelpContextMemo.Check(FDataTable->ValuesReplacedCount(fld::topics_helpcontext));
    const QString key = QString::number(base);
    int candidate = base;
    const auto reached = FHelpContextMemo.Reached.constFind(key);
    if (reached != FHelpContextMemo.Reached.constEnd() && reached.value() > base &&
        !AnyExceptHolds(fld::topics_helpcontext, aFilteredTopics,
                        [&](const TValue& aValue) { return aValue.Int() >= base && aValue.Int() < reached.value(); }))
      candidate = reached.value();
    bool wrapped = false;
    while (IsTaken(fld::topics_helpcontext, TValue(candidate), false, aFilteredTopics)) {
      if (candidate == std::numeric_limits<int>::max()) {
        candidate = 0;
        wrapped = true;
      } else {
        ++candidate;
      }
      // Coming back to the base means that the full range has been tried, so the search fails
      // rather than running for ever.
      if (candidate == base) throw rtl::Exception(QStringLiteral("No help context number is free"));
    }
    // After a wrap the candidate is no longer the end of one taken stretch that begins at the
    // base, so it is not remembered.
    if (!wrapped) FHelpContextMemo.Reached.insert(key, candidate);
    return candidate;
  });
}

// Accepts 1 to 32 characters from the plain Latin letters, digits, underscore and hyphen; accented
// letters and spaces are refused.
bool IsValidHelpId(const QString& aHelpId) {
  if (aHelpId.isEmpty() || aHelpId.size() > HelpIdWidth) return false;
  for (const QChar c : aHelpId) {
    const char16_t u = c.unicode();
    const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                         u == u'_' || u == u'-';
    if (!allowed) return false;
  }
  return true;
}

// Splits the base into stem and number and counts up until an id is free. "Topic7" starts at 7, so
// with 7 and 8 taken it becomes "Topic9"; "Topic" is tried alone and then as "Topic1". With aRuns,
// stretches of numbers known to be taken are jumped over instead of being asked for one by one.
QString UniqueHelpId(const QString& aFilteredBase, const std::function<bool(const QString&)>& isTaken,
                     THelpIdRuns* aRuns, const QStringList& anExceptHeld) {
  QString base = aFilteredBase;
  if (rtl::Trim(base).isEmpty()) base = VlxTranslate("Newtopic");
  base = base.left(HelpIdWidth);
  const QString candidate = base;
  // Only the digits of the number's value are cut off, so leading zeros stay in the stem:
  // "Topic007" gives the stem "Topic00" and the number 7.
  int n = GetTrailingNumber(base);
  if (n < 0) n = 0;
  else base.chop(QString::number(n).size());
  // The stem gives way to the number when both do not fit: a stem of 32 characters with number 1
  // keeps its first 31.
  auto numbered = [&](int aNumber) {
    const QString number = QString::number(aNumber);
    return base.left(HelpIdWidth - number.size()) + number;
  };
  // A base without a number is tried as it is first, then numbered from 1.
  if (candidate != numbered(n)) {
    if (!isTaken(candidate)) return candidate;
    ++n;
  }
  // The runs of taken numbers are valid unless a topic excepted now holds one of them: every
  // candidate starts with the base's first 22 characters.
  const QString prefix = dataset::FoldedCase(base.left(HelpIdWidth - 10));
  for (const QString& held : anExceptHeld)
    if (dataset::FoldedCase(held).startsWith(prefix)) aRuns = nullptr;
  // Runs only of stems that every candidate's own digits give back (see ForgetHelpId).
  if (base.size() >= HelpIdWidth - 10 || (!base.isEmpty() && base.back() >= u'1' && base.back() <= u'9'))
    aRuns = nullptr;
  // The runs are kept per stem, with case folded because ids are compared without it. Each entry
  // maps the first taken number to the one after the last, so 1 to 5 stands for 1, 2, 3 and 4.
  std::map<int, int>* runs = aRuns ? &(*aRuns)[dataset::FoldedCase(base)] : nullptr;
  // Past the run that holds aNumber, if one does.
  auto skip = [&](int aNumber) {
    if (!runs) return aNumber;
    // upper_bound gives the first run that starts after the number, so only the run before it can
    // hold the number. With a run from 1 to 5, 3 leads to 5, while 0 and 5 stay as they are.
    auto run = runs->upper_bound(aNumber);
    if (run == runs->begin()) return aNumber;
    --run;
    return run->second > aNumber ? run->second : aNumber;
  };
  const int start = n;
  // The skip is made again after each taken number, as the count may run into another known run.
  // The number it stops at has been asked for and is free.
  for (n = skip(n); isTaken(numbered(n)); n = skip(n + 1)) {
  }
  if (runs && n > start) {
    // [start, n) is taken: one run with every run it touches.
    int first = start, end = n;
    auto run = runs->upper_bound(first);
    // Steps back to an earlier run that reaches start, even if it only touches it. Runs 1 to 5 and
    // 5 to 7 thus become 1 to 7, and the map stays free of overlapping or adjoining entries.
    if (run != runs->begin() && std::prev(run)->second >= first) --run;
    while (run != runs->end() && run->first <= end) {
      first = std::min(first, run->first);
      end = std::max(end, run->second);
      run = runs->erase(run);
    }
    runs->emplace(first, end);
  }
  return numbered(n);
}

// Takes a released number out of the runs, so that later searches can find it again. Releasing
// "Topic3" from a run of 1 to 6 leaves the runs 1 to 3 and 4 to 6.
void ForgetHelpId(THelpIdRuns& aRuns, const QString& aHelpId) {
  const int n = GetTrailingNumber(aHelpId);
  if (n < 0) return;  // no number: in no run
  QString stem = aHelpId;
  while (!stem.isEmpty() && stem.back().isDigit()) stem.chop(1);
  // For long ids or many final digits the stem is not worked out, and all runs are dropped. That
  // costs only further look-ups, whereas a run left with a released number would hide a free id.
  if (aHelpId.size() >= HelpIdWidth - 10 || aHelpId.size() - stem.size() >= 9) {
    aRuns.clear();
    return;
  }
  // The stem keeps the zeros in front of the number, as UniqueHelpId's base does.
  stem = aHelpId.left(aHelpId.size() - QString::number(n).size());
  const auto found = aRuns.find(dataset::FoldedCase(stem));
  if (found == aRuns.end()) return;
  std::map<int, int>& runs = found.value();
  auto run = runs.upper_bound(n);
  if (run == runs.begin()) return;
  --run;
  const int first = run->first, end = run->second;
  // The nearest run below ends before the number, so the number was not recorded and nothing
  // changes.
  if (end <= n) return;
  runs.erase(run);
  // The two conditions keep empty runs out of the map when the number was the first or the last of
  // its run.
  if (first < n) runs.emplace(first, n);
  if (n + 1 < end) runs.emplace(n + 1, end);
}

// ---- contents ----

std::optional<QByteArray> TVlxTopics::GetTopicContent(const QString& aTopicId) {
  return Quiet<std::optional<QByteArray>>(std::nullopt, [&]() -> std::optional<QByteArray> {
    // No value means an unknown topic or a session without a contents object; otherwise the
    // contents object decides the answer.
    if (!FTree->Exists(aTopicId) || !Session().VlxTopicsContent) return std::nullopt;
    return Session().VlxTopicsContent->GetTopicContent(aTopicId);
  });
}

void TVlxTopics::SetTopicContent(const QString& aTopicId, const QByteArray& aContent) {
  FrameVoid(FormatTitle("SetTopicContent(\"%s\", STREAM)", {aTopicId}), [&] {
    // Without the topic or the contents object nothing is stored, and the caller is not told.
    if (!FTree->Exists(aTopicId) || !Session().VlxTopicsContent) return;
    Session().VlxTopicsContent->SetTopicContent(aTopicId, aContent);
  });
}

// Works only while a generator that produces HTML is running; it is asked for the part named by
// the topic id followed by "-C". At other times the result is an HTML comment with a translated
// notice, which a browser does not display.
QString TVlxTopics::GetTopicContentAsHtml(const QString& aTopicId) {
  if (IVlxRunningGenerator* generator = Session().RunningGenerator(); generator && generator->IsHtmlScriptGenerator())
    return generator->GetHtmlPieceFromTopicPart(aTopicId + QStringLiteral("-C"));
  return rtl::Format(QStringLiteral("<!-- %s -->"),
                     {VlxTranslate("This HTML content is not available yet: it is only available when generating an "
                                   "HTML related documentation.")});
}

}  // namespace vlx::data
