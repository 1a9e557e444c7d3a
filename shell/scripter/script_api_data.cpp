/*
 * Describes the business-object bases to the script engine, creates business objects for script
 * constructors and lists the data class tables in order. FuncBaseTable declares the one Create
 * constructor that the derived classes inherit; it leads to Construct, which looks up the C++
 * class by script class name in Factories and builds it through Make. New objects belong to the
 * session from ScriptDataSession, so that must be set before a script creates one. MetaMethods
 * writes the key and value accessors once for both meta bases, and TableStateToScript copies a
 * saved table state into the record that FuncBaseTable declares.
 */
#include "shell/scripter/script_api_data.h"

#include "shell/scripter/script_api_data_p.h"
#include "shell/scripter/script_api_ui.h"

namespace vlx::shell {

using namespace dataapi;

namespace dataapi {

using TFactory = TVlxFuncBase* (*)(dataset::TMemDataTable*);

// One instance per class gives all constructors the same plain function type, so they fit in one
// table. ScriptDataSession raises when there is no session, and the script then gets that
// exception instead of an object. The caller owns the result.
template <class T>
TVlxFuncBase* Make(dataset::TMemDataTable* aTable) {
  return new T(ScriptDataSession(), aTable);
}

// The C++ class behind each constructible script class; null for an abstract one.
const QHash<QString, TFactory>& Factories() {
  // A null entry and a missing one differ. A class that is missing sends Construct on to its
  // parent, while a null entry ends the search and makes the creation fail. A class a script
  // derives from TVlxTopics therefore gets a data::TVlxTopics, but one derived directly from
  // TVlxFuncBaseMetaWithId raises EAbstractError. A new constructible class needs its own line
  // here, or its nearest listed ancestor is built in its place.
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
  // The object's class may be one the script declared itself, so the search climbs the parents
  // until a name is listed. It ends with null if none is.
  const pascal::TClassInfo* cls = self->FClass;
  while (cls && !Factories().contains(cls->FName)) cls = cls->FParent;
  // Only the error message uses this name: the class where the search stopped, or the object's own
  // class when no ancestor is listed.
  const QString name = cls ? cls->FName : self->FClass->FName;
  const TFactory make = cls ? Factories().value(cls->FName) : nullptr;
  if (!make) throw EAbstractError(QStringLiteral("Cannot create an instance of the abstract class %1").arg(name));
  dataset::TMemDataTable* table = nullptr;
  if (pascal::TObjectObj* arg = a.Obj(0)) {
    // The class must be exactly the data table class, because the next step casts an untyped
    // pointer that carries no type of its own. A wrapper without a host object is refused as well.
    if (arg->FClass != aRegistry.FindClass(kDataTableClass) || !arg->FHost)
      throw EInvalidCast(QStringLiteral("%1.Create: the argument is not the DataTable of a business object").arg(name));
    table = static_cast<dataset::TMemDataTable*>(arg->FHost);
  }
  // Make returns a TVlxFuncBase pointer, and the deleter casts back to that same type. Passing the
  // derived pointer here would make the two disagree.
  a.InitHost(make(table), [](void* p) { delete static_cast<TVlxFuncBase*>(p); });
}

// The constructor and the property getter keep the registry's address and run after this function
// has returned, so the registry has to outlive the table.
TVlxScriptClassTable FuncBaseTable(pascal::TPascalRegistry& aRegistry) {
  pascal::TPascalRegistry* reg = &aRegistry;
  TVlxScriptClassTable t = Table("TVlxFuncBase", "",
                                 {
                                     M("constructor Create(aDataTable: TObject);", [reg](A& a) { Construct(*reg, a); }),
                                     M("procedure LockState;", [](A& a) { Me<TVlxFuncBase>(a)->LockState(); }),
                                     M("procedure UnlockState;", [](A& a) { Me<TVlxFuncBase>(a)->UnlockState(); }),
                                 });
  t.FDeleter = [](void* p) { delete static_cast<TVlxFuncBase*>(p); };
  // This is where a script obtains a table it can hand to Create. DataTableValue wraps it, and
  // Construct accepts no other kind of argument.
  t.FProperties = {{QStringLiteral("DataTable: TObject"),
                    [reg](A& a) { a.SetResult(DataTableValue(*reg, Me<TVlxFuncBase>(a)->DataTable())); }, nullptr,
                    QString(), false, false}};
  // TableStateToScript fills this record by position, from DataTable at 0 to SortFieldNames at 5.
  // Adding, removing or moving a field means changing the indices there too.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxFuncTableState = record DataTable: TObject; RecNo: Integer; Filter: string; Filtered: Boolean; "
      "SortDirections: array of Integer; SortFieldNames: TStringDynArray; end;");
  // The record's last field needs this array type. It is put in front so that it is known when the
  // record is read, and left out when the registry already has it, so it is not declared twice.
  if (!aRegistry.FindType(QStringLiteral("TStringDynArray")))
    t.FDeclarationsBefore.prepend(QStringLiteral("type TStringDynArray = array of string; "));
  return t;
}

// The eight meta accessors; aWithId: the item id comes first.
template <class T, bool aWithId>
std::vector<THostMethod> MetaMethods(pascal::TPascalRegistry& aRegistry) {
  pascal::TPascalRegistry* reg = &aRegistry;
  // With an id the script arguments are id 0, key 1, value 2; without one they are key 0, value 1.
  // The accessors read the key at k and the value at k + 1.
  constexpr int k = aWithId ? 1 : 0;  // index of the key argument
  auto id = [](A& a) { return aWithId ? a.Str(0) : QString(); };
  auto call = [](T* o, const QString& anId, auto aFn, auto... aArgs) {
    // The choice is made at compile time because the two classes' methods take different
    // parameters, and the call with the wrong number of arguments would not compile.
    if constexpr (aWithId) return (o->*aFn)(anId, aArgs...);
    else return (o->*aFn)(aArgs...);
  };
  const QString head = aWithId ? QStringLiteral("const anItemId, aKey: string") : QStringLiteral("const aKey: string");
  auto decl = [&head](const char* aKind, const char* aName, const char* aRest) {
    // head leaves the parenthesis open and aRest closes it. Without an id, GetItemMetaIntValue
    // becomes "function GetItemMetaIntValue(const aKey: string; aDefaultValue: Integer):
    // Integer;".
    return QStringLiteral("%1 %2(%3%4")
        .arg(QString::fromLatin1(aKind), QString::fromLatin1(aName), head, QString::fromLatin1(aRest));
  };
  // The accessors capture by value since they run after this function's locals are gone; decl may
  // refer to head because it is called only while this list is built.
  return {
      {decl("function", "GetItemMetaBoolValue", "; aDefaultValue: Boolean): Boolean;"),
       [=](A& a) { a.SetResult(call(Me<T>(a), id(a), &T::GetItemMetaBoolValue, a.Str(k), a.Bool(k + 1))); }},
      {decl("function", "GetItemMetaIntValue", "; aDefaultValue: Integer): Integer;"),
       [=](A& a) { a.SetResult(call(Me<T>(a), id(a), &T::GetItemMetaIntValue, a.Str(k), int(a.Int(k + 1)))); }},
      {decl("function", "GetItemMetaListValue", "; aDefaultValue: TStringList): TStringList;"),
       [=](A& a) {
         // A nil list becomes a null pointer, which the business object can tell from an empty
         // list. The local optional owns the lines the pointer refers to until the call is over.
         const std::optional<QStringList> def = StringListArg(a, k + 1);
         const QStringList items = call(Me<T>(a), id(a), &T::GetItemMetaListValue, a.Str(k),
                                        def ? &*def : static_cast<const QStringList*>(nullptr));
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
         call(Me<T>(a), id(a), &T::SetItemMetaListValue, a.Str(k),
              list ? &*list : static_cast<const QStringList*>(nullptr));
       }},
      {decl("procedure", "SetItemMetaStringValue", "; const aStringValue: string);"),
       [=](A& a) { call(Me<T>(a), id(a), &T::SetItemMetaStringValue, a.Str(k), a.Str(k + 1)); }},
  };
}

TVlxScriptClassTable FuncBaseMetaTable(pascal::TPascalRegistry& aRegistry) {
  return Table("TVlxFuncBaseMeta", "TVlxFuncBase", MetaMethods<data::TVlxFuncBaseMeta, false>(aRegistry));
}

// The parent is TVlxFuncBase and not TVlxFuncBaseMeta, so scripts do not find the accessors
// without an item id here. The meta tables of projects, builds, topics and library items add no
// methods and rely on these.
TVlxScriptClassTable FuncBaseMetaWithIdTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxFuncBaseMetaWithId;
  std::vector<THostMethod> methods = MetaMethods<T, true>(aRegistry);
  methods.push_back(M("procedure DeleteAllKeysForItemId(const anItemId: string);",
                      [](A& a) { Me<T>(a)->DeleteAllKeysForItemId(a.Str(0)); }));
  return Table("TVlxFuncBaseMetaWithId", "TVlxFuncBase", std::move(methods));
}

}  // namespace dataapi

