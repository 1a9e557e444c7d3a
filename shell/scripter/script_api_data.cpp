#include "shell/scripter/script_api_data.h"

#include <QHash>
#include <QStringList>
#include <optional>

#include "data/cli_globals.h"
#include "data/func_base.h"
#include "data/func_library_items.h"
#include "data/func_projects.h"
#include "data/func_projects_meta.h"
#include "data/func_topics.h"
#include "data/func_topics_keywords.h"
#include "data/func_topics_meta.h"
#include "data/func_topics_properties.h"
#include "platform/pascal/runtime.h"

namespace vlx::shell {

using data::TVlxFuncBase;
using pascal::TCallArgs;
using pascal::THostMethod;
using pascal::THostProperty;
using pascal::TValue;
using A = pascal::TCallArgs;

namespace {

VLX_DECLARE_EXCEPTION(EAbstractError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EInvalidCast, rtl::Exception)

const QString kDataTableClass = QStringLiteral("TMemDataTable");

THostMethod M(const char* aDecl, pascal::THostFn aFn) { return {QString::fromLatin1(aDecl), std::move(aFn)}; }

// The host part of Self as the business-object class T.
template <class T>
T* Me(TCallArgs& a) {
  return static_cast<T*>(static_cast<TVlxFuncBase*>(a.SelfHost<void>()));
}

void* const* GlobalAddress(void* aAddressOfReference) { return static_cast<void* const*>(aAddressOfReference); }

TVlxScriptClassTable Table(const char* aName, const char* aParent, std::vector<THostMethod> aMethods = {},
                           const char* aGlobal = nullptr, void* aAddressOfReference = nullptr) {
  TVlxScriptClassTable t;
  t.FName = QString::fromLatin1(aName);
  t.FParent = QString::fromLatin1(aParent);
  t.FMethods = std::move(aMethods);
  if (aGlobal) {
    t.FGlobalName = QString::fromLatin1(aGlobal);
    t.FGlobalAddress = GlobalAddress(aAddressOfReference);
  }
  return t;
}

const pascal::TType* NeedType(pascal::TPascalRegistry& aRegistry, const QString& aName) {
  const pascal::TType* t = aRegistry.FindType(aName);
  if (!t) throw rtl::Exception(QStringLiteral("The script type %1 is not registered").arg(aName));
  return t;
}

TValue DataTableValue(pascal::TPascalRegistry& aRegistry, dataset::TMemDataTable* aTable) {
  return aTable ? pascal::WrapHostObject(aRegistry.FindClass(kDataTableClass), aTable) : TValue();
}

TValue StringArray(pascal::TPascalRegistry& aRegistry, const pascal::TType* aType, const QStringList& aItems) {
  std::vector<TValue> items;
  items.reserve(size_t(aItems.size()));
  for (const QString& s : aItems) items.push_back(TValue::Str(s));
  return pascal::NewArrayValue(aType ? aType : NeedType(aRegistry, QStringLiteral("TStringDynArray")), std::move(items));
}

// The items of a script string list argument; nullopt for nil.
std::optional<QStringList> StringListArg(TCallArgs& a, int i) {
  if (!a.Obj(i)) return std::nullopt;
  const TValue& list = a.Arg(i);
  pascal::TRuntime& rt = a.Runtime();
  const std::int64_t n = pascal::InvokeMethod(rt, list, QStringLiteral("_GetCount"), {}).AsInt();
  QStringList items;
  items.reserve(qsizetype(n));
  for (std::int64_t k = 0; k < n; ++k)
    items << pascal::InvokeMethod(rt, list, QStringLiteral("_GetString"), {TValue::Int(k)}).AsString();
  return items;
}

// A new script TStringList holding aItems; the script owns it.
TValue NewStringList(pascal::TPascalRegistry& aRegistry, TCallArgs& a, const QStringList& aItems) {
  pascal::TClassInfo* cls = aRegistry.FindClass(QStringLiteral("TStringList"));
  if (!cls) throw rtl::Exception(QStringLiteral("The script class TStringList is not registered"));
  pascal::TRuntime& rt = a.Runtime();
  TValue list = pascal::ConstructInstance(rt, cls, QStringLiteral("Create"), {});
  for (const QString& s : aItems) pascal::InvokeMethod(rt, list, QStringLiteral("Add"), {TValue::Str(s)});
  return list;
}

using TFactory = TVlxFuncBase* (*)(dataset::TMemDataTable*);

template <class T>
TVlxFuncBase* Make(dataset::TMemDataTable* aTable) {
  return new T(aTable);
}

// The C++ class behind each constructible script class; null for an abstract one.
const QHash<QString, TFactory>& Factories() {
  static const QHash<QString, TFactory> factories = {
      {QStringLiteral("TVlxFuncBase"), &Make<TVlxFuncBase>},
      {QStringLiteral("TVlxFuncBaseMeta"), &Make<data::TVlxFuncBaseMeta>},
      {QStringLiteral("TVlxFuncBaseMetaWithId"), nullptr},
      {QStringLiteral("TVlxProjects"), &Make<data::TVlxProjects>},
      {QStringLiteral("TVlxProjectsMeta"), &Make<data::TVlxProjectsMeta>},
      {QStringLiteral("TVlxKeywords"), &Make<data::TVlxKeywords>},
      {QStringLiteral("TVlxTopicsKeywords"), &Make<data::TVlxTopicsKeywords>},
      {QStringLiteral("TVlxTopics"), &Make<data::TVlxTopics>},
      {QStringLiteral("TVlxTopicsMeta"), &Make<data::TVlxTopicsMeta>},
      {QStringLiteral("TVlxTopicsProperties"), &Make<data::TVlxTopicsProperties>},
      {QStringLiteral("TVlxLibraryItems"), &Make<data::TVlxLibraryItems>},
      {QStringLiteral("TVlxLibraryItemsMeta"), &Make<data::TVlxLibraryItemsMeta>},
  };
  return factories;
}

// "constructor Create(aDataTable: TObject);" of every business-object class: the nearest
// registered class of the new object decides the C++ class.
void Construct(pascal::TPascalRegistry& aRegistry, TCallArgs& a) {
  pascal::TObjectObj* self = a.SelfObj();
  const pascal::TClassInfo* cls = self->FClass;
  while (cls && !Factories().contains(cls->FName)) cls = cls->FParent;
  const QString name = cls ? cls->FName : self->FClass->FName;
  const TFactory make = cls ? Factories().value(cls->FName) : nullptr;
  if (!make) throw EAbstractError(QStringLiteral("Cannot create an instance of the abstract class %1").arg(name));
  dataset::TMemDataTable* table = nullptr;
  if (pascal::TObjectObj* arg = a.Obj(0)) {
    if (arg->FClass != aRegistry.FindClass(kDataTableClass) || !arg->FHost)
      throw EInvalidCast(QStringLiteral("%1.Create: the argument is not the DataTable of a business object").arg(name));
    table = static_cast<dataset::TMemDataTable*>(arg->FHost);
  }
  a.InitHost(make(table), [](void* p) { delete static_cast<TVlxFuncBase*>(p); });
}

TVlxScriptClassTable FuncBaseTable(pascal::TPascalRegistry& aRegistry) {
  pascal::TPascalRegistry* reg = &aRegistry;
  TVlxScriptClassTable t = Table("TVlxFuncBase", "",
                                 {
                                     M("constructor Create(aDataTable: TObject);", [reg](A& a) { Construct(*reg, a); }),
                                     M("procedure LockState;", [](A& a) { Me<TVlxFuncBase>(a)->LockState(); }),
                                     M("procedure UnlockState;", [](A& a) { Me<TVlxFuncBase>(a)->UnlockState(); }),
                                 });
  t.FDeleter = [](void* p) { delete static_cast<TVlxFuncBase*>(p); };
  t.FProperties = {{QStringLiteral("DataTable: TObject"),
                    [reg](A& a) { a.SetResult(DataTableValue(*reg, Me<TVlxFuncBase>(a)->DataTable())); },
                    nullptr, QString(), false, false}};
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxFuncTableState = record DataTable: TObject; RecNo: Integer; Filter: string; Filtered: Boolean; "
      "SortDirections: array of Integer; SortFieldNames: TStringDynArray; end;");
  if (!aRegistry.FindType(QStringLiteral("TStringDynArray")))
    t.FDeclarationsBefore.prepend(QStringLiteral("type TStringDynArray = array of string; "));
  return t;
}

// The eight meta accessors; aWithId: the item id comes first.
template <class T, bool aWithId>
std::vector<THostMethod> MetaMethods(pascal::TPascalRegistry& aRegistry) {
  pascal::TPascalRegistry* reg = &aRegistry;
  constexpr int k = aWithId ? 1 : 0;  // index of the key argument
  auto id = [](A& a) { return aWithId ? a.Str(0) : QString(); };
  auto call = [](T* o, const QString& anId, auto aFn, auto... aArgs) {
    if constexpr (aWithId) return (o->*aFn)(anId, aArgs...);
    else return (o->*aFn)(aArgs...);
  };
  const QString head = aWithId ? QStringLiteral("const anItemId, aKey: string") : QStringLiteral("const aKey: string");
  auto decl = [&head](const char* aKind, const char* aName, const char* aRest) {
    return QStringLiteral("%1 %2(%3%4").arg(QString::fromLatin1(aKind), QString::fromLatin1(aName), head,
                                           QString::fromLatin1(aRest));
  };
  return {
      {decl("function", "GetItemMetaBoolValue", "; aDefaultValue: Boolean): Boolean;"),
       [=](A& a) { a.SetResult(call(Me<T>(a), id(a), &T::GetItemMetaBoolValue, a.Str(k), a.Bool(k + 1))); }},
      {decl("function", "GetItemMetaIntValue", "; aDefaultValue: Integer): Integer;"),
       [=](A& a) { a.SetResult(call(Me<T>(a), id(a), &T::GetItemMetaIntValue, a.Str(k), int(a.Int(k + 1)))); }},
      {decl("function", "GetItemMetaListValue", "; aDefaultValue: TStringList): TStringList;"),
       [=](A& a) {
         const std::optional<QStringList> def = StringListArg(a, k + 1);
         const QStringList items =
             call(Me<T>(a), id(a), &T::GetItemMetaListValue, a.Str(k), def ? &*def : static_cast<const QStringList*>(nullptr));
         a.SetResult(NewStringList(*reg, a, items));
       }},
      {decl("function", "GetItemMetaStringValue", "; const aDefaultValue: string): string;"),
       [=](A& a) { a.SetResult(call(Me<T>(a), id(a), &T::GetItemMetaStringValue, a.Str(k), a.Str(k + 1))); }},
      {decl("procedure", "SetItemMetaBoolValue", "; aBoolValue: Boolean);"),
       [=](A& a) { call(Me<T>(a), id(a), &T::SetItemMetaBoolValue, a.Str(k), a.Bool(k + 1)); }},
      {decl("procedure", "SetItemMetaIntValue", "; anIntValue: Integer);"),
       [=](A& a) { call(Me<T>(a), id(a), &T::SetItemMetaIntValue, a.Str(k), int(a.Int(k + 1))); }},
      {decl("procedure", "SetItemMetaListValue", "; aListValue: TStringList);"),
       [=](A& a) {
         const std::optional<QStringList> list = StringListArg(a, k + 1);
         call(Me<T>(a), id(a), &T::SetItemMetaListValue, a.Str(k), list ? &*list : static_cast<const QStringList*>(nullptr));
       }},
      {decl("procedure", "SetItemMetaStringValue", "; const aStringValue: string);"),
       [=](A& a) { call(Me<T>(a), id(a), &T::SetItemMetaStringValue, a.Str(k), a.Str(k + 1)); }},
  };
}

TVlxScriptClassTable FuncBaseMetaTable(pascal::TPascalRegistry& aRegistry) {
  return Table("TVlxFuncBaseMeta", "TVlxFuncBase", MetaMethods<data::TVlxFuncBaseMeta, false>(aRegistry));
}

TVlxScriptClassTable FuncBaseMetaWithIdTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxFuncBaseMetaWithId;
  std::vector<THostMethod> methods = MetaMethods<T, true>(aRegistry);
  methods.push_back(M("procedure DeleteAllKeysForItemId(const anItemId: string);",
                      [](A& a) { Me<T>(a)->DeleteAllKeysForItemId(a.Str(0)); }));
  return Table("TVlxFuncBaseMetaWithId", "TVlxFuncBase", std::move(methods));
}

