// A table of small scripts with their printed output, or their first compile or run-time message.
#include <gtest/gtest.h>

#include "tests/platform/pascal/script_runner.h"

using namespace vlx::pascal;
using namespace vlx::pascal::test;

namespace {

// One row of the table. FOutput and FError are alternatives: a row with FError expects a failure,
// and its output is not compared. Whether that failure belongs to the compile or to the run is not
// stored; the test decides by whether the script compiled. The strings are literals, so copying a
// row copies only pointers that stay valid.
struct TCase {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and consist of
  // letters, digits and underscores.
  const char* FName;
  // The line breaks inside the source matter in error rows, since the expected positions count
  // lines from 1 at each of them.
  const char* FSource;
  // Compared character by character, including the carriage return and line feed that WriteLn puts
  // at the end of a line. It is null in the error rows.
  const char* FOutput;  // expected output when it runs to the end
  // The null default lets a row that should succeed stop after its output. The two text forms
  // differ, so a row meant to fail at run time cannot pass by failing to compile with the same
  // message.
  const char* FError =
      nullptr;  // expected first compile error "line:col: message", or run error "Class: message @line"
};

// Rows that succeed come first, then compile errors, then run-time errors; the order has no effect
// on the checks. Some results depend on Pascal's own rules: -7 div 2 is -3 because division
// truncates toward zero, and Round gives 2 for 2.5 but 4 for 3.5 because halves go to the even
// number. In Loops, 10, 9, 7, 6, 5 and 4 add up to 41, steps of 4 bring that to 29, and the repeat
// loop stops at 30.
const TCase kCases[] = {
    {"Arithmetic",
     "begin WriteLn(7 div 2, ' ', 7 mod 2, ' ', -7 div 2, ' ', 1 shl 4, ' ', 255 shr 4, ' ', 6 and 3, ' ', 6 or 1, ' "
     "', 6 xor 3); end.",
     "3 1 -3 16 15 2 7 5\r\n"},
    {"Precedence", "begin WriteLn(2 + 3 * 4, ' ', (2 + 3) * 4, ' ', 10 - 2 - 3, ' ', not (1 > 2) and (3 > 2)); end.",
     "14 20 5 TRUE\r\n"},
    {"FloatsAndConversions",
     "var d: Double; i: Integer; begin i := 3; d := i / 2; WriteLn(d:0:2, ' ', Round(2.5), ' ', Round(3.5), ' ', "
     "Trunc(-2.7), ' ', Frac(1.25):0:2); end.",
     "1.50 2 4 -2 0.25\r\n"},
    {"StringsAndChars",
     "var s: string; c: Char; begin s := 'abc'; c := s[2]; s[1] := 'X'; WriteLn(s, c, Length(s), Copy(s, 2, 5), "
     "Pos('c', s), UpCase('q'), "
     "'it''s', #65#66); end.",
     "Xbcb3bc3Qit'sAB\r\n"},
    {"StringAppendsReadTheirTarget",
     "function Hex(const t: string): string; var i: Integer;\n"
     "begin Result := ''; for i := 1 to Length(t) do Result := Result + Chr(Ord(t[i]) + 1) + '.'; end;\n"
     "procedure Twice(var s: string); var k: Integer;\n"
     "begin s := s + s + '|'; k := Length(s); s := s + s[1] + s[k]; end;\n"
     "var s: string; begin s := 'ab'; Twice(s); s := s + Hex(s) + s; WriteLn(s); end.",
     "abab|a|b.c.b.c.}.b.}.abab|a|\r\n"},
    {"ElementsAndFieldsReadInPlace",
     "type TR = record Id: string; Kind: Integer; end;\n"
     "     TC = class Name: string; end;\n"
     "var a: array of TR; r: TR; c: TC; i, n: Integer; s: string;\n"
     "begin\n"
     "  SetLength(a, 3);\n"
     "  for i := 0 to 2 do begin r.Id := Chr(65 + i); r.Kind := i * 2; a[i] := r; end;\n"
     "  r.Id := 'Z'; n := 0; s := '';\n"
     "  for i := 0 to High(a) do begin if a[i].Kind <> 2 then s := s + a[i].Id + a[i].Id[1]; n := n + a[i].Kind; end;\n"
     "  c := TC.Create; c.Name := 'obj'; s := s + c.Name + c.Name[1]; c.Free;\n"
     "  WriteLn(s, ' ', n, ' ', r.Id, a[2].Id);\n"
     "end.",
     "AACCobjo 6 ZC\r\n"},
    {"StringCompare", "begin WriteLn('abc' < 'abd', ' ', 'B' > 'a', ' ', 'x' = 'x', ' ', 'a' + 'b' = 'ab'); end.",
     "TRUE FALSE TRUE TRUE\r\n"},
    {"CaseOrdinalAndString",
     "var i: Integer; s: string;\n"
     "begin\n"
     "  for i := 0 to 4 do case i of 0: Write('zero '); 1, 2: Write('small '); 3..9: Write('big ') else Write('? ') "
     "end;\n"
     "  s := 'two'; case s of 'one': WriteLn('1'); 'two': WriteLn('2'); else WriteLn('x'); end;\n"
     "end.",
     "zero small small big big 2\r\n"},
    {"Loops",
     "var i, n: Integer;\n"
     "begin\n"
     "  n := 0; for i := 10 downto 1 do begin if i = 8 then Continue; if i = 3 then Break; n := n + i; end;\n"
     "  while n > 30 do Dec(n, 4); repeat Inc(n) until n mod 5 = 0; WriteLn(n);\n"
     "end.",
     "30\r\n"},
    {"ForIn",
     "var a: array of Integer; c: Char; x, t: Integer;\n"
     "begin SetLength(a, 3); a[0] := 4; a[1] := 5; a[2] := 6; t := 0; for x in a do t := t + x;\n"
     "  for c in 'hey' do Write(c, '.'); WriteLn(t, ' ', Length(a), ' ', High(a), ' ', Low(a)); end.",
     "h.e.y.15 3 2 0\r\n"},
    {"ProceduresVarOutConstDefaults",
     "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;\n"
     "procedure Fill(out s: string; const n: Integer = 2); begin s := StringOfChar('*', n); end;\n"
     "function Add(a: Integer; b: Integer = 10): Integer; begin Add := a + b; end;\n"
     "var x, y: Integer; s: string;\n"
     "begin x := 1; y := 2; Swap(x, y); Fill(s); WriteLn(x, y, s, Add(1), Add(1, 1)); Fill(s, 4); WriteLn(s); end.",
     "21**112\r\n****\r\n"},
    {"NestedAndForward",
     "function Outer(n: Integer): Integer;\n"
     "var acc: Integer;\n"
     "  procedure Step(k: Integer); begin acc := acc + k; if k > 0 then Step(k - 1); end;\n"
     "begin acc := 0; Step(n); Result := acc; end;\n"
     "function IsEven(n: Integer): Boolean; forward;\n"
     "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1); end;\n"
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1); end;\n"
     "begin WriteLn(Outer(4), ' ', IsEven(10), ' ', IsOdd(7)); end.",
     "10 TRUE TRUE\r\n"},
    {"Overloads",
     "function F(a: Integer): string; overload; begin Result := 'int'; end;\n"
     "function F(const a: string): string; overload; begin Result := 'str'; end;\n"
     "function F(a: Double): string; overload; begin Result := 'float'; end;\n"
     "begin WriteLn(F(1), F('x'), F(1.5), F('ab')); end.",
     "intstrfloatstr\r\n"},
    {"OpenArraysAndConst",
     "function Sum(const a: array of Integer): Integer; var i: Integer; begin Result := 0; for i := Low(a) to High(a) "
     "do Result := Result + a[i]; end;\n"
     "function Count(const a: array of const): Integer; begin Result := Length(a); end;\n"
     "var d: array[1..3] of Integer;\n"
     "begin d[1] := 1; d[2] := 2; d[3] := 3; WriteLn(Sum([1, 2, 3]), ' ', Sum(d), ' ', Count([1, 'a', 2.5, True])); "
     "end.",
     "6 6 4\r\n"},
    {"EnumsSubrangesSets",
     "type TColor3 = (cRed, cGreen, cBlue); TSmall = 1..5; TColors = set of TColor3;\n"
     "var c: TColor3; s: TColors; n: TSmall; ch: Char;\n"
     "begin s := [cRed, cBlue]; Include(s, cGreen); Exclude(s, cRed); n := 3;\n"
     "  for c := Low(TColor3) to High(TColor3) do Write(Ord(c), c in s, ' ');\n"
     "  ch := 'q'; WriteLn(ch in ['a'..'z'], ' ', n, ' ', Succ(cRed) = cGreen, ' ', [1, 2] <= [1, 2, 3], ' ', s = "
     "[cGreen, cBlue]); end.",
     "0FALSE 1TRUE 2TRUE TRUE 3 TRUE TRUE TRUE\r\n"},
    {"StaticAndMultiDimArrays",
     "var m: array[0..2, 0..2] of Integer; g: array of array of string; i, j: Integer;\n"
     "begin for i := 0 to 2 do for j := 0 to 2 do m[i, j] := i * 3 + j;\n"
     "  SetLength(g, 2, 3); g[1][2] := 'z'; WriteLn(m[2, 1], m[1][2], Length(g[1]), g[1, 2]); end.",
     "753z\r\n"},
    {"RecordsAreValues",
     "type TPoint = record X, Y: Integer; Name: string; end;\n"
     "var a, b: TPoint; arr: array[0..1] of TPoint;\n"
     "procedure Move(var p: TPoint); begin p.X := p.X + 100; end;\n"
     "begin a.X := 1; a.Name := 'a'; b := a; b.X := 2; Move(a); arr[1] := b; arr[1].Y := 9;\n"
     "  with a do begin Y := 5; Name := Name + '!'; end;\n"
     "  WriteLn(a.X, ' ', a.Y, ' ', a.Name, ' ', b.X, ' ', b.Y, ' ', arr[1].Y); end.",
     "101 5 a! 2 0 9\r\n"},
    {"DynamicArraysAreReferences",
     "var a, b: array of Integer;\n"
     "begin SetLength(a, 2); b := a; b[0] := 7; WriteLn(a[0]); b := Copy(a, 0, 2); b[0] := 1; WriteLn(a[0], b[0]); "
     "end.",
     "7\r\n71\r\n"},
    {"ClassesVirtualInheritedProperties",
     "type\n"
     "  TAnimal = class\n"
     "  private FName: string;\n"
     "  public\n"
     "    constructor Create(const AName: string); virtual;\n"
     "    function Speak: string; virtual; abstract;\n"
     "    function Describe: string;\n"
     "    property Name: string read FName write FName;\n"
     "  end;\n"
     "  TDog = class(TAnimal)\n"
     "    constructor Create(const AName: string); override;\n"
     "    function Speak: string; override;\n"
     "  end;\n"
     "  TAnimalClass = class of TAnimal;\n"
     "constructor TAnimal.Create(const AName: string); begin FName := AName; end;\n"
     "function TAnimal.Describe: string; begin Result := Name + ' says ' + Speak; end;\n"
     "constructor TDog.Create(const AName: string); begin inherited Create('Dog ' + AName); end;\n"
     "function TDog.Speak: string; begin Result := 'woof'; end;\n"
     "var a: TAnimal; k: TAnimalClass;\n"
     "begin k := TDog; a := k.Create('Rex'); WriteLn(a.Describe, ' ', a is TDog, ' ', a.ClassName, ' ', "
     "TDog.ClassName);\n"
     "  a.Name := 'X'; WriteLn((a as TDog).Speak, a.Name); a.Free; end.",
     "Dog Rex says woof TRUE TDog TDog\r\nwoofX\r\n"},
    {"IndexedAndDefaultProperties",
     "type TBag = class\n"
     "  private FItems: array of string;\n"
     "    function GetItem(i: Integer): string; procedure SetItem(i: Integer; const v: string); function GetCount: "
     "Integer;\n"
     "  public property Items[i: Integer]: string read GetItem write SetItem; default;\n"
     "    property Count: Integer read GetCount;\n"
     "  end;\n"
     "function TBag.GetItem(i: Integer): string; begin Result := FItems[i]; end;\n"
     "procedure TBag.SetItem(i: Integer; const v: string); begin if i >= Length(FItems) then SetLength(FItems, i + 1); "
     "FItems[i] := v; end;\n"
     "function TBag.GetCount: Integer; begin Result := Length(FItems); end;\n"
     "var b: TBag;\n"
     "begin b := TBag.Create; b[2] := 'c'; b.Items[0] := 'a'; WriteLn(b.Count, b[0], b.Items[2]); b.Free; end.",
     "3ac\r\n"},
    {"ClassMethodsAndSelf",
     "type TCounter = class\n"
     "  FN: Integer;\n"
     "  class function Make: TCounter;\n"
     "  function Inc: TCounter;\n"
     "end;\n"
     "class function TCounter.Make: TCounter; begin Result := Create; end;\n"
     "function TCounter.Inc: TCounter; begin FN := FN + 1; Result := Self; end;\n"
     "var c: TCounter; begin c := TCounter.Make; c.Inc.Inc.Inc; WriteLn(c.FN); end.",
     "3\r\n"},
    {"ExceptionsHandled",
     "type EMine = class(Exception);\n"
     "var i: Integer;\n"
     "begin\n"
     "  try raise EMine.Create('boom'); except on E: EMine do WriteLn('mine ', E.Message); end;\n"
     "  try i := 0; i := 5 div i; except on E: EDivByZero do WriteLn(E.ClassName, ': ', E.Message); end;\n"
     "  try try raise Exception.Create('inner'); finally WriteLn('finally'); end; except on E: Exception do "
     "WriteLn('outer ', E.Message); end;\n"
     "  try try raise Exception.Create('again'); except WriteLn('re'); raise; end; except on E: Exception do "
     "WriteLn(E.Message); end;\n"
     "end.",
     "mine boom\r\nEDivByZero: Division by zero\r\nfinally\r\nouter inner\r\nre\r\nagain\r\n"},
    {"ExitInsideFinally",
     "function F: Integer; begin Result := 1; try Exit(2); finally WriteLn('cleanup'); end; Result := 3; end;\n"
     "begin WriteLn(F); end.",
     "cleanup\r\n2\r\n"},
    {"ProceduralValues",
     "type TIntFn = function(x: Integer): Integer;\n"
     "function Twice(x: Integer): Integer; begin Result := 2 * x; end;\n"
     "function Apply(f: TIntFn; v: Integer): Integer; begin Result := f(v); end;\n"
     "var f: TIntFn; begin f := Twice; WriteLn(Apply(Twice, 4), ' ', f(5), ' ', Assigned(f)); f := nil; "
     "WriteLn(Assigned(f)); end.",
     "8 10 TRUE\r\nFALSE\r\n"},
    {"Variants",
     "var v, w: Variant; begin v := 1; w := '2'; WriteLn(v + 1, ' ', w + 'x', ' ', v = 1); v := 'abc'; "
     "WriteLn(Length(string(v))); end.",
     "2 2x TRUE\r\n3\r\n"},
    {"ConstsAndTypedConsts",
     "const N = 3 * 4; S = 'ab' + 'cd'; Names: array[0..2] of string = ('x', 'y', 'z'); F = 1.5;\n"
     "begin WriteLn(N, S, Names[1], F:0:1); end.",
     "12abcdy1.5\r\n"},
    {"WithOnObjects",
     "type TBox = class W, H: Integer; end;\n"
     "var b: TBox; begin b := TBox.Create; with b do begin W := 2; H := 3; WriteLn(W * H); end; end.",
     "6\r\n"},
    {"CommentsDirectivesAndCase",
     "{$MODE DELPHI} (* old *) // line\nPROGRAM Demo; USES SysUtils; VAR X: INTEGER; BEGIN x := 1; { note } writeln(X) "
     "END.",
     "1\r\n"},
    {"StatementsWithoutBeginEnd", "WriteLn('loose');", "loose\r\n"},
    {"FunctionNameAsResult", "function F(n: Integer): Integer; begin F := n * 2; end; begin WriteLn(F(21)); end.",
     "42\r\n"},
    {"Int64AndCardinal",
     "var a: Int64; b: Cardinal; begin a := 3000000000; a := a * 4; b := 4000000000; WriteLn(a, ' ', b); end.",
     "12000000000 4000000000\r\n"},

