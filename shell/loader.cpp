#include "shell/loader.h"

#include <exception>

#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/builds/func_builds.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items_ex.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/model/zvmodel.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/topic_clipboard_bodies.h"
#include "editing/vlx_editor.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/search_index.h"
#include "generation/templates.h"
#include "import/spelling/dictionaries.h"
#include "services/options/settings.h"
#include "shared/stringres/vlx_stringres.h"
#include "shared/utils/vlx_folders.h"
#include "shell/run_session.h"

namespace vlx::shell {

using namespace vlx::data;

namespace {

template <class T>
void Free(T*& aObject) {
  delete aObject;
  aObject = nullptr;
}

// The generated-topic views ask the running generator.
void InstallGeneratorHooks(TVlxDataSession& aSession) {
  // The build the running generator works on, for the generated-topic views.
  aSession.VlxCurrentBuildIdHook = [&aSession] {
    generation::TVlxGeneratorBase* generator = generation::ActiveGenerator(aSession);
    return generator ? generator->GeneratorInfo().CurrentBuildId() : QString();
  };
}

// The objects of the layers above the data client that the loader makes between the builds and
// the topics.
void CreateTemplatesAndEditor(TVlxRunSession& aSession) {
  // The template catalogue's roots come from the settings at each update.
  std::shared_ptr<services::IVlxCliOptionsSettings> settings = TryService<services::IVlxCliOptionsSettings>();
  generation::TVlxTemplateFolders folders;
  folders.SystemPath = [settings] { return settings->GetTemplatesSystemPath(); };
  folders.UserPath = [settings] { return settings->GetTemplatesUserPath(); };
  aSession.VlxTemplates = new generation::TVlxTemplates(std::move(folders));
  generation::TVlxGenerationSession* generation = &aSession;
  aSession.VlxTemplatesEx = new generation::TVlxTemplatesEx(*generation);
  TVlxBuildTemplateLookup lookup;
  lookup.DefaultTemplateName = [generation](const QString& aKind) {
    return generation->VlxTemplates ? generation->VlxTemplates->GetDefaultTemplateFor(aKind).name : QString();
  };
  lookup.TemplateExtension = [generation](const QString& aName, const QString& aKind) {
    return generation->VlxTemplates ? generation->VlxTemplates->GetTemplateFromName(aName, aKind).extension : QString();
  };
  aSession.VlxBuildTemplateLookup = std::move(lookup);
  aSession.VlxEditor = new editing::TVlxEditor(aSession);
  aSession.VlxEditorHelper = new editing::TVlxEditorHelper(aSession);
}

void FreeTemplatesAndEditor(TVlxRunSession& aSession) {
  aSession.VlxBuildTemplateLookup = {};
  Free(aSession.VlxTemplates);
  Free(aSession.VlxTemplatesEx);
  Free(aSession.VlxEditorHelper);
  Free(aSession.VlxEditor);
}

// The search index of the HTML templates writes the captions, help ids and links of the
// project's topics. It keeps no topic object, so it may be made after them and freed before.
void CreateSearchIndex(TVlxRunSession& aSession) {
  TVlxDataSession* session = &aSession;
  generation::TVlxSearchTopicSource topics;
  topics.Kind = [session](const QString& aId) {
    return session->VlxTopics ? session->VlxTopics->GetTopicKind(aId) : 0;
  };
  topics.Caption = [session](const QString& aId) {
    return session->VlxTopics ? session->VlxTopics->GetTopicCaption(aId) : QString();
  };
  topics.HelpId = [session](const QString& aId) {
    return session->VlxTopics ? session->VlxTopics->GetTopicHelpId(aId) : QString();
  };
  topics.UrlLink = [session](const QString& aId) {
    return session->VlxTopics ? session->VlxTopics->GetTopicUrlLink(aId) : QString();
  };
  aSession.VlxJsSearchEngine = new generation::TVlxJsSearchEngine(std::move(topics));
}

// The spelling dictionaries, read at their first use; they follow the user folder setting and each
// opened project's list.
void CreateDictionaries(TVlxRunSession& aSession) {
  aSession.VlxDictionaries = new import::TVlxDictionaries(aSession);
  aSession.VlxDictionaries->ReloadDictionariesAtFirstUse();
  import::TVlxImportSession* imports = &aSession;
  services::VlxCliOptionsSettingsHooks().ReloadDictionaries = [imports] {
    if (imports->VlxDictionaries) imports->VlxDictionaries->ReloadDictionaries();
  };
  if (aSession.ProjectController)
    aSession.ProjectController->EnableProjectDictionaries = [imports](const QStringList& anIds) {
      if (imports->VlxDictionaries) imports->VlxDictionaries->EnableDictionaries(anIds, true);
    };
}

void FreeDictionaries(TVlxRunSession& aSession) {
  if (aSession.ProjectController) aSession.ProjectController->EnableProjectDictionaries = nullptr;
  services::VlxCliOptionsSettingsHooks().ReloadDictionaries = nullptr;
  Free(aSession.VlxDictionaries);
}

}  // namespace

void LoadApplication(TVlxRunSession& aSession) {
  InitGlobals();
  model::ProcessSwitches().KeepNumberedListsApart = true;
  // The program's own items, their outputs, the graphic handler and the picture classes.
  editing::RegisterVlxItemClasses();
  editing::RegisterVlxItemWriters();
  editing::InstallVlxGraphicHandler();
  InstallGeneratorHooks(aSession);
  editing::InstallTopicClipboardBodies(aSession);
  aSession.VlxUI = new app::TVlxUI(aSession);
  aSession.CreateDataObjects([&aSession] { CreateTemplatesAndEditor(aSession); });
  CreateDictionaries(aSession);
  CreateSearchIndex(aSession);
  if (aSession.ProjectController) aSession.ProjectController->_DoFinishLoading();
}

void UnloadApplication(TVlxRunSession& aSession) {
  DoneGlobals();
  Free(aSession.VlxUI);
  aSession.VlxCurrentBuildIdHook = nullptr;
  aSession.VlxLibraryPictureHooks = {};
  aSession.VlxTopicClipboardBodies = {};
  Free(aSession.VlxJsSearchEngine);
  FreeDictionaries(aSession);
  aSession.FreeDataObjects([&aSession] { FreeTemplatesAndEditor(aSession); });
  DeleteProcessTempFolder();
}

}  // namespace vlx::shell
