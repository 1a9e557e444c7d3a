var
  s, t, word: string;
  list: TStringList;
  i, n: Integer;
  c: Char;

function Reverse(const S: string): string;
var i: Integer;
begin
  SetLength(Result, Length(S));
  for i := 1 to Length(S) do Result[i] := S[Length(S) - i + 1];
end;

function IsPalindrome(S: string): Boolean;
var i: Integer;
begin
  S := LowerCase(S);
  for i := Length(S) downto 1 do
    if not (S[i] in ['a'..'z']) then Delete(S, i, 1);
  Result := S = Reverse(S);
end;

function CountWords(const S: string): Integer;
var i: Integer; inWord: Boolean;
begin
  Result := 0; inWord := False;
  for i := 1 to Length(S) do
    if S[i] = ' ' then inWord := False
    else if not inWord then begin inWord := True; Inc(Result); end;
end;

begin
  s := 'The quick brown fox jumps over the lazy dog';
  WriteLn(Reverse(s));
  WriteLn(UpperCase(s), ' ', Length(s), ' ', CountWords(s), ' ', CountWords('  a  b '));
  WriteLn(IsPalindrome('A man, a plan, a canal: Panama'), ' ', IsPalindrome(s));
  WriteLn(Pos('fox', s), ' ', Copy(s, 5, 5), '|', Trim('  pad  '), '|', StringReplace(s, 'the', 'a', [rfReplaceAll, rfIgnoreCase]));
  t := s;
  Insert('very ', t, 5);
  Delete(t, 1, 4);
  WriteLn(t);
  list := TStringList.Create;
  try
    word := '';
    for i := 1 to Length(s) + 1 do
    begin
      if (i > Length(s)) or (s[i] = ' ') then
      begin
        if word <> '' then list.Add(LowerCase(word));
        word := '';
      end
      else word := word + s[i];
    end;
    list.Sort;
    WriteLn(list.Count, ' ', list[0], ' ', list[list.Count - 1], ' ', list.IndexOf('fox'));
    list.Sorted := True;
    list.Duplicates := dupIgnore;
    list.Add('the');
    WriteLn(list.CommaText);
  finally
    list.Free;
  end;
  n := 0;
  for c in s do if c in ['a', 'e', 'i', 'o', 'u'] then Inc(n);
  WriteLn('vowels ', n, ' ', IntToStr(-45), ' ', StrToInt('123') + 1, ' ', Format('%.2f%%', [12.345]));
  WriteLn(QuotedStr('it''s'), ' ', Chr(65) + Chr(97), ' ', Ord('z'), ' ', StringOfChar('-', 5));
end.
