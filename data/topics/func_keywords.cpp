/*
 * Keeps a tree of keywords in an in-memory table where each row names its parent, and offers
 * creation, renaming, moves, deletion and navigation over it. Most methods run inside Frame,
 * FrameVoid or Quiet and drive the table's one shared filter, sort and cursor, so the order of
 * Unfilter, look-up and edit matters. Sibling order is not stored: Children filters on the parent
 * and sorts by caption, and navigation and the sideways moves build on its list. Creation,
 * renaming and moves pass through GenerateUniqueCaption before the caption is written, so siblings
 * stay distinct. Moves end in a single edit of parent and caption.
 */
#include "data/topics/func_keywords.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics_tree_p.h"
#include "platform/rtl/strings.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"

namespace vlx::data {

using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kKeywordIdField = QStringLiteral("idkeywords");
const QString kKeywordParentField = QStringLiteral("idparent");
const QString kCaptionField = QStringLiteral("caption");

QString RootKeyword() { return QString::fromUtf16(RootKeywordId); }
QString ParentOfRootKeywords() { return QString::fromUtf16(ParentOfRootsId); }

}  // namespace

// A null result means either that no row has this id or that the field itself is null. Exists
// tells the two apart by asking for the id field. The public methods call Unfilter first so that
// the look-up starts from the whole table.
TValue TVlxKeywords::FieldOf(const QString& aKeywordId, const QString& aField) {
  const QList<TValue> values = FDataTable->Lookup(kKeywordIdField, {TValue(aKeywordId)}, aField);
  return values.isEmpty() ? TValue() : values.front();
}

// Narrows the table to the rows with this parent and walks them in caption order. It leaves the
// cursor moved, the filter off and the caption sort in place, and relies on the frame of the
// calling method to put those back.
QStringList TVlxKeywords::Children(const QString& aParentId, QStringList* aCaptions) {
  TMemDataTable& table = *FDataTable;
  table.SetFilter(TFilter::Equal(kKeywordParentField, TValue(aParentId)));
  table.SetFiltered(true);
  // Sorting is skipped when the table is already in caption order, which matters to callers that
  // ask for children again and again.
  if (table.SortFieldNames() != QStringList{kCaptionField}) table.Sort({kCaptionField});
  QStringList ids;
  const int idField = table.FieldIndex(kKeywordIdField), captionField = table.FieldIndex(kCaptionField);
  for (table.First(); !table.Eof(); table.Next()) {
    ids << table.AsString(idField);
    if (aCaptions) *aCaptions << table.AsString(captionField);
  }
  // The filter has to go off here, because callers continue with FieldOf on keywords outside this
  // group.
  table.SetFiltered(false);
  return ids;
}

// Climbs from the keyword through its parents until it meets the ancestor. With B under A, the
// call (B, A) compares B, then its parent A, and answers true; the call (A, B) climbs past the
// root and answers false. A keyword counts as below itself.
bool TVlxKeywords::IsSelfOrBelow(const QString& aKeywordId, const QString& anAncestorId) {
  // The climb normally ends at a missing parent, whose text is empty. The step limit ends it when
  // parents form a loop.
  const int limit = FDataTable->RecordCount() + 1;
  QString id = aKeywordId;
  for (int step = 0; step <= limit && !id.isEmpty(); ++step) {
    if (id == anAncestorId) return true;
    id = FieldOf(id, kKeywordParentField).Text();
  }
  return false;
}

// ---- creation, captions and deletion ----

QString TVlxKeywords::CreateKeyword() {
  return Frame<QString>(FormatTitle("CreateKeyword()"), QString(), [&] {
    Unfilter();
    // The new row is hung under the root keyword, so without that row nothing is created.
    if (!Exists(RootKeyword())) return QString();
    const QString id = CreateNewId(32);
    TMemDataTable& table = *FDataTable;
    table.Append();
    PostOrCancel(table, [&] {
      table.FieldByName(kCaptionField).SetAsString(VlxTranslate("New keyword"));
      table.FieldByName(kKeywordIdField).SetAsString(id);
      table.FieldByName(kKeywordParentField).SetAsString(RootKeyword());
    });
    // The row must be posted before this call, which looks the keyword up to find its siblings. If
    // the root already has a child "New keyword", the caption becomes "New keyword 1".
    SetKeywordCaption(id, VlxTranslate("New keyword"));
    return id;
  });
}

