// Random and hostile inputs to the lexer and compiler: errors with positions, never a crash.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "tests/fuzz/pascal_fuzzer.cpp"

namespace {

// Three valid shapes to mutate: a program with a class, a script of routines with no program
// heading, and a unit. The number of entries must match the % 3 that picks them.
const char* const kSeeds[] = {
    "program P; type T = class(TObject) F: Integer; procedure M; virtual; property X: Integer read F write F; end;\n"
    "procedure T.M; begin F := F + 1; end;\n"
    "var a: array[1..3] of string; r: record x, y: Integer end; s: set of Byte; t: T;\n"
    "begin t := T.Create; try t.M; with r do x := 1; s := [1, 2..5]; case t.X of 1: ; else end; "
    "for a[1] in a do ; except on E: Exception do raise; end; end.",
    "function F(const a: array of const; var b: Integer; out c: string = 'x'): Variant; overload; forward;\n"
    "function F(const a: array of const; var b: Integer; out c: string = 'x'): Variant; begin Result := a[0]; Exit(b); "
    "end;\n"
    "begin repeat while not False do Break until True; end.",
    "unit U; interface uses SysUtils; const C = 'a' + #13#10; implementation initialization WriteLn(C); end.",
};

// Passes the bytes with their length, so zero bytes within the input are kept.
void Feed(const QByteArray& b) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(b.constData()), size_t(b.size()));
}

// There is no expectation: a mutated source may compile or fail, and the test passes when every
// call returns.
TEST(PascalFuzz, MutatedProgramsCompileOrFail) {
  // A fixed seed repeats the same mutations on each run, so a failing round can be reproduced.
  QRandomGenerator rng(20240601);
  const QByteArray alphabet = "abcxyz019 ;:=.,()[]{}'#$^@+-*/<>\n\t";
  for (int round = 0; round < 1500; ++round) {
    QByteArray src = kSeeds[round % 3];
    const int edits = 1 + int(rng.bounded(6));
    // Edits can delete the whole source, and then there is no position left to choose, so the loop
    // stops.
    for (int e = 0; e < edits && !src.isEmpty(); ++e) {
      const int pos = int(rng.bounded(src.size()));
      switch (rng.bounded(4)) {
        case 0: src.remove(pos, 1 + int(rng.bounded(8))); break;
        case 1: src.insert(pos, alphabet[int(rng.bounded(alphabet.size()))]); break;
        // Any byte value may be written, including zero and bytes that are not valid UTF-8.
        case 2: src[pos] = char(rng.bounded(256)); break;
        default: src.insert(pos, src.mid(int(rng.bounded(src.size())), int(rng.bounded(20)))); break;
      }
    }
    Feed(src);
  }
}

TEST(PascalFuzz, DeepNestingIsAnErrorNotAStackOverflow) {
  // The replace calls turn each repeated letter into a whole construct, such as 3000 nested "array
  // of ". The garbage case gives its length, 12, because its zero bytes would otherwise end it
  // early.
  const QByteArray cases[] = {
      "begin x := " + QByteArray(5000, '(') + "1;",
      "begin " + QByteArray(5000, 'b').replace("b", "begin ") + " end.",
      "type T = " + QByteArray(3000, 'a').replace("a", "array of ") + "Integer; begin end.",
      "begin " + QByteArray(3000, 'i').replace("i", "if True then ") + "; end.",
      "begin x := 1" + QByteArray(4000, '+').replace("+", "+1") + "; end.",
      "begin x := " + QByteArray(4000, '-') + "1; end.",
      QByteArray("{ unterminated comment"),
      QByteArray("begin s := 'unterminated\nend."),
      QByteArray("\xff\xfe\x00\x01garbage\x00", 12),
      QByteArray(300, '?'),  // more lexer errors than the list holds
      QByteArray("type T = class F: string; property Name read F write F; end;\n"
                 "var t: T; begin t := T.Create; WriteLn(t.Name + 'x'); end."),  // property without a type
  };
  for (const QByteArray& c : cases) {
    // A new engine for each case, so the errors checked belong to that source alone.
    vlx::pascal::TPascalEngine e;
    e.AddCode(QStringLiteral("m"), QString::fromUtf8(c));
    EXPECT_FALSE(e.Compile());
    EXPECT_FALSE(e.Errors().empty());
  }
}

}  // namespace
