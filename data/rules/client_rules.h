// The client business rules of the 18 client tables, registered under "ClientRules.<Table>" ids,
// and the field rules of six fields.
//
// A table (or clone) with such a rules id gets its own rules instance; the dataset layer calls
// its BeforePost, AfterPost, BeforeDelete, AfterDelete and AfterRefresh around its operations.
// Every BeforePost except that of vlxmeta first stamps idproject with the open project's id (of
// the run's data session, FindRunDataSession()). Refusals (system keys of vlxmeta, the "Complete"
// status, system variables) raise rtl::Exception with the user-facing message and leave the row; nothing else
// raises on its own. Events go to the events hub when one is registered; window messages go out
// with services::PostMessageToAllForms.
//
// Field rules: the dataset layer has no registry of field rules, so the rules of "projects" and
// "topics" install them as field-change handlers when they are created (on a bound table). The
// handlers are shared by the table's row store, so each one acts only on changes made through the
// table whose rules installed it, and only while that rules instance lives.
//
// RegisterClientRules() registers everything once per process (later calls do nothing); call
// it (and schema::RegisterTypedTableRules()) before any table gets a "ClientRules." id.
// Main thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/dataset/rules.h"
#include "shared/schema/table_rules.h"

namespace vlx::data {

void RegisterClientRules();

// ---- field rules ----

class TVlxFieldRules {
 public:
  virtual ~TVlxFieldRules() = default;
  // After the field's value changed in the edit buffer of aTable's current row.
  virtual void OnChange(dataset::TMemDataTable& aTable, const dataset::TValue& aOld, const dataset::TValue& aNew) = 0;
};

// Each change posts message 0x8049 (project author, comment, copyright, summary or version changed).
class TBizFldProjectsAuthorClientRules : public TVlxFieldRules {
 public:
  void OnChange(dataset::TMemDataTable& aTable, const dataset::TValue& aOld, const dataset::TValue& aNew) override;
};
class TBizFldProjectsCommentClientRules : public TBizFldProjectsAuthorClientRules {};
class TBizFldProjectsCopyrightClientRules : public TBizFldProjectsAuthorClientRules {};
class TBizFldProjectsSummaryClientRules : public TBizFldProjectsAuthorClientRules {};
class TBizFldProjectsVersionClientRules : public TBizFldProjectsAuthorClientRules {};
// A change of the root topic's caption posts message 0x8038 (project title changed).
class TBizFldTopicsCaptionClientRules : public TVlxFieldRules {
 public:
  void OnChange(dataset::TMemDataTable& aTable, const dataset::TValue& aOld, const dataset::TValue& aNew) override;
};

bool IsFieldRulesRegistered(const QString& aRulesID);
// Null for an id that is not registered.
std::unique_ptr<TVlxFieldRules> CreateFieldRules(const QString& aRulesID);

// The field rules a table rules instance installed on its table.
class TVlxFieldRulesHost {
 public:
  // Installs the field rules registered under aRulesID on aField of aTable; nothing when the
  // id is not registered or the table is not bound to rows.
  void Install(dataset::TMemDataTable& aTable, int aField, const QString& aRulesID);

 private:
  std::vector<std::shared_ptr<TVlxFieldRules>> FRules;
};

// ---- table rules ----

#define VLX_ADVANCED_INTERFACE(Iface, table) \
  class IAdvanced##Iface : public virtual schema::I##table {};

VLX_ADVANCED_INTERFACE(VlxMeta, vlxmeta)
VLX_ADVANCED_INTERFACE(Projects, projects)
VLX_ADVANCED_INTERFACE(ProjectsMeta, projectsmeta)
VLX_ADVANCED_INTERFACE(Topics, topics)
VLX_ADVANCED_INTERFACE(TopicsMeta, topicsmeta)
VLX_ADVANCED_INTERFACE(TopicsProperties, topicsproperties)
VLX_ADVANCED_INTERFACE(TopicsKeywords, topics_keywords)
VLX_ADVANCED_INTERFACE(TopicsTags, topics_tags)
VLX_ADVANCED_INTERFACE(Keywords, keywords)
VLX_ADVANCED_INTERFACE(KeywordsMeta, keywordsmeta)
VLX_ADVANCED_INTERFACE(LibraryItems, libraryitems)
VLX_ADVANCED_INTERFACE(LibraryItemsMeta, libraryitemsmeta)
VLX_ADVANCED_INTERFACE(Builds, builds)
VLX_ADVANCED_INTERFACE(BuildsMeta, buildsmeta)
VLX_ADVANCED_INTERFACE(BuildsStatus, builds_status)
VLX_ADVANCED_INTERFACE(BuildsTags, builds_tags)
VLX_ADVANCED_INTERFACE(status, status)
VLX_ADVANCED_INTERFACE(Tags, tags)
#undef VLX_ADVANCED_INTERFACE

// The head of a rules class over T<table>DataTableRules implementing IAdvanced<Iface>.
#define VLX_CLIENT_RULES_HEAD(Name, Iface, table)                                                            \
  class TBiz##Name##ClientRules : public schema::T##table##DataTableRules, public virtual IAdvanced##Iface { \
   public:                                                                                                   \
    explicit TBiz##Name##ClientRules(dataset::TMemDataTable& aDataTable);

// Rules that only stamp idproject before a post.
#define VLX_STAMP_ONLY_RULES(Name, Iface, table)            \
  VLX_CLIENT_RULES_HEAD(Name, Iface, table)                 \
  void BeforePost(dataset::TMemDataTable& aTable) override; \
  }                                                         \
  ;

