// The index keywords (TVlxKeywords, over the API clone of "tbl_keywords"): a tree under the root
// keyword whose siblings are ordered by caption (letter case first ignored, then not) and never
// share a caption ignoring case. Operations run in the business-object frame (func_base.h): the
// clone's cursor, filter and sort are as before afterwards, and without an open table each
// answers its empty result. Changing operations log a failure under
// "TVlxKeywords.<operation>(<arguments>)" and raise it again; reads raise without logging.
// Upward walks are bounded by the row count; a move into the keyword's own subtree is refused.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/func/func_tree_base.h"

namespace vlx::data {

struct TVlxKeywordsInfo {
  QString Id;
  QString Caption;
  QString ParentId;
};
using TVlxKeywordsInfoArray = std::vector<TVlxKeywordsInfo>;

// Siblings are sorted by caption, so 0, 1 and 4 all make a sibling of the reference and 2 and 3
// a child of it.
enum TVlxKeywordsAttachMode : int {
  vkamAdd = 0,
  vkamAddFirst = 1,
  vkamAddChild = 2,
  vkamAddChildFirst = 3,
  vkamInsert = 4
};

class TVlxKeywords : public TVlxTreeFuncBase {
  VLX_CLASS_NAME(TVlxKeywords)
 public:
  using TVlxTreeFuncBase::TVlxTreeFuncBase;

  // A new keyword under the root keyword captioned "New keyword" (or "New keyword 1", ...,
  // whichever is free there first); '' without a root keyword.
  QString CreateKeyword();
  // The keyword and its descendants; false for the root keyword, an unknown id or a failed
  // deletion, which stops the rest. Links to topics are not touched.
  bool DeleteKeyword(const QString& aKeywordId);
  void DeleteAllKeywords();
  // A caption free (ignoring case) among the children of aParentId (all rows when empty), not
  // counting aFilteredItems: the trimmed base ("New keyword" when empty), then the base, a space
  // and a number counted up from the base's trailing number. The base unchanged without a table.
  QString GenerateUniqueCaption(const QString& aBaseCaption, const QString& aParentId,
                                const QStringList& aFilteredItems);
  // Renames, made unique among the siblings; the caption stored after the post ('' when the
  // keyword does not exist).
  QString SetKeywordCaption(const QString& aKeywordId, const QString& sNewCaption);
  QString GetKeywordCaption(const QString& aKeywordId);
  // The child of aParentId (the root keyword when empty) with that caption, ignoring case.
  QString GetKeywordByCaption(const QString& aCaption, const QString& aParentId);
  QString GetProjectKeyword();
  QString GetKeywordParent(const QString& aKeywordId);
  // 0 for the root keyword; -1 for an unknown id.
  int GetKeywordLevel(const QString& aKeywordId);
  int GetKeywordDirectChildrenCount(const QString& aKeywordId);
  TVlxKeywordsInfoArray GetKeywordDirectChildrenList(const QString& aParentId);
  // Depth first, sized to the row count (one less without the root keyword).
  TVlxKeywordsInfoArray GetKeywordList(bool aIncludingProjectKeyword);
  QString GetKeywordNext(const QString& aKeywordId);
  QString GetKeywordNextSibbling(const QString& aKeywordId);
  QString GetKeywordPreviousSibbling(const QString& aKeywordId);
  // False for the root keyword, an unknown keyword or reference, a mode above 4, or a place in
  // the keyword's own subtree; the caption is made unique under the new parent.
  bool MoveKeyword(const QString& aKeywordId, const QString& aReferencedKeywordId, TVlxKeywordsAttachMode oAttachMode);
  bool MoveKeywordLeft(const QString& aKeywordId);
  bool MoveKeywordRight(const QString& aKeywordId);

 private:
  // The keyword's field; null when the keyword does not exist.
  dataset::TValue FieldOf(const QString& aKeywordId, const QString& aField);
  bool Exists(const QString& aKeywordId) { return !FieldOf(aKeywordId, QStringLiteral("idkeywords")).IsNull(); }
  // The children of aParentId sorted by caption: ids, and captions in the same order.
  QStringList Children(const QString& aParentId, QStringList* aCaptions = nullptr);
  bool IsSelfOrBelow(const QString& aKeywordId, const QString& anAncestorId);
};

}  // namespace vlx::data
