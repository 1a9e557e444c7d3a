begin
  Write('a'); Write('b'); WriteLn('c');
  printf('%d', [1]); printfln('%d', [2]);
  Write('x', 1, ' '); Write(''); WriteLn;
  Write('last line without an end');
end.