QString TVlxKeywords::GenerateUniqueCaption(const QString& aBaseCaption, const QString& aParentId,
                                            const QStringList& aFilteredItems) {
  // Tries the base first and then numbered forms until the filtered table is empty. The number is
  // added to the whole base, not put in place of its own: if "Part 3" is taken, the count starts
  // from 3 and the next candidate is "Part 3 4".
  return Frame<QString>(
      FormatTitle("GenerateUniqueCaption(%s, %s, LIST)", {aBaseCaption, aParentId}), aBaseCaption, [&] {
        TFilter rest;
        for (const QString& id : aFilteredItems)
          if (!id.isEmpty()) rest = rest && TFilter::NotEqual(kKeywordIdField, TValue(id));
        // An empty parent adds no condition, so the caption is then compared with rows at all
        // levels.
        if (!aParentId.isEmpty()) rest = rest && TFilter::Equal(kKeywordParentField, TValue(aParentId));
        QString base = rtl::Trim(aBaseCaption);
        if (base.isEmpty()) base = VlxTranslate("New keyword");
        // A base without a trailing number gives a negative value; raising it to 0 makes the first
        // numbered candidate end in 1.
        int n = std::max(GetTrailingNumber(aBaseCaption), 0);
        TMemDataTable& table = *FDataTable;
        // Each test replaces the table's filter and leaves it switched on, so a caller that needs
        // other rows afterwards must clear it.
        auto taken = [&](const QString& aCandidate) {
          table.SetFilter(TFilter::Equal(kCaptionField, TValue(aCandidate), dataset::foCaseInsensitive) && rest);
          table.SetFiltered(true);
          return !table.IsEmpty();
        };
        QString candidate = base;
        while (taken(candidate)) candidate = base + u' ' + QString::number(++n);
        return candidate;
      });
}

QString TVlxKeywords::SetKeywordCaption(const QString& aKeywordId, const QString& sNewCaption) {
  return Frame<QString>(FormatTitle("SetKeywordCaption(\"%s\", \"%s\")", {aKeywordId, sNewCaption}), QString(), [&] {
    Unfilter();
    if (!Exists(aKeywordId)) return QString();
    // The keyword's own id is excepted; otherwise giving it the caption it already has would add a
    // number to it.
    const QString caption =
        GenerateUniqueCaption(sNewCaption, FieldOf(aKeywordId, kKeywordParentField).Text(), {aKeywordId});
    // Locate has to see the whole table again after the search for a free caption has worked with
    // filters.
    Unfilter();
    TMemDataTable& table = *FDataTable;
    if (!table.Locate(kKeywordIdField, {TValue(aKeywordId)})) return QString();
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(kCaptionField).SetAsString(caption); });
    return FieldOf(aKeywordId, kCaptionField).Text();
  });
}

QString TVlxKeywords::GetKeywordCaption(const QString& aKeywordId) {
  return Quiet<QString>(QString(), [&] {
    Unfilter();
    return FieldOf(aKeywordId, kCaptionField).Text();
  });
}

QString TVlxKeywords::GetKeywordByCaption(const QString& aCaption, const QString& aParentId) {
  return Frame<QString>(FormatTitle("GetKeywordByCaption(%s, %s)", {aCaption, aParentId}), QString(), [&] {
    // Both sides are lowered before comparing, and spaces are not trimmed. If several children
    // match, the first in caption order is returned.
    const QString wanted = aCaption.toLower();
    QStringList captions;
    const QStringList ids = Children(aParentId.isEmpty() ? RootKeyword() : aParentId, &captions);
    for (qsizetype k = 0; k < ids.size(); ++k)
      if (captions[k].toLower() == wanted) return ids[k];
    return QString();
  });
}

