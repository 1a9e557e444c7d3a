#include "shell/scripter/script_api_data.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <optional>
#include <type_traits>
#include <utility>

#include "data/builds/func_builds.h"
#include "data/cli_globals.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_ex.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "platform/pascal/runtime.h"

namespace vlx::shell {

using data::TVlxFuncBase;
using pascal::TCallArgs;
using pascal::THostFn;
using pascal::THostMethod;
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
  if constexpr (std::is_base_of_v<TVlxFuncBase, T>) return static_cast<T*>(static_cast<TVlxFuncBase*>(a.SelfHost<void>()));
  else return a.SelfHost<T>();
}

template <class P>
P ArgAs(TCallArgs& a, int i) {
  if constexpr (std::is_same_v<P, QString>) return a.Str(i);
  else if constexpr (std::is_same_v<P, bool>) return a.Bool(i);
  else {
    static_assert(std::is_same_v<P, int>, "only string, Boolean and Integer arguments bind directly");
    return int(a.Int(i));
  }
}

// The host function of a business-object member whose arguments are strings, Booleans and
// Integers taken in order from the script call, with its string, Boolean or Integer result.
template <class T, class R, class... P>
THostFn Bind(R (T::*aFn)(P...)) {
  return [aFn](TCallArgs& a) {
    auto call = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (Me<T>(a)->*aFn)(ArgAs<std::remove_cvref_t<P>>(a, int(I))...);
    };
    if constexpr (std::is_void_v<R>) call(std::index_sequence_for<P...>{});
    else a.SetResult(call(std::index_sequence_for<P...>{}));
  };
}

// aAddressOfReference: the address of a "T* X" reference of data/cli_globals.h; the pointer it
// holds is read as the object's address, which is that of its TVlxFuncBase part.
TVlxScriptClassTable Table(const char* aName, const char* aParent, std::vector<THostMethod> aMethods = {},
                           const char* aGlobal = nullptr, void* aAddressOfReference = nullptr) {
  TVlxScriptClassTable t;
  t.FName = QString::fromLatin1(aName);
  t.FParent = QString::fromLatin1(aParent);
  t.FMethods = std::move(aMethods);
  if (aGlobal) {
    t.FGlobalName = QString::fromLatin1(aGlobal);
    t.FGlobalAddress = static_cast<void* const*>(aAddressOfReference);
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

// The items of an open "array of string" argument.
QStringList OpenStringArray(TCallArgs& a, int i) {
  QStringList items;
  for (const TValue& v : a.Array(i)) items << v.AsString();
  return items;
}

// A dynamic array of the routine's result type with one record per item, filled by aFill.
template <class T, class F>
TValue RecordArray(TCallArgs& a, const std::vector<T>& aItems, F aFill) {
  const pascal::TType* arrayType = a.Routine()->FSig.FResult;
  std::vector<TValue> values;
  values.reserve(aItems.size());
  for (const T& item : aItems) {
    TValue v = pascal::NewRecordValue(arrayType->FBase);
    aFill(v, item);
    values.push_back(std::move(v));
  }
  return pascal::NewArrayValue(arrayType, std::move(values));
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
      {QStringLiteral("TVlxBuilds"), &Make<data::TVlxBuilds>},
      {QStringLiteral("TVlxBuildsEx"), &Make<data::TVlxBuildsEx>},
      {QStringLiteral("TVlxBuildsMeta"), &Make<data::TVlxBuildsMeta>},
      {QStringLiteral("TVlxBuildsMetaEx"), &Make<data::TVlxBuildsMetaEx>},
      {QStringLiteral("TVlxBuildsTags"), &Make<data::TVlxBuildsTags>},
      {QStringLiteral("TVlxStatus"), &Make<data::TVlxStatus>},
      {QStringLiteral("TVlxTags"), &Make<data::TVlxTags>},
      {QStringLiteral("TVlxTopicsTags"), &Make<data::TVlxTopicsTags>},
      {QStringLiteral("TVlxKeywords"), &Make<data::TVlxKeywords>},
      {QStringLiteral("TVlxTopicsKeywords"), &Make<data::TVlxTopicsKeywords>},
      {QStringLiteral("TVlxTopics"), &Make<data::TVlxTopics>},
      {QStringLiteral("TVlxTopicsEx"), &Make<data::TVlxTopicsEx>},
      {QStringLiteral("TVlxTopicsMeta"), &Make<data::TVlxTopicsMeta>},
      {QStringLiteral("TVlxTopicsProperties"), &Make<data::TVlxTopicsProperties>},
      {QStringLiteral("TVlxLibraryItems"), &Make<data::TVlxLibraryItems>},
      {QStringLiteral("TVlxLibraryItemsEx"), &Make<data::TVlxLibraryItemsEx>},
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
          M("function GetProjectOpenning: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectOpening()); }),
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

void SetBuildInfos(A& a, const data::TVlxBuildInfoArray& anItems) {
  a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxBuildInfo& i) {
    int f = 0;
    for (const QString* s : {&i.Id, &i.Kind, &i.Name}) pascal::RecordField(v, f++) = TValue::Str(*s);
    pascal::RecordField(v, f++) = TValue::Bool(i.Enabled);
    pascal::RecordField(v, f++) = TValue::Int(i.Order);
    for (const QString* s : {&i.Output, &i.Template}) pascal::RecordField(v, f++) = TValue::Str(*s);
  }));
}

TVlxScriptClassTable BuildsTable() {
  using B = data::TVlxBuilds;
  TVlxScriptClassTable t = Table(
      "TVlxBuilds", "TVlxFuncBase",
      {
          M("function CreateBuild: string;", Bind(&B::CreateBuild)),
          M("procedure DeleteAllBuilds;", Bind(&B::DeleteAllBuilds)),
          M("procedure DeleteBuild(const aBuildId: string);", Bind(&B::DeleteBuild)),
          M("function GetBuildEnabled(const aBuildId: string): Boolean;", Bind(&B::GetBuildEnabled)),
          M("function GetBuildFirst: string;", Bind(&B::GetBuildFirst)),
          M("function GetBuildFirstOfKind(const aBuildKind: string): string;", Bind(&B::GetBuildFirstOfKind)),
          M("function GetBuildKind(const aBuildId: string): string;", Bind(&B::GetBuildKind)),
          M("function GetBuildLast: string;", Bind(&B::GetBuildLast)),
          M("function GetBuildList: TVlxBuildInfoArray;", [](A& a) { SetBuildInfos(a, Me<B>(a)->GetBuildList()); }),
          M("function GetBuildName(const aBuildId: string): string;", Bind(&B::GetBuildName)),
          M("function GetBuildNext(const aBuildId: string): string;", Bind(&B::GetBuildNext)),
          M("function GetBuildOrder(const aBuildId: string): Integer;", Bind(&B::GetBuildOrder)),
          M("function GetBuildOutput(const aBuildId: string): string;", Bind(&B::GetBuildOutput)),
          M("function GetBuildPrevious(const aBuildId: string): string;", Bind(&B::GetBuildPrevious)),
          M("function GetBuildTemplate(const aBuildId: string): string;", Bind(&B::GetBuildTemplate)),
          M("function GetBuildWithName(const aBuildName: string): string;", Bind(&B::GetBuildWithName)),
          M("procedure MoveBuildAfter(const aBuildId, aAfterBuildId: string);", Bind(&B::MoveBuildAfter)),
          M("procedure MoveBuildBefore(const aBuildId, aBeforeBuildId: string);", Bind(&B::MoveBuildBefore)),
          M("procedure MoveBuildFirst(const aBuildId: string);", Bind(&B::MoveBuildFirst)),
          M("procedure MoveBuildLast(const aBuildId: string);", Bind(&B::MoveBuildLast)),
          M("procedure SetBuildEnabled(const aBuildId: string; const aIsEnabled: Boolean);", Bind(&B::SetBuildEnabled)),
          M("procedure SetBuildKind(const aBuildId, aBuildKind: string);", Bind(&B::SetBuildKind)),
          M("procedure SetBuildName(const aBuildId, aName: string);", Bind(&B::SetBuildName)),
          M("procedure SetBuildOutput(const aBuildId, aOutput: string);", Bind(&B::SetBuildOutput)),
          M("procedure SetBuildTemplate(const aBuildId, aTemplateName: string);", Bind(&B::SetBuildTemplate)),
      },
      "VlxBuilds", &data::VlxBuilds);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxBuildInfo = record Id, Kind, Name: string; Enabled: Boolean; Order: Integer; Output, Template: string; end; "
      "TVlxBuildInfoArray = array of TVlxBuildInfo;");
  return t;
}

