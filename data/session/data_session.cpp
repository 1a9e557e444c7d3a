/*
 * Builds and tears down the object graph of an opened project and answers a few questions across
 * it. The connection comes first, because most business objects are handed a table fetched from
 * it, and it goes last. CreateDataObjects makes the project scope after the last object, and
 * FreeDataObjects drops it before the first one is freed. The code for pending contents, the
 * current topic and the build rules tests its objects for null, so it can also run while the graph
 * is partly built or gone.
 */
#include "data/session/data_session.h"

#include "data/builds/func_builds.h"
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
#include "platform/di/container.h"
#include "platform/rtl/assertion.h"

namespace vlx::data {

namespace {

// Takes the pointer by reference so that the session's own member becomes null. That makes a
// second call harmless, which lets the destructor run the full teardown after an explicit one. The
// member is cleared only once the object's destructor has returned.
template <class T>
void FreeObject(T*& aObject) {
  delete aObject;
  aObject = nullptr;
}

}  // namespace

TVlxDataSession::TVlxDataSession() = default;

TVlxDataSession::~TVlxDataSession() {
  // Objects built over the connection's tables go before the connection itself. After an explicit
  // teardown both calls find null members and do nothing.
  FreeDataObjects();
  FreeDataConnection();
}

void TVlxDataSession::CreateDataConnection(const QString& aServerLibrary) {
  // A second module needs FreeDataConnection first; otherwise the assignment below would lose the
  // only pointer held here to the former one.
  VLX_ASSERT(!modDataConnection);
  modDataConnection = new TmodDataConnection(*this, aServerLibrary);
}

void TVlxDataSession::FreeDataConnection() { FreeObject(modDataConnection); }

void TVlxDataSession::CreateDataObjects(const std::function<void()>& aBetween) {
  VLX_ASSERT(modDataConnection);
  // Adds the table prefix, so clone("projects") asks for tbl_projects. Classes over the same
  // table, such as VlxTopics and VlxTopicsEx, each make their own request.
  auto clone = [this](const char* aName) {
    return modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  };
  // A member is set only when its constructor has returned. If one throws, the members after it
  // stay null and FreeDataObjects can still release the part that was made. A constructor that
  // looks through the session finds only the objects made above it.
  VlxStyles = new TVlxStyles(*this);
  VlxMeta = new TVlxMeta(*this, clone("vlxmeta"));
  VlxProjects = new TVlxProjects(*this, clone("projects"));
  VlxProjectsEx = new TVlxProjectsEx(*this, clone("projects"));
  VlxProjectsMeta = new TVlxProjectsMeta(*this, clone("projectsmeta"));
  VlxProjectsMetaEx = new TVlxProjectsMetaEx(*this, clone("projectsmeta"));
  VlxBuilds = new TVlxBuilds(*this, clone("builds"));
  VlxBuildsEx = new TVlxBuildsEx(*this, clone("builds"));
  VlxBuildsMeta = new TVlxBuildsMeta(*this, clone("buildsmeta"));
  VlxBuildsMetaEx = new TVlxBuildsMetaEx(*this, clone("buildsmeta"));
  VlxBuildsStatus = new TVlxBuildsStatus(*this, clone("builds_status"));
  VlxBuildsStatusEx = new TVlxBuildsStatusEx(*this);
  VlxBuildsTags = new TVlxBuildsTags(*this, clone("builds_tags"));
  VlxBuildsTagsEx = new TVlxBuildsTagsEx(*this);
  // The rules are in place before aBetween runs. The topic, library, status and tag objects made
  // below are still null at that point.
  InstallTopicBuildRules();
  if (aBetween) aBetween();
  VlxTopics = new TVlxTopics(*this, clone("topics"));
  VlxTopicsEx = new TVlxTopicsEx(*this, clone("topics"));
  VlxTopicsContent = new TVlxTopicsContent(*this, clone("topics"));
  VlxTopics_Fast = new TVlxTopics_Fast(*this, clone("topics"));
  VlxTopicsMeta = new TVlxTopicsMeta(*this, clone("topicsmeta"));
  VlxTopicsProperties = new TVlxTopicsProperties(*this, clone("topicsproperties"));
  VlxTopicsTags = new TVlxTopicsTags(*this, clone("topics_tags"));
  VlxKeywords = new TVlxKeywords(*this, clone("keywords"));
  VlxTopicsKeywords = new TVlxTopicsKeywords(*this, clone("topics_keywords"));
  VlxLibraryItems = new TVlxLibraryItems(*this, clone("libraryitems"));
  VlxLibraryItemsEx = new TVlxLibraryItemsEx(*this, clone("libraryitems"));
  VlxLibraryItemsCache = new TVlxLibraryItemsCache(*this, clone("libraryitems"));
  VlxLibraryItemsMeta = new TVlxLibraryItemsMeta(*this, clone("libraryitemsmeta"));
  VlxStatus = new TVlxStatus(*this, clone("status"));
  VlxStatusCache = new TVlxStatusCache(*this);
  VlxTags = new TVlxTags(*this, clone("tags"));
  // Comes last, so a constructor that throws above never leads to a scope over a half-built set of
  // objects.
  FProjectScope = std::make_unique<TVlxProjectScope>(*this);
}

void TVlxDataSession::FreeDataObjects(const std::function<void()>& aBetween) {
  // Goes first so that no command can obtain the scope while the objects disappear. A reference to
  // the scope taken earlier is invalid from here on.
  FProjectScope.reset();
  // This is not the reverse of the creation order: the builds go before aBetween and the topics
  // after it, just as they were made. A destructor that looks through the session finds null for
  // the objects already freed.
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
  // The builds objects are already null here while the topics still exist, so whatever the
  // callback frees can reach the topics but no longer the builds.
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

void TVlxDataSession::HoldProjectScope() {
  // An existing scope is kept, so references already handed out stay valid.
  if (!FProjectScope) FProjectScope = std::make_unique<TVlxProjectScope>(*this);
}

TVlxProjectScope& TVlxDataSession::ProjectScope() {
  if (!FProjectScope) throw EVlxNoProjectError(QStringLiteral("No project is open"));
  return *FProjectScope;
}

// The lambdas capture this session, so they outlast one set of business objects but not the
// session. A copy of the rules must not be called after the session is destroyed.
void TVlxDataSession::InstallTopicBuildRules() {
  VlxTopicBuildRules.IsTopicIncludedByTags = [this](const QString& aTopicId, const QString& aBuildId) {
    // Without the tags object the topic is included, the same answer as an unset rule gives.
    return !VlxBuildsTagsEx || VlxBuildsTagsEx->IsTopicIncludedInBuild(aTopicId, aBuildId);
  };
  VlxTopicBuildRules.IsTopicIncludedByStatus = [this](const QString& aTopicId, const QString& aBuildId) {
    return !VlxBuildsStatusEx || VlxBuildsStatusEx->IsTopicIncludedInBuild(aTopicId, aBuildId);
  };
  // Objects made or freed also change the answers: their addresses count in.
  VlxTopicBuildRules.Version = [this] {
    // Suppose the addresses differ from those last seen and the offset is 0: it rises to 2^40, and
    // with RulesVersion() at 7 the answer is 2^40 + 7. Once both objects are freed, the next call
    // sees two nulls and answers 2^41.
    const void* now[2] = {VlxBuildsTagsEx, VlxBuildsStatusEx};
    if (now[0] != FTopicBuildRulesSeen[0] || now[1] != FTopicBuildRulesSeen[1]) {
      FTopicBuildRulesSeen[0] = now[0];
      FTopicBuildRulesSeen[1] = now[1];
      // The large step keeps numbers from repeating when a new status object starts counting low
      // again. This holds as long as RulesVersion() stays below 2^40.
      FTopicBuildRulesOffset += std::uint64_t(1) << 40;
    }
    return FTopicBuildRulesOffset + (VlxBuildsStatusEx ? VlxBuildsStatusEx->RulesVersion() : 0);
  };
}

QString TVlxDataSession::GetUICurrentTopic() const {
  // An installed hook decides alone: an empty answer from it is returned as it is, without a look
  // at the table.
  if (VlxUIGetCurrentTopic) return VlxUIGetCurrentTopic();
  if (!modDataConnection) return QString();
  dataset::TMemDataTable* topics = modDataConnection->GetTable(QStringLiteral("tbl_topics"));
  // A closed or empty table has no current row to read, so the answer is an empty id.
  if (!topics || !topics->Active() || topics->IsEmpty()) return QString();
  return topics->AsString(topics->FieldIndex(QStringLiteral("idtopics")));
}

void TVlxDataSession::MarkProjectModified() {
  if (VlxProjects) VlxProjects->SetProjectModified(true);
}

bool TVlxDataSession::HasPendingContents() const {
  return (VlxLibraryItems && VlxLibraryItems->HasPendingContents()) ||
         (VlxTopicsContent && !VlxTopicsContent->PendingTopicIds().isEmpty());
}

void TVlxDataSession::SendPendingContents() {
  if (VlxLibraryItems) VlxLibraryItems->_SendUpdates();
  if (VlxTopicsContent) VlxTopicsContent->_SendUpdates();
}

void TVlxDataSession::CancelPendingContents() {
  if (VlxLibraryItems) VlxLibraryItems->_CancelUpdates();
  if (VlxTopicsContent) VlxTopicsContent->_CancelUpdates();
}

void TVlxDataSession::ApplyPendingContents() {
  if (VlxTopicsContent) VlxTopicsContent->_ApplyUpdates();
  if (VlxLibraryItems) VlxLibraryItems->_ApplyUpdates();
}

// The empty id also serves as a signal: TVlxStyles::_SaveToProject, for one, writes nothing when
// it gets it.
QString TVlxDataSession::CurrentProjectId() const { return VlxProjects ? VlxProjects->GetProjectId() : QString(); }

TVlxDataSession& RunDataSession() { return *di::ServiceLocator<TVlxDataSession>(); }

// Hands out a plain pointer without ownership; the caller must not delete it.
TVlxDataSession* FindRunDataSession() { return di::FindService<TVlxDataSession>().get(); }

}  // namespace vlx::data