// "VlxVersion" gets the program's version on post; "VlxVersion" and "SchemaVersion" can't be deleted.
VLX_CLIENT_RULES_HEAD(VlxMeta, VlxMeta, vlxmeta)
void BeforePost(dataset::TMemDataTable& aTable) override;
void BeforeDelete(dataset::TMemDataTable& aTable) override;
};

// Stamp; the field rules of author, comment, copyright, summary and version.
VLX_CLIENT_RULES_HEAD(Projects, Projects, projects)
void BeforePost(dataset::TMemDataTable& aTable) override;

private:
TVlxFieldRulesHost FFieldRules;
}
;

// Caption defaults and clean-up, kind, icon index and root visibility; a deleted topic takes
// its pending content, meta rows, keyword and tag links and custom properties with it. The
// field rules of caption.
VLX_CLIENT_RULES_HEAD(Topics, Topics, topics)
void BeforePost(dataset::TMemDataTable& aTable) override;
void BeforeDelete(dataset::TMemDataTable& aTable) override;

private:
TVlxFieldRulesHost FFieldRules;
}
;

// OnTopicCustomPropertiesChanged after posts, deletes (empty id) and refreshes.
VLX_CLIENT_RULES_HEAD(TopicsProperties, TopicsProperties, topicsproperties)
void BeforePost(dataset::TMemDataTable& aTable) override;
void AfterPost(dataset::TMemDataTable& aTable) override;
void AfterDelete(dataset::TMemDataTable& aTable) override;
void AfterRefresh(dataset::TMemDataTable& aTable) override;
}
;

// The root keyword is always called "Project keywords"; other captions are cleaned.
VLX_CLIENT_RULES_HEAD(Keywords, Keywords, keywords)
void BeforePost(dataset::TMemDataTable& aTable) override;
}
;

// Extensions in lower case without a leading "."; system variables (kind 4) keep their caption
// and source 1 and can't be deleted; library item cache events.
VLX_CLIENT_RULES_HEAD(LibraryItems, LibraryItems, libraryitems)
void BeforePost(dataset::TMemDataTable& aTable) override;
void AfterPost(dataset::TMemDataTable& aTable) override;
void BeforeDelete(dataset::TMemDataTable& aTable) override;
void AfterRefresh(dataset::TMemDataTable& aTable) override;
}
;

// The name is cleaned; an empty name reads as "Build <kind> documentation".
VLX_CLIENT_RULES_HEAD(Builds, Builds, builds)
void BeforePost(dataset::TMemDataTable& aTable) override;
QString GetnameValue() const override;
}
;

// The default status can't be deleted; OnStatusListChanged after posts, deletes and refreshes.
VLX_CLIENT_RULES_HEAD(Status, status, status)
void BeforePost(dataset::TMemDataTable& aTable) override;
void AfterPost(dataset::TMemDataTable& aTable) override;
void BeforeDelete(dataset::TMemDataTable& aTable) override;
void AfterDelete(dataset::TMemDataTable& aTable) override;
void AfterRefresh(dataset::TMemDataTable& aTable) override;
}
;

VLX_STAMP_ONLY_RULES(ProjectsMeta, ProjectsMeta, projectsmeta)
VLX_STAMP_ONLY_RULES(TopicsMeta, TopicsMeta, topicsmeta)
VLX_STAMP_ONLY_RULES(TopicsKeywords, TopicsKeywords, topics_keywords)
VLX_STAMP_ONLY_RULES(TopicsTags, TopicsTags, topics_tags)
VLX_STAMP_ONLY_RULES(KeywordsMeta, KeywordsMeta, keywordsmeta)
VLX_STAMP_ONLY_RULES(LibraryItemsMeta, LibraryItemsMeta, libraryitemsmeta)
VLX_STAMP_ONLY_RULES(BuildsMeta, BuildsMeta, buildsmeta)
VLX_STAMP_ONLY_RULES(BuildsStatus, BuildsStatus, builds_status)
VLX_STAMP_ONLY_RULES(BuildsTags, BuildsTags, builds_tags)
VLX_STAMP_ONLY_RULES(Tags, Tags, tags)

#undef VLX_STAMP_ONLY_RULES
#undef VLX_CLIENT_RULES_HEAD

}  // namespace vlx::data