TVlxScriptClassTable BuildsExTable() {
  using X = data::TVlxBuildsEx;
  return Table(
      "TVlxBuildsEx", "TVlxFuncBase",
      {
          M("function GetBuildByName(const aBuildName: string): string;", Bind(&X::GetBuildByName)),
          M("function GetBuildListFilteredByName(const aOnlyBuildsNamed: TStringList; aExceptBuildsNamed: TStringList): "
            "TVlxBuildInfoArray;",
            [](A& a) {
              const std::optional<QStringList> only = StringListArg(a, 0), except = StringListArg(a, 1);
              SetBuildInfos(a, Me<X>(a)->GetBuildListFilteredByName(only ? &*only : nullptr, except ? &*except : nullptr));
            }),
          M("function GetBuildTemplateOrDefault(const aBuildId: string): string;", Bind(&X::GetBuildTemplateOrDefault)),
          M("function GetValidBuildOutput(const aBuildId, aBuildOutput: string): string;", Bind(&X::GetValidBuildOutput)),
      },
      "VlxBuildsEx", &data::VlxBuildsEx);
}

TValue SettingsToScript(const pascal::TType* aType, const data::TVlxProjectSettings& s) {
  TValue v = pascal::NewRecordValue(aType);
  int f = 0;
  for (const QString* t : {&s.Title, &s.Author, &s.DefaultTopic, &s.Version, &s.Copyright, &s.Summary, &s.Comment})
    pascal::RecordField(v, f++) = TValue::Str(*t);
  pascal::RecordField(v, f++) = TValue::Int(s.Language);
  pascal::RecordField(v, f) = TValue::Int(s.Charset);
  return v;
}

data::TVlxProjectSettings SettingsFromScript(TValue& aRecord) {
  data::TVlxProjectSettings s;
  int f = 0;
  for (QString* t : {&s.Title, &s.Author, &s.DefaultTopic, &s.Version, &s.Copyright, &s.Summary, &s.Comment}) *t = pascal::RecordField(aRecord, f++).AsString();
  s.Language = int(pascal::RecordField(aRecord, f++).AsInt());
  s.Charset = int(pascal::RecordField(aRecord, f).AsInt());
  return s;
}

TValue FormatToScript(const pascal::TType* aType, const data::TVlxProjectDateTimeFormat& aFormat) {
  TValue v = pascal::NewRecordValue(aType);
  int f = 0;
  for (const data::TVlxProjectDateTimeFormatKey& k : data::ProjectDateTimeFormatKeys)
    pascal::RecordField(v, f++) = TValue::Str(aFormat.*k.Field);
  return v;
}

data::TVlxProjectDateTimeFormat FormatFromScript(TValue& aRecord) {
  data::TVlxProjectDateTimeFormat format;
  int f = 0;
  for (const data::TVlxProjectDateTimeFormatKey& k : data::ProjectDateTimeFormatKeys)
    format.*k.Field = pascal::RecordField(aRecord, f++).AsString();
  return format;
}

TVlxScriptClassTable BuildsMetaExTable() {
  using X = data::TVlxBuildsMetaEx;
  TVlxScriptClassTable t = Table(
      "TVlxBuildsMetaEx", "TVlxBuildsMeta",
      {
          M("function GetChmButtonVisibilityHex(const aBuildId: string): string;", Bind(&X::GetChmButtonVisibilityHex)),
          M("function GetChmNavigationPaneStyleHex(const aBuildId: string): string;", Bind(&X::GetChmNavigationPaneStyleHex)),
          M("function GetProjectDateTimeFormatOverrides(const aBuildId: string; const doIncludeDefaultProjectFormat: Boolean): "
            "TVlxProjectDateTimeFormat;",
            [](A& a) {
              a.SetResult(FormatToScript(a.Routine()->FSig.FResult, Me<X>(a)->GetProjectDateTimeFormatOverrides(a.Str(0), a.Bool(1))));
            }),
          M("function GetProjectSettingsOverrides(const aBuildId: string; const doIncludeDefaultProjectSettings: Boolean): "
            "TVlxProjectSettings;",
            [](A& a) {
              a.SetResult(SettingsToScript(a.Routine()->FSig.FResult, Me<X>(a)->GetProjectSettingsOverrides(a.Str(0), a.Bool(1))));
            }),
          M("procedure ResetProjectDateTimeFormatOverrides(const aBuildId: string);",
            Bind(&X::ResetProjectDateTimeFormatOverrides)),
          M("procedure ResetProjectSettingsOverrides(const aBuildId: string);", Bind(&X::ResetProjectSettingsOverrides)),
          M("procedure SetProjectDateTimeOverrides(const aBuildId: string; const aDateTimeFormat: TVlxProjectDateTimeFormat);",
            [](A& a) { Me<X>(a)->SetProjectDateTimeOverrides(a.Str(0), FormatFromScript(a.Arg(1))); }),
          M("procedure SetProjectSettingsOverrides(const aBuildId: string; const aProjectSettings: TVlxProjectSettings);",
            [](A& a) { Me<X>(a)->SetProjectSettingsOverrides(a.Str(0), SettingsFromScript(a.Arg(1))); }),
      },
      "VlxBuildsMetaEx", &data::VlxBuildsMetaEx);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxProjectSettings = record Title, Author, DefaultTopic, Version, Copyright, Summary, Comment: string; "
      "Language, Charset: Integer; end; "
      "TVlxProjectDateTimeFormat = record CurrentDateTime, Date, DateLong, Day, DayLong, Month, MonthLong, Time, TimeLong, "
      "Year, YearLong: string; end;");
  return t;
}

