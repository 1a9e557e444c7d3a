// The server rules of the project tables: before the business processor stores a change, the
// rules of its table may rewrite the change's new values or skip it. They stamp rows with the
// session's project id, keep the captions of the root keyword and the built-in variables, keep
// library item extensions in lower case without a leading ".", fill topic defaults and dates,
// keep the file's server-version row current and keep that row and the built-in variables from
// being deleted. The session's project id is read afresh for every change (empty without one).
//
// RegisterServerBusinessRules() registers the typed rules and the seven classes below under their
// rule ids (once per process; later calls do nothing).
#pragma once

#include "shared/schema/delta_rules.h"

namespace vlx::server {

void RegisterServerBusinessRules();

inline constexpr const char* RulesIdVlxMeta = "ServerRules.VlxMeta";
inline constexpr const char* RulesIdBuilds = "ServerRules.Builds";
inline constexpr const char* RulesIdBuildsMeta = "ServerRules.BuildsMeta";
inline constexpr const char* RulesIdKeywords = "ServerRules.Keywords";
inline constexpr const char* RulesIdLibraryItems = "ServerRules.LibraryItems";
inline constexpr const char* RulesIdStatus = "ServerRules.Status";
inline constexpr const char* RulesIdTopics = "ServerRules.Topics";

#define VLX_SERVER_RULES_CLASS(Name, Base)                                                              \
  class Name : public schema::Base {                                                                    \
   public:                                                                                              \
    using schema::Base::Base;                                                                           \
    void BeforeProcessChange(dataset::TBusinessProcessor& aProcessor, dataset::TChangeType aChangeType, \
                             dataset::TDeltaChange& aChange, bool& aProcessChange) override;            \
  };

VLX_SERVER_RULES_CLASS(TBizVlxMetaServerRules, TvlxmetaBusinessProcessorRules)
VLX_SERVER_RULES_CLASS(TBizBuildsServerRules, TbuildsBusinessProcessorRules)
VLX_SERVER_RULES_CLASS(TBizBuildsMetaServerRules, TbuildsmetaBusinessProcessorRules)
VLX_SERVER_RULES_CLASS(TBizKeywordsServerRules, TkeywordsBusinessProcessorRules)
VLX_SERVER_RULES_CLASS(TBizLibraryItemsServerRules, TlibraryitemsBusinessProcessorRules)
VLX_SERVER_RULES_CLASS(TBizStatusServerRules, TstatusBusinessProcessorRules)
VLX_SERVER_RULES_CLASS(TBizTopicsServerRules, TtopicsBusinessProcessorRules)

#undef VLX_SERVER_RULES_CLASS

}  // namespace vlx::server
