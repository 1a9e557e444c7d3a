// The script class tables of the projects object.
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell::dataapi {

// Gives scripts a projects object through which they open, create, copy, move, save and close a
// project and read or change its properties. Each entry pairs a Pascal declaration with a small
// lambda that finds the C++ object behind Self, reads the arguments by index, calls one member
// and, for a function, hands the value back through SetResult. Nothing is cached between calls, so
// a getter asks the object anew each time. No registry is needed, since only strings, Booleans and
// Integers cross the border.
TVlxScriptClassTable ProjectsTable() {
  using P = data::TVlxProjects;
  // Finds the object anew for each call from the Self of that call. The host pointer is untyped
  // and, for a business object, holds the address of its TVlxFuncBase part, so Me casts to that
  // base first and then down to the class; a direct cast could give a wrong address. The lambda
  // captures nothing, so the [=] in the entries below copies it and the host functions stay valid
  // after this function returns.
  auto p = [](A& a) { return Me<P>(a); };
  // The argument indexes are written by hand and count from 0 across the whole declaration: in
  // CopyProject the name is Str(0) and OpenNewOne is Bool(1). A parameter added or moved in the
  // text needs the same change in its lambda. Scripts call the names in the text, so
  // GetProjectOpenning keeps its double n there although the C++ member is GetProjectOpening. The
  // global VlxProjects is looked up through the session's project scope and is nil while the
  // session has none.
  return Table<&data::TVlxProjectScope::Projects>(
      "TVlxProjects", "TVlxFuncBase",
      {
          M("procedure CloseProject;", [=](A& a) { p(a)->CloseProject(); }),
          M("function CopyProject(const aNewProjectName: string; OpenNewOne: Boolean): Boolean;",
            [=](A& a) { a.SetResult(p(a)->CopyProject(a.Str(0), a.Bool(1))); }),
          M("function DeleteProject: Boolean;", [=](A& a) { a.SetResult(p(a)->DeleteProject()); }),
          M("function GetProjectAuthor: string;", [=](A& a) { a.SetResult(p(a)->GetProjectAuthor()); }),
          M("function GetProjectBusy: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectBusy()); }),
          M("function GetProjectCharset: Integer;", [=](A& a) { a.SetResult(p(a)->GetProjectCharset()); }),
          M("function GetProjectCharsetAsHtml: string;", [=](A& a) { a.SetResult(p(a)->GetProjectCharsetAsHtml()); }),
          M("function GetProjectClosing: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectClosing()); }),
          M("function GetProjectComment: string;", [=](A& a) { a.SetResult(p(a)->GetProjectComment()); }),
          M("function GetProjectCopyright: string;", [=](A& a) { a.SetResult(p(a)->GetProjectCopyright()); }),
          M("function GetProjectCreating: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectCreating()); }),
          M("function GetProjectCssContent: string;", [=](A& a) { a.SetResult(p(a)->GetProjectCssContent()); }),
          M("function GetProjectDefaultTopic: string;", [=](A& a) { a.SetResult(p(a)->GetProjectDefaultTopic()); }),
          M("function GetProjectId: string;", [=](A& a) { a.SetResult(p(a)->GetProjectId()); }),
          M("function GetProjectIsOpen: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectIsOpen()); }),
          M("function GetProjectLanguage: Integer;", [=](A& a) { a.SetResult(p(a)->GetProjectLanguage()); }),
          M("function GetProjectLanguageCode: string;", [=](A& a) { a.SetResult(p(a)->GetProjectLanguageCode()); }),
          M("function GetProjectLanguageCodeAsHtml(ShortFormat: Boolean): string;",
            [=](A& a) { a.SetResult(p(a)->GetProjectLanguageCodeAsHtml(a.Bool(0))); }),
          M("function GetProjectModified: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectModified()); }),
          M("function GetProjectName: string;", [=](A& a) { a.SetResult(p(a)->GetProjectName()); }),
          M("function GetProjectNeverSaved: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectNeverSaved()); }),
          M("function GetProjectOpenning: Boolean;", [=](A& a) { a.SetResult(p(a)->GetProjectOpening()); }),
          M("function GetProjectSummary: string;", [=](A& a) { a.SetResult(p(a)->GetProjectSummary()); }),
          M("function GetProjectTitle: string;", [=](A& a) { a.SetResult(p(a)->GetProjectTitle()); }),
          M("function GetProjectVersion: string;", [=](A& a) { a.SetResult(p(a)->GetProjectVersion()); }),
          M("function MoveProject(const aNewProjectName: string): Boolean;",
            [=](A& a) { a.SetResult(p(a)->MoveProject(a.Str(0))); }),
          M("function NewProject(const aProjectName: string): string;",
            [=](A& a) { a.SetResult(p(a)->NewProject(a.Str(0))); }),
          M("function OpenProject(const aProjectName: string; doApplyMigrations: Boolean): string;",
            [=](A& a) { a.SetResult(p(a)->OpenProject(a.Str(0), a.Bool(1))); }),
          M("procedure SaveProject;", [=](A& a) { p(a)->SaveProject(); }),
          M("procedure SetProjectAuthor(const anAuthor: string);", [=](A& a) { p(a)->SetProjectAuthor(a.Str(0)); }),
          M("procedure SetProjectCharset(aCharSet: Integer);", [=](A& a) { p(a)->SetProjectCharset(int(a.Int(0))); }),
          M("procedure SetProjectComment(const aComment: string);", [=](A& a) { p(a)->SetProjectComment(a.Str(0)); }),
          M("procedure SetProjectCopyright(const aCopyrightValue: string);",
            [=](A& a) { p(a)->SetProjectCopyright(a.Str(0)); }),
          M("procedure SetProjectDefaultTopic(const aDefaultTopic: string);",
            [=](A& a) { p(a)->SetProjectDefaultTopic(a.Str(0)); }),
          M("procedure SetProjectLanguage(aLanguage: Integer);",
            [=](A& a) { p(a)->SetProjectLanguage(int(a.Int(0))); }),
          M("procedure SetProjectModified(IsModified: Boolean);", [=](A& a) { p(a)->SetProjectModified(a.Bool(0)); }),
          M("procedure SetProjectNeverSaved(IsProjectNeverSaved: Boolean);",
            [=](A& a) { p(a)->SetProjectNeverSaved(a.Bool(0)); }),
          M("procedure SetProjectSummary(const aSummary: string);", [=](A& a) { p(a)->SetProjectSummary(a.Str(0)); }),
          M("procedure SetProjectTitle(const aProjectTitle: string);", [=](A& a) { p(a)->SetProjectTitle(a.Str(0)); }),
          M("procedure SetProjectVersion(const aProjectVersion: string);",
            [=](A& a) { p(a)->SetProjectVersion(a.Str(0)); }),
          M("function VacuumProject: Boolean;", [=](A& a) { a.SetResult(p(a)->VacuumProject()); }),
      },
      "VlxProjects");
}

}  // namespace vlx::shell::dataapi
