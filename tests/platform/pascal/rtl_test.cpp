// The run-time library where Delphi semantics are subtle: Format, StrToFloat, FormatFloat,
// dates, string lists (sorting, duplicates, Values, CommaText), lists, streams, the parser.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/pascal/rtl.h"
#include "tests/platform/pascal/script_runner.h"

using namespace vlx::pascal;
using namespace vlx::pascal::test;

namespace {

// Registers the library in the global registry first, then lets RunScript make its own engine, so
// variables and modules of one script do not reach the next.
TScriptResult Rtl(const QString& src) {
  RegisterRuntimeLibrary(TPascalRegistry::Global());
  return RunScript(src);
}

// One row of the table below. FBody takes one of two shapes, bare statements or declarations with
// a main block, and the test tells them apart by searching the text, not by a flag in the row.
struct TRtlCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest demands.
  const char* FName;
  const char* FBody;  // statements of the main block
  // The exact output as UTF-8, including the CR LF that WriteLn puts after a line; unlike in the
  // program tests, line ends are not converted before comparing.
  const char* FOutput;
};

// Some results can be worked out by hand. In Dates, a month after 31 January 2024 is clamped to 29
// February, and 13:05:09 is 47109 seconds, hence 47109000 milliseconds in ts.Time. In Bits,
// setting bit 4 grows Size to 5, and with bits 0 and 1 set the first open bit is 2, so the two
// print as 52. In StringListValuesAndNames, names match without regard to case: assigning to 'A'
// turns a=1 into A=x, and assigning an empty string through 'a' removes that line, leaving two.
const TRtlCase kRtlCases[] = {
    {"Format", "WriteLn(Format('%d|%5d|%-4s|%.2f|%x|%s|%3.1f%%', [42, 7, 'ab', 3.14159, 255, 'z', 9.96]));",
     "42|    7|ab  |3.14|FF|z|10.0%\r\n"},
    {"IntConversions",
     "WriteLn(IntToStr(-12), ' ', IntToHex(255, 4), ' ', StrToInt('$1F'), ' ', StrToIntDef('x', -1));",
     "-12 00FF 31 -1\r\n"},
    {"StrToFloatAndFloatToStr",
     "WriteLn(FloatToStr(StrToFloat(' 1.5e3')), ' ', FloatToStr(0.1 + 0.2), ' ', FloatToStr(1/3));",
     "1500 0.3 0.333333333333333\r\n"},
    {"FormatFloat",
     "WriteLn(FormatFloat('0.00', 2.005), '|', FormatFloat('#,##0.00', 1234567.891), '|', FormatFloat('#.##', 0.5), "
     "'|', "
     "FormatFloat('0.00;(0.00)', -3.5), '|', FormatFloat('000', 7), '|', FormatFloat('0.00E+00', 12345));",
     "2.01|1,234,567.89|.5|(3.50)|007|1.23E+04\r\n"},
    {"StringRoutines",
     "WriteLn(Trim('  a b  '), '|', UpperCase('aé'), '|', AnsiUpperCase('aé'), '|', QuotedStr('it''s'), '|', "
     "StringReplace('aXbxc', 'x', '-', [rfReplaceAll, rfIgnoreCase]), '|', StringReplace('aXbxc', 'x', '-', []), '|', "
     "CompareText('abc', 'ABD') < 0, '|', SameText('Ab', 'aB'), '|', IsValidIdent('_a1'), IsValidIdent('1a'));",
     "a b|Aé|AÉ|'it''s'|a-b-c|aXb-c|TRUE|TRUE|TRUEFALSE\r\n"},
    {"FileNames",
     "WriteLn(ExtractFileName('/a/b/c.txt'), '|', ExtractFileExt('c.tar.gz'), '|', ExtractFilePath('/a/b/c.txt'), '|', "
     "ExtractFileDir('/a/b/c.txt'), '|', ChangeFileExt('x/y.pas', '.htm'), '|', ChangeFileExt('x.y/z', '.htm'), '|', "
     "ExtractFileName('C:\\d\\e.pas'));",
     "c.txt|.gz|/a/b/|/a/b|x/y.htm|x.y/z.htm|e.pas\r\n"},
    {"Dates",
     "var d: TDateTime; y, m, dd: Word; ts: TTimeStamp;\n"
     "begin d := EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0); DecodeDate(IncMonth(d), y, m, dd);\n"
     "  ts := DateTimeToTimeStamp(d);\n"
     "  WriteLn(y, '-', m, '-', dd, ' ', DayOfWeek(d), ' ', IsLeapYear(1900), IsLeapYear(2000), ' ', ts.Date, ' ', "
     "ts.Time);\n"
     "  WriteLn(FormatDateTime('yyyy/mm/dd hh:nn:ss ddd mmm', d), '|', FormatDateTime('h:nn am/pm', d), '|', "
     "DateToStr(d), '|', TimeToStr(d), '|', DateTimeToStr(d));\n"
     "  WriteLn(DateToStr(StrToDate('2020-02-29')), ' ', TimeToStr(StrToTime('7:08:09')), ' ', "
     "DateTimeToStr(StrToDateTime('1999-12-31 23:59:58')));\n"
     "end;",
     "2024-2-29 4 FALSETRUE 738916 47109000\r\n2024-01-31 13:05:09 Wed Jan|1:05 pm|2024-01-31|13:05:09|2024-01-31 "
     "13:05:09\r\n"
     "2020-02-29 07:08:09 1999-12-31 23:59:58\r\n"},
    {"StringListSortFindDuplicates",
     "var l: TStringList; i: Integer;\n"
     "begin l := TStringList.Create; l.Add('pear'); l.Add('Apple'); l.Add('banana'); l.Add('apple'); l.Sort; "
     "WriteLn(l.CommaText);\n"
     "  l.Sorted := True; l.Duplicates := dupIgnore; WriteLn(l.Add('BANANA'), ' ', l.Count, ' ', l.Find('Banana', i), "
     "' ', i, ' ', l.IndexOf('PEAR'));\n"
     "  l.Duplicates := dupError; try l.Add('pear'); except on E: EStringListError do WriteLn(E.Message); end;\n"
     "  try l.Insert(0, 'x'); except on E: Exception do WriteLn(E.ClassName, ': ', E.Message); end;\n"
     "  try l[9] := 'x'; except on E: Exception do WriteLn(E.Message); end; l.Free; end;",
     "apple,Apple,banana,pear\r\n2 4 TRUE 2 3\r\nString list does not allow duplicates\r\nEStringListError: Operation "
     "not allowed on sorted list\r\n"
     "Operation not allowed on sorted list\r\n"},
    {"StringListValuesAndNames",
     "var l: TStringList;\n"
     "begin l := TStringList.Create; l.Values['a'] := '1'; l.Values['B'] := '2'; l.Values['A'] := 'x'; l.Add('noeq');\n"
     "  WriteLn(l.Text, l.Values['b'], '|', l.Names[0], '|', l.Names[2], '|', l.IndexOfName('b'), '|', "
     "l._GetValue('a'), '|', l._GetString(1));\n"
     "  l.Values['a'] := ''; WriteLn(l.Count, ' ', l[0]); end;",
     "A=x\r\nB=2\r\nnoeq\r\n2|A||1|x|B=2\r\n2 B=2\r\n"},
    {"StringListCommaTextAndText",
     "var l: TStringList;\n"
     "begin l := TStringList.Create; l.CommaText := 'a, \"b c\",\"d\"\"e\" ,,f g'; WriteLn(l.Count, '|', l[1], '|', "
     "l[2], '|', l[3], '|', l[5]);\n"
     "  WriteLn(l.CommaText); l.Text := 'x'#13#10'y'#10'z'#13#10; WriteLn(l.Count, l[2]); l.Clear; l.Add(''); "
     "WriteLn(l.CommaText);\n"
     "  l.CommaText := 'a,'; WriteLn(l.Count); end;",
     "6|b c|d\"e||g\r\na,\"b c\",\"d\"\"e\",,f,g\r\n3z\r\n\"\"\r\n2\r\n"},
    {"StringListObjectsAndCustomSort",
     "function ByLength(List: TStringList; Index1, Index2: Integer): Integer;\n"
     "begin Result := Length(List[Index1]) - Length(List[Index2]); end;\n"
     "var l: TStringList; o: TObject;\n"
     "begin l := TStringList.Create; o := TObject.Create; l.AddObject('ccc', o); l.Add('a'); l.Add('bb');\n"
     "  l.CustomSort(ByLength); WriteLn(l.CommaText, ' ', l.IndexOfObject(o), ' ', l.Objects[2] = o); end;",
     "a,bb,ccc 2 TRUE\r\n"},
    {"ListSortAndItems",
     "type TBox = class V: Integer; constructor Create(AV: Integer); end;\n"
     "constructor TBox.Create(AV: Integer); begin V := AV; end;\n"
     "function ByV(Item1, Item2: Pointer): Integer; begin Result := TBox(Item1).V - TBox(Item2).V; end;\n"
     "var l: TList; i: Integer;\n"
     "begin l := TList.Create; l.Add(TBox.Create(3)); l.Add(TBox.Create(1)); l.Add(nil); l.Add(TBox.Create(2)); "
     "l.Pack; l.Sort(ByV);\n"
     "  for i := 0 to l.Count - 1 do Write(TBox(l[i]).V); WriteLn(' ', l.IndexOf(l.Last));\n"
     "  try l.Delete(5); except on E: EListError do WriteLn(E.Message); end; end;",
     "123 2\r\nList index out of bounds (5)\r\n"},
    {"Bits",
     "var b: TBits; begin b := TBits.Create; b[0] := True; b[1] := True; b.Bits[4] := True; WriteLn(b.Size, b.OpenBit, "
     "b[4], b[3]); end;",
     "52TRUEFALSE\r\n"},
    {"StreamsAndParser",
     "var s: TStringStream; m: TMemoryStream; p: TParser; out: string;\n"
     "begin s := TStringStream.Create('Item = ''hé''#33 42 3.5 $1F; x'); m := TMemoryStream.Create; m.CopyFrom(s, 0); "
     "m.Position := 0;\n"
     "  p := TParser.Create(m);\n"
     "  while p.Token <> toEOF do begin\n"
     "    if p.Token = toSymbol then out := out + 'S:' + p.TokenString\n"
     "    else if p.Token = toString then out := out + 'T:' + p.TokenString\n"
     "    else if p.Token = toInteger then out := out + 'I:' + p.TokenString\n"
     "    else if p.Token = toFloat then out := out + 'F:' + FloatToStr(p.TokenFloat)\n"
     "    else out := out + 'C:' + p.TokenString;\n"
     "    out := out + ' '; p.NextToken; end;\n"
     "  WriteLn(out, m.Size, ' ', Ord(toString), ' ', p.SourceLine);\n"
     "  s := TStringStream.Create(''); s.WriteString('abc'); WriteLn(s.DataString, s.Size); end;",
     "S:Item C:= T:hé! I:42 F:3.5 I:$1F C:; S:x 29 2 1\r\nabc3\r\n"},
    {"CollectionsWithScriptItems",
     "type TMyItem = class(TCollectionItem) Caption: string; end;\n"
     "var c: TCollection; it: TMyItem;\n"
     "begin c := TCollection.Create(TMyItem); it := TMyItem(c.Add); it.Caption := 'one'; TMyItem(c.Add).Caption := "
     "'two';\n"
     "  TMyItem(c.Insert(0)).Caption := 'zero'; WriteLn(c.Count, TMyItem(c.Items[0]).Caption, it.Index, it.ID, ' ', "
     "it.DisplayName);\n"
     "  it.Index := 0; WriteLn(TMyItem(c.Items[0]).Caption, TMyItem(c.FindItemID(2)).Caption); c.Delete(0); "
     "WriteLn(c.Count); c.Free; end;",
     "3zero10 TMyItem\r\nonezero\r\n2\r\n"},
    {"ComponentsOwnTheirChildren",
     "type TLogged = class(TComponent) destructor Destroy; override; end;\n"
     "destructor TLogged.Destroy; begin WriteLn('destroy ', ComponentCount); inherited Destroy; end;\n"
     "var owner, child: TComponent;\n"
     "begin owner := TLogged.Create(nil); child := TLogged.Create(owner); TComponent.Create(child);\n"
     "  WriteLn(owner.ComponentCount, child.Owner = owner, child.ComponentIndex); owner.Free;\n"
     "  try child.DesignInfo := 1; except on E: EAccessViolation do WriteLn('child freed'); end; end;",
     "1TRUE0\r\ndestroy 1\r\ndestroy 1\r\nchild freed\r\n"},
    {"FreeAndNilAndParserConstants",
     "var o: TObject; begin o := TObject.Create; FreeAndNil(o); WriteLn(o = nil, Length(toString), Ord(toWString), "
     "fmCreate, ' ', MaxListSize, ' ', faDirectory); end;",
     "TRUE1565280 134217727 16\r\n"},
    {"ClassRegistry",
     "type TThing = class(TPersistent) end;\n"
     "begin RegisterClass(TThing); WriteLn(FindClass('tthing').ClassName, ' ', GetClass('Nope') = nil);\n"
     "  try FindClass('Nope'); except on E: EClassNotFound do WriteLn(E.Message); end; end;",
     "TThing TRUE\r\nClass Nope not found\r\n"},
};