    // compile errors
    {"ErrUndeclared", "begin\n  undefinedthing := 1;\nend.", nullptr, "2:3: Undeclared identifier: 'undefinedthing'"},
    {"ErrMissingSemicolon", "var x: Integer;\nbegin\n  x := 1\n  x := 2;\nend.", nullptr,
     "4:3: ';' expected but identifier 'x' found"},
    {"ErrIncompatible", "var x: Integer;\nbegin\n  x := 'abc';\nend.", nullptr,
     "3:8: Incompatible types: 'Integer' and 'string'"},
    {"ErrNotBoolean", "begin\n  if 1 then WriteLn('x');\nend.", nullptr, "2:8: Type of expression must be BOOLEAN"},
    {"ErrArgs", "procedure P(a: Integer); begin end;\nbegin\n  P;\n  P(1, 2);\nend.", nullptr,
     "3:3: Not enough actual parameters"},
    {"ErrBreakOutside", "begin\n  Break;\nend.", nullptr, "2:8: BREAK or CONTINUE outside of loop"},
    {"ErrForward", "procedure P; forward;\nbegin\nend.", nullptr,
     "1:1: Unsatisfied forward or external declaration: 'P'"},
    {"ErrEndOfFile", "begin\n  WriteLn(1);\n", nullptr, "3:1: 'END' expected but end of file found"},
    {"ErrRedeclared", "var a: Integer;\n    a: string;\nbegin end.", nullptr, "2:5: Identifier redeclared: 'a'"},
    {"ErrReadOnlyProperty",
     "type T = class function GetX: Integer; property X: Integer read GetX; end;\nfunction T.GetX: Integer; begin "
     "Result := 1; end;\n"
     "var t1: T;\nbegin\n  t1 := T.Create;\n  t1.X := 2;\nend.",
     nullptr, "6:3: Cannot assign to a read-only property"},

