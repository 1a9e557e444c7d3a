#include "shell/scripter/script_api_data.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <optional>

#include "data/cli_globals.h"
#include "data/func_base.h"
#include "data/func_keywords.h"
#include "data/func_library_items.h"
#include "data/func_projects.h"
#include "data/func_projects_meta.h"
#include "data/func_topics.h"
#include "data/func_topics_ex.h"
#include "data/func_topics_keywords.h"
#include "data/func_topics_meta.h"
#include "data/func_topics_properties.h"
#include "platform/pascal/runtime.h"

namespace vlx::shell {

using data::TVlxFuncBase;
using pascal::TCallArgs;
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
  return static_cast<T*>(static_cast<TVlxFuncBase*>(a.SelfHost<void>()));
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
      {QStringLiteral("TVlxKeywords"), &Make<data::TVlxKeywords>},
      {QStringLiteral("TVlxTopicsKeywords"), &Make<data::TVlxTopicsKeywords>},
      {QStringLiteral("TVlxTopics"), &Make<data::TVlxTopics>},
      {QStringLiteral("TVlxTopicsEx"), &Make<data::TVlxTopicsEx>},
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

// The generated topics of builds; the program holds no global object of it yet.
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
      });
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
  tables.push_back(KeywordsTable());
  tables.push_back(TopicsKeywordsTable(aRegistry));
  tables.push_back(TopicsTable(aRegistry));
  tables.push_back(TopicsExTable());
  tables.push_back(Table("TVlxTopicsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxTopicsMeta", &data::VlxTopicsMeta));
  tables.push_back(TopicsPropertiesTable(aRegistry));
  tables.push_back(LibraryItemsTable());
  tables.push_back(
      Table("TVlxLibraryItemsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxLibraryItemsMeta", &data::VlxLibraryItemsMeta));
  return tables;
}

}  // namespace vlx::shell
