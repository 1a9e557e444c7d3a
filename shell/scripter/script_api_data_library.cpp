// The script class tables of library items and their extension.
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell::dataapi {

// Describes two script classes to the Pascal engine: each method is a Pascal declaration paired
// with a host function that runs when a script calls it. Bind makes that function for members that
// take and return plain strings, Booleans and Integers; calls that pass streams, open arrays or
// record arrays get a lambda that converts them by hand. Both tables also name a global object,
// taken from the session's project scope when it is asked for. The library items table holds the
// registry's address in its stream functions, so the registry must outlive it.
TVlxScriptClassTable LibraryItemsTable(pascal::TPascalRegistry& aRegistry) {
  using L = data::TVlxLibraryItems;
  pascal::TPascalRegistry* reg = &aRegistry;
  // Shared by the two methods that return item lists. RecordArray reads the array type from the
  // running routine's declared result, so this fits only routines declared to return
  // TVlxLibraryItemsInfoArray. An empty input still sets a result, an array without elements.
  auto infos = [](A& a, const data::TVlxLibraryItemsInfoArray& anItems) {
    a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxLibraryItemsInfo& i) {
      int f = 0;
      // Fields are filled by position, not by name: Id, Caption and Extension take 0, 1 and 2,
      // which leaves f at 3 for Kind and 4 for Source. The order must match the record text in
      // FDeclarationsBefore.
      for (const QString* s : {&i.Id, &i.Caption, &i.Extension}) pascal::RecordField(v, f++) = TValue::Str(*s);
      pascal::RecordField(v, f++) = TValue::Int(i.Kind);
      pascal::RecordField(v, f) = TValue::Int(i.Source);
    }));
  };
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::LibraryItems>(
      "TVlxLibraryItems", "TVlxFuncBase",
      {
          M("function CreateItem: string;", Bind(&L::CreateItem)),
          M("function DeleteItem(const anItemId: string): Boolean;", Bind(&L::DeleteItem)),
          M("function GetItemByCaption(const aCaption: string): string;", Bind(&L::GetItemByCaption)),
          M("function GetItemCaption(const anItemId: string): string;", Bind(&L::GetItemCaption)),
          M("function GetItemContent(const anItemId: string): TMemoryStream;",
            [reg](A& a) {
              const std::optional<QByteArray> body = Me<L>(a)->GetItemContent(a.Str(0));
              // The test asks whether there is a value, not whether it has bytes: no value gives
              // the script nil, while empty content gives a stream of size 0. The script owns the
              // new stream.
              a.SetResult(body ? NewMemoryStream(*reg, a, *body) : TValue());
            }),
          M("function GetItemContentAsText(const anItemId: string): string;", Bind(&L::GetItemContentAsText)),
          M("function GetItemContentChecksum(const anItemId: string): string;", Bind(&L::GetItemContentChecksum)),
          M("function GetItemExtension(const anItemId: string): string;", Bind(&L::GetItemExtension)),
          M("function GetItemKind(const anItemId: string): Integer;", Bind(&L::GetItemKind)),
          M("function GetItemList(aIncludingKinds: array of Integer): TVlxLibraryItemsInfoArray;",
            [infos](A& a) {
              QList<int> kinds;
              // The kinds are passed on in script order with duplicates kept; an empty array
              // arrives as an empty list.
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
          M("function MoveItem(const anItemId, aReferencedItemId: string; const oAttachMode: "
            "TVlxLibraryItemAttachMode): "
            "Boolean;",
            Bind(&L::MoveItem)),
          M("function SetItemCaption(const anItemId, aCaption: string): string;", Bind(&L::SetItemCaption)),
          // A nil stream stores nothing.
          M("function SetItemContent(const anItemId: string; const aContent: TStream): Boolean;",
            [reg](A& a) {
              const std::optional<QByteArray> body = StreamArg(*reg, a, 1);
              // Nil returns False without calling the library object, whereas an existing but
              // empty stream does call it, with zero bytes.
              a.SetResult(body ? Me<L>(a)->SetItemContent(a.Str(0), *body) : false);
            }),
          M("function SetItemContentFromFile(const anItemId, aContentFile: string): Boolean;",
            Bind(&L::SetItemContentFromFile)),
          M("function SetItemContentFromText(const anItemId, aContentText: string): Boolean;",
            Bind(&L::SetItemContentFromText)),
          M("function SetItemExtension(const anItemId, anExtension: string): Boolean;", Bind(&L::SetItemExtension)),
          M("function SetItemKind(const anItemId: string; const aKind: Integer): Boolean;", Bind(&L::SetItemKind)),
          M("function SetItemSource(const anItemId: string; const aSource: Integer): Boolean;",
            Bind(&L::SetItemSource)),
          M("function SetItemUrlFile(const anItemId, anUrlFile: string): Boolean;", Bind(&L::SetItemUrlFile)),
          M("function SetItemUrlLink(const anItemId, anUrlLink: string): Boolean;", Bind(&L::SetItemUrlLink)),
          M("procedure _ApplyUpdates;", Bind(&L::_ApplyUpdates)),
          M("procedure _CancelUpdates;", Bind(&L::_CancelUpdates)),
      },
      "VlxLibraryItems");
  // The method declarations above use these types, so the text must declare them. The order of the
  // enumeration fixes its ordinals, from vlamAdd as 0 to vlamInsert as 4, so a new mode put in the
  // middle would shift those after it.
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
  // Both methods take only strings, so Bind covers them and no registry is needed.
  return Table<&data::TVlxProjectScope::LibraryItemsEx>(
      "TVlxLibraryItemsEx", "TVlxFuncBase",
      {
          M("function FilterCaptionString(const aCaption: string): string;", Bind(&X::FilterCaptionString)),
          M("procedure SetVariableValueByName(const aVariableName, aVariableValue: string);",
            Bind(&X::SetVariableValueByName)),
      },
      "VlxLibraryItemsEx");
}

}  // namespace vlx::shell::dataapi
