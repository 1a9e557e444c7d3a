// Runs one benchmark program in the Pascal engine and prints its time in milliseconds
// (compile and run). bench/pascal/run.sh runs the same programs in python3 for the ratio.
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/pascal/engine.h"
#include "platform/pascal/rtl.h"

using namespace vlx::pascal;

namespace {

// Picks one small Pascal program by name, compiles and runs it in the engine, and reports the time
// taken. The runtime library and one host function are registered first, so the clock covers only
// adding the source, compiling and running. What the program prints is gathered in a string and
// shown after the clock has stopped.
struct TProgramCase {
  const char* FName;
  const char* FSource;
};

// Each program prints a result at the end, which allows a check against the other runs: concat
// gives 1000000, as each round adds one digit, and hostcall gives 3857142, 27 for each full seven
// rounds plus 3 for the last.
const TProgramCase kPrograms[] = {
    {"fib",
     "function Fib(n: Integer): Integer;\n"
     "begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\n"
     "begin WriteLn(Fib(30)); end."},
    {"concat",
     "var s: string; i: Integer;\n"
     "begin s := ''; for i := 1 to 1000000 do s := s + IntToStr(i mod 10); WriteLn(Length(s)); end."},
    {"sort",
     "var l: TStringList; i, seed: Integer;\n"
     "begin l := TStringList.Create; seed := 12345;\n"
     "  for i := 1 to 100000 do begin seed := (seed * 1103515245 + 12345) mod 2147483648; l.Add('item' + "
     "IntToStr(seed)); end;\n"
     "  l.Sort; WriteLn(l[0]); l.Free; end."},
    {"int64",
     "var i, s, t: Int64;\n"
     "begin s := 0; t := 7;\n"
     "  for i := 1 to 2000000 do begin\n"
     "    t := (t * 31 + i) mod 1000000007;\n"
     "    if t and 1 = 0 then s := s + t div 3 else s := s - i;\n"
     "  end;\n"
     "  WriteLn(s, ' ', t); end."},
    {"hostcall",
     "var i, n: Integer;\n"
     "begin n := 0; for i := 1 to 1000000 do n := n + HostMax(i mod 7, 3); WriteLn(n); end."},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    // The names are repeated here by hand and must follow the table above.
    std::fprintf(stderr, "usage: bench_pascal fib|concat|sort|int64|hostcall\n");
    return 2;
  }
  const TProgramCase* c = nullptr;
  for (const TProgramCase& p : kPrograms)
    if (std::strcmp(p.FName, argv[1]) == 0) c = &p;
  if (!c) {
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
    return 2;
  }
  RegisterRuntimeLibrary(TPascalRegistry::Global());
  TPascalEngine e;
  // The Pascal header declares the function to scripts and the lambda answers it, reading its
  // arguments by position.
  e.RegisterHeader(QStringLiteral("function HostMax(A, B: Integer): Integer;"),
                   [](TCallArgs& a) { a.SetResult(std::max(a.Int(0), a.Int(1))); });
  QString printed;
  // The handler holds a reference to printed, which must therefore outlive the run.
  e.SetOnPrint([&printed](const QString& s) { printed += s; });
  const auto start = std::chrono::steady_clock::now();
  e.AddCode(QStringLiteral("bench"), QString::fromUtf8(c->FSource));
  if (!e.Compile()) {
    std::fprintf(stderr, "compile failed: %s\n", qPrintable(e.Errors()[0].FMessage));
    return 1;
  }
  if (!e.Run()) {
    std::fprintf(stderr, "run failed: %s\n", qPrintable(e.LastError().FMessage));
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Only the time goes to standard output, so a calling script can read it as a bare number; the
  // program's own output goes to standard error.
  std::printf("%.1f\n", ms);
  std::fprintf(stderr, "%s", qPrintable(printed));
  return 0;
}
