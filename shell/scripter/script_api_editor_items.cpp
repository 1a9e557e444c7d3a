/*
 * Builds the script declarations and native handlers for library items, conditional sections, file
 * insertion and hyperlinks. Each handler takes its editor control from argument 0 through the
 * aControl callback and forwards the rest to the editing functions. Handlers that need a project
 * ask for it when the script calls them, so opening or closing a project between two calls takes
 * effect without registering the methods again.
 */
#include "shell/scripter/script_api_editor_items.h"

#include <optional>

#include "editing/conditionals.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "editing/library_insertion.h"
#include "shell/scripter/script_api.h"

namespace vlx::shell {

using A = pascal::TCallArgs;

namespace {

// The opened project of the script's session; none while no project is open, when the library
// item and conditional section methods change nothing and answer false (ReplaceLibraryItems true:
// there is no library).
std::optional<editing::TVlxEditingContext> Project() { return editing::FindEditingContext(ScriptDataSession()); }

}  // namespace

// The handlers copy the aControl function pointer, so they stay usable after this function
// returns. Argument indexes follow the declaration text: in InsertLibraryItem the editor is 0,
// aLibraryItem 1 and OnlyReplaceContent 2, so a changed declaration needs its handler changed too.
std::vector<pascal::THostMethod> EditorItemScriptMethods(editing::TCustomZediVeru* (*aControl)(A& a, int i)) {
  auto m = [](const char* aDecl, pascal::THostFn aFn) {
    return pascal::THostMethod{QString::fromLatin1(aDecl), std::move(aFn)};
  };
  return {
      m("procedure InsertCondition(anEditor: TObject; const anOperation, aCondition: string);",
        [aControl](A& a) { editing::InsertCondition(aControl(a, 0), a.Str(1), a.Str(2)); }),
      m("function InsertFile(anEditor: TObject; const aFile: string): Boolean;",
        [aControl](A& a) {
          const std::optional<editing::TVlxEditingContext> project = Project();
          // Inserting a plain file goes ahead without a project, with a null context. The pointer
          // refers to the local optional and is valid only during this call.
          a.SetResult(editing::InsertFile(project ? &*project : nullptr, aControl(a, 0), a.Str(1)));
        }),
      m("function InsertFileFromLibraryItem(anEditor: TObject; const aLibraryItem: string; "
        "doImportNewImagesToLibrary: Boolean): Boolean;",
        [aControl](A& a) {
          const std::optional<editing::TVlxEditingContext> project = Project();
          // The && stops before the insertion when there is no project, so the context is never
          // dereferenced while empty and the script gets False.
          a.SetResult(project && editing::InsertFileFromLibraryItem(*project, aControl(a, 0), a.Str(1), a.Bool(2)));
        }),
      m("procedure InsertHyperLinkToTopicId(anEditor: TObject; const aText, aLinkedTopicId: string);",
        [aControl](A& a) { editing::InsertHyperLinkToTopicId(aControl(a, 0), a.Str(1), a.Str(2)); }),
      m("procedure InsertHyperLinkToUrl(anEditor: TObject; const aText, anUrl: string);",
        [aControl](A& a) { editing::InsertHyperLinkToUrl(aControl(a, 0), a.Str(1), a.Str(2)); }),
      m("procedure InsertLibraryItem(anEditor: TObject; const aLibraryItem: string; OnlyReplaceContent: Boolean);",
        [aControl](A& a) {
          if (const std::optional<editing::TVlxEditingContext> project = Project())
            editing::InsertLibraryItem(*project, aControl(a, 0), a.Str(1), a.Bool(2));
        }),
      m("procedure ProcessConditionalsForCurrentBuild(anEditor: TObject);",
        [aControl](A& a) {
          if (const std::optional<editing::TVlxEditingContext> project = Project())
            editing::ProcessConditionalsForCurrentBuild(project->Project, aControl(a, 0));
        }),
      m("function ReplaceLibraryItems(anEditor: TObject): Boolean;",
        [aControl](A& a) {
          const std::optional<editing::TVlxEditingContext> project = Project();
          // The || skips the replacement when there is no project; otherwise the script gets the
          // replacement's own result.
          a.SetResult(!project || editing::ReplaceLibraryItems(*project, aControl(a, 0)));
        }),
      m("procedure UpdateLibraryItem(anEditor: TObject; const anItemId: string);",
        [aControl](A& a) {
          if (const std::optional<editing::TVlxEditingContext> project = Project())
            editing::UpdateLibraryItem(*project, aControl(a, 0), a.Str(1));
        }),
  };
}

}  // namespace vlx::shell
