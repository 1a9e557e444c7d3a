/*
 * Each table operation here is a lambda handed to Frame or FrameVoid, together with the value to
 * return when no project is open. The public methods of the two link classes supply an operation
 * title, a field name and, for association, an existence check; TVlxItemsTagsBase does the work on
 * the table. TVlxTags reaches both link objects through the session when a custom tag is deleted,
 * and association asks TVlxTags in turn whether a tag exists, so a tag has to be created before it
 * can be linked. TVlxBuildsTagsEx reads the same objects to compare topic tags with build tags,
 * and edits condition lists that the caller owns.
 */
#include "data/tagsstatus/func_tags.h"

#include <algorithm>

#include "data/builds/func_builds.h"
#include "data/func/func_edit_p.h"
#include "data/func/func_links_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "platform/rtl/strings.h"

namespace vlx::data {

using dataset::foCaseInsensitive;
using dataset::loCaseInsensitive;
using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kNameField = QStringLiteral("name");
const QString kTagNameField = QStringLiteral("tagName");

}  // namespace

const QStringList& SystemTags() {
  // Built at the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const QStringList tags = {QStringLiteral("chm"),    QStringLiteral("code"), QStringLiteral("epub"),
                                   QStringLiteral("html"),   QStringLiteral("mobi"), QStringLiteral("pdf"),
                                   QStringLiteral("qthelp"), QStringLiteral("word")};
  return tags;
}

// Inserts each item at its sorted place, and the first spelling of a name wins. For {"pdf",
// "Beta", "PDF"} the list grows to {"pdf"}, then {"Beta", "pdf"}; "PDF" meets "pdf" and is
// skipped.
QStringList TagList(const QStringList& aItems) {
  QStringList list;
  for (const QString& item : aItems) {
    // The binary search needs the list sorted by this same comparison, which the insertion below
    // maintains. An equal item can then only stand at the position found, so one check is enough.
    const auto at = std::lower_bound(list.begin(), list.end(), item,
                                     [](const QString& a, const QString& b) { return rtl::AnsiCompareText(a, b) < 0; });
    if (at != list.end() && rtl::AnsiCompareText(*at, item) == 0) continue;
    list.insert(at, item);
  }
  return list;
}

// Leaves its filter set on the table, so it has to run inside a frame, which puts the caller's
// filter back. The filter is set before it is switched on, so an earlier filter is never the one
// that picks the rows to delete.
void DeleteFiltered(TMemDataTable& aTable, const TFilter& aFilter) {
  aTable.SetFilter(aFilter);
  aTable.SetFiltered(true);
  DeleteViewRows(aTable);
}

// Also changes filter and cursor and relies on the caller's frame to restore them.
QStringList FilteredValues(TMemDataTable& aTable, const QString& aField, const QString& aValue,
                           const QString& aResultField) {
  aTable.SetFilter(TFilter::Equal(aField, TValue(aValue)));
  aTable.SetFiltered(true);
  QStringList values;
  values.reserve(aTable.RecordCount());
  // Looked up once before the loop, so the rows are read by index and not by name.
  const int field = aTable.FieldIndex(aResultField);
  for (aTable.First(); !aTable.Eof(); aTable.Next()) values << aTable.AsString(field);
  return values;
}

// ---- TVlxTags ----

