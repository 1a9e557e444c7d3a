/*
 * Builds and tears down the global business objects that work on the open project's tables. Each
 * object that needs a table gets the API clone looked up by name, and objects made with the same
 * name work on the same clone, so they share its cursor, filter and sort. The connection module
 * must exist before creation starts. Both routines run the builds part first, then the caller's
 * hook, then the topics part.
 */
#include "data/data_objects.h"

#include "data/builds/func_builds.h"
#include "data/cli_globals.h"
#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/library/func_library_items_ex.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/styles/func_styles.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_ex.h"
#include "data/topics/func_topics_fast.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"

namespace vlx::data {

namespace {

// Takes the table name without its prefix: "topics" looks up "tbl_topics". A misspelled name is
// not stopped here: GetAPITable answers null for it, and that null goes straight into the object's
// constructor.
dataset::TMemDataTable* ApiClone(const char* aName) {
  Q_ASSERT(modDataConnection);
  return modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
}

// Takes the pointer by reference so that the global itself becomes null. Deleting null does
// nothing, so teardown also works after a creation that stopped halfway, and on objects that are
// already freed.
template <class T>
void FreeObject(T*& aObject) {
  delete aObject;
  aObject = nullptr;
}

}  // namespace

// The globals are simply overwritten, so a second call needs a FreeDataObjects before it, or the
// earlier objects are lost.
void CreateDataObjects(const std::function<void()>& aBetween) {
  VlxStyles = new TVlxStyles();
  VlxMeta = new TVlxMeta(ApiClone("vlxmeta"));
  VlxProjects = new TVlxProjects(ApiClone("projects"));
  VlxProjectsEx = new TVlxProjectsEx(ApiClone("projects"));
  VlxProjectsMeta = new TVlxProjectsMeta(ApiClone("projectsmeta"));
  VlxProjectsMetaEx = new TVlxProjectsMetaEx(ApiClone("projectsmeta"));
  VlxBuilds = new TVlxBuilds(ApiClone("builds"));
  VlxBuildsEx = new TVlxBuildsEx(ApiClone("builds"));
  VlxBuildsMeta = new TVlxBuildsMeta(ApiClone("buildsmeta"));
  VlxBuildsMetaEx = new TVlxBuildsMetaEx(ApiClone("buildsmeta"));
  VlxBuildsStatus = new TVlxBuildsStatus(ApiClone("builds_status"));
  VlxBuildsStatusEx = new TVlxBuildsStatusEx();
  VlxBuildsTags = new TVlxBuildsTags(ApiClone("builds_tags"));
  VlxBuildsTagsEx = new TVlxBuildsTagsEx();
  InstallTopicBuildRules();
  // Calling an empty std::function throws, hence the test. At this point the builds objects exist
  // and the topic globals are not yet set.
  if (aBetween) aBetween();
  VlxTopics = new TVlxTopics(ApiClone("topics"));
  VlxTopicsEx = new TVlxTopicsEx(ApiClone("topics"));
  VlxTopicsContent = new TVlxTopicsContent(ApiClone("topics"));
  VlxTopics_Fast = new TVlxTopics_Fast(ApiClone("topics"));
  VlxTopicsMeta = new TVlxTopicsMeta(ApiClone("topicsmeta"));
  VlxTopicsProperties = new TVlxTopicsProperties(ApiClone("topicsproperties"));
  VlxTopicsTags = new TVlxTopicsTags(ApiClone("topics_tags"));
  VlxKeywords = new TVlxKeywords(ApiClone("keywords"));
  VlxTopicsKeywords = new TVlxTopicsKeywords(ApiClone("topics_keywords"));
  VlxLibraryItems = new TVlxLibraryItems(ApiClone("libraryitems"));
  VlxLibraryItemsEx = new TVlxLibraryItemsEx(ApiClone("libraryitems"));
  VlxLibraryItemsCache = new TVlxLibraryItemsCache(ApiClone("libraryitems"));
  VlxLibraryItemsMeta = new TVlxLibraryItemsMeta(ApiClone("libraryitemsmeta"));
  VlxStatus = new TVlxStatus(ApiClone("status"));
  VlxStatusCache = new TVlxStatusCache();
  VlxTags = new TVlxTags(ApiClone("tags"));
}

// The order is not the reverse of creation: the builds group goes before the topics group, and
// VlxStyles, made first, is freed near the end. Check what the destructors use before moving a
// line.
void FreeDataObjects(const std::function<void()>& aBetween) {
  FreeObject(VlxMeta);
  FreeObject(VlxProjects);
  FreeObject(VlxProjectsEx);
  FreeObject(VlxProjectsMetaEx);
  FreeObject(VlxProjectsMeta);
  FreeObject(VlxBuildsStatus);
  FreeObject(VlxBuildsStatusEx);
  FreeObject(VlxBuildsTags);
  FreeObject(VlxBuildsTagsEx);
  FreeObject(VlxBuilds);
  FreeObject(VlxBuildsEx);
  FreeObject(VlxBuildsMeta);
  FreeObject(VlxBuildsMetaEx);
  // The hook runs while the topic, keyword, library, status and tag objects are still alive, but
  // the project and builds objects are already gone.
  if (aBetween) aBetween();
  FreeObject(VlxTopics);
  FreeObject(VlxTopicsEx);
  FreeObject(VlxTopicsProperties);
  FreeObject(VlxTopics_Fast);
  FreeObject(VlxTopicsContent);
  FreeObject(VlxTopicsMeta);
  FreeObject(VlxTopicsTags);
  FreeObject(VlxKeywords);
  FreeObject(VlxTopicsKeywords);
  FreeObject(VlxLibraryItemsCache);
  FreeObject(VlxLibraryItemsEx);
  FreeObject(VlxLibraryItems);
  FreeObject(VlxLibraryItemsMeta);
  FreeObject(VlxStyles);
  FreeObject(VlxStatusCache);
  FreeObject(VlxStatus);
  FreeObject(VlxTags);
}

}  // namespace vlx::data
