/*
 * Supplies the client's hooks for posting, deleting and refreshing table rows, and handlers for
 * changes to single fields. RegisterClientRules enters both kinds under text ids; the projects and
 * topics rules then install their field handlers by id when they are constructed. Except for
 * vlxmeta, a row about to be posted first gets the open project's id, then passes the inherited
 * schema rules, then any defaults and caption cleaning of its table. Some tables also announce
 * changes through the events hub. Session and hub are looked up at each use, and the hooks carry
 * on without them when they are absent.
 */
#include "data/rules/client_rules.h"

#include <QHash>
#include <QMutex>
#include <functional>
#include <mutex>

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/func/func_base.h"
#include "data/func/func_edit_p.h"
#include "data/rules/variables.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_meta.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "services/events.h"
#include "services/messages.h"
#include "shared/schema/datasets.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_text.h"
#include "shared/vlx_strings.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;

namespace {

// Both message numbers lie in the range from 0x8000 to 0xBFFF that Windows leaves to applications.
// They go out without parameters, so a receiver has to read the new value itself.
constexpr quint32 WM_VLX_PROJECT_TITLE_CHANGED = 0x8038;
constexpr quint32 WM_VLX_PROJECT_PROPERTY_CHANGED = 0x8049;
// Library rows of this kind have their caption and source forced on every post and cannot be
// deleted.
constexpr int SystemVariableKind = 4;

// May give null, so each caller tests the result before it fires an event.
std::shared_ptr<services::IVlxCliServiceEvents> Events() { return TryService<services::IVlxCliServiceEvents>(); }

bool IsEditing(const TMemDataTable& aTable) {
  return aTable.State() == dataset::dsEdit || aTable.State() == dataset::dsInsert;
}

// The open project's id into idproject of the row being posted.
template <class TRules>
void StampProject(TRules& aRules) {
  // The id is written only while the row is being edited or inserted; in another state the row
  // stays as it is.
  if (!IsEditing(aRules.DataTable())) return;
  const TVlxDataSession* session = FindRunDataSession();
  // Without a running session the row gets an empty project id, which replaces the one it held.
  aRules.SetidprojectValue(session ? session->CurrentProjectId() : QString());
}

// The exception leaves the calling hook at once, so the steps after the call do not run. Callers
// rely on this and have no return of their own after a refusal.
[[noreturn]] void Refuse(const char* aMessage) { throw rtl::Exception(VlxTranslate(aMessage)); }

// A caption that differs from the field's old value is replaced by its filtered form; one that
// holds a character XML cannot carry is refused.
void CleanWhenChanged(TMemDataTable& aTable, int aField) {
  const TValue value = aTable.Value(aField);
  // An unchanged caption is skipped before the control character test. An old row whose caption
  // would fail that test can therefore still be saved when only its other fields are edited.
  if (value.IsNull() || value == aTable.OldValue(aField)) return;
  const QString caption = FilterCaption(value.Text());
  // The test looks at the filtered text, so a character that FilterCaption takes out does not
  // cause a refusal.
  if (HasXmlForbiddenControl(caption)) Refuse("A caption cannot hold control characters");
  aTable.SetValue(aField, caption);
}

// ---- field rules registry ----

using TFieldRulesFactory = std::function<std::unique_ptr<TVlxFieldRules>()>;

// Maps a rules id to the function that builds its object. Lock guards Factories and must be held
// for each access, reads included.
struct TFieldRulesRegistry {
  QMutex Lock;
  QHash<QString, TFieldRulesFactory> Factories;
};

// The static is built on the first call, which C++ makes thread-safe, so the registry exists
// whenever it is first needed, whatever the order of static initialisation.
TFieldRulesRegistry& FieldRulesRegistry() {
  static TFieldRulesRegistry registry;
  return registry;
}

// Registering an id again replaces its earlier factory. Objects already built from the old one are
// not affected.
template <class T>
void RegisterFieldRulesClass(const QString& aRulesID) {
  TFieldRulesRegistry& r = FieldRulesRegistry();
  QMutexLocker lock(&r.Lock);
  r.Factories.insert(aRulesID, [] { return std::make_unique<T>(); });
}

// Removes the rows of one topic from a link or property clone, under a saved and restored cursor.
class TVlxTopicRowsCleaner : public TVlxFuncBase {
  VLX_CLASS_NAME(TBizTopicsClientRules)
 public:
  using TVlxFuncBase::TVlxFuncBase;
  void DeleteRowsOfTopic(const QString& aField, const QString& aTopicId) {
    FrameVoid(Title(QStringLiteral("DeleteTopicRows"), {FDataTable->Name(), aTopicId}), [&] {
      // The filter has to be set and switched on before DeleteViewRows, so that the view is
      // narrowed to this topic's rows when the deletion starts. Topic ids match without regard to
      // case.
      FDataTable->SetFilter(dataset::TFilter::Equal(aField, TValue(aTopicId), dataset::foCaseInsensitive));
      FDataTable->SetFiltered(true);
      DeleteViewRows(*FDataTable);
    });
  }
};

// Does nothing without a data connection or when the table is not found, so deleting a topic does
// not depend on each linked table being present.
void DeleteTopicRows(TVlxDataSession& aSession, const char* aTableName, const char* aField, const QString& aTopicId) {
  if (!aSession.modDataConnection) return;
  TMemDataTable* table = aSession.modDataConnection->GetAPITable(QLatin1String(aTableName));
  if (!table) return;
  TVlxTopicRowsCleaner(aSession, table).DeleteRowsOfTopic(QLatin1String(aField), aTopicId);
}

}  // namespace

