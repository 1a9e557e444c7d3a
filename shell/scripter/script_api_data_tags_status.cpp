// The script class tables of statuses, tags and topic tags.
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell::dataapi {

// Builds the tables that let a Pascal script reach project statuses, tags and topic-tag links.
// Each function pairs a Pascal declaration with the C++ callable that runs for it, then hands the
// pairs to Table with an accessor of TVlxProjectScope and the script names. Calls with plain
// arguments and results go through Bind on a member pointer; lists need a converter that builds a
// script record array, string list or dynamic array. The declaration text and the C++ member must
// agree in parameters and result, since they are tied together only by standing in the same entry.
TVlxScriptClassTable StatusTable() {
  using S = data::TVlxStatus;
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::Status>(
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
              // Fields are written by position, so these indexes must follow the record text in
              // FDeclarationsBefore: Id is 0, Caption 1, Color 2 and Order 3. Color and Order are
              // both stored as integers, so swapping them would still compile and give scripts
              // wrong values.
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
      "VlxStatus");
  // GetStatusList names TVlxStatusInfoArray as its result, so the table has to carry the
  // declaration of that type. A field added here needs a matching RecordField line in the lambda
  // above.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxStatusInfo = record Id, Caption: string; Color: TColor; Order: Integer; end; "
      "TVlxStatusInfoArray = array of TVlxStatusInfo;");
  return t;
}

TVlxScriptClassTable TagsTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTags;
  // The closures below copy this pointer and run when a script calls them, after this function has
  // returned; the registry must therefore outlive the table.
  pascal::TPascalRegistry* reg = &aRegistry;
  // Runs while the table is built and returns the closure that runs per call. The closure calls
  // the chosen member and turns its QStringList into a script TStringList, so the three list
  // getters share one conversion.
  auto list = [reg](QStringList (T::*aFn)()) {
    return [reg, aFn](A& a) { a.SetResult(NewStringList(*reg, a, (Me<T>(a)->*aFn)())); };
  };
  return Table<&data::TVlxProjectScope::Tags>(
      "TVlxTags", "TVlxFuncBase",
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
      "VlxTags");
}

// The two queries declared as TStringDynArray go through IdsOf, which is given the registry; the
// Boolean functions and the procedures need only Bind.
TVlxScriptClassTable TopicsTagsTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTopicsTags;
  return Table<&data::TVlxProjectScope::TopicsTags>(
      "TVlxTopicsTags", "TVlxFuncBase",
      {
          M("function AreTopicAndTagAssociated(const aTopicId, aTagName: string): Boolean;",
            Bind(&T::AreTopicAndTagAssociated)),
          M("function AssociateTopicWithTag(const aTopicId, aTagName: string): Boolean;",
            Bind(&T::AssociateTopicWithTag)),
          M("procedure DissociateAllForTag(const aTagName: string);", Bind(&T::DissociateAllForTag)),
          M("procedure DissociateAllForTopic(const aTopicId: string);", Bind(&T::DissociateAllForTopic)),
          M("function DissociateTopicFromTag(const aTopicId, aTagName: string): Boolean;",
            Bind(&T::DissociateTopicFromTag)),
          M("function GetTagsAssociatedWithTopic(const aTopicId: string): TStringDynArray;",
            IdsOf(aRegistry, &T::GetTagsAssociatedWithTopic)),
          M("function GetTopicsAssociatedWithTag(const aTagName: string): TStringDynArray;",
            IdsOf(aRegistry, &T::GetTopicsAssociatedWithTag)),
      },
      "VlxTopicsTags");
}

}  // namespace vlx::shell::dataapi
