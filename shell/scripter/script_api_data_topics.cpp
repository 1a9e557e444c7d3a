// The script class tables of keywords, topic keywords, topics, generated topics and custom topic properties.
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell::dataapi {

// Builds the script tables for keywords, topic-keyword links, topics, generated topics and custom
// topic properties. A script call reaches the callable stored beside its Pascal declaration, which
// reads its arguments by position, calls the project object obtained through Me and converts the
// answer with SetResult or a list helper. Small factories in each function cover signatures that
// recur, and members with other shapes get their own lambda. Tables whose lists or attach modes
// need Pascal types carry those declarations in FDeclarationsBefore, whose field and enum order
// the C++ side relies on.
TVlxScriptClassTable KeywordsTable() {
  using K = data::TVlxKeywords;
  // Shared by the two methods that return keyword lists. It captures nothing, so the method
  // lambdas can hold it by value and stay valid once this function has returned.
  auto infos = [](A& a, const data::TVlxKeywordsInfoArray& anItems) {
    a.SetResult(RecordArray(a, anItems, [](TValue& v, const data::TVlxKeywordsInfo& i) {
      // Positions follow the record declared below: Id is 0, Caption 1 and ParentId 2. All three
      // are strings, so a swapped pair would raise no type error and simply hand scripts the wrong
      // text.
      pascal::RecordField(v, 0) = TValue::Str(i.Id);
      pascal::RecordField(v, 1) = TValue::Str(i.Caption);
      pascal::RecordField(v, 2) = TValue::Str(i.ParentId);
    }));
  };
  // Argument indexes count single parameters, not the groups of the Pascal declaration. In
  // GenerateUniqueCaption the group "aBaseCaption, aParentId" takes 0 and 1, so the open array is
  // argument 2. Inserting a parameter into a declaration shifts each index after it.
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::Keywords>(
      "TVlxKeywords", "TVlxFuncBase",
      {
          M("function CreateKeyword: string;", [](A& a) { a.SetResult(Me<K>(a)->CreateKeyword()); }),
          M("procedure DeleteAllKeywords;", [](A& a) { Me<K>(a)->DeleteAllKeywords(); }),
          M("function DeleteKeyword(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->DeleteKeyword(a.Str(0))); }),
          M("function GenerateUniqueCaption(const aBaseCaption, aParentId: string; aFilteredItems: array of string): "
            "string;",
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
          M("function MoveKeyword(const aKeywordId, aReferencedKeywordId: string; oAttachMode: "
            "TVlxKeywordsAttachMode): Boolean;",
            [](A& a) {
              // The attach mode arrives as the ordinal of the Pascal enum and is cast to the C++
              // one, so both must number their values alike. For example, vkamAddChild is third in
              // the declaration below and arrives here as 2.
              a.SetResult(Me<K>(a)->MoveKeyword(a.Str(0), a.Str(1), data::TVlxKeywordsAttachMode(int(a.Int(2)))));
            }),
          M("function MoveKeywordLeft(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->MoveKeywordLeft(a.Str(0))); }),
          M("function MoveKeywordRight(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<K>(a)->MoveKeywordRight(a.Str(0))); }),
          M("function SetKeywordCaption(const aKeywordId, sNewCaption: string): string;",
            [](A& a) { a.SetResult(Me<K>(a)->SetKeywordCaption(a.Str(0), a.Str(1))); }),
      },
      "VlxKeywords");
  // These types are named by the method declarations above. The order of the record fields fixes
  // the indexes used in infos, and the order of the enum values fixes the numbers MoveKeyword
  // receives, so neither can be rearranged on its own.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxKeywordsInfo = record Id, Caption, ParentId: string; end; "
      "TVlxKeywordsInfoArray = array of TVlxKeywordsInfo; "
      "TVlxKeywordsAttachMode = (vkamAdd, vkamAddFirst, vkamAddChild, vkamAddChildFirst, vkamInsert);");
  return t;
}

// Links are addressed by topic id first and keyword id second, both strings, so a reversed pair
// would still pass as valid arguments. The two queries return TStringDynArray and use IdsOf with
// the registry; the other members only report a Boolean and need no more than Bind.
TVlxScriptClassTable TopicsKeywordsTable(pascal::TPascalRegistry& aRegistry) {
  using K = data::TVlxTopicsKeywords;
  return Table<&data::TVlxProjectScope::TopicsKeywords>(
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
      "VlxTopicsKeywords");
}

// Most topic members fit one of the five factories below, chosen by their exact C++ signature. The
// rest are written out: those without arguments, with a Boolean flag, with streams or lists, and
// setters that return a value. The date getters wrap their result in TValue::Float because a
// Pascal TDateTime is a floating-point number.
TVlxScriptClassTable TopicsTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTopics;
  // Copied into the two content lambdas, which need the registry to create or read a script
  // stream. They run long after this function returns, so the registry has to live as long as the
  // table.
  pascal::TPascalRegistry* reg = &aRegistry;
  // A function pointer, so the lambdas capture it by value. TopicsExTable calls the same function,
  // which keeps the records of both tables filled in the same way.
  auto infos = &SetTopicsInfos;
  // Takes a member pointer once, while the table is built, and returns the closure that runs on
  // each call. It fits only members taking one string and returning a string; a getter with a
  // further parameter cannot be passed here and needs its own lambda.
  auto str = [](QString (T::*aGet)(const QString&)) {
    return [aGet](A& a) { a.SetResult((Me<T>(a)->*aGet)(a.Str(0))); };
  };
  // The integer counterpart of str. Kinds, icon indexes and visibility pass through it as plain
  // integers, matching their declarations, so scripts see numbers and not named values.
  auto num = [](int (T::*aGet)(const QString&)) { return [aGet](A& a) { a.SetResult((Me<T>(a)->*aGet)(a.Str(0))); }; };
  // Used for more than queries: DeleteTopic, the four one-step moves and SetCurrentTopic change
  // the project and report their outcome as a Boolean through the same shape.
  auto flag = [](bool (T::*aGet)(const QString&)) {
    return [aGet](A& a) { a.SetResult((Me<T>(a)->*aGet)(a.Str(0))); };
  };
  // For setters declared as procedures, so no result is set. SetTopicFooterText,
  // SetTopicHeaderText and SetTopicHelpId also take two strings but are declared as functions
  // returning a string, so they have their own lambdas that pass the returned text on.
  auto setStr = [](void (T::*aSet)(const QString&, const QString&)) {
    return [aSet](A& a) { (Me<T>(a)->*aSet)(a.Str(0), a.Str(1)); };
  };
  // The script integer is narrowed to the int the member takes. SetTopicKind and
  // SetTopicHelpContext do the same narrowing but return a number to the script, so they are
  // written out instead of using this factory.
  auto setNum = [](void (T::*aSet)(const QString&, int)) {
    return [aSet](A& a) { (Me<T>(a)->*aSet)(a.Str(0), int(a.Int(1))); };
  };
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::Topics>(
      "TVlxTopics", "TVlxFuncBase",
      {
          M("procedure CreateMultipleTopics(aTopicList: TStrings; const aParentTopic: string; aGeneratedIds: "
            "TStrings);",
            [](A& a) {
              // The new ids are collected in a C++ list first, because the member fills a
              // QStringList while the script expects them in its own TStrings object.
              QStringList ids;
              // If the first argument yields no string list, the call still goes ahead with an
              // empty one. The parent topic is argument 1 and the output list argument 2.
              Me<T>(a)->CreateMultipleTopics(StringListArg(a, 0).value_or(QStringList()), a.Str(1), &ids);
              // This check comes after the creation on purpose of order: with nil for
              // aGeneratedIds the topics are still created, and only the reporting of their ids is
              // skipped.
              if (!a.Obj(2)) return;
              // Each id is added through the script object's own Add method, in the order the
              // member returned them. The list is not cleared beforehand: if it already holds two
              // entries and three topics are created, Add is called three times and the two old
              // entries are left alone.
              for (const QString& id : ids)
                pascal::InvokeMethod(a.Runtime(), a.Arg(2), QStringLiteral("Add"), {TValue::Str(id)});
            }),
          M("procedure CopyTopicToClipboard(const aTopicId: string; isCut: Boolean);",
            [](A& a) { Me<T>(a)->CopyTopicToClipboard(a.Str(0), a.Bool(1)); }),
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
              // The optional separates a missing body from an empty one, a difference that a bare
              // QByteArray would lose.
              const std::optional<QByteArray> body = Me<T>(a)->GetTopicContent(a.Str(0));
              // Without a body the result is a default TValue and no stream is made. A body of
              // zero bytes still produces a stream object, so a script can tell the two cases
              // apart.
              a.SetResult(body ? NewMemoryStream(*reg, a, *body) : TValue());
            }),
          M("function GetTopicContentAsHtml(const aTopicId: string): string;", str(&T::GetTopicContentAsHtml)),
          M("function GetTopicCount: Integer;", [](A& a) { a.SetResult(Me<T>(a)->GetTopicCount()); }),
          M("function GetTopicCreationDateTime(const aTopicId: string): TDateTime;",
            [](A& a) { a.SetResult(TValue::Float(Me<T>(a)->GetTopicCreationDateTime(a.Str(0)))); }),
          M("function GetTopicDescription(const aTopicId: string): string;", str(&T::GetTopicDescription)),
          M("function GetTopicDirectChildrenCount(const aParentId: string): Integer;",
            num(&T::GetTopicDirectChildrenCount)),
          M("function GetTopicDirectChildrenList(const aParentId: string): TVlxTopicsInfoArray;",
            [infos](A& a) { infos(a, Me<T>(a)->GetTopicDirectChildrenList(a.Str(0))); }),
          M("function GetTopicFirst: string;", [](A& a) { a.SetResult(Me<T>(a)->GetTopicFirst()); }),
          M("function GetTopicFooterKind(const aTopicId: string): Integer;", num(&T::GetTopicFooterKind)),
          M("function GetTopicFooterText(const aTopicId: string): string;", str(&T::GetTopicFooterText)),
          M("function GetTopicFooterTextCalculated(const aTopicId: string): string;",
            str(&T::GetTopicFooterTextCalculated)),
          M("function GetTopicHeaderKind(const aTopicId: string): Integer;", num(&T::GetTopicHeaderKind)),
          M("function GetTopicHeaderText(const aTopicId: string): string;", str(&T::GetTopicHeaderText)),
          M("function GetTopicHeaderTextCalculated(const aTopicId: string): string;",
            str(&T::GetTopicHeaderTextCalculated)),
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
          M("function MoveTopic(const aTopicId, aReferencedTopicId: string; oAttachMode: TVlxTopicsAttachMode): "
            "Boolean;",
            [](A& a) {
              // As with keywords, the ordinal is cast straight to the C++ enum. A script passing
              // vtamAddChildFirst sends 3 and one passing vtamInsert sends 4, so the C++ enum must
              // use the same numbers.
              a.SetResult(Me<T>(a)->MoveTopic(a.Str(0), a.Str(1), data::TVlxTopicsAttachMode(int(a.Int(2)))));
            }),
          M("function MoveTopicDown(const aTopicId: string): Boolean;", flag(&T::MoveTopicDown)),
          M("function MoveTopicLeft(const aTopicId: string): Boolean;", flag(&T::MoveTopicLeft)),
          M("function MoveTopicRight(const aTopicId: string): Boolean;", flag(&T::MoveTopicRight)),
          M("function MoveTopicUp(const aTopicId: string): Boolean;", flag(&T::MoveTopicUp)),
          M("procedure PasteTopicFromClipboard(const aParentId: string);",
            [](A& a) { Me<T>(a)->PasteTopicFromClipboard(a.Str(0)); }),
          M("function SetCurrentTopic(const aTopicId: string): Boolean;", flag(&T::SetCurrentTopic)),
          M("procedure SetTopicCaption(const aTopicId, sNewCaption: string);", setStr(&T::SetTopicCaption)),
          M("procedure SetTopicContent(const aTopicId: string; aContentStream: TStream);",
            [reg](A& a) {
              // The body is taken from the stream in argument 1 before the topic is touched; the
              // topic id is argument 0.
              const std::optional<QByteArray> body = StreamArg(*reg, a, 1);
              // When no bytes can be obtained from the argument, the topic keeps its content. An
              // optional holding an empty array does pass this test, so an empty body is written
              // and not ignored.
              if (body) Me<T>(a)->SetTopicContent(a.Str(0), *body);
            }),
          M("procedure SetTopicDescription(const aTopicId, aDescription: string);", setStr(&T::SetTopicDescription)),
          M("procedure SetTopicFooterKind(const aTopicId: string; aFooterKind: Integer);",
            setNum(&T::SetTopicFooterKind)),
          M("function SetTopicFooterText(const aTopicId, aFooterText: string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->SetTopicFooterText(a.Str(0), a.Str(1))); }),
          M("procedure SetTopicHeaderKind(const aTopicId: string; anHeaderKind: Integer);",
            setNum(&T::SetTopicHeaderKind)),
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
          M("procedure SetTopicVisibility(const aTopicId: string; aVisibility: Integer);",
            setNum(&T::SetTopicVisibility)),
      },
      "VlxTopics");
  // TVlxTopicsInfoArray is also the result type of two methods in TopicsExTable, which declares no
  // types of its own and so depends on this text. In field order, Id, Caption and HelpId are 0 to
  // 2 and HelpContext, Kind, Order and Visibility are 3 to 6; SetTopicsInfos has to agree with
  // that.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxTopicsAttachMode = (vtamAdd, vtamAddFirst, vtamAddChild, vtamAddChildFirst, vtamInsert); "
      "TVlxTopicsInfo = record Id, Caption, HelpId: string; HelpContext, Kind, Order, Visibility: Integer; end; "
      "TVlxTopicsInfoArray = array of TVlxTopicsInfo;");
  return t;
}

// These members mostly repeat the navigation of TopicsTable with an added doExcludeHiddenInToc
// flag. The flag is passed through unchanged, so the choice of which topics count is made in the
// data object and not here.
TVlxScriptClassTable TopicsExTable() {
  using X = data::TVlxTopicsEx;
  // Covers the four next and previous lookups, which share a topic id and one flag.
  // FindTopicWithHelpId takes no flag, so its signature does not fit and it has its own lambda.
  auto walk = [](QString (X::*aWalk)(const QString&, bool)) {
    return [aWalk](A& a) { a.SetResult((Me<X>(a)->*aWalk)(a.Str(0), a.Bool(1))); };
  };
  // The flag's position differs between members. In GetTopicIndexGenerated the pair "isZeroBased,
  // doExcludeHiddenInToc" occupies arguments 1 and 2, in GetTopicIsGeneratedForBuild the build id
  // pushes the flags to 2 and 3, and GetTopicListGenerated has no id, so its flags start at 0.
  // Mixing up two Booleans would compile without complaint.
  return Table<&data::TVlxProjectScope::TopicsEx>(
      "TVlxTopicsEx", "TVlxFuncBase",
      {
          M("function FindTopicWithHelpId(const aHelpId: string): string;",
            [](A& a) { a.SetResult(Me<X>(a)->FindTopicWithHelpId(a.Str(0))); }),
          M("function GetTopicDirectChildrenCountGenerated(const aParentId: string; doExcludeHiddenInToc: Boolean): "
            "Integer;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicDirectChildrenCountGenerated(a.Str(0), a.Bool(1))); }),
          M("function GetTopicDirectChildrenListGenerated(const aParentId: string; doExcludeHiddenInToc: Boolean): "
            "TVlxTopicsInfoArray;",
            [](A& a) { SetTopicsInfos(a, Me<X>(a)->GetTopicDirectChildrenListGenerated(a.Str(0), a.Bool(1))); }),
          M("function GetTopicIndexGenerated(const aTopicId: string; isZeroBased, doExcludeHiddenInToc: Boolean): "
            "Integer;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicIndexGenerated(a.Str(0), a.Bool(1), a.Bool(2))); }),
          M("function GetTopicIndexHierarchyGenerated(const aTopicId: string; isZeroBased, doExcludeHiddenInToc: "
            "Boolean): "
            "TVlxIntegerArray;",
            [](A& a) { SetIntegers(a, Me<X>(a)->GetTopicIndexHierarchyGenerated(a.Str(0), a.Bool(1), a.Bool(2))); }),
          M("function GetTopicIsGenerated(const aTopicId: string; doExcludeHiddenInToc, doCheckParentVisibilityToo: "
            "Boolean): "
            "Boolean;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicIsGenerated(a.Str(0), a.Bool(1), a.Bool(2))); }),
          M("function GetTopicIsGeneratedForBuild(const aTopicId, aBuildId: string; "
            "doExcludeHiddenInToc, doCheckParentVisibilityToo: Boolean): Boolean;",
            [](A& a) { a.SetResult(Me<X>(a)->GetTopicIsGeneratedForBuild(a.Str(0), a.Str(1), a.Bool(2), a.Bool(3))); }),
          M("function GetTopicListGenerated(doExcludeHiddenInToc, aIncludingProjectTopic: Boolean): "
            "TVlxTopicsInfoArray;",
            [](A& a) { SetTopicsInfos(a, Me<X>(a)->GetTopicListGenerated(a.Bool(0), a.Bool(1))); }),
          M("function GetTopicNextGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicNextGenerated)),
          M("function GetTopicNextSibblingGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicNextSibblingGenerated)),
          M("function GetTopicPreviousGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): string;",
            walk(&X::GetTopicPreviousGenerated)),
          M("function GetTopicPreviousSibblingGenerated(const aTopicId: string; doExcludeHiddenInToc: Boolean): "
            "string;",
            walk(&X::GetTopicPreviousSibblingGenerated)),
          M("procedure SynchronizeAllHelpIds;", [](A& a) { Me<X>(a)->SynchronizeAllHelpIds(); }),
      },
      "VlxTopicsEx");
}

// Properties are addressed by topic id and then property name, and a rename adds the new name as
// argument 2. Only the list query needs the registry, to find the record type it fills.
TVlxScriptClassTable TopicsPropertiesTable(pascal::TPascalRegistry& aRegistry) {
  using T = data::TVlxTopicsProperties;
  pascal::TPascalRegistry* reg = &aRegistry;
  TVlxScriptClassTable t = Table<&data::TVlxProjectScope::TopicsProperties>(
      "TVlxTopicsProperties", "TVlxFuncBase",
      {
          M("procedure DeleteTopicCustomProperty(const aTopicId, aCustomPropertyName: string);",
            [](A& a) { Me<T>(a)->DeleteTopicCustomProperty(a.Str(0), a.Str(1)); }),
          M("function GetTopicCustomPropertiesList(const aTopicId: string): TVlxTopicsPropertyInfoArray;",
            [reg](A& a) {
              // The type is looked up on each call, not while the table is being built, because
              // its declaration is attached to the table only at the end of this function.
              const pascal::TType* recordType = NeedType(*reg, QStringLiteral("TVlxTopicsPropertyInfo"));
              std::vector<TValue> items;
              for (const data::TVlxTopicsPropertyInfo& info : Me<T>(a)->GetTopicCustomPropertiesList(a.Str(0))) {
                // A new record is made for each property, so the array entries do not share
                // storage and a later pass cannot overwrite an earlier entry.
                TValue v = pascal::NewRecordValue(recordType);
                // Indexes follow the record text below: key is 0, value 1 and topicid 2, all
                // strings.
                pascal::RecordField(v, 0) = TValue::Str(info.key);
                pascal::RecordField(v, 1) = TValue::Str(info.value);
                pascal::RecordField(v, 2) = TValue::Str(info.topicid);
                // The record is moved into the list since v is not used again in this pass.
                items.push_back(std::move(v));
              }
              // The array takes its type from the result declared for the running routine, so it
              // matches TVlxTopicsPropertyInfoArray without a second lookup. A topic with no
              // properties gives an array with no entries.
              a.SetResult(pascal::NewArrayValue(a.Routine()->FSig.FResult, std::move(items)));
            }),
          M("function GetTopicCustomPropertyExists(const aTopicId, aCustomPropertyName: string): Boolean;",
            [](A& a) { a.SetResult(Me<T>(a)->GetTopicCustomPropertyExists(a.Str(0), a.Str(1))); }),
          M("function GetTopicCustomPropertyValue(const aTopicId, aCustomPropertyName: string): string;",
            [](A& a) { a.SetResult(Me<T>(a)->GetTopicCustomPropertyValue(a.Str(0), a.Str(1))); }),
          M("function RenameTopicCustomProperty(const aTopicId, aOldCustomPropertyName, aNewCustomPropertyName: "
            "string): "
            "Boolean;",
            [](A& a) { a.SetResult(Me<T>(a)->RenameTopicCustomProperty(a.Str(0), a.Str(1), a.Str(2))); }),
          M("procedure SetTopicCustomPropertyValue(const aTopicId, aCustomPropertyName, aValue: string);",
            [](A& a) { Me<T>(a)->SetTopicCustomPropertyValue(a.Str(0), a.Str(1), a.Str(2)); }),
      },
      "VlxTopicsProperties");
  // NeedType above looks the record up by the name given here, so renaming it means changing both
  // strings as well as the method declaration that returns the array.
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxTopicsPropertyInfo = record key, value, topicid: string; end; "
      "TVlxTopicsPropertyInfoArray = array of TVlxTopicsPropertyInfo;");
  return t;
}

}  // namespace vlx::shell::dataapi