// ---- field rules ----

void TBizFldProjectsAuthorClientRules::OnChange(TMemDataTable&, const TValue&, const TValue&) {
  // Ignores the old and new values: the message says only that some project property changed.
  services::PostMessageToAllForms(WM_VLX_PROJECT_PROPERTY_CHANGED, 0, 0);
}

void TBizFldTopicsCaptionClientRules::OnChange(TMemDataTable& aTable, const TValue&, const TValue&) {
  // The root topic's caption stands for the project title, so only a change to that row is
  // announced. A row that has no id yet is passed over.
  const TValue id = aTable.Value(schema::topics_idtopics);
  if (!id.IsNull() && id.Text() == QString::fromUtf16(RootTopicId))
    services::PostMessageToAllForms(WM_VLX_PROJECT_TITLE_CHANGED, 0, 0);
}

bool IsFieldRulesRegistered(const QString& aRulesID) {
  TFieldRulesRegistry& r = FieldRulesRegistry();
  QMutexLocker lock(&r.Lock);
  return r.Factories.contains(aRulesID);
}

// Gives a new object on each call, or null for an id that is not registered.
std::unique_ptr<TVlxFieldRules> CreateFieldRules(const QString& aRulesID) {
  TFieldRulesFactory factory;
  {
    TFieldRulesRegistry& r = FieldRulesRegistry();
    QMutexLocker lock(&r.Lock);
    // The factory is copied under the lock and called after it is released. QMutex is not
    // recursive by default, so a rules constructor that used the registry would otherwise
    // deadlock.
    factory = r.Factories.value(aRulesID);
  }
  return factory ? factory() : nullptr;
}

// Ties a field rules object to one field of the table. An unbound table or an unknown id is
// skipped without an error, so a misspelt id shows up only as a handler that never runs.
void TVlxFieldRulesHost::Install(TMemDataTable& aTable, int aField, const QString& aRulesID) {
  if (!aTable.IsBound()) return;
  std::shared_ptr<TVlxFieldRules> rules = CreateFieldRules(aRulesID);
  if (!rules) return;
  // The handler holds only a weak pointer, while FRules keeps the object alive. Once the host is
  // gone, a handler still on the table finds nothing to lock and does nothing. A strong pointer
  // here would keep the rules alive as long as the table's handler.
  std::weak_ptr<TVlxFieldRules> weak = rules;
  const TMemDataTable* owner = &aTable;
  aTable.AddFieldChangeHandler(aField,
                               [weak, owner](TMemDataTable& aChanged, int, const TValue& aOld, const TValue& aNew) {
                                 // A call made for a different table object is ignored, so these
                                 // rules act only on the table they were installed on.
                                 if (&aChanged != owner) return;
                                 if (std::shared_ptr<TVlxFieldRules> r = weak.lock()) r->OnChange(aChanged, aOld, aNew);
                               });
  FRules.push_back(std::move(rules));
}

