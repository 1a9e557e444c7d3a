function F(const a: array of const; var b: Integer; out c: string = 'x'): Variant; overload; forward;
function F(const a: array of const; var b: Integer; out c: string = 'x'): Variant; begin Result := a[0]; Exit(b); end;
begin repeat while not False do Break until True; end.