    {"ErrConstParam", "procedure P(const s: string);\nbegin\n  s := 'x';\nend;\nbegin end.", nullptr,
     "3:3: Left side cannot be assigned to"},
    {"ErrConstOpenArray", "procedure P(const a: array of Integer);\nbegin\n  a[0] := 1;\nend;\nbegin end.", nullptr,
     "3:3: Left side cannot be assigned to"},
    {"ErrVarOpenArrayElement",
     "procedure P(var a: array of Integer); begin end;\nvar s: array[0..1] of string;\nbegin\n  P(s);\nend.", nullptr,
     "4:7: Types of actual and formal var parameters must be identical"},
    {"ErrForwardClassIncomplete", "type\n  TLater = class;\n  TOther = class end;\nbegin end.", nullptr,
     "2:3: Type 'TLater' is not yet completely defined"},
    {"ErrInterface", "type I = interface procedure P; end;\nbegin end.", nullptr, "1:10: Interfaces are not supported"},
    {"ErrGenericType", "type T<X> = class end;\nbegin end.", nullptr, "1:7: Generics are not supported"},
    {"ErrPointerType", "type P = ^Integer;\nbegin end.", nullptr, "1:10: Pointer types are not supported"},
    {"ErrRecordMethodOnType",
     "type TR = record X: Integer; procedure P; end;\nprocedure TR.P; begin X := 1; end;\nbegin\n  TR.P;\nend.",
     nullptr, "4:3: Method 'P' needs a record"},
    {"ErrRecordMethodMissing", "type TR = record procedure P; end;\nbegin end.", nullptr,
     "1:18: Unsatisfied forward or external declaration: 'P'"},
    {"ErrRecordReadOnlyProperty",
     "type TR = record X: Integer; property Y: Integer read X; end;\nvar r: TR;\nbegin\n  r.Y := 2;\nend.", nullptr,
     "4:3: Left side cannot be assigned to"},
    {"ErrInitialisedArrayCount", "var a: array[1..3] of Integer = (1, 2);\nbegin end.", nullptr,
     "1:38: Number of elements differs from declaration"},