// ---- table rules ----

#define VLX_RULES_CONSTRUCTOR(Name, table)                                    \
  TBiz##Name##ClientRules::TBiz##Name##ClientRules(TMemDataTable& aDataTable) \
      : schema::T##table##DataTableRules(aDataTable)

// Defines the constructor and a BeforePost that writes the project id before the inherited rules
// run, so those already see it. The second argument is pasted into the schema class name and must
// match its spelling exactly, underscores included.
#define VLX_STAMP_ONLY(Name, table)                                 \
  VLX_RULES_CONSTRUCTOR(Name, table) {}                             \
  void TBiz##Name##ClientRules::BeforePost(TMemDataTable& aTable) { \
    StampProject(*this);                                            \
    schema::T##table##DataTableRules::BeforePost(aTable);           \
  }

// These ten tables need nothing beyond the project id. One that needs more gets a BeforePost
// written out by hand, as further down.
VLX_STAMP_ONLY(ProjectsMeta, projectsmeta)
VLX_STAMP_ONLY(TopicsMeta, topicsmeta)
VLX_STAMP_ONLY(TopicsKeywords, topics_keywords)
VLX_STAMP_ONLY(TopicsTags, topics_tags)
VLX_STAMP_ONLY(KeywordsMeta, keywordsmeta)
VLX_STAMP_ONLY(LibraryItemsMeta, libraryitemsmeta)
VLX_STAMP_ONLY(BuildsMeta, buildsmeta)
VLX_STAMP_ONLY(BuildsStatus, builds_status)
VLX_STAMP_ONLY(BuildsTags, builds_tags)
VLX_STAMP_ONLY(Tags, tags)
#undef VLX_STAMP_ONLY

// vlxmeta

VLX_RULES_CONSTRUCTOR(VlxMeta, vlxmeta) {}

// This table gets no project id. Whatever value was entered for the key "VlxVersion" is replaced
// by the program's own version text, after the inherited rules; other keys keep theirs.
void TBizVlxMetaClientRules::BeforePost(TMemDataTable& aTable) {
  schema::TvlxmetaDataTableRules::BeforePost(aTable);
  if (GetkeyValue() == QLatin1String("VlxVersion")) SetvalueValue(VlxVersionText);
}

void TBizVlxMetaClientRules::BeforeDelete(TMemDataTable& aTable) {
  schema::TvlxmetaDataTableRules::BeforeDelete(aTable);
  // Both keys are compared exactly, case included. Other keys can be deleted.
  const QString key = GetkeyValue();
  if (key == QLatin1String("VlxVersion") || key == QLatin1String("SchemaVersion"))
    Refuse("This Vellarix system key can't be deleted.");
}

// projects

VLX_RULES_CONSTRUCTOR(Projects, projects) {
  // Each id must be registered before this constructor runs, since Install skips an unknown one
  // and the field would then change without a message.
  FFieldRules.Install(aDataTable, schema::projects_author, QStringLiteral("ClientRules.Projects.Author"));
  FFieldRules.Install(aDataTable, schema::projects_comment, QStringLiteral("ClientRules.Projects.Comment"));
  FFieldRules.Install(aDataTable, schema::projects_copyright, QStringLiteral("ClientRules.Projects.Copyright"));
  FFieldRules.Install(aDataTable, schema::projects_summary, QStringLiteral("ClientRules.Projects.Summary"));
  FFieldRules.Install(aDataTable, schema::projects_version, QStringLiteral("ClientRules.Projects.Version"));
}

void TBizProjectsClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TprojectsDataTableRules::BeforePost(aTable);
}

// topics

VLX_RULES_CONSTRUCTOR(Topics, topics) {
  FFieldRules.Install(aDataTable, schema::topics_caption, QStringLiteral("ClientRules.Topics.Caption"));
}

