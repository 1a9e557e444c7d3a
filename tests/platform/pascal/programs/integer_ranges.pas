var
  i: Integer; c: Cardinal; b: Byte; w: Word; si: SmallInt; sh: ShortInt; lw: LongWord; q: Int64;
begin
  i := MaxInt;
  i := i + 1;
  WriteLn(i);
  WriteLn(MaxInt + 1);
  i := -2147483647 - 1; Dec(i); WriteLn(i);
  i := 100000; i := i * i; WriteLn(i);
  c := 0; c := c - 1; WriteLn(c);
  lw := 4294967295; Inc(lw); WriteLn(lw);
  b := 255; b := b + 1; WriteLn(b);
  b := 250; Inc(b, 10); WriteLn(b);
  w := 65535; Inc(w); WriteLn(w);
  si := 32767; Inc(si); WriteLn(si);
  sh := 127; sh := sh + 1; WriteLn(sh);
  q := 9223372036854775807; WriteLn(q);
  q := 3000000000; q := q * 3; WriteLn(q);
  i := 1 shl 31; WriteLn(i);
  i := -8; WriteLn(i shr 1, ' ', i div 3, ' ', i mod 3);
  WriteLn(High(Integer), ' ', Low(Integer), ' ', High(Cardinal), ' ', High(Byte), ' ', Low(SmallInt));
end.