    // run-time errors
    {"RunUnhandled", "procedure Fail;\nbegin\n  raise EConvertError.Create('bad number');\nend;\nbegin\n  Fail;\nend.",
     nullptr, "EConvertError: bad number @3"},
    {"RunRange", "var a: array[1..3] of Integer; i: Integer;\nbegin\n  i := 4;\n  a[i] := 1;\nend.", nullptr,
     "ERangeError: Range check error @4"},
    {"RunStringIndex", "var s: string; i: Integer;\nbegin\n  s := 'ab'; i := 3;\n  WriteLn(s[i]);\nend.", nullptr,
     "ERangeError: Range check error @4"},
    {"RunDynIndexRead", "var a: array of Integer; i: Integer;\nbegin\n  SetLength(a, 2); i := 2;\n  WriteLn(a[i]);\nend.",
     nullptr, "ERangeError: Range check error @4"},
    {"RunNilObjectRead", "type T = class X: Integer; end;\nvar t1: T;\nbegin\n  WriteLn(t1.X);\nend.", nullptr,
     "EAccessViolation: Access violation: the object is nil @4"},
    {"RunNilObject", "type T = class X: Integer; end;\nvar t1: T;\nbegin\n  t1.X := 1;\nend.", nullptr,
     "EAccessViolation: Access violation: the object is nil @4"},
    {"RunFreedObject",
     "type T = class X: Integer; end;\nvar t1: T;\nbegin\n  t1 := T.Create;\n  t1.Free;\n  t1.X := 1;\nend.", nullptr,
     "EAccessViolation: Access violation: the object was freed @6"},
    {"RunStackOverflow", "procedure R(n: Integer);\nbegin\n  R(n + 1);\nend;\nbegin\n  R(0);\nend.", nullptr,
     "EStackOverflow: Stack overflow @3"},
    {"RunInvalidCast",
     "type A = class end; B = class(A) end;\nvar x: A;\nbegin\n  x := A.Create;\n  (x as B).Free;\nend.", nullptr,
     "EInvalidCast: Invalid class typecast @5"},
    {"RunAbstract", "type A = class procedure P; virtual; abstract; end;\nbegin\n  A.Create.P;\nend.", nullptr,
     "EAbstractError: Abstract Error @3"},
};