bool TVlxTags::IsSystemTag(const QString& aTagName) {
  // Works on the fixed list alone, without a frame, so it answers even with no project open. " PDF
  // " is trimmed and then matches "pdf".
  const QString name = rtl::Trim(aTagName);
  return std::any_of(SystemTags().begin(), SystemTags().end(),
                     [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
}

bool TVlxTags::TagExists(const QString& aTagName) {
  // With no project open the frame returns false here even for a system tag. Otherwise a system
  // tag is accepted before the table is searched, since it has no row there.
  return Frame<bool>(Title(QStringLiteral("TagExists"), {aTagName}), false, [&] {
    return IsSystemTag(aTagName) || FDataTable->Locate(kNameField, {TValue(aTagName)}, loCaseInsensitive);
  });
}

QString TVlxTags::CreateTag(const QString& aTagName) {
  return Frame<QString>(Title(QStringLiteral("CreateTag"), {aTagName}), QString(), [&] {
    const QString name = rtl::Trim(aTagName);
    // Refusing system names keeps them out of the rows made here, so GetTagCount can add the two
    // counts without counting a name twice.
    if (name.isEmpty() || IsSystemTag(name)) return QString();
    TMemDataTable& table = *FDataTable;
    // An existing tag gives back the caller's trimmed spelling, not the stored one: with "Beta"
    // stored, " BETA " returns "BETA" and the row stays as it is.
    if (table.Locate(kNameField, {TValue(name)}, loCaseInsensitive)) return name;
    table.Append();
    PostOrCancel(table, [&] { table.FieldByName(kNameField).SetAsString(name); });
    return name;
  });
}

void TVlxTags::DeleteLinksOfTag(const QString& aStoredName) {
  // Either link object may be absent from the session. Each call runs in its own frame on its own
  // table, so the cursor of the tags table is not involved.
  if (Session().VlxTopicsTags) Session().VlxTopicsTags->DeleteLinksOfTag(aStoredName);
  if (Session().VlxBuildsTags) Session().VlxBuildsTags->DeleteLinksOfTag(aStoredName);
}

void TVlxTags::DeleteCustomTag(const QString& aTagName) {
  FrameVoid(Title(QStringLiteral("DeleteCustomTag"), {aTagName}), [&] {
    const QString name = rtl::Trim(aTagName);
    if (name.isEmpty()) return;
    TMemDataTable& table = *FDataTable;
    if (!table.Locate(kNameField, {TValue(name)}, loCaseInsensitive)) return;
    // The stored name has to be read before the deletion, while the cursor is still on the row.
    // The links go after the row, so a deletion that raises leaves them in place.
    const QString stored = table.AsString(table.FieldIndex(kNameField));
    table.Delete();
    DeleteLinksOfTag(stored);
  });
}

void TVlxTags::DeleteAllCustomTags() {
  FrameVoid(Title(QStringLiteral("DeleteAllCustomTags")), [&] {
    TMemDataTable& table = *FDataTable;
    const int nameField = table.FieldIndex(kNameField);
    // Each delete removes a row of the view or raises, so the loop ends.
    table.First();
    while (!table.IsEmpty() && !table.Eof()) {
      const QString stored = table.AsString(nameField);
      // There is no Next() in this loop: it relies on Delete leaving the cursor on a remaining
      // row.
      table.Delete();
      DeleteLinksOfTag(stored);
    }
  });
}

int TVlxTags::GetTagCount(bool doIncludeSystemTags) {
  return Frame<int>(Title(QStringLiteral("GetTagCount")), 0, [&] {
    // A filter set by the caller would lower the count, so it is switched off and the frame
    // restores it. Three custom tags give 3, or 11 with the system tags.
    FDataTable->SetFiltered(false);
    return FDataTable->RecordCount() + (doIncludeSystemTags ? int(SystemTags().size()) : 0);
  });
}

QStringList TVlxTags::GetTagListSystem() { return TagList(SystemTags()); }

QStringList TVlxTags::GetTagListCustom() {
  return Frame<QStringList>(Title(QStringLiteral("GetTagListCustom")), QStringList(), [&] {
    TMemDataTable& table = *FDataTable;
    QStringList names;
    const int nameField = table.FieldIndex(kNameField);
    for (table.First(); !table.Eof(); table.Next()) names << table.AsString(nameField);
    return TagList(names);
  });
}

QStringList TVlxTags::GetTagListAll() {
  return Frame<QStringList>(Title(QStringLiteral("GetTagListAll")), QStringList(), [&] {
    // System tags go in first, so TagList keeps their spelling if a row holds the same name in
    // another letter case. With no project open the result is empty, without even the system tags.
    QStringList names = SystemTags();
    const int nameField = FDataTable->FieldIndex(kNameField);
    for (FDataTable->First(); !FDataTable->Eof(); FDataTable->Next()) names << FDataTable->AsString(nameField);
    return TagList(names);
  });
}

// ---- link tables ----

TVlxItemsTagsBase::TVlxItemsTagsBase(TVlxDataSession& aSession, TMemDataTable* aDataTable, QString anItemField)
    : TVlxFuncBase(aSession, aDataTable), FItemField(std::move(anItemField)) {}

bool TVlxItemsTagsBase::AreAssociated(const QString& anOperation, const QString& anItemId, const QString& aTagName) {
  return Frame<bool>(Title(anOperation, {anItemId, aTagName}), false, [&] {
    // The field list becomes "idtopic;tagName" or "idbuild;tagName"; the values must follow in the
    // same order.
    return FDataTable->Locate(FItemField + u';' + kTagNameField, {TValue(anItemId), TValue(aTagName)},
                              loCaseInsensitive);
  });
}

bool TVlxItemsTagsBase::Associate(const QString& anOperation, const QString& anItemId, const QString& aTagName,
                                  const std::function<bool()>& anItemExists) {
  return Frame<bool>(Title(anOperation, {anItemId, aTagName}), false, [&] {
    // Both checks come before the append, so a refused item or tag leaves the table unchanged.
    // TagExists works on the tags table in a frame of its own.
    if (!anItemExists()) return false;
    if (!Session().VlxTags || !Session().VlxTags->TagExists(aTagName)) return false;
    TMemDataTable& table = *FDataTable;
    // A link that differs only in letter case counts as present, which keeps a repeated
    // association from adding a second row.
    if (table.Locate(FItemField + u';' + kTagNameField, {TValue(anItemId), TValue(aTagName)}, loCaseInsensitive))
      return true;
    table.Append();
    PostOrCancel(table, [&] {
      table.FieldByName(FItemField).SetAsString(anItemId);
      table.FieldByName(kTagNameField).SetAsString(aTagName);
    });
    return true;
  });
}

bool TVlxItemsTagsBase::DissociateItemFromTag(const QString& anOperation, const QString& anItemId,
                                              const QString& aTagName) {
  return Frame<bool>(Title(anOperation, {anItemId, aTagName}), false, [&] {
    // The tag matches ignoring case, as association does, so any link it found goes.
    DeleteFiltered(*FDataTable, TFilter::Equal(FItemField, TValue(anItemId)) &&
                                    TFilter::Equal(kTagNameField, TValue(aTagName), foCaseInsensitive));
    // True means the operation ran, not that a link was found; false comes only from the frame
    // when no project is open.
    return true;
  });
}

void TVlxItemsTagsBase::DissociateAllFor(const QString& anOperation, const QString& aField, const QString& aValue) {
  // Compares exactly, whichever field is given; DeleteLinksOfTag is the variant that ignores
  // letter case.
  FrameVoid(Title(anOperation, {aValue}), [&] { DeleteFiltered(*FDataTable, TFilter::Equal(aField, TValue(aValue))); });
}

void TVlxItemsTagsBase::DeleteLinksOfTag(const QString& aTagName) {
  FrameVoid(Title(QStringLiteral("DeleteLinksOfTag"), {aTagName}),
            [&] { DeleteFiltered(*FDataTable, TFilter::Equal(kTagNameField, TValue(aTagName), foCaseInsensitive)); });
}

// Serves both directions: with the item field as aField it lists an item's tags, with the tag
// field it lists the items of a tag.
QStringList TVlxItemsTagsBase::ValuesWhere(const QString& anOperation, const QString& aField, const QString& aValue,
                                           const QString& aResultField) {
  return Frame<QStringList>(Title(anOperation, {aValue}), QStringList(),
                            [&] { return FilteredValues(*FDataTable, aField, aValue, aResultField); });
}

TVlxTopicsTags::TVlxTopicsTags(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxItemsTagsBase(aSession, aDataTable, QStringLiteral("idtopic")) {}

bool TVlxTopicsTags::AreTopicAndTagAssociated(const QString& aTopicId, const QString& aTagName) {
  return AreAssociated(QStringLiteral("AreTopicAndTagAssociated"), aTopicId, aTagName);
}

bool TVlxTopicsTags::AssociateTopicWithTag(const QString& aTopicId, const QString& aTagName) {
  return Associate(QStringLiteral("AssociateTopicWithTag"), aTopicId, aTagName, [&] {
    // The root topic is in every build whatever its tags, so a link for it would have no effect.
    if (aTopicId == QString::fromUtf16(RootTopicId)) return false;
    TMemDataTable* topics = Session().VlxTopics ? Session().VlxTopics->DataTable() : nullptr;
    // The key is "idtopics" in the topics table but "idtopic" in the link table. Builds differ in
    // the same way, "idbuilds" against "idbuild".
    return RowExists(topics, QStringLiteral("idtopics"), aTopicId);
  });
}

void TVlxTopicsTags::DissociateAllForTag(const QString& aTagName) {
  DissociateAllFor(QStringLiteral("DissociateAllForTag"), kTagNameField, aTagName);
}

void TVlxTopicsTags::DissociateAllForTopic(const QString& aTopicId) {
  DissociateAllFor(QStringLiteral("DissociateAllForTopic"), FItemField, aTopicId);
}

bool TVlxTopicsTags::DissociateTopicFromTag(const QString& aTopicId, const QString& aTagName) {
  return DissociateItemFromTag(QStringLiteral("DissociateTopicFromTag"), aTopicId, aTagName);
}

QStringList TVlxTopicsTags::GetTagsAssociatedWithTopic(const QString& aTopicId) {
  return ValuesWhere(QStringLiteral("GetTagsAssociatedWithTopic"), FItemField, aTopicId, kTagNameField);
}

QStringList TVlxTopicsTags::GetTopicsAssociatedWithTag(const QString& aTagName) {
  return ValuesWhere(QStringLiteral("GetTopicsAssociatedWithTag"), kTagNameField, aTagName, FItemField);
}

TVlxBuildsTags::TVlxBuildsTags(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxItemsTagsBase(aSession, aDataTable, QStringLiteral("idbuild")) {}

bool TVlxBuildsTags::AreBuildAndTagAssociated(const QString& aBuildId, const QString& aTagName) {
  return AreAssociated(QStringLiteral("AreBuildAndTagAssociated"), aBuildId, aTagName);
}

bool TVlxBuildsTags::AssociateBuildWithTag(const QString& aBuildId, const QString& aTagName) {
  return Associate(QStringLiteral("AssociateBuildWithTag"), aBuildId, aTagName, [&] {
    TMemDataTable* builds = Session().VlxBuilds ? Session().VlxBuilds->DataTable() : nullptr;
    return RowExists(builds, QStringLiteral("idbuilds"), aBuildId);
  });
}

void TVlxBuildsTags::DissociateAllForTag(const QString& aTagName) {
  DissociateAllFor(QStringLiteral("DissociateAllForTag"), kTagNameField, aTagName);
}

void TVlxBuildsTags::DissociateAllForBuild(const QString& aBuildId) {
  DissociateAllFor(QStringLiteral("DissociateAllForBuild"), FItemField, aBuildId);
}

bool TVlxBuildsTags::DissociateBuildFromTag(const QString& aBuildId, const QString& aTagName) {
  return DissociateItemFromTag(QStringLiteral("DissociateBuildFromTag"), aBuildId, aTagName);
}

QStringList TVlxBuildsTags::GetTagsAssociatedWithBuild(const QString& aBuildId) {
  return ValuesWhere(QStringLiteral("GetTagsAssociatedWithBuild"), FItemField, aBuildId, kTagNameField);
}

QStringList TVlxBuildsTags::GetBuildsAssociatedWithTag(const QString& aTagName) {
  return ValuesWhere(QStringLiteral("GetBuildsAssociatedWithTag"), kTagNameField, aTagName, FItemField);
}

// ---- TVlxBuildsTagsEx ----

bool TVlxBuildsTagsEx::IsTopicIncludedInBuild(const QString& aTopicId, const QString& aBuildId) {
  if (aTopicId == QString::fromUtf16(RootTopicId)) return true;
  // A topic without tags is in every build: the build's tags are not read for it.
  const QStringList topicTags =
      Session().VlxTopicsTags ? Session().VlxTopicsTags->GetTagsAssociatedWithTopic(aTopicId) : QStringList();
  // An absent link object also gives an empty list, so the topic then counts as untagged and is
  // included.
  if (topicTags.isEmpty()) return true;
  QStringList buildTags =
      Session().VlxBuildsTags ? Session().VlxBuildsTags->GetTagsAssociatedWithBuild(aBuildId) : QStringList();
  // The build's kind joins its tags, so a system tag on a topic matches without any row in
  // builds_tags. A topic tagged "pdf" is in a build of kind "PDF" even if that build's only tag is
  // "internal".
  buildTags << (Session().VlxBuilds ? Session().VlxBuilds->GetBuildKind(aBuildId) : QString());
  for (const QString& t : topicTags)
    for (const QString& b : buildTags)
      if (rtl::SameText(t, b)) return true;
  // A tagged topic that shares no name with the build is left out.
  return false;
}

namespace {

// Without a tags object the system tags still count as known; with one but no project open,
// GetTagListAll returns nothing and no tag is known.
QStringList KnownTags(const TVlxDataSession& aSession) {
  return aSession.VlxTags ? aSession.VlxTags->GetTagListAll() : TagList(SystemTags());
}

bool ListHolds(const QStringList& aList, const QString& anItem) { return aList.contains(anItem, Qt::CaseInsensitive); }

}  // namespace

void TVlxBuildsTagsEx::ConditionAdd(const QString& aCondition, QStringList* aConditionList) {
  if (!aConditionList) return;
  // With {"PDF"} in the list, adding "pdf" changes nothing, adding "html" appends "HTML", and a
  // name that is not a known tag is ignored.
  if (!ListHolds(KnownTags(Session()), aCondition) || ListHolds(*aConditionList, aCondition)) return;
  aConditionList->append(rtl::AnsiUpperCase(aCondition));
}

bool TVlxBuildsTagsEx::ConditionRemove(const QString& aCondition, QStringList* aConditionList) {
  if (!aConditionList) return false;
  const QString condition = rtl::AnsiUpperCase(aCondition);
  qsizetype found = -1;
  // Stops at the first match, so one call removes one entry. Known tags are not consulted, so a
  // condition whose tag has since been deleted can still be removed.
  for (qsizetype i = 0; i < aConditionList->size() && found < 0; ++i)
    if (aConditionList->at(i).compare(condition, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) return false;
  aConditionList->removeAt(found);
  return true;
}

void TVlxBuildsTagsEx::ConditionInvert(QStringList* aConditionList) {
  if (!aConditionList) return;
  // Collected separately because the caller's list is still being read. With only the system tags
  // known, {"PDF", "HTML"} becomes chm, code, epub, mobi, qthelp, word. Entries that are not known
  // tags disappear, so inverting twice does not bring them back.
  QStringList remaining;
  for (const QString& tag : KnownTags(Session()))
    if (!ListHolds(*aConditionList, tag)) remaining << tag;
  *aConditionList = remaining;
}

void TVlxBuildsTagsEx::ConditionReset(QStringList* aConditionList) {
  // The old content is replaced as a whole, and the names keep their stored letter case, unlike
  // those ConditionAdd appends.
  if (!aConditionList) return;
  *aConditionList = KnownTags(Session());
}

}  // namespace vlx::data
