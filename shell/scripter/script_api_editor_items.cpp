#include "shell/scripter/script_api_editor_items.h"

#include "editing/conditionals.h"
#include "editing/hyperlinks.h"
#include "editing/library_insertion.h"

namespace vlx::shell {

using A = pascal::TCallArgs;

std::vector<pascal::THostMethod> EditorItemScriptMethods(editing::TCustomZediVeru* (*aControl)(A& a, int i)) {
  auto m = [](const char* aDecl, pascal::THostFn aFn) {
    return pascal::THostMethod{QString::fromLatin1(aDecl), std::move(aFn)};
  };
  return {
      m("procedure InsertCondition(anEditor: TObject; const anOperation, aCondition: string);",
        [aControl](A& a) { editing::InsertCondition(aControl(a, 0), a.Str(1), a.Str(2)); }),
      m("function InsertFile(anEditor: TObject; const aFile: string): Boolean;",
        [aControl](A& a) { a.SetResult(editing::InsertFile(aControl(a, 0), a.Str(1))); }),
      m("function InsertFileFromLibraryItem(anEditor: TObject; const aLibraryItem: string; "
        "doImportNewImagesToLibrary: Boolean): Boolean;",
        [aControl](A& a) { a.SetResult(editing::InsertFileFromLibraryItem(aControl(a, 0), a.Str(1), a.Bool(2))); }),
      m("procedure InsertHyperLinkToTopicId(anEditor: TObject; const aText, aLinkedTopicId: string);",
        [aControl](A& a) { editing::InsertHyperLinkToTopicId(aControl(a, 0), a.Str(1), a.Str(2)); }),
      m("procedure InsertHyperLinkToUrl(anEditor: TObject; const aText, anUrl: string);",
        [aControl](A& a) { editing::InsertHyperLinkToUrl(aControl(a, 0), a.Str(1), a.Str(2)); }),
      m("procedure InsertLibraryItem(anEditor: TObject; const aLibraryItem: string; OnlyReplaceContent: Boolean);",
        [aControl](A& a) { editing::InsertLibraryItem(aControl(a, 0), a.Str(1), a.Bool(2)); }),
      m("procedure ProcessConditionalsForCurrentBuild(anEditor: TObject);",
        [aControl](A& a) { editing::ProcessConditionalsForCurrentBuild(aControl(a, 0)); }),
      m("function ReplaceLibraryItems(anEditor: TObject): Boolean;",
        [aControl](A& a) { a.SetResult(editing::ReplaceLibraryItems(aControl(a, 0))); }),
      m("procedure UpdateLibraryItem(anEditor: TObject; const anItemId: string);",
        [aControl](A& a) { editing::UpdateLibraryItem(aControl(a, 0), a.Str(1)); }),
  };
}

}  // namespace vlx::shell