bool TVlxKeywords::DeleteKeyword(const QString& aKeywordId) {
  return Frame<bool>(FormatTitle("DeleteKeyword(\"%s\")", {aKeywordId}), false, [&] {
    if (aKeywordId == RootKeyword()) return false;
    // Children is handed over as the way to find the rows below each keyword, so the deletion
    // reaches the whole subtree.
    return DeleteSubtree(*FDataTable, kKeywordIdField, aKeywordId, RootKeyword(),
                         [&](const QString& anId) { return Children(anId); });
  });
}

void TVlxKeywords::DeleteAllKeywords() {
  FrameVoid(FormatTitle("DeleteAllKeywords()"), [&] {
    TMemDataTable& table = *FDataTable;
    // The filter hides the root keyword from DeleteViewRows, so its row survives and new keywords
    // can still be created.
    table.SetFilter(TFilter::NotEqual(kKeywordIdField, TValue(RootKeyword())));
    table.SetFiltered(true);
    DeleteViewRows(table);
  });
}

// ---- navigation ----

QString TVlxKeywords::GetProjectKeyword() {
  return Quiet<QString>(QString(), [&] {
    Unfilter();
    return Exists(RootKeyword()) ? RootKeyword() : QString();
  });
}

QString TVlxKeywords::GetKeywordParent(const QString& aKeywordId) {
  return Quiet<QString>(QString(), [&] {
    Unfilter();
    return FieldOf(aKeywordId, kKeywordParentField).Text();
  });
}

// Counts the parents up to the one above the roots. For a child of the root, the root is the first
// parent and raises the level to 1, then its own parent ends the loop. The row count bounds the
// loop if parents form a ring.
int TVlxKeywords::GetKeywordLevel(const QString& aKeywordId) {
  return Quiet<int>(-1, [&] {
    Unfilter();
    if (!Exists(aKeywordId)) return -1;
    const int limit = FDataTable->RecordCount();
    int level = 0;
    QString parent = FieldOf(aKeywordId, kKeywordParentField).Text();
    // A parent that is not a row ends the walk as if it were the parent of the roots.
    while (parent != ParentOfRootKeywords() && level <= limit) {
      ++level;
      if (!Exists(parent)) break;
      parent = FieldOf(parent, kKeywordParentField).Text();
    }
    return level;
  });
}

int TVlxKeywords::GetKeywordDirectChildrenCount(const QString& aKeywordId) {
  return Quiet<int>(0, [&] {
    TMemDataTable& table = *FDataTable;
    // The children are counted as the rows left by a filter on the parent; no row is visited.
    table.SetFilter(TFilter::Equal(kKeywordParentField, TValue(aKeywordId)));
    table.SetFiltered(true);
    return table.RecordCount();
  });
}

TVlxKeywordsInfoArray TVlxKeywords::GetKeywordDirectChildrenList(const QString& aParentId) {
  return Quiet<TVlxKeywordsInfoArray>({}, [&] {
    TVlxKeywordsInfoArray list;
    QStringList captions;
    const QStringList ids = Children(aParentId, &captions);
    for (qsizetype k = 0; k < ids.size(); ++k) list.push_back({ids[k], captions[k], aParentId});
    return list;
  });
}