TValue TableStateToScript(pascal::TPascalRegistry& aRegistry, const data::TVlxFuncTableState& aState) {
  // The type comes from the declarations of FuncBaseTable, so that table must be registered before
  // a state is converted.
  const pascal::TType* type = NeedType(aRegistry, QStringLiteral("TVlxFuncTableState"));
  TValue v = pascal::NewRecordValue(type);
  pascal::RecordField(v, 0) = DataTableValue(aRegistry, aState.DataTable);
  pascal::RecordField(v, 1) = TValue::Int(aState.RecNo);
  pascal::RecordField(v, 2) = TValue::Str(aState.Filter.Text());
  pascal::RecordField(v, 3) = TValue::Bool(aState.Filtered);
  std::vector<TValue> directions;
  // Scripts see plain integers: an ascending field followed by a descending one gives 0, 1.
  for (dataset::TSortDirection d : aState.SortDirections)
    directions.push_back(TValue::Int(d == dataset::sdDescending ? 1 : 0));
  // The array types are taken from the record's own fields 4 and 5, so the values match what was
  // declared.
  pascal::RecordField(v, 4) = pascal::NewArrayValue(type->FFields.at(4).FType, std::move(directions));
  pascal::RecordField(v, 5) = StringArray(aRegistry, type->FFields.at(5).FType, aState.SortFieldNames);
  return v;
}

