const
  N = 30;
var
  primes: array of Integer;
  sieve: array[0..N] of Boolean;
  data: array[0..9] of Integer = (38, 27, 43, 3, 9, 82, 10, -4, 27, 0);
  i, j, count: Integer;
  fib: Int64;
  a, b: Int64;

function Gcd(x, y: Integer): Integer;
begin
  if y = 0 then Result := x else Result := Gcd(y, x mod y);
end;

procedure QuickSort(var A: array of Integer; L, R: Integer);
var I, J, P, T: Integer;
begin
  I := L; J := R; P := A[(L + R) div 2];
  repeat
    while A[I] < P do Inc(I);
    while A[J] > P do Dec(J);
    if I <= J then
    begin
      T := A[I]; A[I] := A[J]; A[J] := T;
      Inc(I); Dec(J);
    end;
  until I > J;
  if L < J then QuickSort(A, L, J);
  if I < R then QuickSort(A, I, R);
end;

function BinarySearch(const A: array of Integer; Key: Integer): Integer;
var lo, hi, mid: Integer;
begin
  lo := 0; hi := High(A); Result := -1;
  while lo <= hi do
  begin
    mid := (lo + hi) div 2;
    if A[mid] = Key then begin Result := mid; Exit; end;
    if A[mid] < Key then lo := mid + 1 else hi := mid - 1;
  end;
end;

function Hash(const S: string): Cardinal;
var i: Integer;
begin
  Result := 2166136261;
  for i := 1 to Length(S) do
    Result := (Result xor Ord(S[i])) * 16777619;
end;

begin
  for i := 2 to N do sieve[i] := True;
  for i := 2 to N do
    if sieve[i] then
    begin
      SetLength(primes, Length(primes) + 1);
      primes[High(primes)] := i;
      j := i * i;
      while j <= N do begin sieve[j] := False; Inc(j, i); end;
    end;
  for i := 0 to High(primes) do Write(primes[i], ' ');
  WriteLn;
  WriteLn('gcd ', Gcd(1071, 462), ' ', Gcd(17, 5));
  QuickSort(data, 0, High(data));
  for i := 0 to 9 do Write(data[i], ' ');
  WriteLn;
  WriteLn('found ', BinarySearch(data, 43), ' ', BinarySearch(data, 5));
  a := 0; b := 1;
  for i := 1 to 90 do begin fib := a + b; a := b; b := fib; end;
  WriteLn('fib ', a);
  count := 0;
  for i := 1 to 1000 do if (i mod 3 = 0) or (i mod 5 = 0) then count := count + i;
  WriteLn('sum ', count);
  WriteLn('hash ', Hash('hello'), ' ', Hash(''));
  printfln('%5d|%-5d|%.3f|%x|%s', [42, 7, 3.14159, 255, 'ok']);
end.