class PascalRtl : public ::testing::TestWithParam<TRtlCase> {};

// Builds a full program from the row, runs it through Rtl, and checks in turn that it compiled,
// that no exception escaped, and that it printed the expected text.
TEST_P(PascalRtl, Runs) {
  const TRtlCase& c = GetParam();
  // If "begin" occurs anywhere in the body, the text is cut at its last "end;" and closed with
  // "end." instead, which drops whatever follows that point. Otherwise the body is wrapped in a
  // main block. A row of bare statements that needs an inner begin block, or merely has the word
  // in a string, is therefore treated as a whole program and has to close its main block with
  // "end;" itself.
  QString body = QString::fromUtf8(c.FBody);
  // a case is either statements or a whole program ending in "end;"
  QString src = body.contains(QLatin1String("begin"))
                    ? body.left(body.lastIndexOf(QLatin1String("end;"))) + QStringLiteral("end.")
                    : QStringLiteral("begin\n") + body + QStringLiteral("\nend.");
  TScriptResult r = Rtl(src);
  // Stops the case here, because RunScript does not run a script that failed to compile and the
  // later checks would just report default values.
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FClassName.toStdString() << ": " << r.FRunError.FMessage.toStdString() << " @"
                      << r.FRunError.FLine;
  EXPECT_EQ(r.FOutput, QString::fromUtf8(c.FOutput));
}