// Has no state of its own; it only hands a table row to the test through GetParam.
class PascalLanguage : public ::testing::TestWithParam<TCase> {};

// Takes one of three paths: a compile error where FError is set, a run-time error where FError is
// set and the script compiled, or a complete run. The first two return early, so the output is
// compared only for scripts that are meant to finish.
TEST_P(PascalLanguage, Runs) {
  const TCase& c = GetParam();
  TScriptResult r = RunScript(QString::fromUtf8(c.FSource));
  // Both conditions are needed. A script that fails to compile although its row expects success
  // must not stop here but reach the assertion below, which prints the compiler's messages.
  if (c.FError && !r.FCompiled) {
    // Guards the index on the next line, because a failed compile with an empty error list would
    // otherwise read past the end.
    ASSERT_FALSE(r.FErrors.isEmpty());
    EXPECT_EQ(r.FErrors[0], QString::fromUtf8(c.FError));
    return;
  }
  // Stops the test here, since output and run error mean nothing for a script that never ran.
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  if (c.FError) {
    EXPECT_FALSE(r.FRan);
    // Puts the three parts into the form used by FError, for example ERangeError: Range check
    // error @4. The class and message are filled in by one call, so a percent sign in the first
    // cannot be taken for the place of the second. Run errors carry a line but no column here.
    EXPECT_EQ(QStringLiteral("%1: %2 @%3").arg(r.FRunError.FClassName, r.FRunError.FMessage).arg(r.FRunError.FLine),
              QString::fromUtf8(c.FError));
    // No row sets a module name, so test is the name RunScript has to give the source it runs. A
    // change of that name in the helper must be matched here.
    EXPECT_EQ(r.FRunError.FModule, QStringLiteral("test"));
    return;
  }
  // Not an assertion, so the output is still compared after a failed run and shows how far the
  // script got before the error named in the message.
  EXPECT_TRUE(r.FRan) << r.FRunError.FClassName.toStdString() << ": " << r.FRunError.FMessage.toStdString() << " @"
                      << r.FRunError.FLine;
  EXPECT_EQ(r.FOutput, QString::fromUtf8(c.FOutput));
}

