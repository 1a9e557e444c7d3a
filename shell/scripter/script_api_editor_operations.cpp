// A report helper reaches scripts as a TZVReportHelper handle that only VlxEditor makes; a
// destroyed one is refused like a destroyed control.
#include "shell/scripter/script_api_editor_operations.h"

#include "editing/vlx_editor.h"
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell {

using editing::TCustomZediVeru;
using editing::TVlxEditor;
using pascal::TValue;
using A = pascal::TCallArgs;

namespace {

// The native editor helper behind the script object on which the method was called.
TVlxEditor* Ed(A& a) { return a.SelfHost<TVlxEditor>(); }

// The report helper argument i; nullptr for nil or another object.
doclayout::TZVReportHelper* ReportHelper(A& a, int i) {
  // Three outcomes: nullptr for an argument that is not a report helper, an exception for a helper
  // handle whose report is gone, and the live report otherwise. DestroyTemporaryReportHelper
  // relies on nullptr and the exception staying distinct.
  pascal::TObjectObj* o = a.Obj(i);
  // The class name is checked before FHost is cast, because the static_cast below does no check of
  // its own and would misread the host of another class.
  if (!o || !o->FClass || o->FClass->FName != u"TZVReportHelper" || !o->FHost) return nullptr;
  // FHost is the handle, not the report itself. The handle can outlast its report, and a null
  // Report in it is how a destroyed helper is recognised.
  doclayout::TZVReportHelper* report = static_cast<editing::TVlxReportHandle*>(o->FHost)->Report;
  if (!report) throw editing::EVlxEditorControlError(QStringLiteral("The report helper has already been destroyed"));
  return report;
}

}  // namespace

// The order of the names is part of the contract, since the setters pass the ordinal on as a plain
// int. Pascal counts from 0, so vlxVaAbsTop arrives as 2 and vlxVaRight as 6. TVlxHVAlignment runs
// row by row with three columns: vlxHVaBottomCenter is 2 * 3 + 1 = 7. Inserting or moving a name
// would shift the values after it.
QString EditorOperationDeclarations() {
  return QStringLiteral(
      "type TVlxVAlign = (vlxVaBaseline, vlxVaMiddle, vlxVaAbsTop, vlxVaAbsBottom, vlxVaAbsMiddle, vlxVaLeft, "
      "vlxVaRight); "
      "TVlxHVAlignment = (vlxHVaTopLeft, vlxHVaTopCenter, vlxHVaTopRight, vlxHVaCenterLeft, vlxHVaCenter, "
      "vlxHVaCenterRight, vlxHVaBottomLeft, vlxHVaBottomCenter, vlxHVaBottomRight);");
}

// Most entries differ only in the member they call, so small factories build their handlers from a
// member pointer; the rest have a lambda of their own. In both cases the argument indexes have to
// match the declaration string beside them.
std::vector<pascal::THostMethod> EditorOperationScriptMethods(pascal::TPascalRegistry& aRegistry,
                                                              TCustomZediVeru* (*aControl)(A& a, int i)) {
  // Handlers keep this pointer and use it when scripts call them, so the registry has to outlive
  // the returned methods.
  pascal::TPascalRegistry* reg = &aRegistry;
  auto m = [](const char* aDecl, pascal::THostFn aFn) {
    return pascal::THostMethod{QString::fromLatin1(aDecl), std::move(aFn)};
  };
  // A getter of an Integer property of the control at the caret.
  using TGetter = int (TVlxEditor::*)(TCustomZediVeru*);
  using TSetter = void (TVlxEditor::*)(TCustomZediVeru*, int);
  // Also serves GetCurrentPictureVAlign, whose enumeration value travels as its ordinal.
  auto get = [aControl](TGetter aMember) {
    return [aControl, aMember](A& a) { a.SetResult((Ed(a)->*aMember)(aControl(a, 0))); };
  };
  // Argument 1 is the new value, narrowed to int. Style ids, margins, padding and the ordinals of
  // both alignment types come through here.
  auto set = [aControl](TSetter aMember) {
    return [aControl, aMember](A& a) { (Ed(a)->*aMember)(aControl(a, 0), int(a.Int(1))); };
  };
  // For the picture's width and height: argument 1 is the DoConvertTo96Dpi flag, handed to the
  // member unchanged.
  auto size = [aControl](int (TVlxEditor::*aMember)(TCustomZediVeru*, bool)) {
    return [aControl, aMember](A& a) { a.SetResult((Ed(a)->*aMember)(aControl(a, 0), a.Bool(1))); };
  };
  // The counterpart for setting a width or height: the new size is argument 1 and
  // doConstrainProportions argument 2. Swapping the two indexes would still compile, as both
  // values convert.
  auto setSize = [aControl](void (TVlxEditor::*aMember)(TCustomZediVeru*, int, bool)) {
    return [aControl, aMember](A& a) { (Ed(a)->*aMember)(aControl(a, 0), int(a.Int(1)), a.Bool(2)); };
  };
  // For procedures whose only argument is the editor.
  auto plain = [aControl](void (TVlxEditor::*aMember)(TCustomZediVeru*)) {
    return [aControl, aMember](A& a) { (Ed(a)->*aMember)(aControl(a, 0)); };
  };
  return {
      m("procedure ApplyStyleToSelection(anEditor: TObject; aStyleId: Integer);",
        set(&TVlxEditor::ApplyStyleToSelection)),
      m("procedure ConvertParagraphBreaksToLineBreaks(anEditor: TObject; doProcessSelectionOnly: Boolean);",
        [aControl](A& a) { Ed(a)->ConvertParagraphBreaksToLineBreaks(aControl(a, 0), a.Bool(1)); }),
      m("function CreateTemporaryReportHelper: TObject;",
        [reg](A& a) {
          // The report is made first and the editor helper is then asked for its handle, so the
          // helper has to know the report before HandleOf is called.
          doclayout::TZVReportHelper* report = Ed(a)->CreateTemporaryReportHelper();
          // The script object wraps the handle rather than the report, which is what the cast in
          // ReportHelper expects. Wrapping the report directly would make that cast read the wrong
          // type.
          a.SetResult(
              pascal::WrapHostObject(reg->FindClass(QStringLiteral("TZVReportHelper")), Ed(a)->HandleOf(report)));
        }),
      m("procedure DestroyTemporaryReportHelper(aReportHelper: TObject);",
        [](A& a) {
          // The raw object is read as well, because ReportHelper answers nullptr both for nil and
          // for a foreign object. With nil, o is null and the call goes on with a null report;
          // with a string list, o is set and report is null, so the exception below is raised.
          pascal::TObjectObj* o = a.Obj(0);
          doclayout::TZVReportHelper* report = ReportHelper(a, 0);
          // Another object is refused as the helper refuses one it did not make.
          if (o && !report)
            throw editing::EVlxEditorControlError(
                QStringLiteral("The report helper was not made by the editor helper or has already been destroyed"));
          // Reached with a live report or with nullptr for nil; a helper that was already
          // destroyed has raised its exception in ReportHelper.
          Ed(a)->DestroyTemporaryReportHelper(report);
        }),
      m("function GetAnchorList(aViewer: TObject): TStringList;",
        [reg, aControl](A& a) { a.SetResult(dataapi::NewStringList(*reg, a, Ed(a)->GetAnchorList(aControl(a, 0)))); }),
      m("function GetCurrentAnchorName(anEditor: TObject): string;",
        [aControl](A& a) { a.SetResult(Ed(a)->GetCurrentAnchorName(aControl(a, 0))); }),
      m("function GetCurrentPictureAltText(anEditor: TObject): string;",
        [aControl](A& a) { a.SetResult(Ed(a)->GetCurrentPictureAltText(aControl(a, 0))); }),
      m("function GetCurrentPictureBackColor(anEditor: TObject): TColor;",
        [aControl](A& a) { a.SetResult(std::int64_t(Ed(a)->GetCurrentPictureBackColor(aControl(a, 0)))); }),
      m("function GetCurrentPictureHeight(anEditor: TObject; DoConvertTo96Dpi: Boolean): Integer;",
        size(&TVlxEditor::GetCurrentPictureHeight)),
      m("function GetCurrentPictureMarginLeftRight(anEditor: TObject): Integer;",
        get(&TVlxEditor::GetCurrentPictureMarginLeftRight)),
      m("function GetCurrentPictureMarginTopBottom(anEditor: TObject): Integer;",
        get(&TVlxEditor::GetCurrentPictureMarginTopBottom)),
      m("function GetCurrentPicturePadding(anEditor: TObject): Integer;", get(&TVlxEditor::GetCurrentPicturePadding)),
      m("function GetCurrentPictureVAlign(anEditor: TObject): TVlxVAlign;", get(&TVlxEditor::GetCurrentPictureVAlign)),
      m("function GetCurrentPictureWidth(anEditor: TObject; DoConvertTo96Dpi: Boolean): Integer;",
        size(&TVlxEditor::GetCurrentPictureWidth)),
      m("procedure InsertAnchorBeforeCurrentItem(anEditor: TObject; const aName: string);",
        [aControl](A& a) { Ed(a)->InsertAnchorBeforeCurrentItem(aControl(a, 0), a.Str(1)); }),
      m("procedure InsertPageBreakBeforeCurrentItem(anEditor: TObject);",
        plain(&TVlxEditor::InsertPageBreakBeforeCurrentItem)),
      m("procedure RemoveCurrentAnchor(anEditor: TObject);", plain(&TVlxEditor::RemoveCurrentAnchor)),
      m("procedure SetCurrentCellsAlignment(anEditor: TObject; anHVAlignment: TVlxHVAlignment);",
        set(&TVlxEditor::SetCurrentCellsAlignment)),
      m("procedure SetCurrentPictureAltText(anEditor: TObject; const anAltText: string);",
        [aControl](A& a) { Ed(a)->SetCurrentPictureAltText(aControl(a, 0), a.Str(1)); }),
      m("procedure SetCurrentPictureBackColor(anEditor: TObject; aColor: TColor);",
        [aControl](A& a) { Ed(a)->SetCurrentPictureBackColor(aControl(a, 0), static_cast<model::TColor>(a.Int(1))); }),
      m("procedure SetCurrentPictureHeight(anEditor: TObject; aNewHeight: Integer; doConstrainProportions: Boolean);",
        setSize(&TVlxEditor::SetCurrentPictureHeight)),
      m("procedure SetCurrentPictureMarginLeftRight(anEditor: TObject; aNewMargin: Integer);",
        set(&TVlxEditor::SetCurrentPictureMarginLeftRight)),
      m("procedure SetCurrentPictureMarginTopBottom(anEditor: TObject; aNewMargin: Integer);",
        set(&TVlxEditor::SetCurrentPictureMarginTopBottom)),
      m("procedure SetCurrentPicturePadding(anEditor: TObject; aNewSpacing: Integer);",
        set(&TVlxEditor::SetCurrentPicturePadding)),
      m("procedure SetCurrentPictureVAlign(anEditor: TObject; aVAlign: TVlxVAlign);",
        set(&TVlxEditor::SetCurrentPictureVAlign)),
      m("procedure SetCurrentPictureWidth(anEditor: TObject; aNewWidth: Integer; doConstrainProportions: Boolean);",
        setSize(&TVlxEditor::SetCurrentPictureWidth)),
      m("procedure SyntaxHighlightSelection(anEditor: TObject; const aLanguageCode: string);",
        [aControl](A& a) { Ed(a)->SyntaxHighlightSelection(aControl(a, 0), a.Str(1)); }),
      m("procedure TogglePageBreak(anEditor: TObject);", plain(&TVlxEditor::TogglePageBreak)),
  };
}

}  // namespace vlx::shell