TVlxKeywordsInfoArray TVlxKeywords::GetKeywordList(bool aIncludingProjectKeyword) {
  return Quiet<TVlxKeywordsInfoArray>({}, [&] {
    // One pass over the rows, grouped by parent and sorted by caption as the table sorts them;
    // then the depth-first walk from the root keyword, each keyword once.
    Unfilter();
    TMemDataTable& table = *FDataTable;
    // The sort is dropped because the pass below needs all rows in no particular order; each group
    // of siblings is sorted in memory instead.
    if (!table.SortFieldNames().isEmpty()) table.Sort({});
    std::vector<TVlxKeywordsInfo> rows;
    QHash<QString, std::vector<int>> children;
    const int idField = table.FieldIndex(kKeywordIdField), parentField = table.FieldIndex(kKeywordParentField),
              captionField = table.FieldIndex(kCaptionField);
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back({table.AsString(idField), table.AsString(captionField), table.AsString(parentField)});
      // Groups hold positions in rows rather than pointers, as the vector may move its elements
      // while it grows.
      children[rows.back().ParentId].push_back(int(rows.size()) - 1);
    }
    for (std::vector<int>& group : children)
      std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
        return dataset::CompareValues(TValue(rows[size_t(a)].Caption), TValue(rows[size_t(b)].Caption), true) < 0;
      });
    const int count = int(rows.size());
    // The result has its full size from the start. Rows that the walk from the root does not reach
    // leave blank entries at the end: with five rows, one of them under a missing parent, the
    // fifth entry stays empty.
    TVlxKeywordsInfoArray list(size_t(std::max(0, aIncludingProjectKeyword ? count : count - 1)));
    size_t filled = 0;
    QSet<QString> seen;
    std::vector<int> stack;
    auto pushChildren = [&](const QString& aParent) {
      const auto it = children.constFind(aParent);
      if (it == children.constEnd()) return;
      // Siblings go on the stack in reverse so that the one with the lowest caption is taken off
      // first.
      for (auto c = it->rbegin(); c != it->rend(); ++c) stack.push_back(*c);
    };
    const QString root = RootKeyword();
    const auto rootRow =
        std::find_if(rows.begin(), rows.end(), [&](const TVlxKeywordsInfo& r) { return r.Id == root; });
    // Without a root row the walk has no start, and the list is returned with blank entries only.
    if (rootRow == rows.end()) return list;
    seen.insert(root);
    if (aIncludingProjectKeyword && filled < list.size()) list[filled++] = *rootRow;
    pushChildren(root);
    while (!stack.empty() && filled < list.size()) {
      const TVlxKeywordsInfo& row = rows[size_t(stack.back())];
      stack.pop_back();
      // An id that occurs twice, or a loop of parents, would otherwise put the same keyword in the
      // list again.
      if (seen.contains(row.Id)) continue;
      seen.insert(row.Id);
      list[filled++] = row;
      pushChildren(row.Id);
    }
    return list;
  });
}

QString TVlxKeywords::GetKeywordNextSibbling(const QString& aKeywordId) {
  return Quiet<QString>(QString(), [&] {
    Unfilter();
    if (!Exists(aKeywordId)) return QString();
    // The parent's children are read in caption order, so a rename can change which keyword comes
    // next.
    const QStringList siblings = Children(FieldOf(aKeywordId, kKeywordParentField).Text());
    const qsizetype k = siblings.indexOf(aKeywordId);
    return k >= 0 && k + 1 < siblings.size() ? siblings[k + 1] : QString();
  });
}

QString TVlxKeywords::GetKeywordPreviousSibbling(const QString& aKeywordId) {
  return Quiet<QString>(QString(), [&] {
    Unfilter();
    if (!Exists(aKeywordId)) return QString();
    const QStringList siblings = Children(FieldOf(aKeywordId, kKeywordParentField).Text());
    const qsizetype k = siblings.indexOf(aKeywordId);
    return k > 0 ? siblings[k - 1] : QString();
  });
}