INSTANTIATE_TEST_SUITE_P(Table, PascalRtl, ::testing::ValuesIn(kRtlCases),
                         [](const ::testing::TestParamInfo<TRtlCase>& i) { return std::string(i.param.FName); });

// Each row is a single statement that must compile and then end the run with an uncaught
// exception. The class, the message and the line are compared, so rewording a message in the
// library means changing its row here.
TEST(PascalRtlErrors, ConversionAndUnsupportedRoutinesRaiseClearly) {
  struct TErr {
    const char* FBody;
    // Class name, a colon and a space, then the message, in the form joined for the comparison
    // below.
    const char* FError;
  } errs[] = {
      {"WriteLn(StrToFloat('1,5'));", "EConvertError: '1,5' is not a valid floating point value"},
      {"WriteLn(StrToInt('12a'));", "EConvertError: '12a' is not a valid integer value"},
      {"WriteLn(EncodeDate(2023, 2, 29));", "EConvertError: Invalid argument to date encode"},
      {"WriteLn(StrToDate('31/31/2020'));", "EConvertError: '31/31/2020' is not a valid date"},
      {"WriteLn(Format('%d', ['x']));", "EConvertError: Format '%d' invalid or incompatible with argument"},
      {"TResourceStream.Create(0, 'LOGO', 'RCDATA');",
       "EResNotFound: Resource LOGO not found: this system has no module resources"},
      {"TStrings.Create.Add('x');", "EAbstractError: Abstract Error"},
      {"WriteLn(CompareMem(nil, nil, 4));",
       "ENotSupportedException: CompareMem is not supported: scripts have no access to raw memory"},
      {"TFileStream.Create('/nonexistent/dir/f.txt', fmOpenRead);",
       "EFOpenError: Cannot open file \"/nonexistent/dir/f.txt\". No such file or directory"},
  };
  for (const TErr& e : errs) {
    TScriptResult r = Rtl(QStringLiteral("begin\n") + QString::fromUtf8(e.FBody) + QStringLiteral("\nend."));
    // A row that fails to compile ends the whole test, so the rows after it are not tried; the
    // EXPECT checks below let the loop go on.
    ASSERT_TRUE(r.FCompiled) << e.FBody << r.FErrors.join(u'\n').toStdString();
    // Run reports false when an exception leaves the script, so a true value here means that the
    // statement raised nothing.
    EXPECT_FALSE(r.FRan) << e.FBody;
    EXPECT_EQ(r.FRunError.FClassName + QStringLiteral(": ") + r.FRunError.FMessage, QString::fromUtf8(e.FError))
        << e.FBody;
    EXPECT_EQ(r.FRunError.FLine, 2) << e.FBody;
  }
}

