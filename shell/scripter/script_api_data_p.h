// Helpers the script class tables of the business objects share, and the tables of each domain
// (one source per domain); only the script API sources include it.
#pragma once

#include <QHash>
#include <QStringList>
#include <optional>
#include <type_traits>
#include <utility>
#include "data/builds/func_builds.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_ex.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "platform/pascal/rtl.h"
#include "platform/pascal/runtime.h"
#include "shell/scripter/script_api_data.h"

namespace vlx::shell::dataapi {

using data::TVlxFuncBase;
using pascal::TCallArgs;
using pascal::THostFn;
using pascal::THostMethod;
using pascal::TValue;
using A = pascal::TCallArgs;

VLX_DECLARE_EXCEPTION(EAbstractError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EInvalidCast, rtl::Exception)

inline const QString kDataTableClass = QStringLiteral("TMemDataTable");

inline THostMethod M(const char* aDecl, pascal::THostFn aFn) { return {QString::fromLatin1(aDecl), std::move(aFn)}; }

// The host part of Self as the business-object class T.
template <class T>
T* Me(TCallArgs& a) {
  if constexpr (std::is_base_of_v<TVlxFuncBase, T>)
    return static_cast<T*>(static_cast<TVlxFuncBase*>(a.SelfHost<void>()));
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

inline TVlxScriptClassTable Table(const char* aName, const char* aParent, std::vector<THostMethod> aMethods = {}) {
  TVlxScriptClassTable t;
  t.FName = QString::fromLatin1(aName);
  t.FParent = QString::fromLatin1(aParent);
  t.FMethods = std::move(aMethods);
  return t;
}

// The class of a pointer to member.
template <class M>
struct TMemberClass;
template <class C, class T>
struct TMemberClass<T C::*> {
  using Type = C;
};

// A table with a global object: a business object the getter aMember of the session's project
// scope hands out (nil while the session holds no scope), or the "T* X" member aMember of the
// run's session or of the part of a layer above (nil when the run's session has no such part);
// the pointer it holds is the object's address, which is that of its TVlxFuncBase part.
template <auto aMember>
TVlxScriptClassTable Table(const char* aName, const char* aParent, std::vector<THostMethod> aMethods,
                           const char* aGlobal) {
  TVlxScriptClassTable t = Table(aName, aParent, std::move(aMethods));
  t.FGlobalName = QString::fromLatin1(aGlobal);
  t.FGlobalObject = [](const data::TVlxDataSession& aSession) -> void* {
    if constexpr (std::is_member_function_pointer_v<decltype(aMember)>) {
      const data::TVlxProjectScope* scope = const_cast<data::TVlxDataSession&>(aSession).FindProjectScope();
      return scope ? static_cast<void*>(&(scope->*aMember)()) : nullptr;
    } else {
      using TPart = typename TMemberClass<decltype(aMember)>::Type;
      const auto* part = dynamic_cast<const TPart*>(&aSession);
      return part ? static_cast<void*>(part->*aMember) : nullptr;
    }
  };
  return t;
}

inline const pascal::TType* NeedType(pascal::TPascalRegistry& aRegistry, const QString& aName) {
  const pascal::TType* t = aRegistry.FindType(aName);
  if (!t) throw rtl::Exception(QStringLiteral("The script type %1 is not registered").arg(aName));
  return t;
}

inline TValue DataTableValue(pascal::TPascalRegistry& aRegistry, dataset::TMemDataTable* aTable) {
  return aTable ? pascal::WrapHostObject(aRegistry.FindClass(kDataTableClass), aTable) : TValue();
}

inline TValue StringArray(pascal::TPascalRegistry& aRegistry, const pascal::TType* aType, const QStringList& aItems) {
  std::vector<TValue> items;
  items.reserve(size_t(aItems.size()));
  for (const QString& s : aItems) items.push_back(TValue::Str(s));
  return pascal::NewArrayValue(aType ? aType : NeedType(aRegistry, QStringLiteral("TStringDynArray")),
                               std::move(items));
}

// The items of a script string list argument; nullopt for nil.
inline std::optional<QStringList> StringListArg(TCallArgs& a, int i) {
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
inline TValue NewStringList(pascal::TPascalRegistry& aRegistry, TCallArgs& a, const QStringList& aItems) {
  pascal::TClassInfo* cls = aRegistry.FindClass(QStringLiteral("TStringList"));
  if (!cls) throw rtl::Exception(QStringLiteral("The script class TStringList is not registered"));
  pascal::TRuntime& rt = a.Runtime();
  TValue list = pascal::ConstructInstance(rt, cls, QStringLiteral("Create"), {});
  for (const QString& s : aItems) pascal::InvokeMethod(rt, list, QStringLiteral("Add"), {TValue::Str(s)});
  return list;
}

// The items of an open "array of string" argument.
inline QStringList OpenStringArray(TCallArgs& a, int i) {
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

inline void SetBuildInfos(A& a, const data::TVlxBuildInfoArray& anItems) {
  a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxBuildInfo& i) {
    int f = 0;
    for (const QString* s : {&i.Id, &i.Kind, &i.Name}) pascal::RecordField(v, f++) = TValue::Str(*s);
    pascal::RecordField(v, f++) = TValue::Bool(i.Enabled);
    pascal::RecordField(v, f++) = TValue::Int(i.Order);
    for (const QString* s : {&i.Output, &i.Template}) pascal::RecordField(v, f++) = TValue::Str(*s);
  }));
}

inline TValue SettingsToScript(const pascal::TType* aType, const data::TVlxProjectSettings& s) {
  TValue v = pascal::NewRecordValue(aType);
  int f = 0;
  for (const QString* t : {&s.Title, &s.Author, &s.DefaultTopic, &s.Version, &s.Copyright, &s.Summary, &s.Comment})
    pascal::RecordField(v, f++) = TValue::Str(*t);
  pascal::RecordField(v, f++) = TValue::Int(s.Language);
  pascal::RecordField(v, f) = TValue::Int(s.Charset);
  return v;
}

inline data::TVlxProjectSettings SettingsFromScript(TValue& aRecord) {
  data::TVlxProjectSettings s;
  int f = 0;
  for (QString* t : {&s.Title, &s.Author, &s.DefaultTopic, &s.Version, &s.Copyright, &s.Summary, &s.Comment})
    *t = pascal::RecordField(aRecord, f++).AsString();
  s.Language = int(pascal::RecordField(aRecord, f++).AsInt());
  s.Charset = int(pascal::RecordField(aRecord, f).AsInt());
  return s;
}

inline TValue FormatToScript(const pascal::TType* aType, const data::TVlxProjectDateTimeFormat& aFormat) {
  TValue v = pascal::NewRecordValue(aType);
  int f = 0;
  for (const data::TVlxProjectDateTimeFormatKey& k : data::ProjectDateTimeFormatKeys)
    pascal::RecordField(v, f++) = TValue::Str(aFormat.*k.Field);
  return v;
}

inline data::TVlxProjectDateTimeFormat FormatFromScript(TValue& aRecord) {
  data::TVlxProjectDateTimeFormat format;
  int f = 0;
  for (const data::TVlxProjectDateTimeFormatKey& k : data::ProjectDateTimeFormatKeys)
    format.*k.Field = pascal::RecordField(aRecord, f++).AsString();
  return format;
}

// The ids or names of a link table's rows as the routine's TStringDynArray result.
inline THostFn IdsOf(pascal::TPascalRegistry& aRegistry, std::function<QStringList(A&)> aRead) {
  pascal::TPascalRegistry* reg = &aRegistry;
  return [reg, aRead](A& a) { a.SetResult(StringArray(*reg, a.Routine()->FSig.FResult, aRead(a))); };
}

template <class T>
THostFn IdsOf(pascal::TPascalRegistry& aRegistry, QStringList (T::*aFn)(const QString&)) {
  return IdsOf(aRegistry, [aFn](A& a) { return (Me<T>(a)->*aFn)(a.Str(0)); });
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

// A new script TMemoryStream holding aBytes, at position 0; the script owns it.
inline TValue NewMemoryStream(pascal::TPascalRegistry& aRegistry, TCallArgs& a, const QByteArray& aBytes) {
  pascal::TClassInfo* cls = aRegistry.FindClass(QStringLiteral("TMemoryStream"));
  if (!cls) throw rtl::Exception(QStringLiteral("The script class TMemoryStream is not registered"));
  pascal::TRuntime& rt = a.Runtime();
  TValue stream = pascal::ConstructInstance(rt, cls, QStringLiteral("Create"), {});
  // an untyped buffer given as a string carries one byte per character
  pascal::InvokeMethod(rt, stream, QStringLiteral("Write"),
                       {TValue::Str(QString::fromLatin1(aBytes)), TValue::Int(aBytes.size())});
  pascal::InvokeMethod(rt, stream, QStringLiteral("_SetPosition"), {TValue::Int(0)});
  return stream;
}

// Every byte of a script stream argument, as the stream holds them; nullopt for nil.
inline std::optional<QByteArray> StreamArg(pascal::TPascalRegistry&, TCallArgs& a, int i) {
  pascal::TObjectObj* o = a.Obj(i);
  if (!o) return std::nullopt;
  return pascal::ScriptStreamBytes(*o);
}

inline void SetTopicsInfos(A& a, const data::TVlxTopicsInfoArray& anItems) {
  a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxTopicsInfo& i) {
    int f = 0;
    for (const QString* s : {&i.Id, &i.Caption, &i.HelpId}) pascal::RecordField(v, f++) = TValue::Str(*s);
    for (int n : {i.HelpContext, i.Kind, i.Order, i.Visibility}) pascal::RecordField(v, f++) = TValue::Int(n);
  }));
}

inline void SetIntegers(A& a, const data::TVlxIntegerArray& anItems) {
  std::vector<TValue> items;
  for (int n : anItems) items.push_back(TValue::Int(n));
  a.SetResult(pascal::NewArrayValue(a.Routine()->FSig.FResult, std::move(items)));
}

TVlxScriptClassTable ProjectsTable();
TVlxScriptClassTable BuildsTable();
TVlxScriptClassTable BuildsExTable();
TVlxScriptClassTable BuildsMetaExTable();
TVlxScriptClassTable BuildsTagsTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable BuildsTagsExTable();
TVlxScriptClassTable StatusTable();
TVlxScriptClassTable TagsTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable TopicsTagsTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable KeywordsTable();
TVlxScriptClassTable TopicsKeywordsTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable TopicsTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable TopicsExTable();
TVlxScriptClassTable TopicsPropertiesTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable LibraryItemsTable(pascal::TPascalRegistry& aRegistry);
TVlxScriptClassTable LibraryItemsExTable();

}  // namespace vlx::shell::dataapi
