/*
 * Fills a data session with its business objects over in-memory tables, with no data connection
 * made here. The constructor creates the objects in a fixed order, and Clone supplies each
 * dataset's table, making it on first request. Objects work on the clone, while tests add rows to
 * the source through Add and Table. The session's objects are freed in the destructor's body,
 * before the tables, which are members of this class.
 */
#include "tests/support/run/project_objects.h"

#include "data/builds/func_builds.h"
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
#include "platform/rtl/assertion.h"
#include "shared/schema/datasets.h"
#include "tests/support/run/run_services.h"

namespace vlx::test {

// The comma operator builds the container before RunDataSession is evaluated.
TTestProjectObjects::TTestProjectObjects() : TTestProjectObjects((BuildTestContainerOnce(), data::RunDataSession())) {}

TTestProjectObjects::TTestProjectObjects(data::TVlxDataSession& aSession) : FSession(aSession) {
  // Needed for callers that pass a session of their own; after the default constructor it is a
  // repeat call.
  BuildTestContainerOnce();
  // The session must be empty, because the assignments below would overwrite its pointers and lose
  // the objects behind them.
  VLX_ASSERT(!FSession.VlxProjects && !FSession.VlxTopics && !FSession.FindProjectScope());
  data::TVlxDataSession& s = FSession;
  try {
    // The loader's order.
    s.VlxStyles = new data::TVlxStyles(s);
    s.VlxMeta = new data::TVlxMeta(s, Clone("vlxmeta"));
    s.VlxProjects = new data::TVlxProjects(s, Clone("projects"));
    // Asks for "projects" a second time and gets the same clone, so both objects share one table
    // and its current record. The same holds for the other repeated names: four objects share
    // "topics" and three share "libraryitems".
    s.VlxProjectsEx = new data::TVlxProjectsEx(s, Clone("projects"));
    s.VlxProjectsMeta = new data::TVlxProjectsMeta(s, Clone("projectsmeta"));
    s.VlxProjectsMetaEx = new data::TVlxProjectsMetaEx(s, Clone("projectsmeta"));
    s.VlxBuilds = new data::TVlxBuilds(s, Clone("builds"));
    s.VlxBuildsEx = new data::TVlxBuildsEx(s, Clone("builds"));
    s.VlxBuildsMeta = new data::TVlxBuildsMeta(s, Clone("buildsmeta"));
    s.VlxBuildsMetaEx = new data::TVlxBuildsMetaEx(s, Clone("buildsmeta"));
    s.VlxBuildsStatus = new data::TVlxBuildsStatus(s, Clone("builds_status"));
    s.VlxBuildsStatusEx = new data::TVlxBuildsStatusEx(s);
    s.VlxBuildsTags = new data::TVlxBuildsTags(s, Clone("builds_tags"));
    s.VlxBuildsTagsEx = new data::TVlxBuildsTagsEx(s);
    s.InstallTopicBuildRules();
    s.VlxTopics = new data::TVlxTopics(s, Clone("topics"));
    s.VlxTopicsEx = new data::TVlxTopicsEx(s, Clone("topics"));
    s.VlxTopicsContent = new data::TVlxTopicsContent(s, Clone("topics"));
    s.VlxTopics_Fast = new data::TVlxTopics_Fast(s, Clone("topics"));
    s.VlxTopicsMeta = new data::TVlxTopicsMeta(s, Clone("topicsmeta"));
    s.VlxTopicsProperties = new data::TVlxTopicsProperties(s, Clone("topicsproperties"));
    s.VlxTopicsTags = new data::TVlxTopicsTags(s, Clone("topics_tags"));
    s.VlxKeywords = new data::TVlxKeywords(s, Clone("keywords"));
    s.VlxTopicsKeywords = new data::TVlxTopicsKeywords(s, Clone("topics_keywords"));
    s.VlxLibraryItems = new data::TVlxLibraryItems(s, Clone("libraryitems"));
    s.VlxLibraryItemsEx = new data::TVlxLibraryItemsEx(s, Clone("libraryitems"));
    s.VlxLibraryItemsCache = new data::TVlxLibraryItemsCache(s, Clone("libraryitems"));
    s.VlxLibraryItemsMeta = new data::TVlxLibraryItemsMeta(s, Clone("libraryitemsmeta"));
    s.VlxStatus = new data::TVlxStatus(s, Clone("status"));
    s.VlxStatusCache = new data::TVlxStatusCache(s);
    s.VlxTags = new data::TVlxTags(s, Clone("tags"));
    s.HoldProjectScope();
  } catch (...) {
    // No destructor runs after a throw from here, so the objects made so far are freed now, while
    // their tables still exist.
    s.FreeDataObjects();
    throw;
  }
}

TTestProjectObjects::~TTestProjectObjects() { FSession.FreeDataObjects(); }

// Knows just the datasets the constructor asked Clone for; another name fails the assertion
// instead of creating a table.
dataset::TMemDataTable& TTestProjectObjects::Table(const QString& aDataset) const {
  const auto found = FTables.find(aDataset);
  VLX_ASSERT(found != FTables.end());
  return *found->second.Source;
}

// Writes one row into the source table. Values are given as text and set in the order listed, so
// if a field is named twice the last value stays. The row is stored by Post, after all fields are
// set.
void TTestProjectObjects::Add(const QString& aDataset, std::initializer_list<std::pair<const char*, QString>> aFields) {
  dataset::TMemDataTable& table = Table(aDataset);
  table.Append();
  for (const auto& [name, value] : aFields) table.FieldByName(QString::fromUtf8(name)).SetAsString(value);
  table.Post();
}

dataset::TMemDataTable* TTestProjectObjects::Clone(const char* aDataset) {
  const QString name = QLatin1String(aDataset);
  TTable& table = FTables[name];
  // The lookup above adds an empty entry for a new name, and a null Source marks it as new. For
  // "topics" the first request builds both tables and the next three skip this block.
  if (!table.Source) {
    table.Source = std::make_unique<dataset::TMemDataTable>(schema::DatasetSchema(name), QStringLiteral("tbl_") + name);
    table.Clone = std::make_unique<dataset::TMemDataTable>(QStringLiteral("tbl_") + name + QStringLiteral("_clone"));
    table.Source->Open();
    // The clone was given only a name; it gets its structure and rows from the source, which is
    // opened first.
    table.Clone->CloneCursor(*table.Source);
  }
  // The entry keeps ownership. The table is held through a pointer, so its address stays valid
  // when later names are added to the map.
  return table.Clone.get();
}

}  // namespace vlx::test
