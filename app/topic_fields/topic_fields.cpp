/*
 * Serves the current topic's settings from the session's business objects, keeping only the topic
 * id and a copy of its tags between calls. SetCurrentTopic stores the id that Values and the edits
 * of a single topic go by, and HasTopic guards their access to the topic store. Values reads the
 * store anew at each call, while the tags are replaced only in RefreshTags, so a tag changed
 * elsewhere shows after the next refresh. SetIconIndex works on the ids it is given, not on the
 * current topic.
 */
#include "app/topic_fields/topic_fields.h"

#include "app/commands/project_commands.h"
#include "data/connection/data_connection.h"
#include "data/fixed_ids.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "services/messages.h"

namespace vlx::app {

namespace {

// Callers send this before they write, so that no tree edit is still open over data that is about
// to change.
void CancelTocEdit() { services::SendMessageToAllForms(CMsgCancelEditToc, 0, 0); }

// A number field as the ribbon reads it: unknown topics (-1) count as 0.
int AtLeastZero(int aValue) { return aValue < 0 ? 0 : aValue; }

}  // namespace

// Index 0 (the root) and -1 (not found) both fall through to the plain count: (3, 12) gives "Topic
// : 3 of 12", (0, 12) gives "Topics : 12".
QString TopicCounterCaption(int aTopicIndex, int aCount) {
  if (aTopicIndex > 0) return QStringLiteral("Topic : %1 of %2").arg(aTopicIndex).arg(aCount);
  return QStringLiteral("Topics : %1").arg(aCount);
}

TVlxTopicFields::TVlxTopicFields(data::TVlxDataSession& aSession) : FSession(aSession) {}

// A true result lets callers use VlxTopics without a null test; it says nothing about the tag and
// status objects, which need their own tests.
bool TVlxTopicFields::HasTopic() const {
  return !FTopicId.isEmpty() && FSession.VlxProjects && FSession.VlxProjects->GetProjectIsOpen() && FSession.VlxTopics;
}

// The id must be stored first, because RefreshTags reads it.
void TVlxTopicFields::SetCurrentTopic(const QString& aTopicId) {
  FTopicId = aTopicId;
  RefreshTags();
}

QString TVlxTopicFields::CounterCaption() const {
  data::TVlxTopics* topics = FSession.VlxTopics;
  if (!topics) return TopicCounterCaption(-1, 0);
  const int rows = topics->GetTopicCount();
  // The root is one of the rows: 13 rows count as 12 topics, and an empty or root-only project as
  // 0.
  const int count = rows < 2 ? 0 : rows - 1;
  int index = -1;
  // The root skips the walk and keeps index -1. A topic that the walk does not contain ends with
  // -1 too, so both show the plain count.
  if (!FTopicId.isEmpty() && FTopicId != topics->GetProjectTopic()) {
    const data::TVlxTopicsInfoArray walk = topics->GetTopicList(true);
    for (int i = 0; i < int(walk.size()); ++i)
      if (walk[i].Id == FTopicId) {
        index = i;
        break;
      }
  }
  return TopicCounterCaption(index, count);
}

TVlxTopicFieldValues TVlxTopicFields::Values() const {
  TVlxTopicFieldValues v;
  if (!HasTopic()) return v;
  data::TVlxTopics& topics = *FSession.VlxTopics;
  v.Description = topics.GetTopicDescription(FTopicId);
  v.HelpId = topics.GetTopicHelpId(FTopicId);
  v.HeaderText = topics.GetTopicHeaderText(FTopicId);
  v.FooterText = topics.GetTopicFooterText(FTopicId);
  v.StatusId = topics.GetTopicStatusId(FTopicId);
  v.HelpContext = AtLeastZero(topics.GetTopicHelpContext(FTopicId));
  v.Kind = AtLeastZero(topics.GetTopicKind(FTopicId));
  v.HeaderKind = AtLeastZero(topics.GetTopicHeaderKind(FTopicId));
  v.FooterKind = AtLeastZero(topics.GetTopicFooterKind(FTopicId));
  v.Visibility = AtLeastZero(topics.GetTopicVisibility(FTopicId));
  // Passed on unclamped, unlike the numbers above, because -1 has a meaning of its own for the
  // icon.
  v.IconIndex = topics.GetTopicIconIndex(FTopicId);
  return v;
}

void TVlxTopicFields::SetDescription(const QString& aText) {
  if (HasTopic()) FSession.VlxTopics->SetTopicDescription(FTopicId, aText);
}

void TVlxTopicFields::SetHelpId(const QString& aText) {
  if (HasTopic()) FSession.VlxTopics->SetTopicHelpId(FTopicId, aText);
}

void TVlxTopicFields::SetHelpContext(const QString& aText) {
  if (!HasTopic()) return;
  bool ok = false;
  // " 42 " stores 42; an empty text, "abc" or a number too large for an int fails the conversion
  // and stores 0.
  const int value = aText.trimmed().toInt(&ok);
  FSession.VlxTopics->SetTopicHelpContext(FTopicId, ok ? value : 0);
}

QString TVlxTopicFields::SetHeaderText(const QString& aText) {
  if (!HasTopic()) return aText;
  // The guard lives until the method returns, so the store call in the return statement still runs
  // with the controls suspended.
  data::TVlxDataControlsUpdate suspended(FSession.modDataConnection);
  return FSession.VlxTopics->SetTopicHeaderText(FTopicId, aText);
}

QString TVlxTopicFields::SetFooterText(const QString& aText) {
  if (!HasTopic()) return aText;
  data::TVlxDataControlsUpdate suspended(FSession.modDataConnection);
  return FSession.VlxTopics->SetTopicFooterText(FTopicId, aText);
}

std::vector<TVlxStatusMenuItem> TVlxTopicFields::StatusMenu() const {
  std::vector<TVlxStatusMenuItem> items;
  if (!FSession.VlxStatusCache) return items;
  QString current = HasTopic() ? FSession.VlxTopics->GetTopicStatusId(FTopicId) : QString();
  // An empty status of an existing topic stands for the default one. Without a topic the text
  // stays empty, and the test below then leaves every button up.
  if (HasTopic() && current.isEmpty()) current = QString::fromUtf16(data::DefaultStatusId);
  const data::TVlxStatusInfoArray& list = FSession.VlxStatusCache->StatusList();
  for (int i = 0; i < int(list.size()); ++i)
    items.push_back({list[i].Id, list[i].Caption, i, !current.isEmpty() && list[i].Id == current});
  return items;
}

void TVlxTopicFields::ChooseStatus(const QString& aStatusId) {
  if (!HasTopic()) return;
  CancelTocEdit();
  FSession.VlxTopics->SetTopicStatusId(FTopicId, aStatusId);
}

bool TVlxTopicFields::HasTag(const QString& aTag) const { return FTags.contains(aTag, Qt::CaseInsensitive); }

void TVlxTopicFields::RefreshTags() {
  // Cleared first, so that losing the topic or the tag store leaves an empty list and not the
  // previous topic's tags.
  FTags.clear();
  if (HasTopic() && FSession.VlxTopicsTags) FTags = FSession.VlxTopicsTags->GetTagsAssociatedWithTopic(FTopicId);
}

TVlxTagsMenu TVlxTopicFields::TagsMenu() const {
  TVlxTagsMenu menu;
  // Set before the early return, so it is right even without a tag catalogue. With "Web" as the
  // topic's tag it is false, and a listed "web" is down because HasTag ignores case.
  menu.AllBuildsDown = FTags.isEmpty();
  if (!FSession.VlxTags) return menu;
  for (const QString& tag : FSession.VlxTags->GetTagListSystem()) menu.SystemTags.push_back({tag, HasTag(tag)});
  for (const QString& tag : FSession.VlxTags->GetTagListCustom()) menu.CustomTags.push_back({tag, HasTag(tag)});
  return menu;
}

void TVlxTopicFields::ToggleTag(const QString& aTag) {
  if (!HasTopic() || !FSession.VlxTopicsTags) return;
  CancelTocEdit();
  data::TVlxTopicsTags& tags = *FSession.VlxTopicsTags;
  // The store is asked, not FTags, so an outdated copy cannot turn an add into a remove.
  if (tags.AreTopicAndTagAssociated(FTopicId, aTag))
    tags.DissociateTopicFromTag(FTopicId, aTag);
  else
    tags.AssociateTopicWithTag(FTopicId, aTag);
  RefreshTags();
}

void TVlxTopicFields::SetIconIndex(const QStringList& aTopicIds, int anIconIndex) {
  // Leaves before the cancel message, so an empty selection does not end an edit in the tree.
  if (!FSession.VlxTopics || aTopicIds.isEmpty()) return;
  CancelTocEdit();
  // One guard spans the whole loop, so the controls are not resumed between topics.
  data::TVlxDataControlsUpdate suspended(FSession.modDataConnection);
  for (const QString& id : aTopicIds) FSession.VlxTopics->SetTopicIconIndex(id, anIconIndex);
}

}  // namespace vlx::app