// The ids or names of a link table's rows as the routine's TStringDynArray result.
THostFn IdsOf(pascal::TPascalRegistry& aRegistry, std::function<QStringList(A&)> aRead) {
  pascal::TPascalRegistry* reg = &aRegistry;
  return [reg, aRead](A& a) { a.SetResult(StringArray(*reg, a.Routine()->FSig.FResult, aRead(a))); };
}

template <class T>
THostFn IdsOf(pascal::TPascalRegistry& aRegistry, QStringList (T::*aFn)(const QString&)) {
  return IdsOf(aRegistry, [aFn](A& a) { return (Me<T>(a)->*aFn)(a.Str(0)); });
}

TVlxScriptClassTable BuildsTagsTable(pascal::TPascalRegistry& aRegistry) {
  using B = data::TVlxBuildsTags;
  return Table(
      "TVlxBuildsTags", "TVlxFuncBase",
      {
          M("function AreBuildAndTagAssociated(const aBuildId, aTagName: string): Boolean;", Bind(&B::AreBuildAndTagAssociated)),
          M("function AssociateBuildWithTag(const aBuildId, aTagName: string): Boolean;", Bind(&B::AssociateBuildWithTag)),
          M("procedure DissociateAllForTag(const aTagName: string);", Bind(&B::DissociateAllForTag)),
          M("procedure DissociateAllForBuild(const aBuildId: string);", Bind(&B::DissociateAllForBuild)),
          M("function DissociateBuildFromTag(const aBuildId, aTagName: string): Boolean;", Bind(&B::DissociateBuildFromTag)),
          M("function GetTagsAssociatedWithBuild(const aBuildId: string): TStringDynArray;",
            IdsOf(aRegistry, &B::GetTagsAssociatedWithBuild)),
          M("function GetBuildsAssociatedWithTag(const aTagName: string): TStringDynArray;",
            IdsOf(aRegistry, &B::GetBuildsAssociatedWithTag)),
      },
      "VlxBuildsTags", &data::VlxBuildsTags);
}

// A condition list operation over the lines of the script list argument i (nil: the operation
// gets no list); the list gets the resulting lines.
template <class R>
R OnConditionList(TCallArgs& a, int i, const std::function<R(QStringList*)>& anOperation) {
  std::optional<QStringList> lines = StringListArg(a, i);
  if (!lines) return anOperation(nullptr);
  const R result = anOperation(&*lines);
  pascal::TRuntime& rt = a.Runtime();
  pascal::InvokeMethod(rt, a.Arg(i), QStringLiteral("Clear"), {});
  for (const QString& s : *lines) pascal::InvokeMethod(rt, a.Arg(i), QStringLiteral("Add"), {TValue::Str(s)});
  return result;
}

TVlxScriptClassTable BuildsTagsExTable() {
  using X = data::TVlxBuildsTagsEx;
  using TListFn = void (X::*)(QStringList*);
  auto onList = [](TListFn aFn) {
    return [aFn](A& a) {
      OnConditionList<bool>(a, 0, [&](QStringList* l) {
        (Me<X>(a)->*aFn)(l);
        return true;
      });
    };
  };
  TVlxScriptClassTable t = Table(
      "TVlxBuildsTagsEx", "",
      {
          M("constructor Create;", [](A& a) { a.InitHost(new X); }),
          M("procedure ConditionAdd(const aCondition: string; var aConditionList: TStringList);",
            [](A& a) {
              OnConditionList<bool>(a, 1, [&](QStringList* l) {
                Me<X>(a)->ConditionAdd(a.Str(0), l);
                return true;
              });
            }),
          M("procedure ConditionInvert(var aConditionList: TStringList);", onList(&X::ConditionInvert)),
          M("function ConditionRemove(const aCondition: string; var aConditionList: TStringList): Boolean;",
            [](A& a) {
              const QString condition = a.Str(0);
              a.SetResult(OnConditionList<bool>(a, 1, [&](QStringList* l) { return Me<X>(a)->ConditionRemove(condition, l); }));
            }),
          M("procedure ConditionReset(var aConditionList: TStringList);", onList(&X::ConditionReset)),
          M("function IsTopicIncludedInBuild(const aTopicId, aBuildId: string): Boolean;", Bind(&X::IsTopicIncludedInBuild)),
      },
      "VlxBuildsTagsEx", &data::VlxBuildsTagsEx);
  t.FDeleter = [](void* p) { delete static_cast<X*>(p); };
  return t;
}

TVlxScriptClassTable StatusTable() {
  using S = data::TVlxStatus;
  TVlxScriptClassTable t = Table(
      "TVlxStatus", "TVlxFuncBase",
      {
          M("function CreateStatus: string;", Bind(&S::CreateStatus)),
          M("procedure DeleteAllStatus;", Bind(&S::DeleteAllStatus)),
          M("function DeleteStatus(const aStatusId: string): Boolean;", Bind(&S::DeleteStatus)),
          M("function GetStatusByCaption(const aCaption: string): string;", Bind(&S::GetStatusByCaption)),
          M("function GetStatusCaption(const aStatusId: string): string;", Bind(&S::GetStatusCaption)),
          M("function GetStatusColor(const aStatusId: string): TColor;", Bind(&S::GetStatusColor)),
          M("function GetStatusCount: Integer;", Bind(&S::GetStatusCount)),
          M("function GetStatusFirst: string;", Bind(&S::GetStatusFirst)),
          M("function GetStatusList: TVlxStatusInfoArray;",
            [](A& a) {
              a.SetResult(RecordArray(a, Me<S>(a)->GetStatusList(), [](TValue& v, const data::TVlxStatusInfo& i) {
                pascal::RecordField(v, 0) = TValue::Str(i.Id);
                pascal::RecordField(v, 1) = TValue::Str(i.Caption);
                pascal::RecordField(v, 2) = TValue::Int(i.Color);
                pascal::RecordField(v, 3) = TValue::Int(i.Order);
              }));
            }),
          M("function GetStatusNext(const aStatusId: string): string;", Bind(&S::GetStatusNext)),
          M("function GetStatusOrder(const aStatusId: string): Integer;", Bind(&S::GetStatusOrder)),
          M("function GetStatusPrevious(const aStatusId: string): string;", Bind(&S::GetStatusPrevious)),
          M("procedure MoveStatusAfter(const aStatusId, aAfterStatusId: string);", Bind(&S::MoveStatusAfter)),
          M("procedure MoveStatusBefore(const aStatusId, aBeforeStatusId: string);", Bind(&S::MoveStatusBefore)),
          M("procedure MoveStatusFirst(const aStatusId: string);", Bind(&S::MoveStatusFirst)),
          M("procedure MoveStatusLast(const aStatusId: string);", Bind(&S::MoveStatusLast)),
          M("procedure SetStatusCaption(const aStatusId, aCaption: string);", Bind(&S::SetStatusCaption)),
          M("procedure SetStatusColor(const aStatusId: string; const aColor: TColor);", Bind(&S::SetStatusColor)),
      },
      "VlxStatus", &data::VlxStatus);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxStatusInfo = record Id, Caption: string; Color: TColor; Order: Integer; end; "
      "TVlxStatusInfoArray = array of TVlxStatusInfo;");
  return t;
}