// Depth-first order: the first child, else the next sibling, else the next sibling of the nearest
// ancestor that has one. With A1 as the only child of A, and B after A, the step from A1 finds
// nothing beside it, climbs to A and returns B.
QString TVlxKeywords::GetKeywordNext(const QString& aKeywordId) {
  return Quiet<QString>(QString(), [&] {
    const QStringList children = Children(aKeywordId);
    if (!children.isEmpty()) return children.front();
    const QString sibling = GetKeywordNextSibbling(aKeywordId);
    if (!sibling.isEmpty()) return sibling;
    Unfilter();
    const int limit = FDataTable->RecordCount();
    QString ancestor = FieldOf(aKeywordId, kKeywordParentField).Text();
    for (int step = 0; step <= limit && !ancestor.isEmpty(); ++step) {
      // The climb stops at the root so that the walk does not leave its tree; an empty result
      // marks the end.
      if (ancestor == RootKeyword() || ancestor == ParentOfRootKeywords()) break;
      const QString next = GetKeywordNextSibbling(ancestor);
      if (!next.isEmpty()) return next;
      Unfilter();
      ancestor = FieldOf(ancestor, kKeywordParentField).Text();
    }
    return QString();
  });
}

// ---- moves ----

bool TVlxKeywords::MoveKeyword(const QString& aKeywordId, const QString& aReferencedKeywordId,
                               TVlxKeywordsAttachMode oAttachMode) {
  return Frame<bool>(FormatTitle("MoveKeyword(%s, %s, ATTACH_MODE)", {aKeywordId, aReferencedKeywordId}), false, [&] {
    Unfilter();
    // The reference must be an existing row; otherwise the moved keyword would hang from a parent
    // that the walk from the root cannot reach.
    if (aKeywordId == RootKeyword() || !Exists(aKeywordId) || !Exists(aReferencedKeywordId)) return false;
    switch (oAttachMode) {
      case vkamAddChild:
      case vkamAddChildFirst: {
        // The new parent must lie outside the keyword's own subtree.
        if (IsSelfOrBelow(aReferencedKeywordId, aKeywordId)) return false;
        const QString caption =
            GenerateUniqueCaption(FieldOf(aKeywordId, kCaptionField).Text(), aReferencedKeywordId, {aKeywordId});
        Unfilter();
        TMemDataTable& table = *FDataTable;
        if (!table.Locate(kKeywordIdField, {TValue(aKeywordId)})) return false;
        table.Edit();
        // Caption and parent are written in one post, so no state is stored in which the keyword
        // has moved but still shares a caption.
        PostOrCancel(table, [&] {
          table.FieldByName(kCaptionField).SetAsString(caption);
          table.FieldByName(kKeywordParentField).SetAsString(aReferencedKeywordId);
        });
        return true;
      }
      case vkamAdd:
      case vkamAddFirst:
      case vkamInsert: {
        // A place beside the root would lie outside the tree.
        if (aReferencedKeywordId == RootKeyword()) return false;
        const QString parent = FieldOf(aReferencedKeywordId, kKeywordParentField).Text();
        // Being a sibling means being a child of the reference's parent, so the call repeats with
        // that parent, and the subtree check and the unique caption are applied there.
        return !parent.isEmpty() && MoveKeyword(aKeywordId, parent, vkamAddChild);
      }
    }
    return false;
  });
}

bool TVlxKeywords::MoveKeywordLeft(const QString& aKeywordId) {
  return Frame<bool>(FormatTitle("MoveKeywordLeft(%s)", {aKeywordId}), false, [&] {
    Unfilter();
    if (aKeywordId == RootKeyword()) return false;
    const QString parent = FieldOf(aKeywordId, kKeywordParentField).Text();
    // A keyword directly under the root cannot go further left. Deeper ones become siblings of
    // their present parent, at the place their caption gives.
    if (parent.isEmpty() || parent == RootKeyword()) return false;
    return MoveKeyword(aKeywordId, parent, vkamAdd);
  });
}

bool TVlxKeywords::MoveKeywordRight(const QString& aKeywordId) {
  return Frame<bool>(FormatTitle("MoveKeywordRight(%s)", {aKeywordId}), false, [&] {
    // The keyword goes under the sibling just before it in caption order: of A, B and C, moving B
    // right puts it under A, while A has none before it and stays.
    const QString previous = GetKeywordPreviousSibbling(aKeywordId);
    if (previous.isEmpty() || previous == RootKeyword()) return false;
    return MoveKeyword(aKeywordId, previous, vkamAddChild);
  });
}

}  // namespace vlx::data
