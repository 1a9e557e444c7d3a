#include "shell/loader.h"

#include <climits>

#include "data/cli_globals.h"
#include "data/data_connection.h"
#include "data/func_base.h"
#include "data/func_library_items.h"
#include "data/func_projects.h"
#if __has_include("data/func_projects_meta.h")
#include "data/func_projects_meta.h"
#define VLX_HAVE_PROJECTS_META 1
#endif
#include "data/func_builds.h"
#include "data/func_topics.h"
#include "data/func_topics_content.h"
#include "data/func_topics_keywords.h"
#include "data/func_topics_meta.h"
#include "data/func_topics_properties.h"
#include "document/model/zvmodel.h"
#include "shared/stringres/vlx_stringres.h"
#include "shared/utils/vlx_utils.h"
#include "ui/general/general_module.h"

namespace vlx::shell {

using namespace vlx::data;

namespace {

dataset::TMemDataTable* Api(const char* aName) {
  return modDataConnection ? modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName)) : nullptr;
}

template <class T>
void Free(T*& aObject) {
  delete aObject;
  aObject = nullptr;
}

}  // namespace

void LoadApplication() {
  InitGlobals();
  model::ProcessSwitches().KeepNumberedListsApart = true;
  model::ProcessSwitches().GraphicCacheLimit = INT_MAX;

  VlxMeta = new TVlxMeta(Api("vlxmeta"));
  VlxProjects = new TVlxProjects(Api("projects"));
  VlxProjectsEx = new TVlxProjectsEx(Api("projects"));
#ifdef VLX_HAVE_PROJECTS_META
  VlxProjectsMeta = new TVlxProjectsMeta(Api("projectsmeta"));
  VlxProjectsMetaEx = new TVlxProjectsMetaEx(Api("projectsmeta"));
#endif
  VlxBuilds = new TVlxBuilds(Api("builds"));
  VlxBuildsEx = new TVlxBuildsEx(Api("builds"));
  VlxTopics = new TVlxTopics(Api("topics"));
  VlxTopicsContent = new TVlxTopicsContent(Api("topics"));
  VlxTopicsMeta = new TVlxTopicsMeta(Api("topicsmeta"));
  VlxTopicsProperties = new TVlxTopicsProperties(Api("topicsproperties"));
  VlxKeywords = new TVlxKeywords(Api("keywords"));
  VlxTopicsKeywords = new TVlxTopicsKeywords(Api("topics_keywords"));
  VlxLibraryItems = new TVlxLibraryItems(Api("libraryitems"));
  VlxLibraryItemsMeta = new TVlxLibraryItemsMeta(Api("libraryitemsmeta"));

  if (ui::modGeneral) ui::modGeneral->_DoFinishLoading();
}

void UnloadApplication() {
  DoneGlobals();
  Free(VlxMeta);
  Free(VlxProjects);
  Free(VlxProjectsEx);
#ifdef VLX_HAVE_PROJECTS_META
  Free(VlxProjectsMetaEx);
  Free(VlxProjectsMeta);
#endif
  Free(VlxBuilds);
  Free(VlxBuildsEx);
  Free(VlxTopics);
  Free(VlxTopicsProperties);
  Free(VlxTopicsContent);
  Free(VlxTopicsMeta);
  Free(VlxKeywords);
  Free(VlxTopicsKeywords);
  Free(VlxLibraryItems);
  Free(VlxLibraryItemsMeta);
  DeleteProcessTempFolder();
}

}  // namespace vlx::shell
