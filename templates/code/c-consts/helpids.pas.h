// The help context of every generated topic as a C constant, IDH_ followed by its help id in
// capitals (characters other than letters and digits become "_"), in one header with a guard.
// The header takes the name of the build's output file.

// Letters and digits in capitals, anything else as "_".
function CName(const aText: string): string;
var
  i: Integer;
  c: Char;
begin
  Result := '';
  for i := 1 to Length(aText) do
  begin
    c := UpCase(aText[i]);
    if ((c >= 'A') and (c <= 'Z')) or ((c >= '0') and (c <= '9')) then
      Result := Result + c
    else
      Result := Result + '_';
  end;
end;

// A text that can stand inside a C comment on one line.
function CommentText(const aText: string): string;
begin
  Result := StringReplace(aText, '*/', '* /', [rfReplaceAll]);
  Result := StringReplace(Result, #13, ' ', [rfReplaceAll]);
  Result := StringReplace(Result, #10, ' ', [rfReplaceAll]);
end;

var
  topics: TVlxTopicsInfoArray;
  taken: TStringList;
  i, n: Integer;
  headerName, guard, name, base: string;
begin
  headerName := ExtractFileName(VlxGeneratorInfo.OutputFile);
  if headerName = '' then
    headerName := 'helpids.h';
  VlxGeneratorInfo.CurrentFile := headerName;
  guard := CName(headerName);
  if (guard = '') or not ((guard[1] >= 'A') and (guard[1] <= 'Z')) then
    guard := 'H_' + guard;

  printf('/* Help context constants of "%s". Written by %s; changes are lost at the next build. */'#10,
    [CommentText(VlxProjects.GetProjectTitle), CommentText(VlxGeneratorInfo.VellarixVersion)]);
  printf('#ifndef %s'#10'#define %s'#10#10, [guard, guard]);

  taken := TStringList.Create;
  try
    taken.Sorted := True;
    topics := VlxTopicsEx.GetTopicListGenerated(False, False);
    for i := 0 to Length(topics) - 1 do
    begin
      base := 'IDH_' + CName(topics[i].HelpId);
      // Two help ids may differ only where "_" stands ("a-b", "a_b"): the later one is numbered.
      name := base;
      n := 1;
      while taken.IndexOf(name) >= 0 do
      begin
        Inc(n);
        name := base + '_' + IntToStr(n);
      end;
      taken.Add(name);
      printf('#define %s %d'#10, [name, topics[i].HelpContext]);
    end;
  finally
    taken.Free;
  end;

  printf(#10'#endif /* %s */'#10, [guard]);
end.
