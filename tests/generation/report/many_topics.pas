// Makes many.vlx in the current folder: 40 topics in chapters of five, each body several
// paragraphs of words, a link to the next topic and a web link; every third a table before its
// text, every fourth a picture, every fifth a snowman and Chinese (fallback fonts), every seventh
// Hebrew and Arabic. Builds: "Build word documentation", "Build pdf documentation" (a new
// project's own) and "Build rtf documentation" ("GenerateRTFFormat").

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

function More(const aText: string): string;
begin
  Result := '0 1 -1 9 3 0'#13#10 + Hex(aText) + #13#10;
end;

function Link(const aText, aTarget: string): string;
begin
  Result := '4 1 -1 9 3 "' + aTarget + '"'#13#10 + Hex(aText) + #13#10;
end;

function Picture: string;
begin
  Result := '-3 5 -1 1 0 0 1'#13#10'bands'#13#10'TPngImage'#13#10'width=16'#13#10'alt=bands'#13#10 +
    '89504E470D0A1A0A0000000D49484452000000100000000808020000007F14E8C0000000F24944415478DA0DCB311586111880D13782' +
    'D5268223C1B75B4430989FA3807344309935208208228820C2FFDFFD8A200A3188453E242011C948451A3290856CE420177988085AA1' +
    '0DDAA23F74404774465774430FF4426FF4415FF443FF83533883B3B80F177011977115D77003B7701B777017F770FFE015DEE02DFEC3' +
    '077CC4677CC537FCC02FFCC61FFCC53FFC3F244532244BFA488114499954498D34488BB4498774498FF40F45510CC5523E4AA0444AA6' +
    '544AA30CCAA26CCAA15CCAA3FC43577443B7F48F1EE8919EE995DEE883BEE89B7EE897FEE8FF3015D3302DF36306666466666536E660' +
    '2EE6661EE6653EE60F156D9EC1A2CDEBC00000000049454E44AE426082'#13#10;
end;

function Words(aSeed, aCount: Integer): string;
const
  W: array[0..9] of string = ('layout', 'page', 'table', 'paragraph', 'line', 'break', 'keep', 'widow',
    'orphan', 'column');
var
  i: Integer;
begin
  Result := '';
  for i := 1 to aCount do
    Result := Result + W[(aSeed * 7 + i * 3) mod 10] + ' ';
end;

procedure Load(aEditor: TObject; aTable: Boolean; const aBody: string);
var
  x: TStringList;
  s: TMemoryStream;
  t: string;
begin
  x := TStringList.Create;
  s := TMemoryStream.Create;
  try
    VlxEditor.Clear(aEditor);
    if aTable then
    begin
      x.Text := '<vlxdoc><document><table rows="2" cols="3"><row><cell><utext>Name</utext></cell>' +
        '<cell><utext>Value</utext></cell><cell><utext>Remark</utext></cell></row><row><cell><utext>Width' +
        '</utext></cell><cell><utext>120</utext></cell><cell><utext>the column of the page text</utext>' +
        '</cell></row></table></document></vlxdoc>';
      x.SaveToFile('table.xml');
      VlxEditor._LoadFromXml(aEditor, 'table.xml');
      VlxEditor.MoveCarretToEnd(aEditor);
    end;
    t := '-8 1 3 2'#13#10 + aBody;
    s.Write(t, Length(t));
    s.Position := 0;
    if not VlxEditor.InsertStream(aEditor, s) then
      printfln('cannot insert a body', []);
  finally
    s.Free;
    x.Free;
  end;
end;

var
  e: TObject;
  ids: TStringList;
  i, p: Integer;
  chapter, id, body, k: string;
begin
  VlxProjects.NewProject('many.vlx');
  VlxProjects.SetProjectTitle('Many Topics');
  ids := TStringList.Create;
  for i := 0 to 39 do
  begin
    id := VlxTopics.CreateTopic;
    VlxTopics.SetTopicHelpId(id, 'topic-' + IntToStr(i));
    if i mod 5 = 0 then
    begin
      VlxTopics.SetTopicCaption(id, 'Chapter ' + IntToStr(i div 5 + 1));
      chapter := id;
    end
    else
    begin
      VlxTopics.SetTopicCaption(id, 'Topic ' + IntToStr(i));
      VlxTopics.MoveTopic(id, chapter, vtamAddChild);
    end;
    ids.Add(id);
  end;
  VlxProjects.SetProjectDefaultTopic(ids[0]);
  e := VlxEditor.CreateTemporaryEditor;
  try
    for i := 0 to 39 do
    begin
      body := '';
      for p := 1 to 4 do
        body := body + Para(Words(i + p, 20 + (i * p) mod 30));
      if i mod 4 = 1 then
        body := body + Para('The bands: ') + Picture;
      if i mod 5 = 2 then
        body := body + Para('A snowman ' + WideChar($2603) + ' and ' + WideChar($4E2D) + WideChar($6587) + '.');
      if i mod 7 = 3 then
        body := body + Para(WideChar($05E9) + WideChar($05DC) + WideChar($05D5) + WideChar($05DD) + ' ' +
          WideChar($0645) + WideChar($0631) + WideChar($062D) + WideChar($0628) + WideChar($0627));
      body := body + Para('Next: ') + Link('the next topic', 'topiclink,' + ids[(i + 1) mod 40] + ',,') +
        More(', or the ') + Link('web edition', 'urltopic,https://example.org/many/' + IntToStr(i) + ',,') + More('.');
      Load(e, i mod 3 = 0, body);
      VlxEditor.SetAsTopicContent(e, ids[i]);
    end;
  finally
    VlxEditor.DestroyTemporaryEditor(e);
  end;
  k := VlxBuilds.CreateBuild;
  VlxBuilds.SetBuildKind(k, 'word');
  VlxBuilds.SetBuildName(k, 'Build rtf documentation');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'GenerateRTFFormat', '1');
  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
  ids.Free;
end.