TVlxScriptClassTable ProjectsTable() {
  using P = data::TVlxProjects;
  auto p = [](A& a) { return Me<P>(a); };
  return Table(
      "TVlxProjects", "TVlxFuncBase",
      {
          M("procedure CloseProject;", [=](A& a) { p(a)->CloseProject(); }),
          M("function CopyProject(const aNewProjectName: string; OpenNewOne: Boolean): Boolean;",
            [=](A& a) { a.SetResult(p(a)->CopyProject(a.Str(0), a.Bool(1))); }),
          M("function DeleteProject: Boolean;", [=](A& a) { a.SetResult(p(a)->DeleteProject()); }),
          M("function GetProjectAuthor: string;", [=](A& a) { a.SetResult(p(a)->GetProjectAuthor()); }),
          M("function GetProjectBusy: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectBusy()); }),
          M("function GetProjectCharset: Integer;", [=](A& a) { a.SetResult(p(a)->GetProjectCharset()); }),
          M("function GetProjectCharsetAsHtml: string;", [=](A& a) { a.SetResult(p(a)->GetProjectCharsetAsHtml()); }),
          M("function GetProjectClosing: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectClosing()); }),
          M("function GetProjectComment: string;", [=](A& a) { a.SetResult(p(a)->GetProjectComment()); }),
          M("function GetProjectCopyright: string;", [=](A& a) { a.SetResult(p(a)->GetProjectCopyright()); }),
          M("function GetProjectCreating: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectCreating()); }),
          M("function GetProjectCssContent: string;", [=](A& a) { a.SetResult(p(a)->GetProjectCssContent()); }),
          M("function GetProjectDefaultTopic: string;", [=](A& a) { a.SetResult(p(a)->GetProjectDefaultTopic()); }),
          M("function GetProjectId: string;", [=](A& a) { a.SetResult(p(a)->GetProjectId()); }),
          M("function GetProjectIsOpen: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectIsOpen()); }),
          M("function GetProjectLanguage: Integer;", [=](A& a) { a.SetResult(p(a)->GetProjectLanguage()); }),
          M("function GetProjectLanguageCode: string;", [=](A& a) { a.SetResult(p(a)->GetProjectLanguageCode()); }),
          M("function GetProjectLanguageCodeAsHtml(ShortFormat: Boolean): string;",
            [=](A& a) { a.SetResult(p(a)->GetProjectLanguageCodeAsHtml(a.Bool(0))); }),
          M("function GetProjectModified: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectModified()); }),
          M("function GetProjectName: string;", [=](A& a) { a.SetResult(p(a)->GetProjectName()); }),
          M("function GetProjectNeverSaved: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectNeverSaved()); }),
          M("function GetProjectOpenning: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectOpenning()); }),
          M("function GetProjectSummary: string;", [=](A& a) { a.SetResult(p(a)->GetProjectSummary()); }),
          M("function GetProjectTitle: string;", [=](A& a) { a.SetResult(p(a)->GetProjectTitle()); }),
          M("function GetProjectVersion: string;", [=](A& a) { a.SetResult(p(a)->GetProjectVersion()); }),
          M("function MoveProject(const aNewProjectName: string): Boolean;",
            [=](A& a) { a.SetResult(p(a)->MoveProject(a.Str(0))); }),
          M("function NewProject(const aProjectName: string): string;",
            [=](A& a) { a.SetResult(p(a)->NewProject(a.Str(0))); }),
          M("function OpenProject(const aProjectName: string; doApplyMigrations: Boolean): string;",
            [=](A& a) { a.SetResult(p(a)->OpenProject(a.Str(0), a.Bool(1))); }),
          M("procedure SaveProject;", [=](A& a) { p(a)->SaveProject(); }),
          M("procedure SetProjectAuthor(const anAuthor: string);", [=](A& a) { p(a)->SetProjectAuthor(a.Str(0)); }),
          M("procedure SetProjectCharset(aCharSet: Integer);", [=](A& a) { p(a)->SetProjectCharset(int(a.Int(0))); }),
          M("procedure SetProjectComment(const aComment: string);", [=](A& a) { p(a)->SetProjectComment(a.Str(0)); }),
          M("procedure SetProjectCopyright(const aCopyrightValue: string);",
            [=](A& a) { p(a)->SetProjectCopyright(a.Str(0)); }),
          M("procedure SetProjectDefaultTopic(const aDefaultTopic: string);",
            [=](A& a) { p(a)->SetProjectDefaultTopic(a.Str(0)); }),
          M("procedure SetProjectLanguage(aLanguage: Integer);", [=](A& a) { p(a)->SetProjectLanguage(int(a.Int(0))); }),
          M("procedure SetProjectModified(IsModified: Boolean);", [=](A& a) { p(a)->SetProjectModified(a.Bool(0)); }),
          M("procedure SetProjectNeverSaved(IsProjectNeverSaved: Boolean);",
            [=](A& a) { p(a)->SetProjectNeverSaved(a.Bool(0)); }),
          M("procedure SetProjectSummary(const aSummary: string);", [=](A& a) { p(a)->SetProjectSummary(a.Str(0)); }),
          M("procedure SetProjectTitle(const aProjectTitle: string);", [=](A& a) { p(a)->SetProjectTitle(a.Str(0)); }),
          M("procedure SetProjectVersion(const aProjectVersion: string);",
            [=](A& a) { p(a)->SetProjectVersion(a.Str(0)); }),
          M("function VacuumProject: Boolean;", [=](A& a) { a.SetResult(p(a)->VacuumProject()); }),
      },
      "VlxProjects", &data::VlxProjects);
}

TVlxScriptClassTable TopicsKeywordsTable(pascal::TPascalRegistry& aRegistry) {
  using K = data::TVlxTopicsKeywords;
  pascal::TPascalRegistry* reg = &aRegistry;
  auto ids = [reg](A& a, const QStringList& aIds) { a.SetResult(StringArray(*reg, a.Routine()->FSig.FResult, aIds)); };
  return Table(
      "TVlxTopicsKeywords", "TVlxFuncBase",
      {
          M("function AreTopicAndKeywordAssociated(const aTopicId, aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->AreTopicAndKeywordAssociated(a.Str(0), a.Str(1))); }),
          M("function AssociateTopicWithKeyword(const aTopicId, aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->AssociateTopicWithKeyword(a.Str(0), a.Str(1))); }),
          M("function DissociateTopicFromKeyword(const aTopicId, aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->DissociateTopicFromKeyword(a.Str(0), a.Str(1))); }),
          M("function GetKeywordsAssociatedWithTopic(const aTopicId: string): TStringDynArray;",
            [ids](A& a) { ids(a, Me<K>(a)->GetKeywordsAssociatedWithTopic(a.Str(0))); }),
          M("function GetTopicsAssociatedWithKeyword(const aKeywordId: string): TStringDynArray;",
            [ids](A& a) { ids(a, Me<K>(a)->GetTopicsAssociatedWithKeyword(a.Str(0))); }),
      },
      "VlxTopicsKeywords", &data::VlxTopicsKeywords);
}

TVlxScriptClassTable TopicsTable() {
  using T = data::TVlxTopics;
  return Table("TVlxTopics", "TVlxFuncBase",
               {
                   M("function GetCurrentTopic: string;", [](A& a) { a.SetResult(Me<T>(a)->GetCurrentTopic()); }),
                   M("function GetProjectTopic: string;", [](A& a) { a.SetResult(Me<T>(a)->GetProjectTopic()); }),
                   M("function GetTopicCaption(const aTopicId: string): string;",
                     [](A& a) { a.SetResult(Me<T>(a)->GetTopicCaption(a.Str(0))); }),
                   M("procedure SetTopicCaption(const aTopicId, sNewCaption: string);",
                     [](A& a) { Me<T>(a)->SetTopicCaption(a.Str(0), a.Str(1)); }),
               },
               "VlxTopics", &data::VlxTopics);
}

TVlxScriptClassTable TopicsPropertiesTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTopicsProperties;
  pascal::TPascalRegistry* reg = &aRegistry;
  TVlxScriptClassTable t = Table(
      "TVlxTopicsProperties", "TVlxFuncBase",
      {
          M("procedure DeleteTopicCustomProperty(const aTopicId, aCustomPropertyName: string);",
            [](A& a) { Me<T>(a)->DeleteTopicCustomProperty(a.Str(0), a.Str(1)); }),
          M("function GetTopicCustomPropertiesList(const aTopicId: string): TVlxTopicsPropertyInfoArray;",
            [reg](A& a) {
              const pascal::TType* recordType = NeedType(*reg, QStringLiteral("TVlxTopicsPropertyInfo"));
              std::vector<TValue> items;
              for (const data::TVlxTopicsPropertyInfo& info : Me<T>(a)->GetTopicCustomPropertiesList(a.Str(0))) {
                TValue v = pascal::NewRecordValue(recordType);
                pascal::RecordField(v, 0) = TValue::Str(info.key);
                pascal::RecordField(v, 1) = TValue::Str(info.value);
                pascal::RecordField(v, 2) = TValue::Str(info.topicid);
                items.push_back(std::move(v));
              }
              a.SetResult(pascal::NewArrayValue(a.Routine()->FSig.FResult, std::move(items)));
            }),
          M("function GetTopicCustomPropertyExists(const aTopicId, aCustomPropertyName: string): Boolean;",
            [](A& a) { a.SetResult(Me<T>(a)->GetTopicCustomPropertyExists(a.Str(0), a.Str(1))); }),
          M("function GetTopicCustomPropertyValue(const aTopicId, aCustomPropertyName: string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->GetTopicCustomPropertyValue(a.Str(0), a.Str(1))); }),
          M("function RenameTopicCustomProperty(const aTopicId, aOldCustomPropertyName, aNewCustomPropertyName: string): "
            "Boolean;",
            [](A& a) { a.SetResult(Me<T>(a)->RenameTopicCustomProperty(a.Str(0), a.Str(1), a.Str(2))); }),
          M("procedure SetTopicCustomPropertyValue(const aTopicId, aCustomPropertyName, aValue: string);",
            [](A& a) { Me<T>(a)->SetTopicCustomPropertyValue(a.Str(0), a.Str(1), a.Str(2)); }),
      },
      "VlxTopicsProperties", &data::VlxTopicsProperties);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxTopicsPropertyInfo = record key, value, topicid: string; end; "
      "TVlxTopicsPropertyInfoArray = array of TVlxTopicsPropertyInfo;");
  return t;
}

TVlxScriptClassTable LibraryItemsTable() {
  using L = data::TVlxLibraryItems;
  return Table("TVlxLibraryItems", "TVlxFuncBase",
               {
                   M("function GetItemContentAsText(const anItemId: string): string;",
                     [](A& a) { a.SetResult(Me<L>(a)->GetItemContentAsText(a.Str(0))); }),
                   M("procedure _ApplyUpdates;", [](A& a) { Me<L>(a)->_ApplyUpdates(); }),
                   M("procedure _CancelUpdates;", [](A& a) { Me<L>(a)->_CancelUpdates(); }),
               },
               "VlxLibraryItems", &data::VlxLibraryItems);
}

}  // namespace

TValue TableStateToScript(pascal::TPascalRegistry& aRegistry, const data::TVlxFuncTableState& aState) {
  const pascal::TType* type = NeedType(aRegistry, QStringLiteral("TVlxFuncTableState"));
  TValue v = pascal::NewRecordValue(type);
  pascal::RecordField(v, 0) = DataTableValue(aRegistry, aState.DataTable);
  pascal::RecordField(v, 1) = TValue::Int(aState.RecNo);
  pascal::RecordField(v, 2) = TValue::Str(aState.Filter.Text());
  pascal::RecordField(v, 3) = TValue::Bool(aState.Filtered);
  std::vector<TValue> directions;
  for (dataset::TSortDirection d : aState.SortDirections) directions.push_back(TValue::Int(d == dataset::sdDescending ? 1 : 0));
  pascal::RecordField(v, 4) = pascal::NewArrayValue(type->FFields.at(4).FType, std::move(directions));
  pascal::RecordField(v, 5) = StringArray(aRegistry, type->FFields.at(5).FType, aState.SortFieldNames);
  return v;
}

std::vector<TVlxScriptClassTable> DataClassTables(pascal::TPascalRegistry& aRegistry) {
  std::vector<TVlxScriptClassTable> tables;
  tables.push_back(Table("TMemDataTable", ""));
  tables.push_back(FuncBaseTable(aRegistry));
  tables.push_back(FuncBaseMetaTable(aRegistry));
  tables.push_back(FuncBaseMetaWithIdTable(aRegistry));
  tables.push_back(ProjectsTable());
  tables.push_back(Table("TVlxProjectsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxProjectsMeta", &data::VlxProjectsMeta));
  tables.push_back(Table("TVlxKeywords", "TVlxFuncBase", {}, "VlxKeywords", &data::VlxKeywords));
  tables.push_back(TopicsKeywordsTable(aRegistry));
  tables.push_back(TopicsTable());
  tables.push_back(Table("TVlxTopicsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxTopicsMeta", &data::VlxTopicsMeta));
  tables.push_back(TopicsPropertiesTable(aRegistry));
  tables.push_back(LibraryItemsTable());
  tables.push_back(
      Table("TVlxLibraryItemsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxLibraryItemsMeta", &data::VlxLibraryItemsMeta));
  return tables;
}

}  // namespace vlx::shell
