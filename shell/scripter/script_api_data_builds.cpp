// The script class tables of builds, their meta, overrides and tags.
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell::dataapi {

// Each entry pairs a Pascal declaration with a C++ method by hand, so a change to a method's
// parameters or result has to be made in the declaration text as well. Bind serves the methods
// with simple arguments and results. GetBuildList has its own lambda because its result, an array
// of records, goes through SetBuildInfos.
TVlxScriptClassTable BuildsTable() {
  using B = data::TVlxBuilds;
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::Builds>(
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
      "VlxBuilds");
  // The record comes before the array that is made of it. BuildsExTable uses TVlxBuildInfoArray
  // without declaring it and so depends on this table being registered first. SetBuildInfos
  // supplies the values of these records, so the fields here and the code there have to change
  // together.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxBuildInfo = record Id, Kind, Name: string; Enabled: Boolean; Order: Integer; Output, Template: string; "
      "end; "
      "TVlxBuildInfoArray = array of TVlxBuildInfo;");
  return t;
}

// To scripts this class is a sibling of TVlxBuilds, not a descendant: its parent is TVlxFuncBase,
// so the methods for creating, moving or changing builds are not reachable through VlxBuildsEx.
TVlxScriptClassTable BuildsExTable() {
  using X = data::TVlxBuildsEx;
  return Table<&data::TVlxProjectScope::BuildsEx>(
      "TVlxBuildsEx", "TVlxFuncBase",
      {
          M("function GetBuildByName(const aBuildName: string): string;", Bind(&X::GetBuildByName)),
          M("function GetBuildListFilteredByName(const aOnlyBuildsNamed: TStringList; aExceptBuildsNamed: "
            "TStringList): "
            "TVlxBuildInfoArray;",
            [](A& a) {
              // Both lists are copied into locals so that the pointers passed below stay valid for
              // the whole call. A nil argument becomes a null pointer and an empty list a pointer
              // to no lines: (nil, aList) passes null for the first and the address of the copy
              // for the second.
              const std::optional<QStringList> only = StringListArg(a, 0), except = StringListArg(a, 1);
              SetBuildInfos(a,
                            Me<X>(a)->GetBuildListFilteredByName(only ? &*only : nullptr, except ? &*except : nullptr));
            }),
          M("function GetBuildTemplateOrDefault(const aBuildId: string): string;", Bind(&X::GetBuildTemplateOrDefault)),
          M("function GetValidBuildOutput(const aBuildId, aBuildOutput: string): string;",
            Bind(&X::GetValidBuildOutput)),
      },
      "VlxBuildsEx");
}

// This class descends from TVlxBuildsMeta and so also offers the accessors that take an item id.
// That parent adds no methods itself; they come from TVlxFuncBaseMetaWithId.
TVlxScriptClassTable BuildsMetaExTable() {
  using X = data::TVlxBuildsMetaEx;
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::BuildsMetaEx>(
      "TVlxBuildsMetaEx", "TVlxBuildsMeta",
      {
          M("function GetChmButtonVisibilityHex(const aBuildId: string): string;", Bind(&X::GetChmButtonVisibilityHex)),
          M("function GetChmNavigationPaneStyleHex(const aBuildId: string): string;",
            Bind(&X::GetChmNavigationPaneStyleHex)),
          M("function GetProjectDateTimeFormatOverrides(const aBuildId: string; const doIncludeDefaultProjectFormat: "
            "Boolean): "
            "TVlxProjectDateTimeFormat;",
            [](A& a) {
              // The record type is read from the running routine's own signature, so the value has
              // the type the script was compiled against, with no lookup by name. The second
              // argument, whether to include the project's default format, goes to the business
              // object unchanged.
              a.SetResult(FormatToScript(a.Routine()->FSig.FResult,
                                         Me<X>(a)->GetProjectDateTimeFormatOverrides(a.Str(0), a.Bool(1))));
            }),
          M("function GetProjectSettingsOverrides(const aBuildId: string; const doIncludeDefaultProjectSettings: "
            "Boolean): "
            "TVlxProjectSettings;",
            [](A& a) {
              // Built like the format above, from the declared result type. In the other direction
              // the setters below need no type, since SettingsFromScript and FormatFromScript read
              // the record the script passed.
              a.SetResult(SettingsToScript(a.Routine()->FSig.FResult,
                                           Me<X>(a)->GetProjectSettingsOverrides(a.Str(0), a.Bool(1))));
            }),
          M("procedure ResetProjectDateTimeFormatOverrides(const aBuildId: string);",
            Bind(&X::ResetProjectDateTimeFormatOverrides)),
          M("procedure ResetProjectSettingsOverrides(const aBuildId: string);",
            Bind(&X::ResetProjectSettingsOverrides)),
          M("procedure SetProjectDateTimeOverrides(const aBuildId: string; const aDateTimeFormat: "
            "TVlxProjectDateTimeFormat);",
            [](A& a) { Me<X>(a)->SetProjectDateTimeOverrides(a.Str(0), FormatFromScript(a.Arg(1))); }),
          M("procedure SetProjectSettingsOverrides(const aBuildId: string; const aProjectSettings: "
            "TVlxProjectSettings);",
            [](A& a) { Me<X>(a)->SetProjectSettingsOverrides(a.Str(0), SettingsFromScript(a.Arg(1))); }),
      },
      "VlxBuildsMetaEx");
  // The declarations above take and return these two records, so they are registered before the
  // class. The settings hold seven strings and two integers, the date and time format eleven
  // strings. The four conversion helpers used in this table translate between them and the C++
  // structures, so a field added here needs its counterpart there.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxProjectSettings = record Title, Author, DefaultTopic, Version, Copyright, Summary, Comment: string; "
      "Language, Charset: Integer; end; "
      "TVlxProjectDateTimeFormat = record CurrentDateTime, Date, DateLong, Day, DayLong, Month, MonthLong, Time, "
      "TimeLong, "
      "Year, YearLong: string; end;");
  return t;
}

