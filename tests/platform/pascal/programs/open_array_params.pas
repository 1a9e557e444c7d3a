type TDyn = array of Integer;

procedure ByValue(A: array of Integer);
begin
  A[0] := 99;
  WriteLn('inside ', A[0], ' ', Length(A));
end;

function SumConst(const A: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := Low(A) to High(A) do Result := Result + A[i];
end;

procedure Twice(var A: array of Integer);
var i: Integer;
begin
  for i := 0 to High(A) do A[i] := A[i] * 2;
end;

var
  s: array[1..3] of Integer;
  d: TDyn;
  i: Integer;
begin
  s[1] := 1; s[2] := 2; s[3] := 3;
  SetLength(d, 4);
  for i := 0 to 3 do d[i] := i + 10;
  ByValue(s); ByValue(d); ByValue([5, 6]);
  WriteLn(s[1], ' ', d[0]);
  WriteLn(SumConst(s), ' ', SumConst(d), ' ', SumConst([1, 2, 3, 4]));
  Twice(s); Twice(d);
  WriteLn(s[1], ' ', s[2], ' ', s[3], ' ', d[0], ' ', d[3]);
end.