// Each line has 1 shl 24 = 16,777,216 characters, so 17 of them come to 285,212,672 before line
// ends are counted. Adding the lines has to succeed, since the list can share one string between
// them; it is joining them in Text that must fail. The failure has to arrive as an exception the
// script can catch, not as the end of the process.
TEST(PascalRtlErrors, StringListsReportOutOfMemory) {
  // 17 shared 16M-character lines: Text would need more than the cap
  TScriptResult r =
      Rtl(QStringLiteral("var l: TStringList; s: string; i: Integer;\n"
                         "begin s := StringOfChar('x', 1 shl 24); l := TStringList.Create;\n"
                         "  try for i := 1 to 17 do l.Add(s); WriteLn(Length(l.Text));\n"
                         "  except on E: EOutOfMemory do WriteLn(E.ClassName, ': ', E.Message, ' ', l.Count); end;\n"
                         "  l.Free; end."));
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  // The script handles the exception itself, so the run still counts as successful.
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  // The count of 17 shows that the exception came from Text after the loop had finished, and that
  // the list was still usable afterwards.
  EXPECT_EQ(r.FOutput, QStringLiteral("EOutOfMemory: Out of memory 17\r\n"));
}

// Takes one file through saving, loading, reading by stream and by handle, renaming and deleting.
// The steps depend on each other: the file has to be closed before the rename, and the second
// DeleteFile is there to return False because the first has already removed the file.
TEST(PascalRtlFiles, StringsAndFileRoutinesRoundTrip) {
  QTemporaryDir dir;
  // The path is pasted between single quotes in the script, so it must not contain an apostrophe,
  // which would end the Pascal string early.
  const QString path = dir.filePath(QStringLiteral("list.txt"));
  TScriptResult r = Rtl(
      QStringLiteral("var l: TStringList; f: TFileStream; h: Integer; s: string;\n"
                     "begin l := TStringList.Create; l.Add('één'); l.Add('two'); l.SaveToFile('%1');\n"
                     "  l.Clear; l.LoadFromFile('%1'); WriteLn(l.Count, l[0], FileExists('%1'), FileExists('%1.no'));\n"
                     "  f := TFileStream.Create('%1', fmOpenRead); WriteLn(f.Size); f.Free;\n"
                     "  h := FileOpen('%1', fmOpenRead); s := '     '; WriteLn(FileRead(h, s, 3), ' ', FileSeek(h, 0, "
                     "2)); FileClose(h);\n"
                     "  WriteLn(RenameFile('%1', '%1.b'), DeleteFile('%1.b'), DeleteFile('%1.b'), CreateDir('%2/sub'), "
                     "RemoveDir('%2/sub'));\n"
                     "end.")
          .arg(path, dir.path()));
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  // The size of 12 is in bytes, not characters: 'één' takes 5 in UTF-8, 'two' takes 3, and the two
  // CR LF pairs take 4. FileSeek with offset 0 from the end returns the same 12, whatever the 3
  // bytes read before it.
  EXPECT_EQ(r.FOutput, QStringLiteral("2éénTRUEFALSE\r\n12\r\n3 12\r\nTRUETRUEFALSETRUETRUE\r\n"));
}

