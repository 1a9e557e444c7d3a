// Tags of topics and builds: TVlxTags over the API clone of "tags" (custom tags), TVlxTopicsTags
// over "topics_tags", TVlxBuildsTags over "builds_tags", and TVlxBuildsTagsEx (no table), which
// answers whether a build includes a topic by their tags and keeps the condition lists of the
// content editor. The start-up loader makes one of each and frees them; scripts see them as
// VlxTags, VlxTopicsTags, VlxBuildsTags and VlxBuildsTagsEx.
//
// A tag is a name. The eight system tags (the build kinds) exist in every project without rows;
// custom tags are rows of "tags"; the link tables hold the tag's name, not an id. A build includes
// a topic when the topic has no tag, or one of its tags is one of the build's tags or its kind.
//
// Every table operation runs in the frame of TVlxFuncBase (no project open: the empty result;
// cursor, filter and sort put back) and logs a failure under "<class>.<operation>(\"arg\", ...)"
// before raising it again; a failed append is cancelled first. Filters by id compare exactly.
// Deleting a custom tag also deletes the links that name it (any letter case), so no link is
// left that could hide a topic from every build. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "data/func/func_base.h"

namespace vlx::data {

// "chm", "code", "epub", "html", "mobi", "pdf", "qthelp", "word".
const QStringList& SystemTags();

// A tag list: sorted ignoring case, an item equal to one already present (ignoring case) left
// out. Returns the new list.
QStringList TagList(const QStringList& aItems);

class TVlxTags : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxTags)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // The trimmed name when the tag exists (ignoring case) or was created; "" for a blank name or a
  // system tag.
  QString CreateTag(const QString& aTagName);
  // Also removes the tag's rows of topics_tags and builds_tags (through the session's link objects).
  void DeleteCustomTag(const QString& aTagName);
  void DeleteAllCustomTags();
  // Custom tags with the filter off, plus 8 when asked; 0 with no project open.
  int GetTagCount(bool doIncludeSystemTags);
  QStringList GetTagListAll();
  QStringList GetTagListCustom();
  QStringList GetTagListSystem();
  // Trimmed, compared ignoring case.
  bool IsSystemTag(const QString& aTagName);
  // Whether aTagName is a system tag or a custom tag (ignoring case, not trimmed).
  bool TagExists(const QString& aTagName);

 private:
  void DeleteLinksOfTag(const QString& aStoredName);
};

// The common work of the two link objects; anItemField is "idtopic" or "idbuild".
class TVlxItemsTagsBase : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxItemsTagsBase)
 public:
  TVlxItemsTagsBase(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable, QString anItemField);

  // Deletes every link whose tag name equals aTagName ignoring case (a deleted custom tag).
  void DeleteLinksOfTag(const QString& aTagName);

 protected:
  bool AreAssociated(const QString& anOperation, const QString& anItemId, const QString& aTagName);
  // anItemExists answers whether the item may be linked (runs inside the frame).
  bool Associate(const QString& anOperation, const QString& anItemId, const QString& aTagName,
                 const std::function<bool()>& anItemExists);
  // aTagName matched ignoring case.
  bool DissociateItemFromTag(const QString& anOperation, const QString& anItemId, const QString& aTagName);
  void DissociateAllFor(const QString& anOperation, const QString& aField, const QString& aValue);
  // The other field of the rows whose aField equals aValue, in table order.
  QStringList ValuesWhere(const QString& anOperation, const QString& aField, const QString& aValue,
                          const QString& aResultField);

  const QString FItemField;
};

class TVlxTopicsTags : public TVlxItemsTagsBase {
  VLX_CLASS_NAME(TVlxTopicsTags)
 public:
  explicit TVlxTopicsTags(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);

  bool AreTopicAndTagAssociated(const QString& aTopicId, const QString& aTagName);
  // False for the root topic, an unknown topic (VlxTopics' table) or an unknown tag; true when
  // linked, also when the link existed. The caller's texts are stored untrimmed.
  bool AssociateTopicWithTag(const QString& aTopicId, const QString& aTagName);
  void DissociateAllForTag(const QString& aTagName);
  void DissociateAllForTopic(const QString& aTopicId);
  bool DissociateTopicFromTag(const QString& aTopicId, const QString& aTagName);
  QStringList GetTagsAssociatedWithTopic(const QString& aTopicId);
  QStringList GetTopicsAssociatedWithTag(const QString& aTagName);
};

class TVlxBuildsTags : public TVlxItemsTagsBase {
  VLX_CLASS_NAME(TVlxBuildsTags)
 public:
  explicit TVlxBuildsTags(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);

  bool AreBuildAndTagAssociated(const QString& aBuildId, const QString& aTagName);
  // False for an unknown build (VlxBuilds' table) or an unknown tag.
  bool AssociateBuildWithTag(const QString& aBuildId, const QString& aTagName);
  void DissociateAllForTag(const QString& aTagName);
  void DissociateAllForBuild(const QString& aBuildId);
  bool DissociateBuildFromTag(const QString& aBuildId, const QString& aTagName);
  QStringList GetTagsAssociatedWithBuild(const QString& aBuildId);
  QStringList GetBuildsAssociatedWithTag(const QString& aTagName);
};

// Works through its session's tags, link and builds objects; a missing one counts as empty.
class TVlxBuildsTagsEx {
 public:
  static QString StaticClassName() { return QStringLiteral("TVlxBuildsTagsEx"); }
  explicit TVlxBuildsTagsEx(TVlxDataSession& aSession) : FSession(aSession) {}
  virtual ~TVlxBuildsTagsEx() = default;
  TVlxDataSession& Session() const { return FSession; }
  virtual QString ClassName() const { return StaticClassName(); }

  bool IsTopicIncludedInBuild(const QString& aTopicId, const QString& aBuildId);
  // Null lists: nothing happens (false where a result is due).
  // Adds a known tag (not trimmed) in upper case unless the list holds it (ignoring case).
  void ConditionAdd(const QString& aCondition, QStringList* aConditionList);
  bool ConditionRemove(const QString& aCondition, QStringList* aConditionList);
  // The known tags the list does not hold, sorted, with their stored letter case.
  void ConditionInvert(QStringList* aConditionList);
  // Every known tag.
  void ConditionReset(QStringList* aConditionList);

 private:
  TVlxDataSession& FSession;
};

}  // namespace vlx::data