// Fills in defaults after the inherited rules. Only a null caption becomes "New topic"; an empty
// one that is not null goes through the cleaning instead.
void TBizTopicsClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TtopicsDataTableRules::BeforePost(aTable);
  if (!IsEditing(aTable)) return;
  if (GetcaptionIsNull()) SetcaptionValue(VlxTranslate("New topic"));
  else CleanWhenChanged(aTable, schema::topics_caption);
  if (GetkindIsNull()) SetkindValue(0);
  // The lowest icon index kept is -1: null and -5 both become -1, while -1 and 3 stay as they are.
  if (GeticonindexIsNull() || GeticonindexValue() < -1) SeticonindexValue(-1);
  // Forced on every post, so a different visibility set on the root topic does not last.
  if (GetidtopicsValue() == QString::fromUtf16(RootTopicId)) SetvisibilityValue(0);
}

// Removes what hangs on the topic before its own row goes: content, meta keys, then keyword links,
// tag links and custom properties. This works on several tables in turn, so a failure partway
// leaves the earlier removals done.
void TBizTopicsClientRules::BeforeDelete(TMemDataTable& aTable) {
  schema::TtopicsDataTableRules::BeforeDelete(aTable);
  if (GetidtopicsIsNull()) return;
  // Copied out of the row first, because all the removals below need the id.
  const QString id = GetidtopicsValue();
  TVlxDataSession* session = FindRunDataSession();
  if (!session) return;
  if (session->VlxTopicsContent) session->VlxTopicsContent->DeleteItem(id);
  if (session->VlxTopicsMeta) session->VlxTopicsMeta->DeleteAllKeysForItemId(id);
  // The topic's links and custom properties would otherwise stay behind without their topic.
  DeleteTopicRows(*session, "tbl_topics_keywords", "idtopic", id);
  DeleteTopicRows(*session, "tbl_topics_tags", "idtopic", id);
  DeleteTopicRows(*session, "tbl_topicsproperties", "idtopic", id);
}

// topicsproperties

VLX_RULES_CONSTRUCTOR(TopicsProperties, topicsproperties) {}

void TBizTopicsPropertiesClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TtopicspropertiesDataTableRules::BeforePost(aTable);
}

// Names the topic whose properties changed, so listeners can limit their update to it. A row
// without a topic id raises no event.
void TBizTopicsPropertiesClientRules::AfterPost(TMemDataTable& aTable) {
  schema::TtopicspropertiesDataTableRules::AfterPost(aTable);
  if (GetidtopicIsNull()) return;
  if (auto events = Events()) events->OnTopicCustomPropertiesChanged().Invoke(GetidtopicValue());
}

void TBizTopicsPropertiesClientRules::AfterDelete(TMemDataTable& aTable) {
  schema::TtopicspropertiesDataTableRules::AfterDelete(aTable);
  // Unlike after a post, the id passed is empty, so a listener must not expect to learn which
  // topic lost the property.
  if (auto events = Events()) events->OnTopicCustomPropertiesChanged().Invoke(QString());
}

void TBizTopicsPropertiesClientRules::AfterRefresh(TMemDataTable& aTable) {
  schema::TtopicspropertiesDataTableRules::AfterRefresh(aTable);
  if (GetidtopicIsNull()) return;
  if (auto events = Events()) events->OnTopicCustomPropertiesChanged().Invoke(GetidtopicValue());
}

// keywords

VLX_RULES_CONSTRUCTOR(Keywords, keywords) {}

// The root keyword keeps a fixed, translated caption: a rename to "Words" is turned back to
// "Project keywords" on post. Other rows get the usual caption cleaning.
void TBizKeywordsClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TkeywordsDataTableRules::BeforePost(aTable);
  if (!IsEditing(aTable)) return;
  const QString rootCaption = VlxTranslate("Project keywords");
  if (GetidkeywordsValue() == QString::fromUtf16(RootKeywordId) &&
      (GetcaptionIsNull() || GetcaptionValue() != rootCaption))
    SetcaptionValue(rootCaption);
  else CleanWhenChanged(aTable, schema::keywords_caption);
}

// libraryitems

VLX_RULES_CONSTRUCTOR(LibraryItems, libraryitems) {}

void TBizLibraryItemsClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TlibraryitemsDataTableRules::BeforePost(aTable);
  if (!IsEditing(aTable)) return;
  // Extensions are stored in lower case without the leading dot, so ".PNG" becomes "png". Null and
  // empty ones are left alone.
  if (!GetextensionIsNull() && !GetextensionValue().isEmpty()) {
    QString extension = GetextensionValue().toLower();
    if (extension.startsWith(u'.')) extension.remove(0, 1);
    SetextensionValue(extension);
  }
  // For system variables the caption is derived from the item's id and the source is 1. Each is
  // written only when it differs, so a row that is already right gets no needless field change.
  // Other kinds have their caption cleaned.
  if (GetkindValue() == SystemVariableKind) {
    const QString caption = GetSystemVariableCaption(GetidlibraryitemsValue());
    if (GetcaptionIsNull() || GetcaptionValue() != caption) SetcaptionValue(caption);
    if (GetsourceIsNull() || GetsourceValue() != 1) SetsourceValue(1);
  } else {
    CleanWhenChanged(aTable, schema::libraryitems_caption);
  }
}

void TBizLibraryItemsClientRules::AfterPost(TMemDataTable& aTable) {
  schema::TlibraryitemsDataTableRules::AfterPost(aTable);
  if (GetidlibraryitemsIsNull()) return;
  // Tells listeners that what they cached for this item is out of date. The same event follows a
  // refresh, as the values may then have changed too.
  if (auto events = Events()) events->OnLibraryItemCacheInvalidationNeeded().Invoke({GetidlibraryitemsValue()});
}

void TBizLibraryItemsClientRules::BeforeDelete(TMemDataTable& aTable) {
  schema::TlibraryitemsDataTableRules::BeforeDelete(aTable);
  // Refused before the event below, so no cache entry is dropped for an item that stays.
  if (GetkindValue() == SystemVariableKind) Refuse("System variables can't be deleted.");
  if (GetidlibraryitemsIsNull()) return;
  // Sent before the deletion, while the row still holds the id.
  if (auto events = Events()) events->OnLibraryItemCacheDeletionNeeded().Invoke({GetidlibraryitemsValue()});
}

void TBizLibraryItemsClientRules::AfterRefresh(TMemDataTable& aTable) {
  schema::TlibraryitemsDataTableRules::AfterRefresh(aTable);
  if (GetidlibraryitemsIsNull()) return;
  if (auto events = Events()) events->OnLibraryItemCacheInvalidationNeeded().Invoke({GetidlibraryitemsValue()});
}

// builds

VLX_RULES_CONSTRUCTOR(Builds, builds) {}

void TBizBuildsClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TbuildsDataTableRules::BeforePost(aTable);
  if (IsEditing(aTable)) CleanWhenChanged(aTable, schema::builds_name);
}

// Makes up a name when none is stored, so callers get a text to show. In the untranslated text,
// kind "html" reads "Build html documentation". The field itself stays empty.
QString TBizBuildsClientRules::GetnameValue() const {
  const QString name = schema::TbuildsDataTableRules::GetnameValue();
  if (!name.isEmpty()) return name;
  return rtl::Format(VlxTranslate("Build %s documentation"), {GetkindValue()});
}

// status

VLX_RULES_CONSTRUCTOR(Status, status) {}

void TBizStatusClientRules::BeforePost(TMemDataTable& aTable) {
  StampProject(*this);
  schema::TstatusDataTableRules::BeforePost(aTable);
}

// The event carries no id, so listeners have to reload the whole status list. Deleting and
// refreshing send the same event.
void TBizStatusClientRules::AfterPost(TMemDataTable& aTable) {
  schema::TstatusDataTableRules::AfterPost(aTable);
  if (auto events = Events()) events->OnStatusListChanged().Invoke();
}

void TBizStatusClientRules::BeforeDelete(TMemDataTable& aTable) {
  schema::TstatusDataTableRules::BeforeDelete(aTable);
  // The row is recognised by its id and not its caption, so renaming the status does not lift the
  // protection.
  if (GetidstatusValue() == QString::fromUtf16(DefaultStatusId)) Refuse("The \"Complete\" status can't be deleted.");
}

