// Makes links.vlx in the current folder: topics whose bodies hold a link of every kind (topic
// links with and without an anchor, to a topic left out of the build, to a web address topic and to
// an unknown id; navigation links; Internet links, one opening a new window and one unsafe; e-mail
// links with a subject; file links, relative and absolute), many topics so that several threads
// share them.

function Hex(const aText: string): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(aText) do
    Result := Result + IntToHex(Ord(aText[i]) and $FF, 2) + IntToHex(Ord(aText[i]) shr 8, 2);
end;

function Para(const aText: string): string;
begin
  Result := '0 1 0 8 3 0'#13#10 + Hex(aText) + #13#10;
end;

// A link in the paragraph; aLink is its stored string, quoted as the stored form quotes it.
function Link(const aText, aLink: string): string;
begin
  Result := '4 1 -1 9 3 "' + StringReplace(aLink, '"', '""', [rfReplaceAll]) + '"'#13#10 + Hex(aText) + #13#10;
end;

function NewTopic(const aCaption, aHelpId, aParent: string): string;
begin
  Result := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(Result, aCaption);
  VlxTopics.SetTopicHelpId(Result, aHelpId);
  if aParent <> '' then
    VlxTopics.MoveTopic(Result, aParent, vtamAddChild);
end;

var
  e: TObject;
  s: TMemoryStream;
  ids: TStringList;
  draft, site, chapter, body: string;
  i: Integer;
begin
  VlxProjects.NewProject('links.vlx');
  VlxProjects.SetProjectTitle('Links');
  ids := TStringList.Create;
  draft := NewTopic('Draft', 'draft', '');
  VlxTopics.SetTopicVisibility(draft, 2);
  site := NewTopic('Site', 'site', '');
  VlxTopics.SetTopicKind(site, 2);
  VlxTopics.SetTopicUrlLink(site, 'https://example.org/a b');
  chapter := '';
  for i := 0 to 59 do
  begin
    if i mod 10 = 0 then
    begin
      chapter := NewTopic('Chapter ' + IntToStr(i div 10), 'chapter-' + IntToStr(i div 10), '');
      ids.Add(chapter);
    end;
    ids.Add(NewTopic('Page ' + IntToStr(i), 'page-' + IntToStr(i), chapter));
  end;
  VlxProjects.SetProjectDefaultTopic(ids[0]);
  e := VlxEditor.CreateTemporaryEditor;
  s := TMemoryStream.Create;
  try
    for i := 0 to ids.Count - 1 do
    begin
      body := '-8 1 3 2'#13#10 + Para('Links of page ' + IntToStr(i) + ': ') +
        Link('next', 'topiclink,' + ids[(i + 1) mod ids.Count] + ',,') +
        Link('an anchor', 'topiclink,' + ids[(i + 7) mod ids.Count] + ',part-' + IntToStr(i) + ',') +
        Link('the draft', 'topiclink,' + draft + ',,') + Link('the site', 'topiclink,' + site + ',,') +
        Link('nowhere', 'topiclink,{00000000-0000-0000-0000-000000000000},,');
      case i mod 5 of
        0: body := body + Link('following', 'navigation,next,,') + Link('up', 'navigation,parent,,');
        1: body := body + Link('write', 'urltopic,mailto:team@example.org,Hello & "you",') +
             Link('unsafe', 'urltopic,javascript:alert(1),,');
        2: body := body + Link('window', 'urltopic,https://example.org/?a=1&b=2,blank,') +
             Link('plain', 'urltopic,https://example.org/%41,,');
        3: body := body + Link('notes', 'filelink,docs\notes one.txt,relative,') +
             Link('sheet', 'filelink,/tmp/sheet.ods,,');
        4: body := body + Link('first', 'navigation,first,,') + Link('back', 'navigation,previous,sibling,');
      end;
      s.Clear;
      s.Write(body, Length(body));
      s.Position := 0;
      VlxEditor.SetContent(e, s);
      VlxEditor.SetAsTopicContent(e, ids[i]);
    end;
  finally
    VlxEditor.DestroyTemporaryEditor(e);
    s.Free;
  end;
  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
  ids.Free;
end.