// Makes one test per row and names it after FName, giving names such as
// Table/PascalLanguage.Runs/Arithmetic, so one script can be picked with a filter. Without this
// function the rows would be known only by their index, which shifts when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Table, PascalLanguage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.FName); });

// The table checks only the first message, so this test covers what follows it: compiling goes on
// after an undeclared name and reports the next one as well.
TEST(PascalMessages, SeveralErrorsInOrder) {
  TScriptResult r = RunScript(QStringLiteral("begin\n  a := 1;\n  b := 2;\nend."));
  EXPECT_FALSE(r.FCompiled);
  // Compares the whole list, so an extra message caused by the first error would fail the test
  // just as a lost or misplaced one would.
  EXPECT_EQ(r.FErrors, QStringList({QStringLiteral("2:3: Undeclared identifier: 'a'"),
                                    QStringLiteral("3:3: Undeclared identifier: 'b'")}));
}

// The empty except block swallows the exception, so the run counts as successful and prints
// nothing. The raise must still be recorded, with class, message and the line of the raise
// statement, which is what lets a host follow exceptions that a script handles itself.
TEST(PascalMessages, HandledExceptionsAreReportedAsEvents) {
  TScriptResult r = RunScript(QStringLiteral("begin\n  try\n    raise Exception.Create('x');\n  except\n  end;\nend."));
  EXPECT_TRUE(r.FRan);
  EXPECT_EQ(r.FRaised, QStringList({QStringLiteral("Exception: x @3")}));
}

