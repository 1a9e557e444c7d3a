// The table of contents, written once for the whole site: vlx.site.js draws it into every page.
// window.vlxToc = [[caption, href, isExternal, [children...]], ...]; topics hidden from the table
// of contents are left out, a web address topic links to its address.

var
  LinkFormatTopic: string;

// A JavaScript string literal that cannot end the string or the script element.
function JsText(const aText: string): string;
begin
  Result := StringReplace(aText, '\', '\\', [rfReplaceAll]);
  Result := StringReplace(Result, '"', '\"', [rfReplaceAll]);
  Result := StringReplace(Result, '<', '\u003C', [rfReplaceAll]);
  Result := StringReplace(Result, '>', '\u003E', [rfReplaceAll]);
  Result := StringReplace(Result, #13, '\r', [rfReplaceAll]);
  Result := StringReplace(Result, #10, '\n', [rfReplaceAll]);
  Result := StringReplace(Result, #9, '\t', [rfReplaceAll]);
  Result := '"' + Result + '"';
end;

function TemplateConfigValue(const aKey, aDefault: string): string;
var
  lines: TStringList;
  i: Integer;
  inConfig: Boolean;
  line: string;
begin
  Result := aDefault;
  if not FileExists(VlxGeneratorInfo.TemplateInfo.folder + '/template.info') then
    Exit;
  lines := TStringList.Create;
  try
    lines.LoadFromFile(VlxGeneratorInfo.TemplateInfo.folder + '/template.info');
    inConfig := False;
    for i := 0 to lines.Count - 1 do
    begin
      line := Trim(lines[i]);
      if (line <> '') and (line[1] = '[') then
        inConfig := SameText(line, '[config]')
      else if inConfig and (Pos('=', line) > 0) and SameText(Trim(Copy(line, 1, Pos('=', line) - 1)), aKey) and
        (Trim(Copy(line, Pos('=', line) + 1, Length(line))) <> '') then
        Result := Trim(Copy(line, Pos('=', line) + 1, Length(line)));
    end;
  finally
    lines.Free;
  end;
end;

procedure WriteLevel(const aParentId: string; aDepth: Integer);
var
  children: TVlxTopicsInfoArray;
  i: Integer;
  href, external: string;
begin
  children := VlxTopicsEx.GetTopicDirectChildrenListGenerated(aParentId, True);
  for i := 0 to Length(children) - 1 do
  begin
    if i > 0 then
      printf(',', []);
    if children[i].Kind = 2 then
    begin
      href := VlxTopics.GetTopicUrlLink(children[i].Id);
      external := '1';
    end
    else
    begin
      href := StringReplace(LinkFormatTopic, '%helpid%', children[i].HelpId, [rfReplaceAll, rfIgnoreCase]);
      external := '0';
    end;
    printf('[%s,%s,%s,[', [JsText(children[i].Caption), JsText(href), external]);
    if aDepth < 100 then
      WriteLevel(children[i].Id, aDepth + 1);
    printf(']]', []);
  end;
end;

begin
  LinkFormatTopic := TemplateConfigValue('linkformattopic', '%helpid%.html');
  printf('window.vlxToc=[', []);
  WriteLevel(VlxTopics.GetProjectTopic, 0);
  printf('];'#10, []);
end.
