// The data of the site search: the caption and the text of every generated topic, hidden ones
// too, in one file that the search page loads with a script element (it works from the disk as
// well as from a server).
var
  all: TVlxTopicsInfoArray;
  i: Integer;
begin
  VlxJsSearchEngine.ClearSearchData;
  all := VlxTopicsEx.GetTopicListGenerated(False, False);
  for i := 0 to Length(all) - 1 do
    if all[i].Kind = 2 then
      VlxJsSearchEngine.AddSearchData(all[i].Caption, all[i].Id)
    else
      VlxJsSearchEngine.AddSearchData(all[i].Caption + #10 + HTMLToText(VlxTopics.GetTopicContentAsHtml(all[i].Id)),
        all[i].Id);
  printf('%s'#10, [VlxJsSearchEngine.GetJsData]);
  VlxJsSearchEngine.ClearSearchData;
end.