TVlxScriptClassTable TagsTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTags;
  pascal::TPascalRegistry* reg = &aRegistry;
  auto list = [reg](QStringList (T::*aFn)()) {
    return [reg, aFn](A& a) { a.SetResult(NewStringList(*reg, a, (Me<T>(a)->*aFn)())); };
  };
  return Table("TVlxTags", "TVlxFuncBase",
               {
                   M("function CreateTag(const aTagName: string): string;", Bind(&T::CreateTag)),
                   M("procedure DeleteAllCustomTags;", Bind(&T::DeleteAllCustomTags)),
                   M("procedure DeleteCustomTag(const aTagName: string);", Bind(&T::DeleteCustomTag)),
                   M("function GetTagCount(const doIncludeSystemTags: Boolean): Integer;", Bind(&T::GetTagCount)),
                   M("function GetTagListAll: TStringList;", list(&T::GetTagListAll)),
                   M("function GetTagListCustom: TStringList;", list(&T::GetTagListCustom)),
                   M("function GetTagListSystem: TStringList;", list(&T::GetTagListSystem)),
                   M("function IsSystemTag(const aTagName: string): Boolean;", Bind(&T::IsSystemTag)),
               },
               "VlxTags", &data::VlxTags);
}

TVlxScriptClassTable TopicsTagsTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTopicsTags;
  return Table(
      "TVlxTopicsTags", "TVlxFuncBase",
      {
          M("function AreTopicAndTagAssociated(const aTopicId, aTagName: string): Boolean;", Bind(&T::AreTopicAndTagAssociated)),
          M("function AssociateTopicWithTag(const aTopicId, aTagName: string): Boolean;", Bind(&T::AssociateTopicWithTag)),
          M("procedure DissociateAllForTag(const aTagName: string);", Bind(&T::DissociateAllForTag)),
          M("procedure DissociateAllForTopic(const aTopicId: string);", Bind(&T::DissociateAllForTopic)),
          M("function DissociateTopicFromTag(const aTopicId, aTagName: string): Boolean;", Bind(&T::DissociateTopicFromTag)),
          M("function GetTagsAssociatedWithTopic(const aTopicId: string): TStringDynArray;",
            IdsOf(aRegistry, &T::GetTagsAssociatedWithTopic)),
          M("function GetTopicsAssociatedWithTag(const aTagName: string): TStringDynArray;",
            IdsOf(aRegistry, &T::GetTopicsAssociatedWithTag)),
      },
      "VlxTopicsTags", &data::VlxTopicsTags);
}

