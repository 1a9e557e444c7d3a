/*
 * Turns the session's raw object pointers into references through one checked helper. Nothing is
 * cached: an accessor reads the session's member at the moment of the call, so it follows an
 * object that is replaced, while a reference returned earlier does not. A scope can also be made
 * over a partly filled session, so the check covers just the object asked for. A new business
 * object needs a member in the session, a declaration in the scope and an accessor here.
 */
#include "data/session/project_scope.h"

#include "data/session/data_session.h"
#include "platform/rtl/assertion.h"

namespace vlx::data {

namespace {

// The check comes before the dereference, because forming a reference from a null pointer is
// undefined behaviour. The type is only passed through, so forward declarations are enough and the
// objects' own headers are not needed here.
template <class T>
T& Present(T* anObject) {
  VLX_ASSERT(anObject);
  return *anObject;
}

}  // namespace

// The accessors are const yet return modifiable objects, since the constness of a scope does not
// reach through its session reference.
TmodDataConnection& TVlxProjectScope::Connection() const { return Present(FSession.modDataConnection); }
// For example, over a session where only VlxTopics is set, Topics() works while this accessor
// fails its check.
TVlxMeta& TVlxProjectScope::Meta() const { return Present(FSession.VlxMeta); }
TVlxProjects& TVlxProjectScope::Projects() const { return Present(FSession.VlxProjects); }
TVlxProjectsEx& TVlxProjectScope::ProjectsEx() const { return Present(FSession.VlxProjectsEx); }
TVlxProjectsMeta& TVlxProjectScope::ProjectsMeta() const { return Present(FSession.VlxProjectsMeta); }
TVlxProjectsMetaEx& TVlxProjectScope::ProjectsMetaEx() const { return Present(FSession.VlxProjectsMetaEx); }
TVlxTopics& TVlxProjectScope::Topics() const { return Present(FSession.VlxTopics); }
TVlxTopicsEx& TVlxProjectScope::TopicsEx() const { return Present(FSession.VlxTopicsEx); }
TVlxTopicsContent& TVlxProjectScope::TopicsContent() const { return Present(FSession.VlxTopicsContent); }
// The member's name has an underscore that the accessor drops. This is a different object from the
// one Topics() returns, though CreateDataObjects asks for the same table name for both.
TVlxTopics_Fast& TVlxProjectScope::TopicsFast() const { return Present(FSession.VlxTopics_Fast); }
TVlxTopicsMeta& TVlxProjectScope::TopicsMeta() const { return Present(FSession.VlxTopicsMeta); }
TVlxTopicsProperties& TVlxProjectScope::TopicsProperties() const { return Present(FSession.VlxTopicsProperties); }
TVlxTopicsTags& TVlxProjectScope::TopicsTags() const { return Present(FSession.VlxTopicsTags); }
TVlxKeywords& TVlxProjectScope::Keywords() const { return Present(FSession.VlxKeywords); }
TVlxTopicsKeywords& TVlxProjectScope::TopicsKeywords() const { return Present(FSession.VlxTopicsKeywords); }
TVlxLibraryItems& TVlxProjectScope::LibraryItems() const { return Present(FSession.VlxLibraryItems); }
TVlxLibraryItemsEx& TVlxProjectScope::LibraryItemsEx() const { return Present(FSession.VlxLibraryItemsEx); }
TVlxLibraryItemsCache& TVlxProjectScope::LibraryItemsCache() const { return Present(FSession.VlxLibraryItemsCache); }
TVlxLibraryItemsMeta& TVlxProjectScope::LibraryItemsMeta() const { return Present(FSession.VlxLibraryItemsMeta); }
TVlxBuilds& TVlxProjectScope::Builds() const { return Present(FSession.VlxBuilds); }
TVlxBuildsEx& TVlxProjectScope::BuildsEx() const { return Present(FSession.VlxBuildsEx); }
TVlxBuildsMeta& TVlxProjectScope::BuildsMeta() const { return Present(FSession.VlxBuildsMeta); }
TVlxBuildsMetaEx& TVlxProjectScope::BuildsMetaEx() const { return Present(FSession.VlxBuildsMetaEx); }
TVlxBuildsStatus& TVlxProjectScope::BuildsStatus() const { return Present(FSession.VlxBuildsStatus); }
TVlxBuildsStatusEx& TVlxProjectScope::BuildsStatusEx() const { return Present(FSession.VlxBuildsStatusEx); }
TVlxBuildsTags& TVlxProjectScope::BuildsTags() const { return Present(FSession.VlxBuildsTags); }
TVlxBuildsTagsEx& TVlxProjectScope::BuildsTagsEx() const { return Present(FSession.VlxBuildsTagsEx); }
TVlxStatus& TVlxProjectScope::Status() const { return Present(FSession.VlxStatus); }
TVlxStatusCache& TVlxProjectScope::StatusCache() const { return Present(FSession.VlxStatusCache); }
TVlxTags& TVlxProjectScope::Tags() const { return Present(FSession.VlxTags); }
TVlxStyles& TVlxProjectScope::Styles() const { return Present(FSession.VlxStyles); }

}  // namespace vlx::data