TEST(PascalMessages, SecondCompileStartsClean) {
  TPascalEngine e;
  // Leaves the engine with a compile error, because x is not declared. The result is ignored,
  // since only the state left behind matters for the next steps.
  RunScript(QStringLiteral("begin x := 1; end."), &e);
  // Needed between two scripts on one engine. After it, neither the first source nor its error may
  // affect the second compile.
  e.Reset();
  TScriptResult r = RunScript(QStringLiteral("begin WriteLn('ok'); end."), &e);
  EXPECT_TRUE(r.FRan);
  // Asks the engine itself, not only the result of the second run, so an error left over from the
  // first script would show up here.
  EXPECT_TRUE(e.Errors().empty());
  EXPECT_EQ(r.FOutput, QStringLiteral("ok\r\n"));
}

// Each of the 200,000 nodes is held by the Next field of the one created after it, so releasing
// the newest can set off the release of the whole chain. Done with one nested call per node, that
// could exhaust the native stack and crash the test program. After head is set to nil, n still
// refers to the newest node, so the chain stays reachable until n is given up too.
TEST(PascalObjects, LongChainsAreFreedWithoutDeepRecursion) {
  // The script goes on to check nested arrays: SetLength with 3 and 2 sizes both levels at once,
  // so a[2][1] is the last element. The request for 100,000,000 rows has to be refused with an
  // exception the script can catch, not end the process.
  TScriptResult r = RunScript(QStringLiteral(
      "type TNode = class Next: TNode; end;\n"
      "var head, n: TNode; i: Integer; a: array of array of Integer;\n"
      "begin for i := 1 to 200000 do begin n := TNode.Create; n.Next := head; head := n; end; head := nil;\n"
      "  SetLength(a, 3, 2); a[2][1] := 5; WriteLn(a[2][1]);\n"
      "  try SetLength(a, 100000000); except on E: EOutOfMemory do WriteLn(E.Message); end; end."));
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  EXPECT_EQ(r.FOutput, QStringLiteral("5\r\nOut of memory\r\n"));
}

// Builds a script whose constant is a very long sum of one-letter strings, then uses that constant
// in expressions with a variable. The first part tests the cost of folding, the second that
// folding stops at values known only at run time.
TEST(PascalCompile, LongConstantChainsFoldInOnePass) {
  // 200,000 terms: folding that kept each intermediate string would need tens of gigabytes
  QString src = QStringLiteral("const S = 'a'");
  // Starts at 1 because the declaration above already holds the first term; the 199,999 added here
  // make 200,000 letters in all.
  for (int i = 1; i < 200000; ++i) src += QStringLiteral(" + 'a'");
  // The variable x stands between constants on purpose. S + x + 'c' + x has 200,000 + 1 + 1 + 1 =
  // 200,003 characters, and x + 'yz' + x is byzb, from which Copy takes two characters starting at
  // position 2, giving yz.
  src += QStringLiteral(
      ";\nvar x: string;\nbegin x := 'b'; WriteLn(Length(S), ' ', Length(S + x + 'c' + x), ' ', Copy(x + 'yz' + x, 2, "
      "2)); end.");
  TScriptResult r = RunScript(src);
  // The error list is printed on failure, since the generated source is far too long to show.
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_EQ(r.FOutput, QStringLiteral("200000 200003 yz\r\n"));
}

// The two nodes refer to each other and the script frees neither, so counting references alone
// would never bring either count to zero. Something beyond that has to release them once the run
// is over.
TEST(PascalObjects, CyclesAreReleasedAfterTheRun) {
  // LeakSanitizer fails the test binary if the two objects that point at each other survive.
  TScriptResult r = RunScript(QStringLiteral(
      "type TNode = class Next: TNode; Name: string; end;\n"
      "var a, b: TNode; begin a := TNode.Create; b := TNode.Create; a.Next := b; b.Next := a; WriteLn('ok'); end."));
  // Confirms only that the script finished. The release itself is checked when the test program
  // exits, so a build without a leak checker passes even if both nodes survive.
  EXPECT_TRUE(r.FRan);
}

}  // namespace