TVlxScriptClassTable KeywordsTable() {
  using K = data::TVlxKeywords;
  auto infos = [](A& a, const data::TVlxKeywordsInfoArray& anItems) {
    a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxKeywordsInfo& i) {
      pascal::RecordField(v, 0) = TValue::Str(i.Id);
      pascal::RecordField(v, 1) = TValue::Str(i.Caption);
      pascal::RecordField(v, 2) = TValue::Str(i.ParentId);
    }));
  };
  TVlxScriptClassTable t = Table(
      "TVlxKeywords", "TVlxFuncBase",
      {
          M("function CreateKeyword: string;", [](A& a) { a.SetResult(Me<K>(a)->CreateKeyword()); }),
          M("procedure DeleteAllKeywords;", [](A& a) { Me<K>(a)->DeleteAllKeywords(); }),
          M("function DeleteKeyword(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->DeleteKeyword(a.Str(0))); }),
          M("function GenerateUniqueCaption(const aBaseCaption, aParentId: string; aFilteredItems: array of string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GenerateUniqueCaption(a.Str(0), a.Str(1), OpenStringArray(a, 2))); }),
          M("function GetKeywordByCaption(const aCaption, aParentId: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordByCaption(a.Str(0), a.Str(1))); }),
          M("function GetKeywordCaption(const aKeywordId: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordCaption(a.Str(0))); }),
          M("function GetKeywordDirectChildrenCount(const aKeywordId: string): Integer;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordDirectChildrenCount(a.Str(0))); }),
          M("function GetKeywordDirectChildrenList(const aParentId: string): TVlxKeywordsInfoArray;",
            [infos](A& a) { infos(a, Me<K>(a)->GetKeywordDirectChildrenList(a.Str(0))); }),
          M("function GetKeywordLevel(const aKeywordId: string): Integer;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordLevel(a.Str(0))); }),
          M("function GetKeywordList(aIncludingProjectKeyword: Boolean): TVlxKeywordsInfoArray;",
            [infos](A& a) { infos(a, Me<K>(a)->GetKeywordList(a.Bool(0))); }),
          M("function GetKeywordNext(const aKeywordId: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordNext(a.Str(0))); }),
          M("function GetKeywordNextSibbling(const aKeywordId: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordNextSibbling(a.Str(0))); }),
          M("function GetKeywordParent(const aKeywordId: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordParent(a.Str(0))); }),
          M("function GetKeywordPreviousSibbling(const aKeywordId: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->GetKeywordPreviousSibbling(a.Str(0))); }),
          M("function GetProjectKeyword: string;", [](A& a) { a.SetResult(Me<K>(a)->GetProjectKeyword()); }),
          M("function MoveKeyword(const aKeywordId, aReferencedKeywordId: string; oAttachMode: TVlxKeywordsAttachMode): Boolean;",
            [](A& a) {
              a.SetResult(Me<K>(a)->MoveKeyword(a.Str(0), a.Str(1), data::TVlxKeywordsAttachMode(int(a.Int(2)))));
            }),
          M("function MoveKeywordLeft(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->MoveKeywordLeft(a.Str(0))); }),
          M("function MoveKeywordRight(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->MoveKeywordRight(a.Str(0))); }),
          M("function SetKeywordCaption(const aKeywordId, sNewCaption: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->SetKeywordCaption(a.Str(0), a.Str(1))); }),
      },
      "VlxKeywords", &data::VlxKeywords);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxKeywordsInfo = record Id, Caption, ParentId: string; end; "
      "TVlxKeywordsInfoArray = array of TVlxKeywordsInfo; "
      "TVlxKeywordsAttachMode = (vkamAdd, vkamAddFirst, vkamAddChild, vkamAddChildFirst, vkamInsert);");
  return t;
}

TVlxScriptClassTable TopicsKeywordsTable(pascal::TPascalRegistry& aRegistry) {
  using K = data::TVlxTopicsKeywords;
  return Table(
      "TVlxTopicsKeywords", "TVlxFuncBase",
      {
          M("function AreTopicAndKeywordAssociated(const aTopicId, aKeywordId: string): Boolean;",
            Bind(&K::AreTopicAndKeywordAssociated)),
          M("function AssociateTopicWithKeyword(const aTopicId, aKeywordId: string): Boolean;",
            Bind(&K::AssociateTopicWithKeyword)),
          M("function DissociateTopicFromKeyword(const aTopicId, aKeywordId: string): Boolean;",
            Bind(&K::DissociateTopicFromKeyword)),
          M("function GetKeywordsAssociatedWithTopic(const aTopicId: string): TStringDynArray;",
            IdsOf(aRegistry, &K::GetKeywordsAssociatedWithTopic)),
          M("function GetTopicsAssociatedWithKeyword(const aKeywordId: string): TStringDynArray;",
            IdsOf(aRegistry, &K::GetTopicsAssociatedWithKeyword)),
      },
      "VlxTopicsKeywords", &data::VlxTopicsKeywords);
}

// A new script TMemoryStream holding aBytes, at position 0; the script owns it.
TValue NewMemoryStream(pascal::TPascalRegistry& aRegistry, TCallArgs& a, const QByteArray& aBytes) {
  pascal::TClassInfo* cls = aRegistry.FindClass(QStringLiteral("TMemoryStream"));
  if (!cls) throw rtl::Exception(QStringLiteral("The script class TMemoryStream is not registered"));
  pascal::TRuntime& rt = a.Runtime();
  TValue stream = pascal::ConstructInstance(rt, cls, QStringLiteral("Create"), {});
  // an untyped buffer given as a string carries one byte per character
  pascal::InvokeMethod(rt, stream, QStringLiteral("Write"), {TValue::Str(QString::fromLatin1(aBytes)), TValue::Int(aBytes.size())});
  pascal::InvokeMethod(rt, stream, QStringLiteral("_SetPosition"), {TValue::Int(0)});
  return stream;
}

// Every byte of a script stream argument; nullopt for nil. The script's streams give their
// bytes to host code only through a file, so the stream goes through a memory stream saved to
// a temporary file.
std::optional<QByteArray> StreamArg(pascal::TPascalRegistry& aRegistry, TCallArgs& a, int i) {
  if (!a.Obj(i)) return std::nullopt;
  pascal::TClassInfo* cls = aRegistry.FindClass(QStringLiteral("TMemoryStream"));
  if (!cls) throw rtl::Exception(QStringLiteral("The script class TMemoryStream is not registered"));
  QTemporaryFile file;
  if (!file.open()) throw rtl::Exception(QStringLiteral("No temporary file for the stream: %1").arg(file.errorString()));
  pascal::TRuntime& rt = a.Runtime();
  TValue copy = pascal::ConstructInstance(rt, cls, QStringLiteral("Create"), {});
  try {
    pascal::InvokeMethod(rt, copy, QStringLiteral("LoadFromStream"), {a.Arg(i)});
    pascal::InvokeMethod(rt, copy, QStringLiteral("SaveToFile"), {TValue::Str(file.fileName())});
  } catch (...) {
    pascal::FreeObject(rt, copy);
    throw;
  }
  pascal::FreeObject(rt, copy);
  file.seek(0);
  return file.readAll();
}

void SetTopicsInfos(A& a, const data::TVlxTopicsInfoArray& anItems) {
  a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxTopicsInfo& i) {
    int f = 0;
    for (const QString* s : {&i.Id, &i.Caption, &i.HelpId}) pascal::RecordField(v, f++) = TValue::Str(*s);
    for (int n : {i.HelpContext, i.Kind, i.Order, i.Visibility}) pascal::RecordField(v, f++) = TValue::Int(n);
  }));
}

void SetIntegers(A& a, const data::TVlxIntegerArray& anItems) {
  std::vector<TValue> items;
  for (int n : anItems) items.push_back(TValue::Int(n));
  a.SetResult(pascal::NewArrayValue(a.Routine()->FSig.FResult, std::move(items)));
}

TVlxScriptClassTable TopicsTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTopics;
  pascal::TPascalRegistry* reg = &aRegistry;
  auto infos = &SetTopicsInfos;
  auto str = [](QString (T::*aGet)(const QString&)) {
    return [aGet](A& a) { a.SetResult((Me<T>(a)->*aGet)(a.Str(0))); };
  };
  auto num = [](int (T::*aGet)(const QString&)) {
    return [aGet](A& a) { a.SetResult((Me<T>(a)->*aGet)(a.Str(0))); };
  };
  auto flag = [](bool (T::*aGet)(const QString&)) {
    return [aGet](A& a) { a.SetResult((Me<T>(a)->*aGet)(a.Str(0))); };
  };
  auto setStr = [](void (T::*aSet)(const QString&, const QString&)) {
    return [aSet](A& a) { (Me<T>(a)->*aSet)(a.Str(0), a.Str(1)); };
  };
  auto setNum = [](void (T::*aSet)(const QString&, int)) {
    return [aSet](A& a) { (Me<T>(a)->*aSet)(a.Str(0), int(a.Int(1))); };
  };
  TVlxScriptClassTable t = Table(
      "TVlxTopics", "TVlxFuncBase",
      {
          M("procedure CreateMultipleTopics(aTopicList: TStrings; const aParentTopic: string; aGeneratedIds: TStrings);",
            [](A& a) {
              QStringList ids;
              Me<T>(a)->CreateMultipleTopics(StringListArg(a, 0).value_or(QStringList()), a.Str(1), &ids);
              if (!a.Obj(2)) return;
              for (const QString& id : ids) pascal::InvokeMethod(a.Runtime(), a.Arg(2), QStringLiteral("Add"), {TValue::Str(id)});
            }),
          M("function CreateTopic: string;", [](A& a) { a.SetResult(Me<T>(a)->CreateTopic()); }),
          M("procedure DeleteAllTopics;", [](A& a) { Me<T>(a)->DeleteAllTopics(); }),
          M("function DeleteTopic(const aTopicId: string): Boolean;", flag(&T::DeleteTopic)),
          M("function GenerateUniqueHelpContext(aBaseHelpContext: Integer; aFilteredTopics: array of string): Integer;",
            [](A& a) { a.SetResult(Me<T>(a)->GenerateUniqueHelpContext(int(a.Int(0)), OpenStringArray(a, 1))); }),
          M("function GenerateUniqueHelpId(const aBaseHelpId: string; aFilteredTopics: array of string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->GenerateUniqueHelpId(a.Str(0), OpenStringArray(a, 1))); }),
          M("function GetCurrentTopic: string;", [](A& a) { a.SetResult(Me<T>(a)->GetCurrentTopic()); }),
          M("function GetProjectTopic: string;", [](A& a) { a.SetResult(Me<T>(a)->GetProjectTopic()); }),
          M("function GetTopicCaption(const aTopicId: string): string;", str(&T::GetTopicCaption)),
          M("function GetTopicContent(const aTopicId: string): TMemoryStream;",
            [reg](A& a) {
              const std::optional<QByteArray> body = Me<T>(a)->GetTopicContent(a.Str(0));
              a.SetResult(body ? NewMemoryStream(*reg, a, *body) : TValue());
            }),
          M("function GetTopicContentAsHtml(const aTopicId: string): string;", str(&T::GetTopicContentAsHtml)),
          M("function GetTopicCount: Integer;", [](A& a) { a.SetResult(Me<T>(a)->GetTopicCount()); }),
          M("function GetTopicCreationDateTime(const aTopicId: string): TDateTime;",
            [](A& a) { a.SetResult(TValue::Float(Me<T>(a)->GetTopicCreationDateTime(a.Str(0)))); }),
          M("function GetTopicDescription(const aTopicId: string): string;", str(&T::GetTopicDescription)),
          M("function GetTopicDirectChildrenCount(const aParentId: string): Integer;", num(&T::GetTopicDirectChildrenCount)),
          M("function GetTopicDirectChildrenList(const aParentId: string): TVlxTopicsInfoArray;",
            [infos](A& a) { infos(a, Me<T>(a)->GetTopicDirectChildrenList(a.Str(0))); }),
          M("function GetTopicFirst: string;", [](A& a) { a.SetResult(Me<T>(a)->GetTopicFirst()); }),
          M("function GetTopicFooterKind(const aTopicId: string): Integer;", num(&T::GetTopicFooterKind)),
          M("function GetTopicFooterText(const aTopicId: string): string;", str(&T::GetTopicFooterText)),
          M("function GetTopicFooterTextCalculated(const aTopicId: string): string;", str(&T::GetTopicFooterTextCalculated)),
          M("function GetTopicHeaderKind(const aTopicId: string): Integer;", num(&T::GetTopicHeaderKind)),
          M("function GetTopicHeaderText(const aTopicId: string): string;", str(&T::GetTopicHeaderText)),
          M("function GetTopicHeaderTextCalculated(const aTopicId: string): string;", str(&T::GetTopicHeaderTextCalculated)),
          M("function GetTopicHelpContext(const aTopicId: string): Integer;", num(&T::GetTopicHelpContext)),
          M("function GetTopicHelpId(const aTopicId: string): string;", str(&T::GetTopicHelpId)),
          M("function GetTopicIconIndex(const aTopicId: string): Integer;", num(&T::GetTopicIconIndex)),
          M("function GetTopicIndex(const aTopicId: string; isZeroBased: Boolean): Integer;",
            [](A& a) { a.SetResult(Me<T>(a)->GetTopicIndex(a.Str(0), a.Bool(1))); }),
          M("function GetTopicIndexHierarchy(const aTopicId: string; isZeroBased: Boolean): TVlxIntegerArray;",
            [](A& a) { SetIntegers(a, Me<T>(a)->GetTopicIndexHierarchy(a.Str(0), a.Bool(1))); }),
          M("function GetTopicKind(const aTopicId: string): Integer;", num(&T::GetTopicKind)),
          M("function GetTopicLast: string;", [](A& a) { a.SetResult(Me<T>(a)->GetTopicLast()); }),
          M("function GetTopicLevel(const aTopicId: string): Integer;", num(&T::GetTopicLevel)),
          M("function GetTopicList(aIncludingProjectTopic: Boolean): TVlxTopicsInfoArray;",
            [infos](A& a) { infos(a, Me<T>(a)->GetTopicList(a.Bool(0))); }),
          M("function GetTopicListWithCaption(const aCaption: string; isPartialCaption: Boolean): TVlxTopicsInfoArray;",
            [infos](A& a) { infos(a, Me<T>(a)->GetTopicListWithCaption(a.Str(0), a.Bool(1))); }),
          M("function GetTopicModificationDateTime(const aTopicId: string): TDateTime;",
            [](A& a) { a.SetResult(TValue::Float(Me<T>(a)->GetTopicModificationDateTime(a.Str(0)))); }),
          M("function GetTopicNext(const aTopicId: string): string;", str(&T::GetTopicNext)),
          M("function GetTopicNextSibbling(const aTopicId: string): string;", str(&T::GetTopicNextSibbling)),
          M("function GetTopicOrder(const aTopicId: string): Integer;", num(&T::GetTopicOrder)),
          M("function GetTopicParent(const aTopicId: string): string;", str(&T::GetTopicParent)),
          M("function GetTopicPrevious(const aTopicId: string): string;", str(&T::GetTopicPrevious)),
          M("function GetTopicPreviousSibbling(const aTopicId: string): string;", str(&T::GetTopicPreviousSibbling)),
          M("function GetTopicStatusId(const aTopicId: string): string;", str(&T::GetTopicStatusId)),
          M("function GetTopicUrlFile(const aTopicId: string): string;", str(&T::GetTopicUrlFile)),
          M("function GetTopicUrlLink(const aTopicId: string): string;", str(&T::GetTopicUrlLink)),
          M("function GetTopicVisibility(const aTopicId: string): Integer;", num(&T::GetTopicVisibility)),
          M("function MoveTopic(const aTopicId, aReferencedTopicId: string; oAttachMode: TVlxTopicsAttachMode): Boolean;",
            [](A& a) { a.SetResult(Me<T>(a)->MoveTopic(a.Str(0), a.Str(1), data::TVlxTopicsAttachMode(int(a.Int(2))))); }),
          M("function MoveTopicDown(const aTopicId: string): Boolean;", flag(&T::MoveTopicDown)),
          M("function MoveTopicLeft(const aTopicId: string): Boolean;", flag(&T::MoveTopicLeft)),
          M("function MoveTopicRight(const aTopicId: string): Boolean;", flag(&T::MoveTopicRight)),
          M("function MoveTopicUp(const aTopicId: string): Boolean;", flag(&T::MoveTopicUp)),
          M("function SetCurrentTopic(const aTopicId: string): Boolean;", flag(&T::SetCurrentTopic)),
          M("procedure SetTopicCaption(const aTopicId, sNewCaption: string);", setStr(&T::SetTopicCaption)),
          M("procedure SetTopicContent(const aTopicId: string; aContentStream: TStream);",
            [reg](A& a) {
              const std::optional<QByteArray> body = StreamArg(*reg, a, 1);
              if (body) Me<T>(a)->SetTopicContent(a.Str(0), *body);
            }),
          M("procedure SetTopicDescription(const aTopicId, aDescription: string);", setStr(&T::SetTopicDescription)),
          M("procedure SetTopicFooterKind(const aTopicId: string; aFooterKind: Integer);", setNum(&T::SetTopicFooterKind)),
          M("function SetTopicFooterText(const aTopicId, aFooterText: string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->SetTopicFooterText(a.Str(0), a.Str(1))); }),
          M("procedure SetTopicHeaderKind(const aTopicId: string; anHeaderKind: Integer);", setNum(&T::SetTopicHeaderKind)),
          M("function SetTopicHeaderText(const aTopicId, anHeaderText: string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->SetTopicHeaderText(a.Str(0), a.Str(1))); }),
          M("function SetTopicHelpContext(const aTopicId: string; aHelpContext: Integer): Integer;",
            [](A& a) { a.SetResult(Me<T>(a)->SetTopicHelpContext(a.Str(0), int(a.Int(1)))); }),
          M("function SetTopicHelpId(const aTopicId, aHelpId: string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->SetTopicHelpId(a.Str(0), a.Str(1))); }),
          M("procedure SetTopicIconIndex(const aTopicId: string; nIconIndex: Integer);", setNum(&T::SetTopicIconIndex)),
          M("function SetTopicKind(const aTopicId: string; aNewKind: Integer): Integer;",
            [](A& a) { a.SetResult(Me<T>(a)->SetTopicKind(a.Str(0), int(a.Int(1)))); }),
          M("procedure SetTopicStatusId(const aTopicId, aStatusId: string);", setStr(&T::SetTopicStatusId)),
          M("procedure SetTopicUrlFile(const aTopicId, anUrlFile: string);", setStr(&T::SetTopicUrlFile)),
          M("procedure SetTopicUrlLink(const aTopicId, anUrlLink: string);", setStr(&T::SetTopicUrlLink)),
          M("procedure SetTopicVisibility(const aTopicId: string; aVisibility: Integer);", setNum(&T::SetTopicVisibility)),
      },
      "VlxTopics", &data::VlxTopics);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxTopicsAttachMode = (vtamAdd, vtamAddFirst, vtamAddChild, vtamAddChildFirst, vtamInsert); "
      "TVlxTopicsInfo = record Id, Caption, HelpId: string; HelpContext, Kind, Order, Visibility: Integer; end; "
      "TVlxTopicsInfoArray = array of TVlxTopicsInfo;");
  return t;
}

TVlxScriptClassTable TopicsExTable() {
  using X = data::TVlxTopicsEx;
  auto walk = [](QString (X::*aWalk)(const QString&, bool)) {
    return [aWalk](A& a) { a.SetResult((Me<X>(a)->*aWalk)(a.Str(0), a.Bool(1))); };
  };
  return Table(
      "TVlxTopicsEx", "TVlxFuncBase",
      {
          M("function FindTopicWithHelpId(const aHelpId: string): string;",
            [](A& a) { a.SetResult(Me<X>(a)->FindTopicWithHelpId(a.Str(0))); }),
          M("function GetTopicDirectChildrenCountGenerated(const aParentId: string; doExcludeHiddenInToc: Boolean): Integer;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicDirectChildrenCountGenerated(a.Str(0), a.Bool(1))); }),
          M("function GetTopicDirectChildrenListGenerated(const aParentId: string; doExcludeHiddenInToc: Boolean): "
            "TVlxTopicsInfoArray;",
            [](A& a) { SetTopicsInfos(a, Me<X>(a)->GetTopicDirectChildrenListGenerated(a.Str(0), a.Bool(1))); }),
          M("function GetTopicIndexGenerated(const aTopicId: string; isZeroBased, doExcludeHiddenInToc: Boolean): Integer;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicIndexGenerated(a.Str(0), a.Bool(1), a.Bool(2))); }),
          M("function GetTopicIndexHierarchyGenerated(const aTopicId: string; isZeroBased, doExcludeHiddenInToc: Boolean): "
            "TVlxIntegerArray;",
            [](A& a) { SetIntegers(a, Me<X>(a)->GetTopicIndexHierarchyGenerated(a.Str(0), a.Bool(1), a.Bool(2))); }),
          M("function GetTopicIsGenerated(const aTopicId: string; doExcludeHiddenInToc, doCheckParentVisibilityToo: Boolean): "
            "Boolean;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicIsGenerated(a.Str(0), a.Bool(1), a.Bool(2))); }),
          M("function GetTopicIsGeneratedForBuild(const aTopicId, aBuildId: string; "
            "doExcludeHiddenInToc, doCheckParentVisibilityToo: Boolean): Boolean;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicIsGeneratedForBuild(a.Str(0), a.Str(1), a.Bool(2), a.Bool(3))); }),
          M("function GetTopicListGenerated(doExcludeHiddenInToc, aIncludingProjectTopic: Boolean): TVlxTopicsInfoArray;",
            [](A& a) { SetTopicsInfos(a, Me<X>(a)->GetTopicListGenerated(a.Bool(0), a.Bool(1))); }),
          M("function GetTopicNextGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicNextGenerated)),
          M("function GetTopicNextSibblingGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicNextSibblingGenerated)),
          M("function GetTopicPreviousGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicPreviousGenerated)),
          M("function GetTopicPreviousSibblingGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicPreviousSibblingGenerated)),
          M("procedure SynchronizeAllHelpIds;", [](A& a) { Me<X>(a)->SynchronizeAllHelpIds(); }),
      },
      "VlxTopicsEx", &data::VlxTopicsEx);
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

TVlxScriptClassTable LibraryItemsTable(pascal::TPascalRegistry& aRegistry) {
  using L = data::TVlxLibraryItems;
  pascal::TPascalRegistry* reg = &aRegistry;
  auto infos = [](A& a, const data::TVlxLibraryItemsInfoArray& anItems) {
    a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxLibraryItemsInfo& i) {
      int f = 0;
      for (const QString* s : {&i.Id, &i.Caption, &i.Extension}) pascal::RecordField(v, f++) = TValue::Str(*s);
      pascal::RecordField(v, f++) = TValue::Int(i.Kind);
      pascal::RecordField(v, f) = TValue::Int(i.Source);
    }));
  };
  TVlxScriptClassTable t = Table(
      "TVlxLibraryItems", "TVlxFuncBase",
      {
          M("function CreateItem: string;", Bind(&L::CreateItem)),
          M("function DeleteItem(const anItemId: string): Boolean;", Bind(&L::DeleteItem)),
          M("function GetItemByCaption(const aCaption: string): string;", Bind(&L::GetItemByCaption)),
          M("function GetItemCaption(const anItemId: string): string;", Bind(&L::GetItemCaption)),
          M("function GetItemContent(const anItemId: string): TMemoryStream;",
            [reg](A& a) {
              const std::optional<QByteArray> body = Me<L>(a)->GetItemContent(a.Str(0));
              a.SetResult(body ? NewMemoryStream(*reg, a, *body) : TValue());
            }),
          M("function GetItemContentAsText(const anItemId: string): string;", Bind(&L::GetItemContentAsText)),
          M("function GetItemContentChecksum(const anItemId: string): string;", Bind(&L::GetItemContentChecksum)),
          M("function GetItemExtension(const anItemId: string): string;", Bind(&L::GetItemExtension)),
          M("function GetItemKind(const anItemId: string): Integer;", Bind(&L::GetItemKind)),
          M("function GetItemList(aIncludingKinds: array of Integer): TVlxLibraryItemsInfoArray;",
            [infos](A& a) {
              QList<int> kinds;
              for (const TValue& v : a.Array(0)) kinds << int(v.AsInt());
              infos(a, Me<L>(a)->GetItemList(kinds));
            }),
          M("function GetItemParent(const anItemId: string): string;", Bind(&L::GetItemParent)),
          M("function GetItemSource(const anItemId: string): Integer;", Bind(&L::GetItemSource)),
          M("function GetItemsWithSameContent(const anItemId: string; aFilteredItems: array of string): "
            "TVlxLibraryItemsInfoArray;",
            [infos](A& a) { infos(a, Me<L>(a)->GetItemsWithSameContent(a.Str(0), OpenStringArray(a, 1))); }),
          M("function GetItemUrlFile(const anItemId: string): string;", Bind(&L::GetItemUrlFile)),
          M("function GetItemUrlFileAbsolute(const anItemId: string): string;", Bind(&L::GetItemUrlFileAbsolute)),
          M("function GetItemUrlLink(const anItemId: string): string;", Bind(&L::GetItemUrlLink)),
          M("function GetProjectItem: string;", Bind(&L::GetProjectItem)),
          M("function MoveItem(const anItemId, aReferencedItemId: string; const oAttachMode: TVlxLibraryItemAttachMode): "
            "Boolean;",
            Bind(&L::MoveItem)),
          M("function SetItemCaption(const anItemId, aCaption: string): string;", Bind(&L::SetItemCaption)),
          // A nil stream stores nothing.
          M("function SetItemContent(const anItemId: string; const aContent: TStream): Boolean;",
            [reg](A& a) {
              const std::optional<QByteArray> body = StreamArg(*reg, a, 1);
              a.SetResult(body ? Me<L>(a)->SetItemContent(a.Str(0), *body) : false);
            }),
          M("function SetItemContentFromFile(const anItemId, aContentFile: string): Boolean;", Bind(&L::SetItemContentFromFile)),
          M("function SetItemContentFromText(const anItemId, aContentText: string): Boolean;", Bind(&L::SetItemContentFromText)),
          M("function SetItemExtension(const anItemId, anExtension: string): Boolean;", Bind(&L::SetItemExtension)),
          M("function SetItemKind(const anItemId: string; const aKind: Integer): Boolean;", Bind(&L::SetItemKind)),
          M("function SetItemSource(const anItemId: string; const aSource: Integer): Boolean;", Bind(&L::SetItemSource)),
          M("function SetItemUrlFile(const anItemId, anUrlFile: string): Boolean;", Bind(&L::SetItemUrlFile)),
          M("function SetItemUrlLink(const anItemId, anUrlLink: string): Boolean;", Bind(&L::SetItemUrlLink)),
          M("procedure _ApplyUpdates;", Bind(&L::_ApplyUpdates)),
          M("procedure _CancelUpdates;", Bind(&L::_CancelUpdates)),
      },
      "VlxLibraryItems", &data::VlxLibraryItems);
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxLibraryItemsInfo = record Id, Caption, Extension: string; Kind, Source: Integer; end; "
      "TVlxLibraryItemsInfoArray = array of TVlxLibraryItemsInfo; "
      "TVlxLibraryItemAttachMode = (vlamAdd, vlamAddFirst, vlamAddChild, vlamAddChildFirst, vlamInsert);");
  return t;
}

// The item pictures (GetItemContentGraphic, SetItemContentGraphic) take a picture class that
// scripts do not have, so they are not bound.
TVlxScriptClassTable LibraryItemsExTable() {
  using X = data::TVlxLibraryItemsEx;
  return Table("TVlxLibraryItemsEx", "TVlxFuncBase",
               {
                   M("function FilterCaptionString(const aCaption: string): string;", Bind(&X::FilterCaptionString)),
                   M("procedure SetVariableValueByName(const aVariableName, aVariableValue: string);",
                     Bind(&X::SetVariableValueByName)),
               },
               "VlxLibraryItemsEx", &data::VlxLibraryItemsEx);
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
  tables.push_back(BuildsTable());
  tables.push_back(BuildsExTable());
  tables.push_back(Table("TVlxBuildsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxBuildsMeta", &data::VlxBuildsMeta));
  tables.push_back(BuildsMetaExTable());
  tables.push_back(BuildsTagsTable(aRegistry));
  tables.push_back(BuildsTagsExTable());
  tables.push_back(KeywordsTable());
  tables.push_back(TopicsKeywordsTable(aRegistry));
  tables.push_back(StatusTable());
  tables.push_back(TagsTable(aRegistry));
  tables.push_back(TopicsTagsTable(aRegistry));
  tables.push_back(TopicsTable(aRegistry));
  tables.push_back(TopicsExTable());
  tables.push_back(Table("TVlxTopicsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxTopicsMeta", &data::VlxTopicsMeta));
  tables.push_back(TopicsPropertiesTable(aRegistry));
  tables.push_back(LibraryItemsTable(aRegistry));
  tables.push_back(LibraryItemsExTable());
  tables.push_back(
      Table("TVlxLibraryItemsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxLibraryItemsMeta", &data::VlxLibraryItemsMeta));
  return tables;
}

}  // namespace vlx::shell
