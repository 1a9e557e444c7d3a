type
  TPoint3 = record X, Y, Z: Integer; end;
var
  a: array[0..2] of Integer = (1, 2, 3);
  b: array[-7..6] of Integer = (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
  m: array[0..1, 0..2] of Integer = ((1, 2, 3), (4, 5, 6));
  p: TPoint3 = (X: 1; Y: -2; Z: 3);
  names: array[0..1] of string = ('one', 'two');
  n: Integer = 42;
  i: Integer;
begin
  for i := 0 to 2 do Write(a[i], ' ');
  WriteLn;
  WriteLn(b[-7], ' ', b[0], ' ', b[6], ' ', Low(b), ' ', High(b));
  WriteLn(m[0, 2], ' ', m[1, 0], ' ', p.X + p.Y + p.Z, ' ', names[1], ' ', n);
  a[1] := 20;
  WriteLn(a[1]);
end.
