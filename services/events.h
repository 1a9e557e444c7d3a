// The events hub: the program's 41 named multicast events. Parts that want to hear about
// something subscribe to its event; the part where it happens invokes it. See event.h for
// subscriptions, order and failures. Query events (names ending in "Needed" with a reference
// argument) are invoked with a null object; a handler that answers stores its object there.
// Singleton; main thread only.
#pragma once

#include <QStringList>

#include "services/event.h"
#include "services/options/settings.h"
#include "shared/vlx_service.h"

namespace vlx::services {

// The "object" arguments of the events: plain object references.
using TVlxEventObject = QObject;

// X(name, type of the event); the type comes last as it holds commas
#define VLX_CLI_EVENTS(X)                                                                                    \
  X(OnActiveDictionariesChange, TVlxEvent<>)                                                                 \
  X(OnAddWordToKeywords, TVlxEvent<TVlxEventObject* /*sender*/, const QString& /*word*/>)                    \
  X(OnAfterProjectClose, TVlxEvent<>)                                                                        \
  X(OnAfterProjectNew, TVlxEvent<>)                                                                          \
  X(OnAfterProjectOpen, TVlxEvent<>)                                                                         \
  X(OnAfterProjectSave, TVlxEvent<>)                                                                         \
  X(OnAutoCompletionNeeded, TVlxEvent<TVlxEventObject* /*sender*/, const QString& /*text*/>)                 \
  X(OnBeforeProjectClose, TVlxEvent<>)                                                                       \
  X(OnBeforeProjectNew, TVlxEvent<>)                                                                         \
  X(OnBeforeProjectOpen, TVlxEvent<>)                                                                        \
  X(OnBeforeProjectSave, TVlxEvent<>)                                                                        \
  X(OnCurrentFrameNeeded, TVlxEvent<TVlxEventObject*& /*answer*/>)                                           \
  X(OnDebugInspectObject, TVlxEvent<TVlxEventObject*>)                                                       \
  X(OnDebugInspectCurrentStyle, TVlxEvent<int, int, int>)                                                    \
  X(OnDebugWindowNeeded, TVlxEvent<>)                                                                        \
  X(OnLibraryItemCacheDeletionNeeded, TVlxEvent<const QStringList& /*ids, empty: all*/>)                     \
  X(OnLibraryItemCacheInvalidationNeeded, TVlxEvent<const QStringList& /*ids, empty: all*/>)                 \
  X(OnLibraryItemCaptionChanged, TVlxEvent<const QString& /*id*/, const QString& /*caption*/>)               \
  X(OnLocalizationNeeded, TVlxEvent<>)                                                                       \
  X(OnMainFormDpiChanged, TVlxEvent<TVlxEventObject* /*sender*/>)                                            \
  X(OnMainZVStyleTemplateNeeded, TVlxEvent<TVlxEventObject*& /*answer*/>)                                    \
  X(OnProjectModificationChanged, TVlxEvent<>)                                                               \
  X(OnProjectNameChanged, TVlxEvent<>)                                                                       \
  X(OnSettingsChanged, TVlxEvent<>)                                                                          \
  X(OnStatusListBeginUpdate, TVlxEvent<>)                                                                    \
  X(OnStatusListCacheUpdated, TVlxEvent<>)                                                                   \
  X(OnStatusListChanged, TVlxEvent<>)                                                                        \
  X(OnStatusListEndUpdate, TVlxEvent<>)                                                                      \
  X(OnStyleTemplatesChanged, TVlxEvent<>)                                                                    \
  X(OnTopicDescriptionChanged, TVlxEvent<const QString& /*topic id*/, const QString&, const QString&>)       \
  X(OnTopicCustomPropertiesChanged, TVlxEvent<const QString& /*topic id*/>)                                  \
  X(OnTopicEditorContextToolsChanged, TVlxEvent<TVlxEventObject* /*sender*/, const TVlxEventEditorContext&>) \
  X(OnTopicEditorReady, TVlxEvent<TVlxEventObject* /*topic editor*/>)                                        \
  X(OnTopicEditorZvEditorNeeded, TVlxEvent<TVlxEventObject*& /*answer*/>)                                    \
  X(OnTopicFooterKindChanged, TVlxEvent<const QString& /*topic id*/, int /*old*/, int /*new*/>)              \
  X(OnTopicHeaderKindChanged, TVlxEvent<const QString& /*topic id*/, int /*old*/, int /*new*/>)              \
  X(OnTopicHelpContextChanged, TVlxEvent<const QString& /*topic id*/, int /*old*/, int /*new*/>)             \
  X(OnTopicHelpIdChanged, TVlxEvent<const QString& /*topic id*/, const QString&, const QString&>)            \
  X(OnTopicKindChanged, TVlxEvent<const QString& /*topic id*/, int /*old*/, int /*new*/>)                    \
  X(OnTopicVisibilityChanged, TVlxEvent<const QString& /*topic id*/, int /*old*/, int /*new*/>)              \
  X(OnZoomLevelChanged, TVlxEvent<int /*percent*/>)

class IVlxCliServiceEvents : public virtual IVlxService {
 public:
#define VLX_EVENT_ACCESSOR(Name, ...) virtual __VA_ARGS__& Name() = 0;
  VLX_CLI_EVENTS(VLX_EVENT_ACCESSOR)
#undef VLX_EVENT_ACCESSOR
};

class TVlxCliServiceEvents : public TVlxService, public IVlxCliServiceEvents {
  VLX_CLASS_NAME(TVlxCliServiceEvents)
 public:
#define VLX_EVENT_ACCESSOR(Name, ...) \
  __VA_ARGS__& Name() override { return F##Name; }
  VLX_CLI_EVENTS(VLX_EVENT_ACCESSOR)
#undef VLX_EVENT_ACCESSOR

 private:
#define VLX_EVENT_FIELD(Name, ...) __VA_ARGS__ F##Name;
  VLX_CLI_EVENTS(VLX_EVENT_FIELD)
#undef VLX_EVENT_FIELD
};

}  // namespace vlx::services
