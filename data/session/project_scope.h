// The opened project's business objects, handed out by reference. The run's data session holds
// one scope from the moment CreateDataObjects has made every object until FreeDataObjects starts
// freeing them (ProjectScope(): asked once where a command starts, it raises EVlxNoProjectError
// outside that span). Code that works on the project gets the scope handed in (constructor
// parameters) and never checks an object for null. A scope reads the session's objects at each
// call, so a scope made over a session by hand (tests) sees what is installed there. Main thread
// only.
#pragma once

#include "platform/rtl/exception.h"

namespace vlx::data {

VLX_DECLARE_EXCEPTION(EVlxNoProjectError, rtl::Exception)

class TVlxDataSession;
class TmodDataConnection;
class TVlxMeta;
class TVlxProjects;
class TVlxProjectsEx;
class TVlxProjectsMeta;
class TVlxProjectsMetaEx;
class TVlxTopics;
class TVlxTopicsEx;
class TVlxTopicsContent;
class TVlxTopics_Fast;
class TVlxTopicsMeta;
class TVlxTopicsProperties;
class TVlxTopicsTags;
class TVlxKeywords;
class TVlxTopicsKeywords;
class TVlxLibraryItems;
class TVlxLibraryItemsEx;
class TVlxLibraryItemsCache;
class TVlxLibraryItemsMeta;
class TVlxBuilds;
class TVlxBuildsEx;
class TVlxBuildsMeta;
class TVlxBuildsMetaEx;
class TVlxBuildsStatus;
class TVlxBuildsStatusEx;
class TVlxBuildsTags;
class TVlxBuildsTagsEx;
class TVlxStatus;
class TVlxStatusCache;
class TVlxTags;
class TVlxStyles;

class TVlxProjectScope {
 public:
  explicit TVlxProjectScope(TVlxDataSession& aSession) : FSession(aSession) {}
  TVlxProjectScope(const TVlxProjectScope&) = delete;
  TVlxProjectScope& operator=(const TVlxProjectScope&) = delete;

  // The session the objects belong to (its hooks and running generator).
  TVlxDataSession& Session() const { return FSession; }

  // Each object; a missing one is a bug (VLX_ASSERT).
  TmodDataConnection& Connection() const;
  TVlxMeta& Meta() const;
  TVlxProjects& Projects() const;
  TVlxProjectsEx& ProjectsEx() const;
  TVlxProjectsMeta& ProjectsMeta() const;
  TVlxProjectsMetaEx& ProjectsMetaEx() const;
  TVlxTopics& Topics() const;
  TVlxTopicsEx& TopicsEx() const;
  TVlxTopicsContent& TopicsContent() const;
  TVlxTopics_Fast& TopicsFast() const;
  TVlxTopicsMeta& TopicsMeta() const;
  TVlxTopicsProperties& TopicsProperties() const;
  TVlxTopicsTags& TopicsTags() const;
  TVlxKeywords& Keywords() const;
  TVlxTopicsKeywords& TopicsKeywords() const;
  TVlxLibraryItems& LibraryItems() const;
  TVlxLibraryItemsEx& LibraryItemsEx() const;
  TVlxLibraryItemsCache& LibraryItemsCache() const;
  TVlxLibraryItemsMeta& LibraryItemsMeta() const;
  TVlxBuilds& Builds() const;
  TVlxBuildsEx& BuildsEx() const;
  TVlxBuildsMeta& BuildsMeta() const;
  TVlxBuildsMetaEx& BuildsMetaEx() const;
  TVlxBuildsStatus& BuildsStatus() const;
  TVlxBuildsStatusEx& BuildsStatusEx() const;
  TVlxBuildsTags& BuildsTags() const;
  TVlxBuildsTagsEx& BuildsTagsEx() const;
  TVlxStatus& Status() const;
  TVlxStatusCache& StatusCache() const;
  TVlxTags& Tags() const;
  TVlxStyles& Styles() const;

 private:
  TVlxDataSession& FSession;
};

}  // namespace vlx::data
