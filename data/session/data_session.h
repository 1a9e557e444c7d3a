// The project data session of a run: the data connection module, every business object over its
// table's API clone, the hooks the layers above install, and the generator whose build runs. One
// instance belongs to a run (the run's container makes it, for the interface TVlxDataSession);
// business objects get it at construction and reach each other through it; code of the layers
// above gets the project scope (project_scope.h) handed in. The start-up loader (shell/loader.h)
// makes the objects and frees them; outside that span their references are null and there is no
// project scope. The members keep the names
// scripts see: the script API binds to their addresses, so scripts always see the current
// instance. Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "data/fixed_ids.h"
#include "data/running_generator.h"
#include "data/session/project_scope.h"
#include "data/session/session_hooks.h"

namespace vlx::data {

class TVlxDataSession {
 public:
  TVlxDataSession();
  // Frees what is still there: the business objects, then the data connection module.
  virtual ~TVlxDataSession();
  TVlxDataSession(const TVlxDataSession&) = delete;
  TVlxDataSession& operator=(const TVlxDataSession&) = delete;

  // The data connection module over the server library (the default one when empty). There is
  // at most one; FreeDataConnection frees it (the business objects must be gone).
  void CreateDataConnection(const QString& aServerLibrary = QString());
  void FreeDataConnection();

  // The business objects over the API clones of the data connection module (which must exist),
  // in the start-up loader's order; aBetween runs where the loader makes the objects of higher
  // layers (templates, editor) between the builds and the topics. FreeDataObjects frees them in
  // the loader's teardown order, calling aBetween at the same place. A failure in
  // CreateDataObjects propagates; the objects made so far stay until FreeDataObjects.
  void CreateDataObjects(const std::function<void()>& aBetween = {});
  void FreeDataObjects(const std::function<void()>& aBetween = {});

  // The scope of the opened project, there from the end of CreateDataObjects to the start of
  // FreeDataObjects. ProjectScope raises EVlxNoProjectError outside that span: a command asks it
  // once where it starts; FindProjectScope answers null instead.
  TVlxProjectScope& ProjectScope();
  TVlxProjectScope* FindProjectScope() { return FProjectScope.get(); }
  // A scope over the objects a test installed by hand in the members below, held until
  // ReleaseProjectScope or FreeDataObjects.
  void HoldProjectScope();
  void ReleaseProjectScope() { FProjectScope.reset(); }

  // The user interface's current topic (VlxUIGetCurrentTopic when installed).
  QString GetUICurrentTopic() const;
  // The open project's id (VlxProjects->GetProjectId()), empty when there is no projects object.
  QString CurrentProjectId() const;

  // What the data connection module asks of the business objects (each does nothing without its
  // object): the open project is modified; the library items and topic bodies waiting to be sent,
  // sent with the update batch (library items first), dropped, or applied at once (topic bodies
  // first).
  void MarkProjectModified();
  bool HasPendingContents() const;
  void SendPendingContents();
  void CancelPendingContents();
  void ApplyPendingContents();

  // The generator that runs now; nullptr outside a compile.
  IVlxRunningGenerator* RunningGenerator() const { return VlxRunningGenerator; }
  void SetRunningGenerator(IVlxRunningGenerator* aGenerator) { VlxRunningGenerator = aGenerator; }

  TmodDataConnection* modDataConnection = nullptr;
  TVlxMeta* VlxMeta = nullptr;
  TVlxProjects* VlxProjects = nullptr;
  TVlxProjectsEx* VlxProjectsEx = nullptr;
  TVlxProjectsMeta* VlxProjectsMeta = nullptr;
  TVlxProjectsMetaEx* VlxProjectsMetaEx = nullptr;
  TVlxTopics* VlxTopics = nullptr;
  TVlxTopicsEx* VlxTopicsEx = nullptr;
  TVlxTopicsContent* VlxTopicsContent = nullptr;
  TVlxTopics_Fast* VlxTopics_Fast = nullptr;
  TVlxTopicsMeta* VlxTopicsMeta = nullptr;
  TVlxTopicsProperties* VlxTopicsProperties = nullptr;
  TVlxTopicsTags* VlxTopicsTags = nullptr;
  TVlxKeywords* VlxKeywords = nullptr;
  TVlxTopicsKeywords* VlxTopicsKeywords = nullptr;
  TVlxLibraryItems* VlxLibraryItems = nullptr;
  TVlxLibraryItemsEx* VlxLibraryItemsEx = nullptr;
  TVlxLibraryItemsCache* VlxLibraryItemsCache = nullptr;
  TVlxLibraryItemsMeta* VlxLibraryItemsMeta = nullptr;
  TVlxBuilds* VlxBuilds = nullptr;
  TVlxBuildsEx* VlxBuildsEx = nullptr;
  TVlxBuildsMeta* VlxBuildsMeta = nullptr;
  TVlxBuildsMetaEx* VlxBuildsMetaEx = nullptr;
  TVlxBuildsStatus* VlxBuildsStatus = nullptr;
  TVlxBuildsStatusEx* VlxBuildsStatusEx = nullptr;
  TVlxBuildsTags* VlxBuildsTags = nullptr;
  TVlxBuildsTagsEx* VlxBuildsTagsEx = nullptr;
  TVlxStatus* VlxStatus = nullptr;
  TVlxStatusCache* VlxStatusCache = nullptr;
  TVlxTags* VlxTags = nullptr;
  TVlxStyles* VlxStyles = nullptr;

  TVlxCurrentTopicFn VlxUIGetCurrentTopic;
  TVlxCurrentBuildIdFn VlxCurrentBuildIdHook;
  TVlxTopicBuildRules VlxTopicBuildRules;
  TVlxBuildTemplateLookup VlxBuildTemplateLookup;
  TVlxLibraryPictureHooks VlxLibraryPictureHooks;
  TVlxTopicClipboardBodies VlxTopicClipboardBodies;
  IVlxRunningGenerator* VlxRunningGenerator = nullptr;

  // Sets VlxTopicBuildRules to the tag and status answers of this session's objects; the rules
  // read the objects when asked, so one call is enough (CreateDataObjects makes it).
  void InstallTopicBuildRules();

 private:
  std::unique_ptr<TVlxProjectScope> FProjectScope;
  std::uint64_t FTopicBuildRulesOffset = 0;
  const void* FTopicBuildRulesSeen[2] = {nullptr, nullptr};
};

// The data session of the run, from the run's container; raises EDiContainerException naming
// TVlxDataSession when the container has none.
TVlxDataSession& RunDataSession();
// The same, or null when the container is not built or has no session (code that works without).
TVlxDataSession* FindRunDataSession();

// Sets a session's running generator for a scope and gives the former one back at its end.
class TVlxRunningGeneratorScope {
 public:
  TVlxRunningGeneratorScope(TVlxDataSession& aSession, IVlxRunningGenerator* aGenerator)
      : FSession(aSession), FFormer(aSession.RunningGenerator()) {
    FSession.SetRunningGenerator(aGenerator);
  }
  ~TVlxRunningGeneratorScope() { FSession.SetRunningGenerator(FFormer); }
  TVlxRunningGeneratorScope(const TVlxRunningGeneratorScope&) = delete;
  TVlxRunningGeneratorScope& operator=(const TVlxRunningGeneratorScope&) = delete;

 private:
  TVlxDataSession& FSession;
  IVlxRunningGenerator* FFormer;
};

}  // namespace vlx::data
