/*
 * Runs one short script through RunScript's own engine, without registering the run-time library
 * here, to show that recursion, a counted loop, string building and WriteLn with mixed arguments
 * work together.
 */
#include <gtest/gtest.h>

#include "tests/platform/pascal/script_runner.h"

using namespace vlx::pascal;
using namespace vlx::pascal::test;

TEST(PascalSmoke, HelloAndFib) {
  auto r =
      RunScript(QStringLiteral("function Fib(n: Integer): Integer;\n"
                               "begin\n"
                               "  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\n"
                               "end;\n"
                               "var i: Integer; s: string;\n"
                               "begin\n"
                               "  for i := 1 to 3 do s := s + Chr(48 + i);\n"
                               "  WriteLn('Hello ', Fib(10), ' ', s);\n"
                               "end."));
  EXPECT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FClassName.toStdString() << ": " << r.FRunError.FMessage.toStdString() << " line "
                      << r.FRunError.FLine;
  // Fib(10) is 55, and Chr(49) to Chr(51) append 1, 2 and 3 to a string that starts empty.
  EXPECT_EQ(r.FOutput, QStringLiteral("Hello 55 123\r\n"));
}