// The registry is needed only for the two methods that return ids: IdsOf turns their lists into
// TStringDynArray values. FuncBaseTable declares that type if the registry lacks it, so it has to
// be registered earlier.
TVlxScriptClassTable BuildsTagsTable(pascal::TPascalRegistry& aRegistry) {
  using B = data::TVlxBuildsTags;
  return Table<&data::TVlxProjectScope::BuildsTags>(
      "TVlxBuildsTags", "TVlxFuncBase",
      {
          M("function AreBuildAndTagAssociated(const aBuildId, aTagName: string): Boolean;",
            Bind(&B::AreBuildAndTagAssociated)),
          M("function AssociateBuildWithTag(const aBuildId, aTagName: string): Boolean;",
            Bind(&B::AssociateBuildWithTag)),
          M("procedure DissociateAllForTag(const aTagName: string);", Bind(&B::DissociateAllForTag)),
          M("procedure DissociateAllForBuild(const aBuildId: string);", Bind(&B::DissociateAllForBuild)),
          M("function DissociateBuildFromTag(const aBuildId, aTagName: string): Boolean;",
            Bind(&B::DissociateBuildFromTag)),
          M("function GetTagsAssociatedWithBuild(const aBuildId: string): TStringDynArray;",
            IdsOf(aRegistry, &B::GetTagsAssociatedWithBuild)),
          M("function GetBuildsAssociatedWithTag(const aTagName: string): TStringDynArray;",
            IdsOf(aRegistry, &B::GetBuildsAssociatedWithTag)),
      },
      "VlxBuildsTags");
}

// The empty parent makes this a plain TObject for scripts, so it inherits neither the constructor
// with a table argument nor the deleter of TVlxFuncBase, and brings its own of both.
TVlxScriptClassTable BuildsTagsExTable() {
  using X = data::TVlxBuildsTagsEx;
  using TListFn = void (X::*)(QStringList*);
  // Makes a script procedure out of a method that takes only the condition list, as
  // ConditionInvert and ConditionReset do. The method pointer is captured by value because the
  // procedure runs long after this function has returned.
  auto onList = [](TListFn aFn) {
    return [aFn](A& a) {
      // The list is argument 0 here. OnConditionList expects a result from the function it is
      // given, so a constant true is returned and then ignored; a Pascal procedure has nothing to
      // return.
      OnConditionList<bool>(a, 0, [&](QStringList* l) {
        (Me<X>(a)->*aFn)(l);
        return true;
      });
    };
  };
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::BuildsTagsEx>(
      "TVlxBuildsTagsEx", "",
      {
          M("constructor Create;", [](A& a) { a.InitHost(new X(ScriptDataSession())); }),
          M("procedure ConditionAdd(const aCondition: string; var aConditionList: TStringList);",
            [](A& a) {
              // The condition comes first in this declaration, so the list is argument 1. Here too
              // the returned true only satisfies the template.
              OnConditionList<bool>(a, 1, [&](QStringList* l) {
                Me<X>(a)->ConditionAdd(a.Str(0), l);
                return true;
              });
            }),
          M("procedure ConditionInvert(var aConditionList: TStringList);", onList(&X::ConditionInvert)),
          M("function ConditionRemove(const aCondition: string; var aConditionList: TStringList): Boolean;",
            [](A& a) {
              const QString condition = a.Str(0);
              // Unlike in the procedures, the Boolean matters: the answer of ConditionRemove
              // passes through OnConditionList and becomes the script's result.
              a.SetResult(
                  OnConditionList<bool>(a, 1, [&](QStringList* l) { return Me<X>(a)->ConditionRemove(condition, l); }));
            }),
          M("procedure ConditionReset(var aConditionList: TStringList);", onList(&X::ConditionReset)),
          M("function IsTopicIncludedInBuild(const aTopicId, aBuildId: string): Boolean;",
            Bind(&X::IsTopicIncludedInBuild)),
      },
      "VlxBuildsTagsEx");
  // The constructor above hands InitHost a pointer to this class and no deleter, so the table's
  // deleter frees the object. It casts back to the same class, not to TVlxFuncBase as the other
  // tables' objects require.
  t.FDeleter = [](void* p) { delete static_cast<X*>(p); };
  return t;
}

}  // namespace vlx::shell::dataapi
