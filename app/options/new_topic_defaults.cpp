/*
 * Carries the project's stored defaults over to a topic that has just been added.
 * ReadNewTopicDefaults collects them from the meta entries filed under the project's id, and
 * ApplyNewTopicDefaults reads them afresh on each call and sets them on the topic one property at
 * a time. Header and footer pass through TopicHeaderKindOfPosition on the way, because the meta
 * holds list positions while the topic holds kinds.
 */
#include "app/options/new_topic_defaults.h"

#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"

namespace vlx::app {

TVlxNewTopicDefaults ReadNewTopicDefaults(const data::TVlxProjectScope& aScope) {
  data::TVlxProjectsMeta& meta = aScope.ProjectsMeta();
  const QString project = aScope.Projects().GetProjectId();
  const auto key = [](const char* aKey) { return QString::fromLatin1(aKey); };
  TVlxNewTopicDefaults defaults;
  // The last argument is what an absent key yields; these fallbacks match the initializers in
  // TVlxNewTopicDefaults, so a change to one needs the other.
  defaults.Icon = meta.GetItemMetaIntValue(project, key(TdpIcon), -1);
  defaults.Kind = meta.GetItemMetaIntValue(project, key(TdpKind), ntkNormal);
  defaults.FileOrUrl = meta.GetItemMetaStringValue(project, key(TdpFileOrUrl), QString());
  defaults.Header = meta.GetItemMetaIntValue(project, key(TdpHeader), 0);
  defaults.HeaderText = meta.GetItemMetaStringValue(project, key(TdpHeaderText), QString());
  defaults.Footer = meta.GetItemMetaIntValue(project, key(TdpFooter), 0);
  defaults.FooterText = meta.GetItemMetaStringValue(project, key(TdpFooterText), QString());
  defaults.Status = meta.GetItemMetaStringValue(project, key(TdpStatus), QString());
  defaults.IncludedInBuilds = meta.GetItemMetaListValue(project, key(TdpIncludedInBuilds), nullptr);
  defaults.Visibility = meta.GetItemMetaIntValue(project, key(TdpVisibility), 0);
  return defaults;
}

int TopicHeaderKindOfPosition(int aPosition) {
  // Position 2, custom text, becomes kind 1, and position 1, hidden, becomes kind 2; position 0
  // stays 0.
  if (aPosition == 1) return 2;
  if (aPosition == 2) return 1;
  return aPosition;
}

void ApplyNewTopicDefaults(const data::TVlxProjectScope& aScope, const QString& aTopicId) {
  const TVlxNewTopicDefaults defaults = ReadNewTopicDefaults(aScope);
  data::TVlxTopics& topics = aScope.Topics();
  topics.SetTopicIconIndex(aTopicId, defaults.Icon);
  topics.SetTopicKind(aTopicId, defaults.Kind);
  // One stored text serves both kinds, so the kind decides which setter gets it; for kinds 0 and 1
  // it stays unused.
  if (defaults.Kind == ntkFile) topics.SetTopicUrlFile(aTopicId, defaults.FileOrUrl);
  if (defaults.Kind == ntkUrl) topics.SetTopicUrlLink(aTopicId, defaults.FileOrUrl);
  topics.SetTopicHeaderKind(aTopicId, TopicHeaderKindOfPosition(defaults.Header));
  topics.SetTopicHeaderText(aTopicId, defaults.HeaderText);
  topics.SetTopicFooterKind(aTopicId, TopicHeaderKindOfPosition(defaults.Footer));
  topics.SetTopicFooterText(aTopicId, defaults.FooterText);
  topics.SetTopicStatusId(aTopicId, defaults.Status);
  for (const QString& tag : defaults.IncludedInBuilds) aScope.TopicsTags().AssociateTopicWithTag(aTopicId, tag);
  topics.SetTopicVisibility(aTopicId, defaults.Visibility);
}

}  // namespace vlx::app
