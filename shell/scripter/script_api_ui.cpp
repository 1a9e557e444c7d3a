// The window's frame and topic editor control reach scripts as plain TObject handles (nil without
// a window); scripts only compare them or pass them on.
#include "shell/scripter/script_api_ui.h"

#include "app/app_session.h"
#include "app/vlx_ui.h"
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell {

using app::TVlxUI;

// Builds the class table in two steps: the shared Table helper takes the methods and the session
// accessor for the global object, then the deleter is added. The registry pointer is copied into
// the handlers that return objects, so the registry has to outlive them.
TVlxScriptClassTable UIClassTable(pascal::TPascalRegistry& aRegistry) {
  using dataapi::A;
  using dataapi::M;
  using dataapi::Me;
  pascal::TPascalRegistry* reg = &aRegistry;
  // Shared by GetCurrentFrame and GetTopicEditorObject. The class is looked up on each call, so
  // TObject need not be registered yet when this table is built.
  auto object = [reg](A& a, QObject* anObject) {
    // A null object skips the lookup and leaves cls null, so one test below covers both a missing
    // object and a missing class.
    pascal::TClassInfo* cls = anObject ? reg->FindClass(QStringLiteral("TObject")) : nullptr;
    // The wrapper holds the QObject's own address and no copy, so the script value refers to the
    // widget itself.
    a.SetResult(cls ? pascal::WrapHostObject(cls, anObject) : pascal::TValue());
  };
  // The member pointer names the session's accessor for the global VlxUI. Objects that scripts
  // create themselves come from the Create entry instead. Cursor positions and selection lengths
  // are narrowed from the script's integer to int before they reach the object.
  TVlxScriptClassTable t = dataapi::Table<&app::TVlxAppSession::VlxUI>(
      "TVlxUI", "",
      {
          M("constructor Create;", [](A& a) { a.InitHost(new TVlxUI(ScriptDataSession())); }),
          M("function GetCurrentFrame: TObject;", [object](A& a) { object(a, Me<TVlxUI>(a)->GetCurrentFrame()); }),
          M("function GetCurrentKeyword: string;", [](A& a) { a.SetResult(Me<TVlxUI>(a)->GetCurrentKeyword()); }),
          M("function GetCurrentTopic: string;", [](A& a) { a.SetResult(Me<TVlxUI>(a)->GetCurrentTopic()); }),
          M("function _GetIsTranslating: Boolean;", [](A& a) { a.SetResult(Me<TVlxUI>(a)->_GetIsTranslating()); }),
          M("function GetTopicEditorObject: TObject;",
            [object](A& a) { object(a, Me<TVlxUI>(a)->GetTopicEditorObject()); }),
          M("function SetCurrentKeyword(const aKeywordId: string): Boolean;",
            [](A& a) { a.SetResult(Me<TVlxUI>(a)->SetCurrentKeyword(a.Str(0))); }),
          M("function SetCurrentTopic(const aTopicId: string): Boolean;",
            [](A& a) { a.SetResult(Me<TVlxUI>(a)->SetCurrentTopic(a.Str(0))); }),
          M("procedure SetCurrentTopicAndPlaceCursor(const aTopicId: string; aLinearPos: Integer);",
            [](A& a) { Me<TVlxUI>(a)->SetCurrentTopicAndPlaceCursor(a.Str(0), int(a.Int(1))); }),
          M("procedure SetCurrentTopicAndSelect(const aTopicId: string; aSelectionStart, aSelectionLength: Integer);",
            [](A& a) { Me<TVlxUI>(a)->SetCurrentTopicAndSelect(a.Str(0), int(a.Int(1)), int(a.Int(2))); }),
          M("procedure SetCurrentTopicAndShowCheckpoint(const aTopicId, aCheckpointName: string);",
            [](A& a) { Me<TVlxUI>(a)->SetCurrentTopicAndShowCheckpoint(a.Str(0), a.Str(1)); }),
          M("procedure _SetIsTranslating(isTranslating: Boolean);",
            [](A& a) { Me<TVlxUI>(a)->_SetIsTranslating(a.Bool(0)); }),
      },
      "VlxUI");
  // Casts the untyped host back to the class that Create allocates, so that its destructor runs.
  t.FDeleter = [](void* p) { delete static_cast<TVlxUI*>(p); };
  return t;
}

}  // namespace vlx::shell
