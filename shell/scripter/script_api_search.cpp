// A script that creates its own index gets an engine without a topic source: its topics are
// written as normal topics with empty texts. The global object is the loader's, which knows the
// project's topics.
#include "shell/scripter/script_api_search.h"

#include "generation/generation_session.h"
#include "generation/search_index.h"
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell {

using generation::TVlxJsSearchEngine;

TVlxScriptClassTable SearchIndexClassTable() {
  using dataapi::A;
  using dataapi::M;
  using dataapi::Me;
  TVlxScriptClassTable t = dataapi::Table<&generation::TVlxGenerationSession::VlxJsSearchEngine>(
      "TVlxJsSearchEngine", "",
      {
          M("constructor Create;", [](A& a) { a.InitHost(new TVlxJsSearchEngine); }),
          M("procedure AddSearchData(const aSearchData, aAssociatedTopicId: string);",
            [](A& a) { Me<TVlxJsSearchEngine>(a)->AddSearchData(a.Str(0), a.Str(1)); }),
          M("procedure ClearSearchData;", [](A& a) { Me<TVlxJsSearchEngine>(a)->ClearSearchData(); }),
          M("function GetJsData: string;", [](A& a) { a.SetResult(Me<TVlxJsSearchEngine>(a)->GetJsData()); }),
      },
      "VlxJsSearchEngine");
  t.FDeleter = [](void* p) { delete static_cast<TVlxJsSearchEngine*>(p); };
  return t;
}

}  // namespace vlx::shell
