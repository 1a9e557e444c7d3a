/*
 * Defines the global references, null until code elsewhere assigns them, and two lookups that cope
 * with null ones. GetUICurrentTopic asks the installed callback first and falls back to the topics
 * table; CurrentProjectId answers an empty id without a projects object.
 */
#include "data/cli_globals.h"

#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"

namespace vlx::data {

TmodDataConnection* modDataConnection = nullptr;
TVlxMeta* VlxMeta = nullptr;
TVlxProjects* VlxProjects = nullptr;
TVlxProjectsEx* VlxProjectsEx = nullptr;
TVlxProjectsMeta* VlxProjectsMeta = nullptr;
TVlxProjectsMetaEx* VlxProjectsMetaEx = nullptr;
TVlxTopics* VlxTopics = nullptr;
TVlxTopicsContent* VlxTopicsContent = nullptr;
TVlxTopicsMeta* VlxTopicsMeta = nullptr;
TVlxTopicsProperties* VlxTopicsProperties = nullptr;
TVlxKeywords* VlxKeywords = nullptr;
TVlxTopicsKeywords* VlxTopicsKeywords = nullptr;
TVlxLibraryItems* VlxLibraryItems = nullptr;
TVlxLibraryItemsMeta* VlxLibraryItemsMeta = nullptr;
TVlxCurrentTopicFn VlxUIGetCurrentTopic = nullptr;

QString GetUICurrentTopic() {
  // An installed callback settles the answer, even an empty one; the table below is not consulted
  // then.
  if (VlxUIGetCurrentTopic) return VlxUIGetCurrentTopic();
  if (!modDataConnection) return QString();
  dataset::TMemDataTable* topics = modDataConnection->GetTable(QStringLiteral("tbl_topics"));
  if (!topics || !topics->Active() || topics->IsEmpty()) return QString();
  return topics->AsString(topics->FieldIndex(QStringLiteral("idtopics")));
}

QString CurrentProjectId() { return VlxProjects ? VlxProjects->GetProjectId() : QString(); }

}  // namespace vlx::data
