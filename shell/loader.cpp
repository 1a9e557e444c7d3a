#include "shell/loader.h"

#include <climits>
#include <exception>

#include "app/general_module.h"
#include "data/builds/func_builds.h"
#include "data/cli_globals.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/func/func_base.h"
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
#include "document/model/zvmodel.h"
#include "editing/vlx_editor.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/templates.h"
#include "services/options/settings.h"
#include "shared/stringres/vlx_stringres.h"
#include "shared/utils/vlx_folders.h"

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

  VlxStyles = new TVlxStyles();
  VlxMeta = new TVlxMeta(Api("vlxmeta"));
  VlxProjects = new TVlxProjects(Api("projects"));
  VlxProjectsEx = new TVlxProjectsEx(Api("projects"));
  VlxProjectsMeta = new TVlxProjectsMeta(Api("projectsmeta"));
  VlxProjectsMetaEx = new TVlxProjectsMetaEx(Api("projectsmeta"));
  VlxBuilds = new TVlxBuilds(Api("builds"));
  VlxBuildsEx = new TVlxBuildsEx(Api("builds"));
  VlxBuildsMeta = new TVlxBuildsMeta(Api("buildsmeta"));
  VlxBuildsMetaEx = new TVlxBuildsMetaEx(Api("buildsmeta"));
  VlxBuildsStatus = new TVlxBuildsStatus(Api("builds_status"));
  VlxBuildsStatusEx = new TVlxBuildsStatusEx();
  VlxBuildsTags = new TVlxBuildsTags(Api("builds_tags"));
  VlxBuildsTagsEx = new TVlxBuildsTagsEx();
  InstallTopicBuildRules();
  {
    // The library's pictures report to the running generator's log.
    TVlxLibraryPictureHooks hooks;
    hooks.IsReportGenerator = [] {
      generation::TVlxGeneratorBase* generator = generation::ActiveGenerator();
      return generator && (generator->Kind().compare(QStringLiteral("word"), Qt::CaseInsensitive) == 0 ||
                           generator->Kind().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0);
    };
    hooks.LogWarning = [](const QString& aMessage) {
      if (generation::TVlxGeneratorBase* generator = generation::ActiveGenerator())
        generator->Log(aMessage, generation::TVlxGeneratorLogType::ltWarning);
    };
    hooks.LogException = [](const QString&) {
      const std::exception_ptr current = std::current_exception();
      if (!current) return;
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        generation::TVlxGeneratorBase::LogException(e);
      } catch (...) {}
    };
    SetLibraryPictureHooks(std::move(hooks));
  }
  // The build the running generator works on, for the generated-topic views.
  VlxCurrentBuildIdHook = [] {
    generation::TVlxGeneratorBase* generator = generation::ActiveGenerator();
    return generator ? generator->GeneratorInfo().CurrentBuildId() : QString();
  };
  {
    // The template catalogue's roots come from the settings at each update.
    std::shared_ptr<IVlxCliOptionsSettings> settings = TryService<IVlxCliOptionsSettings>();
    generation::TVlxTemplateFolders folders;
    if (settings) {
      folders.SystemPath = [settings] { return settings->GetTemplatesSystemPath(); };
      folders.UserPath = [settings] { return settings->GetTemplatesUserPath(); };
    }
    generation::VlxTemplates = new generation::TVlxTemplates(std::move(folders));
    generation::VlxTemplatesEx = new generation::TVlxTemplatesEx();
    TVlxBuildTemplateLookup lookup;
    lookup.DefaultTemplateName = [](const QString& aKind) {
      return generation::VlxTemplates ? generation::VlxTemplates->GetDefaultTemplateFor(aKind).name : QString();
    };
    lookup.TemplateExtension = [](const QString& aName, const QString& aKind) {
      return generation::VlxTemplates ? generation::VlxTemplates->GetTemplateFromName(aName, aKind).extension
                                      : QString();
    };
    SetBuildTemplateLookup(std::move(lookup));
  }
  editing::VlxEditor = new editing::TVlxEditor();
  editing::VlxEditorHelper = new editing::TVlxEditorHelper();
  VlxTopics = new TVlxTopics(Api("topics"));
  VlxTopicsEx = new TVlxTopicsEx(Api("topics"));
  VlxTopicsContent = new TVlxTopicsContent(Api("topics"));
  VlxTopics_Fast = new TVlxTopics_Fast(Api("topics"));
  VlxTopicsMeta = new TVlxTopicsMeta(Api("topicsmeta"));
  VlxTopicsProperties = new TVlxTopicsProperties(Api("topicsproperties"));
  VlxTopicsTags = new TVlxTopicsTags(Api("topics_tags"));
  VlxKeywords = new TVlxKeywords(Api("keywords"));
  VlxTopicsKeywords = new TVlxTopicsKeywords(Api("topics_keywords"));
  VlxLibraryItems = new TVlxLibraryItems(Api("libraryitems"));
  VlxLibraryItemsEx = new TVlxLibraryItemsEx(Api("libraryitems"));
  VlxLibraryItemsCache = new TVlxLibraryItemsCache(Api("libraryitems"));
  VlxLibraryItemsMeta = new TVlxLibraryItemsMeta(Api("libraryitemsmeta"));
  VlxStatus = new TVlxStatus(Api("status"));
  VlxStatusCache = new TVlxStatusCache();
  VlxTags = new TVlxTags(Api("tags"));

  if (ui::modGeneral) ui::modGeneral->_DoFinishLoading();
}

void UnloadApplication() {
  DoneGlobals();
  VlxCurrentBuildIdHook = nullptr;
  SetLibraryPictureHooks({});
  Free(VlxMeta);
  Free(VlxProjects);
  Free(VlxProjectsEx);
  Free(VlxProjectsMetaEx);
  Free(VlxProjectsMeta);
  Free(VlxBuildsStatus);
  Free(VlxBuildsStatusEx);
  Free(VlxBuildsTags);
  Free(VlxBuildsTagsEx);
  Free(VlxBuilds);
  Free(VlxBuildsEx);
  Free(VlxBuildsMeta);
  Free(VlxBuildsMetaEx);
  SetBuildTemplateLookup({});
  Free(generation::VlxTemplates);
  Free(generation::VlxTemplatesEx);
  Free(editing::VlxEditorHelper);
  Free(editing::VlxEditor);
  Free(VlxTopics);
  Free(VlxTopicsEx);
  Free(VlxTopicsProperties);
  Free(VlxTopics_Fast);
  Free(VlxTopicsContent);
  Free(VlxTopicsMeta);
  Free(VlxTopicsTags);
  Free(VlxKeywords);
  Free(VlxTopicsKeywords);
  Free(VlxLibraryItemsCache);
  Free(VlxLibraryItemsEx);
  Free(VlxLibraryItems);
  Free(VlxLibraryItemsMeta);
  Free(VlxStyles);
  Free(VlxStatusCache);
  Free(VlxStatus);
  Free(VlxTags);
  DeleteProcessTempFolder();
}

}  // namespace vlx::shell
