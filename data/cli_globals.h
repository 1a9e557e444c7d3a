// The process-wide references of the project data client. The data connection module is made by
// the application run; every business object is made over its table's API clone by the start-up
// loader (shell/loader.h) and freed by it, and the reference is null outside that span. Scripts
// are bound to the addresses of these references, so they always see the current instance.
// Main thread only.
#pragma once

#include <QString>

#include "data/running_generator.h"

namespace vlx::data {

class TmodDataConnection;
class TVlxMeta;
class TVlxProjects;
class TVlxProjectsEx;
class TVlxProjectsMeta;
class TVlxProjectsMetaEx;
class TVlxTopics;
class TVlxTopicsContent;
class TVlxTopicsMeta;
class TVlxTopicsProperties;
class TVlxKeywords;
class TVlxTopicsKeywords;
class TVlxLibraryItems;
class TVlxLibraryItemsMeta;

extern TmodDataConnection* modDataConnection;
extern TVlxMeta* VlxMeta;
extern TVlxProjects* VlxProjects;
extern TVlxProjectsEx* VlxProjectsEx;
extern TVlxProjectsMeta* VlxProjectsMeta;
extern TVlxProjectsMetaEx* VlxProjectsMetaEx;
extern TVlxTopics* VlxTopics;
extern TVlxTopicsContent* VlxTopicsContent;
extern TVlxTopicsMeta* VlxTopicsMeta;
extern TVlxTopicsProperties* VlxTopicsProperties;
extern TVlxKeywords* VlxKeywords;
extern TVlxTopicsKeywords* VlxTopicsKeywords;
extern TVlxLibraryItems* VlxLibraryItems;
extern TVlxLibraryItemsMeta* VlxLibraryItemsMeta;

// The user interface's current topic (the designed topics table's current row); the window
// layer installs it. Without one, the current row of the data connection's designed topics
// table is answered.
using TVlxCurrentTopicFn = QString (*)();
extern TVlxCurrentTopicFn VlxUIGetCurrentTopic;
QString GetUICurrentTopic();

// The open project's id (VlxProjects->GetProjectId()), empty when there is no projects object.
QString CurrentProjectId();

// The fixed ids of the root topic, the root keyword and the default ("Complete") status.
inline constexpr const char16_t* RootTopicId = u"923BBCA384CB4BD1B935C8C7AA8AB7CC";
inline constexpr const char16_t* RootKeywordId = u"C674637898DE49E3BB4167F6BFCE2FEB";
inline constexpr const char16_t* DefaultStatusId = u"921423C5A2124942A3A5AD9457115AB4";

}  // namespace vlx::data