// The order matters: a parent precedes its children, as TVlxBuildsMeta does TVlxBuildsMetaEx, and
// a table that declares types precedes those that use them, as BuildsTable does BuildsExTable.
// Type ids follow the order too, so inserting a table shifts the ids of the later ones.
std::vector<TVlxScriptClassTable> DataClassTables(pascal::TPascalRegistry& aRegistry) {
  std::vector<TVlxScriptClassTable> tables;
  // It has neither members nor a global object: scripts can only hold such a value and pass it on.
  tables.push_back(Table("TMemDataTable", ""));
  tables.push_back(FuncBaseTable(aRegistry));
  tables.push_back(FuncBaseMetaTable(aRegistry));
  tables.push_back(FuncBaseMetaWithIdTable(aRegistry));
  tables.push_back(UIClassTable(aRegistry));
  tables.push_back(ProjectsTable());
  // The template argument names the member of the project scope that the global object is read
  // from; the empty list means the class adds nothing to its parent's methods.
  tables.push_back(Table<&data::TVlxProjectScope::ProjectsMeta>("TVlxProjectsMeta", "TVlxFuncBaseMetaWithId", {},
                                                                "VlxProjectsMeta"));
  tables.push_back(BuildsTable());
  tables.push_back(BuildsExTable());
  tables.push_back(
      Table<&data::TVlxProjectScope::BuildsMeta>("TVlxBuildsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxBuildsMeta"));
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
  tables.push_back(
      Table<&data::TVlxProjectScope::TopicsMeta>("TVlxTopicsMeta", "TVlxFuncBaseMetaWithId", {}, "VlxTopicsMeta"));
  tables.push_back(TopicsPropertiesTable(aRegistry));
  tables.push_back(LibraryItemsTable(aRegistry));
  tables.push_back(LibraryItemsExTable());
  tables.push_back(Table<&data::TVlxProjectScope::LibraryItemsMeta>("TVlxLibraryItemsMeta", "TVlxFuncBaseMetaWithId",
                                                                    {}, "VlxLibraryItemsMeta"));
  return tables;
}

}  // namespace vlx::shell