TEST(PascalRtlStreams, HostCodeTakesAStreamsBytesFromItsStart) {
  // Host routines get the bytes a script stream holds, whatever its kind and position, and the
  // stream is left at its end, as LoadFromStream leaves it.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bytes.bin"));
  // A registry of the test's own keeps Bytes out of the global one that the other tests share. It
  // is declared before the engine, so it is destroyed after it.
  TPascalRegistry reg;
  RegisterRuntimeLibrary(reg);
  // Hands the stream's bytes back as hexadecimal text, so that binary content can be compared in
  // printed output; 'abc' gives 616263. An exception raised while taking the bytes passes through
  // this routine to the script.
  reg.RegisterRoutine(QStringLiteral("function Bytes(S: TObject): string;"), [](TCallArgs& a) {
    a.SetResult(QString::fromLatin1(ScriptStreamBytes(*a.Obj(0)).toHex()));
  });
  // This engine has to be passed to RunScript, since the one RunScript would make for itself is
  // not built on this registry and would not know Bytes.
  TPascalEngine e(reg);
  TScriptResult r = RunScript(
      QStringLiteral("var m: TMemoryStream; s: TStringStream; f: TFileStream; l: TStringList; b: string;\n"
                     "begin m := TMemoryStream.Create; b := 'abc'; m.Write(b, 3); m.Position := 1;\n"
                     "  WriteLn(Bytes(m), ' ', m.Position); m.Clear; WriteLn('[', Bytes(m), ']');\n"
                     "  s := TStringStream.Create('xy'); WriteLn(Bytes(s), ' ', s.Position);\n"
                     "  f := TFileStream.Create('%1', fmCreate); f.CopyFrom(s, 0); f.Position := 1;\n"
                     "  WriteLn(Bytes(f), ' ', f.Position);\n"
                     "  l := TStringList.Create;\n"
                     "  try Bytes(l); except on E: Exception do WriteLn(E.ClassName, ': ', E.Message); end;\n"
                     "  m.Free; s.Free; f.Free; l.Free; end.")
          .arg(path),
      &e);
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  // The memory stream stood at position 1, yet all three bytes come back and the position ends at
  // 3. WriteLn must evaluate its arguments from left to right for this, as Position is read after
  // Bytes has moved it. The cleared stream gives nothing between the brackets, and the string
  // list, which is not a stream, raises an exception that the script prints.
  EXPECT_EQ(r.FOutput, QStringLiteral("616263 3\r\n[]\r\n7879 2\r\n7879 2\r\n"
                                      "EArgumentException: A stream is required\r\n"));
}

}  // namespace
