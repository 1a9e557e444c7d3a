// The editor helper as the script object VlxEditor: the content exchange of topic bodies over the
// hidden editors and viewers it makes. The controls are the script classes TCustomZediVeru (a
// viewer) and TCustomZediVeruEdit (an editor), handles that only VlxEditor makes; scripts do not
// own them and free them with DestroyTemporaryEditor or DestroyTemporaryViewer. A handle whose
// control was destroyed raises EVlxEditorControlError; another object where a control is expected
// makes the operation do nothing (its empty result). Report helpers are TZVReportHelper handles. Stream results are
// written into the script's stream; a stream argument is read from its position to its end.
#include "shell/scripter/script_api_editor.h"

#include <functional>

#include "data/session/data_session.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "shell/scripter/script_api_data_p.h"
#include "shell/scripter/script_api_editor_items.h"
#include "shell/scripter/script_api_editor_operations.h"

namespace vlx::shell {

using editing::TCustomZediVeru;
using editing::TVlxEditor;
using pascal::TValue;

namespace {

using A = pascal::TCallArgs;

pascal::THostMethod EditorMethod(const char* aDecl, pascal::THostFn aFn) {
  return {QString::fromLatin1(aDecl), std::move(aFn)};
}

bool Inherits(const pascal::TClassInfo* aClass, const QString& aName) {
  for (; aClass; aClass = aClass->FParent)
    if (aClass->FName.compare(aName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The control argument i; nullptr for nil or for an object that is no control. A handle whose
// control is gone is refused.
TCustomZediVeru* Control(A& a, int i) {
  pascal::TObjectObj* o = a.Obj(i);
  if (!o || !Inherits(o->FClass, QStringLiteral("TCustomZediVeru")) || !o->FHost) return nullptr;
  TCustomZediVeru* control = static_cast<editing::TVlxControlHandle*>(o->FHost)->Control;
  if (!control) throw editing::EVlxEditorControlError(QStringLiteral("The control has already been destroyed"));
  return control;
}

TVlxEditor* Me(A& a) { return a.SelfHost<TVlxEditor>(); }

// The script handle of a control the helper made.
TValue Handle(pascal::TPascalRegistry& aRegistry, A& a, TCustomZediVeru* aControl, const char* aClass) {
  return pascal::WrapHostObject(aRegistry.FindClass(QString::fromLatin1(aClass)), Me(a)->HandleOf(aControl));
}

// The bytes of a script stream from its position.
std::optional<QByteArray> StreamFromPosition(pascal::TPascalRegistry& aRegistry, A& a, int i) {
  if (!a.Obj(i)) return std::nullopt;
  const std::int64_t position = pascal::InvokeMethod(a.Runtime(), a.Arg(i), QStringLiteral("_GetPosition"), {}).AsInt();
  std::optional<QByteArray> bytes = dataapi::StreamArg(aRegistry, a, i);
  if (!bytes) return bytes;
  return bytes->mid(qsizetype(std::max<std::int64_t>(0, position)));
}

// A member taking the control and a script stream read from its position; false without either.
pascal::THostFn StreamMethod(pascal::TPascalRegistry* aRegistry,
                             std::function<bool(TVlxEditor&, TCustomZediVeru*, vlx::rtl::TStream*)> aMember) {
  return [aRegistry, aMember](A& a) {
    TCustomZediVeru* control = Control(a, 0);
    const std::optional<QByteArray> bytes = control ? StreamFromPosition(*aRegistry, a, 1) : std::nullopt;
    if (!bytes) {
      a.SetResult(false);
      return;
    }
    vlx::rtl::TBytesStream in(*bytes);
    a.SetResult(aMember(*Me(a), control, &in));
  };
}

// What a script's body read repaired or left out, as warning lines of the running generator
// (none runs: the script's caller sees only the result).
void LogReadWarnings(const vlx::rtl::TReadWarnings& aWarnings) {
  data::IVlxRunningGenerator* generator = ScriptDataSession().RunningGenerator();
  if (!generator) return;
  for (const QString& line : aWarnings.ToLines()) generator->Log(line, data::TVlxGeneratorLogType::ltWarning);
}

}  // namespace

std::vector<pascal::THostMethod> EditorScriptMethods(pascal::TPascalRegistry& aRegistry) {
  pascal::TPascalRegistry* reg = &aRegistry;
  std::vector<pascal::THostMethod> methods = {
      EditorMethod("procedure Clear(anEditor: TObject);", [](A& a) { Me(a)->Clear(Control(a, 0)); }),
      EditorMethod(
          "function CreateTemporaryEditor: TObject;",
          [reg](A& a) { a.SetResult(Handle(*reg, a, Me(a)->CreateTemporaryEditor(), "TCustomZediVeruEdit")); }),
      EditorMethod("function CreateTemporaryViewer: TObject;",
                   [reg](A& a) { a.SetResult(Handle(*reg, a, Me(a)->CreateTemporaryViewer(), "TCustomZediVeru")); }),
      EditorMethod("procedure DestroyTemporaryEditor(anEditor: TObject);",
                   [](A& a) { Me(a)->DestroyTemporaryEditor(Control(a, 0)); }),
      EditorMethod("procedure DestroyTemporaryViewer(aViewer: TObject);",
                   [](A& a) { Me(a)->DestroyTemporaryViewer(Control(a, 0)); }),
      EditorMethod("procedure GetContentAsStream(anEditor: TObject; aStream: TMemoryStream);",
                   [](A& a) {
                     TCustomZediVeru* control = Control(a, 0);
                     if (!control || !a.Obj(1)) return;
                     vlx::rtl::TBytesStream bytes;
                     Me(a)->GetContentAsStream(control, &bytes);
                     pascal::TRuntime& rt = a.Runtime();
                     pascal::InvokeMethod(rt, a.Arg(1), QStringLiteral("Clear"), {});
                     // an untyped buffer given as a string carries one byte per character
                     pascal::InvokeMethod(
                         rt, a.Arg(1), QStringLiteral("Write"),
                         {TValue::Str(QString::fromLatin1(bytes.Bytes())), TValue::Int(bytes.Bytes().size())});
                   }),
      EditorMethod("function GetContentAsHtml(anEditor: TObject; out aCssContent: string): string;",
                   [](A& a) {
                     QString css;
                     const QString html = Me(a)->GetContentAsHtml(Control(a, 0), css);
                     a.SetVar(1, TValue::Str(css));
                     a.SetResult(html);
                   }),
      EditorMethod("function GetContentAsText(anEditor: TObject): string;",
                   [](A& a) { a.SetResult(Me(a)->GetContentAsText(Control(a, 0))); }),
      EditorMethod("function InsertStream(anEditor: TObject; aStream: TStream): Boolean;",
                   StreamMethod(reg,
                                [](TVlxEditor& anEditor, TCustomZediVeru* aControl, vlx::rtl::TStream* aStream) {
                                  vlx::rtl::TReadWarnings warnings;
                                  const bool done = anEditor.InsertStream(aControl, aStream, warnings);
                                  LogReadWarnings(warnings);
                                  return done;
                                })),
      EditorMethod("procedure MoveCarretToEnd(anEditor: TObject);",
                   [](A& a) { Me(a)->MoveCarretToEnd(Control(a, 0)); }),
      EditorMethod("procedure _LoadFromXml(anEditor: TObject; const aFilePath: string);",
                   [](A& a) { Me(a)->LoadFromXml(Control(a, 0), a.Str(1)); }),
      EditorMethod("procedure _SaveToXml(anEditor: TObject; const aFilePath: string);",
                   [](A& a) { Me(a)->SaveToXml(Control(a, 0), a.Str(1)); }),
      EditorMethod("procedure InsertTopicContent(anEditor: TObject; const aTopicId: string);",
                   [](A& a) {
                     vlx::rtl::TReadWarnings warnings;
                     Me(a)->InsertTopicContent(Control(a, 0), a.Str(1), warnings);
                     LogReadWarnings(warnings);
                   }),
      EditorMethod("procedure SetAsTopicContent(anEditor: TObject; const aTopicId: string);",
                   [](A& a) { Me(a)->SetAsTopicContent(Control(a, 0), a.Str(1)); }),
      EditorMethod("function SetContent(anEditor: TObject; aContentStream: TStream): Boolean;",
                   StreamMethod(reg, std::mem_fn(&TVlxEditor::SetContent))),
  };
  // The program's items (library insertion, conditional sections, hyperlinks).
  for (pascal::THostMethod& method : EditorItemScriptMethods(Control)) methods.push_back(std::move(method));
  // At the caret or on the selection, and the report helpers.
  for (pascal::THostMethod& method : EditorOperationScriptMethods(aRegistry, Control))
    methods.push_back(std::move(method));
  return methods;
}

std::vector<TVlxScriptClassTable> EditorClassTables(pascal::TPascalRegistry& aRegistry) {
  std::vector<TVlxScriptClassTable> tables;
  tables.push_back(dataapi::Table("TCustomZediVeru", ""));
  tables.push_back(dataapi::Table("TCustomZediVeruEdit", "TCustomZediVeru"));
  tables.push_back(dataapi::Table("TZVReportHelper", ""));
  tables.push_back(dataapi::Table<&editing::TVlxEditingSession::VlxEditor>(
      "TVlxEditor", "", EditorScriptMethods(aRegistry), "VlxEditor"));
  tables.back().FDeclarationsBefore = EditorOperationDeclarations();
  return tables;
}

}  // namespace vlx::shell