void TBizStatusClientRules::AfterDelete(TMemDataTable& aTable) {
  schema::TstatusDataTableRules::AfterDelete(aTable);
  if (auto events = Events()) events->OnStatusListChanged().Invoke();
}

void TBizStatusClientRules::AfterRefresh(TMemDataTable& aTable) {
  schema::TstatusDataTableRules::AfterRefresh(aTable);
  if (auto events = Events()) events->OnStatusListChanged().Invoke();
}

#undef VLX_RULES_CONSTRUCTOR

// ---- registration ----

void RegisterClientRules() {
  // Later calls return without registering again, and a call made at the same time from another
  // thread waits until the first has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    using dataset::RegisterDataTableRulesClass;
    RegisterDataTableRulesClass<TBizVlxMetaClientRules>(QStringLiteral("ClientRules.VlxMeta"));
    RegisterDataTableRulesClass<TBizBuildsClientRules>(QStringLiteral("ClientRules.Builds"));
    RegisterDataTableRulesClass<TBizBuildsMetaClientRules>(QStringLiteral("ClientRules.BuildsMeta"));
    RegisterDataTableRulesClass<TBizBuildsStatusClientRules>(QStringLiteral("ClientRules.BuildsStatus"));
    RegisterDataTableRulesClass<TBizBuildsTagsClientRules>(QStringLiteral("ClientRules.BuildsTags"));
    RegisterDataTableRulesClass<TBizKeywordsClientRules>(QStringLiteral("ClientRules.Keywords"));
    RegisterDataTableRulesClass<TBizKeywordsMetaClientRules>(QStringLiteral("ClientRules.KeywordsMeta"));
    RegisterDataTableRulesClass<TBizLibraryItemsClientRules>(QStringLiteral("ClientRules.LibraryItems"));
    RegisterDataTableRulesClass<TBizLibraryItemsMetaClientRules>(QStringLiteral("ClientRules.LibraryItemsMeta"));
    RegisterDataTableRulesClass<TBizProjectsClientRules>(QStringLiteral("ClientRules.Projects"));
    RegisterDataTableRulesClass<TBizProjectsMetaClientRules>(QStringLiteral("ClientRules.ProjectsMeta"));
    RegisterDataTableRulesClass<TBizStatusClientRules>(QStringLiteral("ClientRules.Status"));
    RegisterDataTableRulesClass<TBizTagsClientRules>(QStringLiteral("ClientRules.Tags"));
    RegisterDataTableRulesClass<TBizTopicsClientRules>(QStringLiteral("ClientRules.Topics"));
    RegisterDataTableRulesClass<TBizTopicsMetaClientRules>(QStringLiteral("ClientRules.TopicsMeta"));
    // The ids for topic keywords and topic tags carry an underscore, unlike those for build status
    // and build tags. A lookup needs the exact spelling.
    RegisterDataTableRulesClass<TBizTopicsKeywordsClientRules>(QStringLiteral("ClientRules.Topics_Keywords"));
    RegisterDataTableRulesClass<TBizTopicsPropertiesClientRules>(QStringLiteral("ClientRules.TopicsProperties"));
    RegisterDataTableRulesClass<TBizTopicsTagsClientRules>(QStringLiteral("ClientRules.Topics_Tags"));
    // These ids must equal the ones the projects and topics constructors pass to Install.
    RegisterFieldRulesClass<TBizFldProjectsAuthorClientRules>(QStringLiteral("ClientRules.Projects.Author"));
    RegisterFieldRulesClass<TBizFldProjectsCommentClientRules>(QStringLiteral("ClientRules.Projects.Comment"));
    RegisterFieldRulesClass<TBizFldProjectsCopyrightClientRules>(QStringLiteral("ClientRules.Projects.Copyright"));
    RegisterFieldRulesClass<TBizFldProjectsSummaryClientRules>(QStringLiteral("ClientRules.Projects.Summary"));
    RegisterFieldRulesClass<TBizFldProjectsVersionClientRules>(QStringLiteral("ClientRules.Projects.Version"));
    RegisterFieldRulesClass<TBizFldTopicsCaptionClientRules>(QStringLiteral("ClientRules.Topics.Caption"));
  });
}

}  // namespace vlx::data
